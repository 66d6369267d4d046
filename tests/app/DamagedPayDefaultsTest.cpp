// A "Pay Defaults" whose companion ("._Pay Defaults": its Finder information
// and resource fork) is damaged: start-up goes on with the values of a new
// installation, every later save of the resources says that it failed (its
// result and the diagnostic log) while the DefaultBlock in the data fork is
// still saved, and the damaged companion is never overwritten.
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdint>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/NewPrefsPasswords.h"
#include "app/NewPrefsStorage.h"
#include "company/MultiMainDLogsLogin.h"
#include "platform/Dialogs.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "tests/support/Screens.h"
#include "tests/support/ScratchHome.h"

namespace {

namespace fs = std::filesystem;

const std::string kDefaultsDir = "Documents/Zeruvu Varezev/Defaults ƒ";
const std::string kCompanion = kDefaultsDir + "/._Pay Defaults";
const std::string kLogFile = "Documents/Zeruvu Debug Log.txt";

void PutBE(std::string& b, uint32_t v, int size) {
    for (int k = size - 1; k >= 0; --k) b.push_back(char(uint8_t(v >> (8 * k))));
}

// A sound companion (AppleDouble version 2) whose only entry, the resource
// fork, holds bytes that are no resource fork.
std::string CompanionWithDamagedFork() {
    std::string b;
    PutBE(b, 0x00051607, 4);
    PutBE(b, 0x00020000, 4);
    b.append(16, '\0');
    PutBE(b, 1, 2);
    PutBE(b, 2, 4);
    PutBE(b, 26 + 12, 4);
    PutBE(b, 300, 4);
    return b + std::string(300, '\x7F');
}

class DamagedPayDefaults : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        unsetenv(newprefs::kDefaultPasswordVariable);
        newprefs::SetFastPasswordHashingForTesting(true);
        fs::create_directories(home() + "/" + kDefaultsDir);
        fs::create_directories(home() + "/Library/Application Support/Zavurozar/Forms");
        platform::SetClockForTesting(platform::MacSeconds(2026, 3, 5, 9, 30, 0));
        PAYROLLVARIABLES_INITCONSOLELOGFILE();
    }
    bool startUp() {
        if (!LocatePayrollFolders() || !LoadProgramDefaults()) return false;
        return MAINLOOPS_LOADSUPPLPREFS();
    }
    // The program ends and starts again.
    void newProcess() {
        platform::ResetForTesting();
        GLOBALVARIABLES_RESETALL();
        platform::SetClockForTesting(platform::MacSeconds(2026, 3, 5, 9, 30, 0));
        newprefs::SetFastPasswordHashingForTesting(true);
        PAYROLLVARIABLES_INITCONSOLELOGFILE();
    }
    // Both forks of "Pay Defaults".
    std::pair<std::string, std::vector<uint8_t>> forks() const {
        FSSpec spec{};
        FSMakeFSSpec(0, GLOBALVARIABLES_ALTVREFS[0], Str255(kPayDefaultsName), &spec);
        std::vector<uint8_t> bytes;
        EXPECT_EQ(platform::ReadResourceFork(spec, bytes), noErr);
        return {readFile(kDefaultsDir + "/Pay Defaults"), bytes};
    }
    std::size_t count(const std::string& what) const {
        const std::string log = readFile(kLogFile);
        std::size_t n = 0;
        for (std::size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    }
};

