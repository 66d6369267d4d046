/*
 * Keeps the employees' flex accounts, medical and dependent care. Settings and pending claims are
 * resources of each employee file, while the entries of all employees share one register, told
 * apart by linkId. For a paycheck, FLEXPLAN_LOADUPPENDING works out the reimbursement and
 * FLEXPLAN_CHECKTHEFLEX posts the entries and pays off claims; FLEXPLAN_MAKETHEENTRY pays claims
 * outside that path. FLEXPLAN_OPENFLEXREGISTER_BUILDFLEXREGS recomputes the running balances and
 * the two view files from the register, and CloseOut drops old entries under a snapshot. Many
 * routines report failure through GLOBALVARIABLES_THEERR, which callers clear and read around
 * them.
 */
#include "benefits/FlexPlan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/NewPrefsStorage.h"
#include "benefits/BenefitFiles.h"
#include "company/DiskUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/Snapshot.h"
#include "platform/MacText.h"
#include "storage/PayrollVariables.h"
#include "storage/PostingJournal.h"
#include "ui/Utilities.h"

// The employee file whose settings receive the totals of FLEXPLAN_OPENFLEXREGISTER_BUILDFLEXREGS
// and FLEXPLAN_REBALANCEFLEX. It must name the employee whose entries are being worked on, or
// another employee's balances are overwritten.
PStr<32> FLEXPLAN_CCEFNAME;

namespace {

void ResetFlexGlobals() { FLEXPLAN_CCEFNAME = PStr<32>(); }
const GlobalReset kResetFlexGlobals(&ResetFlexGlobals);

constexpr const char* kSettingsTypeName = "FlexConfigHndl";
constexpr const char* kClaimTypeName = "PendingFlexHndl";
constexpr const char* kEntryTypeName = "FlexPlanRegister";
constexpr const char* kLinkTypeName = "FlexLinkHndl";
constexpr const char* kRowTypeName = "VantrellRegister";
// Records have a fixed size, so an entry's index times this is its byte offset in the register.
constexpr LongInt kEntrySize = LongInt(sizeof(FlexPlanRegister));
constexpr LongInt kRowSize = LongInt(sizeof(VantrellRegister));
constexpr SmallInt kRegistersSlot = 2;
constexpr SmallInt kMessageAlert = 1045;
constexpr SmallInt kMonthNamesList = 130;
constexpr SmallInt kUnmatchedTextsList = 135;
inline constexpr const char* kStationeryName = "Default Stationery";
inline constexpr const char* kMedicalOpeningText = "Med. Opening Balance";
inline constexpr const char* kDependentCareOpeningText = "Dep. Care Opening Balance";

// Shifts an unsigned one, so that bit 31 can be set without signed overflow.
LongInt Bit(int n) { return LongInt(uint32_t(1) << n); }
bool HasBit(LongInt word, int n) { return (uint32_t(word) >> n) & 1u; }
// Holds a 64-bit sum at the LongInt limits instead of letting it wrap: 2147483650 becomes
// 2147483647.
LongInt Clamp(int64_t v) {
    return LongInt(std::clamp<int64_t>(v, std::numeric_limits<LongInt>::min(), std::numeric_limits<LongInt>::max()));
}
// Records failures only, so a later success does not wipe an earlier error from the global.
void NoteError(OSErr err) {
    if (err != noErr) GLOBALVARIABLES_THEERR = err;
}
// The deposit flag decides the sign: 5000 with feDeposit counts as 5000, without it as -5000.
LongInt SignedAmount(LongInt amount, LongInt flags) { return HasBit(flags, feDeposit) ? amount : -amount; }

LongInt RegistersFolder() { return GLOBALVARIABLES_ALTVREFS[kRegistersSlot]; }
FSSpec FolderSpec(const Str255& name) {
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, RegistersFolder(), name, &spec);
    return spec;
}
FSSpec RegisterSpec() { return FolderSpec(Str255(kFlexRegisterName)); }
// Any lookup error counts as not existing.
bool Exists(const FSSpec& spec) {
    FInfo info{};
    return FSpGetFInfo(&spec, &info) == noErr;
}

// ---- Whole runs of records in a data fork ------------------------------------------------

template <typename T>
std::vector<T> ReadRun(SmallInt ref, const char* typeName) {
    std::vector<T> out;
    if (SetFPos(ref, fsFromStart, 0) != noErr) return out;
    for (;;) {
        T rec{};
        LongInt count = LongInt(sizeof rec);
        // A read that fails or comes up short ends the run; the records before it are returned and
        // no error is reported.
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, typeName) != noErr || count != LongInt(sizeof rec)) break;
        out.push_back(rec);
    }
    return out;
}

template <typename T>
OSErr WriteRunAt(SmallInt ref, LongInt offset, typename std::vector<T>::const_iterator from,
                 typename std::vector<T>::const_iterator to, const char* typeName) {
    // Writes through to the end of the range, which is how an insertion moves the later records
    // along: the tail is written again, one record further on.
    OSErr err = SetFPos(ref, fsFromStart, offset);
    for (auto it = from; err == noErr && it != to; ++it) {
        T rec = *it;
        LongInt count = LongInt(sizeof rec);
        err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, typeName);
        if (err == noErr && count != LongInt(sizeof rec)) err = ioErr;
    }
    return err;
}

template <typename T>
OSErr RewriteRun(SmallInt ref, const std::vector<T>& recs, const char* typeName) {
    // The fork is cut to nothing first, so that a shorter run leaves no old records behind it.
    OSErr err = SetEOF(ref, 0);
    if (err == noErr) err = WriteRunAt<T>(ref, 0, recs.begin(), recs.end(), typeName);
    return err;
}

