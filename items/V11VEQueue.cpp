// The payroll queue following item assignments: an employee's queued checks
// gain a line for an item given to the employee, or lose the item's lines,
// and are marked for recalculation.
//
// The queue is rebuilt as a copy beside it: the whole file (both forks, so
// every resource of every queued check, its hours among them) is duplicated,
// the copy's lines and index records are rewritten, and only a complete copy
// takes the queue's place. Until then the queue stands as it was.
#include <cmath>
#include <cstring>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "items/V11VEAssign.h"
#include "payrun/QueueUtils.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

// The queue while it is being replaced, and the copy being built.
constexpr const char* kOldQueueName = "old queue temp 1011";
constexpr const char* kNewQueueName = "new queue temp 1011";
constexpr const char* kRowTypeName = "QueueRec";
constexpr const char* kEntryTypeName = "QueueIndexHndl";

LongInt QueueFolder() { return GLOBALVARIABLES_ALTVREFS[1]; }

enum class Change { Add, Remove };

// Where the new line of an item of kind goes: before the first line of one
// of these kinds (an income before the deductions and contributions, a
// deduction before the contributions); nothing found, at the end.
bool PlacedBefore(SmallInt itemKind, SmallInt lineKind) {
    if (itemKind == kItemIncome) return lineKind == kItemDeduction || lineKind == kItemEmployer;
    if (itemKind == kItemDeduction) return lineKind == kItemEmployer;
    return false;
}

std::vector<QueueRec> ChangedRows(const std::vector<QueueRec>& rows, Change change, const QueueRec& line) {
    std::vector<QueueRec> out;
    out.reserve(rows.size() + 1);
    bool placed = false;
    for (const QueueRec& row : rows) {
        if (change == Change::Add && !placed && PlacedBefore(line.kind, row.kind)) {
            out.push_back(line);
            placed = true;
        }
        if (change == Change::Remove && row.kind == line.kind && row.item == line.item) continue;
        out.push_back(row);
    }
    if (change == Change::Add && !placed) out.push_back(line);
    return out;
}

void DeleteFileNamed(const char* name) {
    const OSErr err = CARBONSUPPORT_FSDELETE(Str255(name), QueueFolder());
    if (err != noErr && err != fnfErr) KeepTheErr(err);
}

// Writes the checks' lines into the copy's data fork from its start and
// gives each entry its new start and end.
OSErr WriteRows(std::vector<queueutils::QueuedCheck>& checks) {
    SmallInt ref = 0;
    OSErr err = CARBONSUPPORT_FSOPEN(Str255(kNewQueueName), QueueFolder(), &ref);
    if (err != noErr) return err;
    err = SetEOF(ref, 0);
    if (err == noErr) err = SetFPos(ref, fsFromStart, 0);
    LongInt at = 0;
    for (queueutils::QueuedCheck& check : checks) {
        if (err != noErr) break;
        check.entry.start = at;
        for (const QueueRec& row : check.rows) {
            LongInt count = LongInt(sizeof row);
            err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &row, kRowTypeName);
            if (err == noErr && count != LongInt(sizeof row)) err = ioErr;
            if (err != noErr) break;
            at += LongInt(sizeof row);
        }
        check.entry.end = at;
    }
    const OSErr closed = FSClose(ref);
    return err != noErr ? err : closed;
}

// Rewrites the copy's index records with the new offsets and marks.
OSErr WriteEntries(const std::vector<queueutils::QueuedCheck>& checks) {
    diskutils::EmployeeResFork fork(Str255(kNewQueueName), QueueFolder(), fsRdWrPerm);
    if (!fork.ok()) {
        const OSErr e = ResError();
        return e != noErr ? e : OSErr(mapReadErr);
    }
    fork.use();
    OSErr err = noErr;
    for (const queueutils::QueuedCheck& check : checks) {
        Handle h = Get1Resource(kQueueIndexType, check.id);
        if (!h) {
            err = resNotFound;
            break;
        }
        if (GetHandleSize(h) < Size(sizeof check.entry)) {
            SetHandleSize(h, Size(sizeof check.entry));
            err = MemError();
            if (err != noErr) break;
        }
        std::memcpy(*h, &check.entry, sizeof check.entry);
        PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255(kEntryTypeName));
        err = ResError();
        if (err == noErr) {
            WriteResource(h);
            err = ResError();
        }
        if (err != noErr) break;
        ReleaseResource(h);
    }
    const OSErr closed = fork.close();
    return err != noErr ? err : closed;
}

