// The undo journal of changes of several files: each kind of record undoes
// its change, newest first; a torn last record is left out; a journal that
// cannot be read (or names a file outside the home) is kept and changes
// nothing; a committed change leaves no journal; a snapshot that keeps its
// undo on disk writes each record before the file changes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/Durable.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/Platform.h"
#include "platform/Seal.h"
#include "platform/Snapshot.h"
#include "tests/support/KillAtEachStep.h"
#include "tests/support/ScratchHome.h"

namespace {

namespace fs = std::filesystem;
namespace journal = platform::journal;

// Seals switched off for one test, whatever the setting says.
struct SealsOff {
    SealsOff() { platform::seal::SetEnabledForTesting(false); }
    ~SealsOff() { platform::seal::UseTheSettingForTesting(); }
    SealsOff(const SealsOff&) = delete;
    SealsOff& operator=(const SealsOff&) = delete;
};

class Journal : public ScratchHome {
protected:
    std::string path(const std::string& rel) const { return home() + "/" + rel; }
    std::string bytesAt(const std::string& rel) const { return readFile(rel); }
    std::string journalBytes() const { return readFile(journal::kJournalName); }
    static std::vector<char> V(const std::string& s) { return {s.begin(), s.end()}; }
    // Ends a journaled change without its commit: its files put back in the
    // process, or its journal saved as a process that stopped leaves it (the
    // snapshot, ending, commits); RecoverStoppedChange then undoes it from
    // the saved journal, as the next start does.
    void StopWithoutCommit(platform::FileSnapshot& snapshot, bool inProcess) {
        if (inProcess) {
            EXPECT_EQ(snapshot.restore(), noErr);
            return;
        }
        fs::copy_file(path(journal::kJournalName), path("saved journal"));
        snapshot.clear();
    }
    // A new file of the home with a companion (a resource fork): its spec,
    // and the companion's path in companion.
    static FSSpec NewFileWithCompanion(const char* name, OSType type, std::string& companion) {
        FSSpec file{};
        EXPECT_EQ(FSMakeFSSpec(0, fsRtDirID, name, &file), fnfErr);
        EXPECT_EQ(FSpCreate(&file, FourCC("DivA"), type, 0), noErr);
        companion = platform::CompanionPathOfSpec(file);
        EXPECT_FALSE(companion.empty());
        return file;
    }
    // n employee files of the home ("Employee 0", ...), each with a line of
    // history and a companion of 60 KB (more than a part of a journal
    // write): their specs, and their companions' paths in companions.
    std::vector<FSSpec> EmployeesWithLargeCompanions(int n, std::vector<std::string>& companions) {
        std::vector<FSSpec> specs;
        for (int i = 0; i < n; ++i) {
            const std::string name = "Employee " + std::to_string(i);
            std::string companion;
            specs.push_back(NewFileWithCompanion(name.c_str(), FourCC("PEmp"), companion));
            const std::string resources(60 * 1024, char('a' + i % 26));
            EXPECT_TRUE(platform::durable::ReplaceFile(companion, resources.data(), resources.size()));
            writeFile(name, "history of " + name + "\r");
            companions.push_back(companion);
        }
        return specs;
    }
    void RecoverStoppedChange(bool inProcess) {
        if (inProcess) return;
        fs::rename(path("saved journal"), path(journal::kJournalName));
        EXPECT_EQ(journal::Recover(home()).outcome, journal::Outcome::kUndone);
    }
};

TEST_F(Journal, EachRecordUndoesItsChangeNewestFirst) {
    writeFile("grown", "0123");
    writeFile("rewritten", "old whole");
    writeFile("patched", "abcdefgh");
    {
        journal::Journal j;
        ASSERT_TRUE(j.begin(home(), "posting a check", "check 1001"));
        ASSERT_TRUE(j.recordGrow(path("grown"), 4));
        ASSERT_TRUE(j.recordNew(path("made")));
        ASSERT_TRUE(j.recordWhole(path("rewritten"), V("old whole")));
        ASSERT_TRUE(j.recordRange(path("patched"), 2, V("cd")));
        // The same file twice: the older image wins, being undone last.
        ASSERT_TRUE(j.recordWhole(path("grown"), V("0123")));
        writeFile("grown", "0123456789");
        writeFile("made", "new file");
        writeFile("rewritten", "new whole, longer");
        writeFile("patched", "abXXefgh");
        // The process ends here: the journal stays.
    }
    const journal::Recovery r = journal::Recover(home());
    EXPECT_EQ(r.outcome, journal::Outcome::kUndone);
    EXPECT_EQ(r.operation, "posting a check");
    EXPECT_EQ(r.subject, "check 1001");
    EXPECT_EQ(bytesAt("grown"), "0123");
    EXPECT_FALSE(exists("made"));
    EXPECT_EQ(bytesAt("rewritten"), "old whole");
    EXPECT_EQ(bytesAt("patched"), "abcdefgh");
    EXPECT_FALSE(exists(journal::kJournalName));
    EXPECT_EQ(journal::Recover(home()).outcome, journal::Outcome::kNone);
}

// A journal marked complete (a file it names was changed by another program
// since) keeps every change recorded before the mark as the files stand, the
// other program's change with them; only the records after the mark are
// undone. A journal cut inside the mark's record undoes everything.
TEST_F(Journal, ChangesMarkedCompleteStayAndOnlyTheLaterOnesAreUndone) {
    for (const bool torn : {false, true}) {
        SCOPED_TRACE(torn ? "the mark cut short" : "the mark whole");
        writeFile("grown", "0123");
        writeFile("companion", "old whole");
        writeFile("later", "abcdefgh");
        {
            journal::Journal j;
            ASSERT_TRUE(j.begin(home(), "recording checks", ""));
            ASSERT_TRUE(j.recordGrow(path("grown"), 4));
            ASSERT_TRUE(j.recordWhole(path("companion"), V("old whole")));
            ASSERT_TRUE(j.recordNew(path("made")));
            writeFile("grown", "0123456789");
            writeFile("companion", "posted, then labelled by another program");
            writeFile("made", "new file");
            const std::uintmax_t unmarked = fs::file_size(path(journal::kJournalName));
            ASSERT_TRUE(j.markComplete());
            if (torn) {
                fs::resize_file(path(journal::kJournalName), unmarked + 6);
            } else {
                ASSERT_TRUE(j.recordRange(path("later"), 2, V("cd")));
                writeFile("later", "abXXefgh");
            }
            // The process ends here: the journal stays.
            j.abandon();
        }
        const journal::Recovery r = journal::Recover(home());
        EXPECT_EQ(r.outcome, journal::Outcome::kUndone);
        EXPECT_EQ(r.kept, !torn);
        EXPECT_EQ(bytesAt("grown"), torn ? "0123" : "0123456789");
        EXPECT_EQ(bytesAt("companion"), torn ? "old whole" : "posted, then labelled by another program");
        EXPECT_EQ(exists("made"), !torn);
        EXPECT_EQ(bytesAt("later"), "abcdefgh");
        EXPECT_FALSE(exists(journal::kJournalName));
        fs::remove(path("made"));
    }
}

// A link put in a changed file's place before its change is undone (to a
// file another program is writing): every undo works on the name alone, a
// link refused or taken away, never written through, from the journal and in
// the process alike. The file behind the link keeps its bytes.
TEST_F(Journal, AnUndoNeverWritesThroughALinkPutInAFilesPlace) {
    const std::string outsideBytes = "written by another program, longer than any record\n";
    fs::create_directory(path("elsewhere"));
    writeFile("elsewhere/log", outsideBytes);
    const auto plantLink = [&](const std::string& name) {
        fs::remove(path(name));
        fs::create_symlink(path("elsewhere/log"), path(name));
    };
    const struct {
        const char* what;
        std::function<bool(journal::Journal&, const std::string&)> record;
    } cases[] = {
        {"grown", [](journal::Journal& j, const std::string& p) { return j.recordGrow(p, 4); }},
        {"patched", [](journal::Journal& j, const std::string& p) { return j.recordRange(p, 2, V("cd")); }},
        {"rewritten", [](journal::Journal& j, const std::string& p) { return j.recordWhole(p, V("old whole")); }},
        {"made", [](journal::Journal& j, const std::string& p) { return j.recordNew(p); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(c.what, "abcdefgh");
        {
            journal::Journal j;
            ASSERT_TRUE(j.begin(home(), "posting a check", "check 1001"));
            ASSERT_TRUE(c.record(j, path(c.what)));
            plantLink(c.what);
        }
        journal::Recover(home());
        fs::remove(path(journal::kJournalName));
        EXPECT_EQ(bytesAt("elsewhere/log"), outsideBytes);
    }

    // In the process: a file appended to, then overwritten in place, whose
    // place a link takes before the change is put back.
    FSSpec log{};
    ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, "Log", &log), fnfErr);
    ASSERT_EQ(FSpCreate(&log, FourCC("DivA"), FourCC("TEXT"), 0), noErr);
    ASSERT_EQ(platform::AppendToDataFork(log, "line 1\r", 7), noErr);
    platform::FileSnapshot snapshot;
    snapshot.add(log);
    ASSERT_TRUE(platform::FileSnapshot::NoteAppendComing(path("Log")));
    ASSERT_EQ(platform::AppendToDataFork(log, "line 2\r", 7), noErr);
    ASSERT_TRUE(platform::FileSnapshot::NoteRangeComing(path("Log"), 0, 4, 14));
    plantLink("Log");
    EXPECT_NE(snapshot.restore(), noErr);
    EXPECT_EQ(bytesAt("elsewhere/log"), outsideBytes);
    EXPECT_TRUE(fs::is_symlink(path("Log")));
}

// A folder the change made goes when its change is undone, but only when
// nothing is in it (companions left by files gone and scratch copies go with
// it): a file in it is no file the change made, and the folder stays. A
// folder moved to another name takes its old name again, after the folder
// made in its place is gone.
TEST_F(Journal, AFolderTheChangeMadeGoesOnlyWhenNothingIsInIt) {
    struct Case {
        const char* what;
        std::vector<std::string> inside;  // files left in the folder made
        bool stays;
    };
    const Case cases[] = {
        {"empty", {}, false},
        {"a companion and a scratch copy left", {"._gone", "._._copy-ABCDEF"}, false},
        {"a file in it", {"kept"}, true},
        {"a file and its companion in it", {"kept", "._kept"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(path("company/Employees"));
        writeFile("company/Employees/Ann", "ann");
        {
            journal::Journal j;
            ASSERT_TRUE(j.begin(path("company"), "restoring files from a backup", "Employees"));
            ASSERT_TRUE(j.recordMoves({{path("company/Employees"), path("company/Employees.1")}}));
            fs::rename(path("company/Employees"), path("company/Employees.1"));
            ASSERT_TRUE(j.recordFolder(path("company/Employees")));
            ASSERT_TRUE(j.recordFolder(path("company/Never made")));
            fs::create_directory(path("company/Employees"));
            for (const std::string& name : c.inside) writeFile("company/Employees/" + name, "x");
        }
        EXPECT_EQ(journal::Recover(path("company")).outcome, journal::Outcome::kUndone);
        EXPECT_FALSE(exists("company/Never made"));
        if (c.stays) {
            EXPECT_TRUE(fs::is_directory(path("company/Employees")));
            EXPECT_EQ(bytesAt("company/Employees/kept"), "x");
            EXPECT_EQ(bytesAt("company/Employees.1/Ann"), "ann") << "its old folder keeps the name it was given";
        } else {
            EXPECT_EQ(bytesAt("company/Employees/Ann"), "ann");
            EXPECT_FALSE(exists("company/Employees.1"));
        }
        fs::remove_all(path("company"));
    }
}

TEST_F(Journal, ACommittedChangeLeavesNoJournalAndABegunOneBlocksTheNext) {
    writeFile("grown", "0123");
    journal::Journal j;
    ASSERT_TRUE(j.begin(home(), "posting a check", ""));
    journal::Journal second;
    EXPECT_FALSE(second.begin(home(), "posting a check", ""));
    EXPECT_EQ(errno, EEXIST);
    ASSERT_TRUE(j.recordGrow(path("grown"), 4));
    writeFile("grown", "012345");
    ASSERT_TRUE(j.commit());
    EXPECT_FALSE(exists(journal::kJournalName));
    EXPECT_EQ(journal::Recover(home()).outcome, journal::Outcome::kNone);
    EXPECT_EQ(bytesAt("grown"), "012345");
}

// While a change is open its journal has a mark beside it, gone at the
// commit. A journal lost while the mark stays (deleted by hand) is reported
// as a change not read whole, as are an emptied one and one of its header
// only: nothing is undone, and the files must be checked by the caller.
TEST_F(Journal, AJournalLostOrEmptiedWhileItsChangeWasOpenIsNotWhole) {
    writeFile("grown", "0123");
    {
        journal::Journal j;
        ASSERT_TRUE(j.begin(home(), "posting a check", "x"));
        EXPECT_FALSE(exists(journal::kOpenMarkName)) << "made with the first record";
        ASSERT_TRUE(j.recordGrow(path("grown"), 4));
        EXPECT_TRUE(exists(journal::kOpenMarkName));
        ASSERT_TRUE(j.commit());
        EXPECT_FALSE(exists(journal::kOpenMarkName));
    }
    for (const char* damage : {"deleted", "emptied", "header only"}) {
        SCOPED_TRACE(damage);
        std::string header;
        {
            journal::Journal j;
            ASSERT_TRUE(j.begin(home(), "posting a check", "x"));
            header = journalBytes();
            ASSERT_TRUE(j.recordGrow(path("grown"), 4));
            writeFile("grown", "012345");
            j.abandon();
        }
        if (std::string(damage) == "deleted")
            fs::remove(path(journal::kJournalName));
        else
            writeFile(journal::kJournalName, std::string(damage) == "emptied" ? std::string() : header);
        const journal::Recovery r = journal::Recover(home());
        EXPECT_EQ(r.outcome, journal::Outcome::kUndone);
        EXPECT_FALSE(r.whole);
        EXPECT_EQ(bytesAt("grown"), "012345") << "what the journal lost cannot be undone";
        EXPECT_FALSE(exists(journal::kJournalName));
        EXPECT_FALSE(exists(journal::kOpenMarkName));
        EXPECT_EQ(journal::Recover(home()).outcome, journal::Outcome::kNone);
        writeFile("grown", "0123");
    }
}

// A record cut anywhere is the torn last one: what it names was not yet
// changed, and every record before it is undone.
TEST_F(Journal, ATornLastRecordIsLeftOut) {
    writeFile("a", "first");
    writeFile("b", "second");
    std::string whole;
    {
        journal::Journal j;
        ASSERT_TRUE(j.begin(home(), "posting a check", "x"));
        ASSERT_TRUE(j.recordWhole(path("a"), V("first")));
        const std::size_t before = journalBytes().size();
        ASSERT_TRUE(j.recordWhole(path("b"), V("second")));
        whole = journalBytes();
        ASSERT_GT(whole.size(), before);
        for (std::size_t cut = before + 1; cut < whole.size(); cut += 3) {
            SCOPED_TRACE("journal cut to " + std::to_string(cut) + " bytes");
            writeFile("a", "changed a");
            writeFile("b", "second");  // its change had not begun
            writeFile(journal::kJournalName, whole.substr(0, cut));
            EXPECT_EQ(journal::Recover(home()).outcome, journal::Outcome::kUndone);
            EXPECT_EQ(bytesAt("a"), "first");
            EXPECT_EQ(bytesAt("b"), "second");
        }
        // A last record whose bytes were damaged is torn as well.
        std::string flipped = whole;
        flipped.back() ^= 0x20;
        writeFile("a", "changed a");
        writeFile(journal::kJournalName, flipped);
        EXPECT_EQ(journal::Recover(home()).outcome, journal::Outcome::kUndone);
        EXPECT_EQ(bytesAt("a"), "first");
    }
}

// A power cut can leave a journal longer than what reached the disk (a file
// system may keep a file's new length before its bytes): the records of a
// flush that never finished then read as zeros, half written, or as what an
// earlier journal left there. Each such image is a torn tail: the start
// undoes what the whole records before it say (their files were changed)
// and nothing of the rest (theirs were not yet), and no journal is kept. A
// journal of the first kind (written before records were sealed with the
// journal's number) is still read, its tail of zeros torn as well.
TEST_F(Journal, ATornTailOfZerosOrOfAnEarlierJournalIsLeftOut) {
    writeFile("a", "first");
    writeFile("b", "second");
    // The journal as it stood after its header, after a's record, after b's
    // (each a flush of its own), and after a's and b's lengths in one flush.
    std::string header, one, two, together, earlier;
    const auto write = [&](const std::function<void(journal::Journal&)>& records, std::string* afterHeader,
                           std::vector<std::string*> after) {
        journal::Journal j;
        ASSERT_TRUE(j.begin(home(), "posting a check", "x"));
        if (afterHeader) *afterHeader = journalBytes();
        records(j);
        for (std::string* bytes : after) *bytes = journalBytes();
        j.abandon();
        fs::remove(path(journal::kJournalName));
        fs::remove(path(journal::kOpenMarkName));
    };
    std::string afterA;
    write(
        [&](journal::Journal& j) {
            ASSERT_TRUE(j.recordWhole(path("a"), V("first")));
            one = journalBytes();
            ASSERT_TRUE(j.recordWhole(path("b"), V("second")));
        },
        &header, {&two});
    write([&](journal::Journal& j) { ASSERT_TRUE(j.recordGrows({{path("a"), 5}, {path("b"), 6}})); }, nullptr,
          {&together});
    // A journal that came before, whose record of b says "stale".
    std::string earlierHeader;
    write([&](journal::Journal& j) { ASSERT_TRUE(j.recordWhole(path("b"), V("stale"))); }, &earlierHeader, {&earlier});
    const std::string recordOfB = two.substr(one.size());
    const std::string earlierRecord = earlier.substr(earlierHeader.size());
    // (The first record of the flush of both lengths, one of its bytes damaged.)
    std::string togetherFirstTorn = together;
    togetherFirstTorn[header.size() + 8 + 6] ^= 0x40;

    // A journal of the first kind: magic number, header, records framed
    // with their plain CRC-32.
    const auto framed = [](const std::string& payload) {
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(payload.data()), uInt(payload.size()));
        std::string out;
        for (const std::uint32_t v : {std::uint32_t(payload.size()), std::uint32_t(crc)})
            for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(v >> shift));
        return out + payload;
    };
    const std::string firstKind = "PAYJRNL1" + framed(std::string("\0\x0Fposting a check\0\x01x", 20)) +
                                  framed(std::string("w\0\x01" "a", 4) + std::string(8, '\0') + "first");

    const struct {
        const char* what;
        std::string image;
        bool aChanged;  // a's record was flushed and a changed after it
    } cases[] = {
        {"a flush whose bytes never came (zeros)", one + std::string(recordOfB.size(), '\0'), true},
        {"zeros past the last whole record", one + std::string(4096, '\0'), true},
        {"a record half written, then zeros",
         one + recordOfB.substr(0, recordOfB.size() / 2) + std::string(recordOfB.size() - recordOfB.size() / 2, '\0'),
         true},
        {"an earlier journal's record where this one grew", one + earlierRecord, true},
        {"the first record of an unfinished flush torn, its second whole", togetherFirstTorn, false},
        {"nothing but zeros past the header", header + std::string(4096, '\0'), false},
        {"a journal of zeros only (1 MiB)", std::string(std::size_t(1) << 20, '\0'), false},
        {"a journal of the first kind with a tail of zeros", firstKind + std::string(512, '\0'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("a", c.aChanged ? "changed a" : "first");
        writeFile("b", "second");
        writeFile(journal::kJournalName, c.image);
        writeFile(journal::kOpenMarkName, "");
        const journal::Recovery r = journal::Recover(home());
        EXPECT_EQ(r.outcome, journal::Outcome::kUndone);
        EXPECT_FALSE(r.whole);
        EXPECT_EQ(bytesAt("a"), "first");
        EXPECT_EQ(bytesAt("b"), "second");
        EXPECT_FALSE(exists(journal::kJournalName));
        EXPECT_FALSE(exists(journal::kOpenMarkName));
    }
}

TEST_F(Journal, AJournalThatCannotBeReadIsKeptAndChangesNothing) {
    writeFile("a", "first");
    std::string good;
    {
        journal::Journal j;
        ASSERT_TRUE(j.begin(home(), "posting a check", "x"));
        ASSERT_TRUE(j.recordWhole(path("a"), V("first")));
        ASSERT_TRUE(j.recordNew(path("b")));
        good = journalBytes();
    }
    std::string wrongMagic = good;
    wrongMagic[0] = 'X';
    std::string damagedHeader = good;
    damagedHeader[14] ^= 1;
    std::string damagedFirstRecord = good;  // not the last: damage, not a tear
    damagedFirstRecord[good.size() / 2] ^= 1;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {{"wrong magic number", wrongMagic},
                 {"damaged header", damagedHeader},
                 {"damaged record before the last", damagedFirstRecord}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("a", "changed");
        writeFile("b", "made");
        writeFile(journal::kJournalName, c.bytes);
        EXPECT_EQ(journal::Recover(home()).outcome, journal::Outcome::kUnreadable);
        EXPECT_EQ(journalBytes(), c.bytes);
        EXPECT_EQ(bytesAt("a"), "changed");
        EXPECT_TRUE(exists("b"));
    }
}

// A record naming a file outside the home (a journal put there by someone
// else) never makes the recovery touch that file.
TEST_F(Journal, ARecordCannotReachOutsideTheHome) {
    const std::string outside = home() + "-outside";
    std::ofstream(outside) << "keep me";
    journal::Journal j;
    ASSERT_TRUE(j.begin(home(), "posting a check", "x"));
    EXPECT_FALSE(j.recordNew(outside));
    ASSERT_TRUE(j.recordNew(path("inside")));
    ASSERT_TRUE(j.recordNew(path("later")));
    j.abandon();
    // The stored relative path turned into one that climbs out (its record
    // is then damaged; were it whole, its path would be refused).
    std::string bytes = journalBytes();
    const auto at = bytes.find("inside");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 6, "../xyz");
    // Its CRC-32 made right again (sealed with the journal's number, the
    // header's last 8 bytes): a whole record, whose path is refused.
    auto get32 = [&](std::size_t o) {
        return std::uint32_t(std::uint8_t(bytes[o])) << 24 | std::uint32_t(std::uint8_t(bytes[o + 1])) << 16 |
               std::uint32_t(std::uint8_t(bytes[o + 2])) << 8 | std::uint32_t(std::uint8_t(bytes[o + 3]));
    };
    const std::size_t record = 8 + 8 + get32(8);  // past the magic number and the header: "inside"
    const std::uint32_t length = get32(record);
    uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data() + record - 8), 8);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + record + 8), uInt(length));
    for (int i = 0; i < 4; ++i) bytes[record + 4 + std::size_t(i)] = char(crc >> (24 - 8 * i));
    writeFile(journal::kJournalName, bytes);
    EXPECT_EQ(journal::Recover(home()).outcome, journal::Outcome::kUnreadable);
    EXPECT_TRUE(fs::exists(outside));
    fs::remove(outside);
}

