// Program initialisation: the program defaults file "Pay Defaults" and its
// DefaultBlock (held in memory through GLOBALVARIABLES_THEDEFAULTS in host
// byte order), the payroll folder set and its folder table
// GLOBALVARIABLES_ALTVREFS, and the folder reader that lists company files and
// the other files of the program's lists.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Lists.h"
#include "platform/TextEdit.h"
#include "platform/MacTypes.h"
#include "platform/Memory.h"

#pragma pack(push, 2)
struct DefaultBlock {
    PStr<32> scrambledWord;  // 0: written once when the block is made; nothing reads it
    uint8_t pad33;
    PStr<32> companyName;  // 34: name of the open company
    uint8_t pad67;
    PStr<32> companyLine2;  // 68
    uint8_t pad101;
    PStr<32> companyLine3;  // 102
    uint8_t pad135;
    PStr<32> companyLine4;  // 136
    uint8_t pad169;
    PStr<12> companyEIN;  // 170: federal employer identification number
    uint8_t pad183;
    PStr<12> companyID2;  // 184
    uint8_t pad197;
    PStr<33> optionTexts[13];  // 198: 0 checks per page, 1 alternate hours, 2 unit name
    PStr<32> reportFontName;   // 640
    uint8_t pad673;
    SmallInt reportFontSize;    // 674: 3 to 76
    LongInt prefFlags;          // 676: option bits (kPrefFlag…)
    LongInt spare680;           // 680
    LongInt prefFlags2;         // 684: more option bits (kPrefFlag2…)
    LongInt spare688;           // 688
    PStr<33> fileNames[12];     // 692: the current company's file set (kFile…)
    LongInt fileDirIDs[12];     // 1100: folder of each fileNames entry
    Point spare1148;            // 1148
    LongInt spare1152[5];       // 1152
    Point gridPoints[10];       // 1172: entry 9 the layout editor's grid step (0 means 10)
    LongInt noteDateFlags;      // 1212: the notes editor's date-stamp options
};
#pragma pack(pop)
static_assert(sizeof(DefaultBlock) == 1216, "DefaultBlock is stored as 1216 bytes");
static_assert(offsetof(DefaultBlock, companyName) == 34);
static_assert(offsetof(DefaultBlock, companyEIN) == 170);
static_assert(offsetof(DefaultBlock, companyID2) == 184);
static_assert(offsetof(DefaultBlock, optionTexts) == 198);
static_assert(offsetof(DefaultBlock, reportFontName) == 640);
static_assert(offsetof(DefaultBlock, reportFontSize) == 674);
static_assert(offsetof(DefaultBlock, prefFlags) == 676);
static_assert(offsetof(DefaultBlock, prefFlags2) == 684);
static_assert(offsetof(DefaultBlock, fileNames) == 692);
static_assert(offsetof(DefaultBlock, fileDirIDs) == 1100);
static_assert(offsetof(DefaultBlock, spare1148) == 1148);
static_assert(offsetof(DefaultBlock, gridPoints) == 1172);
static_assert(offsetof(DefaultBlock, noteDateFlags) == 1212);

// Bit numbers of prefFlags (bit 0 the least significant).
enum : SmallInt {
    pfHoursAccumulator = 2,
    pfNoThousandsSeparators = 3,
    pfShowRulers = 4,
    pfSnapToGrid = 6,
    pfNoPassword = 7,
    pfBackupAtQuit = 10,
    pfShowGrid = 12,
    pfNoActiveInactiveLists = 13,
    pfNoQuickhelp = 14,
    pfNoPaymentInquiry = 15,
    pfAllowNegativeNet = 17,
    pfQueueReportPrint = 19,
    pfQueueReportExport = 20,
    pfReportBox23 = 21,
    pfReportBox17 = 22,
    pfUseAlternateHours = 23,
    pfNoAutoLiabilityChecks = 25,
    pfResetFolderTable = 27,
    pfEmployeeSubset = 28,
    pfKind4InGrossNet = 29,
    pfKeepReportsBox40 = 31,
};
// Bit numbers of prefFlags2.
enum : SmallInt {
    pf2StubAverageRate = 10,
    pf2FixedQuickBooksFile = 12,
    pf2NoDueReminders = 13,
    pf2NoUpdateCheck = 14,
    pf2OwnFormsFolder = 15,
    pf2ImportHours = 18,
};
// Entries of fileNames / fileDirIDs.
enum : SmallInt {
    kFileRegister = 0,
    kFileCheckForm = 1,
    kFileEmployeeList = 2,
    kFileIncomeItems = 3,
    kFileDeductionItems = 4,
    kFileEmployerItems = 5,
    kFileCompany = 6,
    kFileEmployee = 7,
    kFileLastLayout = 8,
    kFileW2Layout1 = 10,
    kFileW2Layout2 = 11,
};

