// Restoring members of a backup archive: into the open company's folders by
// category, only the marked ones, into a new company or a fresh employee
// folder, each leaving the other companies as they were. A damaged archive
// (data fork cut short, an offset past its end, a member name that is a path,
// an index entry missing) is refused as a whole with a message before any of
// the four runs makes, moves or writes anything; a member that cannot be
// written takes the whole run back and is named.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <zlib.h>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/BackupRestoreRestore.h"
#include "company/EditCompInfo.h"
#include "platform/Dates.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Navigation.h"
#include "platform/Platform.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "storage/PayrollVariables.h"
#include "tests/company/ScriptedAnswers.h"
#include "platform/Journal.h"
#include "tests/support/FileTree.h"
#include "tests/support/KillAtEachStep.h"
#include "tests/support/MenuItems.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"
#include "ui/Utilities.h"

namespace {

namespace fs = std::filesystem;
using platform::ScriptedUser;

const std::string kPayroll = "Documents/Zeruvu Varezev";
const std::string kArchives = "Archives";

struct Member {
    std::string name;
    SmallInt category;
    OSType type;
    std::string data, res;
};

// A small backup of Beta: one member of each routing.
const std::vector<Member> kMembers = {
    {"Beta", kBackupCompanyFile, FourCC("PayC"), "company record", "company resources"},
    {"Smith, Ann", kBackupEmployeeData, FourCC("Pr01"), "ann master", "ann resources"},
    {"Smith, Ann Hist", kBackupPayHistory, FourCC("Pr08"), "ann history", ""},
    {"Check Register", kBackupRegister, FourCC("PReg"), "register rows", ""},
    {"Stored Payments", kBackupPayHistory, FourCC("Pr08"), "payments", ""},
    {"Standard Check", kBackupCheckForm, FourCC("PrLo"), "layout", "layout resources"},
    {"Quarter Report", kBackupFreeFormReport, FourCC("PyRP"), "report", ""},
};

using Tree = std::map<std::string, std::string>;

class Restore : public ScratchHome {
protected:
    ScriptedUser& user = ScriptedUser::Get();

    // The folder of the day's backups, emptied.
    void emptyArchives() {
        fs::remove_all(home() + "/" + kArchives);
        fs::create_directories(home() + "/" + kArchives);
    }

    void SetUp() override {
        ScratchHome::SetUp();
        unsetenv(kDefaultWordVariable);
        fs::create_directories(home() + "/" + kPayroll + "/Defaults ƒ");
        fs::create_directories(home() + "/" + kPayroll + "/Tax Tables ƒ");
        writeFile(kPayroll + "/CheckForms ƒ/Standard Check", "check form");
        fs::create_directories(home() + "/Library/Application Support/Zavurozar/Forms");
        fs::create_directories(home() + "/" + kArchives);
        platform::SetClockForTesting(platform::MacSeconds(2026, 5, 14, 10, 30, 0));
        ASSERT_TRUE(LocatePayrollFolders());
        ASSERT_TRUE(LoadProgramDefaults());
        for (const char* name : {"Acme", "Beta"}) ASSERT_TRUE(v10CreateNewCompany(name, true));
        TheDefaults().companyName = PStr<32>("Beta");
        // Beta is open; one employee file of its own is there before the restore.
        writeFile(kPayroll + "/Beta/Employee Files ƒ/Jones, Bo", "bo master");
    }
    void TearDown() override {
        BACKUPRESTORE_KILLRESTORERECORDS();
        for (Handle* h : {&GLOBALVARIABLES_THEDEFAULTS, &GLOBALVARIABLES_THEACCDEFS, &GLOBALVARIABLES_CURRENTCOMPANY,
                          &GLOBALVARIABLES_EFIELDSETUP, &GLOBALVARIABLES_G_VERSION10COMPINFO})
            if (*h) DisposeHandle(*h);
        ScratchHome::TearDown();
    }

    LongInt dirOf(const std::string& rel) { return platform::DirIDOfPath(home() + "/" + rel); }

    // Writes an archive of members into Archives/fileName, with its checksums
    // (none when unsealed: an archive of before the checksums); damage may
    // change the index entries or the data fork after the checksums were
    // made, before they are written, and the entry numbered leftOut (from 0)
    // may be left out of the index. With run > 0 the index is kept in runs of
    // that many entries a resource (leftOut then numbers a run), as archives
    // of many members keep it; storedDamage may then change the resources'
    // bytes and 'Isum''s before they are written.
    void makeArchive(const std::string& fileName, const std::vector<Member>& members,
                     const std::function<void(std::vector<BackupIndex>&, std::string&)>& damage = {},
                     int leftOut = -1, bool sealed = true, std::size_t run = 0,
                     const std::function<void(std::vector<std::string>&, std::string&)>& storedDamage = {}) {
        std::string dataFork;
        std::vector<BackupIndex> entries;
        for (const Member& m : members) {
            BackupIndex e{};
            e.name = PStr<32>(m.name);
            e.category = m.category;
            e.fileType = m.type;
            e.creator = FourCC("DivA");
            e.dataStart = LongInt(dataFork.size());
            dataFork += m.data;
            e.dataEnd = e.resStart = LongInt(dataFork.size());
            dataFork += m.res;
            e.resEnd = LongInt(dataFork.size());
            e.created = platform::MacSeconds(2026, 4, 1, 9, 0, 0);
            e.modified = platform::MacSeconds(2026, 4, 2, 9, 0, 0);
            const std::string forks = m.data + m.res;
            if (sealed) e.reserved76 = LongInt(crc32(0, reinterpret_cast<const Bytef*>(forks.data()), uInt(forks.size())));
            entries.push_back(e);
        }
        // The entries as stored (big-endian, 80 bytes each).
        const auto storedEntries = [](const std::vector<BackupIndex>& list) {
            std::vector<std::string> out;
            for (const BackupIndex& e : list) {
                Handle h = NewHandle(sizeof(BackupIndex));
                std::memcpy(*h, &e, sizeof(BackupIndex));
                PAYROLLVARIABLES_ADJRECORDHOSTTOBIG(h, Str255("BackupIndexHndl"));
                out.emplace_back(*h, sizeof(BackupIndex));
                DisposeHandle(h);
            }
            return out;
        };
        // 'Isum' 128: version, count, CRC-32 of the entries as stored.
        uLong indexCrc = crc32(0L, Z_NULL, 0);
        for (const std::string& e : storedEntries(entries))
            indexCrc = crc32(indexCrc, reinterpret_cast<const Bytef*>(e.data()), uInt(e.size()));
        const std::size_t count = entries.size();
        std::string sum = run == 0 ? std::string{0, 1, char(count >> 8), char(count)}
                                   : std::string{0, 2, char(count >> 24), char(count >> 16), char(count >> 8), char(count)};
        for (int shift = 24; shift >= 0; shift -= 8) sum += char(indexCrc >> shift);
        if (damage) damage(entries, dataFork);
        const std::vector<std::string> stored = storedEntries(entries);
        std::vector<std::string> resources;
        for (std::size_t i = 0; i < stored.size(); ++i) {
            if (run == 0 || i % run == 0) resources.emplace_back();
            resources.back() += stored[i];
        }
        if (leftOut >= 0) resources[std::size_t(leftOut)].clear();  // (an empty one is left out below)
        if (storedDamage) storedDamage(resources, sum);
        writeFile(kArchives + "/" + fileName, dataFork);
        FSSpec spec{};
        ASSERT_EQ(FSMakeFSSpec(0, dirOf(kArchives), Str255(fileName), &spec), noErr);
        FSpCreateResFile(&spec, kBackupArchiveCreator, kBackupArchiveType, 0);
        const SmallInt previous = CurResFile();
        const SmallInt ref = FSpOpenResFile(&spec, fsRdWrPerm);
        ASSERT_GT(ref, 0);
        for (std::size_t i = 0; i < resources.size(); ++i) {
            if (resources[i].empty()) continue;
            Handle h = nullptr;
            ASSERT_EQ(PtrToHand(resources[i].data(), &h, Size(resources[i].size())), noErr);
            AddResource(h, kBackupIndexType, SmallInt(kFirstBackupIndexId + i), Str255());
        }
        if (sealed) {
            Handle h = nullptr;
            ASSERT_EQ(PtrToHand(sum.data(), &h, Size(sum.size())), noErr);
            AddResource(h, kBackupSumType, kBackupSumId, Str255());
        }
        CloseResFile(ref);
        UseResFile(previous);
    }

