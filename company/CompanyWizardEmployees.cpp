// The Employees pane of the new-company wizard: the list of the employees
// entered so far and the form of one employee, kept in the wizard's chain of
// CWEmployeeRec until the build.
#include <cctype>
#include <climits>
#include <cstdint>
#include <string>
#include <type_traits>

#include "app/GlobalVariables.h"
#include "company/CompanyWizard.h"
#include "company/DiskUtils.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/FieldLimits.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "taxtables/RivodadiSupportPayroll.h"
#include "taxtables/engine/RBQueries.h"
#include "ui/CustomLists.h"
#include "ui/IdentityFields.h"
#include "ui/Utilities.h"

namespace {

// The page's items (dialog item numbers).
enum : DialogItemIndex {
    kName = 21,
    kSSN = 22,
    kAddress = 23,
    kCity = 24,
    kState = 25,
    kZip = 26,
    kZip4 = 27,
    kList = 28,
    kPhone = 29,
    kEmail = 30,
    kFedAllowances = 31,  // allowances 31, 33, 35; extra withholding 32, 34, 36
    kLocalExtra = 36,
    kFilingNumber = 37,
    k1099Recipient = 38,  // the third Boolean: employee flag bit 5
    kEIC1 = 39,
    kEIC2 = 40,
    kFirstSmallLabel = 41,
    kLastSmallLabel = 43,
    kExemptFederal = 44,  // 44, 45, 46
    kExemptLocal = 46,
    kWage = 51,
    kPayPeriod = 52,
    kHourly = 53,
    kSalaried = 54,
    kRateUnit = 56,
    kSave = 57,
    kNew = 58,
    kExemptLabel = 59,
    kFedFilingStatus = 60,  // 60, 61, 62
    kLocalFilingStatus = 62,
};

constexpr SmallInt kLastPayPeriod = 5;  // the pop-up offers Daily .. Monthly
const char* const kFilingStatusTitle = "Filing Status";
const char* const kNoNameMessage = "You must provide an employee name!";

// The tax configuration of the employee in the form. The filing-status
// routines of the tax tables work on the program-wide configuration string;
// the page lends them this one and puts the program's own back, so that an
// employee loaded elsewhere keeps its settings.
Str255 gFormConfig;

void ResetEmployeePage() { gFormConfig = Str255(); }
const GlobalReset kResetEmployeePage(&ResetEmployeePage);

DialogPtr Dlg() { return COMPANYWIZARD_WIZARDDIALOG; }
Str255 Text(DialogItemIndex item) { return utilities::DialogItemString(Dlg(), item); }
void SetText(DialogItemIndex item, const Str255& text) { utilities::SetDialogItemString(Dlg(), item, text); }
ControlHandle Control(DialogItemIndex item) {
    ControlHandle c = nullptr;
    if (GetDialogItemAsControl(Dlg(), item, &c) != noErr) return nullptr;
    return c;
}
SmallInt Value(DialogItemIndex item) {
    ControlHandle c = Control(item);
    return c ? GetControlValue(c) : SmallInt(0);
}
bool On(DialogItemIndex item) { return utilities::CheckBoxOn(Dlg(), item); }
void SetOn(DialogItemIndex item, bool on) { utilities::SetCheckBox(Dlg(), item, on); }

Str255 Money(LongInt cents) {
    Str255 text;
    UTILITIES_DOLLARTOSTRING(cents, text, 2);
    return text;
}
Str255 Whole(long n) {
    Str255 text;
    NumToString(n, text);
    return text;
}
// A number typed on the page, read strictly (blanks only are 0); false for
// a text that is not one or does not fit.
bool ReadPageNumber(const Str255& text, int decimals, LongInt& value, int64_t low, int64_t high) {
    if (decimals == 0) return utilities::ReadFieldWholeNumber(text, value, low, high);
    return utilities::ReadFieldNumber(text, decimals, value, low, high);
}

CWEmployeeRec& Rec(CWEmployeeHndl h) { return **h; }

// The employee's position in the chain (its row in the list), -1 when not in it.
SmallInt PositionOf(CWEmployeeHndl employee) {
    SmallInt n = 0;
    for (CWEmployeeHndl h = COMPANYWIZARD_WIZARDFIRSTEMP; h; h = Rec(h).next, ++n)
        if (h == employee) return n;
    return -1;
}

void DeselectAll(ListHandle list) {
    Cell cell{0, 0};
    while (LGetSelect(true, &cell, list)) {
        LSetSelect(false, cell, list);
        ++cell.v;
    }
}

// The state's income tax: the last deduction of employee kind 4 of the
// company state's location; -1 when there is none (or no state yet).
LongInt StateIncomeTaxID() {
    if (COMPANYWIZARD_SELECTEDSTATEID <= 0) return -1;
    const LongInt location = RBReturnLocationFromStateID(COMPANYWIZARD_SELECTEDSTATEID + 2);
    if (location <= 0) return -1;
    LongInt found = -1;
    RBTaxItemHndl items = nullptr;
    RBLocationReturnTaxItems(location, false, &items);
    for (RBTaxItemHndl i = items; i; i = (**i).next)
        if ((**i).hasDeduction && (**i).deductionType == 4) found = (**i).taxItemID;
    RBClearTaxList(&items);
    return found;
}

// The tax items of the three filing-status pop-ups.
void FilingTaxIDs(LongInt (&ids)[3]) {
    ids[0] = COMPANYWIZARD_FEDERALTAXTYPEID;
    ids[1] = StateIncomeTaxID();
    ids[2] = -1;
}

// Runs fn with the form's configuration as the program-wide one, then puts
// the program's back; the form keeps what fn left.
template <typename Fn>
void WithFormConfig(Fn fn) {
    const Str255 programs = GLOBALVARIABLES_G_TAXCONFIGSTRING;
    GLOBALVARIABLES_G_TAXCONFIGSTRING = gFormConfig;
    fn();
    gFormConfig = GLOBALVARIABLES_G_TAXCONFIGSTRING;
    GLOBALVARIABLES_G_TAXCONFIGSTRING = programs;
}

void FillFilingStatuses() {
    LongInt ids[3];
    FilingTaxIDs(ids);
    WithFormConfig([&] {
        for (SmallInt k = 0; k < 3; ++k) {
            const DialogItemIndex item = DialogItemIndex(kFedFilingStatus + k);
            if (ControlHandle c = Control(item))
                RIVODADISUPPORT_CHECKRIVODADIFILINGSTATUS(Dlg(), c, item, ids[k], true);
        }
    });
}

void StoreFilingStatuses() {
    LongInt ids[3];
    FilingTaxIDs(ids);
    WithFormConfig([&] {
        for (SmallInt k = 0; k < 3; ++k)
            if (ControlHandle c = Control(DialogItemIndex(kFedFilingStatus + k)))
                RIVODADISUPPORT_DOWNLOADCONFIGCHANGES(c, ids[k], Str255(kFilingStatusTitle));
    });
}

void ShowRateUnit(bool hourly) { SetText(kRateUnit, Str255(hourly ? "per hour" : "per period")); }

void SetHourly(bool hourly) {
    SetOn(kHourly, hourly);
    SetOn(kSalaried, !hourly);
    ShowRateUnit(hourly);
}

void SetPayPeriod(SmallInt period) {
    if (period < 1 || period > kLastPayPeriod) period = COMPANYWIZARD_DEFAULTPAIDON;
    if (ControlHandle c = Control(kPayPeriod)) SetControlValue(c, period);
}

// The second credit box takes clicks only while the first is on.
void EnableSecondCredit() { utilities::EnableDialogItem(Dlg(), kEIC2, On(kEIC1)); }

bool IsFormField(DialogItemIndex item) {
    if (item >= kName && item <= kLocalExtra && item != kList) return true;
    if (item == kEIC1 || item == kEIC2 || item == k1099Recipient || (item >= kExemptFederal && item <= kExemptLocal))
        return true;
    if (item >= kWage && item <= kSalaried) return true;
    return item >= kFedFilingStatus && item <= kLocalFilingStatus;
}

// A click on the list: ask about the shown employee's changes, then let the
// list take the click and show the employee of the selected row.
void HandleListClick(const EventRecord* event) {
    if (COMPANYWIZARD_WIZARDCURRENTEMPLOYEEDIRTY) {
        if (CautionAlert(kWizardSaveEmployeeAlert, nullptr) == 1) {
            if (!COMPANYWIZARD_SAVEEMPLOYEEPAGE(true)) return;  // no name: the form stays
        } else {
            COMPANYWIZARD_WIZARDCURRENTEMPLOYEEDIRTY = false;
        }
    }
    ListHandle list = COMPANYWIZARD_WIZARDLIST;
    if (!list) return;
    if (event && event->what == mouseDown) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(GetDialogWindow(Dlg()));
        Point where = event->where;
        GlobalToLocal(&where);
        SetPort(saved);
        Rect view{};
        GetListViewBounds(list, &view);
        view.right = SmallInt(view.right + 16);  // and its scroll bar
        if (PtInRect(where, &view)) LClick(where, event->modifiers, list);
    }
    Cell cell{0, 0};
    COMPANYWIZARD_WIZARDCURRENTEMPLOYEE = LGetSelect(true, &cell, list) ? COMPANYWIZARD_RETURNEMPLOYEEHNDL(cell.v) : nullptr;
    COMPANYWIZARD_FILLEMPLOYEEPAGE();
}

}  // namespace

