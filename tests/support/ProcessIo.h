// The bytes the process has read and written through system calls so far
// (/proc/self/io), for a test that compares what two operations cost on disk
// without a clock.
#pragma once

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace testsupport {

struct ProcessIo {
    long long read = 0, written = 0;
    long long readingThem = 0;  // the bytes of this reading of the counts (among those read)
};

inline ProcessIo ProcessIoSoFar() {
    ProcessIo io;
    std::ifstream in("/proc/self/io");
    const std::string text(std::istreambuf_iterator<char>(in), {});
    io.readingThem = (long long)text.size();
    std::istringstream fields(text);
    std::string key;
    long long value = 0;
    while (fields >> key >> value) {
        if (key == "rchar:") io.read = value + io.readingThem;
        if (key == "wchar:") io.written = value;
    }
    return io;
}

// What was read and written between two readings (the length of the later
// reading, which varies with the digits of the counts, left out).
inline ProcessIo IoBetween(const ProcessIo& start, const ProcessIo& end) {
    return ProcessIo{end.read - end.readingThem - start.read, end.written - start.written, 0};
}

}  // namespace testsupport
