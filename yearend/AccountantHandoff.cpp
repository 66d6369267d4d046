/*
 * Hands a year's payroll data to the accountant, either as a file the user saves or as an
 * enciphered attachment for the mail program. The command fills a dialog from the stored settings,
 * repeats it until the entries are acceptable, stores the settings and has the data exported. On
 * the mail route the exported file is then replaced by an enciphered copy, whose path goes to the
 * mail program. The typed password lives in one shared string, filled by the dialog's key filter
 * and wiped when the dialog ends; it is not stored with the settings.
 */
#include "yearend/AccountantHandoff.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <sodium.h>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/NewPrefsStorage.h"
#include "company/EditCompInfo.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Launch.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/IdentityFields.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"
#include "yearend/Des.h"
#include "yearend/ExchangeExport.h"
#include "yearend/FormsLauncher.h"

namespace {

constexpr const char* kTypeName = "AccountantInfoHndl";
constexpr const char* kDefaultSubject = "Encrypted Payroll Data";
constexpr const char* kDefaultMessage =
    "The year's payroll data is attached, enciphered; the forms program's web page tells how to open it.";
constexpr uint8_t kBullet = 0xA5;  // "•" in MacRoman
// Both buffer sizes are multiples of 8, the cipher's block size, so a full buffer always ends on a
// block boundary.
constexpr LongInt kBigBuffer = 1024;
constexpr LongInt kSmallBuffer = 512;

// Dialog 19200.
enum : DialogItemIndex {
    kOK = 1,
    kCancel = 2,
    kSaveRadio = 4,
    kMailRadio = 5,
    kYearField = 6,
    kEmailField = 8,
    kNameField = 10,
    kSubjectField = 13,
    kMessageField = 15,
    kReviewBox = 16,
    kNoteText = 18,
    kPasswordField = 19,
};

bool Bit(LongInt flags, LongInt bit) { return (flags >> bit) & 1; }

// Used when nothing is stored yet: the review bit is on and the mail bit off, so the dialog opens
// with saving to a file selected.
void Defaults(AccountantInfoRec& info) {
    info = AccountantInfoRec{};
    info.flags = LongInt(1) << kAccountantReviewBit;
    info.subject = PStr<100>(kDefaultSubject);
    info.message = PStr<100>(kDefaultMessage);
}

// This year, or the one before in January and February.
SmallInt HandOffYear() {
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec d{};
    SecondsToDate(now, &d);
    // In February 2024 this gives 2023, in March 2024 it gives 2024.
    return SmallInt(d.month <= 2 ? d.year - 1 : d.year);
}

// Reads a field in the form it is stored in: double quotes become apostrophes, and the text is cut
// to the 100 bytes that the record's field holds.
PStr<100> Setting(DialogPtr dialog, DialogItemIndex item) {
    Str255 text = utilities::DialogItemString(dialog, item);
    P7REPORTS_REMOVEQUOTES(text);
    return PStr<100>::fromBytes(text.bytes().substr(0, 100));
}

// Whether the pay histories of the company's employees hold a check dated in year.
bool YearHasPay(SmallInt year) {
    FSSpec list{};
    list.vRefNum = 0;
    list.parID = GLOBALVARIABLES_ALTVREFS[1];
    list.name = Str63(PStr<63>(Str255(kMasterListFileName)));
    return yearend::YearHoldsPay(list, year);
}

// Shows a message and selects the field the user is to mend.
void Refuse(DialogPtr dialog, DialogItemIndex field, const char* message) {
    utilities::StopMessage(Str255(message));
    SelectDialogItemText(dialog, field, 0, 32767);
}

// Works in place, one 8-byte block at a time. The bound at + 8 <= count keeps fencrypt from
// reaching past the given bytes.
void Crypt(uint8_t* buffer, const uint8_t* schedule, LongInt count, int decipher) {
    for (LongInt at = 0; at + 8 <= count; at += 8) fencrypt(buffer + at, decipher, schedule);
}

// Copies the plain file, enciphered, into the open copy.
OSErr EncipherInto(SmallInt plain, SmallInt copy, const uint8_t* schedule) {
    std::vector<uint8_t> buffer;
    try {
        // If there is no memory for the large buffer the smaller one is tried; the loop below goes
        // by buffer.size() and works with either.
        buffer.resize(kBigBuffer);
    } catch (const std::bad_alloc&) {
        buffer.resize(kSmallBuffer);
    }
    for (;;) {
        LongInt count = LongInt(buffer.size());
        // count goes in as the room available and comes back as the bytes read. The end of the
        // file can be reported together with the last bytes, so eofErr is not treated as a failure
        // and those bytes are still handled.
        const OSErr readErr = PAYROLLVARIABLES_ADJREAD(plain, &count, buffer.data(), Str255("raw data"));
        if (readErr != noErr && readErr != eofErr) return readErr;
        if (count > 0) {
            P7REPORTS_OUFENCRYPTMEMORY(buffer.data(), schedule, count);
            const OSErr writeErr = PAYROLLVARIABLES_ADJWRITE(copy, &count, buffer.data(), Str255("raw data"));
            if (writeErr != noErr) return writeErr;
        }
        // A file of 2500 bytes is read as 1024, 1024 and 452, and the short read ends the loop.
        // One of exactly 1024 bytes takes a second read, which brings nothing and eofErr.
        if (readErr == eofErr || count < LongInt(buffer.size())) return noErr;
    }
}

}  // namespace

