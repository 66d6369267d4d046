// The look-up table method: finding the table of the loaded employee (cache,
// file, the order of the fallbacks), annualising, the table's deductions,
// the brackets, and what a missing or damaged table does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/Modulator.h"
#include "calc/CalcUtils.h"
#include "company/DiskUtils.h"
#include "platform/Dialogs.h"
#include "platform/FileCounts.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/ScriptedUser.h"
#include "storage/PayrollVariables.h"
#include "taxtables/BracketTables.h"
#include "tests/support/Packed.h"
#include "tests/support/ScratchHome.h"

namespace {

// A table whose first row is open above every amount (from the lowest
// double) and yields `id` whatever the amount: it names which table was used.
NewTaxRec Marked(SmallInt status, SmallInt period, double id) {
    NewTaxRec t{};
    t.status = status;
    t.payPeriod = period;
    t.beforeDeductions = true;
    // The test tables bear out how a row is matched: the amount must lie above rowFrom and at or
    // below rowThrough, and a rowThrough of 0 means no upper bound. The zeroed rowThrough here
    // therefore leaves the row open, and with a multiplier of 0 the result is the rowAdd value
    // alone.
    t.rowFrom[0] = -std::numeric_limits<double>::max();
    t.rowMultiply[0] = 0;
    t.rowAdd[0] = id;
    return t;
}

// Three brackets: up to 100 at 10 %; above 100 up to 500 at 20 % over 100
// plus 10; above 500 at 30 % over 500 plus 90.
NewTaxRec Brackets(SmallInt status = 0, SmallInt period = 0) {
    NewTaxRec t{};
    t.status = status;
    t.payPeriod = period;
    t.beforeDeductions = true;
    t.rowFrom[0] = 0, t.rowThrough[0] = 100, t.rowMultiply[0] = 0.1;
    t.rowFrom[1] = 100, t.rowThrough[1] = 500, t.rowSubtract[1] = 100, t.rowMultiply[1] = 0.2, t.rowAdd[1] = 10;
    // The added amounts make the brackets join without a jump: 100 at 10 % is 10, which row 1
    // starts from, and 400 at 20 % plus 10 is 90, which row 2 starts from. The 0 in rowThrough
    // marks the last row as open, so changing one rate means recomputing the rowAdd of the rows
    // after it.
    t.rowFrom[2] = 500, t.rowThrough[2] = 0, t.rowSubtract[2] = 500, t.rowMultiply[2] = 0.3, t.rowAdd[2] = 90;
    return t;
}

// Sets up what a table calculation reads: a tables folder, a main block holding the employee's
// filing status and pay period, one payroll item naming its table, and an optional cache list. A
// test picks the source of a table by calling writeTables for a file or cacheTable for a node,
// then runs calculate on the shared item.
class LookupTables : public ScratchHome {
protected:
    LongInt tables_ = 0;
    RecInMemHndl item_ = nullptr;
    // The same nodes as the linked list that starts at GLOBALVARIABLES_FIRSTMODULEINMEM, in list
    // order, kept here so that a node can be appended at the end and all of them disposed later.
    std::vector<ModuleInMemHndl> cache_;

    void SetUp() override {
        ScratchHome::SetUp();
        ASSERT_EQ(DirCreate(kVolumeRefNum, fsRtDirID, Str255("Tax Tables ƒ"), &tables_), noErr);
        // The calculation is given no folder; this global slot is how it reaches the files that
        // writeTables creates.
        GLOBALVARIABLES_ALTVREFS[6] = tables_;
        // Must come before employee(), which writes through this handle.
        GLOBALVARIABLES_MAINBLOCK = NewHandleClear(sizeof(NewRecord));
        employee(1, kPayWeekly);
        item_ = TypedHandle<RecInMem>(NewHandleClear(sizeof(RecInMem)));
        setItem("State Tables", 0);
    }
    void TearDown() override {
        // The nodes go first, while the global list head still leads to them; the base class is
        // torn down last, after everything built on top of it.
        clearCache();
        DisposeHandle(reinterpret_cast<Handle>(item_));
        DisposeHandle(GLOBALVARIABLES_MAINBLOCK);
        GLOBALVARIABLES_MAINBLOCK = nullptr;
        platform::ScriptedUser::Get().clear();
        ScratchHome::TearDown();
    }

