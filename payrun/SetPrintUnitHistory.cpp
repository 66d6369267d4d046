// The pay-history file: reading posted checks, appending one, removing one.
//
// A change runs in two steps, the rows in the data fork and then the indexes
// in the resource fork; each fork is rewritten beside the old one and swapped
// in by the platform layer. The file's bytes are remembered before the first
// step, so that a failure of the second (or of the swap of the first) puts
// both forks back as they were; a resource map that someone else holds open
// gets its indexes back as well, so that a later write of that map cannot
// bring the failed change back.
#include <algorithm>
#include <limits>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <optional>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "benefits/HoursCalculators.h"
#include "company/DiskUtils.h"
#include "payrun/PayHistoryRows.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Files.h"
#include "platform/ForkGrowth.h"
#include "platform/KeptCopies.h"
#include "platform/FolderNames.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/ResourceFork.h"
#include "platform/Resources.h"
#include "platform/Snapshot.h"
#include "storage/CarbonSupport.h"
#include "storage/MoreUtilities.h"
#include "storage/PayrollVariables.h"

namespace {

constexpr LongInt kRowSize = LongInt(sizeof(YTDRecord));
constexpr const char* kIndexTypeName = "YTDIndexHndl";
constexpr const char* kRowTypeName = "YTDRecord";
// The accrued-hours kinds an index records: vacation, sick, holiday, other.
constexpr SmallInt kHoursKinds = 4;

// The folder of the loaded employee's file.
LongInt CurrentEmployeeFolder() {
    return GLOBALVARIABLES_MAINVREFNUM != 0 ? GLOBALVARIABLES_MAINVREFNUM : GLOBALVARIABLES_ALTVREFS[1];
}

// The record types' names as the record store takes them, made once.
const Str255& IndexTypeName() {
    static const Str255 name(kIndexTypeName);
    return name;
}
const Str255& RowTypeName() {
    static const Str255 name(kRowTypeName);
    return name;
}

// Every index record of the current resource file by id, whatever its id.
// The stored bytes are converted in a copy, so that the map's own copy stays
// in stored order; a record cut short gives the fields it holds whole, and
// zeros past its end.
using Indexes = std::map<SmallInt, YTDIndexRec>;
Indexes ReadIndexes() {
    Indexes indexes;
    const SmallInt count = Count1Resources(kYTDIndexType);
    for (SmallInt i = 1; i > 0 && i <= count; ++i) {
        Handle h = Get1IndResource(kYTDIndexType, i);
        if (!h) continue;
        ResID id = 0;
        ResType type = 0;
        Str255 name;
        GetResInfo(h, &id, &type, name);
        Handle copy = h;
        if (HandToHand(&copy) != noErr) continue;
        PAYROLLVARIABLES_ADJRECORDBIGTOHOST(copy, IndexTypeName());
        YTDIndexRec index{};
        std::memcpy(&index, *copy,
                    std::min<std::size_t>(sizeof index, std::size_t(std::max<Size>(GetHandleSize(copy), 0))));
        DisposeHandle(copy);
        indexes[id] = index;
    }
    return indexes;
}

// The checks that readers see: ids 1 to the number of 'YTDs'.
bool Listed(SmallInt id, SmallInt count) { return id >= 1 && id <= count; }

// The highest 'YTDs' id of the current resource file (0 when none); the
// resources are not loaded for it.
SmallInt HighestIndexId() { return carbonsupport::HighestResourceID(kYTDIndexType, 0); }

// Stores index into the resource handle h (grown to a whole record when it
// is shorter; bytes past the record stand) in stored order, marked changed.
OSErr PutIndex(Handle h, const YTDIndexRec& index) {
    if (GetHandleSize(h) < Size(sizeof index)) {
        SetHandleSize(h, Size(sizeof index));
        if (MemError() != noErr) return MemError();
    }
    std::memcpy(*h, &index, sizeof index);
    PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255(kIndexTypeName));
    return ResError();
}

// A new 'YTDs' resource of the current resource file, in stored order; added
// receives its handle.
OSErr AddIndex(SmallInt id, const YTDIndexRec& index, Handle* added = nullptr) {
    Handle h = NewHandleClear(Size(sizeof index));
    if (!h) return memFullErr;
    AddResource(h, kYTDIndexType, id, Str255());
    if (OSErr err = ResError(); err != noErr) {
        DisposeHandle(h);
        return err;
    }
    if (added) *added = h;
    return PutIndex(h, index);
}

