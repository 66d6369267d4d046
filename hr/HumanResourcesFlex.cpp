// The flexible-plan section of the HR tab: which deduction funds each account
// and which income pays its reimbursements, for the company or one employee;
// the balances of the medical and dependent-care accounts; the engine's
// claim, payment and register windows; Update and the close-out.
#include <algorithm>
#include <string>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "app/NewPrefsStorage.h"
#include "benefits/BenefitFiles.h"
#include "benefits/FlexPlan.h"
#include "company/DiskUtils.h"
#include "hr/HumanResources.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "ui/MyIconUtils.h"
#include "ui/Utilities.h"

namespace {

// Dialog item numbers; their order matters. HandleFlexItem takes an item up to kMedicalIncome for
// account 0 and a later one for account 1, and the second balance is drawn in the item right after
// kFirstBalanceRect, so 23 and 24 must stay neighbours.
enum : SmallInt {
    kMedicalDeduction = 19,
    kMedicalIncome = 20,
    kCareDeduction = 21,
    kCareIncome = 22,
    kFirstBalanceRect = 23,
    kOptionsButton = 25,
};
constexpr SmallInt kFlexSave = 2106;
constexpr SmallInt kRegistersSlot = 2;
constexpr SmallInt kCloseOutAlert = 547;
constexpr SmallInt kFlexOptionsDialog = 15450;
constexpr SmallInt kNoteAlert = 1045;
constexpr const char* kConfigTypeName = "FlexConfigHndl";

LongInt RegistersFolder() { return GLOBALVARIABLES_ALTVREFS[kRegistersSlot]; }

// The company's set-up in "Flex Register"; false when there is none.
bool ReadCompanySetup(FlexConfigRec& setup) {
    diskutils::EmployeeResFork fork(Str255(kFlexRegisterName), RegistersFolder(), fsRdWrShPerm);
    // Both failure exits leave setup as the caller passed it. Callers fill it with NewSetup()
    // first and so keep those defaults when the company has no set-up yet.
    if (!fork.ok()) return false;
    auto stored = benefitfiles::ReadStored<FlexConfigRec>(kFlexSettingsType, kFlexResID, kConfigTypeName);
    if (!stored) return false;
    setup = *stored;
    return true;
}

OSErr WriteCompanySetup(const FlexConfigRec& setup) {
    // The register has to exist before its fork can be opened, so an error here ends the write
    // before anything is touched.
    OSErr err = flexplan::MakeRegister();
    if (err != noErr) return err;
    diskutils::EmployeeResFork fork(Str255(kFlexRegisterName), RegistersFolder(), fsRdWrShPerm);
    // A fork that does not open gets a second chance with a new resource map; the open error is
    // returned when that fails too.
    if (!fork.ok() && !fork.reopenWithNewMap())
        return benefitfiles::OpenError({Str255(kFlexRegisterName), RegistersFolder()});
    err = newprefs::PutResource(kFlexSettingsType, kFlexResID, "", &setup, Size(sizeof setup), kConfigTypeName);
    // Closed by hand, not left to the end of the scope, so that a failed close is reported as
    // well. If both fail, the write error is the one returned, being the earlier cause.
    const OSErr closeErr = fork.close();
    return err != noErr ? err : closeErr;
}

// The first link number no link record of "Flex Register" holds, from the
// count of link records + 1 upwards.
SmallInt NextFreeLink() {
    diskutils::EmployeeResFork fork(Str255(kFlexRegisterName), RegistersFolder(), fsRdWrShPerm);
    if (!fork.ok()) return 1;
    // Starting at the count skips most used numbers, and the loop steps over the rest. With links
    // 1, 2 and 4 stored the count is 3, the search starts at 4, finds it used and returns 5; the
    // gap at 3 is not filled.
    SmallInt link = SmallInt(Count1Resources(kFlexLinkType) + 1);
    while (Handle h = Get1Resource(kFlexLinkType, link)) {
        ReleaseResource(h);
        ++link;
    }
    return link;
}

// The items need an explicit "none" because 0 is a real index, the first entry of a payroll menu.
// The rest stays zero, and a linkId of 0 is what GiveChoices takes as "no link yet".
FlexConfigRec NewSetup() {
    FlexConfigRec s{};
    std::fill(std::begin(s.contributionItem), std::end(s.contributionItem), kFlexNoItem);
    std::fill(std::begin(s.reimbursementItem), std::end(s.reimbursementItem), kFlexNoItem);
    return s;
}

// Copies every slot, including those set in the options window and not shown on the section
// itself. Balances and linkId are left alone, which is why callers read the stored record first
// and copy the choices over it.
void CopyChoices(const V14HRTabDataRec& hr, FlexConfigRec& s) {
    for (int i = 0; i < kFlexSlots; ++i) {
        s.contributionItem[i] = SmallInt(hr.FlexDeductionItems[i]);
        s.reimbursementItem[i] = SmallInt(hr.FlexIncomeItems[i]);
    }
}

// Gives the employee the section's item choices. Without a set-up (or with
// one that never got a link) the next free link is assigned and its link
// record written, so that the register and Update can find him.
OSErr GiveChoices(const Str255& employee, const V14HRTabDataRec& hr) {
    FlexConfigRec s{};
    if (!flexplan::ReadSettings(employee, s)) s = NewSetup();
    // Balances are cleared together with handing out a link, so a newly linked employee starts
    // from zero. An employee with a link keeps both his number and his balances.
    if (s.linkId <= 0) {
        std::fill(std::begin(s.balance), std::end(s.balance), 0);
        s.linkId = NextFreeLink();
    }
    CopyChoices(hr, s);
    OSErr err = flexplan::WriteSettings(employee, s);
    // Also called for an employee who already had a link. If the settings were written but this
    // step failed, the next call finds the stored linkId, keeps it and tries the link record
    // again.
    if (err == noErr) err = FLEXPLAN_ADDFLEXLINK(employee, s.linkId);
    return err;
}

void ShowPopup(SmallInt item, LongInt index) { hrtab::ShowPopup(item, hrtab::PopupValueOf(index)); }

// The selected employee of the list, or an empty name.
Str255 SelectedEmployee() {
    ListHandle list = GLOBALVARIABLES_EZEMPLIST;
    Cell cell{0, 0};
    // Rows 0 and 1 of the list are not employees, so a selection there counts as none;
    // V14UPDATEALLFLEX starts at row 2 for the same reason.
    if (!list || !LGetSelect(true, &cell, list) || cell.v < 2) return Str255();
    return benefitfiles::ListEmployee(list, cell.v);
}

void ReadBalances(const Str255& employee) {
    V14HRTabDataRec& hr = HUMANRESOURCES_G_HRTABDATA;
    FlexConfigRec s{};
    // Without a set-up the balances become 0, so that figures of the employee shown before do not
    // stay in the tab data.
    const bool present = flexplan::ReadSettings(employee, s);
    hr.FlexBalances[0] = present ? s.balance[0] : 0;
    hr.FlexBalances[1] = present ? s.balance[1] : 0;
}

// Runs one of the engine's windows for the selected employee and does nothing without a selection.
// The balances are read from file again after the window returns, because the copy in the tab data
// may be out of date by then.
template <typename Engine>
void RunEngine(Engine engine) {
    const Str255 employee = SelectedEmployee();
    if (employee.empty()) return;
    engine(employee);
    ReadBalances(employee);
    HUMANRESOURCES_V14DRAWHRBALANCES();
}


}  // namespace

