#include "app/Program.h"
#include "app/InitUtilsRunEnd.h"

#include <cstring>
#include <string>
#include <string_view>

#include "app/GlobalVariables.h"
#include "app/ICSupport.h"
#include "app/InitUtils.h"
#include "app/NewPrefsPasswords.h"
#include "app/MainLoops.h"
#include "payrun/V17Wizard.h"
#include "app/MainLoopsRights.h"
#include "app/MainMenus.h"
#include "app/MendsHeldForLogin.h"
#include "app/Modulator.h"
#include "app/NewPrefs.h"
#include "app/NewPrefsDialog.h"
#include "app/NewPrefsStorage.h"
#include "app/ProgramSupport.h"
#include "app/SealedPutBack.h"
#include "app/Scripting.h"
#include "app/ToolbarSupport.h"
#include "app/WebSupport.h"
#include "benefits/LoanManager.h"
#include "calc/JobCosting.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "company/EditCompInfoSwitch.h"
#include "company/LotsOfEmps.h"
#include "company/MultiMainDLogs.h"
#include "company/MultiMainDLogsLogin.h"
#include "hr/Reminders.h"
#include "layout/Setup.h"
#include "layout/TemplateFiles.h"
#include "company/BackupRestore.h"
#include "ledgers/ACHSupport.h"
#include "ledgers/Payments.h"
#include "links/CompanyRequests.h"
#include "links/QuickBooksLink.h"
#include "payrun/PrintRunNotes.h"
#include "payrun/ProcessPayrollHours.h"
#include "payrun/QueueUtils.h"
#include "payrun/SetPrintUnit.h"
#include "payrun/V17WizardCheckView.h"
#include "platform/AlertUpdates.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/StopSignals.h"
#include "reports/framework/ReportCriteria.h"
#include "reports/framework/ReportGlobals.h"
#include "reports/framework/P7Reports.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "taxtables/RivodadiSupportMenus.h"
#include "taxtables/RivodadiSupportOpen.h"
#include "taxtables/TaxServerRuntime.h"
#include "timecards/ImportEmployees.h"
#include "ui/HMHelpManager.h"
#include "ui/CheckNumbers.h"
#include "ui/MyIconUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kOvertimeMenus[2] = {141, 142};
constexpr SmallInt kFirstLinkMenu = 15009;
constexpr SmallInt kInternetMenu = 16000;
constexpr SmallInt kPurchasesMenu = 16001;
constexpr SmallInt kHelpMenu = 167;
constexpr EventMask kUpdateAndActivateEvents = 0x0140;

// The start-up refused the run: true when the caller must stop at once.
bool Ended() { return initutils::RunEnded(); }

bool PrefFlag(SmallInt bit) { return CARBONSUPPORT_BTST(TheDefaults().prefFlags, bit); }
bool PrefFlag2(SmallInt bit) { return CARBONSUPPORT_BTST(TheDefaults().prefFlags2, bit); }

// A menu of the resources as a hierarchical menu; nil when it does not exist.
MenuRef InsertSubmenu(SmallInt id) {
    MenuRef menu = GetMenu(id);
    if (menu) InsertMenu(menu, -1);
    return menu;
}

// A menu of the resources appended to the menu bar; nil when it does not exist.
MenuRef AppendMenu(SmallInt id) {
    MenuRef menu = GetMenu(id);
    if (menu) InsertMenu(menu, 0);
    return menu;
}

