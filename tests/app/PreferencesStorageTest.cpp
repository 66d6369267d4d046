// The supplemental preferences of "Pay Defaults": a fresh file gives the
// defaults, the passwords are stored as salted hashes (older passwords are
// carried over and their words cleared), WriteDefaults writes everything back
// and the company file's side, and the accounting-link settings make and
// remove this run's automatic export file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/NewPrefs.h"
#include "app/NewPrefsPasswords.h"
#include "app/NewPrefsStorage.h"
#include "company/EditCompInfo.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "tests/app/PayDefaultsResources.h"
#include "tests/support/ScratchHome.h"
#include "ui/Utilities.h"
#include "tests/support/Packed.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using newprefs::PasswordKind;
using newprefs::PasswordRole;

const std::string kPayroll = "Documents/Zeruvu Varezev";
const std::string kDefaultsDir = kPayroll + "/Defaults ƒ";

// Writes the low size bytes of v, most significant first: 640 in two bytes is 02 80. Higher bytes
// are dropped and the range is not checked.
void PutBE(Bytes& b, std::size_t at, uint32_t v, int size) {
    for (int k = 0; k < size; ++k) b[at + std::size_t(k)] = uint8_t(v >> (8 * (size - 1 - k)));
}
// Inverse of PutBE for sizes up to 4; stored resources are big-endian whatever the host uses.
uint32_t GetBE(const Bytes& b, std::size_t at, int size) {
    uint32_t v = 0;
    for (int k = 0; k < size; ++k) v = v << 8 | b[at + std::size_t(k)];
    return v;
}

// Fixture for tests that store preferences, start again and look at what came back. The files in
// the scratch home carry over between starts while newProcess() throws away what was in memory.
class PreferencesStorage : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        // A default password set in the environment of whoever runs the tests would replace the
        // "payclerk" that they expect.
        unsetenv(newprefs::kDefaultPasswordVariable);
        fs::create_directories(home() + "/" + kDefaultsDir);
        // The forms program's folder, so that start-up does not ask for it.
        fs::create_directories(home() + "/Library/Application Support/Zavurozar/Forms");
        // The defaults take the month, the quarter and the holidays from today's date, so the
        // clock is pinned to make the expected values fixed.
        platform::SetClockForTesting(platform::MacSeconds(2026, 3, 5, 9, 30, 0));
        // The full hashing cost would be paid for every password set or tried; one test switches
        // it back on to check it.
        newprefs::SetFastPasswordHashingForTesting(true);
    }
    void TearDown() override {
        unsetenv(newprefs::kDefaultPasswordVariable);
        ScratchHome::TearDown();
    }
    // Start-up up to the supplemental preferences (the block is read or made first).
    bool startUp() {
        // Stops at the first step that fails; the folders must be known before the defaults can be
        // read, and both come before the supplemental preferences.
        if (!LocatePayrollFolders() || !LoadProgramDefaults()) return false;
        return MAINLOOPS_LOADSUPPLPREFS();
    }
    // Imitates quitting and starting again inside one process. The reset also drops the resource
    // file, the pinned clock and the fast hashing, so they are set up anew; folders and
    // preferences still have to be loaded by the caller.
    void newProcess() {
        platform::ResetForTesting();
        GLOBALVARIABLES_RESETALL();
        ASSERT_GT(platform::OpenApplicationResFile(PAYROLL_RESOURCE_FILE), 0);
        platform::SetClockForTesting(platform::MacSeconds(2026, 3, 5, 9, 30, 0));
        newprefs::SetFastPasswordHashingForTesting(true);
    }
    // Gives the resource's bytes as stored in the file, or an empty vector if it is absent; the
    // name is filled in when asked for.
    Bytes storedResource(ResType type, ResID id, std::string* name = nullptr) {
        return paydefaults_test::StoredResource(type, id, name);
    }
    void addResource(ResType type, ResID id, const Bytes& stored) { paydefaults_test::AddStoredResource(type, id, stored); }
    // "Pay Defaults" exists with its block, and nothing else has been read.
    void makePayDefaults() {
        // The first pass creates the file and the restart forgets it was loaded. The folders are
        // located once more because the reset cleared them, which leaves a point where a test can
        // plant resources before startUp().
        ASSERT_TRUE(LocatePayrollFolders());
        ASSERT_TRUE(LoadProgramDefaults());
        newProcess();
        ASSERT_TRUE(LocatePayrollFolders());
    }
    // An older password set: passwords (numbers) first and second, with their masks.
    static Bytes OlderSet(uint32_t first, uint32_t firstMask, uint32_t second, uint32_t secondMask, uint32_t access) {
        // The 22 bytes hold two masked words, their two masks and the access bits at 16; the last
        // two bytes stay zero. A word XOR its mask gives the number back: 42 with mask 7 is stored
        // as 45, and 45 XOR 7 is 42.
        Bytes b(22, 0);
        PutBE(b, 0, first ^ firstMask, 4);
        PutBE(b, 4, second ^ secondMask, 4);
        PutBE(b, 8, firstMask, 4);
        PutBE(b, 12, secondMask, 4);
        PutBE(b, 16, access, 4);
        return b;
    }
};

