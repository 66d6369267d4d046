// Gathering W-2 and 1099 amounts from a year of posted checks of the sample
// company: every box against sums taken here from the pay history, and the
// edges of the year, of box 12 and 14, of links, names and control numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/QuickDraw.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "tests/support/Packed.h"
#include "tests/yearend/YearEndFixture.h"
#include "yearend/BoxMapping.h"
#include "yearend/FormData.h"
#include "yearend/W2ReportUtils.h"

namespace {

using namespace yearendtest;

using Row = YTDRecord;

class Gather : public YearEnd {
protected:
    // The sum of f over the lines of an employee's checks of the year that pass `which`.
    static int64_t sum(const char* file, const std::function<bool(const Row&)>& which,
                       const std::function<int64_t(const Row&)>& f) {
        int64_t total = 0;
        for (const setprintunit::PostedCheck& check : checksOf(file)) {
            if (!inYear(check)) continue;
            for (const Row& row : check.rows)
                if (which(row)) total += f(row);
        }
        return total;
    }
    static std::function<bool(const Row&)> deduction(SmallInt item) {
        return [item](const Row& r) { return r.kind == ytdDeduction && r.item == item; };
    }
    static int64_t amount(const Row& r) { return r.amount; }
    static int64_t wages(const Row& r) { return r.rate; }
    static int64_t full(const Row& r) { return int64_t(r.amount) + r.amount2 + r.amount3; }
    // The gross pay of the year: full amounts of the lines that are neither
    // deductions nor employer contributions nor reimbursements.
    static int64_t gross(const char* file) {
        return sum(
            file,
            [](const Row& r) {
                return r.kind != ytdDeduction && r.kind != ytdEmployer && !(r.typeWord & (1 << itReimbursement)) &&
                       !(r.typeWord & (1 << itReimbursementPerUnit));
            },
            full);
    }

    static std::string box(int field) { return W2REPORTUTILS_THEW2DATA.box[field].utf8(); }
    static std::string money(int64_t cents) { return yearend::CentsText(cents); }
    bool gatherW2(const char* file) {
        return W2REPORTUTILS_READTHEW2(Str255(file), GLOBALVARIABLES_ALTVREFS[1]);
    }
};

// Every W-2 box of the two employees equals the sums of their pay history.
TEST_F(Gather, EachW2EqualsThePayHistorySums) {
    for (const char* file : kW2Employees) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(gatherW2(file));
        EXPECT_TRUE(user.finished());
        const int64_t fedTax = sum(file, deduction(federal), amount);
        ASSERT_GT(fedTax, 0);
        const struct {
            int field;
            int64_t cents;
        } boxes[] = {
            {yearend::kW2FederalTax, fedTax},
            {yearend::kW2Wages, sum(file, deduction(federal), wages)},
            {yearend::kW2SSTax, sum(file, deduction(socialSecurity), amount)},
            {yearend::kW2SSWages, sum(file, deduction(socialSecurity), wages)},
            {yearend::kW2SSTips, sum(file, deduction(socialSecurity), [](const Row& r) { return int64_t(r.hours); })},
            {yearend::kW2MedicareTax, sum(file, deduction(medicare), amount)},
            {yearend::kW2MedicareWages,
             sum(file, deduction(medicare), [](const Row& r) { return int64_t(r.rate) + r.hours; })},
            {yearend::kW2StateTax1, sum(file, deduction(illinois), amount)},
            {yearend::kW2StateWages1, sum(file, deduction(illinois), wages)},
            {yearend::kW2Box12aAmount, 12 * k401kPerCheck},
            {yearend::kW2Box12bAmount, 12 * kHealthPerCheck},
            {yearend::kW2AdvanceEIC, 0},
            {yearend::kW2Nonqualified, 0},
        };
        for (const auto& b : boxes) EXPECT_EQ(box(b.field), money(b.cents)) << "field " << b.field;
        EXPECT_EQ(box(yearend::kW2Box12aCode), "D");
        EXPECT_EQ(box(yearend::kW2Box12bCode), "DD");
        EXPECT_EQ(box(yearend::kW2Box12cCode), "");
        EXPECT_EQ(box(yearend::kW2State1), "IL");
        EXPECT_EQ(box(yearend::kW2StateID1), kStateID);
        EXPECT_EQ(box(yearend::kW2State2), "");
        EXPECT_TRUE(W2REPORTUTILS_THEW2DATA.check[yearend::kW2CheckRetirement]) << "box 12 code D";
        EXPECT_EQ(W2REPORTUTILS_THEW2DATA.box14.utf8(), "");
        EXPECT_EQ(Packed(W2REPORTUTILS_THEW2DATA.totals[w2tFederalTax]), LongInt(fedTax));
    }
    // Name, number and address of the employee gathered last.
    EXPECT_EQ(box(yearend::kW2FirstName), "James");
    EXPECT_EQ(box(yearend::kW2LastName), "Carter");
    EXPECT_EQ(box(yearend::kW2SSN), "000-00-0002");
    EXPECT_EQ(W2REPORTUTILS_THEW2DATA.address.utf8(), "1 Elm Street\rSpringfield, IL  62701");
    EXPECT_EQ(W2REPORTUTILS_CURRFILE.name.utf8(), "Carter, James.RECS");
    // The form the window shows: the long texts in their own fields.
    W2REPORTUTILS_THEW2DATA.firstText = Str255("Sample Company");
    W2REPORTUTILS_THEW2DATA.box14 = Str255("A 5.00");
    const yearend::FormTexts form = yearend::FormFromW2Data(W2REPORTUTILS_THEW2DATA, false);
    EXPECT_EQ(form.text[yearend::kW2Employer], "Sample Company");
    EXPECT_EQ(form.text[yearend::kW2Box14], "A 5.00");
    EXPECT_EQ(form.text[yearend::kW2EmployeeAddress], "1 Elm Street\rSpringfield, IL  62701");
    EXPECT_EQ(form.text[yearend::kW2LastName], "Carter");
    EXPECT_TRUE(form.check[yearend::kW2CheckRetirement]);
}

