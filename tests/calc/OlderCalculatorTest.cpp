// The older calculator's routines kept beside the live calculation: the older
// wage bases, the check totals recomputed from the lines, the withholding of
// one kind, the miscellaneous deductions and the edited value of a line.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "calc/CalcUtils.h"
#include "calc/ProcessPayrollUnit.h"
#include "platform/QuickDraw.h"
#include "platform/TextEdit.h"
#include "tests/calc/CheckFixture.h"
#include "tests/support/Packed.h"
#include "ui/Utilities.h"

namespace {

using namespace checktest;

// Gives each test a preference block of its own, all flags off, and helpers that put lines
// straight on the check. A test that uses only those helpers fixes the amounts itself, so the
// older routines are asked about known lines and not about results of the live calculation.
class OlderCalculator : public CheckFixture {
protected:
    // The base fixture is set up first and the global handle is saved before it is replaced.
    // NewHandleClear fills the block with zeros, so no option is on until setOption is called.
    void SetUp() override {
        CheckFixture::SetUp();
        savedDefaults_ = GLOBALVARIABLES_THEDEFAULTS;
        defaults_ = NewHandleClear(sizeof(DefaultBlock));
        GLOBALVARIABLES_THEDEFAULTS = defaults_;
    }
    // The global gets its old handle back before the test's block is disposed, so it does not
    // point at freed memory while the base fixture tears down.
    void TearDown() override {
        GLOBALVARIABLES_THEDEFAULTS = savedDefaults_;
        DisposeHandle(defaults_);
        // These items are in no chain, so disposing of the item chains does not reach them. They
        // have to be freed one by one here.
        for (RecInMemHndl item : loose_) DisposeHandle(reinterpret_cast<Handle>(item));
        CheckFixture::TearDown();
    }

    // Only turns a flag on. A test that runs several cases has to set prefFlags back to 0 between
    // them, because clearAll leaves the options alone.
    static void setOption(SmallInt bit) {
        (*TypedHandle<DefaultBlock>(GLOBALVARIABLES_THEDEFAULTS))->prefFlags |= 1 << bit;
    }

    // A line appended by the one rule of the calculation, of an item that is
    // in no chain (the line copies the item's words).
    YTDRecInMemHndl makeLine(SmallInt kind, SmallInt index, LongInt amount, LongInt methodWord, LongInt typeWord = 0,
                             LongInt exemption = 0) {
        // The item stays in loose_ until TearDown, also across clearAll. It is a template for the
        // line and takes no part in a walk over the item chains.
        RecInMemHndl item = reinterpret_cast<RecInMemHndl>(NewHandleClear(sizeof(RecInMem)));
        loose_.push_back(item);
        (**item).rec.kind = kind;
        (**item).rec.itemIndex = index;
        (**item).rec.methodWord = methodWord;
        (**item).rec.typeWord = typeWord;
        (**item).rec.exemptionID = exemption;
        (**item).title = PStr<32>("Line");
        // The amount is written after the append, so it is the caller's figure that stands,
        // whatever the append worked out from the item.
        YTDRecInMemHndl l = PROCESSPAYROLLUNIT_APPENDLINE(item);
        (**l).rec.amount = amount;
        return l;
    }
    // A pay line of amount cents (kind 1 unless said).
    YTDRecInMemHndl pay(LongInt amount, LongInt methodWord = Bits({mwNormal}), SmallInt kind = ytdIncome,
                        SmallInt index = 0, LongInt typeWord = Bits({itSalary})) {
        // The default index is 0, so several pay lines of one test can share kind and index. They
        // are told apart by the handle returned, not by looking them up.
        return makeLine(kind, index, amount, methodWord, typeWord);
    }
    // A deduction line of amount cents.
    YTDRecInMemHndl deductionLine(LongInt amount, LongInt typeWord, LongInt exemption, LongInt methodWord = 0) {
        // Amount is in cents. The exemption word has one bit for each tax the deduction is exempt
        // from: bit 0 for federal, bit 3 for state, bit 6 for pension. Every such line gets index
        // 9.
        return makeLine(kItemDeduction, 9, amount, methodWord, typeWord, exemption);
    }

