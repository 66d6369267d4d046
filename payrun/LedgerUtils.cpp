#include "payrun/LedgerUtils.h"

#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/RegisterFiles.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "platform/Sound.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

namespace {

// The register menu (menu 73) in the menu table, and its first register item.
constexpr int kRegisterMenuSlot = 10;
constexpr SmallInt kFirstRegisterItem = 7;
constexpr LongWord kOneDay = 86400;

// Items of the naming dialog (615) and of the opening-balance dialog (1007).
enum : DialogItemIndex { kNameOK = 1, kNameCancel = 2, kNameMessage = 3, kNameLabel = 4, kNameField = 5 };
enum : DialogItemIndex { kBalanceOK = 1, kBalanceCancel = 2, kBalancePrompt = 3, kBalanceField = 4 };

// While the name field holds this many characters, typing is refused.
constexpr std::size_t kNameTypingLimit = 26;

OSErr Keep(OSErr err) {
    GLOBALVARIABLES_THEERR = err;
    return err;
}

Str255 Quoted(const Str255& name) {
    Str255 s("\"");
    s += name;
    s += "\"";
    return s;
}

Handle ItemHandle(DialogPtr dialog, DialogItemIndex item) { return utilities::DialogItemHandle(dialog, item); }

Str255 ItemText(DialogPtr dialog, DialogItemIndex item) {
    Str255 text;
    GetDialogItemText(ItemHandle(dialog, item), text);
    return text;
}


// The naming dialog's filter: as above, and while the name field holds 26
// characters or more a typed character other than backspace and the arrow
// keys beeps and is dropped (Return, Enter and Escape still answer the dialog).
bool NameFilter(DialogPtr dialog, EventRecord* event, DialogItemIndex* itemHit) {
    if (event->what == keyDown || event->what == autoKey) {
        const uint8_t c = uint8_t(event->message & charCodeMask);
        const bool answers = c == 13 || c == 3 || c == 27 || (event->modifiers & cmdKey);
        const bool editing = c == 8 || (c >= 28 && c <= 31);
        if (!answers && !editing && ItemText(dialog, kNameField).size() >= kNameTypingLimit) {
            SysBeep(1);
            *itemHit = 0;
            return true;
        }
    }
    return ledgerutils::PlainFilter(dialog, event, itemHit);
}

Str255 NameTakenMessage(const Str255& name) {
    Str255 m("A register with the name ");
    m += Quoted(name);
    m += " already exists!  Please provide a different name.";
    return m;
}

Str255 NameTooLongMessage(const Str255& name) {
    Str255 m("The name ");
    m += Quoted(name);
    m += " is ";
    Str255 n;
    NumToString(long(name.size()) - long(kMaxRegisterNameLength), n);
    m += n;
    m += " characters too long to be used.  Please shorten it.";
    return m;
}

Str255 NameUnusableMessage(const Str255& name) {
    Str255 m("The name ");
    m += Quoted(name);
    m += " can't be used as a file name.  Please provide a different name.";
    return m;
}

// The message that refuses a typed name, or an empty text when it is usable.
Str255 RefusalOf(const Str255& name) {
    FInfo info{};
    if (!name.empty() && platform::IsGoodFileName(name) && newutils::RegistersFolder() != 0 &&
        CARBONSUPPORT_GETFINFO(name, newutils::RegistersFolder(), &info) == noErr)
        return NameTakenMessage(name);
    if (name.empty()) return Str255("You must provide a name to save the register as before continuing.");
    if (name.size() > kMaxRegisterNameLength) return NameTooLongMessage(name);
    if (!platform::IsGoodFileName(name)) return NameUnusableMessage(name);
    return Str255();
}

// Asks for the opening balance of the register `name`; false on Cancel.
bool AskOpeningBalance(const Str255& name, Str255& typed) {
    DialogPtr dialog = GetNewDialog(kOpeningBalanceDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    SetDialogDefaultItem(dialog, kBalanceOK);
    SetDialogCancelItem(dialog, kBalanceCancel);
    dialog->useParamText = false;
    Str255 prompt("Enter the opening balance for the file ");
    prompt += Quoted(name);
    prompt += ".";
    SetDialogItemText(ItemHandle(dialog, kBalancePrompt), prompt);
    SelectDialogItemText(dialog, kBalanceField, 0, 32767);
    DialogItemIndex item = 0;
    while (item != kBalanceOK && item != kBalanceCancel) ModalDialog(ledgerutils::PlainFilter, &item);
    typed = ItemText(dialog, kBalanceField);
    DisposeDialog(dialog);
    return item == kBalanceOK;
}

// Makes the register file with its one opening entry. Nothing is left behind
// when a step fails.
OSErr CreateRegisterFile(const Str255& name, const V9Register& opening) {
    const LongInt folder = newutils::RegistersFolder();
    if (folder == 0) return dirNFErr;
    FInfo info{};
    if (CARBONSUPPORT_GETFINFO(name, folder, &info) == noErr) return dupFNErr;  // never written over
    OSErr err = CARBONSUPPORT_CREATE(name, folder, kRegisterCreator, kRegisterFileType);
    if (err != noErr) {
        if (CARBONSUPPORT_GETFINFO(name, folder, &info) == noErr) CARBONSUPPORT_FSDELETE(name, folder);
        return err;
    }
    SmallInt ref = 0;
    err = CARBONSUPPORT_FSOPEN(name, folder, &ref);
    if (err == noErr) {
        err = ledgerfiles::WriteRecords(ref, "V9Register", kV9RegisterBytes, 0, &opening, 1);
        if (err == noErr) err = ledgerfiles::SetEOFOfRecords(ref, kV9RegisterBytes);
        if (err == noErr) err = UTILITIES_MYFLUSHFILE(ref);
        const OSErr closed = FSClose(ref);
        if (err == noErr) err = closed;
    }
    if (err != noErr) CARBONSUPPORT_FSDELETE(name, folder);
    return err;
}

void SetCurrentRegisterName(const Str255& name) {
    if (GLOBALVARIABLES_THEDEFAULTS) TheDefaults().fileNames[kFileRegister] = PStr<33>(name);
}

}  // namespace

namespace ledgerutils {

bool IsCommandW(const EventRecord& event) {
    const char c = char(event.message & charCodeMask);
    return (event.modifiers & cmdKey) && (c == 'w' || c == 'W');
}

bool PlainFilter(DialogPtr dialog, EventRecord* event, DialogItemIndex* itemHit) {
    if ((event->what == keyDown || event->what == autoKey) && IsCommandW(*event)) {
        *itemHit = 2;
        return true;
    }
    if (event->what == updateEvt && EventWindow(*event) != dialog) DotheUpdate(*event);
    return false;
}

}  // namespace ledgerutils

OSErr LEDGERUTILS_VOIDCHECKBYNUMBER(LongWord checkNumber, LongWord date) {
    if (checkNumber == 0) {
        LogFailure("Void by number refused for check number 0", paramErr);
        return Keep(paramErr);
    }
    return newutils::ChangeCurrentRegister([&](std::vector<V9Register>& entries) -> LongInt {
        LongInt first = LongInt(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            V9Register& e = entries[i];
            if (e.number < 0 || LongWord(e.number) != checkNumber || !UTILITIES_SAMEDAY(e.date, date)) continue;
            e.flags |= LongInt(1) << kRegFlagVoid;
            if (first == LongInt(entries.size())) first = LongInt(i);
        }
        return first;
    });
}

void LEDGERUTILS_BUILDFILELIST(LongInt folder) {
    MenuRef menu = GLOBALVARIABLES_THEMENU[kRegisterMenuSlot];
    FILESORTUTILS_INITFILESORT();
    for (SmallInt index = 1; index > 0; ++index) {
        CatInfo info;
        if (GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, folder, index, Str255(), &info) != noErr) break;
        if (!info.isFolder && info.finderInfo.fdType == kRegisterFileType) FILESORTUTILS_ADDTOFILESORT(Str255(info.name));
    }
    if (menu) FILESORTUTILS_POPULATEFILEMENU(menu);
    FILESORTUTILS_CLEANUPFILESORT();
}

