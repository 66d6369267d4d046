// The evaluation window: the employees of the main window's list, the
// evaluations of the one selected with the latest one's date, score and
// evaluator, and the buttons that evaluate, print, schedule a review, clear
// the employee's file and edit the survey forms.
#include <cstdint>
#include <functional>
#include <string>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "company/DiskUtils.h"
#include "hr/AppraisalUtils.h"
#include "hr/Appraiser.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "storage/PayrollVariables.h"
#include "ui/CustomLists.h"
#include "ui/HMHelpManager.h"
#include "ui/Help.h"
#include "ui/MyIconUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

namespace {

enum : DialogItemIndex {
    kEmployeeList = 2,
    kHelp = 3,
    kClose = 4,
    kFormSetup = 5,
    kClearFile = 6,
    kEvaluate = 7,
    kRemind = 8,
    kPrint = 9,
    kLatestDate = 13,
    kLatestScore = 14,
    kLatestEvaluator = 16,
    kHistoryList = 17,
    kEmployeeName = 19,
    kSeparatorPlace = 21,
};
constexpr SmallInt kHelpTopic = 158;
constexpr SmallInt kFirstForm = 3;
constexpr SmallInt kFirstEvaluation = 128;
constexpr const char* kNewEmployeeSettings = "New Employee Settings";

// The icon buttons over the hidden items: their pictures and labels; each
// reports its item's number.
struct IconButton {
    DialogItemIndex item;
    const char* label;
    SmallInt family;
};
constexpr IconButton kButtons[] = {
    {kPrint, "Print", 1406},           {kRemind, "Remind", 1105},         {kEvaluate, "Evaluate", 1703},
    {kClearFile, "Clear File", 1142},  {kFormSetup, "Form Setup", 1713},  {kHelp, "Help", 10000},
};

using appraisal::AddRow;
using appraisal::SelectedRow;

Str255 RowText(ListHandle list, SmallInt row) { return Str255::fromBytes(platform::ListCellText(list, Cell{row, 0})); }

// A name of the main list without its leading mark (a return or character 3).
Str255 Unmarked(const Str255& row) {
    if (row.empty() || (row[1] != kRowMarkerOn && row[1] != kRowMarkerStyle2)) return row;
    return Str255::fromBytes(std::string(row.bytes().substr(1)));
}

Str255 ShortDate(LongWord date) {
    Str255 text;
    UTILITIES_DATESTRINGWRAPPER(date, 0, text, nullptr);
    return text;
}

// One row of the history: "3/14/05 - 45 out of 50 (90.00 %)".
Str255 HistoryRow(const EvalHistRec& hist) {
    std::string row = std::string(ShortDate(hist.date).bytes()) + " - " + std::to_string(hist.score) + " out of " +
                      std::to_string(hist.outOf);
    if (hist.outOf != 0) row += " (" + appraisal::Percentage(hist.score, hist.outOf) + " %)";
    return Str255::fromBytes(row);
}

// Evaluation 'Evls' id of the open file; false when it is missing or not whole.
bool ReadHistory(SmallInt id, EvalHistRec& hist) {
    Handle h = PAYROLLVARIABLES_ADJGETRESOURCEMAKECOPY(kEvaluationResType, id, Str255("EvalHistHndl"));
    if (!h) return false;
    const bool whole = GetHandleSize(h) == Size(sizeof(EvalHistRec));
    if (whole) hist = **reinterpret_cast<EvalHistRec**>(h);
    DisposeHandle(h);
    return whole;
}

void SetText(DialogPtr dialog, DialogItemIndex item, const Str255& text) {
    utilities::SetDialogItemString(dialog, item, text);
}

void EmptySummary(DialogPtr dialog) {
    for (DialogItemIndex item : {kLatestDate, kLatestScore, kLatestEvaluator}) SetText(dialog, item, Str255());
}

void EnableIcon(SmallInt command, bool on) { on ? MYICONUTILS_ENABLEICON(command) : MYICONUTILS_DISABLEICON(command); }

// The employee selected in the window's list, without a leading return; false when none.
bool SelectedEmployee(DialogPtr dialog, Str255& name) {
    ListHandle list = CUSTOMLISTS_LISTOFITEM(dialog, kEmployeeList);
    SmallInt row = 0;
    if (!SelectedRow(list, row)) return false;
    name = Unmarked(RowText(list, row));
    return true;
}

// The buttons of an employee and the name shown: on for a selected employee.
void ShowSelection(DialogPtr dialog) {
    Str255 name;
    const bool any = SelectedEmployee(dialog, name);
    for (SmallInt command : {kClearFile, kEvaluate, kRemind}) EnableIcon(command, any);
    SetText(dialog, kEmployeeName, any ? name : Str255());
}

// Takes "New Employee Settings" off the top of the main list; true when it was there.
bool TakeOutSettingsRow() {
    ListHandle main = GLOBALVARIABLES_EZEMPLIST;
    if (!main || LRowCount(main) == 0 || !EqualString(RowText(main, 0), Str255(kNewEmployeeSettings), false, false))
        return false;
    LDelRow(1, 0, main);
    return true;
}

void PutBackSettingsRow() {
    ListHandle main = GLOBALVARIABLES_EZEMPLIST;
    if (!main) return;
    LAddRow(1, 0, main);
    const Str255 text(kNewEmployeeSettings);
    LSetCell(text.bytes().data(), SmallInt(text.size()), Cell{0, 0}, main);
}

// The employees of the main list in its order, its selected one selected.
void FillEmployees(ListHandle list) {
    ListHandle main = GLOBALVARIABLES_EZEMPLIST;
    if (!list || !main) return;
    for (SmallInt r = 0; r < LRowCount(main); ++r) AddRow(list, Unmarked(RowText(main, r)));
    SmallInt selected = 0;
    if (SelectedRow(main, selected)) LSetSelect(true, Cell{selected, 0}, list);
}

// The menu of forms with its first form marked and current; false when there
// is no form and none was made.
bool PrepareForms() {
    APPRAISER_BUILDMENUOFFORMS();
    if (!APPRAISALUTILS_MENUOFFORMS) return false;
    if (CountMenuItems(APPRAISALUTILS_MENUOFFORMS) < kFirstForm && !APPRAISALUTILS_SAVENEWREVIEW()) {
        APPRAISER_DISPOSEMENUOFFORMS();
        return false;
    }
    CheckMenuItem(APPRAISALUTILS_MENUOFFORMS, kFirstForm, true);
    Str255 form;
    GetMenuItemText(APPRAISALUTILS_MENUOFFORMS, kFirstForm, form);
    APPRAISALUTILS_APPRAISALFILE = PStr<32>(form);
    return true;
}

// The HR tab keeps a menu of forms of its own: it is built again, the current
// form marked, when the window closes.
void RestoreFormsMenu() {
    APPRAISER_BUILDMENUOFFORMS();
    if (!APPRAISALUTILS_MENUOFFORMS) return;
    for (SmallInt i = kFirstForm; i <= CountMenuItems(APPRAISALUTILS_MENUOFFORMS); ++i) {
        Str255 form;
        GetMenuItemText(APPRAISALUTILS_MENUOFFORMS, i, form);
        if (EqualString(form, Str255(APPRAISALUTILS_APPRAISALFILE), false, false)) {
            CheckMenuItem(APPRAISALUTILS_MENUOFFORMS, i, true);
            return;
        }
    }
}

template <class Run>
void WithWindowHidden(DialogPtr dialog, Run run) {
    WindowPtr window = GetDialogWindow(dialog);
    HideWindow(window);
    run();
    ShowWindow(window);
    SelectWindow(window);
}

// One event of the window: Escape and Command-W close it; the rest as in
// every modal dialog, a clicked icon button standing for its item.
DialogItemIndex NextItem(DialogPtr dialog) {
    EventRecord event{};
    WaitNextEvent(everyEvent, &event, 0, nullptr);
    if (event.what == keyDown || event.what == autoKey) {
        const auto c = uint8_t(event.message & charCodeMask);
        if (c == kEscapeCharCode || ((event.modifiers & cmdKey) && (c == 'w' || c == 'W'))) return kClose;
    }
    SmallInt command = 0;
    const DialogItemIndex item =
        utilities::HandleModalDialogEvent(dialog, event, {utilities::EscapeKey::Ignored}, &command);
    return item == utilities::kIconButtonHit ? DialogItemIndex(command) : item;
}

}  // namespace

