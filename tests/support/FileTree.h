// The files below a folder with their bytes, for tests that compare a whole
// tree before and after: the scratch copies of rewrites ("._._…") are left
// out, being no files of the program.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace filetree {

using Files = std::map<std::string, std::string>;

// Every file below root with its bytes, by path relative to root.
inline Files Below(const std::string& root) {
    namespace fs = std::filesystem;
    Files out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        if (e.path().filename().string().rfind("._._", 0) == 0) continue;
        std::ifstream in(e.path(), std::ios::binary);
        out[fs::relative(e.path(), root).string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
}

// Puts a tree taken with Below back below root, in place: a file added since
// is removed, one changed is rewritten (the same file), one gone is made
// again. Folders stay where they are, so the folder ids a program keeps
// (which come from the folders themselves) still name them.
inline void PutBack(const Files& files, const std::string& root) {
    namespace fs = std::filesystem;
    std::vector<fs::path> added;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (!e.is_directory() && !files.count(fs::relative(e.path(), root).string())) added.push_back(e.path());
    for (const fs::path& p : added) fs::remove(p);
    for (const auto& [path, bytes] : files) {
        const fs::path p = fs::path(root) / path;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
}

// The paths that differ between two trees (missing, added or changed).
inline std::vector<std::string> Differences(const Files& a, const Files& b) {
    std::vector<std::string> out;
    for (const auto& [path, bytes] : a) {
        auto it = b.find(path);
        if (it == b.end() || it->second != bytes) out.push_back(path);
    }
    for (const auto& [path, bytes] : b)
        if (!a.count(path)) out.push_back(path);
    return out;
}

}  // namespace filetree
