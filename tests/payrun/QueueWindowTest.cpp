// The check queue on the sample company: recording and printing the whole
// queue (each check posted once, a check that cannot be posted kept), the
// queue summary, writing an edited check back in its place, and the window's
// empty-queue message.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

#include "benefits/LoanManager.h"
#include "items/BitChecker.h"
#include "items/V11VEAssign.h"
#include "items/V11VEAssistant.h"
#include "ledgers/LiabilityRegs.h"
#include "payrun/PrintQueueUnit.h"
#include "payrun/ProcessPayrollAuto.h"
#include "payrun/QueueUtils.h"
#include "ui/CheckNumbers.h"
#include "platform/Dialogs.h"
#include "platform/Durable.h"
#include "platform/Journal.h"
#include "platform/KeptCopies.h"
#include "platform/Lists.h"
#include "platform/Platform.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "platform/Seal.h"
#include "platform/Sound.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PostingJournal.h"
#include "storage/V11Logger.h"
#include "ui/MyIconUtils.h"
#include "ui/Utilities.h"
#include "tests/platform/PdfProbe.h"
#include "tests/support/FileTree.h"
#include "tests/support/KillAtEachStep.h"
#include "tests/support/MasterRecordFlags.h"
#include "tests/support/Packed.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/FileTree.h"
#include "tests/support/Screens.h"

namespace {

const char* const kEmployees[] = {"Lopez, Maria", "Carter, James", "Shah, Priya"};

class QueueWindow : public payruntest::SampleCompany {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        queueChecks(kEmployees);
        if (HasFatalFailure()) return;
    }
    void TearDown() override {
        platform::SetKeptCopiesReadLaterForTesting(0);
        SETPRINTUNIT_JUSTENTER = false;
        PRINTQUEUEUNIT_REMOVEFROMQUEUE = false;
        SampleCompany::TearDown();
    }
    static LongInt folder() { return GLOBALVARIABLES_ALTVREFS[1]; }
    static std::vector<queueutils::QueuedCheck> queue() { return queueutils::ReadQueue(folder()); }
    static bool queueExists() {
        FSSpec spec{};
        return FSMakeFSSpec(0, folder(), Str255(kPayrollQueueName), &spec) == noErr;
    }
    static std::string alertText() {
        const platform::ShownAlert* a = platform::ScriptedUser::Get().lastAlert();
        return a && !a->texts.empty() ? a->texts.front() : std::string();
    }
    // Records the whole queue: the record options (the remove box, on at
    // first, as given), then the summary's destination is cancelled, then
    // the message that follows (if any) is answered.
    void recordAll(bool remove, bool message = false) {
        if (!remove) user.clickItem(16);
        user.clickItem(1).clickItem(2);
        if (message) user.alertButton(1);
        SETPRINTUNIT_JUSTENTER = true;
        PRINTQUEUEUNIT_PRINTQUEUE(true);
        SETPRINTUNIT_JUSTENTER = false;
    }
    // The record pass (the queue removed) in a child stopped at its k-th
    // disk step; at 0 never stopped, and steps then receives how many disk
    // steps the whole pass takes. The child's status.
    int recordInChild(long k, long* steps = nullptr) {
        const std::string stepsFile = home() + "-steps";
        const int status = killtest::RunChild(k, [&] { recordAll(true); return true; }, k == 0 ? stepsFile : "");
        if (k == 0 && steps) {
            std::ifstream(stepsFile) >> *steps;
            std::filesystem::remove(stepsFile);
        }
        return status;
    }
};

// A queued check whose employee's items change on the Payroll Items tab
// (Social Security taken away from James Carter) follows them: printed by
// Print All, or alone, it is calculated again before it prints, and posted
// without the item, never called damaged.
TEST_F(QueueWindow, AQueuedCheckFollowsItsEmployeesItemChanges) {
    openEmployeeFile("Carter, James");
    ASSERT_FALSE(HasFatalFailure());
    SmallInt socialSecurity = -1;
    for (RecInMemHndl h = GLOBALVARIABLES_FIRSTWITHHOLDING; h; h = (**h).next)
        if (BITCHECKER_DEDISSS((**h).rec.typeWord)) socialSecurity = (**h).rec.itemIndex;
    ASSERT_GE(socialSecurity, 0);
    DISKUTILS_NEWCLOSEFILE();
    const auto carterEntry = [] {
        for (const auto& c : queue())
            if (Str255(c.entry.employee).utf8() == "Carter, James") return c.id;
        return SmallInt(0);
    };
    // The Payroll Items tab showing Carter: Social Security unassigned.
    V11VEASSISTANT_DOWNLOADVARIABLES();
    GLOBALVARIABLES_EDITVARIABLEFILENAME = Str255("Carter, James");
    V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES = false;
    VERecInMemHndl entry = GLOBALVARIABLES_EDITVARIABLEFIRSTWITH;
    while (entry && (**entry).index != socialSecurity) entry = (**entry).next;
    ASSERT_NE(entry, nullptr);
    V11VEASSISTANT_V11UNASSIGNONE(entry);
    V11VEASSISTANT_KILLEDITVARIABLES();
    ASSERT_GT(carterEntry(), 0);
    ASSERT_TRUE(queue()[std::size_t(carterEntry() - 1)].entry.recalculate);
    const filetree::Files before = filetree::Below(home());

    const struct {
        const char* how;
        std::function<void()> print;
    } ways[] = {
        {"Print All, then Record",
         [&] {
             user.clickItem(1).clickItem(2).clickItem(1);  // options, summary, Record
             PRINTQUEUEUNIT_PRINTQUEUE(false);
         }},
        {"the entry alone", [&] { PRINTQUEUEUNIT_PRINTAQUEUEENTRY(carterEntry(), false, false, false, true, false); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        killtest::PutBack(home(), before);
        GLOBALVARIABLES_CHECKNUMBER = 1001;
        platform::ResetPrintingForTesting();
        platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return true; });
        const std::size_t alertsBefore = platform::ShownAlerts().size();
        user.clear();
        way.print();
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        for (std::size_t k = alertsBefore; k < platform::ShownAlerts().size(); ++k)
            ADD_FAILURE() << platform::ShownAlerts()[k].texts.back();
        const auto posted = history("Carter, James");
        ASSERT_EQ(posted.size(), 1u);
        for (const YTDRecord& row : posted[0].rows)
            EXPECT_FALSE(row.kind == ytdDeduction && row.item == socialSecurity) << "no Social Security";
        EXPECT_FALSE(platform::LastPrintedPDF().empty());
    }
}

// Every check is posted once, numbered in order, and the queue goes when the
// record options ask for it; without that box the queue stays whole.
TEST_F(QueueWindow, RecordingTheWholeQueuePostsEachCheckOnce) {
    for (bool remove : {false, true}) {
        SCOPED_TRACE(remove);
        GLOBALVARIABLES_CHECKNUMBER = 1001;
        for (const char* name : kEmployees)
            for (const auto& c : history(name)) setprintunit::RemovePostedCheck(Str255(name), folder(), c.id);
        recordAll(remove);
        std::vector<LongInt> numbers;
        for (const char* name : kEmployees) {
            const auto posted = history(name);
            ASSERT_EQ(posted.size(), 1u) << name;
            numbers.push_back(LongInt(posted[0].index.checkNumber));
        }
        EXPECT_EQ(numbers, (std::vector<LongInt>{1001, 1002, 1003}));
        EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1004);
        EXPECT_EQ(queueExists(), !remove);
        if (!remove) {
            for (const auto& c : queue()) EXPECT_GT(QueueRowCount(c.entry), 0);
        }
    }
}

// The end of the pass flushes what its postings wrote: when one of its last
// disk steps fails, each check is posted or still queued, never both nor
// neither, the next check number follows the checks that stay posted, and
// the person is told.
TEST_F(QueueWindow, APassWhoseEndFailsLeavesEachCheckPostedOrQueued) {
    namespace fs = std::filesystem;
    const std::string payroll = fs::path(postingjournal::CompanyFolderPath()).parent_path().string();
    const filetree::Files before = filetree::Below(payroll);
    platform::test::FailNthWrite(0);  // counts the pass's disk steps
    recordAll(true);
    const long steps = platform::test::WriteSteps();
    ASSERT_FALSE(queueExists());
    int told = 0;
    for (long k = steps - 4; k <= steps; ++k) {
        SCOPED_TRACE("disk step " + std::to_string(k) + " of " + std::to_string(steps) + " failed");
        killtest::PutBack(payroll, before);
        GLOBALVARIABLES_CHECKNUMBER = 1001;
        user.clear();
        platform::test::FailNthWrite(k);
        recordAll(true, true);
        platform::test::FailNthWrite(0);
        const std::vector<queueutils::QueuedCheck> waiting = queueExists() ? queue() : std::vector<queueutils::QueuedCheck>{};
        std::size_t posted = 0;
        for (const char* name : kEmployees) {
            const std::size_t checks = history(name).size();
            const auto queued = std::count_if(waiting.begin(), waiting.end(), [&](const queueutils::QueuedCheck& c) {
                return Str255(c.entry.employee).utf8() == name && QueueRowCount(c.entry) > 0;
            });
            EXPECT_EQ(checks + std::size_t(queued), 1u) << name;
            posted += checks;
        }
        // The alert the script answers comes up when a check was not recorded,
        // or, every check recorded, when the emptied queue cannot be removed.
        if (user.pendingSteps() > 0 || alertText().find("deleting the file") != std::string::npos) {
            EXPECT_EQ(posted, std::size(kEmployees));
            continue;
        }
        ++told;
        EXPECT_NE(alertText().find("could not be recorded"), std::string::npos) << alertText();
        EXPECT_LT(posted, std::size(kEmployees));
        EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, LongInt(1001 + posted)) << "the numbers of the checks undone are free";
    }
    EXPECT_GT(told, 0) << "some of the last steps fall before the journal goes";
}

using QueueKill = killtest::InMemory<QueueWindow>;

