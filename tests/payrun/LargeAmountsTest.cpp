// Money at the size of a company of a few hundred employees and of one very
// well paid employee: year-to-date figures and register balances past
// 21,474,836.47 are kept whole, and a check whose totals a pay history
// cannot hold is refused before anything of it is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "company/NewTypes.h"
#include "items/BitChecker.h"
#include "layout/TemplateFiles.h"
#include "ledgers/LiabilityRegs.h"
#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/RegisterFiles.h"
#include "ledgers/V9Registers.h"
#include "payrun/PrintQueueUnit.h"
#include "payrun/QueueUtils.h"
#include "payrun/SetPrintUnit.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/platform/PdfProbe.h"
#include "tests/support/FileTree.h"
#include "ui/Utilities.h"

namespace {

using namespace payruntest;
namespace fs = std::filesystem;

constexpr const char* kCarter = "Carter, James";
const char* const kSamples[] = {"Carter, James", "Lopez, Maria", "Shah, Priya"};

class LargeAmounts : public SampleCompany {
protected:
    static LongInt employees() { return GLOBALVARIABLES_ALTVREFS[1]; }
    filetree::Files files() const { return filetree::Below(home()); }

    // The loaded employee's Medicare deduction.
    static RecInMemHndl medicareItem() {
        for (RecInMemHndl h = GLOBALVARIABLES_FIRSTWITHHOLDING; h; h = (**h).next)
            if (BITCHECKER_DEDISMEDICARE((**h).rec.typeWord)) return h;
        return nullptr;
    }
    // The check's line of a kind and item.
    static YTDRecInMemHndl lineOf(SmallInt kind, SmallInt item) {
        for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next)
            if ((**h).rec.kind == kind && (**h).rec.item == item) return h;
        return nullptr;
    }
    // The company grown to n employees as the benchmarks grow theirs: the
    // sample company's three employees copied under the names "Employee,
    // 0001" … (each k-th a copy of sample (k - 1) mod 3); their names.
    static std::vector<std::string> copyEmployees(int n) {
        std::vector<std::string> names;
        for (int k = 1; k <= n; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "Employee, %04d", k);
            names.push_back(name);
            copyEmployee(kSamples[(k - 1) % 3], name);
        }
        return names;
    }
    // The date of the year's pay run `run` (from 0): every other Friday from 2 January 2026.
    static LongWord runDate(int run) {
        return LongWord(platform::MacSeconds(2026, 1, 2, 1, 1, 1) + int64_t(run) * 14 * 86400);
    }
    // The last alert's texts.
    std::string told() {
        std::string text;
        if (user.lastAlert())
            for (const std::string& t : user.lastAlert()->texts) text += t;
        return text;
    }
    // A check-form field of the stub, filled as the check printer fills it.
    static std::string stubValue(SmallInt group, SmallInt kind, LongInt item) {
        auto f = reinterpret_cast<TemplateHndl>(NewHandleClear(sizeof(TemplateNode)));
        (**f).rec.group = group;
        (**f).rec.kind = kind;
        (**f).rec.itemNumber = item;
        (**f).rec.fontName = "Helvetica";
        (**f).rec.fontSize = 9;
        SETPRINTUNIT_GETTHEVAR(f);
        const std::string text = Str255((**f).rec.nameText).utf8();
        DisposeHandle(reinterpret_cast<Handle>(f));
        return text;
    }
};

