// Accrued hours: the rules that turn hours worked into hours earned, the
// posting of a check, the yearly grant and reset at load, the reversal of a
// deleted check, and a year of biweekly checks.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "benefits/HoursCalculators.h"
#include "company/DiskUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/support/Packed.h"

namespace {

using namespace employeetest;

constexpr char kEmployee[] = "Lee, Ann";
constexpr SmallInt kVacationIncome = 1;
constexpr SmallInt kSickIncome = 2;
constexpr SmallInt kHolidayIncome = 3;

LongInt Bits(std::initializer_list<int> bits) {
    LongInt w = 0;
    for (int b : bits) w |= Bit(b);
    return w;
}

// A rule: amount and threshold with five implied decimals.
CalcHoursRec Rule(SmallInt source, LongInt amount, LongInt threshold, LongInt flags, LongInt balance = 0) {
    CalcHoursRec r{};
    HOURSCALCULATORS_BLANKHOURSREC(r);
    r.incomeSource = source;
    r.accrualAmount = amount;
    r.accrualThreshold = threshold;
    r.flags = flags;
    r.balance = balance;
    return r;
}

// One line of the check in memory.
struct Line {
    SmallInt kind;
    SmallInt item;
    LongInt hours;
};

void SetCheck(const std::vector<Line>& lines) {
    DISKUTILS_DISPOSYTDS();
    YTDRecInMemHndl* link = &GLOBALVARIABLES_FIRSTYTD;
    for (const Line& l : lines) {
        auto h = TypedHandle<YTDRecinMem>(NewHandleClear(sizeof(YTDRecinMem)));
        (**h).rec.kind = l.kind;
        (**h).rec.item = l.item;
        (**h).rec.hours = l.hours;
        *link = h;
        link = &(**h).next;
    }
}

YTDRecInMemHndl NthLine(int n) {
    YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD;
    while (h && n-- > 0) h = (**h).next;
    return h;
}

class AccruedHours : public EmployeeFixture {
protected:
    void SetUp() override {
        EmployeeFixture::SetUp();
        WriteItems(kItemIncome, {"Hourly", "Vacation", "Sick", "Holiday"});
        WriteItems(kItemDeduction, {"Federal"});
        WriteItems(kItemEmployer, {"FUTA"});
        WriteEmployee(kEmployee, Employee("Ann Lee", 20.0, kPayBiweekly, true),
                      {Setting(kItemIncome, 0, 20.0, Bit(1)), Setting(kItemIncome, kVacationIncome, 20.0, Bit(15)),
                       Setting(kItemIncome, kSickIncome, 20.0, Bit(18))});
        TheDefaults().fileNames[kFileEmployee] = PStr<33>(kEmployee);
    }
    void TearDown() override {
        DISKUTILS_DISPOSYTDS();
        GLOBALVARIABLES_G_CUSTOMERVARIANTON = false;
        GLOBALVARIABLES_G_INTERNALZERUVUVERSION = false;
        EmployeeFixture::TearDown();
    }

