// The liability register window (dialog 9300): one register of the open
// company at a time as a ledger of 15 lines, with its registers in a pop-up,
// "New Register", "Edit", "Delete" and "Enter Payment".
//
// A selected line always names the row it shows: every scroll clears the
// selection, and "Edit" and "Delete" check that the line still holds a row
// of the register before they act on it.
#include <algorithm>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "ledgers/LiabilityRegs.h"
#include "ledgers/RegisterFiles.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/MyIconUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

namespace {

enum : DialogItemIndex {
    kRegisterPopup = 2,
    kSpareItem = 3,
    kDeleteItem = 4,
    kEditItem = 5,
    kEnterPaymentItem = 6,
    kNewRegisterItem = 7,
    kDoneItem = 8,
    kScrollItem = 15,
};
// Added to a dialog item number to form that icon's command, so "Edit" (item 5) answers to 9305
// and "Delete" (item 4) to 9304.
constexpr SmallInt kIconCommandBase = 9300;
constexpr SmallInt kLines = 15;
constexpr SmallInt kArrowStep = 1;
constexpr SmallInt kPageStep = 10;
// The list area and its lines.
constexpr SmallInt kListTop = 92;
constexpr SmallInt kListBottom = 304;
constexpr SmallInt kListRight = 457;
constexpr SmallInt kFirstBaseline = 105;
constexpr SmallInt kLineHeight = 15;
// Horizontal positions of the column rules. Right-aligned text ends two pixels left of its rule
// (41 for 43, 97 for 99, 323 for 325, 388 for 390), so moving a rule means changing the matching
// number in LIABILITYREGS_FILLLIABREGISTER as well.
constexpr SmallInt kRules[] = {43, 99, 266, 325, 390};

struct IconSpec {
    DialogItemIndex item;
    SmallInt family;
    const char* label;
};
constexpr IconSpec kIcons[] = {
    {kNewRegisterItem, 1501, "New Register"},
    {kEditItem, 1201, "Edit"},
    {kDeleteItem, 138, "Delete"},
    {kEnterPaymentItem, 1304, "Enter Payment"},
};

// State of the one open window; a nil dialog means it is closed. `selected` is a line on the
// screen, not a row: the row is the scroll value plus selected minus 1, so it loses its meaning
// once the scroll value or the register changes.
struct LiabWindow {
    DialogPtr dialog = nullptr;
    MenuRef menu = nullptr;
    ControlHandle scroll = nullptr;
    SmallInt selected = 0;  // 1-15, 0 none
    bool done = false;
};
LiabWindow g;
// A run ended by an exception (a test's) leaves nothing behind for the next.
void ResetLiabWindow() { g = LiabWindow{}; }
const GlobalReset kResetLiabWindow(&ResetLiabWindow);

SmallInt Command(DialogItemIndex item) { return SmallInt(kIconCommandBase + item); }

WindowPtr Window() { return g.dialog ? GetDialogWindow(g.dialog) : nullptr; }

SmallInt WindowWidth() {
    Rect r{};
    if (WindowPtr w = Window()) GetWindowPortBounds(w, &r);
    return SmallInt(r.right - r.left);
}

ControlHandle ItemControl(DialogItemIndex item) {
    // Gives nil for an item that has no control behind it, which lets callers run through a range
    // of items and skip those.
    ControlHandle c = nullptr;
    if (!g.dialog || GetDialogItemAsControl(g.dialog, item, &c) != noErr) return nullptr;
    return c;
}

// The register chosen in the pop-up: the list's node of that position.
Str255 ChosenRegister() {
    // Pop-up values count from 1 in list order, which holds because BuildMenu adds the items in
    // that order. With no registers the value is 0, no node matches and the name comes back empty,
    // which the row count treats as 0 rows.
    ControlHandle popup = ItemControl(kRegisterPopup);
    const SmallInt chosen = popup ? GetControlValue(popup) : 0;
    SmallInt i = 1;
    for (RegisterConfigHndl n = GLOBALVARIABLES_FIRSTLIABREGISTER; n; n = (**n).next, ++i)
        if (i == chosen) return Str255((**n).rec.name);
    return Str255();
}

SmallInt ScrollValue() { return g.scroll ? GetControlValue(g.scroll) : 0; }

// Inverting is a toggle: a second call on the same line removes the highlight. Calls must
// therefore stay paired with changes of g.selected, and the window's port must be current.
void InvertLine(SmallInt line) {
    if (line < 1 || line > kLines) return;
    const Rect band = rowwindow::LineBand(Window(), kListTop, line);
    InvertRect(&band);
}

void EnableRowCommands(bool on) { rowwindow::EnableIcons({Command(kEditItem), Command(kDeleteItem)}, on); }

// Call this before the scroll value changes or the rows are redrawn, while the highlight is still
// on the line it was drawn on.
void ClearSelection() {
    if (g.selected > 0 && g.dialog) {
        SetPortWindowPort(Window());
        InvertLine(g.selected);
    }
    g.selected = 0;
    EnableRowCommands(false);
}

// The row of the selected line (from 0), -1 when the line holds no row now.
LongInt SelectedRow() {
    if (g.selected < 1) return -1;
    const LongInt row = LongInt(ScrollValue()) + g.selected - 1;
    return row < LIABILITYREGS_OPENLIABREGISTER_MAXLIABITEMS(ChosenRegister()) ? row : -1;
}

// Fills the pop-up with the registers of the list, each name given as the
// item's text so that no character of it acts as a menu command.
void BuildMenu() {
    if (!g.menu) return;
    while (CountMenuItems(g.menu) > 0) DeleteMenuItem(g.menu, CountMenuItems(g.menu));
    for (RegisterConfigHndl n = GLOBALVARIABLES_FIRSTLIABREGISTER; n; n = (**n).next) {
        AppendMenu(g.menu, Str255("x"));
        SetMenuItemText(g.menu, CountMenuItems(g.menu), Str255((**n).rec.name));
    }
    // The maximum is set before the value because a control holds its value within its range. The
    // choice falls back to the first register here, so a caller that wants to keep the user's
    // choice must save it first.
    if (ControlHandle popup = ItemControl(kRegisterPopup)) {
        SetControlMaximum(popup, CountMenuItems(g.menu));
        SetControlValue(popup, CountMenuItems(g.menu) > 0 ? 1 : 0);
    }
}

using rowwindow::DrawRight;

void DrawGrid() {
    PenNormal();
    const SmallInt right = SmallInt(WindowWidth() - 36);
    for (SmallInt y : {kListTop, kListBottom}) {
        MoveTo(0, y);
        LineTo(right, y);
    }
    for (SmallInt x : kRules) {
        MoveTo(x, kListTop);
        LineTo(x, kListBottom);
    }
}

// The grid goes on after the rows so that its rules lie over the text and the gray row lines.
void DrawRowsAndGrid() {
    LIABILITYREGS_FILLLIABREGISTER();
    DrawGrid();
}

void Redraw() { rowwindow::RedrawWindow(g.dialog, &DrawRowsAndGrid); }

// Redraws the rows at once after they changed.
void RedrawRows() { rowwindow::RedrawRows(Window(), kListTop, kListBottom, &DrawRowsAndGrid); }

// The old highlight is removed before the new one is drawn. Clicking the selected line again
// inverts it twice and leaves it selected; clicking an empty line leaves nothing selected and
// turns "Edit" and "Delete" off.
void SelectLine(SmallInt line) {
    const LongInt row = LongInt(ScrollValue()) + line - 1;
    const bool holdsRow = line >= 1 && line <= kLines && row < LIABILITYREGS_OPENLIABREGISTER_MAXLIABITEMS(ChosenRegister());
    if (g.selected > 0) InvertLine(g.selected);
    g.selected = holdsRow ? line : 0;
    if (holdsRow) InvertLine(line);
    EnableRowCommands(holdsRow);
}

void DeleteSelected() {
    const LongInt row = SelectedRow();
    if (row < 0) {
        ClearSelection();
        return;
    }
    if (!utilities::AskQuestion(Str255("Are you sure that you want to delete that entry?"))) return;
    const Str255 name = ChosenRegister();
    SmallInt ref = 0;
    bool own = false;
    bool overflowed = false;
    OSErr err = ledgerfiles::OpenShared(name, liabilityregs::RegistersFolder(), ref, own);
    if (err == noErr) {
        std::vector<LiabilityRegister> rows;
        bool damaged = false;
        err = liabilityregs::ReadRows(ref, rows, damaged);
        if (err == noErr && damaged) err = ledgerfiles::kDamagedRegisterErr;
        // The row was checked against the length before the question was asked; it is checked
        // again against the rows just read, because erasing past the end would be undefined.
        if (err == noErr && std::size_t(row) >= rows.size()) err = paramErr;
        if (err == noErr) {
            rows.erase(rows.begin() + row);
            // After the erase, index `row` holds the following entry, so balances restart there
            // from the row before. Accruals of 100, 50 and 25 have balances 100, 150 and 175;
            // deleting the second leaves 100 and 125. If a balance goes out of range, nothing is
            // written.
            overflowed = !liabilityregs::Rebalance(rows, std::size_t(row));
            if (overflowed)
                err = ledgerfiles::kBalanceOutOfRangeErr;
            else
                err = ledgerfiles::WriteTail(ref, "LiabilityRegister", rows, std::size_t(row));
        }
        // The close runs whatever happened before it. Since changes are swapped in at the close,
        // its error counts as a failed deletion, but it never hides an earlier error.
        const OSErr closed = ledgerfiles::CloseShared(ref, own);
        if (err == noErr) err = closed;
    }
    if (err != noErr) {
        Str255 message("The entry could not be deleted from ");
        message += utilities::Quoted(name);
        if (overflowed) {
            message += ": ";
            message += Str255(ledgerfiles::BalanceOutOfRangeText(ledgerfiles::QuotedRegister(name.utf8())));
        } else {
            message += " (error ";
            message += Str255(std::to_string(err));
            message += ")";
        }
        message += ".  The register is as it was.";
        utilities::StopMessage(message);
    }
    // The selection goes first, while the scroll value still matches the screen; a shorter
    // register can lower the scroll bar's maximum and move the rows under the lines.
    ClearSelection();
    LIABILITYREGS_OPENLIABREGISTER_CHECKSCROLLLIMIT(name);
    RedrawRows();
}

void DoItem(DialogItemIndex item) {
    switch (item) {
        case kRegisterPopup:
            // The selected line belonged to the register shown before, so it must not carry over
            // to the new one.
            ClearSelection();
            LIABILITYREGS_OPENLIABREGISTER_CHECKSCROLLLIMIT(ChosenRegister());
            RedrawRows();
            return;
        case kDeleteItem: DeleteSelected(); return;
        case kEditItem: {
            const LongInt row = SelectedRow();
            if (row < 0) {
                ClearSelection();
                return;
            }
            // The cast holds because the row count is capped at 32767. An edited date can move the
            // row elsewhere, so the selection is dropped even if the user cancels; the number of
            // rows is unchanged, so the scroll limit stays.
            LIABILITYREGS_ADDPAYMENT(ChosenRegister(), SmallInt(row));
            ClearSelection();
            RedrawRows();
            return;
        }
        case kEnterPaymentItem:
            if (!GLOBALVARIABLES_FIRSTLIABREGISTER) return;
            // Row -1 asks for a new payment. The limit is worked out again only if a row was
            // added, but the rows are redrawn either way.
            if (LIABILITYREGS_ADDPAYMENT(ChosenRegister(), -1)) {
                ClearSelection();
                LIABILITYREGS_OPENLIABREGISTER_CHECKSCROLLLIMIT(ChosenRegister());
            }
            RedrawRows();
            return;
        case kNewRegisterItem:
            if (LIABILITYREGS_CREATELIABREGISTER()) {
                // The icon was disabled if the window opened with no registers; now there is one
                // to pay from.
                MYICONUTILS_ENABLEICON(Command(kEnterPaymentItem));
                // Saved because BuildMenu sets the pop-up back to 1. New registers join the end of
                // the list, so the old position still names the same register: 3 stays 3 when a
                // fifth is added. A saved 0, from an empty list, becomes 1.
                const SmallInt chosen = ItemControl(kRegisterPopup) ? GetControlValue(ItemControl(kRegisterPopup)) : 0;
                BuildMenu();
                if (ControlHandle popup = ItemControl(kRegisterPopup))
                    SetControlValue(popup, std::max<SmallInt>(std::min<SmallInt>(chosen, GetControlMaximum(popup)), 1));
                ClearSelection();
                LIABILITYREGS_OPENLIABREGISTER_CHECKSCROLLLIMIT(ChosenRegister());
            }
            {
                Rect all{};
                GetWindowPortBounds(Window(), &all);
                InvalWindowRect(Window(), &all);
            }
            return;
        case kDoneItem: g.done = true; return;
        default: return;
    }
}

void ClickRows(Point local) { SelectLine(SmallInt((local.v - kListTop - 1) / kLineHeight + 1)); }

void HandleMouse(EventRecord& event) {
    RowWindowMouse w;
    w.dialog = g.dialog;
    w.scroll = g.scroll;
    w.rows = Rect{kListTop, 0, kListBottom, kListRight};
    w.iconBase = kIconCommandBase;
    w.scrollAction = &LIABILITYREGS_PRESCROLL2;
    w.clearSelection = &ClearSelection;
    w.redrawRows = &RedrawRows;
    w.clickRows = &ClickRows;
    w.doItem = &DoItem;
    HandleRowWindowMouse(event, w);
}

void HandleEvent(EventRecord& event) {
    if (HandleOwnLoopEvent(event, Window(), &Redraw, &HandleMouse)) g.done = true;
}

}  // namespace