    // Loads the archive's members and marks those named (all when none are).
    void load(const std::string& fileName, const std::vector<std::string>& marked = {}) {
        SmallInt count = 0;
        BACKUPRESTORE_DOWNLOADRESTORERECORDS(Str255(fileName), 0, dirOf(kArchives), count);
        for (Handle h = BACKUPRESTORE_FIRSTRESTORERECORD; h; h = (**TypedHandle<RestoreRec>(h)).next) {
            RestoreRec& r = **TypedHandle<RestoreRec>(h);
            r.marked = marked.empty();
            for (const std::string& name : marked)
                if (r.name == name.c_str()) r.marked = true;
        }
    }
    bool restore(const std::string& fileName, bool clean = false) {
        return BACKUPRESTORE_RESTORETHEFILES(0, dirOf(kArchives), clean, Str255(fileName));
    }

    // Every file below a folder of the home (companions included), by path.
    Tree tree(const std::string& rel) {
        Tree t;
        const fs::path root = home() + "/" + rel;
        if (!fs::exists(root)) return t;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file())
                t[filetree::RelativeTo(entry.path(), root)] = readFile(rel + "/" + filetree::RelativeTo(entry.path(), root));
        return t;
    }
    Tree others(const std::string& company) {
        Tree t = tree(kPayroll + "/" + company);
        t["company file"] = readFile(kPayroll + "/Defaults ƒ/" + company);
        return t;
    }

    // The member as restored: data fork, resource fork and Finder type.
    void expectRestored(const std::string& folderRel, const std::string& name, const Member& m) {
        SCOPED_TRACE(folderRel + "/" + name);
        ASSERT_TRUE(exists(folderRel + "/" + name));
        EXPECT_EQ(readFile(folderRel + "/" + name), m.data);
        FSSpec spec{};
        ASSERT_EQ(FSMakeFSSpec(0, dirOf(folderRel), Str255(name), &spec), noErr);
        std::vector<uint8_t> res;
        ASSERT_EQ(platform::ReadResourceFork(spec, res), noErr);
        EXPECT_EQ(std::string(res.begin(), res.end()), m.res);
        FInfo info{};
        ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
        EXPECT_EQ(info.fdType, m.type);
    }
};

TEST_F(Restore, EveryMemberGoesToTheOpenCompanysFolderOfItsCategory) {
    makeArchive("Beta", kMembers);
    const Tree acme = others("Acme");
    load("Beta");
    ASSERT_TRUE(restore("Beta"));

    const std::string beta = kPayroll + "/Beta";
    expectRestored(kPayroll + "/Defaults ƒ", "Beta", kMembers[0]);
    expectRestored(beta + "/Employee Files ƒ", "Smith, Ann", kMembers[1]);
    expectRestored(beta + "/Employee Files ƒ", "Smith, Ann Hist", kMembers[2]);
    expectRestored(beta + "/Registers ƒ", "Check Register", kMembers[3]);
    expectRestored(beta + "/Registers ƒ", "Stored Payments", kMembers[4]);  // by name, whatever its category
    expectRestored(beta + "/CheckForms ƒ", "Standard Check", kMembers[5]);
    expectRestored(beta + "/Reports ƒ", "Quarter Report", kMembers[6]);
    EXPECT_EQ(readFile(beta + "/Employee Files ƒ/Jones, Bo"), "bo master");
    EXPECT_EQ(others("Acme"), acme);
}

TEST_F(Restore, OnlyTheMarkedMembersAreWritten) {
    makeArchive("Beta", kMembers);
    const Tree acme = others("Acme");
    const std::string companyFile = readFile(kPayroll + "/Defaults ƒ/Beta");
    load("Beta", {"Smith, Ann Hist", "Quarter Report"});
    ASSERT_TRUE(restore("Beta"));

    expectRestored(kPayroll + "/Beta/Employee Files ƒ", "Smith, Ann Hist", kMembers[2]);
    expectRestored(kPayroll + "/Beta/Reports ƒ", "Quarter Report", kMembers[6]);
    EXPECT_FALSE(exists(kPayroll + "/Beta/Employee Files ƒ/Smith, Ann"));
    EXPECT_NE(readFile(kPayroll + "/Beta/Registers ƒ/Stored Payments"), kMembers[4].data)
        << "the company's own stored payments stay";
    EXPECT_EQ(readFile(kPayroll + "/Defaults ƒ/Beta"), companyFile);
    EXPECT_EQ(others("Acme"), acme);
}

TEST_F(Restore, AnEntryOfTheIndexGivesTheMembersSizeDatesAndCategory) {
    makeArchive("Beta", kMembers);
    load("Beta");
    const RestoreRec& second = **TypedHandle<RestoreRec>((**TypedHandle<RestoreRec>(BACKUPRESTORE_FIRSTRESTORERECORD)).next);
    EXPECT_EQ(second.name, "Smith, Ann");
    EXPECT_EQ(second.size, LongInt(kMembers[1].data.size() + kMembers[1].res.size()));
    EXPECT_EQ(second.category, kBackupEmployeeData);
    EXPECT_EQ(second.index, 1);
    EXPECT_EQ(second.created, platform::MacSeconds(2026, 4, 1, 9, 0, 0));
    BACKUPRESTORE_CALCSELECTED();
    EXPECT_EQ(BACKUPRESTORE_RESTOREFILECOUNT, SmallInt(kMembers.size()));
}

TEST_F(Restore, IntoANewCompanyNothingOfTheOpenCompanyIsWritten) {
    makeArchive("Beta", kMembers);
    const Tree acme = others("Acme");
    const Tree beta = others("Beta");
    const LongInt slot1 = GLOBALVARIABLES_ALTVREFS[1];
    LongInt saved = 0;
    ASSERT_TRUE(BACKUPRESTORE_CREATENEWRESTOREFOLDERSET(true, Str255("Gamma"), saved));
    EXPECT_EQ(saved, slot1);
    load("Beta");
    ASSERT_TRUE(restore("Beta"));
    GLOBALVARIABLES_ALTVREFS[1] = saved;

    const std::string gamma = kPayroll + "/Gamma";
    expectRestored(kPayroll + "/Defaults ƒ", "Gamma", kMembers[0]);
    expectRestored(gamma + "/Employee Files ƒ", "Smith, Ann", kMembers[1]);
    expectRestored(gamma + "/Registers ƒ", "Check Register", kMembers[3]);
    expectRestored(gamma + "/Registers ƒ", "Stored Payments", kMembers[4]);
    expectRestored(gamma + "/CheckForms ƒ", "Standard Check", kMembers[5]);
    expectRestored(gamma + "/Reports ƒ", "Quarter Report", kMembers[6]);
    EXPECT_EQ(others("Beta"), beta);
    EXPECT_EQ(others("Acme"), acme);
}

TEST_F(Restore, IntoAFreshEmployeeFolderTheOldOnesKeepNumberedNames) {
    makeArchive("Beta", kMembers);
    const Tree acme = others("Acme");
    const std::string beta = kPayroll + "/Beta";
    for (int run = 1; run <= 2; ++run) {
        LongInt saved = 0;
        ASSERT_TRUE(BACKUPRESTORE_CREATENEWRESTOREFOLDERSET(false, Str255(), saved));
        load("Beta", {"Smith, Ann"});
        ASSERT_TRUE(restore("Beta"));
    }
    EXPECT_EQ(readFile(beta + "/Employee Files ƒ.1/Jones, Bo"), "bo master");
    EXPECT_EQ(readFile(beta + "/Employee Files ƒ.2/Smith, Ann"), "ann master");
    expectRestored(beta + "/Employee Files ƒ", "Smith, Ann", kMembers[1]);
    EXPECT_FALSE(exists(beta + "/Employee Files ƒ/Jones, Bo"));
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[1], dirOf(beta + "/Employee Files ƒ"));
    EXPECT_EQ(others("Acme"), acme);
}

