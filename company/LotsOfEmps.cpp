/*
 * Lets the user find an employee by ID, SSN or name, and cut the employee list down to a chosen
 * subset. Both halves meet in the current employee-list file name of TheDefaults(): the subset
 * dialog writes a new list file and makes it current, and the find index is built from whichever
 * list is current. LOTSOFEMPS_SETUPLOTSOFEMPS therefore runs the subset dialog, when wanted,
 * before it builds the index. The find dialog is made once, kept hidden in
 * GLOBALVARIABLES_LOTSOFEMPSDATA between searches, and let go by LOTSOFEMPS_DISPOSE.
 */
#include "company/LotsOfEmps.h"

#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "company/DiskUtils.h"
#include "company/EZEntryEditor.h"
#include "company/MultiMainDLogs.h"
#include "platform/Controls.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Sound.h"
#include "platform/Windows.h"
#include "storage/MoreUtilities.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"

// Holds the find dialog, its two menus and the index. The position of an entry in the index is the
// result of a find, so entries must stay in the order of the list file.
LotsOfEmpsRec GLOBALVARIABLES_LOTSOFEMPSDATA;

namespace {

constexpr SmallInt kSubsetDialog = 9411;
constexpr SmallInt kFindDialog = 9412;
constexpr SmallInt kFieldMenuID = 9414;
constexpr SmallInt kMatchMenuID = 9415;
constexpr char kBullet = char(0xA5);

// Items of the find dialog.
enum : DialogItemIndex { kFindOK = 1, kFindCancel = 2, kFindField = 4, kFindMatch = 5, kFindText = 6 };
// Field choices of the find dialog's menu 9414.
enum : SmallInt { kFindByID = 1, kFindBySSN = 2, kFindByName = 3 };
// Items of the subset dialog.
enum : DialogItemIndex {
    kSubsetOK = 1,
    kSubsetTickAll = 2,
    kSubsetUntickAll = 3,
    kSubsetHidden = 4,
    kSubsetList = 6,
    kSubsetUntickTerminated = 7,
};
// The employee-lists menu among GLOBALVARIABLES_NEWP7MENUS.
constexpr int kListsMenuEntry = 14;
// First byte of column 0 in a subset row that is unticked. A ticked row holds the plain name, so
// this byte must come off before the text is used as a name.
constexpr uint8_t kLeftOut = 13;

LongInt EmployeesFolder() { return GLOBALVARIABLES_ALTVREFS[1]; }

// Takes its argument by value, so the caller's string keeps its case. Passing false makes
// UpperString drop diacritical marks as well, so accented and plain letters compare equal.
Str255 Capitals(Str255 s) {
    UpperString(s, false);
    return s;
}

// The master record of an employee file, or false.
bool ReadMaster(const Str255& name, NewRecord& rec) {
    FSSpec spec;
    SmallInt ref = 0;
    if (DISKUTILS_EMPLOYEEFILESPEC(name, EmployeesFolder(), &spec) != noErr) return false;
    if (FSpOpenDF(&spec, fsRdPerm, &ref) != noErr) return false;
    LongInt n = sizeof rec;
    const OSErr err = PAYROLLVARIABLES_ADJREAD(ref, &n, &rec, Str255("NewRecord"));
    // Closed before the result is judged, so a failed or short read does not leave the fork open.
    FSClose(ref);
    return err == noErr && n == LongInt(sizeof rec);
}

ControlHandle ItemControl(DialogPtr dialog, DialogItemIndex item) {
    ControlHandle control = nullptr;
    GetDialogItemAsControl(dialog, item, &control);
    return control;
}

// A pop-up item of the find dialog on its menu, bullet on the first item.
void AttachPopup(DialogPtr dialog, DialogItemIndex item, MenuRef menu) {
    ControlHandle control = ItemControl(dialog, item);
    if (!control || !menu) return;
    SetControlPopupMenuHandle(control, menu);
    // The maximum is raised before the value is set, since a control keeps its value within its
    // range.
    SetControlMaximum(control, CountMenuItems(menu));
    SetItemMark(menu, 1, kBullet);
    SetControlValue(control, 1);
}

SmallInt PopupValue(DialogPtr dialog, DialogItemIndex item) {
    ControlHandle control = ItemControl(dialog, item);
    // A missing control counts as the first choice, which means find by ID in the field menu and
    // exact in the match menu.
    return control ? GetControlValue(control) : SmallInt(1);
}

// Whether an entry of the find index matches the search text (in capitals).
bool Matches(const FindEntry& e, SmallInt field, bool exact, const Str255& search) {
    // An ID is compared whole, whatever the match menu says. The search text is cut to 32 bytes
    // first, so a longer entry is compared by its first 32 bytes.
    if (field == kFindByID) {
        Str255 cut = search;
        if (cut.size() > 32) cut = Str255::fromBytes(std::string(cut.bytes()).substr(0, 32));
        return Str255(e.idNumber) == cut;
    }
    const Str255 text(field == kFindBySSN ? Str255(e.ssn) : Str255(e.name));
    if (exact) return Capitals(text) == search;
    return LOTSOFEMPS_STRINGMATCHES(text, search);
}

std::string CellText(ListHandle list, Cell cell) {
    char buffer[256];
    // On entry len tells LGetCell how much room the buffer has; on return it is the length of the
    // cell's text, 0 for an empty cell.
    SmallInt len = sizeof buffer;
    LGetCell(buffer, &len, cell, list);
    return std::string(buffer, std::size_t(len > 0 ? len : 0));
}

void SetCellText(ListHandle list, Cell cell, const std::string& text) {
    LSetCell(text.data(), SmallInt(text.size()), cell, list);
}

// Sets the tick rather than flipping it, so repeating a call changes nothing. Unticking "Ann"
// stores byte 13 followed by "Ann"; ticking it again removes that one byte and leaves "Ann".
void Tick(ListHandle list, SmallInt row, bool on) {
    std::string text = CellText(list, Cell{row, 0});
    const bool off = !text.empty() && uint8_t(text[0]) == kLeftOut;
    if (on && off) text.erase(0, 1);
    if (!on && !off) text.insert(text.begin(), char(kLeftOut));
    SetCellText(list, Cell{row, 0}, text);
}

// Writes "Modified Master List" anew with the ticked rows; true when it existed before.
bool WriteSubset(ListHandle list, const std::vector<EZEntryRec>& master) {
    const Str255 name(kModifiedMasterListName);
    const LongInt folder = EmployeesFolder();
    FInfo info{};
    // Asked before anything is written, because after the rename the file is there either way and
    // the caller could not tell a first subset from a later one.
    const bool existed = CARBONSUPPORT_GETFINFO(name, folder, &info) == noErr;
    // The new list is written beside the old one and takes its place when whole.
    const Str255 scratch("Modified Master List.new");
    // Clears away a scratch file left by an earlier run that stopped midway; the result is ignored
    // because normally there is none.
    CARBONSUPPORT_FSDELETE(scratch, folder);
    if (KeepTheErr(CARBONSUPPORT_CREATE(scratch, folder, kEmployeeListCreator, kEmployeeListFileType)) != noErr)
        return existed;
    SmallInt ref = 0;
    OSErr err = KeepTheErr(CARBONSUPPORT_FSOPEN(scratch, folder, &ref));
    if (err == noErr) {
        for (SmallInt row = 0; row < LRowCount(list) && err == noErr; ++row) {
            const std::string text = CellText(list, Cell{row, 0});
            if (!text.empty() && uint8_t(text[0]) == kLeftOut) continue;
            EZEntryRec e{};
            e.name = PStr<32>(Str255::fromBytes(text.substr(0, 32)));
            // A row beyond the end of master has no dirID to copy and gets the employees folder
            // instead.
            e.dirID = std::size_t(row) < master.size() ? master[std::size_t(row)].dirID : folder;
            LongInt count = sizeof e;
            err = KeepTheErr(PAYROLLVARIABLES_ADJWRITE(ref, &count, &e, Str255("EZEntryRec")));
        }
        const OSErr closed = FSClose(ref);
        // A failed close counts as a failed write, so the scratch file is dropped below, but it
        // does not replace an earlier write error.
        if (err == noErr) err = KeepTheErr(closed);
    }
    if (err != noErr) {
        CARBONSUPPORT_FSDELETE(scratch, folder);
        return existed;
    }
    CARBONSUPPORT_FSDELETE(name, folder);
    KeepTheErr(CARBONSUPPORT_RENAME(scratch, folder, name));
    return existed;
}

// The registry record and the lists menu item of a new "Modified Master List".
void RegisterSubset() {
    if (MenuRef menu = GLOBALVARIABLES_NEWP7MENUS[kListsMenuEntry]) {
        // AppendMenu interprets characters such as "/" and "(" in its text, while SetMenuItemText
        // takes the text literally. So a placeholder is appended and then given the real name.
        AppendMenu(menu, Str255("deruvud"));
        SetMenuItemText(menu, CountMenuItems(menu), Str255(kModifiedMasterListName));
    }
    const LongInt defaults = GLOBALVARIABLES_ALTVREFS[0];
    // The result is not checked, since the file usually exists already; whether it can be opened
    // on the next lines is what decides.
    CARBONSUPPORT_CREATE(kPayrollListsName, defaults, kEmployeeListCreator, kPayrollListsNewFileType);
    SmallInt ref = 0;
    if (KeepTheErr(CARBONSUPPORT_FSOPEN(kPayrollListsName, defaults, &ref)) != noErr) return;
    FileDefaults rec{};
    rec.name = PStr<32>(kModifiedMasterListName);
    rec.dirID = 0;
    rec.flag = true;
    rec.kind = kListedEmployeeList;
    LongInt count = sizeof rec;
    // After the last whole record: a torn tail is never a record's start.
    if (KeepTheErr(SetMarkForAppend(ref, LongInt(sizeof rec), "The file \"" + Str255(kPayrollListsName).utf8() + "\"")) ==
        noErr)
        KeepTheErr(PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("FileDefaults")));
    KeepTheErr(FSClose(ref));
}

