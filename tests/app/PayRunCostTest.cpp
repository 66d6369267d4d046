// What each check of the real pay run costs on disk does not grow with the
// company: the path a person takes (the Process Payroll tab, Process All,
// the queue's Print All, Record) is played on a generated company of 50
// employees and on one of 200, and the file layer's counts of opens, stats
// and disk steps are read around it and around each posted check. A check
// that looked through the employee folder, or read a file of every employee,
// would cost four times as much in the larger company. The start-up and the
// quit, which go through the employee folder, cost a few looks at each
// employee's files. The same generated company shows Process All whole or
// refused on a nearly full disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/NewPrefsPasswords.h"
#include "app/Program.h"
#include "bench/BenchCompany.h"
#include "company/DiskUtils.h"
#include "payrun/ProcessPayrollHours.h"
#include "payrun/QueueUtils.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/FileCounts.h"
#include "platform/Journal.h"
#include "platform/KeptCopies.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/Seal.h"
#include "platform/ScriptedUser.h"
#include "platform/WorkCounts.h"

namespace {

using platform::FileCounts;

FileCounts Minus(const FileCounts& a, const FileCounts& b) {
    return FileCounts{a.opens - b.opens, a.stats - b.stats, a.diskSteps - b.diskSteps, a.bytesRead - b.bytesRead};
}

std::string Text(const FileCounts& c) {
    return std::to_string(c.opens) + " opens, " + std::to_string(c.stats) + " stats, " +
           std::to_string(c.diskSteps) + " disk steps";
}

// HOME as it was, put back when this goes: a company's scratch home stands
// in for it meanwhile.
struct HomeBack {
    std::string path;
    bool had;
    HomeBack() {
        const char* home = std::getenv("HOME");
        had = home != nullptr;
        if (home) path = home;
    }
    ~HomeBack() { had ? setenv("HOME", path.c_str(), 1) : unsetenv("HOME"); }
};

// A new process's state on the run's date `day`: its clock at nine in the
// morning, PAYROLL_RUN_DATE set to it. False without the resource file.
bool NewProcessOn(LongWord day) {
    platform::ResetForTesting();
    GLOBALVARIABLES_RESETALL();
    if (platform::OpenApplicationResFile(PAYROLL_RESOURCE_FILE) <= 0) return false;
    initutils::SetInstallationFolderForTesting(
        std::filesystem::path(PAYROLL_STARTING_DATA).parent_path().string());
    newprefs::SetFastPasswordHashingForTesting(true);
    DateTimeRec d{};
    SecondsToDate(day, &d);
    platform::SetClockForTesting(platform::MacSeconds(d.year, d.month, d.day, 9, 0, 0));
    char runDate[16];
    std::snprintf(runDate, sizeof runDate, "%02d/%02d/%02d", d.month % 100, d.day % 100, d.year % 100);
    setenv("PAYROLL_RUN_DATE", runDate, 1);
    return true;
}

// Process All on the Process Payroll tab, dated 01/02/26.
const char* const kProcessAll = R"(
click at 360 47
wait window "Sample Company [ Process Payroll ]"
menu 15007 5
wait dialog 670
key tab
type "01/02/26"
key tab
type "01/02/26"
click item 1
click at 85 170
menu 15007 11
wait alert
alert button 1
if alert "added by Process All"
alert button 1
end
wait window "Sample Company [ Process Payroll ]"
)";

// The queue's Print All, up to the question whether the checks printed well.
const char* const kPrintAll = R"(
click at 650 108
wait dialog 671
click at 328 163
wait dialog 670
key tab
type "01/02/26"
key tab
type "01/02/26"
click item 1
wait dialog 138
key escape
wait dialog 677
)";

// The checks recorded.
const char* const kRecord = R"(
click item 1
)";

