// Posting a calculated check: every file that follows a check after one
// posting, checks of the same date replaced or added, direct deposits, and a
// failure at any write of the posting leaving every file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/InitUtils.h"
#include "benefits/FlexPlan.h"
#include "calc/CalcUtils.h"
#include "calc/JobCosting.h"
#include "calc/ProcessPayrollUnit.h"
#include "ledgers/LiabilityRegs.h"
#include "ledgers/NewUtilsRegisters.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dialogs.h"
#include "platform/Platform.h"
#include "platform/Seal.h"
#include "platform/ScriptedUser.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/ledgers/LedgerFixture.h"
#include "tests/support/FileTree.h"
#include "tests/support/Packed.h"

namespace {

namespace fs = std::filesystem;
using namespace employeetest;
using ledgertest::Day;

constexpr LongInt kOpening = 100000000;  // 1,000,000.00 in the register

class Posting : public ledgertest::LedgerFixtureOf<EmployeeFixture> {
protected:
    platform::ScriptedUser& user = platform::ScriptedUser::Get();

    void SetUp() override {
        LedgerFixtureOf<EmployeeFixture>::SetUp();
        WriteItems(kItemIncome, {"Salary"});
        WriteItems(kItemDeduction, {"Federal", "Dues", "Advance"});
        WriteItems(kItemEmployer, {"Match"});
        OtherRecord advance = Setting(kItemDeduction, 2, 50.0, Bit(dtAdvance));
        advance.limitOrFactor = 300.0;  // the advance outstanding
        WriteEmployee("Doe, Jane", Employee("Jane Doe", 2000.0, kPayBiweekly, false),
                      {Setting(kItemDeduction, 0, 10.0, Bit(dtFederal), Bit(11)),
                       Setting(kItemDeduction, 1, 25.0, Bit(dtMisc)), advance,
                       Setting(kItemEmployer, 0, 3.0, Bit(ctPension), Bit(11))});
        WriteRecs("Doe, Jane", {});  // saving a new employee makes the empty pay history
        postingRegisters(kOpening);
        load();
    }
    void load() {
        DISKUTILS_NEWCLOSEFILE();
        DISKUTILS_NEWOPENFILE(false, SpecOf("Doe, Jane"));
        ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);
        DISKUTILS_CHECKEDREWRITE = true;  // the rewrite question of the calculation is not asked here
        PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
    }

    // Posts the loaded check, which must be refused with one message and
    // nothing written: the message's whole text.
    std::string refusedPosting() {
        const auto before = files();
        user.clear();
        user.alertButton(1);  // the message
        EXPECT_FALSE(SETPRINTUNIT_POSTCHECK());
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(differences(files(), before), std::vector<std::string>{});
        if (!user.lastAlert()) {
            ADD_FAILURE() << "no message";
            return "";
        }
        std::string told;
        for (const std::string& t : user.lastAlert()->texts) told += t;
        return told;
    }