    void employee(SmallInt status, SmallInt period) {
        NewRecord& rec = **TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK);
        rec.filingStatus = status;
        rec.payPeriod = period;
    }
    // Changes the table name and the claims and nothing else. The item index, the folder value and
    // the tableAborted mark keep what an earlier step gave them, so a test that reuses a marked
    // item has to clear the mark itself.
    void setItem(const char* tableName, SmallInt claims) {
        (**item_).rec.table = PStr<32>(tableName);
        (**item_).rec.claims = claims;
    }
    // Lets a test show that a calculation left the item's own table name as it was, whatever
    // became of the file.
    std::string storedTableName() const { return Str255((**item_).rec.table).utf8(); }

    // A table file of "Tax Tables ƒ": the records in stored form, then tail.
    void writeTables(const char* name, const std::vector<NewTaxRec>& tables, const std::string& tail = "") {
        FSSpec spec{};
        // The result is not checked because the file does not exist yet: FSMakeFSSpec then reports
        // file not found but still fills in the spec that FSpCreate needs. An existing name makes
        // FSpCreate fail, so a test needs a new name for each file it writes.
        FSMakeFSSpec(kVolumeRefNum, tables_, Str255(name), &spec);
        ASSERT_EQ(FSpCreate(&spec, FourCC("DivA"), kBracketTableDeductionType, 0), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
        for (const NewTaxRec& t : tables) {
            // Set again for each record because the write takes the count by address.
            LongInt count = sizeof t;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &t, "NewTaxRec"), noErr);
        }
        if (!tail.empty()) {
            LongInt count = LongInt(tail.size());
            ASSERT_EQ(FSWrite(ref, &count, tail.data()), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }

    // Appends a node to the pay run's table cache.
    void cacheTable(const char* name, NewTaxRec* table, bool holdsTable = true) {
        // The cleared handle leaves next null, so the new node ends the list. The node keeps the
        // caller's pointer and not a copy: the table has to outlive the node, or at least its last
        // calculation.
        ModuleInMemHndl node = TypedHandle<ModuleInMemRec>(NewHandleClear(sizeof(ModuleInMemRec)));
        (**node).name = PStr<32>(name);
        (**node).holdsTable = holdsTable;
        (**node).table = table;
        if (!cache_.empty()) (**cache_.back()).next = node;
        else GLOBALVARIABLES_FIRSTMODULEINMEM = node;
        cache_.push_back(node);
    }

    // Disposes the nodes but not the tables they point to, which are local variables of the tests.
    // The list head is reset as well, since a calculation would otherwise walk into disposed
    // nodes.
    void clearCache() {
        for (ModuleInMemHndl node : cache_) DisposeHandle(reinterpret_cast<Handle>(node));
        cache_.clear();
        GLOBALVARIABLES_FIRSTMODULEINMEM = nullptr;
    }

    double calculate(double amount) { return CALCUTILS_CALCULATETABLE(item_, amount); }
    // The list of shown alerts grows through a test, so a test that expects one more compares with
    // a count taken beforehand.
    static std::size_t alerts() { return platform::ShownAlerts().size(); }
};

// ---- Brackets and the table's deductions ------------------------------------------------

TEST_F(LookupTables, BracketBoundsDeductionsAndClaims) {
    // Row r covers the amounts above 10r up to 10(r + 1) and yields r + 1. The last row ends at
    // 100 and gives 10, so 100.01 lies above every row and must give 0 instead of falling into the
    // last one.
    NewTaxRec allFinite{};
    allFinite.beforeDeductions = true;
    for (int r = 0; r < kBracketRows; ++r) {
        allFinite.rowFrom[r] = r * 10;
        allFinite.rowThrough[r] = (r + 1) * 10;
        allFinite.rowAdd[r] = r + 1;
    }
    // The deductions come off before a row is chosen. With two claims 220 becomes 220 - 50 - 2 x
    // 25 = 120, in the second row: 20 x 0.2 + 10 = 14. With -2 claims 20 becomes 20 - 50 + 50 =
    // 20, giving 2. With three claims 120 becomes -5, below the first row.
    NewTaxRec withDeductions = Brackets();
    withDeductions.standardDeduction = 50;
    withDeductions.perClaimDeduction = 25;
    NewTaxRec emptyRows{};
    emptyRows.beforeDeductions = true;
    struct Case {
        const char* what;
        NewTaxRec table;
        SmallInt claims;
        double amount;
        double expected;
    } cases[] = {
        {"equal to the first row's upper bound: that row", Brackets(), 0, 100, 10},
        {"just above it: the next row", Brackets(), 0, 100.5, 10.1},
        {"equal to the second row's upper bound", Brackets(), 0, 500, 90},
        {"open last row", Brackets(), 0, 1000, 240},
        {"equal to the first row's lower bound: no row", Brackets(), 0, 0, 0},
        {"negative amount: no row", Brackets(), 0, -5, 0},
        {"every row bounded, amount above them all", allFinite, 0, 100.01, 0},
        {"every row bounded, the last one's bound", allFinite, 0, 100, 10},
        {"standard and per-claim deductions", withDeductions, 2, 220, 14},
        {"negative claims add to the amount", withDeductions, -2, 20, 2},
        {"deductions larger than the amount: no row", withDeductions, 3, 120, 0},
        {"all-zero rows fit every positive amount and give 0", emptyRows, 0, 75, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy, because the cache node takes a pointer to a table it may change and the case is
        // const. It lives for this pass of the loop, so the cache is cleared before the pass ends.
        NewTaxRec table = c.table;
        cacheTable("State Tables", &table);
        setItem("State Tables", c.claims);
        EXPECT_NEAR(calculate(c.amount), c.expected, 1e-9);
        clearCache();
    }
}

TEST_F(LookupTables, AnAnnualTableAnnualisesByThePayPeriod) {
    // Annual brackets: 10 % up to 10,000, 20 % above.
    NewTaxRec annual{};
    // Status 0 stands for any status, so the table is reached for the employee of status 1 as
    // well. Row 1 has no rowThrough and is open. For 500 a week: 500 x 52 = 26,000, less 1,000 is
    // 25,000, in row 1: 15,000 x 0.2 + 1,000 = 4,000 a year, divided by 52 again. The standard
    // deduction is thus taken once from the annual amount, not from each check.
    annual.payPeriod = kBracketAnnualPeriod;
    annual.beforeDeductions = true;
    annual.rowFrom[0] = 0, annual.rowThrough[0] = 10000, annual.rowMultiply[0] = 0.1;
    annual.rowFrom[1] = 10000, annual.rowSubtract[1] = 10000, annual.rowMultiply[1] = 0.2, annual.rowAdd[1] = 1000;
    annual.standardDeduction = 1000;
    writeTables("State Tables", {annual});
    struct Case {
        SmallInt period;
        double amount;
        double expected;
    } cases[] = {
        {kPayWeekly, 500, ((500.0 * 52 - 1000 - 10000) * 0.2 + 1000) / 52},
        {kPayDaily, 100, ((100.0 * 365 - 1000 - 10000) * 0.2 + 1000) / 365},
        {kPayMonthly, 1000, ((1000.0 * 12 - 1000 - 10000) * 0.2 + 1000) / 12},
        {kPayAnnually, 20000, (20000.0 - 1000 - 10000) * 0.2 + 1000},
        // A pay period that names none is not annualised.
        {0, 5000, (5000.0 - 1000) * 0.1},
        {12, 5000, (5000.0 - 1000) * 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        employee(1, c.period);
        EXPECT_NEAR(calculate(c.amount), c.expected, 1e-9);
    }
}

TEST_F(LookupTables, PeriodsPerYearOfTheTables) {
    // Codes 1 to 9 have a factor of their own; 0, 10 and -1 lie just outside or below that range
    // and must give 1, so that the amount passes through unchanged in both directions.
    const std::pair<SmallInt, double> factors[] = {{1, 365}, {2, 52}, {3, 26}, {4, 24}, {5, 12}, {6, 10},
                                                   {7, 4},   {8, 2},  {9, 1},  {0, 1},  {10, 1}, {-1, 1}};
    for (auto [period, factor] : factors) {
        SCOPED_TRACE(period);
        employee(1, period);
        // The flag chooses the direction: true multiplies and false divides, so for period 2 the
        // 10 becomes 520 or 10 / 52.
        EXPECT_DOUBLE_EQ(CALCUTILS_CONVERT2ANNUAL(10, true), 10 * factor);
        EXPECT_DOUBLE_EQ(CALCUTILS_CONVERT2ANNUAL(10, false), 10 / factor);
    }
}

// ---- Which table ----------------------------------------------------------------------

TEST_F(LookupTables, TheTableOfTheEmployeeAndItsFallbacksInOrder) {
    // The employee: filing status 2, paid weekly. An annual table's mark comes back divided by 52.
    struct Case {
        const char* what;
        // Each table is given as status, period and mark, where status 0 is any status, period 0
        // any period and period 9 annual. For the employee 2, 2 the search order is 2/2, 2/9, 0/2,
        // 0/9, 2/0, 0/0. Where two tables fit equally well, as the two 0/2 ones of the third case,
        // the first in the file is used.
        std::vector<NewTaxRec> tables;
        double expected;
    } cases[] = {
        {"the exact table wins wherever it stands",
         {Marked(0, 2, 1), Marked(0, 0, 2), Marked(2, 9, 3), Marked(2, 2, 4)}, 4},
        {"then the employee's status, annual", {Marked(0, 0, 1), Marked(0, 2, 2), Marked(2, 9, 52)}, 1},
        {"then any status for the period", {Marked(0, 0, 1), Marked(0, 9, 2), Marked(0, 2, 3), Marked(0, 2, 4)}, 3},
        {"then any status, annual", {Marked(0, 0, 1), Marked(2, 0, 2), Marked(0, 9, 104)}, 2},
        {"then the employee's status for any period", {Marked(0, 0, 1), Marked(2, 0, 2), Marked(1, 2, 3)}, 2},
        {"then any status and period", {Marked(1, 2, 1), Marked(3, 9, 2), Marked(0, 0, 3)}, 3},
    };
    employee(2, kPayWeekly);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A name of its own for each case, since writeTables cannot create a file that already
        // exists.
        const std::string name = "Table " + std::to_string(++n);
        writeTables(name.c_str(), c.tables);
        setItem(name.c_str(), 0);
        EXPECT_DOUBLE_EQ(calculate(100), c.expected);
    }
    EXPECT_EQ(alerts(), 0u);
}

TEST_F(LookupTables, NoTableThatFitsIsToldEveryTimeAndCountsNothing) {
    // None fits the status 2: two are for status 1, and the one for any period is for status 3. A
    // table for any status would have served as a fallback, so there is none here.
    writeTables("Single Only", {Marked(1, 2, 5), Marked(1, 9, 6), Marked(3, 0, 7)});
    employee(2, kPayWeekly);
    // The same name twice shows that the message is not held back after it has been shown once.
    for (const char* name : {"Single Only", "Single Only"}) {
        SCOPED_TRACE(name);
        setItem(name, 0);
        const std::size_t before = alerts();
        // The answer has to be queued before the calculation, because the alert comes up inside
        // it.
        platform::ScriptedUser::Get().alertButton(1);
        EXPECT_EQ(calculate(100), 0.0);
        ASSERT_EQ(alerts(), before + 1);
        const platform::ShownAlert& shown = platform::ShownAlerts().back();
        EXPECT_EQ(shown.alertID, 1045);
        EXPECT_EQ(shown.kind, kAlertStopAlert);
        EXPECT_EQ(shown.texts.front(),
                  std::string("Sorry, but there's just no table in the file \"") + name + "\" that I can apply.");
        // Unlike a missing file, a file without a fitting table leaves the item unmarked, which is
        // why the second pass looks again and shows the alert again.
        EXPECT_FALSE((**item_).tableAborted);
        EXPECT_EQ(storedTableName(), name);
    }
}

// A file that is not whole tables, or holds more than any table file does,
// is refused whole and named: no table of it is applied, and one past the
// bound is not read at all.
TEST_F(LookupTables, AFileThatIsNotWholeTablesOrLongerThanItsBoundIsRefusedWholeByName) {
    // The bound in the messages is a whole number of tables: 432,128 / 422 = 1,024. A file of
    // exactly that size is still taken, and one byte more is refused.
    const std::vector<NewTaxRec> most(std::size_t(kMostTables), Marked(0, 0, 5));
    const struct {
        const char* name;
        std::vector<NewTaxRec> tables;
        std::size_t tail;  // bytes after the tables
        const char* told;  // "" when the file is taken
        bool unread;       // refused before any of it is read
    } cases[] = {
        {"At Its Bound", most, 0, "", false},
        {"Cut Inside", {Marked(0, 0, 5)}, 10, "\"Cut Inside\" ends inside table 2 (10 bytes of 422): it was not read.",
         false},
        {"Too Short", {}, 421, "\"Too Short\" ends inside table 1 (421 bytes of 422): it was not read.", false},
        {"One Past", most, 1, "\"One Past\" holds 432,129 bytes, more than the 432,128 bytes it may hold.", true},
        {"Junk After", {Marked(0, 0, 5)}, std::size_t(100) << 20,
         "\"Junk After\" holds 104,858,022 bytes, more than the 432,128 bytes it may hold.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Short tails go through writeTables with the records. 421 bytes is the longest tail that
        // still falls short of one table of 422.
        writeTables(c.name, c.tables, c.tail <= 421 ? std::string(c.tail, 'j') : "");
        if (c.tail > 421) {
            // The long tail is appended straight to the file on the host, a piece at a time, so
            // that the 100 MB are not built up in memory.
            std::ofstream out(std::filesystem::path(platform::PathOfDirID(tables_)) / c.name, std::ios::binary | std::ios::app);
            const std::string piece(1 << 20, 'j');
            // The tail must be a multiple of the piece: left is unsigned, and with a remainder it
            // would wrap past 0 and the loop would go on writing.
            for (std::size_t left = c.tail; left > 0; left -= piece.size()) out << piece;
        }
        setItem(c.name, 0);
        const std::size_t before = alerts();
        // Taken after the file is written and just before the calculation, as the counter keeps
        // running; the difference is what the calculation itself read.
        const long long read = platform::FileCountsSoFar().bytesRead;
        // The file that is taken shows no alert and leaves its queued answer unused; clearing
        // keeps it from being carried into the next case.
        platform::ScriptedUser::Get().clear();
        platform::ScriptedUser::Get().alertButton(1);
        const double result = calculate(100);
        const long long readNow = platform::FileCountsSoFar().bytesRead - read;
        if (*c.told == 0) {
            EXPECT_EQ(result, 5.0);
            EXPECT_EQ(alerts(), before);
            continue;
        }
        // "Cut Inside" begins with a whole table that would have given 5, so 0 shows that the good
        // part of a damaged file is not used either.
        EXPECT_EQ(result, 0.0);  // nothing of the file applied
        ASSERT_EQ(alerts(), before + 1);
        EXPECT_EQ(platform::ShownAlerts().back().kind, kAlertStopAlert);
        EXPECT_EQ(platform::ShownAlerts().back().texts.front(), std::string("The look-up table file ") + c.told);
        if (c.unread) {
            EXPECT_EQ(readNow, 0);
        }
        EXPECT_EQ(storedTableName(), c.name);
    }
}

TEST_F(LookupTables, AnEmptyFileCountsNothingWithoutAMessage) {
    // No tables at all is a case apart from tables of which none fits: the result is 0 in both,
    // but here no alert is shown.
    writeTables("Empty", {});
    setItem("Empty", 0);
    EXPECT_EQ(calculate(100), 0.0);
    EXPECT_EQ(alerts(), 0u);
    EXPECT_FALSE((**item_).tableAborted);
}

// ---- The cache of the pay run -----------------------------------------------------------

TEST_F(LookupTables, TheLastMatchingCacheNodeWinsAndAnUnreadTableFallsBackToTheFile) {
    NewTaxRec first = Marked(0, 0, 1), second = Marked(0, 0, 2), code = Marked(0, 0, 3);
    // The marks tell the sources apart: 1 and 2 are cached tables, 3 belongs to nodes that must be
    // passed over, and 9 can come from the file alone.
    writeTables("State Tables", {Marked(0, 0, 9)});
    setItem("State Tables", 0);

    cacheTable("STATE TABLES", &first);
    cacheTable("Other", &code);
    EXPECT_EQ(calculate(100), 1.0);  // the name matches whatever its case

    cacheTable("státe tables", &second);  // and its diacritical marks
    cacheTable("State Tables", &code, false);  // a code module of that name is no table
    // Second wins over first because it stands later in the list. The code module stands later
    // still and has the same name, but its holdsTable is false, so its 3 is not used.
    EXPECT_EQ(calculate(100), 2.0);

    cacheTable("State Tables", nullptr);  // the last match could not be read: the file
    // The earlier nodes with the marks 1 and 2 still match by name, yet an unread last match does
    // not fall back to them.
    EXPECT_EQ(calculate(100), 9.0);
}

TEST_F(LookupTables, ACachedTableNeedsNoFile) {
    NewTaxRec table = Marked(0, 0, 4);
    cacheTable("Gone From Disk", &table);
    setItem("Gone From Disk", 0);
    EXPECT_EQ(calculate(100), 4.0);
    // No file of this name was written, and a search for a missing file would have set the mark;
    // its absence shows that the cached table was enough.
    EXPECT_FALSE((**item_).tableAborted);
}

// ---- Missing and damaged tables ---------------------------------------------------------

// A missing file marks the item for this calculation only: the stored table
// name (which goes into the employee file when the item is saved) stays.
TEST_F(LookupTables, AMissingFileMarksTheItemInMemoryOnly) {
    setItem("Local Tables", 0);
    EXPECT_EQ(calculate(100), 0.0);
    EXPECT_TRUE((**item_).tableAborted);
    EXPECT_EQ(storedTableName(), "Local Tables");
    EXPECT_EQ(alerts(), 0u);

    // While marked the item is not looked for again...
    writeTables("Local Tables", {Marked(0, 0, 8)});
    EXPECT_EQ(calculate(100), 0.0);
    // ...and the next calculation, which clears the mark, finds the file.
    (**item_).tableAborted = false;
    EXPECT_EQ(calculate(100), 8.0);
}

TEST_F(LookupTables, AnItemMarkedByAnOlderVersionCountsNothing) {
    // The file exists and would give 8, so the 0 comes from the name itself, which is treated as a
    // marker and not looked up.
    writeTables("Kindly Abort", {Marked(0, 0, 8)});
    setItem("Kindly Abort", 0);
    EXPECT_EQ(calculate(100), 0.0);
    EXPECT_EQ(alerts(), 0u);
}

// The table name comes from the employee's file: it names one file of the
// tables folder and never a path to another.
TEST_F(LookupTables, ATableNameIsNeverAPath) {
    LongInt inner = 0;
    ASSERT_EQ(DirCreate(kVolumeRefNum, tables_, Str255("Inner"), &inner), noErr);
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, inner, Str255("Deep"), &spec);
    ASSERT_EQ(FSpCreate(&spec, FourCC("DivA"), kBracketTableDeductionType, 0), noErr);
    SmallInt ref = 0;
    ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
    // A valid table one folder down: if a name were followed as a path, the result would be 6
    // instead of 0.
    NewTaxRec t = Marked(0, 0, 6);
    LongInt count = sizeof t;
    ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &t, "NewTaxRec"), noErr);
    ASSERT_EQ(FSClose(ref), noErr);

