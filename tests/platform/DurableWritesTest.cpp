// Writes that survive a failure at any point: a rewritten data fork goes to a
// copy beside the file that takes its place at the close, companions and the
// files of zip archives the same way; every write, flush and rename can be
// made to fail through the test hook, and then the old file stands, the
// failure is reported and no scratch file is left or ever listed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Durable.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Platform.h"
#include "platform/Snapshot.h"
#include "platform/Zip.h"
#include "tests/support/ScratchHome.h"

namespace fs = std::filesystem;

namespace {

constexpr OSType kType = FourCC("PRdt");
constexpr OSType kCreator = FourCC("PAYR");

class DurableWrites : public ScratchHome {
protected:
    // A file made by the layer in the home folder, holding data.
    FSSpec MakeFile(const char* name, const std::string& data) {
        FSSpec spec{};
        EXPECT_EQ(FSMakeFSSpec(0, fsRtDirID, Str255(name), &spec), fnfErr);
        EXPECT_EQ(FSpCreate(&spec, kCreator, kType, 0), noErr);
        SmallInt ref = 0;
        EXPECT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
        LongInt count = LongInt(data.size());
        EXPECT_EQ(FSWrite(ref, &count, data.data()), noErr);
        EXPECT_EQ(FSClose(ref), noErr);
        return spec;
    }
    std::string Read(SmallInt ref) {
        LongInt eof = 0;
        EXPECT_EQ(GetEOF(ref, &eof), noErr);
        std::string bytes(std::size_t(eof), '\0');
        EXPECT_EQ(SetFPos(ref, fsFromStart, 0), noErr);
        LongInt count = eof;
        EXPECT_EQ(FSRead(ref, &count, bytes.data()), noErr);
        return bytes;
    }
    // The names of a folder on disk that are scratch files.
    std::vector<std::string> Scratch(const std::string& rel = "") {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(home() + "/" + rel)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("._._", 0) == 0) names.push_back(name);
        }
        return names;
    }
    ino_t Inode(const std::string& rel) {
        struct stat st{};
        EXPECT_EQ(::stat((home() + "/" + rel).c_str(), &st), 0) << rel;
        return st.st_ino;
    }
    unsigned Mode(const std::string& rel) {
        struct stat st{};
        EXPECT_EQ(::stat((home() + "/" + rel).c_str(), &st), 0) << rel;
        return st.st_mode & 07777;
    }
};

// The file on disk stays as it was while a path writes; every path open on
// it sees the written bytes; the close puts them in place (a new file, the
// owner's alone) and the paths still open go on with it.
TEST_F(DurableWrites, WritesReachTheFileOnlyAtTheClose) {
    const FSSpec spec = MakeFile("Register", "0123456789");
    ASSERT_EQ(::chmod((home() + "/Register").c_str(), 0644), 0);
    const ino_t before = Inode("Register");

    SmallInt writer = 0, reader = 0;
    ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &writer), noErr);
    ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &reader), noErr);
    ASSERT_EQ(SetFPos(writer, fsFromStart, 8), noErr);
    LongInt count = 4;
    ASSERT_EQ(FSWrite(writer, &count, "ABCD"), noErr);
    EXPECT_EQ(readFile("Register"), "0123456789");
    EXPECT_EQ(Read(reader), "01234567ABCD");
    CatInfo info;
    ASSERT_EQ(GetCatInfo(0, fsRtDirID, 0, Str255("Register"), &info), noErr);
    EXPECT_EQ(info.dataLength, 12);
    EXPECT_EQ(Scratch().size(), 1u);
    ASSERT_EQ(GetCatInfo(0, fsRtDirID, -1, Str255(), &info), noErr);
    EXPECT_EQ(info.valence, 1) << "the copy being written is no entry of its folder";

    // A flush makes the copy safe on disk but does not put it in place yet.
    ASSERT_EQ(FlushFork(writer), noErr);
    EXPECT_EQ(readFile("Register"), "0123456789");
    ASSERT_EQ(SetEOF(writer, 10), noErr);
    EXPECT_EQ(Read(reader), "01234567AB");

    ASSERT_EQ(FSClose(writer), noErr);
    EXPECT_EQ(readFile("Register"), "01234567AB");
    EXPECT_NE(Inode("Register"), before);
    EXPECT_EQ(Mode("Register"), 0600u) << "a rewritten file is tightened";
    EXPECT_TRUE(Scratch().empty());
    EXPECT_EQ(Read(reader), "01234567AB");
    EXPECT_EQ(FSpDelete(&spec), fBsyErr) << "the reader still holds the file under its new identity";
    EXPECT_EQ(FSClose(reader), noErr);

    // Closing without writing leaves the file itself alone.
    const ino_t now = Inode("Register");
    ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &writer), noErr);
    EXPECT_EQ(FSClose(writer), noErr);
    EXPECT_EQ(Inode("Register"), now);
}

