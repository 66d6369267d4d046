// Paying the liabilities after a pay run: the look-up list built from the
// stored payments and the pay history, the account split dialog, and the
// post-payroll liabilities dialog driven by the scripted user (rows, check
// boxes, scrolling, writing the checks, a failed print, the access check).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/MainMenus.h"
#include "ledgers/V11Utilities.h"
#include "platform/Controls.h"
#include "platform/MacText.h"
#include "platform/Platform.h"
#include "platform/QuickDraw.h"
#include "tests/ledgers/LedgerFixture.h"
#include "tests/ledgers/LiabilityTabFixture.h"
#include "tests/platform/PdfProbe.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"
#include "ui/Utilities.h"

namespace {

namespace fs = std::filesystem;
using namespace liabilitytest;

std::string ScreensFolder() { return testsupport::ScreensFolder("post-payroll"); }

std::string LastAlertText() {
    const auto& alerts = platform::ShownAlerts();
    return alerts.empty() || alerts.back().texts.empty() ? std::string() : alerts.back().texts[0];
}

V11LiabilityHndl Entry(SmallInt n) {
    V11LiabilityHndl h = V11UTILITIES_G_FIRSTV11LIABILITY;
    for (SmallInt i = 1; h && i < n; ++i) h = (**h).next;
    return h;
}

// The sample company after a pay run, its default stored payments and liability registers.
class PostPayroll : public LiabilityTab {
protected:
    void TearDown() override {
        V11UTILITIES_KILLVALUES();
        GLOBALVARIABLES_THESECURITY = SecurityRec{};
        LiabilityTab::TearDown();
    }

