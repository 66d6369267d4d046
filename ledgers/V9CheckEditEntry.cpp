// The register entry editor (dialog 404): one entry of the current check
// register added or changed by hand, or a run of deposits or withdrawals
// made from the Liabilities tab.
//
// The entry is checked before anything is written: a date that cannot be
// read, a number or period year that is no number refuse the save with a
// message and the dialog stays open with what was typed. An empty number
// gives the "no number" mark (an entry that had a mark of its own, such as
// the opening balance or a tax payment, keeps it). The register is changed as
// a whole (written beside the old file and swapped in), and every save writes
// a line to the "Payroll Log".
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "items/V11VEAssistant.h"
#include "ledgers/Reconciler.h"
#include "ledgers/V9CheckEdit.h"
#include "ledgers/V9CheckRoutines.h"
#include "ledgers/V9Registers.h"
#include "layout/TemplateFiles.h"
#include "payrun/CheckFormDrawing.h"
#include "payrun/LedgerUtils.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Fonts.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "platform/Scrap.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "storage/V11Logger.h"
#include "ui/CheckNumbers.h"
#include "ui/NewUtils.h"
#include "ui/RCNFUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

// Runs a modal loop over a chain of text fields and ten allocation rows, and turns what they hold
// into one register record. V9CHECKEDIT_EDITENTRY builds menus, dialog and scroll bar, fills them
// from the scratch copy of the register, then acts on the item NextItem returns. Only three rows
// show at once, so their fields are read back into V9CHECKEDIT_THEBREAKOUTS before a scroll, a row
// change or a save, and written out again once the rows have moved. A save passes through
// CollectDialog, which refuses or builds the record, and then WriteEntry. The handles these steps
// share live in g until ReleaseEditor.
V9CEBreakOutRec V9CHECKEDIT_THEBREAKOUTS[10] = {};
// Position in menu 165 of the divider after the deductions, set by V9CHECKEDIT_BUILDSECONDMENU.
// With three deductions at items 6 to 8 it is 9, the employer heading is 10 and the first employer
// contribution is 11. Codes and menu items are converted through this value, so it must match the
// menu as built.
SmallInt V9CHECKEDIT_LASTDEDUCTION = 0;
bool V9CHECKEDIT_WRITINGCHECKS = false;

