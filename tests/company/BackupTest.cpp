// The backup archive of a company: its data fork holds every member's data
// fork then resource fork, byte for byte, and its 'Indx' resources describe
// them in order (company file, then the report, check-form, register and
// employee folders). A second backup the same day replaces the first only
// after the person agrees, and never before the new archive is whole; a
// backup that fails part-way leaves the day's earlier archive as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <zlib.h>

#include "app/MainMenus.h"
#include "company/BackupRestore.h"
#include "company/BackupRestoreRestore.h"
#include "platform/Durable.h"
#include "platform/DurableNames.h"
#include "platform/Folders.h"
#include "platform/Platform.h"
#include "platform/UnwrittenFiles.h"
#include "tests/payrun/SampleCompanyFixture.h"

namespace {

namespace fs = std::filesystem;

uint32_t Big32(const std::string& b, std::size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
}
uint16_t Big16(const std::string& b, std::size_t at) { return uint16_t(uint8_t(b[at]) << 8 | uint8_t(b[at + 1])); }

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One member as the file system shows it.
struct Member {
    std::string name;
    LongInt folder;
    CatInfo info;
};

class Backup : public payruntest::SampleCompanyFolders {
protected:
    void SetUp() override {
        SampleCompanyFolders::SetUp();
        if (HasFatalFailure()) return;
        // A scratch file and a sub-folder that no backup takes, and a file
        // with a resource fork among the reports.
        ASSERT_EQ(HCreate(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[3], Str255("Scratch"), FourCC("Payr"),
                          FourCC("temp")),
                  noErr);
        LongInt sub = 0;
        ASSERT_EQ(DirCreate(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[3], Str255("Old Reports"), &sub), noErr);
        ASSERT_EQ(HCreate(kVolumeRefNum, sub, Str255("Hidden Report"), FourCC("Payr"), FourCC("PyRP")), noErr);
        writeMember(3, "A Note", "note text", std::string(300, 'r'), FourCC("TEXT"));
    }