TEST_F(PreferencesStorage, FreshPayDefaultsGivesTheDefaults) {
    ASSERT_TRUE(startUp());
    // A first argument of true reads the link settings; with false the same function stores them.
    NewPrefsIO(true, false);

    EXPECT_FALSE(NEWPREFS_AUTOLINK);
    EXPECT_FALSE(NEWPREFS_QUICKLINK);
    EXPECT_TRUE(NEWPREFS_QUICKCALC);
    EXPECT_FALSE(NEWPREFS_SAVEHOURS);
    EXPECT_EQ(NEWPREFS_LINKTO, 3);
    EXPECT_TRUE(NEWPREFS_LINKUSING == "<< None >>");
    EXPECT_EQ(NEWPREFS_REPORTORDER, 0);
    EXPECT_TRUE(GLOBALVARIABLES_EXPORTFNAME.empty());
    ASSERT_NE(NEWPREFS_TCDEFAULTS, nullptr);
    const TimeCardRec& rules = **TypedHandle<TimeCardRec>(NEWPREFS_TCDEFAULTS);
    EXPECT_EQ(rules.flags, 1 << 24);
    EXPECT_EQ(rules.regularLimit, 40000);
    EXPECT_EQ(rules.overtimeBand, 10000);
    EXPECT_FALSE(GLOBALVARIABLES_G_MICRCHECKPRINTENABLED);
    EXPECT_EQ(MAINLOOPS_EXPWINDOW.v, 455);
    EXPECT_EQ(MAINLOOPS_EXPWINDOW.h, 693);
    // The time-card frame from today (March: quarter 1).
    EXPECT_EQ(TCUTILS_GLOBALTCTIMEFRAME.kind, 0);
    EXPECT_EQ(TCUTILS_GLOBALTCTIMEFRAME.choice, 1);
    EXPECT_EQ(TCUTILS_GLOBALTCTIMEFRAME.month, 3);
    EXPECT_EQ(TCUTILS_GLOBALTCTIMEFRAME.quarter, 1);
    EXPECT_EQ(TCUTILS_GLOBALTCTIMEFRAME.date16, platform::MacSeconds(2026, 3, 5, 9, 30, 0));
    // The holidays of 2026 from the program's list for that year.
    const SmallInt days2026[10] = {1, 19, 16, 25, 4, 7, 12, 11, 26, 25};
    for (int k = 0; k < 10; ++k) EXPECT_EQ(NEWPREFS_AUTOHOLIDAYS.holidayDays[k], days2026[k]) << "holiday " << k;
    EXPECT_EQ(NEWPREFS_AUTOHOLIDAYS.holidayDays[10], 0);
    EXPECT_EQ(Packed(NEWPREFS_AUTOHOLIDAYS.extraHours[0]), 8);
    // The year field starts at 2005 even though the days above belong to 2026.
    EXPECT_EQ(Packed(NEWPREFS_AUTOHOLIDAYS.year), 2005);

    // Two new password sets, written at once, and every role has the default password.
    std::string name;
    // A new set is all zeros: its password words stay unused because the hashes have a resource of
    // their own.
    EXPECT_EQ(storedResource(FourCC("SpPf"), 128, &name), Bytes(22, 0));
    EXPECT_EQ(name, "Supplemental Prefs");
    EXPECT_EQ(storedResource(FourCC("SpPf"), 130), Bytes(22, 0));
    const Bytes hashes = storedResource(FourCC("SpPw"), 128, &name);
    ASSERT_EQ(hashes.size(), newprefs::kSealedPasswordResSize);
    EXPECT_EQ(name, "Password Hashes");
    const std::string stored(hashes.begin(), hashes.end());
    // The raw bytes are searched as text, so the password would be found anywhere in the resource;
    // the Argon2id marker shows that hashes are there instead.
    EXPECT_EQ(stored.find("payclerk"), std::string::npos);
    EXPECT_NE(stored.find("$argon2id$"), std::string::npos);
    for (int role = 0; role < newprefs::kPasswordRoles; ++role) {
        const auto& entry = newprefs::Password(PasswordRole(role));
        EXPECT_EQ(entry.kind, PasswordKind::Text);
        EXPECT_TRUE(entry.isDefault);
        EXPECT_TRUE(newprefs::PasswordMatches(PasswordRole(role), "payclerk"));
        // Differs in the case of the last letter alone, so the comparison must be exact.
        EXPECT_FALSE(newprefs::PasswordMatches(PasswordRole(role), "payclerK"));
    }
    // While the roles still have the default password, the program goes on asking for real ones.
    EXPECT_TRUE(newprefs::PasswordsNeeded());
    EXPECT_TRUE(newprefs::SupplementalPrefsLoaded());
}

TEST_F(PreferencesStorage, DefaultPasswordComesFromTheSettingAndIsNeverStoredInTheClear) {
    // Has to be set before startUp(), which creates the password sets from it.
    setenv(newprefs::kDefaultPasswordVariable, "Sesame 2026", 1);
    ASSERT_TRUE(startUp());
    EXPECT_TRUE(newprefs::PasswordMatches(PasswordRole::FullAccess, "Sesame 2026"));
    EXPECT_FALSE(newprefs::PasswordMatches(PasswordRole::FullAccess, "payclerk"));
    const Bytes hashes = storedResource(FourCC("SpPw"), 128);
    EXPECT_EQ(std::string(hashes.begin(), hashes.end()).find("Sesame"), std::string::npos);
    // The diagnostic log never holds it either.
    EXPECT_EQ(readFile("Documents/Zeruvu Debug Log.txt").find("Sesame"), std::string::npos);
}

