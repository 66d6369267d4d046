// The pension plans' own windows: an employee's register, one plan at a
// time, with its rows added, edited and deleted; and the plan
// administration, where the company's and each employee's plan items are
// chosen, titles edited and registers started afresh.
//
// A routine that works on "the current employee" (the file-table entry) is
// given the employee of the row it acts for, and the current employee is put
// back afterwards.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "benefits/BenefitFiles.h"
#include "benefits/PensionPlans.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/FieldLimits.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "storage/PayrollVariables.h"
#include "ui/CustomLists.h"
#include "ui/MyIconUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

namespace {

using utilities::DialogItemString;
using utilities::SetDialogItemString;

constexpr SmallInt kRegisterDialog = 9407;
constexpr SmallInt kEntryDialog = 9408;
constexpr SmallInt kAdminDialog = 9404;
constexpr SmallInt kTitlesDialog = 9405;
constexpr SmallInt kPlansMenu = 9412;
constexpr SmallInt kDeductionsMenu = 9413;
constexpr SmallInt kEmployerMenu = 9414;
constexpr SmallInt kBadDateAlert = 9451;
// Every row of the register file has this size, so a row's index times this is its byte offset,
// and a held offset divided by it gives the index back.
constexpr LongInt kRowBytes = LongInt(sizeof(PensionRegisterRec));

// The shift is done unsigned, so bit 31 is as good as any other; n must lie in 0 to 31.
LongInt Bit(int n) { return LongInt(uint32_t(1) << n); }
bool HasBit(LongInt word, int n) { return (uint32_t(word) >> n) & 1u; }

ControlHandle Control(DialogPtr d, DialogItemIndex item) {
    ControlHandle c = nullptr;
    if (!d || GetDialogItemAsControl(d, item, &c) != noErr) return nullptr;
    return c;
}

void SetCurrentEmployee(const Str255& name) {
    if (GLOBALVARIABLES_THEDEFAULTS) TheDefaults().fileNames[kFileEmployee] = PStr<33>(name);
}

// The current employee for the time of a scope.
class AsEmployee {
public:
    // The old entry is read into saved_ before the body overwrites it, so the destructor can put
    // it back on each way out of the scope, an early return or break included. A name given here
    // reaches the routines that look up the employee in the file table.
    explicit AsEmployee(const Str255& name) : saved_(benefitfiles::FileTableEntry(kFileEmployee)) {
        SetCurrentEmployee(name);
    }
    ~AsEmployee() { SetCurrentEmployee(saved_); }
    // A copy would put the saved name back a second time, possibly after another employee had been
    // set.
    AsEmployee(const AsEmployee&) = delete;
    AsEmployee& operator=(const AsEmployee&) = delete;

private:
    Str255 saved_;
};

// The name is worked out afresh at each call, so reading and rewriting reach the same register
// only while the current employee stays the same between them.
Str255 RegisterOfCurrent() { return pensionplans::RegisterName(benefitfiles::FileTableEntry(kFileEmployee)); }

// Replaces the whole file with the rows given, so the caller must pass the rows of all plans, not
// just those of the plan shown. The file is emptied first, as a shorter set of rows would
// otherwise leave old ones at the end. The first error stops the writing and is returned ahead of
// one from closing.
OSErr RewriteRegister(const std::vector<PensionRegisterRec>& rows) {
    FSSpec spec{};
    OSErr err = DISKUTILS_EMPLOYEEFILESPEC(RegisterOfCurrent(), GLOBALVARIABLES_ALTVREFS[1], &spec);
    if (err != noErr) return err;
    SmallInt ref = 0;
    err = FSpOpenDF(&spec, fsRdWrPerm, &ref);
    if (err != noErr) return err;
    err = SetEOF(ref, 0);
    for (const PensionRegisterRec& r : rows) {
        if (err != noErr) break;
        // The write routine takes a pointer it could write through, and the caller's rows are
        // const, so it is handed a copy.
        PensionRegisterRec copy = r;
        LongInt count = kRowBytes;
        err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &copy, Str255("PensionRegisterRec"));
    }
    const OSErr closeErr = FSClose(ref);
    return err != noErr ? err : closeErr;
}

std::vector<PensionRegisterRec> RegisterRows() {
    OSErr err = noErr;
    return pensionplans::ReadRegister(RegisterOfCurrent(), GLOBALVARIABLES_ALTVREFS[1], err);
}

// A plan's rows changed: its balance column, its held balance and the saved plans follow.
void Rebalanced(SmallInt n) {
    // Rebalancing goes first, so that the save that follows stores the new balance and not the one
    // from before the change.
    PENSIONPLANS_REBALANCEPENSIONREGISTERS(n);
    PENSIONPLANS_SAVEEMPLOYEEPLANS(false);
}

// A check number typed: the shared whole-number reading (blanks around it
// dropped), 0 (or blank: none) to the largest check number.
bool ReadNumber(const Str255& text, LongInt& number) {
    return utilities::ReadFieldWholeNumber(text, number, 0, utilities::kLargestCheckNumber);
}

// ---- The register window --------------------------------------------------------------------

struct HeldRow {
    PensionRegisterRec row;
    // Byte offset in the whole register, where rows of other plans lie in between. If the plan's
    // second row is the fifth in the file, this is 4 * kRowBytes, and an edit or deletion divides
    // it back to index 4.
    LongInt filePosition;
};

enum : DialogItemIndex {
    kPlanPopup = 2, kDeleteIcon = 4, kEditIcon = 5, kDecreaseIcon = 6, kIncreaseIcon = 7, kDoneItem = 8,
    kScrollPlace = 9,
};
// Added to a dialog item number to form an icon's command: Edit, item 5, becomes 9405. The mouse
// handling is given the same base.
constexpr SmallInt kIconBase = 9400;
// Fourteen lines of 15 pixels take 210, which fits between the list's top at 92 and its bottom at
// 304.
constexpr SmallInt kLines = 14;
constexpr SmallInt kListTop = 92;
constexpr SmallInt kListBottom = 304;
constexpr SmallInt kListRight = 457;

