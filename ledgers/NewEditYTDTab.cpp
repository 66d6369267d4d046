// The Pay History tab of the main window (mode 4): the period pop-up of the
// employee's posted checks, the tab's buttons, menu items and icon buttons,
// the question before unsaved edits of the check on screen are lost, and the
// switch to another employee of the list.
#include <algorithm>
#include <cstring>
#include <string>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "app/MainMenus.h"
#include "company/DiskUtils.h"
#include "company/MultiMainDLogs.h"
#include "ledgers/NewEditYTD.h"
#include "payrun/ProcessPayroll.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "storage/PayrollVariables.h"
#include "ui/MyIconUtils.h"
#include "ui/NewUtils.h"
#include "ui/Utilities.h"

namespace {

// Items of the main window on this tab.
constexpr SmallInt kCheckFrameItem = 9;
constexpr SmallInt kPeriodPopupItem = 18;
constexpr SmallInt kEmployeeNameItem = 20;
constexpr SmallInt kRevertButtonItem = 21;
// The window items the commands stand for.
enum : SmallInt {
    kNewCheckItem = 9,
    kDuplicateItem = 10,
    kDeleteItem = 11,
    kAddItemItem = 12,
    kRemoveItemItem = 13,
    kReprintItem = 14,
    kAsReportItem = 15,
    kSaveItem = 16,
    kRevertMenuItemAsWindowItem = 17,
};
// Items of the pay-history menu that only an edited check enables.
constexpr SmallInt kSaveMenuItem = 4;
constexpr SmallInt kRevertMenuItem = 13;
// The icon buttons of the tab.
constexpr SmallInt kFirstIcon = 1600;
constexpr SmallInt kRevertIcon = 1604;
constexpr SmallInt kLastEnabledIcon = 1606;
constexpr SmallInt kSaveIcon = 1607;
// The revert and the save question.
constexpr SmallInt kRevertAlert = 708;
constexpr SmallInt kSaveQuestionAlert = 709;
enum : DialogItemIndex { kSaveAnswer = 1, kCancelAnswer = 2 };
constexpr SmallInt kHighlightOff = 255;
constexpr const char* kNone = "None";

bool HaveTab() { return GLOBALVARIABLES_EZDATAHANDLE != nullptr && EZDialog() != nullptr; }
MenuRef Periods() { return GLOBALVARIABLES_EZDATAHANDLE ? TheTabData().menus[0] : nullptr; }
ControlHandle PeriodPopup() { return EZControl(kPeriodPopupItem); }
SmallInt PeriodValue() { return EZControlValue(kPeriodPopupItem); }
MenuRef PayHistoryMenu() { return GLOBALVARIABLES_NEWP7MENUS[kPayHistorySlot]; }

// The text of item n of the period pop-up; empty when there is none.
Str255 PeriodText(SmallInt n) {
    Str255 text;
    MenuRef periods = Periods();
    if (periods && n >= 1 && n <= CountMenuItems(periods)) GetMenuItemText(periods, n, text);
    return text;
}

bool IsNone(const Str255& text) { return EqualString(text, Str255(kNone), false, false); }

// Makes the main window the current port for the life of the object.
class MainWindowPort {
public:
    MainWindowPort() {
        GetPort(&saved_);
        if (EZDialog()) SetPortWindowPort(EZWindow());
    }
    ~MainWindowPort() {
        if (saved_) SetPort(saved_);
    }
    MainWindowPort(const MainWindowPort&) = delete;
    MainWindowPort& operator=(const MainWindowPort&) = delete;

private:
    GrafPtr saved_ = nullptr;
};

// The rectangle of the check: from x 211 and y 160 to the scroll bar and the window's bottom.
Rect CheckArea() {
    const Rect port = EZPortRect();
    Rect r{};
    SetRect(&r, 211, 160, SmallInt(port.right - 16), port.bottom);
    return r;
}

// Erases a rectangle of the main window to white and marks it for redrawing.
void EraseOnWhite(const Rect& r) {
    RGBColor back{};
    GetBackColor(&back);
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&white);
    EraseRect(&r);
    RGBBackColor(&back);
    InvalWindowRect(EZWindow(), &r);
}

