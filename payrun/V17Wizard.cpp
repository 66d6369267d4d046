#include "payrun/V17Wizard.h"
#include "ui/EditUndo.h"
#include "app/MainLoopsRights.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/MainMenus.h"
#include "app/ToolbarSupport.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfoSwitch.h"
#include "company/LotsOfEmps.h"
#include "calc/ProcessPayrollUnit.h"
#include "ledgers/V11Utilities.h"
#include "links/DesignateAccounts.h"
#include "ledgers/V9CheckRoutines.h"
#include "ledgers/YearCloser.h"
#include "payrun/PrintQueueUnit.h"
#include "payrun/PrintRunNotes.h"
#include "payrun/ProcessPayroll.h"
#include "payrun/ProcessPayrollAuto.h"
#include "payrun/QueueUtils.h"
#include "payrun/SetPrintUnit.h"
#include "payrun/V17WizardCheckView.h"
#include "payrun/V17WizardLiabilities.h"
#include "payrun/V17WizardLink.h"
#include "payrun/V17WizardReports.h"
#include "platform/MenuBarService.h"
#include "platform/Dates.h"
#include "platform/StopSignals.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "platform/Sound.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "timecards/TimeCard.h"
#include "ui/CustomLists.h"
#include "ui/HMHelpManager.h"
#include "ui/MyIconUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

SmallInt V17WIZARD_G_PPWIZARDCURRENTSTAGE = 0;
SmallInt V17WIZARD_V17CURRENTHELPID = 0;

namespace {

void ResetWizard() {
    V17WIZARD_G_PPWIZARDCURRENTSTAGE = 0;
    V17WIZARD_V17CURRENTHELPID = 0;
    V17WIZARD_G_PPWIZARDSTAGE2DRAWRECT = Rect{};
    V17WIZARD_G_PPWIZARDSTAGE3DRAWRECTS = {};
    V17WIZARD_G_PPWIZARDSTAGE5DRAWRECTS = {};
}
const GlobalReset kResetWizard(&ResetWizard);

constexpr const char* kNothingMarkedText =
    "You haven't selected anything to do with your employees.  Use the checkboxes in the list to do this.";
constexpr const char* kChecksLeftText =
    "Some checks could not be printed or recorded.  They were left in the queue; the others were posted.";

LongInt QueueFolder() { return GLOBALVARIABLES_ALTVREFS[1]; }

// Prints, deposits and records the marked queued checks; unattended: without
// the print options, the queue report and the question after printing.
bool PrintMarkedChecks(bool unattended);

}  // namespace

bool V17WIZARD_STAGEALLOWED(SmallInt stage) {
    // The posting pages edit the accounting link's accounts and save them.
    if (stage == 2 || stage == 4) return !mainloops::RefuseDoor(mainloops::Door::AccountingLinkSetup);
    if (stage == 3) return !MAINLOOPS_FAILSSECURITY(kModeLiabilities);
    if (stage == 5) return !MAINLOOPS_FAILSSECURITY(kModeReports);
    return true;
}

int64_t V17WIZARD_OVERTIMEAMOUNT(LongInt rateCents, LongInt hoursThousandths) {
    return DifferentialAmount(rateCents, hoursThousandths);
}

bool V17WIZARD_V17PRINTQUEUE() { return PrintMarkedChecks(false); }

namespace {

bool PrintMarkedChecks(bool unattended) {
    const LongInt folder = QueueFolder();
    struct Marked {
        SmallInt id;
        LongInt process;
        bool recalculate;
        Str255 employee;
    };
    std::vector<Marked> marked;
    bool paper = false, deposit = false;
    for (const queueutils::QueuedCheck& c : queueutils::ReadQueue(folder)) {
        const LongInt process = c.entry.process;
        if (QueueRowCount(c.entry) == 0 || process < qpPrint || process > qpRecordOnly) continue;
        marked.push_back({c.id, process, c.entry.recalculate, Str255(c.entry.employee)});
        paper |= process == qpPrint || process == qpDirectDeposit;
        deposit |= process == qpDirectDeposit;
    }
    if (marked.empty()) {
        if (!unattended) utilities::StopMessage(Str255(kNothingMarkedText));
        return false;
    }
    if (!unattended && !PRINTQUEUEUNIT_HANDLEPPOPTIONS(false, !paper, true, deposit)) return false;
    QUEUEUTILS_REASSNUM = true;
    QUEUEUTILS_QNEWNUM = GLOBALVARIABLES_CHECKNUMBER - 1;

    bool complete = true;
    std::vector<queueutils::QueuedCheck> printed;
    // One check printed or recorded and posted; its entry then addresses no
    // lines, so that nothing posts it twice.
    auto post = [&](const Marked& m) {
        // A check whose settings changed since it was queued is calculated again first.
        if (m.recalculate && !printqueue::RecalculateQueuedCheckOrSay(m.id, m.employee)) return false;
        const bool record = m.process == qpRecordOnly;
        SETPRINTUNIT_JUSTENTER = record;
        if (!record) {
            SETPRINTUNIT_RUNTHROUGHQUEUE = true;
            GLOBALVARIABLES_DIRECTDEPOSIT = m.process == qpDirectDeposit;
        }
        // The check's lines, for a reprint: its posting empties the entry.
        queueutils::QueuedCheck lines;
        const bool linesRead = queueutils::ReadQueueEntry(folder, m.id, lines) == noErr;
        // The page of a printed check reaches the disk only when the
        // document ends: the check is noted first, so that a start after a
        // stop in between names it to be reprinted.
        if (paper && m.process == qpPrint && linesRead &&
            !printrunnotes::NotePagePrinting(Str255(lines.entry.employee), GLOBALVARIABLES_CHECKNUMBER))
            return false;
        bool posted = false;
        setprintunit::ClearCheckLeftOut();
        {
            const setprintunit::PostingTakesQueueEntry leaves(folder, m.id);
            posted = PRINTQUEUEUNIT_PRINTAQUEUEENTRY(m.id, true, true, false, false, false);
        }
        SETPRINTUNIT_JUSTENTER = false;
        SETPRINTUNIT_RUNTHROUGHQUEUE = false;
        // A check the person cancelled at the question about the checks of
        // its date was neither printed nor posted; the pass goes on.
        if (!posted) return setprintunit::CheckLeftOutBySameDateAnswer();
        // A check of the run for its summary, as it was queued.
        if (linesRead) printqueue::NoteRunCheck(lines);
        // The printed check as posted (its number written), for a reprint.
        if (m.process == qpPrint && linesRead) {
            queueutils::QueuedCheck check;
            if (queueutils::ReadQueueEntry(folder, m.id, check) == noErr) {
                check.entry.start = lines.entry.start;
                check.entry.end = lines.entry.end;
                check.rows = lines.rows;
                check.hours = lines.hours;
                printed.push_back(check);
            }
        }
        return true;
    };

    if (!paper) {
        for (const Marked& m : marked)
            // A stop asked for (^C) ends the pass between two postings.
            if (platform::StopRequested() || !post(m)) {
                complete = false;
                break;
            }
    } else {
        if (!printqueue::BeginQueuePrinting()) return false;
        for (const Marked& m : marked) {
            if (platform::StopRequested()) {
                complete = false;
                break;
            }
            const bool posted = post(m);
            if (printqueue::QueuePrintingCancelled()) {
                complete = false;
                break;
            }
            if (!posted) {
                complete = false;
                break;
            }
        }
        printqueue::EndQueuePrinting();
        printrunnotes::DocumentEnded(PMSessionError(CARBONSUPPORT_G_PRINTSESSION) == noErr);
    }
    GLOBALVARIABLES_DIRECTDEPOSIT = false;
    if (!unattended) PRINTQUEUEUNIT_AFTERQUEUEREPORT();
    GLOBALVARIABLES_CHECKNUMBER = QUEUEUTILS_QNEWNUM + 1;
    if (!unattended && paper && !printed.empty()) V17WIZARD_V17HANDLEAFTERQUEUE(printed);
    SETPRINTUNIT_RUNTHROUGHQUEUE = true;
    if (!complete && !GLOBALVARIABLES_CANCELPRINT && !unattended && !platform::StopRequested())
        utilities::StopMessage(Str255(kChecksLeftText));
    return complete;
}

}  // namespace

