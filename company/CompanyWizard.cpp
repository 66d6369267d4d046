#include "company/CompanyWizard.h"

#include <algorithm>
#include <iterator>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "platform/MenuBarService.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Folders.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "taxtables/engine/RBQueries.h"
#include "ui/MyIconUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

// The wizard's state.
DialogPtr COMPANYWIZARD_WIZARDDIALOG = nullptr;
SmallInt COMPANYWIZARD_CURRENTPANE = -1;
bool COMPANYWIZARD_CWDROPOUT = false;
SmallInt COMPANYWIZARD_CURRENTHELPID = 0;
HMRuntimeDataHndl COMPANYWIZARD_WIZARDHELPHNDL = nullptr;
CWCompanyInfoHndl COMPANYWIZARD_WIZARDCOMPANY = nullptr;
CWItemOptions COMPANYWIZARD_INCOPTIONS{};
CWItemOptions COMPANYWIZARD_DEDOPTIONS{};
CWItemOptions COMPANYWIZARD_EMPOPTIONS{};
CWEmployeeHndl COMPANYWIZARD_WIZARDFIRSTEMP = nullptr;
CWEmployeeHndl COMPANYWIZARD_WIZARDCURRENTEMPLOYEE = nullptr;
bool COMPANYWIZARD_WIZARDCURRENTEMPLOYEEDIRTY = false;
CWDeptHndl COMPANYWIZARD_WIZARDFIRSTDEPT = nullptr;
LongInt COMPANYWIZARD_SELECTEDSTATEID = 0;
SmallInt COMPANYWIZARD_WIZARDSTATESELECTED = 0;
SmallInt COMPANYWIZARD_WIZARDPAYPERIODSELECTED = 0;
LongInt COMPANYWIZARD_FEDERALTAXTYPEID = -1;
LongInt COMPANYWIZARD_SOCIALSECURITYTAXTYPEID = -1;
LongInt COMPANYWIZARD_MEDICARETAXTYPEID = -1;
LongInt COMPANYWIZARD_FUTATAXTYPEID = -1;
SmallInt COMPANYWIZARD_DEFAULTPAIDON = 4;
bool COMPANYWIZARD_DEFAULTISHOURLY = true;
LongInt COMPANYWIZARD_DEFAULTWAGE = 0;
LongInt COMPANYWIZARD_DEFAULTANNUAL = 0;
ListHandle COMPANYWIZARD_WIZARDLIST = nullptr;
Rect COMPANYWIZARD_WIZARDLISTRECT{};

namespace {

enum : DialogItemIndex { kOKItem = 1, kCancelItem = 2, kPromptItem = 3, kTitleItem = 4 };

// What the title dialog takes before the standard handling (which maps
// Return and Enter to OK, Escape and Command-period to Cancel): Command-W
// cancels too, and updates of the windows underneath are drawn.
bool TitleDialogFilter(DialogPtr dialog, EventRecord* event, DialogItemIndex* itemHit) {
    if (event->what == keyDown || event->what == autoKey) {
        const char c = char(event->message & charCodeMask);
        if ((event->modifiers & cmdKey) && (c == 'w' || c == 'W')) {
            *itemHit = kCancelItem;
            return true;
        }
    } else if (event->what == updateEvt && EventWindow(*event) != dialog) {
        DotheUpdate(*event);
    }
    return false;
}

using utilities::StopMessage;
Handle ItemHandle(DialogPtr dialog, DialogItemIndex item) { return utilities::DialogItemHandle(dialog, item); }

}  // namespace

