// The time-card reports, read back from their text files: the Detail's rows
// and totals, the Summary's split by the time-card rules, the Income
// Summary's lines per code, and weeks counted for punches of any year.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "reports/framework/ReportCriteria.h"
#include "storage/CarbonSupport.h"
#include "tests/timecards/TimeCardFixture.h"
#include "timecards/TCReports.h"
#include "timecards/TCUtils.h"

namespace {

using namespace timecardtest;

class TimeCardReports : public TimeCardHome {
protected:
    void SetUp() override {
        TimeCardHome::SetUp();
        ::mkdir((home() + "/Documents").c_str(), 0700);
        ASSERT_EQ(HCreate(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[1], Str255(kEmployee), FourCC("DivA"),
                          FourCC("Pr01")),
                  noErr);
        NEWPREFS_TCDEFAULTS = NewHandleClear(sizeof(TimeCardRec));
        rules() = TimeCardRec{kDefaultTimeCardFlags, 40000, 10000};
        GLOBALVARIABLES_THEDATEMODE = DateFormat{};
        // The employee file here is empty: every employee passes the criteria.
        GLOBALVARIABLES_G_PRINTINGREPORTSFROMV17WIZARD = true;
    }
    void TearDown() override {
        GLOBALVARIABLES_G_PRINTINGREPORTSFROMV17WIZARD = false;
        DisposeHandle(NEWPREFS_TCDEFAULTS);
        NEWPREFS_TCDEFAULTS = nullptr;
        GLOBALVARIABLES_THEDATEMODE = DateFormat{};
        TimeCardHome::TearDown();
    }
    static TimeCardRec& rules() { return **TypedHandle<TimeCardRec>(NEWPREFS_TCDEFAULTS); }
    // The report of the one employee as a text file.
    std::string report(SmallInt kind) {
        FSSpec file{};
        file.parID = GLOBALVARIABLES_ALTVREFS[1];
        file.name = Str63(kEmployee);
        user.answerSave(home() + "/Documents/tc.txt").waitDialog(kTextProgramDialogID).key("return");
        TCREPORTS_TCDETAILREPORT(TextFile, file, kind);
        EXPECT_TRUE(user.finished());
        user.clear();
        return readFile("Documents/tc.txt");
    }
    static DateFormat Between(LongWord first, LongWord last) {
        DateFormat f{};
        f.mode = DateMode::Tween;
        f.firstDate = first;
        f.lastDate = last;
        return f;
    }
};

TEST_F(TimeCardReports, DetailRowsAndTotalsCountWeeksOfEveryYear) {
    writePunches({Punch(At(2025, 6, 2, 8), 8), Punch(At(2026, 12, 7, 8, 30), 8, 25), Punch(At(2026, 12, 8, 0, 15), 2)});
    EXPECT_EQ(report(1),
              "Lopez, Maria\t06/02/25\t8:00 AM\t4:00 PM\t8.00\t\r"
              "\t12/07/26\t8:30 AM\t4:45 PM\t8.25\t\r"
              "\t12/08/26\t12:15 AM\t2:15 AM\t2.00\t\r"
              "Hours: 18.25\tDays: 3\tWeeks: 2\t\r");
}

// On the screen each of the reports is previewed under its own name.
TEST_F(TimeCardReports, ThePreviewIsTitledWithTheReportsName) {
    writePunches({Punch(At(2026, 12, 7, 8, 30), 8)});
    FSSpec file{};
    file.parID = GLOBALVARIABLES_ALTVREFS[1];
    file.name = Str63(kEmployee);
    for (const auto& [kind, title] : {std::pair<SmallInt, std::string>{1, "TimeCard Detail"},
                                      std::pair<SmallInt, std::string>{2, "TimeCard Summary"}}) {
        std::string shown;
        user.waitWindowStarting("Report Preview:").then([&] { shown = user.frontTitle(); }).key("cmd-w");
        TCREPORTS_TCDETAILREPORT(Screen, file, kind);
        EXPECT_TRUE(user.finished());
        user.clear();
        EXPECT_EQ(shown, "Report Preview: " + title);
    }
}

TEST_F(TimeCardReports, SummarySplitsByTheRulesWithoutPayingEarlierHoursAgain) {
    // Sunday 6 to Saturday 12 December 2026; the period from Wednesday.
    writePunches({Punch(At(2026, 12, 6, 8), 15), Punch(At(2026, 12, 7, 8), 15), Punch(At(2026, 12, 8, 8), 15),
                  Punch(At(2026, 12, 9, 8), 10), Punch(At(2026, 12, 12, 8), 2, 0, kPunchOvertime)});
    GLOBALVARIABLES_THEDATEMODE = Between(At(2026, 12, 9), At(2026, 12, 12));
    EXPECT_EQ(report(2), "Lopez, Maria\t2\t1\t0.0\t7.0\t5.0\t\r");
    GLOBALVARIABLES_THEDATEMODE = Between(At(2026, 12, 6), At(2026, 12, 12));
    EXPECT_EQ(report(2), "Lopez, Maria\t5\t1\t40.0\t12.0\t5.0\t\r");
}

// A punch's code takes it before the weekend rules, in the Summary as in the
// pay run: a Saturday punch coded "Regular Dbl OT" under "Saturday is
// overtime" is double overtime, a Sunday punch coded "Regular OT" under
// "Sunday is double overtime" overtime, whichever rule is set.
TEST_F(TimeCardReports, SummarySortsByCodeBeforeTheWeekendRulesAsThePayRunDoes) {
    const std::vector<P7TCRec> punches{Punch(At(2026, 12, 6, 8), 2, 0, kPunchOvertime), Punch(At(2026, 12, 7, 8), 8),
                                       Punch(At(2026, 12, 12, 8), 4, 0, kPunchDoubleOvertime)};
    writePunches(punches);
    GLOBALVARIABLES_THEDATEMODE = Between(At(2026, 12, 6), At(2026, 12, 12));
    TCDateRec frame{};
    frame.choice = tcFrameBetween;
    frame.date12 = At(2026, 12, 6);
    frame.date16 = At(2026, 12, 12, 23, 59, 59);
    const LongInt weekend[] = {(1 << tcSaturdayOvertime) | (1 << tcSundayDouble),
                               (1 << tcSaturdayDouble) | (1 << tcSundayOvertime)};
    for (LongInt flags : weekend) {
        SCOPED_TRACE(flags);
        rules().flags = kDefaultTimeCardFlags | flags;
        EXPECT_EQ(report(2), "Lopez, Maria\t3\t1\t8.0\t2.0\t4.0\t\r");
        const tcutils::Split paid = tcutils::SortPunches(punches, frame, rules());
        EXPECT_EQ(paid.regular, 8000);
        EXPECT_EQ(paid.overtime, 2000);
        EXPECT_EQ(paid.doubleOvertime, 4000);
    }
}

TEST_F(TimeCardReports, IncomeSummaryHasALinePerCode) {
    rules().flags |= 1 << tcHoursByCode;
    writePunches({Punch(At(2026, 12, 7, 8), 8), Punch(At(2026, 12, 8, 8), 2, 0, kPunchOvertime),
                  Punch(At(2026, 12, 8, 12), 4)});
    EXPECT_EQ(report(4),
              "Lopez, Maria\tRegular Pay\t2\t1\t12.0\t\r"
              "\tOvertime\t1\t1\t2.0\t\r");
}

TEST_F(TimeCardReports, PunchesOutsideThePeriodPrintNothing) {
    writePunches({Punch(At(2026, 11, 2, 8), 8)});
    GLOBALVARIABLES_THEDATEMODE = Between(At(2026, 12, 1), At(2026, 12, 31));
    EXPECT_EQ(report(1), "");
}

}  // namespace
