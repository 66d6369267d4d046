// Year-end forms: the queue window, the copying between the form window and a
// queue record, and the entry count of a queue.
#include "yearend/QueueWindow.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainMenus.h"
#include "platform/Dialogs.h"
#include "platform/DialogParams.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/CustomLists.h"
#include "ui/MyIconUtils.h"
#include "ui/Utilities.h"
#include "yearend/FormTemplates.h"
#include "yearend/QueuePrint.h"
#include "yearend/W2FormWindow.h"
#include "yearend/W2QueueReport.h"
#include "yearend/W2ReportUtils.h"
#include "yearend/W3Summary.h"

namespace {

// Lets the user look through and work on a queue of W-2 or 1099 forms kept as fixed-size records
// in one file. Row n of the window's list stands for record n of that file, so list selections are
// turned straight into record numbers and the list has to be rebuilt after a removal. ViewQueue
// runs the modal loop and hands icon hits to DoButton, which edits through the form window, prints
// a selection by way of a scratch file, or rewrites the queue without the removed records. File
// routines leave their result in GLOBALVARIABLES_THEERR. The SAVE and DUMP routines at the end
// move field texts and check boxes between the form window and a record.
constexpr SmallInt kCompanyDataSlot = 1;
constexpr uint8_t kReturn = 13;

// Looked up at each call, so a change of company folder takes effect at once. The routines that
// read or count records take 0 to mean that there is no folder.
LongInt QueueFolder() { return GLOBALVARIABLES_ALTVREFS[kCompanyDataSlot]; }

// The record of a kind: its size and its type name for the record dispatch.
LongInt RecordSize(bool is1099) { return is1099 ? yearend::kNew1099QueueRecBytes : yearend::kW2QDataBytes; }
Str255 RecordTypeName(bool is1099) { return Str255(is1099 ? "New1099QueueRec" : "W2QData"); }


// Every whole record of the kind's queue, as raw bytes (record n at
// n × size). False when the queue cannot be opened or read.
bool ReadRecords(bool is1099, std::vector<std::string>& out) {
    // Cleared first and again on failure, so a caller that ignores the result sees an empty queue,
    // not a partial one.
    out.clear();
    const LongInt folder = QueueFolder();
    if (folder == 0) return false;
    SmallInt ref = 0;
    OSErr err = HOpenDF(kVolumeRefNum, folder, yearend::QueueFileName(is1099), fsRdPerm, &ref);
    GLOBALVARIABLES_THEERR = err;
    if (err != noErr) return false;
    const LongInt size = RecordSize(is1099);
    LongInt eof = 0;
    err = GetEOF(ref, &eof);
    // The whole-number division drops an incomplete tail: with records of 100 bytes, a fork of 250
    // bytes gives 2 records.
    for (LongInt i = 0; err == noErr && i < eof / size; ++i) {
        std::string bytes(std::size_t(size), '\0');
        // The read changes count to the number of bytes it got, so it is set anew for each record.
        LongInt count = size;
        err = PAYROLLVARIABLES_ADJREAD(ref, &count, bytes.data(), RecordTypeName(is1099));
        // A short read is turned into an error, which ends the loop and fails the whole call.
        if (err == noErr && count != size) err = eofErr;
        if (err == noErr) out.push_back(std::move(bytes));
    }
    FSClose(ref);
    GLOBALVARIABLES_THEERR = err;
    // All or nothing matters here: RemoveQueueRows writes back what this returns, so a partial
    // result would cost the queue its remaining records.
    if (err != noErr) out.clear();
    return err == noErr;
}

// Writes the records from the start of the open fork and cuts it after them.
OSErr WriteRecords(SmallInt ref, bool is1099, const std::vector<const std::string*>& records) {
    // The caller opens the fork for writing and closes it. The records are passed as pointers, so
    // the strings they point to must stay in place until this returns.
    OSErr err = SetFPos(ref, fsFromStart, 0);
    const LongInt size = RecordSize(is1099);
    for (const std::string* rec : records) {
        if (err != noErr) break;
        LongInt count = size;
        err = PAYROLLVARIABLES_ADJWRITE(ref, &count, rec->data(), RecordTypeName(is1099));
        // A write that stops short without reporting an error still counts as a failure, because
        // one short record would shift every record after it.
        if (err == noErr && count != size) err = ioErr;
    }
    // Needed when the new set is smaller than the old: 5 records cut to 3 end at 3 × size, and an
    // empty set leaves a fork of length 0.
    if (err == noErr) err = SetEOF(ref, size * LongInt(records.size()));
    if (err == noErr) err = FlushFork(ref);
    return err;
}

// ---- The window -----------------------------------------------------------------

struct QueueIcon {
    // The dialog item number also serves as the button's command number, which is why DoButton can
    // switch on the same constants.
    SmallInt item;
    const char* label;
    SmallInt family;
};
constexpr QueueIcon kW2Icons[] = {
    {yearend::kQueueW3Item, "W3", 1415},        {yearend::kQueueReportItem, "Report", 1402},
    {yearend::kQueueEditItem, "Edit", 1201},    {yearend::kQueueRemoveItem, "Remove", 1417},
    {yearend::kQueueRemoveAllItem, "Remove All", 1416}, {yearend::kQueuePrintItem, "Print", 1406},
    {yearend::kQueuePrintAllItem, "Print All", 1414},
};
// There is no report button on this side; ViewQueue hides that item and the W3 item for 1099s.
constexpr QueueIcon k1099Icons[] = {
    {yearend::kQueue1096Item, "1096", 1415},    {yearend::kQueueEditItem, "Edit", 1201},
    {yearend::kQueueRemoveItem, "Remove", 1417}, {yearend::kQueueRemoveAllItem, "Remove All", 1416},
    {yearend::kQueuePrintItem, "Print", 1406},  {yearend::kQueuePrintAllItem, "Print All", 1414},
};

Str255 KindName(bool is1099) { return Str255(is1099 ? "1099" : "W2"); }

// The parameter texts are shared by all dialogs, so DoButton sets them again after a question or a
// print run that may have replaced them. The three unused texts are emptied.
void SetKindParam(bool is1099) { ParamText(KindName(is1099), Str255(), Str255(), Str255()); }

void EnableIcon(SmallInt item, bool on) { on ? MYICONUTILS_ENABLEICON(item) : MYICONUTILS_DISABLEICON(item); }

// Print and Remove need a selection; Edit takes one row (or none, when it does nothing).
void EnableRowIcons(ListHandle list) {
    // The search starts at this cell and moves it to the first selected one, so it has to begin at
    // the top left.
    Cell cell{0, 0};
    const bool any = list && LGetSelect(true, &cell, list);
    EnableIcon(yearend::kQueuePrintItem, any);
    EnableIcon(yearend::kQueueRemoveItem, any);
    // With no row selected Edit is on and Print and Remove are off; with one row all three are on;
    // with three rows only Edit is off.
    EnableIcon(yearend::kQueueEditItem, !any || !UTILITIES_LMORETHANONESELECTED(list));
}

// Fills the list from the queue file, one row per whole record in file order.
void CreateQList(DialogPtr dialog, bool is1099) {
    // Rows are added to whatever the list already holds, so a refill must empty it first, as
    // RemoveSelected does.
    ListHandle list = CUSTOMLISTS_LISTOFITEM(dialog, yearend::kQueueListItem);
    if (!list) return;
    LSetDrawingMode(true, list);
    SetListSelectionFlags(list, SignedByte(lExtendDrag | lUseSense | lNoExtend));
    std::vector<std::string> records;
    ReadRecords(is1099, records);
    for (const std::string& bytes : records) {
        Str255 text;
        if (is1099) {
            yearend::New1099QueueRec rec{};
            // Copies the raw bytes into a properly aligned record. The string holds RecordSize
            // bytes, so the struct must not be larger than that size.
            std::memcpy(&rec, bytes.data(), sizeof rec);
            text = yearend::QueueRowText(rec);
        } else {
            yearend::W2QData rec{};
            std::memcpy(&rec, bytes.data(), sizeof rec);
            text = yearend::QueueRowText(rec);
        }
        UTILITIES_SETSTRINGINLIST(list, Cell{0, 0}, text, true);
    }
    // Freshly added rows are not selected, so there is nothing yet for Print or Remove to act on.
    // Edit is left to the caller.
    EnableIcon(yearend::kQueuePrintItem, false);
    EnableIcon(yearend::kQueueRemoveItem, false);
}

// Rows are numbered from 0, so the bottom bound equals the number of rows.
SmallInt RowCount(ListHandle list) { return list ? SmallInt(list->dataBounds.bottom) : SmallInt(0); }

void Redraw(DialogPtr dialog) { CARBONSUPPORT_INVALIDATEWINDOW(GetDialogWindow(dialog)); }

void DisableViewQueue() {
    if (W2REPORTUTILS_TEMPMENU) DisableMenuItem(W2REPORTUTILS_TEMPMENU, kViewQueueMenuItem);
}

// Deletes the queue file; true when it is gone.
bool DeleteQueueFile(bool is1099) {
    // Only a delete that succeeded here gives true; a file that was already missing gives false
    // with fnfErr in the global.
    GLOBALVARIABLES_THEERR = HDelete(kVolumeRefNum, QueueFolder(), yearend::QueueFileName(is1099));
    return GLOBALVARIABLES_THEERR == noErr;
}

// Returns a reference, so an assignment to the call sets the global of the chosen side.
SmallInt& QueuePosition(bool is1099) { return is1099 ? V11W2REPORTS_MAINQUEUEPOSITION : W2REPORTS_MAINQUEUEPOSITION; }

// "Edit": the first selected row's form in the form window, edited there and
// saved back over the same record; afterwards the form window shows again
// what it showed before, under its old title.
void EditSelected(DialogPtr dialog, bool is1099) {
    ListHandle list = CUSTOMLISTS_LISTOFITEM(dialog, yearend::kQueueListItem);
    Cell cell{0, 0};
    if (!list || !LGetSelect(true, &cell, list)) return;
    const SmallInt row = cell.v;
    std::vector<std::string> records;
    // The file is read again at each edit, and a row beyond its last record ends the edit before
    // the form window is touched.
    if (!ReadRecords(is1099, records) || row >= SmallInt(records.size())) return;
    WindowPtr form = W2REPORTUTILS_W2PREVWINDOW;
    Str255 oldTitle;
    if (form) GetWTitle(form, oldTitle);
    yearend::W2QData spareW2{};
    yearend::New1099QueueRec spare1099{};
    if (is1099) {
        // The form's present contents are saved before the queue entry is dumped over them; in the
        // other order they would be lost.
        V11W2REPORTS_SAVEW2PAGE(spare1099, true);
        yearend::New1099QueueRec entry{};
        std::memcpy(&entry, records[std::size_t(row)].data(), sizeof entry);
        // Marks which record is being edited. It is set before the form runs and goes back to -1
        // once the form returns.
        QueuePosition(true) = row;
        V11W2REPORTS_DUMPW2PAGE(entry, true);
    } else {
        W2REPORTS_SAVEW2PAGE(spareW2, false);
        yearend::W2QData entry{};
        std::memcpy(&entry, records[std::size_t(row)].data(), sizeof entry);
        QueuePosition(false) = row;
        W2REPORTS_DUMPW2PAGE(entry, false);
    }
    if (form) {
        SetWTitle(form, Str255("Edit Queue Entry"));
        CARBONSUPPORT_INVALIDATEWINDOW(form);
    }
    WindowPtr w = GetDialogWindow(dialog);
    // The queue window steps aside while the form runs and comes back to the front afterwards,
    // with its modal loop still waiting underneath.
    HideWindow(w);
    if (is1099)
        V11W2REPORTS_V11PRINTW2(true, 1996, false, true);
    else
        W2REPORTS_PRINTW2(false, 1996, false, true);
    ShowWindow(w);
    SelectWindow(w);
    // -1 stands for no entry being edited, since 0 is a real row.
    QueuePosition(is1099) = -1;
    if (is1099)
        V11W2REPORTS_DUMPW2PAGE(spare1099, true);
    else
        W2REPORTS_DUMPW2PAGE(spareW2, false);
    if (form) {
        CARBONSUPPORT_INVALIDATEWINDOW(form);
        SetWTitle(form, oldTitle);
    }
}

// "Remove" (after yes): the selected records leave the queue; the list is
// filled again; an emptied queue is deleted.
void RemoveSelected(DialogPtr dialog, bool is1099) {
    ListHandle list = CUSTOMLISTS_LISTOFITEM(dialog, yearend::kQueueListItem);
    if (!list) return;
    // This has to come before the rows are deleted from the list, because the selection in the
    // list says which records go.
    if (is1099)
        V11W2REPORTS_DELETEPARTIALQUEUE(list, true);
    else
        W2REPORTS_DELETEPARTIALQUEUE(list, false);
    // A count of 0 deletes all rows, so the refill starts from an empty list.
    LDelRow(0, 0, list);
    CreateQList(dialog, is1099);
    // Nothing is selected after the refill, so this turns Edit back on, which was off if several
    // rows had been removed.
    EnableRowIcons(list);
    Redraw(dialog);
    if (RowCount(list) == 0 && DeleteQueueFile(is1099)) DisableViewQueue();
}

bool QueueFileExists(bool is1099) {
    FInfo info{};
    GLOBALVARIABLES_THEERR = HGetFInfo(kVolumeRefNum, QueueFolder(), yearend::QueueFileName(is1099), &info);
    return GLOBALVARIABLES_THEERR == noErr;
}

// Print All passes an empty name and PrintSelection passes its scratch file; the two sides differ
// only in the routine called.
void PrintQueue(bool is1099, DialogPtr dialog, const Str255& file) {
    if (is1099)
        V11W2REPORTS_PRINTW2QUEUE(true, dialog, file);
    else
        W2REPORTS_PRINTW2QUEUE(false, dialog, file);
}

// Handles an icon button; false when the window closes.
bool DoButton(DialogPtr dialog, bool is1099, SmallInt item) {
    ListHandle list = CUSTOMLISTS_LISTOFITEM(dialog, yearend::kQueueListItem);
    Cell first{0, 0};
    // Checked again here because Edit stays enabled without a selection, so its icon can be hit
    // with nothing to edit.
    const bool selected = list && LGetSelect(true, &first, list);
    switch (item) {
    case yearend::kQueueEditItem:
        if (selected) EditSelected(dialog, is1099);
        return true;
    case yearend::kQueueW3Item:
    case yearend::kQueue1096Item:
        if (is1099)
            V11W2REPORTS_V11PRINTW31096SUMMARY(true, dialog, Str255());
        else
            W2REPORTS_PRINTW31096SUMMARY(false, dialog, Str255());
        Redraw(dialog);
        return true;
    case yearend::kQueueReportItem:
        if (!is1099) W2REPORTUTILS_W2QUEUEREPORT();
        Redraw(dialog);
        return true;
    case yearend::kQueuePrintItem:
        if (!selected) return true;
        if (is1099)
            V11W2REPORTS_BUILDPARTIALQUEUE(list, true, dialog);
        else
            W2REPORTS_BUILDPARTIALQUEUE(list, false, dialog);
        SetKindParam(is1099);
        Redraw(dialog);
        return true;
    case yearend::kQueuePrintAllItem:
        PrintQueue(is1099, dialog, Str255());
        SetKindParam(is1099);
        // Once the queue file is no longer there after the run, the rows have no records behind
        // them, so the window closes.
        if (!QueueFileExists(is1099)) return false;
        Redraw(dialog);
        return true;
    case yearend::kQueueRemoveItem: {
        if (!selected) return true;
        const bool yes = utilities::AskQuestion(Str255("Are you sure that you want to remove the selected entries?"));
        SetKindParam(is1099);
        // The window stays open even when the last entry is removed, unlike Remove All, which
        // closes it.
        if (yes) RemoveSelected(dialog, is1099);
        return true;
    }
    case yearend::kQueueRemoveAllItem: {
        const bool yes = utilities::AskQuestion(Str255("Are you sure that you want to remove all of the entries?"));
        SetKindParam(is1099);
        if (!yes) return true;
        // The menu item goes off only if the delete worked, but after a yes the window closes
        // either way.
        if (DeleteQueueFile(is1099)) DisableViewQueue();
        return false;
    }
    default:
        return true;
    }
}

// Item 0 means the whole menu. The bar is redrawn because a menu title does not change its look on
// its own.
void SetMenusEnabled(bool on) {
    for (MenuRef menu : {W2REPORTUTILS_TEMPMENU, GetMenuHandle(kEditMenu)}) {
        if (!menu) continue;
        if (on)
            EnableMenuItem(menu, 0);
        else
            DisableMenuItem(menu, 0);
    }
    DrawMenuBar();
}

void ViewQueue(bool is1099) {
    // From here on, each way out must enable the menus again, including the early return when the
    // dialog cannot be made.
    SetMenusEnabled(false);
    SetKindParam(is1099);
    DialogPtr dialog = GetNewDialog(yearend::kQueueWindowDialogID, nullptr, WindowPtr(-1));
    if (!dialog) {
        SetMenusEnabled(true);
        return;
    }
    // Its label names the queue's kind whatever the windows opened over it ask.
    platform::FreezeParamTexts(dialog);
    WindowPtr w = GetDialogWindow(dialog);
    SetDialogDefaultItem(dialog, yearend::kQueueCloseItem);
    {
        Str255 title;
        // The kind is put in front of the title the dialog came with, so a title "Queue" becomes
        // "W2 Queue" or "1099 Queue".
        GetWTitle(w, title);
        Str255 prefixed(is1099 ? "1099 " : "W2 ");
        prefixed += title;
        SetWTitle(w, prefixed);
    }
    if (is1099)
        for (const QueueIcon& i : k1099Icons)
            MYICONUTILS_LOADICONSUBSTITUTENORESOURCE(dialog, i.family, i.item, Str255(i.label), i.item);
    else
        for (const QueueIcon& i : kW2Icons)
            MYICONUTILS_LOADICONSUBSTITUTENORESOURCE(dialog, i.family, i.item, Str255(i.label), i.item);
    HideDialogItem(dialog, 10);
    HideDialogItem(dialog, 15);
    // The dialog holds a summary button for both kinds; the one that does not belong to this queue
    // is hidden.
    HideDialogItem(dialog, is1099 ? yearend::kQueueW3Item : yearend::kQueue1096Item);
    if (is1099) HideDialogItem(dialog, yearend::kQueueReportItem);
    // Edit stays off from the opening until the first click in the list, when EnableRowIcons takes
    // over.
    MYICONUTILS_DISABLEICON(yearend::kQueueEditItem);
    // The list must exist before it is filled, because CreateQList finds it through its dialog
    // item.
    if (CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog, yearend::kQueueListItem, kBasicListKind, 0))
        CreateQList(dialog, is1099);
    ShowWindow(w);
    SelectWindow(w);