TEST_F(PreferencesStorage, ProgramHashesWithAnInteractiveCost) {
    // Turns the real cost back on, since the fast setting would hide the parameters checked below.
    newprefs::SetFastPasswordHashingForTesting(false);
    ASSERT_TRUE(newprefs::SetPassword(PasswordRole::Restricted, "slow one"));
    const std::string& hash = newprefs::Password(PasswordRole::Restricted).hash;
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u);
    // The encoded hash names its cost: m counts kibibytes, so 65536 is 64 MiB, and t=2 means two
    // passes.
    EXPECT_NE(hash.find("m=65536,t=2"), std::string::npos) << hash;
    // Each hash has its own salt.
    ASSERT_TRUE(newprefs::SetPassword(PasswordRole::TimeCard, "slow one"));
    // The reference still shows the restricted user's hash, because the second password went to
    // another role; the same text gives two different hashes.
    EXPECT_NE(newprefs::Password(PasswordRole::TimeCard).hash, hash);
    // An empty password and one of 256 characters are both refused.
    EXPECT_FALSE(newprefs::SetPassword(PasswordRole::TimeCard, ""));
    EXPECT_FALSE(newprefs::SetPassword(PasswordRole::TimeCard, std::string(256, 'x')));
}

TEST_F(PreferencesStorage, OlderPasswordsAreCarriedOverAndTheirWordsCleared) {
    makePayDefaults();
    // Main set: restricted user 1234, full access 98765; second set: time-card user 42.
    addResource(FourCC("SpPf"), 128, OlderSet(1234, 0x1111, 98765, 0xFFFFFFFD, 0x5));
    addResource(FourCC("SpPf"), 130, OlderSet(42, 7, 555, 9, 0));
    ASSERT_TRUE(startUp());

    EXPECT_EQ(GLOBALVARIABLES_THESECURITY.accessBits, 5);
    EXPECT_EQ(GLOBALVARIABLES_THESECURITY.oldFirst, 0);
    EXPECT_EQ(GLOBALVARIABLES_THESECURITY.oldSecondMask, 0);
    // On disk: the words are gone, the access bits stay, the passwords have their own resource.
    Bytes mainSet = storedResource(FourCC("SpPf"), 128);
    ASSERT_EQ(mainSet.size(), 22u);
    // The first 16 bytes are the two words and their masks; clearing the words alone would leave a
    // zero next to its mask, from which the set could not be told apart by these checks.
    EXPECT_EQ(Bytes(mainSet.begin(), mainSet.begin() + 16), Bytes(16, 0));
    EXPECT_EQ(GetBE(mainSet, 16, 4), 5u);
    EXPECT_EQ(Bytes(storedResource(FourCC("SpPf"), 130)), Bytes(22, 0));
    ASSERT_EQ(storedResource(FourCC("SpPw"), 128).size(), newprefs::kSealedPasswordResSize);

    for (auto role : {PasswordRole::FullAccess, PasswordRole::Restricted, PasswordRole::TimeCard}) {
        // Carried-over entries are marked as numbers, because the older file held a number and not
        // the text that was typed.
        EXPECT_EQ(newprefs::Password(role).kind, PasswordKind::Number);
        EXPECT_FALSE(newprefs::Password(role).isDefault);
    }
    EXPECT_FALSE(newprefs::PasswordsNeeded());
    EXPECT_TRUE(newprefs::PasswordMatches(PasswordRole::FullAccess, "98765"));
    EXPECT_FALSE(newprefs::PasswordMatches(PasswordRole::FullAccess, "1234"));
    // A carried-over password is its number, so another text of that number
    // signs in as before, until the owner signs in: then the typed text counts.
    EXPECT_TRUE(newprefs::PasswordMatches(PasswordRole::Restricted, "01234"));
    EXPECT_EQ(newprefs::Password(PasswordRole::Restricted).kind, PasswordKind::Text);
    EXPECT_TRUE(newprefs::PasswordMatches(PasswordRole::Restricted, "01234"));
    EXPECT_FALSE(newprefs::PasswordMatches(PasswordRole::Restricted, "1234"));
    // Only the number's digits stand for it: no text with other characters
    // in it, though its characters' low bits spell the number.
    for (const char* other : {"4b", "3<", " 42", "42 ", "+42", "4,2", "42.0"})
        EXPECT_FALSE(newprefs::PasswordMatches(PasswordRole::TimeCard, other)) << other;
    // Failed attempts leave the entry as a number, so the plain "42" still gets in afterwards.
    EXPECT_EQ(newprefs::Password(PasswordRole::TimeCard).kind, PasswordKind::Number);
    EXPECT_TRUE(newprefs::PasswordMatches(PasswordRole::TimeCard, "42"));
    EXPECT_FALSE(newprefs::PasswordMatches(PasswordRole::TimeCard, ""));

    // The next start reads the stored hashes; nothing is carried over again.
    newProcess();
    ASSERT_TRUE(startUp());
    EXPECT_EQ(newprefs::Password(PasswordRole::Restricted).kind, PasswordKind::Text);
    EXPECT_TRUE(newprefs::PasswordMatches(PasswordRole::Restricted, "01234"));
    EXPECT_TRUE(newprefs::PasswordMatches(PasswordRole::FullAccess, "98765"));
}

TEST_F(PreferencesStorage, SetWithoutOlderWordsGetsTheDefaultPassword) {
    makePayDefaults();
    // Only the second set holds an older password; the main set's words are all zero.
    addResource(FourCC("SpPf"), 128, Bytes(22, 0));
    // Just the time-card user gets a password, 42; the other roles have nothing to carry over.
    addResource(FourCC("SpPf"), 130, OlderSet(42, 7, 0, 0, 0));
    ASSERT_TRUE(startUp());
    // An empty entry (the number 0) never signs in.
    EXPECT_FALSE(newprefs::PasswordMatches(PasswordRole::FullAccess, ""));
    // The zero words must not be taken for a password whose number is 0, or typing "0" would sign
    // in with full access.
    EXPECT_FALSE(newprefs::PasswordMatches(PasswordRole::FullAccess, "0"));
    EXPECT_TRUE(newprefs::PasswordMatches(PasswordRole::FullAccess, "payclerk"));
    EXPECT_TRUE(newprefs::Password(PasswordRole::Restricted).isDefault);
    EXPECT_TRUE(newprefs::PasswordMatches(PasswordRole::TimeCard, "42"));
}