// Puts the indexes of the open resource file refNum back to `indexes` in
// memory, so that no later write of its map brings a failed change back.
void RestoreIndexMap(SmallInt refNum, const Indexes& indexes) {
    const SmallInt current = CurResFile();
    UseResFile(refNum);
    for (SmallInt left = Count1Resources(kYTDIndexType); left > 0; --left) {
        Handle h = Get1IndResource(kYTDIndexType, 1);
        if (!h) break;
        RemoveResource(h);
        if (ResError() != noErr) break;
        DisposeHandle(h);
    }
    for (const auto& [id, index] : indexes) AddIndex(id, index);
    if (current != 0 && current != refNum) UseResFile(current);
}

// One change of a pay-history file: remembers the file (and whether its
// resource map was open before) and puts it back when the change fails.
class PayHistoryChange {
public:
    PayHistoryChange(const FSSpec& spec, SmallInt heldBefore, const Indexes& indexes)
        : spec_(spec), heldBefore_(heldBefore), indexes_(indexes) {
        before_.add(spec);
    }
    // The change failed: the map of the fork loses what the change put into
    // it (mapChanged), the fork is let go and the file's bytes go back as
    // they were. err is passed on.
    OSErr fail(OSErr err, const char* what, diskutils::EmployeeResFork& fork, bool mapChanged) {
        LogFailure(what, err);
        if (mapChanged) {
            SmallInt ref = fork.ok() ? fork.ref() : 0;
            if (ref == 0 && heldBefore_ != 0 && platform::OpenResFileRefNum(spec_) == heldBefore_) ref = heldBefore_;
            if (ref != 0) RestoreIndexMap(ref, indexes_);
        }
        fork.close();
        if (OSErr back = before_.restore(); back != noErr)
            LogFailure("A pay history could not be put back as it was", back);
        return err;
    }

private:
    FSSpec spec_;
    SmallInt heldBefore_;
    const Indexes& indexes_;
    platform::FileSnapshot before_;
};

// One check of a pay history opened for a change: the resource fork in use
// with every index read, the check's index, and the data fork open for
// writing with its length. err is the failure of the opening (resNotFound
// for a missing id; paramErr for an index that does not address whole rows
// of the file: any other span would cut into rows of other checks); the data
// fork is then closed again, and the resource fork with this object.
struct CheckForChange {
    CheckForChange(const Str255& employeeFile, LongInt folder, SmallInt id) {
        const Str255 recsName = DISKUTILS_RECSNAME(employeeFile);
        if ((err = DISKUTILS_EMPLOYEEFILESPEC(recsName, folder, &spec)) != noErr) return;
        heldBefore = platform::OpenResFileRefNum(spec);
        fork.emplace(recsName, folder, fsRdWrPerm);
        if (!fork->ok()) {
            const OSErr e = ResError();
            err = e != noErr ? e : OSErr(mapReadErr);
            return;
        }
        fork->use();
        count = Count1Resources(kYTDIndexType);
        indexes = ReadIndexes();
        const auto found = indexes.find(id);
        if (!Listed(id, count) || found == indexes.end()) {
            err = resNotFound;
            return;
        }
        target = found->second;
        if ((err = FSpOpenDF(&spec, fsRdWrPerm, &ref)) != noErr) {
            ref = 0;
            return;
        }
        err = GetEOF(ref, &length);
        if (err == noErr && (target.start < 0 || target.end < target.start || target.end > length ||
                             (target.end - target.start) % kRowSize != 0))
            err = paramErr;
        if (err != noErr) {
            FSClose(ref);
            ref = 0;
        }
    }
    OSErr err = noErr;
    FSSpec spec{};
    SmallInt heldBefore = 0;
    std::optional<diskutils::EmployeeResFork> fork;
    SmallInt count = 0;
    Indexes indexes;
    YTDIndexRec target{};
    SmallInt ref = 0;
    LongInt length = 0;
};

// The whole rows of an index that lie inside a data fork of `length` bytes.
LongInt RowsInside(const YTDIndexRec& index, LongInt length) {
    return PayrollRecordsInside(index.start, index.end, length, kRowSize);
}

// Whether the indexes of a pay history fit the rows of its data fork of
// `length` bytes: each one whole rows inside the fork, no two sharing a row,
// and no rows after the last check's (rows whose index never reached the
// file, or a part of a row). Rows between checks that no index addresses any
// more are read by no one and do not count.
bool IndexesMatchRows(const Indexes& indexes, LongInt length) {
    std::vector<std::pair<LongInt, LongInt>> spans;
    for (const auto& entry : indexes) {
        const LongInt first = entry.second.start, end = entry.second.end;  // copied out of the packed record
        if (first < 0 || end < first || end > length || (end - first) % kRowSize != 0) return false;
        if (end > first) spans.emplace_back(first, end);
    }
    std::sort(spans.begin(), spans.end());
    LongInt covered = 0;
    for (const auto& [first, end] : spans) {
        if (first < covered) return false;  // rows of two checks
        covered = end;
    }
    return covered == length;
}