// Works from the file's length alone, without reading rows. Bytes after the last whole row are not
// counted, a file that cannot be opened or measured counts as 0, and the result is capped at 32767
// to fit a SmallInt.
SmallInt LIABILITYREGS_OPENLIABREGISTER_MAXLIABITEMS(const Str255& name) {
    if (name.empty()) return 0;
    SmallInt ref = 0;
    if (HOpenDF(0, liabilityregs::RegistersFolder(), name, fsRdPerm, &ref) != noErr) return 0;
    LongInt length = 0;
    if (GetEOF(ref, &length) != noErr) length = 0;
    FSClose(ref);
    return SmallInt(std::min<LongInt>(32767, length / kLiabilityRowBytes));
}

void LIABILITYREGS_OPENLIABREGISTER_CHECKSCROLLLIMIT(const Str255& name) {
    if (!g.scroll) return;
    SetControlMaximum(g.scroll, SmallInt(std::max(0, LIABILITYREGS_OPENLIABREGISTER_MAXLIABITEMS(name) - (kLines - 1))));
}

void LIABILITYREGS_PRESCROLL2(ControlRecord** control, SmallInt part) {
    if (!control) return;
    // Lets through the two arrows and two page areas, whose part codes are consecutive; the thumb
    // is not stepped here.
    if (part < kControlUpButtonPart || part > kControlPageDownPart) return;
    ClearSelection();
    if (utilities::StepScrollBar(control, part, kPageStep, kArrowStep)) RedrawRows();
}