// Killed at any disk step of recording the whole queue, the next start finds
// every check posted or still queued, never both (the next Record would post
// it again) and never neither: a check leaves the queue with its posting.
TEST_F(QueueKill, AKillWhileRecordingLeavesEachCheckPostedOrQueued) {
    namespace fs = std::filesystem;
    const std::string company = postingjournal::CompanyFolderPath();
    const std::string payroll = fs::path(company).parent_path().string();
    ASSERT_FALSE(company.empty());
    const filetree::Files before = filetree::Below(payroll);
    const auto putBack = [&] { killtest::PutBack(payroll, before); };
    // The record pass in a child stopped at its k-th disk step (0: never).
    long steps = 0;
    ASSERT_EQ(recordInChild(0, &steps), 0);
    EXPECT_FALSE(queueExists()) << "the whole pass empties the queue";
    putBack();
    ASSERT_GT(steps, 30);

    int bothOrNeither = 0;
    for (long k = 1; k <= steps; ++k) {
        SCOPED_TRACE("stopped at disk step " + std::to_string(k) + " of " + std::to_string(steps));
        const int status = recordInChild(k);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        const platform::journal::Recovery r = platform::journal::Recover(company);
        ASSERT_NE(r.outcome, platform::journal::Outcome::kUnreadable);
        ASSERT_NE(r.outcome, platform::journal::Outcome::kFailed);
        const std::vector<queueutils::QueuedCheck> waiting = queue();
        for (const char* name : kEmployees) {
            const std::size_t posted = history(name).size();
            const auto queued = std::count_if(waiting.begin(), waiting.end(), [&](const queueutils::QueuedCheck& c) {
                return Str255(c.entry.employee).utf8() == name && QueueRowCount(c.entry) > 0;
            });
            if (posted + std::size_t(queued) != 1) {
                ++bothOrNeither;
                ADD_FAILURE() << name << ": posted " << posted << ", queued " << queued;
            }
        }
        putBack();
        if (bothOrNeither > 3) break;
    }
}

// The same pass, whose journal takes the undo of every queued check's own
// files at its first change: killed at any disk step, the next start finds
// every file byte for byte as before the pass or as after it, the queue
// aside, which the pass deletes once its postings are committed (it may be
// found with every check taken out of it then, never with one of them).
TEST_F(QueueKill, AKillAtAnyDiskStepOfTheRecordPassLeavesEveryFileAsBeforeOrAfter) {
    namespace fs = std::filesystem;
    const std::string company = postingjournal::CompanyFolderPath();
    const std::string payroll = fs::path(company).parent_path().string();
    const filetree::Files before = filetree::Below(payroll);
    const auto withoutQueue = [](filetree::Files files) {
        std::erase_if(files, [](const auto& f) { return f.first.find(kPayrollQueueName) != std::string::npos; });
        return files;
    };
    long steps = 0;
    ASSERT_EQ(recordInChild(0, &steps), 0);
    const filetree::Files after = filetree::Below(payroll);
    for (const char* name : kEmployees) ASSERT_EQ(history(name).size(), 1u) << name;
    killtest::PutBack(payroll, before);
    ASSERT_GT(steps, 30);
    int failures = 0;
    for (long k = 1; k <= steps && failures < 3; ++k) {
        SCOPED_TRACE("stopped at disk step " + std::to_string(k) + " of " + std::to_string(steps));
        const int status = recordInChild(k);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        const platform::journal::Recovery r = platform::journal::Recover(company);
        ASSERT_NE(r.outcome, platform::journal::Outcome::kUnreadable);
        ASSERT_NE(r.outcome, platform::journal::Outcome::kFailed);
        const filetree::Files now = filetree::Below(payroll);
        const std::vector<queueutils::QueuedCheck> waiting = queue();
        const bool asBefore = filetree::Differences(now, before).empty();
        const bool asAfter = filetree::Differences(withoutQueue(now), withoutQueue(after)).empty() &&
                             std::none_of(waiting.begin(), waiting.end(), [](const queueutils::QueuedCheck& c) {
                                 return QueueRowCount(c.entry) > 0;
                             });
        if (!asBefore && !asAfter) {
            ++failures;
            std::string which;
            for (const std::string& path : filetree::Differences(now, before)) which += " " + path;
            ADD_FAILURE() << "the files are in no whole state; changed since the start:" << which;
        }
        killtest::PutBack(payroll, before);
    }
}

// The files a record pass flushes, by path (a descriptor's path as the
// system names it).
std::map<std::string, int> FlushesOfRecordPass(const std::function<void()>& pass) {
    std::map<std::string, int> flushed;
    platform::durable::SetFlushObserverForTesting([&](int fd) {
        std::error_code ec;
        const auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
        ++flushed[ec ? std::string("?") : path.string()];
    });
    pass();
    platform::durable::SetFlushObserverForTesting({});
    return flushed;
}

// Recording three checks flushes the journal once for the whole pass, not
// once for each check: the pass's first change records, in the same write,
// the lengths of every queued check's employee file, pay history and
// pension register and their companions whole, and the first posting the
// shared files (the registers every check adds to, the deposit files), so
// that the later checks write no record of their own. The company folder is
// flushed when the journal is made and when it goes, and every file the
// postings wrote once, at the end of the pass: the registers are not
// flushed per check, nor the queue. So for the record command (which numbers
// the entries first, a change of the run: one record of the queue, kept
// whole, so the entries numbered or emptied later need none; then the first
// posting's) and for Record after Print All (whose print pass numbers the
// entries under a journal of its own, flushed once, and whose postings take
// their entries out of the queue). (Files the pass writes whole beside their
// old copy, outside the postings, are flushed with their folder as they are
// swapped in.)
TEST_F(QueueWindow, ARecordPassFlushesTheJournalOnceAndEachFileOnce) {
    namespace fs = std::filesystem;
    const std::string company = fs::canonical(postingjournal::CompanyFolderPath()).string();
    const std::string payroll = fs::path(company).parent_path().string();
    const std::string journal = company + "/" + platform::journal::kJournalName;
    // The log is there already, as after any earlier change of the company.
    V11LOGGER_ADDTOLOGFILE(Str255("Queue recorded"));
    const filetree::Files before = filetree::Below(payroll);
    const struct {
        const char* pass;
        std::function<void()> run;
        int journalFlushes, folderFlushes;
    } passes[] = {
        {"Record", [&] { recordAll(false); }, 1 + 1, 2},
        {"Print All, then Record",
         [&] {
             // The options, the summary's destination, Record in the printed-checks
             // dialog, the summary's destination again.
             user.clickItem(1).clickItem(2).clickItem(1).clickItem(2);
             PRINTQUEUEUNIT_PRINTQUEUE(false);
         },
         1 + 1, 2 + 2 + 1},  // and the highest number printed, kept as the print pass ends
    };
    for (const auto& [pass, run, journalFlushes, folderFlushes] : passes) {
        SCOPED_TRACE(pass);
        killtest::PutBack(payroll, before);
        GLOBALVARIABLES_CHECKNUMBER = 1001;
        const std::map<std::string, int> flushed = FlushesOfRecordPass(run);
        for (const char* name : kEmployees) EXPECT_EQ(history(name).size(), 1u) << name;
        ASSERT_TRUE(flushed.count(journal)) << "the pass keeps its undo in the journal";
        EXPECT_EQ(flushed.at(journal), journalFlushes);
        EXPECT_EQ(flushed.count(company) ? flushed.at(company) : 0, folderFlushes);
        int files = 0;
        for (const auto& [path, times] : flushed) {
            if (path == journal || !fs::exists(path) || fs::is_directory(path) ||
                fs::path(path).filename().string().rfind("._._", 0) == 0)
                continue;
            ++files;
            EXPECT_EQ(times, 1) << path;
        }
        EXPECT_GT(files, 3) << "each check's pay history and the check register reach the disk";
        EXPECT_FALSE(fs::exists(journal));
    }
}

// The record pass takes each check out of the queue with its posting, and
// removes the queue's file once its run has committed; that removal is
// flushed with its folder, so that a power cut cannot bring the queue back.
// Were it brought back (the image a cut before that flush leaves: the queue
// as its last flush left it, at the run's commit), it holds no check with
// lines: a start and a record pass on it post nobody again, and the queue
// then goes.
TEST_F(QueueWindow, AQueueBroughtBackAfterItsPassPostsNoCheckAgain) {
    namespace fs = std::filesystem;
    const std::string employees = fs::canonical(platform::PathOfDirID(folder())).string();
    const std::string data = employees + "/" + kPayrollQueueName;
    const std::string companion = employees + "/._" + kPayrollQueueName;
    const auto bytesOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string dataBefore = bytesOf(data);
    std::string companionFlushed = bytesOf(companion);
    bool folderFlushedAfterRemoval = false;
    platform::durable::SetFlushObserverForTesting([&](int fd) {
        std::error_code ec;
        const std::string path = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).string();
        if (path == companion) companionFlushed = bytesOf(companion);
        if (path == employees && !fs::exists(data)) folderFlushedAfterRemoval = true;
    });
    for (const char* name : kEmployees)
        for (const auto& c : history(name)) setprintunit::RemovePostedCheck(Str255(name), folder(), c.id);
    GLOBALVARIABLES_CHECKNUMBER = 1001;
    recordAll(true);
    platform::durable::SetFlushObserverForTesting({});
    ASSERT_TRUE(user.finished());
    ASSERT_FALSE(queueExists());
    EXPECT_TRUE(folderFlushedAfterRemoval) << "the queue's removal reaches the disk";

    // The image: the queue's file as last flushed.
    std::ofstream(data, std::ios::binary) << dataBefore;
    std::ofstream(companion, std::ios::binary) << companionFlushed;
    ASSERT_TRUE(queueExists());
    for (const auto& c : queue()) EXPECT_EQ(QueueRowCount(c.entry), 0) << "each check left with its posting";
    recordAll(true);
    for (const char* name : kEmployees) EXPECT_EQ(history(name).size(), 1u) << name;
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1004);
    EXPECT_FALSE(queueExists());
}

