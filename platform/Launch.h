// Launching other programs and opening documents and web addresses in them.
//
// The other programs are not part of this system. A program is started only
// when a setting names it: the environment variable PAYROLL_APP_<CODE> for the
// program whose signature is CODE ('RFrt' -> PAYROLL_APP_RFrt; characters
// other than letters and digits are written as _XX in hexadecimal), and
// PAYROLL_OPEN_COMMAND for the program that opens documents and web addresses.
// The setting is the program's full path, taken whole (never split or handed
// to a shell; a relative one is refused, never looked up from the folder the
// program was started in); it is started with an argument vector: the program, then the
// arguments given (for a document, its Linux path; for a web address, the
// address). Without a setting the result is kNotInstalledErr and nothing runs.
#pragma once

#include <string>
#include <vector>

#include "Files.h"
#include "MacTypes.h"

// "The program is not installed" (the platform's application-not-found code).
constexpr OSStatus kNotInstalledErr = -10814;
constexpr OSStatus kLSApplicationNotFoundErr = -10814;
constexpr OSStatus kLaunchFailedErr = -10810;
// The file chosen to be started is no application (a script, a document).
constexpr OSStatus kNotAnApplicationErr = -10811;

namespace platform {
// Starts the program of that signature with these arguments.
OSStatus LaunchApplication(OSType signature, const std::vector<std::string>& args);
// Starts the program file the user chose (a saved location is a setting
// too): its Linux path, taken whole, with these arguments; kNotInstalledErr
// when the file is gone, kNotAnApplicationErr when it is no application
// (IsApplicationFile): nothing is started then.
OSStatus LaunchProgramFile(const FSSpec& program, const std::vector<std::string>& args);
// Whether the file at path is an application: a regular file the user may
// execute holding a compiled program (an ELF image), not a script or a
// document that the system would hand to an interpreter.
bool IsApplicationFile(const std::string& path);
// Opens a file (its data fork's Linux path) in the document-opening program.
OSStatus OpenDocument(const FSSpec& file);
OSStatus OpenDocumentPath(const std::string& linuxPath);
// Opens a web address (http, https or mailto only; others give paramErr).
OSStatus OpenURL(const std::string& url);
// The environment variable that names the program of a signature.
std::string LaunchSettingName(OSType signature);

// What was asked to start, in order: the argument vector (program first;
// for a program that is not installed, the setting's name in its place).
struct LaunchRecord {
    std::vector<std::string> argv;
    OSStatus result = 0;
};
const std::vector<LaunchRecord>& Launches();
// Tests: when set, programs are not started; the hook gets the argument
// vector and its answer is the result.
using LaunchHook = OSStatus (*)(const std::vector<std::string>& argv);
void SetLaunchHookForTesting(LaunchHook hook);
void ResetLaunchForTesting();
}  // namespace platform
