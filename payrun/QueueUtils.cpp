#include "payrun/QueueUtils.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "calc/CalcUtils.h"
#include "calc/JobCosting.h"
#include "company/DiskUtils.h"
#include "company/NewTypes.h"
#include "items/V11VEAssistant.h"
#include "ledgers/ACHSupport.h"
#include "ledgers/NewEditYTD.h"
#include "platform/Dates.h"
#include "platform/Durable.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/ResourceFork.h"
#include "platform/Seal.h"
#include "platform/Resources.h"
#include "platform/Snapshot.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "storage/PostingJournal.h"
#include "storage/V11Logger.h"
#include "ui/AlertText.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"

LongInt QUEUEUTILS_QNEWNUM = 1000;
LongWord QUEUEUTILS_QNEWDATE = 0;
bool QUEUEUTILS_REASSNUM = false;
bool QUEUEUTILS_REASSDATE = false;

namespace {

void ResetQueueUtils() {
    QUEUEUTILS_QNEWNUM = 1000;
    unsigned long now = 0;
    GetDateTime(&now);
    QUEUEUTILS_QNEWDATE = LongWord(now);
    QUEUEUTILS_REASSNUM = false;
    QUEUEUTILS_REASSDATE = false;
}
const GlobalReset kResetQueueUtils(&ResetQueueUtils);

constexpr LongInt kRowSize = LongInt(sizeof(QueueRec));
constexpr const char* kEntryTypeName = "QueueIndexHndl";
constexpr const char* kRowTypeName = "QueueRec";
constexpr const char* kHoursTypeName = "VCHoursHndl";
// The menu whose queue items come alive once there is a queue: the Payroll
// menu (70), slot 6 of GLOBALVARIABLES_THEMENU.
constexpr int kQueueMenuSlot = 6;
constexpr SmallInt kQueueMenuItems[] = {8, 9};

const Str255& QueueName() {
    static const Str255 name(kPayrollQueueName);
    return name;
}

// (By its name alone: a queue whose Finder information cannot be read is
// still there, and must not be taken for one made here.)
bool QueueExists(LongInt folder) {
    FSSpec spec{};
    return FSMakeFSSpec(0, folder, QueueName(), &spec) == noErr;
}

// The number of 'QEnt' of the queue. A map that someone holds open is
// counted as it stands and left alone (letting it go would write what its
// holder changed); otherwise the fork is opened for the count and closed.
OSErr CountEntries(LongInt folder, SmallInt& count) {
    count = 0;
    FSSpec spec{};
    OSErr err = FSMakeFSSpec(0, folder, QueueName(), &spec);
    if (err != noErr) return err;
    const SmallInt current = CurResFile();
    if (const SmallInt held = platform::OpenResFileRefNum(spec); held != 0) {
        UseResFile(held);
        count = Count1Resources(kQueueIndexType);
        if (current != 0) UseResFile(current);
        return noErr;
    }
    const SmallInt ref = FSpOpenResFile(&spec, fsRdPerm);
    if (ref <= 0) {
        err = ResError();
        return err != noErr ? err : OSErr(mapReadErr);
    }
    count = Count1Resources(kQueueIndexType);
    CloseResFile(ref);
    if (current != 0 && current != ref) UseResFile(current);
    return noErr;
}

// A record at the start of a handle, the rest zero when the handle is short.
template <typename T>
T RecordOf(Handle h) {
    T value{};
    std::memcpy(&value, *h, std::min<std::size_t>(sizeof value, std::size_t(std::max<Size>(GetHandleSize(h), 0))));
    return value;
}

// 'QEnt' id of the current resource file; nothing when missing.
std::optional<QueueIndexRec> EntryOf(SmallInt id) {
    Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kQueueIndexType, id, Str255(kEntryTypeName));
    if (!h) return std::nullopt;
    const QueueIndexRec entry = RecordOf<QueueIndexRec>(h);
    ReleaseResource(h);
    return entry;
}

std::optional<VCHoursRec> HoursOf(SmallInt id) {
    Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kQueueVacationType, id, Str255(kHoursTypeName));
    if (!h) return std::nullopt;
    const VCHoursRec hours = RecordOf<VCHoursRec>(h);
    ReleaseResource(h);
    return hours;
}

// The whole rows of an entry that lie inside a data fork of `length` bytes.
LongInt RowsInside(const QueueIndexRec& entry, LongInt length) {
    return PayrollRecordsInside(entry.start, entry.end, length, kRowSize);
}

OSErr ReadRows(SmallInt refNum, LongInt first, LongInt count, std::vector<QueueRec>& rows) {
    return PayrollReadRecords(refNum, first, count, kRowTypeName, rows);
}

// A new resource of the current resource file holding value, converted to
// stored order and marked changed; added receives its handle.
template <typename T>
OSErr AddRecord(ResType type, SmallInt id, const T& value, const char* typeName, Handle& added) {
    added = nullptr;
    Handle h = NewHandleClear(Size(sizeof value));
    if (!h) return memFullErr;
    std::memcpy(*h, &value, sizeof value);
    AddResource(h, type, id, Str255());
    if (OSErr err = ResError(); err != noErr) {
        DisposeHandle(h);
        return err;
    }
    added = h;
    PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255(typeName));
    if (OSErr err = ResError(); err != noErr) return err;
    WriteResource(h);
    return ResError();
}

// Takes a resource that a failed change added out of its map again.
void TakeOut(Handle& h) {
    if (!h) return;
    RemoveResource(h);
    if (ResError() == noErr) DisposeHandle(h);
    h = nullptr;
}