    // A leading colon starts a relative path on the Mac, and a second one goes up a folder, so the
    // first two names would lead to the file just written. The empty name and ".." name no file in
    // the folder. All four end like a missing file: result 0, item marked, name kept.
    for (const char* name : {":Inner:Deep", "::Tax Tables ƒ:Inner:Deep", "", ".."}) {
        SCOPED_TRACE(name);
        setItem(name, 0);
        (**item_).tableAborted = false;
        EXPECT_EQ(calculate(100), 0.0);
        EXPECT_TRUE((**item_).tableAborted);
        EXPECT_EQ(storedTableName(), name);
    }
}

TEST_F(LookupTables, ADamagedTableThatGivesNoNumberCountsNothing) {
    NewTaxRec infinite = Brackets();
    // Row 2 is used for 1,000 and gives infinity, which is counted as 0. For 200 the undamaged row
    // 1 is used: 100 x 0.2 + 10 = 30. The check is thus on the result and does not refuse the
    // table as a whole.
    infinite.rowMultiply[2] = std::numeric_limits<double>::infinity();
    NewTaxRec notANumber = Brackets();
    notANumber.rowAdd[0] = std::numeric_limits<double>::quiet_NaN();
    writeTables("Infinite", {infinite});
    writeTables("NaN", {notANumber});
    setItem("Infinite", 0);
    EXPECT_EQ(calculate(1000), 0.0);
    EXPECT_NEAR(calculate(200), 30, 1e-9);  // the rows that hold numbers still count
    setItem("NaN", 0);
    EXPECT_EQ(calculate(50), 0.0);
}