// Icons 1600-1606 on, then revert and save off: a check shown without edits.
void IconsForUnchangedCheck() {
    for (SmallInt icon = kFirstIcon; icon <= kLastEnabledIcon; ++icon) MYICONUTILS_ENABLEICON(icon);
    MYICONUTILS_DISABLEICON(kRevertIcon);
    MYICONUTILS_DISABLEICON(kSaveIcon);
}

void DisableAllIcons() {
    for (SmallInt icon = kFirstIcon; icon <= kSaveIcon; ++icon) MYICONUTILS_DISABLEICON(icon);
}

void MenuForUnchangedCheck() {
    if (MenuRef menu = PayHistoryMenu()) {
        DisableMenuItem(menu, kSaveMenuItem);
        DisableMenuItem(menu, kRevertMenuItem);
    }
}

// The pop-up marks the check on screen (none when `shown` is 0); the tab's
// Done button asks about the marked check's edits.
void MarkShownPeriod(SmallInt shown) {
    MenuRef periods = Periods();
    if (!periods) return;
    for (SmallInt k = 1; k <= CountMenuItems(periods); ++k) CheckMenuItem(periods, k, k == shown);
}

// Sets the pop-up to item n with that item's text as its title.
void SetPopupTo(SmallInt n) {
    ControlHandle popup = PeriodPopup();
    if (!popup) return;
    SetControlValue(popup, n);
    SetControlTitle(popup, PeriodText(n));
}

// The save question for check `period` of the pop-up: true to go on (saved
// or discarded), false when the person cancelled.
bool AskToSaveCheck(SmallInt period) {
    if (!GLOBALVARIABLES_PROCESSDIRTY) return true;
    ParamText(PeriodText(period), Str255(), Str255(), Str255());
    switch (CautionAlert(kSaveQuestionAlert, nullptr)) {
        case kSaveAnswer:
            // A check that could not be saved stays on screen with its edits.
            NEWEDITYTD_WRITETHEYTDS(period);
            return !GLOBALVARIABLES_PROCESSDIRTY;
        case kCancelAnswer: return false;
        default: return true;
    }
}

// Another check chosen in the pop-up.
void ChooseAnotherCheck() {
    const SmallInt chosen = PeriodValue();
    const SmallInt before = GLOBALVARIABLES_G_GLOBALMAINSCREENSAVEDCONTROLVALUE;
    if (chosen == 0 || chosen == before) return;
    if (GLOBALVARIABLES_PROCESSDIRTY && !AskToSaveCheck(before)) {
        SetPopupTo(before);
        return;
    }
    FreeTabTextFields();
    NEWEDITYTD_SHOWCHECK(chosen);
}

// Revert: the stored check replaces the one on screen unless the person
// cancels. A check entered by hand and not saved since goes back out of the
// pay history instead, and the tab shows the latest check left.
void RevertCheck() {
    ParamText(PeriodText(PeriodValue()), Str255(), Str255(), Str255());
    if (CautionAlert(kRevertAlert, nullptr) == kCancelAnswer) return;
    if (neweditytd::IsUnsavedHandEntry(PeriodValue())) {
        GLOBALVARIABLES_PROCESSDIRTY = false;
        if (neweditytd::UndoHandEntry(PeriodValue())) return;
    }
    NEWEDITYTD_SHOWCHECK(PeriodValue());
}

