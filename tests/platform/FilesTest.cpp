/*
 * Runs the classic file calls and the platform extras against a real folder on disk, and checks
 * names, forks, Finder information, folder IDs and error codes. A typical test creates files
 * through the layer, changes them either through it or straight on the disk as another program
 * would, then asks the layer again and compares. The layer remembers listings, folder IDs and open
 * forks between calls, so the order inside a test matters: a listing or look-up placed before a
 * change makes sure there is something remembered that could go stale. File specs hold a folder ID
 * and a name, so a spec taken before a rename still asks for the old name.
 */
#include "platform/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/AppleDouble.h"
#include "platform/Dates.h"
#include "platform/FileCounts.h"
#include "platform/FolderNames.h"
#include "platform/Snapshot.h"
#include "platform/FolderLock.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Packed.h"

namespace fs = std::filesystem;

namespace {

// Stamped on the files the fixture makes. Later checks compare against this pair to see that a
// rename, a refused create or a write-back left the Finder information alone.
constexpr OSType kType = FourCC("PRdt");
constexpr OSType kCreator = FourCC("PAYR");

// Built from iterators and not from a C string, so zero bytes inside a companion or a fork are
// kept and take part in comparisons.
std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Fixture with helpers that go through the layer's own calls. Tests use writeFile, readFile and
// exists from the base when they need to reach the disk without the layer knowing.
class FilesTest : public ScratchHome {
protected:
    // Makes a spec for a file still to be created, so the name must be free. The call reports
    // fnfErr but fills in the spec all the same, and FSpCreate then works from it. A name already
    // in the folder, also in other case, fails the expectation here.
    FSSpec Spec(LongInt dirID, const char* name) {
        FSSpec spec{};
        EXPECT_EQ(FSMakeFSSpec(0, dirID, Str255(name), &spec), fnfErr) << name;
        return spec;
    }

    // Writes a whole fork, replacing what was there.
    void WriteFork(const FSSpec& spec, bool resource, const std::string& bytes) {
        // The ASSERT lines leave this helper only, not the test that called it, so a failed open
        // is recorded and the caller carries on with the fork unwritten.
        SmallInt ref = 0;
        ASSERT_EQ(resource ? FSpOpenRF(&spec, fsRdWrPerm, &ref) : FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
        // Without the cut to zero, writing a short text over a longer one would leave the old tail
        // behind it: "new" over "old data" would read back as "new data".
        ASSERT_EQ(SetEOF(ref, 0), noErr);
        LongInt count = LongInt(bytes.size());
        EXPECT_EQ(FSWrite(ref, &count, bytes.data()), noErr);
        EXPECT_EQ(count, LongInt(bytes.size()));
        EXPECT_EQ(FSClose(ref), noErr);
    }

    // Reads a whole fork through a fresh path. A failed open comes back as text such as "<error
    // -43>" instead of the bytes, so a comparison in the test fails and shows the code.
    std::string ReadFork(const FSSpec& spec, bool resource) {
        SmallInt ref = 0;
        OSErr err = resource ? FSpOpenRF(&spec, fsRdPerm, &ref) : FSpOpenDF(&spec, fsRdPerm, &ref);
        if (err != noErr) return "<error " + std::to_string(err) + ">";
        LongInt eof = 0;
        EXPECT_EQ(GetEOF(ref, &eof), noErr);
        std::string bytes(std::size_t(eof), '\0');
        // Asking for exactly the length just read keeps FSRead from reaching past the end, which
        // would give eofErr instead of noErr. An empty fork asks for 0 bytes and must also
        // succeed.
        LongInt count = eof;
        EXPECT_EQ(FSRead(ref, &count, bytes.data()), noErr);
        EXPECT_EQ(FSClose(ref), noErr);
        return bytes;
    }

    // The file has to be created before either fork can be opened. Both forks are written even
    // when the text is empty, so each file made here has been through a resource fork write as
    // well.
    FSSpec MakeFile(LongInt dirID, const char* name, const std::string& data, const std::string& rsrc) {
        FSSpec spec = Spec(dirID, name);
        EXPECT_EQ(FSpCreate(&spec, kCreator, kType, 0), noErr) << name;
        WriteFork(spec, false, data);
        WriteFork(spec, true, rsrc);
        return spec;
    }

    // Walks the folder by index from 1 until the layer says fnfErr, giving the names in the
    // layer's own order. Folders get a slash at the end so a test can tell them from files.
    std::vector<std::string> Listing(LongInt dirID) {
        std::vector<std::string> names;
        for (SmallInt i = 1;; ++i) {
            CatInfo info;
            OSErr err = GetCatInfo(0, dirID, i, Str255(), &info);
            if (err == fnfErr) break;
            EXPECT_EQ(err, noErr);
            // Stops a layer that never reports the end: index 101 breaks out before its name is
            // added, so at most 100 names come back.
            if (err != noErr || i > 100) break;
            names.push_back(info.name.utf8() + (info.isFolder ? "/" : ""));
        }
        return names;
    }
};

TEST_F(FilesTest, FolderOfFilesKeepsBothForksThroughListingRenameAndDelete) {
    LongInt company = 0;
    ASSERT_EQ(DirCreate(0, fsRtDirID, Str255("Company"), &company), noErr);
    ASSERT_GT(company, fsRtDirID);
    // Made out of order and in mixed case, so the sorted listing below shows that order ignores
    // case: by plain byte values "Delta" would come before "beta".
    const char* names[] = {"gamma", "beta", "Delta", "Alpha"};
    for (const char* name : names) MakeFile(company, name, std::string("data of ") + name, std::string("rsrc of ") + name);
    LongInt sub = 0;
    ASSERT_EQ(DirCreate(0, company, Str255("charlie"), &sub), noErr);

    EXPECT_TRUE(exists("Company/._beta"));  // the companion is there, but never listed
    EXPECT_EQ(Listing(company), (std::vector<std::string>{"Alpha", "beta", "charlie/", "Delta", "gamma"}));

    CatInfo info;
    // Index 2 is "beta", after "Alpha". Its forks hold "data of beta" and "rsrc of beta", 8 + 4 =
    // 12 bytes each, so a length taken from the whole companion file would not fit.
    ASSERT_EQ(GetCatInfo(0, company, 2, Str255(), &info), noErr);
    EXPECT_EQ(info.finderInfo.fdType, kType);
    EXPECT_EQ(info.finderInfo.fdCreator, kCreator);
    EXPECT_EQ(info.dataLength, 12);
    EXPECT_EQ(info.resourceLength, 12);
    EXPECT_EQ(Packed(info.parID), company);
    ASSERT_EQ(GetCatInfo(0, company, 3, Str255(), &info), noErr);
    EXPECT_TRUE(info.isFolder);
    EXPECT_EQ(Packed(info.dirID), sub);
    // Index -1 asks about the folder whose ID is given, not about something inside it. Its valence
    // is 5, four files and one folder, so the companions on the disk are not counted.
    ASSERT_EQ(GetCatInfo(0, company, -1, Str255(), &info), noErr);
    EXPECT_EQ(info.name, Str63("Company"));
    EXPECT_EQ(Packed(info.dirID), company);
    EXPECT_EQ(Packed(info.parID), fsRtDirID);
    EXPECT_EQ(info.valence, 5);

    // Rename moves both forks.
    ASSERT_EQ(HRename(0, company, Str255("beta"), Str255("Bravo")), noErr);
    EXPECT_FALSE(exists("Company/beta"));
    EXPECT_FALSE(exists("Company/._beta"));
    FSSpec bravo{};
    ASSERT_EQ(FSMakeFSSpec(0, company, Str255("Bravo"), &bravo), noErr);
    EXPECT_EQ(ReadFork(bravo, false), "data of beta");
    EXPECT_EQ(ReadFork(bravo, true), "rsrc of beta");
    FInfo finfo{};
    ASSERT_EQ(FSpGetFInfo(&bravo, &finfo), noErr);
    EXPECT_EQ(finfo.fdType, kType);
    EXPECT_EQ(Listing(company), (std::vector<std::string>{"Alpha", "Bravo", "charlie/", "Delta", "gamma"}));

    // Renaming onto another file's name is refused and loses nothing.
    EXPECT_EQ(HRename(0, company, Str255("Bravo"), Str255("ALPHA")), dupFNErr);
    EXPECT_EQ(ReadFork(bravo, true), "rsrc of beta");
    // A rename that only changes case is allowed.
    ASSERT_EQ(HRename(0, company, Str255("Bravo"), Str255("BRAVO")), noErr);
    EXPECT_TRUE(exists("Company/._BRAVO"));

    // A folder that holds anything cannot be deleted.
    FSSpec companySpec{};
    ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, Str255("Company"), &companySpec), noErr);
    EXPECT_EQ(FSpDelete(&companySpec), fBsyErr);
    for (const char* name : {"Alpha", "BRAVO", "charlie", "Delta", "gamma"}) {
        EXPECT_EQ(HDelete(0, company, Str255(name)), noErr) << name;
    }
    // Looks at the real directory, where a companion left behind by one of the deletes would show
    // although the layer's listing hides it.
    EXPECT_TRUE(fs::is_empty(home() + "/Company"));
    EXPECT_EQ(FSpDelete(&companySpec), noErr);
    EXPECT_FALSE(exists("Company"));
    // Once the folder is gone its ID leads nowhere, which is reported as an empty path.
    EXPECT_EQ(platform::PathOfDirID(company), "");
}

