// The flex plan's dialogs and windows: the claim payment, the pending
// claims, the register window with its entry editor, and the close-out.
#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainMenus.h"
#include "app/NewPrefsStorage.h"
#include "benefits/BenefitFiles.h"
#include "benefits/FlexPlan.h"
#include "company/DiskUtils.h"
#include "layout/TemplateFiles.h"
#include "ledgers/NewUtilsRegisters.h"
#include "payrun/LedgerUtils.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/FieldLimits.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Snapshot.h"
#include "platform/Windows.h"
#include "storage/PayrollVariables.h"
#include "storage/PostingJournal.h"
#include "ui/CustomLists.h"
#include "ui/MyIconUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

namespace {

using utilities::DialogItemString;
using utilities::MoneyText;
using utilities::SetDialogItemString;
using utilities::ShortDateText;
using utilities::StopMessage;

constexpr SmallInt kPaymentDialog = 9582;
constexpr SmallInt kPendingDialog = 9581;
constexpr SmallInt kCloseOutDialog = 9584;
constexpr SmallInt kRegisterDialog = 9300;
constexpr SmallInt kEntryDialog = 9302;
// These two ids belong to the pop-up copies that the payment dialog makes and throws away again.
// The menus they are filled from are read but not changed.
constexpr SmallInt kCheckFormsPopupMenu = 671;
constexpr SmallInt kRegistersPopupMenu = 670;
// The copy of the register menu starts at item 7, so items 1 to 6 stay out of the pop-up and
// pop-up item 1 stands for menu item 7.
constexpr SmallInt kFirstRegisterMenuItem = 7;
constexpr SmallInt kRegisterMenuSlot = 10;  // GLOBALVARIABLES_THEMENU: the register menu
constexpr SmallInt kCheckFormsFolderSlot = 4;
// The two memo texts are presets and also markers: when the account is switched, a memo still
// equal to the other account's text is taken as untouched and replaced.
inline constexpr const char* kMedicalMemo = "Medical Reimbursement";
inline constexpr const char* kDependentCareMemo = "Dependent Care Reimbursement";
inline constexpr const char* kBadDateText =
    "Sorry, but I can't make sense of your date entry.  Please use the MM/DD/YY format.";

// The shift is done unsigned so that bit 31 is as well defined as the others. Bit(20), the opening
// mark, is 1048576, and HasBit(1048577, 0) is true because 1048577 is 1048576 + 1.
LongInt Bit(int n) { return LongInt(uint32_t(1) << n); }
bool HasBit(LongInt word, int n) { return (uint32_t(word) >> n) & 1u; }

// Null comes back for a null dialog and for an item that is no control, so the result is a lookup
// that can fail, not a guaranteed control.
ControlHandle ItemControl(DialogPtr dialog, DialogItemIndex item) {
    ControlHandle c = nullptr;
    if (!dialog || GetDialogItemAsControl(dialog, item, &c) != noErr) return nullptr;
    return c;
}
// The two radio buttons are set separately; nothing here links them. Each click on one of a pair
// therefore has to go through this function, with the button to switch on given first.
void SetRadio(DialogPtr dialog, DialogItemIndex on, DialogItemIndex off) {
    utilities::SetCheckBox(dialog, on, true);
    utilities::SetCheckBox(dialog, off, false);
}
// The range 0 to 32767 covers the whole text whatever its length, so the next key typed replaces
// it.
void SelectText(DialogPtr dialog, DialogItemIndex item) { SelectDialogItemText(dialog, item, 0, 32767); }

// The amount typed in item, read strictly as money. A text that is not money
// is named, selected and refused (false); nothing may be taken from it.
bool ReadAmount(DialogPtr dialog, DialogItemIndex item, LongInt& amount) {
    const Str255 text = utilities::DialogItemString(dialog, item);
    if (utilities::ReadFieldNumber(text, 2, amount)) return true;
    // The message is shown here, so a caller that gets false has to stop or go on with its other
    // checks, but needs no message of its own.
    utilities::StopMessage(Str255("The amount \"" + text.utf8() +
                                  "\" is not an amount of money.  Please type an amount such as 1,250.00."));
    SelectText(dialog, item);
    return false;
}

// A whole number typed in a field: digits with an optional leading "-".
// (The shared whole-number reading: blanks around it dropped, commas only
// between groups of three.)
bool ReadNumber(const Str255& text, LongInt& number) { return utilities::ReadWholeNumber(text, number); }

// Neither case nor accents count in this comparison, so "dd" and "Dd" are taken as well.
bool IsDD(const Str255& text) { return EqualString(text, Str255("DD"), false, false); }

std::string EmployeeNotSetUp(const Str255& fileName) {
    return "\"" + fileName.utf8() + "\" has not been set up for the flex plan.";
}

// Appends the items of a menu to another as plain text.
void CopyItems(MenuRef from, SmallInt first, MenuRef to) {
    // Copying begins at item first of the source and appends after whatever the target already
    // holds. A menu that could not be made is null, and then nothing is copied.
    if (!from || !to) return;
    for (SmallInt i = first; i <= CountMenuItems(from); ++i) {
        Str255 text;
        GetMenuItemText(from, i, text);
        // AppendMenu gives characters such as "/", "(" and ";" a meaning of their own. The item is
        // therefore added as a plain "x" and gets its real text from SetMenuItemText, which takes
        // it literally; a form named "Laser/3" would otherwise lose part of its name.
        AppendMenu(to, Str255("x"));
        SetMenuItemText(to, CountMenuItems(to), text);
    }
}
// The item of a menu whose text equals name; 0 when none.
SmallInt FindItem(MenuRef menu, const Str255& name) {
    // The first match wins, without regard to case or accents. 0 is free to mean "not found"
    // because menu items count from 1.
    if (!menu) return 0;
    for (SmallInt i = 1; i <= CountMenuItems(menu); ++i) {
        Str255 text;
        GetMenuItemText(menu, i, text);
        if (EqualString(text, name, false, false)) return i;
    }
    return 0;
}
// The text is empty when the control or menu is missing or nothing is chosen (value 0). The
// payment code reads an empty text as "leave the stored name alone".
Str255 PopupText(DialogPtr dialog, DialogItemIndex item, MenuRef menu) {
    ControlHandle c = ItemControl(dialog, item);
    Str255 text;
    if (c && menu && GetControlValue(c) >= 1) GetMenuItemText(menu, GetControlValue(c), text);
    return text;
}

MenuRef MakePopupMenu(SmallInt id) {
    MenuRef menu = NewMenu(id, Str255(""));
    // hierMenu puts the menu into the menu list without showing it in the menu bar, which is where
    // a pop-up's menu belongs.
    if (menu) InsertMenu(menu, hierMenu);
    return menu;
}
void DropPopupMenu(SmallInt id, MenuRef menu) {
    if (!menu) return;
    // The menu leaves the menu list before its memory is freed; the other way round the list would
    // still point at a freed menu. The callers also dispose of the dialog first, so that no pop-up
    // control is left using it.
    DeleteMenu(id);
    DisposeMenu(menu);
}

// Hidden items whose rectangles are framed: the claim payment's two groups,
// the pending claims' entry group.
constexpr DialogItemIndex kPaymentFrames[] = {12, 23};
constexpr DialogItemIndex kPendingFrames[] = {19};

// A user item's drawing procedure gets just the dialog and the item number, with no room for the
// list of frames. Making the list a template argument gives each list its own plain function to
// register.
template <const auto& Frames>
void DrawFrames(DialogPtr dialog, DialogItemIndex) {
    PenNormal();
    for (DialogItemIndex item : Frames) {
        const Rect r = platform::DialogItemRect(dialog, item);
        FrameRect(&r);
    }
}

// Hides the frame items, so that a click finds the field or box inside, and
// draws their frames from an item of no size appended for it.
template <const auto& Frames>
void InstallFrames(DialogPtr dialog) {
    for (DialogItemIndex item : Frames) HideDialogItem(dialog, item);
    // The drawing item has an empty rectangle, so no click can land on it, and it is disabled as
    // well.
    const std::string ditl = platform::EncodeDITL({{userItem | itemDisable, Rect{0, 0, 0, 0}, "", 0}});
    Handle h = nullptr;
    if (PtrToHand(ditl.data(), &h, Size(ditl.size())) != noErr || !h) return;
    AppendDITL(dialog, h, overlayDITL);
    DisposeHandle(h);
    // AppendDITL adds at the end, so the existing item numbers stay valid and the new count is the
    // number of the drawing item. If the handle could not be made, the function has returned
    // before this and the dialog works without frames.
    const DialogItemIndex drawer = CountDITL(dialog);
    Rect none{0, 0, 0, 0};
    SetDialogItem(dialog, drawer, userItem | itemDisable, UserItemHandle(NewUserItemUPP(&DrawFrames<Frames>)), &none);
}

}  // namespace

// ---- The claim payment --------------------------------------------------------------------------

