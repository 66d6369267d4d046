// The menu bar and the menu commands of the main program: the menu bar's
// set-up, the dispatch of a menu choice, the handlers of the main menus and
// the outlines of the size menu.
#pragma once

#include "app/GlobalVariables.h"
#include "platform/AppleEvents.h"
#include "platform/Events.h"
#include "platform/MacTypes.h"
#include "platform/Menus.h"

constexpr SmallInt kAppleMenu = 15000;
constexpr SmallInt kFileMenu = 15001;
constexpr SmallInt kEditMenu = 15002;
constexpr SmallInt kUtilitiesMenu = 15004;
constexpr SmallInt kFontMenu = 15005;
constexpr SmallInt kSizeMenu = 15006;
constexpr SmallInt kProcessMenu = 15007;
constexpr SmallInt kReportsMenu = 15008;
constexpr SmallInt kPayHistoryMenu = 15009;
constexpr SmallInt kQuitItem = 20;
// Reports > Print Report… and Activities > Show Reminders Due.
constexpr SmallInt kReportsPrintItem = 7;
constexpr SmallInt kActivitiesMenuNumber = 15003, kActivitiesRemindersDueItem = 6;
// File > Create Direct Deposit File… (the late file of a payroll date's deposits).
constexpr SmallInt kFileMenuLateDirectDepositItem = 16;
// File > Restore… (puts files of the books back from a backup).
constexpr SmallInt kFileMenuRestoreItem = 19;
// Edit > Bonus Tax Rates… (the flat rates of bonus wages of the employee shown,
// or of the new-employee settings).
constexpr SmallInt kEditBonusTaxRatesItem = 15;
// The list submenus: companies, check forms, registers; the first item of
// each that names a file (the items above it are commands).
constexpr SmallInt kCompanyMenu = 68;
constexpr SmallInt kCheckFormMenu = 79;
constexpr SmallInt kRegisterMenu = 73;
constexpr SmallInt kFirstCompanyItem = 5;
constexpr SmallInt kFirstCheckFormItem = 1;
constexpr SmallInt kFirstRegisterItem = 7;
// Entries of GLOBALVARIABLES_NEWP7MENUS.
enum : int {
    kUtilitiesSlot = 4,
    kFontSlot = 5,
    kSizeSlot = 6,
    kCompanySlot = 7,
    kCheckFormSlot = 8,
    kRegisterSlot = 9,
    kUnusedSlot = 10,
    kProcessSlot = 11,
    kReportsSlot = 12,
    kPayHistorySlot = 13,
    kEmployeeListsPopupSlot = 14,
    kEmployeeListsSlot = 19,  // of GLOBALVARIABLES_P7MENUS
};
// The size menu: items 1 to 5 stand for these sizes, item 7 for any other.
constexpr SmallInt kMenuSizes[] = {7, 9, 10, 12, 14};
constexpr SmallInt kOtherSizeItem = 7;
// Stop alert of a Quit while checks wait in the payroll queue: button 2 keeps the program running.
constexpr SmallInt kChecksInQueueAlert = 1017;
constexpr SmallInt kKeepRunningButton = 2;

// The two documentation submenus (83 and 84); nil until the menu bar is built.
extern MenuRef MAINMENUS_G_USERMANUALMENU;
extern MenuRef MAINMENUS_G_USERMANUALMENU2;

// Items first to last of menu are checked when their text equals name
// (ignoring case and diacritical marks); with unmarkOthers every other item
// of them loses its check mark. Nothing happens for a nil menu.
void MarkMenuItemsNamed(MenuRef menu, SmallInt first, const Str255& name, bool unmarkOthers);