TEST_F(PreferencesStorage, SecurityPageTakesAllThreePasswordsOrNone) {
    ASSERT_TRUE(startUp());
    DefaultBlock block = TheDefaults();
    // Set beforehand so that the loop can see whether a call clears it.
    block.prefFlags |= 1 << pfNoPassword;
    struct Case {
        const char* what;
        const char* full;
        const char* restricted;
        const char* timeCard;
        newprefs::SecurityStore expected;
    };
    // The cases build on each other. The third stores passwords, and the later empty, incomplete
    // and shared entries must leave those in place for the checks after the loop.
    const Case cases[] = {
        {"none keeps the defaults", "", "", "", newprefs::SecurityStore::Accepted},
        {"two of three", "boss", "", "clock", newprefs::SecurityStore::Incomplete},
        {"all three", "boss", "clerk", "clock", newprefs::SecurityStore::Accepted},
        {"none keeps them", "", "", "", newprefs::SecurityStore::Accepted},
        {"one of three", "", "", "x", newprefs::SecurityStore::Incomplete},
        {"one for two roles", "boss", "clock", "clock", newprefs::SecurityStore::Shared},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(newprefs::StoreSecurityPage(c.full, c.restricted, c.timeCard, block), c.expected);
        // An accepted page clears the no-password bit, even when all fields were empty; a refused
        // one leaves it set.
        EXPECT_EQ((block.prefFlags >> pfNoPassword) & 1, c.expected == newprefs::SecurityStore::Accepted ? 0 : 1);
        // Puts the bit back so that the next case starts from the same state.
        block.prefFlags |= 1 << pfNoPassword;
    }
    EXPECT_FALSE(newprefs::PasswordsNeeded());
    EXPECT_TRUE(newprefs::PasswordMatches(PasswordRole::FullAccess, "boss"));
    EXPECT_TRUE(newprefs::PasswordMatches(PasswordRole::Restricted, "clerk"));
    EXPECT_TRUE(newprefs::PasswordMatches(PasswordRole::TimeCard, "clock"));
    EXPECT_FALSE(newprefs::PasswordMatches(PasswordRole::FullAccess, "payclerk"));

    // They reach the file with the other preferences.
    WriteDefaults(false);
    newProcess();
    ASSERT_TRUE(startUp());
    EXPECT_TRUE(newprefs::PasswordMatches(PasswordRole::Restricted, "clerk"));
    EXPECT_FALSE(newprefs::PasswordsNeeded());
}

TEST_F(PreferencesStorage, WriteDefaultsStoresTheSupplementalPreferences) {
    ASSERT_TRUE(startUp());
    // Every value set here differs from its default, so a field that was not stored would come
    // back visibly wrong after the restart.
    GLOBALVARIABLES_G_EXTERNALTEXTAPP = ExternalTEXTAppRec{2, 0x401};
    // A negative day checks that the sign survives the two-byte storage.
    NEWPREFS_AUTOHOLIDAYS.holidayDays[3] = -25;
    NEWPREFS_AUTOHOLIDAYS.extraNames[0] = "Founders";
    NEWPREFS_AUTOHOLIDAYS.year = 2026;
    GLOBALVARIABLES_G_V10PREFFLAGS = 0x12345678;
    GLOBALVARIABLES_G_MICRCHECKPRINTENABLED = true;
    (**TypedHandle<TimeCardRec>(NEWPREFS_TCDEFAULTS)).regularLimit = 37500;
    TCUTILS_GLOBALTCTIMEFRAME.kind = 4;
    GLOBALVARIABLES_THESECURITY.accessBits = 0xA;
    GLOBALVARIABLES_THESECURITY.signedIn = true;
    MAINLOOPS_EXPWINDOW = Point{300, 800};
    WriteDefaults(false);
    // Kept usable in memory.
    ASSERT_NE(NEWPREFS_TCDEFAULTS, nullptr);
    EXPECT_EQ((**TypedHandle<TimeCardRec>(NEWPREFS_TCDEFAULTS)).regularLimit, 37500);

    std::string name;
    const Bytes window = storedResource(FourCC("SpPf"), 129, &name);
    // The point is stored as two big-endian words, height first: 300 is 01 2C and 800 is 03 20.
    EXPECT_EQ(window, (Bytes{0x01, 0x2C, 0x03, 0x20}));
    EXPECT_EQ(name, "Supplemental Prefs");
    storedResource(FourCC("TcDf"), 128, &name);
    EXPECT_EQ(name, "TimeCard Defaults");
    // The content is just zeros; it is the presence of this resource that says MICR printing is
    // on.
    EXPECT_EQ(storedResource(FourCC("V10p"), 129), Bytes(4, 0));
    const Bytes mainSet = storedResource(FourCC("SpPf"), 128);
    EXPECT_EQ(GetBE(mainSet, 16, 4), 0xAu);
    // Byte 20, right after the access bits, holds the signed-in flag.
    EXPECT_EQ(mainSet[20], 1);

    newProcess();
    ASSERT_TRUE(startUp());
    EXPECT_EQ(GLOBALVARIABLES_G_EXTERNALTEXTAPP.choice, 2);
    EXPECT_EQ(Packed(GLOBALVARIABLES_G_EXTERNALTEXTAPP.options), 0x401);
    EXPECT_EQ(NEWPREFS_AUTOHOLIDAYS.holidayDays[3], -25);
    EXPECT_TRUE(NEWPREFS_AUTOHOLIDAYS.extraNames[0] == "Founders");
    EXPECT_EQ(Packed(NEWPREFS_AUTOHOLIDAYS.year), 2026);
    EXPECT_EQ(GLOBALVARIABLES_G_V10PREFFLAGS, 0x12345678);
    EXPECT_TRUE(GLOBALVARIABLES_G_MICRCHECKPRINTENABLED);
    EXPECT_EQ((**TypedHandle<TimeCardRec>(NEWPREFS_TCDEFAULTS)).regularLimit, 37500);
    EXPECT_EQ(TCUTILS_GLOBALTCTIMEFRAME.kind, 4);
    EXPECT_EQ(GLOBALVARIABLES_THESECURITY.accessBits, 0xA);
    EXPECT_EQ(MAINLOOPS_EXPWINDOW.v, 300);
    EXPECT_EQ(MAINLOOPS_EXPWINDOW.h, 800);

    // MICR printing off removes 'V10p' 129; at quit the rules' handle is let go.
    GLOBALVARIABLES_G_MICRCHECKPRINTENABLED = false;
    WriteDefaults(true);
    EXPECT_EQ(NEWPREFS_TCDEFAULTS, nullptr);
    EXPECT_TRUE(storedResource(FourCC("V10p"), 129).empty());
    newProcess();
    ASSERT_TRUE(startUp());
    EXPECT_FALSE(GLOBALVARIABLES_G_MICRCHECKPRINTENABLED);
}

