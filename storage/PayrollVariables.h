// The record store: the one road between a record or resource in host byte
// order (in memory) and its stored, big-endian form (on disk), chosen by a type
// name given as text; and the diagnostic log, an append-only text file for the
// program's maintainers.
//
// Stored form of a record: its declared layout (2-byte packing, strings of
// fixed capacity) with every 2-byte and 4-byte integer and every 8-byte real
// stored big-endian. Converting either way reverses the bytes of each such
// field in place and leaves every other byte alone.
#pragma once

#include <vector>

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/Files.h"
#include "platform/MacTypes.h"

// ---------------------------------------------------------------------------
// Records in data forks.

// A read of a whole record that found only part of it: the file ends inside
// the record. Damage, unlike eofErr with nothing read (the end of the file).
constexpr OSErr kShortRecordErr = -1901;

// Reads *count bytes from the open data fork refNum at its mark into buffer and
// converts the record named by typeName (compared ignoring case and
// diacritical marks) from stored to host order. On return *count is the number
// of bytes read; the result is the File Manager's code of the read, except
// that a read of the record's whole size that delivers some but not all of
// its bytes gives kShortRecordErr. Only the fields whose bytes were all
// delivered by this read are converted, so a read at the end of the file
// leaves the buffer as it was. Size mismatches and unknown type names are
// written to the diagnostic log; the transfer goes on.
SmallInt PAYROLLVARIABLES_ADJREAD(SmallInt refNum, LongInt* count, void* buffer, const Str255& typeName);
// Writes *count bytes of the record at buffer, in stored order, at the mark of
// the open data fork refNum. buffer holds a whole record of the type (at least
// its stored size, and *count bytes when more are asked for); it is only read.
// A short count writes the first *count bytes of the converted record; a
// count past the stored size writes the converted record and then the bytes
// beyond it as they stand. On return *count is the number of bytes written;
// the result is the File Manager's code.
SmallInt PAYROLLVARIABLES_ADJWRITE(SmallInt refNum, LongInt* count, const void* buffer, const Str255& typeName);

// The stored size of a record type ("QBLinkRec" -> 96) or of the structure of
// a handle-type name ("YTDIndexHndl" -> 212), compared ignoring case and
// diacritical marks; -1 for a name that neither table knows (pass-through names
// included).
LongInt PAYROLLVARIABLES_STOREDSIZE(const Str255& typeName);

// Byte order of the compound fields (each 2-byte component reversed in place)
// and of one Double (its 8 bytes in reverse order).
double PAYROLLVARIABLES_ADJEXTENDEDBIGTOHOST(double x);
double PAYROLLVARIABLES_ADJEXTENDEDHOSTTOBIG(double x);
void PAYROLLVARIABLES_ADJSWAPPOINTBIGTOHOST(Point& p);
void PAYROLLVARIABLES_ADJSWAPPOINTHOSTTOBIG(Point& p);
void PAYROLLVARIABLES_ADJSWAPRECTBIGTOHOST(Rect& r);
void PAYROLLVARIABLES_ADJSWAPRECTHOSTTOBIG(Rect& r);
void PAYROLLVARIABLES_ADJSWAPRGBCOLORBIGTOHOST(RGBColor& c);
void PAYROLLVARIABLES_ADJSWAPRGBCOLORHOSTTOBIG(RGBColor& c);

// ---------------------------------------------------------------------------
// Resources.

// Fetches with GetResource (the whole chain) / Get1Resource (the current file)
// and converts the Resource Manager's own copy to host order; nil when missing.
// The copy stays loaded in host order: release it before fetching it again.
Handle PAYROLLVARIABLES_ADJGETRESOURCE(ResType resType, SmallInt id, const Str255& typeName);
Handle PAYROLLVARIABLES_ADJGET1RESOURCE(ResType resType, SmallInt id, const Str255& typeName);
// Fetches, duplicates, releases the resource and returns the duplicate in host
// order (the caller's, for DisposeHandle); nil when missing or when no copy
// could be made (the resource is released all the same).
Handle PAYROLLVARIABLES_ADJGETRESOURCEMAKECOPY(ResType resType, SmallInt id, const Str255& typeName);
// Converts the resource handle h to stored order and marks it changed.
void PAYROLLVARIABLES_ADJCHANGEDRESOURCE(Handle h, const Str255& typeName);
// Convert the structure at the start of any handle. Only fields lying wholly
// inside the handle's block are converted; bytes past the structure stand.
void PAYROLLVARIABLES_ADJRECORDBIGTOHOST(Handle h, const Str255& typeName);
void PAYROLLVARIABLES_ADJRECORDHOSTTOBIG(Handle h, const Str255& typeName);

