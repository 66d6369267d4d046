#include "app/ProgramSupport.h"

#include <algorithm>
#include <string>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "app/MainLoopsRights.h"
#include "calc/JobCosting.h"
#include "company/LotsOfEmps.h"
#include "app/InitUtils.h"
#include "app/MainMenus.h"
#include "app/Modulator.h"
#include "app/NewPrefsStorage.h"
#include "app/WebSupport.h"
#include "company/DiskUtils.h"
#include "layout/Setup.h"
#include "layout/TemplateFiles.h"
#include "ledgers/LiabilityRegs.h"
#include "platform/AppleEvents.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Gestalt.h"
#include "platform/Icons.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Processes.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "ui/Utilities.h"

namespace {

constexpr ResType kVersionType = FourCC("DivA");
constexpr ResID kSeriesID = 128;
constexpr ResID kBuildID = 129;
constexpr const char* kMissingVersion = "999";

constexpr SmallInt kHelpMenu = 167;

// Dialog 19004.
enum : DialogItemIndex {
    kUpdateCheckItem = 1,
    kUpdateNotNowItem = 2,
    kUpdateDontAskItem = 3,
    kUpdateIconItem = 4,
    kUpdateTextItem = 5,
    kUpdateHeadingItem = 6,
};
// Theme font numbers of the control font styles.
constexpr SmallInt kSmallSystemFont = -2;
constexpr SmallInt kSmallEmphasizedSystemFont = -3;

// The program's own icon family and the registration it is plotted under.
constexpr SmallInt kProgramIconFamily = 130;
constexpr OSType kProgramIconRegistration = FourCC("Prog");

constexpr OSType kFormsProgramSignature = FourCC("RFrt");
constexpr const char* kFormsTempFileName = "RFTemp";

// The length-prefixed text of a version resource, cut to 10 characters;
// "999" when the resource is missing.
PStr<10> VersionText(ResID id) {
    Str255 text;
    if (!utilities::ResourceString(kVersionType, id, text)) return PStr<10>(kMissingVersion);
    return PStr<10>(text);
}

// A menu of the menu table, or (before the table is filled) the installed menu of that id.
MenuRef TableMenu(int slot, SmallInt menuID) {
    MenuRef menu = GLOBALVARIABLES_NEWP7MENUS[slot];
    return menu ? menu : GetMenuHandle(menuID);
}

// True when the separate forms program runs: the last process found with its signature counts.
bool FormsProgramRuns() {
    bool found = false;
    ProcessSerialNumber psn{0, kNoProcess};
    while (GetNextProcess(&psn) == noErr) {
        ProcessInfoRec info{};
        if (GetProcessInformation(&psn, &info) == noErr && info.processSignature == kFormsProgramSignature)
            found = true;
    }
    return found;
}

void DisposeAndClear(Handle& h) {
    if (h) DisposeHandle(h);
    h = nullptr;
}

// The text fields of the company window's current tab and the tab's record.
void DisposeTabData() {
    if (!GLOBALVARIABLES_EZDATAHANDLE) return;
    FreeTabTextFields();
    TheTabData().~VOVudDLogRec();
    DisposeAndClear(GLOBALVARIABLES_EZDATAHANDLE);
}

}  // namespace

void CHECKCARBONLIB() {
    LongInt version = 0;
    if (Gestalt(gestaltCarbonVersion, &version) != noErr) version = 0;
    if (version >= kLowestCarbonVersion) return;
    utilities::StopMessage(Str255("Sorry, but this program requires CarbonLib 1.3 or higher.  Please install it before running "
                         "this program."));
    initutils::EndRun();
}

void GRABVERSIONINFO() {
    GLOBALVARIABLES_G_PSERIES = VersionText(kSeriesID);
    GLOBALVARIABLES_G_PBUILD = VersionText(kBuildID);
}

void CHECKOFFMENUS() {
    if (!GLOBALVARIABLES_THEDEFAULTS) return;
    const DefaultBlock& defaults = TheDefaults();
    MarkMenuItemsNamed(TableMenu(kCompanySlot, kCompanyMenu), kFirstCompanyItem,
                      Str255(defaults.fileNames[kFileCompany]), true);
    MarkMenuItemsNamed(TableMenu(kCheckFormSlot, kCheckFormMenu), kFirstCheckFormItem,
                      Str255(defaults.fileNames[kFileCheckForm]), true);
    MarkMenuItemsNamed(TableMenu(kRegisterSlot, kRegisterMenu), kFirstRegisterItem,
                      Str255(defaults.fileNames[kFileRegister]), true);
}

