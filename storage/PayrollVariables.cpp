// The record store and the diagnostic log.
#include "app/GlobalVariables.h"
#include "storage/PayrollVariables.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Resources.h"

using recordstore::HandleType;
using recordstore::RecordType;

FSSpec PAYROLLVARIABLES_LOGFILESPEC = {};

namespace {

constexpr char kLogFileName[] = "Zeruvu Debug Log.txt";
constexpr OSType kLogCreator = FourCC("R*ch");
constexpr OSType kLogFileType = FourCC("TEXT");

// Appends bytes to the diagnostic log; every failure is ignored. The log only
// grows, so it is appended to in place rather than rewritten for each line.
void AppendToLog(std::string_view bytes) {
    const FSSpec& spec = PAYROLLVARIABLES_LOGFILESPEC;
    if (spec.name.empty() || bytes.empty()) return;
    platform::AppendToDataFork(spec, bytes.data(), bytes.size());
}

void LogLine(std::string line) {
    line.push_back('\n');
    AppendToLog(line);
}

std::string DecimalText(LongInt n) {
    Str255 s;
    NumToString(n, s);
    return std::string(s.bytes());
}

bool SameName(const Str255& typeName, std::string_view tableName) {
    return EqualString(typeName, Str255::fromBytes(tableName), false, false);
}

// A type name as names are compared (ignoring case and diacritical marks).
std::string FoldedTypeName(const Str255& typeName) {
    Str255 folded = typeName;
    UpperString(folded, false);
    return std::string(folded.bytes());
}

// The types of a table by their folded names (the first of a name wins, as
// a search of the table in order finds it).
// The names as the tables spell them are looked up first, without folding.
template <class Type>
struct TypeTable {
    explicit TypeTable(std::span<const Type> types) {
        for (const Type& t : types) byFolded.emplace(FoldedTypeName(Str255::fromBytes(t.name)), &t);
        for (const Type& t : types) {
            const auto it = byFolded.find(FoldedTypeName(Str255::fromBytes(t.name)));
            if (it != byFolded.end()) byExact.emplace(std::string(t.name), it->second);
        }
    }
    const Type* find(const Str255& typeName) const {
        // A reader goes through many records of one type: its name comes again.
        if (last && typeName.bytes() == lastName.bytes()) return last;
        const Type* found = nullptr;
        if (const auto it = byExact.find(std::string(typeName.bytes())); it != byExact.end()) {
            found = it->second;
        } else if (const auto folded = byFolded.find(FoldedTypeName(typeName)); folded != byFolded.end()) {
            found = folded->second;
        }
        if (found) {
            last = found;
            lastName = typeName;
        }
        return found;
    }
    std::unordered_map<std::string, const Type*> byFolded, byExact;
    mutable const Type* last = nullptr;
    mutable Str255 lastName;
};

const RecordType* FindRecordType(const Str255& typeName) {
    static const TypeTable<RecordType> table(recordstore::RecordTypes());
    return table.find(typeName);
}

const HandleType* FindHandleType(const Str255& typeName) {
    static const TypeTable<HandleType> table(recordstore::HandleTypes());
    return table.find(typeName);
}

bool IsAnyOf(const Str255& typeName, std::span<const std::string_view> names) {
    return std::ranges::any_of(names, [&](std::string_view n) { return SameName(typeName, n); });
}

void LogFellThrough(const char* routine, const Str255& typeName) {
    LogLine(std::string("***** Record fell through: ") + routine + " *****");
    LogLine(std::string(typeName.bytes()));
    LogLine("*****");
}

// Reader of one record type: the read's code is returned unchanged. Only the
// fields whose bytes this read delivered in full are converted, so a failed
// or short read never converts what the buffer held before the call.
SmallInt ReadRecord(const RecordType& t, SmallInt refNum, LongInt* count, void* buffer) {
    const std::string logName(t.logName);
    const LongInt asked = *count;
    if (*count != t.size) LogLine("***** Data Size Mismatch in Read" + logName + " *****");
    OSErr err = FSRead(refNum, count, buffer);
    if (*count > 0 && *count != t.size) {
        // The single Double spells its type differently in this line.
        const std::string readName = t.name == "extended" ? "t_extended" : logName;
        LogLine("***** Data Read mismatch in Read" + readName + " - expected " + DecimalText(t.size) +
                " bytes, but only read " + DecimalText(*count) + " *****");
    }
    recordstore::ConvertFields(static_cast<uint8_t*>(buffer), t.layout, std::min(*count, t.size));
    // A whole record asked for and only part of it there: the file is cut
    // inside a record, which is damage, not the end of the file.
    if (asked == t.size && *count > 0 && *count < t.size) return kShortRecordErr;
    return err;
}

// Writer of one record type. The caller's record (a whole record of the type)
// is only read: a private copy of the stored size is converted and written. A
// count below the stored size writes the first count bytes of the converted
// record. A count above the stored size writes the converted record followed
// by the caller's bytes past it as they stand: the store knows no layout
// beyond the record, so those bytes are not its to convert.
SmallInt WriteRecord(const RecordType& t, SmallInt refNum, LongInt* count, const void* buffer) {
    if (*count != t.size) LogLine("***** Data Size Mismatch in Write" + std::string(t.logName) + " *****");
    if (*count <= 0) return FSWrite(refNum, count, buffer);
    uint8_t copy[recordstore::kLargestRecord];
    std::memcpy(copy, buffer, std::size_t(t.size));
    recordstore::ConvertFields(copy, t.layout, t.size);
    if (*count <= t.size) return FSWrite(refNum, count, copy);

    LongInt written = t.size;
    OSErr err = FSWrite(refNum, &written, copy);
    if (err == noErr) {
        LongInt rest = *count - t.size;
        err = FSWrite(refNum, &rest, static_cast<const uint8_t*>(buffer) + t.size);
        written += rest;
    }
    *count = written;
    return err;
}

// Converts the structure named typeName at the start of h. Fields that do not
// lie wholly inside the handle's block are left alone.
void ConvertBytes(void* bytes, Size size, const Str255& typeName, const char* routine) {
    if (const HandleType* t = FindHandleType(typeName)) {
        if (bytes) recordstore::ConvertFields(static_cast<uint8_t*>(bytes), t->layout, size);
        return;
    }
    if (IsAnyOf(typeName, recordstore::HandlePassThroughNames())) return;
    LogFellThrough(routine, typeName);
}

void ConvertHandle(Handle h, const Str255& typeName, const char* routine) {
    ConvertBytes(h ? *h : nullptr, h ? GetHandleSize(h) : 0, typeName, routine);
}

void SwapShorts(void* p, int n) {
    auto* b = static_cast<uint8_t*>(p);
    for (int i = 0; i < n; ++i) std::swap(b[2 * i], b[2 * i + 1]);
}

}  // namespace

