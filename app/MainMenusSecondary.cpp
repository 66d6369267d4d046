// The report font and size menus, the Internet and purchases menus and the
// documentation submenus (part of the MainMenus module).
#include <algorithm>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/ICSupport.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/MainMenus.h"
#include "app/Modulator.h"
#include "company/EditCompInfo.h"
#include "layout/TemplateFiles.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "platform/Windows.h"
#include "ui/FontSizeDialog.h"
#include "ui/HMHelpManager.h"
#include "ui/MyIconUtils.h"
#include "ui/Utilities.h"

namespace {

// Indexed by menu item less one: item 3 of the size menu gives kSizes[2], which is 10. The order
// here must match the first five items of that menu.
constexpr SmallInt kSizes[5] = {7, 9, 10, 12, 14};
constexpr SmallInt kPrimaryDocsMenu = 83;
constexpr SmallInt kHelpDocsMenu = 84;
// This text does two jobs: MAINMENUS_LOADDOCUMENTATIONMENU writes it as the placeholder item, and
// MAINMENUS_HANDLEHELPMENU recognises the placeholder by comparing the item's text with it.
inline constexpr const char* kDocsMissing = "Documentation folder missing";
inline constexpr const char* kPrimaryDocsFolder = "Documentation Folder";
inline constexpr const char* kHelpDocsFolder = "Help Documentation Folder";

inline constexpr const char* kHomePage = "https://www.zeruvu.example/";
inline constexpr const char* kUpdatesPage = "https://www.zeruvu.example/updates";
inline constexpr const char* kWebcastPage = "https://www.zeruvu.example/webcasts";
inline constexpr const char* kReportsPage = "https://www.zeruvu.example/payroll-reports";
inline constexpr const char* kSupportPage = "https://www.zeruvu.example/support";
inline constexpr const char* kEFilingPage = "https://www.zeruvu.example/w2-efiling";
inline constexpr const char* kManualsPage = "https://www.zeruvu.example/manuals";
inline constexpr const char* kSupportMail = "mailto:support@zeruvu.example?subject=Payroll support";
inline constexpr const char* kSupportQuestionsPage = "https://www.zeruvu.example/support/questions";
inline constexpr const char* kDocumentationPage = "https://www.zeruvu.example/documentation";

// The program's own menu table comes first; an empty slot falls back to the menu manager's lookup
// by id. Both can come up empty, so callers must test the result.
MenuRef MenuOf(int slot, SmallInt id) {
    MenuRef m = GLOBALVARIABLES_NEWP7MENUS[slot];
    return m ? m : GetMenuHandle(id);
}

// Menu items count from 1, so the loop runs up to and including the count.
void UnmarkAll(MenuRef menu) {
    for (SmallInt k = 1; k <= CountMenuItems(menu); ++k) CheckMenuItem(menu, k, false);
}

// Hands the address to LaunchURLString and returns its error code. With report false a failure
// shows nothing, and the caller has only the code to go by.
LongInt OpenPage(const char* address, bool report) {
    const LongInt err = LaunchURLString(Str255(address));
    if (err == noErr || !report) return err;
    Str255 m("Error #");
    Str255 n;
    NumToString(err, n);
    m += n;
    m += " accessing \"";
    m += address;
    m += "\".  Your computer may not be correctly configured for Internet use.";
    utilities::StopMessage(m);
    return err;
}

// The folder of the documentation inside the program's own folder (0 when missing).
LongInt DocsFolder(bool primary) {
    // An unknown installation folder gives 0, as a missing one does. Callers take 0 as "no
    // folder", never as a directory to read.
    const std::string install = initutils::InstallationFolder();
    if (install.empty()) return 0;
    CatInfo info{};
    // Index 0 asks for the entry by name instead of by position. A plain file that happens to bear
    // the folder's name also counts as missing.
    if (GetCatInfo(0, platform::DirIDOfPath(install), 0, Str255(primary ? kPrimaryDocsFolder : kHelpDocsFolder),
                   &info) != noErr ||
        !info.isFolder)
        return 0;
    return info.dirID;
}

}  // namespace

