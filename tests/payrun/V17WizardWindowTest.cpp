// The process-payroll wizard's window on the sample company, driven by the
// scripted user: every employee of the list gets a queued check, the checks
// marked are recorded and leave the queue, and the stages follow one another
// to the finish, which forgets the queue and starts the next payroll on the
// first stage. Pictures of each stage.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/EditCompInfoSwitch.h"
#include "payrun/PrintQueueUnit.h"
#include "payrun/PrintRunNotes.h"
#include "payrun/ProcessPayroll.h"
#include "payrun/QueueUtils.h"
#include "payrun/V17Wizard.h"
#include "app/MainMenus.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Launch.h"
#include "platform/Menus.h"
#include "platform/Sound.h"
#include "storage/CarbonSupport.h"
#include "storage/PostingJournal.h"
#include "tests/payrun/WizardFixture.h"
#include "tests/support/FileTree.h"
#include "tests/support/KillAtEachStep.h"
#include "ui/HMHelpManager.h"
#include "ui/MyIconUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"
#include "tests/support/LeanFork.h"

namespace {

using payruntest::kWizardEmployees;
const auto& kEmployees = kWizardEmployees;

class WizardWindow : public payruntest::WizardRun {
protected:
    // The employees whose checks wait in the queue with their lines, in order.
    static std::vector<std::string> waiting() {
        std::vector<std::string> names;
        for (const auto& c : queue())
            if (QueueRowCount(c.entry) > 0) names.push_back(Str255(c.entry.employee).utf8());
        return names;
    }
    static std::vector<std::string> paid() {
        std::vector<std::string> names;
        for (const char* name : kEmployees)
            if (!history(name).empty()) names.push_back(name);
        return names;
    }
    void TearDown() override {
        GLOBALVARIABLES_THESECURITY = SecurityRec{};
        WizardRun::TearDown();
    }
};

TEST_F(WizardWindow, PaysTheMarkedEmployeesThroughEveryStage) {
    std::vector<SmallInt> stages, progress;
    std::vector<std::string> states;
    // The stage, the progress bar (item 2, to 10) and the states under the
    // stage names (items 8 to 12).
    auto stage = [&] {
        DialogPtr w = V17WIZARD_G_V17PROCESSPAYROLLWINDOW;
        stages.push_back(V17WIZARD_G_PPWIZARDCURRENTSTAGE);
        ControlHandle bar = nullptr;
        ASSERT_EQ(GetDialogItemAsControl(w, 2, &bar), noErr);
        EXPECT_EQ(GetControlMaximum(bar), 10);
        progress.push_back(GetControlValue(bar));
        std::string row;
        for (DialogItemIndex item = 8; item <= 12; ++item) row += platform::DialogItemTextUtf8(w, item) + "|";
        states.push_back(row);
        // The names and states are small, bold and centred.
        ControlHandle label = nullptr;
        ASSERT_EQ(GetDialogItemAsControl(w, 5, &label), noErr);
        EXPECT_EQ((**label).fontStyle.font, kControlFontSmallBoldSystemFont);
        EXPECT_EQ((**label).fontStyle.just, teCenter);
    };
    // The pay-period ending date, then every row recorded.
    user.clickItem(1);
    user.then(stage).screenshot(png("1-pay-employees"));
    for (SmallInt r = 0; r < 3; ++r) clickRecordBox(r);
    user.then([] {
        for (const auto& c : queueutils::ReadQueue(folder())) EXPECT_EQ(Packed(c.entry.process), qpRecordOnly);
    });
    // Print & Record: the record options, then no summary.
    user.clickItem(18).clickItem(1).clickItem(2);
    user.then(stage).screenshot(png("2-post-payroll")).clickItem(17);
    user.then(stage).screenshot(png("3-pay-liabilities")).clickItem(17);
    user.then(stage).screenshot(png("5-reports")).clickItem(17);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(stages, (std::vector<SmallInt>{1, 2, 3, 5}));
    EXPECT_EQ(progress, (std::vector<SmallInt>{1, 3, 5, 10}));
    EXPECT_EQ(states, (std::vector<std::string>{"Open|||||", "Done|Open||||", "Done|Done|Open|||",
                                                "Done|Done|Done|Done|Open|"}));
    std::vector<LongInt> numbers;
    for (const char* name : kEmployees) {
        const auto posted = history(name);
        ASSERT_EQ(posted.size(), 1u) << name;
        numbers.push_back(LongInt(posted[0].index.checkNumber));
    }
    EXPECT_EQ(numbers.size(), 3u);
    EXPECT_FALSE(queueExists());
    EXPECT_EQ(GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE, 1);
    EXPECT_FALSE(GLOBALVARIABLES_G_ALREADYASKEDFORCHECKDATES);
    EXPECT_EQ(V17WIZARD_G_V17PROCESSPAYROLLWINDOW, nullptr);
}

// Print & Record pays only the rows whose box is ticked. The row loaded as
// the page opens (James Carter's, the list's first) has none ticked; a box
// of the loaded row ticked and turned off again leaves it with none, and
// Save & Next keeps it so. Neither is printed or recorded: with no other row
// ticked the person is told that nothing was chosen, and with Priya Shah's
// record box ticked only her check is recorded.
TEST_F(WizardWindow, PrintAndRecordPaysOnlyTheRowsWhoseBoxIsTicked) {
    constexpr SmallInt kCarterRow = 0, kShahRow = 2;
    const auto carterTicked = [] {
        for (const auto& c : queue())
            if (Str255(c.entry.employee).utf8() == "Carter, James") return Packed(c.entry.process) != qpNone;
        ADD_FAILURE() << "no check of Carter waits";
        return false;
    };
    struct Case {
        const char* name;
        std::function<void()> choose;
        std::vector<std::string> paid;
    };
    const Case cases[] = {
        {"the loaded row as the page opened", [] {}, {}},
        {"the loaded row's box ticked and turned off",
         [&] {
             clickRecordBox(kCarterRow);
             clickRecordBox(kCarterRow);
         },
         {}},
        {"turned off, Save & Next, then another row ticked",
         [&] {
             clickRecordBox(kCarterRow);
             clickRecordBox(kCarterRow);
             user.clickItem(17);
             user.then([&] { EXPECT_FALSE(carterTicked()); });
             clickRecordBox(kShahRow);
         },
         {"Shah, Priya"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user.clear();
        emptyHistories();
        CARBONSUPPORT_FSDELETE(Str255(kPayrollQueueName), folder());
        GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE = 1;
        GLOBALVARIABLES_G_ALREADYASKEDFORCHECKDATES = false;
        EDITCOMPINFO_G_PPWIZARD_LASTROWSELECTED = 0;
        const std::size_t alerts = platform::ShownAlerts().size();
        user.clickItem(1);  // the pay-period ending date
        c.choose();
        if (c.paid.empty())
            user.clickItem(18).alertButton(1).clickItem(15);  // Print & Record: nothing chosen; closed
        else
            user.clickItem(18).clickItem(1).clickItem(2).clickItem(15);  // the record options, no summary; closed
        OpenV17PPWizardExternal();
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(paid(), c.paid);
        bool toldNothingChosen = false;
        for (std::size_t k = alerts; k < platform::ShownAlerts().size(); ++k)
            for (const std::string& t : platform::ShownAlerts()[k].texts)
                toldNothingChosen |= t.find("You haven't selected anything") != std::string::npos;
        EXPECT_EQ(toldNothingChosen, c.paid.empty());
    }
}

// The wizard's first stage asks for the pay-period ending date in the Date
// dialog, which says what the date is for.
TEST_F(WizardWindow, ThePayPeriodDateDialogSaysWhatTheDateIsFor) {
    user.waitDialog(19002)
        .expectItemText(2, "Please enter the last day of the pay period these checks are for.")
        .screenshot(png("0-pay-period-date"))
        .clickItem(1);
    user.then([] { EXPECT_EQ(V17WIZARD_G_PPWIZARDCURRENTSTAGE, 1); }).clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
}

// The queue summary after the wizard's Print & Record, to a text file, lists
// exactly the checks of the run: Carter's, recorded (its entry has left the
// queue), and neither Lopez's nor Shah's, left unticked and unpaid; its
// totals are Carter's.
TEST_F(WizardWindow, TheSummaryAfterPrintingListsExactlyTheChecksOfTheRun) {
    const std::string path = home() + "/Queue Summary.txt";
    LongInt carterNet = 0;
    std::string ticked;
    user.clickItem(1);
    clickRecordBox(1);
    user.then([&] {
        for (const auto& c : queue())
            if (c.entry.process > 0) carterNet = c.entry.net, ticked = Str255(c.entry.employee).utf8();
    });
    // Print & Record: the record options, then the summary to a text file.
    user.clickItem(18).clickItem(1).clickItem(7).clickItem(1);
    user.answerSave(path).waitDialog(kTextProgramDialogID).key("return");
    user.then([] { EXPECT_EQ(V17WIZARD_G_PPWIZARDCURRENTSTAGE, 2); }).clickItem(15);
    OpenV17PPWizardExternal();
    ASSERT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(paid(), std::vector<std::string>{ticked});
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\r')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    if (lines.back().empty()) lines.pop_back();
    ASSERT_EQ(lines.size(), 3u) << text;  // header, Carter, totals
    for (const char* name : kEmployees) {
        const std::string last = std::string(name).substr(0, std::string(name).find(','));
        EXPECT_EQ(text.find(last) != std::string::npos, name == ticked) << name << ": " << text;
    }
    EXPECT_EQ(lines[2].substr(0, 7), "Totals:");
    Str255 net;
    UTILITIES_DOLLARTOSTRING(carterNet, net, 2);
    EXPECT_GT(carterNet, 0);
    EXPECT_EQ(lines[2].substr(lines[2].rfind('\t') + 1), std::string(net.bytes()));
}

// The date dialog's Cancel, and Escape, close the wizard before it queues a
// check; the date is asked again at its next opening.
TEST_F(WizardWindow, CancellingThePayPeriodDateClosesTheWizardWithNothingQueued) {
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        user.clear();
        user.waitDialog(19002).expectItemText(6, "Cancel");
        if (escape)
            user.key("escape");
        else
            user.clickItem(6);
        OpenV17PPWizardExternal();
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_FALSE(queueExists());
        EXPECT_EQ(V17WIZARD_G_V17PROCESSPAYROLLWINDOW, nullptr);
        EXPECT_FALSE(GLOBALVARIABLES_G_ALREADYASKEDFORCHECKDATES);
        EXPECT_TRUE(printrunnotes::WizardChecksWaiting().empty());
    }
}

// A check paid from the Process Payroll tab for an employee whose wizard
// check waits in the queue is asked about first; No pays nothing.
TEST_F(WizardWindow, PayingFromTheTabAnEmployeeWhoseWizardCheckWaitsAsksFirst) {
    user.clickItem(1);
    clickRecordBox(0);
    user.clickItem(15);
    OpenV17PPWizardExternal();
    ASSERT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_FALSE(printrunnotes::WizardChecksWaiting().empty());
    const std::size_t alerts = platform::ShownAlerts().size();
    open("Lopez, Maria");
    user.clear();
    user.alertButton(2);
    EXPECT_FALSE(processpayroll::OutputCheck(processpayroll::Output::Record));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_EQ(platform::ShownAlerts().size(), alerts + 1);
    const std::string asked = platform::ShownAlerts().back().texts.front();
    EXPECT_NE(asked.find("Lopez, Maria"), std::string::npos) << asked;
    EXPECT_NE(asked.find("waits in the payroll queue"), std::string::npos) << asked;
    EXPECT_TRUE(history("Lopez, Maria").empty());
}

// A queue that cannot be deleted after its checks were posted is told and
// the wizard stays on the first stage; printing again posts nothing twice,
// since every posted check left the queue.
TEST_F(WizardWindow, AQueueThatCannotBeDeletedIsToldAndNothingIsPostedTwice) {
    user.clickItem(1);
    for (SmallInt r = 0; r < 3; ++r) clickRecordBox(r);
    // The record options; at the summary's question the queue is held open,
    // so that it cannot be deleted.
    SmallInt held = 0;
    user.clickItem(18).clickItem(1);
    user.then([&] { ASSERT_EQ(HOpenDF(0, folder(), Str255(kPayrollQueueName), fsRdPerm, &held), noErr); }).clickItem(2);
    std::string told;
    auto lastAlert = [&] {
        const platform::ShownAlert* a = user.lastAlert();
        told = a && !a->texts.empty() ? a->texts.front() : std::string();
    };
    user.alertButton(1).then([&] {
        FSClose(held);
        lastAlert();
        EXPECT_EQ(V17WIZARD_G_PPWIZARDCURRENTSTAGE, 1);
    });
    user.clickItem(18).alertButton(1).clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
    EXPECT_NE(told.find("Error #"), std::string::npos) << told;
    // Closed on the first stage with nothing left ticked, the posted checks'
    // entries leave the queue.
    EXPECT_FALSE(queueExists());
    for (const char* name : kEmployees) EXPECT_EQ(history(name).size(), 1u) << name;
}

// Finishing with checks that were never printed asks first: no keeps the
// wizard and the queue; closing keeps the queue for the next time, when the
// wizard opens again on the stage it was left on.
TEST_F(WizardWindow, FinishingNeverDropsUnprintedChecksWithoutAsking) {
    user.clickItem(1).clickItem(33).clickItem(17).clickItem(17);
    user.clickItem(17).alertButton(2);
    user.then([] { EXPECT_EQ(V17WIZARD_G_PPWIZARDCURRENTSTAGE, 5); }).clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
    EXPECT_TRUE(queueExists());
    EXPECT_EQ(GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE, 5);
    for (const char* name : kEmployees) EXPECT_TRUE(history(name).empty()) << name;

    user.clear();
    user.clickItem(17).alertButton(1);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
    EXPECT_FALSE(queueExists());
    EXPECT_EQ(GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE, 1);
}

// The program stopped (killed) while the wizard recorded the one employee
// ticked: the next start takes out the queue the wizard made for itself, so
// that printing the queue never pays the employees left unticked, and says
// whose checks left it; the posted check stays. A wizard closed in order
// keeps its queue for its next opening.
TEST_F(WizardWindow, AStartTakesOutTheQueueOfAWizardCutShort) {
    std::fflush(nullptr);
    const pid_t pid = testsupport::Fork();
    if (pid == 0) {
        setprintunit::SetPostingObserver([](const setprintunit::PostedNote&) { ::_exit(0); });
        user.clickItem(1);
        clickRecordBox(0);
        user.clickItem(18).clickItem(1).clickItem(2);
        OpenV17PPWizardExternal();
        ::_exit(1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::vector<std::string> paid, unpaid;
    for (const char* name : kEmployees) (history(name).empty() ? unpaid : paid).push_back(name);
    ASSERT_EQ(paid.size(), 1u);
    ASSERT_TRUE(queueExists());

    // The next start.
    const std::size_t before = platform::ShownAlerts().size();
    user.clear();
    user.alertButton(1);
    EXPECT_TRUE(postingjournal::RecoverCompanyFolder(postingjournal::CompanyFolderPath(), "Sample Company"));
    printrunnotes::AfterInterruptedRun();
    EXPECT_TRUE(user.finished());
    EXPECT_FALSE(queueExists());
    ASSERT_EQ(platform::ShownAlerts().size(), before + 1);
    const std::string told = platform::ShownAlerts().back().texts.front();
    for (const std::string& name : unpaid) EXPECT_NE(told.find(name), std::string::npos) << told;
    EXPECT_EQ(told.find(paid[0]), std::string::npos) << told;
    EXPECT_EQ(history(paid[0].c_str()).size(), 1u);

    // Closed in order with a check ticked, the wizard's queue stays for its next opening.
    emptyHistories();
    user.clear();
    user.clickItem(1);
    clickRecordBox(0);
    user.clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
    ASSERT_TRUE(queueExists());
    printrunnotes::AfterInterruptedRun();
    EXPECT_TRUE(queueExists());
    EXPECT_EQ(platform::ShownAlerts().size(), before + 1);
}

// Lopez's check queued by hand before the wizard opens: the wizard lists it
// first and queues Carter's and Shah's for itself. However its run ends,
// exactly its own checks leave the queue, with those posted, and Lopez's
// stays, also through the next start. Closed halfway, its checks wait for
// its next opening, and the check queue window does not open on them.
enum class WizardEnding { ClosedAfterPrintAndRecord, FinishedWithoutPrinting, ClosedHalfway, ClosedWithNothingTicked };

class WizardOwnQueue : public WizardWindow, public ::testing::WithParamInterface<WizardEnding> {};

TEST_P(WizardOwnQueue, ItsOwnChecksLeaveTheQueueAndOneQueuedByHandStays) {
    queueChecks(std::vector<const char*>{"Lopez, Maria"});
    ASSERT_EQ(waiting(), std::vector<std::string>{"Lopez, Maria"});
    // The pay-period ending date; the note that Carter and Shah were added.
    user.clickItem(1).alertButton(1);
    user.then([] {
        EXPECT_EQ(waiting(), (std::vector<std::string>{"Lopez, Maria", "Carter, James", "Shah, Priya"}));
    });
    std::vector<std::string> paidAfter, queuedAfter{"Lopez, Maria"};
    switch (GetParam()) {
    case WizardEnding::ClosedAfterPrintAndRecord:
        // Carter recorded (record options, no summary), Lopez and Shah left unticked; closed on stage 2.
        clickRecordBox(1);
        user.clickItem(18).clickItem(1).clickItem(2);
        user.then([] { EXPECT_EQ(V17WIZARD_G_PPWIZARDCURRENTSTAGE, 2); }).clickItem(15);
        paidAfter = {"Carter, James"};
        break;
    case WizardEnding::FinishedWithoutPrinting:
        // Printing skipped, on to the end: discarding the checks not printed is asked.
        user.clickItem(33).clickItem(17).clickItem(17).clickItem(17).alertButton(1);
        break;
    case WizardEnding::ClosedHalfway:
        // Carter ticked to be recorded, then closed.
        clickRecordBox(1);
        user.clickItem(15);
        queuedAfter = {"Lopez, Maria", "Carter, James", "Shah, Priya"};
        break;
    case WizardEnding::ClosedWithNothingTicked:
        // Closed with no row ticked: nothing of the wizard's waits.
        user.clickItem(15);
        break;
    }
    OpenV17PPWizardExternal();
    ASSERT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(paid(), paidAfter);
    EXPECT_EQ(waiting(), queuedAfter);
    // The entries left are numbered from 1 again.
    SmallInt id = 0;
    for (const auto& c : queue()) EXPECT_EQ(c.id, ++id);

    // The next start leaves them as they are.
    const std::size_t alerts = platform::ShownAlerts().size();
    printrunnotes::AfterInterruptedRun();
    EXPECT_EQ(platform::ShownAlerts().size(), alerts);
    EXPECT_EQ(waiting(), queuedAfter);

    // The check queue window opens on Lopez's check alone; while the wizard's
    // checks wait it does not open, and nobody is paid from it.
    const std::string refusal = printrunnotes::WizardChecksWaitingMessage();
    if (GetParam() != WizardEnding::ClosedHalfway) {
        EXPECT_EQ(refusal, "");
        return;
    }
    EXPECT_NE(refusal.find("Carter, James; Shah, Priya"), std::string::npos) << refusal;
    EXPECT_EQ(refusal.find("Lopez"), std::string::npos) << refusal;
    user.clear();
    user.alertButton(1);
    PRINTQUEUEUNIT_HANDLEPRINTQUEUE();
    EXPECT_TRUE(user.finished());
    ASSERT_EQ(platform::ShownAlerts().size(), alerts + 1);
    EXPECT_EQ(platform::ShownAlerts().back().texts.front(), refusal);
    EXPECT_TRUE(paid().empty());
}

INSTANTIATE_TEST_SUITE_P(Endings, WizardOwnQueue,
                         ::testing::Values(WizardEnding::ClosedAfterPrintAndRecord,
                                           WizardEnding::FinishedWithoutPrinting, WizardEnding::ClosedHalfway,
                                           WizardEnding::ClosedWithNothingTicked));

using WizardKill = killtest::InMemory<WizardWindow>;

// Killed at disk steps all through the wizard's Print & Record of Lopez's
// check, queued by hand before, and Carter's (Shah, not due, left unticked),
// the next start's opening of the company names every posted check whose
// printed page did not reach the disk, to be reprinted, and takes out the
// checks the wizard queued for itself: Lopez's stays queued until it is
// posted, and printing the queue afterwards pays nobody twice, Shah never.
TEST_F(WizardKill, AKillDuringPrintAndRecordLosesNoPageUntoldAndLeavesNoQueue) {
    namespace fs = std::filesystem;
    const std::string company = postingjournal::CompanyFolderPath();
    const std::string payroll = fs::path(company).parent_path().string();
    queueChecks(std::vector<const char*>{"Lopez, Maria"});
    const filetree::Files before = filetree::Below(payroll);
    const std::string stepsFile = home() + "-steps";
    // The PDFs printed (wherever below the home folder the run puts them).
    const auto pdfs = [this] {
        std::vector<fs::path> found;
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(home(), ec))
            if (e.path().extension() == ".pdf") found.push_back(e.path());
        return found;
    };
    // The wizard in a child, stopped at the k-th disk step of Print & Record (0: never).
    const auto runInChild = [&](long k) {
        return killtest::RunChild(0, [&] {
            // The pay-period ending date; the note that Carter and Shah were added.
            user.clickItem(1).alertButton(1).then([k] {
                QUEUEUTILS_CHANGEQUEUEPROCESS(1, qpPrint);
                QUEUEUTILS_CHANGEQUEUEPROCESS(2, qpPrint);
                platform::test::StopAtNthWrite(k, SIGKILL);
            });
            // Print & Record: the print options, no summary, printed correctly; then closed.
            user.clickItem(18).clickItem(1).clickItem(2).alertButton(1).clickItem(15);
            OpenV17PPWizardExternal();
            if (k == 0) std::ofstream(stepsFile) << platform::test::WriteSteps();
            return true;
        });
    };
    ASSERT_EQ(runInChild(0), 0);
    long steps = 0;
    std::ifstream(stepsFile) >> steps;
    fs::remove(stepsFile);
    ASSERT_EQ(history("Lopez, Maria").size(), 1u);
    ASSERT_EQ(history("Carter, James").size(), 1u);
    ASSERT_EQ(pdfs().size(), 1u);
    ASSERT_GT(steps, 10);
    EXPECT_FALSE(queueExists());

    std::vector<long> ks;
    for (long part = 1; part <= 8; ++part) ks.push_back(std::max(1L, steps * part / 9));
    ks.push_back(steps - 1);
    int named = 0, handLeft = 0;
    for (long k : ks) {
        SCOPED_TRACE("stopped at disk step " + std::to_string(k) + " of " + std::to_string(steps));
        killtest::PutBack(payroll, before);
        for (const fs::path& pdf : pdfs()) fs::remove(pdf);
        const int status = runInChild(k);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        // The next start opens the company: unfinished changes undone, the
        // books cross-checked, then what the print run and the wizard left.
        user.clear();
        for (int k2 = 0; k2 < 4; ++k2) user.alertButton(1);
        const std::size_t alerts = platform::ShownAlerts().size();
        ASSERT_TRUE(postingjournal::RecoverCompanyFolder(company, "Sample Company"));
        postingjournal::CrossCheckOpenedCompany();
        printrunnotes::AfterInterruptedRun();
        std::string told;
        for (std::size_t a = alerts; a < platform::ShownAlerts().size(); ++a)
            for (const std::string& t : platform::ShownAlerts()[a].texts) told += t + "\n";

        EXPECT_TRUE(history("Shah, Priya").empty());
        if (pdfs().empty()) {
            for (const char* name : {"Lopez, Maria", "Carter, James"})
                for (const auto& c : history(name)) {
                    ++named;
                    EXPECT_NE(told.find(std::string(name) + " check " + std::to_string(LongInt(c.index.checkNumber))),
                              std::string::npos)
                        << told;
                }
        }
        // Only the check queued by hand may wait, until it is posted.
        const std::vector<std::string> left = waiting();
        EXPECT_EQ(left, history("Lopez, Maria").empty() ? std::vector<std::string>{"Lopez, Maria"}
                                                        : std::vector<std::string>{})
            << told;
        EXPECT_EQ(queueExists(), !left.empty());

        // With no queue left, printing it pays nobody.
        user.clear();
        handLeft += !left.empty();
        if (!left.empty()) continue;
        user.alertButton(1);
        PRINTQUEUEUNIT_PRINTQUEUE(false);
        for (const char* name : kEmployees) EXPECT_LE(history(name).size(), 1u) << name;
        EXPECT_TRUE(history("Shah, Priya").empty());
    }
    EXPECT_GT(named, 0) << "some stops fall after a posting and before the document's end";
    EXPECT_GT(handLeft, 0) << "some stops fall before Lopez's check is posted";
    EXPECT_LT(handLeft, int(ks.size())) << "some stops fall after it";
}

// The posting stages (the accounting link's set-up) and the liabilities
// stage are passed over, each with the refusal, on to the reports.
TEST_F(WizardWindow, ARestrictedUserPassesOverTheLiabilitiesStage) {
    GLOBALVARIABLES_THESECURITY.signedIn = true;
    GLOBALVARIABLES_THESECURITY.accessBits = 0x7;
    user.clickItem(1).clickItem(33).alertButton(1).alertButton(1).alertButton(1);
    user.then([] { EXPECT_EQ(V17WIZARD_G_PPWIZARDCURRENTSTAGE, 5); }).clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE, 5);
}

// Without the Reports right either, the first stage is the last he may
// open: leaving it finishes the run (asking about the checks left).
TEST_F(WizardWindow, ARestrictedUserReachesTheEndOfTheRun) {
    GLOBALVARIABLES_THESECURITY.signedIn = true;
    GLOBALVARIABLES_THESECURITY.accessBits = 0x3;
    user.clickItem(1).clickItem(33).alertButton(1).alertButton(1).alertButton(1).alertButton(1);
    user.alertButton(1);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_FALSE(queueExists());
    EXPECT_EQ(GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE, 1);
}

// The start wizard's first button runs the process-payroll wizard and comes
// back to it when the wizard closes; a tab's button ends it. Its picture.
TEST_F(WizardWindow, TheStartWizardLeadsToTheWizardAndBack) {
    bool wizardShown = false;
    user.screenshot(png("0-start")).clickItem(2).clickItem(1);
    user.then([&] { wizardShown = V17WIZARD_G_V17PROCESSPAYROLLWINDOW != nullptr; }).clickItem(15);
    user.expectDialog(kStartWizardDialog).clickItem(9).alertButton(1).clickItem(6);
    V17WIZARD_REOPENV17WIZARD();
    EXPECT_TRUE(user.finished());
    EXPECT_TRUE(wizardShown);
    EXPECT_EQ(V17WIZARD_G_V17PROCESSPAYROLLWINDOW, nullptr);
    EXPECT_EQ(GLOBALVARIABLES_V17WIZARDWINDOW, nullptr);
    EXPECT_FALSE(V17WIZARD_G_SHOWINGV17WIZARD);
}

OSStatus Started(const std::vector<std::string>&) { return noErr; }

// The start wizard's buttons to the updater and to the maker's e-filing,
// home, support and documentation pages start the updater with its hand-off
// file and open the pages (the launcher's stand-in records what was asked);
// a page that cannot be opened, with no program to open it, is told.
TEST_F(WizardWindow, TheStartWizardOpensTheUpdaterAndTheMakersPages) {
    const std::string updater = platform::LaunchSettingName(kUpdaterSignature);
    setenv("PAYROLL_OPEN_COMMAND", "/usr/bin/xdg-open", 1);
    setenv(updater.c_str(), "/opt/updater/updater", 1);
    platform::SetLaunchHookForTesting(&Started);
    user.expectDialog(kStartWizardDialog).clickItem(9).alertButton(1).clickItem(10).clickItem(12).clickItem(13).clickItem(16);
    user.then([] { unsetenv("PAYROLL_OPEN_COMMAND"); }).clickItem(12).alertButton(1);
    std::string told;
    user.then([&] { told = user.lastAlert() ? user.lastAlert()->texts.front() : std::string(); }).clickItem(6);
    V17WIZARD_REOPENV17WIZARD();
    const std::vector<platform::LaunchRecord> launches = platform::Launches();
    unsetenv(updater.c_str());
    platform::ResetLaunchForTesting();
    EXPECT_TRUE(user.finished());
    ASSERT_EQ(launches.size(), 6u);
    EXPECT_EQ(launches[0].argv.front(), "/opt/updater/updater");
    EXPECT_NE(launches[0].argv.back().find("payrollupdateconfig.ini"), std::string::npos) << launches[0].argv.back();
    const char* const pages[] = {"https://www.zeruvu.example/w2-efiling", "https://www.zeruvu.example/",
                                 "https://www.zeruvu.example/support", "https://www.zeruvu.example/documentation"};
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(launches[k + 1].argv, (std::vector<std::string>{"/usr/bin/xdg-open", pages[k]})) << k;
    EXPECT_EQ(launches[5].result, kNotInstalledErr);
    EXPECT_NE(told.find("https://www.zeruvu.example/"), std::string::npos) << told;
}

// The Help menu's last item, its documentation submenus in place.
struct HelpMenuState {
    std::string last;
    bool manuals = false;
    bool operator==(const HelpMenuState&) const = default;
};
HelpMenuState HelpMenuNow() {
    HelpMenuState state;
    if (MenuRef help = GetMenu(167)) {
        Str255 text;
        GetMenuItemText(help, CountMenuItems(help), text);
        state.last = text.utf8();
    }
    state.manuals = GetMenuHandle(83) != nullptr && GetMenuHandle(84) != nullptr;
    return state;
}

// The start wizard's Help menu ends with "Quickhelp…", which opens the quick
// help; the process-payroll wizard takes it away, and
// so does leaving for a tab; both wizards' menu bars have the Help menu's
// documentation submenus, and the process-payroll wizard's Help menu works.
TEST_F(WizardWindow, TheStartWizardsHelpMenuEndsWithQuickhelp) {
    std::vector<HelpMenuState> seen;
    auto look = [&] { seen.push_back(HelpMenuNow()); };
    setenv("PAYROLL_OPEN_COMMAND", "/usr/bin/xdg-open", 1);
    platform::SetLaunchHookForTesting(&Started);
    user.then(look).clickItem(2).clickItem(1).then(look).menu(167, 4).clickItem(15);
    user.then(look).clickItem(6);
    V17WIZARD_REOPENV17WIZARD();
    look();
    const std::vector<platform::LaunchRecord> launches = platform::Launches();
    unsetenv("PAYROLL_OPEN_COMMAND");
    platform::ResetLaunchForTesting();
    EXPECT_TRUE(user.finished());
    const HelpMenuState start{"Quickhelp…", true}, without{"Show Help Captions", true};
    EXPECT_EQ(seen, (std::vector<HelpMenuState>{start, without, without, {"Show Help Captions", false}}));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].argv.back(), "https://www.zeruvu.example/documentation");