// ---------------------------------------------------------------------------
// Records in data forks.

OSErr PayrollReadBlock(SmallInt refNum, LongInt recordSize, LongInt count, void* buffer, const Str255& typeName,
                       LongInt& whole) {
    whole = 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    const RecordType* t = FindRecordType(typeName);
    if (t && t->size == recordSize && count > 0 && int64_t(count) * recordSize <= INT32_MAX) {
        LongInt n = count * recordSize;
        const OSErr err = FSRead(refNum, &n, buffer);
        const OSErr converted = PayrollRecordsRead(buffer, std::max<LongInt>(n, 0), recordSize, count, typeName, whole);
        // Data ending inside a record is damage, whatever the read said.
        return converted == kShortRecordErr || err == noErr ? converted : err;
    }
    // Record by record, as each read of the type does.
    for (; whole < count; ++whole) {
        LongInt n = recordSize;
        const OSErr err =
            PAYROLLVARIABLES_ADJREAD(refNum, &n, bytes + std::size_t(whole) * std::size_t(recordSize), typeName);
        if (err != noErr || n != recordSize) return err != noErr ? err : OSErr(eofErr);
    }
    return noErr;
}

OSErr PayrollRecordsRead(void* bytes, LongInt got, LongInt recordSize, LongInt count, const Str255& typeName,
                         LongInt& whole) {
    whole = 0;
    const RecordType* t = FindRecordType(typeName);
    if (!t || t->size != recordSize || count <= 0) return paramErr;
    whole = std::min(count, std::max<LongInt>(got, 0) / recordSize);
    for (LongInt r = 0; r < whole; ++r)
        recordstore::ConvertFields(static_cast<uint8_t*>(bytes) + std::size_t(r) * std::size_t(recordSize), t->layout,
                                   recordSize);
    if (whole == count) return noErr;
    if (got % recordSize != 0) {
        LogLine("***** Data Read mismatch in Read" + std::string(t->logName) + " - expected " + DecimalText(t->size) +
                " bytes, but only read " + DecimalText(got % recordSize) + " *****");
        return kShortRecordErr;
    }
    return eofErr;
}