// The quit (after the counts are read).
const char* const kQuit = R"(
menu 15001 20
if alert "Direct Deposit file"
alert button 1
end
if alert 1059 "A backup for this date already exists"
alert button 2
end
if alert "The backup was not made"
alert button 1
end
)";

struct RunCounts {
    std::string error;
    int checks = 0;
    FileCounts path;                     // from the Process Payroll tab to the end of Record
    FileCounts processAll, printAll, record;
    FileCounts mostForOneCheck;          // the most one check of Record cost (the first left out)
    double processAllBytes = 0;          // what Process All wrote (the process's bytes written)
    FileCounts startUp;                  // from the program's start to the Employees tab
    FileCounts quit;                     // the quit with the day's backup
    // The steps through the pass's lists of checks (platform/WorkCounts.h).
    long processAllSteps = 0, printAllSteps = 0, recordSteps = 0;
    long mostStepsForOneCheck = 0;       // the most one check of Record took (the first left out)
    // The slots of the file layer's tables of look-ups gone through as they
    // were forgotten (platform/WorkCounts.h).
    long processAllSlots = 0, printAllSlots = 0, recordSlots = 0;
    long mostSlotsForOneCheck = 0;       // the most one check of Record went through (the first left out)
};

FileCounts Most(const FileCounts& a, const FileCounts& b) {
    return FileCounts{std::max(a.opens, b.opens), std::max(a.stats, b.stats), std::max(a.diskSteps, b.diskSteps),
                      std::max(a.bytesRead, b.bytesRead)};
}

