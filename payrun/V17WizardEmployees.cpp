// The process-payroll wizard's stage 1: the queued check of the employee
// selected in the list, loaded into the check view, saved back into its
// queue entry, skipped (Don't pay) or saved before going to the next one.
#include <algorithm>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "calc/ProcessPayrollUnit.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "company/EditCompInfoSwitch.h"
#include "ledgers/ACHSupport.h"
#include "ledgers/RegisterFiles.h"
#include "payrun/PrintQueueUnit.h"
#include "payrun/PrintRunNotes.h"
#include "payrun/ProcessPayrollAuto.h"
#include "payrun/QueueUtils.h"
#include "payrun/V17WizardCheckView.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "timecards/TimeCard.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"

Cell V17WIZARD_G_V17PPWIZLASTCELL{-1, -1};
ListHandle V17WIZARD_G_PPWIZARD_EMPLIST = nullptr;

namespace {

// The list of the open page (V17WIZARD_G_PPWIZARD_EMPLIST).
ListHandle& gList = V17WIZARD_G_PPWIZARD_EMPLIST;
DialogPtr gWindow = nullptr;
MenuRef gListsMenu = nullptr;
SmallInt gListChoice = 0;
// The person turned the loaded row's box off: a save leaves it without an
// action instead of giving it the default one.
bool gLoadedTurnedOff = false;

void ResetEmployees() {
    V17WIZARD_G_V17PPWIZLASTCELL = Cell{-1, -1};
    gList = nullptr;
    gWindow = nullptr;
    gListsMenu = nullptr;
    gListChoice = 0;
    gLoadedTurnedOff = false;
}
const GlobalReset kResetEmployees(&ResetEmployees);

constexpr SmallInt kSaveChangesAlert = 5006;
constexpr SmallInt kReplaceAlert = 1059;
constexpr SmallInt kListsMenuID = 22090;
constexpr SmallInt kListsMenuSlot = 14;
constexpr SmallInt kFirstListEntry = 8;
constexpr SmallInt kCompanyListPair = 6;
constexpr DialogItemIndex kListPopupItem = 20;
constexpr DialogItemIndex kAlertDecline = 1;
constexpr DialogItemIndex kDontPayItem = 16;
constexpr DialogItemIndex kEmployeeListItem = 21;
constexpr DialogItemIndex kSaveItem = 17;
constexpr DialogItemIndex kAlertSave = 1;
constexpr DialogItemIndex kAlertStay = 3;

SmallInt SelectedRow() {
    Cell cell{0, 0};
    return gList && LGetSelect(true, &cell, gList) ? cell.v : SmallInt(-1);
}

SmallInt RowCount() { return gList ? SmallInt(gList->dataBounds.bottom) : SmallInt(0); }

// The rows scrolled away above the view.
SmallInt ListScroll() {
    ControlHandle bar = gList ? GetListVerticalScrollBar(gList) : nullptr;
    return bar ? GetControlValue(bar) : SmallInt(0);
}

// The selection moves to row (none for -1) and is scrolled into view; the
// row boxes follow the scroll.
void Select(SmallInt row) {
    if (!gList) return;
    const SmallInt scrolled = ListScroll();
    if (const SmallInt old = SelectedRow(); old >= 0) LSetSelect(false, Cell{old, 0}, gList);
    if (row >= 0 && row < RowCount()) {
        LSetSelect(true, Cell{row, 0}, gList);
        LAutoScroll(gList);
    }
    CUSTOMLISTS_V17CHECKLISTSCROLL(scrolled, gList);
}

// ---- Rows ---------------------------------------------------------------------------
// Column 0 holds the employee's file name, with a CR before it when the
// entry has an action and an ETX when the entry's check was posted already;
// columns 2 to 4 the action cells of print, direct deposit and record only.

constexpr SmallInt kListColumns = 5;
constexpr SmallInt kFirstActionColumn = 2;
constexpr char kActionMark = 13;
constexpr char kPostedMark = 3;

std::string NameCell(ListHandle list, SmallInt row) { return platform::ListCellText(list, Cell{row, 0}); }

// Column 0 without its mark.
Str255 RowName(ListHandle list, SmallInt row) {
    std::string text = NameCell(list, row);
    if (!text.empty() && (text[0] == kActionMark || text[0] == kPostedMark)) text.erase(0, 1);
    return Str255::fromBytes(text);
}

bool RowHasAction(ListHandle list, SmallInt row) {
    for (SmallInt c = 0; c < 3; ++c)
        if (platform::ListCellText(list, Cell{row, SmallInt(kFirstActionColumn + c)}) == "X") return true;
    return false;
}

// The action cells of row for process choice code (none for 0) and the
// name's mark to match; the boxes are drawn again from the cells.
void ShowRowAction(ListHandle list, SmallInt row, LongInt code) {
    for (SmallInt c = 0; c < 3; ++c)
        UTILITIES_SETSTRINGINLIST(list, Cell{row, SmallInt(kFirstActionColumn + c)},
                                  Str255(code == c + 1 ? "X" : ""), false);
    const std::string name(RowName(list, row).bytes());
    const std::string old = NameCell(list, row);
    // A posted entry keeps its mark.
    if (old.empty() || old[0] != kPostedMark)
        UTILITIES_SETSTRINGINLIST(list, Cell{row, 0}, Str255::fromBytes(code != 0 ? kActionMark + name : name), false);
    CUSTOMLISTS_V17DRAWPPCONTROLS(SmallInt(row + 1), list);
}

// Appends a row with its three boxes (the direct-deposit box inactive unless
// canDeposit) and shows process choice code in it.
void AddRow(ListHandle list, WindowPtr window, const Rect& listRect, const std::string& nameCell, LongInt code,
            bool canDeposit) {
    const SmallInt row = LAddRow(1, LRowCount(list), list);
    UTILITIES_SETSTRINGINLIST(list, Cell{row, 0}, Str255::fromBytes(nameCell), false);
    for (SmallInt c = 0; c < 3; ++c)
        UTILITIES_SETSTRINGINLIST(list, Cell{row, SmallInt(kFirstActionColumn + c)}, Str255(code == c + 1 ? "X" : ""),
                                  false);
    CUSTOMLISTS_V17PPLISTADDROW(window, canDeposit, listRect);
    CUSTOMLISTS_V17UPDATEPPCONTROLS(list, row);
}

bool Terminated(const Str255& name) {
    NewRecord master{};
    return timecard::ReadMasterRecord(name, master) && CARBONSUPPORT_BTST(master.flags, efTerminated);
}

Str255 ListFileName() {
    return GLOBALVARIABLES_THEDEFAULTS ? Str255(TheDefaults().fileNames[kFileEmployeeList]) : Str255("Master List");
}

void EnableCheckButtons(bool on) {
    if (!gWindow) return;
    for (DialogItemIndex item : {kDontPayItem, kSaveItem}) {
        ControlHandle control = nullptr;
        if (GetDialogItemAsControl(gWindow, item, &control) != noErr || !control) continue;
        if (on) ActivateControl(control);
        else DeactivateControl(control);
    }
}

// Nothing loaded: an empty view with Don't pay and Save disabled.
void ShowNothing() {
    V17WIZARD_RESETV17PPWINDOW(true);
    V17WIZARD_G_V17PPWIZLASTCELL = Cell{-1, -1};
}

void LoadSelectedOrNothing() {
    if (SelectedRow() >= 0) V17WIZARD_V17LOADQUEUEENTRY();
    else ShowNothing();
}

void MoveToNext(SmallInt row) { Select(V17WIZARD_V17GETNEXTEMPLOYEE(row)); }

// Unsaved edits of the loaded check: alert 5006 saves them (1), keeps the
// loaded check (3, false) or lets them go.
bool AskAboutChanges() {
    if (!V17WIZARD_G_V17CHANGEDQUEUE) return true;
    ParamText(Str255("paycheck"), Str255("closing"), Str255(), Str255());
    const DialogItemIndex answer = CautionAlert(kSaveChangesAlert, nullptr);
    if (answer == kAlertStay) return false;
    if (answer == kAlertSave) V17WIZARD_V17SAVEQUEUECHANGES();
    return true;
}

// The folder of the queue, the employee files and the employee lists.
LongInt QueueFolder() { return GLOBALVARIABLES_ALTVREFS[1]; }

// The company's employee list (its identity record, else the defaults).
Str255 CompanyListName() {
    if (GLOBALVARIABLES_CURRENTCOMPANY)
        return Str255((**TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY)).fileNames[kCompanyListPair].name);
    return GLOBALVARIABLES_THEDEFAULTS ? Str255(TheDefaults().fileNames[kFileEmployeeList]) : Str255();
}