    for (bool open = true; open;) {
        SmallInt command = 0;
        // Icon hits arrive as one special item number with the button's own number in command;
        // ordinary items arrive as themselves. Escape acts as the OK item.
        const DialogItemIndex item =
            utilities::NextModalDialogItem(dialog, {utilities::EscapeKey::OK}, &command);
        if (item == utilities::kIconButtonHit) {
            open = DoButton(dialog, is1099, command);
        } else if (item == yearend::kQueueCloseItem) {
            open = false;
        } else if (item == yearend::kQueueListItem) {
            EnableRowIcons(CUSTOMLISTS_LISTOFITEM(dialog, yearend::kQueueListItem));
        }
    }
    // The icons are released while their window still exists, so this comes before the dialog is
    // disposed of.
    MYICONUTILS_KILLICONS(w);
    DisposeDialog(dialog);
    if (W2REPORTUTILS_W2PREVWINDOW) CARBONSUPPORT_INVALIDATEWINDOW(W2REPORTUTILS_W2PREVWINDOW);
    SetMenusEnabled(true);
}

// "Print": the selected records go into the scratch file, which is printed and deleted.
void PrintSelection(ListHandle list, bool is1099, DialogRef queueWindow) {
    const std::vector<SmallInt> rows = yearend::SelectedRows(list);
    if (rows.empty()) return;
    const Str255 scratch(yearend::kQueueSelectionName);
    if (!yearend::CopyQueueRows(is1099, rows, scratch)) {
        utilities::StopMessage(Str255("The selected forms could not be copied for printing. Nothing was printed; the "
                                      "queue is as it was."));
        return;
    }
    // The print run is over when this returns, so the scratch file can be deleted right after it.
    PrintQueue(is1099, queueWindow, scratch);
    HDelete(kVolumeRefNum, QueueFolder(), scratch);
}