// The command of window item `item` (items 9 to 21; menu commands arrive as
// their window items, revert of the menu as item 17).
void RunCommand(SmallInt item) {
    switch (item) {
        case kNewCheckItem:
            if (!NEWEDITYTD_ASKTOSAVE()) return;
            FreeTabTextFields();
            DISKUTILS_DISPOSYTDS();
            MarkShownPeriod(0);
            NEWEDITYTD_NEWPERIOD();
            return;
        case kDuplicateItem: {
            MenuRef periods = Periods();
            const Str255 shown =
                periods && CountMenuItems(periods) > 0 ? PeriodText(PeriodValue()) : Str255(kNone);
            if (IsNone(shown)) return;
            NEWEDITYTD_DUPLICATEPERIOD();
            return;
        }
        case kDeleteItem:
            if (PeriodValue() == 0) return;
            NEWEDITYTD_DELETEDIALOG();
            return;
        case kAddItemItem: NEWEDITYTD_ADDREMOVEITEMS(false); return;
        case kRemoveItemItem: NEWEDITYTD_ADDREMOVEITEMS(true); return;
        case kReprintItem:
            NEWEDITYTD_HANDLEREPRINT();
            InvalEZWindow();
            return;
        case kAsReportItem: PROCESSPAYROLL_PAYCHECKASREPORT(); return;
        case kSaveItem: NEWEDITYTD_WRITETHEYTDS(PeriodValue(), true); return;
        case kRevertButtonItem:
            if (IsNone(PeriodText(PeriodValue()))) return;
            RevertCheck();
            return;
        case kRevertMenuItemAsWindowItem: RevertCheck(); return;
        case kPeriodPopupItem: ChooseAnotherCheck(); return;
        default: return;
    }
}

bool IsPictureButton(SmallInt item) { return (item >= kNewCheckItem && item <= kSaveItem) || item == kRevertButtonItem; }

}  // namespace

void NEWEDITYTD_LOADP7YTDS() {
    if (!GLOBALVARIABLES_EZDATAHANDLE) return;
    MenuRef periods = Periods();
    const Str255 employee = TheTabData().title;
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
    DISKUTILS_CHECKRECSFILE(employee, folder);
    diskutils::EmployeeResFork fork(DISKUTILS_RECSNAME(employee), folder, fsRdWrPerm);
    OSErr err = ResError();
    if (!fork.ok() && err == noErr) err = fnfErr;
    if (err != noErr) {
        Str255 message("Error #");
        message += Str255(std::to_string(err));
        message += " opening \".RECS\" file.  It may not exist.";
        utilities::StopMessage(message);
        return;
    }
    fork.use();
    const SmallInt count = Count1Resources(kYTDIndexType);
    if (count <= 0) {
        if (periods) AppendMenu(periods, Str255(std::string("(") + kNone));
        DisableAllIcons();
    } else {
        for (SmallInt id = 1; id <= count && periods; ++id) {
            Handle h = Get1Resource(kYTDIndexType, id);
            if (!h) continue;
            Handle copy = h;
            YTDIndexRec index{};
            if (HandToHand(&copy) == noErr) {
                PAYROLLVARIABLES_ADJRECORDBIGTOHOST(copy, Str255("YTDIndexHndl"));
                std::memcpy(&index, *copy,
                            std::min<std::size_t>(sizeof index, std::size_t(std::max<Size>(GetHandleSize(copy), 0))));
                DisposeHandle(copy);
            }
            ReleaseResource(h);
            AppendMenuItemText(periods, Str255("Invalid Date"));
            Str255 date;
            UTILITIES_DATESTRINGWRAPPER(index.postingDate, 0, date, nullptr);
            SetMenuItemText(periods, CountMenuItems(periods), date.size() > 0 ? date : Str255("Error"));
        }
    }
    if (ControlHandle popup = PeriodPopup(); popup && periods) SetControlMaximum(popup, CountMenuItems(periods));
}