// The indexes of the checks that readers see (ids 1 to the number of
// indexes) of the pay history recsName, read from its resource fork alone.
// A fork that the resource layer does not hold open is read from its stored
// bytes (the indexes alone, as ReadIndexes converts them); one held open, or
// one that cannot be read so, through the resource layer.
OSErr ReadListedIndexes(const Str255& recsName, LongInt folder, Indexes& indexes) {
    indexes.clear();
    FSSpec spec{};
    if (DISKUTILS_EMPLOYEEFILESPEC(recsName, folder, &spec) == noErr && platform::OpenResFileRefNum(spec) == 0) {
        std::vector<uint8_t> bytes;
        std::vector<std::pair<SmallInt, YTDIndexRec>> stored;
        std::vector<uint8_t> data;
        const auto take = [&](const platform::rfork::Resource& r) {
            data = r.data;
            PayrollResourceToHost(data.data(), Size(data.size()), IndexTypeName());
            YTDIndexRec index{};
            if (!data.empty()) std::memcpy(&index, data.data(), std::min(sizeof index, data.size()));
            stored.emplace_back(r.id, index);
        };
        if (platform::ReadResourceFork(spec, bytes) == noErr &&
            platform::rfork::ParseType(bytes, kYTDIndexType, take) == noErr) {
            const SmallInt count = SmallInt(std::min<std::size_t>(stored.size(), 32767));
            for (const auto& [id, index] : stored)
                if (Listed(id, count)) indexes[id] = index;
            return noErr;
        }
        indexes.clear();
    }
    diskutils::EmployeeResFork fork(recsName, folder, fsRdPerm);
    if (!fork.ok()) {
        const OSErr e = ResError();
        return e != noErr ? e : OSErr(mapReadErr);
    }
    fork.use();
    const SmallInt count = Count1Resources(kYTDIndexType);
    indexes = ReadIndexes();
    std::erase_if(indexes, [&](const auto& entry) { return !Listed(entry.first, count); });
    return noErr;
}

// Writes rows (host order) at the open data fork's position, in stored
// order and in one write.
OSErr WriteRows(SmallInt ref, std::vector<YTDRecord> rows) {
    if (rows.empty()) return noErr;
    if (PayrollToStored(rows.data(), kRowSize, LongInt(rows.size()), Str255(kRowTypeName))) {
        const LongInt size = kRowSize * LongInt(rows.size());
        LongInt bytes = size;
        const OSErr err = FSWrite(ref, &bytes, rows.data());
        return err == noErr && bytes != size ? OSErr(ioErr) : err;
    }
    // (Nothing was converted: each row as its type writes it.)
    OSErr err = noErr;
    for (std::size_t r = 0; err == noErr && r < rows.size(); ++r) {
        LongInt bytes = kRowSize;
        err = PAYROLLVARIABLES_ADJWRITE(ref, &bytes, &rows[r], Str255(kRowTypeName));
        if (err == noErr && bytes != kRowSize) err = ioErr;
    }
    return err;
}

}  // namespace