// A generated company of `employees` paid through the program's commands for
// the week of 2 January 2026.
RunCounts PayRun(int employees) {
    RunCounts out;
    const HomeBack homeBack;
    benchcompany::Company c;
    if (!benchcompany::InstallStartingData(c) || !benchcompany::OpenForPayRun(c)) return out.error = c.error, out;
    GLOBALVARIABLES_CHECKNUMBER = benchcompany::kFirstCheckNumber;
    if (!benchcompany::MakeEmployees(c, employees)) return out.error = c.error, out;
    DISKUTILS_NEWCLOSEFILE();
    // The menus the company was opened with go with the state they belong to.
    DisposeMenu(GLOBALVARIABLES_NEWP7MENUS[8]);
    DisposeMenu(GLOBALVARIABLES_THEMENU[10]);

    if (!NewProcessOn(LongWord(platform::MacSeconds(2026, 1, 2, 1, 1, 1)))) return out.error = "no resource file", out;

    FileCounts start, afterProcessAll, afterPrintAll, afterRecord, lastCheck;
    long stepsAtStart = 0, stepsAfterProcessAll = 0, stepsAfterPrintAll = 0, stepsAfterRecord = 0, stepsAtLastCheck = 0;
    long slotsAtStart = 0, slotsAfterProcessAll = 0, slotsAfterPrintAll = 0, slotsAfterRecord = 0, slotsAtLastCheck = 0;
    double writtenAtStart = 0;
    setprintunit::SetPostingObserver([&](const setprintunit::PostedNote&) {
        const FileCounts now = platform::FileCountsSoFar();
        const long steps = platform::ListStepsSoFar();
        const long slots = platform::LookupSlotsSoFar();
        if (out.checks > 0) {
            out.mostForOneCheck = Most(out.mostForOneCheck, Minus(now, lastCheck));
            out.mostStepsForOneCheck = std::max(out.mostStepsForOneCheck, steps - stepsAtLastCheck);
            out.mostSlotsForOneCheck = std::max(out.mostSlotsForOneCheck, slots - slotsAtLastCheck);
        }
        lastCheck = now;
        stepsAtLastCheck = steps;
        slotsAtLastCheck = slots;
        ++out.checks;
    });
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    user.clear();
    user.setIdleLimit(10000000);  // the backup at the quit looks for input once a file
    user.parse(benchcompany::kStartScript);
    user.waitWindow("Sample Company [ Employees ]").then([&] {
        start = platform::FileCountsSoFar();
        stepsAtStart = platform::ListStepsSoFar();
        slotsAtStart = platform::LookupSlotsSoFar();
        writtenAtStart = benchcompany::BytesWritten();
    });
    user.parse(kProcessAll);
    user.then([&] {
        afterProcessAll = platform::FileCountsSoFar();
        stepsAfterProcessAll = platform::ListStepsSoFar();
        slotsAfterProcessAll = platform::LookupSlotsSoFar();
        out.processAllBytes = benchcompany::BytesWritten() - writtenAtStart;
    });
    user.parse(kPrintAll);
    user.then([&] {
        afterPrintAll = lastCheck = platform::FileCountsSoFar();
        stepsAfterPrintAll = stepsAtLastCheck = platform::ListStepsSoFar();
        slotsAfterPrintAll = slotsAtLastCheck = platform::LookupSlotsSoFar();
    });
    user.parse(kRecord);
    user.then([&] {
        afterRecord = platform::FileCountsSoFar();
        stepsAfterRecord = platform::ListStepsSoFar();
        slotsAfterRecord = platform::LookupSlotsSoFar();
    });
    user.parse(kQuit);
    int result = -1;
    const FileCounts begin = platform::FileCountsSoFar();
    try {
        result = RunPayroll();
    } catch (const std::exception& e) {
        out.error = std::string("the run stopped: ") + e.what() + "\n" + user.describeScreen();
    }
    const FileCounts end = platform::FileCountsSoFar();
    setprintunit::SetPostingObserver(nullptr);
    unsetenv("PAYROLL_RUN_DATE");
    platform::ResetForTesting();  // what the run registered (its icons) goes, as at a process's end
    if (out.error.empty() && result != 0) out.error = "the program ended with " + std::to_string(result);
    if (out.error.empty() && !user.finished()) out.error = "the script was not played to its end";
    out.path = Minus(afterRecord, start);
    out.processAll = Minus(afterProcessAll, start);
    out.printAll = Minus(afterPrintAll, afterProcessAll);
    out.record = Minus(afterRecord, afterPrintAll);
    out.startUp = Minus(start, begin);
    out.quit = Minus(end, afterRecord);
    out.processAllSteps = stepsAfterProcessAll - stepsAtStart;
    out.printAllSteps = stepsAfterPrintAll - stepsAfterProcessAll;
    out.recordSteps = stepsAfterRecord - stepsAfterPrintAll;
    out.processAllSlots = slotsAfterProcessAll - slotsAtStart;
    out.printAllSlots = slotsAfterPrintAll - slotsAfterProcessAll;
    out.recordSlots = slotsAfterRecord - slotsAfterPrintAll;
    return out;
}