namespace {

constexpr int kRows = 10;
constexpr int kVisibleRows = 3;
// The scroll value is the index of the top visible row, so 7 is the furthest it may go: rows 7, 8
// and 9 of the array then show. A larger maximum would make the s + k indexing run past the ten
// rows.
constexpr SmallInt kScrollMaximum = kRows - kVisibleRows;
constexpr SmallInt kPageStep = 4;
constexpr int kCheckFormsFolderSlot = 4;
constexpr SmallInt kDeductionKind = 2;
constexpr SmallInt kEmployerKind = 3;

// Text fields, numbered in chain order.
enum : SmallInt {
    // These numbers are positions in the chain that RCNFUTILS_SETUPRCNFS makes from
    // kRegisterEntryFields, so they must change together with that resource. The loops from 1 to
    // kPeriodYearField also rely on the numbers having no gap and on the period year being last.
    kDateField = 1,
    kNumberField = 2,
    kPayeeField = 3,
    kAmountField = 4,
    kAddressField = 5,
    kMemoField = 6,
    kFirstRowAmountField = 7,  // 7-9
    kPeriodYearField = 10,
};
// Items of the kind menu (164).
enum : SmallInt { kKindCheck = 1, kKindWithdrawal = 2, kKindDeposit = 3, kKindDirectDeposit = 4 };
// Items of the allocation menu (165) of its own.
enum : SmallInt { kItemNone = 1, kItemAdvEIC = 3, kFirstDeductionItem = 6 };

// State of the one open dialog. As it is a single global, two editors cannot be open at the same
// time. The menus keep the order of kMenuIDs, and code below picks them by index: 0 kind, 1
// allocation item, 2 payment kind, 3 period.
struct Editor {
    DialogPtr dialog = nullptr;
    BassTextHndl firstText = nullptr;
    BassTextHndl currentText = nullptr;
    MenuRef menus[4] = {};  // 164, 165, 406, 407
    ControlHandle scroll = nullptr;
    Rect frame{}, box{}, scrollBox{};
    SmallInt itemColumn = 0, amountColumn = 0, typeColumn = 0;
    bool savedOne = false;  // deposit or withdrawal mode: an entry was saved
    // Dimmed items of menu 165 that show a row of the "Pen." or "Int." item
    // (added only for an entry that has one; they cannot be chosen).
    SmallInt penItem = 0, intItem = 0;
};
Editor g;
// Only forgets the handles and clears the globals; nothing is disposed here. While a dialog is
// open, ReleaseEditor is the one that gives its memory back.
void ResetEditor() {
    g = Editor{};
    for (V9CEBreakOutRec& r : V9CHECKEDIT_THEBREAKOUTS) r = V9CEBreakOutRec{};
    V9CHECKEDIT_LASTDEDUCTION = 0;
    V9CHECKEDIT_WRITINGCHECKS = false;
}
const GlobalReset kResetEditor(&ResetEditor);

const SmallInt kMenuIDs[4] = {kRegisterEntryKindMenu, kRegisterEntryItemMenu, kRegisterEntryPaymentKindMenu,
                              kRegisterEntryPeriodMenu};

// Gives null when no dialog is open or the item has no control. SetPopup and PopupValue build on
// this: setting then does nothing and reading gives 0, which is no valid menu item.
ControlHandle ItemControl(DialogItemIndex item) {
    ControlHandle c = nullptr;
    if (!g.dialog || GetDialogItemAsControl(g.dialog, item, &c) != noErr) return nullptr;
    return c;
}

Str255 FieldText(SmallInt n) { return RCNFUTILS_RCNFGETTEXT(n, g.firstText); }
void SetField(SmallInt n, const Str255& text) { RCNFUTILS_SETRCNFTEXTFROMINDEX(g.firstText, n, text); }

Str255 Today() {
    unsigned long now = 0;
    GetDateTime(&now);
    return utilities::ShortDateText(LongWord(now));
}

SmallInt ScrollValue() { return g.scroll ? GetControlValue(g.scroll) : 0; }

// The type of a row's code (the data model of the editor).
SmallInt TypeOfCode(SmallInt code) {
    // The special codes must be matched before the sign is looked at, since otherwise they would
    // be taken for an employer contribution (below 0) or a deduction (above 0). Deduction code 1
    // stands for menu item 6, hence the + 5, and V9CHECKEDIT_RETRIEVETYPE then subtracts 6 to
    // reach record 0.
    if (code == 0) return 0;
    if (code == kRegEntryAdvEICCode || code == kRegEntryPenCode || code == kRegEntryIntCode) return code;
    if (code < 0) return -1;
    return V9CHECKEDIT_RETRIEVETYPE(SmallInt(code + 5));
}

// The kind menu's item for an entry's flags, and the flags for an item.
SmallInt KindOfFlags(LongInt flags) {
    // A direct deposit is stored as a withdrawal with one more bit, so the direct deposit bit
    // counts only when the withdrawal bit is set too. An entry with none of these bits reads as a
    // check.
    if (CARBONSUPPORT_BTST(flags, kRegFlagWithdrawal))
        return CARBONSUPPORT_BTST(flags, kRegFlagDirectDeposit) ? kKindDirectDeposit : kKindWithdrawal;
    return CARBONSUPPORT_BTST(flags, kRegFlagDeposit) ? kKindDeposit : kKindCheck;
}
LongInt FlagsOfKind(LongInt flags, SmallInt kind) {
    // The four kind bits are cleared first, so that a changed kind leaves no bit of the old one
    // behind. Other bits, such as the cleared mark, pass through. A kind of 0, from a popup that
    // has no control, ends in the default case and gives a check.
    for (SmallInt bit : {kRegFlagCheck, kRegFlagDeposit, kRegFlagWithdrawal, kRegFlagDirectDeposit})
        flags &= ~(LongInt(1) << bit);
    switch (kind) {
        case kKindWithdrawal: return flags | (LongInt(1) << kRegFlagWithdrawal);
        case kKindDeposit: return flags | (LongInt(1) << kRegFlagDeposit);
        case kKindDirectDeposit:
            return flags | (LongInt(1) << kRegFlagWithdrawal) | (LongInt(1) << kRegFlagDirectDeposit);
        default: return flags | (LongInt(1) << kRegFlagCheck);
    }
}

// Marks one item of a menu (and no other).
void MarkOnly(MenuRef menu, SmallInt item) {
    if (!menu) return;
    for (SmallInt i = 1; i <= CountMenuItems(menu); ++i) CheckMenuItem(menu, i, i == item);
}

void SetPopup(DialogItemIndex item, SmallInt value) {
    if (ControlHandle c = ItemControl(item)) SetControlValue(c, value);
}
SmallInt PopupValue(DialogItemIndex item) {
    ControlHandle c = ItemControl(item);
    return c ? GetControlValue(c) : 0;
}

void UseSmallText() {
    TextFont(kFontIDGeneva);
    TextSize(9);
    TextFace(normal);
}

Rect FieldRect(SmallInt n) {
    BassTextHndl f = RCNFUTILS_RETURNTFIELD(g.firstText, n);
    if (!f || !(**f).te) return Rect{};
    // The rectangle comes from the TextEdit record, so a field without one gives an empty
    // rectangle, which draws and erases nothing.
    return (**(**f).te).viewRect;
}

void InvalTypeColumn() {
    if (!g.dialog) return;
    Rect r = g.box;
    r.left = SmallInt(g.typeColumn + 1);
    // Leaves out the 16-pixel heading strip, the column rule and the frame, so that only the type
    // names are redrawn when a row's item changes.
    r.top = SmallInt(r.top + 16);
    InsetRect(&r, 1, 1);
    InvalWindowRect(GetDialogWindow(g.dialog), &r);
}

void InvalWhole() {
    if (!g.dialog) return;
    Rect r{};
    GetPortBounds(GetDialogPort(g.dialog), &r);
    InvalWindowRect(GetDialogWindow(g.dialog), &r);
}

void InvalBox() {
    if (!g.dialog) return;
    Rect r = g.box;
    InsetRect(&r, 1, 1);
    InvalWindowRect(GetDialogWindow(g.dialog), &r);
}

// The entry as the dialog reads now: a message when it cannot be saved.
struct Collected {
    // The entry may be used only when refusal is empty; after a refusal it is filled just as far
    // as the check that failed.
    V9Register entry{};
    Str255 refusal;
    SmallInt field = 0;  // the field the refusal is about, when not told by its text
};

// The message for an amount that is not money (the entry's own amount: not
// money from 0 up).
Str255 BadAmountText(const Str255& typed, bool entryAmount = false) {
    return Str255("The amount \"" + typed.utf8() + "\" is not an amount of money" +
                  (entryAmount ? " " + utilities::RangeText(0.0, utilities::LargestFixedPoint(2)) : std::string()) + ".  Please type an amount such as 1,250.00.");
}

// The first field of the visible breakdown rows whose text is not money (0
// when every row reads).
SmallInt UnreadableRowField();
// Whether the rows may be taken over before they scroll or change: a row that
// is not money is named and selected, and nothing moves.
bool RowsReadable();

const char* const kBadDateText = "I can't turn the date you typed (";
const char* const kBadNumberText =
    "Please type the check number as a whole number from 1 to 99,999,999, or leave it empty for an entry without one.";
const char* const kBadYearText =
    "Please type the year of the tax-deposit period as a whole number from 1904 to 2039, for example 2026.";

// Whether row n (from 0) of the scratch copy can be read.
bool ScratchRow(SmallInt n, V9Register& entry) { return n >= 0 && ReadScratchEntry(n, entry); }

// Reads the dialog into a record without showing a message, so Save can explain a refusal and
// V9CHECKEDIT_COLLECTECBLOCK can simply return an error. The first failing check wins, in the
// order date, number, amount, visible rows, period year. A negative n finds no scratch entry and
// starts from an empty record.
Collected CollectDialog(SmallInt n) {
    Collected out;
    V9Register& e = out.entry;
    V9Register old{};
    const bool existing = ScratchRow(n, old);
    // Starting from the stored record keeps what the dialog does not show, such as the time of day
    // and flags that are no kind bits.
    if (existing) e = old;
    // In the scratch copy this field holds the entry's byte offset in the register, which
    // WriteEntry reads from its own copy. It is zeroed here so that the offset does not go into
    // the register with the entry.
    e.reserved280 = 0;
    e.balance = 0;
    // Popup items and flag bits are two codings of the same choice; the old flags are passed in so
    // that the bits which are not kinds survive the edit.
    e.flags = FlagsOfKind(existing ? old.flags : 0, PopupValue(kRegEntryKindPopup));

    const Str255 dateText = FieldText(kDateField);
    LongWord date = 0;
    if (!UTILITIES_STRINGTOSECONDS(dateText, date)) {
        out.refusal = Str255(kBadDateText);
        out.refusal += dateText;
        out.refusal += ") into a date.  Please use the MM/DD/YY format.";
        return out;
    }
    // A date edited on the same day keeps the entry's time of day.
    e.date = existing && UTILITIES_SAMEDAY(old.date, date) ? old.date : date;

    const Str255 numberText = FieldText(kNumberField);
    if (numberText.empty()) {
        // An empty number is no number; a mark the entry had (opening balance,
        // tax payments) is not shown and stays.
        e.number = existing && old.number <= 0 ? old.number : kRegisterNoNumber;
    } else {
        // A typed number is a check's: 1 or more (the numbers below mark
        // direct deposits and tax payments).
        LongInt number = 0;
        if (!utilities::ReadWholeNumber(numberText, number, 1, utilities::kLargestCheckNumber)) {
            out.refusal = Str255(kBadNumberText);
            return out;
        }
        e.number = number;
    }
    const Str255 amountText = FieldText(kAmountField);
    LongInt amount = 0;
    // A register's amount is positive by its record's definition: the kind
    // of entry says which way it moves the balance.
    if (!utilities::ReadFieldNumber(amountText, 2, amount, 0)) {
        out.refusal = BadAmountText(amountText, true);
        out.field = kAmountField;
        return out;
    }
    // This has to come before V9CHECKEDIT_DOWNLOADBREAKOUTS, which passes over a field it cannot
    // read and leaves the row's earlier amount. Without the check, that earlier amount would be
    // saved in place of what was typed.
    if (const SmallInt row = UnreadableRowField()) {
        out.refusal = BadAmountText(FieldText(row));
        out.field = row;
        return out;
    }
    e.payee = PStr<40>(FieldText(kPayeeField));
    e.amount = amount;
    e.address = PStr<80>(FieldText(kAddressField));
    e.memo = PStr<40>(FieldText(kMemoField));

    // Only the three visible rows can differ from the array, since the hidden ones were read back
    // before they scrolled away. After this call all ten rows are current and can be copied.
    V9CHECKEDIT_DOWNLOADBREAKOUTS();
    // The check box can only take the cleared mark away. With the box on, the mark stays as the
    // old flags had it, so a new entry cannot become cleared here.
    if (!utilities::CheckBoxOn(g.dialog, kRegEntryCleared)) e.flags &= ~(LongInt(1) << kRegFlagCleared);
    for (int i = 0; i < kRows; ++i) {
        e.items[i] = V9CHECKEDIT_THEBREAKOUTS[i].code;
        e.itemAmounts[i] = V9CHECKEDIT_THEBREAKOUTS[i].amount;
    }
    // Kind, period and year belong together: with the box off all three are stored as 0, and a
    // kind other than 0 is what turns the box on when the entry is opened again.
    if (utilities::CheckBoxOn(g.dialog, kRegEntryPaysPeriod)) {
        LongInt year = 0;
        if (!utilities::ReadWholeNumber(FieldText(kPeriodYearField), year, utilities::kFirstYear, utilities::kLastYear)) {
            out.refusal = Str255(kBadYearText);
            out.field = kPeriodYearField;
            return out;
        }
        e.depositKind = PopupValue(kRegEntryPaymentKindPopup);
        e.period = PopupValue(kRegEntryPeriodPopup);
        e.periodYear = SmallInt(year);
    } else {
        e.depositKind = e.period = e.periodYear = 0;
    }
    return out;
}

// Writes the entry into the current register: over its old place when it
// stays on its day, else taken out and put at its date's place.
OSErr WriteEntry(SmallInt n, const V9Register& entry) {
    V9Register old{};
    const bool existing = ScratchRow(n, old);
    // An n from 0 up that cannot be read is an error, not a new entry; without this test a failed
    // read would add a second copy of the entry to the register.
    if (n >= 0 && !existing) return paramErr;
    // The stored offset is in bytes, so dividing by the record size gives the index: an offset of
    // three record sizes is entry 3, counted from 0.
    const std::size_t position = existing ? std::size_t(old.reserved280 / kV9RegisterBytes) : 0;
    return newutils::ChangeCurrentRegister([&](std::vector<V9Register>& entries) -> LongInt {
        if (existing) {
            // The scratch copy names the entry by its place; one that moved
            // since (the register changed underneath) is not overwritten.
            if (position >= entries.size() || entries[position].number != old.number ||
                entries[position].date != old.date || entries[position].amount != old.amount)
                return paramErr;
            // On the same day the record is overwritten in place. Taking it out and inserting it
            // again could change its order among the entries of that day.
            if (UTILITIES_SAMEDAY(entries[position].date, entry.date)) {
                entries[position] = entry;
                return LongInt(position);
            }
            entries.erase(entries.begin() + std::ptrdiff_t(position));
        }
        // The index is looked up after the erase, so it already fits the shortened list and needs
        // no correction for the removed entry.
        const std::size_t at = newutils::InsertIndex(entries, entry.date);
        entries.insert(entries.begin() + std::ptrdiff_t(at), entry);
        // Gives the first place whose contents changed. An entry moved from 12 to 5 gives 5, and
        // one moved from 5 to 11 gives 5 as well, because the entries from its old place onward
        // have shifted.
        return LongInt(existing ? std::min(position, at) : at);
    });
}

// The log line of a save: the entry named by its number as it was.
Str255 LogLine(SmallInt n) {
    V9Register entry{};
    // With a negative n there is no scratch entry, so this is the branch a new entry takes.
    // Numbers below 1 are marks and are logged as "(unnumbered)" instead of as a figure.
    if (!ScratchRow(n, entry)) return Str255("Created new entry in check register");
    Str255 line("Modified entry #");
    if (entry.number >= 1)
        line += Str255(std::to_string(entry.number));
    else
        line += "(unnumbered)";
    line += " in check register";
    return line;
}

// Saves the dialog: true when the entry was written (and logged); otherwise
// the user was told why and the dialog stays as it is.
bool Save(SmallInt n) {
    const Collected c = CollectDialog(n);
    if (!c.refusal.empty()) {
        utilities::StopMessage(c.refusal);
        SmallInt field = kPeriodYearField;
        // A refusal names its field in c.field or, for the date and the number, is recognised by
        // its text. The date message contains what was typed, so only its beginning is compared;
        // the number message is fixed and is compared whole. A changed wording must stay in these
        // shared constants.
        if (c.field) field = c.field;
        else if (c.refusal.bytes().starts_with(kBadDateText)) field = kDateField;
        else if (c.refusal == Str255(kBadNumberText)) field = kNumberField;
        rcnfutils::SelectWholeField(g.firstText, field, g.currentText);
        return false;
    }
    // The line is made before the write, while the scratch entry still has the number the entry
    // had when it was opened.
    const Str255 line = LogLine(n);
    const OSErr err = WriteEntry(n, c.entry);
    if (err != noErr) {
        Str255 message("The entry could not be written to the check register (error ");
        message += Str255(std::to_string(err));
        message += ").  The register is as it was.";
        utilities::StopMessage(message);
        return false;
    }
    // From here on the entry is in the register. The log, the check-number record and the notice
    // are reached only after a successful write, so a refused or failed save leaves no trace in
    // them.
    V11LOGGER_ADDTOLOGFILE(line);
    checknumbers::CheckNumberGivenOut(c.entry.number);
    v9registers::TellEntryChange(c.entry, n < 0 ? "entered" : "changed", noErr);
    return true;
}

void EmptyRows() {
    for (V9CEBreakOutRec& r : V9CHECKEDIT_THEBREAKOUTS) r = V9CEBreakOutRec{};
}

// Deposit and withdrawal mode after a save: an empty entry dated today.
void StartNextEntry() {
    if (ControlHandle cancel = ItemControl(kRegEntryCancel)) SetControlTitle(cancel, Str255("Done"));
    for (SmallInt n = 1; n <= kPeriodYearField; ++n) SetField(n, Str255());
    // The loop before this empties the date as well, so today's date has to be set after it.
    SetField(kDateField, Today());
    // The rows must be emptied before the upload, which fills the three popups and amount fields
    // from the array. Otherwise the next entry would begin with the allocations of the one just
    // saved.
    EmptyRows();
    MarkOnly(g.menus[1], kItemNone);
    V9CHECKEDIT_UPLOADBREAKOUTS();
    rcnfutils::SelectWholeField(g.firstText, kDateField, g.currentText);
    SelectWindow(GetDialogWindow(g.dialog));
    InvalWhole();
}

// Reprints the entry as the register holds it on a chosen check form.
void Reprint(SmallInt n) {
    // Prints from the scratch copy, so changes typed in the dialog but not yet saved do not appear
    // on the check.
    V9Register entry{};
    if (!ScratchRow(n, entry)) return;
    Str255 words;
    // Amounts are held in cents, so 125000 is passed on as 1250.00 to be put into words.
    UTILITIES_GETPAYSTRING(double(entry.amount) / 100.0, words);
    const Str255 form = ReturnOptionalTempFile(true);
    if (form.empty() || !GLOBALVARIABLES_THEDEFAULTS) return;
    // The name of the form in use is copied before another one is read, so that it can be read
    // back after printing.
    const Str255 current(TheDefaults().fileNames[kFileCheckForm]);
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[kCheckFormsFolderSlot];
    const bool otherForm = !EqualString(form, current, false, false);
    if (otherForm) ReadTemplateFile(form, folder);
    PMPrintSettings settings = nullptr;
    const bool printed = LEDGERUTILS_UTILPRINTCHECK(settings, entry, words, true, true);
    // The error is fetched straight after the print call, before the earlier form is read back. A
    // job that did not print but reports no error ends without a message.
    const OSStatus err = checkform::PrintJobError();
    if (settings) PMRelease(settings);
    if (otherForm) ReadTemplateFile(current, folder);
    if (!printed && err != noErr) {
        Str255 message("The check could not be printed (error ");
        message += Str255(std::to_string(err));
        message += ").";
        utilities::StopMessage(message);
    }
    InvalWhole();
}

// ---- The event loop ------------------------------------------------------------------

void FocusField(BassTextHndl f) {
    // Clicking in the field that already has the caret changes nothing here. Otherwise the old
    // field is deactivated before the new one is activated, so that only one shows a caret or
    // selection.
    if (!f || f == g.currentText) return;
    if (g.currentText) TEDeactivate((**g.currentText).te);
    g.currentText = f;
    TEActivate((**f).te);
}

// The edit keys and the Edit menu on the field with the caret; pasting types
// the clipboard through the field's check. True when the event was one.
bool EditCommand(const EventRecord& event) {
    // The command works on a copy, so the caller's event is still as it came if it turns out not
    // to be an edit command and is handled further.
    EventRecord edit = event;
    BassTextHndl field = g.currentText;
    return utilities::OwnFieldEditCommand(g.dialog, field ? (**field).te : nullptr, edit, nullptr,
                                          [field](uint8_t ch) { rcnfutils::TypeChecked(field, ch); });
}

// A key with a field in focus; item 1 or 2 when the key ends the dialog.
DialogItemIndex HandleKey(const EventRecord& event) {
    const uint8_t ch = uint8_t(event.message & charCodeMask);
    const bool command = (event.modifiers & cmdKey) != 0;
    // Edit commands come first, because the next line swallows the other command keys: Command-W
    // cancels, and the rest are dropped so that they type no letter.
    if (EditCommand(event)) return 0;
    if (command) return ch == 'w' || ch == 'W' ? kRegEntryCancel : 0;
    if (ch == kEscapeCharCode) return kRegEntryCancel;
    const SmallInt focus = RCNFUTILS_RETURNTFNUM(g.firstText, g.currentText, nullptr);
    // Return saves from any field but the address, where it goes on to the character check below,
    // as an address may need several lines. Enter does not save while a field has the caret; it
    // moves on like Tab, and saves only when no field is active.
    if (ch == kReturnCharCode && focus != kAddressField) return kRegEntrySave;
    if (!g.currentText) return ch == kEnterCharCode ? kRegEntrySave : 0;
    const bool shift = (event.modifiers & shiftKey) != 0;
    if (ch == kEnterCharCode || ch == kTabCharCode) {
        RCNFUTILS_HANDLERCNFTAB(shift, g.currentText, g.firstText);
    } else if (ch == kBackspaceCharCode || RCNFUTILS_CHECKRCNFTEXT(g.currentText, ch, shift)) {
        TEKey(SmallInt(ch), (**g.currentText).te);
    }
    return 0;
}

// A mouse-down in the dialog: the scroll bar, a field, or an item.
DialogItemIndex HandleMouse(EventRecord& event) {
    WindowPtr w = nullptr;
    const WindowPartCode part = FindWindow(event.where, &w);
    // Tried before the window test, since a click on the Edit menu lies in the menu bar and not in
    // the dialog.
    if (EditCommand(event)) return 0;
    if (w != GetDialogWindow(g.dialog) || part != inContent) return 0;
    SetPortWindowPort(GetDialogWindow(g.dialog));
    Point local = event.where;
    // Event positions are global, while controls and field rectangles are in window coordinates,
    // so the port must be set to the dialog before this conversion.
    GlobalToLocal(&local);
    ControlHandle control = nullptr;
    const ControlPartCode hit = FindControl(local, w, &control);
    if (control && control == g.scroll) {
        if (!RowsReadable()) return 0;
        // The typed amounts are stored while the scroll value still names the rows they belong to.
        // After the thumb or an arrow has moved it, the same fields stand for other rows and the
        // amounts would land in the wrong ones.
        V9CHECKEDIT_DOWNLOADBREAKOUTS();
        // Dragging the thumb changes the value only when the button is let go, so the rows are
        // filled once afterwards. Arrows and page areas go through the action procedure, which
        // refills the rows at each step while the button is held.
        if (hit == kControlIndicatorPart) {
            TrackControl(control, local, nullptr);
            V9CHECKEDIT_UPLOADBREAKOUTS();
            InvalBox();
        } else if (hit != kControlNoPart) {
            TrackControl(control, local, NewControlActionUPP(&V9CHECKEDIT_EDITCHECKSCROLLTEXT));
        }
        return 0;
    }
    for (BassTextHndl f = g.firstText; f; f = (**f).next) {
        // Hidden fields stay in the chain, so they are skipped here; a click where one lies falls
        // through to the dialog's own items.
        if ((**f).hidden || !(**f).te) continue;
        const Rect r = (**(**f).te).viewRect;
        if (!PtInRect(local, &r)) continue;
        FocusField(f);
        TEClick(local, (event.modifiers & shiftKey) != 0, (**f).te);
        return 0;
    }
    DialogPtr which = nullptr;
    DialogItemIndex item = 0;
    if (DialogSelect(&event, &which, &item) && which == g.dialog) return item;
    return 0;
}

// Waits up to 15 ticks, a quarter of a second, for one event and returns the dialog item it hit,
// or 0. The short wait lets TEIdle keep the caret blinking. The port is put back at the end, as
// the handlers set it to the dialog.
DialogItemIndex NextItem() {
    EventRecord event{};
    WaitNextEvent(everyEvent, &event, 15, nullptr);
    if (g.currentText) TEIdle((**g.currentText).te);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    DialogItemIndex item = 0;
    switch (event.what) {
        case keyDown:
        case autoKey:
            SetPortWindowPort(GetDialogWindow(g.dialog));
            item = HandleKey(event);
            break;
        case mouseDown: item = HandleMouse(event); break;
        case updateEvt:
            if (EventWindow(event) == GetDialogWindow(g.dialog)) {
                V9CHECKEDIT_UPDATEEDITCHECKVIEW();
            } else if (RECONCILER_REGISTERWINDOW &&
                       EventWindow(event) == GetDialogWindow(RECONCILER_REGISTERWINDOW)) {
                RECONCILER_UPDATEREGISTERVIEW();
            } else {
                DotheUpdate(event);
            }
            break;
        case activateEvt:
            if (WindowPtr w = EventWindow(event)) {
                Rect r{};
                GetPortBounds(GetWindowPort(w), &r);
                InvalWindowRect(w, &r);
            }
            break;
        case osEvt:
            if (((event.message >> 24) & 0xFF) == suspendResumeMessage && (event.message & resumeFlag))
                CARBONSUPPORT_MAKEMETHEFRONTPROCESS();
            break;
        default: {
            DialogPtr which = nullptr;
            // DialogSelect can report an item of another dialog. Its number would be read as one
            // of this dialog's items, so it is dropped.
            if (IsDialogEvent(&event) && DialogSelect(&event, &which, &item) && which != g.dialog) item = 0;
            break;
        }
    }
    SetPort(saved);
    return item;
}

void ReleaseEditor() {
    // The fields go before the dialog they were built for. The menus go last, when no popup
    // control uses them any more, and each is taken out of the menu list before it is disposed.
    // The reset of g leaves no stale handle for code that tests one.
    if (g.firstText) RCNFUTILS_KILLRCNFS(g.firstText);
    if (g.dialog) DisposeDialog(g.dialog);
    for (int i = 0; i < 4; ++i) {
        if (!g.menus[i]) continue;
        DeleteMenu(kMenuIDs[i]);
        DisposeMenu(g.menus[i]);
    }
    g = Editor{};
}

}  // namespace