    // The registers folder's files, byte for byte.
    static std::map<std::string, std::string> registerFiles() {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::directory_iterator(platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[2]))) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            out[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return out;
    }
    std::size_t printedCount() const {
        const fs::path folder = home() + "/Printed";
        if (!fs::exists(folder)) return 0;
        std::size_t n = 0;
        for (const auto& e : fs::directory_iterator(folder)) n += e.path().extension() == ".pdf";
        return n;
    }
    // count stored payments in all: the default ones but the federal one,
    // payments of no item, and the federal one (the one that divides among
    // its items) as the eighth. An item is paid by one payment only.
    static void storePayments(std::size_t count) {
        std::vector<PaymentRec> rows;
        ASSERT_EQ(payments::ReadPayments(rows), noErr);
        ASSERT_EQ(rows.size(), 4u);
        std::vector<PaymentRec> out(rows.begin() + 1, rows.end());
        while (out.size() < count) {
            if (out.size() == 7) {
                out.push_back(rows[0]);
                continue;
            }
            PaymentRec none = rows[0];
            none.title = PStr<50>("Deposit " + std::to_string(out.size() + 1));
            std::fill(std::begin(none.items), std::end(none.items), SmallInt(0));
            out.push_back(none);
        }
        ASSERT_EQ(HDelete(0, GLOBALVARIABLES_ALTVREFS[2], Str255(kStoredPaymentsName)), noErr);
        for (const PaymentRec& row : out) ASSERT_EQ(payments::WritePayment(-1, row), noErr);
    }
    // The number of the dialog's scroll bar among its controls: made after the items' controls.
    static int scrollBarNumber() {
        DialogPtr d = GetNewDialog(kPostPayrollDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
        const int n = int(platform::ControlsOf(GetDialogWindow(d)).size()) + 1;
        DisposeDialog(d);
        return n;
    }
    // A click on the amount field of row k (1-7), placed from the "Pay now" heading (item 5).
    void clickAmountField(SmallInt k) { user.clickItemAt(5, Point{SmallInt(28 + 22 * (k - 1)), 50}); }
    // The text of the amount field of row k.
    static std::string fieldText(SmallInt k) {
        BassTextHndl f = V11UTILITIES_G_V11LIABFIRSTTEXT;
        for (SmallInt i = 1; f && i < k; ++i) f = (**f).next;
        return f ? platform::TEText((**f).te) : std::string("(none)");
    }
    static bool hilited(SmallInt item) {
        ControlHandle c = nullptr;
        GetDialogItemAsControl(GetDialogFromWindow(FrontWindow()), item, &c);
        return c && GetControlHilite(c) == 255;
    }
};

// ---- The look-up list ---------------------------------------------------------------------------

TEST_F(PostPayroll, ListHoldsEachStoredPaymentWithWhatIsDue) {
    V11UTILITIES_LOOKUPVALUES();
    ASSERT_EQ(V11UTILITIES_COUNTVALUES(), 4);
    EXPECT_EQ(V11UTILITIES_COUNTLIABILITIES(), 4);

    // The federal deposit: five items, each owing the balance of its register
    // (the register carries the item's title).
    const V11Liability& federal = **Entry(1);
    LongInt total = 0;
    for (int i = 0; i < 5; ++i) {
        const std::string name = Str255(federal.itemNames[i]).utf8();
        EXPECT_NE(std::find(std::begin(kFederalRegisters), std::end(kFederalRegisters), name),
                  std::end(kFederalRegisters)) << name;
        EXPECT_GT(federal.itemAmounts[i], 0) << name;
        EXPECT_EQ(federal.itemAmounts[i], balance(name.c_str())) << name;
        total += federal.itemAmounts[i];
    }
    EXPECT_EQ(federal.amountDue, total);
    EXPECT_EQ(federal.amountToPay, total);
    EXPECT_EQ(federal.paidThisYear, 0);
    EXPECT_TRUE(federal.pay);
    EXPECT_TRUE(federal.split);
    EXPECT_EQ(federal.paymentNumber, 0);
    EXPECT_EQ(Str255(federal.itemNames[0]).utf8(), "Federal Income Tax");
    EXPECT_TRUE(federal.itemNames[5].empty());
    // A payment of one item is not split; the entries keep the file's order.
    for (SmallInt n = 2; n <= 4; ++n) {
        EXPECT_FALSE((**Entry(n)).split) << n;
        EXPECT_EQ((**Entry(n)).paymentNumber, n - 1);
    }

    // Questions about entries, inside the list and outside it.
    struct Case {
        SmallInt n;
        const char* title;
        int64_t due;
    } cases[] = {{1, "941 Liability", total}, {4, "SUTA Liability", (**Entry(4)).amountDue}, {0, "", 0}, {5, "", 0}};
    for (const Case& c : cases) {
        Str255 title("x");
        int64_t due = -1, paid = -1;
        V11UTILITIES_GETLIABILITYDATA(c.n, title, due, paid);
        EXPECT_EQ(title.utf8(), c.title) << c.n;
        EXPECT_EQ(due, c.due) << c.n;
        EXPECT_EQ(paid, 0) << c.n;
    }
    EXPECT_EQ(V11UTILITIES_RETURNPROPERHANDLE(nullptr), Entry(1));
    EXPECT_EQ(V11UTILITIES_RETURNPROPERHANDLEOFFSET(nullptr, 4), Entry(4));
    EXPECT_EQ(V11UTILITIES_RETURNPROPERHANDLEOFFSET(nullptr, 5), nullptr);
    EXPECT_EQ(V11UTILITIES_RETURNPROPERHANDLEOFFSET(nullptr, 0), nullptr);
    EXPECT_FALSE(V11UTILITIES_NOTHINGSELECTED());

    // The register entry of an entry; no entry leaves it as it was.
    V9Register e{};
    V11UTILITIES_V17FILLPAYMENTRECORD(1, e);
    EXPECT_EQ(LongInt(e.number), -1);
    EXPECT_EQ(Str255(e.payee).utf8(), "Internal Revenue");
    EXPECT_NE(LongInt(e.flags) & (1 << kRegFlagSystemCheck), 0);
    EXPECT_EQ(LongInt(e.amount), 0);
    const LongInt codes[10] = {1, 2, 3, -2, -3, 0, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(LongInt(e.items[i]), codes[i]) << i;
        EXPECT_EQ(LongInt(e.itemAmounts[i]), federal.itemAmounts[i]) << i;
    }
    EXPECT_EQ(LongWord(e.date), LongWord(platform::MacSeconds(2026, 12, 12, 9, 0, 0)));
    EXPECT_EQ(SmallInt(e.period), 1);
    EXPECT_EQ(SmallInt(e.periodYear), 2026);
    const V9Register untouched = e;
    V11UTILITIES_V17FILLPAYMENTRECORD(9, e);
    EXPECT_EQ(std::memcmp(&e, &untouched, sizeof e), 0);

    V11UTILITIES_KILLVALUES();
    EXPECT_EQ(V11UTILITIES_G_FIRSTV11LIABILITY, nullptr);
    EXPECT_EQ(V11UTILITIES_COUNTVALUES(), 0);
}

TEST_F(PostPayroll, PaidAndUnpaidAmountsFollowTheRegister) {
    // The federal deposit paid in full: nothing due, not chosen; paid this year is what was paid.
    V11UTILITIES_LOOKUPVALUES();
    const LongInt owed = (**Entry(1)).amountDue;
    PassedArray10Long amounts{};
    std::copy(std::begin((**Entry(1)).itemAmounts), std::end((**Entry(1)).itemAmounts), amounts.begin());
    V11UTILITIES_KILLVALUES();
    ASSERT_TRUE(V9CHECKROUTINES_PRINTV11LIABILITYCHECK(0, owed, LongInt(Day(2026, 12, 12)), true, amounts));
    V11UTILITIES_LOOKUPVALUES();
    const V11Liability& federal = **Entry(1);
    EXPECT_EQ(federal.amountDue, 0);
    EXPECT_EQ(federal.amountToPay, 0);
    EXPECT_EQ(federal.paidThisYear, owed);
    EXPECT_FALSE(federal.pay);
    for (LongInt a : federal.itemAmounts) EXPECT_EQ(a, 0);
}

TEST_F(PostPayroll, NoStoredPaymentsIsAnEmptyListAndNoDialog) {
    HDelete(0, GLOBALVARIABLES_ALTVREFS[2], Str255(kStoredPaymentsName));
    V11UTILITIES_LOOKUPVALUES();
    EXPECT_EQ(V11UTILITIES_COUNTVALUES(), 0);
    EXPECT_EQ(V11UTILITIES_RETURNPROPERHANDLE(nullptr), nullptr);
    EXPECT_TRUE(V11UTILITIES_NOTHINGSELECTED());

    user.alertButton(1);
    V11UTILITIES_HANDLEPOSTPAYROLLLIABILITIES(true);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(LastAlertText(), "You have created no liabilities.  Please do so in the \"Liabilities\" tab of the "
                               "main window.");
}

// ---- The account split dialog ----------------------------------------------------------------------

// An entry of 100.00 over three item slots, the middle one without a name.
class AccountSplit : public ScratchHome {
protected:
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    V11LiabilityHndl entry = nullptr;