// ---------------------------------------------------------------------------
// One reader and writer per record type, one converter pair per handle type.
// Callers normally go through the dispatch routines above.

#define PAYROLLVARIABLES_WRITABLE_RECORD_TYPES(X)                                                              \
    X(QBLINKREC) X(LMGLOBALAMOUNTS) X(PAYMENTREC) X(TSINDEXREC) X(HMHELPSETREC) X(HMV1HELPSETREC) X(NEWREGISTER) \
    X(CWBUDGETREC) X(REMINDERREC) X(VCBLOCK) X(ACHPREFS) X(K7CONFIGURE) X(RECONREC) X(PENSIONREGISTERREC)          \
    X(VANTRELLREGISTER) X(NEW1099QUEUEREC) X(W2QDATA) X(CPEXCEPTIONS) X(DEPTOVERRIDEREC) X(RLIST)                 \
    X(FLEXPLANREGISTER) X(AMOUNTERRORREC) X(ERRORCHECKREC) X(TCEXCHANGEREC) X(TCEXCHANGEREC11) X(EVALQREC)        \
    X(EVALHISTREC) X(QUESTIONREC) X(TODOREC) X(LINKBLOCK) X(ZARBREC) X(RBUILDERDATA) X(P7TCREC) X(TEMPDLREC)      \
    X(TEMP941) X(COAREC) X(NEWRECORD) X(TSREC) X(TODOLISTDATAREC) X(BROVIKLINKREC) X(V9REGISTER)                  \
    X(LIABILITYREGISTER) X(TEMPLATEREC) X(COMPANYREC) X(DIVISIONRECORD) X(DEFAULTBLOCK) X(OTHERRECORD)           \
    X(YTDRECORD) X(QUEUEREC) X(EZENTRYREC) X(INCWITHREC) X(NEWTAXREC) X(FILEDEFAULTS) X(LONGINT) X(INTEGER)       \
    X(EXTENDED)

#define PAYROLLVARIABLES_HANDLE_TYPES(X)                                                                          \
    X(QUEUEINDEXHNDL) X(PAIDHOLIDAYCHECKHNDL) X(EXTERNALTEXTAPPHNDL) X(ACHEMPLOYEEHNDL) X(REPORTCACHEHNDL)         \
    X(VEPREFHNDL) X(VEATTACHEDITEMHNDL) X(SECURITYHNDL) X(VERSION10DATAHNDL) X(MICRBANKINFOHNDL)                  \
    X(REPORTQUEUEHNDL) X(ACCUMULATORHNDL) X(VCHOURSHNDL) X(VACATIONHNDL) X(REGISTERCONFIGHNDL) X(PAYCHANGEHNDL)   \
    X(VERSIONHNDL) X(ACCDEFSHNDL) X(YTDINDEXHNDL) X(EZENTRYHNDL) X(ICONREFHNDL) X(HMRESOURCEHNDL)                 \
    X(HMCOLOURARRAYHNDL) X(CONFIGUREHNDL) X(REPORTPREVIEWHNDL) X(DOCNOTEHNDL) X(PSETUPHNDL) X(EVENTHNDL)          \
    X(JOBASSIGNHNDL) X(SURECTHNDL) X(EZENTRYPWHNDL) X(ZARBLINKHNDL) X(LABELSETUPHNDL) X(CHECKSTOCKHNDL)           \
    X(TCPRINTSETUPHNDL) X(BACKUPPREFHNDL) X(BACKUPINDEXHNDL) X(PRECHNDL) X(BROVIKIDXHNDL) X(WSIZEHNDL)           \
    X(INCLUDECRITERIAHNDL) X(FINDCRITERIAHNDL) X(DEFHOURSHNDL) X(LMDATAHNDL) X(LMDETAILHNDL) X(PENSIONPLANHNDL)   \
    X(EMPPENSIONPLANHNDL) X(FLEXLINKHNDL) X(PENDINGFLEXHNDL) X(JOBINFOHNDL) X(INCOMEOVERRIDEHNDL)                 \
    X(W2EFCOMPANYINFOHNDL) X(W2DEFHNDL) X(W2MATCHHNDL) X(XTRAPREFHNDL) X(TCDATEHNDL) X(TIMECARDHNDL)              \
    X(AUTOHOLIDAYHNDL) X(POINTHNDL) X(FLEXOPTHNDL) X(FEDFORMHNDL) X(ACCOUNTANTINFOHNDL) X(AMOUNTERRORHNDL)        \
    X(ERRORCHECKHNDL) X(SETUPHNDL) X(MYTXSTH) X(MYTXRNH) X(MYTEXTH) X(EVALHISTHNDL) X(TODOLISTPREFSHNDL)          \
    X(V17PRINTREPORTHNDL) X(VWCONFIGUREHNDL) X(VCCONFIGUREHNDL) X(TIPSHNDL) X(FLEXCONFIGHNDL) X(CALCHOURSHNDL)     \
    X(V14HRDATAHNDL) X(OTINFOHNDL) X(UINT32HANDLE) X(LONGHANDLE) X(INTHANDLE) X(FSSPECHNDL) X(POPTIONSHNDL)       \
    X(PLINKHNDL)