template <typename T>
std::vector<T> ReadFile(const FSSpec& spec, const char* typeName) {
    SmallInt ref = 0;
    // A file that cannot be opened reads the same as one without records.
    if (FSpOpenDF(&spec, fsRdPerm, &ref) != noErr) return {};
    std::vector<T> out = ReadRun<T>(ref, typeName);
    FSClose(ref);
    return out;
}

template <typename T>
OSErr WriteFile(const FSSpec& spec, const std::vector<T>& recs, const char* typeName) {
    SmallInt ref = 0;
    // The file must exist already. The first error is the one returned; a close error counts only
    // when the writing succeeded.
    OSErr err = FSpOpenDF(&spec, fsRdWrPerm, &ref);
    if (err != noErr) return err;
    err = RewriteRun(ref, recs, typeName);
    const OSErr closeErr = FSClose(ref);
    return err != noErr ? err : closeErr;
}

// Where a dated entry goes: after every entry not later than it, never
// before an opening entry.
template <typename T>
std::size_t DatePlace(const std::vector<T>& recs, LongWord date) {
    // Entries dated 0 are passed over, which keeps the opening entries in front. With dates 0, 0,
    // 100, 300 and a new date of 100 the place is 3, so entries of equal date keep the order in
    // which they were posted.
    for (std::size_t i = 0; i < recs.size(); ++i)
        if (recs[i].entryDate != 0 && recs[i].entryDate > date) return i;
    return recs.size();
}

Str255 MonthName(LongWord date) {
    DateTimeRec dt{};
    SecondsToDate(date, &dt);
    Str255 name;
    // Both the month and the index of a string list count from 1, so the month is used as it is.
    GetIndString(name, kMonthNamesList, dt.month);
    return name;
}

LongWord EntryDate() { return GLOBALVARIABLES_USEPP ? GLOBALVARIABLES_TODAYSDATE2 : GLOBALVARIABLES_TODAYSDATE; }
// Direct deposits share the one number kFlexDirectNumber instead of taking the current check
// number.
SmallInt EntryNumber() {
    return GLOBALVARIABLES_DIRECTDEPOSIT ? kFlexDirectNumber : SmallInt(GLOBALVARIABLES_CHECKNUMBER);
}

// Reads the record at the start of the employee file's data fork. The contents of master may be
// used only after noErr.
OSErr ReadMaster(const Str255& fileName, NewRecord& master) {
    FSSpec spec{};
    OSErr err = DISKUTILS_EMPLOYEEFILESPEC(fileName, GLOBALVARIABLES_ALTVREFS[1], &spec);
    if (err != noErr) return err;
    SmallInt ref = 0;
    err = FSpOpenDF(&spec, fsRdPerm, &ref);
    if (err != noErr) return err;
    LongInt count = kNewRecordSize;
    err = PAYROLLVARIABLES_ADJREAD(ref, &count, &master, Str255("NewRecord"));
    FSClose(ref);
    return err;
}

// The link record of an employee, written in the open fork of "Flex Register".
OSErr PutLink(const Str255& fileName, SmallInt linkId, const NewRecord& master) {
    // The stored link is taken as the start, so that its reserved field survives the rewrite.
    // ReadStored looks in the current resource file, so the register's fork has to be the current
    // one here.
    FlexLinkRec link{};
    if (auto stored = benefitfiles::ReadStored<FlexLinkRec>(kFlexLinkType, linkId, kLinkTypeName)) link = *stored;
    else link.reserved = 0;
    link.fileName = PStr<50>(fileName);
    link.employeeName = PStr<50>(master.name);
    link.socialSecurityNumber = PStr<20>(master.ssn);
    return newprefs::PutResource(kFlexLinkType, linkId, "", &link, Size(sizeof link), kLinkTypeName);
}

// The claims a reimbursement or a payment of the account may pay.
bool ClaimOfAccount(const PendingFlexRec& claim, SmallInt account) {
    // Accounts 1 and 2 stand for claim flag bits 0 and 1. The range is tested first because
    // account 0 would ask for a shift by -1. Claims with nothing left to pay are passed over.
    return account >= 1 && account <= 2 && HasBit(claim.claimFlags, account - 1) && claim.claimAmount > 0;
}

}  // namespace

// ---- Files ---------------------------------------------------------------------------------

