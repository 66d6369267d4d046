// Saves that fail part-way: "Pay Defaults", an employee, a company and an item
// file are each saved once cleanly, counting the disk steps (writes, flushes,
// renames) the file layer makes, and then once for every one of those steps
// with that step failing. Afterwards every file is byte for byte either as it
// was or as the clean save left it (both forks; a seal by what it seals), no
// scratch file is left, and the save said that it failed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/NewPrefs.h"
#include "app/NewPrefsPasswords.h"
#include "app/NewPrefsStorage.h"
#include "company/EditCompInfo.h"
#include "company/EditCompInfoSwitch.h"
#include "company/EZEntryEditor.h"
#include "company/MultiMainDLogs.h"
#include "items/V11VEAssistant.h"
#include "platform/AppleDouble.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "platform/Seal.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/support/ScratchHome.h"
#include "ui/Utilities.h"

namespace {

namespace fs = std::filesystem;
using platform::ScriptedUser;

const std::string kPayroll = "Documents/Zeruvu Varezev";
const char kLogName[] = "Zeruvu Debug Log.txt";

// Every file below home (hidden ones included) and its bytes; the diagnostic
// log, which only grows, is left out. Files name folders by their ids, which
// differ from one scratch home to the next, so a snapshot also keeps the id of
// every folder, and Translated() carries one snapshot's bytes over to another
// home's ids.
struct Snapshot {
    std::map<std::string, std::string> files;
    std::map<std::string, LongInt> folders;
};

Snapshot Take(const std::string& home) {
    Snapshot s;
    for (auto it = fs::recursive_directory_iterator(home); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = fs::relative(it->path(), home).string();
        if (it->is_directory()) s.folders[rel] = platform::DirIDOfPath(it->path().string());
        if (!it->is_regular_file() || it->path().filename() == kLogName) continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        s.files[rel] = bytes.str();
    }
    return s;
}

using Files = std::map<std::string, std::string>;
std::optional<std::string> Find(const Files& s, const std::string& path) {
    auto it = s.find(path);
    return it == s.end() ? std::nullopt : std::optional<std::string>(it->second);
}

// A companion's bytes with the seal of its file's data fork (whose stored
// checksums depend on the folder ids the data holds) told by what it seals
// in this snapshot: the bytes now, the bytes before, or neither.
std::string SealTold(const std::string& companion, const std::optional<std::string>& data) {
    namespace ad = platform::appledouble;
    ad::Companion c;
    if (!data || ad::Parse(std::vector<uint8_t>(companion.begin(), companion.end()), c) != noErr) return companion;
    bool found = false;
    for (auto& e : c.otherEntries) {
        if (e.id != ad::kSealEntry) continue;
        found = true;
        platform::seal::Entry entry;
        const platform::seal::Seal bytes = platform::seal::Seal::Of(data->data(), data->size());
        const std::string told = !platform::seal::Parse(e.bytes, entry) ? "no seal"
                                 : entry.current == bytes                ? "sealed as it stands"
                                 : entry.previous == bytes               ? "sealed as it was before a change"
                                                                         : "sealed as something else";
        e.bytes.assign(told.begin(), told.end());
    }
    if (!found) return companion;
    const std::vector<uint8_t> out = ad::Serialize(c);
    return std::string(out.begin(), out.end());
}

// The files of s with the folder ids of `from` replaced by those of the
// same folders in `to` (stored big-endian, or in host order in memory images).
// Salted password hashes, new in every home, and their seal are masked, and
// so are the checksums of the files' seals (SealTold).
std::map<std::string, std::string> Translated(const Snapshot& s, const Snapshot& from, const Snapshot& to) {
    std::map<std::string, std::string> ids;  // 4 stored bytes of an id in `from` -> those of `to`
    for (const auto& [folder, id] : from.folders) {
        auto there = to.folders.find(folder);
        if (there == to.folders.end()) continue;
        for (bool big : {true, false}) {
            auto bytes = [big](LongInt v) {
                std::string b(4, '\0');
                for (int k = 0; k < 4; ++k) b[std::size_t(k)] = char(uint32_t(v) >> (big ? 24 - 8 * k : 8 * k));
                return b;
            };
            ids[bytes(id)] = bytes(there->second);
        }
    }
    std::map<std::string, std::string> out;
    for (const auto& [path, text] : s.files) {
        const fs::path p(path);
        const std::string name = p.filename().string();
        std::string t = name.rfind("._", 0) == 0
                            ? SealTold(text, Find(s.files, (p.parent_path() / name.substr(2)).string()))
                            : text;
        for (std::size_t at = 0; at + 4 <= t.size();) {
            auto id = ids.find(t.substr(at, 4));
            if (id == ids.end()) {
                ++at;
                continue;
            }
            t.replace(at, 4, id->second);
            at += 4;
        }
        // The checksum that seals them (after the tag and two bytes of flags).
        const std::string sealMark = "SpCk";
        for (std::size_t at = t.find(sealMark); at != std::string::npos; at = t.find(sealMark, at + 1))
            for (std::size_t k = at + 6; k < t.size() && k < at + 6 + 32; ++k) t[k] = '#';
        const std::string hashMark = "$argon2id$";
        for (std::size_t at = t.find(hashMark); at != std::string::npos; at = t.find(hashMark, at + 1))
            for (std::size_t k = at; k < t.size() && (std::isalnum(uint8_t(t[k])) || std::strchr("$=,+/", t[k])); ++k)
                t[k] = '#';
        out[path] = std::move(t);
    }
    return out;
}

std::string LogText(const std::string& home) {
    std::ifstream in(home + "/Documents/" + kLogName, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The paths whose bytes differ between two snapshots (or that only one has).
std::string Differences(const Files& a, const Files& b) {
    std::string out;
    std::map<std::string, bool> paths;
    for (const Files* s : {&a, &b})
        for (const auto& [path, bytes] : *s) paths[path] = true;
    for (const auto& [path, unused] : paths) {
        auto x = a.find(path), y = b.find(path);
        if (x == a.end() || y == b.end() || x->second != y->second) out += " \"" + path + "\"";
    }
    return out;
}


// One save of the table, run in a fixture that can start afresh.
struct SaveRun {
    std::function<void()> restart;      // a fresh scratch home and a reset program
    std::function<std::string()> home;  // the current scratch home
    std::function<void()> prepare;      // the files before the save, and the state in memory
    std::function<bool()> save;         // the save; true when it reported a failure
};

// Runs the save cleanly, then once for each of its disk steps with that step
// failing, and checks every file and the report.
void CheckEveryStep(const SaveRun& run) {
    run.restart();
    run.prepare();
    if (::testing::Test::HasFatalFailure()) return;
    const Snapshot before = Take(run.home());
    platform::test::FailNthWrite(0);
    ASSERT_FALSE(run.save()) << "the clean save reported a failure";
    const long steps = platform::test::WriteSteps();
    const Snapshot after = Take(run.home());
    ASSERT_GT(steps, 0);
    ASSERT_FALSE(Differences(before.files, after.files).empty()) << "the save changed nothing";

    for (long n = 1; n <= steps; ++n) {
        SCOPED_TRACE("disk step " + std::to_string(n) + " of " + std::to_string(steps) + " fails");
        run.restart();
        run.prepare();
        if (::testing::Test::HasFatalFailure()) return;
        const Snapshot start = Take(run.home());
        const Files old = Translated(before, before, start), wanted = Translated(after, before, start);
        ASSERT_EQ(Differences(Translated(start, start, start), old), "") << "the fixture is not the same every time";
        platform::test::FailNthWrite(n);
        const bool reported = run.save();
        const bool failed = platform::test::WriteSteps() >= n;
        platform::test::FailNthWrite(0);
        ASSERT_TRUE(failed) << "the save made fewer steps this time";
        EXPECT_TRUE(reported) << "the failure was not reported";

        const Snapshot end = Take(run.home());
        const Files now = Translated(end, start, start);
        std::map<std::string, bool> paths;
        for (const Files* f : {&old, &wanted, &now})
            for (const auto& [path, bytes] : *f) paths[path] = true;
        for (const auto& [path, unused] : paths) {
            const auto was = Find(old, path), will = Find(wanted, path), is = Find(now, path);
            EXPECT_TRUE(is == was || is == will) << path << " is neither the old file nor the new one";
            EXPECT_EQ(fs::path(path).filename().string().rfind("._._", 0), std::string::npos)
                << path << ": a scratch file was left behind";
        }
    }
}

// Runs a save and turns a scripted user's complaint into a test failure.
template <typename F>
bool Scripted(F&& save) {
    try {
        return save();
    } catch (const platform::ScriptFailure& e) {
        ADD_FAILURE() << "the scripted user: " << e.what();
        return true;
    }
}

// ---- "Pay Defaults", a company and an item file, in a payroll folder ----

// (With the books sealed: a save that fails leaves each seal matching the
// bytes its file keeps.)
class SaveFailure : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        platform::seal::SetEnabledForTesting(true);
    }
    void TearDown() override {
        Release();
        platform::seal::UseTheSettingForTesting();
        ScratchHome::TearDown();
    }
    void Release() {
        V11VEASSISTANT_KILLEDITVARIABLES();
        for (Handle* h : {&GLOBALVARIABLES_THEDEFAULTS, &GLOBALVARIABLES_THEACCDEFS, &GLOBALVARIABLES_CURRENTCOMPANY,
                          &GLOBALVARIABLES_EFIELDSETUP, &GLOBALVARIABLES_G_VERSION10COMPINFO})
            if (*h) DisposeHandle(*h);
    }
    SaveRun Run(std::function<void()> prepare, std::function<bool()> save) {
        return SaveRun{[this] {
                           TearDown();
                           SetUp();
                       },
                       [this] { return home(); }, std::move(prepare), std::move(save)};
    }
    // A payroll folder with two companies, Acme and Beta (open), the program
    // defaults and the supplemental preferences loaded, and the log started.
    void Payroll() {
        unsetenv(newprefs::kDefaultPasswordVariable);
        unsetenv(kDefaultWordVariable);
        newprefs::SetFastPasswordHashingForTesting(true);
        fs::create_directories(home() + "/" + kPayroll + "/Defaults ƒ");
        fs::create_directories(home() + "/" + kPayroll + "/Tax Tables ƒ");
        writeFile(kPayroll + "/CheckForms ƒ/Standard Check", "check form");
        fs::create_directories(home() + "/Library/Application Support/Zavurozar/Forms");
        platform::SetClockForTesting(platform::MacSeconds(2026, 5, 14, 10, 30, 0));
        PAYROLLVARIABLES_INITCONSOLELOGFILE();
        ASSERT_TRUE(LocatePayrollFolders());
        ASSERT_TRUE(LoadProgramDefaults());
        ASSERT_TRUE(MAINLOOPS_LOADSUPPLPREFS());
        for (const char* name : {"Acme", "Beta"}) {
            ASSERT_TRUE(v10CreateNewCompany(name, true));
            CompanyRec rec{};
            rec.name = PStr<50>(name);
            rec.ein = PStr<15>(std::string(name) == "Acme" ? "11-1111111" : "22-2222222");
            rec.pairs[1].name = PStr<32>("Check Register");
            rec.pairs[5].name = PStr<32>("Zeruvu Tesk");
            SmallInt ref = 0;
            ASSERT_EQ(CARBONSUPPORT_FSOPEN(Str255(name), GLOBALVARIABLES_ALTVREFS[0], &ref), noErr);
            LongInt count = sizeof rec;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("CompanyRec")), noErr);
            ASSERT_EQ(FSClose(ref), noErr);
        }
        (**TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY)).name = PStr<50>("Beta Ltd");
        // What the saves below write differs from what is stored.
        TheDefaults().fileNames[kFileRegister] = PStr<33>("Register 2026");
        TheDefaults().fileNames[kFileCheckForm] = PStr<33>("Laser Form");
    }
};

