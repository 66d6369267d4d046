// The check queue window (dialog 671) and the queue summary report.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/NewPrefsStorage.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "payrun/PrintQueueUnit.h"
#include "payrun/PrintRunNotes.h"
#include "payrun/ProcessPayroll.h"
#include "payrun/QueueUtils.h"
#include "payrun/SetPrintUnit.h"
#include "payrun/V17Wizard.h"
#include "platform/Appearance.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Pictures.h"
#include "platform/Sound.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/StopSignals.h"
#include "platform/Windows.h"
#include "reports/framework/ReportUtils.h"
#include "reports/standard/NewReports.h"
#include "reports/standard/ZeruvuReportsII.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/CustomLists.h"
#include "ui/MyIconUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

// Runs the check queue from its window: each list row mirrors one entry of the queue file, and the
// icon commands print, record, edit, preview or remove entries and then bring the rows back in
// line with the file. PRINTQUEUEUNIT_HANDLEPRINTQUEUE owns the window and its event loop; the
// helpers reach the window and list through the globals below, so they count on it being open. Row
// numbers start at 0 and entry ids at 1. Further down, SummaryLines gathers the queued checks for
// the summary report, and the preview records one check as a picture that it scrolls and zooms in
// a loop of its own.
DialogPtr PRINTQUEUEUNIT_THEQUEUEWINDOW = nullptr;
ListHandle PRINTQUEUEUNIT_THEQUEUELIST = nullptr;
Rect PRINTQUEUEUNIT_THEBACKFRAMES{};

