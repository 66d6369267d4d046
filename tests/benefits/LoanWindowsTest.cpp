// The loan in the HR tab's fields, the ledger window, advances and the loan
// reports, in sessions of the scripted user.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "benefits/LoanManager.h"
#include "ledgers/NewUtilsRegisters.h"
#include "platform/Dialogs.h"
#include "platform/FieldLimits.h"
#include "platform/Memory.h"
#include "platform/Pictures.h"
#include "platform/Platform.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "reports/framework/ReportCriteria.h"
#include "reports/framework/ReportUtils.h"
#include "reports/standard/ReportFrame.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/support/TabLines.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"

namespace {

using namespace employeetest;
using platform::ScriptedUser;

constexpr const char* kEmployee = "Lee, Ana";
constexpr const char* kOther = "Moss, Ben";
constexpr SmallInt kFirst = 99;  // the HR tab's first loan item
constexpr SmallInt kRepayingDeduction = 5;  // the loans are repaid through the fifth deduction

using testsupport::TabLines;

class LoanWindows : public EmployeeFixture {
protected:
    ScriptedUser& user = ScriptedUser::Get();
    LongInt regs_ = 0;

    void SetUp() override {
        EmployeeFixture::SetUp();
        user.clear();
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Registers", &regs_), noErr);
        GLOBALVARIABLES_ALTVREFS[2] = regs_;
        ASSERT_EQ(HCreate(0, defaults_, "Acme", kEmployeeFileCreator, FourCC("Pr02")), noErr);
        HCreateResFile(0, defaults_, "Acme");
        TheDefaults().fileNames[kFileCompany] = PStr<33>("Acme");
        TheDefaults().fileNames[kFileRegister] = PStr<33>("Check Register");
        WriteEmployee(kEmployee, Employee("Ana Lee", 20.0, kPayBiweekly, true), {});
        WriteEmployee(kOther, Employee("Ben Moss", 20.0, kPayBiweekly, true), {});
        WriteEmployeeList("Master List", {kEmployee, kOther});
        TheDefaults().fileNames[kFileEmployee] = PStr<33>(kEmployee);
        GLOBALVARIABLES_CHECKNUMBER = 3001;
    }
    void TearDown() override {
        platform::SetPrintDialogAnswerer(nullptr);
        LOANMANAGER_INITLOANMANAGER();
        EmployeeFixture::TearDown();
    }

