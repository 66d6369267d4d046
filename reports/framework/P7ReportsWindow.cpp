// The Reports tab of the main window: its commands, its item clicks, the
// preview panel and the date limiter.
#include <algorithm>
#include <initializer_list>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "hr/HRForms.h"
#include "layout/SetupLoops.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "platform/Pictures.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "reports/framework/EZBuilder.h"
#include "reports/framework/P7Reports.h"
#include "reports/framework/RListCustom.h"
#include "reports/framework/ReportCriteria.h"
#include "storage/CarbonSupport.h"
#include "ui/MyIconUtils.h"
#include "ui/NewUtils.h"
#include "ui/Utilities.h"
#include "yearend/AccountantHandoff.h"

namespace {

// Turns clicks and commands on the report list into panel state, and reads that panel back as the
// period a report covers. Item clicks enter through P7REPORTS_HANDLEREPORTSDIALOG, icons through
// P7REPORTS_HANDLEREPORTSICONCOMMAND; a list click takes the row's number and from it sets the
// preview, the run commands and the date menu. The date choice lives twice, as the value of popup
// 25 and as marks in its menu, so code that moves one has to look after the other.
// P7REPORTS_RETURNDATES later reads the popup and its fields into GLOBALVARIABLES_THEDATEMODE.
// Rebuilding the list dims the run commands, so callers select the old row again.
constexpr SmallInt kReportsListItem = 21;
constexpr SmallInt kOptionBox = 23;
constexpr SmallInt kOptionLabel = 52;
constexpr SmallInt kDatePopup = 25;
constexpr SmallInt kDepartmentPopup = 27;
constexpr SmallInt kPeriodPopup = 34;
constexpr SmallInt kYearField = 35;
constexpr SmallInt kPeriodYearField = 36;
constexpr SmallInt kCategoryPopup = 59;
constexpr SmallInt kBullet = 165;

DialogPtr Window() { return EZDialog(); }
ControlHandle Control(SmallInt item) { return EZControl(item); }
SmallInt Value(SmallInt item) { return EZControlValue(item); }
// An item without a control is passed over, so callers need not test for it.
void SetValue(SmallInt item, SmallInt value) {
    if (ControlHandle c = Control(item)) SetControlValue(c, value);
}
void Hide(std::initializer_list<SmallInt> items) {
    for (SmallInt item : items) HideDialogItem(Window(), item);
}
void Show(std::initializer_list<SmallInt> items) {
    for (SmallInt item : items) ShowDialogItem(Window(), item);
}
void SelectText(SmallInt item) { SelectDialogItemText(Window(), item, 0, 32767); }

// The menus belong to the tab's data handle, so the result is null until that handle exists; the
// menu helpers below accept null and do nothing. Index 5, used for item 42, is the menu of
// employee lists.
MenuRef TabMenu(int k) { return GLOBALVARIABLES_EZDATAHANDLE ? TheTabData().menus[k] : nullptr; }
MenuRef DateMenu() { return TabMenu(0); }
MenuRef DepartmentMenu() { return TabMenu(1); }
MenuRef QuarterMenu() { return TabMenu(2); }
MenuRef MonthMenu() { return TabMenu(3); }
ListHandle ReportsList() { return GLOBALVARIABLES_EZDATAHANDLE ? TheTabData().list : nullptr; }

bool Marked(MenuRef menu, SmallInt item) {
    SmallInt mark = 0;
    if (menu) GetItemMark(menu, item, &mark);
    return mark != 0;
}
void Mark(MenuRef menu, SmallInt item, bool on) {
    if (menu) SetItemMark(menu, item, on ? kBullet : 0);
}
void EnableItems(MenuRef menu, SmallInt from, SmallInt to, bool on) {
    if (!menu) return;
    // The cap lets callers pass 32767 to mean "through the last item", whatever the length of the
    // menu.
    to = std::min(to, CountMenuItems(menu));
    for (SmallInt item = from; item <= to; ++item) on ? EnableMenuItem(menu, item) : DisableMenuItem(menu, item);
}

// Sets a popup to an item of its menu: value and title.
void SetPopup(SmallInt item, MenuRef menu, SmallInt value) {
    ControlHandle c = Control(item);
    if (!c) return;
    // The maximum goes first because the Control Manager clips a value to the control's range; a
    // longer menu would otherwise lose its later items.
    if (menu) SetControlMaximum(c, CountMenuItems(menu));
    SetControlValue(c, value);
    Str255 title;
    // A value of 0 stands for no choice and leaves the title empty.
    if (menu && value >= 1) GetMenuItemText(menu, value, title);
    SetControlTitle(c, title);
}

// Gives popup 34 the quarter (3) or month (4) menu, at its marked item.
void ShowPeriodPopup(bool quarters) {
    MenuRef menu = quarters ? QuarterMenu() : MonthMenu();
    ControlHandle c = Control(kPeriodPopup);
    if (c && menu) {
        SetControlPopupMenuHandle(c, menu);
        // A minimum of 0 lets the popup stand at "nothing chosen" when no quarter or month is
        // marked. P7REPORTS_RETURNDATES refuses that value.
        SetControlMinimum(c, 0);
        SetPopup(kPeriodPopup, menu, NEWUTILS_RETURNITEMSELECTED(menu));
    }
    Show({kPeriodPopup, kPeriodYearField});
    SelectText(kPeriodYearField);
}

// Adds a mark but clears none, so callers first unmark the other choices. It does not run
// DatePopupChanged either: the fields that go with the choice have to be shown and hidden by the
// caller.
void SetDatePopup(SmallInt value) {
    SetPopup(kDatePopup, DateMenu(), value);
    Mark(DateMenu(), value, true);
}

// The columns read in this way are 0 for the title, 1 for the report number, 2 for the date
// setting of a government form and 3 for the text handed to the human-resources form launcher.
Str255 Cell0(SmallInt row, SmallInt column) {
    return Str255::fromBytes(platform::ListCellText(ReportsList(), Cell{row, column}));
}

// The row of the first selected cell of the Reports list; -1 when none.
SmallInt SelectedRow() {
    ListHandle list = ReportsList();
    Cell cell{0, 0};
    if (!list || !LGetSelect(true, &cell, list)) return -1;
    return cell.v;
}

// The number is kept as text in the row. Its sign matters: a negative number points to the shared
// reports folder, and callers that care only about the kind of report test both signs or drop the
// sign.
SmallInt NumberOfRow(SmallInt row) {
    long n = 0;
    StringToNum(Cell0(row, 1), &n);
    return SmallInt(n);
}

void EnableIcon(SmallInt command, bool on) {
    on ? MYICONUTILS_ENABLEICON(command) : MYICONUTILS_DISABLEICON(command);
}
void EnableReportsMenuItem(SmallInt item, bool on) {
    if (MenuRef menu = GetMenuHandle(15008)) on ? EnableMenuItem(menu, item) : DisableMenuItem(menu, item);
}
// A run command of the panel: its icon and its Reports menu item (Edit,
// Report to Text File, Preview, Print) are dimmed and enabled together.
void EnableRunCommand(SmallInt icon, bool on) {
    EnableIcon(icon, on);
    constexpr SmallInt kMenuItems[] = {3, 5, 6, 7};  // icons 1403 to 1406
    // The icon's distance from 1403 is the index: 1405 gives 2, which is menu item 6. Icon 1408
    // falls outside the range and so changes without a menu item.
    if (icon >= 1403 && icon <= 1406) EnableReportsMenuItem(kMenuItems[icon - 1403], on);
}

// No report is chosen: every command of a row is dimmed.
void DimRowCommands() {
    for (SmallInt icon : {1403, 1404, 1405, 1406, 1408}) EnableRunCommand(icon, false);
}

// Disables the run icons, rebuilds the catalogue and lists the category shown.
void Rebuild() {
    for (SmallInt icon = 1403; icon <= 1406; ++icon) EnableRunCommand(icon, false);
    KillReportsCache();
    CacheReports();
    P7REPORTS_BUILDREPORTSLIST(Value(kCategoryPopup));
}

// The rows for the department popup and radio 18 of reports that run over the whole list.
void WholeListPanel() {
    Mark(DepartmentMenu(), 1, true);
    Hide({kOptionBox, kOptionLabel});
    // Items 1 and 2 stay as they are; the default case of AdjustPanel enables the rest again for
    // reports that can be limited to a department.
    EnableItems(DepartmentMenu(), 3, 32767, false);
    SetPopup(kDepartmentPopup, DepartmentMenu(), 1);
}

void HideDateFields() { Hide({29, 30, 31, 34, 35, 36}); }

// Adjusts the panel to the report of the selected row.
void AdjustPanel(SmallInt number) {
    MenuRef dates = DateMenu();
    switch (number) {
        case 1:
            SetValue(17, 1);
            SetValue(18, 0);
            if (ControlHandle c = Control(18)) DeactivateControl(c);
            // If the quarter choice is already marked, the popup and its fields keep what the user
            // has entered.
            if (!Marked(dates, 3)) {
                EnableItems(dates, 1, 6, false);
                // All marks are cleared first, since SetDatePopup only adds one and the menu's
                // marked item is later taken as the current choice.
                for (SmallInt i = 1; i <= 6; ++i) Mark(dates, i, false);
                EnableItems(dates, 3, 4, true);
                SetDatePopup(3);
                Hide({29, 30, 31, 35, 36});
                ShowPeriodPopup(true);
            }
            // The click handler left text, preview and print on for report 1; with these two off,
            // preview is the one that remains.
            EnableRunCommand(1404, false);
            EnableRunCommand(1406, false);
            WholeListPanel();
            break;
        case 29:
        case 30:
        case 31:
            if (ControlHandle c = Control(18)) ActivateControl(c);
            EnableItems(dates, 2, 6, false);
            // These reports take the first date choice, which has no fields to fill in, so the
            // whole group of date fields is hidden when the popup moves there.
            if (!Marked(dates, 1)) {
                for (SmallInt i = 2; i <= 6; ++i) Mark(dates, i, false);
                EnableItems(dates, 1, 1, true);
                SetDatePopup(1);
                HideDateFields();
            }
            break;
        case 2:
        case 3:
        case 27:
        case 28:
            if (ControlHandle c = Control(18)) ActivateControl(c);
            // These reports cover a year: choice 2 becomes the one enabled item, and field 35 is
            // shown with its text selected, ready for typing.
            if (!Marked(dates, 2)) {
                EnableItems(dates, 1, 6, false);
                for (SmallInt i = 1; i <= 6; ++i) Mark(dates, i, false);
                EnableItems(dates, 2, 2, true);
                SetDatePopup(2);
                HideDateFields();
                Show({kYearField});
                SelectText(kYearField);
            }
            EnableRunCommand(1404, false);
            EnableRunCommand(1405, true);
            EnableRunCommand(1406, false);
            WholeListPanel();
            break;
        case 35:
        // ReportsListClicked hides this pair again when the next click finds 35 or 36 as the
        // previous report.
        case 36: Show({38, 39}); break;
        // The date menu is left alone here because P7REPORTS_SETRFDATEMENU has already set it from
        // the form.
        case kReportForm: Hide({kOptionBox, kOptionLabel}); break;
        default: {
            if (ControlHandle c = Control(18)) ActivateControl(c);
            EnableItems(dates, 1, 6, true);
            // Undoes the dimming that WholeListPanel did for an earlier report.
            EnableItems(DepartmentMenu(), 3, 32767, true);
            const char* label = number == 8    ? "Include Totals"
                                : number == 10 ? "Line Summary"
                                : (number == kReportEZ || number == -kReportEZ) ? "Period by Period"
                                                                                 : nullptr;
            if (label) {
                utilities::SetDialogItemString(Window(), kOptionLabel, Str255(label));
                Show({kOptionLabel, kOptionBox});
                // Reports 8 and 10 start with the box checked; "Period by Period" starts
                // unchecked.
                SetValue(kOptionBox, (number == 8 || number == 10) ? 1 : 0);
            } else {
                Hide({kOptionBox, kOptionLabel});
            }
            break;
        }
    }
}

void ReportsListClicked() {
    ListHandle list = ReportsList();
    if (!list) return;
    // P7REPORTS_G_OLDREPORT still holds the previous report at this point, so the items that
    // belonged to it can be hidden before the new report shows its own.
    if (P7REPORTS_G_OLDREPORT == 35 || P7REPORTS_G_OLDREPORT == 36) Hide({38, 39});
    if (P7REPORTS_G_OLDREPORT == 8 || P7REPORTS_G_OLDREPORT == 10 || P7REPORTS_G_OLDREPORT == kReportEZ ||
        P7REPORTS_G_OLDREPORT == -kReportEZ)
        Hide({kOptionBox, kOptionLabel});
    SmallInt row = SelectedRow();
    // A cell that reads "\r-" is a divider, not a report. It is deselected and the search
    // repeated, so a real row that is also selected still counts; otherwise the result is -1 and
    // the click is treated as no choice.
    if (row >= 0 && Cell0(row, 0).bytes() == "\r-") {
        LSetSelect(false, Cell{row, 0}, list);
        row = SelectedRow();
    }
    if (row < 0) {
        EnableItems(DateMenu(), 1, 6, false);
        DimRowCommands();
        Hide({kOptionBox, kOptionLabel});
        return;
    }
    // Every date choice is opened first, then narrowed by P7REPORTS_SETRFDATEMENU or AdjustPanel.
    // Moving this line below them would undo their limits.
    EnableItems(DateMenu(), 1, 6, true);
    const SmallInt number = NumberOfRow(row);
    const Str255 title = Cell0(row, 0);
    // Clicking the same report again leaves the preview alone. Government forms are the exception:
    // they share one number and are told apart by title, so the preview must be renewed for them
    // even when the number is unchanged.
    if (number != P7REPORTS_G_OLDREPORT || number == kReportForm)
        P7REPORTS_HANDLEREPORTPREVIEWUPDATE(SmallInt(number < 0 ? -number : number), title);
    P7REPORTS_G_OLDREPORT = number;
    // 5. The run commands.
    bool text = true, preview = true, print = true;
    switch (number) {
        case 2:
        case 3:
        case 27:
        case 28: text = false, print = false; break;
        case 31: text = false; break;
        case kReportForm:
            text = false, print = false;
            preview = Value(kCategoryPopup) != 4;
            if (preview) P7REPORTS_SETRFDATEMENU(title, Cell0(row, 2));
            break;
        case kReportBundle: text = false, preview = false; break;
        default: break;
    }
    EnableRunCommand(1404, text);
    EnableRunCommand(1405, preview);
    EnableRunCommand(1406, print);
    // 6.
    EnableIcon(1408, number == kReportBundle);
    // Editing is offered for numbers of at least 1000 in either sign, leaving out forms and
    // bundles. Thus 31 cannot be edited, while 1000 and -1000 can, unless one of those is the form
    // or bundle number.
    const bool editable = (number >= 1000 || number <= -1000) && number != kReportForm && number != kReportBundle;
    EnableRunCommand(1403, editable);
    // 7.
    AdjustPanel(number);
}

void DatePopupChanged();

void CategoryChanged() {
    const SmallInt category = Value(kCategoryPopup);
    if (category == 4) {
        MYICONUTILS_ENABLEICON(1407);
        // Must run while the popup still holds the user's date choice, because it notes that
        // choice before it sets the popup to 0.
        P7REPORTS_HIDENONHROPTIONS();
        Hide({57, 58});
        Show({65, 66});
        if (ListHandle list = ReportsList(); list) {
            // A count of 0 tells the List Manager to delete all rows, so the forms are added to an
            // empty list.
            if (LRowCount(list) > 0) LDelRow(0, 0, list);
            BuildHRFormsList(list);
        }
    } else {
        MYICONUTILS_DISABLEICON(1407);
        Hide({65, 66});
        Show({57, 58});
        // Back from the human-resources forms, which have no dates: the date
        // pop-up offers every choice again, at the one it had before.
        if (ControlHandle c = Control(kDatePopup); c && GetControlValue(c) < 1) {
            MenuRef dates = DateMenu();
            EnableItems(dates, 1, 6, true);
            SetControlMinimum(c, 1);
            const SmallInt choice = p7reports::DateChoiceBeforeHR() >= 1 ? p7reports::DateChoiceBeforeHR() : SmallInt(1);
            // DatePopupChanged hides the fields of this remembered choice. The date fields are
            // already hidden, so 0 makes it skip that step and go straight to the restored choice.
            GLOBALVARIABLES_G_GLOBALMAINSCREENSAVEDCONTROLVALUE = 0;
            SetPopup(kDatePopup, dates, choice);
            DatePopupChanged();
        }
        P7REPORTS_BUILDREPORTSLIST(category);
    }
    // The list is built anew with no report chosen.
    DimRowCommands();
    P7REPORTS_HANDLEREPORTPREVIEWUPDATE(-1, Str255());
}

// Relies on GLOBALVARIABLES_G_GLOBALMAINSCREENSAVEDCONTROLVALUE holding the choice before the
// change. The old fields are hidden before the new ones are shown, since choices share fields:
// going from 6 to 5 hides 29, 30 and 31, then brings 30 back. In the other order, 30 would vanish.
void DatePopupChanged() {
    switch (GLOBALVARIABLES_G_GLOBALMAINSCREENSAVEDCONTROLVALUE) {
        case 2: Hide({35}); break;
        case 3:
        case 4: Hide({34, 36}); break;
        case 5: Hide({30}); break;
        case 6: Hide({29, 30, 31}); break;
        default: break;
    }
    const SmallInt value = Value(kDatePopup);
    if (MenuRef dates = DateMenu(); dates && value >= 1) {
        // Leaves exactly one mark, on the popup's value. With a value of 0 the loop is skipped and
        // the marks stay as they were.
        for (SmallInt i = 1; i <= CountMenuItems(dates); ++i) Mark(dates, i, i == value);
    }
    switch (value) {
        case 2:
            Show({35});
            SelectText(35);
            break;
        case 3:
        case 4: ShowPeriodPopup(value == 3); break;
        case 5:
            Show({30});
            SelectText(30);
            break;
        case 6:
            Show({29, 30, 31});
            SelectText(30);
            break;
        default: break;
    }
}

// Runs the layout editor or the EZ builder of the selected row, then lists it again.
void EditSelectedReport() {
    const SmallInt row = SelectedRow();
    if (row < 0) return;
    const SmallInt number = NumberOfRow(row);
    if (number == kReportEZ || number == -kReportEZ) {
        // Slot 17 is used for a negative number, the shared folder, and slot 3 for the others. The
        // false asks to edit an existing report; command 1402 passes true for a new one.
        EZBUILDER_BUILDEZREPORT(false, GLOBALVARIABLES_ALTVREFS[number < 0 ? 17 : 3]);
    } else {
        // The layout editor on the free-form report of the row (a shared one
        // from the shared reports folder).
        FSSpec spec{};
        spec.parID = GLOBALVARIABLES_ALTVREFS[number < 0 ? 17 : 3];
        spec.name = Str63(Cell0(row, 0));
        SETUPLOOPS_SETUPLOOP(false, false, 1, spec);
    }
    // Read before Rebuild, while the row index still refers to the old list. The title is then
    // looked up in the new list, where the report may stand on another row; the comparison ignores
    // case and accents.
    const Str255 noted = Cell0(row, 0);
    Rebuild();
    ListHandle list = ReportsList();
    if (!list) return;
    LSetDrawingMode(true, list);
    for (SmallInt r = 0; r < LRowCount(list); ++r) {
        if (!EqualString(Cell0(r, 0), noted, false, false)) continue;
        LSetSelect(true, Cell{r, 0}, list);
        EnableRunCommand(1403, true);
        EnableRunCommand(1404, true);
        // In category 4, Preview stays dimmed, as Rebuild left it.
        if (Value(kCategoryPopup) != 4) EnableRunCommand(1405, true);
        EnableRunCommand(1406, true);
    }
    LAutoScroll(list);
}

// After a bundle was saved: the Reports list shows the bundles, from a new catalogue.
void ListBundlesAgain() {
    if (ListHandle list = ReportsList()) LDelRow(0, 0, list);
    KillReportsCache();
    CacheReports();
    P7REPORTS_BUILDREPORTSLISTFROMCACHE(4);
}

// P7REPORTS_RETURNYEAR adds 8 to the number it is given, so 8 is taken off here: field 35 is
// passed as 27 and read as 35 again.
SmallInt YearField(SmallInt item) { return P7REPORTS_RETURNYEAR(SmallInt(item - 8)); }

// The handles are tested before the list is asked for, and callers test this before they read the
// category popup, which means something only while the tab is up.
bool ReportsTabShown() {
    return GLOBALVARIABLES_G_CURRENTMODE == kModeReports && GLOBALVARIABLES_EZWINDOW && GLOBALVARIABLES_EZDATAHANDLE &&
           ReportsList();
}

}  // namespace

