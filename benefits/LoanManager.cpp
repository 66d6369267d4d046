#include "benefits/LoanManager.h"

#include "benefits/BenefitFiles.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/NewPrefsStorage.h"
#include "calc/MoneyMath.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

LMMemDataRec LOANMANAGER_G_LMGLOBALS;

namespace {

constexpr const char* kSetupTypeName = "LMDataHndl";
constexpr const char* kEntryTypeName = "LMDetailHndl";
constexpr uint32_t kSecondsPerDay = 86400;
// percentOfNet of 100 %.
constexpr int64_t kWholeNet = 10000000;
// interestRate holds the yearly rate the way the HR tab shows and parses it:
// the percent with five implied decimals (5.25 % is stored as 525,000, as
// percentOfNet stores its percent). The yearly fraction is therefore the
// stored value / 10,000,000; both interest rules use this scale.
constexpr int64_t kInterestRateScale = 10000000;
constexpr int64_t kDaysPerYear = 365;

void ResetLoanManagerGlobals() { LOANMANAGER_G_LMGLOBALS = LMMemDataRec{}; }
const GlobalReset kResetLoanManagerGlobals(&ResetLoanManagerGlobals);

LongInt Bit(int n) { return (n >= 0 && n < 32) ? LongInt(uint32_t(1) << n) : 0; }
bool HasBit(LongInt word, int n) { return (word & Bit(n)) != 0; }

LongInt ClampToLongInt(int64_t v) {
    return LongInt(std::clamp<int64_t>(v, std::numeric_limits<LongInt>::min(), std::numeric_limits<LongInt>::max()));
}

LongWord Now() {
    unsigned long secs = 0;
    GetDateTime(&secs);
    return LongWord(secs);
}

// ---- The files ------------------------------------------------------------------

// A file that holds a loan: its name and folder.
using LoanFile = benefitfiles::File;
using benefitfiles::FileTableEntry;
using benefitfiles::FileText;
using benefitfiles::OpenError;

LoanFile CompanyFile() { return {FileTableEntry(kFileCompany), GLOBALVARIABLES_ALTVREFS[0]}; }
LoanFile EmployeeFile(const Str255& name) { return {name, GLOBALVARIABLES_ALTVREFS[1]}; }
LoanFile CurrentEmployeeFile() { return EmployeeFile(FileTableEntry(kFileEmployee)); }

// ---- Stored and host order ------------------------------------------------------------

// The set-up stored in the current resource file, in host order; nothing when
// the file has none. A short resource reads its missing bytes as 0.
std::optional<LMDataRec> ReadStoredSetup() {
    return benefitfiles::ReadStored<LMDataRec>(kLoanSetupType, kLoanResID, kSetupTypeName);
}

// The company's loan defaults; nothing when the company file has none or
// cannot be opened. The current resource file stays current.
std::optional<LMDataRec> CompanySetup() {
    const LoanFile file = CompanyFile();
    diskutils::EmployeeResFork fork(file.name, file.folder, fsRdWrShPerm);
    if (!fork.ok()) return std::nullopt;
    return ReadStoredSetup();
}

// The ledger stored in the current resource file, as a chain in stored order;
// a trailing partial entry is dropped.
LMDetailHndl ReadStoredLedger() {
    Handle stored = Get1Resource(kLoanLedgerType, kLoanResID);
    if (!stored) return nullptr;
    const Size count = GetHandleSize(stored) / Size(sizeof(LMDetailRec));
    LMDetailHndl head = nullptr;
    LMDetailHndl tail = nullptr;
    for (Size i = 0; i < count; ++i) {
        auto node = TypedHandle<LMDetailNode>(NewHandleClear(sizeof(LMDetailNode)));
        if (!node) {
            LogFailure("A loan ledger was read only in part", memFullErr);
            break;
        }
        std::memcpy(*node, *stored + i * Size(sizeof(LMDetailRec)), sizeof(LMDetailRec));
        PAYROLLVARIABLES_ADJRECORDBIGTOHOST(reinterpret_cast<Handle>(node), kEntryTypeName);
        (**node).rec.next = 0;
        (**node).next = nullptr;
        if (tail) {
            (**tail).next = node;
        } else {
            head = node;
        }
        tail = node;
    }
    ReleaseResource(stored);
    return head;
}

// The ledger in its stored form: 16 bytes per entry, big-endian.
std::optional<std::vector<uint8_t>> StoredLedger(LMDetailHndl head) {
    std::vector<uint8_t> bytes;
    Handle scratch = NewHandle(sizeof(LMDetailRec));
    if (!scratch) return std::nullopt;
    for (LMDetailHndl n = head; n; n = (**n).next) {
        LMDetailRec entry = (**n).rec;
        entry.next = 0;
        std::memcpy(*scratch, &entry, sizeof entry);
        PAYROLLVARIABLES_ADJRECORDHOSTTOBIG(scratch, kEntryTypeName);
        const uint8_t* p = reinterpret_cast<const uint8_t*>(*scratch);
        bytes.insert(bytes.end(), p, p + sizeof(LMDetailRec));
    }
    DisposeHandle(scratch);
    return bytes;
}

// ---- The loan held in memory -----------------------------------------------------------

void DisposeLedger(LMDetailHndl& head) {
    while (head) {
        LMDetailHndl next = (**head).next;
        DisposeHandle(reinterpret_cast<Handle>(head));
        head = next;
    }
}

void DisposeHeld() {
    LMMemDataRec& held = LOANMANAGER_G_LMGLOBALS;
    if (held.data) DisposeHandle(reinterpret_cast<Handle>(held.data));
    held.data = nullptr;
    DisposeLedger(held.firstDetail);
}

LMDataHndl NewSetupHandle(const LMDataRec& setup) {
    auto h = TypedHandle<LMDataRec>(NewHandle(sizeof(LMDataRec)));
    if (h) std::memcpy(*h, &setup, sizeof setup);
    return h;
}

void AppendEntry(LongWord date, LongInt amount, LongInt flags) {
    auto node = TypedHandle<LMDetailNode>(NewHandleClear(sizeof(LMDetailNode)));
    if (!node) {
        LogFailure("A loan ledger entry could not be added", memFullErr);
        return;
    }
    (**node).rec.date = date;
    (**node).rec.amount = amount;
    (**node).rec.flags = flags;
    LMDetailHndl* link = &LOANMANAGER_G_LMGLOBALS.firstDetail;
    while (*link) link = &(**(*link)).next;
    *link = node;
}

// ---- Interest ----------------------------------------------------------------------------

// The whole days from `from` to `now` as the loan rules count them: the
// seconds between them taken unsigned, divided by a day, and read as a signed
// 16-bit count. A date of 0 (or one after now) gives a count that is negative
// in the years this program runs, so it never exceeds a grace period.
SmallInt LoanDays(LongWord now, LongWord from) {
    return SmallInt(uint16_t((uint32_t(now) - uint32_t(from)) / kSecondsPerDay));
}

// The interest due now on `balance` under the set-up's rate and dates;
// nothing while the grace period since balanceStartDate runs. A day count
// since the last interest that is negative (a last-interest date of 0 or in
// the future) charges nothing, so interest never lowers a balance.
std::optional<LongInt> InterestDue(const LMDataRec& setup, LongInt balance, LongWord now) {
    const SmallInt sinceStart = LoanDays(now, setup.balanceStartDate);
    if (!(setup.graceDays < sinceStart)) return std::nullopt;
    const SmallInt days = LoanDays(now, setup.lastInterestDate);
    if (days < 0) return std::nullopt;
    // balance × yearly fraction ÷ 365 × days, in integers and rounded once.
    const money::Wide scale = money::Wide(kInterestRateScale) * kDaysPerYear;
    return ClampToLongInt(money::RoundedQuotient(money::Wide(balance) * setup.interestRate * days, scale));
}

}  // namespace