// Print All on a queue whose employees were each paid for the date already:
// each check's "already in" question (Replace, Add or Cancel) comes before
// the print pass draws it, and only once, also when the checks are
// reprinted; the record pass posts each check as answered. A cancelled check
// is neither printed, reprinted nor recorded, takes no number and stays in
// the queue, without a word of failure.
TEST_F(QueueWindow, PrintAllAsksAboutTheChecksOfTheDateBeforeEachCheckIsDrawn) {
    namespace fs = std::filesystem;
    const std::string payroll = fs::path(postingjournal::CompanyFolderPath()).parent_path().string();
    for (const char* name : kEmployees)
        for (const auto& c : history(name)) setprintunit::RemovePostedCheck(Str255(name), folder(), c.id);
    GLOBALVARIABLES_CHECKNUMBER = 1001;
    recordAll(false);  // a check of 12/11/26 for each, 1001 to 1003; the queue stays
    ASSERT_TRUE(user.finished());
    const filetree::Files before = filetree::Below(payroll);
    const struct {
        const char* name;
        bool reprint;  // Reprint all in the printed-checks dialog before Record
        std::size_t pdfs;
    } cases[] = {{"printed, then recorded", false, 1}, {"printed, reprinted, then recorded", true, 2}};
    // Lopez's check replaces hers of the date, Carter's is cancelled, Shah's added.
    const DialogItemIndex answers[] = {1, 3, 2};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        killtest::PutBack(payroll, before);
        GLOBALVARIABLES_CHECKNUMBER = 1004;
        platform::ResetPrintingForTesting();
        platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return true; });
        const std::size_t alertsBefore = platform::ShownAlerts().size();
        std::vector<LongInt> drawnWhenAsked;
        user.clear();
        user.clickItem(1);  // the print options
        for (DialogItemIndex answer : answers)
            user.waitAlert()
                .then([&] { drawnWhenAsked.push_back(QUEUEUTILS_QNEWNUM - 1003); })
                .alertButton(answer);
        user.clickItem(2);  // the summary's destination
        if (c.reprint) user.clickItem(2).clickItem(8).clickItem(1);  // Reprint: all, from the number shown; Done
        user.clickItem(1);  // Record
        PRINTQUEUEUNIT_PRINTQUEUE(false);
        EXPECT_TRUE(user.finished()) << user.describeScreen();

        // Asked three times, each before its own check was drawn.
        std::vector<std::string> asked;
        for (std::size_t k = alertsBefore; k < platform::ShownAlerts().size(); ++k)
            asked.push_back(platform::ShownAlerts()[k].texts.back());
        ASSERT_EQ(asked.size(), 3u);
        for (const std::string& text : asked) EXPECT_NE(text.find("is already in"), std::string::npos) << text;
        EXPECT_EQ(drawnWhenAsked, (std::vector<LongInt>{0, 1, 1}));

        // What was printed: Lopez's and Shah's checks, never Carter's.
        ASSERT_EQ(platform::PrintedPDFs().size(), c.pdfs);
        for (const std::string& pdf : platform::PrintedPDFs()) {
            if (const auto text = pdfprobe::Text(pdf)) {
                EXPECT_EQ(text->find("Carter"), std::string::npos) << *text;
                EXPECT_NE(text->find("Shah"), std::string::npos) << *text;
            }
        }

        // What was posted: exactly what was printed, under the numbers printed.
        const auto lopez = history("Lopez, Maria");
        const auto carter = history("Carter, James");
        const auto shah = history("Shah, Priya");
        ASSERT_EQ(lopez.size(), 1u) << "replaced";
        ASSERT_EQ(carter.size(), 1u) << "cancelled";
        ASSERT_EQ(shah.size(), 2u) << "added";
        const LongInt first = c.reprint ? 1006 : 1004;  // a reprint numbers from the next number
        EXPECT_EQ(LongInt(lopez[0].index.checkNumber), first);
        EXPECT_EQ(LongInt(carter[0].index.checkNumber), 1002);
        EXPECT_EQ(LongInt(shah[1].index.checkNumber), first + 1);
        EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, first + 2);
        ASSERT_TRUE(queueExists());
        std::vector<std::string> waiting;
        for (const auto& q : queue())
            if (QueueRowCount(q.entry) > 0) waiting.push_back(Str255(q.entry.employee).utf8());
        EXPECT_EQ(waiting, (std::vector<std::string>{"Carter, James"}));
    }
}

// A second check of an employee in the queue (one that a run which stopped
// left there, and the one queued again) is asked about before it is drawn,
// as a check of the pay history is: Replace posts it alone (the earlier one,
// printed already, is named as never posted and leaves the queue; its number
// is not given again), Add posts both, Cancel posts the earlier one and keeps
// the later one queued. Never are both posted unless the person adds it. An
// earlier check queued for another pay period is named so in the question.
TEST_F(QueueWindow, TwoQueuedChecksOfOneEmployeePostBothOnlyWhenThePersonAddsTheSecond) {
    namespace fs = std::filesystem;
    for (const char* name : kEmployees)
        for (const auto& c : history(name)) setprintunit::RemovePostedCheck(Str255(name), folder(), c.id);
    const char* const carterAgain[] = {"Carter, James"};
    queueChecks(carterAgain);
    if (HasFatalFailure()) return;
    const std::string payroll = fs::path(postingjournal::CompanyFolderPath()).parent_path().string();
    const filetree::Files before = filetree::Below(payroll);
    const struct {
        const char* name;
        DialogItemIndex answer;
        std::vector<LongInt> carter;  // the numbers of his posted checks
        bool queued;                  // the later check stays in the queue
        bool earlierPeriod = false;   // the earlier one was queued for the week before
        bool capitals = false;        // the earlier one names him in capitals (names are alike whatever their case)
    } cases[] = {{"Replace", 1, {1004}, false},
                 {"Add", 2, {1002, 1004}, false},
                 {"Cancel", 3, {1002}, true},
                 {"Add, the earlier check of the week before", 2, {1002, 1004}, false, true},
                 {"Cancel, the earlier check naming him in capitals", 3, {1002}, true, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        killtest::PutBack(payroll, before);
        if (c.earlierPeriod || c.capitals)
            for (queueutils::QueuedCheck& q : queue()) {
                if (Str255(q.entry.employee).utf8() != "Carter, James" || QueueRowCount(q.entry) == 0) continue;
                if (c.capitals) q.entry.employee = PStr<32>("CARTER, JAMES");
                if (c.earlierPeriod) q.entry.periodEnd -= 7 * 24 * 3600;
                ASSERT_EQ(queueutils::WriteQueueEntry(folder(), q.id, q.entry), noErr);
                break;
            }
        GLOBALVARIABLES_CHECKNUMBER = 1001;
        platform::ResetPrintingForTesting();
        platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return true; });
        const std::size_t alertsBefore = platform::ShownAlerts().size();
        user.clear();
        user.clickItem(1);                    // the print options
        user.waitAlert().alertButton(c.answer);  // his second check, before it is drawn
        user.clickItem(2);                    // the summary's destination
        user.clickItem(1);                    // Record
        if (c.answer == 1) user.waitAlert().alertButton(1);  // the check printed and never posted
        PRINTQUEUEUNIT_PRINTQUEUE(false);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        std::vector<std::string> told;
        for (std::size_t k = alertsBefore; k < platform::ShownAlerts().size(); ++k)
            told.push_back(platform::ShownAlerts()[k].texts.back());
        ASSERT_FALSE(told.empty());
        EXPECT_NE(told.front().find("is already in \"Payroll Queue\""), std::string::npos) << told.front();
        EXPECT_EQ(told.front().find(" for the pay period ending ") != std::string::npos, c.earlierPeriod)
            << told.front();

        std::vector<LongInt> carter;
        for (const auto& posted : history("Carter, James")) carter.push_back(LongInt(posted.index.checkNumber));
        EXPECT_EQ(carter, c.carter);
        EXPECT_EQ(history("Lopez, Maria").size(), 1u);
        EXPECT_EQ(history("Shah, Priya").size(), 1u);
        std::vector<std::string> waiting;
        if (queueExists())
            for (const auto& q : queue())
                if (QueueRowCount(q.entry) > 0) waiting.push_back(Str255(q.entry.employee).utf8());
        EXPECT_EQ(waiting, c.queued ? std::vector<std::string>{"Carter, James"} : std::vector<std::string>{});
        if (c.answer == 1) {
            ASSERT_EQ(told.size(), 2u);
            EXPECT_NE(told.back().find("never posted"), std::string::npos) << told.back();
            EXPECT_NE(told.back().find("check 1002 of Carter, James"), std::string::npos) << told.back();
        }
        // Every number printed stays given out, whatever the counter holds.
        EXPECT_GE(checknumbers::KeptHighestNumber(), c.answer == 3 ? 1003 : 1004);
    }
}

// The queue window's Print of one selected check asks about the checks of
// its date before the check is printed: Cancel prints and posts nothing and
// leaves the check queued without asking to remove it; Add prints it and
// posts it beside the other.
TEST_F(QueueWindow, PrintingASelectedCheckAsksAboutTheChecksOfTheDateFirst) {
    for (const char* name : kEmployees)
        for (const auto& c : history(name)) setprintunit::RemovePostedCheck(Str255(name), folder(), c.id);
    GLOBALVARIABLES_CHECKNUMBER = 1001;
    recordAll(false);  // a check of 12/11/26 for each; the queue stays
    ASSERT_TRUE(user.finished());
    const struct {
        const char* name;
        DialogItemIndex answer;  // 2 Add, 3 Cancel
        bool printed;
        std::size_t checks;
    } cases[] = {{"cancelled", 3, false, 1}, {"added", 2, true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ResetPrintingForTesting();
        platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return true; });
        user.clear();
        bool printedBeforeAsked = true;
        user.waitDialog(671).then([&] {
            // Lopez's row, then the Print button.
            const Rect view = (*PRINTQUEUEUNIT_THEQUEUELIST).rView;
            const Rect item = platform::DialogItemRect(PRINTQUEUEUNIT_THEQUEUEWINDOW, 11);
            const SmallInt height = (*PRINTQUEUEUNIT_THEQUEUELIST).cellSize.v;
            user.clickItemAt(11,
                             Point{SmallInt(view.top - item.top + height / 2), SmallInt(view.left - item.left + 8)});
            const Rect print = MYICONUTILS_GETICONLOCATION(2);
            Point at{SmallInt((print.top + print.bottom) / 2), SmallInt((print.left + print.right) / 2)};
            SetPortWindowPort(GetDialogWindow(PRINTQUEUEUNIT_THEQUEUEWINDOW));
            LocalToGlobal(&at);
            user.clickAt(at).clickItem(1);  // the print options
            user.waitAlert().then([&] { printedBeforeAsked = !platform::PrintedPDFs().empty(); }).alertButton(c.answer);
            if (c.printed) user.alertButton(2);  // not removed from the queue
            user.waitDialog(671).clickItem(1);
        });
        PRINTQUEUEUNIT_HANDLEPRINTQUEUE();
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_FALSE(printedBeforeAsked);
        EXPECT_EQ(platform::PrintedPDFs().size(), c.printed ? 1u : 0u);
        EXPECT_EQ(history("Lopez, Maria").size(), c.checks);
        EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, c.printed ? 1005 : 1004) << "a cancelled check takes no number";
        EXPECT_GT(QueueRowCount(queue()[0].entry), 0);
    }
}

