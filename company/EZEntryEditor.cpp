#include "company/EZEntryEditor.h"

#include <algorithm>
#include <cstring>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoopsRights.h"
#include "company/DiskUtils.h"
#include "company/MultiMainDLogs.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/FieldLimits.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/MoreUtilities.h"
#include "storage/PayrollVariables.h"
#include "ui/HMHelpManager.h"
#include "ui/MyIconUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

namespace {

constexpr int kEmployeesSlot = 1;
constexpr LongInt kEZEntrySize = LongInt(sizeof(EZEntryRec));
// Entries of the menu tables that hold the employee lists, and the first
// item of the newer lists menu that names a list.
constexpr int kListsMenuEntry = 14;
constexpr int kOlderListsMenuEntry = 19;
constexpr SmallInt kFirstListItem = 7;
// The companions of an employee file.
constexpr const char* kLogsSuffix = ".LOGS";
constexpr const char* kTextSuffix = ".TXT";
constexpr const char* kProgressSuffix = ".PRG";

LongInt EmployeesFolder() { return GLOBALVARIABLES_ALTVREFS[kEmployeesSlot]; }

Str255 CurrentListName() {
    if (!GLOBALVARIABLES_THEDEFAULTS) return Str255();
    return Str255(TheDefaults().fileNames[kFileEmployeeList]);
}

// A name given as a file name must be one plain name of the platform.
bool PlainName(const Str255& name) { return platform::IsGoodFileName(name); }

Str255 WithSuffix(const Str255& name, const char* suffix) {
    Str255 s(name);
    s += suffix;
    return s;
}

// The text of a list row (bytes as they stand).
Str255 RowText(ListHandle list, SmallInt row) {
    char text[256];
    SmallInt len = 255;
    LGetCell(text, &len, Cell{row, 0}, list);
    return Str255::fromBytes(std::string_view(text, std::size_t(std::max<SmallInt>(len, 0))));
}

bool SameName(const Str255& a, const Str255& b) { return EqualString(a, b, false, false); }

EZEntryRec NewEntry(const Str255& name) {
    EZEntryRec entry{};
    entry.name = PStr<32>(name);
    entry.dirID = UTILITIES_REFNUMTOID(EmployeesFolder());
    return entry;
}

// Reads every whole record of an open file of fixed-size records from its start.
template <typename Rec>
std::vector<Rec> ReadAll(SmallInt refNum, const char* typeName) {
    std::vector<Rec> records;
    if (SetFPos(refNum, fsFromStart, 0) != noErr) return records;
    for (;;) {
        Rec rec{};
        LongInt count = LongInt(sizeof(Rec));
        if (PAYROLLVARIABLES_ADJREAD(refNum, &count, &rec, Str255(typeName)) != noErr || count != LongInt(sizeof(Rec)))
            break;
        records.push_back(rec);
    }
    return records;
}

// The sorted insert shared by the list files and "Payroll Lists". The file
// first grows by one record, so that a failure to grow changes nothing; the
// records from the insertion place on are then written one place further.
template <typename Rec>
OSErr InsertSorted(SmallInt refNum, const Rec& rec, const char* typeName, bool stopAtEqual, bool* inserted) {
    if (inserted) *inserted = false;
    const std::vector<Rec> records = ReadAll<Rec>(refNum, typeName);
    const Str255 key = EZListKey(Str255(rec.name));
    std::size_t place = records.size();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const SmallInt order = RelString(EZListKey(Str255(records[i].name)), key, true, true);
        if (stopAtEqual && order == 0) return noErr;
        if (order > 0) {
            place = i;
            break;
        }
    }
    const LongInt size = LongInt(sizeof(Rec));
    OSErr err = SetEOF(refNum, LongInt(records.size() + 1) * size);
    if (err == noErr) err = SetFPos(refNum, fsFromStart, LongInt(place) * size);
    if (err != noErr) return err;
    const Str255 type(typeName);
    LongInt count = size;
    err = PAYROLLVARIABLES_ADJWRITE(refNum, &count, &rec, type);
    for (std::size_t i = place; err == noErr && i < records.size(); ++i) {
        count = size;
        err = PAYROLLVARIABLES_ADJWRITE(refNum, &count, &records[i], type);
    }
    if (err == noErr && inserted) *inserted = true;
    return err;
}

// Deletes the record at index of an open list file.
OSErr DeleteEntryAt(SmallInt refNum, LongInt index) {
    OSErr err = SetFPos(refNum, fsFromStart, index * kEZEntrySize);
    if (err == noErr) err = MOREUTILITIES_DELETEARECORD(refNum, kEZEntrySize);
    return err;
}