void appraisal::WithMainWindowHidden(const std::function<void()>& run) {
    const hmhelp::MainHelpHidden hidden;
    if (EZDialog()) HideWindow(EZWindow());
    run();
    if (EZDialog()) {
        ShowWindow(EZWindow());
        SelectWindow(EZWindow());
    }
}

void APPRAISER_OPENAPPRAISER_BUILDLIST2(DialogPtr dialog) {
    ListHandle list = CUSTOMLISTS_LISTOFITEM(dialog, kHistoryList);
    if (!list) return;
    LDelRow(0, 0, list);
    EmptySummary(dialog);
    Str255 employee;
    if (!SelectedEmployee(dialog, employee)) return;
    diskutils::EmployeeResFork fork(employee + kEvaluationSuffix, GLOBALVARIABLES_ALTVREFS[1], fsRdPerm);
    if (!fork.ok()) return;
    fork.use();
    const SmallInt n = Count1Resources(kEvaluationResType);
    EvalHistRec hist{};
    if (n > 0 && ReadHistory(SmallInt(kFirstEvaluation - 1 + n), hist)) {
        SetText(dialog, kLatestDate, ShortDate(hist.date));
        SetText(dialog, kLatestScore,
                Str255(hist.outOf == 0 ? std::string("0 points") : appraisal::Percentage(hist.score, hist.outOf) + " %"));
        SetText(dialog, kLatestEvaluator, Str255(hist.evaluator));
    }
    // Row r stays evaluation 128 + r, so a record that cannot be read has a row naming it.
    for (SmallInt id = kFirstEvaluation; id < kFirstEvaluation + n; ++id)
        AddRow(list, ReadHistory(id, hist) ? HistoryRow(hist)
                                           : Str255("Evaluation " + std::to_string(id - kFirstEvaluation + 1) +
                                                    " cannot be read"));
    fork.close();
}

