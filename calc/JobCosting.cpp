#include "calc/JobCosting.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"

MenuRef JOBCOSTING_JOBREPORTPOPUP = nullptr;

namespace {

void ResetJobCostingGlobals() { JOBCOSTING_JOBREPORTPOPUP = nullptr; }
const GlobalReset kResetJobCostingGlobals(&ResetJobCostingGlobals);

constexpr const char* kOverrideTypeName = "IncomeOverrideHndl";
constexpr Size kOverrideSize = Size(sizeof(IncomeOverrideRec));
// Folder-table slots of the employee files and of the payroll-item files.
constexpr int kEmployeeFolderSlot = 1;
constexpr int kItemFolderSlot = 18;

// A file by name and folder; an empty name means that there is none.
struct OverrideFile {
    Str255 name;
    LongInt folder = 0;
    bool none() const { return name.empty() || folder == 0; }
};

DefaultBlock* Defaults() { return GLOBALVARIABLES_THEDEFAULTS ? &TheDefaults() : nullptr; }

// The loaded employee's file, by the DefaultBlock's file table.
OverrideFile LoadedEmployeeFile() {
    const DefaultBlock* d = Defaults();
    if (!d) return {};
    return {Str255(d->fileNames[kFileEmployee]), d->fileDirIDs[kFileEmployee]};
}

// A named employee's file: in the folder of the employee files, which the
// loader keeps in GLOBALVARIABLES_MAINVREFNUM (a stationery may lie outside
// the employee folder).
OverrideFile NamedEmployeeFile(const Str255& employee) {
    const LongInt folder =
        GLOBALVARIABLES_MAINVREFNUM != 0 ? GLOBALVARIABLES_MAINVREFNUM : GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot];
    return {employee, folder};
}

OverrideFile ItemFileForReading() { return {Str255(kIncomeSourcesName), GLOBALVARIABLES_ALTVREFS[kItemFolderSlot]}; }

OverrideFile ItemFileForWriting() {
    const DefaultBlock* d = Defaults();
    if (!d) return {};
    return {Str255(d->fileNames[kFileIncomeItems]), GLOBALVARIABLES_ALTVREFS[kItemFolderSlot]};
}

std::string FileText(const OverrideFile& file) { return "\"" + file.name.utf8() + "\""; }

// The stored record of the current resource file, in host order; false when
// it is missing or too short to be one. The resource's own bytes are left as
// they are: a file that was open already keeps its resources untouched.
bool ReadCurrentFile(SmallInt id, const OverrideFile& file, IncomeOverrideRec& out) {
    Handle h = Get1Resource(kIncomeOverrideType, id);
    if (!h) return false;
    if (GetHandleSize(h) < kOverrideSize) {
        LogFailure("The income override " + std::to_string(id) + " of " + FileText(file) +
                       " is damaged (too short); its defaults are used",
                   resNotFound);
        return false;
    }
    Handle copy = NewHandle(kOverrideSize);
    if (!copy) return false;
    std::memcpy(*copy, *h, std::size_t(kOverrideSize));
    PAYROLLVARIABLES_ADJRECORDBIGTOHOST(copy, Str255(kOverrideTypeName));
    std::memcpy(&out, *copy, sizeof out);
    DisposeHandle(copy);
    return true;
}

IncomeOverrideRec ReadOverride(SmallInt id, const OverrideFile& file) {
    IncomeOverrideRec rec = JOBCOSTING_DEFAULTINCOMEOVERRIDE();
    if (id == 0 || file.none()) return rec;
    diskutils::EmployeeResFork fork(file.name, file.folder, fsRdWrShPerm);
    if (!fork.ok()) return rec;
    fork.use();
    IncomeOverrideRec stored{};
    if (ReadCurrentFile(id, file, stored)) rec = stored;
    return rec;
}

// A new id for an override in the current resource file; 0 when none is left.
SmallInt NewOverrideID() {
    // The platform answers from 128 up; any smaller answer is asked again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ResID id = Unique1ID(kIncomeOverrideType);
        if (id >= kFirstIncomeOverrideID) return id;
        if (ResError() != noErr) break;
    }
    return 0;
}