TEST_F(Restore, ADamagedArchiveRestoresNothingAndSaysWhy) {
    struct Case {
        const char* what;
        std::function<void(std::vector<BackupIndex>&, std::string&)> damage;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"data fork cut short", [](std::vector<BackupIndex>&, std::string& data) { data.resize(data.size() - 5); },
         "lies past its end"},
        {"an offset past the end",
         [](std::vector<BackupIndex>& e, std::string&) { e[3].dataEnd = e[3].resStart = 1 << 20; },
         "lies past its end"},
        {"a negative offset", [](std::vector<BackupIndex>& e, std::string&) { e[2].dataStart = -4; },
         "lies past its end"},
        {"a member named ../x", [](std::vector<BackupIndex>& e, std::string&) { e[1].name = PStr<32>("../x"); },
         "cannot be restored (\"../x\")"},
        {"a member named with a colon",
         [](std::vector<BackupIndex>& e, std::string&) { e[1].name = PStr<32>("Registers ƒ:x"); },
         "cannot be restored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeArchive("Beta", kMembers, c.damage);
        const Tree beta = others("Beta");
        const Tree acme = others("Acme");
        const Tree archives = tree(kArchives);
        load("Beta");
        const std::size_t before = scriptedanswers::AlertCount();
        user.alertButton(1);
        EXPECT_FALSE(restore("Beta"));
        const auto messages = scriptedanswers::AlertMessages(before);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find("Nothing was restored."), std::string::npos);
        EXPECT_EQ(others("Beta"), beta);
        EXPECT_EQ(others("Acme"), acme);
        EXPECT_EQ(tree(kArchives), archives);
        emptyArchives();
    }
}

TEST_F(Restore, SortingByAColumnKeepsNameOrderAmongEqualKeys) {
    makeArchive("Beta", kMembers);
    load("Beta");
    const auto names = [] {
        std::vector<std::string> out;
        for (Handle h = BACKUPRESTORE_FIRSTRESTORERECORD; h; h = (**TypedHandle<RestoreRec>(h)).next)
            out.push_back((**TypedHandle<RestoreRec>(h)).name.utf8());
        return out;
    };
    const std::pair<SmallInt, std::vector<std::string>> cases[] = {
        {19, {"Beta", "Check Register", "Quarter Report", "Smith, Ann", "Smith, Ann Hist", "Standard Check",
              "Stored Payments"}},
        {23, {"Smith, Ann", "Smith, Ann Hist", "Stored Payments", "Beta", "Check Register", "Standard Check",
              "Quarter Report"}},  // categories 0, 1, 1, 20, 32, 35, 40
        {20, {"Beta", "Smith, Ann", "Standard Check", "Check Register", "Smith, Ann Hist", "Stored Payments",
              "Quarter Report"}},  // largest first: 31, 23, 22, 13, 11, 8, 6 bytes
    };
    for (const auto& [item, expected] : cases) {
        BACKUPRESTORE_HANDLESORT(item);
        EXPECT_EQ(names(), expected) << item;
    }
}

TEST_F(Restore, CategoryNames) {
    const std::pair<SmallInt, const char*> names[] = {
        {0, "Employee data"},      {6, "Encrypted text file"}, {12, "Employer paid items"}, {20, "Company file"},
        {28, "Default Information"}, {41, "EZ Report file"},   {7, "Unknown"},              {32766, "Unknown"},
        {-1, "Unknown"}};
    for (const auto& [category, name] : names) EXPECT_EQ(BACKUPRESTORE_RETURNFILETYPE(category), name) << category;
}

// A restore into the open company whose process ends at any of its disk
// steps (a write, a flush, a rename, a removal): the next start (its
// journal undone, the files of earlier runs cleaned up) finds every file of
// the payroll folder as it was before the restore or as restored, with no
// member beside its place and no file it replaced left under another name.
class RestoreKill : public killtest::InMemory<Restore> {};

TEST_F(RestoreKill, AStopAtAnyStepOfARestoreLeavesTheFilesAsBeforeOrAsRestored) {
    // The company file (of the payroll folder's defaults), an employee file
    // of today and a pay history that is not there yet.
    makeArchive("Beta", {kMembers[0], kMembers[1], kMembers[2]});
    // Files of today that members of the backup replace.
    writeFile(kPayroll + "/Beta/Employee Files ƒ/Smith, Ann", "ann master of today");
    load("Beta");
    const std::string payroll = home() + "/" + kPayroll;
    const std::string company = payroll + "/Beta";
    const filetree::Files before = filetree::Below(payroll);
    const std::string stepsFile = home() + "/steps";
    const auto change = [&] { return restore("Beta"); };
    const int reference = killtest::RunChild(0, change, stepsFile);
    ASSERT_TRUE(WIFEXITED(reference) && WEXITSTATUS(reference) == 0) << reference;
    long steps = 0;
    std::ifstream(stepsFile) >> steps;
    const filetree::Files after = filetree::Below(payroll);
    ASSERT_NE(filetree::Differences(after, before), std::vector<std::string>{});
    ASSERT_GT(steps, 20);
    killtest::PutBack(payroll, before);
    int asBefore = 0, asAfter = 0;
    std::vector<int> asidesLeft;
    for (long k = 1; k <= steps; ++k) {
        SCOPED_TRACE("stopped at disk step " + std::to_string(k) + " of " + std::to_string(steps));
        const int status = killtest::RunChild(k, change);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        const platform::journal::Recovery r = platform::journal::Recover(company);
        ASSERT_NE(r.outcome, platform::journal::Outcome::kUnreadable);
        ASSERT_NE(r.outcome, platform::journal::Outcome::kFailed);
        // Files the restore replaced (data forks and companions), still there
        // once its journal is gone: some but not all of them when the stop
        // came between their removals, after the commit.
        int asides = 0;
        for (const auto& [path, bytes] : filetree::Below(payroll))
            if (path.find(std::string("/") + kRestoreAsideStem) != std::string::npos ||
                path.find(std::string("/._") + kRestoreAsideStem) != std::string::npos)
                ++asides;
        asidesLeft.push_back(asides);
        initutils::CleanUpAfterEarlierRuns();
        const filetree::Files now = filetree::Below(payroll);
        if (now == before) {
            ++asBefore;
        } else if (now == after) {
            ++asAfter;
        } else {
            std::string which;
            for (const std::string& path : filetree::Differences(now, before)) which += " " + path;
            ADD_FAILURE() << "the files are in no whole state; changed since the start:" << which;
        }
        killtest::PutBack(payroll, before);
    }
    EXPECT_GT(asBefore, 0);
    EXPECT_GT(asAfter, 0) << "stops after the restore's last rename leave it restored";
    const int most = asidesLeft.empty() ? 0 : *std::max_element(asidesLeft.begin(), asidesLeft.end());
    EXPECT_GT(most, 1);
    for (int left = 1; left < most; ++left)
        EXPECT_NE(std::find(asidesLeft.begin(), asidesLeft.end(), left), asidesLeft.end())
            << "a stop between the removals of the files the restore replaced, with " << left << " left";
}

// Every file and folder below root (folders end in "/").
filetree::Files FilesAndFolders(const std::string& root) {
    filetree::Files t = filetree::Below(root);
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_directory()) t[filetree::RelativeTo(e.path(), root) + "/"] = "";
    return t;
}

// The inode of every folder below root, by path relative to root.
std::map<std::string, ino_t> FolderInodes(const std::string& root) {
    std::map<std::string, ino_t> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        struct stat st {};
        if (e.is_directory() && ::stat(e.path().c_str(), &st) == 0) out[filetree::RelativeTo(e.path(), root)] = st.st_ino;
    }
    return out;
}

// Puts the files and folders below root back to saved (taken with
// FilesAndFolders, the folders' inodes with FolderInodes): a folder moved
// to another name takes its name again (so that the folder ids the program
// holds still name it), what was added goes, what is missing or changed is
// written again.
void PutBackFilesAndFolders(const std::string& root, const filetree::Files& saved,
                            const std::map<std::string, ino_t>& inodes) {
    std::error_code ec;
    for (const auto& [rel, inode] : inodes) {
        const fs::path place = fs::path(root) / rel;
        struct stat st {};
        if (::stat(place.c_str(), &st) == 0 && st.st_ino == inode) continue;
        for (const auto& [now, nowInode] : FolderInodes(root))
            if (nowInode == inode) {
                fs::remove_all(place, ec);
                fs::rename(fs::path(root) / now, place, ec);
                break;
            }
    }
    std::vector<fs::path> added;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = filetree::RelativeTo(e.path(), root) + (e.is_directory() ? "/" : "");
        if (!saved.count(rel) && e.path().filename().string().rfind("._._", 0) != 0) added.push_back(e.path());
    }
    std::sort(added.begin(), added.end(),
              [](const fs::path& a, const fs::path& b) { return a.string().size() > b.string().size(); });
    for (const fs::path& p : added) fs::remove_all(p, ec);
    for (const auto& [path, bytes] : saved) {
        const fs::path p = fs::path(root) / path;
        if (!path.empty() && path.back() == '/') {
            fs::create_directories(p, ec);
            continue;
        }
        fs::create_directories(p.parent_path(), ec);
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
}

