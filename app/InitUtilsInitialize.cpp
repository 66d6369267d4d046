// Program initialisation at start-up: everything that must exist before the
// company window opens, in a fixed order, ending with a company loaded.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/EditCompInfoSwitch.h"
#include "platform/Dates.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Seal.h"
#include "platform/Fonts.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "taxtables/RivodadiSupportOpen.h"
#include "ui/AlertText.h"
#include "ui/Utilities.h"

namespace {

constexpr Size kYTDIndexSize = 212;  // one YTDIndexRec
constexpr int kStartupEventsDropped = 10;
constexpr SmallInt kSmallSystemFont = -2;
constexpr SmallInt kEmployeeMenuLimit = 125;
constexpr OSType kPayrollListsType = FourCC("Pdfs");
constexpr const char* kPayrollListsName = "Payroll Lists";
constexpr const char* kPayrollQueueName = "Payroll Queue";
constexpr const char* kOldResourcesName = "Zeruvu Payroll™ Resources";
constexpr const char* kResourcesName = "Zeruvu Payroll Resources";
constexpr const char* kObsoleteStationeryName = "MC Default Stationery";
constexpr const char* kFormsSupportPath = "Library:Application Support:Zavurozar";

// The lines of the employee menu while the current list is empty; the
// leading parenthesis disables the line.
constexpr const char* kEmptyEmployeeMenuLines[] = {
    "(This menu holds",    "(employees in the",   "(current EZEntry", "(list.  When you add",
    "(an employee to the", "(list, it will show", "(up here.",
};

// The older menu table: slot (counted from 1) and menu id.
struct MenuSlot {
    int slot;
    SmallInt menuID;
};
constexpr MenuSlot kTheMenuTable[] = {
    {2, 1001}, {3, 1002}, {4, 1003}, {5, 67}, {6, 70}, {7, 1007}, {8, 65}, {9, 66}, {10, 73},
    {11, 1009}, {12, 1010}, {13, 68}, {14, 69}, {15, 71}, {16, 72}, {17, 74}, {18, 80},
};
constexpr int kModulesMenuSlot = 17;  // inserted as a hierarchical menu
constexpr SmallInt kCheckFormsMenuID = 79;
// GLOBALVARIABLES_P7MENUS entries 0 to 18; entry 19 keeps the menu the menu
// bar's set-up put there.
constexpr SmallInt kP7MenuTable[] = {1000,  13300, 13200, 13201, 13202, 13203, 13204, 14000, 14001, 14002,
                                     14003, 13000, 13001, 13002, 13003, 13004, 13005, 13006, 13400};
constexpr int kKeptP7MenuEntry = 19;
constexpr SmallInt kP7FontMenuID = 13005;

// Report font sizes checked in the size menu (66), item 1 on.
constexpr SmallInt kSizeMenuSizes[] = {9, 10, 12, 14};

// ---- The temporary archives of the first-run restore ----------------------------
// The copies of the forms program's archive and of the payroll data archive
// that the first-run restore left in the Documents folder. They belong to this
// run and are deleted before it ends either way. A step that refuses (the
// agreement declined, the company choice quit) ends the process itself, before
// the deletion after it could run; so the record is kept here and the end of
// the run deletes whatever is still listed.
struct StartupArchives {
    FSSpec formsRef{};
    FSSpec dataRef{};
    bool formsMissing = false;  // the forms program's archive was brought in
    bool restored = false;      // the payroll data archive was brought in
};
StartupArchives gArchives;

void ResetArchives() { gArchives = StartupArchives{}; }
const GlobalReset kResetArchives(&ResetArchives);

// Deletes one archive copy; a reference that names nothing (the archive was
// not there to copy) or a folder is left alone.
void DeleteArchive(const FSSpec& ref) {
    const Str255 name(ref.name);
    if (name.empty()) return;
    CatInfo info;
    if (GetCatInfo(ref.vRefNum, ref.parID, 0, name, &info) != noErr || info.isFolder) return;
    FSpDelete(&ref);
}

void KILLARCHIVES(StartupArchives& archives) {
    if (archives.formsMissing) DeleteArchive(archives.formsRef);
    if (archives.restored) DeleteArchive(archives.dataRef);
    archives = StartupArchives{};
}

void KillArchivesAtEnd() { KILLARCHIVES(gArchives); }

// Ends the run at once after the archives are gone.
void EndStartUp() {
    KILLARCHIVES(gArchives);
    initutils::EndRun();
}

// ---- Small helpers ----------------------------------------------------------------

SmallInt PayrollVolume() { return CARBONSUPPORT_ORIGINALVOLUME; }

bool FileIn(LongInt folder, const Str255& name) {
    if (folder == 0 || name.empty()) return false;
    CatInfo info;
    return GetCatInfo(PayrollVolume(), folder, 0, name, &info) == noErr && !info.isFolder;
}

Str255 NameOf(const PStr<33>& name) { return Str255::fromBytes(name.bytes()); }

// Whether the newer forms program's support folder is in the home folder
// (the volume's root).
bool NewViewerInstalled() {
    LongInt folder = 0;
    return CARBONSUPPORT_GETDIRIDFROMPARTIALPATH(kFormsSupportPath, &folder, fsRtDirID) == noErr && folder != 0;
}

// ---- The older menu tables ---------------------------------------------------------

void ClearOlderTables() {
    std::fill(std::begin(GLOBALVARIABLES_THEMBARS), std::end(GLOBALVARIABLES_THEMBARS), nullptr);
    std::fill(std::begin(GLOBALVARIABLES_P7DIALOGS), std::end(GLOBALVARIABLES_P7DIALOGS), nullptr);
    std::fill(std::begin(GLOBALVARIABLES_P7WINDOWS), std::end(GLOBALVARIABLES_P7WINDOWS), nullptr);
    std::fill(std::begin(GLOBALVARIABLES_P7LISTS), std::end(GLOBALVARIABLES_P7LISTS), nullptr);
    for (int entry = 0; entry < kNewP7MenuSlots; ++entry)
        if (entry != kKeptP7MenuEntry) GLOBALVARIABLES_P7MENUS[entry] = nullptr;
    Rect drag = CARBONSUPPORT_GETDRAGRECT();
    drag.top = SmallInt(drag.top + 25);
    drag.left = SmallInt(drag.left + 4);
    drag.bottom = SmallInt(drag.bottom - 4);
    drag.right = SmallInt(drag.right - 4);
    GLOBALVARIABLES_DRAGRECT = drag;
}

MenuRef TheMenu(SmallInt menuID) {
    for (const MenuSlot& s : kTheMenuTable)
        if (s.menuID == menuID) return GLOBALVARIABLES_THEMENU[s.slot];
    return nullptr;
}

void LoadOlderMenus() {
    for (const MenuSlot& s : kTheMenuTable) GLOBALVARIABLES_THEMENU[s.slot] = GetMenu(s.menuID);
    if (MenuRef modules = GLOBALVARIABLES_THEMENU[kModulesMenuSlot]) InsertMenu(modules, hierMenu);
    INITUTILS_CHKSMENU = GetMenu(kCheckFormsMenuID);
    if (MenuRef m = TheMenu(70)) SetItemCmd(m, 5, 3);
    if (MenuRef m = TheMenu(1007)) CheckMenuItem(m, 9, true);
    if (MenuRef m = TheMenu(67)) {
        DeleteMenuItem(m, 18);
        DeleteMenuItem(m, 17);
    }
}

// The font menu (65) and the size menu (66) show the report font of the defaults.
void MarkReportFont() {
    const DefaultBlock& defaults = TheDefaults();
    if (MenuRef fonts = TheMenu(65)) {
        AppendResMenu(fonts, FourCC("FONT"));
        for (SmallInt item = 1; item <= CountMenuItems(fonts); ++item) {
            Str255 text;
            GetMenuItemText(fonts, item, text);
            if (text.bytes() == defaults.reportFontName.bytes()) CheckMenuItem(fonts, item, true);
        }
    }
    if (MenuRef sizes = TheMenu(66)) {
        for (SmallInt k = 0; k < SmallInt(std::size(kSizeMenuSizes)); ++k)
            if (defaults.reportFontSize == kSizeMenuSizes[k]) CheckMenuItem(sizes, SmallInt(k + 1), true);
    }
}

// The employee menu (1010): the names of the current employee list, at most
// 125, each as it stands; a name without its file in the employee folder in
// italic. An empty or unreadable list gives the seven disabled lines.
void FillEmployeeMenu() {
    MenuRef menu = TheMenu(1010);
    if (!menu) return;
    const LongInt employees = GLOBALVARIABLES_ALTVREFS[1];
    const Str255 listName = NameOf(TheDefaults().fileNames[kFileEmployeeList]);
    SmallInt appended = 0;
    SmallInt ref = 0;
    if (employees != 0 && !listName.empty() &&
        HOpenDF(PayrollVolume(), employees, listName, fsRdPerm, &ref) == noErr) {
        while (appended < kEmployeeMenuLimit) {
            EZEntryRec entry{};
            LongInt count = sizeof entry;
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &entry, Str255("EZEntryRec")) != noErr) break;
            const Str255 name = Str255::fromBytes(entry.name.bytes());
            AppendMenuItemText(menu, name);
            ++appended;
            if (!FileIn(employees, name)) SetItemStyle(menu, CountMenuItems(menu), italic);
        }
        FSClose(ref);
    }
    if (appended == 0)
        for (const char* line : kEmptyEmployeeMenuLines) AppendMenu(menu, Str255(line));
}

