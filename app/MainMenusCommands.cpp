// The menu commands of the main program: the dispatch of a menu choice to its
// menu's handler, and the handlers of the Apple, File (all but Quit), Edit,
// Activities, Utilities, Process, Reports and pay-history editing menus and of
// the two File menus of the wizards.
#include <string>

#include "app/MainLoops.h"
#include "app/MainLoopsRights.h"
#include "app/ICSupport.h"
#include "app/MainMenus.h"
#include "app/NewPrefsStorage.h"
#include "app/Searcher.h"
#include "app/TEditor.h"
#include "app/ToolbarSupport.h"
#include "calc/ErrorChecker.h"
#include "company/BackupRestore.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfoScreen.h"
#include "company/MultiMainDLogs.h"
#include "hr/Appraiser.h"
#include "hr/HumanResources.h"
#include "hr/Reminders.h"
#include "hr/RemindersCalendar.h"
#include "hr/ToDoList.h"
#include "items/V95Utilities.h"
#include "app/InitUtils.h"
#include "layout/SetupLoops.h"
#include "layout/V8MiscUtils.h"
#include "ledgers/ACHSupport.h"
#include "ledgers/LiabilityRegs.h"
#include "ledgers/NewEditYTD.h"
#include "ledgers/Payments.h"
#include "ledgers/V11Utilities.h"
#include "ledgers/V9CheckRoutines.h"
#include "ledgers/YearCloser.h"
#include "links/BrovikLink.h"
#include "links/DesignateAccounts.h"
#include "links/ExportSetup.h"
#include "links/K7Export.h"
#include "payrun/ProcessPayroll.h"
#include "payrun/ProcessPayrollHours.h"
#include "payrun/PrintQueueUnit.h"
#include "payrun/ProcessPayrollAuto.h"
#include "payrun/V17Wizard.h"
#include "payrun/V8MiscUtils.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Scrap.h"
#include "platform/TextEdit.h"
#include "platform/TextUndo.h"
#include "platform/Windows.h"
#include "reports/framework/P7Reports.h"
#include "reports/framework/ReportQueue.h"
#include "timecards/RemoteTC.h"
#include "timecards/TCUtils.h"
#include "timecards/TimeCard.h"
#include "timecards/V8MiscUtilsCards.h"
#include "storage/CarbonSupport.h"
#include "taxtables/TaxMaster.h"
#include "timecards/ImportEmployees.h"
#include "ui/HMHelpManager.h"
#include "ui/MyIconUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"

namespace {

// Menus of the menu bar that are not in MainMenus.h.
constexpr SmallInt kActivitiesMenu = 15003;
constexpr SmallInt kModulesMenu = 74;
constexpr SmallInt kManualsMenu = 83;
constexpr SmallInt kHelpDocumentsMenu = 84;
constexpr SmallInt kHelpMenu = 167;
constexpr SmallInt kFirstLinkMenu = 15010;
constexpr SmallInt kLastLinkMenu = 15017;
constexpr SmallInt kInternetMenu = 16000;
constexpr SmallInt kPurchasesMenu = 16001;
constexpr SmallInt kWizardPayrollFileMenu = 9097;
constexpr SmallInt kWizardFileMenu = 9099;

// The Save icon of the Employees tab.
constexpr SmallInt kSaveIcon = 1005;
// The check area of a check tab (local coordinates): from x 195 to the
// port's right less 16, from y 144 to the bottom.
constexpr SmallInt kCheckAreaLeft = 195;
constexpr SmallInt kCheckAreaTop = 144;
constexpr SmallInt kScrollBarWidth = 16;

SmallInt Mode() { return GLOBALVARIABLES_G_CURRENTMODE; }

// The layout editor on the current check form (the defaults' check form in the check-forms folder).
void EditCurrentCheckForm() {
    FSSpec spec{};
    spec.parID = GLOBALVARIABLES_ALTVREFS[4];
    if (GLOBALVARIABLES_THEDEFAULTS) spec.name = Str63(Str255(TheDefaults().fileNames[kFileCheckForm]));
    SETUPLOOPS_SETUPLOOP(false, false, 0, spec);
}

// ---- The employee list -------------------------------------------------------------

// The first selected row of the employee list, or -1.
SmallInt SelectedRow() {
    Cell cell{0, 0};
    if (!GLOBALVARIABLES_EZEMPLIST || !LGetSelect(true, &cell, GLOBALVARIABLES_EZEMPLIST)) return -1;
    return cell.v;
}

std::string RowText(SmallInt row) { return platform::ListCellText(GLOBALVARIABLES_EZEMPLIST, Cell{row, 0}); }

// After a save: the selected row shows the employee's name with a leading
// carriage return exactly when the saved employee is inactive.
void RewriteSelectedRow() {
    const SmallInt row = SelectedRow();
    if (row < 0) return;
    std::string text = RowText(row);
    if (!text.empty() && uint8_t(text[0]) == kRowInactiveMarker) text.erase(0, 1);
    if (GLOBALVARIABLES_MAINBLOCK) {
        const LongInt flags = (**TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK)).flags;
        if (CARBONSUPPORT_BTST(flags, efTerminated) || CARBONSUPPORT_BTST(flags, efSecondInactive))
            text.insert(text.begin(), char(kRowInactiveMarker));
    }
    LSetCell(text.data(), SmallInt(text.size()), Cell{row, 0}, GLOBALVARIABLES_EZEMPLIST);
}

