// Running build/payroll --window on a virtual X display (Xvfb on a free
// display number): finding tools, starting and ending child processes, and
// reading the program's report of its screen (PAYROLL_REPORT_FILE). Shared by
// the live window tests and the idle window benchmark. Every wait blocks
// in poll on something that ends it (a process's descriptor, a change in a
// folder) and has a bound.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/LeanFork.h"

namespace livedisplay {

// The full path of an executable found on PATH; "" when there is none.
inline std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::filesystem::path p = std::filesystem::path(dir.empty() ? "." : dir) / name;
        if (::access(p.c_str(), X_OK) == 0) return p.string();
    }
    return "";
}

// Starts argv with extra environment settings; stdout and stderr go to outPath ("" keeps them).
inline pid_t Spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                   const std::string& outPath = "") {
    const pid_t pid = testsupport::Fork();
    if (pid != 0) return pid;
    for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
    if (!outPath.empty()) {
        const int fd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::close(fd);
        }
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
}

// The settings of the program run in a window on display: its home, the file
// of its screen reports, a scale of 1. In a sanitizer build the display
// libraries load and unload modules whose lasting allocations the leak
// checker cannot name, so the leak check is off there; the program's own
// leaks are checked by the tests that run it in process.
inline std::map<std::string, std::string> WindowProgramSettings(const std::string& display, const std::string& home,
                                                                const std::string& report) {
    std::map<std::string, std::string> env{
        {"DISPLAY", display}, {"HOME", home}, {"PAYROLL_REPORT_FILE", report}, {"PAYROLL_SCALE", "1"}};
    if (const char* asan = std::getenv("ASAN_OPTIONS"); asan && *asan)
        env["ASAN_OPTIONS"] = std::string(asan) + ":detect_leaks=0";
    return env;
}

// Starts program in a window on display as after its first start (the
// start-first.script beside it), then playing script; its screen reports
// go to report, its output to output.
inline pid_t StartAfterFirstStart(const std::string& program, const std::string& display, const std::string& home,
                                  const std::string& report, const std::string& output, const std::string& script) {
    const std::string first = (std::filesystem::path(program).parent_path() / "start-first.script").string();
    return Spawn({program, "--window", "--script", first, "--script", script},
                 WindowProgramSettings(display, home, report), output);
}

// A descriptor that becomes readable when the child ends (-1 where the system has none).
inline int ProcessDescriptor(pid_t pid) { return int(::syscall(SYS_pidfd_open, pid, 0)); }