void p7reports::ReportFilesChanged() {
    // Not built yet: the Reports tab builds it when it is first shown.
    if (!GLOBALVARIABLES_G_FIRSTREPORTCACHE) return;
    // The human-resources forms the tab may show are no part of the catalogue.
    if (!ReportsTabShown() || Value(kCategoryPopup) == 4) {
        KillReportsCache();
        CacheReports();
        return;
    }
    // The tab lists the category it shows again; the report selected before
    // stays selected, its panel and run commands as they were, when it is
    // still there.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(EZWindow());
    // Row, title and command states are all noted before Rebuild, which replaces the rows and dims
    // icons 1403 to 1406 with their menu items.
    const SmallInt row = SelectedRow();
    const Str255 noted = row >= 0 ? Cell0(row, 0) : Str255();
    // The row's commands: icons 1403 to 1406 with Reports menu items 3, 5,
    // 6 and 7, and icon 1408.
    constexpr SmallInt kRowIcons[] = {1403, 1404, 1405, 1406, 1408};
    // The entries run parallel to kRowIcons; 0 means the icon has no menu item, and both loops
    // skip it.
    constexpr SmallInt kRowMenuItems[] = {3, 5, 6, 7, 0};
    MenuRef menu = GetMenuHandle(15008);
    bool icons[std::size(kRowIcons)] = {}, items[std::size(kRowIcons)] = {};
    for (std::size_t k = 0; k < std::size(kRowIcons); ++k) {
        CustomIconHndl icon = myiconutils::FindIcon(kRowIcons[k]);
        icons[k] = icon && (**icon).enabled;
        items[k] = menu && kRowMenuItems[k] && IsMenuItemEnabled(menu, kRowMenuItems[k]);
    }
    Rebuild();
    ListHandle list = ReportsList();
    // With no earlier selection the loop does not start. If the report is gone, no row matches and
    // the commands that Rebuild dimmed stay dimmed. Selecting by code does not pass through
    // ReportsListClicked, so the preview and date fields keep their state.
    for (SmallInt r = 0; row >= 0 && list && r < LRowCount(list); ++r) {
        if (!EqualString(Cell0(r, 0), noted, false, false)) continue;
        LSetSelect(true, Cell{r, 0}, list);
        for (std::size_t k = 0; k < std::size(kRowIcons); ++k) {
            EnableIcon(kRowIcons[k], icons[k]);
            if (kRowMenuItems[k]) EnableReportsMenuItem(kRowMenuItems[k], items[k]);
        }
        LAutoScroll(list);
        break;
    }
    SetPort(saved);
}

