#include "app/NewPrefsDialog.h"

#include <sodium.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "app/GlobalVariables.h"
#include "app/NewPrefsPasswords.h"
#include "app/NewPrefsStorage.h"
#include "app/Scripting.h"
#include "app/ToolbarSupport.h"
#include "platform/Appearance.h"
#include "platform/Controls.h"
#include "platform/FieldLimits.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "reports/framework/ReportGlobals.h"
#include "storage/CarbonSupport.h"
#include "ui/HMHelpManager.h"
#include "ui/MyIconUtils.h"
#include "ui/Utilities.h"

DialogPtr NEWPREFS_V14PREFSDIALOG = nullptr;
bool NEWPREFS_G_CHANGEDGOVERNMENTFORMSFOLDER = false;
Handle NEWPREFS_XTRATCHNDL = nullptr;

namespace {

// The dialog's quick help, open from the first click on its help icon.
HMRuntimeDataHndl gPrefsHelp = nullptr;

using newprefs::Bit;
using newprefs::EnableItem;
using newprefs::ItemControl;
using newprefs::ItemValue;
using newprefs::SetItemValue;
using newprefs::WithBit;

newprefs::PrefsWork gWork;

void WipeWorkPasswords() {
    for (std::string* set : {gWork.passwords, gWork.typedPasswords})
        for (int k = 0; k < 3; ++k) {
            std::string& p = set[k];
            if (!p.empty()) sodium_memzero(p.data(), p.size());
            p.clear();
        }
    gWork.newPasswords = false;
}

void ResetPrefsDialog() {
    WipeWorkPasswords();
    gWork = newprefs::PrefsWork{};
    NEWPREFS_V14PREFSDIALOG = nullptr;
    NEWPREFS_G_CHANGEDGOVERNMENTFORMSFOLDER = false;
    NEWPREFS_XTRATCHNDL = nullptr;
}
const GlobalReset kResetPrefsDialog(&ResetPrefsDialog);

constexpr DialogItemIndex kSharedItems = 4;
// The accounting-link menus are 15009 + the link.
constexpr SmallInt kFirstLinkMenu = 15009;
// The menus that stay behind the link menu, in their order.
constexpr SmallInt kInternetMenu = 16000;
constexpr SmallInt kPurchasesMenu = 16001;
constexpr SmallInt kHelpMenu = 167;
// The size of the time-card rules.
constexpr Size kTimeCardRulesSize = Size(sizeof(TimeCardRec));
// The help topic of the first page; each next page's is 10 further.
constexpr SmallInt kFirstHelpTopic = 900;

// The link pop-up's value for a link, and the link for a value (other
// values leave the link as it is: -1).
SmallInt LinkPopupValue(SmallInt link) {
    if (link == 3) return kLinkPopupQuickBooks;
    if (link == 5) return kLinkPopupQuicken;
    return kLinkPopupNone;
}
SmallInt LinkOfPopupValue(SmallInt value) {
    switch (value) {
    case kLinkPopupNone: return 0;
    case kLinkPopupQuickBooks: return 3;
    case kLinkPopupQuicken: return 5;
    default: return -1;
    }
}

void InvalidateDialog(DialogPtr dialog) {
    WindowPtr window = GetDialogWindow(dialog);
    Rect all{};
    GetWindowPortBounds(window, &all);
    InvalWindowRect(window, &all);
}

// ---- The pages ---------------------------------------------------------------------------

using Download = bool (*)(DialogPtr, DefaultBlock&);
using Upload = void (*)(DialogPtr, const DefaultBlock&);
using ItemHandler = void (*)(DialogPtr, const EventRecord*, DialogItemIndex);
struct PageRoutines {
    Download download;
    Upload upload;
    ItemHandler handler;
};
// The page's name (its item of the page pop-up) and routines.
struct PageInfo {
    const char* name;
    PageRoutines routines;
};
constexpr PageInfo kPages[kPrefsPageCount] = {
    {"Program", {&NEWPREFS_V14DOWNLOADPROGPREFS, &NEWPREFS_V14UPLOADPROGPREFS, &NEWPREFS_V14HANDLEPROGPREFS}},
    {"Security",
     {&NEWPREFS_V14DOWNLOADSECURITYPREFS, &NEWPREFS_V14UPLOADSECURITYPREFS, &NEWPREFS_V14HANDLESECURITYPREFS}},
    {"Time Card", {&NEWPREFS_V14DOWNLOADTCPREFS, &NEWPREFS_V14UPLOADTCPREFS, &NEWPREFS_V14HANDLETCPREFS}},
    {"Payroll", {&NEWPREFS_V14DOWNLOADPAYROLLPREFS, &NEWPREFS_V14UPLOADPAYROLLPREFS, &NEWPREFS_V14HANDLEPAYROLLPREFS}},
    {"Printing",
     {&NEWPREFS_V14DOWNLOADPRINTINGPREFS, &NEWPREFS_V14UPLOADPRINTINGPREFS, &NEWPREFS_V14HANDLEPRINTINGPREFS}},
    {"Holidays", {&NEWPREFS_V14DOWNLOADHOLIDAYPREFS, &NEWPREFS_V14UPLOADHOLIDAYPREFS, &NEWPREFS_V14HANDLEHOLIDAYPREFS}},
    {"Employee",
     {&NEWPREFS_V14DOWNLOADEMPLOYEEPREFS, &NEWPREFS_V14UPLOADEMPLOYEEPREFS, &NEWPREFS_V14HANDLEEMPLOYEEPREFS}},
};
const PageInfo* PageOf(SmallInt page) {
    return page >= 1 && page <= kPrefsPageCount ? &kPages[page - 1] : nullptr;
}

// Every item of the dialog in the system font at 12 points.
void SetControlFont(DialogPtr dialog) {
    ControlFontStyleRec style{};
    style.flags = kControlUseFontMask | kControlUseSizeMask;
    style.font = -1;
    style.size = 12;
    for (DialogItemIndex item = 1; item <= CountDITL(dialog); ++item)
        if (ControlHandle control = ItemControl(dialog, item)) SetControlFontStyle(control, &style);
}

// The dialog drawn for its update event: the items and the help icon, with
// the theme drawing state kept as it was.
void DrawPrefsDialog(DialogPtr dialog) {
    WindowPtr window = GetDialogWindow(dialog);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    ThemeDrawingState state = nullptr;
    const bool kept = GetThemeDrawingState(&state) == noErr;
    BeginUpdate(window);
    DrawDialog(dialog);
    MYICONUTILS_UPDATEWINDOWICONS(window);
    EndUpdate(window);
    if (kept) SetThemeDrawingState(state, true);
    SetPort(saved);
}

// One event of the dialog's loop: the item hit (the help icon gives
// kPrefsHelpItem), 0 for none.
DialogItemIndex NextPrefsItem(DialogPtr dialog, SmallInt page) {
    EventRecord event{};
    WaitNextEvent(everyEvent, &event, 15, nullptr);
    if (event.what == updateEvt && EventWindow(event) == GetDialogWindow(dialog)) {
        DrawPrefsDialog(dialog);
        return 0;
    }
    if (page == kPrefsSecurityPage && newprefs::TypePasswordKey(dialog, event)) return 0;
    SmallInt command = 0;
    utilities::ModalEventOptions options;
    options.helpViewer = &gPrefsHelp;
    const DialogItemIndex item = utilities::HandleModalDialogEvent(dialog, event, options, &command);
    if (item == utilities::kIconButtonHit) return command == kPrefsHelpCommand ? kPrefsHelpItem : 0;
    return item;
}

// The help topic of a page.
void ShowHelpTopic(SmallInt page) {
    // The quick help starts at the first click on the help icon.
    hmhelp::ShowDialogHelp(gPrefsHelp, GetDialogWindow(NEWPREFS_V14PREFSDIALOG),
                           SmallInt(kFirstHelpTopic + 10 * (page - 1)));
}

// The working copy of the time-card rules.
Handle CopyTimeCardRules() {
    Handle copy = NEWPREFS_TCDEFAULTS;
    if (copy && HandToHand(&copy) == noErr && copy) {
        SetHandleSize(copy, kTimeCardRulesSize);
        return copy;
    }
    return newprefs::NewDefaultTimeCardRules();
}

// The time-card rules taken from the working copy, which is freed.
void TakeTimeCardRules() {
    Handle copy = NEWPREFS_XTRATCHNDL;
    NEWPREFS_XTRATCHNDL = nullptr;
    if (!copy) return;
    if (NEWPREFS_TCDEFAULTS && GetHandleSize(NEWPREFS_TCDEFAULTS) >= kTimeCardRulesSize) {
        std::memcpy(*NEWPREFS_TCDEFAULTS, *copy, std::size_t(kTimeCardRulesSize));
        DisposeHandle(copy);
    } else {
        if (NEWPREFS_TCDEFAULTS) DisposeHandle(NEWPREFS_TCDEFAULTS);
        NEWPREFS_TCDEFAULTS = copy;
    }
}

void DiscardTimeCardRules() {
    if (NEWPREFS_XTRATCHNDL) DisposeHandle(NEWPREFS_XTRATCHNDL);
    NEWPREFS_XTRATCHNDL = nullptr;
}

// The working state taken from the globals when the dialog opens.
void TakeWorkFromGlobals() {
    WipeWorkPasswords();
    gWork = newprefs::PrefsWork{};
    gWork.link = GLOBALVARIABLES_MENULINKTO;
    gWork.v10Flags = GLOBALVARIABLES_G_V10PREFFLAGS;
    gWork.textApp = GLOBALVARIABLES_G_EXTERNALTEXTAPP;
    gWork.haveAccDefs = GLOBALVARIABLES_THEACCDEFS && GetHandleSize(GLOBALVARIABLES_THEACCDEFS) >= Size(sizeof(AccDefsRec));
    if (gWork.haveAccDefs) gWork.accDefs = TheAccDefs();
    gWork.accessBits = GLOBALVARIABLES_THESECURITY.accessBits;
    gWork.usePP = GLOBALVARIABLES_USEPP;
    gWork.saveHours = NEWPREFS_SAVEHOURS;
    gWork.quickCalc = NEWPREFS_QUICKCALC;
    gWork.holidays = NEWPREFS_AUTOHOLIDAYS;
    gWork.micr = GLOBALVARIABLES_G_MICRCHECKPRINTENABLED;
}

// OK: everything the pages changed is put in place (the defaults' working
// copy block gets the passwords' flag).
void CommitWork(DefaultBlock& block) {
    if (gWork.link != GLOBALVARIABLES_MENULINKTO) newprefs::SetMenuLink(gWork.link);
    GLOBALVARIABLES_G_V10PREFFLAGS =
        WithBit(GLOBALVARIABLES_G_V10PREFFLAGS, kScriptRunnerPrefBit, Bit(gWork.v10Flags, kScriptRunnerPrefBit));
    GLOBALVARIABLES_G_EXTERNALTEXTAPP = gWork.textApp;
    GLOBALVARIABLES_G_GLOBALTEXTFILELINK = newprefs::TextFileCreatorOf(gWork.textApp.choice);
    if (gWork.haveAccDefs && GLOBALVARIABLES_THEACCDEFS) TheAccDefs() = gWork.accDefs;
    GLOBALVARIABLES_THESECURITY.accessBits = gWork.accessBits;
    if (gWork.newPasswords) {
        const newprefs::SecurityStore stored =
            newprefs::StoreSecurityPage(gWork.passwords[0], gWork.passwords[1], gWork.passwords[2], block);
        if (stored == newprefs::SecurityStore::Failed)
            utilities::StopMessage(Str255("The new passwords could not be stored; the old passwords still apply."));
    }
    GLOBALVARIABLES_USEPP = gWork.usePP;
    NEWPREFS_SAVEHOURS = gWork.saveHours;
    NEWPREFS_QUICKCALC = gWork.quickCalc;
    NEWPREFS_AUTOHOLIDAYS = gWork.holidays;
    GLOBALVARIABLES_G_MICRCHECKPRINTENABLED = gWork.micr;
    if (gWork.stationeryShown) newprefs::WriteStationery(gWork.stationery);
}

}  // namespace