#define PAYROLLVARIABLES_DECLARE_READER(CAPS) \
    SmallInt PAYROLLVARIABLES_READ##CAPS(SmallInt refNum, LongInt* count, void* buffer);
#define PAYROLLVARIABLES_DECLARE_WRITER(CAPS) \
    SmallInt PAYROLLVARIABLES_WRITE##CAPS(SmallInt refNum, LongInt* count, const void* buffer);
#define PAYROLLVARIABLES_DECLARE_CONVERTERS(CAPS) \
    void PAYROLLVARIABLES_##CAPS##BIGTOHOST(Handle h);  \
    void PAYROLLVARIABLES_##CAPS##HOSTTOBIG(Handle h);

PAYROLLVARIABLES_WRITABLE_RECORD_TYPES(PAYROLLVARIABLES_DECLARE_READER)
PAYROLLVARIABLES_WRITABLE_RECORD_TYPES(PAYROLLVARIABLES_DECLARE_WRITER)
// "FieldDataRec" can only be read.
PAYROLLVARIABLES_DECLARE_READER(FIELDDATAREC)
PAYROLLVARIABLES_HANDLE_TYPES(PAYROLLVARIABLES_DECLARE_CONVERTERS)

// ---------------------------------------------------------------------------
// The diagnostic log: "Zeruvu Debug Log.txt" in the user's Documents folder.
// Each call opens the file, appends at its end and closes it; every failure is
// ignored (the text is lost, the program goes on).

// The log's location, fixed by PAYROLLVARIABLES_INITCONSOLELOGFILE.
extern FSSpec PAYROLLVARIABLES_LOGFILESPEC;

// Fixes the log's location, creates the file when missing and appends the
// start-up header. Called once at start-up.
void PAYROLLVARIABLES_INITCONSOLELOGFILE();
void PAYROLLVARIABLES_CONSOLEWRITE(const Str255& text);  // text + line feed
void PAYROLLVARIABLES_CONSOLEWRITENONEWLINE(const Str255& text);
void PAYROLLVARIABLES_CONSOLEWRITENUMBER(LongInt n);  // decimal text + line feed
void PAYROLLVARIABLES_CONSOLEWRITENUMBERNONEWLINE(LongInt n);
// The one routine that touches the file: appends text's bytes as they stand.
void PAYROLLVARIABLES_CONSOLEWRITETOFILE(const Str255& text);
// Writes `text (error N)` and a line feed: how a failure is logged.
void LogFailure(std::string_view text, OSErr err);

// Reads count records of recordSize bytes (type name typeName) at the mark
// of the open data fork into buffer in one read, each converted as
// PAYROLLVARIABLES_ADJREAD converts it; whole is the number of whole records
// read. The read's error, eofErr when fewer records are there, or
// kShortRecordErr when the data ends inside a record.
OSErr PayrollReadBlock(SmallInt refNum, LongInt recordSize, LongInt count, void* buffer, const Str255& typeName,
                       LongInt& whole);

// Converts the records of recordSize bytes (type name typeName) that lie
// whole in the first `got` bytes at bytes, up to count of them, from stored
// to host order in place, as PayrollReadBlock converts what it read; whole
// is the number converted. eofErr when fewer than count are whole, and
// kShortRecordErr (with the log's line) when the bytes end inside a record;
// paramErr when typeName is no
// record type of that size.
OSErr PayrollRecordsRead(void* bytes, LongInt got, LongInt recordSize, LongInt count, const Str255& typeName,
                         LongInt& whole);