    void SetUp() override {
        ScratchHome::SetUp();
        user.clear();
        entry = reinterpret_cast<V11LiabilityHndl>(NewHandleClear(sizeof(V11Liability)));
        V11Liability& e = **entry;
        e.amountToPay = 10000;
        e.itemNames[0] = PStr<32>("Federal Income Tax");
        e.itemNames[2] = PStr<32>("Medicare");
        e.itemAmounts[0] = 6000;
        e.itemAmounts[1] = 111;  // no name: no field, never changed
        e.itemAmounts[2] = 2000;
        e.split = true;
    }
    void TearDown() override {
        user.clear();
        DisposeHandle(reinterpret_cast<Handle>(entry));
        ScratchHome::TearDown();
    }
    // The last difference drawn in the front window and its colour.
    static std::pair<std::string, RGBColor> difference() {
        std::pair<std::string, RGBColor> out;
        for (const platform::DrawOp& op : platform::DrawOps(GetWindowPort(FrontWindow())))
            if (op.op == "Text" && op.size == 9 && op.rect.left == 160) out = {op.text, op.color};
        return out;
    }
};

TEST_F(AccountSplit, ClosesOnlyWhenTheItemsAddUp) {
    const RGBColor red{0xFFFF, 0, 0}, blue{0, 0, 0xFFFF};
    struct Case {
        const char* what;
        const char* first;   // typed into the first field (its text selected)
        const char* second;  // typed into the next field (Medicare)
        bool balanced;
        const char* shown;   // the difference after OK
        RGBColor colour;
        LongInt medicare;
    } cases[] = {
        {"adds up", "70", "28.89", true, "", {}, 2889},
        {"one cent short", "70", "28.88", false, "0.01", blue, 0},
        {"one cent over", "70", "28.90", false, "-0.01", red, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        user.clear();
        (**entry).itemAmounts[0] = 6000;
        (**entry).itemAmounts[2] = 2000;
        std::pair<std::string, RGBColor> seen;
        user.expectDialog(kAccountSplitDialog).expectItemText(4, "100.00").expectItemText(7, "Federal Income Tax");
        user.expectItemText(9, "Medicare");
        user.type(c.first).key("tab").type(c.second).key("return");
        if (!c.balanced) {
            user.alertButton(1).then([&] { seen = difference(); }).clickItem(27);
        }
        const bool accepted = V11UTILITIES_HANDLEACCOUNTSPLIT(entry);
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(accepted, c.balanced);
        EXPECT_EQ((**entry).amountToPay, 10000);
        EXPECT_EQ((**entry).itemAmounts[1], 111);
        if (c.balanced) {
            EXPECT_EQ((**entry).itemAmounts[0], 7000);
            EXPECT_EQ((**entry).itemAmounts[2], c.medicare);
        } else {
            // Refused with the message, then closed without accepting: the division is as before.
            EXPECT_EQ(LastAlertText(), "You must enter amounts in the fields to balance the line items!");
            EXPECT_EQ(seen.first, c.shown);
            EXPECT_EQ(seen.second.red, c.colour.red);
            EXPECT_EQ(seen.second.blue, c.colour.blue);
            EXPECT_EQ((**entry).itemAmounts[0], 6000);
            EXPECT_EQ((**entry).itemAmounts[2], 2000);
        }
    }
}

// A split amount that is not money, or is below zero (its minus is typed
// and shown, never dropped), is named and keeps the focus; what is typed
// then is taken.
TEST_F(AccountSplit, AnAmountThatIsNotMoneyKeepsItsField) {
    const std::string notMoney = "\" is not an amount of money.  Please type an amount such as 1,250.00.";
    const std::string belowZero =
        "\" is below zero: a payment pays 0.00 or more.  Please type an amount such as 1,250.00.";
    struct Case {
        const char* typed;
        const std::string& message;
    };
    for (const Case& c : {Case{"7.0.0", notMoney}, {"7,0", notMoney}, {"-7", belowZero}, {"-0.01", belowZero}}) {
        SCOPED_TRACE(c.typed);
        user.clear();
        (**entry).itemAmounts[0] = 6000;
        (**entry).itemAmounts[2] = 2000;
        user.expectDialog(kAccountSplitDialog).type(c.typed).key("tab").alertButton(1);
        user.type("70").key("tab").type("28.89").key("return");
        EXPECT_TRUE(V11UTILITIES_HANDLEACCOUNTSPLIT(entry));
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(LastAlertText(), std::string("The amount \"") + c.typed + c.message);
        EXPECT_EQ((**entry).itemAmounts[0], 7000);
        EXPECT_EQ((**entry).itemAmounts[2], 2889);
    }
}

TEST_F(AccountSplit, Picture) {
    user.expectDialog(kAccountSplitDialog).type("70").key("tab").type("25");
    user.key("shift-tab").screenshot(ScreensFolder() + "/account-split.png").clickItem(27);
    EXPECT_FALSE(V11UTILITIES_HANDLEACCOUNTSPLIT(entry));
    EXPECT_TRUE(user.finished());
}

// ---- The post-payroll dialog -----------------------------------------------------------------------

TEST_F(PostPayroll, ShowsTheRowsAndCancelWritesNothing) {
    const auto before = registerFiles();
    V11UTILITIES_LOOKUPVALUES();
    std::vector<bool> chosen;
    std::vector<std::string> amounts;
    for (V11LiabilityHndl h = V11UTILITIES_G_FIRSTV11LIABILITY; h; h = (**h).next) {
        chosen.push_back((**h).pay);
        amounts.push_back(v11utilities::AmountText((**h).amountToPay).utf8());
    }
    V11UTILITIES_KILLVALUES();
    ASSERT_EQ(chosen.size(), 4u);

    user.expectDialog(kPostPayrollDialog);
    user.then([&] {
        for (SmallInt k = 1; k <= 7; ++k) {
            SCOPED_TRACE(k);
            if (k <= 4) {
                EXPECT_EQ(user.itemValue(DialogItemIndex(14 + k)), chosen[std::size_t(k - 1)] ? 1 : 0);
                EXPECT_EQ(fieldText(k), amounts[std::size_t(k - 1)]);
            }
            EXPECT_EQ(hilited(DialogItemIndex(14 + k)), k > 4);
        }
        EXPECT_FALSE(hilited(1));
        EXPECT_EQ(user.itemText(29), "1042");
        EXPECT_EQ(user.itemText(30), "12/12/26");
    });
    user.screenshot(ScreensFolder() + "/post-payroll.png");
    user.clickItem(22).screenshot(ScreensFolder() + "/post-payroll-long.png");
    user.key("escape");
    V11UTILITIES_HANDLEPOSTPAYROLLLIABILITIES(true);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(registerFiles(), before);
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1042);
    EXPECT_EQ(V11UTILITIES_G_FIRSTV11LIABILITY, nullptr);
    // The long form was the last: remembered as not short.
    EXPECT_EQ(GLOBALVARIABLES_G_V10PREFFLAGS & (1 << kPostPayrollShortBit), 0);
}

TEST_F(PostPayroll, CheckBoxesChooseWhatIsPaid) {
    // Unticking every chosen row dims OK and Return does nothing; ticking one enables it.
    V11UTILITIES_LOOKUPVALUES();
    std::vector<DialogItemIndex> ticked;
    for (SmallInt k = 1; Entry(k); ++k)
        if ((**Entry(k)).pay) ticked.push_back(DialogItemIndex(14 + k));
    V11UTILITIES_KILLVALUES();
    ASSERT_FALSE(ticked.empty());
    user.expectDialog(kPostPayrollDialog);
    for (DialogItemIndex item : ticked) user.clickItem(item);
    user.then([&] {
        EXPECT_TRUE(hilited(1));
        EXPECT_TRUE(V11UTILITIES_NOTHINGSELECTED());
    });
    user.key("return").expectDialog(kPostPayrollDialog);
    user.clickItem(ticked[0]).then([&] { EXPECT_FALSE(hilited(1)); });
    user.key("cmd-w");
    const auto before = registerFiles();
    V11UTILITIES_HANDLEPOSTPAYROLLLIABILITIES(true);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(registerFiles(), before);
}

TEST_F(PostPayroll, RecordingWritesEveryChosenCheckIntoTheRegisters) {
    // The stored state unemployment payment pays no item: it owes nothing.
    std::vector<PaymentRec> payments;
    ASSERT_EQ(payments::ReadPayments(payments), noErr);
    ASSERT_EQ(payments.size(), 4u);
    ASSERT_EQ(Str255(payments[3].title).utf8(), "SUTA Liability");
    PaymentRec none = payments[3];
    for (SmallInt& item : none.items) item = 0;
    ASSERT_EQ(payments::WritePayment(3, none), noErr);
    V11UTILITIES_LOOKUPVALUES();
    std::vector<std::pair<std::string, LongInt>> due;  // the chosen ones, in list order
    for (SmallInt k = 1; Entry(k); ++k)
        if ((**Entry(k)).pay) due.emplace_back(Str255((**Entry(k)).title).utf8(), (**Entry(k)).amountToPay);
    // The last row owes nothing: ticked, it still gets no check.
    ASSERT_FALSE((**Entry(4)).pay);
    ASSERT_EQ((**Entry(4)).amountToPay, 0);
    V11UTILITIES_KILLVALUES();
    ASSERT_FALSE(due.empty());
    const std::size_t entriesBefore = registerEntries().size();

    user.expectDialog(kPostPayrollDialog).clickItem(18).clickItem(22).clickItem(28);
    user.key("tab").type("12/15/26").clickItem(1).alertButton(1);
    V11UTILITIES_HANDLEPOSTPAYROLLLIABILITIES(true);
    EXPECT_TRUE(user.finished());
    // The checks entered are told, each by its payment and amount.
    std::string told = "The posting of " + std::to_string(due.size()) +
                       " liability checks was written: recorded in the check register \"Check Register\": ";
    for (std::size_t i = 0; i < due.size(); ++i)
        told += (i ? "; \"" : "\"") + due[i].first + "\" " + utilities::MoneyText(due[i].second).utf8();
    EXPECT_EQ(LastAlertText(), told + ".");

    const std::vector<V9Register> entries = registerEntries();
    ASSERT_EQ(entries.size(), entriesBefore + due.size());
    std::vector<LongInt> numbers, written;
    for (const V9Register& e : entries) {
        if (e.number < 1042) continue;
        numbers.push_back(e.number);
        written.push_back(e.amount);
        EXPECT_EQ(e.date / 86400, Day(2026, 12, 15) / 86400);
        EXPECT_EQ(LongInt(e.flags), 0x1001);
    }
    std::vector<LongInt> expectedNumbers, expectedAmounts;
    for (std::size_t i = 0; i < due.size(); ++i) {
        expectedNumbers.push_back(LongInt(1042 + i));
        expectedAmounts.push_back(due[i].second);
    }
    EXPECT_EQ(numbers, expectedNumbers);
    EXPECT_EQ(written, expectedAmounts);
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, LongInt(1042 + due.size()));
    EXPECT_EQ(printedCount(), 0u);
    for (const char* name : kFederalRegisters) EXPECT_EQ(balance(name), 0) << name;
    EXPECT_TRUE(ledgertest::CheckBalancesHold(entries));
}