TEST_F(PreferencesStorage, NothingUnloadedIsWrittenOverStoredPreferences) {
    ASSERT_TRUE(startUp());
    // 2031 is neither the default nor the current year, so finding it later proves that the stored
    // record was left alone.
    NEWPREFS_AUTOHOLIDAYS.year = 2031;
    WriteDefaults(true);
    // A run that ends before the supplemental preferences were loaded.
    newProcess();
    ASSERT_TRUE(LocatePayrollFolders());
    ASSERT_TRUE(LoadProgramDefaults());
    // At this point the holiday record in memory is not the stored one; writing it out would
    // replace 2031.
    WriteDefaults(true);
    newProcess();
    ASSERT_TRUE(startUp());
    EXPECT_EQ(Packed(NEWPREFS_AUTOHOLIDAYS.year), 2031);
}

TEST_F(PreferencesStorage, TallExpandedWindowIsResetToTheStandardHeight) {
    makePayDefaults();
    const Rect drag = CARBONSUPPORT_GETDRAGRECT();
    // The tallest height that is kept: the height of the drag rectangle less 30.
    const SmallInt limit = SmallInt(drag.bottom - drag.top - 30);
    struct Case {
        SmallInt stored;
        SmallInt expected;
    };
    // Tests both sides of the limit: exactly the limit stays, one more falls back to 455. The
    // width of 640 is kept either way.
    for (const Case& c : {Case{limit, limit}, Case{SmallInt(limit + 1), 455}}) {
        Bytes point(4, 0);
        PutBE(point, 0, uint16_t(c.stored), 2);
        PutBE(point, 2, 640, 2);
        addResource(FourCC("SpPf"), 129, point);
        ASSERT_TRUE(startUp());
        EXPECT_EQ(MAINLOOPS_EXPWINDOW.v, c.expected);
        EXPECT_EQ(MAINLOOPS_EXPWINDOW.h, 640);
        newProcess();
        // The folders are located again because the next round plants its resource before
        // startUp().
        ASSERT_TRUE(LocatePayrollFolders());
    }
}

TEST_F(PreferencesStorage, OlderHolidayRecordIsTakenOverFieldByField) {
    makePayDefaults();
    // The older layout has 15 two-byte days from 0, ten four-byte dates from 30 and the flags at
    // 70. The last date therefore lies at 30 + 9 * 4 = 66.
    Bytes old(80, 0);
    for (int k = 0; k < 15; ++k) PutBE(old, std::size_t(2 * k), uint16_t(k + 1), 2);
    PutBE(old, 30, 0xB0000001u, 4);
    PutBE(old, 66, 0xB0000010u, 4);
    PutBE(old, 70, 0x6, 4);
    addResource(FourCC("Hldz"), 128, old);
    ASSERT_TRUE(startUp());
    const AutoHolidayRec& h = NEWPREFS_AUTOHOLIDAYS;
    EXPECT_EQ(h.holidayDays[0], 1);
    EXPECT_EQ(h.holidayDays[14], 15);
    EXPECT_EQ(Packed(h.extraDates[0]), 0xB0000001u);
    EXPECT_EQ(Packed(h.extraDates[9]), 0xB0000010u);
    EXPECT_TRUE(h.extraNames[0].empty());
    // The older record has no hours, names or year, so these keep their defaults: 8 hours, an
    // empty name and 2005.
    EXPECT_EQ(Packed(h.extraHours[9]), 8);
    EXPECT_EQ(Packed(h.flags), 6);
    EXPECT_EQ(Packed(h.year), 2005);
    // Written as 'Hldz' 129 at the next write; 'Hldz' 128 stays.
    WriteDefaults(false);
    EXPECT_EQ(storedResource(FourCC("Hldz"), 129).size(), 338u);
    EXPECT_EQ(storedResource(FourCC("Hldz"), 128), old);
}