// An employee whose wages of the year pass 21,474,836.47 (two earlier checks
// of 15,000,000.00 in the pay history): the year-to-date wages and gross are
// summed in 64 bits when he is loaded, the tax tables get them whole, so the
// Additional Medicare 0.9 % is withheld on this check, and the stub's "Gross
// Pay YTD" shows the year's gross whole.
TEST_F(LargeAmounts, YearToDateFiguresPastThirtyTwoBitsStayWhole) {
    setSalary(kCarter, 100000.0, kPayBiweekly);
    openEmployeeFile(kCarter);
    const RecInMemHndl medicare = medicareItem();
    ASSERT_NE(medicare, nullptr);
    ASSERT_GT((**medicare).rec.taxItemID, 0) << "the tax tables work out Medicare";
    const SmallInt medicareIndex = (**medicare).rec.itemIndex;
    const LongInt medicareType = (**medicare).rec.typeWord;
    const int64_t wagesBefore = (**medicare).ytdWages, grossBefore = NEWTYPES_YTDGROSS;
    DISKUTILS_NEWCLOSEFILE();

    constexpr LongInt kBig = 1500000000;  // 15,000,000.00 a check
    for (LongWord date : {LongWord(platform::MacSeconds(2026, 6, 5, 1, 1, 1)),
                          LongWord(platform::MacSeconds(2026, 9, 4, 1, 1, 1))}) {
        YTDRecord regular{};
        regular.kind = ytdGeneral;
        regular.item = ytdCodeRegular;
        regular.amount = kBig;
        YTDRecord tax{};
        tax.kind = ytdDeduction;
        tax.item = medicareIndex;
        tax.amount = 21750000;
        tax.rate = kBig;  // the wages it was computed on
        tax.typeWord = medicareType;
        std::vector<YTDRecord> rows = {regular, tax};
        YTDIndexRec index{};
        index.postingDate = index.otherDate = date;
        index.checkNumber = date % 1000 + 500;
        SmallInt id = 0;
        ASSERT_EQ(setprintunit::AppendPostedCheck(Str255(kCarter), employees(), rows, index, id), noErr);
    }

    open(kCarter);
    ASSERT_FALSE(HasFatalFailure());
    const RecInMemHndl loaded = medicareItem();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ((**loaded).ytdWages, wagesBefore + 2 * int64_t(kBig));
    EXPECT_EQ(NEWTYPES_YTDGROSS, grossBefore + 2 * int64_t(kBig));

    // Medicare on this check: 1.45 % and, past 200,000.00 of the year, 0.9 % more.
    const YTDRecInMemHndl line = lineOf(ytdDeduction, medicareIndex);
    ASSERT_NE(line, nullptr);
    const double wages = (**line).rec.rate / 100.0;
    ASSERT_GT(wages, 3000.0);
    EXPECT_NEAR((**line).rec.amount, std::round(wages * 2.35), 1.0)
        << "the Additional Medicare is withheld on wages " << wages;

    // The stub's gross pay of the year.
    EXPECT_EQ(stubValue(4, kTemplateYTD, 6),
              utilities::MoneyText(NEWTYPES_YTDGROSS + SETPRINTUNIT_GROSSPAY).utf8());
    EXPECT_GT(NEWTYPES_YTDGROSS + SETPRINTUNIT_GROSSPAY, int64_t(INT32_MAX));
}

// One check whose lines add to more than 21,474,836.47 (21,000,000.00 of
// salary and a bonus of 2,147,483.64): the person is told, with the limit,
// and nothing of it is queued or posted. A check just under the limit is
// taxed in full.
TEST_F(LargeAmounts, ACheckAPayHistoryCannotHoldIsRefusedWithTheLimit) {
    setSalary(kCarter, 21000000.0, kPayAnnually);
    open(kCarter);
    ASSERT_FALSE(HasFatalFailure());
    // Under the limit: every tax of the check is worked out on its wages.
    ASSERT_GE(SETPRINTUNIT_GROSSPAY, 2100000000);
    const YTDRecInMemHndl medicareLine = lineOf(ytdDeduction, (**medicareItem()).rec.itemIndex);
    ASSERT_NE(medicareLine, nullptr);
    EXPECT_GE((**medicareLine).rec.rate, 2100000000) << "Medicare is worked out on the whole check";
    EXPECT_GT((**medicareLine).rec.amount, 30000000);

    // The bonus takes the check past what a pay history holds.
    YTDRecInMemHndl regular = lineOf(ytdGeneral, ytdCodeRegular);
    ASSERT_NE(regular, nullptr);
    (**regular).rec.amount2 = 214748364;
    const auto before = files();
    const std::size_t posted = history(kCarter).size();
    for (const char* what : {"queue", "post"}) {
        SCOPED_TRACE(what);
        user.clear();
        user.alertButton(1);
        const bool went = std::string(what) == "queue" ? QUEUEUTILS_ADDTOQUEUE() : SETPRINTUNIT_POSTCHECK();
        EXPECT_FALSE(went);
        EXPECT_TRUE(user.finished());
        EXPECT_NE(told().find("more than a pay history can hold on one check (21,474,836.47)"), std::string::npos)
            << told();
        EXPECT_NE(told().find("gross pay of 23,"), std::string::npos) << told();
        EXPECT_EQ(history(kCarter).size(), posted);
        EXPECT_EQ(filetree::Differences(files(), before), std::vector<std::string>{}) << "nothing is written";
    }
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1001);
}

