/*
 * Holds pension plans in memory as linked chains of handles, one chain for the company and one for
 * the current employee, and keeps a register file of pension contributions beside each employee's
 * file. A plan's place in its chain is its number, counted from 1, while register rows carry the
 * plan's id, so balances can be worked out again from the rows. Posting a check loads the
 * employee's plans, matches the check's lines to the plans' deduction and employer items, adds a
 * register row for each match and saves the plans with their new balances. The employee is
 * whichever one the file name table names at the time, so that entry must be set before plans are
 * loaded or saved. Chains must also be loaded before a save, since saving an empty chain writes no
 * plans and still reports success.
 */
#include "benefits/PensionPlans.h"

#include "benefits/BenefitFiles.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/NewPrefsStorage.h"
#include "company/DiskUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dialogs.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Snapshot.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

// Head of the company chain, null when no plans are held. The nodes are owned here and freed by
// PENSIONPLANS_DUMPDEFAULTPLANS.
PensionPlanHndl PENSIONPLANS_FIRSTPLAN = nullptr;
// Head of the current employee's chain, null when no plans are held. Functions that take ownPlans
// load this chain and free it again before they return.
EmpPensionPlanHndl PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL = nullptr;
// Indexed by plan number, so plan 1 is at index 1 and slot 0 belongs to no plan.
LongInt PENSIONPLANS_BALANCES[kPensionPlanCount + 1] = {};