namespace setprintunit {

bool RowIsStored(const YTDRecord& row) {
    if (row.kind == ytdGeneral && row.item == ytdCodeRegular) return true;
    // Summed wide: three large fields must not wrap round to 0.
    return int64_t(row.amount) + int64_t(row.hours) + int64_t(row.rate) != 0;
}

std::vector<Str255> PayHistoryEmployees(LongInt folder) {
    std::vector<Str255> employees;
    if (folder == 0) return employees;
    const std::string suffix(kPayHistorySuffix);
    // The folder's file names alone: no file's companion is read.
    std::vector<Str255> files;
    if (platform::FileNamesIn(folder, files) != noErr) return employees;
    for (const Str255& file : files) {
        const std::string name(file.bytes());
        if (name.size() <= suffix.size()) continue;
        Str255 tail = Str255::fromBytes(name.substr(name.size() - suffix.size()));
        if (!EqualString(tail, Str255(kPayHistorySuffix), false, false)) continue;
        employees.push_back(Str255::fromBytes(name.substr(0, name.size() - suffix.size())));
    }
    return employees;
}

LongInt HighestPaidCheckNumber(LongInt folder) {
    LongInt highest = 0;
    // Nothing is written meanwhile: the folder is checked once, each name looked up once.
    const platform::LookupsOfOneRun lookups;
    for (const Str255& employee : PayHistoryEmployees(folder)) {
        // The numbers are in the indexes: the rows are not read.
        Indexes indexes;
        if (ReadListedIndexes(DISKUTILS_RECSNAME(employee), folder, indexes) != noErr) continue;
        for (const auto& entry : indexes)
            highest = std::max(highest, LongInt(entry.second.checkNumber));  // a copy: the field is packed
    }
    return highest;
}

namespace {

std::vector<PostedCheck> ReadPayHistoryFromDisk(const Str255& employeeFile, LongInt folder, OSErr* err,
                                                const std::function<bool(const YTDIndexRec&)>& withRows) {
    std::vector<PostedCheck> checks;
    OSErr first = noErr;
    auto note = [&](OSErr e) {
        if (first == noErr) first = e;
    };
    const Str255 recsName = DISKUTILS_RECSNAME(employeeFile);
    FSSpec spec{};
    if (OSErr e = DISKUTILS_EMPLOYEEFILESPEC(recsName, folder, &spec); e != noErr) {
        if (err) *err = e;
        return checks;
    }
    Indexes indexes;
    if (OSErr e = ReadListedIndexes(recsName, folder, indexes); e != noErr) {
        if (err) *err = e;
        return checks;
    }
    // The span of the data fork that holds the rows asked for.
    LongInt spanStart = 0, spanEnd = 0;
    for (const auto& [id, index] : indexes) {
        if (withRows && !withRows(index)) continue;
        const LongInt a = index.start, b = index.end;  // copied out of the packed record
        if (b <= a || a < 0) continue;
        if (spanEnd <= spanStart) spanStart = a, spanEnd = b;
        spanStart = std::min(spanStart, a);
        spanEnd = std::max(spanEnd, b);
    }
    SmallInt ref = 0;
    LongInt length = 0;
    if (!withRows || spanEnd > spanStart) {
        if (OSErr e = FSpOpenDF(&spec, fsRdPerm, &ref); e != noErr) {
            // Indexes without rows.
            note(e);
            ref = 0;
        }
        if (ref) note(GetEOF(ref, &length));
    }
    // The rows asked for come from one read of the data fork.
    spanEnd = std::min(spanEnd, length);
    std::vector<uint8_t> data;
    if (ref && spanEnd > spanStart) {
        data.resize(std::size_t(spanEnd - spanStart));
        LongInt got = LongInt(data.size());
        OSErr e = SetFPos(ref, fsFromStart, spanStart);
        if (e == noErr) e = FSRead(ref, &got, data.data());
        if (e == noErr && got != LongInt(data.size())) e = eofErr;
        note(e);
        data.resize(std::size_t(std::clamp<LongInt>(got, 0, LongInt(data.size()))));
    }
    const LongInt readEnd = spanStart + LongInt(data.size());
    checks.reserve(indexes.size());
    for (const auto& [id, index] : indexes) {
        PostedCheck check;
        check.id = id;
        check.index = index;
        const LongInt rows = withRows && !withRows(index) ? 0 : RowsInside(index, readEnd);
        if (rows > 0 && index.start >= spanStart) {
            check.rows.resize(std::size_t(rows));
            std::memcpy(static_cast<void*>(check.rows.data()), data.data() + (index.start - spanStart),
                        std::size_t(rows) * sizeof(YTDRecord));
            LongInt whole = 0;
            note(PayrollRecordsRead(check.rows.data(), rows * kRowSize, kRowSize, rows, RowTypeName(), whole));
            check.rows.resize(std::size_t(whole));
        }
        checks.push_back(std::move(check));
    }
    if (ref) FSClose(ref);
    if (err) *err = first;
    return checks;
}

}  // namespace

namespace {
// Whether the rows of the pay history read last through the check's copy
// matched its checks, as its copy's stamp found its length: what a print
// path asks just after the check's question about checks of the same date
// read it is answered without a look more. Forgotten when it is asked, when
// a read outside a check's copy follows, and when a check is posted.
struct LastLook {
    std::string key;
    bool whole = true;
};
std::optional<LastLook> gLastLook;
const GlobalReset kResetLastLook([] { gLastLook.reset(); });

std::string CopyKey(const Str255& recsName, LongInt folder) {
    return "pay history " + std::to_string(folder) + "/" + recsName.utf8();
}

// ReadPayHistory's reading through the check's copy; dataLength (when asked)
// receives the length of the data fork as its stamp was taken now, or -1
// when none was taken.
std::vector<PostedCheck> ReadPayHistoryKept(const Str255& employeeFile, LongInt folder, int64_t* dataLength) {
    const Str255 recsName = DISKUTILS_RECSNAME(employeeFile);
    if (dataLength) *dataLength = -1;
    auto stamps = [&](std::vector<platform::ForkStamp>& s) {
        FSSpec spec{};
        if (DISKUTILS_EMPLOYEEFILESPEC(recsName, folder, &spec) != noErr) return false;
        if (!platform::StampDataFork(spec, s.emplace_back())) return false;
        if (dataLength) *dataLength = int64_t(s.back().size);
        return platform::StampResourceFork(spec, s.emplace_back());
    };
    using History = std::vector<PostedCheck>;
    std::optional<History> failed;  // a history that could not be read whole, which is not kept
    auto read = [&](std::shared_ptr<const void>& object) {
        OSErr e = noErr;
        History checks = ReadPayHistoryFromDisk(employeeFile, folder, &e, {});
        if (e != noErr) {
            failed = std::move(checks);
            return false;
        }
        object = std::make_shared<History>(std::move(checks));
        return true;
    };
    std::shared_ptr<const void> kept;
    const std::string key = CopyKey(recsName, folder);
    int64_t length = -1;
    if (!dataLength) dataLength = &length;
    gLastLook.reset();
    if (!platform::ReadThroughCheckCopy(key, stamps, read, kept)) return failed ? std::move(*failed) : History();
    if (*dataLength >= 0 && *dataLength <= std::numeric_limits<LongInt>::max()) {
        Indexes indexes;
        for (const PostedCheck& check : *static_cast<const History*>(kept.get())) indexes[check.id] = check.index;
        gLastLook = LastLook{key, IndexesMatchRows(indexes, LongInt(*dataLength))};
    }
    // (Read just now and not kept, outside a check or changed too lately: it is handed over, not copied.)
    if (kept.use_count() == 1) return std::move(*const_cast<History*>(static_cast<const History*>(kept.get())));
    return *static_cast<const History*>(kept.get());
}
}  // namespace

std::vector<PostedCheck> ReadPayHistory(const Str255& employeeFile, LongInt folder, OSErr* err,
                                        const std::function<bool(const YTDIndexRec&)>& withRows) {
    // A check that reads its employee's whole pay history more than once
    // (its figures of the year, its stub, the question about checks of the
    // same date) reads it once while neither fork changes.
    if (err || withRows) return ReadPayHistoryFromDisk(employeeFile, folder, err, withRows);
    return ReadPayHistoryKept(employeeFile, folder, nullptr);
}

namespace {
// The length of the file's data fork: a look at it, or (one held open for
// writing has no stamp to take) asked of it open. 0 when neither can.
LongInt DataForkLength(const FSSpec& spec) {
    if (platform::ForkStamp stamp; platform::StampDataFork(spec, stamp)) return LongInt(std::min<uint64_t>(stamp.size, uint64_t(std::numeric_limits<LongInt>::max())));
    LongInt length = 0;
    SmallInt ref = 0;
    if (FSpOpenDF(&spec, fsRdPerm, &ref) == noErr) {
        if (GetEOF(ref, &length) != noErr) length = 0;
        FSClose(ref);
    }
    return length;
}

std::string RowsDoNotMatch(const Str255& employeeFile) {
    return "the pay history of \"" + employeeFile.utf8() +
           "\" is damaged (its rows do not match its checks: a part of a row, or rows that no check holds, after its "
           "last check)";
}
}  // namespace

bool PayHistoryRowsWhole(const Str255& employeeFile, LongInt folder) {
    const Str255 recsName = DISKUTILS_RECSNAME(employeeFile);
    FSSpec spec{};
    if (DISKUTILS_EMPLOYEEFILESPEC(recsName, folder, &spec) != noErr) return true;
    Indexes indexes;
    if (ReadListedIndexes(recsName, folder, indexes) != noErr) return true;  // ReadPayHistory names it
    // As a posting finds them before it appends (AppendPostedCheck).
    return IndexesMatchRows(indexes, DataForkLength(spec));
}

std::string PayHistoryDamage(const Str255& employeeFile, LongInt folder) {
    return PayHistoryRowsWhole(employeeFile, folder) ? "" : RowsDoNotMatch(employeeFile);
}

std::string PostedChecksDamage(const Str255& employeeFile, LongInt folder) {
    if (gLastLook && gLastLook->key == CopyKey(DISKUTILS_RECSNAME(employeeFile), folder)) {
        const bool whole = gLastLook->whole;
        gLastLook.reset();
        return whole ? "" : RowsDoNotMatch(employeeFile);
    }
    gLastLook.reset();
    // (The length of its data fork as the copy's stamp takes it: no look more.)
    int64_t length = -1;
    Indexes indexes;
    for (const PostedCheck& check : ReadPayHistoryKept(employeeFile, folder, &length)) indexes[check.id] = check.index;
    if (length < 0) {
        FSSpec spec{};
        if (DISKUTILS_EMPLOYEEFILESPEC(DISKUTILS_RECSNAME(employeeFile), folder, &spec) != noErr) return "";
        length = DataForkLength(spec);
    }
    if (length > std::numeric_limits<LongInt>::max()) return RowsDoNotMatch(employeeFile);
    return IndexesMatchRows(indexes, LongInt(length)) ? "" : RowsDoNotMatch(employeeFile);
}

std::string RowThatDoesNotRead(const std::vector<PostedCheck>& checks) {
    for (const PostedCheck& check : checks)
        for (std::size_t k = 0; k < check.rows.size(); ++k) {
            const SmallInt kind = check.rows[k].kind;
            if (kind >= ytdIncome && kind <= ytdGeneral) continue;
            const LongInt number = check.index.checkNumber;  // a copy: the field is packed
            const std::string which = number == kDirectDepositCheckNumber
                                          ? "the direct deposit (index " + std::to_string(check.id) + ")"
                                          : "check " + std::to_string(number);
            return "row " + std::to_string(k + 1) + " of the " + std::to_string(check.rows.size()) + " of " +
                   which + " does not read: its line kind is " + std::to_string(kind);
        }
    return "";
}

OSErr ReadPostedCheck(const Str255& employeeFile, LongInt folder, SmallInt id, PostedCheck& check) {
    check = PostedCheck{};
    const Str255 recsName = DISKUTILS_RECSNAME(employeeFile);
    FSSpec spec{};
    if (OSErr e = DISKUTILS_EMPLOYEEFILESPEC(recsName, folder, &spec); e != noErr) return e;
    {
        diskutils::EmployeeResFork fork(recsName, folder, fsRdPerm);
        if (!fork.ok()) {
            const OSErr e = ResError();
            return e != noErr ? e : OSErr(mapReadErr);
        }
        fork.use();
        Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kYTDIndexType, id, Str255(kIndexTypeName));
        if (!h) return resNotFound;
        std::memcpy(&check.index, *h,
                    std::min<std::size_t>(sizeof check.index, std::size_t(std::max<Size>(GetHandleSize(h), 0))));
        ReleaseResource(h);
        check.id = id;
    }
    if (check.index.start < 0 || check.index.end < check.index.start) return paramErr;
    return PayrollReadSpan(spec, check.index.start, check.index.end, YTDRowCount(check.index), kRowTypeName,
                           check.rows);
}

