// What the program costs while a person looks at its window and does nothing
// (Google Benchmark; built by the normal build, run by hand):
//
//   build/bench/idle_window_bench
//
// Each case starts a virtual X display (Xvfb, on a free display number) and
// build/payroll --window on a fresh home, waits until the program shows the
// screen of the case (its report, PAYROLL_REPORT_FILE, says so) and has been
// still for a second, then measures for five seconds the processor time the
// program spends, from /proc/PID/stat. The counters:
//   program_cpu_percent  the program's share of one core (the aim: under 0.5)
//   display_cpu_percent  the display server's share (a redraw loop shows here)
//   frames               screens the program showed while measured (0: no redraws)
// The cases: the first alert of a first start (a modal alert, whose loop wakes
// for its idle time), the company window after a start (the main event loop), each tab of the company window, and the check register window
// (a window with a loop of its own), the "New Survey" name dialog (a modal
// dialog with an empty text item, its caret blinking) and the to-do window
// with the caret on a new line (a window with a loop of its own and a
// blinking caret). The aim for each: under 0.5 % of a core.
// The cases after the first alert start on a copy of a home made once by a
// first start without a window (the start-up script, then Quit), and play the
// script of a later start (start-again.script) up to the company window: what
// is measured is the screen, not the way to it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSmoke.h"
#include "tests/support/LiveDisplay.h"

#ifndef PAYROLL_PROGRAM
#error "PAYROLL_PROGRAM names the program built"
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace livedisplay;

// Five seconds measured after a second of stillness; a moment of each in the
// smoke pass, which only sees that each screen comes and is measured.
std::chrono::milliseconds Measured() { return std::chrono::milliseconds(benchsmoke::On() ? 200 : 5000); }
std::chrono::milliseconds Settle() { return std::chrono::milliseconds(benchsmoke::On() ? 100 : 1000); }
// (A sanitizer build on a busy machine, as in the smoke pass, takes minutes to start.)
constexpr auto kScreenDeadline = std::chrono::seconds(300);

// Processor time (user + system) of a process so far, in seconds; negative when it has ended.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return -1;
    // The command name is in parentheses and may hold spaces: fields follow the last ')'.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string f;
    unsigned long long utime = 0, stime = 0;
    for (int k = 3; k <= 15 && fields >> f; ++k) {
        if (k == 14) utime = std::stoull(f);
        if (k == 15) stime = std::stoull(f);
    }
    return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