// The start-up after the program initialisation; false when the run ended.
bool StartUp(GrafPtr basePort) {
    // An accounting program's hand-off file named the company: its chart of
    // accounts changes the accounting links, so it is read only after a
    // login that may change them (and kept until one does).
    const Str255 handOff = GLOBALVARIABLES_G_TAXCONFIGSTRING;
    GLOBALVARIABLES_G_TAXCONFIGSTRING = Str255();

    CacheReports();
    TOOLBARSUPPORT_INITIALIZETOOLBAR();
    if (!MAINLOOPS_LOADSUPPLPREFS()) {
        initutils::EndRun();
        return false;
    }
    CHECKOFFMENUS();

    // The splash has shown the loading; it goes before the program asks
    // for anything, so no dialog stands in front of it.
    if (NEWTYPES_THEOPENINGDIALOG) {
        DisposeDialog(NEWTYPES_THEOPENINGDIALOG);
        NEWTYPES_THEOPENINGDIALOG = nullptr;
    }

    // The program's own login; a refusal ends the run without saving (three
    // wrong passwords or settings nobody can sign in with end with a status
    // of their own, a cancel as a normal end).
    if (!GetP7Password()) {
        initutils::EndRun(LoginRefused() ? initutils::kExitLoginRefused : 0);
        return false;
    }
    // Damage the opening of the company found is mended now, by a login
    // that may change the books (the time-card login changes only time
    // cards: the mends wait for another login's start).
    if (!GLOBALVARIABLES_SECONDARYSEC.signedIn) {
        GLOBALVARIABLES_MENDSHELDFORLOGIN = false;
        // Files of the books whose seal does not match come first: a file
        // put back is whole before anything is checked against it.
        sealedputback::OfferToPutBack(mainloops::CommandAllowed(kFileMenu, kFileMenuRestoreItem));
        achsupport::CheckWaitingTransmitFiles();
        checknumbers::KeepHeldCounter();
        printrunnotes::AfterInterruptedRun();
    }
    // What the opening of the company before the login was told to keep
    // is kept now, for a login whose rights allow it.
    initutils::RecordAgreementAfterLogin();
    editcompinfo::AfterStartUpLogin();
    // Tax tables of a previous year end the run here (the updater offered
    // to a login with full access alone); an updater owed is started for it.
    if (!rivodadisupport::AfterLogin()) {
        initutils::EndRun(initutils::kExitNoTaxTables);
        return false;
    }
    CARBONSUPPORT_INITIALIZECARBONSUPPORT(0);
    std::string handOffEIN;
    if (!handOff.empty() && links::HandOffEIN(handOff, handOffEIN) &&
        mainloops::DoorAllowed(mainloops::Door::AccountingLinkSetup))
        QBReadCOA(handOff);
    // What the opening of the company left to a person's choice.
    achsupport::AskLateFileQuestion(mainloops::CommandAllowed(kFileMenu, kFileMenuLateDirectDepositItem));

    JOBCOSTING_JOBREPORTPOPUP = InsertSubmenu(kJobReportPopupMenu);
    if (JOBCOSTING_JOBREPORTPOPUP) CheckMenuItem(JOBCOSTING_JOBREPORTPOPUP, 1, true);
    for (int k = 0; k < 2; ++k) DISKUTILS_OTMENUS[k] = InsertSubmenu(kOvertimeMenus[k]);

    SETUP_SINITIALIZE(true, 0, FSSpec{});
    NewPrefsIO(true, true);
    newprefs::KeepSharedSettings();
    IMPORTEMPLOYEES_IMPORTFAFILE();
    SETUPFONTSIZE();

    // The check form named by the defaults, unless it is exactly "NO FILE".
    if (Str255(TheDefaults().fileNames[kFileCheckForm]).bytes() != std::string_view(kNoCheckFormName))
        ReadTemplateFile(Str255(TheDefaults().fileNames[kFileCheckForm]), GLOBALVARIABLES_ALTVREFS[4]);

    JOBCOSTING_DLJOBLIST();
    DONEWOPEN();
    if (Ended()) return false;
    SetPort(basePort);

    if (GLOBALVARIABLES_FIRSTMODULE) MODULATOR_RUNAUTOMODULE(kHookStartUp);

    GLOBALVARIABLES_BROVIKMENU =
        GLOBALVARIABLES_MENULINKTO >= 1 ? AppendMenu(SmallInt(kFirstLinkMenu + GLOBALVARIABLES_MENULINKTO)) : nullptr;
    GLOBALVARIABLES_INTERNETMENU = ICSUPPORT_LAUNCHINTERNETASSISTANT() ? AppendMenu(kInternetMenu) : nullptr;
    GLOBALVARIABLES_PURCHASESMENU = AppendMenu(kPurchasesMenu);
    if (CARBONSUPPORT_G_IMRUNNINGUNDEROSX) {
        GLOBALVARIABLES_G_HELPMENU = AppendMenu(kHelpMenu);
    } else {
        GLOBALVARIABLES_G_HELPMENU = nullptr;
        ADDTOHELPMENUOS9();
    }
    DrawMenuBar();

    // The reminders due are the employees' dates: shown to a login that may
    // open them from the Activities menu.
    if (mainloops::CommandAllowed(kActivitiesMenuNumber, kActivitiesRemindersDueItem)) REMINDERS_CHECKREMINDERS(false);
    LOTSOFEMPS_SETUPLOTSOFEMPS(true, true);
    if (APPLEEVENTSVALID()) {
        MAINMENUS_SETUPAPPLEEVENTS();
        WEBSUPPORT_INSTALLWEBSUPPORTAES();
    }

    // Windows drawn during the start-up are brought up to date.
    EventRecord event{};
    while (WaitNextEvent(kUpdateAndActivateEvents, &event, 0, nullptr)) DotheUpdate(event);

    InitCursor();
    INITFLOATINGWINDOW();
    MAINMENUS_LOADDOCUMENTATIONMENU(true);
    MAINMENUS_LOADDOCUMENTATIONMENU(false);
    V17WIZARD_G_V17PPWIZLASTCELL = Cell{-1, -1};

    FInfo info{};
    GLOBALVARIABLES_THEERR = CARBONSUPPORT_MFGETFINFO(Str255(kReportQueueName), CARBONSUPPORT_ORIGINALVOLUME,
                                                      GLOBALVARIABLES_ALTVREFS[0], &info);
    if (GLOBALVARIABLES_THEERR == noErr)
        utilities::NoteMessage("You have reports waiting in the queue from a previous payroll session.  Select \"Print/View Report "
             "Queue\" from the File Menu to see these reports.");

    if (!PrefFlag(pfNoPaymentInquiry)) PAYMENTS_PAYMENTINQUIRY(false);
    if (!PrefFlag2(pf2NoUpdateCheck)) CHECKFORAUTOUPDATE();

    GLOBALVARIABLES_PAYPERIODENDING = 0;
    PROCESSPAYROLL_DISPOSEPAIDHOLIDAYS();
    EDITCOMPINFO_G_PPWIZARD_LASTROWSELECTED = -1;
    GLOBALVARIABLES_G_GLOBALTEXTFILELINK = newprefs::TextFileCreatorOf(GLOBALVARIABLES_G_EXTERNALTEXTAPP.choice);

    NEWPREFS_CHECKUPDATEDHOLIDAYPREFS();
    // The older calculator's table items, for items computed by code.
    taxserver::StartOlderCalculator();
    RIVODADISUPPORT_CONVERTTONEWRIVODADI();
    InitCursor();

    GLOBALVARIABLES_G_SCRIPTINGON = false;
    GLOBALVARIABLES_G_SCRIPTINGOVERWRITE = true;
    GLOBALVARIABLES_G_SCRIPTINGPRINTCHECKS = false;
    GLOBALVARIABLES_G_SCRIPTINGPRINTTITLE = Str255();
    RIVODADISUPPORT_G_STORERUNNING = false;
    GLOBALVARIABLES_G_PRINTINGREPORTSFROMV17WIZARD = false;

    V17WIZARD_OPENV17WIZARD();
    SCRIPTING_CHECKSCRIPTING();
    return true;
}