// State of the one register window. A null dialog means that it is closed, and the drawing and
// opening routines test for that. The rows are those of the chosen plan alone, in file order, and
// the plan number counts from 1.
struct RegisterWindow {
    DialogPtr dialog = nullptr;
    MenuRef menu = nullptr;
    ControlHandle scroll = nullptr;
    std::vector<HeldRow> rows;
    SmallInt plan = 1;
    bool done = false;
};
RegisterWindow rw;
void ResetRegisterWindow() { rw = RegisterWindow{}; }
const GlobalReset kResetRegisterWindow(&ResetRegisterWindow);

SmallInt Command(DialogItemIndex item) { return SmallInt(kIconBase + item); }
WindowPtr RegisterWindowPtr() { return rw.dialog ? GetDialogWindow(rw.dialog) : nullptr; }
SmallInt ScrollValue() { return rw.scroll ? GetControlValue(rw.scroll) : 0; }

void EnableRowIcons(bool on) { rowwindow::EnableIcons({Command(kEditIcon), Command(kDeleteIcon)}, on); }
// Inverting the same band twice restores it, so one call marks a line and the next unmarks it.
// Each change of the selection must therefore invert a line exactly once.
void InvertLine(SmallInt line) {
    if (line < 1 || line > kLines) return;
    const Rect band = rowwindow::LineBand(RegisterWindowPtr(), kListTop, line);
    InvertRect(&band);
}
// The highlight is taken off while the line number is still known; setting the number to 0 first
// would leave the band inverted. Edit and Delete go off too, since they act on a selected line.
void ClearSelection() {
    if (PENSIONPLANS_PENSIONREGLINESELECTED > 0 && rw.dialog) {
        SetPortWindowPort(RegisterWindowPtr());
        InvertLine(PENSIONPLANS_PENSIONREGLINESELECTED);
    }
    PENSIONPLANS_PENSIONREGLINESELECTED = 0;
    EnableRowIcons(false);
}
using rowwindow::DrawRight;
void DrawRows() { PENSIONPLANS_UPDATEPENSIONREGISTER(rw.scroll); }
void RedrawRows() { rowwindow::RedrawRows(RegisterWindowPtr(), kListTop, kListBottom, &DrawRows); }
// Brings the window in step with the file after a change of plan or of rows. The selection is
// cleared before the redraw, because drawing the rows would invert the selected line again.
void Reload() {
    PENSIONPLANS_VIEWPENSIONREGISTER_DOWNLOADPENSIONS(rw.plan);
    if (rw.scroll) {
        // The last scroll position still fills the list: 20 rows give 20 - 14 = 6, and 14 or fewer
        // give 0.
        SetControlMaximum(rw.scroll, SmallInt(std::max<int>(0, int(rw.rows.size()) - kLines)));
        // After a deletion the old position can lie past the new maximum, so it is brought down to
        // it.
        SetControlValue(rw.scroll, std::min(GetControlValue(rw.scroll), GetControlMaximum(rw.scroll)));
    }
    ClearSelection();
    RedrawRows();
}
void RedrawRegisterWindow() { rowwindow::RedrawWindow(rw.dialog, &DrawRows); }

// Carries out a popup choice, an icon or Done for the register window. The increase and decrease
// icons need no selected line; Edit and Delete do nothing without one. Changes to the file are
// followed by Reload, so the held rows and their offsets match it again.
void DoRegisterItem(DialogItemIndex item) {
    const SmallInt selected = PENSIONPLANS_PENSIONREGLINESELECTED;
    switch (item) {
        case kPlanPopup:
            // The popup's menu lists the plans in order, so its value is the plan number itself.
            rw.plan = Control(rw.dialog, kPlanPopup) ? GetControlValue(Control(rw.dialog, kPlanPopup)) : SmallInt(1);
            // The old position belongs to the previous plan's rows, so the new plan starts at its
            // first row.
            if (rw.scroll) SetControlValue(rw.scroll, 0);
            Reload();
            return;
        case kIncreaseIcon:
        case kDecreaseIcon:
            if (PENSIONPLANS_EDITPENSIONITEM(0, rw.plan, item == kIncreaseIcon, item == kDecreaseIcon)) Reload();
            // The entry dialog made its own window the current port, so drawing is turned back to
            // the register window.
            SetPortWindowPort(RegisterWindowPtr());
            return;
        case kEditIcon:
            if (selected > 0 &&
                PENSIONPLANS_EDITPENSIONITEM(SmallInt(selected + ScrollValue()), rw.plan, false, false))
                Reload();
            SetPortWindowPort(RegisterWindowPtr());
            return;
        case kDeleteIcon: {
            if (selected <= 0) return;
            const SmallInt row = SmallInt(selected + ScrollValue());
            if (row == 1) {
                utilities::MessageAlert(utilities::MessageIcon::Caution,
                                        Str255("Sorry, but you can't delete the opening balance."));
                return;
            }
            if (!utilities::AskQuestion(Str255("Are you sure that you want to delete that item?"))) return;
            PENSIONPLANS_DELETEPENSIONITEM(row, rw.plan);
            Reload();
            return;
        }
        case kDoneItem: rw.done = true; return;
        default: return;
    }
}

void ClickRows(Point local) {
    const SmallInt line = SmallInt((local.v - 93) / 15 + 1);
    if (line == PENSIONPLANS_PENSIONREGLINESELECTED) return;
    ClearSelection();
    // A click below the last row selects nothing, but the earlier selection has gone by then.
    if (line >= 1 && line <= kLines && std::size_t(ScrollValue() + line) <= rw.rows.size()) {
        PENSIONPLANS_PENSIONREGLINESELECTED = line;
        InvertLine(line);
        EnableRowIcons(true);
    }
}

