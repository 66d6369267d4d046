// The program's own login: who signs in is decided by the first password that
// matches (full access, restricted user, time-card user); three wrong
// passwords end with alert 713, Backspace empties the entry, Escape and the
// Command keys cancel; an older installation's password still signs in; and
// the company choice's full-access check takes only the full-access password.
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/NewPrefsPasswords.h"
#include "company/MultiMainDLogsLogin.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "platform/Sound.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"

namespace {

namespace fs = std::filesystem;
using platform::ScriptedUser;
using newprefs::PasswordRole;

const std::string kDefaultsDir = "Documents/Zeruvu Varezev/Defaults ƒ";
// What the entry field shows for n typed characters.
std::string Bullets(std::size_t n) {
    std::string s;
    for (std::size_t k = 0; k < n; ++k) s += "•";
    return s;
}

class Login : public ScratchHome {
protected:
    ScriptedUser& user = ScriptedUser::Get();

    void SetUp() override {
        ScratchHome::SetUp();
        unsetenv(newprefs::kDefaultPasswordVariable);
        fs::create_directories(home() + "/" + kDefaultsDir);
        // The forms program's folder, so that start-up does not ask for it.
        fs::create_directories(home() + "/Library/Application Support/Zavurozar/Forms");
        newprefs::SetFastPasswordHashingForTesting(true);
        ASSERT_TRUE(LocatePayrollFolders());
        ASSERT_TRUE(LoadProgramDefaults());
    }
    void loadPrefs() { ASSERT_TRUE(MAINLOOPS_LOADSUPPLPREFS()); }
    void passwordsOn(bool on) {
        if (on)
            TheDefaults().prefFlags &= ~(1 << pfNoPassword);
        else
            TheDefaults().prefFlags |= 1 << pfNoPassword;
    }
    void setPasswords(const char* full, const char* restricted, const char* timeCard) {
        ASSERT_TRUE(newprefs::SetPassword(PasswordRole::FullAccess, full));
        ASSERT_TRUE(newprefs::SetPassword(PasswordRole::Restricted, restricted));
        ASSERT_TRUE(newprefs::SetPassword(PasswordRole::TimeCard, timeCard));
    }
    std::size_t alertsOf(SmallInt id) const {
        std::size_t n = 0;
        for (const auto& a : platform::ShownAlerts()) n += a.alertID == id ? 1 : 0;
        return n;
    }
};

TEST_F(Login, PasswordsOffSignsInWithoutAsking) {
    loadPrefs();
    passwordsOn(false);
    GLOBALVARIABLES_THESECURITY.signedIn = true;
    GLOBALVARIABLES_SECONDARYSEC.signedIn = true;
    EXPECT_TRUE(GetP7Password());
    EXPECT_FALSE(GLOBALVARIABLES_THESECURITY.signedIn);
    EXPECT_FALSE(GLOBALVARIABLES_SECONDARYSEC.signedIn);
    EXPECT_TRUE(RequireFullAccessLogin());
    EXPECT_EQ(user.frontWindow(), nullptr);
    EXPECT_TRUE(platform::ShownAlerts().empty());
}

TEST_F(Login, FirstMatchingRoleWins) {
    struct Case {
        const char* what;
        const char* full;
        const char* restricted;
        const char* timeCard;
        const char* typed;
        bool restrictedFlag;
        bool timeCardFlag;
    };
    const Case cases[] = {
        {"full access", "boss", "clerk", "clock", "boss", false, false},
        {"restricted user", "boss", "clerk", "clock", "clerk", true, false},
        {"time-card user", "boss", "clerk", "clock", "clock", false, true},
        {"full access before restricted", "same", "same", "clock", "same", false, false},
        {"restricted before time-card", "boss", "same", "same", "same", true, false},
        {"texts compare whole, not as numbers", "1234", "01234", "clock", "01234", true, false},
    };
    loadPrefs();
    passwordsOn(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setPasswords(c.full, c.restricted, c.timeCard);
        user.waitDialog(kLoginDialog).type(c.typed).key("return");
        EXPECT_TRUE(GetP7Password());
        EXPECT_EQ(GLOBALVARIABLES_THESECURITY.signedIn, c.restrictedFlag);
        EXPECT_EQ(GLOBALVARIABLES_SECONDARYSEC.signedIn, c.timeCardFlag);
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(user.frontWindow(), nullptr);  // the dialog is gone
    }
}

TEST_F(Login, FreshInstallationSignsInWithTheDefaultPasswordWithFullAccess) {
    loadPrefs();
    passwordsOn(true);
    user.waitDialog(kLoginDialog).type("payclerk").key("enter");
    EXPECT_TRUE(GetP7Password());
    EXPECT_FALSE(GLOBALVARIABLES_THESECURITY.signedIn);
    EXPECT_FALSE(GLOBALVARIABLES_SECONDARYSEC.signedIn);
}

TEST_F(Login, ThreeWrongPasswordsShowAlert713AndRefuse) {
    loadPrefs();
    passwordsOn(true);
    setPasswords("boss", "clerk", "clock");
    const int beeps = platform::BeepCount();
    user.waitDialog(kLoginDialog)
        .type("guess")
        .key("return")
        .then([&] { EXPECT_EQ(user.itemText(kLoginEntryItem), ""); })
        .type("boss ")
        .key("return")
        .type("")
        .key("return")
        .alertButton(1);
    EXPECT_FALSE(GetP7Password());
    EXPECT_EQ(platform::BeepCount() - beeps, 3 + 1);  // each wrong password, and the alert
    EXPECT_EQ(alertsOf(kLoginRefusedAlert), 1u);
    EXPECT_FALSE(GLOBALVARIABLES_THESECURITY.signedIn);

    // Two wrong and then the right one signs in.
    user.waitDialog(kLoginDialog).type("a").key("return").type("b").key("return").type("clock").key("return");
    EXPECT_TRUE(GetP7Password());
    EXPECT_TRUE(GLOBALVARIABLES_SECONDARYSEC.signedIn);
    EXPECT_EQ(alertsOf(kLoginRefusedAlert), 1u);
}

TEST_F(Login, AWrongPasswordIsSaidToBeWrongAndTheRightOneStillSignsIn) {
    loadPrefs();
    passwordsOn(true);
    setPasswords("boss", "clerk", "clock");
    const std::string prompt = "Please type your password to continue.";
    const std::string wrong = "That password is not right.  Please type your password again.";
    user.waitDialog(kLoginDialog)
        .then([&] { EXPECT_EQ(user.itemText(3), prompt); })
        .type("guess")
        .key("return")
        .screenshot(testsupport::ScreensFolder("app") + "/login-wrong-password.png")
        .then([&] {
            EXPECT_EQ(user.itemText(3), wrong);
            EXPECT_EQ(user.itemText(kLoginEntryItem), "");
        })
        .type("boss")
        .key("return");
    EXPECT_TRUE(GetP7Password());
    // The next login starts with the plain prompt again.
    user.waitDialog(kLoginDialog).then([&] { EXPECT_EQ(user.itemText(3), prompt); }).type("boss").key("return");
    EXPECT_TRUE(RequireFullAccessLogin());
}

TEST_F(Login, BackspaceEmptiesTheWholeEntryAndTheFieldShowsOnlyBullets) {
    loadPrefs();
    passwordsOn(true);
    setPasswords("boss", "clerk", "clock");
    const int beeps = platform::BeepCount();
    user.waitDialog(kLoginDialog)
        .type("bossy")
        .then([&] { EXPECT_EQ(user.itemText(kLoginEntryItem), Bullets(5)); })
        .key("backspace")
        .then([&] { EXPECT_EQ(user.itemText(kLoginEntryItem), ""); })
        .key("tab")  // ignored
        .type("boss")
        .then([&] { EXPECT_EQ(user.itemText(kLoginEntryItem), Bullets(4)); })
        .key("return");
    EXPECT_TRUE(GetP7Password());
    EXPECT_EQ(platform::BeepCount(), beeps);
}

TEST_F(Login, EscapeAndCommandKeysCancel) {
    loadPrefs();
    passwordsOn(true);
    setPasswords("boss", "clerk", "clock");
    for (const char* key : {"escape", "cmd-.", "cmd-w", "cmd-W"}) {
        SCOPED_TRACE(key);
        user.waitDialog(kLoginDialog).type("boss").key(key);
        EXPECT_FALSE(GetP7Password());
        EXPECT_EQ(user.frontWindow(), nullptr);
    }
    // The Cancel button too.
    user.waitDialog(kLoginDialog).type("boss").clickItem(2);
    EXPECT_FALSE(GetP7Password());
    EXPECT_EQ(alertsOf(kLoginRefusedAlert), 0u);
}

TEST_F(Login, OlderInstallationsPasswordStillSignsIn) {
    // The older form of the main set: restricted user 4711 (mask 0x2A),
    // full access 90210 (mask 0x7FFF).
    SmallInt ref = HOpenResFile(0, GLOBALVARIABLES_ALTVREFS[0], Str255(kPayDefaultsName), fsRdWrPerm);
    ASSERT_NE(ref, -1);
    const uint32_t words[5] = {4711u ^ 0x2Au, 90210u ^ 0x7FFFu, 0x2Au, 0x7FFFu, 0};
    Handle set = NewHandleClear(22);
    for (int k = 0; k < 5; ++k)
        for (int b = 0; b < 4; ++b) (*set)[4 * k + b] = char(words[k] >> (24 - 8 * b));
    AddResource(set, FourCC("SpPf"), 128, "Supplemental Prefs");
    CloseResFile(ref);
    loadPrefs();
    passwordsOn(true);

    user.waitDialog(kLoginDialog).type("4711").key("return");
    EXPECT_TRUE(GetP7Password());
    EXPECT_TRUE(GLOBALVARIABLES_THESECURITY.signedIn);
    user.waitDialog(kLoginDialog).type("90210").key("return");
    EXPECT_TRUE(GetP7Password());
    EXPECT_FALSE(GLOBALVARIABLES_THESECURITY.signedIn);
    // The time-card user of the missing second set has the default password.
    user.waitDialog(kLoginDialog).type("payclerk").key("return");
    EXPECT_TRUE(GetP7Password());
    EXPECT_TRUE(GLOBALVARIABLES_SECONDARYSEC.signedIn);
}

TEST_F(Login, FullAccessCheckTakesOnlyTheFullAccessPassword) {
    loadPrefs();
    passwordsOn(true);
    setPasswords("boss", "clerk", "clock");
    GLOBALVARIABLES_THESECURITY.signedIn = true;
    user.waitDialog(kLoginDialog)
        .type("clerk")
        .key("return")
        .type("clock")
        .key("return")
        .type("nobody")
        .key("return")
        .alertButton(1);
    EXPECT_FALSE(RequireFullAccessLogin());
    EXPECT_EQ(alertsOf(kLoginRefusedAlert), 1u);
    // The run's own login is left as it was.
    EXPECT_TRUE(GLOBALVARIABLES_THESECURITY.signedIn);

    user.waitDialog(kLoginDialog).type("boss").key("return");
    EXPECT_TRUE(RequireFullAccessLogin());
    EXPECT_TRUE(GLOBALVARIABLES_THESECURITY.signedIn);
    user.waitDialog(kLoginDialog).key("escape");
    EXPECT_FALSE(RequireFullAccessLogin());
}

TEST_F(Login, FullAccessCheckBeforeThePreferencesAreLoadedReadsTheStoredPasswords) {
    // A previous run stored the passwords.
    loadPrefs();
    setPasswords("boss", "clerk", "clock");
    WriteDefaults(true);
    platform::ResetForTesting();
    GLOBALVARIABLES_RESETALL();
    ASSERT_GT(platform::OpenApplicationResFile(PAYROLL_RESOURCE_FILE), 0);
    newprefs::SetFastPasswordHashingForTesting(true);
    ASSERT_TRUE(LocatePayrollFolders());
    ASSERT_TRUE(LoadProgramDefaults());
    passwordsOn(true);

    // The company choice comes before the supplemental preferences: an empty
    // entry or a zero does not pass for a password that was never loaded.
    user.waitDialog(kLoginDialog).key("return").type("0").key("return").type("boss").key("return");
    EXPECT_TRUE(RequireFullAccessLogin());
    EXPECT_EQ(alertsOf(kLoginRefusedAlert), 0u);
}

// A password is the text exactly as typed (UTF-8): letters MacRoman lacks
// count as themselves, never as "?", and a text longer than a password can
// be is no password, never cut to one.
TEST_F(Login, APasswordIsTheTextExactlyAsTyped) {
    const std::string longest(255, 'a');
    const struct {
        const char* what;
        std::string full;
        std::string typed;
        bool signsIn;
    } cases[] = {
        {"Cyrillic letters", "пароль", "пароль", true},
        {"question marks for Cyrillic letters", "пароль", "??????", false},
        {"six other letters MacRoman lacks", "пароль", "密码密码密码", false},
        {"the same letters in upper case", "пароль", "ПАРОЛЬ", false},
        {"letters MacRoman has", "café", "café", true},
        {"the longest password", longest, longest, true},
        {"the longest password and three more letters", longest, longest + "zzz", false},
    };
    loadPrefs();
    passwordsOn(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(newprefs::SetPassword(PasswordRole::FullAccess, c.full));
        ASSERT_TRUE(newprefs::SetPassword(PasswordRole::Restricted, "clerk"));
        ASSERT_TRUE(newprefs::SetPassword(PasswordRole::TimeCard, "clock"));
        user.waitDialog(kLoginDialog).type(c.typed).key("return");
        if (!c.signsIn) user.then([&] { EXPECT_EQ(user.itemText(kLoginEntryItem), ""); }).key("escape");
        EXPECT_EQ(GetP7Password(), c.signsIn);
        EXPECT_EQ(SignedInWithFullAccess(), c.signsIn);
        EXPECT_TRUE(user.finished());
    }
    // Nor is such a text set as a password.
    EXPECT_FALSE(newprefs::SetPassword(PasswordRole::FullAccess, longest + "z"));
    // The length is counted in letters, not in bytes.
    std::string letters;
    for (int k = 0; k < 255; ++k) letters += "я";
    EXPECT_TRUE(newprefs::SetPassword(PasswordRole::FullAccess, letters));
    EXPECT_FALSE(newprefs::SetPassword(PasswordRole::FullAccess, letters + "я"));
}

// Passwords stored before they were kept as typed were hashed from their
// MacRoman bytes: they still sign in, from a text MacRoman holds whole.
TEST_F(Login, APasswordStoredFromItsMacRomanBytesStillSignsIn) {
    ASSERT_GE(sodium_init(), 0);
    // 'SpPw' 128 as the program wrote it then: per role kind 1 (text), flags
    // 0, the hash of the MacRoman bytes; sealed without the boxes.
    std::vector<uint8_t> res(newprefs::kSealedPasswordResSize, 0);
    res[1] = 1;
    res[3] = 3;
    const char* const macRoman[3] = {"caf\x8E", "clerk", "clock"};
    for (int role = 0; role < 3; ++role) {
        char hash[crypto_pwhash_STRBYTES] = {};
        ASSERT_EQ(crypto_pwhash_str(hash, macRoman[role], std::strlen(macRoman[role]), crypto_pwhash_OPSLIMIT_MIN,
                                    crypto_pwhash_MEMLIMIT_MIN),
                  0);
        uint8_t* entry = res.data() + 4 + std::size_t(role) * (2 + newprefs::kPasswordHashBytes);
        entry[0] = 1;
        std::memcpy(entry + 2, hash, std::strlen(hash));
    }
    std::memcpy(res.data() + newprefs::kPasswordResSize, "SpCk", 4);
    crypto_generichash(res.data() + newprefs::kPasswordResSize + 6, 32, res.data(), newprefs::kPasswordResSize + 6,
                       nullptr, 0);
    SmallInt ref = HOpenResFile(0, GLOBALVARIABLES_ALTVREFS[0], Str255(kPayDefaultsName), fsRdWrPerm);
    ASSERT_NE(ref, -1);
    Handle h = NewHandle(Size(res.size()));
    std::memcpy(*h, res.data(), res.size());
    AddResource(h, newprefs::kPasswordResType, newprefs::kPasswordResID, newprefs::kPasswordResName);
    CloseResFile(ref);
    loadPrefs();
    passwordsOn(true);
    const struct {
        const char* typed;
        bool signsIn;
    } cases[] = {{"café", true}, {"caf?", false}, {"cafe\xCC\x81", true}, {"cafе", false}};  // the last "е" Cyrillic
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        user.waitDialog(kLoginDialog).type(c.typed).key("return");
        if (!c.signsIn) user.key("escape");
        EXPECT_EQ(GetP7Password(), c.signsIn);
        EXPECT_TRUE(user.finished());
    }
    user.waitDialog(kLoginDialog).type("clerk").key("return");
    EXPECT_TRUE(GetP7Password());
    EXPECT_TRUE(GLOBALVARIABLES_THESECURITY.signedIn);
}

}  // namespace
