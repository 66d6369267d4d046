// The program's main job as the run command plays it: a first start that
// sets up direct deposit and pays every employee of the sample company (one
// check edited by hand, one paid by direct deposit, the others queued,
// printed to PDF and recorded), and a second start that pays the next
// period on what the first run left.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/BackupRestore.h"
#include "ledgers/LiabilityRegs.h"
#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/V9CheckEdit.h"
#include "ledgers/V9CheckRoutines.h"
#include "payrun/PrintQueueUnit.h"
#include "payrun/ProcessPayrollAuto.h"
#include "payrun/QueueUtils.h"
#include "payrun/SetPrintUnit.h"
#include "reports/framework/ReportPreview.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/Platform.h"
#include "platform/Pictures.h"
#include "platform/Seal.h"
#include "storage/CarbonSupport.h"
#include "storage/PostingJournal.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/ledgers/LedgerFixture.h"
#include "tests/platform/PdfProbe.h"
#include "tests/support/FileTree.h"
#include "tests/support/KillAtEachStep.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"
#include "ui/MyIconUtils.h"
#include "ui/Utilities.h"
#include "tests/support/LeanFork.h"

namespace {

using namespace programrun;
using setprintunit::PostedCheck;
using setprintunit::ReadPayHistory;

constexpr const char* kCompany = "Documents/Zeruvu Varezev/Sample Company";
constexpr const char* kPrinted = "Documents/Zeruvu Varezev/Printed";
constexpr SmallInt kLiabilitiesTab = 7;

class PayRunSession : public ProgramRun {
protected:
    void TearDown() override {
        unsetenv("PAYROLL_RUN_DATE");
        ProgramRun::TearDown();
    }
    // One run of the program: the start script, then the main job dated date.
    void run(const char* start, const char* date) {
        setenv("PAYROLL_RUN_DATE", date, 1);
        const fs::path beside = fs::path(PAYROLL_RESOURCE_FILE).parent_path();
        user.clear();
        user.loadFile((beside / start).string());
        PayEveryFrequency(user);
        user.loadFile((beside / "payrun.script").string());
        runToEnd();
    }
    // The first start of a new installation, or a later start.
    void FirstStartOrAgain(bool first) {
        if (first) {
            FirstStart();
            return;
        }
        OpenSampleCompany(user, false);
    }
    std::vector<PostedCheck> history(const char* employee) const {
        return ReadPayHistory(Str255(employee), GLOBALVARIABLES_ALTVREFS[1]);
    }
    // The entries of the company's check register, opening balance first.
    std::vector<V9Register> registerEntries() const {
        std::vector<V9Register> entries;
        SmallInt ref = 0;
        if (HOpenDF(0, GLOBALVARIABLES_ALTVREFS[2], Str255("Check Register"), fsRdPerm, &ref) != noErr) return entries;
        bool damaged = false;
        newutils::ReadEntries(ref, entries, damaged);
        FSClose(ref);
        return entries;
    }
    std::vector<fs::path> pdfs() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(home() + "/" + kPrinted))
            if (e.path().extension() == ".pdf") out.push_back(e.path());
        return out;
    }
};

