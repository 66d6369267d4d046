// The company and item panes of the new-company wizard: Company Information
// (pane 2), Income Items (3), Deduction Items (4) and Employer Paid Items (5),
// and the default item choices of the company's state. Each opener builds its
// page from the wizard's records (mode 1) or stores the page back (mode 0);
// the item lists are 15102 to 15105 (resources/wizard-pages.rez).
#include "company/CompanyWizard.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/EditCompInfo.h"
#include "platform/Appearance.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/FieldLimits.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "taxtables/RivodadiSupportMenus.h"
#include "taxtables/RivodadiSupportPayroll.h"
#include "taxtables/engine/RBQueries.h"
#include "ui/IdentityFields.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kMaxDepartmentTitle = 30;

// Meta fonts of a control font style.
constexpr SmallInt kSystemFont = -1;
constexpr SmallInt kSmallSystemFont = -2;
constexpr SmallInt kBold = 1;
constexpr SmallInt kUnderline = 4;
constexpr RGBColor kHeadingRed{65534, 2500, 12800};

// Company page items.
enum : DialogItemIndex {
    kCompanyHeading = 15,
    kDepartmentList = 16,  // the older department sub-page: the list, Add, Rename, Remove
    kAddDepartment = 17,
    kRenameDepartment = 18,
    kRemoveDepartment = 19,
    kNameHeading = 20,
    kNameItem = 23,
    kName2Item = 24,
    kAddressItem = 25,
    kAddress2Item = 26,
    kCityItem = 27,
    kStatePopup = 28,
    kZipItem = 29,
    kZip4Item = 30,
    kIDHeading = 31,
    kEINItem = 40,
    kPayrollHeading = 41,
    kPayPeriodPopup = 42,
    kCompanyNote = 43,
};
// Income page items: check box, pop-up and amount of entry n at 16 + 3(n - 1).
enum : DialogItemIndex { kIncomeFirstRow = 16, kIncomeLastItem = 33, kIncomeNote = 34 };
// Deduction and employer page items.
enum : DialogItemIndex {
    kFixedFirstBox = 16,     // 16, 18, 20
    kRowFirstBox = 22,       // rows at 22, 25, 28, 31, 34: check box, pop-up, amount
    kRowFirstCaption = 37,   // 37-41
    kItemPageNote = 42,
    kFirstReadOnly = 43,     // one rate and limit pair per row (43-44 .. 57-58)
    kFirstColumnHead = 59,   // 59-61
    kFirstSeparator = 62,    // 62-65
};
constexpr int kFixedRows = 3;
constexpr int kStateRows = 5;

// The titles of the fixed rows, as the item lists show them.
const char* const kDeductionFixedTitles[kFixedRows] = {"Federal Income Tax", "Social Security", "Medicare"};
const char* const kEmployerFixedTitles[kFixedRows] = {"Federal Unemployment (FUTA)", "Social Security", "Medicare"};

// The sub-page the company page shows: 1 the company's identity, 2 the older
// department list; 0 while the page is not built (nothing is stored then).
SmallInt gCompanySubPage = 0;
ListHandle gDepartmentList = nullptr;

// The menus the pages made for their pop-ups. Those of a page's previous
// build are let go once its new controls have theirs (by then the frame has
// removed the controls that used them).
std::vector<MenuRef> gPageMenus;

DialogPtr Wizard() { return COMPANYWIZARD_WIZARDDIALOG; }
Str255 ItemText(DialogItemIndex item) { return utilities::DialogItemString(Wizard(), item); }
void SetItemText(DialogItemIndex item, const Str255& text) { utilities::SetDialogItemString(Wizard(), item, text); }
ControlHandle ItemControl(DialogItemIndex item) {
    ControlHandle control = nullptr;
    GetDialogItemAsControl(Wizard(), item, &control);
    return control;
}
SmallInt ItemValue(DialogItemIndex item) {
    ControlHandle control = ItemControl(item);
    return control ? GetControlValue(control) : SmallInt(0);
}
void Hide(DialogItemIndex item) { HideDialogItem(Wizard(), item); }

void SetItemFont(DialogItemIndex item, SmallInt font, SmallInt size, SmallInt face, bool red) {
    ControlHandle control = ItemControl(item);
    if (!control) return;
    ControlFontStyleRec style{};
    style.flags = kControlUseFontMask | kControlUseSizeMask | kControlUseFaceMask;
    style.font = font;
    style.size = size;
    style.style = face;
    if (red) {
        style.flags |= kControlUseForeColorMask;
        style.foreColor = kHeadingRed;
    }
    SetControlFontStyle(control, &style);
}