    // The employee's loan: a set-up and these entries (amount, flags), saved.
    void storeLoan(LongInt balance, LongInt payment, LongInt fee, std::vector<std::pair<LongInt, LongInt>> entries,
                   const char* file = kEmployee) {
        TheDefaults().fileNames[kFileEmployee] = PStr<33>(file);
        LOANMANAGER_LOADLOANMANAGER(false);
        while (LMDetailHndl n = LOANMANAGER_G_LMGLOBALS.firstDetail) {
            LOANMANAGER_G_LMGLOBALS.firstDetail = (**n).next;
            DisposeHandle(reinterpret_cast<Handle>(n));
        }
        LMDataRec& s = **LOANMANAGER_G_LMGLOBALS.data;
        s.balance = balance;
        s.paymentAmount = payment;
        s.loanFee = fee;
        s.deductionIndex = kRepayingDeduction;
        LongWord date = LongWord(platform::MacSeconds(2024, 1, 5));
        for (const auto& [amount, flags] : entries) {
            LOANMANAGER_LMADDDETAIL(amount, 11);
            LMDetailHndl last = LOANMANAGER_G_LMGLOBALS.firstDetail;
            while ((**last).next) last = (**last).next;
            (**last).rec.flags = flags;
            (**last).rec.date = date;
            date += 86400 * 14;
        }
        ASSERT_EQ(LOANMANAGER_SAVELOANMANAGER(), noErr);
        TheDefaults().fileNames[kFileEmployee] = PStr<33>(kEmployee);
        LOANMANAGER_LOADLOANMANAGER(false);
    }
    std::vector<LMDetailRec> storedLedger(const char* file = kEmployee) {
        LMDataRec s{};
        std::vector<LMDetailRec> ledger;
        EXPECT_TRUE(loanmanager::ReadLoan(Str255(file), s, ledger));
        return ledger;
    }
    LMDataRec storedSetup(const char* file = kEmployee) {
        LMDataRec s{};
        std::vector<LMDetailRec> ledger;
        EXPECT_TRUE(loanmanager::ReadLoan(Str255(file), s, ledger));
        return s;
    }
    static LMDataRec& held() { return **LOANMANAGER_G_LMGLOBALS.data; }
    // A window with the HR tab's loan fields after its own items; null when
    // their resources are missing.
    static DialogPtr loanDialog() {
        DialogPtr dialog = GetNewDialog(600, nullptr, kFirstWindowOfClass);
        if (!dialog) return nullptr;
        for (SmallInt id : {15590, 15591}) {
            Handle items = GetResource(FourCC("DITL"), id);
            if (!items) {
                DisposeDialog(dialog);
                return nullptr;
            }
            AppendDITL(dialog, items, 0);
        }
        return dialog;
    }
    void retype(DialogItemIndex item, const std::string& text) {
        user.clickItem(item).then([item] {
            SelectDialogItemText(GetDialogFromWindow(ScriptedUser::Get().frontWindow()), item, 0, 32767);
        });
        user.type(text);
    }
};

const LongInt kAdvance = Bit(lmKindAdvance);
const LongInt kPayment = Bit(lmKindPayment) | Bit(lmLowersBalance);
const LongInt kLoweringAdjustment = Bit(lmKindAdjustment) | Bit(lmLowersBalance);

// ---- The ledger window ------------------------------------------------------------------------

TEST_F(LoanWindows, OpeningAndClosingTheLedgerChangesNoByte) {
    storeLoan(80000, 10000, 0, {{100000, kAdvance}, {20000, kPayment}});
    const std::optional<Bytes> setup = ResBytes(kEmployee, kLoanSetupType, kLoanResID);
    const std::optional<Bytes> ledger = ResBytes(kEmployee, kLoanLedgerType, kLoanResID);
    user.waitDialog(19101).key("escape");
    EXPECT_EQ(LOANMANAGER_VIEWLOANMANAGERDETAILS(), 80000);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(ResBytes(kEmployee, kLoanSetupType, kLoanResID), setup);
    EXPECT_EQ(ResBytes(kEmployee, kLoanLedgerType, kLoanResID), ledger);
}

// The ledger list draws a row's pieces 2 to 5 under "Date", "Amount",
// "Description" and "Balance", the amount green or red by piece 1: each row
// is made in that order; a balance below zero leads with its minus sign.
TEST_F(LoanWindows, LedgerRowsStandUnderTheirColumns) {
    storeLoan(-4500, 10000, 0, {{10000, kAdvance}, {14500, kPayment}});
    std::vector<std::vector<std::string>> rows;
    user.waitDialog(19101)
        .then([&] {
            ListHandle list = CUSTOMLISTS_LISTOFITEM(GetDialogFromWindow(user.frontWindow()), 1);
            ASSERT_NE(list, nullptr);
            for (SmallInt r = 0; r < LRowCount(list); ++r) {
                char bytes[256];
                SmallInt length = sizeof bytes;
                LGetCell(bytes, &length, Cell{r, 0}, list);
                const Str255 row = Str255::fromBytes(std::string(bytes, std::size_t(length)));
                std::vector<std::string> pieces;
                for (SmallInt piece = 1; piece <= 5; ++piece)
                    pieces.push_back(CUSTOMLISTS_GETSTRPIECE(row, piece).utf8());
                rows.push_back(pieces);
            }
        })
        .screenshot(testsupport::ScreensFolder("benefits") + "/loan-ledger.png")
        .key("escape");
    LOANMANAGER_VIEWLOANMANAGERDETAILS();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "\x02");
    EXPECT_EQ(rows[0][2], " $100.00");
    EXPECT_EQ(rows[0][3], "Advance");
    EXPECT_EQ(rows[0][4], " $100.00");
    EXPECT_EQ(rows[1][0], "\x01");
    EXPECT_EQ(rows[1][2], " $145.00");
    EXPECT_EQ(rows[1][3], "Payment");
    EXPECT_EQ(rows[1][4], " -$45.00");
    EXPECT_EQ(rows[0][1], utilities::ShortDateText(LongWord(platform::MacSeconds(2024, 1, 5))).utf8());
}

TEST_F(LoanWindows, EditingALoweringAdjustmentKeepsItsDirection) {
    storeLoan(80000, 10000, 0, {{100000, kAdvance}, {20000, kLoweringAdjustment}});
    LMDetailHndl adjustment = LOANMANAGER_RETURNDETAILHNDLFROMINDEX(2);
    ASSERT_NE(adjustment, nullptr);
    user.waitDialog(19102);
    retype(6, "02/15/24");
    user.clickItem(1);
    ASSERT_TRUE(LOANMANAGER_EDITLMENTRY(adjustment));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(Packed((**adjustment).rec.flags), kLoweringAdjustment);
    EXPECT_EQ(Packed((**adjustment).rec.date), LongWord(platform::MacSeconds(2024, 2, 15)));
    // The ledger's sum is still the balance: saving adds nothing.
    ASSERT_EQ(LOANMANAGER_SAVELOANMANAGER(), noErr);
    EXPECT_EQ(storedLedger().size(), 2u);
    EXPECT_EQ(storedSetup().balance, 80000);
    // A Payment edited into an Adjustment raises the balance.
    LMDetailHndl payment = adjustment;
    (**payment).rec.flags = kPayment;
    user.waitDialog(19102).popup(8, 7).clickItem(1);
    ASSERT_TRUE(LOANMANAGER_EDITLMENTRY(payment));
    EXPECT_EQ(Packed((**payment).rec.flags), Bit(lmKindAdjustment));
}

