// The MICR line of a check form: every variable of class 20 under the option
// bits that frame the transit, account and check numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/GlobalVariables.h"
#include "company/EditCompInfo.h"
#include "payrun/MicrLine.h"
#include "platform/Memory.h"
#include "tests/support/ScratchHome.h"

namespace {

constexpr LongInt Bits(std::initializer_list<int> bits) {
    LongWord w = 0;
    for (int b : bits) w |= LongWord(1) << b;
    return LongInt(w);
}

class MicrLine : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        NewCompRec company{};
        company.name = "Acme Tools";
        company.address = "12 Main Street";
        company.city = "Springfield";
        company.state = "IL";
        company.zip = "62701";
        GLOBALVARIABLES_CURRENTCOMPANY = NewHandleClear(sizeof company);
        std::memcpy(*GLOBALVARIABLES_CURRENTCOMPANY, &company, sizeof company);
        version10CompInfoRec more{};
        more.address2 = "Suite 4";
        GLOBALVARIABLES_G_VERSION10COMPINFO = NewHandleClear(sizeof more);
        std::memcpy(*GLOBALVARIABLES_G_VERSION10COMPINFO, &more, sizeof more);
        GLOBALVARIABLES_CHECKNUMBER = 1042;
    }
    void TearDown() override {
        DisposeHandle(GLOBALVARIABLES_CURRENTCOMPANY);
        DisposeHandle(GLOBALVARIABLES_G_VERSION10COMPINFO);
        GLOBALVARIABLES_CURRENTCOMPANY = GLOBALVARIABLES_G_VERSION10COMPINFO = nullptr;
        ScratchHome::TearDown();
    }
    static void setBank(LongInt flags) {
        MICRBankInfoRec bank{};
        bank.text0 = "First Bank of Springfield 70-2345/719";
        bank.text102 = "First Bank\rSpringfield, IL";
        bank.text358 = "071923456";
        bank.text374 = "123-456-7";
        bank.flags = flags;
        std::memcpy(GLOBALVARIABLES_G_MICRBANKINFO, &bank, sizeof bank);
    }
};

TEST_F(MicrLine, EveryVariableUnderTheFramingBits) {
    const struct {
        LongInt flags;
        SmallInt variable;
        const char* text;
    } cases[] = {
        // The check number: bare digits, or between on-us symbols with bit 20.
        {0, 1, "1042"},
        {Bits({20}), 1, "C1042C"},
        {Bits({0, 1, 10, 11}), 1, "1042"},
        // The transit number: framed only with bit 0; transit, amount or on-us symbols.
        {0, 2, "071923456"},
        {Bits({0}), 2, "C071923456C"},
        {Bits({0, 1}), 2, "A071923456A"},
        {Bits({0, 2}), 2, "B071923456B"},
        {Bits({0, 1, 2}), 2, "A071923456A"},
        {Bits({1}), 2, "071923456"},
        {Bits({2}), 2, "071923456"},
        {Bits({10, 11, 12}), 2, "071923456"},
        // The account number: the same with bits 10 to 12; its dashes print as "D" either way.
        {0, 3, "123D456D7"},
        {Bits({10}), 3, "C123D456D7C"},
        {Bits({10, 11}), 3, "A123D456D7A"},
        {Bits({10, 12}), 3, "B123D456D7B"},
        {Bits({11}), 3, "123D456D7"},
        {Bits({0, 1}), 3, "123D456D7"},
        // The company, the bank and the numbers as stored.
        {0, 4, ""},
        {0, 5, "Acme Tools"},
        {0, 6, "12 Main Street"},
        {0, 7, "Suite 4"},
        {0, 8, "Springfield"},
        {0, 9, "IL"},
        {0, 10, "62701"},
        {0, 11, ""},
        {0, 12, "First Bank of Springfield 70-2345/719"},
        {0, 13, "First Bank\rSpringfield, IL"},
        {0, 14, ""},
        {Bits({0, 1}), 15, "071923456"},
        {Bits({10}), 16, "123-456-7"},
        // Outside 1 to 16: nothing.
        {Bits({0, 10, 20}), 0, ""},
        {Bits({0, 10, 20}), 17, ""},
        {Bits({0, 10, 20}), -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("variable " + std::to_string(c.variable) + " flags " + std::to_string(c.flags));
        setBank(c.flags);
        EXPECT_EQ(returnMICRValue(c.variable).utf8(), c.text);
    }
    // A payment without a check (a direct deposit's -111, an unnumbered
    // payment) puts no number on the line.
    setBank(Bits({20}));
    for (const LongInt number : {-111, -1, 0}) {
        GLOBALVARIABLES_CHECKNUMBER = number;
        EXPECT_EQ(returnMICRValue(1).utf8(), "") << number;
    }
}

TEST_F(MicrLine, CompanyValuesAreEmptyWithoutACompany) {
    setBank(Bits({0, 1}));
    DisposeHandle(GLOBALVARIABLES_CURRENTCOMPANY);
    DisposeHandle(GLOBALVARIABLES_G_VERSION10COMPINFO);
    GLOBALVARIABLES_CURRENTCOMPANY = GLOBALVARIABLES_G_VERSION10COMPINFO = nullptr;
    for (SmallInt variable : {5, 6, 7, 8, 9, 10}) EXPECT_EQ(returnMICRValue(variable).utf8(), "") << variable;
    EXPECT_EQ(returnMICRValue(2).utf8(), "A071923456A");
}

}  // namespace