// Builds the menu bar from the menu resources: GLOBALVARIABLES_NEWP7MENUS
// entries 0-6 menus 15000-15006 (Apple, File and Edit in the bar), 7-9 the
// submenus 68, 79 and 73, 10 nil, 11-13 menus 15007-15009, 14 the submenu
// 13501; GLOBALVARIABLES_P7MENUS entry 19 the submenu 13500; the Font menu
// holds the installed fonts; the documentation submenus 83 and 84. Called
// once at start-up, before the list menus are filled.
void MAINMENUS_NEWMSETUP();
// Runs a menu choice (menu id in the high word, item in the low word; 0: none).
void MAINMENUS_DONEWCOMMAND(long menuResult, const EventRecord& event);
// One handler per menu, given the item number.
void MAINMENUS_HANDLEAPPLE(SmallInt item);
// Item 20 (Quit) sets GLOBALVARIABLES_DONEFLAG unless the current tab or the
// user keeps the program running.
void MAINMENUS_HANDLEFILE(SmallInt item);
// The File menu's commands other than Quit (MAINMENUS_HANDLEFILE hands them on).
void HandleFileMenuCommand(SmallInt item);
void MAINMENUS_HANDLEEDIT(SmallInt item);
void MAINMENUS_HANDLEACTIVITIESMENU(SmallInt item);
// The menu of the other accounting programs (15017): item 1 opens the send/post set-up.
void MAINMENUS_HANDLEOTHERACCTMENU(SmallInt item);
// The menus of the accounting links 1 to 7 (15010 to 15016): item 1 opens the
// account designation dialog (the old K7 menu 15013: its column set-up, item 2
// its posting), item 3 (15013: item 4) starts the linked program.
void MAINMENUS_HANDLEBROVIKMENU(SmallInt item);
void MAINMENUS_HANDLEK7MENU(SmallInt item);
void MAINMENUS_HANDLEQUICKBOOKSMENU(SmallInt item);
void MAINMENUS_HANDLEOLDK7MENU(SmallInt item);
void MAINMENUS_HANDLEQUICKENMENU(SmallInt item);
void MAINMENUS_HANDLEBIGBUSINESSMENU(SmallInt item);
void MAINMENUS_HANDLEZARBMENU(SmallInt item);
void MAINMENUS_HANDLEUTILITIES(SmallInt item);
void MAINMENUS_HANDLEPROCESS(SmallInt item);
void MAINMENUS_HANDLEREPORTS(SmallInt item);
void MAINMENUS_HANDLEEDITYTDS(SmallInt item);
void MAINMENUS_HANDLEWIZARDFILE(SmallInt item);
void MAINMENUS_HANDLEWIZARDPPFILE(SmallInt item);
// The check state that the Pay History tab puts aside while it is open.
struct YTDRecinMem;
extern YTDRecinMem** MAINMENUS_SAVEDFIRSTYTD;
extern bool MAINMENUS_SAVEDQUICKCALC;
extern bool MAINMENUS_SAVEDPROCESSDIRTY;
extern LongWord MAINMENUS_SAVEDTODAYSDATE;
extern LongInt MAINMENUS_SAVEDCHECKNUMBER;

// ---- Apple events ------------------------------------------------------------
// Installs the handlers of the open-application, open-documents, print,
// quit and preferences events.
void MAINMENUS_SETUPAPPLEEVENTS();
// Hands a high-level event to the Apple event dispatch (result in GLOBALVARIABLES_THEERR).
void MAINMENUS_DOHIGHLEVELEVENT(const EventRecord& event);
// The handlers (event, reply, refcon), each returning its result code.
OSErr MAINMENUS_HANDLEOAPP(const AppleEvent* event, AppleEvent* reply, long refcon);
OSErr MAINMENUS_HANDLEODOC(const AppleEvent* event, AppleEvent* reply, long refcon);
OSErr MAINMENUS_HANDLEPDOC(const AppleEvent* event, AppleEvent* reply, long refcon);
OSErr MAINMENUS_HANDLEQUIT(const AppleEvent* event, AppleEvent* reply, long refcon);
OSErr MAINMENUS_HANDLEAEPREFS(const AppleEvent* event, AppleEvent* reply, long refcon);
// Not installed; does nothing and returns 0.
OSErr MAINMENUS_HANDLESCREENCHANGE(const AppleEvent* event, AppleEvent* reply, long refcon);
// 0 when the handler has read every parameter of the event, else errAEEventNotHandled.
SmallInt MAINMENUS_MYGOTREQUIREDPARAMS(const AppleEvent& event);
// A chart-of-accounts hand-off file of the accounting program: type 'DivA'
// or 'TEXT' with creator 'QB40'.
bool MAINMENUS_VALIDAEFILE(const FInfo& info);
// Shows in outline style the items of the size menu whose size the report
// font has as a real size (items 1-5; item 7 for 11 points), the others plain.
void MAINMENUS_ADJUSTP7SIZEMENU();