namespace {

// Forgets the window and list without disposing of them; the handler's own teardown does the
// disposing. It is handed to a GlobalReset object, so the globals can go back to their starting
// values.
void ResetQueueWindow() {
    PRINTQUEUEUNIT_THEQUEUEWINDOW = nullptr;
    PRINTQUEUEUNIT_THEQUEUELIST = nullptr;
    PRINTQUEUEUNIT_THEBACKFRAMES = Rect{};
}
const GlobalReset kResetQueueWindow(&ResetQueueWindow);

// Item numbers of the queue dialog. The icon items double as command numbers: each icon is loaded
// with its item number, and IconCommand switches on the same values, so a renumbered dialog item
// has to be changed here as well.
enum : DialogItemIndex {
    kDone = 1,
    kPrint = 2,
    kPrintAll = 3,
    kRecord = 4,
    kRecordAll = 5,
    kRemove = 6,
    kRemoveAll = 7,
    kReports = 8,
    kHiddenNote = 9,
    kList = 11,
    kSeparator = 12,
    kListFrame = 13,
    kEdit = 15,
    kPreview = 16,
};

constexpr SmallInt kLinkAlert = 722;
constexpr SmallInt kLinkNames = 691;
constexpr int kCompanyDataSlot = 1;
// The two states MarkBusy writes into the window's reference value: kBusy while a command works on
// the queue, kIdle otherwise.
constexpr LongInt kIdle = -2;
constexpr LongInt kBusy = -1;

inline constexpr const char* kEmptyQueueText =
    "There are no entries in the check queue at this time.  Entries are added with the \"Add to Queue\" "
    "command in the Process Payroll area.";
inline constexpr const char* kRemoveAllText = "Are you sure that you want to remove all of the entries?";
inline constexpr const char* kRemoveThoseText = "Are you sure that you want to remove those checks?";
// Starts with a space because it is joined straight onto the error number: error -47 reads "Error
// #-47 deleting the file. ..."
inline constexpr const char* kDeleteErrorTail = " deleting the file.  Please throw it away from the Finder.";

LongInt Folder() { return GLOBALVARIABLES_ALTVREFS[kCompanyDataSlot]; }
const Str255& QueueName() {
    static const Str255 name(kPayrollQueueName);
    return name;
}
// FSMakeFSSpec returns noErr when the file is there. Any error, not just file-not-found, therefore
// counts as having no queue.
bool QueueExists() {
    FSSpec spec{};
    return FSMakeFSSpec(0, Folder(), QueueName(), &spec) == noErr;
}

WindowPtr Window() { return GetDialogWindow(PRINTQUEUEUNIT_THEQUEUEWINDOW); }

// A Cell is a Point, vertical part first, so {row, 0} is the given row in the list's single
// column.
Str255 RowText(SmallInt row) {
    Str255 text;
    UTILITIES_GETSTRINGINLIST(PRINTQUEUEUNIT_THEQUEUELIST, Cell{row, 0}, text);
    return text;
}
// A row is done when its text begins with the marker byte. EmptyRow and QueueRowText put it there,
// and the print, record and remove commands skip such rows. A blank row is not done.
bool DoneRow(SmallInt row) {
    const Str255 text = RowText(row);
    return !text.empty() && uint8_t(text.bytes()[0]) == kRowMarkerOn;
}
// Collects the selected rows from top to bottom into a copy of its own. Callers can then deselect
// rows while they loop, as EmptyRow does, without disturbing the loop. Without a list the result
// is empty.
std::vector<SmallInt> SelectedRows() {
    std::vector<SmallInt> rows;
    if (!PRINTQUEUEUNIT_THEQUEUELIST) return rows;
    for (SmallInt row = 0; row < LRowCount(PRINTQUEUEUNIT_THEQUEUELIST); ++row) {
        // With false as its first argument LGetSelect tests just this cell; with true it would
        // search onward and change the cell.
        Cell cell{row, 0};
        if (LGetSelect(false, &cell, PRINTQUEUEUNIT_THEQUEUELIST)) rows.push_back(row);
    }
    return rows;
}

// Print, Record and Remove work on one row or several, while Edit and Preview take a single row.
// Both arguments false dims all five, the state after a removal, when nothing is selected.
void EnableRowIcons(bool one, bool several) {
    for (SmallInt icon : {kPrint, kRecord, kRemove})
        (one || several) ? MYICONUTILS_ENABLEICON(icon) : MYICONUTILS_DISABLEICON(icon);
    for (SmallInt icon : {kEdit, kPreview}) one ? MYICONUTILS_ENABLEICON(icon) : MYICONUTILS_DISABLEICON(icon);
}
// Two selected rows give (false, true): Print, Record and Remove are lit, Edit and Preview are
// dim. No selection gives (false, false).
void FollowSelection() {
    const std::size_t n = SelectedRows().size();
    EnableRowIcons(n == 1, n > 1);
}

// Empties the entry of the row, dims the row and deselects it.
bool EmptyRow(SmallInt row) {
    // Row 0 is entry 1, hence the + 1. The file is changed first: if that fails, the row keeps its
    // text and selection and still agrees with the file.
    if (PRINTQUEUEUNIT_DELETEAQUEUEENTRY(SmallInt(row + 1)) != noErr) return false;
    Str255 text = RowText(row);
    // The marker is put in front only when it is missing, so emptying a row twice does not stack
    // up markers.
    if (text.empty() || uint8_t(text.bytes()[0]) != kRowMarkerOn)
        text = Str255::fromBytes(std::string(1, char(kRowMarkerOn))) + text;
    UTILITIES_SETSTRINGINLIST(PRINTQUEUEUNIT_THEQUEUELIST, Cell{row, 0}, text, false);
    // A dimmed row must not stay selected, or the next command would pick it up again.
    LSetSelect(false, Cell{row, 0}, PRINTQUEUEUNIT_THEQUEUELIST);
    return true;
}

// Besides setting the window's state, this dims the Done button: highlight value 255 makes a
// control inactive and 0 makes it active again. Each call with true needs a matching call with
// false, or Done stays dim.
void MarkBusy(bool busy) {
    SetWRefCon(Window(), busy ? kBusy : kIdle);
    ControlHandle done = nullptr;
    GetDialogItemAsControl(PRINTQUEUEUNIT_THEQUEUEWINDOW, kDone, &done);
    if (done) HiliteControl(done, busy ? 255 : 0);
}

void ShowAgain() {
    ShowWindow(Window());
    SelectWindow(Window());
    PRINTQUEUEUNIT_UPDATEQUEUEWINDOW();
}

// A question of alert 1041 with the caution icon; true for yes.
bool Ask(const Str255& text) {
    InitCursor();
    return utilities::AskQuestion(text);
}
Str255 Quote() { return Str255::fromBytes("\""); }
// Builds a question around the row's full text, net pay included, for example: Are you sure that
// you want to remove "Smith     ( Net pay = $512.40 )" from the check queue?
Str255 RemovalQuestion(const char* start, SmallInt row) {
    return Str255(start) + Quote() + RowText(row) + Quote() + Str255(" from the ") + Str255("check") +
           Str255(" queue?");
}

// Writes each entry into the row of its id and expects the ids to run 1, 2, 3 and so on. With ids
// 1, 2 and 4, rows 0 and 1 are filled and the loop ends at 4. It sets text but adds no rows, so
// the list must already be long enough.
void FillList(SmallInt count) {
    const std::vector<queueutils::QueuedCheck> checks = queueutils::ReadQueue(Folder());
    SmallInt expected = 1;
    for (const auto& c : checks) {
        if (c.id != expected) break;  // a missing entry stops the filling
        UTILITIES_SETSTRINGINLIST(PRINTQUEUEUNIT_THEQUEUELIST, Cell{SmallInt(c.id - 1), 0}, QueueRowText(c.entry),
                                  false);
        ++expected;
    }
    (void)count;
}

// Returns the highest id, not the number of entries read, because the id decides the row: ids 1, 2
// and 4 need four rows. An empty or unreadable queue gives 0.
SmallInt EntryCount() {
    const std::vector<queueutils::QueuedCheck> checks = queueutils::ReadQueue(Folder());
    SmallInt count = 0;
    for (const auto& c : checks) count = std::max(count, c.id);
    return count;
}

void CloseList() {
    // A count of 0 tells LDelRow to delete all rows, so this clears the list. The list itself
    // lives on until its dialog is disposed of.
    if (PRINTQUEUEUNIT_THEQUEUELIST) LDelRow(0, 0, PRINTQUEUEUNIT_THEQUEUELIST);
}

// Handles the selected checks one at a time, printing them or, with record, just posting them. The
// window is hidden and marked busy throughout; after the loop, or when the options are refused,
// the mode is cleared and the window comes back.
void PrintOrRecordSelected(bool record) {
    const std::vector<SmallInt> rows = SelectedRows();
    if (rows.empty()) return;
    HideWindow(Window());
    MarkBusy(true);
    SETPRINTUNIT_JUSTENTER = record;
    SETPRINTUNIT_PRINTINGALLQUEUE = false;
    // Cleared before the options are asked, so that a choice left from an earlier pass cannot take
    // checks out of the queue in this one.
    PRINTQUEUEUNIT_REMOVEFROMQUEUE = false;
    if (PRINTQUEUEUNIT_HANDLEPPOPTIONS(false, record, true, true)) {
        for (SmallInt row : rows) {
            // An emptied entry has no check left to print or record, so its row is passed over
            // even when it is selected.
            if (DoneRow(row)) continue;
            // A stop asked for (^C) ends the pass between two checks.
            if (platform::StopRequested()) break;
            // Set anew for each check, so the mode does not depend on what handling the previous
            // one left in this shared flag.
            SETPRINTUNIT_JUSTENTER = record;
            // A check recorded to leave the queue leaves it with its posting.
            std::optional<setprintunit::PostingTakesQueueEntry> leaves;
            // The object lives until the end of this turn of the loop, so it covers both the
            // posting call and the EmptyRow after it. It is made just for recording with removal
            // asked for; otherwise the optional stays empty.
            if (record && PRINTQUEUEUNIT_REMOVEFROMQUEUE) leaves.emplace(Folder(), SmallInt(row + 1));
            const bool done = record ? PRINTQUEUEUNIT_PRINTAQUEUEENTRY(SmallInt(row + 1), false, false, false, false, false)
                                     : PRINTQUEUEUNIT_PRINTAQUEUEENTRY(SmallInt(row + 1), false, false, false, true, false);
            // A check leaves the queue only once it was posted.
            if (!done) continue;
            // Recording follows the removal choice made once in the options, while printing asks
            // about each check after it is done. Either way the icons are dimmed only if EmptyRow
            // succeeded, since it has then deselected the row.
            if (record) {
                if (PRINTQUEUEUNIT_REMOVEFROMQUEUE && EmptyRow(row)) EnableRowIcons(false, false);
            } else if (Ask(RemovalQuestion("Would you like to remove ", row))) {
                if (EmptyRow(row)) EnableRowIcons(false, false);
            }
        }
    }
    SETPRINTUNIT_JUSTENTER = false;
    MarkBusy(false);
    ShowAgain();
}

// True when the window is to close.
bool WholeQueue(bool record) {
    // Passes the whole queue to PRINTQUEUEUNIT_PRINTQUEUE and then looks at what is left. If the
    // queue file is gone the list is cleared and the window closes; otherwise the rows are
    // refreshed and it stays open.
    MarkBusy(true);
    SETPRINTUNIT_JUSTENTER = record;
    bool linkOff = false;
    // The question comes up only when recording with both link settings on. Button 2 turns them
    // off for this pass, and linkOff remembers to turn them on again afterwards. Since both were
    // on beforehand, setting both to true restores them exactly.
    if (record && NEWPREFS_AUTOLINK && NEWPREFS_QUICKLINK) {
        Str255 program;
        GetIndString(program, kLinkNames, NEWPREFS_LINKTO);
        ParamText(program, Str255(), Str255(), Str255());
        if (CautionAlert(kLinkAlert, nullptr) == 2) {
            NEWPREFS_AUTOLINK = NEWPREFS_QUICKLINK = false;
            linkOff = true;
        }
    }
    HideWindow(Window());
    PRINTQUEUEUNIT_PRINTQUEUE(record);
    SETPRINTUNIT_JUSTENTER = false;
    ShowWindow(Window());
    SelectWindow(Window());
    if (linkOff) NEWPREFS_AUTOLINK = NEWPREFS_QUICKLINK = true;
    MarkBusy(false);
    // The presence of the file is the test for entries left to show, so no result is needed from
    // the pass itself.
    if (!QueueExists()) {
        CloseList();
        return true;
    }
    // The rows follow what the pass did to the entries.
    FillList(EntryCount());
    PRINTQUEUEUNIT_UPDATEQUEUEWINDOW();
    return false;
}

// True when the window is to close.
bool Remove() {
    // One row is named in the question and several are asked about together. A single removal ends
    // with PRINTQUEUEUNIT_NOTHINGBUTDELETEDEMPS, which deletes the file and returns true, closing
    // the window, when no entry has lines left.
    const std::vector<SmallInt> rows = SelectedRows();
    if (rows.size() <= 1) {
        if (rows.empty() || DoneRow(rows[0])) return false;
        if (!Ask(RemovalQuestion("Are you sure that you want to remove ", rows[0]))) return false;
        EmptyRow(rows[0]);
        EnableRowIcons(false, false);
        return PRINTQUEUEUNIT_NOTHINGBUTDELETEDEMPS();
    }
    if (!Ask(Str255(kRemoveThoseText))) return false;
    for (SmallInt row : rows) {
        if (!DoneRow(row)) EmptyRow(row);
        // Done rows are skipped by EmptyRow's test above, so the deselecting is repeated here to
        // clear them too.
        LSetSelect(false, Cell{row, 0}, PRINTQUEUEUNIT_THEQUEUELIST);
    }
    EnableRowIcons(false, false);
    return false;
}

// Deletes the queue file as a whole instead of emptying its entries. The list is cleared and the
// window closes only when the delete succeeds; on an error the number is shown and rows and file
// stay as they were.
bool RemoveAll() {
    MarkBusy(true);
    bool close = false;
    if (Ask(Str255(kRemoveAllText))) {
        const OSErr err = CARBONSUPPORT_FSDELETE(QueueName(), Folder());
        if (err == noErr) {
            // The flag goes false together with the file, here and in
            // PRINTQUEUEUNIT_NOTHINGBUTDELETEDEMPS, so other code that tests it does not expect a
            // queue that no longer exists.
            GLOBALVARIABLES_STUFFINQUEUE = false;
            CloseList();
            close = true;
        } else {
            Str255 number;
            NumToString(err, number);
            utilities::StopMessage(Str255("Error #") + number + Str255(kDeleteErrorTail));
        }
    }
    MarkBusy(false);
    return close;
}

void RunReport(SmallInt choice) {
    // Choices outside 1 to 3 do nothing. Testing this before the window is hidden avoids hiding
    // and showing it for no report.
    if (choice < 1 || choice > 3) return;
    HideWindow(Window());
    if (choice == 2) {
        ZERUVUREPORTSII_QUEUESUMMARY();
    } else if (choice == 1) {
        NEWREPORTS_QUEUETOTALS();
    } else {
        ZERUVUREPORTSII_QUEUEHOURS();
    }
    ShowWindow(Window());
    SelectWindow(Window());
}

// An entry taken out for editing (the Edit command) goes onto the pay-run
// screen in its queue-editing mode; when the main window refuses the switch,
// the edit ends at once and the queue window comes back.
void EditQueuedCheck() {
    // This runs after every closing of the queue window, so it first checks that the Edit command
    // really took a check out, and that the pay-run screen is not already showing.
    if (GLOBALVARIABLES_G_CHECKENTRYEDITTING <= 0 || GLOBALVARIABLES_G_CURRENTMODE == kModeWizardPayroll) return;
    if (!GLOBALVARIABLES_EZDATAHANDLE) return;  // no main window: the check stays loaded as it is
    if (!HandleModeSwitch(kModeWizardPayroll, 0)) {
        PRINTQUEUEUNIT_SHUTDOWNEDITCHECK();
        return;
    }
    // As when a check is loaded: the hours of its first line are selected.
    PROCESSPAYROLL_SELECTPPFIELD(2, 2);
}

// One icon command; true when the window is to close.
bool IconCommand(SmallInt command, SmallInt menuChoice) {
    switch (command) {
    case kPrint: PrintOrRecordSelected(false); return false;
    case kRecord: PrintOrRecordSelected(true); return false;
    case kPrintAll: return WholeQueue(false);
    case kRecordAll: return WholeQueue(true);
    case kRemove: return Remove();
    case kRemoveAll: return RemoveAll();
    case kReports: RunReport(menuChoice); return false;
    case kEdit: {
        const std::vector<SmallInt> rows = SelectedRows();
        if (rows.empty()) return false;
        // Just the first selected row is edited; the icon is enabled for a single selection only.
        // The row number is passed as it is, counted from 0, unlike the calls that take an id of
        // row + 1.
        PRINTQUEUEUNIT_READYEDITCHECK(rows[0], GLOBALVARIABLES_EZEMPLIST);
        return true;  // the window closes; the pay-run screen takes the check (EditQueuedCheck)
    }
    case kPreview: {
        const std::vector<SmallInt> rows = SelectedRows();
        if (rows.empty()) return false;
        // The queue window is hidden while the preview runs its own event loop, and shown again
        // when that returns.
        HideWindow(Window());
        PRINTQUEUEUNIT_PREVIEWPRINTEDCHECK(rows[0]);
        ShowWindow(Window());
        return false;
    }
    default: return false;
    }
}

// Ties a dialog item to its label and icon number. The handler's loading loop walks the table, so
// a new icon command needs a line here and a case in IconCommand.
struct IconSpec {
    DialogItemIndex item;
    const char* label;
    SmallInt icon;
};
constexpr IconSpec kIcons[] = {
    {kPrint, "Print", 1303},   {kPrintAll, "Print All", 1306}, {kRecord, "Record", 1304},
    {kRecordAll, "Record All", 1305}, {kEdit, "Edit", 1201}, {kPreview, "Preview", 1411},
    {kRemove, "Remove", 1311}, {kRemoveAll, "Remove All", 1312}, {kReports, "Reports", 1418},
};

}  // namespace