void Redraw(DialogItemIndex item) {
    Rect r = platform::DialogItemRect(Wizard(), item);
    InvalWindowRect(GetDialogWindow(Wizard()), &r);
}

// A new menu of the pages; each entry is added as a placeholder whose text is
// then set, so that no character of it acts as a menu metacharacter.
MenuRef NewPageMenu(SmallInt menuID, const char* title, std::initializer_list<const char*> entries) {
    MenuRef menu = NewMenu(menuID, Str255(title));
    if (!menu) return nullptr;
    for (const char* entry : entries) {
        AppendMenu(menu, Str255("x"));
        SetMenuItemText(menu, CountMenuItems(menu), Str255(entry));
    }
    gPageMenus.push_back(menu);
    return menu;
}

// Gives the pop-up its menu; value 0 shows no choice.
void AttachMenu(DialogItemIndex item, MenuRef menu, SmallInt value) {
    ControlHandle control = ItemControl(item);
    if (!control || !menu) return;
    SetControlPopupMenuHandle(control, menu);
    SetControlMinimum(control, 0);
    SetControlMaximum(control, CountMenuItems(menu));
    SetControlValue(control, value);
}

Str255 MenuText(DialogItemIndex item, SmallInt entry) {
    ControlHandle control = ItemControl(item);
    MenuRef menu = control ? GetControlPopupMenuHandle(control) : nullptr;
    Str255 text;
    if (menu && entry >= 1 && entry <= CountMenuItems(menu)) GetMenuItemText(menu, entry, text);
    return text;
}

}  // namespace

void COMPANYWIZARD_RELEASEPAGEMENUS() {
    for (MenuRef menu : gPageMenus) DisposeMenu(menu);
    gPageMenus.clear();
}

namespace {

// The menus of a page's build: those of the previous build go when the new
// ones are attached.
class PageMenus {
public:
    PageMenus() : old_(std::move(gPageMenus)) { gPageMenus.clear(); }
    ~PageMenus() {
        for (MenuRef menu : old_) DisposeMenu(menu);
    }
    PageMenus(const PageMenus&) = delete;
    PageMenus& operator=(const PageMenus&) = delete;

private:
    std::vector<MenuRef> old_;
};

Str255 Number(double value, SmallInt decimals) {
    Str255 text;
    UTILITIES_REALTOSTRING(value, text, decimals);
    return text;
}
// The limit of a tax's side as the tables give it (where a higher rate
// begins, for a tax that has one).
Str255 LimitText(LongInt taxID, bool employee) { return RivodadiLimitText(taxID, employee, "(no limit)"); }

Str255 TaxName(LongInt taxID) {
    RBShortString name{};
    if (!RBTaxItemReturnName(taxID, name, sizeof name)) return Str255();
    return Str255::fromBytes(name);
}

CWItemOptionRec* ItemOptions(bool deduction) { return deduction ? COMPANYWIZARD_DEDOPTIONS : COMPANYWIZARD_EMPOPTIONS; }

Str255& CompanyEntry(int entry) { return (**COMPANYWIZARD_WIZARDCOMPANY).entries[entry]; }

// ---- Default choices -------------------------------------------------------

// Fills entries from 1: the three federal taxes, the state's taxes of the
// side, Pension and Health Insurance, each with its title, so that the build
// names them rightly even when their page was never shown.
void FillDefaultChoices(bool deduction) {
    CWItemOptionRec* options = ItemOptions(deduction);
    const LongInt fixed[kFixedRows] = {deduction ? COMPANYWIZARD_FEDERALTAXTYPEID : COMPANYWIZARD_FUTATAXTYPEID,
                                       COMPANYWIZARD_SOCIALSECURITYTAXTYPEID, COMPANYWIZARD_MEDICARETAXTYPEID};
    const char* const* titles = deduction ? kDeductionFixedTitles : kEmployerFixedTitles;
    for (int r = 0; r < kFixedRows; ++r) {
        CWItemOptionRec& e = options[r + 1];
        e.selected = e.offered = true;
        e.taxID = fixed[r];
        e.title = Str255(titles[r]);
    }
    int next = kFixedRows + 1;
    const LongInt location =
        COMPANYWIZARD_SELECTEDSTATEID > 0 ? RBReturnLocationFromStateID(COMPANYWIZARD_SELECTEDSTATEID + 2) : 0;
    if (location != 0) {
        RBTaxItemHndl taxes = nullptr;
        RBLocationReturnTaxItems(location, false, &taxes);
        for (RBTaxItemHndl t = taxes; t && next <= kCWOptionCount; t = (**t).next) {
            const LongInt id = (**t).taxItemID;
            if (!(deduction ? RBTaxItemIsDeduction(id) : RBTaxItemIsEmployer(id))) continue;
            CWItemOptionRec& e = options[next++];
            e.selected = e.offered = true;
            e.taxID = id;
            e.title = TaxName(id);
        }
        RBClearTaxList(&taxes);
    }
    for (const auto& [id, title] : {std::pair{kCWPensionTaxID, "Pension"}, std::pair{kCWHealthTaxID, "Health Insurance"}}) {
        if (next > kCWOptionCount) break;
        CWItemOptionRec& e = options[next++];
        e.offered = true;
        e.selected = false;
        e.taxID = id;
        e.title = Str255(title);
    }
}

// ---- Company page ----------------------------------------------------------

// The page refuses to be left: the message, and the field at fault selected.
void Refuse(const Str255& message, DialogItemIndex item = 0) {
    utilities::StopMessage(message);
    COMPANYWIZARD_CWDROPOUT = true;
    if (item != 0) SelectDialogItemText(Wizard(), item, 0, 32767);
}

// Whether "Defaults ƒ", where the company files lie, holds any file of that name.
bool InDefaultsFolder(const Str255& name) {
    if (!platform::IsGoodFileName(name) || GLOBALVARIABLES_ALTVREFS[0] == 0) return false;
    CatInfo info;
    return GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, GLOBALVARIABLES_ALTVREFS[0], 0, name, &info) == noErr;
}

