// The accounting-link pane of the new-company wizard: the bank account that
// paychecks are written from, chosen from an accounting program's chart of
// accounts (a tab-separated text export), and the "QBLinks" file with the
// net-pay link that the build writes. Also the small link sub-wizard of
// pane 99 (link kind and fourteen account choices), which no button opens.
#include <algorithm>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/CompanyWizard.h"
#include "links/BrovikLink.h"
#include "links/QuickBooksLink.h"
#include "links/QuickenSupport.h"
#include "links/ZarbSupport.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/FieldLimits.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "storage/MoreUtilities.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

SmallInt COMPANYWIZARD_ACCTLINK = 3;
SmallInt COMPANYWIZARD_CURRENTLINKPANE = 0;
SmallInt COMPANYWIZARD_ACCTSELECTIONS[kCWAccountChoices + 1]{};
Str255 COMPANYWIZARD_ACCTNAMES[kCWAccountChoices + 1]{};
COAHndl COMPANYWIZARD_FIRSTCOA = nullptr;
bool COMPANYWIZARD_LINKCHARTVALID = false;
FSSpec COMPANYWIZARD_G_QBLINKSPEC{};
Str255 COMPANYWIZARD_G_QBCHECKINGACCOUNT;

namespace {

// The pane's items.
enum : DialogItemIndex { kBankPopup = 16, kFirstLabel = 17, kLastLabel = 19, kChartButton = 20 };
// The sub-wizard's items: sub-page 1, and the first pop-up of sub-pages 2 to 4.
enum : DialogItemIndex {
    kLinkHeading = 15,
    kLinkCaption = 16,
    kReadChartButton = 17,
    kLinkKindPopup = 18,
    kEmployerIDField = 20,
};

constexpr SmallInt kAccountsMenuID = 15924;  // the sub-wizard's account pop-ups (made at run time)
// The longest account the net-pay link keeps whole.
constexpr std::size_t kLinkAccountMax = sizeof(QBLinkRec::account) - 1;
const char* const kChartPrompt = "Select the Chart of Accounts file:";
const char* const kLinkFileName = "QBLinks";
constexpr SmallInt kItemFilesSlot = 18;


// The menus made here: the bank-account pop-up of the pane and the account
// pop-ups of the sub-wizard. Each is released when it is made again and at
// the wizard's end.
MenuRef gBankMenu = nullptr;
MenuRef gAccountsMenu = nullptr;

void ResetLinkGlobals() {
    COMPANYWIZARD_ACCTLINK = 3;
    COMPANYWIZARD_CURRENTLINKPANE = 0;
    for (int k = 0; k <= kCWAccountChoices; ++k) {
        COMPANYWIZARD_ACCTSELECTIONS[k] = 0;
        COMPANYWIZARD_ACCTNAMES[k] = Str255();
    }
    COMPANYWIZARD_FIRSTCOA = nullptr;
    COMPANYWIZARD_LINKCHARTVALID = false;
    COMPANYWIZARD_G_QBLINKSPEC = FSSpec{};
    COMPANYWIZARD_G_QBCHECKINGACCOUNT = Str255();
    gBankMenu = nullptr;
    gAccountsMenu = nullptr;
}
const GlobalReset kResetLinkGlobals(&ResetLinkGlobals);

// The chart in memory, account by account.
void DisposeChart() {
    for (COAHndl h = COMPANYWIZARD_FIRSTCOA; h;) {
        COAHndl next = (**h).next;
        DisposeHandle(reinterpret_cast<Handle>(h));
        h = next;
    }
    COMPANYWIZARD_FIRSTCOA = nullptr;
    COMPANYWIZARD_LINKCHARTVALID = false;
}

DialogPtr Dlg() { return COMPANYWIZARD_WIZARDDIALOG; }
ControlHandle Control(DialogItemIndex item) {
    ControlHandle c = nullptr;
    if (!Dlg() || GetDialogItemAsControl(Dlg(), item, &c) != noErr) return nullptr;
    return c;
}
// An item that takes clicks or not; a control is shown dimmed when it does not.
void EnableItem(DialogItemIndex item, bool enabled) {
    utilities::EnableDialogItem(Dlg(), item, enabled);
    if (ControlHandle c = Control(item)) HiliteControl(c, enabled ? 0 : 255);
}

// Detaches a menu from every pop-up of the wizard that shows it, then releases it.
void ReleaseMenu(MenuRef& menu) {
    if (!menu) return;
    if (Dlg())
        for (DialogItemIndex item = 1; item <= CountDITL(Dlg()); ++item)
            if (ControlHandle c = Control(item); c && GetControlPopupMenuHandle(c) == menu)
                SetControlPopupMenuHandle(c, nullptr);
    DisposeMenu(menu);
    menu = nullptr;
}

// A name from a file goes into a menu as a placeholder item whose text is then
// set, so that no character of it acts as a menu metacharacter.
void AppendName(MenuRef menu, const Str255& name) {
    AppendMenu(menu, Str255(" "));
    SetMenuItemText(menu, CountMenuItems(menu), name);
}

// Points a pop-up at its menu's first item.
void ResetPopup(DialogItemIndex item, MenuRef menu) {
    ControlHandle c = Control(item);
    if (!c || !menu) return;
    SetControlPopupMenuHandle(c, menu);
    SetControlMaximum(c, CountMenuItems(menu));
    SetControlValue(c, CountMenuItems(menu) >= 1 ? 1 : 0);
    Str255 title;
    if (CountMenuItems(menu) >= 1) GetMenuItemText(menu, 1, title);
    SetControlTitle(c, title);
}

// ---- The link sub-wizard -------------------------------------------------------

// The first pop-up and the first account choice of sub-pages 2 to 4.
struct SubPage {
    DialogItemIndex firstPopup;
    SmallInt firstChoice, lastChoice;
};
const SubPage kSubPages[5] = {{0, 0, -1}, {0, 0, -1}, {22, 1, 2}, {23, 3, 6}, {23, 7, 14}};

// A menu of "None" and the chart's accounts: choice n (from 0) is item n + 2.
MenuRef AccountsMenu() {
    if (!gAccountsMenu) {
        gAccountsMenu = NewMenu(kAccountsMenuID, Str255("accounts"));
        InsertMenu(gAccountsMenu, hierMenu);
        AppendMenu(gAccountsMenu, Str255("None"));
        for (COAHndl h = COMPANYWIZARD_FIRSTCOA; h; h = (**h).next) AppendName(gAccountsMenu, Str255((**h).name));
    }
    return gAccountsMenu;
}

void StoreSubPage(SmallInt sub) {
    if (sub == 1) {
        if (ControlHandle c = Control(kLinkKindPopup)) COMPANYWIZARD_ACCTLINK = GetControlValue(c);
        if (COMPANYWIZARD_WIZARDCOMPANY)
            (**COMPANYWIZARD_WIZARDCOMPANY).entries[kCWEIN] = utilities::DialogItemString(Dlg(), kEmployerIDField);
        return;
    }
    if (sub < 2 || sub > 4) return;
    const SubPage& page = kSubPages[sub];
    for (SmallInt choice = page.firstChoice; choice <= page.lastChoice; ++choice) {
        ControlHandle c = Control(DialogItemIndex(page.firstPopup + choice - page.firstChoice));
        if (!c) continue;
        const SmallInt value = GetControlValue(c);
        COMPANYWIZARD_ACCTSELECTIONS[choice] = SmallInt(value - 2);
        Str255 name;
        if (MenuRef menu = GetControlPopupMenuHandle(c); menu && value >= 1 && value <= CountMenuItems(menu))
            GetMenuItemText(menu, value, name);
        COMPANYWIZARD_ACCTNAMES[choice] = name;
    }
}

void FillSubPage(SmallInt sub) {
    if (sub == 1) {
        if (ControlHandle c = Control(kLinkKindPopup)) {
            if (MenuRef menu = GetControlPopupMenuHandle(c)) SetControlMaximum(c, CountMenuItems(menu));
            SetControlValue(c, COMPANYWIZARD_ACCTLINK);
        }
        EnableItem(kReadChartButton, COMPANYWIZARD_ACCTLINK != 1);
        if (COMPANYWIZARD_WIZARDCOMPANY)
            utilities::SetDialogItemString(Dlg(), kEmployerIDField, (**COMPANYWIZARD_WIZARDCOMPANY).entries[kCWEIN]);
        // The company keeps fifteen characters of its EIN, as on the company page.
        platform::SetDialogItemLimit(Dlg(), kEmployerIDField, 15);
        SelectDialogItemText(Dlg(), kEmployerIDField, 0, 32767);
        return;
    }
    const SubPage& page = kSubPages[sub];
    ReleaseMenu(gAccountsMenu);
    MenuRef menu = AccountsMenu();
    for (SmallInt choice = page.firstChoice; choice <= page.lastChoice; ++choice) {
        const DialogItemIndex item = DialogItemIndex(page.firstPopup + choice - page.firstChoice);
        ResetPopup(item, menu);
        if (ControlHandle c = Control(item)) {
            SetControlValue(c, SmallInt(COMPANYWIZARD_ACCTSELECTIONS[choice] + 2));
            Str255 title;
            GetMenuItemText(menu, GetControlValue(c), title);
            SetControlTitle(c, title);
        }
    }
    HideDialogItem(Dlg(), kLinkHeading);
    HideDialogItem(Dlg(), kLinkCaption);
}

}  // namespace