// The block in memory. GLOBALVARIABLES_THEDEFAULTS must hold it.
inline DefaultBlock& TheDefaults() { return **TypedHandle<DefaultBlock>(GLOBALVARIABLES_THEDEFAULTS); }

// ---------------------------------------------------------------------------
// The other records of "Pay Defaults".

#pragma pack(push, 2)
// 'AcPf' 128 (handle type "AccDefsHndl"): the texts of check printing and the
// item-name defaults, 810 bytes.
struct AccDefsRec {
    SmallInt wordsModule;          // 0: id of the 'PrCd' words module less 127
    PStr<10> beforeAmount;         // 2: printed before the amount in words
    uint8_t pad13;
    PStr<10> afterAmount;          // 14: printed after it
    uint8_t pad25;
    PStr<10> fillText1;            // 26
    uint8_t pad37;
    PStr<10> fillText2;            // 38
    uint8_t pad49;
    PStr<3> currencySign;          // 50
    LongInt spare54;               // 54
    PStr<11> shortTexts[12];       // 58
    PStr<33> longTexts[12];        // 202: entry 0 the currency word of the amount in words
    LongInt spare610[50];          // 610
};
// 'Xprf' 128 (handle type "XtraPrefHndl"): the fiscal year.
struct XtraPrefRec {
    LongWord fiscalYearStart;  // 0: seconds since 1904
    LongWord fiscalYearEnd;    // 4
};
#pragma pack(pop)
static_assert(sizeof(AccDefsRec) == 810, "AccDefsRec is stored as 810 bytes");
static_assert(offsetof(AccDefsRec, afterAmount) == 14 && offsetof(AccDefsRec, fillText1) == 26 &&
              offsetof(AccDefsRec, fillText2) == 38 && offsetof(AccDefsRec, currencySign) == 50 &&
              offsetof(AccDefsRec, spare54) == 54 && offsetof(AccDefsRec, shortTexts) == 58 &&
              offsetof(AccDefsRec, longTexts) == 202 && offsetof(AccDefsRec, spare610) == 610);
static_assert(sizeof(XtraPrefRec) == 8);

// The handle of GLOBALVARIABLES_THEACCDEFS as its record.
inline AccDefsRec& TheAccDefs() { return **TypedHandle<AccDefsRec>(GLOBALVARIABLES_THEACCDEFS); }

// The file and its place.
inline constexpr const char* kPayDefaultsName = "Pay Defaults";
constexpr OSType kPayDefaultsType = FourCC("PrDf");
constexpr OSType kProgramCreator = FourCC("DivA");
// The environment variable that names the word the scrambledWord of a new
// block is made from; without it (or when it is empty or longer than 32
// characters) the program's default word is used.
inline constexpr const char* kDefaultWordVariable = "PAYROLL_DEFAULT_WORD";

// ---------------------------------------------------------------------------
// Program defaults. Start-up runs, in this order: LocatePayrollFolders,
// INITUTILS_CHECKANDMOVEPAYDEFAULTS, LoadProgramDefaults; after the company
// is open INITUTILS_CONVERTIDNUMS; and, after the menus are filled,
// RepairDefaultsAtEndOfStartUp.

