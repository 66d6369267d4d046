// The process-payroll wizard on the sample company: the marked queue entries
// are posted once each and leave the queue as they are posted, a check that
// cannot be posted stays for a rerun; the rights test before the liabilities
// and reports stages; the check view's overtime arithmetic.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "ledgers/LiabilityRegs.h"
#include "ledgers/V11Utilities.h"
#include "payrun/PrintQueueUnit.h"
#include "payrun/PrintRunNotes.h"
#include "payrun/QueueUtils.h"
#include "payrun/V17Wizard.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Printing.h"
#include "storage/PostingJournal.h"
#include "tests/company/ScriptedAnswers.h"
#include "tests/platform/PdfProbe.h"
#include "tests/payrun/WizardFixture.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"
#include "ui/Utilities.h"
#include "tests/support/LeanFork.h"

namespace {

LongWord Day(int year, int month, int day) { return LongWord(platform::MacSeconds(year, month, day)); }

std::string alertText() {
    const platform::ShownAlert* a = platform::ScriptedUser::Get().lastAlert();
    return a && !a->texts.empty() ? a->texts.front() : std::string();
}

const char* const kEmployees[] = {"Lopez, Maria", "Carter, James", "Shah, Priya"};

class Wizard : public payruntest::SampleCompany {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        queueChecks(kEmployees);
        if (HasFatalFailure()) return;
        for (const char* name : kEmployees)
            for (const auto& c : history(name)) setprintunit::RemovePostedCheck(Str255(name), folder(), c.id);
        GLOBALVARIABLES_CHECKNUMBER = 1001;
    }
    void TearDown() override {
        GLOBALVARIABLES_THESECURITY = SecurityRec{};
        SampleCompany::TearDown();
    }
    static LongInt folder() { return GLOBALVARIABLES_ALTVREFS[1]; }
    static std::vector<queueutils::QueuedCheck> queue() { return queueutils::ReadQueue(folder()); }
    // Records the marked entries: the record options are accepted, the
    // summary's destination cancelled, and a message (if any) answered.
    bool recordMarked(bool message = false) {
        user.clickItem(1).clickItem(2);
        if (message) user.alertButton(1);
        return V17WIZARD_V17PRINTQUEUE();
    }
};

// Each marked check is posted once and its entry emptied as it is posted;
// an unmarked entry stays as it was.
TEST_F(Wizard, EveryMarkedCheckIsPostedOnceAndLeavesTheQueue) {
    QUEUEUTILS_CHANGEQUEUEPROCESS(1, qpRecordOnly);
    QUEUEUTILS_CHANGEQUEUEPROCESS(3, qpRecordOnly);
    EXPECT_TRUE(recordMarked());
    const auto entries = queue();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(QueueRowCount(entries[0].entry), 0);
    EXPECT_GT(QueueRowCount(entries[1].entry), 0);
    EXPECT_EQ(QueueRowCount(entries[2].entry), 0);
    EXPECT_EQ(history("Lopez, Maria").size(), 1u);
    EXPECT_TRUE(history("Carter, James").empty());
    ASSERT_EQ(history("Shah, Priya").size(), 1u);
    EXPECT_EQ(LongInt(history("Shah, Priya")[0].index.checkNumber), 1002);
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1003);
}

// A check that cannot be posted (its employee file is gone) ends the run:
// false, the user told, the checks before it posted and emptied, it and
// those after it kept; a rerun posts each remaining check once.
TEST_F(Wizard, ACheckThatCannotBePostedKeepsTheRestForARerun) {
    for (SmallInt id = 1; id <= 3; ++id) QUEUEUTILS_CHANGEQUEUEPROCESS(id, qpRecordOnly);
    const std::string carter = platform::PathOfDirID(folder()) + "/Carter, James";
    const std::string aside = home() + "/carter-aside";
    std::filesystem::rename(carter, aside);
    EXPECT_FALSE(recordMarked(true));
    std::filesystem::rename(aside, carter);
    EXPECT_NE(alertText().find("left in the queue"), std::string::npos) << alertText();
    auto entries = queue();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(QueueRowCount(entries[0].entry), 0);
    EXPECT_GT(QueueRowCount(entries[1].entry), 0);
    EXPECT_GT(QueueRowCount(entries[2].entry), 0);
    EXPECT_EQ(history("Lopez, Maria").size(), 1u);
    EXPECT_TRUE(history("Shah, Priya").empty());

    EXPECT_TRUE(recordMarked());
    for (const char* name : kEmployees) EXPECT_EQ(history(name).size(), 1u) << name;
    for (const auto& c : queue()) EXPECT_EQ(QueueRowCount(c.entry), 0);
}

