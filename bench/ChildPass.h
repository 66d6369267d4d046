// A benchmark's pass played in a process of its own, so that the memory it
// reports is the pass's and not the harness's.
//
// The harness starts the pass's process (Run), which sends its figures back
// as lines "name value" on descriptor 3 (Send), or why it failed (SendError).
// Its peak memory is the high-water mark of its own resident set
// (PeakResidentBytes, read by the pass itself): the maximum resident set
// that wait4 gives for a child is no measure here, since Linux carries the
// high-water mark of the process that started it across the exec into it
// (a harness holding 500 MB reads 500 MB for /bin/true).
// Header-only: the benchmark programs and the test of this measurement
// include it.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace childpass {

// The descriptor on which a pass's process sends its figures.
constexpr int kFiguresFd = 3;

// The highest resident set this process has had so far, in bytes: the
// kernel's high-water mark of its own image (VmHWM), or 0 where the system
// does not give it.
inline double PeakResidentBytes() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) * 1024;
    return 0;
}

inline void Write(const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(kFiguresFd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += std::size_t(n);
    }
}

// In the pass's process: one figure sent to the harness.
inline void Send(const std::string& name, double value) {
    char line[64];
    std::snprintf(line, sizeof line, " %.17g\n", value);
    Write(name + line);
}

// In the pass's process: why the pass failed (any number of lines), sent to
// the harness; nothing may be sent after it.
inline void SendError(const std::string& why) { Write("error " + why + "\n"); }

// The environment of this process, as a child's is given.
inline std::vector<std::string> CurrentEnvironment() {
    std::vector<std::string> out;
    for (char** e = environ; e && *e; ++e) out.emplace_back(*e);
    return out;
}

// What a pass's process sent: its figures by name, or why it failed (the
// text it sent, or how it ended).
struct Outcome {
    std::map<std::string, double> figures;
    std::string error;
};

// Runs argv (argv[0] the program's path) as a new process with the given
// environment and reads what it sends until it ends.
inline Outcome Run(const std::vector<std::string>& argv,
                   const std::vector<std::string>& environment = CurrentEnvironment()) {
    Outcome out;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return out.error = "no pipe for the pass's figures", out;
    if (fds[1] == kFiguresFd) {
        // (Its own number would stay closed on exec: the child gets a copy.)
        const int moved = ::fcntl(fds[1], F_DUPFD_CLOEXEC, kFiguresFd + 1);
        ::close(fds[1]);
        fds[1] = moved;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], kFiguresFd);
    std::vector<char*> args, env;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = fds[1] < 0 ? EBADF : ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (fds[1] >= 0) ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return out.error = "the pass's process was not started: " + std::string(std::strerror(spawned)), out;
    }
    std::string sent;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        sent.append(buffer, std::size_t(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    for (std::size_t at = 0; at < sent.size();) {
        std::size_t end = sent.find('\n', at);
        if (end == std::string::npos) end = sent.size();
        if (sent.compare(at, 6, "error ") == 0) {
            out.error = sent.substr(at + 6);
            while (!out.error.empty() && out.error.back() == '\n') out.error.pop_back();
            break;
        }
        std::istringstream fields(sent.substr(at, end - at));
        std::string name;
        double value = 0;
        if (fields >> name >> value) out.figures[name] = value;
        at = end + 1;
    }
    if (out.error.empty() && WIFSIGNALED(status))
        out.error = "the pass's process was ended by signal " + std::to_string(WTERMSIG(status));
    else if (out.error.empty() && WEXITSTATUS(status) != 0)
        out.error = "the pass's process ended with status " + std::to_string(WEXITSTATUS(status));
    return out;
}

}  // namespace childpass