// Reads the whole register again on each call, so the lines show what the file holds now. It
// expects a freshly erased list area: it inverts the selected line at the end, and over an old
// highlight that would switch it off.
void LIABILITYREGS_FILLLIABREGISTER() {
    if (!g.dialog) return;
    const Str255 name = ChosenRegister();
    const std::vector<LiabilityRegister> rows = liabilityregs::RowsOf(name);
    TextFont(kFontIDGeneva);
    TextSize(9);
    TextFace(normal);
    const SmallInt width = WindowWidth();
    Pattern gray{};
    for (SmallInt i = 0; i < kLines; ++i) {
        const std::size_t at = std::size_t(ScrollValue()) + std::size_t(i);
        if (at >= rows.size()) break;
        const LiabilityRegister& r = rows[at];
        const SmallInt v = SmallInt(kFirstBaseline + kLineHeight * i);
        // Any number below 1 shows as "DD", which covers the -111 of direct deposits.
        DrawRight(r.number >= 1 ? Str255(std::to_string(r.number)) : Str255("DD"), 41, v);
        DrawRight(utilities::ShortDateText(r.date), 97, v);
        Str255 description(r.description);
        Rect box{SmallInt(v - 10), 101, SmallInt(v + 2), SmallInt(kRules[2] + 56)};
        UTILITIES_SHRINKSTRING(description, box);
        MoveTo(101, v);
        DrawString(description);
        const bool payment = CARBONSUPPORT_BTST(r.flags, kLiabilityPaymentBit);
        // The amount goes in the payment or the accrual column according to flag bit 0. The
        // balance comes from liabilityregs::Balance because r.balance alone holds just its low 32
        // bits.
        DrawRight(utilities::MoneyText(r.amount), payment ? 388 : 323, v);
        DrawRight(utilities::MoneyText(liabilityregs::Balance(r)), SmallInt(width - 38), v);
        PenPat(GetQDGlobalsGray(&gray));
        MoveTo(0, SmallInt(v + 3));
        LineTo(SmallInt(width - 36), SmallInt(v + 3));
        PenNormal();
    }
    TextFont(systemFont);
    TextSize(12);
    if (g.selected > 0) InvertLine(g.selected);
}

