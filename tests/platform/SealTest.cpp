// The seal of the books' files: a checksum of the data fork by blocks, kept
// in the companion, written with every change the file layer makes and
// checked before a byte is read.
#include "platform/Seal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/AppleDouble.h"
#include "platform/Durable.h"
#include "platform/FileCounts.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/Snapshot.h"
#include "tests/support/ScratchHome.h"

namespace fs = std::filesystem;
namespace seal = platform::seal;

namespace {

std::vector<uint8_t> Pattern(std::size_t n, uint8_t salt = 0) {
    std::vector<uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 31 + salt + i / 7);
    return v;
}

TEST(Seal, CrcIsCastagnoliAndChains) {
    EXPECT_EQ(seal::Crc32c(0, "123456789", 9), 0xE3069283u);
    EXPECT_EQ(seal::Crc32c(seal::Crc32c(0, "1234", 4), "56789", 5), 0xE3069283u);
    EXPECT_EQ(seal::Crc32c(0, "", 0), 0u);
}

// Sealing in pieces, and resealing what a change touched, gives the seal of
// the bytes as they end up; an append checksums only what it adds.
TEST(Seal, AnAppendOrAChangeResealsOnlyWhatItTouched) {
    const std::vector<uint8_t> base = Pattern(3 * seal::kBlockSize + 100);
    seal::Seal pieces;
    seal::ResetCounters();
    pieces.Append(base.data(), 10);
    pieces.Append(base.data() + 10, seal::kBlockSize);
    pieces.Append(base.data() + 10 + seal::kBlockSize, base.size() - 10 - seal::kBlockSize);
    EXPECT_EQ(pieces, seal::Seal::Of(base.data(), base.size()));
    EXPECT_EQ(seal::BytesSealed(), 2 * base.size()) << "the pieces, then the whole once";

    struct Case {
        const char* what;
        uint64_t offset, size, newLength;
        uint64_t mostChecksummed;
    };
    const uint64_t n = base.size(), b = seal::kBlockSize;
    for (const Case& c : {Case{"a byte inside a block", 700, 1, n, b},
                          Case{"bytes across two blocks", b - 3, 6, n, 2 * b},
                          Case{"the last, short block", n - 5, 5, n, 100},
                          Case{"cut inside a block", 0, 0, b + 40, 40},
                          Case{"cut at a block's end", 0, 0, 2 * b, 0},
                          Case{"grown with zeros", 0, 0, n + b, b + b},
                          Case{"grown past its end by a write", n - 2, 10, n + 8, 108}}) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> now = base;
        now.resize(std::size_t(c.newLength), 0);
        for (uint64_t i = c.offset; i < c.offset + c.size && i < now.size(); ++i) now[std::size_t(i)] ^= 0x5A;
        seal::Seal s = seal::Seal::Of(base.data(), base.size());
        seal::ResetCounters();
        const auto read = [&](uint64_t at, std::size_t size, std::vector<uint8_t>& out) {
            out.assign(now.begin() + long(at), now.begin() + long(at + size));
            return true;
        };
        ASSERT_TRUE(s.Rewrite(c.offset, c.size, c.newLength, read));
        EXPECT_LE(seal::BytesSealed(), c.mostChecksummed);
        EXPECT_EQ(s, seal::Seal::Of(now.data(), now.size()));
    }
}

TEST(Seal, AnEntryReadsBackAndAnyChangedByteMakesItNoSeal) {
    seal::Entry e;
    const std::vector<uint8_t> a = Pattern(1500), b = Pattern(2100, 9);
    e.current = seal::Seal::Of(b.data(), b.size());
    e.previous = seal::Seal::Of(a.data(), a.size());
    const std::vector<uint8_t> stored = seal::Serialize(e);
    seal::Entry back;
    ASSERT_TRUE(seal::Parse(stored, back));
    EXPECT_EQ(back, e);
    for (std::size_t i = 0; i < stored.size(); ++i) {
        std::vector<uint8_t> bad = stored;
        bad[i] ^= 0x10;
        EXPECT_FALSE(seal::Parse(bad, back)) << "byte " << i;
    }
    std::vector<uint8_t> cut(stored.begin(), stored.end() - 1);
    EXPECT_FALSE(seal::Parse(cut, back));
}