// Moves an older "Pay Defaults" from the Preferences folder into the defaults
// folder (slot 0). 0 when the file is already in the defaults folder; the
// look-up's code (fnfErr) when there is none to move; otherwise the result of
// removing the old file. The old file is removed only when both forks were
// copied whole; otherwise the partial copy is removed and the old file stays.
SmallInt INITUTILS_CHECKANDMOVEPAYDEFAULTS();
// Copies both forks of name into the existing file of that name in another
// folder, in chunks of 1024 bytes, under "raw data". The last File Manager
// result is left in GLOBALVARIABLES_THEERR.
void INITUTILS_MFDUPEFILE(const Str255& name, LongInt srcDir, SmallInt srcVol, LongInt dstDir, SmallInt dstVol);

// Reads or creates "Pay Defaults" in the folder (GLOBALVARIABLES_SYSDRIVE,
// GLOBALVARIABLES_PDVREFNUM) and fills GLOBALVARIABLES_THEDEFAULTS,
// GLOBALVARIABLES_THEACCDEFS, GLOBALVARIABLES_FY1/FY2,
// GLOBALVARIABLES_G_QUICKBOOKSISHERE and GLOBALVARIABLES_MENULINKTO; writes
// the block straight back; sets folder-table slot 8. False only when the
// handles cannot be allocated (start-up then ends the run).
bool LoadProgramDefaults();
// Fills a block with the values of a new block.
void FillNewDefaultBlock(DefaultBlock& block);
// The scrambledWord of a new block made from a word (1 to 32 characters): each
// character code plus (the sum of the codes / the length - the length), modulo 256.
PStr<32> ScrambleDefaultWord(std::string_view macRomanWord);
// Fills an AccDefsRec with the defaults of a missing 'AcPf' 128.
void FillDefaultAccDefs(AccDefsRec& rec);

// Refills fileDirIDs from the folder table (entries 0-11 from slots
// 2, 4, 1, 0, 0, 0, 0, 1, 3, 3, 3, 3).
void INITUTILS_CONVERTIDNUMS();
// A report font without a font number becomes "Times"; a size outside 3 to 76 becomes 9.
void INITUTILS_RESOLVEFONTISSUE();
// The repairs at the end of start-up: the checks-per-page text, the item-file
// names, the next check number and the report font.
void RepairDefaultsAtEndOfStartUp();

// Writes the defaults back to "Pay Defaults" (defined with the preferences'
// storage, app/NewPrefsStorage.h, which tells what it writes and what it returns).
OSErr WriteDefaults(bool dispose);
namespace initutils {
// Writes the whole block (stored form) at the start of the data fork of "Pay
// Defaults" (created when missing) in the folder (GLOBALVARIABLES_SYSDRIVE,
// GLOBALVARIABLES_PDVREFNUM): the file layer writes the new fork beside the
// file, and it takes the file's place only when complete. The result is the
// first failure (the old block then stands), or noErr.
OSErr WriteDefaultBlockFile(const DefaultBlock& block);
// Writes "Program defaults: <what> (error <err>)" to the diagnostic log: a
// part of "Pay Defaults" that could not be read or written.
void LogDefaultsFailure(const std::string& what, OSErr err);
// Opens the resource fork of "Pay Defaults" with shared read and write
// permission (a file whose resource fork is empty first gets an empty
// resource map) and makes it current; -1 on failure.
SmallInt OpenPayDefaultsResourceFork();
}  // namespace initutils

// ---------------------------------------------------------------------------
// The folder set.

// The company's name followed by ":" (empty before a company is open).
extern Str255 INITUTILS_COMPANYFOLDER;