namespace {

constexpr const char* kCompanyPlanTypeName = "PensionPlanHndl";
constexpr const char* kEmployeePlanTypeName = "EmpPensionPlanHndl";
constexpr const char* kRowTypeName = "PensionRegisterRec";
constexpr LongInt kRowSize = LongInt(sizeof(PensionRegisterRec));
constexpr LongInt kYTDRowSize = LongInt(sizeof(YTDRecord));
// The items of a plan number that is not held.
constexpr SmallInt kNoPlanItem = -3;

void ResetPensionGlobals() {
    // Handles held are forgotten, not released (see GLOBALVARIABLES_RESETALL).
    PENSIONPLANS_FIRSTPLAN = nullptr;
    PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL = nullptr;
    std::fill(std::begin(PENSIONPLANS_BALANCES), std::end(PENSIONPLANS_BALANCES), 0);
}
// A static object, so the reset function is handed over during start-up, before any of this code
// is called.
const GlobalReset kResetPensionGlobals(&ResetPensionGlobals);

// The shift is done unsigned so that bit 31 is well defined; Bit(3) gives 8.
LongInt Bit(int n) { return LongInt(uint32_t(1) << n); }
// The word is made unsigned first, so a negative word shifts in zeros and not copies of its sign.
bool HasBit(LongInt word, int n) { return (uint32_t(word) >> n) & 1u; }

// Balances are summed in 64 bits and narrowed here, so a sum too large for a LongInt sticks at the
// limit and does not wrap to the other sign.
LongInt ClampToLongInt(int64_t v) {
    return LongInt(std::clamp<int64_t>(v, std::numeric_limits<LongInt>::min(), std::numeric_limits<LongInt>::max()));
}

bool IsPlanNumber(SmallInt n) { return n >= 1 && n <= kPensionPlanCount; }
// Plan 1 has the first resource id itself and plan 3 has that id plus 2.
ResID PlanResID(SmallInt n) { return ResID(kFirstPensionPlanID - 1 + n); }

// A success leaves the global as it is, so an error noted earlier is not wiped out by a later call
// that works.
void NoteError(OSErr err) {
    if (err != noErr) GLOBALVARIABLES_THEERR = err;
}

// ---- The files --------------------------------------------------------------------

using PlanFile = benefitfiles::File;
using benefitfiles::FileTableEntry;
using benefitfiles::FileText;
using benefitfiles::OpenError;
using benefitfiles::ReadStored;
void SetFileTableEntry(int entry, const Str255& name) {
    Handle d = GLOBALVARIABLES_THEDEFAULTS;
    // The defaults block must be present and at least full size before an entry in it is written;
    // otherwise the table is left unchanged and the caller is not told.
    if (!d || !*d || GetHandleSize(d) < Size(sizeof(DefaultBlock))) return;
    TheDefaults().fileNames[entry] = PStr<33>(name);
}

// Company and employee files are looked up in different folders, slots 0 and 1 of the same table.
PlanFile CompanyFile() { return {FileTableEntry(kFileCompany), GLOBALVARIABLES_ALTVREFS[0]}; }
PlanFile EmployeeFile(const Str255& name) { return {name, GLOBALVARIABLES_ALTVREFS[1]}; }
PlanFile CurrentEmployeeFile() { return EmployeeFile(FileTableEntry(kFileEmployee)); }

// ---- The plans ----------------------------------------------------------------------

PensionPlanRec DefaultCompanyPlan(SmallInt n) {
    PensionPlanRec plan{};
    Str255 title;
    GetIndString(title, kPensionTitlesList, n);
    plan.title = PStr<32>(title);
    // A default plan's id equals its number; a stored plan may carry another id, so the two are
    // not interchangeable.
    plan.planId = n;
    // A new plan is tied to no deduction and no employer item, and posting skips this value.
    plan.employeeItem = kNoPensionItem;
    plan.employerItem = kNoPensionItem;
    return plan;
}

// The company's seven plans as stored, defaults where missing; err: noErr
// or why the company file could not be opened (all defaults then).
std::vector<PensionPlanRec> ReadCompanyPlans(OSErr& err) {
    err = noErr;
    std::vector<PensionPlanRec> plans;
    const PlanFile file = CompanyFile();
    diskutils::EmployeeResFork fork(file.name, file.folder, fsRdWrShPerm);
    // The loop below still runs when the fork did not open, so the result has one record per plan
    // number and callers may index it with n - 1.
    if (!fork.ok()) err = OpenError(file);
    for (SmallInt n = 1; n <= kPensionPlanCount; ++n) {
        std::optional<PensionPlanRec> stored;
        if (fork.ok()) stored = ReadStored<PensionPlanRec>(kPensionPlanResType, PlanResID(n), kCompanyPlanTypeName);
        PensionPlanRec plan = stored ? *stored : DefaultCompanyPlan(n);
        // The links of a chain are in its nodes, so the link field inside the stored record means
        // nothing here and is zeroed on reading and again on writing.
        plan.next = 0;
        plans.push_back(plan);
    }
    return plans;
}

// An employee's seven plans as stored; a missing plan n takes company plan
// n's id and items (from the plans held when companyPlansHeld, else from the
// company file) and a zero balance. err: noErr or why the employee's file
// could not be opened (all defaults then).
std::vector<EmpPensionPlanRec> ReadEmployeePlans(const Str255& employee, bool companyPlansHeld, OSErr& err) {
    err = noErr;
    // Indexed by plan number with slot 0 unused; an empty slot marks a plan that must be filled
    // from the company's.
    std::optional<EmpPensionPlanRec> stored[kPensionPlanCount + 1];
    {
        // This block ends the life of the employee's fork before the company file may have to be
        // opened further down.
        const PlanFile file = EmployeeFile(employee);
        diskutils::EmployeeResFork fork(file.name, file.folder, fsRdWrShPerm);
        if (fork.ok()) {
            for (SmallInt n = 1; n <= kPensionPlanCount; ++n)
                stored[n] = ReadStored<EmpPensionPlanRec>(kPensionPlanResType, PlanResID(n), kEmployeePlanTypeName);
        } else {
            err = OpenError(file);
        }
    }
    // Filled at the first missing plan and kept, so the company file is read at most once however
    // many plans are missing, and not at all when none is.
    std::optional<std::vector<PensionPlanRec>> company;
    std::vector<EmpPensionPlanRec> plans;
    for (SmallInt n = 1; n <= kPensionPlanCount; ++n) {
        EmpPensionPlanRec plan{};
        if (stored[n]) {
            plan = *stored[n];
        } else {
            // This default stands when the company chain is said to be held but has no plan n.
            PensionPlanRec source = DefaultCompanyPlan(n);
            if (companyPlansHeld) {
                if (PensionPlanHndl held = PENSIONPLANS_RETURNDEFAULTPLAN(n)) source = (**held).rec;
            } else {
                if (!company) {
                    OSErr companyErr = noErr;
                    company = ReadCompanyPlans(companyErr);
                }
                source = (*company)[std::size_t(n - 1)];
            }
            plan.planId = source.planId;
            plan.employeeItem = source.employeeItem;
            plan.employerItem = source.employerItem;
            plan.balance = 0;
        }
        plan.next = 0;
        plans.push_back(plan);
    }
    return plans;
}

// Nodes follow the order of the records, so record 0 becomes plan 1. The caller owns the chain.
// When memory runs out the nodes made so far are kept, so a chain may be shorter than the list it
// was made from.
template <typename Node, typename Rec>
Node** MakeChain(const std::vector<Rec>& recs) {
    Node** head = nullptr;
    Node** tail = nullptr;
    for (const Rec& rec : recs) {
        auto node = TypedHandle<Node>(NewHandleClear(sizeof(Node)));
        if (!node) {
            LogFailure("The pension plans were held only in part", memFullErr);
            break;
        }
        (**node).rec = rec;
        (**node).next = nullptr;
        if (tail) {
            (**tail).next = node;
        } else {
            head = node;
        }
        tail = node;
    }
    return head;
}

// The head is taken by reference and ends as null, so disposing of a chain twice does no harm.
template <typename Node>
void DisposeChain(Node**& head) {
    while (head) {
        // The link must be read before its node is disposed of.
        Node** next = (**head).next;
        DisposeHandle(reinterpret_cast<Handle>(head));
        head = next;
    }
}

// Follows n - 1 links, so plan 3 is two links past the head. Null comes back for numbers below 1
// and for those past the end of the chain. The handle still belongs to the chain and dies with it.
EmpPensionPlanHndl HeldEmployeePlan(SmallInt n) {
    if (n < 1) return nullptr;
    EmpPensionPlanHndl plan = PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL;
    for (SmallInt i = 1; plan && i < n; ++i) plan = (**plan).next;
    return plan;
}

// Writes a chain's records as resources 'PPln' 128 on of the file, all in
// one write of its fork. noErr, or the error (the file is then as it was).
template <typename Node>
OSErr WritePlans(const PlanFile& file, Node** head, const char* typeName) {
    diskutils::EmployeeResFork fork(file.name, file.folder, fsRdWrShPerm);
    if (!fork.ok()) return OpenError(file);
    OSErr err = noErr;
    {
        newprefs::DeferredWrites deferred;
        SmallInt n = 1;
        for (Node** node = head; node && n <= kPensionPlanCount && err == noErr; node = (**node).next, ++n) {
            // A copy, so that clearing the link field does not touch the chain.
            auto rec = (**node).rec;
            rec.next = 0;
            err = newprefs::PutResource(kPensionPlanResType, PlanResID(n), "", &rec, Size(sizeof rec), typeName);
        }
    }
    // The block above has to end first, so that the deferred writes are made while the fork is
    // still open.
    const OSErr closeErr = fork.close();
    // The first error wins, but a failed close also counts as a failed save.
    return err != noErr ? err : closeErr;
}

// ---- The register ------------------------------------------------------------------------

// The spec of an employee's register (or pay history), whether the file
// exists or not; bdNamErr when the name is no plain file name.
OSErr CompanionSpec(const Str255& name, FSSpec& spec) {
    const OSErr err = DISKUTILS_EMPLOYEEFILESPEC(name, GLOBALVARIABLES_ALTVREFS[1], &spec);
    return err == fnfErr ? OSErr(noErr) : err;
}

bool FileExists(const FSSpec& spec) {
    FInfo info{};
    return FSpGetFInfo(&spec, &info) == noErr;
}

// The whole rows of an open register from its start.
std::vector<PensionRegisterRec> ReadRows(SmallInt ref) {
    std::vector<PensionRegisterRec> rows;
    // The file mark is shared by reads and writes, so it is moved to the start whatever was done
    // with the file before.
    if (SetFPos(ref, fsFromStart, 0) != noErr) return rows;
    for (;;) {
        PensionRegisterRec row{};
        LongInt count = kRowSize;
        // Reading stops at the first row that fails or comes back short. A file of three and a
        // half rows therefore gives three.
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &row, kRowTypeName) != noErr || count != kRowSize) break;
        rows.push_back(row);
    }
    return rows;
}