void COMPANYWIZARD_OPENEMPLOYEEPAGE(SmallInt mode) {
    if (!Dlg()) return;
    if (mode == 0) {
        // Refuses only a number it cannot take (named): the page stays.
        if (!COMPANYWIZARD_SAVEEMPLOYEEPAGE(false)) COMPANYWIZARD_CWDROPOUT = true;
        return;
    }
    for (DialogItemIndex item : {kEmail, kFilingNumber, kEIC1, kEIC2}) HideDialogItem(Dlg(), item);
    // Each field takes no more than the employee's record keeps of it when the
    // company is built (the ZIP code and its extension share ten characters).
    const struct {
        DialogItemIndex item;
        SmallInt kept;
    } limits[] = {{kName, 40}, {kSSN, 12}, {kAddress, 50}, {kCity, 30}, {kState, 3}, {kZip, 10}, {kZip4, 4}, {kPhone, 14}};
    for (const auto& l : limits) platform::SetDialogItemLimit(Dlg(), l.item, l.kept);
    for (DialogItemIndex item = kFirstSmallLabel; item <= kLastSmallLabel; ++item)
        COMPANYWIZARD_FORMATDITEMSMALL(SmallInt(item - 14));
    COMPANYWIZARD_FORMATDITEMSMALL(SmallInt(kExemptLabel - 14));

    COMPANYWIZARD_WIZARDLIST = nullptr;
    DialogItemType type = 0;
    Handle handle = nullptr;
    GetDialogItem(Dlg(), kList, &type, &handle, &COMPANYWIZARD_WIZARDLISTRECT);
    if (CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(Dlg(), kList, kBasicListKind, 0))
        COMPANYWIZARD_WIZARDLIST = CUSTOMLISTS_LISTOFITEM(Dlg(), kList);
    if (ListHandle list = COMPANYWIZARD_WIZARDLIST) {
        LSetDrawingMode(true, list);
        for (CWEmployeeHndl h = COMPANYWIZARD_WIZARDFIRSTEMP; h; h = Rec(h).next)
            UTILITIES_SETSTRINGINLIST(list, Cell{0, 0}, Rec(h).name, true);
    }
    SelectDialogItemText(Dlg(), kName, 0, 32767);
    COMPANYWIZARD_WIZARDCURRENTEMPLOYEE = nullptr;
    COMPANYWIZARD_FILLEMPLOYEEPAGE();
}