// The item's text is itself the font name that goes into the defaults, so the menu must list fonts
// by their exact names. The old mark is cleared first, so that one font stays marked.
void MAINMENUS_HANDLEFONT(SmallInt item) {
    MenuRef menu = MenuOf(kFontSlot, kFontMenu);
    if (!menu || !GLOBALVARIABLES_THEDEFAULTS) return;
    UnmarkAll(menu);
    Str255 name;
    GetMenuItemText(menu, item, name);
    TheDefaults().reportFontName = PStr<32>(name);
    MAINMENUS_ADJUSTP7SIZEMENU();
    CheckMenuItem(menu, item, true);
}

// Items 1 to 5 take their size from kSizes and kOtherSizeItem asks for one. The mark follows the
// size and not the item chosen: 12 typed in the dialog marks item 4, while 11 marks the last item,
// which then reads "Other… [11]".
void MAINMENUS_HANDLESIZE(SmallInt item) {
    MenuRef menu = MenuOf(kSizeSlot, kSizeMenu);
    if (!menu || !GLOBALVARIABLES_THEDEFAULTS) return;
    SmallInt size = 0;
    if (item != kOtherSizeItem) {
        if (item < 1 || item > 5) return;
        size = kSizes[item - 1];
    } else {
        // The dialog starts from the present size and works on a local copy. If it returns false,
        // the default, the marks and the item text all stay as they were.
        size = TheDefaults().reportFontSize;
        if (!GetAnotherFontSize(size)) return;
    }
    TheDefaults().reportFontSize = size;
    UnmarkAll(menu);
    // Removes a size left in brackets by an earlier choice; without this, "Other… [11]" would
    // remain after a listed size is picked.
    SetMenuItemText(menu, kOtherSizeItem, Str255("Other…"));
    // Stands unless the loop finds the size in the table.
    SmallInt marked = kOtherSizeItem;
    for (int k = 0; k < 5; ++k)
        if (kSizes[k] == size) marked = SmallInt(k + 1);
    if (marked == kOtherSizeItem) {
        Str255 text("Other… [");
        Str255 n;
        NumToString(size, n);
        text += n;
        text += "]";
        SetMenuItemText(menu, kOtherSizeItem, text);
    }
    CheckMenuItem(menu, marked, true);
}

void MAINMENUS_HANDLEINTERNETMENU(SmallInt item) {
    switch (item) {
        case 1:
            // The updates page is only the fallback for when LaunchUpdater returns false.
            if (!LaunchUpdater(true)) OpenPage(kUpdatesPage, true);
            break;
        case 2:
            OpenPage(kWebcastPage, true);
            break;
        case 4:
            OpenPage(kReportsPage, true);
            break;
        case 5:
            OpenPage(kSupportPage, true);
            break;
        default:
            break;
    }
}

void MAINMENUS_HANDLEPURCHASESMENU(SmallInt item) {
    if (item == 1 || item == 2) OpenPage(kSupportPage, true);
    if (item == 3) OpenPage(kEFilingPage, true);
}

// Gives other modules the pages by name, so the addresses stay in this one place. The result is
// OpenPage's error code.
LongInt MAINMENUS_OPENMAKERPAGE(MakerPage page, bool tell) {
    switch (page) {
    case MakerPage::Home: return OpenPage(kHomePage, tell);
    case MakerPage::Updates: return OpenPage(kUpdatesPage, tell);
    case MakerPage::Support: return OpenPage(kSupportPage, tell);
    case MakerPage::SupportMail: return OpenPage(kSupportMail, tell);
    case MakerPage::SupportQuestions: return OpenPage(kSupportQuestionsPage, tell);
    case MakerPage::Documentation: return OpenPage(kDocumentationPage, tell);
    case MakerPage::EFiling: return OpenPage(kEFilingPage, tell);
    }
    // Reached only by a value that is none of the cases above.
    return paramErr;
}

