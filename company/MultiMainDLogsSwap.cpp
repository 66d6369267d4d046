// Switching the employee loaded on the Employees tab, and the tab's icon
// commands.
#include <algorithm>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/TEditor.h"
#include "company/DiskUtils.h"
#include "company/EZEntryEditor.h"
#include "company/EditCompInfo.h"
#include "company/MultiMainDLogs.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "storage/CarbonSupport.h"
#include "storage/MoreUtilities.h"
#include "ui/MyIconUtils.h"
#include "ui/Utilities.h"

namespace {

// Alerts of switching: the save question and the missing employee file.
constexpr SmallInt kSaveChangesAlert = 1000;
constexpr DialogItemIndex kSaveChangesSave = 1;
constexpr DialogItemIndex kSaveChangesCancel = 3;
constexpr SmallInt kMissingFileAlert = 719;
constexpr DialogItemIndex kMissingFileDrop = 1;

// Main-window items of the Employees tab: the controls kept from the
// template, the field selected for the template and the one selected for a
// new employee.
constexpr DialogItemIndex kTemplateLockedItems[] = {24, 25, 30};
constexpr DialogItemIndex kTemplateField = 26;
constexpr DialogItemIndex kNewEmployeeField = 20;  // the name

// Icon commands of the Employees tab.
enum : SmallInt {
    kIconNew = 1000,
    kIconDelete = 1001,
    kIconSupplemental = 1002,
    kIconUnused = 1003,
    kIconNotes = 1004,
    kIconSave = 1005,
};

LongInt EmployeesFolder() { return GLOBALVARIABLES_ALTVREFS[1]; }

bool SameName(const Str255& a, const char* b) { return EqualString(a, Str255(b), false, false); }

// The selected row of the employee list box, or -1.
SmallInt SelectedRow() {
    if (!GLOBALVARIABLES_EZEMPLIST) return -1;
    Cell cell{0, 0};
    return LGetSelect(true, &cell, GLOBALVARIABLES_EZEMPLIST) ? cell.v : SmallInt(-1);
}

std::string RowText(SmallInt row) {
    char buffer[256];
    SmallInt len = sizeof buffer;
    LGetCell(buffer, &len, Cell{row, 0}, GLOBALVARIABLES_EZEMPLIST);
    return std::string(buffer, std::size_t(std::max<SmallInt>(len, 0)));
}

bool InactiveFlags() {
    if (!GLOBALVARIABLES_MAINBLOCK) return false;
    const LongInt flags = (**TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK)).flags;
    return CARBONSUPPORT_BTST(flags, efTerminated) || CARBONSUPPORT_BTST(flags, efSecondInactive);
}

// The row's text with the status the loaded employee was saved with: a
// carriage return in front when terminated or inactive.
void RefreshRow(SmallInt row) {
    if (!GLOBALVARIABLES_EZEMPLIST || row < 0 || row >= LRowCount(GLOBALVARIABLES_EZEMPLIST)) return;
    std::string text = RowText(row);
    if (!text.empty() && uint8_t(text[0]) == kRowInactiveMarker) text.erase(0, 1);
    if (InactiveFlags()) text.insert(text.begin(), char(kRowInactiveMarker));
    LSetCell(text.data(), SmallInt(text.size()), Cell{row, 0}, GLOBALVARIABLES_EZEMPLIST);
}

// Items 24, 25 and 30 are locked while the template is loaded: a control is
// dimmed, a text field stops taking clicks.
void SetControlsActive(bool active) {
    DialogPtr window = EZDialog();
    if (!window) return;
    for (DialogItemIndex item : kTemplateLockedItems) {
        ControlHandle control = nullptr;
        if (GetDialogItemAsControl(window, item, &control) == noErr && control) {
            HiliteControl(control, active ? 0 : 255);
            continue;
        }
        DialogItemType type = 0;
        Handle handle = nullptr;
        Rect box{};
        GetDialogItem(window, item, &type, &handle, &box);
        if ((type & ~itemDisable) == editText) utilities::EnableDialogItem(window, item, active);
    }
}

void SelectField(DialogItemIndex item) {
    if (EZDialog()) SelectDialogItemText(EZDialog(), item, 0, 32767);
}

