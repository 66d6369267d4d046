// The report criteria dialog (1217): shows REPORTUTILS_THECRITERIA and, on OK,
// replaces them with what it shows.
#include <algorithm>
#include <string_view>
#include <vector>

#include "app/GlobalVariables.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/FieldLimits.h"
#include "platform/Events.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "reports/framework/ReportCriteria.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kCriteriaDialog = 1217;

// Items of dialog 1217.
constexpr DialogItemIndex kOKItem = 1;
constexpr DialogItemIndex kCancelItem = 2;
constexpr DialogItemIndex kFirstCriterionBox = 4;  // 4..12: bits 0..8
constexpr DialogItemIndex kLastCriterionBox = 12;
// Item 10 is also one of the criterion boxes: 10 - 4 = 6, the bit of kCriteriaDepartment. It has
// its own name because storing the department depends on it.
constexpr DialogItemIndex kDepartmentBox = 10;
constexpr DialogItemIndex kNameText = 13;
constexpr DialogItemIndex kCityText = 14;
constexpr DialogItemIndex kStateText = 15;
constexpr DialogItemIndex kHireDateText = 16;
constexpr DialogItemIndex kFirstRadio = 17;  // 17..19: before, after, on
constexpr DialogItemIndex kLastRadio = 19;
constexpr DialogItemIndex kFilingStatusPopup = 20;
constexpr DialogItemIndex kPayPeriodTitle = 21;
constexpr DialogItemIndex kDepartmentPopup = 22;
constexpr DialogItemIndex kEthnicGroupPopup = 23;
constexpr DialogItemIndex kTerminatedPopup = 24;
// Its bit is 20, outside the run of items 4 to 12, so it is shown, stored and toggled apart from
// the loop over those boxes.
constexpr DialogItemIndex kPaidInLimitBox = 25;
constexpr DialogItemIndex kPayPeriodBox = 27;

// The dialog's menus.
constexpr SmallInt kStatusMenu = 28;
// This id comes back in the high word of the pop-up's result, where ChoosePayPeriod checks it.
constexpr SmallInt kPaidOnMenu = 29;
constexpr SmallInt kDepartmentsMenu = 30;
constexpr SmallInt kEthnicsMenu = 31;
constexpr SmallInt kMiscMenu = 32;

// Used twice: as the limit of the text fields while typing, and again as the cut when the texts
// are stored.
constexpr std::size_t kTextLimit = 50;
constexpr std::size_t kStateLimit = 3;

constexpr const char* kBadDateText = "Sorry, but I can't figure out your date.  Please use the form MM/DD/YY.";

// The five menus, inserted as pop-up menus while the dialog runs.
class CriteriaMenus {
public:
    // The order of the items carries meaning. Status and pay-period items stand at the numbers the
    // criteria store, item n of Misc stands for bit n - 1 of the terminated selection, and
    // divisions keep file order so that a position can be turned back into a number.
    explicit CriteriaMenus(const std::vector<CompanyDivision>& divisions) {
        status = Make(kStatusMenu, "Status", {"Single", "Married", "Married, filing sep.", "Head of household"});
        paidOn = Make(kPaidOnMenu, "PaidOn",
                      {"Daily", "Weekly", "BiWeekly", "SemiMonthly", "Monthly", "Ten Monthly", "Quarterly",
                       "SemiAnnually", "Annually"});
        departments = Make(kDepartmentsMenu, "Departments", {});
        ethnics = Make(kEthnicsMenu, "Ethnics", {});
        for (const CompanyDivision& div : divisions) {
            // Titles are appended as plain item text, because AppendMenu would take characters
            // such as a semicolon or an opening parenthesis as commands.
            if (div.kind == 0) AppendMenuItemText(departments, div.title);
            if (div.kind == 1) AppendMenuItemText(ethnics, div.title);
        }
        misc = Make(kMiscMenu, "Misc", {"Terminated", "Not Terminated"});
    }
    ~CriteriaMenus() {
        // Each menu leaves the menu list before it is disposed of; the other way round the list
        // would hold a menu that no longer exists.
        for (MenuRef m : {status, paidOn, departments, ethnics, misc}) {
            DeleteMenu(GetMenuID(m));
            DisposeMenu(m);
        }
    }
    // The object owns its five menus, and a copy would delete and dispose of them a second time.
    CriteriaMenus(const CriteriaMenus&) = delete;
    CriteriaMenus& operator=(const CriteriaMenus&) = delete;

