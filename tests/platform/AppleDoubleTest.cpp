#include "platform/AppleDouble.h"

#include <gtest/gtest.h>
#include <fcntl.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ScratchHome.h"

namespace ad = platform::appledouble;
namespace fs = std::filesystem;

namespace {

uint32_t At32(const std::vector<uint8_t>& b, std::size_t i) {
    return (uint32_t(b[i]) << 24) | (uint32_t(b[i + 1]) << 16) | (uint32_t(b[i + 2]) << 8) | b[i + 3];
}

void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(uint8_t(v >> shift));
}

ad::Companion Sample() {
    ad::Companion c;
    ad::SetFinderFields(c, {FourCC("PRdt"), FourCC("PAYR"), 0x0400, -3, 7, 0});
    c.finderInfo[20] = 0xAB;  // extended Finder info is kept as it is
    c.hasDates = true;
    c.createDate = ad::FromMacSeconds(3029529600u + 86400);
    c.modifyDate = -5;
    c.resourceFork = {0, 0, 1, 0, 9, 8, 7};
    return c;
}

TEST(AppleDouble, StoredLayout) {
    const std::vector<uint8_t> b = ad::Serialize(Sample());
    ASSERT_EQ(b.size(), 26u + 3 * 12 + 32 + 16 + 7);
    EXPECT_EQ(At32(b, 0), 0x00051607u);
    EXPECT_EQ(At32(b, 4), 0x00020000u);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 8, b.begin() + 24), std::vector<uint8_t>(16, 0));
    EXPECT_EQ(b[24], 0);
    EXPECT_EQ(b[25], 3);
    struct Entry {
        uint32_t id, offset, length;
    };
    const Entry expected[] = {{9, 62, 32}, {8, 94, 16}, {2, 110, 7}};  // the resource fork last
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(At32(b, 26 + 12 * i), expected[i].id) << i;
        EXPECT_EQ(At32(b, 30 + 12 * i), expected[i].offset) << i;
        EXPECT_EQ(At32(b, 34 + 12 * i), expected[i].length) << i;
    }
    // Finder info: type, creator, flags, location (v, h), folder — big-endian.
    EXPECT_EQ(std::string(b.begin() + 62, b.begin() + 70), "PRdtPAYR");
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 70, b.begin() + 78),
              (std::vector<uint8_t>{0x04, 0x00, 0xFF, 0xFD, 0x00, 0x07, 0x00, 0x00}));
    EXPECT_EQ(b[62 + 20], 0xAB);
    EXPECT_EQ(At32(b, 94), 86400u);
    EXPECT_EQ(At32(b, 98), uint32_t(-5));
    EXPECT_EQ(At32(b, 102), 0x80000000u);  // backup date unknown
}

TEST(AppleDouble, RoundTripKeepsWhatItDoesNotUse) {
    // As another system writes it: a filler text, the fork first, a real-name
    // entry, and a Finder info entry longer than 32 bytes.
    std::vector<uint8_t> b;
    Put32(b, 0x00051607);
    Put32(b, 0x00020000);
    for (char c : std::string("Mac OS X        ")) b.push_back(uint8_t(c));
    b.push_back(0);
    b.push_back(3);
    const std::string fork = "FORK", realName = "Name", finder(40, 'f');
    uint32_t offset = 26 + 36;
    for (auto [id, len] : {std::pair{2u, fork.size()}, std::pair{3u, realName.size()}, std::pair{9u, finder.size()}}) {
        Put32(b, id);
        Put32(b, offset);
        Put32(b, uint32_t(len));
        offset += uint32_t(len);
    }
    for (const std::string* s : {&fork, &realName, &finder}) b.insert(b.end(), s->begin(), s->end());

    ad::Companion c;
    ASSERT_EQ(ad::Parse(b, c), noErr);
    EXPECT_EQ(std::string(c.resourceFork.begin(), c.resourceFork.end()), "FORK");
    EXPECT_EQ(ad::GetFinderFields(c).type, FourCC("ffff"));
    EXPECT_EQ(c.finderInfoExtra.size(), 8u);
    ASSERT_EQ(c.otherEntries.size(), 1u);
    EXPECT_EQ(c.otherEntries[0].id, 3u);
    EXPECT_FALSE(c.hasDates);

    ad::Companion again;
    ASSERT_EQ(ad::Parse(ad::Serialize(c), again), noErr);
    EXPECT_EQ(again.finderInfo, c.finderInfo);
    EXPECT_EQ(again.finderInfoExtra, c.finderInfoExtra);
    EXPECT_EQ(again.resourceFork, c.resourceFork);
    ASSERT_EQ(again.otherEntries.size(), 1u);
    EXPECT_EQ(again.otherEntries[0].bytes, std::vector<uint8_t>(realName.begin(), realName.end()));

    const ad::Companion sample = Sample();
    ASSERT_EQ(ad::Parse(ad::Serialize(sample), again), noErr);
    EXPECT_EQ(again.createDate, sample.createDate);
    EXPECT_EQ(again.modifyDate, -5);
    EXPECT_EQ(again.resourceFork, sample.resourceFork);
}

