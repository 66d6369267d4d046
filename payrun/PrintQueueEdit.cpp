// Editing a queued check: the entry taken onto the pay-run screen, written
// back in its place, and the end of the edit.
#include <cstring>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "calc/ProcessPayrollUnit.h"
#include "company/DiskUtils.h"
#include "payrun/PrintQueueUnit.h"
#include "payrun/ProcessPayrollAuto.h"
#include "payrun/QueueUtils.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

CheckInQueueDataRec GLOBALVARIABLES_G_EDITCHECKINQUEUEDATA{};
SmallInt GLOBALVARIABLES_G_CHECKENTRYEDITTING = 0;
SmallInt GLOBALVARIABLES_G_PREVIOUSMODE = 0;

namespace printqueue {
Str255 LineTitle(SmallInt kind, SmallInt code, bool longDoubleOvertime);
YTDRecInMemHndl LineOfRow(const QueueRec& q);
bool RowIsLeftOut(const QueueRec& q);
}  // namespace printqueue

namespace {

void ResetQueueEdit() {
    GLOBALVARIABLES_G_EDITCHECKINQUEUEDATA = CheckInQueueDataRec{};
    GLOBALVARIABLES_G_CHECKENTRYEDITTING = 0;
    GLOBALVARIABLES_G_PREVIOUSMODE = 0;
}
const GlobalReset kResetQueueEdit(&ResetQueueEdit);

constexpr SmallInt kCheckChangedAlert = 709;
constexpr int kCompanyDataSlot = 1;
inline constexpr const char* kOldQueueName = "old queue temp 1011";

LongInt Folder() { return GLOBALVARIABLES_ALTVREFS[kCompanyDataSlot]; }

Str255 ScreenName() {
    if (GLOBALVARIABLES_EZDATAHANDLE) return TheTabData().title;
    return Str255(GLOBALVARIABLES_G_CURRENTFILENAME);
}
void SetScreenName(const Str255& name) {
    if (GLOBALVARIABLES_EZDATAHANDLE) TheTabData().title = name;
}

void Append(YTDRecInMemHndl& head, YTDRecInMemHndl line) {
    YTDRecInMemHndl* at = &head;
    while (*at) at = &(***at).next;
    *at = line;
}

// Takes the current lists aside into the edit record.
void KeepState(ListHandle list) {
    CheckInQueueDataRec& s = GLOBALVARIABLES_G_EDITCHECKINQUEUEDATA;
    s.listRow = -1;
    if (list) {
        Cell cell{0, 0};
        if (LGetSelect(true, &cell, list)) s.listRow = cell.v;
    }
    s.incomes = GLOBALVARIABLES_FIRSTINCOME;
    s.ignoredIncomes = GLOBALVARIABLES_G_IGNOREDFIRSTINCOME;
    s.deductions = GLOBALVARIABLES_FIRSTWITHHOLDING;
    s.ignoredDeductions = GLOBALVARIABLES_G_IGNOREDFIRSTWITHHOLDING;
    s.employers = GLOBALVARIABLES_FIRSTEMPLOYER;
    s.ignoredEmployers = GLOBALVARIABLES_G_IGNOREDFIRSTEMPLOYER;
    s.lines = GLOBALVARIABLES_FIRSTYTD;
    s.ignoredLines = GLOBALVARIABLES_G_IGNOREDFIRSTYTD;
    s.employeeName = PStr<32>(ScreenName());
    // The loading below makes new lists; the kept ones are not its to free.
    GLOBALVARIABLES_FIRSTINCOME = GLOBALVARIABLES_G_IGNOREDFIRSTINCOME = nullptr;
    GLOBALVARIABLES_FIRSTWITHHOLDING = GLOBALVARIABLES_G_IGNOREDFIRSTWITHHOLDING = nullptr;
    GLOBALVARIABLES_FIRSTEMPLOYER = GLOBALVARIABLES_G_IGNOREDFIRSTEMPLOYER = nullptr;
    GLOBALVARIABLES_FIRSTYTD = GLOBALVARIABLES_G_IGNOREDFIRSTYTD = nullptr;
}

// Loads entry id as the current employee and check; the wizard's variant
// puts every line on the check and gives it its year-to-date totals.
bool LoadEntry(SmallInt id, bool wizard, bool* changedA, bool* changedB) {
    queueutils::QueuedCheck check;
    if (queueutils::ReadQueueEntry(Folder(), id, check) != noErr && check.id == 0) return false;
    if (changedA) *changedA = check.entry.recalculate;
    if (changedB) *changedB = check.entry.incomeChanged;
    const Str255 name(check.entry.employee);
    SetScreenName(name);
    FSSpec spec{};
    spec.parID = Folder();
    spec.name = Str63(name);
    DISKUTILS_NEWOPENFILE(false, spec);
    DISKUTILS_DISPOSYTDS();
    for (const QueueRec& q : check.rows) {
        YTDRecInMemHndl line = reinterpret_cast<YTDRecInMemHndl>(NewHandleClear(Size(sizeof(YTDRecinMem))));
        if (!line) break;
        PRINTQUEUEUNIT_BLANKTHISITEM(line, q.kind, q.item, Str255(), q.job);
        YTDRecInMemHndl filled = printqueue::LineOfRow(q);
        if (filled) {
            YTDRecinMem& l = **line;
            const YTDRecinMem& f = **filled;
            l.rec = f.rec;
            l.itemTypeWord = f.itemTypeWord;
            l.itemExemptionWord = f.itemExemptionWord;
            l.itemMethodWord = f.itemMethodWord;
            DisposeHandle(reinterpret_cast<Handle>(filled));
        }
        if (wizard) PRINTQUEUEUNIT_V17GETYTDVALUES(line, q.kind, q.item, name);
        const bool leftOut = !wizard && printqueue::RowIsLeftOut(q);
        Append(leftOut ? GLOBALVARIABLES_G_IGNOREDFIRSTYTD : GLOBALVARIABLES_FIRSTYTD, line);
    }
    GLOBALVARIABLES_G_CHECKENTRYEDITTING = id;
    GLOBALVARIABLES_G_EDITCHECKINQUEUEDATA.edited = false;
    GLOBALVARIABLES_G_PREVIOUSMODE = GLOBALVARIABLES_G_CURRENTMODE;
    return true;
}

RecInMemHndl LastItemOf(RecInMemHndl head, SmallInt kind, SmallInt code) {
    RecInMemHndl found = nullptr;
    for (RecInMemHndl h = head; h; h = (**h).next)
        if ((**h).rec.kind == kind && (**h).rec.itemIndex == code) found = h;
    return found;
}

}  // namespace

