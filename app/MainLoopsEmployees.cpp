// The main window's Employees tab while the user works on it: every item hit
// of the tab (MAINLOOPS_V14HANDLEEMPLOYEETABEVENT), the pay rate and the
// annual amount kept in step (V14AdjustAnnual, and AdjustAnnual for the
// older text-field layout), the one-time warning that a new pay rate changed
// the annual amount, and the items every tab shares above and in the left
// column: the employee-lists pop-up (item 4) and the employee list (item 5).
#include <cstdint>
#include <string>
#include <string_view>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/MainLoopsRights.h"
#include "company/DiskUtils.h"
#include "company/EZEntryEditor.h"
#include "company/EditCompInfo.h"
#include "company/EditCompInfoScreen.h"
#include "company/EditCompInfoSwitch.h"
#include "company/LotsOfEmps.h"
#include "company/MultiMainDLogs.h"
#include "hr/HumanResources.h"
#include "items/V11VEAssistantTab.h"
#include "ledgers/ACHSupport.h"
#include "ledgers/LiabilityRegs.h"
#include "ledgers/NewEditYTD.h"
#include "payrun/LedgerUtils.h"
#include "payrun/ProcessPayroll.h"
#include "payrun/V8MiscUtils.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/FileListUtils.h"
#include "ui/MyIconUtils.h"
#include "ui/TypingKeys.h"
#include "ui/Utilities.h"

namespace {

constexpr uint8_t kEnter = 3;
constexpr uint8_t kTab = 9;
constexpr uint8_t kReturn = 13;

enum : SmallInt {
    kTerminatedDate = 35, kSecondDate = 36, kTerminatedBox = 37, kSecondBox = 38, kPayRate = 40, kAnnual = 41,
    kPayPeriod = 42, kHourly = 43, kPerPeriod = 44, kRateUnit = 47, kOvertime = 50, kPayMethod = 52,
    kFedAllowances = 55, kDoubleOvertime = 78, kSaveIcon = 1005,
};
constexpr SmallInt kWarningDialog = 2476;
constexpr SmallInt kOpeningCompanyDialog = 9475;
constexpr SmallInt kListsMenuSlot = 14;
constexpr SmallInt kEmployeeListPair = 6;  // the employee list among the company's file names

DialogPtr Window() { return EZDialog(); }
ControlHandle Control(SmallInt item) {
    ControlHandle c = nullptr;
    if (GetDialogItemAsControl(Window(), item, &c) != noErr) return nullptr;
    return c;
}
SmallInt Value(SmallInt item) {
    ControlHandle c = Control(item);
    return c ? GetControlValue(c) : 0;
}
Str255 Text(SmallInt item) { return utilities::DialogItemString(Window(), item); }
void SetText(SmallInt item, const Str255& text) { utilities::SetDialogItemString(Window(), item, text); }
bool On(SmallInt item) { return utilities::CheckBoxOn(Window(), item); }
void SetOn(SmallInt item, bool on) { utilities::SetCheckBox(Window(), item, on); }
uint8_t CharOf(const EventRecord& event) { return uint8_t(event.message & charCodeMask); }
bool IsKey(const EventRecord& event) { return event.what == keyDown || event.what == autoKey; }

NewRecord& Employee() { return **TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK); }

// An edit field enabled or disabled (a disabled field takes no clicks).
void EnableField(SmallInt item, bool enabled) { utilities::EnableDialogItem(Window(), item, enabled); }

// A last Enter or Return typed into a one-line field is taken out again.
void DropTrailingReturn(SmallInt item) {
    Str255 text = Text(item);
    const std::string_view s = text.bytes();
    if (!s.empty() && (uint8_t(s.back()) == kReturn || uint8_t(s.back()) == kEnter))
        SetText(item, Str255::fromBytes(s.substr(0, s.size() - 1)));
}

// The pay periods of a year for the Employees tab: 2080 hours for an hourly
// employee, else the periods of the chosen pay period (0 for none).
LongInt Factor() { return On(kHourly) ? 2080 : diskutils::PeriodsPerYear(Value(kPayPeriod)); }

