// A second check of a date the pay history already holds: the answer to
// "Are you rewriting an earlier check?" makes the check's year-to-date
// totals and decides its posting too, on every path that prints it (Print
// Check, Print All, the payroll wizard), so that its stub shows the books as
// they stand once it is recorded.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "calc/CalcUtils.h"
#include "payrun/PrintQueueUnit.h"
#include "payrun/QueueUtils.h"
#include "payrun/SetPrintUnit.h"
#include "payrun/V17Wizard.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Printing.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/platform/PdfProbe.h"

namespace {

LongWord Day(int day) { return LongWord(platform::MacSeconds(2026, 12, day, 1, 1, 1)); }

// Cents as the stub prints them: 6,300.00.
std::string Money(int64_t cents) {
    std::string whole = std::to_string(cents / 100);
    for (int at = int(whole.size()) - 3; at > 0; at -= 3) whole.insert(std::size_t(at), ",");
    const int64_t rest = cents % 100;
    return whole + (rest < 10 ? ".0" : ".") + std::to_string(rest);
}

class RewriteAnswer : public payruntest::SampleCompany {
protected:
    static LongInt folder() { return GLOBALVARIABLES_ALTVREFS[1]; }

    static void setDate(LongWord date) { GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = date; }

    // Maria Lopez paid on 12/04/26 and on 12/11/26, nothing else in her pay history.
    void payLopezTwice() {
        DISKUTILS_NEWCLOSEFILE();
        for (int left = 5; left > 0 && !history("Lopez, Maria").empty(); --left)
            setprintunit::RemovePostedCheck(Str255("Lopez, Maria"), folder(), history("Lopez, Maria").front().id);
        ASSERT_TRUE(history("Lopez, Maria").empty());
        for (int day : {4, 11}) {
            setDate(Day(day));
            open("Lopez, Maria");
            ASSERT_TRUE(SETPRINTUNIT_POSTCHECK());
        }
        ASSERT_EQ(history("Lopez, Maria").size(), 2u);
        user.clear();
    }

    // Loads her check of 12/11/26 as the Process Payroll tab does: its
    // calculation asks whether it rewrites the check of that date.
    void loadAsking(DialogItemIndex answer) {
        setDate(Day(11));
        openEmployeeFile("Lopez, Maria");
        if (HasFatalFailure()) return;
        DISKUTILS_CHECKEDREWRITE = false;
        user.alertButton(answer);
        PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
        CALCUTILS_RECALCNET();
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        ASSERT_NE(user.lastAlert(), nullptr);
        EXPECT_NE(user.lastAlert()->texts.front().find("Are you rewriting an earlier check?"), std::string::npos);
    }

    // Her loaded check added to the queue, the entry's id.
    SmallInt queueLoaded() {
        EXPECT_TRUE(QUEUEUTILS_ADDTOQUEUE());
        SmallInt id = 0;
        for (const auto& c : queueutils::ReadQueue(folder()))
            if (QueueRowCount(c.entry) > 0) id = c.id;
        return id;
    }
};

// Answered No, the second check's totals count the check of its date and it
// is posted beside it; answered Yes, its totals leave that check out and it
// replaces it. Print All and the wizard no longer ask "Replace it with this
// check, add this check beside it, or cancel?" against that answer (the
// person who would have answered Replace after No, or Add after Yes, is not
// asked), and the stub's year-to-date gross and net are the pay history's
// once the check is recorded.
TEST_F(RewriteAnswer, TheStubAndThePostingFollowTheOneAnswer) {
    struct Case {
        const char* name;
        DialogItemIndex rewrite;  // 1 Yes, 2 No
        std::size_t checks;       // in her pay history afterwards
    };
    const Case cases[] = {
        {"No, where Replace would have followed", 2, 3},
        {"Yes, where Add would have followed", 1, 2},
    };
    struct Path {
        const char* name;
        std::function<void()> print;
    };
    const Path paths[] = {
        {"Print Check",
         [] {
             PMPrintSettings settings = nullptr;
             EXPECT_TRUE(SETPRINTUNIT_STUFFTEMPREC(false, false, settings));
             if (settings) PMRelease(settings);
         }},
        {"Print All, then Record",
         [this] {
             ASSERT_GT(queueLoaded(), 0);
             DISKUTILS_NEWCLOSEFILE();
             user.clickItem(1).clickItem(2).clickItem(1);  // options, summary, Record
             PRINTQUEUEUNIT_PRINTQUEUE(false);
         }},
        {"the payroll wizard's Print & Record",
         [this] {
             const SmallInt id = queueLoaded();
             ASSERT_GT(id, 0);
             DISKUTILS_NEWCLOSEFILE();
             QUEUEUTILS_CHANGEQUEUEPROCESS(id, qpPrint);
             user.clickItem(1);                 // the print options
             user.clickItem(2).alertButton(1);  // the summary's destination; printed correctly
             EXPECT_TRUE(V17WIZARD_V17PRINTQUEUE());
         }},
    };
    for (const Path& path : paths) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(path.name) + ": " + c.name);
            for (const auto& q : queueutils::ReadQueue(folder())) queueutils::EmptyQueueEntry(folder(), q.id);
            payLopezTwice();
            if (HasFatalFailure()) return;
            loadAsking(c.rewrite);
            if (HasFatalFailure()) return;
            platform::ResetPrintingForTesting();
            platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return true; });
            const std::size_t alertsBefore = platform::ShownAlerts().size();
            user.clear();
            path.print();
            EXPECT_TRUE(user.finished()) << user.describeScreen();
            for (std::size_t k = alertsBefore; k < platform::ShownAlerts().size(); ++k)
                for (const std::string& text : platform::ShownAlerts()[k].texts)
                    EXPECT_EQ(text.find("is already in"), std::string::npos) << "asked again: " << text;

            ASSERT_EQ(history("Lopez, Maria").size(), c.checks);
            const printqueue::YearFigures books = printqueue::YearFiguresOfPayHistory(Str255("Lopez, Maria"), folder());
            const int64_t ytdGross = books.totals[0], ytdNet = books.totals[2];
            constexpr int64_t kGross = 210000;  // each of her checks
            ASSERT_FALSE(platform::PrintedPDFs().empty());
            if (const auto text = pdfprobe::Text(platform::PrintedPDFs().back())) {
                EXPECT_NE(text->find(Money(ytdGross)), std::string::npos) << Money(ytdGross) << "\n" << *text;
                EXPECT_NE(text->find(Money(ytdNet)), std::string::npos) << Money(ytdNet) << "\n" << *text;
                // Not one check more than the books hold.
                EXPECT_EQ(text->find(Money(ytdGross + kGross)), std::string::npos) << *text;
            }
        }
    }
}

}  // namespace