ControlHandle ListPopup() {
    ControlHandle control = nullptr;
    return gWindow && GetDialogItemAsControl(gWindow, kListPopupItem, &control) == noErr ? control : nullptr;
}

// Popup menu 22090: the employee lists of the lists menu (its items from the
// 8th), the company's list marked and shown.
void SetUpListPopup() {
    if (GetMenuHandle(kListsMenuID)) DeleteMenu(kListsMenuID);
    gListsMenu = NewMenu(kListsMenuID, Str255());
    if (!gListsMenu) return;
    InsertMenu(gListsMenu, hierMenu);
    const Str255 current = CompanyListName();
    gListChoice = 1;
    if (MenuRef source = GLOBALVARIABLES_NEWP7MENUS[kListsMenuSlot])
        for (SmallInt k = kFirstListEntry; k <= CountMenuItems(source); ++k) {
            Str255 name;
            GetMenuItemText(source, k, name);
            // Set as the item's text, so that characters with a meaning in menu texts show as they are.
            AppendMenu(gListsMenu, Str255("List"));
            const SmallInt item = CountMenuItems(gListsMenu);
            SetMenuItemText(gListsMenu, item, name);
            if (EqualString(name, current, false, false)) {
                CheckMenuItem(gListsMenu, item, true);
                gListChoice = item;
            }
        }
    // Without the lists menu the popup shows at least the list in use.
    if (CountMenuItems(gListsMenu) == 0 && !current.empty()) {
        AppendMenu(gListsMenu, Str255("List"));
        SetMenuItemText(gListsMenu, 1, current);
        CheckMenuItem(gListsMenu, 1, true);
    }
    utilities::AttachPopupMenu(ListPopup(), gListsMenu, gListChoice);
}

