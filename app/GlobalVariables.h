// The program's shared state, read and set by every subsystem.
#pragma once

#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/MacTypes.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"

// Result code of the last file step where a routine keeps it.
extern OSErr GLOBALVARIABLES_THEERR;
// Keeps err in GLOBALVARIABLES_THEERR and returns it.
inline OSErr KeepTheErr(OSErr err) {
    GLOBALVARIABLES_THEERR = err;
    return err;
}
// The folder table: slot k holds the directory id of one folder of the folder set.
extern LongInt GLOBALVARIABLES_ALTVREFS[20];
// The loaded employee or company was changed / is a new, unsaved one.
extern bool GLOBALVARIABLES_DIRTY;
extern bool GLOBALVARIABLES_WASNEW;
// The next check number of the current register.
extern LongInt GLOBALVARIABLES_CHECKNUMBER;
// The loaded layout (layout/TemplateFiles.h): the chain of its fields, nil
// when none is loaded, and its page: height and width in inches, the page
// option bits and the "Total After" count.
struct TemplateNode;
extern TemplateNode** GLOBALVARIABLES_FIRSTTEMPLATE;
extern double GLOBALVARIABLES_PAGEHT;
extern double GLOBALVARIABLES_PAGEWD;
extern LongInt GLOBALVARIABLES_PAGEFLAG;
extern SmallInt GLOBALVARIABLES_TOTALON;
// The user cancelled printing, or the print job failed.
extern bool GLOBALVARIABLES_CANCELPRINT;
// The progress dialog of a queue print run, with its cancel hint (a
// DialogPtr; nil when none is up).
extern void* GLOBALVARIABLES_CANCELDL;
// The older menu table: slots counted from 1 (slot 0 is not used); slot 2
// holds menu 1001, ... slot 10 the register menu 73, ... slot 18 menu 80.
constexpr int kTheMenuSlots = 20;
extern MenuRef GLOBALVARIABLES_THEMENU[kTheMenuSlots + 1];
// The program defaults in memory: a handle to one DefaultBlock (app/InitUtils.h),
// host byte order, nil until start-up has read them.
extern Handle GLOBALVARIABLES_THEDEFAULTS;
// The item-name defaults of "Pay Defaults" ('AcPf' 128): a handle to one
// AccDefsRec (app/InitUtils.h), host byte order, detached from its file.
extern Handle GLOBALVARIABLES_THEACCDEFS;
// Volume and directory id of the folder of "Pay Defaults": the Preferences
// folder early in start-up, then the defaults folder (folder-table slot 0).
extern SmallInt GLOBALVARIABLES_SYSDRIVE;
extern LongInt GLOBALVARIABLES_PDVREFNUM;
// Directory id of the payroll folder (its volume is CARBONSUPPORT_ORIGINALVOLUME).
extern LongInt GLOBALVARIABLES_ORIGINALVREFNUM;
// Directory ids of "Documentation Folder", "Help Documentation Folder" and
// "Videos" in the payroll folder (0 when missing).
extern LongInt GLOBALVARIABLES_G_HELPFOLDERS[3];
// The fiscal year of 'Xprf' 128: its first and last second (seconds since 1904).
extern LongWord GLOBALVARIABLES_FY1;
extern LongWord GLOBALVARIABLES_FY2;
// The accounting program that the links menu serves ('Xpfs' 135).
extern SmallInt GLOBALVARIABLES_MENULINKTO;
// The linked accounting application ('Path' 128 of "Pay Defaults").
extern FSSpec GLOBALVARIABLES_G_QUICKBOOKSISHERE;
// The quit flag: any code may set it; only the main program acts on it.
extern bool GLOBALVARIABLES_DONEFLAG;

// The loaded employee's master record: a handle to one NewRecord
// (company/DiskUtils.h), host byte order; nil when no employee is loaded.
extern Handle GLOBALVARIABLES_MAINBLOCK;
// The pay-period ending date of the current pay run (seconds since 1904).
extern LongWord GLOBALVARIABLES_TODAYSDATE2;