// Builds the list text of an entry, such as "Smith     ( Net pay = $512.40 )". An entry without
// lines gets the marker byte in front, so a removed check still reads as done when the window is
// opened again.
Str255 QueueRowText(const QueueIndexRec& entry) {
    Str255 net;
    UTILITIES_DOLLARTOSTRING(entry.net, net, 2);
    Str255 text = Str255(entry.employee) + Str255("     ( Net pay = $") + net + Str255(" )");
    if (QueueRowCount(entry) == 0) text = Str255::fromBytes(std::string(1, char(kRowMarkerOn))) + text;
    return text;
}

OSErr PRINTQUEUEUNIT_DELETEAQUEUEENTRY(SmallInt id) { return queueutils::EmptyQueueEntry(Folder(), id); }

// Deletes the queue file when every entry has been emptied, and returns true only if that worked.
// One entry with lines is enough to keep it. A file with no entries at all is deleted too.
bool PRINTQUEUEUNIT_NOTHINGBUTDELETEDEMPS() {
    OSErr err = noErr;
    const std::vector<queueutils::QueuedCheck> checks = queueutils::ReadQueue(Folder(), &err);
    // Reaching the end of the file is an ordinary way for the reading to stop. Any other error
    // means the entries may be incomplete, and deleting on that basis could lose checks.
    if (err != noErr && err != eofErr) return false;
    for (const auto& c : checks)
        if (QueueRowCount(c.entry) > 0) return false;
    if (CARBONSUPPORT_FSDELETE(QueueName(), Folder()) != noErr) return false;
    GLOBALVARIABLES_STUFFINQUEUE = false;
    return true;
}

bool PRINTQUEUEUNIT_EDITCHECKINQUEUE(SmallInt) { return false; }

void PRINTQUEUEUNIT_UPDATEQUEUEWINDOW() {
    if (!PRINTQUEUEUNIT_THEQUEUEWINDOW) return;
    WindowPtr w = Window();
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(w);
    // BeginUpdate limits drawing to the region that needs it and clears that region, so EndUpdate
    // must follow before the port is put back. ShowAgain and WholeQueue also call this method
    // directly, without waiting for an update event.
    BeginUpdate(w);
    DrawDialog(PRINTQUEUEUNIT_THEQUEUEWINDOW);
    MYICONUTILS_UPDATEWINDOWICONS(w);
    DialogItemType type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(PRINTQUEUEUNIT_THEQUEUEWINDOW, kListFrame, &type, &h, &r);
    InsetRect(&r, -1, -1);
    FrameRect(&r);
    MoveTo(PRINTQUEUEUNIT_THEBACKFRAMES.left, PRINTQUEUEUNIT_THEBACKFRAMES.top);
    LineTo(PRINTQUEUEUNIT_THEBACKFRAMES.right, PRINTQUEUEUNIT_THEBACKFRAMES.top);
    if (PRINTQUEUEUNIT_THEQUEUELIST) LUpdate(nullptr, PRINTQUEUEUNIT_THEQUEUELIST);
    EndUpdate(w);
    SetPort(saved);
}