// Start-up: finds the payroll folder (GLOBALVARIABLES_ORIGINALVREFNUM,
// CARBONSUPPORT_ORIGINALVOLUME), sets GLOBALVARIABLES_SYSDRIVE/PDVREFNUM to
// the Preferences folder, clears the folder table and fills it without
// creating anything; then the defaults folder becomes the folder of "Pay
// Defaults". False when "Defaults ƒ" is missing (start-up then ends).
bool LocatePayrollFolders();
// Fills the folder table and the help folders; with create, the missing
// folders of the set are created. False (after alert 716, with
// GLOBALVARIABLES_DONEFLAG set) when "Defaults ƒ" is missing: start-up ends.
bool INITUTILS_GETALTVREFS(bool create);
// Creates folder name inside parent; its directory id, or 0.
LongInt INITUTILS_CREATENAMEDFOLDER(LongInt parent, const Str255& name);
// Gives the company "Reports ƒ" and "CheckForms ƒ" from the shared folders of
// the payroll folder (basePath: its full path; companyFolder: the company's
// name followed by ":", or empty). A file the company folder already holds is
// kept as it is.
void INITUTILS_SETUPANDDUPEREPORTS(const Str255& basePath, const Str255& companyFolder);
// The reminder folder "Zeruvu Events" inside the defaults folder; when it is
// missing it is created and the reminder files of the defaults folder moved into it.
LongInt INITUTILS_GETEVENTSF();
// The forms program's government-forms folder, or 0 after a message.
LongInt INITUTILS_FINDGOVERNMENTFORMSFOLDER();

// ---------------------------------------------------------------------------
// Company file list.

// Reads the folder folderId and keeps the files of one kind (1 and 99
// companies, 2 check registers, 3 employee lists, 4 and 5 calculation modules,
// 6 check forms, 7 employee files), in alphabetical order: kind 99 fills list
// (when given), kind 7 writes EZEntryRec records and the others FileDefaults
// records to the open file refNum. With firstOnly, name becomes the first
// company file that is not "Sample Company" (empty when none) and nothing is
// written or filled when one is found.
void INITUTILS_INITBUILDFILELIST(LongInt folderId, SmallInt kind, SmallInt refNum, ListHandle list, bool firstOnly,
                                 Str255& name);
// Always true: older registers are listed as they are.
bool INITUTILS_CONVERTTOV9REGISTER(const Str255& name);

namespace initutils {
// A company that the last company listing (kinds 1 and 99) left out because
// its file cannot be read: a company file whose resource fork is damaged, or
// a file beside a company folder of its name whose companion ("._name", its
// Finder information and resource fork) is damaged or missing. Each is also written to
// the diagnostic log (once a run); nothing of it is changed.
struct UnreadableCompany {
    Str255 name;
    OSErr err;
};
const std::vector<UnreadableCompany>& UnreadableCompanies();
// The message that names the company and says why it could not be read.
Str255 UnreadableCompanyMessage(const UnreadableCompany& company);
}  // namespace initutils

// ---------------------------------------------------------------------------
// ===========================================================================
// First run, the forms program's files, and the default stationery.
// ===========================================================================
// A fresh payroll folder comes only from the archive "Starting Data.zip"
// delivered with the program (a payroll folder named "Starting Data"); the
// forms program's support folder from "Zeruvu Zavurozar.zip" beside it. The
// program's installation folder is the folder that holds the program; the
// archives lie in it. Archives are copied into the Documents folder and
// unpacked there by the platform's safe unpacker (platform/Zip.h).

inline constexpr const char* kStartingDataArchiveName = "Starting Data.zip";
inline constexpr const char* kStartingDataFolderName = "Starting Data";
inline constexpr const char* kFormsArchiveName = "Zeruvu Zavurozar.zip";
inline constexpr const char* kPayrollFolderName = "Zeruvu Varezev";
inline constexpr const char* kTaxTablesFolderName = "Tax Tables ƒ";
constexpr SmallInt kPayrollFolderMissingAlert = 1980;
constexpr SmallInt kProgramNamesList = 151;  // 'STR#': item 2 the forms program's name