// The find index built anew from the current list file and the employee
// files it names, so that a find sees every save, deletion and rename.
void RebuildFindIndex() {
    LotsOfEmpsRec& data = GLOBALVARIABLES_LOTSOFEMPSDATA;
    // Cleared first, so with no defaults or an unreadable list the index is empty and a find
    // matches nothing.
    data.entries.clear();
    if (!GLOBALVARIABLES_THEDEFAULTS) return;
    std::vector<EZEntryRec> list;
    if (!EZReadList(Str255(TheDefaults().fileNames[kFileEmployeeList]), list)) return;
    // Only read meanwhile: the folder is checked once, each name looked up once.
    const platform::LookupsOfOneRun lookups;
    for (const EZEntryRec& e : list) {
        // An entry whose file cannot be read keeps its place, with its name only.
        FindEntry entry{};
        NewRecord rec{};
        if (ReadMaster(Str255(e.name), rec)) {
            entry.name = rec.name;
            entry.ssn = rec.ssn;
            entry.idNumber = rec.idNumber;
        } else {
            entry.name = PStr<40>(Str255(e.name));
        }
        data.entries.push_back(entry);
    }
}

}  // namespace

// Finds pattern anywhere in s, ignoring case: "smi" matches "John Smith". An empty pattern is
// refused explicitly, because std::string::find would report it in every string.
bool LOTSOFEMPS_STRINGMATCHES(const Str255& s, const Str255& pattern) {
    if (pattern.empty()) return false;
    const std::string hay(Capitals(s).bytes());
    const std::string needle(Capitals(pattern).bytes());
    return hay.find(needle) != std::string::npos;
}