    void writeMember(int slot, const char* name, const std::string& data, const std::string& resource, OSType type) {
        writeFileIn(GLOBALVARIABLES_ALTVREFS[slot], name, data, resource, type);
    }
    void writeFileIn(LongInt dirID, const char* name, const std::string& data, const std::string& resource,
                     OSType type) {
        FSSpec spec{};
        FSMakeFSSpec(kVolumeRefNum, dirID, Str255(name), &spec);
        FSpDelete(&spec);
        ASSERT_EQ(FSpCreate(&spec, FourCC("ttxt"), type, 0), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
        LongInt count = LongInt(data.size());
        FSWrite(ref, &count, data.data());
        ASSERT_EQ(FSClose(ref), noErr);
        std::vector<uint8_t> fork(resource.begin(), resource.end());
        ASSERT_EQ(platform::WriteResourceFork(spec, fork), noErr);
    }

    // The day's archive (Linux path of its data fork), "" when missing.
    std::string archivePath() {
        SmallInt vRef = 0;
        LongInt docs = 0, backups = 0, company = 0, day = 0;
        if (FindFolder(kOnSystemDisk, kDocumentsFolderType, false, &vRef, &docs) != noErr) return "";
        if (BACKUPRESTORE_RETURNFOLDERVREFNUM(backups, vRef, docs, Str255("Payroll Backups"), false) != noErr)
            return "";
        const Str255 companyFile(defaults().fileNames[kFileCompany]);
        if (BACKUPRESTORE_RETURNFOLDERVREFNUM(company, vRef, backups, companyFile, false) != noErr) return "";
        if (BACKUPRESTORE_RETURNFOLDERVREFNUM(day, vRef, company, Str255("12/12/26 backup"), false) != noErr)
            return "";
        dayFolder = day;
        FSSpec spec{};
        if (FSMakeFSSpec(kVolumeRefNum, day, Str255(kBackupArchiveName), &spec) != noErr) return "";
        return platform::PathOfSpec(spec);
    }
    // The archive's 'Indx' resources, as stored (big-endian), in id order.
    std::vector<std::string> indexEntries() {
        std::vector<std::string> entries;
        const SmallInt previous = CurResFile();
        const SmallInt ref = HOpenResFile(0, dayFolder, Str255(kBackupArchiveName), fsRdPerm);
        if (ref <= 0) return entries;
        UseResFile(ref);
        const SmallInt n = Count1Resources(kBackupIndexType);
        for (SmallInt i = 0; i < n; ++i) {
            Handle h = Get1Resource(kBackupIndexType, SmallInt(kFirstBackupIndexId + i));
            if (!h) break;
            entries.emplace_back(*h, std::size_t(GetHandleSize(h)));
        }
        CloseResFile(ref);
        UseResFile(previous);
        return entries;
    }
    // What a backup should hold, read from the folders: the company file,
    // then the files of slots 3, 4, 2 and 1 in listing order, without
    // sub-folders and scratch files.
    std::vector<Member> expectedMembers() {
        std::vector<Member> members;
        Member company{defaults().fileNames[kFileCompany].utf8(), GLOBALVARIABLES_ALTVREFS[0], {}};
        GetCatInfo(kVolumeRefNum, company.folder, 0, Str255(company.name), &company.info);
        members.push_back(company);
        for (int slot : {3, 4, 2, 1}) {
            CatInfo info;
            for (SmallInt n = 1; GetCatInfo(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[slot], n, Str255(), &info) == noErr;
                 ++n)
                if (!info.isFolder && info.finderInfo.fdType != FourCC("temp"))
                    members.push_back({info.name.utf8(), GLOBALVARIABLES_ALTVREFS[slot], info});
        }
        return members;
    }
    // Files of the day's folder other than the archive (the work files of a run).
    std::vector<std::string> strayFiles() {
        std::vector<std::string> stray;
        CatInfo info;
        for (SmallInt n = 1; GetCatInfo(kVolumeRefNum, dayFolder, n, Str255(), &info) == noErr; ++n)
            if (info.name.utf8() != kBackupArchiveName) stray.push_back(info.name.utf8());
        return stray;
    }

    LongInt dayFolder = 0;
};

TEST_F(Backup, ArchiveHoldsEveryMemberAtItsOffsetsInOrder) {
    BackupRecords();
    EXPECT_TRUE(user.finished());
    const std::string path = archivePath();
    ASSERT_FALSE(path.empty());
    const std::string data = ReadAll(path);
    const std::vector<std::string> entries = indexEntries();
    const std::vector<Member> members = expectedMembers();
    ASSERT_EQ(entries.size(), members.size());
    ASSERT_GE(members.size(), 5u);

    uint32_t offset = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(members[i].name);
        const std::string& e = entries[i];
        ASSERT_EQ(e.size(), 80u);
        EXPECT_EQ(std::string(e.data() + 1, uint8_t(e[0])), members[i].name);
        const CatInfo& info = members[i].info;
        const SmallInt category =
            i == 0 ? SmallInt(kBackupCompanyFile) : BACKUPRESTORE_FIGUREFILETYPE(info.finderInfo.fdType);
        EXPECT_EQ(int16_t(Big16(e, 34)), category);
        EXPECT_EQ(Big32(e, 36), info.finderInfo.fdType);
        EXPECT_EQ(Big32(e, 40), info.finderInfo.fdCreator);
        EXPECT_EQ(Big32(e, 68), info.createDate);
        EXPECT_EQ(Big32(e, 72), info.modDate);
        const uint32_t sum = Big32(e, 76);  // the CRC-32 of both forks, checked below
        // The forks follow one another without gaps.
        const uint32_t dataStart = Big32(e, 52), dataEnd = Big32(e, 56), resStart = Big32(e, 60),
                       resEnd = Big32(e, 64);
        EXPECT_EQ(dataStart, offset);
        EXPECT_EQ(resStart, dataEnd);
        offset = resEnd;
        ASSERT_LE(resEnd, data.size());
        FSSpec spec{};
        ASSERT_EQ(FSMakeFSSpec(kVolumeRefNum, members[i].folder, Str255(members[i].name), &spec), noErr);
        std::vector<uint8_t> fork;
        ASSERT_EQ(platform::ReadResourceFork(spec, fork), noErr);
        EXPECT_EQ(data.substr(dataStart, dataEnd - dataStart), ReadAll(platform::PathOfSpec(spec)));
        EXPECT_EQ(data.substr(resStart, resEnd - resStart), std::string(fork.begin(), fork.end()));
        const std::string forks = data.substr(dataStart, resEnd - dataStart);
        EXPECT_EQ(sum, crc32(0, reinterpret_cast<const Bytef*>(forks.data()), uInt(forks.size())));
    }
    EXPECT_EQ(offset, data.size());
}

// An archive written the way backups were written before: each member's two
// forks appended to the data fork as it is read, then the resource file
// opened, the member's entry added and 'Isum' rewritten over the entries so
// far, and the file closed, member after member.
void WriteArchiveMemberByMember(LongInt dirID, const Str255& name, const std::vector<Member>& members) {
    FSSpec archive{};
    FSMakeFSSpec(kVolumeRefNum, dirID, name, &archive);
    FSpCreateResFile(&archive, kBackupArchiveCreator, kBackupArchiveType, 0);
    ASSERT_EQ(ResError(), noErr);
    LongInt position = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const Member& m = members[i];
        FSSpec spec{};
        ASSERT_EQ(FSMakeFSSpec(kVolumeRefNum, m.folder, Str255(m.name), &spec), noErr);
        const std::string data = ReadAll(platform::PathOfSpec(spec));
        std::vector<uint8_t> fork;
        ASSERT_EQ(platform::ReadResourceFork(spec, fork), noErr);
        BackupIndex index{};
        index.name = PStr<32>(Str255(m.name));
        index.category = i == 0 ? SmallInt(kBackupCompanyFile) : BACKUPRESTORE_FIGUREFILETYPE(m.info.finderInfo.fdType);
        index.fileType = m.info.finderInfo.fdType;
        index.creator = m.info.finderInfo.fdCreator;
        index.finderFlags = SmallInt(m.info.finderInfo.fdFlags);
        index.iconV = m.info.finderInfo.fdLocation.v;
        index.iconH = m.info.finderInfo.fdLocation.h;
        index.folder = m.info.finderInfo.fdFldr;
        index.created = m.info.createDate;
        index.modified = m.info.modDate;
        index.dataStart = position;
        index.dataEnd = index.resStart = position + LongInt(data.size());
        index.resEnd = position = index.dataEnd + LongInt(fork.size());
        uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size()));
        if (!fork.empty()) crc = crc32(crc, fork.data(), uInt(fork.size()));  // (a null buffer starts afresh)
        index.reserved76 = LongInt(LongWord(crc));
        ASSERT_EQ(platform::AppendToDataFork(archive, data.data(), data.size()), noErr);
        ASSERT_EQ(platform::AppendToDataFork(archive, fork.data(), fork.size()), noErr);

        const SmallInt previous = CurResFile();
        const SmallInt ref = HOpenResFile(kVolumeRefNum, dirID, name, fsRdWrShPerm);
        ASSERT_GT(ref, 0);
        UseResFile(ref);
        Handle h = NewHandle(sizeof index);
        std::memcpy(*h, &index, sizeof index);
        PAYROLLVARIABLES_ADJRECORDHOSTTOBIG(h, Str255("BackupIndexHndl"));
        AddResource(h, kBackupIndexType, ResID(kFirstBackupIndexId + Count1Resources(kBackupIndexType)), Str255());
        WriteResource(h);
        ReleaseResource(h);
        const SmallInt count = Count1Resources(kBackupIndexType);
        uLong sum = crc32(0L, Z_NULL, 0);
        for (SmallInt k = 0; k < count; ++k) {
            Handle entry = Get1Resource(kBackupIndexType, SmallInt(kFirstBackupIndexId + k));
            sum = crc32(sum, reinterpret_cast<const Bytef*>(*entry), uInt(GetHandleSize(entry)));
            ReleaseResource(entry);
        }
        const uint8_t bytes[kBackupSumSize] = {0, 1, uint8_t(count >> 8), uint8_t(count), uint8_t(sum >> 24),
                                               uint8_t(sum >> 16), uint8_t(sum >> 8), uint8_t(sum)};
        Handle h2 = Get1Resource(kBackupSumType, kBackupSumId);
        if (h2) {
            std::memcpy(*h2, bytes, sizeof bytes);
            ChangedResource(h2);
        } else {
            PtrToHand(bytes, &h2, Size(sizeof bytes));
            AddResource(h2, kBackupSumType, kBackupSumId, Str255());
        }
        WriteResource(h2);
        ReleaseResource(h2);
        CloseResFile(ref);
        ASSERT_EQ(ResError(), noErr);
        UseResFile(previous);
    }
}

// The archive is written in one go now; its two forks are byte for byte
// those of the member-by-member writing, so archives of either kind restore
// alike.
TEST_F(Backup, TheArchiveIsByteForByteTheMemberByMemberOne) {
    for (int k = 0; k < 12; ++k)
        writeMember(k % 2 ? 1 : 3, ("Extra " + std::to_string(k)).c_str(), std::string(700 * k, char('a' + k)),
                    std::string(k % 3 ? 90 * k : 0, 'f'), k % 2 ? FourCC("PPln") : FourCC("TEXT"));
    BackupRecords();
    EXPECT_TRUE(user.finished());
    const std::string path = archivePath();
    ASSERT_FALSE(path.empty());
    const std::vector<Member> members = expectedMembers();
    ASSERT_GE(members.size(), 15u);
    LongInt reference = 0;
    ASSERT_EQ(DirCreate(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[3], Str255("Reference"), &reference), noErr);
    WriteArchiveMemberByMember(reference, Str255("Reference Archive"), members);
    FSSpec written{}, expected{};
    ASSERT_EQ(FSMakeFSSpec(kVolumeRefNum, dayFolder, Str255(kBackupArchiveName), &written), noErr);
    ASSERT_EQ(FSMakeFSSpec(kVolumeRefNum, reference, Str255("Reference Archive"), &expected), noErr);
    EXPECT_EQ(ReadAll(path), ReadAll(platform::PathOfSpec(expected)));
    std::vector<uint8_t> writtenFork, expectedFork;
    ASSERT_EQ(platform::ReadResourceFork(written, writtenFork), noErr);
    ASSERT_EQ(platform::ReadResourceFork(expected, expectedFork), noErr);
    EXPECT_EQ(writtenFork, expectedFork);
}

