// Running build/payroll --window on a virtual X display (Xvfb on a free
// display number): finding tools, starting and ending child processes, and
// reading the program's report of its screen (PAYROLL_REPORT_FILE). Shared by
// the live window test and the idle window benchmark.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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
    const pid_t pid = ::fork();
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

// Waits for a child until the deadline; its exit status, or -1 when it did not end (it is left running).
inline int WaitFor(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (r < 0) return -1;
        if (std::chrono::steady_clock::now() >= end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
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

// Starts Xvfb on a display number of its own choosing: its process in *xvfb
// and its name (":N") in *display; false with the reason when it cannot (and
// nothing is left running).
inline bool StartXvfb(pid_t* xvfb, std::string* display, std::string* why) {
    const std::string path = FindOnPath("Xvfb");
    if (path.empty()) return *why = "Xvfb is not installed", false;
    int fds[2];
    if (::pipe(fds) != 0) return *why = "no pipe", false;
    *xvfb = ::fork();
    if (*xvfb == 0) {
        ::close(fds[0]);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        const std::string fd = std::to_string(fds[1]);
        ::execl(path.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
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
    std::string png;
};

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

}  // namespace livedisplay
