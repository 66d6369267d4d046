#include "payrun/LedgerUtils.h"

#include <string_view>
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
#include "ui/CheckNumbers.h"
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

Handle ItemHandle(DialogPtr dialog, DialogItemIndex item) { return utilities::DialogItemHandle(dialog, item); }


// The naming dialog's filter: as above, and while the name field holds 26
// characters or more a typed character other than backspace and the arrow
// keys beeps and is dropped (Return, Enter and Escape still answer the dialog).
bool NameFilter(DialogPtr dialog, EventRecord* event, DialogItemIndex* itemHit) {
    if (event->what == keyDown || event->what == autoKey) {
        const uint8_t c = uint8_t(event->message & charCodeMask);
        const bool answers = c == 13 || c == 3 || c == 27 || (event->modifiers & cmdKey);
        const bool editing = c == 8 || (c >= 28 && c <= 31);
        if (!answers && !editing && utilities::DialogItemString(dialog, kNameField).size() >= kNameTypingLimit) {
            SysBeep(1);
            *itemHit = 0;
            return true;
        }
    }
    return ledgerutils::PlainFilter(dialog, event, itemHit);
}

Str255 NameTakenMessage(const Str255& name) {
    Str255 m("A register with the name ");
    m += utilities::Quoted(name);
    m += " already exists!  Please provide a different name.";
    return m;
}

Str255 NameTooLongMessage(const Str255& name) {
    Str255 m("The name ");
    m += utilities::Quoted(name);
    m += " is ";
    Str255 n;
    NumToString(long(name.size()) - long(kMaxRegisterNameLength), n);
    m += n;
    m += " characters too long to be used.  Please shorten it.";
    return m;
}