// A row of the pay run's list that the next and previous commands pass over:
// an employee whose file is missing or who is inactive.
bool SkippedRow(SmallInt row) {
    const std::string text = RowText(row);
    return !text.empty() && (uint8_t(text[0]) == kRowMissingMarker || uint8_t(text[0]) == kRowInactiveMarker);
}

// ---- The check area -----------------------------------------------------------------

// Erases the check area of the main window and draws the check again.
void RedrawCheckArea() {
    if (!EZDialog()) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(EZWindow());
    Rect port{};
    GetPortBounds(GetWindowPort(EZWindow()), &port);
    const Rect area{kCheckAreaTop, kCheckAreaLeft, port.bottom, SmallInt(port.right - kScrollBarWidth)};
    RgnHandle savedClip = NewRgn();
    GetClip(savedClip);
    ClipRect(&area);
    EraseRect(&area);
    UPDATEER_DRAWPPEZWINDOW(0, 0);
    SetClip(savedClip);
    DisposeRgn(savedClip);
    PROCESSPAYROLL_DRAWGROSSANDNET();
    SetPort(saved);
}

// Process menu items 8 and 9: the next or previous employee of the list that
// is not passed over becomes the selected one and its check is loaded.
void StepEmployee(bool forward) {
    ListHandle list = GLOBALVARIABLES_EZEMPLIST;
    if (!list) return;
    const SmallInt rows = LRowCount(list);
    if (rows <= 0) return;
    const SmallInt selected = SelectedRow();
    if (selected >= 0 && (forward ? selected == rows - 1 : selected == 0)) return;
    int row = selected >= 0 ? selected : (forward ? -1 : rows);
    do {
        row += forward ? 1 : -1;
    } while (row >= 0 && row < rows && SkippedRow(SmallInt(row)));
    if (row < 0 || row >= rows) return;

    if (selected >= 0) LSetSelect(false, Cell{selected, 0}, list);
    LSetSelect(true, Cell{SmallInt(row), 0}, list);
    LAutoScroll(list);

    // The chosen employee's check is loaded; its result becomes the scroll
    // bar's maximum.
    const SmallInt maximum = LoadUpNewPreview(Str255());
    if (GLOBALVARIABLES_EZDATAHANDLE) {
        if (auto scrollBar = static_cast<ControlHandle>(TheTabData().scrollBar)) {
            SetControlMaximum(scrollBar, maximum);
            SetControlValue(scrollBar, 0);
        }
    }
    RedrawCheckArea();
}

// ---- Editing text --------------------------------------------------------------------

enum class EditCommand { Undo, Cut, Copy, Paste, Clear };

// Runs an edit command on a text record: its change to the field, and the
// clipboard kept in step (cut and copy leave the selection there, paste
// takes the clipboard's text).
void EditRecord(EditCommand command, TEHandle te) {
    switch (command) {
    case EditCommand::Undo:
        platform::TEUndo(te);
        break;
    case EditCommand::Cut:
        TECut(te);
        break;
    case EditCommand::Copy:
        TECopy(te);
        break;
    case EditCommand::Paste:
        TEFromScrap();
        TEPaste(te);
        break;
    case EditCommand::Clear:
        TEDelete(te);
        break;
    }
    if (command == EditCommand::Cut || command == EditCommand::Copy) {
        ZeroScrap();
        TEToScrap();
    }
}