// The program's own creates, renames and deletes keep a folder's listing in
// order, also when many come between two listings, a rename moves a name
// past others or back, and names equal ignoring case stand side by side.
// The listing is then the one read from the disk afresh.
TEST_F(FilesTest, TheListingStaysInOrderThroughTheProgramsOwnChanges) {
    LongInt dir = 0;
    ASSERT_EQ(DirCreate(0, fsRtDirID, Str255("Names"), &dir), noErr);
    for (const char* name : {"Kilo", "alpha", "Mike", "echo", "Zulu"})
        ASSERT_EQ(HCreate(0, dir, Str255(name), kCreator, kType), noErr) << name;
    // Written straight to the disk because the layer would refuse it with dupFNErr beside "echo".
    // This gives the folder two names that are equal when case is ignored.
    writeFile("Names/ECHO", "made elsewhere");
    // Reads the listing before the changes start, so what follows has to be worked into names
    // already read. The two equal names are ordered by their exact spelling, capitals first.
    ASSERT_EQ(Listing(dir), (std::vector<std::string>{"alpha", "ECHO", "echo", "Kilo", "Mike", "Zulu"}));

    const auto rename = [&](const char* from, const char* to) {
        EXPECT_EQ(HRename(0, dir, Str255(from), Str255(to)), noErr) << from << " to " << to;
    };
    // The two renames cross the folder in opposite directions: "Zulu" goes from the end to the
    // front and "alpha" from the front to the end. An entry renamed where it stands would break
    // the order.
    rename("Zulu", "Bravo");
    rename("alpha", "Yankee");
    ASSERT_EQ(HCreate(0, dir, Str255("Lima"), kCreator, kType), noErr);
    ASSERT_EQ(HDelete(0, dir, Str255("Kilo")), noErr);
    // Out and back again, as with the short-lived "Temp" and "Kilo" below: after each pair the
    // folder must be as if nothing had happened, with no double or leftover entry.
    rename("Mike", "Oscar");
    rename("Oscar", "Mike");
    ASSERT_EQ(HCreate(0, dir, Str255("Temp"), kCreator, kType), noErr);
    ASSERT_EQ(HDelete(0, dir, Str255("Temp")), noErr);
    ASSERT_EQ(HCreate(0, dir, Str255("Kilo"), kCreator, kType), noErr);
    ASSERT_EQ(HDelete(0, dir, Str255("Kilo")), noErr);
    rename("Lima", "LIMA");
    FSSpec spec{};
    // Each is asked for in a different case from the one it had, so an old entry still kept under
    // its name with case ignored would be found.
    for (const char* gone : {"zulu", "ALPHA", "oscar", "temp", "kilo"})
        EXPECT_EQ(FSMakeFSSpec(0, dir, Str255(gone), &spec), fnfErr) << gone;
    ASSERT_EQ(FSMakeFSSpec(0, dir, Str255("BRAVO"), &spec), noErr);
    EXPECT_EQ(spec.name, Str63("Bravo"));
    CatInfo info;
    ASSERT_EQ(GetCatInfo(0, dir, -1, Str255(), &info), noErr);
    // Of the six names at the start "Kilo" went and "Lima" came, while the renames kept the
    // number, so the count is still 6. It is asked for before the next listing is.
    EXPECT_EQ(info.valence, 6);
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"Bravo", "ECHO", "echo", "LIMA", "Mike", "Yankee"}));

    ASSERT_EQ(HDelete(0, dir, Str255("Bravo")), noErr);
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"ECHO", "echo", "LIMA", "Mike", "Yankee"}));
    rename("Yankee", "Alpha");
    const std::vector<std::string> kept = Listing(dir);
    EXPECT_EQ(kept, (std::vector<std::string>{"Alpha", "ECHO", "echo", "LIMA", "Mike"}));
    // A file made and removed behind the layer's back leaves the same names in a folder that has
    // changed. The last listing then sets the order built up by the program's own changes against
    // the names on the disk.
    writeFile("Names/Zz", "");
    std::remove((home() + "/Names/Zz").c_str());
    EXPECT_EQ(Listing(dir), kept);
}

// The names that begin with a prefix, case ignored, come from the folder's
// listing as the program's own changes and another program's leave it.
TEST_F(FilesTest, NamesBeginningWithAPrefixFollowTheFoldersChanges) {
    LongInt dir = 0;
    ASSERT_EQ(DirCreate(0, fsRtDirID, Str255("Bank"), &dir), noErr);
    // The names crowd round the prefix on purpose: "ACH Transmit Fil" is one letter short of it,
    // "ACH" and "ACH Prefs" share its start, and one file has it in small letters.
    for (const char* name : {"ACH Transmit File.txt", "ACH", "ACH Prefs", "Abel, Ann", "ach transmit file 261218A.txt",
                             "Zeta, Zoe", "ACH Transmit Fil"})
        ASSERT_EQ(HCreate(0, dir, Str255(name), kCreator, kType), noErr) << name;
    const auto names = [&](const char* prefix) {
        std::vector<Str255> found;
        EXPECT_EQ(platform::NamesBeginningWith(dir, Str255(prefix), found), noErr);
        std::vector<std::string> out;
        for (const Str255& n : found) out.push_back(n.utf8());
        return out;
    };
    using Names = std::vector<std::string>;
    // The matches come in listing order, not in the order of creation. After the common part a
    // space sorts before a full stop, so the dated file comes first.
    EXPECT_EQ(names("ACH Transmit File"), (Names{"ach transmit file 261218A.txt", "ACH Transmit File.txt"}));
    EXPECT_EQ(names("ACH TRANSMIT FILE 261218"), (Names{"ach transmit file 261218A.txt"}));
    // No match is an empty list with noErr, unlike an unknown folder, which is dirNFErr at the end
    // of this test.
    EXPECT_EQ(names("Nobody"), Names{});

    // The program's own changes, the listing kept.
    ASSERT_EQ(HCreate(0, dir, Str255("ACH Transmit File 261218B.TXT"), kCreator, kType), noErr);
    ASSERT_EQ(HDelete(0, dir, Str255("ACH Transmit File.txt")), noErr);
    LongInt sub = 0;
    // A folder that begins with the prefix is given as well, in contrast to FileNamesIn, which
    // leaves folders out.
    ASSERT_EQ(DirCreate(0, dir, Str255("ACH Transmit File 261218C"), &sub), noErr);
    EXPECT_EQ(names("ACH Transmit File"), (Names{"ach transmit file 261218A.txt", "ACH Transmit File 261218B.TXT",
                                                 "ACH Transmit File 261218C"}));
    // Another program's file.
    writeFile("Bank/ACH Transmit File 261218D.txt", "");
    EXPECT_EQ(names("ach transmit file 261218"),
              (Names{"ach transmit file 261218A.txt", "ACH Transmit File 261218B.TXT", "ACH Transmit File 261218C",
                     "ACH Transmit File 261218D.txt"}));
    std::vector<Str255> found;
    EXPECT_EQ(platform::NamesBeginningWith(123456, Str255("ACH"), found), dirNFErr);
}