void PRINTQUEUEUNIT_BLANKTHISITEM(YTDRecInMemHndl line, SmallInt kind, SmallInt code, const Str255& name,
                                  LongInt jobId) {
    if (!line) return;
    if (kind != ytdIncome && kind != ytdDeduction && kind != ytdEmployer && kind != ytdGeneral) kind = ytdIncome;
    YTDRecinMem& l = **line;
    l.rec.kind = kind;
    l.rec.item = code;
    l.title = PStr<32>(name.empty() ? printqueue::LineTitle(kind, code, true) : name);
    l.rec.job = jobId;
    l.diff1On = l.diff2On = false;
    l.diff1Rate = l.diff2Rate = 0;
    l.linkedItem = nullptr;
    l.relatedItems = nullptr;
    l.overrideData = nullptr;
    l.ytdAmount = l.fytdAmount = l.ytdHours = l.fytdHours = 0;
    RecInMemHndl head = kind == ytdDeduction ? GLOBALVARIABLES_FIRSTWITHHOLDING
                        : kind == ytdEmployer ? GLOBALVARIABLES_FIRSTEMPLOYER
                                              : GLOBALVARIABLES_FIRSTINCOME;
    const SmallInt itemKind = kind == ytdGeneral ? ytdGeneral : kind == ytdDeduction ? 2 : kind == ytdEmployer ? 3 : 1;
    if (RecInMemHndl item = LastItemOf(head, itemKind, code)) {
        l.diff1On = (**item).diff1On;
        l.diff2On = (**item).diff2On;
        l.diff1Rate = (**item).diff1Rate;
        l.diff2Rate = (**item).diff2Rate;
        l.linkedItem = (**item).linkedItem;
        l.relatedItems = (**item).relatedItems;
        l.overrideData = (**item).overrideData;
    }
}

bool PRINTQUEUEUNIT_NOTTODAY(LongWord date) {
    const LongWord posted = GLOBALVARIABLES_USEPP ? GLOBALVARIABLES_TODAYSDATE2 : GLOBALVARIABLES_TODAYSDATE;
    DateTimeRec a{}, b{};
    SecondsToDate(date, &a);
    SecondsToDate(posted, &b);
    return !(a.year == b.year && a.month == b.month && a.day == b.day);
}