void PayrollResourceToHost(void* bytes, Size size, const Str255& typeName) {
    ConvertBytes(bytes, size, typeName, "ADJRecordBigToHost");
}

bool PayrollToStored(void* bytes, LongInt recordSize, LongInt count, const Str255& typeName) {
    const RecordType* t = FindRecordType(typeName);
    if (!t || !t->hasWriter || t->size != recordSize) return false;
    for (LongInt r = 0; r < count; ++r)
        recordstore::ConvertFields(static_cast<uint8_t*>(bytes) + std::size_t(r) * std::size_t(recordSize), t->layout,
                                   recordSize);
    return true;
}

SmallInt PAYROLLVARIABLES_ADJREAD(SmallInt refNum, LongInt* count, void* buffer, const Str255& typeName) {
    if (const RecordType* t = FindRecordType(typeName)) return ReadRecord(*t, refNum, count, buffer);
    SmallInt result = FSRead(refNum, count, buffer);
    if (!IsAnyOf(typeName, recordstore::RecordPassThroughNames())) LogFellThrough("ADJRead", typeName);
    return result;
}

SmallInt PAYROLLVARIABLES_ADJWRITE(SmallInt refNum, LongInt* count, const void* buffer, const Str255& typeName) {
    const RecordType* t = FindRecordType(typeName);
    if (t && t->hasWriter) return WriteRecord(*t, refNum, count, buffer);
    // A read-only type is written unconverted, like an unknown name.
    SmallInt result = FSWrite(refNum, count, buffer);
    if (!IsAnyOf(typeName, recordstore::RecordPassThroughNames())) LogFellThrough("ADJWrite", typeName);
    return result;
}

LongInt PAYROLLVARIABLES_STOREDSIZE(const Str255& typeName) {
    if (const RecordType* t = FindRecordType(typeName)) return t->size;
    if (const HandleType* t = FindHandleType(typeName)) return t->size;
    return -1;
}

double PAYROLLVARIABLES_ADJEXTENDEDBIGTOHOST(double x) {
    uint8_t b[sizeof x];
    std::memcpy(b, &x, sizeof x);
    std::reverse(std::begin(b), std::end(b));
    std::memcpy(&x, b, sizeof x);
    return x;
}
double PAYROLLVARIABLES_ADJEXTENDEDHOSTTOBIG(double x) { return PAYROLLVARIABLES_ADJEXTENDEDBIGTOHOST(x); }
void PAYROLLVARIABLES_ADJSWAPPOINTBIGTOHOST(Point& p) { SwapShorts(&p, 2); }
void PAYROLLVARIABLES_ADJSWAPPOINTHOSTTOBIG(Point& p) { SwapShorts(&p, 2); }
void PAYROLLVARIABLES_ADJSWAPRECTBIGTOHOST(Rect& r) { SwapShorts(&r, 4); }
void PAYROLLVARIABLES_ADJSWAPRECTHOSTTOBIG(Rect& r) { SwapShorts(&r, 4); }
void PAYROLLVARIABLES_ADJSWAPRGBCOLORBIGTOHOST(RGBColor& c) { SwapShorts(&c, 3); }
void PAYROLLVARIABLES_ADJSWAPRGBCOLORHOSTTOBIG(RGBColor& c) { SwapShorts(&c, 3); }

// The per-type routines go through the dispatch with their name in capitals,
// which the comparison (ignoring case) maps to the table's entry.
#define PAYROLLVARIABLES_DEFINE_READER(CAPS)                                                   \
    SmallInt PAYROLLVARIABLES_READ##CAPS(SmallInt refNum, LongInt* count, void* buffer) {      \
        return PAYROLLVARIABLES_ADJREAD(refNum, count, buffer, #CAPS);                         \
    }
#define PAYROLLVARIABLES_DEFINE_WRITER(CAPS)                                                   \
    SmallInt PAYROLLVARIABLES_WRITE##CAPS(SmallInt refNum, LongInt* count, const void* buffer) { \
        return PAYROLLVARIABLES_ADJWRITE(refNum, count, buffer, #CAPS);                        \
    }
#define PAYROLLVARIABLES_DEFINE_CONVERTERS(CAPS)                                          \
    void PAYROLLVARIABLES_##CAPS##BIGTOHOST(Handle h) { PAYROLLVARIABLES_ADJRECORDBIGTOHOST(h, #CAPS); } \
    void PAYROLLVARIABLES_##CAPS##HOSTTOBIG(Handle h) { PAYROLLVARIABLES_ADJRECORDHOSTTOBIG(h, #CAPS); }