bool COMPANYWIZARD_EDITCIGROUP(Str255& title, const Str255& prompt, const Str255& emptyMessage, SmallInt maxLength) {
    DialogPtr dialog = GetNewDialog(kTitleDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    SetDialogDefaultItem(dialog, kOKItem);
    SetDialogCancelItem(dialog, kCancelItem);
    dialog->useParamText = false;  // the prompt is shown as it stands
    SetDialogItemText(ItemHandle(dialog, kPromptItem), prompt);
    SetDialogItemText(ItemHandle(dialog, kTitleItem), title);
    SelectDialogItemText(dialog, kTitleItem, 0, 32767);

    bool accepted = false;
    for (;;) {
        DialogItemIndex item = 0;
        ModalDialog(TitleDialogFilter, &item);
        if (item == kCancelItem) break;
        if (item != kOKItem) continue;
        Str255 typed;
        GetDialogItemText(ItemHandle(dialog, kTitleItem), typed);
        if (typed.empty()) {
            StopMessage(emptyMessage);
            continue;
        }
        if (LongInt(typed.size()) > maxLength) {
            Str255 excess;
            NumToString(long(typed.size()) - maxLength, excess);
            StopMessage(Str255("Your title is ") + excess + " characters too long.  Please shorten it.");
            SelectDialogItemText(dialog, kTitleItem, 0, 32767);
            continue;
        }
        title = typed;
        GLOBALVARIABLES_G_CHANGEDDEPTGROUP = true;
        accepted = true;
        break;
    }
    DisposeDialog(dialog);
    return accepted;
}

// ---------------------------------------------------------------------------
// The wizard's window and its event loop.

namespace {

// Start-up values of the wizard's globals (the program's reset and every new wizard).
void ResetWizardGlobals() {
    COMPANYWIZARD_WIZARDDIALOG = nullptr;
    COMPANYWIZARD_CURRENTPANE = -1;
    COMPANYWIZARD_CWDROPOUT = false;
    COMPANYWIZARD_CURRENTHELPID = 0;
    COMPANYWIZARD_WIZARDHELPHNDL = nullptr;
    COMPANYWIZARD_WIZARDCOMPANY = nullptr;
    for (CWItemOptions* options : {&COMPANYWIZARD_INCOPTIONS, &COMPANYWIZARD_DEDOPTIONS, &COMPANYWIZARD_EMPOPTIONS})
        for (CWItemOptionRec& o : *options) o = CWItemOptionRec{};
    COMPANYWIZARD_WIZARDFIRSTEMP = nullptr;
    COMPANYWIZARD_WIZARDCURRENTEMPLOYEE = nullptr;
    COMPANYWIZARD_WIZARDCURRENTEMPLOYEEDIRTY = false;
    COMPANYWIZARD_WIZARDFIRSTDEPT = nullptr;
    COMPANYWIZARD_SELECTEDSTATEID = 0;
    COMPANYWIZARD_WIZARDSTATESELECTED = 0;
    COMPANYWIZARD_WIZARDPAYPERIODSELECTED = 0;
    COMPANYWIZARD_FEDERALTAXTYPEID = -1;
    COMPANYWIZARD_SOCIALSECURITYTAXTYPEID = -1;
    COMPANYWIZARD_MEDICARETAXTYPEID = -1;
    COMPANYWIZARD_FUTATAXTYPEID = -1;
    COMPANYWIZARD_DEFAULTPAIDON = 4;
    COMPANYWIZARD_DEFAULTISHOURLY = true;
    COMPANYWIZARD_DEFAULTWAGE = 0;
    COMPANYWIZARD_DEFAULTANNUAL = 0;
    COMPANYWIZARD_WIZARDLIST = nullptr;
    COMPANYWIZARD_WIZARDLISTRECT = Rect{};
}
const GlobalReset kResetWizard(&ResetWizardGlobals);

constexpr SmallInt kHelpIconCommand = 101;  // the help icon button
constexpr SmallInt kPaneIconCommand = 100;  // the picture of the Welcome and Finish panes
constexpr DialogItemIndex kWelcomeIconItem = 20;
constexpr DialogItemIndex kFinishIconItem = 18;
// The employee page's fields in the order Tab visits them: as they stand on
// the page, row by row (the telephone beside the social security number, the
// wage below the ZIP code, then the allowances and extra withholding), and
// from the last local extra withholding back to the name.
constexpr DialogItemIndex kEmployeeTabOrder[] = {21, 22, 29, 23, 24, 25, 26, 27, 51, 31, 32, 33, 34, 35, 36};
constexpr DialogItemIndex kEmployeeListItem = 28;   // a click in the employee list
constexpr DialogItemIndex kWizardLastStepLabel = 13;  // the step label of pane 8
constexpr SmallInt kLastLinkSubPage = 4;
constexpr SmallInt kProgressOffset = 43;

// Each pane's name, its place along the steps and its help page.
struct PaneFacts {
    const char* name;
    SmallInt position;
    SmallInt helpPage;
};
constexpr PaneFacts kPanes[] = {
    {"Welcome", 63, 700},           {"Company Information", 162, 705}, {"Income Items", 251, 712},
    {"Deduction Items", 349, 713},  {"Employer Paid Items", 451, 714}, {"Employees", 516, 720},
    {"Link to Quickbooks", 590, 722}, {"Finish", 619, 755},
};
const PaneFacts* FactsOf(SmallInt pane) {
    return pane >= kPaneWelcome && pane <= kPaneFinish ? &kPanes[pane - 1] : nullptr;
}

DialogPtr Wizard() { return COMPANYWIZARD_WIZARDDIALOG; }
WindowPtr WizardWindow() { return GetDialogWindow(COMPANYWIZARD_WIZARDDIALOG); }

ControlHandle ItemControl(DialogItemIndex item) {
    ControlHandle control = nullptr;
    if (GetDialogItemAsControl(Wizard(), item, &control) != noErr) return nullptr;
    return control;
}

// An item's text in the small system font (bold: its bold form), 10 point.
void SetItemFont(DialogItemIndex item, bool bold) {
    ControlHandle control = ItemControl(item);
    if (!control) return;
    ControlFontStyleRec style{};
    style.flags = kControlUseFontMask | kControlUseSizeMask;
    style.font = bold ? -3 : -2;
    style.size = 10;
    SetControlFontStyle(control, &style);
}

// Buttons are dimmed and take no clicks; other items only stop taking clicks.
void EnableItem(DialogItemIndex item, bool enabled) { utilities::EnableDialogItem(Wizard(), item, enabled); }

void InvalidateWizard() {
    Rect all{};
    GetWindowPortBounds(WizardWindow(), &all);
    InvalWindowRect(WizardWindow(), &all);
}

// Starts the help runtime for the wizard window when the help file is there;
// true when it runs.
bool StartWizardHelp() {
    if (COMPANYWIZARD_WIZARDHELPHNDL) return true;
    COMPANYWIZARD_WIZARDHELPHNDL = hmhelp::OpenDialogHelp(WizardWindow());
    return COMPANYWIZARD_WIZARDHELPHNDL != nullptr;
}

// The help icon button over item 4 (the only icon button left on the window).
void ReloadHelpIcon() {
    WindowPtr window = WizardWindow();
    MYICONUTILS_KILLICONS(window);
    MYICONUTILS_LOADICONNORESOURCE(window, kWizardHelpIcon, platform::DialogItemRect(Wizard(), kWizardHelpItem),
                                   Str255(), kHelpIconCommand);
}

// The picture of the Welcome and Finish panes over their icon item.
void LoadPaneIcon(DialogItemIndex item) {
    MYICONUTILS_LOADICONSUBSTITUTENORESOURCE(Wizard(), kWizardPaneIcon, item, Str255(), kPaneIconCommand);
}

// The separator line in the place of item 14 (no dialog item: the wizard's
// updates draw it).
ControlHandle gSeparator = nullptr;
void AddSeparator() {
    const Rect place = platform::DialogItemRect(Wizard(), kWizardSeparatorItem);
    HideDialogItem(Wizard(), kWizardSeparatorItem);
    gSeparator = NewControl(WizardWindow(), &place, Str255(), true, 0, 0, 0, kControlSeparatorLineProc, 0);
}

// A pane's opener: 0 stores the page into the records, 1 builds it.
using PaneOpener = void (*)(SmallInt mode);
PaneOpener OpenerOf(SmallInt pane) {
    switch (pane) {
    case kPaneCompany: return &COMPANYWIZARD_OPENCOMPANYWIZARDPANE;
    case kPaneIncome: return &COMPANYWIZARD_OPENINCOMEPAGE;
    case kPaneDeductions: return &COMPANYWIZARD_OPENDEDUCTIONPAGE;
    case kPaneEmployer: return &COMPANYWIZARD_OPENCONTRIBUTIONPAGE;
    case kPaneEmployees: return &COMPANYWIZARD_OPENEMPLOYEEPAGE;
    case kPaneLink: return &COMPANYWIZARD_OPENLINKSPAGE;
    default: return nullptr;
    }
}

// A caution alert with the wizard's two answers; true for the first (the default).
bool AskCaution(const Str255& question, const Str255& explanation, const Str255& yes) {
    const Str255 no("Continue with setup");
    AlertStdAlertParamRec param;
    param.defaultText = reinterpret_cast<ConstStringPtr>(&yes);
    param.cancelText = reinterpret_cast<ConstStringPtr>(&no);
    param.defaultButton = kAlertStdAlertOKButton;
    param.cancelButton = kAlertStdAlertCancelButton;
    param.position = 1;  // on the parent window's screen
    DialogItemIndex hit = 0;
    StandardAlert(kAlertCautionAlert, question, explanation, &param, &hit);
    return hit == kAlertStdAlertOKButton;
}

// Key equivalents of the Edit menu in the current text field.
bool HandleEditKey(char c) {
    DialogPtr dialog = Wizard();
    switch (c) {
    case 'a': case 'A': {
        const DialogItemIndex focus = GetDialogKeyboardFocusItem(dialog);
        if (focus > 0) SelectDialogItemText(dialog, focus, 0, 32767);
        return true;
    }
    case 'x': case 'X': DialogCut(dialog); return true;
    case 'c': case 'C': DialogCopy(dialog); return true;
    case 'v': case 'V': DialogPaste(dialog); return true;
    default: return false;
    }
}

}  // namespace

void COMPANYWIZARD_FINDFEDERALTAXIDS() {
    COMPANYWIZARD_FEDERALTAXTYPEID = -1;
    COMPANYWIZARD_SOCIALSECURITYTAXTYPEID = -1;
    COMPANYWIZARD_MEDICARETAXTYPEID = -1;
    COMPANYWIZARD_FUTATAXTYPEID = -1;
    const LongInt federal = RBReturnLocationFromStateID(RBReturnStateID("FE")) + 1;
    RBTaxItemHndl items = nullptr;
    RBLocationReturnTaxItems(federal, false, &items);
    for (RBTaxItemHndl i = items; i; i = (**i).next) {
        const RBTaxItem& item = **i;
        if (item.hasDeduction) {
            switch (item.deductionType) {
            case 1: COMPANYWIZARD_FEDERALTAXTYPEID = item.taxItemID; break;
            case 2: COMPANYWIZARD_SOCIALSECURITYTAXTYPEID = item.taxItemID; break;
            case 3: COMPANYWIZARD_MEDICARETAXTYPEID = item.taxItemID; break;
            default: break;
            }
        }
        if (item.hasEmployer && item.employerType == 1) COMPANYWIZARD_FUTATAXTYPEID = item.taxItemID;
    }
    RBClearTaxList(&items);
}

void COMPANYWIZARD_CLEARWIZARDOPTIONS() {
    auto clear = [](CWItemOptionRec& o, bool offered) {
        o.selected = false;
        o.offered = offered;
        o.taxID = 0;
        o.amount = 0;
        o.flags = 0;
    };
    for (int i = 1; i <= 8; ++i) clear(COMPANYWIZARD_INCOPTIONS[i], true);
    for (int i = 1; i <= kCWOptionCount; ++i) {
        clear(COMPANYWIZARD_DEDOPTIONS[i], false);
        clear(COMPANYWIZARD_EMPOPTIONS[i], false);
    }
}

void COMPANYWIZARD_FORMATDITEMSMALL(SmallInt n) { SetItemFont(DialogItemIndex(n + 14), false); }

void COMPANYWIZARD_FORMATBASEWIZARDWINDOW() {
    for (DialogItemIndex item = kWizardFirstStepLabel; item <= kWizardLastStepLabel; ++item)
        SetItemFont(item, false);
    ReloadHelpIcon();
}

void COMPANYWIZARD_SETWIZARDTITLE(SmallInt pane) {
    const PaneFacts* facts = FactsOf(pane);
    if (!facts) return;
    SetWTitle(WizardWindow(), Str255(std::string("Payroll Setup Utility - ") + facts->name));
}

void COMPANYWIZARD_SETWIZARDPROGRESS(SmallInt pane) {
    const PaneFacts* facts = FactsOf(pane);
    if (!facts) return;
    if (ControlHandle progress = ItemControl(kWizardProgressItem))
        SetControlValue(progress, SmallInt(facts->position - kProgressOffset));
    COMPANYWIZARD_CURRENTHELPID = facts->helpPage;
    HMHELPMANAGER_HMSETHELPPAGENOAUTOSHOW(COMPANYWIZARD_WIZARDHELPHNDL, COMPANYWIZARD_CURRENTHELPID);
    for (SmallInt p = kPaneWelcome; p <= kPaneFinish; ++p) SetItemFont(DialogItemIndex(p + 5), p == pane);
    InvalidateWizard();
}

void COMPANYWIZARD_FORMATWIZARDWINDOW(SmallInt pane) {
    COMPANYWIZARD_SETWIZARDTITLE(pane);
    COMPANYWIZARD_SETWIZARDPROGRESS(pane);
    switch (pane) {
    case kPaneWelcome:
        SetItemFont(kWizardFirstPageItem, true);
        for (SmallInt n = 2; n <= 8; ++n) COMPANYWIZARD_FORMATDITEMSMALL(n);
        LoadPaneIcon(kWelcomeIconItem);
        break;
    case kPaneCompany:
    case kPaneIncome:
    case kPaneDeductions:
    case kPaneEmployer:
    case kPaneEmployees:
    case kPaneLinkWizard:
        if (platform::DialogItemKind(Wizard(), kWizardFirstPageItem) & ctrlItem)
            if (ControlHandle tabs = ItemControl(kWizardFirstPageItem)) SetControlValue(tabs, 1);
        if (pane == kPaneLinkWizard) {
            COMPANYWIZARD_OPENLINKWIZARDPANE(1);
        } else {
            if (pane != kPaneEmployees) COMPANYWIZARD_RESETPAGEMEMORY();
            OpenerOf(pane)(1);
        }
        break;
    case kPaneLink: COMPANYWIZARD_OPENLINKSPAGE(1); break;
    case kPaneFinish:
        SetItemFont(kWizardFirstPageItem, true);
        for (SmallInt n = 2; n <= 5; ++n) COMPANYWIZARD_FORMATDITEMSMALL(n);
        LoadPaneIcon(kFinishIconItem);
        break;
    default: break;
    }
}

void COMPANYWIZARD_UPLOADWIZARDPANE() {}

bool COMPANYWIZARD_DOWNLOADWIZARDPANE() {
    COMPANYWIZARD_CWDROPOUT = false;
    if (PaneOpener opener = OpenerOf(COMPANYWIZARD_CURRENTPANE)) opener(0);
    return !COMPANYWIZARD_CWDROPOUT;
}

void COMPANYWIZARD_OPENWIZARDPANE(SmallInt pane) {
    const SmallInt leaving = COMPANYWIZARD_CURRENTPANE;
    if (leaving != -1) {
        if (!COMPANYWIZARD_DOWNLOADWIZARDPANE()) return;
        if (leaving == kPaneLinkWizard) COMPANYWIZARD_OPENLINKWIZARDPANE(0);
    }
    if (pane == 0) return;
    // The button's title changes only when another pane is really shown, so
    // that a pane that is only saved (before Cancel or Finish) keeps it.
    if (ControlHandle next = ItemControl(kWizardNextItem))
        SetControlTitle(next, Str255(pane == kPaneFinish ? "Finish" : "Next"));
    if (leaving == kPaneWelcome || leaving == kPaneLink) ReloadHelpIcon();

    DialogPtr dialog = Wizard();
    const DialogItemIndex count = CountDITL(dialog);
    if (count > kWizardSeparatorItem) ShortenDITL(dialog, SmallInt(count - kWizardSeparatorItem));
    if (Handle items = GetResource(FourCC("DITL"), ResID(kWizardDialog + pane))) {
        AppendDITL(dialog, items, overlayDITL);
        ReleaseResource(items);
    }

    COMPANYWIZARD_FORMATWIZARDWINDOW(pane);
    EnableItem(kWizardFinishStepItem, pane != kPaneWelcome);
    EnableItem(kWizardBackItem, pane != kPaneWelcome);
    EnableItem(kWizardNextItem, pane != kPaneLinkWizard);
    for (DialogItemIndex item = kWizardProgressItem; item <= kWizardLastStepLabel; ++item) {
        if (pane == kPaneFinish)
            HideDialogItem(dialog, item);
        else
            ShowDialogItem(dialog, item);
    }
    COMPANYWIZARD_CURRENTPANE = pane;
    COMPANYWIZARD_UPLOADWIZARDPANE();
    InvalidateWizard();
}

void COMPANYWIZARD_HANDLEWIZARDPANES(EventRecord* event, DialogItemIndex item) {
    if (item <= kWizardSeparatorItem) return;
    switch (COMPANYWIZARD_CURRENTPANE) {
    case kPaneCompany: COMPANYWIZARD_HANDLECOMPANYPANE(event, item); break;
    case kPaneIncome: COMPANYWIZARD_HANDLEINCOMEPANE(event, item); break;
    case kPaneDeductions: COMPANYWIZARD_HANDLEDEDUCTIONPANE(event, item); break;
    case kPaneEmployer: COMPANYWIZARD_HANDLECONTRIBUTIONPANE(event, item); break;
    case kPaneEmployees: COMPANYWIZARD_HANDLEEMPLOYEEPANE(event, item); break;
    case kPaneLink: COMPANYWIZARD_HANDLEQBLINKPANE(event, item); break;
    case kPaneLinkWizard: COMPANYWIZARD_HANDLELINKPANE(event, item); break;
    default: break;
    }
}

bool COMPANYWIZARD_CWOKTOCANCEL() {
    const bool nothingEntered = !COMPANYWIZARD_WIZARDFIRSTEMP && !COMPANYWIZARD_WIZARDFIRSTDEPT &&
                                !COMPANYWIZARD_FIRSTCOA &&
                                (!COMPANYWIZARD_WIZARDCOMPANY || (**COMPANYWIZARD_WIZARDCOMPANY).entries[kCWName].empty());
    if (nothingEntered) return true;
    return AskCaution(Str255("Are you sure you want to quit?"), Str255("All data entered to this point will be lost."),
                      Str255("Quit Setup"));
}

bool COMPANYWIZARD_CWOKTOFINISH() {
    return AskCaution(Str255("Setup is not complete, finish anyway?"),
                      Str255("Information not entered at this time can be entered from within the payroll application."),
                      Str255("Finish"));
}

bool COMPANYWIZARD_HANDLEWIZARDDIALOGS() {
    EventRecord event{};
    platform::ServeMenusIn(WizardWindow(), {kEditMenuID, kMainEditMenuID});
    if (!WaitNextEvent(everyEvent, &event, 15, nullptr)) return false;
    if (HMHELPMANAGER_HMPROCESSEVENT(event, COMPANYWIZARD_WIZARDHELPHNDL)) return false;
    DialogPtr dialog = Wizard();
    WindowPtr window = WizardWindow();
    const SmallInt pane = COMPANYWIZARD_CURRENTPANE;
    DialogItemIndex item = 0;
    SmallInt icon = 0;
    bool handled = false;

    switch (event.what) {
    case mouseDown: {
        if (UTILITIES_HANDLEMMMDOWN(event, dialog)) return false;
        Point where = event.where;
        SmallInt command = 0;
        if (MYICONUTILS_CHECKICONCLICK(command, where, window)) {
            icon = command;
            handled = true;
            break;
        }
        // The employee list is no dialog item: a click in it is item 28.
        WindowPtr hit = nullptr;
        if (pane == kPaneEmployees && FindWindow(event.where, &hit) == inContent && hit == window) {
            GrafPtr saved = nullptr;
            GetPort(&saved);
            SetPortWindowPort(window);
            Point local = event.where;
            GlobalToLocal(&local);
            SetPort(saved);
            if (PtInRect(local, &COMPANYWIZARD_WIZARDLISTRECT)) {
                item = kEmployeeListItem;
                handled = true;
            }
        }
        break;
    }
    case keyDown:
    case autoKey: {
        const char c = char(event.message & charCodeMask);
        if (event.modifiers & cmdKey) {
            handled = HandleEditKey(c);
        } else if (pane == kPaneEmployees && c == kTabCharCode) {
            // Tab and Shift-Tab follow the page's order (the last field wraps to the name).
            const DialogItemIndex focus = GetDialogKeyboardFocusItem(dialog);
            const auto at = std::find(std::begin(kEmployeeTabOrder), std::end(kEmployeeTabOrder), focus);
            if (at != std::end(kEmployeeTabOrder)) {
                const std::size_t n = std::size(kEmployeeTabOrder);
                const std::size_t i = std::size_t(at - std::begin(kEmployeeTabOrder));
                const std::size_t next = (event.modifiers & shiftKey) ? (i + n - 1) % n : (i + 1) % n;
                SelectDialogItemText(dialog, kEmployeeTabOrder[next], 0, 32767);
                handled = true;
            }
        }
        break;
    }
    case updateEvt: {
        WindowPtr updated = EventWindow(event);
        if (updated != window) {
            DotheUpdate(event);
        } else {
            GrafPtr saved = nullptr;
            GetPort(&saved);
            SetPortWindowPort(window);
            BeginUpdate(window);
            DrawDialog(dialog);
            if (gSeparator) Draw1Control(gSeparator);
            MYICONUTILS_UPDATEWINDOWICONS(window);
            EndUpdate(window);
            SetPort(saved);
        }
        return false;
    }
    default: break;
    }
    if (!handled && IsDialogEvent(&event)) {
        DialogPtr which = nullptr;
        DialogItemIndex hit = 0;
        if (DialogSelect(&event, &which, &hit) && which == dialog) item = hit;
    }

    if (icon == kHelpIconCommand) {
        // A missing help file leaves the icon without effect; it is looked
        // for again on every click.
        if (StartWizardHelp()) HMHELPMANAGER_HMSETHELPPAGE(COMPANYWIZARD_WIZARDHELPHNDL, COMPANYWIZARD_CURRENTHELPID);
        return false;
    }
    if (item == 0) return false;

    if (pane == kPaneLinkWizard) {
        if (item == kWizardNextItem && COMPANYWIZARD_CURRENTLINKPANE < kLastLinkSubPage) {
            COMPANYWIZARD_HANDLELINKPANE(&event, -1);
            return false;
        }
        if (item == kWizardBackItem && COMPANYWIZARD_CURRENTLINKPANE > 1) {
            COMPANYWIZARD_HANDLELINKPANE(&event, -2);
            return false;
        }
    }
    if (item > kWizardSeparatorItem) {
        COMPANYWIZARD_HANDLEWIZARDPANES(&event, item);
        return false;
    }
    switch (item) {
    case kWizardNextItem:
        if (pane == kPaneFinish) return COMPANYWIZARD_CWBUILDCOMPANY();
        if (pane >= kPaneWelcome && pane < kPaneFinish) COMPANYWIZARD_OPENWIZARDPANE(SmallInt(pane + 1));
        return false;
    case kWizardBackItem:
        if (pane == kPaneFinish) ReloadHelpIcon();
        if (pane > kPaneWelcome && pane <= kPaneFinish)
            COMPANYWIZARD_OPENWIZARDPANE(SmallInt(pane - 1));
        else if (pane == kPaneLinkWizard)
            COMPANYWIZARD_OPENWIZARDPANE(kPaneLink);
        return false;
    case kWizardCancelItem:
        // The question comes first: the values of a page that is given up
        // with everything else are not checked (nor named as wrong).
        if (!COMPANYWIZARD_CWOKTOCANCEL()) return false;
        if (COMPANYWIZARD_WIZARDCOMPANY) (**COMPANYWIZARD_WIZARDCOMPANY).entries[kCWName] = Str255();
        return true;
    case kWizardFinishStepItem:
        COMPANYWIZARD_OPENWIZARDPANE(0);
        if (COMPANYWIZARD_CWDROPOUT) return false;
        if (pane != kPaneFinish && !COMPANYWIZARD_CWOKTOFINISH()) return false;
        return COMPANYWIZARD_CWBUILDCOMPANY();
    default: return false;
    }
}

void OpenNewCompanyWizard(Str255& companyName) {
    companyName = Str255();
    // 1. The chart of accounts the link pane offers first.
    COMPANYWIZARD_G_QBLINKSPEC = FSSpec{};
    {
        SmallInt vol = 0;
        LongInt desktop = 0;
        if (FindFolder(kUserDomain, kDesktopFolderType, kDontCreateFolder, &vol, &desktop) == noErr)
            FSMakeFSSpec(vol, desktop, Str255("Chart of Accounts.iif"), &COMPANYWIZARD_G_QBLINKSPEC);
        else
            COMPANYWIZARD_G_QBLINKSPEC.name = Str63("Chart of Accounts.iif");
    }
    // 2.
    COMPANYWIZARD_WIZARDSTATESELECTED = 0;
    COMPANYWIZARD_WIZARDPAYPERIODSELECTED = 0;
    COMPANYWIZARD_SELECTEDSTATEID = 0;
    COMPANYWIZARD_FINDFEDERALTAXIDS();
    // 3.
    DialogPtr dialog = GetNewDialog(kWizardDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return;
    COMPANYWIZARD_WIZARDDIALOG = dialog;
    WindowPtr window = GetDialogWindow(dialog);
    COMPANYWIZARD_WIZARDHELPHNDL = nullptr;
    StartWizardHelp();
    COMPANYWIZARD_CURRENTHELPID = 0;
    // 4.
    AddSeparator();
    // 5.
    COMPANYWIZARD_CURRENTPANE = -1;
    COMPANYWIZARD_CWDROPOUT = false;
    COMPANYWIZARD_WIZARDFIRSTDEPT = nullptr;
    COMPANYWIZARD_WIZARDFIRSTEMP = nullptr;
    COMPANYWIZARD_WIZARDCURRENTEMPLOYEE = nullptr;
    COMPANYWIZARD_WIZARDCURRENTEMPLOYEEDIRTY = false;
    COMPANYWIZARD_WIZARDLIST = nullptr;
    COMPANYWIZARD_WIZARDLISTRECT = Rect{};
    COMPANYWIZARD_WIZARDCOMPANY = TypedHandle<CWCompanyInfoRec>(NewHandleClear(sizeof(CWCompanyInfoRec)));
    COMPANYWIZARD_DEFAULTPAIDON = 4;
    COMPANYWIZARD_DEFAULTISHOURLY = true;
    COMPANYWIZARD_DEFAULTWAGE = 0;
    COMPANYWIZARD_DEFAULTANNUAL = 0;
    COMPANYWIZARD_ACCTLINK = 3;
    for (int i = 1; i <= kCWAccountChoices; ++i) COMPANYWIZARD_ACCTSELECTIONS[i] = -1;
    COMPANYWIZARD_FIRSTCOA = nullptr;
    COMPANYWIZARD_LINKCHARTVALID = false;
    // 6.
    COMPANYWIZARD_CLEARWIZARDOPTIONS();
    COMPANYWIZARD_INITIALIZEDEFAULTS();
    COMPANYWIZARD_FORMATBASEWIZARDWINDOW();
    // 7.
    ShowWindow(window);
    SelectWindow(window);
    COMPANYWIZARD_OPENWIZARDPANE(kPaneWelcome);
    while (!COMPANYWIZARD_HANDLEWIZARDDIALOGS()) {
    }
    // 8. The wizard ends after Cancel (the name emptied) or a build. The
    // accounting link chosen for a new company becomes the menu's; a
    // cancelled wizard leaves the open company's link as it was.
    MYICONUTILS_KILLICONS(window);
    HMHELPMANAGER_HMSHUTDOWN(COMPANYWIZARD_WIZARDHELPHNDL);
    companyName = (**COMPANYWIZARD_WIZARDCOMPANY).entries[kCWName];
    if (!companyName.empty()) {
        switch (COMPANYWIZARD_ACCTLINK) {
        case 1: GLOBALVARIABLES_MENULINKTO = 0; break;
        case 3: GLOBALVARIABLES_MENULINKTO = 3; break;
        case 4: GLOBALVARIABLES_MENULINKTO = 5; break;
        default: break;
        }
    }
    DisposeDialog(dialog);
    COMPANYWIZARD_RELEASEPAGEMENUS();
    gSeparator = nullptr;
    COMPANYWIZARD_WIZARDDIALOG = nullptr;
    COMPANYWIZARD_WIZARDLIST = nullptr;  // it went with the window
    COMPANYWIZARD_CURRENTPANE = -1;
    COMPANYWIZARD_DISPOSEEMPLOYEES();
    COMPANYWIZARD_DISPOSECOA();
    DisposeHandle(reinterpret_cast<Handle>(COMPANYWIZARD_WIZARDCOMPANY));
    COMPANYWIZARD_WIZARDCOMPANY = nullptr;
}