// A salary read from the employee's record that comes to more than one
// check holds (25,000,000.00 a year, paid once) is worked out whole: the
// regular line keeps what was earned, and the check is refused by the queue
// and by posting with the gross pay earned named, never cut to
// 21,474,836.47 and posted. With a bonus beside it the refusal names the
// sum of both, whole. No tax is figured on the check: its wages are past
// what its lines hold.
TEST_F(LargeAmounts, ALineBeyondWhatACheckHoldsIsRefusedNamingWhatWasEarned) {
    setSalary(kCarter, 25000000.0, kPayAnnually);
    open(kCarter);
    ASSERT_FALSE(HasFatalFailure());
    YTDRecInMemHndl regular = lineOf(ytdGeneral, ytdCodeRegular);
    ASSERT_NE(regular, nullptr);
    EXPECT_EQ(LineAmount(**regular, LineField::amount), 2500000000LL);
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next)
        EXPECT_TRUE((**h).rec.kind != ytdDeduction && (**h).rec.kind != ytdEmployer)
            << Str255((**h).title).utf8() << " figured on wages of " << (**h).rec.rate;
    const auto before = files();
    const std::size_t posted = history(kCarter).size();
    for (const bool bonus : {false, true}) {
        if (bonus) SetLineAmount(**regular, LineField::amount2, 350000000);  // 3,500,000.00 more
        for (const char* what : {"queue", "post"}) {
            SCOPED_TRACE(std::string(what) + (bonus ? " with the bonus" : ""));
            user.clear();
            user.alertButton(1);
            const bool went = std::string(what) == "queue" ? QUEUEUTILS_ADDTOQUEUE() : SETPRINTUNIT_POSTCHECK();
            EXPECT_FALSE(went);
            EXPECT_TRUE(user.finished());
            EXPECT_NE(told().find(bonus ? "gross pay of 28,500,000.00" : "gross pay of 25,000,000.00"),
                      std::string::npos)
                << told();
            EXPECT_EQ(history(kCarter).size(), posted);
            EXPECT_EQ(filetree::Differences(files(), before), std::vector<std::string>{}) << "nothing is written";
        }
    }
    // A line beyond the limit is refused though the check's totals are within it.
    SetLineAmount(**regular, LineField::amount2, -1000000000);  // 10,000,000.00 back
    user.clear();
    user.alertButton(1);
    EXPECT_FALSE(QUEUEUTILS_ADDTOQUEUE());
    EXPECT_NE(told().find("has a line \"" + Str255((**regular).title).utf8() + "\" of 25,000,000.00, more than"),
              std::string::npos)
        << told();
    EXPECT_EQ(filetree::Differences(files(), before), std::vector<std::string>{});
}