void HUMANRESOURCES_V14LOADFLEXSCREEN() {
    // Answering yes and then failing to save abandons the load, so the entries stay on screen;
    // answering no drops them. The save has to precede ChooseEmployee because it writes under the
    // name held in the tab data.
    if (TheTabData().changed && utilities::AskQuestion(Str255("Save changes to setup?")) &&
        !HUMANRESOURCES_V14SAVEFLEXSCREEN())
        return;
    hrtab::ChooseEmployee();
    V14HRTabDataRec& hr = HUMANRESOURCES_G_HRTABDATA;
    // The choices come in layers: "none", then the company's set-up, then the employee's own. The
    // employee's record replaces the company's as a whole; the two are not merged slot by slot.
    FlexConfigRec s = NewSetup();
    ReadCompanySetup(s);
    // The balances stay at -1 unless an employee's own set-up is read below; the company has none
    // to show.
    std::fill(std::begin(hr.FlexBalances), std::end(hr.FlexBalances), -1);
    FlexConfigRec own{};
    const bool employee = !hr.SettingsMode && flexplan::ReadSettings(Str255(hr.EmployeeName), own);
    if (employee) s = own;
    for (int i = 0; i < kFlexSlots; ++i) {
        hr.FlexDeductionItems[i] = s.contributionItem[i];
        hr.FlexIncomeItems[i] = s.reimbursementItem[i];
        if (employee) hr.FlexBalances[i] = s.balance[i];
    }
    ShowPopup(kMedicalDeduction, hr.FlexDeductionItems[0]);
    ShowPopup(kMedicalIncome, hr.FlexIncomeItems[0]);
    ShowPopup(kCareDeduction, hr.FlexDeductionItems[1]);
    ShowPopup(kCareIncome, hr.FlexIncomeItems[1]);
    hrtab::MarkSaved(kFlexSave);
    // Icons 2102 to 2105 work on an employee and are off in settings mode, while 2101 is the
    // reverse. The save icon, 2106, is outside this range because its state follows MarkSaved and
    // MarkChanged.
    for (SmallInt command = 2102; command <= 2105; ++command)
        hr.SettingsMode ? MYICONUTILS_DISABLEICON(command) : MYICONUTILS_ENABLEICON(command);
    hr.SettingsMode ? MYICONUTILS_ENABLEICON(2101) : MYICONUTILS_DISABLEICON(2101);
    if (hr.SettingsMode)
        HUMANRESOURCES_V14ERASEFLEXBALANCES();
    else
        HUMANRESOURCES_V14DRAWHRBALANCES();
}

