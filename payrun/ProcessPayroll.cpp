// The pay-run screen: its commands, the loading of an employee's check, the
// move to the next employee, the pay-period ending date, the date warning,
// the totals strip and the check printed as a report page.
#include "payrun/ProcessPayroll.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "app/NewPrefs.h"
#include "app/NewPrefsStorage.h"
#include "app/InitUtils.h"
#include "calc/ErrorChecker.h"
#include "calc/CalcUtils.h"
#include "calc/ProcessPayrollUnit.h"
#include "company/DiskUtils.h"
#include "company/MultiMainDLogs.h"
#include "links/DesignateAccounts.h"
#include "links/ExportSetup.h"
#include "payrun/PrintQueueUnit.h"
#include "payrun/PrintRunNotes.h"
#include "payrun/ProcessPayrollHours.h"
#include "payrun/QueueUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Appearance.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "timecards/ImportEmployees.h"
#include "timecards/TCUtils.h"
#include "ui/HMHelpManager.h"
#include "ui/MyIconUtils.h"
#include "ui/NewUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"

namespace {

constexpr SmallInt kRecalculateItem = 16;
constexpr SmallInt kNameItem = 17;
constexpr SmallInt kQuickCalcItem = 18;
constexpr SmallInt kEditedCheckAlert = 704;
constexpr SmallInt kReloadAlert = 708;
constexpr SmallInt kPeriodEndingDialog = 19002;
constexpr DialogItemIndex kPeriodEndingCancelItem = 6;
constexpr SmallInt kPeriodEndingPromptItem = 2;
constexpr const char* kPeriodEndingPrompt = "Please enter the last day of the pay period these checks are for.";
constexpr SmallInt kCheckAreaLeft = 195;
constexpr SmallInt kCheckAreaTop = 144;
constexpr uint8_t kMarkThree = 3;
constexpr uint8_t kMarkReturn = 13;
constexpr long kWeekSeconds = 604800;

bool HaveWindow() { return GLOBALVARIABLES_EZWINDOW != nullptr; }
// Whether the main window is on screen. Process All hides it while it goes
// through the employees: what it would mark or draw for each of them is
// never seen, since showing the window again erases it whole and marks it
// whole for its update, which draws the check then shown.
bool WindowShown() { return HaveWindow() && IsWindowVisible(EZWindow()); }
bool HaveTab() { return GLOBALVARIABLES_EZDATAHANDLE != nullptr; }

ControlHandle ScrollBar() { return HaveTab() ? static_cast<ControlHandle>(TheTabData().scrollBar) : nullptr; }

void SetScroll(SmallInt maximum, SmallInt value) {
    if (ControlHandle bar = ScrollBar()) {
        SetControlMaximum(bar, std::max<SmallInt>(maximum, 0));
        SetControlValue(bar, value);
    }
}

ControlHandle ItemControl(SmallInt item) {
    ControlHandle control = nullptr;
    if (!HaveWindow() || GetDialogItemAsControl(EZDialog(), item, &control) != noErr) return nullptr;
    return control;
}

void EnableItem(SmallInt item, bool on) {
    if (ControlHandle control = ItemControl(item)) {
        if (on) ActivateControl(control);
        else DeactivateControl(control);
    }
}

void EnableIcons(SmallInt first, SmallInt last, bool on) {
    for (SmallInt icon = first; icon <= last; ++icon) {
        if (on) MYICONUTILS_ENABLEICON(icon);
        else MYICONUTILS_DISABLEICON(icon);
    }
}

bool MarkedText(std::string_view text) {
    return !text.empty() && (uint8_t(text[0]) == kMarkThree || uint8_t(text[0]) == kMarkReturn);
}

// The name without a leading mark.
Str255 Unmarked(const Str255& name) {
    std::string_view bytes = name.bytes();
    if (MarkedText(bytes)) bytes.remove_prefix(1);
    return Str255::fromBytes(bytes);
}

std::string RowText(ListHandle list, SmallInt row) { return platform::ListCellText(list, Cell{row, 0}); }

// The first selected row of the employee list, -1 for none.
SmallInt SelectedRow() {
    ListHandle list = GLOBALVARIABLES_EZEMPLIST;
    if (!list) return -1;
    Cell cell{0, 0};
    return LGetSelect(true, &cell, list) ? cell.v : SmallInt(-1);
}

void SetNameItem(const Str255& text) {
    if (!HaveWindow()) return;
    utilities::SetDialogItemString(EZDialog(), kNameItem, text);
    if (!WindowShown()) return;
    const Rect r = platform::DialogItemRect(EZDialog(), kNameItem);
    InvalWindowRect(EZWindow(), &r);
}

Rect CheckArea() {
    const Rect port = EZPortRect();
    return Rect{kCheckAreaTop, kCheckAreaLeft, port.bottom, SmallInt(port.right - 16)};
}

// The check area erased on white in the main window's port (the caller
// keeps the port it had).
Rect EraseCheckArea() {
    SetPortWindowPort(EZWindow());
    const Rect area = CheckArea();
    ForeColor(blackColor);
    BackColor(whiteColor);
    EraseRect(&area);
    return area;
}

// The check area marked for redrawing on white.
void InvalidateCheckArea() {
    if (!HaveWindow()) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    const Rect area = EraseCheckArea();
    if (WindowShown()) InvalWindowRect(EZWindow(), &area);
    SetPort(saved);
}

// Frees what loading an employee leaves: the master record, the look-up
// tables, the check lines and the six item chains.
void FreeLoadedEmployee() {
    if (!GLOBALVARIABLES_MAINBLOCK) return;
    DisposeHandle(GLOBALVARIABLES_MAINBLOCK);
    GLOBALVARIABLES_MAINBLOCK = nullptr;
    GLOBALVARIABLES_ISOPEN = false;
    if (GLOBALVARIABLES_FIRSTMODULEINMEM) PROCESSPAYROLL_DISPOSMODULES();
    if (GLOBALVARIABLES_FIRSTYTD || GLOBALVARIABLES_G_IGNOREDFIRSTYTD) DISKUTILS_DISPOSYTDS();
    for (RecInMemHndl* chain : {&GLOBALVARIABLES_FIRSTINCOME, &GLOBALVARIABLES_FIRSTWITHHOLDING,
                                &GLOBALVARIABLES_FIRSTEMPLOYER, &GLOBALVARIABLES_G_IGNOREDFIRSTINCOME,
                                &GLOBALVARIABLES_G_IGNOREDFIRSTWITHHOLDING, &GLOBALVARIABLES_G_IGNOREDFIRSTEMPLOYER})
        diskutils::DisposeItemChain(*chain);
    // The platform's memory needs no compaction after the frees.
}

// The display rows of the check: one per line and per overtime and
// double-overtime row, 12 more for headings and totals, 4 more with the
// hours-accumulator block.
SmallInt ScrollMaximumOfCheck() {
    long rows = 12;
    for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line; line = (**line).next)
        rows += 1 + ((**line).diff1On ? 1 : 0) + ((**line).diff2On ? 1 : 0);
    if (GLOBALVARIABLES_THEDEFAULTS && (TheDefaults().prefFlags & (1L << 2)) != 0) rows += 4;
    const long fit = HaveWindow() ? updateer::CheckRowsShown(EZPortRect().bottom) : 0;
    return SmallInt(std::clamp<long>(rows - fit + 1, 0, 32767));
}