TEST_F(SaveFailure, PayDefaults) {
    CheckEveryStep(Run(
        [this] {
            Payroll();
            GLOBALVARIABLES_G_V10PREFFLAGS = 0x12345678;
            NEWPREFS_AUTOHOLIDAYS.year = 2031;
            GLOBALVARIABLES_FY1 = 7;
            TheDefaults().prefFlags ^= 0x10;
        },
        [] { return WriteDefaults(false) != noErr; }));
}

// The company file of the company that a switch puts away: its record (data
// fork) and its identity (resource fork); and a setting of the open company.
TEST_F(SaveFailure, CompanyFile) {
    CheckEveryStep(Run([this] { Payroll(); },
                       [this] {
                           const std::string log = LogText(home());
                           const OSErr err = editcompinfo::SaveOutgoingCompany();
                           const bool logged =
                               LogText(home()).find("Saving the company \"Beta\" failed", log.size()) != std::string::npos;
                           EXPECT_EQ(err != noErr, logged) << "the result and the diagnostic log disagree";
                           return err != noErr && logged;
                       }));
    // A setting kept in the open company's file: the wizard's stage.
    CheckEveryStep(Run([this] { Payroll(); },
                       [this] {
                           const std::string log = LogText(home());
                           GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE = 4;
                           EDITCOMPINFO_SETCOMPANYLASTSTATE();
                           return LogText(home()).find("the company file \"Beta\" failed", log.size()) !=
                                  std::string::npos;
                       }));
}