namespace flexplan {

// One slot with either item chosen is enough; an item number at or below kFlexNoItem counts as not
// chosen.
bool IsSetUp(const FlexConfigRec& s) {
    for (SmallInt i = 0; i < kFlexSlots; ++i)
        if (s.contributionItem[i] > kFlexNoItem || s.reimbursementItem[i] > kFlexNoItem) return true;
    return false;
}

// Writes settings only on success, so the caller's values stand when false comes back.
bool ReadSettings(const Str255& fileName, FlexConfigRec& settings) {
    FSSpec spec{};
    if (DISKUTILS_EMPLOYEEFILESPEC(fileName, GLOBALVARIABLES_ALTVREFS[1], &spec) != noErr) return false;
    diskutils::EmployeeResFork fork(fileName, GLOBALVARIABLES_ALTVREFS[1], fsRdWrShPerm);
    if (!fork.ok()) return false;
    Handle h = Get1Resource(kFlexSettingsType, kFlexResID);
    if (!h) return false;
    // ReadStored would fill a short resource up with zeros, so the size is compared here and a
    // record of any other size is refused.
    const bool usable = GetHandleSize(h) == Size(sizeof(FlexConfigRec));
    ReleaseResource(h);
    if (!usable) return false;
    auto stored = benefitfiles::ReadStored<FlexConfigRec>(kFlexSettingsType, kFlexResID, kSettingsTypeName);
    if (!stored) return false;
    settings = *stored;
    return true;
}

OSErr WriteSettings(const Str255& fileName, const FlexConfigRec& settings) {
    diskutils::EmployeeResFork fork(fileName, GLOBALVARIABLES_ALTVREFS[1], fsRdWrShPerm);
    if (!fork.ok()) return benefitfiles::OpenError({fileName, GLOBALVARIABLES_ALTVREFS[1]});
    OSErr err = newprefs::PutResource(kFlexSettingsType, kFlexResID, "", &settings, Size(sizeof settings),
                                      kSettingsTypeName);
    // Closed by hand rather than left to the end of the scope, so that an error in closing can be
    // returned.
    const OSErr closeErr = fork.close();
    return err != noErr ? err : closeErr;
}

// Relies on claim ids running from 1 to the count without gaps, as WriteClaims leaves them; a
// claim with an id above the count would not be read. Code that removes a claim should therefore
// store the whole list again.
std::vector<PendingFlexRec> ReadClaims(const Str255& fileName) {
    std::vector<PendingFlexRec> claims;
    diskutils::EmployeeResFork fork(fileName, GLOBALVARIABLES_ALTVREFS[1], fsRdWrShPerm);
    if (!fork.ok()) return claims;
    const SmallInt count = Count1Resources(kPendingClaimType);
    for (SmallInt id = 1; id <= count; ++id)
        if (auto c = benefitfiles::ReadStored<PendingFlexRec>(kPendingClaimType, id, kClaimTypeName))
            claims.push_back(*c);
    return claims;
}

// Replaces the whole set: the old claims are removed and the given ones stored under ids 1, 2, 3
// and so on, in list order. An empty list leaves the employee without claims.
OSErr WriteClaims(const Str255& fileName, const std::vector<PendingFlexRec>& claims) {
    diskutils::EmployeeResFork fork(fileName, GLOBALVARIABLES_ALTVREFS[1], fsRdWrShPerm);
    if (!fork.ok()) return benefitfiles::OpenError({fileName, GLOBALVARIABLES_ALTVREFS[1]});
    OSErr err = noErr;
    {
        newprefs::DeferredWrites deferred;
        // Index 1 is asked for each time, because a removal moves the remaining resources down and
        // a rising index would skip some. A failed removal must end the loop, or the same resource
        // would come back again and again.
        while (Handle old = Get1IndResource(kPendingClaimType, 1)) {
            RemoveResource(old);
            if (ResError() != noErr) {
                err = ResError();
                break;
            }
        }
        SmallInt id = 1;
        for (const PendingFlexRec& claim : claims) {
            if (err != noErr) break;
            err = newprefs::PutResource(kPendingClaimType, id++, "", &claim, Size(sizeof claim), kClaimTypeName);
        }
    }
    const OSErr closeErr = fork.close();
    return err != noErr ? err : closeErr;
}

std::vector<FlexPlanRegister> ReadRegister() { return ReadFile<FlexPlanRegister>(RegisterSpec(), kEntryTypeName); }

OSErr WriteRegister(const std::vector<FlexPlanRegister>& entries) {
    return WriteFile(RegisterSpec(), entries, kEntryTypeName);
}

// Changes the list in memory only; WriteRegister stores it.
void InsertByDate(std::vector<FlexPlanRegister>& entries, const FlexPlanRegister& entry) {
    entries.insert(entries.begin() + std::ptrdiff_t(DatePlace(entries, entry.entryDate)), entry);
}

std::vector<Str255> LinkedFiles() {
    std::vector<Str255> names;
    diskutils::EmployeeResFork fork(Str255(kFlexRegisterName), RegistersFolder(), fsRdWrShPerm);
    if (!fork.ok()) return names;
    const SmallInt count = Count1Resources(kFlexLinkType);
    // Link ids need not run from 1 as claim ids do, so the links are walked by index and each one
    // is asked for its id.
    for (SmallInt i = 1; i <= count; ++i) {
        Handle h = Get1IndResource(kFlexLinkType, i);
        if (!h) continue;
        ResID id = 0;
        ResType type = 0;
        Str255 name;
        // The id has to be fetched before the release, after which the handle is no longer valid.
        GetResInfo(h, &id, &type, name);
        ReleaseResource(h);
        if (auto link = benefitfiles::ReadStored<FlexLinkRec>(kFlexLinkType, id, kLinkTypeName))
            names.push_back(Str255(link->fileName));
    }
    return names;
}

// FLEXPLAN_INSERTFLEXBLOCK tells of a failure only through GLOBALVARIABLES_THEERR. The global is
// cleared, read after the call and put back, so the caller gets the error of this insertion alone
// and an earlier one is not lost.
OSErr InsertEntry(SmallInt refNum, const FlexPlanRegister& entry) {
    const OSErr before = GLOBALVARIABLES_THEERR;
    GLOBALVARIABLES_THEERR = noErr;
    FLEXPLAN_INSERTFLEXBLOCK(refNum, entry);
    const OSErr err = GLOBALVARIABLES_THEERR;
    GLOBALVARIABLES_THEERR = before;
    return err;
}

// Creates the register with both forks when there is none. An existing one is left as it is, so
// this can be called before each posting.
OSErr MakeRegister() {
    FSSpec spec = RegisterSpec();
    if (Exists(spec)) return noErr;
    const OSErr err = FSpCreate(&spec, kEmployeeFileCreator, kFlexRegisterFileType, 0);
    if (err != noErr) return err;
    FSpCreateResFile(&spec, kEmployeeFileCreator, kFlexRegisterFileType, 0);
    // FSpCreateResFile returns no result of its own; the Resource Manager holds its error.
    return ResError();
}

}  // namespace flexplan

