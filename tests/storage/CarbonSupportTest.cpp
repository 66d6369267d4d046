/*
 * Runs the file layer's create, open, copy, path and folder routines in a scratch volume and reads
 * the results back. The fixture gives a test a Source and a Destination folder; MakeFile fills
 * them, and ReadFork, InfoOf and Entries show contents, type and creator, and any leftovers. A
 * copy can be made to fail in three ways: by a hook that records write sizes and refuses a chosen
 * one, by a cap on memory, or by a numbered disk step. These settings live outside the fixture
 * object, so the tests lift the cap and the failing step again before they look at the results.
 */
#include "storage/CarbonSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/UnwrittenFiles.h"
#include "tests/support/ScratchHome.h"

namespace {

// The pair MakeFile gives a new file by default. Where a test must see whether type and creator
// changed, it sets TEXT and ttxt against this pair.
const OSType kCreator = FourCC("DivA");
const OSType kType = FourCC("PayC");

// The bytes repeat only every 251 places, and no buffer size used here (10000, 5000, 1000) is a
// multiple of 251, so a chunk that is dropped, doubled or swapped changes the content. At index 36
// the step is 252 % 251 = 1, so the byte is seed + 1. The two seeds keep the forks apart at equal
// positions.
std::string Pattern(std::size_t n, char seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = char(seed + i * 7 % 251);
    return s;
}

// Byte counts in the order the hook received them. The length also numbers the writes, so clearing
// it starts the count for gFailAtWrite again at 1.
std::vector<LongInt> gWrites;
int gFailAtWrite = 0;  // 1-based write that fails; 0 never

// The count is stored before the test for failure, so the size is already the 1-based number of
// this write, and a refused write is recorded too.
OSErr RecordWrite(LongInt count) {
    gWrites.push_back(count);
    return gFailAtWrite != 0 && int(gWrites.size()) == gFailAtWrite ? dskFulErr : noErr;
}

class CarbonSupportTest : public ScratchHome {
protected:
    // The scratch home must stand before the folders are made in it. gWrites and gFailAtWrite are
    // file-wide and outlive a test, so they are cleared here. If a folder cannot be made, the
    // ASSERT keeps the test body from running.
    void SetUp() override {
        ScratchHome::SetUp();
        GLOBALVARIABLES_RESETALL();
        CARBONSUPPORT_RESETGLOBALS();
        gWrites.clear();
        gFailAtWrite = 0;
        ASSERT_EQ(noErr, CARBONSUPPORT_CREATEFOLDER("Source", fsRtDirID, &src));
        ASSERT_EQ(noErr, CARBONSUPPORT_CREATEFOLDER("Destination", fsRtDirID, &dst));
    }
    void TearDown() override {
        CARBONSUPPORT_RESETGLOBALS();
        ScratchHome::TearDown();
    }