// Opens the queue window and does not return until it closes. It refuses to open when there is no
// queue file or while a wizard's payroll is unfinished. Inside the loop, IconCommand's result
// decides whether the window stays; Done or a stop request ends it as well.
void PRINTQUEUEUNIT_HANDLEPRINTQUEUE() {
    if (!QueueExists()) {
        utilities::NoteMessage(Str255(kEmptyQueueText));
        return;
    }
    // The checks of a wizard's unfinished payroll, the employees left
    // unticked there among them, are paid from the wizard only.
    if (const std::string busy = printrunnotes::WizardChecksWaitingMessage(); !busy.empty()) {
        utilities::StopMessage(Str255::fromBytes(busy));
        return;
    }
    DialogPtr dialog = GetNewDialog(kQueueWindowDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return;
    // Set before anything else is done with the dialog, because Window() and the other helpers
    // read this global.
    PRINTQUEUEUNIT_THEQUEUEWINDOW = dialog;
    WindowPtr w = Window();
    SetDialogDefaultItem(dialog, kDone);
    for (const IconSpec& i : kIcons)
        MYICONUTILS_LOADICONSUBSTITUTENORESOURCE(dialog, i.icon, i.item, Str255(i.label), i.item);
    HideDialogItem(dialog, kHiddenNote);
    HideDialogItem(dialog, kListFrame);
    MYICONUTILS_ATTACHMENUTOICON(w, kReports, kQueueReportsPopupMenu);
    SetWRefCon(w, kIdle);
    {
        DialogItemType type = 0;
        Handle h = nullptr;
        // The rectangle is read before the item is hidden, since hiding moves an item's rectangle
        // out of the window. The update method later draws the separator line from this copy.
        GetDialogItem(dialog, kSeparator, &type, &h, &PRINTQUEUEUNIT_THEBACKFRAMES);
        HideDialogItem(dialog, kSeparator);
    }
    // The list gets one row for each id up to the highest, which is the room FillList needs. If
    // the list cannot be made, its global stays null and SelectedRows reports no selection.
    const SmallInt count = EntryCount();
    if (CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog, kList, kDisabledListKind, count))
        PRINTQUEUEUNIT_THEQUEUELIST = CUSTOMLISTS_LISTOFITEM(dialog, kList);
    if (PRINTQUEUEUNIT_THEQUEUELIST) {
        LSetDrawingMode(true, PRINTQUEUEUNIT_THEQUEUELIST);
        // lExtendDrag lets a plain drag select several rows; lUseSense makes a shift-drag select
        // or deselect according to the first row it touches.
        SetListSelectionFlags(PRINTQUEUEUNIT_THEQUEUELIST, lExtendDrag | lUseSense);
        FillList(count);
    }
    EnableRowIcons(false, false);
    ShowWindow(w);
    SelectWindow(w);

    bool close = false;
    // A stop asked for (^C) closes the window, as Done does, for the program to end.
    while (!close && !platform::StopRequested()) {
        EventRecord event{};
        // Waits at most 15 ticks, a quarter of a second, so the loop condition is tested regularly
        // even when no events arrive.
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        if (event.what == mouseDown) {
            if (UTILITIES_HANDLEMMMDOWN(event, dialog)) continue;
            SmallInt command = 0;
            Point where = event.where;
            // Icon clicks are tried before the dialog handling. The vertical part of where is
            // passed on as the menu choice, which IconCommand uses only for the Reports pop-up.
            if (MYICONUTILS_CHECKICONCLICK(command, where, w)) {
                close = IconCommand(command, where.v);
                continue;
            }
            if (command == kReports) continue;  // the pop-up was left without a choice
        } else if (event.what == updateEvt && EventWindow(event) == w) {
            PRINTQUEUEUNIT_UPDATEQUEUEWINDOW();
            continue;
        }
        const DialogItemIndex item = utilities::HandleModalDialogEvent(dialog, event, {utilities::EscapeKey::OK});
        if (item == kDone) break;
        // A click in the list may have changed the selection, so the icons are adjusted to the
        // number of rows now selected.
        if (item == kList) FollowSelection();
    }

    SETPRINTUNIT_RUNTHROUGHQUEUE = false;
    SETPRINTUNIT_LEDGERWARNONCE = false;
    // The icons go before the window they belong to, and the globals are cleared once it is
    // disposed of, so that nothing uses the old pointers. The list is not disposed of here
    // separately.
    MYICONUTILS_KILLICONS(w);
    DisposeDialog(dialog);
    PRINTQUEUEUNIT_THEQUEUEWINDOW = nullptr;
    PRINTQUEUEUNIT_THEQUEUELIST = nullptr;
    // Comes last because switching to the pay-run screen needs the queue window out of the way and
    // its globals cleared.
    EditQueuedCheck();
}

// ---------------------------------------------------------------------------
// The queue summary report.

namespace {

constexpr SmallInt kDestinationDialog = 138;
enum : DialogItemIndex { kDestPrinter = 5, kDestScreen = 6, kDestText = 7, kDestPageSetup = 9, kDestNote = 10 };
constexpr SmallInt kReportBit5 = 5;
constexpr SmallInt kReportBit6 = 6;
inline constexpr const char* kNoQueueText = "Sorry, but there are no files currently in the queue.";

// Gives null when no defaults are loaded. Callers then fall back on fixed values, such as the
// system font at size 10, and leave the preference flags alone.
DefaultBlock* Defaults() { return GLOBALVARIABLES_THEDEFAULTS ? &TheDefaults() : nullptr; }

void SetBit(LongInt& word, SmallInt bit, bool on) {
    if (on)
        word |= LongInt(1) << bit;
    else
        word &= ~(LongInt(1) << bit);
}

// Takes 64 bits because the report's total, which is summed in 64 bits, is formatted here as well
// as the single lines. Three decimals are asked for.
Str255 Hours(int64_t thousandths) {
    Str255 s;
    UTILITIES_DOLLARTOSTRINGFORCEDSIZE(thousandths, s, 3);
    return s;
}
// The page drawing of the report.
struct SummaryPage {
    // Chooses between two outputs that share the methods below: fields written to a text file, or
    // strings drawn on a page. In text mode lineHeight is 0, so v does not advance from line to
    // line.
    bool text = false;
    SmallInt fileRef = 0;
    SmallInt lineHeight = 0;
    SmallInt v = 0;
    SmallInt pageEnd = 0;
    SmallInt columns[8]{};  // Name, SSN left; the rest right-aligned
    void font() {
        // Sets the report font and measures it. It has to run before header(), which spaces its
        // lines by lineHeight, and again after each page start.
        const DefaultBlock* d = Defaults();
        SmallInt family = systemFont;
        if (d) GetFNum(Str255(d->reportFontName), &family);
        TextFont(family);
        TextSize(d ? d->reportFontSize : 10);
        FontInfo fi{};
        GetFontInfo(&fi);
        lineHeight = text ? 0 : SmallInt(fi.ascent + fi.descent + fi.leading);
    }
    void put(SmallInt column, const Str255& s) {
        // The first two columns hold the left edge of their text, the others the right edge. A
        // string 40 wide in a column at 300 starts at 260, so amounts line up on their last digit.
        if (column < 2)
            MoveTo(columns[column], v);
        else
            MoveTo(SmallInt(columns[column] - StringWidth(s)), v);
        DrawString(s);
    }
    void line(const Str255 (&values)[8], SmallInt count, bool endAfterLast) {
        // The text file gets every value, blank ones included, so later fields keep their place;
        // the last one carries the end flag when asked. On a page, blank values are simply not
        // drawn.
        if (text) {
            for (SmallInt i = 0; i < count; ++i) PutLine(values[i], fileRef, endAfterLast && i == count - 1);
            return;
        }
        for (SmallInt i = 0; i < count; ++i)
            if (!values[i].empty()) put(i, values[i]);
    }
    void header() {
        const Str255 title("Queue Summary Report");
        unsigned long now = 0;
        GetDateTime(&now);
        const Str255 today = utilities::ShortDateText(LongWord(now));
        const Str255 headings[8] = {Str255("Name"),  Str255("SSN"),   Str255("Date"),    Str255("Hours"),
                                    Str255("Gross"), Str255("Deduct"), Str255("E. Cont"), Str255("Net")};
        if (text) {
            PutLine(title, fileRef, false);
            PutLine(today, fileRef, false);
            for (int i = 0; i < 8; ++i) PutLine(headings[i], fileRef, i == 7);
            return;
        }
        // The title, date and headings are underlined, and the face is reset before the first
        // check. With a line height of 12 they stand at 15, 27 and 51, and the first check at 63.
        TextFace(underline);
        v = 15;
        MoveTo(Centre(title), v);
        DrawString(title);
        v = SmallInt(v + lineHeight);
        MoveTo(Centre(today), v);
        DrawString(today);
        v = SmallInt(v + 2 * lineHeight);
        line(headings, 8, true);
        TextFace(normal);
        v = SmallInt(v + lineHeight);
    }
    void flow() {
        // Called after v has moved to the next line, so the break happens before anything is drawn
        // below pageEnd. The new page gets its font first and then the headings, which set v
        // again.
        if (text || v <= pageEnd) return;
        reportutils::EndReportPage();
        reportutils::StartReportPage();
        font();
        header();
    }
};

}  // namespace

