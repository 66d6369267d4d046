// The look-up table editor (see TaxMaster.h).
#include "taxtables/TaxMaster.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainMenus.h"
#include "platform/Platform.h"
#include "platform/TextUndo.h"
#include "platform/MenuBarService.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/Lists.h"
#include "platform/QuickDraw.h"
#include "platform/Scrap.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "ui/CustomLists.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"

// Runs an editor for bracket look-up tables in up to three windows, one per table kind, with its
// own menus and event loop. Each window holds a linked chain of tables, one per combination of
// status and pay period, and the grid shows five rows of the current one. Typed text stays in the
// dialog field until TAXMASTER_GETTHEFIELD checks it and stores it in the record, so commands that
// read, switch, save or scroll a table first go through TakeTheField and stop when it refuses.
// Slots 1 to 3 are the kinds; slot 0 stands for no table window.
TaxMasterWindow TAXMASTER_WINDOWS[4];
// Holds one copied table, separate from the windows' chains, so that a later edit of the source
// does not change it. TAXMASTER_DOTAXES frees it when the editor ends.
TaxRecPtr TAXMASTER_CLIPBOARDTABLE = nullptr;
// Entry 0 is the Tables menu and entry 1 the Edit menu. Both are null outside a run of the editor,
// which is why SetEnabled accepts a null menu.
MenuRef TAXMASTER_TAXMENU[2] = {};
// Becomes 1 when the quit command has closed the windows, and is what TAXMASTER_DOTAXES returns
// unless TAXMASTER_DIEONEXIT is set.
uint8_t TAXMASTER_QUITCHOICE = 0;
// When set by the time the loop ends, TAXMASTER_DOTAXES returns 255 in place of the quit choice.
bool TAXMASTER_DIEONEXIT = false;