// A snapshot that keeps its undo on disk: the record of each file reaches
// the journal before the file layer changes it, a grown file as its length.
TEST_F(Journal, ASnapshotRecordsEachFileBeforeItChanges) {
    FSSpec log{}, list{};
    ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, "Log", &log), fnfErr);
    ASSERT_EQ(FSpCreate(&log, FourCC("DivA"), FourCC("TEXT"), 0), noErr);
    ASSERT_EQ(platform::AppendToDataFork(log, "line 1\r", 7), noErr);
    ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, "List", &list), fnfErr);
    const std::string logBefore = bytesAt("Log");
    {
        platform::FileSnapshot snapshot;
        snapshot.addFolder(fsRtDirID);
        ASSERT_TRUE(snapshot.journal(home(), "posting a check", "x"));
        EXPECT_TRUE(exists(journal::kJournalName));
        ASSERT_EQ(platform::AppendToDataFork(log, "line 2\r", 7), noErr);
        ASSERT_EQ(FSpCreate(&list, FourCC("DivA"), FourCC("TEXT"), 0), noErr);
        ASSERT_TRUE(platform::durable::ReplaceFile(path("Log"), "rewritten", 9));
        // The process ends: nothing commits.
        fs::copy_file(path(journal::kJournalName), path("saved journal"));
        snapshot.clear();
    }
    EXPECT_FALSE(exists(journal::kJournalName)) << "a snapshot that ends commits";
    fs::rename(path("saved journal"), path(journal::kJournalName));
    EXPECT_EQ(journal::Recover(home()).outcome, journal::Outcome::kUndone);
    EXPECT_EQ(bytesAt("Log"), logBefore);
    EXPECT_FALSE(exists("List"));
    EXPECT_FALSE(exists("._List"));
}