bool V17WIZARD_TYPEDLIABILITYAMOUNT(const Str255& text, LongInt& cents) {
    LongInt value = 0;
    if (!utilities::ReadFixedPoint(text, 2, value) || value <= 0) return false;
    cents = value;
    return true;
}

std::array<LongInt, 10> V17WIZARD_SPREADLIABILITYAMOUNT(const std::array<LongInt, 10>& due,
                                                        const std::array<bool, 10>& itemNamed, LongInt amount) {
    std::array<LongInt, 10> shares{};
    int64_t total = 0;
    for (LongInt d : due) total += std::max<LongInt>(d, 0);
    if (total <= 0) {
        for (std::size_t i = 0; i < shares.size(); ++i)
            if (itemNamed[i]) {
                shares[i] = amount;
                break;
            }
        return shares;
    }
    std::array<int64_t, 10> remainders{};
    int64_t given = 0;
    for (std::size_t i = 0; i < shares.size(); ++i) {
        const int64_t part = int64_t(amount) * std::max<LongInt>(due[i], 0);
        shares[i] = LongInt(part / total);
        remainders[i] = part % total;
        given += shares[i];
    }
    // The cents left over, one each, to the largest remainders (the first on a tie).
    std::array<std::size_t, 10> order{};
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return remainders[a] > remainders[b]; });
    for (std::size_t k = 0; given < amount; k = (k + 1) % order.size()) {
        if (due[order[k]] <= 0) continue;
        ++shares[order[k]];
        ++given;
    }
    return shares;
}

namespace {

V11LiabilityHndl NthLiability(std::size_t n) {
    V11LiabilityHndl h = V11UTILITIES_G_FIRSTV11LIABILITY;
    for (std::size_t k = 0; h && k < n; ++k) h = (**h).next;
    return h;
}

constexpr const char* kNothingChosenText = "Please select something to print or record!";

}  // namespace

bool V17WIZARD_V17PRINTLIABILITYCHECKS(const std::vector<V17LiabilityChoice>& rows, LongWord date) {
    struct Payment {
        V11LiabilityHndl entry;
        bool print;
        LongInt amount;
        SmallInt period;
    };
    std::vector<Payment> payments;
    bool printing = false;
    for (std::size_t k = 0; k < rows.size() && k < 10; ++k) {
        const V17LiabilityChoice& row = rows[k];
        if (!row.record && !row.print) continue;
        V11LiabilityHndl entry = NthLiability(k);
        if (!entry) continue;
        LongInt amount = 0;
        if (!V17WIZARD_TYPEDLIABILITYAMOUNT(row.typed, amount)) {
            utilities::StopMessage(Str255::fromBytes("Please type an amount above zero to pay for \"" +
                                                     std::string(Str255((**entry).title).bytes()) + "\"."));
            return false;
        }
        payments.push_back({entry, row.print, amount, row.period});
        printing |= row.print;
    }
    if (payments.empty()) {
        utilities::StopMessage(Str255(kNothingChosenText));
        return false;
    }
    if (printing) {
        if (!CARBONSUPPORT_HANDLEPRINTWINDOW(GLOBALVARIABLES_G_V11LIABPRINTSETTINGS)) return false;
        CARBONSUPPORT_READYPRINTINGNOPAGEOPEN(GLOBALVARIABLES_G_V11LIABPRINTSETTINGS);
    }
    bool complete = true;
    for (const Payment& p : payments) {
        const V11Liability& e = **p.entry;
        std::array<LongInt, 10> due{};
        std::array<bool, 10> named{};
        for (std::size_t i = 0; i < due.size(); ++i) {
            due[i] = e.itemAmounts[i];
            named[i] = !e.itemNames[i].empty();
        }
        const std::array<LongInt, 10> shares = V17WIZARD_SPREADLIABILITYAMOUNT(due, named, p.amount);
        PassedArray10Long amounts{};
        std::copy(shares.begin(), shares.end(), amounts.begin());
        if (!V9CHECKROUTINES_PRINTV11LIABILITYCHECK(e.paymentNumber, p.amount, LongInt(date), !p.print, amounts,
                                                    p.period)) {
            utilities::StopMessage(Str255::fromBytes("The liability check for \"" +
                                                     std::string(Str255(e.title).bytes()) +
                                                     "\" could not be " + (p.print ? "printed" : "recorded") +
                                                     ", so it and the checks after it were not entered."));
            complete = false;
            break;
        }
    }
    if (printing) CARBONSUPPORT_PRINTINGCLOSEDOCUMENT(GLOBALVARIABLES_G_V11LIABPRINTSETTINGS);
    return complete;
}

// ---- The window --------------------------------------------------------------------

DialogPtr V17WIZARD_G_V17PROCESSPAYROLLWINDOW = nullptr;
Rect V17WIZARD_G_PPWIZARDSTAGE2DRAWRECT{};
std::array<Rect, 7> V17WIZARD_G_PPWIZARDSTAGE3DRAWRECTS{};
std::array<Rect, 5> V17WIZARD_G_PPWIZARDSTAGE5DRAWRECTS{};

