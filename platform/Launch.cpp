#include "platform/Launch.h"
#include "platform/SysCalls.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace {

struct LaunchState {
    std::vector<platform::LaunchRecord> log;
    platform::LaunchHook hook = nullptr;
    std::vector<pid_t> children;
};
LaunchState& State() {
    static LaunchState s;
    return s;
}

// Collects children that have ended, so none is left behind as a zombie.
void ReapChildren() {
    auto& kids = State().children;
    for (auto it = kids.begin(); it != kids.end();) {
        int status = 0;
        if (waitpid(*it, &status, WNOHANG) != 0)
            it = kids.erase(it);
        else
            ++it;
    }
}

OSStatus Start(const std::string& setting, std::vector<std::string> args, const char* program) {
    ReapChildren();
    platform::LaunchRecord rec;
    if (!program || !*program) {
        rec.argv.push_back(setting);
        rec.argv.insert(rec.argv.end(), args.begin(), args.end());
        rec.result = kNotInstalledErr;
        State().log.push_back(rec);
        return rec.result;
    }
    rec.argv.push_back(program);
    rec.argv.insert(rec.argv.end(), args.begin(), args.end());
    if (program[0] != '/') {
        // A relative path would be taken from wherever the program was started.
        std::fprintf(stderr, "payroll: %s (\"%s\") is not a full path; nothing was started\n", setting.c_str(),
                     program);
        rec.result = kLaunchFailedErr;
    } else if (State().hook) {
        rec.result = State().hook(rec.argv);
    } else {
        std::vector<char*> argv;
        for (auto& a : rec.argv) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        int rc = posix_spawn(&pid, program, nullptr, nullptr, argv.data(), environ);
        if (rc == 0) {
            State().children.push_back(pid);
            rec.result = noErr;
        } else {
            rec.result = rc == ENOENT ? kNotInstalledErr : kLaunchFailedErr;
        }
    }
    State().log.push_back(rec);
    return rec.result;
}

}  // namespace

namespace platform {

std::string LaunchSettingName(OSType signature) {
    std::string name = "PAYROLL_APP_";
    for (int shift = 24; shift >= 0; shift -= 8) {
        unsigned char c = static_cast<unsigned char>((signature >> shift) & 0xFF);
        if (std::isalnum(c)) {
            name.push_back(char(c));
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "_%02X", unsigned(c));
            name += buf;
        }
    }
    return name;
}

OSStatus LaunchApplication(OSType signature, const std::vector<std::string>& args) {
    const std::string setting = LaunchSettingName(signature);
    return Start(setting, args, std::getenv(setting.c_str()));
}

bool IsApplicationFile(const std::string& path) {
    struct stat st {};
    if (path.empty() || platform::sys::Stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0)
        return false;
    const int fd = platform::sys::Open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char magic[4] = {};
    const bool read = ::read(fd, magic, sizeof magic) == ssize_t(sizeof magic);
    ::close(fd);
    return read && magic[0] == 0x7F && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

OSStatus LaunchProgramFile(const FSSpec& program, const std::vector<std::string>& args) {
    const std::string path = PathOfSpec(program);
    if (path.empty()) return fnfErr;
    if (::access(path.c_str(), F_OK) != 0 || !IsApplicationFile(path)) {
        LaunchRecord rec;
        rec.argv.push_back(path);
        rec.argv.insert(rec.argv.end(), args.begin(), args.end());
        rec.result = errno == ENOENT && ::access(path.c_str(), F_OK) != 0 ? kNotInstalledErr : kNotAnApplicationErr;
        State().log.push_back(rec);
        return rec.result;
    }
    return Start(path, args, path.c_str());
}

OSStatus OpenDocumentPath(const std::string& linuxPath) {
    if (linuxPath.empty()) return paramErr;
    return Start("PAYROLL_OPEN_COMMAND", {linuxPath}, std::getenv("PAYROLL_OPEN_COMMAND"));
}

OSStatus OpenDocument(const FSSpec& file) {
    std::string path = PathOfSpec(file);
    if (path.empty()) return fnfErr;
    return OpenDocumentPath(path);
}

OSStatus OpenURL(const std::string& url) {
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
    if (!(starts("http://") || starts("https://") || starts("mailto:"))) return paramErr;
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F) return paramErr;
    return Start("PAYROLL_OPEN_COMMAND", {url}, std::getenv("PAYROLL_OPEN_COMMAND"));
}

const std::vector<LaunchRecord>& Launches() { return State().log; }
void SetLaunchHookForTesting(LaunchHook hook) { State().hook = hook; }
void ResetLaunchForTesting() {
    ReapChildren();
    State().log.clear();
    State().hook = nullptr;
}

}  // namespace platform