    // Makes a file with the given forks, type and creator.
    static void MakeFile(LongInt dir, const Str255& name, const std::string& data, const std::string& rsrc,
                         OSType type = kType, OSType creator = kCreator) {
        FSSpec spec;
        // For a file that does not exist, FSMakeFSSpec returns fnfErr but still fills in the spec,
        // which is what lets FSpCreate use it below. Type and creator are applied only in that
        // case; an existing file keeps its own and just gets new forks.
        OSErr err = FSMakeFSSpec(0, dir, name, &spec);
        ASSERT_TRUE(err == noErr || err == fnfErr);
        if (err == fnfErr) {
            ASSERT_EQ(noErr, FSpCreate(&spec, creator, type, 0));
        }
        WriteFork(spec, false, data);
        WriteFork(spec, true, rsrc);
    }
    static void WriteFork(const FSSpec& spec, bool resourceFork, const std::string& bytes) {
        SmallInt ref = 0;
        ASSERT_EQ(noErr, resourceFork ? FSpOpenRF(&spec, fsRdWrPerm, &ref) : FSpOpenDF(&spec, fsRdWrPerm, &ref));
        LongInt count = LongInt(bytes.size());
        // Empties the fork first. Without this, a shorter text written over a longer one would
        // leave the old tail behind.
        ASSERT_EQ(noErr, SetEOF(ref, 0));
        ASSERT_EQ(noErr, FSWrite(ref, &count, bytes.data()));
        ASSERT_EQ(noErr, FSClose(ref));
    }
    // Failures come back as marker texts, so that a missing file cannot pass for one with an empty
    // fork and the failed comparison shows which it was.
    static std::string ReadFork(LongInt dir, const Str255& name, bool resourceFork) {
        FSSpec spec;
        if (FSMakeFSSpec(0, dir, name, &spec) != noErr) return "<missing>";
        SmallInt ref = 0;
        OSErr err = resourceFork ? FSpOpenRF(&spec, fsRdPerm, &ref) : FSpOpenDF(&spec, fsRdPerm, &ref);
        if (err != noErr) return "<unopened>";
        LongInt length = 0;
        GetEOF(ref, &length);
        std::string bytes(std::size_t(length), '\0');
        FSRead(ref, &length, bytes.data());
        FSClose(ref);
        return bytes;
    }
    // Uses EXPECT because an ASSERT cannot stand in a function that returns a value. After a
    // failure the caller gets the zeroed record.
    static FInfo InfoOf(LongInt dir, const Str255& name) {
        FInfo info{};
        EXPECT_EQ(noErr, CARBONSUPPORT_GETFINFO(name, dir, &info));
        return info;
    }
    // Names of the entries of a folder, in catalog order.
    static std::vector<std::string> Entries(LongInt dir) {
        std::vector<std::string> names;
        CatInfo info;
        // With a positive index the entry is chosen by its place in the folder, counted from 1,
        // and the first error ends the list. Comparing the whole list also reveals scratch files
        // that a test could not look up by name.
        for (SmallInt i = 1; GetCatInfo(0, dir, i, Str255(), &info) == noErr; ++i) names.push_back(info.name.utf8());
        return names;
    }