void FLEXPLAN_MAKEFLEXPAYMENT(const Str255& fileName) {
    // The dialog runs until the user cancels or a payment is recorded. A refused field, a print
    // that does not go through or a failed recording leads back to the loop with the typed texts
    // still in place.
    enum : DialogItemIndex {
        kPay = 1, kCancel = 2, kPrintBox = 5, kFormPopup = 8, kRegisterPopup = 9, kDate = 10, kAmount = 11,
        kNumber = 15, kMemo = 16, kMedicalRadio = 18, kDependentRadio = 19, kMedicalLabel = 20,
        kDependentLabel = 21, kPrintLabel = 24, kPayee = 26,
    };
    // The employee's record is wanted for the payee name. It starts out zeroed, so if the file
    // cannot be opened the payee field begins empty, and Pay then asks for a name.
    NewRecord master{};
    {
        FSSpec spec{};
        SmallInt ref = 0;
        if (DISKUTILS_EMPLOYEEFILESPEC(fileName, GLOBALVARIABLES_ALTVREFS[1], &spec) == noErr &&
            FSpOpenDF(&spec, fsRdPerm, &ref) == noErr) {
            LongInt count = kNewRecordSize;
            PAYROLLVARIABLES_ADJREAD(ref, &count, &master, Str255("NewRecord"));
            FSClose(ref);
        }
    }
    MenuRef forms = MakePopupMenu(kCheckFormsPopupMenu);
    MenuRef registers = MakePopupMenu(kRegistersPopupMenu);
    CopyItems(GetMenuHandle(kCheckFormMenu), 1, forms);
    CopyItems(GLOBALVARIABLES_THEMENU[kRegisterMenuSlot], kFirstRegisterMenuItem, registers);
    DialogPtr dialog = GetNewDialog(kPaymentDialog, nullptr, kFirstWindowOfClass);
    // Without a dialog the two pop-up menus have no other owner and must be dropped here.
    if (!dialog) {
        DropPopupMenu(kCheckFormsPopupMenu, forms);
        DropPopupMenu(kRegistersPopupMenu, registers);
        return;
    }
    WindowPtr window = GetDialogWindow(dialog);
    SetPortWindowPort(window);
    SetWTitle(window, fileName);
    SetDialogDefaultItem(dialog, kPay);
    InstallFrames<kPaymentFrames>(dialog);
    // The texts take no more than is kept: the register's payee, the flex entry's description.
    platform::SetDialogItemLimit(dialog, kPayee, 40);
    platform::SetDialogItemLimit(dialog, kMemo, 32);
    SetDialogItemString(dialog, kNumber, Str255(std::to_string(GLOBALVARIABLES_CHECKNUMBER)));
    SetDialogItemString(dialog, kPayee, Str255(master.name));
    unsigned long now = 0;
    GetDateTime(&now);
    SetDialogItemString(dialog, kDate, ShortDateText(LongWord(now)));
    utilities::SetCheckBox(dialog, kPrintBox, true);
    SetRadio(dialog, kMedicalRadio, kDependentRadio);
    // The amount offered is the full sum of the pending medical claims. It is a proposal: the user
    // may type another amount, and what counts is the field's text at the moment of Pay.
    SetDialogItemString(dialog, kAmount, MoneyText(FLEXPLAN_RETRIEVEPENDING(fileName, kFlexMedical)));
    SetDialogItemString(dialog, kMemo, Str255(kMedicalMemo));
    bool newForm = false;
    {
        // If the stored check form is not among the menu's items, the first form is chosen and
        // newForm is set, so its template is read before printing. If the stored form is found,
        // newForm stays false and the template is not read again unless the pop-up is used.
        const Str255 current = GLOBALVARIABLES_THEDEFAULTS ? Str255(TheDefaults().fileNames[kFileCheckForm]) : Str255();
        SmallInt chosen = FindItem(forms, current);
        if (chosen == 0 && forms && CountMenuItems(forms) > 0) {
            chosen = 1;
            newForm = true;
        }
        utilities::AttachPopupMenu(ItemControl(dialog, kFormPopup), forms, chosen);
        // There is no fall-back to the first item here as there is for the form: a register name
        // that is not in the menu gives 0.
        const Str255 reg = GLOBALVARIABLES_THEDEFAULTS ? Str255(TheDefaults().fileNames[kFileRegister]) : Str255();
        utilities::AttachPopupMenu(ItemControl(dialog, kRegisterPopup), registers, FindItem(registers, reg));
    }
    SmallInt account = kFlexMedical;
    ShowWindow(window);
    SelectText(dialog, kDate);

    for (bool done = false; !done;) {
        const DialogItemIndex item = utilities::NextModalDialogItem(dialog);
        switch (item) {
            case kPrintBox:
            case kPrintLabel: utilities::ToggleCheckBox(dialog, kPrintBox); break;
            case kFormPopup: newForm = true; break;
            case kMedicalRadio:
            case kMedicalLabel:
            case kDependentRadio:
            case kDependentLabel: {
                const SmallInt chosen = item == kMedicalRadio || item == kMedicalLabel ? kFlexMedical : kFlexDependentCare;
                // A click on the account already chosen must do nothing, because going on would
                // replace an amount the user has typed by the pending sum.
                if (chosen == account) break;
                account = chosen;
                chosen == kFlexMedical ? SetRadio(dialog, kMedicalRadio, kDependentRadio)
                                       : SetRadio(dialog, kDependentRadio, kMedicalRadio);
                SetDialogItemString(dialog, kAmount, MoneyText(FLEXPLAN_RETRIEVEPENDING(fileName, account)));
                // The memo follows the account only while it is empty or exactly the other
                // account's preset. "Medical Reimbursement" becomes "Dependent Care
                // Reimbursement", but "Glasses, May" stays.
                const Str255 memo = DialogItemString(dialog, kMemo);
                const Str255 other(account == kFlexMedical ? kDependentCareMemo : kMedicalMemo);
                if (memo.empty() || EqualString(memo, other, true, true))
                    SetDialogItemString(dialog, kMemo, Str255(account == kFlexMedical ? kMedicalMemo : kDependentCareMemo));
                // A click on a radio button leaves the keyboard focus where it was. From the date
                // it moves on to the amount, which has just changed, and from the number to the
                // memo.
                const DialogItemIndex focus = GetDialogKeyboardFocusItem(dialog);
                if (focus == kDate) SelectText(dialog, kAmount);
                if (focus == kNumber) SelectText(dialog, kMemo);
                break;
            }
            case kCancel: done = true; break;
            case kPay: {
                // The checks do not stop at the first bad field: each one reports its own problem
                // and clears ok. Nothing is stored, printed or recorded until all of them have
                // passed.
                bool ok = true;
                LongWord date = 0;
                if (!UTILITIES_STRINGTOSECONDS(DialogItemString(dialog, kDate), date)) {
                    StopMessage(Str255(kBadDateText));
                    ok = false;
                }
                LongInt amount = 0;
                if (!ReadAmount(dialog, kAmount, amount)) {
                    ok = false;
                } else if (amount <= 0) {
                    StopMessage(Str255("Please provide an amount above zero for this payment."));
                    ok = false;
                }
                const Str255 numberText = DialogItemString(dialog, kNumber);
                LongInt number = 0;
                bool numberRead = false;
                // "DD" becomes -111. Any other number must lie between 1 and 32767, which fits the
                // 16-bit checkNumber of a register entry. numberRead remembers that a real check
                // number was typed, so that a transfer does not use one up.
                if (IsDD(numberText)) {
                    number = kFlexDirectNumber;
                } else if (numberText.empty()) {
                    StopMessage(Str255("Please provide a check or transaction number for this payment."));
                    ok = false;
                } else if (!ReadNumber(numberText, number) || number < 1 || number > 32767) {
                    StopMessage(Str255("The check number must be a number from 1 to 32767, or \"DD\" for a transfer."));
                    ok = false;
                } else {
                    numberRead = true;
                }
                const Str255 payee = DialogItemString(dialog, kPayee);
                if (payee.empty()) {
                    StopMessage(Str255("Please provide a description (usually the person's name)."));
                    ok = false;
                }
                FlexConfigRec settings{};
                // This test has to come before printing: without usable settings the payment
                // cannot be recorded, and a check would already be on paper. It is skipped when a
                // field was refused, to spare the user a second kind of message.
                if (ok && (!flexplan::ReadSettings(fileName, settings) || !flexplan::IsSetUp(settings))) {
                    StopMessage(Str255(EmployeeNotSetUp(fileName) + "  Nothing was paid."));
                    ok = false;
                }
                if (!ok) break;
                // The form and the register chosen.
                const Str255 form = PopupText(dialog, kFormPopup, forms);
                if (GLOBALVARIABLES_THEDEFAULTS) {
                    // A name that differs from the stored one just in case is not a change. The
                    // chosen names go into the defaults before the check is printed, so they are
                    // the current ones for everything that follows.
                    if (!form.empty() && !EqualString(form, Str255(TheDefaults().fileNames[kFileCheckForm]), false, true))
                        TheDefaults().fileNames[kFileCheckForm] = PStr<33>(form);
                    const Str255 reg = PopupText(dialog, kRegisterPopup, registers);
                    if (!reg.empty()) TheDefaults().fileNames[kFileRegister] = PStr<33>(reg);
                }
                // The same entry is printed on the check and later put into the check register, so
                // number, date, amount and payee agree in both.
                V9Register entry{};
                entry.number = number;
                entry.date = date;
                entry.amount = amount;
                entry.payee = PStr<40>(payee);
                if (utilities::CheckBoxOn(dialog, kPrintBox)) {
                    // The template is read when the form was changed since the last reading.
                    // Clearing newForm lets a second press of Pay, after a print that did not go
                    // through, use the template already in memory.
                    if (newForm && !form.empty()) {
                        ReadTemplateFile(form, GLOBALVARIABLES_ALTVREFS[kCheckFormsFolderSlot]);
                        newForm = false;
                    }
                    Str255 words;
                    // The words are made from dollars, so the cents are divided first: 12550 is
                    // passed as 125.5.
                    UTILITIES_GETPAYSTRING(amount / 100.0, words);
                    PMPrintSettings print = nullptr;
                    // Printing comes before recording. If it returns false, the break goes back to
                    // the dialog with no file touched.
                    if (!LEDGERUTILS_UTILPRINTCHECK(print, entry, words, true, true)) break;
                }
                // The payment is in every file or in none.
                platform::FileSnapshot snapshot;
                // The snapshot takes in the employee's file, which holds his settings and claims,
                // and the registers folder, which holds the flex register. Everything the payment
                // may write has to be added before Begin, or restore could not bring it back.
                FSSpec employee{};
                if (DISKUTILS_EMPLOYEEFILESPEC(fileName, GLOBALVARIABLES_ALTVREFS[1], &employee) == noErr)
                    snapshot.add(employee);
                snapshot.addFolder(GLOBALVARIABLES_ALTVREFS[2]);
                std::string whyNot;
                OSErr err = noErr;
                if (!postingjournal::Begin(snapshot, "paying flex claims", fileName.utf8(), whyNot)) {
                    err = ioErr;
                } else {
                    // The flex entry comes first, then the check register, then the commit. The
                    // first error skips the remaining steps, and restore puts back what was
                    // already written. If Begin refuses, nothing has been written and there is
                    // nothing to restore.
                    err = FLEXPLAN_MAKETHEENTRY(fileName, DialogItemString(dialog, kMemo), account, amount, date,
                                                number);
                    if (err == noErr && NEWUTILS_INSERTCHECKENTRY(0, entry, false) < 0)
                        err = GLOBALVARIABLES_THEERR != noErr ? GLOBALVARIABLES_THEERR : OSErr(ioErr);
                    if (err == noErr) err = snapshot.commitErr();
                    if (err != noErr) snapshot.restore();
                }
                if (err != noErr) {
                    StopMessage(Str255("The payment could not be recorded (error " + std::to_string(err) +
                                       ").  The files are as they were."));
                    break;
                }
                // The next check number moves on after a recorded payment with a typed number:
                // 1041 makes the next proposal 1042. A "DD" payment leaves it alone.
                if (numberRead) GLOBALVARIABLES_CHECKNUMBER = number + 1;
                done = true;
                break;
            }
            default: break;
        }
    }
    DisposeDialog(dialog);
    DropPopupMenu(kCheckFormsPopupMenu, forms);
    DropPopupMenu(kRegistersPopupMenu, registers);
}