// The names of a folder's files are those its index gives (folders left
// out), through the program's own changes (a file made a folder's name, a
// folder's name made a file's) and another program's; they come from the
// folder's listing, without opening any file or its companion.
TEST_F(FilesTest, FileNamesOfAFolderAreTheFilesItsIndexGives) {
    LongInt dir = 0;
    ASSERT_EQ(DirCreate(0, fsRtDirID, Str255("Staff"), &dir), noErr);
    for (const char* name : {"Abel, Ann", "Abel, Ann PH", "baker", "Carr"})
        ASSERT_EQ(HCreate(0, dir, Str255(name), kCreator, kType), noErr) << name;
    LongInt sub = 0;
    ASSERT_EQ(DirCreate(0, dir, Str255("Backups"), &sub), noErr);
    const auto files = [&] {
        std::vector<Str255> found;
        EXPECT_EQ(platform::FileNamesIn(dir, found), noErr);
        std::vector<std::string> out;
        for (const Str255& n : found) out.push_back(n.utf8());
        return out;
    };
    // Works out the expected names the slow way, from the index, dropping those that Listing
    // marked with a slash. This relies on no file in this test having a name that ends in a slash.
    const auto indexFiles = [&] {
        std::vector<std::string> out;
        for (const std::string& n : Listing(dir))
            if (n.back() != '/') out.push_back(n);
        return out;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(files(), (Names{"Abel, Ann", "Abel, Ann PH", "baker", "Carr"}));
    EXPECT_EQ(files(), indexFiles());
    // Counted after the listing has been read by the calls above, so any open seen now would come
    // from answering the question again.
    const platform::FileCounts before = platform::FileCountsSoFar();
    files();
    EXPECT_EQ(platform::FileCountsSoFar().opens, before.opens);

    // The program's own changes: a file's name taken by a folder, a folder's by a file.
    ASSERT_EQ(HDelete(0, dir, Str255("Carr")), noErr);
    LongInt carr = 0;
    ASSERT_EQ(DirCreate(0, dir, Str255("Carr"), &carr), noErr);
    ASSERT_EQ(HDelete(0, dir, Str255("Backups")), noErr);
    ASSERT_EQ(HCreate(0, dir, Str255("Backups"), kCreator, kType), noErr);
    EXPECT_EQ(files(), (Names{"Abel, Ann", "Abel, Ann PH", "Backups", "baker"}));
    EXPECT_EQ(files(), indexFiles());
    // Another program's.
    writeFile("Staff/Dunn", "");
    ASSERT_EQ(::mkdir((home() + "/Staff/Evans").c_str(), 0700), 0);
    // Removes the data file alone, by its path on the disk. That is enough for "baker" to be gone
    // from the answer, while "Evans" stays out because it is a folder.
    std::remove((home() + "/Staff/baker").c_str());
    EXPECT_EQ(files(), (Names{"Abel, Ann", "Abel, Ann PH", "Backups", "Dunn"}));
    EXPECT_EQ(files(), indexFiles());

    std::vector<Str255> found;
    EXPECT_EQ(platform::FileNamesIn(123456, found), dirNFErr);
}

// A file put in another's place by a rename: both forks of the old file are
// replaced, the name never stands empty; an open file or a folder of that
// name is refused and loses nothing. The layer's own lock and journal files
// are never listed.
TEST_F(FilesTest, RenameOverReplacesBothForksOrRefuses) {
    const FSSpec list = MakeFile(fsRtDirID, "List", "old rows", "old fork");
    const FSSpec fresh = MakeFile(fsRtDirID, "List.tmp", "new rows", "new fork");
    // The specs name a folder and a file name, not a particular file on the disk, so list reads
    // the new contents after the call while fresh no longer leads to anything.
    ASSERT_EQ(platform::RenameOver(fresh, Str255("List")), noErr);
    EXPECT_EQ(ReadFork(list, false), "new rows");
    EXPECT_EQ(ReadFork(list, true), "new fork");
    EXPECT_EQ(Listing(fsRtDirID), std::vector<std::string>{"List"});

    const FSSpec again = MakeFile(fsRtDirID, "List.tmp", "newer rows", "newer fork");
    SmallInt ref = 0;
    // A path open for reading is already enough to refuse the replacement with fBsyErr.
    ASSERT_EQ(FSpOpenDF(&list, fsRdPerm, &ref), noErr);
    EXPECT_EQ(platform::RenameOver(again, Str255("List")), fBsyErr);
    FSClose(ref);
    EXPECT_EQ(ReadFork(list, false), "new rows");
    LongInt folder = 0;
    ASSERT_EQ(DirCreate(0, fsRtDirID, Str255("Folder"), &folder), noErr);
    // A folder in the way gives dupFNErr, not fBsyErr, so a caller can tell a name that cannot be
    // replaced from a file that is merely in use.
    EXPECT_EQ(platform::RenameOver(again, Str255("Folder")), dupFNErr);
    EXPECT_EQ(ReadFork(again, false), "newer rows");

    writeFile(".lock", "");
    writeFile(".journal", "");
    EXPECT_EQ(Listing(fsRtDirID), (std::vector<std::string>{"Folder/", "List", "List.tmp"}));
}

TEST_F(FilesTest, BadNamesAreRefusedAndLoseNothing) {
    FSSpec keep = MakeFile(fsRtDirID, "keep", "kept", "");
    // One character over the limit. The name of 31 characters further down is accepted as far as
    // fnfErr, which fixes the boundary from both sides.
    const std::string tooLong(32, 'x');
    const char* bad[] = {"", ".", "..", tooLong.c_str(), "tab\there", "nul", "._keep"};
    for (const char* name : bad) {
        Str255 n(name);
        // The word "nul" stands in the table for a name with a zero byte inside. A C string would
        // end at that byte, so the three bytes are passed with their length.
        if (std::string(name) == "nul") n = Str255::fromBytes(std::string_view("a\0b", 3));
        FSSpec spec{};
        EXPECT_EQ(FSMakeFSSpec(0, fsRtDirID, n, &spec), bdNamErr) << name;
        // A spec filled in by hand has not been through FSMakeFSSpec, so FSpCreate has to check
        // the name itself.
        FSSpec byHand{kVolumeRefNum, fsRtDirID, Str63(n)};
        EXPECT_EQ(FSpCreate(&byHand, kCreator, kType, 0), bdNamErr) << name;
        EXPECT_EQ(FSpRename(&keep, n), bdNamErr) << name;
        EXPECT_EQ(HCreate(0, fsRtDirID, n, kCreator, kType), bdNamErr) << name;
    }
    EXPECT_EQ(ReadFork(keep, false), "kept");
    FSSpec thirtyOne{};
    EXPECT_EQ(FSMakeFSSpec(0, fsRtDirID, Str255(std::string(31, 'y')), &thirtyOne), fnfErr);

    FSSpec spec{};
    // The name exists, so the error can only come from the volume number. The next line does the
    // same for a folder ID nobody has given out.
    EXPECT_EQ(FSMakeFSSpec(3, fsRtDirID, Str255("keep"), &spec), nsvErr);
    EXPECT_EQ(FSMakeFSSpec(0, 0x1234567, Str255("keep"), &spec), dirNFErr);
    // The file is missing too, yet the answer is paramErr: the null pointer is noticed before the
    // look-up. With a proper pointer the same call gives fnfErr.
    EXPECT_EQ(HOpenDF(0, fsRtDirID, Str255("missing"), fsRdPerm, nullptr), paramErr);
    SmallInt ref = 0;
    EXPECT_EQ(HOpenDF(0, fsRtDirID, Str255("missing"), fsRdPerm, &ref), fnfErr);
    EXPECT_EQ(FSpOpenRF(nullptr, fsRdPerm, &ref), paramErr);
    // Zero is what the tests start their reference numbers from, so closing it must fail like any
    // number that is not open.
    EXPECT_EQ(FSClose(0), rfNumErr);
    EXPECT_EQ(FSClose(77), rfNumErr);
}

TEST_F(FilesTest, SlashInANameStaysInsideItsFolder) {
    LongInt sub = 0;
    ASSERT_EQ(DirCreate(0, fsRtDirID, Str255("a"), &sub), noErr);
    // A slash is an ordinary character in these names but separates folders on the disk, so it is
    // stored as a colon. "../escape" becomes the single file "..:escape" and cannot climb out of
    // its folder.
    for (const char* name : {"a/b", "../escape", "/"}) {
        FSSpec spec = MakeFile(fsRtDirID, name, "x", "y");
        EXPECT_EQ(LongInt(spec.parID), fsRtDirID);
        EXPECT_EQ(fs::path(platform::PathOfSpec(spec)).parent_path(), fs::path(home())) << name;
    }
    EXPECT_TRUE(exists("a:b"));
    EXPECT_TRUE(exists("._a:b"));
    EXPECT_TRUE(exists("..:escape"));
    EXPECT_TRUE(exists(":"));
    // The real folder "a" is the place "a/b" would have landed if the slash had been taken as a
    // path, and the parent of home is where "../escape" would have gone.
    EXPECT_TRUE(fs::is_empty(home() + "/a"));
    EXPECT_FALSE(fs::exists(fs::path(home()).parent_path() / "escape"));
    EXPECT_EQ(platform::DiskNameOf(Str255("2026/12")), "2026:12");
    // Reading turns the colon back into a slash. Here "a/" is the folder "a" with the mark Listing
    // adds, while "a/b" is one file with that very name.
    EXPECT_EQ(Listing(fsRtDirID), (std::vector<std::string>{"../escape", "/", "a/", "a/b"}));
}

TEST_F(FilesTest, PathsInNames) {
    LongInt sub = 0, inner = 0;
    ASSERT_EQ(DirCreate(0, fsRtDirID, Str255("Sub"), &sub), noErr);
    ASSERT_EQ(DirCreate(0, sub, Str255("Inner"), &inner), noErr);
    MakeFile(inner, "file", "d", "");
    // For a row with a null name the spec is left unchecked, as nothing was found to fill it with.
    struct Case {
        LongInt dirID;
        const char* path;
        OSErr err;
        LongInt parID;
        const char* name;
    };
    // A leading colon starts from the given folder, and each further colon in a row goes up one
    // level: "::file2" from Inner lands in Sub, and ":::" ends at the root, which is named as the
    // volume. Without a leading colon the first part is the volume name and the given folder does
    // not matter. Going up from the root is dirNFErr.
    const Case cases[] = {
        {fsRtDirID, ":Sub:Inner:file", noErr, inner, "file"},
        {sub, ":Inner:file", noErr, inner, "file"},
        {sub, ":inner:FILE", noErr, inner, "file"},
        {inner, "Macintosh HD:Sub:Inner:file", noErr, inner, "file"},
        {inner, "macintosh hd:sub:inner:new", fnfErr, inner, "new"},
        {sub, ":Inner:", noErr, sub, "Inner"},
        {inner, "::file2", fnfErr, sub, "file2"},
        {inner, ":::", noErr, fsRtParID, "Macintosh HD"},
        {fsRtDirID, "Macintosh HD:", noErr, fsRtParID, "Macintosh HD"},
        {fsRtDirID, "Other Disk:Sub", nsvErr, 0, nullptr},
        {fsRtDirID, ":Missing:file", dirNFErr, 0, nullptr},
        {fsRtDirID, ":Sub:Inner:file:x", dirNFErr, 0, nullptr},
        {fsRtDirID, "::Sub", dirNFErr, 0, nullptr},
        {fsRtDirID, ":..:Sub", bdNamErr, 0, nullptr},
        {fsRtDirID, ":Sub:._x", bdNamErr, 0, nullptr},
    };
    for (const Case& c : cases) {
        FSSpec spec{};
        EXPECT_EQ(FSMakeFSSpec(0, c.dirID, Str255(c.path), &spec), c.err) << c.path;
        // Rows with fnfErr come through here as well. When just the last part is missing, the spec
        // must still name the right folder and the new file, so that it can be created.
        if (c.name) {
            EXPECT_EQ(LongInt(spec.parID), c.parID) << c.path;
            EXPECT_EQ(spec.name, Str63(c.name)) << c.path;
        }
    }
}

TEST_F(FilesTest, CreateOnAnExistingFileIsRefusedAndLeavesIt) {
    FSSpec spec = MakeFile(fsRtDirID, "Ledger", "old data", "old rsrc");
    // The codes differ from those the file was made with, so the check at the end would show if a
    // refused create had rewritten the Finder information.
    EXPECT_EQ(FSpCreate(&spec, FourCC("XXXX"), FourCC("YYYY"), 0), dupFNErr);
    FSSpec other{kVolumeRefNum, fsRtDirID, Str63("LEDGER")};
    EXPECT_EQ(FSpCreate(&other, FourCC("XXXX"), FourCC("YYYY"), 0), dupFNErr);
    EXPECT_EQ(HCreate(0, fsRtDirID, Str255("ledger"), FourCC("XXXX"), FourCC("YYYY")), dupFNErr);
    LongInt id = 0;
    // Files and folders share one set of names, so a folder cannot take a file's name either.
    EXPECT_EQ(DirCreate(0, fsRtDirID, Str255("Ledger"), &id), dupFNErr);
    EXPECT_EQ(ReadFork(spec, false), "old data");
    EXPECT_EQ(ReadFork(spec, true), "old rsrc");
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, kType);
    EXPECT_EQ(info.fdCreator, kCreator);
}