class SealedFiles : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        seal::SetEnabledForTesting(true);
    }
    void TearDown() override {
        seal::UseTheSettingForTesting();
        ScratchHome::TearDown();
    }
    FSSpec Make(const char* name, OSType type, const std::vector<uint8_t>& bytes) {
        FSSpec spec{};
        EXPECT_EQ(FSMakeFSSpec(0, fsRtDirID, name, &spec), fnfErr);
        EXPECT_EQ(FSpCreate(&spec, FourCC("DivA"), type, 0), noErr);
        Write(spec, bytes);
        return spec;
    }
    // Rewrites the data fork through the layer.
    void Write(const FSSpec& spec, const std::vector<uint8_t>& bytes) {
        SmallInt ref = 0;
        ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
        ASSERT_EQ(SetEOF(ref, 0), noErr);
        LongInt count = LongInt(bytes.size());
        EXPECT_EQ(FSWrite(ref, &count, bytes.data()), noErr);
        EXPECT_EQ(FSClose(ref), noErr);
    }
    // Reads count bytes at offset through the layer: the error.
    OSErr Read(const FSSpec& spec, long offset, long count, std::vector<uint8_t>* out = nullptr) {
        SmallInt ref = 0;
        OSErr err = FSpOpenDF(&spec, fsRdPerm, &ref);
        if (err != noErr) return err;
        std::vector<uint8_t> bytes(static_cast<std::size_t>(count));
        LongInt n = LongInt(count);
        err = SetFPos(ref, fsFromStart, LongInt(offset));
        if (err == noErr) err = FSRead(ref, &n, bytes.data());
        EXPECT_EQ(FSClose(ref), noErr);
        if (out) *out = bytes;
        return err;
    }
    OSErr ReadAll(const FSSpec& spec, std::vector<uint8_t>* out = nullptr) {
        return Read(spec, 0, long(fs::file_size(platform::PathOfSpec(spec))), out);
    }
    // The seal entry `id` of the file's companion, when it holds one.
    std::optional<seal::Entry> StoredEntry(const FSSpec& spec, uint32_t id) {
        platform::appledouble::Companion c;
        if (platform::appledouble::ReadCompanion(platform::CompanionPathOfSpec(spec), c) != noErr) return std::nullopt;
        for (const auto& e : c.otherEntries) {
            seal::Entry entry;
            if (e.id == id && seal::Parse(e.bytes, entry)) return entry;
        }
        return std::nullopt;
    }
    bool HasSeal(const FSSpec& spec) {
        platform::appledouble::Companion c;
        if (platform::appledouble::ReadCompanion(platform::CompanionPathOfSpec(spec), c) != noErr) return false;
        for (const auto& e : c.otherEntries)
            if (e.id == platform::appledouble::kSealEntry) return true;
        return false;
    }
    // Flips one bit of the data fork behind the layer's back.
    void Flip(const FSSpec& spec, long offset) {
        std::fstream f(platform::PathOfSpec(spec), std::ios::in | std::ios::out | std::ios::binary);
        f.seekg(offset);
        char c = 0;
        f.get(c);
        f.seekp(offset);
        f.put(char(c ^ 0x04));
    }
    static std::vector<uint8_t> ReadBytes(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    std::vector<uint8_t> Raw(const FSSpec& spec) {
        std::ifstream f(platform::PathOfSpec(spec), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
};

// One changed bit anywhere in the data fork is named (the file and its
// block) and nothing of that block is handed out; the blocks before it read.
TEST_F(SealedFiles, AChangedBitIsNamedAndNothingOfItsBlockIsRead) {
    const std::vector<uint8_t> bytes = Pattern(2000);
    const FSSpec spec = Make("Carter, James", FourCC("Pr01"), bytes);
    ASSERT_TRUE(HasSeal(spec));
    std::vector<uint8_t> back;
    ASSERT_EQ(ReadAll(spec, &back), noErr);
    EXPECT_EQ(back, bytes);
    for (const long offset : {0L, 281L, 343L, 511L, 512L, 1100L, 1999L}) {
        SCOPED_TRACE(offset);
        Flip(spec, offset);
        seal::ForgetDamage();
        back.assign(bytes.size(), 0xEE);
        SmallInt ref = 0;
        ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &ref), noErr);
        LongInt n = LongInt(bytes.size());
        EXPECT_EQ(FSRead(ref, &n, back.data()), ioErr);
        EXPECT_EQ(n, 0) << "nothing read";
        EXPECT_EQ(FSClose(ref), noErr);
        const auto damage = seal::LastDamage();
        ASSERT_TRUE(damage.has_value());
        EXPECT_EQ(damage->path, platform::PathOfSpec(spec));
        const uint64_t block = uint64_t(offset) / seal::kBlockSize;
        EXPECT_EQ(damage->block, block);
        EXPECT_EQ(seal::DescribeDamage(*damage),
                  "\"Carter, James\" does not match its seal: block " + std::to_string(block + 1) + " (bytes " +
                      std::to_string(block * seal::kBlockSize) + "-" +
                      std::to_string(std::min<uint64_t>(bytes.size(), (block + 1) * seal::kBlockSize) - 1) + ")");
        if (block > 0) {
            EXPECT_EQ(Read(spec, 0, long(block * seal::kBlockSize)), noErr) << "the blocks before it";
        }
        Flip(spec, offset);  // (put back)
        EXPECT_EQ(ReadAll(spec), noErr);
    }
    // A file cut short or grown is named whole.
    fs::resize_file(platform::PathOfSpec(spec), 1990);
    EXPECT_EQ(Read(spec, 0, 10), ioErr);
    ASSERT_TRUE(seal::LastDamage().has_value());
    EXPECT_TRUE(seal::LastDamage()->lengthWrong);
}