// ---- The pending claims --------------------------------------------------------------------------

namespace {

// The row is put together from MacRoman bytes, where 0xD0 is the en dash, and turned into a string
// in one go by fromBytes. Adding UTF-8 text to it would garble the row. A dependent-care claim
// gets the style marker in front; a medical one has none.
Str255 ClaimRow(const PendingFlexRec& c) {
    std::string row = HasBit(c.claimFlags, pcDependentCare) ? std::string(1, char(kRowMarkerStyle2)) : std::string();
    row += std::string(ShortDateText(c.claimDate).bytes()) + " \xD0 $ " + std::string(MoneyText(c.claimAmount).bytes()) +
           " [" + std::string(c.claimText.bytes()) + "]";
    if (HasBit(c.claimFlags, pcPartlyPaid)) row += " (partial)";
    return Str255::fromBytes(row);
}

void FillClaims(ListHandle list, const std::vector<PendingFlexRec>& claims) {
    if (!list) return;
    // A count of 0 tells LDelRow to remove all rows, so the list is refilled from nothing.
    LDelRow(0, 0, list);
    for (const PendingFlexRec& c : claims) {
        const Str255 text = ClaimRow(c);
        // A row number beyond the end makes LAddRow append, and it returns the row actually made.
        // List row n therefore shows claims[n], which Delete relies on.
        const SmallInt row = LAddRow(1, SmallInt(0x7FFF), list);
        LSetCell(text.bytes().data(), SmallInt(text.size()), Cell{row, 0}, list);
    }
}

}  // namespace

void FLEXPLAN_DISPLAYPENDING(const Str255& fileName) {
    // The claims vector is the working copy and the list mirrors it row by row. Adding and
    // deleting change these two; the employee's file is written when the user chooses Done or goes
    // on to the payment.
    enum : DialogItemIndex {
        kAdd = 1, kDone = 2, kList = 4, kDate = 8, kAmount = 9, kText = 10, kDelete = 11, kMedicalRadio = 13,
        kDependentRadio = 14, kPay = 15, kMedicalLabel = 16, kDependentLabel = 17, kUnused = 12,
    };
    DialogPtr dialog = GetNewDialog(kPendingDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return;
    WindowPtr window = GetDialogWindow(dialog);
    SetPortWindowPort(window);
    SetWTitle(window, fileName);
    ListHandle list = nullptr;
    if (CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog, kList, kEmployeesListKind, 0))
        list = CUSTOMLISTS_LISTOFITEM(dialog, kList);
    unsigned long now = 0;
    GetDateTime(&now);
    SetDialogItemString(dialog, kDate, ShortDateText(LongWord(now)));
    HideDialogItem(dialog, kUnused);
    InstallFrames<kPendingFrames>(dialog);
    platform::SetDialogItemLimit(dialog, kText, 32);  // what a claim keeps of its text
    SetRadio(dialog, kMedicalRadio, kDependentRadio);
    bool medical = true;
    utilities::EnableDialogItem(dialog, kDelete, false);
    std::vector<PendingFlexRec> claims = flexplan::ReadClaims(fileName);
    FillClaims(list, claims);
    ShowWindow(window);
    SelectText(dialog, kDate);
    // The search for a selected cell starts at the top. -1 stands for no selection and also for a
    // list that could not be made, so the callers need one test for both.
    auto selected = [&]() -> SmallInt {
        Cell cell{0, 0};
        return list && LGetSelect(true, &cell, list) ? cell.v : SmallInt(-1);
    };
    auto save = [&] {
        if (flexplan::WriteClaims(fileName, claims) != noErr)
            StopMessage(Str255("The claims of " + fileName.utf8() + " could not be saved."));
    };
    for (bool done = false; !done;) {
        const DialogItemIndex item = utilities::NextModalDialogItem(dialog);
        switch (item) {
            case kList: utilities::EnableDialogItem(dialog, kDelete, selected() >= 0); break;
            case kDelete: {
                const SmallInt row = selected();
                if (row < 0 || std::size_t(row) >= claims.size()) break;
                // The claim and its row go together. Removing just one of them would shift the
                // numbering, and the next Delete would hit the wrong claim. Delete is switched off
                // afterwards because the selection went with the row.
                claims.erase(claims.begin() + row);
                LDelRow(1, row, list);
                utilities::EnableDialogItem(dialog, kDelete, false);
                break;
            }
            case kMedicalRadio:
            case kMedicalLabel:
                medical = true;
                SetRadio(dialog, kMedicalRadio, kDependentRadio);
                break;
            case kDependentRadio:
            case kDependentLabel:
                medical = false;
                SetRadio(dialog, kDependentRadio, kMedicalRadio);
                break;
            case kAdd: {
                LongWord date = 0;
                if (!UTILITIES_STRINGTOSECONDS(DialogItemString(dialog, kDate), date)) {
                    StopMessage(Str255(kBadDateText));
                    break;
                }
                LongInt amount = 0;
                if (!ReadAmount(dialog, kAmount, amount)) break;
                if (amount <= 0) {
                    StopMessage(Str255("Please provide the amount of the claim (more than zero)."));
                    SelectText(dialog, kAmount);
                    break;
                }
                // The record starts zeroed, so a new claim has no partly-paid mark. It goes to the
                // end of the vector, which keeps the claims in the order they were entered.
                PendingFlexRec c{};
                c.claimDate = date;
                c.claimFlags = Bit(medical ? pcMedical : pcDependentCare);
                c.claimAmount = amount;
                c.claimText = PStr<32>(DialogItemString(dialog, kText));
                claims.push_back(c);
                const Str255 text = ClaimRow(c);
                const SmallInt row = LAddRow(1, SmallInt(0x7FFF), list);
                LSetCell(text.bytes().data(), SmallInt(text.size()), Cell{row, 0}, list);
                // Amount and text are emptied for the next claim, while the date and the account
                // stay for a run of similar ones.
                SetDialogItemString(dialog, kAmount, Str255());
                SetDialogItemString(dialog, kText, Str255());
                SelectText(dialog, kDate);
                break;
            }
            case kPay:
                HideWindow(window);
                // The payment dialog is given a file name, not this vector, so claims just entered
                // must be saved before it can count them.
                save();
                FLEXPLAN_MAKEFLEXPAYMENT(fileName);
                // The payment may have reduced or removed claims in the file. Without reading them
                // again, the next save would write the old vector back and paid claims would be
                // pending once more.
                claims = flexplan::ReadClaims(fileName);
                FillClaims(list, claims);
                utilities::EnableDialogItem(dialog, kDelete, false);
                ShowWindow(window);
                SelectWindow(window);
                SetPortWindowPort(window);
                break;
            case kDone:
                save();
                done = true;
                break;
            default: break;
        }
    }
    DisposeDialog(dialog);
}