// Closes the tab's open field without committing it.
void ClearActiveField();

}  // namespace

void processpayroll::CloseOpenField() { ClearActiveField(); }

SmallInt processpayroll::CheckScrollMaximum() { return GLOBALVARIABLES_MAINBLOCK ? ScrollMaximumOfCheck() : 0; }

void processpayroll::HoursFromTimeCardsOfSelected() {
    const SmallInt row = SelectedRow();
    if (row < 0 || !GLOBALVARIABLES_EZEMPLIST) return;
    if (!TCUTILS_RETURNTCDATA(Unmarked(Str255(RowText(GLOBALVARIABLES_EZEMPLIST, row).c_str())))) return;
    ClearActiveField();
    PROCESSPAYROLL_DOQUICKCALC(false);
    RedrawCheckArea();
}

namespace {

void ClearActiveField() {
    if (!HaveTab()) return;
    VOVudDLogRec& tab = TheTabData();
    tab.activeText = nullptr;
    tab.focusedLine = nullptr;
    tab.extraRow1 = tab.extraRow2 = false;
    FreeTabTextFields();
}

// Reload (command 1308, dialog item 15): the check is loaded again from the file.
void Reload() {
    if (!HaveTab()) return;
    ParamText(Str255(TheTabData().title), Str255(), Str255(), Str255());
    if (CautionAlert(kReloadAlert, nullptr) != 1) return;
    const SmallInt maximum = LoadUpNewPreview(Str255());
    SetScroll(maximum, 0);
    processpayroll::RedrawCheckArea();
}

// Accounting-link set-up of the toolbar (linkLimit 7) or of the dialog items (4).
void AccountingLinkSetup(SmallInt linkLimit) {
    const bool designate = GLOBALVARIABLES_MENULINKTO >= 1 && GLOBALVARIABLES_MENULINKTO <= linkLimit;
    if (designate)
        DesignateBrovikAccounts();
    else
        EXPORTUPDATE_SETUPEXPORT();
}

// The hours and rates of an income line as the person left them, by its
// item, job and place among the lines of that item.
struct TypedIncome {
    SmallInt kind, item;
    LongInt job;
    LongInt hours, hours2, hours3, rate, diff1Rate, diff2Rate;
    bool diff1On, diff2On;
};
bool SameIncome(const TypedIncome& t, const YTDRecinMem& l) {
    return t.kind == l.rec.kind && t.item == l.rec.item && t.job == l.rec.job;
}
bool IsIncomeLine(const YTDRecinMem& l) { return l.rec.kind != ytdDeduction && l.rec.kind != ytdEmployer; }

std::vector<TypedIncome> TypedIncomes() {
    std::vector<TypedIncome> typed;
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        const YTDRecinMem& l = **h;
        if (!IsIncomeLine(l)) continue;
        typed.push_back({l.rec.kind, l.rec.item, l.rec.job, l.rec.hours, l.rec.hours2, l.rec.hours3, l.rec.rate,
                         l.diff1Rate, l.diff2Rate, l.diff1On, l.diff2On});
    }
    return typed;
}