void EditText(EditCommand command) {
    const TEHandle te = mainloops::EditableField();
    if (!te) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(EZWindow());
    EditRecord(command, te);
    // Undo, cut, paste and clear change the field as typing does, so the tab knows
    // its data was edited (and asks before it is given up). The Reports tab's
    // field is a report's criterion and the Payroll Items tab's cell is its
    // item editor's: neither is the tab's data.
    const SmallInt mode = Mode();
    if (command != EditCommand::Copy && mode != kModeReports && mode != kModePayrollItems &&
        GLOBALVARIABLES_EZDATAHANDLE) {
        if (IsCheckMode(mode)) {
            PROCESSPAYROLL_DIRTYPROCESS();
        } else if (mode == kModeHR) {
            // The HR tab's section has a Save button of its own.
            hrtab::MarkShownSectionChanged();
        } else if (!TheTabData().changed) {
            TheTabData().changed = true;
            MYICONUTILS_ENABLEICON(kSaveIcon);
        }
    }
    SetPort(saved);
}

// ---- The menus of the help, link, module and purchase commands ------------------------

void HandleHelpMenu(SmallInt item) {
    switch (item) {
    case 1:
        UTILITIES_DOHELPFAX();
        break;
    case 2:
        MAINMENUS_OPENMAKERPAGE(MakerPage::SupportMail, true);
        break;
    case 3:
        MAINMENUS_OPENMAKERPAGE(MakerPage::SupportQuestions, true);
        break;
    case 4:
        MAINMENUS_OPENMAKERPAGE(MakerPage::Documentation, true);
        break;
    case 9:
        HandleIconHelp(true, true);
        break;
    default: {
        // "Quickhelp…", which the start wizard adds at the end, opens the
        // quick help. Items 6 and 7 hold the Manuals and Help Documents
        // submenus, whose choices come with their own menu ids
        // (MAINMENUS_HANDLEHELPMENU); the separators choose nothing.
        MenuRef help = GetMenuHandle(kHelpMenu);
        if (!help) help = GLOBALVARIABLES_G_HELPMENU;
        Str255 text;
        if (help) GetMenuItemText(help, item, text);
        if (text == "Quickhelp…") HandleIconHelp(true, true);
        break;
    }
    }
}

}  // namespace

void MAINMENUS_DONEWCOMMAND(long menuResult, const EventRecord& /*event*/) {
    InitCursor();
    HiliteMenu(0);
    const SmallInt menuID = SmallInt((menuResult >> 16) & 0xFFFF);
    const SmallInt item = SmallInt(menuResult & 0xFFFF);

    // A command the login may not use is refused, however it was chosen.
    if (menuID != 0 && mainloops::RefuseCommand(menuID, item)) {
        HiliteMenu(0);
        return;
    }
    // The help-videos submenus take the choices of their own items first.
    if (MAINMENUS_CHECKVIDEOSMENU(menuID, item)) return;

    switch (menuID) {
    case kModulesMenu:
        MAINMENUS_HANDLEMODULES(item);
        break;
    case kCheckFormMenu:
        MAINMENUS_HANDLECHECKFORMS(item);
        break;
    case kManualsMenu:
    case kHelpDocumentsMenu:
        MAINMENUS_HANDLEHELPMENU(item, menuID == kManualsMenu);
        break;
    case kHelpMenu:
        HandleHelpMenu(item);
        break;
    case kWizardPayrollFileMenu:
        MAINMENUS_HANDLEWIZARDPPFILE(item);
        break;
    case kWizardFileMenu:
        MAINMENUS_HANDLEWIZARDFILE(item);
        break;
    case kAppleMenu:
        MAINMENUS_HANDLEAPPLE(item);
        break;
    case kFileMenu:
        MAINMENUS_HANDLEFILE(item);
        break;
    case kEditMenu:
        MAINMENUS_HANDLEEDIT(item);
        break;
    case kActivitiesMenu:
        MAINMENUS_HANDLEACTIVITIESMENU(item);
        break;
    case kUtilitiesMenu:
        MAINMENUS_HANDLEUTILITIES(item);
        break;
    case kFontMenu:
        MAINMENUS_HANDLEFONT(item);
        break;
    case kSizeMenu:
        MAINMENUS_HANDLESIZE(item);
        break;
    case kProcessMenu:
        MAINMENUS_HANDLEPROCESS(item);
        break;
    case kReportsMenu:
        MAINMENUS_HANDLEREPORTS(item);
        break;
    case kPayHistoryMenu:
        MAINMENUS_HANDLEEDITYTDS(item);
        break;
    case kInternetMenu:
        MAINMENUS_HANDLEINTERNETMENU(item);
        break;
    case kPurchasesMenu:
        MAINMENUS_HANDLEPURCHASESMENU(item);
        break;
    default:
        if (menuID == kLastLinkMenu) {
            MAINMENUS_HANDLEOTHERACCTMENU(item);
            break;
        }
        if (menuID >= kFirstLinkMenu && menuID < kLastLinkMenu) {
            // The commands of the accounting link installed (15010 to 15016).
            void (*const handlers[])(SmallInt) = {MAINMENUS_HANDLEBROVIKMENU,     MAINMENUS_HANDLEK7MENU,
                                                  MAINMENUS_HANDLEQUICKBOOKSMENU, MAINMENUS_HANDLEOLDK7MENU,
                                                  MAINMENUS_HANDLEQUICKENMENU,    MAINMENUS_HANDLEBIGBUSINESSMENU,
                                                  MAINMENUS_HANDLEZARBMENU};
            handlers[menuID - kFirstLinkMenu](item);
        }
        // Any other menu, and no choice at all, does nothing.
        break;
    }
    HiliteMenu(0);
}

