// The liability register window played by the scripted user: the rows it
// shows and where it opens, the scroll range, choosing a register, selecting
// a line, scrolling (which drops the selection), editing and deleting the
// selected row, and the access check of the File menu item.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainMenus.h"
#include "ledgers/LiabilityRegs.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/ledgers/LedgerFixture.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"
#include "ui/MyIconUtils.h"

namespace {

using namespace ledgertest;

constexpr SmallInt kDialog = 9300;
enum : DialogItemIndex { kPopup = 2, kDelete = 4, kEdit = 5, kEnterPayment = 6, kNewRegister = 7, kDone = 8, kScroll = 15 };
constexpr SmallInt kCommandBase = 9300;

class LiabilityRegisterWindow : public LedgerFixtureOf<ScratchHome> {
protected:
    platform::ScriptedUser& user = platform::ScriptedUser::Get();

    void TearDown() override {
        user.clear();
        GLOBALVARIABLES_THESECURITY = SecurityRec{};
        LedgerFixtureOf<ScratchHome>::TearDown();
    }

    // A register of n rows: accruals "Row 1" ... of 100.00 each, a day apart.
    static std::vector<LiabilityRegister> Rows(int n) {
        std::vector<LiabilityRegister> rows;
        for (int i = 1; i <= n; ++i)
            rows.push_back(Row(1000 + i, Day(2026, 1, 1) + LongWord(i) * 86400, 10000, false,
                               ("Row " + std::to_string(i)).c_str()));
        EXPECT_TRUE(liabilityregs::Rebalance(rows, 0));
        return rows;
    }
    void writeRegisters(int longRows, int shortRows) {
        writeLiability("Federal Withholding", 2, 0, Rows(longRows));
        writeLiability("Medicare", 2, 1, Rows(shortRows));
        LIABILITYREGS_DOWNLOADLIABREGS();
        ASSERT_EQ(listed().size(), 2u);
    }
    // Each step runs when the one before it is done, so that it can name
    // points of the window on screen; the window is then closed with Done.
    using Step = std::function<void()>;
    void next(std::shared_ptr<std::vector<Step>> steps, std::size_t i) {
        if (i < steps->size())
            user.then([this, steps, i] {
                (*steps)[i]();
                next(steps, i + 1);
            });
    }
    void withWindow(std::vector<Step> steps) {
        steps.push_back([this] { user.clickItem(kDone); });
        user.waitDialog(kDialog);
        next(std::make_shared<std::vector<Step>>(std::move(steps)), 0);
        LIABILITYREGS_OPENLIABREGISTER();
        EXPECT_TRUE(user.finished()) << user.describeScreen();
    }

    static WindowPtr window() { return platform::ScriptedUser::Get().frontWindow(); }
    static DialogPtr dialog() { return GetDialogFromWindow(window()); }
    static ControlHandle scrollBar() {
        const Rect place = platform::DialogItemRect(dialog(), kScroll);
        for (ControlHandle c : platform::ControlsOf(window())) {
            Rect r{};
            GetControlBounds(c, &r);
            if (r.top == place.top && r.left == place.left && r.bottom == place.bottom) return c;
        }
        return nullptr;
    }
    static int scrollBarNumber() {
        const std::vector<ControlHandle> all = platform::ControlsOf(window());
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i] == scrollBar()) return int(i) + 1;
        return 0;
    }
    static bool drew(const std::string& text) {
        for (const platform::DrawOp& op : platform::DrawOps(GetDialogPort(dialog())))
            if (op.op == "Text" && op.text == text) return true;
        return false;
    }
    static void clearDrawn() { platform::ClearDrawOps(GetDialogPort(dialog())); }
    static Point global(Point local) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(window());
        LocalToGlobal(&local);
        SetPort(saved);
        return local;
    }
    // The middle of line n (1-15) of the list.
    static Point linePoint(SmallInt n) { return global(Point{SmallInt(93 + 15 * (n - 1) + 7), 150}); }
    static Point iconPoint(DialogItemIndex item) {
        const Rect r = MYICONUTILS_GETICONLOCATION(SmallInt(kCommandBase + item));
        return global(Point{SmallInt((r.top + r.bottom) / 2), SmallInt((r.left + r.right) / 2)});
    }
    static bool enabled(DialogItemIndex item) {
        CustomIconHndl icon = myiconutils::FindIcon(SmallInt(kCommandBase + item));
        return icon && (**icon).enabled;
    }
};

// ---- Opening and the rows ---------------------------------------------------------------------