// The index of the first entry equal to name (ignoring case and diacritical
// marks), from index `from` on; -1 when none.
LongInt FindEntry(const std::vector<EZEntryRec>& entries, const Str255& name, std::size_t from = 0) {
    for (std::size_t i = from; i < entries.size(); ++i)
        if (SameName(Str255(entries[i].name), name)) return LongInt(i);
    return -1;
}

// Removes the entry at `position` of a list file, provided it names the
// employee; an entry out of step with the list box is looked for by name.
bool RemoveEntry(const Str255& listName, LongInt position, const Str255& employee) {
    if (!PlainName(listName)) return false;
    SmallInt ref = 0;
    GLOBALVARIABLES_THEERR = CARBONSUPPORT_FSOPEN(listName, EmployeesFolder(), &ref);
    if (GLOBALVARIABLES_THEERR != noErr) return false;
    const std::vector<EZEntryRec> entries = ReadAll<EZEntryRec>(ref, "EZEntryRec");
    if (position < 0 || position >= LongInt(entries.size()) || !SameName(Str255(entries[position].name), employee))
        position = FindEntry(entries, employee);
    bool removed = false;
    if (position >= 0) {
        GLOBALVARIABLES_THEERR = DeleteEntryAt(ref, position);
        removed = GLOBALVARIABLES_THEERR == noErr;
    }
    FSClose(ref);
    return removed;
}

// The selected row of a list box and its text without its marker; false when
// no row is selected.
bool SelectedRow(ListHandle list, SmallInt& row, Str255& text) {
    if (!list) return false;
    Cell cell{0, 0};
    if (!LGetSelect(true, &cell, list)) return false;
    row = cell.v;
    text = EZStripRowMarker(RowText(list, row));
    return true;
}

// The entry of the current list that a row of the main window's employee list
// stands for: the row, less one when the first row is the stationery's.
LongInt EntryOfRow(SmallInt row) {
    const Str255 first = EZStripRowMarker(RowText(GLOBALVARIABLES_EZEMPLIST, 0));
    return row - (SameName(first, Str255(kNewEmployeeSettingsName)) ? 1 : 0);
}

// A typed employee file name made plain the way employee files are named:
// ESC and ":" become "-".
Str255 EmployeeFileName(const Str255& typed) {
    Str255 name(typed);
    for (std::size_t i = 1; i <= name.size(); ++i)
        if (name[i] == 27 || name[i] == ':') name[i] = '-';
    return name;
}

bool FileExistsInEmployees(const Str255& name) {
    FInfo info{};
    return PlainName(name) && CARBONSUPPORT_GETFINFO(name, EmployeesFolder(), &info) == noErr;
}

// ---- Dialogs and alerts ---------------------------------------------------------------------

Handle ItemHandle(DialogPtr dialog, DialogItemIndex item) { return utilities::DialogItemHandle(dialog, item); }

Str255 ItemText(DialogPtr dialog, DialogItemIndex item) {
    Str255 text;
    GetDialogItemText(ItemHandle(dialog, item), text);
    return text;
}

void SetItemText(DialogPtr dialog, DialogItemIndex item, const Str255& text) {
    SetDialogItemText(ItemHandle(dialog, item), text);
}

// A message in alert 1045: a refusal (stop) or a note.
using utilities::NoteMessage;
using utilities::StopMessage;

bool IsCommandKey(const EventRecord& event, char lower) {
    const char c = char(event.message & charCodeMask);
    return (event.what == keyDown || event.what == autoKey) && (event.modifiers & cmdKey) &&
           (c == lower || c == char(lower - 'a' + 'A'));
}

// What the list dialogs take before the standard handling of ModalDialog
// (Return and Enter the default item, Escape and Command-period Cancel):
// Command-W cancels too (item 2), and updates of the windows underneath are
// drawn.
bool ListDialogFilter(DialogPtr dialog, EventRecord* event, DialogItemIndex* itemHit) {
    if (IsCommandKey(*event, 'w')) {
        *itemHit = 2;
        return true;
    }
    if (event->what == updateEvt && EventWindow(*event) != dialog) DotheUpdate(*event);
    return false;
}

// The deletion question: Escape and Command-period answer Cancel (item 1),
// as Return does; only a click on item 2 deletes.
bool DeleteAlertFilter(DialogPtr, EventRecord* event, DialogItemIndex* itemHit) {
    if (event->what != keyDown && event->what != autoKey) return false;
    const char c = char(event->message & charCodeMask);
    if ((!(event->modifiers & cmdKey) && c == kEscapeCharCode) || IsCommandKey(*event, '.')) {
        *itemHit = 1;
        return true;
    }
    return false;
}