// A file created empty and written; a file renamed while it is written; a
// file whose folder is renamed meanwhile.
TEST_F(DurableWrites, TheCopyFollowsTheFileAndItsFolder) {
    LongInt folder = 0;
    ASSERT_EQ(DirCreate(0, fsRtDirID, "Lists", &folder), noErr);
    FSSpec spec{};
    ASSERT_EQ(FSMakeFSSpec(0, folder, Str255("Weekly"), &spec), fnfErr);
    ASSERT_EQ(FSpCreate(&spec, kCreator, kType, 0), noErr);
    SmallInt ref = 0;
    ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
    LongInt count = 3;
    ASSERT_EQ(FSWrite(ref, &count, "abc"), noErr);
    ASSERT_EQ(FSpRename(&spec, Str255("Biweekly")), noErr);
    FSSpec folderSpec{};
    ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, Str255("Lists"), &folderSpec), noErr);
    ASSERT_EQ(FSpRename(&folderSpec, Str255("Lists 2")), noErr);
    ASSERT_EQ(FSClose(ref), noErr);
    EXPECT_EQ(readFile("Lists 2/Biweekly"), "abc");
    EXPECT_FALSE(exists("Lists 2/Weekly"));
    EXPECT_TRUE(Scratch().empty());
}

// Every disk step of a rewrite made to fail in turn: the old file stands (only
// a folder that cannot be flushed after the rename keeps the new one), the
// failure comes back from the call that made the step, and nothing is left.
TEST_F(DurableWrites, EveryFailingStepLeavesTheOldFileAndIsReported) {
    struct Session {
        const char* what;
        std::function<OSErr(SmallInt)> write;  // the first failure of the writes
        std::string after;
    };
    auto put = [](SmallInt ref, LongInt at, const std::string& bytes) {
        OSErr err = SetFPos(ref, fsFromStart, at);
        LongInt count = LongInt(bytes.size());
        if (err == noErr) err = FSWrite(ref, &count, bytes.data());
        return err;
    };
    const Session sessions[] = {
        {"one write", [&](SmallInt ref) { return put(ref, 2, "xy"); }, "01xy456789"},
        {"records one by one, then a cut",
         [&](SmallInt ref) {
             OSErr err = put(ref, 0, "ab");
             const OSErr second = put(ref, 4, "cd");
             if (err == noErr) err = second;
             const OSErr cut = SetEOF(ref, 6);
             return err != noErr ? err : cut;
         },
         "ab23cd"},
        {"cut first, then written", [&](SmallInt ref) {
             OSErr err = SetEOF(ref, 0);
             const OSErr written = put(ref, 0, "new");
             return err != noErr ? err : written;
         },
         "new"},
    };
    for (const Session& s : sessions) {
        SCOPED_TRACE(s.what);
        const std::string old = "0123456789";
        FSSpec spec = MakeFile("Pay", old);
        SmallInt ref = 0;
        platform::test::FailNthWrite(0);
        ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
        ASSERT_EQ(s.write(ref), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
        const long steps = platform::test::WriteSteps();
        ASSERT_EQ(readFile("Pay"), s.after);
        ASSERT_GE(steps, 4);  // the copy, a write, the flush, the rename, the folder's flush

        for (long n = 1; n <= steps; ++n) {
            SCOPED_TRACE("step " + std::to_string(n) + " of " + std::to_string(steps));
            ASSERT_EQ(FSpDelete(&spec), noErr);
            spec = MakeFile("Pay", old);
            ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
            platform::test::FailNthWrite(n);
            const OSErr written = s.write(ref);
            const OSErr closed = FSClose(ref);
            platform::test::FailNthWrite(0);
            EXPECT_EQ(written != noErr ? written : closed, ioErr);
            EXPECT_EQ(closed, ioErr) << "the close reports a failed rewrite";
            EXPECT_EQ(readFile("Pay"), n == steps ? s.after : old);
            EXPECT_TRUE(Scratch().empty());
        }
        // A failed rewrite holds nothing: the file is rewritten at once after it.
        ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
        EXPECT_EQ(s.write(ref), noErr);
        EXPECT_EQ(FSClose(ref), noErr);
        EXPECT_EQ(readFile("Pay"), s.after);
        ASSERT_EQ(FSpDelete(&spec), noErr);
    }
}

// The same for the companion (Finder information and resource fork) and for
// a new file: the old companion stands, or no file at all.
TEST_F(DurableWrites, CompanionsAndNewFilesFailWhole) {
    const FSSpec spec = MakeFile("Defaults", "block");
    ASSERT_EQ(platform::WriteResourceFork(spec, {1, 2, 3}), noErr);
    const std::string old = readFile("._Defaults");
    platform::test::FailNthWrite(0);
    ASSERT_EQ(platform::WriteResourceFork(spec, {4, 5}), noErr);
    const std::string written = readFile("._Defaults");
    const long steps = platform::test::WriteSteps();
    ASSERT_EQ(steps, 4);  // the write, its flush, the rename, the folder's flush
    EXPECT_EQ(Mode("._Defaults"), 0600u);
    for (long n = 1; n <= steps; ++n) {
        SCOPED_TRACE("step " + std::to_string(n));
        ASSERT_EQ(platform::WriteResourceFork(spec, {1, 2, 3}), noErr);
        platform::test::FailNthWrite(n);
        EXPECT_EQ(platform::WriteResourceFork(spec, {4, 5}), ioErr);
        platform::test::FailNthWrite(0);
        EXPECT_EQ(readFile("._Defaults"), n == steps ? written : old);
        EXPECT_TRUE(Scratch().empty());
    }

    // A new file whose creation fails at any step is not there at all.
    FSSpec fresh{};
    ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, Str255("Fresh"), &fresh), fnfErr);
    for (long n = 1; n <= 5; ++n) {
        SCOPED_TRACE("creation step " + std::to_string(n));
        platform::test::FailNthWrite(n);
        EXPECT_EQ(FSpCreate(&fresh, kCreator, kType, 0), ioErr);
        platform::test::FailNthWrite(0);
        EXPECT_FALSE(exists("Fresh"));
        EXPECT_FALSE(exists("._Fresh"));
        EXPECT_TRUE(Scratch().empty());
    }
    EXPECT_EQ(FSpCreate(&fresh, kCreator, kType, 0), noErr);
    EXPECT_EQ(Mode("Fresh"), 0600u);
}

