// The exported items of a forms-exchange export: the state item-code table,
// the "PIM" lines, the state and local records of the pay-history lines, the
// unemployment wage base and the company sums.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "company/EditCompInfo.h"
#include "items/BitChecker.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/yearend/YearEndFixture.h"
#include "yearend/ExchangeExport.h"
#include "yearend/ExchangeItems.h"
#include "yearend/W2Links.h"

namespace {

using Fields = std::vector<std::string>;
using yearendtest::ExchangeLines;

LongWord Day(int m, int d) { return LongWord(platform::MacSeconds(2026, m, d, 1, 1, 1)); }

// Adds to the sample company the kinds of items that the export treats differently: disability,
// local and unemployment tax. The tests build pay-history lines for these items, pass them to the
// exporter and look at the global record chains or at the captured text.
class ExchangeItems : public payruntest::SampleCompany {
protected:
    SmallInt federal = -1, medicare = -1, illinois = -1, disability = -1, local = -1, suta = -1;

    void SetUp() override {
        SampleCompany::SetUp();
        // A failed ASSERT in the base class only leaves the base SetUp, so this has to be checked
        // before its company is used.
        if (HasFatalFailure()) return;
        // These three items come with the sample company and are found by title. The next three
        // are added here.
        federal = yearendtest::DeductionIndex("Federal Income Tax");
        medicare = yearendtest::DeductionIndex("Medicare");
        illinois = yearendtest::DeductionIndex("Illinois Income Tax");
        disability = add(kItemDeduction, "CA Disability", dtDisability, 0);
        local = add(kItemDeduction, "Peoria City Tax", dtLocal, 0);
        suta = add(kItemEmployer, "IL Unemployment", ctSUTA, 3.5);
        // Loads the state item-code table that the lookups need; TearDown releases it.
        RFUNIVERSALEXPORTER_DLPIMIDS();
        RFUNIVERSALEXPORTER_G_OUFINCLUDES.all = true;
        // The pay period sets the start date of the records: monthly pay on 4/15 starts on 3/15.
        RFUNIVERSALEXPORTER_G_OUFPAIDON = kPayMonthly;
    }
    void TearDown() override {
        RFUNIVERSALEXPORTER_KILLPIMIDS();
        SampleCompany::TearDown();
    }
    // typeBit is a bit number and is turned into the mask the item stores. The method returns a
    // value, so a failed insert is recorded with EXPECT and does not stop the test.
    SmallInt add(SmallInt kind, const char* title, int typeBit, double amount) {
        IncWithRec rec{};
        rec.title = PStr<32>(title);
        rec.typeWord = LongInt(1) << typeBit;
        rec.amount = amount;
        // No tax table is attached, so the export has to find the item's code through its type.
        rec.taxTableID = -1;
        SmallInt index = -1;
        EXPECT_EQ(InsertItemIntoItemFile(kind, rec, index), noErr) << title;
        return index;
    }
    static IncWithRec item(SmallInt kind, SmallInt index) {
        IncWithRec rec{};
        EXPECT_EQ(ReadItemRecord(kind, index, rec), noErr);
        return rec;
    }
    // Builds a pay-history line. On such a line the rate field holds the wages and the hours field
    // the tips. The type is copied from the stored item for deductions and employer items only; an
    // income line keeps 0.
    static YTDRecord line(SmallInt kind, SmallInt index, LongInt amount, LongInt wages, LongInt tips = 0) {
        YTDRecord r{};
        r.kind = kind;
        r.item = index;
        r.amount = amount;
        r.rate = wages;
        r.hours = tips;
        if (kind == kItemDeduction || kind == kItemEmployer) r.typeWord = item(kind, index).typeWord;
        return r;
    }
    // Returns the "PIM" lines split into fields. Writing them also numbers the items, and the
    // records made later carry these numbers, so some tests call this only for that effect.
    static std::vector<Fields> pimLines() {
        yearend::ExchangeCapture capture;
        RFUNIVERSALEXPORTER_WRITEPIMLINES(0);
        return ExchangeLines(capture.bytes());
    }
};

TEST_F(ExchangeItems, StateItemCodeTable) {
    const struct {
        const char* text;
        Fields parts;
    } cases[] = {
        {"XX;a;b", {"XX", "a", "b", "", "", "", ""}},
        {"XX;1;2;3;4;5;6;7;8", {"XX", "1", "2", "3", "4", "5", "6"}},  // parts past the seventh are ignored
        {"XX;ABCDEFGHIJ", {"XX", "ABCDEFGH", "", "", "", "", ""}},     // a part is cut to 8 characters
        {";;;", {"", "", "", "", "", "", ""}},
    };
    // ";;;" shows that missing parts come out empty, and the first two rows that the state and six
    // codes are the most a row holds.
    for (const auto& c : cases) {
        PIMIDRec row;
        RFUNIVERSALEXPORTER_GETPARTS(Str255(c.text), row);
        Fields got = {std::string(row.state.bytes())};
        for (const auto& code : row.codes) got.emplace_back(code.bytes());
        EXPECT_EQ(got, c.parts) << c.text;
    }
    // The state is found whatever its case, and an unknown one gives null.
    const PIMIDRec* il = RFUNIVERSALEXPORTER_RETURNSTATEPIM(Str255("il"));
    ASSERT_NE(il, nullptr);
    EXPECT_EQ(il->codes[pimStateWithholding].bytes(), "ILSIT");
    EXPECT_EQ(il->codes[pimEmployerSUTA].bytes(), "ILSUI");
    EXPECT_EQ(RFUNIVERSALEXPORTER_RETURNSTATEPIM(Str255("ZZ")), nullptr);

    // Without a code of the tax tables the code comes from the state's row by the item's type.
    Str255 state, code;
    RFUNIVERSALEXPORTER_LOOKUPPIMTAXTYPE(item(kItemDeduction, disability), kItemDeduction, state, code);
    EXPECT_EQ(state.bytes(), "CA");
    EXPECT_EQ(code.bytes(), "CASDI");
    RFUNIVERSALEXPORTER_LOOKUPPIMTAXTYPE(item(kItemEmployer, suta), kItemEmployer, state, code);
    EXPECT_EQ(code.bytes(), "ILSUI");
}

TEST_F(ExchangeItems, ItemLinesListW2LinksFirstAndTaxItemsOnce) {
    // Links the Medicare deduction to a W-2 entry. The link's number, 3325, comes back as the code
    // on the first line.
    RFUNIVERSALEXPORTER_G_OUFW2MATCHES = {{3325, kItemDeduction, medicare}};
    const std::vector<Fields> lines = pimLines();
    // The loop and the checks below index into these lines, so too few of them ends the test here.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], (Fields{"PIM", "Medicare", "1", "Medicare", "3325", "W2", "", "", "0"}));
    std::size_t medicareTaxLine = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i].size(), 9u);
        EXPECT_EQ(lines[i][2], std::to_string(i + 1));  // numbered across the three groups
        // Index 0 is the linked line, so a later "Medicare" is the tax line. The value stored is
        // its printed number, one more than the index; 0 would mean that it was not found.
        if (i > 0 && lines[i][1] == "Medicare") medicareTaxLine = i + 1;
    }
    auto find = [&](const std::string& name) {
        for (const Fields& f : lines)
            if (f[1] == name) return f;
        return Fields{};
    };
    EXPECT_EQ(find("Federal Income Tax")[5], "FE");
    EXPECT_EQ(find("CA Disability")[4], "CASDI");
    EXPECT_EQ(find("CA Disability")[5], "CA");
    EXPECT_EQ(find("IL Unemployment")[4], "ILSUI");
    EXPECT_EQ(find("IL Unemployment")[5], "IL");

    // The linked tax deduction is listed twice; its records carry the tax line's number and "W2".
    ASSERT_GT(medicareTaxLine, 1u);
    Str255 codeText;
    EXPECT_EQ(RFUNIVERSALEXPORTER_LOOKUPPIMID(line(kItemDeduction, medicare, 0, 0), codeText),
              SmallInt(medicareTaxLine));
    // W-2 mode is off here, yet the linked deduction makes a record. In the next test the federal
    // tax, which has no link, makes none in that mode.
    ASSERT_TRUE(RFUNIVERSALEXPORTER_CHECKOUFESIELI(line(kItemDeduction, medicare, 1450, 100000), Day(3, 15), false, 0));
    ASSERT_EQ(RFUNIVERSALEXPORTER_G_FIRSTOUFESI.size(), 1u);
    EXPECT_EQ(RFUNIVERSALEXPORTER_G_FIRSTOUFESI[0].code.bytes(), "W2");
    EXPECT_EQ(RFUNIVERSALEXPORTER_G_FIRSTOUFESI[0].sequence, SmallInt(medicareTaxLine));
}