TEST(AppleDouble, DamagedBytesAreRefused) {
    const std::vector<uint8_t> good = ad::Serialize(Sample());
    auto with = [&](std::size_t at, uint8_t value) {
        std::vector<uint8_t> b = good;
        b[at] = value;
        return b;
    };
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"empty", {}},
        {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 25)},
        {"entry table cut short", std::vector<uint8_t>(good.begin(), good.begin() + 26 + 30)},
        {"fork cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"AppleSingle magic", with(3, 0x00)},
        {"version 1", with(5, 0x01)},
        {"entry offset far away", with(30, 0x7F)},
        {"entry length far away", with(34, 0x7F)},
        {"dates entry too short", with(26 + 12 + 11, 8)},  // the dates entry claims 8 bytes
    };
    for (const auto& [what, bytes] : cases) {
        ad::Companion c = Sample();
        EXPECT_EQ(ad::Parse(bytes, c), ioErr) << what;
        EXPECT_TRUE(c.resourceFork.empty()) << what;
    }
}

struct Descriptor {
    uint32_t id, offset, length;
};
constexpr uint32_t kWholeFile = 0xFFFFFFFF;  // a length standing for "from the offset to the end"

// A companion laid out by hand: the entry table as given, then the payload.
std::vector<uint8_t> HandMade(const std::vector<Descriptor>& entries, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> b;
    Put32(b, ad::kMagic);
    Put32(b, ad::kVersion);
    b.resize(24, 0);
    b.push_back(uint8_t(entries.size() >> 8));
    b.push_back(uint8_t(entries.size()));
    const uint32_t size = uint32_t(26 + 12 * entries.size() + payload.size());
    for (const Descriptor& e : entries) {
        Put32(b, e.id);
        Put32(b, e.offset);
        Put32(b, e.length == kWholeFile ? size - e.offset : e.length);
    }
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// The bytes a parsed companion holds.
std::size_t HeldBytes(const ad::Companion& c) {
    std::size_t held = c.finderInfo.size() + c.finderInfoExtra.size() + c.resourceFork.size();
    for (const auto& e : c.otherEntries) held += e.bytes.size();
    return held;
}

TEST(AppleDouble, EntriesCannotMultiplyTheCompanion) {
    // Entries may share bytes while what they hold stays within the
    // companion's size; entries that multiply the file are refused before
    // anything is copied.
    const std::vector<Descriptor> threeSpanning(3, Descriptor{3, 0, kWholeFile});
    const std::vector<Descriptor> issueCase(65535, Descriptor{3, 0, kWholeFile});  // about 51 GB
    const std::vector<Descriptor> forkFinderSpanning{{2, 0, kWholeFile}, {9, 0, kWholeFile}};
    const std::vector<uint8_t> four{1, 2, 3, 4};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool accepted;
    };
    const Case cases[] = {
        {"three entries spanning the file", HandMade(threeSpanning, four), false},
        {"fork and Finder info both spanning the file", HandMade(forkFinderSpanning, four), false},
        {"fork and another entry sharing 4 bytes", HandMade({{2, 50, 4}, {3, 50, 4}}, four), true},
        {"65,535 entries spanning the file", HandMade(issueCase, {}), false},
    };
    for (const Case& c : cases) {
        ad::Companion parsed;
        const OSErr err = ad::Parse(c.bytes, parsed);
        if (!c.accepted) {
            EXPECT_EQ(err, ioErr) << c.what;
            EXPECT_TRUE(parsed.otherEntries.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(err, noErr) << c.what;
        EXPECT_EQ(parsed.resourceFork, four) << c.what;
        ASSERT_EQ(parsed.otherEntries.size(), 1u) << c.what;
        EXPECT_EQ(parsed.otherEntries[0].bytes, four) << c.what;
        EXPECT_LE(HeldBytes(parsed), c.bytes.size() + 32) << c.what;
    }
}

TEST(AppleDouble, WhatCannotBeWrittenBackIsRefused) {
    // The entry count is 16 bits, and the Finder info and the resource fork
    // are always written: 65,533 other entries fit, with the dates they do not.
    std::vector<Descriptor> entries;
    std::vector<uint8_t> payload;
    const uint32_t start = uint32_t(26 + 12 * 65534);
    for (uint32_t i = 0; i < 65533; ++i) {
        entries.push_back({100 + i, start + i, 1});
        payload.push_back(uint8_t(i * 7));
    }
    ad::Companion c;
    {
        std::vector<Descriptor> withDates = entries;
        withDates.push_back({8, start, 16});
        EXPECT_EQ(ad::Parse(HandMade(withDates, payload), c), ioErr) << "65,536 entries to write";
        EXPECT_TRUE(c.otherEntries.empty());
    }
    entries.push_back({2, start, 0});  // an empty fork; 65,535 entries to write
    ASSERT_EQ(ad::Parse(HandMade(entries, payload), c), noErr);
    ASSERT_EQ(c.otherEntries.size(), 65533u);
    const std::vector<uint8_t> written = ad::Serialize(c);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written[24], 0xFF);
    EXPECT_EQ(written[25], 0xFF);
    ad::Companion back;
    ASSERT_EQ(ad::Parse(written, back), noErr);
    ASSERT_EQ(back.otherEntries.size(), 65533u);
    for (std::size_t i = 0; i < back.otherEntries.size(); ++i) {
        ASSERT_EQ(back.otherEntries[i].id, c.otherEntries[i].id) << i;
        ASSERT_EQ(back.otherEntries[i].bytes, c.otherEntries[i].bytes) << i;
    }

    // One entry more cannot be written: no bytes rather than a wrong count.
    c.hasDates = true;
    EXPECT_TRUE(ad::Serialize(c).empty());
}

class AppleDoubleFile : public ScratchHome {};

TEST_F(AppleDoubleFile, CompanionTooBigForTheFormatIsNotWritten) {
    const std::string path = home() + "/._doc";
    ASSERT_EQ(ad::WriteCompanion(path, Sample()), noErr);
    ad::Companion tooMany = Sample();
    tooMany.otherEntries.assign(65533, ad::Companion::Entry{3, {}});  // with the dates, 65,536
    EXPECT_EQ(ad::WriteCompanion(path, tooMany), dskFulErr);
    ad::Companion c;
    ASSERT_EQ(ad::ReadCompanion(path, c), noErr);
    EXPECT_EQ(c.resourceFork, Sample().resourceFork);
    EXPECT_TRUE(c.otherEntries.empty());
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(home())) ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(AppleDoubleFile, WriteReplacesWholeAndLeavesNoTemporary) {
    const std::string path = home() + "/._doc";
    ad::Companion c;
    EXPECT_EQ(ad::ReadCompanion(path, c), fnfErr);
    ASSERT_EQ(ad::WriteCompanion(path, Sample()), noErr);
    ASSERT_EQ(ad::ReadCompanion(path, c), noErr);
    EXPECT_EQ(c.resourceFork, Sample().resourceFork);
    c.resourceFork.assign(5000, 0x5A);
    ASSERT_EQ(ad::WriteCompanion(path, c), noErr);
    ASSERT_EQ(ad::ReadCompanion(path, c), noErr);
    EXPECT_EQ(c.resourceFork.size(), 5000u);
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(home())) ++files;
    EXPECT_EQ(files, 1);

    // Nowhere to write: an error, and nothing made.
    EXPECT_NE(ad::WriteCompanion(home() + "/missing/._doc", c), noErr);
    EXPECT_FALSE(exists("missing"));
    writeFile("._bad", "not a companion");
    EXPECT_EQ(ad::ReadCompanion(home() + "/._bad", c), ioErr);
    EXPECT_EQ(ad::ReadCompanion(home(), c), ioErr);  // a folder is no companion
}

