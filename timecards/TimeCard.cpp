// Punch files: loading, saving and recomputing the punch list.
#include "timecards/TimeCard.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

P7TCHndl TIMECARD_FIRSTENTRY = nullptr;
Str255 TIMECARD_TCCURFILE;

namespace {

constexpr SmallInt kEmployeeFolderSlot = 1;
constexpr SmallInt kBlankRowsBelow = 13;
const char* const kPunchTypeName = "P7TCRec";

void ResetTimeCardFile() {
    TIMECARD_FIRSTENTRY = nullptr;
    TIMECARD_TCCURFILE = Str255();
}
const GlobalReset kResetTimeCardFile(&ResetTimeCardFile);

LongInt EmployeeFolder() { return GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot]; }

Str255 ErrorText(OSErr err) { return Str255(std::to_string(err).c_str()); }

P7TCHndl NewEntry(const P7TCRec& rec) {
    Handle h = NewHandleClear(sizeof(P7TCRecInMem));
    if (!h) return nullptr;
    P7TCHndl entry = TypedHandle<P7TCRecInMem>(h);
    (**entry).rec = rec;
    (**entry).written = false;
    (**entry).next = nullptr;
    return entry;
}

P7TCRec BlankRec() {
    P7TCRec rec{};
    rec.job = kPunchJobFromWindow;
    return rec;
}

bool AppendEntry(P7TCHndl& tail, const P7TCRec& rec) {
    P7TCHndl entry = NewEntry(rec);
    if (!entry) return false;
    if (tail) (**tail).next = entry;
    else TIMECARD_FIRSTENTRY = entry;
    tail = entry;
    return true;
}

constexpr LongWord kDaySeconds = 86400;

LongWord StartOfDay(LongWord seconds) { return seconds - seconds % kDaySeconds; }

SmallInt HourOfDay(LongWord seconds) {
    DateTimeRec d{};
    SecondsToDate(seconds, &d);
    return d.hour;
}

}  // namespace

namespace timecard {

Str255 PunchFileName(const Str255& employee) {
    Str255 name = employee;
    name += ".Logs";
    return name;
}

OSErr ReadPunches(const Str255& employee, std::vector<P7TCRec>& punches) {
    punches.clear();
    SmallInt ref = 0;
    OSErr err = HOpenDF(kVolumeRefNum, EmployeeFolder(), PunchFileName(employee), fsRdPerm, &ref);
    if (err == fnfErr) return noErr;
    if (err != noErr) return err;
    for (;;) {
        P7TCRec rec{};
        LongInt count = sizeof rec;
        err = PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255(kPunchTypeName));
        if (err == eofErr || (err == noErr && count < LongInt(sizeof rec))) {
            err = noErr;
            break;
        }
        if (err != noErr) break;
        punches.push_back(rec);
    }
    FSClose(ref);
    return err;
}

bool ReadMasterRecord(const Str255& employee, NewRecord& rec) {
    SmallInt ref = 0;
    if (HOpenDF(kVolumeRefNum, EmployeeFolder(), employee, fsRdPerm, &ref) != noErr) return false;
    LongInt count = sizeof rec;
    const bool ok = PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRecord")) == noErr && count == sizeof rec;
    FSClose(ref);
    return ok;
}

std::vector<P7TCRec> ParsePunchBytes(const std::vector<uint8_t>& bytes) {
    std::vector<P7TCRec> punches(bytes.size() / sizeof(P7TCRec));
    if (!punches.empty()) {
        std::memcpy(punches.data(), bytes.data(), punches.size() * sizeof(P7TCRec));
        // Stored order is big-endian; the conversion is its own inverse.
        PayrollToStored(punches.data(), LongInt(sizeof(P7TCRec)), LongInt(punches.size()), Str255(kPunchTypeName));
    }
    return punches;
}

void RefigureOne(P7TCRec& rec) {
    if (rec.timeOut == 0) return;
    // The hours between the two times stored: whole days and hours of the
    // day from the times, the minutes from the two minute fields.
    const int64_t days = (int64_t(StartOfDay(rec.timeOut)) - int64_t(StartOfDay(rec.timeIn))) / kDaySeconds;
    int64_t worked = (days * 24 + HourOfDay(rec.timeOut) - HourOfDay(rec.timeIn)) * 100 + rec.outPart - rec.inPart;
    if (worked < 0) {
        // A time out before the time in lies on the following day, as the
        // window stores one; the time stored says so, so that the hours are
        // those of the times.
        const int64_t later = (-worked + 2399) / 2400;
        const int64_t moved = int64_t(rec.timeOut) + later * kDaySeconds;
        if (moved > int64_t(std::numeric_limits<LongWord>::max())) return;
        rec.timeOut = LongWord(moved);
        worked += later * 2400;
    }
    worked = std::min<int64_t>(worked, int64_t(std::numeric_limits<SmallInt>::max()) * 100 + 99);
    rec.hours = SmallInt(worked / 100);
    rec.hundredths = SmallInt(worked % 100);
}