void DisposeListPopup() {
    if (!gListsMenu) return;
    utilities::AttachPopupMenu(ListPopup(), nullptr, 0);
    DeleteMenu(kListsMenuID);
    DisposeMenu(gListsMenu);
    gListsMenu = nullptr;
}

}  // namespace

void V17WIZARD_V17LOADQUEUEENTRY() {
    const SmallInt row = SelectedRow();
    if (row < 0) return;
    PAYROLLVARIABLES_CONSOLEWRITE(Str255(" * payroll debug 1a"));
    V17WIZARD_G_V17PPWIZLASTCELL = Cell{row, 0};
    EDITCOMPINFO_G_PPWIZARD_LASTROWSELECTED = row;
    V17WIZARD_G_V17CHANGEDQUEUE = false;
    gLoadedTurnedOff = false;
    bool recalculate = false, incomesToo = false;
    PRINTQUEUEUNIT_V17READYEDITCHECK(row, gList, recalculate, incomesToo);
    V17WIZARD_SETPPSCROLLRANGE();
    if (recalculate) {
        if (incomesToo) V17WIZARD_V17PPRECALCULATEALLINCOME();
        PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS2(false, false);
    }
    EnableCheckButtons(true);
    V17WIZARD_SELECTFIRSTV17LINE();
    V17WIZARD_RESETV17PPWINDOW(false);
    PAYROLLVARIABLES_CONSOLEWRITE(Str255(" * payroll debug 1b"));
}

