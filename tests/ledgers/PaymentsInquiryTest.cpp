// The payment-history window: the lines of the stored payments with what is
// still owed and the grid of deposits, the window played by the scripted user
// (scrolling, another year, the start-up switch).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/Payments.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/ledgers/LedgerFixture.h"
#include "tests/support/Screens.h"

namespace {

using employeetest::Check;
using ledgertest::Day;
using ledgertest::Entry;

LongWord At(int year, int month, int day, int hour = 9) {
    return LongWord(platform::MacSeconds(year, month, day, hour, 0, 0));
}

V9Register Deposit(LongWord date, SmallInt kind, const char* payee, LongInt flags = 0x1001) {
    V9Register e = Entry(700, date, flags, 1000, payee);
    e.depositKind = kind;
    return e;
}

class PaymentInquiry : public ledgertest::LedgerFixtureOf<employeetest::EmployeeFixture> {
protected:
    platform::ScriptedUser& user = platform::ScriptedUser::Get();

    void SetUp() override {
        ledgertest::LedgerFixtureOf<employeetest::EmployeeFixture>::SetUp();
        TheDefaults().fileNames[kFileEmployeeList] = PStr<33>("Master List");
        WriteItems(kItemDeduction, {"Federal Income Tax", "Social Security", "Medicare", "State Tax"});
        WriteItems(kItemEmployer, {"FUTA", "Social Security Match", "Medicare Match", "SUTA"});
        WriteEmployeeList("Master List", {"Ann Able"});
        WriteRecs("Ann Able", {Check{At(2026, 2, 6), {employeetest::Row(0, 2, 1000), employeetest::Row(1, 3, 600)}}});
        CreateDefaultPayments();
        // The 941 deposits of 2026 (the payee typed in capitals), one of them
        // void; one of December 2025; FUTA and state deposits.
        std::vector<V9Register> entries = {
            Entry(0, Day(2025, 1, 1), kOpeningBalanceFlags, 1000000, "Opening"),
            Deposit(At(2025, 12, 15), 3, "Internal Revenue"),
            Deposit(At(2026, 1, 15), 3, "INTERNAL REVENUE"),
            Deposit(At(2026, 1, 31), 4, "internal revenue"),
            Deposit(At(2026, 2, 1), 3, "Internal Revenue", 0x1005),
            Deposit(At(2026, 4, 15), 3, "Internal Revenue"),
            Deposit(At(2026, 5, 2), 6, "State Tax Department"),
            Deposit(At(2026, 7, 15), 3, "Internal Revenue"),
            Deposit(At(2026, 8, 2), 6, "State Tax Department"),
            Deposit(At(2026, 8, 3), 6, "Someone Else"),
            Deposit(At(2026, 10, 15), 3, "Internal Revenue"),
            Deposit(At(2026, 12, 20), 3, "Internal Revenue"),
        };
        ASSERT_TRUE(newutils::Rebalance(entries, 0));
        writeRegister(entries);
    }
    void TearDown() override {
        user.clear();
        ResetPaymentsGlobals();
        ledgertest::LedgerFixtureOf<employeetest::EmployeeFixture>::TearDown();
    }