namespace {

constexpr SmallInt kFrameItems = 15;
enum : DialogItemIndex {
    kProgressItem = 2,
    kFirstStageLabel = 3,  // 3 to 7 the stages' names, 8 to 12 their states
    kFirstStageState = 8,
    kLastStageLabel = 12,
    kCloseItem = 15,
    // Stage 1.
    kDontPayItem = 16,
    kSaveNextItem = 17,
    kPrintQueueItem = 18,
    kListPopupItem = 20,
    kEmployeeListItem = 21,
    kFirstColumnLabel = 22,  // 22 to 24: the labels of the row boxes
    kLastColumnLabel = 24,
    kSkipPrintingItem = 33,
    kUndoItem = 34,
    kQueueReportsItem = 35,
    kTimeCardReportItem = 36,
    // Stages 2 to 5.
    kNextItem = 17,
    kActionItem = 18,
    // Stage 3, row k: record 34 + 7k, print 35 + 7k, title, liability, paid, amount to pay.
    kFirstLiabilityRow = 34,
    // The placeholders whose rectangles are the pages' frames.
    kLinkFrameItem = 16,
    kFirstLiabilityFrame = 27,
    kFirstReportsFrame = 24,
    // Stage 5.
    kAddReportItem = 69,
    kRemoveReportItem = 70,
};
constexpr SmallInt kLiabilityRows = 10;
constexpr SmallInt kLiabilityRowItems = 7;

constexpr const char* kDiscardQueueText =
    "Some checks in the Payroll Queue were neither printed nor recorded.  Do you want to discard them and finish "
    "this payroll?";
constexpr const char* kUndoText = "Are you sure that you want to discard all changes?";

bool gClosing = false;

// The help button over item 14, and the help viewer it opens on the open
// stage's page (nil until then).
constexpr DialogItemIndex kHelpButtonItem = 14;
constexpr SmallInt kHelpIcon = 19620;
constexpr SmallInt kHelpCommand = 101;
constexpr SmallInt kFirstHelpPage = 400;  // stage n's page is 400 + n
HMRuntimeDataHndl gHelp = nullptr;

constexpr SmallInt kPPWizardMenuBar = 9091;
constexpr SmallInt kStartWizardMenuBar = 9090;
constexpr SmallInt kPPWizardFileMenu = 9097;
constexpr SmallInt kMainEditMenu = 15002;

// A wizard's menu bar in place of the one shown, for the life of the object.
class MenuBarSwap {
public:
    explicit MenuBarSwap(SmallInt id) : saved_(GetMenuBar()) {
        if (Handle bar = GetNewMBar(id)) {
            SetMenuBar(bar);
            DisposeHandle(bar);
            DrawMenuBar();
        }
    }
    ~MenuBarSwap() {
        if (!saved_) return;
        SetMenuBar(saved_);
        DisposeHandle(saved_);
        DrawMenuBar();
    }
    MenuBarSwap(const MenuBarSwap&) = delete;
    MenuBarSwap& operator=(const MenuBarSwap&) = delete;

private:
    Handle saved_;
};

constexpr SmallInt kHelpMenuID = 167;
constexpr SmallInt kManualMenus[2] = {83, 84};
constexpr const char* kQuickhelpText = "Quickhelp…";

// The Help menu of the wizards' menu bars (the program's own Help menu).
MenuRef HelpMenu() {
    MenuRef help = GetMenuHandle(kHelpMenuID);
    return help ? help : GLOBALVARIABLES_G_HELPMENU;
}

bool QuickhelpIsLast(MenuRef help) {
    const SmallInt n = help ? CountMenuItems(help) : SmallInt(0);
    if (n == 0) return false;
    Str255 text;
    GetMenuItemText(help, n, text);
    return text == kQuickhelpText;
}

// A separator and "Quickhelp…" at the end of the Help menu while the start
// wizard shows (once).
void AddQuickhelp() {
    MenuRef help = HelpMenu();
    if (!help || QuickhelpIsLast(help)) return;
    AppendMenu(help, Str255("(-"));
    AppendMenuItemText(help, Str255(kQuickhelpText));
}

void RemoveQuickhelp() {
    MenuRef help = HelpMenu();
    if (!QuickhelpIsLast(help)) return;
    const SmallInt n = CountMenuItems(help);
    DeleteMenuItem(help, n);
    DeleteMenuItem(help, SmallInt(n - 1));
}

// The Help menu's documentation submenus, filled from their folders.
void InsertManualMenus() {
    for (SmallInt id : kManualMenus)
        if (MenuRef menu = GetMenu(id)) InsertMenu(menu, hierMenu);
    MAINMENUS_LOADDOCUMENTATIONMENU(true);
    MAINMENUS_LOADDOCUMENTATIONMENU(false);
}

// A choice in a wizard's menu bar by a click in it or a command key:
// carried out, the File menu's (fileMenu) by file, the Help menu and its
// documentation submenus as in the main window, the Edit menu on dialog's
// text. True when the event was one.
bool WizardMenuChoice(const EventRecord& event, DialogPtr dialog, SmallInt fileMenu, void (*file)(SmallInt)) {
    // The menus it serves; the rest of the bar is shown dimmed.
    platform::ServeMenusIn(GetDialogWindow(dialog), {fileMenu, kMainEditMenu, kHelpMenuID});
    // Undo acts on the check view's open field, else on the dialog's text.
    TEHandle undoable = V17WIZARD_G_V17PROCESSPAYROLLTEEDIT;
    if (!undoable) undoable = GetDialogTextEditHandle(dialog);
    long choice = 0;
    if (event.what == mouseDown) {
        WindowPtr window = nullptr;
        if (FindWindow(event.where, &window) != inMenuBar) return false;
        mainloops::DimRefusedCommands();
        utilities::OfferUndoFor(undoable);
        choice = MenuSelect(event.where);
    } else if ((event.what == keyDown || event.what == autoKey) && (event.modifiers & cmdKey)) {
        mainloops::DimRefusedCommands();
        utilities::OfferUndoFor(undoable);
        choice = mainloops::MenuKeyForLogin(SmallInt(event.message & charCodeMask));
    } else {
        return false;
    }
    HiliteMenu(0);
    const SmallInt menu = SmallInt(choice >> 16), item = SmallInt(choice & 0xFFFF);
    if (menu == fileMenu) {
        // The login's rights are those of the main menus' commands.
        if (!mainloops::RefuseCommand(menu, item)) file(item);
        return true;
    }
    if (menu == kHelpMenuID || menu == kManualMenus[0] || menu == kManualMenus[1]) {
        MAINMENUS_DONEWCOMMAND(choice, event);
        return true;
    }
    // A command key of no menu goes on to the dialog.
    // The Edit items act on the check view's open field when there is one.
    if ((menu == kEditMenuID || (menu == kMainEditMenu && item != kEditSelectAllItem)) &&
        !checkview::EditMenuItem(item))
        UTILITIES_EDITDIALOGTEXT(dialog, item);
    return event.what == mouseDown || menu != 0;
}

DialogPtr Window() { return V17WIZARD_G_V17PROCESSPAYROLLWINDOW; }

SmallInt ItemsOf(SmallInt stage) {
    switch (stage) {
    case 1: return kPPWizardStage1Items;
    case 2:
    case 4: return kPPWizardLinkItems;
    case 3: return kPPWizardLiabilityItems;
    case 5: return kPPWizardReportsItems;
    default: return 0;
    }
}

// Deletes "Payroll Queue"; a failure other than a missing file is told. True when it is gone.
bool QueueExists() {
    FSSpec spec{};
    return FSMakeFSSpec(CARBONSUPPORT_ORIGINALVOLUME, QueueFolder(), Str255(kPayrollQueueName), &spec) == noErr;
}

// True for noErr; else "Error #" and the error, then tail, are told.
bool DoneOrTold(OSErr err, const char* tail) {
    if (err == noErr) return true;
    Str255 number;
    NumToString(err, number);
    utilities::StopMessage(Str255("Error #") + number + Str255(tail));
    return false;
}

bool DeleteQueue() {
    OSErr err = queueutils::RemoveQueueFile(QueueFolder());
    if (err == fnfErr) err = noErr;
    if (!DoneOrTold(err, " deleting the Payroll Queue.  Please throw it away from the Finder.")) return false;
    printrunnotes::ForgetWizardQueue();
    printqueue::ForgetRunChecks();
    GLOBALVARIABLES_STUFFINQUEUE = false;
    return true;
}

// The run ends: the checks the wizard queued for itself and those posted
// leave the queue; a failure is told. True when they are gone.
bool EndRunQueue() {
    printqueue::ForgetRunChecks();
    return DoneOrTold(printrunnotes::EndWizardQueue(),
                      " taking the wizard's checks out of the Payroll Queue.  Please try again.");
}

// Whether a queued check with lines is ticked to be printed, deposited or
// recorded (a process choice above 0).
bool AnyCheckTicked() {
    for (const queueutils::QueuedCheck& c : queueutils::ReadQueue(QueueFolder()))
        if (QueueRowCount(c.entry) > 0 && c.entry.process > 0) return true;
    return false;
}

void OpenStage1() {
    if (!GLOBALVARIABLES_G_ALREADYASKEDFORCHECKDATES) {
        // Cancelled, the date is not given: the wizard closes before it
        // queues a check.
        if (!PROCESSPAYROLL_REQUESTPAYPERIODENDINGDATE()) {
            gClosing = true;
            return;
        }
        GLOBALVARIABLES_G_ALREADYASKEDFORCHECKDATES = true;
    }
    // The labels over the row boxes in the list's small font, centred.
    for (DialogItemIndex item = kFirstColumnLabel; item <= kLastColumnLabel; ++item) {
        ControlHandle c = nullptr;
        if (GetDialogItemAsControl(Window(), item, &c) != noErr || !c) continue;
        ControlFontStyleRec style{};
        style.flags = kControlUseSizeMask | kControlUseJustMask;
        style.size = 10;
        style.just = teCenter;
        SetControlFontStyle(c, &style);
    }
    // Every employee of the list has a check in the queue; one added to the
    // list since the queue was made gets his at the end.
    CUSTOMLISTS_V17INITPPLIST(platform::DialogItemRect(Window(), kEmployeeListItem));
    V17WIZARD_G_V17CHANGEDQUEUE = false;
    V17WIZARD_G_PPWIZARD_EMPLIST = nullptr;
    MULTIMAINDLOGS_V17PP_BUILDEMPSLIST(V17WIZARD_G_PPWIZARD_EMPLIST, Window(), 0, kEmployeeListItem);
    if (V17WIZARD_G_PPWIZARD_EMPLIST) CUSTOMLISTS_V17SETPPCONTROLDISPLAY(V17WIZARD_G_PPWIZARD_EMPLIST);
    wizardstage1::Open(Window());
}

Rect ItemRect(DialogItemIndex item) {
    DialogItemType type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(Window(), item, &type, &h, &r);
    return r;
}

// The frames of the page of stage, from its placeholder items (which the
// pages hide).
void RecordFrames(SmallInt stage) {
    if (stage == 2 || stage == 4) V17WIZARD_G_PPWIZARDSTAGE2DRAWRECT = ItemRect(kLinkFrameItem);
    if (stage == 3)
        for (std::size_t k = 0; k < V17WIZARD_G_PPWIZARDSTAGE3DRAWRECTS.size(); ++k)
            V17WIZARD_G_PPWIZARDSTAGE3DRAWRECTS[k] = ItemRect(DialogItemIndex(kFirstLiabilityFrame + k));
    if (stage == 5)
        for (std::size_t k = 0; k < V17WIZARD_G_PPWIZARDSTAGE5DRAWRECTS.size(); ++k)
            V17WIZARD_G_PPWIZARDSTAGE5DRAWRECTS[k] = ItemRect(DialogItemIndex(kFirstReportsFrame + k));
}

// The window's first item, which no click can hit, draws the open page's
// frames (stage 1 draws its own) before the page's items.
void DrawStageFrames(DialogPtr, DialogItemIndex) {
    std::vector<Rect> frames;
    switch (V17WIZARD_G_PPWIZARDCURRENTSTAGE) {
    case 2:
    case 4: frames = {V17WIZARD_G_PPWIZARDSTAGE2DRAWRECT}; break;
    case 3:
        frames.assign(V17WIZARD_G_PPWIZARDSTAGE3DRAWRECTS.begin(), V17WIZARD_G_PPWIZARDSTAGE3DRAWRECTS.begin() + 6);
        break;
    case 5:
        frames.assign(V17WIZARD_G_PPWIZARDSTAGE5DRAWRECTS.begin(), V17WIZARD_G_PPWIZARDSTAGE5DRAWRECTS.begin() + 4);
        break;
    default: return;
    }
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(GetDialogWindow(Window()));
    PenState pen;
    GetPenState(&pen);
    PenNormal();
    for (const Rect& r : frames)
        if (!EmptyRect(&r)) FrameRect(&r);
    SetPenState(&pen);
    SetPort(saved);
}

// A static text of the window aligned by just (teFlushRight, teCenter).
void AlignItemText(DialogItemIndex item, SmallInt just) {
    ControlHandle c = nullptr;
    if (GetDialogItemAsControl(Window(), item, &c) != noErr || !c) return;
    ControlFontStyleRec style = (**c).fontStyle;
    style.flags = SmallInt(style.flags | kControlUseJustMask);
    style.just = just;
    SetControlFontStyle(c, &style);
}

// Stage 3: the stored payments and what each owes this year.
void OpenLiabilityStage() {
    for (std::size_t k = 0; k < V17WIZARD_G_PPWIZARDSTAGE3DRAWRECTS.size(); ++k)
        HideDialogItem(Window(), DialogItemIndex(kFirstLiabilityFrame + k));
    V11UTILITIES_KILLVALUES();
    V11UTILITIES_LOOKUPVALUES();
    const SmallInt n = std::min<SmallInt>(V11UTILITIES_COUNTLIABILITIES(), kLiabilityRows);
    for (SmallInt k = 0; k < kLiabilityRows; ++k) {
        const DialogItemIndex base = DialogItemIndex(kFirstLiabilityRow + kLiabilityRowItems * k);
        if (k >= n) {
            for (SmallInt i = 0; i < kLiabilityRowItems; ++i) HideDialogItem(Window(), DialogItemIndex(base + i));
            continue;
        }
        // The liability and paid amounts line up at the right.
        for (SmallInt i : {3, 4}) AlignItemText(DialogItemIndex(base + i), teFlushRight);
        Str255 title;
        int64_t due = 0, paid = 0;
        V11UTILITIES_GETLIABILITYDATA(SmallInt(k + 1), title, due, paid);
        utilities::SetDialogItemString(Window(), DialogItemIndex(base + 2), title);
        utilities::SetDialogItemString(Window(), DialogItemIndex(base + 3), utilities::MoneyText(due + paid));
        utilities::SetDialogItemString(Window(), DialogItemIndex(base + 4), utilities::MoneyText(paid));
        utilities::SetDialogItemString(Window(), DialogItemIndex(base + 5), utilities::MoneyText(std::max<int64_t>(due, 0)));
    }
    V17WIZARD_FILLLIABILITYPERIODS(n);
    if (n > 0) SelectDialogItemText(Window(), kFirstLiabilityRow + 5, 0, 32767);
}

// The progress bar's value at each stage (1 to 5); the bar runs to 10.
constexpr SmallInt kProgressMax = 10;
constexpr SmallInt kProgressOf[6] = {0, 1, 3, 5, 7, 10};

// The progress bar and, under each stage's name, whether it is done or open.
void ShowStep(SmallInt stage) {
    ControlHandle bar = nullptr;
    if (GetDialogItemAsControl(Window(), kProgressItem, &bar) == noErr && bar) {
        SetControlMaximum(bar, kProgressMax);
        SetControlValue(bar, kProgressOf[stage]);
    }
    for (SmallInt k = 1; k <= 5; ++k) {
        const char* state = k < stage ? "Done" : k == stage ? "Open" : "";
        utilities::SetDialogItemString(Window(), DialogItemIndex(kFirstStageState + k - 1), Str255(state));
    }
}

// The stage names and their states in the small bold system font, centred.
void StyleStageLabels() {
    ControlFontStyleRec style{};
    style.flags = kControlUseFontMask | kControlUseJustMask;
    style.font = kControlFontSmallBoldSystemFont;
    style.just = teCenter;
    for (DialogItemIndex item = kFirstStageLabel; item <= kLastStageLabel; ++item) {
        ControlHandle c = nullptr;
        if (GetDialogItemAsControl(Window(), item, &c) == noErr && c) SetControlFontStyle(c, &style);
    }
}

void CloseStage(SmallInt stage) {
    if (stage == 3) V11UTILITIES_KILLVALUES();
    if (stage == 2 || stage == 4) V17WIZARD_CLOSEPPWIZARDLINKPAGE();
}

void CloseWizard() {
    V17WIZARD_OPENV17PPSTEP(0);
    // Edits the user chose to stay with keep the wizard open.
    gClosing = !V17WIZARD_G_V17CHANGEDQUEUE;
}

void Finish() {
    // Checks that were neither printed nor recorded go only when the user says so.
    if (!printrunnotes::WizardChecksWaiting().empty() && !utilities::AskQuestion(Str255(kDiscardQueueText))) return;
    if (!EndRunQueue()) return;
    CloseWizard();
    GLOBALVARIABLES_G_ALREADYASKEDFORCHECKDATES = false;
    GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE = 1;
    V17WIZARD_G_PPWIZARDCURRENTSTAGE = 1;
    EDITCOMPINFO_SETCOMPANYLASTSTATE();
}

// The queue goes and stage 1 opens again on a fresh check for every employee.
void StartAgain() {
    wizardstage1::Discard();
    DeleteQueue();
    V17WIZARD_G_PPWIZARDCURRENTSTAGE = 0;
    V17WIZARD_OPENV17PPSTEP(1);
}

void HandleStage1Item(DialogItemIndex item) {
    switch (item) {
    case kDontPayItem: wizardstage1::DontPay(); break;
    case kSaveNextItem: wizardstage1::SaveAndNext(); break;
    case kEmployeeListItem: wizardstage1::SelectRow(false); break;
    case kPrintQueueItem:
        wizardstage1::SaveAndFree();
        if (V17WIZARD_V17PRINTQUEUE() && EndRunQueue()) {
            V17WIZARD_OPENV17PPSTEP(2);
        } else {
            // Stage 1 opens again on the queue as it now stands: the posted
            // checks show as such, the others wait as they were.
            V17WIZARD_OPENV17PPSTEP(1);
        }
        break;
    case kSkipPrintingItem: V17WIZARD_OPENV17PPSTEP(2); break;
    case kUndoItem:
        if (utilities::AskQuestion(Str255(kUndoText))) StartAgain();
        break;
    case kQueueReportsItem: wizardstage1::QueueReports(); break;
    case kTimeCardReportItem: wizardstage1::TimeCardReport(wizardstage1::ChosenListName()); break;
    case kListPopupItem:
        if (wizardstage1::SwitchList()) {
            StartAgain();
            LOTSOFEMPS_SETUPLOTSOFEMPS(false, false);
        }
        break;
    default: break;
    }
}

void HandleLiabilityItem(DialogItemIndex item) {
    if (item == kNextItem) {
        V17WIZARD_OPENV17PPSTEP(5);
        return;
    }
    if (item == kActionItem) {
        std::vector<V17LiabilityChoice> rows;
        for (SmallInt k = 0; k < kLiabilityRows; ++k) {
            const DialogItemIndex base = DialogItemIndex(kFirstLiabilityRow + kLiabilityRowItems * k);
            rows.push_back({utilities::CheckBoxOn(Window(), base), utilities::CheckBoxOn(Window(), DialogItemIndex(base + 1)),
                            utilities::DialogItemString(Window(), DialogItemIndex(base + 5)),
                            V17WIZARD_LIABILITYPERIOD(k)});
        }
        // Dated as the run, so that the posting page after this one, which
        // posts the liability checks of the run's date, finds them.
        if (V17WIZARD_V17PRINTLIABILITYCHECKS(rows, V17WIZARD_RUNDATE())) V17WIZARD_OPENV17PPSTEP(4);
        return;
    }
    // The record and print boxes of a row exclude each other.
    if (item >= kFirstLiabilityRow && item < kFirstLiabilityRow + kLiabilityRows * kLiabilityRowItems) {
        const SmallInt offset = SmallInt((item - kFirstLiabilityRow) % kLiabilityRowItems);
        if (offset > 1) return;
        const DialogItemIndex partner = DialogItemIndex(offset == 0 ? item + 1 : item - 1);
        utilities::SetCheckBox(Window(), item, !utilities::CheckBoxOn(Window(), item));
        utilities::SetCheckBox(Window(), partner, false);
    }
}

void HandleItem(DialogItemIndex item) {
    if (item == kCloseItem) {
        CloseWizard();
        return;
    }
    switch (V17WIZARD_G_PPWIZARDCURRENTSTAGE) {
    case 1: HandleStage1Item(item); break;
    case 2: V17WIZARD_HANDLEV17PPWIZARDSTEP2ITEM(item); break;
    case 3: HandleLiabilityItem(item); break;
    case 4:
        if (item == kNextItem) V17WIZARD_OPENV17PPSTEP(5);
        else V17WIZARD_HANDLEV17PPWIZARDSTEP2ITEM(item);
        break;
    case 5:
        if (item == kNextItem) Finish();
        else if (item == kActionItem) V17WIZARD_V17PRINTREPORTS();
        else if (item == kAddReportItem) V17WIZARD_ADDV17REPORT();
        else if (item == kRemoveReportItem) V17WIZARD_DELETEV17REPORT();
        else V17WIZARD_TOGGLEV17REPORT(item);
        break;
    default: break;
    }
}

}  // namespace

