// The sample company ready for a run of the process-payroll wizard: the
// pay histories of its three employees emptied, the next check number 1001,
// the wizard's stored stage the first and the pay-period ending date not
// asked yet.
#pragma once

#include <string>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "ledgers/LiabilityRegs.h"
#include "payrun/QueueUtils.h"
#include "platform/Files.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/Screens.h"

namespace payruntest {

inline const char* const kWizardEmployees[] = {"Lopez, Maria", "Carter, James", "Shah, Priya"};

class WizardRun : public WizardCompany {
protected:
    void SetUp() override {
        WizardCompany::SetUp();
        if (HasFatalFailure()) return;
        emptyHistories();
        GLOBALVARIABLES_CHECKNUMBER = 1001;
    }
    void emptyHistories() {
        for (const char* name : kWizardEmployees)
            for (const auto& c : history(name)) setprintunit::RemovePostedCheck(Str255(name), folder(), c.id);
    }
    // A click on the record-only box of row r of the employee list (18-pixel
    // rows; the third box ends 18 pixels left of the list's right edge).
    void clickRecordBox(SmallInt r) { user.clickItemAt(21, Point{SmallInt(r * 18 + 9), 282}); }
    static bool queueExists() {
        FSSpec spec{};
        return FSMakeFSSpec(0, folder(), Str255(kPayrollQueueName), &spec) == noErr;
    }
};

// The sample company with one posted check of Maria Lopez, whose taxes the
// liability registers owe.
class PostedLiabilities : public SampleCompany {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        LIABILITYREGS_DOWNLOADLIABREGS();
        open("Lopez, Maria");
        ASSERT_TRUE(SETPRINTUNIT_POSTCHECK());
        DISKUTILS_NEWCLOSEFILE();
    }
};

}  // namespace payruntest