// Writes from the current file mark and does not shorten the file; the caller places the mark and,
// where old rows must go, empties the file first.
OSErr WriteRows(SmallInt ref, const std::vector<PensionRegisterRec>& rows) {
    for (const PensionRegisterRec& row : rows) {
        LongInt count = kRowSize;
        const OSErr err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &row, kRowTypeName);
        if (err != noErr) return err;
        // A short write that reports no error is still a failure, because it leaves part of a row
        // behind.
        if (count != kRowSize) return ioErr;
    }
    return noErr;
}

// The length of a data fork; 0 when it cannot be read.
LongInt DataForkLength(const FSSpec& spec) {
    SmallInt ref = 0;
    if (FSpOpenDF(&spec, fsRdPerm, &ref) != noErr) return 0;
    LongInt length = 0;
    if (GetEOF(ref, &length) != noErr) length = 0;
    FSClose(ref);
    return length;
}

// The register and the employee's file as they stand, to put back when a
// change of the two fails halfway.
void RememberRegister(platform::FileSnapshot& snapshot, const FSSpec& registerSpec) {
    snapshot.add(registerSpec);
    FSSpec employee{};
    if (CompanionSpec(FileTableEntry(kFileEmployee), employee) == noErr) snapshot.add(employee);
}

// A failed restore is logged and not returned, so the caller still reports the error that made the
// restore necessary.
void PutBack(const platform::FileSnapshot& snapshot, const Str255& registerName) {
    const OSErr err = snapshot.restore();
    if (err != noErr)
        LogFailure("The pension register " + FileText(registerName) + " and its plans were not put back", err);
}