// A restore that makes folders before its members take their places (a
// fresh employee folder of the open company, a new company with its folders
// and its copy of the company file and of the open company's forms,
// registers and reports) and whose process ends at any of its disk steps:
// the next start finds every file and folder of the payroll folder as
// before the restore or as restored, no folder of it left empty, no old
// employee folder under a numbered name.
// The three runs that make folders.
enum class MakingFolders { FreshEmployeeFolder, NewCompany, WholeCompany };

// What the whole-company run writes after its commit, outside the restore
// (the check-number counters of the company it made), is left out of the
// comparison.
filetree::Files WithoutCounters(filetree::Files files) {
    for (auto it = files.begin(); it != files.end();) {
        std::string name = fs::path(it->first).filename().string();
        if (name.rfind("._", 0) == 0) name.erase(0, 2);
        if (name.rfind(".check-numbers", 0) == 0 || name.rfind(".printed-check-numbers", 0) == 0)
            it = files.erase(it);
        else
            ++it;
    }
    return files;
}

class RestoreKillMakingFolders : public RestoreKill, public ::testing::WithParamInterface<MakingFolders> {};

TEST_P(RestoreKillMakingFolders, AStopAtAnyStepLeavesThePayrollFolderAsBeforeOrAsRestored) {
    const MakingFolders run = GetParam();
    struct Case {
        const char* what;
        bool newCompany;
    };
    const Case cases[] = {{run == MakingFolders::NewCompany ? "a new company" : "a fresh employee folder",
                           run == MakingFolders::NewCompany}};
    // The company file and an employee file; the open company has one of
    // that name, and one report (its only file beside the employee folder)
    // that its new company copies.
    makeArchive("Beta", {kMembers[0], kMembers[1]});
    writeFile(kPayroll + "/Beta/Employee Files ƒ/Smith, Ann", "ann master of today");
    for (const char* folder : {"Registers ƒ", "Reports ƒ", "CheckForms ƒ"})
        for (const auto& e : fs::directory_iterator(home() + "/" + kPayroll + "/Beta/" + folder)) fs::remove(e.path());
    writeFile(kPayroll + "/Beta/Reports ƒ/Quarter Report", "report of today");
    load("Beta");
    const std::string payroll = home() + "/" + kPayroll;
    const std::string company = payroll + "/Beta";
    const std::string stepsFile = home() + "/steps";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const filetree::Files saved = FilesAndFolders(payroll);
        const filetree::Files before = WithoutCounters(saved);
        const std::map<std::string, ino_t> inodes = FolderInodes(payroll);
        const auto change = [&] {
            if (run == MakingFolders::WholeCompany) {
                // From the company choice, through its windows; their alerts answered with OK.
                user.waitDialog(11118);
                scriptedanswers::Replace(user, "Delta").clickItem(1).waitDialog(11115);
                user.popup(3, 1).answerOpen("~/" + kArchives + "/Beta").clickItem(5).clickItem(1);
                user.alertButton(1).alertButton(1).alertButton(1);
                Str255 name("Beta");
                return RestoreAll(name);
            }
            LongInt folderID = 0;
            return BACKUPRESTORE_CREATENEWRESTOREFOLDERSET(c.newCompany, Str255("Gamma"), folderID) && restore("Beta");
        };
        const int reference = killtest::RunChild(0, change, stepsFile);
        ASSERT_TRUE(WIFEXITED(reference) && WEXITSTATUS(reference) == 0) << reference;
        long steps = 0;
        std::ifstream(stepsFile) >> steps;
        const filetree::Files after = WithoutCounters(FilesAndFolders(payroll));
        ASSERT_NE(filetree::Differences(after, before), std::vector<std::string>{});
        ASSERT_GT(steps, 10);
        PutBackFilesAndFolders(payroll, saved, inodes);
        ASSERT_EQ(FilesAndFolders(payroll), saved);
        int asBefore = 0, asAfter = 0;
        for (long k = 1; k <= steps; ++k) {
            SCOPED_TRACE("stopped at disk step " + std::to_string(k) + " of " + std::to_string(steps));
            const int status = killtest::RunChild(k, change);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            // (The whole-company run keeps its journal in "Defaults ƒ".)
            for (const std::string& folder : {company, payroll + "/Defaults ƒ"}) {
                const platform::journal::Recovery r = platform::journal::Recover(folder);
                ASSERT_NE(r.outcome, platform::journal::Outcome::kUnreadable);
                ASSERT_NE(r.outcome, platform::journal::Outcome::kFailed);
            }
            initutils::CleanUpAfterEarlierRuns();
            const filetree::Files now = WithoutCounters(FilesAndFolders(payroll));
            if (now == before) {
                ++asBefore;
            } else if (now == after) {
                ++asAfter;
            } else {
                std::string which;
                for (const std::string& path : filetree::Differences(now, before)) which += " " + path;
                ADD_FAILURE() << "the payroll folder is in no whole state; changed since the start:" << which;
            }
            PutBackFilesAndFolders(payroll, saved, inodes);
        }
        EXPECT_GT(asBefore, 0);
        EXPECT_GT(asAfter, 0) << "stops after the restore's last rename leave it restored";
    }
}

std::string MakingFoldersName(const ::testing::TestParamInfo<MakingFolders>& p) {
    const char* names[] = {"FreshEmployeeFolder", "NewCompany", "WholeCompany"};
    return names[int(p.param)];
}
INSTANTIATE_TEST_SUITE_P(Runs, RestoreKillMakingFolders,
                         ::testing::Values(MakingFolders::FreshEmployeeFolder, MakingFolders::NewCompany,
                                           MakingFolders::WholeCompany),
                         MakingFoldersName);

// The files a restore's members replaced, left when its process ended after
// the restore's commit (its journal gone), are no files of the company: the
// next start removes them. While a company keeps a journal (one that could
// not be undone at the start) they are the journal's to put back, and stay.
TEST_F(Restore, TheFilesARestoreReplacedAreRemovedAtTheNextStart) {
    const std::string employees = kPayroll + "/Beta/Employee Files ƒ";
    for (const bool journalKept : {true, false}) {
        SCOPED_TRACE(journalKept ? "a journal kept" : "no journal");
        writeFile(employees + "/Replaced in a restore 1", "an older employee file");
        writeFile(employees + "/._Replaced in a restore 1", "its companion");
        writeFile(employees + "/Replaced in a restore", "a file of that name without a number");
        if (journalKept) writeFile(kPayroll + "/Beta/.journal", "a journal that cannot be read");
        initutils::CleanUpAfterEarlierRuns();
        EXPECT_EQ(exists(employees + "/Replaced in a restore 1"), journalKept);
        EXPECT_EQ(exists(employees + "/._Replaced in a restore 1"), journalKept);
        EXPECT_TRUE(exists(employees + "/Replaced in a restore"));
        EXPECT_EQ(readFile(employees + "/Jones, Bo"), "bo master");
        fs::remove(home() + "/" + kPayroll + "/Beta/.journal");
    }
}

// ---- The window --------------------------------------------------------------------------