// ---- The chooser of employees (dialog 619) ----------------------------------------------------
// Its list box is user item 4: the candidates in one column, a row of
// kChooserRowHeight pixels each from the item's top, one row selected at most.
// A click selects the row under it (a double click adds it); the up and down
// arrows move the selection and scroll the rows in view.
constexpr DialogItemIndex kChooserListItem = 4;
constexpr SmallInt kChooserRowHeight = 16;

struct ChooserState {
    ListHandle rows = nullptr;
    SmallInt top = 0;           // the first row in view
    bool clicked = false;       // the item was hit by this mouse-down
    Point where{};              // local
    UInt32 when = 0;
    SmallInt step = 0;          // an arrow key: -1 up, 1 down
    SmallInt lastRow = -1;      // the row of the last click, for double clicks
    UInt32 lastWhen = 0;
};
ChooserState gChooser;

Rect ChooserListRect(DialogPtr dialog) { return platform::DialogItemRect(dialog, kChooserListItem); }

SmallInt ChooserRowsInView(DialogPtr dialog) {
    const Rect r = ChooserListRect(dialog);
    return SmallInt(std::max(1, (r.bottom - r.top - 2) / kChooserRowHeight));
}

SmallInt ChooserSelectedRow() {
    Cell cell{0, 0};
    return gChooser.rows && LGetSelect(true, &cell, gChooser.rows) ? cell.v : SmallInt(-1);
}

void DrawChooserList(DialogPtr dialog, DialogItemIndex) {
    if (!gChooser.rows) return;
    const Rect r = ChooserListRect(dialog);
    EraseRect(&r);
    FrameRect(&r);
    TextFont(systemFont);
    TextSize(12);
    const SmallInt selected = ChooserSelectedRow();
    const SmallInt count = LRowCount(gChooser.rows);
    for (SmallInt i = 0; i < ChooserRowsInView(dialog) && gChooser.top + i < count; ++i) {
        const SmallInt row = SmallInt(gChooser.top + i);
        const Rect cell{SmallInt(r.top + 1 + i * kChooserRowHeight), SmallInt(r.left + 1),
                        SmallInt(r.top + 1 + (i + 1) * kChooserRowHeight), SmallInt(r.right - 1)};
        MoveTo(SmallInt(cell.left + 4), SmallInt(cell.bottom - 4));
        DrawString(RowText(gChooser.rows, row));
        if (row == selected) InvertRect(&cell);
    }
}

void RedrawChooserList(DialogPtr dialog) {
    const Rect r = ChooserListRect(dialog);
    InvalWindowRect(dialog, &r);
}

// Selects row (none when -1), scrolls it into view, and makes button 1 the
// active default while a row is selected.
void SelectChooserRow(DialogPtr dialog, SmallInt row) {
    const SmallInt count = LRowCount(gChooser.rows);
    for (SmallInt i = 0; i < count; ++i) LSetSelect(i == row, Cell{i, 0}, gChooser.rows);
    if (row >= 0) {
        if (row < gChooser.top) gChooser.top = row;
        if (row >= gChooser.top + ChooserRowsInView(dialog)) gChooser.top = SmallInt(row - ChooserRowsInView(dialog) + 1);
    }
    gChooser.top = SmallInt(std::max(0, std::min<int>(gChooser.top, count - ChooserRowsInView(dialog))));
    ControlHandle add = nullptr;
    GetDialogItemAsControl(dialog, 1, &add);
    if (add) {
        if (row >= 0)
            ActivateControl(add);
        else
            DeactivateControl(add);
    }
    SetDialogDefaultItem(dialog, row >= 0 ? 1 : 0);
    RedrawChooserList(dialog);
}

// Before the standard handling of ModalDialog: notes where a mouse-down in the
// list falls (ModalDialog then answers item 4), turns the up and down arrows
// into item 4, and draws the windows underneath on their updates.
bool ChooserFilter(DialogPtr dialog, EventRecord* event, DialogItemIndex* itemHit) {
    gChooser.clicked = false;
    gChooser.step = 0;
    if (event->what == mouseDown) {
        GrafPtr save = nullptr;
        GetPort(&save);
        SetPortWindowPort(dialog);
        Point local = event->where;
        GlobalToLocal(&local);
        SetPort(save);
        const Rect r = ChooserListRect(dialog);
        if (PtInRect(local, &r)) {
            gChooser.clicked = true;
            gChooser.where = local;
            gChooser.when = event->when;
        }
    } else if (event->what == keyDown || event->what == autoKey) {
        const char c = char(event->message & charCodeMask);
        if (c == kUpArrowCharCode || c == kDownArrowCharCode) {
            gChooser.step = c == kUpArrowCharCode ? -1 : 1;
            *itemHit = kChooserListItem;
            return true;
        }
    } else if (event->what == updateEvt && EventWindow(*event) != dialog) {
        DotheUpdate(*event);
    }
    return false;
}