// 'QEnt' id of the queue rewritten as entry, through fn(entry) on the
// stored one. resNotFound when missing.
// A resource of the open queue fork given the stored form of a record and
// written; it is released when all went well.
template <typename Rec>
OSErr RewriteResource(Handle h, const Rec& rec, const char* typeName) {
    OSErr err = noErr;
    if (GetHandleSize(h) < Size(sizeof rec)) {
        SetHandleSize(h, Size(sizeof rec));
        err = MemError();
    }
    if (err == noErr) {
        std::memcpy(*h, &rec, sizeof rec);
        PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255(typeName));
        err = ResError();
    }
    if (err == noErr) {
        WriteResource(h);
        err = ResError();
    }
    if (err == noErr) ReleaseResource(h);
    return err;
}

// Whether a change of the queue is one change of a run of the open company
// (Process All, the print pass): outside a run it is made and flushed alone,
// and inside a change of the run already (a posting takes its entry out) it
// is part of that change.
bool JoinsRun() { return postingjournal::InRun() && !platform::FileSnapshot::InsideRun(); }

// Makes change (a snapshot that remembers the queue at spec) a change of the
// live run: its undo goes into the run's journal, which keeps the queue's
// companion whole once for the whole run, so that the run's later changes of
// the queue need no record nor flush, and the queue is flushed once, at the
// run's end. An error (logged) when the journal cannot take it: the change
// must not be made.
OSErr JoinRun(platform::FileSnapshot& change, const FSSpec& spec) {
    change.addWithCompanionWhole(spec);
    std::string whyNot;
    if (postingjournal::Begin(change, "changing the payroll queue", "", whyNot)) return noErr;
    LogFailure("The payroll queue was not changed: " + whyNot, ioErr);
    return ioErr;
}

// Runs write on the queue's open fork, as one change of the live run when
// there is one (put back whole when it fails).
template <typename Write>
OSErr WriteInRun(LongInt folder, Write write) {
    std::optional<platform::FileSnapshot> change;
    if (JoinsRun()) {
        FSSpec spec{};
        if (OSErr e = FSMakeFSSpec(0, folder, QueueName(), &spec); e != noErr && e != fnfErr) return e;
        change.emplace();
        if (OSErr e = JoinRun(*change, spec); e != noErr) return e;
    }
    const OSErr err = write();
    if (err != noErr && change) {
        if (const OSErr back = change->restore(); back != noErr) LogFailure("The payroll queue could not be put back", back);
    }
    return err;
}

// Runs change on the queue's fork in folder, opened for writing and made
// current, as one change of the live run when there is one; change's error,
// else the closing's.
template <typename Change>
OSErr ChangeQueueFork(LongInt folder, Change change) {
    if (!QueueExists(folder)) return fnfErr;
    return WriteInRun(folder, [&]() -> OSErr {
        diskutils::EmployeeResFork fork(QueueName(), folder, fsRdWrPerm);
        if (!fork.ok()) {
            const OSErr e = ResError();
            return e != noErr ? e : OSErr(mapReadErr);
        }
        fork.use();
        const OSErr err = change();
        const OSErr closed = fork.close();
        return err != noErr ? err : closed;
    });
}

template <typename Change>
OSErr ChangeEntry(LongInt folder, SmallInt id, Change fn) {
    return ChangeQueueFork(folder, [&]() -> OSErr {
        Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kQueueIndexType, id, Str255(kEntryTypeName));
        if (!h) return resNotFound;
        QueueIndexRec entry = RecordOf<QueueIndexRec>(h);
        fn(entry);
        return RewriteResource(h, entry, kEntryTypeName);
    });
}

// The folder of the loaded employee's file.
LongInt EmployeeFolder() {
    return GLOBALVARIABLES_MAINVREFNUM != 0 ? GLOBALVARIABLES_MAINVREFNUM : GLOBALVARIABLES_ALTVREFS[1];
}

Str255 ErrorText(OSErr err, const char* rest) { return Str255(utilities::ErrorText(err, rest)); }

// The entry of the loaded check, as the queue keeps it.
QueueIndexRec EntryOfLoadedCheck() {
    QueueIndexRec q{};
    q.employee = GLOBALVARIABLES_G_CURRENTFILENAME;
    q.folderID = UTILITIES_REFNUMTOID(EmployeeFolder());
    q.checkDate = GLOBALVARIABLES_TODAYSDATE;
    q.periodEnd = GLOBALVARIABLES_TODAYSDATE2;
    const bool paidByDeposit = GLOBALVARIABLES_MAINBLOCK &&
                               CARBONSUPPORT_BTST((**TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK)).flags,
                                                  efDirectDeposit) &&
                               ACHSUPPORT_ACHEMPLOYEEDDOK();
    q.checkNumber = paidByDeposit ? kDirectDepositCheckNumber : GLOBALVARIABLES_CHECKNUMBER;
    q.gross = SETPRINTUNIT_GROSSPAY;
    q.ytdGross = NEWTYPES_YTDGROSS;
    q.fytdGross = NEWTYPES_FYTDGROSS;
    q.net = SETPRINTUNIT_NETPAY;
    q.ytdNet = NEWTYPES_YTDNET;
    q.fytdNet = NEWTYPES_FYTDNET;
    q.adjGross = SETPRINTUNIT_ADJGROSS;
    q.ytdAdjGross = NEWTYPES_YTDADJGROSS;
    q.fytdAdjGross = NEWTYPES_FYTDADJGROSS;
    q.ytdRegular = NEWTYPES_GENYTD;
    q.ytdOvertime = NEWTYPES_GENOTYTD;
    q.ytdDoubleOT = NEWTYPES_GENDOTYTD;
    q.ytdBonus = NEWTYPES_GENBONYTD;
    q.ytdCommission = NEWTYPES_GENCOMMYTD;
    q.ytdRegularHours = NEWTYPES_GENHOURSYTD;
    q.ytdOvertimeHours = NEWTYPES_GENOTHOURSYTD;
    q.ytdDoubleOTHours = NEWTYPES_GENDOTHOURSYTD;
    q.fytdRegular = NEWTYPES_GENFYTD;
    q.fytdOvertime = NEWTYPES_GENOTFYTD;
    q.fytdDoubleOT = NEWTYPES_GENDOTFYTD;
    q.fytdBonus = NEWTYPES_GENBONFYTD;
    q.fytdCommission = NEWTYPES_GENCOMMFYTD;
    q.fytdRegularHours = NEWTYPES_GENHOURSFYTD;
    q.fytdOvertimeHours = NEWTYPES_GENOTHOURSFYTD;
    q.fytdDoubleOTHours = NEWTYPES_GENDOTHOURSFYTD;
    q.ytdEIC = NEWTYPES_EICPAYMENTYTD;
    q.fytdEIC = NEWTYPES_EICPAYMENTFYTD;
    LongInt flags = 0;
    if (GLOBALVARIABLES_USEPP) flags |= LongInt(1) << qfPostByPeriodEnd;
    // Bit qfRecordOnly follows the record-without-printing state; the Queue
    // commands run with it off, so a queued check normally leaves it clear.
    if (SETPRINTUNIT_JUSTENTER) flags |= LongInt(1) << qfRecordOnly;
    // The answer its totals were made with goes with the check.
    switch (calcutils::SameDayAnswerFor(Str255(q.employee), CalcCheckDate())) {
    case calcutils::SameDayAnswer::Rewrite: flags |= LongInt(1) << qfRewritesItsDate; break;
    case calcutils::SameDayAnswer::Beside: flags |= LongInt(1) << qfBesideItsDate; break;
    case calcutils::SameDayAnswer::NotAsked: break;
    }
    q.flags = flags;
    if (GLOBALVARIABLES_THEDEFAULTS) {
        const DefaultBlock& d = TheDefaults();
        for (int i = 0; i < 6; ++i) {
            q.fileNames[i] = d.fileNames[i];
            q.fileDirIDs[i] = UTILITIES_REFNUMTOID(d.fileDirIDs[i]);
        }
    }
    q.process = qpNone;
    q.recalculate = false;
    q.incomeChanged = false;
    return q;
}