    // Back to an empty check and no items.
    void clearAll() {
        // Removes the lines and the three item chains and clears the employee's flags. The
        // preference flags, the totals such as SETPRINTUNIT_NETPAY and the loose items keep their
        // state, so a test that depends on those sets them itself.
        DISKUTILS_DISPOSYTDS();
        for (RecInMemHndl* chain :
             {&GLOBALVARIABLES_FIRSTINCOME, &GLOBALVARIABLES_FIRSTWITHHOLDING, &GLOBALVARIABLES_FIRSTEMPLOYER})
            diskutils::DisposeItemChain(*chain);
        employee().flags = 0;
    }

private:
    // The handle found in the global at SetUp. It is only put back, not disposed of here.
    Handle savedDefaults_ = nullptr;
    // The zeroed block that the global points to during the test; owned by the fixture.
    Handle defaults_ = nullptr;
    // Owns the items made by makeLine.
    std::vector<RecInMemHndl> loose_;
};

std::string Text(const Str255& s) { return std::string(s.bytes()); }

// ---- Older wage bases
// ---------------------------------------------------------------------

struct WageCase {
    const char* what;
    // Makes the check's lines and returns the item whose older base is asked.
    std::function<RecInMemHndl()> setUp;
    double expected;  // dollars
};

// Adds nothing to its base; it gives the wage tests a suite name of their own.
class OlderWages : public OlderCalculator {};

// Each case builds a small check by hand and returns the item whose wage base is asked. Line
// amounts are in cents, while the limits passed to add and the expected bases are in dollars.
TEST_F(OlderWages, TheOlderWageBaseFollowsTheItemsBits) {
    const std::vector<WageCase> cases = {
        {"a line exempt from the item's type (bit 21 + type bit) is left out",
         [this]() {
             pay(100000);
             pay(20000, Bits({mwNormal, 21}));  // exempt from federal income tax
             return add(kItemDeduction, 0, "Federal", Bits({dtFederal}), 0, 0);
         },
         1000.00},
        {"that line counts for a tax of another type",
         [this]() {
             // The same two lines as in the case before. Bit 21 speaks for the federal type alone,
             // so the 200.00 is back in the base: 1000.00 + 200.00.
             pay(100000);
             pay(20000, Bits({mwNormal, 21}));
             return add(kItemDeduction, 0, "Social Security", Bits({dtSocialSecurity}), 0, 0);
         },
         1200.00},
        {"a type beyond bit 10 has no exemption bit in the method word",
         [this]() {
             // Exemption bits start at 21, so type bit 10 uses bit 31, the last of the word. A
             // higher type has no place there, and a shift that wrapped round the word could land
             // on a low bit such as bit 0, which is set here to show it.
             pay(100000, Bits({0, mwNormal}));  // bit 0 is no exemption of a flex deduction
             return add(kItemDeduction, 0, "Flex", Bits({dtFlex}), 0, 0);
         },
         1000.00},
        {"kinds 1, 4, 5 and 8 count; deduction and employer lines do not",
         [this]() {
             // Each line has a different size, so the sum tells which ones were counted: 100.00 +
             // 20.00 + 3.00 + 0.40 = 123.40. The employer line's 0.05 would make it 123.45.
             pay(10000);
             pay(2000, Bits({mwNormal}), ytdIncomeNotPaid);
             pay(300, Bits({mwNormal}), 5);
             pay(40, Bits({mwNormal}), ytdGeneral, ytdCodeRegular);
             pay(5, Bits({mwNormal}), ytdEmployer);
             return add(kItemDeduction, 0, "Disability", Bits({dtDisability}), 0, 0);
         },
         123.40},
        {"per hour (bit 16): hours and differential hours count, lines with bit "
         "18 or 19 nothing",
         [this]() {
             // Hours on a pay line are in thousandths: 40000 + 2500 = 42500, which is 42.50. The
             // dollar amounts of the lines play no part, and the 8.000 hours of the line with bit
             // 18 are left out.
             YTDRecInMemHndl l = pay(50000);
             (**l).rec.hours = 40000;
             (**l).rec.hours2 = 2500;
             YTDRecInMemHndl other = pay(9000, Bits({mwNormal, 18}));
             (**other).rec.hours = 8000;
             return add(kItemDeduction, 0, "Dues", Bits({dtDisability}), Bits({mwPerHour}), 0);
         },
         42.50},
        {"threshold (bit 29): only the wages above the limit",
         [this]() {
             // 1000.00 of wages less the threshold of 800.00 leaves 200.00.
             pay(100000);
             return add(kItemDeduction, 0, "Tax", Bits({dtLocal}), Bits({mwLowerLimit}), 0, 0, 800);
         },
         200.00},
        {"threshold not passed: nothing",
         [this]() {
             pay(70000);
             return add(kItemDeduction, 0, "Tax", Bits({dtLocal}), Bits({mwLowerLimit}), 0, 0, 800);
         },
         0.00},
        {"threshold with bit 31: all the wages once it is passed",
         [this]() {
             // The same wages and threshold as above. With the option bit the 800.00 only decides
             // whether the item applies and is not subtracted.
             pay(100000);
             return add(kItemDeduction, 0, "Tax", Bits({dtLocal}), Bits({mwLowerLimit, mwLowerLimitOption}), 0, 0, 800);
         },
         1000.00},
        {"yearly threshold (bits 29, 30): the part of this check above it",
         [this]() {
             // The year to date does not include this check: 95.00 + 10.00 = 105.00, which is 5.00
             // above the threshold of 100.00.
             YTDRecInMemHndl l = pay(1000);
             (**l).ytdAmount = 9500;
             // If this line's 999.99 counted, the threshold would be passed before the check and
             // the base would be the whole 10.00.
             YTDRecInMemHndl r = pay(0, Bits({mwNormal}), ytdIncome, 1, Bits({itReimbursement}));
             (**r).ytdAmount = 99999;  // reimbursements are no income
             return add(kItemDeduction, 0, "Tax", Bits({dtLocal}), Bits({mwLowerLimit, mwWageBase}), 0, 0, 100);
         },
         5.00},
        {"yearly threshold with bit 31: the whole check once passed",
         [this]() {
             // 95.00 + 10.00 passes 100.00, so the base is all of this check's 10.00 and not just
             // the 5.00 above the threshold.
             YTDRecInMemHndl l = pay(1000);
             (**l).ytdAmount = 9500;
             return add(kItemDeduction, 0, "Tax", Bits({dtLocal}), Bits({mwLowerLimit, mwWageBase, mwLowerLimitOption}),
                        0, 0, 100);
         },
         10.00},
        {"yearly threshold not reached: nothing",
         [this]() {
             // 80.00 + 10.00 = 90.00 stays below the threshold of 100.00.
             YTDRecInMemHndl l = pay(1000);
             (**l).ytdAmount = 8000;
             return add(kItemDeduction, 0, "Tax", Bits({dtLocal}), Bits({mwLowerLimit, mwWageBase}), 0, 0, 100);
         },
         0.00},
        {"employer item: lines with bit 30 are left out",
         [this]() {
             pay(100000);
             pay(30000, Bits({mwNormal, 30}));
             return add(kItemEmployer, 0, "Match", Bits({ctMisc}), 0, 0);
         },
         1000.00},
        {"employer item with bit 27: every line counts",
         [this]() {
             // The same lines as in the case before. Bit 27 on the item overrides bit 30 on the
             // line, so 1000.00 + 300.00 both count.
             pay(100000);
             pay(30000, Bits({mwNormal, 30}));
             return add(kItemEmployer, 0, "Match", Bits({ctMisc}), Bits({27}), 0);
         },
         1300.00},
        {"a miscellaneous deduction exempt from the item's tax is taken off",
         [this]() {
             // Only the 50.00 line meets both conditions, a miscellaneous type and the exemption
             // bit of this item. The 7.00 and 9.00 lines each miss one, so the base is 950.00.
             pay(100000);
             deductionLine(5000, Bits({dtPension}), Bits({0}));     // exempt from federal
             deductionLine(700, Bits({dtMisc}), Bits({1}));         // exempt from Social Security only
             deductionLine(900, Bits({dtGarnishment}), Bits({0}));  // not miscellaneous
             return add(kItemDeduction, 0, "Federal", Bits({dtFederal}), 0, 0);
         },
         950.00},
        {"a state tax takes off the ones exempt from state tax",
         [this]() {
             // Exemption bit 3 belongs to state tax. The 50.00 is taken off; the 7.00 line carries
             // only bit 0 and stays in.
             pay(100000);
             deductionLine(5000, Bits({dtFlex}), Bits({3}));
             deductionLine(700, Bits({dtGroup2}), Bits({0}));
             return add(kItemDeduction, 0, "State", Bits({dtState}), 0, 0);
         },
         950.00},
        {"a miscellaneous item takes none off",
         [this]() {
             // The deduction line is exempt from exactly this item's type (bit 6), yet the base
             // stays whole, because the item asked is itself miscellaneous.
             pay(100000);
             deductionLine(5000, Bits({dtMisc}), Bits({6}));
             return add(kItemDeduction, 0, "Pension", Bits({dtPension}), 0, 0);
         },
         1000.00},
        {"a percent of a tax is not miscellaneous: it takes them off",
         [this]() {
             // The line and the item type are the same as in the case before. Only the method
             // differs, and a percent-of-tax method takes the item out of the miscellaneous group,
             // so the 50.00 comes off.
             pay(100000);
             deductionLine(5000, Bits({dtMisc}), Bits({6}));
             return add(kItemDeduction, 0, "Pension", Bits({dtPension}), Bits({mwFederalPercent}), 0);
         },
         950.00},
        {"per hour: the exempt miscellaneous line's hours field is taken off",
         [this]() {
             // The two hours fields have different scales. The pay line's 40000 is thousandths,
             // 40.00 hours; the deduction line's 1000 is hundredths, 10.00. The base is 40.00 -
             // 10.00 = 30.00, and one scale for both would give 39.00.
             YTDRecInMemHndl l = pay(50000);
             (**l).rec.hours = 40000;
             YTDRecInMemHndl d = deductionLine(2500, Bits({dtMisc}), Bits({4}));
             (**d).rec.hours = 1000;
             return add(kItemDeduction, 0, "Local", Bits({dtLocal}), Bits({mwPerHour}), 0);
         },
         30.00},
        {"employer item: miscellaneous deductions with bit 26 are taken off",
         [this]() {
             // An employer item goes by bit 26 of the deduction line's method word instead of the
             // exemption word, which is 0 on both lines. Only the 50.00 line has the bit.
             pay(100000);
             deductionLine(5000, Bits({dtPension}), 0, Bits({mwNormal, 26}));
             deductionLine(700, Bits({dtPension}), 0, Bits({mwNormal}));
             return add(kItemEmployer, 0, "FUTA", Bits({ctFUTA}), 0, 0);
         },
         950.00},
        {"employer item with bit 26 keeps them",
         [this]() {
             pay(100000);
             deductionLine(5000, Bits({dtPension}), 0, Bits({mwNormal, 26}));
             return add(kItemEmployer, 0, "FUTA", Bits({ctFUTA}), Bits({26}), 0);
         },
         1000.00},
        {"shelters larger than the wages give 0",
         [this]() {
             // 100.00 - 500.00 would be -400.00; the base is held at 0.
             pay(10000);
             deductionLine(50000, Bits({dtMisc}), Bits({0}));
             return add(kItemDeduction, 0, "Federal", Bits({dtFederal}), 0, 0);
         },
         0.00},
        {"a wage limit per check (bits 17, 30) to the cent",
         [this]() {
             // 4.35 has no exact binary form, and 4.35 * 100 comes out just under 435. Cutting it
             // to whole cents would give 4.34, so the limit has to be rounded.
             pay(1000);
             return add(kItemDeduction, 0, "Dues", Bits({dtDisability}), Bits({mwUpperLimit, mwWageBase}), 0, 0, 4.35);
         },
         4.35},
        {"a yearly wage limit (bits 17, 30, 18): the room to the cent",
         [this]() {
             // The last two arguments are the yearly limit and the wages already counted against
             // it. 7000.00 - 6999.60 leaves 0.40, but the subtraction in binary falls slightly
             // short of it, so the room also has to be rounded to the cent.
             pay(30000);
             return add(kItemEmployer, 0, "FUTA", Bits({ctFUTA}), Bits({mwUpperLimit, mwWageBase, mwLimitOption}), 0, 0,
                        7000, 6999.60);
         },
         0.40},
        {"a yearly wage limit with room for part of the check",
         [this]() {
             // 7000.00 - 6900.00 leaves room for 100.00 of this check's 300.00.
             pay(30000);
             return add(kItemEmployer, 0, "FUTA", Bits({ctFUTA}), Bits({mwUpperLimit, mwWageBase, mwLimitOption}), 0, 0,
                        7000, 6900);
         },
         100.00},
        {"a yearly wage limit already passed gives 0",
         [this]() {
             // The room is 7000.00 - 7100.00 = -100.00, which must become 0 and not a negative
             // base.
             pay(30000);
             return add(kItemEmployer, 0, "FUTA", Bits({ctFUTA}), Bits({mwUpperLimit, mwWageBase, mwLimitOption}), 0, 0,
                        7000, 7100);
         },
         0.00},
        {"a tax-table item gets no wage limit here",
         [this]() {
             // Without the tax table ID the limit of 500.00 would cap the 800.00. With taxItemID
             // set the base comes back uncapped.
             pay(80000);
             RecInMemHndl item =
                 add(kItemDeduction, 0, "Dues", Bits({dtDisability}), Bits({mwUpperLimit, mwWageBase}), 0, 0, 500);
             (**item).rec.taxItemID = 7;
             return item;
         },
         800.00},
    };
    for (const WageCase& c : cases) {
        // Names the case in a failure message, since all cases share the same two expectations.
        SCOPED_TRACE(c.what);
        // Must come before setUp, or the lines and items of the previous case would be counted
        // too.
        clearAll();
        RecInMemHndl item = c.setUp();
        EXPECT_DOUBLE_EQ(SETPRINTUNIT_GETWAGES(item), c.expected);
        // With no line of another state and both bonus switches off, the two routines must agree.
        EXPECT_DOUBLE_EQ(SETPRINTUNIT_SPECGETWAGES(item, false, false), c.expected);
    }
    clearAll();
    // There are wages on the check here, so the 0 comes from the null item and not from an empty
    // check.
    pay(1000);
    EXPECT_EQ(SETPRINTUNIT_GETWAGES(nullptr), 0.0);
    EXPECT_EQ(SETPRINTUNIT_SPECGETWAGES(nullptr, false, false), 0.0);
}

TEST_F(OlderWages, StateLinesOfAnotherStateAndBonusLines) {
    RecInMemHndl state = add(kItemDeduction, 0, "State A", Bits({dtState}), 0, 0);
    RecInMemHndl otherState = add(kItemDeduction, 1, "State B", Bits({dtState}), 0, 0);
    RecInMemHndl federal = add(kItemDeduction, 2, "Federal", Bits({dtFederal}), 0, 0);
    RecInMemHndl futa = add(kItemEmployer, 0, "FUTA", Bits({ctFUTA}), 0, 0);
    // The pay lines are 1000.00 for State A, 400.00 for State B, a 50.00 bonus, a built-in bonus
    // of 20.00 + 1.00 and another built-in line of 7.00, together 1478.00. The bonus part is 50.00
    // + 20.00 + 1.00 = 71.00.
    YTDRecInMemHndl here = pay(100000);
    (**here).linkedItem = state;
    YTDRecInMemHndl there = pay(40000);
    (**there).linkedItem = otherState;
    pay(5000, Bits({mwNormal, 3}));                                    // an income marked bonus
    // The method word is 0, so this line counts as a bonus by its index code and not by method bit
    // 3. Its second amount, 1.00, is part of the bonus too.
    YTDRecInMemHndl general = pay(2000, 0, ytdGeneral, ytdCodeBonus);  // the built-in bonus line
    (**general).rec.amount2 = 100;
    // Same kind as the line above but another code. The 7.00 stays in the base when bonuses are
    // taken out: 1478.00 - 71.00 = 1407.00.
    pay(700, 0, ytdGeneral, ytdCodeEICPayment);  // no bonus

    // Older base: every pay line; SPECGETWAGES takes out the other state's lines.
    EXPECT_DOUBLE_EQ(SETPRINTUNIT_GETWAGES(state), 1478.00);
    // 1478.00 less State B's 400.00. Lines tied to no state stay in the base of each state.
    EXPECT_DOUBLE_EQ(SETPRINTUNIT_SPECGETWAGES(state, false, false), 1078.00);
    // The mirror case: 1478.00 less State A's 1000.00.
    EXPECT_DOUBLE_EQ(SETPRINTUNIT_SPECGETWAGES(otherState, false, false), 478.00);
    EXPECT_DOUBLE_EQ(SETPRINTUNIT_SPECGETWAGES(federal, false, false), 1478.00) << "only a state item";
    // lessBonus takes the bonus lines out; onlyBonus counts only them, not for a
    // deduction.
    EXPECT_DOUBLE_EQ(SETPRINTUNIT_SPECGETWAGES(federal, true, false), 1407.00);
    // For a deduction item the onlyBonus switch has no effect and the full base comes back. The
    // employer item below gets the 71.00.
    EXPECT_DOUBLE_EQ(SETPRINTUNIT_SPECGETWAGES(federal, false, true), 1478.00);
    EXPECT_DOUBLE_EQ(SETPRINTUNIT_SPECGETWAGES(futa, false, true), 71.00);
    EXPECT_DOUBLE_EQ(SETPRINTUNIT_SPECGETWAGES(futa, true, false), 1407.00);
    EXPECT_DOUBLE_EQ(SETPRINTUNIT_GETBONUSWAGES(), 71.00);

    EXPECT_FALSE(SETPRINTUNIT_NOTTHEAPPLICABLESTATE(state, here));
    EXPECT_TRUE(SETPRINTUNIT_NOTTHEAPPLICABLESTATE(state, there));
    EXPECT_FALSE(SETPRINTUNIT_NOTTHEAPPLICABLESTATE(state, general)) << "a line tied to no state";
}

TEST_F(OlderWages, TheSmallTestsOfTheOlderCalculation) {
    RecInMemHndl federal = add(kItemDeduction, 0, "Federal", Bits({dtFederal}), 0, 0);
    RecInMemHndl futa = add(kItemEmployer, 0, "FUTA", Bits({ctFUTA}), 0, 0);
    // Three deduction lines that differ only in their exemption word. A deduction item is tested
    // against the bit of its own type, an employer item against kExemptEmployerBit alone.
    YTDRecInMemHndl exemptFederal = deductionLine(100, Bits({dtPension}), Bits({0}));
    YTDRecInMemHndl exemptPension = deductionLine(100, Bits({dtPension}), Bits({6}));
    YTDRecInMemHndl exemptEmployer = deductionLine(100, Bits({dtPension}), Bits({kExemptEmployerBit}));
    EXPECT_TRUE(SETPRINTUNIT_V11THISISEXEMPT(federal, exemptFederal));
    EXPECT_FALSE(SETPRINTUNIT_V11THISISEXEMPT(federal, exemptPension)) << "only the bits 0 to 4";
    EXPECT_FALSE(SETPRINTUNIT_V11THISISEXEMPT(futa, exemptFederal));
    EXPECT_TRUE(SETPRINTUNIT_V11THISISEXEMPT(futa, exemptEmployer));

    struct MiscCase {
        LongInt type, method;
        // Expected answers of the three tests, each narrower than the one before: misc looks at
        // the type only, misc2 also turns down a percent of a tax, and misc3 turns down a percent
        // of the gross as well.
        bool misc, misc2, misc3;
    };
    const MiscCase miscCases[] = {
        {Bits({dtMisc}), Bits({mwNormal}), true, true, true},
        {Bits({dtPension}), Bits({mwGrossPercent}), true, true, false},
        {Bits({dtFlex}), 0, true, true, true},
        {Bits({dtGroup1}), 0, true, true, true},
        {Bits({dtGroup3}), 0, true, true, true},
        {Bits({dtMisc}), Bits({mwFederalPercent}), true, false, false},
        {Bits({dtGroup2}), Bits({mwStatePercent}), true, false, false},
        {Bits({dtGarnishment}), 0, false, false, false},
        {Bits({dtFederal}), 0, false, false, false},
    };
    for (const MiscCase& c : miscCases) {
        SCOPED_TRACE(c.type);
        RecInMemHndl item = add(kItemDeduction, 5, "Item", c.type, c.method, 0);
        EXPECT_EQ(SETPRINTUNIT_ISMISC2(item), c.misc2);
        EXPECT_EQ(SETPRINTUNIT_ISMISC3(item), c.misc3);
        // ISMISC takes a line, while the other two take the item. The line is made without the
        // method word, so only its type can decide.
        YTDRecInMemHndl l = deductionLine(1, c.type, 0);
        EXPECT_EQ(SETPRINTUNIT_ISMISC(l), c.misc) << "the line's type alone";
    }
}

// ---- Net recalculation
// ----------------------------------------------------------------------

TEST_F(OlderCalculator, RecalcNetSetsTheTotalsFromTheLines) {
    struct Case {
        const char* what;
        double deduction;    // a shelter, dollars
        bool allowNegative;  // option 17
        bool unpaidInGross;  // option 29
        // In cents. For the plain case gross is the salary of 1000.00, adjusted is 1000.00 -
        // 100.00, and net is 1000.00 + 50.00 - 100.00 = 950.00. The employer line enters none of
        // them. With a shelter of 1200.00 the net would be -150.00, which is either kept or moved
        // to preAdjusted.
        LongInt gross, adjusted, net, preAdjusted;
        const char* words;
    };
    // Salary 1000.00, tips 120.00 paid outside the check, reimbursement 50.00,
    // an employer line of 30.00, one shelter deduction.
    const Case cases[] = {
        {"plain", 100, false, false, 100000, 90000, 95000, 0, "Nine hundred fifty and NO/100"},
        {"incomes paid outside count in the gross with option 29", 100, false, true, 112000, 102000, 95000, 0,
         "Nine hundred fifty and NO/100"},
        {"deductions above gross: net 0, the shortfall moved out", 1200, false, false, 100000, -20000, 0, -15000,
         "Zero and NO/100"},
        {"option 17 keeps a negative net", 1200, true, false, 100000, -20000, -15000, 0,
         "Minus one hundred fifty and NO/100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearAll();
        (*TypedHandle<DefaultBlock>(GLOBALVARIABLES_THEDEFAULTS))->prefFlags = 0;
        if (c.allowNegative) setOption(pfAllowNegativeNet);
        if (c.unpaidInGross) setOption(pfKind4InGrossNet);
        salary(0, 1000);
        // Method bit 11 makes this an income paid outside the check. Its line comes out as kind
        // ytdIncomeNotPaid, which the assertion after calculate confirms.
        add(kItemIncome, 1, "Tips", Bits({itTips}), Bits({mwNormal, 11}), 120, 120);
        add(kItemIncome, 2, "Mileage", Bits({itReimbursement}), Bits({mwNormal}), 50, 50);
        RecInMemHndl shelter = deduction(0, "401k", Bits({dtPension}), Bits({mwNormal}), c.deduction);
        relate(shelter, {{kItemDeduction, 1}});
        employer(0, "Match", Bits({ctPension}), Bits({mwNormal}), 30);
        calculate();
        // The option 29 case has a meaning only if the tips line is really there, so a wrong setup
        // stops the test here.
        ASSERT_EQ(line(ytdIncomeNotPaid, 1).amount, 12000);
        // calculate has already left totals behind. The 7 is expected by no case, so a total that
        // RECALCNET did not write shows up, also where the right answer is 0.
        SETPRINTUNIT_GROSSPAY = SETPRINTUNIT_NETPAY = SETPRINTUNIT_ADJGROSS = 7;
        SETPRINTUNIT_PREADJGROSS = 7;
        CALCUTILS_RECALCNET();
        EXPECT_EQ(SETPRINTUNIT_GROSSPAY, c.gross);
        EXPECT_EQ(SETPRINTUNIT_ADJGROSS, c.adjusted);
        EXPECT_EQ(SETPRINTUNIT_NETPAY, c.net);
        EXPECT_EQ(SETPRINTUNIT_PREADJGROSS, c.preAdjusted);
        EXPECT_EQ(Text(SETPRINTUNIT_CHECKTEXTSTR), c.words);
    }
}

// When a limit cuts the amount of a percent deduction, the wages on its line are worked back from
// the amount: wages = amount / rate. 50.00 at 5 % stands for 1000.00, although the check has
// 2000.00.
TEST_F(OlderCalculator, RecalcNet2GivesALimitedPercentTheWagesItStandsFor) {
    struct Case {
        const char* what;
        LongInt method;
        // Rates are in percent and the limit is in dollars. Method bit 20 makes the calculation
        // use entryRate in place of rate; the last case relies on this to get an amount while the
        // stored rate is 0.
        double rate, entryRate, limit;
        // Cents already deducted this year. With a limit of 80.00 and 30.00 used, 50.00 is left
        // for this check.
        LongInt ytd;
        double salary;
        LongInt amount, wages, hours;  // the line after RECALCNET2
    };
    const LongInt percentLimit = Bits({mwGrossPercent, mwUpperLimit});
    const LongInt yearly = Bits({mwGrossPercent, mwUpperLimit, mwLimitOption});
    const Case cases[] = {
        {"per-check limit reached: the wages of 50.00 at 5 %", percentLimit, 5, 0, 50, 0, 2000, 5000, 100000, 0},
        {"yearly limit reached with the year to date", yearly, 5, 0, 80, 3000, 2000, 5000, 100000, 0},
        {"limit not reached: the wages stay", percentLimit, 5, 0, 500, 0, 2000, 10000, 200000, 0},
        {"a percent limit is left alone", Bits({mwGrossPercent, mwUpperLimit, mwLimitPercent}), 5, 0, 4, 0, 2000, 8000,
         200000, 0},
        {"yearly limit used up before the check: amount and wages 0", yearly, 5, 0, 80, 8000, 2000, 0, 0, 0},
        {"wages to the cent: 1.10 at 1.1 % stands for 100.00", percentLimit, 1.1, 0, 1.10, 0, 200, 110, 10000, 0},
        {"a limit of 4.35 is 435 cents, not 434", percentLimit, 5, 0, 4.35, 0, 100, 435, 8700, 0},
        {"a stored rate of 0: no division, the wages stay", Bits({mwGrossPercent, mwUpperLimit, 20}), 0, 5, 50, 0, 2000,
         5000, 200000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearAll();
        salary(0, c.salary);
        RecInMemHndl d = add(kItemDeduction, 3, "Dues", Bits({dtMisc}), c.method, c.rate, c.entryRate, c.limit);
        (**d).ytdAmount = c.ytd;
        calculate();
        CALCUTILS_RECALCNET2();
        const CheckLine l = line(kItemDeduction, 3);
        EXPECT_EQ(l.amount, c.amount);
        // A deduction line keeps its wages in the rate field, in cents.
        EXPECT_EQ(l.rate, c.wages);
        EXPECT_EQ(l.hours, c.hours);
        // The one deduction is the only thing between salary and net, so the net must match the
        // amount exactly. The salary is rounded to cents, not cut.
        EXPECT_EQ(SETPRINTUNIT_NETPAY, UTILITIES_ROUND(c.salary * 100) - c.amount) << "the totals are set too";
    }
}

TEST_F(OlderCalculator, RecalcNet2ClearsTheUnitsOfALimitedFormulaLine) {
    salary(0, 1000);
    calculate();
    // The item is added after calculate, so the calculation makes no line for it. The line
    // appended below, with its values set by hand, is the only one RECALCNET2 finds for this item.
    RecInMemHndl d = add(kItemDeduction, 4, "Union", Bits({dtMisc}), Bits({mwCode, mwUpperLimit}), 2, 0, 20);
    YTDRecInMemHndl l = PROCESSPAYROLLUNIT_APPENDLINE(d);
    (**l).rec.amount = 2000;
    (**l).rec.hours = 3500;
    (**l).rec.rate = 123;
    CALCUTILS_RECALCNET2();
    EXPECT_EQ(Packed((**l).rec.hours), 0);
    // Worked back from the limit: 20.00 / 0.02 = 1000.00. The stored 123 is overwritten, and the
    // 3500 units are cleared because the amount no longer follows from them.
    EXPECT_EQ(Packed((**l).rec.rate), 100000) << "2.00 % of 1000.00 gives the limit of 20.00";
    EXPECT_EQ(SETPRINTUNIT_NETPAY, 98000);
}

// ---- Withholding of one kind
// -----------------------------------------------------------------

TEST_F(OlderCalculator, GetWithholdingSumsTheItemsOfOneKindByTheirMethods) {
    // The older calculator's kind of tax is a method bit: 0 federal, 3 state.
    constexpr int fed = 0, state = 3;
    salary(0, 2000);
    // Only the income lines are needed, since the percent methods work on the wages of the check.
    // The withholding items are added afterwards and have no lines.
    PROCESSPAYROLLUNIT_CALCULATEINCOMES();
    struct Case {
        const char* what;
        LongInt method;
        double rate, entryRate, extra, expected;
    };
    const Case cases[] = {
        {"fixed, with its extra", Bits({fed, mwNormal}), 25, 0, 5, 30},
        {"percent of its wages", Bits({fed, mwGrossPercent}), 10, 0, 0, 200},
        {"percent of its wages at this check's rate (bit 20)", Bits({fed, mwGrossPercent, 20}), 10, 2, 0, 40},
        {"percent of other, rate / 10000", Bits({fed, mwFederalPercent}), 50, 0, 0, 100},
        {"percent of federal, rate / 10000", Bits({fed, mwStatePercent}), 10, 0, 0, 30},
        {"a formula without its table counts only the extra", Bits({fed, mwCode}), 0, 0, 1.5, 1.5},
        {"a state item is not federal", Bits({state, mwNormal}), 25, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The result is a sum over the chain, so the item of the previous case has to go first.
        diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTWITHHOLDING);
        // The type is federal in each case, even the last. What makes that one a state item is bit
        // 3 of its method word, and GETWITHHOLDING(0) gives 0 for it.
        add(kItemDeduction, 0, "Item", Bits({dtFederal}), c.method, c.rate, c.entryRate, 0, c.extra);
        EXPECT_DOUBLE_EQ(CALCUTILS_GETWITHHOLDING(0, 30000, 20000), c.expected);
    }
    // All of one kind together; the other kind apart.
    diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTWITHHOLDING);
    add(kItemDeduction, 0, "Federal", Bits({dtFederal}), Bits({fed, mwGrossPercent}), 10, 0, 0, 0);
    add(kItemDeduction, 1, "Federal extra", Bits({dtFederal}), Bits({fed, mwNormal}), 20, 0, 0, 0);
    add(kItemDeduction, 2, "State", Bits({dtState}), Bits({state, mwGrossPercent}), 4, 0, 0, 0);
    // 10 % of 2000.00 is 200.00, plus the fixed 20.00. The state item's 4 %, 80.00, appears only
    // when kind 3 is asked.
    EXPECT_DOUBLE_EQ(CALCUTILS_GETWITHHOLDING(0, 0, 0), 220);
    EXPECT_DOUBLE_EQ(CALCUTILS_GETWITHHOLDING(3, 0, 0), 80);
    EXPECT_DOUBLE_EQ(CALCUTILS_GETWITHHOLDING(40, 0, 0), 0) << "a bit beyond the word names no item";
}

TEST_F(OlderCalculator, GetWithholdingTaxesBonusWagesAtTheFlatRateOnce) {
    salary(0, 2000);
    // Bit 3 means different things in the two method words: on an income it marks a bonus, on a
    // withholding item it names the state kind.
    add(kItemIncome, 1, "Bonus", Bits({itBonus}), Bits({mwNormal, 3}), 1000,
        1000);  // a bonus line (bit 3)
    PROCESSPAYROLLUNIT_CALCULATEINCOMES();
    add(kItemDeduction, 0, "Federal", Bits({dtFederal}), Bits({0, mwGrossPercent}), 10);
    add(kItemDeduction, 1, "State", Bits({dtState}), Bits({3, mwGrossPercent}), 4);
    employee().fedBonusRate = 25;
    employee().stateBonusRate = 5;

    // Without the employee's bonus bits the bonus is ordinary wages.
    EXPECT_DOUBLE_EQ(CALCUTILS_GETWITHHOLDING(0, 0, 0), 300);
    EXPECT_DOUBLE_EQ(CALCUTILS_GETWITHHOLDING(3, 0, 0), 120);
    // Bit 2: federal tax on bonus wages at the flat 25 %, the rest at 10 %.
    employee().flags = Bits({efFedBonusRate});
    // 10 % of the 2000.00 salary plus 25 % of the 1000.00 bonus. The bonus must leave the ordinary
    // base, or it would be taxed twice.
    EXPECT_DOUBLE_EQ(CALCUTILS_GETWITHHOLDING(0, 0, 0), 200 + 250);
    EXPECT_DOUBLE_EQ(CALCUTILS_GETWITHHOLDING(3, 0, 0), 120) << "bit 2 is federal only";
    // Bit 3: the same for state tax.
    employee().flags = Bits({efStateBonusRate});
    EXPECT_DOUBLE_EQ(CALCUTILS_GETWITHHOLDING(3, 0, 0), 80 + 50);
    // The flags were replaced and not added to, so federal is back at 10 % of everything.
    EXPECT_DOUBLE_EQ(CALCUTILS_GETWITHHOLDING(0, 0, 0), 300);
}

// ---- Miscellaneous deductions
// ---------------------------------------------------------------

TEST_F(OlderCalculator, TheMiscellaneousPassTakesFlexFirstThenTheOthers) {
    salary(0, 1000);
    PROCESSPAYROLLUNIT_CALCULATEINCOMES();
    // At this point the salary is the only line on the check, so the first line is also the last
    // income.
    YTDRecInMemHndl incomeLine = GLOBALVARIABLES_FIRSTYTD;
    // A line after the incomes: the new lines go before it.
    RecInMemHndl match = employer(0, "Match", Bits({ctMisc}), Bits({mwNormal}), 0);
    YTDRecInMemHndl trailing = PROCESSPAYROLLUNIT_APPENDLINE(match);

    // The items are added out of order on purpose of the check: flex stands behind a plain one, a
    // federal tax lies between, and two items are a percent of a tax. Those last two and the
    // federal item must get no line.
    deduction(0, "Misc", Bits({dtMisc}), Bits({mwNormal}), 10);
    deduction(1, "Flex", Bits({dtFlex}), Bits({mwGrossPercent}), 5);
    deduction(2, "Federal", Bits({dtFederal}), Bits({mwGrossPercent}), 10);
    deduction(3, "Pension", Bits({dtPension}), Bits({mwGrossPercent}), 2);
    deduction(4, "Flex of tax", Bits({dtFlex}), Bits({mwFederalPercent}), 50);
    deduction(5, "Group 1", Bits({dtGroup1}), Bits({mwNormal}), 3);
    deduction(6, "Group 3 of tax", Bits({dtGroup3}), Bits({mwStatePercent}), 50);
    deduction(7, "Group 2", Bits({dtGroup2}), Bits({mwCode}),
              0);  // no formula table: 0
    // Has both type bits, so both rounds could claim it. It must appear once, among the flex
    // lines.
    deduction(8, "Flex and misc", Bits({dtFlex, dtMisc}), Bits({mwNormal}), 1);
    SETPRINTUNIT_NETPAY = 100000;
    CALCUTILS_PREBOTTOMLINE = 100;

    YTDRecInMemHndl last = CALCUTILS_CALCULATETHEMISCS(incomeLine);
    const std::vector<CheckLine> l = lines();
    const std::vector<std::string> titles = {"Salary",  "Flex",    "Flex and misc", "Misc",
                                             "Pension", "Group 1", "Group 2",       "Match"};
    // Stops before the loop and the indexed checks below, which would read past the end of a
    // shorter list.
    ASSERT_EQ(l.size(), titles.size());
    for (std::size_t i = 0; i < titles.size(); ++i) EXPECT_EQ(l[i].title, titles[i]) << i;
    EXPECT_EQ(l[1].amount, 5000);
    // Wages of 1000.00; 5 % of them is the 50.00 amount above.
    EXPECT_EQ(l[1].rate, 100000);
    EXPECT_EQ(l[1].kind, kItemDeduction);
    EXPECT_EQ(l[2].amount, 100);
    EXPECT_EQ(l[3].amount, 1000);
    EXPECT_EQ(l[4].amount, 2000);
    EXPECT_EQ(l[5].amount, 300);
    // A formula item without a table still gets its line, with amount 0, and counts among the six
    // below.
    EXPECT_EQ(l[6].amount, 0);
    EXPECT_EQ(SETPRINTUNIT_NETPAY, 100000 - 5000 - 100 - 1000 - 2000 - 300);
    // The bottom line moves 12 for each line added: 100 + 6 * 12 = 172.
    EXPECT_EQ(CALCUTILS_PREBOTTOMLINE, 100 + 6 * 12);
    EXPECT_EQ(std::string((**last).title.bytes()), "Group 2");
    // The rest of the check must still hang behind the last inserted line, or the employer line
    // would be lost.
    EXPECT_EQ((**last).next, trailing);
}

// With no line to insert after, the first new line has to become the head of the check, and the
// net pay goes below 0 by the 10.00 taken.
TEST_F(OlderCalculator, TheMiscellaneousPassStartsAnEmptyCheck) {
    deduction(0, "Misc", Bits({dtMisc}), Bits({mwNormal}), 10);
    YTDRecInMemHndl last = CALCUTILS_CALCULATETHEMISCS(nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(GLOBALVARIABLES_FIRSTYTD, last);
    EXPECT_EQ((**last).next, nullptr);
    EXPECT_EQ(SETPRINTUNIT_NETPAY, -1000);
    // Nothing to add: the last line stays the last.
    diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTWITHHOLDING);
    // The item chain is empty now, so the pass must return the line it was given and not null.
    EXPECT_EQ(CALCUTILS_CALCULATETHEMISCS(last), last);
    EXPECT_EQ(lines().size(), 1u);
}

TEST_F(OlderCalculator, TheMiscellaneousPassAfterALineNotOfTheCheckAppendsAtTheEnd) {
    salary(0, 1000);
    salary(1, 500, 0, "Second");
    PROCESSPAYROLLUNIT_CALCULATEINCOMES();
    // Two lines left out of the check; the pass is handed the first of them.
    auto ignored = reinterpret_cast<YTDRecInMemHndl>(NewHandleClear(sizeof(YTDRecinMem)));
    (**ignored).next = reinterpret_cast<YTDRecInMemHndl>(NewHandleClear(sizeof(YTDRecinMem)));
    GLOBALVARIABLES_G_IGNOREDFIRSTYTD = ignored;
    deduction(0, "Misc", Bits({dtMisc}), Bits({mwNormal}), 10);
    // The line handed over is not in the check's chain. The new line must go to the end of the
    // check, behind the two salaries.
    YTDRecInMemHndl last = CALCUTILS_CALCULATETHEMISCS(ignored);
    ASSERT_NE((**ignored).next, nullptr) << "the left-out lines stay together";
    EXPECT_EQ((**(**ignored).next).next, nullptr);
    const std::vector<CheckLine> l = lines();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[2].title, "Misc");
    EXPECT_EQ(LastCheckLine(), last);
}

TEST_F(OlderCalculator, TheMiscellaneousPassHoldsEachAmountToItsLimit) {
    struct Case {
        const char* what;
        // The bits combine. mwLimitOption alone makes the limit a yearly one, mwLimitPercent alone
        // makes it a percent of the gross, and both together a percent of the net pay so far.
        LongInt method;
        // The rate is dollars for a fixed item and percent for mwGrossPercent, so 0.25 gives 2.50
        // on 1000.00, while 0.125 is 12.5 cents and rounds to 13. 0.125 and 0.0625 are exact in
        // binary, so the rounding cases do not hang on a conversion error.
        double rate, limit;
        LongInt ytd;
        LongInt amount;
    };
    const Case cases[] = {
        {"a limit per check", Bits({mwNormal, mwUpperLimit}), 100, 40, 0, 4000},
        {"no limit bit: the amount stands", Bits({mwNormal}), 100, 40, 0, 10000},
        {"a yearly limit: what is left of it", Bits({mwNormal, mwUpperLimit, mwLimitOption}), 100, 50, 3000, 2000},
        {"a yearly limit used up: 0", Bits({mwNormal, mwUpperLimit, mwLimitOption}), 100, 50, 6000, 0},
        {"a percent of the gross", Bits({mwNormal, mwUpperLimit, mwLimitPercent}), 100, 5, 0, 5000},
        {"a percent of the net pay so far", Bits({mwNormal, mwUpperLimit, mwLimitOption, mwLimitPercent}), 100, 4, 0,
         3600},
        {"a wage limit caps the wages, not the amount", Bits({mwGrossPercent, mwUpperLimit, mwWageBase}), 10, 500, 0,
         5000},
        {"a percent of the wages", Bits({mwGrossPercent}), 0.25, 0, 0, 250},
        {"half a cent rounds away from zero", Bits({mwNormal}), 0.125, 0, 0, 13},
        {"a quarter cent rounds down", Bits({mwNormal}), 0.0625, 0, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearAll();
        salary(0, 1000);
        PROCESSPAYROLLUNIT_CALCULATEINCOMES();
        // Differs from the gross of 1000.00, so the two percent limits can be told apart: 5 % of
        // the gross is 50.00, 4 % of this net is 36.00.
        SETPRINTUNIT_NETPAY = 90000;  // the net pay as it stands
        RecInMemHndl d = deduction(0, "Misc", Bits({dtMisc}), c.method, c.rate, c.limit);
        (**d).ytdAmount = c.ytd;
        YTDRecInMemHndl last = CALCUTILS_CALCULATETHEMISCS(GLOBALVARIABLES_FIRSTYTD);
        EXPECT_EQ(Packed((**last).rec.amount), c.amount);
        EXPECT_EQ(SETPRINTUNIT_NETPAY, 90000 - c.amount);
    }
}

// ---- Edited values
// ----------------------------------------------------------------------

class EditedValue : public OlderCalculator {
protected:
    void SetUp() override {
        OlderCalculator::SetUp();
        port_ = platform::NewRecordingPort(Rect{0, 0, 100, 300});
        // TENew ties the new record to the current port, so the port has to be set before the
        // record is made.
        SetPort(port_);
        const Rect r{10, 10, 26, 200};
        CALCUTILS_PREVTEXT = TENew(&r, &r);
        hourly(0, 12.50, 40);
        salary(1, 1000);
        deduction(0, "Dues", Bits({dtMisc}), Bits({mwGrossPercent}), 5);
        deduction(1, "Union", Bits({dtMisc}), Bits({mwGrossPercent}), 2);
        employer(0, "Match", Bits({ctMisc}), Bits({mwNormal}), 30);
        calculate();
    }
    void TearDown() override {
        // The text record goes before the port it was made in, and the global is cleared so that
        // nothing reads the disposed record later.
        TEDispose(CALCUTILS_PREVTEXT);
        CALCUTILS_PREVTEXT = nullptr;
        platform::DisposePort(port_);
        OlderCalculator::TearDown();
    }
    // Replaces the whole text of the field, as if the user had retyped it.
    static void type(const std::string& text) { TESetText(text.data(), long(text.size()), CALCUTILS_PREVTEXT); }

private:
    GrafPtr port_ = nullptr;
};

TEST_F(EditedValue, FillFindsTheLineAndItsField) {
    struct Case {
        // Position counts from 1 among the lines of one kind, so position 1 is index 0 here.
        // Position 0, or one past the last line of the kind, finds nothing even if other kinds
        // follow.
        SmallInt kind, position;
        // These pick the field. With neither set it is the amount. hours means the hours of an
        // income but the wages of a deduction, and second means the hours field of a deduction.
        bool hours, second;
        bool found;
        LongInt value;
    };
    // Lines: hourly 500.00 (40 hours), salary 1000.00, dues 75.00 and union
    // 30.00 on wages of 1500.00, match 30.00.
    const Case cases[] = {
        {ytdIncome, 1, true, false, true, 40000},     {ytdIncome, 1, false, false, true, 50000},
        {ytdIncome, 2, false, false, true, 100000},   {ytdIncome, 3, false, false, false, 0},
        {ytdDeduction, 1, false, false, true, 7500},  {ytdDeduction, 2, false, false, true, 3000},
        {ytdDeduction, 2, true, false, true, 150000}, {ytdDeduction, 2, false, true, true, 0},
        {ytdEmployer, 1, false, false, true, 3000},   {ytdDeduction, 0, false, false, false, 0},
        {ytdDeduction, 3, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.position << " hours " << c.hours << " second "
                                        << c.second);
        EXPECT_EQ(CALCUTILS_FILLEDITVALUE(c.kind, c.position, c.hours, c.second), c.found);
        // A failed search still records the kind and position asked for, and leaves the value at
        // 0, not at that of the previous case.
        EXPECT_EQ(CALCUTILS_THEEDITVALUE.value, c.value);
        EXPECT_EQ(CALCUTILS_THEEDITVALUE.kind, c.kind);
        EXPECT_EQ(CALCUTILS_THEEDITVALUE.position, c.position);
    }
}

TEST_F(EditedValue, RetypingTheSameAmountChangesNothing) {
    const std::vector<CheckLine> before = lines();
    ASSERT_TRUE(CALCUTILS_FILLEDITVALUE(ytdIncome, 2, false, false));
    type("1,000.00");
    // GETEDITVALUE returns true when nothing was stored: the value is the same, the text is
    // refused or no field is open. It returns false after storing a new value. Here 1,000.00 reads
    // as 100000 cents, the amount already there.
    EXPECT_TRUE(CALCUTILS_GETEDITVALUE());
    ASSERT_TRUE(CALCUTILS_FILLEDITVALUE(ytdIncome, 1, true, false));
    type("40");
    EXPECT_TRUE(CALCUTILS_GETEDITVALUE());
    const std::vector<CheckLine> after = lines();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].amount, before[i].amount);
        EXPECT_EQ(after[i].hours, before[i].hours);
        EXPECT_EQ(after[i].rate, before[i].rate);
    }
}