// ---- Items and their types ---------------------------------------------------------------

SmallInt V9CHECKEDIT_RETRIEVETYPE(SmallInt n) {
    // Takes an item of menu 165, not a code: item 6 is deduction record 0. Lower items are no
    // deductions and give -1, as does a record that cannot be read.
    if (n - 6 < 0) return -1;
    IncWithRec rec{};
    if (ReadItemRecord(kDeductionKind, SmallInt(n - 6), rec) != noErr) return -1;
    return v9checkroutines::TypeFromTypeWord(rec.typeWord);
}

Str255 V9CHECKEDIT_RETURNSTRFROMTYPEV9CE(SmallInt type) { return V9CHECKROUTINES_RETURNSTRFROMTYPE(type); }

// Appends the deductions and employer contributions after the four fixed items, which puts the
// dimmed heading at item 5 and the first deduction at item 6. Everything past item 4 is removed
// first, so building the menu twice does not double the lists.
void V9CHECKEDIT_BUILDSECONDMENU(MenuRef menu) {
    if (!menu) return;
    while (CountMenuItems(menu) > 4) DeleteMenuItem(menu, CountMenuItems(menu));
    const auto appendTitles = [menu](SmallInt kind) {
        const SmallInt count = CountItemRecords(kind);
        for (SmallInt i = 0; i < count; ++i) {
            IncWithRec rec{};
            // A record that cannot be read still gets an item, with an error text as its title.
            // Leaving it out would shift the items after it, and codes are worked out from item
            // positions.
            const Str255 title = ReadItemRecord(kind, i, rec) == noErr ? Str255(rec.title) : Str255(kErrorInFileText);
            // AppendMenu treats characters such as ( ; and / as commands. A plain placeholder is
            // appended and the title set afterwards, so that a title containing them appears as it
            // is written.
            AppendMenu(menu, Str255("x"));
            SetMenuItemText(menu, CountMenuItems(menu), title);
        }
    };
    AppendMenu(menu, Str255("(Deductions:"));
    appendTitles(kDeductionKind);
    AppendMenu(menu, Str255("(-"));
    // Taken right after the divider is appended, so the value is the divider's own position.
    // Moving this line would shift the codes of all employer contributions.
    V9CHECKEDIT_LASTDEDUCTION = CountMenuItems(menu);
    AppendMenu(menu, Str255("(Employer Paid:"));
    appendTitles(kEmployerKind);
}

