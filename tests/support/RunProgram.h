// Runs a built program as a separate process on a scratch home, its output
// (standard output and error together) kept in a file outside the payroll
// folder.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/LeanFork.h"

namespace testsupport {

// The program with its arguments, HOME set to home and the settings of env;
// output receives what it wrote. The wait status.
inline int RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& home,
                      const std::vector<std::pair<std::string, std::string>>& env, const std::string& outputPath,
                      std::string& output) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t pid = testsupport::Fork();
    if (pid == 0) {
        const int fd = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        ::setenv("HOME", home.c_str(), 1);
        // In a sanitizer build the leak check is off in the program run as a
        // process of its own, as in the other tests that start it: what it
        // holds at exit is checked by the tests that run it in process.
        if (const char* asan = std::getenv("ASAN_OPTIONS"); asan && *asan)
            ::setenv("ASAN_OPTIONS", (std::string(asan) + ":detect_leaks=0").c_str(), 1);
        for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::ifstream in(outputPath);
    output.assign(std::istreambuf_iterator<char>(in), {});
    return status;
}

}  // namespace testsupport