    static std::vector<PaymentViewHndl> lines() {
        std::vector<PaymentViewHndl> out;
        for (PaymentViewHndl h = PAYMENTS_FIRSTPAYMENTVIEW; h; h = (**h).next) out.push_back(h);
        return out;
    }
    static WindowPtr window() { return platform::ScriptedUser::Get().frontWindow(); }
    static DialogPtr dialog() { return GetDialogFromWindow(window()); }
    static ControlHandle scrollBar() {
        const Rect place = platform::DialogItemRect(dialog(), kPayInqScrollPlace);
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
    bool optionSet() const { return (TheDefaults().prefFlags & (LongInt(1) << pfNoPaymentInquiry)) != 0; }
};

// One line per stored payment with the year's remaining liability; the grid
// has the expected deposits of the frequency, filled by the deposits of the
// year whose kind and payee (ignoring case) match; a fifth quarterly deposit
// pushes the first out of the grid into the last cell; VOID deposits and
// other years count for nothing.
TEST_F(PaymentInquiry, LinesAndTheirGrids) {
    PAYMENTS_DOWNLOADPAYMENTVIEWS(At(2026, 3, 16));
    const std::vector<PaymentViewHndl> all = lines();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(PAYMENTS_TOTALLINESNEEDED(), 24);

    struct Expected {
        const char* title;
        LongInt remaining;
        std::vector<LongInt> firstCells;  // cells 0-4
        LongInt lastCell;
    };
    const LongInt apr = LongInt(At(2026, 4, 15)), jul = LongInt(At(2026, 7, 15)), oct = LongInt(At(2026, 10, 15));
    const Expected expected[] = {
        {"941 Liability", 1600, {apr, jul, oct, -1, -1}, LongInt(At(2026, 12, 20))},
        {"FUTA Liability", 0, {LongInt(At(2026, 1, 31)), 0, 0, 0, -1}, -1},
        {"State Tax Liability", 0, {LongInt(At(2026, 5, 2)), LongInt(At(2026, 8, 2)), 0, 0, -1}, -1},
        {"SUTA Liability", 0, {0, 0, 0, 0, -1}, -1},
    };
    for (std::size_t i = 0; i < all.size(); ++i) {
        const PaymentViewRec& line = **all[i];
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(line.title.utf8(), expected[i].title);
        EXPECT_EQ(line.remaining, expected[i].remaining);
        EXPECT_EQ(std::vector<LongInt>(line.cells.begin(), line.cells.begin() + 5), expected[i].firstCells);
        EXPECT_EQ(line.cells.back(), expected[i].lastCell);
    }

    // Last year: the December deposit alone, and nothing owed.
    PAYMENTS_DOWNLOADPAYMENTVIEWS(At(2025, 6, 1));
    ASSERT_EQ(lines().size(), 4u);
    EXPECT_EQ((**lines()[0]).cells[0], LongInt(At(2025, 12, 15)));
    EXPECT_EQ((**lines()[0]).cells[1], 0);
    EXPECT_EQ((**lines()[0]).remaining, 0);
}

// The payments share one reading of the files for a showing, and the next
// showing reads them again: a check posted between counts.
TEST_F(PaymentInquiry, EachShowingReadsThePayHistoriesAgain) {
    PAYMENTS_DOWNLOADPAYMENTVIEWS(At(2026, 3, 16));
    ASSERT_EQ(lines().size(), 4u);
    ASSERT_EQ((**lines()[0]).remaining, 1600);
    ASSERT_EQ(HDelete(0, emp_, "Ann Able.RECS"), noErr);
    WriteRecs("Ann Able", {Check{At(2026, 2, 6), {employeetest::Row(0, 2, 1000), employeetest::Row(1, 3, 600)}},
                           Check{At(2026, 3, 6), {employeetest::Row(0, 2, 500)}}});
    PAYMENTS_DOWNLOADPAYMENTVIEWS(At(2026, 3, 16));
    ASSERT_EQ(lines().size(), 4u);
    EXPECT_EQ((**lines()[0]).remaining, 2100);
}

// A company without stored payments shows an empty window.
TEST_F(PaymentInquiry, NoStoredPaymentsNoLines) {
    HDelete(0, registers_, Str255(kStoredPaymentsName));
    PAYMENTS_DOWNLOADPAYMENTVIEWS(At(2026, 3, 16));
    EXPECT_TRUE(lines().empty());
}

// The window draws the lines, scrolls them, shows another year, and keeps
// the start-up switch: opened at start-up, checking it tells how to turn the
// window back on; opened by the user it says nothing; Done saves the switch.
TEST_F(PaymentInquiry, WindowScrollsChangesYearAndKeepsTheStartUpSwitch) {
    const std::string png = testsupport::ScreensFolder("ledgers") + "/payment-history.png";
    user.waitDialog(kPaymentInquiryDialog);
    user.expectItemValue(kPayInqYearPopup, 2);
    user.expectItemValue(kPayInqDontShow, 0);
    user.then([] {
        ControlHandle bar = scrollBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(GetControlMaximum(bar), 2) << "four lines, two of them shown whole";
        EXPECT_TRUE(drew("941 Liability    $16.00"));
        EXPECT_TRUE(drew("Payments made:"));
        EXPECT_TRUE(drew("[ ....... ]"));
        clearDrawn();
    });
    user.screenshot(png);
    // The scroll bar's number is known once the window is up: the rest of
    // the steps are added from there.
    user.then([this] {
        user.clickControl(scrollBarNumber(), kControlDownButtonPart);
        user.then([] {
            EXPECT_EQ(GetControlValue(scrollBar()), 1);
            EXPECT_FALSE(drew("941 Liability    $16.00"));
            EXPECT_TRUE(drew("FUTA Liability    $0.00"));
        });
        user.clickControl(scrollBarNumber(), kControlPageDownPart);
        user.then([] { EXPECT_EQ(GetControlValue(scrollBar()), 2); });
        user.popup(kPayInqYearPopup, 3);
        user.then([] {
            EXPECT_EQ(GetControlValue(scrollBar()), 0) << "another year starts at the top";
            ASSERT_FALSE(lines().empty());
            EXPECT_EQ((**lines()[0]).cells[0], LongInt(At(2025, 12, 15)));
        });
        user.clickItem(kPayInqDontShow);
        user.alertButton(1);
        user.expectItemValue(kPayInqDontShow, 1);
        user.clickItem(kPayInqDone);
    });
    PAYMENTS_PAYMENTINQUIRY(false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_EQ(user.lastAlert()->texts.back(),
              "You can turn this feature back on by selecting \"Payment History\" from the Utilities menu and "
              "unchecking the box again.");
    EXPECT_TRUE(optionSet());
    EXPECT_TRUE(std::ifstream(png).good());

    const std::size_t alerts = platform::ShownAlerts().size();
    user.waitDialog(kPaymentInquiryDialog);
    user.expectItemValue(kPayInqDontShow, 1);
    user.clickItem(kPayInqDontShow);
    user.expectItemValue(kPayInqDontShow, 0);
    user.key("escape");
    PAYMENTS_PAYMENTINQUIRY(true);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(platform::ShownAlerts().size(), alerts) << "no message when the user asked for the window";
    EXPECT_FALSE(optionSet());
}

}  // namespace