void V17WIZARD_OPENV17PPSTEP(SmallInt stage) {
    DialogPtr window = Window();
    if (!window) return;
    if (stage != 0 && !V17WIZARD_STAGEALLOWED(stage)) {
        // A stage the user's rights refuse is passed over on the way forward:
        // on to the next stage they open, or to the end of the run after the
        // last one. Going back to it stays where he is.
        const SmallInt from = V17WIZARD_G_PPWIZARDCURRENTSTAGE;
        if (stage < from) return;
        SmallInt next = SmallInt(stage + 1);
        while (next <= 5 && !V17WIZARD_STAGEALLOWED(next)) ++next;
        if (next > 5) {
            if (from >= 1) Finish();
            return;
        }
        stage = next;
    }
    // Stage 1 stays open when the user keeps his unsaved edits.
    if (V17WIZARD_G_PPWIZARDCURRENTSTAGE == 1 && !wizardstage1::Close()) return;
    CloseStage(V17WIZARD_G_PPWIZARDCURRENTSTAGE);
    if (stage == 0) return;
    const SmallInt extra = SmallInt(CountDITL(window) - kFrameItems);
    if (extra > 0) ShortenDITL(window, extra);
    if (Handle items = GetResource(FourCC("DITL"), ItemsOf(stage))) AppendDITL(window, items, overlayDITL);
    V17WIZARD_G_PPWIZARDCURRENTSTAGE = stage;
    GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE = stage;
    EDITCOMPINFO_SETCOMPANYLASTSTATE();
    ShowStep(stage);
    RecordFrames(stage);
    V17WIZARD_V17CURRENTHELPID = SmallInt(kFirstHelpPage + stage);
    if (gHelp) HMHELPMANAGER_HMSETHELPPAGENOAUTOSHOW(gHelp, V17WIZARD_V17CURRENTHELPID);
    switch (stage) {
    case 1: OpenStage1(); break;
    case 3: OpenLiabilityStage(); break;
    case 2: V17WIZARD_OPENPPWIZARDLINKPAGE(true); break;
    case 4:
        V17WIZARD_OPENPPWIZARDLINKPAGE(false);
        V17WIZARD_CHANGEPPWIZARDLINKTOLIABILITIES();
        break;
    case 5: V17WIZARD_OPENPPWIZARDREPORTSPAGE(); break;
    default: break;
    }
    Rect bounds{};
    GetWindowPortBounds(GetDialogWindow(window), &bounds);
    InvalWindowRect(GetDialogWindow(window), &bounds);
}