bool VacationTracking() {
    return GLOBALVARIABLES_THEDEFAULTS && CARBONSUPPORT_BTST(TheDefaults().prefFlags, pfHoursAccumulator);
}

}  // namespace

namespace queueutils {

namespace {
// A count as the messages show it: 5,458.
std::string Grouped(LongInt n) {
    std::string digits = std::to_string(n < 0 ? -int64_t(n) : int64_t(n));
    for (std::ptrdiff_t at = std::ptrdiff_t(digits.size()) - 3; at > 0; at -= 3) digits.insert(std::size_t(at), ",");
    return n < 0 ? "-" + digits : digits;
}
}  // namespace

QueueRoom RoomInQueue(LongInt folder) {
    const std::size_t perCheck = VacationTracking() ? 2 : 1;
    std::set<ResType> types{kQueueIndexType};
    if (perCheck == 2) types.insert(kQueueVacationType);
    QueueRoom room;
    room.limit = LongInt(std::min<std::size_t>(platform::rfork::MaxReferences(types.size()) / perCheck,
                                               std::size_t(kMaxQueueEntries)));
    std::size_t references = 0;
    if (QueueExists(folder)) {
        diskutils::EmployeeResFork fork(QueueName(), folder, fsRdPerm);
        if (fork.ok()) {
            fork.use();
            const SmallInt typeCount = Count1Types();
            for (SmallInt i = 1; i <= typeCount; ++i) {
                ResType type = 0;
                Get1IndType(&type, i);
                types.insert(type);
                references += std::size_t(std::max<SmallInt>(Count1Resources(type), 0));
            }
            room.queued = std::max<SmallInt>(Count1Resources(kQueueIndexType), 0);
        }
    }
    const std::size_t most = platform::rfork::MaxReferences(types.size());
    const std::size_t free = most > references ? most - references : 0;
    const std::size_t idsLeft = std::size_t(std::max<LongInt>(kMaxQueueEntries - room.queued, 0));
    room.more = LongInt(std::min(free / perCheck, idsLeft));
    return room;
}

bool RefuseRunBeyondQueue(LongInt folder, LongInt checks) {
    const QueueRoom room = RoomInQueue(folder);
    if (checks <= room.more) return false;
    std::string text;
    // Checks already waiting take their places: the person is told the room
    // left, and that the waiting checks go first.
    if (room.queued > 0)
        text = "This run would queue " + Grouped(checks) + " checks, but only " + Grouped(room.more) +
               " more fit in the payroll queue: " + Grouped(room.queued) + " entries wait in it (it holds at most " +
               Grouped(room.limit) + ").  Nothing was queued.  Print or record the waiting checks first, then pay " +
               "by lists of at most " + Grouped(room.limit) + " employees.";
    else
        text = "This run would queue " + Grouped(checks) + " checks, but the payroll queue holds at most " +
               Grouped(room.limit) + " checks.  Nothing was queued.  Pay the company by employee lists of at most " +
               Grouped(room.limit) + " employees, printing or recording the queue after each list.";
    LogFailure("A run of " + Grouped(checks) + " checks was refused: the payroll queue holds at most " +
                   Grouped(room.limit) + " checks, " + Grouped(room.more) + " more now",
               dskFulErr);
    utilities::StopMessage(Str255(text));
    return true;
}

QueueRec QueueRowOf(const YTDRecinMem& line) {
    const YTDRecord r = line.rec;
    QueueRec q{};
    q.amount = r.amount;
    q.hours = r.hours;
    q.rate = r.rate;
    q.empFlags = r.empFlags;
    q.ytdAmount = line.ytdAmount;
    q.fytdAmount = line.fytdAmount;
    q.ytdHours = line.ytdHours;
    q.fytdHours = line.fytdHours;
    q.hours2 = r.hours2;
    q.amount2 = r.amount2;
    q.hours3 = r.hours3;
    q.amount3 = r.amount3;
    q.kind = r.kind;
    q.item = r.item;
    q.job = SmallInt(uint16_t(uint32_t(r.job) & 0xFFFF));
    q.typeWord = r.typeWord;
    q.exemption = r.exemption;
    return q;
}

std::vector<QueuedCheck> ReadQueue(LongInt folder, OSErr* err) {
    std::vector<QueuedCheck> checks;
    OSErr first = noErr;
    auto note = [&](OSErr e) {
        if (first == noErr) first = e;
    };
    FSSpec spec{};
    if (OSErr e = FSMakeFSSpec(0, folder, QueueName(), &spec); e != noErr) {
        if (err) *err = e;
        return checks;
    }
    {
        diskutils::EmployeeResFork fork(QueueName(), folder, fsRdPerm);
        if (!fork.ok()) {
            const OSErr e = ResError();
            if (err) *err = e != noErr ? e : OSErr(mapReadErr);
            return checks;
        }
        fork.use();
        const SmallInt count = Count1Resources(kQueueIndexType);
        for (SmallInt id = 1; id > 0 && id <= count; ++id) {
            std::optional<QueueIndexRec> entry = EntryOf(id);
            if (!entry) continue;
            QueuedCheck check;
            check.id = id;
            check.entry = *entry;
            check.hours = HoursOf(id);
            checks.push_back(std::move(check));
        }
    }
    SmallInt ref = 0;
    if (OSErr e = FSpOpenDF(&spec, fsRdPerm, &ref); e != noErr) {
        note(e);
        ref = 0;
    }
    LongInt length = 0;
    if (ref) note(GetEOF(ref, &length));
    if (ref)
        for (QueuedCheck& check : checks)
            note(ReadRows(ref, check.entry.start, RowsInside(check.entry, length), check.rows));
    if (ref) FSClose(ref);
    if (err) *err = first;
    return checks;
}

std::string QueuedCheckDamage(const QueuedCheck& check, LongInt length) {
    const QueueIndexRec& e = check.entry;
    if (e.end <= e.start) return "";  // no lines: a check posted or taken out
    if (e.start < 0 || (int64_t(e.end) - e.start) % kRowSize != 0 || e.end > length ||
        LongInt(check.rows.size()) != QueueRowCount(e))
        return "its lines are not all in the queue file";
    // What the check pays is what its lines pay, unless its lines changed
    // with its employee's items since it was queued: it is calculated again
    // before it is printed or recorded.
    if (e.recalculate) return "";
    std::vector<YTDRecord> lines;
    lines.reserve(check.rows.size());
    for (const QueueRec& q : check.rows) {
        YTDRecord line{};
        line.kind = q.kind;
        line.item = q.item;
        line.amount = q.amount;
        line.amount2 = q.amount2;
        line.amount3 = q.amount3;
        line.empFlags = q.empFlags;
        lines.push_back(line);
    }
    const LongInt net = neweditytd::NetPayOfRows(lines);
    if (net != e.net && !(e.net == 0 && net < 0)) return "its net pay is not the net pay of its lines";
    return "";
}

namespace {
// Reads the rows of check (its entry read) from the queue's open data fork,
// whose length is length, as PayrollReadSpan does: the read's error, eofErr
// when fewer rows than its entry spans are there.
OSErr ReadRowsOf(SmallInt ref, LongInt length, QueuedCheck& check) {
    const LongInt inside = RowsInside(check.entry, length);
    OSErr err = ReadRows(ref, check.entry.start, inside, check.rows);
    if (err == noErr && inside < QueueRowCount(check.entry)) err = eofErr;
    return err;
}

// ReadQueueEntry; length receives the data fork's length as the read of the
// check's rows found it (0 when the rows were not read).
OSErr ReadEntryAndLength(LongInt folder, SmallInt id, QueuedCheck& check, LongInt& length) {
    check = QueuedCheck{};
    length = 0;
    FSSpec spec{};
    if (OSErr e = FSMakeFSSpec(0, folder, QueueName(), &spec); e != noErr) return e;
    {
        diskutils::EmployeeResFork fork(QueueName(), folder, fsRdPerm);
        if (!fork.ok()) {
            const OSErr e = ResError();
            return e != noErr ? e : OSErr(mapReadErr);
        }
        fork.use();
        std::optional<QueueIndexRec> entry = EntryOf(id);
        if (!entry) return resNotFound;
        check.id = id;
        check.entry = *entry;
        check.hours = HoursOf(id);
    }
    SmallInt ref = 0;
    if (OSErr e = FSpOpenDF(&spec, fsRdPerm, &ref); e != noErr) return e;
    OSErr err = GetEOF(ref, &length);
    if (err != noErr) length = 0;
    if (err == noErr) err = ReadRowsOf(ref, length, check);
    FSClose(ref);
    return err;
}

// What the queue file's seal says of a read that ended with err: its note
// (after its leading "; ") when the seal refused lines, "" otherwise.
std::string SealNoteAfter(OSErr err) {
    if (err == noErr) return "";
    const std::string note = platform::seal::DamageNoteFor(platform::DiskNameOf(QueueName()));
    return note.size() > 2 ? note.substr(2) : note;
}

// What is wrong with check as read (readErr the error of reading its rows
// from a data fork of length bytes; sealNote what the queue file's seal
// said of that read), logged; "" when nothing is. Lines the seal refuses are
// damage, named as the seal's.
std::string DamageOfRead(const QueuedCheck& check, LongInt length, OSErr readErr, const std::string& sealNote) {
    std::string why = sealNote.empty() ? QueuedCheckDamage(check, length) : sealNote;
    if (why.empty() && readErr != noErr) why = "its lines are not all in the queue file";
    if (!why.empty())
        LogFailure("Damaged payroll queue entry " + std::to_string(check.id) + " (" +
                       std::string(Str255(check.entry.employee).bytes()) + "): " + why,
                   kQueueEntryDamagedErr);
    return why;
}

// Whether a read of a check's rows that ended with err can be judged.
bool Judged(OSErr err) { return err == noErr || err == eofErr || err == kShortRecordErr; }
}  // namespace

OSErr ReadQueueEntry(LongInt folder, SmallInt id, QueuedCheck& check, std::string* damage) {
    if (damage) damage->clear();
    // (The rows and the length they are held against come from one opening
    // of the data fork.)
    platform::seal::ForgetDamage();
    LongInt length = 0;
    const OSErr err = ReadEntryAndLength(folder, id, check, length);
    const std::string sealNote = SealNoteAfter(err);
    if (!Judged(err) && sealNote.empty()) return err;
    std::string why = DamageOfRead(check, length, err, sealNote);
    if (why.empty()) return noErr;
    if (damage) *damage = why;
    return kQueueEntryDamagedErr;
}

std::vector<DamagedCheck> DamagedChecks(LongInt folder, SmallInt count) {
    std::vector<DamagedCheck> damaged;
    FSSpec spec{};
    if (FSMakeFSSpec(0, folder, QueueName(), &spec) != noErr) return damaged;
    std::vector<QueuedCheck> checks;
    {
        diskutils::EmployeeResFork fork(QueueName(), folder, fsRdPerm);
        if (!fork.ok()) return damaged;
        fork.use();
        for (SmallInt id = 1; id > 0 && id <= count; ++id) {
            std::optional<QueueIndexRec> entry = EntryOf(id);
            if (!entry) continue;
            QueuedCheck& check = checks.emplace_back();
            check.id = id;
            check.entry = *entry;
        }
    }
    SmallInt ref = 0;
    if (FSpOpenDF(&spec, fsRdPerm, &ref) != noErr) return damaged;
    LongInt length = 0;
    if (GetEOF(ref, &length) == noErr)
        for (QueuedCheck& check : checks) {
            platform::seal::ForgetDamage();
            const OSErr err = ReadRowsOf(ref, length, check);
            const std::string sealNote = SealNoteAfter(err);
            if (!Judged(err) && sealNote.empty()) continue;
            if (std::string why = DamageOfRead(check, length, err, sealNote); !why.empty())
                damaged.push_back({Str255(check.entry.employee), why});
            check.rows = {};
        }
    FSClose(ref);
    return damaged;
}

OSErr ReadQueueEntry(LongInt folder, SmallInt id, QueuedCheck& check) {
    LongInt length = 0;
    return ReadEntryAndLength(folder, id, check, length);
}

OSErr AppendQueueEntry(LongInt folder, QueueIndexRec& entry, const std::vector<QueueRec>& rows,
                       const VCHoursRec* hours, SmallInt& id) {
    id = 0;
    FSSpec spec{};
    OSErr err = FSMakeFSSpec(0, folder, QueueName(), &spec);
    if (err != noErr && err != fnfErr) return err;
    // Everything the change touches comes back when it fails halfway,
    // including a queue file that did not exist before it.
    platform::FileSnapshot before;
    before.add(spec);
    if (JoinsRun())
        if (const OSErr e = JoinRun(before, spec); e != noErr) return e;
    auto putBack = [&](OSErr failure, const char* what) {
        LogFailure(what, failure);
        if (OSErr back = before.restore(); back != noErr) LogFailure("The payroll queue could not be put back", back);
        return failure;
    };

    const bool existed = err == noErr;
    if (!existed && (err = CARBONSUPPORT_CREATE(QueueName(), folder, kEmployeeFileCreator, kPayrollQueueFileType)) != noErr)
        return putBack(err, "The payroll queue could not be created");

    // The fork is opened once: its entries counted, the new one added.
    diskutils::EmployeeResFork fork(QueueName(), folder, fsRdWrPerm);
    if (!fork.ok()) {
        err = ResError();
        return putBack(err != noErr ? err : OSErr(mapReadErr), "The payroll queue could not be opened");
    }
    fork.use();
    const SmallInt count = Count1Resources(kQueueIndexType);
    if (count >= kMaxQueueEntries) {
        fork.close();
        return existed ? OSErr(dskFulErr) : putBack(dskFulErr, "The payroll queue is full");
    }
    // Id n + 1; in a queue that lacks an id below it, the first free id (so
    // that no entry is replaced and the ids run 1..n again).
    SmallInt newId = SmallInt(count + 1);
    SetResLoad(false);
    if (Get1Resource(kQueueIndexType, newId) != nullptr) {
        for (newId = 1; newId <= count && Get1Resource(kQueueIndexType, newId) != nullptr; ++newId) {
        }
    }
    SetResLoad(true);

    // The rows, appended to the data fork (the file is not copied) and
    // flushed before the entry that points at them is written.
    SmallInt ref = 0;
    err = FSpOpenDF(&spec, fsRdPerm, &ref);
    LongInt start = 0;
    if (err == noErr) {
        err = GetEOF(ref, &start);
        const OSErr closed = FSClose(ref);
        if (err == noErr) err = closed;
    }
    std::vector<QueueRec> stored(rows);
    if (err == noErr && !PayrollToStored(stored.data(), kRowSize, LongInt(stored.size()), Str255(kRowTypeName)))
        err = paramErr;
    const std::size_t bytes = stored.size() * sizeof(QueueRec);
    if (err == noErr && bytes > std::size_t(INT32_MAX - start)) err = dskFulErr;
    if (err == noErr && bytes > 0) err = platform::AppendToDataFork(spec, stored.data(), bytes, true);
    const LongInt end = start + LongInt(bytes);
    if (err != noErr) {
        fork.close();
        return putBack(err, "A check's lines could not be added to the payroll queue");
    }

    // Its entry and hours record.
    QueueIndexRec index = entry;
    index.start = start;
    index.end = end;
    fork.use();
    Handle addedEntry = nullptr;
    Handle addedHours = nullptr;
    err = AddRecord(kQueueIndexType, newId, index, kEntryTypeName, addedEntry);
    if (err == noErr && hours) err = AddRecord(kQueueVacationType, newId, *hours, kHoursTypeName, addedHours);
    if (err == noErr) {
        ReleaseResource(addedEntry);
        if (addedHours) ReleaseResource(addedHours);
        err = fork.close();
        if (err != noErr) {
            // The map of a queue someone else holds open keeps the change
            // pending: take it out again before the file goes back.
            if (SmallInt held = platform::OpenResFileRefNum(spec); held != 0) {
                const SmallInt current = CurResFile();
                UseResFile(held);
                for (ResType type : {kQueueIndexType, kQueueVacationType}) {
                    SetResLoad(false);
                    Handle h = Get1Resource(type, newId);
                    SetResLoad(true);
                    if (h && (type == kQueueIndexType || hours)) TakeOut(h);
                }
                if (current != 0) UseResFile(current);
            }
        }
    } else {
        TakeOut(addedHours);
        TakeOut(addedEntry);
        fork.close();
    }
    if (err != noErr) return putBack(err, "A check's entry could not be added to the payroll queue");
    entry.start = start;
    entry.end = end;
    id = newId;
    if (!rows.empty()) GLOBALVARIABLES_STUFFINQUEUE = true;
    if (QueueAddsOfOnePass* pass = QueueAddsOfOnePass::Live()) pass->added(folder, spec);
    return noErr;
}

namespace {
QueueAddsOfOnePass*& LivePass() {
    static QueueAddsOfOnePass* pass = nullptr;
    return pass;
}
}  // namespace

QueueAddsOfOnePass::QueueAddsOfOnePass(LongInt folder) : folder_(folder) {
    if (!LivePass()) LivePass() = this;
}

QueueAddsOfOnePass::~QueueAddsOfOnePass() {
    write();
    if (LivePass() == this) LivePass() = nullptr;
}

QueueAddsOfOnePass* QueueAddsOfOnePass::Live() { return LivePass(); }

void QueueAddsOfOnePass::added(LongInt folder, const FSSpec& spec) {
    // Held only under the run's journal, which puts the queue back whole.
    if (done_ || folder != folder_ || !postingjournal::InRun()) return;
    if (ref_ != 0) {
        if (platform::OpenResFileRefNum(spec_) == ref_) return;
        ref_ = 0;  // closed since, by whoever closed it: its changes were written then
    }
    if (platform::OpenResFileRefNum(spec) != 0) return;  // someone else holds it open
    const SmallInt current = CurResFile();
    const SmallInt ref = FSpOpenResFile(&spec, fsRdWrPerm);
    if (ref > 0 && platform::HoldResFileChanges(ref, true) == noErr) {
        ref_ = ref;
        spec_ = spec;
    } else if (ref > 0) {
        CloseResFile(ref);
    }
    if (current != 0 && current != ref) UseResFile(current);
}

OSErr QueueAddsOfOnePass::write() {
    done_ = true;
    const SmallInt ref = ref_;
    ref_ = 0;
    if (ref == 0 || platform::OpenResFileRefNum(spec_) != ref) return noErr;
    const SmallInt current = CurResFile();
    platform::HoldResFileChanges(ref, false);
    // (A change of the run: its undo goes into the run's journal.)
    CloseResFile(ref);
    const OSErr err = ResError();
    if (current != 0 && current != ref) UseResFile(current);
    if (err != noErr) LogFailure("The checks added to the payroll queue in one pass could not be written", err);
    return err;
}

OSErr WriteQueueEntry(LongInt folder, SmallInt id, const QueueIndexRec& entry) {
    return ChangeEntry(folder, id, [&](QueueIndexRec& e) { e = entry; });
}

OSErr WriteQueueHours(LongInt folder, SmallInt id, const VCHoursRec& hours) {
    return ChangeQueueFork(folder, [&]() -> OSErr {
        if (Handle h = Get1Resource(kQueueVacationType, id)) return RewriteResource(h, hours, kHoursTypeName);
        Handle added = nullptr;
        const OSErr err = AddRecord(kQueueVacationType, id, hours, kHoursTypeName, added);
        if (err == noErr)
            ReleaseResource(added);
        else
            TakeOut(added);
        return err;
    });
}

OSErr EmptyQueueEntry(LongInt folder, SmallInt id) {
    return ChangeEntry(folder, id, [](QueueIndexRec& e) { e.end = e.start; });
}

OSErr RemoveQueueFile(LongInt folder) {
    const OSErr err = CARBONSUPPORT_FSDELETE(QueueName(), folder);
    if (err != noErr) return err;
    const std::string path = platform::PathOfDirID(folder);
    return !path.empty() && platform::durable::SyncFolder(path) ? OSErr(noErr) : OSErr(ioErr);
}

OSErr TakeOutEntries(LongInt folder, const std::function<bool(const QueueIndexRec&)>& leaves) {
    OSErr err = noErr;
    const std::vector<QueuedCheck> queue = ReadQueue(folder, &err);
    if (err == fnfErr) return noErr;
    if (err != noErr && err != eofErr) return err;
    bool anyLeaves = false, linesStay = false;
    for (const QueuedCheck& c : queue) {
        if (leaves(c.entry)) anyLeaves = true;
        else if (QueueRowCount(c.entry) > 0) linesStay = true;
    }
    if (!linesStay) {
        err = RemoveQueueFile(folder);
        if (err == fnfErr) err = noErr;
        if (err == noErr) GLOBALVARIABLES_STUFFINQUEUE = false;
        return err;
    }
    if (!anyLeaves) return noErr;
    // In id order, so that an entry moves down only onto an id already
    // taken out or moved.
    return ChangeQueueFork(folder, [&]() -> OSErr {
        SmallInt next = 1;
        for (const QueuedCheck& c : queue) {
            const bool leaving = leaves(c.entry);
            for (ResType type : {kQueueIndexType, kQueueVacationType}) {
                SetResLoad(false);
                Handle h = Get1Resource(type, c.id);
                SetResLoad(true);
                if (!h) continue;
                if (leaving) {
                    RemoveResource(h);
                    if (const OSErr e = ResError(); e != noErr) return e;
                    DisposeHandle(h);
                } else if (c.id != next) {
                    SetResInfo(h, next, Str255());
                    if (const OSErr e = ResError(); e != noErr) return e;
                }
            }
            if (!leaving) ++next;
        }
        return noErr;
    });
}

bool ChecksWaiting(LongInt folder) {
    for (const QueuedCheck& check : ReadQueue(folder))
        if (!check.rows.empty()) return true;
    return false;
}

std::vector<std::string> PrintedChecksWaiting(LongInt folder) {
    std::vector<std::string> printed;
    for (const QueuedCheck& check : ReadQueue(folder)) {
        const LongInt number = check.entry.checkNumber;  // a copy: the field is packed
        if (check.rows.empty() || !(check.entry.flags & (LongInt(1) << qfPrinted)) || number <= 0 ||
            number == kDirectDepositCheckNumber)
            continue;
        printed.push_back("check " + std::to_string(number) + " of " + Str255(check.entry.employee).utf8());
    }
    return printed;
}

std::string NamePrintedChecks(LongInt folder, const std::vector<std::string>& printed, const std::string& lead,
                              const std::string& after, const std::string& afterCounted, std::size_t room) {
    if (printed.empty()) return {};
    // The whole list goes where it can be read in full, at every telling;
    // the failure being told (a full disk) stays the one kept.
    const LongInt logFolder = GLOBALVARIABLES_ALTVREFS[1];
    const OSErr kept = GLOBALVARIABLES_THEERR;
    GLOBALVARIABLES_ALTVREFS[1] = folder;
    for (const std::string& check : printed) {
        const Str255 line = Str255::fromBytes(kPrintedNotPostedLine + check + ".  Void that paper check.");
        PAYROLLVARIABLES_CONSOLEWRITE(line);
        V11LOGGER_ADDTOLOGFILE(line);
    }
    GLOBALVARIABLES_ALTVREFS[1] = logFolder;
    GLOBALVARIABLES_THEERR = kept;
    std::string all = lead;
    for (std::size_t i = 0; i < printed.size(); ++i) all += (i == 0 ? "" : "; ") + printed[i];
    if (all.size() + after.size() <= room) return all + after;
    // Some are only counted: the alert says where each of them is.
    return utilities::NamesWithin(lead, printed, afterCounted + "  " + kPrintedChecksListed, room);
}

std::string PrintedChecksWaitingMessage(LongInt folder, const std::string& before) {
    const std::vector<std::string> printed = PrintedChecksWaiting(folder);
    return NamePrintedChecks(folder, printed, before + kPrintedNotPostedLine,
                             ".  Void the paper " + std::string(printed.size() == 1 ? "check" : "checks") +
                                 " of that number: printing the queue gives each check a new number, and its number "
                                 "is not given again.",
                             ".  Void the paper checks of those numbers: printing the queue gives each check a new "
                             "number.");
}

OSErr UpdateQueuedRows(LongInt folder, const std::function<bool(const QueueIndexRec&)>& belongs,
                       const std::function<bool(QueueRec&)>& change, const std::function<bool(const QueueRec&)>& marks) {
    std::vector<QueuedCheck> queue = ReadQueue(folder);
    if (queue.empty()) return noErr;
    FSSpec spec{};
    OSErr first = FSMakeFSSpec(CARBONSUPPORT_ORIGINALVOLUME, folder, QueueName(), &spec);
    SmallInt ref = 0;
    if (first == noErr) first = FSpOpenDF(&spec, fsRdWrPerm, &ref);
    if (first != noErr) return first;
    for (QueuedCheck& check : queue) {
        if (!belongs(check.entry)) continue;
        bool wrote = false, income = false;
        OSErr err = noErr;
        for (std::size_t i = 0; i < check.rows.size() && err == noErr; ++i) {
            QueueRec& row = check.rows[i];
            if (!change(row)) {
                // A row that only asks for the check to be calculated again.
                if (marks && marks(row)) {
                    wrote = true;
                    income |= row.kind != kItemDeduction && row.kind != kItemEmployer;
                }
                continue;
            }
            err = SetFPos(ref, fsFromStart, check.entry.start + LongInt(i * sizeof(QueueRec)));
            LongInt count = sizeof(QueueRec);
            if (err == noErr) err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &row, Str255(kRowTypeName));
            wrote = true;
            income |= row.kind != kItemDeduction && row.kind != kItemEmployer;
        }
        if (wrote) {
            check.entry.recalculate = true;
            check.entry.incomeChanged = check.entry.incomeChanged || income;
            if (err == noErr) err = WriteQueueEntry(folder, check.id, check.entry);
        }
        if (first == noErr) first = err;
    }
    const OSErr closed = FSClose(ref);
    return first != noErr ? first : closed;
}

}  // namespace queueutils

