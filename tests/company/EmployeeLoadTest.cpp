// Opening, loading and closing the current employee, the general pay items
// and the year-to-date totals gathered from the pay history.
#include <gtest/gtest.h>

#include <vector>

#include "company/DiskUtils.h"
#include "company/NewTypes.h"
#include "platform/FileCounts.h"
#include "platform/Files.h"
#include "platform/KeptCopies.h"
#include "platform/Platform.h"
#include "platform/ScriptedUser.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/company/ScriptedAnswers.h"
#include "ui/Utilities.h"
#include "tests/support/Packed.h"

namespace {

using namespace employeetest;

// Fixture for the tests that load whole employee files. Each test writes its own employee and
// resource data on top of the company items set up here, then opens the file and inspects the
// global record, chains and totals that loading fills.
class EmployeeLoad : public EmployeeFixture {
protected:
    void SetUp() override {
        EmployeeFixture::SetUp();
        // An item's place in its list is the index that settings and pay rows refer to, counted
        // from 0: "Tips" is income 2, "Union Dues" is deduction 2 and "Match" is employer item 1.
        // Reordering a list changes which item the tests' rows and titles belong to.
        WriteItems(kItemIncome, {"Shift Pay", "Vacation Pay", "Tips"});
        WriteItems(kItemDeduction, {"Federal Tax", "Pension", "Union Dues"});
        WriteItems(kItemEmployer, {"FUTA", "Match"});
    }

    // Opens an existing employee; the flag is true only where a test asks for a new one. Nothing
    // is returned, so a test learns of success or failure from GLOBALVARIABLES_ISOPEN and the
    // other globals.
    void Open(const std::string& name) { DISKUTILS_NEWOPENFILE(false, SpecOf(name)); }
};

// The fixture employee: an hourly employee hired on 1 March 2019 with two
// incomes, two deductions and one employer item, and a pay history of checks
// from the year before, this year and (post-dated) next year. The pay run's
// period ends on 14 June 2024, so the year to date is 2024 and the current
// anniversary year runs from 1 March 2024 to 1 March 2025.
TEST_F(EmployeeLoad, PayHistoryGivesExactYearToDateAndGeneralTotals) {
    NewRecord rec = Employee("Jane Doe", 20.0, kPayWeekly, true);
    // The stored sum of 99.00 on this deduction is deliberately unlike anything in the pay
    // history, so the later check for 300.00 can pass only if loading has replaced it.
    OtherRecord pension = Setting(kItemDeduction, 1, 3.0, Bit(dtPension), Bit(10) | Bit(17) | Bit(30));
    pension.extra = 99.0;  // the goal sum is rebuilt from the pay history
    WriteEmployee("Doe, Jane", rec,
                  {Setting(kItemIncome, 0, 20.0, Bit(itHourly)), Setting(kItemIncome, 1, 20.0, Bit(itHourly)),
                   Setting(kItemDeduction, 0, 0.0, Bit(dtFederal)), pension, Setting(kItemEmployer, 0, 0.6, Bit(ctFUTA))});

    // One regular pay row carries three amounts and three sets of hours, and all of them count:
    // 80000 + 1000 + 500 = 81500 cents, and 40000 + 500 + 250 = 40750 in hours.
    YTDRecord regular = Row(1, kItemGeneral, 80000, 40000);
    regular.amount2 = 1000;
    regular.hours2 = 500;
    regular.amount3 = 500;
    regular.hours3 = 250;
    // This bit marks a row whose hours are counted by anniversary year. Its amount still goes by
    // calendar year, which is why the vacation checks below expect different rows in the amount
    // and in the hours.
    const LongInt anniversary = Bit(20);
    WriteRecs("Doe, Jane",
              {
                  {LongWord(platform::MacSeconds(2023, 12, 29)),
                   {Row(1, kItemGeneral, 80000, 40000), Row(0, kItemIncome, 1000, 500),
                    Row(0, kItemDeduction, 5000, 0, 100000), Row(1, kItemIncome, 16000, 8000, 0, anniversary)}},
                  {LongWord(platform::MacSeconds(2024, 1, 5)),
                   {regular,
                    Row(2, kItemGeneral, 15000, 5000),
                    Row(3, kItemGeneral, 4000, 1000),
                    Row(4, kItemGeneral, 2500),
                    Row(5, kItemGeneral, 10000),
                    Row(6, kItemGeneral, 700),
                    Row(7, kItemGeneral, 300),  // gross, but no general total
                    Row(0, kItemIncome, 2000, 1000, 20000),
                    Row(1, kItemIncome, 16000, 8000, 500, anniversary),
                    Row(2, kItemIncome, 3000, 100),  // an income the employee does not have
                    Row(0, kItemDeduction, 9000, 0, 150000),
                    Row(1, kItemDeduction, 4000, 0, 30000, 0, 0, 200),  // exempt: lowers adjusted gross
                    Row(2, kItemDeduction, 600),
                    Row(0, kItemEmployer, 1200),
                    Row(0, kItemIncome, 777, 0, 0, Bit(11)),  // not in gross or net
                    Row(0, kItemIncome, 555, 0, 0, Bit(15)),  // not in net
                    Row(0, kItemIncome, 444, 0, 0, 0, Bit(itReimbursement))}},
                  {LongWord(platform::MacSeconds(2024, 3, 10)), {Row(1, kItemIncome, 8000, 4000, 0, anniversary)}},
                  {LongWord(platform::MacSeconds(2025, 1, 10)), {Row(1, kItemIncome, 4000, 2000, 0, anniversary)}},
              });
    // The pay history is current: no repair touches it.
    const VersionRec current{2};
    // The version record has to be in place before the file is opened, because loading looks at it
    // to decide about the pay history.
    PutRes("Doe, Jane", kVersionResType, 0, current, "VersionHndl");

    Open("Doe, Jane");
    ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);

    // From 2024 alone: general rows 81500 + 15000 + 4000 + 2500 + 10000 + 700 + 300 = 114000, then
    // incomes 2000 + 16000 + 3000 + 555 + 8000 = 29555, together 143555. The 777 row and the 444
    // reimbursement stay out, and the employer's 1200 is no pay of the employee.
    EXPECT_EQ(NEWTYPES_YTDGROSS, 143555);
    // Only the deduction with an exempt amount lowers this figure, and it does so by its full 4000
    // rather than by the 200 in the exempt field: 143555 - 4000 = 139555.
    EXPECT_EQ(NEWTYPES_YTDADJGROSS, 139555);
    // Net starts from gross, drops the 555 row that counts in gross only, and takes off the three
    // deductions: 143555 - 555 - (9000 + 4000 + 600) = 129400.
    EXPECT_EQ(NEWTYPES_YTDNET, 129400);
    // The FYTD totals take in all four checks here, including the one from 2023 and the post-dated
    // one: 143555 + (80000 + 1000 + 16000) + 4000 = 244555. Net likewise gains 97000 - 5000 + 4000
    // over its yearly figure.
    EXPECT_EQ(NEWTYPES_FYTDGROSS, 244555);
    EXPECT_EQ(NEWTYPES_FYTDADJGROSS, 240555);
    EXPECT_EQ(NEWTYPES_FYTDNET, 225400);