// After a failed write every later write of the same rewrite fails too, so
// that a caller that goes on writing never puts a file with a hole in place.
TEST_F(DurableWrites, AFailedWriteSpoilsTheRewrite) {
    const FSSpec spec = MakeFile("History", "rows");
    SmallInt writer = 0, reader = 0;
    ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &writer), noErr);
    ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &reader), noErr);
    platform::test::FailNthWrite(2);  // the copy goes through, the first write fails
    LongInt count = 3;
    EXPECT_EQ(FSWrite(writer, &count, "one"), ioErr);
    EXPECT_EQ(count, 0);
    count = 3;
    EXPECT_EQ(FSWrite(writer, &count, "two"), ioErr) << "the next write is refused as well";
    EXPECT_EQ(SetEOF(writer, 1), ioErr);
    EXPECT_EQ(FlushFork(writer), ioErr);
    EXPECT_EQ(FSClose(writer), ioErr);
    EXPECT_EQ(readFile("History"), "rows");
    EXPECT_EQ(Read(reader), "rows");
    EXPECT_TRUE(Scratch().empty());
    EXPECT_EQ(FSClose(reader), noErr);
}

// Two paths that share the writing of a file write one copy; the first close
// puts it in place with both paths' bytes. When that fails, the other path's
// close reports it as well: what it wrote is gone with the copy.
TEST_F(DurableWrites, SharedWritersShareOneRewrite) {
    const FSSpec spec = MakeFile("Queue", "....");
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the first close fails" : "the first close succeeds");
        const std::string old = readFile("Queue"), both = fails ? "x..y" : "a..b";
        SmallInt a = 0, b = 0;
        ASSERT_EQ(FSpOpenDF(&spec, fsRdWrShPerm, &a), noErr);
        ASSERT_EQ(FSpOpenDF(&spec, fsRdWrShPerm, &b), noErr);
        LongInt count = 1;
        ASSERT_EQ(FSWrite(a, &count, &both[0]), noErr);
        ASSERT_EQ(SetFPos(b, fsFromStart, 3), noErr);
        ASSERT_EQ(FSWrite(b, &count, &both[3]), noErr);
        platform::test::FailNthWrite(fails ? 2 : 0);  // the rename of the first close
        EXPECT_EQ(FSClose(a), fails ? ioErr : noErr);
        platform::test::FailNthWrite(0);
        EXPECT_EQ(readFile("Queue"), fails ? old : both);
        EXPECT_EQ(FSClose(b), fails ? ioErr : noErr);
        EXPECT_EQ(readFile("Queue"), fails ? old : both);
        EXPECT_TRUE(Scratch().empty());
    }
}