// A check marked for recalculation (a deduction's setting changed after it
// was queued) is calculated again before it is posted: a deduction's cents
// spoiled in the queue are worked out afresh.
TEST_F(Wizard, AMarkedCheckIsCalculatedAgainBeforeItIsPosted) {
    std::map<SmallInt, LongInt> deductions;
    const auto queued = queue();
    for (const QueueRec& r : queued[0].rows)
        if (r.kind == kItemDeduction) deductions[r.item] = Packed(r.amount);
    ASSERT_FALSE(deductions.empty());
    bool spoiled = false;
    ASSERT_EQ(queueutils::UpdateQueuedRows(
                  folder(), [](const QueueIndexRec& e) { return Str255(e.employee) == Str255(kEmployees[0]); },
                  [&](QueueRec& r) {
                      if (spoiled || r.kind != kItemDeduction || r.amount <= 0) return false;
                      r.amount = 1;
                      return spoiled = true;
                  }),
              noErr);
    ASSERT_TRUE(spoiled);
    ASSERT_TRUE(Packed(queue()[0].entry.recalculate));
    QUEUEUTILS_CHANGEQUEUEPROCESS(1, qpRecordOnly);
    EXPECT_TRUE(recordMarked());
    const auto posted = history(kEmployees[0]);
    ASSERT_EQ(posted.size(), 1u);
    std::map<SmallInt, LongInt> after;
    for (const YTDRecord& r : posted[0].rows)
        if (r.kind == kItemDeduction) after[r.item] = Packed(r.amount);
    EXPECT_EQ(after, deductions);
}

// Checks that did not print correctly are printed again under the numbers
// they were posted with: nothing is posted twice, the register's numbers are
// the printed ones and the next number follows the first printing.
TEST_F(Wizard, AReprintKeepsThePostedNumbers) {
    for (SmallInt id = 1; id <= 3; ++id) QUEUEUTILS_CHANGEQUEUEPROCESS(id, qpPrint);
    const std::size_t registered = registerEntries().size();
    // The print options, no summary, then "no": the reprint dialog offers
    // the next number and reprints every printed check; Done.
    user.clickItem(1).clickItem(2).alertButton(2);
    user.expectDialog(678).expectItemText(7, "1004").expectItemValue(5, 1);
    user.screenshot(testsupport::ScreensFolder("wizard") + "/4-reprint.png").clickItem(8).clickItem(1);
    EXPECT_TRUE(V17WIZARD_V17PRINTQUEUE());
    EXPECT_TRUE(user.finished());
    std::vector<LongInt> numbers;
    for (const char* name : kEmployees) {
        const auto posted = history(name);
        ASSERT_EQ(posted.size(), 1u) << name;
        numbers.push_back(LongInt(posted[0].index.checkNumber));
    }
    EXPECT_EQ(numbers, (std::vector<LongInt>{1001, 1002, 1003}));
    const std::vector<V9Register> entries = registerEntries();
    ASSERT_EQ(entries.size(), registered + 3);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(Packed(entries[registered + k].number), numbers[k]);
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1004);
    const std::string pdf = platform::LastPrintedPDF();
    ASSERT_FALSE(pdf.empty());
    if (const auto text = pdfprobe::Text(pdf)) {
        for (LongInt n : numbers) EXPECT_NE(text->find(std::to_string(n)), std::string::npos) << n << "\n" << *text;
    }
}