// The lengths of the remembered files are recorded when the journal starts,
// in one flush: appending to them then costs only the appends, and undoing
// cuts the appended files back and leaves the others alone, in the process
// and from the journal.
TEST_F(Journal, TheLengthsOfRememberedFilesAreRecordedOnceAtTheStart) {
    const std::vector<std::string> names = {"Federal", "Medicare", "State"};
    std::vector<FSSpec> specs(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, names[i], &specs[i]), fnfErr);
        ASSERT_EQ(FSpCreate(&specs[i], FourCC("DivA"), FourCC("PReg"), 0), noErr);
        ASSERT_EQ(platform::AppendToDataFork(specs[i], "entry 1\r", 8), noErr);
    }
    const auto modified = [&](const std::string& name) {
        struct stat st {};
        return ::stat(path(name).c_str(), &st) == 0 ? st.st_mtim.tv_nsec + st.st_mtim.tv_sec * 1000000000LL : -1LL;
    };
    const long long stateModified = modified("State");
    for (const bool inProcess : {true, false}) {
        SCOPED_TRACE(inProcess ? "undone in the process" : "undone from the journal");
        {
            platform::FileSnapshot snapshot;
            snapshot.addFolder(fsRtDirID);
            platform::test::FailNthWrite(0);
            ASSERT_TRUE(snapshot.journal(home(), "posting a check", "x"));
            const long atStart = platform::test::WriteSteps();
            for (std::size_t i = 0; i + 1 < specs.size(); ++i)
                ASSERT_EQ(platform::AppendToDataFork(specs[i], "entry 2\r", 8), noErr);
            EXPECT_EQ(platform::test::WriteSteps() - atStart, 2) << "an append each, no record of its own";
            StopWithoutCommit(snapshot, inProcess);
        }
        RecoverStoppedChange(inProcess);
        for (const std::string& name : names) EXPECT_EQ(bytesAt(name), "entry 1\r") << name;
        EXPECT_EQ(modified("State"), stateModified) << "an untouched file is left alone";
        EXPECT_FALSE(exists(journal::kJournalName));
    }
}