// A company of 300 employees at 100,000.00 a year, paid every two weeks
// from a check register opened at 0.00, generated as the benchmarks make
// theirs: the sample company's three employees copied under the names
// "Employee, 0001" … "Employee, 0300". The year's earlier pay runs are
// entries of the register (each check its employee's net pay), up to the
// last run that keeps the balance within 32 bits; the next pay run is posted
// whole, check by check, taking the balance past -21,474,836.48; the year's
// last runs follow as entries. Every check is in the register, every running
// balance is the sum of the entries before it, and the window shows the
// year's balance.
TEST_F(LargeAmounts, AYearOfPayRunsOfThreeHundredEmployeesPostsWhole) {
    constexpr int kEmployees = 300, kRuns = 26;
    for (const char* sample : kSamples) setSalary(sample, 100000.0, kPayBiweekly);
    ASSERT_FALSE(HasFatalFailure());
    // Each sample's net pay on a check of the year.
    std::vector<LongInt> nets;
    for (const char* sample : kSamples) {
        open(sample);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(SETPRINTUNIT_GROSSPAY, 384615) << sample;
        nets.push_back(SETPRINTUNIT_NETPAY);
    }
    DISKUTILS_NEWCLOSEFILE();
    const std::vector<std::string> names = copyEmployees(kEmployees);
    int64_t runTotal = 0;
    for (int k = 0; k < kEmployees; ++k) runTotal += nets[std::size_t(k % 3)];
    // The runs before the one posted keep the balance within 32 bits.
    const int posted = int(int64_t(2147483648) / runTotal);
    ASSERT_GT(posted, 0);
    ASSERT_LT(posted, kRuns);
    // Generated runs from..to-1 added to the register (through its own routine).
    const auto addRuns = [&](int from, int to) {
        return newutils::ChangeCurrentRegister([&](std::vector<V9Register>& entries) -> LongInt {
            const std::size_t first = entries.size();
            for (int run = from; run < to; ++run)
                for (int k = 0; k < kEmployees; ++k) {
                    V9Register e{};
                    e.number = 100000 + run * kEmployees + k;
                    e.date = runDate(run);
                    e.flags = kPaperPaycheckFlags;
                    e.amount = nets[std::size_t(k % 3)];
                    e.payee = PStr<40>(names[std::size_t(k)]);
                    entries.push_back(e);
                }
            return LongInt(first);
        });
    };
    // The register: its opening balance of 0.00 and the runs before the posted one.
    ASSERT_EQ(newutils::ChangeCurrentRegister([](std::vector<V9Register>& entries) -> LongInt {
                  V9Register opening{};
                  opening.date = LongWord(platform::MacSeconds(2026, 1, 1, 1, 1, 1));
                  opening.flags = kOpeningBalanceFlags;
                  opening.payee = PStr<40>("Opening Balance");
                  entries.assign(1, opening);
                  return 0;
              }),
              noErr);
    ASSERT_EQ(addRuns(0, posted), noErr) << "the year's first runs";

    // The pay run, every check calculated and posted as the pay run does.
    GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = runDate(posted);
    user.clear();
    int postedChecks = 0;
    for (const std::string& name : names) {
        open(name.c_str());
        ASSERT_FALSE(HasFatalFailure());
        if (SETPRINTUNIT_POSTCHECK()) ++postedChecks;
        else ADD_FAILURE() << name << " was not posted: " << told();
    }
    DISKUTILS_NEWCLOSEFILE();
    EXPECT_EQ(postedChecks, kEmployees);
    EXPECT_TRUE(user.finished()) << "nobody is asked or told anything";
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1001 + kEmployees);
    ASSERT_EQ(addRuns(posted + 1, kRuns), noErr) << "the year's last runs";

    // Every check of the year, and every balance the sum of the entries before it.
    const std::vector<V9Register> entries = registerEntries();
    ASSERT_EQ(entries.size(), std::size_t(1 + kEmployees * kRuns));
    int64_t balance = 0;
    int realChecks = 0;
    int64_t postedTotal = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const V9Register& e = entries[i];
        if (i > 0) {
            EXPECT_FALSE(CARBONSUPPORT_BTST(e.flags, kRegFlagDeposit));
            balance -= e.amount;
        }
        if (e.date == runDate(posted)) {
            ++realChecks;
            postedTotal += e.amount;
        }
        if (newutils::RunningBalance(e) != balance) {
            ADD_FAILURE() << "entry " << i << " has the balance " << newutils::RunningBalance(e) << ", not " << balance;
            break;
        }
    }
    EXPECT_EQ(realChecks, kEmployees);
    EXPECT_EQ(postedTotal, runTotal) << "each posted check is its employee's net pay";
    EXPECT_EQ(balance, -int64_t(kRuns) * runTotal);
    EXPECT_LT(balance, int64_t(INT32_MIN));
    V9REGISTERS_CREATESCRATCHREGISTER();
    EXPECT_EQ(RECONCILER_MAINFULLBALANCE, balance);
}

