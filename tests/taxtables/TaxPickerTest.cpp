// The tax picker (dialog 14602) on the tax-table file the build compiled, and
// on a small file with localities: what its menus offer for deductions and
// for employer contributions, the current tax shown at opening, the id and
// name it hands back, and what it does when nothing may be chosen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Menus.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "taxtables/RivodadiSupportMenus.h"
#include "taxtables/RivodadiSupportOpen.h"
#include "tests/support/Screens.h"
#include "tests/taxtables/TaxFile2026.h"
#include "tests/taxtables/TaxFileBuilder.h"
#include "tests/support/Packed.h"
#include "ui/Utilities.h"

namespace {

using platform::ScriptedUser;
using Texts = std::vector<std::string>;

// Item numbers of the picker dialog. ExpectLevel walks the radios 7 to 9 and the pop-ups 10 to 15
// as unbroken ranges, so a renumbering that leaves a gap or mixes the two groups breaks its loops.
constexpr SmallInt kPicker = 14602;
constexpr DialogItemIndex kOK = 1, kCancel = 2, kPrompt = 3, kFederalRadio = 7, kStateRadio = 8, kLocalRadio = 9;
constexpr DialogItemIndex kFederalTaxes = 10, kStates = 11, kStateTaxes = 12, kLocalStates = 13, kLocalities = 14,
                          kLocalTaxes = 15;

// Compared in full with the first text of the last alert, so the wording and the spacing must
// match the program's message exactly.
const char* const kInvalidText =
    "The Zeruvu Rivodadi which is currently installed is invalid and needs to be updated before you can select a "
    "tax from it.";
const char* const kSelectAllText =
    "You need to select something from all menus beneath the tax type you've chosen.  If you can't find the tax, "
    "just select \"Not a tax\".";

// The order counts: the menus are compared with this list item by item. The same six states are
// expected in the state and the local state pop-ups, for deductions and for employer
// contributions.
const Texts kStatesOfTheFile = {"Colorado", "Illinois", "Indiana", "Michigan", "North Carolina", "Pennsylvania"};

// ---- What the front dialog shows ---------------------------------------------------

DialogPtr Front() { return GetDialogFromWindow(ScriptedUser::Get().frontWindow()); }
// Looks the dialog up anew on each call, so it has to run inside a scripted step, while the picker
// is the front window.
MenuRef MenuOfItem(DialogItemIndex item) { return GetControlPopupMenuHandle(UTILITIES_GETCHANDLE(Front(), item)); }

// Menu items count from 1. A pop-up without a menu gives an empty list, the same as a menu without
// items.
Texts MenuTexts(DialogItemIndex item) {
    Texts texts;
    MenuRef menu = MenuOfItem(item);
    for (SmallInt k = 1; menu && k <= CountMenuItems(menu); ++k) {
        Str255 text;
        GetMenuItemText(menu, k, text);
        texts.push_back(text.utf8());
    }
    return texts;
}

// The choice a pop-up shows ("" for none); the check mark is on it alone.
std::string Shown(DialogItemIndex item) {
    MenuRef menu = MenuOfItem(item);
    // The value is the 1-based position of the choice. At 0 the loop below expects a mark on no
    // item, and the result is the empty text.
    const SmallInt value = platform::DialogItemValue(Front(), item);
    for (SmallInt k = 1; menu && k <= CountMenuItems(menu); ++k) {
        SmallInt mark = noMark;
        GetItemMark(menu, k, &mark);
        // Checked for each item, so a mark left behind on an earlier choice fails here as surely
        // as a missing one. With value 2 in a menu of three, items 1 and 3 must be unmarked.
        EXPECT_EQ(mark != noMark, k == value) << "pop-up " << item << ", item " << k;
    }
    if (!menu || value < 1) return "";
    Str255 text;
    GetMenuItemText(menu, value, text);
    return text.utf8();
}

// The radio button that is on, and the pop-ups shown.
void ExpectLevel(DialogItemIndex radio, std::vector<DialogItemIndex> shown) {
    for (DialogItemIndex r = kFederalRadio; r <= kLocalRadio; ++r)
        EXPECT_EQ(platform::DialogItemValue(Front(), r), r == radio ? 1 : 0) << "radio " << r;
    // Looks at all six pop-ups, not just those listed: one left visible from another level fails
    // too.
    for (DialogItemIndex item = kFederalTaxes; item <= kLocalTaxes; ++item) {
        bool on = false;
        for (DialogItemIndex s : shown) on = on || s == item;
        EXPECT_EQ(platform::IsDialogItemHidden(Front(), item), !on) << "pop-up " << item;
    }
}

// Keeps a picture of the screen for a person to look at. The test checks that the file was
// written, not what it shows.
void LookAt(const std::string& name) {
    EXPECT_EQ(platform::WriteScreenPNG(testsupport::ScreensFolder("taxpicker") + "/" + name + ".png"), noErr);
}

class TaxPicker : public taxtest::TaxFile2026 {
protected:
    void SetUp() override {
        taxtest::TaxFile2026::SetUp();
        RIVODADISUPPORT_RESETMENUGLOBALS();
        // Taken after the base fixture has started the tax tables, so that newAlerts leaves out
        // whatever was shown until then.
        alertsBefore_ = platform::ShownAlerts().size();
    }
    // The alerts shown since the tax tables were started.
    std::size_t newAlerts() const { return platform::ShownAlerts().size() - alertsBefore_; }
    // One scripted person is shared by all tests, which is why the loops below call clear before
    // queuing the steps of the next case.
    ScriptedUser& user = ScriptedUser::Get();
    std::size_t alertsBefore_ = 0;
};

// ---- The tax-table file of the build ----------------------------------------------

// The federal taxes, the states and one state's taxes as each side sees them;
// a state of the file has no localities.
TEST_F(TaxPicker, ListsTheTaxesOfTheSideEdited) {
    struct Case {
        bool deduction;
        Texts federal;
        Texts pennsylvania;
    };
    const Case cases[] = {
        {true, {"Federal Income Tax", "Social Security", "Medicare"},
         {"Pennsylvania Income Tax", "Pennsylvania Employee UC"}},
        {false, {"Social Security", "Medicare", "Federal Unemployment (FUTA)"}, {"Pennsylvania Unemployment"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deduction ? "deduction" : "employer contribution");
        user.clear();
        // The steps are only queued here. They run once the call further down opens the dialog, so
        // the lambdas may hold the loop's case by reference: it outlives that call.
        user.waitDialog(kPicker).then([&] {
            ExpectLevel(kFederalRadio, {kFederalTaxes});
            EXPECT_EQ(MenuTexts(kFederalTaxes), Packed(c.federal));
            EXPECT_EQ(Shown(kFederalTaxes), "");
            EXPECT_EQ(MenuTexts(kStates), kStatesOfTheFile);
            EXPECT_EQ(MenuTexts(kLocalStates), kStatesOfTheFile);
            EXPECT_NE(user.itemText(kPrompt).find("Varezev"), std::string::npos);
        });
        // The state has to be chosen before the tax menu is read, since that menu lists the taxes
        // of the chosen state.
        user.clickItem(kStateRadio).popup(kStates, "Pennsylvania").then([&] {
            ExpectLevel(kStateRadio, {kStates, kStateTaxes});
            EXPECT_EQ(Shown(kStates), "Pennsylvania");
            EXPECT_EQ(MenuTexts(kStateTaxes), Packed(c.pennsylvania));
            EXPECT_EQ(Shown(kStateTaxes), "");
            if (c.deduction) LookAt("state-tax");
        });
        user.clickItem(kLocalRadio).popup(kLocalStates, "Michigan").then([&] {
            ExpectLevel(kLocalRadio, {kLocalStates, kLocalities, kLocalTaxes});
            // A single disabled line stands in for an empty list, so the person sees why nothing
            // can be picked.
            EXPECT_EQ(MenuTexts(kLocalities), Texts{"No localities defined"});
            EXPECT_FALSE(IsMenuItemEnabled(MenuOfItem(kLocalities), 1));
        });
        user.clickItem(kCancel);
        Str255 title;
        // Opened with no current tax (id 0, level 0) and cancelled, so the 0 passed in comes back.
        EXPECT_EQ(RIVODADISUPPORT_GETRIVODADIID(0, 0, c.deduction, title), 0);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        // The picker has closed its window by the time it returns.
        EXPECT_EQ(user.describeScreen(), "no window on screen");
        // The menus are made for one opening only.
        for (SmallInt id = 14601; id <= 14606; ++id) EXPECT_EQ(GetMenuHandle(id), nullptr) << id;
    }
}

// The current tax is shown at its level; OK at once keeps it and names nothing.
TEST_F(TaxPicker, ShowsTheCurrentTaxAndKeepsItOnOK) {
    struct Case {
        LongInt id;
        // Level 1 opens the picker on the federal taxes, 2 on the state taxes and 3 on the local
        // ones (see LocalTaxPicker). Level 0 opens it on the federal level with nothing marked,
        // whatever the id.
        LongInt level;
        bool deduction;
        DialogItemIndex radio;
        std::vector<std::pair<DialogItemIndex, std::string>> shown;
    };
    const Case cases[] = {
        {1, 1, true, kFederalRadio, {{kFederalTaxes, "Federal Income Tax"}}},
        {4, 1, false, kFederalRadio, {{kFederalTaxes, "Federal Unemployment (FUTA)"}}},
        {3903, 2, true, kStateRadio, {{kStates, "Pennsylvania"}, {kStateTaxes, "Pennsylvania Employee UC"}}},
        {2302, 2, false, kStateRadio, {{kStates, "Michigan"}, {kStateTaxes, "Michigan Unemployment Insurance"}}},
        // An employer-only tax on a deduction: its level, nothing marked.
        {4, 1, true, kFederalRadio, {{kFederalTaxes, ""}}},
        // No level: nothing preselected.
        {3901, 0, true, kFederalRadio, {{kFederalTaxes, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        user.clear();
        user.waitDialog(kPicker)
            .then([&] {
                EXPECT_EQ(platform::DialogItemValue(Front(), c.radio), 1);
                for (const auto& [item, text] : c.shown) EXPECT_EQ(Shown(item), text) << "pop-up " << item;
            })
            .clickItem(kOK);
        Str255 title;
        // The id comes back even where no pop-up could show it: 4 on a deduction and 3901 at level
        // 0 both survive an OK.
        EXPECT_EQ(RIVODADISUPPORT_GETRIVODADIID(c.id, c.level, c.deduction, title), Packed(c.id));
        // An empty title tells the caller that the person touched nothing. Clicking the current
        // level's radio is enough to get the name as well, as a case of the next test shows.
        EXPECT_EQ(title.utf8(), "");
        EXPECT_TRUE(user.finished()) << user.describeScreen();
    }
}

// The tax chosen comes back with its name: the name of the tax taken, even
// when another level's tax was chosen on the way.
TEST_F(TaxPicker, HandsBackTheChosenTaxAndItsName) {
    struct Case {
        const char* what;
        LongInt currentID;
        LongInt level;
        bool deduction;
        // Queues the person's choices between the opening of the dialog and the final OK. It runs
        // before the picker is called, so it can only add steps and not look at the screen itself.
        std::function<void(ScriptedUser&)> steps;
        LongInt id;
        const char* title;
    };
    const Case cases[] = {
        {"federal", 0, 0, true, [](ScriptedUser& u) { u.popup(kFederalTaxes, "Medicare"); }, 3, "Medicare"},
        {"state deduction", -1, 0, true,
         [](ScriptedUser& u) {
             // The order matters: choosing the state fills the tax pop-up from which the next step
             // picks.
             u.clickItem(kStateRadio).popup(kStates, "Pennsylvania").popup(kStateTaxes, "Pennsylvania Employee UC");
         },
         3903, "Pennsylvania Employee UC"},
        {"state contribution", 4, 1, false,
         [](ScriptedUser& u) {
             u.clickItem(kStateRadio).popup(kStates, "Michigan").popup(kStateTaxes, "Michigan Unemployment Insurance");
         },
         2302, "Michigan Unemployment Insurance"},
        {"from a state tax to a federal one", 3901, 2, true,
         [](ScriptedUser& u) { u.clickItem(kFederalRadio).popup(kFederalTaxes, "Federal Income Tax"); }, 1,
         "Federal Income Tax"},
        {"back to the federal level", 0, 0, true,
         [](ScriptedUser& u) {
             // Medicare is chosen first, then a state tax. The radio click at the end picks no
             // tax, yet 3 comes back: the federal level keeps its choice while another level is
             // shown.
             u.popup(kFederalTaxes, "Medicare").clickItem(kStateRadio).popup(kStates, "Pennsylvania");
             u.popup(kStateTaxes, "Pennsylvania Income Tax").clickItem(kFederalRadio);
         },
         3, "Medicare"},
        {"the current state's level touched", 3901, 2, true, [](ScriptedUser& u) { u.clickItem(kStateRadio); },
         3901, "Pennsylvania Income Tax"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        user.clear();
        user.waitDialog(kPicker);
        c.steps(user);
        user.clickItem(kOK);
        Str255 title;
        EXPECT_EQ(RIVODADISUPPORT_GETRIVODADIID(c.currentID, c.level, c.deduction, title), Packed(c.id));
        EXPECT_EQ(title.utf8(), Packed(c.title));
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        // A complete choice is accepted without any alert.
        EXPECT_EQ(newAlerts(), 0u);
    }
}

TEST_F(TaxPicker, CancelKeepsTheCurrentTax) {
    for (const char* how : {"button", "escape"}) {
        SCOPED_TRACE(how);
        user.clear();
        // A full choice is made before leaving, so the test shows that a valid new tax
        // (Colorado's, id 601) is dropped and 3901 stays.
        user.waitDialog(kPicker).clickItem(kStateRadio).popup(kStates, "Colorado");
        user.popup(kStateTaxes, "Colorado Income Tax");
        if (std::string(how) == "button")
            user.clickItem(kCancel);
        else
            user.key("escape");
        // Filled in beforehand to show that the picker empties the title even when it is
        // cancelled.
        Str255 title("Old title");
        EXPECT_EQ(RIVODADISUPPORT_GETRIVODADIID(3901, 2, true, title), 3901);
        EXPECT_EQ(title.utf8(), "");
        EXPECT_TRUE(user.finished()) << user.describeScreen();
    }
}

// Another state without a tax chosen: OK says what is missing and the dialog
// stays, showing the program's name again.
TEST_F(TaxPicker, OKWithoutATaxBelowTheLevelIsRefused) {
    // The picker opens on 3901, a Pennsylvania tax, so it is already at the state level. Moving to
    // Colorado drops that tax, and OK then finds a state without a tax.
    user.waitDialog(kPicker).popup(kStates, "Colorado").clickItem(kOK).alertButton(1);
    user.expectDialog(kPicker).then([&] {
        EXPECT_NE(user.itemText(kPrompt).find("Varezev"), std::string::npos);
        EXPECT_EQ(Shown(kStateTaxes), "");
    });
    user.popup(kStateTaxes, "Colorado Income Tax").clickItem(kOK);
    Str255 title;
    EXPECT_EQ(RIVODADISUPPORT_GETRIVODADIID(3901, 2, true, title), 601);
    EXPECT_EQ(title.utf8(), "Colorado Income Tax");
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    // One alert for the first OK and none for the second. The assertion also guards the look at
    // the last alert below.
    ASSERT_EQ(newAlerts(), 1u);
    EXPECT_EQ(Packed(user.lastAlert()->alertID), utilities::kMessageAlert);
    EXPECT_EQ(Packed(user.lastAlert()->kind), kAlertStopAlert);
    EXPECT_EQ(user.lastAlert()->texts.front(), kSelectAllText);
}

// Tables that are not loaded: the person is told, no dialog opens, and the
// item keeps its tax.
TEST_F(TaxPicker, InvalidTablesKeepTheCurrentTax) {
    RIVODADISUPPORT_G_RIVODADIVALID = false;
    // Besides real taxes, 0 and -1 must come back unchanged too: the picker returns what it was
    // given rather than one fixed value for none.
    for (LongInt id : {3901, 1, 0, -1}) {
        SCOPED_TRACE(id);
        user.clear();
        // The script answers an alert and waits for no dialog. Had the picker opened, nothing here
        // would close it.
        user.alertButton(1);
        Str255 title("Old title");
        EXPECT_EQ(RIVODADISUPPORT_GETRIVODADIID(id, 2, true, title), id);
        EXPECT_EQ(title.utf8(), "");
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(user.describeScreen(), "no window on screen");
        ASSERT_NE(user.lastAlert(), nullptr);
        EXPECT_EQ(Packed(user.lastAlert()->alertID), utilities::kMessageAlert);
        EXPECT_EQ(Packed(user.lastAlert()->kind), kAlertStopAlert);
        EXPECT_EQ(user.lastAlert()->texts.front(), kInvalidText);
    }
}

// ---- Local taxes (a small file with localities) -------------------------------------

class LocalTaxPicker : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        RIVODADISUPPORT_RESETMENUGLOBALS();
        taxtest::TaxFileBuilder b;
        // The numbers link the records: after the name comes the location's own number, then that
        // of the location above it. Dayton (1362) lies under Ohio (136), and Ohio under Federal
        // (2).
        b.location(128, "United States", 1, 0, 2);
        b.location(129, "Federal", 2, 1, 2);
        b.location(130, "Ohio", 136, 2, 38);
        // Dayton is written before Columbus, yet the tests expect Columbus first in the menu, so
        // the order of the records is not the order shown.
        b.location(131, "Dayton", 1362, 136, 38);
        b.location(132, "Columbus", 1361, 136, 38);
        // A state with no locality below it, for the test that moves there from Ohio.
        b.location(133, "Alabama", 101, 2, 3);
        // After the record number come the tax's id, its name and the number of the location it
        // belongs to: 3620 is tied to 1362, Dayton.
        b.baseTax(128, 1, "Federal Income Tax", 2, false);
        b.baseTax(129, 3600, "Ohio Income Tax", 136, false);
        b.baseTax(130, 3610, "Columbus City Tax", 1361, false);
        // Shares locality 1361 with the tax above, but its extra arguments put it on the
        // employer's side: the tests expect it for contributions and not for deductions.
        b.baseTax(131, 3611, "Columbus Employer Tax", 1361, false, 0, 0, 2);
        b.baseTax(132, 3620, "Dayton City Tax", 1362, false);
        b.settings(2026, 1);
        FSSpec spec = taxtest::Spec(taxtest::Folder("Tax Tables"), "Zeruvu Rivodadi.tax");
        b.write(spec);
        ASSERT_EQ(RBInitRivodadi(nullptr, &spec), noErr);
        // Set by hand after the file has opened, because the picker refuses to open while this
        // flag is false.
        RIVODADISUPPORT_G_RIVODADIVALID = true;
    }
    // The tables are closed before the base fixture clears up, and the global flag is put back so
    // that later tests do not take them as loaded.
    void TearDown() override {
        RBCloseRivodadi();
        RIVODADISUPPORT_G_RIVODADIVALID = false;
        ScratchHome::TearDown();
    }
    ScriptedUser& user = ScriptedUser::Get();
};

TEST_F(LocalTaxPicker, ShowsTheCurrentLocalTax) {
    user.waitDialog(kPicker).then([&] {
        ExpectLevel(kLocalRadio, {kLocalStates, kLocalities, kLocalTaxes});
        // The caller passes just id 3620 and level 3. The picker finds the rest from the file: the
        // tax belongs to Dayton, and Dayton to Ohio.
        EXPECT_EQ(Shown(kLocalStates), "Ohio");
        EXPECT_EQ(MenuTexts(kLocalities), (Texts{"Columbus", "Dayton"}));
        EXPECT_EQ(Shown(kLocalities), "Dayton");
        EXPECT_EQ(Shown(kLocalTaxes), "Dayton City Tax (display)");
        LookAt("local-tax");
    });
    user.clickItem(kOK);
    Str255 title;
    EXPECT_EQ(RIVODADISUPPORT_GETRIVODADIID(3620, 3, true, title), 3620);
    EXPECT_EQ(title.utf8(), "");
    EXPECT_TRUE(user.finished()) << user.describeScreen();
}

TEST_F(LocalTaxPicker, ChoosesALocalityAndItsTax) {
    struct Case {
        bool deduction;
        Texts columbus;
        Texts dayton;
        LongInt id;
    };
    const Case cases[] = {
        {true, {"Columbus City Tax (display)"}, {"Dayton City Tax (display)"}, 3610},
        {false, {"Columbus Employer Tax (display)"}, {"Nothing available"}, 3611},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deduction ? "deduction" : "employer contribution");
        user.clear();
        user.waitDialog(kPicker).clickItem(kLocalRadio).popup(kLocalStates, "Ohio").popup(kLocalities, "Dayton");
        user.then([&] {
            EXPECT_EQ(MenuTexts(kLocalTaxes), Packed(c.dayton));
            // Dayton's one tax is a deduction. For contributions the menu holds a disabled line
            // instead, so the first item is enabled exactly when deductions are edited.
            EXPECT_EQ(IsMenuItemEnabled(MenuOfItem(kLocalTaxes), 1), Packed(c.deduction));
        });
        // Moving to Columbus must refill the tax menu. Dayton was chosen first so that a menu left
        // as it was would show.
        user.popup(kLocalities, "Columbus").then([&] { EXPECT_EQ(MenuTexts(kLocalTaxes), Packed(c.columbus)); });
        user.popup(kLocalTaxes, 1).clickItem(kOK);
        Str255 title;
        // Starts from a federal tax, so the local id returned can come only from the steps above.
        EXPECT_EQ(RIVODADISUPPORT_GETRIVODADIID(1, 1, c.deduction, title), Packed(c.id));
        // The title is the text shown in the menu, with its "(display)" ending, not the plain name
        // given to the builder.
        EXPECT_EQ(title.utf8(), c.columbus.front());
        EXPECT_TRUE(user.finished()) << user.describeScreen();
    }
}

// Another state forgets the locality and its tax: OK is refused until a new
// one is chosen, and a state without localities offers none.
TEST_F(LocalTaxPicker, AnotherStateForgetsTheLocalTax) {
    user.waitDialog(kPicker).popup(kLocalStates, "Alabama").then([&] {
        EXPECT_EQ(MenuTexts(kLocalities), Texts{"No localities defined"});
        // Without a locality the tax menu is empty. The line "Nothing available" appears instead
        // when a chosen locality has no tax for the side edited.
        EXPECT_TRUE(MenuTexts(kLocalTaxes).empty());
    });
    user.clickItem(kOK).alertButton(1).popup(kLocalStates, "Ohio").then([&] {
        // Going back to Ohio does not bring Dayton back, although it was the locality shown at
        // opening.
        EXPECT_EQ(Shown(kLocalities), "");
        EXPECT_TRUE(MenuTexts(kLocalTaxes).empty());
    });
    user.clickItem(kOK).alertButton(1).popup(kLocalities, "Columbus").popup(kLocalTaxes, 1).clickItem(kOK);
    Str255 title;
    EXPECT_EQ(RIVODADISUPPORT_GETRIVODADIID(3620, 3, true, title), 3610);
    EXPECT_EQ(title.utf8(), "Columbus City Tax (display)");
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    // One alert for each refused OK: under Alabama, which has no locality to choose, and under
    // Ohio before a locality was chosen.
    EXPECT_EQ(platform::ShownAlerts().size(), 2u);
}

}  // namespace