// With seals switched off the layer neither writes nor checks one.
TEST_F(SealedFiles, SwitchedOffNothingIsSealedOrChecked) {
    seal::SetEnabledForTesting(false);
    const FSSpec plain = Make("Shah, Priya", FourCC("Pr01"), Pattern(700));
    EXPECT_FALSE(HasSeal(plain));
    seal::SetEnabledForTesting(true);
    const FSSpec sealed = Make("Carter, James", FourCC("Pr01"), Pattern(700));
    ASSERT_TRUE(HasSeal(sealed));
    Flip(sealed, 10);
    seal::SetEnabledForTesting(false);
    EXPECT_EQ(ReadAll(sealed), noErr);
    seal::SetEnabledForTesting(true);
    EXPECT_EQ(ReadAll(sealed), ioErr);
}

// Only the books are sealed, and only their bytes: Finder info set by
// another program is no part of the seal.
TEST_F(SealedFiles, OnlyTheBooksAreSealedAndFinderInfoIsNoPartOfIt) {
    const FSSpec text = Make("Notes", FourCC("TEXT"), Pattern(100));
    EXPECT_FALSE(HasSeal(text));
    for (const char* type :
         {"Pr01", "Pr08", "PReg", "Preg", "PWPq", "PPln", "Flex", "Pr04", "Pr05", "Pr06", "PayC", "PrLo"}) {
        SCOPED_TRACE(type);
        const OSType t = OSType(uint32_t(uint8_t(type[0])) << 24 | uint32_t(uint8_t(type[1])) << 16 |
                                uint32_t(uint8_t(type[2])) << 8 | uint8_t(type[3]));
        EXPECT_TRUE(seal::SealsType(t));
    }
    const FSSpec spec = Make("Payroll Queue", FourCC("PWPq"), Pattern(900));
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    info.fdFlags |= 0x000E;  // a label
    info.fdLocation = Point{40, 80};
    ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
    EXPECT_EQ(ReadAll(spec), noErr);
}

// A file of the books made before seals (or by hand) is read as it is and
// sealed whole at its first write; an append then checksums only the bytes
// it adds, whatever the file's length.
TEST_F(SealedFiles, AnUnsealedFileIsSealedAtItsFirstWriteAndAnAppendSealsOnlyItsBytes) {
    FSSpec reg{};
    ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, "Check Register", &reg), fnfErr);
    ASSERT_EQ(FSpCreate(&reg, FourCC("DivA"), FourCC("PReg"), 0), noErr);
    const std::vector<uint8_t> old = Pattern(5000);
    std::ofstream(platform::PathOfSpec(reg), std::ios::binary)
        .write(reinterpret_cast<const char*>(old.data()), std::streamsize(old.size()));
    EXPECT_FALSE(HasSeal(reg));
    EXPECT_EQ(ReadAll(reg), noErr);
    const std::vector<uint8_t> row = Pattern(124, 3);
    ASSERT_EQ(platform::AppendToDataFork(reg, row.data(), row.size()), noErr);
    EXPECT_TRUE(HasSeal(reg));
    for (int i = 0; i < 40; ++i) {
        seal::ResetCounters();
        ASSERT_EQ(platform::AppendToDataFork(reg, row.data(), row.size()), noErr);
        EXPECT_EQ(seal::BytesSealed(), row.size()) << "row " << i;
    }
    EXPECT_EQ(ReadAll(reg), noErr);
    Flip(reg, 5000 + 124 * 20 + 3);
    EXPECT_EQ(ReadAll(reg), ioErr);
}

// A copy made with its companion, a renamed file, keep their seals.
TEST_F(SealedFiles, ACopyWithItsCompanionAndARenamedFileKeepTheirSeals) {
    const FSSpec spec = Make("Lopez, Maria", FourCC("Pr01"), Pattern(1400));
    fs::copy_file(platform::PathOfSpec(spec), home() + "/Copy");
    fs::copy_file(platform::CompanionPathOfSpec(spec), home() + "/._Copy");
    FSSpec copy{};
    ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, "Copy", &copy), noErr);
    EXPECT_EQ(ReadAll(copy), noErr);
    Flip(copy, 1000);
    EXPECT_EQ(ReadAll(copy), ioErr);
    ASSERT_EQ(FSpRename(&spec, "Lopez, M."), noErr);
    FSSpec renamed{};
    ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, "Lopez, M.", &renamed), noErr);
    EXPECT_EQ(ReadAll(renamed), noErr);
}