newprefs::PrefsWork& newprefs::Work() { return gWork; }

// ---- The link menu -----------------------------------------------------------------------

namespace newprefs {

void SetMenuLink(SmallInt link) {
    const SmallInt old = GLOBALVARIABLES_MENULINKTO;
    GLOBALVARIABLES_MENULINKTO = link;
    if (link != old) {
        if (old > 0) {
            DeleteMenu(SmallInt(kFirstLinkMenu + old));
            if (MenuRef menu = GLOBALVARIABLES_BROVIKMENU) {
                DeleteMenu(GetMenuID(menu));
                DisposeMenu(menu);
            }
            GLOBALVARIABLES_BROVIKMENU = nullptr;
        }
        if (link > 0) {
            MenuRef internet = GetMenuHandle(kInternetMenu);
            MenuRef purchases = GetMenuHandle(kPurchasesMenu);
            MenuRef help = GetMenuHandle(kHelpMenu);
            for (MenuRef menu : {help, internet, purchases})
                if (menu) DeleteMenu(GetMenuID(menu));
            GLOBALVARIABLES_BROVIKMENU = GetMenu(SmallInt(kFirstLinkMenu + link));
            if (GLOBALVARIABLES_BROVIKMENU) InsertMenu(GLOBALVARIABLES_BROVIKMENU, 0);
            for (MenuRef menu : {internet, purchases, help})
                if (menu) InsertMenu(menu, 0);
        }
        UTILITIES_PATHTOFSSPEC(Str255(), GLOBALVARIABLES_G_QUICKBOOKSISHERE);
        ShowLinkInToolbar(link);
    }
    DrawMenuBar();
}

OSType TextFileCreatorOf(SmallInt choice) {
    switch (choice) {
    case 1: return FourCC("R*ch");
    case 2: return FourCC("XCEL");
    default: return FourCC("ttxt");
    }
}

}  // namespace newprefs