// ---- The close-out --------------------------------------------------------------------------------

bool FLEXPLAN_CLOSEOUTFLEX(ListHandle list) {
    enum : DialogItemIndex { kOK = 1, kCancel = 2, kEverything = 3, kBefore = 4, kDate = 5 };
    DialogPtr dialog = GetNewDialog(kCloseOutDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    SetPortWindowPort(GetDialogWindow(dialog));
    SetDialogDefaultItem(dialog, kOK);
    LongWord yearEnd = 0;
    {
        // ReadStored is given no file name, so the company file's resource fork has to be open
        // around it. The block ends the fork's life before the dialog starts. If the options
        // cannot be read, yearEnd stays 0 and the date field is left as the dialog has it.
        diskutils::EmployeeResFork fork(benefitfiles::FileTableEntry(kFileCompany), GLOBALVARIABLES_ALTVREFS[0],
                                        fsRdWrShPerm);
        if (fork.ok())
            if (auto opt = benefitfiles::ReadStored<FlexOptRec>(kFlexOptionsType, kFlexResID, "FlexOptHndl"))
                yearEnd = opt->planYearEnd;
    }
    if (yearEnd != 0) SetDialogItemString(dialog, kDate, ShortDateText(yearEnd));
    // Clearing before a date is the usual close-out of a plan year.
    bool before = true;
    SetRadio(dialog, kBefore, kEverything);
    SelectText(dialog, kDate);
    bool closed = false;
    for (bool done = false; !done;) {
        const DialogItemIndex item = utilities::NextModalDialogItem(dialog);
        switch (item) {
            case kEverything:
                before = false;
                SetRadio(dialog, kEverything, kBefore);
                break;
            case kBefore:
            // A click into the date field also chooses "before", since typing a date makes sense
            // for that choice alone.
            case kDate:
                before = true;
                SetRadio(dialog, kBefore, kEverything);
                break;
            case kCancel: done = true; break;
            case kOK: {
                // The date is read just when "before" is chosen; otherwise cutoff stays 0 and
                // CloseOut is told by its second argument that everything goes. An unreadable date
                // keeps the dialog open and nothing is removed.
                LongWord cutoff = 0;
                if (before && !UTILITIES_STRINGTOSECONDS(DialogItemString(dialog, kDate), cutoff)) {
                    StopMessage(Str255("I don't understand your \"delete before\" date -- please use the MM/DD/YY format."));
                    SelectText(dialog, kDate);
                    break;
                }
                std::vector<Str255> names;
                // dataBounds.bottom is one past the last row, and row 0 holds the company
                // defaults, so a list of 4 rows gives the employees of rows 1 to 3.
                const SmallInt rows = list ? SmallInt(list->dataBounds.bottom) : SmallInt(0);
                for (SmallInt row = 1; row < rows; ++row) names.push_back(benefitfiles::ListEmployee(list, row));
                const OSErr err = flexplan::CloseOut(names, before, cutoff);
                if (err != noErr)
                    StopMessage(Str255("The flex register could not be closed out (error " + std::to_string(err) +
                                       ").  It is as it was."));
                // An error closes the dialog as well; the caller can tell the outcomes apart by
                // the result.
                closed = err == noErr;
                done = true;
                break;
            }
            default: break;
        }
    }
    DisposeDialog(dialog);
    return closed;
}

// ---- The register window ---------------------------------------------------------------------------

namespace {

enum : DialogItemIndex {
    kAccountPopup = 2,
    kSpareItem = 3,
    kDeleteItem = 4,
    kEditItem = 5,
    kUnusedIcon1 = 6,
    kUnusedIcon2 = 7,
    kCloseItem = 8,
    kDepositTitle = 12,
    kPaymentTitle = 13,
    kScrollItem = 15,
    kHintItem = 16,
};
constexpr SmallInt kRegisterMenuID = 9300;
// An icon's command number is this base plus its item number: Delete is 9304 and Edit 9305.
constexpr SmallInt kIconCommandBase = 9300;
// The layout numbers depend on each other. 14 lines of 15 pixels take 210, so rows that start at
// 92 end at 302, just inside the bottom edge of 304. The last baseline is 105 + 13 * 15 = 300. A
// change of one number calls for a look at the rest.
constexpr SmallInt kLines = 14;
constexpr SmallInt kListTop = 92;
constexpr SmallInt kListBottom = 304;
constexpr SmallInt kListRight = 457;
constexpr SmallInt kFirstBaseline = 105;
constexpr SmallInt kLineHeight = 15;
// The column rules stand two pixels right of the edge to which the text is aligned: numbers end at
// 41, dates at 97, deposits at 323 and payments at 388. The description starts two pixels after
// the rule at 99.
constexpr SmallInt kRules[] = {43, 99, 266, 325, 390};

// All state of the one register window. A dialog that is not null means the window is open.
// selected counts screen lines from 1 and row counts view rows from 0; they are set and cleared
// together, with row = scroll value + selected - 1.
struct FlexWindow {
    DialogPtr dialog = nullptr;
    MenuRef menu = nullptr;
    ControlHandle scroll = nullptr;
    SmallInt linkId = 0;
    SmallInt selected = 0;  // 1-14, 0 none
    SmallInt row = -1;      // the view row of the last line clicked
    bool done = false;
};
FlexWindow w;
void ResetFlexWindow() { w = FlexWindow{}; }
const GlobalReset kResetFlexWindow(&ResetFlexWindow);

SmallInt Command(DialogItemIndex item) { return SmallInt(kIconCommandBase + item); }
WindowPtr Window() { return w.dialog ? GetDialogWindow(w.dialog) : nullptr; }
SmallInt WindowWidth() {
    Rect r{};
    if (WindowPtr win = Window()) GetWindowPortBounds(win, &r);
    return SmallInt(r.right - r.left);
}
SmallInt ScrollValue() { return w.scroll ? GetControlValue(w.scroll) : 0; }
// The pop-up's item 2 is dependent care. Any other value, or a missing control, gives the medical
// view. This depends on the order in which the account menu's items are appended when the window
// is opened.
Str255 CurrentView() {
    ControlHandle popup = ItemControl(w.dialog, kAccountPopup);
    return Str255(popup && GetControlValue(popup) == 2 ? kDependentCareViewName : kMedicalViewName);
}
FSSpec ViewSpec(const Str255& view) {
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[2], view, &spec);
    return spec;
}
std::vector<VantrellRegister> ViewRows(const Str255& view) {
    // The rows are read from the file at each call and not kept, so a view that was just rebuilt
    // shows up at once. A missing view gives no rows, and a piece shorter than a full row at the
    // end is left out.
    std::vector<VantrellRegister> rows;
    const FSSpec spec = ViewSpec(view);
    SmallInt ref = 0;
    if (FSpOpenDF(&spec, fsRdPerm, &ref) != noErr) return rows;
    for (;;) {
        VantrellRegister r{};
        LongInt count = sizeof r;
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &r, Str255("VantrellRegister")) != noErr || count != LongInt(sizeof r))
            break;
        rows.push_back(r);
    }
    FSClose(ref);
    return rows;
}

void InvertLine(SmallInt line) {
    if (line < 1 || line > kLines) return;
    const Rect band = rowwindow::LineBand(Window(), kListTop, line);
    InvertRect(&band);
}
void EnableRowCommands(bool on) { rowwindow::EnableIcons({Command(kEditItem), Command(kDeleteItem)}, on); }
void ClearSelection() {
    // The line has to be inverted back before w.selected is set to 0, since the number is needed
    // to find it. The port is set first because InvertRect draws into the current one.
    if (w.selected > 0 && w.dialog) {
        SetPortWindowPort(Window());
        InvertLine(w.selected);
    }
    w.selected = 0;
    w.row = -1;
    EnableRowCommands(false);
}
using rowwindow::DrawRight;
void DrawGrid() {
    PenNormal();
    Rect r{};
    GetWindowPortBounds(Window(), &r);
    MoveTo(0, kListTop);
    LineTo(kListRight, kListTop);
    for (SmallInt x : kRules) {
        MoveTo(x, kListTop);
        // The column rules stop one pixel above the bottom line, which is drawn 52 pixels from the
        // window's lower edge.
        LineTo(x, SmallInt(r.bottom - 53));
    }
    MoveTo(0, SmallInt(r.bottom - 52));
    LineTo(kListRight, SmallInt(r.bottom - 52));
}
// Positive numbers are shown as they are, and -112 and -113 have words of their own. Everything
// else, such as -111 and the 0 of an opening entry, is shown as "DD".
Str255 NumberText(LongInt number) {
    if (number >= 1) return Str255(std::to_string(number));
    if (number == -112) return Str255("EFTPS");
    if (number == -113) return Str255("Efiled");
    return Str255("DD");
}
void DrawRowsAndGrid() {
    // The grid comes after the rows, so the gray line under a row cannot cover the column rules.
    FLEXPLAN_FILLFLEXREGISTER();
    DrawGrid();
}
void RedrawWindow() { rowwindow::RedrawWindow(w.dialog, &DrawRowsAndGrid); }
void RedrawRows() { rowwindow::RedrawRows(Window(), kListTop, kListBottom, &DrawRowsAndGrid); }
void CheckScrollLimit() {
    if (!w.scroll) return;
    // The limit is the number of rows that do not fit: 20 rows give 6, and 10 rows give 0 rather
    // than -4. It has to be set again whenever rows are added or removed or another account is
    // shown.
    SetControlMaximum(w.scroll, SmallInt(std::max(0, FLEXPLAN_OPENFLEXREGISTER_MAXFLEXITEMS(CurrentView()) - kLines)));
}