void SETUPFONTSIZE() {
    if (!GLOBALVARIABLES_THEDEFAULTS) return;
    const DefaultBlock& defaults = TheDefaults();
    MarkMenuItemsNamed(TableMenu(kFontSlot, kFontMenu), 1, Str255(defaults.reportFontName), false);
    MarkMenuItemsNamed(TableMenu(kCheckFormSlot, kCheckFormMenu), kFirstCheckFormItem,
                      Str255(defaults.fileNames[kFileCheckForm]), false);
    MAINMENUS_ADJUSTP7SIZEMENU();

    MenuRef sizes = TableMenu(kSizeSlot, kSizeMenu);
    if (!sizes) return;
    const SmallInt size = defaults.reportFontSize;
    const auto* it = std::find(std::begin(kMenuSizes), std::end(kMenuSizes), size);
    if (it != std::end(kMenuSizes)) {
        CheckMenuItem(sizes, SmallInt(it - std::begin(kMenuSizes) + 1), true);
        return;
    }
    CheckMenuItem(sizes, kOtherSizeItem, true);
    SetMenuItemText(sizes, kOtherSizeItem, Str255("Other… [" + std::to_string(size) + "]"));
}

void ADDTOHELPMENUOS9() {
    GLOBALVARIABLES_G_HELPMENU = GetMenu(kHelpMenu);
    if (!GLOBALVARIABLES_G_HELPMENU) return;
    SetMenuTitle(GLOBALVARIABLES_G_HELPMENU, Str255("Guides"));
    InsertMenu(GLOBALVARIABLES_G_HELPMENU, 0);
}

namespace {
// The user item that marks the place of the program's icon in the update
// offer: the program's icon family plotted into it.
void DrawProgramIconItem(DialogPtr dialog, DialogItemIndex item) {
    DialogItemType kind = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(dialog, item, &kind, &h, &box);
    Handle family = GetResource(FourCC("icns"), kProgramIconFamily);
    if (!family) return;
    IconRef ref = nullptr;
    if (RegisterIconRefFromIconFamily(kProgramCreator, kProgramIconRegistration, family, &ref) != noErr || !ref)
        return;
    PlotIconRef(&box, kAlignNone, kTransformNone, kIconServicesNormalUsageFlag, ref);
    ReleaseIconRef(ref);
    UnregisterIconRef(kProgramCreator, kProgramIconRegistration);
}
}  // namespace

void CHECKFORAUTOUPDATE() {
    if (!CARBONSUPPORT_G_IMRUNNINGUNDEROSX) return;
    // The offer starts the updater and its answer is a setting for every
    // login: only a login that may do both is asked.
    if (!mainloops::DoorAllowed(mainloops::Door::CheckForUpdates) ||
        !mainloops::DoorAllowed(mainloops::Door::ProgramSettings))
        return;
    DialogPtr dialog = GetNewDialog(kUpdateOfferDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!dialog) return;
    SetDialogDefaultItem(dialog, kUpdateCheckItem);
    for (auto [item, font] : {std::pair{kUpdateTextItem, kSmallSystemFont},
                              std::pair{kUpdateHeadingItem, kSmallEmphasizedSystemFont}}) {
        ControlHandle control = nullptr;
        if (GetDialogItemAsControl(dialog, item, &control) != noErr || !control) continue;
        ControlFontStyleRec style{};
        style.flags = kControlUseFontMask;
        style.font = font;
        SetControlFontStyle(control, &style);
    }
    {
        DialogItemType kind = 0;
        Handle h = nullptr;
        Rect box{};
        GetDialogItem(dialog, kUpdateIconItem, &kind, &h, &box);
        SetDialogItem(dialog, kUpdateIconItem, kind, UserItemHandle(&DrawProgramIconItem), &box);
    }
    ControlHandle dontAsk = UTILITIES_GETCHANDLE(dialog, kUpdateDontAskItem);
    ShowWindow(GetDialogWindow(dialog));
    UTILITIES_SETUPMM(dialog);

    DialogItemIndex item = 0;
    do {
        item = utilities::NextModalDialogItem(dialog);
        if (item == kUpdateDontAskItem && dontAsk) SetControlValue(dontAsk, SmallInt(1 - GetControlValue(dontAsk)));
    } while (item != kUpdateCheckItem && item != kUpdateNotNowItem);

    if (dontAsk && GetControlValue(dontAsk) == 1) {
        if (GLOBALVARIABLES_THEDEFAULTS) TheDefaults().prefFlags2 |= LongInt(1) << pf2NoUpdateCheck;
        utilities::NoteMessage(Str255("Automatic updates may be turned on in \"Program Preferences\" and you may check for them "
                              "manually with the command in the Internet Menu."));
    }
    DisposeDialog(dialog);
    // The updater's own messages tell of a failure; the result is not used here.
    if (item == kUpdateCheckItem) LaunchUpdater();
}