// One turn of the main loop after each event: the plug-ins may veto a quit,
// then the report bundles at closing have the last word.
void AfterEvent() {
    if (GLOBALVARIABLES_DONEFLAG && GLOBALVARIABLES_FIRSTMODULE) {
        if (MODULATOR_RUNAUTOMODULE(kHookQuit) == -1) GLOBALVARIABLES_DONEFLAG = false;
    }
    if (GLOBALVARIABLES_DONEFLAG) GLOBALVARIABLES_DONEFLAG = PRINTCLOSINGBUNDLES();
}

// ^C or SIGTERM asked the program to stop: at this safe point (no posting
// is in progress) the run ends as a quit ends it, without the quit's
// questions: the open period's transmit file is completed, then the normal
// shutdown writes the day's backup and the program defaults back.
bool StopAtSafePoint() {
    if (!platform::StopRequested()) return false;
    // The shutdown's own questions (none is asked, but an alert may say
    // something) wait for their answer again.
    platform::BeginStopShutdown();
    PAYROLLVARIABLES_CONSOLEWRITE(Str255("The program was asked to stop (signal " +
                                         std::to_string(platform::StopSignal()) + "); it ends with its normal shutdown"));
    ACHSUPPORT_ACHSHUTDOWN(false);
    GLOBALVARIABLES_DONEFLAG = true;
    return true;
}

// What the shutdown's writing of the program defaults gave (noErr before it ran).
OSErr gDefaultsSaved = noErr;
void ResetProgramModule() { gDefaultsSaved = noErr; }
const GlobalReset kResetProgram(&ResetProgramModule);

