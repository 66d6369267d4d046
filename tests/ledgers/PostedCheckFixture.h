// The Pay History tab's fixture: an employee with three posted checks, their
// check-register entries and liability rows, and the tab showing him.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "ledgers/LiabilityRegs.h"
#include "ledgers/NewEditYTD.h"
#include "ledgers/NewUtilsRegisters.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Files.h"
#include "platform/ScriptedUser.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/ledgers/LedgerFixture.h"

namespace posted {

using namespace employeetest;
namespace spu = setprintunit;
namespace ney = neweditytd;

// This is the form the pay history, the posted checks and the tab title use; the register entries
// and liability rows carry "Ed Poe" instead, so a lookup has to use the right one of the two.
constexpr const char* kName = "Poe, Ed";
// Bit 1, so the value 2; SetUp puts it in the typeWord of the regular pay row and in no other row.
constexpr LongInt kHourly = 1L << 1;

// Three posted checks of Ed Poe two weeks apart (regular pay, the "Dental"
// deduction, an employer "Match"), each with its check-register entry and
// its "Dental" liability row; the tab shows the employee.
class CheckOnTab : public ledgertest::LedgerFixtureOf<EmployeeFixture> {
protected:
    // Counted from 0 in the deduction list SetUp writes: Federal 0, State 1, Dental 2. The
    // employee's setting, the check rows and the liability register all use it, so reordering that
    // list means changing this too.
    static constexpr SmallInt kDental = 2;
    // Posting dates of the three checks, filled by SetUp and zero before it.
    LongWord day_[3] = {};

    // The order matters: item lists and employee first, then an empty pay history, then the checks
    // appended to it, and last the registers built from the same loop, so that numbers, dates and
    // amounts agree everywhere. An ASSERT that fails leaves SetUp at once, with the later steps
    // undone.
    void SetUp() override {
        LedgerFixtureOf::SetUp();
        WriteItems(kItemIncome, {"Tips", "Mileage"});
        WriteItems(kItemDeduction, {"Federal", "State", "Dental"});
        WriteItems(kItemEmployer, {"Match"});
        WriteEmployee(kName, Employee("Ed Poe", 25.0, kPayBiweekly, true),
                      {Setting(kItemIncome, 0, 0, 0), Setting(kItemDeduction, kDental, 10.0, 0),
                       Setting(kItemEmployer, 0, 10.0, 0)});
        // AppendPostedCheck below adds to this history, so it has to be created before the loop.
        ASSERT_EQ(spu::CreatePayHistory(Str255(kName), emp_), noErr);
        TheTabData().title = Str255(kName);
        // Dated before the first check, so the register is in date order as the loop appends to
        // it; the 10,000.00 is what the paychecks are drawn from.
        std::vector<V9Register> register_ = {ledgertest::Entry(0, ledgertest::Day(2024, 1, 1), kOpeningBalanceFlags,
                                                                1000000, "Opening Balance")};
        std::vector<LiabilityRegister> dental, match;
        // The Dental amount grows by a cent per check (153.00, 153.01, 153.02), which tells the
        // three checks apart by their amounts.
        for (int i = 0; i < 3; ++i) {
            // Two weeks are 14 * 86400 = 1,209,600 seconds, which gives June 7, June 21 and July
            // 5, 2024.
            day_[i] = ledgertest::Day(2024, 6, 7) + LongWord(i) * 14 * 86400;
            // 80 hours at 25.00 make 2,000.00: hours and rate are held in thousandths (80000,
            // 25000) and the pay in cents (200000). The deduction and employer rows below repeat
            // that 200000 as their last figure.
            YTDRecord regular = Row(ytdCodeRegular, ytdGeneral, 200000, 80000, 25000);
            regular.typeWord = kHourly;
            const std::vector<YTDRecord> rows = {regular, Row(kDental, ytdDeduction, 15300 + i, 0, 200000),
                                                 Row(0, ytdEmployer, 1000, 0, 200000)};
            YTDIndexRec ix{};
            ix.postingDate = day_[i];
            // One day after the posting date, so a test can tell which of the two dates a piece of
            // code used.
            ix.otherDate = day_[i] + 86400;
            ix.checkNumber = 1001 + i;
            SmallInt id = 0;
            ASSERT_EQ(spu::AppendPostedCheck(Str255(kName), emp_, rows, ix, id), noErr);
            // The amount comes from the program's own net pay routine applied to the same rows, so
            // the register entry follows when the rows are changed.
            register_.push_back(ledgertest::Entry(1001 + i, day_[i], kPaperPaycheckFlags,
                                                  ney::NetPayOfRows(rows), "Ed Poe"));
            dental.push_back(ledgertest::Row(1001 + i, day_[i], 15300 + i, false, "Ed Poe"));
            match.push_back(ledgertest::Row(1001 + i, day_[i], 1000, false, "Ed Poe"));
        }
        // Entry is given no balance, so the balances have to be worked out before the register is
        // written; the two liability lists below are treated alike.
        ASSERT_TRUE(newutils::Rebalance(register_, 0));
        writeRegister(register_);
        ASSERT_TRUE(liabilityregs::Rebalance(dental, 0));
        writeLiability("Dental", ytdDeduction, kDental, dental);
        ASSERT_TRUE(liabilityregs::Rebalance(match, 0));
        writeLiability("Match", ytdEmployer, 0, match);
        // Called once both liability files are written, so that what it reads includes them.
        LIABILITYREGS_DOWNLOADLIABREGS();
    }
    // The script, the check's lines and the index are globals that outlive the test, so they are
    // released here, before the base class takes down its own part.
    void TearDown() override {
        platform::ScriptedUser::Get().clear();
        DISKUTILS_DISPOSYTDS();
        if (GLOBALVARIABLES_THECURRENTYTDINDEX) DisposeHandle(GLOBALVARIABLES_THECURRENTYTDINDEX);
        // Without this the next TearDown would find the old handle and dispose it a second time.
        GLOBALVARIABLES_THECURRENTYTDINDEX = nullptr;
        LedgerFixtureOf::TearDown();
    }

