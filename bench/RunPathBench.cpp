// How fast the pay run a person runs is, through the program's own commands,
// against copying the company's files.
//
// The generated company of 1,000 employees (bench/BenchCompany.h; set
// PAYROLL_BENCH_EMPLOYEES for another size, e.g. 3000) is made once for each
// of three weeks of a weekly year: week 1 (2 January 2026, empty pay
// histories and registers), week 26 (26 June: 25 weekly checks in every pay
// history, 25 a head in the check register and in each liability register)
// and week 52 (25 December: 51 of them), each employee's hours of his last
// check kept as Process All keeps them. Each pass starts from that week's
// files in a process of its own (this program started again, which starts
// the program's code as a new process does: bench/ChildPass.h), enters the
// program by the routine its main() calls without the window
// (mainjob::RunHeadless, with the quit as the script handed to it: the
// settings checked, the resources opened, the run's date and the pay
// histories read first, app/MainJob.h), and plays what a person does after
// the start: the Process Payroll tab, Check Options dated with the run's date,
// the first employee of the list and Process > Process All Employees (every
// check calculated and queued), the queue's Print All (the checks printed to
// a PDF), the printed checks recorded, File > Quit with the day's backup.
//
//   BM_RealPayRun/<week>   that path, timed from the Process Payroll tab to
//       the end of the quit, against, measured in the same pass, the
//       company's folder copied with one fsync per file (the mean of two
//       copies). Counters:
//       ratio_vs_copy_and_fsync (target: at most 3), run_s, copy_fsync_s,
//       cpu_s (the processor time the process spent in the run, user and
//       system; with PAYROLL_DISK_FLUSH=off the run's own work, steadier
//       than run_s on a busy machine), cpu_ms/check (the same a posted
//       check, in milliseconds: what stays the same from 1,000 employees to
//       5,000 when nothing a check does grows with the company) and
//       cpu_ms/check_process_all, _print, _record, _quit (each step's share
//       of it: Process All, the queue's Print All, the record pass, the quit
//       with the day's backup),
//       checks (every employee's check posted), fsyncs/check,
//       MB_written (the bytes the process wrote while the run ran),
//       opens and stats (the open and stat calls of the program's own code,
//       a count per run),
//       peak_rss_mb (the highest resident set of the pass's process, from
//       the start to the end of the quit, in MB of 1,000,000 bytes: the
//       program's own memory, not the harness's, which holds the company's
//       making; the login checks the password at the program's own cost,
//       as a person's start does).
//   BM_RealStart/<week>    the start alone, weeks 1 and 52: the program
//       started on the week's files, timed from its start to the Employees
//       tab (the questions of the start answered, the login, the payment
//       summary shown and closed), then File > Quit with the day's backup.
//       Counters start_s and peak_rss_mb (the highest resident set of the
//       pass's process up to the Employees tab).
//
// No question may be left unanswered: the scripted user fails the pass with
// what the screen shows. The quit backs up the company whatever its size
// (a company of more files than one backup lists, more than 32,767, would be
// told so at the quit, which the run answers).
//
//   build/bench/run_path_bench
//   PAYROLL_BENCH_EMPLOYEES=3000 build/bench/run_path_bench
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainJob.h"
#include "bench/BenchCompany.h"
#include "bench/BenchSmoke.h"
#include "bench/ChildPass.h"
#include "company/DiskUtils.h"
#include "payrun/ProcessPayrollHours.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Durable.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"

#ifndef PAYROLL_STARTING_DATA
#error "PAYROLL_STARTING_DATA names the starting data the build makes"
#endif

// The open and stat calls of the program's code, counted on their way to the
// C library (the link wraps them; see bench/CMakeLists.txt).
namespace {
std::atomic<long> gOpens{0}, gStats{0};
mode_t ModeOf(int flags, va_list ap) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(ap, int)) : mode_t(0);
}
}  // namespace