OSErr CreatePayHistory(const Str255& employeeFile, LongInt folder) {
    return KeepTheErr(CARBONSUPPORT_CREATE(DISKUTILS_RECSNAME(employeeFile), folder, kEmployeeFileCreator,
                                     kPayHistoryFileType));
}

OSErr AppendPostedCheck(const Str255& employeeFile, LongInt folder, const std::vector<YTDRecord>& rows,
                        YTDIndexRec& index, SmallInt& id, bool everyRow) {
    id = 0;
    gLastLook.reset();
    const Str255 recsName = DISKUTILS_RECSNAME(employeeFile);
    FSSpec spec{};
    if (OSErr e = DISKUTILS_EMPLOYEEFILESPEC(recsName, folder, &spec); e != noErr) return KeepTheErr(e);

    const SmallInt heldBefore = platform::OpenResFileRefNum(spec);
    diskutils::EmployeeResFork fork(recsName, folder, fsRdWrPerm);
    if (!fork.ok()) {
        const OSErr e = ResError();
        return KeepTheErr(e != noErr ? e : OSErr(mapReadErr));
    }
    fork.use();
    const Indexes indexes = ReadIndexes();
    PayHistoryChange change(spec, heldBefore, indexes);

    // The new check's id: n + 1, or past every id when a damaged file has
    // n + 1 already (adding it again would replace that check's index).
    const SmallInt count = Count1Resources(kYTDIndexType);
    SmallInt newId = count < 32767 ? SmallInt(count + 1) : SmallInt(0);
    if (newId != 0) {
        SetResLoad(false);
        const bool taken = Get1Resource(kYTDIndexType, newId) != nullptr;
        SetResLoad(true);
        if (taken) {
            const SmallInt highest = HighestIndexId();
            newId = highest < 32767 ? SmallInt(highest + 1) : SmallInt(0);
        }
    }
    if (newId == 0) {
        LogFailure("A pay history has no room for another check", dskFulErr);
        return KeepTheErr(dskFulErr);
    }

    // The rows, at the end of the data fork.
    SmallInt ref = 0;
    OSErr err = FSpOpenDF(&spec, fsRdWrPerm, &ref);
    if (err != noErr) {
        LogFailure("A pay history's rows could not be opened", err);
        return KeepTheErr(err);
    }
    LongInt start = 0;
    err = GetEOF(ref, &start);
    if (err == noErr && !IndexesMatchRows(indexes, start)) {
        FSClose(ref);
        LogFailure("A pay history is damaged (its indexes do not match its rows): " + recsName.utf8(),
                   kPayHistoryDamagedErr);
        return KeepTheErr(kPayHistoryDamagedErr);
    }
    if (err == noErr) err = SetFPos(ref, fsFromStart, start);
    // The rows, in one write.
    std::vector<YTDRecord> storedRows;
    storedRows.reserve(rows.size());
    for (const YTDRecord& row : rows)
        if (everyRow || RowIsStored(row)) storedRows.push_back(row);
    if (err == noErr) err = WriteRows(ref, std::move(storedRows));
    LongInt end = start;
    if (err == noErr) err = GetFPos(ref, &end);
    const OSErr closed = FSClose(ref);
    if (err == noErr) err = closed;
    if (err != noErr) return KeepTheErr(change.fail(err, "A check's rows could not be added to a pay history", fork, false));

    // Its index, written and released.
    YTDIndexRec stored = index;
    stored.start = start;
    stored.end = end;
    fork.use();
    Handle h = nullptr;
    err = AddIndex(newId, stored, &h);
    if (err == noErr) {
        WriteResource(h);
        err = ResError();
        if (err == noErr) ReleaseResource(h);
    }
    const OSErr written = fork.close();
    if (err == noErr) err = written;
    if (err != noErr) return KeepTheErr(change.fail(err, "A check's index could not be added to a pay history", fork, true));
    index.start = start;
    index.end = end;
    id = newId;
    return KeepTheErr(noErr);
}

