// The pension section of the HR tab: up to five plans side by side, each with
// the deduction of the employee's contribution and the employer's item; the
// company's plans in settings mode, else the employee's with their balances.
#include <algorithm>
#include <string>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "benefits/PensionPlans.h"
#include "hr/HumanResources.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/FieldLimits.h"
#include "platform/Menus.h"
#include "platform/Windows.h"
#include "ui/MyIconUtils.h"
#include "ui/Utilities.h"

namespace {

// Lays the company's titled pension plans out in dialog columns and carries the pop-up choices
// between the screen and the plan records. HUMANRESOURCES_V14SETUPPENSIONSCREEN decides how many
// columns show and keeps the number in PlanCount; loading, saving and balance drawing walk the
// linked plan lists up to that count, so the layout has to run first. Loading ends by marking the
// section saved, a hit on a pop-up marks it changed, and saving clears the mark once the write has
// succeeded.
constexpr SmallInt kColumns = 5;
constexpr SmallInt kFirstTitle = 32;
constexpr SmallInt kLastColumnItem = 51;
constexpr SmallInt kTitlesButton = 54;
constexpr SmallInt kPensionSave = 2115;
constexpr SmallInt kTitlesDialog = 15445;
constexpr SmallInt kFirstTitleField = 4;
constexpr SmallInt kClearAlert = 1059;

// A column owns four consecutive dialog items: title, deduction, employer item and balance. Column
// 2 has 40 to 43, and the last column, 4, ends at 51, so kLastColumnItem must follow any change to
// kColumns or to the step of 4.
SmallInt TitleItem(SmallInt column) { return SmallInt(kFirstTitle + 4 * column); }
SmallInt DeductionItem(SmallInt column) { return SmallInt(TitleItem(column) + 1); }
SmallInt EmployerItem(SmallInt column) { return SmallInt(TitleItem(column) + 2); }
SmallInt BalanceItem(SmallInt column) { return SmallInt(TitleItem(column) + 3); }

void ShowPopup(SmallInt item, SmallInt index) { hrtab::ShowPopup(item, hrtab::PopupValueOf(index)); }

// Calls f(column, record) for the company plans laid out.
template <typename F>
void EachCompanyColumn(F f) {
    SmallInt column = 0;
    for (PensionPlanHndl p = PENSIONPLANS_FIRSTPLAN; p && column < HUMANRESOURCES_G_HRTABDATA.PlanCount;
         p = (**p).next, ++column)
        f(column, (**p).rec);
}

// Calls f(column, record) for the employee's plans, at most one per column laid out.
template <typename F>
void EachEmployeeColumn(F f) {
    SmallInt column = 0;
    // The employee's plans take the columns in list order, with no comparison of titles. With
    // three columns laid out and five plans held, the last two are passed over; with two plans,
    // column 2 gets no call.
    for (EmpPensionPlanHndl p = PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL;
         p && column < HUMANRESOURCES_G_HRTABDATA.PlanCount; p = (**p).next, ++column)
        f(column, (**p).rec);
}

// Settings mode opens 2111 and 2112, employee mode opens 2114, and 2113 serves both. The command
// handler does not test the mode for the first three, so this must run again when the mode
// changes.
void Buttons(bool settingsMode) {
    for (SmallInt command : {2111, 2112}) settingsMode ? MYICONUTILS_ENABLEICON(command) : MYICONUTILS_DISABLEICON(command);
    MYICONUTILS_ENABLEICON(2113);
    settingsMode ? MYICONUTILS_DISABLEICON(2114) : MYICONUTILS_ENABLEICON(2114);
}

// The dialog has already stored the titles when it returns true; the columns are laid out afresh
// because a title added or cleared changes how many there are.
void TitlesChanged() {
    HUMANRESOURCES_V14SETUPPENSIONSCREEN();
    hrtab::MarkChanged(kPensionSave);
}

}  // namespace

void HUMANRESOURCES_V14SETUPPENSIONSCREEN() {
    DialogPtr dialog = EZDialog();
    if (!dialog) return;
    HideDialogItem(dialog, kTitlesButton);
    PENSIONPLANS_DUMPDEFAULTPLANS();
    PENSIONPLANS_LOADDEFAULTPLANS();
    SmallInt column = 0;
    for (PensionPlanHndl p = PENSIONPLANS_FIRSTPLAN; p && column < kColumns; p = (**p).next, ++column) {
        const Str255 title((**p).rec.title);
        // The first empty title ends the layout: titles A, B, empty, D give two columns, and D
        // stays hidden.
        if (title.empty()) break;
        for (SmallInt item = TitleItem(column); item <= EmployerItem(column); ++item) ShowDialogItem(dialog, item);
        utilities::SetDialogItemString(dialog, TitleItem(column), title);
    }
    HUMANRESOURCES_G_HRTABDATA.PlanCount = column;
    // Hides from the first unused column to the end: after two plans, items 40 to 51. After five,
    // TitleItem(5) is 52 and the loop does nothing.
    for (SmallInt item = TitleItem(column); item <= kLastColumnItem; ++item) HideDialogItem(dialog, item);
}