void V17WIZARD_OPENV17PPWIZARD() {
    if (Window()) return;
    V17WIZARD_G_V17PROCESSPAYROLLWINDOW = GetNewDialog(kPPWizardDialog, nullptr, kFirstWindowOfClass);
    if (!Window()) return;
    // The start wizard stands aside while this one shows.
    if (GLOBALVARIABLES_V17WIZARDWINDOW) HideWindow(GetDialogWindow(GLOBALVARIABLES_V17WIZARDWINDOW));
    gClosing = false;
    printrunnotes::WizardOpened();
    printqueue::ForgetRunChecks();
    V17WIZARD_G_PPWIZARDCURRENTSTAGE = 0;
    Rect none{};
    SetDialogItem(Window(), 1, userItem | itemDisable, UserItemHandle(NewUserItemUPP(&DrawStageFrames)), &none);
    StyleStageLabels();
    MYICONUTILS_LOADICONSUBSTITUTENORESOURCE(Window(), kHelpIcon, kHelpButtonItem, Str255(), kHelpCommand);
    SmallInt stage = GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE;
    if (stage < 1 || stage > 5) stage = 1;
    V17WIZARD_OPENV17PPSTEP(stage);
    // A stage refused at opening falls back to the first.
    if (V17WIZARD_G_PPWIZARDCURRENTSTAGE == 0) V17WIZARD_OPENV17PPSTEP(1);
    ShowWindow(GetDialogWindow(Window()));
    const MenuBarSwap bar(kPPWizardMenuBar);
    RemoveQuickhelp();
    InsertManualMenus();
    while (!gClosing) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        // Command-A, C, X and V on the check view's open field, as on the
        // Process Payroll tab.
        if (V17WIZARD_G_PPWIZARDCURRENTSTAGE == 1 && checkview::EditCommand(event)) continue;
        // The wizard's File menu; the other menus as in every modal loop.
        if (WizardMenuChoice(event, Window(), kPPWizardFileMenu, &MAINMENUS_HANDLEWIZARDPPFILE)) continue;
        // Stage 1's row boxes and check view take their clicks and keys
        // first; the row boxes follow the list when it scrolls.
        const bool stage1 = V17WIZARD_G_PPWIZARDCURRENTSTAGE == 1;
        const SmallInt listScroll = stage1 ? wizardstage1::ListScrollValue() : SmallInt(0);
        if (event.what == nullEvent) V17WIZARD_HANDLEV17PPWIZARDTEIDLE();
        if (stage1 && (wizardstage1::HandleBoxClick(event) || checkview::HandleEvent(event))) continue;
        SmallInt command = 0;
        const DialogItemIndex item =
            utilities::HandleModalDialogEvent(Window(), event, {utilities::EscapeKey::Ignored, &gHelp}, &command);
        if (stage1 && V17WIZARD_G_PPWIZARDCURRENTSTAGE == 1) wizardstage1::FollowListScroll(listScroll);
        if (item == utilities::kIconButtonHit && command == kHelpCommand)
            hmhelp::ShowDialogHelp(gHelp, GetDialogWindow(Window()), V17WIZARD_V17CURRENTHELPID);
        if (item > 0) HandleItem(item);
    }
    // Closed in order: the checks the wizard made wait for its next opening.
    // Closed on its first stage with none of them ticked to be processed,
    // they leave the queue (and the posted ones their entries), so that
    // nothing waits that nobody chose to pay. (Past the first stage the
    // person chose to go on without printing, and the end of the run asks.)
    const bool nothingChosen = GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE <= 1 && !AnyCheckTicked();
    if (!nothingChosen || !EndRunQueue()) printrunnotes::WizardClosed();
    HMHELPMANAGER_HMSHUTDOWN(gHelp);
    MYICONUTILS_KILLICONS(GetDialogWindow(Window()));
    DisposeDialog(Window());
    V17WIZARD_G_V17PROCESSPAYROLLWINDOW = nullptr;
    V17WIZARD_G_PPWIZARD_EMPLIST = nullptr;
    if (DialogPtr start = GLOBALVARIABLES_V17WIZARDWINDOW) {
        ShowWindow(GetDialogWindow(start));
        SelectWindow(GetDialogWindow(start));
    }
}