// On false, name is left as the caller had it.
bool p7reports::SelectedReportName(Str255& name) {
    const SmallInt row = SelectedRow();
    if (row < 0) return false;
    name = Cell0(row, 0);
    return true;
}

// ---- Commands -----------------------------------------------------------------------------------

void P7REPORTS_HANDLEREPORTSICONCOMMAND(SmallInt command) {
    if (command < 1400 || command > 1409) return;
    switch (command) {
        case 1400:
            // The list is rebuilt only when the configuration call returns true; the layout editor
            // below gives no such answer, so its command rebuilds after every run.
            if (RLISTCUSTOM_CONFIGUREREPORTSLIST(Str255(), false)) Rebuild();
            break;
        case 1401:
            {
                // The layout editor on a new free-form report (no name, the reports folder).
                FSSpec spec{};
                spec.parID = GLOBALVARIABLES_ALTVREFS[3];
                SETUPLOOPS_SETUPLOOP(false, false, 1, spec);
                Rebuild();
            }
            break;
        case 1402:
            if (EZBUILDER_BUILDEZREPORT(true, 0)) Rebuild();
            break;
        case 1403: EditSelectedReport(); break;
        case 1404:
        case 1405:
        // The command is passed on as 4, 5 or 6.
        case 1406: P7REPORTS_HANDLEREPORTPREP(SmallInt(command - 1400), false); break;
        case 1407:
            if (RLISTCUSTOM_CONFIGUREREPORTSLIST(Str255(), true)) ListBundlesAgain();
            break;
        case 1408:
            // The icon can still be lit with no row selected; the command then dims it and does
            // nothing else.
            if (SelectedRow() < 0)
                MYICONUTILS_DISABLEICON(1408);
            else if (RLISTCUSTOM_CONFIGUREREPORTSLIST(Cell0(SelectedRow(), 0), true))
                ListBundlesAgain();
            break;
        case 1409: P7REPORTS_FILEREPORTSTOACCOUNTANT(); break;
        default: break;
    }
}