Str255 NameUnusableMessage(const Str255& name) {
    Str255 m("The name ");
    m += utilities::Quoted(name);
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
    prompt += utilities::Quoted(name);
    prompt += ".";
    SetDialogItemText(ItemHandle(dialog, kBalancePrompt), prompt);
    SelectDialogItemText(dialog, kBalanceField, 0, 32767);
    DialogItemIndex item = 0;
    for (;;) {
        item = 0;
        while (item != kBalanceOK && item != kBalanceCancel) ModalDialog(ledgerutils::PlainFilter, &item);
        typed = utilities::DialogItemString(dialog, kBalanceField);
        if (item != kBalanceOK) break;
        // The balance typed is the balance stored, or it is refused.
        LongInt cents = 0;
        if (typed.bytes().find_first_not_of(' ') == std::string_view::npos ||
            utilities::ReadFixedPoint(typed, 2, cents))
            break;
        utilities::StopMessage(Str255("The opening balance \"" + typed.utf8() +
                                      "\" is not an amount.  Please type it as dollars and cents, such as 1,234.56."));
        SelectDialogItemText(dialog, kBalanceField, 0, 32767);
    }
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
        return KeepTheErr(paramErr);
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
        const Str255 typed = utilities::DialogItemString(dialog, kNameField);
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

    const OSErr err = KeepTheErr(CreateRegisterFile(name, opening));
    if (err != noErr) {
        LogFailure("Check register not created", err);
        Str255 message("The register ");
        message += utilities::Quoted(name);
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

// ===========================================================================
// Register entries printed as checks
// ===========================================================================

#include <string_view>

#include "company/EditCompInfo.h"
#include "items/V11VEAssistant.h"
#include "layout/TemplateFiles.h"
#include "payrun/CheckFormDrawing.h"
#include "payrun/CheckFormValues.h"
#include "payrun/MicrLine.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Fonts.h"
#include "platform/Memory.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"

Str255 LEDGERUTILS_CHECKTEXTSTR;

namespace {

void ResetLedgerCheckGlobals() { LEDGERUTILS_CHECKTEXTSTR = Str255(); }
const GlobalReset kResetLedgerCheckGlobals(&ResetLedgerCheckGlobals);

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kAnsweredMark = 27;  // a prompt answered for the whole batch
constexpr int kLiabilitySlots = 10;

// Items of the prompt dialog (1207).
enum : DialogItemIndex {
    kPromptOK = 1,
    kPromptCancel = 2,
    kPromptQuestion = 3,
    kPromptAnswer = 4,
    kPromptNotAgain = 5,
    kPromptNote = 6,
};

// Variable classes of a register-entry check.
enum : SmallInt { kClassPayee = 3, kClassCheck = 4, kClassCompany = 8, kClassEntry = 19, kClassMICR = 20 };

using checkform::Clamp16;
using checkform::DrawAt;
using checkform::DrawLines;
using checkform::DrawRightAligned;
using checkform::Money;
using checkform::ShortDate;
using checkform::UseFieldFont;

Str255 EntryNumber(LongInt number) {
    Str255 text;
    if (number > 0) NumToString(number, text);
    return text;
}

// Company values (class 8, variables 1 to 4) are those of the paycheck form.
Str255 CompanyValue(const TemplateRec& r) {
    Handle h = NewHandleClear(Size(sizeof(TemplateNode)));
    if (!h) return Str255();
    TemplateHndl copy = reinterpret_cast<TemplateHndl>(h);
    (**copy).rec = r;
    (**copy).rec.nameText = PStr<50>();
    SETPRINTUNIT_GETTHEVAR(copy);
    const Str255 text((**copy).rec.nameText);
    DisposeHandle(h);
    return text;
}

// The text of a field of class 3, 4, 8 or 19 (variables 1 to 11) for the entry.
Str255 EntryValue(const TemplateRec& r, const V9Register& e) {
    const LongInt var = r.itemNumber;
    switch (r.group) {
    case kClassPayee:
        if (var == 1) return Str255(e.address);
        if (var == 11) return Str255(e.payee);
        break;
    case kClassCheck:
        if (var == 5) return EntryNumber(e.number);
        if (var == 7) return checkform::AmountInFigures(Money(e.amount));
        if (var == 8) return checkform::AmountInWords(LEDGERUTILS_CHECKTEXTSTR);
        if (var == 9 || var == 10) return ShortDate(e.date);
        break;
    case kClassCompany:
        if (var >= 1 && var <= 4) return CompanyValue(r);
        if (var == 7) return ShortDate(e.date);
        break;
    case kClassEntry:
        switch (var) {
        case 1: return Str255(e.payee);
        case 2: return Str255(e.address);
        case 3: return checkform::AmountInFigures(Money(e.amount));
        case 4: return checkform::AmountInWords(LEDGERUTILS_CHECKTEXTSTR);
        case 5: return ShortDate(e.date);
        case 6: return EntryNumber(e.number);
        case 7: return Str255(e.memo);
        default: break;
        }
        break;
    default: break;
    }
    return Str255();
}

// Variables 8 and 9 of class 19: the amounts (right-aligned) or the names of
// the used liability slots, one per line.
void DrawLiabilityLines(const TemplateRec& r, const V9Register& e, long baseline, SmallInt lineHeight) {
    long v = baseline;
    for (int slot = 0; slot < kLiabilitySlots; ++slot) {
        const LongInt item = e.items[slot];
        if (item == 0) continue;
        if (r.itemNumber == 8) {
            DrawRightAligned(r, v, Money(e.itemAmounts[slot]));
        } else {
            const Str255 name = LEDGERUTILS_RETURNBONAME(Clamp16(item));
            UseFieldFont(r);  // reading the item file does not change the port, but stay safe
            DrawAt(r.left, v, name);
        }
        v += lineHeight;
    }
}

// Draws a text field (kinds 0 to 197) of a register-entry check.
// A field lifted (AddressLineLift) is drawn that much higher.
void DrawEntryTextField(TemplateHndl field, const V9Register& e, SmallInt lift) {
    TemplateRec r = (**field).rec;
    const LongInt var = r.itemNumber;
    const SmallInt lineHeight = UseFieldFont(r);
    const long baseline = long(r.top) - lift + lineHeight;

    if (r.group == kClassMICR) {
        // The MICR line's fields print only while the preferences print it.
        if (!GLOBALVARIABLES_G_MICRCHECKPRINTENABLED) return;
        const Str255 text = returnMICRValue(Clamp16(var));
        if (var == 13)
            DrawLines(text.bytes(), r.left, baseline, long(lineHeight) + 2);
        else
            DrawAt(r.left, baseline, text);
        return;
    }
    if (r.group == kClassCheck && var >= 21 && var <= 24) {
        DrawRightAligned(r, baseline, Money(GLOBALVARIABLES_G_LMGLOBALAMOUNTS[var - 21]));
        return;
    }
    const bool valued = r.group == kClassPayee || r.group == kClassCheck || r.group == kClassCompany ||
                        r.group == kClassEntry;
    if (!valued || var < 1 || var > 11) return;

    if (r.kind != kTemplatePrompt && r.group == kClassEntry) {
        if (var == 8 || var == 9) {
            DrawLiabilityLines(r, e, baseline, lineHeight);
            return;
        }
        const Str255 text = EntryValue(r, e);
        if (LEDGERUTILS_MULTILINE(text))
            DrawLines(text.bytes(), r.left, baseline, lineHeight);
        else if (var == 3)
            DrawRightAligned(r, baseline, text);
        else
            DrawAt(r.left, baseline, text);
        return;
    }

    Str255 text = EntryValue(r, e);
    if (r.kind == kTemplatePrompt) {
        if (!r.valueText.empty() && r.valueText[1] == kAnsweredMark) {
            text = Str255(r.valueText);
        } else {
            text = LEDGERUTILS_GETPROMPT(field) ? Str255((**field).rec.valueText) : Str255();
            r = (**field).rec;
            UseFieldFont(r);  // the dialog had the port meanwhile
        }
        if (!text.empty() && text[1] == kAnsweredMark) text = Str255::fromBytes(text.bytes().substr(1));
    }
    if (LEDGERUTILS_CKITSANUMBER(field))
        DrawRightAligned(r, baseline, text);
    else if (r.group == kClassPayee && var == 1)
        DrawLines(text.bytes(), r.left, baseline, lineHeight);
    else
        DrawAt(r.left, baseline, text);
}

// The prompt dialog's note, in 9-point text.
void DrawPromptNote(DialogPtr dialog, DialogItemIndex item) {
    const Rect box = platform::DialogItemRect(dialog, item);
    TextFont(kFontIDGeneva);
    TextSize(9);
    FontInfo info{};
    GetFontInfo(&info);
    MoveTo(box.left, SmallInt(box.top + info.ascent));
    DrawString(Str255("Checked, this answer is used for every check of this batch."));
    TextFont(0);
    TextSize(0);
}

}  // namespace

bool LEDGERUTILS_UTILPRINTCHECK(PMPrintSettings& printSettings, const V9Register& entry, const Str255& amountInWords,
                                bool openJob, bool closeJob) {
    LEDGERUTILS_CHECKTEXTSTR = amountInWords;
    return LEDGERUTILS_PRINTCHECKLEDGER(printSettings, entry, openJob, closeJob);
}

bool LEDGERUTILS_PRINTCHECKLEDGER(PMPrintSettings& printSettings, const V9Register& entry, bool openJob,
                                  bool closeJob) {
    GrafPtr remembered = nullptr;
    GetPort(&remembered);
    if (openJob && !CARBONSUPPORT_HANDLEPRINTWINDOW(printSettings)) {
        SetPort(remembered);
        return false;
    }
    UTILITIES_SETUPPRMODE(false);
    if (openJob) CARBONSUPPORT_READYPRINTINGNOPAGEOPEN(printSettings);

    CARBONSUPPORT_PRINTINGOPENNEXTPAGESETPORT(printSettings);
    GrafPtr page = nullptr;
    if (CARBONSUPPORT_G_PRINTSESSION && PMSessionGetGraphicsContext(CARBONSUPPORT_G_PRINTSESSION, &page) == noErr &&
        page)
        LEDGERUTILS_PRINTFORM(GLOBALVARIABLES_FIRSTTEMPLATE, entry);
    CARBONSUPPORT_PRINTINGCLOSEPAGE();
    if (closeJob) CARBONSUPPORT_PRINTINGCLOSEDOCUMENT(printSettings);

    // No page to draw on, or a job that failed (also one whose document could
    // not be written out at its end), is no printed check.
    OSStatus err = checkform::PrintJobError();
    if (err == noErr && !page) err = paramErr;
    if (err != noErr) {
        LogFailure("Register entry check not printed", OSErr(err));
        if (!closeJob) CARBONSUPPORT_PRINTINGCLOSEDOCUMENT(printSettings);  // the failed job goes no further
    } else {
        // Every check of the register (a liability check, an advance, a
        // reminder's or a flex plan's check, one written on the Liabilities
        // tab or reprinted from the register) takes its number from the
        // company's counter: once printed it is given out, posted or not.
        checknumbers::NumberPrinted(entry.number);
    }
    SetPort(remembered);
    return err == noErr;
}

void LEDGERUTILS_PRINTFORM(TemplateHndl layout, const V9Register& entry) {
    const LongInt savedNumber = GLOBALVARIABLES_CHECKNUMBER;
    GLOBALVARIABLES_CHECKNUMBER = entry.number;
    if (layout && (**layout).next) {
        for (TemplateHndl field = layout; field; field = (**field).next) {
            const SmallInt kind = (**field).rec.kind;
            if (kind >= 0 && kind <= 197) {
                const SmallInt lift = checkform::AddressLineLift(
                    *layout, (**field).rec, [&](const TemplateRec& f) { return EntryValue(f, entry).empty(); });
                DrawEntryTextField(field, entry, lift);
            } else if (kind == kTemplateFixedText || kind == kTemplateFixedText2) {
                const TemplateRec r = (**field).rec;
                const SmallInt lineHeight = UseFieldFont(r);
                DrawAt(r.left, long(r.top) + lineHeight, Str255(r.nameText));
            } else if (kind >= kTemplateBox && kind <= kTemplateLine) {
                checkform::DrawShapeField((**field).rec, 0);
            } else if (kind == kTemplatePicture) {
                checkform::DrawPictureField(**field, 0);
            }
        }
    }
    GLOBALVARIABLES_CHECKNUMBER = savedNumber;
}

bool LEDGERUTILS_GETPROMPT(TemplateHndl field) {
    if (!field) return false;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    DialogPtr dialog = GetNewDialog(kPromptDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) {
        SetPort(saved);
        return false;
    }
    SetDialogDefaultItem(dialog, kPromptOK);
    SetDialogCancelItem(dialog, kPromptCancel);
    dialog->useParamText = false;  // the question and answer are shown as they stand
    {
        DialogItemType type = 0;
        Handle handle = nullptr;
        Rect box{};
        GetDialogItem(dialog, kPromptNote, &type, &handle, &box);
        SetDialogItem(dialog, kPromptNote, userItem | itemDisable, UserItemHandle(DrawPromptNote), &box);
    }
    SetDialogItemText(ItemHandle(dialog, kPromptQuestion), Str255((**field).rec.nameText));
    SetDialogItemText(ItemHandle(dialog, kPromptAnswer), Str255((**field).rec.valueText));
    SelectDialogItemText(dialog, kPromptAnswer, 0, 32767);
    ShowWindow(GetDialogWindow(dialog));
    UTILITIES_SETUPMM(dialog);

    ControlHandle notAgain = nullptr;
    GetDialogItemAsControl(dialog, kPromptNotAgain, &notAgain);
    DialogItemIndex item = 0;
    while (item != kPromptOK && item != kPromptCancel) {
        ModalDialog(ledgerutils::PlainFilter, &item);
        if (item == kPromptNotAgain && notAgain) SetControlValue(notAgain, GetControlValue(notAgain) ? 0 : 1);
    }
    if (item == kPromptOK) {
        Str255 answer;
        if (notAgain && GetControlValue(notAgain)) answer.append(std::string_view("\x1B", 1));
        answer += utilities::DialogItemString(dialog, kPromptAnswer);
        (**field).rec.valueText = PStr<50>(answer);
    }
    DisposeDialog(dialog);
    SetPort(saved);
    return item == kPromptOK;
}

bool LEDGERUTILS_CKITSANUMBER(TemplateHndl field) {
    if (!field) return false;
    const SmallInt kind = (**field).rec.kind;
    const SmallInt group = (**field).rec.group;
    const LongInt var = (**field).rec.itemNumber;
    if (kind == kTemplateAccumulator) return true;
    if (group == 5 || group == 6 || group == 7 || group == 9 || group == 10) return true;
    if (group == kClassCheck && var >= 1 && var <= 7) return true;
    if (group == kClassEntry && (var == 3 || var == 9)) return true;
    if (group == 11 && var <= 10) return true;
    return false;
}

Str255 LEDGERUTILS_RETURNBONAME(SmallInt item) {
    if (item == 0 || !GLOBALVARIABLES_THEDEFAULTS || !*GLOBALVARIABLES_THEDEFAULTS) return Str255();
    const Str255 file(TheDefaults().fileNames[item < 0 ? kFileEmployerItems : kFileDeductionItems]);
    const LongInt record = (item < 0 ? -LongInt(item) : LongInt(item)) - 1;
    SmallInt ref = 0;
    if (HOpenDF(0, GLOBALVARIABLES_ALTVREFS[18], file, fsRdPerm, &ref) != noErr) return Str255();
    Str255 name;
    IncWithRec rec{};
    LongInt count = LongInt(sizeof rec);
    if (SetFPos(ref, fsFromStart, record * LongInt(sizeof rec)) == noErr &&
        PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("IncWithRec")) == noErr && count == LongInt(sizeof rec))
        name = Str255(rec.title);
    FSClose(ref);
    return name;
}

bool LEDGERUTILS_MULTILINE(const Str255& text) {
    return text.bytes().find(char(kCarriageReturn)) != std::string_view::npos;
}