void RemoveSelection(ListHandle list, bool is1099) {
    const std::vector<SmallInt> rows = yearend::SelectedRows(list);
    if (rows.empty()) return;
    // A failure is reported here and not passed back. RemoveSelected then refills the list from
    // the file, so the rows show what is really in it.
    if (!yearend::RemoveQueueRows(is1099, rows)) {
        Str255 text("The selected forms could not be removed from the queue ");
        text += utilities::Quoted(yearend::QueueFileName(is1099));
        text += ". The queue is as it was.";
        utilities::StopMessage(text);
    }
}

void GetNumInQueue(bool is1099, Str255& text) {
    // A queue that cannot be opened counts as 0, so the text is "0" and not empty.
    NumToString(long(yearend::QueueCount(is1099)), text);
}

}  // namespace

namespace yearend {

Str255 QueueRowText(const W2QData& record) {
    // Field numbers start at 1 and slots at 0, hence the - 1. "Ann" and "Lee" give "Ann Lee"; an
    // empty first name leaves a leading space.
    std::string text(record.slots[kW2FirstName - 1].bytes());
    text += ' ';
    text += record.slots[kW2LastName - 1].bytes();
    return Str255::fromBytes(text);
}

Str255 QueueRowText(const New1099QueueRec& record) {
    const std::string_view name = record.strings[k1099RecipientName - 1].bytes();
    // Only the first line of the field is shown: "Ann Lee", a return and an address give "Ann
    // Lee". Without a return, find gives npos and the whole text is kept.
    return Str255::fromBytes(name.substr(0, name.find(char(kReturn))));
}

// The 1099 name is read from a variable at each call, so while a print run has another name there,
// the routines here work on that file. The W-2 name is fixed.
Str255 QueueFileName(bool is1099) { return is1099 ? V11W2REPORTS_TEN99QUEUENAME : Str255(kW2QueueName); }

LongInt QueueCount(bool is1099) {
    const LongInt folder = QueueFolder();
    SmallInt ref = 0;
    // Stands as the result when there is no folder, so that case is reported like a missing file.
    OSErr err = fnfErr;
    if (folder != 0) err = HOpenDF(kVolumeRefNum, folder, QueueFileName(is1099), fsRdPerm, &ref);
    LongInt eof = 0;
    if (err == noErr) {
        err = GetEOF(ref, &eof);
        FSClose(ref);
    }
    GLOBALVARIABLES_THEERR = err;
    // Counts whole records from the file length alone, with the same rounding down as ReadRecords.
    return err == noErr ? eof / RecordSize(is1099) : 0;
}

std::vector<SmallInt> SelectedRows(ListHandle list) {
    std::vector<SmallInt> rows;
    if (!list) return rows;
    Cell cell{0, 0};
    while (LGetSelect(true, &cell, list)) {
        rows.push_back(cell.v);
        // The search includes its starting cell, so without this step it would find the same row
        // forever. With rows 1 and 3 selected it finds 1, goes on from 2, finds 3, goes on from 4
        // and ends. The rows come out ascending and without duplicates.
        cell.v = SmallInt(cell.v + 1);
        cell.h = 0;
    }
    return rows;
}

bool CopyQueueRows(bool is1099, const std::vector<SmallInt>& rows, const Str255& name) {
    const LongInt folder = QueueFolder();
    if (folder == 0 || rows.empty()) return false;
    // Never the queue itself (names compare ignoring case).
    if (EqualString(name, QueueFileName(is1099), false, false)) return false;
    std::vector<std::string> records;
    if (!ReadRecords(is1099, records)) return false;
    std::vector<SmallInt> sorted(rows);
    // The copy keeps the queue's order and holds each form once, whatever order the caller gave:
    // {4, 1, 4} becomes {1, 4}.
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<const std::string*> picked;
    for (SmallInt row : sorted) {
        // One row out of range refuses the whole copy, and does so before any file is deleted or
        // created.
        if (row < 0 || row >= SmallInt(records.size())) return false;
        // Points into records, which must not grow or be reassigned until the write is done.
        picked.push_back(&records[std::size_t(row)]);
    }
    // A left-over scratch file of an earlier run is replaced.
    OSErr err = HDelete(kVolumeRefNum, folder, name);
    // Having no old scratch file is the usual case; any other delete error stops the copy.
    if (err == fnfErr) err = noErr;
    if (err == noErr) err = HCreate(kVolumeRefNum, folder, name, kQueueCreator, kQueueFileType);
    if (err != noErr) {
        GLOBALVARIABLES_THEERR = err;
        LogFailure("The selected forms could not be copied for printing", err);
        return false;
    }
    SmallInt ref = 0;
    err = HOpenDF(kVolumeRefNum, folder, name, fsRdWrPerm, &ref);
    if (err == noErr) {
        err = WriteRecords(ref, is1099, picked);
        const OSErr closed = FSClose(ref);
        // An error at the close also fails the copy, but it does not hide an earlier write error.
        if (err == noErr) err = closed;
    }
    GLOBALVARIABLES_THEERR = err;
    if (err != noErr) {
        LogFailure("The selected forms could not be copied for printing", err);
        // A partly written scratch file is removed. The global was set before this, so it still
        // holds the error that caused the failure.
        HDelete(kVolumeRefNum, folder, name);
    }
    return err == noErr;
}

bool RemoveQueueRows(bool is1099, const std::vector<SmallInt>& rows) {
    const LongInt folder = QueueFolder();
    if (folder == 0) return false;
    std::vector<std::string> records;
    if (!ReadRecords(is1099, records)) return false;
    std::vector<const std::string*> kept;
    // Goes through the records, not the rows, so order and duplicates in rows do not matter and a
    // row past the end matches nothing. With 4 records and rows {1, 3}, records 0 and 2 are kept.
    for (std::size_t i = 0; i < records.size(); ++i)
        if (std::find(rows.begin(), rows.end(), SmallInt(i)) == rows.end()) kept.push_back(&records[i]);
    // The kept records go into the platform's copy beside the queue, which
    // takes the queue's place at the close only when every write succeeded.
    SmallInt ref = 0;
    OSErr err = HOpenDF(kVolumeRefNum, folder, QueueFileName(is1099), fsRdWrPerm, &ref);
    if (err == noErr) {
        err = WriteRecords(ref, is1099, kept);
        const OSErr closed = FSClose(ref);
        // The close is the step that puts the new contents in place, so its error means that the
        // removal failed.
        if (err == noErr) err = closed;
    }
    GLOBALVARIABLES_THEERR = err;
    if (err != noErr) LogFailure("Forms could not be removed from a year-end queue", err);
    return err == noErr;
}

}  // namespace yearend