TEST_F(Restore, TheWindowRestoresTheMembersClickedInItsList) {
    makeArchive("Beta", kMembers);
    const Tree acme = others("Acme");
    const std::string registerBefore = readFile(kPayroll + "/Beta/Registers ƒ/Check Register");
    // The list (item 7) is hidden: rows are clicked at screen points.
    const auto row = [&](int n) {
        DialogPtr dialog = GetDialogFromWindow(user.frontWindow());
        DialogItemType type = 0;
        Handle handle = nullptr;
        Rect list{};
        GetDialogItem(dialog, 7, &type, &handle, &list);
        if (list.left > 8192) OffsetRect(&list, -16384, 0);  // where a hidden item is kept
        Point p{SmallInt(list.top + (n - 1) * 11 + 5), SmallInt(list.left + 40)};
        SetPortWindowPort(user.frontWindow());
        LocalToGlobal(&p);
        return p;
    };
    user.waitDialog(11115).popup(3, 1).answerOpen("~/" + kArchives + "/Beta").then([&] {
        user.clickAt(row(3))  // "Smith, Ann Hist"
            .clickAt(row(2))  // "Smith, Ann"
            .then([&] { EXPECT_EQ(BACKUPRESTORE_RESTOREFILECOUNT, 2); })
            .pause(1)
            .screenshot(testsupport::ScreensFolder("company") + "/restore-window.png")
            .clickItem(1)
            .waitAlert()
            .alertButton(1);  // the files restored
    });
    BACKUPRESTORE_RESTORERECORDS(false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    expectRestored(kPayroll + "/Beta/Employee Files ƒ", "Smith, Ann", kMembers[1]);
    expectRestored(kPayroll + "/Beta/Employee Files ƒ", "Smith, Ann Hist", kMembers[2]);
    EXPECT_EQ(readFile(kPayroll + "/Beta/Registers ƒ/Check Register"), registerBefore);
    bool told = false;
    for (const auto& alert : platform::ShownAlerts())
        for (const std::string& text : alert.texts) told |= text == "Restored \"Smith, Ann\", \"Smith, Ann Hist\".";
    EXPECT_TRUE(told) << "the person is told which files were restored";
    EXPECT_EQ(others("Acme"), acme);
}

// Older files restored into the open company never bring back a check
// number given out after the backup was made: the next number stays above
// the check the later run posted, now and at the next opening (the number is
// kept outside the archive, in the company folder).
TEST_F(Restore, TheNextCheckNumberStaysAboveTheNumbersGivenOutSinceTheBackup) {
    const auto entries = [](std::initializer_list<int32_t> numbers) {
        std::string bytes;
        for (int32_t n : numbers) {
            std::string entry(284, '\0');
            for (int i = 0; i < 4; ++i) entry[std::size_t(i)] = char(uint32_t(n) >> (24 - 8 * i));
            bytes += entry;
        }
        return bytes;
    };
    const std::string registerFile = kPayroll + "/Beta/Registers ƒ/Check Register";
    ASSERT_EQ(std::string(TheDefaults().fileNames[kFileRegister].bytes()), "Check Register");
    makeArchive("Beta", {{"Check Register", kBackupRegister, FourCC("PReg"), entries({101, 102}), ""}});
    // The later run's register, written as the program writes it (its seal
    // follows its bytes when seals are on).
    {
        const std::string bytes = entries({101, 102, 103});
        FSSpec spec{};
        const OSErr found = FSMakeFSSpec(0, GLOBALVARIABLES_ALTVREFS[2], Str255("Check Register"), &spec);  // (the registers)
        if (found == fnfErr) {
            ASSERT_EQ(FSpCreate(&spec, FourCC("DivA"), FourCC("PReg"), 0), noErr);
        } else {
            ASSERT_EQ(found, noErr);
        }
        SmallInt ref = 0;
        ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
        ASSERT_EQ(SetEOF(ref, 0), noErr);
        LongInt count = LongInt(bytes.size());
        EXPECT_EQ(FSWrite(ref, &count, bytes.data()), noErr);
        EXPECT_EQ(FSClose(ref), noErr);
    }
    ASSERT_EQ(readFile(registerFile), entries({101, 102, 103}));
    // As the opening of the company sets it.
    GLOBALVARIABLES_CHECKNUMBER = UTILITIES_GETHIGHCHECKNUM(Str255("Check Register"), 0);
    const auto firstRow = [&] {
        DialogPtr dialog = GetDialogFromWindow(user.frontWindow());
        Rect list = platform::DialogItemRect(dialog, 7);
        if (list.left > 8192) OffsetRect(&list, -16384, 0);  // where a hidden item is kept
        Point p{SmallInt(list.top + 5), SmallInt(list.left + 40)};
        SetPortWindowPort(user.frontWindow());
        LocalToGlobal(&p);
        return p;
    };
    user.waitDialog(11115).popup(3, 1).answerOpen("~/" + kArchives + "/Beta").then([&] {
        user.clickAt(firstRow()).clickItem(1).waitAlert().alertButton(1);  // the files restored
    });
    BACKUPRESTORE_RESTORERECORDS(false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(readFile(registerFile), entries({101, 102})) << "the backup's register is back";
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 104);
    EXPECT_EQ(UTILITIES_GETHIGHCHECKNUM(Str255("Check Register"), 0), 104);
}

// Rows are marked by dragging over them (the drag takes the clicked row's new
// mark), the list scrolls while the mouse is held below it, and the scroll
// bar's arrows move the list while they are held.
TEST_F(Restore, DraggingMarksRowsAndHeldScrollArrowsMoveTheList) {
    std::vector<Member> many;
    for (int i = 0; i < 30; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Member %02d", i + 1);
        many.push_back({name, kBackupEmployeeData, FourCC("Pr01"), "data", ""});
    }
    makeArchive("Beta", many);
    WindowPtr window = nullptr;
    Rect list{};
    // The global point of row n (from 1) of the list.
    const auto row = [&](int n) {
        Point p{SmallInt(list.top + (n - 1) * 11 + 5), SmallInt(list.left + 40)};
        SetPortWindowPort(window);
        LocalToGlobal(&p);
        return p;
    };
    const auto markedNames = [] {
        std::vector<std::string> names;
        for (Handle h = BACKUPRESTORE_FIRSTRESTORERECORD; h; h = (**TypedHandle<RestoreRec>(h)).next)
            if ((**TypedHandle<RestoreRec>(h)).marked) names.emplace_back(Str255((**TypedHandle<RestoreRec>(h)).name).bytes());
        return names;
    };
    ControlHandle scroll = nullptr;
    int scrollNumber = 0;
    user.waitDialog(11115).popup(3, 1).answerOpen("~/" + kArchives + "/Beta").then([&] {
        window = user.frontWindow();
        DialogItemType type = 0;
        Handle handle = nullptr;
        GetDialogItem(GetDialogFromWindow(window), 7, &type, &handle, &list);
        if (list.left > 8192) OffsetRect(&list, -16384, 0);  // where a hidden item is kept
        const std::vector<ControlHandle> controls = platform::ControlsOf(window);
        for (std::size_t n = 0; n < controls.size(); ++n)
            if (GetControlMaximum(controls[n]) == 9) {
                scroll = controls[n];
                scrollNumber = int(n) + 1;
            }
        ASSERT_NE(scroll, nullptr);
        // The scroll bar shows from the window's first drawing, before any click:
        // its up arrow's frame is drawn in black on the window.
        Rect bar{};
        GetControlBounds(scroll, &bar);
        const RGBColor edge = platform::PortPixel(reinterpret_cast<GrafPtr>(GetWindowPort(window)), bar.left,
                                                  SmallInt(bar.top + 8));
        EXPECT_EQ(edge.red | edge.green | edge.blue, 0) << "the scroll bar is drawn";
        EXPECT_EQ(platform::WriteScreenPNG(testsupport::ScreensFolder("company") + "/restore-window-opened.png"), noErr);
        Point below = row(21);
        below.v = SmallInt(below.v + 40);
        user.dragAt(row(2), row(5), 6)
            .then([&] {
                EXPECT_EQ(markedNames(), (std::vector<std::string>{"Member 02", "Member 03", "Member 04", "Member 05"}));
                EXPECT_EQ(BACKUPRESTORE_RESTOREFILECOUNT, 4);
            })
            .dragAt(row(3), row(4), 4)  // from a marked row: clears 3 and 4
            .then([&] { EXPECT_EQ(markedNames(), (std::vector<std::string>{"Member 02", "Member 05"})); })
            .dragAt(row(20), below, 4)  // held below the list: scrolls and marks what comes up
            .then([&] {
                EXPECT_GT(GetControlValue(scroll), 0);
                const std::vector<std::string> names = markedNames();
                EXPECT_EQ(names.size(), 4u + std::size_t(GetControlValue(scroll)));  // 2, 5, 20, 21 and one a scroll
                EXPECT_EQ(names.back(), "Member " + std::to_string(21 + GetControlValue(scroll)));
                SetControlValue(scroll, 0);
            })
            .clickControl(scrollNumber, kControlDownButtonPart, 3)
            .then([&] { EXPECT_EQ(GetControlValue(scroll), 4); })  // the press and three held repeats
            .clickControl(scrollNumber, kControlPageDownPart)
            .then([&] { EXPECT_EQ(GetControlValue(scroll), 9); })  // a page, but not past the last row
            .clickItem(9);
    });
    BACKUPRESTORE_RESTORERECORDS(false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
}

// The pop-up lists the open company's dated backup folders (the newest
// chosen); choosing one loads the archive in it.
TEST_F(Restore, ADatedBackupIsChosenFromThePopup) {
    makeArchive(kBackupArchiveName, kMembers);
    const std::string dated = "Documents/Payroll Backups/Beta/05-13-26 backup";
    fs::create_directories(home() + "/" + dated);
    for (const std::string prefix : {"", "._"})
        fs::copy_file(home() + "/" + kArchives + "/" + prefix + kBackupArchiveName,
                      home() + "/" + dated + "/" + prefix + kBackupArchiveName);
    fs::create_directories(home() + "/Documents/Payroll Backups/Beta/05-14-26 backup");  // empty: nothing to load
    user.waitDialog(11115)
        .expectItemValue(3, 4)
        .popup(3, "05-13-26")
        .then([] { EXPECT_EQ(BACKUPRESTORE_RESTOREFILECOUNT, 0); })
        .clickItem(5)  // Mark All
        .clickItem(1)
        .waitAlert()
        .alertButton(1);  // the files restored
    BACKUPRESTORE_RESTORERECORDS(false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    expectRestored(kPayroll + "/Beta/Employee Files ƒ", "Smith, Ann", kMembers[1]);
}

TEST_F(Restore, TheWindowAsksForSomethingMarkedAndCancelWritesNothing) {
    makeArchive("Beta", kMembers);
    const Tree beta = others("Beta");
    const std::size_t before = scriptedanswers::AlertCount();
    user.waitDialog(11115).popup(3, 1).answerOpen("~/" + kArchives + "/Beta").clickItem(1).alertButton(1).clickItem(9);
    BACKUPRESTORE_RESTORERECORDS(false);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(scriptedanswers::AlertMessages(before), std::vector<std::string>{"Please select something to restore!"});
    EXPECT_EQ(others("Beta"), beta);
}

TEST_F(Restore, TheWindowRestoresIntoANewCompanyNamedInItsDialog) {
    makeArchive("Beta", kMembers);
    const Tree beta = others("Beta");
    const Tree acme = others("Acme");
    const LongInt slot1 = GLOBALVARIABLES_ALTVREFS[1];
    // The companies menu (68) of both menu tables, and the menu beside it.
    MenuRef companies = NewMenu(68, "Companies");
    MenuRef beside = NewMenu(1010, "Other");
    GLOBALVARIABLES_THEMENU[13] = GLOBALVARIABLES_NEWP7MENUS[7] = companies;
    GLOBALVARIABLES_THEMENU[12] = beside;
    const std::string open = Str255(TheDefaults().fileNames[kFileCompany]).utf8();
    const std::size_t before = scriptedanswers::AlertCount();
    user.waitDialog(11115).popup(3, 1).answerOpen("~/" + kArchives + "/Beta").clickItem(13).waitDialog(11116).clickItem(5);
    scriptedanswers::Replace(user, "Gam:ma").clickItem(1).waitDialog(11115).clickItem(5).clickItem(1).alertButton(1);
    BACKUPRESTORE_RESTORERECORDS(false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(scriptedanswers::AlertMessages(before),
              std::vector<std::string>{"I have created a new company, called \"Gam-ma\".  Go to the Company tab to "
                                       "switch to the restored data."});
    expectRestored(kPayroll + "/Defaults ƒ", "Gam-ma", kMembers[0]);
    expectRestored(kPayroll + "/Gam-ma/Employee Files ƒ", "Smith, Ann", kMembers[1]);
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[1], slot1);
    EXPECT_EQ(others("Beta"), beta);
    EXPECT_EQ(others("Acme"), acme);
    // The new company is offered in the companies menu, the open company
    // still the one checked; no other menu takes it.
    const testsupport::MenuItemsShown shown = testsupport::ReadMenuItems(companies);
    EXPECT_NE(std::find(shown.items.begin(), shown.items.end(), "Gam-ma"), shown.items.end());
    EXPECT_EQ(shown.checked, std::vector<std::string>{open});
    EXPECT_EQ(CountMenuItems(beside), 0);
    GLOBALVARIABLES_THEMENU[13] = GLOBALVARIABLES_NEWP7MENUS[7] = GLOBALVARIABLES_THEMENU[12] = nullptr;
    DisposeMenu(companies);
    DisposeMenu(beside);
}

TEST_F(Restore, AWholeCompanyIsRestoredAsANewCompanyFromTheCompanyChoice) {
    makeArchive("Beta", kMembers);
    const Tree beta = others("Beta");
    const Tree acme = others("Acme");
    user.waitDialog(11118);
    scriptedanswers::Replace(user, "Delta").clickItem(1).waitDialog(11115);
    user.popup(3, 1).answerOpen("~/" + kArchives + "/Beta").clickItem(5).clickItem(1);
    Str255 name("Beta");
    ASSERT_TRUE(RestoreAll(name));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(name, "Delta");
    expectRestored(kPayroll + "/Defaults ƒ", "Delta", kMembers[0]);
    expectRestored(kPayroll + "/Delta/Employee Files ƒ", "Smith, Ann", kMembers[1]);
    expectRestored(kPayroll + "/Delta/Registers ƒ", "Stored Payments", kMembers[4]);
    expectRestored(kPayroll + "/Delta/Reports ƒ", "Quarter Report", kMembers[6]);
    EXPECT_EQ(others("Beta"), beta);
    EXPECT_EQ(others("Acme"), acme);
}

TEST_F(Restore, AWholeCompanyRestoreCancelledInTheWindowChangesNothing) {
    makeArchive("Beta", kMembers);
    const Tree payroll = tree(kPayroll);
    user.waitDialog(11118);
    scriptedanswers::Replace(user, "Delta").clickItem(1).waitDialog(11115).clickItem(9);
    Str255 name("Beta");
    EXPECT_FALSE(RestoreAll(name));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(name, "Beta");
    EXPECT_EQ(TheDefaults().fileNames[kFileCompany], "Beta");
    EXPECT_EQ(tree(kPayroll), payroll);
}


// ---- The four runs, a damaged archive and a member that cannot be written --------------

// The four ways a person restores: into the open company's folders, into a
// fresh employee folder of the open company, into a new company named in the
// new-folder dialog, and a whole company from the company choice.
enum class Way { OpenCompany, NewFolder, NewCompany, WholeCompany };

std::string WayName(Way run) {
    switch (run) {
    case Way::OpenCompany: return "into the open company";
    case Way::NewFolder: return "into a new folder";
    case Way::NewCompany: return "into a new company";
    case Way::WholeCompany: return "a whole company";
    }
    return "";
}

// A small backup of Beta: the company file, an employee with a resource fork and a register.
const std::vector<Member> kFewMembers = {kMembers[0], kMembers[1], kMembers[3]};

class RestoreRun : public Restore {
protected:
    // A fresh payroll folder, as SetUp makes it.
    void fresh() {
        user.clear();
        TearDown();
        SetUp();
    }

    // Every file and folder below a folder of the home (folders end in "/").
    Tree everything(const std::string& rel) {
        Tree t = tree(rel);
        const fs::path root = home() + "/" + rel;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_directory()) t[filetree::RelativeTo(entry.path(), root) + "/"] = "";
        return t;
    }

    // The paths where two trees differ (added, removed or changed).
    static std::vector<std::string> changes(const Tree& before, const Tree& after) {
        std::vector<std::string> out;
        for (const auto& [path, bytes] : before) {
            const auto it = after.find(path);
            if (it == after.end()) out.push_back("- " + path);
            else if (it->second != bytes) out.push_back("~ " + path);
        }
        for (const auto& entry : after)
            if (!before.count(entry.first)) out.push_back("+ " + entry.first);
        return out;
    }

    // Restores every member of the archive by the run, through the windows as
    // a person does; beforeRestore runs just before the click on Restore.
    // Alerts are answered with OK. RestoreAll's result for a whole company,
    // else true.
    bool restoreBy(Way run, const std::string& archive, const std::function<void()>& beforeRestore = [] {},
                   const std::string& screenshot = "") {
        const auto window = [&] {
            user.popup(3, 1).answerOpen("~/" + kArchives + "/" + archive);
            if (run == Way::NewFolder) user.clickItem(13).waitDialog(11116).clickItem(4).clickItem(1).waitDialog(11115);
            if (run == Way::NewCompany) {
                user.clickItem(13).waitDialog(11116).clickItem(5);
                scriptedanswers::Replace(user, "Gamma").clickItem(1).waitDialog(11115);
            }
            user.clickItem(5).then(beforeRestore).clickItem(1);
            if (!screenshot.empty()) user.waitAlert().screenshot(screenshot);
            user.alertButton(1).alertButton(1);
        };
        bool result = true;
        if (run == Way::WholeCompany) {
            user.waitDialog(11118);
            scriptedanswers::Replace(user, "Delta").clickItem(1).waitDialog(11115);
            window();
            Str255 name("Beta");
            result = RestoreAll(name);
            EXPECT_EQ(name, result ? "Delta" : "Beta");
        } else {
            user.waitDialog(11115);
            window();
            BACKUPRESTORE_RESTORERECORDS(false);
        }
        user.clear();  // alert answers that no alert took
        return result;
    }

    // Where the run puts the members of kFewMembers: folder and name.
    std::vector<std::pair<std::string, std::string>> placesOf(Way run) {
        const std::string company = run == Way::NewCompany ? "Gamma" : run == Way::WholeCompany ? "Delta" : "Beta";
        const std::string folder = kPayroll + "/" + company;
        return {{kPayroll + "/Defaults ƒ", company},
                {folder + "/Employee Files ƒ", kFewMembers[1].name},
                {folder + "/Registers ƒ", kFewMembers[2].name}};
    }
};

TEST_F(RestoreRun, ADamagedArchiveChangesNothingWhicheverRunIsChosen) {
    struct Case {
        const char* what;
        std::function<void(std::vector<BackupIndex>&, std::string&)> damage;
        int leftOut;
        const char* message;
        // An index kept in runs of this many entries a resource (0: one entry
        // a resource), and damage to its stored bytes.
        std::size_t run = 0;
        std::function<void(std::vector<std::string>&, std::string&)> storedDamage = {};
    };
    using Stored = std::vector<std::string>;
    const std::vector<Case> cases = {
        {"cut short by 5 bytes", [](std::vector<BackupIndex>&, std::string& data) { data.resize(data.size() - 5); },
         -1, "lies past its end"},
        {"an offset past the end",
         [](std::vector<BackupIndex>& e, std::string&) { e[3].dataEnd = e[3].resStart = 1 << 20; }, -1,
         "lies past its end"},
        {"a member named with a colon",
         [](std::vector<BackupIndex>& e, std::string&) { e[1].name = PStr<32>("Registers ƒ:x"); }, -1,
         "cannot be restored"},
        {"a member named ..", [](std::vector<BackupIndex>& e, std::string&) { e[1].name = PStr<32>(".."); }, -1,
         "cannot be restored (\"..\")"},
        {"an index entry missing", {}, 2, "an entry of its index is missing or damaged"},
        {"the last index entry dropped", {}, int(kMembers.size()) - 1, "its index does not match its checksum"},
        {"one byte of a member flipped",
         [](std::vector<BackupIndex>& e, std::string& data) { data[std::size_t(e[1].dataStart)] ^= 0x10; }, -1,
         "\"Smith, Ann\" does not match its checksum"},
        {"the data fork zeroed", [](std::vector<BackupIndex>&, std::string& data) { data.assign(data.size(), '\0'); },
         -1, "does not match its checksum"},
        {"index bounds shifted",
         [](std::vector<BackupIndex>& e, std::string&) {
             e[1].dataStart += 1;
             e[1].dataEnd += 1;
             e[1].resStart += 1;
             e[1].resEnd = std::max(e[1].resStart, e[1].resEnd);
         },
         -1, "\"Smith, Ann\" does not match its checksum"},
        // The index in runs of three entries (3, 3 and 1 of the seven).
        {"a run of the index missing", {}, 1, "an entry of its index is missing or damaged", 3},
        {"the last run dropped", {}, 2, "its index does not match its checksum", 3},
        {"a run cut short by a byte", {}, -1, "an entry of its index is missing or damaged", 3,
         [](Stored& runs, std::string&) { runs[0].pop_back(); }},
        {"an entry of a run changed",
         [](std::vector<BackupIndex>& e, std::string&) { e[4].modified += 1; }, -1,
         "its index does not match its checksum", 3},
        {"the count one more", {}, -1, "its index does not match its checksum", 3,
         [](Stored&, std::string& sum) { ++sum[5]; }},
        {"the checksum's bytes of the first form", {}, -1, "its index does not match its checksum", 3,
         [](Stored&, std::string& sum) { sum.resize(8); }},
        {"the runs under a checksum of the first form", {}, -1, "an entry of its index is missing or damaged", 3,
         [](Stored&, std::string& sum) { sum[1] = 1; }},
        {"one byte of a member of a run flipped",
         [](std::vector<BackupIndex>& e, std::string& data) { data[std::size_t(e[5].dataStart)] ^= 0x10; }, -1,
         "\"Standard Check\" does not match its checksum", 3},
    };
    for (Way run : {Way::OpenCompany, Way::NewFolder, Way::NewCompany, Way::WholeCompany}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(WayName(run) + ", " + c.what);
            // A refused run changes nothing: the next one starts from the same folder.
            emptyArchives();
            makeArchive("Beta", kMembers, c.damage, c.leftOut, true, c.run, c.storedDamage);
            const Tree before = everything(kPayroll);
            const LongInt slot1 = GLOBALVARIABLES_ALTVREFS[1];
            const std::size_t alerts = scriptedanswers::AlertCount();
            const bool result = restoreBy(run, "Beta");
            if (run == Way::WholeCompany) {
                EXPECT_FALSE(result);
            }
            const auto messages = scriptedanswers::AlertMessages(alerts);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
            EXPECT_NE(messages[0].find("Nothing was restored."), std::string::npos) << messages[0];
            EXPECT_EQ(changes(before, everything(kPayroll)), std::vector<std::string>{});
            EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[1], slot1);
            EXPECT_EQ(TheDefaults().fileNames[kFileCompany], "Beta");
            // Not even an empty backup folder for the company never made.
            EXPECT_FALSE(fs::exists(home() + "/Documents/Payroll Backups/Delta"));
        }
    }
}