// The same company at 500,000.00 a year: the federal income tax it
// withholds in a year passes 21,474,836.47 in its liability register. The
// year's pay runs are rows of the register (each check its sample's
// withholding, as posting writes them) but for twelve checks of the run that
// takes what is owed past 21,474,836.47, which are calculated and posted as
// the pay run posts them, each whole and without a word to the person.
// Every running balance is the sum of the rows up to it, and the register's
// balance is the year's withholding.
TEST_F(LargeAmounts, AYearOfLiabilitiesPastThirtyTwoBitsIsPostedWhole) {
    constexpr int kEmployees = 300, kRuns = 26, kPosted = 12;
    for (const char* sample : kSamples) setSalary(sample, 500000.0, kPayBiweekly);
    ASSERT_FALSE(HasFatalFailure());
    LIABILITYREGS_DOWNLOADLIABREGS();
    const Str255 federal("Federal Income Tax");
    std::optional<RegisterConfig> config;
    for (RegisterConfigHndl node = GLOBALVARIABLES_FIRSTLIABREGISTER; node; node = (**node).next)
        if (Str255((**node).rec.name) == federal) config = (**node).rec;
    ASSERT_TRUE(config) << "the sample company owes its federal income tax in a register";
    // Each sample's withholding on a check of the year (none: no row).
    std::vector<LongInt> withheld;
    for (const char* sample : kSamples) {
        open(sample);
        ASSERT_FALSE(HasFatalFailure());
        const YTDRecInMemHndl line = lineOf(config->kind, config->item);
        withheld.push_back(line ? (**line).rec.amount : 0);
    }
    DISKUTILS_NEWCLOSEFILE();
    ASSERT_GT(withheld[0] + withheld[1] + withheld[2], 0);
    const std::vector<std::string> names = copyEmployees(kEmployees);
    // The checks of the year in order (run, employee), and the first twelve
    // of one run after which the register owes more than 21,474,836.47.
    int64_t owed = 0;
    int crossing = -1;
    for (int i = 0; i < kRuns * kEmployees && crossing < 0; ++i) {
        owed += withheld[std::size_t(i % kEmployees % 3)];
        if (owed > int64_t(INT32_MAX)) crossing = i;
    }
    ASSERT_GE(crossing, 0) << "the year's withholding passes 21,474,836.47";
    const int run = crossing / kEmployees;
    const int firstPosted = std::max(run * kEmployees, crossing - kPosted + 1);
    ASSERT_LT(run, kRuns - 1);
    ASSERT_LE(firstPosted % kEmployees + kPosted, kEmployees);
    const std::size_t before = liabilityregs::RowsOf(federal).size();
    // The checks from..to-1 of the year added to the register as rows, their
    // balances worked out by its own routine.
    const auto addChecks = [&](int from, int to) {
        SmallInt ref = 0;
        bool own = false;
        OSErr err = ledgerfiles::OpenShared(federal, liabilityregs::RegistersFolder(), ref, own);
        if (err != noErr) return err;
        std::vector<LiabilityRegister> rows;
        bool damaged = false;
        err = liabilityregs::ReadRows(ref, rows, damaged);
        const std::size_t first = rows.size();
        for (int i = from; i < to; ++i) {
            const int k = i % kEmployees;
            if (withheld[std::size_t(k % 3)] == 0) continue;
            LiabilityRegister row{};
            row.number = 100000 + i;
            row.date = runDate(i / kEmployees);
            row.amount = withheld[std::size_t(k % 3)];
            row.description = PStr<40>(names[std::size_t(k)]);
            rows.push_back(row);
        }
        if (err == noErr && (damaged || !liabilityregs::Rebalance(rows, first))) err = paramErr;
        if (err == noErr) err = ledgerfiles::WriteTail(ref, "LiabilityRegister", rows, first);
        const OSErr closed = ledgerfiles::CloseShared(ref, own);
        return err != noErr ? err : closed;
    };
    ASSERT_EQ(addChecks(0, firstPosted), noErr) << "the year's checks before";

    // Twelve checks of the pay run, calculated and posted as the pay run does.
    GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = runDate(run);
    user.clear();
    int postedChecks = 0;
    int64_t postedWithheld = 0;
    for (int i = firstPosted; i < firstPosted + kPosted; ++i) {
        const std::string& name = names[std::size_t(i % kEmployees)];
        open(name.c_str());
        ASSERT_FALSE(HasFatalFailure());
        postedWithheld += withheld[std::size_t(i % kEmployees % 3)];
        if (SETPRINTUNIT_POSTCHECK()) {
            ++postedChecks;
        } else {
            ADD_FAILURE() << name << " was not posted: " << told();
            break;
        }
    }
    DISKUTILS_NEWCLOSEFILE();
    EXPECT_EQ(postedChecks, kPosted);
    EXPECT_TRUE(user.finished()) << "nobody is asked or told anything";
    ASSERT_EQ(addChecks(firstPosted + kPosted, kRuns * kEmployees), noErr) << "the year's checks after";

    // Every row of the year, and every balance the sum of the rows up to it.
    const std::vector<LiabilityRegister> rows = liabilityregs::RowsOf(federal);
    int64_t balance = 0;
    int64_t postedTotal = 0;
    std::size_t yearRows = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const LiabilityRegister& r = rows[i];
        balance += liabilityregs::IsPayment(r) ? -int64_t(r.amount) : int64_t(r.amount);
        if (i >= before) ++yearRows;
        if (i >= before && r.number < 100000) postedTotal += r.amount;
        if (liabilityregs::Balance(r) != balance) {
            ADD_FAILURE() << "row " << i << " has the balance " << liabilityregs::Balance(r) << ", not " << balance;
            break;
        }
    }
    int expectedRows = 0;
    for (int i = 0; i < kRuns * kEmployees; ++i) expectedRows += withheld[std::size_t(i % kEmployees % 3)] != 0;
    EXPECT_EQ(yearRows, std::size_t(expectedRows));
    EXPECT_EQ(postedTotal, postedWithheld) << "each posted check owes its employee's withholding";
    EXPECT_GT(balance, int64_t(INT32_MAX));
    EXPECT_EQ(LIABILITYREGS_GETLIABBALANCE(federal), balance);
    DisposeLiabilityRegisterList();
}