// A ledger entry's date and amount are read strictly: one that does not read
// (or an amount below zero) is named and keeps the caret, the dialog stays
// and the entry keeps its date and amount.
TEST_F(LoanWindows, AnEntryThatDoesNotReadIsRefusedAndTheEntryKept) {
    storeLoan(100000, 10000, 0, {{100000, kAdvance}});
    LMDetailHndl entry = LOANMANAGER_RETURNDETAILHNDLFROMINDEX(1);
    ASSERT_NE(entry, nullptr);
    const LMDetailRec before = (**entry).rec;
    const struct {
        DialogItemIndex item;
        const char* typed;
        const char* message;
    } cases[] = {
        {7, "12abc", "The amount of the entry must be a number from 0.00 to 21,474,836.47."},
        {7, "$5", "The amount of the entry must be a number from 0.00 to 21,474,836.47."},
        {7, "1,2,3", "The amount of the entry must be a number from 0.00 to 21,474,836.47."},
        {7, "-5.00", "The amount of the entry must be a number from 0.00 to 21,474,836.47."},
        {6, "13/45/24", "The date of the entry must be a date on the calendar, such as 12/31/2026."},
        {6, "2/30/24", "The date of the entry must be a date on the calendar, such as 12/31/2026."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const DialogItemIndex item = c.item;
        user.waitDialog(19102);
        retype(item, c.typed);
        user.clickItem(1).alertButton(1).then([item] {
            EXPECT_EQ(GetDialogKeyboardFocusItem(GetDialogFromWindow(FrontWindow())), item);
        });
        user.clickItem(2);
        EXPECT_FALSE(LOANMANAGER_EDITLMENTRY(entry));
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(platform::ShownAlerts().back().texts.at(0), c.message);
        EXPECT_EQ(std::memcmp(&(**entry).rec, &before, sizeof before), 0);
    }
    // Typed right, both are taken.
    user.waitDialog(19102);
    retype(7, " 1,250.50 ");
    user.clickItem(1);
    ASSERT_TRUE(LOANMANAGER_EDITLMENTRY(entry));
    EXPECT_EQ(Packed((**entry).rec.amount), 125050);
}

// ---- The HR tab's fields ----------------------------------------------------------------------

TEST_F(LoanWindows, UnreadableFieldsAreRefusedAndChangeNothing) {
    storeLoan(120000, 10000, 0, {{120000, kAdvance}});
    held().flags |= Bit(lmFeeOn) | Bit(lmInterestOn);  // the fee, grace and rate fields are on: they are read
    DialogPtr dialog = loanDialog();
    ASSERT_NE(dialog, nullptr);
    LOANMANAGER_LOADLMDIALOG(dialog, kFirst);
    EXPECT_EQ(utilities::DialogItemString(dialog, kFirst + loanmanager::kBalanceField).utf8(), "1,200.00");
    EXPECT_EQ(utilities::DialogItemString(dialog, kFirst + loanmanager::kPercentField).utf8(), "100.00");
    const LMDataRec before = held();
    for (const char* typed : {"$1,200", "$100", "12a", "1.2.3"}) {
        SCOPED_TRACE(typed);
        utilities::SetDialogItemString(dialog, kFirst + loanmanager::kBalanceField, Str255(typed));
        user.alertButton(1);
        EXPECT_FALSE(LOANMANAGER_SAVELMDIALOG(dialog, kFirst));
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(std::memcmp(&held(), &before, sizeof before), 0);
    }
    utilities::SetDialogItemString(dialog, kFirst + loanmanager::kBalanceField, Str255("1,200.00"));
    // Each setting has its range: amounts, the balance and the fee 0 or more, the most per
    // check and the interest rate percentages, the grace days a count.
    const struct {
        SmallInt field;
        const char* typed;
        const char* message;
    } ranges[] = {
        {loanmanager::kPercentField, "-5.00",
         "The most per check (% of net) \"-5.00\" is not a number from 0.00 to 100.00."},
        {loanmanager::kPercentField, "100.01",
         "The most per check (% of net) \"100.01\" is not a number from 0.00 to 100.00."},
        {loanmanager::kRateField, "-1", "The interest rate \"-1\" is not a number from 0.00 to 100.00."},
        {loanmanager::kPaymentField, "-55", "The payment per paycheck \"-55\" is not a number from 0.00 to 21,474,836.47."},
        {loanmanager::kFeeField, "-1.00", "The loan fee \"-1.00\" is not a number from 0.00 to 21,474,836.47."},
        {loanmanager::kGraceField, "-3", "The grace days \"-3\" is not a whole number from 0 to 32767."},
        {loanmanager::kGraceField, "1,2,3", "The grace days \"1,2,3\" is not a whole number from 0 to 32767."},
        // Repayments never take a balance below zero: none is typed either.
        {loanmanager::kBalanceField, "-200", "The balance \"-200\" is not a number from 0.00 to 21,474,836.47."},
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.typed);
        const DialogItemIndex item = DialogItemIndex(kFirst + r.field);
        const Str255 kept = utilities::DialogItemString(dialog, item);
        utilities::SetDialogItemString(dialog, item, Str255(r.typed));
        user.alertButton(1);
        EXPECT_FALSE(LOANMANAGER_SAVELMDIALOG(dialog, kFirst));
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(platform::ShownAlerts().back().texts.at(0), r.message);
        EXPECT_EQ(GetDialogKeyboardFocusItem(dialog), item);
        EXPECT_EQ(std::memcmp(&held(), &before, sizeof before), 0);
        utilities::SetDialogItemString(dialog, item, kept);
    }
    utilities::SetDialogItemString(dialog, kFirst + loanmanager::kBalanceField, Str255("1,100.50"));
    utilities::SetDialogItemString(dialog, kFirst + loanmanager::kPaymentField, Str255("55"));
    EXPECT_TRUE(LOANMANAGER_SAVELMDIALOG(dialog, kFirst));
    EXPECT_EQ(held().balance, 110050);
    EXPECT_EQ(held().paymentAmount, 5500);
    EXPECT_EQ(held().percentOfNet, 10000000);
    DisposeDialog(dialog);
}