void SetMenuStates() {
    if (MenuRef m = TheMenu(1007)) DisableMenuItem(m, 1);
    if (MenuRef m = TheMenu(1003)) DisableMenuItem(m, 0);
    if (MenuRef m = TheMenu(67)) EnableMenuItem(m, 0);
    if (MenuRef m = TheMenu(70); m && FileIn(GLOBALVARIABLES_ALTVREFS[1], Str255(kPayrollQueueName))) {
        EnableMenuItem(m, 8);
        EnableMenuItem(m, 9);
    }
}

void LoadP7Menus() {
    for (int entry = 0; entry < int(std::size(kP7MenuTable)); ++entry) {
        GLOBALVARIABLES_P7MENUS[entry] = GetMenu(kP7MenuTable[entry]);
        if (kP7MenuTable[entry] == kP7FontMenuID && GLOBALVARIABLES_P7MENUS[entry])
            AppendResMenu(GLOBALVARIABLES_P7MENUS[entry], FourCC("FONT"));
    }
}

// ---- The list files rebuilt at every start ----------------------------------------------

// A file opened for writing from its start, emptied, with the given type; 0
// when that fails. The old file is never deleted first: the file layer writes
// beside it and renames the new one over it when the file is closed, so the
// list is never missing. (A file whose companion cannot be read is made
// afresh.) A folder id of 0 (the volume's root) is never written to.
SmallInt CreateAfresh(LongInt folder, const Str255& name, OSType fileType) {
    if (folder == 0) return 0;
    const SmallInt vol = PayrollVolume();
    FInfo info{};
    const OSErr found = HGetFInfo(vol, folder, name, &info);
    if (found == fnfErr || (found != noErr && HDelete(vol, folder, name) == noErr)) {
        HCreate(vol, folder, name, kProgramCreator, fileType);
    } else if (found == noErr && (info.fdType != fileType || info.fdCreator != kProgramCreator)) {
        info.fdType = fileType;
        info.fdCreator = kProgramCreator;
        HSetFInfo(vol, folder, name, &info);
    }
    SmallInt ref = 0;
    if (HOpenDF(vol, folder, name, fsRdWrPerm, &ref) != noErr) return 0;
    if (SetEOF(ref, 0) != noErr) {
        FSClose(ref);
        return 0;
    }
    return ref;
}