    user.clear();
    V17WIZARD_OPENV17WIZARD();
    ASSERT_EQ(UPDATEER_G_HMMAINHELPDATA, nullptr);
    MAINMENUS_DONEWCOMMAND((long(167) << 16) | CountMenuItems(GetMenuHandle(167)), EventRecord{});
    const bool quickHelpOpened = UPDATEER_G_HMMAINHELPDATA != nullptr;
    HMHELPMANAGER_HMSHUTDOWN(UPDATEER_G_HMMAINHELPDATA);
    SwitchModeFromPPWizard(2);
    EXPECT_TRUE(quickHelpOpened);
    EXPECT_EQ(HelpMenuNow().last, "Show Help Captions");
}

// The wizard's help button shows the quick help on the open stage's page;
// moving to another stage turns the viewer to that stage's page, and closing
// the wizard shuts the viewer.
TEST_F(WizardWindow, TheHelpButtonShowsTheStagesHelpPage) {
    std::vector<SmallInt> pages;
    auto page = [&] { pages.push_back(V17WIZARD_V17CURRENTHELPID); };
    std::string shownTitle;
    bool shut = false;
    // The button's place is known once the window shows: the steps after
    // the click on it are added then.
    user.clickItem(1).then(page).then([&] {
        Rect at = MYICONUTILS_GETICONLOCATION(101);
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(GetDialogWindow(V17WIZARD_G_V17PROCESSPAYROLLWINDOW));
        Point centre{SmallInt((at.top + at.bottom) / 2), SmallInt((at.left + at.right) / 2)};
        LocalToGlobal(&centre);
        SetPort(saved);
        user.clickAt(centre).then([&] {
            // The quick-help viewer shows beside the wizard.
            for (WindowPtr w : platform::AllWindows()) {
                Str255 title;
                GetWTitle(w, title);
                if (IsWindowVisible(w) && w != GetDialogWindow(V17WIZARD_G_V17PROCESSPAYROLLWINDOW))
                    shownTitle += title.utf8() + ";";
            }
        });
        user.screenshot(png("1-help"));
        user.clickItem(33).then(page).clickItem(15);
    });
    OpenV17PPWizardExternal();
    shut = MYICONUTILS_GETICONLOCATION(101).right == 0;
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(shownTitle, "Dodazer Ozeruroda;");
    EXPECT_TRUE(shut);
    EXPECT_EQ(pages, (std::vector<SmallInt>{401, 402}));
}