// ---- The register and its views --------------------------------------------------------------

LongInt FLEXPLAN_INSERTFLEXBLOCK(SmallInt refNum, const FlexPlanRegister& entry) {
    std::vector<FlexPlanRegister> entries = ReadRun<FlexPlanRegister>(refNum, kEntryTypeName);
    const std::size_t at = DatePlace(entries, entry.entryDate);
    entries.insert(entries.begin() + std::ptrdiff_t(at), entry);
    const LongInt offset = LongInt(at) * kEntrySize;
    // Only the entries from the new one on are written, which also lengthens the file by one
    // record. Inserting at index 3 of 10 entries writes 8 records from offset 3 * kEntrySize. That
    // offset is returned even when the write fails; the error goes to the global.
    NoteError(WriteRunAt<FlexPlanRegister>(refNum, offset, entries.begin() + std::ptrdiff_t(at), entries.end(),
                                           kEntryTypeName));
    return offset;
}

// An opening entry of either account is enough, since FLEXPLAN_PUTINOPENING adds both together.
bool FLEXPLAN_CHECKFOROPENING(SmallInt linkId) {
    for (const FlexPlanRegister& e : flexplan::ReadRegister())
        if (e.linkId == linkId && HasBit(e.entryFlags, feOpening)) return true;
    return false;
}

// Does not look for opening entries that are there already, so FLEXPLAN_CHECKFOROPENING has to be
// asked first; a second call would add a second pair.
void FLEXPLAN_PUTINOPENING(SmallInt linkId) {
    if (flexplan::MakeRegister() != noErr) return;
    std::vector<FlexPlanRegister> entries = flexplan::ReadRegister();
    for (SmallInt account : {kFlexMedical, kFlexDependentCare}) {
        FlexPlanRegister e{};
        e.linkId = linkId;
        e.account = account;
        e.entryFlags = Bit(feDeposit) | Bit(feOpening);
        e.description = PStr<32>(account == kFlexMedical ? kMedicalOpeningText : kDependentCareOpeningText);
        // Opening entries go to the very front with date 0. DatePlace then keeps dated entries
        // behind them, and CloseOut counts on finding them there.
        entries.insert(entries.begin(), e);
    }
    NoteError(WriteFile(RegisterSpec(), entries, kEntryTypeName));
}

OSErr FLEXPLAN_ADDFLEXLINK(const Str255& fileName, SmallInt linkId) {
    NewRecord master{};
    // The master is read before the register is made, so an employee file that cannot be read does
    // not leave a new register behind.
    OSErr err = ReadMaster(fileName, master);
    if (err == noErr) err = flexplan::MakeRegister();
    if (err != noErr) return err;
    diskutils::EmployeeResFork fork(Str255(kFlexRegisterName), RegistersFolder(), fsRdWrShPerm);
    // When the fork does not open, reopenWithNewMap() gets one try before the error is returned.
    if (!fork.ok() && !fork.reopenWithNewMap()) return benefitfiles::OpenError({Str255(kFlexRegisterName), RegistersFolder()});
    err = PutLink(fileName, linkId, master);
    const OSErr closeErr = fork.close();
    return err != noErr ? err : closeErr;
}

// Recomputes one employee's running balances in register order, makes both view files anew and
// stores the totals in the settings of FLEXPLAN_CCEFNAME. The register itself is rewritten only
// when a balance in it was out of date.
OSErr FLEXPLAN_OPENFLEXREGISTER_BUILDFLEXREGS(SmallInt linkId) {
    const FSSpec views[2] = {FolderSpec(Str255(kMedicalViewName)), FolderSpec(Str255(kDependentCareViewName))};
    std::vector<VantrellRegister> rows[2];
    std::vector<FlexPlanRegister> entries = flexplan::ReadRegister();
    int64_t totals[2] = {0, 0};
    bool changed = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        FlexPlanRegister& e = entries[i];
        if (e.linkId != linkId || (e.account != kFlexMedical && e.account != kFlexDependentCare)) continue;
        const int v = e.account == kFlexMedical ? 0 : 1;
        // The totals run in 64 bits and are held to range only when stored. A deposit of 10000
        // followed by a payment of 2500 gives balances of 10000 and 7500.
        totals[v] += SignedAmount(e.amount, e.entryFlags);
        const LongInt balance = Clamp(totals[v]);
        if (e.balance != balance) changed = true;
        e.balance = balance;
        VantrellRegister row{};
        row.checkNumber = e.checkNumber;
        row.entryDate = e.entryDate;
        row.amount = e.amount;
        row.entryFlags = e.entryFlags;
        row.balance = balance;
        // Leads from the view row back to its register entry. The index counts the entries of all
        // employees, and it no longer fits once an entry is inserted ahead of this one, so the
        // views have to be built again after a posting.
        row.sourceOffset = LongInt(i) * kEntrySize;
        row.description = PStr<40>(e.description);
        rows[v].push_back(row);
    }
    OSErr err = noErr;
    if (changed) err = WriteFile(RegisterSpec(), entries, kEntryTypeName);
    for (int v = 0; v < 2 && err == noErr; ++v) {
        FSSpec spec = views[v];
        // The result is ignored because the view need not exist yet; a file that could not be
        // removed makes the creation below fail.
        FSpDelete(&spec);
        err = FSpCreate(&spec, kEmployeeFileCreator, kFlexViewFileType, 0);
        if (err == noErr) err = WriteFile(spec, rows[v], kRowTypeName);
    }
    FlexConfigRec settings{};
    // Settings that cannot be read are no error: the views stand, and only the storing of the
    // balances is left out.
    if (err == noErr && flexplan::ReadSettings(Str255(FLEXPLAN_CCEFNAME), settings)) {
        settings.balance[0] = Clamp(totals[0]);
        settings.balance[1] = Clamp(totals[1]);
        err = flexplan::WriteSettings(Str255(FLEXPLAN_CCEFNAME), settings);
    }
    NoteError(err);
    return err;
}