// The checks printed, the record of one failed (it stays queued), and it
// printed again in the same second: the second PDF takes a name of its own,
// and the first, the only copy of the checks printed first, is kept as it was.
TEST_F(QueueWindow, APrintAgainAfterAFailedRecordKeepsTheFirstPDF) {
    const auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const char* name : kEmployees)
        for (const auto& c : history(name)) setprintunit::RemovePostedCheck(Str255(name), folder(), c.id);
    platform::ResetPrintingForTesting();
    platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return true; });
    unsigned long now = 0;
    GetDateTime(&now);
    GLOBALVARIABLES_CHECKNUMBER = 1001;
    // Print All; at Record the disk fails at the pass's first step.
    user.clickItem(1).clickItem(2).then([] { platform::test::FailNthWrite(1); }).clickItem(1);
    user.alertButton(1).alertButton(1);  // the failed posting; the check left in the queue
    PRINTQUEUEUNIT_PRINTQUEUE(false);
    platform::test::FailNthWrite(0);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_NE(alertText().find("could not be recorded"), std::string::npos) << alertText();
    // The check printed and left in the queue is named with its number.
    EXPECT_NE(alertText().find("Printed and not posted, waiting in the payroll queue: check 1001 of Lopez, Maria."),
              std::string::npos)
        << alertText();
    EXPECT_TRUE(history("Lopez, Maria").empty()) << "its posting failed";
    ASSERT_EQ(platform::PrintedPDFs().size(), 1u);
    const std::string first = platform::PrintedPDFs()[0];
    const std::string firstBytes = bytes(first);
    ASSERT_FALSE(firstBytes.empty());

    // Printed again at the same clock time, then recorded.
    platform::SetClockForTesting(now);
    GLOBALVARIABLES_CHECKNUMBER = 2001;
    user.clear();
    user.clickItem(1).clickItem(2).clickItem(1);
    PRINTQUEUEUNIT_PRINTQUEUE(false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_EQ(platform::PrintedPDFs().size(), 2u);
    const std::string second = platform::PrintedPDFs()[1];
    EXPECT_NE(second, first);
    EXPECT_EQ(bytes(first), firstBytes) << "the first PDF is as it was";
    EXPECT_NE(bytes(second), firstBytes) << "the second holds the check printed again";
    for (const char* name : kEmployees) EXPECT_EQ(history(name).size(), 1u) << name;
}

// While one lives, the n-th printed document's file is removed at the
// document's own flush, before it takes its name (a PDF that cannot be
// written out at its end). (Its folder moved away would no longer do: the
// PDF is named in the folder it was written in, wherever that now is.)
class PdfGoesAtDocument {
public:
    explicit PdfGoesAtDocument(int nth) {
        platform::durable::SetFlushObserverForTesting([this, nth](int fd) {
            namespace fs = std::filesystem;
            std::error_code ec;
            const auto path = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
            if (ec || path.filename().string().rfind("._._printing", 0) != 0 || ++documents_ != nth) return;
            happened_ = fs::remove(path, ec);
        });
    }
    ~PdfGoesAtDocument() { platform::durable::SetFlushObserverForTesting({}); }
    PdfGoesAtDocument(const PdfGoesAtDocument&) = delete;
    PdfGoesAtDocument& operator=(const PdfGoesAtDocument&) = delete;
    bool happened() const { return happened_; }

private:
    bool happened_ = false;
    int documents_ = 0;
};

// A PDF of Print All, or of a reprint after it, that cannot be written out
// at its end: the person is told, and no check it numbered is recorded
// (Record is refused until a reprint is written), so that nothing is posted
// under a number no page shows; every check stays queued.
TEST_F(QueueWindow, ChecksWhosePDFWasNotWrittenAreNotRecorded) {
    const struct {
        const char* name;
        int document;  // the document whose PDF is not written
        std::function<void(platform::ScriptedUser&)> script;
        const char* told;
        std::size_t pdfs;
    } cases[] = {
        {"Print All", 1,
         [](platform::ScriptedUser& u) { u.clickItem(1).alertButton(1); },  // the options; told
         "could not be written", 0},
        {"a reprint", 2,
         [](platform::ScriptedUser& u) {
             // The options, the summary's destination; Reprint all, told, Done; Record, told; Neither.
             u.clickItem(1).clickItem(2);
             u.clickItem(2).clickItem(8).alertButton(1).clickItem(1);
             u.clickItem(1).alertButton(1).clickItem(3);
         },
         "Reprint them before they are recorded", 1},
    };
    for (const char* name : kEmployees)
        for (const auto& c : history(name)) setprintunit::RemovePostedCheck(Str255(name), folder(), c.id);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ResetPrintingForTesting();
        platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return true; });
        GLOBALVARIABLES_CHECKNUMBER = 1001;
        user.clear();
        c.script(user);
        {
            const PdfGoesAtDocument goes(c.document);
            PRINTQUEUEUNIT_PRINTQUEUE(false);
            EXPECT_TRUE(goes.happened());
        }
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_NE(alertText().find(c.told), std::string::npos) << alertText();
        EXPECT_EQ(platform::PrintedPDFs().size(), c.pdfs);
        for (const char* name : kEmployees) EXPECT_TRUE(history(name).empty()) << name;
        std::size_t queued = 0;
        for (const auto& q : queue()) queued += QueueRowCount(q.entry) > 0 ? 1 : 0;
        EXPECT_EQ(queued, std::size(kEmployees));
        if (c.document == 1) {
            EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1001) << "the numbers are given again";
        }
    }
}

// The record pass reads each liability register's set-up once, but the
// registers damaged by another program after the pass's first check stop
// the next check that posts to them: nothing kept of a file is trusted once
// it changed.
TEST_F(QueueWindow, ARegisterDamagedDuringThePassStopsTheNextCheckPostingToIt) {
    namespace fs = std::filesystem;
    for (const char* name : kEmployees)
        for (const auto& c : history(name)) setprintunit::RemovePostedCheck(Str255(name), folder(), c.id);
    GLOBALVARIABLES_CHECKNUMBER = 1001;
    // (The company's files count as changed long before the pass, as they are
    // in a pay run: what the pass reads of them is kept.)
    platform::SetKeptCopiesReadLaterForTesting(int64_t(5) * 1000000000);
    std::string damaged;
    setprintunit::SetPostingObserver([&](const setprintunit::PostedNote&) {
        if (!damaged.empty()) return;
        std::vector<liabilityregs::PostingRegister> registers;
        std::string problem;
        ASSERT_TRUE(liabilityregs::RegistersOfCheck(registers, problem)) << problem;
        ASSERT_FALSE(registers.empty());
        for (const liabilityregs::PostingRegister& r : registers) {
            damaged += r.name.utf8() + "; ";
            const fs::path folderPath = platform::PathOfDirID(liabilityregs::RegistersFolder());
            std::ofstream(folderPath / ("._" + platform::DiskNameOf(r.name)), std::ios::binary | std::ios::trunc)
                << "not a companion";
        }
    });
    // The record options (the queue kept), the next check refused, the
    // summary's destination cancelled.
    user.clickItem(16).clickItem(1).alertButton(1).clickItem(2);
    SETPRINTUNIT_JUSTENTER = true;
    PRINTQUEUEUNIT_PRINTQUEUE(true);
    SETPRINTUNIT_JUSTENTER = false;
    setprintunit::SetPostingObserver({});
    ASSERT_FALSE(damaged.empty());
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_NE(alertText().find("the liability register \"Federal Income Tax\" is damaged"), std::string::npos)
        << alertText();
    EXPECT_EQ(history(kEmployees[0]).size(), 1u);
    EXPECT_TRUE(history(kEmployees[1]).empty()) << "posted to the registers damaged: " << damaged;
    // (Her check has no amounts for the registers.)
    EXPECT_EQ(history(kEmployees[2]).size(), 1u);
}

// Each queued check is posted as its own employee's, whoever was opened
// last: the loan its posting loads (and repays) is that employee's, not the
// one of the employee file opened before the pass.
TEST_F(QueueWindow, EachQueuedCheckRepaysTheLoanOfItsOwnEmployee) {
    openEmployeeFile("Shah, Priya");
    DISKUTILS_NEWCLOSEFILE();
    std::vector<std::pair<std::string, std::string>> posted;  // employee, loan file
    setprintunit::SetPostingObserver([&](const setprintunit::PostedNote& note) {
        posted.emplace_back(note.employeeFile.utf8(), Str255(LOANMANAGER_G_LMGLOBALS.fileName).utf8());
    });
    recordAll(false);
    setprintunit::SetPostingObserver({});
    ASSERT_EQ(posted.size(), std::size(kEmployees));
    for (const auto& [employee, loanFile] : posted) EXPECT_EQ(loanFile, employee);
}