// The name may become a new company's file and folder: refused (false) with
// the message when empty, too long, in use as a file of "Defaults ƒ" or a
// folder of the payroll folder, or no plain file name.
bool AcceptCompanyName(const Str255& name) {
    if (name.empty()) {
        Refuse(Str255("You must provide a company name!"), kNameItem);
        return false;
    }
    if (name.size() > kMaxWizardCompanyName) {
        Refuse(Str255("Company name must be 25 characters or less!"), kNameItem);
        return false;
    }
    if (InDefaultsFolder(name)) {
        Refuse(Str255("You already have a company by that name!  Please use a different name."), kNameItem);
        return false;
    }
    const Str255 problem = EDITCOMPINFO_COMPANYNAMEPROBLEM(name, false, true);
    if (!problem.empty()) {
        Refuse(problem, kNameItem);
        return false;
    }
    return true;
}

// The state chosen in the pop-up: its id replaces the stored one (a new state
// brings its own default choices), its abbreviation goes into entry 5 and
// into entry 10 when that is empty or still named the previous state.
void StoreState(SmallInt chosen) {
    const Str255 name = MenuText(kStatePopup, chosen);
    const LongInt id = RBReturnStateID(std::string(name.bytes()).c_str());
    if (id != COMPANYWIZARD_SELECTEDSTATEID) {
        COMPANYWIZARD_SELECTEDSTATEID = id;
        COMPANYWIZARD_CLEARWIZARDOPTIONS();
        COMPANYWIZARD_INITIALIZEDEFAULTS();
    }
    char abbr[3] = {};
    RBReturnStateAbbr(id, abbr);
    const Str255 previous = CompanyEntry(kCWState);
    CompanyEntry(kCWState) = Str255::fromBytes(abbr);
    Str255& unemployment = CompanyEntry(kCWUnemploymentState);
    if (unemployment.empty() || unemployment == previous) unemployment = CompanyEntry(kCWState);
}

void StoreCompanyPage() {
    if (!COMPANYWIZARD_WIZARDCOMPANY) return;
    const Str255 name = ItemText(kNameItem);
    CompanyEntry(kCWName) = name;
    if (!AcceptCompanyName(name)) return;
    const DialogItemIndex nameItems[4] = {kName2Item, kAddressItem, kAddress2Item, kCityItem};
    for (int k = 0; k < 4; ++k) CompanyEntry(kCWName2 + k) = ItemText(nameItems[k]);

    COMPANYWIZARD_WIZARDSTATESELECTED = ItemValue(kStatePopup);
    if (COMPANYWIZARD_WIZARDSTATESELECTED == 0) {
        Refuse(Str255("Please select the state that your company is located in from the popup menu!"));
        return;
    }
    StoreState(COMPANYWIZARD_WIZARDSTATESELECTED);

    // The ZIP code and the employer ID as the Company tab takes them.
    const Str255 zip = ItemText(kZipItem), zip4 = ItemText(kZip4Item), ein = ItemText(kEINItem);
    utilities::IdentityField refused = utilities::IdentityField::ZipCode;
    if (!utilities::ZipCodePairAcceptable(zip, zip4, refused)) {
        const bool extension = refused == utilities::IdentityField::ZipExtension;
        Refuse(utilities::IdentityRefusedText(refused, extension ? zip4 : zip), extension ? kZip4Item : kZipItem);
        return;
    }
    if (!utilities::IdentityFieldAcceptable(utilities::IdentityField::EmployerID, ein)) {
        Refuse(utilities::IdentityRefusedText(utilities::IdentityField::EmployerID, ein), kEINItem);
        return;
    }
    CompanyEntry(kCWZip) = zip;
    CompanyEntry(kCWZip4) = zip4;
    CompanyEntry(kCWEIN) = ein;

    COMPANYWIZARD_WIZARDPAYPERIODSELECTED = ItemValue(kPayPeriodPopup);
    if (COMPANYWIZARD_WIZARDPAYPERIODSELECTED == 0) {
        Refuse(Str255("Please select your company's default pay period from the popup menu!"));
    }
}