void COMPANYWIZARD_FILLEMPLOYEEPAGE() {
    if (!Dlg()) return;
    CWEmployeeHndl h = COMPANYWIZARD_WIZARDCURRENTEMPLOYEE;
    if (!h) {
        for (DialogItemIndex item = kName; item <= kLocalExtra; ++item)
            if (item != kList && item != kEmail) SetText(item, Str255());
        SetText(kWage, Str255());
        for (DialogItemIndex item : {DialogItemIndex(kEIC1), DialogItemIndex(kEIC2), DialogItemIndex(k1099Recipient),
                                     DialogItemIndex(kExemptFederal), DialogItemIndex(kExemptFederal + 1),
                                     DialogItemIndex(kExemptLocal)})
            SetOn(item, false);
        SetPayPeriod(COMPANYWIZARD_WIZARDPAYPERIODSELECTED);
        SetHourly(true);
        gFormConfig = Str255();
    } else {
        const CWEmployeeRec& e = Rec(h);
        SetText(kName, e.name);
        SetText(kSSN, e.ssn);
        SetText(kAddress, e.address);
        SetText(kCity, e.city);
        SetText(kState, e.state);
        SetText(kZip, e.zip);
        SetText(kZip4, e.zip4);
        SetText(kPhone, e.phone);
        SetText(kEmail, e.email);
        for (int k = 0; k < 3; ++k) {
            SetText(DialogItemIndex(kFedAllowances + 2 * k), Whole(e.allowances[k]));
            SetText(DialogItemIndex(kFedAllowances + 2 * k + 1), Money(e.extraWithholding[k]));
            SetOn(DialogItemIndex(kExemptFederal + k), e.exempt[k]);
        }
        SetOn(kEIC1, e.eic1);
        SetOn(kEIC2, e.eic2);
        SetOn(k1099Recipient, e.eicOther);
        SetText(kWage, Money(e.wage));
        SetPayPeriod(e.payPeriod);
        SetHourly(e.hourly);
        gFormConfig = e.taxConfig;
    }
    EnableSecondCredit();
    FillFilingStatuses();
    SelectDialogItemText(Dlg(), kName, 0, 32767);
    COMPANYWIZARD_WIZARDCURRENTEMPLOYEEDIRTY = false;
}