// Scratch files of a run that ended in the middle of a write are never listed,
// never taken for a file or a companion, and go with their folder.
TEST_F(DurableWrites, ScratchFilesAreNeverSeen) {
    LongInt folder = 0;
    ASSERT_EQ(DirCreate(0, fsRtDirID, "Company", &folder), noErr);
    writeFile("Company/Pay", "pay");
    writeFile("Company/._._Pay-Ab12Cd", "half a rewrite");
    writeFile("Company/._._._Pay-Ef34Gh", "half a companion");
    CatInfo info;
    ASSERT_EQ(GetCatInfo(0, folder, 1, Str255(), &info), noErr);
    EXPECT_EQ(info.name, Str63("Pay"));
    EXPECT_EQ(info.resourceLength, 0);
    EXPECT_EQ(GetCatInfo(0, folder, 2, Str255(), &info), fnfErr);
    ASSERT_EQ(GetCatInfo(0, folder, -1, Str255(), &info), noErr);
    EXPECT_EQ(info.valence, 1);
    FSSpec spec{};
    EXPECT_EQ(FSMakeFSSpec(0, folder, Str255("._._Pay-Ab12Cd"), &spec), bdNamErr);

    ASSERT_EQ(FSMakeFSSpec(0, folder, Str255("Pay"), &spec), noErr);
    ASSERT_EQ(FSpDelete(&spec), noErr);
    ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, Str255("Company"), &spec), noErr);
    EXPECT_EQ(FSpDelete(&spec), noErr);
    EXPECT_FALSE(exists("Company"));

    // A path still writing when the layer is reset is closed: its rewrite is
    // put in place and nothing is left beside it.
    spec = MakeFile("Open", "old");
    SmallInt ref = 0;
    ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
    LongInt count = 3;
    ASSERT_EQ(FSWrite(ref, &count, "new"), noErr);
    platform::ResetFilesForTesting();
    EXPECT_EQ(readFile("Open"), "new");
    EXPECT_TRUE(Scratch().empty());
}