// Writes a register of these rows anew, making the file when it is missing
// (a file made here is removed again when the write fails).
OSErr WriteRegister(const FSSpec& spec, const std::vector<PensionRegisterRec>& rows) {
    const bool existed = FileExists(spec);
    OSErr err = noErr;
    if (!existed) {
        err = FSpCreate(&spec, kEmployeeFileCreator, kPensionRegisterFileType, 0);
        if (err != noErr) return err;
    }
    SmallInt ref = 0;
    err = FSpOpenDF(&spec, fsRdWrPerm, &ref);
    if (err == noErr) {
        // Emptying the file first means that a shorter set of rows leaves none of the old ones
        // after it.
        err = SetEOF(ref, 0);
        if (err == noErr) err = WriteRows(ref, rows);
        // The file is closed on failure too, and the close error is used only when nothing went
        // wrong before it.
        const OSErr closeErr = FSClose(ref);
        if (err == noErr) err = closeErr;
    }
    if (err != noErr && !existed) FSpDelete(&spec);
    return err;
}

// The sum of the contributions to a plan's items in an employee's pay history.
LongInt PayHistoryContributions(const Str255& employee, SmallInt employeeItem, SmallInt employerItem) {
    FSSpec spec{};
    // A pay history that cannot be found or opened counts as no contributions, not as an error.
    if (CompanionSpec(DISKUTILS_RECSNAME(employee), spec) != noErr) return 0;
    SmallInt ref = 0;
    if (FSpOpenDF(&spec, fsRdPerm, &ref) != noErr) return 0;
    int64_t sum = 0;
    for (;;) {
        YTDRecord row{};
        LongInt count = kYTDRowSize;
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &row, "YTDRecord") != noErr || count != kYTDRowSize) break;
        // The kind is compared along with the item because deductions and employer items are
        // numbered separately. With employee item 2 and employer item 5, a deduction of 4000 for
        // item 2 and an employer line of 2000 for item 5 give 6000, while a deduction for item 5
        // is passed over.
        if ((row.kind == ytdDeduction && row.item == employeeItem) ||
            (row.kind == ytdEmployer && row.item == employerItem))
            sum += row.amount;
    }
    FSClose(ref);
    return ClampToLongInt(sum);
}

LongWord PostingDate() { return GLOBALVARIABLES_USEPP ? GLOBALVARIABLES_TODAYSDATE2 : GLOBALVARIABLES_TODAYSDATE; }

// Recomputes the balances of the rows of one plan id, in place; the running
// balance at the end.
int64_t RebalanceRows(std::vector<PensionRegisterRec>& rows, LongInt id, bool& changed) {
    int64_t running = 0;
    changed = false;
    for (PensionRegisterRec& row : rows) {
        if (row.planId != id) continue;
        // The amount is subtracted when the flag is missing. Rows of 100 and 30 with the flag on
        // the first only, then 50 with it, get balances of 100, 70 and 120.
        running += HasBit(row.flags, prAddsToBalance) ? int64_t(row.amount) : -int64_t(row.amount);
        // Only the stored figure is clamped. The running sum keeps its full value, so later rows
        // can bring it back into range correctly.
        const LongInt balance = ClampToLongInt(running);
        // Lets the caller leave the file alone when the stored balances already agree.
        if (row.balance != balance) changed = true;
        row.balance = balance;
    }
    return running;
}

}  // namespace

// ---- The plans ---------------------------------------------------------------------------------

OSErr PENSIONPLANS_LOADDEFAULTPLANS() {
    // Frees the chain already held, which would otherwise be lost when the head is replaced.
    PENSIONPLANS_DUMPDEFAULTPLANS();
    OSErr err = noErr;
    // A chain is made even when the company file cannot be opened; it then holds defaults, and
    // only the returned error tells them from stored plans.
    PENSIONPLANS_FIRSTPLAN = MakeChain<PensionPlanNode>(ReadCompanyPlans(err));
    NoteError(err);
    return err;
}

OSErr PENSIONPLANS_SAVEDEFAULTPLANS() {
    const PlanFile file = CompanyFile();
    const OSErr err = WritePlans(file, PENSIONPLANS_FIRSTPLAN, kCompanyPlanTypeName);
    if (err != noErr) {
        NoteError(err);
        LogFailure("The pension plans of " + FileText(file.name) + " were not saved", err);
    }
    // The chain is given up whether or not the write worked, so the plans must be loaded again
    // before further use.
    PENSIONPLANS_DUMPDEFAULTPLANS();
    return err;
}

void PENSIONPLANS_DUMPDEFAULTPLANS() { DisposeChain(PENSIONPLANS_FIRSTPLAN); }

// Works on the company chain as HeldEmployeePlan does on the employee's. The result is valid until
// that chain is dumped.
PensionPlanHndl PENSIONPLANS_RETURNDEFAULTPLAN(SmallInt n) {
    if (n < 1) return nullptr;
    PensionPlanHndl plan = PENSIONPLANS_FIRSTPLAN;
    for (SmallInt i = 1; plan && i < n; ++i) plan = (**plan).next;
    return plan;
}