namespace {

// Declared ahead because the edit commands call it before its definition, which needs the refusal
// flag further down.
bool TakeTheField(uint8_t kind);

// Indexed by table kind like TAXMASTER_WINDOWS, so entry 0 is a filler. The same holds for the
// period menus and the file types.
constexpr SmallInt kStatusMenus[4] = {0, 7600, 7700, 7800};
constexpr SmallInt kPeriodMenus[4] = {0, 7601, 7701, 7801};
constexpr OSType kFileTypes[4] = {0, kBracketTableDeductionType, kBracketTableIncomeType, kBracketTableEmployerType};
constexpr OSType kCreator = FourCC("DivA");
constexpr SmallInt kVisibleRows = 5;
constexpr SmallInt kColumns = 5;
// The Control Manager's highlight value for an inactive control; 0 makes it active again.
constexpr SmallInt kDimmed = 255;
constexpr uint8_t kReturnKey = 13, kEnterKey = 3, kTabKey = 9;

// The editor's menu items.
enum : SmallInt {
    kTablesNewFirst = 1,
    kTablesOpenFirst = 5,
    kTablesClose = 9,
    kTablesSave = 10,
    kTablesSaveAs = 11,
    kTablesPageSetup = 13,
    kTablesPrint = 14,
    kTablesQuit = 16,
    kEditUndo = 1,
    kEditCut = 3,
    kEditCopy = 4,
    kEditPaste = 5,
    kEditClear = 6,
    kEditCopyTable = 8,
    kEditPasteTable = 9,
};

TaxMasterWindow& W(uint8_t kind) { return TAXMASTER_WINDOWS[kind]; }
MenuRef TablesMenu() { return TAXMASTER_TAXMENU[0]; }
MenuRef EditMenu() { return TAXMASTER_TAXMENU[1]; }

void ResetTaxMaster() {
    for (TaxMasterWindow& w : TAXMASTER_WINDOWS) w = TaxMasterWindow{};
    TAXMASTER_CLIPBOARDTABLE = nullptr;
    TAXMASTER_TAXMENU[0] = TAXMASTER_TAXMENU[1] = nullptr;
    TAXMASTER_QUITCHOICE = 0;
    TAXMASTER_DIEONEXIT = false;
}
const GlobalReset kResetTaxMaster(&ResetTaxMaster);

void SetEnabled(MenuRef menu, SmallInt item, bool on) {
    if (!menu) return;
    if (on)
        EnableMenuItem(menu, item);
    else
        DisableMenuItem(menu, item);
}

// Gives a zeroed table with the two codes set. The caller owns the node and must link it into a
// chain or free it; DisposeChain later deletes it with the rest.
TaxRecPtr NewBlankTable(SmallInt status, SmallInt period) {
    auto* t = new TaxRecNode{};
    t->table.status = status;
    t->table.payPeriod = period;
    return t;
}

// A bracket value by column (From, Through, Subtract, Multiply, Add) and row
// (from 0). The record is packed: its values are read and written in place,
// never through a pointer.
double CellValue(const NewTaxRec& t, SmallInt column, int row) {
    switch (column) {
    case 0: return t.rowFrom[row];
    case 1: return t.rowThrough[row];
    case 2: return t.rowSubtract[row];
    case 3: return t.rowMultiply[row];
    default: return t.rowAdd[row];
    }
}

void SetCellValue(NewTaxRec& t, SmallInt column, int row, double value) {
    switch (column) {
    case 0: t.rowFrom[row] = value; break;
    case 1: t.rowThrough[row] = value; break;
    case 2: t.rowSubtract[row] = value; break;
    case 3: t.rowMultiply[row] = value; break;
    default: t.rowAdd[row] = value; break;
    }
}

ControlHandle ItemControl(DialogPtr d, DialogItemIndex item) { return UTILITIES_GETCHANDLE(d, item); }

// The number of rows scrolled off the top, so bracket row = scroll value + visible row. Without a
// scroll bar it is 0 and the grid shows rows 1 to 5.
SmallInt ScrollValue(uint8_t kind) { return W(kind).control ? GetControlValue(W(kind).control) : 0; }

// A negative maximum is raised to 0, and a bar with nothing to scroll is dimmed.
void SetScrollMaximum(uint8_t kind, SmallInt maximum) {
    ControlHandle c = W(kind).control;
    if (!c) return;
    SetControlMaximum(c, std::max<SmallInt>(0, maximum));
    HiliteControl(c, GetControlMaximum(c) == 0 ? kDimmed : 0);
}

// The scroll range of a table as it is opened: enough to reach the first
// open row after the brackets that have an upper bound.
SmallInt OpeningMaximum(const NewTaxRec& t) {
    SmallInt n = 0;
    for (int r = 0; r < kBracketRows; ++r)
        if (t.rowThrough[r] != 0) ++n;
    SmallInt maximum = SmallInt(n - 4);
    // A filled last row leaves no open row below it to reach, so the range is one shorter and ends
    // with the last bracket at the bottom of the grid.
    if (t.rowThrough[kBracketRows - 1] != 0) --maximum;
    return std::max<SmallInt>(0, maximum);
}

// Whether a bracket row (from 0) holds any value.
bool RowInUse(const NewTaxRec& t, int row) {
    for (SmallInt c = 0; c < kColumns; ++c)
        if (CellValue(t, c, row) != 0) return true;
    return false;
}

// A field's text: 5 decimals for Multiply and 2 for the others. A row that
// holds nothing shows empty fields; in a row in use a 0 shows as typed
// (0.00), except Through, where 0 stands for no upper bound.
Str255 CellText(const NewTaxRec& t, SmallInt column, int row) {
    const double value = row < kBracketRows ? CellValue(t, column, row) : 0;
    Str255 text;
    if (value != 0 || (column != 1 && row < kBracketRows && RowInUse(t, row)))
        UTILITIES_REALTOSTRING(value, text, column == 3 ? 5 : 2);
    return text;
}

// A row that holds only a From (the Through of the row above it, filled in
// when Tab left that Through) is no bracket: it is not kept.
void DropHalfRows(NewTaxRec& t) {
    for (int r = 0; r < kBracketRows; ++r)
        if (t.rowFrom[r] != 0 && t.rowThrough[r] == 0 && t.rowSubtract[r] == 0 && t.rowMultiply[r] == 0 &&
            t.rowAdd[r] == 0)
            t.rowFrom[r] = 0;
}

// Row counts from 1 and column from 0. With the grid scrolled by 3, row 5 is visible row 2, so its
// column 1 is the field 5 + 1 = 6 places after the first. A row scrolled out of sight needs no
// drawing, because TAXMASTER_FILLTABLE reads it from the record when it comes into view.
void ShowCell(uint8_t kind, SmallInt row, SmallInt column) {
    TaxMasterWindow& w = W(kind);
    const SmallInt visible = SmallInt(row - ScrollValue(kind));
    if (!w.current || visible < 1 || visible > kVisibleRows) return;
    utilities::SetDialogItemString(w.dialog, DialogItemIndex(kTaxWindowFirstField + (visible - 1) * kColumns + column),
                                   CellText(w.current->table, column, row - 1));
}

// Returns empty text for a missing menu or an item outside it, so a table whose code has no menu
// entry still gets a line in lists and on paper.
Str255 MenuText(MenuRef menu, SmallInt item) {
    Str255 text;
    if (menu && item >= 1 && item <= CountMenuItems(menu)) GetMenuItemText(menu, item, text);
    return text;
}

// The pop-ups show the table's status and pay period.
void ShowCombination(uint8_t kind) {
    TaxMasterWindow& w = W(kind);
    if (!w.current) return;
    utilities::AttachPopupMenu(ItemControl(w.dialog, kTaxWindowStatusPopup), w.menu1, SmallInt(w.current->table.status + 1));
    utilities::AttachPopupMenu(ItemControl(w.dialog, kTaxWindowPeriodPopup), w.menu2,
                               SmallInt(w.current->table.payPeriod + 1));
    for (MenuRef m : {w.menu1, w.menu2})
        for (SmallInt i = 1; m && i <= CountMenuItems(m); ++i) CheckMenuItem(m, i, false);
    CheckMenuItem(w.menu1, SmallInt(w.current->table.status + 1), true);
    CheckMenuItem(w.menu2, SmallInt(w.current->table.payPeriod + 1), true);
}

// Sets the flag that makes TAXMASTER_CLOSEFILE ask about saving; a successful save clears it.
void MarkChanged(uint8_t kind) { W(kind).dirty = true; }

void Redraw(uint8_t kind) {
    WindowPtr window = GetDialogWindow(W(kind).dialog);
    Rect all{};
    GetWindowPortBounds(window, &all);
    InvalWindowRect(window, &all);
}

// The table shown starts again at its top with its own scroll range.
void ShowFromTop(uint8_t kind, SmallInt maximum) {
    SetScrollMaximum(kind, maximum);
    if (W(kind).control) SetControlValue(W(kind).control, 0);
    ShowCombination(kind);
    TAXMASTER_FILLTABLE(kind);
    Redraw(kind);
}

// Selects the whole text, 32767 standing for the end. Recording the field is essential:
// TAXMASTER_GETTHEFIELD reads the field named by lastField, not the one that has the focus.
void SelectField(uint8_t kind, DialogItemIndex item) {
    SelectDialogItemText(W(kind).dialog, item, 0, 32767);
    W(kind).lastField = item;
}

// The next pointer is read before the node is deleted. Taking the head by reference leaves it
// null, so a second call does nothing.
void DisposeChain(TaxRecPtr& first) {
    while (first) {
        TaxRecPtr next = first->next;
        delete first;
        first = next;
    }
}

// "Table:  Status: …; Paid: …" for a table of the window.
Str255 TableLine(uint8_t kind, const NewTaxRec& t) {
    return Str255("Table:  Status: ") + MenuText(W(kind).menu1, SmallInt(t.status + 1)) + Str255("; Paid: ") +
           MenuText(W(kind).menu2, SmallInt(t.payPeriod + 1));
}

// Writes the window's tables that are in use to the file: into an existing
// file (the platform writes the new contents beside it and swaps them in at
// the close), or into a new one, removed again when it could not be written.
OSErr WriteTableFile(const FSSpec& spec, uint8_t kind) {
    FInfo info{};
    // Remembered before anything is created, because it decides later whether the file's type must
    // be set and whether a failed file may be deleted.
    const bool existed = FSpGetFInfo(&spec, &info) == noErr;
    if (!existed) {
        const OSErr made = FSpCreate(&spec, kCreator, kFileTypes[kind], 0);
        if (made != noErr) return made;
    }
    for (TaxRecPtr t = W(kind).first; t; t = t->next) DropHalfRows(t->table);
    SmallInt ref = 0;
    OSErr err = FSpOpenDF(&spec, fsRdWrPerm, &ref);
    if (err == noErr) {
        err = BRACKETTABLES_WRITETABLES(ref, W(kind).first);
        // The close can fail on its own, and the new contents take their place only there, so its
        // error counts as a failed save. An earlier write error is kept in preference to it.
        const OSErr closed = FSClose(ref);
        if (err == noErr) err = closed;
    }
    // FSpCreate gives creator and type to a new file only; a file being replaced gets them here,
    // after its contents were written without error.
    if (err == noErr && existed) {
        info.fdCreator = kCreator;
        info.fdType = kFileTypes[kind];
        err = FSpSetFInfo(&spec, &info);
    }
    // A file that was there before is left in place on failure, because it may still hold the
    // person's earlier tables.
    if (err != noErr && !existed) FSpDelete(&spec);
    return err;
}

// Keeps the position inside the bar's range and skips the refill when nothing moved: at the top, a
// step of -1 gives 0 again and returns.
void ScrollBy(uint8_t kind, SmallInt delta) {
    ControlHandle c = W(kind).control;
    if (!c) return;
    const SmallInt value = std::clamp<SmallInt>(SmallInt(GetControlValue(c) + delta), GetControlMinimum(c),
                                                GetControlMaximum(c));
    if (value == GetControlValue(c)) return;
    SetControlValue(c, value);
    TAXMASTER_FILLTABLE(kind);
}

uint8_t FrontKind() { return taxmaster::KindOfWindow(FrontNonFloatingWindow()); }

// Applies to the table window in front and does nothing when another window is there. Cut, paste
// and clear mark the window changed at once; the new text reaches the record later, through
// TAXMASTER_GETTHEFIELD.
void DoEditCommand(SmallInt item) {
    const uint8_t kind = FrontKind();
    if (!kind) return;
    DialogPtr d = W(kind).dialog;
    switch (item) {
    case kEditUndo: {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        // The undo works on the dialog's text field, so its window must be the current port
        // meanwhile; the former port is put back afterwards.
        SetPortWindowPort(GetDialogWindow(d));
        if (platform::TEUndo(GetDialogTextEditHandle(d))) MarkChanged(kind);
        SetPort(saved);
        break;
    }
    case kEditCut:
        DialogCut(d);
        MarkChanged(kind);
        break;
    case kEditCopy: DialogCopy(d); break;
    case kEditPaste:
        DialogPaste(d);
        MarkChanged(kind);
        break;
    case kEditClear:
        DialogDelete(d);
        MarkChanged(kind);
        break;
    // The field being typed is stored first so that the copy includes it. The record is copied by
    // value into one node, which is reused by the next copy and belongs to no window.
    case kEditCopyTable: {
        if (!TakeTheField(kind) || !W(kind).current) break;
        if (!TAXMASTER_CLIPBOARDTABLE) TAXMASTER_CLIPBOARDTABLE = new TaxRecNode{};
        TAXMASTER_CLIPBOARDTABLE->table = W(kind).current->table;
        TAXMASTER_CLIPBOARDTABLE->next = nullptr;
        break;
    }
    case kEditPasteTable: TAXMASTER_PASTETABLE(kind); break;
    default: break;
    }
}

bool ScrapHoldsText() {
    ScrapRef scrap = nullptr;
    Size size = 0;
    return GetCurrentScrap(&scrap) == noErr && GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size) == noErr &&
           size > 0;
}

