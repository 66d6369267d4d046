// Punch files: loading, saving and recomputing the punch list.
#include "timecards/TimeCard.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

// Loads an employee's punch file into a linked list of handles and writes that list back as a
// whole file. Loading runs each record through the damage check before any entry is built, then
// adds blank rows at the end; saving refigures the hours, picks the entries out in time order,
// converts the copies to stored byte order and hands them over as one image. Both directions work
// on the list head and file name held here, so the name must be set before either. The plain
// readers return vectors and leave the list alone.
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

// The zero time in marks a row as blank: saving counts and writes only entries whose time in is
// not 0, so untouched rows never reach the file.
P7TCRec BlankRec() {
    P7TCRec rec{};
    rec.job = kPunchJobFromWindow;
    return rec;
}

// The caller's tail moves on to the new entry, so repeated calls append without walking the list.
// A null tail makes the entry the head, so pass null only when the list is empty.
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

// Works on the caller's vector alone, not on the window's list. When the file is missing or cannot
// be opened it returns before why is set, so why should start out empty.
OSErr ReadPunches(const Str255& employee, std::vector<P7TCRec>& punches, std::string* why) {
    punches.clear();
    SmallInt ref = 0;
    OSErr err = HOpenDF(kVolumeRefNum, EmployeeFolder(), PunchFileName(employee), fsRdPerm, &ref);
    if (err == fnfErr) return noErr;
    if (err != noErr) return err;
    std::string problem;
    constexpr LongInt kPunchSize = LongInt(sizeof(P7TCRec));
    LongInt length = 0;
    // The size is tested before any punch is read; an error set here also keeps the read loop from
    // starting.
    if (GetEOF(ref, &length) == noErr && length / kPunchSize > kMaxPunches) {
        err = kDamagedPunchErr;
        problem = "it holds " + std::to_string(length / kPunchSize) + " punches, more than the " +
                  std::to_string(kMaxPunches) + " a time card file may hold";
    } else if (length % kPunchSize != 0) {
        // A file of 60 bytes holds two whole punches and 12 bytes more, so it is reported as
        // ending inside punch 3 (12 bytes of 24).
        err = kShortRecordErr;
        problem = "it ends inside punch " + std::to_string(length / kPunchSize + 1) + " (" +
                  std::to_string(length % kPunchSize) + " bytes of " + std::to_string(kPunchSize) + ")";
    }
    for (LongInt n = 1; err == noErr; ++n) {
        P7TCRec rec{};
        LongInt count = kPunchSize;
        err = PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255(kPunchTypeName));
        // End of file with no bytes read is the normal end. This must be tested before the next
        // condition, which takes every other end of file for a cut-off punch.
        if (err == eofErr && count == 0) {
            err = noErr;
            break;
        }
        if (err == kShortRecordErr || err == eofErr || (err == noErr && count < kPunchSize)) {
            err = kShortRecordErr;
            problem = "it ends inside punch " + std::to_string(n) + " (" + std::to_string(std::max<LongInt>(count, 0)) +
                      " bytes of " + std::to_string(kPunchSize) + ")";
            break;
        }
        if (err != noErr) break;
        if (const std::string wrong = PunchProblem(rec); !wrong.empty()) {
            err = kDamagedPunchErr;
            problem = "punch " + std::to_string(n);
            // An hours-only punch is named by its date alone, one with both times by date and
            // clock times; without a time in there is no date to show.
            if (rec.timeIn != 0 && rec.timeOut == 0) problem += " (" + DateText(rec.timeIn).utf8() + ")";
            if (rec.timeIn != 0 && rec.timeOut != 0)
                problem += " (" + DateText(rec.timeIn).utf8() + ", " + ClockText(rec.timeIn, rec.inPart).utf8() +
                           " to " + ClockText(rec.timeOut, rec.outPart).utf8() + ")";
            problem += ": " + wrong;
            break;
        }
        punches.push_back(rec);
    }
    FSClose(ref);
    // A file refused is refused whole: no part of it is taken as the punches.
    if (err != noErr) punches.clear();
    if (why) *why = problem;
    return err;
}

std::string PunchProblem(const P7TCRec& punch) {
    if (punch.timeIn == 0) return "it has no time in";
    if (punch.hours < 0 || punch.hundredths < 0)
        return "it carries negative hours (" + HoursText(punch.hours, punch.hundredths).utf8() + ")";
    if (punch.hundredths > 99)
        return "its hundredths of an hour are " + std::to_string(punch.hundredths) + ", not 0 to 99";
    // Thousandths of an hour: 7 hours and 50 hundredths make 7500.
    const long long held = punch.hours * 1000LL + punch.hundredths * 10LL;
    if (punch.timeOut == 0) {
        if (held > kMostCheckHours) return "it carries " + utilities::TooLargeText("hours", held, kMostCheckHours, 3);
        return {};
    }
    // The time between its times (a time out before the time in lies on a
    // following day, as the window takes it): the hours carried round its
    // minutes to hundredths of an hour, so they are off by less than a
    // minute. The window figures them from the hours of the day and the
    // hundredths stored with each time: those agree to the hundredth.
    long long seconds = (long long)punch.timeOut - (long long)punch.timeIn;
    // Adds the fewest whole days that bring the span to zero or more: -3600 seconds becomes 82800,
    // which is 23 hours.
    if (seconds < 0) seconds += (-seconds + kDaySeconds - 1) / kDaySeconds * kDaySeconds;
    // Refiguring may move the time out and overwrites the hours, so it is done on a copy and the
    // punch under test stays as read.
    P7TCRec figured = punch;
    RefigureOne(figured);
    const long long reckoned = figured.hours * 1000LL + figured.hundredths * 10LL;
    // A thousandth of an hour is 3.6 seconds, hence 18 / 5: 7500 becomes 27000 seconds. The punch
    // is refused only when it disagrees with both reckonings, by a minute or more with the clock
    // span and by more than one hundredth with the refigured hours.
    if (std::llabs(held * 18 / 5 - seconds) >= 60 && std::llabs(held - reckoned) > 10) {
        Str255 carried, between;
        UTILITIES_DOLLARTOSTRINGFORCEDSIZE(held, carried, 3);
        // Seconds back to thousandths, the 9 rounding to the nearest: 27000 gives 135009 / 18 =
        // 7500.
        UTILITIES_DOLLARTOSTRINGFORCEDSIZE((seconds * 5 + 9) / 18, between, 3);
        return "it carries " + carried.utf8() + " hours, but its times make " + between.utf8();
    }
    return {};
}