// On a full disk the first check is not entered and the message says so;
// nothing says a check was written, and the registers are as they were.
TEST_F(PostPayroll, AFullDiskEntersNoCheckAndSaysWhy) {
    const auto before = registerFiles();
    // Whatever the full disk stops is told, each message answered.
    user.expectDialog(kPostPayrollDialog).clickItem(22).clickItem(28).clickItem(1);
    for (int k = 0; k < 4; ++k) user.parse("if alert\nalert button 1\nend\n");
    const std::size_t shown = platform::ShownAlerts().size();
    platform::test::FillDiskAfterBytes(0);
    V11UTILITIES_HANDLEPOSTPAYROLLLIABILITIES(true);
    platform::test::FillDiskAfterBytes(-1);
    EXPECT_TRUE(user.finished());
    ASSERT_GT(platform::ShownAlerts().size(), shown);
    EXPECT_NE(LastAlertText().find("could not be recorded, so it and the checks after it were not entered."),
              std::string::npos)
        << LastAlertText();
    for (std::size_t k = shown; k < platform::ShownAlerts().size(); ++k)
        for (const std::string& t : platform::ShownAlerts()[k].texts)
            EXPECT_EQ(t.find("was written"), std::string::npos) << t;
    EXPECT_EQ(registerFiles(), before);
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1042);
}