// ---- The current employee (company/DiskUtils.h) ---------------------------
struct RecInMem;
struct PayChangeNode;
struct YTDRecinMem;
// The item chains of the loaded employee (incomes with the five built-in pay
// lines at their head, deductions, employer-paid items) and the company's
// items the employee does not have.
extern RecInMem** GLOBALVARIABLES_FIRSTINCOME;
extern RecInMem** GLOBALVARIABLES_FIRSTWITHHOLDING;
extern RecInMem** GLOBALVARIABLES_FIRSTEMPLOYER;
extern RecInMem** GLOBALVARIABLES_G_IGNOREDFIRSTINCOME;
extern RecInMem** GLOBALVARIABLES_G_IGNOREDFIRSTWITHHOLDING;
extern RecInMem** GLOBALVARIABLES_G_IGNOREDFIRSTEMPLOYER;
// The lines of the check in memory and the lines left out of it.
extern YTDRecinMem** GLOBALVARIABLES_FIRSTYTD;
extern YTDRecinMem** GLOBALVARIABLES_G_IGNOREDFIRSTYTD;
// Pay changes not yet written to the employee file.
extern PayChangeNode** GLOBALVARIABLES_FIRSTPAYCHANGE;
// The loaded employee's file name ("Untitled" for a new one) and folder id.
extern PStr<32> GLOBALVARIABLES_G_CURRENTFILENAME;
extern LongInt GLOBALVARIABLES_MAINVREFNUM;
// An employee is loaded.
extern bool GLOBALVARIABLES_ISOPEN;
// Entries 1 to 6 are used (entry 0 is not).
extern bool GLOBALVARIABLES_OK2CLICK[7];
// Entries 1 to 3 are used (entry 0 is not).
extern double GLOBALVARIABLES_THEHOURS[4];
extern double GLOBALVARIABLES_THEOVER;
extern double GLOBALVARIABLES_THEBONUS;
extern bool GLOBALVARIABLES_CHANGEDTOYEAR;
extern bool GLOBALVARIABLES_CHANGEDINEDIT;
// Handles of the loaded employee's records: VacationRec, the current check's
// accrued hours (VCHoursRec, payrun/SetPrintUnit.h), version10DataRec,
// ACHEmployeeRec and CustomEFieldRec (company/DiskUtils.h); host byte order.
extern Handle GLOBALVARIABLES_EMPLOYEEVACATION;
extern Handle GLOBALVARIABLES_CURRENTVACATION;
extern Handle GLOBALVARIABLES_G_VERSION10DATA;
extern Handle GLOBALVARIABLES_G_EMPLOYEEACHDATA;
extern Handle GLOBALVARIABLES_CURRENTEFIELDS;
// Dates of the loaded employee's last raise and last evaluation.
extern LongWord GLOBALVARIABLES_G_LASTRAISEDATE;
extern LongWord GLOBALVARIABLES_G_LASTREVIEWDATE;
// The loaded employee's e-mail address ('Emal' 128) and tax configuration ('Txcf' 128).
extern Str255 GLOBALVARIABLES_G_EMPLOYEEEMAIL;
extern Str255 GLOBALVARIABLES_G_TAXCONFIGSTRING;
// The check date of the pay run, and whether the pay-period ending date
// (GLOBALVARIABLES_TODAYSDATE2) is the date posted.
extern LongWord GLOBALVARIABLES_TODAYSDATE;
extern bool GLOBALVARIABLES_USEPP;
// Volume and directory id of the "Tax Tables ƒ" folder that comes with the
// program (holds the delivered copy of the tax-table file).
extern SmallInt GLOBALVARIABLES_G_TAXTABLESAPPFDISK;
extern LongInt GLOBALVARIABLES_G_TAXTABLESAPPFDIRID;
// The main window's tab: 0 none, 1 Employees, … (see the tab switch).
extern SmallInt GLOBALVARIABLES_G_CURRENTMODE;
// The tabs (modes) of the main window.
enum : SmallInt {
    kModeNoTab = 0,
    kModeEmployees = 1,
    kModeProcessPayroll = 2,
    kModeReports = 3,
    kModePayHistory = 4,
    kModeStationery = 5,        // the Employees tab showing "Default Stationery"
    kModeMCStationery = 6,      // the Employees tab showing "MC Default Stationery"
    kModeCompany = 7,
    kModeLiabilities = 8,
    kModeWizardPayroll = 9,     // Process Payroll driven by the process-payroll wizard
    kModePayrollItems = 10,
    kModeHR = 11,
};
// Modes 2, 4 and 9 show one check as a grid of lines.
inline bool IsCheckMode(SmallInt mode) {
    return mode == kModeProcessPayroll || mode == kModePayHistory || mode == kModeWizardPayroll;
}

