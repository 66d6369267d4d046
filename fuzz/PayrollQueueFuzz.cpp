// The payroll-queue reader over a queue built from the input: its header
// names up to eight 'QEnt' entries (which ids are missing, one stored cut
// short, which have a 'Vhrs', the entry whose process choice is set and then
// emptied), each entry's span, net pay, employee and marks; the rest of the
// input is the data fork.
//   byte 0: entry count (mod 9); byte 1: bit i set = id i + 1 missing;
//   byte 2: id stored cut short, to byte 3 (mod 404) bytes; byte 4: the id
//   changed (mod 10); byte 5: the process choice; byte 6: bit i set = id
//   i + 1 has a 'Vhrs';
//   then 16 bytes per entry (start, end, net big-endian; employee (mod 4),
//   process, recalculate, income);
//   then the data fork.
// Invariants: every entry gets exactly the whole rows that lie inside both
// its span and the data fork, each row the big-endian bytes at its place;
// reading changes no byte of the queue; an employee's entry is the last of
// the same name; setting the process choice changes only that field of that
// entry and nothing when there is no such entry; emptying an entry leaves it
// without rows and the data fork as it was; the entries appended one by one
// to a new queue read back the same, with ids 1..n and contiguous spans.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "fuzz/FuzzSupport.h"
#include "payrun/QueueUtils.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"

namespace {

namespace qu = queueutils;

constexpr std::size_t kHeader = 7;
constexpr std::size_t kEntryBytes = 16;
constexpr LongInt kRow = 62;
// Employees: the first two are the same name to the queue.
const char* const kNames[] = {"Poe, Ed", "POE, \u00C9D", "Doe, Jane", ""};

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

QueueRec DecodeRow(const uint8_t* p) {
    QueueRec r{};
    LongInt* longs[] = {&r.amount,   &r.hours,     &r.rate,    &r.empFlags, &r.ytdAmount, &r.fytdAmount,
                        &r.ytdHours, &r.fytdHours, &r.hours2,  &r.amount2,  &r.hours3,    &r.amount3};
    for (std::size_t i = 0; i < std::size(longs); ++i) {
        const LongInt v = LongInt(Be32(p + 4 * i));
        std::memcpy(longs[i], &v, 4);
    }
    r.kind = SmallInt(Be16(p + 48));
    r.item = SmallInt(Be16(p + 50));
    r.job = SmallInt(Be16(p + 52));
    r.typeWord = LongInt(Be32(p + 54));
    r.exemption = LongInt(Be32(p + 58));
    return r;
}

bool Same(const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) == 0; }

LongInt RowsInside(const QueueIndexRec& e, LongInt length) {
    if (e.start < 0 || e.end <= e.start || e.start >= length) return 0;
    return (std::min(LongInt(e.end), length) - e.start) / kRow;
}

// The bytes of a stored entry cut to `size` that read back whole: the name
// and the numbers that lie wholly inside.
std::size_t WholeBytes(std::size_t size) {
    if (size <= 34 || size >= 402) return std::min(size, sizeof(QueueIndexRec));  // text and single bytes
    return 34 + (size - 34) / 4 * 4;
}