    // The general totals come from rows of the general kind alone, told apart by code: 1 is
    // regular pay, 2 overtime, 3 double overtime, 4 commission, 5 bonus and 6 the EIC payment.
    // Code 7 reaches none of them, although its 300 is in gross.
    EXPECT_EQ(NEWTYPES_GENYTD, 81500);
    EXPECT_EQ(NEWTYPES_GENHOURSYTD, 40750);
    EXPECT_EQ(NEWTYPES_GENFYTD, 161500);
    EXPECT_EQ(NEWTYPES_GENHOURSFYTD, 80750);
    EXPECT_EQ(NEWTYPES_GENOTYTD, 15000);
    EXPECT_EQ(NEWTYPES_GENOTHOURSYTD, 5000);
    EXPECT_EQ(NEWTYPES_GENDOTYTD, 4000);
    EXPECT_EQ(NEWTYPES_GENDOTHOURSYTD, 1000);
    EXPECT_EQ(NEWTYPES_GENCOMMYTD, 2500);
    EXPECT_EQ(NEWTYPES_GENBONYTD, 10000);
    EXPECT_EQ(NEWTYPES_EICPAYMENTYTD, 700);
    EXPECT_EQ(NEWTYPES_EICPAYMENTFYTD, 700);

    // The income chain: five general items, then the employee's two incomes.
    ASSERT_EQ(Length(GLOBALVARIABLES_FIRSTINCOME), 7);
    struct Totals {
        LongInt ytd, fytd, ytdHours, fytdHours;
    };
    // Expected totals in chain order, which is also code order. Only regular pay has a row in the
    // 2023 check, so it is the one item whose two amounts differ: 81500 + 80000 = 161500.
    const Totals general[5] = {{81500, 161500, 40750, 80750}, {15000, 15000, 5000, 5000}, {4000, 4000, 1000, 1000},
                               {2500, 2500, 0, 0}, {10000, 10000, 0, 0}};
    for (int i = 0; i < 5; ++i) {
        const RecInMem& n = **Nth(GLOBALVARIABLES_FIRSTINCOME, i);
        SCOPED_TRACE(n.title.utf8());
        EXPECT_EQ(n.rec.kind, kItemGeneral);
        // General items are numbered from 1, while the company's own items are numbered from 0.
        // The same number can therefore stand for two different things, and the kind must be
        // compared together with the index.
        EXPECT_EQ(n.rec.itemIndex, i + 1);
        EXPECT_EQ(n.ytdAmount, general[i].ytd);
        EXPECT_EQ(n.fytdAmount, general[i].fytd);
        EXPECT_EQ(n.ytdHours, general[i].ytdHours);
        EXPECT_EQ(n.fytdHours, general[i].fytdHours);
        // Income item 1 has 500 in wages on the January row. If rows were matched by number alone,
        // that 500 would turn up on the regular pay line, whose code is also 1.
        EXPECT_EQ(n.ytdWages, 0) << "a built-in pay line is no item of its code's number";
    }
    const RecInMem& shift = **Nth(GLOBALVARIABLES_FIRSTINCOME, 5);
    EXPECT_EQ(shift.title.utf8(), "Shift Pay");
    // An item's own total takes every row posted for it, even those kept out of gross or net: 2000
    // + 777 + 555 + 444 = 3776. The gross rules apply to the employee's totals, not to the item.
    EXPECT_EQ(shift.ytdAmount, 2000 + 777 + 555 + 444);
    EXPECT_EQ(shift.fytdAmount, 1000 + 2000 + 777 + 555 + 444);
    EXPECT_EQ(shift.ytdHours, 1000);
    EXPECT_EQ(shift.fytdHours, 1500);
    EXPECT_EQ(shift.ytdWages, 20000);
    // Hours counted by anniversary year: the January row (this year, before
    // the anniversary) drops out, the post-dated January 2025 row counts.
    const RecInMem& vacation = **Nth(GLOBALVARIABLES_FIRSTINCOME, 6);
    EXPECT_EQ(vacation.ytdAmount, 16000 + 8000);
    // The anniversary year holds the rows of 10 March 2024 and 10 January 2025, so the hours are
    // 4000 + 2000 = 6000. The amount above covers 5 January and 10 March 2024 instead.
    EXPECT_EQ(vacation.ytdHours, 4000 + 2000);
    EXPECT_EQ(vacation.fytdAmount, 16000 + 16000 + 8000 + 4000);
    EXPECT_EQ(vacation.fytdHours, 22000);
    EXPECT_EQ(vacation.ytdWages, 500);

    ASSERT_EQ(Length(GLOBALVARIABLES_FIRSTWITHHOLDING), 2);
    const RecInMem& federal = **GLOBALVARIABLES_FIRSTWITHHOLDING;
    EXPECT_EQ(federal.ytdAmount, 9000);
    EXPECT_EQ(federal.fytdAmount, 14000);
    EXPECT_EQ(federal.ytdWages, 150000);
    const RecInMem& goal = **Nth(GLOBALVARIABLES_FIRSTWITHHOLDING, 1);
    EXPECT_EQ(goal.ytdAmount, 4000);
    // The sum is rebuilt from the row's wages field, 30000 cents or 300.00, and not from the 4000
    // withheld. It replaces the 99.00 stored in the setting.
    EXPECT_DOUBLE_EQ(goal.rec.extra, 300.0);
    EXPECT_EQ((**GLOBALVARIABLES_FIRSTEMPLOYER).ytdAmount, 1200);

    // The items the employee does not have, with the rows posted for them.
    ASSERT_EQ(Length(GLOBALVARIABLES_G_IGNOREDFIRSTINCOME), 1);
    const RecInMem& tips = **GLOBALVARIABLES_G_IGNOREDFIRSTINCOME;
    EXPECT_EQ(tips.rec.itemIndex, 2);
    EXPECT_EQ(tips.ytdAmount, 3000) << "the built-in pay line of code 2 must not count for income item 2";
    EXPECT_EQ(tips.ytdHours, 100);
    ASSERT_EQ(Length(GLOBALVARIABLES_G_IGNOREDFIRSTWITHHOLDING), 1);
    EXPECT_EQ((**GLOBALVARIABLES_G_IGNOREDFIRSTWITHHOLDING).ytdAmount, 600);
    ASSERT_EQ(Length(GLOBALVARIABLES_G_IGNOREDFIRSTEMPLOYER), 1);
    EXPECT_EQ((**GLOBALVARIABLES_G_IGNOREDFIRSTEMPLOYER).rec.itemIndex, 1);
    // The employer item "Match" is listed although no row was ever posted for it: a missing
    // setting puts an item on this chain, not the presence of history.
    EXPECT_EQ((**GLOBALVARIABLES_G_IGNOREDFIRSTEMPLOYER).ytdAmount, 0);
}

// A pay history whose rows end before its last index says: the totals hold
// the rows that are there whole, and nothing past the end is read.
TEST_F(EmployeeLoad, APayHistoryCutShortGivesTheTotalsOfItsWholeRows) {
    WriteEmployee("Doe, Jane", Employee("Jane Doe", 20.0, kPayWeekly, true), {});
    WriteRecs("Doe, Jane", {{LongWord(platform::MacSeconds(2024, 1, 5)), {Row(1, kItemGeneral, 1000, 10)}},
                            {LongWord(platform::MacSeconds(2024, 2, 2)),
                             {Row(1, kItemGeneral, 2000, 20), Row(1, kItemGeneral, 4000, 40)}}});
    const VersionRec current{2};
    PutRes("Doe, Jane", kVersionResType, 0, current, "VersionHndl");
    // The file of pay rows is held open through all cases so that it can be shortened between
    // loads, while the index that describes three rows stays as it was written.
    SmallInt ref = 0;
    ASSERT_EQ(HOpenDF(0, emp_, "Doe, Jane.RECS", fsRdWrPerm, &ref), noErr);
    constexpr LongInt kRow = LongInt(sizeof(YTDRecord));
    // The lengths must go down from case to case, since cutting the file discards the rows and a
    // longer length would not bring them back. Whole file: 1000 + 2000 + 4000 = 7000. With 30
    // bytes off the end the third row is incomplete and 3000 remain, although its check is then
    // only partly present. One row and 7 bytes give 1000.
    const struct {
        LongInt length, genYTD;
    } cases[] = {{3 * kRow, 7000}, {3 * kRow - 30, 3000}, {kRow + 7, 1000}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        ASSERT_EQ(SetEOF(ref, c.length), noErr);
        Open("Doe, Jane");
        ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);
        EXPECT_EQ(NEWTYPES_GENYTD, c.genYTD);
        // Each case has to load from disk again, so the employee is closed before the file is
        // shortened further.
        DISKUTILS_NEWCLOSEFILE();
    }
    FSClose(ref);
}