namespace {
// The dimmed item of menu 165 that shows a "Pen." or "Int." row, added after
// the employer contributions the first time such a row is shown.
SmallInt SpecialItem(SmallInt code) {
    MenuRef menu = g.menus[1];
    SmallInt& item = code == kRegEntryPenCode ? g.penItem : g.intItem;
    if (item || !menu) return item;
    // The divider is added once, for whichever of the two items comes first. These items must stay
    // at the end of the menu, because anything put in earlier would move the positions the codes
    // depend on.
    if (!g.penItem && !g.intItem) AppendMenu(menu, Str255("(-"));
    AppendMenu(menu, Str255("(x"));
    item = CountMenuItems(menu);
    SetMenuItemText(menu, item, V9CHECKEDIT_RETURNSTRFROMTYPEV9CE(code));
    // The popups got their maximum when the dialog was built. It has to grow with the menu, or
    // setting a popup to the new item would be cut back to the old last one.
    for (SmallInt k = 0; k < kVisibleRows; ++k)
        if (ControlHandle c = ItemControl(SmallInt(kRegEntryRowPopup1 + k))) SetControlMaximum(c, CountMenuItems(menu));
    return item;
}
}  // namespace

// Shows the item of one row in a popup; row counts from 1, while the array counts from 0. The
// three row popups share one menu, so old check marks are removed before the value is set.
void V9CHECKEDIT_SETUPECMENU(SmallInt row, SmallInt item) {
    if (row < 1 || row > kRows) return;
    MenuRef menu = g.menus[1];
    if (menu)
        for (SmallInt i = 1; i <= CountMenuItems(menu); ++i) CheckMenuItem(menu, i, false);
    const SmallInt code = V9CHECKEDIT_THEBREAKOUTS[row - 1].code;
    SmallInt value = 0;
    if (code == 0)
        value = kItemNone;
    else if (code == kRegEntryPenCode || code == kRegEntryIntCode)
        value = SpecialItem(code);
    else if (code == kRegEntryAdvEICCode)
        value = kItemAdvEIC;
    else if (code < 0 && code != kRegEntryPenCode)
        value = SmallInt(-code + V9CHECKEDIT_LASTDEDUCTION + 1);
    else if (code > 0 && code != kRegEntryIntCode)
        value = SmallInt(code + 5);
    if (menu && value > CountMenuItems(menu)) value = 0;  // an item the files no longer have
    SetPopup(item, value);
}