// ---- The main window's current tab --------------------------------------
struct DialogRecord;
struct ControlRecord;
struct TERec;
struct VOVudTextRec;
using VOVudTextHndl = VOVudTextRec**;
// The tab-data record (memory only), held through GLOBALVARIABLES_EZDATAHANDLE.
struct VOVudDLogRec {
    VOVudTextHndl firstText = nullptr;  // the tab's text-field list
    MenuRef menu1 = nullptr;
    MenuRef menu2 = nullptr;
    MenuRef menus[10] = {};             // the tab's menus, tab menu n in menus[n - 1]
    SmallInt short1 = 0;
    SmallInt short2 = 0;
    Str255 title;                       // the current name; "Untitled" when none
    Rect frames[10] = {};               // frame n in frames[n - 1]
    ListHandle list = nullptr;          // the tab's own list
    LongInt folderID = 0;               // folder of the file shown
    bool changed = false;               // edited since loaded or saved
    bool untitled = false;              // the second Boolean (File item 4's flag)
    ControlRecord** scrollBar = nullptr;  // the tab's scroll bar
    ControlRecord** control2 = nullptr;
    void* focusedLine = nullptr;        // YTDRecInMemHndl, or the codes -1 to -5
    TERec** activeText = nullptr;       // TEHandle, nil when no field has the caret
    bool extraRow1 = false;
    bool extraRow2 = false;
};
// Handle to the VOVudDLogRec of the current tab (nil when no tab is open).
extern Handle GLOBALVARIABLES_EZDATAHANDLE;
// The record of GLOBALVARIABLES_EZDATAHANDLE.
inline VOVudDLogRec& TheTabData() { return **reinterpret_cast<VOVudDLogRec**>(GLOBALVARIABLES_EZDATAHANDLE); }
// The value of the main window's control last clicked (the pop-up's value
// before the click, or the employee list's selected row, -1 for none).
extern SmallInt GLOBALVARIABLES_G_GLOBALMAINSCREENSAVEDCONTROLVALUE;
// The check shown on a check tab was edited since its last calculation.
extern bool GLOBALVARIABLES_PROCESSDIRTY;
// The pay run's add-item dialog (4101) and its list; the 0-based rows where
// its deductions and its employer contributions begin.
extern DialogRecord* GLOBALVARIABLES_G_ADDITEMINPPDLOG;
extern ListHandle GLOBALVARIABLES_G_ADDITEMINPPLIST;
extern SmallInt GLOBALVARIABLES_G_ADDPPFIRSTDED;
extern SmallInt GLOBALVARIABLES_G_ADDPPFIRSTCONT;
// The Liabilities tab's list of liabilities (memory only; nil when none).
extern Handle GLOBALVARIABLES_FIRSTLIABILITY;
// The folder list (memory only): nothing in this version keeps one; the
// start and the end of a run leave it empty.
extern Handle GLOBALVARIABLES_FIRSTFOLDER;
// The main window's employee list box (item 5) and the main window (a
// DialogPtr; nil until the company window is open).
extern ListHandle GLOBALVARIABLES_EZEMPLIST;
extern void* GLOBALVARIABLES_EZWINDOW;

// One text field of the main window's current tab: a node of a singly linked
// list of handles, headed by VOVudDLogRec::firstText; fields are numbered from
// 1 in list order.
struct VOVudTextRec {
    TERec** te = nullptr;               // the field's TextEdit record (TEHandle)
    Byte kind = 0;                      // 1 date, 2 amount, 3 whole number, other values free text
    Byte maxLength = 0;                 // the field's maximum length in characters
    VOVudTextRec** next = nullptr;
};