// A backup costs the same disk steps and flushes however many small files
// the company has: the archive is written and flushed once, not per file.
TEST_F(Backup, TheArchiveIsWrittenOnceWhateverTheNumberOfFiles) {
    const auto stepsAndFlushes = [this] {
        if (!archivePath().empty()) HDelete(kVolumeRefNum, dayFolder, Str255(kBackupArchiveName));
        platform::test::FailNthWrite(0);
        const long flushes = platform::durable::FlushesAsked();
        BackupRecords();
        EXPECT_TRUE(user.finished());
        return std::make_pair(platform::test::WriteSteps(), platform::durable::FlushesAsked() - flushes);
    };
    const auto few = stepsAndFlushes();
    for (int k = 0; k < 30; ++k)
        writeMember(k % 2 ? 1 : 3, ("Extra " + std::to_string(k)).c_str(), std::string(300, 'x'), "fork",
                    FourCC("PPln"));
    const auto many = stepsAndFlushes();
    EXPECT_EQ(indexEntries().size(), expectedMembers().size());
    EXPECT_EQ(many, few);
}

// The archive a backup writes carries checksums that its restore verifies:
// as written it passes, and one flipped byte of a member is named.
TEST_F(Backup, TheArchiveWrittenIsVerifiedAndADamagedMemberNamed) {
    BackupRecords();
    const std::string path = archivePath();
    ASSERT_FALSE(path.empty());
    bool verified = false;
    EXPECT_EQ(CheckRestoreArchive(Str255(kBackupArchiveName), dayFolder, &verified), "");
    EXPECT_TRUE(verified);
    const std::vector<std::string> entries = indexEntries();
    ASSERT_GE(entries.size(), 2u);
    const std::string& second = entries[1];
    std::string data = ReadAll(path);
    const uint32_t at = Big32(second, 52);
    ASSERT_LT(at, data.size());
    data[at] = char(data[at] ^ 0x20);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
    EXPECT_EQ(CheckRestoreArchive(Str255(kBackupArchiveName), dayFolder, &verified),
              "The backup file is damaged: \"" + std::string(second.data() + 1, uint8_t(second[0])) +
                  "\" does not match its checksum.");
    EXPECT_FALSE(verified);
}

TEST_F(Backup, IndexEntryIsStoredByteForByte) {
    // A report folder holding one member whose every field is known.
    for (const Member& m : expectedMembers())
        if (m.folder == GLOBALVARIABLES_ALTVREFS[3]) HDelete(kVolumeRefNum, m.folder, Str255(m.name));
    writeMember(3, "A Note", "note", "rsrc!", FourCC("TEXT"));
    FInfo finfo{FourCC("TEXT"), FourCC("ttxt"), 0x0100, {-3, 7}, 5};
    ASSERT_EQ(HSetFInfo(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[3], Str255("A Note"), &finfo), noErr);
    CatInfo company, note;
    ASSERT_EQ(GetCatInfo(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[0], 0, defaults().fileNames[kFileCompany], &company),
              noErr);
    ASSERT_EQ(GetCatInfo(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[3], 0, Str255("A Note"), &note), noErr);

    BackupRecords();
    ASSERT_FALSE(archivePath().empty());
    const std::vector<std::string> entries = indexEntries();
    ASSERT_GE(entries.size(), 2u);

    const uint32_t start = uint32_t(company.dataLength + company.resourceLength);
    std::string golden(80, '\0');
    golden[0] = 6;
    golden.replace(1, 6, "A Note");
    const auto put16 = [&golden](std::size_t at, uint16_t v) {
        golden[at] = char(v >> 8);
        golden[at + 1] = char(v);
    };
    const auto put32 = [&golden](std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) golden[at + std::size_t(i)] = char(v >> (24 - 8 * i));
    };
    put16(34, kBackupText);
    golden.replace(36, 8, "TEXTttxt");
    put16(44, 0x0100);
    put16(46, uint16_t(-3));
    put16(48, 7);
    put16(50, 5);
    put32(52, start);
    put32(56, start + 4);
    put32(60, start + 4);
    put32(64, start + 9);
    put32(68, note.createDate);
    put32(72, note.modDate);
    put32(76, uint32_t(crc32(0, reinterpret_cast<const Bytef*>("notersrc!"), 9)));
    // Bytes after the name carry no meaning; the rest is compared exactly.
    std::string stored = entries[1];
    std::memset(stored.data() + 7, 0, 27);
    EXPECT_EQ(stored, golden);
}

