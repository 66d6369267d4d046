// Resource forks in the standard layout: the parser, the writer, and the
// Resource Manager reading the fork as a file's resource fork.
//
// Invariants: a refused fork is mapReadErr and leaves nothing behind; an
// accepted one holds no more bytes than the fork itself, is written back
// (unless it outgrows what the layout addresses) to a fork that reads back
// equal and is rewritten byte for byte; the Resource Manager opens exactly
// the forks the parser accepts and hands back each resource's bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/AppleDouble.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/ResourceFork.h"
#include "platform/Resources.h"

namespace rfork = platform::rfork;

namespace {

// The Resource Manager keeps the whole map in memory; larger inputs only
// exercise the parser.
constexpr std::size_t kLargestForManager = 64 * 1024;
constexpr int kResourcesFetchedPerType = 64;

void CheckBounded(const rfork::Fork& fork, std::size_t size) {
    uint64_t held = 0, refs = 0;
    for (const rfork::Type& t : fork.types) {
        FUZZ_CHECK(!t.resources.empty());
        refs += t.resources.size();
        for (const rfork::Resource& r : t.resources) {
            FUZZ_CHECK(r.name.size() <= 255);
            FUZZ_CHECK(r.hasName || r.name.empty());
            held += r.data.size() + r.name.size();
        }
    }
    FUZZ_CHECK(held <= size);
    FUZZ_CHECK(fork.types.size() * rfork::kTypeEntrySize <= size);
    FUZZ_CHECK(refs * rfork::kRefEntrySize <= size);
}

void CheckRoundTrip(const rfork::Fork& fork) {
    std::vector<uint8_t> written;
    const OSErr err = rfork::Serialize(fork, written);
    if (err != noErr) {
        FUZZ_CHECK(err == dskFulErr);  // shared blocks written apart can outgrow the offsets
        return;
    }
    rfork::Fork again;
    FUZZ_CHECK(rfork::Parse(written, again) == noErr);
    FUZZ_CHECK(again == fork);
    std::vector<uint8_t> rewritten;
    FUZZ_CHECK(rfork::Serialize(again, rewritten) == noErr);
    FUZZ_CHECK(rewritten == written);
}

// Puts the bytes in as the resource fork of a file in the scratch home and
// reads them through the Resource Manager.
void CheckManager(const std::vector<uint8_t>& bytes, bool accepted, const rfork::Fork& fork) {
    fuzz::ResetPlatform();
    FSSpec spec{};
    OSErr err = FSMakeFSSpec(0, fsRtDirID, Str255("Fuzzed"), &spec);
    if (err == fnfErr) err = FSpCreate(&spec, FourCC("Tstr"), FourCC("RSRC"), 0);
    FUZZ_CHECK(err == noErr);
    platform::appledouble::Companion companion;
    companion.resourceFork = bytes;
    const std::vector<uint8_t> stored = platform::appledouble::Serialize(companion);
    FUZZ_CHECK(!stored.empty());
    FUZZ_CHECK(fuzz::WriteFile(platform::CompanionPathOfSpec(spec), std::string(stored.begin(), stored.end())));

    const SmallInt ref = FSpOpenResFile(&spec, fsRdPerm);
    if (!accepted) {
        FUZZ_CHECK(ref == -1);
        FUZZ_CHECK(ResError() == mapReadErr);
        return;
    }
    FUZZ_CHECK(ref > 0);
    FUZZ_CHECK(Count1Types() == SmallInt(fork.types.size()));
    for (std::size_t t = 0; t < fork.types.size(); ++t) {
        ResType type = 0;
        Get1IndType(&type, SmallInt(t + 1));
        FUZZ_CHECK(type == fork.types[t].type);
        const auto& resources = fork.types[t].resources;
        FUZZ_CHECK(Count1Resources(type) == SmallInt(resources.size()));
        for (std::size_t i = 0; i < resources.size() && i < std::size_t(kResourcesFetchedPerType); ++i) {
            Handle h = Get1IndResource(type, SmallInt(i + 1));
            FUZZ_CHECK(h != nullptr);
            ResID id = 0;
            ResType gotType = 0;
            Str255 name;
            GetResInfo(h, &id, &gotType, name);
            FUZZ_CHECK(gotType == type);
            FUZZ_CHECK(id == resources[i].id);
            const auto& data = resources[i].data;
            FUZZ_CHECK(GetHandleSize(h) == Size(data.size()));
            FUZZ_CHECK(data.empty() || std::memcmp(*h, data.data(), data.size()) == 0);
            ReleaseResource(h);
        }
    }
    CloseResFile(ref);
    FUZZ_CHECK(ResError() == noErr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    rfork::Fork fork;
    const OSErr err = rfork::Parse(bytes, fork);
    if (err != noErr) {
        FUZZ_CHECK(err == mapReadErr);
        FUZZ_CHECK(fork == rfork::Fork{});
    } else {
        CheckBounded(fork, size);
        CheckRoundTrip(fork);
    }
    // An empty fork is a file without resources, which the manager opens
    // differently; it is no resource fork to read.
    if (!bytes.empty() && size <= kLargestForManager) CheckManager(bytes, err == noErr, fork);
    return 0;
}