// With its box clear the loan fee field is off: a click, Tab and typing do
// not reach it, and Save neither reads nor checks what it holds (a fee typed
// before the box was cleared is not refused and not stored).
TEST_F(LoanWindows, TheFeeFieldIsOffWhileItsBoxIsClear) {
    storeLoan(120000, 10000, 2500, {{120000, kAdvance}});
    DialogPtr dialog = loanDialog();
    ASSERT_NE(dialog, nullptr);
    LOANMANAGER_LOADLMDIALOG(dialog, kFirst);
    ShowWindow(GetDialogWindow(dialog));
    SelectWindow(GetDialogWindow(dialog));
    const DialogItemIndex fee = kFirst + loanmanager::kFeeField, payment = kFirst + loanmanager::kPaymentField;
    ASSERT_FALSE(utilities::CheckBoxOn(dialog, kFirst + loanmanager::kFeeBox));
    EXPECT_FALSE(platform::DialogItemOn(dialog, fee));
    const std::string feeShown = utilities::DialogItemString(dialog, fee).utf8();
    const LongInt feeKept = held().loanFee;
    // The click on the fee leaves the caret in the payment (all of it
    // selected); Tab from the percent field passes the fee (and the grace
    // days and rate, off with their box) by.
    DialogItemIndex tabbedTo = 0;
    user.screenshot(testsupport::ScreensFolder("benefits") + "/loan-fee-off.png");
    user.clickItem(fee).type("9").clickItem(kFirst + loanmanager::kPercentField).key("tab").type("7");
    DialogItemIndex hit = 0;
    while (!user.finished()) ModalDialog(nullptr, &hit);
    tabbedTo = GetDialogKeyboardFocusItem(dialog);
    EXPECT_EQ(utilities::DialogItemString(dialog, fee).utf8(), feeShown);
    EXPECT_EQ(utilities::DialogItemString(dialog, payment).utf8(), "9");
    for (SmallInt off : {loanmanager::kFeeField, loanmanager::kGraceField, loanmanager::kRateField})
        EXPECT_NE(tabbedTo, kFirst + off) << "the fee, grace days and rate are passed by";
    EXPECT_EQ(utilities::DialogItemString(dialog, tabbedTo).utf8(), "7");
    // A fee typed while the box was on, then the box cleared: Save takes the
    // other fields and keeps the stored fee.
    utilities::SetDialogItemString(dialog, payment, Str255("55"));
    utilities::EnableDialogItem(dialog, fee, true);
    utilities::SetDialogItemString(dialog, fee, Str255("99999999999"));
    utilities::EnableDialogItem(dialog, fee, false);
    EXPECT_TRUE(LOANMANAGER_SAVELMDIALOG(dialog, kFirst));
    EXPECT_EQ(held().loanFee, feeKept);
    EXPECT_EQ(held().paymentAmount, 5500);
    EXPECT_EQ(held().flags & Bit(lmFeeOn), 0);
    DisposeDialog(dialog);
}