TEST_F(Backup, SecondBackupOfTheDayReplacesOnlyWhenTheQuestionIsAnswered) {
    BackupRecords();
    const std::string path = archivePath();
    const std::string first = ReadAll(path);
    writeMember(3, "Another Note", std::string(5000, 'n'), "", FourCC("TEXT"));

    struct Case {
        DialogItemIndex button;
        bool replaced;
    } cases[] = {{1, false}, {2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        user.clear();
        user.expectDialog(1059).alertButton(c.button);
        BackupRecords();
        EXPECT_TRUE(user.finished());
        const std::string now = ReadAll(path);
        EXPECT_EQ(now == first, !c.replaced);
        EXPECT_EQ(indexEntries().size(), expectedMembers().size() - (c.replaced ? 0 : 1));
        EXPECT_TRUE(strayFiles().empty());
        // The backup the quit writes tells its closing line, either way.
        ASSERT_FALSE(backuprestore::BackupClosingLines().empty());
        EXPECT_EQ(backuprestore::BackupClosingLines().back(),
                  c.replaced ? "Backup:           " + path
                             : "Backup kept:      " + path +
                                   " (the earlier backup for this date, not written over: it holds nothing done "
                                   "since it was made)");
    }
}

// A symbolic link planted in the place of the day's backup folder is not
// followed: the backup is refused, saying so, and the link's target
// receives nothing.
TEST_F(Backup, ALinkAtTheDaysFolderReceivesNoArchive) {
    BackupRecords();
    const std::string path = archivePath();
    ASSERT_FALSE(path.empty());
    const std::filesystem::path day = std::filesystem::path(path).parent_path();
    const std::string elsewhere = home() + "/elsewhere";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::rename(day, home() + "/moved");
    std::filesystem::create_directory_symlink(elsewhere, day);
    user.clear();
    user.alertButton(1);
    BackupRecords();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_NE(user.lastAlert()->texts.back().find("today's backup folder"), std::string::npos)
        << user.lastAlert()->texts.back();
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

// The day's folder swapped for a link to a folder elsewhere while the quit's
// backup works in it: nothing where the link leads changes. Swapped as the
// archive is made, the backup fails, says so and names the archive, and the
// day's earlier archive stays; swapped as the archive is renamed into place
// over the earlier one, the rename is made in the day's folder itself.
TEST_F(Backup, ADaysFolderSwappedForALinkMeanwhileChangesNothingWhereTheLinkLeads) {
    const auto contents = [](const std::string& folder) {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            out[fs::relative(e.path(), folder).string()] = e.is_directory() ? "/" : ReadAll(e.path().string());
        return out;
    };
    const struct {
        const char* step;
        bool written;
    } cases[] = {{"file making", false}, {"file rename", true}};
    std::size_t noteLength = 5000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        BackupRecords();
        const std::string path = archivePath();
        ASSERT_FALSE(path.empty());
        const std::string day = fs::path(path).parent_path().string();
        const std::string earlier = ReadAll(path);
        const std::string elsewhere = home() + "/elsewhere", moved = home() + "/moved";
        bool swapped = false;
        std::map<std::string, std::string> atSwap;
        platform::durable::SetNameStepHookForTesting([&](std::string_view at, const std::string& dir) {
            if (at != c.step || dir != day || swapped) return;
            swapped = true;
            fs::copy(day, elsewhere, fs::copy_options::recursive);
            fs::rename(day, moved);
            fs::create_directory_symlink(elsewhere, day);
            atSwap = contents(elsewhere);
        });
        writeMember(3, "Another Note", std::string(++noteLength, 'n'), "", FourCC("TEXT"));
        platform::ForgetFilesNotWritten();
        user.clear();
        user.expectDialog(1059).alertButton(2);  // the day's backup is written over
        if (!c.written) user.alertButton(1);
        BackupRecords();
        platform::durable::SetNameStepHookForTesting(nullptr);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_TRUE(swapped);
        EXPECT_TRUE(contents(elsewhere) == atSwap);
        // The day's folder holds the archive (with its companion) and nothing else.
        const std::map<std::string, std::string> inDay = contents(moved);
        EXPECT_EQ(inDay.size(), 2u);
        ASSERT_EQ(inDay.count(kBackupArchiveName), 1u);
        EXPECT_EQ(inDay.at(kBackupArchiveName) == earlier, !c.written);
        if (c.written) {
            EXPECT_TRUE(platform::FilesNotWritten().empty());
        } else {
            ASSERT_EQ(platform::FilesNotWritten().size(), 1u);
            EXPECT_EQ(platform::FilesNotWritten()[0].path, path);
            ASSERT_NE(user.lastAlert(), nullptr);
            EXPECT_NE(user.lastAlert()->texts.back().find("Any earlier backup for this date was kept"),
                      std::string::npos);
        }
        fs::remove(day);
        fs::remove_all(elsewhere);
        fs::remove_all(moved);
    }
}

TEST_F(Backup, FailureAtAnyDiskStepKeepsTheEarlierArchive) {
    BackupRecords();
    const std::string path = archivePath();
    const std::size_t firstCount = indexEntries().size();
    writeMember(1, "Extra Member", std::string(20000, 'x'), "fork", FourCC("PPln"));

    // The steps of a whole second backup, then a failure at each of them.
    user.alertButton(2);
    platform::test::FailNthWrite(0);
    BackupRecords();
    const long steps = platform::test::WriteSteps();
    ASSERT_GT(steps, 3);
    ASSERT_EQ(indexEntries().size(), firstCount + 1);
    const std::string second = ReadAll(path);

    // Every step: the archive is written in a few large writes. Then two
    // remove the earlier archive (its data fork, its companion) once the new
    // one has taken its name, and the last four flush the renames: the day's
    // folder and the three above it (the company's, "Payroll Backups", the
    // one that holds it).
    const long flushSteps = 4;
    const long removalSteps = 2;
    const long firstRemoval = steps - flushSteps - removalSteps + 1;
    const long firstFlush = steps - flushSteps + 1;
    for (long n = 1; n <= steps; ++n) {
        SCOPED_TRACE(n);
        user.clear();
        user.alertButton(2);
        platform::test::FailNthWrite(n);
        platform::ForgetFilesNotWritten();
        const std::size_t shown = platform::ShownAlerts().size();
        try {
            user.alertButton(1);  // the note that the backup failed, when it does
            BackupRecords();
        } catch (const platform::ScriptFailure&) {
        }
        platform::test::FailNthWrite(0);
        // Either the earlier archive or the new whole one stands, never part of one.
        const std::string now = ReadAll(path);
        EXPECT_TRUE(now == second) << "archive changed after failing step " << n;
        if (n >= firstRemoval && n < firstFlush) {
            // The new archive is whole and in place: the backup was made, and
            // nothing is told but the question whether to write over the
            // earlier one. An earlier archive that could not be removed
            // stays set aside, and the next start removes it.
            EXPECT_EQ(platform::ShownAlerts().size(), shown + 1);
            EXPECT_TRUE(platform::FilesNotWritten().empty());
            for (const std::string& name : strayFiles()) EXPECT_EQ(name.rfind("Replaced file ", 0), 0u) << name;
            backuprestore::CleanUpUnfinishedBackups();
            EXPECT_FALSE(backuprestore::BackupOwed(Str255(defaults().fileNames[kFileCompany])));
        } else {
            // The failure is told (after the question) and named as a file
            // the run did not write.
            EXPECT_GT(platform::ShownAlerts().size(), shown + 1);
            ASSERT_EQ(platform::FilesNotWritten().size(), 1u);
            EXPECT_EQ(platform::FilesNotWritten()[0].path, path);
            if (n >= firstFlush) {
                // The new archive is in place but not known to be on the
                // disk under its name: the backup stays owed, so the next
                // quit writes it again.
                ASSERT_NE(user.lastAlert(), nullptr);
                EXPECT_NE(user.lastAlert()->texts.back().find("could not be flushed"), std::string::npos)
                    << user.lastAlert()->texts.back();
                EXPECT_TRUE(backuprestore::BackupOwed(Str255(defaults().fileNames[kFileCompany])));
            }
        }
        EXPECT_TRUE(strayFiles().empty());
        EXPECT_EQ(ReadAll(path), second);
    }
}

// Without an earlier archive a backup that fails part-way keeps what it
// wrote, and its index lists only members it holds whole, whichever write
// fails (a member larger than one block of the archive among them); the
// person is told which files it does not hold.
TEST_F(Backup, AFailedFirstBackupListsOnlyTheMembersItHoldsWhole) {
    std::string big(BackupTome::kBlockSize + BackupTome::kBlockSize / 2, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7 + i / 997);
    writeMember(3, "Big Report", big, "big fork", FourCC("TEXT"));
    std::vector<std::string> names;
    for (const Member& m : expectedMembers()) names.push_back(m.name);
    const auto removeArchive = [this] {
        if (!archivePath().empty()) HDelete(kVolumeRefNum, dayFolder, Str255(kBackupArchiveName));
    };
    platform::test::FailNthWrite(0);
    BackupRecords();
    const long steps = platform::test::WriteSteps();
    ASSERT_FALSE(archivePath().empty());
    ASSERT_EQ(indexEntries().size(), names.size());
    const std::string path = archivePath();
    for (long n = 1; n <= steps; ++n) {
        SCOPED_TRACE(n);
        removeArchive();
        user.clear();
        platform::test::FailNthWrite(n);
        platform::ForgetFilesNotWritten();
        const std::size_t shown = platform::ShownAlerts().size();
        try {
            user.alertButton(1);  // the note that the backup failed, when it does
            BackupRecords();
        } catch (const platform::ScriptFailure&) {
        }
        platform::test::FailNthWrite(0);
        EXPECT_TRUE(strayFiles().empty());
        // Whichever write failed (the first is into the new archive's
        // companion), the person is told and the day's backup is named as a
        // file the run did not write.
        EXPECT_GT(platform::ShownAlerts().size(), shown);
        ASSERT_EQ(platform::FilesNotWritten().size(), 1u);
        EXPECT_EQ(platform::FilesNotWritten()[0].path, path);
        if (archivePath().empty()) continue;
        bool verified = false;
        EXPECT_EQ(CheckRestoreArchive(Str255(kBackupArchiveName), dayFolder, &verified), "");
        EXPECT_TRUE(verified);
        const std::vector<std::string> entries = indexEntries();
        ASSERT_LE(entries.size(), names.size());
        for (std::size_t i = 0; i < entries.size(); ++i)
            EXPECT_EQ(std::string(entries[i].data() + 1, uint8_t(entries[i][0])), names[i]);
        // The members it does not hold are named, the first of them first.
        if (entries.size() < names.size()) {
            ASSERT_GT(platform::ShownAlerts().size(), shown);
            std::string told;
            for (const std::string& t : platform::ShownAlerts()[shown].texts) told += t;
            EXPECT_EQ(told.rfind("Some files could not be copied into the backup: \"" + names[entries.size()] + "\"",
                                 0),
                      0u)
                << told;
            // (The last member is never held then: named, or counted.)
            EXPECT_TRUE(told.find("\"" + names.back() + "\"") != std::string::npos ||
                        told.find(" more.") != std::string::npos)
                << told;
        }
    }
}

// A backup whose folders cannot be made (a file stands where the day's
// folder or the folder of all backups goes) is told and named as a file the
// run did not write, as any other failure.
TEST_F(Backup, ABackupWhoseFolderCannotBeMadeIsNamedAsNotWritten) {
    BackupRecords();
    const std::string path = archivePath();
    ASSERT_FALSE(path.empty());
    const fs::path day = fs::path(path).parent_path();
    const fs::path all = day.parent_path().parent_path();
    ASSERT_EQ(all.filename(), "Payroll Backups");
    for (const fs::path& folder : {day, all}) {
        SCOPED_TRACE(folder.string());
        fs::remove_all(all);
        fs::create_directories(folder.parent_path());
        std::ofstream(folder) << "not a folder";
        platform::ForgetFilesNotWritten();
        const std::size_t shown = platform::ShownAlerts().size();
        user.clear();
        user.alertButton(1);
        BackupRecords();
        ASSERT_EQ(platform::ShownAlerts().size(), shown + 1);
        EXPECT_NE(platform::ShownAlerts().back().texts.front().find("Backup cancelled."), std::string::npos);
        ASSERT_EQ(platform::FilesNotWritten().size(), 1u);
        EXPECT_EQ(platform::FilesNotWritten()[0].path, path);
    }
    platform::ForgetFilesNotWritten();
}

// The index keeps 32-bit offsets: a member that would end past them is
// refused and left out, and one that still fits is added after it.
TEST_F(Backup, AMemberPastTheIndexsOffsetsIsLeftOut) {
    writeMember(3, "Twenty", std::string(20, 't'), "", FourCC("TEXT"));
    writeMember(3, "Five", "fives", "", FourCC("TEXT"));
    FSSpec archive{};
    FSMakeFSSpec(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[3], Str255("Archive"), &archive);
    FSpCreateResFile(&archive, kBackupArchiveCreator, kBackupArchiveType, 0);
    ASSERT_EQ(ResError(), noErr);
    BackupTome tome;
    ASSERT_EQ(tome.Open(archive), noErr);
    tome.position = INT32_MAX - 10;  // as if the archive held almost 2 GB
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[3];
    EXPECT_EQ(BACKUPRESTORE_ADDTOTOME(Str255("Twenty"), folder, tome, kBackupText), dskFulErr);
    EXPECT_EQ(BACKUPRESTORE_ADDTOTOME(Str255("Five"), folder, tome, kBackupText), noErr);
    ASSERT_EQ(tome.entries.size(), 1u);
    EXPECT_EQ(Str255(tome.entries[0].name).utf8(), "Five");
    EXPECT_EQ(tome.entries[0].dataStart, INT32_MAX - 10);
    EXPECT_EQ(tome.entries[0].resEnd, INT32_MAX - 5);
    EXPECT_EQ(BACKUPRESTORE_FINISHTOME(tome), noErr);
    EXPECT_EQ(ReadAll(platform::PathOfSpec(archive)), "fives");
}

// The index keeps one entry a resource while the map can reference them
// all; one entry more and it keeps runs of entries a resource, with a
// 'Isum' of version 2 whose count is a LongInt. Both checksums cover the
// same bytes: every entry as stored, in id order.
TEST_F(Backup, AnIndexOfMoreEntriesThanOneMapReferencesIsKeptInRuns) {
    FSSpec archive{};
    FSMakeFSSpec(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[3], Str255("Archive"), &archive);
    for (const std::size_t count : {kMaxBackupMembers, kMaxBackupMembers + 1}) {
        SCOPED_TRACE(count);
        FSpDelete(&archive);
        FSpCreateResFile(&archive, kBackupArchiveCreator, kBackupArchiveType, 0);
        ASSERT_EQ(ResError(), noErr);
        BackupTome tome;
        ASSERT_EQ(tome.Open(archive), noErr);
        tome.entries.resize(count);
        for (std::size_t i = 0; i < count; ++i) tome.entries[i].created = LongWord(i * 7919);
        ASSERT_EQ(BACKUPRESTORE_FINISHTOME(tome), noErr);

        const SmallInt ref = FSpOpenResFile(&archive, fsRdPerm);
        ASSERT_GT(ref, 0);
        const bool inRuns = count > kMaxBackupMembers;
        const std::size_t run = inRuns ? kBackupIndexRun : 1;
        const std::size_t resources = (count + run - 1) / run;
        EXPECT_EQ(std::size_t(Count1Resources(kBackupIndexType)), resources);
        std::string stored;
        for (std::size_t r = 0; r < resources; ++r) {
            Handle h = Get1Resource(kBackupIndexType, SmallInt(kFirstBackupIndexId + r));
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(std::size_t(GetHandleSize(h)), std::min(run, count - r * run) * 80);
            stored.append(*h, std::size_t(GetHandleSize(h)));
        }
        ASSERT_EQ(stored.size(), count * 80);
        for (std::size_t i : {std::size_t(0), count / 2, count - 1})
            EXPECT_EQ(Big32(stored, i * 80 + 68), uint32_t(i * 7919)) << i;
        Handle sum = Get1Resource(kBackupSumType, kBackupSumId);
        ASSERT_NE(sum, nullptr);
        const std::string sumBytes(*sum, std::size_t(GetHandleSize(sum)));
        const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(stored.data()), uInt(stored.size())));
        if (inRuns) {
            ASSERT_EQ(sumBytes.size(), kBackupSumInRunsSize);
            EXPECT_EQ(Big16(sumBytes, 0), 2);
            EXPECT_EQ(Big32(sumBytes, 2), count);
            EXPECT_EQ(Big32(sumBytes, 6), crc);
        } else {
            ASSERT_EQ(sumBytes.size(), kBackupSumSize);
            EXPECT_EQ(Big16(sumBytes, 0), 1);
            EXPECT_EQ(Big16(sumBytes, 2), count);
            EXPECT_EQ(Big32(sumBytes, 4), crc);
        }
        CloseResFile(ref);
    }
    FSpDelete(&archive);
}