// ---- Showing and reading the rows ------------------------------------------------------------

void V9CHECKEDIT_UPLOADBREAKOUTS() {
    const SmallInt s = ScrollValue();
    for (SmallInt k = 0; k < kVisibleRows; ++k) {
        const SmallInt row = SmallInt(s + k + 1);
        V9CHECKEDIT_SETUPECMENU(row, SmallInt(kRegEntryRowPopup1 + k));
        Str255 text;
        UTILITIES_DOLLARTOSTRING(V9CHECKEDIT_THEBREAKOUTS[row - 1].amount, text, 2);
        SetField(SmallInt(kFirstRowAmountField + k), text);
    }
    InvalTypeColumn();
}

// Reads only the amounts, since a row's code and type are put into the array as soon as its popup
// is chosen. It must run while the scroll value is still the one the fields were filled for.
void V9CHECKEDIT_DOWNLOADBREAKOUTS() {
    // A row whose text is not money keeps its amount (the caller has refused it).
    const SmallInt s = ScrollValue();
    for (SmallInt k = 0; k < kVisibleRows; ++k)
        utilities::ReadFieldNumber(FieldText(SmallInt(kFirstRowAmountField + k)), 2, V9CHECKEDIT_THEBREAKOUTS[s + k].amount);
}

namespace {
SmallInt UnreadableRowField() {
    for (SmallInt k = 0; k < kVisibleRows; ++k) {
        const SmallInt field = SmallInt(kFirstRowAmountField + k);
        LongInt amount = 0;
        if (!utilities::ReadFieldNumber(FieldText(field), 2, amount)) return field;
    }
    return 0;
}

bool RowsReadable() {
    const SmallInt field = UnreadableRowField();
    // Field numbers start at 1, so 0 can stand for "all rows read".
    if (!field) return true;
    utilities::StopMessage(BadAmountText(FieldText(field)));
    rcnfutils::SelectWholeField(g.firstText, field, g.currentText);
    return false;
}
}  // namespace