// ---- The Program page --------------------------------------------------------------------

void NEWPREFS_V14UPLOADPROGPREFS(DialogPtr dialog, const DefaultBlock& block) {
    newprefs::PrefsWork& work = newprefs::Work();
    if (work.haveAccDefs) {
        const AccDefsRec& defs = work.accDefs;
        platform::SetDialogItemLimit(dialog, kProgCurrencySignItem, 3);
        platform::SetDialogItemLimit(dialog, kProgCurrencyWordItem, 33);
        utilities::SetDialogItemString(dialog, kProgCurrencySignItem, Str255(PStr<3>(defs.currencySign)));
        utilities::SetDialogItemString(dialog, kProgCurrencyWordItem, Str255(PStr<33>(defs.longTexts[0])));
    }
    const SmallInt link = LinkPopupValue(work.link);
    SetItemValue(dialog, kProgLinkPopupItem, link);
    EnableItem(dialog, kProgHandOffItem, link == kLinkPopupQuickBooks);
    const LongInt flags = block.prefFlags;
    const LongInt flags2 = block.prefFlags2;
    utilities::SetCheckBox(dialog, kProgHandOffItem, !Bit(flags2, pf2FixedQuickBooksFile));
    utilities::SetCheckBox(dialog, kProgBackupItem, Bit(flags, pfBackupAtQuit));
    utilities::SetCheckBox(dialog, kProgSubsetItem, Bit(flags, pfEmployeeSubset));
    utilities::SetCheckBox(dialog, kProgStandardListsItem, !Bit(flags, pfNoActiveInactiveLists));
    utilities::SetCheckBox(dialog, kProgNoPaymentsItem, Bit(flags, pfNoPaymentInquiry));
    utilities::SetCheckBox(dialog, kProgNoQuickHelpItem, Bit(flags, pfNoQuickhelp));
    SetItemValue(dialog, kProgTextAppPopupItem, SmallInt(work.textApp.choice + 1));
    utilities::SetCheckBox(dialog, kProgOpenTextItem, Bit(work.textApp.options, 0));
    utilities::SetCheckBox(dialog, kProgNoUpdateItem, Bit(flags2, pf2NoUpdateCheck));
    utilities::SetCheckBox(dialog, kProgScriptItem, Bit(work.v10Flags, kScriptRunnerPrefBit));
    SelectDialogItemText(dialog, kProgCurrencySignItem, 0, 32767);
}