// Pass true only while the company chain is loaded, since missing employee plans are then filled
// from it and not from the company file.
OSErr PENSIONPLANS_LOADEMPLOYEEPLANS(bool companyPlansHeld) {
    PENSIONPLANS_DUMPEMPLOYEEPLANS();
    OSErr err = noErr;
    PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL =
        MakeChain<EmpPensionPlanNode>(ReadEmployeePlans(FileTableEntry(kFileEmployee), companyPlansHeld, err));
    NoteError(err);
    return err;
}

OSErr PENSIONPLANS_SAVEEMPLOYEEPLANS(bool dispose) {
    const PlanFile file = CurrentEmployeeFile();
    const OSErr err = WritePlans(file, PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL, kEmployeePlanTypeName);
    if (err != noErr) {
        NoteError(err);
        LogFailure("The pension plans of " + FileText(file.name) + " were not saved", err);
    }
    // Callers that may still have to undo their changes pass false and keep the chain.
    if (dispose) PENSIONPLANS_DUMPEMPLOYEEPLANS();
    return err;
}

void PENSIONPLANS_DUMPEMPLOYEEPLANS() { DisposeChain(PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL); }

bool PENSIONPLANS_CHECKTOSEEIFPENSIONCONFIGURED() {
    const PlanFile file = CurrentEmployeeFile();
    diskutils::EmployeeResFork fork(file.name, file.folder, fsRdWrShPerm);
    if (!fork.ok()) return false;
    // Looking for the first plan is enough, because a save writes plans from number 1 on.
    // Get1Resource searches only the current resource file, so a plan in another open file is not
    // taken for this employee's.
    Handle h = Get1Resource(kPensionPlanResType, kFirstPensionPlanID);
    if (!h) return false;
    ReleaseResource(h);
    return true;
}

bool PENSIONPLANS_ASSIGNEDWITHINPENSION(const Str255& employeeFile, SmallInt kind, SmallInt index) {
    if (kind != kItemDeduction && kind != kItemEmployer) return false;
    OSErr err = noErr;
    // Reads the named employee's file and leaves the held chain alone, so it can be asked about
    // someone other than the current employee. Plans missing from that file count with the
    // company's items.
    for (const EmpPensionPlanRec& plan : ReadEmployeePlans(employeeFile, false, err)) {
        if (kind == kItemDeduction && plan.employeeItem == index) return true;
        if (kind == kItemEmployer && plan.employerItem == index) return true;
    }
    return false;
}

LongInt PENSIONPLANS_RETURNPENSIONTOSEEK(SmallInt n) {
    EmpPensionPlanHndl plan = HeldEmployeePlan(n);
    // Zero stands for a plan that is not held, so the employee chain must be loaded for a useful
    // answer.
    return plan ? (**plan).rec.planId : 0;
}

LongInt PENSIONPLANS_GETYTDPENSIONVALUES(SmallInt n) {
    SmallInt employeeItem = kNoPlanItem;
    SmallInt employerItem = kNoPlanItem;
    if (EmpPensionPlanHndl plan = HeldEmployeePlan(n)) {
        employeeItem = (**plan).rec.employeeItem;
        employerItem = (**plan).rec.employerItem;
    }
    // With both items negative there is nothing to look for, so the history is not read. One
    // negative item is not enough to stop, because the other may still match.
    if (employeeItem < 0 && employerItem < 0) return 0;
    return PayHistoryContributions(FileTableEntry(kFileEmployee), employeeItem, employerItem);
}

// ---- The registers --------------------------------------------------------------------------

