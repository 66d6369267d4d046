// What each check of the real pay run costs on disk does not grow with the
// company: the path a person takes (the Process Payroll tab, Process All,
// the queue's Print All, Record) is played on a generated company of 50
// employees and on one of 200, and the file layer's counts of opens, stats
// and disk steps are read around it and around each posted check. A check
// that looked through the employee folder, or read a file of every employee,
// would cost four times as much in the larger company. The start-up and the
// quit, which go through the employee folder, cost a few looks at each
// employee's files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/NewPrefsPasswords.h"
#include "app/Program.h"
#include "bench/BenchCompany.h"
#include "company/DiskUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/FileCounts.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"

namespace {

using platform::FileCounts;

FileCounts Minus(const FileCounts& a, const FileCounts& b) {
    return FileCounts{a.opens - b.opens, a.stats - b.stats, a.diskSteps - b.diskSteps};
}

std::string Text(const FileCounts& c) {
    return std::to_string(c.opens) + " opens, " + std::to_string(c.stats) + " stats, " +
           std::to_string(c.diskSteps) + " disk steps";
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
};

FileCounts Most(const FileCounts& a, const FileCounts& b) {
    return FileCounts{std::max(a.opens, b.opens), std::max(a.stats, b.stats), std::max(a.diskSteps, b.diskSteps)};
}

// A generated company of `employees` paid through the program's commands for
// the week of 2 January 2026.
RunCounts PayRun(int employees) {
    RunCounts out;
    // (The company's scratch home stands in for HOME while it lives.)
    const char* home = std::getenv("HOME");
    struct HomeBack {
        std::string path;
        bool had;
        ~HomeBack() { had ? setenv("HOME", path.c_str(), 1) : unsetenv("HOME"); }
    } homeBack{home ? home : "", home != nullptr};
    benchcompany::Company c;
    if (!benchcompany::InstallStartingData(c) || !benchcompany::OpenForPayRun(c)) return out.error = c.error, out;
    GLOBALVARIABLES_CHECKNUMBER = benchcompany::kFirstCheckNumber;
    if (!benchcompany::MakeEmployees(c, employees)) return out.error = c.error, out;
    DISKUTILS_NEWCLOSEFILE();
    // The menus the company was opened with go with the state they belong to.
    DisposeMenu(GLOBALVARIABLES_NEWP7MENUS[8]);
    DisposeMenu(GLOBALVARIABLES_THEMENU[10]);

    // A new process's state on the run's date.
    platform::ResetForTesting();
    GLOBALVARIABLES_RESETALL();
    if (platform::OpenApplicationResFile(PAYROLL_RESOURCE_FILE) <= 0) return out.error = "no resource file", out;
    initutils::SetInstallationFolderForTesting(
        std::filesystem::path(PAYROLL_STARTING_DATA).parent_path().string());
    newprefs::SetFastPasswordHashingForTesting(true);
    platform::SetClockForTesting(platform::MacSeconds(2026, 1, 2, 9, 0, 0));
    setenv("PAYROLL_RUN_DATE", "01/02/26", 1);

    FileCounts start, afterProcessAll, afterPrintAll, afterRecord, lastCheck;
    double writtenAtStart = 0;
    setprintunit::SetPostingObserver([&](const setprintunit::PostedNote&) {
        const FileCounts now = platform::FileCountsSoFar();
        if (out.checks > 0) out.mostForOneCheck = Most(out.mostForOneCheck, Minus(now, lastCheck));
        lastCheck = now;
        ++out.checks;
    });
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    user.clear();
    user.setIdleLimit(10000000);  // the backup at the quit looks for input once a file
    user.parse(benchcompany::kStartScript);
    user.waitWindow("Sample Company [ Employees ]").then([&] {
        start = platform::FileCountsSoFar();
        writtenAtStart = benchcompany::BytesWritten();
    });
    user.parse(kProcessAll);
    user.then([&] {
        afterProcessAll = platform::FileCountsSoFar();
        out.processAllBytes = benchcompany::BytesWritten() - writtenAtStart;
    });
    user.parse(kPrintAll);
    user.then([&] { afterPrintAll = lastCheck = platform::FileCountsSoFar(); });
    user.parse(kRecord);
    user.then([&] { afterRecord = platform::FileCountsSoFar(); });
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
    return out;
}

TEST(PayRunCost, EachCheckCostsTheSameInACompanyFourTimesAsLarge) {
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
    // each of his items or for each check of the file's type.
    struct Whole {
        const char* name;
        FileCounts RunCounts::*counts;
        long opens, stats;  // at most, for each employee more
    };
    for (const Whole& w :
         {Whole{"the start-up", &RunCounts::startUp, 12, 17}, Whole{"the quit", &RunCounts::quit, 7, 7},
          Whole{"Process All", &RunCounts::processAll, 10, 33}}) {
        const FileCounts& x = small.*w.counts;
        const FileCounts& y = large.*w.counts;
        const std::string both = std::string(w.name) + ": 50 employees " + Text(x) + "; 200 employees " + Text(y);
        EXPECT_LE(y.opens - x.opens, w.opens * 150) << both;
        EXPECT_LE(y.stats - x.stats, w.stats * 150) << both;
    }
}

}  // namespace