void P7REPORTS_HANDLEREPORTSDIALOG(SmallInt item, const EventRecord&) {
    if (!Window() || !GLOBALVARIABLES_EZDATAHANDLE) return;
    // The caller's port is put back at the end, so the cases leave the switch with break and not
    // with return.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(EZWindow());
    switch (item) {
        case 17:
            SetValue(17, 1);
            SetValue(18, 0);
            break;
        case 42: {
            // Picking an employee list also turns on radio 17, the choice the list belongs to, and
            // stores the list's name in the defaults.
            SetValue(17, 1);
            SetValue(18, 0);
            Str255 name;
            if (MenuRef lists = TabMenu(5); lists && Value(42) >= 1) GetMenuItemText(lists, Value(42), name);
            if (GLOBALVARIABLES_THEDEFAULTS && !name.empty()) TheDefaults().fileNames[kFileEmployeeList] = PStr<33>(name);
            break;
        }
        case 18:
        case 61:
            // Item 61 acts as a second click area for radio 18. The test matters because
            // AdjustPanel deactivates the radio for report 1, and without it a click on 61 would
            // still switch it on.
            if (ControlHandle c = Control(18); c && IsControlActive(c)) {
                SetValue(17, 0);
                SetValue(18, 1);
            }
            break;
        case kReportsListItem: ReportsListClicked(); break;
        case kOptionBox:
        case kOptionLabel: utilities::ToggleCheckBox(Window(), kOptionBox); break;
        case kDatePopup: DatePopupChanged(); break;
        case 28: REPORTUTILS_GETCRITERIA(); break;
        case 40:
        case 41:
            utilities::ToggleCheckBox(Window(), 40);
            if (GLOBALVARIABLES_THEDEFAULTS) {
                LongInt& flags = TheDefaults().prefFlags;
                // The preference bit is stored inverted: a checked box clears it and an unchecked
                // box sets it, so a flag word of 0 means checked.
                if (utilities::CheckBoxOn(Window(), 40))
                    flags &= ~(LongInt(1) << pfKeepReportsBox40);
                else
                    flags |= LongInt(1) << pfKeepReportsBox40;
            }
            break;
        case 49:
        case 50: utilities::ToggleCheckBox(Window(), 49); break;
        case kCategoryPopup: CategoryChanged(); break;
        case 65:
            if (SelectedRow() >= 0)
                LaunchHRFormForSelectedEmployee(Cell0(SelectedRow(), 3));
            else
                utilities::NoteMessage(Str255("Please select a form in the list to process!"));
            break;
        case 66: LaunchHRZavurozar(Str255(), Str255("Master List"), true); break;
        default: break;
    }
    SetPort(saved);
}