// A company of more files than one map references (the extra files empty)
// is backed up as the quit backs it up, into one archive that verifies and
// lists every file in order, and the restore window brings every file back.
TEST_F(Backup, ACompanyOfMoreFilesThanOneMapReferencesIsBackedUpAndRestoredWhole) {
    const std::size_t more = kMaxBackupMembers + 1 - expectedMembers().size();
    for (std::size_t k = 0; k < more; ++k)
        ASSERT_EQ(HCreate(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[1], Str255("Extra " + std::to_string(k)),
                          FourCC("ttxt"), FourCC("TEXT")),
                  noErr);
    writeMember(1, "Extra 3", "three", "three's fork", FourCC("TEXT"));
    const std::vector<Member> members = expectedMembers();
    ASSERT_EQ(members.size(), kMaxBackupMembers + 1);
    // A file's data fork and resource fork.
    const auto forks = [](LongInt folder, const std::string& name) {
        FSSpec spec{};
        if (FSMakeFSSpec(kVolumeRefNum, folder, Str255(name), &spec) != noErr) return std::string("missing");
        std::vector<uint8_t> fork;
        platform::ReadResourceFork(spec, fork);
        return ReadAll(platform::PathOfSpec(spec)) + "|" + std::string(fork.begin(), fork.end());
    };
    std::vector<std::string> backedUp;
    for (const Member& m : members) backedUp.push_back(forks(m.folder, m.name));
    user.setIdleLimit(1 << 20);  // the status dialog looks for an event at each file
    BackupRecords();
    EXPECT_TRUE(user.finished());
    ASSERT_FALSE(archivePath().empty());
    EXPECT_TRUE(strayFiles().empty());
    bool verified = false;
    EXPECT_EQ(CheckRestoreArchive(Str255(kBackupArchiveName), dayFolder, &verified), "");
    EXPECT_TRUE(verified);
    SmallInt listed = 0;
    BACKUPRESTORE_DOWNLOADRESTORERECORDS(Str255(kBackupArchiveName), kVolumeRefNum, dayFolder, listed);
    ASSERT_EQ(std::size_t(listed), members.size());
    std::size_t i = 0;
    for (Handle h = BACKUPRESTORE_FIRSTRESTORERECORD; h; h = (**TypedHandle<RestoreRec>(h)).next, ++i)
        ASSERT_EQ((**TypedHandle<RestoreRec>(h)).name.utf8(), members[i].name) << i;
    BACKUPRESTORE_KILLRESTORERECORDS();

    // The company changes; restoring every member of the day's backup puts
    // each back where the restore routes its category.
    HDelete(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[1], Str255("Extra 17"));
    writeMember(1, "Extra 3", "changed", "", FourCC("TEXT"));
    writeMember(1, ("Extra " + std::to_string(more - 1)).c_str(), "changed too", "fork", FourCC("TEXT"));
    user.clear();
    user.waitDialog(11115)
        .clickItem(23)  // sorted by category
        .clickItem(5)   // Mark All
        .then([&] { EXPECT_EQ(std::size_t(BACKUPRESTORE_RESTOREFILECOUNT), members.size()); })
        .clickItem(1)
        .waitAlert()
        .alertButton(1);  // the files restored
    BACKUPRESTORE_RESTORERECORDS(false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    const auto slotOf = [](const Member& m, std::size_t position) {
        const SmallInt category = BACKUPRESTORE_FIGUREFILETYPE(m.info.finderInfo.fdType);
        if (position == 0) return 0;
        if (category == kBackupRegister || m.name == "Stored Payments") return 2;
        if (category == kBackupCheckForm) return 4;
        if (category == kBackupFreeFormReport || category == kBackupEZReport) return 3;
        return 1;
    };
    // (The employee lists are built again from the restored files.)
    std::size_t differ = 0;
    for (std::size_t k = 0; k < members.size(); ++k)
        if (BACKUPRESTORE_FIGUREFILETYPE(members[k].info.finderInfo.fdType) != kBackupEmployeeList &&
            forks(GLOBALVARIABLES_ALTVREFS[slotOf(members[k], k)], members[k].name) != backedUp[k]) {
            if (++differ <= 5) ADD_FAILURE() << members[k].name << " is not as it was backed up";
        }
    EXPECT_EQ(differ, 0u);
    for (const Member& m : expectedMembers())
        EXPECT_TRUE(m.name.rfind("Restoring member ", 0) != 0 && m.name.rfind("Replaced file ", 0) != 0) << m.name;
}

// A company of more files than the restore can list (files made by another
// program, empty) is told so before anything is written, and the day's
// earlier archive stays.
TEST_F(Backup, ACompanyOfMoreFilesThanARestoreListsIsToldSoAndKeepsItsBackup) {
    BackupRecords();
    const std::string first = ReadAll(archivePath());
    ASSERT_FALSE(first.empty());
    const std::size_t more = kMaxBackupArchiveMembers + 1 - expectedMembers().size();
    const fs::path employees = platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[1]);
    for (std::size_t k = 0; k < more; ++k) std::ofstream(employees / ("Extra " + std::to_string(k)));
    user.clear();
    user.alertButton(1);
    BackupRecords();
    EXPECT_TRUE(user.finished());
    ASSERT_NE(user.lastAlert(), nullptr);
    ASSERT_FALSE(user.lastAlert()->texts.empty());
    EXPECT_EQ(user.lastAlert()->texts[0], "The backup was not made: the company's " +
                                              std::to_string(kMaxBackupArchiveMembers + 1) +
                                              " files are more than one backup can list (" +
                                              std::to_string(kMaxBackupArchiveMembers) +
                                              ").  Any earlier backup for this date was kept.");
    EXPECT_EQ(ReadAll(archivePath()), first);
    EXPECT_TRUE(strayFiles().empty());
}

