// The older calculator's start-up: the table items of the older tax file
// with their methods, rows and records (length bytes held to their fields),
// and the code items it cannot serve.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "taxtables/TaxServerRuntime.h"
#include "tests/company/EmployeeFixture.h"

namespace {

using namespace employeetest;

void Put16(Bytes& b, std::size_t at, SmallInt v) {
    b[at] = uint8_t(uint16_t(v) >> 8);
    b[at + 1] = uint8_t(v & 0xFF);
}
void PutDouble(Bytes& b, std::size_t at, double d) {
    uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof d);
    for (int i = 0; i < 8; ++i) b[at + std::size_t(i)] = uint8_t(bits >> (56 - 8 * i));
}
void PutText(Bytes& b, std::size_t at, const std::string& s) {
    b[at] = uint8_t(s.size());
    std::memcpy(&b[at + 1], s.data(), s.size());
}

class OlderTaxFile : public EmployeeFixture {
protected:
    LongInt tables_ = 0;

    void SetUp() override {
        EmployeeFixture::SetUp();
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Tax Tables", &tables_), noErr);
        GLOBALVARIABLES_ALTVREFS[6] = tables_;
    }
    void TearDown() override {
        TAXSERVERRUNTIME_SHUTDOWNTAXSERVER();
        EmployeeFixture::TearDown();
    }
    // One state item, number 17, resources 200.
    void WriteFile() {
        Bytes ts(86, 0);
        PutText(ts, 0, "Illinois Income Tax");
        PutText(ts, 68, "IL");
        Put16(ts, 72, 200);
        Put16(ts, 74, 2);
        Put16(ts, 80, 17);
        ASSERT_EQ(HCreate(0, tables_, "Zeruvu Rivodadi", FourCC("DivA"), FourCC("TSfl")), noErr);
        HCreateResFile(0, tables_, "Zeruvu Rivodadi");
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, tables_, "Zeruvu Rivodadi", fsRdWrPerm, &ref), noErr);
        LongInt count = LongInt(ts.size());
        ASSERT_EQ(FSWrite(ref, &count, ts.data()), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
        Bytes method(1034, 0);
        Put16(method, 768, 1);
        PutRes("Zeruvu Rivodadi", tables_, FourCC("Pmth"), 200, method.data(), Size(method.size()), "raw data");
        // 100 bytes: two rows, the last 4 bytes ignored.
        Bytes rows(100, 0);
        Put16(rows, 0, 1);
        PutDouble(rows, 12, 5000.0);
        PutDouble(rows, 36, 0.05);
        Put16(rows, 48, 1);
        PutRes("Zeruvu Rivodadi", tables_, FourCC("Tabl"), 200, rows.data(), Size(rows.size()), "raw data");
        // A record whose title claims 255 characters.
        Bytes config(2094, 'x');
        config[0] = 255;
        PutText(config, 32, "Ex");
        Put16(config, 552, 5);
        PutRes("Zeruvu Rivodadi", tables_, FourCC("Cnfg"), 200, config.data(), Size(config.size()), "raw data");
    }
};

TEST_F(OlderTaxFile, StartUpLoadsTheItemsWithTheirParts) {
    WriteFile();
    TAXSERVERRUNTIME_INITIALIZETAXSERVER();
    TaxTableHndl item = TAXSERVERRUNTIME_RETURNTAXHANDLE(17, 2);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(TAXSERVERRUNTIME_RETURNTAXHANDLE(17, 3), nullptr);
    EXPECT_EQ(Str255((**item).name), Str255("Illinois Income Tax"));
    EXPECT_EQ(Str255((**item).code), Str255("IL"));
    ASSERT_NE((**item).method, nullptr);
    EXPECT_EQ((**(**item).method).kind, 1);
    int rows = 0;
    for (LUTableHndl r = (**item).rows; r; r = (**r).next) ++rows;
    EXPECT_EQ(rows, 2);
    EXPECT_DOUBLE_EQ((**(**item).rows).rec.upper, 5000.0);
    EXPECT_DOUBLE_EQ((**(**item).rows).rec.multiplier, 0.05);
    ASSERT_NE((**item).configs, nullptr);
    const PIConfigRec& c = (**(**item).configs).rec;
    EXPECT_LE(c.title.len, 30);
    EXPECT_EQ(Str255(c.name), Str255("Ex"));
    EXPECT_EQ(c.kind, 5);
}

TEST_F(OlderTaxFile, CodeItemsWithoutATableAreTheOnesItCannotServe) {
    WriteFile();
    IncWithRec served{}, unserved{}, engine{};
    served.title = PStr<32>("IL Tax");
    served.fileName = PStr<32>("17");
    served.typeWord = Bit(dtState);
    served.methodWord = Bit(15);
    served.taxTableID = -1;
    unserved = served;
    unserved.title = PStr<32>("WI Tax");
    unserved.fileName = PStr<32>("49");
    engine = unserved;
    engine.title = PStr<32>("Engine Tax");
    engine.taxTableID = 12;
    WriteItemRecords(kDeductionTypesName, kDeductionItemsFileType, {served, unserved, engine});
    WriteItemRecords(kEmployerContributionsName, kEmployerItemsFileType, {});
    taxserver::StartOlderCalculator();
    EXPECT_EQ(taxserver::UnservedCodeItems(), std::vector<Str255>{Str255("WI Tax")});
}

TEST_F(OlderTaxFile, NoFileGivesNoItems) {
    TAXSERVERRUNTIME_INITIALIZETAXSERVER();
    EXPECT_EQ(TAXSERVERRUNTIME_FIRSTTABLE, nullptr);
}

}  // namespace
