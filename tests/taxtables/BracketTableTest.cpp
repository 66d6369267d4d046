// Look-up bracket-table files: the stored form, the choice of a table for an
// employee and the brackets.
#include <gtest/gtest.h>

#include <string>

#include "platform/Files.h"
#include "storage/PayrollVariables.h"
#include "taxtables/BracketTables.h"
#include "tests/support/ScratchHome.h"
#include "tests/taxtables/TaxFileBuilder.h"

namespace {

NewTaxRec Table(SmallInt status, SmallInt period, double add0 = 0) {
    NewTaxRec t{};
    t.status = status;
    t.payPeriod = period;
    t.beforeDeductions = true;
    t.rowFrom[0] = 0;
    t.rowThrough[0] = 0;
    t.rowMultiply[0] = 1;
    t.rowAdd[0] = add0;
    return t;
}

class BracketTables : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        folder_ = taxtest::Folder("Tables");
        spec_ = taxtest::Spec(folder_, "State table");
        ASSERT_EQ(FSpCreate(&spec_, FourCC("DivA"), kBracketTableDeductionType, 0), noErr);
    }
    // Writes the tables (host order) through the file's data fork.
    void writeTables(std::initializer_list<NewTaxRec> tables, const std::string& tail = "") {
        TaxRecPtr first = taxtest::BracketChain(tables);
        SmallInt ref = 0;
        ASSERT_EQ(FSpOpenDF(&spec_, fsRdWrPerm, &ref), noErr);
        ASSERT_EQ(BRACKETTABLES_WRITETABLES(ref, first), noErr);
        if (!tail.empty()) {
            LongInt n = LongInt(tail.size());
            SetFPos(ref, fsFromLEOF, 0);
            FSWrite(ref, &n, tail.data());
        }
        FSClose(ref);
        BRACKETTABLES_DISPOSETABLES(&first);
    }
    TaxRecPtr read() {
        TaxRecPtr first = nullptr;
        EXPECT_EQ(BRACKETTABLES_READTABLEFILE(Str255("State table"), folder_, &first), noErr);
        return first;
    }
    LongInt folder_ = 0;
    FSSpec spec_{};
};

TEST_F(BracketTables, TheFileIsARunOf422ByteRecordsStoredBigEndian) {
    NewTaxRec t = Table(2, 3);
    t.standardDeduction = 100.5;
    writeTables({t, Table(0, 9)});
    EXPECT_EQ(readFile("Tables/State table").size(), 844u);
    std::string bytes = readFile("Tables/State table");
    EXPECT_EQ(bytes.substr(0, 4), std::string("\0\2\0\3", 4));
    EXPECT_EQ(uint8_t(bytes[20]), 1);  // in use, copied as it stands
    TaxRecPtr first = read();
    ASSERT_EQ(BRACKETTABLES_COUNTTABLES(first), 2);
    EXPECT_EQ(first->table.status, 2);
    EXPECT_EQ(first->table.payPeriod, 3);
    EXPECT_DOUBLE_EQ(first->table.standardDeduction, 100.5);
    EXPECT_EQ(first->next->table.payPeriod, 9);
    BRACKETTABLES_DISPOSETABLES(&first);
    EXPECT_EQ(first, nullptr);
}

TEST_F(BracketTables, AnEmptyFileHoldsNoTablesAndAShortRestIsDamage) {
    TaxRecPtr first = read();
    EXPECT_EQ(first, nullptr);
    // A file that ends inside a table is cut short: the read says so.
    writeTables({Table(1, 2)}, std::string(100, '\0'));
    EXPECT_EQ(BRACKETTABLES_READTABLEFILE(Str255("State table"), folder_, &first), kShortRecordErr);
    BRACKETTABLES_DISPOSETABLES(&first);
    // Tables not in use are not written.
    NewTaxRec unused = Table(1, 3);
    unused.beforeDeductions = false;
    writeTables({Table(1, 2), unused});
    EXPECT_EQ(readFile("Tables/State table").size(), 422u);
}