    MenuRef status = nullptr;
    MenuRef paidOn = nullptr;
    MenuRef departments = nullptr;
    MenuRef ethnics = nullptr;
    MenuRef misc = nullptr;

private:
    static MenuRef Make(SmallInt id, const char* title, std::initializer_list<const char*> items) {
        MenuRef m = NewMenu(id, Str255(title));
        for (const char* item : items) AppendMenuItemText(m, Str255(item));
        // PopUpMenuSelect needs its menu in the menu list; hierMenu puts it there without a title
        // in the menu bar.
        InsertMenu(m, hierMenu);
        return m;
    }
};

// Gives a pop-up item of the dialog its menu with `choice` selected (0:
// nothing; a choice past the menu's end selects nothing too).
void AttachMenu(DialogPtr dialog, DialogItemIndex item, MenuRef menu, SmallInt choice) {
    ControlHandle c = nullptr;
    if (GetDialogItemAsControl(dialog, item, &c) != noErr || !c) return;
    SetControlPopupMenuHandle(c, menu);
    const SmallInt count = CountMenuItems(menu);
    // The range is set before the value, since a control holds its value within its range. The
    // minimum of 0 leaves room for no choice: with four items, -1 and 5 both end as 0.
    SetControlMinimum(c, 0);
    SetControlMaximum(c, count);
    SetControlValue(c, choice >= 1 && choice <= count ? choice : 0);
}

SmallInt PopupValue(DialogPtr dialog, DialogItemIndex item) {
    ControlHandle c = nullptr;
    if (GetDialogItemAsControl(dialog, item, &c) != noErr || !c) return 0;
    // Item numbers start at 1, so the 0 returned above for a missing control reads the same as
    // nothing chosen.
    return GetControlValue(c);
}

// The position (from 1) of the division of the kind with that number; 0 when none.
SmallInt DivisionPosition(const std::vector<CompanyDivision>& divisions, SmallInt kind, SmallInt number) {
    SmallInt position = 0;
    for (const CompanyDivision& div : divisions) {
        // Other kinds do not advance the position, just as they add no item to this kind's menu:
        // with kinds 0, 1, 0 the third record is department item 2.
        if (div.kind != kind) continue;
        ++position;
        if (div.number == number) return position;
    }
    return 0;
}

// The number of the n-th division of the kind (from 1); -1 when there is none.
SmallInt DivisionNumber(const std::vector<CompanyDivision>& divisions, SmallInt kind, SmallInt n) {
    // Position is counted up before it is compared, so n = 0, an empty pop-up, matches nothing and
    // falls through to -1.
    SmallInt position = 0;
    for (const CompanyDivision& div : divisions)
        if (div.kind == kind && ++position == n) return div.number;
    return -1;
}

// Item 21: the title of the marked pay period of menu 29, shortened to fit.
void ShowPayPeriod(DialogPtr dialog, MenuRef paidOn) {
    Str255 title;
    // With no item marked the title stays empty and clears the text; if several were marked, the
    // last would show.
    for (SmallInt i = 1; i <= CountMenuItems(paidOn); ++i) {
        SmallInt mark = 0;
        GetItemMark(paidOn, i, &mark);
        if (mark != 0) GetMenuItemText(paidOn, i, title);
    }
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // The title is shortened with the dialog's window as the current port, and the caller's port
    // is put back afterwards.
    SetPortWindowPort(GetDialogWindow(dialog));
    UTILITIES_SHRINKSTRING(title, platform::DialogItemRect(dialog, kPayPeriodTitle));
    SetPort(saved);
    utilities::SetDialogItemString(dialog, kPayPeriodTitle, title);
}