OSErr PENSIONPLANS_BUILDPENSIONREGISTERS(bool fromZero, bool ownPlans, bool useSavedBalances, const Str255& fileName) {
    // With ownPlans the chain is loaded afresh here and freed at the end. Without it the held
    // chain is used as it stands, and is loaded only when there is none.
    if (ownPlans || !PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL) {
        const OSErr err = PENSIONPLANS_LOADEMPLOYEEPLANS(false);
        if (err != noErr) {
            if (ownPlans) PENSIONPLANS_DUMPEMPLOYEEPLANS();
            return err;
        }
    }
    unsigned long secs = 0;
    GetDateTime(&secs);
    std::vector<PensionRegisterRec> rows;
    for (SmallInt n = 1; n <= kPensionPlanCount; ++n) {
        PensionRegisterRec row{};
        row.description = PStr<32>(kOpeningBalanceText);
        // Saved balances take precedence over fromZero, and the pay history is consulted only when
        // both are false.
        row.amount = useSavedBalances ? PENSIONPLANS_BALANCES[n] : fromZero ? 0 : PENSIONPLANS_GETYTDPENSIONVALUES(n);
        row.date = LongWord(secs);
        row.checkNumber = 0;
        // The opening row is marked as adding, so a later rebalance starts from its amount and
        // arrives at the same balance.
        row.flags = Bit(prAddsToBalance) | Bit(prNoPaperCheck) | Bit(prOpeningOrByHand);
        row.balance = row.amount;
        row.planId = PENSIONPLANS_RETURNPENSIONTOSEEK(n);
        rows.push_back(row);
    }

    FSSpec spec{};
    OSErr err = CompanionSpec(fileName, spec);
    if (err == noErr) {
        // The register and the plans change together or not at all.
        platform::FileSnapshot snapshot;
        RememberRegister(snapshot, spec);
        LongInt oldBalances[kPensionPlanCount + 1] = {};
        LongInt oldPlanBalances[kPensionPlanCount + 1] = {};
        for (SmallInt n = 1; n <= kPensionPlanCount; ++n) {
            // The balances in memory change before the files do, because the save below writes the
            // chain. The old values are kept to undo this if either write fails.
            oldBalances[n] = PENSIONPLANS_BALANCES[n];
            PENSIONPLANS_BALANCES[n] = rows[std::size_t(n - 1)].amount;
            if (EmpPensionPlanHndl plan = HeldEmployeePlan(n)) {
                oldPlanBalances[n] = (**plan).rec.balance;
                (**plan).rec.balance = rows[std::size_t(n - 1)].amount;
            }
        }
        err = WriteRegister(spec, rows);
        // The chain is kept after this save because the undo below still needs its nodes.
        if (err == noErr) err = PENSIONPLANS_SAVEEMPLOYEEPLANS(false);
        if (err != noErr) {
            PutBack(snapshot, fileName);
            for (SmallInt n = 1; n <= kPensionPlanCount; ++n) {
                PENSIONPLANS_BALANCES[n] = oldBalances[n];
                if (EmpPensionPlanHndl plan = HeldEmployeePlan(n)) (**plan).rec.balance = oldPlanBalances[n];
            }
        }
    }
    if (err != noErr) {
        NoteError(err);
        LogFailure("The pension register " + FileText(fileName) + " was not written", err);
    }
    // This has to come after the undo, which walks the chain.
    if (ownPlans) PENSIONPLANS_DUMPEMPLOYEEPLANS();
    return err;
}

// True tells the caller to go on, either because a register exists or because the user has
// answered the alert, whatever the answer was. False means that there is neither a register nor a
// pension plan in the employee's file.
bool PENSIONPLANS_CHECKPENSIONREGISTERS(bool ownPlans) {
    const Str255 employee = FileTableEntry(kFileEmployee);
    const Str255 name = pensionplans::RegisterName(employee);
    FSSpec spec{};
    if (CompanionSpec(name, spec) == noErr && FileExists(spec)) return true;
    if (!PENSIONPLANS_CHECKTOSEEIFPENSIONCONFIGURED()) return false;
    // The employee's file name fills the first placeholder in the alert's text.
    ParamText(employee, Str255(), Str255(), Str255());
    InitCursor();
    const SmallInt button = NoteAlert(kNoPensionRegisterAlert, nullptr);
    // A button other than these two builds nothing, and the employee stays without a register.
    if (button == kRegisterFromZeroButton || button == kRegisterFromPayHistoryButton)
        PENSIONPLANS_BUILDPENSIONREGISTERS(button == kRegisterFromZeroButton, ownPlans, false, name);
    return true;
}