TEST(PayRunCost, EachCheckCostsTheSameInACompanyFourTimesAsLarge) {
    // The company's files count as changed well before the run reads them,
    // as a real pay run's were (what a pass or a check reads more than once
    // is then read once).
    platform::SetKeptCopiesReadLaterForTesting(int64_t(5) * 1000000000);
    struct ReadsBack {
        ~ReadsBack() { platform::SetKeptCopiesReadLaterForTesting(0); }
    } readsBack;
    const RunCounts small = PayRun(50);
    ASSERT_EQ(small.error, "");
    ASSERT_EQ(small.checks, 50);
    const RunCounts large = PayRun(200);
    ASSERT_EQ(large.error, "");
    ASSERT_EQ(large.checks, 200);

    // Each recorded check after the first (which begins the pass's journal)
    // costs the same at both sizes.
    const FileCounts a = small.mostForOneCheck, b = large.mostForOneCheck;
    EXPECT_EQ(b.opens, a.opens) << "the most a recorded check cost: 50 employees " << Text(a) << "; 200 " << Text(b);
    EXPECT_EQ(b.stats, a.stats) << "50 employees " << Text(a) << "; 200 " << Text(b);
    EXPECT_EQ(b.diskSteps, a.diskSteps) << "50 employees " << Text(a) << "; 200 " << Text(b);
    // Nor the bytes it reads (no file a check reads whole grows with the
    // company: not the queue, not a register).
    EXPECT_GT(a.bytesRead, 0);
    EXPECT_EQ(b.bytesRead, a.bytesRead) << "bytes a recorded check read: 50 employees " << a.bytesRead << "; 200 "
                                        << b.bytesRead;

    // Nor does a check's work in memory grow with the company: the print
    // pass asks a check about the earlier checks of the pass for the same
    // employee only (here there are none), not going through every earlier
    // check of the pass, a posting does not go through the checks the run
    // posted before it, and Process All finds the employee it moved the
    // list's selection to without looking at every row above him, nor does
    // drawing or highlighting his row (in Process All and as Record takes
    // each check off the queue's list) add up the lengths of every row above
    // it to find where its data start (platform/WorkCounts.h counts the
    // steps).
    EXPECT_EQ(large.mostStepsForOneCheck, small.mostStepsForOneCheck)
        << "the most steps through the pass's checks a recorded check took: 50 employees "
        << small.mostStepsForOneCheck << "; 200 " << large.mostStepsForOneCheck;
    struct Steps {
        const char* name;
        long RunCounts::*steps;
    };
    for (const Steps& s : {Steps{"Process All", &RunCounts::processAllSteps},
                           Steps{"Print All", &RunCounts::printAllSteps}, Steps{"Record", &RunCounts::recordSteps}}) {
        // (Give or take ten steps taken once whatever the size: the last
        // check of Process All moves the selection no further.)
        const long x = small.*s.steps, y = large.*s.steps;
        EXPECT_LE(y * 50, (x + 10) * 200) << s.name << ": 50 employees " << x << " steps through the pass's lists; "
                                          << "200 employees " << y;
    }

    // Nor does forgetting what the file layer looked up, which every change
    // of a file does, cost more a check: it goes through the slots of what
    // was looked up since the last change, not through every slot its tables
    // grew to in a run of look-ups over every employee's files.
    EXPECT_EQ(large.mostSlotsForOneCheck, small.mostSlotsForOneCheck)
        << "the most slots of the look-ups forgotten a recorded check went through: 50 employees "
        << small.mostSlotsForOneCheck << "; 200 " << large.mostSlotsForOneCheck;
    for (const Steps& s : {Steps{"Process All", &RunCounts::processAllSlots},
                           Steps{"Print All", &RunCounts::printAllSlots}, Steps{"Record", &RunCounts::recordSlots}}) {
        const long x = small.*s.steps, y = large.*s.steps;
        EXPECT_GT(x, 0) << s.name;
        EXPECT_LE(y * 50, x * 200) << s.name << ": 50 employees " << x << " slots of the look-ups forgotten; 200 "
                                   << "employees " << y;
    }

    // Each step of the path costs no more a check in the larger company (what
    // a step costs once, whatever the size, weighs less there).
    struct Step {
        const char* name;
        FileCounts RunCounts::*counts;
    };
    for (const Step& s : {Step{"the whole path", &RunCounts::path}, Step{"Process All", &RunCounts::processAll},
                          Step{"Print All", &RunCounts::printAll}, Step{"Record", &RunCounts::record}}) {
        const FileCounts& x = small.*s.counts;
        const FileCounts& y = large.*s.counts;
        const std::string both = std::string(s.name) + ": 50 employees " + Text(x) + "; 200 employees " + Text(y);
        EXPECT_LE(y.opens * 50, x.opens * 200) << both;
        EXPECT_LE(y.stats * 50, x.stats * 200) << both;
        EXPECT_LE(y.diskSteps * 50, x.diskSteps * 200) << both;
    }
    // Nor does Process All write more bytes a check: adding a check to the
    // payroll queue does not write the queue's whole map again.
    EXPECT_LE(large.processAllBytes * 50, small.processAllBytes * 200)
        << "Process All wrote " << small.processAllBytes << " bytes for 50 checks, " << large.processAllBytes
        << " for 200";

    // The start-up and the quit with its backup look at each employee's files
    // (his employee file and his pay history, each with its companion) a few
    // times in all, not once more for every step that goes through the
    // employee folder: what one more employee costs them. Process All loads
    // each employee once: his files are read once for it, not once more for
    // each of his items or for each check of the file's type; Print All reads
    // his pay history once a check, not once more for the stub and once more
    // for the question about checks of the same date, nor for each of the
    // stub's columns; it looks for damaged checks with the queue's forks
    // opened once for the whole queue, not twice for each entry, and reads a
    // check's entry with one opening of the data fork (10 opens for each
    // employee more before). Record posts a check that pass printed without
    // looking at its registers and pay history again, as its print did just
    // before (32 opens and 132 stats for each employee more before).
    // (Each change of a file looks at the folders on its way for a link.)
    struct Whole {
        const char* name;
        FileCounts RunCounts::*counts;
        long opens, stats;  // at most, for each employee more
    };
    for (const Whole& w :
         {Whole{"the start-up", &RunCounts::startUp, 12, 17}, Whole{"the quit", &RunCounts::quit, 7, 7},
          Whole{"Process All", &RunCounts::processAll, 10, 36}, Whole{"Print All", &RunCounts::printAll, 7, 27},
          Whole{"Record", &RunCounts::record, 25, 115}}) {
        const FileCounts& x = small.*w.counts;
        const FileCounts& y = large.*w.counts;
        const std::string both = std::string(w.name) + ": 50 employees " + Text(x) + "; 200 employees " + Text(y);
        EXPECT_LE(y.opens - x.opens, w.opens * 150) << both;
        EXPECT_LE(y.stats - x.stats, w.stats * 150) << both;
    }
}