// A log only grows: it is appended to in place, and while a path rewrites the
// file the lines go onto the end of that rewrite.
TEST_F(DurableWrites, AppendingToALog) {
    const FSSpec spec = MakeFile("Log", "one\n");
    const ino_t before = Inode("Log");
    ASSERT_EQ(platform::AppendToDataFork(spec, "two\n", 4), noErr);
    EXPECT_EQ(readFile("Log"), "one\ntwo\n");
    EXPECT_EQ(Inode("Log"), before);

    SmallInt ref = 0;
    ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
    LongInt count = 3;
    ASSERT_EQ(FSWrite(ref, &count, "ONE"), noErr);
    ASSERT_EQ(platform::AppendToDataFork(spec, "three\n", 6), noErr);
    ASSERT_EQ(FSClose(ref), noErr);
    EXPECT_EQ(readFile("Log"), "ONE\ntwo\nthree\n");

    FSSpec missing{};
    ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, Str255("None"), &missing), fnfErr);
    EXPECT_EQ(platform::AppendToDataFork(missing, "x", 1), fnfErr);
}

// A snapshot puts back what changed after it was taken, however it changed
// (rewritten, added to, removed, made anew in a remembered folder), and
// leaves alone what it was not asked to remember.
TEST_F(DurableWrites, ASnapshotPutsBackWhatChanged) {
    const FSSpec rewritten = MakeFile("Register", "rows");
    const FSSpec log = MakeFile("Log", "one\n");
    const FSSpec both = MakeFile("Both", "abc");
    const FSSpec removed = MakeFile("Gone", "kept");
    const FSSpec other = MakeFile("Other", "old");
    FSSpec made{};
    ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, Str255("New"), &made), fnfErr);

    platform::FileSnapshot snapshot;
    for (const FSSpec& spec : {rewritten, log, both, removed}) snapshot.add(spec);
    platform::FileSnapshot folder;
    folder.addFolder(fsRtDirID);

    auto write = [&](const FSSpec& spec, const std::string& bytes) {
        SmallInt ref = 0;
        ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
        ASSERT_EQ(SetEOF(ref, 0), noErr);
        LongInt count = LongInt(bytes.size());
        ASSERT_EQ(FSWrite(ref, &count, bytes.data()), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
    };
    write(rewritten, "ROWS");
    ASSERT_EQ(platform::AppendToDataFork(log, "two\n", 4), noErr);
    ASSERT_EQ(platform::AppendToDataFork(both, "def", 3), noErr);
    write(both, "X");  // added to first, then rewritten: back to "abc"
    ASSERT_EQ(FSpDelete(&removed), noErr);
    ASSERT_EQ(FSpCreate(&made, kCreator, kType, 0), noErr);

    ASSERT_EQ(snapshot.restore(), noErr);
    EXPECT_EQ(readFile("Register"), "rows");
    EXPECT_EQ(readFile("Log"), "one\n");
    EXPECT_EQ(readFile("Both"), "abc");
    EXPECT_EQ(readFile("Gone"), "kept");
    EXPECT_TRUE(fs::exists(home() + "/New")) << "not remembered by the first snapshot";

    write(other, "new");
    ASSERT_EQ(folder.restore(), noErr);
    EXPECT_EQ(readFile("Other"), "old");
    EXPECT_FALSE(fs::exists(home() + "/New"));
    EXPECT_FALSE(fs::exists(home() + "/._New")) << "its companion goes with it";
    EXPECT_TRUE(Scratch().empty());
}

// In a batch the folder is flushed once, at its end, after every rename; a
// failure of that flush is reported by the batch and counts as a disk failure.
TEST_F(DurableWrites, ABatchFlushesEachFolderOnceAtItsEnd) {
    const std::string a = home() + "/A", b = home() + "/B";
    platform::test::FailNthWrite(0);
    ASSERT_TRUE(platform::durable::ReplaceFile(a, "1", 1));
    const long alone = platform::test::WriteSteps();  // write, flush, rename, folder flush

    for (long failAt : {0L, 2 * (alone - 1) + 1}) {
        SCOPED_TRACE("failing step " + std::to_string(failAt));
        platform::test::FailNthWrite(failAt);
        const long failuresBefore = platform::DiskFailures();
        platform::durable::FolderFlushBatch batch;
        ASSERT_TRUE(platform::durable::ReplaceFile(a, "2", 1));
        ASSERT_TRUE(platform::durable::ReplaceFile(b, "3", 1));
        EXPECT_EQ(platform::test::WriteSteps(), 2 * (alone - 1)) << "no folder flush yet";
        EXPECT_EQ(batch.finish(), failAt == 0);
        EXPECT_EQ(platform::test::WriteSteps(), 2 * (alone - 1) + 1);
        EXPECT_EQ(platform::DiskFailures() - failuresBefore, failAt == 0 ? 0 : 1);
        EXPECT_EQ(readFile("A"), "2");
        // After its end, a rename is flushed at once again.
        ASSERT_TRUE(platform::durable::ReplaceFile(b, "4", 1));
        EXPECT_EQ(platform::test::WriteSteps(), 2 * (alone - 1) + 1 + alone);
    }
    platform::test::FailNthWrite(0);
}