// Recomputes the balances of one view file in row order and stores the final total in the
// settings. The register is not touched.
OSErr FLEXPLAN_REBALANCEFLEX(const Str255& viewName) {
    const FSSpec spec = FolderSpec(viewName);
    std::vector<VantrellRegister> rows = ReadFile<VantrellRegister>(spec, kRowTypeName);
    int64_t total = 0;
    for (VantrellRegister& row : rows) {
        total += SignedAmount(row.amount, row.entryFlags);
        row.balance = Clamp(total);
    }
    OSErr err = WriteFile(spec, rows, kRowTypeName);
    FlexConfigRec settings{};
    if (err == noErr && flexplan::ReadSettings(Str255(FLEXPLAN_CCEFNAME), settings)) {
        // Any name other than the medical view's is taken as the dependent care view.
        settings.balance[viewName == Str255(kMedicalViewName) ? 0 : 1] = Clamp(total);
        err = flexplan::WriteSettings(Str255(FLEXPLAN_CCEFNAME), settings);
    }
    NoteError(err);
    return err;
}

// The balances of the rows that follow are not adjusted here; FLEXPLAN_REBALANCEFLEX does that.
void FLEXPLAN_INSERTLIABBLOCK(SmallInt refNum, const VantrellRegister& row) {
    // A row without an amount would change no balance, so it is dropped.
    if (row.amount == 0) return;
    std::vector<VantrellRegister> rows = ReadRun<VantrellRegister>(refNum, kRowTypeName);
    const std::size_t at = DatePlace(rows, row.entryDate);
    rows.insert(rows.begin() + std::ptrdiff_t(at), row);
    NoteError(WriteRunAt<VantrellRegister>(refNum, LongInt(at) * kRowSize, rows.begin() + std::ptrdiff_t(at),
                                           rows.end(), kRowTypeName));
}

// ---- The paycheck ----------------------------------------------------------------------------

void FLEXPLAN_LOADUPPENDING(const Str255& fileName) {
    if (EqualString(fileName, Str255(kStationeryName), false, false)) return;
    FlexConfigRec settings{};
    if (!flexplan::ReadSettings(fileName, settings)) return;
    int64_t pending[2] = {0, 0};
    for (const PendingFlexRec& claim : flexplan::ReadClaims(fileName))
        for (SmallInt account : {kFlexMedical, kFlexDependentCare})
            if (ClaimOfAccount(claim, account)) pending[account - 1] += claim.claimAmount;
    int64_t available[2] = {settings.balance[0], settings.balance[1]};
    // Contributions withheld on this very check count as available, so they can pay claims at
    // once. Balances are in cents and entryValue is not, hence the factor of 100.
    for (RecInMemHndl h = GLOBALVARIABLES_FIRSTWITHHOLDING; h; h = (**h).next) {
        const LongInt cents = UTILITIES_ROUND((**h).entryValue * 100.0);
        for (int a = 0; a < 2; ++a)
            if ((**h).rec.itemIndex == settings.contributionItem[a]) available[a] += cents;
    }
    int64_t payable[2];
    // Pays the lesser of the claims and the money at hand, never below 0. Claims of 30000, a
    // balance of 20000 and a contribution of 5000 give 25000, which goes on the income line as
    // 250.00.
    for (int a = 0; a < 2; ++a) payable[a] = std::max<int64_t>(0, std::min(pending[a], available[a]));
    for (RecInMemHndl h = GLOBALVARIABLES_FIRSTINCOME; h; h = (**h).next) {
        if ((**h).rec.kind != kItemIncome) continue;
        // The value is replaced even when nothing is payable, so an earlier figure on the line
        // drops to 0.
        for (int a = 0; a < 2; ++a)
            if ((**h).rec.itemIndex == settings.reimbursementItem[a]) (**h).entryValue = double(payable[a]) / 100.0;
    }
}