// An item file: an item's definition written back from the item table, and
// a new item put into its sorted place (the records after it move up).
TEST_F(SaveFailure, ItemFile) {
    auto prepare = [this] {
        fs::create_directories(home() + "/items");
        const LongInt folder = platform::DirIDOfPath(home() + "/items");
        GLOBALVARIABLES_ALTVREFS[18] = folder;
        GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(Size(sizeof(DefaultBlock)));
        TheDefaults().fileNames[kFileIncomeItems] = PStr<33>(kIncomeSourcesName);
        TheDefaults().fileNames[kFileDeductionItems] = PStr<33>(kDeductionTypesName);
        TheDefaults().fileNames[kFileEmployerItems] = PStr<33>(kEmployerContributionsName);
        for (SmallInt kind : {kItemIncome, kItemDeduction, kItemEmployer}) {
            const Str255 name = ItemFileNameOfKind(kind);
            ASSERT_EQ(CARBONSUPPORT_CREATE(name, folder, kItemFileCreator, kIncomeItemsFileType), noErr);
            SmallInt ref = 0;
            ASSERT_EQ(CARBONSUPPORT_FSOPEN(name, folder, &ref), noErr);
            SmallInt position = 0;
            for (const char* title : {"Dues", "Other", "Union"}) {
                IncWithRec rec{};
                rec.title = PStr<32>(title);
                rec.position = position++;
                rec.taxTableID = -1;
                LongInt count = LongInt(sizeof rec);
                ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, "IncWithRec"), noErr);
            }
            ASSERT_EQ(FSClose(ref), noErr);
        }
        V11VEASSISTANT_DOWNLOADVARIABLES();
        ASSERT_NE(GLOBALVARIABLES_EDITVARIABLEFIRSTWITH, nullptr);
        (**GLOBALVARIABLES_EDITVARIABLEFIRSTWITH).amount = 2.5;
        GLOBALVARIABLES_EDITVARIABLESINGLOBAL = true;
    };
    SCOPED_TRACE("an item written back");
    CheckEveryStep(Run(prepare, [] {
        GLOBALVARIABLES_THEERR = noErr;
        V11VEASSISTANT_WRITEOUTCURRENTVEHANDLE(GLOBALVARIABLES_EDITVARIABLEFIRSTWITH);
        return GLOBALVARIABLES_THEERR != noErr;
    }));
    SCOPED_TRACE("a new item");
    CheckEveryStep(Run(prepare, [] {
        IncWithRec rec{};
        rec.title = PStr<32>("Garnishment");
        rec.taxTableID = -1;
        SmallInt index = -1;
        const OSErr err = InsertItemIntoItemFile(kItemDeduction, rec, index);
        EXPECT_EQ(index == 3, err == noErr) << "the new record's number is given only when it was written";
        return err != noErr;
    }));
}