    LongInt src = 0;
    LongInt dst = 0;
};

TEST_F(CarbonSupportTest, CreateMakesANewFileAndLeavesAnExistingOneAlone) {
    ASSERT_EQ(noErr, CARBONSUPPORT_CREATE("Fresh", src, kCreator, kType));
    FInfo info = InfoOf(src, "Fresh");
    EXPECT_EQ(kType, info.fdType);
    EXPECT_EQ(kCreator, info.fdCreator);
    // Opening with a positive reference is the proof of a map: a file without one gives -1, as a
    // later test shows.
    SmallInt resFile = CARBONSUPPORT_MYOPENRFPERM("Fresh", src, fsRdWrPerm);
    EXPECT_GT(resFile, 0) << "a created file carries an empty resource map";
    CARBONSUPPORT_MYCLOSERESFILE(resFile);

    // An existing file is asked for with another type and creator. The call reports success, yet
    // neither those nor the forks may change.
    MakeFile(src, "Old", "contents", "fork", FourCC("TEXT"), FourCC("ttxt"));
    EXPECT_EQ(noErr, CARBONSUPPORT_CREATE("Old", src, kCreator, kType));
    info = InfoOf(src, "Old");
    EXPECT_EQ(FourCC("TEXT"), info.fdType);
    EXPECT_EQ(FourCC("ttxt"), info.fdCreator);
    EXPECT_EQ("contents", ReadFork(src, "Old", false));
    EXPECT_EQ("fork", ReadFork(src, "Old", true));

    EXPECT_NE(noErr, CARBONSUPPORT_CREATE("Nowhere", 987654, kCreator, kType));
}

TEST_F(CarbonSupportTest, WrappersAddressFilesByFolderAndName) {
    MakeFile(src, "File", "data", "");
    SmallInt ref = 0;
    ASSERT_EQ(noErr, CARBONSUPPORT_FSOPEN("File", src, &ref));
    FSClose(ref);
    ASSERT_EQ(noErr, CARBONSUPPORT_OPENRF("File", src, &ref));
    FSClose(ref);
    // The name exists in Source only, so this fails unless the folder ID is ignored.
    EXPECT_EQ(fnfErr, CARBONSUPPORT_FSOPEN("File", dst, &ref));

    FInfo info = InfoOf(src, "File");
    // Only the type is changed in the record just read; the other fields go back as they were.
    info.fdType = FourCC("TEXT");
    EXPECT_EQ(noErr, CARBONSUPPORT_SETFINFO("File", src, info));
    EXPECT_EQ(FourCC("TEXT"), InfoOf(src, "File").fdType);

    EXPECT_EQ(noErr, CARBONSUPPORT_RENAME("File", src, "Renamed"));
    EXPECT_EQ(fnfErr, CARBONSUPPORT_GETFINFO("File", src, &info));
    EXPECT_EQ("data", ReadFork(src, "Renamed", false));
    EXPECT_EQ(noErr, CARBONSUPPORT_FSDELETE("Renamed", src));
    EXPECT_EQ(fnfErr, CARBONSUPPORT_FSDELETE("Renamed", src));
}

TEST_F(CarbonSupportTest, OpenResourceFileTellsAMissingFileFromOneWithoutAMap) {
    EXPECT_EQ(0, CARBONSUPPORT_MYOPENRFPERM("Missing", src, fsRdWrShPerm));
    MakeFile(src, "Plain", "just data", "");
    // The file exists but its resource fork is empty, so the answer is -1, where a missing file
    // gives 0. Callers that test only for 0 would take this for an open file.
    EXPECT_EQ(-1, CARBONSUPPORT_MYOPENRFPERM("Plain", src, fsRdWrShPerm));
    // Whatever a failed open gave may be closed.
    CARBONSUPPORT_MYCLOSERESFILE(0);
    CARBONSUPPORT_MYCLOSERESFILE(-1);
}

// FSCOPYFILE keeps the file's name, so the same folder on both sides means that source and
// destination are one file.
TEST_F(CarbonSupportTest, CopyToTheSameFolderDoesNothing) {
    MakeFile(src, "Company", "data", "rsrc");
    EXPECT_EQ(noErr, CARBONSUPPORT_FSCOPYFILE("Company", src, src));
    EXPECT_TRUE(gWrites.empty());
    EXPECT_EQ(std::vector<std::string>{"Company"}, Entries(src));
    EXPECT_EQ("data", ReadFork(src, "Company", false));
    EXPECT_EQ("rsrc", ReadFork(src, "Company", true));
}

// One row of the chunk test. The same size is used for both forks, so writesPerFork is expected
// twice in a row.
struct ChunkCase {
    const char* what;
    std::size_t forkSize;
    long memoryRoom;  // bytes that may still be allocated; -1 no limit
    std::vector<LongInt> writesPerFork;
};

// Joins the fixture with the parameter, so SetUp runs anew and makes fresh folders for each row.
class CopyChunks : public CarbonSupportTest, public ::testing::WithParamInterface<ChunkCase> {};

TEST_P(CopyChunks, BothForksAreCopiedThroughOneBuffer) {
    const ChunkCase& c = GetParam();
    std::string data = Pattern(c.forkSize, 'd');
    std::string rsrc = Pattern(c.forkSize, 'r');
    MakeFile(src, "Company", data, rsrc, kType, kCreator);
    // The destination already holds shorter, different forks, so the copy has to replace a file
    // and not just create one.
    MakeFile(dst, "Company", "old destination data that is longer than nothing", "old fork");
    carbonsupport::SetCopyWriteHookForTesting(RecordWrite);
    // The limit is a total, so the room is added to what is live at this moment.
    if (c.memoryRoom >= 0) platform::SetMemoryLimitForTesting(platform::LiveMemoryBytes() + c.memoryRoom);

    ASSERT_EQ(noErr, CARBONSUPPORT_FSCOPYFILE("Company", src, dst));
    platform::SetMemoryLimitForTesting(-1);

    std::vector<LongInt> expected = c.writesPerFork;  // resource fork first, then data fork
    // For 25000 bytes this gives 10000, 10000, 5000, 10000, 10000, 5000. The range is taken from c
    // and not from expected, because a vector must not be given its own elements as the range to
    // insert.
    expected.insert(expected.end(), c.writesPerFork.begin(), c.writesPerFork.end());
    EXPECT_EQ(expected, gWrites);
    EXPECT_EQ(data, ReadFork(dst, "Company", false));
    EXPECT_EQ(rsrc, ReadFork(dst, "Company", true));
    FInfo info = InfoOf(dst, "Company");
    EXPECT_EQ(kType, info.fdType);
    EXPECT_EQ(kCreator, info.fdCreator);
    EXPECT_EQ(std::vector<std::string>{"Company"}, Entries(dst));
    EXPECT_EQ(data, ReadFork(src, "Company", false));
}

// The expected counts show a buffer of 10000 bytes, then 5000, then 1000 when memory is short, and
// a loop that ends with a chunk that is not full. 20000 bytes fill two buffers exactly, so a third
// write of 0 follows. With room for 7000 the 5000 buffer is used: 12000 = 5000 + 5000 + 2000. With
// room for 3000 only the 1000 one fits: 2500 = 1000 + 1000 + 500. The row's text becomes part of
// the test name, so it must be letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Sizes, CopyChunks,
    ::testing::Values(ChunkCase{"TenThousandBytesAtATime", 25000, -1, {10000, 10000, 5000}},
                      ChunkCase{"WholeBuffersEndWithAnEmptyWrite", 20000, -1, {10000, 10000, 0}},
                      ChunkCase{"ShortMemoryFallsBackToFiveThousand", 12000, 7000, {5000, 5000, 2000}},
                      ChunkCase{"ShorterMemoryFallsBackToOneThousand", 2500, 3000, {1000, 1000, 500}}),
    [](const auto& p) { return std::string(p.param.what); });