// Hands the shared row-window code this window's parts and callbacks. Rows, icons and scroll bar
// thus come back through ClickRows, DoRegisterItem and PENSIONPLANS_PRESCROLL2.
void RegisterMouse(EventRecord& event) {
    RowWindowMouse m;
    m.dialog = rw.dialog;
    m.scroll = rw.scroll;
    m.rows = Rect{kListTop, 0, kListBottom, kListRight};
    m.iconBase = kIconBase;
    m.scrollAction = &PENSIONPLANS_PRESCROLL2;
    m.clearSelection = &ClearSelection;
    m.redrawRows = &RedrawRows;
    m.clickRows = &ClickRows;
    m.doItem = &DoRegisterItem;
    HandleRowWindowMouse(event, m);
}

void RegisterEvent(EventRecord& event) {
    // A true result ends the window's loop, just as the Done item does.
    if (HandleOwnLoopEvent(event, RegisterWindowPtr(), &RedrawRegisterWindow, &RegisterMouse)) rw.done = true;
}

}  // namespace

DialogPtr PENSIONPLANS_PENSIONREGISTERDLOG = nullptr;
// A line on the screen, 1 to 14, or 0 for none. It isn't a row number: add the scroll value for
// that.
SmallInt PENSIONPLANS_PENSIONREGLINESELECTED = 0;

// Fills the held rows from the current employee's register, keeping those whose plan id is that of
// plan n. The index runs over rows of all plans, so the offset noted is the one in the file. The
// scroll bar is left alone; Reload adjusts it.
void PENSIONPLANS_VIEWPENSIONREGISTER_DOWNLOADPENSIONS(SmallInt n) {
    rw.rows.clear();
    const LongInt id = PENSIONPLANS_RETURNPENSIONTOSEEK(n);
    const std::vector<PensionRegisterRec> rows = RegisterRows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].planId == id) rw.rows.push_back({rows[i], LongInt(i) * kRowBytes});
}

void PENSIONPLANS_VIEWPENSIONREGISTER_DUMPPENSIONS() { rw.rows.clear(); }

// Draws from the scroll position on until the lines or the rows run out. The caller sets the port.
void PENSIONPLANS_UPDATEPENSIONREGISTER(ControlHandle scroll) {
    if (!rw.dialog) return;
    Rect bounds{};
    GetWindowPortBounds(RegisterWindowPtr(), &bounds);
    TextFont(kFontIDGeneva);
    TextSize(9);
    Pattern gray{};
    const SmallInt first = scroll ? GetControlValue(scroll) : 0;
    for (SmallInt i = 0; i < kLines; ++i) {
        const std::size_t at = std::size_t(first + i);
        if (at >= rw.rows.size()) break;
        const PensionRegisterRec& r = rw.rows[at].row;
        // Text baseline of the line: 105 for the first, whose band runs from 93 to 107, with the
        // gray rule two pixels below the text at 107.
        const SmallInt v = SmallInt(105 + 15 * i);
        // A check number or date of 0 means there is none, and its column stays blank.
        if (r.checkNumber > 0) DrawRight(Str255(std::to_string(r.checkNumber)), 41, v);
        if (r.date != 0) DrawRight(utilities::ShortDateText(r.date), 97, v);
        MoveTo(101, v);
        DrawString(Str255(r.description));
        // The flag, not the sign of the amount, picks the column: additions end at 323, left of
        // the divider at 325, and the others at 388, left of the one at 390.
        DrawRight(utilities::MoneyText(r.amount), HasBit(r.flags, prAddsToBalance) ? 323 : 388, v);
        DrawRight(utilities::MoneyText(r.balance), SmallInt(bounds.right - 38), v);
        PenPat(GetQDGlobalsGray(&gray));
        MoveTo(0, SmallInt(v + 2));
        LineTo(SmallInt(bounds.right - 36), SmallInt(v + 2));
        PenNormal();
    }
    for (SmallInt x : {43, 99, 266, 325, 390}) {
        MoveTo(x, kListTop);
        LineTo(x, kListBottom);
    }
    TextFont(systemFont);
    TextSize(12);
    // The rows have just been drawn plain, so the selected line is inverted again, after
    // everything else in the band.
    if (PENSIONPLANS_PENSIONREGLINESELECTED > 0) InvertLine(PENSIONPLANS_PENSIONREGLINESELECTED);
}

void PENSIONPLANS_PRESCROLL2(ControlHandle scroll, SmallInt part) {
    // Arrows and page areas only. The part code of the scroll box lies outside this range, so
    // dragging it doesn't step the bar.
    if (!scroll || part < kControlUpButtonPart || part > kControlPageDownPart) return;
    // The selection is a screen line, so after scrolling it would mark a different row.
    ClearSelection();
    if (utilities::StepScrollBar(scroll, part, 10, 1)) RedrawRows();
}