// Printing the queue with the voucher check as the direct-deposit form: Maria
// Lopez, paid by direct deposit, gets an advice that says it is not
// negotiable, without a check number, a MICR line or an amount in words; the
// paper checks after her take the numbers from 1001 on, hers none.
TEST_F(QueueWindow, ADepositInThePrintedQueueIsAnAdviceAndTakesNoNumber) {
    writeDirectDepositSettings();
    GLOBALVARIABLES_G_SCRIPTINGON = true;  // the transmit file's dates are not asked
    ACHSUPPORT_ACHINITIALIZE();
    // Maria Lopez's account, pre-noted, and her file's direct-deposit flag.
    openEmployeeFile(kEmployees[0]);
    if (!GLOBALVARIABLES_G_EMPLOYEEACHDATA) GLOBALVARIABLES_G_EMPLOYEEACHDATA = NewHandleClear(sizeof(ACHEmployeeRec));
    ACHEmployeeRec& account = **TypedHandle<ACHEmployeeRec>(GLOBALVARIABLES_G_EMPLOYEEACHDATA);
    account.routing = PStr<15>("021000021");
    account.account = PStr<20>("1234-5678");
    ASSERT_EQ(ACHSUPPORT_ACHUPDATEPRENOTESTATUSFIXEDFILE(Str255(kEmployees[0])), noErr);
    DISKUTILS_NEWCLOSEFILE();
    testsupport::SetMasterFlag(folder(), kEmployees[0], efDirectDeposit);
    ASSERT_FALSE(HasFatalFailure());
    GLOBALVARIABLES_G_MICRCHECKPRINTENABLED = true;  // blank stock: the MICR line is printed on checks
    GLOBALVARIABLES_G_DDCHECKFORM = PStr<32>(Str255(defaults().fileNames[kFileCheckForm]));
    GLOBALVARIABLES_CHECKNUMBER = 1001;
    platform::ResetPrintingForTesting();
    platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return true; });

    user.clickItem(1);  // the print options
    user.clickItem(2);  // the summary's destination
    user.clickItem(1);  // Record
    PRINTQUEUEUNIT_PRINTQUEUE(false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();

    ASSERT_EQ(platform::PrintedPDFs().size(), 1u);
    const auto text = pdfprobe::Text(platform::PrintedPDFs()[0]);
    ASSERT_TRUE(text.has_value());
    std::map<std::string, std::string> pages;  // by the employee each page pays
    std::size_t start = 0;
    for (std::size_t end; (end = text->find('\f', start)) != std::string::npos; start = end + 1) {
        const std::string page = text->substr(start, end - start);
        for (const char* name : {"Maria Lopez", "James Carter", "Priya Shah"})
            if (page.find(name) != std::string::npos) pages[name] = page;
    }
    ASSERT_EQ(pages.size(), 3u) << *text;
    const std::string& advice = pages["Maria Lopez"];
    EXPECT_NE(advice.find("NON-NEGOTIABLE"), std::string::npos) << advice;
    for (const char* number : {"1001", "1002", "1003", "123456780"})
        EXPECT_EQ(advice.find(number), std::string::npos) << number << " in " << advice;
    EXPECT_EQ(advice.find("/100"), std::string::npos) << "no amount in words: " << advice;
    EXPECT_NE(pages["James Carter"].find("1001"), std::string::npos) << pages["James Carter"];
    EXPECT_EQ(pages["James Carter"].find("NON-NEGOTIABLE"), std::string::npos);
    EXPECT_NE(pages["Priya Shah"].find("1002"), std::string::npos) << pages["Priya Shah"];

    // Posted as printed: her deposit without a number, the checks 1001 and 1002.
    std::vector<LongInt> numbers;
    for (const char* name : kEmployees) {
        const auto posted = history(name);
        ASSERT_EQ(posted.size(), 1u) << name;
        numbers.push_back(LongInt(posted[0].index.checkNumber));
    }
    EXPECT_EQ(numbers, (std::vector<LongInt>{kDirectDepositCheckNumber, 1001, 1002}));
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1003);
}

// A check marked for recalculation (an item's setting changed after it was
// queued) is calculated again before the queue's record command posts it: an
// employer line's cents spoiled in the queue are worked out afresh. (An
// employer line leaves the net pay as it is, so the entry is not damaged.)
TEST_F(QueueWindow, AMarkedCheckIsCalculatedAgainBeforeItIsRecorded) {
    const auto queued = queue();
    ASSERT_EQ(queued.size(), 3u);
    std::map<SmallInt, LongInt> employer;
    for (const QueueRec& r : queued[1].rows)
        if (r.kind == kItemEmployer) employer[r.item] = Packed(r.amount);
    bool spoiled = false;
    ASSERT_EQ(queueutils::UpdateQueuedRows(
                  folder(), [](const QueueIndexRec& e) { return Str255(e.employee) == Str255(kEmployees[1]); },
                  [&](QueueRec& r) {
                      if (spoiled || r.kind != kItemEmployer || r.amount <= 1) return false;
                      r.amount = 1;
                      return spoiled = true;
                  }),
              noErr);
    ASSERT_TRUE(spoiled);
    ASSERT_TRUE(Packed(queue()[1].entry.recalculate));
    recordAll(true);
    const auto posted = history(kEmployees[1]);
    ASSERT_EQ(posted.size(), 1u);
    std::map<SmallInt, LongInt> after;
    for (const YTDRecord& r : posted[0].rows)
        if (r.kind == kItemEmployer) after[r.item] = Packed(r.amount);
    EXPECT_EQ(after, employer);
}

// A check whose employee file is gone cannot be posted: it stays in the
// queue with its lines, the posted ones leave it, and the user is told.
TEST_F(QueueWindow, ACheckThatIsNotPostedStaysInTheQueue) {
    const std::string carter = platform::PathOfDirID(folder()) + "/Carter, James";
    const std::string aside = home() + "/carter-aside";
    std::filesystem::rename(carter, aside);
    recordAll(true, true);
    std::filesystem::rename(aside, carter);
    EXPECT_NE(alertText().find("could not be recorded"), std::string::npos) << alertText();
    ASSERT_TRUE(queueExists());
    const auto entries = queue();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(QueueRowCount(entries[0].entry), 0);
    EXPECT_GT(QueueRowCount(entries[1].entry), 0);
    EXPECT_EQ(QueueRowCount(entries[2].entry), 0);
    EXPECT_EQ(history("Lopez, Maria").size(), 1u);
    EXPECT_EQ(history("Shah, Priya").size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(postingjournal::CompanyFolderPath() + "/" + platform::journal::kJournalName))
        << "the pass ends with its journal";
    // Recording again posts only the check that was left.
    recordAll(true);
    EXPECT_FALSE(queueExists());
    EXPECT_EQ(history("Lopez, Maria").size(), 1u);
    EXPECT_EQ(history("Carter, James").size(), 1u);
}

// A queue whose data fork is cut (to nothing, to half, by 7 bytes), whose
// rows of one check are zeroed, or whose entry has one byte of its net pay
// changed: each damaged check is named before the pass (Record All, and
// Print All then Record where a check is left to print) and kept with its
// lines, the sound ones are posted once, and the queue stays.
TEST_F(QueueWindow, DamagedChecksAreNamedAndKeptAndTheOthersPosted) {
    namespace fs = std::filesystem;
    const std::string rowsPath = platform::PathOfDirID(folder()) + "/" + kPayrollQueueName;
    const filetree::Files pristine = filetree::Below(home());
    const auto entries = queue();
    ASSERT_EQ(entries.size(), 3u);
    const LongInt length = LongInt(fs::file_size(rowsPath));
    ASSERT_EQ(entries[2].entry.end, length);
    auto cutTo = [&](LongInt bytes) { return [&, bytes] { fs::resize_file(rowsPath, std::uintmax_t(bytes)); }; };
    // The checks whose lines a cut leaves short.
    auto cutOff = [&](LongInt bytes) {
        std::vector<bool> damaged;
        for (const auto& c : entries) damaged.push_back(c.entry.end > bytes);
        return damaged;
    };
    // With seals on, the queue file's seal refuses every line of a data
    // fork whose length changed, and the lines in a block that changed: the
    // checks with lines there are named too (the seal's words), and none of
    // them is posted.
    const bool sealed = platform::seal::Enabled();
    const auto sealedOff = [&](LongInt from, LongInt to) {
        std::vector<bool> damaged;
        for (const auto& c : entries) {
            const LongInt block = LongInt(platform::seal::kBlockSize);
            damaged.push_back(from < 0 || (c.entry.start / block <= (to - 1) / block && from / block <= (c.entry.end - 1) / block));
        }
        return damaged;
    };
    struct Case {
        const char* label;
        std::function<void()> damage;
        std::vector<bool> damaged;        // by queue entry
        std::vector<bool> damagedSealed;  // the same with seals on (none: as without)
    };
    const Case cases[] = {
        {"data fork cut to nothing", cutTo(0), cutOff(0), {}},
        {"data fork cut to half", cutTo(length / 2), cutOff(length / 2), sealedOff(-1, 0)},
        {"data fork cut by 7 bytes", cutTo(length - 7), cutOff(length - 7), sealedOff(-1, 0)},
        {"the rows of one check zeroed",
         [&] {
             std::fstream f(rowsPath, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(entries[1].entry.start);
             const std::string zeros(std::size_t(entries[1].entry.end - entries[1].entry.start), '\0');
             f.write(zeros.data(), std::streamsize(zeros.size()));
         },
         {false, true, false},
         sealedOff(entries[1].entry.start, entries[1].entry.end)},
        {"one byte of a net pay changed",
         [&] {
             const SmallInt ref = HOpenResFile(0, folder(), Str255(kPayrollQueueName), fsRdWrPerm);
             ASSERT_GT(ref, 0);
             Handle h = Get1Resource(kQueueIndexType, entries[1].id);
             ASSERT_NE(h, nullptr);
             reinterpret_cast<uint8_t*>(*h)[offsetof(QueueIndexRec, net) + 2] ^= 0x10;
             ChangedResource(h);
             WriteResource(h);
             CloseResFile(ref);
         },
         {false, true, false}},
    };
    for (const Case& c : cases) {
        const std::vector<bool>& damaged = sealed && !c.damagedSealed.empty() ? c.damagedSealed : c.damaged;
        for (const bool record : {true, false}) {
            SCOPED_TRACE(std::string(c.label) + (record ? ", Record All" : ", Print All"));
            if (!record && std::find(damaged.begin(), damaged.end(), false) == damaged.end()) continue;
            for (const std::string& path : filetree::PathsBelow(home()))
                if (!pristine.count(path)) fs::remove(fs::path(home()) / path);
            for (const auto& [path, bytes] : pristine)
                std::ofstream(fs::path(home()) / path, std::ios::binary | std::ios::trunc) << bytes;
            GLOBALVARIABLES_CHECKNUMBER = 1001;
            c.damage();
            user.clear();
            user.clickItem(1);     // the record or print options
            user.alertButton(1);   // the damaged checks named
            user.clickItem(2);     // the summary's destination
            if (record) {
                SETPRINTUNIT_JUSTENTER = true;
                PRINTQUEUEUNIT_PRINTQUEUE(true);
                SETPRINTUNIT_JUSTENTER = false;
            } else {
                platform::ResetPrintingForTesting();
                platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return true; });
                user.clickItem(1);  // the printed checks recorded
                PRINTQUEUEUNIT_PRINTQUEUE(false);
            }
            EXPECT_TRUE(user.finished()) << user.describeScreen();
            std::string told;
            if (const platform::ShownAlert* a = user.lastAlert())
                for (const std::string& t : a->texts) told += t;
            EXPECT_NE(told.find("damaged and are left in it"), std::string::npos) << told;
            if (sealed && !c.damagedSealed.empty()) {
                EXPECT_NE(told.find("does not match"), std::string::npos) << told;
            }
            ASSERT_TRUE(queueExists()) << "the queue stays while a check in it was not posted";
            const auto left = queue();
            ASSERT_EQ(left.size(), 3u);
            // Each damaged check named, or counted when the alert has no room for it.
            std::size_t named = 0, more = 0;
            if (std::smatch m; std::regex_search(told, m, std::regex(" and ([0-9]+) more"))) more = std::stoul(m[1]);
            for (std::size_t i = 0; i < 3; ++i) {
                const std::string quoted = std::string("\"") + kEmployees[i] + "\"";
                if (told.find(quoted) == std::string::npos) continue;
                ++named;
                EXPECT_TRUE(damaged[i]) << kEmployees[i] << ": " << told;
            }
            EXPECT_EQ(named + more, std::size_t(std::count(damaged.begin(), damaged.end(), true))) << told;
            for (std::size_t i = 0; i < 3; ++i) {
                SCOPED_TRACE(kEmployees[i]);
                EXPECT_EQ(history(kEmployees[i]).size(), damaged[i] ? 0u : 1u);
                // A damaged check keeps its entry as it was; a posted one addresses no lines.
                if (damaged[i])
                    EXPECT_EQ(left[i].entry.end, entries[i].entry.end);
                else
                    EXPECT_EQ(QueueRowCount(left[i].entry), 0);
            }
        }
    }
}

