#include "platform/PathSettings.h"
#include "platform/SysCalls.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace platform {

namespace {
std::string Value(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string Refusal(const std::string& name, const std::string& value) {
    return "the setting " + name + " (\"" + value +
           "\") is not a full path: it would be taken from the folder the program was started in.  Give its whole "
           "path, from \"/\".";
}
}  // namespace

std::string FullPathSetting(const char* name) {
    const std::string v = Value(name);
    return !v.empty() && v[0] == '/' ? v : std::string();
}

bool RelativePathSetting(const char* name) {
    const std::string v = Value(name);
    return !v.empty() && v[0] != '/';
}

std::vector<std::string> RelativePathSettings() {
    std::vector<std::string> out;
    for (const char* name : {"PAYROLL_PRINT_FOLDER", "PAYROLL_REPORT_FILE", "PAYROLL_OPEN_COMMAND", "PAYROLL_SCRIPT"})
        if (RelativePathSetting(name)) out.push_back(Refusal(name, Value(name)));
    // A print command is a program name (found on PATH) or a full path.
    if (const std::string print = Value("PAYROLL_PRINT_COMMAND");
        print.find('/') != std::string::npos && print[0] != '/')
        out.push_back(Refusal("PAYROLL_PRINT_COMMAND", print));
    constexpr const char kApp[] = "PAYROLL_APP_";
    for (char** e = environ; e && *e; ++e) {
        const char* entry = *e;
        const char* equals = std::strchr(entry, '=');
        if (!equals || std::strncmp(entry, kApp, sizeof kApp - 1) != 0) continue;
        const std::string value(equals + 1);
        if (!value.empty() && value[0] != '/') out.push_back(Refusal(std::string(entry, equals), value));
    }
    return out;
}

std::string ProgramOfCommand(const std::string& command) {
    if (command.empty() || command.find('\0') != std::string::npos) return {};
    if (command.find('/') != std::string::npos) return command[0] == '/' ? command : std::string();
    const char* path = std::getenv("PATH");
    const std::string dirs = path && *path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = dirs.substr(start, end - start);
        start = end + 1;
        if (dir.empty() || dir[0] != '/') continue;
        const std::string candidate = (dir.size() > 1 && dir.back() == '/' ? dir : dir + "/") + command;
        struct stat st {};
        if (platform::sys::Stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

}  // namespace platform