    // The outstanding advance stored in the employee's setting of item 2.
    double advanceInFile() {
        SmallInt ref = 0;
        if (HOpenDF(0, emp_, "Doe, Jane", fsRdPerm, &ref) != noErr) return -1;
        double limit = -1;
        for (LongInt at = kNewRecordSize;; at += kOtherRecordSize) {
            OtherRecord o{};
            LongInt count = sizeof o;
            if (SetFPos(ref, fsFromStart, at) != noErr || PAYROLLVARIABLES_ADJREAD(ref, &count, &o, "OtherRecord") != noErr)
                break;
            if (o.kind == kItemDeduction && o.itemIndex == 2) limit = o.limitOrFactor;
        }
        FSClose(ref);
        return limit;
    }
    // Every file below the scratch home (scratch copies left out), with its bytes.
    std::map<std::string, std::string> files() {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(home())) {
            if (!e.is_regular_file()) continue;
            if (e.path().filename().string().rfind("._._", 0) == 0) continue;
            std::ifstream in(e.path(), std::ios::binary);
            out[e.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return out;
    }
    // The files that differ between two listings (missing, added or changed).
    static std::vector<std::string> differences(const std::map<std::string, std::string>& a,
                                                const std::map<std::string, std::string>& b) {
        return filetree::Differences(a, b);
    }
    void putBack(const std::map<std::string, std::string>& saved) {
        for (const auto& [path, bytes] : files())
            if (!saved.count(path)) fs::remove(path);
        for (const auto& [path, bytes] : saved) std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
};

TEST_F(Posting, OneCheckReachesEveryFileInOrder) {
    const LongInt net = SETPRINTUNIT_NETPAY;
    ASSERT_EQ(net, 200000 - 20000 - 2500 - 5000);
    ASSERT_TRUE(SETPRINTUNIT_POSTCHECK());
    EXPECT_TRUE(user.finished());
    // The pay history: one check numbered 1001 of 13 March.
    const std::vector<setprintunit::PostedCheck> history = setprintunit::ReadPayHistory("Doe, Jane", emp_);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].id, 1);
    EXPECT_EQ(Packed(history[0].index.checkNumber), 1001);
    EXPECT_EQ(Packed(history[0].index.postingDate), Day(2026, 3, 13));
    LongInt federal = 0;
    for (const YTDRecord& row : history[0].rows)
        if (row.kind == ytdDeduction && row.item == 0) federal = row.amount;
    EXPECT_EQ(federal, 20000);
    // The liability registers follow their items.
    ASSERT_EQ(readLiability("Federal").size(), 1u);
    EXPECT_EQ(Packed(readLiability("Federal")[0].amount), 20000);
    EXPECT_EQ(Packed(readLiability("Match")[0].amount), 6000);
    // The check register: the check after the opening balance.
    const std::vector<V9Register> reg = readRegister();
    ASSERT_EQ(reg.size(), 2u);
    EXPECT_EQ(Packed(reg[1].number), 1001);
    EXPECT_EQ(Packed(reg[1].amount), net);
    EXPECT_EQ(Packed(reg[1].flags), kPaperPaycheckFlags);
    EXPECT_EQ(reg[1].payee.utf8(), "Jane Doe");
    // The advance repaid: 300.00 - 50.00, in the employee file and in memory.
    EXPECT_DOUBLE_EQ(advanceInFile(), 250.0);
    for (RecInMemHndl h = GLOBALVARIABLES_FIRSTWITHHOLDING; h; h = (**h).next) {
        if ((**h).rec.itemIndex == 2) {
            EXPECT_DOUBLE_EQ(Packed((**h).rec.limitOrFactor), 250.0);
        }
    }
    // The next check number, and the employee's totals.
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1002);
    EXPECT_TRUE(GLOBALVARIABLES_PRINTED);
    EXPECT_TRUE(FileExists("Payroll Log"));
}

// A Social Security line holds the tips it taxed in its hours beside the rest
// of its wages: the item's year-to-date wages, which the tax-table engine
// holds against the wage base, gather both, when the check is posted and
// when the employee is loaded again from the pay history.
TEST_F(Posting, TheYearToDateWagesOfSocialSecurityHoldTheTips) {
    YTDRecInMemHndl ss = nullptr;
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next)
        if ((**h).rec.kind == ytdDeduction && (**h).rec.item == 0) ss = h;
    ASSERT_NE(ss, nullptr);
    (**ss).rec.typeWord = Bit(dtSocialSecurity);
    (**ss).rec.rate = 150000;  // wages taxed besides the tips
    (**ss).rec.hours = 5000;   // 50.00 of tips taxed
    auto ytdWages = [] {
        for (RecInMemHndl h = GLOBALVARIABLES_FIRSTWITHHOLDING; h; h = (**h).next)
            if ((**h).rec.itemIndex == 0) return (**h).ytdWages;
        return int64_t(-1);
    };
    ASSERT_EQ(ytdWages(), 0);
    ASSERT_TRUE(SETPRINTUNIT_POSTCHECK());
    EXPECT_EQ(ytdWages(), 155000) << "posted";
    load();
    EXPECT_EQ(ytdWages(), 155000) << "loaded from the pay history";
    // Other lines gather their rate field alone.
    YTDRecord dues{};
    dues.kind = ytdDeduction;
    dues.typeWord = Bit(dtMisc);
    dues.rate = 70000;
    dues.hours = 300;
    EXPECT_EQ(diskutils::WagesOfRow(dues), 70000);
}