TEST_F(PayRunSession, TheMainJobPaysEveryEmployeeAndTheNextRunPaysTheNextPeriod) {
    run("start-first.script", "12/11/26");
    if (HasFatalFailure()) return;

    // Checks were printed and the company backs up at quit: the day's archive is there.
    std::error_code ec;
    bool archived = false;
    for (const auto& f : fs::recursive_directory_iterator(home() + "/Documents/Payroll Backups", ec))
        archived |= f.path().filename() == kBackupArchiveName;
    EXPECT_TRUE(archived);

    // Every employee's pay history holds the check of the run: James Carter's
    // with the five overtime hours typed by hand, Maria Lopez's as a direct
    // deposit (no check number), Priya Shah's as the next paper check.
    const LongWord runDate = platform::MacSeconds(2026, 12, 11, 0, 0, 0);
    struct Expected {
        const char* employee;
        LongInt checkNumber;
    };
    const Expected expected[] = {{"Carter, James", 100}, {"Lopez, Maria", -111}, {"Shah, Priya", 101}};
    std::vector<LongInt> nets, grosses;
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.employee);
        const std::vector<PostedCheck> checks = history(e.employee);
        ASSERT_EQ(checks.size(), 1u);
        EXPECT_EQ(Packed(checks[0].index.checkNumber), e.checkNumber);
        EXPECT_EQ(Packed(checks[0].index.postingDate) / 86400, runDate / 86400);
        nets.push_back(Net(checks[0]));
        grosses.push_back(Gross(checks[0]));
    }
    bool overtime = false;
    const std::vector<PostedCheck> carter = history("Carter, James");
    for (const YTDRecord& row : carter[0].rows)
        overtime |= row.kind == ytdGeneral && row.item == 2 && row.hours == 5000;
    EXPECT_TRUE(overtime);

    // The check register: the opening balance and the three checks in the
    // order they were posted (the direct deposit at once, then the queue),
    // each for its net pay.
    const std::vector<V9Register> entries = registerEntries();
    ASSERT_EQ(entries.size(), 4u);
    const std::size_t posted[] = {1, 0, 2};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(Packed(entries[k + 1].number), expected[posted[k]].checkNumber) << k;
        EXPECT_EQ(Packed(entries[k + 1].amount), nets[posted[k]]) << k;
    }
    // The liability registers hold the run's taxes; the queue is gone; the
    // direct deposit is in the transmit file.
    EXPECT_GT(bytesOf((std::string(kCompany) + "/Registers ƒ/Federal Income Tax").c_str()).size(), 62u);
    EXPECT_FALSE(exists(std::string(kCompany) + "/Employee Files ƒ/Payroll Queue"));
    EXPECT_EQ(GLOBALVARIABLES_CANCELDL, nullptr) << "the print run's progress dialog went with it";
    const std::string ach = bytesOf((std::string(kCompany) + "/Employee Files ƒ/ACH Transmit File.txt").c_str());
    EXPECT_NE(ach.find("4417001234"), std::string::npos);

    // One PDF with the two paper checks, each with its gross and net pay.
    const std::vector<fs::path> printed = pdfs();
    ASSERT_EQ(printed.size(), 1u);
    const auto info = pdfprobe::Probe(printed[0].string());
    if (!info) GTEST_SKIP() << "pdfinfo is not installed";
    EXPECT_EQ(info->pages, 2);
    const std::string text = pdfprobe::Text(printed[0].string()).value_or("");
    for (std::size_t k : {0u, 2u}) {
        for (LongInt cents : {grosses[k], nets[k]}) {
            Str255 amount;
            UTILITIES_DOLLARTOSTRING(cents, amount, 2);
            EXPECT_NE(text.find(amount.utf8()), std::string::npos) << amount.utf8();
        }
    }

    // A second run a week later pays the next period on top of the first.
    NewProcess();
    // The platform clock shows the same day, so the backup at quit asks
    // before it replaces the day's backup made by the first run; the script
    // answers that it may.
    run("start-again.script", "12/18/26");
    if (HasFatalFailure()) return;
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.employee);
        const std::vector<PostedCheck> checks = history(e.employee);
        ASSERT_EQ(checks.size(), 2u);
        EXPECT_EQ(Packed(checks[1].index.postingDate) / 86400, platform::MacSeconds(2026, 12, 18) / 86400);
    }
    EXPECT_EQ(registerEntries().size(), 7u);
    EXPECT_EQ(pdfs().size(), 2u);
}