// ---- Settings --------------------------------------------------------------------------------

void P7REPORTS_GETACCOUNTANTINFO(AccountantInfoRec& info) {
    // The defaults go in first and a stored record is laid over them, so the caller gets a usable
    // record even when the preferences cannot be opened.
    Defaults(info);
    {
        // The block ends the life of this fork before the save further down opens its own.
        newprefs::PayDefaultsFork fork;
        Handle h = fork.ok() ? PAYROLLVARIABLES_ADJGET1RESOURCE(kAccountantResType, kAccountantResID, Str255(kTypeName))
                             : nullptr;
        if (h) {
            // A record shorter than the struct is passed over, and the defaults stand.
            if (GetHandleSize(h) >= Size(sizeof info)) std::memcpy(&info, *h, sizeof info);
            ReleaseResource(h);
        }
    }
    // An older version kept the password here in clear: it goes at once.
    const bool scrub = info.password.len != 0 || info.pad421 != 0;
    info.password = PStr<8>();
    info.pad421 = 0;
    // Written back only when there was something to clear, so an ordinary read leaves the
    // preferences alone. The check has to be made before the fields are cleared.
    if (scrub) P7REPORTS_SAVEACCOUNTANTINFO(info);
}

// Works on a copy, so the caller's record is unchanged. Whatever the caller passes, the password
// is stored blank and the padding bytes as zeros.
void P7REPORTS_SAVEACCOUNTANTINFO(const AccountantInfoRec& info) {
    AccountantInfoRec stored = info;
    stored.password = PStr<8>();
    stored.pad105 = stored.pad207 = stored.pad309 = stored.pad411 = stored.pad421 = 0;
    newprefs::PayDefaultsFork fork;
    if (fork.ok())
        newprefs::PutResource(kAccountantResType, kAccountantResID, "", &stored, Size(sizeof stored), kTypeName);
}

// Characters of a Str255 count from 1. One character replaces another, so the length stays the
// same.
void P7REPORTS_REMOVEQUOTES(Str255& text) {
    for (std::size_t i = 1; i <= text.size(); ++i)
        if (text[i] == '"') text[i] = '\'';
}

// ---- Encipherment ----------------------------------------------------------------------------

void P7REPORTS_OUFENCRYPTMEMORY(uint8_t* buffer, const uint8_t* schedule, LongInt count) {
    // The last argument gives the direction: 0 enciphers, 1 deciphers.
    Crypt(buffer, schedule, count, 0);
}

void P7REPORTS_OUFEDECRYPTMEMORY(uint8_t* buffer, const uint8_t* schedule, LongInt count) {
    Crypt(buffer, schedule, count, 1);
}

// Replaces a file by its enciphered copy. On success the plain file is gone and spec names the
// copy; on failure spec and the plain file are as before and the copy is removed. The caller can
// therefore tell from the result which file spec stands for.
OSErr P7REPORTS_OUFENCRYPTFILE(FSSpec& spec, const Str255& password) {
    uint8_t key[8];
    // An empty password gives no key, and is refused before any file is touched.
    if (!yearend::AccountantKey(password, key)) return paramErr;
    uint8_t schedule[kDesScheduleBytes];
    fsetkey(key, schedule);

    const Str255 plainName(spec.name);
    const Str255 copyName = yearend::EncipheredName(plainName);
    // A copy left from an earlier run would make HCreate fail with a duplicate name.
    HDelete(spec.vRefNum, spec.parID, copyName);
    OSErr err = HCreate(spec.vRefNum, spec.parID, copyName, FourCC("R*ch"), FourCC("TEXT"));
    if (err != noErr) return err;
    SmallInt plain = 0, copy = 0;
    err = HOpenDF(spec.vRefNum, spec.parID, plainName, fsRdPerm, &plain);
    if (err == noErr) {
        err = HOpenDF(spec.vRefNum, spec.parID, copyName, fsRdWrPerm, &copy);
        if (err == noErr) {
            err = EncipherInto(plain, copy, schedule);
            // An error on closing counts as well, since the last data may reach the disk only
            // then. The first error met is the one kept.
            const OSErr closed = FSClose(copy);
            if (err == noErr) err = closed;
        }
        FSClose(plain);
    }
    std::memset(schedule, 0, sizeof schedule);
    std::memset(key, 0, sizeof key);
    if (err != noErr) {
        HDelete(spec.vRefNum, spec.parID, copyName);
        return err;
    }
    // The plain file goes only after the copy has been written and closed without error; doing
    // this earlier could lose the data.
    HDelete(spec.vRefNum, spec.parID, plainName);
    spec.name = Str63(PStr<63>(copyName));
    return noErr;
}

