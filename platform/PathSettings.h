// The settings (environment variables) that name a file, a folder or a
// program by its path. A path in a setting is taken only when it is a full
// path: a relative one would be taken from whatever folder the program
// happens to be started in, so it is refused, never used.
#pragma once

#include <string>
#include <vector>

namespace platform {
// The value of the path setting name when it is set to a full path; "" when
// it is unset, empty or relative.
std::string FullPathSetting(const char* name);
// Whether the setting name is set to a relative path.
bool RelativePathSetting(const char* name);
// One message for each path setting set to a relative path (the print
// folder, the screen report, the session script, the programs that open
// documents or print and
// every PAYROLL_APP_<creator>; a print command without "/" is a program name
// looked up on PATH, not a path); empty when there is none.
std::vector<std::string> RelativePathSettings();
// The program a command names, as it is started: a full path is taken
// whole; a bare name (no "/") is looked up in the entries of PATH that are
// full paths (never in an empty or relative entry, which would mean the
// folder the program was started in), the first regular file there that the
// user may execute. "" for anything else (a relative path, a name found
// nowhere). Every program the layer starts by a name is found here.
std::string ProgramOfCommand(const std::string& command);
}  // namespace platform