// ---- The preview panel --------------------------------------------------------------------------

void P7REPORTS_HANDLEREPORTPREVIEWUPDATE(SmallInt number, const Str255& title) {
    Str255 heading, description;
    PicHandle picture = nullptr;
    auto picture_of = [](SmallInt id) { return reinterpret_cast<PicHandle>(GetResource(FourCC("PICT"), id)); };
    if (number == -1) {
        picture = picture_of(Value(kCategoryPopup) == 1 ? 19112 : 140);
        // An empty list of government forms says why it is empty.
        if (Value(kCategoryPopup) == 1) description = p7reports::MissingFormsText();
    } else if (number == kReportBundle) {
        heading = Str255("Report Bundle");
        picture = picture_of(140);
    } else if (number == kReportForm) {
        const SmallInt saved = CurResFile();
        const SmallInt ref =
            HOpenResFile(CARBONSUPPORT_ORIGINALVOLUME, GLOBALVARIABLES_ALTVREFS[8], title, fsRdPerm);
        heading = Str255("A government form of Zeruvu Zavurozar");
        if (ref > 0) {
            // The resource holds a length byte and up to 33 characters, then at offset 34 a second
            // length byte with its text from 35 on. A size above 34 makes both length bytes
            // readable, and the second length is cut to the bytes present: a 40-byte resource
            // yields at most 5.
            if (Handle modes = Get1Resource(FourCC("PMds"), 128); modes && GetHandleSize(modes) > 34) {
                const auto* b = reinterpret_cast<const uint8_t*>(*modes);
                heading = Str255::fromBytes(std::string_view(reinterpret_cast<const char*>(b + 1), std::min<int>(b[0], 33)));
                const int len = std::min<int>(b[34], int(GetHandleSize(modes)) - 35);
                description = Str255::fromBytes(std::string_view(reinterpret_cast<const char*>(b + 35), std::max(0, len)));
            }
            picture = reinterpret_cast<PicHandle>(Get1Resource(FourCC("PICT"), 200));
            // Closing a resource file releases its resources. Detaching the picture keeps it alive
            // for the control after CloseResFile.
            if (picture) DetachResource(reinterpret_cast<Handle>(picture));
            CloseResFile(ref);
        }
        // Opening the form's file made it the current resource file, so the earlier one is
        // restored before the fallback picture is looked up.
        UseResFile(saved);
        if (!picture) picture = picture_of(19112);
    } else {
        if (Handle rec = GetResource(FourCC("RpDF"), number); rec && GetHandleSize(rec) >= 3) {
            const auto* b = reinterpret_cast<const uint8_t*>(*rec);
            // The first two bytes are the picture's ID, high byte first: 0x4A and 0xA8 give 19112.
            // The third is the heading's length, cut to the size of the resource.
            const SmallInt pictureID = SmallInt((b[0] << 8) | b[1]);
            const int len = std::min<int>(b[2], int(GetHandleSize(rec)) - 3);
            heading = Str255::fromBytes(std::string_view(reinterpret_cast<const char*>(b + 3), std::max(0, len)));
            if (Handle text = GetResource(FourCC("RpDL"), number); text && GetHandleSize(text) >= 1) {
                const auto* t = reinterpret_cast<const uint8_t*>(*text);
                const int n = std::min<int>(t[0], int(GetHandleSize(text)) - 1);
                description = Str255::fromBytes(std::string_view(reinterpret_cast<const char*>(t + 1), std::max(0, n)));
            }
            picture = picture_of(pictureID);
        }
        // Also covers a number without an RpDF resource, which keeps an empty heading and
        // description.
        if (!picture) picture = picture_of(140);
    }
    if (!Window()) return;
    if (ControlHandle c = Control(56)) {
        SetControlPicture(c, picture);
        const Rect r = platform::DialogItemRect(Window(), 56);
        InvalWindowRect(EZWindow(), &r);
    }
    utilities::SetDialogItemString(Window(), 57, heading);
    utilities::SetDialogItemString(Window(), 58, description);
}