// The save question about the loaded employee (alert 1000). False when the
// user cancelled or the save was refused.
bool AskToSave(bool showTemplateName) {
    if (!GLOBALVARIABLES_EZDATAHANDLE || !TheTabData().changed) return true;
    Str255 shown = TheTabData().title;
    if (showTemplateName && SameName(shown, kDefaultStationeryName)) shown = Str255(kNewEmployeeSettingsName);
    ParamText(shown, Str255("closing"), Str255(), Str255());
    const DialogItemIndex answer = CautionAlert(kSaveChangesAlert, nullptr);
    if (EZDialog()) SelectWindow(EZWindow());
    if (answer == kSaveChangesCancel) return false;
    if (answer == kSaveChangesSave && !MULTIMAINDLOGS_SAVEEMPDATA()) return false;
    return true;
}

bool FileExists(const Str255& name) {
    FSSpec spec;
    return !name.empty() && DISKUTILS_EMPLOYEEFILESPEC(name, EmployeesFolder(), &spec) == noErr;
}

// The rows the tab puts above the entries of the current list.
SmallInt TopRows() {
    switch (GLOBALVARIABLES_G_CURRENTMODE) {
        case 1: return 1;
        case 10:
        case 11: return 2;
        default: return 0;
    }
}

// Drops the entry of a list row from the current list file and rebuilds the list box.
void DropEntryOfRow(SmallInt row) {
    const LongInt position = LongInt(row) - TopRows();
    if (position < 0 || !GLOBALVARIABLES_THEDEFAULTS) return;
    const Str255 listName(TheDefaults().fileNames[kFileEmployeeList]);
    FSSpec spec;
    SmallInt ref = 0;
    if (DISKUTILS_EMPLOYEEFILESPEC(listName, EmployeesFolder(), &spec) != noErr) return;
    if (KeepTheErr(FSpOpenDF(&spec, fsRdWrPerm, &ref)) != noErr) return;
    LongInt eof = 0;
    GetEOF(ref, &eof);
    const LongInt at = position * LongInt(sizeof(EZEntryRec));
    if (at + LongInt(sizeof(EZEntryRec)) <= eof && KeepTheErr(SetFPos(ref, fsFromStart, at)) == noErr)
        KeepTheErr(MOREUTILITIES_DELETEARECORD(ref, sizeof(EZEntryRec)));
    KeepTheErr(FSClose(ref));
    BuildEmpsList(GLOBALVARIABLES_EZEMPLIST, GLOBALVARIABLES_EZWINDOW, GLOBALVARIABLES_G_CURRENTMODE, 5);
}

// Releases the loaded employee but its direct-deposit record and custom
// fields, which the next load replaces.
void ReleaseForSwitch() {
    if (GLOBALVARIABLES_EZDATAHANDLE) TheTabData().changed = false;
    Handle ach = GLOBALVARIABLES_G_EMPLOYEEACHDATA;
    Handle fields = GLOBALVARIABLES_CURRENTEFIELDS;
    GLOBALVARIABLES_G_EMPLOYEEACHDATA = nullptr;
    GLOBALVARIABLES_CURRENTEFIELDS = nullptr;
    DISKUTILS_NEWCLOSEFILE();
    GLOBALVARIABLES_G_EMPLOYEEACHDATA = ach;
    GLOBALVARIABLES_CURRENTEFIELDS = fields;
    GLOBALVARIABLES_G_EMPLOYEEEMAIL = Str255();
}

}  // namespace