    // The line of the check on screen with that kind and item.
    static YTDRecinMem* Line(SmallInt kind, SmallInt item) {
        // The lines form a linked list of handles. The first match wins, and the pointer returned
        // leads into that handle's block, so it must not be kept across a call of Show.
        for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next)
            if ((**h).rec.kind == kind && (**h).rec.item == item) return *h;
        // Reached when no line matches or no check is loaded; a caller has to test for null before
        // using the result.
        return nullptr;
    }
    static std::size_t LineCount() {
        std::size_t n = 0;
        for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) ++n;
        return n;
    }
    // The lines of the check shown before are disposed first, so that Line and LineCount see just
    // the period asked for.
    void Show(SmallInt period) {
        DISKUTILS_DISPOSYTDS();
        NEWEDITYTD_READTHEYTDS(period);
    }
    // A log that does not exist reads as an empty string, the same as an empty log.
    std::string Log() {
        std::ifstream in(platform::PathOfDirID(emp_) + "/Payroll Log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Every file below the scratch home, by path.
    std::map<std::string, std::string> Files() {
        // A snapshot of full contents; one taken before an action and one after go to Differences
        // to show which files the action touched.
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home())) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            files[entry.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return files;
    }
    // Paths that were changed or removed come first, then those that are new in b; the result is
    // empty when both snapshots agree. With a = {x:1, y:2} and b = {x:1, y:3, z:4} it gives y, z.
    static std::vector<std::string> Differences(const std::map<std::string, std::string>& a,
                                                const std::map<std::string, std::string>& b) {
        std::vector<std::string> out;
        for (const auto& [path, bytes] : a) {
            const auto other = b.find(path);
            if (other == b.end() || other->second != bytes) out.push_back(path);
        }
        // Looks just for paths missing from a, since a changed file was already listed by the loop
        // above and would otherwise appear twice.
        for (const auto& [path, bytes] : b)
            if (!a.count(path)) out.push_back(path);
        return out;
    }
};

}  // namespace posted