// The department at position n of the chain (from 0); nil past its end.
CWDeptHndl DepartmentAt(SmallInt n) {
    CWDeptHndl d = COMPANYWIZARD_WIZARDFIRSTDEPT;
    while (d && n-- > 0) d = (**d).next;
    return d;
}

void DisposeDepartmentList() {
    if (gDepartmentList) LDispose(gDepartmentList);
    gDepartmentList = nullptr;
}

void SetDepartmentRow(SmallInt row, const PStr<32>& title) {
    LSetCell(title.bytes().data(), SmallInt(title.size()), Cell{row, 0}, gDepartmentList);
}

// The older department sub-page: the chain's titles in the list at item 16.
void BuildDepartmentList() {
    DisposeDepartmentList();
    Rect view = platform::DialogItemRect(Wizard(), kDepartmentList);
    view.right = SmallInt(view.right - 15);
    ListBounds bounds{0, 0, 0, 1};
    gDepartmentList = LNew(&view, &bounds, Point{0, 0}, 0, GetDialogWindow(Wizard()), true, false, false, true);
    if (!gDepartmentList) return;
    SmallInt row = 0;
    for (CWDeptHndl d = COMPANYWIZARD_WIZARDFIRSTDEPT; d; d = (**d).next, ++row) {
        LAddRow(1, row, gDepartmentList);
        SetDepartmentRow(row, (**d).title);
    }
    utilities::EnableDialogItem(Wizard(), kRenameDepartment, false);
    utilities::EnableDialogItem(Wizard(), kRemoveDepartment, false);
}

SmallInt SelectedDepartment() {
    Cell cell{0, 0};
    return gDepartmentList && LGetSelect(true, &cell, gDepartmentList) ? cell.v : SmallInt(-1);
}

bool AskDepartmentTitle(Str255& title) {
    return COMPANYWIZARD_EDITCIGROUP(title, Str255("Enter the new ") + "department" + " title:",
                                     Str255("You must provide a department title!"), kMaxDepartmentTitle);
}

void BuildCompanyPage() {
    PageMenus menus;
    if (gCompanySubPage == 0) gCompanySubPage = 1;
    for (DialogItemIndex heading : {kCompanyHeading, kIDHeading, kNameHeading, kPayrollHeading})
        SetItemFont(heading, kSystemFont, 12, 0, true);
    SetItemFont(kCompanyNote, kSmallSystemFont, 10, 0, false);
    Redraw(kCompanyHeading);
    Redraw(kIDHeading);
    Hide(kName2Item);
    DisposeDepartmentList();
    if (gCompanySubPage == 2)
        BuildDepartmentList();
    else
        Hide(kDepartmentList);

    if (COMPANYWIZARD_WIZARDCOMPANY) {
        const struct {
            DialogItemIndex item;
            int entry;
        } fields[] = {{kNameItem, kCWName}, {kName2Item, kCWName2}, {kAddressItem, kCWAddress},
                      {kAddress2Item, kCWAddress2}, {kCityItem, kCWCity}, {kZipItem, kCWZip},
                      {kZip4Item, kCWZip4}, {kEINItem, kCWEIN}};
        for (const auto& f : fields) SetItemText(f.item, CompanyEntry(f.entry));
    }
    // Each field takes no more than the company's record keeps of it (the ZIP
    // code, a hyphen and its extension share fifteen characters), and the name
    // no more than a company's file name may have.
    const struct {
        DialogItemIndex item;
        SmallInt kept;
    } limits[] = {{kNameItem, SmallInt(kMaxWizardCompanyName)},
                  {kName2Item, 50}, {kAddressItem, 100}, {kAddress2Item, 50}, {kCityItem, 30},
                  {kZipItem, 10},   {kZip4Item, 4},      {kEINItem, 15}};
    for (const auto& l : limits) platform::SetDialogItemLimit(Wizard(), l.item, l.kept);
    SelectDialogItemText(Wizard(), kNameItem, 0, 32767);

    if (MenuRef states = NewPageMenu(kWizardStateMenu, "States", {})) {
        AttachMenu(kStatePopup, states, 0);
        RIVODADISUPPORT_LOADSTATEMENU(ItemControl(kStatePopup));
        if (ControlHandle popup = ItemControl(kStatePopup)) {
            SetControlValue(popup, COMPANYWIZARD_WIZARDSTATESELECTED);
            SetControlTitle(popup, MenuText(kStatePopup, GetControlValue(popup)));
        }
    }
    if (MenuRef periods = NewPageMenu(kWizardPayPeriodMenu, "Pay Period",
                                      {"Daily", "Weekly", "Biweekly", "Semimonthly", "Monthly"})) {
        AttachMenu(kPayPeriodPopup, periods, COMPANYWIZARD_WIZARDPAYPERIODSELECTED);
        if (ControlHandle popup = ItemControl(kPayPeriodPopup))
            SetControlTitle(popup, MenuText(kPayPeriodPopup, GetControlValue(popup)));
    }
}