// The files of the books that carry no seal yet (an earlier version's,
// starting data) in the employee folder, the registers folder, the defaults
// folder (the company files) and the company's check forms folder, found
// whole by the start (none of the damaged employee files), are sealed as they
// stand; the diagnostic log says how many, once. The start has looked at
// every file of those folders by then: the file layer names the ones it
// found without a seal, so that the folders are not gone through again.
void SealTheUnsealedBooks(const std::vector<Str255>& damaged) {
    if (!platform::seal::Enabled()) return;
    int sealed = 0;
    // The employee folder and the registers folder grow with the company:
    // only the files the start found without a seal there.
    for (const FSSpec& spec : platform::seal::UnsealedFilesFound()) {
        if (spec.parID == 0 || (spec.parID != GLOBALVARIABLES_ALTVREFS[1] && spec.parID != GLOBALVARIABLES_ALTVREFS[2]))
            continue;
        if (std::find(damaged.begin(), damaged.end(), Str255(spec.name)) != damaged.end()) continue;
        if (platform::seal::SealIfUnsealed(spec)) ++sealed;
    }
    // The defaults folder and the check forms folder hold a few files
    // whatever the company's size, not all of them read by the start.
    for (const LongInt folder : {GLOBALVARIABLES_ALTVREFS[0], GLOBALVARIABLES_ALTVREFS[4]}) {
        if (folder == 0) continue;
        for (SmallInt index = 1;; ++index) {
            CatInfo info;
            if (GetCatInfo(0, folder, index, Str255(), &info) != noErr) break;
            if (info.isFolder || !platform::seal::SealsType(info.finderInfo.fdType)) continue;
            FSSpec spec{};
            if (FSMakeFSSpec(0, folder, Str255(info.name), &spec) == noErr && platform::seal::SealIfUnsealed(spec))
                ++sealed;
        }
    }
    if (sealed > 0)
        PAYROLLVARIABLES_CONSOLEWRITE(Str255("Sealed " + std::to_string(sealed) + " files of the books that had no seal"));
}