// The same employee's check queued and printed from the queue: the queue
// entry keeps 32-bit copies of his year-to-date figures, and the stub
// printed from it shows his gross pay and regular pay of the year whole, as
// printing the check at once does (the figures taken whole from his pay
// history).
TEST_F(LargeAmounts, AQueuedCheckPrintsYearToDateFiguresPastThirtyTwoBitsWhole) {
    setSalary(kCarter, 100000.0, kPayBiweekly);
    ASSERT_FALSE(HasFatalFailure());
    constexpr LongInt kBig = 1500000000;  // 15,000,000.00 a check
    for (LongWord date : {LongWord(platform::MacSeconds(2026, 6, 5, 1, 1, 1)),
                          LongWord(platform::MacSeconds(2026, 9, 4, 1, 1, 1))}) {
        YTDRecord regular{};
        regular.kind = ytdGeneral;
        regular.item = ytdCodeRegular;
        regular.amount = kBig;
        std::vector<YTDRecord> rows = {regular};
        YTDIndexRec index{};
        index.postingDate = index.otherDate = date;
        index.checkNumber = date % 1000 + 500;
        SmallInt id = 0;
        ASSERT_EQ(setprintunit::AppendPostedCheck(Str255(kCarter), employees(), rows, index, id), noErr);
    }
    open(kCarter);
    ASSERT_FALSE(HasFatalFailure());
    const int64_t grossOfYear = NEWTYPES_YTDGROSS + SETPRINTUNIT_GROSSPAY;
    const int64_t regularOfYear = NEWTYPES_GENYTD + SETPRINTUNIT_GROSSPAY;
    ASSERT_GT(grossOfYear, int64_t(INT32_MAX));
    const YTDRecInMemHndl regular = lineOf(ytdGeneral, ytdCodeRegular);
    ASSERT_NE(regular, nullptr);
    const int64_t regularLineYTD = (**regular).ytdAmount;
    ASSERT_GT(regularLineYTD, int64_t(INT32_MAX));
    user.clear();
    ASSERT_TRUE(QUEUEUTILS_ADDTOQUEUE());
    const auto queued = queueutils::ReadQueue(employees());
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].entry.ytdGross, LongInt(uint32_t(uint64_t(NEWTYPES_YTDGROSS)))) << "the entry keeps 32 bits";
    DISKUTILS_NEWCLOSEFILE();

    // What printing from the queue works with, and what it prints.
    const printqueue::YearFigures year = printqueue::YearFiguresOfPayHistory(Str255(kCarter), employees());
    EXPECT_EQ(queueutils::WholeYearFigure(queued[0].entry.ytdGross, year.totals[0]), grossOfYear - SETPRINTUNIT_GROSSPAY);
    EXPECT_TRUE(PRINTQUEUEUNIT_PRINTAQUEUEENTRY(queued[0].id, false, false, false, true, false));
    EXPECT_TRUE(user.finished());
    const auto text = pdfprobe::Text(platform::LastPrintedPDF());
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find(utilities::MoneyText(regularOfYear).utf8()), std::string::npos) << *text;
    EXPECT_NE(text->find(utilities::MoneyText(grossOfYear).utf8()), std::string::npos) << *text;
    EXPECT_EQ(history(kCarter).size(), 3u) << "printed and posted";
}

}  // namespace
