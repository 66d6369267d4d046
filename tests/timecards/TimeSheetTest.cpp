// The time sheet and the report choice: the title line of a frame (one rule
// for its year), the sheet printed from the window's punch list, and the
// report choice whose dates are checked and whose pass-every-employee
// setting holds for its one report.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/Dialogs.h"
#include "platform/Printing.h"
#include "platform/Windows.h"
#include "reports/framework/ReportUtils.h"
#include "tests/platform/PdfProbe.h"
#include "tests/timecards/TimeCardFixture.h"
#include "timecards/TCUtils.h"
#include "timecards/TimeCard.h"

namespace {

using namespace timecardtest;

class TimeSheet : public TimeCardHome {
protected:
    void TearDown() override {
        TCUTILS_GLOBALTCTIMEFRAME = TCDateRec{};
        GLOBALVARIABLES_THEDATEMODE = DateFormat{};
        GLOBALVARIABLES_G_PRINTINGREPORTSFROMV17WIZARD = false;
        TimeCardHome::TearDown();
    }
};

TEST_F(TimeSheet, TheTitleNamesTheFramesPeriod) {
    platform::SetClockForTesting(platform::MacSeconds(2027, 3, 1, 9));
    struct Case {
        SmallInt kind, month, quarter;
        const char* title;
    };
    const Case cases[] = {
        {tcFrameMonth, 12, 0, "For the period:  December, 2026"},
        {tcFrameMonth, 2, 0, "For the period:  February, 2027"},
        {tcFrameQuarter, 0, 3, "For the period:  Third Quarter, 2026"},
        {tcFrameDay, 0, 0, "For the day:  12/09/26"},
        {tcFrameBetween, 0, 0, "For the period:  12/07/26 to 12/11/26"},
        {0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TCDateRec& f = TCUTILS_GLOBALTCTIMEFRAME;
        f = TCDateRec{};
        f.choice = c.kind;
        f.month = c.month;
        f.quarter = c.quarter;
        f.date8 = At(2026, 12, 9);
        f.date12 = At(2026, 12, 7);
        f.date16 = At(2026, 12, 11, 23, 59, 59);
        EXPECT_EQ(TIMECARD_RETURNTCPERIODTITLE().utf8(), c.title);
        // The report period of the same frame names the same year.
        if (c.kind == tcFrameMonth || c.kind == tcFrameQuarter) {
            TIMECARD_CONVERTTCDATESTOREPORTDATES(f);
            EXPECT_NE(std::string(c.title).find(std::to_string(GLOBALVARIABLES_THEDATEMODE.year)), std::string::npos);
        }
    }
}

TEST_F(TimeSheet, TheSheetPrintsTheFramesPunches) {
    ::mkdir((home() + "/Printed").c_str(), 0700);
    platform::SetPrintFolder(home() + "/Printed");
    writePunches({Punch(At(2026, 12, 7, 8), 9), Punch(At(2026, 12, 14, 8), 5)});
    TIMECARD_TCCURFILE = timecard::PunchFileName(Str255(kEmployee));
    ASSERT_TRUE(TIMECARD_DLCURRENTTCRECS());
    TCDateRec& f = TCUTILS_GLOBALTCTIMEFRAME;
    f.choice = tcFrameBetween;
    f.date12 = At(2026, 12, 6);
    f.date16 = At(2026, 12, 12, 23, 59, 59);
    TIMECARD_PRINTTIMECARD(Str255(kEmployee));
    const std::string pdf = platform::LastPrintedPDF();
    ASSERT_FALSE(pdf.empty());
    const auto text = pdfprobe::Text(pdf);
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("Time Sheet"), std::string::npos);
    EXPECT_NE(text->find("12/06/26 to 12/12/26"), std::string::npos) << *text;
    EXPECT_NE(text->find("9.00"), std::string::npos);
    EXPECT_EQ(text->find("5.00"), std::string::npos) << "a punch of the next week is not on the sheet";
}

TEST_F(TimeSheet, TheReportChoiceChecksItsDatesAndPassesEveryoneForItsReportOnly) {
    TCDateRec frame{};
    frame.choice = tcFrameMonth;
    frame.month = 12;
    frame.quarter = 4;
    const std::size_t shown = reportutils::ScreenPreviews().size();
    user.waitDialog(9002).clickItem(6).type("13/45/26").clickItem(1).waitAlert().alertButton(1);
    user.waitDialog(9002).key("tab").key("tab").key("tab").type("12/9/26").clickItem(15).clickItem(1);
    user.waitWindowStarting("Report Preview:").then([] {
        EXPECT_TRUE(GLOBALVARIABLES_G_PRINTINGREPORTSFROMV17WIZARD);  // while its report runs
    }).clickCloseBox();
    TIMECARD_PRINTTIMECARDREPORTS(frame);
    EXPECT_NE(lastAlertText().find("\"day\" entry of \"13/45/26\""), std::string::npos) << lastAlertText();
    EXPECT_EQ(GLOBALVARIABLES_THEDATEMODE.mode, DateMode::Day);
    EXPECT_EQ(GLOBALVARIABLES_THEDATEMODE.day, 9);
    EXPECT_FALSE(GLOBALVARIABLES_G_PRINTINGREPORTSFROMV17WIZARD);
    EXPECT_EQ(reportutils::ScreenPreviews().size(), shown + 1);
    EXPECT_EQ(TCUTILS_GLOBALTCTIMEFRAME.choice, 0) << "the window's frame is not changed";
}

// The preview of a report asked from a modal window (the Time Cards dialog)
// comes to the front; the window steps aside meanwhile and comes back after.
TEST_F(TimeSheet, TheReportPreviewComesInFrontOfTheWindowItWasAskedFrom) {
    DialogPtr asking = GetNewDialog(780, nullptr, kFirstWindowOfClass);  // a modal dialog stands for it
    ASSERT_NE(asking, nullptr);
    ShowWindow(GetDialogWindow(asking));
    TCDateRec frame{};
    frame.choice = tcFrameMonth;
    frame.month = 12;
    frame.quarter = 4;
    bool askingHidden = false;
    std::string front;
    user.waitDialog(9002).clickItem(1);
    user.waitWindowStarting("Report Preview:").then([&] {
        askingHidden = !IsWindowVisible(GetDialogWindow(asking));
        Str255 title;
        GetWTitle(FrontWindow(), title);
        front = title.utf8();
    }).clickCloseBox();
    TIMECARD_PRINTTIMECARDREPORTS(frame);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_TRUE(askingHidden);
    EXPECT_EQ(front.rfind("Report Preview:", 0), 0u) << front;
    EXPECT_TRUE(IsWindowVisible(GetDialogWindow(asking)));
    EXPECT_EQ(FrontWindow(), GetDialogWindow(asking));
    DisposeDialog(asking);
}

}  // namespace