bool LEDGERUTILS_GETNEWREGNAME(Str255& name) {
    DialogPtr dialog = GetNewDialog(kRegisterNameDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    SetWTitle(GetDialogWindow(dialog), Str255("New Register Name"));
    SetDialogDefaultItem(dialog, kNameOK);
    SetDialogCancelItem(dialog, kNameCancel);
    dialog->useParamText = false;  // the messages quote typed names as they stand
    SetDialogItemText(ItemHandle(dialog, kNameMessage),
                      Str255("Please provide a name to save the register as before continuing."));
    SetDialogItemText(ItemHandle(dialog, kNameLabel), Str255("Save register as:"));
    SetDialogItemText(ItemHandle(dialog, kNameField), Str255());
    SelectDialogItemText(dialog, kNameField, 0, 32767);
    bool accepted = false;
    for (;;) {
        DialogItemIndex item = 0;
        ModalDialog(NameFilter, &item);
        if (item == kNameCancel) break;
        if (item != kNameOK) continue;
        const Str255 typed = ItemText(dialog, kNameField);
        const Str255 refusal = RefusalOf(typed);
        if (refusal.empty()) {
            name = typed;
            accepted = true;
            break;
        }
        SetDialogItemText(ItemHandle(dialog, kNameMessage), refusal);
        utilities::StopMessage(refusal);
        SelectDialogItemText(dialog, kNameField, 0, 32767);
    }
    DisposeDialog(dialog);
    return accepted;
}

bool LEDGERUTILS_NEWLEDGER(bool refreshMenu) {
    Str255 name;
    if (!LEDGERUTILS_GETNEWREGNAME(name)) return false;
    Str255 typed;
    if (!AskOpeningBalance(name, typed)) {
        SetCurrentRegisterName(Str255(kNoRegisterName));
        utilities::StopMessage(Str255("Creation process has been aborted."));
        return false;
    }

    unsigned long now = 0;
    GetDateTime(&now);
    V9Register opening{};
    opening.number = kRegisterOpeningNumber;
    opening.date = LongWord(now) - kOneDay;
    opening.flags = kOpeningBalanceFlags;
    opening.amount = UTILITIES_STRINGTODOLLAR(typed, 2);
    opening.balance = opening.amount;
    opening.payee = PStr<40>("Opening Balance");

    const OSErr err = Keep(CreateRegisterFile(name, opening));
    if (err != noErr) {
        LogFailure("Check register not created", err);
        Str255 message("The register ");
        message += Quoted(name);
        message += " could not be created (error ";
        Str255 n;
        NumToString(err, n);
        message += n;
        message += ").  The current register is unchanged.";
        utilities::StopMessage(message);
        return false;
    }

    if (GLOBALVARIABLES_THEDEFAULTS) {
        TheDefaults().fileDirIDs[kFileRegister] = newutils::RegistersFolder();
        SetCurrentRegisterName(name);
    }
    if (refreshMenu) {
        if (MenuRef menu = GLOBALVARIABLES_THEMENU[kRegisterMenuSlot]) {
            while (CountMenuItems(menu) >= kFirstRegisterItem) DeleteMenuItem(menu, kFirstRegisterItem);
            LEDGERUTILS_BUILDFILELIST(newutils::RegistersFolder());
            for (SmallInt item = kFirstRegisterItem; item <= CountMenuItems(menu); ++item) {
                Str255 text;
                GetMenuItemText(menu, item, text);
                CheckMenuItem(menu, item, EqualString(text, name, false, false));
            }
        }
    }
    return true;
}