// Item 27: the box of a pop-up around the pay period's title (item 21), so
// that the choice shows as one whether a pay period is chosen or not.
void DrawPayPeriodBox(DialogPtr dialog, DialogItemIndex item) {
    Rect box = platform::DialogItemRect(dialog, item);
    // Right and bottom give up one pixel for the shadow. For a box from 0 to 100 across, right
    // becomes 99, the frame's edge falls on column 98 and the shadow on column 99.
    box.right = SmallInt(box.right - 1);
    box.bottom = SmallInt(box.bottom - 1);
    PenNormal();
    FrameRect(&box);
    MoveTo(SmallInt(box.left + 1), box.bottom);
    LineTo(box.right, box.bottom);
    LineTo(box.right, SmallInt(box.top + 1));
    const SmallInt h = SmallInt(box.right - 10), v = SmallInt((box.top + box.bottom) / 2 - 1);
    // Four rows, each a pixel shorter at both ends, make a triangle pointing down: 7, 5, 3 and 1
    // pixels wide, centred 10 points in from the shadow.
    for (SmallInt i = 0; i < 4; ++i) {
        MoveTo(SmallInt(h - 3 + i), SmallInt(v + i));
        LineTo(SmallInt(h + 3 - i), SmallInt(v + i));
    }
}

// A click on item 21: menu 29 pops up over it; the chosen pay period becomes
// the only marked one.
void ChoosePayPeriod(DialogPtr dialog, MenuRef paidOn) {
    SmallInt current = 0;
    for (SmallInt i = 1; i <= CountMenuItems(paidOn); ++i) {
        SmallInt mark = 0;
        GetItemMark(paidOn, i, &mark);
        if (mark != 0) current = i;
    }
    const Rect r = platform::DialogItemRect(dialog, kPayPeriodTitle);
    // A Point holds the vertical coordinate first, hence top before left.
    Point where{r.top, r.left};
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(GetDialogWindow(dialog));
    // The conversion works from the current port, so it has to happen while the dialog's window is
    // set; PopUpMenuSelect expects screen coordinates.
    LocalToGlobal(&where);
    SetPort(saved);
    // The marked item is the one laid over the title; with none marked the menu opens at its first
    // item.
    const long choice = PopUpMenuSelect(paidOn, where.v, where.h, std::max<SmallInt>(current, 1));
    const SmallInt item = SmallInt(choice & 0xFFFF);
    // The result packs the menu id above the item number: 1900546 is 29 * 65536 + 2, item 2 of
    // menu 29. When nothing is picked the high word is 0, and the old mark stays.
    if ((choice >> 16) != kPaidOnMenu || item < 1) return;
    for (SmallInt i = 1; i <= CountMenuItems(paidOn); ++i) CheckMenuItem(paidOn, i, i == item);
    ShowPayPeriod(dialog, paidOn);
}

void ShowCriteria(DialogPtr dialog, const CriteriaMenus& menus, const std::vector<CompanyDivision>& divisions) {
    const Criteria& c = REPORTUTILS_THECRITERIA;
    // The box's distance from item 4 is its bit number: item 4 shows bit 0 and item 12 bit 8.
    for (DialogItemIndex item = kFirstCriterionBox; item <= kLastCriterionBox; ++item)
        utilities::SetCheckBox(dialog, item, (c.enabled & (1L << (item - kFirstCriterionBox))) != 0);
    utilities::SetCheckBox(dialog, kPaidInLimitBox, (c.enabled & kCriteriaPaidInLimit) != 0);
    for (DialogItemIndex item = kFirstRadio; item <= kLastRadio; ++item)
        utilities::SetCheckBox(dialog, item, c.hireComparison == item - kFirstRadio);
    // The texts take no more than the criteria keep of them.
    platform::SetDialogItemLimit(dialog, kNameText, SmallInt(kTextLimit));
    platform::SetDialogItemLimit(dialog, kCityText, SmallInt(kTextLimit));
    platform::SetDialogItemLimit(dialog, kStateText, SmallInt(kStateLimit));
    utilities::SetDialogItemString(dialog, kNameText, c.name);
    utilities::SetDialogItemString(dialog, kCityText, c.city);
    utilities::SetDialogItemString(dialog, kStateText, c.state);
    Str255 hired;
    // Hire date 0 stands for none and shows as an empty field; StoreCriteria turns an empty field
    // back into 0 when its box is off.
    if (c.hireDate != 0) UTILITIES_DATESTRINGWRAPPER(c.hireDate, 0, hired, nullptr);
    utilities::SetDialogItemString(dialog, kHireDateText, hired);
    AttachMenu(dialog, kFilingStatusPopup, menus.status, c.filingStatus);
    // The pay period lives in the menu's check marks, not in a control value, and StoreCriteria
    // reads it back from them. Both 0 and -1 leave every item unmarked. The marks must be set
    // before ShowPayPeriod looks for one.
    for (SmallInt i = 1; i <= CountMenuItems(menus.paidOn); ++i) CheckMenuItem(menus.paidOn, i, i == c.payPeriod);
    ShowPayPeriod(dialog, menus.paidOn);
    // The criteria hold division numbers while the pop-up needs positions; a number no longer in
    // the company file gives position 0 and shows no choice.
    AttachMenu(dialog, kDepartmentPopup, menus.departments, DivisionPosition(divisions, 0, c.department));
    AttachMenu(dialog, kEthnicGroupPopup, menus.ethnics, DivisionPosition(divisions, 1, c.ethnicGroup));
    SmallInt terminated = 0;
    // Turns the mask into an item number: kCriteriaNotTerminatedOnly is bit 1 and selects item 2.
    // If more than one bit is set, the highest decides.
    for (SmallInt bit = 0; bit < 32; ++bit)
        if (c.terminatedSelection & (1L << bit)) terminated = SmallInt(bit + 1);
    AttachMenu(dialog, kTerminatedPopup, menus.misc, terminated);
}