// The messages of a wage too large for the cents a year's pay is kept in.
constexpr const char* kRateTooLargeText =
    "The pay rate is too large: a year's pay at it must be no more than 21,474,836.47.";
constexpr const char* kAnnualTooLargeText = "The annual amount is too large: it must be no more than 21,474,836.47.";

// A typed wage: blank, or a number of 0 or more read strictly with up to five
// decimals.

bool IsWageText(const Str255& text) {
    double value = 0.0;
    // A wage is 0 or more: one below zero would take pay back.
    return text.bytes().find_first_not_of(' ') == std::string_view::npos ||
           (utilities::ReadNumber(text, 5, value) && value >= 0.0);
}

// The cents of a typed wage (a blank is 0), decimals past the second cut off:
// the text is read strictly first (up to five decimals), so that text that is
// no number is never taken as one. False for such text.
bool WageCents(const Str255& text, int64_t& cents) {
    cents = 0;
    std::string s(text.bytes());
    if (s.find_first_not_of(' ') == std::string::npos) return true;
    double value = 0.0;
    if (!utilities::ReadNumber(text, 5, value)) return false;
    if (const std::size_t point = s.find('.'); point != std::string::npos) {
        std::size_t end = point + 1;
        while (end < s.size() && end < point + 3 && s[end] >= '0' && s[end] <= '9') ++end;
        std::size_t rest = end;
        while (rest < s.size() && s[rest] >= '0' && s[rest] <= '9') ++rest;
        s.erase(end, rest - end);
    }
    LongInt read = 0;
    if (!utilities::ReadFixedPoint(Str255::fromBytes(s), 2, read)) return false;
    cents = read;
    return true;
}

// The cents of a money field; false (with a message) when it is no number or
// its value is too large to be held in cents.
// The wage field whose value was last refused (0: none), where the caret goes back to.
SmallInt gRefusedWageField = 0;

bool ReadCents(SmallInt item, LongInt& cents) {
    const Str255 text = Text(item);
    gRefusedWageField = item;
    if (!IsWageText(text)) {
        utilities::StopMessage(
            Str255(item == kAnnual ? "The annual amount must be an amount of 0.00 or more, such as 38,480.00."
                                   : "The pay rate must be a number of 0.00 or more, such as 18.50."));
        return false;
    }
    int64_t read = 0;
    if (!diskutils::AmountFitsInCents(UTILITIES_TOREAL(text)) || !WageCents(text, read)) {
        utilities::StopMessage(Str255(item == kAnnual ? kAnnualTooLargeText : kRateTooLargeText));
        return false;
    }
    cents = LongInt(read);
    gRefusedWageField = 0;
    return true;
}

void SetPopup(SmallInt item, MenuRef menu, SmallInt value) { mainloops::SetPopupValue(item, menu, value); }

// An overtime pop-up's choice: entry 7 asks for the employee's own multiple.
bool ChooseOvertime(SmallInt item, bool overtime) {
    OTInfoRec& ot = **TypedHandle<OTInfoRec>(DISKUTILS_CURRENTOT);
    const SmallInt chosen = Value(item);
    if (chosen == 7 && !MULTIMAINDLOGS_RETURNOTHEROT(overtime)) {
        SetPopup(item, DISKUTILS_OTMENUS[overtime ? 0 : 1], GLOBALVARIABLES_G_GLOBALMAINSCREENSAVEDCONTROLVALUE);
        return false;
    }
    LongInt& word = overtime ? ot.overtimeWord : ot.doubleOvertimeWord;
    for (SmallInt bit = 1; bit <= 7; ++bit) word &= ~LongInt(1 << bit);
    if (chosen >= 1 && chosen < 31) word |= LongInt(1) << chosen;
    return true;
}

// The text of a list row without its marker character (3 or 13).
Str255 RowText(ListHandle list, Cell cell) {
    char data[256] = {};
    SmallInt length = 255;
    LGetCell(data, &length, cell, list);
    std::string_view s(data, std::size_t(length > 0 ? length : 0));
    if (!s.empty() && (uint8_t(s.front()) == 3 || uint8_t(s.front()) == 13)) s.remove_prefix(1);
    return Str255::fromBytes(s);
}