Str255 PunchFileRefusal(const Str255& employee, OSErr err, const std::string& why, const std::string& consequence) {
    std::string text = "The time card file " + utilities::Quoted(PunchFileName(employee)).utf8();
    if (!why.empty())
        text += " is damaged: " + why + "; " + consequence;
    else
        text += " cannot be read (error #" + std::to_string(err) + "), " + consequence;
    return Str255(text);
}

bool ReadMasterRecord(const Str255& employee, NewRecord& rec) {
    SmallInt ref = 0;
    if (HOpenDF(kVolumeRefNum, EmployeeFolder(), employee, fsRdPerm, &ref) != noErr) return false;
    LongInt count = sizeof rec;
    // The count is compared as well, so a short read that reports no error still fails.
    const bool ok = PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRecord")) == noErr && count == sizeof rec;
    FSClose(ref);
    return ok;
}

// Trailing bytes short of a whole record are dropped by the division, and the punches are not
// checked for damage, unlike in ReadPunches.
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
    // An hours-only entry has no times to figure from, so its entered hours stand.
    if (rec.timeOut == 0) return;
    // The hours between the two times stored: whole days and hours of the
    // day from the times, the minutes from the two minute fields.
    const int64_t days = (int64_t(StartOfDay(rec.timeOut)) - int64_t(StartOfDay(rec.timeIn))) / kDaySeconds;
    // In hundredths of an hour. In at 22:30 and out at 06:00 the next day gives (24 + 6 - 22) *
    // 100 + 0 - 50 = 750, or 7.50 hours.
    int64_t worked = (days * 24 + HourOfDay(rec.timeOut) - HourOfDay(rec.timeIn)) * 100 + rec.outPart - rec.inPart;
    if (worked < 0) {
        // A time out before the time in lies on the following day, as the
        // window stores one; the time stored says so, so that the hours are
        // those of the times.
        const int64_t later = (-worked + 2399) / 2400;
        // With both times stored on the same day that shift gives -1650; one day is added to the
        // time out and 2400 to the hours, again 750. A time out that would pass the LongWord range
        // leaves the record unchanged instead of wrapping.
        const int64_t moved = int64_t(rec.timeOut) + later * kDaySeconds;
        if (moved > int64_t(std::numeric_limits<LongWord>::max())) return;
        rec.timeOut = LongWord(moved);
        worked += later * 2400;
    }
    // Caps the total so that the whole hours still fit a SmallInt.
    worked = std::min<int64_t>(worked, int64_t(std::numeric_limits<SmallInt>::max()) * 100 + 99);
    rec.hours = SmallInt(worked / 100);
    rec.hundredths = SmallInt(worked % 100);
}

P7TCHndl AppendBlankEntry() {
    P7TCHndl tail = TIMECARD_FIRSTENTRY;
    while (tail && (**tail).next) tail = (**tail).next;
    // AppendEntry advances tail, so what is returned is the new entry and not the old last one.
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
    // ReadPunches adds the suffix itself, so the five bytes of ".Logs" come off first.
    if (bytes.size() >= 5) employee = Str255::fromBytes(bytes.substr(0, bytes.size() - 5));
    std::vector<P7TCRec> punches;
    std::string why;
    const OSErr err = timecard::ReadPunches(employee, punches, &why);
    GLOBALVARIABLES_THEERR = err;
    if (err != noErr) {
        utilities::StopMessage(timecard::PunchFileRefusal(employee, err, why, "so it cannot be changed here."));
        return false;
    }
    P7TCHndl tail = nullptr;
    for (const P7TCRec& rec : punches) {
        if (!AppendEntry(tail, rec)) {
            // Disposes of the entries built so far, so that no partial list is left to be saved
            // over the full file.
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
    // Must come before the records are copied below, since it changes hours and may move a time
    // out.
    TIMECARD_REFIGUREHOURS();
    SmallInt n = 0;
    // Clears marks left by an earlier save, which would otherwise hide those entries from the
    // selection below. The count taken here matches the entries the selection accepts, so each
    // pass finds one and best is not null when used.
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
            // The strict comparison keeps the earlier entry when times are equal, which preserves
            // list order.
            if (!best || (**e).rec.timeIn < (**best).rec.timeIn) best = e;
        }
        records.push_back((**best).rec);
        (**best).written = true;
    }
    if (!records.empty())
        PayrollToStored(records.data(), LongInt(sizeof(P7TCRec)), LongInt(records.size()), Str255(kPunchTypeName));
    FSSpec spec{};
    OSErr err = FSMakeFSSpec(kVolumeRefNum, EmployeeFolder(), TIMECARD_TCCURFILE, &spec);
    // A file not found is accepted because a first save creates it.
    if (err == noErr || err == fnfErr) {
        // The view only points into records, which must stay alive and unchanged until the write
        // returns. With no punches the image is empty.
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
