// An application for the tests that start another program: a copy of a
// small compiled program of the system (true), which the launch layer takes
// for an application, unlike a script or a document.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

inline void MakeApplicationFile(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path source = fs::exists("/usr/bin/true") ? fs::path("/usr/bin/true") : fs::path("/bin/true");
    fs::copy_file(source, path, fs::copy_options::overwrite_existing);
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace);
}

}  // namespace testsupport