// A row with flag bit 11 is normally left out of both gross and net, as the 777 row of the first
// test shows. With the preference set it counts in both: 1000 + 250 = 1250.
TEST_F(EmployeeLoad, KindEightFromOtherCountsWhenTheOptionSaysSo) {
    TheDefaults().prefFlags |= Bit(pfKind4InGrossNet);
    WriteEmployee("Roe, Ann", Employee("Ann Roe", 10.0, kPayWeekly, true), {});
    WriteRecs("Roe, Ann", {{LongWord(platform::MacSeconds(2024, 2, 2)),
                            {Row(1, kItemGeneral, 1000), Row(0, kItemIncome, 250, 0, 0, Bit(11))}}});
    Open("Roe, Ann");
    EXPECT_EQ(NEWTYPES_YTDGROSS, 1250);
    EXPECT_EQ(NEWTYPES_YTDNET, 1250);
}

// A scheduled raise that has come applies once; one that has not stays.
TEST_F(EmployeeLoad, ScheduledRaiseAppliesOnlyWhenDue) {
    // One scheduled raise and what loading should make of it. The raise is the new pay in cents,
    // not an increase: an hourly rate for hourly employees, a yearly salary for salaried ones.
    struct Case {
        const char* name;
        bool hourly;
        SmallInt period;
        double rate;
        LongInt raise;     // cents
        LongWord date;
        bool scheduled;    // flag bit 10
        double expected;   // the pay rate after loading
        LongInt oldCents;  // of the pay change, 0 when none is written
        LongInt newCents;
    };
    const LongWord past = LongWord(platform::MacSeconds(2024, 6, 1));
    const LongWord future = LongWord(platform::MacSeconds(2024, 7, 1));
    // The salaried case shows the conversion: 50000.00 a year over 26 biweekly periods is
    // 1923.0769, rounded to 1923.08, and the change is recorded as 150000 to 192308 cents. The
    // last three cases each lack one condition: a date that has come, the schedule flag, or any
    // date at all.
    const Case cases[] = {
        {"Hourly, Due", true, kPayWeekly, 19.99, 2150, past, true, 21.50, 1999, 2150},
        {"Salaried, Due", false, kPayBiweekly, 1500.0, 5000000, past, true, 1923.08, 150000, 192308},
        {"Not Yet", true, kPayWeekly, 19.99, 2150, future, true, 19.99, 0, 0},
        {"Not Scheduled", true, kPayWeekly, 19.99, 2150, past, false, 19.99, 0, 0},
        {"No Date", true, kPayWeekly, 19.99, 2150, 0, true, 19.99, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteEmployee(c.name, Employee(c.name, c.rate, c.period, c.hourly), {});
        version10DataRec v10{};
        v10.raiseAmount = c.raise;
        v10.raiseDate = c.date;
        // Bit 5 is set in every case as a bystander. Applying the raise must clear bit 10 alone
        // and leave the other flags as they were.
        v10.flags = c.scheduled ? Bit(10) | Bit(5) : Bit(5);
        PutRes(c.name, kVersion10ResType, 128, v10, "version10DataHndl");
        // An earlier pay change exists in every case, so a raise that is applied shows as a second
        // record and one that is not leaves the count at one. Its date is also what the last raise
        // date falls back to.
        PayChangeRec earlier{};
        earlier.date = LongWord(platform::MacSeconds(2023, 1, 2));
        earlier.item = PStr<32>("Regular Pay");
        PutRes(c.name, kPayChangeResType, 0, earlier, "PayChangeHndl");

        Open(c.name);
        ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);
        EXPECT_DOUBLE_EQ(Loaded().payRate, c.expected);
        // The record is read back from disk as well as from memory, since a raise that lived only
        // in memory would be lost on closing.
        const NewRecord stored = StoredNewRecord(c.name);
        EXPECT_DOUBLE_EQ(stored.payRate, c.expected) << "the applied raise is written to the file";
        const auto v10After = ResRecord<version10DataRec>(c.name, kVersion10ResType, 128, "version10DataHndl");
        ASSERT_TRUE(v10After);
        if (c.oldCents != 0) {
            ASSERT_EQ(CountRes(c.name, kPayChangeResType), 2);
            const auto change = ResRecord<PayChangeRec>(c.name, kPayChangeResType, 1, "PayChangeHndl");
            ASSERT_TRUE(change);
            EXPECT_EQ(change->date, LongWord(now_));
            EXPECT_EQ(change->oldAmount, c.oldCents);
            EXPECT_EQ(change->newAmount, c.newCents);
            EXPECT_EQ(change->item.utf8(), "Regular Pay");
            // Amount, date and schedule bit are all cleared in the file. That is what keeps the
            // next load from applying the same raise again.
            EXPECT_EQ(v10After->raiseAmount, 0);
            EXPECT_EQ(v10After->raiseDate, 0u);
            EXPECT_EQ(v10After->flags, Bit(5));
            EXPECT_EQ(GLOBALVARIABLES_G_LASTRAISEDATE, LongWord(now_));
        } else {
            EXPECT_EQ(CountRes(c.name, kPayChangeResType), 1);
            EXPECT_EQ(v10After->raiseAmount, c.raise);
            EXPECT_EQ(v10After->raiseDate, c.date);
            EXPECT_EQ(GLOBALVARIABLES_G_LASTRAISEDATE, earlier.date) << "the latest pay change's date";
        }
        DISKUTILS_NEWCLOSEFILE();
    }
}

// Optional resources that an employee file lacks are filled with defaults in memory. Looking at an
// employee should not add resources to the file, with the direct deposit record as the one
// exception.
TEST_F(EmployeeLoad, MissingResourcesGetDefaultsAndOnlyTheDirectDepositRecordIsWritten) {
    WriteEmployee("Poe, Ed", Employee("Ed Poe", 12.0, kPayWeekly, true), {});
    // A 'v10d' of an older size is removed and replaced by a blank record.
    const std::vector<uint8_t> shortV10(86, 0x11);
    PutRes("Poe, Ed", emp_, kVersion10ResType, 128, shortV10.data(), Size(shortV10.size()), "raw data");

    Open("Poe, Ed");
    ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);
    EXPECT_TRUE(GLOBALVARIABLES_G_TAXCONFIGSTRING.empty());
    EXPECT_TRUE(GLOBALVARIABLES_G_EMPLOYEEEMAIL.empty());
    const VacationRec& v = **TypedHandle<VacationRec>(GLOBALVARIABLES_EMPLOYEEVACATION);
    EXPECT_EQ(v.names[0].utf8(), "Vacation");
    const OTInfoRec& ot = **TypedHandle<OTInfoRec>(DISKUTILS_CURRENTOT);
    // Without a stored overtime record the words default to bits 2 and 3, which stand for one and
    // a half times and twice the hourly rate.
    EXPECT_EQ(ot.overtimeWord, Bit(2));
    EXPECT_EQ(ot.doubleOvertimeWord, Bit(3));
    const version10DataRec& v10 = **TypedHandle<version10DataRec>(GLOBALVARIABLES_G_VERSION10DATA);
    EXPECT_EQ(v10.flags, 0);
    EXPECT_EQ(v10.raiseAmount, 0);
    EXPECT_FALSE(ResBytes("Poe, Ed", kVersion10ResType, 128)) << "the 'v10d' of the wrong size is gone";
    const std::optional<Bytes> ach = ResBytes("Poe, Ed", kACHResType, 128);
    ASSERT_TRUE(ach);
    // The record written to the file is blank, 46 zero bytes, while the overtime and vacation
    // defaults checked next exist in memory only.
    EXPECT_EQ(*ach, Bytes(46, 0));
    EXPECT_FALSE(ResBytes("Poe, Ed", kOvertimeResType, 128));
    EXPECT_FALSE(ResBytes("Poe, Ed", kVacationResType, 128));
    EXPECT_EQ(GLOBALVARIABLES_G_CURRENTFILENAME.utf8(), "Poe, Ed");
    EXPECT_EQ(GLOBALVARIABLES_MAINVREFNUM, emp_);
    // Opening also records the employee's name and folder in the defaults, and the folder of the
    // company's items beside them.
    EXPECT_EQ(TheDefaults().fileNames[kFileEmployee].utf8(), "Poe, Ed");
    EXPECT_EQ(TheDefaults().fileDirIDs[kFileEmployee], emp_);
    EXPECT_EQ(TheDefaults().fileDirIDs[kFileIncomeItems], items_);
}