void ReselectRow(ListHandle list, SmallInt row) {
    Cell cell{0, 0};
    while (LGetSelect(true, &cell, list)) {
        LSetSelect(false, cell, list);
        if (!LNextCell(true, true, &cell, list)) break;
    }
    if (row >= 0) {
        LSetSelect(true, Cell{row, 0}, list);
        LAutoScroll(list);
    }
}

// The strip right of a Reports tab chooser, where the chosen list or
// employee is named, is drawn again.
void InvalStripRightOf(SmallInt item) {
    const Rect chooser = platform::DialogItemRect(Window(), item);
    const Rect strip{chooser.top, chooser.right, chooser.bottom, EZPortRect().right};
    InvalWindowRect(EZWindow(), &strip);
}

// No text field of the tab keeps the caret.
void ClearKeyboardFocus() {
    VOVudDLogRec& tab = TheTabData();
    if (tab.activeText) TEDeactivate(tab.activeText);
    tab.activeText = nullptr;
}

// The Process Payroll tab follows its list: with no row the check lines in
// memory go and the check icons are off; with a row they are on and the
// chosen employee's check is loaded. The check area is drawn again.
void ChooseCheckOfRow(bool any) {
    ControlHandle bar = TheTabData().scrollBar;
    if (!any) {
        DISKUTILS_DISPOSYTDS();
        ClearKeyboardFocus();
        for (SmallInt icon = 1300; icon <= 1305; ++icon) MYICONUTILS_DISABLEICON(icon);
        if (bar) SetControlMaximum(bar, 0);
    } else {
        for (SmallInt icon = 1300; icon <= 1305; ++icon) MYICONUTILS_ENABLEICON(icon);
        const SmallInt maximum = LoadUpNewPreview(Str255());
        if (bar) SetControlMaximum(bar, maximum);
    }
    if (bar) SetControlValue(bar, 0);
    processpayroll::RedrawCheckArea();
}

// The Reports tab's employee: the chosen row's name, or "Untitled" for the
// whole list; items 17 and 18 choose between the list and one employee.
void ChooseReportEmployee(const Str255& name) {
    const bool one = !name.empty();
    if (one) {
        if (MAINLOOPS_NOT941()) {
            if (ControlHandle c = Control(18)) HiliteControl(c, 0);
            SetOn(17, false);
            SetOn(18, true);
        }
        TheTabData().title = name;
    } else {
        if (ControlHandle c = Control(18)) HiliteControl(c, 255);
        SetOn(18, false);
        SetOn(17, true);
        TheTabData().title = Str255("Untitled");
    }
    InvalStripRightOf(43);
}

// Refills the employee list after a change of the list's entries.
void RefillEmployeeList() {
    Rect box = platform::DialogItemRect(Window(), kMainEmployeeListItem);
    EraseRect(&box);
    BuildEmpsList(GLOBALVARIABLES_EZEMPLIST, Window(), GLOBALVARIABLES_G_CURRENTMODE, kMainEmployeeListItem);
}

// The list pop-up shows its list menu's entry value again.
void ShowListsPopup(SmallInt value) {
    SetPopup(kMainListPopupItem, GLOBALVARIABLES_NEWP7MENUS[kListsMenuSlot], value);
}

// The Liabilities tab's register pop-up (its menu is tab menu 10): entry 1
// makes a new check register, any other entry names the register to use.
// The register chosen becomes the current one, with its next check number.
void HandleRegisterPopup() {
    MenuRef registers = TheTabData().menus[9];
    if (!registers) return;
    const SmallInt entry = Value(kMainListPopupItem);
    Str255 name;
    if (entry == 1) {
        // The registers menu itself is listed again by the new register.
        if (!LEDGERUTILS_NEWLEDGER(true) || !GLOBALVARIABLES_THEDEFAULTS) {
            SetPopup(kMainListPopupItem, registers, GLOBALVARIABLES_G_GLOBALMAINSCREENSAVEDCONTROLVALUE);
            return;
        }
        name = Str255(TheDefaults().fileNames[kFileRegister]);
        AppendMenuItemText(registers, name);
        if (ControlHandle c = Control(kMainListPopupItem)) SetControlMaximum(c, CountMenuItems(registers));
        SetPopup(kMainListPopupItem, registers, CountMenuItems(registers));
    } else {
        GetMenuItemText(registers, entry, name);
    }
    FSSpec spec{};
    spec.parID = GLOBALVARIABLES_ALTVREFS[2];
    spec.name = Str63(name);
    FILELISTUTILS_OPENLLIST(spec);
}