// A long register opens scrolled to its end with its last fifteen rows; a
// short one has nothing to scroll; choosing it drops the selection.
TEST_F(LiabilityRegisterWindow, OpensAtTheEndOfTheRegisterAndFollowsThePopup) {
    writeRegisters(40, 14);
    const std::string png = testsupport::ScreensFolder("ledgers") + "/liability-register.png";
    withWindow({
        [] {
            ControlHandle bar = scrollBar();
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(GetControlMaximum(bar), 26);
            EXPECT_EQ(GetControlValue(bar), 26);
            EXPECT_TRUE(drew("Row 27"));
            EXPECT_TRUE(drew("Row 40"));
            EXPECT_FALSE(drew("Row 26"));
            EXPECT_TRUE(drew("4,000.00")) << "the last balance";
            EXPECT_TRUE(drew("1027")) << "the check number";
            EXPECT_FALSE(enabled(kEdit));
            EXPECT_FALSE(enabled(kDelete));
            EXPECT_TRUE(enabled(kEnterPayment));
        },
        [&] { user.clickAt(linePoint(2)).screenshot(png); },
        [] {
            EXPECT_TRUE(enabled(kEdit));
            clearDrawn();
        },
        [&] { user.popup(kPopup, 2); },
        [] {
            EXPECT_EQ(GetControlMaximum(scrollBar()), 0);
            EXPECT_EQ(GetControlValue(scrollBar()), 0);
            EXPECT_TRUE(drew("Row 1"));
            EXPECT_TRUE(drew("Row 14"));
            EXPECT_FALSE(enabled(kEdit)) << "another register drops the selection";
        },
    });
    EXPECT_TRUE(std::ifstream(png).good());
}

// Without registers the list is empty and only "New Register" is offered.
TEST_F(LiabilityRegisterWindow, WithoutRegistersOnlyNewRegisterIsOffered) {
    LIABILITYREGS_DOWNLOADLIABREGS();
    withWindow({
        [] {
            EXPECT_FALSE(enabled(kEnterPayment));
            EXPECT_FALSE(enabled(kEdit));
            EXPECT_TRUE(enabled(kNewRegister));
            EXPECT_EQ(GetControlMaximum(scrollBar()), 0);
        },
        [&] { user.clickAt(linePoint(1)); },
        [] { EXPECT_FALSE(enabled(kEdit)) << "a line without a row is no selection"; },
    });
}


// A register owing more than 21,474,836.47 shows each running balance whole,
// and deleting a row rebalances the rows after it in 64 bits.
TEST_F(LiabilityRegisterWindow, BalancesBeyondThirtyTwoBitsAreShownWhole) {
    std::vector<LiabilityRegister> rows;
    for (int i = 1; i <= 3; ++i)
        rows.push_back(Row(1000 + i, Day(2026, 1, 1) + LongWord(i) * 86400, 1500000000, false,
                           ("Run " + std::to_string(i)).c_str()));
    ASSERT_TRUE(liabilityregs::Rebalance(rows, 0));
    writeLiability("Federal Withholding", 2, 0, rows);
    LIABILITYREGS_DOWNLOADLIABREGS();
    withWindow({
        [] {
            EXPECT_TRUE(drew("15,000,000.00"));
            EXPECT_TRUE(drew("30,000,000.00"));
            EXPECT_TRUE(drew("45,000,000.00")) << "the balance owed";
        },
        [&] { user.clickAt(linePoint(1)); },
        [&] {
            clearDrawn();
            user.clickAt(iconPoint(kDelete)).alertButton(1);
        },
        [] {
            EXPECT_TRUE(drew("15,000,000.00"));
            EXPECT_TRUE(drew("30,000,000.00"));
            EXPECT_FALSE(drew("45,000,000.00"));
        },
    });
    EXPECT_EQ(LIABILITYREGS_GETLIABBALANCE(Str255("Federal Withholding")), int64_t(3000000000));
    EXPECT_TRUE(LiabilityBalancesHold(readLiability("Federal Withholding")));
}
// ---- Selection, scrolling, Edit and Delete ----------------------------------------------------------