P7TCHndl AppendBlankEntry() {
    P7TCHndl tail = TIMECARD_FIRSTENTRY;
    while (tail && (**tail).next) tail = (**tail).next;
    return AppendEntry(tail, BlankRec()) ? tail : nullptr;
}

SmallInt CountEntries() {
    SmallInt n = 0;
    for (P7TCHndl e = TIMECARD_FIRSTENTRY; e; e = (**e).next) ++n;
    return n;
}

}  // namespace timecard

bool TIMECARD_DLCURRENTTCRECS() {
    TIMECARD_FIRSTENTRY = nullptr;
    // The name without its ".Logs".
    Str255 employee = TIMECARD_TCCURFILE;
    const std::string_view bytes = employee.bytes();
    if (bytes.size() >= 5) employee = Str255::fromBytes(bytes.substr(0, bytes.size() - 5));
    std::vector<P7TCRec> punches;
    const OSErr err = timecard::ReadPunches(employee, punches);
    GLOBALVARIABLES_THEERR = err;
    if (err != noErr) {
        Str255 message("The time card file ");
        message += utilities::Quoted(TIMECARD_TCCURFILE);
        message += " cannot be read (error #";
        message += ErrorText(err);
        message += "), so it cannot be changed here.";
        utilities::StopMessage(message);
        return false;
    }
    P7TCHndl tail = nullptr;
    for (const P7TCRec& rec : punches) {
        if (!AppendEntry(tail, rec)) {
            TIMECARD_BAGHANDLES();
            return false;
        }
    }
    const SmallInt blanks = punches.empty() ? kBlankRowsBelow + 1 : kBlankRowsBelow;
    for (SmallInt k = 0; k < blanks; ++k) {
        if (!AppendEntry(tail, BlankRec())) {
            TIMECARD_BAGHANDLES();
            return false;
        }
    }
    return true;
}

void TIMECARD_REFIGUREHOURS() {
    for (P7TCHndl e = TIMECARD_FIRSTENTRY; e; e = (**e).next) timecard::RefigureOne((**e).rec);
}

bool TIMECARD_SAVETCRECORDS() {
    TIMECARD_REFIGUREHOURS();
    SmallInt n = 0;
    for (P7TCHndl e = TIMECARD_FIRSTENTRY; e; e = (**e).next) {
        (**e).written = false;
        if ((**e).rec.timeIn != 0) ++n;
    }
    std::vector<P7TCRec> records;
    records.reserve(std::size_t(n));
    for (SmallInt k = 0; k < n; ++k) {
        P7TCHndl best = nullptr;
        for (P7TCHndl e = TIMECARD_FIRSTENTRY; e; e = (**e).next) {
            if ((**e).rec.timeIn == 0 || (**e).written) continue;
            if (!best || (**e).rec.timeIn < (**best).rec.timeIn) best = e;
        }
        records.push_back((**best).rec);
        (**best).written = true;
    }
    if (!records.empty())
        PayrollToStored(records.data(), LongInt(sizeof(P7TCRec)), LongInt(records.size()), Str255(kPunchTypeName));
    FSSpec spec{};
    OSErr err = FSMakeFSSpec(kVolumeRefNum, EmployeeFolder(), TIMECARD_TCCURFILE, &spec);
    if (err == noErr || err == fnfErr) {
        const std::string_view image(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(P7TCRec));
        err = carbonsupport::WriteFileBeside(spec, image, kPunchFileCreator, kPunchFileType);
    }
    GLOBALVARIABLES_THEERR = err;
    if (err != noErr) {
        Str255 message("Sorry, but I couldn't save the file because of error #");
        message += ErrorText(err);
        utilities::StopMessage(message);
        return false;
    }
    return true;
}

void TIMECARD_BAGHANDLES() { DisposeHandleChain(TIMECARD_FIRSTENTRY); }
