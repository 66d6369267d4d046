// The posted checks of a pay history as the reports go through them: the
// indexes read with the fork, the rows a block at a time.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "reports/standard/Nine41Utils.h"
#include "reports/standard/ReportFrame.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/support/Packed.h"

namespace {

namespace fs = std::filesystem;
using namespace employeetest;

struct Seen {
    LongInt checkNumber = 0;
    std::vector<LongInt> amounts;
};

class PostedChecks : public EmployeeFixture {
protected:
    const LongWord day_ = LongWord(platform::MacSeconds(2024, 3, 1, 0, 0, 0));

    // A check of `rows` rows with amounts base, base + 1, ...
    Check CheckOf(LongInt number, int rows, LongInt base) const {
        Check c{day_, {}, number};
        for (int i = 0; i < rows; ++i) c.rows.push_back(Row(SmallInt(i + 1), ytdIncome, base + i, 100, 2000));
        return c;
    }

    YTDIndexRec IndexOf(ResID id) {
        YTDIndexRec ix{};
        const SmallInt ref = HOpenResFile(0, emp_, "Smith.RECS", fsRdPerm);
        EXPECT_GT(ref, 0);
        if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kYTDIndexType, id, "YTDIndexHndl")) {
            ix = **reinterpret_cast<YTDIndexRec**>(h);
            ReleaseResource(h);
        }
        CloseResFile(ref);
        return ix;
    }
    void PutIndex(ResID id, const YTDIndexRec& ix) {
        PutRes("Smith.RECS", emp_, kYTDIndexType, id, &ix, sizeof ix, "YTDIndexHndl");
    }

    std::vector<Seen> Visit(const std::function<bool(LongWord)>& include = [](LongWord) { return true; }) {
        std::vector<Seen> seen;
        OSErr err = -1;
        EXPECT_TRUE(reportframe::ForEachPostedCheck(
            "Smith", emp_, include,
            [&](const YTDIndexRec& index, const YTDRecord* rows, int count) {
                Seen s{Packed(index.checkNumber), {}};
                for (int i = 0; i < count; ++i) s.amounts.push_back(Packed(rows[i].amount));
                seen.push_back(s);
                return true;
            },
            &err));
        EXPECT_EQ(err, noErr);
        return seen;
    }
};

std::vector<LongInt> Amounts(LongInt base, int rows) {
    std::vector<LongInt> a;
    for (int i = 0; i < rows; ++i) a.push_back(base + i);
    return a;
}

// Checks far apart (another's rows between them, left out) come from
// separate blocks; each gets its own rows, converted once.
TEST_F(PostedChecks, ChecksFarApartGetTheirOwnRows) {
    WriteRecs("Smith", {CheckOf(1, 3, 100), CheckOf(2, 120, 1000), CheckOf(3, 2, 500)});
    const auto seen = Visit([&](LongWord) { return true; });
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].amounts, Amounts(100, 3));
    EXPECT_EQ(seen[1].amounts, Amounts(1000, 120));
    EXPECT_EQ(seen[2].amounts, Amounts(500, 2));

    // Without the middle check the other two are read apart.
    YTDIndexRec middle = IndexOf(2);
    middle.postingDate = day_ + 86400 * 40;
    PutIndex(2, middle);
    const auto two = Visit([&](LongWord date) { return date == day_; });
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].amounts, Amounts(100, 3));
    EXPECT_EQ(two[1].amounts, Amounts(500, 2));
}

// Two indexes over the same rows (a damaged history) both see them as
// stored, each converted once.
TEST_F(PostedChecks, IndexesOverTheSameRowsSeeTheSameRows) {
    WriteRecs("Smith", {CheckOf(1, 4, 100), CheckOf(2, 2, 300)});
    YTDIndexRec second = IndexOf(2);
    const YTDIndexRec first = IndexOf(1);
    second.start = first.start + LongInt(sizeof(YTDRecord));  // inside the first check
    second.end = first.end;
    PutIndex(2, second);
    const auto seen = Visit();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].amounts, Amounts(100, 4));
    EXPECT_EQ(seen[1].amounts, Amounts(101, 3));
}