TEST_F(Posting, ADirectDepositIsNumberedMinus111AndTakesNoCheckNumber) {
    GLOBALVARIABLES_DIRECTDEPOSIT = true;
    ASSERT_TRUE(SETPRINTUNIT_POSTCHECK());
    EXPECT_EQ(Packed(setprintunit::ReadPayHistory("Doe, Jane", emp_)[0].index.checkNumber), kDirectDepositCheckNumber);
    const std::vector<V9Register> reg = readRegister();
    ASSERT_EQ(reg.size(), 2u);
    EXPECT_EQ(Packed(reg[1].number), kDirectDepositCheckNumber);
    EXPECT_EQ(Packed(reg[1].flags), kDirectDepositPaycheckFlags);
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1001);
    GLOBALVARIABLES_DIRECTDEPOSIT = false;
}

TEST_F(Posting, ACheckOfTheSameDateIsReplacedOrAdded) {
    ASSERT_TRUE(SETPRINTUNIT_POSTCHECK());
    // The same check again, with the same number: Replace.
    GLOBALVARIABLES_CHECKNUMBER = 1001;
    load();
    user.alertButton(1);
    ASSERT_TRUE(SETPRINTUNIT_POSTCHECK());
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(setprintunit::ReadPayHistory("Doe, Jane", emp_).size(), 1u);
    EXPECT_EQ(readRegister().size(), 2u) << "the entry takes the new amount; no second entry";
    EXPECT_EQ(Packed(readRegister()[1].amount), SETPRINTUNIT_NETPAY) << "the new net pay, in cents";
    EXPECT_EQ(readLiability("Federal").size(), 1u) << "the old check's liabilities are taken back";
    // Add: both stay.
    load();
    user.alertButton(2);
    ASSERT_TRUE(SETPRINTUNIT_POSTCHECK());
    EXPECT_EQ(setprintunit::ReadPayHistory("Doe, Jane", emp_).size(), 2u);
    EXPECT_EQ(readRegister().size(), 3u);
    EXPECT_EQ(readLiability("Federal").size(), 2u);
    // Cancel: nothing changes.
    load();
    const auto before = files();
    user.alertButton(3);
    EXPECT_FALSE(SETPRINTUNIT_POSTCHECK());
    EXPECT_EQ(differences(files(), before), std::vector<std::string>{});
}

// A check whose contributions went into the flexible spending plan is not
// replaced: taking back only its other rows would leave its flex entries
// (and the claims its reimbursements paid) counted twice. Add still works.
TEST_F(Posting, ACheckWithFlexEntriesIsNotReplaced) {
    FlexConfigRec flex{};
    for (SmallInt slot = 0; slot < kFlexSlots; ++slot) flex.contributionItem[slot] = flex.reimbursementItem[slot] = kFlexNoItem;
    flex.contributionItem[0] = 1;  // the dues fund the medical account
    flex.linkId = 1;
    PutRes("Doe, Jane", emp_, kFlexSettingsType, kFlexResID, &flex, sizeof flex, "FlexConfigHndl");
    load();
    ASSERT_TRUE(SETPRINTUNIT_POSTCHECK());
    ASSERT_EQ(flexplan::ReadRegister().size(), 1u);

    GLOBALVARIABLES_CHECKNUMBER = 1001;
    load();
    const auto before = files();
    user.alertButton(1);  // the same-date question: Replace
    user.alertButton(1);  // the refusal
    EXPECT_FALSE(SETPRINTUNIT_POSTCHECK());
    EXPECT_TRUE(user.finished());
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_EQ(user.lastAlert()->texts.front(),
              "The check of 03/13/26 cannot be replaced: its flexible spending contributions and reimbursements are in "
              "the Flex Register.  Take them out there first, or add this check beside it.");
    EXPECT_EQ(differences(files(), before), std::vector<std::string>{});

    load();
    user.alertButton(2);  // Add
    ASSERT_TRUE(SETPRINTUNIT_POSTCHECK());
    EXPECT_EQ(setprintunit::ReadPayHistory("Doe, Jane", emp_).size(), 2u);
    EXPECT_EQ(flexplan::ReadRegister().size(), 2u);
}

