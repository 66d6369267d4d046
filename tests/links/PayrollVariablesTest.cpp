// The payroll variables a link can name, from the sample company's files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "company/EditCompInfo.h"
#include "links/QuickBooksLink.h"
#include "storage/PayrollVariables.h"
#include "tests/payrun/SampleCompanyFixture.h"

namespace {

class PayrollVariableList : public payruntest::SampleCompanyFolders {
protected:
    // Appends departments (kind 0) and groups (kind 1) to the company file.
    void addDivisions(const std::vector<std::pair<const char*, SmallInt>>& divisions) {
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[0], Str255(defaults().fileNames[6]), fsRdWrPerm, &ref), noErr);
        ASSERT_EQ(SetFPos(ref, fsFromLEOF, 0), noErr);
        SmallInt number = 10;
        for (const auto& [title, kind] : divisions) {
            DivisionRecord d{};
            d.title = PStr<50>(title);
            d.kind = kind;
            d.number = number++;
            LongInt count = LongInt(sizeof d);
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &d, Str255("DivisionRecord")), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }
};

std::string Describe(const std::vector<links::PayrollVariable>& vars) {
    std::string out;
    for (const auto& v : vars)
        out += std::to_string(v.kind) + "/" + std::to_string(v.index) + " " + v.name.utf8() + "\n";
    return out;
}

TEST_F(PayrollVariableList, DialogOrderFromTheCompanyFiles) {
    addDivisions({{"Shop", 0}, {"Managers", 1}, {"Office", 0}});
    EXPECT_EQ(Describe(links::PayrollVariables()),
              "1/0 Net Pay\n"
              "1/1 Gross Pay (Not assigned or all)\n"
              "1/2 Gross Pay - Shop\n"
              "1/3 Gross Pay - Office\n"
              "8/-1 Regular Pay\n"
              "8/0 Regular OT\n"
              "8/1 Regular DOT\n"
              "8/2 Regular Comm.\n"
              "8/3 Regular Bonus\n"
              "8/4 EIC Payment\n"
              "2/0 Federal Income Tax\n"
              "2/1 Medicare\n"
              "2/2 Social Security\n"
              "2/3 Illinois Income Tax\n"
              "3/0 FUTA\n"
              "3/1 Medicare Match\n"
              "3/2 Social Security Match\n"
              "3/3 Illinois Unemployment\n");
}

}  // namespace