extern "C" {
int __real_open(const char* path, int flags, ...);
int __real_openat(int dir, const char* path, int flags, ...);
int __real_stat(const char* path, struct stat* st);
int __real_lstat(const char* path, struct stat* st);
int __real_fstatat(int dir, const char* path, struct stat* st, int flags);
int __wrap_open(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = ModeOf(flags, ap);
    va_end(ap);
    ++gOpens;
    return __real_open(path, flags, mode);
}
int __wrap_openat(int dir, const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = ModeOf(flags, ap);
    va_end(ap);
    ++gOpens;
    return __real_openat(dir, path, flags, mode);
}
int __wrap_stat(const char* path, struct stat* st) {
    ++gStats;
    return __real_stat(path, st);
}
int __wrap_lstat(const char* path, struct stat* st) {
    ++gStats;
    return __real_lstat(path, st);
}
int __wrap_fstatat(int dir, const char* path, struct stat* st, int flags) {
    ++gStats;
    return __real_fstatat(dir, path, st, flags);
}
}

namespace {

using namespace benchcompany;

constexpr int kWeeks[] = {1, 26, 52};
constexpr int kLastWeek = 52;
// The weeks whose files are made: all three, or week 1 alone in the smoke pass.
std::vector<int> WeeksMade() {
    if (benchsmoke::On()) return {kWeeks[0]};
    return std::vector<int>(std::begin(kWeeks), std::end(kWeeks));
}

// The Friday of a week of 2026 (week 1: 2 January), at one past one.
LongWord WeekDate(int week) {
    return LongWord(platform::MacSeconds(2026, 1, 2, 1, 1, 1) + int64_t(week - 1) * 7 * 86400);
}
std::string RunDateText(int week) {
    DateTimeRec d{};
    SecondsToDate(WeekDate(week), &d);
    char text[40];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", d.month % 100, d.day % 100, d.year % 100);
    return text;
}

// Weekly checks for each sample employee, weeks from to to - 1, each
// employee's hours kept as Process All keeps them.
std::string PostWeeks(Company& c, int from, int to) {
    for (int week = from; week < to; ++week) {
        GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = WeekDate(week);
        for (const char* sample : kSampleEmployees) {
            if (std::string e = LoadAndCalculate(c, Str255(sample)); !e.empty()) return e;
            PROCESSPAYROLL_SAVEDEFAULTHOURS();
            if (!SETPRINTUNIT_POSTCHECK()) return std::string(sample) + ": a check was not posted";
        }
    }
    DISKUTILS_NEWCLOSEFILE();
    return std::string();
}

// The company's scratch home, and each week's copy of it beside.
struct Weeks {
    bool ready = false;
    std::string error;
    Company* company = nullptr;
    std::map<int, fs::path> homes;  // week -> the home as it stands before that week's run
    ~Weeks() {
        std::error_code ec;
        for (const auto& [week, home] : homes) fs::remove_all(home, ec);
    }
};

std::string MakeWeeks(Company& c, Weeks& w) {
    if (!InstallStartingData(c) || !OpenForPayRun(c)) return c.error;
    // The sample employees' files before week 1 and after weeks 25 and 51.
    std::map<int, Snapshot> samples;
    if (!KeepSamples(c, samples[1])) return c.error;
    int posted = 1;
    for (int week : WeeksMade()) {
        if (week == 1) continue;
        if (std::string e = PostWeeks(c, posted, week); !e.empty()) return e;
        posted = week;
        if (!KeepSamples(c, samples[week])) return c.error;
    }
    GLOBALVARIABLES_CHECKNUMBER = kFirstCheckNumber;
    if (!MakeEmployees(c)) return c.error;
    c.pristine = TakeSnapshot(c);
    for (int week : WeeksMade()) {
        c.paidSamples = samples[week];
        if (std::string e = SetHistories(c, true); !e.empty()) return e;
        gLastEntryDate = WeekDate(week) - 86400;
        if (std::string e = GrowRegister(c, std::size_t(EmployeeCount()) * std::size_t(week - 1)); !e.empty())
            return e;
        DISKUTILS_NEWCLOSEFILE();
        const fs::path copy = c.home + ".week-" + std::to_string(week);
        std::error_code ec;
        fs::remove_all(copy, ec);
        fs::copy(c.home, copy, fs::copy_options::recursive, ec);
        if (ec) return "the home of week " + std::to_string(week) + " was not kept: " + ec.message();
        w.homes[week] = copy;
    }
    // Each pass starts from its week's home on the disk: the files kept in
    // memory to make them are let go, so that the passes' peak memory is
    // the program's.
    Snapshot().swap(c.pristine);
    Snapshot().swap(c.paidSamples);
    return std::string();
}

Weeks& TheWeeks() {
    static Company c;
    static Weeks w;
    static bool tried = false;
    if (!tried) {
        tried = true;
        w.company = &c;
        w.error = MakeWeeks(c, w);
        w.ready = w.error.empty();
    }
    return w;
}

// The home as it stood before the week's run, on the disk: neither the copy
// nor the run that follow are timed against its write-back.
std::string RestoreHome(const Weeks& w, int week) {
    const std::string& home = w.company->home;
    std::error_code ec;
    fs::remove_all(home, ec);
    if (!ec) fs::copy(w.homes.at(week), home, fs::copy_options::recursive, ec);
    if (ec) return "the home was not put back: " + ec.message();
    ::sync();
    return std::string();
}

// The pay run in its three steps: Process All, the queue's Print All (up to
// the question whether the checks printed well), the record pass.
const char* const kProcessAllScript = R"(
click at 360 47
wait window "Sample Company [ Process Payroll ]"
menu 15007 5
wait dialog 670
key tab
type run date
key tab
type run date
click item 1
click at 85 170
menu 15007 11
wait alert
alert button 1
wait alert
alert button 1
wait window "Sample Company [ Process Payroll ]"
)";
const char* const kPrintAllScript = R"(
click at 650 108
wait dialog 671
click at 328 163
wait dialog 670
key tab
type run date
key tab
type run date
click item 1
wait dialog 138
key escape
wait dialog 677
)";
const char* const kRecordScript = R"(
click item 1
)";