// A calculation of the whole check builds its lines again from the
// employee's items: the hours and rates typed in the income lines go back on
// the lines of the same items, each line's pay is worked out again from them,
// and the deductions and contributions follow.
void PutBackTypedIncomes(std::vector<TypedIncome> typed) {
    bool changed = false;
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        YTDRecinMem& l = **h;
        if (!IsIncomeLine(l)) continue;
        const auto it = std::find_if(typed.begin(), typed.end(), [&](const TypedIncome& t) { return SameIncome(t, l); });
        if (it == typed.end()) continue;
        const TypedIncome t = *it;
        typed.erase(it);
        if (l.rec.hours == t.hours && l.rec.hours2 == t.hours2 && l.rec.hours3 == t.hours3 && l.rec.rate == t.rate &&
            l.diff1Rate == t.diff1Rate && l.diff2Rate == t.diff2Rate && l.diff1On == t.diff1On && l.diff2On == t.diff2On)
            continue;
        l.rec.hours = t.hours;
        l.rec.hours2 = t.hours2;
        l.rec.hours3 = t.hours3;
        l.rec.rate = t.rate;
        l.diff1Rate = t.diff1Rate;
        l.diff2Rate = t.diff2Rate;
        l.diff1On = t.diff1On;
        l.diff2On = t.diff2On;
        processpayroll::RecomputeIncomeLine(h, 1000, false);
        changed = true;
    }
    if (changed) PROCESSPAYROLL_DOQUICKCALC(false);
}

// The add-item command, repeated until the add dialog is cancelled, or the
// remove-item command once; each change is followed by a recalculation,
// which keeps the hours and rates typed on the check.
void AddOrRemoveItems(bool add) {
    for (;;) {
        SmallInt kind = 2;
        const bool changed = add ? PROCESSPAYROLL_ADDPPPAYROLLITEM(kind) : PROCESSPAYROLL_REMOVEPPPAYROLLITEM(kind);
        if (!changed) return;
        if (GLOBALVARIABLES_G_CURRENTMODE == kModeWizardPayroll) GLOBALVARIABLES_G_EDITCHECKINQUEUEDATA.edited = true;
        PROCESSPAYROLL_SELECTPPFIELD(0, 0);
        if (kind == 1) {
            const std::vector<TypedIncome> typed = TypedIncomes();
            DISKUTILS_DISPOSYTDS();
            PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
            PutBackTypedIncomes(typed);
        } else {
            PROCESSPAYROLL_DOQUICKCALC(false);
        }
        processpayroll::RedrawCheckArea();
        if (!add) return;
    }
}

}  // namespace

// ---- Commands ----------------------------------------------------------------------

// The payroll queue's window, with the main quick help hidden while it is open.
static void ShowQueueWithHelpHidden() {
    const hmhelp::MainHelpHidden hidden;
    PRINTQUEUEUNIT_HANDLEPRINTQUEUE();
}

void PROCESSPAYROLL_HANDLEPROCESSPAYROLLICONCOMMAND(SmallInt command) {
    using processpayroll::Output;
    switch (command) {
    case 1300: AddOrRemoveItems(true); break;
    case 1301: AddOrRemoveItems(false); break;
    case 1302: PROCESSPAYROLL_PAYCHECKASREPORT(); break;
    case 1303: processpayroll::OutputCheck(Output::Print); break;
    case 1304: processpayroll::OutputCheck(Output::Record); break;
    case 1305: processpayroll::OutputCheck(Output::Queue); break;
    case 1306:
        ShowQueueWithHelpHidden();
        InvalEZWindow();
        break;
    case 1307: AccountingLinkSetup(7); break;
    case 1308: Reload(); break;
    default: break;
    }
}