// A second inactive date kept in the version 10 record has to be reflected by a flag in the main
// employee record. Loading sets that flag in memory and also writes it to the data fork.
TEST_F(EmployeeLoad, SecondInactiveDateSetsItsFlagInTheStoredRecord) {
    WriteEmployee("Inactive", Employee("In Active", 12.0, kPayWeekly, true), {});
    version10DataRec v10{};
    v10.secondDate = LongWord(platform::MacSeconds(2024, 2, 1));
    PutRes("Inactive", kVersion10ResType, 128, v10, "version10DataHndl");
    Open("Inactive");
    EXPECT_TRUE(Loaded().flags & Bit(efSecondInactive));
    const Bytes b = DataForkBytes("Inactive");
    ASSERT_GE(b.size(), 284u);
    // The four bytes at 280 hold bits 31 to 24, 23 to 16, 15 to 8 and 7 to 0. Bit 19 is therefore
    // in byte 281, at position 19 - 16 = 3, which is the mask 0x08.
    EXPECT_EQ(b[281] & 0x08, 0x08) << "bit 19 of the big-endian flag word at 280";
}

// Loads an employee who has every kind of optional data, closes it and then asks for a new one.
// Any global that closing or the blank path forgets to reset would carry one person's bank or tax
// data into another's record.
TEST_F(EmployeeLoad, BlankNewEmployeeStartsFromDefaultsAndInheritsNothing) {
    TheDefaults().fileNames[kFileRegister] = PStr<33>("Checks");
    TheDefaults().fileNames[kFileCheckForm] = PStr<33>("Form A");
    TheDefaults().fileDirIDs[kFileCheckForm] = defaults_;
    // An employee with bank data, a tax configuration, HR data, custom fields and totals.
    WriteEmployee("Rich, Bo", Employee("Bo Rich", 30.0, kPayWeekly, true), {Setting(kItemIncome, 0, 30.0, Bit(itHourly))});
    ACHEmployeeRec ach{};
    ach.account = PStr<20>("123456789");
    ach.routing = PStr<15>("021000021");
    ach.flags = 5;
    PutRes("Rich, Bo", kACHResType, 128, ach, "ACHEmployeeHndl");
    Str255 config("F=2;S=1;");
    PutRes("Rich, Bo", emp_, kTaxConfigResType, 128, &config, sizeof config, "StringHandle");
    V14HRDataRec hr{7, {1, 2, 3, 4}};
    PutRes("Rich, Bo", kHRDataResType, 128, hr, "V14HRDataHndl");
    CustomEFieldRec fields{};
    fields.values[0] = PStr<21>("Badge 9");
    PutRes("Rich, Bo", emp_, kCustomFieldsResType, 128, &fields, sizeof fields, "CustomEFieldHndl");
    WriteRecs("Rich, Bo", {{LongWord(platform::MacSeconds(2024, 1, 5)), {Row(1, kItemGeneral, 50000, 40000)}}});
    Open("Rich, Bo");
    // Makes sure the first employee really left a total behind, as otherwise the zero expected at
    // the end would prove nothing.
    ASSERT_NE(NEWTYPES_YTDGROSS, 0);
    DISKUTILS_NEWCLOSEFILE();

    // No stationery in the employees folder: a blank employee.
    DISKUTILS_NEWOPENFILE(true, SpecOf(""));
    ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);
    const NewRecord& r = Loaded();
    EXPECT_EQ(r.payPeriod, kPaySemimonthly);
    EXPECT_EQ(r.filingStatus, 1);
    EXPECT_EQ(r.flags, 1);
    EXPECT_EQ(r.group, 255);
    EXPECT_EQ(r.department, 255);
    EXPECT_EQ(r.hireDate, LongWord(now_));
    EXPECT_TRUE(r.fileNames[0].empty());
    // The check form's name and folder are taken from the defaults into the new record, while slot
    // 0 above stays empty.
    EXPECT_EQ(r.fileNames[kFileCheckForm].utf8(), "Form A");
    EXPECT_EQ(Packed(r.fileDirIDs[kFileCheckForm]), defaults_);
    EXPECT_EQ(GLOBALVARIABLES_G_CURRENTFILENAME.utf8(), "Untitled");
    // The new employee has no file yet, so the defaults must not go on naming the one opened
    // before.
    EXPECT_EQ(TheDefaults().fileNames[kFileEmployee].utf8(), "NONE");
    // A blank employee gets no chain at all, not even the five general pay items that a loaded
    // employee has.
    EXPECT_EQ(GLOBALVARIABLES_FIRSTINCOME, nullptr);
    EXPECT_EQ(GLOBALVARIABLES_FIRSTWITHHOLDING, nullptr);
    const OTInfoRec& ot = **TypedHandle<OTInfoRec>(DISKUTILS_CURRENTOT);
    // The stored multiplier fields play no part for the two standard choices: the word alone gives
    // 1.5 and 2.0.
    EXPECT_DOUBLE_EQ(diskutils::OvertimeMultiplier(ot.overtimeWord, ot.overtimeMultiplier), 1.5);
    EXPECT_DOUBLE_EQ(diskutils::OvertimeMultiplier(ot.doubleOvertimeWord, ot.doubleMultiplier), 2.0);
    // Nothing of Bo Rich remains.
    ASSERT_TRUE(GLOBALVARIABLES_G_EMPLOYEEACHDATA);
    const ACHEmployeeRec& blankACH = **TypedHandle<ACHEmployeeRec>(GLOBALVARIABLES_G_EMPLOYEEACHDATA);
    EXPECT_TRUE(blankACH.account.empty());
    EXPECT_TRUE(blankACH.routing.empty());
    EXPECT_EQ(Packed(blankACH.flags), 0);
    EXPECT_TRUE(GLOBALVARIABLES_G_TAXCONFIGSTRING.empty());
    EXPECT_EQ((**TypedHandle<V14HRDataRec>(DISKUTILS_G_V14HRDATA)).word, 0);
    ASSERT_TRUE(GLOBALVARIABLES_CURRENTEFIELDS);
    EXPECT_TRUE((**TypedHandle<CustomEFieldRec>(GLOBALVARIABLES_CURRENTEFIELDS)).values[0].empty());
    EXPECT_EQ(NEWTYPES_YTDGROSS, 0);
    EXPECT_EQ(NEWTYPES_GENYTD, 0);
}