// Bytes added in place to a file whose whole old bytes the journal holds
// (the file was removed and made again) are flushed when the change
// commits, before its journal goes.
TEST_F(Journal, BytesWrittenInPlaceAfterAWholeRecordAreFlushedAtTheCommit) {
    // The journal's own disk steps, seals or not: the seal a commit writes
    // into the register's companion is counted by the seal's tests.
    const SealsOff sealsOff;
    FSSpec reg{};
    ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, "Register", &reg), fnfErr);
    ASSERT_EQ(FSpCreate(&reg, FourCC("DivA"), FourCC("PReg"), 0), noErr);
    ASSERT_EQ(platform::AppendToDataFork(reg, "old", 3), noErr);
    platform::FileSnapshot snapshot;
    snapshot.addFolder(fsRtDirID);
    ASSERT_TRUE(snapshot.journal(home(), "posting a check", "x"));
    ASSERT_EQ(FSpDelete(&reg), noErr);
    ASSERT_EQ(FSpCreate(&reg, FourCC("DivA"), FourCC("PReg"), 0), noErr);
    ASSERT_EQ(platform::AppendToDataFork(reg, "new entry", 9), noErr);
    platform::test::FailNthWrite(0);  // counts the commit's disk steps
    ASSERT_TRUE(snapshot.commit());
    EXPECT_EQ(platform::test::WriteSteps(), 2) << "the register's flush, then the folder's after the journal goes";
    EXPECT_EQ(bytesAt("Register"), "new entry");
    EXPECT_FALSE(exists(journal::kJournalName));
}