// A point in the middle of an icon button of a window, on the screen.
Point IconCentre(WindowPtr window, SmallInt command) {
    const Rect at = MYICONUTILS_GETICONLOCATION(command);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    Point centre{SmallInt((at.top + at.bottom) / 2), SmallInt((at.left + at.right) / 2)};
    LocalToGlobal(&centre);
    SetPort(saved);
    return centre;
}

// In its own loop the start wizard's help button shows the help captions,
// which close before the process-payroll wizard and the time cards (99)
// take over; the program's picture opens the maker's home page; its File
// menu leads to a tab. A click in the menu bar that reaches its handler
// only beeps.
TEST_F(WizardWindow, TheStartWizardsIconsAndMenusWorkInItsOwnLoop) {
    setenv("PAYROLL_OPEN_COMMAND", "/usr/bin/xdg-open", 1);
    platform::SetLaunchHookForTesting(&Started);
    std::vector<bool> helpOpen;
    bool startHidden = false;
    auto start = [] { return GetDialogWindow(GLOBALVARIABLES_V17WIZARDWINDOW); };
    auto help = [&] { helpOpen.push_back(UPDATEER_G_HMMAINHELPDATA != nullptr); };
    auto clickHelp = [&] { user.clickAt(IconCentre(start(), 101)); };
    user.expectDialog(kStartWizardDialog).then([&] {
        clickHelp();
        user.then(help).clickItem(2).then(help).then([&] { startHidden = !IsWindowVisible(start()); });
        user.clickItem(1).clickItem(15).expectDialog(kStartWizardDialog).then([&] {
            clickHelp();
            user.then(help).clickItem(99).waitDialog(9000).then(help).clickItem(4);
            user.expectDialog(kStartWizardDialog).then([&] {
                user.clickAt(IconCentre(start(), 1000)).menu(9099, 2);
            });
        });
    });
    V17WIZARD_REOPENV17WIZARD();
    const std::vector<platform::LaunchRecord> launches = platform::Launches();
    platform::ResetLaunchForTesting();
    unsetenv("PAYROLL_OPEN_COMMAND");
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(helpOpen, (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(startHidden);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].argv.back(), "https://www.zeruvu.example/");
    // The File menu's Employees item ended it.
    EXPECT_EQ(GLOBALVARIABLES_V17WIZARDWINDOW, nullptr);
    EXPECT_FALSE(V17WIZARD_G_SHOWINGV17WIZARD);

    V17WIZARD_OPENV17WIZARD();
    EventRecord click{};
    click.what = mouseDown;
    click.where = Point{5, 300};
    const int beeps = platform::BeepCount();
    EXPECT_TRUE(V17WIZARD_HANDLEV17WIZARD(click));
    EXPECT_EQ(platform::BeepCount(), beeps + 1);
    SwitchModeFromPPWizard(2);
}