namespace printqueue {

// One line of the queue summary.
struct SummaryLine {
    Str255 name;
    Str255 ssn;
    LongWord date = 0;
    LongInt hours = 0;
    LongInt gross = 0;
    LongInt deductions = 0;
    LongInt employer = 0;
    LongInt net = 0;
};

namespace {
// Checks noted during a payroll wizard run, held as copies because their entries may be gone from
// the queue by the time the summary is made. NoteRunCheck adds to it; ForgetRunChecks and the
// global reset empty it.
std::vector<queueutils::QueuedCheck> gRunChecks;
void ForgetRunChecksAtReset() { gRunChecks.clear(); }
const GlobalReset kResetRunChecks(&ForgetRunChecksAtReset);

// Turns one queued check into a report line. Name and SSN come from the employee's file, the sums
// from the check's rows, and gross and net straight from the entry.
SummaryLine LineOf(const queueutils::QueuedCheck& c) {
    SummaryLine s;
    const Str255 file(c.entry.employee);
    FSSpec spec{};
    if (DISKUTILS_EMPLOYEEFILESPEC(file, Folder(), &spec) == noErr) {
        SmallInt ref = 0;
        if (FSpOpenDF(&spec, fsRdPerm, &ref) == noErr) {
            NewRecord rec{};
            LongInt count = LongInt(sizeof rec);
            // The record counts only if it was read completely. After a failed or short read both
            // fields stay blank; the name then falls back to the file name below and the SSN
            // remains empty.
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRecord")) == noErr &&
                count == LongInt(sizeof rec)) {
                s.name = Str255(rec.name);
                s.ssn = Str255(rec.ssn);
            }
            FSClose(ref);
        }
    }
    if (s.name.empty()) s.name = file;
    for (const QueueRec& q : c.rows) {
        // Each row counts towards one sum at most: deductions, employer amounts, or the three
        // hours fields added together. Rows that are reimbursements add no hours, since they pay
        // back money, not time.
        if (q.kind == ytdDeduction)
            s.deductions += q.amount;
        else if (q.kind == ytdEmployer)
            s.employer += q.amount;
        else if (!BITCHECKER_INCISANYREIMBURSEMENT(q.typeWord))
            s.hours += q.hours + q.hours2 + q.hours3;
    }
    // The entry's flag selects the date shown: the period end when the check is posted by period
    // end, otherwise the check date.
    s.date = (c.entry.flags & (LongInt(1) << qfPostByPeriodEnd)) ? c.entry.periodEnd : c.entry.checkDate;
    s.gross = c.entry.gross;
    s.net = c.entry.net;
    return s;
}
}  // namespace

void NoteRunCheck(const queueutils::QueuedCheck& check) { gRunChecks.push_back(check); }
void ForgetRunChecks() { gRunChecks.clear(); }

// The checks of the summary, in id order. While the payroll wizard runs, the
// checks of its run: those it posted (which have left the queue) and those
// ticked to be processed (an unticked entry, process choice 0, is no check
// of the run). Otherwise every queued check that has lines, whatever its
// process choice (a check queued from the pay-run screen has none and is a
// queued check all the same).
std::vector<SummaryLine> SummaryLines() {
    const bool wizardRun = V17WIZARD_G_V17PROCESSPAYROLLWINDOW != nullptr;
    std::vector<SummaryLine> lines;
    if (wizardRun)
        for (const queueutils::QueuedCheck& c : gRunChecks) lines.push_back(LineOf(c));
    // The queue is read afresh for each report, so entries emptied since the last one drop out
    // through the row count test.
    for (const queueutils::QueuedCheck& c : queueutils::ReadQueue(Folder())) {
        if (QueueRowCount(c.entry) == 0) continue;
        if (wizardRun && c.entry.process <= 0) continue;
        lines.push_back(LineOf(c));
    }
    return lines;
}

}  // namespace printqueue

void PRINTQUEUEUNIT_AFTERQUEUELINE(WhereMode where) {
    SummaryPage page;
    page.text = where == TextFile;
    // In text mode the file is asked for first. Cancelling returns before any flag or port has
    // been touched, so nothing has to be undone.
    if (page.text && !reportutils::AskForTextReportFile(Str255("Queue Summary"), page.fileRef)) return;
    DefaultBlock* d = Defaults();
    // Both report bits are forced on for this run. The earlier flags are kept so that these two
    // bits can be put back at the end.
    const LongInt before = d ? d->prefFlags2 : 0;
    if (d) {
        SetBit(d->prefFlags2, kReportBit5, true);
        SetBit(d->prefFlags2, kReportBit6, true);
    }
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // The port is made for text output as well, because the column widths below are measured with
    // StringWidth in either mode.
    GrafPtr port = reportutils::NewReportDrawingPort();
    if (!page.text) reportutils::StartReportPage();
    page.font();
    // Keeps 40 units free at the bottom of the page. The totals are drawn one line below the last
    // check without another flow() call, so they may lie past pageEnd and use this room.
    page.pageEnd = SmallInt(CARBONSUPPORT_RETURNPRINTERPAGERECTBOTTOM() - 40);
    // Column widths come from sample strings in the current font, so page.font() must have run. If
    // the money sample is 50 wide, each right edge from column 3 on lies 53 beyond the one before.
    const SmallInt w = StringWidth(Str255("999,999.99"));
    const SmallInt nameWidth = StringWidth(Str255("Mmmmmmmmmmm Mmmmmmmmmmm"));
    page.columns[0] = 5;
    page.columns[1] = SmallInt(5 + nameWidth);
    page.columns[2] = SmallInt(5 + nameWidth + StringWidth(Str255("222-22-2222")) + w + 3);
    for (int i = 3; i < 8; ++i) page.columns[i] = SmallInt(page.columns[i - 1] + w + 3);
    page.header();

    int64_t hours = 0, gross = 0, deductions = 0, employer = 0, net = 0;  // the run's sums, in 64 bits
    for (const printqueue::SummaryLine& s : printqueue::SummaryLines()) {
        const Str255 values[8] = {s.name,          s.ssn,       utilities::ShortDateText(s.date),        Hours(s.hours),
                                  utilities::MoneyText(s.gross), utilities::MoneyText(s.deductions), utilities::MoneyText(s.employer), utilities::MoneyText(s.net)};
        page.line(values, 8, true);
        hours += s.hours;
        gross += s.gross;
        deductions += s.deductions;
        employer += s.employer;
        net += s.net;
        // Advance first, then test for the page end. If the last check fills a page, the totals go
        // on a new one under fresh headings.
        page.v = SmallInt(page.v + page.lineHeight);
        page.flow();
    }
    page.v = SmallInt(page.v + page.lineHeight);
    const Str255 totals[8] = {Str255("Totals:"), Str255(),          Str255(),        Hours(hours),
                              utilities::MoneyText(gross),      utilities::MoneyText(deductions), utilities::MoneyText(employer), utilities::MoneyText(net)};
    if (page.text) {
        PutLine(totals[0], page.fileRef, false);
        for (int i = 3; i < 8; ++i) PutLine(totals[i], page.fileRef, i == 7);
    } else {
        page.line(totals, 8, true);
        reportutils::EndReportPage();
    }
    reportutils::DisposeReportDrawingPort(port);
    SetPort(saved);
    bool nextEmployee = false;
    // Has to be constructed before the delivery and stays in scope past it, so the name is in
    // place while the report is delivered.
    const reportutils::PreviewName named(Str255("Queue Summary Report"));
    reportutils::DeliverReport(where, nextEmployee, page.fileRef);
    reportutils::DisposePreviewChain();
    if (d) {
        // Copies back just the two bits from the saved flags instead of the whole word, so a
        // change made to any other bit during the delivery is kept.
        SetBit(d->prefFlags2, kReportBit5, (before >> kReportBit5) & 1);
        SetBit(d->prefFlags2, kReportBit6, (before >> kReportBit6) & 1);
    }
}