void V17WIZARD_V17KILLCURRENTQUEUEENTRY() {
    PAYROLLVARIABLES_CONSOLEWRITE(Str255(" * payroll debug 3a"));
    V17WIZARD_DISPOSEV17PPEDIT();
    V17WIZARD_G_V17PPWIZ_EDITING = nullptr;
    if (GLOBALVARIABLES_G_CHECKENTRYEDITTING != 0) printqueue::EndQueuedCheckLoad();
    if (V17WIZARD_G_PPWIZARDSTAGE1SCROLL) {
        SetControlValue(V17WIZARD_G_PPWIZARDSTAGE1SCROLL, 0);
        SetControlMaximum(V17WIZARD_G_PPWIZARDSTAGE1SCROLL, 0);
    }
    V17WIZARD_G_V17CHANGEDQUEUE = false;
    PAYROLLVARIABLES_CONSOLEWRITE(Str255(" * payroll debug 3b"));
}

namespace {

// Writes the loaded check back into its queue entry; with giveDefault an
// entry without an action gets direct deposit when its employee can be
// paid so, else print.
bool SaveLoaded(bool giveDefault) {
    const SmallInt row = V17WIZARD_G_V17PPWIZLASTCELL.v;
    const SmallInt id = GLOBALVARIABLES_G_CHECKENTRYEDITTING;
    if (row < 0 || id <= 0) return false;
    PAYROLLVARIABLES_CONSOLEWRITE(Str255(" * payroll debug 2a"));
    if (!PRINTQUEUEUNIT_SAVEEDITTEDCHECK()) return false;
    V17WIZARD_G_V17CHANGEDQUEUE = false;
    if (giveDefault && gList && row < RowCount() && !RowHasAction(gList, row)) {
        const LongInt code = V17WIZARD_DIRECTDEPOSITEMPLOYEE(RowName(gList, row)) ? qpDirectDeposit : qpPrint;
        QUEUEUTILS_CHANGEQUEUEPROCESS(id, SmallInt(code));
        ShowRowAction(gList, row, code);
    }
    PAYROLLVARIABLES_CONSOLEWRITE(Str255(" * payroll debug 2b"));
    return true;
}

}  // namespace

// A row whose box the person turned off since it was loaded keeps no action.
bool V17WIZARD_V17SAVEQUEUECHANGES() { return SaveLoaded(!gLoadedTurnedOff); }

bool V17WIZARD_DIRECTDEPOSITEMPLOYEE(const Str255& name) { return ACHSUPPORT_V17EMPLOYEECANDD(name); }

SmallInt V17WIZARD_V17GETNEXTEMPLOYEE(SmallInt row) {
    for (SmallInt r = SmallInt(row + 1); r < RowCount(); ++r) {
        char first = 0;
        SmallInt length = 1;
        LGetCell(&first, &length, Cell{r, 0}, gList);
        if (length < 1 || first != 3) return r;
    }
    return -1;
}

void V17WIZARD_V17SELECTLASTROWSELECTED() {
    Select(EDITCOMPINFO_G_PPWIZARD_LASTROWSELECTED);
    LoadSelectedOrNothing();
}

void V17WIZARD_RESTOREV17EMPSELECTED() { Select(V17WIZARD_G_V17PPWIZLASTCELL.v); }