// The first-run check at start-up. Sets GLOBALVARIABLES_G_ZAVUROZARSPEC;
// formsMissing when the forms program's support folder is missing; restored
// when a fresh payroll folder was installed (alert 1980 offers it when the
// payroll folder is missing). formsRef and dataRef name the archive copies
// left in the Documents folder (start-up deletes them when done). When the
// user chooses to quit, or the restore fails, the run ends at once (see
// initutils::EndRun) and the result is false; otherwise true.
bool INITUTILS_CHECKFORFIRSTTIMERUNNING(FSSpec& formsRef, FSSpec& dataRef, bool& formsMissing, bool& restored);
// Installs the payroll folder from "Starting Data.zip" (and first the forms
// archive when restoreForms); true on success. Failures are told to the user.
bool INITUTILS_RESTOREDEFAULTSFROMARCHIVE(bool restoreForms, FSSpec& formsRef, FSSpec& dataRef);
// Copies "Zeruvu Zavurozar.zip" into the Documents folder and unpacks it
// there; nothing is shown.
void INITUTILS_RESTOREFORMDEFAULTSFROMARCHIVE(FSSpec& formsRef);
// Keeps the forms program's "Forms.txt" and "Government Forms" current.
void INITUTILS_LOOKFORGFORMSUPDATE();
// True when current needs no replacing by newer.
bool INITUTILS_FILESSAME(const FSSpec& newer, const FSSpec& current);
// The creation and modification dates of a file; false when they cannot be read.
bool INITUTILS_GETFILEDATES(const FSSpec& spec, LongWord& created, LongWord& modified);
// Copies the files of "Government Forms" in sourceDir into "Government Forms" in destDir.
void INITUTILS_COPYDIRTODIR(LongInt sourceDir, LongInt destDir, SmallInt sourceVol, SmallInt destVol);
// Stores the next quarterly date in 'RFud' 128 of "Zeruvu Zavurozar Prefs".
void INITUTILS_UPDATEFVLASTUPDATEDATE();
// Records the tax-table folder delivered with the program
// (GLOBALVARIABLES_G_TAXTABLESAPPFDISK / GLOBALVARIABLES_G_TAXTABLESAPPFDIRID,
// 0 when it is missing or outside the volume).
void INITUTILS_GETDEFAULTSAPPFINFO();
// Moves "Default Stationery" (or the older "Default Stationary") of the
// payroll folder into the current company's employee folder. The payroll
// folder's copy is removed only when both forks were copied whole.
void INITUTILS_CHECKSTATIONERY();

namespace initutils {
// The installation folder (Linux path; "" when it cannot be found): the
// folder of the running program, unless a test has set another.
std::string InstallationFolder();
void SetInstallationFolderForTesting(const std::string& linuxPath);
// Ends the run at once (start-up refused): the process exits with status,
// unless a test has installed a handler, which is then called instead.
using EndRunHandler = void (*)();
void SetEndRunHandlerForTesting(EndRunHandler handler);
void EndRun(int status = 0);
// The exit status of a copy that found its payroll folder in use by another.
inline constexpr int kExitFolderInUse = 6;
// Work that must be done however the start-up ends (the first-run restore's
// temporary archives): EndRun calls it once, before the end.
using EndRunCleanup = void (*)();
void SetEndRunCleanup(EndRunCleanup cleanup);
// Whether the run has been ended (seen only where a test's handler lets the
// program go on after EndRun).
bool RunEnded();

// One copy of the program per payroll folder: takes the lock of the payroll
// folder ("<Documents>/Zeruvu Varezev/.lock"; while that folder is missing,
// a lock file beside it, ".Zeruvu Varezev.lock", and the folder's own once
// it is there) before the payroll folder is read. False when another copy
// holds it, or when it cannot be taken at all (whatever stands at its name:
// a link, a folder, a folder that cannot be written): the person has been
// told, naming the folder, and the run ended with kExitFolderInUse without
// touching a file of it.
bool LockPayrollFolder();
// At start, after the lock: the changes of several files that a copy of the
// program left unfinished when it stopped are undone in every company
// folder (storage/PostingJournal.h), and the scratch files of earlier runs
// (copies of files being rewritten, lists being rebuilt, backups being
// written) are removed from the payroll folder and the "Payroll Backups"
// folder (a company whose backup was left unfinished gets it at the next
// quit).
void CleanUpAfterEarlierRuns();
}  // namespace initutils

// ===========================================================================
// The agreement window, the splash window and the list menus.
// ===========================================================================

// The open splash window (dialog 147), or nil. Start-up code tests it before
// hiding, showing, redrawing or closing the window, and clears it when it
// closes the window.
extern DialogPtr NEWTYPES_THEOPENINGDIALOG;