// ---- The pane ----------------------------------------------------------------------

void COMPANYWIZARD_OPENLINKSPAGE(SmallInt mode) {
    if (!Dlg()) return;
    if (mode == 0) {
        COMPANYWIZARD_G_QBCHECKINGACCOUNT = Str255();
        if (ControlHandle c = Control(kBankPopup))
            if (MenuRef menu = GetControlPopupMenuHandle(c);
                menu && GetControlValue(c) >= 1 && GetControlValue(c) <= CountMenuItems(menu))
                GetMenuItemText(menu, GetControlValue(c), COMPANYWIZARD_G_QBCHECKINGACCOUNT);
        return;
    }
    // 1.
    ReleaseMenu(gBankMenu);
    gBankMenu = NewMenu(kWizardOptionsMenu, Str255("links"));
    InsertMenu(gBankMenu, hierMenu);
    if (COMPANYWIZARD_CWREADQUICKBOOKSCOA(gBankMenu)) EnableItem(kChartButton, false);
    // 2.
    ResetPopup(kBankPopup, gBankMenu);
    // 3.
    for (DialogItemIndex item = kFirstLabel; item <= kLastLabel; ++item)
        COMPANYWIZARD_FORMATDITEMSMALL(SmallInt(item - 14));
}

void COMPANYWIZARD_HANDLEQBLINKPANE(EventRecord* /*event*/, DialogItemIndex item) {
    if (item != kChartButton || !Dlg()) return;
    const OSType types[1] = {FourCC("TEXT")};
    FSSpec chosen{};
    if (!CARBONSUPPORT_MYGETFILE(FourCC("QB40"), types, 1, Str255(kChartPrompt), chosen)) return;
    COMPANYWIZARD_G_QBLINKSPEC = chosen;
    if (!gBankMenu) return;
    if (COMPANYWIZARD_CWREADQUICKBOOKSCOA(gBankMenu)) {
        ResetPopup(kBankPopup, gBankMenu);
        EnableItem(kChartButton, false);
    }
}