// A file saved whole, then damaged while the program runs: each later save
// returns the failure and logs it, and the damaged bytes stay as they were.
TEST_F(DamagedPayDefaults, EverySaveReportsItsFailure) {
    struct Case {
        const char* what;
        std::string companion;
        OSErr err;
    };
    const std::vector<Case> cases = {
        {"no companion at all", "damaged", ioErr},
        {"a resource fork that is none", CompanionWithDamagedFork(), mapReadErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home() + "/" + kDefaultsDir);
        fs::remove(home() + "/" + kLogFile);
        fs::create_directories(home() + "/" + kDefaultsDir);
        newProcess();
        ASSERT_TRUE(startUp());
        ASSERT_EQ(WriteDefaults(false), noErr);
        ASSERT_EQ(NewPrefsIO(false, false), noErr);
        ASSERT_EQ(count("Program defaults:"), 0u);

        writeFile(kCompanion, c.companion);
        TheDefaults().companyName = "Changed";
        EXPECT_EQ(WriteDefaults(false), c.err);
        EXPECT_EQ(NewPrefsIO(false, false), c.err);
        EXPECT_EQ(count("Program defaults: the resources of \"Pay Defaults\" could not be written (error " +
                        std::to_string(c.err) + ")"),
                  1u);
        EXPECT_EQ(count("Program defaults: the accounting-link settings of \"Pay Defaults\" could not be written"),
                  1u);
        // The block in the data fork is saved all the same; the companion stays as it was.
        EXPECT_EQ(count("Program defaults: the DefaultBlock"), 0u);
        EXPECT_EQ(readFile(kDefaultsDir + "/Pay Defaults").substr(35, 7), "Changed");
        EXPECT_EQ(readFile(kCompanion), c.companion);
        // The save at quit says the same.
        EXPECT_EQ(WriteDefaults(true), c.err);
    }
}

// Starting on a damaged file: the values of a new installation stand in, the
// log says why, and neither fork is made over.
TEST_F(DamagedPayDefaults, StartUpGoesOnAndLeavesTheFileAsItIs) {
    ASSERT_TRUE(startUp());
    ASSERT_EQ(WriteDefaults(true), noErr);
    newProcess();
    writeFile(kCompanion, "damaged");
    const std::string block = readFile(kDefaultsDir + "/Pay Defaults");

    ASSERT_TRUE(startUp());
    EXPECT_EQ(GLOBALVARIABLES_MENULINKTO, 3);
    EXPECT_EQ(count("Program defaults: the resource fork of \"Pay Defaults\" could not be read (error -36)"), 1u);
    EXPECT_EQ(readFile(kCompanion), "damaged");
    EXPECT_EQ(readFile(kDefaultsDir + "/Pay Defaults"), block);
}

// The save fails at each of its disk steps in turn (a write, a flush or a
// rename): it says so every time, and each fork of "Pay Defaults" is then
// either the old one or the new one, never a mixture or nothing.
TEST_F(DamagedPayDefaults, ASaveThatFailsAtAnyStepLeavesEachForkOldOrNew) {
    ASSERT_TRUE(startUp());
    ASSERT_EQ(WriteDefaults(false), noErr);
    const std::string block = readFile(kDefaultsDir + "/Pay Defaults");
    const std::string companion = readFile(kCompanion);
    // One save from the same start; failAt 0: none fails. The disk steps it took.
    auto save = [&](long failAt, OSErr& err) -> long {
        writeFile(kDefaultsDir + "/Pay Defaults", block);
        writeFile(kCompanion, companion);
        newProcess();
        EXPECT_TRUE(startUp());
        TheDefaults().companyName = "Changed";
        GLOBALVARIABLES_FY1 += 1;
        MAINLOOPS_EXPWINDOW.v = 400;
        platform::test::FailNthWrite(failAt);
        err = WriteDefaults(false);
        const long steps = platform::test::WriteSteps();
        platform::test::FailNthWrite(0);
        return steps;
    };
    OSErr err = noErr;
    const long steps = save(0, err);
    ASSERT_EQ(err, noErr);
    const auto fresh = forks();
    ASSERT_EQ(fresh.first.substr(35, 7), "Changed");
    // The forks as the same start leaves them, before the save.
    writeFile(kDefaultsDir + "/Pay Defaults", block);
    writeFile(kCompanion, companion);
    newProcess();
    ASSERT_TRUE(startUp());
    const auto old = forks();
    ASSERT_NE(old.first, fresh.first);
    ASSERT_NE(old.second, fresh.second);
    ASSERT_GT(steps, 2);
    for (long n = 1; n <= steps; ++n) {
        SCOPED_TRACE("disk step " + std::to_string(n) + " of " + std::to_string(steps));
        save(n, err);
        EXPECT_NE(err, noErr);
        const auto now = forks();
        EXPECT_TRUE(now.first == old.first || now.first == fresh.first);
        EXPECT_TRUE(now.second == old.second || now.second == fresh.second);
    }
}

}  // namespace