// An event of a table window through the Dialog Manager; the field with the
// focus afterwards is the one last edited.
void TableWindowEvent(EventRecord& event, uint8_t kind) {
    DialogPtr which = nullptr;
    DialogItemIndex item = 0;
    if (DialogSelect(&event, &which, &item) && which == W(kind).dialog) TAXMASTER_DOTAXDIALOG(event, kind, item);
    if (W(kind).dialog) {
        const DialogItemIndex focus = GetDialogKeyboardFocusItem(W(kind).dialog);
        if (focus > 0) W(kind).lastField = focus;
    }
}

// Whether the last field given to TAXMASTER_GETTHEFIELD was refused (it
// then stays selected, with the table as it was).
bool gCellRefused = false;

// The value of a cell's text read strictly: amounts from 0 to 21,474,836.47
// with at most two decimals; the Multiply column a factor from 0 to 1 with at
// most five decimals. An empty cell is 0.
bool CellValue(SmallInt column, const Str255& text, double& value) {
    if (text.bytes().find_first_not_of(' ') == std::string_view::npos) {
        value = 0.0;
        return true;
    }
    const bool factor = column == 3;
    double v = 0.0;
    if (!utilities::ReadNumber(text, factor ? 5 : 2, v) || v < 0.0 || v > (factor ? 1.0 : 21474836.47)) return false;
    value = v;
    return true;
}

// Stores the field last edited; false (with the field selected and the
// person told) when its text was refused.
bool TakeTheField(uint8_t kind) {
    TAXMASTER_GETTHEFIELD(kind, false);
    return !gCellRefused;
}

}  // namespace

// Compares with the open table windows and gives 0 for null and for windows of the rest of the
// program, so callers can test the result as a yes or no.
uint8_t taxmaster::KindOfWindow(WindowPtr window) {
    if (!window) return 0;
    for (uint8_t k = 1; k <= 3; ++k)
        if (W(k).dialog && GetDialogWindow(W(k).dialog) == window) return k;
    return 0;
}

// Unlinks and frees one table, and keeps the rule that the window still has a current table
// afterwards. A table that is not in this chain is left alone: the walk then ends with a
// predecessor whose next is not the table.
void taxmaster::RemoveTable(uint8_t kind, TaxRecPtr table) {
    TaxMasterWindow& w = W(kind);
    TaxRecPtr before = nullptr;
    for (TaxRecPtr t = w.first; t && t != table; t = t->next) before = t;
    if (!table || (before ? before->next : w.first) != table) return;
    (before ? before->next : w.first) = table->next;
    // The window moves on to the following table, or to the one before when the last was removed.
    // In a chain A, B, C, removing a shown B shows C, and removing a shown C shows B. This has to
    // happen before the delete, or current would point to freed memory.
    if (w.current == table) w.current = table->next ? table->next : before;
    delete table;
    if (!w.first) {
        // A window always shows a table: an empty one takes the last one's place.
        w.first = NewBlankTable(kBracketAnyCode, kBracketAnyCode);
        w.current = w.first;
    }
    if (!w.current) w.current = w.first;
    w.dirty = true;
}

// ---- Entering and leaving --------------------------------------------------------------

uint8_t TAXMASTER_DOTAXES() {
    TAXMASTER_DIEONEXIT = false;
    TAXMASTER_QUITCHOICE = 0;
    TAXMASTER_TAXINIT();
    GLOBALVARIABLES_DONEFLAG = false;
    while (!GLOBALVARIABLES_DONEFLAG) TAXMASTER_MAINLOOP();
    // The menus leave the menu bar before they are disposed of, as the bar must not refer to a
    // freed menu.
    DeleteMenu(kTaxMasterEditMenu);
    DeleteMenu(kTaxMasterTablesMenu);
    for (MenuRef& m : TAXMASTER_TAXMENU) {
        if (m) DisposeMenu(m);
        m = nullptr;
    }
    DisposeChain(TAXMASTER_CLIPBOARDTABLE);
    DrawMenuBar();
    GLOBALVARIABLES_DONEFLAG = false;
    return TAXMASTER_DIEONEXIT ? uint8_t(255) : TAXMASTER_QUITCHOICE;
}

// Must run before the first TAXMASTER_MAINLOOP, and with no table window open, because it blanks
// the window slots without closing anything.
void TAXMASTER_TAXINIT() {
    TAXMASTER_TAXMENU[0] = GetMenu(kTaxMasterTablesMenu);
    TAXMASTER_TAXMENU[1] = GetMenu(kTaxMasterEditMenu);
    // Inserting before item 0 puts a menu at the end of the bar, so Tables comes first and Edit
    // after it.
    if (TablesMenu()) InsertMenu(TablesMenu(), 0);
    if (EditMenu()) InsertMenu(EditMenu(), 0);
    DrawMenuBar();
    TAXMASTER_CLIPBOARDTABLE = nullptr;
    for (SmallInt item : {kEditCopyTable, kEditPasteTable}) SetEnabled(EditMenu(), item, false);
    for (SmallInt item : {kTablesClose, kTablesSave, kTablesSaveAs, kTablesPrint}) SetEnabled(TablesMenu(), item, false);
    for (uint8_t k = 1; k <= 3; ++k) W(k) = TaxMasterWindow{};
}

// Sets the Edit menu by what is in front: nothing, another window of the program, or a table
// window. Another window gets the plain text commands but not the table ones. Undo, Paste and
// Paste Table also depend on there being something to undo or paste.
void TAXMASTER_CHECKTAXMENUS() {
    MenuRef edit = EditMenu();
    if (!edit) return;
    WindowPtr front = FrontNonFloatingWindow();
    const uint8_t kind = taxmaster::KindOfWindow(front);
    if (!front) {
        for (SmallInt item : {1, 3, 4, 5, 6, 8, 9}) SetEnabled(edit, item, false);
    } else if (!kind) {
        for (SmallInt item : {1, 3, 4, 5, 6}) SetEnabled(edit, item, true);
        for (SmallInt item : {8, 9}) SetEnabled(edit, item, false);
    } else {
        for (SmallInt item : {kEditCut, kEditCopy, kEditClear, kEditCopyTable}) SetEnabled(edit, item, true);
        SetEnabled(edit, kEditUndo, platform::TECanUndo(GetDialogTextEditHandle(W(kind).dialog)));
        SetEnabled(edit, kEditPaste, ScrapHoldsText());
        SetEnabled(edit, kEditPasteTable, TAXMASTER_CLIPBOARDTABLE != nullptr);
    }
}