void HandleListsPopup() {
    const SmallInt mode = GLOBALVARIABLES_G_CURRENTMODE;
    if (mode == kModeLiabilities) {
        HandleRegisterPopup();
        return;
    }
    if (mode == kModePayHistory || mode == kModeWizardPayroll) return;
    if (GLOBALVARIABLES_EZDATAHANDLE && (TheTabData().title == Str255("Default Stationery") ||
                                         TheTabData().title == Str255("MC Default Stationery")))
        return;
    MenuRef lists = GLOBALVARIABLES_NEWP7MENUS[kListsMenuSlot];
    const SmallInt entry = Value(kMainListPopupItem);
    const SmallInt saved = GLOBALVARIABLES_G_GLOBALMAINSCREENSAVEDCONTROLVALUE;
    if (entry >= 7) {
        // An employee list: it becomes the company's current list.
        Str255 name;
        if (lists) GetMenuItemText(lists, entry, name);
        if (GLOBALVARIABLES_CURRENTCOMPANY)
            (**TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY)).fileNames[kEmployeeListPair].name = PStr<32>(name);
        if (GLOBALVARIABLES_THEDEFAULTS) TheDefaults().fileNames[kFileEmployeeList] = PStr<33>(name);
        BuildEmpsList(GLOBALVARIABLES_EZEMPLIST, Window(), mode, kMainEmployeeListItem);
        LOTSOFEMPS_SETUPLOTSOFEMPS(false, false);
        if (mode == kModeReports) {
            TheTabData().title = Str255("Untitled");
            InvalStripRightOf(42);
            InvalStripRightOf(43);
        }
        return;
    }
    SmallInt shown = saved;
    // The list and employee commands need their rights, whatever the pop-up's state.
    if (entry >= 1 && entry <= 6 &&
        mainloops::RefuseDoor(entry >= 5 ? mainloops::Door::ChangeEmployee : mainloops::Door::EmployeeLists)) {
        ShowListsPopup(shown);
        return;
    }
    if (entry == 1) {
        if (EZENTRYEDITOR_NEWEZENTRYLIST(true) && lists) {
            shown = 0;
            for (SmallInt k = 1; k <= CountMenuItems(lists); ++k) {
                SmallInt mark = 0;
                GetItemMark(lists, k, &mark);
                if (mark != 0) shown = k;
            }
            if (ControlHandle c = Control(kMainListPopupItem)) SetControlMaximum(c, CountMenuItems(lists));
            GLOBALVARIABLES_G_GLOBALMAINSCREENSAVEDCONTROLVALUE = shown;
            RefillEmployeeList();
        }
    } else if (entry >= 2 && entry <= 6) {
        bool done = false;
        switch (entry) {
            case 2: done = EZENTRYEDITOR_ADDANEZENTRY(); break;
            case 3: done = EZENTRYEDITOR_ADDCURRENTEMPLOYEE(); break;
            case 4: done = EZENTRYEDITOR_REMOVEANEZENTRY(); break;
            case 5: done = EZENTRYEDITOR_RENAMEENTRY(GLOBALVARIABLES_EZEMPLIST); break;
            default: done = EZENTRYEDITOR_DELETEANEZENTRY(); break;
        }
        if (done) {
            RefillEmployeeList();
            if (entry == 6) {
                // The deleted employee is not offered for saving.
                TheTabData().changed = false;
                Cell cell{0, 0};
                if (!LGetSelect(true, &cell, GLOBALVARIABLES_EZEMPLIST)) cell = Cell{-1, -1};
                MULTIMAINDLOGS_SWAPEMPDATA(true, cell);
            }
        }
    }
    ShowListsPopup(shown);
}