// The dialog's text item cut to `limit` characters.
Str255 ItemText(DialogPtr dialog, DialogItemIndex item, std::size_t limit) {
    const Str255 text = utilities::DialogItemString(dialog, item);
    return Str255::fromBytes(text.bytes().substr(0, limit));
}

// Stores what the dialog shows. False when the hire date cannot be read (the
// message has been shown; what was stored before it stays stored).
bool StoreCriteria(DialogPtr dialog, const CriteriaMenus& menus, const std::vector<CompanyDivision>& divisions) {
    Criteria& c = REPORTUTILS_THECRITERIA;
    const auto setBit = [](LongInt bit, bool on) {
        LongInt& enabled = REPORTUTILS_THECRITERIA.enabled;
        enabled = on ? (enabled | bit) : (enabled & ~bit);
    };
    // The enabled bits are stored first because the steps for the terminated selection and the
    // hire date below read them in their new state.
    setBit(kCriteriaPaidInLimit, utilities::CheckBoxOn(dialog, kPaidInLimitBox));
    for (DialogItemIndex item = kFirstCriterionBox; item <= kLastCriterionBox; ++item)
        setBit(1L << (item - kFirstCriterionBox), utilities::CheckBoxOn(dialog, item));
    // Item 17 gives 0, before, and item 19 gives 2, on. With no button on, the earlier comparison
    // stays.
    for (DialogItemIndex item = kFirstRadio; item <= kLastRadio; ++item)
        if (utilities::CheckBoxOn(dialog, item)) c.hireComparison = Byte(item - kFirstRadio);
    // With the box off, the earlier selection is kept and the pop-up is not read.
    if (c.enabled & kCriteriaTerminated) {
        const SmallInt n = PopupValue(dialog, kTerminatedPopup);
        // The reverse of ShowCriteria: item 2 gives 1 << 1 = 2, the not-terminated bit, and no
        // choice gives an empty mask.
        c.terminatedSelection = n >= 1 ? LongInt(1L << (n - 1)) : 0;
    }
    c.name = ItemText(dialog, kNameText, kTextLimit);
    c.city = ItemText(dialog, kCityText, kTextLimit);
    c.state = ItemText(dialog, kStateText, kStateLimit);
    // A hire date typed is kept whether its box is ticked or not, so that it
    // is there when the dialog opens again; one that is no date is refused,
    // and so is an empty one the ticked box asks for.
    const Str255 hired = utilities::DialogItemString(dialog, kHireDateText);
    // A field of nothing but spaces counts as empty; if the box is ticked it goes on to the date
    // reading instead.
    if (hired.bytes().find_first_not_of(' ') == std::string_view::npos && !(c.enabled & kCriteriaHireDate)) {
        c.hireDate = 0;
    } else {
        DateTimeRec date{};
        if (!UTILITIES_MYSTRINGTODATE(hired, date)) {
            utilities::StopMessage(Str255(kBadDateText));
            // Selects the whole text, so that typing replaces the refused date.
            SelectDialogItemText(dialog, kHireDateText, 0, 32767);
            return false;
        }
        // DateToSeconds writes through a pointer to unsigned long, which may be wider than
        // LongWord, so the value passes through a local.
        unsigned long seconds = 0;
        DateToSeconds(&date, &seconds);
        c.hireDate = LongWord(seconds);
    }
    const SmallInt status = PopupValue(dialog, kFilingStatusPopup);
    c.filingStatus = status >= 1 ? status : SmallInt(-1);
    // Starts from 0, none marked, so a period stored earlier does not outlive its mark.
    c.payPeriod = 0;
    for (SmallInt i = 1; i <= CountMenuItems(menus.paidOn); ++i) {
        SmallInt mark = 0;
        GetItemMark(menus.paidOn, i, &mark);
        if (mark != 0) c.payPeriod = i;
    }
    // The department changes only while its box is ticked, whereas the ethnic group below is taken
    // from its pop-up either way. A ticked box with nothing chosen stores -1.
    if (utilities::CheckBoxOn(dialog, kDepartmentBox))
        c.department = DivisionNumber(divisions, 0, PopupValue(dialog, kDepartmentPopup));
    c.ethnicGroup = DivisionNumber(divisions, 1, PopupValue(dialog, kEthnicGroupPopup));
    return true;
}

}  // namespace