void ShutDown() {
    // A start wizard still shown goes, and the company window's menu bar
    // comes back to be released with the rest.
    V17WIZARD_CLOSEV17WIZARD();
    RIVODADISUPPORT_SHUTDOWNRIVODADI();
    TAXSERVERRUNTIME_SHUTDOWNTAXSERVER();
    TOOLBARSUPPORT_SHUTDOWNTOOLBAR();
    KillReportsCache();
    ICSUPPORT_KILLINTERNETASSISTANT();
    // The day's backup when checks were printed, and the backup an earlier
    // run left unfinished.
    const bool owed = GLOBALVARIABLES_THEDEFAULTS &&
                      backuprestore::BackupOwed(Str255(TheDefaults().fileNames[kFileCompany]));
    if ((GLOBALVARIABLES_PRINTED && PrefFlag(pfBackupAtQuit)) || owed) initutils::CompanyChoiceHooks().backupRecords();
    const OSErr defaultsErr = WriteDefaults(true);
    const OSErr linksErr = NewPrefsIO(false, true);
    gDefaultsSaved = defaultsErr != noErr ? defaultsErr : linksErr;
    // Settings saved whole are kept as the copy a damaged file can be put back from.
    if (gDefaultsSaved == noErr) newprefs::KeepPayDefaultsBackup();
    DEEPSIXHANDLES();
}

}  // namespace

void SetStartUpState() {
    GLOBALVARIABLES_DONEFLAG = false;
    GLOBALVARIABLES_MENDSHELDFORLOGIN = true;
    GLOBALVARIABLES_ISOPEN = false;
    GLOBALVARIABLES_DIRTY = false;
    GLOBALVARIABLES_WASNEW = false;
    GLOBALVARIABLES_ISSALARY = false;
    GLOBALVARIABLES_CHANGEDTOYEAR = false;
    GLOBALVARIABLES_CHANGEDINEDIT = false;
    GLOBALVARIABLES_STUFFINQUEUE = false;
    GLOBALVARIABLES_PRINTTEXT = false;
    GLOBALVARIABLES_PRINTED = false;
    GLOBALVARIABLES_USEPP = true;
    GLOBALVARIABLES_NUMINQUEUE = 0;
    GLOBALVARIABLES_REFNUM = 0;
    GLOBALVARIABLES_WHICHREPORTS = 0;
    GLOBALVARIABLES_THEBONUS = 0.0;
    GLOBALVARIABLES_G_OVERRIDEDDSETTING = false;
    GLOBALVARIABLES_G_UPDATESPECIAL = false;
    GLOBALVARIABLES_G_SPECIALUPDATERGN = nullptr;
    GLOBALVARIABLES_G_SPECIALUPDATEBOTTOMLINE = 32000;
    GLOBALVARIABLES_G_EMPLOYEEACHDATA = nullptr;
    GLOBALVARIABLES_G_ACH_FILECOUNT = 1;
    NEWPREFS_AUTOLINK = false;
    NEWPREFS_QUICKLINK = false;
    NEWPREFS_LINKTO = 3;
    // Characters 2 to 6 of the link target's name.
    std::memset(NEWPREFS_LINKTOACCOUNT.name.text + 1, 0, 5);
    // The pay-run queue's start values. (NEWPREFS_FIRSTZARBNUMBER starts at
    // -1 with the journal exports.)
    QUEUEUTILS_REASSNUM = false;
    QUEUEUTILS_REASSDATE = false;
    {
        unsigned long now = 0;
        GetDateTime(&now);
        QUEUEUTILS_QNEWDATE = LongWord(now);
    }
    QUEUEUTILS_QNEWNUM = 1000;
    GLOBALVARIABLES_FIRSTPAYCHANGE = nullptr;
    GLOBALVARIABLES_FIRSTMODULE = nullptr;
    GLOBALVARIABLES_MAINBLOCK = nullptr;
    GLOBALVARIABLES_FIRSTAUTOMODULEINMEM = nullptr;
    GLOBALVARIABLES_FIRSTTEMPLATE = nullptr;
    JOBCOSTING_FIRSTJOB = nullptr;
    GLOBALVARIABLES_FIRSTFOLDER = nullptr;
    GLOBALVARIABLES_FIRSTLIABILITY = nullptr;
    GLOBALVARIABLES_FIRSTMODULEINMEM = nullptr;
    GLOBALVARIABLES_V10FIRSTSTATE = nullptr;
    NEWTYPES_THEOPENINGDIALOG = nullptr;
    GLOBALVARIABLES_EZWINDOW = nullptr;
    GLOBALVARIABLES_EZEMPLIST = nullptr;
    GLOBALVARIABLES_CURRENTCOMPANY = nullptr;
    DISKUTILS_CURRENTOT = nullptr;
    GLOBALVARIABLES_G_VERSION10COMPINFO = nullptr;
    GLOBALVARIABLES_EFIELDSETUP = nullptr;
    GLOBALVARIABLES_CURRENTEFIELDS = nullptr;
    DISKUTILS_G_V14HRDATA = nullptr;
    GLOBALVARIABLES_G_ADDITEMINPPDLOG = nullptr;
    GLOBALVARIABLES_G_ADDITEMINPPLIST = nullptr;
    GLOBALVARIABLES_G_FIRSTREPORTCACHE = nullptr;
    // The layout designer's page size keeps its module's start (3.5 inches),
    // which its windows draw with until a layout gives its own; the main
    // window keeps no list of employee lists (GLOBALVARIABLES_EZLISTLIST).
    GLOBALVARIABLES_G_WAGESCHANGED = false;
    GLOBALVARIABLES_G_ALREADYASKEDFORCHECKDATES = false;
    GLOBALVARIABLES_IMREPRINTINGACHECK = false;
    GLOBALVARIABLES_BYPASSPRINTDLOG = false;
    MULTIMAINDLOGS_IMPORTFROMTC = false;
    MULTIMAINDLOGS_IMPORTTCFROMQB = false;
    SETPRINTUNIT_JUSTENTER = false;
    SETPRINTUNIT_SHOWDATEDLOG = true;
    // MULTIMAINDLOGS_PPSELECTNONE, which nothing in this version reads, is not kept.
    GLOBALVARIABLES_G_EMPLOYEEEMAIL = Str255();
    GLOBALVARIABLES_G_TAXCONFIGSTRING = Str255();
    GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE = 1;
}