TEST_F(PreferencesStorage, ShorterHolidayRecordIsBroughtUpToTheCurrentLayout) {
    makePayDefaults();
    // At 300 bytes the record breaks off inside the extra hours, which start at 290 with four
    // bytes each; what is present must be kept and the rest filled with defaults.
    Bytes shorter(300, 0);
    PutBE(shorter, 0, 2, 2);
    PutBE(shorter, 30, 0xB0000001u, 4);
    PutBE(shorter, 290, 800, 4);
    addResource(FourCC("Hldz"), 129, shorter);
    ASSERT_TRUE(startUp());
    EXPECT_EQ(NEWPREFS_AUTOHOLIDAYS.holidayDays[0], 2);
    EXPECT_EQ(Packed(NEWPREFS_AUTOHOLIDAYS.extraDates[0]), 0xB0000001u);
    EXPECT_EQ(Packed(NEWPREFS_AUTOHOLIDAYS.extraHours[0]), 800);
    EXPECT_EQ(Packed(NEWPREFS_AUTOHOLIDAYS.year), 2005);
    // The stored record has its full 338 bytes right after start-up, without a call of
    // WriteDefaults.
    EXPECT_EQ(storedResource(FourCC("Hldz"), 129).size(), 338u);
}

// ---- The accounting-link settings and the automatic export file ------------------

class LinkSettings : public PreferencesStorage {
protected:
    // Directory id of the Exports folder; it is looked up again whenever the folder may have been
    // made anew.
    LongInt exportFolder = 0;
    // Start-up comes first, so that the folder id is looked up in the state the test goes on with.
    void SetUp() override {
        PreferencesStorage::SetUp();
        ASSERT_TRUE(startUp());
        fs::create_directories(home() + "/Documents/Exports");
        exportFolder = platform::DirIDOfPath(home() + "/Documents/Exports");
    }
    // Stores link settings as the preferences dialog would and starts again.
    void storeAndRestart(SmallInt linkTo, unsigned long clock) {
        NEWPREFS_AUTOLINK = true;
        NEWPREFS_QUICKLINK = true;
        NEWPREFS_LINKTO = linkTo;
        // A test may have deleted and recreated the folder since SetUp, so the earlier id is not
        // relied on.
        exportFolder = platform::DirIDOfPath(home() + "/Documents/Exports");
        NEWPREFS_LINKTOACCOUNT.folderRef = exportFolder;
        NEWPREFS_LINKTOACCOUNT.name = "Books";
        NewPrefsIO(false, false);
        newProcess();
        ASSERT_TRUE(startUp());
        // Set after startUp(), because newProcess() puts the clock back to 9:30; the next call
        // builds the export file's name from this time.
        platform::SetClockForTesting(clock);
        // Reading the settings is also what creates the export file for this run.
        NewPrefsIO(true, false);
    }
    // Leaves out names starting with "._", the companion files that hold resource data, so that
    // one export counts as one file.
    std::vector<std::string> exportFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(home() + "/Documents/Exports"))
            if (e.path().filename().string().rfind("._", 0) != 0) names.push_back(e.path().filename().string());
        return names;
    }
};

TEST_F(LinkSettings, IIFExportFileStaysEmptyAndGoesAtQuit) {
    storeAndRestart(99, platform::MacSeconds(2026, 3, 5, 9, 41, 0));
    EXPECT_TRUE(NEWPREFS_AUTOLINK);
    EXPECT_TRUE(NEWPREFS_QUICKLINK);
    EXPECT_EQ(NEWPREFS_LINKTO, 99);
    EXPECT_EQ(Packed(NEWPREFS_LINKTOACCOUNT.dirID), exportFolder);
    EXPECT_TRUE(NEWPREFS_LINKTOACCOUNT.name == "Books");
    const std::string name = GLOBALVARIABLES_EXPORTFNAME.utf8();
    // The colon is the classic Mac path separator and cannot stand in a file name, so the time is
    // written as 9.41.
    EXPECT_EQ(name.find(':'), std::string::npos);
    EXPECT_NE(name.find(" @ 9.41"), std::string::npos) << name;
    EXPECT_EQ(name.substr(name.size() - 12), " Payroll.EXP");
    ASSERT_EQ(exportFiles().size(), 1u);
    EXPECT_EQ(readFile("Documents/Exports/" + exportFiles()[0]), "");
    FInfo info{};
    ASSERT_EQ(HGetFInfo(0, exportFolder, GLOBALVARIABLES_EXPORTFNAME, &info), noErr);
    EXPECT_EQ(info.fdCreator, FourCC("QB40"));
    EXPECT_EQ(newprefs::ExportFileStartLength(), 0);
    // Storing the settings also ends the run's export: the file is still at its starting length of
    // 0, so it is removed.
    NewPrefsIO(false, false);
    EXPECT_TRUE(exportFiles().empty());
}

TEST_F(LinkSettings, QIFExportFileKeepsItsEndingAndStaysWhenItGrew) {
    // Two-digit hours make the date and time long: the ending stays whole.
    storeAndRestart(5, platform::MacSeconds(2026, 12, 15, 12, 35, 0));
    const std::string name = GLOBALVARIABLES_EXPORTFNAME.utf8();
    // 31 characters is the limit for a classic Mac file name; the date and time have to give way
    // so that the 12 characters of the ending fit.
    EXPECT_LE(GLOBALVARIABLES_EXPORTFNAME.size(), 31u);
    EXPECT_EQ(name.substr(name.size() - 12), " Payroll.QIF") << name;
    const std::vector<std::string> files = exportFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(readFile("Documents/Exports/" + files[0]), "!Type:Bank\r");
    // The header is ten characters and a carriage return. A file of this length has received no
    // export yet.
    EXPECT_EQ(newprefs::ExportFileStartLength(), 11);
    FInfo info{};
    ASSERT_EQ(HGetFInfo(0, exportFolder, GLOBALVARIABLES_EXPORTFNAME, &info), noErr);
    EXPECT_EQ(info.fdType, FourCC("TEXT"));
    EXPECT_EQ(info.fdCreator, FourCC("ttxt"));
    // Something was exported: the file stays at quit.
    writeFile("Documents/Exports/" + files[0], "!Type:Bank\rD03/05/26\r");
    NewPrefsIO(false, false);
    EXPECT_EQ(exportFiles().size(), 1u);
}