// An archive whose index is kept in runs of entries (as a backup of many
// files keeps it) is listed and restored by each run like any other.
TEST_F(RestoreRun, AnArchiveWithItsIndexInRunsIsRestoredByEachRun) {
    for (Way run : {Way::OpenCompany, Way::NewFolder, Way::NewCompany, Way::WholeCompany}) {
        SCOPED_TRACE(WayName(run));
        fresh();
        emptyArchives();
        makeArchive("Beta", kFewMembers, {}, -1, true, 2);
        const std::size_t alerts = scriptedanswers::AlertCount();
        EXPECT_TRUE(restoreBy(run, "Beta", [] { EXPECT_EQ(BACKUPRESTORE_RESTOREFILECOUNT, 3); }));
        for (const std::string& m : scriptedanswers::AlertMessages(alerts))
            EXPECT_EQ(m.find("could not"), std::string::npos) << m;
        const auto places = placesOf(run);
        for (std::size_t i = 0; i < places.size(); ++i)
            expectRestored(places[i].first, places[i].second, kFewMembers[i]);
    }
}

// An archive of before the checksums is restored, saying that it could not be verified.
TEST_F(RestoreRun, AnArchiveWithoutChecksumsIsRestoredUnverified) {
    for (Way run : {Way::OpenCompany, Way::NewFolder, Way::NewCompany, Way::WholeCompany}) {
        SCOPED_TRACE(WayName(run));
        fresh();
        emptyArchives();
        makeArchive("Beta", kFewMembers, {}, -1, false);
        const std::size_t alerts = scriptedanswers::AlertCount();
        EXPECT_TRUE(restoreBy(run, "Beta"));
        const auto messages = scriptedanswers::AlertMessages(alerts);
        ASSERT_GE(messages.size(), 1u);
        EXPECT_NE(messages[0].find("could not be verified"), std::string::npos) << messages[0];
        const auto places = placesOf(run);
        expectRestored(places[1].first, places[1].second, kFewMembers[1]);
    }
}