// The menus of links 1 to 3 and 5 to 7: item 1 the account designation
// dialog, item 3 the linked program.
// The main quick help is hidden while a command runs.
static void HandleAccountLinkMenu(SmallInt item) {
    const hmhelp::MainHelpHidden hidden;
    if (item == 1) {
        DesignateBrovikAccounts();
        InvalEZWindow();
    } else if (item == 3) {
        LaunchLinkedProgram();
    }
}
void MAINMENUS_HANDLEBROVIKMENU(SmallInt item) { HandleAccountLinkMenu(item); }
void MAINMENUS_HANDLEK7MENU(SmallInt item) { HandleAccountLinkMenu(item); }
void MAINMENUS_HANDLEQUICKBOOKSMENU(SmallInt item) { HandleAccountLinkMenu(item); }
void MAINMENUS_HANDLEQUICKENMENU(SmallInt item) { HandleAccountLinkMenu(item); }
void MAINMENUS_HANDLEBIGBUSINESSMENU(SmallInt item) { HandleAccountLinkMenu(item); }
void MAINMENUS_HANDLEZARBMENU(SmallInt item) { HandleAccountLinkMenu(item); }

// The old K7 menu: item 1 the column set-up, item 2 the posting, item 4 the linked program.
void MAINMENUS_HANDLEOLDK7MENU(SmallInt item) {
    if (item == 1) {
        BROVIKLINK_DESIGNATEOLDK7ACCOUNTS();
        InvalEZWindow();
    } else if (item == 2) {
        BROVIKLINK_POSTOLDK7PAYROLL();
        InvalEZWindow();
    } else if (item == 4) {
        LaunchLinkedProgram();
    }
}

void MAINMENUS_HANDLEOTHERACCTMENU(SmallInt item) {
    if (item != 1) return;
    {
        const hmhelp::MainHelpHidden hidden;
        EXPORTUPDATE_SETUPEXPORT();
    }
    InvalEZWindow();
}

void MAINMENUS_HANDLEAPPLE(SmallInt item) {
    if (item != 1) return;
    UTILITIES_DOABOUT(false);
}