TEST_F(CarbonSupportTest, NoBufferAtAllMeans108AndNothingTouched) {
    MakeFile(src, "Company", "new data", "new fork");
    MakeFile(dst, "Company", "old data", "old fork");
    // 500 bytes are too few even for the smallest buffer, 1000. All six copy routines must then
    // give the same code, before they create or change any file.
    platform::SetMemoryLimitForTesting(platform::LiveMemoryBytes() + 500);

    EXPECT_EQ(108, CARBONSUPPORT_FSCOPYFILE("Company", src, dst));
    EXPECT_EQ(108, CARBONSUPPORT_MYFSCOPYFILE("Company", src, dst));
    EXPECT_EQ(108, CARBONSUPPORT_MFFSCOPYFILE("Company", 0, src, 0, dst));
    EXPECT_EQ(108, CARBONSUPPORT_CMCOPYFILE("Company", src, dst, 0, 0));
    EXPECT_EQ(108, CARBONSUPPORT_FSDUPLICATE("Company", "Copy", src));
    EXPECT_EQ(108, CARBONSUPPORT_COPYRESFORK("Company", "Company", dst));
    platform::SetMemoryLimitForTesting(-1);

    EXPECT_EQ("old data", ReadFork(dst, "Company", false));
    EXPECT_EQ("old fork", ReadFork(dst, "Company", true));
    EXPECT_EQ(std::vector<std::string>{"Company"}, Entries(dst));
    EXPECT_EQ(std::vector<std::string>{"Company"}, Entries(src));
}

TEST_F(CarbonSupportTest, ResourceForkCopyOverwritesFromTheStartAndKeepsALongerTail) {
    MakeFile(src, "Short", "", "SHORT");
    MakeFile(src, "Long", "data stays", "0123456789");
    EXPECT_EQ(noErr, CARBONSUPPORT_COPYRESFORK("Short", "Long", src));
    // The five bytes of SHORT replace 01234 and the fork is not cut, so 56789 remains. This
    // routine needs an existing target, as the last check shows, and leaves the data fork alone.
    EXPECT_EQ("SHORT56789", ReadFork(src, "Long", true));
    EXPECT_EQ("data stays", ReadFork(src, "Long", false));
    EXPECT_NE(noErr, CARBONSUPPORT_COPYRESFORK("Short", "Missing", src));
}