void HUMANRESOURCES_V14LOADPENSIONSCREEN() {
    // Asked before the employee is chosen again, since saving writes the plans held at that
    // moment. A failed save leaves the screen with its edits; a No lets the loading below
    // overwrite them.
    if (TheTabData().changed && utilities::AskQuestion(Str255("Save changes to setup?")) &&
        !HUMANRESOURCES_V14SAVEPENSIONSCREEN())
        return;
    hrtab::ChooseEmployee();
    V14HRTabDataRec& hr = HUMANRESOURCES_G_HRTABDATA;
    HUMANRESOURCES_V14SETUPPENSIONSCREEN();
    if (hr.SettingsMode) {
        EachCompanyColumn([](SmallInt column, const PensionPlanRec& plan) {
            ShowPopup(DeductionItem(column), plan.employeeItem);
            ShowPopup(EmployerItem(column), plan.employerItem);
        });
        HUMANRESOURCES_V14ERASEPENSIONBALANCES();
    } else {
        PENSIONPLANS_LOADEMPLOYEEPLANS(true);
        PENSIONPLANS_RESETALLPENSIONREGISTERS();
        EachEmployeeColumn([](SmallInt column, const EmpPensionPlanRec& plan) {
            ShowPopup(DeductionItem(column), plan.employeeItem);
            ShowPopup(EmployerItem(column), plan.employerItem);
        });
        HUMANRESOURCES_V14DRAWHRBALANCES();
    }
    hrtab::MarkSaved(kPensionSave);
    Buttons(hr.SettingsMode);
}

bool HUMANRESOURCES_V14SAVEPENSIONSCREEN() {
    OSErr err = noErr;
    if (HUMANRESOURCES_G_HRTABDATA.SettingsMode) {
        SmallInt column = 0;
        for (PensionPlanHndl p = PENSIONPLANS_FIRSTPLAN; p && column < HUMANRESOURCES_G_HRTABDATA.PlanCount;
             p = (**p).next, ++column) {
            (**p).rec.employeeItem = hrtab::PopupIndex(DeductionItem(column));
            (**p).rec.employerItem = hrtab::PopupIndex(EmployerItem(column));
        }
        err = PENSIONPLANS_SAVEDEFAULTPLANS();
        PENSIONPLANS_LOADDEFAULTPLANS();
    } else {
        // Without held plans there would be no record to take the pop-up values, and the choices
        // would be lost without an error.
        if (!PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL) PENSIONPLANS_LOADEMPLOYEEPLANS(true);
        SmallInt column = 0;
        for (EmpPensionPlanHndl p = PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL;
             p && column < HUMANRESOURCES_G_HRTABDATA.PlanCount; p = (**p).next, ++column) {
            (**p).rec.employeeItem = hrtab::PopupIndex(DeductionItem(column));
            (**p).rec.employerItem = hrtab::PopupIndex(EmployerItem(column));
        }
        // The plans stay held: their balances are drawn from them.
        err = PENSIONPLANS_SAVEEMPLOYEEPLANS(false);
    }
    // Returning before MarkSaved leaves the changed mark alone, and the false tells callers to
    // stop: loading stays put and command 2112 updates no employee.
    if (err != noErr) {
        utilities::StopMessage(Str255("The pension set-up could not be saved (error " + std::to_string(err) + ")."));
        return false;
    }
    hrtab::MarkSaved(kPensionSave);
    return true;
}