// Only the selected check is printed again, under its posted number; the
// next number typed in the dialog is the next check number.
TEST_F(Wizard, AReprintOfTheSelectedCheckOnly) {
    for (SmallInt id = 1; id <= 3; ++id) QUEUEUTILS_CHANGEQUEUEPROCESS(id, qpPrint);
    user.clickItem(1).clickItem(2).alertButton(2);
    std::string first;
    user.then([&] { first = platform::LastPrintedPDF(); });
    user.clickItem(4).clickItemAt(3, Point{16, 40}).clickItem(8);
    user.key("backspace").type("1010").clickItem(1);
    EXPECT_TRUE(V17WIZARD_V17PRINTQUEUE());
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1010);
    for (const char* name : kEmployees) EXPECT_EQ(history(name).size(), 1u) << name;
    const std::string reprint = platform::LastPrintedPDF();
    ASSERT_FALSE(reprint.empty());
    EXPECT_NE(reprint, first);
    if (const auto text = pdfprobe::Text(reprint)) {
        EXPECT_NE(text->find("1002"), std::string::npos) << *text;
        EXPECT_EQ(text->find("1001"), std::string::npos) << *text;
        EXPECT_EQ(text->find("1003"), std::string::npos) << *text;
    }
}

// A payment entered in a liability register takes the number Enter Payment
// proposes, and the wizard's next paycheck the number after it.
TEST_F(Wizard, ALiabilityPaymentsNumberIsNotGivenToTheNextPaycheck) {
    LIABILITYREGS_DOWNLOADLIABREGS();
    ASSERT_NE(GLOBALVARIABLES_FIRSTLIABREGISTER, nullptr);
    const Str255 name((**GLOBALVARIABLES_FIRSTLIABREGISTER).rec.name);
    user.waitDialog(kLiabilityEntryDialog).expectItemText(8, "1001");
    scriptedanswers::Replace(user.clickItem(10), "Paid the IRS");
    scriptedanswers::Answer(user.clickItem(11), "15.00");
    ASSERT_TRUE(LIABILITYREGS_ADDPAYMENT(name, -1));
    QUEUEUTILS_CHANGEQUEUEPROCESS(2, qpRecordOnly);
    EXPECT_TRUE(recordMarked());
    EXPECT_TRUE(user.finished());
    ASSERT_EQ(history("Carter, James").size(), 1u);
    EXPECT_EQ(LongInt(history("Carter, James")[0].index.checkNumber), 1002);
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1003);
}

// The alerts shown since `from`, by their first text.
std::vector<std::string> AlertsSince(std::size_t from) {
    std::vector<std::string> texts;
    const auto& shown = platform::ShownAlerts();
    for (std::size_t k = from; k < shown.size(); ++k)
        texts.push_back(shown[k].texts.empty() ? std::string() : shown[k].texts.front());
    return texts;
}