void LOTSOFEMPS_SETUPLOTSOFEMPS(bool create, bool offerSubset) {
    LotsOfEmpsRec& data = GLOBALVARIABLES_LOTSOFEMPSDATA;
    // The dialog is built at most once; later calls keep the existing one and only renew the
    // index.
    if (create && !data.findDialog) {
        data.findDialog = GetNewDialog(kFindDialog, nullptr, kFirstWindowOfClass);
        if (data.findDialog) {
            HideWindow(GetDialogWindow(data.findDialog));
            SetDialogDefaultItem(data.findDialog, kFindOK);
            data.fieldMenu = GetMenu(kFieldMenuID);
            data.matchMenu = GetMenu(kMatchMenuID);
            AttachPopup(data.findDialog, kFindField, data.fieldMenu);
            AttachPopup(data.findDialog, kFindMatch, data.matchMenu);
        }
    }
    data.entries.clear();
    // Must come before the index is rebuilt, as the subset dialog changes which list file is
    // current.
    if (offerSubset && GLOBALVARIABLES_THEDEFAULTS && CARBONSUPPORT_BTST(TheDefaults().prefFlags, pfEmployeeSubset))
        LOTSOFEMPS_HANDLEEMPLOYEESUBSET();

    RebuildFindIndex();
}

