#include "payrun/V17Wizard.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "calc/ProcessPayrollUnit.h"
#include "ledgers/V11Utilities.h"
#include "ledgers/V9CheckRoutines.h"
#include "payrun/PrintQueueUnit.h"
#include "payrun/QueueUtils.h"
#include "payrun/SetPrintUnit.h"
#include "storage/CarbonSupport.h"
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

bool V17WIZARD_TYPEDLIABILITYAMOUNT(const Str255& text, LongInt& cents) {
    // The reader gives 0 for text that is not an amount.
    const LongInt value = UTILITIES_STRINGTODOLLAR(text, 2);
    if (value <= 0) return false;
    cents = value;
    return true;
}

std::array<LongInt, 10> V17WIZARD_SPREADLIABILITYAMOUNT(const std::array<LongInt, 10>& due,
                                                        const std::array<bool, 10>& itemNamed, LongInt amount) {
    std::array<LongInt, 10> shares{};
    int64_t total = 0;
    for (LongInt d : due) total += std::max<LongInt>(d, 0);
    if (total <= 0) {
        for (std::size_t i = 0; i < shares.size(); ++i)
            if (itemNamed[i]) {
                shares[i] = amount;
                break;
            }
        return shares;
    }
    std::array<int64_t, 10> remainders{};
    int64_t given = 0;
    for (std::size_t i = 0; i < shares.size(); ++i) {
        const int64_t part = int64_t(amount) * std::max<LongInt>(due[i], 0);
        shares[i] = LongInt(part / total);
        remainders[i] = part % total;
        given += shares[i];
    }
    // The cents left over, one each, to the largest remainders (the first on a tie).
    std::array<std::size_t, 10> order{};
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return remainders[a] > remainders[b]; });
    for (std::size_t k = 0; given < amount; k = (k + 1) % order.size()) {
        if (due[order[k]] <= 0) continue;
        ++shares[order[k]];
        ++given;
    }
    return shares;
}

namespace {

V11LiabilityHndl NthLiability(std::size_t n) {
    V11LiabilityHndl h = V11UTILITIES_G_FIRSTV11LIABILITY;
    for (std::size_t k = 0; h && k < n; ++k) h = (**h).next;
    return h;
}

constexpr const char* kNothingChosenText = "Please select something to print or record!";

}  // namespace

bool V17WIZARD_V17PRINTLIABILITYCHECKS(const std::vector<V17LiabilityChoice>& rows, LongWord date) {
    struct Payment {
        V11LiabilityHndl entry;
        bool print;
        LongInt amount;
    };
    std::vector<Payment> payments;
    bool printing = false;
    for (std::size_t k = 0; k < rows.size() && k < 10; ++k) {
        const V17LiabilityChoice& row = rows[k];
        if (!row.record && !row.print) continue;
        V11LiabilityHndl entry = NthLiability(k);
        if (!entry) continue;
        LongInt amount = 0;
        if (!V17WIZARD_TYPEDLIABILITYAMOUNT(row.typed, amount)) {
            utilities::StopMessage(Str255::fromBytes("Please type an amount above zero to pay for \"" +
                                                     std::string(Str255((**entry).title).bytes()) + "\"."));
            return false;
        }
        payments.push_back({entry, row.print, amount});
        printing |= row.print;
    }
    if (payments.empty()) {
        utilities::StopMessage(Str255(kNothingChosenText));
        return false;
    }
    if (printing) {
        if (!CARBONSUPPORT_HANDLEPRINTWINDOW(GLOBALVARIABLES_G_V11LIABPRINTSETTINGS)) return false;
        CARBONSUPPORT_READYPRINTINGNOPAGEOPEN(GLOBALVARIABLES_G_V11LIABPRINTSETTINGS);
    }
    bool complete = true;
    for (const Payment& p : payments) {
        const V11Liability& e = **p.entry;
        std::array<LongInt, 10> due{};
        std::array<bool, 10> named{};
        for (std::size_t i = 0; i < due.size(); ++i) {
            due[i] = e.itemAmounts[i];
            named[i] = !e.itemNames[i].empty();
        }
        const std::array<LongInt, 10> shares = V17WIZARD_SPREADLIABILITYAMOUNT(due, named, p.amount);
        PassedArray10Long amounts{};
        std::copy(shares.begin(), shares.end(), amounts.begin());
        if (!V9CHECKROUTINES_PRINTV11LIABILITYCHECK(e.paymentNumber, p.amount, LongInt(date), !p.print, amounts)) {
            utilities::StopMessage(Str255::fromBytes("The liability check for \"" +
                                                     std::string(Str255(e.title).bytes()) +
                                                     "\" could not be " + (p.print ? "printed" : "recorded") +
                                                     ", so it and the checks after it were not entered."));
            complete = false;
            break;
        }
    }
    if (printing) CARBONSUPPORT_PRINTINGCLOSEDOCUMENT(GLOBALVARIABLES_G_V11LIABPRINTSETTINGS);
    return complete;
}