// Adds a row to plan n when either flag is set, and then ignores row; otherwise edits the given
// row, counted from 1 among the held rows. Returns true only when the register was rewritten,
// which tells the caller to reload. Works on the current employee's register.
bool PENSIONPLANS_EDITPENSIONITEM(SmallInt row, SmallInt n, bool increase, bool decrease) {
    enum : DialogItemIndex { kOK = 1, kCancel = 2, kDate = 7, kNumber = 8, kAmount = 9, kDescription = 10 };
    const bool adding = increase || decrease;
    if (!adding && (row < 1 || std::size_t(row) > rw.rows.size())) return false;
    DialogPtr d = GetNewDialog(kEntryDialog, nullptr, kFirstWindowOfClass);
    if (!d) return false;
    SetPortWindowPort(GetDialogWindow(d));
    SetWTitle(GetDialogWindow(d),
              Str255(increase ? "Account Increase" : decrease ? "Account Decrease" : "Edit Pension Entry"));
    SetDialogDefaultItem(d, kOK);
    PENSIONPLANS_SETUPEPITEXTS(d);
    if (!adding) {
        const PensionRegisterRec& r = rw.rows[std::size_t(row - 1)].row;
        SetDialogItemString(d, kDate, utilities::ShortDateText(r.date));
        SetDialogItemString(d, kNumber, Str255(std::to_string(r.checkNumber)));
        SetDialogItemString(d, kAmount, utilities::MoneyText(r.amount));
        SetDialogItemString(d, kDescription, Str255(r.description));
    }
    SelectDialogItemText(d, kDate, 0, 32767);
    bool ok = false;
    for (;;) {
        DialogItemIndex item = 0;
        ModalDialog(nullptr, &item);
        if (item == kCancel) break;
        if (item != kOK) continue;
        LongWord date = 0;
        // Each entry that can't be read sends the user back to the open dialog with the typing
        // kept. Nothing is written until date, number and amount have all been read.
        if (!UTILITIES_STRINGTOSECONDS(DialogItemString(d, kDate), date)) {
            StopAlert(kBadDateAlert, nullptr);
            continue;
        }
        LongInt number = 0;
        if (!ReadNumber(DialogItemString(d, kNumber), number)) {
            utilities::StopMessage(Str255("The check number must be a whole number from 0 to 99,999,999."));
            SelectDialogItemText(d, kNumber, 0, 32767);
            continue;
        }
        LongInt amount = 0;
        const Str255 amountText = DialogItemString(d, kAmount);
        if (!utilities::ReadFieldNumber(amountText, 2, amount)) {
            utilities::StopMessage(Str255("The amount \"" + amountText.utf8() +
                                          "\" is not an amount of money.  Please type an amount such as 1,250.00."));
            SelectDialogItemText(d, kAmount, 0, 32767);
            continue;
        }
        const PStr<32> description(DialogItemString(d, kDescription));
        // The full register is read anew, because the window holds one plan's rows and the rewrite
        // needs those of all plans.
        std::vector<PensionRegisterRec> rows = RegisterRows();
        if (adding) {
            PensionRegisterRec r{};
            r.description = description;
            r.amount = amount;
            r.date = date;
            r.checkNumber = number;
            // An increase typed with number 0 gets prOpeningOrByHand, prNoPaperCheck and
            // prAddsToBalance; a decrease with a number gets prOpeningOrByHand and
            // prDecreaseByHand. Exactly one of the two direction bits is set, and it decides the
            // column the amount is drawn in.
            r.flags = Bit(prOpeningOrByHand) | (number == 0 ? Bit(prNoPaperCheck) : 0) |
                      (increase ? Bit(prAddsToBalance) : Bit(prDecreaseByHand));
            r.planId = PENSIONPLANS_RETURNPENSIONTOSEEK(n);
            // The new row goes at the end of the file, so it is also the plan's last row. Its
            // balance is still 0 here and is left to Rebalanced.
            rows.push_back(r);
        } else {
            const std::size_t at = std::size_t(rw.rows[std::size_t(row - 1)].filePosition / kRowBytes);
            // If the file now has fewer rows than when the window read it, the row isn't there to
            // edit, and the dialog closes with false.
            if (at >= rows.size()) break;
            rows[at].date = date;
            rows[at].checkNumber = number;
            rows[at].amount = amount;
            rows[at].description = description;
        }
        if (RewriteRegister(rows) == noErr) {
            Rebalanced(n);
            ok = true;
        }
        break;
    }
    DisposeDialog(d);
    return ok;
}

void PENSIONPLANS_SETUPEPITEXTS(DialogPtr dialog) {
    // The four fields are the dialog's own text items; nothing to replace.
    (void)dialog;
}

// Takes one row out of the full register and writes the rest back. The opening balance is guarded
// by DoRegisterItem and not here, so another caller has to make that test itself. The held rows
// are out of date afterwards until they are loaded again.
void PENSIONPLANS_DELETEPENSIONITEM(SmallInt row, SmallInt n) {
    if (row < 1 || std::size_t(row) > rw.rows.size()) return;
    std::vector<PensionRegisterRec> rows = RegisterRows();
    const std::size_t at = std::size_t(rw.rows[std::size_t(row - 1)].filePosition / kRowBytes);
    if (at >= rows.size()) return;
    rows.erase(rows.begin() + std::ptrdiff_t(at));
    if (RewriteRegister(rows) == noErr) Rebalanced(n);
}