// Called again and again by TrackControl while an arrow or page area is held. It expects the typed
// amounts to be in the array already, which HandleMouse sees to before tracking starts.
void V9CHECKEDIT_EDITCHECKSCROLLTEXT(ControlRef control, ControlPartCode part) {
    if (!control) return;
    const SmallInt value = GetControlValue(control);
    const SmallInt maximum = GetControlMaximum(control);
    SmallInt next = value;
    switch (part) {
        case kControlUpButtonPart: next = value > 0 ? SmallInt(value - 1) : value; break;
        case kControlDownButtonPart: next = value < maximum ? SmallInt(value + 1) : value; break;
        // Page steps are held within the ends: from 2 a page up gives 0, not -2, and from 6 a page
        // down gives 7, not 10.
        case kControlPageUpPart: next = SmallInt(std::max<int>(0, value - kPageStep)); break;
        case kControlPageDownPart: next = SmallInt(std::min<int>(maximum, value + kPageStep)); break;
        default: return;
    }
    if (next == value) return;
    SetControlValue(control, next);
    V9CHECKEDIT_UPLOADBREAKOUTS();
    // The event loop does not run during tracking, so the view is drawn directly. The box has to
    // be invalidated first, because drawing between BeginUpdate and EndUpdate is limited to the
    // invalid area.
    InvalBox();
    V9CHECKEDIT_UPDATEEDITCHECKVIEW();
}

// ---- Drawing -----------------------------------------------------------------------------------