// Each open of a sealed file finds its seal in what the layer read of its
// companion, without reading the companion again, until the file or its
// companion changes: after every kind of change through the layer, or a copy
// put over it from outside, the next read finds the seal of the bytes the
// file then holds (no damage named), the read after it opens the data fork
// alone, and a changed bit is still named.
TEST_F(SealedFiles, EachOpenFindsTheSealWithoutReadingTheCompanionUntilAChange) {
    const FSSpec spec = Make("Carter, James.RECS", FourCC("Pr08"), Pattern(1300));
    const std::string path = platform::PathOfSpec(spec), companion = platform::CompanionPathOfSpec(spec);
    const std::string kept = home() + "/kept", keptCompanion = home() + "/._kept";
    fs::copy_file(path, kept);
    fs::copy_file(companion, keptCompanion);
    const std::vector<uint8_t> row = Pattern(90, 5);
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"nothing", [] {}},
        {"its data fork rewritten", [&] { Write(spec, Pattern(1700, 3)); }},
        {"a row appended", [&] { ASSERT_EQ(platform::AppendToDataFork(spec, row.data(), row.size()), noErr); }},
        {"its Finder information set",
         [&] {
             FInfo info{};
             ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
             info.fdFlags ^= 0x0100;
             ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
         }},
        {"its resource fork written", [&] { ASSERT_EQ(platform::WriteResourceFork(spec, Pattern(300, 9)), noErr); }},
        {"removed, and another sealed file renamed to its name",
         [&] {
             const FSSpec other = Make("Other", FourCC("Pr08"), Pattern(900, 7));
             ASSERT_EQ(FSpDelete(&spec), noErr);
             ASSERT_EQ(FSpRename(&other, "Carter, James.RECS"), noErr);
         }},
        {"an older copy with its companion put over it from outside",
         [&] {
             fs::copy_file(kept, path, fs::copy_options::overwrite_existing);
             fs::copy_file(keptCompanion, companion, fs::copy_options::overwrite_existing);
         }},
    };
    ASSERT_EQ(ReadAll(spec), noErr);
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.make();
        if (HasFatalFailure()) return;
        seal::ForgetDamage();
        std::vector<uint8_t> back;
        EXPECT_EQ(ReadAll(spec, &back), noErr) << (seal::LastDamage() ? seal::DescribeDamage(*seal::LastDamage()) : "");
        EXPECT_EQ(back, Raw(spec));
        const long opens = platform::FileCountsSoFar().opens;
        EXPECT_EQ(ReadAll(spec), noErr);
        EXPECT_EQ(platform::FileCountsSoFar().opens - opens, 1) << "the data fork alone";
        Flip(spec, 700);
        EXPECT_EQ(ReadAll(spec), ioErr);
        ASSERT_TRUE(seal::LastDamage().has_value());
        EXPECT_EQ(seal::LastDamage()->block, 1u);
        Flip(spec, 700);
    }
}