PAYROLLVARIABLES_WRITABLE_RECORD_TYPES(PAYROLLVARIABLES_DEFINE_READER)
PAYROLLVARIABLES_WRITABLE_RECORD_TYPES(PAYROLLVARIABLES_DEFINE_WRITER)
PAYROLLVARIABLES_DEFINE_READER(FIELDDATAREC)
PAYROLLVARIABLES_HANDLE_TYPES(PAYROLLVARIABLES_DEFINE_CONVERTERS)

// ---------------------------------------------------------------------------
// Resources.

Handle PAYROLLVARIABLES_ADJGETRESOURCE(ResType resType, SmallInt id, const Str255& typeName) {
    Handle h = GetResource(resType, id);
    if (h) PAYROLLVARIABLES_ADJRECORDBIGTOHOST(h, typeName);
    return h;
}

Handle PAYROLLVARIABLES_ADJGET1RESOURCE(ResType resType, SmallInt id, const Str255& typeName) {
    Handle h = Get1Resource(resType, id);
    if (h) PAYROLLVARIABLES_ADJRECORDBIGTOHOST(h, typeName);
    return h;
}

Handle PAYROLLVARIABLES_ADJGETRESOURCEMAKECOPY(ResType resType, SmallInt id, const Str255& typeName) {
    Handle h = GetResource(resType, id);
    if (!h) return nullptr;
    Handle copy = h;
    OSErr err = HandToHand(&copy);
    ReleaseResource(h);
    if (err != noErr || !copy || copy == h) return nullptr;
    PAYROLLVARIABLES_ADJRECORDBIGTOHOST(copy, typeName);
    return copy;
}

void PAYROLLVARIABLES_ADJCHANGEDRESOURCE(Handle h, const Str255& typeName) {
    PAYROLLVARIABLES_ADJRECORDHOSTTOBIG(h, typeName);
    ChangedResource(h);
}

void PAYROLLVARIABLES_ADJRECORDBIGTOHOST(Handle h, const Str255& typeName) {
    ConvertHandle(h, typeName, "ADJRecordBigToHost");
}

void PAYROLLVARIABLES_ADJRECORDHOSTTOBIG(Handle h, const Str255& typeName) {
    ConvertHandle(h, typeName, "ADJRecordHostToBig");
}

// ---------------------------------------------------------------------------
// The diagnostic log.

void PAYROLLVARIABLES_INITCONSOLELOGFILE() {
    PAYROLLVARIABLES_LOGFILESPEC = FSSpec{};
    SmallInt vRefNum = 0;
    LongInt dirID = 0;
    if (FindFolder(kUserDomain, kDocumentsFolderType, kCreateFolder, &vRefNum, &dirID) != noErr) return;
    FSSpec spec{};
    OSErr err = FSMakeFSSpec(vRefNum, dirID, kLogFileName, &spec);
    if (err != noErr && err != fnfErr) return;
    PAYROLLVARIABLES_LOGFILESPEC = spec;
    FSpCreate(&spec, kLogCreator, kLogFileType, 0);  // an existing file is left as it is

    LogLine(std::string(70, '-'));
    unsigned long now = 0;
    GetDateTime(&now);
    Str255 date, time;
    DateString(now, shortDate, date);
    TimeString(now, true, time);
    LogLine("Payroll log " + std::string(date.bytes()) + " @ " + std::string(time.bytes()));
}

void PAYROLLVARIABLES_CONSOLEWRITE(const Str255& text) { LogLine(std::string(text.bytes())); }

void PAYROLLVARIABLES_CONSOLEWRITENONEWLINE(const Str255& text) { AppendToLog(text.bytes()); }

void PAYROLLVARIABLES_CONSOLEWRITENUMBER(LongInt n) { LogLine(DecimalText(n)); }

void PAYROLLVARIABLES_CONSOLEWRITENUMBERNONEWLINE(LongInt n) { AppendToLog(DecimalText(n)); }

void PAYROLLVARIABLES_CONSOLEWRITETOFILE(const Str255& text) { AppendToLog(text.bytes()); }

void LogFailure(std::string_view text, OSErr err) {
    LogLine(std::string(text) + " (error " + DecimalText(err) + ")");
}

void PAYROLLVARIABLES_RESETALL() { PAYROLLVARIABLES_LOGFILESPEC = FSSpec{}; }

namespace {
const GlobalReset kResetPayrollvariables(&PAYROLLVARIABLES_RESETALL);
}