// ---- What the start reads of the registers --------------------------------------

// A Friday of 2026 (week 1: 2 January), at one past one.
LongWord WeekDate(int week) {
    return LongWord(platform::MacSeconds(2026, 1, 2, 1, 1, 1) + int64_t(week - 1) * 7 * 86400);
}

// The generated company of `employees` before the run of `week` of a weekly
// year, each employee's pay history holding the checks of the weeks before
// (his sample's, posted through the program's posting), kept once with a
// check register and liability registers of each of `rows` paycheck rows
// dated through the year up to the day before the run: the home of each
// length is kept beside the company's, by length.
std::string MakeRegisters(benchcompany::Company& c, int employees, int week, const std::vector<std::size_t>& rows,
                          std::map<std::size_t, std::string>& homes) {
    if (!benchcompany::InstallStartingData(c) || !benchcompany::OpenForPayRun(c)) return c.error;
    for (int w = 1; w < week; ++w) {
        GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = WeekDate(w);
        for (const char* sample : benchcompany::kSampleEmployees) {
            if (std::string e = benchcompany::LoadAndCalculate(c, Str255(sample)); !e.empty()) return e;
            PROCESSPAYROLL_SAVEDEFAULTHOURS();
            if (!SETPRINTUNIT_POSTCHECK()) return std::string(sample) + ": a check was not posted";
        }
    }
    DISKUTILS_NEWCLOSEFILE();
    GLOBALVARIABLES_CHECKNUMBER = benchcompany::kFirstCheckNumber;
    if (!benchcompany::MakeEmployees(c, employees)) return c.error;
    c.pristine = benchcompany::TakeSnapshot(c);
    benchcompany::gLiabilityRows.clear();
    benchcompany::gLastEntryDate = WeekDate(week) - 86400;
    for (std::size_t n : rows) {
        if (std::string e = benchcompany::GrowRegister(c, n); !e.empty()) return e;
        DISKUTILS_NEWCLOSEFILE();
        const std::string copy = c.home + ".rows-" + std::to_string(n);
        std::error_code ec;
        std::filesystem::copy(c.home, copy, std::filesystem::copy_options::recursive, ec);
        if (ec) return "the home was not kept: " + ec.message();
        homes[n] = copy;
    }
    DisposeMenu(GLOBALVARIABLES_NEWP7MENUS[8]);
    DisposeMenu(GLOBALVARIABLES_THEMENU[10]);
    return std::string();
}