bool HUMANRESOURCES_V14SAVEFLEXSCREEN() {
    V14HRTabDataRec& hr = HUMANRESOURCES_G_HRTABDATA;
    // The popups are read back for the two accounts on the section. Slots from 2 upwards already
    // hold what the options window put there.
    hr.FlexDeductionItems[0] = hrtab::PopupIndex(kMedicalDeduction);
    hr.FlexIncomeItems[0] = hrtab::PopupIndex(kMedicalIncome);
    hr.FlexDeductionItems[1] = hrtab::PopupIndex(kCareDeduction);
    hr.FlexIncomeItems[1] = hrtab::PopupIndex(kCareIncome);
    OSErr err = noErr;
    if (hr.SettingsMode) {
        FlexConfigRec s = NewSetup();
        // The stored record is read before it is written again, so that fields the section does
        // not show survive the save.
        ReadCompanySetup(s);
        CopyChoices(hr, s);
        err = WriteCompanySetup(s);
    } else {
        err = GiveChoices(Str255(hr.EmployeeName), hr);
    }
    // Returning false without MarkSaved leaves the section unsaved, and stops V14LOADFLEXSCREEN
    // and V14UPDATEALLFLEX from going on.
    if (err != noErr) {
        utilities::StopMessage(
            Str255("The flex plan set-up could not be saved (error " + std::to_string(err) + ")."));
        return false;
    }
    hrtab::MarkSaved(kFlexSave);
    return true;
}

void HUMANRESOURCES_V14UPDATEALLFLEX() {
    // Saving first also brings the popups into the tab data, from which GiveChoices copies for
    // each employee below.
    if (!HUMANRESOURCES_V14SAVEFLEXSCREEN()) return;
    const V14HRTabDataRec& hr = HUMANRESOURCES_G_HRTABDATA;
    ListHandle list = GLOBALVARIABLES_EZEMPLIST;
    const SmallInt rows = list ? LRowCount(list) : SmallInt(0);
    for (SmallInt row = 2; row < rows; ++row) {
        const Str255 employee = benefitfiles::ListEmployee(list, row);
        // The first failure ends the run. Employees in earlier rows keep the new choices already
        // written for them, later rows keep their old ones, and running Update again is harmless
        // to links and balances already given.
        if (const OSErr err = GiveChoices(employee, hr); err != noErr) {
            utilities::StopMessage(Str255("The flex plan set-up of " + std::string(employee.bytes()) +
                                          " could not be written (error " + std::to_string(err) + ")."));
            return;
        }
    }
    ParamText(Str255("All employees have been updated!"), Str255(), Str255(), Str255());
    NoteAlert(kNoteAlert, nullptr);
}