// A file rewritten whole while a journaled change remembers it is rewritten
// in place (its old bytes are in the journal), shorter or longer, and put
// back from the journal; without such a change it is written beside and
// swapped in.
TEST_F(Journal, AFileRewrittenWholeUnderAJournalIsRewrittenInPlaceAndUndone) {
    writeFile("Companion", "the old companion");
    // What a descriptor opened before the rewrite reads: the file's own bytes
    // when it was rewritten in place, the old ones when a copy took its place.
    const auto throughOldDescriptor = [&](const auto& rewrite) {
        const int fd = ::open(path("Companion").c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        rewrite();
        char buffer[64] = {};
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
        ::close(fd);
        return std::string(buffer, std::size_t(std::max<ssize_t>(n, 0)));
    };
    {
        platform::FileSnapshot snapshot;
        snapshot.addFolder(fsRtDirID);
        ASSERT_TRUE(snapshot.journal(home(), "posting a check", "x"));
        EXPECT_EQ(throughOldDescriptor([&] {
                      ASSERT_TRUE(platform::durable::ReplaceFile(path("Companion"), "a longer new companion", 22));
                      ASSERT_TRUE(platform::durable::ReplaceFile(path("Companion"), "short", 5));
                  }),
                  "short");
        fs::copy_file(path(journal::kJournalName), path("saved journal"));
        snapshot.clear();
    }
    fs::rename(path("saved journal"), path(journal::kJournalName));
    EXPECT_EQ(journal::Recover(home()).outcome, journal::Outcome::kUndone);
    EXPECT_EQ(bytesAt("Companion"), "the old companion");
    EXPECT_EQ(throughOldDescriptor([&] { ASSERT_TRUE(platform::durable::ReplaceFile(path("Companion"), "new", 3)); }),
              "the old companion");
    EXPECT_EQ(bytesAt("Companion"), "new");
}

// Undone in the process, the change leaves no journal behind; a record that
// cannot be written stops the change before its file is touched.
TEST_F(Journal, ARecordThatCannotBeWrittenStopsTheChange) {
    writeFile("a", "first");
    platform::FileSnapshot snapshot;
    snapshot.addFolder(fsRtDirID);
    ASSERT_TRUE(snapshot.journal(home(), "posting a check", "x"));
    platform::test::FailNthWrite(1);  // the record's write
    EXPECT_FALSE(platform::durable::ReplaceFile(path("a"), "second", 6));
    platform::test::FailNthWrite(0);
    EXPECT_EQ(bytesAt("a"), "first");
    ASSERT_TRUE(platform::durable::ReplaceFile(path("a"), "second", 6));
    EXPECT_EQ(snapshot.restore(), noErr);
    EXPECT_EQ(bytesAt("a"), "first");
    EXPECT_FALSE(exists(journal::kJournalName));
}

// A fork written while a journaled change remembers its file is written in
// place (the file is not copied: it keeps its inode) and undone both in the
// process and from the journal: appended bytes are cut off, overwritten ones
// put back, a cut file made whole again.
TEST_F(Journal, AFileRememberedByAJournaledChangeIsWrittenInPlaceAndUndone) {
    FSSpec reg{};
    ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, "Register", &reg), fnfErr);
    ASSERT_EQ(FSpCreate(&reg, FourCC("DivA"), FourCC("PReg"), 0), noErr);
    writeFile("Register", "AAAABBBBCCCC");
    const auto inode = [&] {
        struct stat st {};
        return ::stat(path("Register").c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t before = inode();
    const auto change = [&](SmallInt ref) {
        LongInt n = 4;
        ASSERT_EQ(SetFPos(ref, fsFromStart, 12), noErr);
        ASSERT_EQ(FSWrite(ref, &n, "DDDD"), noErr);  // appended
        ASSERT_EQ(SetFPos(ref, fsFromStart, 4), noErr);
        ASSERT_EQ(FSWrite(ref, &n, "bbbb"), noErr);  // overwritten
        ASSERT_EQ(SetEOF(ref, 6), noErr);            // cut
        n = 2;
        ASSERT_EQ(SetFPos(ref, fsFromStart, 6), noErr);
        ASSERT_EQ(FSWrite(ref, &n, "xy"), noErr);
    };
    for (const bool inProcess : {true, false}) {
        SCOPED_TRACE(inProcess ? "undone in the process" : "undone from the journal");
        {
            platform::FileSnapshot snapshot;
            snapshot.addFolder(fsRtDirID);
            ASSERT_TRUE(snapshot.journal(home(), "posting a check", "x"));
            SmallInt ref = 0;
            ASSERT_EQ(FSpOpenDF(&reg, fsRdWrPerm, &ref), noErr);
            change(ref);
            EXPECT_EQ(bytesAt("Register"), "AAAAbbxy") << "written in place, seen at once";
            EXPECT_EQ(FSClose(ref), noErr);
            EXPECT_EQ(inode(), before) << "no copy took the file's place";
            StopWithoutCommit(snapshot, inProcess);
        }
        RecoverStoppedChange(inProcess);
        EXPECT_EQ(bytesAt("Register"), "AAAABBBBCCCC");
        EXPECT_FALSE(exists(journal::kJournalName));
    }
    // Without a journaled change the fork is rewritten beside and swapped in.
    SmallInt ref = 0;
    ASSERT_EQ(FSpOpenDF(&reg, fsRdWrPerm, &ref), noErr);
    change(ref);
    EXPECT_EQ(FSClose(ref), noErr);
    EXPECT_EQ(bytesAt("Register"), "AAAAbbxy");
    EXPECT_NE(inode(), before);
}

// The companion of a file the change rewrites, kept whole from the start,
// is recorded with the lengths in the journal's first record: its rewrite
// needs no record, nor flush, of its own, and is undone from the journal.
TEST_F(Journal, ACompanionKeptWholeFromTheStartNeedsNoRecordOfItsOwn) {
    std::string companion;
    const FSSpec file = NewFileWithCompanion("Employee", FourCC("PEmp"), companion);
    ASSERT_FALSE(companion.empty());
    const std::string old = bytesAt(fs::path(companion).filename().string());
    {
        platform::FileSnapshot snapshot;
        snapshot.addWithCompanionWhole(file);
        ASSERT_TRUE(snapshot.journal(home(), "posting a check", "x"));
        platform::test::FailNthWrite(0);  // counts the rewrite's disk steps
        ASSERT_TRUE(platform::durable::ReplaceFile(companion, "the new resources", 17));
        EXPECT_EQ(platform::test::WriteSteps(), 1) << "the rewrite in place only";
        StopWithoutCommit(snapshot, false);
    }
    RecoverStoppedChange(false);
    EXPECT_EQ(bytesAt(fs::path(companion).filename().string()), old);
}

// A large companion (the queue's, of about a thousand checks) is not copied
// into the journal's first record: a rewrite journals the bytes it changes,
// and is undone.
TEST_F(Journal, ALargeCompanionIsJournaledByTheBytesItsRewriteChanges) {
    std::string companion;
    const FSSpec file = NewFileWithCompanion("Queue", FourCC("PQue"), companion);
    ASSERT_FALSE(companion.empty());
    std::string old(200 * 1024, 'q');
    ASSERT_TRUE(platform::durable::ReplaceFile(companion, old.data(), old.size()));
    std::string changed = old;
    changed[old.size() / 2] = 'Q';
    {
        platform::FileSnapshot snapshot;
        snapshot.addWithCompanionWhole(file);
        ASSERT_TRUE(snapshot.journal(home(), "posting a check", "x"));
        ASSERT_TRUE(platform::durable::ReplaceFile(companion, changed.data(), changed.size()));
        EXPECT_LT(fs::file_size(path(journal::kJournalName)), 64u * 1024) << "the changed bytes, not the companion";
        StopWithoutCommit(snapshot, false);
    }
    RecoverStoppedChange(false);
    EXPECT_EQ(bytesAt(fs::path(companion).filename().string()), old);
}

// The files a run expects its changes to write one after the other (each
// check's own files in a record pass) are recorded at the run's first
// change, their lengths and their companions whole, with that change's own
// records in one flushed write (in parts when long): the changes of the
// others then write no record and ask no flush of their own. A data fork
// that one of them overwrites in place still has its old bytes recorded
// first, a file no change wrote is left as it was, and the run stopped
// before its end is undone whole, byte for byte.
TEST_F(Journal, TheFilesARunExpectsAreRecordedAtItsFirstChange) {
    constexpr int kFiles = 24;  // companions of 60 KB: more than a part of a write
    std::vector<std::string> companions, names;
    const std::vector<FSSpec> specs = EmployeesWithLargeCompanions(kFiles, companions);
    std::map<std::string, std::string> before;
    for (int i = 0; i < kFiles; ++i) {
        companions[i] = fs::path(companions[i]).filename().string();
        names.push_back("Employee " + std::to_string(i));
        for (const std::string& file : {names[i], companions[i]}) before[file] = bytesAt(file);
    }
    {
        platform::JournalBatch run(home(), "recording checks", "");
        run.expectChanges(specs);
        const auto change = [&](int i, bool inPlace) {
            platform::FileSnapshot snapshot;
            snapshot.addWithCompanionWhole(specs[i]);
            ASSERT_TRUE(snapshot.journal(home(), "posting a check", names[i]));
            ASSERT_EQ(platform::AppendToDataFork(specs[i], "posted\r", 7), noErr);
            if (inPlace) {
                SmallInt ref = 0;
                ASSERT_EQ(FSpOpenDF(&specs[i], fsRdWrPerm, &ref), noErr);
                LongInt n = 7;
                ASSERT_EQ(FSWrite(ref, &n, "HISTORY"), noErr);
                ASSERT_EQ(FSClose(ref), noErr);
            }
            const std::string resources = "the new resources of " + names[i];
            ASSERT_TRUE(platform::durable::ReplaceFile(path(companions[i]), resources.data(), resources.size()));
            EXPECT_TRUE(snapshot.commit());
        };
        change(0, false);
        EXPECT_GT(fs::file_size(path(journal::kJournalName)), std::uintmax_t(kFiles) * 60 * 1024)
            << "every expected companion, kept whole";
        const long flushes = platform::durable::FlushesAsked();
        const auto journalSize = fs::file_size(path(journal::kJournalName));
        change(1, false);
        change(2, false);
        EXPECT_EQ(platform::durable::FlushesAsked(), flushes) << "no record, no flush";
        EXPECT_EQ(fs::file_size(path(journal::kJournalName)), journalSize);
        change(3, true);
        EXPECT_EQ(platform::durable::FlushesAsked(), flushes + 1) << "the bytes overwritten in place, recorded first";
        EXPECT_EQ(bytesAt(names[3]), "HISTORY of Employee 3\rposted\r");
        fs::copy_file(path(journal::kJournalName), path("saved journal"));
        ASSERT_TRUE(run.finish());
    }
    EXPECT_EQ(bytesAt(names[1]), "history of Employee 1\rposted\r");
    fs::rename(path("saved journal"), path(journal::kJournalName));
    const journal::Recovery r = journal::Recover(home());
    EXPECT_EQ(r.outcome, journal::Outcome::kUndone);
    EXPECT_TRUE(r.whole);
    for (const auto& [file, bytes] : before) EXPECT_EQ(bytesAt(file), bytes) << file;
}

// The same run killed at any of its disk steps (the parts of its first
// journal write among them): after the next start's recovery every file is
// byte for byte as before the run or as after it.
TEST_F(Journal, ARunThatExpectsItsFilesKilledAtAnyStepIsAllOrNothing) {
    constexpr int kFiles = 20;  // companions of 60 KB: the first write goes out in parts
    std::vector<std::string> companions;
    const std::vector<FSSpec> specs = EmployeesWithLargeCompanions(kFiles, companions);
    killtest::KillAtEveryStep(home(), "recording checks", [&] {
        platform::JournalBatch run(home(), "recording checks", "");
        run.expectChanges(specs);
        for (int i = 0; i < 3; ++i) {
            platform::FileSnapshot snapshot;
            snapshot.addWithCompanionWhole(specs[i]);
            if (!snapshot.journal(home(), "posting a check", std::to_string(i))) return false;
            if (platform::AppendToDataFork(specs[i], "posted\r", 7) != noErr) return false;
            const std::string resources = "the new resources " + std::to_string(i);
            if (!platform::durable::ReplaceFile(companions[std::size_t(i)], resources.data(), resources.size()))
                return false;
            if (!snapshot.commit()) return false;
        }
        return run.finish();
    });
}

// A file the run expects, changed between two of its changes (outside
// them), makes the run commit first, as any file its journal names: undoing
// the rest of the run leaves that change alone. The files are not recorded
// again for the run's next journal: each later change records its own.
TEST_F(Journal, AnExpectedFileChangedBetweenTheChangesMakesTheRunCommitFirst) {
    std::vector<FSSpec> specs;
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        names.push_back("Employee " + std::to_string(i));
        std::string companion;
        specs.push_back(NewFileWithCompanion(names.back().c_str(), FourCC("PEmp"), companion));
        writeFile(names.back(), "history\r");
    }
    platform::JournalBatch run(home(), "recording checks", "");
    run.expectChanges(specs);
    const auto change = [&](int i) {
        platform::FileSnapshot snapshot;
        snapshot.add(specs[i]);
        ASSERT_TRUE(snapshot.journal(home(), "posting a check", names[i]));
        ASSERT_EQ(platform::AppendToDataFork(specs[i], "posted\r", 7), noErr);
        EXPECT_TRUE(snapshot.commit());
    };
    change(0);
    ASSERT_TRUE(platform::durable::ReplaceFile(path(names[2]), "rewritten\r", 10));
    EXPECT_EQ(run.commits(), 1);
    EXPECT_FALSE(exists(journal::kJournalName)) << "the run committed before the file was rewritten";
    const long flushes = platform::durable::FlushesAsked();
    change(1);
    EXPECT_GT(platform::durable::FlushesAsked(), flushes) << "its own record";
    fs::copy_file(path(journal::kJournalName), path("saved journal"));
    ASSERT_TRUE(run.finish());
    fs::rename(path("saved journal"), path(journal::kJournalName));
    EXPECT_EQ(journal::Recover(home()).outcome, journal::Outcome::kUndone);
    EXPECT_EQ(bytesAt(names[0]), "history\rposted\r");
    EXPECT_EQ(bytesAt(names[1]), "history\r");
    EXPECT_EQ(bytesAt(names[2]), "rewritten\r");
}

