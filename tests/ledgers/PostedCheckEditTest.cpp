// Correcting a posted check: loading it with its rates, saving an hours and a
// deduction change into the pay history with the change log, and that a
// failed save leaves the pay history whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <map>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "ledgers/LiabilityRegs.h"
#include "ledgers/NewEditYTD.h"
#include "ledgers/NewUtilsRegisters.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Platform.h"
#include "platform/ScriptedUser.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/ledgers/PostedCheckFixture.h"

namespace {

using namespace employeetest;
namespace spu = setprintunit;
namespace ney = neweditytd;

// The same name opens the employee's files in each test; the record inside carries "Ed Poe"
// instead, so the tests pass one or the other depending on what a call looks up or writes.
constexpr const char* kName = "Poe, Ed";
// Bit 1 of a row's typeWord marks it as hourly. Only a marked pay row has its rate worked out as
// amount over hours.
constexpr LongInt kHourly = 1L << 1;

// Posts three checks to a fresh employee before each test, so a test can change one check and hold
// its neighbours against a reading taken earlier.
class PostedCheckEdit : public EmployeeFixture {
protected:
    void SetUp() override {
        EmployeeFixture::SetUp();
        WriteEmployee(kName, Employee("Ed Poe", 20.0, kPayBiweekly, true), {});
        ASSERT_EQ(spu::CreatePayHistory(Str255(kName), emp_), noErr);
        const LongWord d = LongWord(platform::MacSeconds(2024, 6, 7));
        // Three checks; the middle one is corrected, the last one must follow it.
        for (int i = 0; i < 3; ++i) {
            // Amounts are in cents and hours in thousandths: 200000 is 2,000.00 and 80000 is 80.00
            // hours. The stored rate 25000 is ten times the 2500 cents per hour that loading
            // shows.
            YTDRecord regular = Row(1, ytdGeneral, 200000, 80000, 25000);
            regular.typeWord = kHourly;
            // The deduction grows by a cent per check (15300, 15301, 15302), so a row read back
            // from the wrong check shows up as a wrong amount.
            std::vector<YTDRecord> rows = {regular, Row(2, ytdDeduction, 15300 + i, 0, 200000)};
            YTDIndexRec ix{};
            // Checks are 14 days apart, in seconds. The cast keeps the whole sum in the unsigned
            // type of the dates.
            ix.postingDate = d + LongWord(i) * 14 * 86400;
            ix.otherDate = ix.postingDate;
            ix.checkNumber = 1001 + i;
            SmallInt id = 0;
            ASSERT_EQ(spu::AppendPostedCheck(Str255(kName), emp_, rows, ix, id), noErr);
        }
    }