// ---- Windows that the update dispatch knows by name ----------------------
struct DialogRecord;
struct PixPat;
// The floating toolbar (dialog 15000) and the process-payroll wizard's dialog; nil when not open.
extern DialogRecord* GLOBALVARIABLES_G_TOOLBARWINDOW;
extern DialogRecord* GLOBALVARIABLES_V17WIZARDWINDOW;
// The pane frames of the main window's current tab, slots 1 to 10 (slot 0 is
// not used), and how many of them are in use (0 to 10).
constexpr int kMainFrameSlots = 10;
extern Rect GLOBALVARIABLES_G_MAINFRAMES[kMainFrameSlots + 1];
extern SmallInt GLOBALVARIABLES_G_MAXMAINFRAMES;
// The program's colour pixel patterns, slots 1 to 30 (slot 0 is not used; a
// slot is nil when its pattern is not loaded). Slot 1 draws the shadow of the
// "3D" frames; slot 12 is 'ppat' 135, the dark edge of the pane frames.
constexpr int kThePPatSlots = 30;
extern PixPat** GLOBALVARIABLES_THEPPATS[kThePPatSlots + 1];
// Colour drawing is switched on (start-up sets it; True from the start).
extern bool GLOBALVARIABLES_USECOLOUR;
// True when colour is switched on and the screen is deeper than 1 bit per
// pixel (the platform's screen always is); every drawing in colour asks it first.
bool GLOBALVARIABLES_COLOUROK();

// ---- Payroll items and companies ------------------------------------------
// The item table of the Payroll Items tab (items/V11VEAssistant.h): the chains
// of incomes, deductions and employer contributions, the sort order last
// applied (0 to 4), whether the tab shows item definitions (true) or the
// settings of the employee shown, and the tab's current entry.
struct VERecInMemRec;
extern VERecInMemRec** GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME;
extern VERecInMemRec** GLOBALVARIABLES_EDITVARIABLEFIRSTWITH;
extern VERecInMemRec** GLOBALVARIABLES_EDITVARIABLEFIRSTCONT;
extern SmallInt GLOBALVARIABLES_EDITVARIABLESORTTYPE;
extern bool GLOBALVARIABLES_EDITVARIABLESINGLOBAL;
extern VERecInMemRec** GLOBALVARIABLES_EDITVARIABLECURRENTHANDLE;
// The application's menus, entries from 0: 0-6 menus 15000-15006, 7 the
// companies menu (68), 8 the check forms (79), 9 the registers (73), 11-13
// menus 15007-15009, 14 the employee-lists menu (13501). The older table:
// entry 19 the employee-lists menu of the older numbering (13500).
constexpr int kNewP7MenuSlots = 30;
extern MenuRef GLOBALVARIABLES_NEWP7MENUS[kNewP7MenuSlots];
extern MenuRef GLOBALVARIABLES_P7MENUS[kNewP7MenuSlots];
// The open company's identity: a handle to its NewCompRec
// (company/EditCompInfo.h), host byte order; nil when none is loaded.
extern Handle GLOBALVARIABLES_CURRENTCOMPANY;
// The company's departments or groups were changed (set by the title dialog).
extern bool GLOBALVARIABLES_G_CHANGEDDEPTGROUP;

// ---- Windows and saved text files -------------------------------------------
// The rectangle that bounds window dragging (global), set at start-up.
extern Rect GLOBALVARIABLES_DRAGRECT;
// Which program opens the text files that reports save ('LkAp' 128 of
// "Pay Defaults", type name "ExternalTEXTAppHndl"): the choice of the Program
// preferences page, then option bits (bit 0: open a saved text file in its
// program at once; bits 10 to 20: the remembered program choice, bit n
// meaning item n - 8 of the program pop-up).
#pragma pack(push, 2)
struct ExternalTEXTAppRec {
    SmallInt choice = 0;
    LongInt options = 0;
};
#pragma pack(pop)
static_assert(sizeof(ExternalTEXTAppRec) == 6, "ExternalTEXTAppRec is stored as 6 bytes");
extern ExternalTEXTAppRec GLOBALVARIABLES_G_EXTERNALTEXTAPP;

