// The item lists, icon buttons and menus of the pay-run tabs of the main
// window (Process Payroll, the queued-check screen, Pay History, Reports),
// of the pay run's add-item dialog and of the main window's alerts: every
// item the program reads has the kind it is used as, each tab's icon buttons
// report the tab's commands and stay inside its window with labels that no
// neighbour covers, and the menus hold the choices the program counts on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/MainLoops.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "tests/support/ScratchHome.h"
#include "ui/MyIconUtils.h"

namespace {

enum class Kind { User, Static, Edit, Button, Check, Radio, Popup, Picture };

const char* KindName(Kind k) {
    switch (k) {
    case Kind::User: return "user item";
    case Kind::Static: return "static text";
    case Kind::Edit: return "edit text";
    case Kind::Button: return "push button";
    case Kind::Check: return "check box";
    case Kind::Radio: return "radio button";
    case Kind::Popup: return "pop-up";
    case Kind::Picture: return "picture";
    }
    return "?";
}

class PayRunTabItems : public ScratchHome {
protected:
    DialogPtr dialog = nullptr;

    void TearDown() override {
        if (dialog) DisposeDialog(dialog);
        ScratchHome::TearDown();
    }

    // The main window as the mode switch leaves it: the eight shared items and
    // the tab's item list after them (item k of the list is window item k + 8).
    bool openTab(SmallInt list) {
        dialog = GetNewDialog(600, nullptr, kFirstWindowOfClass);
        if (!dialog) return false;
        Handle items = GetResource(FourCC("DITL"), list);
        if (!items) return false;
        AppendDITL(dialog, items, overlayDITL);
        ReleaseResource(items);
        return true;
    }

