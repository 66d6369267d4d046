#include "platform/KeptCopies.h"

#include <time.h>

#include <map>

namespace platform {

namespace {

struct Kept {
    ForkStamp stamp;
    std::vector<uint8_t> bytes;
};

struct Pass {
    int depth = 0;
    std::map<std::string, Kept> copies;
    int64_t later = 0;  // (tests)
};

Pass& ThePass() {
    static Pass pass;
    return pass;
}

int64_t Now() {
    struct timespec t {};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Whether the file of stamp was last changed well before the moment
// readAt: by more than a few ticks of the clock the file system stamps
// changes with (a second where its stamps are whole seconds), so that any
// later change leaves another time on it.
bool ChangedWellBefore(const ForkStamp& stamp, int64_t readAt) {
    const bool fine = stamp.modified % 1000000000 != 0 || stamp.changed % 1000000000 != 0;
    const int64_t margin = fine ? int64_t(20000000) : int64_t(1000000000);
    return readAt > stamp.modified + margin && readAt > stamp.changed + margin;
}

}  // namespace

KeptCopiesOfOnePass::KeptCopiesOfOnePass() { ++ThePass().depth; }

KeptCopiesOfOnePass::~KeptCopiesOfOnePass() {
    if (--ThePass().depth == 0) ThePass().copies.clear();
}

bool ReadThroughKeptCopy(const std::string& key, const std::function<bool(ForkStamp&)>& stamp,
                         const std::function<bool(std::vector<uint8_t>&)>& read, std::vector<uint8_t>& bytes) {
    Pass& pass = ThePass();
    if (pass.depth == 0) return read(bytes);
    const int64_t readAt = Now() + pass.later;
    ForkStamp now;
    const bool stamped = stamp(now);
    const auto it = pass.copies.find(key);
    if (stamped && it != pass.copies.end() && it->second.stamp == now) {
        bytes = it->second.bytes;
        return true;
    }
    if (it != pass.copies.end()) pass.copies.erase(it);
    if (!read(bytes)) return false;
    if (stamped && ChangedWellBefore(now, readAt)) pass.copies[key] = Kept{now, bytes};
    return true;
}

void SetKeptCopiesReadLaterForTesting(int64_t nanoseconds) { ThePass().later = nanoseconds; }

}  // namespace platform