// Pays the current employee's claims of one account in stored order, posting one register entry
// for each payment. True means that claims took up the whole amount; otherwise amount comes back
// as the rest, which the caller has to post. refNum is the open data fork of the register.
bool FLEXPLAN_UPDATEFLEXREG(SmallInt refNum, SmallInt account, SmallInt linkId, LongInt& amount, LongInt& oldBalance) {
    (void)oldBalance;
    const Str255 employee(GLOBALVARIABLES_G_CURRENTFILENAME);
    std::vector<PendingFlexRec> claims = flexplan::ReadClaims(employee);
    bool changed = false;
    bool all = false;
    // The index moves on only past claims that do not qualify. A claim paid in full is erased,
    // which brings the next one to the same index.
    for (std::size_t i = 0; i < claims.size() && amount > 0;) {
        PendingFlexRec& claim = claims[i];
        if (!ClaimOfAccount(claim, account)) {
            ++i;
            continue;
        }
        // With 10000 to pay and claims of 6000 and 7000, the first is paid in full and removed;
        // the second gets the remaining 4000 and stays pending with 3000.
        const bool full = claim.claimAmount <= amount;
        const LongInt before = amount;
        LongInt paid = 0;
        if (full) {
            paid = claim.claimAmount;
        } else {
            claim.claimFlags |= Bit(pcPartlyPaid);
            paid = amount;
            claim.claimAmount -= amount;
        }
        FlexPlanRegister e{};
        e.checkNumber = EntryNumber();
        e.linkId = linkId;
        e.entryDate = EntryDate();
        e.account = account;
        e.amount = paid;
        e.description = claim.claimText;
        // A claim now paid off still gives a partly paid entry if an earlier payment had taken
        // some of it, because the flag stays on the claim.
        e.entryFlags = HasBit(claim.claimFlags, pcPartlyPaid) ? Bit(fePartlyPaid) : 0;
        // Not a running balance: a full payment notes the amount at hand before it, a partial one
        // 0. FLEXPLAN_OPENFLEXREGISTER_BUILDFLEXREGS puts the real balance here when it rebuilds
        // the views.
        e.balance = full ? before : 0;
        FLEXPLAN_INSERTFLEXBLOCK(refNum, e);
        amount -= paid;
        if (amount == 0) all = true;
        changed = true;
        if (full) {
            claims.erase(claims.begin() + std::ptrdiff_t(i));
        } else {
            break;
        }
    }
    // Stored once, after all payments. A failure reaches FLEXPLAN_CHECKTHEFLEX through the global
    // error, as those of the insertions do.
    if (changed) NoteError(flexplan::WriteClaims(employee, claims));
    return all;
}

// Posts the flex side of the current check: the link record first, then contributions, then
// reimbursements, and the new balances last. An employee without flex settings gives noErr and no
// entries.
OSErr FLEXPLAN_CHECKTHEFLEX() {
    const Str255 employee(GLOBALVARIABLES_G_CURRENTFILENAME);
    // A setting of the wrong size is not usable: the check is posted without
    // flex entries, and the setting stays for the person to look at.
    {
        diskutils::EmployeeResFork fork(employee, GLOBALVARIABLES_ALTVREFS[1], fsRdWrShPerm);
        if (!fork.ok()) return noErr;
        Handle h = Get1Resource(kFlexSettingsType, kFlexResID);
        if (!h) return noErr;
        const Size size = GetHandleSize(h);
        ReleaseResource(h);
        if (size != Size(sizeof(FlexConfigRec))) {
            // Closed before the alert, so the employee file is not held open while the alert waits
            // for an answer.
            fork.close();
            LogFailure("The flex settings of " + benefitfiles::FileText(employee) + " are " + std::to_string(size) +
                           " bytes long and were left out of the posting",
                       paramErr);
            ParamText(Str255("The Flex account for the file \"" + employee.utf8() +
                             "\" is not valid and was left out of this check.  Please check the Cafeteria Plan "
                             "section to reset the employee."),
                      Str255(), Str255(), Str255());
            CautionAlert(kMessageAlert, nullptr);
            return noErr;
        }
    }
    FlexConfigRec settings{};
    if (!flexplan::ReadSettings(employee, settings)) return noErr;

    OSErr err = flexplan::MakeRegister();
    if (err != noErr) return err;
    const LongWord date = EntryDate();
    const SmallInt number = EntryNumber();
    // The link record.
    {
        diskutils::EmployeeResFork fork(Str255(kFlexRegisterName), RegistersFolder(), fsRdWrShPerm);
        if (!fork.ok() && !fork.reopenWithNewMap())
            return benefitfiles::OpenError({Str255(kFlexRegisterName), RegistersFolder()});
        // The link is written again with each check, so a changed employee name reaches the
        // register. Without a main block this step is left out and the entries are still posted.
        if (GLOBALVARIABLES_MAINBLOCK)
            err = PutLink(employee, settings.linkId, **TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK));
        const OSErr closeErr = fork.close();
        if (err == noErr) err = closeErr;
        if (err != noErr) return err;
    }

    const FSSpec spec = RegisterSpec();
    SmallInt ref = 0;
    err = FSpOpenDF(&spec, fsRdWrPerm, &ref);
    if (err != noErr) return err;
    // The insertions below report only through the global error. It is cleared here, read once
    // after both passes and then put back, so an error from before the check is not taken for one
    // of the posting.
    const OSErr before = GLOBALVARIABLES_THEERR;
    GLOBALVARIABLES_THEERR = noErr;
    const std::string month = MonthName(date).utf8();
    // Contributions go first, so the money withheld on this check is in the balance before
    // reimbursements come out of it. As entries of equal date keep their posting order, the
    // register shows them in that order too.
    for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line; line = (**line).next) {
        const YTDRecord r = (**line).rec;
        if (r.kind != ytdDeduction) continue;
        for (SmallInt s = 0; s < kFlexSlots; ++s) {
            if (settings.contributionItem[s] != r.item) continue;
            // Widened before the addition, so the sum cannot overflow before Clamp sees it.
            settings.balance[s] = Clamp(int64_t(settings.balance[s]) + r.amount);
            FlexPlanRegister e{};
            e.checkNumber = number;
            e.linkId = settings.linkId;
            e.entryDate = date;
            e.amount = r.amount;
            // Slots count from 0, accounts from 1.
            e.account = s + 1;
            e.entryFlags = Bit(feDeposit);
            e.balance = settings.balance[s];
            e.description = PStr<32>(month + " contribution");
            FLEXPLAN_INSERTFLEXBLOCK(ref, e);
        }
    }
    for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line; line = (**line).next) {
        const YTDRecord r = (**line).rec;
        if (r.kind != ytdIncome) continue;
        for (SmallInt s = 0; s < kFlexSlots; ++s) {
            if (settings.reimbursementItem[s] != r.item) continue;
            settings.balance[s] = Clamp(int64_t(settings.balance[s]) - r.amount);
            LongInt left = r.amount;
            LongInt old = settings.balance[s];
            // Pending claims are paid first, and what they leave is posted as one entry with a
            // text from the unmatched list. A reimbursement of 10000 against claims of 8000 posts
            // the 8000 claim by claim and the other 2000 here.
            if (!FLEXPLAN_UPDATEFLEXREG(ref, SmallInt(s + 1), settings.linkId, left, old) && left != 0) {
                FlexPlanRegister e{};
                e.checkNumber = number;
                e.linkId = settings.linkId;
                e.entryDate = date;
                e.amount = left;
                e.account = s + 1;
                e.entryFlags = 0;
                e.balance = settings.balance[s];
                Str255 text;
                GetIndString(text, kUnmatchedTextsList, SmallInt(s + 1));
                e.description = PStr<32>(text);
                FLEXPLAN_INSERTFLEXBLOCK(ref, e);
            }
        }
    }
    err = GLOBALVARIABLES_THEERR;
    GLOBALVARIABLES_THEERR = before;
    const OSErr closeErr = FSClose(ref);
    if (err == noErr) err = closeErr;
    // The balances are stored only after the register was written and closed without error, so a
    // failed posting leaves the stored settings as they were.
    if (err == noErr) err = flexplan::WriteSettings(employee, settings);
    if (err != noErr) {
        NoteError(err);
        LogFailure("The flex entries of a check were not posted for " + benefitfiles::FileText(employee), err);
    }
    return err;
}