OSErr RemovePostedCheck(const Str255& employeeFile, LongInt folder, SmallInt id, YTDIndexRec* removed) {
    CheckForChange opened(employeeFile, folder, id);
    if (opened.err != noErr) return KeepTheErr(opened.err);
    diskutils::EmployeeResFork& fork = *opened.fork;
    const Indexes& indexes = opened.indexes;
    const YTDIndexRec target = opened.target;
    const SmallInt ref = opened.ref;
    const SmallInt count = opened.count;

    PayHistoryChange change(opened.spec, opened.heldBefore, indexes);
    const LongInt span = target.end - target.start;
    OSErr err = SetFPos(ref, fsFromStart, target.start);
    for (LongInt r = 0; err == noErr && r < span / kRowSize; ++r) err = MOREUTILITIES_DELETEARECORD(ref, kRowSize);
    const OSErr closed = FSClose(ref);
    if (err == noErr) err = closed;
    if (err != noErr) return KeepTheErr(change.fail(err, "A check's rows could not be removed from a pay history", fork, false));

    // The index goes; the later ids close up, and every check whose rows
    // lay after the removed ones follows them (in a file written by posting,
    // exactly the later ids).
    fork.use();
    if (Handle h = Get1Resource(kYTDIndexType, id)) {
        RemoveResource(h);
        err = ResError();
        if (err == noErr) DisposeHandle(h);
    } else {
        err = resNotFound;
    }
    for (const auto& [other, index] : indexes) {
        if (err != noErr) break;
        if (other == id) continue;
        // (A reversed span addresses no rows and stays as it is.)
        const bool moves = span > 0 && index.start >= target.end && index.end >= index.start;
        const bool renumbered = other > id && other <= count;
        if (!moves && !renumbered) continue;
        YTDIndexRec changed = index;
        if (moves) {
            changed.start -= span;
            changed.end -= span;
        }
        Handle h = Get1Resource(kYTDIndexType, other);
        if (!h) {
            err = resNotFound;
            break;
        }
        if (renumbered) {
            SetResInfo(h, SmallInt(other - 1), Str255());
            if ((err = ResError()) != noErr) break;
        }
        err = PutIndex(h, changed);
    }
    const OSErr written = fork.close();
    if (err == noErr) err = written;
    if (err != noErr) return KeepTheErr(change.fail(err, "A check's index could not be removed from a pay history", fork, true));
    if (removed) *removed = target;
    return KeepTheErr(noErr);
}