LMDataRec LoanSetupDefaults() {
    LMDataRec setup{};
    setup.percentOfNet = 10000000;
    setup.graceDays = 30;
    setup.deductionIndex = -1;
    return setup;
}

void LOANMANAGER_INITLOANMANAGER() {
    DisposeHeld();
    LOANMANAGER_G_LMGLOBALS = LMMemDataRec{};
}

void LOANMANAGER_LOADLOANMANAGER(bool companyDefaults) {
    std::fill(std::begin(GLOBALVARIABLES_G_LMGLOBALAMOUNTS), std::end(GLOBALVARIABLES_G_LMGLOBALAMOUNTS), 0);
    DisposeHeld();
    LMMemDataRec& held = LOANMANAGER_G_LMGLOBALS;
    const LoanFile file = companyDefaults ? CompanyFile() : CurrentEmployeeFile();
    held.fileName = companyDefaults ? PStr<32>() : PStr<32>(file.name);
    held.isCompanyDefaults = companyDefaults;

    LMDataRec setup = LoanSetupDefaults();
    diskutils::EmployeeResFork fork(file.name, file.folder, fsRdWrShPerm);
    if (!fork.ok()) {
        // Nothing to read and nothing is written: a fresh set-up is held.
        held.data = NewSetupHandle(setup);
        return;
    }
    if (std::optional<LMDataRec> stored = ReadStoredSetup()) {
        setup = *stored;
    } else {
        // The file has a set-up from now on: the company's, or the defaults.
        if (!companyDefaults) {
            if (std::optional<LMDataRec> company = CompanySetup()) setup = *company;
            fork.use();
        }
        const OSErr err =
            newprefs::PutResource(kLoanSetupType, kLoanResID, "", &setup, Size(sizeof setup), kSetupTypeName);
        if (err != noErr) LogFailure("The new loan set-up of " + FileText(file) + " was not written", err);
    }
    held.data = NewSetupHandle(setup);
    held.firstDetail = ReadStoredLedger();
    const OSErr err = fork.close();
    if (err != noErr) LogFailure("The loan resources of " + FileText(file) + " were not written", err);
}

