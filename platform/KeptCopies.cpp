#include "platform/KeptCopies.h"

#include <time.h>

#include <algorithm>
#include <map>
#include <memory>

namespace platform {

namespace {

// A copy with the stamp of each file (or fork) it comes from: bytes for the
// pass's copies, an object of the reader's own for a check's.
template <typename Payload>
struct Kept {
    std::vector<ForkStamp> stamps;
    Payload payload;
};

template <typename Payload>
struct Pass {
    int depth = 0;
    std::map<std::string, Kept<Payload>> copies;
};

using Bytes = std::vector<uint8_t>;
using Object = std::shared_ptr<const void>;

Pass<Bytes>& ThePass() {
    static Pass<Bytes> pass;
    return pass;
}
Pass<Object>& TheCheck() {
    static Pass<Object> check;
    return check;
}
int64_t gReadLater = 0;  // (tests)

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

using Stamps = std::function<bool(std::vector<ForkStamp>&)>;

template <typename Payload>
bool ReadThrough(Pass<Payload>& pass, const std::string& key, const Stamps& stamp,
                 const std::function<bool(Payload&)>& read, Payload& payload) {
    if (pass.depth == 0) return read(payload);
    const int64_t readAt = Now() + gReadLater;
    std::vector<ForkStamp> now;
    const bool stamped = stamp(now);
    const auto it = pass.copies.find(key);
    if (stamped && it != pass.copies.end() && it->second.stamps == now) {
        payload = it->second.payload;
        return true;
    }
    if (it != pass.copies.end()) pass.copies.erase(it);
    if (!read(payload)) return false;
    if (stamped && std::all_of(now.begin(), now.end(), [&](const ForkStamp& s) { return ChangedWellBefore(s, readAt); }))
        pass.copies[key] = Kept<Payload>{std::move(now), payload};
    return true;
}

}  // namespace

KeptCopiesOfOnePass::KeptCopiesOfOnePass() { ++ThePass().depth; }

KeptCopiesOfOnePass::~KeptCopiesOfOnePass() {
    if (--ThePass().depth == 0) ThePass().copies.clear();
}

KeptCopiesOfOneCheck::KeptCopiesOfOneCheck() { ++TheCheck().depth; }

KeptCopiesOfOneCheck::~KeptCopiesOfOneCheck() {
    if (--TheCheck().depth == 0) TheCheck().copies.clear();
}

bool ReadThroughKeptCopy(const std::string& key, const std::function<bool(ForkStamp&)>& stamp,
                         const std::function<bool(std::vector<uint8_t>&)>& read, std::vector<uint8_t>& bytes) {
    const Stamps one = [&](std::vector<ForkStamp>& s) { return stamp(s.emplace_back()); };
    return ReadThrough<Bytes>(ThePass(), key, one, read, bytes);
}

bool ReadThroughCheckCopy(const std::string& key, const std::function<bool(std::vector<ForkStamp>&)>& stamp,
                          const std::function<bool(std::shared_ptr<const void>&)>& read,
                          std::shared_ptr<const void>& object) {
    return ReadThrough<Object>(TheCheck(), key, stamp, read, object);
}

void SetKeptCopiesReadLaterForTesting(int64_t nanoseconds) { gReadLater = nanoseconds; }

}  // namespace platform
