// The new-company wizard ("Payroll Setup Utility"): eight panes that collect a
// company's identity, its payroll items, its employees and its accounting
// link, and on Finish build a whole company from the answers. Nothing is
// written before Finish. Also the one-field title dialog that the company
// creation, the company screen's departments and groups and the wizard share.
//
// Files: CompanyWizard.cpp (the window, its event loop and the pane
// protocol), CompanyWizardPages.cpp (the company and item panes),
// CompanyWizardEmployees.cpp (the employee pane), CompanyWizardLinks.cpp (the
// accounting-link pane) and CompanyWizardBuild.cpp (the build).
#pragma once

#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/Menus.h"
#include "platform/MacTypes.h"
#include "ui/HMHelpManager.h"

// The title-entry dialog (1203): item 3 the prompt, item 4 the title. True
// when the user confirmed a title of 1 to maxLength characters, which is then
// in title; false (title unchanged) when cancelled. An empty title shows
// emptyMessage, a long one how many characters too long it is, and the
// dialog stays.
bool COMPANYWIZARD_EDITCIGROUP(Str255& title, const Str255& prompt, const Str255& emptyMessage, SmallInt maxLength);

constexpr SmallInt kTitleDialog = 1203;
// The longest name the wizard takes for a new company (its file and folder);
// a restore into a new company takes the same.
constexpr std::size_t kMaxWizardCompanyName = 25;

// ---------------------------------------------------------------------------
// Resources. The wizard dialog 15100 holds the base items below; each pane's
// own items come from the item list 15100 + pane, appended after item 14.
// The window is 620 x 460; the step labels stand in a column on the left
// (x 10 to 160), a pane's items lie in the rectangle (top 10, left 170,
// bottom 410, right 610), the buttons in a row at the bottom.
constexpr SmallInt kWizardDialog = 15100;
constexpr SmallInt kWizardHelpIcon = 19620;   // icon of the help button (icon number 101)
constexpr SmallInt kWizardPaneIcon = 1000;    // icon of the Welcome and Finish panes (icon number 100)
constexpr SmallInt kWizardSaveEmployeeAlert = 15130;  // store the changed employee? 1 Save, 2 Don't Save
constexpr SmallInt kWizardStateMenu = 15229;
constexpr SmallInt kWizardPayPeriodMenu = 15230;
constexpr SmallInt kWizardOptionsMenu = 15923;  // "options" of the item pages, "links" of the link pane
constexpr SmallInt kWizardLinkPagesDITL = 15139;  // + sub-page 1..4 of the link sub-wizard

enum : DialogItemIndex {
    kWizardNextItem = 1,      // "Next", "Finish" on pane 8
    kWizardCancelItem = 2,
    kWizardBackItem = 3,
    kWizardHelpItem = 4,      // place of the help icon button
    kWizardProgressItem = 5,
    kWizardFirstStepLabel = 6,  // step labels of panes 1-8: item pane + 5
    kWizardFinishStepItem = 12, // the step label of pane 7, also a Finish command
    kWizardSeparatorItem = 14,  // place of the separator line
    kWizardFirstPageItem = 15,
};

enum : SmallInt {
    kPaneWelcome = 1,
    kPaneCompany = 2,
    kPaneIncome = 3,
    kPaneDeductions = 4,
    kPaneEmployer = 5,
    kPaneEmployees = 6,
    kPaneLink = 7,
    kPaneFinish = 8,
    kPaneLinkWizard = 99,
};

// ---------------------------------------------------------------------------
// The answers, in memory until the build.

// The company's identity: 15 strings (see the entries below), all empty at start.
enum : int {
    kCWName = 0,
    kCWName2 = 1,
    kCWAddress = 2,
    kCWAddress2 = 3,
    kCWCity = 4,
    kCWState = 5,
    kCWZip = 6,
    kCWZip4 = 7,
    kCWEIN = 8,
    kCWUnemploymentState = 10,
    kCWStateID1 = 11,
    kCWStateID2 = 12,
    kCWUnemploymentRate = 13,
    kCWUnemploymentLimit = 14,
    kCWCompanyEntries = 15,
};
struct CWCompanyInfoRec {
    Str255 entries[kCWCompanyEntries];
};
using CWCompanyInfoHndl = CWCompanyInfoRec**;