OSErr LOANMANAGER_SAVELOANMANAGER() {
    LMMemDataRec& held = LOANMANAGER_G_LMGLOBALS;
    if (!held.data) return noErr;
    if ((**held.data).balance == 0) {
        (**held.data).balanceStartDate = 0;
        (**held.data).lastInterestDate = 0;
    }
    LoanFile file;
    if (held.isCompanyDefaults) {
        file = CompanyFile();
    } else {
        LOANMANAGER_CHECKBALANCEAGAINSTRUNNINGBALANCE();
        // The file of the employee whose loan is held, whoever is current now.
        file = EmployeeFile(Str255(held.fileName));
    }

    std::optional<std::vector<uint8_t>> ledger = StoredLedger(held.firstDetail);
    if (!ledger) {
        LogFailure("The loan of " + FileText(file) + " was not saved", memFullErr);
        return memFullErr;
    }
    diskutils::EmployeeResFork fork(file.name, file.folder, fsRdWrShPerm);
    if (!fork.ok()) {
        const OSErr err = OpenError(file);
        LogFailure("The loan of " + FileText(file) + " was not saved: the file's resources cannot be opened", err);
        return err;
    }
    OSErr err = noErr;
    {
        // Both resources are written together, when the file is let go.
        newprefs::DeferredWrites deferred;
        if (ledger->empty()) {
            if (Handle old = Get1Resource(kLoanLedgerType, kLoanResID)) {
                RemoveResource(old);
                err = ResError();
                if (err == noErr) DisposeHandle(old);
            }
        } else {
            err = newprefs::PutResource(kLoanLedgerType, kLoanResID, "", ledger->data(), Size(ledger->size()),
                                        "raw data");
        }
        if (err == noErr)
            err = newprefs::PutResource(kLoanSetupType, kLoanResID, "", *held.data, Size(sizeof(LMDataRec)),
                                        kSetupTypeName);
    }
    const OSErr closeErr = fork.close();
    if (err == noErr) err = closeErr;
    if (err != noErr) {
        LogFailure("The loan of " + FileText(file) + " was not saved", err);
        return err;
    }
    if (GLOBALVARIABLES_EZDATAHANDLE && GetHandleSize(GLOBALVARIABLES_EZDATAHANDLE) >= Size(sizeof(VOVudDLogRec)))
        TheTabData().changed = false;
    return noErr;
}

void LOANMANAGER_CHECKBALANCEAGAINSTRUNNINGBALANCE() {
    const LMMemDataRec& held = LOANMANAGER_G_LMGLOBALS;
    if (!held.data) return;
    int64_t running = 0;
    for (LMDetailHndl n = held.firstDetail; n; n = (**n).next) {
        const LongInt flags = (**n).rec.flags;
        if (HasBit(flags, lmVoided)) continue;
        const LongInt amount = (**n).rec.amount;
        running += HasBit(flags, lmLowersBalance) ? -int64_t(amount) : int64_t(amount);
    }
    const int64_t balance = (**held.data).balance;
    if (balance == running) return;
    const int64_t difference = balance > running ? balance - running : running - balance;
    AppendEntry(Now(), ClampToLongInt(difference),
                Bit(lmKindAdjustment) | (balance < running ? Bit(lmLowersBalance) : 0));
}

void LOANMANAGER_LMADDDETAIL(LongInt amount, LongInt kindBit) {
    const int bit = (kindBit >= 0 && kindBit < 32) ? int(kindBit) : -1;
    AppendEntry(Now(), amount, Bit(bit) | (bit == lmKindPayment ? Bit(lmLowersBalance) : 0));
}