// Lets the user pick deductions for slots 2 to 9 through eight popups. The choices go to the tab
// data on OK and reach a file with the next save; Cancel leaves the tab data as it was.
bool HUMANRESOURCES_V14GETADDLFLEXOPTIONS() {
    enum : DialogItemIndex { kOK = 1, kCancel = 2, kFirstPopup = 12, kAllEmployees = 20 };
    constexpr SmallInt kAccounts = 8;
    constexpr SmallInt kFirstMenu = 15570;
    V14HRTabDataRec& hr = HUMANRESOURCES_G_HRTABDATA;
    ControlHandle deductions = EZControl(kMedicalDeduction);
    MenuRef source = deductions ? GetControlPopupMenuHandle(deductions) : nullptr;
    MenuRef menus[kAccounts] = {};
    for (SmallInt i = 0; i < kAccounts; ++i) {
        // A menu still registered under one of these numbers is removed first, since GetMenuHandle
        // and DeleteMenu find menus by number and two with the same one could not be told apart.
        if (MenuRef old = GetMenuHandle(SmallInt(kFirstMenu + i))) {
            DeleteMenu(SmallInt(kFirstMenu + i));
            DisposeMenu(old);
        }
        menus[i] = NewMenu(SmallInt(kFirstMenu + i), Str255());
        if (!menus[i]) continue;
        InsertMenu(menus[i], hierMenu);
        // Copied from the medical deduction popup, so that a position means the same deduction
        // here as on the section.
        MAINLOOPS_V14COPYPAYROLLVARMENU(source, menus[i]);
    }
    DialogPtr d = GetNewDialog(kFlexOptionsDialog, nullptr, kFirstWindowOfClass);
    bool confirmed = false;
    if (d) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(GetDialogWindow(d));
        SetDialogDefaultItem(d, kOK);
        HideDialogItem(d, kAllEmployees);
        auto control = [&](SmallInt i) {
            ControlHandle c = nullptr;
            GetDialogItemAsControl(d, DialogItemIndex(kFirstPopup + i), &c);
            return c;
        };
        for (SmallInt i = 0; i < kAccounts; ++i) {
            ControlHandle c = control(i);
            if (!c || !menus[i]) continue;
            SetControlPopupMenuHandle(c, menus[i]);
            SetControlMinimum(c, 1);
            SetControlMaximum(c, CountMenuItems(menus[i]));
            const LongInt index = hr.FlexDeductionItems[i + 2];
            // "None" is value 1 and index 0 is value 3, so index 4 shows as value 7. The reading
            // after OK takes the same 3 off again; both places must change together.
            SetControlValue(c, SmallInt(index < 0 ? 1 : index + 3));
        }
        DialogItemIndex item = 0;
        do {
            ModalDialog(nullptr, &item);
        } while (item != kOK && item != kCancel);
        confirmed = item == kOK;
        if (confirmed)
            for (SmallInt i = 0; i < kAccounts; ++i)
                if (ControlHandle c = control(i)) {
                    const SmallInt v = GetControlValue(c);
                    hr.FlexDeductionItems[i + 2] = v <= 1 ? LongInt(kFlexNoItem) : LongInt(v - 3);
                }
        // The dialog goes before the menus, because its popups still refer to them.
        DisposeDialog(d);
        SetPort(saved);
    }
    for (SmallInt i = 0; i < kAccounts; ++i)
        if (menus[i]) {
            DeleteMenu(SmallInt(kFirstMenu + i));
            DisposeMenu(menus[i]);
        }
    return confirmed;
}

void HUMANRESOURCES_V14CLOSEOUTFLEX(ListHandle list) {
    // Only button 1 goes ahead. An alert that could not be shown returns -1 and so counts as a
    // refusal.
    if (CautionAlert(kCloseOutAlert, nullptr) != 1) return;
    FLEXPLAN_CLOSEOUTFLEX(list);
}

void HUMANRESOURCES_V14MAKEFLEXPAYMENT() { RunEngine(FLEXPLAN_MAKEFLEXPAYMENT); }
void HUMANRESOURCES_V14MAKEFLEXCLAIM() { RunEngine(FLEXPLAN_DISPLAYPENDING); }
void HUMANRESOURCES_V14SHOWFLEXREGISTER() { RunEngine(FLEXPLAN_OPENFLEXREGISTER); }

void HUMANRESOURCES_V14ERASEFLEXBALANCES() { hrtab::EraseItems({kFirstBalanceRect, kFirstBalanceRect + 1}); }

void HUMANRESOURCES_V14DRAWHRBALANCES() {
    V14HRTabDataRec& hr = HUMANRESOURCES_G_HRTABDATA;
    if (hr.SettingsMode) return;
    // Item 9 decides whose balances are drawn: 2 hands over to the pension balances, 1 draws the
    // flex balances here, and other values draw nothing.
    if (EZControlValue(9) == 2) HUMANRESOURCES_V14DRAWPENSIONBALANCES();
    if (EZControlValue(9) != 1) return;
    HUMANRESOURCES_V14ERASEFLEXBALANCES();
    for (SmallInt i = 0; i < 2; ++i)
        hrtab::DrawBalance(SmallInt(kFirstBalanceRect + i), hr.FlexBalances[i], hr.BalanceRects[i]);
}

namespace hrtab {

void HandleFlexItem(SmallInt item) {
    const V14HRTabDataRec& hr = HUMANRESOURCES_G_HRTABDATA;
    switch (item) {
    case kMedicalDeduction:
    case kMedicalIncome:
    case kCareDeduction:
    case kCareIncome: {
        const int account = item <= kMedicalIncome ? 0 : 1;
        const bool deduction = item == kMedicalDeduction || item == kCareDeduction;
        const LongInt mirrored = deduction ? hr.FlexDeductionItems[account] : hr.FlexIncomeItems[account];
        // The tab data still holds the choice as loaded or last saved, since popups are not copied
        // back until the save. With index 4 held, value 7 is no change and value 8 is one.
        if (EZControlValue(item) != mirrored + 3) MarkChanged(kFlexSave);
        return;
    }
    case kOptionsButton:
        // Confirming marks the section changed even if the same choices were left standing; the
        // window does not report differences.
        if (HUMANRESOURCES_V14GETADDLFLEXOPTIONS()) MarkChanged(kFlexSave);
        return;
    default: return;
    }
}

}  // namespace hrtab