void PROCESSPAYROLL_HANDLEPROCESSPAYROLL(SmallInt item, const EventRecord& event) {
    (void)event;
    using processpayroll::Output;
    if (!HaveWindow()) return;
    if (item == 20) {
        if (GLOBALVARIABLES_G_CURRENTMODE == kModeWizardPayroll) PRINTQUEUEUNIT_SHUTDOWNEDITCHECK();
        return;
    }
    const bool tracked = (item >= 9 && item <= 15) || item == 19 || item == 22 || item == 23;
    if (tracked && !NEWUTILS_HANDLEPICTURE(EZDialog(), item, true, false, nullptr)) return;
    switch (item) {
    case 9: processpayroll::OutputCheck(Output::Print); break;
    case 10: processpayroll::OutputCheck(Output::Record); break;
    case 11: processpayroll::OutputCheck(Output::Queue); break;
    case 12:
        PRINTQUEUEUNIT_HANDLEPRINTQUEUE();
        InvalEZWindow();
        break;
    case 13:
    case 19: AccountingLinkSetup(4); break;
    case 14: PROCESSPAYROLL_PAYCHECKASREPORT(); break;
    case 15: Reload(); break;
    case 16:
        PROCESSPAYROLL_SELECTPPFIELD(-1, -1);
        PROCESSPAYROLL_DOQUICKCALC(false);
        processpayroll::RedrawCheckArea();
        break;
    case kQuickCalcItem: {
        ControlHandle box = ItemControl(kQuickCalcItem);
        if (!box) break;
        SetControlValue(box, GetControlValue(box) ? 0 : 1);
        NEWPREFS_QUICKCALC = GetControlValue(box) == 1;
        if (NEWPREFS_QUICKCALC) HideDialogItem(EZDialog(), kRecalculateItem);
        else ShowDialogItem(EZDialog(), kRecalculateItem);
        break;
    }
    case 22: AddOrRemoveItems(true); break;
    case 23: AddOrRemoveItems(false); break;
    default: break;
    }
}