TEST_F(EditedValue, ANewValueIsStoredIntoTheSameField) {
    // An income's hours take three decimals.
    ASSERT_TRUE(CALCUTILS_FILLEDITVALUE(ytdIncome, 1, true, false));
    // Hours of an income are stored in thousandths, so three decimals fit: 37.125 becomes 37125.
    // The amount of 500.00 is not worked out again.
    type("37.125");
    EXPECT_FALSE(CALCUTILS_GETEDITVALUE());
    EXPECT_EQ(line(ytdIncome, 0).hours, 37125);
    EXPECT_EQ(line(ytdIncome, 0).amount, 50000) << "only the edited field";
    // A deduction's wages take two.
    ASSERT_TRUE(CALCUTILS_FILLEDITVALUE(ytdDeduction, 2, true, false));
    const LongInt wages = line(ytdDeduction, 1).rate;
    // One text for each reason to refuse: too many decimals, a comma group that is not three
    // digits, a second decimal point and a second sign. The field is opened once before the loop,
    // and a refusal leaves it open for the next text.
    for (const char* refused : {"1,234.567", "1,23", "12.34.5", "--1"}) {
        type(refused);
        EXPECT_TRUE(CALCUTILS_GETEDITVALUE()) << refused;
        EXPECT_EQ(line(ytdDeduction, 1).rate, wages) << refused << ": refused, never cut or zeroed";
    }
    // Blanks at the ends and a well-placed comma are accepted. The wages become 123456 cents while
    // the amount stays 30.00, although 2 % of the new wages would be 24.69.
    type(" 1,234.56 ");
    EXPECT_FALSE(CALCUTILS_GETEDITVALUE());
    EXPECT_EQ(line(ytdDeduction, 1).rate, 123456);
    EXPECT_EQ(line(ytdDeduction, 1).amount, 3000);
    // The second value of a deduction line is its hours field.
    ASSERT_TRUE(CALCUTILS_FILLEDITVALUE(ytdDeduction, 1, false, true));
    type("2.5");
    EXPECT_FALSE(CALCUTILS_GETEDITVALUE());
    // In hundredths, unlike the thousandths of an income's hours: 2.5 becomes 250.
    EXPECT_EQ(line(ytdDeduction, 0).hours, 250);
}

TEST_F(EditedValue, ATextLongerThanAFieldLeavesTheLine) {
    ASSERT_TRUE(CALCUTILS_FILLEDITVALUE(ytdIncome, 2, false, false));
    // Cut to 255 characters this would read as 0.
    type(std::string(300, '0') + "1000");
    // Read in full, the 304 characters are the 1000.00 already on the line. Cut short they would
    // be all zeros and wipe out the salary, so the line has to stay as it is.
    EXPECT_TRUE(CALCUTILS_GETEDITVALUE());
    EXPECT_EQ(line(ytdIncome, 1).amount, 100000);
    // No field being edited: nothing happens.
    TEDispose(CALCUTILS_PREVTEXT);
    // The global has to be null as well as disposed, since null is how GETEDITVALUE is told that
    // no field is open.
    CALCUTILS_PREVTEXT = nullptr;
    EXPECT_TRUE(CALCUTILS_GETEDITVALUE());
    EXPECT_EQ(line(ytdIncome, 1).amount, 100000);
}

}  // namespace