// ---- The hand-off to the mail program ----------------------------------------------------------

bool P7REPORTS_PASSOFFTOAPPLEMAIL(FSSpec& file, const AccountantInfoRec& info, const Str255& password) {
    // From here on file names the enciphered copy, because the call changes it.
    const OSErr err = P7REPORTS_OUFENCRYPTFILE(file, password);
    if (err != noErr) {
        // After a failure file still names the plain export, which is removed so that no readable
        // payroll data stays behind.
        FSpDelete(&file);
        utilities::StopMessage(Str255("The payroll data could not be enciphered (error " + std::to_string(err) +
                                      "), so nothing was sent to your accountant."));
        return false;
    }
    // The attachment is handed over as a path, so the file has to stay in place for the mail
    // program to read.
    const OSStatus result =
        platform::LaunchApplication(kMailProgramSignature, yearend::MailArguments(info, platform::PathOfSpec(file)));
    if (result != noErr) {
        utilities::StopMessage(Str255("Error #" + std::to_string(result) +
                                      " communicating with \"Mail\" application.  Is it installed?  Name your mail "
                                      "program in the setting " +
                                      platform::LaunchSettingName(kMailProgramSignature) + "."));
        return false;
    }
    return true;
}

// ---- The command -----------------------------------------------------------------------------

namespace {

// The password as typed: the field itself shows only a bullet per character,
// and the text is wiped when the dialog is done with.
std::string gTypedPassword;

void ForgetTypedPassword() {
    // clear() only resets the length, so the bytes are overwritten first.
    if (!gTypedPassword.empty()) sodium_memzero(gTypedPassword.data(), gTypedPassword.size());
    gTypedPassword.clear();
}

void ShowPasswordBullets(DialogPtr dialog) {
    utilities::SetDialogItemString(dialog, kPasswordField,
                                   Str255::fromBytes(std::string(gTypedPassword.size(), char(kBullet))));
    // Start and end both lie beyond the text, which puts the insertion point after the last
    // bullet.
    SelectDialogItemText(dialog, kPasswordField, 32767, 32767);
}

// Keys typed into the password field go to the hidden text; Return, Enter,
// Escape and Tab keep their dialog meaning; cut, copy and paste do nothing there.
bool PasswordFilter(DialogPtr dialog, EventRecord* event, DialogItemIndex* itemHit) {
    // False leaves the event to the dialog's usual handling; true says that it has been dealt
    // with. Only keys typed while the password field has the focus are taken here.
    if (event->what != keyDown && event->what != autoKey) return false;
    if (GetDialogKeyboardFocusItem(dialog) != kPasswordField) return false;
    const uint8_t c = uint8_t(event->message & charCodeMask);
    // Other command keys keep their usual meaning. The three clipboard keys go on to the redraw
    // below, which shows the bullets again without changing the text.
    if (event->modifiers & cmdKey) {
        const bool clipboard = c == 'x' || c == 'X' || c == 'c' || c == 'C' || c == 'v' || c == 'V';
        if (!clipboard) return false;
    } else if (c == kReturnCharCode || c == kEnterCharCode || c == kEscapeCharCode || c == kTabCharCode) {
        return false;
    } else if (c == kBackspaceCharCode || c == kDeleteCharCode) {
        if (!gTypedPassword.empty()) {
            // pop_back leaves the byte in memory, so it is overwritten before it is dropped.
            sodium_memzero(&gTypedPassword.back(), 1);
            gTypedPassword.pop_back();
        }
    } else if (c >= kSpaceCharCode && gTypedPassword.size() < 255) {
        // The limit of 255 keeps the string within the 256 bytes reserved for it, so it never has
        // to move. Further characters are swallowed without effect.
        gTypedPassword.push_back(char(c));
    }
    ShowPasswordBullets(dialog);
    *itemHit = kPasswordField;
    return true;
}

}  // namespace


