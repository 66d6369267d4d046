// AppleDouble companions ("._name"): the parser, the writer, and the file
// layer reading a fuzzed companion beside a file.
//
// Invariants: a refused companion is ioErr and leaves the empty companion; an
// accepted one holds no more than its own size (plus the fixed Finder info),
// is always written back, and the written form reads back equal and is
// rewritten byte for byte; the file layer reads Finder info and resource fork
// (and, for a listing, the Finder info, dates and fork length alone) from
// exactly the companions the parser accepts, and touches nothing else.
#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/AppleDouble.h"
#include "platform/Files.h"

namespace ad = platform::appledouble;
namespace fs = std::filesystem;

namespace {

bool Same(const ad::Companion& a, const ad::Companion& b) {
    if (a.finderInfo != b.finderInfo || a.finderInfoExtra != b.finderInfoExtra) return false;
    if (a.hasDates != b.hasDates || a.resourceFork != b.resourceFork) return false;
    if (a.hasDates && (a.createDate != b.createDate || a.modifyDate != b.modifyDate ||
                       a.backupDate != b.backupDate || a.accessDate != b.accessDate))
        return false;
    if (a.otherEntries.size() != b.otherEntries.size()) return false;
    for (std::size_t i = 0; i < a.otherEntries.size(); ++i)
        if (a.otherEntries[i].id != b.otherEntries[i].id || a.otherEntries[i].bytes != b.otherEntries[i].bytes) return false;
    return true;
}

bool IsEmpty(const ad::Companion& c) {
    return Same(c, ad::Companion{}) && c.backupDate == ad::kUnknownDate;
}

void CheckBounded(const ad::Companion& c, std::size_t size) {
    std::size_t held = c.finderInfoExtra.size() + c.resourceFork.size();
    for (const auto& e : c.otherEntries) {
        FUZZ_CHECK(e.id != ad::kFinderInfoEntry && e.id != ad::kFileDatesEntry && e.id != ad::kResourceForkEntry);
        held += e.bytes.size();
    }
    FUZZ_CHECK(held <= size);
    FUZZ_CHECK(ad::kHeaderSize + c.otherEntries.size() * ad::kEntryDescriptorSize <= size);
    FUZZ_CHECK(c.otherEntries.size() + 3 <= ad::kMaxEntries + 1);  // with Finder info and fork
}

void CheckRoundTrip(const ad::Companion& c) {
    const std::vector<uint8_t> written = ad::Serialize(c);
    FUZZ_CHECK(!written.empty());  // what was read can be written back
    ad::Companion again;
    FUZZ_CHECK(ad::Parse(written, again) == noErr);
    FUZZ_CHECK(Same(again, c));
    FUZZ_CHECK(ad::Serialize(again) == written);
}

// The companion put beside a file in the scratch home, read by the file layer.
void CheckFileLayer(const std::vector<uint8_t>& bytes, bool accepted, const ad::Companion& c) {
    fuzz::ResetPlatform();
    FSSpec spec{};
    OSErr err = FSMakeFSSpec(0, fsRtDirID, Str255("Fuzzed"), &spec);
    if (err == fnfErr) err = FSpCreate(&spec, FourCC("Tstr"), FourCC("TEXT"), 0);
    FUZZ_CHECK(err == noErr);
    const std::string companionPath = platform::CompanionPathOfSpec(spec);
    FUZZ_CHECK(fuzz::WriteFile(companionPath, std::string(bytes.begin(), bytes.end())));

    // The listing's read of the Finder info, dates and fork length alone
    // takes exactly the companions the parser takes, and agrees with it.
    ad::Companion head;
    uint64_t forkLength = 7;
    const OSErr headErr = ad::ReadCompanionInfoAt(AT_FDCWD, companionPath, head, forkLength);
    if (accepted) {
        FUZZ_CHECK(headErr == noErr);
        FUZZ_CHECK(forkLength == c.resourceFork.size());
        ad::Companion expected = c;
        expected.resourceFork.clear();
        std::erase_if(expected.otherEntries, [](const ad::Companion::Entry& e) {
            return e.id != ad::kSealEntry && e.id != ad::kResourceSealEntry;
        });
        FUZZ_CHECK(Same(head, expected));
    } else {
        FUZZ_CHECK(headErr == ioErr);
        FUZZ_CHECK(IsEmpty(head) && forkLength == 0);
    }

    FInfo info{};
    err = FSpGetFInfo(&spec, &info);
    std::vector<uint8_t> fork;
    const OSErr forkErr = platform::ReadResourceFork(spec, fork);
    if (accepted) {
        FUZZ_CHECK(err == noErr);
        const ad::FinderFields f = ad::GetFinderFields(c);
        FUZZ_CHECK(info.fdType == f.type && info.fdCreator == f.creator);
        FUZZ_CHECK(forkErr == noErr);
        FUZZ_CHECK(fork == c.resourceFork);
    } else {
        FUZZ_CHECK(err == ioErr);
        FUZZ_CHECK(forkErr == ioErr);
        FUZZ_CHECK(fork.empty());
    }
    // Reading changed nothing on disk: the file and its companion alone.
    FUZZ_CHECK(fuzz::ReadFile(companionPath) == std::string(bytes.begin(), bytes.end()));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(fuzz::ScratchHome())) ++entries;
    FUZZ_CHECK(entries == 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    ad::Companion c;
    c.resourceFork = {1};  // must be emptied on refusal
    const OSErr err = ad::Parse(bytes, c);
    if (err != noErr) {
        FUZZ_CHECK(err == ioErr);
        FUZZ_CHECK(IsEmpty(c));
    } else {
        CheckBounded(c, size);
        CheckRoundTrip(c);
    }
    CheckFileLayer(bytes, err == noErr, c);
    return 0;
}