TEST_F(CarbonSupportTest, CopyingAFileOntoItselfKeepsIt) {
    // Both forks are longer than one 10000-byte buffer, so a copy that emptied its target before
    // it had read everything would lose the rest.
    std::string data = Pattern(25000, 'd');
    std::string rsrc = Pattern(13000, 'r');
    MakeFile(src, "Company", data, rsrc);
    EXPECT_EQ(noErr, CARBONSUPPORT_FSDUPLICATE("Company", "Company", src));
    // File names are matched without regard to case, so this is again the same file and must not
    // become a second one.
    EXPECT_EQ(noErr, CARBONSUPPORT_FSDUPLICATE("Company", "COMPANY", src));
    EXPECT_EQ(noErr, CARBONSUPPORT_CMCOPYFILE("Company", src, src, 0, 0));
    std::vector<std::string> entries = Entries(src);
    // Counts the entries and does not compare names, since after the copy to COMPANY the test
    // leaves open which spelling stands.
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(data, ReadFork(src, "Company", false));
    EXPECT_EQ(rsrc, ReadFork(src, "Company", true));
    EXPECT_EQ(kType, InfoOf(src, "Company").fdType);
}

TEST_F(CarbonSupportTest, DuplicateMakesASecondFileInTheSameFolder) {
    MakeFile(src, "Company", "data", Pattern(400, 'r'));
    // The old backup has 26 bytes and the new data 4, so a leftover tail would show. Unlike
    // COPYRESFORK, a duplicate replaces the whole file.
    MakeFile(src, "Backup", "an older and longer backup", "older fork");
    EXPECT_EQ(noErr, CARBONSUPPORT_FSDUPLICATE("Company", "Backup", src));
    EXPECT_EQ("data", ReadFork(src, "Backup", false));
    EXPECT_EQ(Pattern(400, 'r'), ReadFork(src, "Backup", true));
    EXPECT_EQ((std::vector<std::string>{"Backup", "Company"}), Entries(src));
}

TEST_F(CarbonSupportTest, ACopiedResourceFileKeepsItsResources) {
    ASSERT_EQ(noErr, CARBONSUPPORT_CREATE("Company", src, kCreator, kType));
    SmallInt resFile = CARBONSUPPORT_MYOPENRFPERM("Company", src, fsRdWrPerm);
    ASSERT_GT(resFile, 0);
    Handle h = nullptr;
    ASSERT_EQ(noErr, PtrToHand("hello", &h, 5));
    // The resource goes into the current file, the one just opened, and the handle then belongs to
    // that file. Closing it writes the resource out, so the test must not dispose of h.
    AddResource(h, FourCC("TEST"), 128, "greeting");
    CARBONSUPPORT_MYCLOSERESFILE(resFile);

    ASSERT_EQ(noErr, CARBONSUPPORT_FSCOPYFILE("Company", src, dst));
    resFile = CARBONSUPPORT_MYOPENRFPERM("Company", dst, fsRdPerm);
    ASSERT_GT(resFile, 0);
    // Get1Resource searches only the current resource file, so the resource must come from the
    // copy. The handle is valid only until that file is closed, hence the comparison before the
    // close.
    Handle copy = Get1Resource(FourCC("TEST"), 128);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ("hello", std::string(*copy, std::size_t(GetHandleSize(copy))));
    CARBONSUPPORT_MYCLOSERESFILE(resFile);
}

TEST_F(CarbonSupportTest, AFailedCopyLeavesTheOldDestinationAndNoScratchFile) {
    // 25000 bytes make three writes per fork: 1 to 3 for the resource fork, 4 to 6 for the data
    // fork. The destination has another type and creator, so a change to those would show as well.
    MakeFile(src, "Company", Pattern(25000, 'd'), Pattern(25000, 'r'));
    MakeFile(dst, "Company", "old data", "old fork", FourCC("TEXT"), FourCC("ttxt"));
    carbonsupport::SetCopyWriteHookForTesting(RecordWrite);

    gFailAtWrite = 5;  // in the middle of the data fork
    EXPECT_EQ(dskFulErr, CARBONSUPPORT_FSCOPYFILE("Company", src, dst));
    // Without this the next copy would begin at write 6 and never reach number 2.
    gWrites.clear();
    gFailAtWrite = 2;  // in the middle of the resource fork
    EXPECT_EQ(dskFulErr, CARBONSUPPORT_CMCOPYFILE("Company", src, dst, 0, 0));

    EXPECT_EQ("old data", ReadFork(dst, "Company", false));
    EXPECT_EQ("old fork", ReadFork(dst, "Company", true));
    FInfo info = InfoOf(dst, "Company");
    EXPECT_EQ(FourCC("TEXT"), info.fdType);
    EXPECT_EQ(FourCC("ttxt"), info.fdCreator);
    EXPECT_EQ(std::vector<std::string>{"Company"}, Entries(dst));

    // Nor does a failed copy of a file onto itself harm it.
    gWrites.clear();
    // With three writes per fork, the fourth is the first of the second fork, so one fork has been
    // written in full when the copy fails.
    gFailAtWrite = 4;
    EXPECT_EQ(dskFulErr, CARBONSUPPORT_FSDUPLICATE("Company", "Company", src));
    EXPECT_EQ(Pattern(25000, 'd'), ReadFork(src, "Company", false));
    EXPECT_EQ(Pattern(25000, 'r'), ReadFork(src, "Company", true));
    EXPECT_EQ(std::vector<std::string>{"Company"}, Entries(src));
}