// The window state of the agreement window; it lives only while
// INITUTILS_HANDLELICENSEAGREEMENT runs.
extern DialogPtr INITUTILS_LICENSEAGWINDOW;
extern TEHandle INITUTILS_LICENSEAGTEXT;
extern Rect INITUTILS_LICENSEAGTEXTBOX;
extern ControlHandle INITUTILS_LICENSEAGVSCROLL;
extern SmallInt INITUTILS_TOPLINE;
extern SmallInt INITUTILS_LINESINF;

constexpr SmallInt kAgreementDialog = 21090;   // also 'TEXT' and 'styl' 21090
constexpr SmallInt kSplashDialog = 147;
constexpr SmallInt kAgreementLineHeight = 12;  // pixels scrolled per line
constexpr SmallInt kAgreementPageLines = 10;
// The file in the folder of "Pay Defaults" (GLOBALVARIABLES_SYSDRIVE,
// GLOBALVARIABLES_PDVREFNUM) whose presence records that the agreement was
// accepted.
inline constexpr const char* kAgreementAcceptedName = "Zeruvu Varezev Agreement";

// Shows the agreement until it has been accepted once: true when it was
// accepted now or earlier; after a refusal the run ends (initutils::EndRun)
// and the result is false. An acceptance now is held (nothing is written
// before the login) until initutils::RecordAgreementAfterLogin.
bool INITUTILS_CHECKLICENSEAGREEMENT();
namespace initutils {
// The login has signed in: the agreement accepted at this start is recorded.
void RecordAgreementAfterLogin();
}  // namespace initutils
// Shows the agreement window and runs its loop; true for accept (item 2),
// false for decline (item 3). True at once when 'TEXT' 21090 is missing.
bool INITUTILS_HANDLELICENSEAGREEMENT();
// Sets the scroll bar's maximum and value from the text record.
void INITUTILS_SETSCRBAR();
// Scrolls by one step for a scroll-bar part (20 up, 21 down, 22 page up, 23
// page down); the scroll bar's action routine and the scrolling keys' handler.
void INITUTILS_LICENSEAGSCROLL(ControlHandle control, ControlPartCode part);
// A mouse-down in the scroll bar.
void INITUTILS_HANDLELICENSEAGSCROLL(const EventRecord& event);

// Opens and draws the splash window and stores it in NEWTYPES_THEOPENINGDIALOG.
void INITUTILS_DOSPLASH();

// The check-forms menu (79).
extern MenuRef INITUTILS_CHKSMENU;
// Refills the list menus (68, 73, 74, 79, 1009, 13500, 13501; 71 and 80 are
// only reduced) from "Payroll Lists" and rebuilds the plug-in lists.
void INITUTILS_FILLMENUS();

// ===========================================================================
// Company choice at start-up; switching, backing up and discarding a company.
// ===========================================================================

// Dialog 660, the company choice, and its items.
constexpr SmallInt kCompanyChoiceDialog = 660;
enum : SmallInt {
    kChoiceOpenItem = 1,
    kChoiceQuitItem = 2,
    kChoiceListItem = 4,
    kChoiceNoteItem = 5,
    kChoiceFrameItem = 6,
    kChoiceNewItem = 7,
    kChoiceHelpItem = 8,
    kChoiceRestoreItem = 9,
    kChoiceBackupItem = 10,
    kChoiceDeleteItem = 11,
};
constexpr SmallInt kChoiceHelpIcon = 19620;
constexpr SmallInt kChoiceHelpPage = 35;
constexpr UInt32 kTypeAheadTicks = 45;
inline constexpr const char* kQuickHelpFileName = "Dodazer Ozeruroda";