// A template saved under the older spelling must still be found. It is renamed on disk first and
// then read as the starting point of an untitled employee.
TEST_F(EmployeeLoad, StationeryUnderItsOlderNameIsRenamedAndOpensAsANewEmployee) {
    NewRecord stationery = Employee("", 15.0, kPayBiweekly, true);
    // A hire date far in the past shows which fields a template may pass on: the date is replaced
    // by the present one, while the pay period is kept.
    stationery.hireDate = LongWord(platform::MacSeconds(2001, 1, 1));
    WriteEmployee("Default Stationary", stationery, {Setting(kItemIncome, 0, 15.0, Bit(itHourly))}, 0,
                  kStationeryFileType);
    DISKUTILS_NEWOPENFILE(true, SpecOf(""));
    EXPECT_TRUE(FileExists("Default Stationery"));
    EXPECT_FALSE(FileExists("Default Stationary"));
    ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);
    EXPECT_EQ(GLOBALVARIABLES_G_CURRENTFILENAME.utf8(), "Untitled");
    EXPECT_EQ(Loaded().hireDate, LongWord(now_));
    EXPECT_EQ(Loaded().payPeriod, kPayBiweekly);
    // Unlike a blank employee, one read from a template has the general items: five of them and
    // the template's single income.
    EXPECT_EQ(Length(GLOBALVARIABLES_FIRSTINCOME), 6);
    EXPECT_EQ(TheDefaults().fileNames[kFileEmployee].utf8(), "NONE");
    DISKUTILS_NEWCLOSEFILE();

    // The list entry "New Employee Settings" reads the same template, still untitled.
    DISKUTILS_NEWOPENFILE(false, SpecOf("new employee settings"));
    ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);
    EXPECT_EQ(GLOBALVARIABLES_G_CURRENTFILENAME.utf8(), "Untitled");
    EXPECT_EQ(Loaded().payPeriod, kPayBiweekly);
}

TEST_F(EmployeeLoad, OpeningFailsCleanlyForMissingShortOrForeignFiles) {
    // A file outside the employees folder, and list names that would reach it.
    writeFile("Victim", std::string(806, 'v'));
    NewRecord ok = Employee("Ok Fine", 10.0, kPayWeekly, true);
    WriteEmployee("Fine", ok, {});
    WriteEmployee("Short", ok, {});
    {
        SmallInt ref = 0;
        // Cutting the data fork to 500 bytes leaves a file that exists and opens but ends inside
        // its fixed-size record, which is a different failure from a missing file and has its own
        // alert.
        ASSERT_EQ(HOpenDF(0, emp_, "Short", fsRdWrPerm, &ref), noErr);
        ASSERT_EQ(SetEOF(ref, 500), noErr);
        FSClose(ref);
    }
    struct Case {
        const char* name;
        SmallInt alert;
    };
    // A leading "::" goes up one folder in a Mac path, and ".." does so in a Unix one. Both are
    // answered like a name that does not exist. "Short" has to stay last, because the message
    // checked after the loop is the latest one.
    const Case cases[] = {{"Nobody", 719}, {"", 719}, {"::Victim", 719}, {"..", 719}, {"Short", 1045}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open("Fine");  // something loaded before: a failed open leaves nothing of it
        ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);
        const std::size_t before = scriptedanswers::AlertCount();
        // The answer is scripted before the call because the alert waits for a button while the
        // file is being opened. The script counts as finished only if the alert really came, and
        // the count below shows that it came once.
        platform::ScriptedUser::Get().waitAlert().alertButton(1);
        Open(c.name);
        EXPECT_TRUE(platform::ScriptedUser::Get().finished());
        EXPECT_FALSE(GLOBALVARIABLES_ISOPEN);
        // "Fine" was not closed before this attempt, so a failed open must also let go of the
        // employee that was loaded.
        EXPECT_EQ(GLOBALVARIABLES_MAINBLOCK, nullptr);
        EXPECT_EQ(GLOBALVARIABLES_FIRSTINCOME, nullptr);
        ASSERT_EQ(scriptedanswers::AlertCount(), before + 1);
        EXPECT_EQ(scriptedanswers::LastAlert().alertID, c.alert);
        EXPECT_EQ(scriptedanswers::LastAlert().kind, kAlertStopAlert);
        if (c.alert == 719) {
            EXPECT_EQ(scriptedanswers::LastAlert().texts, std::vector<std::string>{"Error accessing file!"});
        }
    }
    EXPECT_EQ(scriptedanswers::AlertMessages().back(),
              "The employee file \"Short\" is damaged: it ends inside its employee record.  It was not opened, and no "
              "check of it can be posted until it is restored from a backup.");
    EXPECT_EQ(readFile("Victim"), std::string(806, 'v'));
}

// An employee file that cannot be opened for writing (its folder made
// read-only): the person is told which file, once, however often the
// employee is loaded again; nothing of it is loaded.
TEST_F(EmployeeLoad, AFileThatCannotBeOpenedIsNamedOnce) {
    WriteEmployee("Fine", Employee("Ok Fine", 10.0, kPayWeekly, true), {});
    WriteEmployee("Other", Employee("Al Other", 10.0, kPayWeekly, true), {});
    // Employee files are opened for reading and writing, so refusing writes in the folder is
    // enough to make the open fail, although the files themselves are whole.
    platform::test::RefuseWritingIn(platform::PathOfDirID(emp_));
    const std::size_t before = scriptedanswers::AlertCount();
    // One button press is scripted for three attempts. The second and third must fail without a
    // word, which the alert count after the loop confirms.
    platform::ScriptedUser::Get().waitAlert().alertButton(1);
    for (int again = 0; again < 3; ++again) {
        Open("Fine");
        EXPECT_FALSE(GLOBALVARIABLES_ISOPEN);
        EXPECT_EQ(GLOBALVARIABLES_MAINBLOCK, nullptr);
    }
    EXPECT_TRUE(platform::ScriptedUser::Get().finished());
    ASSERT_EQ(scriptedanswers::AlertCount(), before + 1);
    EXPECT_EQ(scriptedanswers::AlertMessages().back(),
              "Error number -54 opening the file \"Fine\".  Operation failed.");
    // Another file is told of in its turn.
    platform::ScriptedUser::Get().waitAlert().alertButton(1);
    Open("Other");
    EXPECT_TRUE(platform::ScriptedUser::Get().finished());
    ASSERT_EQ(scriptedanswers::AlertCount(), before + 2);
    EXPECT_EQ(scriptedanswers::AlertMessages().back(),
              "Error number -54 opening the file \"Other\".  Operation failed.");
    platform::test::RefuseWritingIn(std::string());
}