// ---- Copying between the form window and a record ---------------------------------------

void W2REPORTS_SAVEW2PAGE(yearend::W2QData& rec, bool /*is1099*/) {
    // The four long fields always; every other field up to the form's count.
    const int last = std::clamp<int>(W2REPORTUTILS_MAXIMUMFIELDS, 0, 50);
    for (int n = 1; n <= 50; ++n) {
        const int k = yearend::W2LongStringOf(n);
        // Fields that have a long string are copied even beyond the form's field count; the others
        // stop at last, so the record's remaining slots keep what they held.
        if (k < 0 && n > last) continue;
        Str255 text;
        W2REPORTS_W2STRINGFIELD(W2REPORTUTILS_THETEXTS[n], text, true);
        if (k >= 0)
            rec.longs[k] = text;
        else
            rec.slots[n - 1] = PStr<51>(text);
    }
    // A box the form does not have is null, and its flag in the record stays as it was.
    for (int n = 1; n <= 8; ++n)
        if (ControlHandle box = W2REPORTUTILS_THECHKBXS[n]) rec.flags[n - 1] = GetControlValue(box) == 1;
    // The year is not read from a field; it comes from the shared W-2 data, on the 1099 side as
    // well.
    rec.year = W2REPORTUTILS_THEW2DATA.year;
}