// The program stopped (killed) after the wizard posted two printed checks,
// before their document reached the disk: no PDF, and the next start names
// both posted checks, to be reprinted; a start after a run that ended well
// names nothing.
TEST_F(Wizard, AStartNamesThePostedChecksWhosePrintedPagesWereLost) {
    QUEUEUTILS_CHANGEQUEUEPROCESS(2, qpPrint);
    QUEUEUTILS_CHANGEQUEUEPROCESS(3, qpPrint);
    std::fflush(nullptr);
    const pid_t pid = testsupport::Fork();
    if (pid == 0) {
        // The child: the print options and no summary; it dies as soon as
        // Shah's check is posted, while the document is still open.
        setprintunit::SetPostingObserver([](const setprintunit::PostedNote& note) {
            if (note.employeeFile == Str255("Shah, Priya")) ::_exit(0);
        });
        user.clickItem(1).clickItem(2);
        V17WIZARD_V17PRINTQUEUE();
        ::_exit(1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(history("Carter, James").size(), 1u);
    ASSERT_EQ(history("Shah, Priya").size(), 1u);
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(platform::PrintFolder(), ec))
        EXPECT_NE(e.path().extension(), ".pdf") << "no page reached the disk: " << e.path();

    // The next start.
    user.clear();
    const std::size_t before = platform::ShownAlerts().size();
    user.alertButton(1);
    EXPECT_TRUE(postingjournal::RecoverCompanyFolder(postingjournal::CompanyFolderPath(), "Sample Company"));
    printrunnotes::AfterInterruptedRun();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(AlertsSince(before), (std::vector<std::string>{
                                       "Posted checks whose printed pages were lost: Carter, James check 1001; Shah, "
                                       "Priya check 1002.  Please reprint them from the pay history."}));
    // Told once.
    printrunnotes::AfterInterruptedRun();
    EXPECT_EQ(platform::ShownAlerts().size(), before + 1);

    // A print run that ends well leaves nothing to tell.
    QUEUEUTILS_CHANGEQUEUEPROCESS(1, qpPrint);
    user.clickItem(1).clickItem(2).alertButton(1);
    EXPECT_TRUE(V17WIZARD_V17PRINTQUEUE());
    EXPECT_FALSE(platform::LastPrintedPDF().empty());
    const std::size_t after = platform::ShownAlerts().size();
    printrunnotes::AfterInterruptedRun();
    EXPECT_EQ(platform::ShownAlerts().size(), after);
}

// The next check number typed on the reprint page: a whole number from 1
// to 99999999. Anything else is named and the page stays with the text
// selected; the number at last typed is the next check number.
TEST_F(Wizard, TheNextNumberOnTheReprintPageIsReadStrictly) {
    for (SmallInt id = 1; id <= 3; ++id) QUEUEUTILS_CHANGEQUEUEPROCESS(id, qpPrint);
    const char* const kRefused[] = {"", " ", "1,2,3", "12.345", "-5", "--1", "1e5", "99999999999", "0x10", "12abc", "0"};
    user.clickItem(1).clickItem(2).alertButton(2).expectDialog(678);
    const std::size_t shown = platform::ShownAlerts().size();
    for (const char* typed : kRefused) {
        user.then([] {
            SelectDialogItemText(GetDialogFromWindow(platform::ScriptedUser::Get().frontWindow()), 7, 0, 32767);
        });
        if (*typed)
            user.type(typed);
        else
            user.key("backspace");
        user.clickItem(1).alertButton(1).expectDialog(678).expectItemText(7, typed);
    }
    user.type("99999999").clickItem(1);
    EXPECT_TRUE(V17WIZARD_V17PRINTQUEUE());
    EXPECT_TRUE(user.finished());
    std::vector<std::string> alerts;
    for (std::size_t k = shown; k < platform::ShownAlerts().size(); ++k)
        if (platform::ShownAlerts()[k].alertID == utilities::kMessageAlert)
            alerts.push_back(platform::ShownAlerts()[k].texts.front());
    EXPECT_EQ(alerts, std::vector<std::string>(std::size(kRefused),
                                               "The next check number must be a whole number from 1 to 99999999."));
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 99999999);
}

// Print & Record on employees each paid for the date already: each check's
// "already in" question comes before the check is drawn; Lopez's replaces
// her check, Shah's is added beside hers, and Carter's, cancelled, is
// neither printed nor posted and takes no number, while the run goes on to
// the next check.
TEST_F(Wizard, PrintAndRecordAsksAboutTheChecksOfTheDateBeforeEachCheckIsDrawn) {
    for (SmallInt id = 1; id <= 3; ++id) QUEUEUTILS_CHANGEQUEUEPROCESS(id, qpRecordOnly);
    ASSERT_TRUE(recordMarked());  // 1001 to 1003, of 12/11/26
    queueChecks(kEmployees);
    if (HasFatalFailure()) return;
    for (SmallInt id = 4; id <= 6; ++id) QUEUEUTILS_CHANGEQUEUEPROCESS(id, qpPrint);
    platform::ResetPrintingForTesting();
    platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return true; });
    user.clear();
    const std::size_t alertsBefore = platform::ShownAlerts().size();
    std::vector<std::size_t> postedWhenAsked;
    user.clickItem(1);  // the print options
    for (DialogItemIndex answer : {1, 3, 2})  // Replace, Cancel, Add
        user.waitAlert()
            .then([&] {
                std::size_t posted = 0;
                for (const char* name : kEmployees)
                    for (const auto& c : history(name)) posted += c.index.checkNumber > 1003 ? 1 : 0;
                postedWhenAsked.push_back(posted);
            })
            .alertButton(answer);
    user.clickItem(2).alertButton(1);  // the summary's destination; printed correctly
    EXPECT_TRUE(V17WIZARD_V17PRINTQUEUE());
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    std::vector<std::string> asked;
    for (std::size_t k = alertsBefore; k < platform::ShownAlerts().size(); ++k)
        asked.push_back(platform::ShownAlerts()[k].texts.back());
    ASSERT_EQ(asked.size(), 4u);  // three questions, then whether the checks printed correctly
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NE(asked[k].find("is already in"), std::string::npos) << asked[k];
    EXPECT_EQ(postedWhenAsked, (std::vector<std::size_t>{0, 1, 1}));

    ASSERT_EQ(platform::PrintedPDFs().size(), 1u);
    if (const auto text = pdfprobe::Text(platform::PrintedPDFs()[0])) {
        EXPECT_EQ(text->find("Carter"), std::string::npos) << *text;
        EXPECT_NE(text->find("Shah"), std::string::npos) << *text;
    }
    const auto lopez = history("Lopez, Maria");
    const auto carter = history("Carter, James");
    const auto shah = history("Shah, Priya");
    ASSERT_EQ(lopez.size(), 1u);
    ASSERT_EQ(carter.size(), 1u);
    ASSERT_EQ(shah.size(), 2u);
    EXPECT_EQ(LongInt(lopez[0].index.checkNumber), 1004);
    EXPECT_EQ(LongInt(carter[0].index.checkNumber), 1002);
    EXPECT_EQ(LongInt(shah[1].index.checkNumber), 1005);
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1006);
}