// Shows the register of the current employee and returns when the window is closed; the caller
// must keep that employee set throughout. A second call while the window is open does nothing.
void PENSIONPLANS_VIEWPENSIONREGISTER() {
    if (rw.dialog) return;
    rw = RegisterWindow{};
    // The plan administration may already hold this employee's plans. They are then used as they
    // are and left in place; only a list loaded here is released here.
    const bool ownPlans = PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL == nullptr;
    if (ownPlans) PENSIONPLANS_LOADEMPLOYEEPLANS(false);
    PENSIONPLANS_LOADDEFAULTPLANS();
    GrafPtr saved = nullptr;
    GetPort(&saved);
    rw.menu = NewMenu(kPlansMenu, Str255("Plan"));
    if (rw.menu) {
        // hierMenu puts the menu in the menu list without showing it in the menu bar, which is
        // what a popup needs.
        InsertMenu(rw.menu, hierMenu);
        for (SmallInt n = 1; n <= kPensionPlanCount; ++n) {
            PensionPlanHndl plan = PENSIONPLANS_RETURNDEFAULTPLAN(n);
            const Str255 title = plan ? Str255((**plan).rec.title) : Str255();
            // AppendMenu gives characters such as ; / and ( a special meaning. The item is made
            // with a plain text, and SetMenuItemText then sets the title literally.
            AppendMenu(rw.menu, Str255("x"));
            SetMenuItemText(rw.menu, n, title.empty() ? Str255("<not defined>") : title);
            // Plans without a title keep their place, so that item numbers still equal plan
            // numbers, but can't be chosen.
            if (title.empty()) DisableMenuItem(rw.menu, n);
        }
    }
    rw.dialog = GetNewDialog(kRegisterDialog, nullptr, kFirstWindowOfClass);
    PENSIONPLANS_PENSIONREGISTERDLOG = rw.dialog;
    if (rw.dialog) {
        WindowPtr w = RegisterWindowPtr();
        SetPortWindowPort(w);
        utilities::AttachPopupMenu(Control(rw.dialog, kPlanPopup), rw.menu, 1);
        HideDialogItem(rw.dialog, 3);
        static constexpr struct {
            DialogItemIndex item;
            SmallInt family;
            const char* label;
        } kIcons[] = {{kIncreaseIcon, 1800, "Increase"}, {kDecreaseIcon, 1801, "Decrease"},
                      {kEditIcon, 1201, "Edit"},         {kDeleteIcon, 138, "Delete"}};
        for (const auto& i : kIcons)
            MYICONUTILS_LOADICONSUBSTITUTENORESOURCE(rw.dialog, i.family, i.item, Str255(i.label), Command(i.item));
        // The place is read before the item is hidden, since HideDialogItem moves the item's
        // rectangle out of view.
        const Rect scrollRect = platform::DialogItemRect(rw.dialog, kScrollPlace);
        HideDialogItem(rw.dialog, kScrollPlace);
        rw.scroll = NewControl(w, &scrollRect, Str255(), true, 0, 0, 0, scrollBarProc, 0);
        // Must be 0 before Reload, whose ClearSelection would otherwise invert a line that was
        // never marked in this window.
        PENSIONPLANS_PENSIONREGLINESELECTED = 0;
        Reload();
        ShowWindow(w);
        SelectWindow(w);
        while (!rw.done) {
            EventRecord event{};
            WaitNextEvent(everyEvent, &event, 15, nullptr);
            RegisterEvent(event);
        }
        MYICONUTILS_KILLICONS(w);
        // Disposing of the dialog also disposes of the controls still in its window, so the scroll
        // bar and icons go first, while their handles are good.
        if (rw.scroll) DisposeControl(rw.scroll);
        DisposeDialog(rw.dialog);
    }
    if (rw.menu) {
        // The menu leaves the menu list before its memory is released, so the list never refers to
        // a disposed menu.
        DeleteMenu(kPlansMenu);
        DisposeMenu(rw.menu);
    }
    PENSIONPLANS_DUMPDEFAULTPLANS();
    if (ownPlans) PENSIONPLANS_DUMPEMPLOYEEPLANS();
    // Clearing the state also makes the dialog null, which lets the window be opened again.
    rw = RegisterWindow{};
    PENSIONPLANS_PENSIONREGISTERDLOG = nullptr;
    PENSIONPLANS_PENSIONREGLINESELECTED = 0;
    SetPort(saved);
}

// ---- The plan administration --------------------------------------------------------------------

namespace {

enum : DialogItemIndex {
    // From this item on the popups come in pairs, employee's item first and employer's second.
    // Plan n has items 9 + 2(n - 1) and the one after: plan 3 has 13 and 14.
    kList = 2, kSaveIcon = 3, kClearIcon = 4, kTitlesIcon = 6, kRegisterIcon = 7, kUpdateIcon = 8, kFirstPopup = 9,
    kCloseItem = 31,
};
constexpr SmallInt kAdminIconBase = 9440;

struct AdminWindow {
    DialogPtr dialog = nullptr;
    ListHandle list = nullptr;
    MenuRef deductions = nullptr;
    MenuRef employer = nullptr;
    // The list row shown: 0 is the company's default plans, 1 and up are employees.
    SmallInt row = 0;
    // Set by a popup choice and cleared by saving or changing rows.
    bool changed = false;
    // The window's own copy of the choices, held as item indexes and not menu values. Plans count
    // from 1, so entry 0 is unused. The choices reach the plan records only when the window is
    // dumped into them.
    SmallInt employeeItem[kPensionPlanCount + 1]{};
    SmallInt employerItem[kPensionPlanCount + 1]{};
};
AdminWindow aw;
void ResetAdminWindow() { aw = AdminWindow{}; }
const GlobalReset kResetAdminWindow(&ResetAdminWindow);

SmallInt AdminCommand(DialogItemIndex item) { return SmallInt(kAdminIconBase + item); }

// Menu item of an item index (item 1: none), and back.
SmallInt MenuValue(SmallInt index) { return index < 0 ? SmallInt(1) : SmallInt(index + 2); }
// Value 5 is index 3. Value 1, the "None" item, gives kNoPensionItem.
SmallInt ItemIndex(SmallInt value) { return value <= 1 ? kNoPensionItem : SmallInt(value - 2); }

Str255 RowEmployee(SmallInt row) { return row > 0 ? benefitfiles::ListEmployee(aw.list, row) : Str255(); }

// Lists the definitions of one kind from index 0 until one can't be read. Index k has to land on
// menu item k + 2, as ItemIndex counts on it; items that aren't pensions are therefore disabled
// and not left out.
void FillMenu(MenuRef menu, SmallInt kind) {
    if (!menu) return;
    AppendMenu(menu, Str255("None"));
    for (SmallInt index = 0;; ++index) {
        IncWithRec item{};
        if (diskutils::ReadItemDefinition(kind, index, item) != noErr) break;
        AppendMenu(menu, Str255("x"));
        SetMenuItemText(menu, CountMenuItems(menu), Str255(item.title));
        const bool pension =
            kind == kItemDeduction ? BITCHECKER_DEDISPENSION(item.typeWord) : BITCHECKER_CONTISPENSION(item.typeWord);
        if (!pension) DisableMenuItem(menu, CountMenuItems(menu));
    }
}

void ShowSave(bool on) { on ? MYICONUTILS_ENABLEICON(AdminCommand(kSaveIcon)) : MYICONUTILS_DISABLEICON(AdminCommand(kSaveIcon)); }

// Loads the shown employee's plans into the shared list. Row 0 has none, so the list stays as the
// caller left it, which is why the caller releases the old one first.
void LoadRowPlans() {
    if (aw.row == 0) return;
    AsEmployee as(RowEmployee(aw.row));
    PENSIONPLANS_LOADEMPLOYEEPLANS(true);
}

// Writes the plan records, not the popups, so the window must be dumped into them beforehand. The
// row must be an employee's, not 0.
void SaveRowPlans() {
    AsEmployee as(RowEmployee(aw.row));
    PENSIONPLANS_SAVEEMPLOYEEPLANS(false);
}

// Asks whether the changes of the row shown are kept; saves them on yes.
void AskToSave() {
    // The defaults row is never asked about: its choices are saved when the administration closes.
    if (!aw.changed || aw.row == 0) return;
    const std::string question = "Save changes to \"" + RowEmployee(aw.row).utf8() + "\" before closing?";
    if (utilities::AskQuestion(Str255(question))) SaveRowPlans();
}

void DrawPlanLines() {
    if (!aw.dialog) return;
    TextFont(systemFont);
    TextSize(12);
    for (SmallInt n = 1; n <= kPensionPlanCount; ++n) {
        PensionPlanHndl plan = PENSIONPLANS_RETURNDEFAULTPLAN(n);
        const Str255 title = plan ? Str255((**plan).rec.title) : Str255();
        std::string text = title.empty() ? "<not defined>" : title.utf8() + ":";
        if (aw.row > 0) {
            EmpPensionPlanHndl p = PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL;
            // The employee's plans are a linked list in plan order: n - 1 steps from the head lead
            // to plan n, and a list that is too short gives null and no balance.
            for (SmallInt i = 1; p && i < n; ++i) p = (**p).next;
            if (p) text += "  " + utilities::MoneyText((**p).rec.balance).utf8();
        }
        const Rect r = platform::DialogItemRect(aw.dialog, DialogItemIndex(kFirstPopup + 2 * (n - 1)));
        // The old text is erased up to the popup, since this also runs outside update events,
        // where a shorter title or balance would leave the end of the old one showing.
        const Rect clear{r.top, 210, r.bottom, SmallInt(r.left - 2)};
        EraseRect(&clear);
        MoveTo(214, SmallInt(r.bottom - 6));
        DrawString(Str255(text));
    }
}

void RedrawAdmin() {
    WindowPtr w = GetDialogWindow(aw.dialog);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(w);
    // BeginUpdate empties the update region; without it the same update event would keep coming
    // back.
    BeginUpdate(w);
    DrawDialog(aw.dialog);
    MYICONUTILS_UPDATEWINDOWICONS(w);
    DrawPlanLines();
    EndUpdate(w);
    SetPort(saved);
}

}  // namespace