void OpenV17PPWizardExternal() {
    V17WIZARD_G_PPWIZARDCURRENTSTAGE = 0;
    V17WIZARD_OPENV17PPWIZARD();
}

void HandleV17PPWizardStep1PrintAll() {
    if (Window() && V17WIZARD_G_PPWIZARDCURRENTSTAGE == 1) HandleStage1Item(kPrintQueueItem);
}

bool V17WIZARD_V17PROCESSPAYROLLSCRIPTING() {
    // A queue left from before is paid as it stands, or replaced when the script says so.
    if (GLOBALVARIABLES_G_SCRIPTINGOVERWRITE && QueueExists() && !DeleteQueue()) return false;
    if (!QueueExists() && MULTIMAINDLOGS_V17QUEUELISTEMPLOYEES(false) < 0) return false;
    for (const queueutils::QueuedCheck& c : queueutils::ReadQueue(QueueFolder())) {
        if (QueueRowCount(c.entry) == 0 || c.entry.process == qpDirectDeposit) continue;
        QUEUEUTILS_CHANGEQUEUEPROCESS(c.id, SmallInt(GLOBALVARIABLES_G_SCRIPTINGPRINTCHECKS ? qpPrint : qpRecordOnly));
    }
    if (!PrintMarkedChecks(true)) return false;
    return DeleteQueue();
}