// The loan's percent of net pay and interest rate reopen as typed: two
// decimals, further ones only where they count, and saving them untouched
// keeps the stored value exactly; one below zero, out of a percentage's
// range, is refused and nothing is taken.
TEST_F(LoanWindows, RatesReopenWithTheirSignificantDecimals) {
    struct Case {
        LongInt stored;
        const char* shown;
    };
    static constexpr Case kCases[] = {
        {100000, "1.00"}, {4000000, "40.00"}, {112500, "1.125"}, {33333, "0.33333"}, {0, "0.00"}, {-150000, "-1.50"},
    };
    storeLoan(120000, 10000, 0, {{120000, kAdvance}});
    held().flags |= Bit(lmInterestOn);  // the rate field is on: it is read
    DialogPtr dialog = loanDialog();
    ASSERT_NE(dialog, nullptr);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.shown);
        held().percentOfNet = c.stored;
        held().interestRate = c.stored;
        LOANMANAGER_LOADLMDIALOG(dialog, kFirst);
        EXPECT_EQ(utilities::DialogItemString(dialog, kFirst + loanmanager::kPercentField).utf8(), c.shown);
        EXPECT_EQ(utilities::DialogItemString(dialog, kFirst + loanmanager::kRateField).utf8(), c.shown);
        held().percentOfNet = held().interestRate = 7;
        if (c.stored < 0) {
            // A percentage below zero reopens as it is stored but is not taken back.
            user.alertButton(1);
            EXPECT_FALSE(LOANMANAGER_SAVELMDIALOG(dialog, kFirst));
            EXPECT_TRUE(user.finished());
            EXPECT_EQ(held().percentOfNet, 7);
            EXPECT_EQ(held().interestRate, 7);
            continue;
        }
        EXPECT_TRUE(LOANMANAGER_SAVELMDIALOG(dialog, kFirst));
        EXPECT_EQ(held().percentOfNet, c.stored);
        EXPECT_EQ(held().interestRate, c.stored);
    }
    DisposeDialog(dialog);
}

// ---- Advances ---------------------------------------------------------------------------------