bool HUMANRESOURCES_V14GETPENSIONTITLES() {
    DialogPtr d = GetNewDialog(kTitlesDialog, nullptr, kFirstWindowOfClass);
    if (!d) return false;
    SetPortWindowPort(GetDialogWindow(d));
    SetDialogDefaultItem(d, 1);
    PENSIONPLANS_LOADDEFAULTPLANS();
    for (SmallInt n = 0; n < kColumns; ++n)
        platform::SetDialogItemLimit(d, DialogItemIndex(kFirstTitleField + n), 32);  // what a plan keeps
    SmallInt field = kFirstTitleField;
    for (PensionPlanHndl p = PENSIONPLANS_FIRSTPLAN; p && field < kFirstTitleField + kColumns; p = (**p).next) {
        const Str255 title((**p).rec.title);
        if (title.empty()) break;
        utilities::SetDialogItemString(d, field++, title);
    }
    SelectDialogItemText(d, kFirstTitleField, 0, 32767);
    DialogItemIndex item = 0;
    do {
        ModalDialog(nullptr, &item);
    } while (item != 1 && item != 2);
    bool confirmed = item == 1;
    if (confirmed) {
        // Writes the fields back, empty ones too, up to five or the end of the list. Clearing the
        // second of three titles therefore cuts the layout to one column.
        SmallInt n = 0;
        for (PensionPlanHndl p = PENSIONPLANS_FIRSTPLAN; p && n < kColumns; p = (**p).next, ++n)
            (**p).rec.title = PStr<32>(utilities::DialogItemString(d, DialogItemIndex(kFirstTitleField + n)));
        if (const OSErr err = PENSIONPLANS_SAVEDEFAULTPLANS(); err != noErr) {
            utilities::StopMessage(Str255("The plan titles could not be saved (error " + std::to_string(err) + ")."));
            confirmed = false;
        }
        PENSIONPLANS_LOADDEFAULTPLANS();
    }
    DisposeDialog(d);
    return confirmed;
}

void HUMANRESOURCES_V14ERASEPENSIONBALANCES() {
    // Wipes five columns whatever PlanCount says, since an earlier layout may have been wider. The
    // list is written out by hand, so it must follow kColumns.
    hrtab::EraseItems({BalanceItem(0), BalanceItem(1), BalanceItem(2), BalanceItem(3), BalanceItem(4)});
}

void HUMANRESOURCES_V14DRAWPENSIONBALANCES() {
    // Erased first because an employee with fewer plans than columns would leave the previous
    // figures standing.
    HUMANRESOURCES_V14ERASEPENSIONBALANCES();
    EachEmployeeColumn([](SmallInt column, const EmpPensionPlanRec& plan) {
        hrtab::DrawBalance(BalanceItem(column), plan.balance, HUMANRESOURCES_G_HRTABDATA.BalanceRects[column]);
    });
}

void HUMANRESOURCES_V14PENSIONCOMMAND(SmallInt command) {
    const bool settingsMode = HUMANRESOURCES_G_HRTABDATA.SettingsMode;
    switch (command) {
    case 2111:
        if (HUMANRESOURCES_V14GETPENSIONTITLES()) TitlesChanged();
        return;
    case 2112:
        // The employees are updated from the plans just saved, so a failed save must stop here.
        if (HUMANRESOURCES_V14SAVEPENSIONSCREEN()) PENSIONPLANS_UPDATEALLPLANS(GLOBALVARIABLES_EZEMPLIST);
        return;
    case 2113:
        ParamText(Str255(settingsMode ? "Are you sure that you want to clear the detail from all employees?  "
                                        "Balances will be unchanged."
                                      : "Are you sure that you want to clear the detail from this employee?  "
                                        "Balances will be unchanged."),
                  Str255(), Str255(), Str255());
        // Item 2 is the go-ahead; any other answer, including the -1 of an alert that could not be
        // shown, clears nothing.
        if (CautionAlert(kClearAlert, nullptr) == 2)
            PENSIONPLANS_CLEARPENSIONREGISTERS(settingsMode, GLOBALVARIABLES_EZEMPLIST);
        return;
    case 2114:
        if (TheTabData().changed) {
            utilities::StopMessage(Str255("Please click the Save button before trying to view registers."));
            return;
        }
        if (PENSIONPLANS_CHECKPENSIONREGISTERS(false)) PENSIONPLANS_VIEWPENSIONREGISTER();
        return;
    case 2115: HUMANRESOURCES_V14SAVEPENSIONSCREEN(); return;
    default: return;
    }
}

namespace hrtab {

void HandlePensionItem(SmallInt item) {
    if (item == kTitlesButton) {
        if (HUMANRESOURCES_V14GETPENSIONTITLES()) TitlesChanged();
        return;
    }
    // A hit on either pop-up counts as a change, even when the same choice is picked again.
    for (SmallInt column = 0; column < kColumns; ++column)
        if (item == DeductionItem(column) || item == EmployerItem(column)) MarkChanged(kPensionSave);
}

}  // namespace hrtab