// File menu items other than Quit (MAINMENUS_HANDLEFILE passes them here).
void HandleFileMenuCommand(SmallInt item) {
    const SmallInt mode = Mode();
    switch (item) {
    case 1:
        if (mode == kModeCompany) {
            EDITCOMPINFO_NEWCOMPANYFROMWIZARD();
        } else {
            // A new employee, as the tab's New icon makes one.
            MULTIMAINDLOGS_HANDLEEMPLOYEEICONCOMMAND(1000);
        }
        break;
    case 3:
        if (mode == kModeCompany) {
            // What the tab holds is written to the company file now, not
            // only at the quit: a stop before then keeps it.
            if (EDITCOMPINFO_DUMPCOMPANYEZSCREEN(false)) {
                if (const OSErr err = newprefs::WriteCompanyFile(); err == noErr)
                    utilities::NoteMessage(Str255("Company information updated!"));
                else
                    utilities::TellNotWritten("company information",
                                              "the company file could not be written (error " + std::to_string(err) +
                                                  "); the quit tries again");
            }
        } else if (mode == kModeHR) {
            HUMANRESOURCES_HANDLEHUMANRESOURCESSAVECOMMAND(true);
        } else if (MULTIMAINDLOGS_SAVEEMPDATA(true)) {
            RewriteSelectedRow();
        }
        break;
    case 4: {
        if (!GLOBALVARIABLES_EZDATAHANDLE) break;
        // The second Boolean makes the save ask for a new name.
        const bool remembered = TheTabData().untitled;
        TheTabData().untitled = true;
        if (MULTIMAINDLOGS_SAVEEMPDATA(true))
            RewriteSelectedRow();
        else
            TheTabData().untitled = remembered;
        break;
    }
    case 6:
        // The reports kept in the report queue (the start-up note points here).
        REPORTQUEUE_HANDLEREPORTQUEUE();
        break;
    case 7:
        // The liability register window (it turns away a user kept off the Liabilities tab).
        LIABILITYREGS_OPENLIABREGISTER();
        break;
    case 8:
        // The Liabilities tab's first command (icon command 1500).
        if (mode == kModeLiabilities) V9CHECKROUTINES_HANDLELIABILITYICONCOMMAND(1500);
        break;
    case 10:
        if (mode == kModeEmployees) {
            if (NoteAlert(587, nullptr) == 1) PROCESSPAYROLL_HANDLEIMPORT(true);
        } else if (mode == kModeProcessPayroll) {
            if (IMPORTEMPLOYEES_IMPORTHOURSFROM.size() > 0) {
                MULTIMAINDLOGS_IMPORTFROMTC = false;
                Str255 question("Are you sure that you want to stop importing hours from \"");
                question.append(IMPORTEMPLOYEES_IMPORTHOURSFROM.bytes());
                question += "\"?";
                if (utilities::AskQuestion(question)) IMPORTEMPLOYEES_IMPORTHOURSFROM = Str255();
            } else {
                MULTIMAINDLOGS_IMPORTFROMTC = false;
                PROCESSPAYROLL_HANDLEIMPORT(false);
            }
        }
        break;
    case 11:
        if (!MULTIMAINDLOGS_IMPORTFROMTC) {
            TCUTILS_GLOBALTCTIMEFRAME.kind = tcPurposeImport;
            MULTIMAINDLOGS_IMPORTFROMTC = TCUTILS_TCDATEOPTIONS(TCUTILS_GLOBALTCTIMEFRAME);
            if (!MULTIMAINDLOGS_IMPORTFROMTC) break;
        } else {
            MULTIMAINDLOGS_IMPORTFROMTC = false;
        }
        IMPORTEMPLOYEES_IMPORTHOURSFROM = Str255();
        if (MenuRef file = GLOBALVARIABLES_NEWP7MENUS[1]) {
            CheckMenuItem(file, 10, false);
            CheckMenuItem(file, 11, MULTIMAINDLOGS_IMPORTFROMTC);
        }
        if (MULTIMAINDLOGS_IMPORTFROMTC) processpayroll::HoursFromTimeCardsOfSelected();
        break;
    case 13:
        CARBONSUPPORT_HANDLEPAGESETUP();
        break;
    case 14:
        // Paying liabilities is kept from a restricted user as the Liabilities tab is.
        if (!MAINLOOPS_FAILSSECURITY(kModeLiabilities)) V11UTILITIES_HANDLEPOSTPAYROLLLIABILITIES(true);
        break;
    case 15:
        V8MISCUTILS_PRINTMAILINGLABELS();
        break;
    case 16:
        ACHSUPPORT_CREATEACHAFTERTHEFACT();
        break;
    case 18:
        BackupRecordsAsked();
        InvalEZWindow();
        break;
    case 19:
        BACKUPRESTORE_RESTORERECORDS(false);
        InvalEZWindow();
        break;
    default:
        // Items 2, 5, 9, 12 and 17 do nothing.
        break;
    }
}