// An employee file that cannot be opened is named and skipped; without a
// pay history the name, number and address are there but no totals.
TEST_F(Gather, MissingFilesGatherNothing) {
    user.alertButton(1);
    EXPECT_FALSE(gatherW2("Nobody, Here"));
    EXPECT_TRUE(user.finished());
    ASSERT_NE(user.lastAlert(), nullptr);
    ASSERT_FALSE(user.lastAlert()->texts.empty());
    EXPECT_EQ(user.lastAlert()->texts[0], "Error #-43 opening \"Nobody, Here\".  I am skipping this file.");

    ASSERT_EQ(HDelete(0, GLOBALVARIABLES_ALTVREFS[1], Str255("Carter, James.RECS")), noErr);
    W2REPORTUTILS_THEW2DATA = W2Data{};
    W2REPORTUTILS_THEW2DATA.year = kYear;
    EXPECT_FALSE(gatherW2("Carter, James"));
    EXPECT_EQ(box(yearend::kW2LastName), "Carter");
    EXPECT_EQ(box(yearend::kW2SSN), "000-00-0002");
    EXPECT_EQ(box(yearend::kW2FederalTax), "");
    EXPECT_TRUE(user.finished()) << "no message";
}

// At most two states: a third state's lines are left out, with one message per employee.
TEST_F(Gather, AThirdStateIsLeftOutWithOneMessage) {
    W2MatchRec& m = W2REPORTUTILS_THEW2MATCH;
    m.stateTax[1] = Choice(retirement);
    m.stateIDs[1] = PStr<15>("RT-1");
    m.stateTax[2] = Choice(health);
    const std::size_t before = platform::ShownAlerts().size();
    user.alertButton(1);
    ASSERT_TRUE(gatherW2("Lopez, Maria"));
    EXPECT_TRUE(user.finished());
    ASSERT_EQ(platform::ShownAlerts().size(), before + 1);
    EXPECT_EQ(platform::ShownAlerts().back().texts.at(0),
              "The current employee has apparently paid state tax to more than two states.  I am only going to work "
              "with the first two I found.");
    EXPECT_EQ(box(yearend::kW2State1), "IL");
    EXPECT_EQ(box(yearend::kW2StateTax2), "600.00");
    EXPECT_EQ(box(yearend::kW2StateWages2), money(sum("Lopez, Maria", deduction(retirement), wages)));
    EXPECT_EQ(box(yearend::kW2State2), "401(k)") << "the title of a deduction that is no state tax";
    EXPECT_EQ(box(yearend::kW2StateID2), "RT-1");
}