// A copy to a name no file had: whichever disk step fails, no scratch file
// or half copy stays behind.
TEST_F(CarbonSupportTest, ACopyToANewNameThatFailsAtAnyDiskStepLeavesNothing) {
    MakeFile(src, "Company", Pattern(300, 'd'), Pattern(200, 'r'));
    // Each round lets one later step fail. A copy of n steps fails in rounds 1 to n, and round n +
    // 1 runs through and ends the loop, so the number of steps need not be known here.
    for (long k = 1;; ++k) {
        SCOPED_TRACE("disk step " + std::to_string(k) + " fails");
        platform::test::FailNthWrite(k);
        const SmallInt err = CARBONSUPPORT_FSDUPLICATE("Company", "Copy", src);
        // Fewer steps than k means that the failure never struck and the copy ran undisturbed.
        const bool reached = platform::test::WriteSteps() >= k;
        platform::test::FailNthWrite(0);
        if (!reached) {
            EXPECT_EQ(noErr, err);
            EXPECT_EQ(Pattern(200, 'r'), ReadFork(src, "Copy", true));
            break;
        }
        EXPECT_NE(noErr, err);
        // The exact list rules out both a half-made Copy and a scratch file. It also means that
        // the next round again starts without a Copy.
        EXPECT_EQ(std::vector<std::string>{"Company"}, Entries(src));
    }
}

// A whole file written beside its old self: whichever disk step fails, the
// old file stands and the file is among those the run did not write; a
// later write of it that succeeds takes it off.
TEST_F(CarbonSupportTest, AFileWrittenBesideThatFailsIsNamedAsNotWrittenUntilItIsWritten) {
    MakeFile(dst, "Export.QIF", "old", "");
    FSSpec spec{};
    ASSERT_EQ(noErr, FSMakeFSSpec(0, dst, Str255("Export.QIF"), &spec));
    const std::string path = platform::PathOfSpec(spec);
    // The list of unwritten files is kept outside the fixture, so it is emptied to make the counts
    // below hold.
    platform::ForgetFilesNotWritten();
    for (long k = 1;; ++k) {
        SCOPED_TRACE("disk step " + std::to_string(k) + " fails");
        platform::test::FailNthWrite(k);
        const OSErr err = carbonsupport::WriteFileBeside(spec, "new bytes", kCreator, kType);
        const bool reached = platform::test::WriteSteps() >= k;
        platform::test::FailNthWrite(0);
        if (!reached) {
            EXPECT_EQ(noErr, err);
            EXPECT_EQ("new bytes", ReadFork(dst, "Export.QIF", false));
            // Earlier rounds put the file on the list; the write that succeeds must have taken it
            // off.
            EXPECT_TRUE(platform::FilesNotWritten().empty());
            break;
        }
        // Here the new bytes are already in place although step k failed, so the checks for the
        // old file below would not hold.
        if (err == noErr) continue;  // a step after the swap (the folder's flush)
        EXPECT_EQ("old", ReadFork(dst, "Export.QIF", false));
        // Several rounds have failed by now, yet the file is listed once, with the error of the
        // latest round.
        ASSERT_EQ(1u, platform::FilesNotWritten().size());
        EXPECT_EQ(path, platform::FilesNotWritten()[0].path);
        EXPECT_EQ(err, platform::FilesNotWritten()[0].err);
    }
}