bool NEWPREFS_V14DOWNLOADPROGPREFS(DialogPtr dialog, DefaultBlock& block) {
    newprefs::PrefsWork& work = newprefs::Work();
    if (work.haveAccDefs) {
        AccDefsRec& defs = work.accDefs;
        defs.currencySign = PStr<3>(utilities::DialogItemString(dialog, kProgCurrencySignItem));
        defs.longTexts[0] = PStr<33>(utilities::DialogItemString(dialog, kProgCurrencyWordItem));
    }
    // A link the pop-up cannot show (Brovik, Foresight, K7, Zarb, ...) shows as
    // "None"; left so, it stays: only a choice made here changes the link.
    const SmallInt shown = ItemValue(dialog, kProgLinkPopupItem);
    if (const SmallInt link = LinkOfPopupValue(shown); link >= 0 && shown != LinkPopupValue(work.link)) work.link = link;

    LongInt flags = block.prefFlags;
    flags = WithBit(flags, pfBackupAtQuit, utilities::CheckBoxOn(dialog, kProgBackupItem));
    flags = WithBit(flags, pfEmployeeSubset, utilities::CheckBoxOn(dialog, kProgSubsetItem));
    flags = WithBit(flags, pfNoActiveInactiveLists, !utilities::CheckBoxOn(dialog, kProgStandardListsItem));
    flags = WithBit(flags, pfNoPaymentInquiry, utilities::CheckBoxOn(dialog, kProgNoPaymentsItem));
    flags = WithBit(flags, pfNoQuickhelp, utilities::CheckBoxOn(dialog, kProgNoQuickHelpItem));
    block.prefFlags = flags;
    LongInt flags2 = block.prefFlags2;
    flags2 = WithBit(flags2, pf2FixedQuickBooksFile, !utilities::CheckBoxOn(dialog, kProgHandOffItem));
    flags2 = WithBit(flags2, pf2NoUpdateCheck, utilities::CheckBoxOn(dialog, kProgNoUpdateItem));
    block.prefFlags2 = flags2;

    work.v10Flags = WithBit(work.v10Flags, kScriptRunnerPrefBit, utilities::CheckBoxOn(dialog, kProgScriptItem));
    work.textApp.choice = SmallInt(ItemValue(dialog, kProgTextAppPopupItem) - 1);
    work.textApp.options = WithBit(work.textApp.options, 0, utilities::CheckBoxOn(dialog, kProgOpenTextItem));
    return true;
}