bool QUEUEUTILS_ADDTOQUEUE() {
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
    if (!setprintunit::CheckFitsPayHistory(GLOBALVARIABLES_G_CURRENTFILENAME) ||
        !setprintunit::NetPayMayGoOut(SETPRINTUNIT_NETPAY, GLOBALVARIABLES_G_CURRENTFILENAME))
        return false;
    const bool existed = QueueExists(folder);
    // A queue file made here goes again when the check is not added.
    auto dropNewQueue = [&] {
        if (!existed) CARBONSUPPORT_FSDELETE(QueueName(), folder);
    };
    if (!existed) {
        const OSErr err = WriteInRun(folder, [&] {
            return CARBONSUPPORT_CREATE(QueueName(), folder, kEmployeeFileCreator, kPayrollQueueFileType);
        });
        if (err != noErr) {
            dropNewQueue();  // whatever part of it was made
            utilities::StopMessage(ErrorText(err, " while creating the queue file.  Operation aborted."));
            return false;
        }
    }
    SmallInt count = 0;
    if (const OSErr err = CountEntries(folder, count); err != noErr) {
        dropNewQueue();
        utilities::StopMessage(ErrorText(err, " while opening the queue file.  Operation aborted."));
        return false;
    }
    if (const queueutils::QueueRoom room = queueutils::RoomInQueue(folder); room.more < 1) {
        utilities::StopMessage(Str255("The payroll queue is full: it holds at most " +
                                      queueutils::Grouped(room.limit) +
                                      " checks.  Print or record the queue before adding more checks."));
        return false;
    }

    std::optional<VCHoursRec> hours;
    if (VacationTracking()) {
        VCHoursRec v{};
        if (GLOBALVARIABLES_CURRENTVACATION) v = RecordOf<VCHoursRec>(GLOBALVARIABLES_CURRENTVACATION);
        v.postingDate = GLOBALVARIABLES_TODAYSDATE;  // the queue keeps the check date
        hours = v;
    }
    QueueIndexRec entry = EntryOfLoadedCheck();

    std::vector<QueueRec> rows;
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        const SmallInt kind = (**h).rec.kind;
        if (kind != ytdDeduction && kind != ytdEmployer && kind != ytdGeneral) {
            // The line's job allocation goes into the queue; the row keeps its key.
            if (JobAssignHndl allocation = AsJobAssign((**h).overrideData)) {
                LongInt key = 0;
                JOBCOSTING_V14SAVEJOBHANDLES(key, allocation, Str255("Payroll Queue"), true, true);
                (**h).rec.job = key;
            } else if ((**h).rec.job < 0) {
                (**h).rec.job = 0;
            }
        }
        rows.push_back(queueutils::QueueRowOf(**h));
    }
    for (YTDRecInMemHndl h = GLOBALVARIABLES_G_IGNOREDFIRSTYTD; h; h = (**h).next)
        rows.push_back(queueutils::QueueRowOf(**h));

    SmallInt id = 0;
    const OSErr err = queueutils::AppendQueueEntry(folder, entry, rows, hours ? &*hours : nullptr, id);
    if (err != noErr) {
        dropNewQueue();
        utilities::StopMessage(ErrorText(err, " while writing the queue file.  Operation aborted."));
        return false;
    }
    if (QueueExists(folder) && GLOBALVARIABLES_THEMENU[kQueueMenuSlot])
        for (SmallInt item : kQueueMenuItems) EnableMenuItem(GLOBALVARIABLES_THEMENU[kQueueMenuSlot], item);
    InitCursor();
    return true;
}