TEST_F(FilesTest, NamesMatchIgnoringCaseAndDiacritics) {
    FSSpec made = MakeFile(fsRtDirID, "Résumé Café", "cv", "");
    EXPECT_TRUE(exists("Résumé Café"));  // the disk name is the UTF-8 of the name
    for (const char* asked : {"Résumé Café", "RESUME CAFE", "résume cafÉ", "resumé café"}) {
        FSSpec spec{};
        EXPECT_EQ(FSMakeFSSpec(0, fsRtDirID, Str255(asked), &spec), noErr) << asked;
        // The spec carries the name as the file has it, not as it was asked for. Code that shows
        // or stores the name after a look-up therefore gets one spelling.
        EXPECT_EQ(spec.name, made.name) << asked;
        EXPECT_EQ(platform::PathOfSpec(spec), home() + "/Résumé Café") << asked;
    }
    // This spec holds the asked spelling, since nobody looked it up first. Opening the file has to
    // do the matching by itself.
    FSSpec byHand{kVolumeRefNum, fsRtDirID, Str63("RESUME CAFE")};
    EXPECT_EQ(ReadFork(byHand, false), "cv");
    FSSpec spec{};
    EXPECT_EQ(FSMakeFSSpec(0, fsRtDirID, Str255("Resume Cafe2"), &spec), fnfErr);
    // A name equal to an existing one cannot be made through the layer…
    EXPECT_EQ(HCreate(0, fsRtDirID, Str255("resume cafe"), kCreator, kType), dupFNErr);
    // …but when one is there on disk, an exact disk name wins over a name that is only equal.
    writeFile("resume cafe", "other");
    ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, Str255("resume cafe"), &spec), noErr);
    EXPECT_EQ(ReadFork(spec, false), "other");
    ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, Str255("Résumé Café"), &spec), noErr);
    EXPECT_EQ(ReadFork(spec, false), "cv");
    // The program's own creates, renames and deletes keep the folder's
    // listing, and its names equal ignoring case, as they are.
    ASSERT_EQ(HCreate(0, fsRtDirID, Str255("Zeta File"), kCreator, kType), noErr);
    EXPECT_EQ(FSMakeFSSpec(0, fsRtDirID, Str255("ZETA FILE"), &spec), noErr);
    EXPECT_EQ(spec.name, Str63("Zeta File"));
    ASSERT_EQ(HRename(0, fsRtDirID, Str255("zeta file"), Str255("Omega File")), noErr);
    EXPECT_EQ(FSMakeFSSpec(0, fsRtDirID, Str255("ZETA FILE"), &spec), fnfErr);
    EXPECT_EQ(FSMakeFSSpec(0, fsRtDirID, Str255("omega FILE"), &spec), noErr);
    EXPECT_EQ(spec.name, Str63("Omega File"));
    ASSERT_EQ(HDelete(0, fsRtDirID, Str255("OMEGA FILE")), noErr);
    EXPECT_EQ(FSMakeFSSpec(0, fsRtDirID, Str255("omega file"), &spec), fnfErr);
    // No file has exactly this spelling, and two match it when case and accents are ignored. The
    // test asks just that one is found, not which.
    EXPECT_EQ(FSMakeFSSpec(0, fsRtDirID, Str255("RESUME CAFE"), &spec), noErr);
}

TEST_F(FilesTest, DamagedCompanionIsReportedAndNeverOverwritten) {
    // An empty but valid companion is the base for the damaged ones. Each copy breaks one thing,
    // so a case that passes shows that this particular check is made.
    std::vector<uint8_t> good = platform::appledouble::Serialize(platform::appledouble::Companion{});
    std::string wrongMagic = Bytes(good);
    // An AppleDouble file begins with a four-byte magic number followed by a four-byte version.
    // Byte 3 is the last of the first and byte 5 lies in the second.
    wrongMagic[3] = 0x00;
    std::string wrongVersion = Bytes(good);
    wrongVersion[5] = 0x01;
    // The fixed header takes 26 bytes and each entry descriptor 12, so 30 bytes end in the middle
    // of the first descriptor.
    std::string truncated = Bytes(good).substr(0, 30);
    std::string entryPastEnd = Bytes(good).substr(0, good.size() - 21);  // the Finder info is cut short
    const std::pair<const char*, std::string> cases[] = {
        {"wrong magic", wrongMagic},  {"wrong version", wrongVersion}, {"truncated header", truncated},
        {"entry past end", entryPastEnd}, {"empty", ""},
    };
    for (const auto& [what, bytes] : cases) {
        writeFile("f", "data fork");
        writeFile("._f", bytes);
        FSSpec spec{};
        ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, Str255("f"), &spec), noErr) << what;
        // All the ways to the companion are tried in turn: Finder information read and set, the
        // fork opened for writing, the whole fork read and written. Treating damage as a missing
        // companion in any of the writes would replace bytes that might still be rescued.
        FInfo info{};
        EXPECT_EQ(FSpGetFInfo(&spec, &info), ioErr) << what;
        EXPECT_EQ(FSpSetFInfo(&spec, &info), ioErr) << what;
        SmallInt ref = 0;
        EXPECT_EQ(FSpOpenRF(&spec, fsRdWrPerm, &ref), ioErr) << what;
        std::vector<uint8_t> fork;
        EXPECT_EQ(platform::ReadResourceFork(spec, fork), ioErr) << what;
        EXPECT_EQ(platform::WriteResourceFork(spec, {1, 2, 3}), ioErr) << what;
        EXPECT_EQ(readFile("._f"), bytes) << what;
        EXPECT_EQ(ReadFork(spec, false), "data fork") << what;
        CatInfo cat;
        // With index 0 the file is found by its name. The catalogue entry is still given, because
        // a damaged companion must not make the file vanish, and the data length is the 9 bytes of
        // "data fork".
        EXPECT_EQ(GetCatInfo(0, fsRtDirID, 0, Str255("f"), &cat), noErr) << what;
        EXPECT_EQ(cat.dataLength, 9) << what;
    }
}