// ---- Claim payment -----------------------------------------------------------------------------

LongInt FLEXPLAN_RETRIEVEPENDING(const Str255& fileName, SmallInt account) {
    // The sum is also 0 when the employee file cannot be opened, since ReadClaims then returns no
    // claims.
    int64_t sum = 0;
    for (const PendingFlexRec& claim : flexplan::ReadClaims(fileName))
        if (ClaimOfAccount(claim, account)) sum += claim.claimAmount;
    return Clamp(sum);
}

// Takes amount off the claims of one account in stored order. It posts nothing, because
// FLEXPLAN_MAKETHEENTRY has put the payment in the register as a single entry. Any part of amount
// beyond the claims has no effect.
OSErr FLEXPLAN_KILLPENDING(const Str255& fileName, SmallInt account, LongInt amount) {
    std::vector<PendingFlexRec> claims = flexplan::ReadClaims(fileName);
    std::vector<PendingFlexRec> kept;
    int64_t remaining = amount;
    for (PendingFlexRec claim : claims) {
        if (!ClaimOfAccount(claim, account) || remaining < 1) {
            kept.push_back(claim);
            continue;
        }
        // Claims of 6000 and 7000 with 10000 to take: 10000 - 6000 leaves 4000 and drops the
        // first; 4000 - 7000 gives -3000, so the second is kept with 3000 open.
        remaining -= claim.claimAmount;
        if (remaining < 0) {
            claim.claimFlags |= Bit(pcPartlyPaid);
            claim.claimAmount = Clamp(-remaining);
            remaining = 0;
            kept.push_back(claim);
        }
    }
    // The loop worked on copies, so claims still holds the stored state to compare with. The sizes
    // must match first, as the comparison walks both lists together. When nothing changed, the
    // employee file is not written.
    if (kept.size() == claims.size() && std::equal(kept.begin(), kept.end(), claims.begin(), [](auto& a, auto& b) {
            return std::memcmp(&a, &b, sizeof a) == 0;
        }))
        return noErr;
    return flexplan::WriteClaims(fileName, kept);
}

// Posts one claim payment with the date and number given by the caller, where
// FLEXPLAN_CHECKTHEFLEX takes them from the current check. Each step runs only if the one before
// it succeeded.
OSErr FLEXPLAN_MAKETHEENTRY(const Str255& fileName, const Str255& memo, SmallInt account, LongInt amount,
                            LongWord date, LongInt number) {
    FlexConfigRec settings{};
    if (!flexplan::ReadSettings(fileName, settings) || account < 1 || account > 2) return paramErr;
    // Nothing limits the payment to the balance, which may fall below zero here.
    settings.balance[account - 1] = Clamp(int64_t(settings.balance[account - 1]) - amount);
    OSErr err = flexplan::WriteSettings(fileName, settings);
    if (err == noErr) err = flexplan::MakeRegister();
    if (err == noErr) {
        FlexPlanRegister e{};
        e.checkNumber = SmallInt(number);
        e.linkId = settings.linkId;
        e.entryDate = date;
        e.amount = amount;
        e.account = account;
        e.entryFlags = Bit(feClaimPaid);
        e.balance = settings.balance[account - 1];
        e.description = PStr<32>(memo);
        const FSSpec spec = RegisterSpec();
        SmallInt ref = 0;
        err = FSpOpenDF(&spec, fsRdWrPerm, &ref);
        if (err == noErr) {
            err = flexplan::InsertEntry(ref, e);
            const OSErr closeErr = FSClose(ref);
            if (err == noErr) err = closeErr;
        }
    }
    // Claims are reduced only once the payment is in the register, so a failed posting leaves them
    // pending.
    if (err == noErr) err = FLEXPLAN_KILLPENDING(fileName, account, amount);
    NoteError(err);
    return err;
}

