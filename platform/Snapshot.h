// The bytes of a set of files as they stand, to put back when a change that
// spans several files fails halfway: each file's data fork and its companion
// (resource fork and Finder information), and of a folder the files it holds.
// Putting back writes each file beside and swaps it in (Durable.h), removes
// the files that did not exist when they were remembered, and leaves files
// that no one remembered alone.
#pragma once

#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/MacTypes.h"

namespace platform {

class FileSnapshot {
public:
    // Remembers one file (present or not).
    void add(const FSSpec& spec);
    // Remembers every file of a folder (not its subfolders) and that no other
    // file was there.
    void addFolder(LongInt dirID);
    // Puts every remembered file and folder back as it was; the first error
    // (after trying every file) or noErr.
    OSErr restore() const;
    // Forgets what was remembered.
    void clear();

private:
    struct Entry {
        std::string path;  // Linux path
        bool existed = false;
        std::vector<char> bytes;
    };
    void addPath(const std::string& path);
    std::vector<Entry> entries_;
    std::vector<std::string> folders_;  // Linux paths of remembered folders
};

}  // namespace platform