TEST_F(LoanWindows, TheFeeIsNotChargedDeductedOrAdded) {
    struct Case {
        DialogItemIndex feeItem;
        LongInt paid, balance;
        std::vector<LongInt> entries;  // amounts after the first
    };
    const Case cases[] = {
        {11, 10000, 10000, {10000}},
        {12, 9000, 10000, {1000, 9000}},
        {13, 10000, 11000, {1000, 10000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feeItem);
        storeLoan(0, 0, 1000, {});
        user.waitDialog(19100).type("100.00").clickItem(c.feeItem).clickItem(8).clickItem(1);
        LongInt paid = -1;
        LOANMANAGER_MAKEPAYROLLADVANCE(paid);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(paid, c.paid);
        EXPECT_EQ(storedSetup().balance, c.balance);
        std::vector<LongInt> amounts;
        for (const LMDetailRec& e : storedLedger()) amounts.push_back(e.amount);
        EXPECT_EQ(amounts, c.entries);
    }
}

// An advance is lent: the amount lent grows with the balance, so what was
// repaid so far (lent less balance) stays as it was, after a restart too.
TEST_F(LoanWindows, AnAdvanceIsLentAndNothingOfItRepaid) {
    struct Case {
        const char* name;
        LongInt lentBefore, balanceBefore;
        DialogItemIndex feeItem;  // 11 no fee, 12 deducted, 13 added (fee 10.00)
        LongInt lent, balance;
    };
    const Case cases[] = {
        {"a first advance of 300.00", 0, 0, 11, 30000, 30000},
        {"fee added, on a loan 300.00 of which is repaid", 50000, 20000, 13, 81000, 51000},
        {"fee deducted, on the same loan", 50000, 20000, 12, 80000, 50000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeLoan(c.balanceBefore, 0, 1000, {});
        held().loanAmount = c.lentBefore;
        ASSERT_EQ(LOANMANAGER_SAVELOANMANAGER(), noErr);
        user.waitDialog(19100).type("300").clickItem(c.feeItem).clickItem(8).clickItem(1);
        LongInt paid = 0;
        LOANMANAGER_MAKEPAYROLLADVANCE(paid);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        const LMDataRec stored = storedSetup();
        EXPECT_EQ(stored.loanAmount, c.lent);
        EXPECT_EQ(stored.balance, c.balance);
        EXPECT_EQ(stored.loanAmount - stored.balance, c.lentBefore - c.balanceBefore) << "repaid so far";
    }
}

// With "None" as the repaying deduction nothing would ever take the advance
// back: it is made only once the person has been told and goes on.
TEST_F(LoanWindows, AnAdvanceRepaidByNoDeductionIsMadeOnlyAfterTheWarning) {
    struct Case {
        const char* name;
        SmallInt deductionIndex;
        bool warned;
        DialogItemIndex answer;  // 1 Cancel, 2 OK (when warned)
        LongInt paid;
    };
    const Case cases[] = {
        {"None, the person goes back to the advance and cancels it", -1, true, 1, 0},
        {"None, the person makes it anyway", -1, true, 2, 30000},
        {"a repaying deduction: no question", kRepayingDeduction, false, 0, 30000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeLoan(0, 0, 0, {});
        held().deductionIndex = c.deductionIndex;
        ASSERT_EQ(LOANMANAGER_SAVELOANMANAGER(), noErr);
        const std::size_t shown = platform::ShownAlerts().size();
        user.clear();
        user.waitDialog(19100).type("300").clickItem(8).clickItem(1);
        if (c.warned) user.alertButton(c.answer);
        if (c.paid == 0) user.clickItem(2);
        LongInt paid = -1;
        LOANMANAGER_MAKEPAYROLLADVANCE(paid);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        ASSERT_EQ(platform::ShownAlerts().size(), shown + (c.warned ? 1 : 0));
        if (c.warned) {
            EXPECT_EQ(platform::ShownAlerts().back().texts.front(),
                      "No deduction repays this loan (\"Repaid through\"): this advance will not be repaid by paycheck.  "
                      "Make it anyway?");
        }
        EXPECT_EQ(paid, c.paid);
        EXPECT_EQ(storedSetup().balance, c.paid);
        EXPECT_EQ(storedLedger().size(), c.paid == 0 ? 0u : 1u);
    }
}

TEST_F(LoanWindows, RepaymentAfterAnAdvance) {
    // 600.00 at 100.00 a check, 300.00 more keeping the number of payments: 150.00.
    storeLoan(60000, 10000, 0, {{60000, kAdvance}});
    user.waitDialog(19100).type("300").clickItem(7).clickItem(1);
    LongInt paid = 0;
    LOANMANAGER_MAKEPAYROLLADVANCE(paid);
    EXPECT_EQ(storedSetup().paymentAmount, 15000);
    EXPECT_EQ(storedSetup().balance, 90000);
    // No payment amount: no number of payments to keep; the amount stays.
    storeLoan(60000, 0, 0, {{60000, kAdvance}});
    user.waitDialog(19100).type("300").clickItem(7).clickItem(1);
    LOANMANAGER_MAKEPAYROLLADVANCE(paid);
    EXPECT_EQ(storedSetup().paymentAmount, 0);
    // A pay-off in 0 payments is refused; 4 gives a quarter of the balance.
    storeLoan(60000, 10000, 0, {{60000, kAdvance}});
    user.waitDialog(19100).type("300").clickItem(9).clickItem(18).type("0").clickItem(1).alertButton(1);
    user.clickItem(18).then([] {
        SelectDialogItemText(GetDialogFromWindow(ScriptedUser::Get().frontWindow()), 18, 0, 32767);
    });
    user.type("4").clickItem(1);
    LOANMANAGER_MAKEPAYROLLADVANCE(paid);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(storedSetup().paymentAmount, 22500);
    // An amount that is no number charges no fee and makes nothing.
    storeLoan(0, 0, 1000, {});
    user.waitDialog(19100).type("abc").clickItem(13).clickItem(1).alertButton(1).clickItem(2);
    paid = 5;
    LOANMANAGER_MAKEPAYROLLADVANCE(paid);
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(storedSetup().balance, 0);
    EXPECT_TRUE(storedLedger().empty());
}

TEST_F(LoanWindows, ACancelledPrintMakesNoAdvanceAndNoRegisterEntry) {
    storeLoan(0, 0, 0, {});
    ASSERT_EQ(HCreate(0, regs_, "Check Register", kEmployeeFileCreator, kRegisterFileType), noErr);
    platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return false; });
    const std::optional<Bytes> setup = ResBytes(kEmployee, kLoanSetupType, kLoanResID);
    user.waitDialog(19100).type("100").clickItem(5).clickItem(1).alertButton(1).clickItem(2);
    LongInt paid = 0;
    LOANMANAGER_MAKEPAYROLLADVANCE(paid);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 3001);
    EXPECT_TRUE(DataForkBytes("Check Register", regs_).empty());
    EXPECT_EQ(ResBytes(kEmployee, kLoanSetupType, kLoanResID), setup);
}