// Asks where the summary should go, starting from the destination remembered in the preferences,
// and runs the report on OK. Without a queue file it shows a message and stops.
void PRINTQUEUEUNIT_AFTERQUEUEREPORT() {
    if (!QueueExists()) {
        utilities::StopMessage(Str255(kNoQueueText));
        return;
    }
    DialogPtr dialog = GetNewDialog(kDestinationDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return;
    SetDialogDefaultItem(dialog, 1);
    DefaultBlock* d = Defaults();
    DialogItemIndex choice = kDestScreen;
    // Two flags store three destinations: print, export, or the screen when both are off. If both
    // were on, print would win because it is tested first.
    if (d && CARBONSUPPORT_BTST(d->prefFlags, pfQueueReportPrint))
        choice = kDestPrinter;
    else if (d && CARBONSUPPORT_BTST(d->prefFlags, pfQueueReportExport))
        choice = kDestText;
    // Makes the three buttons act as one choice by setting each on or off, and renames the OK
    // button to match: Print, Export or View.
    auto select = [&](DialogItemIndex item) {
        choice = item;
        for (DialogItemIndex i : {kDestPrinter, kDestScreen, kDestText}) utilities::SetCheckBox(dialog, i, i == item);
        ControlHandle ok = nullptr;
        GetDialogItemAsControl(dialog, 1, &ok);
        if (ok)
            SetControlTitle(ok, Str255(item == kDestPrinter ? "Print" : item == kDestText ? "Export" : "View"));
    };
    select(choice);
    ShowWindow(GetDialogWindow(dialog));
    bool go = false;
    for (;;) {
        const DialogItemIndex item = utilities::NextModalDialogItem(dialog);
        if (item == 1) {
            go = true;
            break;
        }
        if (item == 2) break;
        if (item == kDestPrinter || item == kDestScreen || item == kDestText) select(item);
        if (item == kDestPageSetup) CARBONSUPPORT_HANDLEPAGESETUP();
    }
    DisposeDialog(dialog);
    if (d) {
        // Stored after either button, so the destination is remembered even when the dialog is
        // cancelled. Writing both bits each time keeps them from being on together.
        SetBit(d->prefFlags, pfQueueReportPrint, choice == kDestPrinter);
        SetBit(d->prefFlags, pfQueueReportExport, choice == kDestText);
    }
    if (go) PRINTQUEUEUNIT_AFTERQUEUELINE(choice == kDestPrinter ? Printer : choice == kDestText ? TextFile : Screen);
}

// ---------------------------------------------------------------------------
// The preview of a queued check (dialog 4103): the check drawn as it prints,
// in a window that can be resized and zoomed, with a scroll bar at the right
// (item 1's place) and one along the bottom (item 2's), and the tool strip
// (picture 4103 in item 3: zoom out, zoom in, print).

DialogPtr PRINTQUEUEUNIT_QUEUEPREVIEWWINDOW = nullptr;
PicHandle PRINTQUEUEUNIT_THEPREVIEWPICTURE = nullptr;
// The picture's rectangle at the current zoom, with its corner at 0,0. Scrolling does not change
// it; DrawPreviewCheck shifts a copy by the scroll values.
Rect PRINTQUEUEUNIT_SCALEBOX{};
// The part of the window that shows the check, without the strips for the scroll bars. It has to
// be worked out again after each change of window size.
Rect PRINTQUEUEUNIT_PPQMAINAREA{};
ControlHandle PRINTQUEUEUNIT_PPQCHECKVSCROLL = nullptr;
ControlHandle PRINTQUEUEUNIT_PPQCHECKHSCROLL = nullptr;

namespace {

void ResetPreview() {
    PRINTQUEUEUNIT_QUEUEPREVIEWWINDOW = nullptr;
    PRINTQUEUEUNIT_THEPREVIEWPICTURE = nullptr;
    PRINTQUEUEUNIT_SCALEBOX = Rect{};
    PRINTQUEUEUNIT_PPQMAINAREA = Rect{};
    PRINTQUEUEUNIT_PPQCHECKVSCROLL = nullptr;
    PRINTQUEUEUNIT_PPQCHECKHSCROLL = nullptr;
}
const GlobalReset kResetPreview(&ResetPreview);

constexpr SmallInt kPreviewDialog = 4103;
constexpr SmallInt kPreviewToolsPicture = 4103;
enum : DialogItemIndex { kPreviewVScroll = 1, kPreviewHScroll = 2, kPreviewTools = 3 };
// Zoom levels run from 2 to 7 in doublings around level 5: level 2 is an eighth of the form's own
// size and level 7 is four times that size.
constexpr SmallInt kMinZoom = 2;
constexpr SmallInt kMaxZoom = 7;
constexpr SmallInt kStartZoom = 5;  // the form's own size, 72 pixels an inch
constexpr SmallInt kBarSpace = 15;  // the scroll bars' strips at the right and the bottom
constexpr SmallInt kArrowStep = 10;
constexpr SmallInt kPageStep = 100;
constexpr SmallInt kMinPreviewWidth = 300;
constexpr SmallInt kMinPreviewHeight = 200;
constexpr SmallInt kHScrollLeft = 139;
constexpr SmallInt kBottomLineLength = 200;
// The tool strip's buttons by the click's horizontal position (window
// coordinates), and the parts dimmed at the zoom limits.
constexpr SmallInt kZoomOutClickEnd = 18;
constexpr SmallInt kZoomInClickEnd = 40;
constexpr SmallInt kZoomOutDimRight = 16;
constexpr SmallInt kZoomInDimLeft = 19;
constexpr SmallInt kZoomInDimRight = 38;

WindowPtr PreviewWindow() { return GetDialogWindow(PRINTQUEUEUNIT_QUEUEPREVIEWWINDOW); }

Rect PreviewBounds() {
    Rect r{};
    GetWindowPortBounds(PreviewWindow(), &r);
    return r;
}

Rect MainAreaOfPreview() {
    Rect r = PreviewBounds();
    r.right = SmallInt(r.right - kBarSpace);
    r.bottom = SmallInt(r.bottom - kBarSpace);
    return r;
}

// The window background beyond the check: the program's first colour
// pattern, or grey when it has none.
void FillWithBackground(const Rect& r) {
    if (EmptyRect(&r)) return;
    if (PixPatHandle background = GLOBALVARIABLES_THEPPATS[1]) {
        PenPixPat(background);
        PaintRect(&r);
        PenNormal();
    } else {
        Pattern gray{};
        FillRect(&r, GetQDGlobalsGray(&gray));
    }
}

// The check in the main area, moved by the scroll values; where it ends
// inside the area, a line along its edge and the background beyond. Draws
// into the current port (the preview window's) and leaves its clip wide.
void DrawPreviewCheck() {
    // Clipping to the main area keeps an enlarged check from running over the scroll bars and the
    // tool strip.
    const Rect area = PRINTQUEUEUNIT_PPQMAINAREA;
    ClipRect(&area);
    EraseRect(&area);
    Rect box = PRINTQUEUEUNIT_SCALEBOX;
    // Scrolling down by 100 moves the picture up by 100, hence the negative offsets.
    OffsetRect(&box, SmallInt(-GetControlValue(PRINTQUEUEUNIT_PPQCHECKHSCROLL)),
               SmallInt(-GetControlValue(PRINTQUEUEUNIT_PPQCHECKVSCROLL)));
    if (PRINTQUEUEUNIT_THEPREVIEWPICTURE) DrawPicture(PRINTQUEUEUNIT_THEPREVIEWPICTURE, &box);
    PenNormal();
    if (box.right < area.right) {
        MoveTo(box.right, area.top);
        LineTo(box.right, std::min<SmallInt>(box.bottom, SmallInt(area.bottom - 1)));
        FillWithBackground(Rect{area.top, SmallInt(box.right + 1), area.bottom, area.right});
    }
    if (box.bottom < area.bottom) {
        MoveTo(area.left, box.bottom);
        LineTo(std::min<SmallInt>(box.right, SmallInt(area.right - 1)), box.bottom);
        // The strip below the check ends where the one to its right begins, so the two do not
        // overlap. It is also cut off at the area's edge when the check is wider than the area.
        const SmallInt right = std::min<SmallInt>(SmallInt(box.right + 1), area.right);
        FillWithBackground(Rect{SmallInt(box.bottom + 1), area.left, area.bottom, right});
    }
    Rect whole = PreviewBounds();
    ClipRect(&whole);
}

// The whole window: the check, the dialog, the grow box and the scroll bars,
// the tool strip (its zoom buttons dimmed at the limits) and the line along
// the top of the bottom bar.
void DrawPreviewWindow(PicHandle tools, SmallInt zoom) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    WindowPtr window = PreviewWindow();
    SetPortWindowPort(window);
    const Rect whole = PreviewBounds();
    ClipRect(&whole);
    EraseRect(&whole);
    // Drawn before the dialog items, controls and tool strip, because DrawPreviewCheck erases the
    // main area. It also leaves the clip wide open, which the drawing after it relies on.
    DrawPreviewCheck();
    DrawDialog(PRINTQUEUEUNIT_QUEUEPREVIEWWINDOW);
    DrawGrowIcon(window);
    DrawControls(window);
    const Rect strip = platform::DialogItemRect(PRINTQUEUEUNIT_QUEUEPREVIEWWINDOW, kPreviewTools);
    if (tools) DrawPicture(tools, &strip);
    Pattern gray{};
    GetQDGlobalsGray(&gray);
    PenPat(&gray);
    // patBic with a gray pattern clears about every second pixel, which makes a button look
    // dimmed. PenNormal below ends this mode; without it the line along the bottom bar would be
    // drawn with it too.
    PenMode(patBic);
    if (zoom <= kMinZoom) {
        const Rect out{strip.top, strip.left, strip.bottom, kZoomOutDimRight};
        PaintRect(&out);
    }
    if (zoom >= kMaxZoom) {
        const Rect in{strip.top, kZoomInDimLeft, strip.bottom, kZoomInDimRight};
        PaintRect(&in);
    }
    PenNormal();
    const SmallInt barTop = SmallInt(whole.bottom - kBarSpace);
    MoveTo(whole.left, barTop);
    LineTo(SmallInt(whole.left + kBottomLineLength - 1), barTop);
    SetPort(saved);
}

// RESETPPCONTROLS: the scroll bars reach as far as the scale box is larger
// than the window less 16 (never below 0).
void ResetPPControls() {
    const Rect bounds = PreviewBounds();
    const int height = bounds.bottom - bounds.top;
    const int width = bounds.right - bounds.left;
    const Rect& box = PRINTQUEUEUNIT_SCALEBOX;
    // A check 792 high in a window 500 high leaves 792 - 484 = 308 to scroll. When the check fits,
    // the result is negative and the clamp makes it 0.
    const int vMax = (box.bottom - box.top) - (height - 16);
    const int hMax = (box.right - box.left) - (width - 16);
    SetControlMaximum(PRINTQUEUEUNIT_PPQCHECKVSCROLL, SmallInt(std::clamp(vMax, 0, 32767)));
    SetControlMaximum(PRINTQUEUEUNIT_PPQCHECKHSCROLL, SmallInt(std::clamp(hMax, 0, 32767)));
}

// After the window was resized or zoomed: the bars and the tool strip follow
// the edges, the maxima and the main area are made anew, all is redrawn.
void AfterPreviewResize() {
    const Rect bounds = PreviewBounds();
    const SmallInt width = SmallInt(bounds.right - bounds.left);
    const SmallInt height = SmallInt(bounds.bottom - bounds.top);
    MoveControl(PRINTQUEUEUNIT_PPQCHECKVSCROLL, SmallInt(bounds.right - kBarSpace), SmallInt(bounds.top - 1));
    // The bars are 16 thick and overlap the edge lines by one pixel. In a window 200 high this one
    // runs from -1 to 186, leaving the corner for the grow box. At a width of 300 the horizontal
    // bar runs from 139 to 286.
    SizeControl(PRINTQUEUEUNIT_PPQCHECKVSCROLL, 16, SmallInt(height - 13));
    MoveControl(PRINTQUEUEUNIT_PPQCHECKHSCROLL, kHScrollLeft, SmallInt(bounds.bottom - kBarSpace));
    SizeControl(PRINTQUEUEUNIT_PPQCHECKHSCROLL, SmallInt(width - 153), 16);
    DialogItemType type = 0;
    Handle item = nullptr;
    Rect strip{};
    GetDialogItem(PRINTQUEUEUNIT_QUEUEPREVIEWWINDOW, kPreviewTools, &type, &item, &strip);
    const SmallInt stripHeight = SmallInt(strip.bottom - strip.top);
    // The tool strip keeps its height and moves with the bottom edge. The new rectangle is written
    // back to the dialog item, because drawing and click tests both read it from there.
    strip.bottom = bounds.bottom;
    strip.top = SmallInt(bounds.bottom - stripHeight);
    SetDialogItem(PRINTQUEUEUNIT_QUEUEPREVIEWWINDOW, kPreviewTools, type, item, &strip);
    ResetPPControls();
    PRINTQUEUEUNIT_PPQMAINAREA = MainAreaOfPreview();
    // Only marks the window as needing to be redrawn; the drawing follows when the preview's loop
    // receives the update event.
    InvalWindowRect(PreviewWindow(), &bounds);
}

// The scale box at a zoom level: the picture's frame, doubled for each level
// above 5 and halved for each below (taken from the frame each time, so that
// zooming out and back in gives the same size again).
Rect ScaleBoxAtZoom(const Rect& frame, SmallInt zoom) {
    // A frame of 612 by 792 becomes 2448 by 3168 at level 7 and 76 by 99 at level 2, where the
    // fraction is dropped. The limit of 32767 keeps the sides within a SmallInt.
    int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;
    if (zoom >= kStartZoom) {
        width <<= (zoom - kStartZoom);
        height <<= (zoom - kStartZoom);
    } else {
        width >>= (kStartZoom - zoom);
        height >>= (kStartZoom - zoom);
    }
    return Rect{0, 0, SmallInt(std::min(height, 32767)), SmallInt(std::min(width, 32767))};
}

// Event positions are in screen coordinates, while controls and items use the window's own.
// GlobalToLocal works on the current port, so the window's port is set for the call and then put
// back.
Point LocalPointOf(WindowPtr window, Point global) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    GlobalToLocal(&global);
    SetPort(saved);
    return global;
}