// One choice of an item page.
constexpr LongInt kCWPensionTaxID = -9;
constexpr LongInt kCWHealthTaxID = -10;
constexpr LongInt kCWOptionPerHour = 1;  // bit 0: per hour (incomes), percentage (pension, health)
struct CWItemOptionRec {
    bool selected;
    bool offered;
    Str255 title;
    LongInt taxID;  // the tax-table item; -9 pension, -10 health insurance, 0 incomes
    double amount;  // amount or rate (percent) typed
    LongInt flags;
};
constexpr int kCWOptionCount = 30;  // entries 1..30 (index 0 unused); the pages use 1..8
using CWItemOptions = CWItemOptionRec[kCWOptionCount + 1];

// One employee typed on the employee page.
struct CWEmployeeRec {
    Str255 name, address, city, state, zip, zip4, phone, ssn;
    SmallInt department;       // -1
    SmallInt payPeriod;        // 1 Daily .. 5 Monthly
    bool hourly;
    LongInt wage;              // cents per hour or per period
    SmallInt allowances[3];    // federal, state, local
    LongInt extraWithholding[3];  // cents: federal, state, local
    bool exempt[3];            // federal, state, local income tax (flag bits 10, 11, 12)
    SmallInt filingStatus;     // 1 at creation
    bool eic1, eic2, eicOther; // flag bits 30, 31 and 5 (the 1099 recipient box); the credits kept off by the page
    Str255 taxConfig;          // name-value pairs, as GLOBALVARIABLES_G_TAXCONFIGSTRING
    Str255 email;
    CWEmployeeRec** next;
};
using CWEmployeeHndl = CWEmployeeRec**;

struct CWDeptRec {
    PStr<32> title;
    CWDeptRec** next;
};
using CWDeptHndl = CWDeptRec**;

// ---------------------------------------------------------------------------
// The wizard's globals (one wizard at a time; reset with the program's globals).
extern DialogPtr COMPANYWIZARD_WIZARDDIALOG;
extern SmallInt COMPANYWIZARD_CURRENTPANE;   // -1 before the first pane
extern bool COMPANYWIZARD_CWDROPOUT;         // a pane refused to be left
extern SmallInt COMPANYWIZARD_CURRENTHELPID;
extern HMRuntimeDataHndl COMPANYWIZARD_WIZARDHELPHNDL;  // the help runtime; nil when the help file is missing
extern CWCompanyInfoHndl COMPANYWIZARD_WIZARDCOMPANY;
extern CWItemOptions COMPANYWIZARD_INCOPTIONS;
extern CWItemOptions COMPANYWIZARD_DEDOPTIONS;
extern CWItemOptions COMPANYWIZARD_EMPOPTIONS;
extern CWEmployeeHndl COMPANYWIZARD_WIZARDFIRSTEMP;
extern CWEmployeeHndl COMPANYWIZARD_WIZARDCURRENTEMPLOYEE;  // nil: a new one is being typed
extern bool COMPANYWIZARD_WIZARDCURRENTEMPLOYEEDIRTY;
extern CWDeptHndl COMPANYWIZARD_WIZARDFIRSTDEPT;
extern LongInt COMPANYWIZARD_SELECTEDSTATEID;        // index of the company's state in the tax tables, 0 none
extern SmallInt COMPANYWIZARD_WIZARDSTATESELECTED;   // position in the state pop-up, 0 none
extern SmallInt COMPANYWIZARD_WIZARDPAYPERIODSELECTED;  // 1 Daily .. 5 Monthly, 0 none
extern LongInt COMPANYWIZARD_FEDERALTAXTYPEID;
extern LongInt COMPANYWIZARD_SOCIALSECURITYTAXTYPEID;
extern LongInt COMPANYWIZARD_MEDICARETAXTYPEID;
extern LongInt COMPANYWIZARD_FUTATAXTYPEID;
extern SmallInt COMPANYWIZARD_DEFAULTPAIDON;    // 4
extern bool COMPANYWIZARD_DEFAULTISHOURLY;      // true
extern LongInt COMPANYWIZARD_DEFAULTWAGE;       // cents
extern LongInt COMPANYWIZARD_DEFAULTANNUAL;     // cents
extern ListHandle COMPANYWIZARD_WIZARDLIST;     // the employee list (pane 6)
extern Rect COMPANYWIZARD_WIZARDLISTRECT;