// ---- The date limiter ---------------------------------------------------------------------------

void P7REPORTS_SETRFDATEMENU(const Str255& formFile, const Str255& formSetting) {
    long n = 0;
    StringToNum(formSetting, &n);
    LongInt mask = 1;
    if (n > 1) {
        mask = LongInt(1) << (n - 1);
    } else {
        const SmallInt saved = CurResFile();
        const SmallInt ref =
            HOpenResFile(CARBONSUPPORT_ORIGINALVOLUME, GLOBALVARIABLES_ALTVREFS[8], formFile, fsRdPerm);
        if (ref > 0) {
            // The mask is four bytes at offset 33, high byte first, which is why at least 37 bytes
            // are needed.
            if (Handle setup = Get1Resource(FourCC("PStU"), 128); setup && GetHandleSize(setup) >= 37) {
                const auto* b = reinterpret_cast<const uint8_t*>(*setup) + 33;
                mask = LongInt((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]);
            }
            CloseResFile(ref);
        }
        UseResFile(saved);
    }
    if (!Window()) return;
    MenuRef dates = DateMenu();
    if (mask & 1) {
        EnableItems(dates, 1, 6, true);
    } else {
        // The former choice may not be allowed for this form, so its mark is removed before the
        // allowed items are marked.
        if (const SmallInt marked = NEWUTILS_RETURNITEMSELECTED(dates)) Mark(dates, marked, false);
        for (SmallInt i = 0; i <= 5; ++i) {
            const bool allowed = (mask >> i) & 1;
            EnableItems(dates, SmallInt(i + 1), SmallInt(i + 1), allowed);
            if (allowed) Mark(dates, SmallInt(i + 1), true);
        }
    }
    Hide({29, 31});
    if (mask & 2) {
        Show({35});
        Hide({34, 30, 36});
        SelectText(35);
    }
    if (mask & 12) {
        Hide({35, 30});
        // Bits 2 and 3 are quarter and month. When both are set, the quarter menu is shown.
        ShowPeriodPopup((mask & 4) != 0);
    }
    if (mask & 16) {
        Hide({35, 34, 36});
        Show({30});
        SelectText(30);
    }
    // The popup is set from the marked item at the end, after the marks are settled. With no mark,
    // it is left as it is.
    if (const SmallInt marked = NEWUTILS_RETURNITEMSELECTED(dates)) {
        EnableItems(dates, marked, marked, true);
        SetPopup(kDatePopup, dates, marked);
    }
}