bool V17WIZARD_HANDLEV17PPWIZARDTEIDLE() {
    if (!Window()) return false;
    // The check view's field of the first page has a caret of its own.
    if (V17WIZARD_G_V17PROCESSPAYROLLTEEDIT) {
        checkview::IdleField();
        return true;
    }
    TEHandle te = GetDialogTextEditHandle(Window());
    if (!te) return false;
    TEIdle(te);
    return true;
}

void V17ReloadCurrentEmployee() {
    if (!Window() || V17WIZARD_G_PPWIZARDCURRENTSTAGE != 1) return;
    V17WIZARD_V17KILLCURRENTQUEUEENTRY();
    V17WIZARD_V17LOADQUEUEENTRY();
}

// ---- The start wizard ----------------------------------------------------------------

namespace {

constexpr DialogItemIndex kCheckForUpdatesItem = 9;
constexpr DialogItemIndex kTimeCardsItem = 99;
// The help button over item 14; the program's picture over item 15, which
// leads to the maker's home page (as do commands 1001 and 1002).
constexpr DialogItemIndex kStartHelpItem = 14;
constexpr DialogItemIndex kStartLogoItem = 15;
constexpr SmallInt kProgramIcon = 130;
constexpr SmallInt kFirstHomePageCommand = 1000;
constexpr SmallInt kLastHomePageCommand = 1002;
constexpr SmallInt kStartWizardFileMenu = 9099;

// The quick help shown from the start wizard closes before another window takes over.
void ShutMainHelp() { HMHELPMANAGER_HMSHUTDOWN(UPDATEER_G_HMMAINHELPDATA); }

// The main window shows again on the tab of mode.
void GoToTab(SmallInt mode) {
    if (WindowPtr main = EZWindow()) ShowWindow(main);
    HandleModeSwitch(mode, 0);
}

SmallInt ModeOfStartItem(DialogItemIndex item) {
    switch (item) {
    case 3: return kModeCompany;
    case 4: return kModePayrollItems;
    case 5: return kModeLiabilities;
    case 6: return kModeEmployees;
    case 7: return kModeHR;
    case 8: return kModeReports;
    default: return -1;
    }
}

// The maker's web page of a start wizard button; false for the other buttons.
bool WebPageOfStartItem(DialogItemIndex item, MakerPage& page) {
    switch (item) {
    case 10: page = MakerPage::EFiling; return true;
    case 12:
    case kFirstHomePageCommand:
    case kFirstHomePageCommand + 1:
    case kLastHomePageCommand: page = MakerPage::Home; return true;
    case 13: page = MakerPage::Support; return true;
    case 16: page = MakerPage::Documentation; return true;
    default: return false;
    }
}

DialogPtr StartWindow() { return GLOBALVARIABLES_V17WIZARDWINDOW; }

// The menu bar shown before the start wizard's own; nil while none is kept.
Handle gSavedMenuBar = nullptr;

void CloseStartWizard() {
    RemoveQuickhelp();
    if (StartWindow()) {
        MYICONUTILS_KILLICONS(GetDialogWindow(StartWindow()));
        DisposeDialog(StartWindow());
    }
    GLOBALVARIABLES_V17WIZARDWINDOW = nullptr;
    V17WIZARD_G_SHOWINGV17WIZARD = false;
    if (gSavedMenuBar) {
        SetMenuBar(gSavedMenuBar);
        DisposeHandle(gSavedMenuBar);
        gSavedMenuBar = nullptr;
        DrawMenuBar();
    }
}

void ShowStartWizard() {
    if (!StartWindow()) return;
    ShowWindow(GetDialogWindow(StartWindow()));
    SelectWindow(GetDialogWindow(StartWindow()));
}

// The start wizard's button item: the process-payroll wizard, the time
// cards and the account links come back to it; a tab's button ends it.
void StartWizardItem(DialogItemIndex item) {
    if (!StartWindow()) return;
    WindowPtr window = GetDialogWindow(StartWindow());
    switch (item) {
    case 2:
        ShutMainHelp();
        OpenV17PPWizardExternal();
        return;
    case 11:
        DesignateBrovikAccounts();
        ShowStartWizard();
        return;
    case kTimeCardsItem:
        ShutMainHelp();
        HideWindow(window);
        TIMECARD_ACCESSTIMECARD(true);
        if (WindowPtr main = EZWindow()) HideWindow(main);
        ShowStartWizard();
        return;
    default: break;
    }
    if (item == kCheckForUpdatesItem) {
        // The updater tells itself why it could not start.
        LaunchUpdater(true);
        return;
    }
    if (MakerPage page{}; WebPageOfStartItem(item, page)) {
        MAINMENUS_OPENMAKERPAGE(page, true);
        return;
    }
    const SmallInt mode = ModeOfStartItem(item);
    if (mode < 0) return;
    CloseStartWizard();
    GoToTab(mode);
}

// A click on one of the start wizard's icon buttons: the help captions, or
// the maker's home page.
void StartWizardIcon(SmallInt command) {
    if (command == kHelpCommand)
        HandleIconHelp(true, true);
    else if (command >= kFirstHomePageCommand && command <= kLastHomePageCommand)
        StartWizardItem(command);
}

}  // namespace