bool COMPANYWIZARD_SAVEEMPLOYEEPAGE(bool complain) {
    if (!Dlg()) return true;
    // 1.
    const Str255 name = Text(kName);
    if (name.empty()) {
        if (!complain) return true;
        utilities::StopMessage(Str255(kNoNameMessage));
        return false;
    }
    // The social security number, state and ZIP code as the Employees tab
    // takes them: one refused is named and selected, and nothing is taken.
    {
        utilities::IdentityField zipRefused = utilities::IdentityField::ZipCode;
        const bool zipOK = utilities::ZipCodePairAcceptable(Text(kZip), Text(kZip4), zipRefused);
        const struct {
            DialogItemIndex item;
            utilities::IdentityField kind;
            bool acceptable;
        } identity[] = {
            {kSSN, utilities::IdentityField::SocialSecurityNumber,
             utilities::IdentityFieldAcceptable(utilities::IdentityField::SocialSecurityNumber, Text(kSSN))},
            {kState, utilities::IdentityField::State,
             utilities::IdentityFieldAcceptable(utilities::IdentityField::State, Text(kState))},
            {zipRefused == utilities::IdentityField::ZipExtension ? kZip4 : kZip, zipRefused, zipOK},
        };
        for (const auto& f : identity) {
            if (f.acceptable) continue;
            utilities::StopMessage(utilities::IdentityRefusedText(f.kind, Text(f.item)));
            SelectDialogItemText(Dlg(), f.item, 0, 32767);
            COMPANYWIZARD_WIZARDCURRENTEMPLOYEEDIRTY = true;
            return false;
        }
    }
    // 2.
    const bool isNew = COMPANYWIZARD_WIZARDCURRENTEMPLOYEE == nullptr;
    if (isNew) COMPANYWIZARD_CWADDNEWEMPLOYEE();
    CWEmployeeHndl h = COMPANYWIZARD_WIZARDCURRENTEMPLOYEE;
    if (!h) return false;  // no memory for it
    // 3.
    CWEmployeeRec& e = Rec(h);
    // The numbers are read before anything is taken. One that is refused is
    // named; the employee keeps what he had in that field, and the page stays
    // where it may stay.
    bool refused = false;
    auto take = [&](DialogItemIndex item, int decimals, int64_t low, int64_t high, const char* what, auto& field) {
        const Str255 text = Text(item);
        LongInt value = 0;
        if (ReadPageNumber(text, decimals, value, low, high)) {
            field = static_cast<std::remove_reference_t<decltype(field)>>(value);
            return;
        }
        if (!refused)
            utilities::StopMessage(Str255("The " + std::string(what) + " \"" + text.utf8() +
                                          "\" is not a number the field can hold.  Please type a number such as " +
                                          (decimals ? "1,250.00." : "2.")));
        if (!refused) SelectDialogItemText(Dlg(), item, 0, 32767);
        refused = true;
    };
    e.name = name;
    e.ssn = Text(kSSN);
    e.address = Text(kAddress);
    e.city = Text(kCity);
    e.state = Text(kState);
    e.zip = Text(kZip);
    e.zip4 = Text(kZip4);
    e.phone = Text(kPhone);
    e.email = Text(kEmail);
    for (int k = 0; k < 3; ++k) {
        const DialogItemIndex allowanceItem = DialogItemIndex(kFedAllowances + 2 * k);
        SmallInt allowances = 0;
        if (diskutils::ReadAllowances(Text(allowanceItem), allowances)) {
            e.allowances[k] = allowances;
        } else if (!refused) {
            utilities::StopMessage(diskutils::AllowancesRefusedText(Text(allowanceItem)));
            SelectDialogItemText(Dlg(), allowanceItem, 0, 32767);
            refused = true;
        }
        take(DialogItemIndex(kFedAllowances + 2 * k + 1), 2, INT32_MIN, INT32_MAX, "extra withholding",
             e.extraWithholding[k]);
        e.exempt[k] = On(DialogItemIndex(kExemptFederal + k));
    }
    e.eic1 = On(kEIC1);
    e.eic2 = On(kEIC2);
    e.eicOther = On(k1099Recipient);
    take(kWage, 2, INT32_MIN, INT32_MAX, "wage", e.wage);
    e.hourly = On(kHourly);
    const SmallInt period = Value(kPayPeriod);
    if (period >= 1 && period <= kLastPayPeriod) e.payPeriod = period;
    // The federal pop-up's choice is the employee's filing status, as on the
    // employee screen; a hidden or empty pop-up keeps it.
    if (ControlHandle c = Control(kFedFilingStatus))
        if (!platform::IsDialogItemHidden(Dlg(), kFedFilingStatus) && GetControlValue(c) >= 1) e.filingStatus = GetControlValue(c);
    // 4.
    if (ListHandle list = COMPANYWIZARD_WIZARDLIST) {
        if (isNew) {
            UTILITIES_SETSTRINGINLIST(list, Cell{0, 0}, name, true);
            DeselectAll(list);
            LSetSelect(true, Cell{SmallInt(LRowCount(list) - 1), 0}, list);
        } else if (const SmallInt row = PositionOf(h); row >= 0 && row < LRowCount(list)) {
            UTILITIES_SETSTRINGINLIST(list, Cell{row, 0}, name, false);
        }
    }
    // 5.
    StoreFilingStatuses();
    Rec(h).taxConfig = gFormConfig;
    // A refused number leaves the page unsaved in that field: it stays dirty.
    COMPANYWIZARD_WIZARDCURRENTEMPLOYEEDIRTY = refused;
    return !refused;
}