// Shows the row's choices, from the default plans for row 0 and from the loaded employee plans
// otherwise. They go into the popups and the window's own arrays alike, so dumping an untouched
// window writes back what was there. A plan that isn't loaded shows as "None".
void PENSIONPLANS_OPENPENSIONPLANADMIN_FILLPENSIONPLANWINDOW() {
    for (SmallInt n = 1; n <= kPensionPlanCount; ++n) {
        SmallInt employee = kNoPensionItem, employer = kNoPensionItem;
        if (aw.row == 0) {
            if (PensionPlanHndl p = PENSIONPLANS_RETURNDEFAULTPLAN(n)) {
                employee = (**p).rec.employeeItem;
                employer = (**p).rec.employerItem;
            }
        } else {
            EmpPensionPlanHndl p = PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL;
            for (SmallInt i = 1; p && i < n; ++i) p = (**p).next;
            if (p) {
                employee = (**p).rec.employeeItem;
                employer = (**p).rec.employerItem;
            }
        }
        aw.employeeItem[n] = employee;
        aw.employerItem[n] = employer;
        if (ControlHandle c = Control(aw.dialog, DialogItemIndex(kFirstPopup + 2 * (n - 1))))
            SetControlValue(c, MenuValue(employee));
        if (ControlHandle c = Control(aw.dialog, DialogItemIndex(kFirstPopup + 2 * (n - 1) + 1)))
            SetControlValue(c, MenuValue(employer));
    }
    // Update spreads the defaults, so it belongs to row 0 only; a register belongs to one
    // employee, so its icon needs another row.
    const bool defaults = aw.row == 0;
    defaults ? MYICONUTILS_ENABLEICON(AdminCommand(kUpdateIcon)) : MYICONUTILS_DISABLEICON(AdminCommand(kUpdateIcon));
    defaults ? MYICONUTILS_DISABLEICON(AdminCommand(kRegisterIcon)) : MYICONUTILS_ENABLEICON(AdminCommand(kRegisterIcon));
    MYICONUTILS_ENABLEICON(AdminCommand(kTitlesIcon));
    if (aw.dialog) {
        SetPortWindowPort(GetDialogWindow(aw.dialog));
        DrawPlanLines();
    }
}

// The way back from the fill: the window's choices go into the plan records in memory, and nothing
// is written to a file. It must run while the records of that row are still loaded.
void PENSIONPLANS_OPENPENSIONPLANADMIN_DUMPPENSIONPLANWINDOW(SmallInt row) {
    for (SmallInt n = 1; n <= kPensionPlanCount; ++n) {
        if (row > 0) {
            EmpPensionPlanHndl p = PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL;
            for (SmallInt i = 1; p && i < n; ++i) p = (**p).next;
            if (p) {
                (**p).rec.employeeItem = aw.employeeItem[n];
                (**p).rec.employerItem = aw.employerItem[n];
            }
        } else if (PensionPlanHndl p = PENSIONPLANS_RETURNDEFAULTPLAN(n)) {
            (**p).rec.employeeItem = aw.employeeItem[n];
            (**p).rec.employerItem = aw.employerItem[n];
        }
    }
}

void PENSIONPLANS_SETUPWRTEXTS(DialogPtr dialog) {
    for (SmallInt n = 1; n <= kPensionPlanCount; ++n) {
        PensionPlanHndl p = PENSIONPLANS_RETURNDEFAULTPLAN(n);
        // The title fields are items 11 and up, in plan order.
        SetDialogItemString(dialog, DialogItemIndex(10 + n), p ? Str255((**p).rec.title) : Str255());
    }
}