void V9CHECKEDIT_UPDATEEDITCHECKVIEW() {
    // Redraws the whole dialog in an order that matters: frames and rules, the heading, the type
    // names, then emptied field boxes, and last the field texts and dialog items on top. Erasing a
    // field after its text was drawn would wipe it out.
    if (!g.dialog) return;
    WindowPtr w = GetDialogWindow(g.dialog);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(GetDialogWindow(g.dialog));
    BeginUpdate(w);
    PenNormal();
    FrameRect(&g.frame);
    FrameRect(&g.box);
    const SmallInt rulesTop = SmallInt(g.box.top + 16);
    for (SmallInt x : {g.amountColumn, g.typeColumn}) {
        MoveTo(x, rulesTop);
        LineTo(x, SmallInt(g.box.bottom - 1));
    }
    UseSmallText();
    Rect strip = g.box;
    strip.bottom = SmallInt(strip.top + 16);
    InsetRect(&strip, 1, 1);
    EraseRect(&strip);
    TextFace(bold);
    const SmallInt heading = SmallInt(g.box.top + 11);
    MoveTo(g.itemColumn, heading);
    DrawString(Str255("Items to Allocate"));
    MoveTo(SmallInt(g.amountColumn + 26), heading);
    DrawString(Str255("Amount"));
    MoveTo(SmallInt(g.typeColumn + 25), heading);
    DrawString(Str255("Type"));
    TextFace(normal);
    // The heading is drawn black on white and the strip then inverted, which gives white text on
    // black. Drawing into the strip after this would come out in the wrong colours.
    InvertRect(&strip);
    const SmallInt s = ScrollValue();
    for (SmallInt k = 0; k < kVisibleRows; ++k) {
        const Rect field = FieldRect(SmallInt(kFirstRowAmountField + k));
        // The type names are drawn text and not fields, so the old name is erased first; a shorter
        // one would otherwise leave the end of the longer one standing.
        Rect clear{field.top, SmallInt(g.typeColumn + 1), field.bottom, SmallInt(g.box.right - 1)};
        EraseRect(&clear);
        MoveTo(SmallInt(field.right + 15), SmallInt(field.bottom - 3));
        DrawString(V9CHECKEDIT_RETURNSTRFROMTYPEV9CE(V9CHECKEDIT_THEBREAKOUTS[s + k].type));
    }
    TextFont(systemFont);
    TextSize(0);
    for (SmallInt n = 1; n <= kPeriodYearField; ++n) {
        BassTextHndl f = RCNFUTILS_RETURNTFIELD(g.firstText, n);
        if (!f || (**f).hidden) continue;
        Rect r = FieldRect(n);
        EraseRect(&r);
        // The row amounts stand inside the ruled box and get no frame of their own; the other
        // visible fields get one a pixel outside their text.
        if (n < kFirstRowAmountField || n > kFirstRowAmountField + kVisibleRows - 1) {
            InsetRect(&r, -1, -1);
            FrameRect(&r);
        }
    }
    RCNFUTILS_HANDLERCNFUPDATE(g.dialog, g.firstText);
    DrawDialog(g.dialog);
    EndUpdate(w);
    SetPort(saved);
}

// ---- Reading and saving an entry -----------------------------------------------------------

void V9CHECKEDIT_RETRIEVEECBLOCK(SmallInt n, V9Register& entry) {
    // The caller's record is emptied first, so it holds no earlier data when the scratch entry
    // cannot be read; the dialog is then left as it was.
    entry = V9Register{};
    if (!ScratchRow(n, entry)) return;
    const SmallInt kind = KindOfFlags(entry.flags);
    MarkOnly(g.menus[0], kind);
    SetPopup(kRegEntryKindPopup, kind);
    SetField(kDateField, utilities::ShortDateText(entry.date));
    // Marks of 0 and below show as an empty field. CollectDialog relies on this when it takes an
    // empty field to mean that the mark stays.
    SetField(kNumberField, entry.number > 0 ? Str255(std::to_string(entry.number)) : Str255());
    SetField(kPayeeField, Str255(entry.payee));
    SetField(kAmountField, utilities::MoneyText(entry.amount));
    SetField(kAddressField, Str255(entry.address));
    SetField(kMemoField, Str255(entry.memo));
    for (int i = 0; i < kRows; ++i) {
        V9CEBreakOutRec& r = V9CHECKEDIT_THEBREAKOUTS[i];
        // Keeps the low 16 bits as a signed number, so a stored 0xFFFF becomes -1, the first
        // employer contribution, and not 65535.
        r.code = SmallInt(entry.items[i] & 0xFFFF);
        r.type = TypeOfCode(r.code);
        r.amount = entry.itemAmounts[i];
    }
    V9CHECKEDIT_UPLOADBREAKOUTS();
    const bool cleared = CARBONSUPPORT_BTST(entry.flags, kRegFlagCleared);
    utilities::SetCheckBox(g.dialog, kRegEntryCleared, cleared);
    // The box is shown only for an entry that is cleared, and not for the first entry of the
    // register. Hidden, it still has its value, and CollectDialog reads it as usual.
    if (!cleared || n == 0) HideDialogItem(g.dialog, kRegEntryCleared);
    utilities::SetCheckBox(g.dialog, kRegEntryPaysPeriod, entry.depositKind != 0);
    if (entry.depositKind != 0) {
        MarkOnly(g.menus[2], entry.depositKind);
        SetPopup(kRegEntryPaymentKindPopup, entry.depositKind);
        MarkOnly(g.menus[3], entry.period);
        SetPopup(kRegEntryPeriodPopup, entry.period);
        SetField(kPeriodYearField, Str255(std::to_string(entry.periodYear)));
    }
}

// Saves without any message, log line or notice: a refusal comes back as paramErr and a failed
// write as its own error. Use Save where the user has to be told.
OSErr V9CHECKEDIT_COLLECTECBLOCK(SmallInt n) {
    const Collected c = CollectDialog(n);
    if (!c.refusal.empty()) return paramErr;
    return WriteEntry(n, c.entry);
}

// ---- The dialog ------------------------------------------------------------------------------------