// Handles one event per call. Events that reach the end of the switch go to the Dialog Manager;
// those that return early are dealt with here and must not reach it.
void TAXMASTER_MAINLOOP() {
    TAXMASTER_CHECKTAXMENUS();
    EventRecord event{};
    WaitNextEvent(everyEvent, &event, 0, nullptr);
    switch (event.what) {
    // The kind of system event sits in the top byte of the message and the resume flag in the low
    // bits; only a return to the foreground is acted on.
    case osEvt:
        if ((event.message >> 24 & 0xFF) == suspendResumeMessage && (event.message & resumeFlag))
            CARBONSUPPORT_MAKEMETHEFRONTPROCESS();
        return;
    case updateEvt:
        TAXMASTER_DOUPDATE(event);
        return;
    case keyDown:
    case autoKey: {
        const uint8_t ch = uint8_t(event.message & charCodeMask);
        if (event.modifiers & cmdKey) {
            if (ch == 'q' || ch == 'Q') {
                TAXMASTER_HANDLEQUITCOMMAND();
            } else if (ch == 'a' || ch == 'A') {
                // Select All: the whole of the cell being typed, as in every field.
                if (const uint8_t kind = FrontKind()) {
                    DialogPtr d = W(kind).dialog;
                    SelectDialogItemText(d, GetDialogKeyboardFocusItem(d), 0, 32767);
                }
            } else {
                // The menus are brought up to date first, because MenuKey does not choose a
                // disabled item and the state may have changed since the last check.
                TAXMASTER_CHECKTAXMENUS();
                TAXMASTER_DOCOMMAND(MenuKey(ch), event);
            }
            return;
        }
        const uint8_t kind = FrontKind();
        if (!kind) return;
        // Return and Enter act as the deductions button and are not typed into the cell.
        if (ch == kReturnKey || ch == kEnterKey) {
            TAXMASTER_DOTAXDIALOG(event, kind, kTaxWindowDeductionsButton);
            return;
        }
        if (ch == kTabKey) {
            // True means the cell was refused or the grid has scrolled and chosen the next field
            // itself. The Tab must then stop here, or the Dialog Manager would move the focus once
            // more.
            if (TAXMASTER_GETTHEFIELD(kind, true)) return;
        } else {
            MarkChanged(kind);
        }
        break;
    }
    case mouseDown:
        TAXMASTER_DOMOUSEACTION(event);
        return;
    default: break;
    }
    // For keys and other events still to be handled, the window in front is looked up again, and
    // the event is passed on only if it belongs to a dialog.
    const uint8_t kind = FrontKind();
    if (kind && IsDialogEvent(&event)) TableWindowEvent(event, kind);
}

// Closes the windows in the order of their kinds. A refused field, a cancelled question or a
// failed save stops it and the editor goes on, but windows closed before that point stay closed.
void TAXMASTER_HANDLEQUITCOMMAND() {
    for (uint8_t k = 1; k <= 3; ++k)
        if (W(k).dialog && !TAXMASTER_CLOSEFILE(k)) return;
    GLOBALVARIABLES_DONEFLAG = true;
    TAXMASTER_QUITCHOICE = 1;
}

// The menu's number is in the high 16 bits of the result and the item in the low 16; menu 0 means
// that nothing was chosen.
void TAXMASTER_DOCOMMAND(long menuResult, const EventRecord&) {
    const SmallInt menu = SmallInt(menuResult >> 16 & 0xFFFF);
    const SmallInt item = SmallInt(menuResult & 0xFFFF);
    HiliteMenu(0);
    if (menu == 0) return;
    if (menu == kTaxMasterEditMenu) {
        DoEditCommand(item);
        return;
    }
    if (menu != kTaxMasterTablesMenu) {
        if (menu == 15000 || menu == 1) MAINMENUS_HANDLEAPPLE(item);
        return;
    }
    const uint8_t front = FrontKind();
    switch (item) {
    case 1:
    case 2:
    case 3: TAXMASTER_OPENFILE(true, uint8_t(item)); break;
    // Open items 5 to 7 become kinds 1 to 3: item 6 gives 6 - 5 + 1 = 2. The New items 1 to 3 are
    // the kinds themselves.
    case 5:
    case 6:
    case 7: TAXMASTER_OPENFILE(false, uint8_t(item - kTablesOpenFirst + 1)); break;
    case kTablesClose:
        if (front) TAXMASTER_CLOSEFILE(front);
        break;
    case kTablesSave:
    case kTablesSaveAs:
        if (front) TAXMASTER_SAVEFILE(front, item == kTablesSaveAs);
        break;
    case kTablesPageSetup: CARBONSUPPORT_HANDLEPAGESETUP(); break;
    case kTablesPrint:
        if (front) TAXMASTER_PRINTTABLE(front);
        break;
    case kTablesQuit: TAXMASTER_HANDLEQUITCOMMAND(); break;
    default: break;
    }
}

void TAXMASTER_DOMOUSEACTION(EventRecord& event) {
    WindowPtr window = nullptr;
    const WindowPartCode part = FindWindow(event.where, &window);
    // Keeps the value of the clicked control before the click is tracked. TAXMASTER_DOTAXDIALOG
    // passes it on as the old choice of a pop-up, which by then already holds the new one. It is
    // reset to 0 so that a value from an earlier click is not used.
    GLOBALVARIABLES_G_GLOBALMAINSCREENSAVEDCONTROLVALUE = 0;
    if (window) {
        SetPortWindowPort(window);
        Point local = event.where;
        GlobalToLocal(&local);
        ControlHandle c = nullptr;
        FindControl(local, window, &c);
        if (c) GLOBALVARIABLES_G_GLOBALMAINSCREENSAVEDCONTROLVALUE = GetControlValue(c);
    }
    const uint8_t kind = taxmaster::KindOfWindow(window);
    switch (part) {
    case inMenuBar:
        // With Option held, the Copy Table item serves as Kill Tables for this one opening of the
        // menu. The title has to be set before MenuSelect draws the menu, and it is put back
        // afterwards.
        SetMenuItemText(EditMenu(), kEditCopyTable,
                        Str255((event.modifiers & optionKey) ? "Kill Tables…" : "Copy Table"));
        TAXMASTER_CHECKTAXMENUS();
        // Comes after the general menu check, which would otherwise decide the item by its role as
        // Copy Table.
        if (event.modifiers & optionKey) SetEnabled(EditMenu(), kEditCopyTable, FrontKind() != 0);
        {
            const long choice = MenuSelect(event.where);
            // Caught before TAXMASTER_DOCOMMAND, which knows the item by its number alone and
            // would copy the table.
            if ((event.modifiers & optionKey) && (choice >> 16) == kTaxMasterEditMenu &&
                (choice & 0xFFFF) == kEditCopyTable) {
                HiliteMenu(0);
                if (const uint8_t front = FrontKind()) TAXMASTER_KILLTABLES(front);
            } else {
                TAXMASTER_DOCOMMAND(choice, event);
            }
        }
        SetMenuItemText(EditMenu(), kEditCopyTable, Str255("Copy Table"));
        return;
    case inContent: {
        if (window != FrontNonFloatingWindow()) SelectWindow(window);
        if (!kind) return;
        // The typed text is stored while the grid is still where it was. Its row is worked out
        // from the scroll value, so scrolling first would put it in another bracket. A refused
        // value also drops the click, leaving the bad field selected.
        if (!TakeTheField(kind)) return;
        Point local = event.where;
        SetPortWindowPort(window);
        GlobalToLocal(&local);
        ControlHandle c = nullptr;
        const ControlPartCode hit = FindControl(local, window, &c);
        if (c && c == W(kind).control) {
            // A dragged thumb is tracked without an action routine, so the grid is refilled once
            // at the end, and only if the value changed.
            if (hit == kControlIndicatorPart) {
                const SmallInt before = GetControlValue(c);
                TrackControl(c, local, nullptr);
                if (GetControlValue(c) != before) TAXMASTER_FILLTABLE(kind);
            } else if (hit != kControlNoPart) {
                // For the arrows and page areas TrackControl calls TAXMASTER_SCROLLTEXT repeatedly
                // while the button is held, so the grid scrolls along.
                TrackControl(c, local, NewControlActionUPP(&TAXMASTER_SCROLLTEXT));
            }
            return;
        }
        break;
    }
    case inDrag: {
        const Rect bounds = CARBONSUPPORT_GETDRAGRECT();
        DragWindow(window, event.where, &bounds);
        return;
    }
    case inGoAway:
        if (kind && TrackGoAway(window, event.where)) TAXMASTER_CLOSEFILE(kind);
        return;
    default: return;
    }
    TableWindowEvent(event, kind);
}