// Filling the form window: the text fields and check boxes that exist.
TEST_F(Gather, FillingTheFormWindow) {
    ASSERT_TRUE(gatherW2("Lopez, Maria"));
    const Rect bounds{40, 40, 400, 600};
    WindowPtr window = NewCWindow(nullptr, &bounds, Str255("W-2"), true, 0, kFirstWindowOfClass, false, 0);
    ASSERT_NE(window, nullptr);
    SetPortWindowPort(window);
    W2REPORTUTILS_W2PREVWINDOW = window;
    const int fields[] = {yearend::kW2Wages, yearend::kW2Box14, yearend::kW2EmployeeAddress};
    for (int k = 0; k < 3; ++k) {
        const Rect r{SmallInt(20 + 40 * k), 20, SmallInt(50 + 40 * k), 300};
        W2REPORTUTILS_THETEXTS[fields[k]] = TENew(&r, &r);
    }
    const Rect checkBox{200, 20, 212, 32};
    W2REPORTUTILS_THECHKBXS[yearend::kW2CheckRetirement] =
        NewControl(window, &checkBox, Str255(), true, 0, 0, 1, checkBoxProc, 0);
    W2REPORTUTILS_THEW2DATA.box14 = Str255("A 5.00");
    W2REPORTUTILS_FILLTHEFORM(false);
    EXPECT_EQ(yearend::FieldText(yearend::kW2Wages), box(yearend::kW2Wages));
    EXPECT_EQ(yearend::FieldText(yearend::kW2Box14), "A 5.00");
    EXPECT_EQ(yearend::FieldText(yearend::kW2EmployeeAddress), "1 Elm Street\rSpringfield, IL  62701");
    EXPECT_EQ(GetControlValue(W2REPORTUTILS_THECHKBXS[yearend::kW2CheckRetirement]), 1);
    for (int field : fields) {
        TEDispose(W2REPORTUTILS_THETEXTS[field]);
        W2REPORTUTILS_THETEXTS[field] = nullptr;
    }
    W2REPORTUTILS_THECHKBXS[yearend::kW2CheckRetirement] = nullptr;
    W2REPORTUTILS_W2PREVWINDOW = nullptr;
    DisposeWindow(window);
}

// Totals past 32 bits are summed whole; the record keeps the LongInt end.
TEST_F(Gather, LargeTotalsDoNotWrap) {
    YTDRecord row{};
    row.kind = ytdDeduction;
    row.item = federal;
    row.amount = 2000000000;
    row.rate = 2000000000;
    YTDIndexRec index{};
    index.postingDate = Day(kYear, 12, 20);
    SmallInt id = 0;
    ASSERT_EQ(setprintunit::AppendPostedCheck(Str255("Carter, James"), GLOBALVARIABLES_ALTVREFS[1], {row, row}, index,
                                              id),
              noErr);
    ASSERT_TRUE(gatherW2("Carter, James"));
    const int64_t fedTax = sum("Carter, James", deduction(federal), amount);
    ASSERT_GT(fedTax, int64_t(4000000000));
    EXPECT_EQ(box(yearend::kW2FederalTax), money(fedTax));
    EXPECT_EQ(box(yearend::kW2Wages), money(sum("Carter, James", deduction(federal), wages)));
    EXPECT_EQ(Packed(W2REPORTUTILS_THEW2DATA.totals[w2tFederalTax]), LongInt(2147483647));
}