// The names of a folder are read again after any change another program
// makes, also right after the program's own rewrites of a file's forks,
// which keep the names the program had read.
TEST_F(FilesTest, AFileMadeByAnotherProgramIsSeenAfterTheProgramsOwnRewrites) {
    const FSSpec alpha = MakeFile(fsRtDirID, "Alpha", "one", "rsrc");
    EXPECT_EQ(Listing(fsRtDirID), std::vector<std::string>{"Alpha"});
    // Several rounds, each with both forks rewritten and the names asked for again, so the layer's
    // own writes are the latest thing it knows of the folder when the outside file arrives.
    for (int k = 0; k < 3; ++k) {
        WriteFork(alpha, false, "data " + std::to_string(k));
        WriteFork(alpha, true, "rsrc " + std::to_string(k));
        EXPECT_EQ(Listing(fsRtDirID), std::vector<std::string>{"Alpha"}) << k;
    }
    writeFile("Bravo", "made elsewhere");
    // The moment this test is about: if the layer put down the folder's change to its own writes,
    // "Bravo" would stay unseen.
    EXPECT_EQ(Listing(fsRtDirID), (std::vector<std::string>{"Alpha", "Bravo"}));
    FSSpec bravo{};
    EXPECT_EQ(FSMakeFSSpec(0, fsRtDirID, Str255("BRAVO"), &bravo), noErr);
    EXPECT_EQ(ReadFork(bravo, false), "made elsewhere");
    EXPECT_EQ(ReadFork(alpha, false), "data 2");
    std::remove((home() + "/Bravo").c_str());
    EXPECT_EQ(Listing(fsRtDirID), std::vector<std::string>{"Alpha"});
}

TEST_F(FilesTest, FileWithoutCompanionHasNoTypeAndEmptyResourceFork) {
    // Reads the empty folder first, so the file written next has to show up against names already
    // read.
    EXPECT_EQ(Listing(fsRtDirID), std::vector<std::string>{});
    writeFile("plain.txt", "hello");  // made by another program: listed at once
    EXPECT_EQ(Listing(fsRtDirID), std::vector<std::string>{"plain.txt"});
    FSSpec spec{};
    ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, Str255("plain.txt"), &spec), noErr);
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, 0u);
    EXPECT_EQ(info.fdCreator, 0u);
    EXPECT_EQ(ReadFork(spec, true), "");
    // Looking at the Finder information and the resource fork must not leave a companion behind.
    // Files of other programs stay as they were until something is set.
    EXPECT_FALSE(exists("._plain.txt"));
    // Setting the Finder info makes a companion.
    info.fdType = FourCC("TEXT");
    ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
    EXPECT_TRUE(exists("._plain.txt"));
    FInfo back{};
    ASSERT_EQ(FSpGetFInfo(&spec, &back), noErr);
    EXPECT_EQ(back.fdType, FourCC("TEXT"));
    EXPECT_EQ(ReadFork(spec, false), "hello");
}

// Finder information and both dates in one write of the companion; the
// forks and the listing stay as they were.
TEST_F(FilesTest, FinderInfoAndDatesAreSetTogether) {
    const FSSpec spec = MakeFile(fsRtDirID, "Member", "data", "fork");
    // The fields hold different values, a negative coordinate among them, so the comparison of the
    // whole structure below would catch fields that were swapped or left out.
    const FInfo info{FourCC("Pr01"), FourCC("DivA"), 0x0100, {-3, 7}, 5};
    const LongWord created = platform::MacSeconds(2026, 4, 1, 9, 0, 0);
    const LongWord modified = platform::MacSeconds(2026, 4, 2, 9, 0, 0);
    ASSERT_EQ(platform::SetFinderInfoAndDates(spec, info, created, modified), noErr);
    CatInfo cat;
    ASSERT_EQ(GetCatInfo(0, fsRtDirID, 0, Str255("Member"), &cat), noErr);
    EXPECT_EQ(std::memcmp(&cat.finderInfo, &info, sizeof info), 0);
    EXPECT_EQ(cat.createDate, created);
    EXPECT_EQ(ReadFork(spec, false), "data");
    EXPECT_EQ(ReadFork(spec, true), "fork");
    EXPECT_EQ(Listing(fsRtDirID), std::vector<std::string>{"Member"});
    FSSpec missing{};
    // The result is not looked at: the call is made for the spec it fills in, which names a file
    // that does not exist.
    FSMakeFSSpec(0, fsRtDirID, Str255("Missing"), &missing);
    EXPECT_EQ(platform::SetFinderInfoAndDates(missing, info, created, modified), fnfErr);
}

TEST_F(FilesTest, ReadPastTheEndGivesTheShortCount) {
    for (bool resource : {false, true}) {
        FSSpec spec = MakeFile(fsRtDirID, resource ? "r" : "d", "0123456789", "0123456789");
        SmallInt ref = 0;
        ASSERT_EQ(resource ? FSpOpenRF(&spec, fsRdPerm, &ref) : FSpOpenDF(&spec, fsRdPerm, &ref), noErr);
        char buf[32] = {};
        // The first read takes 4 of 10 bytes and leaves the mark at 4. Asking for 20 then gives
        // the 6 that remain, with eofErr and count set to 6, so a caller must look at count and
        // not discard the bytes. At the very end the count is 0.
        LongInt count = 4;
        EXPECT_EQ(FSRead(ref, &count, buf), noErr);
        count = 20;
        EXPECT_EQ(FSRead(ref, &count, buf), eofErr);
        EXPECT_EQ(count, 6);
        EXPECT_EQ(std::string(buf, 6), "456789");
        count = 5;
        EXPECT_EQ(FSRead(ref, &count, buf), eofErr);
        EXPECT_EQ(count, 0);
        count = -1;
        EXPECT_EQ(FSRead(ref, &count, buf), paramErr);
        EXPECT_EQ(FSClose(ref), noErr);
        // A reference number is dead once closed, so a second close and a read both give rfNumErr.
        EXPECT_EQ(FSClose(ref), rfNumErr);
        count = 1;
        EXPECT_EQ(FSRead(ref, &count, buf), rfNumErr);
    }
}