void PRINTQUEUEUNIT_V17GETYTDVALUES(YTDRecInMemHndl line, SmallInt kind, SmallInt code, const Str255& employeeName) {
    if (!line) return;
    YTDRecinMem& l = **line;
    l.ytdAmount = l.fytdAmount = l.ytdHours = l.fytdHours = 0;
    for (const setprintunit::PostedCheck& c : setprintunit::ReadPayHistory(employeeName, Folder())) {
        if (c.rows.empty() || !PRINTQUEUEUNIT_NOTTODAY(c.index.postingDate)) continue;
        const bool ytd = UTILITIES_DATEINYTD(c.index.postingDate);
        const bool fytd = UTILITIES_DATEINFYTD(c.index.postingDate);
        for (const YTDRecord& r : c.rows) {
            if (r.kind != kind || r.item != code) continue;
            const int64_t amount = int64_t(r.amount) + r.amount2 + r.amount3;
            const int64_t hours = int64_t(r.hours) + r.hours2 + r.hours3;
            if (ytd) {
                (**line).ytdAmount += amount;
                (**line).ytdHours += hours;
            }
            if (fytd) {
                (**line).fytdAmount += amount;
                (**line).fytdHours += hours;
            }
        }
    }
}

void PRINTQUEUEUNIT_READYEDITCHECK(SmallInt row, ListHandle list) {
    KeepState(list);
    LoadEntry(SmallInt(row + 1), false, nullptr, nullptr);
}

void PRINTQUEUEUNIT_V17READYEDITCHECK(SmallInt row, ListHandle list, bool& changedA, bool& changedB) {
    KeepState(list);
    LoadEntry(SmallInt(row + 1), true, &changedA, &changedB);
}

bool PRINTQUEUEUNIT_SAVEEDITTEDCHECK() {
    const LongInt folder = Folder();
    const SmallInt editing = GLOBALVARIABLES_G_CHECKENTRYEDITTING;
    OSErr err = noErr;
    const std::vector<queueutils::QueuedCheck> old = queueutils::ReadQueue(folder, &err);
    if (err != noErr && err != eofErr) {
        LogFailure("The payroll queue could not be read to save the edited check", err);
        return false;
    }
    const Str255 queueName(kPayrollQueueName);
    const Str255 oldName(kOldQueueName);
    CARBONSUPPORT_FSDELETE(oldName, folder);
    if ((err = CARBONSUPPORT_RENAME(queueName, folder, oldName)) != noErr) {
        LogFailure("The payroll queue could not be set aside", err);
        return false;
    }
    // The new queue is written beside the old one; on any failure the old
    // one comes back whole.
    bool ok = true;
    for (const queueutils::QueuedCheck& c : old) {
        if (c.id == editing) {
            MULTIMAINDLOGS_V17GETGROSSNET();
            if (!QUEUEUTILS_ADDTOQUEUE()) {
                ok = false;
                break;
            }
            QueueIndexRec added{};
            queueutils::QueuedCheck fresh;
            if (queueutils::ReadQueueEntry(folder, c.id, fresh) != noErr) {
                ok = false;
                break;
            }
            added = fresh.entry;
            added.checkNumber = c.entry.checkNumber;
            added.process = c.entry.process;
            added.recalculate = c.entry.recalculate;
            added.incomeChanged = c.entry.incomeChanged;
            // A check edited where the rewrite question was not put keeps
            // the answer it was queued with.
            constexpr LongInt kAnswerBits = (LongInt(1) << qfRewritesItsDate) | (LongInt(1) << qfBesideItsDate);
            if (!(added.flags & kAnswerBits)) added.flags |= c.entry.flags & kAnswerBits;
            if (queueutils::WriteQueueEntry(folder, c.id, added) != noErr) {
                ok = false;
                break;
            }
            // The check keeps the hours record it was queued with.
            if (c.hours && queueutils::WriteQueueHours(folder, c.id, *c.hours) != noErr) {
                ok = false;
                break;
            }
            continue;
        }
        QueueIndexRec entry = c.entry;
        std::vector<QueueRec> rows = QueueRowCount(c.entry) > 0 ? c.rows : std::vector<QueueRec>{};
        SmallInt id = 0;
        if (queueutils::AppendQueueEntry(folder, entry, rows, c.hours ? &*c.hours : nullptr, id) != noErr ||
            id != c.id) {
            ok = false;
            break;
        }
    }
    if (!ok) {
        CARBONSUPPORT_FSDELETE(queueName, folder);
        CARBONSUPPORT_RENAME(oldName, folder, queueName);
        utilities::StopMessage(Str255("The edited check could not be written to the queue.  The queue is as it was."));
        return false;
    }
    CARBONSUPPORT_FSDELETE(oldName, folder);
    return true;
}