// A pay history whose rows no longer fit its indexes (cut to nothing, to
// half, or short of a few bytes) is named as damaged: the next check is
// posted nowhere, rather than given rows that earlier checks point at.
TEST_F(Posting, APayHistoryCutShortIsNamedAndNothingIsPosted) {
    ASSERT_TRUE(SETPRINTUNIT_POSTCHECK());
    const auto posted = files();
    const std::string recs = home() + "/Employee Files/Doe, Jane.RECS";
    const std::string rows = posted.at(recs);
    ASSERT_GT(rows.size(), 7u);
    for (const std::size_t length : {std::size_t(0), rows.size() / 2, rows.size() - 7}) {
        SCOPED_TRACE("pay history cut to " + std::to_string(length) + " of " + std::to_string(rows.size()) + " bytes");
        putBack(posted);
        fs::resize_file(recs, length);
        GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = Day(2026, 3, 27);
        GLOBALVARIABLES_CHECKNUMBER = 1002;
        load();
        const std::string told = refusedPosting();
        EXPECT_NE(told.find("the pay history \"Doe, Jane.RECS\" is damaged"), std::string::npos) << told;
        EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1002);
    }
}

// An employee file cut inside a record (to nothing, to half, short of a few
// bytes) or zeroed is named as damaged when it is loaded, and no check of it
// is posted: not gross pay without its taxes, not an entry without a name.
TEST_F(Posting, ADamagedEmployeeFileIsNamedAndNothingIsPosted) {
    const std::string file = home() + "/Employee Files/Doe, Jane";
    const auto pristine = files();
    const std::string bytes = pristine.at(file);
    ASSERT_EQ(bytes.size(), std::size_t(kNewRecordSize + 4 * kOtherRecordSize));
    // (With seals on, the file's seal names the damage first.)
    struct Case {
        const char* label;
        std::string damaged;
        const char* why;
        const char* sealedWhy;
    };
    const char* const cut = "the file's length does not match its seal";
    const Case cases[] = {
        {"cut to nothing", "", "it ends inside its employee record", "it ends inside its employee record"},
        {"cut to half", bytes.substr(0, bytes.size() / 2), "it ends inside its employee record", cut},
        {"cut by 7 bytes", bytes.substr(0, bytes.size() - 7), "it ends inside one of its item settings", cut},
        {"zeroed", std::string(bytes.size(), '\0'), "its employee record is blank",
         "block 1 (bytes 0-511) does not match the file's seal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        putBack(pristine);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.damaged;
        const auto before = files();
        user.clear();
        user.alertButton(1);  // the message
        DISKUTILS_NEWCLOSEFILE();
        DISKUTILS_NEWOPENFILE(false, SpecOf("Doe, Jane"));
        EXPECT_FALSE(GLOBALVARIABLES_ISOPEN);
        EXPECT_TRUE(user.finished());
        ASSERT_NE(user.lastAlert(), nullptr);
        std::string told;
        for (const std::string& t : user.lastAlert()->texts) told += t;
        const std::string why = platform::seal::Enabled() ? c.sealedWhy : c.why;
        EXPECT_NE(told.find("The employee file \"Doe, Jane\" is damaged: " + why + "."), std::string::npos) << told;
        PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
        EXPECT_FALSE(SETPRINTUNIT_POSTCHECK());
        EXPECT_EQ(differences(files(), before), std::vector<std::string>{});
        EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1001);
    }
}