// ---- Income page -------------------------------------------------------------

DialogItemIndex IncomeBox(int n) { return DialogItemIndex(kIncomeFirstRow + 3 * (n - 1)); }

void BuildIncomePage() {
    PageMenus menus;
    for (DialogItemIndex item = kIncomeFirstRow; item <= kIncomeLastItem; ++item) {
        bool box = false;
        for (int n = 2; n <= 6; ++n) box = box || item == IncomeBox(n);
        if (!box) Hide(item);
    }
    SetItemFont(kIncomeNote, kSmallSystemFont, 10, 0, false);
    for (int n = 2; n <= 6; ++n) utilities::SetCheckBox(Wizard(), IncomeBox(n), COMPANYWIZARD_INCOPTIONS[n].selected);
    COMPANYWIZARD_INCOPTIONS[7].offered = false;
    COMPANYWIZARD_INCOPTIONS[8].offered = false;
    SetItemFont(kIncomeFirstRow, kSystemFont, 12, 0, false);
    if (MenuRef options = NewPageMenu(kWizardOptionsMenu, "options", {"Amount: $", "Amount Per Hour: $"}))
        for (int n = 1; n <= 6; ++n) AttachMenu(DialogItemIndex(IncomeBox(n) + 1), options, 1);
}

// Whether the amount typed beside box can be taken; one that cannot is
// named and selected, and the page refuses to be left (nothing is stored).
bool AmountReadable(DialogItemIndex box) {
    const DialogItemIndex item = DialogItemIndex(box + 2);
    const Str255 text = ItemText(item);
    if (utilities::FieldInRange(text, 0, 0.0, utilities::kLargestTypedAmount)) return true;
    utilities::StopMessage(
        utilities::NumberRefusedText("amount of " + ItemText(box).utf8(), text, 0.0, utilities::kLargestTypedAmount, 0));
    SelectDialogItemText(Wizard(), item, 0, 32767);
    COMPANYWIZARD_CWDROPOUT = true;
    return false;
}

void StoreIncomeEntry(int n) {
    CWItemOptionRec& e = COMPANYWIZARD_INCOPTIONS[n];
    const DialogItemIndex box = IncomeBox(n);
    if (ItemValue(DialogItemIndex(box + 1)) == 2)
        e.flags |= kCWOptionPerHour;
    else
        e.flags &= ~kCWOptionPerHour;
    e.amount = UTILITIES_TOREAL(ItemText(DialogItemIndex(box + 2)));
}

void StoreIncomePage() {
    for (int n = 1; n <= 6; ++n)
        if ((n == 1 || utilities::CheckBoxOn(Wizard(), IncomeBox(n))) && !AmountReadable(IncomeBox(n))) return;
    COMPANYWIZARD_INCOPTIONS[1].selected = true;
    COMPANYWIZARD_INCOPTIONS[1].title = ItemText(IncomeBox(1));
    StoreIncomeEntry(1);
    for (int n = 2; n <= 6; ++n) {
        CWItemOptionRec& e = COMPANYWIZARD_INCOPTIONS[n];
        e.title = ItemText(IncomeBox(n));
        e.selected = utilities::CheckBoxOn(Wizard(), IncomeBox(n));
        if (e.selected) StoreIncomeEntry(n);
    }
}

// ---- Deduction and employer pages ---------------------------------------------