void P7REPORTS_HIDENONHROPTIONS() {
    if (!Window()) return;
    MenuRef dates = DateMenu();
    // The date choice comes back when the tab shows reports again.
    if (ControlHandle c = Control(kDatePopup); c && GetControlValue(c) >= 1)
        p7reports::DateChoiceBeforeHR() = GetControlValue(c);
    EnableItems(dates, 1, 6, false);
    for (SmallInt i = 1; i <= 6; ++i) Mark(dates, i, false);
    if (ControlHandle c = Control(kDatePopup)) {
        // The minimum is lowered first, because a value of 0 would be clipped to a minimum of 1.
        SetControlMinimum(c, 0);
        SetControlValue(c, 0);
        SetControlTitle(c, Str255());
    }
    Hide({29, 31, 30, 34, 35, 36});
}

namespace p7reports {

// Handed out by reference so that the category switch and P7REPORTS_HIDENONHROPTIONS share one
// value; 0 means that nothing has been noted, and the switch then falls back to choice 1.
SmallInt& DateChoiceBeforeHR() {
    static SmallInt choice = 0;
    return choice;
}
namespace {
void ResetDateChoice() { DateChoiceBeforeHR() = 0; }
const GlobalReset kResetDateChoice(&ResetDateChoice);
}  // namespace

// Returns 0 for a month outside 1 to 12. Century years are leap years only when divisible by 400:
// February has 29 days in 2000 but 28 in 1900.
SmallInt DaysInMonth(SmallInt year, SmallInt month) {
    static constexpr SmallInt kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return SmallInt(kDays[month - 1] + (month == 2 && leap ? 1 : 0));
}

// Returns a year from 1980 to 2080, or -1. Anything but digits is refused, which includes spaces
// and signs; an empty text counts as 0 and gives 2000. Two digits split at 80: "79" becomes 2079
// and "80" becomes 1980.
SmallInt YearOfText(const Str255& text) {
    long y = 0;
    const std::string_view b = text.bytes();
    if (!b.empty()) {
        for (char c : b)
            if (c < '0' || c > '9') return -1;
        StringToNum(text, &y);
    }
    if (y < 80)
        y += 2000;
    else if (y < 100)
        y += 1900;
    // Longer numbers below 1980 are moved up one century: 1950 becomes 2050, while 1850 becomes
    // 1950 and is refused by the range check.
    if (y < 1980) y += 100;
    return (y >= 1980 && y <= 2080) ? SmallInt(y) : SmallInt(-1);
}

}  // namespace p7reports

// The argument is 8 less than the dialog item that is read.
SmallInt P7REPORTS_RETURNYEAR(SmallInt item) {
    if (!Window()) return -1;
    return p7reports::YearOfText(utilities::DialogItemString(Window(), SmallInt(item + 8)));
}