OSErr DefaultsSaveResult() { return gDefaultsSaved; }

std::string ClosingLine() {
    if (gDefaultsSaved == noErr) return "The run ended normally; the program defaults were written back.";
    return "The run ended, but the program defaults could not all be written back (error " +
           std::to_string(gDefaultsSaved) + "); the diagnostic log says what was not saved.";
}

int RunPayroll() {
    // ^C and SIGTERM end the run at its next safe point, not in the middle of a posting.
    const platform::StopSignalsCaught stopSignals;
    CHECKCARBONLIB();
    if (Ended()) return 1;
    // The quick-help viewer of the main window goes with the run, however it ends.
    struct MainHelpGoes {
        ~MainHelpGoes() { HMHELPMANAGER_HMSHUTDOWN(UPDATEER_G_HMMAINHELPDATA); }
    } mainHelpGoes;
    GLOBALVARIABLES_G_PVERSHNDL = nullptr;
    GRABVERSIONINFO();
    PAYROLLVARIABLES_INITCONSOLELOGFILE();

    SetStartUpState();
    LOANMANAGER_INITLOANMANAGER();
    REPORTUTILS_RESETCRITERIA();

    GrafPtr basePort = nullptr;
    GetPort(&basePort);

    MAINMENUS_NEWMSETUP();
    MYICONUTILS_INITIALIZEICONS();
    // An alert lets the windows behind it finish drawing first.
    platform::SetAlertUpdateDrawer(&DotheUpdate);

    CARBONSUPPORT_G_IMRUNNINGUNDEROSX = CARBONSUPPORT_RUNNINGUNDEROSX();
    GLOBALVARIABLES_G_TAXCONFIGSTRING = Str255();
    GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE = 1;

    // A stop asked for (^C, SIGTERM) while a modal loop waits ends that loop
    // (platform::StopInModalWait): before the start-up has opened the company
    // the run ends as the company choice's Quit ends it (nothing to write
    // back); after it, at the safe point of the main loop, with the normal
    // shutdown.
    bool started = false;
    try {
        INITUTILS_INITIALIZE();
        if (Ended()) return 1;
        if (!StartUp(basePort)) return 1;
        started = true;

        // A script that ended with "quit" goes straight to the normal shutdown.
        if (!scripting::QuitRequested() && !StopAtSafePoint()) {
            do {
                MAINLOOPS_NEWMAIN();
                AfterEvent();
            } while (!GLOBALVARIABLES_DONEFLAG && !StopAtSafePoint());
        }
    } catch (const platform::StopInModalWait&) {
        if (!started) {
            platform::BeginStopShutdown();
            PAYROLLVARIABLES_CONSOLEWRITE(Str255("The program was asked to stop (signal " +
                                                 std::to_string(platform::StopSignal()) +
                                                 ") before a company was opened; it ends without writing anything"));
            initutils::EndRun();
            return 1;
        }
        StopAtSafePoint();
    }

    ShutDown();
    return 0;
}