// Written in place under a journaled change, a file's seal follows its bytes:
// at the commit, and when the change is undone (in the process or from the
// journal at the next start) the seal is the one of the bytes put back.
TEST_F(SealedFiles, TheSealMovesWithTheBytesUnderTheJournal) {
    const std::vector<uint8_t> start = Pattern(1300);
    const FSSpec spec = Make("Federal Income Tax", FourCC("Preg"), start);
    const std::vector<uint8_t> row = Pattern(90, 5);
    const auto change = [&] {
        ASSERT_EQ(platform::AppendToDataFork(spec, row.data(), row.size()), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
        ASSERT_EQ(SetFPos(ref, fsFromStart, 600), noErr);
        LongInt n = 4;
        ASSERT_EQ(FSWrite(ref, &n, "ABCD"), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
        EXPECT_EQ(ReadAll(spec), noErr) << "read back inside the change";
    };
    struct Way {
        const char* what;
        bool commit, inProcess;
    };
    for (const Way& w : {Way{"undone in the process", false, true}, Way{"undone at the next start", false, false},
                         Way{"committed", true, true}}) {
        SCOPED_TRACE(w.what);
        const std::vector<uint8_t> before = Raw(spec);
        {
            // (A run whose process stops before its end leaves its journal.)
            platform::JournalBatch run(home(), "recording checks", "");
            {
                platform::FileSnapshot snapshot;
                snapshot.addFolder(fsRtDirID);
                ASSERT_TRUE(snapshot.journal(home(), "posting a check", "x"));
                change();
                if (w.commit) EXPECT_TRUE(snapshot.commit());
                else if (w.inProcess) EXPECT_EQ(snapshot.restore(), noErr);
                else EXPECT_TRUE(snapshot.commit());
            }
            if (w.commit || w.inProcess) EXPECT_TRUE(run.finish());
            else run.abandonNow();
        }
        if (!w.commit && !w.inProcess) {
            platform::ResetFilesForTesting();
            EXPECT_EQ(platform::journal::Recover(home()).outcome, platform::journal::Outcome::kUndone);
        }
        EXPECT_TRUE(HasSeal(spec));
        if (w.commit) EXPECT_EQ(Raw(spec).size(), before.size() + row.size());
        else EXPECT_EQ(Raw(spec), before);
        EXPECT_EQ(ReadAll(spec), noErr);
        Flip(spec, 601);
        EXPECT_EQ(ReadAll(spec), ioErr) << "still sealed";
        Flip(spec, 601);
    }
}

// A rewrite stopped at any of its disk steps leaves the file's bytes old or
// new, and the seal matching them: the seal goes into the companion before
// the bytes take the file's place, with the seal of the bytes before.
// A copy that does not take the file's place leaves the companion as it was,
// its seal that of the bytes the file keeps.
TEST_F(SealedFiles, ARewriteThatFailsAtAnyStepLeavesTheSealMatching) {
    const std::vector<uint8_t> before = Pattern(3000), after = Pattern(3300, 1);
    const FSSpec spec = Make("Carter, James.RECS", FourCC("Pr08"), before);
    const std::string companion = platform::CompanionPathOfSpec(spec);
    const auto rawCompanion = [&] {
        std::ifstream f(companion, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    };
    for (long k = 1; k <= 12; ++k) {
        SCOPED_TRACE(k);
        Write(spec, before);
        const std::string companionBefore = rawCompanion();
        platform::test::FailNthWrite(k);
        SmallInt ref = 0;
        ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
        LongInt count = LongInt(after.size());
        FSWrite(ref, &count, after.data());
        FSClose(ref);
        platform::test::FailNthWrite(0);
        std::vector<uint8_t> back;
        EXPECT_EQ(ReadAll(spec, &back), noErr);
        EXPECT_TRUE(back == before || back == after);
        if (back == before) {
            EXPECT_EQ(rawCompanion(), companionBefore) << "the seal of the bytes before, as it was";
        }
        const std::optional<seal::Entry> e = StoredEntry(spec, platform::appledouble::kSealEntry);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->current, seal::Seal::Of(back.data(), back.size())) << "sealed as it stands";
    }
}

// A full disk while a change's seals are written at its commit is told as
// the full disk, and the change is undone with its seals.
TEST_F(SealedFiles, AFullDiskWhileTheCommitWritesTheSealsIsTheFullDisk) {
    const std::vector<uint8_t> start = Pattern(1300);
    const FSSpec spec = Make("Federal Income Tax", FourCC("Preg"), start);
    const std::vector<uint8_t> row = Pattern(90, 5);
    {
        platform::FileSnapshot snapshot;
        snapshot.addFolder(fsRtDirID);
        ASSERT_TRUE(snapshot.journal(home(), "posting a check", "x"));
        ASSERT_EQ(platform::AppendToDataFork(spec, row.data(), row.size()), noErr);
        platform::test::FillDiskAfterBytes(0);
        EXPECT_EQ(snapshot.commitErr(), dskFulErr);
        platform::test::FailNthWrite(0);
        EXPECT_EQ(snapshot.restore(), noErr);
    }
    EXPECT_EQ(Raw(spec), start);
    EXPECT_EQ(ReadAll(spec), noErr);
    const std::optional<seal::Entry> e = StoredEntry(spec, platform::appledouble::kSealEntry);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->current, seal::Seal::Of(start.data(), start.size()));
}

// A change that writes sealed files in place keeps their companions (whose
// seals its commit rewrites) in its journal's first record, with the files'
// lengths: the commit writes no record of its own. A companion that another
// program made unreadable meanwhile takes no seal: the rest of the change
// commits, and that file stays damaged, for its readers to name.
TEST_F(SealedFiles, TheCommitsSealsNeedNoRecordOfTheirOwnAndADamagedCompanionStaysDamaged) {
    const FSSpec damaged = Make("Federal Income Tax", FourCC("Preg"), Pattern(1300));
    const FSSpec sound = Make("Medicare", FourCC("Preg"), Pattern(700, 2));
    ASSERT_EQ(ReadAll(damaged), noErr);
    ASSERT_EQ(ReadAll(sound), noErr);
    const std::vector<uint8_t> row = Pattern(90, 5);
    int journalFlushes = 0;
    platform::durable::SetFlushObserverForTesting([&](int fd) {
        std::error_code ec;
        const fs::path path = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
        if (!ec && path.filename() == platform::journal::kJournalName) ++journalFlushes;
    });
    {
        platform::FileSnapshot snapshot;
        snapshot.addFolder(fsRtDirID);
        ASSERT_TRUE(snapshot.journal(home(), "posting a check", "x"));
        ASSERT_EQ(platform::AppendToDataFork(damaged, row.data(), row.size()), noErr);
        ASSERT_EQ(platform::AppendToDataFork(sound, row.data(), row.size()), noErr);
        std::ofstream(platform::CompanionPathOfSpec(damaged), std::ios::binary | std::ios::trunc) << "not a companion";
        EXPECT_TRUE(snapshot.commit());
    }
    platform::durable::SetFlushObserverForTesting({});
    EXPECT_EQ(journalFlushes, 1) << "the lengths and the companions, in one record";
    EXPECT_FALSE(fs::exists(home() + "/" + platform::journal::kJournalName));
    EXPECT_EQ(Raw(damaged).size(), 1300 + row.size()) << "the change kept";
    EXPECT_EQ(Raw(sound).size(), 700 + row.size());
    std::vector<uint8_t> back;
    EXPECT_EQ(ReadAll(sound, &back), noErr);
    const std::optional<seal::Entry> e = StoredEntry(sound, platform::appledouble::kSealEntry);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->current, seal::Seal::Of(back.data(), back.size()));
    EXPECT_TRUE(platform::ResourceForkDamaged(damaged));
}