// ---- Close-out ------------------------------------------------------------------------------------

bool FLEXPLAN_DONTDELETE(const FlexPlanRegister& entry, LongWord cutoff) {
    // Opening entries are dated 0 and would fall before any cutoff, so their flag decides.
    if (HasBit(entry.entryFlags, feOpening)) return true;
    DateTimeRec day{};
    SecondsToDate(cutoff, &day);
    // Going back to midnight keeps the whole cutoff day: with a cutoff of 3 p.m., an entry from 9
    // a.m. of that day stays.
    day.hour = day.minute = day.second = 0;
    unsigned long start = 0;
    DateToSeconds(&day, &start);
    return entry.entryDate >= LongWord(start);
}

// Adds to the balances already in settings, so the caller must set them to 0 beforehand. Only the
// record in memory changes; storing it is left to the caller.
void FLEXPLAN_REBALANCEAFTERDELETE(FlexConfigRec& settings, const Str255& fileName) {
    (void)fileName;
    for (const FlexPlanRegister& e : flexplan::ReadRegister()) {
        if (e.linkId != settings.linkId || e.account < 1 || e.account > kFlexSlots) continue;
        settings.balance[e.account - 1] =
            Clamp(int64_t(settings.balance[e.account - 1]) + SignedAmount(e.amount, e.entryFlags));
    }
}

namespace flexplan {

// Removes register entries and sets the balances of each employee to the sum of what stays. With
// beforeDate, the entries before the cutoff day go; without it, only opening entries stay. The
// files to be written are put in a snapshot first, so that a failure part way can put them back.
OSErr CloseOut(const std::vector<Str255>& employees, bool beforeDate, LongWord cutoff) {
    // Every employee named, and every one with a link record.
    std::vector<Str255> names;
    auto add = [&](const Str255& name) {
        // Compared without regard to case or accents, so an employee who is both named and linked
        // is handled once.
        for (const Str255& n : names)
            if (EqualString(n, name, false, false)) return;
        names.push_back(name);
    };
    for (const Str255& n : employees) add(n);
    for (const Str255& n : LinkedFiles()) add(n);

    platform::FileSnapshot snapshot;
    snapshot.addFolder(RegistersFolder());
    for (const Str255& n : names) {
        FSSpec spec{};
        // An employee whose file cannot be found is left out of the snapshot; ReadSettings makes
        // the same lookup below and passes over him too.
        if (DISKUTILS_EMPLOYEEFILESPEC(n, GLOBALVARIABLES_ALTVREFS[1], &spec) == noErr) snapshot.add(spec);
    }
    std::string whyNot;
    // Has to come before the first write, so that a refusal ends the close-out with the register
    // and settings as they were.
    if (!postingjournal::Begin(snapshot, "closing out the flex register", kFlexRegisterName, whyNot)) {
        LogFailure("The flex register was not closed out: " + whyNot, ioErr);
        return ioErr;
    }

    // Compared again after the last write, so that a disk failure which no return value showed
    // still counts as an error.
    const long failuresBefore = platform::DiskFailures();
    std::vector<FlexPlanRegister> kept;
    const std::vector<FlexPlanRegister> entries = ReadRegister();
    for (const FlexPlanRegister& e : entries) {
        if (beforeDate) {
            if (FLEXPLAN_DONTDELETE(e, cutoff)) kept.push_back(e);
        } else {
            // Opening entries stand at the front of the register, so the first entry of another
            // kind ends the search.
            if (!HasBit(e.entryFlags, feOpening)) break;
            kept.push_back(e);
        }
    }
    OSErr err = noErr;
    const FSSpec spec = RegisterSpec();
    // Without a register file there is nothing to rewrite, but the balances below are still set,
    // to 0.
    if (Exists(spec)) err = WriteFile(spec, kept, kEntryTypeName);
    for (const Str255& n : names) {
        if (err != noErr) break;
        FlexConfigRec settings{};
        if (!ReadSettings(n, settings)) continue;
        std::fill(std::begin(settings.balance), std::end(settings.balance), 0);
        // Summed over the entries that stay, whatever the stored balance was: deposits of 10000
        // and 500 and a payment of 4000 give 6500.
        for (const FlexPlanRegister& e : kept) {
            if (e.linkId != settings.linkId || e.account < 1 || e.account > kFlexSlots) continue;
            settings.balance[e.account - 1] =
                Clamp(int64_t(settings.balance[e.account - 1]) + SignedAmount(e.amount, e.entryFlags));
        }
        err = WriteSettings(n, settings);
    }
    if (err == noErr && platform::DiskFailures() != failuresBefore) err = ioErr;
    // Asked only when all the writes succeeded; a failure of the commit itself also leads to the
    // restore below.
    if (err == noErr) err = snapshot.commitErr();
    if (err != noErr) {
        const OSErr restored = snapshot.restore();
        if (restored != noErr) LogFailure("The close-out could not put every file back", restored);
        // The error that stopped the close-out is the one noted and returned, even when the
        // restore fails as well.
        NoteError(err);
        LogFailure("The flex register was not closed out", err);
    }
    return err;
}

}  // namespace flexplan