// Each row passes one line to the exporter and names the chain that must receive its record. The
// expected local code, "Peoria C", is the item title cut to eight characters.
TEST_F(ExchangeItems, RecordsOfPayHistoryLines) {
    pimLines();
    const struct {
        const char* what;
        SmallInt kind, index;
        bool w2Mode;
        int chain;  // 0 none, 1 state level, 2 local
        const char* code;
    } cases[] = {
        {"federal, W-2 mode", kItemDeduction, -1, true, 1, "FE"},
        {"federal", kItemDeduction, -1, false, 0, ""},
        {"state", kItemDeduction, -2, false, 1, "Il"},
        {"disability", kItemDeduction, -3, false, 1, "CA"},
        {"local", kItemDeduction, -4, false, 2, "Peoria C"},
        {"SUTA", kItemEmployer, -5, false, 1, "IL"},
    };
    for (const auto& c : cases) {
        // The negative numbers in the table stand for the item indexes that SetUp found or made.
        const SmallInt index = c.index == -1   ? federal
                               : c.index == -2 ? illinois
                               : c.index == -3 ? disability
                               : c.index == -4 ? local
                                               : suta;
        // Both chains are emptied so that each row counts only its own record.
        RFUNIVERSALEXPORTER_G_FIRSTOUFESI.clear();
        RFUNIVERSALEXPORTER_G_FIRSTOUFELI.clear();
        RFUNIVERSALEXPORTER_G_OUFTIPS = 700;
        EXPECT_TRUE(RFUNIVERSALEXPORTER_CHECKOUFESIELI(line(c.kind, index, 1234, 250000), Day(4, 15), c.w2Mode, 80555))
            << c.what;
        const auto& chain = c.chain == 2 ? RFUNIVERSALEXPORTER_G_FIRSTOUFELI : RFUNIVERSALEXPORTER_G_FIRSTOUFESI;
        // Adding both sizes also catches a record that went into the wrong chain, or into both.
        EXPECT_EQ(RFUNIVERSALEXPORTER_G_FIRSTOUFESI.size() + RFUNIVERSALEXPORTER_G_FIRSTOUFELI.size(),
                  std::size_t(c.chain == 0 ? 0 : 1))
            << c.what;
        // Skips the field checks when there is no record to read, so a failure above does not lead
        // to an access outside the chain.
        if (c.chain == 0 || chain.empty()) continue;
        const OUFESIRec& r = chain[0];
        EXPECT_EQ(r.code.bytes(), c.code) << c.what;
        EXPECT_EQ(r.subjectWages, 250000) << c.what;
        EXPECT_EQ(r.tips, 700) << c.what;  // no tips on the line: those paid so far in the check
        EXPECT_EQ(r.tax, 1234) << c.what;
        // The call gets 80555 thousandths of an hour and the record holds hundredths: 80.555
        // becomes 80.55, cut and not rounded.
        EXPECT_EQ(r.hours, 8055) << c.what;
        EXPECT_EQ(r.payDate, Day(4, 15)) << c.what;
        EXPECT_EQ(r.periodStart, Day(3, 15)) << c.what;
        EXPECT_GT(r.sequence, 0) << c.what;
    }
    // An income line is covered but makes no record; an item outside the include list is not covered.
    RFUNIVERSALEXPORTER_G_FIRSTOUFESI.clear();
    EXPECT_TRUE(RFUNIVERSALEXPORTER_CHECKOUFESIELI(line(kItemIncome, 0, 100000, 0), Day(4, 15), true, 0));
    EXPECT_TRUE(RFUNIVERSALEXPORTER_G_FIRSTOUFESI.empty());
    // A fresh include list without the "all" switch covers only its pairs of item kind and index,
    // here Illinois alone.
    RFUNIVERSALEXPORTER_G_OUFINCLUDES = OUFIncludes{};
    RFUNIVERSALEXPORTER_G_OUFINCLUDES.pairs[0][0] = kItemDeduction;
    RFUNIVERSALEXPORTER_G_OUFINCLUDES.pairs[0][1] = illinois;
    EXPECT_FALSE(RFUNIVERSALEXPORTER_CHECKOUFESIELI(line(kItemDeduction, federal, 1, 1), Day(4, 15), true, 0));
    EXPECT_TRUE(RFUNIVERSALEXPORTER_CHECKOUFESIELI(line(kItemDeduction, illinois, 1, 1), Day(4, 15), true, 0));
}