// Changes the titles of the loaded default plans in memory. They are saved with those plans when
// the administration closes. Cancel leaves them as they were.
bool PENSIONPLANS_EDITPLANTITLES() {
    DialogPtr d = GetNewDialog(kTitlesDialog, nullptr, kFirstWindowOfClass);
    if (!d) return false;
    SetPortWindowPort(GetDialogWindow(d));
    SetDialogDefaultItem(d, 1);
    for (SmallInt n = 1; n <= kPensionPlanCount; ++n)
        platform::SetDialogItemLimit(d, DialogItemIndex(10 + n), 32);  // what a plan keeps
    PENSIONPLANS_SETUPWRTEXTS(d);
    SelectDialogItemText(d, 11, 0, 32767);
    DialogItemIndex item = 0;
    do {
        ModalDialog(nullptr, &item);
    } while (item != 1 && item != 2);
    if (item == 1)
        for (SmallInt n = 1; n <= kPensionPlanCount; ++n)
            if (PensionPlanHndl p = PENSIONPLANS_RETURNDEFAULTPLAN(n))
                (**p).rec.title = PStr<32>(DialogItemString(d, DialogItemIndex(10 + n)));
    DisposeDialog(d);
    return item == 1;
}

// Gives each employee in the list the company's choice of items, plan by plan, and leaves the
// balances alone. Employees whose plans can't be loaded are skipped, and the count reported covers
// only those saved.
void PENSIONPLANS_UPDATEALLPLANS(ListHandle names) {
    const SmallInt rows = names ? SmallInt(names->dataBounds.bottom) : SmallInt(0);
    int updated = 0;
    // Loading uses the same shared list head as the window, so the list held there is set aside
    // and put back at the end.
    EmpPensionPlanHndl held = PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL;
    PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL = nullptr;
    // Row 0 is the defaults row, so with 4 rows in the list the employees are rows 1 to 3.
    for (SmallInt row = 1; row < rows; ++row) {
        AsEmployee as(benefitfiles::ListEmployee(names, row));
        if (PENSIONPLANS_LOADEMPLOYEEPLANS(true) != noErr) {
            PENSIONPLANS_DUMPEMPLOYEEPLANS();
            continue;
        }
        SmallInt n = 1;
        for (EmpPensionPlanHndl p = PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL; p; p = (**p).next, ++n)
            if (PensionPlanHndl c = PENSIONPLANS_RETURNDEFAULTPLAN(n)) {
                (**p).rec.employeeItem = (**c).rec.employeeItem;
                (**p).rec.employerItem = (**c).rec.employerItem;
            }
        if (PENSIONPLANS_SAVEEMPLOYEEPLANS(true) == noErr) ++updated;
    }
    PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL = held;
    utilities::NoteMessage(Str255("Plan information updated for " + std::to_string(updated) + " employees."));
}