void V11W2REPORTS_SAVEW2PAGE(yearend::New1099QueueRec& rec, bool /*is1099*/) {
    // All fields are copied whatever the form's count, and each goes straight into its own string,
    // with no split into slots and long strings. The side is fixed by the routine's name here; the
    // flag is ignored.
    for (int n = 1; n <= yearend::k1099MaxFields; ++n)
        V11W2REPORTS_W2STRINGFIELD(W2REPORTUTILS_THETEXTS[n], rec.strings[n - 1], true);
    for (int n = 1; n <= 8; ++n)
        if (ControlHandle box = W2REPORTUTILS_THECHKBXS[n]) rec.flags[n - 1] = GetControlValue(box) == 1;
    rec.year = W2REPORTUTILS_THEW2DATA.year;
}

void W2REPORTS_DUMPW2PAGE(yearend::W2QData rec, bool /*is1099*/) {
    // The count is held to 0 to 50 and must match the rule used when saving, so that a save
    // followed by a dump brings back the same fields.
    const int last = std::clamp<int>(W2REPORTUTILS_MAXIMUMFIELDS, 0, 50);
    for (int n = 1; n <= 50; ++n) {
        const int k = yearend::W2LongStringOf(n);
        if (k < 0 && n > last) continue;
        Str255 text = k >= 0 ? rec.longs[k] : Str255(rec.slots[n - 1]);
        // The last argument gives the direction: false puts the text into the field, true reads it
        // out.
        W2REPORTS_W2STRINGFIELD(W2REPORTUTILS_THETEXTS[n], text, false);
    }
    for (int n = 1; n <= 8; ++n)
        if (ControlHandle box = W2REPORTUTILS_THECHKBXS[n]) SetControlValue(box, rec.flags[n - 1] ? 1 : 0);
}

