// The sample company's "Illinois Unemployment", an unemployment item worked
// out at its own rate with no tax-table item: opened in the item editor and
// OK'd with nothing changed, at the company's level and at an employee's,
// it stays exactly as it was and James Carter's check still carries it. An
// item given the tax-table method with no tax to work it out by is refused
// at OK with the reason.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "items/V11VEAssign.h"
#include "items/V11VEAssistant.h"
#include "items/V11VariableEditors.h"
#include "storage/CarbonSupport.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/Packed.h"

namespace {

constexpr SmallInt kEmployerDialog = 11304, kUpdateListDialog = 11305;
constexpr const char* kCarter = "Carter, James";
constexpr const char* kItem = "Illinois Unemployment";

class TaxTypedItemEdit : public payruntest::SampleCompany {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        GLOBALVARIABLES_EZDATAHANDLE = NewHandleClear(sizeof(VOVudDLogRec));
        TheTabData().title = Str255(kUntitledName);  // nobody shown: the company's level
    }
    void TearDown() override {
        user.clear();
        V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES = false;
        V11VEASSISTANT_KILLEDITVARIABLES();
        if (GLOBALVARIABLES_EZDATAHANDLE) DisposeHandle(GLOBALVARIABLES_EZDATAHANDLE);
        GLOBALVARIABLES_EZDATAHANDLE = nullptr;
        SampleCompany::TearDown();
    }
    static SmallInt ItemIndex() {
        for (SmallInt i = 0; i < CountItemRecords(kItemEmployer); ++i) {
            IncWithRec item{};
            if (ReadItemRecord(kItemEmployer, i, item) == noErr && Str255(item.title).utf8() == kItem) return i;
        }
        return -1;
    }
    static std::vector<uint8_t> ItemBytes(SmallInt index) {
        IncWithRec item{};
        EXPECT_EQ(ReadItemRecord(kItemEmployer, index, item), noErr);
        const auto* p = reinterpret_cast<const uint8_t*>(&item);
        return std::vector<uint8_t>(p, p + sizeof item);
    }
    static std::vector<uint8_t> CarterSetting(SmallInt index) {
        const OtherRecord rec = employeetest::StoredSetting(GLOBALVARIABLES_ALTVREFS[1], kCarter, kItemEmployer, index);
        const auto* p = reinterpret_cast<const uint8_t*>(&rec);
        return std::vector<uint8_t>(p, p + sizeof rec);
    }
    // The amount of the item on Carter's check, worked out afresh.
    LongInt CarterAmount(SmallInt index) {
        open(kCarter);
        for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next)
            if ((**h).rec.kind == ytdEmployer && (**h).rec.item == index) return (**h).rec.amount;
        ADD_FAILURE() << "no line of " << kItem;
        return -1;
    }
    // The editor on the item, from the Payroll Items tab's chain.
    static bool Edit(SmallInt index) {
        V11VEASSISTANT_KILLEDITVARIABLES();
        V11VEASSISTANT_DOWNLOADVARIABLES();
        VERecInMemHndl row = nullptr;
        for (VERecInMemHndl e = GLOBALVARIABLES_EDITVARIABLEFIRSTCONT; e; e = (**e).next)
            if ((**e).index == index) row = e;
        EXPECT_NE(row, nullptr);
        SmallInt i = index;
        return V11VARIABLEEDITORS_V11EDITDEDUCTIONCONTRIBUTION(i, false, row, nullptr);
    }
};

TEST_F(TaxTypedItemEdit, OKWithNothingChangedLeavesTheItemAsItWas) {
    const SmallInt index = ItemIndex();
    ASSERT_GE(index, 0);
    const LongInt amount = CarterAmount(index);
    ASSERT_GT(amount, 0);
    const std::vector<uint8_t> item = ItemBytes(index), setting = CarterSetting(index);
    DISKUTILS_NEWCLOSEFILE();

    // At the company's level, for every employee of the list.
    V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES = true;
    user.waitDialog(kEmployerDialog).clickItem(1).waitDialog(kUpdateListDialog).clickItem(1);
    ASSERT_TRUE(Edit(index));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(ItemBytes(index), item);
    EXPECT_EQ(CarterSetting(index), setting);
    EXPECT_EQ(CarterAmount(index), amount);

    // At Carter's own level, with his file loaded.
    V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES = false;
    TheTabData().title = Str255(kCarter);
    user.clear();
    user.waitDialog(kEmployerDialog).clickItem(1);
    ASSERT_TRUE(Edit(index));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(ItemBytes(index), item);
    EXPECT_EQ(CarterSetting(index), setting);
    EXPECT_EQ(CarterAmount(index), amount);
}

// Choosing the tax-table method for the item (the method menu stays open to
// it) and leaving the taxes offered without a choice: OK says that no tax is
// chosen and keeps the dialog; Cancel leaves the item as it was.
TEST_F(TaxTypedItemEdit, AnItemWithNoTaxToWorkItOutByIsRefusedAtOK) {
    const SmallInt index = ItemIndex();
    ASSERT_GE(index, 0);
    const std::vector<uint8_t> item = ItemBytes(index);
    V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES = true;
    RIVODADISUPPORT_G_RIVODADIVALID = false;  // the taxes cannot be offered: none is chosen
    user.waitDialog(kEmployerDialog).popup(11, 5).alertButton(1).clickItem(1).alertButton(1).clickItem(2);
    SmallInt i = index;
    V11VEASSISTANT_DOWNLOADVARIABLES();
    VERecInMemHndl row = nullptr;
    for (VERecInMemHndl e = GLOBALVARIABLES_EDITVARIABLEFIRSTCONT; e; e = (**e).next)
        if ((**e).index == index) row = e;
    EXPECT_FALSE(V11VARIABLEEDITORS_V11EDITDEDUCTIONCONTRIBUTION(i, false, row, nullptr));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    const auto& alerts = platform::ShownAlerts();
    ASSERT_FALSE(alerts.empty());
    EXPECT_NE(alerts.back().texts.at(0).find("No tax is chosen for \"Illinois Unemployment\""), std::string::npos)
        << alerts.back().texts.at(0);
    EXPECT_EQ(ItemBytes(index), item);
}

}  // namespace