TEST_F(LinkSettings, ExportFileFallsBackToThePayrollFolderAndLinksThreeAndFourMakeNone) {
    NEWPREFS_AUTOLINK = NEWPREFS_QUICKLINK = true;
    NEWPREFS_LINKTO = 7;
    NEWPREFS_LINKTOACCOUNT.folderRef = exportFolder;
    NewPrefsIO(false, false);
    // The link target's folder is gone by the next start.
    fs::remove_all(home() + "/Documents/Exports");
    newProcess();
    ASSERT_TRUE(startUp());
    NewPrefsIO(true, false);
    ASSERT_FALSE(GLOBALVARIABLES_EXPORTFNAME.empty());
    FInfo info{};
    EXPECT_EQ(HGetFInfo(0, GLOBALVARIABLES_ORIGINALVREFNUM, GLOBALVARIABLES_EXPORTFNAME, &info), noErr);
    // The fallback also replaces the remembered folder, so the setting and the file agree.
    EXPECT_EQ(NEWPREFS_LINKTOACCOUNT.folderRef, GLOBALVARIABLES_ORIGINALVREFNUM);

    // Made again for the rounds below, in which storeAndRestart looks up its id and stores it.
    fs::create_directories(home() + "/Documents/Exports");
    for (SmallInt linkTo : {3, 4}) {
        storeAndRestart(linkTo, platform::MacSeconds(2026, 3, 5, 9, 41, 0));
        EXPECT_TRUE(GLOBALVARIABLES_EXPORTFNAME.empty());
        EXPECT_TRUE(exportFiles().empty());
    }
}

// ---- The company file's side -------------------------------------------------------

class CompanySide : public PreferencesStorage {
protected:
    // The defaults get the names ending in A and the loaded company record those ending in B, so
    // the checks can tell which way each name was copied.
    void SetUp() override {
        PreferencesStorage::SetUp();
        ASSERT_TRUE(startUp());
        DefaultBlock& d = TheDefaults();
        d.fileNames[kFileCompany] = "Acme";
        d.fileNames[kFileRegister] = "Register A";
        d.fileNames[kFileCheckForm] = "Form A";
        // Stands for the open company. WriteDefaults(true) releases it, while tests that pass
        // false have to dispose of it themselves.
        GLOBALVARIABLES_CURRENTCOMPANY = NewHandleClear(sizeof(NewCompRec));
        NewCompRec& rec = **TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY);
        rec.name = "Acme";
        rec.fileNames[1].name = "Register B";
        rec.fileNames[5].name = "Form B";
        // Creates the company file without a record or resources; each test adds what it needs.
        ASSERT_EQ(HCreate(0, GLOBALVARIABLES_ALTVREFS[0], Str255("Acme"), FourCC("DivA"), FourCC("PayC")), noErr);
    }
    // Writes the record to the data fork through the adjusting writer, which is told the layout by
    // name; readCompanyRec is its counterpart.
    void writeCompanyRec(const CompanyRec& rec) {
        SmallInt ref = 0;
        ASSERT_EQ(CARBONSUPPORT_FSOPEN(Str255("Acme"), GLOBALVARIABLES_ALTVREFS[0], &ref), noErr);
        LongInt count = sizeof rec;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, "CompanyRec"), noErr);
        FSClose(ref);
    }
    CompanyRec readCompanyRec() {
        CompanyRec rec;
        SmallInt ref = 0;
        EXPECT_EQ(CARBONSUPPORT_FSOPEN(Str255("Acme"), GLOBALVARIABLES_ALTVREFS[0], &ref), noErr);
        LongInt count = sizeof rec;
        EXPECT_EQ(PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, "CompanyRec"), noErr);
        FSClose(ref);
        return rec;
    }
    // Returns the identity record from the resource fork, or nothing if the fork or the resource
    // is missing.
    Bytes companyResource() {
        SmallInt ref = HOpenResFile(0, GLOBALVARIABLES_ALTVREFS[0], Str255("Acme"), fsRdPerm);
        Bytes bytes;
        if (ref == -1) return bytes;
        // The bytes are copied out before the file is closed, since closing it releases the
        // resource's handle.
        if (Handle h = Get1Resource(FourCC("CmpI"), 128)) bytes.assign(*h, *h + GetHandleSize(h));
        CloseResFile(ref);
        return bytes;
    }
};