// The program started afresh (a new process's state on the run's date of
// `week`) on the home kept at `kept`, played to the Employees tab and quit:
// what the file layer did from its start to the Employees tab, and the most
// bytes one read brought in meanwhile.
std::string StartOn(const benchcompany::Company& c, const std::string& kept, int week, FileCounts& startUp,
                    long long& mostAtOnce) {
    std::error_code ec;
    std::filesystem::remove_all(c.home, ec);
    if (!ec) std::filesystem::copy(kept, c.home, std::filesystem::copy_options::recursive, ec);
    if (ec) return "the home was not put back: " + ec.message();
    if (!NewProcessOn(WeekDate(week))) return "no resource file";

    FileCounts atTab;
    long long most = 0;
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    user.clear();
    user.setIdleLimit(10000000);
    user.parse(benchcompany::kStartScript);
    user.waitWindow("Sample Company [ Employees ]").then([&] {
        atTab = platform::FileCountsSoFar();
        most = platform::LargestReadSinceMark();
    });
    user.parse(kQuit);
    std::string error;
    int result = -1;
    const FileCounts begin = platform::FileCountsSoFar();
    platform::MarkLargestRead();
    try {
        result = RunPayroll();
    } catch (const std::exception& e) {
        error = std::string("the run stopped: ") + e.what() + "\n" + user.describeScreen();
    }
    unsetenv("PAYROLL_RUN_DATE");
    platform::ResetForTesting();
    if (error.empty() && result != 0) error = "the program ended with " + std::to_string(result);
    if (error.empty() && !user.finished()) error = "the script was not played to its end";
    startUp = Minus(atTab, begin);
    mostAtOnce = most;
    return error;
}

// The start (the company opened, the login, the payment history of the
// year's liabilities, the Employees tab) on a check register and liability
// registers of 300 paychecks, and of 1,200 (all of the year the payment
// history shows): the registers are looked through a block at a time, never
// read whole, so that the most the start reads at once, and so holds of
// them, is the same at both lengths.
TEST(StartCost, TheStartReadsTheRegistersABlockAtATime) {
    const HomeBack homeBack;
    constexpr std::size_t kShort = 300, kLong = 1200;
    constexpr int kWeek = 2;
    std::map<std::size_t, std::string> homes;
    struct HomesGo {
        std::map<std::size_t, std::string>& homes;
        ~HomesGo() {
            std::error_code ec;
            for (const auto& [n, path] : homes) std::filesystem::remove_all(path, ec);
        }
    } homesGo{homes};
    benchcompany::Company c;
    ASSERT_EQ(MakeRegisters(c, 6, kWeek, {kShort, kLong}, homes), "");

    FileCounts shortStart, longStart;
    long long shortMost = 0, longMost = 0;
    ASSERT_EQ(StartOn(c, homes[kShort], kWeek, shortStart, shortMost), "");
    ASSERT_EQ(StartOn(c, homes[kLong], kWeek, longStart, longMost), "");
    const std::string both = "300 paychecks: " + Text(shortStart) + ", " + std::to_string(shortStart.bytesRead) +
                             " bytes read, at most " + std::to_string(shortMost) + " at once; 1,200: " +
                             Text(longStart) + ", " + std::to_string(longStart.bytesRead) + " bytes read, at most " +
                             std::to_string(longMost) + " at once";
    EXPECT_EQ(longMost, shortMost) << both;
}