OSErr PENSIONPLANS_CHECKPENSIONPLANS() {
    if (!PENSIONPLANS_CHECKPENSIONREGISTERS(true)) return noErr;
    // The plans are loaded only after the register check, which may have built a register and
    // saved new balances that posting must start from.
    OSErr err = PENSIONPLANS_LOADEMPLOYEEPLANS(false);
    if (err != noErr) {
        // After a failed load the chain holds substitute plans with zero balances, which must not
        // be posted to or saved. The load has already noted the error.
        PENSIONPLANS_DUMPEMPLOYEEPLANS();
        LogFailure("The pension contributions of a check were not posted", err);
        return err;
    }

    // The register as it stands (an employee who chose to have none gets no rows).
    const Str255 employee = FileTableEntry(kFileEmployee);
    const Str255 registerName = pensionplans::RegisterName(employee);
    FSSpec spec{};
    err = CompanionSpec(registerName, spec);
    const bool hasRegister = err == noErr && FileExists(spec);
    LongInt oldLength = 0;
    std::vector<PensionRegisterRec> rows;
    if (hasRegister) {
        rows = pensionplans::ReadRegister(registerName, spec.parID, err);
        // Taken before any writing, so it can be compared with whole rows later to find a trailing
        // part of a row.
        oldLength = DataForkLength(spec);
    }
    platform::FileSnapshot snapshot;
    // The files are remembered before either is written, so a failure in the second write can undo
    // the first.
    RememberRegister(snapshot, spec);

    // The check's contributions, plan by plan in check order.
    const std::size_t oldRows = rows.size();
    const LongWord date = PostingDate();
    const bool direct = GLOBALVARIABLES_DIRECTDEPOSIT;
    SmallInt n = 1;
    for (EmpPensionPlanHndl plan = PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL; plan && err == noErr && n <= kPensionPlanCount;
         plan = (**plan).next, ++n) {
        const EmpPensionPlanRec p = (**plan).rec;
        // Carries on from the plan's saved balance, not from the register's last row. From 1000,
        // an employee line of 50 and an employer line of 25 give rows with balances 1050 and 1075,
        // and the plan ends at 1075.
        int64_t balance = p.balance;
        // The check's lines are walked once for each plan, so rows are grouped by plan, and a line
        // whose item is used by two plans gives a row in both.
        for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line; line = (**line).next) {
            const YTDRecord r = (**line).rec;
            LongInt kindBit = 0;
            const char* text = nullptr;
            // The last test stops a plan with no employee item from matching a line that happens
            // to carry the same value.
            if (r.kind == ytdDeduction && r.item == p.employeeItem && p.employeeItem != kNoPensionItem) {
                kindBit = Bit(prEmployeeContribution);
                text = kEmployeeContributionText;
            } else if (r.kind == ytdEmployer && r.item == p.employerItem && p.employerItem != kNoPensionItem) {
                kindBit = Bit(prEmployerContribution);
                text = kEmployerContributionText;
            } else {
                continue;
            }
            balance += r.amount;
            PensionRegisterRec row{};
            row.description = PStr<32>(text);
            row.amount = r.amount;
            row.date = date;
            // Direct deposit has no paper check, so the number is 0 and a flag in the row says
            // why.
            row.checkNumber = direct ? 0 : GLOBALVARIABLES_CHECKNUMBER;
            row.flags = Bit(prAddsToBalance) | kindBit | (direct ? Bit(prNoPaperCheck) : 0);
            row.balance = ClampToLongInt(balance);
            row.planId = p.planId;
            rows.push_back(row);
        }
        (**plan).rec.balance = ClampToLongInt(balance);
    }

    // The rows go onto the end of the register's whole rows (a trailing part
    // of a row, which no reader sees, is dropped), then the plans are saved;
    // the two change together or not at all.
    if (err == noErr && hasRegister && rows.size() != oldRows) {
        if (oldLength % kRowSize != 0)
            PAYROLLVARIABLES_CONSOLEWRITE(Str255("A part of a row at the end of the pension register " +
                                                 FileText(registerName) + " was dropped"));
        // The whole register is written again, old rows followed by new ones, and not just
        // extended.
        err = WriteRegister(spec, rows);
        if (err != noErr) PutBack(snapshot, registerName);
    }
    if (err == noErr) {
        // Runs even when no row was added, and also for an employee without a register, whose plan
        // balances still move. It frees the chain on success and on failure, as the other branch
        // does.
        err = PENSIONPLANS_SAVEEMPLOYEEPLANS(true);
        if (err != noErr) PutBack(snapshot, registerName);
    } else {
        PENSIONPLANS_DUMPEMPLOYEEPLANS();
    }
    if (err != noErr) {
        NoteError(err);
        LogFailure("The pension contributions of a check were not posted for " + FileText(employee), err);
    }
    return err;
}

OSErr PENSIONPLANS_REBALANCEPENSIONREGISTERS(SmallInt n) {
    // Rows are found by id, so the employee's plans must be held before this is called.
    const LongInt id = PENSIONPLANS_RETURNPENSIONTOSEEK(n);
    FSSpec spec{};
    OSErr err = CompanionSpec(pensionplans::RegisterName(FileTableEntry(kFileEmployee)), spec);
    int64_t running = 0;
    if (err == noErr) {
        SmallInt ref = 0;
        err = FSpOpenDF(&spec, fsRdWrPerm, &ref);
        if (err == noErr) {
            std::vector<PensionRegisterRec> rows = ReadRows(ref);
            bool changed = false;
            running = RebalanceRows(rows, id, changed);
            // Each row is written back at its own place; bytes after the last
            // whole row stay as they are.
            if (changed) {
                // Reading left the mark at the end of the file, and writing from there would
                // append a second copy of the rows.
                err = SetFPos(ref, fsFromStart, 0);
                if (err == noErr) err = WriteRows(ref, rows);
            }
            const OSErr closeErr = FSClose(ref);
            if (err == noErr) err = closeErr;
        }
    }
    if (err != noErr) {
        NoteError(err);
        return err;
    }
    const LongInt balance = ClampToLongInt(running);
    // Keeps a number outside the plans, such as the 0 passed for an unusable id, from being used
    // as an index.
    if (IsPlanNumber(n)) PENSIONPLANS_BALANCES[n] = balance;
    // Held plans with this id take the new balance in memory only; it reaches the employee's file
    // with the next save.
    for (EmpPensionPlanHndl plan = PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL; plan; plan = (**plan).next) {
        if ((**plan).rec.planId == id) (**plan).rec.balance = balance;
    }
    return noErr;
}