// A file made before the payment editor refused it: "Union Dues Remit"
// holds the state withholding that "State Tax Liability" pays. The list owes
// it once, under the first payment, and recording every chosen check pays it
// once: the state's register ends at 0, not below.
TEST_F(PostPayroll, AnItemTwoPaymentsHoldIsOwedAndPaidOnce) {
    std::vector<PaymentRec> rows;
    ASSERT_EQ(payments::ReadPayments(rows), noErr);
    ASSERT_EQ(Str255(rows[2].title).utf8(), "State Tax Liability");
    PaymentRec dues = rows[2];
    dues.title = PStr<50>("Union Dues Remit");
    dues.payee = PStr<50>("Local 12");
    ASSERT_EQ(payments::WritePayment(-1, dues), noErr);
    const Str255 stateRegister = V9CHECKROUTINES_RETURNLIABFNAME(4);
    ASSERT_FALSE(stateRegister.empty());
    const LongInt stateOwed = LIABILITYREGS_GETLIABBALANCE(stateRegister);
    ASSERT_GT(stateOwed, 0);

    V11UTILITIES_LOOKUPVALUES();
    ASSERT_EQ(V11UTILITIES_COUNTVALUES(), 5);
    EXPECT_EQ((**Entry(3)).amountDue, stateOwed);
    EXPECT_EQ((**Entry(5)).amountDue, 0) << "the union payment owes nothing of the state's tax";
    EXPECT_FALSE((**Entry(5)).pay);
    V11UTILITIES_KILLVALUES();

    user.expectDialog(kPostPayrollDialog).clickItem(22).clickItem(28).clickItem(1).alertButton(1);
    V11UTILITIES_HANDLEPOSTPAYROLLLIABILITIES(true);
    EXPECT_TRUE(user.finished());
    int checks = 0;
    LongInt paid = 0;
    for (const V9Register& e : registerEntries()) {
        if (e.number < 1042) continue;
        for (int i = 0; i < 10; ++i) {
            if (LongInt(e.items[i]) != 4 || LongInt(e.itemAmounts[i]) == 0) continue;
            ++checks;
            paid += LongInt(e.itemAmounts[i]);
        }
    }
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(paid, stateOwed);
    EXPECT_EQ(LIABILITYREGS_GETLIABBALANCE(stateRegister), 0);
}