// Puts the finished copy in the queue's place: the queue steps aside under
// the old-queue name, the copy takes its name, then the old one goes. A
// failed rename puts the queue back.
OSErr SwapInCopy() {
    const Str255 queue(kPayrollQueueName);
    DeleteFileNamed(kOldQueueName);
    OSErr err = CARBONSUPPORT_RENAME(queue, QueueFolder(), Str255(kOldQueueName));
    if (err != noErr) return err;
    err = CARBONSUPPORT_RENAME(Str255(kNewQueueName), QueueFolder(), queue);
    if (err != noErr) {
        CARBONSUPPORT_RENAME(Str255(kOldQueueName), QueueFolder(), queue);
        return err;
    }
    DeleteFileNamed(kOldQueueName);
    return noErr;
}

void RewriteQueue(VERecInMemHndl entry, const Str255& employee, Change change) {
    if (!entry || !V11VEASSISTANT_V17QUEUEEXISTS()) return;
    QueueRec line{};
    V11VEASSISTANT_CONVERTV17RIMTOQR(entry, line);

    OSErr readErr = noErr;
    std::vector<queueutils::QueuedCheck> checks = queueutils::ReadQueue(QueueFolder(), &readErr);
    bool any = false;
    for (queueutils::QueuedCheck& check : checks) {
        if (!EqualString(Str255(check.entry.employee), employee, false, false)) continue;
        any = true;
        check.entry.recalculate = true;
        check.entry.incomeChanged = check.entry.incomeChanged || line.kind == kItemIncome;
        check.rows = ChangedRows(check.rows, change, line);
    }
    // No check of the employee: the queue stays exactly as it is.
    if (!any) return;

    DeleteFileNamed(kNewQueueName);
    OSErr err = CARBONSUPPORT_FSDUPLICATE(Str255(kPayrollQueueName), Str255(kNewQueueName), QueueFolder());
    if (err == noErr) err = WriteRows(checks);
    if (err == noErr) err = WriteEntries(checks);
    if (err == noErr) err = SwapInCopy();
    if (err != noErr) {
        KeepTheErr(err);
        DeleteFileNamed(kNewQueueName);
    }
}

}  // namespace

bool V11VEASSISTANT_V17QUEUEEXISTS() {
    FInfo info{};
    return CARBONSUPPORT_GETFINFO(Str255(kPayrollQueueName), QueueFolder(), &info) == noErr;
}

void V11VEASSISTANT_CONVERTV17RIMTOQR(VERecInMemHndl entry, QueueRec& line) {
    line = QueueRec{};
    if (!entry) return;
    const VERecInMemRec& e = **entry;
    const LongInt thousandths = UTILITIES_ROUND(e.amount * 1000.0);
    if (e.kind == kItemIncome)
        line.rate = thousandths;
    else
        line.amount = thousandths;
    line.empFlags = ItemLineMethodWord(SmallInt(e.kind), e.methodWord, e.typeWord);
    line.kind = SmallInt(e.kind);
    line.item = e.index;
    line.job = 0;
    line.typeWord = e.typeWord;
    line.exemption = e.exemptionListID;
}

void V11VEASSISTANT_ADDTOV17QUEUE(VERecInMemHndl entry, const Str255& employee) {
    RewriteQueue(entry, employee, Change::Add);
}

void V11VEASSISTANT_REMOVEFROMV17QUEUE(VERecInMemHndl entry, const Str255& employee) {
    RewriteQueue(entry, employee, Change::Remove);
}