void LOANMANAGER_CHECKLOANMANAGER(LongInt& payment, LongInt& remaining, SmallInt& deductionIndex, LongInt netPay) {
    payment = 0;
    remaining = 0;
    // The current employee's own set-up, as stored; none is made here.
    std::optional<LMDataRec> stored;
    {
        const LoanFile file = CurrentEmployeeFile();
        diskutils::EmployeeResFork fork(file.name, file.folder, fsRdWrShPerm);
        if (fork.ok()) stored = ReadStoredSetup();
    }
    if (!stored) return;
    const LMDataRec setup = *stored;
    // While a set-up names a deduction item, that item's line on the check is
    // the repayment worked out here, 0 once the loan is repaid.
    deductionIndex = loanmanager::RepayingDeduction(setup);
    if (setup.balance <= 0) return;

    // A check with no net pay left repays nothing, and none repays more than
    // its net pay. The percent of the net is compared and rounded exactly:
    // cap = netPay × percentOfNet ÷ 10,000,000 cents.
    if (netPay > 0) {
        const money::Wide capScaled = money::Wide(netPay) * setup.percentOfNet;
        int64_t pay = setup.paymentAmount;
        if (money::Wide(pay) * kWholeNet > capScaled) {
            // The minimum applies only when the percent limit has cut the payment.
            if (capScaled < money::Wide(setup.minimumPayment) * kWholeNet)
                pay = setup.minimumPayment;
            else
                pay = money::RoundedQuotient(capScaled, kWholeNet);
        }
        payment = ClampToLongInt(std::min<int64_t>(pay, netPay));
    }
    const int64_t left = int64_t(setup.balance) - payment;
    if (left < 0) {
        payment = setup.balance;
        remaining = 0;
    } else {
        remaining = ClampToLongInt(left);
    }

    // The interest the balance would carry now, for the check to print: from
    // this employee's own set-up.
    if (remaining > 0 && HasBit(setup.flags, lmInterestOn)) {
        if (std::optional<LongInt> interest = InterestDue(setup, setup.balance, Now()))
            GLOBALVARIABLES_G_LMGLOBALAMOUNTS[lmSlotBalance] = *interest;
    }
}

bool LOANMANAGER_LOANMANAGERCHECKINCLUDESPAYBACK(LongInt& amount) {
    amount = 0;
    LOANMANAGER_LOADLOANMANAGER(false);
    const LMMemDataRec& held = LOANMANAGER_G_LMGLOBALS;
    if (!held.data) return false;
    const int item = int(loanmanager::RepayingDeduction(**held.data)) - 1;
    if (item < 0) return false;
    for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line; line = (**line).next) {
        const YTDRecord row = (**line).rec;
        if (row.kind == ytdDeduction && row.item == item) {
            amount = row.amount;
            return true;
        }
    }
    return false;
}

void LOANMANAGER_MAKELOANPAYMENT(LongInt& amount, LongInt& newBalance, LongInt /*netPay*/) {
    LOANMANAGER_LOADLOANMANAGER(false);
    LMMemDataRec& held = LOANMANAGER_G_LMGLOBALS;
    if (!held.data) {
        newBalance = 0;
        return;
    }
    // A repayment never takes the balance below 0, and nothing repaid is no
    // ledger entry.
    amount = std::clamp<LongInt>(amount, 0, std::max<LongInt>((**held.data).balance, 0));
    if (amount == 0) {
        newBalance = (**held.data).balance;
        return;
    }
    const LongInt balance = ClampToLongInt(int64_t((**held.data).balance) - amount);
    (**held.data).balance = balance;
    GLOBALVARIABLES_G_LMGLOBALAMOUNTS[lmSlotBalance] = balance;
    GLOBALVARIABLES_G_LMGLOBALAMOUNTS[lmSlotRepayment] = amount;
    newBalance = balance;
    LOANMANAGER_LMADDDETAIL(amount, lmKindPayment);

    if (newBalance > 0 && HasBit((**held.data).flags, lmInterestOn)) {
        const LongWord now = Now();
        const LMDataRec setup = **held.data;
        if (std::optional<LongInt> interest = InterestDue(setup, setup.balance, now)) {
            LOANMANAGER_LMADDDETAIL(*interest, lmKindInterest);
            (**held.data).balance = ClampToLongInt(int64_t(setup.balance) + *interest);
            (**held.data).lastInterestDate = now;
        }
    }
    LOANMANAGER_SAVELOANMANAGER();
}

