#include "benefits/HoursCalculators.h"

#include "benefits/BenefitFiles.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/NewPrefsStorage.h"
#include "calc/CalcUtils.h"
#include "company/DiskUtils.h"
#include "items/V11VEAssistant.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"

CalcHoursRec HOURSCALCULATORS_HOURSINMEM[kAccruedHoursSlots + 1];

namespace {

constexpr const char* kTypeName = "CalcHoursHndl";

void BlankSet() {
    for (SmallInt slot = 1; slot <= kAccruedHoursSlots; ++slot)
        HOURSCALCULATORS_BLANKHOURSREC(HOURSCALCULATORS_HOURSINMEM[slot]);
}

void ResetHoursGlobals() { BlankSet(); }
const GlobalReset kResetHoursGlobals(&ResetHoursGlobals);

bool HasBit(LongInt word, int n) { return (uint32_t(word) >> n) & 1u; }

LongInt ClampToLongInt(int64_t v) {
    return LongInt(std::clamp<int64_t>(v, std::numeric_limits<LongInt>::min(), std::numeric_limits<LongInt>::max()));
}

bool IsSlot(SmallInt slot) { return slot >= 1 && slot <= kAccruedHoursSlots; }

// ---- The files --------------------------------------------------------------------

using HoursFile = benefitfiles::File;
using benefitfiles::FileTableEntry;
using benefitfiles::FileText;
using benefitfiles::OpenError;

HoursFile SetFile(bool defaults) {
    if (defaults) return {Str255(kIncomeSourcesName), GLOBALVARIABLES_ALTVREFS[18]};
    return {FileTableEntry(kFileEmployee), GLOBALVARIABLES_ALTVREFS[1]};
}

// The slot stored in the current resource file, host order; false when it
// has none. A short resource reads its missing bytes as 0.
bool ReadStoredSlot(SmallInt slot, CalcHoursRec& rec) {
    Handle stored = Get1Resource(kHoursRulesResType, ResID(kFirstHoursResID - 1 + slot));
    if (!stored) return false;
    Handle h = NewHandleClear(sizeof(CalcHoursRec));
    if (!h) {
        ReleaseResource(stored);
        return false;
    }
    std::memcpy(*h, *stored, std::min<std::size_t>(std::size_t(GetHandleSize(stored)), sizeof(CalcHoursRec)));
    ReleaseResource(stored);
    PAYROLLVARIABLES_ADJRECORDBIGTOHOST(h, kTypeName);
    std::memcpy(&rec, *h, sizeof rec);
    DisposeHandle(h);
    return true;
}

void ReadSetFromCurrentFile() {
    for (SmallInt slot = 1; slot <= kAccruedHoursSlots; ++slot) {
        CalcHoursRec rec{};
        if (!ReadStoredSlot(slot, rec)) HOURSCALCULATORS_BLANKHOURSREC(rec);
        HOURSCALCULATORS_HOURSINMEM[slot] = rec;
    }
}

OSErr WriteSetToCurrentFile() {
    for (SmallInt slot = 1; slot <= kAccruedHoursSlots; ++slot) {
        const CalcHoursRec rec = HOURSCALCULATORS_HOURSINMEM[slot];
        const OSErr err = newprefs::PutResource(kHoursRulesResType, ResID(kFirstHoursResID - 1 + slot), "", &rec,
                                                Size(sizeof rec), kTypeName);
        if (err != noErr) return err;
    }
    return noErr;
}

// ---- The check in memory -----------------------------------------------------------------

bool IsDeductionOrEmployer(const YTDRecord& row) { return row.kind == ytdDeduction || row.kind == ytdEmployer; }

// The slot's line on the check in memory, by the set in memory.
YTDRecInMemHndl LineOfSlot(SmallInt slot) {
    if (!IsSlot(slot)) return nullptr;
    const SmallInt source = HOURSCALCULATORS_HOURSINMEM[slot].incomeSource;
    if (source == kNoIncomeSource) return nullptr;
    YTDRecInMemHndl found = nullptr;
    for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line; line = (**line).next) {
        const YTDRecord row = (**line).rec;
        if (IsDeductionOrEmployer(row) || row.kind == ytdGeneral) continue;
        if (row.item == source) found = line;
    }
    return found;
}