// "Master List" of the employee folder, with every employee file in it; it
// becomes the current employee list.
void RebuildMasterList() {
    const LongInt employees = GLOBALVARIABLES_ALTVREFS[1];
    if (const SmallInt ref = CreateAfresh(employees, Str255(kMasterListName), kEmployeeListFileType)) {
        UTILITIES_BUILDEMPLOYEELISTS(employees, kScanEmployeeFiles, ref, nullptr);
        FSClose(ref);
    }
    TheDefaults().fileNames[kFileEmployeeList] = PStr<33>(kMasterListName);
    // Employee files that cannot be read are named, not silently left out.
    const std::vector<Str255>& damaged = utilities::DamagedEmployeeFiles();
    SealTheUnsealedBooks(damaged);
    if (damaged.empty()) return;
    std::vector<std::string> names;
    for (const Str255& name : damaged) names.push_back("\"" + name.utf8() + "\"");
    utilities::StopMessage(Str255(utilities::NamesWithin("These employee files are damaged and cannot be read: ", names,
                                                         ".  They were left as they are; restore them from a backup.",
                                                         utilities::kAlertTextRoom, ", ")));
}

// "Payroll Lists": the companies, registers, employee lists, plug-ins,
// calculation modules and check forms of the folder set.
void RebuildPayrollLists() {
    const SmallInt ref = CreateAfresh(GLOBALVARIABLES_SYSVREFNUM, Str255(kPayrollListsName), kPayrollListsType);
    if (ref == 0) return;
    const LongInt* slots = GLOBALVARIABLES_ALTVREFS;
    const struct {
        LongInt folder;
        SmallInt kind;
    } kLists[] = {{slots[0], 1}, {slots[2], 2}, {slots[1], 3}, {slots[5], 4}, {slots[6], 5}, {slots[4], 6}};
    Str255 unused;
    for (const auto& list : kLists) INITUTILS_INITBUILDFILELIST(list.folder, list.kind, ref, nullptr, false, unused);
    FSClose(ref);
}

void SetTodayAndClearMemos() {
    unsigned long now = 0;
    GetDateTime(&now);
    GLOBALVARIABLES_TODAYSDATE = LongWord(now);
    GLOBALVARIABLES_TODAYSDATE2 = LongWord(now);
    GLOBALVARIABLES_THEMEMO = Str255();
    GLOBALVARIABLES_OLDMEMO = Str255();
}

}  // namespace