// With nothing marked the user is told and nothing is posted.
TEST_F(Wizard, NothingMarkedIsTold) {
    user.alertButton(1);
    EXPECT_FALSE(V17WIZARD_V17PRINTQUEUE());
    EXPECT_NE(alertText().find("haven't selected anything"), std::string::npos) << alertText();
    for (const char* name : kEmployees) EXPECT_TRUE(history(name).empty()) << name;
}

// A typed amount is spread over the payment's items by what each is due; the
// shares add up to the amount.
TEST(WizardLiabilities, ATypedAmountIsSpreadOverItsItemsByWhatEachIsDue) {
    struct Case {
        std::array<LongInt, 10> due;
        LongInt amount;
        std::array<LongInt, 10> shares;
    };
    const std::array<bool, 10> named{true, true, true};
    const Case cases[] = {
        {{60000, 40000}, 50000, {30000, 20000}},
        {{1, 1, 1}, 100, {34, 33, 33}},
        {{0, 0, 0}, 2500, {2500}},                  // nothing due: the first item named
        {{60000, 40000}, 150000, {90000, 60000}},   // more than is due
        {{-500, 1000}, 300, {0, 300}},              // an item owed back takes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(V17WIZARD_SPREADLIABILITYAMOUNT(c.due, named, c.amount), c.shares);
    }
    for (const char* bad : {"", "0", "0.00", "abc", "-5", "1.2.3"}) {
        LongInt cents = 7;
        EXPECT_FALSE(V17WIZARD_TYPEDLIABILITYAMOUNT(Str255(bad), cents)) << bad;
        EXPECT_EQ(cents, 7);
    }
    LongInt cents = 0;
    EXPECT_TRUE(V17WIZARD_TYPEDLIABILITYAMOUNT(Str255("1,000.50"), cents));
    EXPECT_EQ(cents, 100050);
}

class WizardLiabilityPayment : public payruntest::PostedLiabilities {
protected:
    void SetUp() override {
        PostedLiabilities::SetUp();
        if (HasFatalFailure()) return;
        V11UTILITIES_LOOKUPVALUES();
        ASSERT_GT(V11UTILITIES_COUNTLIABILITIES(), 0);
        Str255 title;
        V11UTILITIES_GETLIABILITYDATA(1, title, due_, paid_);
        ASSERT_GT(due_, 1);
    }
    void TearDown() override {
        V11UTILITIES_KILLVALUES();
        SampleCompany::TearDown();
    }
    static LongInt paidFromRegisters(LongInt number) {
        LongInt paid = 0;
        for (const auto& e : std::filesystem::directory_iterator(platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[2])))
            for (const LiabilityRegister& r : liabilityregs::RowsOf(Str255(e.path().filename().string())))
                if ((Packed(r.flags) & 1) && Packed(r.number) == number) paid += Packed(r.amount);
        return paid;
    }
    int64_t due_ = 0, paid_ = 0;
};