// Process > Process All Employees on a pay period's list queues one check
// for each of its employees, from the one shown to the end of the list.
TEST_F(PayRunSession, TheAutomaticPayRunQueuesEveryEmployeeOfTheList) {
    const struct {
        const char* list;
        std::vector<std::string> queued;
    } cases[] = {
        {"Active Employees", {"Carter, James", "Lopez, Maria", "Shah, Priya"}},
        {"Weekly Employees", {"Carter, James"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        if (std::string(c.list) != cases[0].list) NewProcess();
        user.clear();
        FirstStartOrAgain(std::string(c.list) == cases[0].list);
        user.clickAt(Point{47, 360});  // the Process Payroll tab
        user.popup(kMainListPopupItem, c.list);
        user.then([this, &c, &cases] {
            clickRow(0);
            user.menu(15007, 11);
            user.waitAlert().alertButton(1);
            // The checks added are told, with the queue they went to.
            user.waitAlert().then([&c] {
                const std::size_t n = c.queued.size();
                EXPECT_EQ(platform::ScriptedUser::Get().lastAlert()->texts.at(0),
                          "The payroll queue was written: " + std::to_string(n) + (n == 1 ? " check" : " checks") +
                              " added by Process All, in \"Payroll Queue\" in the folder \"" +
                              platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[1]) + "\".");
            });
            user.alertButton(1);
            user.then([this, &c, &cases] {
                std::vector<std::string> queued;
                for (const auto& q : queueutils::ReadQueue(GLOBALVARIABLES_ALTVREFS[1]))
                    queued.push_back(Str255(q.entry.employee).utf8());
                EXPECT_EQ(queued, c.queued);
                EXPECT_EQ(TheTabData().title.utf8(), "Untitled");
                // Quitting warns of the waiting checks, also of checks an earlier
                // session left in the queue; they stay for the next run.
                if (&c != &cases[0]) GLOBALVARIABLES_STUFFINQUEUE = false;
                user.menu(15001, 20);
                user.expectDialog(1017).alertButton(1);
            });
        });
        ASSERT_EQ(RunPayroll(), 0);
        EXPECT_TRUE(user.finished());
        CARBONSUPPORT_FSDELETE(Str255("Payroll Queue"), GLOBALVARIABLES_ALTVREFS[1]);
    }
}

// Process All of more checks than the payroll queue's file can list is
// refused before any check goes in, naming the room left and what to do. The
// queue is filled to two checks short of its limit of 5,458 (entries of
// checks already done: no lines), and the list has three employees.
TEST_F(PayRunSession, ARunBeyondWhatTheQueueHoldsIsRefusedBeforeAnythingIsQueued) {
    constexpr ResID kFilled = 5456;
    FirstStart();
    user.clickAt(Point{47, 360});  // the Process Payroll tab
    user.popup(kMainListPopupItem, "Active Employees");
    std::string queueBefore;
    user.then([&] {
        const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
        ASSERT_EQ(queueutils::RoomInQueue(folder).limit, 5458);
        ASSERT_EQ(HCreate(0, folder, Str255(kPayrollQueueName), FourCC("DivA"), kPayrollQueueFileType), noErr);
        HCreateResFile(0, folder, Str255(kPayrollQueueName));
        const SmallInt ref = HOpenResFile(0, folder, Str255(kPayrollQueueName), fsRdWrPerm);
        ASSERT_GT(ref, 0);
        for (ResID id = 1; id <= kFilled; ++id)
            AddResource(NewHandleClear(sizeof(QueueIndexRec)), kQueueIndexType, id, Str255());
        CloseResFile(ref);
        const queueutils::QueueRoom room = queueutils::RoomInQueue(folder);
        EXPECT_EQ(room.queued, kFilled);
        EXPECT_EQ(room.more, 2);
        queueBefore = bytesOf((std::string(kCompany) + "/Employee Files ƒ/._Payroll Queue").c_str());
        clickRow(0);
        user.menu(15007, 11);            // Process All
        user.waitAlert().alertButton(1);  // go ahead
        user.waitAlert().alertButton(1);  // refused
        user.then([&] {
            const std::string told = user.lastAlert()->texts.at(0);
            // The room actually left, and the waiting checks first.
            EXPECT_EQ(told, "This run would queue 3 checks, but only 2 more fit in the payroll queue: 5,456 entries "
                            "wait in it (it holds at most 5,458).  Nothing was queued.  Print or record the waiting "
                            "checks first, then pay by lists of at most 5,458 employees.");
            EXPECT_EQ(bytesOf((std::string(kCompany) + "/Employee Files ƒ/._Payroll Queue").c_str()), queueBefore);
            EXPECT_EQ(queueutils::RoomInQueue(GLOBALVARIABLES_ALTVREFS[1]).queued, kFilled);
            EXPECT_EQ(TheTabData().title.utf8(), "Carter, James") << "no check went out";
            user.menu(15001, 20);
            user.parse("if dialog 1017\nalert button 1\nend\n");
        });
    });
    runToEnd();
}

// The disk made full after every 4 KB from 4 KB on (until everything fits)
// through Process All and the record pass of the sample company, whose
// Maria Lopez is paid by direct deposit: each run, in a forked child, ends
// with the company's files (its log aside) byte for byte as before Process
// All, as after it, as after each check of the record pass, or as after the
// whole pass, never in between, with no journal left unless the person was
// told the next start undoes a change (which it then does); and what the
// person was told says which: Process All names the full disk and that no
// check was queued, a check refused names the full disk and that nothing of
// it was posted. The same with the files of the books sealed, where a full
// disk as the pass's seals are written undoes the pass, and says so.
TEST_F(PayRunSession, AFullDiskAtEveryStepOfProcessAllAndTheRecordPassLeavesAWholeStateAndSaysWhich) {
    const fs::path beside = fs::path(PAYROLL_RESOURCE_FILE).parent_path();
    user.loadFile((beside / "start-first.script").string());
    user.waitWindow("Sample Company [ Employees ]");
    user.clickAt(Point{47, 360});  // the Process Payroll tab
    user.popup(kMainListPopupItem, "Active Employees");
    user.then([&] {
        // Process All goes from the employee shown to the end of the list:
        // Maria Lopez (by direct deposit) and Priya Shah.
        ASSERT_EQ(TheTabData().title.utf8(), "Lopez, Maria");
        const std::string company = home() + "/" + kCompany;
        const auto companyFiles = [&] {
            filetree::Files files = filetree::Below(company);
            std::erase_if(files, [](const auto& f) { return f.first.find("Payroll Log") != std::string::npos; });
            return files;
        };
        // (The record pass numbers the queue's entries before its first
        // posting, a change it keeps: the queue is compared from Process
        // All's end on by the checks posted, not byte for byte.)
        const auto withoutQueue = [](filetree::Files files) {
            std::erase_if(files, [](const auto& f) { return f.first.find(kPayrollQueueName) != std::string::npos; });
            return files;
        };
        // With the files of the books sealed too: their seals are written as
        // the record pass ends, and a full disk there undoes the pass, told
        // as such.
        struct SettingBack {
            ~SettingBack() { platform::seal::UseTheSettingForTesting(); }
        } settingBack;
        for (const bool sealed : {false, true}) {
            SCOPED_TRACE(sealed ? "sealed" : "not sealed");
            platform::seal::SetEnabledForTesting(sealed);
            int toldByThePass = 0;
            const filetree::Files whole = filetree::Below(company);
            const std::string side = home() + "-states";
            // Process All, then the record pass, in a child, the disk full after
            // room bytes (-1: never). The alerts it showed go to told; with
            // keep, the files after Process All and after each posting go to
            // side/0, side/1, ...
            const auto runChild = [&](long long room, bool keep, std::string& told) {
                const std::string toldFile = home() + "-told";
                std::fflush(nullptr);
                const pid_t pid = testsupport::Fork();
                if (pid == 0) {
                    int code = 0;
                    const std::size_t shown = platform::ShownAlerts().size();
                    try {
                        int n = 0;
                        const auto keepState = [&] {
                            if (keep) fs::copy(company, side + "/" + std::to_string(n++), fs::copy_options::recursive);
                        };
                        user.clear();
                        user.alertButton(1);  // Process All: go ahead
                        user.parse("if alert\nalert button 1\nend\nif alert\nalert button 1\nend\n");
                        platform::test::FillDiskAfterBytes(room);
                        PROCESSPAYROLL_HANDLEAUTOPROCESS();
                        keepState();
                        if (queueutils::RoomInQueue(GLOBALVARIABLES_ALTVREFS[1]).queued > 0) {
                            setprintunit::SetPostingObserver([&](const setprintunit::PostedNote&) { keepState(); });
                            // Record (the queue removed); the deposit's dates as offered; no summary.
                            user.clear();
                            user.clickItem(1);
                            for (int answer = 0; answer < 4; ++answer)
                                user.parse("if alert\nalert button 1\nend\nif dialog 11312\nclick item 1\nend\n"
                                           "if dialog 138\nclick item 2\nend\n");
                            SETPRINTUNIT_JUSTENTER = true;
                            PRINTQUEUEUNIT_PRINTQUEUE(true);
                            SETPRINTUNIT_JUSTENTER = false;
                            setprintunit::SetPostingObserver({});
                        }
                    } catch (const std::exception& e) {
                        std::ofstream(toldFile + "-failure") << e.what() << "\n" << user.describeScreen();
                        code = 4;
                    }
                    platform::test::FailNthWrite(0);
                    std::ofstream out(toldFile);
                    for (std::size_t k = shown; k < platform::ShownAlerts().size(); ++k)
                        for (const std::string& t : platform::ShownAlerts()[k].texts) out << t << "\n";
                    out.close();
                    ::_exit(code);
                }
                int status = 0;
                ::waitpid(pid, &status, 0);
                std::ifstream in(toldFile);
                told.assign(std::istreambuf_iterator<char>(in), {});
                if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
                    std::ifstream failure(toldFile + "-failure");
                    ADD_FAILURE() << "the child ended with status " << status << ": "
                                  << std::string(std::istreambuf_iterator<char>(failure), {}) << "\n" << told;
                }
                fs::remove(toldFile);
                fs::remove(toldFile + "-failure");
            };
            // The whole states: before, after Process All, after each posting,
            // after the pass.
            std::vector<filetree::Files> states{companyFiles()};
            std::string told;
            fs::remove_all(side);
            fs::create_directories(side);
            runChild(-1, true, told);
            ASSERT_FALSE(HasFailure());
            EXPECT_EQ(told.find("could not"), std::string::npos) << told;
            for (int n = 0; fs::exists(side + "/" + std::to_string(n)); ++n) {
                filetree::Files files = filetree::Below(side + "/" + std::to_string(n));
                // (Copied while the pass's journal was open.)
                std::erase_if(files, [](const auto& f) {
                    return f.first.find("Payroll Log") != std::string::npos || f.first == platform::journal::kJournalName ||
                           f.first == platform::journal::kOpenMarkName;
                });
                states.push_back(std::move(files));
            }
            fs::remove_all(side);
            states.push_back(companyFiles());
            ASSERT_EQ(states.size(), 5u) << "before, Process All, two checks, the pass's end\n" << told;
            EXPECT_TRUE(exists(std::string(kCompany) + "/Employee Files ƒ/ACH Transmit File.txt"));
            killtest::PutBack(company, whole);
            ASSERT_EQ(filetree::Differences(companyFiles(), states[0]), std::vector<std::string>{});

            std::vector<int> ends(states.size(), 0);
            for (long long room = 4096; room <= 256 * 1024; room += 4096) {
                SCOPED_TRACE("the disk full after " + std::to_string(room) + " bytes");
                runChild(room, false, told);
                if (HasFatalFailure()) return;
                // The next start undoes what the person was told it would.
                const bool journal = fs::exists(company + "/" + platform::journal::kJournalName);
                EXPECT_EQ(journal, told.find("next start") != std::string::npos) << told;
                if (journal) platform::journal::Recover(company);
                EXPECT_FALSE(fs::exists(company + "/" + platform::journal::kOpenMarkName));
                const filetree::Files now = companyFiles();
                std::size_t state = states.size();
                for (std::size_t k = 0; k < states.size(); ++k)
                    if (filetree::Differences(k == 0 ? now : withoutQueue(now), k == 0 ? states[k] : withoutQueue(states[k]))
                            .empty())
                        state = k;
                if (state == states.size()) {
                    // Named against the nearest whole state.
                    std::vector<std::string> nearest = filetree::Differences(now, states[0]);
                    for (std::size_t k = 1; k < states.size(); ++k) {
                        std::vector<std::string> d = filetree::Differences(withoutQueue(now), withoutQueue(states[k]));
                        if (d.size() < nearest.size()) nearest = std::move(d);
                    }
                    std::string which;
                    for (const std::string& path : nearest) which += " " + path;
                    ADD_FAILURE() << "the files are in no whole state; they differ from the nearest in:" << which << "\n"
                                  << told;
                } else {
                    ++ends[state];
                }
                const bool full = told.find("full") != std::string::npos;
                if (state == 0) {
                    EXPECT_NE(told.find("The disk is full: the checks of this Process All could not all be written, so "
                                        "none of them was added"),
                              std::string::npos)
                        << told;
                } else if (state + 1 < states.size() && !journal) {
                    EXPECT_TRUE(full) << told;
                    EXPECT_NE(told.find("Nothing of it was posted"), std::string::npos) << told;
                    if (told.find("Some checks could not be recorded: the end of the pass could not be written, "
                                  "the disk is full.  Nothing of it was posted; the files are as they were.") !=
                        std::string::npos)
                        ++toldByThePass;
                }
                killtest::PutBack(company, whole);
                if (state + 1 == states.size() && told.find("could not") == std::string::npos) break;
            }
            // Some runs end before Process All, after it and after the pass (the
            // last check's posting empties the queue it then removes). A single
            // posting may write less than one step of 4 KB, so the steps can pass
            // over the state between the two checks.
            EXPECT_GT(ends[0], 0);
            EXPECT_GT(ends[1], 0);
            EXPECT_GT(ends.back(), 0);
            if (sealed) {
                EXPECT_GT(toldByThePass, 0) << "some runs fail as the pass's seals are written";
            }
        }
    });
    user.menu(15001, 20);  // File > Quit
    runToEnd();
}