// The resources of every file of the books (an employee's items and bank
// accounts, an item file's, the company file's, a check form's fields) carry
// a seal of their own beside the fork, written with every write of the
// fork, by the Resource Manager's rewrite and its change in place alike: one
// changed bit of them is named with its block and nothing of them is read,
// by either door to the fork. Finder info is no part of it, and the
// resources of a file outside the books are not sealed.
TEST_F(SealedFiles, TheResourcesOfTheBooksAreSealedAndAChangedBitIsNamed) {
    struct Kind {
        const char* name;
        OSType type;
    };
    const Kind sealed[] = {{"Lopez, Maria", FourCC("Pr01")},
                           {"Deduction Types", FourCC("Pr05")},
                           {"Lopez, Maria.RECS", FourCC("Pr08")},
                           {"Medicare Match", FourCC("Preg")},
                           {"Sample Company", FourCC("PayC")},
                           {"Voucher Check", FourCC("PrLo")}};
    const std::vector<uint8_t> account = Pattern(900, 7);
    const auto addResource = [&](const FSSpec& s) {
        FSpCreateResFile(&s, FourCC("DivA"), FourCC("????"), 0);
        ASSERT_EQ(ResError(), noErr);
        const SmallInt ref = FSpOpenResFile(&s, fsRdWrPerm);
        ASSERT_GT(ref, 0);
        Handle h = NewHandle(Size(account.size()));
        std::memcpy(*h, account.data(), account.size());
        AddResource(h, FourCC("ACHd"), 128, Str255(""));
        ASSERT_EQ(ResError(), noErr);
        CloseResFile(ref);
        ASSERT_EQ(ResError(), noErr);
    };
    const FSSpec notes = Make("Notes", FourCC("TEXT"), Pattern(300));
    addResource(notes);
    EXPECT_FALSE(StoredEntry(notes, platform::appledouble::kResourceSealEntry).has_value());
    for (const Kind& kind : sealed) {
        SCOPED_TRACE(kind.name);
        const FSSpec spec = Make(kind.name, kind.type, Pattern(700));
        addResource(spec);
        EXPECT_TRUE(StoredEntry(spec, platform::appledouble::kResourceSealEntry).has_value());
        // A change of one resource's bytes (written in place when nothing is sealed).
        {
            const SmallInt ref = FSpOpenResFile(&spec, fsRdWrPerm);
            ASSERT_GT(ref, 0);
            Handle h = Get1Resource(FourCC("ACHd"), 128);
            ASSERT_NE(h, nullptr);
            (*h)[10] = char((*h)[10] ^ 0x01);
            ChangedResource(h);
            CloseResFile(ref);
            ASSERT_EQ(ResError(), noErr);
        }
        FInfo info{};
        ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
        info.fdFlags |= 0x000E;  // a label
        ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
        std::vector<uint8_t> fork;
        ASSERT_EQ(platform::ReadResourceFork(spec, fork), noErr);
        ASSERT_GT(fork.size(), 512u + 256u);

        const std::string companion = platform::CompanionPathOfSpec(spec);
        // (The fork lies before the seals, found by its bytes.)
        const std::size_t forkAt = [&] {
            std::ifstream in(companion, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            return bytes.find(std::string(fork.begin(), fork.end()));
        }();
        ASSERT_NE(forkAt, std::string::npos);
        const auto flip = [&](uint64_t inFork) {
            const uint64_t at = forkAt + inFork;
            std::fstream f(companion, std::ios::in | std::ios::out | std::ios::binary);
            f.seekg(std::streamoff(at));
            char c = 0;
            f.get(c);
            f.seekp(std::streamoff(at));
            f.put(char(c ^ 0x04));
        };
        const std::string name = kind.name;
        for (const uint64_t inFork : {uint64_t(270), uint64_t(600), uint64_t(fork.size() - 1)}) {
            SCOPED_TRACE(inFork);
            flip(inFork);
            const uint64_t block = inFork / seal::kBlockSize;
            const std::string named = "the resources of \"" + name + "\" (in \"._" + name +
                                      "\") do not match their seal: block " + std::to_string(block + 1) + " (bytes " +
                                      std::to_string(block * seal::kBlockSize) + "-" +
                                      std::to_string(std::min<uint64_t>(fork.size(), (block + 1) * seal::kBlockSize) - 1) +
                                      ")";
            std::vector<uint8_t> read;
            seal::ForgetDamage();
            EXPECT_EQ(platform::ReadResourceFork(spec, read), ioErr);
            EXPECT_TRUE(read.empty());
            ASSERT_TRUE(seal::LastDamage().has_value());
            EXPECT_TRUE(seal::LastDamage()->resources);
            EXPECT_EQ(seal::DescribeDamage(*seal::LastDamage()), named);
            EXPECT_EQ(FSpOpenResFile(&spec, fsRdPerm), -1);
            EXPECT_EQ(ResError(), ioErr);
            SmallInt ref = 0;
            EXPECT_EQ(FSpOpenRF(&spec, fsRdPerm, &ref), ioErr);
            EXPECT_EQ(ReadAll(spec), noErr) << "the data fork is whole";
            flip(inFork);  // (put back)
            EXPECT_EQ(platform::ReadResourceFork(spec, read), noErr);
            EXPECT_EQ(read, fork);
        }
    }
}

// Resources of an employee file written before seals are read as they are
// and sealed once, as they stand.
TEST_F(SealedFiles, AnEmployeesUnsealedResourcesAreSealedOnce) {
    seal::SetEnabledForTesting(false);
    const FSSpec spec = Make("Carter, James", FourCC("Pr01"), Pattern(700));
    ASSERT_EQ(platform::WriteResourceFork(spec, Pattern(400, 3)), noErr);
    seal::SetEnabledForTesting(true);
    EXPECT_FALSE(StoredEntry(spec, platform::appledouble::kResourceSealEntry).has_value());
    std::vector<uint8_t> fork;
    EXPECT_EQ(platform::ReadResourceFork(spec, fork), noErr);
    EXPECT_TRUE(seal::SealIfUnsealed(spec));
    EXPECT_FALSE(seal::SealIfUnsealed(spec)) << "once";
    const std::optional<seal::Entry> e = StoredEntry(spec, platform::appledouble::kResourceSealEntry);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->current, seal::Seal::Of(fork.data(), fork.size()));
    EXPECT_EQ(platform::ReadResourceFork(spec, fork), noErr);
}