namespace wizardstage1 {

void Open(DialogPtr window) {
    gWindow = window;
    V17WIZARD_G_V17PPWIZLASTCELL = Cell{-1, -1};
    V17WIZARD_G_V17CHANGEDQUEUE = false;
    checkview::Open(window, 19, 27, 28, 29, 26);
    SetUpListPopup();
    V17WIZARD_V17SELECTLASTROWSELECTED();
}

void Discard() {
    V17WIZARD_CLOSEV17PPEDIT(false, true);
    V17WIZARD_G_V17CHANGEDQUEUE = false;
    Close();
}

Str255 ChosenListName() {
    Str255 chosen;
    if (ControlHandle popup = ListPopup(); popup && gListsMenu) GetMenuItemText(gListsMenu, GetControlValue(popup), chosen);
    return chosen.empty() ? CompanyListName() : chosen;
}

bool SwitchList() {
    ControlHandle popup = ListPopup();
    if (!popup || !gListsMenu) return false;
    Str255 chosen;
    GetMenuItemText(gListsMenu, GetControlValue(popup), chosen);
    const Str255 current = CompanyListName();
    if (EqualString(chosen, current, false, false)) return false;
    const std::string question = "If you switch from the list \"" + std::string(current.bytes()) + "\" to the list \"" +
                                 std::string(chosen.bytes()) +
                                 "\", all entries in the Payroll Queue will be discarded. Do you want to continue?";
    ParamText(Str255::fromBytes(question), Str255(), Str255(), Str255());
    if (CautionAlert(kReplaceAlert, nullptr) == kAlertDecline) {
        SetControlValue(popup, gListChoice);
        return false;
    }
    if (GLOBALVARIABLES_CURRENTCOMPANY)
        (**TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY)).fileNames[kCompanyListPair].name = PStr<32>(chosen);
    if (GLOBALVARIABLES_THEDEFAULTS) TheDefaults().fileNames[kFileEmployeeList] = PStr<33>(chosen);
    return true;
}

bool Close() {
    if (!gWindow) return true;
    V17WIZARD_CLOSEV17PPEDIT(false, false);
    if (!AskAboutChanges()) return false;
    V17WIZARD_V17KILLCURRENTQUEUEENTRY();
    checkview::Close();
    DisposeListPopup();
    CUSTOMLISTS_V17KILLPPLIST();
    gWindow = nullptr;
    gList = nullptr;
    V17WIZARD_G_V17PPWIZLASTCELL = Cell{-1, -1};
    return true;
}

void SelectRow(bool fromList) {
    const SmallInt row = SelectedRow();
    if (row >= 0 && row == V17WIZARD_G_V17PPWIZLASTCELL.v) return;
    PAYROLLVARIABLES_CONSOLEWRITE(Str255(" * payroll debug 4a"));
    V17WIZARD_CLOSEV17PPEDIT(false, true);
    if (V17WIZARD_G_V17CHANGEDQUEUE) {
        V17WIZARD_RESTOREV17EMPSELECTED();
        const bool go = AskAboutChanges();
        if (!go) return;
        Select(row);
    }
    V17WIZARD_V17KILLCURRENTQUEUEENTRY();
    if (row < 0) {
        ShowNothing();
    } else {
        V17WIZARD_V17LOADQUEUEENTRY();
        // A row chosen in the list itself gets its default action at once.
        if (!fromList) V17WIZARD_V17SAVEQUEUECHANGES();
    }
    PAYROLLVARIABLES_CONSOLEWRITE(Str255(" * payroll debug 4b"));
}

void DontPay() {
    const SmallInt row = SelectedRow();
    if (row < 0) return;
    ShowRowAction(gList, row, qpNone);
    QUEUEUTILS_CHANGEQUEUEPROCESS(SmallInt(row + 1), qpNone);
    V17WIZARD_CLOSEV17PPEDIT(false, true);
    V17WIZARD_V17KILLCURRENTQUEUEENTRY();
    MoveToNext(row);
    LoadSelectedOrNothing();
}

void SaveAndNext() {
    const SmallInt row = SelectedRow();
    if (row < 0) return;
    V17WIZARD_CLOSEV17PPEDIT(false, true);
    V17WIZARD_V17SAVEQUEUECHANGES();
    V17WIZARD_V17KILLCURRENTQUEUEENTRY();
    MoveToNext(row);
    LoadSelectedOrNothing();
    V17WIZARD_G_V17CHANGEDQUEUE = false;
}