void DrawSeparatorItem(DialogPtr dialog, DialogItemIndex item) {
    const Rect r = platform::DialogItemRect(dialog, item);
    DrawThemeSeparator(&r, kThemeStateActive);
}

DialogItemIndex RowBox(int row) { return DialogItemIndex(kRowFirstBox + 3 * row); }
// The read-only rate and limit of row p (0-2 the fixed rows, 3-7 the others).
DialogItemIndex RateItem(int p) { return DialogItemIndex(kFirstReadOnly + 2 * p); }

// The rate and limit of a tax in the row's pair; a tax the tables do not
// know leaves the pair empty.
void ShowRateAndLimit(int pair, LongInt taxID, bool employee) {
    double rate = 0, limit = 0;
    if (taxID > 0 && RBTaxReturnRateAndLimit(taxID, employee, &rate, &limit)) {
        SetItemText(RateItem(pair), Number(rate, 2));
        SetItemText(DialogItemIndex(RateItem(pair) + 1), LimitText(taxID, employee));
    } else {
        Hide(RateItem(pair));
        Hide(DialogItemIndex(RateItem(pair) + 1));
    }
}

void BuildItemPage(bool deduction) {
    PageMenus menus;
    DialogPtr dialog = Wizard();
    CWItemOptionRec* options = ItemOptions(deduction);
    for (DialogItemIndex item = kFirstSeparator; item < kFirstSeparator + 4; ++item) {
        DialogItemType type = 0;
        Handle h = nullptr;
        Rect box{};
        GetDialogItem(dialog, item, &type, &h, &box);
        SetDialogItem(dialog, item, SmallInt(userItem | itemDisable), UserItemHandle(DrawSeparatorItem), &box);
    }
    SetItemFont(kItemPageNote, kSmallSystemFont, 10, 0, false);

    for (int r = 0; r < kFixedRows; ++r) {
        const DialogItemIndex box = DialogItemIndex(kFixedFirstBox + 2 * r);
        utilities::SetCheckBox(dialog, box, options[r + 1].selected);
        if (deduction && r == 0) {
            Hide(RateItem(0));
            Hide(DialogItemIndex(RateItem(0) + 1));
        } else {
            ShowRateAndLimit(r, options[r + 1].taxID, deduction);
        }
    }

    DialogItemIndex focus = 0;
    for (int row = 0; row < kStateRows; ++row) {
        const CWItemOptionRec& e = options[kFixedRows + 1 + row];
        const DialogItemIndex box = RowBox(row), popup = DialogItemIndex(box + 1), amount = DialogItemIndex(box + 2);
        const DialogItemIndex caption = DialogItemIndex(kRowFirstCaption + row);
        const DialogItemIndex rate = RateItem(kFixedRows + row), limit = DialogItemIndex(rate + 1);
        if (!e.offered) {
            for (DialogItemIndex item : {box, popup, amount, caption, rate, limit}) Hide(item);
            continue;
        }
        utilities::SetCheckBox(dialog, box, e.selected);
        const Str255 amountText = e.amount != 0 ? Number(e.amount, 5) : Str255();  // the five decimals read
        if (e.taxID > 0) {
            if (ControlHandle c = ItemControl(box)) SetControlTitle(c, TaxName(e.taxID));
            Hide(popup);
            double tableRate = 0, tableLimit = 0;
            if (RBTaxItemCanBeChanged(e.taxID)) {
                SetItemText(caption, Str255("Tax rate percentage:"));
                SetItemText(amount, e.amount != 0 ? amountText : Number(RBReturnTaxItemRate(e.taxID, deduction), 4));
                if (focus == 0) focus = amount;
                Hide(rate);
                SetItemText(limit, LimitText(e.taxID, deduction));
            } else if (RBTaxReturnRateAndLimit(e.taxID, deduction, &tableRate, &tableLimit)) {
                SetItemText(caption, Str255("Pre-defined rate"));
                SetItemText(amount, amountText);  // kept as stored
                Hide(amount);
                SetItemText(rate, e.amount != 0 ? amountText : Number(tableRate, 4));
                SetItemText(limit, LimitText(e.taxID, deduction));
            } else {
                SetItemText(caption, Str255("Pre-defined table"));
                SetItemText(amount, amountText);
                for (DialogItemIndex item : {amount, rate, limit}) Hide(item);
            }
        } else {
            // Pension or Health Insurance: an amount or a percentage.
            if (ControlHandle c = ItemControl(box))
                SetControlTitle(c, Str255(e.taxID == kCWPensionTaxID ? "Pension" : "Health Insurance"));
            for (DialogItemIndex item : {caption, rate, limit}) Hide(item);
            if (MenuRef menu = NewPageMenu(kWizardOptionsMenu, "options", {"Amount: $", "Percentage: %"}))
                AttachMenu(popup, menu, (e.flags & kCWOptionPerHour) ? 2 : 1);
            SetItemText(amount, amountText);
            if (focus == 0) focus = amount;
        }
    }
    for (DialogItemIndex head = kFirstColumnHead; head < kFirstColumnHead + 3; ++head)
        SetItemFont(head, kSmallSystemFont, 10, kBold | kUnderline, false);
    if (focus != 0) SelectDialogItemText(dialog, focus, 0, 32767);
}