void V11W2REPORTS_DUMPW2PAGE(yearend::New1099QueueRec rec, bool /*is1099*/) {
    // The record is passed by value, so the caller's copy, such as the one EditSelected keeps for
    // restoring, is not changed by the field calls.
    for (int n = 1; n <= yearend::k1099MaxFields; ++n)
        V11W2REPORTS_W2STRINGFIELD(W2REPORTUTILS_THETEXTS[n], rec.strings[n - 1], false);
    for (int n = 1; n <= 8; ++n)
        if (ControlHandle box = W2REPORTUTILS_THECHKBXS[n]) SetControlValue(box, rec.flags[n - 1] ? 1 : 0);
}

// ---- The window and the queue routines, both sides ------------------------------------------

void W2REPORTS_VIEWW2QUEUE(bool is1099) { ViewQueue(is1099); }
// Both names of each pair below lead to the same routine, and the is1099 argument, not the name,
// picks the queue.
void V11W2REPORTS_VIEWW2QUEUE(bool is1099) { ViewQueue(is1099); }
void W2REPORTS_GETNUMINQUEUE(bool is1099, Str255& text) { GetNumInQueue(is1099, text); }
void V11W2REPORTS_GETNUMINQUEUE(bool is1099, Str255& text) { GetNumInQueue(is1099, text); }
void W2REPORTS_DELETEPARTIALQUEUE(ListHandle list, bool is1099) { RemoveSelection(list, is1099); }
void V11W2REPORTS_DELETEPARTIALQUEUE(ListHandle list, bool is1099) { RemoveSelection(list, is1099); }
void W2REPORTS_BUILDPARTIALQUEUE(ListHandle list, bool is1099, DialogRef queueWindow) {
    PrintSelection(list, is1099, queueWindow);
}
void V11W2REPORTS_BUILDPARTIALQUEUE(ListHandle list, bool is1099, DialogRef queueWindow) {
    PrintSelection(list, is1099, queueWindow);
}