    // Reads the whole log as bytes. A log that does not exist gives an empty string, so a search
    // for a missing line fails as an ordinary expectation.
    std::string Log() {
        std::ifstream in(platform::PathOfDirID(emp_) + "/Payroll Log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Goes back to the files on each call, so a result kept from before a save can be compared
    // with one read after it.
    std::vector<spu::PostedCheck> History() { return spu::ReadPayHistory(Str255(kName), emp_); }
};

TEST_F(PostedCheckEdit, RatesNeverDivideByZero) {
    struct Case {
        // The rate is amount times 1000 over hours: 120000 cents for 80000 thousandths is 1500.
        // Zero or negative hours give 0, whatever the amount.
        LongInt amount, hours, rate;
    } cases[] = {{120000, 80000, 1500}, {0, 80000, 0}, {1200, 0, 0}, {-500, 0, 0}, {500, -1000, 0}, {0, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(ney::RateOf(+c.amount, +c.hours), c.rate) << +c.amount << "/" << +c.hours;
}

// ShownRate parts from RateOf when an hourly line has no hours: 1200 cents count as one hour's pay
// and show 1200, where RateOf gives 0. A negative amount without hours still shows 0.
TEST_F(PostedCheckEdit, ShownRatesNeverDivideByZero) {
    struct Case {
        SmallInt kind;
        LongInt typeWord, amount, hours, rate;
    } cases[] = {
        {ytdGeneral, kHourly, 120000, 80000, 1500},  // hourly: amount over hours
        {ytdGeneral, kHourly, 1200, 0, 1200},        // no hours: one hour
        {ytdGeneral, kHourly, -1200, 0, 0},          // a refund without hours: no rate
        {ytdIncome, kHourly, 0, 0, 0},
        {ytdIncome, 0, 50000, 0, 50000},             // not hourly: the amount
        {ytdDeduction, kHourly, 1500, 0, 0},         // deductions have none
    };
    for (const Case& c : cases) {
        YTDRecord row = Row(1, c.kind, c.amount, c.hours, 0);
        row.typeWord = c.typeWord;
        EXPECT_EQ(ney::ShownRate(row), c.rate) << c.kind << " " << c.amount << "/" << c.hours;
    }
}

// Loading also fills in the hours, not just the rate: 1000 thousandths is one hour, and one hour
// at 1200 gives back the amount 1200. The check is found by the id that the append hands back.
TEST_F(PostedCheckEdit, AnHourlyLineWithoutHoursLoadsWithOneHour) {
    YTDRecord row = Row(1, ytdGeneral, 1200, 0, 0);
    row.typeWord = kHourly;
    YTDIndexRec ix{};
    SmallInt id = 0;
    ASSERT_EQ(spu::AppendPostedCheck(Str255(kName), emp_, {row}, ix, id), noErr);
    ney::EditedCheck check;
    ASSERT_EQ(ney::LoadPostedCheck(Str255(kName), emp_, id, check), noErr);
    ASSERT_EQ(check.lines.size(), 1u);
    EXPECT_EQ(+check.lines[0].row.hours, 1000);
    EXPECT_EQ(check.lines[0].rate, 1200);
}

TEST_F(PostedCheckEdit, SavingHoursAndADeductionFollowsInHistoryAndLog) {
    ney::EditedCheck check;
    ASSERT_EQ(ney::LoadPostedCheck(Str255(kName), emp_, 2, check), noErr);
    ASSERT_EQ(check.lines.size(), 2u);
    EXPECT_EQ(check.lines[0].name, "Regular Pay");
    EXPECT_EQ(check.lines[0].rate, 2500);
    const auto before = History();
    // Hours and amount are set together, as the save is given both: 84.00 hours at 2500 cents is
    // 210000.
    check.lines[0].row.hours = 84000;
    check.lines[0].row.amount = 210000;
    check.lines[1].row.amount = 16000;
    ASSERT_EQ(ney::SavePostedCheck(Str255(kName), emp_, check, "Ed Poe", "Full access"), noErr);

    const auto after = History();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(+after[1].rows[0].hours, 84000);
    EXPECT_EQ(+after[1].rows[0].amount, 210000);
    EXPECT_EQ(+after[1].rows[1].amount, 16000);
    EXPECT_EQ(+after[1].index.checkNumber, 1002);
    // The row count is unchanged, so the first and last checks must keep both their contents and
    // their place in the file.
    for (int i : {0, 2}) {
        EXPECT_EQ(+after[size_t(i)].rows[1].amount, +before[size_t(i)].rows[1].amount);
        EXPECT_EQ(+after[size_t(i)].index.start, +before[size_t(i)].index.start);
    }
    const std::string log = Log();
    EXPECT_NE(log.find("Modified pay history record of"), std::string::npos) << log;
    EXPECT_NE(log.find("for \"Ed Poe\" by Full access"), std::string::npos) << log;
    // The log turns stored units into two decimals: 84000 thousandths become "84.00" and 210000
    // cents become "2,100.00".
    EXPECT_NE(log.find("(Changed \"Regular Pay\" hours from \"80.00\" to \"84.00\")"), std::string::npos) << log;
    EXPECT_NE(log.find("(Changed \"Regular Pay\" amount from \"2,000.00\" to \"2,100.00\")"), std::string::npos)
        << log;
    // Row number 2 is logged as "Deduction 3", one higher than stored. The old amount 153.01 is
    // the middle check's own 15300 + 1.
    EXPECT_NE(log.find("(Changed \"Deduction 3\" amount from \"153.01\" to \"160.00\")"), std::string::npos) << log;
}

TEST_F(PostedCheckEdit, AddedAndRemovedLinesMoveTheLaterChecks) {
    ney::EditedCheck check;
    ASSERT_EQ(ney::LoadPostedCheck(Str255(kName), emp_, 1, check), noErr);
    const auto before = History();
    check.lines.push_back({Row(3, ytdEmployer, 1240, 0, 200000), "Employer item 4", 0, 0, 0});
    ASSERT_EQ(ney::SavePostedCheck(Str255(kName), emp_, check, "Ed Poe", "Full access"), noErr);
    auto after = History();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].rows.size(), 3u);
    for (int i : {1, 2}) {
        // One row takes 50 in the index's units. Both later checks move by 50 and not more, since
        // a single row was added ahead of them.
        EXPECT_EQ(+after[size_t(i)].index.start, +before[size_t(i)].index.start + 50);
        // The new start must also lead to the right rows; an index moved without its data would
        // read another amount here.
        EXPECT_EQ(+after[size_t(i)].rows[1].amount, +before[size_t(i)].rows[1].amount);
    }
    // Removing it again puts every byte back.
    ASSERT_EQ(ney::LoadPostedCheck(Str255(kName), emp_, 1, check), noErr);
    // The check was loaded again after the save, so its last line is the employer row just added,
    // and dropping it undoes the addition.
    check.lines.pop_back();
    ASSERT_EQ(ney::SavePostedCheck(Str255(kName), emp_, check, "Ed Poe", "Full access"), noErr);
    after = History();
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(+after[i].index.start, +before[i].index.start);
        EXPECT_EQ(after[i].rows.size(), before[i].rows.size());
    }
}

// Fails the save at its first write, then its second and so on, until a run finishes without
// reaching the chosen write. A failed run must leave the bytes as they were; a run that reports
// success must hold the new amount.
TEST_F(PostedCheckEdit, AFailedSaveLeavesThePayHistoryWhole) {
    ney::EditedCheck check;
    ASSERT_EQ(ney::LoadPostedCheck(Str255(kName), emp_, 1, check), noErr);
    // Copied before the edits, so that a save that went through can be undone before the next
    // round.
    const ney::EditedCheck original = check;
    check.lines[1].row.amount = 99;
    check.lines.push_back({Row(3, ytdEmployer, 1240, 0, 200000), "Employer item 4", 0, 0, 0});
    const auto before = History();
    // The fork's bytes are compared as well as the parsed checks, which catches a leftover change
    // that reading the history would not show.
    const Bytes bytesBefore = DataForkBytes(kName);
    long n = 1;
    // The limit of 300 only bounds the loop; the normal way out is the break below.
    for (; n < 300; ++n) {
        platform::test::FailNthWrite(n);
        const OSErr err = ney::SavePostedCheck(Str255(kName), emp_, check, "Ed Poe", "Full access");
        // The step count is read before the failure is switched off, and the failure is switched
        // off before anything else touches the files, so the checks and the restoring save run
        // undisturbed.
        const long steps = platform::test::WriteSteps();
        platform::test::FailNthWrite(0);
        if (err == noErr) {
            // Done whole (the failure hit the log, or came after the last step).
            EXPECT_EQ(+History()[0].rows[1].amount, 99) << "step " << n;
            // Fewer steps than n means the failure never struck: every write of the save has had
            // its turn, and the test is done.
            if (steps < n) break;
            // Puts the first state back for the next round. This must restore the exact bytes too,
            // because later failed rounds are still compared with bytesBefore.
            ASSERT_EQ(ney::SavePostedCheck(Str255(kName), emp_, original, "Ed Poe", "Full access"), noErr);
            continue;
        }
        const auto now = History();
        ASSERT_EQ(now.size(), before.size()) << "step " << n;
        EXPECT_EQ(DataForkBytes(kName), bytesBefore) << "step " << n;
        for (std::size_t i = 0; i < now.size(); ++i)
            EXPECT_EQ(+now[i].index.start, +before[i].index.start) << "step " << n;
        // A save that reports an error must have got as far as write n; an error before that would
        // have some other cause.
        EXPECT_LE(n, steps);
    }
    // Guards against an empty pass: a save that wrote nothing would leave the loop at n = 1 with
    // no failure tried.
    EXPECT_GT(n, 2) << "the save writes in several steps";
}

// ---- The check on the Pay History tab: the globals, the registers, the log ----

using posted::CheckOnTab;

TEST_F(CheckOnTab, LoadingPutsTheCheckAndItsTotalsOnScreen) {
    Show(3);
    EXPECT_EQ(+GLOBALVARIABLES_CHECKNUMBER, 1003);
    // The two dates lie a day apart, so a load that swapped them or filled both from one field
    // would fail.
    EXPECT_EQ(+GLOBALVARIABLES_TODAYSDATE2, +day_[2]);
    EXPECT_EQ(+GLOBALVARIABLES_TODAYSDATE, +(day_[2] + 86400));
    ASSERT_EQ(LineCount(), 3u);
    EXPECT_EQ(Str255(Line(ytdDeduction, kDental)->title).utf8(), "Dental");
    EXPECT_EQ(Str255(Line(ytdEmployer, 0)->title).utf8(), "Match");
    // The rate on screen is in cents per hour.
    EXPECT_EQ(+Line(ytdGeneral, ytdCodeRegular)->rec.rate, 2500);
    // The year's totals count every check dated before Date 2: this one too.
    EXPECT_EQ(+Line(ytdGeneral, ytdCodeRegular)->ytdAmount, 600000);
    // The year's total adds the three different deductions, 45903 in all, so leaving out or
    // doubling one check cannot give the same sum.
    EXPECT_EQ(+Line(ytdDeduction, kDental)->ytdAmount, 15300 + 15301 + 15302);
    EXPECT_EQ(+Line(ytdGeneral, ytdCodeRegular)->ytdHours, 240000);
    // Counts lines added less lines removed since the check was loaded, so a fresh load starts at
    // 0.
    EXPECT_EQ(NEWEDITYTD_P7NUMADDED, 0);
    EXPECT_FALSE(GLOBALVARIABLES_PROCESSDIRTY);
}

// Follows one edit through everything that depends on it: the stored rows, the next check's
// totals, the liability and check registers, and the log.
TEST_F(CheckOnTab, AnEditedCheckIsFollowedByTotalsRegistersAndLog) {
    const std::string matchBefore = rawBytes("Match");
    Show(2);
    Line(ytdGeneral, ytdCodeRegular)->rec.hours = 84000;
    Line(ytdGeneral, ytdCodeRegular)->rec.amount = 210000;
    Line(ytdDeduction, kDental)->rec.amount = 16000;
    (**TypedHandle<YTDIndexRec>(GLOBALVARIABLES_THECURRENTYTDINDEX)).hours[1].taken = 800;
    // The test writes straight into the records, so it has to raise the flag itself; a save that
    // succeeds lowers it again.
    GLOBALVARIABLES_PROCESSDIRTY = true;
    NEWEDITYTD_WRITETHEYTDS(2);
    EXPECT_FALSE(GLOBALVARIABLES_PROCESSDIRTY);

    // The pay history: the edited rows, the stored rate kept.
    const auto history = spu::ReadPayHistory(Str255(kName), emp_);
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(+history[1].rows[0].hours, 84000);
    EXPECT_EQ(+history[1].rows[0].amount, 210000);
    // The screen holds 2500 for this rate while the history holds 25000. The save must keep the
    // stored figure and not write the screen's value over it.
    EXPECT_EQ(+history[1].rows[0].rate, 25000);
    EXPECT_EQ(+history[1].rows[1].amount, 16000);
    // Sick hours are in hundredths: 800 is logged as "8.00", whereas a line's hours are in
    // thousandths.
    EXPECT_EQ(+history[1].index.hours[1].taken, 800);
    // The next check's year-to-date totals.
    Show(3);
    // Check 3's totals take in the edited check: 200000 + 210000 + 200000 cents, and 80000 + 84000
    // + 80000 in hours.
    EXPECT_EQ(+Line(ytdGeneral, ytdCodeRegular)->ytdAmount, 610000);
    EXPECT_EQ(+Line(ytdGeneral, ytdCodeRegular)->ytdHours, 244000);
    EXPECT_EQ(+Line(ytdDeduction, kDental)->ytdAmount, 15300 + 16000 + 15302);
    // The liability register: check 2's row has the new amount, the balances hold.
    const auto dental = readLiability("Dental");
    ASSERT_EQ(dental.size(), 3u);
    EXPECT_EQ(+dental[1].number, 1002);
    EXPECT_EQ(+dental[1].amount, 16000);
    // Each row's balance includes the rows before it, so a change to check 2 must also reach the
    // balance of check 3's row.
    EXPECT_EQ(+dental[2].balance, 15300 + 16000 + 15302);
    EXPECT_EQ(rawBytes("Match"), matchBefore) << "a register whose rows stay is not written";
    // The check register: check 2 pays the new net, the balances hold.
    const auto entries = readRegister();
    // One entry stands ahead of the three checks, so check 2 is at place 2. Its net is pay less
    // the dental deduction; the employer's match is not taken off.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(+entries[2].number, 1002);
    EXPECT_EQ(+entries[2].amount, 210000 - 16000);
    EXPECT_EQ(+entries[1].amount, 200000 - 15300);
    EXPECT_TRUE(ledgertest::CheckBalancesHold(entries));
    // The log names each change and who made it.
    const std::string log = Log();
    for (const char* line : {"for \"Poe, Ed\" by full access",
                             "(Changed \"Regular Pay\" hours from \"80.00\" to \"84.00\")",
                             "(Changed \"Regular Pay\" amount from \"2,000.00\" to \"2,100.00\")",
                             "(Changed \"Dental\" amount from \"153.01\" to \"160.00\")",
                             "(Changed \"Sick hours taken\" from \"0.00\" to \"8.00\")",
                             "amount from \"1,846.99\" to \"1,940.00\")",
                             "(Changed liability register \"Dental\" from \"153.01\" to \"160.00\")"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("Regular Pay\"  from"), std::string::npos) << "the rate did not change\n" << log;
}

// The employee renamed after the check was posted: its entry and rows, which
// carry his earlier name, are the ones that follow the saved check (none is
// added beside them).
TEST_F(CheckOnTab, ASavedCheckOfARenamedEmployeeFollowsItsOwnEntries) {
    employeetest::RenameInRecord(emp_, kName, "Edgar Poe-Smith");
    // A fatal assertion inside a helper ends only the helper, so the test has to ask for it before
    // going on.
    ASSERT_FALSE(HasFatalFailure());
    Show(2);
    Line(ytdDeduction, kDental)->rec.amount = 16000;
    GLOBALVARIABLES_PROCESSDIRTY = true;
    NEWEDITYTD_WRITETHEYTDS(2);
    EXPECT_FALSE(GLOBALVARIABLES_PROCESSDIRTY);

    const auto dental = readLiability("Dental");
    ASSERT_EQ(dental.size(), 3u) << "the old row went";
    EXPECT_EQ(+dental[1].number, 1002);
    EXPECT_EQ(+dental[1].amount, 16000);
    const auto entries = readRegister();
    ASSERT_EQ(entries.size(), 4u) << "no second entry";
    EXPECT_EQ(+entries[2].number, 1002);
    EXPECT_EQ(+entries[2].amount, 200000 - 16000);
    EXPECT_TRUE(ledgertest::CheckBalancesHold(entries));
}

TEST_F(CheckOnTab, RevertAndAnUnchangedSaveLeaveTheFilesAsTheyWere) {
    Show(2);
    // The snapshot is taken after loading, so only what the revert and the save write can count as
    // a difference.
    const auto before = Files();
    // Revert: the edits go, the check comes back from the files.
    Line(ytdDeduction, kDental)->rec.amount = 1;
    Show(2);
    EXPECT_EQ(+Line(ytdDeduction, kDental)->rec.amount, 15301);
    EXPECT_TRUE(Differences(before, Files()).empty());
    // A save without changes writes the opening log line only.
    NEWEDITYTD_WRITETHEYTDS(2);
    const auto changed = Differences(before, Files());
    EXPECT_FALSE(changed.empty());
    for (const std::string& path : changed) EXPECT_NE(path.find("Payroll Log"), std::string::npos) << path;
    EXPECT_EQ(Log().find("(Changed"), std::string::npos) << Log();
}

TEST_F(CheckOnTab, RemovingTwoLinesAndAddingOneMovesTheLaterChecks) {
    const auto before = spu::ReadPayHistory(Str255(kName), emp_);
    Show(1);
    // The deduction and the employer line go, an income comes.
    YTDRecInMemHndl regular = GLOBALVARIABLES_FIRSTYTD;
    // Frees the lines after the regular one while they can still be reached; its next field is
    // pointed at the new line further down.
    diskutils::DisposeCheckLines((**regular).next);
    // The cleared block leaves the new line's next field null, which ends the list.
    auto tips = reinterpret_cast<YTDRecInMemHndl>(NewHandleClear(Size(sizeof(YTDRecinMem))));
    (**tips).rec = Row(0, ytdIncome, 4500, 0, 0);
    (**tips).rec.reserved24 = -1;
    (**tips).title = PStr<32>("Tips");
    (**regular).next = tips;
    // Two lines out and one in make -1. The list was changed by hand, so the count must be too,
    // and the save sets it back to 0.
    NEWEDITYTD_P7NUMADDED = -1;
    NEWEDITYTD_WRITETHEYTDS(1);

    const auto after = spu::ReadPayHistory(Str255(kName), emp_);
    ASSERT_EQ(after.size(), 3u);
    ASSERT_EQ(after[0].rows.size(), 2u);
    EXPECT_EQ(+after[0].rows[1].kind, +ytdIncome);
    EXPECT_EQ(+after[0].rows[1].amount, 4500);
    for (std::size_t i : {1u, 2u}) {
        // One row fewer in check 1 moves both ends of each later check back by 50, and the rows
        // themselves must stay the same byte for byte.
        EXPECT_EQ(+after[i].index.start, +before[i].index.start - 50);
        EXPECT_EQ(+after[i].index.end, +before[i].index.end - 50);
        ASSERT_EQ(after[i].rows.size(), before[i].rows.size());
        for (std::size_t r = 0; r < after[i].rows.size(); ++r)
            EXPECT_EQ(std::memcmp(&after[i].rows[r], &before[i].rows[r], sizeof(YTDRecord)), 0) << i << "/" << r;
    }
    // The dental row of check 1 left its register; the net pay rose by both.
    for (const char* name : {"Dental", "Match"}) {
        const auto rows = readLiability(name);
        ASSERT_EQ(rows.size(), 2u) << name;
        EXPECT_EQ(+rows[0].number, 1002) << name;
    }
    EXPECT_EQ(+readRegister()[1].amount, 200000 + 4500) << "less no deduction";
    EXPECT_EQ(NEWEDITYTD_P7NUMADDED, 0);
    // The log names the lines that went and the one that came.
    const std::string log = Log();
    for (const char* line : {"  (Removed \"Dental\")", "  (Removed \"Match\")", "  (Added \"Tips\" amount \"45.00\")"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

TEST_F(CheckOnTab, TheLaterOfTwoVacationRecordsOfTheDayIsShownAndSaved) {
    TheDefaults().prefFlags |= LongInt(1) << pfHoursAccumulator;
    // Records 1 and 3 fall on check 2's day, an hour apart, and record 2 on another day. Record 3
    // is the later, so it is the one to show and save.
    const VCHoursRec records[] = {{day_[1] + 3600, 100, 200}, {day_[0], 7, 8}, {day_[1] + 7200, 300, 400}};
    for (SmallInt id = 1; id <= 3; ++id)
        PutRes(std::string(kName) + ".RECS", kVCHoursType, id, records[id - 1], "VCHoursHndl");
    Show(2);
    EXPECT_EQ(NEWEDITYTD_VCRESID, 3);
    // This reference points into the handle's block, so it is used before the save and not after.
    VCHoursRec& shown = **TypedHandle<VCHoursRec>(GLOBALVARIABLES_CURRENTVACATION);
    EXPECT_EQ(+shown.accrued, 300);
    shown.used = 450;
    NEWEDITYTD_WRITETHEYTDS(2);

    const SmallInt ref = HOpenResFile(0, emp_, Str255(std::string(kName) + ".RECS"), fsRdPerm);
    ASSERT_GT(ref, 0);
    // Copies the record out, because a resource's handle goes when its file is closed. An id that
    // is not there gives a zeroed record.
    auto stored = [](SmallInt id) {
        VCHoursRec r{};
        Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kVCHoursType, id, Str255("VCHoursHndl"));
        if (h) std::memcpy(&r, *h, sizeof r);
        return r;
    };
    const VCHoursRec third = stored(3), first = stored(1);
    EXPECT_EQ(+third.used, 450);
    // Record 3 was stored two hours into the day; the save sets its date to the check's own.
    EXPECT_EQ(+third.postingDate, +day_[1]);
    EXPECT_EQ(+first.used, 200);
    // Still three records: the edit went into the existing one. The file is then closed before the
    // next load and save.
    EXPECT_EQ(Count1Resources(kVCHoursType), 3);
    CloseResFile(ref);
    // A check without a record of its day gets a new one.
    Show(3);
    // -1 stands for no record of that day; the save then adds one and keeps its new id, 4, the
    // next after the three stored.
    EXPECT_EQ(NEWEDITYTD_VCRESID, -1);
    NEWEDITYTD_WRITETHEYTDS(3);
    EXPECT_EQ(NEWEDITYTD_VCRESID, 4);
}

// The registers follow a check that changed, came or went: its check-register
// entry (found by number, date and payee) and its liability rows.
TEST_F(CheckOnTab, TheRegistersFollowEachKindOfChange) {
    const std::string registerBytes = rawBytes("Check Register"), dentalBytes = rawBytes("Dental");
    const auto stored = spu::ReadPayHistory(Str255(kName), emp_)[1];
    const ney::RegisteredCheck check2{1002, day_[1], stored.rows};
    // Builds a variant of check 2 with the same pay, so that only number, date and dental amount
    // differ and the net is 200000 less the dental amount.
    auto with = [&](LongInt number, LongWord date, LongInt dental) {
        ney::RegisteredCheck c{number, date, stored.rows};
        c.rows[1].amount = dental;
        return c;
    };
    // An hour past the last check, so an entry moved to this date must land after check 1003.
    const LongWord later = day_[2] + 3600;
    struct Case {
        const char* what;
        // An empty before means the check is new, an empty after that it was taken out. When taken
        // out, its register entry stays and is marked void, while its liability row goes.
        std::optional<ney::RegisteredCheck> before, after;
        std::size_t entries;   // entries of the register afterwards
        // With 0 the entry is not looked at: a dental amount of 200000 uses up all the pay, so no
        // entry is added for a net of nothing, though the liability row still is.
        LongInt number;        // the check's entry: its number (0: none expected)
        LongInt flags, amount;
        std::size_t at;        // its place
        std::size_t dentalRows;
    } cases[] = {
        {"a new amount", check2, with(1002, day_[1], 16000), 4, 1002, kPaperPaycheckFlags, 200000 - 16000, 2, 3},
        {"made a direct deposit", check2, with(-111, day_[1], 15301), 4, -111, kDirectDepositPaycheckFlags,
         200000 - 15301, 2, 3},
        {"dated later", check2, with(1002, later, 15301), 4, 1002, kPaperPaycheckFlags, 200000 - 15301, 3, 3},
        {"taken out", check2, std::nullopt, 4, 1002, kPaperPaycheckFlags | (1 << kRegFlagVoid), 200000 - 15301, 2, 2},
        {"a new check", std::nullopt, with(2002, later, 900), 5, 2002, kPaperPaycheckFlags, 200000 - 900, 4, 4},
        {"no entry, nothing paid", with(2002, later, 0), with(2002, later, 200000), 4, 0, 0, 0, 0, 4},
        {"no entry, paid", with(2002, later, 0), with(2002, later, 900), 5, 2002, kPaperPaycheckFlags,
         200000 - 900, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both registers go back to their first bytes, so no case builds on the one before.
        writeRaw("Check Register", kRegisterFileType, registerBytes);
        writeRaw("Dental", kLiabilityRegisterFileType, dentalBytes);
        ASSERT_EQ(ney::FollowInRegisters(c.before, c.after, Str255("Ed Poe")), noErr);
        const auto entries = readRegister();
        ASSERT_EQ(entries.size(), c.entries);
        EXPECT_TRUE(ledgertest::CheckBalancesHold(entries));
        for (std::size_t i = 1; i < entries.size(); ++i) EXPECT_LE(+entries[i - 1].date, +entries[i].date);
        if (c.number != 0) {
            EXPECT_EQ(+entries[c.at].number, c.number);
            EXPECT_EQ(+entries[c.at].flags, c.flags);
            EXPECT_EQ(+entries[c.at].amount, c.amount);
            EXPECT_EQ(Str255(entries[c.at].payee).utf8(), "Ed Poe");
        }
        const auto dental = readLiability("Dental");
        ASSERT_EQ(dental.size(), c.dentalRows);
        // Recomputes the running balance from the amounts, so a row added, changed or removed
        // without updating those after it is caught.
        LongInt balance = 0;
        for (const LiabilityRegister& r : dental) {
            balance += r.amount;
            EXPECT_EQ(+r.balance, balance);
        }
        // A check that was taken out or has no dental amount has no row to look for; the row count
        // above covers those cases.
        if (c.after && c.after->rows[1].amount != 0) {
            const bool found = std::any_of(dental.begin(), dental.end(), [&](const LiabilityRegister& r) {
                return r.number == c.after->number && r.date == c.after->date && r.amount == c.after->rows[1].amount;
            });
            EXPECT_TRUE(found);
        }
    }
}

// Files other than the log that differ between two snapshots.
std::vector<std::string> Unlogged(const std::vector<std::string>& changed) {
    std::vector<std::string> out;
    for (const std::string& path : changed)
        if (path.find("Payroll Log") == std::string::npos) out.push_back(path);
    return out;
}

TEST_F(CheckOnTab, AMissingCheckIsToldOnLoadAndOnSave) {
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    user.alertButton(1);
    Show(9);
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_EQ(user.lastAlert()->texts.front(), "Couldn't load the index.  This file may be corrupt.");
    EXPECT_EQ(GLOBALVARIABLES_FIRSTYTD, nullptr);

    Show(2);
    const auto before = Files();
    Line(ytdDeduction, kDental)->rec.amount = 16000;
    GLOBALVARIABLES_PROCESSDIRTY = true;
    user.alertButton(1);
    // There is no check 9, so the save of the edits on screen must fail, and the raised flag must
    // stay up because they are still unsaved.
    NEWEDITYTD_WRITETHEYTDS(9);
    // The scripted answer was used up, so the alert did appear.
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(user.lastAlert()->texts.front(), "Error in saving file.");
    EXPECT_TRUE(Unlogged(Differences(before, Files())).empty());
    EXPECT_TRUE(GLOBALVARIABLES_PROCESSDIRTY);
    EXPECT_NE(Log().find("(Not saved: error"), std::string::npos) << Log();
}

TEST_F(CheckOnTab, ARegisterThatCannotFollowUndoesTheSaveAndACopyPostsNothing) {
    // A register cut short in its last row cannot be changed.
    writeRaw("Dental", kLiabilityRegisterFileType, rawBytes("Dental") + "x");
    struct Case {
        const char* what;
        void (*action)();
        const char* logged;
    } cases[] = {
        {"saving", [] { NEWEDITYTD_WRITETHEYTDS(2); }, "(Not saved: the registers could not follow"},
    };
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show(2);
        // Taken after the register was damaged, so the damaged bytes count as the starting state
        // and the pay history must come back to what it was here.
        const auto before = Files();
        Line(ytdDeduction, kDental)->rec.amount = 16000;
        GLOBALVARIABLES_PROCESSDIRTY = true;
        user.alertButton(1);
        c.action();
        EXPECT_TRUE(user.finished());
        ASSERT_NE(user.lastAlert(), nullptr);
        EXPECT_EQ(user.lastAlert()->alertID, 1045);
        const auto changed = Unlogged(Differences(before, Files()));
        EXPECT_TRUE(changed.empty()) << ::testing::PrintToString(changed);
        EXPECT_TRUE(GLOBALVARIABLES_PROCESSDIRTY);
        EXPECT_EQ(+Line(ytdDeduction, kDental)->rec.amount, 16000) << "the edit stays on screen";
        EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
        user.clear();
    }
    // A copy posts nothing, so a damaged register does not stop it and stays as it is.
    Show(2);
    const auto registerBefore = rawBytes("Dental");
    user.alertButton(1);
    NEWEDITYTD_DUPLICATEPERIOD();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(user.lastAlert()->texts.front(), "New record added!  You are still editing the original one.");
    EXPECT_EQ(rawBytes("Dental"), registerBefore);
    // The copy is a fourth check in the pay history, even though the Dental register cannot be
    // changed.
    EXPECT_EQ(spu::ReadPayHistory(Str255(kName), emp_).size(), 4u);
}

}  // namespace