TEST_F(Backup, FileMenusBackUpTheOpenCompany) {
    const struct {
        void (*handler)(SmallInt);
        SmallInt item;
    } cases[] = {{&MAINMENUS_HANDLEFILE, 18}, {&MAINMENUS_HANDLEWIZARDFILE, 9}};
    const std::string written =
        "The backup was written: \"" + std::string(kBackupArchiveName) +
        "\" in the folder \"12/12/26 backup\" of \"Payroll Backups\" in your Documents folder.";
    const std::string kept =
        "No backup was written: the backup already made for this date was kept, and it holds nothing done since it "
        "was made.";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        if (!archivePath().empty()) HDelete(kVolumeRefNum, dayFolder, Str255(kBackupArchiveName));
        // The command says when the backup is written…
        user.clear();
        user.alertButton(1);
        c.handler(c.item);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        ASSERT_NE(user.lastAlert(), nullptr);
        EXPECT_EQ(user.lastAlert()->texts.front(), written);
        ASSERT_FALSE(archivePath().empty());
        EXPECT_EQ(indexEntries().size(), expectedMembers().size());
        const std::string first = ReadAll(archivePath());
        // …and, asked again the same day and told to keep the earlier one, that it is not.
        user.clear();
        user.expectDialog(1059).alertButton(1).alertButton(1);
        c.handler(c.item);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        ASSERT_NE(user.lastAlert(), nullptr);
        EXPECT_EQ(user.lastAlert()->texts.front(), kept);
        EXPECT_EQ(ReadAll(archivePath()), first);
        // Written over: told as written again.
        user.clear();
        user.expectDialog(1059).alertButton(2).alertButton(1);
        c.handler(c.item);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        ASSERT_NE(user.lastAlert(), nullptr);
        EXPECT_EQ(user.lastAlert()->texts.front(), written);
    }
}