std::string Bytes(const FSSpec& spec) {
    return fuzz::ReadFile(platform::PathOfSpec(spec)) + "|" + fuzz::ReadFile(platform::CompanionPathOfSpec(spec));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader) return 0;
    const int count = data[0] % 9;
    const uint8_t missing = data[1];
    const int shortId = data[2] % 9;
    const std::size_t shortSize = data[3] % 404;
    const SmallInt target = SmallInt(data[4] % 10);
    const SmallInt choice = SmallInt(int8_t(data[5]));
    const uint8_t withHours = data[6];
    if (size < kHeader + std::size_t(count) * kEntryBytes) return 0;
    const uint8_t* fields = data + kHeader;
    const uint8_t* rows = fields + std::size_t(count) * kEntryBytes;
    const std::size_t rowBytes = size - kHeader - std::size_t(count) * kEntryBytes;
    const LongInt length = LongInt(rowBytes);

    fuzz::ResetPlatform();
    fuzz::ClearScratchHome();
    LongInt folder = 0, other = 0;
    FUZZ_CHECK(DirCreate(kVolumeRefNum, fsRtDirID, Str255("Employee Files"), &folder) == noErr);
    FUZZ_CHECK(DirCreate(kVolumeRefNum, fsRtDirID, Str255("Other"), &other) == noErr);
    GLOBALVARIABLES_ALTVREFS[1] = folder;

    // The queue as the input describes it.
    const Str255 name(kPayrollQueueName);
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, folder, name, &spec);
    FUZZ_CHECK(FSpCreate(&spec, FourCC("DivA"), kPayrollQueueFileType, 0) == noErr);
    FSpCreateResFile(&spec, FourCC("DivA"), kPayrollQueueFileType, 0);
    {
        SmallInt ref = 0;
        FUZZ_CHECK(FSpOpenDF(&spec, fsRdWrPerm, &ref) == noErr);
        LongInt n = length;
        if (n > 0) FUZZ_CHECK(FSWrite(ref, &n, rows) == noErr);
        FUZZ_CHECK(FSClose(ref) == noErr);
    }
    std::map<SmallInt, QueueIndexRec> written;
    std::map<SmallInt, VCHoursRec> hours;
    {
        const SmallInt ref = FSpOpenResFile(&spec, fsRdWrPerm);
        FUZZ_CHECK(ref > 0);
        for (int i = 0; i < count; ++i) {
            const SmallInt id = SmallInt(i + 1);
            if (missing & (1u << i)) continue;
            const uint8_t* f = fields + std::size_t(i) * kEntryBytes;
            QueueIndexRec e{};
            e.employee = PStr<32>(kNames[f[12] % 4]);
            e.folderID = folder;
            e.start = LongInt(Be32(f));
            e.end = LongInt(Be32(f + 4));
            e.net = LongInt(Be32(f + 8));
            e.process = f[13] % 4;
            e.recalculate = f[14] & 1;
            e.incomeChanged = f[15] & 1;
            for (int k = 0; k < 6; ++k) e.fileDirIDs[k] = id * 10 + k;
            const std::size_t stored = id == shortId ? shortSize : sizeof e;
            Handle h = NewHandleClear(Size(sizeof e));
            FUZZ_CHECK(h != nullptr);
            std::memcpy(*h, &e, sizeof e);
            PAYROLLVARIABLES_ADJRECORDHOSTTOBIG(h, Str255("QueueIndexHndl"));
            SetHandleSize(h, Size(stored));
            AddResource(h, kQueueIndexType, id, Str255());
            FUZZ_CHECK(ResError() == noErr);
            QueueIndexRec seen{};
            std::memcpy(&seen, &e, WholeBytes(stored));
            written[id] = seen;
            if (withHours & (1u << i)) {
                const VCHoursRec v{LongWord(e.start), e.end, id};
                Handle vh = NewHandleClear(Size(sizeof v));
                std::memcpy(*vh, &v, sizeof v);
                PAYROLLVARIABLES_ADJRECORDHOSTTOBIG(vh, Str255("VCHoursHndl"));
                AddResource(vh, kQueueVacationType, id, Str255());
                hours[id] = v;
            }
        }
        CloseResFile(ref);
        FUZZ_CHECK(ResError() == noErr);
    }
    const std::string before = Bytes(spec);

    // Reading: ids 1 to the number of entries.
    const SmallInt listed = SmallInt(written.size());
    std::map<SmallInt, QueueIndexRec> readable = written;
    std::erase_if(readable, [&](const auto& e) { return e.first > listed; });
    const std::vector<qu::QueuedCheck> queue = qu::ReadQueue(folder);
    FUZZ_CHECK(queue.size() == readable.size());
    std::size_t n = 0;
    for (const auto& [id, e] : readable) {
        const qu::QueuedCheck& c = queue[n++];
        FUZZ_CHECK(c.id == id);
        FUZZ_CHECK(Same(&c.entry, &e, id == shortId ? WholeBytes(shortSize) : sizeof e));
        FUZZ_CHECK(c.hours.has_value() == (hours.count(id) == 1));
        if (c.hours) FUZZ_CHECK(Same(&*c.hours, &hours[id], sizeof(VCHoursRec)));
        const LongInt inside = RowsInside(c.entry, length);
        FUZZ_CHECK(LongInt(c.rows.size()) == inside);
        for (LongInt r = 0; r < inside; ++r) {
            const QueueRec want = DecodeRow(rows + c.entry.start + r * kRow);
            FUZZ_CHECK(Same(&c.rows[std::size_t(r)], &want, sizeof want));
        }
        qu::QueuedCheck one;
        const OSErr err = qu::ReadQueueEntry(folder, id, one);
        FUZZ_CHECK(err == noErr || err == eofErr);
        FUZZ_CHECK(one.rows.size() == c.rows.size());
    }
    FUZZ_CHECK(Bytes(spec) == before);

    // An employee's entry: the last one of the name.
    const qu::QueuedCheck* last = nullptr;
    for (const qu::QueuedCheck& c : queue)
        if (c.entry.employee == "Poe, Ed" || c.entry.employee == kNames[1]) last = &c;
    QueueIndexRec found{};
    FUZZ_CHECK(QUEUEUTILS_RETURNQUEUEINDEX(Str255("poe, ed"), found) == (last != nullptr));
    if (last) FUZZ_CHECK(Same(&found, &last->entry, sizeof found));
    FUZZ_CHECK(Bytes(spec) == before);

    // The round trip through the writer, into a queue of its own.
    LongInt at = 0;
    for (const qu::QueuedCheck& c : queue) {
        QueueIndexRec e = c.entry;
        SmallInt id = 0;
        FUZZ_CHECK(qu::AppendQueueEntry(other, e, c.rows, c.hours ? &*c.hours : nullptr, id) == noErr);
        FUZZ_CHECK(e.start == at);
        at = e.end;
    }
    const std::vector<qu::QueuedCheck> copies = qu::ReadQueue(other);
    FUZZ_CHECK(copies.size() == queue.size());
    at = 0;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const qu::QueuedCheck& c = copies[i];
        FUZZ_CHECK(c.id == SmallInt(i + 1));
        FUZZ_CHECK(c.entry.start == at && c.entry.end == at + LongInt(queue[i].rows.size()) * kRow);
        at = c.entry.end;
        QueueIndexRec want = queue[i].entry;
        want.start = c.entry.start;
        want.end = c.entry.end;
        FUZZ_CHECK(Same(&c.entry, &want, sizeof want));
        FUZZ_CHECK(c.rows.size() == queue[i].rows.size());
        for (std::size_t r = 0; r < c.rows.size(); ++r) FUZZ_CHECK(Same(&c.rows[r], &queue[i].rows[r], sizeof(QueueRec)));
        FUZZ_CHECK(c.hours.has_value() == queue[i].hours.has_value());
    }

    // The process choice, then emptying.
    const std::string rowsBefore = fuzz::ReadFile(platform::PathOfSpec(spec));
    QUEUEUTILS_CHANGEQUEUEPROCESS(target, choice);
    if (!written.count(target)) {
        FUZZ_CHECK(Bytes(spec) == before);
        FUZZ_CHECK(qu::EmptyQueueEntry(folder, target) == resNotFound);
        return 0;
    }
    qu::QueuedCheck changed;
    const OSErr err = qu::ReadQueueEntry(folder, target, changed);
    FUZZ_CHECK(err == noErr || err == eofErr);
    FUZZ_CHECK(changed.entry.process == choice);
    QueueIndexRec want = written[target];
    want.process = choice;
    FUZZ_CHECK(Same(&changed.entry, &want, target == shortId ? WholeBytes(shortSize) : sizeof want));
    FUZZ_CHECK(fuzz::ReadFile(platform::PathOfSpec(spec)) == rowsBefore);
    FUZZ_CHECK(qu::EmptyQueueEntry(folder, target) == noErr);
    qu::QueuedCheck emptied;
    FUZZ_CHECK(qu::ReadQueueEntry(folder, target, emptied) == noErr);
    FUZZ_CHECK(emptied.rows.empty() && emptied.entry.end == emptied.entry.start);
    FUZZ_CHECK(emptied.entry.process == choice);
    FUZZ_CHECK(fuzz::ReadFile(platform::PathOfSpec(spec)) == rowsBefore);
    return 0;
}