TEST_F(LookupTables, NothingToComputeWithoutAnItemOrAnEmployee) {
    NewTaxRec table = Marked(0, 0, 4);
    // A table that would give 4 is at hand in both checks, so the 0 is due to the missing item and
    // then to the missing employee.
    cacheTable("State Tables", &table);
    EXPECT_EQ(CALCUTILS_CALCULATETABLE(nullptr, 100), 0.0);
    DisposeHandle(GLOBALVARIABLES_MAINBLOCK);
    GLOBALVARIABLES_MAINBLOCK = nullptr;
    EXPECT_EQ(calculate(100), 0.0);
    // Gives TearDown a handle to dispose again.
    GLOBALVARIABLES_MAINBLOCK = NewHandleClear(sizeof(NewRecord));
}

// ---- Recording a table name in the employee file ------------------------------------------

class TableNameInEmployeeFile : public LookupTables {
protected:
    LongInt employees_ = 0;
    FSSpec spec_{};

    void SetUp() override {
        LookupTables::SetUp();
        ASSERT_EQ(DirCreate(kVolumeRefNum, fsRtDirID, Str255("Employees"), &employees_), noErr);
        // The folder and the current file name together tell CALCUTILS_UPDATETHEFILE which
        // employee file to open; it is passed the item alone.
        GLOBALVARIABLES_MAINVREFNUM = employees_;
        GLOBALVARIABLES_G_CURRENTFILENAME = PStr<32>("Ann Smith");
        FSMakeFSSpec(kVolumeRefNum, employees_, Str255("Ann Smith"), &spec_);
        ASSERT_EQ(FSpCreate(&spec_, kEmployeeFileCreator, kEmployeeFileType, 0), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(FSpOpenDF(&spec_, fsRdWrPerm, &ref), noErr);
        NewRecord master{};
        master.name = PStr<40>("Ann Smith");
        LongInt count = sizeof master;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &master, "NewRecord"), noErr);
        // Item 3 stands on both sides of item 5, so an update that stopped at its first match, or
        // ran on over other items, would show.
        for (SmallInt index : {3, 5, 3}) {
            OtherRecord rec{};
            rec.kind = kItemDeduction;
            rec.itemIndex = index;
            rec.table = PStr<32>("Old Tables");
            rec.diffAmount = 11;
            rec.typeWord = 8;
            count = sizeof rec;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, "OtherRecord"), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }

    std::vector<OtherRecord> settings() {
        std::vector<OtherRecord> out;
        SmallInt ref = 0;
        EXPECT_EQ(FSpOpenDF(&spec_, fsRdPerm, &ref), noErr);
        // The settings follow the one master record, so reading starts at that record's size in
        // the file.
        SetFPos(ref, fsFromStart, kNewRecordSize);
        for (;;) {
            OtherRecord rec{};
            LongInt count = sizeof rec;
            PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, "OtherRecord");
            // The end of the file is recognised by a count shorter than a whole record, not by the
            // result code. The count is set afresh before each read because the read changes it.
            if (count != LongInt(sizeof rec)) break;
            out.push_back(rec);
        }
        FSClose(ref);
        return out;
    }
};