// A check belongs to the form when its date falls in the form year: 31
// December before is out, 1 January in. Maria's check of 31 December 2025
// is in her pay history but not on her W-2.
TEST_F(Gather, OnlyChecksOfTheFormYearCount) {
    const struct {
        LongWord date;
        bool in;
    } cases[] = {
        {LongWord(platform::MacSeconds(2025, 12, 31, 23, 59, 59)), false},
        {LongWord(platform::MacSeconds(2026, 1, 1, 0, 0, 0)), true},
        {LongWord(platform::MacSeconds(2026, 12, 31, 23, 59, 59)), true},
        {LongWord(platform::MacSeconds(2027, 1, 1, 0, 0, 0)), false},
    };
    for (const auto& c : cases) EXPECT_EQ(W2REPORTUTILS_THISDATEINCLUDED(c.date), c.in) << c.date;

    const std::vector<setprintunit::PostedCheck> checks = checksOf("Lopez, Maria");
    ASSERT_EQ(checks.size(), 13u);
    EXPECT_FALSE(inYear(checks[0]));
    int64_t allYears = 0;
    for (const auto& check : checks)
        for (const Row& r : check.rows)
            if (r.kind == ytdDeduction && r.item == federal) allYears += r.amount;
    ASSERT_TRUE(gatherW2("Lopez, Maria"));
    EXPECT_EQ(box(yearend::kW2FederalTax), money(sum("Lopez, Maria", deduction(federal), amount)));
    EXPECT_NE(box(yearend::kW2FederalTax), money(allYears));
    EXPECT_EQ(box(yearend::kW2Box12aAmount), "600.00");
}

// A check without lines adds nothing.
TEST_F(Gather, ACheckWithoutLinesAddsNothing) {
    ASSERT_TRUE(gatherW2("Carter, James"));
    const yearend::FormTexts before = yearend::FormFromW2Data(W2REPORTUTILS_THEW2DATA, false);
    YTDIndexRec index{};
    index.postingDate = Day(kYear, 12, 24);
    SmallInt id = 0;
    ASSERT_EQ(setprintunit::AppendPostedCheck(Str255("Carter, James"), GLOBALVARIABLES_ALTVREFS[1], {}, index, id),
              noErr);
    ASSERT_EQ(Packed(index.start), Packed(index.end));
    ASSERT_TRUE(gatherW2("Carter, James"));
    yearend::FormTexts after = yearend::FormFromW2Data(W2REPORTUTILS_THEW2DATA, false);
    after.text[yearend::kW2ControlNumber] = before.text[yearend::kW2ControlNumber];
    EXPECT_EQ(after.text, before.text);
}

