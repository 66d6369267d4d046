#include "hr/HumanResources.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "app/ToolbarSupport.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/Windows.h"
#include "ui/CustomLists.h"
#include "ui/MyIconUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

ControlHandle HUMANRESOURCES_G_HRTABSEPARATORS[kHRTabSeparators] = {};
SmallInt HUMANRESOURCES_G_PREVIOUSHRMODE = -1;

namespace {

void Reset() {
    for (ControlHandle& c : HUMANRESOURCES_G_HRTABSEPARATORS) c = nullptr;
    HUMANRESOURCES_G_PREVIOUSHRMODE = -1;
}
const GlobalReset kResetHumanResources(&Reset);

constexpr SmallInt kSubTabPopup = 9;
constexpr SmallInt kFirstSubTabItem = 12;
constexpr SmallInt kHRFormsSubTab = 6;

// One button of a sub-tab: its command, caption and picture.
struct SubTabButton {
    SmallInt command;
    const char* caption;
    SmallInt icon;
};
struct SubTab {
    SmallInt firstItem, lastItem;
    std::vector<SubTabButton> buttons;
};
const SubTab& SubTabOf(SmallInt n) {
    static const SubTab tabs[6] = {
        {12, 25,
         {{2101, "Update", 9571},
          {2102, "Clear File", 9576},
          {2103, "Pay Claim", 9402},
          {2104, "Make Claim", 1508},
          {2105, "Register", 1500},
          {2106, "Save", 140}}},
        {27, 54,
         {{2111, "Edit Titles", 1201},
          {2112, "Update", 9571},
          {2113, "Clear File", 9576},
          {2114, "Register", 1500},
          {2115, "Save", 140}}},
        {56, 77, {{2121, "Save", 140}}},
        {78, 99,
         {{2131, "Print", 1406},
          {2132, "Remind", 1105},
          {2133, "Evaluate", 1703},
          {2134, "Clear File", 1142},
          {2135, "Form Setup", 1713},
          {2136, "Save", 140}}},
        {100, 124, {{2141, "Advance", 1406}, {2143, "Details", 1500}, {2142, "Save", 140}}},
        {125, 127, {}},
    };
    return tabs[std::clamp<int>(n, 1, 6) - 1];
}

// The buttons of a sub-tab stand in a row in the band above the tab's items,
// 48 pixels square and 80 apart (right of the window's left column).
constexpr SmallInt kFirstButtonLeft = 200;
constexpr SmallInt kButtonTop = 7;
constexpr SmallInt kButtonSize = 48;
constexpr SmallInt kButtonStep = 80;

bool IsSeparatorItem(SmallInt item) {
    return item == 13 || item == 28 || item == 70 || item == 81 || item == 88;
}

void InsertSettingsRows() {
    ListHandle list = GLOBALVARIABLES_EZEMPLIST;
    if (!list) return;
    LAddRow(2, 0, list);
    const std::string settings = std::string(1, char(13)) + "Employee List Settings";
    const std::string newEmployee = "New Employee Settings";
    LSetCell(settings.data(), SmallInt(settings.size()), Cell{0, 0}, list);
    LSetCell(newEmployee.data(), SmallInt(newEmployee.size()), Cell{1, 0}, list);
}

}  // namespace