TEST_F(BracketTables, AnyInUseByteOtherThanZeroReadsAsInUseAndIsWrittenBackAsOne) {
    // One table of a damaged or foreign file, made byte by byte: status 1,
    // period 2, an in-use byte of the given value, every amount 0.
    for (unsigned inUse : {0u, 1u, 2u, 0x80u, 0xFFu}) {
        std::string bytes(422, '\0');
        bytes[1] = 1;
        bytes[3] = 2;
        bytes[20] = char(inUse);
        writeFile("Tables/State table", bytes);
        TaxRecPtr first = read();
        ASSERT_EQ(BRACKETTABLES_COUNTTABLES(first), 1) << inUse;
        EXPECT_EQ(first->table.beforeDeductions, inUse != 0) << inUse;
        // Written back: only a table in use, with the byte 1.
        SmallInt ref = 0;
        ASSERT_EQ(FSpOpenDF(&spec_, fsRdWrPerm, &ref), noErr);
        EXPECT_EQ(BRACKETTABLES_WRITETABLES(ref, first), noErr);
        FSClose(ref);
        BRACKETTABLES_DISPOSETABLES(&first);
        std::string back = readFile("Tables/State table");
        if (inUse == 0) {
            EXPECT_EQ(back.size(), 0u);
        } else {
            bytes[20] = 1;
            EXPECT_EQ(back, bytes) << inUse;
        }
    }
}

TEST_F(BracketTables, TheChosenTableFollowsTheRulesInOrder) {
    // Tables marked by their add value so the choice can be seen.
    const struct {
        const char* what;
        std::vector<std::pair<SmallInt, SmallInt>> tables;  // status, period
        double chosenAdd;                                     // the table's position + 1, 0 for none
    } cases[] = {
        {"exact", {{0, 0}, {0, 9}, {2, 3}}, 3},
        {"own status, annual", {{0, 0}, {0, 3}, {2, 9}}, 3},
        {"any status, own period", {{0, 0}, {0, 9}, {0, 3}}, 3},
        {"any status, annual only when nothing closer", {{2, 0}, {0, 9}}, 2},
        {"own status, any period", {{0, 0}, {2, 0}}, 2},
        {"any, any", {{1, 3}, {0, 0}}, 2},
        {"first in file order", {{2, 3}, {2, 3}}, 1},
        {"none", {{1, 3}, {4, 0}}, 0},
    };
    for (const auto& c : cases) {
        TaxRecPtr first = nullptr, last = nullptr;
        double add = 1;
        for (auto [status, period] : c.tables) {
            auto* n = new TaxRecNode{Table(status, period, add++), nullptr};
            (last ? last->next : first) = n;
            last = n;
        }
        TaxRecPtr chosen = BRACKETTABLES_CHOOSETABLE(first, 2, 3);
        EXPECT_EQ(chosen ? chosen->table.rowAdd[0] : 0, c.chosenAdd) << c.what;
        BRACKETTABLES_DISPOSETABLES(&first);
    }
}

TEST_F(BracketTables, BracketsAreExclusiveBelowAndInclusiveAbove) {
    NewTaxRec t{};
    t.rowFrom[0] = 0, t.rowThrough[0] = 1000, t.rowMultiply[0] = 0.1;
    t.rowFrom[1] = 1000, t.rowThrough[1] = 0, t.rowSubtract[1] = 1000, t.rowMultiply[1] = 0.2, t.rowAdd[1] = 100;
    const struct {
        double amount, result;
        SmallInt bracket;
    } cases[] = {{500, 50, 1}, {1000, 100, 1}, {1000.01, 100.002, 2}, {5000, 900, 2}, {0, 0, 0}, {-5, 0, 0}};
    for (const auto& c : cases) {
        SmallInt bracket = -1;
        EXPECT_NEAR(BRACKETTABLES_APPLYBRACKETS(t, c.amount, &bracket), c.result, 1e-9) << c.amount;
        EXPECT_EQ(bracket, c.bracket) << c.amount;
    }
    // Wages less the standard deduction and the claims; an annual table is
    // applied to the year's wages and brought back to the period.
    t.standardDeduction = 100;
    t.perClaimDeduction = 50;
    EXPECT_NEAR(BRACKETTABLES_COMPUTE(t, 700, 2, 52), 50, 1e-9);
    t.payPeriod = kBracketAnnualPeriod;
    t.standardDeduction = 0;
    t.perClaimDeduction = 0;
    EXPECT_NEAR(BRACKETTABLES_COMPUTE(t, 100, 0, 52), (100 + (5200 - 1000) * 0.2) / 52, 1e-9);
}

}  // namespace
