// The pay-history reader over a pay history built from the input: its
// header names up to eight 'YTDs' indexes (which ids are missing, one that is
// stored cut short, the id to remove), each index's start, end, date and
// number; the rest of the input is the data fork.
//   byte 0: index count (mod 9); byte 1: bit i set = id i + 1 missing;
//   byte 2: id whose index is stored cut short, to byte 3 (mod 212) bytes;
//   byte 4: the id to remove (0 and ids past the count are none);
//   then 16 bytes per index (start, end, posting date, number, big-endian);
//   then the data fork.
// Invariants: every check gets exactly the whole rows that lie inside both
// its span and the data fork, each row the big-endian bytes at its place;
// reading changes no byte of the file; the checks appended one by one to a
// new pay history read back the same (rows that posting does not store
// left out) with ids 1..n and contiguous spans; removing a check either
// fails and leaves the file's bytes as they were, or leaves exactly the data
// fork without its span and the other indexes renumbered and moved.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "fuzz/FuzzSupport.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"

namespace {

namespace spu = setprintunit;

constexpr const char* kEmployee = "Fuzz, Ed";
constexpr const char* kCopy = "Copy, Ed";
constexpr std::size_t kHeader = 5;
constexpr std::size_t kIndexBytes = 16;
constexpr LongInt kRow = 50;

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// A row decoded from its stored bytes by hand (no record store).
YTDRecord DecodeRow(const uint8_t* p) {
    YTDRecord r{};
    r.item = SmallInt(Be16(p));
    r.kind = SmallInt(Be16(p + 2));
    r.amount = LongInt(Be32(p + 4));
    r.hours = LongInt(Be32(p + 8));
    r.rate = LongInt(Be32(p + 12));
    r.empFlags = LongInt(Be32(p + 16));
    r.job = LongInt(Be32(p + 20));
    r.reserved24 = SmallInt(Be16(p + 24));
    r.hours2 = LongInt(Be32(p + 26));
    r.amount2 = LongInt(Be32(p + 30));
    r.hours3 = LongInt(Be32(p + 34));
    r.amount3 = LongInt(Be32(p + 38));
    r.typeWord = LongInt(Be32(p + 42));
    r.exemption = LongInt(Be32(p + 46));
    return r;
}

bool Same(const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) == 0; }

LongInt RowsInside(const YTDIndexRec& ix, LongInt length) {
    if (ix.start < 0 || ix.end < ix.start || ix.start >= length) return 0;
    return (std::min(LongInt(ix.end), length) - ix.start) / kRow;
}

void WriteDataFork(const Str255& name, LongInt folder, const uint8_t* data, std::size_t size) {
    SmallInt ref = 0;
    FUZZ_CHECK(HOpenDF(0, folder, name, fsRdWrPerm, &ref) == noErr);
    LongInt count = LongInt(size);
    if (count > 0) FUZZ_CHECK(FSWrite(ref, &count, data) == noErr);
    FUZZ_CHECK(FSClose(ref) == noErr);
}