void HandleEmployeeList() {
    ListHandle list = GLOBALVARIABLES_EZEMPLIST;
    if (!list) return;
    const SmallInt previous = GLOBALVARIABLES_G_GLOBALMAINSCREENSAVEDCONTROLVALUE;
    Cell cell{0, 0};
    const bool any = LGetSelect(true, &cell, list);
    const SmallInt row = any ? cell.v : -1;
    if (row == previous) return;
    switch (GLOBALVARIABLES_G_CURRENTMODE) {
        case kModeEmployees: {
            const bool newEmployee =
                !any || EqualString(RowText(list, cell), Str255("New Employee Settings"), false, false);
            if (!MULTIMAINDLOGS_SWAPEMPDATA(newEmployee, Cell{previous, 0})) ReselectRow(list, previous);
            break;
        }
        case kModeCompany:
            // The list holds the companies: the company screen is saved before
            // the chosen company is opened in place of the open one.
            if (!any || !EDITCOMPINFO_DUMPCOMPANYEZSCREEN(true) || !MAINLOOPS_SWITCHCOMPANYONTAB(RowText(list, cell)))
                ReselectRow(list, previous);
            ClearKeyboardFocus();
            break;
        case kModeProcessPayroll:
            ChooseCheckOfRow(any);
            break;
        case kModeReports:
            ChooseReportEmployee(any ? RowText(list, cell) : Str255());
            break;
        case kModePayHistory:
            if (!any) {
                ReselectRow(list, previous);
                break;
            }
            if (!NEWEDITYTD_SWAPEMPYTDDATA(false, Cell{previous, 0})) ReselectRow(list, previous);
            break;
        case kModePayrollItems:
            // The grid shows the view of the row chosen; false re-selects the previous row.
            if (!V11VEASSISTANT_HANDLEVEEMPLOYEESWAP()) ReselectRow(list, previous);
            break;
        case kModeHR:
            // The tab's section follows the list; a refused save keeps the previous row.
            if (!HUMANRESOURCES_V14HANDLEHREMPLOYEESWITCH()) ReselectRow(list, previous);
            break;
        default:
            break;
    }
}

}  // namespace

bool MAINLOOPS_V14CHECKKEYEVENT(const EventRecord& event) {
    // Escape, the arrows and the other keys that type nothing change nothing.
    return typingkeys::KeyEditsText(event);
}