// Converts the stored bytes of a resource of handle type typeName in place,
// as PAYROLLVARIABLES_ADJRECORDBIGTOHOST converts its handle.
void PayrollResourceToHost(void* bytes, Size size, const Str255& typeName);

// Converts count records of recordSize bytes (type name typeName) at bytes
// from host to stored order in place, as PAYROLLVARIABLES_ADJWRITE writes
// them; false (nothing converted) when typeName is no record type of that
// size.
bool PayrollToStored(void* bytes, LongInt recordSize, LongInt count, const Str255& typeName);

// Reads count records of Row (type name typeName) from byte first of the open
// data fork into rows; the read's error, eofErr when fewer records are there,
// or kShortRecordErr when the fork ends inside one.
template <class Row>
OSErr PayrollReadRecords(SmallInt refNum, LongInt first, LongInt count, const char* typeName, std::vector<Row>& rows) {
    rows.clear();
    if (count <= 0) return noErr;
    OSErr err = SetFPos(refNum, fsFromStart, first);
    if (err != noErr) return err;
    rows.resize(std::size_t(count));
    LongInt whole = 0;
    err = PayrollReadBlock(refNum, LongInt(sizeof(Row)), count, rows.data(), Str255(typeName), whole);
    rows.resize(std::size_t(whole));
    return err;
}

// The whole records of `size` bytes of the span [start, end) that lie inside
// a data fork of `length` bytes (0 for an empty, reversed or outside span).
inline LongInt PayrollRecordsInside(LongInt start, LongInt end, LongInt length, LongInt size) {
    if (start < 0 || end <= start || start >= length || size <= 0) return 0;
    return ((end < length ? end : length) - start) / size;
}

// Reads the records of the span [start, end) of a file's data fork, as far as
// the fork holds them: the read's error, or eofErr when fewer than expected
// records are there.
template <class Row>
OSErr PayrollReadSpan(const FSSpec& spec, LongInt start, LongInt end, LongInt expected, const char* typeName,
                      std::vector<Row>& rows) {
    rows.clear();
    SmallInt ref = 0;
    if (OSErr e = FSpOpenDF(&spec, fsRdPerm, &ref); e != noErr) return e;
    LongInt length = 0;
    OSErr err = GetEOF(ref, &length);
    if (err == noErr) {
        const LongInt inside = PayrollRecordsInside(start, end, length, LongInt(sizeof(Row)));
        err = PayrollReadRecords(ref, start, inside, typeName, rows);
        if (err == noErr && inside < expected) err = eofErr;
    }
    FSClose(ref);
    return err;
}

// Resets the module's globals to their start-up values (the log's location is
// forgotten until the next PAYROLLVARIABLES_INITCONSOLELOGFILE).
void PAYROLLVARIABLES_RESETALL();

// ---------------------------------------------------------------------------
// The field tables behind the routines above: for every record type and every
// handle type, its stored size and its multi-byte numeric fields, for modules
// and tests that need the layouts.

namespace recordstore {

// `count` consecutive numbers of `width` bytes (2, 4 or 8) from byte `offset`.
struct FieldRun {
    uint16_t offset = 0;
    uint8_t width = 0;
    uint16_t count = 0;
};

constexpr std::size_t kMaxRuns = 16;

struct Layout {
    std::array<FieldRun, kMaxRuns> runs{};
    std::size_t runCount = 0;
    std::span<const FieldRun> fields() const { return {runs.data(), runCount}; }
};

// A record type of the data-fork store.
struct RecordType {
    std::string_view name;     // as callers pass it (compared ignoring case)
    std::string_view logName;  // as the diagnostic log spells it after "Read"/"Write"
    LongInt size;              // the stored size
    bool hasWriter;
    std::string_view fieldText;  // the field list in the table notation
    Layout layout;
};

// A handle type of the resource store.
struct HandleType {
    std::string_view name;
    LongInt size;  // size of the structure at the start of the handle
    std::string_view fieldText;
    Layout layout;
};

std::span<const RecordType> RecordTypes();
std::span<const HandleType> HandleTypes();
// Names that pass bytes as they stand, with no size check and no log line.
std::span<const std::string_view> RecordPassThroughNames();
std::span<const std::string_view> HandlePassThroughNames();

// The largest stored size of a record type (the writer's private copy).
constexpr LongInt kLargestRecord = 8470;

// Reverses, in place, every field of `layout` that lies wholly inside the
// first `available` bytes at `base`.
void ConvertFields(uint8_t* base, const Layout& layout, LongInt available);

}  // namespace recordstore