void SaveAndFree() {
    V17WIZARD_CLOSEV17PPEDIT(false, true);
    // The queue is then printed as the boxes show it: the loaded row's
    // edits are kept, and a row without a ticked box gets no action here.
    if (V17WIZARD_G_V17PPWIZLASTCELL.v >= 0) SaveLoaded(false);
    V17WIZARD_V17KILLCURRENTQUEUEENTRY();
    V17WIZARD_G_V17PPWIZLASTCELL = Cell{-1, -1};
    V17WIZARD_RESETV17PPWINDOW(true);
}

bool HandleBoxClick(const EventRecord& event) {
    if (event.what != mouseDown || !gWindow || !gList) return false;
    WindowPtr window = GetDialogWindow(gWindow);
    WindowPtr hit = nullptr;
    if (FindWindow(event.where, &hit) != inContent || hit != window) return false;
    GrafPtr saved = GetQDGlobalsThePort();
    SetPortWindowPort(window);
    Point local = event.where;
    GlobalToLocal(&local);
    SmallInt row = 0, column = 0;
    const bool clicked = CUSTOMLISTS_V17CHECKPPCONTROLS(local, window, gList, row, column);
    SetPort(saved);
    if (!clicked) return false;
    // The box's action (0 when it was turned off) is the entry's process choice.
    const SmallInt listRow = SmallInt(row - 1);
    QUEUEUTILS_CHANGEQUEUEPROCESS(row, column);
    ShowRowAction(gList, listRow, column);
    if (listRow != V17WIZARD_G_V17PPWIZLASTCELL.v) {
        Select(listRow);
        SelectRow(true);
    }
    // Turned off, the row stays unpaid until a box of it is ticked again.
    if (listRow == V17WIZARD_G_V17PPWIZLASTCELL.v) gLoadedTurnedOff = column == 0;
    return true;
}

SmallInt ListScrollValue() { return ListScroll(); }

void FollowListScroll(SmallInt previous) {
    if (gList) CUSTOMLISTS_V17CHECKLISTSCROLL(previous, gList);
}

}  // namespace wizardstage1

// ---- Building the list -----------------------------------------------------------------

bool MULTIMAINDLOGS_LOOKFORERRANTEMPLOYEES(DialogPtr dialog, ListHandle list) {
    const Str255 listName = ListFileName();
    const LongInt folder = QueueFolder();
    std::vector<Str255> queued;
    for (const queueutils::QueuedCheck& c : queueutils::ReadQueue(folder)) queued.push_back(Str255(c.entry.employee));
    std::vector<EZEntryRec> records;
    SmallInt ref = 0;
    if (HOpenDF(CARBONSUPPORT_ORIGINALVOLUME, folder, listName, fsRdPerm, &ref) != noErr) return false;
    bool damaged = false;
    OSErr err = ledgerfiles::ReadAll(ref, "EZEntryRec", records, damaged);
    FSClose(ref);
    if (err != noErr) return false;

    // Byte 34 of each record of an active employee: 1 when he has no queue entry, else 0.
    bool changed = false, missing = false;
    std::vector<bool> active(records.size(), false);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Str255 name(records[i].name);
        if (Terminated(name)) continue;
        active[i] = true;
        const bool found = std::any_of(queued.begin(), queued.end(),
                                       [&](const Str255& q) { return EqualString(q, name, false, false); });
        const LongInt mark = found ? 0 : 1;
        missing |= !found;
        changed |= records[i].dirID != mark;
        records[i].dirID = mark;
    }
    // The marked records are written back whole (beside the list and swapped
    // in when complete); bytes after the last whole record stay as they are.
    if (changed) {
        err = HOpenDF(CARBONSUPPORT_ORIGINALVOLUME, folder, listName, fsRdWrPerm, &ref);
        if (err == noErr) {
            err = ledgerfiles::WriteRecords(ref, "EZEntryRec", LongInt(sizeof(EZEntryRec)), 0, records.data(),
                                            records.size());
            const OSErr closed = FSClose(ref);
            if (err == noErr) err = closed;
        }
        if (err != noErr) {
            Str255 number;
            NumToString(err, number);
            utilities::StopMessage(Str255("The employee list \"") + listName +
                                   Str255("\" could not be updated (error #") + number + Str255(")."));
        }
    }
    if (!missing) return false;

    // Each missing employee who is still active gets a check and a row at the end.
    WindowPtr window = dialog ? GetDialogWindow(dialog) : nullptr;
    const Rect listRect = dialog ? platform::DialogItemRect(dialog, kEmployeeListItem) : Rect{};
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!active[i] || records[i].dirID != 1) continue;
        const Str255 name(records[i].name);
        if (Terminated(name) || !MULTIMAINDLOGS_V17QUEUECHECK(name)) continue;
        if (list && window)
            AddRow(list, window, listRect, std::string(name.bytes()), qpNone, ACHSUPPORT_V17EMPLOYEECANDD(name));
    }
    DISKUTILS_NEWCLOSEFILE();
    utilities::NoteMessage(Str255("For your convenience, employees just added/unterminated have been added to the "
                                  "end of the list."));
    return true;
}