void MAINMENUS_HANDLEEDIT(SmallInt item) {
    switch (item) {
    case 1:
        EditText(EditCommand::Undo);
        break;
    case 3:
        EditText(EditCommand::Cut);
        break;
    case 4:
        EditText(EditCommand::Copy);
        break;
    case 5:
        EditText(EditCommand::Paste);
        break;
    case 6:
        EditText(EditCommand::Clear);
        break;
    case 8:
        SEARCHER_SEARCHREPLACE();
        InvalEZWindow();
        break;
    case 9:
        V95UTILITIES_UPDATERATES();
        InvalEZWindow();
        break;
    case 11:
        OpenErrorChecker();
        break;
    case 13:
        ACHSUPPORT_ACHSETUP();
        break;
    case kEditBonusTaxRatesItem:
        // (The company's settings: the rights table asks full access or the
        // right to the Edit menu's commands.)
        MULTIMAINDLOGS_SETBONUSTAXRATE();
        InvalEZWindow();
        break;
    default:
        break;
    }
}

// Runs a sub-program that has menus of its own: the program's menus are put
// aside (the Apple menu stays) and the toolbar and the main window hidden;
// afterwards all come back.
template <class Run>
void RunWithOwnMenus(Run run) {
    Handle saved = GetMenuBar();
    for (SmallInt id = 15001; id <= 15009; ++id) DeleteMenu(id);
    DeleteMenu(kHelpMenu);
    if (GLOBALVARIABLES_MENULINKTO > 0) DeleteMenu(SmallInt(15009 + GLOBALVARIABLES_MENULINKTO));
    DeleteMenu(16000);
    DeleteMenu(16001);
    WindowPtr toolbar = GLOBALVARIABLES_G_TOOLBARWINDOW ? GetDialogWindow(GLOBALVARIABLES_G_TOOLBARWINDOW) : nullptr;
    const bool toolbarShown = toolbar && IsWindowVisible(toolbar);
    if (toolbar) HideWindow(toolbar);
    if (EZDialog()) HideWindow(EZWindow());
    DrawMenuBar();
    run();
    if (saved) {
        SetMenuBar(saved);
        DisposeHandle(saved);
    }
    DrawMenuBar();
    if (EZDialog()) {
        ShowWindow(EZWindow());
        SelectWindow(EZWindow());
    }
    if (toolbarShown) ShowWindow(toolbar);
}

// Runs a command with the main quick help hidden, and shows it again after.
template <class Run>
void WithQuickHelpHidden(Run run) {
    const hmhelp::MainHelpHidden hidden;
    run();
}

static void HandleActivitiesItem(SmallInt item) {
    // Items 1 and 2 run a sub-program with its own menus: the menu bar is put
    // aside (menus 15001-15009, Help, the accounting link, Internet and
    // purchases taken out), the toolbar and the main window hidden, and all
    // put back after.
    switch (item) {
    case 1: RunWithOwnMenus([] { TAXMASTER_DOTAXES(); }); break;
    case 2: {
        // The notes of the employee of the tab (a new document for "Untitled").
        Str255 name = GLOBALVARIABLES_EZDATAHANDLE ? TheTabData().title : Str255();
        if (EqualString(name, Str255("Untitled"), false, false)) name = Str255();
        teditor::EditEmployeeNotes(name, GLOBALVARIABLES_ALTVREFS[1]);
        break;
    }
    case 3:
        if (WindowPtr toolbar = GLOBALVARIABLES_G_TOOLBARWINDOW ? GetDialogWindow(GLOBALVARIABLES_G_TOOLBARWINDOW)
                                                                : nullptr) {
            HideWindow(toolbar);
            TIMECARD_ACCESSTIMECARD(false);
            ShowWindow(toolbar);
        } else {
            TIMECARD_ACCESSTIMECARD(false);
        }
        break;
    case 5:
        OpenReminders();
        break;
    case 6:
        REMINDERS_CHECKREMINDERS(true);
        break;
    case 8:
        TODOLIST_V14OPENTODOLIST(0);
        break;
    case 9:
        TODOLIST_V14OPENTODOLIST(1);
        break;
    default:
        break;
    }
}