    Kind kindOf(DialogItemIndex item) const {
        DialogItemType type = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(dialog, item, &type, &h, &r);
        switch (type & ~itemDisable) {
        case statText: return Kind::Static;
        case editText: return Kind::Edit;
        case picItem: return Kind::Picture;
        case userItem: return Kind::User;
        default: break;
        }
        ControlHandle control = nullptr;
        GetDialogItemAsControl(dialog, item, &control);
        switch (control ? platform::KindOfControl(control) : platform::ControlKind::Other) {
        case platform::ControlKind::PushButton: return Kind::Button;
        case platform::ControlKind::CheckBox: return Kind::Check;
        case platform::ControlKind::RadioButton: return Kind::Radio;
        case platform::ControlKind::PopupButton: return Kind::Popup;
        case platform::ControlKind::Picture: return Kind::Picture;
        default: return Kind::User;
        }
    }
    ControlHandle control(DialogItemIndex item) const {
        ControlHandle c = nullptr;
        GetDialogItemAsControl(dialog, item, &c);
        return c;
    }
};

struct TabList {
    SmallInt id;
    const char* name;
    DialogItemIndex lastItem;  // the window's last item with the list appended
};

// A window item and what the program uses it as. menu: for a pop-up, the
// menu it brings itself (0: the program attaches one).
struct ItemUse {
    SmallInt list;
    DialogItemIndex item;
    Kind kind;
    SmallInt menu = 0;
};

TEST_F(PayRunTabItems, WindowItemsHaveTheKindsTheTabsUse) {
    const TabList lists[] = {
        {602, "[ Process Payroll ]", 23},
        {613, "[ Process Payroll ]", 23},
        {604, "[ Pay History ]", 21},
        {607, "[ Reports ]", 66},
    };
    for (const TabList& l : lists) {
        SCOPED_TRACE(l.id);
        Handle h = GetResource(FourCC("DITL"), l.id);
        ASSERT_NE(h, nullptr);
        ResID id = 0;
        ResType type = 0;
        Str255 name;
        GetResInfo(h, &id, &type, name);
        EXPECT_EQ(name.utf8(), l.name) << "the window title's suffix";
        ASSERT_TRUE(openTab(l.id));
        EXPECT_EQ(CountDITL(dialog), l.lastItem);
        DisposeDialog(dialog);
        dialog = nullptr;
    }

    std::vector<ItemUse> uses;
    // Process Payroll: picture buttons (tracked as controls), Recalculate,
    // the name, quick calculation; the queued-check screen adds Done.
    for (SmallInt list : {602, 613})
        for (DialogItemIndex item : {9, 10, 11, 12, 13, 14, 15, 19, 22, 23}) uses.push_back({list, item, Kind::Button});
    uses.insert(uses.end(), {{602, 16, Kind::Button}, {602, 17, Kind::Static}, {602, 18, Kind::Check},
                             {613, 17, Kind::Static}, {613, 20, Kind::Button}});
    // Pay History.
    for (DialogItemIndex item : {9, 10, 11, 12, 13, 14, 15, 16, 17, 21}) uses.push_back({604, item, Kind::Button});
    uses.insert(uses.end(), {{604, 18, Kind::Popup, 614}, {604, 19, Kind::Static}, {604, 20, Kind::Static}});
    // Reports.
    uses.insert(uses.end(), {
        {607, 17, Kind::Radio},  {607, 18, Kind::Radio},  {607, 19, Kind::User},   {607, 21, Kind::User},
        {607, 22, Kind::User},   {607, 23, Kind::Check},  {607, 25, Kind::Popup},  {607, 27, Kind::Popup},
        {607, 28, Kind::Button}, {607, 29, Kind::Static}, {607, 30, Kind::Edit},   {607, 31, Kind::Edit},
        {607, 34, Kind::Popup},  {607, 35, Kind::Edit},   {607, 36, Kind::Edit},   {607, 38, Kind::Static},
        {607, 39, Kind::Popup},  {607, 40, Kind::Check},  {607, 42, Kind::Popup},  {607, 43, Kind::Popup},
        {607, 44, Kind::Popup},  {607, 48, Kind::User},   {607, 49, Kind::Check},  {607, 50, Kind::Static},
        {607, 52, Kind::Static}, {607, 54, Kind::Static}, {607, 55, Kind::Static}, {607, 56, Kind::Picture},
        {607, 57, Kind::Static}, {607, 58, Kind::Static}, {607, 59, Kind::Popup, 607}, {607, 61, Kind::Static},
        {607, 65, Kind::Button}, {607, 66, Kind::Button},
    });

    SmallInt open = 0;
    for (const ItemUse& u : uses) {
        if (u.list != open) {
            if (dialog) DisposeDialog(dialog);
            dialog = nullptr;
            ASSERT_TRUE(openTab(u.list));
            open = u.list;
        }
        SCOPED_TRACE("item list " + std::to_string(u.list) + ", window item " + std::to_string(u.item));
        EXPECT_STREQ(KindName(kindOf(u.item)), KindName(u.kind));
        if (u.kind != Kind::Popup) continue;
        ControlHandle popup = control(u.item);
        ASSERT_NE(popup, nullptr);
        MenuRef menu = GetControlPopupMenuHandle(popup);
        EXPECT_EQ(menu ? GetMenuID(menu) : 0, u.menu) << "the pop-up's own menu";
    }
}

TEST_F(PayRunTabItems, DialogAndAlertItems) {
    struct Case {
        SmallInt id;
        std::vector<Kind> items;
    } cases[] = {
        // The add-item dialog: add for this check, add for good, cancel; two
        // texts; the list of items.
        {4101, {Kind::Button, Kind::Button, Kind::Button, Kind::Static, Kind::Static, Kind::User}},
        // Save, cancel, go on without saving; the question.
        {709, {Kind::Button, Kind::Button, Kind::Button, Kind::Static}},
        // Go on, cancel; the question.
        {704, {Kind::Button, Kind::Button, Kind::Static}},
        {587, {Kind::Button, Kind::Button, Kind::Static}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Handle h = GetResource(FourCC("DITL"), c.id);
        ASSERT_NE(h, nullptr);
        HandToHand(&h);
        const Rect bounds{40, 40, 340, 440};
        dialog = NewDialog(nullptr, &bounds, Str255(""), false, dBoxProc, kFirstWindowOfClass, false, 0, h);
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(CountDITL(dialog), DialogItemIndex(c.items.size()));
        for (DialogItemIndex item = 1; item <= CountDITL(dialog); ++item)
            EXPECT_STREQ(KindName(kindOf(item)), KindName(c.items[std::size_t(item - 1)])) << "item " << item;
        DisposeDialog(dialog);
        dialog = nullptr;
    }
    for (SmallInt alert : {709, 704, 587}) EXPECT_NE(GetResource(FourCC("ALRT"), alert), nullptr) << alert;
    EXPECT_NE(GetResource(FourCC("DLOG"), 4101), nullptr);
}

TEST_F(PayRunTabItems, IconButtonsCarryTheTabCommandsAndStayClearOfEachOther) {
    struct Case {
        SmallInt group;
        SmallInt width;  // the tab's window
        std::vector<SmallInt> commands;
    } cases[] = {
        {130, 693, {1300, 1301, 1302, 1303, 1304, 1305, 1306, 1307, 1308}},
        {137, 693, {1300, 1301, 1302}},
        {132, 693, {1600, 1601, 1602, 1603, 1604, 1605, 1606, 1607}},
        {131, 690, {1400, 1401, 1402, 1403, 1404, 1405, 1406, 1407, 1408, 1409}},
    };
    MYICONUTILS_INITIALIZEICONS();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        const Rect bounds{40, 40, SmallInt(40 + 455), SmallInt(40 + c.width)};
        WindowPtr window = NewCWindow(nullptr, &bounds, Str255("Tab"), false, 0, kFirstWindowOfClass, false, 0);
        ASSERT_NE(window, nullptr);
        MYICONUTILS_LOADICONGROUP(window, c.group);
        std::vector<CustomIconHndl> buttons;
        for (CustomIconHndl b = MYICONUTILS_G_FIRSTICON; b; b = (**b).next)
            if ((**b).window == window) buttons.push_back(b);
        std::vector<SmallInt> commands;
        for (CustomIconHndl b : buttons) commands.push_back((**b).commandNumber);
        std::sort(commands.begin(), commands.end());
        EXPECT_EQ(commands, c.commands);

        SetPortWindowPort(window);
        TextFont(kFontIDGeneva);  // the labels' small system font
        TextSize(10);
        for (CustomIconHndl b : buttons) {
            const Rect r = (**b).rect;
            const Str255 label((**b).label);
            SCOPED_TRACE(label.utf8());
            // Right of the shared left column, inside the window.
            EXPECT_GE(r.left, 156);
            EXPECT_LE(r.right, c.width);
            const int centre = (r.left + r.right) / 2, half = (StringWidth(label) + 1) / 2;
            EXPECT_LE(centre + half, c.width) << "the label runs out of the window";
            for (CustomIconHndl other : buttons) {
                if (other == b) continue;
                const Rect o = (**other).rect;
                Rect meet{};
                EXPECT_FALSE(SectRect(&r, &o, &meet)) << "two pictures overlap";
                // Drawing a neighbour's label erases its whole label box: this
                // label's text must stay clear of it.
                const Rect box = IconLabelBox(o);
                const bool sameRow = box.top < r.bottom + 14 && IconLabelBox(r).top < box.bottom;
                if (sameRow) {
                    EXPECT_TRUE(centre + half <= box.left || centre - half >= box.right);
                }
            }
        }
        MYICONUTILS_KILLICONS(window);
        DisposeWindow(window);
    }
}

TEST_F(PayRunTabItems, MenusHoldTheChoicesTheProgramCounts) {
    struct Case {
        SmallInt id;
        std::vector<std::string> items;
    } cases[] = {
        // The report dates: the item number is the date choice (1 all dates to
        // 6 a range).
        {603, {"All Dates", "Year", "Quarter", "Month", "Day", "Date Range"}},
        // Departments follow from item 3 on.
        {604, {"All Departments", "-"}},
        // Item k from 3 on is pay period k - 2 (1 daily to 9 annually).
        {136, {"All Pay Periods", "-", "Daily", "Weekly", "Biweekly", "Semimonthly", "Monthly", "Ten a Year",
               "Quarterly", "Semiannually", "Annually"}},
        {138, {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
               "November", "December"}},
        {139, {"1st Quarter", "2nd Quarter", "3rd Quarter", "4th Quarter"}},
        // The report categories: 1 government forms, 2 built-in reports,
        // 3 custom reports, 4 human-resources forms.
        {607, {"Government Forms", "Payroll Reports", "Custom Reports", "HR Forms"}},
        // Filled with the posted checks by the program.
        {614, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        MenuRef menu = GetMenu(c.id);
        ASSERT_NE(menu, nullptr);
        std::vector<std::string> items;
        for (SmallInt item = 1; item <= CountMenuItems(menu); ++item) {
            Str255 text;
            GetMenuItemText(menu, item, text);
            items.push_back(text.utf8());
        }
        EXPECT_EQ(items, c.items);
    }
}

}  // namespace