// Loads a salaried employee whose incomes each get their rate by a different rule, with a job
// assignment and a list of sheltered items kept in resources of their own. The settings refer to
// those resources by id, 130 and 140.
TEST_F(EmployeeLoad, IncomeRateRulesTitlesJobsAndSheltersAreLoaded) {
    NewRecord rec = Employee("Sal Ary", 2000.0, kPaySemimonthly, false);
    OtherRecord follows = Setting(kItemIncome, 0, 1.0, Bit(itSalary), Bit(10) | Bit(14));
    // This setting meets two rules at once: its method bits make it follow the employee's rate,
    // and its type makes it a differential with a factor of 1.5. The order in which the rules are
    // applied decides the result.
    OtherRecord both = Setting(kItemIncome, 1, 1.0, Bit(itDifferential1), Bit(10) | Bit(14));
    both.limitOrFactor = 1.5;
    both.overrideID = 130;
    OtherRecord diff2 = Setting(kItemIncome, 2, 0.0, Bit(itDifferential2));
    diff2.limitOrFactor = 1.0;
    // The second kind of differential multiplies the rate by its factor and then adds this amount
    // in cents, so here it is the rate plus 0.75.
    diff2.diffAmount = 75;
    OtherRecord vacation = Setting(kItemIncome, 1, 0.0, Bit(itVacation) | Bit(itSalary));
    vacation.extra = 8.0;
    OtherRecord dues = Setting(kItemDeduction, 2, 10.0, Bit(dtMisc));
    dues.exemptionID = 140;
    // Kind 5 is none of the item kinds. It sits in the middle of the list, so the incomes after it
    // also show that skipping one setting does not lose those that follow.
    OtherRecord stray = Setting(5, 0, 1.0, 0);
    WriteEmployee("Ary, Sal", rec, {follows, both, stray, diff2, vacation, dues});
    uint8_t over[54] = {};
    over[23] = 7;  // the job, 7, at 20, big-endian
    PutRes("Ary, Sal", emp_, kIncomeOverrideType, 130, over, sizeof over, "raw data");
    const uint8_t shelter[8] = {0, 1, 0, 2, 0, 2, 0, 0};  // (income, 2), (deduction, 0)
    PutRes("Ary, Sal", emp_, kExemptionListType, 140, shelter, sizeof shelter, "raw data");

    Open("Ary, Sal");
    // Five general items and the four incomes, in the order of the settings, which is what the
    // positions 5 to 8 below rely on.
    ASSERT_EQ(Length(GLOBALVARIABLES_FIRSTINCOME), 9) << "the setting of kind 5 is passed over";
    // A salary is turned into an hourly rate by the hours of its pay period, 86.67 for a
    // semimonthly one: 2000.00 / 86.67 is about 23.08. The rate is kept unrounded.
    const double r = 2000.0 / 86.67;
    const RecInMem& f = **Nth(GLOBALVARIABLES_FIRSTINCOME, 5);
    EXPECT_DOUBLE_EQ(Packed(f.rec.amount), r);
    // The setting was stored as a salary type. Once its amount has become an hourly rate the type
    // has to change with it, or the rate would be paid as a sum for the period.
    EXPECT_TRUE(BITCHECKER_INCISHOURLY(f.rec.typeWord));
    EXPECT_EQ(f.title.utf8(), "Shift Pay");
    const RecInMem& b = **Nth(GLOBALVARIABLES_FIRSTINCOME, 6);
    EXPECT_DOUBLE_EQ(Packed(b.rec.amount), r * 1.5) << "the differential, the later rule, wins";
    EXPECT_EQ(b.jobId, 7);
    ASSERT_TRUE(b.overrideData);
    LongInt assignment[3] = {};
    // The job is copied out with memcpy because the handle holds plain bytes, here three long
    // integers with the job number first.
    std::memcpy(assignment, *b.overrideData, sizeof assignment);
    EXPECT_EQ(assignment[0], 7);
    EXPECT_EQ(assignment[1], 10000);
    EXPECT_EQ(assignment[2], 1);
    const RecInMem& d2 = **Nth(GLOBALVARIABLES_FIRSTINCOME, 7);
    EXPECT_DOUBLE_EQ(Packed(d2.rec.amount), r + 0.75);
    const RecInMem& vac = **Nth(GLOBALVARIABLES_FIRSTINCOME, 8);
    EXPECT_FALSE(BITCHECKER_INCISSALARY(vac.rec.typeWord));
    EXPECT_TRUE(BITCHECKER_INCISHOURLY(vac.rec.typeWord));
    // The setting's extra value of 8 hours becomes the value entered for this income, now that it
    // is an hourly one.
    EXPECT_DOUBLE_EQ(vac.entryValue, 8.0);
    const RecInMem& ded = **GLOBALVARIABLES_FIRSTWITHHOLDING;
    EXPECT_EQ(ded.title.utf8(), "Union Dues");
    ASSERT_TRUE(ded.relatedItems);
    EXPECT_TRUE(BITCHECKER_ITEMISINPACKEDHANDLE(ded.relatedItems, kItemIncome, 2));
    EXPECT_TRUE(BITCHECKER_ITEMISINPACKEDHANDLE(ded.relatedItems, kItemDeduction, 0));
    // Income items 0 and 1 and 2 are assigned; none is ignored.
    EXPECT_EQ(GLOBALVARIABLES_G_IGNOREDFIRSTINCOME, nullptr);
    // The employee has "Union Dues" only, so the other two deductions of the company are listed as
    // unused.
    EXPECT_EQ(Length(GLOBALVARIABLES_G_IGNOREDFIRSTWITHHOLDING), 2);
}

// ---- General pay items ------------------------------------------------------------------

struct GeneralCase {
    const char* what;
    bool hourly;
    SmallInt period;
    double rate;
    LongInt otWord, otMultiplier, otExtra;
    LongInt dotWord, dotMultiplier, dotExtra;
    const char* defaultHours;  // nullptr: the pay period's hours
    double hours, overtime, doubleOvertime;
};

// Runs without an employee file: the item builder is called directly on a record and an overtime
// record made for each case.
class GeneralPay : public EmployeeFixture, public ::testing::WithParamInterface<GeneralCase> {};

TEST_P(GeneralPay, RatesAndHoursOfTheFiveItems) {
    const GeneralCase& c = GetParam();
    // The company's text for the usual hours is used only when the preference is on, so a case
    // without such a text leaves both alone.
    if (c.defaultHours) {
        TheDefaults().prefFlags |= Bit(pfUseAlternateHours);
        TheDefaults().optionTexts[1] = PStr<33>(c.defaultHours);
    }
    DISKUTILS_CURRENTOT = NewHandleClear(sizeof(OTInfoRec));
    OTInfoRec& ot = **TypedHandle<OTInfoRec>(DISKUTILS_CURRENTOT);
    // The two words come first in this record and then the multiplier and extra of each kind, an
    // order that differs from that of the case above.
    ot = OTInfoRec{c.otWord, c.dotWord, c.otMultiplier, c.otExtra, c.dotMultiplier, c.dotExtra};
    NewRecord rec = Employee("X Y", c.rate, c.period, c.hourly);
    RecInMemHndl last = nullptr;
    DISKUTILS_STUFFINGENERAL(rec, last);
    ASSERT_EQ(Length(GLOBALVARIABLES_FIRSTINCOME), 5);
    // The builder hands back the final node so that the caller can go on linking the employee's
    // own incomes behind the general items without walking the chain.
    EXPECT_EQ(last, Nth(GLOBALVARIABLES_FIRSTINCOME, 4));
    const char* titles[5] = {"Regular Pay", "Overtime", "Double Overtime", "Commission", "Bonus"};
    for (int i = 0; i < 5; ++i) {
        const RecInMem& n = **Nth(GLOBALVARIABLES_FIRSTINCOME, i);
        EXPECT_EQ(n.title.utf8(), titles[i]);
        EXPECT_EQ(n.rec.kind, kItemGeneral);
        EXPECT_EQ(n.rec.itemIndex, i + 1);
        EXPECT_EQ(Packed(n.rec.methodWord), Bit(10));
        EXPECT_EQ(n.rec.taxItemID, -1);
    }
    const RecInMem& regular = **GLOBALVARIABLES_FIRSTINCOME;
    EXPECT_DOUBLE_EQ(regular.rec.extra, c.hours);
    EXPECT_EQ(BITCHECKER_INCISHOURLY(regular.rec.typeWord), c.hourly);
    EXPECT_EQ(BITCHECKER_INCISSALARY(regular.rec.typeWord), !c.hourly);
    // The entered value means hours for hourly pay but the sum for the period for a salary, so the
    // same field is checked against two different numbers.
    EXPECT_DOUBLE_EQ(regular.entryValue, c.hourly ? c.hours : c.rate);
    EXPECT_DOUBLE_EQ((**Nth(GLOBALVARIABLES_FIRSTINCOME, 1)).rec.amount, c.overtime);
    EXPECT_DOUBLE_EQ((**Nth(GLOBALVARIABLES_FIRSTINCOME, 2)).rec.amount, c.doubleOvertime);
    EXPECT_TRUE(BITCHECKER_INCISBONUS((**Nth(GLOBALVARIABLES_FIRSTINCOME, 4)).rec.typeWord));
    // No employee was opened, so no close will free these nodes. The chain is global and has to be
    // let go here.
    diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTINCOME);
}