// ---- The report period ------------------------------------------------------
// The kind of period that reports and forms are limited to.
enum class DateMode : SmallInt { None = 0, YTD = 1, Quarter = 2, Month = 3, Day = 4, Tween = 5 };
// The period in force (memory only).
struct DateFormat {
    DateMode mode = DateMode::None;
    SmallInt year = 0;        // four digits
    SmallInt quarter = 0;     // 1 to 4
    SmallInt month = 0;       // 1 to 12
    SmallInt day = 0;         // day of the month
    LongWord firstDate = 0;   // first date of a range (seconds since 1904)
    LongWord lastDate = 0;    // last date of a range (seconds since 1904)
};
extern DateFormat GLOBALVARIABLES_THEDATEMODE;
// The short period text that report headings print (set with the description
// of the period, UTILITIES_GETLIMITSTRING).
extern Str255 GLOBALVARIABLES_REPDATESTRING;

// Resets every global of the program to its start-up value, including the
// module globals of every subsystem linked into the program (each module
// registers its own reset with a GlobalReset object at namespace scope).
// Menus and handles held by the globals are forgotten, not released: their
// owners (start-up and shutdown, or a test) dispose of them.
void GLOBALVARIABLES_RESETALL();

struct GlobalReset {
    explicit GlobalReset(void (*reset)());
};

// ---- First run ----------------------------------------------------------------
// The forms program: the installation folder and its name (set at start-up).
extern FSSpec GLOBALVARIABLES_G_ZAVUROZARSPEC;

// ---- Preferences, the program's own login and the plug-ins ---------------------
// One password set of the program's own login ('SpPf' 128 the main set, 'SpPf'
// 130 the second set of "Pay Defaults", type name "SecurityHndl", 22 bytes).
// The passwords themselves are kept as salted hashes in a resource of their
// own (app/NewPrefsPasswords.h); the four password words of the older stored form are
// read only to carry an older installation's passwords over, and are stored as 0.
#pragma pack(push, 2)
struct SecurityRec {
    LongInt oldFirst = 0;    // 0: older form: first password's number XOR oldFirstMask
    LongInt oldSecond = 0;   // 4: older form: second password's number XOR oldSecondMask
    LongInt oldFirstMask = 0;   // 8
    LongInt oldSecondMask = 0;  // 12
    LongInt accessBits = 0;  // 16: bits 0 to 3 (the Security preferences page)
    bool signedIn = false;   // 20: the current run signed in with this set's first password
    uint8_t pad21 = 0;
};
#pragma pack(pop)
static_assert(sizeof(SecurityRec) == 22, "SecurityRec is stored as 22 bytes");
// The main set (full access and restricted user) and the second set (time-card user).
extern SecurityRec GLOBALVARIABLES_THESECURITY;
extern SecurityRec GLOBALVARIABLES_SECONDARYSEC;
// The folder of the company-level files (normally the defaults folder).
extern LongInt GLOBALVARIABLES_SYSVREFNUM;
// 'V10p' 128: a flag word of further preferences; MICR check printing is on
// exactly when 'V10p' 129 exists.
extern LongInt GLOBALVARIABLES_G_V10PREFFLAGS;
extern bool GLOBALVARIABLES_G_MICRCHECKPRINTENABLED;
// The automatic export file of this run (empty when none).
extern Str255 GLOBALVARIABLES_EXPORTFNAME;
// The automation plug-ins (app/Modulator.h): the modules and the hooks' records.
struct ModuleRec;
struct ModuleInMemRec;
extern ModuleRec** GLOBALVARIABLES_FIRSTMODULE;
extern ModuleInMemRec** GLOBALVARIABLES_FIRSTAUTOMODULEINMEM;
// The pay run's cache of the look-up tables of the loaded employee's items
// (records with holdsTable set; nil when empty).
extern ModuleInMemRec** GLOBALVARIABLES_FIRSTMODULEINMEM;
// A check is being reprinted (the posting and calculation hooks stay quiet).
extern bool GLOBALVARIABLES_IMREPRINTINGACHECK;
// The version text ('DivA' 1, a length-prefixed string), detached; nil until the first splash reads it.
extern Handle GLOBALVARIABLES_G_PVERSHNDL;
// The loaded company's further settings (filled when a company is opened).
// Handle to its CustomEFieldRec: ten string[21] captions of the custom employee fields.
extern Handle GLOBALVARIABLES_EFIELDSETUP;
// Handle to its version10CompInfoRec (244 bytes, host order).
extern Handle GLOBALVARIABLES_G_VERSION10COMPINFO;
// Its MICRBankInfoRec (company/EditCompInfo.h), held by value as 404 bytes in host order.
extern uint8_t GLOBALVARIABLES_G_MICRBANKINFO[404];
// The check form of direct-deposit advices ("None" when the company names none).
extern PStr<32> GLOBALVARIABLES_G_DDCHECKFORM;
// The pay run's check dates were already asked for (a "Payroll Queue" exists).
extern bool GLOBALVARIABLES_G_ALREADYASKEDFORCHECKDATES;
// The stage at which the process-payroll wizard resumes.
extern SmallInt GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE;