TEST_F(ExchangeItems, EveryPaycheckGetsAnUnemploymentRecordWithItsWageBase) {
    pimLines();
    OtherRecord setting{};
    setting.kind = kItemEmployer;
    setting.itemIndex = suta;
    setting.typeWord = LongInt(1) << ctSUTA;
    // Makes a record from the company setting before any check is seen. It has the item's rate of
    // 3.5 but no date yet.
    RFUNIVERSALEXPORTER_ADDZEROVALUEESI(setting);
    ASSERT_EQ(RFUNIVERSALEXPORTER_G_FIRSTOUFESI.size(), 1u);
    EXPECT_DOUBLE_EQ(RFUNIVERSALEXPORTER_G_FIRSTOUFESI[0].rate, 3.5);

    // A check without a SUTA line, then one with a SUTA line.
    std::size_t before = RFUNIVERSALEXPORTER_G_FIRSTOUFESI.size();
    // The first argument is the chain's size before the check's lines were added. Nothing was
    // added since, so this check has no SUTA record and gets a copy of the setting's record with
    // wages of 300000 and no tax.
    RFUNIVERSALEXPORTER_SETMAGICWAGES(before, 300000, Day(1, 15));
    before = RFUNIVERSALEXPORTER_G_FIRSTOUFESI.size();
    RFUNIVERSALEXPORTER_CHECKOUFESIELI(line(kItemEmployer, suta, 1050, 310000), Day(2, 15), false, 0);
    // The check's own SUTA record lies at or after the given position, so no copy is made. Its
    // wages change from 310000 to 320000 and its tax of 1050 stays.
    RFUNIVERSALEXPORTER_SETMAGICWAGES(before, 320000, Day(2, 15));

    const auto& chain = RFUNIVERSALEXPORTER_G_FIRSTOUFESI;
    ASSERT_EQ(chain.size(), 3u);
    // The settings' record is dated with the first check; the copy carries that check's wage base.
    EXPECT_EQ(chain[0].payDate, Day(1, 15));
    EXPECT_EQ(chain[0].subjectWages, 0);
    EXPECT_EQ(chain[1].payDate, Day(1, 15));
    EXPECT_EQ(chain[1].subjectWages, 300000);
    EXPECT_EQ(chain[1].tax, 0);
    EXPECT_EQ(chain[2].payDate, Day(2, 15));
    EXPECT_EQ(chain[2].subjectWages, 320000);
    EXPECT_EQ(chain[2].tax, 1050);
}