TEST_F(Backup, PreferenceIsFourUntilSavedThenReadBack) {
    BACKUPRESTORE_THEBACKUPPREFS = 0;
    BACKUPRESTORE_LOADBUPREFS();
    EXPECT_EQ(BACKUPRESTORE_THEBACKUPPREFS, 4);
    BACKUPRESTORE_THEBACKUPPREFS = 0x01020003;
    BACKUPRESTORE_SAVEBUPREFS();
    BACKUPRESTORE_THEBACKUPPREFS = 0;
    BACKUPRESTORE_LOADBUPREFS();
    EXPECT_EQ(BACKUPRESTORE_THEBACKUPPREFS, 0x01020003);
    // Stored big-endian under its name in "Pay Defaults".
    const SmallInt ref = HOpenResFile(GLOBALVARIABLES_SYSDRIVE, GLOBALVARIABLES_PDVREFNUM, Str255("Pay Defaults"),
                                      fsRdPerm);
    ASSERT_GT(ref, 0);
    Handle h = Get1Resource(FourCC("BUpf"), 128);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::string(*h, std::size_t(GetHandleSize(h))), std::string("\x01\x02\x00\x03", 4));
    ResID id = 0;
    ResType type = 0;
    Str255 name;
    GetResInfo(h, &id, &type, name);
    EXPECT_EQ(name.utf8(), "version 11 backup prefs");
    CloseResFile(ref);
}

TEST(BackupCategories, FinderTypesGiveTheirCategories) {
    const struct {
        const char* type;
        SmallInt category;
    } cases[] = {
        {"Pr01", 0},  {"Pr08", 1},  {"TcRx", 2},  {"PPln", 3},  {"Eval", 4},  {"TEXT", 5},  {"EnTX", 6},
        {"Pr06", 10}, {"Pr05", 11}, {"Pr04", 12}, {"PayC", 20}, {"PrEz", 22}, {"pref", 25}, {"Errs", 25},
        {"PrSA", 28}, {"PW2q", 30}, {"PWPq", 30}, {"PReg", 32}, {"Preg", 32}, {"Flex", 32}, {"PrLo", 35},
        {"PyRP", 40}, {"PyRB", 41}, {"text", 32766}, {"temp", 32766}, {"APPL", 32766},
    };
    for (const auto& c : cases) {
        OSType t = 0;
        for (int i = 0; i < 4; ++i) t = t << 8 | uint8_t(c.type[i]);
        EXPECT_EQ(BACKUPRESTORE_FIGUREFILETYPE(t), c.category) << c.type;
    }
}

}  // namespace