// An archive whose index is missing is damaged (not "nothing selected").
TEST_F(RestoreRun, AnArchiveWithoutItsIndexIsDamaged) {
    makeArchive("Beta", kMembers);
    fs::remove(home() + "/" + kArchives + "/._Beta");
    const Tree before = everything(kPayroll);
    const std::size_t alerts = scriptedanswers::AlertCount();
    user.waitDialog(11118);
    scriptedanswers::Replace(user, "Delta").clickItem(1).waitDialog(11115);
    user.popup(3, 1).answerOpen("~/" + kArchives + "/Beta").clickItem(5).clickItem(1).alertButton(1).clickItem(9);
    Str255 name("Beta");
    EXPECT_FALSE(RestoreAll(name));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(scriptedanswers::AlertMessages(alerts),
              std::vector<std::string>{"The backup file is damaged: its index is missing or cannot be read.  Nothing "
                                       "was restored."});
    EXPECT_EQ(changes(before, everything(kPayroll)), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(home() + "/Documents/Payroll Backups/Delta"));
}

TEST_F(RestoreRun, AMemberThatCannotBeWrittenIsNamed) {
    makeArchive("Beta", kFewMembers);
    const Tree before = everything(kPayroll);
    const std::size_t alerts = scriptedanswers::AlertCount();
    restoreBy(Way::OpenCompany, "Beta", [] { platform::test::FailNthWrite(1); },
              testsupport::ScreensFolder("company") + "/restore-member-failed.png");
    platform::test::FailNthWrite(0);
    EXPECT_EQ(scriptedanswers::AlertMessages(alerts),
              std::vector<std::string>{"\"Beta\" could not be restored (error -36).  Nothing was restored."});
    EXPECT_EQ(changes(before, everything(kPayroll)), std::vector<std::string>{});
}