// Reported tips set up as a clerk leaves a new income ("Normal", the tips
// kind): the pay run pays them outside the check, and the W-2 reports them in
// box 7, with the Medicare wages and tips of box 5, out of box 3.
TEST_F(Gather, ReportedTipsOfANormalIncomeReachBox7) {
    const char* const file = "Carter, James";
    ASSERT_TRUE(gatherW2(file));
    const std::string ssWagesBefore = box(yearend::kW2SSWages);
    IncWithRec rec{};
    rec.title = PStr<32>("Reported Tips");
    rec.methodWord = LongInt(1) << mwNormal;
    rec.typeWord = LongInt(1) << itTips;
    rec.taxTableID = -1;
    SmallInt tips = -1;
    ASSERT_EQ(InsertItemIntoItemFile(kItemIncome, rec, tips), noErr);
    OtherRecord o{};
    o.kind = kItemIncome;
    o.itemIndex = tips;
    o.amount = 150.0;
    o.methodWord = rec.methodWord;
    o.typeWord = rec.typeWord;
    o.taxItemID = -1;
    appendSetting(file, o);
    post(Day(kYear, 12, 22), {file});
    ASSERT_FALSE(HasFatalFailure());
    DISKUTILS_NEWCLOSEFILE();

    const setprintunit::PostedCheck check = checksOf(file).back();
    LongInt paid = 0, withheld = 0, ssTips = -1, medicareTips = -1;
    bool tipsRow = false;
    for (const Row& r : check.rows) {
        if (r.kind == ytdDeduction) withheld += r.amount;
        if (r.kind == ytdDeduction && r.item == socialSecurity) ssTips = r.hours;
        if (r.kind == ytdDeduction && r.item == medicare) medicareTips = r.hours;
        if (r.kind != ytdDeduction && r.kind != ytdEmployer && r.kind != ytdGeneral && r.item == tips) {
            tipsRow = true;
            EXPECT_EQ(Packed(r.kind), +ytdIncomeNotPaid);
            EXPECT_EQ(Packed(r.amount), 15000);
            EXPECT_TRUE((r.empFlags >> 11) & 1) << "paid outside the check";
            continue;
        }
        if (r.kind != ytdDeduction && r.kind != ytdEmployer) paid += r.amount + r.amount2 + r.amount3;
    }
    EXPECT_TRUE(tipsRow);
    EXPECT_EQ(ssTips, 15000);
    EXPECT_EQ(medicareTips, 15000);
    const std::vector<V9Register> entries = registerEntries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(Packed(entries.back().amount), paid - withheld) << "the tips are not in the net pay";

    ASSERT_TRUE(gatherW2(file));
    EXPECT_EQ(box(yearend::kW2SSTips), "150.00");
    const auto wagesAndTips = [](const Row& r) { return int64_t(r.rate) + r.hours; };
    EXPECT_EQ(box(yearend::kW2MedicareWages), money(sum(file, deduction(medicare), wagesAndTips)));
    EXPECT_EQ(box(yearend::kW2SSWages), money(sum(file, deduction(socialSecurity), wages)));
    EXPECT_NE(box(yearend::kW2SSWages), ssWagesBefore) << "the check's other pay counts in box 3";
}