// A script's wait for a window goes on while a progress dialog works
// (Process All queueing checks, a backup copying files), however long: the
// polls of a working program for a Stop click are not a wait for input.
// The idle limit is set far below the polls each run makes.
TEST_F(PayRunSession, AScriptWaitsForAWindowWhileAProgressDialogWorks) {
    FirstStart();
    user.clickAt(Point{47, 360});  // the Process Payroll tab
    user.popup(kMainListPopupItem, "Active Employees");
    user.then([&] {
        const SmallInt mainWindow = platform::WindowResourceID(EZWindow());
        clickRow(0);
        user.menu(15007, 11);  // Process All
        user.waitAlert().then([&] { user.setIdleLimit(2); }).alertButton(1);
        user.waitAlert().alertButton(1);  // the checks added, told
        // The main window comes back when the three checks are queued.
        user.waitDialog(mainWindow).then([&, mainWindow] {
            EXPECT_EQ(queueutils::ReadQueue(GLOBALVARIABLES_ALTVREFS[1]).size(), 3u);
            user.menu(15001, 18);  // Backup
            user.waitAlert().alertButton(1);  // the note that it was written
            user.waitDialog(mainWindow).then([&] {
                user.setIdleLimit(1000);
                std::error_code ec;
                bool archived = false;
                for (const auto& f : fs::recursive_directory_iterator(home() + "/Documents/Payroll Backups", ec))
                    archived |= f.path().filename() == kBackupArchiveName;
                EXPECT_TRUE(archived);
                user.menu(15001, 20);
                user.expectDialog(1017).alertButton(1);
            });
        });
    });
    runToEnd();
}