bool Ended(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

// A display and the program on it, ended when it goes.
class Session {
public:
    ~Session() {
        Stop(program_);
        Stop(xvfb_);
        std::error_code ec;
        if (!home_.empty()) fs::remove_all(home_, ec);
    }

    // from: a home to start on a copy of ("" for a fresh one).
    bool start(const std::vector<std::string>& args, const std::string& from, std::string* why) {
        if (!startDisplay(why)) return false;
        char templ[] = "/tmp/payroll-idle-XXXXXX";
        if (!::mkdtemp(templ)) return *why = "no scratch home", false;
        home_ = templ;
        std::error_code ec;
        if (!from.empty()) fs::copy(from, home_, fs::copy_options::recursive, ec);
        if (ec) return *why = "the started home cannot be copied: " + ec.message(), false;
        report_ = home_ + "/screen-report";
        std::vector<std::string> argv = {PAYROLL_PROGRAM, "--window"};
        argv.insert(argv.end(), args.begin(), args.end());
        program_ = Spawn(argv,
                         {{"DISPLAY", display_}, {"HOME", home_}, {"PAYROLL_REPORT_FILE", report_},
                          {"PAYROLL_SCALE", "1"}},
                         home_ + "/program-output.txt");
        return program_ > 0 || (*why = "the program cannot be started", false);
    }

    // Waits until the report's front window fits and the screen has been
    // still for Settle() (with a blinking caret: has fitted for Settle()).
    bool waitStill(const std::function<bool(const Report&)>& fits, bool caret, std::string* why) {
        const auto end = Clock::now() + kScreenDeadline;
        Report last;
        auto stillSince = Clock::now();
        bool fitted = false;
        while (Clock::now() < end) {
            if (Ended(program_)) {
                program_ = -1;
                return *why = "the program ended early (see " + home_ + "/program-output.txt)", false;
            }
            Report r;
            if (ReadReport(report_, &r)) {
                if (r.frame != last.frame && !(caret && fitted)) stillSince = Clock::now();
                fitted = fitted || fits(r);
                last = r;
                if (fits(r) && Clock::now() - stillSince >= Settle()) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return *why = "the screen did not come (last front: " + last.kind + " \"" + last.title + "\")", false;
    }

    long frame() const {
        Report r;
        return ReadReport(report_, &r) ? r.frame : -1;
    }

    pid_t program() const { return program_; }
    pid_t display() const { return xvfb_; }

private:
    bool startDisplay(std::string* why) { return StartXvfb(&xvfb_, &display_, why); }

    std::string display_, home_, report_;
    pid_t xvfb_ = -1, program_ = -1;
};

std::string ScriptBeside(const char* name) { return (fs::path(PAYROLL_PROGRAM).parent_path() / name).string(); }

// A home after the program's first start and a Quit, made once (without a
// window) for every case that starts later, and removed at the end.
struct StartedHome {
    std::string folder, home, why;
    StartedHome() {
        char templ[] = "/tmp/payroll-idle-started-XXXXXX";
        if (!::mkdtemp(templ)) {
            why = "no scratch home";
            return;
        }
        folder = templ;
        const std::string quit = folder + "/quit.script", output = folder + "/program-output.txt";
        std::ofstream(quit) << "menu 15001 20\nif alert \"Direct Deposit file\"\nalert button 1\nend\n"
                               "if alert \"ackup\"\nalert button 1\nend\n";
        fs::create_directory(folder + "/home");
        const pid_t pid = Spawn({PAYROLL_PROGRAM, "--script", ScriptBeside("start-first.script"), "--script", quit},
                                {{"HOME", folder + "/home"}}, output);
        int status = 0;
        if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            home = folder + "/home";
        else
            why = "the first start did not end well: " + [&] {
                std::ifstream in(output);
                return std::string((std::istreambuf_iterator<char>(in)), {});
            }();
    }
    ~StartedHome() {
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
    static const StartedHome& Once() {
        static const StartedHome started;
        return started;
    }
};

// fresh: on a new home (a first start), else on a copy of StartedHome.
void MeasureIdle(benchmark::State& state, const std::vector<std::string>& args,
                 const std::function<bool(const Report&)>& fits, bool caret = false, bool fresh = false) {
    Session session;
    std::string why;
    const std::string from = fresh ? std::string() : StartedHome::Once().home;
    if (!fresh && from.empty()) why = StartedHome::Once().why;
    if ((!fresh && from.empty()) || !session.start(args, from, &why) || !session.waitStill(fits, caret, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) {
        const long frameBefore = session.frame();
        const double programBefore = CpuSeconds(session.program());
        const double displayBefore = CpuSeconds(session.display());
        const auto start = Clock::now();
        std::this_thread::sleep_for(Measured());
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double programAfter = CpuSeconds(session.program());
        const double displayAfter = CpuSeconds(session.display());
        if (programBefore < 0 || programAfter < 0) {
            state.SkipWithError("the program ended while measured");
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["program_cpu_percent"] = 100.0 * (programAfter - programBefore) / seconds;
        state.counters["display_cpu_percent"] = 100.0 * (displayAfter - displayBefore) / seconds;
        state.counters["frames"] = double(session.frame() - frameBefore);
    }
}

void BM_IdleAtFirstAlert(benchmark::State& state) {
    MeasureIdle(state, {}, [](const Report& r) { return r.kind == "alert"; }, false, true);
}

std::string StartScript() { return ScriptBeside("start-again.script"); }

bool IsCompanyWindow(const Report& r) { return r.kind != "alert" && r.title.rfind("Sample Company", 0) == 0; }

void BM_IdleAtCompanyWindow(benchmark::State& state) {
    MeasureIdle(state, {"--script", StartScript()}, IsCompanyWindow);
}

// The tabs of the company window: where the toolbar shows each tab (its
// middle on the screen) and the window's title on it.
struct TabCase {
    const char* name;
    int x;
    const char* title;
};
constexpr TabCase kTabs[] = {
    {"Company", 46, "Sample Company"},
    {"HR", 105, "Sample Company [ HR ]"},
    {"Employees", 169, "Sample Company [ Employees ]"},
    {"PayrollItems", 258, "Sample Company [ Payroll Items ]"},
    {"ProcessPayroll", 360, "Sample Company [ Process Payroll ]"},
    {"Reports", 448, "Sample Company [ Reports ]"},
    {"Liabilities", 520, "Sample Company [ Liabilities ]"},
};
constexpr int kToolbarTabsY = 47;
// The Register icon of the Liabilities tab, which opens the check register window.
constexpr int kRegisterIconX = 226, kRegisterIconY = 110;
constexpr int kRegisterWindowID = 400;

// A script of the program's own language, written beside the scratch files
// of the run, that goes on from the start-up script.
std::string WriteScript(const std::string& name, const std::string& text) {
    const std::string path = (fs::temp_directory_path() / ("payroll-idle-" + name + ".script")).string();
    std::ofstream(path) << text;
    return path;
}

std::string TabSteps(const TabCase& tab) {
    return "click at " + std::to_string(tab.x) + " " + std::to_string(kToolbarTabsY) + "\nwait window \"" +
           tab.title + "\"\n";
}

void BM_IdleOnTab(benchmark::State& state, const TabCase& tab) {
    const std::string script = WriteScript(tab.name, TabSteps(tab));
    MeasureIdle(state, {"--script", StartScript(), "--script", script},
                [&tab](const Report& r) { return r.kind != "alert" && r.title == tab.title; });
    fs::remove(script);
}

void BM_IdleAtRegisterWindow(benchmark::State& state) {
    const TabCase& liabilities = kTabs[6];
    const std::string script =
        WriteScript("register", TabSteps(liabilities) + "click at " + std::to_string(kRegisterIconX) + " " +
                                    std::to_string(kRegisterIconY) + "\n");
    MeasureIdle(state, {"--script", StartScript(), "--script", script},
                [](const Report& r) { return r.frontID == kRegisterWindowID; });
    fs::remove(script);
}

// Utilities > Surveys with no survey form yet asks for the new form's name.
constexpr int kNewSurveyDialogID = 615;
void BM_IdleAtNewSurveyName(benchmark::State& state) {
    const std::string script = WriteScript("new-survey", "menu 15004 11\nwait dialog 615\n");
    MeasureIdle(state, {"--script", StartScript(), "--script", script},
                [](const Report& r) { return r.frontID == kNewSurveyDialogID && r.title == "New Survey"; }, true);
    fs::remove(script);
}

// Activities > To-Do List, then New Task: the caret on a new line.
constexpr int kToDoWindowID = 15400;
void BM_IdleAtToDoNewLine(benchmark::State& state) {
    const std::string script = WriteScript("to-do", "menu 15003 8\nwait dialog 15400\nclick item 4\n");
    MeasureIdle(state, {"--script", StartScript(), "--script", script},
                [](const Report& r) { return r.frontID == kToDoWindowID; }, true);
    fs::remove(script);
}

BENCHMARK(BM_IdleAtFirstAlert)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleAtCompanyWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_IdleOnTab, Company, kTabs[0])->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_IdleOnTab, HR, kTabs[1])->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_IdleOnTab, Employees, kTabs[2])->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_IdleOnTab, PayrollItems, kTabs[3])->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_IdleOnTab, ProcessPayroll, kTabs[4])->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_IdleOnTab, Reports, kTabs[5])->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_IdleOnTab, Liabilities, kTabs[6])->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleAtRegisterWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleAtNewSurveyName)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleAtToDoNewLine)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