// The kind (1 to 4) whose line (or second-source line) this is; 0 for none.
SmallInt KindOfLine(YTDRecInMemHndl line, const YTDRecInMemHndl (&slotLines)[kAccruedHoursSlots + 1]) {
    for (SmallInt k = 1; k <= kAccruedHoursKinds; ++k) {
        if (line == slotLines[k] || line == slotLines[k + kAccruedHoursKinds]) return k;
    }
    return 0;
}

// ---- Rules ------------------------------------------------------------------------

// The factor of the last of three unit bits that is set; 1 when none is.
double UnitFactor(LongInt flags, int hoursBit, int daysBit, int weeksBit) {
    double factor = 1.0;
    if (HasBit(flags, hoursBit)) factor = 1.0;
    if (HasBit(flags, daysBit)) factor = 8.0;
    if (HasBit(flags, weeksBit)) factor = 40.0;
    return factor;
}

// The balance after a posting's accrual, held to the cap; earned comes back
// lowered by what the cap took.
LongInt CappedBalance(const CalcHoursRec& rec, int64_t balance, int64_t& earned) {
    if (HasBit(rec.flags, hrCapOn) && balance > rec.maximumBalance) {
        earned -= balance - rec.maximumBalance;
        balance = rec.maximumBalance;
    }
    return ClampToLongInt(balance);
}

// The same month, day and time of day as date, in the year after now's.
LongWord NextYearsDate(LongWord date, LongWord now) {
    DateTimeRec d{};
    DateTimeRec n{};
    SecondsToDate(date, &d);
    SecondsToDate(now, &n);
    d.year = SmallInt(n.year + 1);
    const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    if (d.month == 2 && d.day == 29 && !leap) d.day = 28;
    unsigned long secs = 0;
    DateToSeconds(&d, &secs);
    return LongWord(std::min<unsigned long>(secs, std::numeric_limits<LongWord>::max()));
}

// The yearly grant and reset of a rule that are due by date: the grant adds
// its amount, then the reset sets the balance (so a reset due with a grant
// stands); each moves its date to the same day in the year after date's.
// True when one ran.
bool RunYearlyEvents(CalcHoursRec& rec, LongWord date) {
    bool changed = false;
    if (HasBit(rec.flags, hrGrantOn) && rec.grantDate <= date) {
        rec.balance = ClampToLongInt(int64_t(rec.balance) + rec.grantAmount);
        rec.grantDate = NextYearsDate(rec.grantDate, date);
        changed = true;
    }
    if (HasBit(rec.flags, hrResetOn) && rec.resetDate <= date) {
        rec.balance = rec.resetBalance;
        rec.resetDate = NextYearsDate(rec.resetDate, date);
        changed = true;
    }
    return changed;
}

// The date the yearly events are due by: the date of the check in hand (the
// pay-period ending date when the run posts by it), so that a check lands in
// its own year whenever it is made; the clock only when no check date is set.
LongWord YearlyEventsDate() {
    if (const LongWord check = CalcCheckDate()) return check;
    unsigned long secs = 0;
    GetDateTime(&secs);
    return LongWord(secs);
}

}  // namespace

// ---- Load and save ---------------------------------------------------------------------------

void HOURSCALCULATORS_BLANKHOURSREC(CalcHoursRec& rec) {
    rec = CalcHoursRec{};
    rec.incomeSource = kNoIncomeSource;
    rec.flags = LongInt((1u << hrPerHoursWorked) | (1u << hrAmountInHours) | (1u << hrResetNextJan1) |
                        (1u << hrGrantNextJan1));
}

OSErr HOURSCALCULATORS_LOADHOURSFROMFILE(bool defaults, bool openFile) {
    if (!openFile) {
        ReadSetFromCurrentFile();
        return noErr;
    }
    const HoursFile file = SetFile(defaults);
    diskutils::EmployeeResFork fork(file.name, file.folder, fsRdWrShPerm);
    if (!fork.ok()) {
        // Nothing of another file is read: the set is blank.
        const OSErr err = OpenError(file);
        BlankSet();
        return err;
    }
    ReadSetFromCurrentFile();
    fork.close();
    return noErr;
}