// The seals a posted check writes cost what the check writes: the bytes
// checksummed to seal the files it changes are the same with a check
// register and liability registers of 30 paychecks and of 1,200 (an append
// checksums the bytes it adds, a change in place the blocks it touches),
// never the year the files hold.
TEST(PostingCost, TheBytesSealedForAPostedCheckAreTheSameInAShortAndALongYear) {
    struct Sealing {
        Sealing() { platform::seal::SetEnabledForTesting(true); }
        ~Sealing() { platform::seal::UseTheSettingForTesting(); }
    } sealing;
    const HomeBack homeBack;
    benchcompany::Company c;
    ASSERT_TRUE(benchcompany::InstallStartingData(c) && benchcompany::OpenForPayRun(c)) << c.error;
    c.pristine = benchcompany::TakeSnapshot(c);
    benchcompany::gLiabilityRows.clear();
    std::map<std::size_t, uint64_t> sealed;
    for (const std::size_t rows : {std::size_t(30), std::size_t(1200)}) {
        SCOPED_TRACE(rows);
        ASSERT_EQ(benchcompany::GrowRegister(c, rows), "");
        // (The first check of each seals whatever the growing left unsealed.)
        for (const int week : {50, 51}) {
            GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = WeekDate(week);
            ASSERT_EQ(benchcompany::LoadAndCalculate(c, Str255("Carter, James")), "");
            PROCESSPAYROLL_SAVEDEFAULTHOURS();
            platform::seal::ResetCounters();
            ASSERT_TRUE(SETPRINTUNIT_POSTCHECK());
            sealed[rows] = platform::seal::BytesSealed();
        }
    }
    EXPECT_GT(sealed[30], 0u);
    EXPECT_EQ(sealed[1200], sealed[30]) << "bytes checksummed to seal a posted check: " << sealed[30]
                                        << " with 30 paychecks in the registers, " << sealed[1200] << " with 1,200";
    DISKUTILS_NEWCLOSEFILE();
    DisposeMenu(GLOBALVARIABLES_NEWP7MENUS[8]);
    DisposeMenu(GLOBALVARIABLES_THEMENU[10]);
}