LongInt LOANMANAGER_LOANMANAGERGETBALANCE() {
    LOANMANAGER_LOADLOANMANAGER(false);
    const LMMemDataRec& held = LOANMANAGER_G_LMGLOBALS;
    return held.data ? (**held.data).balance : 0;
}

void LOANMANAGER_LOANMANAGERSETGLOBALS(LongInt payment, LongInt balance, LongInt fee, LongInt extra) {
    if (payment != 0) GLOBALVARIABLES_G_LMGLOBALAMOUNTS[lmSlotRepayment] = payment;
    if (balance != 0) GLOBALVARIABLES_G_LMGLOBALAMOUNTS[lmSlotBalance] = balance;
    if (fee != 0) GLOBALVARIABLES_G_LMGLOBALAMOUNTS[lmSlotFee] = fee;
    if (extra != 0) GLOBALVARIABLES_G_LMGLOBALAMOUNTS[lmSlotExtra] = extra;
}

void LOANMANAGER_LOANMANAGERFLUSHGLOBALS() {
    LOANMANAGER_LOADLOANMANAGER(false);
    // Loading has cleared the slots, so what follows only saves the loan again.
    LongInt repayment = GLOBALVARIABLES_G_LMGLOBALAMOUNTS[lmSlotRepayment];
    const LongInt fee = GLOBALVARIABLES_G_LMGLOBALAMOUNTS[lmSlotFee];
    const LongInt extra = GLOBALVARIABLES_G_LMGLOBALAMOUNTS[lmSlotExtra];
    if (repayment != 0) {
        LongInt newBalance = 0;
        LOANMANAGER_MAKELOANPAYMENT(repayment, newBalance, 0);
    }
    if (fee != 0) LOANMANAGER_LMADDDETAIL(fee, lmKindLoanFee);
    if (extra != 0) LOANMANAGER_LMADDDETAIL(extra, lmKindLoanFee);
    LOANMANAGER_SAVELOANMANAGER();
}

namespace loanmanager {

std::string KindText(LongInt flags, bool report) {
    struct Kind {
        int bit;
        const char* window;
        const char* report;
    };
    static constexpr Kind kKinds[] = {{lmKindPayment, "Payment", "Payment"},  {lmKindDraw, "Draw", "Draw"},
                                      {lmKindAdvance, "Advance", "Advance"},  {lmKindLoanFee, "Loan fee", "Loan Fee"},
                                      {lmKindInterest, "Interest", "Interest"},
                                      {lmKindAdjustment, "Adjustment", "Adjustment"}};
    std::string text = report ? "<<unknown>>" : "<< unknown >>";
    for (const Kind& k : kKinds)
        if (HasBit(flags, k.bit)) text = report ? k.report : k.window;
    return text;
}

bool ReadLoan(const Str255& employeeFile, LMDataRec& setup, std::vector<LMDetailRec>& ledger) {
    ledger.clear();
    FSSpec spec{};
    if (DISKUTILS_EMPLOYEEFILESPEC(employeeFile, GLOBALVARIABLES_ALTVREFS[1], &spec) != noErr) return false;
    diskutils::EmployeeResFork fork(employeeFile, GLOBALVARIABLES_ALTVREFS[1], fsRdPerm);
    if (!fork.ok()) return false;
    std::optional<LMDataRec> stored = ReadStoredSetup();
    if (!stored) return false;
    setup = *stored;
    LMDetailHndl chain = ReadStoredLedger();
    for (LMDetailHndl n = chain; n; n = (**n).next) ledger.push_back((**n).rec);
    DisposeLedger(chain);
    return true;
}

SmallInt RepayingDeduction(const LMDataRec& setup) {
    if (setup.deductionIndex < 1) return setup.deductionIndex;
    IncWithRec item{};
    if (diskutils::ReadItemDefinition(kItemDeduction, SmallInt(setup.deductionIndex - 1), item) == noErr &&
        !CanRepayLoan(item.typeWord, item.taxTableID))
        return -1;
    return setup.deductionIndex;
}

bool CanRepayLoan(LongInt typeWord, LongInt taxTableID) {
    if (taxTableID > 0) return false;  // figured by the tax tables
    return !(BITCHECKER_DEDISFEDERAL(typeWord) || BITCHECKER_DEDISSS(typeWord) || BITCHECKER_DEDISMEDICARE(typeWord) ||
             BITCHECKER_DEDISSTATE(typeWord) || BITCHECKER_DEDISLOCAL(typeWord) || BITCHECKER_DEDISUNEMP(typeWord));
}

}  // namespace loanmanager