void TAXMASTER_DOUPDATE(const EventRecord& event) {
    // For an update event the message field carries the window to be redrawn.
    WindowPtr window = reinterpret_cast<WindowPtr>(event.message);
    const uint8_t kind = taxmaster::KindOfWindow(window);
    if (!kind) {
        DotheUpdate(event);
        return;
    }
    SetPortWindowPort(window);
    // Drawing happens between BeginUpdate and EndUpdate, which clear the window's update region;
    // without them the same event would keep coming back.
    BeginUpdate(window);
    DrawDialog(W(kind).dialog);
    DrawControls(window);
    EndUpdate(window);
}

// Return and Enter arrive here too, with the deductions button as the item, besides real dialog
// hits. Hits on the text fields need nothing more.
void TAXMASTER_DOTAXDIALOG(const EventRecord&, SmallInt kind, DialogItemIndex item) {
    const uint8_t k = uint8_t(kind);
    switch (item) {
    case kTaxWindowDeductionsButton: TAXMASTER_GETBEFOREDEDUC(k); break;
    case kTaxWindowStatusPopup:
    case kTaxWindowPeriodPopup: {
        ControlHandle c = ItemControl(W(k).dialog, item);
        if (c) TAXMASTER_SWITCHTABLES(k, GLOBALVARIABLES_G_GLOBALMAINSCREENSAVEDCONTROLVALUE, GetControlValue(c), item);
        break;
    }
    default: break;
    }
}

// ---- Windows ------------------------------------------------------------------------

void TAXMASTER_OPENFILE(bool isNew, uint8_t kind) {
    if (kind < 1 || kind > 3 || W(kind).dialog) return;
    TaxRecPtr first = nullptr;
    Str255 title;
    LongInt folder = 0;
    if (isNew) {
        first = NewBlankTable(kBracketAnyCode, kBracketAnyCode);
    } else {
        static const char* const kPrompts[4] = {"", "Please select a deduction table:", "Please select an income table:",
                                                "Please select an employer table:"};
        SmallInt ref = 0;
        const OSType type = kFileTypes[kind];
        if (!CARBONSUPPORT_OPENFILEDIALOG(ref, &type, 1, Str255(kPrompts[kind]))) return;
        LongInt length = 0;
        GetEOF(ref, &length);
        const OSErr readErr = BRACKETTABLES_READTABLES(ref, &first);
        FSClose(ref);
        if (readErr != noErr) {
            // Refused whole and named: a window of half a file would save half of it.
            DisposeChain(first);
            utilities::StopMessage(
                Str255(BRACKETTABLES_REFUSALTEXT(readErr, Str255(CARBONSUPPORT_G_MOSTRECENTFSSPEC.name), length)));
            return;
        }
        // Title and folder together are the way back to the file: TAXMASTER_SAVEFILE builds the
        // file's location from them. A new window keeps folder 0, which makes the first save ask
        // for a name.
        title = Str255(CARBONSUPPORT_G_MOSTRECENTFSSPEC.name);
        folder = CARBONSUPPORT_G_MOSTRECENTFSSPEC.parID;
        // A file without a table opens with an empty one to fill.
        if (!first) first = NewBlankTable(kBracketAnyCode, kBracketAnyCode);
    }
    DialogPtr d = GetNewDialog(kTaxMasterWindowDialog, nullptr, kFirstWindowOfClass);
    // The chain does not belong to a window yet, so it must be freed here when the dialog cannot
    // be made.
    if (!d) {
        DisposeChain(first);
        return;
    }
    WindowPtr window = GetDialogWindow(d);
    platform::ServeMenuBarIn(window);
    if (!isNew) {
        SetWTitle(window, title);
        SetWRefCon(window, SRefCon(folder));
    }
    TaxMasterWindow& w = W(kind);
    w = TaxMasterWindow{};
    w.dialog = d;
    w.first = first;
    w.current = first;
    w.folder = folder;
    w.menu1 = GetMenu(kStatusMenus[kind]);
    w.menu2 = GetMenu(kPeriodMenus[kind]);
    for (MenuRef m : {w.menu1, w.menu2})
        if (m) {
            // Inserted as a hierarchical menu, it is known to the Menu Manager for the pop-up
            // without showing a title in the menu bar.
            InsertMenu(m, hierMenu);
            for (SmallInt i = 1; i <= std::min<SmallInt>(50, CountMenuItems(m)); ++i) CheckMenuItem(m, i, false);
        }
    SetPortWindowPort(window);
    // The dialog item only marks the place of the scroll bar. It is hidden and a real scroll bar
    // is made in its rectangle, with its range set from the first table.
    const Rect bar = platform::DialogItemRect(d, kTaxWindowScrollItem);
    HideDialogItem(d, kTaxWindowScrollItem);
    w.control = NewControl(window, &bar, Str255(), true, 0, 0, 0, scrollBarProc, 0);
    SetScrollMaximum(kind, OpeningMaximum(first->table));
    if (kind == kTaxKindIncome) utilities::SetDialogItemString(d, kTaxWindowLabel, Str255("Income table for:"));
    if (kind == kTaxKindEmployer) utilities::SetDialogItemString(d, kTaxWindowLabel, Str255("Employer table for:"));
    w.dirty = false;
    // New and Open of this kind are switched off while its window is open: kind 2 disables items 2
    // and 6. TAXMASTER_CLOSEFILE switches them on again.
    SetEnabled(TablesMenu(), SmallInt(kTablesNewFirst + kind - 1), false);
    SetEnabled(TablesMenu(), SmallInt(kTablesOpenFirst + kind - 1), false);
    ShowCombination(kind);
    TAXMASTER_FILLTABLE(kind);
    for (SmallInt item : {kTablesClose, kTablesSave, kTablesSaveAs, kTablesPrint}) SetEnabled(TablesMenu(), item, true);
    ShowWindow(window);
    SelectWindow(window);
    SelectField(kind, kTaxWindowFirstField);
}