// Folders the layer makes and the folders FindFolder makes are the owner's alone.
TEST_F(DurableWrites, MadeFoldersAreTheOwnersAlone) {
    LongInt folder = 0;
    ASSERT_EQ(DirCreate(0, fsRtDirID, "Payroll", &folder), noErr);
    EXPECT_EQ(Mode("Payroll"), 0700u);
    SmallInt vol = 0;
    ASSERT_EQ(FindFolder(kUserDomain, kLogsFolderType, kCreateFolder, &vol, &folder), noErr);
    EXPECT_EQ(Mode(".local"), 0700u);
    EXPECT_EQ(Mode(".local/state"), 0700u);
    EXPECT_EQ(Mode(".local/state/log"), 0700u);

    writeFile("Open/x", "");
    ASSERT_EQ(::chmod((home() + "/Open").c_str(), 0755), 0);
    ASSERT_EQ(platform::KeepFolderPrivate(platform::DirIDOfPath(home() + "/Open")), noErr);
    EXPECT_EQ(Mode("Open"), 0700u);
}

// Zip archives: what is unpacked is the owner's alone, a copy into the volume
// that fails at any step leaves the old file, and a packed folder leaves its
// scratch files out.
TEST_F(DurableWrites, ZipFilesAreWrittenWholeAndPrivately) {
    writeFile("src/Data/Pay", "pay");
    writeFile("src/Data/._._Pay-Ab12Cd", "half a rewrite");
    const std::string archive = home() + "/out/data.zip";
    fs::create_directories(home() + "/out");
    ASSERT_EQ(platform::zip::PackFolder(home() + "/src/Data", archive), noErr);
    EXPECT_EQ(Mode("out/data.zip"), 0600u);
    std::vector<std::string> members;
    ASSERT_EQ(platform::zip::ListMembers(archive, members), noErr);
    EXPECT_EQ(members, (std::vector<std::string>{"Data/", "Data/Pay"}));
    EXPECT_TRUE(Scratch("out").empty());

    fs::create_directories(home() + "/restored");
    ASSERT_EQ(platform::zip::Unpack(archive, home() + "/restored"), noErr);
    EXPECT_EQ(Mode("restored/Data"), 0700u);
    EXPECT_EQ(Mode("restored/Data/Pay"), 0600u);
    EXPECT_EQ(readFile("restored/Data/Pay"), "pay");

    const LongInt folder = platform::DirIDOfPath(home() + "/restored/Data");
    writeFile("new.bin", "new contents");
    platform::test::FailNthWrite(0);
    ASSERT_EQ(platform::zip::CopyFileIntoVolume(home() + "/new.bin", folder, Str255("Pay")), noErr);
    const long steps = platform::test::WriteSteps();
    EXPECT_EQ(readFile("restored/Data/Pay"), "new contents");
    EXPECT_EQ(Mode("restored/Data/Pay"), 0600u);
    for (long n = 1; n <= steps; ++n) {
        SCOPED_TRACE("step " + std::to_string(n));
        writeFile("restored/Data/Pay", "pay");
        platform::test::FailNthWrite(n);
        EXPECT_EQ(platform::zip::CopyFileIntoVolume(home() + "/new.bin", folder, Str255("Pay")), ioErr);
        platform::test::FailNthWrite(0);
        EXPECT_EQ(readFile("restored/Data/Pay"), n == steps ? "new contents" : "pay");
        EXPECT_TRUE(Scratch("restored").empty());
    }
}

}  // namespace