// A printed advance is recorded in the check register and in the loan
// together: when a write of either fails, neither keeps it and the person is
// told to void the printed check.
TEST_F(LoanWindows, APrintedAdvanceIsInTheRegisterAndTheLoanOrInNeither) {
    // One advance of 100.00 by check 3001, the disk step k failing (0: none);
    // what it paid out. setup: the stored loan set-up before it.
    std::optional<Bytes> setup;
    const auto advance = [&](long k) {
        storeLoan(0, 0, 0, {});
        held().flags &= ~Bit(lmAdvanceByCheck);  // the dialog's box starts off
        EXPECT_EQ(LOANMANAGER_SAVELOANMANAGER(), noErr);
        setup = ResBytes(kEmployee, kLoanSetupType, kLoanResID);
        HDelete(0, regs_, "Check Register");
        EXPECT_EQ(HCreate(0, regs_, "Check Register", kEmployeeFileCreator, kRegisterFileType), noErr);
        GLOBALVARIABLES_CHECKNUMBER = 3001;
        user.clear();
        // The message of a failure; Cancel when the dialog stays open (the
        // change could not be started: nothing printed).
        user.waitDialog(19100).type("100").clickItem(5).clickItem(1).alertButton(1).clickItem(2);
        platform::test::FailNthWrite(k);
        LongInt paid = -1;
        LOANMANAGER_MAKEPAYROLLADVANCE(paid);
        return paid;
    };
    ASSERT_EQ(advance(0), 10000);
    const long steps = platform::test::WriteSteps();
    ASSERT_GT(steps, 2);
    int undone = 0;
    for (long k = 1; k <= steps; ++k) {
        SCOPED_TRACE("failing disk step " + std::to_string(k) + " of " + std::to_string(steps));
        const std::size_t shown = platform::ShownAlerts().size();
        const LongInt paid = advance(k);
        platform::test::FailNthWrite(0);
        const bool inRegister = !DataForkBytes("Check Register", regs_).empty();
        const bool inLoan = storedSetup().balance == 10000;
        EXPECT_EQ(inRegister, inLoan);
        EXPECT_EQ(paid != 0, inLoan);
        if (paid != 0) continue;
        ASSERT_GT(platform::ShownAlerts().size(), shown);
        const std::string told = platform::ShownAlerts().back().texts.front();
        EXPECT_EQ(ResBytes(kEmployee, kLoanSetupType, kLoanResID), setup);
        EXPECT_EQ(held().balance, 0) << "the loan held is the one put back";
        // Nothing printed: the change could not be started, or the printed
        // page could not be written.
        if (told.rfind("The advance could not be made: ", 0) == 0 ||
            told == "The check was not printed, so the advance was not made.") {
            EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 3001) << "nothing printed";
            continue;
        }
        ++undone;
        EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 3002);
        EXPECT_EQ(told.substr(0, 76), "The advance check 3001 was printed, but the advance could not be recorded (e");
        EXPECT_NE(told.find(": the check register and the loan are as they were.  Void the printed check."),
                  std::string::npos)
            << told;
    }
    EXPECT_GT(undone, 1);
}

// ---- Reports ----------------------------------------------------------------------------------