// Rebuilds the submenu from the folder's present contents: it is emptied, then filled with the
// visible files in sorted order. No folder leaves a single disabled line instead.
void MAINMENUS_LOADDOCUMENTATIONMENU(bool primary) {
    MenuRef menu = GetMenuHandle(primary ? kPrimaryDocsMenu : kHelpDocsMenu);
    if (!menu) return;
    while (CountMenuItems(menu) > 0) DeleteMenuItem(menu, 1);
    const LongInt folder = DocsFolder(primary);
    if (folder == 0) {
        InsertMenuItemText(menu, Str255(kDocsMissing), 0);
        DisableMenuItem(menu, 1);
        return;
    }
    // The quick help's manual is looked for in the primary folder.
    if (primary) HMHELPMANAGER_HMINITHELPMANAGER(-1, folder, 0);
    std::vector<Str255> names;
    // Walks the folder by position from 1 until the first error, which is the normal end of the
    // list. Skipped entries still use up an index.
    for (SmallInt index = 1;; ++index) {
        CatInfo info{};
        if (GetCatInfo(0, folder, index, Str255(), &info) != noErr) break;
        // Bit 14 of the Finder flags marks an invisible file; such files and subfolders are left
        // out.
        if (info.isFolder || (info.finderInfo.fdFlags & (1 << 14))) continue;
        names.push_back(Str255(info.name));
    }
    // The comparison ignores case but heeds accents.
    std::sort(names.begin(), names.end(),
              [](const Str255& a, const Str255& b) { return RelString(a, b, false, true) < 0; });
    // Names are added as plain text: no character of a file name acts as a menu command.
    for (const Str255& name : names) InsertMenuItemText(menu, name, CountMenuItems(menu));
}

void MAINMENUS_HANDLEHELPMENU(SmallInt item, bool primary) {
    MenuRef menu = GetMenuHandle(primary ? kPrimaryDocsMenu : kHelpDocsMenu);
    if (!menu) return;
    Str255 text;
    GetMenuItemText(menu, item, text);
    if (text == kDocsMissing) {
        const DialogItemIndex answer = platform::AlertInCode(
            kAlertCautionAlert, "Your documentation folder is missing.",
            "You can download the documentation from the Zeruvu web site or copy it from your installation disc.",
            {"OK", "Zeruvu website"});
        if (answer == 2) OpenPage(kManualsPage, true);
        return;
    }
    // The item names one file inside the documentation folder.
    FSSpec spec{};
    // The folder is looked up again at each choice, so one removed since the menu was filled gives
    // 0 and the choice does nothing.
    spec.parID = DocsFolder(primary);
    spec.name = Str63(text);
    if (spec.parID != 0) PopFinderItem(spec);
}

// True would tell MAINMENUS_DONEWCOMMAND that the choice was dealt with and end the command there;
// false lets it go on to its own switch.
bool MAINMENUS_CHECKVIDEOSMENU(SmallInt, SmallInt) {
    // No videos folder is read: the help-video chain stays empty.
    return false;
}

// ---- The modules and check-form menus ----------------------------------------------------

namespace {

constexpr SmallInt kModulesMenu = 74;
constexpr int kModulesSlot = 17;  // GLOBALVARIABLES_THEMENU
constexpr int kPlugInsSlot = 5;   // GLOBALVARIABLES_ALTVREFS
constexpr SmallInt kNoCodeAlert = 1239;
constexpr int kModuleNameSlot = 11;
constexpr int kCompanyCheckFormPair = 5;
constexpr SmallInt kSaveIcon = 1005;  // the main window's save button

}  // namespace