// A queued check whose employee file was zeroed is not posted under an
// empty name: it stays in the queue and the user is told.
TEST_F(QueueWindow, ACheckOfAZeroedEmployeeFileStaysInTheQueue) {
    const std::string carter = platform::PathOfDirID(folder()) + "/Carter, James";
    const auto size = std::filesystem::file_size(carter);
    std::ofstream(carter, std::ios::binary | std::ios::trunc) << std::string(std::size_t(size), '\0');
    recordAll(true, true);
    EXPECT_NE(alertText().find("could not be recorded"), std::string::npos) << alertText();
    EXPECT_TRUE(history("Carter, James").empty());
    for (const V9Register& e : registerEntries()) EXPECT_FALSE(Str255(e.payee).empty());
    ASSERT_TRUE(queueExists());
    EXPECT_GT(QueueRowCount(queue().at(1).entry), 0);
}

// The summary lists every queued check that has lines, whatever its process
// choice (checks queued from the pay-run screen have none), the first one
// included, and a totals line.
TEST_F(QueueWindow, TheSummaryListsEveryQueuedCheck) {
    ASSERT_EQ(PRINTQUEUEUNIT_DELETEAQUEUEENTRY(2), noErr);
    QUEUEUTILS_CHANGEQUEUEPROCESS(3, qpPrint);
    const std::string path = home() + "/Queue Summary.txt";
    user.answerSave(path).waitDialog(kTextProgramDialogID).key("return");  // the text program: as it is
    PRINTQUEUEUNIT_AFTERQUEUELINE(TextFile);
    EXPECT_TRUE(user.finished());
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\r') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    ASSERT_EQ(lines.size(), 4u) << text;  // header, two checks, totals
    EXPECT_EQ(lines[0].substr(0, 20), "Queue Summary Report");
    EXPECT_NE(lines[1].find("Maria"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("Priya"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3].substr(0, 7), "Totals:");
    // Its net total is the two checks' nets.
    const auto entries = queue();
    Str255 net;
    UTILITIES_DOLLARTOSTRING(entries[0].entry.net + entries[2].entry.net, net, 2);
    EXPECT_EQ(lines[3].substr(lines[3].rfind('\t') + 1), std::string(net.bytes()));
}

// One payday of 300 checks of 150,000.00 (gross 45,000,000.00, more than 32
// bits of cents hold): the sample employees salaried at 150,000.00 a check
// every two weeks, their checks calculated and queued as the pay run does,
// and 297 employees more, copies of them, each with his copy of a queued
// check put in through the queue's own routine.
class LargeQueue : public payruntest::SampleCompany {
protected:
    static constexpr int kChecks = 300;
    static constexpr LongInt kGross = 15000000;

    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        for (const char* file : kEmployees) {
            setSalary(file, 150000.0 * 26, kPayBiweekly);
            if (HasFatalFailure()) return;
        }
        queueChecks(kEmployees);
        if (HasFatalFailure()) return;
        const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
        const std::vector<queueutils::QueuedCheck> samples = queueutils::ReadQueue(folder);
        ASSERT_EQ(samples.size(), 3u);
        for (const auto& q : samples) ASSERT_EQ(Packed(q.entry.gross), kGross) << "150,000.00 a check";
        for (int k = 4; k <= kChecks; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "Employee, %04d", k);
            const queueutils::QueuedCheck& sample = samples[std::size_t(k - 1) % 3];
            copyEmployee(Str255(sample.entry.employee).utf8(), name);
            QueueIndexRec entry = sample.entry;
            entry.employee = PStr<32>(name);
            SmallInt id = 0;
            ASSERT_EQ(queueutils::AppendQueueEntry(folder, entry, sample.rows, sample.hours ? &*sample.hours : nullptr, id),
                      noErr);
        }
    }
};

// The Queue Summary adds the run's figures in 64 bits: the totals line shows
// a gross of 45,000,000.00 and the sums of every check's deductions,
// employer contributions and net pay, each whole.
TEST_F(LargeQueue, TheSummaryTotalsAreTheChecksSums) {
    const std::string path = home() + "/Queue Summary.txt";
    user.answerSave(path).waitDialog(kTextProgramDialogID).key("return");
    PRINTQUEUEUNIT_AFTERQUEUELINE(TextFile);
    EXPECT_TRUE(user.finished());
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::vector<std::string>> lines(1, std::vector<std::string>(1));
    for (char c : text) {
        if (c == '\r')
            lines.emplace_back(1);
        else if (c == '\t')
            lines.back().emplace_back();
        else
            lines.back().back() += c;
    }
    lines.pop_back();
    ASSERT_EQ(lines.size(), std::size_t(kChecks + 2)) << "the header, every check and the totals";
    // A figure of the summary in cents.
    auto cents = [](const std::string& t) {
        std::string digits;
        for (char c : t)
            if (c != ',' && c != '.') digits += c;
        return digits.empty() ? int64_t(0) : int64_t(std::stoll(digits));
    };
    int64_t deductions = 0, employer = 0, net = 0;
    for (const auto& c : queueutils::ReadQueue(GLOBALVARIABLES_ALTVREFS[1])) {
        net += c.entry.net;
        for (const QueueRec& r : c.rows) {
            if (r.kind == ytdDeduction) deductions += r.amount;
            if (r.kind == ytdEmployer) employer += r.amount;
        }
    }
    ASSERT_GT(net, int64_t(INT32_MAX)) << "the net pay too passes 32 bits";
    const std::vector<std::string>& totals = lines.back();
    ASSERT_EQ(totals.size(), 6u) << text.substr(text.size() > 300 ? text.size() - 300 : 0);
    EXPECT_EQ(totals[0], "Totals:");
    EXPECT_EQ(totals[2], "45,000,000.00");
    EXPECT_EQ(cents(totals[3]), deductions);
    EXPECT_EQ(cents(totals[4]), employer);
    EXPECT_EQ(cents(totals[5]), net);
}

// Writing an edited check back keeps its id, number, process choice,
// changed marks and hours record; the other entries keep theirs, an emptied
// one stays empty.
TEST_F(QueueWindow, AnEditedCheckIsWrittenBackInItsPlace) {
    ASSERT_EQ(PRINTQUEUEUNIT_DELETEAQUEUEENTRY(3), noErr);
    auto before = queue();
    before[1].entry.checkNumber = 4321;
    before[1].entry.process = qpRecordOnly;
    before[1].entry.recalculate = true;
    ASSERT_EQ(queueutils::WriteQueueEntry(folder(), 2, before[1].entry), noErr);
    const VCHoursRec hours{123, 4000, 500};
    ASSERT_EQ(queueutils::WriteQueueHours(folder(), 2, hours), noErr);

    user.clear();
    PRINTQUEUEUNIT_READYEDITCHECK(1, nullptr);
    EXPECT_EQ(GLOBALVARIABLES_G_CHECKENTRYEDITTING, 2);
    ASSERT_TRUE(GLOBALVARIABLES_FIRSTYTD);
    (**GLOBALVARIABLES_FIRSTYTD).rec.amount += 5000;  // the edit
    ASSERT_TRUE(PRINTQUEUEUNIT_SAVEEDITTEDCHECK());

    const auto after = queue();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[1].id, 2);
    EXPECT_EQ(Packed(after[1].entry.checkNumber), 4321);
    EXPECT_EQ(Packed(after[1].entry.process), qpRecordOnly);
    EXPECT_TRUE(after[1].entry.recalculate);
    ASSERT_TRUE(after[1].hours.has_value());
    EXPECT_EQ(Packed(after[1].hours->accrued), 4000);
    EXPECT_EQ(Packed(after[1].rows.front().amount), before[1].rows.front().amount + 5000);
    EXPECT_EQ(after[0].rows.size(), before[0].rows.size());
    EXPECT_EQ(Packed(after[0].entry.net), Packed(before[0].entry.net));
    EXPECT_EQ(QueueRowCount(after[2].entry), 0);
    FSSpec spec{};
    EXPECT_NE(FSMakeFSSpec(0, folder(), Str255("old queue temp 1011"), &spec), noErr);
    // Ending the edit without changes goes back to the queue window, which
    // Escape closes.
    DISKUTILS_DISPOSYTDS();
    GLOBALVARIABLES_G_EDITCHECKINQUEUEDATA.edited = false;
    user.key("escape");
    PRINTQUEUEUNIT_SHUTDOWNEDITCHECK();
}