class RestoreEachRun : public RestoreRun, public ::testing::WithParamInterface<Way> {
protected:
    // A new company starts with copies of the open company's registers,
    // reports and check forms, and a copy that fails is passed over; the
    // open company has none here, so that every step is one of the restore.
    void emptyWhatANewCompanyCopies(Way run) {
        if (run != Way::NewCompany) return;
        for (int slot : {2, 3, 4}) {
            CatInfo info;
            while (GetCatInfo(0, GLOBALVARIABLES_ALTVREFS[slot], 1, Str255(), &info) == noErr)
                ASSERT_EQ(HDelete(0, GLOBALVARIABLES_ALTVREFS[slot], Str255(info.name)), noErr);
        }
    }
};

// The k-th disk step of the run fails, for every k up to the last member's
// place: either every member is in its place (a failure the run passes over,
// such as a list it rebuilds), or the payroll folder is as it was and the
// message says what failed (each member is named by some k) and that nothing
// was restored.
TEST_P(RestoreEachRun, AFailedWriteLeavesNothingOfTheRestoreAndNamesTheMember) {
    const Way run = GetParam();
    std::set<std::string> named;
    int failures = 0;
    Tree before;
    LongInt slot1 = 0;
    const auto prepare = [&] {
        makeArchive("Beta", kFewMembers);
        emptyWhatANewCompanyCopies(run);
        before = everything(kPayroll);
        slot1 = GLOBALVARIABLES_ALTVREFS[1];
    };
    // A failed run changes nothing, so the next one starts from the same
    // folder; a run that went through is followed by a fresh folder.
    prepare();
    for (long k = 1;; ++k) {
        SCOPED_TRACE("disk step " + std::to_string(k) + " fails");
        const std::size_t alerts = scriptedanswers::AlertCount();
        const bool result = restoreBy(run, "Beta", [k] { platform::test::FailNthWrite(k); });
        const bool reached = platform::test::WriteSteps() >= k;
        platform::test::FailNthWrite(0);
        const auto messages = scriptedanswers::AlertMessages(alerts);
        bool failed = false;
        for (const std::string& m : messages)
            if (m.find("Nothing was restored.") != std::string::npos ||
                m.find("Restore cancelled.") != std::string::npos) {
                failed = true;
                for (const Member& member : kFewMembers)
                    if (m.find("\"" + member.name + "\" could not be restored") != std::string::npos)
                        named.insert(member.name);
            }
        if (failed) {
            ++failures;
            EXPECT_EQ(messages.size(), 1u);
            EXPECT_EQ(changes(before, everything(kPayroll)), std::vector<std::string>{}) << messages[0];
            EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[1], slot1);
            EXPECT_EQ(TheDefaults().fileNames[kFileCompany], "Beta");
            if (run == Way::WholeCompany) {
                EXPECT_FALSE(result);
            }
        } else {
            EXPECT_TRUE(result);
            const auto places = placesOf(run);
            for (std::size_t i = 0; i < places.size(); ++i)
                expectRestored(places[i].first, places[i].second, kFewMembers[i]);
        }
        // Past the last member's place the restore has gone through, whatever fails later.
        if (!reached || (!failed && !named.empty()) || HasFatalFailure()) break;
        if (!failed) {
            fresh();
            prepare();
        }
    }
    EXPECT_GT(failures, 0);
    EXPECT_EQ(named.size(), kFewMembers.size()) << "every member is named when its write fails";
}

std::string WayTestName(const ::testing::TestParamInfo<Way>& p) {
    const char* names[] = {"OpenCompany", "NewFolder", "NewCompany", "WholeCompany"};
    return names[int(p.param)];
}
INSTANTIATE_TEST_SUITE_P(Runs, RestoreEachRun,
                         ::testing::Values(Way::OpenCompany, Way::NewFolder, Way::NewCompany, Way::WholeCompany),
                         WayTestName);

// The new company's name becomes a company file and folder: the new-company
// wizard's rules for its length and characters hold, colons become dashes.
TEST_F(Restore, TheNewCompanysNameFollowsTheWizardsRules) {
    const std::string longest(25, 'N');
    const std::pair<std::string, std::string> refused[] = {
        {"", "If you want to create a new company, please enter a name!"},
        {longest + "N", "Please enter a company name with 25 characters or less."},
        {"..", "The name \"..\" can't be used as a file name.  Please provide another name."},
        {"._Gamma", "The name \"._Gamma\" can't be used as a file name.  Please provide another name."},
        {"Acme", "There is a conflict with that name.  Please use another."},
    };
    const std::size_t alerts = scriptedanswers::AlertCount();
    user.waitDialog(11116).clickItem(5);
    for (const auto& [name, message] : refused) scriptedanswers::Replace(user, name).clickItem(1).alertButton(1);
    scriptedanswers::Replace(user, longest).clickItem(1);
    bool newCompany = false;
    Str255 name;
    ASSERT_TRUE(BACKUPRESTORE_GETNEWFOLDEROPTIONS(newCompany, name, false));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    std::vector<std::string> expected;
    for (const auto& r : refused) expected.push_back(r.second);
    EXPECT_EQ(scriptedanswers::AlertMessages(alerts), expected);
    EXPECT_TRUE(newCompany);
    EXPECT_EQ(name, longest.c_str());

    user.waitDialog(11116).clickItem(5);
    scriptedanswers::Replace(user, "Gam:ma").clickItem(1);
    ASSERT_TRUE(BACKUPRESTORE_GETNEWFOLDEROPTIONS(newCompany, name, false));
    EXPECT_EQ(name, "Gam-ma");
}

}  // namespace

// The disk full from the k-th disk step of the run on, for every k until a
// run goes through without a word: every message of a run the full disk
// stopped names it, and the payroll folder is as it was (or, when not even
// the undo found room, its journal is left and the next start makes it so);
// a run that restored its members and could not keep the highest number
// given out says that the disk is full too.
TEST_P(RestoreEachRun, AFullDiskAtAnyStepIsNamedAndLeavesTheFilesAsBeforeOrRestored) {
    const Way run = GetParam();
    Tree before;
    const auto prepare = [&] {
        makeArchive("Beta", kFewMembers);
        emptyWhatANewCompanyCopies(run);
        before = everything(kPayroll);
    };
    prepare();
    int stopped = 0, restoredAndTold = 0;
    for (long k = 1;; ++k) {
        SCOPED_TRACE("the disk full from step " + std::to_string(k));
        const std::size_t alerts = scriptedanswers::AlertCount();
        restoreBy(run, "Beta", [k] { platform::test::FillDiskAtNthWrite(k); });
        const bool reached = platform::test::WriteSteps() >= k;
        platform::test::FailNthWrite(0);
        const auto messages = scriptedanswers::AlertMessages(alerts);
        ASSERT_FALSE(HasFatalFailure());
        const bool stoppedRun = std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
            return m.find("Nothing was restored.") != std::string::npos ||
                   m.find("Restore cancelled.") != std::string::npos;
        });
        bool told = false;
        for (const std::string& m : messages) {
            if (m.rfind("Restored ", 0) == 0 || m.rfind("I have created a new company", 0) == 0 ||
                m.rfind("The restore could not remove or put back", 0) == 0)
                continue;
            told = true;
            EXPECT_NE(m.find("the disk is full"), std::string::npos) << m;
        }
        if (stoppedRun) {
            ++stopped;
            // The next start undoes what the run could not.
            for (const auto& entry : fs::recursive_directory_iterator(home() + "/" + kPayroll))
                if (entry.path().filename() == platform::journal::kJournalName)
                    platform::journal::Recover(entry.path().parent_path().string());
            EXPECT_EQ(changes(before, everything(kPayroll)), std::vector<std::string>{});
            if (!reached) break;
            continue;
        }
        const auto places = placesOf(run);
        for (std::size_t i = 0; i < places.size(); ++i)
            expectRestored(places[i].first, places[i].second, kFewMembers[i]);
        if (!told || !reached || HasFailure()) break;
        ++restoredAndTold;
        fresh();
        prepare();
    }
    EXPECT_GT(stopped, 5);
    EXPECT_GT(restoredAndTold, 0) << "the highest number given out meets the full disk after the members";
}