// Adds the candidate of a row to the current list and takes the row out.
bool AddChooserRow(DialogPtr dialog, SmallInt row, const Str255& listName) {
    if (row < 0 || row >= LRowCount(gChooser.rows)) return false;
    const bool added = EZAddToList(listName, RowText(gChooser.rows, row), false) == noErr;
    LDelRow(1, row, gChooser.rows);
    gChooser.lastRow = -1;
    SelectChooserRow(dialog, -1);
    return added;
}

}  // namespace

// ---- The list files -----------------------------------------------------------------------

Str255 EZListKey(const Str255& name) {
    Str255 key(name);
    UpperString(key, true);
    return key;
}

OSErr EZInsertSorted(SmallInt refNum, const EZEntryRec& entry, bool stopAtEqual, bool* inserted) {
    return InsertSorted(refNum, entry, "EZEntryRec", stopAtEqual, inserted);
}

OSErr FileDefaultsInsertSorted(SmallInt refNum, const FileDefaults& rec) {
    return InsertSorted(refNum, rec, "FileDefaults", false, nullptr);
}

OSErr EZAddToList(const Str255& listName, const Str255& employee, bool stopAtEqual) {
    if (!PlainName(listName)) return bdNamErr;
    SmallInt ref = 0;
    OSErr err = CARBONSUPPORT_FSOPEN(listName, EmployeesFolder(), &ref);
    if (err != noErr) return err;
    err = EZInsertSorted(ref, NewEntry(employee), stopAtEqual);
    const OSErr flushed = UTILITIES_MYFLUSHFILE(ref);
    const OSErr closed = FSClose(ref);  // the list is rewritten at the close
    return err != noErr ? err : flushed != noErr ? flushed : closed;
}

bool EZReadList(const Str255& listName, std::vector<EZEntryRec>& entries) {
    entries.clear();
    if (!PlainName(listName)) return false;
    SmallInt ref = 0;
    if (CARBONSUPPORT_FSOPEN(listName, EmployeesFolder(), &ref) != noErr) return false;
    entries = ReadAll<EZEntryRec>(ref, "EZEntryRec");
    FSClose(ref);
    return true;
}

std::vector<Str255> EZListNames(bool olderMenu) {
    std::vector<Str255> names;
    MenuRef menu = olderMenu ? GLOBALVARIABLES_P7MENUS[kOlderListsMenuEntry] : GLOBALVARIABLES_NEWP7MENUS[kListsMenuEntry];
    if (menu) {
        const SmallInt first = olderMenu ? 1 : kFirstListItem;
        for (SmallInt item = first; item <= CountMenuItems(menu); ++item) {
            Str255 text;
            GetMenuItemText(menu, item, text);
            names.push_back(text);
        }
        return names;
    }
    // Before the menus exist: the list files of the employees folder.
    for (SmallInt index = 1; index > 0; ++index) {
        CatInfo info;
        if (GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, EmployeesFolder(), index, Str255(), &info) != noErr) break;
        if (!info.isFolder && info.finderInfo.fdType == kEmployeeListFileType) names.emplace_back(info.name);
    }
    return names;
}

Str255 EZStripRowMarker(const Str255& row) {
    if (!row.empty() && (row[1] == 3 || row[1] == 13)) return Str255::fromBytes(row.bytes().substr(1));
    return row;
}

// ---- Commands -------------------------------------------------------------------------------

bool EZENTRYEDITOR_ADDCURRENTEMPLOYEE() {
    if (!GLOBALVARIABLES_EZDATAHANDLE) return true;
    const Str255 name = Str255(PStr<32>(TheTabData().title));
    GLOBALVARIABLES_THEERR = EZAddToList(CurrentListName(), name, true);
    return true;
}

void EZENTRYEDITOR_ADDEMPLOYEETOPERIODLIST(const Str255& name, SmallInt period) {
    if (period < kPayDaily || period > kPayAnnually) return;
    const Str255 listName = PayPeriodListName(period);
    if (!PlainName(listName)) return;
    SmallInt ref = 0;
    GLOBALVARIABLES_THEERR = CARBONSUPPORT_FSOPEN(listName, EmployeesFolder(), &ref);
    if (GLOBALVARIABLES_THEERR == fnfErr) {
        GLOBALVARIABLES_THEERR =
            CARBONSUPPORT_CREATE(listName, EmployeesFolder(), kEmployeeListCreator, kEmployeeListFileType);
        if (GLOBALVARIABLES_THEERR == noErr)
            GLOBALVARIABLES_THEERR = CARBONSUPPORT_FSOPEN(listName, EmployeesFolder(), &ref);
    }
    if (GLOBALVARIABLES_THEERR != noErr) return;
    // After the last whole record: a torn tail is never a record's start.
    GLOBALVARIABLES_THEERR = SetMarkForAppend(ref, kEZEntrySize, "The employee list \"" + listName.utf8() + "\"");
    if (GLOBALVARIABLES_THEERR == noErr) {
        const EZEntryRec entry = NewEntry(name);
        LongInt count = kEZEntrySize;
        GLOBALVARIABLES_THEERR = PAYROLLVARIABLES_ADJWRITE(ref, &count, &entry, "EZEntryRec");
    }
    FSClose(ref);
}