TEST_F(TableNameInEmployeeFile, EverySettingOfTheItemGetsTheNameAndFolder) {
    const std::string before = readFile("Employees/Ann Smith");
    (**item_).rec.itemIndex = 3;
    setItem("New Tables", 0);
    (**item_).rec.diffAmount = 42;
    CALCUTILS_UPDATETHEFILE(item_);
    const std::string after = readFile("Employees/Ann Smith");
    // The update rewrites records in place: the file neither grows nor shrinks, and the master
    // record in front of the settings stays the same byte for byte.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(0, kNewRecordSize), before.substr(0, kNewRecordSize));
    const std::vector<OtherRecord> recs = settings();
    ASSERT_EQ(recs.size(), 3u);
    const char* names[] = {"New Tables", "Old Tables", "New Tables"};
    // The folder value goes along with the name: both settings of item 3 take 42 from the item in
    // memory, and item 5 keeps its 11. The type word 8 stays in all three, so the update does not
    // copy the whole item over the record.
    const LongInt folders[] = {42, 11, 42};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Str255(recs[i].table).utf8(), names[i]);
        EXPECT_EQ(Packed(recs[i].diffAmount), folders[i]);
        EXPECT_EQ(Packed(recs[i].typeWord), 8);
    }
}

TEST_F(TableNameInEmployeeFile, AMissingOrBadlyNamedEmployeeFileIsLeftAlone) {
    const std::string before = readFile("Employees/Ann Smith");
    (**item_).rec.itemIndex = 3;
    setItem("New Tables", 0);
    // A file that does not exist, a path that would lead to the real file, and no name at all. In
    // each case nothing may be created or written.
    for (const char* name : {"Bob Jones", ":Ann Smith", ""}) {
        SCOPED_TRACE(name);
        GLOBALVARIABLES_G_CURRENTFILENAME = PStr<32>(name);
        CALCUTILS_UPDATETHEFILE(item_);
        EXPECT_FALSE(exists("Employees/Bob Jones"));
        EXPECT_EQ(readFile("Employees/Ann Smith"), before);
    }
}

TEST_F(LookupTables, ChoosingATableOfTheOlderTaxFileHasNothingToChooseFrom) {
    setItem("State Tables", 0);
    // The returned name is the marker that makes a calculation count nothing. It is just handed
    // back: the item keeps its own table name, and storing the result is left to the caller.
    EXPECT_EQ(CALCUTILS_RETURNMATCHINGTABLE(item_).utf8(), "Kindly Abort");
    EXPECT_EQ(alerts(), 0u);
    EXPECT_EQ(storedTableName(), "State Tables");
}

}  // namespace