// ---- The run of the main program --------------------------------------------
// Something was printed during the run (the backup at quit asks it).
extern bool GLOBALVARIABLES_PRINTED;
// Reports go out as text.
extern bool GLOBALVARIABLES_PRINTTEXT;
// The loaded employee is paid a salary.
extern bool GLOBALVARIABLES_ISSALARY;
// Checks wait in the payroll queue, and how many.
extern bool GLOBALVARIABLES_STUFFINQUEUE;
extern SmallInt GLOBALVARIABLES_NUMINQUEUE;
// The reference number of the file a report writes to (0 none).
extern SmallInt GLOBALVARIABLES_REFNUM;
// The reports chosen on the Reports tab.
extern SmallInt GLOBALVARIABLES_WHICHREPORTS;
// The direct-deposit setting of one check was overridden.
extern bool GLOBALVARIABLES_G_OVERRIDEDDSETTING;
// A window update limited to a region and a bottom line.
extern bool GLOBALVARIABLES_G_UPDATESPECIAL;
extern RgnHandle GLOBALVARIABLES_G_SPECIALUPDATERGN;
extern SmallInt GLOBALVARIABLES_G_SPECIALUPDATEBOTTOMLINE;
// The file ID modifier of the last direct-deposit file begun (1 to 36 for A-Z, 0-9; ledgers/ACHSupport.h).
extern SmallInt GLOBALVARIABLES_G_ACH_FILECOUNT;
// The loaded employee's wages were changed.
extern bool GLOBALVARIABLES_G_WAGESCHANGED;
// The pay-period ending date of the pay run being entered (0 none).
extern LongWord GLOBALVARIABLES_PAYPERIODENDING;
// Automation scripts: whether one runs, overwrites files, prints checks, and its print title.
extern bool GLOBALVARIABLES_G_SCRIPTINGON;
extern bool GLOBALVARIABLES_G_SCRIPTINGOVERWRITE;
extern bool GLOBALVARIABLES_G_SCRIPTINGPRINTCHECKS;
extern Str255 GLOBALVARIABLES_G_SCRIPTINGPRINTTITLE;
// Reports are being printed from the start wizard.
extern bool GLOBALVARIABLES_G_PRINTINGREPORTSFROMV17WIZARD;
// An accounting program's data is being converted into a new company.
extern bool GLOBALVARIABLES_G_CONVERTINGQUICKBOOKS;
// The optional menus of the menu bar (nil when not installed): the accounting
// link (15009 + GLOBALVARIABLES_MENULINKTO), Internet (16000), purchases (16001).
extern MenuRef GLOBALVARIABLES_BROVIKMENU;
// The jobs pop-up of the income item editor; nil while that editor is closed.
extern MenuRef GLOBALVARIABLES_EDITVARIABLEJOBSMENU;
extern MenuRef GLOBALVARIABLES_INTERNETMENU;
extern MenuRef GLOBALVARIABLES_PURCHASESMENU;