// Opens the administration and runs its own event loop until Close. The row shown, the loaded
// employee plans and the window's arrays must change together, and the order of steps in the loop
// keeps them so.
void PENSIONPLANS_OPENPENSIONPLANADMIN() {
    if (aw.dialog) return;
    aw = AdminWindow{};
    PENSIONPLANS_LOADDEFAULTPLANS();
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // One menu serves all the employee popups and the other all the employer popups; each popup
    // keeps its own value.
    aw.deductions = NewMenu(kDeductionsMenu, Str255(""));
    aw.employer = NewMenu(kEmployerMenu, Str255(""));
    for (MenuRef m : {aw.deductions, aw.employer})
        if (m) InsertMenu(m, hierMenu);
    FillMenu(aw.deductions, kItemDeduction);
    FillMenu(aw.employer, kItemEmployer);
    aw.dialog = GetNewDialog(kAdminDialog, nullptr, kFirstWindowOfClass);
    if (!aw.dialog) {
        PENSIONPLANS_DUMPDEFAULTPLANS();
        for (auto [id, m] : {std::pair{kDeductionsMenu, aw.deductions}, std::pair{kEmployerMenu, aw.employer}})
            if (m) {
                DeleteMenu(id);
                DisposeMenu(m);
            }
        aw = AdminWindow{};
        return;
    }
    WindowPtr w = GetDialogWindow(aw.dialog);
    SetPortWindowPort(w);
    for (SmallInt n = 1; n <= kPensionPlanCount; ++n) {
        utilities::AttachPopupMenu(Control(aw.dialog, DialogItemIndex(kFirstPopup + 2 * (n - 1))), aw.deductions, 1);
        utilities::AttachPopupMenu(Control(aw.dialog, DialogItemIndex(kFirstPopup + 2 * (n - 1) + 1)), aw.employer, 1);
    }
    if (CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(aw.dialog, kList, kEmployeesListKind, 0))
        aw.list = CUSTOMLISTS_LISTOFITEM(aw.dialog, kList);
    benefitfiles::FillDefaultsAndEmployees(aw.list);
    // Row 0 is selected to match aw.row, which starts at 0.
    if (aw.list) LSetSelect(true, Cell{0, 0}, aw.list);
    static constexpr struct {
        DialogItemIndex item;
        SmallInt family;
        const char* label;
    } kIcons[] = {{kSaveIcon, 140, "Save"},           {kClearIcon, 9576, "Clear File"},
                  {kTitlesIcon, 1201, "Edit Titles"}, {kRegisterIcon, 1500, "Register"},
                  {kUpdateIcon, 9571, "Update"}};
    for (const auto& i : kIcons)
        MYICONUTILS_LOADICONSUBSTITUTENORESOURCE(aw.dialog, i.family, i.item, Str255(i.label), AdminCommand(i.item));
    ShowSave(false);
    PENSIONPLANS_OPENPENSIONPLANADMIN_FILLPENSIONPLANWINDOW();
    ShowWindow(w);
    SelectWindow(w);

    for (bool done = false; !done;) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        // Updates of this window are drawn here, because the icons and plan lines aren't dialog
        // items that DrawDialog would draw.
        if (event.what == updateEvt && WindowPtr(event.message) == w) {
            RedrawAdmin();
            continue;
        }
        SmallInt command = 0;
        DialogItemIndex item = utilities::HandleModalDialogEvent(aw.dialog, event, {utilities::EscapeKey::Ignored}, &command);
        // An icon hit comes back as a command, turned here into its item number: 9443 - 9440 = 3,
        // the Save icon.
        if (item == utilities::kIconButtonHit) item = DialogItemIndex(command - kAdminIconBase);
        SetPortWindowPort(w);
        if (item >= kFirstPopup && item < kFirstPopup + 2 * kPensionPlanCount) {
            // Item 14 gives (14 - 9) / 2 + 1 = plan 3, and its odd distance from 9 makes it the
            // employer's item; item 13 is the same plan's employee item.
            const SmallInt n = SmallInt((item - kFirstPopup) / 2 + 1);
            const SmallInt value = Control(aw.dialog, item) ? GetControlValue(Control(aw.dialog, item)) : 1;
            ((item - kFirstPopup) % 2 == 0 ? aw.employeeItem : aw.employerItem)[n] = ItemIndex(value);
            aw.changed = true;
            ShowSave(true);
            continue;
        }
        switch (item) {
            case kList: {
                Cell cell{0, 0};
                // Clicking the row already shown must not reload it, as that would drop choices
                // not yet saved.
                if (!aw.list || !LGetSelect(true, &cell, aw.list) || cell.v == aw.row) break;
                // The order matters. The choices go into the old row's records and are offered for
                // saving while aw.row still names that employee; only then does the row change,
                // the old list go and the new one load. Answering no simply lets the changed
                // records be released.
                PENSIONPLANS_OPENPENSIONPLANADMIN_DUMPPENSIONPLANWINDOW(aw.row);
                AskToSave();
                aw.row = cell.v;
                aw.changed = false;
                ShowSave(false);
                PENSIONPLANS_DUMPEMPLOYEEPLANS();
                LoadRowPlans();
                PENSIONPLANS_OPENPENSIONPLANADMIN_FILLPENSIONPLANWINDOW();
                break;
            }
            case kSaveIcon:
                PENSIONPLANS_OPENPENSIONPLANADMIN_DUMPPENSIONPLANWINDOW(aw.row);
                // For row 0 the choices rest in the default plans in memory, and the file is
                // written on closing.
                if (aw.row > 0) SaveRowPlans();
                aw.changed = false;
                ShowSave(false);
                break;
            case kClearIcon: {
                const bool all = aw.row == 0;
                ParamText(Str255(all ? "Are you sure that you want to clear the detail from all employees?  Balances "
                                       "will be unchanged."
                                     : "Are you sure that you want to clear the detail from this employee?  Balances "
                                       "will be unchanged."),
                          Str255(), Str255(), Str255());
                // Only button 2 goes ahead; any other result leaves the registers alone.
                if (CautionAlert(1059, nullptr) != 2) break;
                if (all) {
                    PENSIONPLANS_CLEARPENSIONREGISTERS(true, aw.list);
                } else {
                    // The employee's balances as his register gives them, carried into the new register.
                    AsEmployee as(RowEmployee(aw.row));
                    // The balances are gathered before either register routine runs. The array
                    // counts plans from 1, and the limit on n keeps a longer list from running
                    // past its end.
                    SmallInt n = 1;
                    for (EmpPensionPlanHndl p = PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL; p && n <= kPensionPlanCount;
                         p = (**p).next, ++n)
                        PENSIONPLANS_BALANCES[n] = (**p).rec.balance;
                    PENSIONPLANS_RESETALLPENSIONREGISTERS();
                    PENSIONPLANS_CLEARPENSIONREGISTERS(false, aw.list);
                }
                DrawPlanLines();
                break;
            }
            case kRegisterIcon:
                if (aw.row == 0) break;
                // The plans are read from the file again after the register closes, which would
                // lose choices that haven't been saved.
                if (aw.changed) {
                    utilities::StopMessage(Str255("Please click the Save button before trying to view registers."));
                    break;
                }
                {
                    AsEmployee as(RowEmployee(aw.row));
                    // The register window finds this employee's plans already loaded, so it uses
                    // them and leaves their release to the lines below.
                    if (PENSIONPLANS_CHECKPENSIONREGISTERS(false)) PENSIONPLANS_VIEWPENSIONREGISTER();
                    PENSIONPLANS_DUMPEMPLOYEEPLANS();
                    PENSIONPLANS_LOADEMPLOYEEPLANS(true);
                }
                SetPortWindowPort(w);
                DrawPlanLines();
                break;
            case kUpdateIcon:
                // The popups' values go into the default plans first, so the update spreads what
                // the window shows, even if Save hasn't been clicked.
                PENSIONPLANS_OPENPENSIONPLANADMIN_DUMPPENSIONPLANWINDOW(0);
                PENSIONPLANS_UPDATEALLPLANS(aw.list);
                break;
            case kTitlesIcon:
                PENSIONPLANS_EDITPLANTITLES();
                // The titles dialog had the port; the plan lines are then drawn again with the
                // titles as they now stand.
                SetPortWindowPort(w);
                DrawPlanLines();
                break;
            case kCloseItem: done = true; break;
            default: break;
        }
    }
    // Closing follows the same order as changing rows: records first, then the question, then the
    // release. With row 0 shown, this is also what puts the last choices into the default plans
    // before they are saved.
    PENSIONPLANS_OPENPENSIONPLANADMIN_DUMPPENSIONPLANWINDOW(aw.row);
    AskToSave();
    PENSIONPLANS_DUMPEMPLOYEEPLANS();
    PENSIONPLANS_SAVEDEFAULTPLANS();
    MYICONUTILS_KILLICONS(w);
    DisposeDialog(aw.dialog);
    for (auto [id, m] : {std::pair{kDeductionsMenu, aw.deductions}, std::pair{kEmployerMenu, aw.employer}})
        if (m) {
            DeleteMenu(id);
            DisposeMenu(m);
        }
    aw = AdminWindow{};
    SetPort(saved);
}