// The accounting-link pane's globals (CompanyWizardLinks.cpp).
struct COARec {
    PStr<90> name;
    SmallInt value;
    COARec** next;
};
using COAHndl = COARec**;
constexpr int kCWAccountChoices = 14;
extern SmallInt COMPANYWIZARD_ACCTLINK;         // link kind; 3 at start, 1 none
extern SmallInt COMPANYWIZARD_CURRENTLINKPANE;  // sub-page 1-4 of pane 99
extern SmallInt COMPANYWIZARD_ACCTSELECTIONS[kCWAccountChoices + 1];  // 1..14; -1 none
extern Str255 COMPANYWIZARD_ACCTNAMES[kCWAccountChoices + 1];        // 1..14
extern COAHndl COMPANYWIZARD_FIRSTCOA;
extern bool COMPANYWIZARD_LINKCHARTVALID;
extern FSSpec COMPANYWIZARD_G_QBLINKSPEC;       // the chart-of-accounts file
extern Str255 COMPANYWIZARD_G_QBCHECKINGACCOUNT;

// ---------------------------------------------------------------------------
// The frame (CompanyWizard.cpp).

// Runs the wizard to its end; companyName becomes the new company's name, or
// empty when the user cancelled. After a build the program's company state
// already describes the new company; the caller opens it.
void OpenNewCompanyWizard(Str255& companyName);
// Takes and handles one event; true when the wizard is finished.
bool COMPANYWIZARD_HANDLEWIZARDDIALOGS();
// Leaves (saves) the current pane and shows pane; 0 only saves.
void COMPANYWIZARD_OPENWIZARDPANE(SmallInt pane);
// Saves the current pane; false when it refused.
bool COMPANYWIZARD_DOWNLOADWIZARDPANE();
// Routes an item above 14 to the current pane's handler.
void COMPANYWIZARD_HANDLEWIZARDPANES(EventRecord* event, DialogItemIndex item);
void COMPANYWIZARD_FORMATWIZARDWINDOW(SmallInt pane);
void COMPANYWIZARD_SETWIZARDTITLE(SmallInt pane);
void COMPANYWIZARD_SETWIZARDPROGRESS(SmallInt pane);
void COMPANYWIZARD_FORMATBASEWIZARDWINDOW();
// Page item n + 14 in the small system font at 10 point.
void COMPANYWIZARD_FORMATDITEMSMALL(SmallInt n);
// Entries 1-8 of the income choices: not selected, offered; entries 1-30 of
// the deduction and employer choices: not selected, not offered; ids,
// amounts and flags 0, titles kept.
void COMPANYWIZARD_CLEARWIZARDOPTIONS();
bool COMPANYWIZARD_CWOKTOCANCEL();
bool COMPANYWIZARD_CWOKTOFINISH();
void COMPANYWIZARD_UPLOADWIZARDPANE();
// Looks up the ids of the four federal taxes (-1 when the tables have none).
void COMPANYWIZARD_FINDFEDERALTAXIDS();

// ---------------------------------------------------------------------------
// The company and item panes (CompanyWizardPages.cpp). Openers: 1 builds the
// page from the records, 0 stores it (and sets COMPANYWIZARD_CWDROPOUT to refuse).
void COMPANYWIZARD_OPENCOMPANYWIZARDPANE(SmallInt mode);
void COMPANYWIZARD_OPENINCOMEPAGE(SmallInt mode);
void COMPANYWIZARD_OPENDEDUCTIONPAGE(SmallInt mode);
void COMPANYWIZARD_OPENCONTRIBUTIONPAGE(SmallInt mode);
void COMPANYWIZARD_HANDLECOMPANYPANE(EventRecord* event, DialogItemIndex item);
void COMPANYWIZARD_HANDLEINCOMEPANE(EventRecord* event, DialogItemIndex item);
void COMPANYWIZARD_HANDLEDEDUCTIONPANE(EventRecord* event, DialogItemIndex item);
void COMPANYWIZARD_HANDLECONTRIBUTIONPANE(EventRecord* event, DialogItemIndex item);
// The default deduction and employer choices of the chosen state.
void COMPANYWIZARD_INITIALIZEDEFAULTS();
// Lets the pop-up menus of the pages go (when the wizard closes).
void COMPANYWIZARD_RELEASEPAGEMENUS();
// Forgets which sub-page the company and item pages show (before they are built).
void COMPANYWIZARD_RESETPAGEMEMORY();
Str255 COMPANYWIZARD_WIZARDGETITEMNAME(SmallInt index, SmallInt kind);
// The older department sub-page of the company page (no caller).
void COMPANYWIZARD_HANDLECOMPANYIDPANE(EventRecord* event, DialogItemIndex item);