// Returns the zero-based position of the first match in the current employee list, or -2 when the
// dialog is cancelled, cannot be made or finds nothing. Positions hold because RebuildFindIndex
// adds one entry per list entry, even for an unreadable employee file.
SmallInt LOTSOFEMPS_SELECTFROMFIND() {
    LotsOfEmpsRec& data = GLOBALVARIABLES_LOTSOFEMPSDATA;
    if (!data.findDialog) LOTSOFEMPS_SETUPLOTSOFEMPS(true, false);
    DialogPtr dialog = data.findDialog;
    if (!dialog) return -2;
    // Noted before the dialog is shown, so that the window in front can be selected again
    // afterwards.
    WindowPtr previous = FrontNonFloatingWindow();
    WindowPtr window = GetDialogWindow(dialog);
    ShowWindow(window);
    SelectWindow(window);
    SelectDialogItemText(dialog, kFindText, 0, 32767);

    SmallInt found = -2;
    for (;;) {
        const DialogItemIndex item = multimaindlogs::ModalStep(dialog, kFindOK, kFindCancel);
        if (item == kFindCancel) break;
        if (item != kFindOK) continue;
        // The index follows what was saved, deleted or renamed since it was built.
        RebuildFindIndex();
        Str255 search;
        GetDialogItemText(utilities::DialogItemHandle(dialog, kFindText), search);
        search = Capitals(search);
        const bool exact = PopupValue(dialog, kFindMatch) == 1;
        const SmallInt field = PopupValue(dialog, kFindField);
        for (std::size_t i = 0; i < data.entries.size(); ++i) {
            if (Matches(data.entries[i], field, exact, search)) {
                found = SmallInt(i);
                break;
            }
        }
        if (found < 0) SysBeep(1);
        // One OK means one search: the dialog closes whether or not there was a match, and a miss
        // is signalled by the beep.
        break;
    }
    HideWindow(window);
    if (previous && previous != window) SelectWindow(previous);
    return found;
}