// The changes of a run share one journal: a change that completes leaves its
// records there and its files unflushed, one that fails is put back at once,
// and the end of the run flushes each file once and removes the journal. A
// run stopped before its end (the process died) is undone whole.
TEST_F(Journal, TheChangesOfARunShareOneJournalAndCommitTogether) {
    // The journal's own disk steps, seals or not: the seal a commit writes
    // into the register's companion is counted by the seal's tests.
    const SealsOff sealsOff;
    FSSpec reg{};
    ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, "Register", &reg), fnfErr);
    ASSERT_EQ(FSpCreate(&reg, FourCC("DivA"), FourCC("PReg"), 0), noErr);
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped before its end" : "ended");
        writeFile("Register", "entry 0\r");
        platform::JournalBatch run(home(), "recording checks", "");
        const auto change = [&](const char* entry, bool completes) {
            platform::FileSnapshot snapshot;
            snapshot.addFolder(fsRtDirID);
            ASSERT_TRUE(snapshot.journal(home(), "posting a check", entry));
            ASSERT_EQ(platform::AppendToDataFork(reg, entry, 8), noErr);
            if (completes)
                EXPECT_TRUE(snapshot.commit());
            else
                EXPECT_EQ(snapshot.restore(), noErr);
            EXPECT_TRUE(exists(journal::kJournalName)) << "the run keeps its journal";
        };
        change("entry 1\r", true);
        change("entry 2\r", false);
        EXPECT_EQ(bytesAt("Register"), "entry 0\rentry 1\r");
        change("entry 3\r", true);
        if (stopped) fs::copy_file(path(journal::kJournalName), path("saved journal"));
        const long flushesBefore = platform::durable::FlushesAsked();
        ASSERT_TRUE(run.finish());
        EXPECT_EQ(platform::durable::FlushesAsked() - flushesBefore, 2) << "the register, then the folder";
        EXPECT_FALSE(exists(journal::kJournalName));
        EXPECT_EQ(bytesAt("Register"), "entry 0\rentry 1\rentry 3\r");
        if (stopped) {
            fs::rename(path("saved journal"), path(journal::kJournalName));
            const journal::Recovery r = journal::Recover(home());
            EXPECT_EQ(r.outcome, journal::Outcome::kUndone);
            EXPECT_EQ(r.operation, "recording checks");
            EXPECT_EQ(bytesAt("Register"), "entry 0\r");
        }
    }
}