void MAINLOOPS_V14HANDLEEMPLOYEETABEVENT(EventRecord& event, SmallInt item) {
    if (!GLOBALVARIABLES_EZDATAHANDLE) return;
    bool changed = false;
    const uint8_t ch = CharOf(event);
    const bool leavingKey = IsKey(event) && (ch == kEnter || ch == kTab || ch == kReturn);
    if (leavingKey && (item == kSecondDate || item == kPayRate || item == kAnnual || item == kFedAllowances)) {
        // 1. Leaving a wage field.
        gRefusedWageField = 0;
        V14AdjustAnnual(item == kSecondDate || item == kAnnual);
        // After a refused value the caret stays in the refused field.
        SelectDialogItemText(Window(), gRefusedWageField ? gRefusedWageField : item, 0, 255);
        return;
    }
    const bool textItem = (item >= 20 && item <= 26) || item == 28 || (item >= 34 && item <= 36) ||
                          (item >= kFedAllowances && item <= 60);
    if (textItem) {
        // 2.
        if (MAINLOOPS_V14CHECKKEYEVENT(event))
            changed = true;
        else
            DropTrailingReturn(item);
    } else if (item == kPayRate || item == kAnnual) {
        // 3. A click into one of them recomputes the other.
        if (MAINLOOPS_V14CHECKKEYEVENT(event)) {
            changed = true;
        } else {
            DropTrailingReturn(item);
            bool toAnnual = item == kPayRate;
            if (ch == kTab) toAnnual = !toAnnual;
            V14AdjustAnnual(toAnnual);
        }
    } else if (item == 29 || item == 30 || item == 61 || item == 74 || item == 75) {
        changed = true;  // 4.
    } else if (item == kPayPeriod) {
        // 5.
        changed = GLOBALVARIABLES_MAINBLOCK && Value(kPayPeriod) != Employee().payPeriod;
        V14AdjustAnnual(true);
    } else if (item == kHourly || item == kPerPeriod) {
        // 6. The annual amount stays; the rate follows it.
        const bool hourly = item == kHourly;
        SetOn(kHourly, hourly);
        SetOn(kPerPeriod, !hourly);
        V14AdjustAnnual(false);
        SetText(kRateUnit, Str255(hourly ? "per hour" : "per period"));
        changed = true;
    } else if (item == kTerminatedBox || item == kSecondBox) {
        // 7.
        utilities::ToggleCheckBox(Window(), item);
        const SmallInt dateItem = item == kTerminatedBox ? kTerminatedDate : kSecondDate;
        const bool on = On(item);
        EnableField(dateItem, on);
        if (on && Text(dateItem).empty()) {
            unsigned long now = 0;
            GetDateTime(&now);
            Str255 today;
            UTILITIES_DATESTRINGWRAPPER(LongWord(now), shortDate, today, nullptr);
            SetText(dateItem, today);
            SelectDialogItemText(Window(), dateItem, 0, 255);
        }
        changed = true;
    } else if ((item >= 68 && item <= 70) || item == 81) {
        utilities::ToggleCheckBox(Window(), item);  // 8; 81, the 1099 recipient.
        changed = true;
    } else if (item == kPayMethod) {
        // 9. Direct deposit only once its set-up is accepted.
        if (GLOBALVARIABLES_MAINBLOCK) Employee().flags &= ~LongInt(1L << efDirectDeposit);
        if (Value(kPayMethod) == 2 && !ACHSUPPORT_ACHEMPLOYEESETUP())
            if (ControlHandle c = Control(kPayMethod)) SetControlValue(c, 1);
        changed = true;
    } else if ((item == kOvertime || item == kDoubleOvertime) && DISKUTILS_CURRENTOT) {
        changed = ChooseOvertime(item, item == kOvertime);  // 10, 11.
    }
    if (changed && !TheTabData().changed) {
        TheTabData().changed = true;
        MYICONUTILS_ENABLEICON(kSaveIcon);
    }
}

void V14AdjustAnnual(bool toAnnual) {
    const LongInt factor = Factor();
    if (factor > 0) {
        if (toAnnual) {
            LongInt before = 0, rate = 0;
            if (ReadCents(kPayRate, rate)) {
                const int64_t annual = int64_t(rate) * factor;
                if (annual > INT32_MAX || annual < INT32_MIN) {
                    gRefusedWageField = kPayRate;
                    utilities::StopMessage(Str255(kRateTooLargeText));
                } else {
                    // Only compared, to warn of a change: a text that is no amount reads as 0.
                    int64_t previous = 0;
                    before = WageCents(Text(kAnnual), previous) ? LongInt(previous) : 0;
                    Str255 text;
                    UTILITIES_DOLLARTOSTRING(LongInt(annual), text, 2);
                    SetText(kAnnual, text);
                    // A new employee's rate changes no annual amount he had:
                    // there is nothing to warn of.
                    if (before != LongInt(annual) && !TheTabData().untitled &&
                        !CARBONSUPPORT_BTST(GLOBALVARIABLES_G_V10PREFFLAGS, 0))
                        MAINLOOPS_WARNOFIMPENDINGDOOM();
                }
            }
        } else {
            LongInt annual = 0;
            if (ReadCents(kAnnual, annual)) {
                Str255 text;
                UTILITIES_DOLLARTOSTRING(annual / factor, text, 2);
                SetText(kPayRate, text);
            }
        }
    }
    GLOBALVARIABLES_G_WAGESCHANGED = false;
}