namespace processpayroll {

Rect CheckAreaRect() { return CheckArea(); }

LongInt ChecksLeftInList() {
    ListHandle list = GLOBALVARIABLES_EZEMPLIST;
    const SmallInt rows = list ? LRowCount(list) : 0;
    const SmallInt selected = SelectedRow();
    LongInt checks = 1;
    for (SmallInt row = SmallInt(selected + 1); row < rows; ++row)
        if (!MarkedText(RowText(list, row))) ++checks;
    return checks;
}

std::vector<Str255> EmployeesLeftInList() {
    ListHandle list = GLOBALVARIABLES_EZEMPLIST;
    const SmallInt rows = list ? LRowCount(list) : 0;
    const SmallInt selected = SelectedRow();
    std::vector<Str255> names;
    for (SmallInt row = std::max<SmallInt>(selected, 0); row < rows; ++row)
        if (row == selected || !MarkedText(RowText(list, row)))
            names.push_back(Unmarked(Str255::fromBytes(RowText(list, row))));
    return names;
}

void RedrawCheckArea() {
    if (!HaveWindow()) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    const Rect area = EraseCheckArea();
    if (WindowShown()) {
        RgnHandle savedClip = NewRgn();
        GetClip(savedClip);
        ClipRect(&area);
        UPDATEER_DRAWPPEZWINDOW(0, 0);
        SetClip(savedClip);
        DisposeRgn(savedClip);
    }
    SetPort(saved);
    PROCESSPAYROLL_DRAWGROSSANDNET();
}

std::string CheckAndDateText(LongInt checkNumber, LongWord postingDate) {
    return (checkNumber == kDirectDepositCheckNumber ? std::string("direct deposit")
                                                     : "check " + std::to_string(checkNumber)) +
           " of " + utilities::ShortDateText(postingDate).utf8();
}

// Tells the person that the check of employee was recorded (its number and
// date as the pay history holds it) or added to the payroll queue, and where.
static void TellCheckWritten(bool recorded, const Str255& employee) {
    FSSpec file{};
    file.parID = GLOBALVARIABLES_ALTVREFS[1];
    const std::string what = "The check of " + employee.utf8();
    if (!recorded) {
        file.name = Str63(Str255(kPayrollQueueName));
        utilities::TellWritten(what, "added to the payroll queue " + utilities::WrittenWhere(file));
        return;
    }
    // The check as the pay history holds it: the last one posted there.
    const std::vector<setprintunit::PostedCheck> posted =
        setprintunit::ReadPayHistory(employee, file.parID, nullptr, [](const YTDIndexRec&) { return false; });
    std::string which = "posted";
    if (!posted.empty())
        which = CheckAndDateText(posted.back().index.checkNumber, posted.back().index.postingDate) +
                " posted";
    file.name = Str63(DISKUTILS_RECSNAME(employee));
    utilities::TellWritten(what, which + " to its pay history " + utilities::WrittenWhere(file));
}

bool OutputCheck(Output how) {
    // The menu commands can come with no check on screen: nothing to send.
    if (!GLOBALVARIABLES_MAINBLOCK || !GLOBALVARIABLES_FIRSTYTD) return false;
    const bool record = how == Output::Record;
    bool go = true;
    const bool fieldOpen = HaveTab() && TheTabData().activeText;
    PROCESSPAYROLL_SELECTPPFIELD(-1, -1);
    // A refused field stays open to be corrected; the check waits for it.
    if (FieldRefused()) return false;
    // The open field's commit has just told the person the check is refused.
    if (fieldOpen && CheckRefusedAsEntered()) return false;
    if (GLOBALVARIABLES_PROCESSDIRTY) {
        const DialogItemIndex answer = CautionAlert(kEditedCheckAlert, nullptr);
        if (answer == 2) {
            go = false;
        } else if (answer == 99) {
            PROCESSPAYROLL_SELECTPPFIELD(0, 0);
            PROCESSPAYROLL_DOQUICKCALC(false);
            RedrawCheckArea();
        }
    }
    // The company's error-checking rules (dialog 272 for each rule the check
    // breaks). An item added to the employee is calculated into the check,
    // and the command is given again by the person.
    if (go) {
        bool recalcNeeded = false;
        go = ERRORCHECKER_PASSESERRORCHECK(recalcNeeded);
        if (recalcNeeded) {
            PROCESSPAYROLL_SELECTPPFIELD(0, 0);
            PROCESSPAYROLL_DOQUICKCALC(false);
            processpayroll::RedrawCheckArea();
        }
    }
    // The check's gross and net pay, which printing, queueing and posting
    // read, are taken from its lines as the error check takes them.
    if (go) {
        LongInt gross = 0, net = 0, deductions = 0, employer = 0;
        ERRORCHECKER_GETGROSSNET(gross, net, deductions, employer);
        const Str255 employee = CheckEmployee();
        go = setprintunit::CheckMayGoOut(net, employee);
    }
    // A check of the same employee made in the payroll wizard and waiting in
    // the queue would pay him twice: the person is told first.
    if (go && how != Output::Queue) {
        const std::string file = Str255(GLOBALVARIABLES_G_CURRENTFILENAME).utf8();
        for (const std::string& waiting : printrunnotes::WizardChecksWaiting()) {
            if (!EqualString(Str255(waiting), Str255(file), false, true)) continue;
            go = utilities::AskQuestion(Str255("A check of " + file +
                                               " made in the payroll wizard waits in the payroll queue.  " +
                                               (record ? "Record" : "Print") + " this one as well?"));
            break;
        }
    }
    if (!go) return false;

    PROCESSPAYROLL_CHECKSHOWDATEDLOG();
    SETPRINTUNIT_JUSTENTER = record;
    if (SETPRINTUNIT_SHOWDATEDLOG && how != Output::Queue) {
        if (PRINTQUEUEUNIT_HANDLEPPOPTIONS(false, record, false, true)) SETPRINTUNIT_SHOWDATEDLOG = false;
        else go = false;
    }
    GLOBALVARIABLES_IMREPRINTINGACHECK = false;
    DISKUTILS_GRABPAGESETUP(true);
    if (go) {
        if (how == Output::Queue) {
            go = QUEUEUTILS_ADDTOQUEUE();
        } else {
            PMPrintSettings settings = nullptr;
            go = SETPRINTUNIT_STUFFTEMPREC(false, false, settings);
        }
    }
    DISKUTILS_GRABPAGESETUP(false);
    if (go && how != Output::Print) TellCheckWritten(how == Output::Record, Str255(GLOBALVARIABLES_G_CURRENTFILENAME));
    if (go) PROCESSPAYROLL_GOTONEXTEMPLOYEE(true);
    return go;
}

}  // namespace processpayroll

// ---- Loading a check ---------------------------------------------------------------

