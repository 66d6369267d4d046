#include "platform/Snapshot.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Durable.h"
#include "platform/Files.h"

namespace platform {

namespace fs = std::filesystem;

void FileSnapshot::addPath(const std::string& path) {
    if (path.empty()) return;
    for (const Entry& e : entries_)
        if (e.path == path) return;
    Entry e;
    e.path = path;
    std::error_code ec;
    e.existed = fs::is_regular_file(path, ec);
    if (e.existed) {
        std::ifstream in(path, std::ios::binary);
        e.bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    entries_.push_back(std::move(e));
}

void FileSnapshot::add(const FSSpec& spec) {
    addPath(PathOfSpec(spec));
    addPath(CompanionPathOfSpec(spec));
}

void FileSnapshot::addFolder(LongInt dirID) {
    const std::string dir = PathOfDirID(dirID);
    if (dir.empty()) return;
    if (std::find(folders_.begin(), folders_.end(), dir) == folders_.end()) folders_.push_back(dir);
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
        // Scratch copies of files being rewritten are no files of the folder.
        if (entry.path().filename().string().rfind("._._", 0) == 0) continue;
        if (entry.is_regular_file(ec)) addPath(entry.path().string());
    }
}

OSErr FileSnapshot::restore() const {
    OSErr first = noErr;
    auto fail = [&](OSErr err) {
        if (first == noErr) first = err;
    };
    for (const Entry& e : entries_) {
        if (e.existed) {
            if (!durable::ReplaceFile(e.path, e.bytes.data(), e.bytes.size())) fail(ioErr);
        } else {
            std::error_code ec;
            fs::remove(e.path, ec);
            if (ec) fail(ioErr);
        }
    }
    // Files that appeared in a remembered folder since go again.
    for (const std::string& dir : folders_) {
        std::error_code ec;
        std::vector<std::string> extra;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
            if (!entry.is_regular_file(ec)) continue;
            const std::string path = entry.path().string();
            if (entry.path().filename().string().rfind("._._", 0) == 0) continue;
            const bool known = std::any_of(entries_.begin(), entries_.end(),
                                           [&](const Entry& e) { return e.path == path; });
            if (!known) extra.push_back(path);
        }
        for (const std::string& path : extra) {
            fs::remove(path, ec);
            if (ec) fail(ioErr);
        }
    }
    return first;
}

void FileSnapshot::clear() {
    entries_.clear();
    folders_.clear();
}

}  // namespace platform