// The companion at path as an earlier version laid it out: the seals ahead
// of the resource fork, the fork last.
std::vector<uint8_t> SealsAheadOfTheFork(const std::string& path) {
    namespace ad = platform::appledouble;
    ad::Companion c;
    EXPECT_EQ(ad::ReadCompanion(path, c), noErr);
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> entries;
    entries.emplace_back(ad::kFinderInfoEntry, std::vector<uint8_t>(c.finderInfo.begin(), c.finderInfo.end()));
    for (const auto& e : c.otherEntries) entries.emplace_back(e.id, e.bytes);
    entries.emplace_back(ad::kResourceForkEntry, c.resourceFork);
    std::vector<uint8_t> out(ad::kHeaderSize, 0);
    const auto put32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
    };
    out.resize(4);
    put32(ad::kVersion);
    out.resize(ad::kHeaderSize);
    for (int i = 0; i < 4; ++i) out[std::size_t(i)] = uint8_t(ad::kMagic >> (24 - 8 * i));
    out[24] = 0;
    out[25] = uint8_t(entries.size());
    uint32_t offset = uint32_t(ad::kHeaderSize + entries.size() * ad::kEntryDescriptorSize);
    for (const auto& [id, bytes] : entries) {
        put32(id);
        put32(offset);
        put32(uint32_t(bytes.size()));
        offset += uint32_t(bytes.size());
    }
    for (const auto& e : entries) out.insert(out.end(), e.second.begin(), e.second.end());
    return out;
}