void LIABILITYREGS_OPENLIABREGISTER() {
    // The state is shared, so a second call while the window is open does nothing.
    if (g.dialog) return;
    // The window shows and pays what the Liabilities tab does: the same access.
    if (MAINLOOPS_FAILSSECURITY(kModeLiabilities)) return;
    g = LiabWindow{};
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // 1.
    g.menu = NewMenu(kLiabilityRegisterMenu, Str255("Registers"));
    // Inserted as a hierarchical menu, so the pop-up can use it without a title appearing in the
    // menu bar.
    if (g.menu) InsertMenu(g.menu, hierMenu);
    g.dialog = GetNewDialog(kLiabilityRegisterWindowDialog, nullptr, kFirstWindowOfClass);
    if (!g.dialog) {
        if (g.menu) {
            DeleteMenu(kLiabilityRegisterMenu);
            DisposeMenu(g.menu);
        }
        g = LiabWindow{};
        return;
    }
    WindowPtr w = Window();
    SetPortWindowPort(w);
    SetDialogDefaultItem(g.dialog, kDoneItem);
    // The menu must belong to the pop-up before BuildMenu sets the control's range and value from
    // it.
    if (ControlHandle popup = ItemControl(kRegisterPopup)) SetControlPopupMenuHandle(popup, g.menu);
    BuildMenu();
    // 2.
    for (DialogItemIndex item = kDoneItem; item <= CountDITL(g.dialog); ++item)
        if (ControlHandle c = ItemControl(item)) {
            ControlFontStyleRec style{};
            style.flags = kControlUseSizeMask;
            style.size = 10;
            SetControlFontStyle(c, &style);
        }
    // 3.
    for (const IconSpec& i : kIcons)
        MYICONUTILS_LOADICONSUBSTITUTENORESOURCE(g.dialog, i.family, i.item, Str255(i.label), Command(i.item));
    HideDialogItem(g.dialog, kSpareItem);
    // The dialog item serves only to give the scroll bar's place; it is hidden and a real control
    // is made in its rectangle.
    const Rect scrollRect = platform::DialogItemRect(g.dialog, kScrollItem);
    HideDialogItem(g.dialog, kScrollItem);
    g.scroll = NewControl(w, &scrollRect, Str255(), true, 0, 0, 0, scrollBarProc, 0);
    // 4.
    LIABILITYREGS_OPENLIABREGISTER_CHECKSCROLLLIMIT(ChosenRegister());
    // Opens at the end of the register, on the latest dates. The limit has to be set first, as the
    // new control's range is 0 to 0.
    if (g.scroll) SetControlValue(g.scroll, GetControlMaximum(g.scroll));
    EnableRowCommands(false);
    if (!GLOBALVARIABLES_FIRSTLIABREGISTER) MYICONUTILS_DISABLEICON(Command(kEnterPaymentItem));
    ShowWindow(w);
    SelectWindow(w);

    while (!g.done) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        HandleEvent(event);
    }

    // Icons and scroll bar go while their window still exists, because disposing of the dialog
    // also disposes of the controls in it. The menu leaves the menu list before its memory is
    // released.
    MYICONUTILS_KILLICONS(w);
    if (g.scroll) DisposeControl(g.scroll);
    DisposeDialog(g.dialog);
    if (g.menu) {
        DeleteMenu(kLiabilityRegisterMenu);
        DisposeMenu(g.menu);
    }
    // Clearing the state is what allows the window to be opened again. The caller's port is
    // restored last, since the dialog's own port is gone.
    g = LiabWindow{};
    SetPort(saved);
}