// Every way of scrolling drops the selection, so "Edit" and "Delete" never
// act on a row the line no longer shows.
TEST_F(LiabilityRegisterWindow, ScrollingDropsTheSelection) {
    writeRegisters(40, 3);
    struct Case {
        const char* what;
        ControlPartCode part;  // 0: the thumb is dragged
        SmallInt value;        // the scroll value afterwards
    };
    const Case cases[] = {
        {"up arrow", kControlUpButtonPart, 25},
        {"page up", kControlPageUpPart, 16},
        {"thumb", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        withWindow({
            [&] { user.clickAt(linePoint(5)); },
            [&] {
                EXPECT_TRUE(enabled(kEdit));
                EXPECT_TRUE(enabled(kDelete));
                const int bar = scrollBarNumber();
                ASSERT_GT(bar, 0);
                if (c.part != 0)
                    user.clickControl(bar, c.part);
                else
                    user.dragControl(bar, Point{60, 466});
            },
            [&] {
                EXPECT_EQ(GetControlValue(scrollBar()), c.value);
                EXPECT_FALSE(enabled(kEdit));
                EXPECT_FALSE(enabled(kDelete));
            },
        });
    }
}

// "Delete" asks first and takes out the row the selected line shows, after
// any scrolling; the balances follow and the scroll range shrinks.
TEST_F(LiabilityRegisterWindow, DeleteTakesOutTheSelectedRow) {
    writeRegisters(16, 3);
    struct Case {
        const char* what;
        DialogItemIndex answer;
        std::size_t rowsLeft;
    };
    for (const Case& c : {Case{"declined", 2, 16}, Case{"confirmed", 1, 15}}) {
        SCOPED_TRACE(c.what);
        withWindow({
            // Scrolled to 2, line 3 shows row 5.
            [] { EXPECT_EQ(GetControlValue(scrollBar()), 2); },
            [&] { user.clickAt(linePoint(3)); },
            [&] { user.clickAt(iconPoint(kDelete)).alertButton(c.answer); },
            [&c] {
                EXPECT_EQ(GetControlMaximum(scrollBar()), c.rowsLeft == 16 ? 2 : 1);
                EXPECT_EQ(enabled(kEdit), c.rowsLeft == 16) << "a declined delete keeps the selection";
            },
        });
        const std::vector<LiabilityRegister> rows = readLiability("Federal Withholding");
        ASSERT_EQ(rows.size(), c.rowsLeft);
        EXPECT_TRUE(LiabilityBalancesHold(rows));
        bool row5 = false;
        for (const LiabilityRegister& r : rows) row5 = row5 || Str255(r.description) == Str255("Row 5");
        EXPECT_EQ(row5, c.rowsLeft == 16);
    }
}

// "Edit" opens the entry dialog on the row the selected line shows.
TEST_F(LiabilityRegisterWindow, EditOpensTheSelectedRow) {
    writeRegisters(20, 3);
    withWindow({
        [&] { user.clickAt(linePoint(4)); },  // scrolled to 6: row 10
        [&] { user.clickAt(iconPoint(kEdit)).waitDialog(kLiabilityEntryDialog).expectItemText(10, "Row 10").clickItem(2); },
    });
    EXPECT_EQ(readLiability("Federal Withholding").size(), 20u);
}

// "Enter Payment" records a payment of the register's balance at the end
// of it; the scroll range grows by the new row.
TEST_F(LiabilityRegisterWindow, EnterPaymentAddsARowAndTheRangeFollows) {
    writeRegisters(16, 3);
    withWindow({
        [&] {
            user.clickAt(iconPoint(kEnterPayment)).waitDialog(kLiabilityEntryDialog);
            user.key("tab").key("tab").type("Federal deposit").clickItem(1);
        },
        [] { EXPECT_EQ(GetControlMaximum(scrollBar()), 3); },
    });
    const std::vector<LiabilityRegister> rows = readLiability("Federal Withholding");
    ASSERT_EQ(rows.size(), 17u);
    EXPECT_EQ(Str255(rows.back().description), Str255("Federal deposit"));
    EXPECT_EQ(rows.back().amount, 160000);
    EXPECT_EQ(rows.back().balance, 0);
    EXPECT_TRUE(LiabilityBalancesHold(rows));
}

// ---- Access ---------------------------------------------------------------------------------------

// A signed-in user without access to the Liabilities tab is turned away from
// the window by the File menu item as the tab turns him away; with the
// access, the window opens.
TEST_F(LiabilityRegisterWindow, TheFileMenuItemAppliesTheLiabilitiesTabsAccessCheck) {
    writeRegisters(3, 3);
    GLOBALVARIABLES_THESECURITY.signedIn = true;
    GLOBALVARIABLES_THESECURITY.accessBits = 0x6;  // employees and reports, not liabilities
    const std::size_t before = platform::ShownAlerts().size();
    user.alertButton(1);
    HandleFileMenuCommand(7);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_EQ(platform::ShownAlerts().size(), before + 1);
    EXPECT_EQ(platform::ShownAlerts().back().texts.at(0), "You don't have security access to this feature.");

    GLOBALVARIABLES_THESECURITY.accessBits = 0x8;
    user.waitDialog(kDialog).clickItem(kDone);
    HandleFileMenuCommand(7);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(platform::ShownAlerts().size(), before + 1);
}

}  // namespace