void WriteOverride(SmallInt& id, const OverrideFile& file, const IncomeOverrideRec& rec) {
    if (file.none()) {
        LogFailure("The income override was not written: no file to write it to", fnfErr);
        return;
    }
    diskutils::EmployeeResFork fork(file.name, file.folder, fsRdWrShPerm);
    if (!fork.ok()) {
        const OSErr err = ResError();
        LogFailure("The income override was not written: the resources of " + FileText(file) + " cannot be opened",
                   err != noErr ? err : OSErr(resFNotFound));
        return;
    }
    fork.use();
    const SmallInt target = id != 0 ? id : NewOverrideID();
    if (target == 0) {
        LogFailure("The income override was not written: " + FileText(file) + " has no free id left", addResFailed);
        return;
    }
    Handle h = Get1Resource(kIncomeOverrideType, target);
    if (h && GetHandleSize(h) != kOverrideSize) {
        SetHandleSize(h, kOverrideSize);
        if (MemError() != noErr) {
            LogFailure("The income override " + std::to_string(target) + " of " + FileText(file) + " was not written",
                       MemError());
            return;
        }
    }
    if (!h) {
        h = NewHandle(kOverrideSize);
        if (!h) {
            LogFailure("The income override was not written", memFullErr);
            return;
        }
        AddResource(h, kIncomeOverrideType, target, Str255());
        if (const OSErr err = ResError(); err != noErr) {
            DisposeHandle(h);
            LogFailure("The income override " + std::to_string(target) + " could not be added to " + FileText(file),
                       err);
            return;
        }
    }
    std::memcpy(*h, &rec, sizeof rec);
    PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255(kOverrideTypeName));
    WriteResource(h);
    OSErr err = ResError();
    const OSErr closeErr = fork.close();
    if (err == noErr) err = closeErr;
    if (err != noErr) {
        LogFailure("The income override " + std::to_string(target) + " of " + FileText(file) + " was not written", err);
        return;
    }
    id = target;
}

// ---- Job settings -----------------------------------------------------------------------

LongInt Saturated(int64_t value) {
    if (value > std::numeric_limits<LongInt>::max()) return std::numeric_limits<LongInt>::max();
    if (value < std::numeric_limits<LongInt>::min()) return std::numeric_limits<LongInt>::min();
    return LongInt(value);
}

// The income's rate in cents: 100 × the rate in dollars, truncated toward
// zero. A rate in dollars and cents is held as the nearest binary fraction,
// which for about half of all such rates lies a hair below the typed value
// (15.10 is 15.0999…); a product that falls short of a whole cent by less
// than a millionth of a cent is that cent.
LongInt RateInCents(double dollars) {
    if (std::isnan(dollars)) return 0;
    const long double cents = static_cast<long double>(dollars) * 100.0L;
    if (cents >= static_cast<long double>(std::numeric_limits<LongInt>::max()))
        return std::numeric_limits<LongInt>::max();
    if (cents <= static_cast<long double>(std::numeric_limits<LongInt>::min()))
        return std::numeric_limits<LongInt>::min();
    constexpr long double kCentSnap = 1e-6L;
    const long double whole = std::trunc(std::fabs(cents) + kCentSnap);
    return LongInt(cents < 0 ? -whole : whole);
}

// The rate of one differential (shift 0 for differential 1, kOverrideDiff2Shift
// for differential 2) in cents per hour, from the income's rate r in cents.
// Each choice bit that is set overwrites the one before it; no bit keeps
// `current`. Every product is the exact value truncated toward zero (integer
// arithmetic: percent and amount make whole multiples of 1/100 cent).
LongInt DifferentialRate(LongInt flags, SmallInt shift, LongInt r, LongInt percent, LongInt amount, LongInt current) {
    const auto set = [&](SmallInt bit) { return CARBONSUPPORT_BTST(flags, SmallInt(bit + shift)); };
    const int64_t rate = r;
    int64_t result = current;
    if (set(kOverrideTimesOneHalf)) result = rate * 3 / 2;
    if (set(kOverrideTimesTwo)) result = rate * 2;
    if (set(kOverrideTimesTwoHalf)) result = rate * 5 / 2;
    if (set(kOverrideTimesThree)) result = rate * 3;
    if (set(kOverrideCustom)) {
        if (set(kOverridePercent)) result = rate * percent / 100;
        if (set(kOverridePercentPlus)) result = (rate * percent + int64_t(amount) * 10000) / 100;
        if (set(kOverrideRate)) result = rate;
        if (set(kOverrideRatePlus)) result = rate + int64_t(amount) * 100;
    }
    return Saturated(result);
}

