// The deduction and employer-contribution editor: its dialog (11300 for
// deductions, 11304 for employer-paid items), the calculation settings it
// shows (type, method, limits, tax-table item and rate, incomes) and the
// exemption list of check boxes. What an OK writes is in
// V11DeductionEditorStore.cpp.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "items/V11DeductionEditorSupport.h"
#include "items/V11VEAssign.h"
#include "items/V11VariableEditors.h"
#include "links/BrovikLink.h"
#include "links/QuickBooksLink.h"
#include "platform/MenuBarService.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "taxtables/RivodadiLibraryWrapper.h"
#include "taxtables/RivodadiSupportMenus.h"
#include "taxtables/RivodadiSupportPayroll.h"
#include "taxtables/TaxServerRuntime.h"
#include "taxtables/engine/RBQueries.h"
#include "ui/BassTextSupport.h"
#include "ui/CustomLists.h"
#include "ui/HMHelpManager.h"
#include "ui/MyIconUtils.h"
#include "ui/NewUtils.h"
#include "ui/RCNFUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

using namespace deductioneditor;

namespace {

constexpr SmallInt kDeductionDialog = 11300;
constexpr SmallInt kEmployerDialog = 11304;
constexpr SmallInt kHelpIconFamily = 19620;

// Several loops and sums rely on these numbers being neighbours: 15 to 17 are the limit radio
// buttons, 18 to 20 their captions in the same order, and a check box's caption is the box plus
// one. The caption of the upper limit has no name of its own and appears as kUpperLimit + 3, that
// is 19.
enum : DialogItemIndex {
    kOK = 1,
    kCancel = 2,
    kHelpItem = 3,
    kTypePopup = 10,
    kMethodPopup = 11,
    kIncomesPopup = 12,
    kAccountPopup1 = 13,
    kAccountPopup2 = 14,
    kLimitCaption = 8,
    kNoLimit = 15,
    kUpperLimit = 16,
    kLowerLimit = 17,
    kNoLimitCaption = 18,
    kLowerLimitCaption = 20,
    kExemptionList = 21,
    kTitlePlace = 22,
    kAccountCaption1 = 23,
    kAccountCaption2 = 24,
    kAccountCaption3 = 25,
    kAccountFrame = 26,
    kListHeader = 27,
    kListFrame = 28,
    kUnitCaption = 30,
    kAmountPlace = 31,
    kTablePopup = 32,
    kMethodArea = 33,
    kSeparators = 34,
    kNoShelterBox = 35,
    kNoShelterCaption = 36,
    kEveryIncomeBox = 37,
    kEveryIncomeCaption = 38,
    kScopeCaption = 39,
    kScopePopup = 40,
    kHelpIconItem = 41,
    kAdvanceCaption = 42,
    kAdvancePlace = 43,
    kJurisdiction = 44,
};

// Menus of the pop-ups.
enum : SmallInt {
    kTypeMenuDeduction = 18000,
    kMethodMenuDeduction = 18001,
    kMenu18002 = 18002,
    kMenu18003 = 18003,
    kFedStateMenu = 18004,
    kIncomesMenu = 18005,
    kAccountMenu1 = 18006,
    kAccountMenu2 = 18007,
    kScopeMenu = 18009,
    kLocalMenu = 18014,
    kTypeMenuEmployer = 18020,
    kMethodMenuEmployer = 18021,
};

// Text fields.
enum : SmallInt { kTitleField = 1, kAmountField = 2, kAdvanceField = 3 };

// Type entries that the layout treats alike.
constexpr SmallInt kTypeFederal = 1, kTypeState = 4, kTypeLocal = 5, kTypePension = 7, kTypeAllRows = 12,
                   kTypeAdvance = 16, kTypeMisc = 6;

// Help pages: new and existing deductions, new and existing employer-paid items.
constexpr SmallInt kHelpNewDeduction = 23, kHelpDeduction = 28, kHelpNewEmployer = 27, kHelpEmployer = 25;

// The editor owns these menus: MakeMenus creates them and DisposeMenus deletes them. fedState and
// local stay null for employer-paid items, and account2 stays null for deductions, so the helpers
// that take a menu accept null.
struct EditorMenus {
    MenuRef type = nullptr, method = nullptr, m18002 = nullptr, m18003 = nullptr, fedState = nullptr,
            incomes = nullptr, account1 = nullptr, account2 = nullptr, scope = nullptr, local = nullptr;
};

// State of one run of the dialog, held on the stack of the entry function at the end and passed to
// every step. Close frees the four list handles, the fields, the dialog and the menus; row and
// node only point at records that Close leaves alone.
struct Editor {
    bool isDeduction = true;
    SmallInt itemIndex = -1;
    bool isNew = true;
    VERecInMemHndl row = nullptr;  // the tab's row of the item (nil for a new one)
    DialogPtr dialog = nullptr;
    HMRuntimeDataHndl help = nullptr;  // the editor's quick help; nil when the file is missing
    // Number of items the dialog has of its own, counted before a configuration page is appended.
    // An item number above it belongs to the page, and removing the page means shortening the item
    // list back to this count.
    DialogItemIndex itemCount = 0;
    EditorMenus menus;
    ListHandle list = nullptr;
    // Deduction rows come first in the exemption list, so this count is also the row at which the
    // employer-paid items start.
    SmallInt deductionRows = 0;
    bool ownRowOut = false;  // the edited item's own row taken out of the list on screen
    Str255 ownRowText;
    BassTextHndl fields = nullptr;
    // The field with the caret, one of the chain that starts at fields; null when no field can
    // take keys, for instance when the title is shown only and nothing else is editable.
    BassTextHndl current = nullptr;
    Rect methodArea{}, separators{}, accountFrame{}, listFrame{};
    // True until the window is completely set up. While it is true, setting the type or the method
    // keeps what the item already has and does not ask the person to pick a tax.
    bool opening = true;
    bool configShown = false;
    Rect configArea{};                  // the configuration page's frame
    PIConfigHndl configRecord = nullptr;  // the record its page shows
    bool pageTyping = false;              // keys go to the page's text field, not the editor's
    RGBColor ground{};  // the window's own ground, which erasing uses

    // Working values.
    IncWithRec def{};
    // The type word has one bit for each type entry; the method word holds the method together
    // with the limit bits and options. Both start as read from the item or the employee and are
    // rebuilt from the controls in Confirm.
    LongInt typeWord = 0, methodWord = 0;
    double limit = 0.0;
    LongInt taxID = 0;
    Str255 title, amountText, table;
    // The rate text put in the amount field for a tax whose rate can be changed. Confirm compares
    // the field with it, so a rate the person did not touch is not written back.
    Str255 rateShown;
    bool rateShownSet = false;
    Handle editList = nullptr;      // the list being edited (income entries during the dialog)
    Handle employeeList = nullptr;  // the employee's list as read at opening
    Handle companyList = nullptr;
    Handle newEmployeeList = nullptr;
    SmallInt scope = kScopeCompanyAndNew;
    // The loaded employee's own setting of the item, or null when there is none. When present, its
    // method word and limit are used instead of those of the item's definition.
    RecInMemHndl node = nullptr;
    SmallInt openTypeEntry = 0;
    // Collects what an OK hands to StoreEdit, together with the values as they were at opening, so
    // that changed and unchanged settings can be told apart.
    Edit edit;