// True means the file was written. A refused field, a cancelled name dialog or a write error gives
// false and leaves the window marked as changed, so a close that wanted to save is stopped as
// well.
bool TAXMASTER_SAVEFILE(uint8_t kind, bool saveAs) {
    TaxMasterWindow& w = W(kind);
    if (!w.dialog || !TakeTheField(kind)) return false;
    if (!w.first) {
        utilities::StopMessage(Str255("There are no tables to save."));
        return false;
    }
    WindowPtr window = GetDialogWindow(w.dialog);
    Str255 title;
    GetWTitle(window, title);
    FSSpec spec{};
    if (saveAs || title == Str255("Untitled") || w.folder == 0) {
        if (!CARBONSUPPORT_MYPUTFILE(Str255("Save look-up table as:"), title, kCreator, kFileTypes[kind], spec))
            return false;
    } else {
        FSMakeFSSpec(kVolumeRefNum, w.folder, title, &spec);
    }
    // The file written is told, or why nothing was.
    const long fullBefore = platform::FullDiskFailures();
    if (!utilities::TellFileWritten("look-up table", spec, WriteTableFile(spec, kind), fullBefore)) return false;
    // Folder and title follow the file just written, so after Save As the next plain Save goes to
    // the new file without asking.
    w.folder = spec.parID;
    SetWRefCon(window, SRefCon(spec.parID));
    SetWTitle(window, Str255(spec.name));
    w.dirty = false;
    TAXMASTER_FILLTABLE(kind);  // as saved: without a row that held only a From
    return true;
}

// True when the window is closed or was not open; false when the person cancels, a field is
// refused or the save fails, which also stops a quit.
bool TAXMASTER_CLOSEFILE(uint8_t kind) {
    TaxMasterWindow& w = W(kind);
    if (!w.dialog) return true;
    if (!TakeTheField(kind)) return false;
    if (w.dirty) {
        Str255 title;
        GetWTitle(GetDialogWindow(w.dialog), title);
        ParamText(title, Str255("closing"), Str255(), Str255());
        const DialogItemIndex answer = CautionAlert(1000, nullptr);
        // Answer 3 keeps the window open and answer 1 saves first; with the remaining answer the
        // changes are dropped.
        if (answer == 3) return false;
        if (answer == 1 && !TAXMASTER_SAVEFILE(kind, false)) return false;
    }
    // The scroll bar goes before its window, because disposing of the dialog takes the window's
    // controls with it and would leave this handle invalid.
    if (w.control) DisposeControl(w.control);
    DisposeDialog(w.dialog);
    DisposeChain(w.first);
    SetEnabled(TablesMenu(), SmallInt(kTablesNewFirst + kind - 1), true);
    SetEnabled(TablesMenu(), SmallInt(kTablesOpenFirst + kind - 1), true);
    for (MenuRef m : {w.menu1, w.menu2})
        if (m) {
            DeleteMenu(GetMenuID(m));
            DisposeMenu(m);
        }
    // Blanking the slot is what marks the kind as closed, so it comes before the check below that
    // disables Close, Save, Save As and Print once no table window is left.
    w = TaxMasterWindow{};
    bool any = false;
    for (uint8_t k = 1; k <= 3; ++k) any = any || W(k).dialog;
    if (!any)
        for (SmallInt item : {kTablesClose, kTablesSave, kTablesSaveAs, kTablesPrint})
            SetEnabled(TablesMenu(), item, false);
    return true;
}

// ---- The grid ---------------------------------------------------------------------------

void TAXMASTER_FILLTABLE(uint8_t kind) {
    TaxMasterWindow& w = W(kind);
    if (!w.dialog || !w.current) return;
    const SmallInt scroll = ScrollValue(kind);
    for (SmallInt r = 1; r <= kVisibleRows; ++r) {
        const SmallInt row = SmallInt(scroll + r);
        for (SmallInt c = 0; c < kColumns; ++c)
            utilities::SetDialogItemString(w.dialog, DialogItemIndex(kTaxWindowFirstField + (r - 1) * kColumns + c),
                                           CellText(w.current->table, c, row - 1));
    }
}

// Stores the cell named by lastField in the current table. True tells the caller that the
// selection has been set here, either back on a refused cell or on a new one after scrolling.
// False leaves the next move to the Dialog Manager, and is also the answer when there was no cell
// to store. With advance, as for Tab, it fills neighbouring cells too.
bool TAXMASTER_GETTHEFIELD(uint8_t kind, bool advance) {
    gCellRefused = false;
    TaxMasterWindow& w = W(kind);
    if (!w.dialog || !w.current) return false;
    DialogItemIndex field = w.lastField;
    // When the parking field was last in focus, the cell to be stored is the last one of the grid.
    if (field == kTaxWindowParkingField) field = kTaxWindowLastField;
    if (field < kTaxWindowFirstField || field > kTaxWindowLastField) return false;
    // The fields are numbered row by row. The field 7 places after the first is visible row 7 / 5
    // + 1 = 2 and column 7 % 5 = 2, Subtract; with the grid scrolled by 3 it belongs to bracket 5.
    const SmallInt visible = SmallInt((field - kTaxWindowFirstField) / kColumns + 1);
    const SmallInt column = SmallInt((field - kTaxWindowFirstField) % kColumns);
    const SmallInt row = SmallInt(ScrollValue(kind) + visible);
    if (row < 1 || row > kBracketRows) return false;
    NewTaxRec& t = w.current->table;
    const Str255 text = utilities::DialogItemString(w.dialog, field);
    double value = 0.0;
    if (!CellValue(column, text, value)) {
        static const char* const kColumnNames[] = {"From", "Through", "Subtract", "Multiply", "Add"};
        gCellRefused = true;
        utilities::StopMessage(Str255("The " + std::string(kColumnNames[column]) + " value \"" + text.utf8() +
                                      "\" in row " + std::to_string(row) +
                                      " cannot be used.  Type an amount such as 1250.00, or for Multiply a factor "
                                      "from 0 to 1 such as 0.05."));
        SelectField(kind, field);
        return true;
    }
    // A bracket runs from its From up to its Through (0: no upper bound).
    const double from = column == 0 ? value : t.rowFrom[row - 1];
    const double through = column == 1 ? value : t.rowThrough[row - 1];
    if ((column == 0 || column == 1) && through != 0 && from > through) {
        Str255 fromText, throughText;
        UTILITIES_REALTOSTRING(from, fromText, 2);
        UTILITIES_REALTOSTRING(through, throughText, 2);
        gCellRefused = true;
        utilities::StopMessage(Str255(
            column == 1 ? "The Through value \"" + text.utf8() + "\" in row " + std::to_string(row) +
                              " is below the row's From (" + fromText.utf8() +
                              ").  Type a Through of at least the From, or leave it empty for no upper bound."
                        : "The From value \"" + text.utf8() + "\" in row " + std::to_string(row) +
                              " is above the row's Through (" + throughText.utf8() +
                              ").  Type a From of at most the Through."));
        SelectField(kind, field);
        return true;
    }
    // Typing something, even a 0, marks the table as in use. Switching, pasting, killing and
    // printing go by this flag to tell a real table from an empty one.
    if (!text.empty()) t.beforeDeductions = true;
    SetCellValue(t, column, row - 1, value);
    if (!advance) return false;
    // Tab out of From copies the value into Subtract, replacing what was there: a From of 500
    // makes the row's Subtract 500.00, which can then be typed over.
    if (column == 0) {
        t.rowSubtract[row - 1] = value;
        ShowCell(kind, row, 2);
    } else if (column == 1 && value != 0 && row <= kBracketRows - 1) {
        // Row counts from 1 and the array from 0, so this index is the next bracket: a Through of
        // 1000 in row 2 becomes the From of row 3. The condition above keeps it inside the array
        // on the last row.
        t.rowFrom[row] = value;
        ShowCell(kind, SmallInt(row + 1), 0);
    } else if (column == 4 && visible == kVisibleRows) {
        ControlHandle c = w.control;
        if (!c) return false;
        const SmallInt maximum = GetControlMaximum(c), scroll = GetControlValue(c);
        // Tab out of the last cell moves the grid down a row. A range below 5 grows by one as it
        // goes, so a new table (maximum 0) gets maximum 1 and scroll value 1. From 5 on the range
        // stays as it is, and at its end the grid goes back to the top.
        if (maximum < 5 || scroll < maximum) {
            if (maximum < 5) SetScrollMaximum(kind, SmallInt(maximum + 1));
            SetControlValue(c, SmallInt(scroll + 1));
            TAXMASTER_FILLTABLE(kind);
            // The last field minus 5 plus 1 is the From cell of the bottom row, which now shows
            // the next bracket.
            SelectField(kind, DialogItemIndex(kTaxWindowLastField - kColumns + 1));
        } else {
            SetControlValue(c, 0);
            TAXMASTER_FILLTABLE(kind);
            SelectField(kind, kTaxWindowFirstField);
        }
        return true;
    }
    return false;
}