OSErr HOURSCALCULATORS_SAVEHOURSTOFILE(bool defaults, bool openFile) {
    if (!openFile) return WriteSetToCurrentFile();
    const HoursFile file = SetFile(defaults);
    diskutils::EmployeeResFork fork(file.name, file.folder, fsRdWrShPerm);
    if (!fork.ok()) {
        const OSErr err = OpenError(file);
        LogFailure("The accrued hours of " + FileText(file) + " were not saved: the file's resources cannot be opened",
                   err);
        return err;
    }
    OSErr err = noErr;
    {
        // The eight slots are written together, when the file is let go.
        newprefs::DeferredWrites deferred;
        err = WriteSetToCurrentFile();
    }
    const OSErr closeErr = fork.close();
    if (err == noErr) err = closeErr;
    if (err != noErr) LogFailure("The accrued hours of " + FileText(file) + " were not saved", err);
    return err;
}

OSErr HOURSCALCULATORS_SAVEHOURSTELLING(bool defaults) {
    const long fullBefore = platform::FullDiskFailures();
    const OSErr err = HOURSCALCULATORS_SAVEHOURSTOFILE(defaults, true);
    if (err != noErr)
        utilities::TellNotWritten("paid time off set-up", "the file " + FileText(SetFile(defaults)) +
                                                              " could not be written" +
                                                              utilities::WriteErrorTail(err, fullBefore));
    return err;
}

// ---- Queries --------------------------------------------------------------------------------

OSErr HOURSCALCULATORS_RETURNALLAVAILABLEHOURS(LongInt& vacation, LongInt& sick, LongInt& holiday, LongInt& other) {
    const OSErr err = HOURSCALCULATORS_LOADHOURSFROMFILE(false, true);
    vacation = HOURSCALCULATORS_HOURSINMEM[kHoursVacation].balance;
    sick = HOURSCALCULATORS_HOURSINMEM[kHoursSick].balance;
    holiday = HOURSCALCULATORS_HOURSINMEM[kHoursHoliday].balance;
    other = HOURSCALCULATORS_HOURSINMEM[kHoursOther].balance;
    return err;
}

bool HOURSCALCULATORS_SPECIALHOURSOK(LongInt hours, LongInt& available, SmallInt slot) {
    HOURSCALCULATORS_LOADHOURSFROMFILE(false, true);
    if (!IsSlot(slot)) {
        available = 0;
        return true;
    }
    available = HOURSCALCULATORS_HOURSINMEM[slot].balance;
    return available >= hours;
}

YTDRecInMemHndl HOURSCALCULATORS_RETURNYTDINCOMESOURCE(SmallInt slot) {
    HOURSCALCULATORS_LOADHOURSFROMFILE(false, true);
    return LineOfSlot(slot);
}

RecInMemHndl HOURSCALCULATORS_RETURNINCOMESOURCE(SmallInt slot) {
    HOURSCALCULATORS_LOADHOURSFROMFILE(false, true);
    if (!IsSlot(slot)) return nullptr;
    const SmallInt source = HOURSCALCULATORS_HOURSINMEM[slot].incomeSource;
    if (source == kNoIncomeSource) return nullptr;
    RecInMemHndl found = nullptr;
    for (RecInMemHndl item = GLOBALVARIABLES_FIRSTINCOME; item; item = (**item).next) {
        const OtherRecord rec = (**item).rec;
        if (rec.kind != kItemGeneral && rec.itemIndex == source) found = item;
    }
    return found;
}

LongInt HOURSCALCULATORS_RETURNAVAILABLEHOURS(SmallInt slot) {
    HOURSCALCULATORS_LOADHOURSFROMFILE(false, true);
    if (!IsSlot(slot)) return 0;
    YTDRecInMemHndl slotLines[kAccruedHoursSlots + 1] = {};
    for (SmallInt k = 1; k <= kAccruedHoursKinds; ++k) slotLines[k] = LineOfSlot(k);
    int64_t worked = 0;
    for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line; line = (**line).next) {
        const YTDRecord row = (**line).rec;
        if (IsDeductionOrEmployer(row)) continue;
        const SmallInt kind = KindOfLine(line, slotLines);
        if (kind == 0 || HasBit(HOURSCALCULATORS_HOURSINMEM[kind].flags, hrTakenCountsAsWorked)) worked += row.hours;
    }
    const CalcHoursRec rec = HOURSCALCULATORS_HOURSINMEM[slot];
    int64_t earned = HOURSCALCULATORS_CALCULATEEARNEDHOURS(slot, ClampToLongInt(worked));
    return CappedBalance(rec, int64_t(rec.balance) + earned, earned);
}