SmallInt LoadUpNewPreview(const Str255& name) {
    const bool silent = !name.empty();
    Str255 employee = name;
    if (silent) {
        if (HaveTab()) TheTabData().title = name;
    } else {
        MYICONUTILS_DISABLEICON(1308);
        EnableItem(kRecalculateItem, false);
        GLOBALVARIABLES_PROCESSDIRTY = false;
        // The new check has not been looked at as one replacing a check of its date.
        DISKUTILS_REWRITECHECK = false;
        DISKUTILS_CHECKEDREWRITE = false;
        calcutils::ForgetSameDayAnswer();
        const SmallInt row = SelectedRow();
        if (row < 0) {
            ClearActiveField();
            if (HaveTab()) TheTabData().title = Str255("Untitled");
            EnableIcons(1303, 1305, false);
            FreeLoadedEmployee();
            PROCESSPAYROLL_HANDLEEIC(true);
            return 0;
        }
        const Str255 listed = Unmarked(Str255::fromBytes(RowText(GLOBALVARIABLES_EZEMPLIST, row)));
        if (HaveTab() && !EqualString(listed, Str255(TheTabData().title), false, false)) TheTabData().title = listed;
        employee = HaveTab() ? Str255(TheTabData().title) : listed;
    }

    // 3. The previous employee goes. A field still open over one of its
    // lines goes first, uncommitted: its line is about to be freed.
    if (HaveTab() && processpayroll::CodeOf(TheTabData().focusedLine) == 1) ClearActiveField();
    FreeLoadedEmployee();

    // 4.
    if (!silent && HaveWindow()) {
        SetNameItem(Str255("<< One moment please >>"));
        InvalidateCheckArea();
    }

    // 5. and 6.
    const Str255 fileName = Str255::fromBytes(Unmarked(employee).bytes().substr(0, 63));
    FSSpec spec{};
    spec.parID = GLOBALVARIABLES_ALTVREFS[1];
    spec.name = Str63(fileName);
    PROCESSPAYROLL_LOWCLOSE();
    if (!fileName.empty()) DISKUTILS_NEWOPENFILE(false, spec);

    // 7.
    PROCESSPAYROLL_CHECKAUTOHOLIDAYHOURS();

    // 8.
    SmallInt count = 0;
    if (GLOBALVARIABLES_MAINBLOCK) {
        if (NEWPREFS_SAVEHOURS || !IMPORTEMPLOYEES_IMPORTHOURSFROM.empty() || MULTIMAINDLOGS_IMPORTFROMTC)
            PROCESSPAYROLL_RETRIEVEDEFAULTHOURS();
        if (GLOBALVARIABLES_FIRSTPAIDHOLIDAY && (NEWPREFS_AUTOHOLIDAYS.flags & 1) != 0)
            PROCESSPAYROLL_ASSIGNAUTOHOLIDAYHOURS();
        PROCESSPAYROLL_LOADUPMODULES();
        PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
        if (!silent) count = ScrollMaximumOfCheck();
    }

    // 9.
    if (silent) {
        PROCESSPAYROLL_HANDLEEIC(false);
        return count;
    }

    // 10.
    if (HaveTab()) SetNameItem(Str255(TheTabData().title));
    PROCESSPAYROLL_DRAWGROSSANDNET();
    InvalidateCheckArea();
    PROCESSPAYROLL_SELECTPPFIELD(2, 2);
    EnableIcons(1303, 1305, true);
    PROCESSPAYROLL_HANDLEEIC(true);
    return count;
}

void PROCESSPAYROLL_GOTONEXTEMPLOYEE(bool saveHours) {
    ListHandle list = GLOBALVARIABLES_EZEMPLIST;
    const SmallInt rows = list ? LRowCount(list) : 0;
    const SmallInt selected = SelectedRow();
    SmallInt next = -1;
    if (selected >= 0) {
        if (saveHours) PROCESSPAYROLL_SAVEDEFAULTHOURS();
        if (selected < rows - 1) {
            SmallInt row = SmallInt(selected + 1);
            while (row < rows - 1 && MarkedText(RowText(list, row))) ++row;
            if (!MarkedText(RowText(list, row))) {
                LSetSelect(false, Cell{selected, 0}, list);
                LSetSelect(true, Cell{row, 0}, list);
                LAutoScroll(list);
                next = row;
            }
        }
    } else if (rows > 0) {
        for (SmallInt row = 0; row < rows; ++row) {
            if (!MarkedText(RowText(list, row))) {
                LSetSelect(true, Cell{row, 0}, list);
                LAutoScroll(list);
                next = row;
                break;
            }
        }
    }

    if (next >= 0) {
        EnableIcons(1300, 1305, true);
        const SmallInt maximum = LoadUpNewPreview(Str255());
        SetScroll(maximum, 0);
    } else {
        if (selected >= 0) LSetSelect(false, Cell{selected, 0}, list);
        EnableIcons(1300, 1305, false);
        SetNameItem(Str255("Untitled"));
        if (HaveTab()) TheTabData().title = Str255("Untitled");
        if (GLOBALVARIABLES_FIRSTYTD || GLOBALVARIABLES_G_IGNOREDFIRSTYTD) DISKUTILS_DISPOSYTDS();
        ClearActiveField();
        SetScroll(0, 0);
    }
    if (ControlHandle bar = ScrollBar()) SetControlValue(bar, 0);
    processpayroll::RedrawCheckArea();
}

// ---- The pay-period ending date ----------------------------------------------------

