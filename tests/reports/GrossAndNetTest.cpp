// The gross and net pay of one posted check, from its pay-history rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/standard/ZeruvuReportsII.h"
#include "tests/company/EmployeeFixture.h"

namespace {

using employeetest::Bit;
using employeetest::Check;
using employeetest::Row;

class GrossAndNet : public employeetest::EmployeeFixture {};

TEST_F(GrossAndNet, RowsCountByTheirKind) {
    YTDRecord deductionWithMore = Row(0, ytdDeduction, 2000);
    deductionWithMore.amount2 = 900;  // only the base amount of a deduction counts
    struct Case {
        const char* what;
        std::vector<YTDRecord> rows;
        LongInt gross, net;
    } cases[] = {
        {"no rows", {}, 0, 0},
        {"pay less a deduction", {Row(1, ytdGeneral, 10000), deductionWithMore}, 10000, 8000},
        {"a reimbursement raises the net only",
         {Row(1, ytdGeneral, 10000), Row(3, ytdIncome, 500, 0, 0, 0, Bit(11))},
         10000,
         10500},
        {"a unit reimbursement too", {Row(3, ytdIncome, 700, 0, 0, 0, Bit(19))}, 0, 700},
        {"employer rows count for nothing", {Row(1, ytdGeneral, 10000), Row(0, ytdEmployer, 4000)}, 10000, 10000},
        {"income not paid out is gross only",
         {Row(1, ytdGeneral, 10000), Row(4, ytdIncomeNotPaid, 3000)},
         13000,
         10000},
    };
    const LongWord date = LongWord(platform::MacSeconds(2026, 3, 6));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YTDRecord withSecondRate = Row(1, ytdIncome, 100);
        withSecondRate.amount2 = 20;
        withSecondRate.amount3 = 3;
        WriteRecs("Doe, Jo", {Check{date, {withSecondRate}}, Check{date, c.rows}});
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, emp_, "Doe, Jo.RECS", fsRdPerm, &ref), noErr);
        const LongInt start = 50, end = LongInt(50 + 50 * c.rows.size());
        LongInt gross = -1, net = -1;
        CalcGrossAndNet(gross, net, start, end, ref);
        EXPECT_EQ(gross, c.gross);
        EXPECT_EQ(net, c.net);
        // A line's three amounts together.
        CalcGrossAndNet(gross, net, 0, 50, ref);
        EXPECT_EQ(gross, 123);
        // An end beyond the file (a damaged index) ends with the file.
        CalcGrossAndNet(gross, net, 0, 0x7FFFFFF0, ref);
        EXPECT_EQ(gross, 123 + c.gross);
        CalcGrossAndNet(gross, net, 100, 50, ref);
        EXPECT_EQ(gross, 0);
        FSClose(ref);
        ASSERT_EQ(HDelete(0, emp_, "Doe, Jo.RECS"), noErr);
    }
}

}  // namespace