TEST_F(ExchangeItems, CompanyTotalsSumRecordsOfTheSameItemAndDay) {
    pimLines();
    // Each pass stands for one paycheck. The chains are emptied first because their records are
    // added to the company sums: a first check left in place would count twice, giving 450000
    // instead of 350000.
    for (LongInt wages : {100000, 250000}) {
        RFUNIVERSALEXPORTER_G_FIRSTOUFESI.clear();
        RFUNIVERSALEXPORTER_G_FIRSTOUFELI.clear();
        RFUNIVERSALEXPORTER_CHECKOUFESIELI(line(kItemDeduction, illinois, wages / 20, wages), Day(5, 15), false, 0);
        RFUNIVERSALEXPORTER_CHECKOUFESIELI(line(kItemDeduction, local, 100, wages), Day(5, 15), false, 0);
        RFUNIVERSALEXPORTER_ADDTOCSIHANDLES();
    }
    ASSERT_EQ(RFUNIVERSALEXPORTER_G_FIRSTOUFCSI.size(), 1u);
    ASSERT_EQ(RFUNIVERSALEXPORTER_G_FIRSTOUFCLI.size(), 1u);
    EXPECT_EQ(RFUNIVERSALEXPORTER_G_FIRSTOUFCSI[0].subjectWages, 350000);
    // The tax is a twentieth of the wages: 5000 + 12500 = 17500.
    EXPECT_EQ(RFUNIVERSALEXPORTER_G_FIRSTOUFCSI[0].tax, 17500);
    EXPECT_EQ(RFUNIVERSALEXPORTER_G_FIRSTOUFCLI[0].tax, 200);
    EXPECT_TRUE(RFUNIVERSALEXPORTER_G_FIRSTOUFCLI[0].account.empty());
    yearend::ExchangeCapture capture;
    RFUNIVERSALEXPORTER_WRITEOUFCSI(0);
    const std::vector<Fields> lines = ExchangeLines(capture.bytes());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0][0], "CSI");
    EXPECT_EQ(lines[0][5], "3,500.00");
    EXPECT_EQ(lines[1][0], "CLI");
    // Writing the sums also empties them, so a following export starts from nothing.
    EXPECT_TRUE(RFUNIVERSALEXPORTER_G_FIRSTOUFCSI.empty());
}

}  // namespace