bool V17WIZARD_G_SHOWINGV17WIZARD = false;

namespace {
void ResetStartWizard() {
    V17WIZARD_G_SHOWINGV17WIZARD = false;
    gSavedMenuBar = nullptr;
}
const GlobalReset kResetStartWizard(&ResetStartWizard);
}  // namespace

void V17WIZARD_OPENV17WIZARD() {
    if (!StartWindow()) {
        GLOBALVARIABLES_V17WIZARDWINDOW = GetNewDialog(kStartWizardDialog, nullptr, kFirstWindowOfClass);
        if (!StartWindow()) return;
        MYICONUTILS_LOADICONSUBSTITUTENORESOURCE(StartWindow(), kHelpIcon, kStartHelpItem, Str255(), kHelpCommand);
        MYICONUTILS_LOADICONSUBSTITUTENORESOURCE(StartWindow(), kProgramIcon, kStartLogoItem, Str255(),
                                                 kFirstHomePageCommand);
    }
    // Its own menu bar (its File menu leads where its buttons lead).
    if (!gSavedMenuBar)
        if (Handle bar = GetNewMBar(kStartWizardMenuBar)) {
            gSavedMenuBar = GetMenuBar();
            SetMenuBar(bar);
            DisposeHandle(bar);
            DrawMenuBar();
        }
    AddQuickhelp();
    InsertManualMenus();
    if (WindowPtr main = EZWindow()) HideWindow(main);
    ShowStartWizard();
    V17WIZARD_G_SHOWINGV17WIZARD = true;
}

void V17WIZARD_CLOSEV17WIZARD() { CloseStartWizard(); }

bool V17WIZARD_HANDLEV17WIZARD(EventRecord& event) {
    DialogPtr dialog = StartWindow();
    if (!dialog) return false;
    WindowPtr window = GetDialogWindow(dialog);
    if (event.what == mouseDown) {
        WindowPtr hit = nullptr;
        const WindowPartCode part = FindWindow(event.where, &hit);
        // Its menus are the main loop's to track.
        if (part == inMenuBar) {
            SysBeep(1);
            return true;
        }
        if (hit != window) return false;
        if (part == inDrag) {
            DragWindow(window, event.where, &GLOBALVARIABLES_DRAGRECT);
            SelectWindow(window);
            return true;
        }
        if (window != FrontNonFloatingWindow()) SelectWindow(window);
        SmallInt command = 0;
        Point where = event.where;
        if (MYICONUTILS_CHECKICONCLICK(command, where, window)) {
            StartWizardIcon(command);
            return true;
        }
    }
    DialogPtr which = nullptr;
    DialogItemIndex item = 0;
    if (IsDialogEvent(&event) && DialogSelect(&event, &which, &item) && which == dialog && item > 0)
        StartWizardItem(item);
    return true;
}

void V17WIZARD_REOPENV17WIZARD() {
    V17WIZARD_OPENV17WIZARD();
    while (StartWindow() && !GLOBALVARIABLES_DONEFLAG) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        // Its File menu leads where its buttons lead; Help and Edit as in the main window.
        if (WizardMenuChoice(event, StartWindow(), kStartWizardFileMenu, &MAINMENUS_HANDLEWIZARDFILE)) continue;
        SmallInt command = 0;
        const DialogItemIndex item = utilities::HandleModalDialogEvent(
            StartWindow(), event, {utilities::EscapeKey::Ignored, &UPDATEER_G_HMMAINHELPDATA}, &command);
        if (item == utilities::kIconButtonHit)
            StartWizardIcon(command);
        else if (item > 0)
            StartWizardItem(item);
    }
}

bool V17WIZARD_LEAVEFORTAB(SmallInt mode) {
    if (!StartWindow()) return false;
    CloseStartWizard();
    InsertManualMenus();
    GoToTab(mode);
    return true;
}

void SwitchModeFromPPWizard(SmallInt item) {
    constexpr SmallInt kModes[] = {kModeEmployees, kModePayrollItems, kModeLiabilities,
                                   kModeReports,   kModeHR,           kModeCompany};
    if (item < 2 || item > 7) return;
    CloseStartWizard();
    InsertManualMenus();
    GoToTab(kModes[item - 2]);
}