// ---- Program initialisation ---------------------------------------------------------
struct DialogRecord;
struct WindowRecord;
// Font numbers of the small system font (-2) and of "Chicago".
extern SmallInt GLOBALVARIABLES_GENEVAFNUM;
extern SmallInt GLOBALVARIABLES_CHICAGOFNUM;
// The newer forms program is installed (its support folder
// "Library:Application Support:Zavurozar" exists in the home folder).
extern bool GLOBALVARIABLES_G_NEWVIEWERINSTALLED;
// Reference number of the default volume.
extern SmallInt GLOBALVARIABLES_BASEVOL;
// The watch cursor (nil while the platform has no cursor resources).
extern Cursor** GLOBALVARIABLES_WATCH;
extern bool GLOBALVARIABLES_HASGESTALT;
// The YTDIndexRec (212 bytes) of the posted check shown on the Pay History tab.
extern Handle GLOBALVARIABLES_THECURRENTYTDINDEX;
// Head of the list of automatic reports (nil: none).
extern Handle GLOBALVARIABLES_FIRSTAUTOREPORT;
// The memo texts of the check being entered.
extern Str255 GLOBALVARIABLES_THEMEMO;
extern Str255 GLOBALVARIABLES_OLDMEMO;
// The older window tables: menu bars (10 slots), dialogs, windows and lists (30 slots each).
extern Handle GLOBALVARIABLES_THEMBARS[10];
extern DialogRecord* GLOBALVARIABLES_P7DIALOGS[kNewP7MenuSlots];
extern WindowRecord* GLOBALVARIABLES_P7WINDOWS[kNewP7MenuSlots];
extern ListHandle GLOBALVARIABLES_P7LISTS[kNewP7MenuSlots];
extern SmallInt GLOBALVARIABLES_THEWITHS;
// Set at start-up from the marker files of the defaults folder (app/InitUtils.h):
// the customer variant and the private-label edition.
extern bool GLOBALVARIABLES_G_CUSTOMERVARIANTON;
extern bool GLOBALVARIABLES_G_INTERNALZERUVUVERSION;
extern SmallInt GLOBALVARIABLES_PASTREPORTS[10];
// The tick count at the end of start-up.
extern LongInt GLOBALVARIABLES_TIME1;
// The import file of the run ("**Bad**" when none).
extern Str255 GLOBALVARIABLES_IMPFILE;
// The mouse region the event loops pass to WaitNextEvent (nil: none).
extern RgnHandle GLOBALVARIABLES_WNERGN;
extern bool GLOBALVARIABLES_WNEISIMPLEMENTED;

// ---- The main program's version strings and Help menu --------------------------
// The program's series and build ('DivA' 128 and 129; "999" when missing).
extern PStr<10> GLOBALVARIABLES_G_PSERIES;
extern PStr<10> GLOBALVARIABLES_G_PBUILD;
// The Help menu (167) of the menu bar; nil when not installed.
extern MenuRef GLOBALVARIABLES_G_HELPMENU;
// The floating list window; nil when none is open.
struct WindowRecord;
extern WindowRecord* GLOBALVARIABLES_G_FLOATINGLISTWINDOW;

// ---- Loans (benefits/LoanManager.h) ----------------------------------------------
// The four loan amounts of the current loan or advance check, cents, which
// check forms print (group 4, items 21 to 24 show slots 0 to 3). Loading a
// loan clears them.
enum : int { lmSlotBalance = 0, lmSlotRepayment = 1, lmSlotFee = 2, lmSlotExtra = 3, kLMGlobalAmountSlots = 4 };
extern LongInt GLOBALVARIABLES_G_LMGLOBALAMOUNTS[kLMGlobalAmountSlots];

// ---- Posting and the registers (ledgers/) ------------------------------------------
// The check being posted is a direct deposit: it is stored with check number
// -111 and does not advance GLOBALVARIABLES_CHECKNUMBER.
extern bool GLOBALVARIABLES_DIRECTDEPOSIT;
// The liability registers of the open company (ledgers/LiabilityRegs.h): a
// chain of configuration nodes in the order of the registers folder's
// catalog; nil when there are none.
struct RegisterConfigInMem;
extern RegisterConfigInMem** GLOBALVARIABLES_FIRSTLIABREGISTER;
// The print settings of a run of liability checks written from the
// post-payroll liabilities dialog (the document is begun by the dialog, each
// check printed by the liability-check writer); nil outside such a run.
struct PMPrintSettingsRec;
extern PMPrintSettingsRec* GLOBALVARIABLES_G_V11LIABPRINTSETTINGS;