// Called by TrackControl, which hands over just the control, so the window is found by comparing
// scroll bars. The page areas move by one row, the same as the arrows.
void TAXMASTER_SCROLLTEXT(ControlHandle control, ControlPartCode part) {
    uint8_t kind = 0;
    for (uint8_t k = 1; k <= 3; ++k)
        if (W(k).control == control) kind = k;
    if (!kind) return;
    if (part == kControlUpButtonPart || part == kControlPageUpPart) ScrollBy(kind, -1);
    if (part == kControlDownButtonPart || part == kControlPageDownPart) ScrollBy(kind, 1);
}

// Shows the table for the status or period just chosen, making one if needed. True means a switch
// took place; an unchanged or empty choice, or a refused field, gives false.
bool TAXMASTER_SWITCHTABLES(uint8_t kind, SmallInt oldValue, SmallInt newValue, DialogItemIndex item) {
    TaxMasterWindow& w = W(kind);
    if (!w.current || newValue <= 0 || newValue == oldValue) return false;
    // The typed cell must be stored while its own table is still current; later it would land in
    // the table switched to.
    if (!TakeTheField(kind)) return false;
    // One of the two codes is kept from the current table and the other comes from the pop-up,
    // whose items count from 1: choosing item 3 of the status menu gives status 2 with the same
    // period.
    SmallInt status = w.current->table.status, period = w.current->table.payPeriod;
    if (item == kTaxWindowStatusPopup)
        status = SmallInt(newValue - 1);
    else
        period = SmallInt(newValue - 1);
    TaxRecPtr found = nullptr;
    TaxRecPtr last = nullptr;
    for (TaxRecPtr t = w.first; t; t = t->next) {
        if (!found && t->table.status == status && t->table.payPeriod == period) found = t;
        last = t;
    }
    if (found) {
        w.current = found;
    } else if (!w.current->table.beforeDeductions) {
        // A table not yet in use is given the new codes instead of staying behind empty in the
        // chain, so browsing the pop-ups from an empty table does not pile up blank ones.
        w.current->table.status = status;
        w.current->table.payPeriod = period;
    } else {
        TaxRecPtr added = NewBlankTable(status, period);
        (last ? last->next : w.first) = added;
        w.current = added;
    }
    // The range here reaches the last row with a Multiply value: with row 8 the highest, the
    // maximum is 8 - 5 = 3 and the bottom row can show bracket 8. Rows up to 5 need no scrolling.
    SmallInt highest = 0;
    for (SmallInt r = 6; r <= kBracketRows; ++r)
        if (w.current->table.rowMultiply[r - 1] != 0) highest = r;
    ShowFromTop(kind, highest > 5 ? SmallInt(highest - 5) : 0);
    return true;
}

// ---- Commands ----------------------------------------------------------------------------

void TAXMASTER_GETBEFOREDEDUC(uint8_t kind) {
    TaxMasterWindow& w = W(kind);
    if (!w.current || !TakeTheField(kind)) return;
    DialogPtr d = GetNewDialog(kTaxMasterDeductionsDialog, nullptr, kFirstWindowOfClass);
    if (!d) return;
    enum : DialogItemIndex { kOK = 1, kCancel = 2, kPerClaim = 3, kStandard = 6, kStatusText = 9, kPeriodText = 10 };
    SetDialogDefaultItem(d, kOK);
    NewTaxRec& t = w.current->table;
    utilities::SetDialogItemString(d, kStatusText, MenuText(w.menu1, SmallInt(t.status + 1)));
    utilities::SetDialogItemString(d, kPeriodText, MenuText(w.menu2, SmallInt(t.payPeriod + 1)));
    Str255 text;
    UTILITIES_REALTOSTRING(t.standardDeduction, text, 2);
    utilities::SetDialogItemString(d, kStandard, text);
    UTILITIES_REALTOSTRING(t.perClaimDeduction, text, 2);
    utilities::SetDialogItemString(d, kPerClaim, text);
    SelectDialogItemText(d, kStandard, 0, 32767);
    DialogItemIndex hit = 0;
    while (hit != kOK && hit != kCancel) ModalDialog(nullptr, &hit);
    double standard = 0.0, perClaim = 0.0;
    // Both fields are read again on each pass, until one pass accepts the two together or the
    // person cancels. An empty field counts as 0, and the limits are those of the amount columns.
    while (hit == kOK && (!CellValue(0, utilities::DialogItemString(d, kStandard), standard) ||
                          !CellValue(0, utilities::DialogItemString(d, kPerClaim), perClaim))) {
        utilities::StopMessage(Str255("Please type the deductions as amounts, such as 1250.00."));
        hit = 0;
        while (hit != kOK && hit != kCancel) ModalDialog(nullptr, &hit);
    }
    if (hit == kOK) {
        t.standardDeduction = standard;
        t.perClaimDeduction = perClaim;
        t.beforeDeductions = true;
        MarkChanged(kind);
    }
    DisposeDialog(d);
}

// Replaces the contents of the current table and asks first when it is in use. The typed cell is
// stored before that question, since it may be what puts the table in use.
void TAXMASTER_PASTETABLE(uint8_t kind) {
    TaxMasterWindow& w = W(kind);
    if (!TAXMASTER_CLIPBOARDTABLE || !w.current) return;
    if (!TakeTheField(kind)) return;
    if (w.current->table.beforeDeductions &&
        !utilities::AskQuestion(Str255("Are you sure that you want to do that?  It will overwrite valid data!")))
        return;
    NewTaxRec& t = w.current->table;
    // The copied record brings along the codes of the table it came from. The target's own are put
    // back, as otherwise two tables of the chain could claim the same combination and this one
    // could no longer be found.
    const SmallInt status = t.status, period = t.payPeriod;
    t = TAXMASTER_CLIPBOARDTABLE->table;
    t.status = status;
    t.payPeriod = period;
    MarkChanged(kind);
    ShowFromTop(kind, OpeningMaximum(t));
}