// A state tax ticked with a rate of 0 charges nothing, though the state
// charges it (an unemployment rate is the company's own): the person is
// asked whether that is meant; No keeps the page with the rate selected.
bool ZeroRateMeant(const CWItemOptionRec& e, DialogItemIndex box) {
    if (e.taxID <= 0 || !RBTaxItemCanBeChanged(e.taxID) || !utilities::CheckBoxOn(Wizard(), box)) return true;
    const DialogItemIndex amount = DialogItemIndex(box + 2);
    if (UTILITIES_TOREAL(ItemText(amount)) != 0.0) return true;
    const std::string name = ItemText(box).utf8();
    if (utilities::AskQuestion(Str255("The tax rate of \"" + name + "\" is 0.00 %, so none of it would be counted.  " +
                                      "The state charges this tax at the rate it gave your company.  " +
                                      "Keep the rate at 0.00 %?")))
        return true;
    SelectDialogItemText(Wizard(), amount, 0, 32767);
    COMPANYWIZARD_CWDROPOUT = true;
    return false;
}

void StoreItemPage(bool deduction) {
    DialogPtr dialog = Wizard();
    CWItemOptionRec* options = ItemOptions(deduction);
    for (int row = 0; row < kStateRows; ++row)
        if (options[kFixedRows + 1 + row].offered && !AmountReadable(RowBox(row))) return;
    for (int row = 0; row < kStateRows; ++row)
        if (options[kFixedRows + 1 + row].offered && !ZeroRateMeant(options[kFixedRows + 1 + row], RowBox(row))) return;
    for (int r = 0; r < kFixedRows; ++r) {
        const DialogItemIndex box = DialogItemIndex(kFixedFirstBox + 2 * r);
        options[r + 1].title = ItemText(box);
        options[r + 1].selected = utilities::CheckBoxOn(dialog, box);
    }
    for (int row = 0; row < kStateRows; ++row) {
        CWItemOptionRec& e = options[kFixedRows + 1 + row];
        const DialogItemIndex box = RowBox(row);
        if (!e.offered) continue;  // a hidden row holds nothing of the entry
        e.title = ItemText(box);
        e.selected = utilities::CheckBoxOn(dialog, box);
        if (e.taxID == kCWPensionTaxID || e.taxID == kCWHealthTaxID) {
            if (ItemValue(DialogItemIndex(box + 1)) == 2)
                e.flags |= kCWOptionPerHour;
            else
                e.flags &= ~kCWOptionPerHour;
        }
        e.amount = UTILITIES_TOREAL(ItemText(DialogItemIndex(box + 2)));
    }
}

void ToggleBox(DialogItemIndex item, std::initializer_list<DialogItemIndex> boxes) {
    for (DialogItemIndex box : boxes)
        if (item == box) utilities::ToggleCheckBox(Wizard(), item);
}

}  // namespace

// ---- Default choices ---------------------------------------------------------

void COMPANYWIZARD_INITIALIZEDEFAULTS() {
    FillDefaultChoices(true);
    FillDefaultChoices(false);
}

void COMPANYWIZARD_RESETPAGEMEMORY() { gCompanySubPage = 0; }

Str255 COMPANYWIZARD_WIZARDGETITEMNAME(SmallInt index, SmallInt kind) {
    const bool deduction = kind == 2;
    if (index > 8) return Str255(deduction ? "Deduction" : "Employer Paid");
    if (index < 1) return Str255();
    return ItemOptions(deduction)[index].title;
}

// ---- Openers -------------------------------------------------------------------

void COMPANYWIZARD_OPENCOMPANYWIZARDPANE(SmallInt mode) {
    if (!Wizard()) return;
    if (mode == 1) {
        BuildCompanyPage();
    } else if (gCompanySubPage != 0) {
        StoreCompanyPage();
        if (!COMPANYWIZARD_CWDROPOUT) DisposeDepartmentList();
    }
}

void COMPANYWIZARD_OPENINCOMEPAGE(SmallInt mode) {
    if (!Wizard()) return;
    mode == 1 ? BuildIncomePage() : StoreIncomePage();
}