// The first two characters of a text (fewer when it is shorter).
Str255 FirstTwo(std::string_view bytes) { return Str255::fromBytes(bytes.substr(0, 2)); }

// The employee's state-tax deduction whose title begins with the state; the
// last one in the chain wins; nil when none does.
RecInMemHndl StateTaxOf(const Str255& state) {
    RecInMemHndl match = nullptr;
    for (RecInMemHndl d = GLOBALVARIABLES_FIRSTWITHHOLDING; d; d = (**d).next) {
        const LongInt typeWord = (**d).rec.typeWord;
        if (!BITCHECKER_DEDISSTATE(typeWord)) continue;
        const PStr<32> title = (**d).title;
        if (EqualString(FirstTwo(title.bytes()), state, false, false)) match = d;
    }
    return match;
}

}  // namespace

bool jobcosting::ReadOverrideOfCurrentFile(SmallInt id, const Str255& fileName, IncomeOverrideRec& out) {
    return ReadCurrentFile(id, OverrideFile{fileName, 0}, out);
}

IncomeOverrideRec JOBCOSTING_DEFAULTINCOMEOVERRIDE() {
    IncomeOverrideRec rec{};
    rec.overrideFlags = kDefaultOverrideFlags;
    return rec;
}

IncomeOverrideRec JOBCOSTING_RETURNINCOMEOVERRIDE(SmallInt id, bool fromItemFile, const Str255& employee) {
    if (fromItemFile) return ReadOverride(id, ItemFileForReading());
    return ReadOverride(id, employee.empty() ? LoadedEmployeeFile() : NamedEmployeeFile(employee));
}

void JOBCOSTING_UPDATEINCOMEOVERRIDE(SmallInt& id, bool toItemFile, const IncomeOverrideRec& rec) {
    WriteOverride(id, toItemFile ? ItemFileForWriting() : LoadedEmployeeFile(), rec);
}

void JOBCOSTING_CONFIGUREJOBSETTINGS(const Str255& employee) {
    for (RecInMemHndl h = GLOBALVARIABLES_FIRSTINCOME; h; h = (**h).next) {
        const LongInt overrideID = (**h).rec.overrideID;
        if (overrideID == 0) continue;
        // The override is read (which may move memory) before the node is touched.
        const IncomeOverrideRec o = JOBCOSTING_RETURNINCOMEOVERRIDE(SmallInt(overrideID), false, employee);

        if (!o.workState.empty()) {
            if (RecInMemHndl tax = StateTaxOf(FirstTwo(o.workState.bytes()))) (**h).linkedItem = tax;
        }
        (**h).jobId = o.jobId;

        const double rate = (**h).rec.amount;
        const LongInt r = RateInCents(rate);
        const LongInt flags = o.overrideFlags;
        RecInMem& n = **h;
        n.diff1On = !CARBONSUPPORT_BTST(flags, kOverrideDiffOff);
        if (n.diff1On) n.diff1Rate = DifferentialRate(flags, 0, r, o.diff1Percent, o.diff1Amount, n.diff1Rate);
        n.diff2On = !CARBONSUPPORT_BTST(flags, SmallInt(kOverrideDiffOff + kOverrideDiff2Shift));
        if (n.diff2On)
            n.diff2Rate = DifferentialRate(flags, kOverrideDiff2Shift, r, o.diff2Percent, o.diff2Amount, n.diff2Rate);
    }
}