void AdjustAnnual(bool toAnnual) {
    // The older layout: text fields 7 (pay rate) and 8 (annual amount) of the tab's field list.
    TEHandle fields[2] = {};
    SmallInt n = 0;
    for (VOVudTextHndl f = GLOBALVARIABLES_EZDATAHANDLE ? TheTabData().firstText : nullptr; f; f = (**f).next) {
        ++n;
        if (n == 7) fields[0] = (**f).te;
        if (n == 8) fields[1] = (**f).te;
    }
    GLOBALVARIABLES_G_WAGESCHANGED = false;
    if (!fields[0] || !fields[1] || !GLOBALVARIABLES_MAINBLOCK) return;
    const LongInt factor = On(18) ? 2080 : diskutils::PeriodsPerYear(Employee().payPeriod);
    if (factor <= 0) return;
    Str255 text;
    UTILITIES_TEXTFIELDSTRING(fields[toAnnual ? 0 : 1], text, true);
    if (!IsWageText(text)) {
        utilities::StopMessage(Str255(toAnnual ? "The pay rate must be a number of 0.00 or more, such as 18.50."
                                               : "The annual amount must be an amount of 0.00 or more, such as 38,480.00."));
        return;
    }
    int64_t cents = 0;
    if (!diskutils::AmountFitsInCents(UTILITIES_TOREAL(text)) || !WageCents(text, cents)) {
        utilities::StopMessage(Str255(toAnnual ? kRateTooLargeText : kAnnualTooLargeText));
        return;
    }
    const int64_t result = toAnnual ? cents * factor : cents / factor;
    if (result > INT32_MAX || result < INT32_MIN) {
        utilities::StopMessage(Str255(kRateTooLargeText));
        return;
    }
    UTILITIES_DOLLARTOSTRING(LongInt(result), text, 2);
    UTILITIES_TEXTFIELDSTRING(fields[toAnnual ? 1 : 0], text, false);
}

void MAINLOOPS_WARNOFIMPENDINGDOOM() {
    if (DISKUTILS_G_WARNEDONCEOFIMPENDINGDOOM) return;
    DISKUTILS_G_WARNEDONCEOFIMPENDINGDOOM = true;
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    DialogPtr dialog = GetNewDialog(kWarningDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!dialog) return;
    SetDialogDefaultItem(dialog, 1);
    ShowWindow(GetDialogWindow(dialog));
    DialogItemIndex item = 0;
    do {
        ModalDialog(nullptr, &item);
        if (item == 3) utilities::ToggleCheckBox(dialog, 3);
    } while (item != 1 && item > 0);
    if (utilities::CheckBoxOn(dialog, 3)) GLOBALVARIABLES_G_V10PREFFLAGS |= 1;
    DisposeDialog(dialog);
    SetPort(savedPort);
}

namespace mainloops {

void SetPopupValue(SmallInt item, MenuRef menu, SmallInt value) {
    ControlHandle c = Control(item);
    if (!c) return;
    SetControlValue(c, value);
    Str255 title;
    if (menu && value >= 1 && value <= CountMenuItems(menu)) GetMenuItemText(menu, value, title);
    SetControlTitle(c, title);
}

bool HandleSharedListItems(SmallInt item) {
    if (item == kMainListPopupItem) {
        HandleListsPopup();
        return true;
    }
    if (item == kMainEmployeeListItem) {
        HandleEmployeeList();
        return true;
    }
    return false;
}

}  // namespace mainloops

bool MAINLOOPS_SWITCHCOMPANYONTAB(const Str255& name) {
    if (name.empty() || !GLOBALVARIABLES_THEDEFAULTS) return false;
    // A small notice stands on the screen while the company is opened.
    DialogPtr notice = GetNewDialog(kOpeningCompanyDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (notice) DrawDialog(notice);
    V8MISCUTILS_CHECKCHECKSTOCK(false);
    FSSpec spec{};
    spec.name = Str63(name);
    EDITCOMPINFO_NEWSWITCHCOMPANY(spec);
    const bool switched = EqualString(Str255(TheDefaults().fileNames[kFileCompany]), name, false, false);
    if (switched) {
        LIABILITYREGS_DOWNLOADLIABREGS();
        EDITCOMPINFO_FILLCOMPANYEZSCREEN();
        SetOn(46, true);
        SetOn(48, false);
        if (ListHandle departments = TheTabData().list) {
            LDelRow(0, 0, departments);
            EDITCOMPINFO_BUILDDEPTGROUPLIST(false);
        }
    }
    if (notice) DisposeDialog(notice);
    return switched;
}