// A queued check taken back with the queue window's Edit command is shown on
// the pay-run screen in its queue-editing mode; ending the edit saves it in
// its place and brings the queue window back.
TEST_F(PayRunSession, AQueuedCheckIsEditedOnThePayRunScreen) {
    FirstStart();
    user.clickAt(Point{47, 360});  // the Process Payroll tab
    LongInt grossBefore = 0;
    user.then([&] {
        clickRow(RowOf("Carter, James"));
        user.menu(15007, 3).waitAlert().alertButton(1);  // into the queue, told
        user.clickAt(Point{108, 650});  // the Queue List icon
        user.waitDialog(671).then([&] {
            const auto queued = queueutils::ReadQueue(GLOBALVARIABLES_ALTVREFS[1]);
            ASSERT_EQ(queued.size(), 1u);
            grossBefore = Packed(queued[0].entry.gross);
            const Rect view = (*PRINTQUEUEUNIT_THEQUEUELIST).rView;
            const Rect item = platform::DialogItemRect(PRINTQUEUEUNIT_THEQUEUEWINDOW, 11);
            const SmallInt height = (*PRINTQUEUEUNIT_THEQUEUELIST).cellSize.v;
            user.clickItemAt(11, Point{SmallInt(view.top - item.top + height / 2), SmallInt(view.left - item.left + 8)});
            // The Edit icon, in window coordinates.
            const Rect edit = MYICONUTILS_GETICONLOCATION(15);
            Point at{SmallInt((edit.top + edit.bottom) / 2), SmallInt((edit.left + edit.right) / 2)};
            SetPortWindowPort(GetDialogWindow(PRINTQUEUEUNIT_THEQUEUEWINDOW));
            LocalToGlobal(&at);
            user.clickAt(at);
            user.then([&] {
                EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeWizardPayroll);
                EXPECT_EQ(GLOBALVARIABLES_G_CHECKENTRYEDITTING, 1);
                EXPECT_EQ(TheTabData().title.utf8(), "Carter, James");
                // Five hours of overtime, as on the pay-run screen.
                user.key("tab").type("5").key("tab");
                user.then([&] {
                    EXPECT_TRUE(GLOBALVARIABLES_G_EDITCHECKINQUEUEDATA.edited);
                    user.clickItem(20);  // the end of the edit: saved
                    user.expectDialog(709).alertButton(1);
                    user.waitDialog(671).key("escape");
                    user.then([&] {
                        EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeProcessPayroll);
                        EXPECT_EQ(GLOBALVARIABLES_G_CHECKENTRYEDITTING, 0);
                        const auto saved = queueutils::ReadQueue(GLOBALVARIABLES_ALTVREFS[1]);
                        ASSERT_EQ(saved.size(), 1u);
                        EXPECT_GT(Packed(saved[0].entry.gross), grossBefore);
                        user.menu(15001, 20);
                        user.expectDialog(1017).alertButton(1);
                    });
                });
            });
        });
    });
    try {
        ASSERT_EQ(RunPayroll(), 0);
    } catch (const platform::ScriptFailure& failure) {
        FAIL() << failure.what() << "\n" << user.describeScreen();
    }
    EXPECT_TRUE(user.finished());
}

}  // namespace