// ---- Calculation ---------------------------------------------------------------------------

LongInt HOURSCALCULATORS_CALCULATEEARNEDHOURS(SmallInt slot, LongInt hoursWorked) {
    if (!IsSlot(slot)) return 0;
    CalcHoursRec& rec = HOURSCALCULATORS_HOURSINMEM[slot];
    const LongInt flags = rec.flags;
    const double amount =
        rec.accrualAmount / 1000000.0 * UnitFactor(flags, hrAmountInHours, hrAmountInDays, hrAmountInWeeks);
    if (HasBit(flags, hrPerPaycheck)) return UTILITIES_ROUND(amount * 1000.0);

    const LongInt threshold = UTILITIES_ROUND(
        rec.accrualThreshold / 1000000.0 * UnitFactor(flags, hrPerHoursWorked, hrPerDaysWorked, hrPerWeeksWorked) *
        10000.0);
    // No threshold (or a damaged negative one) earns nothing.
    if (threshold <= 0) return 0;
    // Whole thresholds are counted by division, so that a tiny threshold can
    // neither overflow the count nor keep the loop turning.
    int64_t remainder = int64_t(rec.workedRemainder) + hoursWorked;
    int64_t count = 0;
    if (remainder >= threshold) {
        count = remainder / threshold;
        remainder -= count * threshold;
    }
    rec.workedRemainder = ClampToLongInt(remainder);
    return UTILITIES_ROUND(amount * double(count) * 1000.0);
}

OSErr HOURSCALCULATORS_CALCULATESPECIALHOURS(LongInt& earned1, LongInt& earned2, LongInt& earned3, LongInt& earned4) {
    LongInt* results[kAccruedHoursKinds + 1] = {nullptr, &earned1, &earned2, &earned3, &earned4};
    for (SmallInt k = 1; k <= kAccruedHoursKinds; ++k) *results[k] = 0;
    int64_t taken[kAccruedHoursKinds + 1] = {};
    int64_t worked = 0;

    const OSErr loadErr = HOURSCALCULATORS_LOADHOURSFROMFILE(false, true);
    if (loadErr != noErr) {
        LogFailure("The accrued hours of a check were not posted: the employee's file cannot be opened", loadErr);
        return loadErr;
    }
    // A yearly event that the check's date has reached runs before the
    // check's hours are booked (the employee may have been loaded under
    // another date).
    const LongWord date = YearlyEventsDate();
    for (SmallInt k = 1; k <= kAccruedHoursKinds; ++k) RunYearlyEvents(HOURSCALCULATORS_HOURSINMEM[k], date);
    YTDRecInMemHndl slotLines[kAccruedHoursSlots + 1] = {};
    for (SmallInt k = 1; k <= kAccruedHoursKinds; ++k) {
        slotLines[k] = LineOfSlot(k);
        if (GLOBALVARIABLES_G_CUSTOMERVARIANTON)
            slotLines[k + kAccruedHoursKinds] = LineOfSlot(SmallInt(k + kAccruedHoursKinds));
    }
    for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line; line = (**line).next) {
        const YTDRecord row = (**line).rec;
        if (IsDeductionOrEmployer(row)) continue;
        if (const SmallInt k = KindOfLine(line, slotLines)) {
            taken[k] += row.hours / 10;  // thousandths to hundredths, toward zero
            if (HasBit(HOURSCALCULATORS_HOURSINMEM[k].flags, hrTakenCountsAsWorked)) worked += row.hours;
        } else if (!GLOBALVARIABLES_G_INTERNALZERUVUVERSION || row.item == 1) {
            worked += row.hours;
        }
    }
    for (SmallInt k = 1; k <= kAccruedHoursKinds; ++k) {
        int64_t earned = HOURSCALCULATORS_CALCULATEEARNEDHOURS(k, ClampToLongInt(worked));
        CalcHoursRec& rec = HOURSCALCULATORS_HOURSINMEM[k];
        const CalcHoursRec before = rec;
        rec.balance = CappedBalance(before, int64_t(before.balance) + earned - taken[k], earned);
        *results[k] = ClampToLongInt(earned);
    }
    const OSErr err = HOURSCALCULATORS_SAVEHOURSTOFILE(false, true);
    if (err != noErr) {
        for (SmallInt k = 1; k <= kAccruedHoursKinds; ++k) *results[k] = 0;
    }
    return err;
}