// An amount below zero typed into a row is refused with its minus shown
// (never read as the same amount above zero), and the row keeps the focus.
TEST_F(PostPayroll, AnAmountBelowZeroIsRefused) {
    const auto before = registerFiles();
    user.expectDialog(kPostPayrollDialog).key("tab").type("-7").key("tab").alertButton(1);
    user.expectDialog(kPostPayrollDialog).then([&] {
        EXPECT_EQ(fieldText(2), "-7");
        EXPECT_EQ(V11UTILITIES_RETURNTEXTINDEXTE(V11UTILITIES_G_V11LIABCURRENTTEXT), 2) << "the row keeps the focus";
        EXPECT_NE((**Entry(2)).amountToPay, 700);
    });
    user.clickItem(1).alertButton(1).clickItem(2);
    V11UTILITIES_HANDLEPOSTPAYROLLLIABILITIES(true);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(LastAlertText(),
              "The amount \"-7\" is below zero: a payment pays 0.00 or more.  Please type an amount such as 1,250.00.");
    EXPECT_EQ(registerFiles(), before);
}

TEST_F(PostPayroll, PrintedChecksPostAndAFailedPrintPostsNothing) {
    struct Case {
        const char* what;
        bool printFolderBroken;
        bool acceptPrintDialog;
        std::size_t printed;
        bool posted;
    } cases[] = {
        {"print dialog cancelled", false, false, 0, false},
        {"print fails", true, true, 0, false},
        {"printed", false, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        user.clear();
        const auto before = registerFiles();
        const std::size_t printedBefore = printedCount();
        acceptPrint = c.acceptPrintDialog;
        if (c.printFolderBroken) {
            writeFile("blocker", "a file where the print folder should be");
            platform::SetPrintFolder(home() + "/blocker/Printed");
        } else {
            platform::SetPrintFolder(home() + "/Printed");
        }
        user.expectDialog(kPostPayrollDialog).clickItem(1);
        if (c.printFolderBroken || c.posted) user.alertButton(1);  // why not, or the checks told
        V11UTILITIES_HANDLEPOSTPAYROLLLIABILITIES(true);
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(printedCount() - printedBefore, c.printed);
        if (c.posted) {
            // Every chosen liability with something to pay (the state unemployment
            // insurance among them): one check, one page, one job.
            if (const auto info = pdfprobe::Probe(platform::LastPrintedPDF())) {
                EXPECT_EQ(info->pages, 4);
            }
            EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1046);
            EXPECT_NE(registerFiles(), before);
            EXPECT_GT(GLOBALVARIABLES_CHECKNUMBER, 1042);
            for (const char* name : kFederalRegisters) EXPECT_EQ(balance(name), 0) << name;
        } else {
            EXPECT_EQ(registerFiles(), before);
            EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1042);
        }
        if (c.printFolderBroken) {
            EXPECT_NE(LastAlertText().find("could not be printed"), std::string::npos);
        }
        // The program's check form and register are those of before.
        EXPECT_EQ(std::string(TheDefaults().fileNames[kFileRegister].bytes()), "Check Register");
    }
}