// Between two changes of a run, a file its journal names is rewritten by
// someone else: the run commits first, so that undoing the rest of the run
// puts the file back as it was rewritten, not as the journal knew it; a file
// the journal does not name leaves the run open.
TEST_F(Journal, AFileOfTheRunChangedBetweenItsChangesMakesTheRunCommitFirst) {
    FSSpec reg{};
    ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, "Register", &reg), fnfErr);
    ASSERT_EQ(FSpCreate(&reg, FourCC("DivA"), FourCC("PReg"), 0), noErr);
    writeFile("Register", "entry 0\r");
    platform::JournalBatch run(home(), "recording checks", "");
    const auto change = [&](const char* entry) {
        platform::FileSnapshot snapshot;
        snapshot.addFolder(fsRtDirID);
        ASSERT_TRUE(snapshot.journal(home(), "posting a check", entry));
        ASSERT_EQ(platform::AppendToDataFork(reg, entry, 8), noErr);
        EXPECT_TRUE(snapshot.commit());
    };
    change("entry 1\r");
    ASSERT_TRUE(platform::durable::ReplaceFile(path("Later"), "made between", 12));
    EXPECT_TRUE(exists(journal::kJournalName)) << "a file the run does not name";
    ASSERT_TRUE(platform::durable::ReplaceFile(path("Register"), "rewritten\r", 10));
    EXPECT_FALSE(exists(journal::kJournalName)) << "the run committed before the register was rewritten";
    change("entry 2\r");
    EXPECT_EQ(run.commits(), 1);
    platform::test::FailNthWrite(1);  // the register's flush at the end
    EXPECT_FALSE(run.finish());
    platform::test::FailNthWrite(0);
    EXPECT_EQ(run.commits(), 1);
    EXPECT_EQ(journal::Recover(home()).outcome, journal::Outcome::kUndone);
    EXPECT_EQ(bytesAt("Register"), "rewritten\r");
    EXPECT_EQ(bytesAt("Later"), "made between");
}

// Bytes a change overwrote in place stay what puts the file back when the
// record of a later whole rewrite of that file cannot be written.
TEST_F(Journal, BytesOverwrittenInPlaceGoBackWhenALaterWholeRecordFails) {
    FSSpec reg{};
    ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, "Register", &reg), fnfErr);
    ASSERT_EQ(FSpCreate(&reg, FourCC("DivA"), FourCC("PReg"), 0), noErr);
    writeFile("Register", "AAAABBBBCCCC");
    platform::FileSnapshot snapshot;
    snapshot.addFolder(fsRtDirID);
    ASSERT_TRUE(snapshot.journal(home(), "posting a check", "x"));
    SmallInt ref = 0;
    ASSERT_EQ(FSpOpenDF(&reg, fsRdWrPerm, &ref), noErr);
    LongInt n = 4;
    ASSERT_EQ(SetFPos(ref, fsFromStart, 4), noErr);
    ASSERT_EQ(FSWrite(ref, &n, "bbbb"), noErr);
    ASSERT_EQ(FSClose(ref), noErr);
    platform::test::FailNthWrite(1);  // the whole record's write
    EXPECT_FALSE(platform::durable::ReplaceFile(path("Register"), "something else entirely", 23));
    platform::test::FailNthWrite(0);
    EXPECT_EQ(bytesAt("Register"), "AAAAbbbbCCCC");
    EXPECT_EQ(snapshot.restore(), noErr);
    EXPECT_EQ(bytesAt("Register"), "AAAABBBBCCCC");
}

// A file rewritten whole under a journaled change where only some runs of
// its bytes change (a resource fork that gained a resource: its header, and
// its map at the end) gets only those runs written and journaled; it reads
// as the whole rewrite would have written it, and is put back from the
// journal, in the process or at the next start, also when a disk step of the
// rewrite fails. Most of the file changed: most of it is journaled. A second
// rewrite of the same runs in the same change journals nothing more.
TEST_F(Journal, ARewriteWritesAndJournalsOnlyTheRunsThatChange) {
    const std::string old = std::string(16, 'h') + std::string(12000, 'd') + std::string(700, 'm');
    struct Case {
        const char* what;
        std::string now;
        bool small;  // the journal holds a few hundred bytes, not the file
    };
    const Case cases[] = {
        {"grown: header and map change, data added",
         std::string(8, 'h') + "HHHHHHHH" + std::string(12000, 'd') + std::string(300, 'D') + std::string(700, 'M'),
         true},
        {"the same length, one byte", std::string(old).replace(6000, 1, "x"), true},
        {"cut short at the end", old.substr(0, old.size() - 300), true},
        {"most of it different", std::string(old.size(), 'z'), false},
    };
    for (const Case& c : cases) {
        for (const bool inProcess : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (inProcess ? ", undone in the process" : ", undone from the journal"));
            writeFile("Companion", old);
            {
                platform::FileSnapshot snapshot;
                snapshot.addFolder(fsRtDirID);
                ASSERT_TRUE(snapshot.journal(home(), "posting a check", "x"));
                const std::size_t journalBefore = journalBytes().size();
                ASSERT_TRUE(platform::durable::ReplaceFile(path("Companion"), c.now.data(), c.now.size()));
                EXPECT_EQ(bytesAt("Companion"), c.now);
                const std::size_t recorded = journalBytes().size() - journalBefore;
                if (c.small)
                    EXPECT_LT(recorded, 2000u);
                else
                    EXPECT_GT(recorded, old.size());
                StopWithoutCommit(snapshot, inProcess);
            }
            RecoverStoppedChange(inProcess);
            EXPECT_EQ(bytesAt("Companion"), old);
            EXPECT_FALSE(exists(journal::kJournalName));
        }
        // Stopped at each disk step of the rewrite, then undone.
        for (long k = 1;; ++k) {
            writeFile("Companion", old);
            platform::FileSnapshot snapshot;
            snapshot.addFolder(fsRtDirID);
            ASSERT_TRUE(snapshot.journal(home(), "posting a check", "x"));
            platform::test::FailNthWrite(k);
            const bool done = platform::durable::ReplaceFile(path("Companion"), c.now.data(), c.now.size());
            platform::test::FailNthWrite(0);
            EXPECT_EQ(snapshot.restore(), noErr);
            EXPECT_EQ(bytesAt("Companion"), old) << c.what << ", step " << k;
            if (done) break;
            ASSERT_LT(k, 20) << c.what;
        }
    }
    for (const bool inProcess : {true, false}) {
        SCOPED_TRACE(inProcess ? "twice, undone in the process" : "twice, undone from the journal");
        writeFile("Companion", old);
        {
            platform::FileSnapshot snapshot;
            snapshot.addFolder(fsRtDirID);
            ASSERT_TRUE(snapshot.journal(home(), "posting a check", "x"));
            const std::string once = std::string(old).replace(100, 8, "12345678").replace(12100, 300, 300, 'n');
            const std::string twice = std::string(once).replace(102, 4, "abcd") + std::string(500, 'x');
            ASSERT_TRUE(platform::durable::ReplaceFile(path("Companion"), once.data(), once.size()));
            const std::size_t journaled = journalBytes().size();
            ASSERT_TRUE(platform::durable::ReplaceFile(path("Companion"), twice.data(), twice.size()));
            EXPECT_EQ(journalBytes().size(), journaled);
            EXPECT_EQ(bytesAt("Companion"), twice);
            StopWithoutCommit(snapshot, inProcess);
        }
        RecoverStoppedChange(inProcess);
        EXPECT_EQ(bytesAt("Companion"), old);
    }
}

