// The process-payroll wizard's stage 1: the queued check of the employee
// selected in the list, loaded into the check view, saved back into its
// queue entry, skipped (Don't pay) or saved before going to the next one.
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "calc/ProcessPayrollUnit.h"
#include "company/EditCompInfo.h"
#include "company/EditCompInfoSwitch.h"
#include "ledgers/ACHSupport.h"
#include "payrun/PrintQueueUnit.h"
#include "payrun/QueueUtils.h"
#include "payrun/V17WizardCheckView.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

Cell V17WIZARD_G_V17PPWIZLASTCELL{-1, -1};

namespace {

ListHandle gList = nullptr;
DialogPtr gWindow = nullptr;
MenuRef gListsMenu = nullptr;
SmallInt gListChoice = 0;

void ResetEmployees() {
    V17WIZARD_G_V17PPWIZLASTCELL = Cell{-1, -1};
    gList = nullptr;
    gWindow = nullptr;
    gListsMenu = nullptr;
    gListChoice = 0;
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
constexpr DialogItemIndex kSaveItem = 17;
constexpr DialogItemIndex kAlertSave = 1;
constexpr DialogItemIndex kAlertStay = 3;

SmallInt SelectedRow() {
    Cell cell{0, 0};
    return gList && LGetSelect(true, &cell, gList) ? cell.v : SmallInt(-1);
}

SmallInt RowCount() { return gList ? SmallInt(gList->dataBounds.bottom) : SmallInt(0); }

void Select(SmallInt row) {
    if (!gList) return;
    if (const SmallInt old = SelectedRow(); old >= 0) LSetSelect(false, Cell{old, 0}, gList);
    if (row >= 0 && row < RowCount()) {
        LSetSelect(true, Cell{row, 0}, gList);
        LAutoScroll(gList);
    }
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

bool V17WIZARD_V17SAVEQUEUECHANGES() {
    const SmallInt row = V17WIZARD_G_V17PPWIZLASTCELL.v;
    const SmallInt id = GLOBALVARIABLES_G_CHECKENTRYEDITTING;
    if (row < 0 || id <= 0) return false;
    PAYROLLVARIABLES_CONSOLEWRITE(Str255(" * payroll debug 2a"));
    if (!PRINTQUEUEUNIT_SAVEEDITTEDCHECK()) return false;
    V17WIZARD_G_V17CHANGEDQUEUE = false;
    queueutils::QueuedCheck check;
    if (queueutils::ReadQueueEntry(QueueFolder(), id, check) == noErr && check.entry.process == qpNone) {
        const Str255 name(check.entry.employee);
        QUEUEUTILS_CHANGEQUEUEPROCESS(id, V17WIZARD_DIRECTDEPOSITEMPLOYEE(name) ? qpDirectDeposit : qpPrint);
    }
    PAYROLLVARIABLES_CONSOLEWRITE(Str255(" * payroll debug 2b"));
    return true;
}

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

void SetList(ListHandle list) { gList = list; }

void Open(DialogPtr window, ListHandle list) {
    gWindow = window;
    gList = list;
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
    if (V17WIZARD_G_V17PPWIZLASTCELL.v >= 0) V17WIZARD_V17SAVEQUEUECHANGES();
    V17WIZARD_V17KILLCURRENTQUEUEENTRY();
    V17WIZARD_G_V17PPWIZLASTCELL = Cell{-1, -1};
    V17WIZARD_RESETV17PPWINDOW(true);
}

}  // namespace wizardstage1