TEST_F(PostPayroll, SplittingTheFederalAmountAndCancellingIt) {
    V11UTILITIES_LOOKUPVALUES();
    const LongInt owed = (**Entry(1)).amountToPay;
    LongInt items[10];
    std::copy(std::begin((**Entry(1)).itemAmounts), std::end((**Entry(1)).itemAmounts), items);
    std::vector<std::string> names;
    for (int i = 0; i < 5; ++i) names.push_back(Str255((**Entry(1)).itemNames[i]).utf8());
    V11UTILITIES_KILLVALUES();
    const std::string owedText = v11utilities::AmountText(owed).utf8();

    // The first row has the focus: a new amount, Tab, and the split dialog is cancelled.
    user.expectDialog(kPostPayrollDialog).type("100").key("tab");
    user.expectDialog(kAccountSplitDialog).screenshot(ScreensFolder() + "/split-over-post.png").clickItem(27);
    user.expectDialog(kPostPayrollDialog).then([&] {
        const V11Liability& e = **Entry(1);
        EXPECT_EQ(e.amountToPay, owed);
        EXPECT_TRUE(std::equal(std::begin(e.itemAmounts), std::end(e.itemAmounts), items));
        EXPECT_EQ(fieldText(1), owedText);
        EXPECT_EQ(V11UTILITIES_G_V11LIABCURRENTTEXT, (**V11UTILITIES_G_V11LIABFIRSTTEXT).te) << "the focus stays";
    });
    // Now divided: 100.00 over the first two items, then recorded.
    user.type("100").key("tab");
    user.expectDialog(kAccountSplitDialog).type("60").key("tab").type("40");
    for (int i = 0; i < 3; ++i) user.key("tab").type("0");
    user.key("return");
    user.expectDialog(kPostPayrollDialog).then([&] {
        EXPECT_EQ((**Entry(1)).amountToPay, 10000);
        EXPECT_EQ(fieldText(1), "100.00");
        EXPECT_EQ(V11UTILITIES_RETURNTEXTINDEXTE(V11UTILITIES_G_V11LIABCURRENTTEXT), 2);
    });
    // A single-item row takes its amount without a split dialog; Return prints
    // the checks with the typed amount.
    user.type("12.34").key("return").alertButton(1);  // the checks told
    std::map<std::string, LongInt> owedBefore;
    for (const std::string& name : names) owedBefore[name] = balance(name.c_str());
    V11UTILITIES_HANDLEPOSTPAYROLLLIABILITIES(true);
    EXPECT_TRUE(user.finished());
    const std::string pdf = platform::LastPrintedPDF();
    EXPECT_TRUE(!pdf.empty() && fs::exists(pdf)) << "the checks were printed";

    const std::vector<V9Register> entries = registerEntries();
    const V9Register* federal = nullptr;
    const V9Register* futa = nullptr;
    for (const V9Register& e : entries) {
        if (e.number == 1042) federal = &e;
        if (e.number == 1043) futa = &e;
    }
    ASSERT_NE(federal, nullptr);
    EXPECT_EQ(LongInt(federal->amount), 10000);
    EXPECT_EQ(LongInt(federal->itemAmounts[0]), 6000);
    EXPECT_EQ(LongInt(federal->itemAmounts[1]), 4000);
    // The first two items of the payment were paid, the others not.
    for (int i = 0; i < 5; ++i) {
        const std::string name = names[std::size_t(i)];
        EXPECT_EQ(balance(name.c_str()), owedBefore.at(name) - (i == 0 ? 6000 : i == 1 ? 4000 : 0)) << name;
    }
    ASSERT_NE(futa, nullptr);
    EXPECT_EQ(LongInt(futa->amount), 1234);
    EXPECT_EQ(LongInt(futa->itemAmounts[0]), 1234);
}

TEST_F(PostPayroll, ScrollingMovesTheRowsAndKeepsTheFocusedRow) {
    storePayments(12);
    const int bar = scrollBarNumber();
    user.expectDialog(kPostPayrollDialog);
    clickAmountField(3);
    user.clickControl(bar, kControlDownButtonPart).then([&] {
        EXPECT_EQ(V11UTILITIES_G_ITEMNOWEDITING, Entry(4)) << "row 3 now shows entry 4";
        EXPECT_EQ(V11UTILITIES_RETURNTEXTINDEXTE(V11UTILITIES_G_V11LIABCURRENTTEXT), 3);
        EXPECT_EQ(V11UTILITIES_RETURNPROPERHANDLE(platform::ControlsOf(FrontWindow())[std::size_t(bar - 1)]),
                  Entry(2));
    });
    user.clickControl(bar, kControlPageDownPart).then([&] {
        ControlHandle c = platform::ControlsOf(FrontWindow())[std::size_t(bar - 1)];
        EXPECT_EQ(GetControlValue(c), 5) << "held at the last page";
        EXPECT_EQ(fieldText(7), v11utilities::AmountText((**Entry(12)).amountToPay).utf8());
        EXPECT_EQ(V11UTILITIES_G_ITEMNOWEDITING, Entry(8));
    });
    // A changed amount whose split is cancelled keeps the rows where they were.
    user.type("5").clickControl(bar, kControlUpButtonPart);
    user.expectDialog(kAccountSplitDialog).clickItem(27);
    user.expectDialog(kPostPayrollDialog).then([&] {
        ControlHandle c = platform::ControlsOf(FrontWindow())[std::size_t(bar - 1)];
        EXPECT_EQ(GetControlValue(c), 5);
        EXPECT_EQ(V11UTILITIES_G_ITEMNOWEDITING, Entry(8));
        EXPECT_EQ(fieldText(3), v11utilities::AmountText((**Entry(8)).amountToPay).utf8());
    });
    user.screenshot(ScreensFolder() + "/post-payroll-scrolled.png").clickItem(2);
    V11UTILITIES_HANDLEPOSTPAYROLLLIABILITIES(true);
    EXPECT_TRUE(user.finished());
}