// File > Quit with the day's backup.
const char* const kQuitScript = R"(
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

// The processor time the process has spent so far, user and system.
double ProcessorSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

// The steps of the run whose processor time a pass reports each.
constexpr const char* kSteps[] = {"process_all", "print", "record", "quit"};

struct Pass {
    double runSeconds = 0, cpuSeconds = 0, copySeconds = 0, written = 0, peakBytes = 0;
    double stepCpu[std::size(kSteps)] = {};
    long flushes = 0, opens = 0, stats = 0;
    std::size_t checks = 0;
};

// The argument that makes this program play one pass (PlayPass) instead of
// the benchmarks: kPassArgument <kind> <week>.
const char* const kPassArgument = "--play-pass";

// In the pass's own process (this program started again with kPassArgument):
// the program started on the week's home, as a new process starts, on the
// run's date, and played to its end: kind "run" the start and the pay run
// after it, kind "start" the start up to the Employees tab and File > Quit.
// Its figures are sent to the harness (bench/ChildPass.h); the exit status.
int PlayPass(const std::string& kind, int week) {
    const bool payRun = kind == "run";
    auto fail = [](const std::string& why) {
        childpass::SendError(why);
        return 1;
    };
    if (!payRun && kind != "start") return fail("no pass " + kind);
    // The program's files beside it, as beside the program itself; the
    // run's date as the main job sets it for its sessions (the clock at
    // nine in the morning of it). (The login checks the password with the
    // program's own cost, whose memory is part of the start's.)
    initutils::SetInstallationFolderForTesting(fs::path(PAYROLL_STARTING_DATA).parent_path().string());
    setenv("PAYROLL_RUN_DATE", RunDateText(week).c_str(), 1);
    // The quit is the script handed to the program, as a session script is
    // handed to it with --script; the steps before it are taken first, each
    // step's end noted.
    const fs::path quitScript = fs::temp_directory_path() / ("run-path-quit-" + std::to_string(::getpid()) + ".script");
    if (!(std::ofstream(quitScript) << kQuitScript)) return fail("the quit's script cannot be written");
    struct RemoveScript {
        fs::path path;
        ~RemoveScript() {
            std::error_code ec;
            fs::remove(path, ec);
        }
    } removeScript{quitScript};

    std::size_t checks = 0;
    setprintunit::SetPostingObserver([&checks](const setprintunit::PostedNote&) { ++checks; });
    Clock::time_point start{};
    long flushes = 0, opens = 0, stats = 0;
    double written = 0, cpu = 0, peakAtTab = 0;
    double cpuAfter[std::size(kSteps)] = {};  // the processor time at the end of each step
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    user.clear();
    // The backup at quit looks for input once a file, without a step of the
    // script to take: a company of thousands of files goes past the usual
    // limit of polls without input.
    user.setIdleLimit(10000000);
    user.parse(benchcompany::kStartScript);
    user.waitWindow("Sample Company [ Employees ]").then([&] {
        flushes = platform::durable::FlushesAsked();
        opens = gOpens;
        stats = gStats;
        written = BytesWritten();
        cpu = ProcessorSeconds();
        start = Clock::now();
        peakAtTab = childpass::PeakResidentBytes();
    });
    if (payRun) {
        user.parse(kProcessAllScript);
        user.then([&] { cpuAfter[0] = ProcessorSeconds(); });
        user.parse(kPrintAllScript);
        user.then([&] { cpuAfter[1] = ProcessorSeconds(); });
        user.parse(kRecordScript);
        user.then([&] { cpuAfter[2] = ProcessorSeconds(); });
    }
    // The program's closing lines are not the benchmark's output.
    if (!std::freopen("/dev/null", "w", stdout)) return fail("no /dev/null for the program's closing lines");
    std::string error;
    int result = -1;
    const auto begin = Clock::now();
    try {
        // Where the program's main() enters without the window, as for
        // --script FILE: the settings checked, the resources opened, the
        // run's date and the books read, then the session (app/MainJob.h).
        result = mainjob::RunHeadless({quitScript.string()});
    } catch (const std::exception& e) {
        error = std::string("the run stopped: ") + e.what() + "\n" + user.describeScreen();
    }
    const auto end = Clock::now();
    const double cpuEnd = ProcessorSeconds();
    cpuAfter[3] = cpuEnd;
    setprintunit::SetPostingObserver(nullptr);
    if (error.empty() && result != 0) error = "the program ended with " + std::to_string(result);
    if (error.empty() && !user.finished()) error = "the script was not played to its end";
    if (error.empty() && payRun && checks != std::size_t(EmployeeCount()))
        error = std::to_string(checks) + " checks were posted of " + std::to_string(EmployeeCount());
    if (!error.empty()) return fail(error);
    if (!payRun) {
        childpass::Send("start_s", std::chrono::duration<double>(start - begin).count());
        childpass::Send("peak_bytes", peakAtTab);
        return 0;
    }
    childpass::Send("run_s", std::chrono::duration<double>(end - start).count());
    childpass::Send("cpu_s", cpuEnd - cpu);
    for (std::size_t k = 0; k < std::size(kSteps); ++k)
        childpass::Send(std::string("cpu_") + kSteps[k] + "_s", cpuAfter[k] - (k ? cpuAfter[k - 1] : cpu));
    childpass::Send("flushes", double(platform::durable::FlushesAsked() - flushes));
    childpass::Send("opens", double(gOpens - opens));
    childpass::Send("stats", double(gStats - stats));
    childpass::Send("written", BytesWritten() - written);
    childpass::Send("checks", double(checks));
    childpass::Send("peak_bytes", childpass::PeakResidentBytes());
    return 0;
}