bool COMPANYWIZARD_CWREADQUICKBOOKSCOA(MenuRef menu) {
    // No chart there (the desktop's own one never exported): nothing to read or tell.
    FInfo info{};
    if (FSpGetFInfo(&COMPANYWIZARD_G_QBLINKSPEC, &info) != noErr) return false;
    // Read as every chart of the links is read: bounded, and a damaged line
    // is left out and named. An account is kept whole in the net-pay link.
    std::vector<std::string> accounts, types;
    if (!links::ReadChartOrTell(COMPANYWIZARD_G_QBLINKSPEC, links::kQuickBooksChart, kLinkAccountMax, accounts,
                                &types))
        return false;
    const auto isBank = [](const std::string& type) {
        return EqualString(Str255::fromBytes(type), Str255("BANK"), false, false);
    };
    const bool anyBank = std::any_of(types.begin(), types.end(), isBank);
    for (std::size_t k = 0; k < accounts.size(); ++k)
        if (!anyBank || isBank(types[k])) AppendName(menu, Str255::fromBytes(accounts[k]));
    return true;
}

// ---- The link file of the build ----------------------------------------------------

bool COMPANYWIZARD_WIZARDCREATEQBLINKFILE() {
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[kItemFilesSlot];
    FSSpec spec{};
    if (FSMakeFSSpec(0, folder, Str255(kLinkFileName), &spec) != fnfErr) return false;  // there already
    return CARBONSUPPORT_CREATE(Str255(kLinkFileName), folder, FourCC("DivA"), FourCC("pref")) == noErr;
}