// A change of the register: the register, both views and the employee's
// balances change together or not at all, and both views are built again
// from the register, so that every row points at its own entry.
bool ChangeRegister(const std::string& what, const std::function<OSErr()>& change) {
    // FLEXPLAN_CCEFNAME and w.linkId must be set before this is called: the first names the file
    // to protect and the second the accounts to rebuild.
    platform::FileSnapshot snapshot;
    snapshot.addFolder(GLOBALVARIABLES_ALTVREFS[2]);
    FSSpec employee{};
    if (DISKUTILS_EMPLOYEEFILESPEC(Str255(FLEXPLAN_CCEFNAME), GLOBALVARIABLES_ALTVREFS[1], &employee) == noErr)
        snapshot.add(employee);
    std::string whyNot;
    OSErr err = noErr;
    if (!postingjournal::Begin(snapshot, what, Str255(FLEXPLAN_CCEFNAME).utf8(), whyNot)) {
        err = ioErr;
    } else {
        // The views are built after the change, because they are made from the register. The
        // commit follows when both steps have worked. After an error in any step, restore brings
        // back the register, the views and the employee's file together.
        err = change();
        if (err == noErr) err = FLEXPLAN_OPENFLEXREGISTER_BUILDFLEXREGS(w.linkId);
        if (err == noErr) err = snapshot.commitErr();
        if (err != noErr) snapshot.restore();
    }
    if (err != noErr)
        StopMessage(Str255("The flex register could not be changed (error " + std::to_string(err) +
                           ").  It is as it was."));
    return err == noErr;
}

OSErr RemoveEntryAt(LongInt offset) {
    std::vector<FlexPlanRegister> entries = flexplan::ReadRegister();
    // Entries are 58 bytes long, so offset 116 is entry 2. An offset that is negative, beyond the
    // end or between two entries, such as 100, is refused with paramErr, which makes
    // ChangeRegister restore the files.
    const std::size_t at = std::size_t(offset / LongInt(sizeof(FlexPlanRegister)));
    if (offset < 0 || offset % LongInt(sizeof(FlexPlanRegister)) != 0 || at >= entries.size()) return paramErr;
    entries.erase(entries.begin() + std::ptrdiff_t(at));
    return flexplan::WriteRegister(entries);
}

void DeleteSelected() {
    const std::vector<VantrellRegister> rows = ViewRows(CurrentView());
    // If the view no longer has the remembered row, nothing is deleted and the selection is
    // dropped.
    if (w.row < 0 || std::size_t(w.row) >= rows.size()) {
        ClearSelection();
        return;
    }
    if (!utilities::AskQuestion(Str255("Are you sure that you want to delete that entry?"))) return;
    // The offset is taken out before the change. Removing an entry moves those behind it, and the
    // rebuilt views carry new offsets.
    const LongInt offset = rows[std::size_t(w.row)].sourceOffset;
    ChangeRegister("deleting a flex register entry", [&] { return RemoveEntryAt(offset); });
    ClearSelection();
    CheckScrollLimit();
    RedrawRows();
}

void DoItem(DialogItemIndex item) {
    switch (item) {
        case kAccountPopup:
            // The selected row belongs to the account shown until now. It is cleared before the
            // new view is drawn, or Edit and Delete would act on a row of the other account.
            ClearSelection();
            CheckScrollLimit();
            RedrawRows();
            return;
        case kDeleteItem: DeleteSelected(); return;
        case kEditItem: {
            if (w.row < 0) return;
            const SmallInt row = w.row;
            FLEXPLAN_ADDPAYMENT(CurrentView(), row);
            ClearSelection();
            CheckScrollLimit();
            // An edit can change balances and move the entry to another place, so the whole window
            // is marked for redrawing, not just the line.
            Rect all{};
            GetWindowPortBounds(Window(), &all);
            InvalWindowRect(Window(), &all);
            return;
        }
        case kCloseItem: w.done = true; return;
        default: return;
    }
}

void SelectLine(SmallInt line) {
    const SmallInt row = SmallInt(ScrollValue() + line - 1);
    const bool holdsRow = line >= 1 && line <= kLines && row < FLEXPLAN_OPENFLEXREGISTER_MAXFLEXITEMS(CurrentView());
    if (w.selected > 0 && w.selected != line) InvertLine(w.selected);
    if (holdsRow) {
        // A second click on the selected line leaves it highlighted; inverting it again would make
        // it look unselected while Edit and Delete were still on.
        if (w.selected != line) InvertLine(line);
        w.selected = line;
        w.row = row;
    } else {
        w.selected = 0;
        w.row = -1;
    }
    EnableRowCommands(holdsRow);
}

void ClickRows(Point local) { SelectLine(SmallInt((local.v - kListTop - 1) / kLineHeight + 1)); }

void HandleMouse(EventRecord& event) {
    // The shared row-window code does the mouse tracking and calls back into this window through
    // these functions. iconBase must be the number that Command adds, so that a hit on an icon
    // leads to the right item in DoItem.
    RowWindowMouse m;
    m.dialog = w.dialog;
    m.scroll = w.scroll;
    m.rows = Rect{kListTop, 0, kListBottom, kListRight};
    m.iconBase = kIconCommandBase;
    m.scrollAction = &FLEXPLAN_PRESCROLL2;
    m.clearSelection = &ClearSelection;
    m.redrawRows = &RedrawRows;
    m.clickRows = &ClickRows;
    m.doItem = &DoItem;
    HandleRowWindowMouse(event, m);
}

void HandleEvent(EventRecord& event) {
    // The window is not closed here. Setting done lets the loop in FLEXPLAN_OPENFLEXREGISTER end
    // and do the clean-up in its own order.
    if (HandleOwnLoopEvent(event, Window(), &RedrawWindow, &HandleMouse)) w.done = true;
}

}  // namespace

SmallInt FLEXPLAN_OPENFLEXREGISTER_MAXFLEXITEMS(const Str255& viewName) {
    const FSSpec spec = ViewSpec(viewName);
    SmallInt ref = 0;
    if (FSpOpenDF(&spec, fsRdPerm, &ref) != noErr) return 0;
    LongInt length = 0;
    if (GetEOF(ref, &length) != noErr) length = 0;
    FSClose(ref);
    // The count comes from the file's length: 1320 bytes at 66 bytes a row are 20 rows. The
    // division drops an incomplete last row, just as ViewRows does, and the cap keeps the result
    // within a SmallInt.
    return SmallInt(std::min<LongInt>(32767, length / LongInt(sizeof(VantrellRegister))));
}

void FLEXPLAN_OPENFLEXREGISTER_CHECKSCROLLLIMIT(const Str255& viewName) {
    if (!w.scroll) return;
    SetControlMaximum(w.scroll, SmallInt(std::max(0, FLEXPLAN_OPENFLEXREGISTER_MAXFLEXITEMS(viewName) - kLines)));
}

void FLEXPLAN_PRESCROLL2(ControlRecord** control, SmallInt part) {
    if (!control) return;
    // Just the arrows and the page areas are handled here. The thumb and the 0 sent while the
    // mouse is off the part fall outside this range.
    if (part < kControlUpButtonPart || part > kControlPageDownPart) return;
    // The highlight belongs to a screen line, not to a row, so it has to go before another row
    // scrolls under it. The rows are drawn again if the value really changed.
    ClearSelection();
    if (utilities::StepScrollBar(control, part, 10, 1)) RedrawRows();
}

void FLEXPLAN_FILLFLEXREGISTER() {
    if (!w.dialog) return;
    const std::vector<VantrellRegister> rows = ViewRows(CurrentView());
    TextFont(kFontIDGeneva);
    TextSize(9);
    TextFace(normal);
    const SmallInt width = WindowWidth();
    Pattern gray{};
    for (SmallInt i = 0; i < kLines; ++i) {
        // The scroll value is the index of the first row shown. Drawing stops at the end of the
        // view, which may leave lines empty.
        const std::size_t at = std::size_t(ScrollValue()) + std::size_t(i);
        if (at >= rows.size()) break;
        const VantrellRegister& r = rows[at];
        const SmallInt v = SmallInt(kFirstBaseline + kLineHeight * i);
        DrawRight(NumberText(r.checkNumber), 41, v);
        // An opening entry has date 0, which would otherwise be shown as a day in 1904, so its
        // date column stays blank.
        if (r.entryDate != 0) DrawRight(ShortDateText(r.entryDate), 97, v);
        Str255 description(r.description);
        if (HasBit(r.entryFlags, fePartlyPaid)) description += " [p]";
        MoveTo(101, v);
        DrawString(description);
        // The amount itself does not show the direction. The deposit bit decides whether it stands
        // in the deposit column, ending at 323, or in the payment column, ending at 388.
        DrawRight(MoneyText(r.amount), HasBit(r.entryFlags, feDeposit) ? 323 : 388, v);
        DrawRight(MoneyText(r.balance), SmallInt(width - 38), v);
        PenPat(GetQDGlobalsGray(&gray));
        MoveTo(0, SmallInt(v + 2));
        LineTo(SmallInt(width - 36), SmallInt(v + 2));
        PenNormal();
    }
    TextFont(systemFont);
    TextSize(12);
    // The highlight goes on last, over the finished text, so that the selected line keeps it
    // through a redraw.
    if (w.selected > 0) InvertLine(w.selected);
}