void MULTIMAINDLOGS_V17PP_BUILDEMPSLIST(ListHandle& list, DialogPtr dialog, SmallInt, DialogItemIndex listItem) {
    if (!dialog) return;
    const LongInt folder = QueueFolder();
    FSSpec spec{};
    const bool fromQueue =
        FSMakeFSSpec(CARBONSUPPORT_ORIGINALVOLUME, folder, Str255(kPayrollQueueName), &spec) == noErr;
    // Without a queue every active employee of the list gets a fresh check first.
    if (!fromQueue) {
        // A fresh run: a note left with an earlier queue goes.
        printrunnotes::ForgetWizardQueue();
        printrunnotes::WizardOpened();
        MULTIMAINDLOGS_V17QUEUELISTEMPLOYEES(false);
    }
    if (!list) {
        if (CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog, listItem, kProcessPayrollListKind, 0))
            list = CUSTOMLISTS_LISTOFITEM(dialog, listItem);
    } else {
        LDelRow(0, 0, list);
    }
    if (!list) return;
    if (const SmallInt columns = LColumnCount(list); columns < kListColumns)
        LAddColumn(SmallInt(kListColumns - columns), columns, list);
    SetListSelectionFlags(list, SignedByte(GetListSelectionFlags(list) | lOnlyOne));
    WindowPtr window = GetDialogWindow(dialog);
    const Rect listRect = platform::DialogItemRect(dialog, listItem);
    for (const queueutils::QueuedCheck& c : queueutils::ReadQueue(folder)) {
        const Str255 name(c.entry.employee);
        const LongInt process = c.entry.process;
        const LongInt code = process >= qpPrint && process <= qpRecordOnly ? process : 0;
        // An entry whose check was posted already (it addresses no lines) is
        // marked ETX: Next passes over it.
        std::string cell(name.bytes());
        if (QueueRowCount(c.entry) == 0) cell.insert(cell.begin(), kPostedMark);
        else if (code != 0) cell.insert(cell.begin(), kActionMark);
        AddRow(list, window, listRect, cell, code, ACHSUPPORT_V17EMPLOYEECANDD(name));
    }
    if (fromQueue) MULTIMAINDLOGS_LOOKFORERRANTEMPLOYEES(dialog, list);
    // The top of the list, nothing selected.
    Cell selected{0, 0};
    while (LGetSelect(true, &selected, list)) LSetSelect(false, selected, list);
    LScroll(0, SmallInt(-LRowCount(list)), list);
}