// Removing the only check that still has lines deletes the queue; without a
// queue the window only says so.
TEST_F(QueueWindow, RemovingTheLastCheckDeletesTheQueue) {
    EXPECT_FALSE(PRINTQUEUEUNIT_NOTHINGBUTDELETEDEMPS());
    for (SmallInt id : {1, 2}) ASSERT_EQ(PRINTQUEUEUNIT_DELETEAQUEUEENTRY(id), noErr);
    EXPECT_FALSE(PRINTQUEUEUNIT_NOTHINGBUTDELETEDEMPS());
    ASSERT_EQ(PRINTQUEUEUNIT_DELETEAQUEUEENTRY(3), noErr);
    EXPECT_TRUE(PRINTQUEUEUNIT_NOTHINGBUTDELETEDEMPS());
    EXPECT_FALSE(queueExists());
    user.alertButton(1);
    PRINTQUEUEUNIT_HANDLEPRINTQUEUE();
    EXPECT_EQ(alertText(),
              "There are no entries in the check queue at this time.  Entries are added with the \"Add to Queue\" "
              "command in the Process Payroll area.");
}

// The window's buttons each show a picture of their own (none falls back to
// the program's picture), as a person sees them (build/screens/payrun).
TEST_F(QueueWindow, EveryButtonShowsItsOwnPicture) {
    std::vector<SmallInt> families;
    user.waitDialog(671)
        .then([&] {
            for (CustomIconHndl b = MYICONUTILS_G_FIRSTICON; b; b = (**b).next) {
                if ((**b).window != user.frontWindow()) continue;
                families.push_back((**b).iconFamilyID);
                EXPECT_NE((**b).iconRef, nullptr) << (**b).iconFamilyID;
            }
        })
        .pause(1)
        .screenshot(testsupport::ScreensFolder("payrun") + "/check-queue.png")
        .clickItem(1);
    PRINTQUEUEUNIT_HANDLEPRINTQUEUE();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    for (SmallInt family : {1311, 1312, 1411, 1418})
        EXPECT_NE(std::find(families.begin(), families.end(), family), families.end()) << family;
}

// The window's buttons are labelled in whole words.
TEST_F(QueueWindow, TheButtonsAreLabelledInWholeWords) {
    std::vector<std::string> labels;
    user.waitDialog(671)
        .then([&] {
            for (CustomIconHndl b = MYICONUTILS_G_FIRSTICON; b; b = (**b).next)
                if ((**b).window == user.frontWindow()) labels.push_back(Str255((**b).label).utf8());
        })
        .clickItem(1);
    PRINTQUEUEUNIT_HANDLEPRINTQUEUE();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    for (const char* label : {"Record All", "Remove All"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;
    for (const char* cut : {"Recrd All", "Remve All"})
        EXPECT_EQ(std::find(labels.begin(), labels.end(), cut), labels.end()) << cut;
}

// The preview of a queued check, driven through its window: the scripted
// user's first step finds where the window is and then clicks in it.
class QueuePreview : public QueueWindow {
protected:
    static std::string Text(const Rect& r) {
        return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
               std::to_string(r.right);
    }
    static WindowPtr window() { return GetDialogWindow(PRINTQUEUEUNIT_QUEUEPREVIEWWINDOW); }
    static Rect bounds() {
        Rect r{};
        GetWindowPortBounds(window(), &r);
        return r;
    }
    // The global point of a local point of the preview.
    static Point global(SmallInt h, SmallInt v) {
        Rect content{};
        GetWindowBounds(window(), kWindowContentRgn, &content);
        return Point{SmallInt(content.top + v), SmallInt(content.left + h)};
    }
    // A click on the tool strip at x (window coordinates).
    void clickTool(SmallInt h) {
        const Rect strip = platform::DialogItemRect(PRINTQUEUEUNIT_QUEUEPREVIEWWINDOW, 3);
        user.clickAt(global(h, SmallInt(strip.top + 7)));
    }
    // Opens the preview of the first queued check; steps(), run once it is
    // on screen, gives the rest of the script (ending with a key that closes it).
    void preview(std::function<void()> steps) {
        user.then(std::move(steps));
        PRINTQUEUEUNIT_PREVIEWPRINTEDCHECK(0);
        EXPECT_EQ(PRINTQUEUEUNIT_QUEUEPREVIEWWINDOW, nullptr);
        EXPECT_TRUE(user.finished());
    }
    static Rect frame() {
        return Rect{0, 0, SmallInt(std::lround(72.0 * GLOBALVARIABLES_PAGEHT)),
                    SmallInt(std::lround(72.0 * GLOBALVARIABLES_PAGEWD))};
    }
    // The last picture of the check drawn in the window: its rectangle.
    static Rect lastCheckDrawn() {
        Rect r{};
        for (const platform::DrawOp& op : platform::DrawOps(GetWindowPort(window())))
            if (op.op == "DrawPicture" && op.rect.right - op.rect.left > 139) r = op.rect;
        return r;
    }
    static bool dimmedAt(SmallInt left, SmallInt right) {
        const Rect strip = platform::DialogItemRect(PRINTQUEUEUNIT_QUEUEPREVIEWWINDOW, 3);
        for (const platform::DrawOp& op : platform::DrawOps(GetWindowPort(window())))
            if (op.op == "PaintRect" && op.mode == patBic && op.rect.left == left && op.rect.right == right &&
                op.rect.top == strip.top && op.rect.bottom == strip.bottom)
                return true;
        return false;
    }
};

// Zooming halves or doubles the check from the form's size (level 5) down to
// level 2 and up to level 7; past either end the click only beeps, and the
// button of that end is drawn dimmed.
TEST_F(QueuePreview, ZoomStopsAtLevelsTwoAndSevenWithABeep) {
    const Rect f = frame();
    const int w = f.right, h = f.bottom;
    preview([&] {
        for (int i = 0; i < 3; ++i) clickTool(8);
        user.then([&] {
            EXPECT_EQ(PRINTQUEUEUNIT_SCALEBOX.right, w / 8);
            EXPECT_EQ(PRINTQUEUEUNIT_SCALEBOX.bottom, h / 8);
            EXPECT_TRUE(dimmedAt(0, 16));
            const int beeps = platform::BeepCount();
            clickTool(8);
            user.then([&, beeps] {
                EXPECT_EQ(platform::BeepCount(), beeps + 1);
                EXPECT_EQ(PRINTQUEUEUNIT_SCALEBOX.right, w / 8);
                for (int i = 0; i < 5; ++i) clickTool(28);
                user.then([&] {
                    // Back in at level 5 the check has its own size again.
                    EXPECT_EQ(Text(PRINTQUEUEUNIT_SCALEBOX), Text(Rect{0, 0, SmallInt(h * 4), SmallInt(w * 4)}));
                    EXPECT_TRUE(dimmedAt(19, 38));
                    EXPECT_EQ(GetControlMaximum(PRINTQUEUEUNIT_PPQCHECKHSCROLL), w * 4 - (bounds().right - 16));
                    const int before = platform::BeepCount();
                    clickTool(28);
                    user.then([&, before] {
                        EXPECT_EQ(platform::BeepCount(), before + 1);
                        EXPECT_EQ(PRINTQUEUEUNIT_SCALEBOX.right, w * 4);
                    });
                    user.key("escape");
                });
            });
        });
    });
}

// Paging down stops exactly at the maximum (the last step is shorter than a
// page), a further page does nothing at all, the arrows move by 10, and the
// thumb moves the check when it is let go; the check is drawn moved each time.
TEST_F(QueuePreview, ScrollingStaysWithinTheBarAndMovesTheCheck) {
    preview([&] {
        ControlHandle bar = PRINTQUEUEUNIT_PPQCHECKVSCROLL;
        const SmallInt maximum = GetControlMaximum(bar);
        ASSERT_EQ(maximum, frame().bottom - (bounds().bottom - 16));
        ASSERT_GT(maximum, 100);
        ASSERT_NE(maximum % 100, 0);
        user.clickControl(1, kControlPageDownPart, 20);
        user.then([&, bar, maximum] {
            EXPECT_EQ(GetControlValue(bar), maximum);
            EXPECT_EQ(lastCheckDrawn().top, -maximum);
            platform::ClearDrawOps(GetWindowPort(window()));
            PRINTQUEUEUNIT_PRESCROLL2(bar, kControlPageDownPart);
            PRINTQUEUEUNIT_PRESCROLL2(bar, kControlDownButtonPart);
            EXPECT_EQ(GetControlValue(bar), maximum);
            EXPECT_TRUE(platform::DrawOps(GetWindowPort(window())).empty());
            user.clickControl(1, kControlUpButtonPart);
            user.then([&, bar, maximum] {
                EXPECT_EQ(GetControlValue(bar), maximum - 10);
                EXPECT_EQ(lastCheckDrawn().top, -(maximum - 10));
                PRINTQUEUEUNIT_PRESCROLL2(bar, kControlPageUpPart);
                PRINTQUEUEUNIT_PRESCROLL2(bar, kControlPageUpPart);
                PRINTQUEUEUNIT_PRESCROLL2(bar, kControlPageUpPart);
                PRINTQUEUEUNIT_PRESCROLL2(bar, kControlPageUpPart);
                PRINTQUEUEUNIT_PRESCROLL2(bar, kControlPageUpPart);
                EXPECT_EQ(GetControlValue(bar), 0);
                EXPECT_EQ(lastCheckDrawn().top, 0);
                const Rect track = platform::ControlPartRect(bar, kControlPageDownPart);
                user.dragControl(1, Point{SmallInt(track.bottom - 1), SmallInt((track.left + track.right) / 2)});
                user.then([&, bar] {
                    EXPECT_GT(GetControlValue(bar), 0);
                    EXPECT_EQ(lastCheckDrawn().top, -GetControlValue(bar));
                    user.key("cmd-w");
                });
            });
        });
    });
}

// A form smaller than the window (level 3) leaves the area right of and
// below the check filled with the background, bounded by a line along the
// check's edges. After the window is made smaller (never below 300 by 200)
// or zoomed, the bars, the tool strip and the main area follow its edges.
TEST_F(QueuePreview, TheAreaBeyondTheCheckIsFilledAndTheBarsFollowTheWindow) {
    auto expectLayout = [&] {
        const Rect b = bounds();
        Rect v{}, hb{};
        GetControlBounds(PRINTQUEUEUNIT_PPQCHECKVSCROLL, &v);
        GetControlBounds(PRINTQUEUEUNIT_PPQCHECKHSCROLL, &hb);
        EXPECT_EQ(Text(v), Text(Rect{-1, SmallInt(b.right - 15), SmallInt(b.bottom - 14), SmallInt(b.right + 1)}));
        EXPECT_EQ(Text(hb), Text(Rect{SmallInt(b.bottom - 15), 139, SmallInt(b.bottom + 1), SmallInt(b.right - 14)}));
        EXPECT_EQ(Text(platform::DialogItemRect(PRINTQUEUEUNIT_QUEUEPREVIEWWINDOW, 3)),
                  Text(Rect{SmallInt(b.bottom - 15), 0, b.bottom, 139}));
        EXPECT_EQ(Text(PRINTQUEUEUNIT_PPQMAINAREA), Text(Rect{0, 0, SmallInt(b.bottom - 15), SmallInt(b.right - 15)}));
        EXPECT_EQ(GetControlMaximum(PRINTQUEUEUNIT_PPQCHECKVSCROLL),
                  std::max(0, PRINTQUEUEUNIT_SCALEBOX.bottom - (b.bottom - 16)));
        EXPECT_EQ(GetControlMaximum(PRINTQUEUEUNIT_PPQCHECKHSCROLL),
                  std::max(0, PRINTQUEUEUNIT_SCALEBOX.right - (b.right - 16)));
    };
    preview([&] {
        clickTool(8);
        clickTool(8);
        user.then([&] {
            const Rect box = PRINTQUEUEUNIT_SCALEBOX;
            const Rect area = PRINTQUEUEUNIT_PPQMAINAREA;
            ASSERT_LT(box.right, area.right - 20);
            ASSERT_LT(box.bottom, area.bottom - 20);
            GrafPtr port = GetWindowPort(window());
            const auto dark = [&](SmallInt h, SmallInt v) { return platform::PortPixel(port, h, v).red < 0x8000; };
            // The line along the right edge and along the bottom edge.
            for (SmallInt v : {SmallInt(0), SmallInt(box.bottom / 2), SmallInt(box.bottom - 1)})
                EXPECT_TRUE(dark(box.right, v)) << v;
            for (SmallInt h : {SmallInt(0), SmallInt(box.right / 2), SmallInt(box.right - 1)})
                EXPECT_TRUE(dark(h, box.bottom)) << h;
            // Right of it, below it and in the corner: the pattern, not blank paper.
            for (Point p : {Point{10, SmallInt(box.right + 20)}, Point{SmallInt(box.bottom + 20), 10},
                            Point{SmallInt(area.bottom - 4), SmallInt(area.right - 4)}}) {
                int darkPixels = 0;
                for (SmallInt dv = 0; dv < 2; ++dv)
                    for (SmallInt dh = 0; dh < 2; ++dh) darkPixels += dark(SmallInt(p.h + dh), SmallInt(p.v + dv));
                EXPECT_GT(darkPixels, 0) << p.h << "," << p.v;
                EXPECT_LT(darkPixels, 4) << p.h << "," << p.v;
            }
            expectLayout();
            user.growWindow(-500, -400);
            user.then([&] {
                EXPECT_EQ(Text(bounds()), Text(Rect{0, 0, 200, 300}));
                expectLayout();
                user.clickZoomBox();
                user.then([&] {
                    EXPECT_GT(bounds().bottom, 400);
                    expectLayout();
                    user.key("escape");
                });
            });
        });
    });
}

// Printing from the preview prints and posts the check at once: no options,
// no question about removing it; the entry stays in the queue. Looking at a
// check takes no check number.
TEST_F(QueuePreview, PrintingFromThePreviewAsksNothingAndKeepsTheEntry) {
    GLOBALVARIABLES_CHECKNUMBER = 1001;
    preview([&] { user.key("escape"); });
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1001);
    const auto before = queue();
    const std::size_t alerts = platform::ShownAlerts().size();
    preview([&] {
        clickTool(60);
        user.then([&] {
            EXPECT_EQ(user.frontDialogID(), 4103);
            EXPECT_EQ(platform::ShownAlerts().size(), alerts);
            user.key("escape");
        });
    });
    EXPECT_NE(platform::LastPrintedPDF(), "");
    EXPECT_EQ(history("Lopez, Maria").size(), 1u);  // printed checks are posted
    const auto after = queue();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[0].rows.size(), before[0].rows.size());
    EXPECT_GT(QueueRowCount(after[0].entry), 0);
}

}  // namespace