// A liability register of the check whose companion is missing or damaged,
// or whose file is gone, is named and stops the posting before anything is
// written: its item names it, whatever the folder's listing says.
TEST_F(Posting, AMissingOrDamagedLiabilityRegisterStopsThePosting) {
    const std::string folder = home() + "/Registers/";
    const auto pristine = files();
    struct Case {
        const char* label;
        std::function<void()> damage;
        bool listedAgain;  // the list is made again, as at the next start
        const char* told;
    };
    const Case cases[] = {
        {"companion deleted", [&] { fs::remove(folder + "._Federal"); }, true,
         "the liability register \"Federal\" is damaged"},
        {"companion damaged", [&] { std::ofstream(folder + "._Federal", std::ios::binary | std::ios::trunc) << "garbage"; },
         true, "the liability register \"Federal\" is damaged"},
        {"file deleted", [&] { fs::remove(folder + "Federal"); }, true, "the liability register \"Federal\" is missing"},
        {"file and companion deleted while open",
         [&] {
             fs::remove(folder + "Federal");
             fs::remove(folder + "._Federal");
         },
         false, "the liability register \"Federal\" is missing"},
        {"rows cut short", [&] { std::ofstream(folder + "Federal", std::ios::binary | std::ios::app) << "xyz"; }, true,
         "the liability register \"Federal\" is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        putBack(pristine);
        LIABILITYREGS_DOWNLOADLIABREGS();
        c.damage();
        if (c.listedAgain) LIABILITYREGS_DOWNLOADLIABREGS();
        load();
        const std::string told = refusedPosting();
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1001);
    }
    // Put back, the check posts its rows to both registers.
    putBack(pristine);
    LIABILITYREGS_DOWNLOADLIABREGS();
    load();
    user.clear();
    const std::size_t rows = readLiability("Federal").size();
    ASSERT_TRUE(SETPRINTUNIT_POSTCHECK());
    EXPECT_EQ(readLiability("Federal").size(), rows + 1);
    // Cut short after that check posted (as by another copy between two
    // checks), the register stops the next check: nothing the posting
    // before found of it is trusted.
    std::ofstream(folder + "Federal", std::ios::binary | std::ios::app) << "xyz";
    GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = Day(2026, 3, 27);
    load();
    const std::string told = refusedPosting();
    EXPECT_NE(told.find("the liability register \"Federal\" is damaged"), std::string::npos) << told;
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1002);
}

// The check register cut to nothing, zeroed or cut short by 7 bytes: the
// next check number at start still follows the numbers the pay histories
// carry, never number 100 again, and a register cut short is named.
TEST_F(Posting, TheNextCheckNumberNeverGoesBelowOnePaidAlready) {
    ASSERT_TRUE(SETPRINTUNIT_POSTCHECK());
    ASSERT_EQ(LongInt(setprintunit::ReadPayHistory("Doe, Jane", emp_).at(0).index.checkNumber), 1001);
    const std::string path = home() + "/Registers/Check Register";
    const auto posted = files();
    const std::string entries = posted.at(path);
    // (With seals on, the register's seal names the zeroed bytes too, and
    // the cut as a length that does not match it.)
    const bool sealed = platform::seal::Enabled();
    struct Case {
        const char* label;
        std::string damaged;
        bool named;
        const char* sealedWhy;  // with seals on: named so
    };
    const Case cases[] = {
        {"cut to nothing", "", false, nullptr},
        {"zeroed", std::string(entries.size(), '\0'), false, "block 1 (bytes 0-511) does not match the file's seal"},
        {"cut by 7 bytes", entries.substr(0, entries.size() - 7), true, "the file's length does not match its seal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const bool named = sealed ? c.sealedWhy != nullptr : c.named;
        putBack(posted);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.damaged;
        user.clear();
        if (named) user.alertButton(1);
        GLOBALVARIABLES_CHECKNUMBER = 0;
        RepairDefaultsAtEndOfStartUp();  // the start-up's check number
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1002);
        std::string told;
        if (user.lastAlert())
            for (const std::string& t : user.lastAlert()->texts) told += t;
        EXPECT_EQ(told.find("The check register \"Check Register\" is damaged") != std::string::npos, named)
            << told;
        if (sealed && c.sealedWhy) {
            EXPECT_NE(told.find(std::string("is damaged: ") + c.sealedWhy + "."), std::string::npos) << told;
        }
    }
    // The next check takes that number.
    putBack(posted);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "";
    user.clear();
    RepairDefaultsAtEndOfStartUp();
    GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = Day(2026, 3, 27);
    load();
    ASSERT_TRUE(SETPRINTUNIT_POSTCHECK());
    EXPECT_EQ(LongInt(setprintunit::ReadPayHistory("Doe, Jane", emp_).at(1).index.checkNumber), 1002);
}

// A check register whose running balance goes past 32 bits takes the check
// all the same: the balance is kept whole (its high bits at offset 280), so
// a pay run never stops halfway for a balance.
TEST_F(Posting, ARegisterBalanceBeyondThirtyTwoBitsIsKeptWhole) {
    postingRegisters(-2147483000);  // -$21,474,830.00: the net pay takes it below 32 bits
    load();
    user.clear();
    ASSERT_TRUE(SETPRINTUNIT_POSTCHECK());
    EXPECT_TRUE(user.finished()) << "nobody is asked or told anything";
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1002);
    const std::vector<V9Register> entries = readRegister();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].reserved280, 0) << "a balance within 32 bits is stored as before";
    EXPECT_GT(entries[1].amount, 0);
    EXPECT_EQ(newutils::RunningBalance(entries[1]), int64_t(-2147483000) - entries[1].amount);
    EXPECT_EQ(entries[1].reserved280, -1);
}

