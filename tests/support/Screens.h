// Where the tests' pictures of the screens go: $PAYROLL_SCREENS, else
// "screens" beside the program's resource file; sub names a folder of their
// own in it. The folder is made when missing.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {
inline std::string ScreensFolder(const std::string& sub = std::string()) {
    const char* out = std::getenv("PAYROLL_SCREENS");
    std::filesystem::path folder =
        out && *out ? std::filesystem::path(out) : std::filesystem::path(PAYROLL_RESOURCE_FILE).parent_path() / "screens";
    if (!sub.empty()) folder /= sub;
    std::filesystem::create_directories(folder);
    return folder.string();
}
}  // namespace testsupport