// A history cut short: a check that reaches past the end (even to the
// furthest end) gets its whole rows only, one that starts past it none; a
// reversed span and one from before the start to the furthest end none.
TEST_F(PostedChecks, ACheckCutByTheEndGetsItsWholeRows) {
    WriteRecs("Smith", {CheckOf(1, 2, 100), CheckOf(2, 4, 200), CheckOf(3, 2, 300), CheckOf(4, 1, 400)});
    YTDIndexRec widest = IndexOf(4);
    widest.start = INT32_MIN;
    widest.end = INT32_MAX;
    PutIndex(4, widest);
    YTDIndexRec second = IndexOf(2);
    second.end = INT32_MAX;
    PutIndex(2, second);
    // The data fork ends halfway through the second check's third row.
    fs::resize_file(home() + "/Employee Files/Smith.RECS",
                    std::uintmax_t(second.start) + 2 * sizeof(YTDRecord) + sizeof(YTDRecord) / 2);
    YTDIndexRec reversed = IndexOf(1);
    const LongInt start = reversed.start;
    reversed.start = reversed.end;
    reversed.end = start;
    PutIndex(1, reversed);
    const auto seen = Visit();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[0].amounts.empty());
    EXPECT_EQ(seen[1].amounts, Amounts(200, 2));
    EXPECT_TRUE(seen[2].amounts.empty());
    EXPECT_TRUE(seen[3].amounts.empty());
}

// Ids 1..n in order, a missing id skipped; an index held open with a change
// not yet written is seen as changed.
TEST_F(PostedChecks, IdsInOrderAndChangesNotYetWritten) {
    WriteRecs("Smith", {CheckOf(1, 1, 100), CheckOf(2, 1, 200), CheckOf(3, 1, 300)});
    YTDIndexRec third = IndexOf(3);
    PutIndex(7, third);  // id 3 gone, 7 beyond the count: neither is visited
    const SmallInt ref = HOpenResFile(0, emp_, "Smith.RECS", fsRdWrPerm);
    ASSERT_GT(ref, 0);
    Handle gone = Get1Resource(kYTDIndexType, 3);
    ASSERT_NE(gone, nullptr);
    RemoveResource(gone);
    DisposeHandle(gone);
    Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kYTDIndexType, 2, "YTDIndexHndl");
    ASSERT_NE(h, nullptr);
    (**reinterpret_cast<YTDIndexRec**>(h)).checkNumber = 222;
    PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, "YTDIndexHndl");
    const auto seen = Visit();
    CloseResFile(ref);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].checkNumber, 1);
    EXPECT_EQ(seen[1].checkNumber, 222);
    EXPECT_EQ(seen[1].amounts, Amounts(200, 1));
}

// A pay history whose companion is no resource fork is not gone through.
TEST_F(PostedChecks, ADamagedForkIsReported) {
    WriteRecs("Smith", {CheckOf(1, 1, 100)});
    {
        std::ofstream out(home() + "/Employee Files/._Smith.RECS", std::ios::binary | std::ios::trunc);
        out << "not a companion";
    }
    OSErr err = noErr;
    bool visited = false;
    EXPECT_FALSE(reportframe::ForEachPostedCheck(
        "Smith", emp_, [](LongWord) { return true; },
        [&](const YTDIndexRec&, const YTDRecord*, int) { return visited = true; }, &err));
    EXPECT_NE(err, noErr);
    EXPECT_FALSE(visited);
}

}  // namespace

namespace {

// Whether a date falls in the period of the 941: the same date asked
// again under another period gets that period's answer.
TEST(Nine41Period, ADateIsInThePeriodAskedFor) {
    const LongInt march31 = LongInt(platform::MacSeconds(2026, 3, 31, 23, 59, 59));
    const LongInt april1 = LongInt(platform::MacSeconds(2026, 4, 1, 0, 0, 0));
    const struct {
        LongInt date;
        bool singleMonth;
        Byte quarter, month;
        SmallInt year;
        bool included;
    } cases[] = {
        {march31, false, 1, 0, 2026, true},  {march31, false, 2, 0, 2026, false}, {march31, false, 1, 0, 2025, false},
        {march31, true, 0, 3, 2026, true},   {march31, true, 0, 4, 2026, false},  {april1, true, 0, 4, 2026, true},
        {april1, false, 1, 0, 2026, false},  {april1, false, 2, 0, 2026, true},   {april1, false, 5, 0, 2026, false},
    };
    const NFOData saved = NINE41UTILS_THE941DATA;
    for (const auto& c : cases) {
        NINE41UTILS_THE941DATA.singleMonth = c.singleMonth;
        NINE41UTILS_THE941DATA.quarter = c.quarter;
        NINE41UTILS_THE941DATA.month = c.month;
        NINE41UTILS_THE941DATA.year = c.year;
        EXPECT_EQ(NINE41UTILS_THISDATEINCLUDED941(c.date), c.included)
            << c.date << " " << c.singleMonth << " q" << int(c.quarter) << " m" << int(c.month) << " " << c.year;
    }
    NINE41UTILS_THE941DATA = saved;
}

}  // namespace