// ---- The updater hand-off and the opening of documents ------------------------------------
// The updater is a program of its own, started through the platform's program
// launcher by its signature; the hand-off file tells it where the program's
// folders are and which build of each component is installed.
constexpr OSType kUpdaterSignature = FourCC("ZUpd");
inline constexpr const char* kUpdaterName = "Zeruvu Updater";
inline constexpr const char* kUpdateConfigName = "payrollupdateconfig.ini";
inline constexpr const char* kProgramFileName = "Zeruvu Varezev";
inline constexpr const char* kTimeCardProgramName = "Zeruvu Time Clock";
inline constexpr const char* kFormsProgramPackage = "Zavurozar.app";
inline constexpr const char* kFormsProgramResources = "Zavurozar.rsrc";
// Writes the hand-off file into the Cleanup At Startup folder; false (the
// user told why) when it could not be written whole.
bool MAINMENUS_WRITEUPDATECONFIGFILE();
// Writes the hand-off file and starts the updater; true when it was started.
// A failure is told; tellWritten: the hand-off written and where is told too
// (a command the person gave, not an offer at the start, where the updater
// coming up is the answer).
bool LaunchUpdater(bool tellWritten = false);
// The builds of the resource file, the program's own resources, the help
// file and the tax table (100 for one whose version is missing).
void MAINMENUS_GETANCILLARYBUILDS(LongInt& build1, LongInt& build2, LongInt& build3, LongInt& taxBuild);
// The time-card program's build beside the program (100 when it or its
// version is missing); withApp tells whether its ".app" name was found.
SmallInt MAINMENUS_GETTIMECARDBUILD(FSSpec& spec, bool& withApp);
// The older forms program's build (-1 when the newer one is installed or the
// older one or its version is missing).
SmallInt MAINMENUS_GETZAVUROZARBUILD(const FSSpec& spec);
// Opens a document (a regular file; never a folder) in the program the
// system associates with it; the opener's status.
OSErr PopFinderItem(const FSSpec& spec);

// ---- The report font and size, Internet, purchases and documentation menus -----------------
// Font (15005): the item becomes the report font name and is marked.
void MAINMENUS_HANDLEFONT(SmallInt item);
// Size (15006): items 1-5 are 7, 9, 10, 12 and 14 points; item 7 asks for
// another size, marked as "Other… [size]" when it is none of those.
void MAINMENUS_HANDLESIZE(SmallInt item);
// Internet (16000): 1 the updater (the updates page when it cannot start), 2
// webcasts, 4 payroll reports, 5 support; a page that cannot be opened is told.
void MAINMENUS_HANDLEINTERNETMENU(SmallInt item);
// Purchases (16001): 1 and 2 support, 3 the W-2 electronic-filing service.
void MAINMENUS_HANDLEPURCHASESMENU(SmallInt item);
// The maker's web pages that the Help, Internet and purchases menus and the
// start wizard lead to.
enum class MakerPage { Home, Updates, Support, SupportMail, SupportQuestions, Documentation, EFiling };
// Opens one in the user's browser (the mail one in the mail program); when
// it cannot be opened and tell is set, the user is told. The opener's status.
LongInt MAINMENUS_OPENMAKERPAGE(MakerPage page, bool tell);
// Fills menu 83 (primary) or 84 with the files of "Documentation Folder" or
// "Help Documentation Folder" beside the program (as plain item texts), or
// the disabled item "Documentation folder missing".
void MAINMENUS_LOADDOCUMENTATIONMENU(bool primary);
// Opens the document of that item, inside its documentation folder only.
void MAINMENUS_HANDLEHELPMENU(SmallInt item, bool primary);
// The help-videos submenus: no videos folder is read, so never one of them.
bool MAINMENUS_CHECKVIDEOSMENU(SmallInt menuID, SmallInt item);
// Modules (74): runs the module file the item names, from the plug-ins folder
// only, with the main window hidden; a module that reports a change marks the
// tab changed.
void MAINMENUS_HANDLEMODULES(SmallInt item);
// Runs one module file of the plug-ins folder; true when it reports that it
// changed the employee. A file without code is told (alert 1239).
bool MAINMENUS_RUNMODULE(const FSSpec& spec);
// Check forms (79): the item becomes the company's and the defaults' check
// form, which is loaded for printing.
void MAINMENUS_HANDLECHECKFORMS(SmallInt item);