// The entry list is checked as well, so a scratch file made before the source was found missing
// would be noticed.
TEST_F(CarbonSupportTest, CopyOfAMissingSourceFailsWithoutTouchingTheDestination) {
    MakeFile(dst, "Company", "old data", "old fork");
    EXPECT_EQ(fnfErr, CARBONSUPPORT_FSCOPYFILE("Company", src, dst));
    EXPECT_EQ("old data", ReadFork(dst, "Company", false));
    EXPECT_EQ(std::vector<std::string>{"Company"}, Entries(dst));
}

TEST_F(CarbonSupportTest, PathsOfFoldersAndBack) {
    LongInt payroll = 0;
    ASSERT_EQ(noErr, CARBONSUPPORT_CREATEFOLDER("Payroll", fsRtDirID, &payroll));
    EXPECT_EQ("Macintosh HD:Payroll:", CARBONSUPPORT_INITPATH(payroll, 0).utf8());
    EXPECT_EQ("Macintosh HD:", CARBONSUPPORT_INITPATH(fsRtDirID, 0).utf8());
    LongInt sub = 0;
    ASSERT_EQ(noErr, CARBONSUPPORT_CREATEFOLDER("Employees ƒ", payroll, &sub));
    Str255 path;
    EXPECT_EQ(noErr, CARBONSUPPORT_RETURNPATHNAME(path, sub, 0));
    // A folder's path ends in a colon, and the non-ASCII ƒ must survive the way into a Str255 and
    // back.
    EXPECT_EQ("Macintosh HD:Payroll:Employees ƒ:", path.utf8());

    LongInt found = -1;
    EXPECT_EQ(noErr, CARBONSUPPORT_GETDIRIDFROMPATH(path, &found));
    EXPECT_EQ(sub, found);
    // Neither letter case nor the missing final colon may matter.
    EXPECT_EQ(noErr, CARBONSUPPORT_GETDIRIDFROMPATH("macintosh hd:payroll", &found));
    EXPECT_EQ(payroll, found);
    EXPECT_NE(noErr, CARBONSUPPORT_GETDIRIDFROMPATH("Macintosh HD:Nothing:", &found));
    // A failed lookup sets the result to 0, so the ID from the call before does not linger.
    // CREATEFOLDER below differs: on failure it leaves the variable as it was.
    EXPECT_EQ(0, found);
    EXPECT_NE(noErr, CARBONSUPPORT_GETDIRIDFROMPATH("Other Disk:Payroll:", &found));
    EXPECT_EQ(0, found);
    // The leading colon makes the path relative, here to the Payroll folder passed as the last
    // argument.
    EXPECT_EQ(noErr, CARBONSUPPORT_GETDIRIDFROMPARTIALPATH(":Employees ƒ:", &found, payroll));
    EXPECT_EQ(sub, found);

    // A folder that is there already: the caller's variable is left alone.
    LongInt untouched = 77;
    EXPECT_EQ(dupFNErr, CARBONSUPPORT_CREATEFOLDER("Payroll", fsRtDirID, &untouched));
    EXPECT_EQ(77, untouched);
}

TEST_F(CarbonSupportTest, BaseVolumeFindsThePayrollFolderInDocuments) {
    // Starts at -1 so that the 0 expected below must have been written by the call. Finding no
    // payroll folder is not an error: the result is noErr with ID 0.
    LongInt dirID = -1;
    SmallInt vRefNum = 1;
    EXPECT_EQ(noErr, CARBONSUPPORT_RETURNBASEVOLUME(&dirID, &vRefNum));
    EXPECT_EQ(0, dirID);

    SmallInt docsVRef = 0;
    LongInt docs = 0;
    // kCreateFolder makes Documents if the scratch home has none yet.
    ASSERT_EQ(noErr, FindFolder(kUserDomain, kDocumentsFolderType, kCreateFolder, &docsVRef, &docs));
    LongInt payroll = 0;
    ASSERT_EQ(noErr, CARBONSUPPORT_CREATEFOLDER("Zeruvu Varezev", docs, &payroll));
    EXPECT_EQ(noErr, CARBONSUPPORT_RETURNBASEVOLUME(&dirID, &vRefNum));
    EXPECT_EQ(payroll, dirID);
    EXPECT_EQ(docsVRef, vRefNum);
}

}  // namespace
