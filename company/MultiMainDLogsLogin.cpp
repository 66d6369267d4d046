#include "company/MultiMainDLogsLogin.h"

#include <sodium.h>

#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/NewPrefsPasswords.h"
#include "platform/MenuBarService.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/KeyText.h"
#include "platform/Sound.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

namespace {

using newprefs::PasswordRole;

// The bullet that stands for each typed character (MacRoman 0xA5).
constexpr char kBullet = char(0xA5);
constexpr std::size_t kLongestEntry = 255;
// The dialog's prompt, and what it says after a wrong password.
constexpr DialogItemIndex kLoginPromptItem = 3;
constexpr const char* kWrongPasswordPrompt = "That password is not right.  Please type your password again.";

enum class LoginKind { StartUp, FullAccessOnly };

// This run's login at start-up took the full-access password.
bool gFullAccessLogin = false;
// The last login was refused: three wrong passwords, or nobody could sign in.
bool gLoginRefused = false;
void ResetLoginModule() {
    gFullAccessLogin = false;
    gLoginRefused = false;
}
const GlobalReset kResetLogin(&ResetLoginModule);

bool PasswordsOff() {
    // Damaged settings never turn the login off.
    return GLOBALVARIABLES_THEDEFAULTS && CARBONSUPPORT_BTST(TheDefaults().prefFlags, pfNoPassword) &&
           !newprefs::PayDefaultsDamaged();
}

// The text typed so far (UTF-8, exactly as typed), never shown; wiped when
// done with. Past the longest entry nothing more is kept, and the text is
// no password: a longer text is never cut to one that signs in.
class HiddenText {
public:
    // Room for the longest entry, so that the text is never moved (and left behind) as it grows.
    HiddenText() { text_.reserve(4 * kLongestEntry + 1); }
    ~HiddenText() { clear(); }
    void clear() {
        if (!text_.empty()) sodium_memzero(text_.data(), text_.size());
        text_.clear();
        length_ = 0;
        tooLong_ = false;
    }
    // One typed character (UTF-8).
    void append(const std::string& character) {
        if (length_ >= kLongestEntry || text_.size() + character.size() > text_.capacity()) {
            tooLong_ = true;
            return;
        }
        text_ += character;
        ++length_;
    }
    const std::string& text() const { return text_; }
    std::size_t length() const { return length_; }
    bool tooLong() const { return tooLong_; }

private:
    std::string text_;
    std::size_t length_ = 0;
    bool tooLong_ = false;
};

void ShowBullets(DialogPtr dialog, std::size_t count) {
    DialogItemType type = 0;
    Handle item = nullptr;
    Rect box{};
    GetDialogItem(dialog, kLoginEntryItem, &type, &item, &box);
    SetDialogItemText(item, Str255::fromBytes(std::string(count, kBullet)));
    SelectDialogItemText(dialog, kLoginEntryItem, 32767, 32767);
}

// Whether the typed text signs in; sets the signed-in flag of the role found.
bool SignsIn(LoginKind kind, const HiddenText& hidden) {
    if (hidden.tooLong()) return false;  // longer than any password can be
    const std::string& typed = hidden.text();
    if (newprefs::PasswordMatches(PasswordRole::FullAccess, typed)) return true;
    if (kind == LoginKind::FullAccessOnly) return false;
    if (newprefs::PasswordMatches(PasswordRole::Restricted, typed)) {
        GLOBALVARIABLES_THESECURITY.signedIn = true;
        return true;
    }
    if (newprefs::PasswordMatches(PasswordRole::TimeCard, typed)) {
        GLOBALVARIABLES_SECONDARYSEC.signedIn = true;
        return true;
    }
    return false;
}

enum class Step { Continue, Confirm, Cancel };

// A key of the login: what it does (the field is kept here, never by the Dialog Manager).
Step HandleKey(const EventRecord& event, DialogPtr dialog, HiddenText& hidden) {
    const char c = char(event.message & charCodeMask);
    if (c == char(kEscapeCharCode)) return Step::Cancel;
    if (c == char(kReturnCharCode) || c == char(kEnterCharCode)) return Step::Confirm;
    if (event.modifiers & cmdKey) {
        if (c == '.' || c == 'W' || c == 'w') return Step::Cancel;
        return Step::Continue;
    }
    if (c == char(kBackspaceCharCode)) {
        hidden.clear();
        ShowBullets(dialog, 0);
    } else if (c != char(kTabCharCode) && uint8_t(c) >= 32 && c != char(kDeleteCharCode)) {
        // The character as typed, also one MacRoman lacks (carried by the key).
        std::string character = TypedCharacterUtf8(event);
        hidden.append(character);
        sodium_memzero(character.data(), character.size());
        ShowBullets(dialog, hidden.length());
    }
    return Step::Continue;
}

// A damaged "Pay Defaults" holds passwords that cannot be read: the login is
// refused, saying why and what to do.
bool RefusedForDamagedDefaults() {
    const std::string damage = newprefs::PayDefaultsDamage();
    if (damage.empty()) return false;
    FSSpec spec{};
    FSMakeFSSpec(GLOBALVARIABLES_SYSDRIVE, GLOBALVARIABLES_PDVREFNUM, Str255(kPayDefaultsName), &spec);
    LogFailure("The login was refused: the passwords of \"Pay Defaults\" cannot be read (" +
                   platform::PathOfSpec(spec) + ": " + damage + ")",
               ioErr);
    utilities::StopMessage(Str255("\"Pay Defaults\" is damaged (" + damage +
                                  "), so nobody can sign in.  Put it back from a backup, or start again as the "
                                  "README's \"Damaged settings\" says (it needs access to the program's files)."));
    return true;
}

bool RunLogin(LoginKind kind) {
    gLoginRefused = false;
    // Settings that let nobody sign in refuse the login, as wrong passwords do.
    if (RefusedForDamagedDefaults()) {
        gLoginRefused = true;
        return false;
    }
    newprefs::EnsurePasswordsLoaded();
    DialogPtr dialog = GetNewDialog(kLoginDialog, nullptr, kFirstWindowOfClass);
    // Without its dialog nobody can sign in.
    if (!dialog) {
        gLoginRefused = true;
        return false;
    }
    SetDialogDefaultItem(dialog, 1);
    HiddenText hidden;
    ShowBullets(dialog, 0);
    SelectDialogItemText(dialog, kLoginEntryItem, 0, 32767);
    int wrong = 0;
    ShowWindow(GetDialogWindow(dialog));
    SelectWindow(GetDialogWindow(dialog));
    UTILITIES_SETUPMM(dialog);

    platform::ServeMenusIn(GetDialogWindow(dialog), {kEditMenuID, kMainEditMenuID});
    bool result = false;
    for (bool done = false; !done;) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        Step step = Step::Continue;
        switch (event.what) {
            case mouseDown:
                if (UTILITIES_HANDLEMMMDOWN(event, dialog)) break;
                [[fallthrough]];
            default: {
                DialogPtr hitDialog = nullptr;
                DialogItemIndex item = 0;
                if (IsDialogEvent(&event) && DialogSelect(&event, &hitDialog, &item) && hitDialog == dialog)
                    step = item == 1 ? Step::Confirm : item == 2 ? Step::Cancel : Step::Continue;
                break;
            }
            case osEvt:
                if (((event.message & osEvtMessageMask) >> 24) == suspendResumeMessage &&
                    (event.message & resumeFlag))
                    CARBONSUPPORT_MAKEMETHEFRONTPROCESS();
                break;
            case updateEvt:
                if (EventWindow(event) == GetDialogWindow(dialog)) {
                    BeginUpdate(GetDialogWindow(dialog));
                    DrawDialog(dialog);
                    EndUpdate(GetDialogWindow(dialog));
                } else {
                    DotheUpdate(event);
                }
                break;
            case keyDown:
            case autoKey:
                step = HandleKey(event, dialog, hidden);
                break;
            case nullEvent:
                break;
        }
        if (step == Step::Cancel) {
            result = false;
            done = true;
        } else if (step == Step::Confirm) {
            if (SignsIn(kind, hidden)) {
                result = true;
                done = true;
            } else {
                SysBeep(1);
                hidden.clear();
                ShowBullets(dialog, 0);
                utilities::SetDialogItemString(dialog, kLoginPromptItem, Str255(kWrongPasswordPrompt));
                if (++wrong >= kLoginTries) {
                    // The attempt is kept in the diagnostic log (what was typed never is).
                    LogFailure(std::string("The login was refused after ") + std::to_string(kLoginTries) +
                                   " wrong passwords (" +
                                   (kind == LoginKind::StartUp ? "at start-up" : "for a full-access command") + ")",
                               permErr);
                    gLoginRefused = true;
                    StopAlert(kLoginRefusedAlert, nullptr);
                    result = false;
                    done = true;
                }
            }
        }
    }
    hidden.clear();
    DisposeDialog(dialog);
    return result;
}

}  // namespace

bool GetP7Password() {
    GLOBALVARIABLES_THESECURITY.signedIn = false;
    GLOBALVARIABLES_SECONDARYSEC.signedIn = false;
    gFullAccessLogin = false;
    if (PasswordsOff()) return true;
    const bool signedIn = RunLogin(LoginKind::StartUp);
    gFullAccessLogin =
        signedIn && !GLOBALVARIABLES_THESECURITY.signedIn && !GLOBALVARIABLES_SECONDARYSEC.signedIn;
    return signedIn;
}

bool SignedInWithFullAccess() { return gFullAccessLogin; }

bool LoginRefused() { return gLoginRefused; }

bool RequireFullAccessLogin() {
    if (PasswordsOff()) return true;
    return RunLogin(LoginKind::FullAccessOnly);
}

std::string SignedInRoleName() {
    if (GLOBALVARIABLES_THESECURITY.signedIn) return "restricted user";
    if (GLOBALVARIABLES_SECONDARYSEC.signedIn) return "time-card user";
    return "full access";
}