void INITUTILS_INITIALIZE() {
    gArchives = StartupArchives{};
    // One copy per payroll folder, before anything of it is read.
    if (!initutils::LockPayrollFolder()) return;

    // Preparation.
    // Events left over from the launch are dropped (ten at most); what the
    // person does next is not taken here.
    for (int i = 0; i < kStartupEventsDropped; ++i) {
        EventRecord event{};
        if (!EventAvail(everyEvent, &event)) break;
        WaitNextEvent(everyEvent, &event, 15, nullptr);
    }
    // No master-pointer blocks are made ahead: the platform's handles need none (it has no MoreMasters).
    GLOBALVARIABLES_GENEVAFNUM = kSmallSystemFont;
    GetFNum(Str255("Chicago"), &GLOBALVARIABLES_CHICAGOFNUM);
    GLOBALVARIABLES_G_NEWVIEWERINSTALLED = NewViewerInstalled();

    // The first-run restore ends the run itself when it is refused or fails.
    if (!INITUTILS_CHECKFORFIRSTTIMERUNNING(gArchives.formsRef, gArchives.dataRef, gArchives.formsMissing,
                                            gArchives.restored))
        return;
    initutils::SetEndRunCleanup(&KillArchivesAtEnd);
    INITUTILS_LOOKFORGFORMSUPDATE();

    // The payroll folder, the Preferences folder and the folder table; the
    // defaults folder then becomes the folder of "Pay Defaults".
    GLOBALVARIABLES_BASEVOL = kVolumeRefNum;
    // The watch cursor stays nil: the platform has no cursor resources (GetCursor).
    if (!LocatePayrollFolders()) {
        EndStartUp();
        return;
    }
    initutils::CleanUpAfterEarlierRuns();

    GLOBALVARIABLES_USECOLOUR = true;
    INITUTILS_DOSPLASH();
    // Declining the agreement ends the run there.
    if (!INITUTILS_CHECKLICENSEAGREEMENT()) {
        KILLARCHIVES(gArchives);
        return;
    }

    GLOBALVARIABLES_HASGESTALT = true;
    INITUTILS_CHECKANDMOVEPAYDEFAULTS();
    if (GLOBALVARIABLES_ALTVREFS[0] != 0) GLOBALVARIABLES_SYSVREFNUM = GLOBALVARIABLES_ALTVREFS[0];
    GLOBALVARIABLES_THECURRENTYTDINDEX = NewHandleClear(kYTDIndexSize);
    GLOBALVARIABLES_FIRSTAUTOREPORT = nullptr;
    SetTodayAndClearMemos();
    // "Chicago" is not made the dialog font: the platform has no SetDialogFont.

    // "Pay Defaults": the block, its resources, the forms folder and the accounting link.
    if (!LoadProgramDefaults()) {
        EndStartUp();
        return;
    }

    // Colour patterns: the slots stay empty, the platform cannot load 'ppat' resources (GetPixPat).
    std::fill(std::begin(GLOBALVARIABLES_THEPPATS), std::end(GLOBALVARIABLES_THEPPATS), nullptr);

    // Tax tables and the company.
    bool taxTablesInstalled = false;
    RIVODADISUPPORT_INITIALIZERIVODADI(taxTablesInstalled);
    if (!INITUTILS_SWITCHSTARTUP()) {
        // Quitting the choice has ended the run already; no company (no
        // dialog, nothing chosen, a failed load) ends it here.
        KILLARCHIVES(gArchives);
        if (!initutils::RunEnded()) initutils::EndRun();
        return;
    }
    CheckSourceFileNames();
    // A stored prefFlags bit 27 once cleared folder-table slots 1 to 19 here.
    // Nothing sets that bit any more, and with those slots cleared the list
    // files below would be written into the volume's root; the bit is ignored.
    GLOBALVARIABLES_CHECKNUMBER = 1000;

    // The older menu tables and the employee menu.
    ClearOlderTables();
    LoadOlderMenus();
    MarkReportFont();
    GLOBALVARIABLES_THEWITHS = 255;
    INITUTILS_CONVERTIDNUMS();
    if (GLOBALVARIABLES_ALTVREFS[0] != 0)
        CARBONSUPPORT_MFRENAME(Str255(kOldResourcesName), PayrollVolume(), GLOBALVARIABLES_ALTVREFS[0],
                               Str255(kResourcesName));
    GLOBALVARIABLES_DONEFLAG = false;
    FillEmployeeMenu();
    SetMenuStates();
    LoadP7Menus();

    // The lists and the menus made from the company's files.
    RebuildMasterList();
    RebuildPayrollLists();
    INITUTILS_FILLMENUS();
    if (GLOBALVARIABLES_ALTVREFS[0] != 0)
        HDelete(PayrollVolume(), GLOBALVARIABLES_ALTVREFS[0], Str255(kObsoleteStationeryName));
    DrawMenuBar();

    // Last checks.
    const LongInt defaultsFolder = GLOBALVARIABLES_ALTVREFS[0];
    GLOBALVARIABLES_G_CUSTOMERVARIANTON = FileIn(defaultsFolder, Str255(kCustomerVariantMarkerName));
    GLOBALVARIABLES_G_INTERNALZERUVUVERSION = FileIn(defaultsFolder, Str255(kPrivateLabelMarkerName));
    std::fill(std::begin(GLOBALVARIABLES_PASTREPORTS), std::end(GLOBALVARIABLES_PASTREPORTS), SmallInt{0});
    GLOBALVARIABLES_TIME1 = LongInt(TickCount());
    GLOBALVARIABLES_THEMEMO = Str255();
    GLOBALVARIABLES_OLDMEMO = Str255();
    GLOBALVARIABLES_IMPFILE = Str255("**Bad**");
    GLOBALVARIABLES_WNERGN = nullptr;
    GLOBALVARIABLES_WNEISIMPLEMENTED = true;
    Cursor arrow{};
    SetCursor(GetQDGlobalsArrow(&arrow));
    // The checks-per-page text, the item-file names, the next check number and the report font.
    RepairDefaultsAtEndOfStartUp();
    INITUTILS_CHECKSTATIONERY();
    KILLARCHIVES(gArchives);
    initutils::SetEndRunCleanup(nullptr);
}