void COMPANYWIZARD_WIZARDCREATEQBNETLINK() {
    // No bank account chosen: no link. A link to no account would take the
    // net pay's one place, so that linking it to the bank account later
    // would be refused.
    if (COMPANYWIZARD_G_QBCHECKINGACCOUNT.empty()) return;
    SmallInt refNum = 0;
    if (CARBONSUPPORT_FSOPEN(Str255(kLinkFileName), GLOBALVARIABLES_ALTVREFS[kItemFilesSlot], &refNum) != noErr)
        return;
    QBLinkRec link{};
    link.kind = 1;
    link.index = 0;
    link.account = PStr<81>(COMPANYWIZARD_G_QBCHECKINGACCOUNT);
    link.debit = false;
    link.amount = 0;
    link.next = 0;
    // After the last whole record: a torn tail is never a record's start.
    if (SetMarkForAppend(refNum, LongInt(sizeof link), "The link file \"" + std::string(kLinkFileName) + "\"") ==
        noErr) {
        LongInt count = LongInt(sizeof link);
        PAYROLLVARIABLES_ADJWRITE(refNum, &count, &link, Str255("QBLinkRec"));
    }
    FSClose(refNum);
}

// The other amounts are linked later, in the accounting-link set-up.
void COMPANYWIZARD_WIZARDCREATEQBLINK(SmallInt, SmallInt, LongInt, const Str255&) {}

// ---- The link sub-wizard ----------------------------------------------------------

void COMPANYWIZARD_HANDLELINKPANE(EventRecord* /*event*/, DialogItemIndex item) {
    if (!Dlg()) return;
    const SmallInt sub = COMPANYWIZARD_CURRENTLINKPANE;
    switch (sub) {
        case 1:
            if (item == -1) {
                COMPANYWIZARD_OPENLINKWIZARDPANE(2);
            } else if (item == kReadChartButton) {
                COMPANYWIZARD_CWREADINCOA();
                EnableItem(kLinkHeading, COMPANYWIZARD_LINKCHARTVALID);
            } else if (item == kLinkKindPopup) {
                const SmallInt kind = Control(kLinkKindPopup) ? GetControlValue(Control(kLinkKindPopup)) : SmallInt(1);
                if (kind != COMPANYWIZARD_ACCTLINK) {
                    COMPANYWIZARD_LINKCHARTVALID = false;
                    EnableItem(kLinkHeading, false);
                }
                COMPANYWIZARD_ACCTLINK = kind;
                EnableItem(kReadChartButton, kind != 1);
            }
            break;
        case 2:
        case 3:
            if (item == -2) COMPANYWIZARD_OPENLINKWIZARDPANE(SmallInt(sub - 1));
            if (item == -1) COMPANYWIZARD_OPENLINKWIZARDPANE(SmallInt(sub + 1));
            break;
        case 4:
            if (item == -2) COMPANYWIZARD_OPENLINKWIZARDPANE(3);
            break;
        default: COMPANYWIZARD_OPENLINKWIZARDPANE(4); break;
    }
}

void COMPANYWIZARD_OPENLINKWIZARDPANE(SmallInt sub) {
    if (!Dlg()) return;
    StoreSubPage(COMPANYWIZARD_CURRENTLINKPANE);
    if (sub < 1 || sub > 4) {
        COMPANYWIZARD_CURRENTLINKPANE = 0;  // closed: nothing left to store
        return;
    }
    const DialogItemIndex count = CountDITL(Dlg());
    if (count > kWizardSeparatorItem) ShortenDITL(Dlg(), SmallInt(count - kWizardSeparatorItem));
    Handle items = GetResource(FourCC("DITL"), SmallInt(kWizardLinkPagesDITL + sub));
    if (!items) return;
    AppendDITL(Dlg(), items, overlayDITL);
    COMPANYWIZARD_CURRENTLINKPANE = sub;
    FillSubPage(sub);
}

void COMPANYWIZARD_CWREADINCOA() {
    const OSType types[] = {FourCC("TEXT")};
    FSSpec file{};
    if (!CARBONSUPPORT_MYGETFILE(0, types, 1, Str255("Select the Chart of Accounts file:"), file)) return;
    DisposeChart();
    switch (COMPANYWIZARD_ACCTLINK) {
    case 2: ReadBrovikListIntoMemory(file, COMPANYWIZARD_FIRSTCOA); break;
    case 3: ReadForesightListIntoMemory(file, COMPANYWIZARD_FIRSTCOA); break;
    case 4: QBReadCOAIntoMemory(file, COMPANYWIZARD_FIRSTCOA); break;
    case 6: ReadQuickenListIntoMemory(file, COMPANYWIZARD_FIRSTCOA); break;
    case 7:
    case 8: ReadZarbListIntoMemory(file, COMPANYWIZARD_FIRSTCOA); break;
    default: break;
    }
    COMPANYWIZARD_LINKCHARTVALID = COMPANYWIZARD_FIRSTCOA != nullptr;
}

void COMPANYWIZARD_DISPOSECOA() {
    DisposeChart();
    ReleaseMenu(gBankMenu);
    ReleaseMenu(gAccountsMenu);
}