// With this bit set the stored extra is used, and bits 10 and 11 also use the stored multiplier.
// Bit 13 works without one: 10.00 plus 50 cents gives 10.50.
const LongInt kCustom = Bit(7);
INSTANTIATE_TEST_SUITE_P(
    Cases, GeneralPay,
    ::testing::Values(
        GeneralCase{"salaried semimonthly", false, kPaySemimonthly, 2000.0, Bit(2), 0, 0, Bit(3), 0, 0, nullptr, 86.67,
                    34.61, 46.15},
        GeneralCase{"hourly custom double overtime", true, kPayWeekly, 10.0, Bit(2), 0, 0, kCustom | Bit(13), 0, 50,
                    nullptr, 40.0, 15.0, 10.50},
        GeneralCase{"hourly stored multiplier plus extra", true, kPayWeekly, 12.34, kCustom | Bit(11), 17000, 25,
                    kCustom | Bit(10), 22000, 0, nullptr, 40.0, 21.23, 27.15},
        GeneralCase{"salaried without hours", false, kPayMonthly, 3000.0, Bit(2), 0, 0, kCustom | Bit(11), 20000, 125,
                    "0", 0.0, 0.0, 1.25},
        GeneralCase{"default hours out of range", false, kPayMonthly, 800.0, Bit(3), 0, 0, 0, 0, 0, "2500", 80.0, 20.0,
                    0.0},
        GeneralCase{"default hours that are no number", false, kPayMonthly, 800.0, Bit(3), 0, 0, 0, 0, 0, "1.2.3", 80.0,
                    20.0, 0.0},
        GeneralCase{"negative default hours", true, kPayDaily, 10.0, Bit(5), 0, 0, Bit(4), 0, 0, "-3", 80.0, 30.0,
                    25.0}),
    [](const ::testing::TestParamInfo<GeneralCase>& param) {
        // Names of parameterised tests may hold only letters, digits and underscores, and must be
        // unique, so two descriptions may not differ in punctuation alone. The cast is needed
        // because isalnum is undefined for negative char values.
        std::string s = param.param.what;
        for (char& ch : s)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return s;
    });

// Hourly pay is taken over 2080 hours: 12.50 gives 26000.00. Other pay is multiplied by the
// periods in a year: 12.34 x 52 = 641.68, 19.99 x 365 = 7296.35 and 1234.57 x 24 = 29629.68. An
// unknown period gives 0.
TEST(AnnualPay, IsRoundedToTheCent) {
    struct Case {
        bool hourly;
        SmallInt period;
        double rate;
        LongInt cents;
    };
    const Case cases[] = {{true, kPayWeekly, 12.50, 2600000},  {false, kPayWeekly, 12.34, 64168},
                          {false, kPayDaily, 19.99, 729635},   {false, kPayAnnually, 52000.0, 5200000},
                          {false, kPaySemimonthly, 1234.57, 2962968}, {false, 0, 100.0, 0}};
    for (const Case& c : cases) {
        NewRecord r{};
        r.flags = c.hourly ? Bit(efHourly) : 0;
        r.payPeriod = c.period;
        r.payRate = c.rate;
        EXPECT_EQ(diskutils::AnnualPay(r), c.cents) << c.rate << " in period " << c.period;
    }
}

// Reading the loaded employee again (as a reload after a change of the
// company's items does) gives each item once: the chains are built afresh.
TEST_F(EmployeeLoad, ReadingTheEmployeeAgainGivesEachItemOnce) {
    WriteEmployee("Doe, Jane", Employee("Jane Doe", 20.0, kPayWeekly, true),
                  {Setting(kItemIncome, 0, 20.0, Bit(itHourly)), Setting(kItemDeduction, 0, 0.0, Bit(dtFederal)),
                   Setting(kItemEmployer, 0, 0.6, Bit(ctFUTA))});
    Open("Doe, Jane");
    // Measures all six chains together, so that an item added twice shows up whether the employee
    // has it or not.
    auto lengths = [] {
        return std::vector<int>{Length(GLOBALVARIABLES_FIRSTINCOME), Length(GLOBALVARIABLES_FIRSTWITHHOLDING),
                                Length(GLOBALVARIABLES_FIRSTEMPLOYER), Length(GLOBALVARIABLES_G_IGNOREDFIRSTINCOME),
                                Length(GLOBALVARIABLES_G_IGNOREDFIRSTWITHHOLDING),
                                Length(GLOBALVARIABLES_G_IGNOREDFIRSTEMPLOYER)};
    };
    const std::vector<int> opened = lengths();
    EXPECT_EQ(opened[1], 1);
    EXPECT_EQ(opened[4], 2) << "the two deductions the employee does not have";
    // The record goes to a local variable, but the item chains are global and are rebuilt by the
    // same call. Without emptying them first, each would come out twice as long.
    NewRecord rec{};
    ASSERT_EQ(DISKUTILS_READINDATA(Str255("Doe, Jane"), emp_, rec), noErr);
    EXPECT_EQ(lengths(), opened);
    DISKUTILS_NEWCLOSEFILE();
}

// The items an employee does not have are listed from the item files; in a
// pass (Process All) from the pass's copy of each file, read once, as long
// as the file is as it was read: a file changed since is read again.
TEST_F(EmployeeLoad, UnusedItemsInAPassComeFromTheKeptItemFilesWhileTheyAreUnchanged) {
    platform::SetKeptCopiesReadLaterForTesting(int64_t(5) * 1000000000);
    // Puts the setting back in its destructor, because a failed ASSERT returns from the test at
    // once and would otherwise leave it changed for later tests.
    struct Back {
        ~Back() { platform::SetKeptCopiesReadLaterForTesting(0); }
    } back;
    using Heads = std::vector<RecInMemHndl*>;
    const Heads heads{&GLOBALVARIABLES_G_IGNOREDFIRSTINCOME, &GLOBALVARIABLES_G_IGNOREDFIRSTWITHHOLDING,
                      &GLOBALVARIABLES_G_IGNOREDFIRSTEMPLOYER};
    // The unused items listed (kind, index each), the chains then let go.
    const auto listed = [&] {
        for (RecInMemHndl* head : heads) DisposeHandleChain(*head);
        DISKUTILS_DLUNUSEDITEMS();
        std::vector<std::pair<int, int>> items;
        for (RecInMemHndl* head : heads)
            for (RecInMemHndl h = *head; h; h = (**h).next) items.emplace_back((**h).rec.kind, (**h).rec.itemIndex);
        for (RecInMemHndl* head : heads) DisposeHandleChain(*head);
        return items;
    };
    // (A file without items is kept as well.)
    SmallInt incomes = 0;
    ASSERT_EQ(HOpenDF(0, items_, kIncomeSourcesName, fsRdWrPerm, &incomes), noErr);
    ASSERT_EQ(SetEOF(incomes, 0), noErr);
    ASSERT_EQ(FSClose(incomes), noErr);
    const std::vector<std::pair<int, int>> alone = listed();
    // No employee is loaded, so every company item counts as unused: no incomes, since that file
    // was just emptied, then three deductions and two employer items.
    ASSERT_EQ(alone.size(), 5u);
    {
        // Copies are kept for as long as this object lives, so everything that depends on them has
        // to stay inside the block.
        const platform::KeptCopiesOfOnePass pass;
        EXPECT_EQ(listed(), alone);
        // The count is taken after the first listing of the pass, which has to read the files. The
        // second listing must then leave it unchanged.
        const long opens = platform::FileCountsSoFar().opens;
        EXPECT_EQ(listed(), alone);
        EXPECT_EQ(platform::FileCountsSoFar().opens, opens) << "no item file opened again";
        // A third employer item added to its file.
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, items_, kEmployerContributionsName, fsRdWrPerm, &ref), noErr);
        // A newly opened file starts at position 0, so without moving to the end the new item
        // would overwrite the first one.
        ASSERT_EQ(SetFPos(ref, fsFromLEOF, 0), noErr);
        IncWithRec suta{};
        suta.title = PStr<32>("SUTA");
        suta.position = 2;
        suta.taxTableID = -1;
        LongInt count = sizeof suta;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &suta, "IncWithRec"), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
        std::vector<std::pair<int, int>> grown = alone;
        // The new item can simply be added at the end of the expected list, because employer items
        // come last and it is the third of them, index 2.
        grown.emplace_back(kItemEmployer, 2);
        EXPECT_EQ(listed(), grown);
    }
}