// A sealed file whose data fork's seal is long (a queue of many checks) keeps
// its resource fork's header in the companion's first sector: the seals lie
// after the fork. Under a journaled change the fork grows, and a resource
// changes, in place with their seal (the journal keeps a few hundred bytes
// of the companion, not the companion whole); the fork reads back whole, a
// changed bit in what was added is named, and an undo puts back the fork and
// its seal together. A companion an earlier version wrote (the seals ahead
// of the fork) reads the same, and is laid out anew by its first change.
TEST_F(SealedFiles, ASealedForkGrowsInPlaceUnderAJournalWithItsSealAfterIt) {
    namespace ad = platform::appledouble;
    const std::vector<uint8_t> big = Pattern(24 * 1024, 3), added = Pattern(3000, 4);
    const auto resourceOf = [](const std::vector<uint8_t>& bytes, ResType type, SmallInt id) {
        Handle h = NewHandle(Size(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        AddResource(h, type, id, Str255(""));
        ASSERT_EQ(ResError(), noErr);
    };
    for (const bool earlierLayout : {false, true}) {
        SCOPED_TRACE(earlierLayout ? "a companion of an earlier version" : "a companion as written now");
        const FSSpec spec = Make(earlierLayout ? "Queue Before" : "Payroll Queue", FourCC("PWPq"), Pattern(150 * 1024));
        FSpCreateResFile(&spec, FourCC("DivA"), FourCC("PWPq"), 0);
        {
            const SmallInt ref = FSpOpenResFile(&spec, fsRdWrPerm);
            ASSERT_GT(ref, 0);
            resourceOf(big, FourCC("PWqd"), 128);
            CloseResFile(ref);
            ASSERT_EQ(ResError(), noErr);
        }
        const std::string companion = platform::CompanionPathOfSpec(spec);
        ad::Companion c;
        ASSERT_EQ(ad::ReadCompanion(companion, c), noErr);
        ASSERT_GT(c.resourceFork.size(), 16u * 1024);
        std::vector<uint8_t> stored = ReadBytes(companion);
        const auto forkAt = [&](const std::vector<uint8_t>& bytes) {
            // (Found by its bytes past its header, which a growth changes.)
            return std::search(bytes.begin(), bytes.end(), c.resourceFork.begin() + 16,
                               c.resourceFork.begin() + 80) -
                   bytes.begin() - 16;
        };
        if (earlierLayout) {
            stored = SealsAheadOfTheFork(companion);
            std::ofstream(companion, std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(stored.data()), std::streamsize(stored.size()));
            EXPECT_GT(forkAt(stored), 512) << "the data fork's seal pushes the fork's header out of the first sector";
            std::vector<uint8_t> fork;
            EXPECT_EQ(platform::ReadResourceFork(spec, fork), noErr) << "read as before";
            EXPECT_EQ(fork, c.resourceFork);
        } else {
            EXPECT_LT(forkAt(stored), 512 - 16) << "the fork's header in the first sector";
            EXPECT_EQ(std::size_t(forkAt(stored)) + c.resourceFork.size() + 8 < stored.size(), true)
                << "the seals after the fork";
        }
        struct Way {
            const char* what;
            bool commit;
        };
        for (const Way& w : {Way{"undone", false}, Way{"committed", true}}) {
            SCOPED_TRACE(w.what);
            const std::vector<uint8_t> before = ReadBytes(companion);
            {
                platform::FileSnapshot snapshot;
                snapshot.addFolder(fsRtDirID);
                ASSERT_TRUE(snapshot.journal(home(), "printing checks", "x"));
                const SmallInt ref = FSpOpenResFile(&spec, fsRdWrPerm);
                ASSERT_GT(ref, 0);
                resourceOf(added, FourCC("PWqd"), 129);  // the fork grows
                UpdateResFile(ref);
                Handle h = Get1Resource(FourCC("PWqd"), 128);
                ASSERT_NE(h, nullptr);
                (*h)[9000] = char((*h)[9000] ^ 0x10);  // one resource changes in place
                ChangedResource(h);
                CloseResFile(ref);
                ASSERT_EQ(ResError(), noErr);
                const std::uintmax_t journal = fs::file_size(home() + "/" + platform::journal::kJournalName);
                if (earlierLayout && !w.commit) {
                    EXPECT_GT(journal, c.resourceFork.size()) << "laid out anew: kept whole";
                } else if (!earlierLayout) {
                    EXPECT_LT(journal, 8u * 1024) << "written in place: the journal keeps a few sectors";
                }
                std::vector<uint8_t> fork;
                EXPECT_EQ(platform::ReadResourceFork(spec, fork), noErr) << "the seal matches inside the change";
                if (w.commit) {
                    EXPECT_TRUE(snapshot.commit());
                } else {
                    EXPECT_EQ(snapshot.restore(), noErr);
                }
            }
            if (!w.commit) {
                EXPECT_EQ(ReadBytes(companion), before) << "the fork and its seal put back together";
                continue;
            }
            std::vector<uint8_t> fork;
            ASSERT_EQ(platform::ReadResourceFork(spec, fork), noErr);
            const std::vector<uint8_t> now = ReadBytes(companion);
            EXPECT_LT(forkAt(now), 512 - 16);
            {
                const SmallInt ref = FSpOpenResFile(&spec, fsRdPerm);
                ASSERT_GT(ref, 0);
                Handle h = Get1Resource(FourCC("PWqd"), 129);
                ASSERT_NE(h, nullptr);
                EXPECT_EQ(std::vector<uint8_t>(*h, *h + added.size()), added);
                CloseResFile(ref);
            }
            // A changed bit in the bytes added is named.
            const std::size_t at = std::size_t(forkAt(now)) + fork.size() - 200;
            std::vector<uint8_t> flipped = now;
            flipped[at] ^= 0x04;
            std::ofstream(companion, std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(flipped.data()), std::streamsize(flipped.size()));
            seal::ForgetKnownSeals();
            seal::ForgetDamage();
            EXPECT_EQ(platform::ReadResourceFork(spec, fork), ioErr);
            ASSERT_TRUE(seal::LastDamage().has_value());
            EXPECT_TRUE(seal::LastDamage()->resources);
        }
    }
}

}  // namespace