namespace {

// The member reader: an entry read back from the archive writes the member
// whole; an entry that is no plain name or whose forks lie outside the
// archive writes nothing and leaves a file of that name as it was.
class Retrieve : public Backup {
protected:
    void SetUp() override {
        Backup::SetUp();
        if (HasFatalFailure()) return;
        BackupRecords();
        ASSERT_FALSE(archivePath().empty());
        ASSERT_EQ(DirCreate(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[3], Str255("Target"), &target), noErr);
    }
    // Entry i, as the restore holds it (host byte order).
    BackupIndex entry(std::size_t i) {
        const std::string stored = indexEntries().at(i);
        Handle h = NewHandle(80);
        std::memcpy(*h, stored.data(), 80);
        PAYROLLVARIABLES_ADJRECORDBIGTOHOST(h, Str255("BackupIndexHndl"));
        BackupIndex e{};
        std::memcpy(&e, *h, 80);
        DisposeHandle(h);
        return e;
    }
    SmallInt retrieve(const BackupIndex& e) {
        return BACKUPRESTORE_RETRIEVEFROMTOME(Str255(kBackupArchiveName), dayFolder, kVolumeRefNum, target, e);
    }
    std::vector<std::string> targetNames() {
        std::vector<std::string> names;
        CatInfo info;
        for (SmallInt n = 1; GetCatInfo(kVolumeRefNum, target, n, Str255(), &info) == noErr; ++n)
            names.push_back(info.name.utf8());
        return names;
    }
    LongInt target = 0;
};

TEST_F(Retrieve, EveryMemberComesBackWholeOverAnOlderCopy) {
    const std::vector<Member> members = expectedMembers();
    writeFileIn(target, "A Note", "older", "older fork", FourCC("TEXT"));
    for (std::size_t i = 0; i < members.size(); ++i) {
        SCOPED_TRACE(members[i].name);
        ASSERT_EQ(retrieve(entry(i)), noErr);
        FSSpec from{}, to{};
        ASSERT_EQ(FSMakeFSSpec(kVolumeRefNum, members[i].folder, Str255(members[i].name), &from), noErr);
        ASSERT_EQ(FSMakeFSSpec(kVolumeRefNum, target, Str255(members[i].name), &to), noErr);
        EXPECT_EQ(ReadAll(platform::PathOfSpec(to)), ReadAll(platform::PathOfSpec(from)));
        std::vector<uint8_t> a, b;
        platform::ReadResourceFork(from, a);
        platform::ReadResourceFork(to, b);
        EXPECT_EQ(a, b);
        CatInfo info;
        ASSERT_EQ(GetCatInfo(kVolumeRefNum, target, 0, Str255(members[i].name), &info), noErr);
        EXPECT_EQ(std::memcmp(&info.finderInfo, &members[i].info.finderInfo, sizeof(FInfo)), 0);
        EXPECT_EQ(info.createDate, members[i].info.createDate);
        EXPECT_EQ(info.modDate, members[i].info.modDate);
    }
    std::vector<std::string> names;
    for (const Member& m : members) names.push_back(m.name);
    std::sort(names.begin(), names.end());
    std::vector<std::string> got = targetNames();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, names);
}

TEST_F(Retrieve, FailureAtAnyDiskStepLeavesTheOlderCopy) {
    // Entry 1 is the report "A Note" (the company file is entry 0).
    const BackupIndex note = entry(1);
    ASSERT_EQ(Str255(note.name).utf8(), "A Note");
    const std::string folder = fs::relative(platform::PathOfDirID(target), home()).string();
    writeFileIn(target, "A Note", "older", "older fork", FourCC("TEXT"));
    platform::test::FailNthWrite(0);
    ASSERT_EQ(retrieve(note), noErr);
    const long steps = platform::test::WriteSteps();
    ASSERT_GT(steps, 2);
    for (long n = 1; n <= steps; ++n) {
        SCOPED_TRACE(n);
        writeFileIn(target, "A Note", "older", "older fork", FourCC("TEXT"));
        platform::test::FailNthWrite(n);
        const SmallInt err = retrieve(note);
        platform::test::FailNthWrite(0);
        EXPECT_EQ(readFile(folder + "/A Note"), err == noErr ? "note text" : "older");
        EXPECT_EQ(targetNames(), std::vector<std::string>{"A Note"});
    }
}

// A member is kept only when what was written holds the bytes its entry's
// checksum was taken of: an archive whose forks changed since its entry was
// read (either fork; the entry's checksum no longer theirs) writes nothing
// and leaves a file of that name as it was.
TEST_F(Retrieve, AMemberThatNoLongerMatchesItsChecksumWritesNothing) {
    const BackupIndex note = entry(1);
    ASSERT_EQ(Str255(note.name).utf8(), "A Note");
    ASSERT_NE(note.reserved76, 0);
    ASSERT_GT(note.resEnd, note.resStart);
    const std::string folder = fs::relative(platform::PathOfDirID(target), home()).string();
    const std::string archive = ReadAll(archivePath());
    const struct {
        const char* what;
        LongInt at;  // the archive's byte changed
    } cases[] = {
        {"its data fork", note.dataStart},
        {"the last byte of its data fork", note.dataEnd - 1},
        {"its resource fork", note.resStart},
        {"the last byte of its resource fork", note.resEnd - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFileIn(target, "A Note", "older", "older fork", FourCC("TEXT"));
        std::string changed = archive;
        changed[std::size_t(c.at)] = char(changed[std::size_t(c.at)] ^ 0x10);
        std::ofstream(archivePath(), std::ios::binary | std::ios::trunc) << changed;
        EXPECT_EQ(retrieve(note), kMemberChangedErr);
        EXPECT_EQ(readFile(folder + "/A Note"), "older");
        EXPECT_EQ(targetNames(), std::vector<std::string>{"A Note"});
    }
    // The archive as it was: the member comes back.
    std::ofstream(archivePath(), std::ios::binary | std::ios::trunc) << archive;
    EXPECT_EQ(retrieve(note), noErr);
    EXPECT_EQ(readFile(folder + "/A Note"), "note text");
}

TEST_F(Retrieve, DamagedEntryWritesNothing) {
    const BackupIndex good = entry(1);
    const LongInt size = LongInt(ReadAll(archivePath()).size());
    writeFileIn(target, "x", "keep me", "", FourCC("TEXT"));
    const struct {
        const char* what;
        const char* name;
        LongInt dataStart, dataEnd, resStart, resEnd;
        SmallInt err;
    } cases[] = {
        {"a path", ":x", good.dataStart, good.dataEnd, good.resStart, good.resEnd, bdNamErr},
        {"the companions' names", "._x", good.dataStart, good.dataEnd, good.resStart, good.resEnd, bdNamErr},
        {"an empty name", "", good.dataStart, good.dataEnd, good.resStart, good.resEnd, bdNamErr},
        {"data past the end", "x", good.dataStart, size + 1, size + 1, size + 1, eofErr},
        {"resource fork past the end", "x", good.dataStart, good.dataEnd, good.resStart, size + 100, eofErr},
        {"a start past the end", "x", size + 10, size + 20, size + 20, size + 20, eofErr},
        {"a negative start", "x", -5, good.dataEnd, good.resStart, good.resEnd, eofErr},
        {"an end before the start", "x", good.dataEnd, good.dataStart, good.resStart, good.resEnd, eofErr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BackupIndex e = good;
        e.name = PStr<32>(c.name);
        e.dataStart = c.dataStart;
        e.dataEnd = c.dataEnd;
        e.resStart = c.resStart;
        e.resEnd = c.resEnd;
        EXPECT_EQ(retrieve(e), c.err);
        EXPECT_EQ(targetNames(), std::vector<std::string>{"x"});
        EXPECT_EQ(readFile(fs::relative(platform::PathOfDirID(target), home()).string() + "/x"), "keep me");
    }

    // Slashes in a name are part of the name: the member stays in the target
    // folder and the folder above keeps its own file of the last part's name.
    writeMember(3, "x", "above", "", FourCC("TEXT"));
    BackupIndex e = good;
    e.name = PStr<32>("../x");
    EXPECT_EQ(retrieve(e), noErr);
    EXPECT_EQ(targetNames(), (std::vector<std::string>{"../x", "x"}));
    EXPECT_EQ(readFile(fs::relative(platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[3]), home()).string() + "/x"),
              "above");
}

}  // namespace