// A companion is read entry by entry: bytes past its last entry are never
// taken, up to its bound; a longer one is refused unread (its Finder info
// is still read for a listing), and none longer is written.
TEST_F(AppleDoubleFile, ACompanionLongerThanItsBoundIsRefusedAndJunkAfterItsEntriesIsNotTaken) {
    const std::vector<uint8_t> good = ad::Serialize(Sample());
    const std::string path = home() + "/._doc";
    const struct {
        const char* what;
        uint64_t length;
        OSErr expected;
    } cases[] = {
        {"junk after the entries, at the bound", ad::kMostCompanionBytes, noErr},
        {"one byte past the bound", ad::kMostCompanionBytes + 1, ioErr},
        {"100 MB of junk after the entries", good.size() + (uint64_t(100) << 20), ioErr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("._doc", std::string(good.begin(), good.end()));
        fs::resize_file(path, c.length);  // (zeros)
        ad::Companion whole, info;
        uint64_t forkLength = 0;
        EXPECT_EQ(ad::ReadCompanion(path, whole), c.expected);
        ASSERT_EQ(ad::ReadCompanionInfoAt(AT_FDCWD, path, info, forkLength), noErr);
        EXPECT_EQ(info.finderInfo, Sample().finderInfo);
        EXPECT_EQ(forkLength, Sample().resourceFork.size());
        if (c.expected == noErr) {
            EXPECT_EQ(whole.resourceFork, Sample().resourceFork);
            EXPECT_EQ(ad::Serialize(whole), good);
        } else {
            EXPECT_TRUE(whole.resourceFork.empty() && whole.otherEntries.empty());
        }
    }
    ad::Companion tooLong = Sample();
    tooLong.resourceFork.assign(std::size_t(ad::kMostCompanionBytes), 0x5A);
    EXPECT_TRUE(ad::Serialize(tooLong).empty());
    EXPECT_EQ(ad::WriteCompanion(path, tooLong), dskFulErr);
}

// Reading only a companion's Finder info, dates and fork length (a listing)
// gives what the whole read gives, also when they lie past its first 4 KB or
// its entry table is longer than that, and refuses the same damaged ones.
TEST_F(AppleDoubleFile, TheInfoReadAgreesWithTheWholeRead) {
    ad::Companion bigTable = Sample();
    bigTable.otherEntries.assign(400, ad::Companion::Entry{9, {1, 2}});  // 400 entries: a table past 4 KB
    std::vector<uint8_t> infoLate = HandMade(
        {{ad::kResourceForkEntry, 26 + 36, 5000}, {ad::kFinderInfoEntry, 26 + 36 + 5000, 32},
         {ad::kFileDatesEntry, 26 + 36 + 5032, 16}},
        std::vector<uint8_t>(5048, 0x11));  // Finder info and dates after a 5,000-byte fork
    const std::vector<uint8_t> good = ad::Serialize(Sample());
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"sample", good},
        {"large fork", ad::Serialize([] {
             ad::Companion c = Sample();
             c.resourceFork.assign(70000, 0x5A);
             return c;
         }())},
        {"entry table past 4 KB", ad::Serialize(bigTable)},
        {"info past 4 KB", infoLate},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"entry table cut short", std::vector<uint8_t>(good.begin(), good.begin() + 26 + 30)},
        {"not a companion", {'n', 'o', 't'}},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        writeFile("._doc", std::string(bytes.begin(), bytes.end()));
        ad::Companion whole, info;
        uint64_t forkLength = 99;
        const OSErr err = ad::ReadCompanion(home() + "/._doc", whole);
        ASSERT_EQ(ad::ReadCompanionInfoAt(AT_FDCWD, home() + "/._doc", info, forkLength), err);
        EXPECT_EQ(forkLength, whole.resourceFork.size());
        EXPECT_EQ(info.finderInfo, whole.finderInfo);
        EXPECT_EQ(info.finderInfoExtra, whole.finderInfoExtra);
        EXPECT_EQ(info.hasDates, whole.hasDates);
        EXPECT_EQ(info.createDate, whole.createDate);
        EXPECT_EQ(info.modifyDate, whole.modifyDate);
        EXPECT_TRUE(info.resourceFork.empty() && info.otherEntries.empty());
    }
    ad::Companion none;
    uint64_t forkLength = 0;
    EXPECT_EQ(ad::ReadCompanionInfoAt(AT_FDCWD, home() + "/._missing", none, forkLength), fnfErr);
}

TEST(AppleDouble, DatesAreCountedFrom2000) {
    EXPECT_EQ(ad::FromMacSeconds(3029529600u), 0);
    EXPECT_EQ(ad::FromMacSeconds(0), INT32_MIN + 1);  // too early to hold: the earliest known date
    EXPECT_EQ(ad::ToMacSeconds(0), 3029529600u);
    EXPECT_EQ(ad::ToMacSeconds(-86400), 3029529600u - 86400);
    EXPECT_EQ(ad::ToMacSeconds(ad::kUnknownDate), 0u);
    for (uint32_t mac : {900000000u, 3029529600u, 3900000000u}) EXPECT_EQ(ad::ToMacSeconds(ad::FromMacSeconds(mac)), mac);
}

}  // namespace