TEST_F(FilesTest, SetFPosAndSetEOF) {
    for (bool resource : {false, true}) {
        SCOPED_TRACE(resource ? "resource fork" : "data fork");
        FSSpec spec = MakeFile(fsRtDirID, resource ? "r" : "d", std::string(100, 'a'), std::string(100, 'a'));
        SmallInt ref = 0;
        ASSERT_EQ(resource ? FSpOpenRF(&spec, fsRdWrPerm, &ref) : FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
        struct Case {
            SmallInt mode;
            LongInt offset;
            OSErr err;
            // Each row starts from the mark the row before it left, so the rows cannot be
            // reordered or dropped one by one.
            LongInt mark;  // after the call
        };
        // From 0 the first rows go to 10, then 5 on to 15, then 15 back to 0. A refused move
        // leaves the mark where it was: 101 lies past the 100 bytes and keeps it at 0. With
        // fsAtMark the offset is ignored, so 999 does nothing at 90.
        const Case cases[] = {
            {fsFromStart, 10, noErr, 10},  {fsFromMark, 5, noErr, 15},    {fsFromMark, -15, noErr, 0},
            {fsFromStart, -1, posErr, 0},  {fsFromMark, -1, posErr, 0},   {fsFromStart, 101, eofErr, 0},
            {fsFromLEOF, -10, noErr, 90},  {fsAtMark, 999, noErr, 90},    {fsFromLEOF, 1, eofErr, 90},
            {fsFromLEOF, 0, noErr, 100},   {fsFromLEOF, -101, posErr, 100}, {7, 0, paramErr, 100},
            {fsFromStart, 100, noErr, 100},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(SetFPos(ref, c.mode, c.offset), c.err) << c.mode << " " << c.offset;
            LongInt mark = -1;
            EXPECT_EQ(GetFPos(ref, &mark), noErr);
            EXPECT_EQ(mark, c.mark) << c.mode << " " << c.offset;
        }
        // Extending fills with zeros and keeps the mark; truncating pulls the mark back.
        ASSERT_EQ(SetEOF(ref, 120), noErr);
        LongInt eof = 0, mark = 0;
        EXPECT_EQ(GetEOF(ref, &eof), noErr);
        EXPECT_EQ(eof, 120);
        EXPECT_EQ(GetFPos(ref, &mark), noErr);
        EXPECT_EQ(mark, 100);
        ASSERT_EQ(SetEOF(ref, 50), noErr);
        EXPECT_EQ(GetFPos(ref, &mark), noErr);
        EXPECT_EQ(mark, 50);
        EXPECT_EQ(SetEOF(ref, -1), paramErr);
        // Grows the fork from 50 to 60 with zeros. The two letters go in at the mark, 50, and
        // leave 8 of those zeros, which makes 50 + 2 + 8 = 60 bytes in the end.
        ASSERT_EQ(SetEOF(ref, 60), noErr);
        LongInt count = 2;
        ASSERT_EQ(FSWrite(ref, &count, "zz"), noErr);  // at the mark, 50
        EXPECT_EQ(FSClose(ref), noErr);
        EXPECT_EQ(ReadFork(spec, resource), std::string(50, 'a') + "zz" + std::string(8, '\0'));
    }
}

// A fork open for reading sees the length each of the program's writes
// leaves, whichever door wrote: another path writing through a copy or in
// place under a journaled change, an append to the file itself, a cut.
TEST_F(FilesTest, AnOpenForkSeesTheLengthEachWriteLeaves) {
    const auto writeAt = [](SmallInt ref, LongInt at, const std::string& bytes) {
        ASSERT_EQ(SetFPos(ref, fsFromStart, at), noErr);
        LongInt count = LongInt(bytes.size());
        ASSERT_EQ(FSWrite(ref, &count, bytes.data()), noErr);
    };
    // Each file starts as the 4 bytes "AAAA". Six bytes written at 4 make 10, a cut leaves 2, and
    // three appended bytes make 7.
    struct Case {
        const char* door;
        bool journaled;
        std::function<void(const FSSpec&, SmallInt writer)> write;
        LongInt length;  // the reader's length after the write
    } cases[] = {
        {"another path, through its copy", false, [&](const FSSpec&, SmallInt w) { writeAt(w, 4, "BBBBBB"); }, 10},
        {"another path, in place under a journaled change", true,
         [&](const FSSpec&, SmallInt w) { writeAt(w, 4, "BBBBBB"); }, 10},
        {"another path's cut", true, [](const FSSpec&, SmallInt w) { ASSERT_EQ(SetEOF(w, 2), noErr); }, 2},
        {"an append to the file", false,
         [](const FSSpec& spec, SmallInt) { ASSERT_EQ(platform::AppendToDataFork(spec, "CCC", 3), noErr); }, 7},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.door);
        const std::string name = "f" + std::to_string(++made);
        const FSSpec spec = MakeFile(fsRtDirID, name.c_str(), "AAAA", "");
        // Filled just for the journaled cases. While it is there the change counts as one that can
        // be undone, and the writer is expected to work in place instead of through a copy.
        std::optional<platform::FileSnapshot> snapshot;
        if (c.journaled) {
            snapshot.emplace();
            snapshot->addFolder(fsRtDirID);
            ASSERT_TRUE(snapshot->journal(home(), "posting a check", name));
        }
        SmallInt reader = 0, writer = 0;
        // The reader is opened and asked for its length before the write, so a length remembered
        // from then would still be 4 and fail below.
        ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &reader), noErr);
        LongInt eof = 0;
        ASSERT_EQ(GetEOF(reader, &eof), noErr);
        ASSERT_EQ(eof, 4);
        ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &writer), noErr);
        c.write(spec, writer);
        EXPECT_EQ(GetEOF(reader, &eof), noErr);
        EXPECT_EQ(eof, c.length);
        // Moving to the end depends on the length in its own way, so it is checked apart from
        // GetEOF.
        EXPECT_EQ(SetFPos(reader, fsFromLEOF, 0), noErr);
        LongInt mark = -1;
        EXPECT_EQ(GetFPos(reader, &mark), noErr);
        EXPECT_EQ(mark, c.length);
        EXPECT_EQ(FSClose(writer), noErr);
        // Asked again after the writer has closed, because closing is also a point at which the
        // file behind the reader may change.
        EXPECT_EQ(GetEOF(reader, &eof), noErr);
        EXPECT_EQ(eof, c.length);
        EXPECT_EQ(FSClose(reader), noErr);
        EXPECT_EQ(LongInt(ReadFork(spec, false).size()), c.length);
        if (snapshot) {
            EXPECT_TRUE(snapshot->commit());
        }
        // The snapshot goes before the folder locks are released, and both happen in each round,
        // so the next case starts without anything held from this one.
        snapshot.reset();
        platform::ReleaseFolderLocksForTesting();
    }
}

TEST_F(FilesTest, OpenPermissions) {
    FSSpec spec = MakeFile(fsRtDirID, "f", "data", "rsrc");
    for (bool resource : {false, true}) {
        SCOPED_TRACE(resource ? "resource fork" : "data fork");
        auto open = [&](SignedByte perm, SmallInt* ref) {
            return resource ? FSpOpenRF(&spec, perm, ref) : FSpOpenDF(&spec, perm, ref);
        };
        SmallInt reader = 0, writer = 0, second = 0, cur = 0;
        ASSERT_EQ(open(fsRdPerm, &reader), noErr);
        LongInt count = 1;
        EXPECT_EQ(FSWrite(reader, &count, "x"), wrPermErr);
        // A refused write reports 0 bytes written, so the count must not be left at what was asked
        // for.
        EXPECT_EQ(count, 0);
        EXPECT_EQ(SetEOF(reader, 0), wrPermErr);
        // A reader does not stand in the way of a writer, but a second writer is refused, whether
        // it asks for the file alone or shared.
        ASSERT_EQ(open(fsRdWrPerm, &writer), noErr);
        EXPECT_EQ(open(fsRdWrPerm, &second), opWrErr);
        EXPECT_EQ(second, writer);  // the path that holds the file, as the original reports it
        EXPECT_EQ(open(fsWrPerm, &second), opWrErr);
        EXPECT_EQ(open(fsRdWrShPerm, &second), opWrErr);
        ASSERT_EQ(open(fsCurPerm, &cur), noErr);  // falls back to reading
        // The count is still 0 from the refused write above, so even an empty write is refused on
        // a path that may only read.
        EXPECT_EQ(FSWrite(cur, &count, "x"), wrPermErr);
        EXPECT_EQ(FSpDelete(&spec), fBsyErr);
        for (SmallInt r : {reader, writer, cur}) EXPECT_EQ(FSClose(r), noErr);

        SmallInt shared1 = 0, shared2 = 0;
        // Two paths can write together if both ask for shared writing. One that wants the file for
        // itself is still turned away.
        ASSERT_EQ(open(fsRdWrShPerm, &shared1), noErr);
        ASSERT_EQ(open(fsRdWrShPerm, &shared2), noErr);
        EXPECT_EQ(open(fsRdWrPerm, &second), opWrErr);
        EXPECT_EQ(FSClose(shared1), noErr);
        EXPECT_EQ(FSClose(shared2), noErr);
        EXPECT_EQ(open(9, &second), paramErr);
    }
    EXPECT_EQ(ReadFork(spec, false), "data");
    EXPECT_EQ(ReadFork(spec, true), "rsrc");

    // The table of open forks is bounded.
    std::vector<SmallInt> refs;
    OSErr err = noErr;
    // Tries more often than the table has places and stops at the first refusal. Getting all 255
    // also shows that the paths opened earlier in this test gave their places back.
    for (int i = 0; i < 400 && err == noErr; ++i) {
        SmallInt ref = 0;
        err = FSpOpenDF(&spec, fsRdPerm, &ref);
        if (err == noErr) refs.push_back(ref);
    }
    EXPECT_EQ(err, tmfoErr);
    EXPECT_EQ(refs.size(), 255u);
    for (SmallInt ref : refs) {
        EXPECT_GT(ref, 0);
        EXPECT_EQ(FSClose(ref), noErr);
    }
}