bool EZENTRYEDITOR_ADDANEZENTRY() { return EZENTRYEDITOR_ADDFILESTOEZENTRY(); }

bool EZENTRYEDITOR_ADDFILESTOEZENTRY() {
    if (mainloops::RefuseDoor(mainloops::Door::EmployeeLists)) return false;
    DialogPtr dialog = GetNewDialog(kAddEmployeesDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    gChooser = ChooserState();
    gChooser.rows = LNewSimple(0, 1);
    if (!gChooser.rows) {
        DisposeDialog(dialog);
        return false;
    }
    UTILITIES_BUILDEMPLOYEELISTSWITHVALIDATE(EmployeesFolder(), kScanEmployeeFiles, 0, gChooser.rows);
    if (LRowCount(gChooser.rows) == 0) {
        DisposeDialog(dialog);
        LDispose(gChooser.rows);
        gChooser = ChooserState();
        StopMessage("All employees in the current company are already on the current list!");
        return false;
    }
    DialogItemType type = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(dialog, kChooserListItem, &type, &h, &box);
    SetDialogItem(dialog, kChooserListItem, userItem, UserItemHandle(&DrawChooserList), &box);
    SetDialogCancelItem(dialog, 2);
    SelectChooserRow(dialog, -1);

    const Str255 listName = CurrentListName();
    bool added = false;
    for (;;) {
        DialogItemIndex item = 0;
        ModalDialog(ChooserFilter, &item);
        if (item == 2) break;
        if (item == kChooserListItem) {
            const SmallInt count = LRowCount(gChooser.rows);
            if (gChooser.step != 0) {
                const SmallInt from = ChooserSelectedRow();
                const SmallInt row = from < 0 ? (gChooser.step > 0 ? 0 : SmallInt(count - 1)) : SmallInt(from + gChooser.step);
                if (row >= 0 && row < count) SelectChooserRow(dialog, row);
                continue;
            }
            if (!gChooser.clicked) continue;
            const Rect r = ChooserListRect(dialog);
            SmallInt row = SmallInt(gChooser.top + (gChooser.where.v - r.top - 1) / kChooserRowHeight);
            if (gChooser.where.v <= r.top || row >= count) row = -1;
            const bool twice = row >= 0 && row == gChooser.lastRow && gChooser.when - gChooser.lastWhen <= GetDblTime();
            gChooser.lastRow = twice ? SmallInt(-1) : row;
            gChooser.lastWhen = gChooser.when;
            SelectChooserRow(dialog, row);
            if (twice && AddChooserRow(dialog, row, listName)) added = true;
            continue;
        }
        if (item == 1) {
            if (AddChooserRow(dialog, ChooserSelectedRow(), listName)) added = true;
            continue;
        }
        if (item == 5) {
            HideWindow(dialog);
            for (SmallInt row = 0; row < LRowCount(gChooser.rows); ++row)
                if (EZAddToList(listName, RowText(gChooser.rows, row), false) == noErr) added = true;
            break;
        }
    }
    DisposeDialog(dialog);
    LDispose(gChooser.rows);
    gChooser = ChooserState();
    return added;
}

bool EZENTRYEDITOR_REMOVEANEZENTRY() {
    if (mainloops::RefuseDoor(mainloops::Door::EmployeeLists)) return false;
    SmallInt row = 0;
    Str255 name;
    if (!SelectedRow(GLOBALVARIABLES_EZEMPLIST, row, name)) return false;
    ParamText(name, CurrentListName(), Str255(), Str255());
    if (CautionAlert(kRemoveFromListAlert, nullptr) != 1) return false;
    const LongInt position = EntryOfRow(row);
    if (position < 0) return false;  // the stationery's row stands for no entry
    return RemoveEntry(CurrentListName(), position, name);
}

bool EZENTRYEDITOR_DELETEANEZENTRY() {
    if (mainloops::RefuseDoor(mainloops::Door::ChangeEmployee)) return false;
    SmallInt row = 0;
    Str255 name;
    if (!SelectedRow(GLOBALVARIABLES_EZEMPLIST, row, name)) return false;
    ParamText(name, Str255(), Str255(), Str255());
    if (CautionAlert(kDeleteEmployeeAlert, DeleteAlertFilter) != 2) return false;
    const LongInt position = EntryOfRow(row);
    if (position < 0 || !PlainName(name)) return false;

    const LongInt folder = EmployeesFolder();
    for (const char* suffix : {kLogsSuffix, kTextSuffix, kPayHistorySuffix}) {
        const Str255 companion = WithSuffix(name, suffix);
        if (PlainName(companion)) CARBONSUPPORT_FSDELETE(companion, folder);
    }
    CARBONSUPPORT_FSDELETE(name, folder);

    const Str255 current = CurrentListName();
    RemoveEntry(current, position, name);
    for (const Str255& list : EZListNames(false)) {
        if (SameName(list, current)) continue;
        RemoveEntry(list, -1, name);
    }
    return true;
}

bool EZENTRYEDITOR_RENAMEENTRY(ListHandle list) {
    if (mainloops::RefuseDoor(mainloops::Door::ChangeEmployee)) return false;
    SmallInt row = 0;
    Str255 oldName;
    if (!SelectedRow(list, row, oldName) || !PlainName(oldName)) return false;
    const LongInt folder = EmployeesFolder();

    SmallInt ref = 0;
    if (CARBONSUPPORT_FSOPEN(oldName, folder, &ref) != noErr) return false;
    NewRecord master;
    LongInt count = kNewRecordSize;
    const OSErr readErr = PAYROLLVARIABLES_ADJREAD(ref, &count, &master, "NewRecord");
    FSClose(ref);
    if (readErr != noErr || count != kNewRecordSize) return false;

    // The old file name is "Last, First": the last name up to the first
    // ",", the first name after it (less one leading blank).
    Str255 first, last, newName;
    const std::string_view old = oldName.bytes();
    const std::size_t comma = old.find(',');
    if (comma == std::string_view::npos) {
        last = oldName;
    } else {
        last = Str255::fromBytes(old.substr(0, comma));
        std::string_view rest = old.substr(comma + 1);
        if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        first = Str255::fromBytes(rest);
    }
    const Str255 currentList = CurrentListName();
    DialogPtr dialog = GetNewDialog(kRenameDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    SetDialogDefaultItem(dialog, 1);
    SetDialogCancelItem(dialog, 2);
    // The two names together make a file name of at most 23 characters
    // (checked at OK); neither field takes more than could ever be kept.
    platform::SetDialogItemLimit(dialog, 5, 22);
    platform::SetDialogItemLimit(dialog, 6, 22);
    SetItemText(dialog, 5, first);
    SetItemText(dialog, 6, last);
    // The help button in item 7's place shows the dialog's quick-help page
    // (when the help file is in the defaults folder).
    MYICONUTILS_LOADICONSUBSTITUTENORESOURCE(dialog, kRenameHelpIcon, kRenameHelpItem, Str255("Help"),
                                             kRenameHelpItem);
    HMRuntimeDataHndl help = hmhelp::OpenDialogHelp(GetDialogWindow(dialog));
    SelectDialogItemText(dialog, 5, 0, 32767);
    bool renamed = false;
    utilities::ModalEventOptions options;
    options.helpViewer = &help;
    for (;;) {
        SmallInt command = 0;
        DialogItemIndex item = utilities::NextModalDialogItem(dialog, options, &command);
        if (item == utilities::kIconButtonHit) item = command;
        if (item == kRenameHelpItem) {
            hmhelp::ShowDialogHelp(help, GetDialogWindow(dialog), kRenameHelpPage);
            continue;
        }
        if (item == 2) break;
        if (item != 1) continue;
        first = ItemText(dialog, 5);
        last = ItemText(dialog, 6);
        Str255 refusal;
        newName = EmployeeFileName(last + ", " + first);
        if (first.empty() || last.empty()) {
            refusal = "You can't leave either of the fields blank on this dialog.  Please fill them both in or click "
                      "CANCEL.";
        } else if (first.size() + last.size() > 23) {
            refusal = "The two fields together can only be 23 characters or less.  Your entry is too long and can't "
                      "be used.  Please shorten it before going on.";
        } else if (!PlainName(newName)) {
            refusal = Str255("The name \"") + newName + "\" can't be used as a file name.  Please provide another name.";
        } else if (!SameName(newName, oldName) && FileExistsInEmployees(newName)) {
            // Another employee's file of that name would be taken over.
            refusal = Str255("A file with the name \"") + newName + "\" already exists.  Please provide another name.";
        } else {
            renamed = true;
            break;
        }
        StopMessage(refusal);
        ParamText(currentList, Str255(), Str255(), Str255());
    }
    MYICONUTILS_KILLICONS(GetDialogWindow(dialog));
    HMHELPMANAGER_HMSHUTDOWN(help);
    DisposeDialog(dialog);
    if (!renamed) return false;

    master.name = PStr<40>(first + " " + last);
    if (CARBONSUPPORT_FSOPEN(oldName, folder, &ref) == noErr) {
        count = kNewRecordSize;
        GLOBALVARIABLES_THEERR = PAYROLLVARIABLES_ADJWRITE(ref, &count, &master, "NewRecord");
        FSClose(ref);
    }
    const bool changed = !SameName(newName, oldName);

    EZENTRYEDITOR_CHECKQUEUERENAME(oldName, newName);
    CARBONSUPPORT_RENAME(oldName, folder, newName);
    for (const char* suffix : {kPayHistorySuffix, kLogsSuffix, kTextSuffix, kProgressSuffix, kEvaluationSuffix}) {
        const Str255 oldCompanion = WithSuffix(oldName, suffix);
        if (FileExistsInEmployees(oldCompanion)) CARBONSUPPORT_RENAME(oldCompanion, folder, WithSuffix(newName, suffix));
    }

    for (const Str255& listName : EZListNames(true)) {
        if (!PlainName(listName)) continue;
        if (CARBONSUPPORT_FSOPEN(listName, folder, &ref) != noErr) continue;
        bool removed = false;
        std::vector<EZEntryRec> entries = ReadAll<EZEntryRec>(ref, "EZEntryRec");
        for (LongInt i = LongInt(entries.size()) - 1; i >= 0; --i) {
            if (SameName(Str255(entries[std::size_t(i)].name), oldName) && DeleteEntryAt(ref, i) == noErr)
                removed = true;
        }
        if (removed) EZInsertSorted(ref, NewEntry(newName), false);
        UTILITIES_MYFLUSHFILE(ref);
        FSClose(ref);
    }

    if (GLOBALVARIABLES_EZDATAHANDLE && SameName(TheTabData().title, oldName)) {
        TheTabData().title = newName;
        // The Employees tab shows him: its name field (item 20) takes the new name.
        if (GLOBALVARIABLES_G_CURRENTMODE == 1) multimaindlogs::NameFieldText() = Str255(master.name);
    }
    return changed;
}

bool EZENTRYEDITOR_SAVEEZLIST(FSSpec& spec, Str255& password) {
    password = Str255();
    DialogPtr dialog = GetNewDialog(kNewListDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    SetDialogDefaultItem(dialog, 1);
    SetDialogCancelItem(dialog, 2);
    // A list's name is its file's name.
    platform::SetDialogItemLimit(dialog, 5, SmallInt(kMaxFileNameLength));
    SetItemText(dialog, 5, Str255());
    // Lists are made without a password: its items stay hidden.
    for (DialogItemIndex item : {6, 7, 8}) HideDialogItem(dialog, item);
    SelectDialogItemText(dialog, 5, 0, 32767);
    bool chosen = false;
    for (;;) {
        DialogItemIndex item = 0;
        ModalDialog(ListDialogFilter, &item);
        if (item == 2) break;
        if (item == 6) {
            ControlHandle box = nullptr;
            GetDialogItemAsControl(dialog, 6, &box);
            const bool on = box && GetControlValue(box) == 0;
            if (box) SetControlValue(box, on ? 1 : 0);
            if (on) {
                ShowDialogItem(dialog, 7);
                ShowDialogItem(dialog, 8);
                SelectDialogItemText(dialog, 7, 0, 32767);
            } else {
                HideDialogItem(dialog, 7);
                HideDialogItem(dialog, 8);
                SelectDialogItemText(dialog, 5, 0, 32767);
            }
            continue;
        }
        if (item != 1) continue;
        const Str255 name = Str255(PStr<63>(ItemText(dialog, 5)));
        if (name.empty()) {
            NoteMessage("Please provide a name to save this list as!");
            continue;
        }
        if (!PlainName(name)) {
            StopMessage(Str255("The name \"") + name + "\" can't be used as a file name.  Please provide another name.");
            continue;
        }
        FInfo info{};
        if (CARBONSUPPORT_GETFINFO(name, EmployeesFolder(), &info) == noErr) {
            if (info.fdType != kEmployeeListFileType) {
                Str255 message;
                GetIndString(message, 1007, 9);
                NoteMessage(message);
                continue;
            }
            ParamText(Str255("Replace existing \"") + name + "\"?", Str255(), Str255(), Str255());
            if (CautionAlert(kReplaceListAlert, nullptr) == 2) continue;
        }
        if (platform::DialogItemValue(dialog, 6) != 0) password = ItemText(dialog, 7);
        FSMakeFSSpec(CARBONSUPPORT_ORIGINALVOLUME, EmployeesFolder(), name, &spec);
        chosen = true;
        break;
    }
    DisposeDialog(dialog);
    return chosen;
}

bool EZENTRYEDITOR_NEWEZENTRYLIST(bool record) {
    if (mainloops::RefuseDoor(mainloops::Door::EmployeeLists)) return false;
    FSSpec spec{};
    Str255 password;
    if (!EZENTRYEDITOR_SAVEEZLIST(spec, password)) return false;
    const Str255 name(spec.name);
    const LongInt folder = EmployeesFolder();

    if (record) {
        // "Payroll Lists" lies in the defaults folder (GLOBALVARIABLES_SYSVREFNUM
        // of start-up, which is folder-table slot 0).
        const LongInt defaults = GLOBALVARIABLES_ALTVREFS[0];
        CARBONSUPPORT_CREATE(kPayrollListsName, defaults, kEmployeeListCreator, kPayrollListsNewFileType);
        SmallInt ref = 0;
        GLOBALVARIABLES_THEERR = CARBONSUPPORT_FSOPEN(kPayrollListsName, defaults, &ref);
        if (GLOBALVARIABLES_THEERR == noErr) {
            FileDefaults rec{};
            rec.name = PStr<32>(name);
            rec.dirID = UTILITIES_REFNUMTOID(folder);
            rec.flag = false;
            rec.kind = kListedEmployeeList;
            // A list that replaces one already registered is not entered twice.
            bool known = false;
            for (const FileDefaults& r : ReadAll<FileDefaults>(ref, "FileDefaults"))
                if (r.kind == kListedEmployeeList && r.dirID == rec.dirID && SameName(Str255(r.name), name)) known = true;
            if (!known) GLOBALVARIABLES_THEERR = FileDefaultsInsertSorted(ref, rec);
            FSClose(ref);
        }
    }

    FInfo info{};
    if (CARBONSUPPORT_GETFINFO(name, folder, &info) == noErr) {
        SmallInt ref = 0;
        if (CARBONSUPPORT_FSOPEN(name, folder, &ref) == noErr) {
            GLOBALVARIABLES_THEERR = SetEOF(ref, 0);
            FSClose(ref);
        }
    } else {
        GLOBALVARIABLES_THEERR = CARBONSUPPORT_CREATE(name, folder, kEmployeeListCreator, kEmployeeListFileType);
    }
    if (!password.empty()) EZENTRYEDITOR_ENTEREZENTERPW(spec, password);

    if (GLOBALVARIABLES_THEDEFAULTS) {
        TheDefaults().fileNames[kFileEmployeeList] = PStr<33>(name);
        TheDefaults().fileDirIDs[kFileEmployeeList] = folder;
    }
    // A list entered in "Payroll Lists" is offered in the list menus at once.
    if (record && GLOBALVARIABLES_NEWP7MENUS[7]) INITUTILS_FILLMENUS();
    return true;
}

void EZENTRYEDITOR_ENTEREZENTERPW(const FSSpec&, const Str255&) {}

void EZENTRYEDITOR_CHECKQUEUERENAME(const Str255& oldName, const Str255& newName) {
    const SmallInt previous = CurResFile();
    const std::vector<SmallInt> openBefore = platform::OpenResFileRefNums();
    const SmallInt ref = CARBONSUPPORT_MYOPENRFPERM(kPayrollQueueName, EmployeesFolder(), fsRdWrPerm);
    if (ref == 0 || ref == -1) return;
    const SmallInt count = Count1Resources(kQueueEntryType);
    for (SmallInt i = 1; i <= count; ++i) {
        Handle h = Get1IndResource(kQueueEntryType, i);
        if (!h) continue;
        // The employee's name (string[32] at byte 0) is stored as it stands.
        if (GetHandleSize(h) >= Size(sizeof(PStr<32>))) {
            PStr<32> name;
            std::memcpy(&name, *h, sizeof(name));
            if (SameName(Str255(name), oldName)) {
                name.assignBytes(PStr<32>(newName).bytes());
                std::memcpy(*h, &name, sizeof(name));
                ChangedResource(h);
                WriteResource(h);
            }
        }
        ReleaseResource(h);
    }
    if (std::find(openBefore.begin(), openBefore.end(), ref) == openBefore.end()) CloseResFile(ref);
    if (previous != 0) UseResFile(previous);
}

void EZENTRYEDITOR_DRAWEZEDITDIALOG(void* dialog, ListHandle list) {
    DialogPtr d = static_cast<DialogPtr>(dialog);
    if (!d) return;
    GrafPtr save = nullptr;
    GetPort(&save);
    SetPortWindowPort(d);
    // The plain drawing of the dialog's items (no dialog of the program
    // calls this; their windows are drawn by the dialog layer).
    DrawDialog(d);
    if (list) LUpdate(nullptr, list);
    SetPort(save);
}