// The harness's side: the pass played in a new process of this program,
// which is sent each of the figures named, or why not.
childpass::Outcome PlayInOwnProcess(const char* kind, int week, std::initializer_list<const char*> figures) {
    // (This program's own file, even where a build has replaced it since.)
    childpass::Outcome out = childpass::Run({"/proc/self/exe", kPassArgument, kind, std::to_string(week)});
    for (const char* name : figures)
        if (out.error.empty() && !out.figures.contains(name)) out.error = std::string("the pass sent no ") + name;
    return out;
}

// One pass of the week: the home put back, the company's folder copied with
// one fsync per file, then the program started afresh in a process of its
// own and the run played.
std::string RunPass(const Weeks& w, int week, Pass& pass) {
    Company& c = *w.company;
    if (std::string e = RestoreHome(w, week); !e.empty()) return e;
    const fs::path company = fs::path(c.home) / "Documents/Zeruvu Varezev/Sample Company";
    // (Twice, the mean taken: one copy's time varies with the disk's state.)
    pass.copySeconds += (CopyFolder(company, fs::path(c.home) / "company copy", true) +
                         CopyFolder(company, fs::path(c.home) / "company copy", true)) / 2;

    const childpass::Outcome out = PlayInOwnProcess(
        "run", week,
        {"run_s", "cpu_s", "cpu_process_all_s", "cpu_print_s", "cpu_record_s", "cpu_quit_s", "flushes", "opens",
         "stats", "written", "checks", "peak_bytes"});
    if (!out.error.empty()) return out.error;
    const auto& f = out.figures;
    pass.runSeconds += f.at("run_s");
    pass.cpuSeconds += f.at("cpu_s");
    for (std::size_t k = 0; k < std::size(kSteps); ++k) pass.stepCpu[k] += f.at(std::string("cpu_") + kSteps[k] + "_s");
    pass.flushes += long(f.at("flushes"));
    pass.opens += long(f.at("opens"));
    pass.stats += long(f.at("stats"));
    pass.written += f.at("written");
    pass.checks += std::size_t(f.at("checks"));
    pass.peakBytes = std::max(pass.peakBytes, f.at("peak_bytes"));
    return std::string();
}