// ---- Yearly events and reversal ---------------------------------------------------------------

OSErr CheckAddHoursOn(const Str255& fileName) {
    const LongWord now = YearlyEventsDate();
    const HoursFile file{fileName, GLOBALVARIABLES_ALTVREFS[1]};
    diskutils::EmployeeResFork fork(file.name, file.folder, fsRdWrShPerm);
    if (!fork.ok()) return OpenError(file);
    OSErr err = noErr;
    {
        // What changes is written once, when the file is let go.
        newprefs::DeferredWrites deferred;
        for (SmallInt slot = 1; slot <= kAccruedHoursKinds && err == noErr; ++slot) {
            CalcHoursRec rec{};
            if (!ReadStoredSlot(slot, rec)) continue;
            if (RunYearlyEvents(rec, now))
                err = newprefs::PutResource(kHoursRulesResType, ResID(kFirstHoursResID - 1 + slot), "", &rec,
                                            Size(sizeof rec), kTypeName);
        }
    }
    const OSErr closeErr = fork.close();
    if (err == noErr) err = closeErr;
    if (err != noErr) LogFailure("The yearly accrued hours of " + FileText(file) + " were not saved", err);
    return err;
}

OSErr HOURSCALCULATORS_ADJUSTHOURSFROMCHECKDELETE(LongInt kind, LongInt hoursTaken, LongInt hoursEarned) {
    if (kind < 1 || kind > kAccruedHoursKinds) return paramErr;
    const OSErr loadErr = HOURSCALCULATORS_LOADHOURSFROMFILE(false, true);
    if (loadErr != noErr) {
        LogFailure("The accrued hours of a deleted check were not given back: the employee's file cannot be opened",
                   loadErr);
        return loadErr;
    }
    CalcHoursRec& rec = HOURSCALCULATORS_HOURSINMEM[kind];
    rec.balance = ClampToLongInt(int64_t(rec.balance) + hoursTaken - hoursEarned);
    return HOURSCALCULATORS_SAVEHOURSTOFILE(false, true);
}

void HOURSCALCULATORS_ADJUSTHOURSNEXTDATE() {}

// ---- Pay entry ------------------------------------------------------------------------------------

void HOURSCALCULATORS_CHECKTHESPECIALHOURS(YTDRecInMemHndl line, Str255& hoursText) {
    if (!line) return;
    const SmallInt slots = GLOBALVARIABLES_G_CUSTOMERVARIANTON ? kAccruedHoursSlots : kAccruedHoursKinds;
    const Str255 typed = hoursText;
    // Hours are typed with up to three decimals; the balances hold two and a
    // third decimal is not compared. A text that is not a number is compared
    // as 0 hours and stores nothing here: the caller refuses it.
    LongInt thousandths = 0;
    utilities::ReadFixedPoint(typed, 3, thousandths);
    const LongInt hours = LongInt(thousandths / 10);
    for (SmallInt slot = 1; slot <= slots; ++slot) {
        if (HOURSCALCULATORS_RETURNYTDINCOMESOURCE(slot) != line) continue;
        const SmallInt kind = slot > kAccruedHoursKinds ? SmallInt(slot - kAccruedHoursKinds) : slot;
        LongInt available = 0;
        if (HOURSCALCULATORS_SPECIALHOURSOK(hours, available, kind)) continue;

        Str255 kindText;
        GetIndString(kindText, kSpecialHoursNamesList, slot);
        Str255 availableText;
        UTILITIES_DOLLARTOSTRING(available, availableText, 2);
        ParamText(FileTableEntry(kFileEmployee), typed, kindText, availableText);
        InitCursor();
        const SmallInt button = NoteAlert(kSpecialHoursAlert, nullptr);
        if (button == kSpecialHoursDropButton) {
            hoursText = Str255(kDropHoursText);
        } else if (button == kSpecialHoursTakeAvailableButton) {
            // A balance below zero leaves no hours to take.
            if (available < 0) UTILITIES_DOLLARTOSTRING(0, availableText, 2);
            hoursText = availableText;
        }
    }
}