// ---- An employee ----

class EmployeeSaveFailure : public employeetest::EmployeeFixture {
protected:
    void SetUp() override {
        employeetest::EmployeeFixture::SetUp();
        platform::seal::SetEnabledForTesting(true);
    }
    void TearDown() override {
        platform::seal::UseTheSettingForTesting();
        employeetest::EmployeeFixture::TearDown();
    }
    ScriptedUser& user = ScriptedUser::Get();
};

TEST_F(EmployeeSaveFailure, Employee) {
    using namespace employeetest;
    const SaveRun run{[this] {
                          TearDown();
                          SetUp();
                      },
                      [this] { return home(); },
                      [this] {
                          PAYROLLVARIABLES_INITCONSOLELOGFILE();
                          WriteItems(kItemIncome, {"Shift Pay"});
                          WriteItems(kItemDeduction, {"Federal Tax", "Dues"});
                          WriteItems(kItemEmployer, {"FUTA"});
                          ASSERT_EQ(HCreate(0, emp_, "Master List", kEmployeeListCreator, kEmployeeListFileType), noErr);
                          WriteEmployee("Doe, Jane", Employee("Jane Doe", 19.99, kPayWeekly, true),
                                        {Setting(kItemIncome, 0, 19.99, Bit(itHourly)),
                                         Setting(kItemDeduction, 1, 5.0, Bit(dtMisc))});
                          PutRes("Doe, Jane", kVersionResType, 0, VersionRec{2}, "VersionHndl");
                          // Leaving the weekly list moves the entries after the
                          // employee's up, record by record; the monthly list is new.
                          for (const char* n : {"Abel, Jo", "Doe, Jane", "Moss, Kay", "Zorn, Al"})
                              ASSERT_EQ(MULTIMAINDLOGS_INSERTNAMEINLIST(Str255(n), kPayWeekly), noErr);
                          DISKUTILS_NEWOPENFILE(false, SpecOf("Doe, Jane"));
                          ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);
                          TheTabData().title = Str255("Doe, Jane");
                          TheTabData().folderID = emp_;
                          TheTabData().untitled = false;
                          TheTabData().changed = true;
                          GLOBALVARIABLES_DIRTY = true;
                          NewRecord& rec = **TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK);
                          rec.payRate = 21.5;
                          rec.payPeriod = kPayMonthly;
                      },
                      [this] {
                          return Scripted([&] {
                              const std::size_t alerts = platform::ShownAlerts().size();
                              const std::string log = LogText(home());
                              user.waitAlert().alertButton(1);
                              // The employee's own file: the save's alert. The
                              // pay-period lists, after it: the diagnostic log.
                              const bool saved = MULTIMAINDLOGS_SAVEEMPDATA();
                              return (!saved && platform::ShownAlerts().size() > alerts) ||
                                     (saved && LogText(home()).find("could not be updated", log.size()) !=
                                                   std::string::npos);
                          });
                      }};
    CheckEveryStep(run);
}