OSErr ReplacePostedCheck(const Str255& employeeFile, LongInt folder, SmallInt id, const std::vector<YTDRecord>& rows,
                         const YTDIndexRec& index) {
    CheckForChange opened(employeeFile, folder, id);
    if (opened.err != noErr) return KeepTheErr(opened.err);
    diskutils::EmployeeResFork& fork = *opened.fork;
    const Indexes& indexes = opened.indexes;
    const YTDIndexRec target = opened.target;
    const SmallInt ref = opened.ref;

    // The rows after the check, kept as they are stored.
    OSErr err = noErr;
    std::vector<char> later(std::size_t(std::max<LongInt>(opened.length - target.end, 0)));
    if (!later.empty()) {
        LongInt bytes = LongInt(later.size());
        err = SetFPos(ref, fsFromStart, target.end);
        if (err == noErr) err = FSRead(ref, &bytes, later.data());
        if (err == noErr && bytes != LongInt(later.size())) err = eofErr;
    }
    if (err != noErr) {
        FSClose(ref);
        return KeepTheErr(err);
    }

    PayHistoryChange change(opened.spec, opened.heldBefore, indexes);
    err = SetFPos(ref, fsFromStart, target.start);
    if (err == noErr) err = WriteRows(ref, rows);
    const LongInt newEnd = target.start + LongInt(rows.size()) * kRowSize;
    if (err == noErr && !later.empty()) {
        LongInt bytes = LongInt(later.size());
        err = FSWrite(ref, &bytes, later.data());
        if (err == noErr && bytes != LongInt(later.size())) err = ioErr;
    }
    if (err == noErr) err = SetEOF(ref, newEnd + LongInt(later.size()));
    const OSErr closed = FSClose(ref);
    if (err == noErr) err = closed;
    if (err != noErr) return KeepTheErr(change.fail(err, "A check's rows could not be replaced in a pay history", fork, false));

    const LongInt shift = newEnd - target.end;
    fork.use();
    for (const auto& [other, stored] : indexes) {
        if (err != noErr) break;
        const bool moves = other != id && shift != 0 && stored.start >= target.end && stored.end >= stored.start;
        if (other != id && !moves) continue;
        YTDIndexRec changed = stored;
        if (other == id) {
            changed = index;
            changed.start = target.start;
            changed.end = newEnd;
        } else {
            changed.start += shift;
            changed.end += shift;
        }
        Handle h = Get1Resource(kYTDIndexType, other);
        if (!h) {
            err = resNotFound;
            break;
        }
        err = PutIndex(h, changed);
    }
    const OSErr written = fork.close();
    if (err == noErr) err = written;
    if (err != noErr) return KeepTheErr(change.fail(err, "A check's index could not be replaced in a pay history", fork, true));
    return KeepTheErr(noErr);
}

}  // namespace setprintunit