// Print All on a disk that fills at each of its disk steps in turn, the
// document's own among them: every alert names the full disk, and the files
// are as before the pass (no check marked printed, its numbers given again,
// no document), or the checks are printed whole, with nothing said; never a
// journal left. (The highest number printed may be kept either way.)
TEST_F(QueueWindow, PrintAllOnAFullDiskNamesItAndLeavesTheQueueAsBeforeOrPrinted) {
    namespace fs = std::filesystem;
    const std::string company = postingjournal::CompanyFolderPath();
    const std::string payroll = fs::path(company).parent_path().string();
    for (const char* name : kEmployees)
        for (const auto& c : history(name)) setprintunit::RemovePostedCheck(Str255(name), folder(), c.id);
    // The files below the payroll folder but the documents (whose bytes hold
    // the time they were made) and the highest number printed.
    const auto files = [&] {
        filetree::Files now = filetree::Below(payroll);
        std::erase_if(now, [](const auto& f) {
            return f.first.find(".printed-check-numbers") != std::string::npos || f.first.rfind("Printed/", 0) == 0;
        });
        return now;
    };
    const filetree::Files before = filetree::Below(payroll);
    struct Outcome {
        long steps = 0;
        std::string told;  // the alerts, one a line
        std::size_t marked = 0;
        filetree::Files files;
    };
    // Print All, the disk full from its k-th step (0: never); the summary's
    // destination cancelled, then neither record nor reprint.
    const auto printAll = [&](long k) {
        Outcome out;
        killtest::PutBack(payroll, before);
        platform::ResetPrintingForTesting();
        platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return true; });
        GLOBALVARIABLES_CHECKNUMBER = 1001;
        user.clear();
        user.parse("click item 1\nif alert\nalert button 1\nend\nif alert\nalert button 1\nend\n"
                   "if dialog 138\nclick item 2\nend\nif dialog 677\nclick item 3\nend\n");
        const std::size_t shown = platform::ShownAlerts().size();
        if (k > 0)
            platform::test::FillDiskAtNthWrite(k);
        else
            platform::test::FailNthWrite(0);
        PRINTQUEUEUNIT_PRINTQUEUE(false);
        out.steps = platform::test::WriteSteps();
        platform::test::FailNthWrite(0);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        for (std::size_t a = shown; a < platform::ShownAlerts().size(); ++a)
            for (const std::string& t : platform::ShownAlerts()[a].texts) out.told += t + "\n";
        for (const auto& q : queue()) out.marked += (q.entry.flags & (LongInt(1) << qfPrinted)) ? 1 : 0;
        out.files = files();
        EXPECT_FALSE(fs::exists(company + "/" + platform::journal::kJournalName));
        EXPECT_FALSE(fs::exists(company + "/" + platform::journal::kOpenMarkName));
        for (const char* name : kEmployees) EXPECT_TRUE(history(name).empty()) << name;
        return out;
    };
    const Outcome whole = printAll(0);
    ASSERT_EQ(whole.told, "");
    ASSERT_EQ(whole.marked, std::size(kEmployees));
    ASSERT_EQ(platform::PrintedPDFs().size(), 1u);
    ASSERT_GT(whole.steps, 5);
    killtest::PutBack(payroll, before);
    const filetree::Files untouched = files();
    int refused = 0, printed = 0;
    for (long k = 1; k <= whole.steps; ++k) {
        SCOPED_TRACE("the disk full from step " + std::to_string(k) + " of " + std::to_string(whole.steps));
        const Outcome run = printAll(k);
        if (run.told.empty()) {
            ++printed;
            EXPECT_EQ(run.marked, std::size(kEmployees));
            EXPECT_EQ(platform::PrintedPDFs().size(), 1u);
            EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1004);
            EXPECT_EQ(filetree::Differences(run.files, whole.files), std::vector<std::string>{});
            continue;
        }
        ++refused;
        std::istringstream lines(run.told);
        for (std::string line; std::getline(lines, line);)
            EXPECT_NE(line.find("the disk is full"), std::string::npos) << line;
        EXPECT_NE(run.told.find("The printed checks could not be written: the disk is full (error -34), so none of "
                                "them was recorded: they stay in the queue."),
                  std::string::npos)
            << run.told;
        EXPECT_EQ(run.marked, 0u);
        EXPECT_TRUE(platform::PrintedPDFs().empty());
        EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1001) << "the numbers are given again";
        EXPECT_EQ(filetree::Differences(run.files, untouched), std::vector<std::string>{});
    }
    EXPECT_GT(refused, 5) << "the document's steps and the queue's refuse the pass";
    EXPECT_GT(printed, 0) << "the last steps write nothing a full disk refuses";
}