void COMPANYWIZARD_HANDLEEMPLOYEEPANE(EventRecord* event, DialogItemIndex item) {
    if (!Dlg()) return;
    switch (item) {
        case kList: HandleListClick(event); return;
        case kEIC1:
        case kEIC2:
        case k1099Recipient:
        case kExemptFederal:
        case kExemptFederal + 1:
        case kExemptLocal:
            utilities::ToggleCheckBox(Dlg(), item);
            if (item == kEIC1) EnableSecondCredit();
            break;
        case kHourly: SetHourly(true); break;
        case kSalaried: SetHourly(false); break;
        case kSave: COMPANYWIZARD_SAVEEMPLOYEEPAGE(true); return;
        case kNew:
            if (COMPANYWIZARD_SAVEEMPLOYEEPAGE(false)) {
                if (COMPANYWIZARD_WIZARDLIST) DeselectAll(COMPANYWIZARD_WIZARDLIST);
                COMPANYWIZARD_WIZARDCURRENTEMPLOYEE = nullptr;
                COMPANYWIZARD_FILLEMPLOYEEPAGE();
            }
            return;
        default: break;
    }
    if (IsFormField(item)) COMPANYWIZARD_WIZARDCURRENTEMPLOYEEDIRTY = true;
}

void COMPANYWIZARD_CWADDNEWEMPLOYEE() {
    auto h = TypedHandle<CWEmployeeRec>(NewHandleClear(sizeof(CWEmployeeRec)));
    if (!h) return;
    CWEmployeeRec& e = **h;
    e.department = -1;
    e.payPeriod = COMPANYWIZARD_DEFAULTPAIDON;
    e.hourly = COMPANYWIZARD_DEFAULTISHOURLY;
    e.wage = COMPANYWIZARD_DEFAULTWAGE;
    e.filingStatus = 1;
    e.next = nullptr;
    if (!COMPANYWIZARD_WIZARDFIRSTEMP) {
        COMPANYWIZARD_WIZARDFIRSTEMP = h;
    } else {
        CWEmployeeHndl last = COMPANYWIZARD_WIZARDFIRSTEMP;
        while (Rec(last).next) last = Rec(last).next;
        Rec(last).next = h;
    }
    COMPANYWIZARD_WIZARDCURRENTEMPLOYEE = h;
}