bool QUEUEUTILS_RETURNQUEUEINDEX(const Str255& name, QueueIndexRec& entry) {
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
    if (!QueueExists(folder)) return false;
    diskutils::EmployeeResFork fork(QueueName(), folder, fsRdPerm);
    if (!fork.ok()) return false;
    fork.use();
    bool found = false;
    const SmallInt count = Count1Resources(kQueueIndexType);
    for (SmallInt id = 1; id > 0 && id <= count; ++id) {
        std::optional<QueueIndexRec> e = EntryOf(id);
        if (!e || !EqualString(Str255(e->employee), name, false, false)) continue;
        entry = *e;
        found = true;
    }
    return found;
}

void QUEUEUTILS_CHANGEQUEUEPROCESS(SmallInt id, SmallInt choice) {
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
    const OSErr err = ChangeEntry(folder, id, [&](QueueIndexRec& e) { e.process = choice; });
    if (err != noErr && err != resNotFound && err != fnfErr)
        LogFailure("A queued check's process choice was not written", err);
}

namespace queueutils {

void FollowItemSetting(const Str255& employee, SmallInt kind, SmallInt index, double amount) {
    const LongInt value = UTILITIES_ROUND(1000.0 * amount);
    const OSErr err = UpdateQueuedRows(
        GLOBALVARIABLES_ALTVREFS[1],
        [&](const QueueIndexRec& entry) { return EqualString(Str255(entry.employee), employee, false, false); },
        [&](QueueRec& row) {
            if (row.kind != kind || row.item != index) return false;
            // An income's setting stands in its rate. A deduction's or
            // employer line's amount is the calculated cents, which the
            // setting does not give: the check is marked instead.
            if (kind == kItemDeduction || kind == kItemEmployer || row.rate == value) return false;
            row.rate = value;
            return true;
        },
        [&](const QueueRec& row) {
            return row.kind == kind && row.item == index && (kind == kItemDeduction || kind == kItemEmployer);
        });
    if (err != noErr) LogFailure("A queued check did not follow an item change", err);
}

}  // namespace queueutils

void V17UpdateQueueFromIWRChange(const IncWithRec& record, SmallInt kind, SmallInt index) {
    queueutils::FollowItemSetting(TheTabData().title, kind, index, record.amount);
}

void V17UpdateCurrentEmployeeAfterSave() {
    if (!GLOBALVARIABLES_MAINBLOCK) return;
    const Str255 shown = TheTabData().title;
    const LongInt value = UTILITIES_ROUND(1000.0 * reinterpret_cast<const NewRecord*>(*GLOBALVARIABLES_MAINBLOCK)->payRate);
    const OSErr err = queueutils::UpdateQueuedRows(
        GLOBALVARIABLES_ALTVREFS[1],
        [&](const QueueIndexRec& entry) { return EqualString(Str255(entry.employee), shown, false, false); },
        [&](QueueRec& row) {
            if (row.kind != kItemGeneral || row.item != ytdCodeRegular || row.rate == value) return false;
            row.rate = value;
            return true;
        });
    if (err != noErr) LogFailure("A queued check did not follow the employee's pay rate", err);
}