// A record that the journal's earlier records make needless (the file comes
// back whole, is cut back below it, or those bytes are kept already) is not
// written, nor flushed; what is written still puts the file back as it was
// when the journal began, whatever the changes in between.
TEST_F(Journal, ARecordTheEarlierOnesMakeNeedlessIsNotWritten) {
    const std::string start = "0123456789abcdef";
    struct Step {
        char kind;  // g: append bytes, r: overwrite at offset, w: rewrite whole, n: remove and make again
        std::size_t offset;
        std::string bytes;
        bool written;  // whether a record goes into the journal
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"appended twice", {{'g', 0, "XY", true}, {'g', 0, "ZZ", false}}},
        {"ranges kept, then past the length",
         {{'g', 0, "tail", true},
          {'r', 2, "cd", true},
          {'r', 2, "CD", false},
          {'r', 0, "......", true},  // only its first two and last two bytes are new
          {'r', 14, "<<<<", true},   // two bytes inside, two past the length
          {'r', 16, "++", false},    // appended since: cut back anyway
          {'g', 0, "more", false}}},
        {"rewritten whole first", {{'w', 0, "other", true}, {'r', 1, "x", false}, {'g', 0, "!", false}, {'w', 0, "3rd", false}}},
        {"removed and made", {{'n', 0, "made", true}, {'w', 0, "again", false}}},
        {"a range, then whole", {{'r', 4, "==", true}, {'w', 0, "short", true}, {'r', 0, "s", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("f", start);
        {
            journal::Journal j;
            ASSERT_TRUE(j.begin(home(), "posting a check", "x"));
            for (const Step& step : c.steps) {
                std::string now = bytesAt("f");
                const std::size_t before = journalBytes().size();
                const long flushes = platform::durable::FlushesAsked();
                switch (step.kind) {
                    case 'g':
                        ASSERT_TRUE(j.recordGrow(path("f"), now.size()));
                        now += step.bytes;
                        break;
                    case 'r': {
                        const std::string old = now.substr(step.offset, step.bytes.size());
                        ASSERT_TRUE(j.recordRange(path("f"), step.offset, V(old)));
                        now.resize(std::max(now.size(), step.offset + step.bytes.size()));
                        now.replace(step.offset, step.bytes.size(), step.bytes);
                        break;
                    }
                    case 'w':
                        ASSERT_TRUE(j.recordWhole(path("f"), V(now)));
                        now = step.bytes;
                        break;
                    case 'n':
                        ASSERT_TRUE(j.recordWhole(path("f"), V(now)));
                        fs::remove(path("f"));
                        ASSERT_TRUE(j.recordNew(path("f")));
                        now = step.bytes;
                        break;
                }
                writeFile("f", now);
                EXPECT_EQ(journalBytes().size() > before, step.written) << step.kind << " " << step.bytes;
                EXPECT_EQ(platform::durable::FlushesAsked() > flushes, step.written) << step.kind << " " << step.bytes;
            }
        }
        EXPECT_EQ(journal::Recover(home()).outcome, journal::Outcome::kUndone);
        EXPECT_EQ(bytesAt("f"), start);
    }
    // Many changes in any order still come back to the start.
    std::mt19937 random(7);
    writeFile("f", start);
    {
        journal::Journal j;
        ASSERT_TRUE(j.begin(home(), "posting a check", "x"));
        for (int i = 0; i < 300; ++i) {
            std::string now = bytesAt("f");
            const unsigned pick = random() % 10;
            if (pick == 0) {
                ASSERT_TRUE(j.recordWhole(path("f"), V(now)));
                now = std::string(random() % 40, char('a' + i % 26));
            } else if (pick < 4) {
                ASSERT_TRUE(j.recordGrow(path("f"), now.size()));
                now += std::string(random() % 5 + 1, char('A' + i % 26));
            } else if (!now.empty()) {
                const std::size_t offset = random() % now.size();
                const std::size_t size = std::min<std::size_t>(random() % 8 + 1, now.size() - offset);
                ASSERT_TRUE(j.recordRange(path("f"), offset, V(now.substr(offset, size))));
                now.replace(offset, size, std::string(size, char('0' + i % 10)));
            }
            writeFile("f", now);
        }
    }
    EXPECT_EQ(journal::Recover(home()).outcome, journal::Outcome::kUndone);
    EXPECT_EQ(bytesAt("f"), start);
}

// A commit of many files (a run of changes) flushes the file system that
// holds them once instead of each file; a file on another file system is
// still flushed alone.
TEST_F(Journal, ACommitOfManyFilesFlushesTheirFileSystemOnce) {
    struct stat homeStat {}, shmStat {};
    ASSERT_EQ(::stat(home().c_str(), &homeStat), 0);
    const std::string elsewhere = "/dev/shm/journal-elsewhere-" + std::to_string(::getpid());
    const bool another = ::stat("/dev/shm", &shmStat) == 0 && shmStat.st_dev != homeStat.st_dev;
    if (another) std::ofstream(elsewhere) << "x";
    for (const std::size_t files : {std::size_t(3), std::size_t(80)}) {
        SCOPED_TRACE(std::to_string(files) + " files");
        journal::Journal j;
        ASSERT_TRUE(j.begin(home(), "recording checks", ""));
        std::vector<std::pair<std::string, std::uint64_t>> lengths;
        for (std::size_t i = 0; i < files; ++i) {
            writeFile("f" + std::to_string(i), "");
            lengths.emplace_back(path("f" + std::to_string(i)), 0);
        }
        ASSERT_TRUE(j.recordGrows(lengths));
        for (const auto& [file, length] : lengths) {
            std::ofstream(file, std::ios::app) << "entry";
            j.flushAtCommit(file);
        }
        if (another) j.flushAtCommit(elsewhere);
        std::vector<std::string> flushed;
        platform::durable::SetFlushObserverForTesting([&](int fd) {
            std::error_code ec;
            flushed.push_back(fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).string());
        });
        ASSERT_TRUE(j.commit());
        platform::durable::SetFlushObserverForTesting({});
        std::vector<std::string> expected;
        if (files < 64) {
            for (const auto& [file, length] : lengths) expected.push_back(fs::canonical(file).string());
            if (another) expected.push_back(elsewhere);
        } else {
            if (another) expected.push_back(elsewhere);
            expected.push_back(fs::canonical(home()).string() + "/" + journal::kJournalName);
        }
        expected.push_back(fs::canonical(home()).string());  // the journal removed
        std::sort(expected.begin(), expected.end() - 1);
        std::sort(flushed.begin(), flushed.end() - std::min<std::ptrdiff_t>(1, std::ptrdiff_t(flushed.size())));
        EXPECT_EQ(flushed, expected);
        EXPECT_FALSE(exists(journal::kJournalName));
    }
    if (another) fs::remove(elsewhere);
}

}  // namespace