void NEWPREFS_V14HANDLEPROGPREFS(DialogPtr dialog, const EventRecord*, DialogItemIndex item) {
    switch (item) {
    case kProgHandOffItem:
    case kProgBackupItem:
    case kProgSubsetItem:
    case kProgStandardListsItem:
    case kProgNoPaymentsItem:
    case kProgNoQuickHelpItem:
    case kProgOpenTextItem:
    case kProgNoUpdateItem:
    case kProgScriptItem: utilities::ToggleCheckBox(dialog, item); break;
    default: break;
    }
    EnableItem(dialog, kProgHandOffItem, ItemValue(dialog, kProgLinkPopupItem) == kLinkPopupQuickBooks);
}

// ---- The frame ---------------------------------------------------------------------------

bool NEWPREFS_V14SWITCHPREFSMODE(DialogPtr dialog, SmallInt oldPage, SmallInt newPage, DefaultBlock& block) {
    if (const PageInfo* old = PageOf(oldPage); old && old->routines.download && !old->routines.download(dialog, block))
        return false;
    if (oldPage != kPrefsNoPage) {
        const DialogItemIndex count = CountDITL(dialog);
        if (count > kSharedItems) ShortenDITL(dialog, SmallInt(count - kSharedItems));
    }
    if (newPage != kPrefsNoPage) {
        if (Handle items = GetResource(FourCC("DITL"), SmallInt(kPrefsDialog + newPage))) {
            AppendDITL(dialog, items, overlayDITL);
            ReleaseResource(items);
        }
    }
    SetControlFont(dialog);
    if (const PageInfo* page = PageOf(newPage); page && page->routines.upload) page->routines.upload(dialog, block);
    InvalidateDialog(dialog);
    return true;
}