std::string Bytes(const FSSpec& spec) {
    return fuzz::ReadFile(platform::PathOfSpec(spec)) + "|" + fuzz::ReadFile(platform::CompanionPathOfSpec(spec));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader) return 0;
    fuzz::ResetPlatform();
    fuzz::ClearScratchHome();
    LongInt folder = 0;
    FUZZ_CHECK(DirCreate(kVolumeRefNum, fsRtDirID, Str255("Employee Files"), &folder) == noErr);
    GLOBALVARIABLES_ALTVREFS[1] = folder;

    const int count = data[0] % 9;
    const uint8_t missing = data[1];
    const int shortId = data[2] % 9;
    const Size shortSize = Size(data[3] % 212);
    const int removeId = data[4] % 10;
    if (size < kHeader + std::size_t(count) * kIndexBytes) return 0;
    const uint8_t* fields = data + kHeader;
    const uint8_t* rows = fields + std::size_t(count) * kIndexBytes;
    const std::size_t rowBytes = size - kHeader - std::size_t(count) * kIndexBytes;
    const LongInt length = LongInt(rowBytes);

    // The pay history as the input describes it.
    const Str255 recs = DISKUTILS_RECSNAME(Str255(kEmployee));
    FUZZ_CHECK(spu::CreatePayHistory(Str255(kEmployee), folder) == noErr);
    WriteDataFork(recs, folder, rows, rowBytes);
    std::map<SmallInt, YTDIndexRec> written;
    {
        const SmallInt ref = HOpenResFile(0, folder, recs, fsRdWrPerm);
        FUZZ_CHECK(ref > 0);
        for (int i = 0; i < count; ++i) {
            const SmallInt id = SmallInt(i + 1);
            if (missing & (1u << i)) continue;
            const uint8_t* f = fields + std::size_t(i) * kIndexBytes;
            YTDIndexRec ix{};
            ix.start = LongInt(Be32(f));
            ix.end = LongInt(Be32(f + 4));
            ix.postingDate = Be32(f + 8);
            ix.checkNumber = LongInt(Be32(f + 12));
            ix.otherDate = ix.postingDate ^ 0x5A5A;
            for (int k = 0; k < 4; ++k)
                ix.hours[k] = YTDHoursGroup{LongInt(Be32(f) ^ uint32_t(k)), LongInt(Be32(f + 4) ^ uint32_t(k << 8)),
                                            k * 1000, -k};
            ix.reserved92[3] = id;
            const Size stored = id == shortId ? shortSize : Size(sizeof ix);
            Handle h = NewHandleClear(Size(sizeof ix));
            FUZZ_CHECK(h != nullptr);
            std::memcpy(*h, &ix, sizeof ix);
            PAYROLLVARIABLES_ADJRECORDHOSTTOBIG(h, Str255("YTDIndexHndl"));
            SetHandleSize(h, stored);
            AddResource(h, kYTDIndexType, id, Str255());
            FUZZ_CHECK(ResError() == noErr);
            // What a short record reads back as: its bytes, the rest zero.
            YTDIndexRec seen{};
            std::memcpy(&seen, &ix, std::size_t(stored) / 4 * 4);
            written[id] = seen;
        }
        CloseResFile(ref);
        FUZZ_CHECK(ResError() == noErr);
    }
    FSSpec spec{};
    FUZZ_CHECK(DISKUTILS_EMPLOYEEFILESPEC(recs, folder, &spec) == noErr);
    const std::string before = Bytes(spec);

    // Reading: readers see ids 1 to the number of indexes.
    const SmallInt listed = SmallInt(written.size());
    std::erase_if(written, [&](const auto& entry) { return entry.first > listed; });
    OSErr err = noErr;
    const std::vector<spu::PostedCheck> checks = spu::ReadPayHistory(Str255(kEmployee), folder, &err);
    FUZZ_CHECK(checks.size() == written.size());
    std::size_t n = 0;
    for (const auto& [id, ix] : written) {
        const spu::PostedCheck& c = checks[n++];
        FUZZ_CHECK(c.id == id);
        // A cut record's last field may hold a partly converted number: only
        // whole fields are compared.
        const std::size_t whole = id == shortId ? std::size_t(shortSize) / 4 * 4 : sizeof ix;
        FUZZ_CHECK(Same(&c.index, &ix, whole));
        const LongInt inside = RowsInside(c.index, length);
        FUZZ_CHECK(LongInt(c.rows.size()) == inside);
        for (LongInt r = 0; r < inside; ++r) {
            const YTDRecord want = DecodeRow(rows + c.index.start + r * kRow);
            FUZZ_CHECK(Same(&c.rows[std::size_t(r)], &want, sizeof want));
        }
        spu::PostedCheck one;
        const OSErr e = spu::ReadPostedCheck(Str255(kEmployee), folder, id, one);
        FUZZ_CHECK(one.rows.size() == c.rows.size());
        FUZZ_CHECK(e == noErr || e == eofErr || e == paramErr);
        FUZZ_CHECK((e == noErr) == (c.index.start >= 0 && c.index.end >= c.index.start &&
                                    LongInt(c.rows.size()) == YTDRowCount(c.index)));
    }
    FUZZ_CHECK(Bytes(spec) == before);

    // The round trip through the writer.
    FUZZ_CHECK(spu::CreatePayHistory(Str255(kCopy), folder) == noErr);
    LongInt at = 0;
    for (const spu::PostedCheck& c : checks) {
        YTDIndexRec ix = c.index;
        SmallInt id = 0;
        FUZZ_CHECK(spu::AppendPostedCheck(Str255(kCopy), folder, c.rows, ix, id) == noErr);
        FUZZ_CHECK(ix.start == at);
        at = ix.end;
    }
    const std::vector<spu::PostedCheck> copies = spu::ReadPayHistory(Str255(kCopy), folder);
    FUZZ_CHECK(copies.size() == checks.size());
    at = 0;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const spu::PostedCheck& c = copies[i];
        FUZZ_CHECK(c.id == SmallInt(i + 1));
        FUZZ_CHECK(c.index.start == at);
        at = c.index.end;
        YTDIndexRec want = checks[i].index;
        want.start = c.index.start;
        want.end = c.index.end;
        FUZZ_CHECK(Same(&c.index, &want, sizeof want));
        std::vector<YTDRecord> kept;
        for (const YTDRecord& r : checks[i].rows)
            if (spu::RowIsStored(r)) kept.push_back(r);
        FUZZ_CHECK(c.rows.size() == kept.size());
        for (std::size_t r = 0; r < kept.size(); ++r) FUZZ_CHECK(Same(&c.rows[r], &kept[r], sizeof(YTDRecord)));
    }

    // Removing a check.
    YTDIndexRec removed{};
    err = spu::RemovePostedCheck(Str255(kEmployee), folder, SmallInt(removeId), &removed);
    if (err != noErr) {
        FUZZ_CHECK(Bytes(spec) == before);
        return 0;
    }
    FUZZ_CHECK(written.count(SmallInt(removeId)) == 1);  // only a listed check is removed
    const LongInt span = removed.end - removed.start;
    FUZZ_CHECK(removed.start >= 0 && span >= 0 && span % kRow == 0 && removed.end <= length);
    std::string wantRows(reinterpret_cast<const char*>(rows), rowBytes);
    wantRows.erase(std::size_t(removed.start), std::size_t(span));
    FUZZ_CHECK(fuzz::ReadFile(platform::PathOfSpec(spec)) == wantRows);
    const std::vector<spu::PostedCheck> after = spu::ReadPayHistory(Str255(kEmployee), folder);
    FUZZ_CHECK(after.size() == checks.size() - 1);
    std::size_t k = 0;
    for (const spu::PostedCheck& c : checks) {
        if (c.id == removeId) continue;
        const spu::PostedCheck& a = after[k++];
        FUZZ_CHECK(a.id == (c.id > removeId ? c.id - 1 : c.id));
        YTDIndexRec want = c.index;
        if (span > 0 && want.start >= removed.end && want.end >= want.start) {
            want.start -= span;
            want.end -= span;
        }
        const bool cut = c.id == shortId && std::size_t(shortSize) < sizeof want;
        FUZZ_CHECK(Same(&a.index, &want, cut ? std::size_t(shortSize) / 4 * 4 : sizeof want));
    }
    return 0;
}