TEST_F(CompanySide, RegisterAndFormNamesGoBothWaysAndTheIdentityIsRewrittenWhole) {
    CompanyRec rec;
    // Clears the whole record, so that fields the test does not set reach the file as zeros.
    std::memset(static_cast<void*>(&rec), 0, sizeof rec);
    rec.name = "Acme";
    // 16 characters, of which the defaults are expected to keep the first 12: "12-3456789-A".
    rec.ein = "12-3456789-ABCDE";
    rec.pairs[1].name = "Old Register";
    // The folder id beside the register name must survive when the name is replaced.
    rec.pairs[1].dirID = 77;
    writeCompanyRec(rec);
    // An identity record that is too short.
    HCreateResFile(0, GLOBALVARIABLES_ALTVREFS[0], Str255("Acme"));
    SmallInt ref = HOpenResFile(0, GLOBALVARIABLES_ALTVREFS[0], Str255("Acme"), fsRdWrPerm);
    ASSERT_NE(ref, -1);
    Handle shortOne = NewHandleClear(100);
    AddResource(shortOne, FourCC("CmpI"), 128, "");
    CloseResFile(ref);

    WriteDefaults(true);
    const CompanyRec after = readCompanyRec();
    // The file takes the names from the defaults, and the defaults then take those of the loaded
    // record. In the reverse order the file would end up with Register B.
    EXPECT_TRUE(after.pairs[1].name == "Register A");
    EXPECT_EQ(Packed(after.pairs[1].dirID), 77);
    EXPECT_TRUE(after.pairs[5].name == "Form A");
    EXPECT_TRUE(TheDefaults().fileNames[kFileRegister] == "Register B");
    EXPECT_TRUE(TheDefaults().fileNames[kFileCheckForm] == "Form B");
    EXPECT_TRUE(TheDefaults().companyEIN == "12-3456789-A");
    const Bytes identity = companyResource();
    ASSERT_EQ(identity.size(), 536u);
    // Byte 0 is the length of the Pascal string, so the name starts at 1.
    EXPECT_EQ(std::string(identity.begin() + 1, identity.begin() + 5), "Acme");
    EXPECT_EQ(GLOBALVARIABLES_CURRENTCOMPANY, nullptr);
}

TEST_F(CompanySide, ShortCompanyRecordIsNeverOverwritten) {
    // Nine bytes cannot hold a company record, so filling in names and writing it back would put
    // made-up data into the file.
    writeFile(kDefaultsDir + "/Acme", "too short");
    HCreateResFile(0, GLOBALVARIABLES_ALTVREFS[0], Str255("Acme"));
    WriteDefaults(false);
    EXPECT_EQ(readFile(kDefaultsDir + "/Acme"), "too short");
    // The in-memory names still follow the identity record; the company stays loaded.
    EXPECT_TRUE(TheDefaults().fileNames[kFileRegister] == "Register B");
    ASSERT_NE(GLOBALVARIABLES_CURRENTCOMPANY, nullptr);
    // The identity record lives in the resource fork and is written even though the data fork is
    // left alone.
    EXPECT_EQ(companyResource().size(), 536u);
    DisposeHandle(GLOBALVARIABLES_CURRENTCOMPANY);
}

TEST_F(CompanySide, FolderIdsAreConvertedBackInMemoryOnly) {
    DefaultBlock& d = TheDefaults();
    d.fileDirIDs[0] = kVolumeRefNum;               // a volume's reference: its root folder
    d.fileDirIDs[1] = GLOBALVARIABLES_ALTVREFS[0];  // a folder's id stays
    d.fileDirIDs[2] = 0;
    // The conversion happens during this call, and d refers to the live defaults, so the checks
    // below see its effect.
    WriteDefaults(false);
    EXPECT_EQ(d.fileDirIDs[0], fsRtDirID);
    EXPECT_EQ(d.fileDirIDs[1], GLOBALVARIABLES_ALTVREFS[0]);
    EXPECT_EQ(d.fileDirIDs[2], 0);
    const std::string stored = readFile(kDefaultsDir + "/Pay Defaults");
    ASSERT_EQ(stored.size(), 1216u);
    // On disk the first id is still the volume reference, at offset 1100, while memory already has
    // the root folder.
    EXPECT_EQ(GetBE(Bytes(stored.begin(), stored.end()), 1100, 4), uint32_t(kVolumeRefNum));
    DisposeHandle(GLOBALVARIABLES_CURRENTCOMPANY);
}

// A resource that already holds the bytes is not written again (its file
// stays untouched); other bytes are written.
TEST_F(PreferencesStorage, AResourceHoldingTheBytesAlreadyIsNotWrittenAgain) {
    FSSpec spec{};
    // The file is not there yet, so fnfErr is the expected answer; the spec is still filled in and
    // can be used to create it.
    ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, "Settings", &spec), fnfErr);
    FSpCreateResFile(&spec, FourCC("DivA"), FourCC("PrEz"), 0);
    ASSERT_EQ(ResError(), noErr);
    // Opens, stores and closes in one go and returns the number of disk steps, so that writes put
    // off until closing are counted too.
    const auto put = [&](LongInt value) {
        const SmallInt ref = FSpOpenResFile(&spec, fsRdWrPerm);
        EXPECT_GT(ref, 0);
        UseResFile(ref);
        // Placed after the opening, so that just the storing and closing are counted; 0 makes no
        // write fail.
        platform::test::FailNthWrite(0);  // counts the disk steps
        EXPECT_EQ(newprefs::PutResource(FourCC("Test"), 128, "", &value, sizeof value, "LongHandle"), noErr);
        CloseResFile(ref);
        EXPECT_EQ(ResError(), noErr);
        return platform::test::WriteSteps();
    };
    EXPECT_GT(put(1234), 0) << "a new resource is written";
    EXPECT_EQ(put(1234), 0) << "the same bytes again";
    EXPECT_GT(put(5678), 0) << "other bytes";
    const SmallInt ref = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_GT(ref, 0);
    Handle h = Get1Resource(FourCC("Test"), 128);
    ASSERT_TRUE(h);
    ASSERT_EQ(GetHandleSize(h), Size(4));
    // The value was passed in the host's byte order but is stored big-endian, so it is read back
    // byte by byte.
    EXPECT_EQ(GetBE(Bytes(*h, *h + 4), 0, 4), 5678u);
    CloseResFile(ref);
}

}  // namespace
