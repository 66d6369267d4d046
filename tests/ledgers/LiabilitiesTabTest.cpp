// The Liabilities tab: what it shows when it opens, its period popups and
// fields, the checks before a stored payment is used, the breakout rows
// (their item popups and the amounts typed into them across scrolling), the
// stored-payment list, memorizing the check, and the tab in a whole run of
// the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Windows.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/ledgers/LiabilityTabFixture.h"
#include "tests/support/MenuItems.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"

namespace {

using namespace liabilitytest;

std::vector<std::string> TextsOf(MenuRef menu) { return testsupport::ReadMenuItems(menu).items; }
std::vector<std::string> ListRows(ListHandle list) {
    std::vector<std::string> out;
    for (SmallInt r = 0; list && r < LRowCount(list); ++r) out.push_back(platform::ListCellText(list, Cell{r, 0}));
    return out;
}
std::string TabField(SmallInt n) {
    VOVudTextHndl f = UTILITIES_RETURNINDEXEDTEXT(TheTabData().firstText, n);
    Str255 text;
    if (f) UTILITIES_TEXTFIELDSTRING((**f).te, text, true);
    return text.utf8();
}
bool Dimmed(SmallInt item) { return GetControlHilite(EZControl(item)) == 255; }
bool Visible(SmallInt item) { return IsControlVisible(EZControl(item)); }
std::string PopupTitle(SmallInt item) {
    Str255 title;
    GetControlTitle(EZControl(item), title);
    return title.utf8();
}

class LiabilitiesTab : public LiabilityTab {
protected:
    void SetUp() override {
        LiabilityTab::SetUp();
        if (HasFatalFailure()) return;
        openTab();
    }
    static Rect fieldRect(SmallInt n) {
        return (**(**UTILITIES_RETURNINDEXEDTEXT(TheTabData().firstText, n)).te).viewRect;
    }
};

TEST_F(LiabilitiesTab, OpensWithItsPopupsPaymentsAndEmptyRows) {
    EXPECT_EQ(EFTPSLINK_EFTPSYEAR, 2026);
    EXPECT_EQ(field(3), "12/11/26");
    EXPECT_EQ(field(4), "1042");
    EXPECT_EQ(TextsOf(TheTabData().menus[0]), (std::vector<std::string>{"Master List", "Biweekly Employees"}));
    EXPECT_EQ(TextsOf(TheTabData().menus[1]),
              (std::vector<std::string>{"Year", "Month", "Quarter", "One Day", "Between"}));
    for (SmallInt item : {kLiabListPopup, kLiabPeriodPopup}) EXPECT_EQ(EZControlValue(item), 0) << item;
    // Menu 415: its seven lines, the deductions, a separator, the employer contributions.
    MenuRef items = TheTabData().menus[4];
    const std::vector<std::string> texts = TextsOf(items);
    ASSERT_GT(texts.size(), 9u);
    EXPECT_EQ(texts[7], "Federal Income Tax");
    const SmallInt separator = V9CHECKROUTINES_LASTPU5ITEM;
    ASSERT_GT(separator, 8);
    EXPECT_FALSE(IsMenuItemEnabled(items, separator));
    for (SmallInt k : {2, 5, 7}) EXPECT_FALSE(IsMenuItemEnabled(items, k)) << k;
    EXPECT_EQ(texts[std::size_t(separator)], "FUTA");
    EXPECT_EQ(V9CHECKROUTINES_RETURNSTRFROMTITLE(1).utf8(), "Federal Income Tax");
    EXPECT_EQ(V9CHECKROUTINES_RETURNSTRFROMTITLE(-1).utf8(), "FUTA");
    // The stored payments in file order, Edit and Delete dimmed until one is chosen.
    EXPECT_EQ(ListRows(TheTabData().list),
              (std::vector<std::string>{"941 Liability", "FUTA Liability", "State Tax Liability", "SUTA Liability"}));
    EXPECT_TRUE(Dimmed(kLiabEditPayment));
    EXPECT_TRUE(Dimmed(kLiabDeletePayment));
    // Seven empty rows, their amounts right-aligned to one edge.
    for (SmallInt k = 0; k < kVisibleBreakoutRows; ++k) {
        EXPECT_EQ(EZControlValue(SmallInt(kLiabFirstRowPopup + k)), 1) << k;
        EXPECT_EQ(field(SmallInt(9 + k)), "0.00") << k;
        TEHandle te = (**UTILITIES_RETURNINDEXEDTEXT(TheTabData().firstText, SmallInt(9 + k))).te;
        EXPECT_EQ((**te).destRect.right, 641) << "row " << k + 1;
    }

    // A picture of the tab as it opens. The two popups with nothing chosen
    // name what they choose, in grey.
    platform::ClearDrawOps(GetWindowPort(GetDialogWindow(window)));
    DrawDialog(window);
    for (const char* prompt : {"Employee List", "Period"}) {
        bool shown = false;
        for (const platform::DrawOp& op : platform::DrawOps(GetWindowPort(GetDialogWindow(window))))
            shown = shown || (op.op == "Text" && op.text == prompt && op.color.red == op.color.green &&
                              op.color.red > 0x4000 && op.color.red < 0xC000);
        EXPECT_TRUE(shown) << prompt;
    }
    EXPECT_EQ(platform::WritePortPNG(GetWindowPort(GetDialogWindow(window)),
                           testsupport::ScreensFolder("liabilities") + "/tab-opened.png"),
              noErr);
}

TEST_F(LiabilitiesTab, PeriodChoicesSetTheirFields) {
    choose(kLiabPeriodPopup, kPeriodMonth);
    EXPECT_EQ(PopupTitle(kLiabPeriodPopup), "Month");
    EXPECT_EQ(field(1), "2026");
    EXPECT_TRUE(Visible(kLiabMonthQuarterPopup));
    EXPECT_EQ(GetControlMaximum(EZControl(kLiabMonthQuarterPopup)), 12);
    choose(kLiabMonthQuarterPopup, 11);
    EXPECT_EQ(PopupTitle(kLiabMonthQuarterPopup), "November");
    // The quarter menu takes the popup's place, and the month is kept for later.
    choose(kLiabPeriodPopup, kPeriodQuarter);
    EXPECT_EQ(GetControlMaximum(EZControl(kLiabMonthQuarterPopup)), 4);
    choose(kLiabPeriodPopup, kPeriodMonth);
    EXPECT_EQ(EZControlValue(kLiabMonthQuarterPopup), 11);
    EXPECT_EQ(PopupTitle(kLiabMonthQuarterPopup), "November");
    LongWord start = 0, finish = 0;
    V9CHECKROUTINES_DOWNLOADTHEPERIOD(start, finish);
    EXPECT_EQ(start, LongWord(platform::MacSeconds(2026, 11, 1, 0, 0, 1)));
    EXPECT_EQ(finish, LongWord(platform::MacSeconds(2026, 11, 30, 0, 0, 1)));
    EXPECT_EQ(V9CHECKROUTINES_SUPERIOD, 16);
    EXPECT_EQ(V9CHECKROUTINES_SUYEAR, 2026);

    // A range shows the second date as wide as the first; other choices hide it.
    choose(kLiabPeriodPopup, kPeriodRange);
    EXPECT_EQ(field(1), "12/12/26");
    EXPECT_EQ(field(2), "12/12/26");
    EXPECT_EQ(fieldRect(2).right - fieldRect(2).left, fieldRect(1).right - fieldRect(1).left);
    EXPECT_FALSE(Visible(kLiabMonthQuarterPopup));
    // The payment year comes from the period, not from the first field read as a number.
    setField(1, "1/3/25");
    setField(2, "1/30/25");
    V9CHECKROUTINES_DOWNLOADTHEPERIOD(start, finish);
    EXPECT_EQ(EFTPSLINK_EFTPSYEAR, 2025);
    EXPECT_EQ(V9CHECKROUTINES_SUPERIOD, 6);
    choose(kLiabPeriodPopup, kPeriodOneDay);
    EXPECT_EQ(field(1), "12/12/26");
    EXPECT_EQ(fieldRect(2).right, fieldRect(2).left);
    choose(kLiabPeriodPopup, kPeriodYear);
    EXPECT_EQ(field(1), "2026");
    EXPECT_EQ(TheTabData().activeText, (**UTILITIES_RETURNINDEXEDTEXT(TheTabData().firstText, 1)).te);

    // The verification report asks for a valid period first.
    SetControlValue(EZControl(kLiabPeriodPopup), 0);
    user.clear();
    user.waitAlert().alertButton(1);
    V9CHECKROUTINES_HANDLELIABILITYICONCOMMAND(kLiabIconVerify);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(lastAlertText(),
              "You can't do that until you enter a valid date or select a month or quarter from the popup menu.");
}

TEST_F(LiabilitiesTab, UsingAPaymentNeedsRowListAndPeriodInThatOrder) {
    struct Case {
        const char* name;
        SmallInt row, list, period;
        const char* field1;
        const char* field2;
        const char* message;
    };
    const Case cases[] = {
        {"nothing chosen", -1, 0, 0, "", "", "You can't do that until you select a payment from the list."},
        {"no list", 0, 0, 0, "", "", "You can't do that until you select an employee list from the popup menu."},
        {"no period", 0, 1, 0, "", "", "You can't do that until you select a date period from the popup menu."},
        {"no month", 0, 1, kPeriodMonth, "2026", "",
         "You can't do that until you enter a valid date or select a month or quarter from the popup menu."},
        {"range over two months", 0, 1, kPeriodRange, "3/31/26", "4/1/26",
         "\"Between\" dates must be in the same month."},
        {"range over two years", 0, 1, kPeriodRange, "3/5/25", "3/20/26",
         "\"Between\" dates must be in the same month."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selectRow(c.row);
        SetControlValue(EZControl(kLiabListPopup), c.list);
        SetControlValue(EZControl(kLiabPeriodPopup), c.period);
        SetControlValue(EZControl(kLiabMonthQuarterPopup), 0);
        setField(1, c.field1);
        setField(2, c.field2);
        setField(5, "");
        user.clear();
        user.waitAlert().alertButton(1);
        hit(kLiabUsePayment);
        EXPECT_TRUE(user.finished());  // one message and no other
        EXPECT_EQ(lastAlertText(), c.message);
        EXPECT_EQ(field(5), "");
    }
    // All there: the check is filled for December.
    user.clear();
    selectRow(0);
    choose(kLiabListPopup, 1);
    choose(kLiabPeriodPopup, kPeriodRange);
    setField(1, "12/1/26");
    setField(2, "12/31/26");
    hit(kLiabUsePayment);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(field(5), "Internal Revenue");
    EXPECT_NE(field(6), "");
    EXPECT_EQ(V9CHECKROUTINES_PAYMENTID, 128);
    EXPECT_EQ(V9CHECKROUTINES_SELTIME1, LongWord(platform::MacSeconds(2026, 12, 1, 1, 1, 1)));
    EXPECT_EQ(V9CHECKROUTINES_SUPERIOD, 17);
    EXPECT_EQ(field(9), utilities::MoneyText(balance("Federal Income Tax")).utf8());
}

TEST_F(LiabilitiesTab, ListSelectionShowsThePaymentsItems) {
    selectRow(0);
    EXPECT_FALSE(Dimmed(kLiabEditPayment));
    EXPECT_FALSE(Dimmed(kLiabDeletePayment));
    const SmallInt codes[] = {1, 2, 3, -2, -3, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(V9CHECKROUTINES_THEBREAKOUTS[i].itemCode, codes[i]) << i;
        EXPECT_EQ(V9CHECKROUTINES_THEBREAKOUTS[i].amount, 0) << i;
    }
    EXPECT_EQ(PopupTitle(kLiabFirstRowPopup), "Federal Income Tax");
    EXPECT_EQ(utilities::DialogItemString(window, kLiabFirstTypeText).utf8(), "Federal");
    EXPECT_EQ(utilities::DialogItemString(window, SmallInt(kLiabFirstTypeText + 3)).utf8(), "Emplr.");
    selectRow(-1);
    EXPECT_TRUE(Dimmed(kLiabEditPayment));
    for (const BreakOutRec& row : V9CHECKROUTINES_THEBREAKOUTS) EXPECT_EQ(row.itemCode, 0);

    // Deleting asks first; No keeps the payment.
    selectRow(1);
    user.clear();
    user.waitAlert().alertButton(2);
    hit(kLiabDeletePayment);
    EXPECT_EQ(lastAlertText(), "Are you sure that you want to delete the payment \"FUTA Liability\"?");
    EXPECT_EQ(LRowCount(TheTabData().list), 4);
    user.clear();
    user.waitAlert().alertButton(1);
    hit(kLiabDeletePayment);
    EXPECT_EQ(ListRows(TheTabData().list),
              (std::vector<std::string>{"941 Liability", "State Tax Liability", "SUTA Liability"}));
    EXPECT_TRUE(user.finished());
}

TEST_F(LiabilitiesTab, RowPopupsChooseItemsAndTypedAmountsSurviveScrolling) {
    const SmallInt separator = V9CHECKROUTINES_LASTPU5ITEM;
    struct Case {
        SmallInt popup, value, code, type;
        const char* typeName;
    };
    const Case cases[] = {
        {44, 8, 1, 1, "Federal"},
        {45, SmallInt(separator + 1), -1, -1, "Emplr."},
        {46, 6, kLiabItemAdvEIC, kLiabItemAdvEIC, "Adv. EIC"},
        {47, 3, kLiabItemPen, kLiabItemPen, "Pen."},
        {48, 4, kLiabItemInt, kLiabItemInt, "Int."},
        {49, 1, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popup);
        choose(c.popup, c.value);
        const BreakOutRec& row = V9CHECKROUTINES_THEBREAKOUTS[c.popup - kLiabFirstRowPopup];
        EXPECT_EQ(row.itemCode, c.code);
        EXPECT_EQ(row.itemType, c.type);
        EXPECT_EQ(utilities::DialogItemString(window, SmallInt(c.popup + 10)).utf8(), c.typeName);
    }

    // Amounts typed into the rows are kept while the rows scroll.
    setField(9, "12.34");
    setField(15, "5.00");
    ControlHandle bar = TheTabData().scrollBar;
    ASSERT_NE(bar, nullptr);
    MAINLOOPS_LIABILITIESSCREENSCROLL(bar, kControlDownButtonPart);
    MAINLOOPS_LIABILITIESSCREENSCROLL(bar, kControlDownButtonPart);
    EXPECT_EQ(GetControlValue(bar), 2);
    EXPECT_EQ(V9CHECKROUTINES_THEBREAKOUTS[0].amount, 1234);
    EXPECT_EQ(V9CHECKROUTINES_THEBREAKOUTS[6].amount, 500);
    EXPECT_EQ(field(9), "0.00");   // row 3
    EXPECT_EQ(field(13), "5.00");  // row 7
    EXPECT_EQ(PopupTitle(kLiabFirstRowPopup), TextsOf(TheTabData().menus[4])[5]);  // row 3: "Adv. EIC"
    setField(15, "7.50");  // row 9
    MAINLOOPS_LIABILITIESSCREENSCROLL(bar, kControlPageUpPart);
    MAINLOOPS_LIABILITIESSCREENSCROLL(bar, kControlPageUpPart);
    EXPECT_EQ(field(9), "12.34");
    EXPECT_EQ(V9CHECKROUTINES_THEBREAKOUTS[8].amount, 750);

    // The rows, with the payee, address and memo, memorize as a stored payment.
    setField(5, "State Tax Department");
    setField(7, "PO Box 1\rCapital City");
    setField(8, "Account 77");
    PaymentRec payment{};
    V9CHECKROUTINES_DOWNLOADMEMORIZE(payment);
    EXPECT_EQ(payment.title.utf8(), "State Tax Department");
    EXPECT_EQ(payment.payee.utf8(), "State Tax Department");
    EXPECT_EQ(payment.category.utf8(), "PO Box 1\rCapital City");
    EXPECT_EQ(payment.memo.utf8(), "Account 77");
    EXPECT_EQ(Packed(payment.items[0]), 1);
    EXPECT_EQ(Packed(payment.items[1]), -1);
    EXPECT_EQ(Packed(payment.items[2]), kLiabItemAdvEIC);
    EXPECT_EQ(Packed(payment.origin), -1);
    EXPECT_EQ(Packed(payment.flags), 1);
}

// A breakout row pays 0.00 or more of its item: an amount below zero is
// refused with a message and the row's field gets the focus, also when the
// row was scrolled out of sight (it is scrolled back); only an Adv. EIC row
// takes the credit off the check.
TEST_F(LiabilitiesTab, ARowBelowZeroIsRefusedButAnAdvEICRow) {
    const std::string belowZero =
        "\" is below zero: a liability check pays 0.00 or more of each item (only Adv. EIC is taken off).  Please "
        "type an amount such as 1,250.00.";
    ControlHandle bar = TheTabData().scrollBar;
    ASSERT_NE(bar, nullptr);
    struct Case {
        const char* what;
        SmallInt scrolls;  // rows scrolled down after typing
        const char* shown;  // the amount the message names
    };
    for (const Case& c : {Case{"in sight", 0, "-10.00"}, {"scrolled out of sight", 3, "-10.00"}}) {
        SCOPED_TRACE(c.what);
        const std::size_t entries = registerEntries().size();
        selectRow(0);
        setField(5, "Internal Revenue");
        setField(6, "445.74");
        setField(9, "-10.00");
        for (SmallInt k = 0; k < c.scrolls; ++k) MAINLOOPS_LIABILITIESSCREENSCROLL(bar, kControlDownButtonPart);
        EXPECT_EQ(GetControlValue(bar), c.scrolls);
        user.clear();
        user.waitAlert().alertButton(1);
        V9CHECKROUTINES_HANDLELIABILITYICONCOMMAND(kLiabIconRecord);
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(lastAlertText(), std::string("The amount \"") + c.shown + belowZero);
        EXPECT_EQ(registerEntries().size(), entries) << "nothing recorded";
        EXPECT_EQ(GetControlValue(bar), 0) << "the row is in sight";
        EXPECT_EQ(TheTabData().activeText, (**UTILITIES_RETURNINDEXEDTEXT(TheTabData().firstText, 9)).te);
        EXPECT_EQ(field(9), "-10.00");
    }

    // The advance earned-income credit is taken off: its row is below zero.
    const std::size_t entries = registerEntries().size();
    choose(kLiabFirstRowPopup, 6);
    ASSERT_EQ(V9CHECKROUTINES_THEBREAKOUTS[0].itemCode, kLiabItemAdvEIC);
    setField(6, "5.00");
    setField(9, "-10.00");
    setField(10, "15.00");
    user.clear();
    V9CHECKROUTINES_HANDLELIABILITYICONCOMMAND(kLiabIconRecord);
    EXPECT_TRUE(user.finished());
    const std::vector<V9Register> after = registerEntries();
    ASSERT_EQ(after.size(), entries + 1);
    const auto check = std::find_if(after.begin(), after.end(), [](const V9Register& e) { return e.number == 1042; });
    ASSERT_NE(check, after.end());
    EXPECT_EQ(LongInt(check->amount), 500);
    EXPECT_EQ(LongInt(check->items[0]), kLiabItemAdvEIC);
    EXPECT_EQ(LongInt(check->itemAmounts[0]), -1000);
}

// The breakout is what a check pays down in the liability registers: Record
// and Print refuse a check whose rows with an item do not add up to its
// amount, name both sums and write nothing; rows that do are recorded.
TEST_F(LiabilitiesTab, ACheckWhoseBreakoutDoesNotAddUpIsRefused) {
    struct Case {
        const char* what;
        SmallInt command;
        SmallInt item1, item2;  // row popup values (1 None, 8 Federal, 3 Pen.)
        const char *row1, *row2, *amount;
        const char* message;  // empty: recorded
    };
    const Case cases[] = {
        {"every row at None", kLiabIconRecord, 1, 1, "0.00", "0.00", "50.00",
         "The breakout adds up to 0.00, not to the check's 50.00."},
        {"an amount on a row at None", kLiabIconRecord, 1, 1, "50.00", "0.00", "50.00",
         "The breakout adds up to 0.00, not to the check's 50.00."},
        {"rows short of the check", kLiabIconRecord, 8, 3, "20.00", "20.00", "50.00",
         "The breakout adds up to 40.00, not to the check's 50.00."},
        {"rows over the check", kLiabIconRecord, 8, 1, "60.00", "0.00", "50.00",
         "The breakout adds up to 60.00, not to the check's 50.00."},
        {"printed, rows at None", kLiabIconPrint, 1, 1, "0.00", "0.00", "50.00",
         "The breakout adds up to 0.00, not to the check's 50.00."},
        {"rows that add up", kLiabIconRecord, 8, 3, "30.00", "20.00", "50.00", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t entries = registerEntries().size();
        choose(kLiabFirstRowPopup, c.item1);
        choose(SmallInt(kLiabFirstRowPopup + 1), c.item2);
        setField(5, "IRS");
        setField(6, c.amount);
        setField(9, c.row1);
        setField(10, c.row2);
        user.clear();
        if (*c.message) user.waitAlert().alertButton(1);
        V9CHECKROUTINES_HANDLELIABILITYICONCOMMAND(c.command);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        if (*c.message) {
            EXPECT_EQ(lastAlertText().rfind(c.message, 0), 0u) << lastAlertText();
            EXPECT_EQ(registerEntries().size(), entries) << "nothing recorded";
            EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1042);
            EXPECT_EQ(field(6), c.amount) << "the check is left as typed";
            continue;
        }
        const std::vector<V9Register> after = registerEntries();
        ASSERT_EQ(after.size(), entries + 1);
        EXPECT_EQ(LongInt(after.back().amount), 5000);
        EXPECT_EQ(LongInt(after.back().itemAmounts[0]) + LongInt(after.back().itemAmounts[1]), 5000);
    }
}

// Memorizing the check offers it as a new stored payment. An item is paid
// by one stored payment: a check whose rows pay the 941 payment's items is
// not saved as a second payment of them.
TEST_F(LiabilitiesTab, MemorizedCheckIsOfferedAsANewStoredPayment) {
    selectRow(0);
    setField(5, "Internal Revenue Service");
    setField(8, "Form 941");
    user.clear();
    user.waitDialog(kPaymentEditDialog)
        .expectItemText(kPayEditTitle, "Internal Revenue Service")
        .expectItemText(kPayEditMemo, "Form 941")
        .expectItemText(kPayEditCount, "5")
        .clickItem(kPayEditOK)
        .waitAlert()
        .alertButton(1)
        .expectDialog(kPaymentEditDialog)
        .clickItem(kPayEditCancel);
    V9CHECKROUTINES_HANDLELIABILITYICONCOMMAND(kLiabIconMemorize);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(lastAlertText(), "\"Federal Income Tax\" is already paid by the stored payment \"941 Liability\".  An item "
                               "is paid by one stored payment only: take it out of \"941 Liability\" first.");
    EXPECT_EQ(ListRows(TheTabData().list).size(), 4u);

    // A check for the advance earned-income credit, which no payment pays.
    selectRow(-1);
    choose(kLiabFirstRowPopup, 6);
    setField(5, "Internal Revenue Service");
    setField(8, "Form 941");
    user.clear();
    user.waitDialog(kPaymentEditDialog).clickItem(kPayEditOK).waitAlert().alertButton(1);
    V9CHECKROUTINES_HANDLELIABILITYICONCOMMAND(kLiabIconMemorize);
    EXPECT_TRUE(user.finished());
    const std::vector<std::string> rows = ListRows(TheTabData().list);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.back(), "Internal Revenue Service");
    PaymentRec stored{};
    ASSERT_TRUE(payments::ReadPayment(4, stored));
    EXPECT_EQ(stored.payee.utf8(), "Internal Revenue Service");
    EXPECT_EQ(stored.memo.utf8(), "Form 941");
    EXPECT_EQ(std::vector<SmallInt>(std::begin(stored.items), std::end(stored.items)),
              (std::vector<SmallInt>{kAdvanceEICCode, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(LiabilitiesTab, IconsRunTheirCommandsOnlyOnTheTab) {
    // The payment history icon opens the payment history.
    user.clear();
    user.waitDialog(kPaymentInquiryDialog).clickItem(kPayInqDone);
    DispatchIconCommand(kLiabIconPaymentHistory);
    EXPECT_TRUE(user.finished());
    // The coupon's hand-off needs the forms program, which is not installed here:
    // it says so and records nothing.
    const std::size_t entries = registerEntries().size();
    user.clear();
    user.waitAlert().alertButton(1);
    DispatchIconCommand(kLiabIconHandOff);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(registerEntries().size(), entries);
    // Off the tab the commands do nothing (no dialog: the script is empty).
    user.clear();
    GLOBALVARIABLES_G_CURRENTMODE = kModeEmployees;
    for (SmallInt command = kLiabIconRegister; command <= kLiabIconRecord; ++command)
        V9CHECKROUTINES_HANDLELIABILITYICONCOMMAND(command);
    GLOBALVARIABLES_G_CURRENTMODE = kModeLiabilities;
    EXPECT_EQ(registerEntries().size(), entries);
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1042);
}

// ---- A whole run --------------------------------------------------------------------------------------

class LiabilitiesTabSession : public programrun::ProgramRun {};

TEST_F(LiabilitiesTabSession, TabOpensOnTheSampleCompanyAndFillsACheck) {
    const std::string picture = testsupport::ScreensFolder("liabilities") + "/tab-filled-check.png";
    FirstStart();
    user.then([this, picture] {
        CreateDefaultPayments();
        user.clickAt(programrun::ToolbarTabPoint(7));
        user.then([this, picture] {
            ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeLiabilities);
            ASSERT_NE(TheTabData().list, nullptr);
            EXPECT_EQ(LRowCount(TheTabData().list), 4);
            // The 941 payment for the whole year of the pay history.
            user.clickItemAt(kLiabPaymentList, Point{8, 30});
            user.popup(kLiabListPopup, "Master List");
            user.popup(kLiabPeriodPopup, "Year");
            user.clickItem(kLiabUsePayment);
            user.then([this, picture] {
                EXPECT_EQ(V9CHECKROUTINES_THEBREAKOUTS[0].itemCode, 1);
                EXPECT_EQ(TabField(5), "Internal Revenue");
                user.screenshot(picture);
                user.menu(15001, 20);
            });
        });
    });
    runToEnd();
    EXPECT_TRUE(std::filesystem::exists(picture));
}

}  // namespace