// Process All for a generated company of 24 employees on a disk that has
// room for a few more kilobytes, at every size left in steps of 2 KB until
// the whole run fits: each run adds all 24 checks to the payroll queue or
// none of them, leaves no journal for the next start, and a run that added
// none says that the disk is full, in each of its messages.
TEST(ProcessAllOnAFullDisk, AllChecksOrNoneAreQueuedAtEverySizeLeftAndTheFullDiskIsNamed) {
    constexpr std::size_t kEmployees = 24;
    const HomeBack homeBack;
    benchcompany::Company c;
    ASSERT_TRUE(benchcompany::InstallStartingData(c) && benchcompany::OpenForPayRun(c)) << c.error;
    GLOBALVARIABLES_CHECKNUMBER = benchcompany::kFirstCheckNumber;
    ASSERT_TRUE(benchcompany::MakeEmployees(c, int(kEmployees))) << c.error;
    DISKUTILS_NEWCLOSEFILE();
    DisposeMenu(GLOBALVARIABLES_NEWP7MENUS[8]);
    DisposeMenu(GLOBALVARIABLES_THEMENU[10]);
    c.pristine = benchcompany::TakeSnapshot(c);
    struct Outcome {
        std::size_t queued = 0;
        bool journal = false;
        std::string told;  // the alerts of Process All
    };
    // Process All with room bytes left on the disk (-1: no limit).
    const auto processAll = [&](long long room) {
        Outcome out;
        benchcompany::PutBack(c);
        if (!NewProcessOn(LongWord(platform::MacSeconds(2026, 1, 2, 1, 1, 1)))) {
            ADD_FAILURE() << "no resource file";
            return out;
        }
        platform::ScriptedUser& user = platform::ScriptedUser::Get();
        user.clear();
        user.setIdleLimit(10000000);
        user.parse(benchcompany::kStartScript);
        user.waitWindow("Sample Company [ Employees ]");
        const std::string process(kProcessAll);
        const std::size_t menu = process.find("menu 15007 11");
        user.parse(process.substr(0, menu).c_str());
        std::size_t shown = 0;
        user.then([&] {
            shown = platform::ShownAlerts().size();
            platform::test::FillDiskAfterBytes(room);
        });
        user.parse("menu 15007 11\nwait alert\nalert button 1\n"
                   "if alert\nalert button 1\nend\nif alert\nalert button 1\nend\n"
                   "wait window \"Sample Company [ Process Payroll ]\"\n");
        user.then([&] {
            platform::test::FillDiskAfterBytes(-1);
            out.queued = queueutils::ReadQueue(GLOBALVARIABLES_ALTVREFS[1]).size();
            const std::filesystem::path company =
                std::filesystem::path(platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[1])).parent_path();
            out.journal = std::filesystem::exists(company / platform::journal::kJournalName) ||
                          std::filesystem::exists(company / platform::journal::kOpenMarkName);
            for (std::size_t k = shown + 1; k < platform::ShownAlerts().size(); ++k)
                for (const std::string& t : platform::ShownAlerts()[k].texts) out.told += t + "\n";
        });
        // (The quit asks whether to leave the queued checks unprinted.)
        std::string quit(kQuit);
        quit.insert(quit.find("menu 15001 20\n") + 14, "if alert 1017\nalert button 1\nend\n");
        user.parse(quit.c_str());
        try {
            EXPECT_EQ(RunPayroll(), 0);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << user.describeScreen();
        }
        EXPECT_TRUE(user.finished());
        platform::ResetForTesting();
        unsetenv("PAYROLL_RUN_DATE");
        return out;
    };
    // A run that queues every check says so, and nothing else; one refused
    // never says that anything was written.
    const std::string added =
        "The payroll queue was written: " + std::to_string(kEmployees) + " checks added by Process All, in ";
    const Outcome whole = processAll(-1);
    ASSERT_EQ(whole.queued, kEmployees) << whole.told;
    EXPECT_EQ(whole.told.rfind(added, 0), 0u) << whole.told;
    EXPECT_EQ(whole.told.find('\n'), whole.told.size() - 1) << whole.told;
    int refused = 0, toldByTheQueue = 0;
    for (long long room = 2048;; room += 2048) {
        SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
        const Outcome run = processAll(room);
        if (HasFatalFailure()) return;
        EXPECT_FALSE(run.journal);
        EXPECT_TRUE(run.queued == 0 || run.queued == kEmployees) << run.queued << " checks queued\n" << run.told;
        if (run.queued == kEmployees) {
            EXPECT_EQ(run.told, whole.told);
            break;
        }
        ++refused;
        EXPECT_EQ(run.told.find("was written"), std::string::npos) << run.told;
        EXPECT_NE(run.told.find("The disk is full: the checks of this Process All could not all be written, so none "
                                "of them was added: the payroll queue is as it was before Process All."),
                  std::string::npos)
            << run.told;
        // Every message of the run names the full disk.
        if (run.told.find("Error #-34 (the disk is full) while writing the queue file.") != std::string::npos)
            ++toldByTheQueue;
        for (std::size_t at = 0; (at = run.told.find("Error #", at)) != std::string::npos; ++at)
            EXPECT_EQ(run.told.compare(at, 36, "Error #-34 (the disk is full) while "), 0) << run.told;
        ASSERT_LT(room, 1024 * 1024) << "the run fits in a megabyte";
    }
    EXPECT_GT(refused, 8) << "the sizes that refuse the run reach past 16 KB";
    EXPECT_GT(toldByTheQueue, 0) << "some runs stop at the write of the queue's file";
}

}  // namespace