// ---------------------------------------------------------------------------
// The employee pane (CompanyWizardEmployees.cpp).
void COMPANYWIZARD_OPENEMPLOYEEPAGE(SmallInt mode);
void COMPANYWIZARD_HANDLEEMPLOYEEPANE(EventRecord* event, DialogItemIndex item);
void COMPANYWIZARD_FILLEMPLOYEEPAGE();
bool COMPANYWIZARD_SAVEEMPLOYEEPAGE(bool complain);
void COMPANYWIZARD_CWADDNEWEMPLOYEE();
CWEmployeeHndl COMPANYWIZARD_RETURNEMPLOYEEHNDL(SmallInt index);
// Annual equivalents of a wage in cents (the older rate page).
LongInt COMPANYWIZARD_CWFIGUREANNUAL(LongInt amount, SmallInt payPeriod, bool hourly);
LongInt COMPANYWIZARD_CWFIGUREFROMANNUAL(LongInt annual, SmallInt payPeriod, bool hourly);
// Releases the employee chain and the departments (at the wizard's end).
void COMPANYWIZARD_DISPOSEEMPLOYEES();

// ---------------------------------------------------------------------------
// The accounting-link pane (CompanyWizardLinks.cpp).
void COMPANYWIZARD_OPENLINKSPAGE(SmallInt mode);
void COMPANYWIZARD_HANDLEQBLINKPANE(EventRecord* event, DialogItemIndex item);
// Appends the chart's bank accounts (or all its accounts when it lists no
// bank account) to menu, read through the links' reader of charts: a chart
// longer than its bound, or one that gives no account, is refused and named
// to the person (false); lines left out are named in a note. False, with
// nothing said, when there is no chart file.
bool COMPANYWIZARD_CWREADQUICKBOOKSCOA(MenuRef menu);
bool COMPANYWIZARD_WIZARDCREATEQBLINKFILE();
void COMPANYWIZARD_WIZARDCREATEQBNETLINK();
void COMPANYWIZARD_WIZARDCREATEQBLINK(SmallInt item, SmallInt kind, LongInt typeWord, const Str255& title);
// The link sub-wizard (pane 99); sub -1 Next, -2 Back.
void COMPANYWIZARD_HANDLELINKPANE(EventRecord* event, DialogItemIndex item);
void COMPANYWIZARD_OPENLINKWIZARDPANE(SmallInt sub);
// Releases the chart of accounts in memory.
// Asks for a chart of accounts file and reads it, with the reader of the
// link kind, into COMPANYWIZARD_FIRSTCOA; the chart is valid when it holds an account.
void COMPANYWIZARD_CWREADINCOA();
void COMPANYWIZARD_DISPOSECOA();

// ---------------------------------------------------------------------------
// The build (CompanyWizardBuild.cpp).
bool COMPANYWIZARD_CWBUILDCOMPANY();
bool COMPANYWIZARD_CWBUILDCOMPANYFILE();
bool COMPANYWIZARD_CWBUILDCOMPANYTREE();
bool COMPANYWIZARD_CWBUILDEMPLOYEEFOLDER();
void COMPANYWIZARD_BUILDFILESFROMOPTIONS();
void COMPANYWIZARD_CONVERTIWRECORD(InstallIncWithHndl node, IncWithRec& rec);
Str255 COMPANYWIZARD_CWCONVERTNAME(const Str255& name);
void COMPANYWIZARD_CWCREATESUTAANDSTATE();
SmallInt COMPANYWIZARD_CWLOOKUPSTATEINDEX(const Str255& abbreviation);