TEST_F(Posting, AMissingPayHistoryIsMadeOnlyWhenThePersonAgrees) {
    ASSERT_EQ(HDelete(0, emp_, "Doe, Jane.RECS"), noErr);
    const auto before = files();
    user.alertButton(2);
    EXPECT_FALSE(SETPRINTUNIT_POSTCHECK());
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(differences(files(), before), std::vector<std::string>{}) << "nothing written before the question";
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1001);
    user.alertButton(1);
    ASSERT_TRUE(SETPRINTUNIT_POSTCHECK());
    EXPECT_EQ(setprintunit::ReadPayHistory("Doe, Jane", emp_).size(), 1u);
}

TEST_F(Posting, AFailureAtAnyWriteLeavesEveryFileAsItWas) {
    // How many disk steps one posting takes.
    const auto pristine = files();
    platform::test::FailNthWrite(0);
    ASSERT_TRUE(SETPRINTUNIT_POSTCHECK());
    const long steps = platform::test::WriteSteps();
    ASSERT_GT(steps, 5);
    for (long k = 1; k <= steps; ++k) {
        SCOPED_TRACE("failing disk step " + std::to_string(k) + " of " + std::to_string(steps));
        putBack(pristine);
        GLOBALVARIABLES_CHECKNUMBER = 1001;
        GLOBALVARIABLES_PRINTED = false;
        load();
        const auto before = files();  // loading the employee may write his file
        user.clear();
        user.alertButton(1);  // the message that nothing was posted
        platform::test::FailNthWrite(k);
        const bool posted = SETPRINTUNIT_POSTCHECK();
        platform::test::FailNthWrite(0);
        EXPECT_FALSE(posted);
        EXPECT_TRUE(user.finished()) << "the person is told";
        EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1001);
        EXPECT_EQ(differences(files(), before), std::vector<std::string>{});
    }
}

// An income line divided between two jobs keeps its division in the pay
// history: the row's job key names a 'Jbcs' resource of that pay history.
TEST_F(Posting, ADividedIncomeLineKeepsItsJobsInThePayHistory) {
    JobAssignHndl chain = JOBCOSTING_NEWJOBASSIGNMENT(1, 6000);
    (**chain).next = JOBCOSTING_NEWJOBASSIGNMENT(2, 4000);
    auto line = reinterpret_cast<YTDRecInMemHndl>(NewHandleClear(sizeof(YTDRecinMem)));
    (**line).rec.kind = ytdIncome;
    (**line).rec.amount = 50000;
    (**line).rec.hours = 40000;
    (**line).overrideData = AsLineHandle(chain);
    YTDRecInMemHndl* link = &GLOBALVARIABLES_FIRSTYTD;
    while (*link) link = &(***link).next;
    *link = line;
    ASSERT_TRUE(SETPRINTUNIT_POSTCHECK());
    const std::vector<setprintunit::PostedCheck> history = setprintunit::ReadPayHistory("Doe, Jane", emp_);
    ASSERT_EQ(history.size(), 1u);
    LongInt key = 0;
    for (const YTDRecord& row : history[0].rows)
        if (row.kind == ytdIncome && row.amount == 50000) key = row.job;
    ASSERT_LT(key, 0);
    EXPECT_EQ(CountRes("Doe, Jane.RECS", kJobAllocationType), 1);
    JobAssignHndl loaded = nullptr;
    JOBCOSTING_V14LOADJOBHANDLES(key, 50000, loaded, Str255("Doe, Jane"), true);
    ASSERT_TRUE(loaded && (**loaded).next);
    EXPECT_EQ(Packed((**loaded).jobId), 1);
    EXPECT_EQ((**(**loaded).next).share, 4000);
    JOBCOSTING_V14DELETEJOBCOSTLIST(loaded);
    JOBCOSTING_V14DELETEJOBCOSTLIST(chain);
    (**line).overrideData = nullptr;
}

}  // namespace