TEST_F(EmployeeLoad, ClosingTwiceLeavesNothingAndTheMenusClosed) {
    MenuRef employeeMenu = NewMenu(1001, "Employee");
    for (int i = 0; i < 6; ++i) AppendMenuItemText(employeeMenu, "x");
    // Opening and closing enable and disable items of the menu in this slot, so a real menu must
    // be there for the effect to be seen. Only the item numbers matter, not their text.
    GLOBALVARIABLES_THEMENU[2] = employeeMenu;
    WriteEmployee("Two, Times", Employee("Times Two", 10.0, kPayWeekly, true), {});
    Open("Two, Times");
    ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);
    ASSERT_NE(GLOBALVARIABLES_THEMENU[kTheMenuSlots], nullptr);
    SmallInt mark = 0;
    // The period menu exists only while an employee is open, and its item numbers match the pay
    // period codes, so the check mark belongs on the item of the loaded period.
    GetItemMark(GLOBALVARIABLES_THEMENU[kTheMenuSlots], kPayWeekly, &mark);
    EXPECT_EQ(mark, checkMark);
    EXPECT_EQ(DISKUTILS_LASTPERIOD, kPayWeekly);
    EXPECT_FALSE(IsMenuItemEnabled(employeeMenu, 1));
    DISKUTILS_NEWCLOSEFILE();
    // The second close finds nothing loaded. It must accept empty chains and missing menus, and
    // leave the menu states as the first one set them.
    DISKUTILS_NEWCLOSEFILE();
    EXPECT_FALSE(GLOBALVARIABLES_ISOPEN);
    EXPECT_EQ(GLOBALVARIABLES_MAINBLOCK, nullptr);
    EXPECT_EQ(GLOBALVARIABLES_FIRSTINCOME, nullptr);
    EXPECT_EQ(GLOBALVARIABLES_CURRENTEFIELDS, nullptr);
    EXPECT_EQ(GLOBALVARIABLES_THEMENU[kTheMenuSlots], nullptr);
    EXPECT_EQ(GLOBALVARIABLES_THEMENU[kTheMenuSlots - 1], nullptr);
    EXPECT_TRUE(IsMenuItemEnabled(employeeMenu, 1));
    EXPECT_FALSE(IsMenuItemEnabled(employeeMenu, 4));
    // The slot is cleared before the menu is disposed of, so that the global never points to a
    // menu that is gone.
    GLOBALVARIABLES_THEMENU[2] = nullptr;
    DisposeMenu(employeeMenu);
}

}  // namespace

namespace {

using namespace employeetest;

// Groups lookups that need no loaded employee: they are given chains or files made by hand.
class EmployeeQueries : public EmployeeFixture {};

TEST_F(EmployeeQueries, TaxIdsDepartmentPositionsAndLastEvaluation) {
    // The first federal, state and local income-tax deductions' tax-table ids.
    auto node = [](LongInt typeWord, LongInt id) {
        RecInMemHndl h = TypedHandle<RecInMem>(NewHandleClear(sizeof(RecInMem)));
        (**h).rec.kind = kItemDeduction;
        (**h).rec.typeWord = typeWord;
        (**h).rec.taxItemID = id;
        return h;
    };
    RecInMemHndl a = node(Bit(dtMisc), 5), b = node(Bit(dtState), 22), c = node(Bit(dtFederal), 11), d = node(Bit(dtState), 23);
    (**a).next = b;
    (**b).next = c;
    (**c).next = d;
    GLOBALVARIABLES_FIRSTWITHHOLDING = a;
    // The argument selects the level: 1 federal, 2 state, 3 local. The first match in the chain
    // wins, so state gives 22 and not 23, and other deductions are skipped. A level that is
    // absent, or a number that is no level, gives -1.
    EXPECT_EQ(DISKUTILS_GETRIVODADIIDFROMMEMHNDLS(1), 11);
    EXPECT_EQ(DISKUTILS_GETRIVODADIIDFROMMEMHNDLS(2), 22);
    EXPECT_EQ(DISKUTILS_GETRIVODADIIDFROMMEMHNDLS(3), -1);
    EXPECT_EQ(DISKUTILS_GETRIVODADIIDFROMMEMHNDLS(0), -1);

    // Departments (kind 0) and groups (kind 1) of the company file, by position among their kind.
    TheDefaults().fileNames[kFileCompany] = PStr<33>("Acme");
    // The entries follow a 506-byte header, 56 bytes each, with the kind in byte 53 and the number
    // in byte 55.
    std::string company(506, '\0');
    const int entries[][2] = {{0, 7}, {1, 7}, {0, 9}, {0, 4}, {1, 2}};  // kind, number
    for (const auto& e : entries) {
        std::string rec(56, '\0');
        rec[53] = char(e[0]);
        rec[55] = char(e[1]);
        company += rec;
    }
    writeFile("Defaults/Acme", company);
    // The result is the position from 1 among entries of the same kind. The departments are 7, 9
    // and 4, so 9 is at position 2 although it is the third entry, and group 2 comes second after
    // group 7.
    EXPECT_EQ(DISKUTILS_V14CONVERTDEPTGROUP(9, true), 2);
    EXPECT_EQ(DISKUTILS_V14CONVERTDEPTGROUP(4, true), 3);
    EXPECT_EQ(DISKUTILS_V14CONVERTDEPTGROUP(2, false), 2);
    EXPECT_EQ(DISKUTILS_V14CONVERTDEPTGROUP(5, true), -1);
    TheDefaults().fileNames[kFileCompany] = PStr<33>("Nowhere");
    // A company file that cannot be found is answered like an unknown number.
    EXPECT_EQ(DISKUTILS_V14CONVERTDEPTGROUP(9, true), -1);

    // The newest evaluation of the ".EVAL" file gives the last review date.
    WriteEmployee("Doe, Jane.EVAL", NewRecord{}, {});
    Bytes eval(538, 0);
    for (ResID id : {128, 129}) {
        // The date is the same small number as the resource id, which makes it plain which of the
        // two records was chosen: the later date, 129.
        eval[3] = uint8_t(id);  // the date, big-endian
        PutRes("Doe, Jane.EVAL", emp_, FourCC("Evls"), id, eval.data(), Size(eval.size()), "raw data");
    }
    DISKUTILS_CHECKEVALUATIONS("Doe, Jane");
    EXPECT_EQ(GLOBALVARIABLES_G_LASTREVIEWDATE, 129u);
    GLOBALVARIABLES_G_LASTREVIEWDATE = 0;
    // The template is no person and has no reviews, so the call leaves the date alone. It is set
    // to 0 beforehand so that the value from the previous call cannot be mistaken for a result.
    DISKUTILS_CHECKEVALUATIONS("default stationery");
    EXPECT_EQ(GLOBALVARIABLES_G_LASTREVIEWDATE, 0u);
}

}  // namespace