OSErr PENSIONPLANS_RESETALLPENSIONREGISTERS() {
    OSErr result = noErr;
    for (EmpPensionPlanHndl plan = PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL; plan; plan = (**plan).next) {
        // The plan's id is taken as its number; an id out of the plan numbers
        // finds no plan.
        const LongInt id = (**plan).rec.planId;
        // The range is tested before the id is narrowed, since an id of 65537 would become 1 in 16
        // bits and pass for a real plan.
        const SmallInt n = id >= 1 && id <= kPensionPlanCount ? SmallInt(id) : SmallInt(0);
        const OSErr err = PENSIONPLANS_REBALANCEPENSIONREGISTERS(n);
        // One failure does not stop the other plans; the first error is the one returned.
        if (result == noErr) result = err;
    }
    return result;
}

// Replaces a register with one opening row per plan, which drops the individual contributions but
// keeps the balances. For the current employee the amounts come from PENSIONPLANS_BALANCES, so
// these must be up to date before the call.
OSErr PENSIONPLANS_CLEARPENSIONREGISTERS(bool allEmployees, ListHandle names) {
    const Str255 current = FileTableEntry(kFileEmployee);
    if (!allEmployees)
        return PENSIONPLANS_BUILDPENSIONREGISTERS(false, false, true, pensionplans::RegisterName(current));

    // The plans and balances held for the current employee stand aside.
    EmpPensionPlanHndl held = PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL;
    // The head is cleared without freeing the nodes, because the first load in the loop would
    // otherwise dispose of the chain set aside.
    PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL = nullptr;
    LongInt heldBalances[kPensionPlanCount + 1];
    std::copy(std::begin(PENSIONPLANS_BALANCES), std::end(PENSIONPLANS_BALANCES), std::begin(heldBalances));

    OSErr result = noErr;
    // The bottom of the list's bounds is one past its last row. A null list gives no rows, and so
    // nothing is done.
    const SmallInt rows = names ? SmallInt(names->dataBounds.bottom) : SmallInt(0);
    // Row 0 of the list is passed over.
    for (SmallInt row = 1; row < rows; ++row) {
        Str255 text;
        UTILITIES_GETSTRINGINLIST(names, Cell{row, 0}, text);
        std::string_view bytes = text.bytes();
        // A leading byte of 3 or 13 is not part of the file name and would make the lookup fail.
        if (!bytes.empty() && (bytes.front() == 3 || bytes.front() == 13)) bytes.remove_prefix(1);
        const Str255 employee = Str255::fromBytes(bytes);
        // Loading and saving both take the employee from this entry, so it must be changed before
        // either.
        SetFileTableEntry(kFileEmployee, employee);
        // His opening rows carry his own balances, so that none changes.
        OSErr err = PENSIONPLANS_LOADEMPLOYEEPLANS(false);
        if (err == noErr) {
            for (SmallInt n = 1; n <= kPensionPlanCount; ++n) {
                EmpPensionPlanHndl plan = HeldEmployeePlan(n);
                // The build below reads its opening amounts from this array, so it has to be
                // filled from this employee's plans first.
                PENSIONPLANS_BALANCES[n] = plan ? (**plan).rec.balance : 0;
            }
            err = PENSIONPLANS_BUILDPENSIONREGISTERS(false, false, true, pensionplans::RegisterName(employee));
        }
        // Leaves no chain behind, so that after the last employee the one set aside can be put
        // back without losing nodes.
        PENSIONPLANS_DUMPEMPLOYEEPLANS();
        if (result == noErr) result = err;
    }

    // The file name, the chain and the balances describe the same employee and must be put back
    // together.
    SetFileTableEntry(kFileEmployee, current);
    PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL = held;
    std::copy(std::begin(heldBalances), std::end(heldBalances), std::begin(PENSIONPLANS_BALANCES));
    return result;
}

namespace pensionplans {

Str255 RegisterName(const Str255& employeeFile) { return employeeFile + kPensionRegisterSuffix; }

// An error means that the register could not be found or opened. An empty result with noErr means
// that it holds no whole row.
std::vector<PensionRegisterRec> ReadRegister(const Str255& fileName, LongInt folder, OSErr& err) {
    FSSpec spec{};
    err = DISKUTILS_EMPLOYEEFILESPEC(fileName, folder, &spec);
    if (err != noErr) return {};
    SmallInt ref = 0;
    err = FSpOpenDF(&spec, fsRdPerm, &ref);
    if (err != noErr) return {};
    std::vector<PensionRegisterRec> rows = ReadRows(ref);
    FSClose(ref);
    return rows;
}

}  // namespace pensionplans