// Runs a plug-in with the menu bar cleared and a parameter block filled from the program's state.
// Returns true only if the plug-in was called and left -1.0 in the block's first number; a refused
// module, a failed allocation or a failed call gives false.
bool MAINMENUS_RUNMODULE(const FSSpec& spec) {
    const Str255 name(spec.name);
    // Modules are taken from the plug-ins folder and nowhere else.
    if (spec.parID != GLOBALVARIABLES_ALTVREFS[kPlugInsSlot] || modulator::PlugInLibraryPath(name).empty()) {
        ParamText(name, Str255(), Str255(), Str255());
        StopAlert(kNoCodeAlert, nullptr);
        return false;
    }
    // GetMenuBar returns a copy of the menu list, which this method owns. It must be taken before
    // the bar is cleared, and put back and disposed of below, whether or not the plug-in ran.
    Handle savedBar = GetMenuBar();
    ClearMenuBar();
    Handle block = NewHandleClear(sizeof(PassedDataRec));
    Handle globals = NewHandleClear(sizeof(SysGlobalRec));
    bool changed = false;
    if (block && globals) {
        modulator::FillScreenFacts(**TypedHandle<SysGlobalRec>(globals));
        PassedDataRec& b = **TypedHandle<PassedDataRec>(block);
        modulator::FillParameterBlock(b, 0);
        // Set after the general fill, so that the module's own name and folder are what the block
        // holds when the plug-in is called.
        b.fileNames[kModuleNameSlot] = PStr<32>(name);
        b.folderRefs[kModuleNameSlot] = SmallInt(LongWord(spec.parID) & 0xFFFF);
        // The result (first number) starts at 0; the second tells that no employee is loaded.
        b.hook = 0.0;
        b.answer = EqualString(Str255(GLOBALVARIABLES_G_CURRENTFILENAME), Str255("Untitled"), false, false) ? -1.0 : 0.0;
        // Locked for the length of the call, so that the records cannot move in memory while the
        // plug-in works on them.
        HLock(block);
        HLock(globals);
        if (modulator::CallPlugIn(name, block) == modulator::CallResult::Called)
            changed = (**TypedHandle<PassedDataRec>(block)).hook == -1.0;
        HUnlock(block);
        HUnlock(globals);
    }
    if (block) DisposeHandle(block);
    if (globals) DisposeHandle(globals);
    if (savedBar) {
        SetMenuBar(savedBar);
        DisposeHandle(savedBar);
    }
    DrawMenuBar();
    return changed;
}

// Runs the chosen plug-in with the main window hidden, and marks the tab's data as edited if the
// module reports a change.
void MAINMENUS_HANDLEMODULES(SmallInt item) {
    MenuRef menu = GLOBALVARIABLES_THEMENU[kModulesSlot] ? GLOBALVARIABLES_THEMENU[kModulesSlot] : GetMenuHandle(kModulesMenu);
    if (!menu || item < 1 || item > CountMenuItems(menu)) return;
    Str255 text;
    GetMenuItemText(menu, item, text);
    FSSpec spec{};
    spec.parID = GLOBALVARIABLES_ALTVREFS[kPlugInsSlot];
    spec.name = Str63(text);
    WindowPtr main = EZDialog() ? EZWindow() : nullptr;
    if (main) HideWindow(main);
    // MAINMENUS_RUNMODULE must stay the first operand: after either of the other tests, the module
    // would not run at all when no tab data is loaded or the tab is already marked as changed.
    if (MAINMENUS_RUNMODULE(spec) && GLOBALVARIABLES_EZDATAHANDLE && !TheTabData().changed) {
        TheTabData().changed = true;
        MYICONUTILS_ENABLEICON(kSaveIcon);
    }
    if (main) ShowWindow(main);
}

// Makes the chosen form current in the company record and in the defaults, then reads its
// template.
void MAINMENUS_HANDLECHECKFORMS(SmallInt item) {
    MenuRef menu = MenuOf(kCheckFormSlot, kCheckFormMenu);
    if (!menu || item < 1 || item > CountMenuItems(menu) || !GLOBALVARIABLES_THEDEFAULTS) return;
    UnmarkAll(menu);
    CheckMenuItem(menu, item, true);
    Str255 text;
    GetMenuItemText(menu, item, text);
    // The size test keeps the write inside the block when the company handle is smaller than the
    // full record.
    if (Handle company = GLOBALVARIABLES_CURRENTCOMPANY; company && GetHandleSize(company) >= Size(sizeof(NewCompRec)))
        (**TypedHandle<NewCompRec>(company)).fileNames[kCompanyCheckFormPair].name = PStr<32>(text);
    DefaultBlock& defaults = TheDefaults();
    defaults.fileNames[kFileCheckForm] = PStr<33>(text);
    // Must come before the read below, which takes its folder from this slot, as
    // EditCurrentCheckForm does. A stored folder of 0 leaves the slot as it is.
    if (const LongInt folder = defaults.fileDirIDs[kFileCheckForm]; folder != 0) GLOBALVARIABLES_ALTVREFS[4] = folder;
    ReadTemplateFile(Str255(defaults.fileNames[kFileCheckForm]), GLOBALVARIABLES_ALTVREFS[4]);
}