void INITFLOATINGWINDOW() { GLOBALVARIABLES_G_FLOATINGLISTWINDOW = nullptr; }

void DEEPSIXHANDLES() {
    // 1. The forms program is told to quit when it runs.
    if (FormsProgramRuns()) {
        // The quit event goes without waiting for a reply, at high priority,
        // with no time-out; whether it arrives is not this program's concern.
        AEAddressDesc target;
        AppleEvent quit, reply;
        if (AECreateDesc(typeApplSignature, &kFormsProgramSignature, Size(sizeof kFormsProgramSignature), &target) ==
                noErr &&
            AECreateAppleEvent(kCoreEventClass, kAEQuitApplication, &target, kAutoGenerateReturnID, kAnyTransactionID,
                               &quit) == noErr)
            AESend(&quit, &reply, kAENoReply, kAEHighPriority, kNoTimeOut);
        AEDisposeDesc(&quit);
        AEDisposeDesc(&target);
    }

    // 2. Its temporary file in the defaults folder.
    GLOBALVARIABLES_THEERR =
        CARBONSUPPORT_MFFSDELETE(Str255(kFormsTempFileName), CARBONSUPPORT_ORIGINALVOLUME, GLOBALVARIABLES_ALTVREFS[0]);

    // 3. The folder list, the plug-ins and the program defaults.
    GLOBALVARIABLES_FIRSTFOLDER = nullptr;
    modulator::ClearPlugInLists();
    DisposeAndClear(GLOBALVARIABLES_THEDEFAULTS);

    // 4. The shared template list, every field with its formula or picture.
    FreeTemplateList(GLOBALVARIABLES_FIRSTTEMPLATE);

    // 5. The check lines.
    if (GLOBALVARIABLES_FIRSTYTD) DISKUTILS_DISPOSYTDS();

    // 6. The loaded employee's item chains.
    for (RecInMemHndl* chain : {&GLOBALVARIABLES_FIRSTINCOME, &GLOBALVARIABLES_FIRSTWITHHOLDING,
                                &GLOBALVARIABLES_FIRSTEMPLOYER, &GLOBALVARIABLES_G_IGNOREDFIRSTINCOME,
                                &GLOBALVARIABLES_G_IGNOREDFIRSTWITHHOLDING, &GLOBALVARIABLES_G_IGNOREDFIRSTEMPLOYER})
        diskutils::DisposeItemChain(*chain);

    // 7. The loaded employee's records.
    for (Handle* h : {&GLOBALVARIABLES_EMPLOYEEVACATION, &GLOBALVARIABLES_CURRENTVACATION, &DISKUTILS_CURRENTOT,
                      &GLOBALVARIABLES_G_VERSION10DATA})
        DisposeAndClear(*h);

    // 8. The large-company find dialog and its search entries.
    LOTSOFEMPS_DISPOSE();
    // The chain of liability-register settings, disposed of and its head cleared.
    DisposeLiabilityRegisterList();

    // 9. The job list, the time-card rules, the layout designer and the web support.
    JOBCOSTING_KILLJOBLIST();
    // The final write of the defaults hands the time-card rules to the
    // defaults file and clears the global; only rules kept here are disposed of.
    DisposeAndClear(NEWPREFS_TCDEFAULTS);
    SETUP_KILLSETUPHANDLES();
    WEBSUPPORT_WEBCLEANUP();

    // 10. The company's further records and the colour patterns.
    DisposeAndClear(GLOBALVARIABLES_THECURRENTYTDINDEX);
    DisposeAndClear(GLOBALVARIABLES_THEACCDEFS);
    for (int slot = 1; slot <= kThePPatSlots; ++slot) {
        if (GLOBALVARIABLES_THEPPATS[slot]) DisposePixPat(GLOBALVARIABLES_THEPPATS[slot]);
        GLOBALVARIABLES_THEPPATS[slot] = nullptr;
    }
    DisposeAndClear(GLOBALVARIABLES_EFIELDSETUP);
    DisposeAndClear(GLOBALVARIABLES_G_VERSION10COMPINFO);

    // 11. The company window's data.
    DisposeTabData();
}