void FreePreview(PicHandle tools) {
    // The tools picture came from a resource and is released as one; the check's picture was
    // recorded and needs KillPicture. The scroll bars go before the dialog, since disposing of a
    // window also disposes of its controls. ResetPreview then clears the stale pointers.
    if (tools) ReleaseResource(reinterpret_cast<Handle>(tools));
    if (PRINTQUEUEUNIT_THEPREVIEWPICTURE) KillPicture(PRINTQUEUEUNIT_THEPREVIEWPICTURE);
    if (PRINTQUEUEUNIT_PPQCHECKVSCROLL) DisposeControl(PRINTQUEUEUNIT_PPQCHECKVSCROLL);
    if (PRINTQUEUEUNIT_PPQCHECKHSCROLL) DisposeControl(PRINTQUEUEUNIT_PPQCHECKHSCROLL);
    if (PRINTQUEUEUNIT_QUEUEPREVIEWWINDOW) DisposeDialog(PRINTQUEUEUNIT_QUEUEPREVIEWWINDOW);
    ResetPreview();
}

}  // namespace

// Action procedure of the preview's scroll bars, called repeatedly while the mouse is held on an
// arrow or a page area. It moves the value by 10 or 100 and redraws the check at once.
void PRINTQUEUEUNIT_PRESCROLL2(ControlHandle control, ControlPartCode part) {
    if (!control) return;
    SmallInt step = 0;
    switch (part) {
    case kControlUpButtonPart: step = -kArrowStep; break;
    case kControlDownButtonPart: step = kArrowStep; break;
    case kControlPageUpPart: step = -kPageStep; break;
    case kControlPageDownPart: step = kPageStep; break;
    default: return;
    }
    const SmallInt value = GetControlValue(control);
    const SmallInt minimum = GetControlMinimum(control);
    const SmallInt maximum = GetControlMaximum(control);
    // At the end of the range nothing would move, so it returns before redrawing; otherwise
    // holding the button there would redraw the same picture over and over.
    if ((step > 0 && value >= maximum) || (step < 0 && value <= minimum)) return;
    // The last step is shortened to fit: from 250 with a maximum of 308, a page step of 100 stops
    // at 308.
    SetControlValue(control, SmallInt(std::clamp(value + step, int(minimum), int(maximum))));
    if (!PRINTQUEUEUNIT_QUEUEPREVIEWWINDOW || GetControlOwner(control) != PreviewWindow()) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(PreviewWindow());
    DrawPreviewCheck();
    SetPort(saved);
}