// Shows the master list with every row ticked at first, then writes the rows still ticked as
// "Modified Master List" and makes that the current list. There is no cancel item, so the loop
// ends with OK.
void LOTSOFEMPS_HANDLEEMPLOYEESUBSET() {
    WindowPtr main = GLOBALVARIABLES_EZWINDOW ? EZWindow() : nullptr;
    // Keeps the main window from being activated while the dialog is up. Each way out of this
    // routine must clear the attribute again.
    if (main) ChangeWindowAttributes(main, kWindowNoActivatesAttribute, 0);
    DialogPtr dialog = GetNewDialog(kSubsetDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) {
        if (main) ChangeWindowAttributes(main, 0, kWindowNoActivatesAttribute);
        return;
    }
    SetDialogDefaultItem(dialog, kSubsetOK);
    HideDialogItem(dialog, kSubsetHidden);

    std::vector<EZEntryRec> master;
    EZReadList(Str255("Master List"), master);
    ListHandle list = nullptr;
    if (CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog, kSubsetList, kAntiCheckListKind, 0))
        list = CUSTOMLISTS_LISTOFITEM(dialog, kSubsetList);
    // When the custom list cannot be made, a plain list outside the dialog takes its place, so the
    // rows can still be gathered and written.
    if (!list) list = LNewSimple(0, 1);
    if (list) {
        // Column 1 carries "x" for a terminated employee, so the untick-terminated button need not
        // read the employee files again.
        if (LColumnCount(list) < 2) LAddColumn(1, LColumnCount(list), list);
        (*list).selFlags = 0;  // several cells selectable
        for (const EZEntryRec& e : master) {
            const SmallInt row = LAddRow(1, LRowCount(list), list);
            SetCellText(list, Cell{row, 0}, std::string(Str255(e.name).bytes()));
            NewRecord rec{};
            const bool terminated = ReadMaster(Str255(e.name), rec) && CARBONSUPPORT_BTST(rec.flags, efTerminated);
            SetCellText(list, Cell{row, 1}, terminated ? "x" : "");
        }
    }
    ShowWindow(GetDialogWindow(dialog));
    SelectWindow(GetDialogWindow(dialog));

    for (bool done = false; !done && list;) {
        switch (multimaindlogs::ModalStep(dialog, kSubsetOK, 0)) {
            case kSubsetOK:
                done = true;
                break;
            case kSubsetTickAll:
                for (SmallInt r = 0; r < LRowCount(list); ++r) Tick(list, r, true);
                break;
            case kSubsetUntickAll:
                for (SmallInt r = 0; r < LRowCount(list); ++r) Tick(list, r, false);
                break;
            case kSubsetList: {
                Cell cell{0, 0};
                while (LGetSelect(true, &cell, list)) {
                    const std::string text = CellText(list, Cell{cell.v, 0});
                    // The third argument is true when the row is unticked now, so the call flips
                    // it.
                    Tick(list, cell.v, !text.empty() && uint8_t(text[0]) == kLeftOut);
                    // Deselecting is what moves the loop on: LGetSelect starts at the given cell
                    // and would return the same one again while it stays selected.
                    LSetSelect(false, cell, list);
                }
                break;
            }
            case kSubsetUntickTerminated:
                for (SmallInt r = 0; r < LRowCount(list); ++r)
                    if (CellText(list, Cell{r, 1}) == "x") Tick(list, r, false);
                break;
            default:
                break;
        }
    }

    // Without a list nothing is written, and true then keeps RegisterSubset from adding a menu
    // item and a registry record.
    const bool existed = list ? WriteSubset(list, master) : true;
    if (GLOBALVARIABLES_THEDEFAULTS) TheDefaults().fileNames[kFileEmployeeList] = PStr<33>(kModifiedMasterListName);
    if (!existed) RegisterSubset();
    if (list && !CUSTOMLISTS_LISTOFITEM(dialog, kSubsetList)) LDispose(list);
    DisposeDialog(dialog);
    INITUTILS_FILLMENUS();
    if (GLOBALVARIABLES_G_CURRENTMODE == kModeEmployees && GLOBALVARIABLES_EZWINDOW) {
        UTILITIES_SETPOPUPMENUTOSTRING(EZDialog(), 4, Str255(kModifiedMasterListName), 1);
        BuildEmpsList(GLOBALVARIABLES_EZEMPLIST, GLOBALVARIABLES_EZWINDOW, GLOBALVARIABLES_G_CURRENTMODE, 5);
    }
    if (main) ChangeWindowAttributes(main, 0, kWindowNoActivatesAttribute);
    // The floating toolbar, which the dialog covered, is drawn again at its next update.
    if (GLOBALVARIABLES_G_TOOLBARWINDOW) {
        WindowPtr toolbar = GetDialogWindow(GLOBALVARIABLES_G_TOOLBARWINDOW);
        Rect whole{};
        GetWindowPortBounds(toolbar, &whole);
        InvalWindowRect(toolbar, &whole);
    }
}

void LOTSOFEMPS_DISPOSE() {
    LotsOfEmpsRec& data = GLOBALVARIABLES_LOTSOFEMPSDATA;
    if (data.findDialog) DisposeDialog(data.findDialog);
    // A null findDialog is what tells the setup to build the dialog and fetch its menus again, so
    // it must not keep the old pointer.
    data.findDialog = nullptr;
    data.fieldMenu = nullptr;
    data.matchMenu = nullptr;
    data.entries.clear();
}

namespace {
// The windows are the platform's, which its own reset takes down.
void ResetLotsOfEmps() { GLOBALVARIABLES_LOTSOFEMPSDATA = LotsOfEmpsRec{}; }
// A namespace-scope object, constructed during static initialisation and handed the function that
// puts a fresh record in place of the shared one.
const GlobalReset kResetLotsOfEmps(&ResetLotsOfEmps);
}  // namespace