    WindowPtr window() const { return GetDialogWindow(dialog); }
};

// ---- Small helpers ------------------------------------------------------------------

void SetBit(LongInt& word, SmallInt bit, bool on) {
    // The shift is done on an unsigned word because shifting a signed 1 into bit 31 would not be
    // well defined.
    const LongInt mask = LongInt(LongWord(1) << bit);
    word = on ? (word | mask) : (word & ~mask);
}

ControlHandle Control(DialogPtr d, DialogItemIndex item) {
    // Stays null when the item has no control, which Value answers with 0 and SetValue, Attach and
    // Enable pass over.
    ControlHandle c = nullptr;
    GetDialogItemAsControl(d, item, &c);
    return c;
}

SmallInt Value(DialogPtr d, DialogItemIndex item) {
    ControlHandle c = Control(d, item);
    return c ? GetControlValue(c) : SmallInt(0);
}

void SetValue(DialogPtr d, DialogItemIndex item, SmallInt value) {
    if (ControlHandle c = Control(d, item)) SetControlValue(c, value);
}

void Show(DialogPtr d, DialogItemIndex item, bool shown) {
    if (shown)
        ShowDialogItem(d, item);
    else
        HideDialogItem(d, item);
}

void Enable(DialogPtr d, DialogItemIndex item, bool enabled) {
    utilities::EnableDialogItem(d, item, enabled);
    // Highlight 255 draws a control as inactive and 0 as active. Items without a control, such as
    // captions, are handled by the call above alone.
    if (ControlHandle c = Control(d, item)) HiliteControl(c, enabled ? 0 : 255);
}

// Gives an empty string for a null menu or an entry outside 1 to the count, so a pop-up value of 0
// can be passed without a check.
Str255 MenuText(MenuRef m, SmallInt entry) {
    Str255 text;
    if (m && entry >= 1 && entry <= CountMenuItems(m)) GetMenuItemText(m, entry, text);
    return text;
}

// A menu of its own, with the entries of the 'MENU' resource of that id
// when there is one.
MenuRef MakeMenu(SmallInt id) {
    MenuRef source = GetMenu(id);
    Str255 title("Items");
    if (source) GetMenuTitle(source, title);
    MenuRef m = NewMenu(id, title);
    if (!m) return nullptr;
    for (SmallInt i = 1; source && i <= CountMenuItems(source); ++i) {
        const Str255 text = MenuText(source, i);
        // An entry starting with a dash becomes a disabled separator line, which is what the text
        // "(-" means to AppendMenu.
        if (text.size() > 0 && text.bytes()[0] == '-') {
            AppendMenu(m, Str255("(-"));
            continue;
        }
        // AppendMenu reads characters such as ; / ( and < as commands, so a placeholder is
        // appended first and the real text is then set with SetMenuItemText, which takes it
        // literally.
        AppendMenu(m, Str255("Deruvud"));
        SetMenuItemText(m, CountMenuItems(m), text);
    }
    // Inserting with hierMenu makes the menu known to the Menu Manager, so that pop-up controls
    // can use it, without showing it in the menu bar.
    InsertMenu(m, hierMenu);
    return m;
}

void DisposeOwnMenu(MenuRef& m) {
    if (!m) return;
    // The menu leaves the menu list before it is disposed; in the other order the list would keep
    // a reference to a menu that is gone.
    DeleteMenu(GetMenuID(m));
    DisposeMenu(m);
    m = nullptr;
}

// A menu that stays empty shows one disabled "None installed".
void NoneInstalledWhenEmpty(MenuRef m) {
    if (!m || CountMenuItems(m) > 0) return;
    AppendMenu(m, Str255("None installed"));
    // The disabled state matters beyond looks: TableText returns an empty text for a disabled
    // entry, so these words are not stored as a file name.
    DisableMenuItem(m, 1);
}

// Checks exactly one entry (none for 0).
void CheckOnly(MenuRef m, SmallInt entry) {
    if (!m) return;
    for (SmallInt i = 1; i <= CountMenuItems(m); ++i) CheckMenuItem(m, i, i == entry);
}

// A pop-up follows its menu: maximum the entry count, value the last checked entry.
void Attach(DialogPtr d, DialogItemIndex item, MenuRef m) {
    ControlHandle c = Control(d, item);
    if (!c || !m) return;
    SetControlPopupMenuHandle(c, m);
    SetControlMaximum(c, CountMenuItems(m));
    // The value comes from the menu's check marks, so the marks must be set before a menu is
    // attached. Attaching again later restores the same choice only while marks and control agree.
    SetControlValue(c, NEWUTILS_RETURNITEMSELECTED(m));
}

// Sets the mark and the control value together. A value set on the control alone would be lost at
// the next Attach, which reads the marks.
void Choose(DialogPtr d, DialogItemIndex item, MenuRef m, SmallInt entry) {
    CheckOnly(m, entry);
    SetValue(d, item, entry);
}

// ---- Text fields --------------------------------------------------------------------

Str255 FieldText(Editor& ed, SmallInt n) { return RCNFUTILS_RCNFGETTEXT(n, ed.fields); }
void SetFieldText(Editor& ed, SmallInt n, const Str255& text) { RCNFUTILS_SETRCNFTEXTFROMINDEX(ed.fields, n, text); }

void UseGround(Editor& ed);

// A field hidden leaves the editor's own ground where it was, not the
// system's dialog grey.
void ShowField(Editor& ed, SmallInt n, bool shown) {
    if (shown) {
        BassTextHndl f = RCNFUTILS_RETURNTFIELD(ed.fields, n);
        // Read before the call below, which changes the hidden flag. Only a field that really was
        // hidden needs its rectangle redrawn.
        const bool wasHidden = f && (**f).hidden && (**f).te;
        RCNFUTILS_SHOWRCNFFIELD(ed.dialog, ed.fields, ed.current, n);
        if (!wasHidden) return;
        // The field shown is drawn, with its frame, by the next update.
        Rect r = (**(**f).te).viewRect;
        InsetRect(&r, -3, -3);
        InvalWindowRect(ed.window(), &r);
        return;
    }
    BassTextHndl f = RCNFUTILS_RETURNTFIELD(ed.fields, n);
    const bool wasShown = f && !(**f).hidden && (**f).te;
    // Taken while the field is still shown; the area to erase is worked out from it after the
    // field has been hidden.
    Rect r = wasShown ? (**(**f).te).destRect : Rect{};
    RCNFUTILS_HIDERCNFFIELD(ed.dialog, ed.fields, ed.current, n);
    if (!wasShown) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    UseGround(ed);
    // Grown by 3 pixels on each side so that the frame around the text is erased along with it.
    InsetRect(&r, -3, -3);
    EraseRect(&r);
    SetPort(saved);
}

void Activate(BassTextHndl field) {
    if (!field) return;
    TEActivate((**field).te);
    // Selecting from 0 to 32767 covers the whole text whatever its length, so the next key typed
    // replaces it.
    TESetSelect(0, 32767, (**field).te);
}

// The window's port with its own ground as the back colour.
void UseGround(Editor& ed) {
    // Leaves the port changed on return. Callers that must not disturb the current port save it
    // first and restore it afterwards, as ShowField does when it erases.
    SetPortWindowPort(ed.window());
    RGBBackColor(&ed.ground);
}

// Builds the three text fields over placeholder items of the dialog, then fills them from the
// working values. The specs stand in the order of kTitleField, kAmountField and kAdvanceField, the
// numbers by which the fields are later looked up. False means that a field could not be made, and
// the caller then closes the editor.
bool MakeFields(Editor& ed) {
    struct Spec {
        DialogItemIndex place;
        SmallInt inputKind;
        Byte maxLength;
    };
    const Spec specs[3] = {{kTitlePlace, 1, 24}, {kAmountPlace, 2, 32}, {kAdvancePlace, 3, 32}};
    for (const Spec& s : specs) {
        if (RCNFUTILS_SETUPRCNFFIELD(ed.dialog, platform::DialogItemRect(ed.dialog, s.place), s.inputKind,
                                     ed.fields) != noErr)
            return false;
        // The item only marks where the field goes. Its rectangle is read just before this,
        // because hiding a dialog item moves its rectangle out of the window.
        HideDialogItem(ed.dialog, s.place);
    }
    (**RCNFUTILS_RETURNTFIELD(ed.fields, kTitleField)).maxLength = 24;
    SetFieldText(ed, kTitleField, ed.title);
    SetFieldText(ed, kAmountField, ed.amountText);
    Str255 limitText;
    UTILITIES_REALTOSTRING(ed.limit, limitText, 2);
    SetFieldText(ed, kAdvanceField, limitText);
    ed.current = RCNFUTILS_RETURNFIRSTAPPLICABLEFIELD(ed.fields);
    return true;
}

// ---- The exemption rows -----------------------------------------------------------------

Str255 RowText(ListHandle list, SmallInt row) {
    Str255 text;
    UTILITIES_GETSTRINGINLIST(list, Cell{row, 0}, text);
    return text;
}

// Each row's text starts with two marker bytes: the first tells whether the row is checked, the
// second is marked for a deduction and unmarked for an employer-paid item. The title follows from
// the third byte.
bool RowChecked(ListHandle list, SmallInt row) {
    const Str255 t = RowText(list, row);
    return t.size() > 0 && uint8_t(t.bytes()[0]) == kRowMarked;
}

void SetRowChecked(ListHandle list, SmallInt row, bool checked) {
    // Only the first byte is exchanged, so the kind marker and the title survive. An empty text
    // has no marker to change and is left as it is.
    std::string t(RowText(list, row).bytes());
    if (t.empty()) return;
    t[0] = char(checked ? kRowMarked : kRowUnmarked);
    UTILITIES_SETSTRINGINLIST(list, Cell{row, 0}, Str255::fromBytes(t), false);
}

SmallInt RowCount(ListHandle list) { return list ? list->dataBounds.bottom : SmallInt(0); }

// The edited item's own row; -1 for a new item.
SmallInt OwnRow(const Editor& ed) {
    if (ed.isNew) return -1;
    return ed.isDeduction ? ed.itemIndex : SmallInt(ed.deductionRows + ed.itemIndex);
}

void AddRows(Editor& ed, SmallInt kind, bool deductionRow) {
    const SmallInt count = CountItemRecords(kind);
    for (SmallInt i = 0; i < count; ++i) {
        IncWithRec rec{};
        // Stops at the first record that cannot be read instead of skipping it; a skipped record
        // would make the rows after it stand for the wrong item index.
        if (ReadItemRecord(kind, i, rec) != noErr) break;
        std::string text;
        text += char(kRowUnmarked);
        text += char(deductionRow ? kRowMarked : kRowUnmarked);
        text += std::string(Str255(rec.title).bytes());
        // The text is put together as raw bytes: check marker, kind marker, title. Every row
        // starts unchecked; MakeExemptionChecks sets the marks afterwards.
        UTILITIES_SETSTRINGINLIST(ed.list, Cell{0, 0}, Str255::fromBytes(text), true);
        if (deductionRow) ++ed.deductionRows;
    }
}

// MAKEEXEMPTIONCHECKS: marks each row from a list.
void MakeExemptionChecks(Editor& ed, bool fromEmployee) {
    // Walks the rows and asks the packed list about each by kind and position. With 3 deductions
    // and 2 employer-paid items, rows 0 to 2 ask for deductions 0 to 2, and rows 3 and 4 for
    // employer-paid items 0 and 1. The own row must still be in the list, or the positions after
    // it would be one short.
    Handle source = fromEmployee ? ed.employeeList : ed.editList;
    SmallInt kind = kItemDeduction, position = 0;
    for (SmallInt row = 0; row < RowCount(ed.list); ++row) {
        const Str255 t = RowText(ed.list, row);
        // The first row with an unmarked second byte starts the employer-paid items, whose
        // positions count from 0 again. Testing the kind as well makes the switch happen once.
        if (kind == kItemDeduction && t.size() > 1 && uint8_t(t.bytes()[1]) == kRowUnmarked) {
            kind = kItemEmployer;
            position = 0;
        }
        SetRowChecked(ed.list, row, BITCHECKER_ITEMISINPACKEDHANDLE(source, kind, position));
        ++position;
    }
}

// The edited item is not taken before itself: its own row is not in the list
// on screen. The rows stand for the items' positions, so the row is put back
// while the checks are packed.
void TakeOwnRowOut(Editor& ed) {
    const SmallInt own = OwnRow(ed);
    // Does nothing for a new item, which has no row, when the row is already out, or when the list
    // came out shorter than the row number.
    if (ed.ownRowOut || own < 0 || own >= RowCount(ed.list)) return;
    // The text is kept because it carries the row's check and kind markers as well as its title;
    // PutOwnRowBack restores all of them.
    ed.ownRowText = RowText(ed.list, own);
    LDelRow(1, own, ed.list);
    ed.ownRowOut = true;
}

void PutOwnRowBack(Editor& ed) {
    if (!ed.ownRowOut) return;
    const SmallInt own = LAddRow(1, OwnRow(ed), ed.list);
    UTILITIES_SETSTRINGINLIST(ed.list, Cell{own, 0}, ed.ownRowText, false);
    ed.ownRowOut = false;
}

// Fills the list control, marks the rows and ends with editList holding income entries only. From
// then on the marks of the deductions and employer-paid items live in the rows on screen, and
// Confirm joins both halves again when it packs the list.
bool MakeExemptionList(Editor& ed) {
    if (!CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(ed.dialog, kExemptionList, kCheckListKind, 0)) return false;
    ed.list = CUSTOMLISTS_LISTOFITEM(ed.dialog, kExemptionList);
    if (!ed.list) return false;
    // Drawing is switched off while rows are added or removed so that the list is not redrawn for
    // each one.
    LSetDrawingMode(false, ed.list);
    AddRows(ed, kItemDeduction, true);
    AddRows(ed, kItemEmployer, false);
    LSetDrawingMode(true, ed.list);
    // The starting marks come from the list that belongs to the edit scope: the employee's own,
    // the one of the new-employee settings, or the company's for the remaining scopes.
    Handle source = ed.scope == kScopeCurrentEmployee ? ed.employeeList
                    : ed.scope == kScopeNewEmployees  ? ed.newEmployeeList
                                                      : ed.companyList;
    // A copy is used because the edited list is changed, replaced and disposed during the dialog,
    // while the list it came from stays in its own field until Close.
    ed.editList = CopyList(source);
    MakeExemptionChecks(ed, ed.scope == kScopeCurrentEmployee);
    LSetDrawingMode(false, ed.list);
    // Only after the checks are set, since setting them depends on every item still having its
    // row.
    TakeOwnRowOut(ed);
    LSetDrawingMode(true, ed.list);
    // The result is a separate handle, so the earlier one is disposed before its field is reused.
    Handle incomes = BITCHECKER_REMOVEALLBUTINCOME(ed.editList);
    if (ed.editList) DisposeHandle(ed.editList);
    ed.editList = incomes;
    return true;
}

// Toggles every selected row and unselects it, so the selection serves only to tell which rows
// were clicked. LGetSelect continues the search from the cell it is given, hence the step to the
// next row at the end of the loop.
void ClickExemptionList(Editor& ed) {
    const SmallInt own = OwnRow(ed);
    Cell cell{0, 0};
    while (LGetSelect(true, &cell, ed.list)) {
        // While the own row is out, the row with its number is a different item and may be
        // toggled; only when it is in the list must that number be passed over.
        if (ed.ownRowOut || cell.v != own) SetRowChecked(ed.list, cell.v, !RowChecked(ed.list, cell.v));
        LSetSelect(false, cell, ed.list);
        ++cell.v;
    }
    UTILITIES_UPDATESMALLLIST(ed.list);
}

void ClickListHeader(Editor& ed, Point local) {
    const Rect r = platform::DialogItemRect(ed.dialog, kListHeader);
    // A click in the left half of the header checks all rows, one in the right half unchecks them.
    // For a header from 10 to 110 the middle is 60, so 60 still checks and 61 unchecks.
    const bool check = local.h <= (r.left + r.right) / 2;
    for (SmallInt row = 0; row < RowCount(ed.list); ++row)
        if (ed.ownRowOut || row != OwnRow(ed)) SetRowChecked(ed.list, row, check);
    UTILITIES_UPDATESMALLLIST(ed.list);
}

// ---- Calculation settings ---------------------------------------------------------------

SmallInt TypeEntry(const Editor& ed) { return Value(ed.dialog, kTypePopup); }
SmallInt MethodEntry(const Editor& ed) { return Value(ed.dialog, kMethodPopup); }
// The tax-table method and the table-file method stand in swapped places in the two method menus:
// entries 6 and 5 for deductions, 5 and 6 for employer-paid items. Comparing through these two
// functions keeps the rest of the code independent of that.
SmallInt CodeEntry(const Editor& ed) { return ed.isDeduction ? 6 : 5; }
SmallInt TableEntry(const Editor& ed) { return ed.isDeduction ? 5 : 6; }
bool IsCodeMethod(const Editor& ed) { return MethodEntry(ed) == CodeEntry(ed); }
bool IsTableMethod(const Editor& ed) { return MethodEntry(ed) == TableEntry(ed); }

// The entry of the method menu that a method word names (1 when none).
SmallInt MethodEntryOfWord(bool isDeduction, LongInt word) {
    SmallInt found = 0;
    for (SmallInt e = 1; e <= 8; ++e)
        if (CARBONSUPPORT_BTST(word, MethodBitOfEntry(isDeduction, e))) found = e;
    return found ? found : SmallInt(1);
}

// SHOWHIDECALCOPTIONS
void ShowHideCalcOptions(Editor& ed, bool enable) {
    if (!enable) Choose(ed.dialog, kMethodPopup, ed.menus.method, CodeEntry(ed));
    for (SmallInt i = 1; i <= CountMenuItems(ed.menus.method); ++i)
        enable ? EnableMenuItem(ed.menus.method, i) : DisableMenuItem(ed.menus.method, i);
}

void ShowLimitSection(Editor& ed, bool shown) {
    Show(ed.dialog, kLimitCaption, shown);  // the section's caption goes with it
    for (DialogItemIndex i = kNoLimit; i <= kLowerLimitCaption; ++i) Show(ed.dialog, i, shown);
}

void SetLimitRadios(Editor& ed, LongInt word) {
    // If a word had both limit bits set, the upper limit would be the one shown.
    const DialogItemIndex on = CARBONSUPPORT_BTST(word, mwUpperLimit)   ? kUpperLimit
                               : CARBONSUPPORT_BTST(word, mwLowerLimit) ? kLowerLimit
                                                                        : kNoLimit;
    for (DialogItemIndex i = kNoLimit; i <= kLowerLimit; ++i) SetValue(ed.dialog, i, i == on ? 1 : 0);
}

// SETWINDOWFORTYPE
void SetWindowForType(Editor& ed) {
    const SmallInt type = TypeEntry(ed);
    // An item of a tax type opened with a method of its own keeps it, so that
    // OK with nothing changed leaves the item as it was; its tax can still be
    // chosen from the method menu.
    const bool keepsItsMethod = ed.opening && !IsCodeMethod(ed);
    // The type entries 1 to 4 are worked out by their tax, so the method is forced and locked for
    // them, except for an item just being opened with another method.
    ShowHideCalcOptions(ed, !(type >= 1 && type <= 4) || keepsItsMethod);
    const bool advance = ed.isDeduction && type == kTypeAdvance;
    Show(ed.dialog, kAdvanceCaption, advance);
    ShowField(ed, kAdvanceField, advance);
    // An advance takes its limit from its own text field, which Confirm reads into the limit. The
    // general limit buttons are therefore set back to no limit here and disabled below.
    if (advance) {
        for (DialogItemIndex i = kNoLimit; i <= kLowerLimit; ++i) SetValue(ed.dialog, i, i == kNoLimit ? 1 : 0);
    }
    for (DialogItemIndex i = kNoLimit; i <= kLowerLimitCaption; ++i) Enable(ed.dialog, i, !advance);
}

// SETCORRECTTABLELISTING
void SetCorrectTableListing(Editor& ed) {
    if (!ed.isDeduction || !ed.menus.fedState) return;
    MenuRef m = ed.menus.fedState;
    const SmallInt type = TypeEntry(ed);
    const SmallInt checked = NEWUTILS_RETURNITEMSELECTED(m);
    if (type == kTypeFederal) {
        for (SmallInt i = 1; i <= CountMenuItems(m); ++i) i == 1 ? EnableMenuItem(m, i) : DisableMenuItem(m, i);
        if (checked != 1) CheckOnly(m, 1);
    } else if (type == kTypeState) {
        for (SmallInt i = 1; i <= CountMenuItems(m); ++i) i == 1 ? DisableMenuItem(m, i) : EnableMenuItem(m, i);
        if (checked <= 1 && CountMenuItems(m) >= 2) CheckOnly(m, 2);
    }
}

// The menu item 32 carries (the attachment rule).
MenuRef TableMenu(const Editor& ed) {
    if (ed.isDeduction && IsTableMethod(ed)) return ed.menus.m18003;
    if (!ed.isDeduction && IsCodeMethod(ed)) return ed.menus.m18003;
    if (ed.isDeduction) {
        const SmallInt type = TypeEntry(ed);
        if (type == kTypeFederal || type == kTypeState) return ed.menus.fedState;
        if (type == kTypeLocal) return ed.menus.local;
    }
    return ed.menus.m18002;
}

void AttachTableMenu(Editor& ed) { Attach(ed.dialog, kTablePopup, TableMenu(ed)); }

// The class of jurisdiction the tax picker offers.
LongInt JurisdictionClass(const Editor& ed) {
    const SmallInt type = TypeEntry(ed);
    if (type >= 1 && type <= 3) return 1;
    if (type == 4) return 2;
    if (ed.isDeduction && type == 5) return 3;
    return 0;
}

Str255 JurisdictionText(const Editor& ed) {
    // Answered before the tax is looked at, so a local deduction shows this text even when no tax
    // has been chosen yet.
    if (ed.isDeduction && TypeEntry(ed) == kTypeLocal) return Str255("Local tax");
    if (ed.taxID <= 0 || !RBReturnTaxItem(ed.taxID)) return Str255();
    char abbr[3] = {};
    RBReturnStateAbbr(RBReturnStateIDFromRBItem(ed.taxID), abbr);
    const std::string a(abbr);
    if (a.empty()) return Str255();
    if (a == "FE") return Str255("Federal tax");
    // An abbreviation of CA gives "CA state tax". The array above holds two letters and the
    // closing zero.
    return Str255(a + " state tax");
}

// SETWINDOWFORMETHOD
void RemoveConfigPage(Editor& ed);
void ShowConfigPage(Editor& ed);
void Redraw(Editor& ed);

// Arranges the window for the method chosen. The blocks run in turn, not as alternatives: the
// amount field and its unit, the tax picker, the limit section, the configuration page and finally
// the table pop-up. Choosing the tax-table method after opening brings up the tax picker from
// here.
void SetWindowForMethod(Editor& ed) {
    DialogPtr d = ed.dialog;
    HideDialogItem(d, kJurisdiction);
    const SmallInt method = MethodEntry(ed);
    const SmallInt bit = MethodBitOfEntry(ed.isDeduction, method);
    // These methods work from a typed number: the fixed and the per-hour amount are in dollars,
    // the others in percent.
    if (bit == mwNormal || bit == mwPerHour || bit == mwGrossPercent || bit == mwFederalPercent ||
        bit == mwStatePercent || bit == mwNetPercent) {
        const bool dollars = bit == mwNormal || bit == mwPerHour;
        HideDialogItem(d, kTablePopup);
        utilities::SetDialogItemString(d, kUnitCaption, Str255(dollars ? "$" : "%"));
        ShowDialogItem(d, kUnitCaption);
        ShowField(ed, kAmountField, true);
        ShowLimitSection(ed, true);
    }
    if (IsCodeMethod(ed)) {
        utilities::SetDialogItemString(d, kJurisdiction, JurisdictionText(ed));
        ShowDialogItem(d, kJurisdiction);
    }
    if (ed.isDeduction && (IsCodeMethod(ed) || IsTableMethod(ed))) {
        // All entries are enabled first and locked again only for the types 1 to 5. An item being
        // opened with the table-file method is left unlocked, so that it keeps its method.
        for (SmallInt i = 1; i <= CountMenuItems(ed.menus.method); ++i) EnableMenuItem(ed.menus.method, i);
        const SmallInt type = TypeEntry(ed);
        if (type >= 1 && type <= 5 && !(ed.opening && IsTableMethod(ed))) ShowHideCalcOptions(ed, false);
    }
    if (IsCodeMethod(ed)) {
        // Nothing is asked while the editor opens, since the method is then only being shown and
        // not chosen.
        if (!ed.opening) {
            Str255 name;
            const LongInt chosen =
                RIVODADISUPPORT_GETRIVODADIID(ed.taxID, JurisdictionClass(ed), ed.isDeduction, name);
            // Tables that are not valid give no id: the item keeps its link.
            if (chosen > 0) ed.taxID = chosen;
            if (!name.empty()) SetFieldText(ed, kTitleField, name);
            utilities::SetDialogItemString(d, kJurisdiction, JurisdictionText(ed));
        }
        ShowLimitSection(ed, false);
        // When the tax allows its rate to be changed, the amount field shows that rate as a
        // percentage in place of the jurisdiction text. Otherwise there is nothing to type and the
        // field goes away.
        if (ed.taxID > 0 && RBTaxItemCanBeChanged(ed.taxID)) {
            utilities::SetDialogItemString(d, kUnitCaption, Str255("%"));
            ShowDialogItem(d, kUnitCaption);
            ed.rateShown = RIVODADISUPPORT_GETRIVODADIRATEFROMID(ed.taxID, ed.isDeduction);
            ed.rateShownSet = true;
            SetFieldText(ed, kAmountField, ed.rateShown);
            ShowField(ed, kAmountField, true);
            HideDialogItem(d, kJurisdiction);
        } else {
            HideDialogItem(d, kUnitCaption);
            ShowField(ed, kAmountField, false);
        }
    }
    if (IsTableMethod(ed)) {
        // A table file supplies the figures, so the amount and its unit are hidden, while a limit
        // can still be set.
        ShowLimitSection(ed, true);
        HideDialogItem(d, kUnitCaption);
        ShowField(ed, kAmountField, false);
    }
    if (ed.isDeduction && (IsCodeMethod(ed) || IsTableMethod(ed))) {
        // The page on show belongs to the earlier choice, so it is removed first and built again
        // only if the new choice needs one.
        RemoveConfigPage(ed);
        if (!ed.isNew) {
            // The older calculator's table of the jurisdiction.
            const SmallInt level = SmallInt(JurisdictionClass(ed));
            const SmallInt type = TypeEntry(ed);
            // In the shared menu the states start at entry 2, so entry 4 is state number 3. The
            // local menu has no federal entry in front and its value is used unchanged; federal is
            // number 0.
            const SmallInt number = type == kTypeState   ? SmallInt(Value(d, kTablePopup) - 1)
                                    : type == kTypeLocal ? Value(d, kTablePopup)
                                                         : SmallInt(0);
            if (TAXSERVERRUNTIME_TAXREQUIRESCONFIG(number, level)) {
                TAXSERVERRUNTIME_MAKETABLECURRENT(TAXSERVERRUNTIME_RETURNTAXHANDLE(number, level));
                // The page is filled from the loaded employee's configuration text, so it is shown
                // only when that employee has the item.
                if (ed.node) ShowConfigPage(ed);
            }
        }
    }
    Show(d, kTablePopup, IsTableMethod(ed));
    // Which menu belongs to the pop-up depends on both type and method, so it is attached again
    // after each change of the method.
    AttachTableMenu(ed);
    UseGround(ed);
    InvalWindowRect(ed.window(), &ed.methodArea);
}

// ---- The tax configuration page ----------------------------------------------------------

// The page's text field (its last item), or 0 when the page on show has none.
DialogItemIndex PageTextItem(const Editor& ed) {
    if (!ed.configShown || !ed.configRecord || CountDITL(ed.dialog) <= ed.itemCount) return 0;
    const SmallInt kind = (**ed.configRecord).rec.kind;
    return kind == 3 || kind == 4 || kind == 5 ? DialogItemIndex(0) : CountDITL(ed.dialog);
}

// Keys go to the page's text field: the editor's own field gives up its caret.
void TypeOnPage(Editor& ed) {
    const DialogItemIndex item = PageTextItem(ed);
    if (!item) return;
    if (ed.current && (**ed.current).te) TEDeactivate((**ed.current).te);
    SelectDialogItemText(ed.dialog, item, 0, 32767);
    ed.pageTyping = true;
}

// Keys go back to the editor's own fields.
void TypeInFields(Editor& ed) {
    // The page's field is deactivated even if keys were not going to it, since a page just built
    // may have made its text active. Without a page field only the editor's own caret is looked
    // after.
    if (PageTextItem(ed))
        if (TEHandle te = GetDialogTextEditHandle(ed.dialog)) TEDeactivate(te);
    if (!ed.pageTyping) return;
    ed.pageTyping = false;
    if (ed.current && (**ed.current).te) TEActivate((**ed.current).te);
}

// The page's text is an amount or a count the tax reads: read strictly, and
// what passes is written back in the one plain form the tax reads ("2000",
// "12.5"). A refused text is named and its page stays on show.
bool PageTextAccepted(Editor& ed) {
    const DialogItemIndex item = PageTextItem(ed);
    if (!item) return true;
    const Str255 text = utilities::DialogItemString(ed.dialog, item);
    // A number of allowances is a whole count with its own reading rules; the page's other texts
    // are read as amounts with up to two decimals.
    if ((**ed.configRecord).rec.value16 == kConfigAllowanceCount) {
        SmallInt count = 0;
        if (!diskutils::ReadAllowances(text, count)) {
            utilities::StopMessage(diskutils::AllowancesRefusedText(text));
            TypeOnPage(ed);
            Redraw(ed);
            return false;
        }
        utilities::SetDialogItemString(ed.dialog, item, Str255(std::to_string(count).c_str()));
        return true;
    }
    LongInt cents = 0;
    if (!utilities::ReadFieldNumber(text, 2, cents, 0)) {
        utilities::StopMessage(Str255("\"" + text.utf8() + "\" is not a number the tax can use.  Please type 0 or more, such as 2000 or 12.50."));
        TypeOnPage(ed);
        Redraw(ed);
        return false;
    }
    // Builds the shortest form from whole cents: 200000 gives "2000", 1250 gives "12.5" and 1205
    // gives "12.05". The tenths digit is written whenever there are cents, even as 0, or 12.05
    // would turn into 12.5.
    std::string plain = std::to_string(cents / 100);
    if (cents % 100 != 0) {
        plain += '.';
        plain += char('0' + cents % 100 / 10);
        if (cents % 10 != 0) plain += char('0' + cents % 10);
    }
    utilities::SetDialogItemString(ed.dialog, item, Str255(plain.c_str()));
    return true;
}

void RemoveConfigPage(Editor& ed) {
    if (!ed.configShown) return;
    // Only the items after the dialog's own are cut off. If the count has not grown there is
    // nothing to remove.
    if (CountDITL(ed.dialog) > ed.itemCount) ShortenDITL(ed.dialog, SmallInt(CountDITL(ed.dialog) - ed.itemCount));
    InvalWindowRect(ed.window(), &ed.configArea);
    // Cleared before TypeInFields is called, so that it finds no page text and touches only the
    // editor's own field; the page's items are already gone.
    ed.configShown = false;
    ed.configRecord = nullptr;
    TypeInFields(ed);
}

// The page of the records on show (TAXSERVERRUNTIME_FIRSTCONFIG), set from
// the loaded employee's configuration text, after the dialog's own items.
void ShowConfigPage(Editor& ed) {
    // Any page on show goes first, because the new one is appended directly after the dialog's own
    // items.
    RemoveConfigPage(ed);
    if (!TAXSERVERRUNTIME_FIRSTCONFIG) return;
    TAXSERVERRUNTIME_CLEARPAGESETTINGS();
    TAXSERVERRUNTIME_CONFIGSTRINGTODEFHANDLES(GLOBALVARIABLES_G_TAXCONFIGSTRING, TAXSERVERRUNTIME_FIRSTCONFIG);
    ed.configRecord = TAXSERVERRUNTIME_FIRSTCONFIG;
    TAXSERVERRUNTIME_SETUPCONFIGDIALOG(ed.dialog, ed.itemCount, ed.configRecord, TAXSERVERRUNTIME_FIRSTCONFIG,
                                       ed.configArea);
    // Judged by whether items were really added, so a setup that adds none counts as no page.
    ed.configShown = CountDITL(ed.dialog) > ed.itemCount;
    // A page with a text field takes the keys at once, as after a page turn:
    // its field shows selected, so typing replaces it without a click.
    TypeInFields(ed);
    TypeOnPage(ed);
    InvalWindowRect(ed.window(), &ed.configArea);
}

// The page of the tax-table item's variables: for the loaded employee or the
// new-employee settings, never for the company's definition.
void ShowTaxPage(Editor& ed) {
    if (ed.taxID <= 0 || ed.scope == kScopeCompany || ed.scope == kScopeCompanyAndNew) return;
    RemoveConfigPage(ed);
    RIVODADISUPPORT_CONVERTNEWRBCONFIGTOOLD(ed.taxID);
    ShowConfigPage(ed);
}

// An OK stores the page's values in the configuration text of the loaded
// employee's file (of "Default Stationery" for the new-employee settings).
void StoreConfigPage(Editor& ed) {
    // Without page items there is nothing to store. For the same reason the call must come before
    // Close: the values on show are still read from the dialog.
    if (CountDITL(ed.dialog) <= ed.itemCount) return;
    TAXSERVERRUNTIME_TSFORCECONFIGDOWNLOAD(ed.configRecord, ed.dialog);
    Str255 config = GLOBALVARIABLES_G_TAXCONFIGSTRING;
    TAXSERVERRUNTIME_DEFHANDLESTOCONFIGSTRING(config, TAXSERVERRUNTIME_FIRSTCONFIG);
    GLOBALVARIABLES_G_TAXCONFIGSTRING = config;
    if (!TAXSERVERRUNTIME_STORECONFIGSTRING(config, LoadedFileName(), EmployeeFolder()))
        utilities::StopMessage(Str255("The tax settings could not be saved in ") + utilities::Quoted(LoadedName()) +
                               Str255("."));
}

// The table/code/jurisdiction text of item 32's value.
Str255 TableText(const Editor& ed) {
    const SmallInt v = Value(ed.dialog, kTablePopup);
    const SmallInt type = TypeEntry(ed);
    Str255 text;
    if (ed.isDeduction && type == kTypeLocal) {
        NumToString(v, text);
        return text;
    }
    if (ed.isDeduction && (type == kTypeFederal || type == kTypeState)) {
        NumToString(v - 1, text);
        return text;
    }
    // Decided by the method word, not by the method pop-up, so Confirm sets the method bits before
    // it takes the text to be stored.
    const bool table = CARBONSUPPORT_BTST(ed.methodWord, mwTable);
    MenuRef m = table ? (ed.isDeduction ? ed.menus.m18003 : ed.menus.m18002)
                      : (ed.isDeduction ? ed.menus.m18002 : ed.menus.m18003);
    if (v < 1 || !m || !IsMenuItemEnabled(m, v)) return Str255();
    return MenuText(m, v);
}

// ---- Opening -------------------------------------------------------------------------------

void MakeMenus(Editor& ed) {
    EditorMenus& m = ed.menus;
    m.type = MakeMenu(ed.isDeduction ? kTypeMenuDeduction : kTypeMenuEmployer);
    m.method = MakeMenu(ed.isDeduction ? kMethodMenuDeduction : kMethodMenuEmployer);
    // The file menus are made here, whatever resources of those ids hold.
    m.m18002 = NewMenu(kMenu18002, Str255("Files"));
    m.m18003 = NewMenu(kMenu18003, Str255("Files"));
    InsertMenu(m.m18002, hierMenu);
    InsertMenu(m.m18003, hierMenu);
    const LongInt taxFolder = GLOBALVARIABLES_ALTVREFS[6], plugIns = GLOBALVARIABLES_ALTVREFS[5];
    // Both folders add to the same two menus. The placeholder for an empty menu is added only
    // after the loop, because the first folder may hold nothing while the second still has files.
    for (LongInt folder : {taxFolder, plugIns}) {
        V11VARIABLEEDITORS_FILLSCANMENU(folder, m.m18002, ed.isDeduction ? 2 : 5);
        V11VARIABLEEDITORS_FILLSCANMENU(folder, m.m18003, ed.isDeduction ? 1 : 6);
    }
    NoneInstalledWhenEmpty(m.m18002);
    NoneInstalledWhenEmpty(m.m18003);
    if (ed.isDeduction) {
        m.fedState = MakeMenu(kFedStateMenu);
        V11VARIABLEEDITORS_GETFEDSTATECODEZ(m.fedState);
        NoneInstalledWhenEmpty(m.fedState);
        m.local = MakeMenu(kLocalMenu);
        V11VARIABLEEDITORS_GETLOCALCODEZ(m.local);
        NoneInstalledWhenEmpty(m.local);
    }
    m.incomes = MakeMenu(kIncomesMenu);
    m.account1 = NewMenu(kAccountMenu1, Str255("Accounts"));
    InsertMenu(m.account1, hierMenu);
    if (!ed.isDeduction) {
        m.account2 = NewMenu(kAccountMenu2, Str255("Accounts"));
        InsertMenu(m.account2, hierMenu);
    }
    V11VARIABLEEDITORS_LOADACCOUNTINGLINKMENUS(m.account1, m.account2);
    for (MenuRef a : {m.account1, m.account2})
        if (a && CountMenuItems(a) == 0) AppendMenuItemText(a, Str255("None"));
    m.scope = NewMenu(kScopeMenu, Str255("Scope"));
    // The entries stand in the order of the scope values, because SetScope checks the entry whose
    // number is the scope. Entry 4 is renamed there to the loaded employee.
    for (const char* text : {"New employees", "Company and listed employees", "Company, listed and new employees",
                             "Current employee"})
        AppendMenuItemText(m.scope, Str255(text));
    InsertMenu(m.scope, hierMenu);
}

void DisposeMenus(Editor& ed) {
    EditorMenus& m = ed.menus;
    for (MenuRef* menu : {&m.type, &m.method, &m.scope, &m.account2, &m.account1, &m.incomes, &m.fedState, &m.m18003,
                          &m.m18002, &m.local})
        DisposeOwnMenu(*menu);
}

// Turns the working values into check marks and pop-up values. Type and method come first, because
// the functions called at the end read both from the controls; SetWindowForType may change the
// method, so it runs before SetWindowForMethod.
void SetPopupsAtOpening(Editor& ed) {
    DialogPtr d = ed.dialog;
    // Type.
    SmallInt typeEntry = 0;
    const SmallInt typeCount = CountMenuItems(ed.menus.type);
    // Entry e stands for bit e - 1, so bit 3 marks entry 4. When several bits are set all of them
    // are marked, and Attach takes the last one.
    for (SmallInt e = 1; e <= typeCount; ++e) CheckMenuItem(ed.menus.type, e, CARBONSUPPORT_BTST(ed.typeWord, e - 1));
    for (SmallInt e = 1; e <= typeCount; ++e)
        if (CARBONSUPPORT_BTST(ed.typeWord, e - 1)) typeEntry = e;
    if (typeEntry == 0) CheckOnly(ed.menus.type, kTypeMisc);
    Attach(d, kTypePopup, ed.menus.type);
    // Kept so that Confirm can tell whether the person changed the type.
    ed.openTypeEntry = TypeEntry(ed);
    // Method.
    CheckOnly(ed.menus.method, MethodEntryOfWord(ed.isDeduction, ed.methodWord));
    Attach(d, kMethodPopup, ed.menus.method);
    // Files and codes.
    for (MenuRef m : {ed.menus.m18003, ed.menus.m18002})
        for (SmallInt i = 1; m && i <= CountMenuItems(m); ++i)
            CheckMenuItem(m, i, !ed.table.empty() && EqualString(MenuText(m, i), ed.table, false, true));
    if (ed.isDeduction) {
        long jurisdiction = 0;
        // Tax deductions keep a jurisdiction number as their table text. A state stored as "3"
        // marks entry 4 of the shared menu, because entry 1 is federal; a local one stored as "3"
        // marks entry 3.
        StringToNum(ed.table, &jurisdiction);
        if (CARBONSUPPORT_BTST(ed.typeWord, dtFederal)) CheckOnly(ed.menus.fedState, 1);
        if (CARBONSUPPORT_BTST(ed.typeWord, dtState)) CheckOnly(ed.menus.fedState, SmallInt(jurisdiction + 1));
        if (CARBONSUPPORT_BTST(ed.typeWord, dtLocal)) CheckOnly(ed.menus.local, SmallInt(jurisdiction));
    }
    // Incomes and accounts.
    CheckOnly(ed.menus.incomes, CARBONSUPPORT_BTST(ed.methodWord, mwListNamesIncome) ? 2 : 1);
    Attach(d, kIncomesPopup, ed.menus.incomes);
    CheckOnly(ed.menus.account1, 1);
    Attach(d, kAccountPopup1, ed.menus.account1);
    if (ed.menus.account2) {
        CheckOnly(ed.menus.account2, 1);
        Attach(d, kAccountPopup2, ed.menus.account2);
    }
    if (!ed.isDeduction) {
        utilities::SetCheckBox(d, kNoShelterBox, CARBONSUPPORT_BTST(ed.methodWord, mwNoShelterReduces));
        utilities::SetCheckBox(d, kEveryIncomeBox, CARBONSUPPORT_BTST(ed.methodWord, mwEveryIncomeCounts));
    }
    SetWindowForType(ed);
    SetWindowForMethod(ed);
    AttachTableMenu(ed);
    SetCorrectTableListing(ed);
}

// The edit scope (menu 18009, whose pop-up stays hidden).
void SetScope(Editor& ed) {
    MenuRef m = ed.menus.scope;
    const Str255 loaded = LoadedName();
    const bool newSettings = EqualString(loaded, Str255(kNewEmployeeSettingsName), false, false);
    SetMenuItemText(m, 4, EqualString(loaded, Str255(kUntitledName), false, false) ? Str255("Current employee")
                                                                                   : loaded);
    if (ed.isNew) {
        ed.scope = kScopeCompanyAndNew;
        for (SmallInt i = 1; i <= CountMenuItems(m); ++i) DisableMenuItem(m, i);
    } else {
        ed.scope = newSettings ? kScopeNewEmployees : kScopeCompanyAndNew;
        if (!ed.node)
            DisableMenuItem(m, 4);
        else if (!newSettings)
            ed.scope = kScopeCurrentEmployee;
        // Editing for all employees overrides the choice of the loaded employee, but not of the
        // new-employee settings.
        if (V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES && !newSettings) ed.scope = kScopeCompanyAndNew;
    }
    CheckOnly(m, ed.scope);
    Attach(ed.dialog, kScopePopup, m);
    // The type belongs to the item's definition and not to an employee's setting, so it cannot be
    // changed when only one employee or the new-employee settings are edited.
    if (ed.scope == kScopeNewEmployees || ed.scope == kScopeCurrentEmployee)
        for (SmallInt i = 1; i <= CountMenuItems(ed.menus.type); ++i) DisableMenuItem(ed.menus.type, i);
    HideDialogItem(ed.dialog, kScopeCaption);
    HideDialogItem(ed.dialog, kScopePopup);
}

// HANDLEGLOBALLOCALSWAP(true): the employee's own values, the title shown only.
void HandleGlobalLocalSwap(Editor& ed) {
    if (BassTextHndl title = RCNFUTILS_RETURNTFIELD(ed.fields, kTitleField)) {
        (**title).displayKind = 2;
        TEDeactivate((**title).te);
        // Moves the caret on from the title. If the title is still the current field afterwards,
        // no other field could take it, and keys then have no field to go to.
        if (ed.current == title) RCNFUTILS_HANDLERCNFTAB(false, ed.current, ed.fields);
        if (ed.current == title) ed.current = nullptr;
    }
    if (!ed.node) return;
    const OtherRecord& rec = (**ed.node).rec;
    // The employee's own method, limit kind and amount replace those of the definition on screen.
    // The editor is still opening at this point, so setting the window for the method does not
    // bring up the tax picker.
    CheckOnly(ed.menus.method, MethodEntryOfWord(ed.isDeduction, rec.methodWord));
    Attach(ed.dialog, kMethodPopup, ed.menus.method);
    SetLimitRadios(ed, rec.methodWord);
    Str255 amount;
    UTILITIES_REALTOSTRING(rec.amount, amount, 5);
    SetFieldText(ed, kAmountField, amount);
    SetWindowForType(ed);
    SetWindowForMethod(ed);
}

// Reads the item and the lists; false (with the message shown) when the
// employee shown lacks the item.
bool ReadWorkingValues(Editor& ed) {
    const SmallInt kind = KindOf(ed.isDeduction);
    if (ed.isNew) {
        // A new item starts as a miscellaneous one with the normal method and an amount of 0.00.
        // No record is read for it, and its lists stay null.
        ed.typeWord = ed.isDeduction ? LongInt(1) << dtMisc : LongInt(1) << ctMisc;
        ed.methodWord = LongInt(1) << mwNormal | LongInt(1) << mwLimitOption | LongInt(1) << mwWageBase;
        ed.taxID = 0;
        ed.limit = 0.0;
        ed.amountText = Str255("0.00");
        ed.edit.openTypeWord = ed.typeWord;
        ed.edit.openMethodWord = ed.methodWord;
        ed.edit.openTaxID = -1;
        return true;
    }
    if (ReadItemRecord(kind, ed.itemIndex, ed.def) != noErr) return false;
    ed.node = FindNode(ed.isDeduction, ed.itemIndex);
    const Str255 loaded = LoadedName();
    // An employee with a name must already have the item, because there would be no setting to
    // edit. With the untitled employee loaded the definition itself is edited, and a missing
    // setting is accepted.
    if (!EqualString(loaded, Str255(kUntitledName), false, false) && !ed.node) {
        Str255 text("Please assign this item to \"");
        text += loaded;
        text += "\" by clicking the leftmost column before editing it.";
        utilities::StopMessage(text);
        return false;
    }
    if (ed.node) {
        // Method and limit come from the employee when there is a setting. Type, title, tax and
        // table are taken from the definition in both cases.
        ed.methodWord = (**ed.node).rec.methodWord;
        ed.limit = (**ed.node).rec.limitOrFactor;
        ed.employeeList = ReadList(LoadedFileName(), EmployeeFolder(), (**ed.node).rec.exemptionID);
        // The employee's tax configuration.
        GLOBALVARIABLES_G_TAXCONFIGSTRING = Str255();
        diskutils::EmployeeResFork fork(LoadedFileName(), EmployeeFolder(), fsRdPerm);
        if (fork.ok()) {
            fork.use();
            if (Handle h = Get1Resource(kTaxConfigResType, kEmployeeResID)) {
                const Size size = GetHandleSize(h);
                if (size > 0) {
                    // The resource holds a length byte followed by the text. The length is cut to
                    // what is really there: a length byte of 40 in a resource of 21 bytes gives 20
                    // characters.
                    const std::size_t n = std::min<std::size_t>(uint8_t((*h)[0]), std::size_t(size - 1));
                    GLOBALVARIABLES_G_TAXCONFIGSTRING = Str255::fromBytes(std::string(*h + 1, n));
                }
                ReleaseResource(h);
            }
        }
    } else {
        ed.methodWord = ed.def.methodWord;
        ed.limit = ed.def.limit;
    }
    ed.typeWord = ed.def.typeWord;
    ed.title = Str255(ed.def.title);
    ed.taxID = ed.def.taxTableID;
    UTILITIES_REALTOSTRING(ed.def.amount, ed.amountText, 5);
    ed.table = Str255(ed.def.fileName);
    ed.edit.openAmount = ed.def.amount;
    ed.edit.openLimit = ed.limit;
    ed.edit.openMethodWord = ed.methodWord;
    ed.edit.openTypeWord = ed.typeWord;
    ed.edit.openTaxID = ed.taxID;
    ed.edit.openTable = ed.table;
    // An id of 0 means the item has no exemption list. An id whose list cannot be read from the
    // item file is set to 0 as well.
    if (ed.def.exemptionListID != 0) {
        ed.companyList = ReadList(ItemFileNameOfKind(kind), ItemFolder(), ed.def.exemptionListID);
        if (!ed.companyList) ed.def.exemptionListID = 0;
        ed.newEmployeeList = ReadList(Str255(kDefaultStationeryName), EmployeeFolder(), ed.def.exemptionListID);
    }
    return true;
}

// ---- Drawing and events ----------------------------------------------------------------------

void DrawFields(Editor& ed) {
    for (BassTextHndl f = ed.fields; f; f = (**f).next) {
        if ((**f).hidden) continue;
        if ((**f).displayKind == 2 || (**f).displayKind == 3) {
            const Rect r = (**(**f).te).viewRect;
            TEUpdate(&r, (**f).te);
        } else {
            basstext::DrawField(f);
        }
    }
}

void DrawEditor(Editor& ed) {
    WindowPtr w = ed.window();
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(w);
    // Drawing between BeginUpdate and EndUpdate is limited to the area that needs it, and the area
    // then counts as drawn; without the pair the same update event would keep coming back.
    BeginUpdate(w);
    DrawDialog(ed.dialog);
    // The account pop-ups are shown for new items only, so their frame is drawn only then.
    if (ed.isNew) UTILITIES_FRAMERECT3D(ed.accountFrame);
    UTILITIES_FRAMERECT3D(ed.listFrame);
    MoveTo(ed.separators.left, ed.separators.top);
    UTILITIES_MYLINETO3D(ed.separators.left, ed.separators.bottom, ed.separators.left, ed.separators.top);
    if (ed.list) UTILITIES_UPDATESMALLLIST(ed.list);
    MYICONUTILS_UPDATEWINDOWICONS(w);
    DrawFields(ed);
    EndUpdate(w);
    SetPort(saved);
}

// Marks the whole window for the next update instead of drawing at once. Used after alerts and
// other dialogs have covered it. The window's port stays current.
void Redraw(Editor& ed) {
    UseGround(ed);
    Rect all{};
    GetWindowPortBounds(ed.window(), &all);
    InvalWindowRect(ed.window(), &all);
}

// Handles keys in order of priority: Return, Enter and the cancel keys work wherever the caret is,
// then the page's text field takes them if it has the focus, and last the editor's own current
// field. Only OK and Cancel are reported through item.
void HandleKey(Editor& ed, const EventRecord& ev, DialogItemIndex& item) {
    const uint8_t c = uint8_t(ev.message & charCodeMask);
    const bool shift = (ev.modifiers & shiftKey) != 0;
    if (c == kReturnCharCode || c == kEnterCharCode) {
        item = kOK;
        return;
    }
    // Escape and the Clear key send the same character code, so Clear has to be told apart here or
    // it would cancel the dialog.
    if ((c == kEscapeCharCode && !IsClearKey(ev)) || ((ev.modifiers & cmdKey) && (c == 'w' || c == 'W'))) {
        item = kCancel;
        return;
    }
    if (ed.pageTyping && PageTextItem(ed)) {
        // Command-A, C, X, V and Clear act on the page's field too.
        if ((ev.modifiers & cmdKey) || IsClearKey(ev)) {
            if (TEHandle te = GetDialogTextEditHandle(ed.dialog)) platform::TextFieldEditKey(te, ev);
            return;
        }
        // Tab leaves the page for the editor's own fields; where the editor
        // has none to take the focus, the page's field keeps it, its text
        // selected.
        if (c == kTabCharCode) {
            if (!RCNFUTILS_RETURNFIRSTAPPLICABLEFIELD(ed.fields)) {
                SelectDialogItemText(ed.dialog, PageTextItem(ed), 0, 32767);
                return;
            }
            // Gives the caret back to the editor's current field first; the tab then moves on from
            // there.
            TypeInFields(ed);
            RCNFUTILS_HANDLERCNFTAB(shift, ed.current, ed.fields);
            return;
        }
        const bool editing = c == kBackspaceCharCode || c == kLeftArrowCharCode || c == kRightArrowCharCode ||
                             c == kUpArrowCharCode || c == kDownArrowCharCode;
        const bool numeric = (c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-' || c == '+' || c == ' ';
        TEHandle te = GetDialogTextEditHandle(ed.dialog);
        // Counts the length without the selection, since typing replaces it. With 32 characters of
        // which 5 are selected the remainder is 27, and a digit is still accepted. Deleting and
        // the arrow keys work at any length.
        const bool full = te && (**te).teLength - ((**te).selEnd - (**te).selStart) >= 32;
        if (te && (editing || (numeric && !full))) TEKey(SmallInt(c), te);
        return;
    }
    if (!ed.current || (**ed.current).displayKind == 2 || (**ed.current).displayKind == 3) return;
    // Command-A, C, X, V and Clear act on the field; other Command keys do nothing.
    if ((ev.modifiers & cmdKey) || IsClearKey(ev)) {
        platform::TextFieldEditKey((**ed.current).te, ev);
        return;
    }
    if (c == kTabCharCode) {
        RCNFUTILS_HANDLERCNFTAB(shift, ed.current, ed.fields);
        return;
    }
    const bool editing = c == kBackspaceCharCode || c == kLeftArrowCharCode || c == kRightArrowCharCode ||
                         c == kUpArrowCharCode || c == kDownArrowCharCode;
    // Deleting and cursor keys go straight to the text; other characters must first pass the
    // field's own check.
    if (editing || RCNFUTILS_CHECKRCNFTEXT(ed.current, c, shift)) {
        TEKey(SmallInt(c), (**ed.current).te);
    }
}

// One event; the item hit (0 for none).
DialogItemIndex NextItem(Editor& ed) {
    EventRecord ev{};
    if (ed.current) TEIdle((**ed.current).te);
    platform::ServeMenusIn(ed.window(), {kEditMenuID, kMainEditMenuID});
    // Waits at most 15 ticks, a quarter of a second, so that TEIdle is called often enough for the
    // caret to blink.
    WaitNextEvent(everyEvent, &ev, 15, nullptr);
    if (HMHELPMANAGER_HMPROCESSEVENT(ev, ed.help)) return 0;
    WindowPtr own = ed.window();
    switch (ev.what) {
    case osEvt:
        if (((ev.message >> 24) & 0xFF) == suspendResumeMessage && (ev.message & resumeFlag))
            CARBONSUPPORT_MAKEMETHEFRONTPROCESS();
        return 0;
    case updateEvt:
        // Updates of other windows have to be served too; an update event left unhandled is
        // reported again and again and would keep other events waiting.
        if (EventWindow(ev) == own)
            DrawEditor(ed);
        else
            DotheUpdate(ev);
        return 0;
    case keyDown:
    case autoKey: {
        DialogItemIndex item = 0;
        GrafPtr saved = nullptr;
        GetPort(&saved);
        // The fields stand on white, whatever the dialog's ground.
        SetPortWindowPort(own);
        BackColor(whiteColor);
        HandleKey(ed, ev, item);
        RGBBackColor(&ed.ground);
        SetPort(saved);
        return item;
    }
    case mouseDown: {
        const bool editable = ed.current && (**ed.current).displayKind != 2 && (**ed.current).displayKind != 3;
        if (UTILITIES_HANDLEMMMDOWN(ev, ed.dialog, editable ? (**ed.current).te : nullptr)) return 0;
        SmallInt command = 0;
        Point where = ev.where;
        // The help icon stands in for the hidden help item, so its click is reported as that item.
        // Clicks on other icons are used up here.
        if (MYICONUTILS_CHECKICONCLICK(command, where, own)) return command == kHelpItem ? kHelpItem : 0;
        WindowPtr hitWindow = nullptr;
        // Clicks outside the content of the editor's own window are dropped, which keeps the
        // person in the dialog until OK or Cancel.
        if (FindWindow(ev.where, &hitWindow) != inContent || hitWindow != own) return 0;
        SetPortWindowPort(own);
        Point local = ev.where;
        GlobalToLocal(&local);
        const Rect table = platform::DialogItemRect(ed.dialog, kTablePopup);
        // The menu is attached just before the pop-up can open, so that it lists the entries of
        // the current type and method.
        if (PtInRect(local, &table)) AttachTableMenu(ed);
        // The text fields stand on white, and clicking in them may redraw text. Each way out of
        // the code below sets the window's own ground again.
        BackColor(whiteColor);
        if (const DialogItemIndex page = PageTextItem(ed)) {
            const Rect field = platform::DialogItemRect(ed.dialog, page);
            if (PtInRect(local, &field)) {
                TypeOnPage(ed);
                TEClick(local, (ev.modifiers & shiftKey) != 0, GetDialogTextEditHandle(ed.dialog));
                RGBBackColor(&ed.ground);
                return 0;
            }
        }
        const bool inField = RCNFUTILS_CHECKMDRCNF(ed.dialog, ev, ed.current, ed.fields);
        RGBBackColor(&ed.ground);
        if (inField) {
            // The click has already placed the caret in one of the editor's fields, so only the
            // page's field is left to be deactivated.
            if (ed.pageTyping) {
                ed.pageTyping = false;
                if (TEHandle te = GetDialogTextEditHandle(ed.dialog)) TEDeactivate(te);
            }
            return 0;
        }
        const Rect header = platform::DialogItemRect(ed.dialog, kListHeader);
        if (PtInRect(local, &header)) {
            ClickListHeader(ed, local);
            // The click is fully handled by now; HandleItem has no case for this item and ignores
            // it.
            return kListHeader;
        }
        break;
    }
    default: break;
    }
    DialogPtr which = nullptr;
    DialogItemIndex hit = 0;
    if (IsDialogEvent(&ev) && DialogSelect(&ev, &which, &hit) && which == ed.dialog) {
        if (hit > ed.itemCount) {  // the configuration page's own
            // Page items are numbered from the end of the dialog's own. With 44 own items, a hit
            // on item 46 has offset 2, the Next button.
            const DialogItemIndex offset = DialogItemIndex(hit - ed.itemCount);
            const bool turning = offset == 2 || offset == 3;  // Next, Previous
            // A text the tax cannot use keeps the page from turning, so it is corrected while its
            // field is still on show.
            if (turning && !PageTextAccepted(ed)) return 0;
            TAXSERVERRUNTIME_TSHANDLECONFIGDIALOG(ed.configRecord, hit, ed.configArea, ed.dialog, ed.itemCount);
            if (turning) {
                TypeInFields(ed);
                TypeOnPage(ed);  // a text page takes the keys at once
            }
            return 0;
        }
        return hit;
    }
    return 0;
}

// The radio buttons and the two limit bits change together, and at most one bit is set. For an
// upper or lower limit a further dialog asks for the figure first; if that is cancelled, buttons,
// bits and limit stay as they were.
void HandleLimitItem(Editor& ed, DialogItemIndex item) {
    DialogPtr d = ed.dialog;
    auto radios = [&](DialogItemIndex on) {
        for (DialogItemIndex i = kNoLimit; i <= kLowerLimit; ++i) SetValue(d, i, i == on ? 1 : 0);
    };
    if (item == kNoLimit || item == kNoLimitCaption) {
        radios(kNoLimit);
        SetBit(ed.methodWord, mwUpperLimit, false);
        SetBit(ed.methodWord, mwLowerLimit, false);
        return;
    }
    if (item == kUpperLimit || item == kUpperLimit + 3) {
        const SmallInt m = NEWUTILS_RETURNITEMSELECTED(ed.menus.method);
        // The method entries 2, 3 and 4 are passed on as percentages, so the amount field is then
        // understood as a rate.
        const bool percent = m == 2 || m == 3 || m == 4;
        // The dialog shows the limit the item's checks are figured on (the
        // tax tables' wage base of an item they compute); OK with that limit
        // left as shown keeps the item's own limit as it was.
        const double inForce = RivodadiItemLimit(ed.taxID, ed.isDeduction, ed.limit);
        double limit = inForce;
        if (V11VARIABLEEDITORS_NEWUPPERLIMIT(!ed.isDeduction, ed.methodWord, limit,
                                             UTILITIES_TOREAL(FieldText(ed, kAmountField)), percent, 0, 0)) {
            if (limit != inForce) ed.limit = limit;
            radios(kUpperLimit);
            SetBit(ed.methodWord, mwUpperLimit, true);
            SetBit(ed.methodWord, mwLowerLimit, false);
        }
    } else {
        if (V11VARIABLEEDITORS_NEWLOWERLIMIT(ed.methodWord, ed.limit, nullptr, nullptr, !ed.isDeduction)) {
            radios(kLowerLimit);
            SetBit(ed.methodWord, mwUpperLimit, false);
            SetBit(ed.methodWord, mwLowerLimit, true);
        }
    }
    // The limit dialog has covered part of the window. Choosing no limit opens no dialog and
    // returns before this.
    Redraw(ed);
}

void HandleItem(Editor& ed, DialogItemIndex item) {
    DialogPtr d = ed.dialog;
    switch (item) {
    case kHelpItem: {
        const SmallInt page = ed.isDeduction ? (ed.isNew ? kHelpNewDeduction : kHelpDeduction)
                                             : (ed.isNew ? kHelpNewEmployer : kHelpEmployer);
        hmhelp::ShowDialogHelp(ed.help, ed.window(), page);
        break;
    }
    case kTypePopup: {
        // Noted before SetWindowForType, which may force the tax-table method; afterwards it could
        // no longer be told whether the new type brought it in.
        const bool wasCodeMethod = IsCodeMethod(ed);
        CheckOnly(ed.menus.type, TypeEntry(ed));
        SetWindowForType(ed);
        SetCorrectTableListing(ed);
        AttachTableMenu(ed);
        // A type worked out by its tax that brings the tax-table method in
        // offers the taxes, as choosing that method does.
        if (IsCodeMethod(ed) && (!wasCodeMethod || ed.taxID <= 0)) SetWindowForMethod(ed);
        break;
    }
    case kMethodPopup:
        CheckOnly(ed.menus.method, MethodEntry(ed));
        SetWindowForMethod(ed);
        break;
    case kIncomesPopup: {
        const SmallInt entry = Value(d, kIncomesPopup);
        CheckOnly(ed.menus.incomes, entry);
        if (entry == 2) {
            // If the choice of incomes is not completed, the pop-up goes back to entry 1.
            if (!V11VARIABLEEDITORS_SELECTAPPLICABLEINCOME(ed.editList)) Choose(d, kIncomesPopup, ed.menus.incomes, 1);
        } else if (ed.editList) {
            // During the dialog this handle holds income entries only, so dropping it loses none
            // of the checks in the exemption list.
            DisposeHandle(ed.editList);
            ed.editList = nullptr;
        }
        break;
    }
    case kAccountPopup1:
    case kAccountPopup2:
        CheckOnly(item == kAccountPopup1 ? ed.menus.account1 : ed.menus.account2, Value(d, item));
        break;
    case kTablePopup: {
        MenuRef m = TableMenu(ed);
        CheckOnly(m, Value(d, kTablePopup));
        // HANDLETAXTABLECODEMENU: the older calculator's table is forgotten and
        // the tax's page built again.
        if (ed.node) RemoveConfigPage(ed);
        TAXSERVERRUNTIME_MAKETABLECURRENT(nullptr);
        ShowTaxPage(ed);
        const SmallInt type = TypeEntry(ed);
        if (ed.isDeduction && (type == kTypeFederal || type == kTypeState || type == kTypeLocal)) {
            // For a tax deduction the name of the jurisdiction chosen becomes the title. If the
            // caret is in the title, the new text is selected so that it can be typed over at
            // once.
            SetFieldText(ed, kTitleField, MenuText(m, Value(d, kTablePopup)));
            if (ed.current == RCNFUTILS_RETURNTFIELD(ed.fields, kTitleField)) Activate(ed.current);
        }
        break;
    }
    case kNoLimit:
    case kUpperLimit:
    case kLowerLimit:
    case kNoLimitCaption:
    case kUpperLimit + 3:
    case kLowerLimitCaption: HandleLimitItem(ed, item); break;
    case kNoShelterBox:
    case kEveryIncomeBox: utilities::ToggleCheckBox(d, item); break;
    // Each caption directly follows its check box, so the item before it is the one to toggle.
    case kNoShelterCaption:
    case kEveryIncomeCaption: utilities::ToggleCheckBox(d, DialogItemIndex(item - 1)); break;
    case kExemptionList: ClickExemptionList(ed); break;
    default: break;
    }
}

// The checked rows before packing (new pension and flex items, the own row).
void CompleteRows(Editor& ed) {
    const SmallInt type = TypeEntry(ed);
    if (ed.isNew && type == kTypeAllRows)
        for (SmallInt row = 0; row < RowCount(ed.list); ++row) SetRowChecked(ed.list, row, true);
    if (ed.isNew && type == kTypePension) {
        const SmallInt count = CountItemRecords(kItemDeduction);
        for (SmallInt i = 0; i < count && i < ed.deductionRows; ++i) {
            IncWithRec rec{};
            if (ReadItemRecord(kItemDeduction, i, rec) != noErr) break;
            if (CARBONSUPPORT_BTST(rec.typeWord, dtFederal) || CARBONSUPPORT_BTST(rec.typeWord, dtState) ||
                CARBONSUPPORT_BTST(rec.typeWord, dtLocal))
                SetRowChecked(ed.list, i, true);
        }
    }
    // Comes last, so that an item never names itself, whatever was checked before.
    if (OwnRow(ed) >= 0) SetRowChecked(ed.list, OwnRow(ed), false);
}

// The OK: false when the dialog goes on.
// Whether OK would newly give the item the tax-table method with nothing to
// work it out by: no tax chosen and no older calculator's table for its
// jurisdiction (the table the calculation would look up, CalcCodeSegTable).
bool NeedsATaxChosen(Editor& ed) {
    if (!IsCodeMethod(ed) || ed.taxID > 0) return false;
    // Only a new item or one whose type or method was changed is held back; an existing one left
    // alone can still be confirmed without a tax.
    const bool changed = ed.isNew || TypeEntry(ed) != ed.openTypeEntry ||
                         MethodEntry(ed) != MethodEntryOfWord(ed.isDeduction, ed.edit.openMethodWord);
    if (!changed) return false;
    long number = 0;
    StringToNum(TableText(ed), &number);
    const SmallInt type = TypeEntry(ed);
    const SmallInt level = type == 1 ? 1 : type == 5 ? 3 : 2;
    // The range is tested before the number is narrowed to 16 bits; otherwise 65537 would turn
    // into 1 and find the table of another jurisdiction.
    return number < INT16_MIN || number > INT16_MAX || !TAXSERVERRUNTIME_RETURNTAXHANDLE(SmallInt(number), level);
}

// First checks everything that can be refused: title, amounts, tax and the question about the
// employee list. Only then are the rows packed and the words rebuilt into the Edit for StoreEdit.
// False leaves the dialog open.
bool Confirm(Editor& ed) {
    DialogPtr d = ed.dialog;
    const Str255 title = FieldText(ed, kTitleField);
    // An unchanged title is not checked again. Case and accents count in the comparison, so
    // changing only a capital letter has it checked.
    if (ed.isNew || !EqualString(title, ed.title, true, true)) {
        if (!V11VARIABLEEDITORS_TITLEOK(title, ed.row)) {
            Redraw(ed);
            return false;
        }
    }
    // The amounts are read strictly before anything is asked or written; a
    // field refused is named and the dialog stays open.
    for (const auto& [field, name] : {std::pair{kAmountField, "amount"}, {kAdvanceField, "advance limit"}}) {
        // The advance limit is read only for an advance deduction; for other items its field is
        // hidden, and a refusal would name something the person cannot see.
        if (field == kAdvanceField && !(ed.isDeduction && TypeEntry(ed) == kTypeAdvance)) continue;
        const Str255 text = FieldText(ed, field);
        if (utilities::FieldInRange(text, 0, 0.0, utilities::kLargestTypedAmount)) continue;
        utilities::StopMessage(utilities::NumberRefusedText(name, text, 0.0, utilities::kLargestTypedAmount, 0));
        rcnfutils::SelectWholeField(ed.fields, field, ed.current);
        Redraw(ed);
        return false;
    }
    if (NeedsATaxChosen(ed)) {
        utilities::StopMessage(Str255("No tax is chosen for ") + utilities::Quoted(title) +
                               Str255(", so it would come to 0.00 on every check.  Choose its type again to pick "
                                      "its tax, choose another method, or press Cancel to leave the item as it "
                                      "was."));
        Redraw(ed);
        return false;
    }
    Edit& e = ed.edit;
    e.employeeList = Str255(TheDefaults().fileNames[kFileEmployeeList]);
    // A company-wide change to an existing item also asks which employee list to update and
    // whether new employees are included. Declining returns to the dialog. The list chosen becomes
    // the default only until the editor closes.
    if (ed.scope == kScopeCompanyAndNew && !ed.isNew) {
        const bool changed = TypeEntry(ed) != ed.openTypeEntry || !EqualString(title, ed.title, false, false);
        bool includeNew = true;
        Str255 listName = e.employeeList;
        if (!V11VARIABLEEDITORS_RETURNUPDATELIST(listName, includeNew, changed, title)) {
            Redraw(ed);
            return false;
        }
        e.updateAll = true;
        e.employeeList = listName;
        TheDefaults().fileNames[kFileEmployeeList] = PStr<33>(listName);
        // Without the new employees the scope shrinks to the company and the listed employees.
        if (!includeNew) ed.scope = kScopeCompany;
    }

    LSetDrawingMode(false, ed.list);
    // Packing turns row numbers into item positions, so the own row must be in its place. With it
    // out, every item after it would be stored one position too low.
    PutOwnRowBack(ed);
    CompleteRows(ed);
    // The rate is written only if its text differs from what was shown, so opening and confirming
    // does not store a rounded copy of it.
    if (ed.rateShownSet && !EqualString(FieldText(ed, kAmountField), ed.rateShown, true, true))
        RIVODADISUPPORT_SETRIVODADIRATEFORID(ed.taxID, ed.isDeduction, UTILITIES_TOREAL(FieldText(ed, kAmountField)));
    ed.editList = BITCHECKER_PACKITEMLISTHANDLE(ed.list, ed.editList, false);
    TakeOwnRowOut(ed);
    LSetDrawingMode(true, ed.list);

    e.title = title;
    e.amount = UTILITIES_TOREAL(FieldText(ed, kAmountField));
    if (ed.isDeduction && TypeEntry(ed) == kTypeAdvance) ed.limit = UTILITIES_TOREAL(FieldText(ed, kAdvanceField));

    // The type and method words.
    for (SmallInt bit = 0; bit <= (ed.isDeduction ? SmallInt(dtLastBit) : SmallInt(ctLastBit)); ++bit) SetBit(ed.typeWord, bit, false);
    if (TypeEntry(ed) >= 1) SetBit(ed.typeWord, SmallInt(TypeEntry(ed) - 1), true);
    // Only the method bits are cleared. The limit bits set by HandleLimitItem and the other
    // options in the word stay as they are.
    for (SmallInt bit : {mwNormal, mwGrossPercent, mwFederalPercent, mwStatePercent, mwTable, mwCode, mwPerHour,
                         mwNetPercent})
        SetBit(ed.methodWord, bit, false);
    if (const SmallInt bit = MethodBitOfEntry(ed.isDeduction, MethodEntry(ed)); bit >= 0)
        SetBit(ed.methodWord, bit, true);
    // The two check boxes are hidden for deductions, so their bits are taken from the dialog for
    // employer-paid items only.
    if (!ed.isDeduction) {
        SetBit(ed.methodWord, mwNoShelterReduces, utilities::CheckBoxOn(d, kNoShelterBox));
        SetBit(ed.methodWord, mwEveryIncomeCounts, utilities::CheckBoxOn(d, kEveryIncomeBox));
    }
    // Follows what the packed list really contains, not what the incomes pop-up shows.
    SetBit(ed.methodWord, mwListNamesIncome, BITCHECKER_INCLUDESINCOME(ed.editList));

    e.isDeduction = ed.isDeduction;
    e.itemIndex = ed.itemIndex;
    e.scope = ed.scope;
    e.limit = ed.limit;
    e.typeWord = ed.typeWord;
    e.methodWord = ed.methodWord;
    e.taxID = ed.taxID;
    e.table = TableText(ed);
    // The handle is shared, not copied, and Close disposes it, so the edit must be stored before
    // the editor is closed.
    e.exemptions = ed.editList;
    if (ed.isNew) {
        const SmallInt a1 = Value(d, kAccountPopup1), a2 = Value(d, kAccountPopup2);
        // The first two entries of the account menus stand for no account, so a link is taken only
        // from entry 3 on.
        if (a1 > 2) e.account1 = MenuText(ed.menus.account1, a1);
        if (ed.menus.account2 && a2 > 2) e.account2 = MenuText(ed.menus.account2, a2);
    }
    return true;
}

// Also used when opening fails halfway, so it accepts whatever does not exist yet. Fields and
// icons go before the dialog whose window they belong to, and the menus after it, since its pop-up
// controls refer to them until then.
void Close(Editor& ed) {
    for (Handle* h : {&ed.employeeList, &ed.editList, &ed.companyList, &ed.newEmployeeList}) {
        if (*h) DisposeHandle(*h);
        *h = nullptr;
    }
    RCNFUTILS_KILLRCNFS(ed.fields);
    ed.fields = ed.current = nullptr;
    if (ed.dialog) {
        MYICONUTILS_KILLICONS(ed.window());
        DisposeDialog(ed.dialog);
        ed.dialog = nullptr;
    }
    TAXSERVERRUNTIME_CLEARPAGESETTINGS();
    DisposeMenus(ed);
}

// The chart-of-accounts question of a new item: with an accounting link
// installed and no chart imported, the person is offered the import, and is
// reminded where to link the item later when the chart does not come.
void AskForChartOfAccounts() {
    const char* program = nullptr;
    const char* menu = nullptr;
    switch (GLOBALVARIABLES_MENULINKTO) {
    case 1:
        program = "Brovik";
        menu = "Brovik\u00AE menu";
        break;
    case 2:
        program = "Foresight";
        menu = "Foresight menu";
        break;
    case 3:
        program = "QuickBooks";
        menu = "QuickBooks\u00AE menu";
        break;
    // Without an accounting link there is nothing to import, and the new item's editor opens
    // without a question.
    default: return;
    }
    FInfo info{};
    // The chart list is a file in the employee folder; if its information can be read, a chart has
    // been imported already.
    if (CARBONSUPPORT_GETFINFO(Str255("Link Chart List"), EmployeeFolder(), &info) == noErr) return;
    Str255 question("You need to import your ");
    question += program;
    question += " chart of accounts in order to link up this new item.  Do you want to import the file now?";
    bool imported = false;
    if (utilities::AskQuestion(question)) {
        // Only a failed QuickBooks import is followed by the note below.
        ListHandle none = nullptr;
        switch (GLOBALVARIABLES_MENULINKTO) {
        case 1:
            ReadBrovikList(none, nullptr, false, 0);
            imported = true;
            break;
        case 2:
            ReadForesightList(none, nullptr, false);
            imported = true;
            break;
        default: imported = ReadQuickBooksList(none, nullptr, false); break;
        }
    }
    if (imported) return;
    Str255 note("If you plan on linking this program with ");
    note += program;
    note += ", remember to add a link later in the \"Send/Post Payroll\" screen (";
    note += menu;
    note += ").";
    utilities::MessageAlert(utilities::MessageIcon::Caution, note);
}

}  // namespace

// Runs the editor from opening to close. A negative itemIndex asks for a new item. True means the
// edit was confirmed and handed to StoreEdit, and itemIndex then holds the index from the edit; on
// Cancel or a failure to open the result is false and itemIndex is unchanged.
bool V11VARIABLEEDITORS_V11EDITDEDUCTIONCONTRIBUTION(SmallInt& itemIndex, bool isDeduction, VERecInMemHndl row,
                                                     VERecInMemHndl listHead) {
    Editor ed;
    ed.isDeduction = isDeduction;
    ed.itemIndex = itemIndex;
    ed.isNew = itemIndex < 0;
    ed.row = row;
    if (ed.isNew) AskForChartOfAccounts();
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    // Done before the dialog exists, so an item that cannot be edited ends here without a window
    // appearing.
    if (!ReadWorkingValues(ed)) {
        Close(ed);
        return false;
    }

    TAXSERVERRUNTIME_CLEARPAGESETTINGS();
    ed.dialog = GetNewDialog(isDeduction ? kDeductionDialog : kEmployerDialog, nullptr, kFirstWindowOfClass);
    if (!ed.dialog) {
        Close(ed);
        return false;
    }
    SetDialogDefaultItem(ed.dialog, kOK);
    // Counted before any configuration page can be added; a later count could include page items.
    ed.itemCount = CountDITL(ed.dialog);
    HideDialogItem(ed.dialog, kHelpItem);
    MYICONUTILS_LOADICONSUBSTITUTENORESOURCE(ed.dialog, kHelpIconFamily, kHelpIconItem, Str255(), kHelpItem);
    SetWTitle(ed.window(), Str255(ed.isNew ? (isDeduction ? "New Deduction" : "New Employer Paid")
                                           : (isDeduction ? "Edit Deduction" : "Edit Employer Paid")));
    if (!ed.isNew)
        for (DialogItemIndex i : {kAccountPopup1, kAccountPopup2, kAccountCaption1, kAccountCaption2,
                                  kAccountCaption3, kAccountFrame})
            HideDialogItem(ed.dialog, i);
    if (isDeduction) {
        HideDialogItem(ed.dialog, kAccountPopup2);
        HideDialogItem(ed.dialog, kAccountCaption3);
        for (DialogItemIndex i = kNoShelterBox; i <= kEveryIncomeCaption; ++i) HideDialogItem(ed.dialog, i);
    }
    SetPortWindowPort(ed.window());
    // The back colour is read from the current port, which is why the window's port is set first.
    // Erasing and the return from white both depend on this colour.
    GetBackColor(&ed.ground);
    if (!MakeFields(ed)) {
        Close(ed);
        SetPort(savedPort);
        return false;
    }
    ed.methodArea = platform::DialogItemRect(ed.dialog, kMethodArea);
    ed.separators = platform::DialogItemRect(ed.dialog, kSeparators);
    HideDialogItem(ed.dialog, kMethodArea);
    HideDialogItem(ed.dialog, kSeparators);
    // The menus must exist before the scope is set. The scope in turn is settled before the
    // exemption list is made, because it decides which list supplies the checks.
    MakeMenus(ed);
    SetScope(ed);
    SetPopupsAtOpening(ed);
    ed.accountFrame = platform::DialogItemRect(ed.dialog, kAccountFrame);
    ed.listFrame = platform::DialogItemRect(ed.dialog, kListFrame);
    HideDialogItem(ed.dialog, kAccountFrame);
    HideDialogItem(ed.dialog, kListFrame);
    if (!MakeExemptionList(ed)) {
        utilities::StopMessage(Str255("List creation failure!"));
        Close(ed);
        SetPort(savedPort);
        return false;
    }
    SetLimitRadios(ed, ed.methodWord);
    SetCorrectTableListing(ed);
    ed.help = hmhelp::OpenDialogHelp(ed.window());
    ShowWindow(ed.window());
    SelectWindow(ed.window());
    UTILITIES_SETUPMM(ed.dialog);
    // Overlays the employee's values while the editor still counts as opening, so the item's
    // method is shown without asking for a tax.
    if (ed.scope == kScopeCurrentEmployee || ed.scope == kScopeNewEmployees) HandleGlobalLocalSwap(ed);
    ShowTaxPage(ed);
    Activate(ed.current);
    // From here on a change of type or method is the person's own choice and may bring up the tax
    // picker.
    ed.opening = false;

    // The list in use comes back when the editor closes, whichever list the
    // update question chose.
    const PStr<33> listInUse = TheDefaults().fileNames[kFileEmployeeList];
    bool ok = false;
    for (;;) {
        const DialogItemIndex item = NextItem(ed);
        if (item == kCancel) break;
        if (item == kOK) {
            // The page's text is checked first, so Confirm does not start changing the working
            // values while a configuration text is still refused.
            if (PageTextAccepted(ed) && Confirm(ed)) {
                ok = true;
                break;
            }
            continue;
        }
        if (item != 0) HandleItem(ed, item);
    }
    HMHELPMANAGER_HMSHUTDOWN(ed.help);
    if (ok) {
        // The order is fixed: StoreEdit uses the list handle that Close disposes, and
        // StoreConfigPage reads the page from the dialog that Close removes.
        StoreEdit(ed.edit, row, listHead);
        itemIndex = ed.edit.itemIndex;
        StoreConfigPage(ed);
    }
    Close(ed);
    TheDefaults().fileNames[kFileEmployeeList] = listInUse;
    SetPort(savedPort);
    return ok;
}