static void HandleUtilitiesItem(SmallInt item) {
    // The menu's items from 7 on stand for the action codes two higher.
    const SmallInt code = item >= 7 ? SmallInt(item + 2) : item;
    switch (code) {
    case 1:
        EditCurrentCheckForm();
        break;
    case 2:
        CheckStockSetup();
        break;
    case 4:
        V8MISCUTILS_PRINTTIMECARDS();
        break;
    case 5:
        RemoteTimeCard();
        break;
    case 9:
        // When it went ahead outside the Company tab the employee list is rebuilt.
        if (YEARCLOSER_DELETETOYEAR() && GLOBALVARIABLES_G_CURRENTMODE != kModeCompany && GLOBALVARIABLES_EZEMPLIST)
            BuildEmpsList(GLOBALVARIABLES_EZEMPLIST, EZDialog(), GLOBALVARIABLES_G_CURRENTMODE, kMainEmployeeListItem);
        break;
    case 11:
        PAYMENTS_PAYMENTINQUIRY(true);
        break;
    case 13:
        appraisal::WithMainWindowHidden(OpenAppraiser);
        break;
    default:
        break;
    }
}

// Each command of the Activities and Utilities menus runs with the quick help hidden.
void MAINMENUS_HANDLEACTIVITIESMENU(SmallInt item) {
    WithQuickHelpHidden([item] { HandleActivitiesItem(item); });
}
void MAINMENUS_HANDLEUTILITIES(SmallInt item) {
    WithQuickHelpHidden([item] { HandleUtilitiesItem(item); });
}

void MAINMENUS_HANDLEPROCESS(SmallInt item) {
    switch (item) {
    case 1:
    case 2:
    case 3:
        // Printing (1), recording (2) or queueing (3) the check shown, as the
        // tab's buttons do it.
        processpayroll::OutputCheck(item == 1   ? processpayroll::Output::Print
                                    : item == 2 ? processpayroll::Output::Record
                                                : processpayroll::Output::Queue);
        break;
    case 5:
        PRINTQUEUEUNIT_HANDLEPPOPTIONS(true, false, false, true);
        break;
    case 6:
        PRINTQUEUEUNIT_HANDLEPPOPTIONS(true, true, false, true);
        break;
    case 8:
        StepEmployee(true);
        break;
    case 9:
        StepEmployee(false);
        break;
    case 11:
        PROCESSPAYROLL_HANDLEAUTOPROCESS();
        break;
    default:
        break;
    }
}

namespace {
// The report icon command that a Reports menu item stands for (0: none).
SmallInt ReportsMenuCommand(SmallInt item) {
    constexpr struct {
        SmallInt item;
        SmallInt command;
    } kCommands[] = {{1, 1402}, {3, 1403}, {5, 1404}, {6, 1405}, {7, 1406}, {9, 1409}};
    for (const auto& c : kCommands)
        if (c.item == item) return c.command;
    return 0;
}
}  // namespace

void MAINMENUS_HANDLEREPORTS(SmallInt item) {
    if (const SmallInt command = ReportsMenuCommand(item)) P7REPORTS_HANDLEREPORTSICONCOMMAND(command);
}

void MAINMENUS_HANDLEEDITYTDS(SmallInt item) {
    // The pay-history editing command of the item (other items as they are).
    constexpr struct {
        SmallInt item;
        SmallInt code;
    } kCodes[] = {{1, -1}, {2, -2}, {4, -8}, {6, -3}, {8, -4}, {9, -5}, {11, -6}, {13, -9}};
    SmallInt code = item;
    for (const auto& c : kCodes)
        if (c.item == item) code = c.code;
    NEWEDITYTD_HANDLEEDITYTD(code, EventRecord{});
}

void MAINMENUS_HANDLEWIZARDFILE(SmallInt item) {
    switch (item) {
    case 1:
        OpenV17PPWizardExternal();
        break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        SwitchModeFromPPWizard(item);
        break;
    case 9:
        BackupRecordsAsked();
        break;
    case 10:
        BACKUPRESTORE_RESTORERECORDS(false);
        break;
    case 12:
        MAINMENUS_HANDLEFILE(kQuitItem);
        break;
    default:
        break;
    }
}

void MAINMENUS_HANDLEWIZARDPPFILE(SmallInt item) {
    switch (item) {
    case 1:
        PROCESSPAYROLL_V17HANDLEIMPORT();
        V17ReloadCurrentEmployee();
        break;
    case 3:
        HandleV17PPWizardStep1PrintAll();
        break;
    case 4:
        CARBONSUPPORT_HANDLEPAGESETUP();
        break;
    default:
        break;
    }
}