void P7REPORTS_FILEREPORTSTOACCOUNTANT() {
    DialogPtr dialog = GetNewDialog(kAccountantDialog, nullptr, WindowPtr(-1));
    if (!dialog) return;
    SetDialogDefaultItem(dialog, kOK);
    SetDialogCancelItem(dialog, kCancel);
    AccountantInfoRec info{};
    P7REPORTS_GETACCOUNTANTINFO(info);
    const bool mail = Bit(info.flags, kAccountantMailBit);
    utilities::SetCheckBox(dialog, kMailRadio, mail);
    utilities::SetCheckBox(dialog, kSaveRadio, !mail);
    utilities::SetDialogItemString(dialog, kEmailField, Str255(info.email));
    utilities::SetDialogItemString(dialog, kNameField, Str255(info.name));
    utilities::SetDialogItemString(dialog, kSubjectField, Str255(info.subject));
    utilities::SetDialogItemString(dialog, kMessageField, Str255(info.message));
    ForgetTypedPassword();
    gTypedPassword.reserve(256);  // never moved, so never left behind as it grows
    ShowPasswordBullets(dialog);
    utilities::SetCheckBox(dialog, kReviewBox, Bit(info.flags, kAccountantReviewBit));
    utilities::SetDialogItemString(dialog, kYearField, Str255(std::to_string(HandOffYear())));
    SelectDialogItemText(dialog, kYearField, 0, 32767);
    ShowWindow(GetDialogWindow(dialog));

    SmallInt year = 0;
    Str255 password;
    DialogItemIndex item = 0;
    for (;;) {
        ModalDialog(PasswordFilter, &item);
        if (item == kCancel) {
            // Cancelling stores nothing; the settings stay as they were read.
            ForgetTypedPassword();
            DisposeDialog(dialog);
            return;
        }
        if (item == kSaveRadio || item == kMailRadio) {
            utilities::SetCheckBox(dialog, kMailRadio, item == kMailRadio);
            utilities::SetCheckBox(dialog, kSaveRadio, item == kSaveRadio);
            continue;
        }
        if (item == kReviewBox) {
            utilities::SetCheckBox(dialog, kReviewBox, !utilities::CheckBoxOn(dialog, kReviewBox));
            continue;
        }
        if (item != kOK) continue;
        const std::string yearText(utilities::DialogItemString(dialog, kYearField).bytes());
        year = 0;
        // At most four digits means that std::stoi cannot throw and the number, 9999 at most, fits
        // a SmallInt. Other text leaves year at 0, which the range test below refuses.
        const bool digits = !yearText.empty() && yearText.size() <= 4 &&
                            std::all_of(yearText.begin(), yearText.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (digits) year = SmallInt(std::stoi(yearText));
        const bool mailing = utilities::CheckBoxOn(dialog, kMailRadio);
        password = Str255::fromBytes(std::string_view(gTypedPassword).substr(0, 255));
        const std::string_view typed = gTypedPassword;
        // The first test that fails shows its message, selects the field and keeps the dialog
        // open. The check of the pay histories comes last, so it runs only when the other entries
        // are in order.
        if (year < 1980 || year > 2099) {
            Refuse(dialog, kYearField, "Please use YYYY for the year field.");
        } else if (mailing && utilities::DialogItemString(dialog, kEmailField).empty()) {
            Refuse(dialog, kEmailField, "If you wish to email, please enter an email address to send to.");
        } else if (const Str255 email = utilities::DialogItemString(dialog, kEmailField);
                   !utilities::IdentityFieldAcceptable(utilities::IdentityField::EmailAddress, email)) {
            const Str255 why = utilities::IdentityRefusedText(utilities::IdentityField::EmailAddress, email);
            Refuse(dialog, kEmailField, why.utf8().c_str());
        } else if (typed.find(char(kBullet)) != std::string_view::npos) {
            // The hidden text and the bullets are emptied together, so the field keeps showing one
            // bullet per character.
            ForgetTypedPassword();
            ShowPasswordBullets(dialog);
            Refuse(dialog, kPasswordField, "Passwords may not include the \"•\" character.  Please use another.");
        } else if (mailing && typed.empty()) {
            Refuse(dialog, kPasswordField,
                   "Please enter the password that your accountant opens the payroll data with.");
        } else if (!YearHasPay(year)) {
            const std::string why = "The year " + std::to_string(year) +
                                    " holds no pay: no employee has a check dated in it, so there is nothing to "
                                    "give your accountant.  Please type another year.";
            Refuse(dialog, kYearField, why.c_str());
        } else {
            break;
        }
    }

    // The flags are built up from zero, so of the stored bits only these two carry over.
    info.flags = 0;
    if (utilities::CheckBoxOn(dialog, kMailRadio)) info.flags |= LongInt(1) << kAccountantMailBit;
    if (utilities::CheckBoxOn(dialog, kReviewBox)) info.flags |= LongInt(1) << kAccountantReviewBit;
    info.email = Setting(dialog, kEmailField);
    info.name = Setting(dialog, kNameField);
    info.subject = Setting(dialog, kSubjectField);
    info.message = Setting(dialog, kMessageField);
    // AccountantKey uses no more than 8 bytes, so the rest of the password is not kept.
    password = Str255::fromBytes(password.bytes().substr(0, 8));
    // The fields and check boxes have all been read by now; they cannot be read once the dialog is
    // disposed of.
    ForgetTypedPassword();
    DisposeDialog(dialog);
    P7REPORTS_SAVEACCOUNTANTINFO(info);

    const bool mailing = Bit(info.flags, kAccountantMailBit);
    FSSpec spec{};
    // Only saving asks for a place. When mailing, spec goes to the export still empty, and the
    // code below counts on the export to fill it in. Cancelling here leaves the new settings
    // stored.
    if (!mailing && !CARBONSUPPORT_MYPUTFILE(Str255("Save payroll data as:"), Str255("PayrollData.ouf"),
                                             FourCC("R*ch"), FourCC("TEXT"), spec))
        return;
    Str255 company;
    if (Handle h = GLOBALVARIABLES_CURRENTCOMPANY; h && GetHandleSize(h) >= Size(sizeof(NewCompRec)))
        company = Str255(reinterpret_cast<const NewCompRec*>(*h)->name);
    const bool exported = RFINDER_TESTRFRUNTIME(company, Str255(kMasterListFileName), spec, !mailing, year, false, 0);
    FSSpec check{};
    // The export's own result is not enough: FSMakeFSSpec returns noErr only when the file is
    // really there.
    const bool written = exported && FSMakeFSSpec(spec.vRefNum, spec.parID, Str255(spec.name), &check) == noErr;
    if (!written) {
        if (exported && mailing) FSpDelete(&spec);
        utilities::StopMessage(Str255(mailing ? "The payroll data could not be written, so nothing was sent to your "
                                                "accountant."
                                              : "The payroll data could not be written."));
        return;
    }
    if (mailing)
        P7REPORTS_PASSOFFTOAPPLEMAIL(spec, info, password);
    else
        utilities::TellWritten("The payroll data for your accountant", utilities::WrittenWhere(spec));
}

namespace yearend {

// Makes the 8 key bytes from the password: its first 8 characters, filled up to 8 and put in
// capitals. The accountant's program has to arrive at the same bytes, so a change here makes files
// unreadable there.
bool AccountantKey(const Str255& password, uint8_t key[8]) {
    if (password.empty()) return false;
    // The filler is picked by position, not from its start. For "abc" positions 4 to 8 take filler
    // characters 2 to 6. An empty password has been refused, so the lowest position is 2 and the
    // index never falls below 0.
    Str255 text = Str255::fromBytes(password.bytes().substr(0, 8));
    for (std::size_t position = text.size() + 1; position <= 8; ++position)
        text.append(std::string_view(&kKeyFiller[position - 2], 1));
    UpperString(text, false);
    for (int i = 0; i < 8; ++i) key[i] = text[std::size_t(i) + 1];
    return true;
}

// Overwrites the third and second characters from the end and keeps the last: "PayrollData.ouf"
// becomes "PayrollData.EOf". A name too short for that gets a suffix instead, "ab" becoming
// "ab.EOF".
Str255 EncipheredName(const Str255& plainName) {
    std::string name(plainName.bytes());
    if (name.size() < 3) return Str255::fromBytes(name + ".EOF");
    name[name.size() - 3] = 'E';
    name[name.size() - 2] = 'O';
    return Str255::fromBytes(name);
}

// Each value is an argument of its own after its option, so spaces in a subject or path need no
// quoting. "--send" is added only when the user did not ask to review the message.
std::vector<std::string> MailArguments(const AccountantInfoRec& info, const std::string& linuxPath) {
    std::vector<std::string> args = {"--to",   Str255(info.email).utf8(),   "--to-name", Str255(info.name).utf8(),
                                     "--subject", Str255(info.subject).utf8(), "--body",    Str255(info.message).utf8(),
                                     "--attach", linuxPath};
    if (!Bit(info.flags, kAccountantReviewBit)) args.push_back("--send");
    return args;
}

}  // namespace yearend