// Shows the entry of a row, counted from 0, in the preview window and returns once it is closed.
// The check is recorded once into a picture; zooming and scrolling just draw that picture again.
void PRINTQUEUEUNIT_PREVIEWPRINTEDCHECK(SmallInt row) {
    PRINTQUEUEUNIT_QUEUEPREVIEWWINDOW = GetNewDialog(kPreviewDialog, nullptr, kFirstWindowOfClass);
    if (!PRINTQUEUEUNIT_QUEUEPREVIEWWINDOW) return;
    WindowPtr window = PreviewWindow();
    PicHandle tools = GetPicture(kPreviewToolsPicture);
    PRINTQUEUEUNIT_PPQMAINAREA = MainAreaOfPreview();

    // The check, drawn into a picture by the routine that prints it.
    const bool justEnter = SETPRINTUNIT_JUSTENTER;
    // The check must be drawn and not merely entered, so the flag is off while it is recorded. The
    // earlier value is put back once the window is set up.
    SETPRINTUNIT_JUSTENTER = false;
    // The page size is given in inches and becomes 72 pixels for each: a page of 8.5 by 11 gives a
    // frame 612 wide and 792 high.
    const Rect frame{0, 0, SmallInt(std::lround(72.0 * GLOBALVARIABLES_PAGEHT)),
                     SmallInt(std::lround(72.0 * GLOBALVARIABLES_PAGEWD))};
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    // From here to ClosePicture, drawing in the current port is recorded instead of shown, which
    // is why the preview window's port is set first. The scroll bars are made afterwards, so they
    // cannot get into the picture.
    PRINTQUEUEUNIT_THEPREVIEWPICTURE = OpenPicture(&frame);
    GLOBALVARIABLES_IMREPRINTINGACHECK = true;
    PRINTQUEUEUNIT_PRINTAQUEUEENTRY(SmallInt(row + 1), false, false, false, false, true);
    GLOBALVARIABLES_IMREPRINTINGACHECK = false;
    ClosePicture();
    SetPort(saved);
    SmallInt zoom = kStartZoom;
    PRINTQUEUEUNIT_SCALEBOX = frame;

    const Rect vBar = platform::DialogItemRect(PRINTQUEUEUNIT_QUEUEPREVIEWWINDOW, kPreviewVScroll);
    const Rect hBar = platform::DialogItemRect(PRINTQUEUEUNIT_QUEUEPREVIEWWINDOW, kPreviewHScroll);
    // Both bars start with a range of 0 to 0; ResetPPControls then sets their maxima from the
    // scale box, which therefore has to be set before it is called.
    PRINTQUEUEUNIT_PPQCHECKVSCROLL = NewControl(window, &vBar, Str255(), true, 0, 0, 0, scrollBarProc, 0);
    PRINTQUEUEUNIT_PPQCHECKHSCROLL = NewControl(window, &hBar, Str255(), true, 0, 0, 0, scrollBarProc, 0);
    ResetPPControls();
    SETPRINTUNIT_JUSTENTER = justEnter;
    ShowWindow(window);
    SelectWindow(window);
    DrawPreviewWindow(tools, zoom);

    // Moves one level up or down, or beeps at the limits. The window keeps its size, so the scale
    // box, the scroll maxima and the drawing are all that need renewing.
    const auto zoomBy = [&](int step) {
        if ((step < 0 && zoom <= kMinZoom) || (step > 0 && zoom >= kMaxZoom)) {
            SysBeep(1);
            return;
        }
        zoom = SmallInt(zoom + step);
        PRINTQUEUEUNIT_SCALEBOX = ScaleBoxAtZoom(frame, zoom);
        ResetPPControls();
        DrawPreviewWindow(tools, zoom);
    };

    for (bool open = true; open;) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        switch (event.what) {
        case updateEvt:
            if (EventWindow(event) == window) {
                BeginUpdate(window);
                DrawPreviewWindow(tools, zoom);
                EndUpdate(window);
            } else if (PRINTQUEUEUNIT_THEQUEUEWINDOW && EventWindow(event) == Window()) {
                PRINTQUEUEUNIT_UPDATEQUEUEWINDOW();
            } else {
                DotheUpdate(event);
            }
            break;
        case keyDown:
        case autoKey: {
            const uint8_t c = uint8_t(event.message & charCodeMask);
            // Escape or Command-W closes the preview, as a click in the close box does.
            if (c == kEscapeCharCode || ((event.modifiers & cmdKey) && (c == 'w' || c == 'W'))) open = false;
            break;
        }
        case osEvt:
            // The kind of system event is in the top byte of the message, and the resume flag
            // tells coming back to the program from leaving it.
            if (((event.message >> 24) & 0xFF) == suspendResumeMessage && (event.message & resumeFlag))
                CARBONSUPPORT_MAKEMETHEFRONTPROCESS();
            break;
        case mouseDown: {
            WindowPtr w = nullptr;
            const WindowPartCode part = FindWindow(event.where, &w);
            // Clicks outside the preview are ignored, so it behaves as a modal window until it is
            // closed.
            if (w != window) break;
            if (part == inGoAway) {
                if (TrackGoAway(w, event.where)) open = false;
                break;
            }
            if (part == inDrag) {
                DragWindow(w, event.where, &GLOBALVARIABLES_DRAGRECT);
                break;
            }
            if (part == inGrow) {
                const Rect limits{kMinPreviewHeight, kMinPreviewWidth, platform::kScreenHeight,
                                  platform::kScreenWidth};
                const long size = GrowWindow(w, event.where, &limits);
                // GrowWindow returns 0 when the size was not changed. Otherwise the low half holds
                // the new width and the high half the new height.
                if (size != 0) {
                    SizeWindow(w, SmallInt(size & 0xFFFF), SmallInt((size >> 16) & 0xFFFF), true);
                    AfterPreviewResize();
                }
                break;
            }
            if (part == inZoomIn || part == inZoomOut) {
                if (TrackBox(w, event.where, part)) {
                    ZoomWindow(w, part, false);
                    AfterPreviewResize();
                }
                break;
            }
            if (part != inContent) break;
            const Point local = LocalPointOf(w, event.where);
            ControlHandle control = nullptr;
            const ControlPartCode controlPart = FindControl(local, w, &control);
            if (control && (control == PRINTQUEUEUNIT_PPQCHECKVSCROLL || control == PRINTQUEUEUNIT_PPQCHECKHSCROLL)) {
                // The port is set because the scrolling below draws the check straight into the
                // window, without waiting for an update event.
                GetPort(&saved);
                SetPortWindowPort(w);
                if (controlPart == kControlIndicatorPart) {
                    // The thumb: the check is moved once it is let go.
                    TrackControl(control, local, nullptr);
                    DrawPreviewCheck();
                } else if (controlPart >= kControlUpButtonPart && controlPart <= kControlPageDownPart) {
                    // The arrows and page areas scroll through the action procedure while the
                    // button is held, so no redraw is needed after tracking ends.
                    TrackControl(control, local, NewControlActionUPP(&PRINTQUEUEUNIT_PRESCROLL2));
                }
                SetPort(saved);
                break;
            }
            const Rect strip = platform::DialogItemRect(PRINTQUEUEUNIT_QUEUEPREVIEWWINDOW, kPreviewTools);
            if (!PtInRect(local, &strip)) break;
            // The horizontal position alone picks the button: below 18 zooms out, 18 to 39 zooms
            // in, and the rest of the strip prints.
            if (local.h < kZoomOutClickEnd) {
                zoomBy(-1);
            } else if (local.h < kZoomInClickEnd) {
                zoomBy(1);
            } else {
                // Print this check now, on its own (no options asked, the entry stays queued).
                PRINTQUEUEUNIT_PRINTAQUEUEENTRY(SmallInt(row + 1), false, false, false, true, false);
                // Printing may have drawn over the window or disturbed it, so the whole preview is
                // drawn again at the current zoom.
                DrawPreviewWindow(tools, zoom);
            }
            break;
        }
        default: break;
        }
    }
    FreePreview(tools);
}