// Shown as the start-up ends (the session scripts click through it from the
// main loop), the start wizard is left by the File menu's Employees item as
// by its button.
TEST_F(WizardWindow, TheStartWizardOfTheStartUpIsLeftForATabFromItsFileMenu) {
    V17WIZARD_OPENV17WIZARD();
    ASSERT_NE(GLOBALVARIABLES_V17WIZARDWINDOW, nullptr);
    EXPECT_TRUE(V17WIZARD_G_SHOWINGV17WIZARD);
    SwitchModeFromPPWizard(2);
    EXPECT_EQ(GLOBALVARIABLES_V17WIZARDWINDOW, nullptr);
    EXPECT_FALSE(V17WIZARD_G_SHOWINGV17WIZARD);
}

// While the wizard shows, its own menu bar is in place: its File menu's
// Print & Record prints the queue as the page's button does (nothing marked
// is told); when it closes, the menu bar before it comes back.
TEST_F(WizardWindow, TheWizardsFileMenuWorksWhileItShows) {
    bool fileMenuShown = false;
    std::string told;
    user.clickItem(1).then([&] { fileMenuShown = GetMenuHandle(9097) != nullptr; });
    user.menu(9097, 3).alertButton(1).then([&] {
        told = user.lastAlert() ? user.lastAlert()->texts.front() : std::string();
    });
    user.clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
    EXPECT_TRUE(fileMenuShown);
    EXPECT_NE(told.find("You haven't selected anything"), std::string::npos) << told;
    EXPECT_EQ(GetMenuHandle(9097), nullptr);
}

}  // namespace