TEST_F(FilesTest, ResourceForkIsWrittenBackOnCloseAndFollowsARename) {
    FSSpec spec = MakeFile(fsRtDirID, "Book", "d", "");
    const std::string before = readFile("._Book");
    SmallInt ref = 0;
    ASSERT_EQ(FSpOpenRF(&spec, fsRdWrPerm, &ref), noErr);
    LongInt count = 5;
    ASSERT_EQ(FSWrite(ref, &count, "fork!"), noErr);
    EXPECT_EQ(readFile("._Book"), before);  // held in memory while open
    std::vector<uint8_t> fork;
    // Reads what the open fork holds in memory, not the companion on the disk, which has not
    // changed yet.
    ASSERT_EQ(platform::ReadResourceFork(spec, fork), noErr);
    EXPECT_EQ(Bytes(fork), "fork!");
    // While a path has the fork open for writing, replacing it whole is refused. Otherwise closing
    // that path would overwrite the replacement.
    EXPECT_EQ(platform::WriteResourceFork(spec, {1}), opWrErr);

    // Finder info changed meanwhile survives the write-back.
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    // Goes to the companion while the fork is still in memory. The write-back must put in the fork
    // alone: saving the companion as it was at opening would lose this flag.
    info.fdFlags = kIsStationery;
    ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);

    ASSERT_EQ(FSpRename(&spec, Str255("Book 2")), noErr);
    FSSpec now{};
    // The open path follows the file to its new name, so the flush and close below write beside
    // "Book 2" and do not bring "._Book" back.
    ASSERT_EQ(GetFileSpecOfRefNum(ref, &now), noErr);
    EXPECT_EQ(now.name, Str63("Book 2"));
    EXPECT_EQ(LongInt(now.parID), fsRtDirID);
    ASSERT_EQ(FlushFork(ref), noErr);
    EXPECT_EQ(FSClose(ref), noErr);
    EXPECT_FALSE(exists("._Book"));
    EXPECT_EQ(ReadFork(now, true), "fork!");
    FInfo back{};
    ASSERT_EQ(FSpGetFInfo(&now, &back), noErr);
    EXPECT_EQ(back.fdFlags, kIsStationery);
    EXPECT_EQ(back.fdType, kType);

    // The whole-fork accessors.
    ASSERT_EQ(platform::WriteResourceFork(now, {0, 1, 2, 255}), noErr);
    ASSERT_EQ(platform::ReadResourceFork(now, fork), noErr);
    EXPECT_EQ(fork, (std::vector<uint8_t>{0, 1, 2, 255}));
    EXPECT_EQ(platform::CompanionPathOfSpec(now), home() + "/._Book 2");
    // This spec still says "Book", which no longer exists. The write on the next line must fail as
    // well and not make a companion for a missing file.
    EXPECT_EQ(platform::ReadResourceFork(spec, fork), fnfErr);
    EXPECT_EQ(platform::WriteResourceFork(spec, {1}), fnfErr);
    // No temporary file is left beside the companion.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(home())) ++entries;
    // The file "Book 2" and its companion. The iterator also shows names that begin with a dot, so
    // a leftover temporary file would make it three.
    EXPECT_EQ(entries, 2);
}

TEST_F(FilesTest, FolderIdsAreStable) {
    LongInt a = 0, b = 0, c = 0;
    ASSERT_EQ(DirCreate(0, fsRtDirID, Str255("A"), &a), noErr);
    ASSERT_EQ(DirCreate(0, a, Str255("B"), &b), noErr);
    ASSERT_EQ(DirCreate(0, b, Str255("C"), &c), noErr);
    EXPECT_TRUE(a > fsRtDirID && b > fsRtDirID && c > fsRtDirID);
    EXPECT_TRUE(a != b && b != c && a != c);
    EXPECT_EQ(platform::PathOfDirID(c), home() + "/A/B/C");
    EXPECT_EQ(platform::DirIDOfPath(home()), fsRtDirID);
    EXPECT_EQ(platform::DirIDOfPath(home() + "/A/B/"), b);
    EXPECT_EQ(platform::PathOfDirID(fsRtDirID), home());

    // A fresh start knows the same ids: by path, and by searching for an id.
    platform::ResetFilesForTesting();
    // Nothing is in memory after the reset, so the ID alone has to lead to the folder three levels
    // down.
    EXPECT_EQ(platform::PathOfDirID(c), home() + "/A/B/C");
    EXPECT_EQ(platform::DirIDOfPath(home() + "/A"), a);

    // Renaming keeps the id, and what is inside follows.
    MakeFile(c, "inside", "in C", "");
    ASSERT_EQ(HRename(0, fsRtDirID, Str255("A"), Str255("Renamed")), noErr);
    EXPECT_EQ(platform::PathOfDirID(a), home() + "/Renamed");
    EXPECT_EQ(platform::PathOfDirID(c), home() + "/Renamed/B/C");
    FSSpec inside{};
    ASSERT_EQ(FSMakeFSSpec(0, c, Str255("inside"), &inside), noErr);
    EXPECT_EQ(ReadFork(inside, false), "in C");
    // …also when something else moved the folder.
    fs::rename(home() + "/Renamed/B", home() + "/Moved");
    EXPECT_EQ(platform::PathOfDirID(b), home() + "/Moved");
    EXPECT_EQ(platform::PathOfDirID(c), home() + "/Moved/C");
    platform::ResetFilesForTesting();
    // The ID belongs to the folder and not to its path: after another reset the new path gives the
    // ID that C was created with.
    EXPECT_EQ(platform::DirIDOfPath(home() + "/Moved/C"), c);

    CatInfo info;
    ASSERT_EQ(GetCatInfo(0, c, -1, Str255(), &info), noErr);
    EXPECT_EQ(info.name, Str63("C"));
    EXPECT_EQ(Packed(info.parID), b);
    // The root has the name of the volume, and its parent is the fixed fsRtParID, which is no
    // folder that could be opened.
    ASSERT_EQ(GetCatInfo(0, fsRtDirID, -1, Str255(), &info), noErr);
    EXPECT_EQ(info.name, Str63("Macintosh HD"));
    EXPECT_EQ(Packed(info.parID), fsRtParID);

    // Ids of things that are no folders of the volume.
    EXPECT_EQ(platform::DirIDOfPath("/"), 0);
    EXPECT_EQ(platform::DirIDOfPath(home() + "/Moved/C/inside"), 0);
    EXPECT_EQ(platform::DirIDOfPath(home() + "/nothing"), 0);
    EXPECT_EQ(platform::DirIDOfPath("relative"), 0);
    EXPECT_EQ(platform::PathOfDirID(0x7654321), "");
    EXPECT_EQ(platform::PathOfDirID(-5), "");
    FSSpec spec{};
    EXPECT_EQ(FSMakeFSSpec(0, 0x7654321, Str255("x"), &spec), dirNFErr);
}

// During one run of look-ups (a report), a folder is checked and a name
// looked up once: what another program does meanwhile shows in the next run,
// and every change of the program's own shows at once.
TEST_F(FilesTest, ARunLooksEachNameUpOnce) {
    LongInt folder = 0;
    ASSERT_EQ(DirCreate(0, fsRtDirID, Str255("Employees"), &folder), noErr);
    MakeFile(folder, "Gone", "data", "");
    FSSpec spec{};
    // Counts the process's open descriptors through /proc. Each count includes the one used to
    // read that directory, so this drops out when two counts are compared.
    auto openDescriptors = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    const auto descriptorsBefore = openDescriptors();
    {
        const platform::LookupsOfOneRun run;
        ASSERT_EQ(FSMakeFSSpec(0, folder, Str255("Gone"), &spec), noErr);
        fs::remove(home() + "/Employees/Gone");  // by another program
        // Still found although it is gone, because the run answers from its first look-up. A
        // caller inside a run must be ready for the later open to fail.
        EXPECT_EQ(FSMakeFSSpec(0, folder, Str255("Gone"), &spec), noErr);
        ASSERT_EQ(FSMakeFSSpec(0, folder, Str255("Made"), &spec), fnfErr);
        ASSERT_EQ(FSpCreate(&spec, kCreator, kType, 0), noErr);  // by the program
        EXPECT_EQ(FSMakeFSSpec(0, folder, Str255("Made"), &spec), noErr);
        // The create just before was the program's own change in this folder, so names looked up
        // earlier are not relied on any more and the missing file is noticed.
        EXPECT_EQ(FSMakeFSSpec(0, folder, Str255("Gone"), &spec), fnfErr);
        fs::rename(home() + "/Employees", home() + "/Moved");  // by another program
        // The folder has moved, but within the run it was already checked and is not looked for
        // again.
        EXPECT_EQ(FSMakeFSSpec(0, folder, Str255("Made"), &spec), noErr);
    }
    EXPECT_EQ(openDescriptors(), descriptorsBefore);  // the folders the run held are let go
    // With the run over, the folder is searched for by its ID and found at its new place.
    EXPECT_EQ(platform::PathOfDirID(folder), home() + "/Moved");
    EXPECT_EQ(FSMakeFSSpec(0, folder, Str255("Made"), &spec), noErr);
    EXPECT_EQ(ReadFork(spec, false), "");
}

