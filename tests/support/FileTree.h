// The files below a folder with their bytes, for tests that compare a whole
// tree before and after: the scratch copies of rewrites ("._._…") are left
// out, being no files of the program.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace filetree {

using Files = std::map<std::string, std::string>;

// The bytes of one file (empty when it cannot be read), read in one piece
// into a string of its length: the kill tests read every file of a company
// after each of hundreds of stops, and a read a character at a time through
// a stream iterator, with a string grown as it goes, was a tenth of their
// processor time in the sanitizer build.
inline std::string Read(const std::filesystem::path& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    struct stat st{};
    // One byte more than its length, to see its end (or what was added since).
    bytes.resize(std::size_t(::fstat(fd, &st) == 0 && st.st_size > 0 ? st.st_size : 0) + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == bytes.size()) bytes.resize(2 * bytes.size());
        const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        have += std::size_t(n);
    }
    ::close(fd);
    bytes.resize(have);
    return bytes;
}

// The path of an entry that a directory iterator over root gave, relative to
// root, taken from the names alone: fs::relative resolves both paths on the
// disk first (a look-up of every folder on the way, for every file), which
// was a tenth of the kill tests' processor time, spent after every stop.
inline std::string RelativeTo(const std::filesystem::path& entry, const std::filesystem::path& root) {
    return entry.lexically_relative(root).string();
}

// The paths of the files Below gives, their bytes unread.
inline std::vector<std::string> PathsBelow(const std::string& root) {
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        if (e.path().filename().string().rfind("._._", 0) == 0) continue;
        out.push_back(RelativeTo(e.path(), root));
    }
    return out;
}

// Every file below root with its bytes, by path relative to root.
inline Files Below(const std::string& root) {
    Files out;
    for (std::string& path : PathsBelow(root)) {
        std::string bytes = Read(std::filesystem::path(root) / path);
        out.emplace(std::move(path), std::move(bytes));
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
        if (!e.is_directory() && !files.count(RelativeTo(e.path(), root))) added.push_back(e.path());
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