// After a month of posted pay runs the Liabilities tab pays the month's
// federal deposit: its stored payment fills the check with what the month
// accrued (income tax, Social Security and Medicare, both shares); the
// verification report finds nothing owed beyond that check; the check,
// printed, is entered in the check register and empties every register it
// pays.
TEST_F(PayRunSession, TheMonthsFederalDepositIsPaidOnTheLiabilitiesTab) {
    run("start-first.script", "12/11/26");
    if (HasFatalFailure()) return;
    NewProcess();
    run("start-again.script", "12/18/26");
    if (HasFatalFailure()) return;

    NewProcess();
    user.clear();
    OpenSampleCompany(user, false);
    const char* const federal[] = {"Federal Income Tax", "Social Security", "Medicare", "Social Security Match",
                                   "Medicare Match"};
    std::vector<LongInt> owed;
    std::size_t entriesBefore = 0;
    std::vector<std::string> difference;
    Steps({
        [&] {
            entriesBefore = registerEntries().size();
            for (const char* name : federal) owed.push_back(LIABILITYREGS_GETLIABBALANCE(Str255(name)));
            user.clickAt(ToolbarTabPoint(kLiabilitiesTab));
        },
        // The 941 deposit (the first stored payment) for December.
        [&] {
            ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeLiabilities);
            user.clickItemAt(kLiabPaymentList, Point{8, 30});
            user.popup(kLiabListPopup, "Master List");
            user.popup(kLiabPeriodPopup, "Month");
            user.popup(kLiabMonthQuarterPopup, "December");
            user.clickItem(kLiabUsePayment);
        },
        // Each register's balance is on the check; the verification report,
        // with the check on screen, finds no difference.
        [&] {
            for (std::size_t k = 0; k < std::size(federal); ++k) {
                SCOPED_TRACE(federal[k]);
                LongInt paid = -1;
                for (const BreakOutRec& row : V9CHECKROUTINES_THEBREAKOUTS)
                    if (V9CHECKROUTINES_RETURNLIABFNAME(row.itemCode).utf8() == federal[k]) paid = row.amount;
                EXPECT_GT(owed[k], 0);
                EXPECT_EQ(paid, owed[k]);
            }
            user.screenshot(testsupport::ScreensFolder("liabilities") + "/session-federal-deposit.png");
            user.clickAt(GlobalCentre(EZWindow(), MYICONUTILS_GETICONLOCATION(kLiabIconVerify)));
            user.waitWindowStarting("Report Preview:").then([&] {
                // Its title bar and close box are clear of the floating toolbar.
                Rect bar{}, title{};
                GetWindowBounds(GetDialogWindow(GLOBALVARIABLES_G_TOOLBARWINDOW), kWindowStructureRgn, &bar);
                GetWindowBounds(REPORTUTILS_PREVWINDOW, kWindowTitleBarRgn, &title);
                EXPECT_GE(title.top, bar.bottom);
                for (PreviewHndl p = GLOBALVARIABLES_FIRSTPREVIEW; p; p = (**p).next) {
                    const std::vector<platform::DrawOp> ops = platform::ListPictureOps((**p).picture);
                    SmallInt line = -1;
                    for (const platform::DrawOp& op : ops)
                        if (op.op == "Text" && op.text == "Difference") line = op.from.v;
                    for (const platform::DrawOp& op : ops)
                        if (op.op == "Text" && op.from.v == line && op.text != "Difference") difference.push_back(op.text);
                }
            });
            user.clickCloseBox();
        },
        // Printed on the company's check form.
        [&] {
            user.clickAt(GlobalCentre(EZWindow(), MYICONUTILS_GETICONLOCATION(kLiabIconPrint)));
            user.waitDialog(kCheckFormDialog).clickItem(kCheckFormOK);
        },
        [&] { user.menu(15001, 20); },
    });
    runToEnd();
    if (HasFatalFailure()) return;

    EXPECT_EQ(difference, std::vector<std::string>{"0.00"});
    LongInt total = 0;
    for (LongInt amount : owed) total += amount;
    const std::vector<V9Register> entries = registerEntries();
    ASSERT_EQ(entries.size(), entriesBefore + 1);
    const auto deposit = std::find_if(entries.begin(), entries.end(),
                                      [](const V9Register& e) { return Str255(e.payee).utf8() == "Internal Revenue"; });
    ASSERT_NE(deposit, entries.end());
    EXPECT_EQ(Packed(deposit->amount), total);
    EXPECT_TRUE(ledgertest::CheckBalancesHold(entries));
    for (const char* name : federal) EXPECT_EQ(LIABILITYREGS_GETLIABBALANCE(Str255(name)), 0) << name;
    EXPECT_EQ(pdfs().size(), 3u);
}