void FLEXPLAN_OPENFLEXREGISTER(const Str255& fileName) {
    // There is one FlexWindow for the program, so a second register window cannot be opened while
    // the first is up.
    if (w.dialog) return;
    // 1.
    FLEXPLAN_CCEFNAME = PStr<32>(fileName);
    FlexConfigRec settings{};
    if (!flexplan::ReadSettings(fileName, settings) || !flexplan::IsSetUp(settings)) {
        StopMessage(Str255(EmployeeNotSetUp(fileName)));
        return;
    }
    // The link id must be in place before the next step, because ChangeRegister builds the views
    // for w.linkId.
    w = FlexWindow{};
    w.linkId = settings.linkId;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // 2.
    if (!FLEXPLAN_CHECKFOROPENING(w.linkId)) {
        // A participant without an opening entry gets his opening entries now, under the
        // protection of ChangeRegister, which also builds the views. FLEXPLAN_PUTINOPENING returns
        // nothing, so the change reports noErr. If the opening entries exist, the views are simply
        // built afresh.
        if (!ChangeRegister("opening a flex register", [&] {
                FLEXPLAN_PUTINOPENING(w.linkId);
                return OSErr(noErr);
            }))
            return;
    } else if (FLEXPLAN_OPENFLEXREGISTER_BUILDFLEXREGS(w.linkId) != noErr) {
        StopMessage(Str255("The flex register could not be read."));
        return;
    }
    // 3.
    w.menu = NewMenu(kRegisterMenuID, Str255("Account"));
    if (w.menu) {
        InsertMenu(w.menu, hierMenu);
        AppendMenu(w.menu, Str255("Medical"));
        AppendMenu(w.menu, Str255("Dependent Care"));
    }
    w.dialog = GetNewDialog(kRegisterDialog, nullptr, kFirstWindowOfClass);
    if (!w.dialog) {
        DropPopupMenu(kRegisterMenuID, w.menu);
        w = FlexWindow{};
        return;
    }
    WindowPtr win = Window();
    SetPortWindowPort(win);
    SetWTitle(win, fileName);
    SetDialogItemString(w.dialog, 1, Str255("Account:"));
    SetDialogItemString(w.dialog, kDepositTitle, Str255("Deposit"));
    SetDialogItemString(w.dialog, kPaymentTitle, Str255("Payment"));
    SetDialogItemString(w.dialog, kHintItem, Str255("Click a line to edit or delete it."));
    // The column titles and the rest in 10 points, as in the other registers
    // of this form: "Number" fits over its column.
    for (DialogItemIndex item = kCloseItem; item <= CountDITL(w.dialog); ++item) {
        ControlHandle c = nullptr;
        // Items that are not controls are skipped. The size mask makes just the size count, so
        // each control keeps its font and style.
        if (GetDialogItemAsControl(w.dialog, item, &c) != noErr || !c) continue;
        ControlFontStyleRec style{};
        style.flags = kControlUseSizeMask;
        style.size = 10;
        SetControlFontStyle(c, &style);
    }
    utilities::AttachPopupMenu(ItemControl(w.dialog, kAccountPopup), w.menu, 1);
    for (DialogItemIndex item : {kSpareItem, kUnusedIcon1, kUnusedIcon2}) HideDialogItem(w.dialog, item);
    // 4.
    MYICONUTILS_LOADICONSUBSTITUTENORESOURCE(w.dialog, 1201, kEditItem, Str255("Edit"), Command(kEditItem));
    MYICONUTILS_LOADICONSUBSTITUTENORESOURCE(w.dialog, 138, kDeleteItem, Str255("Delete"), Command(kDeleteItem));
    // The dialog's item 15 marks the place of the scroll bar. Its rectangle is read before the
    // item is hidden, since hiding an item can move its rectangle out of the window.
    const Rect scrollRect = platform::DialogItemRect(w.dialog, kScrollItem);
    HideDialogItem(w.dialog, kScrollItem);
    w.scroll = NewControl(win, &scrollRect, Str255(), true, 0, 0, 0, scrollBarProc, 0);
    // 5.
    CheckScrollLimit();
    // The window opens at the end of the view, where the latest entries are. With 20 rows the
    // limit is 6, so rows 6 to 19 are visible.
    if (w.scroll) SetControlValue(w.scroll, GetControlMaximum(w.scroll));
    EnableRowCommands(false);
    ShowWindow(win);
    SelectWindow(win);

    while (!w.done) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 0, nullptr);
        HandleEvent(event);
    }

    // The icons and the scroll bar go while their window still exists, and the account menu after
    // the pop-up that uses it.
    MYICONUTILS_KILLICONS(win);
    if (w.scroll) DisposeControl(w.scroll);
    DisposeDialog(w.dialog);
    DropPopupMenu(kRegisterMenuID, w.menu);
    // The balances from the views, and the views go.
    for (const char* view : {kMedicalViewName, kDependentCareViewName}) FLEXPLAN_REBALANCEFLEX(Str255(view));
    // This is a second loop because the views are the source of the balances just stored; both
    // must have been read before either is deleted.
    for (const char* view : {kMedicalViewName, kDependentCareViewName}) {
        FSSpec spec = ViewSpec(Str255(view));
        FSpDelete(&spec);
    }
    // Clearing the state sets w.dialog to null, which allows the register to be opened again. It
    // comes after the views are gone, since the work above is still part of this window.
    w = FlexWindow{};
    SetPort(saved);
}

// ---- The entry editor -------------------------------------------------------------------------------