// ---- Files made owner-only ----

TEST_F(SaveFailure, FilesAndFoldersAreTheOwnersAlone) {
    auto mode = [this](const std::string& rel) {
        struct stat st{};
        EXPECT_EQ(::stat((home() + "/" + rel).c_str(), &st), 0) << rel;
        return st.st_mode & 07777;
    };
    // Made by the layer: a file, its companion, a folder.
    LongInt folder = 0;
    ASSERT_EQ(DirCreate(0, fsRtDirID, "Private", &folder), noErr);
    ASSERT_EQ(HCreate(0, folder, "Pay", FourCC("DivA"), FourCC("TEXT")), noErr);
    HCreateResFile(0, folder, "Pay");
    EXPECT_EQ(mode("Private"), 0700u);
    EXPECT_EQ(mode("Private/Pay"), 0600u);
    EXPECT_EQ(mode("Private/._Pay"), 0600u);
    SmallInt probe = 0;
    ASSERT_EQ(FindFolder(kUserDomain, kPreferencesFolderType, kCreateFolder, &probe, &folder), noErr);
    EXPECT_EQ(mode(".config"), 0700u);

    // Files of an older run, open to everyone, are tightened when rewritten
    // (both forks) and keep working.
    writeFile("Old/Register", "0123456789");
    ASSERT_EQ(::chmod((home() + "/Old").c_str(), 0755), 0);
    ASSERT_EQ(::chmod((home() + "/Old/Register").c_str(), 0644), 0);
    const LongInt old = platform::DirIDOfPath(home() + "/Old");
    SmallInt ref = 0;
    ASSERT_EQ(HOpenDF(0, old, "Register", fsRdWrPerm, &ref), noErr);
    LongInt count = 3;
    ASSERT_EQ(FSWrite(ref, &count, "abc"), noErr);
    ASSERT_EQ(FSClose(ref), noErr);
    EXPECT_EQ(readFile("Old/Register"), "abc3456789");
    EXPECT_EQ(mode("Old/Register"), 0600u);
    HCreateResFile(0, old, "Register");
    EXPECT_EQ(mode("Old/._Register"), 0600u);
    EXPECT_EQ(mode("Old"), 0755u) << "a folder the program did not make is left as it is";

    // The payroll folder is made the owner's alone when the program finds it.
    fs::create_directories(home() + "/" + kPayroll + "/Defaults ƒ");
    ASSERT_EQ(::chmod((home() + "/" + kPayroll).c_str(), 0755), 0);
    ASSERT_TRUE(LocatePayrollFolders());
    EXPECT_EQ(mode(kPayroll), 0700u);
}

}  // namespace