// Half of what the first payment owes, typed and recorded: the register
// check and the liability registers' payment rows carry that amount, and
// the other half remains due. Unpayable amounts are refused before anything
// is written.
TEST_F(WizardLiabilityPayment, ATypedAmountIsWhatIsPaid) {
    const std::size_t before = registerEntries().size();
    for (const char* bad : {"abc", "-5", ""}) {
        user.alertButton(1);
        EXPECT_FALSE(V17WIZARD_V17PRINTLIABILITYCHECKS({{true, false, Str255(bad)}}, Day(2026, 12, 15))) << bad;
        EXPECT_NE(alertText().find("above zero"), std::string::npos) << alertText();
        EXPECT_EQ(registerEntries().size(), before);
    }
    const LongInt half = due_ / 2;
    const LongInt number = GLOBALVARIABLES_CHECKNUMBER;
    EXPECT_TRUE(V17WIZARD_V17PRINTLIABILITYCHECKS({{true, false, utilities::MoneyText(half)}}, Day(2026, 12, 15)));
    const std::vector<V9Register> entries = registerEntries();
    ASSERT_EQ(entries.size(), before + 1);
    EXPECT_EQ(Packed(entries.back().amount), half);
    LongInt items = 0;
    for (std::size_t i = 0; i < 10; ++i) items += Packed(entries.back().itemAmounts[i]);
    EXPECT_EQ(items, half);
    EXPECT_EQ(paidFromRegisters(number), half);
    V11UTILITIES_KILLVALUES();
    V11UTILITIES_LOOKUPVALUES();
    Str255 title;
    int64_t due = 0, paid = 0;
    V11UTILITIES_GETLIABILITYDATA(1, title, due, paid);
    EXPECT_EQ(due, due_ - half);
    EXPECT_EQ(paid, paid_ + half);
}

// A restricted user without the Reports or Liabilities right is refused the
// reports and liabilities stages as the tabs refuse him, and every
// restricted user the two posting stages (they set up the accounting link,
// the full-access login's alone); full access and the first stage proceed.
TEST(WizardStages, TheLiabilitiesAndReportsStagesAskForTheTabsRights) {
    struct Case {
        bool signedIn;
        LongInt bits;
        bool stage3, stage5;
    };
    const Case cases[] = {
        {true, 0x3, false, false},   // bits 2 and 3 clear
        {true, 0x7, false, true},    // reports only
        {true, 0xB, true, false},    // liabilities only
        {true, 0xF, true, true},
        {false, 0x0, true, true},    // full access: nobody signed in as restricted
    };
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        GLOBALVARIABLES_THESECURITY = SecurityRec{};
        GLOBALVARIABLES_THESECURITY.signedIn = c.signedIn;
        GLOBALVARIABLES_THESECURITY.accessBits = c.bits;
        user.clear();
        user.alertButton(1).alertButton(1).alertButton(1).alertButton(1);
        EXPECT_EQ(V17WIZARD_STAGEALLOWED(3), c.stage3);
        EXPECT_EQ(V17WIZARD_STAGEALLOWED(5), c.stage5);
        EXPECT_TRUE(V17WIZARD_STAGEALLOWED(1));
        EXPECT_EQ(V17WIZARD_STAGEALLOWED(2), !c.signedIn);
        EXPECT_EQ(V17WIZARD_STAGEALLOWED(4), !c.signedIn);
    }
    user.clear();
    GLOBALVARIABLES_THESECURITY = SecurityRec{};
}

// Overtime is rate × hours in integers, cut toward zero as the calculation
// cuts it (a double product of 10.20 × 1.3 falls just short of 1326).
TEST(WizardCheckView, OvertimeIsComputedInIntegers) {
    struct Case {
        LongInt rate, hours, amount;
    };
    for (const Case& c : {Case{1020, 1300, 1326}, Case{1500, 333, 499}, Case{100, 2510, 251}, Case{0, 8000, 0}})
        EXPECT_EQ(V17WIZARD_OVERTIMEAMOUNT(c.rate, c.hours), c.amount) << c.rate << " x " << c.hours;
}

}  // namespace