// Lets the person remove tables from the window's chain. Each removal takes effect at once, and
// Done merely closes the dialog.
void TAXMASTER_KILLTABLES(uint8_t kind) {
    TaxMasterWindow& w = W(kind);
    if (!w.dialog) return;
    if (!TakeTheField(kind)) return;
    enum : DialogItemIndex { kDone = 1, kRemove = 2, kList = 4 };
    DialogPtr d = GetNewDialog(kTaxMasterKillDialog, nullptr, kFirstWindowOfClass);
    if (!d) return;
    SetDialogDefaultItem(d, kDone);
    // Runs parallel to the rows of the list: the table at index i is the one on row i. Node,
    // vector entry and list row must therefore be removed together.
    std::vector<TaxRecPtr> tables;
    for (TaxRecPtr t = w.first; t; t = t->next) tables.push_back(t);
    if (!CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(d, kList, kBasicListKind, SmallInt(tables.size()))) {
        DisposeDialog(d);
        return;
    }
    ListHandle list = CUSTOMLISTS_LISTOFITEM(d, kList);
    for (std::size_t i = 0; i < tables.size(); ++i) {
        Str255 line = TableLine(kind, tables[i]->table);
        if (!tables[i]->table.beforeDeductions) line = Str255::fromBytes("\r") + line;
        LSetCell(line.bytes().data(), SmallInt(line.size()), Cell{SmallInt(i), 0}, list);
    }
    bool removed = false;
    utilities::ModalEventOptions options;
    // Escape works as Done, and as removals are already made by then, it does not bring them back.
    options.escape = utilities::EscapeKey::OK;
    for (;;) {
        Cell cell{0, 0};
        const bool selected = LGetSelect(true, &cell, list);
        utilities::EnableDialogItem(d, kRemove, selected);
        HiliteControl(ItemControl(d, kRemove), selected ? 0 : kDimmed);
        const DialogItemIndex hit = utilities::NextModalDialogItem(d, options);
        if (hit == kDone) break;
        if (hit != kRemove) continue;
        // LGetSelect searches from the cell it is given and moves it to the one found, so the
        // search has to start again from the first row.
        cell = Cell{0, 0};
        if (!LGetSelect(true, &cell, list) || cell.v < 0 || std::size_t(cell.v) >= tables.size()) continue;
        taxmaster::RemoveTable(kind, tables[std::size_t(cell.v)]);
        tables.erase(tables.begin() + cell.v);
        LDelRow(1, cell.v, list);
        removed = true;
    }
    DisposeDialog(d);
    // The table shown may have been among those removed; RemoveTable has then chosen another, or a
    // blank one when none was left, and the window is refreshed to show it.
    if (removed) ShowFromTop(kind, OpeningMaximum(w.current->table));
}

// Prints the tables in use one below the other, in chain order. The port is saved and print mode
// switched on before drawing; both are undone at the end.
void TAXMASTER_PRINTTABLE(uint8_t kind) {
    TaxMasterWindow& w = W(kind);
    if (!w.dialog) return;
    if (!TakeTheField(kind)) return;
    PMPrintSettings settings = nullptr;
    if (!CARBONSUPPORT_HANDLEPRINTWINDOW(settings)) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    UTILITIES_SETUPPRMODE(true);
    const Rect page = CARBONSUPPORT_READYPRINTINGSETPORT(settings);
    Str255 title;
    GetWTitle(GetDialogWindow(w.dialog), title);
    SmallInt family = kFontIDTimes, size = 10;
    if (GLOBALVARIABLES_THEDEFAULTS) {
        GetFNum(Str255(TheDefaults().reportFontName), &family);
        if (TheDefaults().reportFontSize > 0) size = TheDefaults().reportFontSize;
    }
    // Draws the window title in 18 point bold, ending 10 units from the right edge, and then
    // returns to the plain body size. It also runs at the top of later pages, so the tables there
    // start in the body font.
    auto drawTitle = [&] {
        TextFont(family);
        TextSize(18);
        TextFace(bold);
        MoveTo(SmallInt(page.right - 10 - StringWidth(title)), 30);
        DrawString(title);
        TextSize(size);
        TextFace(normal);
    };
    // Has to come before the measuring below: it leaves the body font set, and line height and
    // column width are taken from that font.
    drawTitle();
    FontInfo info{};
    GetFontInfo(&info);
    const SmallInt line = SmallInt(info.ascent + info.descent + info.leading);
    const SmallInt step = SmallInt(StringWidth(Str255("  9999999.99")) + 10);
    std::array<SmallInt, 5> tabs{};
    // These are the right edges of the five columns, as the numbers are set flush right. With a
    // step of 80 they lie at 80, 160, 240, 320 and 400.
    for (int i = 0; i < 5; ++i) tabs[std::size_t(i)] = SmallInt(step * (i + 1));
    auto right = [](SmallInt x, SmallInt y, const Str255& s) {
        MoveTo(SmallInt(x - StringWidth(s)), y);
        DrawString(s);
    };
    const Str255 money = GLOBALVARIABLES_THEACCDEFS ? Str255(TheAccDefs().currencySign) : Str255("$");
    SmallInt y = 20;
    for (TaxRecPtr t = w.first; t; t = t->next) {
        const NewTaxRec& table = t->table;
        // Tables without data, such as the blank one a new window starts with, are left out.
        if (!table.beforeDeductions) continue;
        // TAXMASTER_TABLEHEADER
        y = SmallInt(y + line);
        MoveTo(20, y);
        DrawString(TableLine(kind, table));
        Str255 amount;
        UTILITIES_REALTOSTRING(table.standardDeduction, amount, 2);
        y = SmallInt(y + line);
        MoveTo(20, y);
        DrawString(Str255("Amount of \"Standard\" Deduction:  ") + money + amount);
        UTILITIES_REALTOSTRING(table.perClaimDeduction, amount, 2);
        y = SmallInt(y + line);
        MoveTo(20, y);
        DrawString(Str255("Amount of \"Per Claim\" Deduction:  ") + money + amount);
        y = SmallInt(y + line);
        static const char* const kTitles[5] = {"From:", "Through:", "Subtract:", "Multiply:", "Add:"};
        for (int c = 0; c < 5; ++c) right(tabs[std::size_t(c)], y, Str255(kTitles[c]));
        MoveTo(10, SmallInt(y + 2));
        LineTo(tabs[4], SmallInt(y + 2));
        if (table.rowThrough[0] == 0) {
            y = SmallInt(y + line);
            TextFace(italic);
            MoveTo(30, y);
            DrawString(Str255("No valid data for this table..."));
            TextFace(normal);
        } else {
            for (int r = 0; r < kBracketRows; ++r) {
                y = SmallInt(y + line);
                Str255 text;
                UTILITIES_REALTOSTRING(table.rowFrom[r], text, 2);
                right(tabs[0], y, text);
                // An open-ended bracket leaves its Through column blank instead of printing 0.00.
                if (table.rowThrough[r] != 0) {
                    UTILITIES_REALTOSTRING(table.rowThrough[r], text, 2);
                    right(tabs[1], y, text);
                }
                UTILITIES_REALTOSTRING(table.rowSubtract[r], text, 2);
                right(tabs[2], y, text);
                UTILITIES_REALTOSTRING(table.rowMultiply[r], text, 5);
                right(tabs[3], y, text);
                UTILITIES_REALTOSTRING(table.rowAdd[r], text, 2);
                right(tabs[4], y, text);
                // The row without an upper bound is printed and ends the table, so unused rows
                // after it do not appear.
                if (table.rowThrough[r] == 0) break;
            }
        }
        y = SmallInt(y + 2 * line);
        // Breaks fall between tables: a new page starts when fewer than 15 lines plus a bottom
        // margin of one line remain. With 12-unit lines and a page bottom of 730, that is once y
        // passes 730 - 12 - 180 = 538. No page is opened after the last table of the chain.
        if (t->next && y + 15 * line > page.bottom - line) {
            CARBONSUPPORT_PRINTINGCLOSEPAGE();
            CARBONSUPPORT_PRINTINGOPENNEXTPAGESETPORT(settings);
            drawTitle();
            y = 10;
        }
    }
    CARBONSUPPORT_PRINTINGCLOSEPAGEANDDOCUMENT(settings);
    UTILITIES_SETUPPRMODE(false);
    SetPort(saved);
}
