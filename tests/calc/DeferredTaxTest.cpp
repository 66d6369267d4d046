// Taxes that the tax-table engine computes again once the check's other
// withholdings are known, and what the engine is handed in each pass.
#include <gtest/gtest.h>

#include "calc/ProcessPayrollUnit.h"
#include "taxtables/RivodadiSupportOpen.h"
#include "taxtables/RivodadiSupportPayroll.h"
#include "tests/calc/CheckFixture.h"
#include "tests/taxtables/TaxFileBuilder.h"

namespace {

using namespace checktest;

// Tax items of the test file; each shows in its result what the engine read.
enum : LongInt {
    kEchoFederal = 10,  // A=F: waits for the check's federal income tax
    kEchoMedicare = 11, // A=M
    kEchoSSYear = 12,   // A=Oy: read at once
};

class DeferredTax : public CheckFixture {
protected:
    void SetUp() override {
        CheckFixture::SetUp();
        taxtest::TaxFileBuilder b;
        b.settings(2026, 1);
        b.location(128, "United States", 1, 0, 2);
        b.location(129, "Federal", 2, 1, 2);
        ResID base = 128, complex = 128;
        auto echo = [&](LongInt id, const char* formula) {
            b.baseTax(base++, id, "Echo", 2, false, 0, 3, 3);
            b.complex(complex, id, 0);
            b.addText(kRBPostFormulaType, complex++, formula);
        };
        echo(kEchoFederal, "A=F");
        echo(kEchoMedicare, "A=M");
        echo(kEchoSSYear, "A=Oy");
        FSSpec spec = taxtest::Spec(taxtest::Folder("Tax Tables"), "Zeruvu Rivodadi.tax");
        b.write(spec);
        ASSERT_EQ(RBInitRivodadi(nullptr, &spec), noErr);
        RIVODADISUPPORT_G_RIVODADIVALID = true;
    }
    void TearDown() override {
        RBCloseRivodadi();
        CheckFixture::TearDown();
    }
    RecInMemHndl engineItem(SmallInt index, const char* title, LongInt typeWord, LongInt taxItem) {
        RecInMemHndl d = deduction(index, title, typeWord, Bits({mwCode}), 0);
        (**d).rec.taxItemID = taxItem;
        return d;
    }
};

TEST_F(DeferredTax, ADeferredTaxIsComputedWithTheFirstPassTotals) {
    salary(0, 1000);
    // Listed first, so that its first answer comes before the others exist.
    engineItem(0, "Surtax", Bits({dtLocal}), kEchoFederal);
    engineItem(1, "Medicare echo", Bits({dtMisc}), kEchoMedicare);
    RecInMemHndl ssYear = engineItem(2, "SS year", Bits({dtMisc}), kEchoSSYear);
    deduction(3, "Federal", Bits({dtFederal}), Bits({mwNormal}), 150);
    RecInMemHndl medicare = deduction(4, "Medicare", Bits({dtMedicare}), Bits({mwGrossPercent}), 1.45);
    RecInMemHndl ss = deduction(5, "Social Security", Bits({dtSocialSecurity}), Bits({mwGrossPercent}), 6.2);
    (**ss).ytdAmount = 50000;
    (**medicare).ytdAmount = 7000;
    calculate();
    // The deferred ones have no line in the first pass: theirs come after the others.
    const std::vector<CheckLine> l = Lines();
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[5].title, "Surtax");
    EXPECT_EQ(l[6].title, "Medicare echo");
    // F in dollars, M in cents, as the engine reads them.
    EXPECT_EQ(line(kItemDeduction, 0).amount, 15000);
    EXPECT_EQ(line(kItemDeduction, 1).amount, 1450 * 100);
    // A tax that does not wait saw every total as 0.00.
    EXPECT_EQ(line(kItemDeduction, 2).amount, 0);
    EXPECT_FALSE((**ssYear).engineDeferred);
    EXPECT_EQ(CheckWithholdingPairs(), "F=150.00;S=0.00;O=6,200.00;M=1,450.00;Oy=50,000.00;My=7,000.00;");
}

TEST_F(DeferredTax, AnEmployerItemTakesTheEnginesFirstAnswer) {
    salary(0, 1000);
    deduction(0, "Federal", Bits({dtFederal}), Bits({mwNormal}), 150);
    RecInMemHndl e = employer(0, "Of federal", Bits({ctMisc}), Bits({mwCode}), 0);
    (**e).rec.taxItemID = kEchoFederal;
    calculate();
    // The employer pass runs after the deductions: F is known, and the
    // engine's wish to rerun is not followed.
    EXPECT_EQ(line(kItemEmployer, 0).amount, 15000);
    EXPECT_EQ(Lines().size(), 3u);
}

}  // namespace