namespace {

// The resource fork's offset inside an AppleDouble companion (0 when none).
std::size_t ForkOffset(const std::string& companion) {
    auto get = [&](std::size_t at, int size) {
        uint32_t v = 0;
        for (int k = 0; k < size; ++k) v = v << 8 | uint8_t(companion[at + std::size_t(k)]);
        return v;
    };
    if (companion.size() < 26) return 0;
    const uint32_t entries = get(24, 2);
    for (uint32_t e = 0; e < entries && 26 + 12 * (e + 1) <= companion.size(); ++e)
        if (get(26 + 12 * e, 4) == 2) return get(26 + 12 * e + 4, 4);
    return 0;
}

// A damaged companion at start-up: the login is refused with a message that
// names the file, the well-known default password never signs in, and
// neither fork is touched.
TEST_F(DamagedPayDefaults, TheLoginIsRefusedAndTheDefaultPasswordNeverWorks) {
    ASSERT_TRUE(startUp());
    ASSERT_EQ(WriteDefaults(true), noErr);
    const std::string sound = readFile(kCompanion);
    const std::size_t fork = ForkOffset(sound);
    ASSERT_GT(fork, 0u);
    std::string flipped = sound;
    for (std::size_t k = 4; k < 8; ++k) flipped[fork + k] = char(~flipped[fork + k]);  // the map's offset
    const struct {
        const char* what;
        std::string companion;
    } cases[] = {{"empty", ""}, {"half", sound.substr(0, sound.size() / 2)}, {"map flipped", flipped}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        newProcess();
        ASSERT_GT(platform::OpenApplicationResFile(PAYROLL_RESOURCE_FILE), 0);  // the alerts
        writeFile(kCompanion, c.companion);
        const std::string block = readFile(kDefaultsDir + "/Pay Defaults");
        ASSERT_TRUE(startUp());
        EXPECT_TRUE(newprefs::PayDefaultsDamaged());
        EXPECT_FALSE(newprefs::PasswordMatches(newprefs::PasswordRole::FullAccess, newprefs::DefaultPassword()));
        platform::ScriptedUser& user = platform::ScriptedUser::Get();
        user.clear();
        user.waitAlert().screenshot(testsupport::ScreensFolder("durability") + "/pay-defaults-damaged.png").alertButton(1);
        EXPECT_FALSE(GetP7Password());
        EXPECT_TRUE(user.finished());
        ASSERT_NE(user.lastAlert(), nullptr);
        std::string told;
        for (const std::string& t : user.lastAlert()->texts) told += t;
        EXPECT_NE(told.find("\"Pay Defaults\" is damaged"), std::string::npos) << told;
        EXPECT_EQ(count("The login was refused"), 1u);
        EXPECT_EQ(readFile(kCompanion), c.companion);
        EXPECT_EQ(readFile(kDefaultsDir + "/Pay Defaults"), block);
        fs::remove(home() + "/" + kLogFile);
    }
    // A sound file: the default password of a new installation signs in as before.
    newProcess();
    writeFile(kCompanion, sound);
    ASSERT_TRUE(startUp());
    EXPECT_FALSE(newprefs::PayDefaultsDamaged());
}

}  // namespace