// Box 14: a mapped line without pay-history lines is removed; codes of box
// 14 do not set the retirement-plan box, the retirement codes of box 12 do
// (whole codes: DD is none); two box-12 choices of one code add into one slot.
TEST_F(Gather, Box12And14AndTheRetirementPlanBox) {
    W2MatchRec& m = W2REPORTUTILS_THEW2MATCH;
    const W2MatchRec mapped = m;
    const SmallInt unpaid = SmallInt(CountItemRecords(kItemDeduction) + 7);  // no line names it
    const struct {
        const char* name;
        std::function<void()> map;
        const char* box14;
        const char* codes[4];
        const char* amounts[4];
        bool retirement;
    } cases[] = {
        {"box 14 with an unpaid line",
         [&] {
             m.box14[0] = Choice(unpaid);
             yearend::SetBox14Code(m, 1, "A");
             m.box14[1] = Choice(health);
             yearend::SetBox14Code(m, 2, "SD");
         },
         "SD 120.00",
         {"D", "DD", "", ""},
         {"600.00", "120.00", "", ""},
         true},
        {"code D only in box 14",
         [&] {
             m.box12a = m.box12[0] = yearend::kNoChoice;
             yearend::SetBox12Code(m, 1, "");
             m.box14[0] = Choice(retirement);
             yearend::SetBox14Code(m, 1, "D");
         },
         "D 600.00",
         {"DD", "", "", ""},
         {"120.00", "", "", ""},
         false},
        {"one code twice",
         [&] { yearend::SetBox12Code(m, 2, "d"); },
         "",
         {"D", "", "", ""},
         {"720.00", "", "", ""},
         true},
        {"retirement code AA in slot c",
         [&] {
             m.box12a = m.box12[0] = yearend::kNoChoice;
             yearend::SetBox12Code(m, 1, "");
             m.box12[2] = Choice(retirement);
             yearend::SetBox12Code(m, 3, "AA");
         },
         "",
         {"AA", "DD", "", ""},  // in the order of the check's lines
         {"600.00", "120.00", "", ""},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m = mapped;
        c.map();
        ASSERT_TRUE(gatherW2("Lopez, Maria"));
        EXPECT_EQ(W2REPORTUTILS_THEW2DATA.box14.utf8(), c.box14);
        for (int k = 1; k <= 4; ++k) {
            EXPECT_EQ(box(yearend::kW2Box12CodeField[k]), c.codes[k - 1]) << k;
            EXPECT_EQ(box(yearend::kW2Box12AmountField[k]), c.amounts[k - 1]) << k;
        }
        EXPECT_EQ(W2REPORTUTILS_THEW2DATA.check[yearend::kW2CheckRetirement], c.retirement);
    }
}

// A linked field shows its link's total, the mapped boxes 8 to 12 included;
// the others keep their mapped totals.
TEST_F(Gather, LinkedFieldsShowTheirLinkTotals) {
    const char* file = "Lopez, Maria";
    const int64_t regular =
        sum(file, [](const Row& r) { return r.kind == ytdGeneral && r.item == ytdCodeRegular; }, full);
    const struct {
        int field;
        LinkVar link;
        int64_t cents;
    } links[] = {
        {yearend::kW2FederalTax, {lkGeneral, glGrossPay}, gross(file)},
        {yearend::kW2Wages, {lkGeneral, glRegularPay}, regular},
        {yearend::kW2SSTips, {lkDeduction, health}, 12 * kHealthPerCheck},
        {yearend::kW2StateTax1, {lkDeduction, retirement}, 12 * k401kPerCheck},
        {yearend::kW2Box12dAmount, {lkDeduction, medicare}, sum(file, deduction(medicare), amount)},
        {yearend::kW2Box14, {lkDeduction, health}, 12 * kHealthPerCheck},
    };
    for (const auto& l : links) W2REPORTUTILS_THELINKS[l.field] = l.link;
    ASSERT_TRUE(gatherW2(file));
    for (const auto& l : links) EXPECT_EQ(box(l.field), money(l.cents)) << "field " << l.field;
    ASSERT_GT(gross(file), 0);
    EXPECT_EQ(box(yearend::kW2SSTax), money(sum(file, deduction(socialSecurity), amount))) << "not linked";
    EXPECT_EQ(box(yearend::kW2StateWages1), money(sum(file, deduction(illinois), wages))) << "not linked";
    EXPECT_EQ(W2REPORTUTILS_THEW2DATA.box14.utf8(), "120.00") << "the box-14 text shows the linked line";
}

TEST(GatherNames, NamePartsOfTheEmployeeFileName) {
    const struct {
        const char* name;
        const char* first;
        const char* last;
    } cases[] = {
        {"Lopez, Maria", "Maria", "Lopez"},
        {"Cher", "", "Cher"},
        {"Smith, John Q., Jr.", "John Q., Jr.", "Smith"},
        {"Odd,", "", "Odd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(W2REPORTUTILS_RETURNNAMEPART(Str255(c.name), true).utf8(), c.first);
        EXPECT_EQ(W2REPORTUTILS_RETURNNAMEPART(Str255(c.name), false).utf8(), c.last);
    }
}

// The control number advances per employee gathered, the same employee
// again included; saved at the end of a run, the next run goes on from it.
TEST_F(Gather, ControlNumbersAdvanceAndPersistAcrossRuns) {
    for (const char* file : {"Lopez, Maria", "Lopez, Maria", "Carter, James"}) ASSERT_TRUE(gatherW2(file));
    EXPECT_EQ(box(yearend::kW2ControlNumber), std::to_string(kFirstControlNumber + 2));
    ASSERT_TRUE(yearend::SaveNextControlNumber());
    W2REPORTUTILS_THEW2MATCH = yearend::DefaultW2Match();
    ASSERT_TRUE(yearend::LoadW2Match());
    EXPECT_EQ(Packed(W2REPORTUTILS_THEW2MATCH.nextControl), kFirstControlNumber + 3);

    // A run over the list: the two employees (not the 1099 recipient) into the W-2 queue.
    ASSERT_EQ(QueueEveryW2("Sample Company\r100 Main Street\rSpringfield, IL  62701", "00-0000000"), 2);
    std::vector<yearend::W2QData> queue;
    ASSERT_TRUE(yearend::ReadW2Queue(queue));
    ASSERT_EQ(queue.size(), 2u);
    std::vector<std::string> controls, names;
    for (const auto& q : queue) {
        controls.push_back(yearend::W2QField(q, yearend::kW2ControlNumber));
        names.push_back(yearend::W2QField(q, yearend::kW2LastName));
        EXPECT_EQ(yearend::W2QField(q, yearend::kW2EmployerID), "00-0000000");
        EXPECT_EQ(Packed(q.year), kYear);
    }
    EXPECT_EQ(controls, (std::vector<std::string>{std::to_string(kFirstControlNumber + 3),
                                                  std::to_string(kFirstControlNumber + 4)}));
    EXPECT_EQ(names.size(), 2u);
    // The 1099 recipient is passed over without being gathered: the run used two numbers.
    W2REPORTUTILS_THEW2MATCH = yearend::DefaultW2Match();
    ASSERT_TRUE(yearend::LoadW2Match());
    EXPECT_EQ(Packed(W2REPORTUTILS_THEW2MATCH.nextControl), kFirstControlNumber + 5);
}

// Every 1099 kind reads the pay history: linked fields take their totals and
// the federal withholding goes into the kind's own federal tax box.
TEST_F(Gather, Every1099KindReadsThePayHistory) {
    const char* file = "Lopez, Maria";
    const int64_t fedTax = sum(file, deduction(federal), amount);
    const struct {
        int kind;
        int federalField;
        int linkedField;
    } kinds[] = {
        {yearend::k1099Div, yearend::kDivFederalTax, yearend::kDivOrdinary},
        {yearend::k1099Int, yearend::kIntFederalTax, yearend::kIntInterest},
        {yearend::k1099Misc, yearend::kMiscFederalTax, yearend::kMiscNonemployee},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        for (LinkVar& link : W2REPORTUTILS_THELINKS) link = LinkVar{};
        W2REPORTUTILS_THEW2DATA = W2Data{};
        W2REPORTUTILS_THEW2DATA.year = kYear;
        W2REPORTUTILS_WHICH1099 = SmallInt(k.kind);
        W2REPORTUTILS_MAXIMUMFIELDS = SmallInt(yearend::FieldCountOf1099(k.kind));
        W2REPORTUTILS_W2FEDERALIS = SmallInt(federal + 1);
        W2REPORTUTILS_THELINKS[k.linkedField] = {lkGeneral, glGrossPay};
        ASSERT_TRUE(W2REPORTUTILS_READTHE1099(Str255(file), GLOBALVARIABLES_ALTVREFS[1]));
        EXPECT_EQ(box(k.federalField), money(fedTax));
        EXPECT_EQ(box(k.linkedField), money(gross(file)));
        if (k.federalField != yearend::kMiscFederalTax) {
            EXPECT_EQ(box(yearend::kMiscFederalTax), "") << "not the federal tax of this kind";
        }
        EXPECT_EQ(box(yearend::k1099RecipientName), "Maria Lopez");
        EXPECT_EQ(box(yearend::k1099CityStateZip), "Springfield, IL  62701");
        const yearend::FormTexts form = yearend::FormFromW2Data(W2REPORTUTILS_THEW2DATA, true);
        EXPECT_EQ(form.fieldCount, yearend::FieldCountOf1099(k.kind));
        EXPECT_EQ(form.text[k.federalField], money(fedTax));
    }
}

// A recipient whose form has a figure (her federal tax) but whose pay lies
// in no box is told which items of pay no box is linked to; linked to
// gross pay, her pay is in box 1 and nothing is said.
TEST_F(Gather, A1099WithPayInNoBoxNamesWhatIsNotLinked) {
    const char* file = "Lopez, Maria";
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "box 1 linked to gross pay" : "no box linked");
        for (LinkVar& link : W2REPORTUTILS_THELINKS) link = LinkVar{};
        if (linked) W2REPORTUTILS_THELINKS[yearend::kMiscNonemployee] = {lkGeneral, glGrossPay};
        W2REPORTUTILS_THEW2DATA = W2Data{};
        W2REPORTUTILS_THEW2DATA.year = kYear;
        W2REPORTUTILS_WHICH1099 = yearend::k1099Misc;
        W2REPORTUTILS_MAXIMUMFIELDS = SmallInt(yearend::FieldCountOf1099(yearend::k1099Misc));
        W2REPORTUTILS_W2FEDERALIS = SmallInt(federal + 1);
        const std::size_t before = platform::ShownAlerts().size();
        if (!linked) user.alertButton(1);
        ASSERT_TRUE(W2REPORTUTILS_READTHE1099(Str255(file), GLOBALVARIABLES_ALTVREFS[1]));
        EXPECT_TRUE(user.finished());
        EXPECT_NE(box(yearend::kMiscFederalTax), money(0));
        const std::vector<platform::ShownAlert> alerts(platform::ShownAlerts().begin() + long(before),
                                                       platform::ShownAlerts().end());
        if (linked) {
            EXPECT_EQ(box(yearend::kMiscNonemployee), money(gross(file)));
            EXPECT_TRUE(alerts.empty());
            continue;
        }
        EXPECT_EQ(box(yearend::kMiscNonemployee), money(0));
        ASSERT_EQ(alerts.size(), 1u);
        const std::string& text = alerts[0].texts.at(0);
        EXPECT_NE(text.find("Maria Lopez was paid " + money(gross(file)) + " in the year, but no box of this 1099 is "
                            "linked to part of what was paid"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("Not linked: Regular Pay (" + money(gross(file)) + ")"), std::string::npos) << text;
    }
}

// The list walk: a 1099 run loads the federal-form items at its first
// employee; the walk ends past the list's last entry.
TEST_F(Gather, TheListWalkLoadsTheFederalItemsForA1099Run) {
    W2REPORTUTILS_WHICH1099 = yearend::k1099Misc;
    W2REPORTUTILS_MAXIMUMFIELDS = 25;
    W2REPORTUTILS_W2FEDERALIS = 7;
    W2REPORTUTILS_ONFILENUMBER = 0;
    // No box is linked here (the form window loads the company's links): the
    // person is told that the recipient's pay is in no box.
    user.alertButton(1);
    ASSERT_TRUE(W2REPORTUTILS_READW2DATA(true));
    EXPECT_EQ(W2REPORTUTILS_W2FEDERALIS, yearend::kFedFormNone) << "loaded from 'FdFr' 1000";
    EXPECT_FALSE(box(yearend::k1099RecipientName).empty());
    // Only the 1099 recipient of the list is walked: the employees' forms would be empty.
    EXPECT_EQ(W2REPORTUTILS_ONFILENUMBER, 2);
    EXPECT_EQ(box(yearend::k1099RecipientName), "Priya Shah");
    int walked = 1;
    for (++W2REPORTUTILS_ONFILENUMBER; W2REPORTUTILS_READW2DATA(true); ++W2REPORTUTILS_ONFILENUMBER) ++walked;
    EXPECT_EQ(walked, 1);
    EXPECT_TRUE(W2REPORTUTILS_NOWONLASTONE);
    EXPECT_TRUE(user.finished());

    // Choosing an employee list starts at its first employee; Cancel gathers nothing.
    user.answerOpen(platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[1]) + "/Master List");
    EXPECT_TRUE(W2REPORTUTILS_SWITCHW2EZENTRY(false));
    EXPECT_EQ(W2REPORTUTILS_ONFILENUMBER, 0);
    EXPECT_EQ(box(yearend::kW2LastName), "Carter");
    EXPECT_FALSE(W2REPORTUTILS_NOWONLASTONE);
    user.cancelOpen();
    EXPECT_FALSE(W2REPORTUTILS_SWITCHW2EZENTRY(false));
    EXPECT_TRUE(user.finished());
}

}  // namespace