namespace {
void RestoreKeptState();
}  // namespace

void PRINTQUEUEUNIT_SHUTDOWNEDITCHECK() {
    CheckInQueueDataRec& s = GLOBALVARIABLES_G_EDITCHECKINQUEUEDATA;
    if (s.edited) {
        ParamText(ScreenName(), Str255(), Str255(), Str255());
        const SmallInt answer = CautionAlert(kCheckChangedAlert, nullptr);
        if (answer == 2) return;
        if (answer == 1 && !PRINTQUEUEUNIT_SAVEEDITTEDCHECK()) return;
    }
    if (HandleModeSwitch(GLOBALVARIABLES_G_PREVIOUSMODE, 0)) GLOBALVARIABLES_G_CHECKENTRYEDITTING = 0;
    RestoreKeptState();
    PRINTQUEUEUNIT_HANDLEPRINTQUEUE();
}

namespace {

void RestoreKeptState() {
    CheckInQueueDataRec& s = GLOBALVARIABLES_G_EDITCHECKINQUEUEDATA;
    DISKUTILS_DISPOSYTDS();
    // The lists of the queued employee go; the ones kept come back (the
    // lists of items the employee does not have too, so that none is lost).
    for (RecInMemHndl* chain : {&GLOBALVARIABLES_FIRSTINCOME, &GLOBALVARIABLES_FIRSTWITHHOLDING,
                                &GLOBALVARIABLES_FIRSTEMPLOYER, &GLOBALVARIABLES_G_IGNOREDFIRSTINCOME,
                                &GLOBALVARIABLES_G_IGNOREDFIRSTWITHHOLDING, &GLOBALVARIABLES_G_IGNOREDFIRSTEMPLOYER})
        diskutils::DisposeItemChain(*chain);
    GLOBALVARIABLES_G_IGNOREDFIRSTINCOME = s.ignoredIncomes;
    GLOBALVARIABLES_G_IGNOREDFIRSTWITHHOLDING = s.ignoredDeductions;
    GLOBALVARIABLES_G_IGNOREDFIRSTEMPLOYER = s.ignoredEmployers;
    s.ignoredIncomes = s.ignoredDeductions = s.ignoredEmployers = nullptr;
    GLOBALVARIABLES_FIRSTYTD = s.lines;
    GLOBALVARIABLES_G_IGNOREDFIRSTYTD = s.ignoredLines;
    GLOBALVARIABLES_FIRSTINCOME = s.incomes;
    GLOBALVARIABLES_FIRSTWITHHOLDING = s.deductions;
    GLOBALVARIABLES_FIRSTEMPLOYER = s.employers;
    SetScreenName(Str255(s.employeeName));
    s.lines = s.ignoredLines = nullptr;
    s.incomes = s.deductions = s.employers = nullptr;
    s.edited = false;
}

}  // namespace

namespace printqueue {

bool RecalculateQueuedCheck(SmallInt id) {
    KeepState(nullptr);
    bool recalculate = false, incomes = false;
    bool ok = LoadEntry(id, true, &recalculate, &incomes);
    if (ok) {
        PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS2(false, false);
        ok = PRINTQUEUEUNIT_SAVEEDITTEDCHECK();
    }
    // The check is calculated: its marks go.
    queueutils::QueuedCheck check;
    if (ok && (ok = queueutils::ReadQueueEntry(Folder(), id, check) == noErr)) {
        check.entry.recalculate = check.entry.incomeChanged = false;
        ok = queueutils::WriteQueueEntry(Folder(), id, check.entry) == noErr;
    }
    EndQueuedCheckLoad();
    return ok;
}

void EndQueuedCheckLoad() {
    GLOBALVARIABLES_G_CHECKENTRYEDITTING = 0;
    RestoreKeptState();
}

}  // namespace printqueue