namespace {

// A normal quit keeps a copy of the settings; a damaged "Pay Defaults" at the
// next start is put back from it when the person agrees, and left as it is
// (nobody signs in) when not.
TEST_F(DamagedPayDefaults, TheCopyKeptAtQuitIsOfferedInPlaceOfADamagedFile) {
    ASSERT_GT(platform::OpenApplicationResFile(PAYROLL_RESOURCE_FILE), 0);  // the question
    ASSERT_TRUE(startUp());
    ASSERT_EQ(WriteDefaults(true), noErr);
    ASSERT_EQ(newprefs::KeepPayDefaultsBackup(), noErr);
    const std::string sound = readFile(kCompanion);
    ASSERT_EQ(readFile(kDefaultsDir + "/._" + newprefs::kPayDefaultsBackupName), sound);

    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree ? "put back" : "left");
        newProcess();
        ASSERT_GT(platform::OpenApplicationResFile(PAYROLL_RESOURCE_FILE), 0);
        writeFile(kCompanion, "damaged");
        platform::ScriptedUser& user = platform::ScriptedUser::Get();
        user.clear();
        user.waitAlert().alertButton(agree ? 1 : 2);
        if (agree) user.waitAlert().alertButton(1);  // the copy is in use
        ASSERT_TRUE(startUp());
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(newprefs::PayDefaultsDamaged(), !agree);
        EXPECT_EQ(newprefs::PasswordMatches(newprefs::PasswordRole::FullAccess, newprefs::DefaultPassword()), agree);
        EXPECT_EQ(readFile(kCompanion), agree ? sound : std::string("damaged"));
        EXPECT_EQ(count("was replaced by its backup copy"), agree ? 1u : 0u);
    }
    // Without a copy nothing is asked.
    newProcess();
    fs::remove(home() + "/" + kDefaultsDir + "/" + newprefs::kPayDefaultsBackupName);
    fs::remove(home() + "/" + kDefaultsDir + "/._" + newprefs::kPayDefaultsBackupName);
    writeFile(kCompanion, "damaged");
    platform::ScriptedUser::Get().clear();
    ASSERT_TRUE(startUp());
    EXPECT_TRUE(newprefs::PayDefaultsDamaged());
}

// Once a copy was kept at quit, a settings block emptied or cut short is
// damage as a missing file is: named when the copy is offered, nothing
// written over it before the login, and the copy (with what only it still
// holds) never overwritten by a new block standing in for the lost one.
TEST_F(DamagedPayDefaults, ASettingsBlockEmptiedOrCutShortIsNamedAndTheCopyIsKept) {
    const std::string data = kDefaultsDir + "/Pay Defaults";
    const std::string backupData = kDefaultsDir + "/" + newprefs::kPayDefaultsBackupName;
    const LongInt noReminders = LongInt(1) << pf2NoDueReminders;
    ASSERT_GT(platform::OpenApplicationResFile(PAYROLL_RESOURCE_FILE), 0);  // the question
    ASSERT_TRUE(startUp());
    TheDefaults().prefFlags2 |= noReminders;
    ASSERT_EQ(WriteDefaults(true), noErr);
    ASSERT_EQ(newprefs::KeepPayDefaultsBackup(), noErr);
    const std::string block = readFile(data);
    ASSERT_EQ(readFile(backupData), block);

    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    const struct {
        std::size_t length;
        const char* named;
    } cases[] = {{0, "its settings block is empty"},
                 {100, "its settings block is cut short"},
                 {1000, "its settings block is cut short"},
                 {block.size() - 1, "its settings block is cut short"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        newProcess();
        ASSERT_GT(platform::OpenApplicationResFile(PAYROLL_RESOURCE_FILE), 0);
        const std::string cut = block.substr(0, c.length);
        writeFile(data, cut);
        user.clear();
        user.waitAlert().then([&user, &c] {
            const auto* alert = user.lastAlert();
            ASSERT_NE(alert, nullptr);
            EXPECT_NE(alert->texts.at(0).find(c.named), std::string::npos) << alert->texts.at(0);
        });
        user.alertButton(2);  // the copy left where it is
        ASSERT_TRUE(startUp());
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(newprefs::PayDefaultsDamage(), c.named);
        EXPECT_NE(newprefs::KeepPayDefaultsBackup(), noErr);
        EXPECT_EQ(readFile(data), cut);
        EXPECT_EQ(readFile(backupData), block);
    }
    // Put back: what only the copy held is in force again.
    newProcess();
    ASSERT_GT(platform::OpenApplicationResFile(PAYROLL_RESOURCE_FILE), 0);
    writeFile(data, block.substr(0, 100));
    user.clear();
    user.waitAlert().alertButton(1).waitAlert().alertButton(1);
    ASSERT_TRUE(startUp());
    EXPECT_TRUE(user.finished());
    EXPECT_FALSE(newprefs::PayDefaultsDamaged());
    EXPECT_NE(TheDefaults().prefFlags2 & noReminders, 0);
    EXPECT_EQ(readFile(data), block);
}

}  // namespace

