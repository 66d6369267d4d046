// A whole run of the program with the check register window, driven by clicks
// as a person makes them while the floating toolbar stands in front: a row is
// selected, a check voided and another cleared by a reconciliation, and Done
// closes the window; the register file shows each change as it is made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/Reconciler.h"
#include "ledgers/V9Registers.h"
#include "payrun/LedgerUtils.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/support/Screens.h"
#include "ui/MyIconUtils.h"

namespace {

using namespace programrun;

constexpr LongInt kVoid = LongInt(1) << kRegFlagVoid;
constexpr LongInt kCleared = LongInt(1) << kRegFlagCleared;
constexpr SmallInt kLiabilitiesTab = 7;
constexpr SmallInt kRegisterIcon = 1500;
constexpr SmallInt kReconcileDialog = 402;

V9Register Check(LongInt number, LongInt amount, const char* payee) {
    V9Register e{};
    e.number = number;
    e.date = LongWord(platform::MacSeconds(2030, 1, 2));  // after the opening balance
    e.flags = kPaperPaycheckFlags;
    e.amount = amount;
    e.payee = PStr<40>(payee);
    return e;
}

// The current register's entries as the file holds them.
std::vector<V9Register> RegisterFile() {
    std::vector<V9Register> out;
    EXPECT_EQ(newutils::ChangeCurrentRegister([&](std::vector<V9Register>& entries) -> LongInt {
                  out = entries;
                  return LongInt(entries.size());
              }),
              noErr);
    return out;
}

const V9Register* Numbered(const std::vector<V9Register>& entries, LongInt number) {
    for (const V9Register& e : entries)
        if (e.number == number) return &e;
    ADD_FAILURE() << "no entry " << number;
    return nullptr;
}
LongInt FlagsOf(LongInt number) {
    const std::vector<V9Register> entries = RegisterFile();
    const V9Register* e = Numbered(entries, number);
    return e ? e->flags : -1;
}

// The row (from 1) that shows the entry numbered number.
SmallInt RegisterRowOf(LongInt number) {
    SmallInt row = 1;
    for (RegViewRec** r = RECONCILER_FIRSTREGVIEW; r; r = (**r).next, ++row)
        if ((**r).number == number) return row;
    ADD_FAILURE() << "entry " << number << " is not shown";
    return 0;
}

WindowPtr RegisterWindow() { return GetDialogWindow(RECONCILER_REGISTERWINDOW); }

// The middle of the icon button that stands over an item of the register window.
Point IconPoint(DialogItemIndex item) {
    return GlobalCentre(RegisterWindow(), MYICONUTILS_GETICONLOCATION(SmallInt(v9registers::kIconCommandBase + item)));
}

using CheckRegisterSession = ProgramRun;

TEST_F(CheckRegisterSession, ClicksSelectVoidReconcileAndCloseWithTheToolbarInFront) {
    const std::string screens = testsupport::ScreensFolder("registers");
    FirstStart();
    SmallInt row = 0;
    std::vector<V9Register> reconciled;
    Steps({
        [&] {
            user.clickAt(ToolbarTabPoint(kLiabilitiesTab));
            // A register of its own: an opening balance of 1,000.00 and two checks.
            user.popup(kMainListPopupItem, 1);
            user.waitDialog(kRegisterNameDialog).key("cmd-a").type("Session Account").key("return");
            user.waitDialog(kOpeningBalanceDialog).key("cmd-a").type("1000.00").key("return");
        },
        [&] {
            ASSERT_EQ(newutils::ChangeCurrentRegister([](std::vector<V9Register>& entries) -> LongInt {
                          const std::size_t first = entries.size();
                          entries.push_back(Check(101, 20000, "Ann Able"));
                          entries.push_back(Check(102, 30000, "Bob Baker"));
                          return LongInt(first);
                      }),
                      noErr);
            user.clickAt(GlobalCentre(EZWindow(), MYICONUTILS_GETICONLOCATION(kRegisterIcon)));
            user.waitDialog(v9registers::kRegisterDialog);
        },
        [&] {
            // The toolbar floats in front of the register window.
            ASSERT_NE(RECONCILER_REGISTERWINDOW, nullptr);
            EXPECT_NE(FrontWindow(), RegisterWindow());
            EXPECT_EQ(FrontNonFloatingWindow(), RegisterWindow());
            row = RegisterRowOf(102);
            const Rect r = v9registers::RowRect(row);
            user.clickAt(GlobalOf(RegisterWindow(), Point{SmallInt((r.top + r.bottom) / 2), SmallInt(r.left + 60)}));
        },
        [&] {
            EXPECT_EQ(RECONCILER_REGLINESELECTED, row) << "the click selects the row";
            EXPECT_EQ(FlagsOf(102) & kVoid, 0);
            user.clickAt(IconPoint(v9registers::kVoidItem)).waitAlert().alertButton(1);  // the void, told
        },
        [&] {
            EXPECT_NE(FlagsOf(102) & kVoid, 0) << "check 102 is void in the file";
            EXPECT_EQ(FlagsOf(101) & kVoid, 0);
            user.pause(1).screenshot(screens + "/register-session-voided.png");
            user.clickAt(IconPoint(v9registers::kReconcileItem));
            user.waitDialog(kReconcileDialog);
        },
        [&] {
            // The first line of the checks list (check 101), then OK.
            const Point origin = GlobalOf(FrontNonFloatingWindow(), Point{0, 0});
            user.clickAt(Point{SmallInt(origin.v + 108 + 13 + 5), SmallInt(origin.h + 40)});
            user.key("return");
        },
        [&] {
            EXPECT_EQ(platform::WindowResourceID(FrontNonFloatingWindow()), v9registers::kRegisterDialog);
            EXPECT_NE(FlagsOf(101) & kCleared, 0) << "check 101 is cleared in the file";
            EXPECT_EQ(FlagsOf(102) & kCleared, 0);
            reconciled = RegisterFile();
            user.clickItem(v9registers::kDoneItem);
        },
        [&] {
            EXPECT_EQ(RECONCILER_REGISTERWINDOW, nullptr) << "Done closes the window";
            const std::vector<V9Register> after = RegisterFile();
            ASSERT_EQ(after.size(), reconciled.size());
            for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].flags, reconciled[i].flags) << i;
            user.menu(15001, 20);
        },
    });
    runToEnd();
}

}  // namespace