void NEWEDITYTD_SHOWCHECK(SmallInt period) {
    // A field left open would be committed into the lines that go now.
    FreeTabTextFields();
    if (GLOBALVARIABLES_FIRSTYTD) DISKUTILS_DISPOSYTDS();
    NEWEDITYTD_READTHEYTDS(period);
    if (!HaveTab()) return;
    MainWindowPort port;
    if (period >= 1 && period <= CountMenuItems(Periods())) SetPopupTo(period);
    EraseOnWhite(CheckArea());
    PROCESSPAYROLL_DRAWGROSSANDNET();
    IconsForUnchangedCheck();
    MenuForUnchangedCheck();
    MarkShownPeriod(period);
    PROCESSPAYROLL_SELECTPPFIELD(3, 1);
}

bool NEWEDITYTD_ASKTOSAVE() { return AskToSaveCheck(PeriodValue()); }

void NEWEDITYTD_HANDLEEDITYTD(SmallInt item, const EventRecord&) {
    if (!HaveTab()) return;
    if (item < 0) {
        RunCommand(SmallInt(8 - item));
        return;
    }
    if (IsPictureButton(item) && !NEWUTILS_HANDLEPICTURE(EZDialog(), item, true, true, nullptr)) return;
    if (item == kRevertMenuItemAsWindowItem) return;  // the Done button: the main window's own
    RunCommand(item);
}

void NEWEDITYTD_HANDLEPAYHISTORYICONCOMMAND(SmallInt id) {
    if (!HaveTab()) return;
    static constexpr SmallInt kItemOfIcon[] = {kDuplicateItem, kDeleteItem, kAddItemItem, kRemoveItemItem,
                                               kRevertButtonItem, kReprintItem, kAsReportItem, kSaveItem};
    if (id < kFirstIcon || id > kSaveIcon) return;
    RunCommand(kItemOfIcon[id - kFirstIcon]);
}

bool NEWEDITYTD_SWAPEMPYTDDATA(bool, Point cell) {
    if (!HaveTab()) return false;
    // 1.-2.
    if (!NEWEDITYTD_ASKTOSAVE()) return false;
    if (!MULTIMAINDLOGS_SWAPEMPDATA(false, cell)) return false;

    // 3.
    if (MenuRef periods = Periods())
        while (CountMenuItems(periods) > 0) DeleteMenuItem(periods, 1);
    FreeTabTextFields();
    DISKUTILS_DISPOSYTDS();
    GLOBALVARIABLES_PROCESSDIRTY = false;  // the edits were saved or given up above
    NEWEDITYTD_LOADP7YTDS();

    // 4.
    MainWindowPort port;
    const Rect window = EZPortRect();
    Rect band{}, below{};
    SetRect(&band, 188, 125, window.right, 160);
    SetRect(&below, 188, 160, window.right, window.bottom);
    InvalWindowRect(EZWindow(), &band);
    InvalWindowRect(EZWindow(), &below);
    utilities::SetDialogItemString(EZDialog(), kEmployeeNameItem, TheTabData().title);
    Rect frame = platform::DialogItemRect(EZDialog(), kCheckFrameItem);
    InsetRect(&frame, -1, -1);
    InvalWindowRect(EZWindow(), &frame);

    // 5.
    MenuRef periods = Periods();
    ControlHandle popup = PeriodPopup();
    const SmallInt count = periods ? CountMenuItems(periods) : 0;
    if (count == 0 || IsNone(PeriodText(1))) {
        if (popup) {
            SetControlValue(popup, 1);
            SetControlTitle(popup, Str255(kNone));
            HiliteControl(popup, kHighlightOff);
        }
        if (ControlHandle bar = TheTabData().scrollBar) SetControlMaximum(bar, 0);
    } else {
        if (popup) {
            SetControlMaximum(popup, count);
            SetPopupTo(count);
            HiliteControl(popup, 0);
        }
        NEWEDITYTD_READTHEYTDS(count);
        EraseOnWhite(CheckArea());
        IconsForUnchangedCheck();
        MarkShownPeriod(count);
        PROCESSPAYROLL_SELECTPPFIELD(3, 1);
    }
    return true;
}