void BM_RealPayRun(benchmark::State& state) {
    Weeks& w = TheWeeks();
    if (!w.ready) return state.SkipWithError(w.error.c_str());
    const int week = int(state.range(0));
    Pass pass;
    std::string error;
    for (auto _ : state) {
        const double before = pass.runSeconds;
        error = RunPass(w, week, pass);
        if (!error.empty()) break;
        state.SetIterationTime(pass.runSeconds - before);
    }
    if (!error.empty()) return state.SkipWithError(error.c_str());
    const double n = double(state.iterations());
    const double checks = double(pass.checks);
    state.counters["run_s"] = pass.runSeconds / n;
    state.counters["cpu_s"] = pass.cpuSeconds / n;
    // The processor time a check, of the whole run and of each of its steps.
    state.counters["cpu_ms/check"] = pass.cpuSeconds / checks * 1e3;
    for (std::size_t k = 0; k < std::size(kSteps); ++k)
        state.counters[std::string("cpu_ms/check_") + kSteps[k]] = pass.stepCpu[k] / checks * 1e3;
    state.counters["copy_fsync_s"] = pass.copySeconds / n;
    state.counters["ratio_vs_copy_and_fsync"] = pass.runSeconds / pass.copySeconds;
    state.counters["checks"] = checks / n;
    state.counters["fsyncs/check"] = double(pass.flushes) / checks;
    state.counters["MB_written"] = pass.written / n / 1e6;
    state.counters["opens"] = double(pass.opens) / n;
    state.counters["stats"] = double(pass.stats) / n;
    state.counters["peak_rss_mb"] = pass.peakBytes / 1e6;
}
BENCHMARK(BM_RealPayRun)
    ->Apply(+[](benchmark::internal::Benchmark* b) { benchsmoke::Sizes(b, "BM_RealPayRun", {1, 26, kLastWeek}); })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsmoke::Passes(1))
    ->UseManualTime();

void BM_RealStart(benchmark::State& state) {
    Weeks& w = TheWeeks();
    if (!w.ready) return state.SkipWithError(w.error.c_str());
    const int week = int(state.range(0));
    double seconds = 0, peakBytes = 0;
    std::string error;
    for (auto _ : state) {
        error = RestoreHome(w, week);
        if (!error.empty()) break;
        const childpass::Outcome out = PlayInOwnProcess("start", week, {"start_s", "peak_bytes"});
        error = out.error;
        if (!error.empty()) break;
        seconds += out.figures.at("start_s");
        peakBytes = std::max(peakBytes, out.figures.at("peak_bytes"));
        state.SetIterationTime(out.figures.at("start_s"));
    }
    if (!error.empty()) return state.SkipWithError(error.c_str());
    state.counters["start_s"] = seconds / double(state.iterations());
    state.counters["peak_rss_mb"] = peakBytes / 1e6;
}
BENCHMARK(BM_RealStart)
    ->Apply(+[](benchmark::internal::Benchmark* b) { benchsmoke::Sizes(b, "BM_RealStart", {1, kLastWeek}); })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsmoke::Passes(3))
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == kPassArgument) return PlayPass(argv[2], std::atoi(argv[3]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