// A file's stat inside a run (the snapshot of a check takes the length of
// every file it may change) comes from the folder the run holds and is what
// the file is now, whoever changed it: grown, gone, or a folder.
TEST_F(FilesTest, AStatInsideARunSeesTheFileAsItIsNow) {
    LongInt folder = 0;
    ASSERT_EQ(DirCreate(0, fsRtDirID, Str255("Registers"), &folder), noErr);
    MakeFile(folder, "Federal", "row!", "");
    const std::string path = home() + "/Registers/Federal";
    const platform::LookupsOfOneRun run;
    struct stat st {};
    ASSERT_EQ(platform::StatInRun(path, st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, 4);
    if (FILE* f = std::fopen(path.c_str(), "ab")) {  // by another program
        std::fputs("more", f);
        std::fclose(f);
    }
    ASSERT_EQ(platform::StatInRun(path, st), 0);
    // The first four bytes plus "more" make 8. Unlike a name look-up in a run, a stat is not
    // answered from memory.
    EXPECT_EQ(st.st_size, 8);
    fs::remove(path);
    // Cleared first, so that ENOENT below is known to come from this call.
    errno = 0;
    EXPECT_EQ(platform::StatInRun(path, st), -1);
    EXPECT_EQ(errno, ENOENT);
    fs::create_directory(path);
    ASSERT_EQ(platform::StatInRun(path, st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// The program's own writes inside a run show at once in the look-ups after
// them: appended bytes, a companion replaced whole, a folder it renamed; the
// folders the run holds are still let go at its end.
TEST_F(FilesTest, TheProgramsWritesShowInsideARun) {
    LongInt folder = 0;
    ASSERT_EQ(DirCreate(0, fsRtDirID, Str255("Employees"), &folder), noErr);
    const FSSpec spec = MakeFile(folder, "Rows", "", "fork");
    auto openDescriptors = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    const auto descriptorsBefore = openDescriptors();
    {
        const platform::LookupsOfOneRun run;
        CatInfo info;
        // The file starts empty and grows by 4 bytes a round: 4, 8, 12, 16. Each round asks again
        // within the same run, so a length remembered from the round before would be 4 short.
        for (LongInt length = 4; length <= 16; length += 4) {
            SmallInt ref = 0;
            ASSERT_EQ(HOpenDF(0, folder, Str255("Rows"), fsRdWrPerm, &ref), noErr);
            LongInt count = 4;
            ASSERT_EQ(SetFPos(ref, fsFromLEOF, 0), noErr);
            ASSERT_EQ(FSWrite(ref, &count, "row!"), noErr);
            ASSERT_EQ(FSClose(ref), noErr);
            ASSERT_EQ(GetCatInfo(0, folder, 0, Str255("Rows"), &info), noErr);
            EXPECT_EQ(info.dataLength, length);
        }
        ASSERT_EQ(platform::WriteResourceFork(spec, std::vector<uint8_t>(100, 7)), noErr);
        ASSERT_EQ(GetCatInfo(0, folder, 0, Str255("Rows"), &info), noErr);
        EXPECT_EQ(info.resourceLength, 100);
        // The run has the folder in use under its old name, yet the new path and the file inside
        // must be right at once, since the program did the renaming.
        ASSERT_EQ(HRename(0, fsRtDirID, Str255("Employees"), Str255("Staff")), noErr);
        EXPECT_EQ(platform::PathOfDirID(folder), home() + "/Staff");
        ASSERT_EQ(GetCatInfo(0, folder, 0, Str255("Rows"), &info), noErr);
        EXPECT_EQ(info.dataLength, 16);
    }
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
}

// A companion found from the name alone, inside a run of look-ups or not:
// that of the file of that exact name once it is made; nothing for a bad
// name, a folder not there or a file without one.
TEST_F(FilesTest, ACompanionIsFoundFromItsName) {
    LongInt folder = 0;
    ASSERT_EQ(DirCreate(0, fsRtDirID, Str255("Employees"), &folder), noErr);
    struct stat st {};
    // Asked before the file exists, so a "not there" remembered from this call would break the
    // checks that follow.
    EXPECT_FALSE(platform::StatCompanionOfName(folder, Str255("Smith, Ann"), &st));
    MakeFile(folder, "Smith, Ann", "data", "fork");
    FSSpec spec{};
    ASSERT_EQ(FSMakeFSSpec(0, folder, Str255("Smith, Ann"), &spec), noErr);
    // Taken with the plain system call from the companion's full path. The inode number below then
    // shows that the very same file was found and not one that happens to be as long.
    struct stat expected {};
    ASSERT_EQ(::stat(platform::CompanionPathOfSpec(spec).c_str(), &expected), 0);
    for (const bool inRun : {false, true}) {
        std::optional<platform::LookupsOfOneRun> run;
        if (inRun) run.emplace();
        st = {};
        ASSERT_TRUE(platform::StatCompanionOfName(folder, Str255("Smith, Ann"), &st)) << inRun;
        EXPECT_EQ(st.st_ino, expected.st_ino);
        EXPECT_EQ(st.st_size, expected.st_size);
        // Case counts here, unlike in FSMakeFSSpec, which would accept this spelling: the
        // companion's name is formed from the given name without a search of the folder.
        EXPECT_FALSE(platform::StatCompanionOfName(folder, Str255("smith, ann"), &st));
        EXPECT_FALSE(platform::StatCompanionOfName(folder, Str255("a:b"), &st));
        EXPECT_FALSE(platform::StatCompanionOfName(0x7654321, Str255("Smith, Ann"), &st));
    }
}

TEST_F(FilesTest, CreateDatesFollowThePlatformClock) {
    MakeFile(fsRtDirID, "dated", "", "");
    unsigned long now = 0;
    GetDateTime(&now);
    CatInfo info;
    ASSERT_EQ(GetCatInfo(0, fsRtDirID, 0, Str255("dated"), &info), noErr);
    // Compared for exact equality with a time read after the file was made, so the dates must come
    // from the same clock as GetDateTime and not from the disk.
    EXPECT_EQ(info.createDate, LongWord(now));
    EXPECT_EQ(info.modDate, LongWord(now));
    Str255 volume;
    EXPECT_EQ(GetVolumeName(0, volume), noErr);
    EXPECT_EQ(volume, Str255("Macintosh HD"));
    EXPECT_EQ(GetVolumeName(4, volume), nsvErr);
}

TEST_F(FilesTest, DeletingAFolderWithOnlyLeftoverCompanions) {
    LongInt id = 0;
    ASSERT_EQ(DirCreate(0, fsRtDirID, Str255("Old"), &id), noErr);
    writeFile("Old/._gone", "leftover");
    // A companion without its file is not listed, so to the program the folder is empty. The
    // delete then has to clear the leftover away, as the system will not remove a directory with
    // something in it.
    EXPECT_EQ(Listing(id), std::vector<std::string>{});
    EXPECT_EQ(HDelete(0, fsRtDirID, Str255("Old")), noErr);
    EXPECT_FALSE(exists("Old"));
    // A leftover companion never dresses up a new file.
    writeFile("._new", Bytes(platform::appledouble::Serialize(platform::appledouble::Companion{})));
    writeFile("other", "x");
    // "other" has no companion of its own. Were the leftover "._new" kept, the renamed file would
    // take on its Finder information and fork.
    ASSERT_EQ(HRename(0, fsRtDirID, Str255("other"), Str255("new")), noErr);
    EXPECT_FALSE(exists("._new"));
    EXPECT_EQ(HDelete(0, fsRtDirID, Str255("new")), noErr);
    EXPECT_EQ(HDelete(0, fsRtDirID, Str255("new")), fnfErr);
}

}  // namespace

namespace {

// A write stamps its file with the time read in the zone of that moment:
// the same second written in two zones gives two stamps.
TEST_F(FilesTest, AWriteIsStampedInTheZoneItIsMadeIn) {
    const char* saved = std::getenv("TZ");
    // Copied at once, because changing the variable in the loop may invalidate the pointer getenv
    // returned.
    const std::string before = saved ? saved : "";
    // The clock is given as a local time of day, 12:00, without a zone. Noon in EST5 is 17:00 UTC,
    // so the same clock value must give a stamp 5 hours later there.
    platform::SetClockForTesting(platform::MacSeconds(2026, 6, 1, 12, 0, 0));
    std::vector<time_t> stamps;
    // The first zone comes back at the end, to show that the zone is read at each write and not
    // carried over from the one before.
    for (const char* zone : {"UTC0", "EST5", "UTC0"}) {
        setenv("TZ", zone, 1);
        tzset();
        const FSSpec spec = MakeFile(fsRtDirID, "Stamped", "data", "");
        struct stat st {};
        ASSERT_EQ(::stat(platform::PathOfSpec(spec).c_str(), &st), 0);
        stamps.push_back(st.st_mtime);
        // The file has to go before the next round, as MakeFile expects the name to be free.
        ASSERT_EQ(FSpDelete(&spec), noErr);
    }
    if (saved) setenv("TZ", before.c_str(), 1);
    else unsetenv("TZ");
    // The time functions take up the restored zone here, so that later tests in the same process
    // run in the one they started with.
    tzset();
    ASSERT_EQ(stamps.size(), 3u);
    EXPECT_EQ(stamps[1] - stamps[0], 5 * 3600);
    EXPECT_EQ(stamps[2], stamps[0]);
}

}  // namespace