void COMPANYWIZARD_OPENDEDUCTIONPAGE(SmallInt mode) {
    if (!Wizard()) return;
    mode == 1 ? BuildItemPage(true) : StoreItemPage(true);
}

void COMPANYWIZARD_OPENCONTRIBUTIONPAGE(SmallInt mode) {
    if (!Wizard()) return;
    mode == 1 ? BuildItemPage(false) : StoreItemPage(false);
}

// ---- Handlers ------------------------------------------------------------------

void COMPANYWIZARD_HANDLECOMPANYPANE(EventRecord*, DialogItemIndex item) {
    if (item != kStatePopup) return;
    const SmallInt chosen = ItemValue(kStatePopup);
    if (chosen == COMPANYWIZARD_WIZARDSTATESELECTED) return;
    // Every choice of the item pages starts again from the defaults; the new
    // state's own come when the page is left.
    COMPANYWIZARD_CLEARWIZARDOPTIONS();
    COMPANYWIZARD_WIZARDSTATESELECTED = chosen;
    COMPANYWIZARD_INITIALIZEDEFAULTS();
    if (ControlHandle popup = ItemControl(kStatePopup)) SetControlTitle(popup, MenuText(kStatePopup, chosen));
}

void COMPANYWIZARD_HANDLEINCOMEPANE(EventRecord*, DialogItemIndex item) {
    ToggleBox(item, {16, 19, 22, 25, 28, 31});
}

void COMPANYWIZARD_HANDLEDEDUCTIONPANE(EventRecord*, DialogItemIndex item) {
    ToggleBox(item, {16, 18, 20, 22, 25, 28, 31, 34});
}

void COMPANYWIZARD_HANDLECONTRIBUTIONPANE(EventRecord*, DialogItemIndex item) {
    ToggleBox(item, {16, 18, 20, 22, 25, 28, 31, 34});
}

void COMPANYWIZARD_HANDLECOMPANYIDPANE(EventRecord* event, DialogItemIndex item) {
    if (!Wizard()) return;
    switch (item) {
    case kCompanyHeading: {  // the page's tab control: reopen on the chosen sub-page
        const SmallInt sub = ItemValue(kCompanyHeading);
        COMPANYWIZARD_CWDROPOUT = false;
        COMPANYWIZARD_OPENCOMPANYWIZARDPANE(0);
        if (COMPANYWIZARD_CWDROPOUT) return;
        gCompanySubPage = sub > 0 ? sub : SmallInt(1);
        COMPANYWIZARD_OPENCOMPANYWIZARDPANE(1);
        return;
    }
    case kDepartmentList:
        if (gDepartmentList && event) {
            Point where = event->where;
            SetPortWindowPort(GetDialogWindow(Wizard()));
            GlobalToLocal(&where);
            LClick(where, event->modifiers, gDepartmentList);
        }
        break;
    case kAddDepartment: {
        Str255 title;
        if (!gDepartmentList || !AskDepartmentTitle(title)) return;
        CWDeptHndl node = reinterpret_cast<CWDeptHndl>(NewHandleClear(Size(sizeof(CWDeptRec))));
        if (!node) return;
        (**node).title = PStr<32>(title);
        CWDeptHndl* link = &COMPANYWIZARD_WIZARDFIRSTDEPT;
        while (*link) link = &(***link).next;
        *link = node;
        const SmallInt row = LAddRow(1, LRowCount(gDepartmentList), gDepartmentList);
        SetDepartmentRow(row, (**node).title);
        break;
    }
    case kRenameDepartment: {
        const SmallInt row = SelectedDepartment();
        CWDeptHndl d = DepartmentAt(row);
        if (!d) return;
        Str255 title((**d).title);
        if (!AskDepartmentTitle(title)) return;
        (**d).title = PStr<32>(title);
        SetDepartmentRow(row, (**d).title);
        break;
    }
    case kRemoveDepartment: {
        const SmallInt row = SelectedDepartment();
        CWDeptHndl d = DepartmentAt(row);
        if (!d) return;
        CWDeptHndl* link = &COMPANYWIZARD_WIZARDFIRSTDEPT;
        while (*link != d) link = &(***link).next;
        *link = (**d).next;
        DisposeHandle(reinterpret_cast<Handle>(d));
        LDelRow(1, row, gDepartmentList);
        break;
    }
    default: return;
    }
    const bool selected = SelectedDepartment() >= 0;
    utilities::EnableDialogItem(Wizard(), kRenameDepartment, selected);
    utilities::EnableDialogItem(Wizard(), kRemoveDepartment, selected);
}