bool MULTIMAINDLOGS_SWAPEMPDATA(bool newEmployee, Point previousCell) {
    if (!GLOBALVARIABLES_EZDATAHANDLE) return false;
    const SmallInt row = SelectedRow();
    Str255 name;
    bool chosenTemplate = false;

    // 1. The employee of the selected row.
    if (row >= 0) {
        std::string text = RowText(row);
        if (!text.empty() && (uint8_t(text[0]) == kRowMissingMarker || uint8_t(text[0]) == kRowInactiveMarker))
            text.erase(0, 1);
        name = Str255::fromBytes(text);
        if (SameName(name, kNewEmployeeSettingsName)) {
            name = Str255(kDefaultStationeryName);
            chosenTemplate = true;
        }
        if (!FileExists(name)) {
            if (SameName(name, kDefaultStationeryName)) {
                CARBONSUPPORT_CREATE(name, EmployeesFolder(), kEmployeeFileCreator, kStationeryFileType);
                CreateNewStationery(false);
            } else {
                // OK (1) takes the entry off the current list; Cancel keeps it.
                Str255 message("The file of \"");
                message += name;
                message += "\" can't be found in the employees folder.  Click OK to take it off this list, or "
                           "Cancel to keep it.";
                ParamText(message, Str255(), Str255(), Str255());
                if (StopAlert(kMissingFileAlert, nullptr) == kMissingFileDrop) DropEntryOfRow(row);
                return false;
            }
        }
    }

    // 2. The save question.
    if (!AskToSave(true)) return false;

    // 3. The row of the employee loaded so far shows its saved status.
    if (GLOBALVARIABLES_ISOPEN && previousCell.v >= 0) RefreshRow(previousCell.v);

    // 4. Release.
    ReleaseForSwitch();

    // 5. Load.
    FSSpec spec{};
    spec.parID = EmployeesFolder();
    spec.name = Str63(name);
    const bool asNew = row >= 0 ? newEmployee : true;
    DISKUTILS_NEWOPENFILE(asNew, spec);
    VOVudDLogRec& tab = TheTabData();
    tab.untitled = asNew;
    tab.title = Str255(GLOBALVARIABLES_G_CURRENTFILENAME);
    tab.folderID = EmployeesFolder();

    // 6. The icons and the screen.
    const bool payHistory = GLOBALVARIABLES_G_CURRENTMODE == kModePayHistory;
    if (!payHistory) {
        for (SmallInt icon : {kIconDelete, kIconUnused, kIconNotes}) {
            if (asNew)
                MYICONUTILS_DISABLEICON(icon);
            else
                MYICONUTILS_ENABLEICON(icon);
        }
        MYICONUTILS_DISABLEICON(kIconSave);
    }

    // 7. The template keeps its own name.
    if (chosenTemplate) {
        GLOBALVARIABLES_G_CURRENTFILENAME = PStr<32>(kDefaultStationeryName);
        tab.title = Str255(kDefaultStationeryName);
    }
    if (!payHistory && GLOBALVARIABLES_ISOPEN) {
        DISKUTILS_V14LOADEZDIALOG(1);
        if (chosenTemplate) SelectField(kTemplateField);
    }

    // 8. No field has the caret; only the template locks its controls, once
    // it is loaded (a switch cancelled or refused leaves them as they were).
    if (!payHistory) TheTabData().activeText = nullptr;
    if (chosenTemplate)
        SetControlsActive(false);
    else if (!payHistory && row != 0)
        SetControlsActive(true);
    return true;
}

void MULTIMAINDLOGS_HANDLEEMPLOYEEICONCOMMAND(SmallInt icon) {
    if (!GLOBALVARIABLES_EZDATAHANDLE) return;
    const auto cell = [] { return Point{SelectedRow(), 0}; };
    switch (icon) {
        case kIconNew:
            if (MULTIMAINDLOGS_SWAPEMPDATA(true, cell())) {
                TheTabData().title = Str255(kUntitledName);
                if (const SmallInt row = SelectedRow(); row >= 0)
                    LSetSelect(false, Cell{row, 0}, GLOBALVARIABLES_EZEMPLIST);
                SetControlsActive(true);
                SelectField(kNewEmployeeField);
            }
            break;
        case kIconDelete:
            if (EZENTRYEDITOR_DELETEANEZENTRY()) {
                BuildEmpsList(GLOBALVARIABLES_EZEMPLIST, GLOBALVARIABLES_EZWINDOW, GLOBALVARIABLES_G_CURRENTMODE, 5);
                TheTabData().changed = false;
                MULTIMAINDLOGS_SWAPEMPDATA(true, cell());
            }
            break;
        case kIconSupplemental:
            if (MULTIMAINDLOGS_GETSUPPLDATA() && !TheTabData().changed) {
                TheTabData().changed = true;
                MYICONUTILS_ENABLEICON(kIconSave);
            }
            break;
        case kIconNotes:
            teditor::EditEmployeeNotes(TheTabData().title, EmployeesFolder());
            break;
        case kIconSave:
            if (MULTIMAINDLOGS_SAVEEMPDATA(true)) RefreshRow(SelectedRow());
            break;
        default:
            break;
    }
}

void MULTIMAINDLOGS_HANDLEEZEMPS(SmallInt item, EventRecord& /*event*/) {
    // The items of the earlier employee pane (16 to 82) no longer exist on
    // the tab; every item passed here is left alone.
    (void)item;
}

void MULTIMAINDLOGS_UPDATEREVIEWDATE() {
    // Only the earlier employee pane showed the review date; the current
    // layout has no field for it.
}