CWEmployeeHndl COMPANYWIZARD_RETURNEMPLOYEEHNDL(SmallInt index) {
    if (index < 0) return nullptr;
    CWEmployeeHndl h = COMPANYWIZARD_WIZARDFIRSTEMP;
    for (SmallInt n = 0; h && n < index; ++n) h = Rec(h).next;
    return h;
}

namespace {
// Pay periods in a year (an hourly wage: hours in a year).
double PeriodsPerYear(SmallInt payPeriod, bool hourly) {
    if (hourly) return 2080.0;
    static const double kPeriods[] = {365, 52, 26, 24, 12, 10, 4, 2, 1};
    return (payPeriod >= 1 && payPeriod <= 9) ? kPeriods[payPeriod - 1] : 0.0;
}
// Toward zero, held inside the LongInt range.
LongInt Truncated(double x) {
    if (x >= double(INT32_MAX)) return INT32_MAX;
    if (x <= double(INT32_MIN)) return INT32_MIN;
    return LongInt(x);
}
}  // namespace

LongInt COMPANYWIZARD_CWFIGUREANNUAL(LongInt amount, SmallInt payPeriod, bool hourly) {
    return Truncated(double(amount) / 100.0 * PeriodsPerYear(payPeriod, hourly) * 100.0);
}

LongInt COMPANYWIZARD_CWFIGUREFROMANNUAL(LongInt annual, SmallInt payPeriod, bool hourly) {
    const double n = PeriodsPerYear(payPeriod, hourly);
    if (n == 0.0) return 0;
    return Truncated(double(annual) / 100.0 / n * 100.0);
}

void COMPANYWIZARD_DISPOSEEMPLOYEES() {
    for (CWEmployeeHndl h = COMPANYWIZARD_WIZARDFIRSTEMP; h;) {
        CWEmployeeHndl next = Rec(h).next;
        DisposeHandle(reinterpret_cast<Handle>(h));
        h = next;
    }
    for (CWDeptHndl h = COMPANYWIZARD_WIZARDFIRSTDEPT; h;) {
        CWDeptHndl next = (**h).next;
        DisposeHandle(reinterpret_cast<Handle>(h));
        h = next;
    }
    COMPANYWIZARD_WIZARDFIRSTEMP = nullptr;
    COMPANYWIZARD_WIZARDCURRENTEMPLOYEE = nullptr;
    COMPANYWIZARD_WIZARDCURRENTEMPLOYEEDIRTY = false;
    COMPANYWIZARD_WIZARDFIRSTDEPT = nullptr;
    COMPANYWIZARD_WIZARDLIST = nullptr;
}
