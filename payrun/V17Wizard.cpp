#include "payrun/V17Wizard.h"

#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "calc/ProcessPayrollUnit.h"
#include "payrun/PrintQueueUnit.h"
#include "payrun/QueueUtils.h"
#include "payrun/SetPrintUnit.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

SmallInt V17WIZARD_G_PPWIZARDCURRENTSTAGE = 0;

namespace {

void ResetWizard() { V17WIZARD_G_PPWIZARDCURRENTSTAGE = 0; }
const GlobalReset kResetWizard(&ResetWizard);

constexpr const char* kNothingMarkedText =
    "You haven't selected anything to do with your employees.  Use the checkboxes in the list to do this.";
constexpr const char* kChecksLeftText =
    "Some checks could not be printed or recorded.  They were left in the queue; the others were posted.";

LongInt QueueFolder() { return GLOBALVARIABLES_ALTVREFS[1]; }

}  // namespace

bool V17WIZARD_STAGEALLOWED(SmallInt stage) {
    if (stage == 3) return !MAINLOOPS_FAILSSECURITY(kModeLiabilities);
    if (stage == 5) return !MAINLOOPS_FAILSSECURITY(kModeReports);
    return true;
}

LongInt V17WIZARD_OVERTIMEAMOUNT(LongInt rateCents, LongInt hoursThousandths) {
    return DifferentialAmount(rateCents, hoursThousandths);
}

bool V17WIZARD_V17PRINTQUEUE() {
    const LongInt folder = QueueFolder();
    struct Marked {
        SmallInt id;
        LongInt process;
    };
    std::vector<Marked> marked;
    bool paper = false, deposit = false;
    for (const queueutils::QueuedCheck& c : queueutils::ReadQueue(folder)) {
        const LongInt process = c.entry.process;
        if (QueueRowCount(c.entry) == 0 || process < qpPrint || process > qpRecordOnly) continue;
        marked.push_back({c.id, process});
        paper |= process == qpPrint || process == qpDirectDeposit;
        deposit |= process == qpDirectDeposit;
    }
    if (marked.empty()) {
        utilities::StopMessage(Str255(kNothingMarkedText));
        return false;
    }
    if (!PRINTQUEUEUNIT_HANDLEPPOPTIONS(false, !paper, true, deposit)) return false;
    QUEUEUTILS_REASSNUM = true;
    QUEUEUTILS_QNEWNUM = GLOBALVARIABLES_CHECKNUMBER - 1;

    bool complete = true;
    // One check printed or recorded and posted; its entry then addresses no
    // lines, so that nothing posts it twice.
    auto post = [&](const Marked& m) {
        const bool record = m.process == qpRecordOnly;
        SETPRINTUNIT_JUSTENTER = record;
        if (!record) {
            SETPRINTUNIT_RUNTHROUGHQUEUE = true;
            GLOBALVARIABLES_DIRECTDEPOSIT = m.process == qpDirectDeposit;
        }
        const bool posted = PRINTQUEUEUNIT_PRINTAQUEUEENTRY(m.id, true, true, false, false, false);
        SETPRINTUNIT_JUSTENTER = false;
        SETPRINTUNIT_RUNTHROUGHQUEUE = false;
        if (!posted) return false;
        if (const OSErr err = queueutils::EmptyQueueEntry(folder, m.id); err != noErr) {
            LogFailure("A posted check could not be taken out of the payroll queue", err);
            return false;
        }
        return true;
    };

    if (!paper) {
        for (const Marked& m : marked)
            if (!post(m)) {
                complete = false;
                break;
            }
    } else {
        if (!printqueue::BeginQueuePrinting()) return false;
        for (const Marked& m : marked) {
            const bool posted = post(m);
            if (printqueue::QueuePrintingCancelled()) {
                complete = false;
                break;
            }
            if (!posted) {
                complete = false;
                break;
            }
        }
        printqueue::EndQueuePrinting();
    }
    GLOBALVARIABLES_DIRECTDEPOSIT = false;
    PRINTQUEUEUNIT_AFTERQUEUEREPORT();
    SETPRINTUNIT_RUNTHROUGHQUEUE = true;
    GLOBALVARIABLES_CHECKNUMBER = QUEUEUTILS_QNEWNUM + 1;
    if (!complete && !GLOBALVARIABLES_CANCELPRINT) utilities::StopMessage(Str255(kChecksLeftText));
    return complete;
}