bool FLEXPLAN_ADDPAYMENT(const Str255& viewName, SmallInt row) {
    enum : DialogItemIndex {
        kOK = 1, kCancel = 2, kNote = 3, kNumberLabel = 4, kDateLabel = 5, kNumber = 8, kDate = 9, kDescription = 10,
        kAmount = 11, kPaymentRadio = 12, kDepositRadio = 13,
    };
    const std::vector<VantrellRegister> rows = ViewRows(viewName);
    // The row number counts in the view as it is in the file now. A row beyond its end means there
    // is nothing to edit.
    if (row < 0 || std::size_t(row) >= rows.size()) return false;
    const VantrellRegister r = rows[std::size_t(row)];
    const bool opening = HasBit(r.entryFlags, feOpening);
    DialogPtr dialog = GetNewDialog(kEntryDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    SetPortWindowPort(GetDialogWindow(dialog));
    SetWTitle(GetDialogWindow(dialog), Str255("Flex Entry"));
    SetDialogDefaultItem(dialog, kOK);
    HideDialogItem(dialog, kNote);
    SetDialogItemString(dialog, kDepositRadio, Str255("Deposit"));
    platform::SetDialogItemLimit(dialog, kDescription, 32);  // what the flex register keeps
    SetDialogItemString(dialog, kDescription, Str255(r.description));
    SetDialogItemString(dialog, kAmount, MoneyText(r.amount));
    bool deposit = HasBit(r.entryFlags, feDeposit);
    deposit ? SetRadio(dialog, kDepositRadio, kPaymentRadio) : SetRadio(dialog, kPaymentRadio, kDepositRadio);
    if (opening) {
        // An opening entry has neither number nor date. The fields are switched off, the checks
        // below skip them, and number and date stay 0.
        for (DialogItemIndex item : {kNumberLabel, kDateLabel, kNumber, kDate}) utilities::EnableDialogItem(dialog, item, false);
        SelectText(dialog, kDescription);
    } else {
        SetDialogItemString(dialog, kNumber, NumberText(r.checkNumber));
        if (r.entryDate != 0) SetDialogItemString(dialog, kDate, ShortDateText(r.entryDate));
        SelectText(dialog, kNumber);
    }
    bool edited = false;
    for (bool done = false; !done;) {
        const DialogItemIndex item = utilities::NextModalDialogItem(dialog);
        if (item == kCancel) break;
        if (item == kPaymentRadio || item == kDepositRadio) {
            deposit = item == kDepositRadio;
            deposit ? SetRadio(dialog, kDepositRadio, kPaymentRadio) : SetRadio(dialog, kPaymentRadio, kDepositRadio);
            continue;
        }
        if (item != kOK) continue;
        LongInt number = 0;
        LongWord date = 0;
        if (!opening) {
            const Str255 numberText = DialogItemString(dialog, kNumber);
            // An empty number counts as "DD" and becomes -111. Unlike in the payment dialog,
            // negative numbers are allowed, within the range that the entry's 16-bit field can
            // hold.
            if (numberText.empty() || IsDD(numberText)) {
                number = kFlexDirectNumber;
            } else if (!ReadNumber(numberText, number) || number < -32768 || number > 32767) {
                StopMessage(Str255("The number \"" + numberText.utf8() + "\" is not a whole number " +
                                   utilities::RangeText(-32768, 32767, 0) + ", or \"DD\"."));
                continue;
            }
            const Str255 dateText = DialogItemString(dialog, kDate);
            if (dateText.empty()) {
                StopMessage(Str255("Please provide a date for this transaction!"));
                continue;
            }
            if (!UTILITIES_STRINGTOSECONDS(dateText, date)) {
                StopMessage(Str255("I don't understand the date you typed in!  Please use the MM/DD/YY format."));
                continue;
            }
        }
        const Str255 description = DialogItemString(dialog, kDescription);
        if (description.empty()) {
            StopMessage(Str255("Please provide a description for this transaction!"));
            continue;
        }
        const Str255 amountText = DialogItemString(dialog, kAmount);
        if (amountText.empty()) {
            StopMessage(Str255("Please provide an amount for this transaction!"));
            continue;
        }
        LongInt amount = 0;
        if (!ReadAmount(dialog, kAmount, amount)) continue;
        edited = ChangeRegister("editing a flex register entry", [&]() -> OSErr {
            std::vector<FlexPlanRegister> entries = flexplan::ReadRegister();
            // The offset in the view row leads back to the entry in the register: 174 / 58 is
            // entry 3. The register is read inside the change, so the edit is made to what the
            // file holds at that moment.
            const std::size_t at = std::size_t(r.sourceOffset / LongInt(sizeof(FlexPlanRegister)));
            if (r.sourceOffset < 0 || at >= entries.size()) return paramErr;
            FlexPlanRegister e = entries[at];
            // The same day typed again keeps the entry's time of day.
            if (!opening && UTILITIES_SAMEDAY(e.entryDate, date)) date = e.entryDate;
            // This is decided after the old time of day was put back, so typing the same day again
            // does not count as a move. An opening entry never moves.
            const bool moved = !opening && e.entryDate != date;
            e.checkNumber = SmallInt(number);
            e.entryDate = opening ? 0 : date;
            e.amount = amount;
            // Only the direction and the opening mark are the editor's.
            e.entryFlags = (e.entryFlags & ~(Bit(feDeposit) | Bit(feOpening))) | (opening ? Bit(feOpening) : 0) |
                           (deposit ? Bit(feDeposit) : 0);
            e.description = PStr<32>(description);
            if (moved) {
                // The old entry is taken out before the new one is put in by date; otherwise the
                // register would hold both. An entry whose date did not change is replaced in
                // place and keeps its position among others of the same day.
                entries.erase(entries.begin() + std::ptrdiff_t(at));
                flexplan::InsertByDate(entries, e);
            } else {
                entries[at] = e;
            }
            return flexplan::WriteRegister(entries);
        });
        // The editor closes whether or not the change worked. ChangeRegister has already shown any
        // error, and edited tells the caller.
        done = true;
    }
    DisposeDialog(dialog);
    return edited;
}

// ---- The set-up window ------------------------------------------------------------------------------

namespace {

constexpr SmallInt kSetupDialog = 9580;
constexpr SmallInt kSetupIconBase = 9580;
enum : DialogItemIndex {
    kSetupDone = 1, kSetupList = 2, kSetupSave = 3, kSetupClear = 4, kSetupClaim = 5, kSetupPay = 6,
    kSetupRegister = 7, kSetupUpdate = 8, kMedicalBalance = 30, kDependentBalance = 31,
};
// The pop-ups of the contribution items of slots 1 to 10 and the reimbursement items of slots 1 and 2.
constexpr DialogItemIndex kContributionPopups[10] = {14, 16, 20, 21, 22, 23, 24, 25, 26, 36};
constexpr DialogItemIndex kReimbursementPopups[2] = {15, 17};

// Row 0 stands for the company defaults and rows from 1 for employees. The two arrays hold the
// choices shown for the row, and modified says that they differ from what is stored. nextLink is
// the link id for the next new participant.
struct SetupWindow {
    DialogPtr dialog = nullptr;
    ListHandle list = nullptr;
    SmallInt row = 0;
    SmallInt nextLink = 1;
    bool modified = false;
    SmallInt contribution[kFlexSlots]{};
    SmallInt reimbursement[kFlexSlots]{};
};
SetupWindow sw;
void ResetSetupWindow() { sw = SetupWindow{}; }
const GlobalReset kResetSetupWindow(&ResetSetupWindow);

SmallInt SetupCommand(DialogItemIndex item) { return SmallInt(kSetupIconBase + item); }
void EnableIcon(DialogItemIndex item, bool on) {
    on ? MYICONUTILS_ENABLEICON(SetupCommand(item)) : MYICONUTILS_DISABLEICON(SetupCommand(item));
}

Str255 SetupEmployee(SmallInt row) { return row > 0 ? benefitfiles::ListEmployee(sw.list, row) : Str255(); }

FlexConfigRec BlankSettings() {
    FlexConfigRec s{};
    // Zeroed arrays will not do here: 0 is the index of the first item, so each slot must be set
    // to kFlexNoItem to mean that none is chosen.
    std::fill(std::begin(s.contributionItem), std::end(s.contributionItem), kFlexNoItem);
    std::fill(std::begin(s.reimbursementItem), std::end(s.reimbursementItem), kFlexNoItem);
    return s;
}

// The company's default choices ('Flex' 128 of "Flex Register").
FlexConfigRec DefaultChoices() {
    FlexConfigRec s = BlankSettings();
    diskutils::EmployeeResFork fork(Str255(kFlexRegisterName), GLOBALVARIABLES_ALTVREFS[2], fsRdWrShPerm);
    if (!fork.ok()) return s;
    Handle h = Get1Resource(kFlexSettingsType, kFlexResID);
    // A resource of another size is not read, and the blank choices are returned as if there were
    // none. The handle used for this test is released because ReadStored does its own reading.
    const bool usable = h && GetHandleSize(h) == Size(sizeof(FlexConfigRec));
    if (h) ReleaseResource(h);
    if (usable)
        if (auto stored = benefitfiles::ReadStored<FlexConfigRec>(kFlexSettingsType, kFlexResID, "FlexConfigHndl"))
            s = *stored;
    return s;
}

OSErr WriteDefaultChoices(const FlexConfigRec& choices) {
    // Just the two item arrays are taken over, so the stored defaults have balances and a link id
    // of 0, whatever the caller passes.
    FlexConfigRec s = BlankSettings();
    std::copy(std::begin(choices.contributionItem), std::end(choices.contributionItem), std::begin(s.contributionItem));
    std::copy(std::begin(choices.reimbursementItem), std::end(choices.reimbursementItem), std::begin(s.reimbursementItem));
    // The register is made when something is first written to it.
    if (const OSErr made = flexplan::MakeRegister(); made != noErr) return made;
    diskutils::EmployeeResFork fork(Str255(kFlexRegisterName), GLOBALVARIABLES_ALTVREFS[2], fsRdWrShPerm);
    if (!fork.ok() && !fork.reopenWithNewMap()) return fnfErr;
    OSErr err = newprefs::PutResource(kFlexSettingsType, kFlexResID, "", &s, Size(sizeof s), "FlexConfigHndl");
    // The fork is closed by hand so that an error on closing is seen. An error from the writing
    // itself is reported first.
    const OSErr closeErr = fork.close();
    return err != noErr ? err : closeErr;
}

SmallInt CountLinks() {
    diskutils::EmployeeResFork fork(Str255(kFlexRegisterName), GLOBALVARIABLES_ALTVREFS[2], fsRdWrShPerm);
    return fork.ok() ? Count1Resources(kFlexLinkType) : SmallInt(0);
}

// Gives an employee these item choices: his own settings (balances and link
// kept) or new ones with the next link id; his link record is written.
OSErr GiveChoices(const Str255& employee, const SmallInt (&contribution)[kFlexSlots],
                  const SmallInt (&reimbursement)[kFlexSlots]) {
    FlexConfigRec s{};
    // An employee with usable settings keeps his balances and link id. Any other gets blank
    // settings and uses up one link id, so nextLink moves on in this case alone.
    if (!flexplan::ReadSettings(employee, s)) {
        s = BlankSettings();
        s.linkId = sw.nextLink++;
    }
    std::copy(std::begin(contribution), std::end(contribution), std::begin(s.contributionItem));
    std::copy(std::begin(reimbursement), std::end(reimbursement), std::begin(s.reimbursementItem));
    OSErr err = flexplan::WriteSettings(employee, s);
    // The link record is written after the settings and just when they were saved, so a failed
    // save adds no link record for them.
    if (err == noErr) err = FLEXPLAN_ADDFLEXLINK(employee, s.linkId);
    return err;
}

void SaveSetup() {
    OSErr err = noErr;
    if (sw.row == 0) {
        FlexConfigRec s = BlankSettings();
        std::copy(std::begin(sw.contribution), std::end(sw.contribution), std::begin(s.contributionItem));
        std::copy(std::begin(sw.reimbursement), std::end(sw.reimbursement), std::begin(s.reimbursementItem));
        err = WriteDefaultChoices(s);
    } else {
        err = GiveChoices(SetupEmployee(sw.row), sw.contribution, sw.reimbursement);
    }
    if (err != noErr)
        StopMessage(Str255("The flex setup could not be saved (error " + std::to_string(err) + ")."));
    sw.modified = false;
    EnableIcon(kSetupSave, false);
}

void ShowBalances() {
    // The balances are read from the file at each call, so this shows what a payment or a
    // close-out has just stored. They stay blank for the defaults row and for an employee without
    // usable settings.
    FlexConfigRec s{};
    const bool has = sw.row > 0 && flexplan::ReadSettings(SetupEmployee(sw.row), s);
    SetDialogItemString(sw.dialog, kMedicalBalance, has ? Str255("$ " + MoneyText(s.balance[0]).utf8()) : Str255());
    SetDialogItemString(sw.dialog, kDependentBalance, has ? Str255("$ " + MoneyText(s.balance[1]).utf8()) : Str255());
}

void ReadRowChoices() {
    FlexConfigRec s = BlankSettings();
    if (sw.row == 0) s = DefaultChoices();
    else if (!flexplan::ReadSettings(SetupEmployee(sw.row), s)) s = BlankSettings();
    std::copy(std::begin(s.contributionItem), std::end(s.contributionItem), std::begin(sw.contribution));
    std::copy(std::begin(s.reimbursementItem), std::end(s.reimbursementItem), std::begin(sw.reimbursement));
}

}  // namespace

void FLEXPLAN_OPENFLEXPLAN_FILLFLEXWINDOW() {
    // A pop-up's value is the item index plus 3: "no item", -2, is value 1, and the company's
    // first item, 0, is value 3. The main loop subtracts the same 3, so the two places must be
    // changed together.
    for (int i = 0; i < 10; ++i)
        if (ControlHandle c = ItemControl(sw.dialog, kContributionPopups[i])) SetControlValue(c, SmallInt(sw.contribution[i] + 3));
    for (int i = 0; i < 2; ++i)
        if (ControlHandle c = ItemControl(sw.dialog, kReimbursementPopups[i]))
            SetControlValue(c, SmallInt(sw.reimbursement[i] + 3));
    const bool employee = sw.row > 0;
    // Claims, payments and the register belong to one person and need an employee row. Clearing
    // and updating concern the whole company and are offered on the defaults row.
    for (DialogItemIndex item : {kSetupClaim, kSetupPay, kSetupRegister}) EnableIcon(item, employee);
    for (DialogItemIndex item : {kSetupClear, kSetupUpdate}) EnableIcon(item, !employee);
    EnableIcon(kSetupSave, sw.modified);
    ShowBalances();
}

void FLEXPLAN_OPENFLEXPLAN() {
    if (sw.dialog) return;
    sw = SetupWindow{};
    // Three link records make 4 the next id, and a missing register makes it 1.
    sw.nextLink = SmallInt(CountLinks() + 1);
    sw.dialog = GetNewDialog(kSetupDialog, nullptr, kFirstWindowOfClass);
    if (!sw.dialog) return;
    // Inside this function w is the set-up window and hides the register window's state of the
    // same name.
    WindowPtr w = GetDialogWindow(sw.dialog);
    SetPortWindowPort(w);
    // The item menus: the two first items, then the company's items.
    for (auto [item, kind] : {std::pair{kContributionPopups[0], kItemDeduction}, std::pair{kReimbursementPopups[0], kItemIncome}}) {
        MenuRef menu = ItemControl(sw.dialog, item) ? GetControlPopupMenuHandle(ItemControl(sw.dialog, item)) : nullptr;
        if (!menu) continue;
        // The items are read by index until the first one that cannot be read, so their order in
        // the menu is the order of their indexes. That is what makes the offset of 3 between index
        // and pop-up value work.
        for (SmallInt index = 0;; ++index) {
            IncWithRec definition{};
            if (diskutils::ReadItemDefinition(kind, index, definition) != noErr) break;
            AppendMenu(menu, Str255("x"));
            SetMenuItemText(menu, CountMenuItems(menu), Str255(definition.title));
        }
        // Several pop-ups share one menu, so the items are added once, but each control has its
        // own maximum. Without raising it, a value for one of the new items would be cut back to
        // the old limit.
        for (DialogItemIndex other = 14; other <= 36; ++other)
            if (ControlHandle c = ItemControl(sw.dialog, other); c && GetControlPopupMenuHandle(c) == menu)
                SetControlMaximum(c, CountMenuItems(menu));
    }
    if (CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(sw.dialog, kSetupList, kEmployeesListKind, 0))
        sw.list = CUSTOMLISTS_LISTOFITEM(sw.dialog, kSetupList);
    benefitfiles::FillDefaultsAndEmployees(sw.list);
    if (sw.list) LSetSelect(true, Cell{0, 0}, sw.list);
    static constexpr struct {
        DialogItemIndex item;
        SmallInt family;
        const char* label;
    } kIcons[] = {{kSetupSave, 140, "Save"},          {kSetupClear, 9576, "Clear File"}, {kSetupClaim, 1508, "Make Claim"},
                  {kSetupPay, 9402, "Pay Claim"},     {kSetupRegister, 1500, "Register"}, {kSetupUpdate, 9571, "Update"}};
    for (const auto& i : kIcons)
        MYICONUTILS_LOADICONSUBSTITUTENORESOURCE(sw.dialog, i.family, i.item, Str255(i.label), SetupCommand(i.item));
    ReadRowChoices();
    FLEXPLAN_OPENFLEXPLAN_FILLFLEXWINDOW();
    ShowWindow(w);
    SelectWindow(w);

    // Answering no drops the changes, because modified is cleared either way. SaveSetup writes to
    // the row in sw.row, so this must be called before that row is changed.
    auto askSave = [&](const char* question) {
        if (sw.modified && utilities::AskQuestion(Str255(question))) SaveSetup();
        sw.modified = false;
    };
    for (bool done = false; !done;) {
        SmallInt command = 0;
        DialogItemIndex item =
            utilities::NextModalDialogItem(sw.dialog, {utilities::EscapeKey::Ignored}, &command);
        // A click on an icon arrives as a command number. Taking off the base gives the item, so
        // command 9583 is item 3, Save, and the switch below can treat icons like dialog items.
        if (item == utilities::kIconButtonHit) item = DialogItemIndex(command - kSetupIconBase);
        SetPortWindowPort(w);
        bool popup = false;
        for (int i = 0; i < 10; ++i)
            if (item == kContributionPopups[i]) {
                sw.contribution[i] = SmallInt(GetControlValue(ItemControl(sw.dialog, item)) - 3);
                popup = true;
            }
        for (int i = 0; i < 2; ++i)
            if (item == kReimbursementPopups[i]) {
                sw.reimbursement[i] = SmallInt(GetControlValue(ItemControl(sw.dialog, item)) - 3);
                popup = true;
            }
        if (popup) {
            sw.modified = true;
            EnableIcon(kSetupSave, true);
            continue;
        }
        const Str255 employee = SetupEmployee(sw.row);
        switch (item) {
            case kSetupList: {
                Cell cell{0, 0};
                // A click on the row already shown is ignored; reading it again would throw away
                // choices not yet saved.
                if (!sw.list || !LGetSelect(true, &cell, sw.list) || cell.v == sw.row) break;
                askSave("Save changes to the flex setup before switching?");
                sw.row = cell.v;
                ReadRowChoices();
                FLEXPLAN_OPENFLEXPLAN_FILLFLEXWINDOW();
                break;
            }
            case kSetupSave: SaveSetup(); break;
            case kSetupUpdate: {
                // The choices are the defaults stored in the register file, not the ones in the
                // pop-ups. GiveChoices keeps the balances and link ids of employees who already
                // take part and enters the others as new participants.
                const FlexConfigRec defaults = DefaultChoices();
                SmallInt contribution[kFlexSlots], reimbursement[kFlexSlots];
                std::copy(std::begin(defaults.contributionItem), std::end(defaults.contributionItem), contribution);
                std::copy(std::begin(defaults.reimbursementItem), std::end(defaults.reimbursementItem), reimbursement);
                const SmallInt rows = sw.list ? SmallInt(sw.list->dataBounds.bottom) : SmallInt(0);
                for (SmallInt r = 1; r < rows; ++r) GiveChoices(SetupEmployee(r), contribution, reimbursement);
                utilities::NoteMessage(Str255("All employees have been updated!"));
                break;
            }
            case kSetupClaim:
                if (sw.row > 0) FLEXPLAN_DISPLAYPENDING(employee);
                break;
            case kSetupPay:
                if (sw.row > 0) FLEXPLAN_MAKEFLEXPAYMENT(employee);
                break;
            case kSetupRegister:
                if (sw.row > 0) FLEXPLAN_OPENFLEXREGISTER(employee);
                break;
            case kSetupClear:
                if (utilities::AskQuestion(Str255("Close out the flex register?  Entries removed cannot be brought back.")))
                    FLEXPLAN_CLOSEOUTFLEX(sw.list);
                break;
            case kSetupDone:
                askSave("Save changes to the flex setup before closing?");
                done = true;
                break;
            default: break;
        }
        SetPortWindowPort(w);
        // These four commands can change the stored balances, so they are shown anew from the
        // file.
        if (item == kSetupClaim || item == kSetupPay || item == kSetupRegister || item == kSetupClear) ShowBalances();
    }
    MYICONUTILS_KILLICONS(w);
    DisposeDialog(sw.dialog);
    // Resetting the state also sets sw.dialog to null, which lets the set-up window be opened
    // again.
    sw = SetupWindow{};
}
