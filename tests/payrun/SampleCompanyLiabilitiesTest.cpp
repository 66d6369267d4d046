// The sample company's state taxes are tracked as liabilities: a posted
// check puts its Illinois income tax and Illinois unemployment insurance into
// their registers, beside the federal ones, until they are paid.
#include <gtest/gtest.h>

#include "ledgers/LiabilityRegs.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/Packed.h"

namespace {

class SampleCompanyLiabilities : public payruntest::SampleCompany {};

TEST_F(SampleCompanyLiabilities, APostedCheckOwesItsStateTaxesInTheirRegisters) {
    LIABILITYREGS_DOWNLOADLIABREGS();
    struct Case {
        const char* item;
        LongInt amount;  // Maria Lopez's biweekly check of 2,100.00
    } cases[] = {
        {"Illinois Income Tax", 9838},
        {"Illinois Unemployment", 6668},  // a new employer's 3.175%
        {"Federal Income Tax", 8615},
    };
    for (const Case& c : cases) EXPECT_TRUE(liabilityregs::RowsOf(Str255(c.item)).empty()) << c.item;
    open("Lopez, Maria");
    ASSERT_TRUE(SETPRINTUNIT_POSTCHECK());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        OSErr err = noErr;
        const std::vector<LiabilityRegister> rows = liabilityregs::RowsOf(Str255(c.item), &err);
        EXPECT_EQ(err, noErr);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(Packed(rows[0].amount), c.amount);
        EXPECT_EQ(Packed(rows[0].number), 1001);
    }
}

}  // namespace