void OpenAppraiser() {
    const bool tabHadForms = APPRAISALUTILS_MENUOFFORMS != nullptr;
    if (!PrepareForms()) {
        if (tabHadForms) RestoreFormsMenu();
        return;
    }
    DialogPtr dialog = GetNewDialog(kAppraiserDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) {
        APPRAISER_DISPOSEMENUOFFORMS();
        if (tabHadForms) RestoreFormsMenu();
        return;
    }
    WindowPtr window = GetDialogWindow(dialog);
    SetDialogDefaultItem(dialog, 1);
    CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog, kEmployeeList, kBasicListKind, 0);
    CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog, kHistoryList, kBasicListKind, 0);
    const Rect line = appraisal::ItemRect(dialog, kSeparatorPlace);
    HideDialogItem(dialog, kSeparatorPlace);
    ControlHandle separator = NewControl(window, &line, Str255(), true, 0, 0, 0, kControlSeparatorLineProc, 0);
    for (const IconButton& b : kButtons)
        MYICONUTILS_LOADICONSUBSTITUTENORESOURCE(dialog, b.family, b.item, Str255(b.label), b.item);
    for (SmallInt command : {kPrint, kRemind, kEvaluate, kClearFile}) MYICONUTILS_DISABLEICON(command);
    const bool settingsRow = TakeOutSettingsRow();
    ListHandle employees = CUSTOMLISTS_LISTOFITEM(dialog, kEmployeeList);
    FillEmployees(employees);
    if (employees) LAutoScroll(employees);
    ShowSelection(dialog);
    APPRAISER_OPENAPPRAISER_BUILDLIST2(dialog);
    ShowWindow(window);
    SelectWindow(window);

    auto rebuildHistory = [&] {
        APPRAISER_OPENAPPRAISER_BUILDLIST2(dialog);
        MYICONUTILS_DISABLEICON(kPrint);
    };
    for (bool open = true; open;) {
        const DialogItemIndex item = NextItem(dialog);
        Str255 name;
        const bool any = SelectedEmployee(dialog, name);
        switch (item) {
        case kEmployeeList:
            ShowSelection(dialog);
            rebuildHistory();
            break;
        case kHelp: HELP_BRINGUPHELP(dialog, kHelp, false, kHelpTopic); break;
        case kClose: open = false; break;
        case kFormSetup: WithWindowHidden(dialog, [] { APPRAISALUTILS_SETUPAPPRAISER(); }); break;
        case kClearFile:
            if (any && APPRAISER_CLEAREVALFILE(name)) rebuildHistory();
            break;
        case kEvaluate:
            if (!any) break;
            WithWindowHidden(dialog, [&] {
                if (APPRAISER_SELECTSURVEY() && APPRAISER_PROCESSSURVEY(name)) rebuildHistory();
            });
            break;
        case kRemind:
            if (any) APPRAISER_ADDREVUEREMINDER(0, name, name);
            break;
        case kPrint: {
            SmallInt row = 0;
            if (any && SelectedRow(CUSTOMLISTS_LISTOFITEM(dialog, kHistoryList), row))
                APPRAISER_PRINTREVIEW(name, SmallInt(kFirstEvaluation + row));
            break;
        }
        case kHistoryList: {
            SmallInt row = 0;
            EnableIcon(kPrint, SelectedRow(CUSTOMLISTS_LISTOFITEM(dialog, kHistoryList), row));
            break;
        }
        default: break;
        }
    }

    MYICONUTILS_KILLICONS(window);
    if (separator) DisposeControl(separator);
    APPRAISER_DISPOSEMENUOFFORMS();
    DisposeDialog(dialog);
    if (settingsRow) PutBackSettingsRow();
    if (tabHadForms) RestoreFormsMenu();
}