OSErr SETPRINTUNIT_DELETEPAYPERIOD(SmallInt index) {
    const Str255 name(GLOBALVARIABLES_G_CURRENTFILENAME);
    const LongInt folder = CurrentEmployeeFolder();
    DISKUTILS_CHECKRECSFILE(name, folder);
    // The check leaves the pay history and its hours go back to the
    // employee file together, or neither happens.
    platform::FileSnapshot before;
    FSSpec spec{};
    if (DISKUTILS_EMPLOYEEFILESPEC(DISKUTILS_RECSNAME(name), folder, &spec) == noErr) before.add(spec);
    // The hours calculators keep the set in the file the defaults name as
    // the current employee's.
    if (GLOBALVARIABLES_THEDEFAULTS &&
        DISKUTILS_EMPLOYEEFILESPEC(Str255(TheDefaults().fileNames[kFileEmployee]), GLOBALVARIABLES_ALTVREFS[1],
                                   &spec) == noErr)
        before.add(spec);
    YTDIndexRec removed{};
    OSErr err = setprintunit::RemovePostedCheck(name, folder, index, &removed);
    if (err != noErr) {
        LogFailure("A posted check could not be deleted from the pay history", err);
        return KeepTheErr(err);
    }
    // The index keeps the hours earned in hundredths, as the hours
    // calculators count them, and the hours taken as the check's line has
    // them, in thousandths. A kind the check did not touch is left alone.
    for (SmallInt kind = 1; err == noErr && kind <= kHoursKinds; ++kind) {
        const YTDHoursGroup g = removed.hours[kind - 1];
        const LongInt taken = g.taken / 10;
        const LongInt earned = g.earned;
        if (taken != 0 || earned != 0) err = HOURSCALCULATORS_ADJUSTHOURSFROMCHECKDELETE(kind, taken, earned);
    }
    if (err != noErr) {
        LogFailure("A deleted check's accrued hours could not be given back; the check stays", err);
        if (OSErr back = before.restore(); back != noErr)
            LogFailure("A pay history could not be put back as it was", back);
    }
    return KeepTheErr(err);
}