void HUMANRESOURCES_V14SWITCHHRSUBTAB(SmallInt subTab) {
    DialogPtr dialog = EZDialog();
    if (!dialog || !GLOBALVARIABLES_EZDATAHANDLE) return;
    WindowPtr window = EZWindow();
    const SmallInt leaving = HUMANRESOURCES_G_PREVIOUSHRMODE;
    // 1.
    if (TheTabData().changed) {
        InitCursor();
        if (utilities::AskQuestion(Str255("Save changes to setup?"))) {
            // Not built yet: the sub-tabs' save routines (flexible plan,
            // pension, paid time off, evaluations, loans) save the sub-tab left.
        }
        TheTabData().changed = false;
    }
    // 2.
    for (ControlHandle separator : HUMANRESOURCES_G_HRTABSEPARATORS)
        if (separator) HideControl(separator);
    // 3. Not built yet: the flexible-plan and pension balances drawn in the
    // balance rectangles are erased when their sub-tab is left.
    // 4.
    MYICONUTILS_KILLICONS(window);
    // 5.
    if (subTab == -1) return;
    // 6. Not built yet: the evaluations list and the menu of survey forms
    // (menu 9500) go when the evaluations sub-tab is left.
    // 7.
    if (leaving == kHRFormsSubTab) {
        // Not built yet: the HR forms list (item 125) is hidden.
        InsertSettingsRows();
    }
    // 8.
    const SubTab& shown = SubTabOf(subTab);
    SmallInt left = kFirstButtonLeft;
    for (const SubTabButton& b : shown.buttons) {
        const Rect r{kButtonTop, left, SmallInt(kButtonTop + kButtonSize), SmallInt(left + kButtonSize)};
        MYICONUTILS_LOADICONNORESOURCE(window, b.icon, r, Str255(b.caption), b.command);
        if (b.command == 2106 || b.command == 2142) MYICONUTILS_DISABLEICON(b.command);
        left = SmallInt(left + kButtonStep);
    }
    // Not built yet: the sub-tab's load routine (flexible plan, pension, paid
    // time off, evaluations, loans) fills its items for the chosen employee.
    if (subTab == kHRFormsSubTab && GLOBALVARIABLES_EZEMPLIST) {
        // Not built yet: the HR forms list (item 125) is shown.
        LDelRow(1, 0, GLOBALVARIABLES_EZEMPLIST);
        LDelRow(1, 0, GLOBALVARIABLES_EZEMPLIST);
    }
    // 9.
    const DialogItemIndex count = CountDITL(dialog);
    for (DialogItemIndex item = kFirstSubTabItem; item <= count; ++item) HideDialogItem(dialog, item);
    // (The separators' placeholder items stay hidden: the separators stand in their place.)
    for (SmallInt item = shown.firstItem; item <= std::min<SmallInt>(shown.lastItem, count); ++item)
        if (!IsSeparatorItem(item)) ShowDialogItem(dialog, item);
    // 10. (The evaluations also show the fifth, between their two panes.)
    if (subTab >= 1 && subTab <= 4 && HUMANRESOURCES_G_HRTABSEPARATORS[subTab - 1])
        ShowControl(HUMANRESOURCES_G_HRTABSEPARATORS[subTab - 1]);
    if (subTab == 4 && HUMANRESOURCES_G_HRTABSEPARATORS[4]) ShowControl(HUMANRESOURCES_G_HRTABSEPARATORS[4]);
    // 11.
    HUMANRESOURCES_G_PREVIOUSHRMODE = subTab;
    // 12. The balance rectangles stay hidden items; the balances are drawn in them.
    if (subTab == 1)
        for (SmallInt item : {23, 24}) HideDialogItem(dialog, item);
    if (subTab == 2)
        for (SmallInt item : {35, 39, 43, 47, 51}) HideDialogItem(dialog, item);
    // 13.
    const SmallInt focus = subTab == 3 ? 62 : subTab == 4 ? 79 : 0;
    if (focus > 0) SelectDialogItemText(dialog, focus, 0, 255);
    Rect port{};
    GetWindowPortBounds(window, &port);
    InvalWindowRect(window, &port);
}

void HUMANRESOURCES_V14HANDLEHRTABEVENT(EventRecord&, SmallInt item) {
    if (item == kSubTabPopup) {
        ControlHandle popup = nullptr;
        if (GetDialogItemAsControl(EZDialog(), kSubTabPopup, &popup) == noErr && popup)
            HUMANRESOURCES_V14SWITCHHRSUBTAB(GetControlValue(popup));
        // The open quick help turns to the sub-tab's page.
        if (UPDATEER_G_HMMAINHELPDATA != nullptr) HandleIconHelp(false, false);
        return;
    }
    // Not built yet: the sub-tabs' own items (12 to 127): flexible plan,
    // pension, paid time off, evaluations, loans and HR forms.
}