void NEWPREFS_V14NEWPREFS(SmallInt page) {
    NEWPREFS_G_CHANGEDGOVERNMENTFORMSFOLDER = false;
    HiliteMenu(0);
    if (mainloops::RefuseDoor(mainloops::Door::ProgramSettings)) return;
    if (!GLOBALVARIABLES_THEDEFAULTS) return;
    if (page < 1 || page > kPrefsPageCount) page = kPrefsProgramPage;

    DialogPtr dialog = GetNewDialog(kPrefsDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return;
    NEWPREFS_V14PREFSDIALOG = dialog;
    NEWPREFS_XTRATCHNDL = CopyTimeCardRules();
    DefaultBlock block = TheDefaults();
    TakeWorkFromGlobals();

    WindowPtr window = GetDialogWindow(dialog);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    SetDialogDefaultItem(dialog, kPrefsOKItem);
    MYICONUTILS_LOADICONSUBSTITUTENORESOURCE(dialog, kPrefsHelpIconFamily, kPrefsHelpItem, Str255(),
                                             kPrefsHelpCommand);
    NEWPREFS_V14SWITCHPREFSMODE(dialog, kPrefsNoPage, page, block);
    SetItemValue(dialog, kPrefsPagePopupItem, page);
    ShowWindow(window);
    SelectWindow(window);
    UTILITIES_SETUPMM(dialog);

    SmallInt current = page;
    bool confirmed = false;
    for (bool done = false; !done;) {
        const DialogItemIndex item = NextPrefsItem(dialog, current);
        switch (item) {
        case 0: break;
        case kPrefsOKItem:
            if (NEWPREFS_V14SWITCHPREFSMODE(dialog, current, kPrefsNoPage, block)) {
                confirmed = true;
                done = true;
            }
            break;
        case kPrefsCancelItem: done = true; break;
        case kPrefsPagePopupItem: {
            const SmallInt chosen = ItemValue(dialog, kPrefsPagePopupItem);
            if (chosen == current || chosen < 1 || chosen > kPrefsPageCount) break;
            if (NEWPREFS_V14SWITCHPREFSMODE(dialog, current, chosen, block)) {
                current = chosen;
            } else {
                SetItemValue(dialog, kPrefsPagePopupItem, current);
            }
            break;
        }
        case kPrefsHelpItem: ShowHelpTopic(current); break;
        default:
            if (const PageInfo* info = PageOf(current); info && info->routines.handler)
                info->routines.handler(dialog, nullptr, item);
            break;
        }
    }

    if (confirmed) {
        TakeTimeCardRules();
        CommitWork(block);
        TheDefaults() = block;
        NewPrefsIO(false, false);
        WriteDefaults(false);
    } else {
        DiscardTimeCardRules();
    }
    WipeWorkPasswords();

    HMHELPMANAGER_HMSHUTDOWN(gPrefsHelp);
    MYICONUTILS_KILLICONS(window);
    DisposeDialog(dialog);
    NEWPREFS_V14PREFSDIALOG = nullptr;
    SetPort(saved);

    if (NEWPREFS_G_CHANGEDGOVERNMENTFORMSFOLDER) {
        if (!Bit(TheDefaults().prefFlags2, pf2OwnFormsFolder) && CARBONSUPPORT_G_IMRUNNINGUNDEROSX)
            GLOBALVARIABLES_ALTVREFS[8] = INITUTILS_FINDGOVERNMENTFORMSFOLDER();
        else
            GLOBALVARIABLES_ALTVREFS[8] = GLOBALVARIABLES_ALTVREFS[7];
    }
}

void NEWPREFS_HANDLENEWPREFS(SmallInt page) { NEWPREFS_V14NEWPREFS(page); }
