// The item lists of the Employees and HR tabs as the tab switch and the two
// openers build them in the main window: every window item the tab code uses
// has the kind that code expects, the pop-ups carry the menus they are read
// by, the window titles come from the lists' names, and every icon button of
// the HR sections has its picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "tests/support/ScratchHome.h"
#include "ui/MyIconUtils.h"

namespace {

enum Kind { Edit, Static, Check, Radio, Button, Popup, User };

struct Expect {
    DialogItemIndex first, last;  // window items, both included
    Kind kind;
};

class TabItems : public ScratchHome {
protected:
    DialogPtr dialog = nullptr;

    void TearDown() override {
        if (dialog) DisposeDialog(dialog);
        ScratchHome::TearDown();
    }
    // The main window with its shared items, then the tab's list appended as
    // the mode switch does, then cut back to `keep` items and `second`
    // appended as the tab's opener does.
    void Build(SmallInt list, DialogItemIndex keep, SmallInt second) {
        dialog = GetNewDialog(600, nullptr, reinterpret_cast<WindowPtr>(-1));
        ASSERT_NE(dialog, nullptr);
        ShortenDITL(dialog, SmallInt(CountDITL(dialog) - 8));
        Handle items = GetResource(FourCC("DITL"), list);
        ASSERT_NE(items, nullptr) << list;
        AppendDITL(dialog, items, overlayDITL);
        ShortenDITL(dialog, SmallInt(CountDITL(dialog) - keep));
        Handle more = GetResource(FourCC("DITL"), second);
        ASSERT_NE(more, nullptr) << second;
        AppendDITL(dialog, more, overlayDITL);
    }
    Kind KindOf(DialogItemIndex item) {
        DialogItemType type = 0;
        Handle handle = nullptr;
        Rect box{};
        GetDialogItem(dialog, item, &type, &handle, &box);
        switch (type & ~itemDisable) {
            case editText: return Edit;
            case statText: return Static;
            case ctrlItem + chkCtrl: return Check;
            case ctrlItem + radCtrl: return Radio;
            case ctrlItem + btnCtrl: return Button;
            case ctrlItem + resCtrl: return Popup;
            default: return User;
        }
    }
    void ExpectKinds(const std::vector<Expect>& table) {
        for (const Expect& e : table)
            for (DialogItemIndex item = e.first; item <= e.last; ++item) EXPECT_EQ(KindOf(item), e.kind) << "item " << item;
    }
    std::vector<std::string> MenuTexts(DialogItemIndex item) {
        std::vector<std::string> texts;
        ControlHandle control = nullptr;
        if (GetDialogItemAsControl(dialog, item, &control) != noErr || !control) return texts;
        MenuRef menu = GetControlPopupMenuHandle(control);
        for (SmallInt k = 1; menu && k <= CountMenuItems(menu); ++k) {
            Str255 text;
            GetMenuItemText(menu, k, text);
            texts.push_back(text.utf8());
        }
        return texts;
    }
    MenuRef MenuOf(DialogItemIndex item) {
        ControlHandle control = nullptr;
        GetDialogItemAsControl(dialog, item, &control);
        return control ? GetControlPopupMenuHandle(control) : nullptr;
    }
};

std::string ResourceName(ResType type, ResID id) {
    Handle h = GetResource(type, id);
    if (!h) return "(missing)";
    ResID rid = 0;
    ResType rtype = 0;
    Str255 name;
    GetResInfo(h, &rid, &rtype, name);
    return name.utf8();
}

TEST_F(TabItems, TabListsNameTheWindowTitles) {
    const std::pair<SmallInt, const char*> lists[] = {
        {15580, "[ Employees ]"}, {605, "[ Default Stationery ]"}, {606, "[ MC Default Stationery ]"}, {15590, "[ HR ]"}};
    for (const auto& [id, name] : lists) EXPECT_EQ(ResourceName(FourCC("DITL"), id), name) << id;
}

TEST_F(TabItems, EmployeesItemsHaveTheKindsTheTabCodeReads) {
    Build(15580, 8, 9090);
    EXPECT_EQ(CountDITL(dialog), 81);
    ExpectKinds({{9, 9, Popup},     {20, 26, Edit},  {28, 28, Edit},   {29, 30, Popup},  {34, 36, Edit},
                 {37, 38, Check},   {40, 41, Edit},  {42, 42, Popup},  {43, 44, Radio},  {47, 47, Static},
                 {50, 50, Popup},   {51, 51, Static}, {52, 52, Popup}, {55, 60, Edit},   {61, 61, Popup},
                 {62, 64, Static},  {68, 70, Check}, {74, 75, Popup},  {76, 76, Button}, {78, 78, Popup},
                 {11, 12, Static},  {53, 53, Static}, {81, 81, Check}});

    // The pay period pop-up lists the nine periods in their stored order; the
    // pay method is check (1) or direct deposit (2); the overtime pop-ups
    // show the two overtime menus; each filing status has a menu of its own,
    // since filling one empties it first.
    EXPECT_EQ(MenuTexts(42), (std::vector<std::string>{"Daily", "Weekly", "Biweekly", "Semimonthly", "Monthly",
                                                        "Ten per Year", "Quarterly", "Semiannually", "Annually"}));
    EXPECT_EQ(MenuTexts(52), (std::vector<std::string>{"Check", "Direct Deposit"}));
    EXPECT_EQ(MenuOf(50), GetMenu(141));
    EXPECT_EQ(MenuOf(78), GetMenu(142));
    ASSERT_NE(MenuOf(61), nullptr);
    EXPECT_NE(MenuOf(61), MenuOf(74));
    EXPECT_NE(MenuOf(74), MenuOf(75));
    EXPECT_NE(MenuOf(61), MenuOf(75));
    // The help topic pop-up picks the tab's help page by its value 1 to 3.
    EXPECT_EQ(MenuTexts(9).size(), 3u);
}

TEST_F(TabItems, HRItemsHaveTheKindsTheSectionsRead) {
    Build(15590, 11, 15591);
    EXPECT_EQ(CountDITL(dialog), 127);
    ExpectKinds({{9, 9, Popup},       {10, 11, Static},   {13, 13, User},     {19, 22, Popup},    {23, 24, User},
                 {25, 25, Button},    {28, 28, User},     {54, 54, Button},   {57, 57, Popup},    {59, 59, Popup},
                 {62, 63, Edit},      {64, 64, Popup},    {65, 65, Button},   {66, 66, Check},    {68, 68, Popup},
                 {69, 69, Button},    {70, 70, User},     {75, 76, Static},   {77, 77, Edit},     {79, 79, Edit},
                 {81, 82, User},      {88, 88, User},     {89, 89, Check},    {90, 90, Static},   {91, 91, Edit},
                 {92, 92, Static},    {93, 93, Edit},     {94, 94, Check},    {95, 95, Static},   {96, 96, Edit},
                 {97, 97, Static},    {98, 98, Edit},     {99, 99, Button},   {107, 108, Check},  {115, 115, Popup},
                 {116, 123, Edit},    {124, 124, Static}, {125, 125, User},   {126, 127, Button}});
    for (DialogItemIndex j = 0; j < 5; ++j)
        ExpectKinds({{DialogItemIndex(32 + 4 * j), DialogItemIndex(32 + 4 * j), Static},
                     {DialogItemIndex(33 + 4 * j), DialogItemIndex(34 + 4 * j), Popup},
                     {DialogItemIndex(35 + 4 * j), DialogItemIndex(35 + 4 * j), User}});

    EXPECT_EQ(MenuTexts(9), (std::vector<std::string>{"Flexible Plan", "Pension", "Paid Time Off", "Evaluations",
                                                       "Loans", "HR Forms"}));
    // The opener deletes the third entry of the kind pop-up's menu, leaving
    // vacation, sick and personal time as values 1 to 3.
    const std::vector<std::string> kinds = MenuTexts(57);
    ASSERT_EQ(kinds.size(), 4u);
    EXPECT_EQ(kinds[0], "Vacation");
    EXPECT_EQ(kinds[1], "Sick");
    EXPECT_EQ(kinds[3], "Personal Time");
    EXPECT_EQ(MenuTexts(64).size(), 4u);  // accrual methods: bits 0-3

    // Whatever section the opener is asked to start with, the window gets
    // the same items: the section switch only hides and shows them.
    Handle first = GetResource(FourCC("DITL"), 15591);
    ASSERT_NE(first, nullptr);
    const std::string bytes(*first, std::size_t(GetHandleSize(first)));
    for (SmallInt id = 15592; id <= 15596; ++id) {
        Handle h = GetResource(FourCC("DITL"), id);
        ASSERT_NE(h, nullptr) << id;
        EXPECT_EQ(std::string(*h, std::size_t(GetHandleSize(h))), bytes) << id;
    }
}

TEST_F(TabItems, EveryHRButtonAndStationeryButtonHasItsPicture) {
    // The icon families of the HR sections' buttons, and the buttons of
    // icon groups 133, 134 (the two stationery forms) and 139 (HR).
    for (SmallInt family : {140, 9571, 9576, 9402, 1508, 1500, 1201, 1406, 1105, 1703, 1142, 1713})
        EXPECT_NE(GetResource(FourCC("icns"), family), nullptr) << family;
    for (SmallInt group : {133, 134, 139}) {
        Handle h = GetResource(kIconGroupType, group);
        ASSERT_NE(h, nullptr) << group;
        const auto* p = reinterpret_cast<const uint8_t*>(*h);
        const int count = (p[0] << 8) | p[1];
        ASSERT_EQ(GetHandleSize(h), 2 * (count + 1)) << group;
        for (int k = 1; k <= count; ++k) {
            const SmallInt id = SmallInt((p[2 * k] << 8) | p[2 * k + 1]);
            Handle button = GetResource(kIconButtonType, id);
            ASSERT_NE(button, nullptr) << group << " " << id;
            const auto* b = reinterpret_cast<const uint8_t*>(*button);
            const SmallInt family = SmallInt((b[8] << 8) | b[9]);
            EXPECT_NE(GetResource(FourCC("icns"), family), nullptr) << id;
        }
    }
}

}  // namespace