bool V9CHECKEDIT_EDITENTRY(SmallInt n, bool deposit, bool withdrawal) {
    // An existing entry, numbered from 0, is always edited on its own; the deposit and withdrawal
    // runs apply only to new entries.
    if (n >= 0) deposit = withdrawal = false;
    const bool runMode = deposit || withdrawal;
    V9Register entry{};
    // Tested before anything is built, so this early return has nothing to release.
    if (n >= 0 && !ScratchRow(n, entry)) return false;

    // 1.
    V9CHECKEDIT_WRITINGCHECKS = false;
    g = Editor{};
    for (int i = 0; i < 4; ++i) {
        g.menus[i] = GetMenu(kMenuIDs[i]);
        if (g.menus[i]) InsertMenu(g.menus[i], hierMenu);
    }
    MarkOnly(g.menus[2], 1);
    MarkOnly(g.menus[3], 1);
    V9CHECKEDIT_BUILDSECONDMENU(g.menus[1]);
    EmptyRows();
    // 2.
    if (g.menus[0] && deposit)
        for (SmallInt item : {kKindCheck, kKindWithdrawal, kKindDirectDeposit}) DisableMenuItem(g.menus[0], item);
    if (g.menus[0] && withdrawal)
        for (SmallInt item : {kKindCheck, kKindDeposit, kKindDirectDeposit}) DisableMenuItem(g.menus[0], item);

    // 3.
    g.dialog = GetNewDialog(kRegisterEntryDialog, nullptr, kFirstWindowOfClass);
    if (!g.dialog) {
        ReleaseEditor();
        return false;
    }
    SetDialogDefaultItem(g.dialog, kRegEntrySave);
    SetPortWindowPort(GetDialogWindow(g.dialog));
    RCNFUTILS_SETUPRCNFS(g.dialog, kRegisterEntryFields, g.currentText, g.firstText);

    // 4.
    WindowPtr window = GetDialogWindow(g.dialog);
    if (n < 0) {
        SetWTitle(window, Str255(deposit ? "Make a Deposit" : withdrawal ? "Make a Withdrawal" : "Add an Entry"));
        SetField(kDateField, Today());
        // The mark set here is what the popup set-up below reads through
        // NEWUTILS_RETURNITEMSELECTED to find its first value.
        MarkOnly(g.menus[0], deposit ? kKindDeposit : withdrawal ? kKindWithdrawal : kKindCheck);
        HideDialogItem(g.dialog, kRegEntryCleared);
        HideDialogItem(g.dialog, kRegEntryReprint);
    } else {
        SetWTitle(window, Str255("Edit Entry"));
    }
    // 5.
    const DialogItemIndex popups[] = {kRegEntryKindPopup, kRegEntryPaymentKindPopup, kRegEntryPeriodPopup};
    const int popupMenus[] = {0, 2, 3};
    for (int i = 0; i < 3; ++i) {
        ControlHandle c = ItemControl(popups[i]);
        MenuRef m = g.menus[popupMenus[i]];
        if (!c || !m) continue;
        SetControlPopupMenuHandle(c, m);
        SetControlMaximum(c, CountMenuItems(m));
        SetControlValue(c, std::max<SmallInt>(1, NEWUTILS_RETURNITEMSELECTED(m)));
    }
    for (SmallInt k = 0; k < kVisibleRows; ++k)
        if (ControlHandle c = ItemControl(SmallInt(kRegEntryRowPopup1 + k))) {
            SetControlPopupMenuHandle(c, g.menus[1]);
            // A control's value is held to its maximum, so this must be set before the rows are
            // first shown; otherwise a later deduction would show as the wrong item.
            SetControlMaximum(c, g.menus[1] ? CountMenuItems(g.menus[1]) : 0);
        }
    // 6.
    g.frame = platform::DialogItemRect(g.dialog, kRegEntryFrameBox);
    g.box = platform::DialogItemRect(g.dialog, kRegEntryBreakoutBox);
    g.scrollBox = platform::DialogItemRect(g.dialog, kRegEntryScrollBox);
    for (DialogItemIndex item : {kRegEntryFrameBox, kRegEntryBreakoutBox, kRegEntryScrollBox})
        HideDialogItem(g.dialog, item);
    g.itemColumn = SmallInt(g.box.left + 4);
    g.amountColumn = SmallInt(g.box.left + 248);
    g.typeColumn = SmallInt(g.box.left + 344);
    g.scroll = NewControl(window, &g.scrollBox, Str255(), true, 0, 0, kScrollMaximum, scrollBarProc, 0);
    if (n >= 0) {
        V9CHECKEDIT_RETRIEVEECBLOCK(n, entry);
        if (!utilities::CheckBoxOn(g.dialog, kRegEntryPaysPeriod)) {
            SetPopup(kRegEntryPaymentKindPopup, 1);
            SetPopup(kRegEntryPeriodPopup, 1);
        }
    } else {
        SetPopup(kRegEntryKindPopup, deposit ? kKindDeposit : withdrawal ? kKindWithdrawal : kKindCheck);
    }
    // 7.
    V9CHECKEDIT_UPLOADBREAKOUTS();
    ShowWindow(window);
    SelectWindow(window);
    if (g.currentText) TESetSelect(0, 32767, (**g.currentText).te);

    DialogItemIndex item = 0;
    for (;;) {
        item = NextItem();
        if (item == kRegEntryCancel) break;
        if (item == kRegEntrySave) {
            if (!Save(n)) continue;
            // An edit or a single new entry ends with its first save. In a run the dialog stays
            // open, and the loop ends only with the cancel item, whose title StartNextEntry
            // changes to "Done".
            if (!runMode) break;
            g.savedOne = true;
            StartNextEntry();
            continue;
        }
        if (item == kRegEntryReprint && n >= 0) {
            Reprint(n);
        } else if (item >= kRegEntryRowPopup1 && item < kRegEntryRowPopup1 + kVisibleRows) {
            if (!RowsReadable()) continue;
            V9CHECKEDIT_DOWNLOADBREAKOUTS();
            // The popup's place plus the scroll value gives the array index: the second popup at
            // scroll value 5 is 1 + 5 = 6, the seventh row.
            const SmallInt row = SmallInt(item - kRegEntryRowPopup1 + ScrollValue());
            const SmallInt v = PopupValue(item);
            V9CEBreakOutRec& r = V9CHECKEDIT_THEBREAKOUTS[row];
            // Tested first, because these items lie beyond the employer contributions and would
            // otherwise be turned into an employer code. A value of 0, from a missing control,
            // changes no row either.
            if (v == g.penItem || v == g.intItem) {
                // dimmed: a "Pen." or "Int." row keeps its item
            } else if (v == kItemNone) {
                r.code = r.type = 0;
            } else if (v == kItemAdvEIC) {
                r.code = r.type = kRegEntryAdvEICCode;
            } else if (v > V9CHECKEDIT_LASTDEDUCTION) {
                // With the divider at 9, item 12 gives -(12 - 9 - 1) = -2, the second employer
                // contribution. The heading at 10 would give 0, but it is dimmed and cannot be
                // chosen.
                r.code = SmallInt(-(v - V9CHECKEDIT_LASTDEDUCTION - 1));
                r.type = -1;
            } else if (v >= kFirstDeductionItem) {
                // Item 8 gives code 3, the third deduction. The type is looked up from the item
                // and not from the code, as V9CHECKEDIT_RETRIEVETYPE takes menu positions.
                r.code = SmallInt(v - 5);
                r.type = V9CHECKEDIT_RETRIEVETYPE(v);
            }
            InvalTypeColumn();
        } else if (item == kRegEntryCleared) {
            utilities::ToggleCheckBox(g.dialog, kRegEntryCleared);
        } else if (item == kRegEntryPeriodLabel || item == kRegEntryPaysPeriod) {
            utilities::ToggleCheckBox(g.dialog, kRegEntryPaysPeriod);
        } else if (item == kRegEntryKindPopup || item == kRegEntryPaymentKindPopup || item == kRegEntryPeriodPopup) {
            const int which = item == kRegEntryKindPopup ? 0 : item == kRegEntryPaymentKindPopup ? 2 : 3;
            MarkOnly(g.menus[which], PopupValue(item));
        }
    }
    ReleaseEditor();
    return item == kRegEntrySave;
}