// The exit status of a child that has ended (128 + the signal that ended it),
// -1 while it runs.
inline int Reap(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Waits for a child, at most limit, blocked in poll on its process
// descriptor; its exit status, or -1 when it did not end (it is left running).
inline int WaitFor(pid_t pid, std::chrono::milliseconds limit) {
    const int fd = ProcessDescriptor(pid);
    if (fd < 0) {
        // No process descriptors: the child is waited for without a bound.
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, int(limit.count()));
    ::close(fd);
    return ready > 0 ? Reap(pid) : -1;
}

// Ends a child (SIGTERM, then SIGKILL after five seconds) and sets pid to -1.
inline void Stop(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    if (WaitFor(pid, std::chrono::seconds(5)) < 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

// Runs a tool on a display to its end; false when it fails or takes more
// than twenty seconds (it is then stopped).
inline bool RunOnDisplay(const std::vector<std::string>& argv, const std::string& display) {
    pid_t pid = Spawn(argv, {{"DISPLAY", display}});
    const int status = WaitFor(pid, std::chrono::seconds(20));
    if (status < 0) Stop(pid);
    return status == 0;
}

// Starts Xvfb on a display number of its own choosing (or on the one the
// setting PAYROLL_TEST_DISPLAY names, ":N", where that is set): its process
// in *xvfb and its name (":N") in *display; false with the reason when it
// cannot (and nothing is left running).
inline bool StartXvfb(pid_t* xvfb, std::string* display, std::string* why) {
    const std::string path = FindOnPath("Xvfb");
    if (path.empty()) return *why = "Xvfb is not installed", false;
    const char* chosen = std::getenv("PAYROLL_TEST_DISPLAY");
    const std::string fixed = chosen && *chosen == ':' ? chosen : "";
    int fds[2];
    if (::pipe(fds) != 0) return *why = "no pipe", false;
    *xvfb = testsupport::Fork();
    if (*xvfb == 0) {
        ::close(fds[0]);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        const std::string fd = std::to_string(fds[1]);
        if (!fixed.empty())
            ::execl(path.c_str(), "Xvfb", fixed.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                    "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        else
            ::execl(path.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                    "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    // At most twenty seconds, a poll of a second at a time.
    for (int tries = 0; tries < 20;) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) {
            ++tries;
            continue;
        }
        char c = 0;
        if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    ::close(fds[0]);
    if (number.empty()) {
        Stop(*xvfb);
        return *why = "Xvfb did not start a display", false;
    }
    *display = ":" + number;
    return true;
}

// What the program reported of its screen.
struct Report {
    long frame = 0;
    int windowX = 0, windowY = 0, scale = 1;
    int frontID = 0;
    std::string kind;  // alert, dialog, window, none
    std::string title;
    std::map<int, std::array<int, 4>> items;  // left top right bottom
    std::map<int, std::string> texts;
    // The windows shown, front to back.
    struct Shown {
        int id = 0;
        bool floating = false, hilited = false;
        std::array<int, 4> frame{}, content{};
        std::string title;
    };
    std::vector<Shown> shown;
    std::map<int, std::array<int, 4>> titles;  // menu id: its title in the menu bar
    struct OpenMenu {
        int id = 0;
        std::array<int, 4> box{};
        int hilited = 0;
    };
    std::vector<OpenMenu> menus;  // outermost first
    struct MenuItem {
        int mark = 0;
        std::array<int, 4> rect{};
        std::string text;
    };
    std::map<std::pair<int, int>, MenuItem> menuItems;  // (menu id, item)
    std::vector<std::string> scrap;                      // the scrap's flavours of TEXT and PICT
    // The scroll bars shown in the front window.
    struct ScrollBar {
        std::array<int, 4> rect{}, thumb{};  // the thumb: all 0 when the bar has none
        int value = 0, minimum = 0, maximum = 0;
    };
    std::vector<ScrollBar> scrollBars;
    std::string png;

    const OpenMenu* openMenu(int id) const {
        for (const OpenMenu& m : menus)
            if (m.id == id) return &m;
        return nullptr;
    }
    // The item of an open menu whose text is text (0 when none).
    int menuItem(int id, const std::string& text) const {
        for (const auto& [key, item] : menuItems)
            if (key.first == id && item.text == text) return key.second;
        return 0;
    }
    const Shown* floatingWindow() const {
        for (const Shown& w : shown)
            if (w.floating) return &w;
        return nullptr;
    }
};

// The middle of a rectangle (left top right bottom).
inline std::pair<int, int> Middle(const std::array<int, 4>& r) { return {(r[0] + r[2]) / 2, (r[1] + r[3]) / 2}; }

// Reads the program's report; false while it is missing or not yet complete.
inline bool ReadReport(const std::string& path, Report* r) {
    std::ifstream in(path);
    if (!in) return false;
    Report out;
    std::string line;
    bool complete = false;
    // The text between the first and the last double quote of the rest of a line.
    const auto quoted = [](std::istringstream& s, std::string* into) {
        std::string rest;
        std::getline(s, rest);
        const auto a = rest.find('"'), b = rest.rfind('"');
        if (a == std::string::npos || b <= a) return false;
        *into = rest.substr(a + 1, b - a - 1);
        return true;
    };
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string key;
        s >> key;
        if (key == "frame") {
            s >> out.frame;
        } else if (key == "window") {
            s >> out.windowX >> out.windowY >> out.scale;
        } else if (key == "front") {
            s >> out.frontID >> out.kind;
            (void)quoted(s, &out.title);
        } else if (key == "item") {
            int n = 0;
            std::array<int, 4> rect{};
            s >> n >> rect[0] >> rect[1] >> rect[2] >> rect[3];
            out.items[n] = rect;
            std::string text;
            if (quoted(s, &text)) out.texts[n] = text;
        } else if (key == "shown") {
            Report::Shown w;
            std::string kind;
            int hilited = 0;
            s >> w.id >> kind >> hilited;
            for (int& v : w.frame) s >> v;
            for (int& v : w.content) s >> v;
            w.floating = kind == "floating";
            w.hilited = hilited != 0;
            (void)quoted(s, &w.title);
            out.shown.push_back(w);
        } else if (key == "title") {
            int id = 0;
            std::array<int, 4> rect{};
            s >> id >> rect[0] >> rect[1] >> rect[2] >> rect[3];
            out.titles[id] = rect;
        } else if (key == "scrollbar") {
            Report::ScrollBar b;
            for (int& v : b.rect) s >> v;
            s >> b.value >> b.minimum >> b.maximum;
            for (int& v : b.thumb) s >> v;
            out.scrollBars.push_back(b);
        } else if (key == "scrap") {
            for (std::string type; s >> type;) out.scrap.push_back(type);
        } else if (key == "menu") {
            Report::OpenMenu m;
            s >> m.id >> m.box[0] >> m.box[1] >> m.box[2] >> m.box[3] >> m.hilited;
            out.menus.push_back(m);
        } else if (key == "menuitem") {
            int id = 0, n = 0;
            Report::MenuItem item;
            s >> id >> n >> item.mark >> item.rect[0] >> item.rect[1] >> item.rect[2] >> item.rect[3];
            (void)quoted(s, &item.text);
            out.menuItems[{id, n}] = item;
        } else if (key == "png") {
            s >> std::ws;
            std::getline(s, out.png);
            complete = true;
        }
    }
    if (!complete) return false;
    *r = out;
    return true;
}

// Waits for the program's report to change: blocks in poll on a watch of the
// report's folder (the report is replaced by a rename) and on the program's
// process descriptor, for a bounded number of tries of a second each.
class ReportWatch {
public:
    ReportWatch(const std::string& reportPath, pid_t program) : path_(reportPath), program_(program) {
        notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (notify_ >= 0)
            ::inotify_add_watch(notify_, std::filesystem::path(reportPath).parent_path().c_str(),
                                IN_MOVED_TO | IN_CLOSE_WRITE);
        process_ = ProcessDescriptor(program);
    }
    ~ReportWatch() {
        if (notify_ >= 0) ::close(notify_);
        if (process_ >= 0) ::close(process_);
    }
    ReportWatch(const ReportWatch&) = delete;
    ReportWatch& operator=(const ReportWatch&) = delete;

    enum class Outcome { Found, TimedOut, Ended };

    // Waits until the report fits (*r: that report), the program ends, or
    // quietSeconds pass in which nothing changes (or maxChanges changes come
    // without one that fits: a blinking caret changes the screen while
    // nothing else does).
    Outcome waitFor(const std::function<bool(const Report&)>& fits, Report* r, int quietSeconds = 60,
                    int maxChanges = kMaxChanges) {
        for (int quiet = 0, changes = 0; quiet <= quietSeconds && changes < maxChanges;) {
            if (ReadReport(path_, r) && fits(*r)) return Outcome::Found;
            switch (waitChange()) {
            case Change::Ended: return Outcome::Ended;
            case Change::None: ++quiet; break;
            case Change::Some: ++changes; break;
            }
        }
        return Outcome::TimedOut;
    }

    enum class Change { Some, None, Ended };

    // Waits up to a second for something in the report's folder to change.
    Change waitChange() {
        pollfd p[2] = {{notify_, POLLIN, 0}, {process_, POLLIN, 0}};
        const int ready = ::poll(p, 2, 1000);
        if (notify_ >= 0) {
            char buffer[4096];
            while (::read(notify_, buffer, sizeof buffer) > 0) {
            }
        }
        if ((p[1].revents & POLLIN) || Reap(program_) >= 0) return Change::Ended;
        return ready > 0 ? Change::Some : Change::None;
    }

private:
    static constexpr int kMaxChanges = 100000;
    std::string path_;
    pid_t program_;
    int notify_ = -1, process_ = -1;
};

}  // namespace livedisplay