TEST_F(PostPayroll, BadDateOrNumberKeepsTheDialogOpen) {
    struct Case {
        bool tab;  // the date: one Tab on from the check number
        const char* typed;
        const char* message;
    };
    std::vector<Case> cases = {
        {true, "13/45", "The date \"13/45\" isn't in the required MM/DD/YY format.  Please fix it."},
        {true, "02/30/26", "The date \"02/30/26\" isn't in the required MM/DD/YY format.  Please fix it."},
        {false, "0", "The check number needs to be higher than zero.  Please fix it."},
        {false, "-5", "The check number needs to be higher than zero.  Please fix it."},
    };
    // The number is read as a whole number from 1 to 99,999,999, never cut or wrapped.
    for (const char* typed : {"1,2,3", "12.345", "--1", "1e5", "99999999999", "100000000", "0x10", "12abc"})
        cases.push_back({false, typed, "The check number must be a whole number from 1 to 99,999,999.  Please fix it."});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        user.clear();
        const auto before = registerFiles();
        user.expectDialog(kPostPayrollDialog).clickItem(22);
        if (c.tab) user.key("tab");
        user.type(c.typed).clickItem(23);
        user.clickItem(1).alertButton(1);
        user.expectDialog(kPostPayrollDialog).then([&] {
            Rect r{};
            GetPortBounds(GetWindowPort(FrontWindow()), &r);
            EXPECT_EQ(r.bottom - r.top, 380) << "the long form shows the field";
        });
        user.clickItem(2);
        V11UTILITIES_HANDLEPOSTPAYROLLLIABILITIES(true);
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(LastAlertText(), c.message);
        EXPECT_EQ(registerFiles(), before);
    }
}

TEST_F(PostPayroll, FileMenuKeepsARestrictedUserOut) {
    struct Case {
        const char* what;
        bool signedIn;
        LongInt accessBits;
        bool opens;
    } cases[] = {
        {"no password", false, 0, true},
        {"restricted without liabilities", true, 0x7, false},
        {"restricted with liabilities", true, 0x8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        user.clear();
        GLOBALVARIABLES_THESECURITY.signedIn = c.signedIn;
        GLOBALVARIABLES_THESECURITY.accessBits = c.accessBits;
        bool opened = false;
        if (c.opens) {
            user.expectDialog(kPostPayrollDialog).then([&] { opened = true; }).clickItem(2);
        } else {
            user.alertButton(1);
        }
        MAINMENUS_HANDLEFILE(14);
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(opened, c.opens);
    }
}

// The dialog's own settings: the "no automatic checks" option, the button that
// keeps the program from quitting, and a check form used for these checks only.
TEST_F(PostPayroll, ItsSettingsAndTheFormChosenForTheseChecksOnly) {
    MenuRef forms = GLOBALVARIABLES_NEWP7MENUS[8];
    // The menu marks the program's form, as choosing it does.
    SmallInt current = 0;
    for (SmallInt item = 1; item <= CountMenuItems(forms); ++item) {
        Str255 text;
        GetMenuItemText(forms, item, text);
        if (EqualString(text, Str255(TheDefaults().fileNames[kFileCheckForm]), false, false)) current = item;
    }
    ASSERT_GT(current, 0);
    CheckMenuItem(forms, current, true);
    ASSERT_GT(current, 0);
    ASSERT_GT(CountMenuItems(forms), 1);
    const SmallInt other = current == 1 ? 2 : 1;
    const std::string form(TheDefaults().fileNames[kFileCheckForm].bytes());

    // Quitting: item 33 shows and keeps the program running; the option is ticked.
    GLOBALVARIABLES_DONEFLAG = true;
    user.expectDialog(kPostPayrollDialog).clickItem(34).clickItem(33);
    V11UTILITIES_HANDLEPOSTPAYROLLLIABILITIES(true);
    EXPECT_TRUE(user.finished());
    EXPECT_FALSE(GLOBALVARIABLES_DONEFLAG);
    EXPECT_NE(TheDefaults().prefFlags & (LongInt(1) << kNoAutoLiabChecksBit), 0);

    // Not quitting: item 33 is hidden; the option shows ticked and is cleared;
    // the checks print on another form, and the program's form is back after.
    const auto before = registerFiles();
    user.expectDialog(kPostPayrollDialog).expectItemValue(34, 1).then([&] {
        EXPECT_TRUE(platform::IsDialogItemHidden(GetDialogFromWindow(FrontWindow()), 33));
    });
    user.clickItem(34).clickItem(22).popup(31, other).clickItem(1).alertButton(1);
    Str255 otherName, formWhilePrinting;
    GetMenuItemText(forms, other, otherName);
    platform::SetPrintDialogAnswerer([&](platform::PrintDialogKind) {
        formWhilePrinting = Str255(TheDefaults().fileNames[kFileCheckForm]);
        return true;
    });
    V11UTILITIES_HANDLEPOSTPAYROLLLIABILITIES(true);
    EXPECT_EQ(formWhilePrinting.utf8(), otherName.utf8());
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(TheDefaults().prefFlags & (LongInt(1) << kNoAutoLiabChecksBit), 0);
    EXPECT_FALSE(platform::LastPrintedPDF().empty());
    EXPECT_NE(registerFiles(), before);
    EXPECT_EQ(std::string(TheDefaults().fileNames[kFileCheckForm].bytes()), form);
    EXPECT_NE(GLOBALVARIABLES_FIRSTTEMPLATE, nullptr);
    for (SmallInt item = 1; item <= CountMenuItems(forms); ++item) {
        SmallInt mark = 0;
        GetItemMark(forms, item, &mark);
        EXPECT_EQ(mark != 0, item == current) << "item " << item;
    }
}

}  // namespace