void REPORTUTILS_GETCRITERIA() {
    const std::vector<CompanyDivision> divisions = REPORTUTILS_COMPANYDIVISIONS();
    // Declared before the dialog and destroyed at the end of the function, so the menus outlast
    // the pop-up controls that use them, and are also removed when the dialog cannot be made.
    const CriteriaMenus menus(divisions);
    DialogPtr dialog = GetNewDialog(kCriteriaDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return;
    SetDialogDefaultItem(dialog, kOKItem);
    // A dialog whose item list ends before item 27 goes without the drawn box; the pay period
    // still works through item 21.
    if (CountDITL(dialog) >= kPayPeriodBox) {
        const Rect box = platform::DialogItemRect(dialog, kPayPeriodBox);
        // The drawing procedure is installed before the window is shown. The item is disabled, so
        // clicks in the frame are not reported as hits; the title, item 21, opens the menu.
        SetDialogItem(dialog, kPayPeriodBox, userItem | itemDisable, UserItemHandle(NewUserItemUPP(&DrawPayPeriodBox)),
                      &box);
    }
    ShowCriteria(dialog, menus, divisions);
    ShowWindow(GetDialogWindow(dialog));
    SelectWindow(GetDialogWindow(dialog));
    UTILITIES_SETUPMM(dialog);
    for (;;) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 0, GLOBALVARIABLES_WNERGN);
        const DialogItemIndex hit = utilities::HandleModalDialogEvent(dialog, event);
        if (hit == kCancelItem) break;
        if (hit == kOKItem) {
            // A refused hire date keeps the loop going with the dialog still open for correction.
            if (StoreCriteria(dialog, menus, divisions)) break;
        } else if ((hit >= kFirstCriterionBox && hit <= kLastCriterionBox) || hit == kPaidInLimitBox) {
            // Clicks on boxes and buttons change the dialog alone; the criteria are written when
            // OK is hit.
            utilities::ToggleCheckBox(dialog, hit);
        } else if (hit >= kFirstRadio && hit <= kLastRadio) {
            // Sets all three buttons on each click, so that exactly the one hit is on.
            for (DialogItemIndex item = kFirstRadio; item <= kLastRadio; ++item)
                utilities::SetCheckBox(dialog, item, item == hit);
        } else if (hit == kPayPeriodTitle) {
            ChoosePayPeriod(dialog, menus.paidOn);
        }
    }
    // Goes before the menus, whose destructor runs when the function returns.
    DisposeDialog(dialog);
}
