// The check register window: the scratch copy and the balances, opening at
// the newest entries, what the list draws, selection and double clicks,
// scrolling, two-line mode, growing, and the remembered window size.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/MainMenus.h"
#include "app/NewPrefsStorage.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "storage/PayrollVariables.h"
#include "tests/support/Screens.h"
#include "ui/MyIconUtils.h"
#include "tests/ledgers/RegisterWindowFixture.h"
#include "tests/support/Packed.h"

namespace {

using namespace registerwindowtest;

class RegisterWindow : public RegisterWindowFixture {
protected:
    void SetUp() override {
        RegisterWindowFixture::SetUp();
        V9REGISTERS_INITCRITERIA();
    }
    // Opens the window, plays the steps that steps() gives, then closes it with Done.
    void withWindow(const std::function<void()>& steps) {
        steps();
        user.clickItem(v9registers::kDoneItem);
        ViewRegister();
        EXPECT_TRUE(user.finished()) << user.describeScreen();
    }
    // The same with one look at the window once it is drawn.
    void lookAtWindow(const std::function<void()>& look) {
        withWindow([&] { user.then(look); });
    }
    void putWindowSize(SmallInt height, SmallInt width) {
        newprefs::PayDefaultsFork fork;
        ASSERT_TRUE(fork.ok());
        const SmallInt size[2] = {height, width};
        ASSERT_EQ(newprefs::PutResource(FourCC("Wsze"), 128, "Register", size, sizeof size, "WSizeHndl"), noErr);
    }
};

// ---- Scratch copy and balances ---------------------------------------------------------

// Each view option keeps exactly its entries in the scratch copy, in register
// order and marked with their byte positions; the balances always cover the
// whole register, and a void entry counts in none of them.
TEST_F(RegisterWindow, TheScratchCopyHoldsWhatTheOptionsShowAndTheBalancesCoverEverything) {
    const std::vector<V9Register> register_ = writeSample();
    struct Case {
        const char* what;
        void (*set)(IncludeCriteria&);
        std::vector<int> shown;
    };
    const Case cases[] = {
        {"everything", [](IncludeCriteria&) {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {"deposits hidden", [](IncludeCriteria& c) { c.hideDeposits = true; }, {1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13}},
        {"cleared hidden", [](IncludeCriteria& c) { c.hideCleared = true; }, {2, 3, 4, 5, 8, 9, 11, 12, 13}},
        {"uncleared hidden", [](IncludeCriteria& c) { c.hideUncleared = true; }, {0, 1, 6, 7, 10}},
        {"paychecks hidden", [](IncludeCriteria& c) { c.hidePaychecks = true; }, {0, 2, 4, 5, 7, 8, 10, 12}},
        {"withdrawals hidden", [](IncludeCriteria& c) { c.hideWithdrawals = true; },
         {0, 1, 3, 5, 6, 9, 10, 11, 12, 13}},
        {"voids only", [](IncludeCriteria& c) { c.voidsOnly = true; }, {kVoidCheck}},
        {"cleared deposits only",
         [](IncludeCriteria& c) {
             c.hideUncleared = true;
             c.hidePaychecks = c.hideWithdrawals = true;
         },
         {0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        V9REGISTERS_INITCRITERIA();
        c.set(RECONCILER_REGCRITERIA);
        V9REGISTERS_CREATESCRATCHREGISTER();
        EXPECT_EQ(scratchIndexes(), c.shown);
        EXPECT_EQ(V9REGISTERS_ENTRIESINSCRATCH(), LongInt(c.shown.size()));
        const std::vector<V9Register> copy = scratch();
        for (std::size_t i = 0; i < copy.size() && i < c.shown.size(); ++i) {
            V9Register expected = register_[std::size_t(c.shown[i])];
            expected.reserved280 = copy[i].reserved280;
            EXPECT_EQ(std::memcmp(&expected, &copy[i], sizeof expected), 0) << "scratch entry " << i;
        }
        EXPECT_EQ(RECONCILER_MAINFULLBALANCE, kFull);
        EXPECT_EQ(RECONCILER_MAINCLRBALANCE, kCleared);
    }
    // The register itself is only read.
    EXPECT_EQ(rawBytes("Check Register").size(), register_.size() * sizeof(V9Register));
}

TEST_F(RegisterWindow, AMissingRegisterGivesAnEmptyListAndNoBalance) {
    writeSample();
    V9REGISTERS_CREATESCRATCHREGISTER();
    TheDefaults().fileNames[kFileRegister] = PStr<33>("Gone Register");
    V9REGISTERS_CREATESCRATCHREGISTER();
    EXPECT_TRUE(scratchExists());
    EXPECT_EQ(V9REGISTERS_ENTRIESINSCRATCH(), 0);
    EXPECT_EQ(RECONCILER_MAINFULLBALANCE, 0);
    EXPECT_EQ(RECONCILER_MAINCLRBALANCE, 0);
    V9REGISTERS_DOWNLOADREGISTER();
    EXPECT_EQ(RECONCILER_FIRSTREGVIEW, nullptr);
}

// ---- Opening and drawing ----------------------------------------------------------------

// A register longer than a page opens on its last page; a short one at 0 with
// nothing to scroll. Closing removes the scratch copy and remembers the size
// and the criteria in "Pay Defaults".
TEST_F(RegisterWindow, OpensOnTheNewestEntries) {
    struct Case {
        std::size_t entries;
        LongInt maximum;
        std::vector<LongInt> firstShown;  // the first three rows
    };
    const Case cases[] = {{3, 0, {0, 101, -111}}, {kSampleSize, 2, {-111, 102, -112}}};
    // The File menu's Quit is off while the window runs.
    MenuRef file = NewMenu(kFileMenu, Str255("File"));
    for (SmallInt i = 1; i <= kQuitItem; ++i) AppendMenu(file, Str255("Item"));
    InsertMenu(file, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        std::vector<V9Register> e = Sample();
        e.resize(c.entries);
        writeRegister(e);
        lookAtWindow([&] {
            EXPECT_FALSE(IsMenuItemEnabled(file, kQuitItem));
            EXPECT_EQ(v9registers::ScrollMaximum(), c.maximum);
            EXPECT_EQ(v9registers::FirstVisibleIndex(), c.maximum);
            EXPECT_EQ(GetControlValue(RECONCILER_REGISTERSCROLL), c.maximum);
            EXPECT_EQ(GetControlMaximum(RECONCILER_REGISTERSCROLL), c.maximum);
            const std::vector<LongInt> shown = shownNumbers();
            EXPECT_EQ(shown.size(), std::min<std::size_t>(c.entries, 12));
            EXPECT_EQ(std::vector<LongInt>(shown.begin(), shown.begin() + 3), c.firstShown);
            EXPECT_EQ(RECONCILER_REGLINESELECTED, 0);
            // With no row selected only the buttons that need none are on.
            for (DialogItemIndex item : {v9registers::kFindItem, v9registers::kVoidItem, v9registers::kEditEntryItem,
                                         v9registers::kDeleteEntryItem, v9registers::kReconcileItem,
                                         v9registers::kPrintItem}) {
                CustomIconHndl b = myiconutils::FindIcon(SmallInt(v9registers::kIconCommandBase + item));
                ASSERT_NE(b, nullptr) << item;
                const bool needsRow = item == v9registers::kVoidItem || item == v9registers::kEditEntryItem ||
                                      item == v9registers::kDeleteEntryItem;
                EXPECT_EQ((**b).enabled, !needsRow) << item;
            }
            EXPECT_EQ(platform::WindowTitleUtf8(v9registers::RegisterWindow()), "Check Register");
            EXPECT_TRUE(scratchExists());
        });
        EXPECT_FALSE(scratchExists());
        EXPECT_EQ(RECONCILER_REGISTERWINDOW, nullptr);
        EXPECT_TRUE(IsMenuItemEnabled(file, kQuitItem));
    }
    // Command-W closes it as well.
    user.key("cmd-w");
    ViewRegister();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(RECONCILER_REGISTERWINDOW, nullptr);
    EXPECT_TRUE(IsMenuItemEnabled(file, kQuitItem));
    DeleteMenu(kFileMenu);
    DisposeMenu(file);
    newprefs::PayDefaultsFork fork;
    ASSERT_TRUE(fork.ok());
    Handle size = Get1Resource(FourCC("Wsze"), 128);
    ASSERT_NE(size, nullptr);
    Str255 name;
    ResType type = 0;
    ResID id = 0;
    GetResInfo(size, &id, &type, name);
    EXPECT_EQ(name.utf8(), "Register");
    const auto* bytes = reinterpret_cast<const uint8_t*>(*size);
    EXPECT_EQ((bytes[0] << 8) | bytes[1], 393) << "height, stored big-endian";
    EXPECT_EQ((bytes[2] << 8) | bytes[3], 516) << "width";
    EXPECT_NE(Get1Resource(FourCC("Fpfs"), 128), nullptr);
    EXPECT_NE(Get1Resource(FourCC("Fpfs"), 129), nullptr);
}

// The list as drawn: the marks of entries without a number of their own,
// VOID in place of an amount, the cleared mark, the three balances; a
// picture of the window for a person to look at.
TEST_F(RegisterWindow, DrawsTheRowsAndTheBalances) {
    writeSample();
    lookAtWindow([&] {
        EXPECT_EQ(platform::WriteScreenPNG(testsupport::ScreensFolder("registers") + "/register-window.png"), noErr);
        for (const char* text : {"EFTPS", "Efiled", "VOID", "Service Fee", "Canada Post", "104", "106",
                                 "Current balance:", "Cleared balance:", "Uncleared balance:", "830.00", "1,285.00",
                                 "-455.00", "√", "Number", "Balance"})
            EXPECT_TRUE(drew(text)) << text;
        EXPECT_FALSE(drew("-5")) << "a negative number without marks shows no number";
        EXPECT_FALSE(drew("Opening Balance")) << "the first page is scrolled away";
        // The void check keeps the running balance of the entry before it.
        LongInt previous = 0;
        for (RegViewRec** r = RECONCILER_FIRSTREGVIEW; r; r = (**r).next) {
            if ((**r).number == 103) {
                EXPECT_EQ((**r).balance, previous);
                EXPECT_EQ((**r).payment, 7000);
            }
            previous = (**r).balance;
        }
        for (const platform::DrawOp& op : drawnTexts()) {
            if (op.text == "Interest") {
                EXPECT_TRUE(op.color.blue > op.color.red && op.color.blue > op.color.green) << "deposits are blue";
            }
            if (op.text == "Service Fee") {
                EXPECT_TRUE(op.color.red > op.color.blue && op.color.red > op.color.green) << "withdrawals are red";
            }
            if (op.text == "830.00" && op.from.v > RECONCILER_CHECKFRAME.top) {
                EXPECT_EQ(op.face & italic, 0) << "nothing hidden: running balances upright";
            }
        }
    });
}

// Hiding deposits changes no balance, and the running balances of the rows
// (which are those of the whole register) turn italic. A selection that no
// longer has an entry goes, with the buttons that act on it.
TEST_F(RegisterWindow, HidingDepositsKeepsTheBalancesAndItalicisesTheRunningBalances) {
    writeSample();
    const auto voidButtonEnabled = [] {
        CustomIconHndl b = myiconutils::FindIcon(v9registers::kIconCommandBase + v9registers::kVoidItem);
        return b && (**b).enabled;
    };
    withWindow([&] {
        user.then([&] {
            clearDrawn();
            v9registers::SelectRow(12);
            EXPECT_TRUE(voidButtonEnabled());
        });
        user.clickItem(v9registers::kShowDepositsItem).then([&] {
            EXPECT_EQ(RECONCILER_REGLINESELECTED, 0);
            EXPECT_FALSE(voidButtonEnabled());
            EXPECT_TRUE(RECONCILER_REGCRITERIA.hideDeposits);
            EXPECT_TRUE(RECONCILER_LIMITED());
            EXPECT_EQ(RECONCILER_MAINFULLBALANCE, kFull);
            EXPECT_EQ(RECONCILER_MAINCLRBALANCE, kCleared);
            EXPECT_FALSE(drew("Interest"));
            EXPECT_TRUE(drew("-455.00"));
            int italics = 0;
            for (const platform::DrawOp& op : drawnTexts())
                if (op.text == "830.00" && op.from.v > RECONCILER_CHECKFRAME.top) italics += (op.face & italic) != 0;
            EXPECT_EQ(italics, 1) << "the last row's running balance";
            platform::WriteScreenPNG(testsupport::ScreensFolder("registers") + "/register-deposits-hidden.png");
        });
    });
}

// ---- Selection and double clicks -------------------------------------------------------

// Two clicks on the same row within the double-click interval are a double
// click on that row's entry; clicks on different rows, or too far apart, or
// below the last entry never are.
TEST_F(RegisterWindow, DoubleClicksAreTwoQuickClicksOnTheSameRow) {
    std::vector<V9Register> e = Sample();
    e.resize(5);
    writeRegister(e);
    struct Click {
        long ticksBefore;
        SmallInt row;
        bool doubleClick;
        SmallInt selected;
    };
    struct Case {
        const char* what;
        std::vector<Click> clicks;
    };
    const Case cases[] = {
        {"quick on one row", {{100, 2, false, 2}, {10, 2, true, 2}}},
        {"slow on one row", {{100, 2, false, 2}, {31, 2, false, 2}}},
        {"quick on two rows", {{100, 2, false, 2}, {5, 3, false, 3}, {5, 2, false, 2}}},
        {"below the last entry", {{100, 7, false, 0}, {5, 7, false, 0}}},
        {"the title row selects nothing", {{100, 1, false, 1}, {5, 0, false, 1}}},
    };
    lookAtWindow([&] {
        ASSERT_EQ(RECONCILER_TICKSPERDOUBLE, 30u);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            v9registers::SelectRow(0);
            for (const Click& k : c.clicks) {
                platform::AdvanceClockForTesting(k.ticksBefore);
                Point p = rowPoint(k.row);
                if (k.row == 0) p.v = SmallInt(RECONCILER_CHECKFRAME.top + 5);
                EXPECT_EQ(V9REGISTERS_SELECTREGLINE(p), k.doubleClick) << "row " << k.row;
                EXPECT_EQ(RECONCILER_REGLINESELECTED, k.selected);
            }
        }
        // A selected row is the scratch entry below the first visible one.
        v9registers::SelectRow(3);
        EXPECT_EQ(V9REGISTERS_SELECTEDSCRATCHINDEX(), 2);
        v9registers::SelectRow(0);
        EXPECT_EQ(V9REGISTERS_SELECTEDSCRATCHINDEX(), -1);
    });
}

// A click on a row through the event loop selects it and turns on the
// buttons that act on an entry; the inverted row is drawn.
TEST_F(RegisterWindow, AClickOnARowSelectsIt) {
    writeSample();
    withWindow([&] {
        user.then([] { postClick(globalOf(rowPoint(4))); }).pause(1).then([&] {
            EXPECT_EQ(RECONCILER_REGLINESELECTED, 4);
            EXPECT_EQ(V9REGISTERS_SELECTEDSCRATCHINDEX(), 5);
            CustomIconHndl voidButton = myiconutils::FindIcon(v9registers::kIconCommandBase + v9registers::kVoidItem);
            ASSERT_NE(voidButton, nullptr);
            EXPECT_TRUE((**voidButton).enabled);
            bool inverted = false;
            const Rect row = v9registers::RowRect(4);
            for (const platform::DrawOp& op : platform::DrawOps(windowPort()))
                inverted |= op.op == "InvertRect" && EqualRect(&op.rect, &row);
            EXPECT_TRUE(inverted);
            platform::WriteScreenPNG(testsupport::ScreensFolder("registers") + "/register-selected.png");
        });
    });
}

// ---- Scrolling, two lines, growing ---------------------------------------------------------

TEST_F(RegisterWindow, TheScrollArrowsAndPagesStayWithinTheList) {
    std::vector<V9Register> e = Sample();
    for (int i = 0; i < 16; ++i) e.push_back(Entry(200 + i, Day(2026, 3, 1 + i), kPaperPaycheckFlags, 100, "More"));
    EXPECT_TRUE(newutils::Rebalance(e, 0));
    writeRegister(e);  // 30 entries, 12 rows a page: the maximum is 18
    struct Step {
        ControlPartCode part;
        LongInt top;
    };
    const Step steps[] = {
        {kControlDownButtonPart, 18}, {kControlUpButtonPart, 17}, {kControlPageUpPart, 6},
        {kControlPageUpPart, 0},      {kControlUpButtonPart, 0},  {kControlDownButtonPart, 1},
        {kControlPageDownPart, 12},   {kControlPageDownPart, 18}, {kControlPageDownPart, 18},
    };
    int scrollBar = 0;  // the scroll bar's number among the window's controls
    lookAtWindow([&] {
        for (const Step& s : steps) {
            V9REGISTERS_REGISTERSCROLLTEXT(RECONCILER_REGISTERSCROLL, s.part);
            EXPECT_EQ(v9registers::FirstVisibleIndex(), s.top) << "part " << s.part;
            EXPECT_EQ(GetControlValue(RECONCILER_REGISTERSCROLL), s.top);
            ASSERT_NE(RECONCILER_FIRSTREGVIEW, nullptr);
            EXPECT_EQ((**RECONCILER_FIRSTREGVIEW).number, Packed(e[std::size_t(s.top)].number));
        }
        const auto controls = platform::ControlsOf(v9registers::RegisterWindow());
        for (std::size_t i = 0; i < controls.size(); ++i)
            if (controls[i] == RECONCILER_REGISTERSCROLL) scrollBar = int(i) + 1;
    });
    ASSERT_GT(scrollBar, 0);
    // Dragging the thumb to the top shows the first entries.
    withWindow([&] {
        user.dragControl(scrollBar, Point{150, 500}).then([&] {
            EXPECT_EQ(v9registers::FirstVisibleIndex(), 0);
            ASSERT_NE(RECONCILER_FIRSTREGVIEW, nullptr);
            EXPECT_EQ((**RECONCILER_FIRSTREGVIEW).number, 0);
        });
    });
}

// A register longer than a scroll bar can count: the first visible entry and
// the selected one are full entry indexes, the bar shows them scaled.
TEST_F(RegisterWindow, IndexesBeyondWhatTheScrollBarHoldsStayWhole) {
    const Rect bounds{40, 40, 440, 560};
    WindowPtr w = NewCWindow(nullptr, &bounds, Str255("Test"), true, 0, kFirstWindowOfClass, false, 0);
    const Rect bar{10, 10, 150, 26};
    RECONCILER_REGISTERSCROLL = NewControl(w, &bar, Str255(), true, 0, 0, 0, scrollBarProc, 0);
    v9registers::SetScrollMaximum(50000);
    v9registers::SetTopRow(45000);
    EXPECT_EQ(v9registers::FirstVisibleIndex(), 45000);
    EXPECT_EQ(GetControlMaximum(RECONCILER_REGISTERSCROLL), 32767);
    EXPECT_EQ(GetControlValue(RECONCILER_REGISTERSCROLL), 45000 * 32767 / 50000);
    RECONCILER_REGLINESELECTED = 3;
    EXPECT_EQ(V9REGISTERS_SELECTEDSCRATCHINDEX(), 45002);
    SetControlValue(RECONCILER_REGISTERSCROLL, 32767);
    v9registers::TakeTopRowFromControl();
    EXPECT_EQ(v9registers::FirstVisibleIndex(), 50000);
    v9registers::SetScrollMaximum(100);
    EXPECT_EQ(v9registers::FirstVisibleIndex(), 100) << "held at the new maximum";
    EXPECT_EQ(GetControlValue(RECONCILER_REGISTERSCROLL), 100);
    DisposeControl(RECONCILER_REGISTERSCROLL);
    RECONCILER_REGISTERSCROLL = nullptr;
    DisposeWindow(w);
}

// Two lines per entry halve the rows of a page and come back to the same
// page; the memo is drawn under the description.
TEST_F(RegisterWindow, TwoLinesPerEntryShowTheMemos) {
    writeSample();
    withWindow([&] {
        user.clickItem(v9registers::kTwoLinesItem).then([&] {
            EXPECT_TRUE(RECONCILER_REGCRITERIA.twoLines);
            EXPECT_EQ(RECONCILER_LINESPERPAGE, 6);
            EXPECT_EQ(RECONCILER_PIXELSINALINE, 28);
            EXPECT_EQ(v9registers::ScrollMaximum(), kSampleSize - 6);
            EXPECT_EQ(shownNumbers().size(), 6u);
            platform::WriteScreenPNG(testsupport::ScreensFolder("registers") + "/register-two-lines.png");
        });
        user.clickItem(v9registers::kTwoLinesItem).then([&] {
            EXPECT_FALSE(RECONCILER_REGCRITERIA.twoLines);
            EXPECT_EQ(RECONCILER_LINESPERPAGE, 12);
            EXPECT_EQ(RECONCILER_PIXELSINALINE, 14);
        });
    });
    // The choice is kept for the next opening.
    V9REGISTERS_INITCRITERIA();
    V9REGISTERS_GETFINDERPREFS();
    EXPECT_FALSE(RECONCILER_REGCRITERIA.twoLines);
}

TEST_F(RegisterWindow, GrowingChangesOnlyTheHeightAndTheRowsFollow) {
    writeSample();
    withWindow([&] {
        user.growWindow(80, 70).then([&] {
            Rect r{};
            GetWindowPortBounds(v9registers::RegisterWindow(), &r);
            EXPECT_EQ(r.right - r.left, 516);
            EXPECT_EQ(r.bottom - r.top, 463);
            EXPECT_EQ(RECONCILER_LINESPERPAGE, (463 - 208) / 14 - 1);
            EXPECT_EQ(RECONCILER_CHECKFRAME.bottom, RECONCILER_CHECKFRAME.top + 14 + RECONCILER_LINESPERPAGE * 14);
            EXPECT_LE(RECONCILER_CHECKFRAME.bottom, r.bottom);
            EXPECT_EQ(RECONCILER_LITTLEGROWBOX.bottom, r.bottom);
            EXPECT_EQ(v9registers::ScrollMaximum(), 0);
            EXPECT_EQ(shownNumbers().size(), std::size_t(kSampleSize));
            platform::WriteScreenPNG(testsupport::ScreensFolder("registers") + "/register-grown.png");
        });
    });
}

// ---- Remembered size ---------------------------------------------------------------------

// The remembered size is used only when it fits the screen (768 x 1024 less
// the menu bar); the window is never made smaller than its minimum.
TEST_F(RegisterWindow, TheRememberedSizeIsUsedOnlyWhenItFitsTheScreen) {
    struct Case {
        SmallInt height, width;
        bool used;
        SmallInt wantHeight, wantWidth;
    };
    const Case cases[] = {
        {560, 516, true, 560, 516},
        {560, 5000, false, 560, 0},    // too wide: the width is dropped
        {740, 516, false, 0, 516},     // taller than the screen less 40
        {300, 400, true, 300, 400},    // fits; the window then keeps its minimum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        putWindowSize(c.height, c.width);
        SmallInt height = -1, width = -1;
        EXPECT_EQ(V9REGISTERS_RETRIEVEWSIZE(128, height, width), c.used);
        EXPECT_EQ(height, c.wantHeight);
        EXPECT_EQ(width, c.wantWidth);
    }
    SmallInt height = -1, width = -1;
    EXPECT_FALSE(V9REGISTERS_RETRIEVEWSIZE(129, height, width)) << "no such resource";
    EXPECT_EQ(height, 0);
    EXPECT_EQ(width, 0);

    writeSample();
    putWindowSize(600, 5000);
    lookAtWindow([&] {
        Rect r{};
        GetWindowPortBounds(v9registers::RegisterWindow(), &r);
        EXPECT_EQ(r.right - r.left, 516) << "a remembered width wider than the screen is ignored";
        EXPECT_EQ(r.bottom - r.top, 393);
    });
    putWindowSize(600, 516);
    lookAtWindow([&] {
        Rect r{};
        GetWindowPortBounds(v9registers::RegisterWindow(), &r);
        EXPECT_EQ(r.bottom - r.top, 600);
        EXPECT_EQ(RECONCILER_LINESPERPAGE, (600 - 208) / 14 - 1);
    });
}

// Balances beyond 32 bits: a register paid down to -30,000,000.00 and back
// over +25,000,000.00 keeps every running balance whole. What fits 32 bits
// is stored exactly as before (0 at offset 280); the window's rows, its
// three balances and their texts show the balances whole, never capped.
TEST_F(RegisterWindow, BalancesBeyondThirtyTwoBitsAreKeptAndShownWhole) {
    const LongInt cleared = LongInt(1) << kRegFlagCleared;
    std::vector<V9Register> e = {
        Entry(0, Day(2026, 1, 1), kOpeningBalanceFlags | cleared, 0, "Opening Balance"),
        Entry(101, Day(2026, 1, 9), kPaperPaycheckFlags | cleared, 2000000000, "Payroll one"),
        Entry(102, Day(2026, 1, 23), kPaperPaycheckFlags, 1000000000, "Payroll two"),
        Entry(kRegisterNoNumber, Day(2026, 2, 2), 0x002 | cleared, 2000000000, "Loan"),
        Entry(kRegisterNoNumber, Day(2026, 2, 3), 0x002, 2000000000, "Loan"),
        Entry(kRegisterNoNumber, Day(2026, 2, 4), 0x002, 2000000000, "Loan"),
        Entry(kRegisterNoNumber, Day(2026, 2, 5), 0x002, 1500000000, "Loan"),
    };
    ASSERT_TRUE(newutils::Rebalance(e, 0));
    const int64_t expected[] = {0, -2000000000, -3000000000, -1000000000, 1000000000, 3000000000, 4500000000};
    for (std::size_t i = 0; i < e.size(); ++i) {
        EXPECT_EQ(newutils::RunningBalance(e[i]), expected[i]) << "entry " << i;
        const bool fits = expected[i] >= INT32_MIN && expected[i] <= INT32_MAX;
        EXPECT_EQ(e[i].reserved280 == 0, fits) << "entry " << i << ": offset 280 is 0 while the balance fits";
        if (fits) { EXPECT_EQ(e[i].balance, LongInt(expected[i])) << "entry " << i; }
    }
    writeRegister(e);
    // Stored and read back, the balances are the same.
    const std::vector<V9Register> stored = readRegister();
    ASSERT_EQ(stored.size(), e.size());
    for (std::size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(newutils::RunningBalance(stored[i]), expected[i]);

    V9REGISTERS_INITCRITERIA();
    V9REGISTERS_CREATESCRATCHREGISTER();
    EXPECT_EQ(RECONCILER_MAINFULLBALANCE, 4500000000);
    EXPECT_EQ(RECONCILER_MAINCLRBALANCE, 0);
    lookAtWindow([&] {
        V9REGISTERS_DOWNLOADREGISTER();
        std::vector<int64_t> shown;
        for (RegViewRec** r = RECONCILER_FIRSTREGVIEW; r; r = (**r).next) shown.push_back((**r).balance);
        EXPECT_EQ(shown, std::vector<int64_t>(std::begin(expected), std::end(expected)));
        for (const char* text : {"45,000,000.00", "-30,000,000.00", "-20,000,000.00"})
            EXPECT_TRUE(drew(text)) << text;
        EXPECT_FALSE(drew("21,474,836.47")) << "no balance is capped";
    });
}

}  // namespace