TEST_F(LoanWindows, ReportsAsTextEndEachLineAtItsLastFieldSkipVoidedEntriesAndChangeNoFile) {
    storeLoan(70000, 10000, 0,
              {{100000, kAdvance}, {10000, kPayment}, {50000, kPayment | Bit(lmVoided)}, {20000, kPayment}});
    LOANMANAGER_INITLOANMANAGER();
    const Bytes employee = DataForkBytes(kOther);
    const std::optional<Bytes> otherLoan = ResBytes(kOther, kLoanSetupType, kLoanResID);
    ASSERT_FALSE(otherLoan);
    FSSpec list{};
    list.parID = emp_;
    list.name = Str63("Master List");
    auto run = [&](void (*report)(uint8_t, const FSSpec&), const char* file) {
        user.answerSave(home() + "/" + file).waitDialog(kTextProgramDialogID).key("return");
        report(TextFile, list);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        std::ifstream in(home() + "/" + file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        // A field is followed by a tab only when another field follows it.
        EXPECT_EQ(s.str().find("\t\r"), std::string::npos) << s.str();
        return TabLines(s.str());
    };
    // Every employee of the list, paid or not.
    REPORTUTILS_THECRITERIA.enabled = 0;
    const auto detail = run(&LOANMANAGER_LOANMANAGERREPORTDETAIL, "detail.txt");
    ASSERT_GE(detail.size(), 13u);
    EXPECT_EQ(detail[0], (std::vector<std::string>{"Loan History Report"}));
    EXPECT_EQ(detail[1].size(), 1u);
    EXPECT_EQ(detail[2].size(), 1u);
    EXPECT_EQ(detail[3], (std::vector<std::string>{"Date", "Description", "Decrease", "Increase", "Balance"}));
    // Each amount stays in its column (decrease or increase); the figures
    // end at their value.
    struct Row {
        const char* label;
        std::vector<std::string> rest;
    };
    const Row rows[] = {
        {"Advance", {"", "1,000.00", "1,000.00"}},
        {"Payment (voided)", {"", "", "900.00"}},
        {"Average Loan Payment", {"", "150.00"}},
        {"Number of payments", {"", "2"}},
        {"Amount of Last Payment", {"", "200.00"}},
        {"Accumulated Interest", {"", "0.00"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const auto it = std::find_if(detail.begin(), detail.end(),
                                     [&](const auto& l) { return l.size() > 1 && l[1] == row.label; });
        ASSERT_NE(it, detail.end());
        EXPECT_EQ(std::vector<std::string>(it->begin() + 2, it->end()), row.rest);
    }
    std::vector<std::vector<std::string>> payments;
    for (const auto& l : detail)
        if (l.size() > 1 && l[1] == "Payment") payments.push_back(std::vector<std::string>(l.begin() + 2, l.end()));
    EXPECT_EQ(payments, (std::vector<std::vector<std::string>>{{"100.00", "", "900.00"}, {"200.00", "", "700.00"}}));
    const auto summary = run(&LOANMANAGER_LOANMANAGERREPORTSUMMARY, "summary.txt");
    ASSERT_GE(summary.size(), 5u);
    EXPECT_EQ(summary[0], (std::vector<std::string>{"Employee Loan Report"}));
    EXPECT_EQ(summary[3], (std::vector<std::string>{"Employee Name", "Average Payment", "Loan Amount"}));
    for (std::size_t i = 4; i < summary.size(); ++i) EXPECT_EQ(summary[i].size(), 3u) << summary[i].front();
    EXPECT_EQ(summary.back(), (std::vector<std::string>{"Totals", "150.00", "700.00"}));
    // The employee without a loan was given none.
    EXPECT_FALSE(ResBytes(kOther, kLoanSetupType, kLoanResID));
    EXPECT_EQ(DataForkBytes(kOther), employee);
    REPORTUTILS_THECRITERIA.enabled = kCriteriaPaidInLimit;
}

// On the page the loan reports' columns are measured in the report font they
// are drawn in: each column title ends at the edge its widths give.
TEST_F(LoanWindows, ReportColumnsAreMeasuredInTheReportFont) {
    storeLoan(70000, 10000, 0, {{100000, kAdvance}, {10000, kPayment}});
    LOANMANAGER_INITLOANMANAGER();
    // The report font of a new company.
    TheDefaults().reportFontName = "Times";
    TheDefaults().reportFontSize = 9;
    FSSpec list{};
    list.parID = emp_;
    list.name = Str63("Master List");
    REPORTUTILS_THECRITERIA.enabled = 0;
    auto drawn = [&](void (*report)(uint8_t, const FSSpec&)) {
        std::vector<platform::DrawOp> texts;
        user.waitWindowStarting("Report Preview:").then([&texts] {
            if (!GLOBALVARIABLES_FIRSTPREVIEW) return;
            for (const platform::DrawOp& op : platform::ListPictureOps((**GLOBALVARIABLES_FIRSTPREVIEW).picture))
                if (op.op == "Text") texts.push_back(op);
        });
        user.clickCloseBox();
        report(Screen, list);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        return texts;
    };
    auto endOf = [](const std::vector<platform::DrawOp>& texts, const std::string& text) {
        for (const platform::DrawOp& op : texts)
            if (op.text == text) return int(op.to.h);
        return -1;
    };
    // The edges, measured in the report font.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    const Rect bounds{0, 0, 100, 100};
    GrafPtr port = platform::NewRecordingPort(bounds);
    SetPort(port);
    reportframe::SetReportFont(false);
    auto w = [](const char* s) { return int(StringWidth(Str255(s))); };
    const int x2 = 10 + w("Typical Date") + w("Typical Description") + w("Typical Decr") + 10;
    const int x3 = x2 + w("Typical Incr") + 10;
    const int x4 = x3 + w("Typical Bala") + 10;
    const int s1 = 10 + w("Typical Employee Name Extended") + w("Typical Payment") + 10;
    const int s2 = s1 + w("Typical Payment") + 10;
    SetPort(saved);
    platform::DisposePort(port);

    const auto detail = drawn(&LOANMANAGER_LOANMANAGERREPORTDETAIL);
    EXPECT_EQ(endOf(detail, "Decrease"), x2);
    EXPECT_EQ(endOf(detail, "Increase"), x3);
    EXPECT_EQ(endOf(detail, "Balance"), x4);
    const auto summary = drawn(&LOANMANAGER_LOANMANAGERREPORTSUMMARY);
    EXPECT_EQ(endOf(summary, "Average Payment"), s1);
    EXPECT_EQ(endOf(summary, "Loan Amount"), s2);
    REPORTUTILS_THECRITERIA.enabled = kCriteriaPaidInLimit;
}

}  // namespace