    void StoreSlot(SmallInt slot, const CalcHoursRec& rec, const std::string& file = kEmployee) {
        PutRes(file, file == kEmployee ? emp_ : items_, kHoursRulesResType, ResID(127 + slot), &rec, sizeof rec,
               "CalcHoursHndl");
    }
    std::optional<CalcHoursRec> StoredSlot(SmallInt slot) {
        return ResRecord<CalcHoursRec>(kEmployee, kHoursRulesResType, ResID(127 + slot), "CalcHoursHndl");
    }
    LongInt StoredBalance(SmallInt slot) {
        std::optional<CalcHoursRec> r = StoredSlot(slot);
        return r ? r->balance : -999999;
    }
    // The stored bytes of the eight slots, in order (empty entries for missing ones).
    std::vector<Bytes> StoredSet() {
        std::vector<Bytes> set;
        for (SmallInt slot = 1; slot <= kAccruedHoursSlots; ++slot)
            set.push_back(ResBytes(kEmployee, kHoursRulesResType, ResID(127 + slot)).value_or(Bytes{}));
        return set;
    }
};

// ---- Hours earned by a rule -------------------------------------------------------------

TEST_F(AccruedHours, HoursEarnedByARule) {
    const LongInt perHours = Bits({hrPerHoursWorked, hrAmountInHours});
    struct Case {
        const char* what;
        LongInt amount, threshold, flags, remainder, worked;
        LongInt earned, remainderAfter;
    };
    const Case cases[] = {
        {"1 day per 30 hours, 75 hours worked", 100000, 3000000, Bits({hrPerHoursWorked, hrAmountInDays}), 0, 75000,
         1600, 15000},
        {"the next check's 15 hours complete a threshold", 100000, 3000000, Bits({hrPerHoursWorked, hrAmountInDays}),
         15000, 15000, 800, 0},
        {"3.07692 hours per paycheck", 307692, 0, Bits({hrPerPaycheck, hrAmountInHours}), 1234, 0, 308, 1234},
        {"per paycheck whatever the hours", 307692, 0, Bits({hrPerPaycheck, hrAmountInHours}), 1234, 99000, 308, 1234},
        {"1 hour per week worked, 80 hours", 100000, 100000, Bits({hrPerWeeksWorked, hrAmountInHours}), 0, 80000, 200,
         0},
        {"per day worked, amount in weeks", 10000, 100000, Bits({hrPerDaysWorked, hrAmountInWeeks}), 0, 20000, 800,
         4000},
        {"no unit bits: hours", 100000, 1000000, 0, 0, 25000, 200, 5000},
        {"the last unit bit wins: 1 day per week", 100000, 100000,
         Bits({hrPerHoursWorked, hrPerWeeksWorked, hrAmountInHours, hrAmountInDays}), 0, 160000, 3200, 0},
        {"a zero threshold earns nothing", 100000, 0, perHours, 500, 80000, 0, 500},
        {"a zero amount earns nothing", 0, 2000000, perHours, 0, 80000, 0, 0},
        // A damaged negative threshold would never let a counting loop end.
        {"a negative threshold earns nothing", 100000, -2000000, perHours, 500, 80000, 0, 500},
        // 40,000 thresholds of 0.001 hour: more than a 16-bit count holds.
        {"a tiny threshold counts past 32767", 1000, 100, perHours, 0, 40000, 40000, 0},
        {"hours below the threshold carry", 100000, 2000000, perHours, 0, 19999, 0, 19999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CalcHoursRec r = Rule(kVacationIncome, c.amount, c.threshold, c.flags);
        r.workedRemainder = c.remainder;
        HOURSCALCULATORS_HOURSINMEM[kHoursVacation] = r;
        EXPECT_EQ(HOURSCALCULATORS_CALCULATEEARNEDHOURS(kHoursVacation, c.worked), c.earned);
        EXPECT_EQ(Packed(HOURSCALCULATORS_HOURSINMEM[kHoursVacation].workedRemainder), c.remainderAfter);
    }
    EXPECT_EQ(HOURSCALCULATORS_CALCULATEEARNEDHOURS(0, 80000), 0);
    EXPECT_EQ(HOURSCALCULATORS_CALCULATEEARNEDHOURS(9, 80000), 0);
}

TEST_F(AccruedHours, BlankRecord) {
    CalcHoursRec r{};
    r.balance = 77;
    HOURSCALCULATORS_BLANKHOURSREC(r);
    EXPECT_EQ(Packed(r.incomeSource), -1);
    EXPECT_EQ(Packed(r.balance), 0);
    EXPECT_EQ(Packed(r.flags), Bits({0, 10, 16, 26}));
}

// ---- Posting a check ----------------------------------------------------------------------

TEST_F(AccruedHours, PostingACheck) {
    const LongInt perTen = Bits({hrPerHoursWorked, hrAmountInHours});  // 1 hour per 10 hours
    struct Case {
        const char* what;
        CalcHoursRec rule;
        std::vector<Line> lines;
        LongInt earned, balance;
    };
    auto rule = [&](LongInt balance, LongInt extraFlags = 0, LongInt cap = 0, SmallInt source = kVacationIncome) {
        CalcHoursRec r = Rule(source, 100000, 1000000, perTen | extraFlags, balance);
        r.maximumBalance = cap;
        return r;
    };
    const Case cases[] = {
        {"earned and taken", rule(1000), {{ytdGeneral, ytdCodeRegular, 32000}, {ytdIncome, kVacationIncome, 8000}},
         300, 1000 + 300 - 800},
        {"taken hours counted as worked", rule(1000, Bit(hrTakenCountsAsWorked)),
         {{ytdGeneral, ytdCodeRegular, 32000}, {ytdIncome, kVacationIncome, 8000}}, 400, 1000 + 400 - 800},
        {"taken hours cut to hundredths", rule(1000), {{ytdIncome, kVacationIncome, 7505}}, 0, 1000 - 750},
        {"cap: 79 + 4 earned stops at 80", rule(7900, Bit(hrCapOn), 8000), {{ytdGeneral, ytdCodeRegular, 40000}}, 100,
         8000},
        {"cap: a typed 85 falls to 80", rule(8500, Bit(hrCapOn), 8000), {}, -500, 8000},
        {"no income source: nothing taken, hours still earned", rule(1000, 0, 0, kNoIncomeSource),
         {{ytdGeneral, ytdCodeRegular, 32000}, {ytdIncome, kVacationIncome, 8000}}, 400, 1400},
        {"deduction and employer lines are no hours worked", rule(0),
         {{ytdDeduction, kVacationIncome, 50000}, {ytdEmployer, 0, 50000}, {ytdGeneral, ytdCodeRegular, 10000}}, 100,
         100},
        {"the last line of the source is the slot's line", rule(1000),
         {{ytdIncome, kVacationIncome, 20000}, {ytdIncome, kVacationIncome, 4000}}, 200, 1000 + 200 - 400},
        {"a built-in line with the source's number is worked", rule(1000), {{ytdGeneral, kVacationIncome, 20000}}, 200,
         1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreSlot(kHoursVacation, c.rule);
        SetCheck(c.lines);
        LongInt e1 = -1, e2 = -1, e3 = -1, e4 = -1;
        ASSERT_EQ(HOURSCALCULATORS_CALCULATESPECIALHOURS(e1, e2, e3, e4), noErr);
        EXPECT_EQ(e1, c.earned);
        EXPECT_EQ(StoredBalance(kHoursVacation), c.balance);
        // The other kinds are blank: nothing earned, and they are stored.
        EXPECT_EQ(e2, 0);
        EXPECT_EQ(e4, 0);
        ASSERT_TRUE(StoredSlot(kHoursOther));
        EXPECT_EQ(Packed(StoredSlot(kHoursOther)->incomeSource), -1);
    }
}

TEST_F(AccruedHours, TheRemainderCarriesFromCheckToCheck) {
    StoreSlot(kHoursVacation, Rule(kVacationIncome, 100000, 3000000, Bits({hrPerHoursWorked, hrAmountInDays})));
    LongInt e[4] = {};
    SetCheck({{ytdGeneral, ytdCodeRegular, 75000}});
    ASSERT_EQ(HOURSCALCULATORS_CALCULATESPECIALHOURS(e[0], e[1], e[2], e[3]), noErr);
    EXPECT_EQ(e[0], 1600);
    EXPECT_EQ(Packed(StoredSlot(kHoursVacation)->workedRemainder), 15000);
    SetCheck({{ytdGeneral, ytdCodeRegular, 15000}});
    ASSERT_EQ(HOURSCALCULATORS_CALCULATESPECIALHOURS(e[0], e[1], e[2], e[3]), noErr);
    EXPECT_EQ(e[0], 800);
    EXPECT_EQ(Packed(StoredSlot(kHoursVacation)->workedRemainder), 0);
    EXPECT_EQ(StoredBalance(kHoursVacation), 2400);
}

TEST_F(AccruedHours, EditionsChangeWhatCounts) {
    const LongInt perTen = Bits({hrPerHoursWorked, hrAmountInHours});
    StoreSlot(kHoursVacation, Rule(kVacationIncome, 100000, 1000000, perTen, 1000));
    StoreSlot(kHoursSick, Rule(kSickIncome, 100000, 1000000, perTen, 1000));
    // The second source of Sick (slot 6) is the Holiday income.
    StoreSlot(kHoursSick + kAccruedHoursKinds, Rule(kHolidayIncome, 0, 0, perTen));
    LongInt e[4] = {};

    // The customer variant: the second source's hours are Sick hours taken.
    GLOBALVARIABLES_G_CUSTOMERVARIANTON = true;
    SetCheck({{ytdGeneral, ytdCodeRegular, 40000}, {ytdIncome, kHolidayIncome, 4000}});
    ASSERT_EQ(HOURSCALCULATORS_CALCULATESPECIALHOURS(e[0], e[1], e[2], e[3]), noErr);
    EXPECT_EQ(StoredBalance(kHoursSick), 1000 + 400 - 400);
    EXPECT_EQ(StoredBalance(kHoursVacation), 1000 + 400);
    // Without it, the Holiday line is hours worked.
    GLOBALVARIABLES_G_CUSTOMERVARIANTON = false;
    SetCheck({{ytdGeneral, ytdCodeRegular, 40000}, {ytdIncome, kHolidayIncome, 4000}});
    ASSERT_EQ(HOURSCALCULATORS_CALCULATESPECIALHOURS(e[0], e[1], e[2], e[3]), noErr);
    EXPECT_EQ(StoredBalance(kHoursSick), 1000 + 400);

    // The private label: only lines of item 1 are hours worked.
    GLOBALVARIABLES_G_INTERNALZERUVUVERSION = true;
    SetCheck({{ytdGeneral, ytdCodeRegular, 40000}, {ytdGeneral, ytdCodeOvertime, 10000}, {ytdIncome, 0, 10000}});
    ASSERT_EQ(HOURSCALCULATORS_CALCULATESPECIALHOURS(e[0], e[1], e[2], e[3]), noErr);
    EXPECT_EQ(e[0], 400);
}

// ---- Failures -----------------------------------------------------------------------------------

TEST_F(AccruedHours, AFileThatCannotBeOpenedGivesABlankSetAndGetsNothing) {
    // "Income Sources" holds a set and is the current resource file; the
    // employee named has no file.
    CalcHoursRec rich = Rule(kVacationIncome, 100000, 1000000, Bits({0, 10}), 99900);
    StoreSlot(kHoursVacation, rich, kIncomeSourcesName);
    const SmallInt ref = HOpenResFile(0, items_, kIncomeSourcesName, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    UseResFile(ref);
    TheDefaults().fileNames[kFileEmployee] = PStr<33>("Nobody, Here");

    LongInt v = -1, s = -1, h = -1, o = -1;
    EXPECT_NE(HOURSCALCULATORS_RETURNALLAVAILABLEHOURS(v, s, h, o), noErr);
    EXPECT_EQ(v, 0) << "the records of another file were read";
    SetCheck({{ytdGeneral, ytdCodeRegular, 40000}});
    LongInt e[4] = {};
    EXPECT_NE(HOURSCALCULATORS_CALCULATESPECIALHOURS(e[0], e[1], e[2], e[3]), noErr);
    EXPECT_NE(HOURSCALCULATORS_ADJUSTHOURSFROMCHECKDELETE(1, 800, 0), noErr);
    EXPECT_NE(CheckAddHoursOn(Str255("Nobody, Here")), noErr);
    CloseResFile(ref);
    EXPECT_EQ(
        Packed(ResRecord<CalcHoursRec>(kIncomeSourcesName, kHoursRulesResType, 128, "CalcHoursHndl", items_)->balance),
        99900);
    EXPECT_EQ(CountRes(kIncomeSourcesName, kHoursRulesResType, items_), 1);
    EXPECT_FALSE(FileExists("Nobody, Here"));
}

TEST_F(AccruedHours, APostingIsSavedWholeOrNotAtAll) {
    StoreSlot(kHoursVacation, Rule(kVacationIncome, 100000, 1000000, Bits({0, 10}), 1000));
    StoreSlot(kHoursSick, Rule(kSickIncome, 100000, 1000000, Bits({0, 10}), 2000));
    const std::vector<Bytes> before = StoredSet();
    SetCheck({{ytdGeneral, ytdCodeRegular, 40000}, {ytdIncome, kVacationIncome, 8000}});

    // A clean posting, and how many disk steps it takes.
    LongInt e[4] = {};
    platform::test::FailNthWrite(0);
    ASSERT_EQ(HOURSCALCULATORS_CALCULATESPECIALHOURS(e[0], e[1], e[2], e[3]), noErr);
    const long steps = platform::test::WriteSteps();
    ASSERT_GT(steps, 0);
    const std::vector<Bytes> after = StoredSet();
    ASSERT_NE(after, before);

    for (long n = 1; n <= steps; ++n) {
        SCOPED_TRACE("failing disk step " + std::to_string(n));
        for (SmallInt slot = 1; slot <= kAccruedHoursSlots; ++slot) {
            if (!before[std::size_t(slot - 1)].empty())
                PutRes(kEmployee, emp_, kHoursRulesResType, ResID(127 + slot), before[std::size_t(slot - 1)].data(),
                       Size(before[std::size_t(slot - 1)].size()), "raw data");
            else if (const SmallInt ref = HOpenResFile(0, emp_, kEmployee, fsRdWrPerm); ref > 0) {
                if (Handle h = Get1Resource(kHoursRulesResType, ResID(127 + slot))) {
                    RemoveResource(h);
                    DisposeHandle(h);
                }
                CloseResFile(ref);
            }
        }
        ASSERT_EQ(StoredSet(), before);
        platform::test::FailNthWrite(n);
        const OSErr err = HOURSCALCULATORS_CALCULATESPECIALHOURS(e[0], e[1], e[2], e[3]);
        platform::test::FailNthWrite(0);
        // Never a mix of old and new slots; a failure is reported (a failure
        // flushing the folder after the new file took the old one's place
        // leaves the new file).
        const std::vector<Bytes> now = StoredSet();
        if (err != noErr) {
            EXPECT_TRUE(now == before || now == after) << "the set was torn";
            EXPECT_EQ(e[0], 0);
        } else {
            EXPECT_EQ(now, after);
        }
    }
}

// ---- Yearly grant and reset ---------------------------------------------------------------

TEST_F(AccruedHours, YearlyGrantAndReset) {
    const LongWord morning = 9 * 3600 + 30 * 60;
    auto day = [](int y, int m, int d) { return LongWord(platform::MacSeconds(y, m, d)); };
    struct Case {
        const char* what;
        LongWord now;
        LongInt flags;
        LongWord grantDate, resetDate;
        LongInt balance;
        LongInt balanceAfter;
        LongWord grantDateAfter, resetDateAfter;
    };
    const LongInt grant = Bit(hrGrantOn), reset = Bit(hrResetOn);
    const Case cases[] = {
        {"a grant a year late runs once", day(2024, 3, 15), grant, day(2023, 1, 1) + morning, 0, 1000, 5000,
         day(2025, 1, 1) + morning, 0},
        {"a grant due today runs", day(2024, 1, 1) + morning, grant, day(2024, 1, 1) + morning, 0, 1000, 5000,
         day(2025, 1, 1) + morning, 0},
        {"a grant not yet due waits", day(2024, 3, 15), grant, day(2024, 7, 1), 0, 1000, 1000, day(2024, 7, 1), 0},
        {"a grant switched off never runs", day(2024, 3, 15), 0, day(2023, 7, 1), day(2023, 7, 1), 1000, 1000,
         day(2023, 7, 1), day(2023, 7, 1)},
        {"a reset sets the balance", day(2024, 3, 15), reset, 0, day(2024, 1, 1), 9000, 800, 0, day(2025, 1, 1)},
        {"grant and reset due together: the reset stands", day(2024, 3, 15), grant | reset, day(2024, 1, 1),
         day(2024, 1, 1), 9000, 800, day(2025, 1, 1), day(2025, 1, 1)},
        {"29 February moves to 28 February", day(2024, 3, 1), grant, day(2024, 2, 29), 0, 0, 4000, day(2025, 2, 28),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::SetClockForTesting(c.now);
        CalcHoursRec r = Rule(kVacationIncome, 0, 0, Bits({0, 10}) | c.flags, c.balance);
        r.grantDate = c.grantDate;
        r.resetDate = c.resetDate;
        r.grantAmount = 4000;
        r.resetBalance = 800;
        StoreSlot(kHoursVacation, r);
        // Slots 5 to 8 have no yearly events.
        StoreSlot(5, r);
        ASSERT_EQ(CheckAddHoursOn(Str255(kEmployee)), noErr);
        const CalcHoursRec after = *StoredSlot(kHoursVacation);
        EXPECT_EQ(Packed(after.balance), c.balanceAfter);
        EXPECT_EQ(Packed(after.grantDate), c.grantDateAfter);
        EXPECT_EQ(Packed(after.resetDate), c.resetDateAfter);
        EXPECT_EQ(Packed(StoredSlot(5)->balance), c.balance);
        // Nothing runs twice.
        ASSERT_EQ(CheckAddHoursOn(Str255(kEmployee)), noErr);
        EXPECT_EQ(Packed(StoredSlot(kHoursVacation)->balance), c.balanceAfter);
    }
}

// The yearly reset follows the check's date, not the clock: a January check
// made in December lands in the new year, a December check made in January
// in the old one, whether the reset runs when the employee is loaded or when
// the check's hours are booked.
TEST_F(AccruedHours, TheYearlyResetFollowsTheChecksDate) {
    const LongWord nineAM = 9 * 3600;
    auto day = [](int y, int m, int d) { return LongWord(platform::MacSeconds(y, m, d)); };
    const struct {
        const char* what;
        LongWord clock, checkDate;
        LongInt before;    // the balance the check finds
        LongWord resetAfter;
    } cases[] = {
        {"a January check made in December", day(2026, 12, 18) + nineAM, day(2027, 1, 8), 800, day(2028, 1, 1)},
        {"a December check made in January", day(2027, 1, 4) + nineAM, day(2026, 12, 31), 5000, day(2027, 1, 1)},
    };
    for (bool atLoad : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (atLoad ? ", at load" : ", at booking"));
            platform::SetClockForTesting(c.clock);
            CalcHoursRec r = Rule(kVacationIncome, 100000, 2000000, Bits({hrPerHoursWorked, hrAmountInHours}) |
                                                                        Bit(hrResetOn), 5000);
            r.resetDate = day(2027, 1, 1);
            r.resetBalance = 800;
            StoreSlot(kHoursVacation, r);
            // Loaded under the check's date, or under another (today's) and
            // the check's date set afterwards.
            GLOBALVARIABLES_TODAYSDATE = atLoad ? c.checkDate : c.clock;
            DISKUTILS_NEWOPENFILE(false, SpecOf(kEmployee));
            ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);
            GLOBALVARIABLES_TODAYSDATE = c.checkDate;
            if (!atLoad && c.checkDate < c.clock) {
                DISKUTILS_NEWCLOSEFILE();
                continue;  // a reset run by an earlier date stays run
            }
            SetCheck({{ytdGeneral, ytdCodeRegular, 80000}, {ytdDeduction, 0, 0}});
            LongInt e[4] = {}, after = 0, x = 0;
            ASSERT_EQ(HOURSCALCULATORS_CALCULATESPECIALHOURS(e[0], e[1], e[2], e[3]), noErr);
            ASSERT_EQ(HOURSCALCULATORS_RETURNALLAVAILABLEHOURS(after, x, x, x), noErr);
            EXPECT_EQ(after, c.before + e[0]);
            EXPECT_EQ(Packed(StoredSlot(kHoursVacation)->resetDate), c.resetAfter);
            DISKUTILS_NEWCLOSEFILE();
        }
    }
    GLOBALVARIABLES_TODAYSDATE = 0;
}

// ---- Queries --------------------------------------------------------------------------------

TEST_F(AccruedHours, SourcesOfASlot) {
    StoreSlot(kHoursVacation, Rule(kVacationIncome, 0, 0, Bits({0, 10})));
    StoreSlot(kHoursHoliday, Rule(kHolidayIncome, 0, 0, Bits({0, 10})));
    // Regular pay (built-in item 1) shares the Vacation income's number.
    SetCheck({{ytdGeneral, kVacationIncome, 40000},
              {ytdIncome, kVacationIncome, 8000},
              {ytdDeduction, kVacationIncome, 0},
              {ytdIncomeNotPaid, kVacationIncome, 2000},
              {ytdEmployer, kVacationIncome, 0}});
    EXPECT_EQ(HOURSCALCULATORS_RETURNYTDINCOMESOURCE(kHoursVacation), NthLine(3));
    EXPECT_EQ(HOURSCALCULATORS_RETURNYTDINCOMESOURCE(kHoursSick), nullptr);
    EXPECT_EQ(HOURSCALCULATORS_RETURNYTDINCOMESOURCE(0), nullptr);

    // The employee's income items: the built-in pay item of the same number
    // (Regular Pay) is passed over.
    DISKUTILS_NEWOPENFILE(false, SpecOf(kEmployee));
    ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);
    RecInMemHndl vacation = HOURSCALCULATORS_RETURNINCOMESOURCE(kHoursVacation);
    ASSERT_NE(vacation, nullptr);
    EXPECT_EQ(Packed((**vacation).rec.kind), kItemIncome);
    EXPECT_EQ(Packed((**vacation).rec.itemIndex), kVacationIncome);
    EXPECT_EQ(HOURSCALCULATORS_RETURNINCOMESOURCE(kHoursSick), nullptr);     // blank: no source
    EXPECT_EQ(HOURSCALCULATORS_RETURNINCOMESOURCE(kHoursHoliday), nullptr);  // not one of his incomes
}

TEST_F(AccruedHours, ProjectedAndAvailableHours) {
    CalcHoursRec vacation = Rule(kVacationIncome, 100000, 1000000, Bits({0, 10, hrCapOn}), 7800);
    vacation.maximumBalance = 8000;
    StoreSlot(kHoursVacation, vacation);
    StoreSlot(kHoursSick, Rule(kSickIncome, 100000, 1000000, Bits({0, 10}), 500));
    SetCheck({{ytdGeneral, ytdCodeRegular, 32000}, {ytdIncome, kVacationIncome, 8000}});
    // Before hours taken, within the cap; nothing is saved.
    EXPECT_EQ(HOURSCALCULATORS_RETURNAVAILABLEHOURS(kHoursVacation), 8000);
    EXPECT_EQ(HOURSCALCULATORS_RETURNAVAILABLEHOURS(kHoursSick), 500 + 300);
    EXPECT_EQ(Packed(StoredSlot(kHoursSick)->workedRemainder), 0);
    EXPECT_EQ(StoredBalance(kHoursSick), 500);

    LongInt v = 0, s = 0, h = 0, o = 0;
    EXPECT_EQ(HOURSCALCULATORS_RETURNALLAVAILABLEHOURS(v, s, h, o), noErr);
    EXPECT_EQ(v, 7800);
    EXPECT_EQ(s, 500);
    EXPECT_EQ(h, 0);
    LongInt available = 0;
    EXPECT_TRUE(HOURSCALCULATORS_SPECIALHOURSOK(500, available, kHoursSick));
    EXPECT_EQ(available, 500);
    EXPECT_FALSE(HOURSCALCULATORS_SPECIALHOURSOK(501, available, kHoursSick));
}

TEST_F(AccruedHours, ReversalOfADeletedCheck) {
    CalcHoursRec r = Rule(kVacationIncome, 100000, 1000000, Bits({0, 10, hrCapOn}), 7900);
    r.maximumBalance = 8000;
    StoreSlot(kHoursVacation, r);
    SetCheck({{ytdGeneral, ytdCodeRegular, 40000}, {ytdIncome, kVacationIncome, 1600}});
    LongInt before[4] = {}, e[4] = {}, after[4] = {};
    HOURSCALCULATORS_RETURNALLAVAILABLEHOURS(before[0], before[1], before[2], before[3]);
    ASSERT_EQ(HOURSCALCULATORS_CALCULATESPECIALHOURS(e[0], e[1], e[2], e[3]), noErr);
    HOURSCALCULATORS_RETURNALLAVAILABLEHOURS(after[0], after[1], after[2], after[3]);
    EXPECT_EQ(after[0], 8000);  // 79 + 4 - 1.6 = 81.4, held to 80
    EXPECT_EQ(e[0], 400 - 140);
    // The check's own figures give it back exactly.
    ASSERT_EQ(HOURSCALCULATORS_ADJUSTHOURSFROMCHECKDELETE(kHoursVacation, 160, e[0]), noErr);
    EXPECT_EQ(StoredBalance(kHoursVacation), before[0]);
    // Only kinds 1 to 4.
    for (LongInt kind : {0, 5, -1}) {
        EXPECT_EQ(HOURSCALCULATORS_ADJUSTHOURSFROMCHECKDELETE(kind, 100, 0), paramErr);
    }
    EXPECT_EQ(StoredBalance(kHoursVacation), before[0]);
}

// ---- A year of biweekly checks ----------------------------------------------------------

// Vacation of 1 hour per 20 hours worked, capped at 80 hours; a yearly reset
// to 10 hours on 1 January and a grant of 40 hours on 1 July. Every check
// pays 80 regular hours; one takes 8 hours of vacation instead of 8 regular
// hours. Each check is posted as posting does it: the employee is loaded
// (the yearly events run), then the balance before, the posting and the
// balance after.
TEST_F(AccruedHours, AYearOfBiweeklyChecks) {
    const LongWord nineAM = 9 * 3600;
    CalcHoursRec r = Rule(kVacationIncome, 100000, 2000000,
                          Bits({hrPerHoursWorked, hrAmountInHours, hrCapOn, hrResetOn, hrGrantOn}), 2000);
    r.maximumBalance = 8000;
    r.resetDate = LongWord(platform::MacSeconds(2025, 1, 1));
    r.resetBalance = 1000;
    r.grantDate = LongWord(platform::MacSeconds(2025, 7, 1, 6, 0, 0));
    r.grantAmount = 4000;
    StoreSlot(kHoursVacation, r);

    struct Posted {
        LongInt before, earned, taken, after;
    };
    std::vector<Posted> posted;
    const LongWord first = LongWord(platform::MacSeconds(2025, 1, 3));
    constexpr int kChecks = 27;  // 26 checks of 2025 and the first of 2026
    constexpr int kVacationCheck = 5;
    for (int k = 0; k < kChecks; ++k) {
        const LongWord date = first + LongWord(k) * 14 * 86400;
        platform::SetClockForTesting(date + nineAM);
        GLOBALVARIABLES_TODAYSDATE = date;
        DISKUTILS_NEWOPENFILE(false, SpecOf(kEmployee));
        ASSERT_TRUE(GLOBALVARIABLES_ISOPEN) << k;
        if (k == kVacationCheck) {
            SetCheck({{ytdGeneral, ytdCodeRegular, 72000}, {ytdIncome, kVacationIncome, 8000}, {ytdDeduction, 0, 0}});
        } else {
            SetCheck({{ytdGeneral, ytdCodeRegular, 80000}, {ytdDeduction, 0, 0}});
        }
        Posted p{};
        LongInt e[4] = {}, x = 0;
        ASSERT_EQ(HOURSCALCULATORS_RETURNALLAVAILABLEHOURS(p.before, x, x, x), noErr);
        ASSERT_EQ(HOURSCALCULATORS_CALCULATESPECIALHOURS(e[0], e[1], e[2], e[3]), noErr);
        ASSERT_EQ(HOURSCALCULATORS_RETURNALLAVAILABLEHOURS(p.after, x, x, x), noErr);
        YTDRecInMemHndl line = HOURSCALCULATORS_RETURNYTDINCOMESOURCE(kHoursVacation);
        p.earned = e[0];
        p.taken = line ? (**line).rec.hours / 10 : 0;
        posted.push_back(p);
        DISKUTILS_NEWCLOSEFILE();
    }

    for (int k = 0; k < kChecks; ++k) {
        SCOPED_TRACE("check " + std::to_string(k));
        EXPECT_EQ(posted[std::size_t(k)].after,
                  posted[std::size_t(k)].before + posted[std::size_t(k)].earned - posted[std::size_t(k)].taken);
    }
    auto at = [&](int k) { return posted[std::size_t(k)]; };
    // 3 January: the reset of 1 January has run; 4 hours earned.
    EXPECT_EQ(at(0).before, 1000);
    EXPECT_EQ(at(0).earned, 400);
    EXPECT_EQ(at(4).after, 3000);
    // The vacation check: 72 hours worked earn 3 (12 carry), 8 are taken.
    EXPECT_EQ(at(kVacationCheck).earned, 300);
    EXPECT_EQ(at(kVacationCheck).taken, 800);
    EXPECT_EQ(at(kVacationCheck).after, 2500);
    // The carried 12 hours keep every later check at 4 earned.
    EXPECT_EQ(at(6).earned, 400);
    EXPECT_EQ(at(12).after, 5300);
    // 4 July: the grant of 1 July is uncapped (93 hours), the posting caps
    // the balance at 80 and reports what the cap took.
    EXPECT_EQ(at(13).before, 9300);
    EXPECT_EQ(at(13).earned, -1300);
    EXPECT_EQ(at(13).after, 8000);
    // At the cap nothing more is earned for the rest of the year.
    for (int k = 14; k < 26; ++k) {
        EXPECT_EQ(at(k).before, 8000) << k;
        EXPECT_EQ(at(k).earned, 0) << k;
    }
    // 2 January 2026: the next reset.
    EXPECT_EQ(at(26).before, 1000);
    EXPECT_EQ(at(26).after, 1400);
    const CalcHoursRec stored = *StoredSlot(kHoursVacation);
    EXPECT_EQ(Packed(stored.resetDate), LongWord(platform::MacSeconds(2027, 1, 1)));
    EXPECT_EQ(Packed(stored.grantDate), LongWord(platform::MacSeconds(2026, 7, 1, 6, 0, 0)));
    EXPECT_EQ(Packed(stored.workedRemainder), 12000);

    // Deleting the vacation check and the capped check gives back their figures.
    ASSERT_EQ(HOURSCALCULATORS_ADJUSTHOURSFROMCHECKDELETE(kHoursVacation, at(kVacationCheck).taken,
                                                          at(kVacationCheck).earned),
              noErr);
    EXPECT_EQ(StoredBalance(kHoursVacation), 1400 + 500);
    ASSERT_EQ(HOURSCALCULATORS_ADJUSTHOURSFROMCHECKDELETE(kHoursVacation, at(13).taken, at(13).earned), noErr);
    EXPECT_EQ(StoredBalance(kHoursVacation), 1900 + 1300);
}

}  // namespace