bool PROCESSPAYROLL_REQUESTPAYPERIODENDINGDATE() {
    DialogPtr dialog = GetNewDialog(kPeriodEndingDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    SetDialogDefaultItem(dialog, 1);
    utilities::SetDialogItemString(dialog, kPeriodEndingPromptItem, Str255(kPeriodEndingPrompt));
    HideDialogItem(dialog, 4);
    // With the defaults' hours import the hours come from a time report
    // asked for after the date, so the time cards are not offered.
    const bool importHours = GLOBALVARIABLES_THEDEFAULTS && CARBONSUPPORT_BTST(TheDefaults().prefFlags2, pf2ImportHours);
    if (importHours) HideDialogItem(dialog, 5);
    ShowWindow(GetDialogWindow(dialog));
    unsigned long now = 0;
    GetDateTime(&now);
    Str255 today;
    UTILITIES_DATESTRINGWRAPPER(LongWord(now), 0, today, nullptr);
    utilities::SetDialogItemString(dialog, 3, today);
    SelectDialogItemText(dialog, 3, 0, 32767);

    for (;;) {
        // Escape and Command-W give item 2 (the prompt, which no click gives): Cancel.
        const DialogItemIndex item = utilities::NextModalDialogItem(dialog, {utilities::EscapeKey::Cancel});
        if (item == 2 || item == kPeriodEndingCancelItem) {
            DisposeDialog(dialog);
            return false;
        }
        if (item == 5) {
            HideWindow(GetDialogWindow(dialog));
            TIMECARD_ACCESSTIMECARD(true);
            TCUTILS_GLOBALTCTIMEFRAME.kind = tcPurposeImport;
            MULTIMAINDLOGS_IMPORTFROMTC = TCUTILS_TCDATEOPTIONS(TCUTILS_GLOBALTCTIMEFRAME);
            ShowWindow(GetDialogWindow(dialog));
            SelectWindow(GetDialogWindow(dialog));
            continue;
        }
        if (item != 1) continue;
        const Str255 text = utilities::DialogItemString(dialog, 3);
        DateTimeRec date{};
        if (!UTILITIES_MYSTRINGTODATE(text, date)) {
            Str255 message("I can't turn \"");
            message.append(text.bytes());
            message += "\" into a date.  Please use the MM/DD/YY format.";
            utilities::StopMessage(message);
            SelectDialogItemText(dialog, 3, 0, 32767);
            continue;
        }
        date.hour = 23;
        date.minute = 59;
        date.second = 59;
        unsigned long seconds = 0;
        DateToSeconds(&date, &seconds);
        GLOBALVARIABLES_PAYPERIODENDING = LongWord(seconds);
        break;
    }
    DisposeDialog(dialog);
    GLOBALVARIABLES_TODAYSDATE2 = GLOBALVARIABLES_PAYPERIODENDING;
    if (importHours) processpayroll::ChooseTimeReport();
    return true;
}

void PROCESSPAYROLL_CHECKSHOWDATEDLOG() {
    if (SETPRINTUNIT_SHOWDATEDLOG) return;
    const LongWord date = GLOBALVARIABLES_USEPP ? GLOBALVARIABLES_TODAYSDATE2 : GLOBALVARIABLES_TODAYSDATE;
    unsigned long now = 0;
    GetDateTime(&now);
    const long long distance = std::llabs((long long)date - (long long)LongWord(now));
    if (distance > kWeekSeconds) SETPRINTUNIT_SHOWDATEDLOG = true;
}

// ---- The totals strip and the report page ---------------------------------------------

void PROCESSPAYROLL_DRAWGROSSANDNET() {
    if (!HaveWindow()) return;
    LongInt gross32 = 0, net32 = 0, deductions32 = 0, employer32 = 0;
    ERRORCHECKER_GETGROSSNET(gross32, net32, deductions32, employer32);  // (keeps the check's totals up to date)
    int64_t gross = 0, net = 0, deductions = 0, employer = 0;
    updateer::WideGrossNet(gross, net, deductions, employer);  // shown whole, never capped
    const SmallInt mode = GLOBALVARIABLES_G_CURRENTMODE;
    const bool payRun = mode == kModeProcessPayroll || mode == kModeWizardPayroll;
    // The strip lies where the window's own update draws it: this window
    // keeps the band above it (y 56-92) for the employee's name and the
    // calculation controls, so the pay run's strip is 96-122.
    const SmallInt top = payRun ? 96 : 131;
    const SmallInt bottom = payRun ? 122 : 157;

    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(EZWindow());
    ThemeDrawingState state = nullptr;
    GetThemeDrawingState(&state);
    const Rect port = EZPortRect();
    UseThemeFont(kThemeSystemFont, smRoman);
    ForeColor(blackColor);
    BackColor(whiteColor);
    const SmallInt boxTop = SmallInt(bottom - 13);
    // Each amount's box reaches from the divider before it to the one after
    // it, so that no digit of the amount shown before is left standing.
    const SmallInt lefts[4] = {200, 283, 371, 458};
    const SmallInt rights[4] = {280, 368, 455, SmallInt(port.right - 15)};
    for (int i = 0; i < 4; ++i) {
        const Rect box{boxTop, lefts[i], bottom, rights[i]};
        EraseRect(&box);
    }
    PenSize(2, 2);
    MoveTo(198, top);
    LineTo(port.right, top);
    MoveTo(198, bottom);
    LineTo(SmallInt(port.right - 16), bottom);
    for (SmallInt x : {281, 369, 456}) {
        MoveTo(x, top);
        LineTo(x, bottom);
    }
    PenNormal();
    const int64_t amounts[4] = {gross, deductions, employer, net};
    const LongInt colours[4] = {blueColor, redColor, greenColor, blackColor};
    const SmallInt ends[4] = {278, 366, 453, 540};
    for (int i = 0; i < 4; ++i) {
        Str255 text;
        UTILITIES_DOLLARTOSTRING(amounts[i], text, 2);
        ForeColor(colours[i]);
        MoveTo(SmallInt(ends[i] - StringWidth(text)), SmallInt(bottom - 3));
        DrawString(text);
    }
    ForeColor(blackColor);
    if (state) SetThemeDrawingState(state, true);
    SetPort(saved);
}

void PROCESSPAYROLL_PAYCHECKASREPORT() {
    if (!GLOBALVARIABLES_FIRSTYTD) {
        utilities::StopMessage(
            Str255("It would help if you had a check to print as a report...  Get something visible in the window "
                   "before doing this again."));
        return;
    }
    PMPrintSettings settings = nullptr;
    if (!CARBONSUPPORT_HANDLEPRINTWINDOW(settings)) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    const SmallInt savedMode = GLOBALVARIABLES_G_CURRENTMODE;
    GLOBALVARIABLES_G_CURRENTMODE = savedMode == kModePayHistory ? -7 : -6;
    UTILITIES_SETUPPRMODE(true);
    UPDATEER_G_PPPAGERECT = CARBONSUPPORT_READYPRINTINGSETPORT(settings);
    const SmallInt right = UPDATEER_G_PPPAGERECT.right;

    TextFont(kFontIDGeneva);
    TextSize(9);
    TextFace(normal);
    PenSize(2, 2);
    for (SmallInt y : {71, 95}) {
        MoveTo(154, y);
        LineTo(right, y);
    }
    for (SmallInt x : {241, 329, 416}) {
        MoveTo(x, 71);
        LineTo(x, 95);
    }
    PenNormal();
    const char* labels[4] = {"Gross Pay", "Deductions", "Employer Paid", "Net Pay"};
    const SmallInt labelX[4] = {158, 245, 333, 420};
    for (int i = 0; i < 4; ++i) {
        MoveTo(labelX[i], 81);
        DrawString(Str255(labels[i]));
    }
    int64_t gross = 0, net = 0, deductions = 0, employer = 0;
    updateer::WideGrossNet(gross, net, deductions, employer);  // whole, as on the screen
    TextFont(systemFont);  // Chicago
    TextSize(12);
    const int64_t amounts[4] = {gross, deductions, employer, net};
    const LongInt colours[4] = {blueColor, redColor, greenColor, blackColor};
    const SmallInt ends[4] = {238, 326, 413, 500};
    for (int i = 0; i < 4; ++i) {
        Str255 text;
        UTILITIES_DOLLARTOSTRING(amounts[i], text, 2);
        ForeColor(colours[i]);
        MoveTo(SmallInt(ends[i] - StringWidth(text)), 94);
        DrawString(text);
    }
    ForeColor(blackColor);

    GLOBALVARIABLES_IMREPRINTINGACHECK = savedMode == kModePayHistory;
    UPDATEER_DRAWPPEZWINDOW(1, 0);
    GLOBALVARIABLES_IMREPRINTINGACHECK = false;
    CARBONSUPPORT_PRINTINGCLOSEPAGEANDDOCUMENT(settings);
    UTILITIES_SETUPPRMODE(false);
    GLOBALVARIABLES_G_CURRENTMODE = savedMode;
    SetPort(saved);
}

void PROCESSPAYROLL_DIRTYPROCESS() {
    const SmallInt mode = GLOBALVARIABLES_G_CURRENTMODE;
    if (mode == kModePayHistory) {
        MYICONUTILS_ENABLEICON(1604);
        MYICONUTILS_ENABLEICON(1607);
        if (MenuRef menu = GLOBALVARIABLES_NEWP7MENUS[13]) {
            EnableMenuItem(menu, 4);
            EnableMenuItem(menu, 13);
        }
    } else if (mode == kModeWizardPayroll) {
        GLOBALVARIABLES_G_EDITCHECKINQUEUEDATA.edited = true;
    } else {
        MYICONUTILS_ENABLEICON(1308);
        EnableItem(kRecalculateItem, true);
    }
    GLOBALVARIABLES_PROCESSDIRTY = true;
}

void PROCESSPAYROLL_LOWCLOSE() { DisposeHandleChain(GLOBALVARIABLES_FIRSTPAYCHANGE); }

void PROCESSPAYROLL_HANDLEEIC(bool flag) { (void)flag; }