// Settles the company of the run: a company named by a chart-of-accounts
// hand-off file is opened at once; otherwise the company-choice dialog lets
// the user open, create, restore, back up or delete a company. A company
// that cannot be read is named in a stop alert (alert 1045) when the dialog
// shows the list that leaves it out. True when a
// company has been chosen and loaded. When the user quits the dialog the run
// ends at once (initutils::EndRun, nothing is written back) and the result is
// false; false also (with GLOBALVARIABLES_DONEFLAG set) for Open without a
// selected company. Deleting, restoring and backing up need a full-access
// login when passwords are on.
bool INITUTILS_SWITCHSTARTUP();
// True when the Cleanup At Startup folder holds a chart-of-accounts hand-off
// file (creator 'QB40', type 'TEXT' or 'DivA', named "COA" and an EIN) for a
// known company; name is then that company's name and
// GLOBALVARIABLES_G_TAXCONFIGSTRING the hand-off file's name.
bool INITUTILS_CHECKFORQBPASS(Str255& name);
// Makes the company current (without the start-up checks) and backs it up.
void INITUTILS_SWITCHCOMPANYBACKUP(const Str255& name);
// Moves the company folder to the Trash and deletes the company file; 0 when
// the company file has been deleted (the folder may have stayed: the user is
// told). The company name must be a single file name.
SmallInt INITUTILS_MOVECOMPANYTODATRASH(const Str255& name);

namespace initutils {
// The services of other modules that the company choice calls. Each starts
// as a plain built-in form (see the .cpp); the modules that own the real
// routines install them here at start-up, and tests install fakes.
struct CompanyChoiceServices {
    // Loads the chosen company (withChecks: the start-up checks); true when
    // loaded. Built in: INITUTILS_LOADSTARTUPCOMPANY.
    bool (*loadStartupCompany)(const Str255& name, bool withChecks);
    // The new-company wizard; the new company's name, or empty when cancelled.
    Str255 (*openNewCompanyWizard)(const Str255& name);
    // Restores a backup; true when one was restored.
    bool (*restoreAll)(const Str255& name);
    // Backs the current company up.
    void (*backupRecords)();
    // Replaces the digits of an EIN with the name of the company that has it; false when none has.
    bool (*findCompanyFromEIN)(Str255& name);
};
CompanyChoiceServices& CompanyChoiceHooks();
}  // namespace initutils

// ===========================================================================
// Loading the chosen company.
// ===========================================================================
// Makes name the open company: the defaults' company file entry, the company
// folder and its folder table, the company's identity and settings from its
// file (repairing what an older file lacks), and the defaults' company fields
// and file entries. With checks, also the yearly rate question, the
// direct-deposit settings, whether the check dates were asked for and the
// process-payroll wizard's stage.
void INITUTILS_LOADSTARTUPCOMPANY(const Str255& name, bool checks);
namespace initutils {
// The open company's records read from its file (named name): its identity,
// contact, bank and custom fields, and the defaults' company fields and file
// entries.
void ReadCompanyRecords(const Str255& name);
}  // namespace initutils

// ===========================================================================
// Program initialisation.
// ===========================================================================
// The marker files of the defaults folder (folder-table slot 0) that switch
// on the customer variant and the private-label edition
// (GLOBALVARIABLES_G_CUSTOMERVARIANTON, GLOBALVARIABLES_G_INTERNALZERUVUVERSION:
// each true exactly when its file is there at start-up; the contents do not matter).
inline constexpr const char* kCustomerVariantMarkerName = "Customer Variant";
inline constexpr const char* kPrivateLabelMarkerName = "Private Label";

// Everything that must exist before the company window opens, in this order:
// the first-run restore, the folder set, the splash window and the agreement,
// "Pay Defaults", the tax-table engine, the company choice, the older menu
// tables (GLOBALVARIABLES_THEMENU, GLOBALVARIABLES_P7MENUS, menus of
// resources/initialize.rez) and the employee menu 1010 (the current list as it
// was, at most 125 names), the rebuilt "Master List" (then the current list)
// and "Payroll Lists", the list menus, the repairs of the defaults and the
// next check number. Returns with a company loaded. Every refusal on the way
// ends the run once (initutils::EndRun, nothing written back); the archive
// copies the first-run restore left in the Documents folder are deleted
// first, also when the refusing step ends the process itself. A company
// choice that gives no company ends the run as well.
// A stored prefFlags bit 27 (pfResetFolderTable) is ignored: the folder table
// is never cleared here.
void INITUTILS_INITIALIZE();