namespace {
LongWord DaySeconds(SmallInt year, SmallInt month, SmallInt day) {
    DateTimeRec d{};
    d.year = year;
    d.month = month;
    d.day = day;
    d.hour = 0;
    d.minute = 0;
    // Days are stamped one second past midnight, so the value for a last day marks the start of
    // that day and not its end.
    d.second = 1;
    unsigned long secs = 0;
    DateToSeconds(&d, &secs);
    return LongWord(secs);
}
}  // namespace

// Kind 2 is a quarter and kind 3 a month; other kinds mean the whole year and ignore both
// arguments. For quarter 3 the month is 3 * 2 + 1 = 7, so the period starts on July 1.
LongWord P7REPORTS_GETDMFIRSTDAY(SmallInt kind, SmallInt year, SmallInt quarter, SmallInt month) {
    SmallInt m = 1;
    if (kind == 2) m = SmallInt(3 * (quarter - 1) + 1);
    if (kind == 3) m = month;
    return DaySeconds(year, m, 1);
}

// Mirrors the first-day function: quarter 3 gives month 9 and September 30, and a whole year ends
// on December 31.
LongWord P7REPORTS_GETDMLASTDAY(SmallInt kind, SmallInt year, SmallInt quarter, SmallInt month) {
    SmallInt m = 12;
    if (kind == 2) m = SmallInt(3 * quarter);
    if (kind == 3) m = month;
    return DaySeconds(year, m, p7reports::DaysInMonth(year, m));
}

namespace {
// Why the date limiter was last refused (empty: no reason beyond the general one).
Str255 gDateLimiterProblem;
}  // namespace

Str255 p7reports::DateLimiterProblem() { return gDateLimiterProblem; }

// Reads the date popup and its fields into the arguments and into GLOBALVARIABLES_THEDATEMODE. It
// returns false when the choice is missing or a field cannot be used; the date mode may by then
// hold part of the new choice. The two date arguments stay 0 for choices 1 to 4, and lastDate also
// for a single day.
bool P7REPORTS_RETURNDATES(SmallInt& quarter, SmallInt& month, SmallInt& year, SmallInt& choice, LongWord& firstDate,
                           LongWord& lastDate) {
    // Cleared on every call, so a message from an earlier refusal cannot be shown for a later one.
    gDateLimiterProblem = Str255();
    // While scripting is on, the arguments and the date mode are left exactly as they were set
    // before the call.
    if (GLOBALVARIABLES_G_SCRIPTINGON) return true;
    quarter = month = year = choice = 0;
    firstDate = lastDate = 0;
    choice = Value(kDatePopup);
    DateFormat& limit = GLOBALVARIABLES_THEDATEMODE;
    auto readDate = [](SmallInt item, DateTimeRec& date) {
        return UTILITIES_MYSTRINGTODATE(utilities::DialogItemString(Window(), item), date);
    };
    auto seconds = [](const DateTimeRec& date) {
        unsigned long secs = 0;
        DateToSeconds(&date, &secs);
        return LongWord(secs);
    };
    switch (choice) {
        case 1: {
            unsigned long now = 0;
            GetDateTime(&now);
            DateTimeRec today{};
            SecondsToDate(now, &today);
            month = today.month;
            year = today.year;
            // Choice 1 sets no limit; today's month and year are still reported to the caller.
            limit.mode = DateMode::None;
            return true;
        }
        case 2:
            year = YearField(kYearField);
            limit.mode = DateMode::YTD;
            limit.year = year;
            limit.firstDate = P7REPORTS_GETDMFIRSTDAY(1, year, limit.quarter, limit.month);
            limit.lastDate = P7REPORTS_GETDMLASTDAY(1, year, limit.quarter, limit.month);
            // An unusable year comes back as -1 and is refused here.
            return year > 0;
        case 3:
        case 4: {
            const SmallInt v = Value(kPeriodPopup);
            if (v == 0) return false;
            if (choice == 3) {
                quarter = v;
                // A quarter also reports its closing month: quarter 2 gives month 6.
                month = SmallInt(3 * v);
            } else {
                month = v;
            }
            year = YearField(kPeriodYearField);
            limit.mode = choice == 3 ? DateMode::Quarter : DateMode::Month;
            if (choice == 3)
                limit.quarter = v;
            else
                limit.month = v;
            limit.year = year;
            return year > 0;
        }
        case 5: {
            DateTimeRec date{};
            if (!readDate(30, date)) return false;
            firstDate = seconds(date);
            month = date.month;
            year = date.year;
            limit.mode = DateMode::Day;
            limit.year = date.year;
            limit.month = date.month;
            limit.day = date.day;
            limit.firstDate = firstDate;
            return true;
        }
        case 6: {
            limit.mode = DateMode::Tween;
            DateTimeRec first{}, last{};
            if (!readDate(30, first)) return false;
            firstDate = seconds(first);
            limit.firstDate = firstDate;
            if (!readDate(31, last)) return false;
            lastDate = seconds(last);
            limit.lastDate = lastDate;
            // A range that ends before it begins holds no day: it is named
            // rather than run as an empty report.
            if (lastDate < firstDate) {
                gDateLimiterProblem = Str255("The dates run backwards, from " +
                                             utilities::DialogItemString(Window(), 30).utf8() + " to " +
                                             utilities::DialogItemString(Window(), 31).utf8() +
                                             ".  Please give the earlier date first.");
                SelectText(31);
                return false;
            }
            // For a range, month and year are those of the closing date.
            month = last.month;
            year = last.year;
            return true;
        }
        default: return false;
    }
}
