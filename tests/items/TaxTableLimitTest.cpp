// The sample company's Social Security items hold an old wage base of their
// own (90,000.00) while the 2026 tax tables compute them on the 2026 base
// (184,500.00): the Upper limit dialog shows the base the checks use, OK
// there with nothing changed stores no other limit, and a check past both
// figures withholds 6.2% of the 2026 base.
#include <gtest/gtest.h>

#include "app/GlobalVariables.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "items/V11VEAssign.h"
#include "items/V11VariableEditors.h"
#include "platform/ScriptedUser.h"
#include "taxtables/RivodadiSupportPayroll.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/Packed.h"

namespace {

constexpr SmallInt kDeductionDialog = 11300, kUpperLimitDialog = 655;
constexpr DialogItemIndex kUpperLimitRadio = 16, kWageBaseText = 8;
constexpr const char* kCarter = "Carter, James";

class TaxTableLimit : public payruntest::SampleCompany {
protected:
    void SetUp() override {
        payruntest::SampleCompany::SetUp();
        if (!GLOBALVARIABLES_EZDATAHANDLE) GLOBALVARIABLES_EZDATAHANDLE = NewHandleClear(sizeof(VOVudDLogRec));
    }
    void TearDown() override {
        V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES = false;
        GLOBALVARIABLES_MENULINKTO = 0;
        V11VEASSISTANT_KILLEDITVARIABLES();
        payruntest::SampleCompany::TearDown();
        if (GLOBALVARIABLES_EZDATAHANDLE) DisposeHandle(GLOBALVARIABLES_EZDATAHANDLE);
        GLOBALVARIABLES_EZDATAHANDLE = nullptr;
    }
    static SmallInt DeductionIndex(const char* title) {
        for (SmallInt i = 0; i < CountItemRecords(kItemDeduction); ++i) {
            IncWithRec item{};
            if (ReadItemRecord(kItemDeduction, i, item) == noErr && Str255(item.title).utf8() == title) return i;
        }
        return -1;
    }
    static VERecInMemHndl Row(SmallInt index) {
        for (VERecInMemHndl e = GLOBALVARIABLES_EDITVARIABLEFIRSTWITH; e; e = (**e).next)
            if ((**e).index == index) return e;
        return nullptr;
    }
};

TEST_F(TaxTableLimit, TheUpperLimitDialogShowsAndKeepsTheTablesWageBase) {
    const SmallInt ss = DeductionIndex("Social Security");
    ASSERT_GE(ss, 0);
    const OtherRecord before = employeetest::StoredSetting(GLOBALVARIABLES_ALTVREFS[1], kCarter, kItemDeduction, ss);
    ASSERT_GT(Packed(before.taxItemID), 0);
    ASSERT_EQ(Packed(before.limitOrFactor), 90000.0) << "the item's own, older wage base";
    EXPECT_EQ(RivodadiItemLimit(Packed(before.taxItemID), true, Packed(before.limitOrFactor)), 184500.0);

    // Carter's Social Security on the Payroll Items tab: Upper limit…, OK, OK.
    V11VEASSISTANT_DOWNLOADVARIABLES();
    openEmployeeFile(kCarter);
    TheTabData().title = Str255(kCarter);
    user.waitDialog(kDeductionDialog)
        .clickItem(kUpperLimitRadio)
        .waitDialog(kUpperLimitDialog)
        .expectItemText(kWageBaseText, "184,500.00")
        .clickItem(1)
        .clickItem(1);
    SmallInt index = ss;
    EXPECT_TRUE(V11VARIABLEEDITORS_V11EDITDEDUCTIONCONTRIBUTION(index, true, Row(ss), nullptr));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    const OtherRecord after = employeetest::StoredSetting(GLOBALVARIABLES_ALTVREFS[1], kCarter, kItemDeduction, ss);
    EXPECT_EQ(Packed(after.limitOrFactor), 90000.0) << "nothing changed, nothing stored";
    EXPECT_EQ(Packed(after.taxItemID), Packed(before.taxItemID));
    EXPECT_EQ(Packed(after.methodWord), Packed(before.methodWord));

    // A weekly check of 200,000.00, past both figures: 6.2% of 184,500.00,
    // not of 90,000.00 (5,580.00).
    DISKUTILS_NEWCLOSEFILE();
    setSalary(kCarter, 200000.0 * 52, kPayWeekly);
    open(kCarter);
    LongInt withheld = -1;
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next)
        if ((**h).rec.kind == ytdDeduction && (**h).rec.item == ss) withheld = (**h).rec.amount;
    EXPECT_EQ(withheld, 1143900);
}

}  // namespace