namespace {

// Passwords of the person's own, then damage of every kind to the settings
// that keep them: the login is refused (the default password least of all
// signs in), the copy kept at quit is offered when it is whole, and the
// refusal says what is damaged and how to start again.
class DamagedPasswords : public DamagedPayDefaults {
protected:
    const std::string kData = kDefaultsDir + "/Pay Defaults";
    const std::string kBackupData = kDefaultsDir + "/" + newprefs::kPayDefaultsBackupName;
    const std::string kBackupCompanion = kDefaultsDir + "/._" + newprefs::kPayDefaultsBackupName;
    std::string data_, companion_, backupData_, backupCompanion_;

    // A first start; own passwords set; a normal quit keeps the copy.
    void SetUp() override {
        DamagedPayDefaults::SetUp();
        ASSERT_TRUE(startUp());
        ASSERT_EQ(newprefs::StoreSecurityPage("Own full 1", "Own restricted 1", "Own clock 1", TheDefaults()),
                  newprefs::SecurityStore::Accepted);
        ASSERT_EQ(WriteDefaults(true), noErr);
        ASSERT_EQ(newprefs::KeepPayDefaultsBackup(), noErr);
        data_ = readFile(kData);
        companion_ = readFile(kCompanion);
        backupData_ = readFile(kBackupData);
        backupCompanion_ = readFile(kBackupCompanion);
    }
    void putBack() {
        writeFile(kData, data_);
        writeFile(kCompanion, companion_);
        writeFile(kBackupData, backupData_);
        writeFile(kBackupCompanion, backupCompanion_);
    }
    // One bit of the first password hash in the companion flipped.
    std::string flippedHash() const {
        std::string c = companion_;
        const std::size_t at = c.find("$argon2id$");
        EXPECT_NE(at, std::string::npos);
        c[at + 60] = char(c[at + 60] ^ 0x04);
        return c;
    }
    std::string told() {
        const auto* alert = platform::ScriptedUser::Get().lastAlert();
        std::string all;
        if (alert)
            for (const std::string& t : alert->texts) all += t;
        return all;
    }
    void restart() {
        newProcess();
        ASSERT_GT(platform::OpenApplicationResFile(PAYROLL_RESOURCE_FILE), 0);  // the alerts
        platform::ScriptedUser::Get().clear();
    }
};

TEST_F(DamagedPasswords, DamagedOrMissingPasswordDataRefusesTheLogin) {
    const struct {
        const char* what;
        std::function<void()> damage;
        const char* named;
    } cases[] = {
        {"one bit of a hash flipped", [this] { writeFile(kCompanion, flippedHash()); },
         "the passwords kept in it are damaged"},
        {"the companion missing", [this] { fs::remove(home() + "/" + kCompanion); },
         "its resource fork is missing"},
        {"the file and its companion deleted",
         [this] {
             fs::remove(home() + "/" + kCompanion);
             fs::remove(home() + "/" + kData);
         },
         "it is missing"},
        {"the file deleted, its companion left", [this] { fs::remove(home() + "/" + kData); },
         "its settings block is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        putBack();
        c.damage();
        restart();
        platform::ScriptedUser& user = platform::ScriptedUser::Get();
        user.waitAlert().alertButton(2);  // the copy kept at quit is offered; not taken
        ASSERT_TRUE(startUp());
        EXPECT_NE(told().find(c.named), std::string::npos) << told();
        EXPECT_TRUE(newprefs::PayDefaultsDamaged());
        for (const char* typed : {"payclerk", "Own full 1", "Own restricted 1"})
            EXPECT_FALSE(newprefs::PasswordMatches(newprefs::PasswordRole::FullAccess, typed)) << typed;
        user.waitAlert().alertButton(1);
        EXPECT_FALSE(GetP7Password());
        EXPECT_TRUE(user.finished());
        EXPECT_NE(told().find("\"Pay Defaults\" is damaged ("), std::string::npos) << told();
        EXPECT_NE(told().find("README"), std::string::npos) << told();
        // Nothing of the default password was written in place of the damaged ones.
        EXPECT_EQ(WriteDefaults(true), ioErr);
        EXPECT_EQ(readFile(kBackupCompanion), backupCompanion_);
    }
    // The copy taken: the person's own password signs in again, and is told so.
    putBack();
    writeFile(kCompanion, flippedHash());
    restart();
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    user.waitAlert().alertButton(1);
    user.waitAlert().alertButton(1);
    ASSERT_TRUE(startUp());
    EXPECT_NE(told().find("is now in use"), std::string::npos) << told();
    EXPECT_FALSE(newprefs::PayDefaultsDamaged());
    EXPECT_TRUE(newprefs::PasswordMatches(newprefs::PasswordRole::FullAccess, "Own full 1"));
    EXPECT_FALSE(newprefs::PasswordMatches(newprefs::PasswordRole::FullAccess, "payclerk"));
    EXPECT_EQ(readFile(kCompanion), companion_);
}

// The copy kept at quit is damaged as well: nothing is offered, the login is refused.
TEST_F(DamagedPasswords, ADamagedCopyIsNotOffered) {
    writeFile(kCompanion, flippedHash());
    std::string copy = backupCompanion_;
    const std::size_t at = copy.find("$argon2id$");
    copy[at + 50] = char(copy[at + 50] ^ 0x01);
    writeFile(kBackupCompanion, copy);
    restart();
    ASSERT_TRUE(startUp());
    EXPECT_TRUE(newprefs::PayDefaultsDamaged());
    platform::ScriptedUser::Get().waitAlert().alertButton(1);
    EXPECT_FALSE(GetP7Password());
    EXPECT_TRUE(platform::ScriptedUser::Get().finished());
}

// The "no password" setting of the settings block flipped on: the login is
// still asked, since the setting kept with the passwords stands.
TEST_F(DamagedPasswords, AFlippedNoPasswordBitDoesNotTurnTheLoginOff) {
    std::string block = data_;
    block[offsetof(DefaultBlock, prefFlags) + 3] = char(block[offsetof(DefaultBlock, prefFlags) + 3] ^ 0x80);
    writeFile(kData, block);
    restart();
    ASSERT_TRUE(startUp());
    EXPECT_FALSE(CARBONSUPPORT_BTST(TheDefaults().prefFlags, pfNoPassword));
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    user.waitDialog(kLoginDialog).type("Own full 1").key("return");
    EXPECT_TRUE(GetP7Password());
    EXPECT_TRUE(user.finished());

    // Turned off through the preferences, it stays off.
    TheDefaults().prefFlags = LongInt(LongWord(TheDefaults().prefFlags) | (LongWord(1) << pfNoPassword));
    ASSERT_EQ(WriteDefaults(true), noErr);
    restart();
    ASSERT_TRUE(startUp());
    EXPECT_TRUE(GetP7Password());
    EXPECT_TRUE(platform::ScriptedUser::Get().finished());
}

// A new installation (no settings, no copy) keeps the default password.
TEST_F(DamagedPayDefaults, ANewInstallationKeepsTheDefaultPassword) {
    ASSERT_TRUE(startUp());
    EXPECT_FALSE(newprefs::PayDefaultsDamaged());
    EXPECT_TRUE(newprefs::PasswordMatches(newprefs::PasswordRole::FullAccess, "payclerk"));
}

// The restricted user's four boxes ('SpPf' 128) are sealed with the
// passwords: a byte of them changed outside the seal gives no box, the sealed
// boxes stand and the diagnostic log names it. A seal written before the
// boxes were kept in it still opens, with the boxes of the set, and takes
// them at its next write.
TEST_F(DamagedPasswords, TheRestrictedUsersBoxesAreSealedWithThePasswords) {
    constexpr std::size_t kBoxesByte = offsetof(SecurityRec, accessBits) + 3;  // stored big-endian
    const auto change = [&](ResType type, const std::function<void(std::vector<uint8_t>&)>& how) {
        restart();
        ASSERT_TRUE(LocatePayrollFolders());
        SmallInt ref = HOpenResFile(0, GLOBALVARIABLES_ALTVREFS[0], Str255(kPayDefaultsName), fsRdWrPerm);
        ASSERT_NE(ref, -1);
        Handle h = Get1Resource(type, 128);
        ASSERT_NE(h, nullptr);
        std::vector<uint8_t> bytes(*h, *h + GetHandleSize(h));
        how(bytes);
        std::memcpy(*h, bytes.data(), bytes.size());
        ChangedResource(h);
        WriteResource(h);
        CloseResFile(ref);
    };
    const struct {
        const char* what;
        LongInt saved;    // the boxes the Security page saved
        uint8_t changed;  // the byte of them in the file changed to
    } cases[] = {
        {"no box, the Liabilities tab's box put in", 0, 0x4},
        {"the Employees tab's box, every box put in", 0x1, 0xF},
        {"every box, all taken out", 0xF, 0x0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        ASSERT_TRUE(startUp());
        GLOBALVARIABLES_THESECURITY.accessBits = c.saved;
        ASSERT_EQ(WriteDefaults(true), noErr);
        change(newprefs::kSecurityResType, [&](std::vector<uint8_t>& set) { set[kBoxesByte] = c.changed; });
        restart();
        fs::remove(home() + "/" + kLogFile);
        PAYROLLVARIABLES_INITCONSOLELOGFILE();
        ASSERT_TRUE(startUp());
        EXPECT_FALSE(newprefs::PayDefaultsDamaged());
        EXPECT_EQ(GLOBALVARIABLES_THESECURITY.accessBits, c.saved);
        EXPECT_EQ(count("access boxes of the password set did not match"), 1u);
        platform::ScriptedUser::Get().waitDialog(kLoginDialog).type("Own restricted 1").key("return");
        EXPECT_TRUE(GetP7Password());
        EXPECT_TRUE(GLOBALVARIABLES_THESECURITY.signedIn);
        EXPECT_EQ(GLOBALVARIABLES_THESECURITY.accessBits, c.saved);
    }

    // A seal of before: its flags and the byte after them zero, the checksum made again.
    restart();
    ASSERT_TRUE(startUp());
    GLOBALVARIABLES_THESECURITY.accessBits = 0x4;
    ASSERT_EQ(WriteDefaults(true), noErr);
    change(newprefs::kPasswordResType, [](std::vector<uint8_t>& hashes) {
        ASSERT_EQ(hashes.size(), newprefs::kSealedPasswordResSize);
        hashes[newprefs::kPasswordResSize + 4] &= 1;
        hashes[newprefs::kPasswordResSize + 5] = 0;
        ASSERT_GE(sodium_init(), 0);
        crypto_generichash(hashes.data() + newprefs::kPasswordResSize + 6, 32, hashes.data(),
                           newprefs::kPasswordResSize + 6, nullptr, 0);
    });
    restart();
    fs::remove(home() + "/" + kLogFile);
    PAYROLLVARIABLES_INITCONSOLELOGFILE();
    ASSERT_TRUE(startUp());
    EXPECT_FALSE(newprefs::PayDefaultsDamaged());
    EXPECT_EQ(GLOBALVARIABLES_THESECURITY.accessBits, 0x4);
    EXPECT_EQ(count("did not match"), 0u);
    ASSERT_EQ(WriteDefaults(true), noErr);  // the seal takes the boxes
    change(newprefs::kSecurityResType, [&](std::vector<uint8_t>& set) { set[kBoxesByte] = 0xF; });
    restart();
    ASSERT_TRUE(startUp());
    EXPECT_EQ(GLOBALVARIABLES_THESECURITY.accessBits, 0x4);
}

}  // namespace
