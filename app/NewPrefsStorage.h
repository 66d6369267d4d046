// The storage of the preferences (the preferences module): the accounting-link
// settings ('Xpfs' 128 to 135 of "Pay Defaults"), the time-card rules and the
// writer of the defaults (the company-file side, the supplemental preferences
// and the DefaultBlock) at quit and on the preferences dialog's OK. The
// supplemental preferences are read by MAINLOOPS_LOADSUPPLPREFS (app/MainLoops.h).
#pragma once

#include <cstddef>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/NewPrefs.h"
#include "platform/MacTypes.h"
#include "platform/Memory.h"

#pragma pack(push, 2)
// 'TcDf' 128 (type name "TimeCardHndl"): the time-card rules.
struct TimeCardRec {
    LongInt flags;         // 0: bit 24-30 the first day of the week (one set), …
    LongInt regularLimit;  // 4: thousandths of an hour
    LongInt overtimeBand;  // 8: thousandths of an hour
};
// 'TcDf' 129 (type name "TCDateHndl"): the dates of the time cards taken into the pay run.
struct TCDateRec {
    SmallInt kind;     // 0: kind of frame
    SmallInt choice;   // 2
    SmallInt month;    // 4
    SmallInt quarter;  // 6
    LongWord date8;    // 8
    LongWord date12;   // 12
    LongWord date16;   // 16
};
#pragma pack(pop)
static_assert(sizeof(TimeCardRec) == 12, "TimeCardRec is stored as 12 bytes");
static_assert(sizeof(TCDateRec) == 20, "TCDateRec is stored as 20 bytes");

// The link target of the accounting links (memory only).
struct LinkTargetRec {
    LongInt folderRef = 0;  // folder reference, set by the link set-up; not stored
    LongInt dirID = 0;     // 'Xpfs' 131
    PStr<63> name;         // 'Xpfs' 130
};

// The time-card rules: a handle to one TimeCardRec, host order (nil before start-up).
extern Handle NEWPREFS_TCDEFAULTS;
// The accounting-link settings ('Xpfs' 128 to 134).
extern bool NEWPREFS_AUTOLINK;
extern bool NEWPREFS_QUICKLINK;
extern bool NEWPREFS_QUICKCALC;
extern bool NEWPREFS_SAVEHOURS;
extern SmallInt NEWPREFS_LINKTO;
extern LinkTargetRec NEWPREFS_LINKTOACCOUNT;
extern PStr<32> NEWPREFS_LINKUSING;
extern LongInt NEWPREFS_REPORTORDER;
// The time-card frame of the pay run ('TcDf' 129). It belongs to the
// time-card module and is kept here until that module exists.
extern TCDateRec TCUTILS_GLOBALTCTIMEFRAME;

// The hours of an additional holiday in built and upgraded holiday settings.
constexpr LongInt kDefaultExtraHolidayHours = 8;
// The year field of built and upgraded holiday settings.
constexpr LongInt kHolidayBaseYear = 2005;
// The time-card rules of a new installation.
constexpr LongInt kDefaultTimeCardFlags = LongInt(1) << 24;
constexpr LongInt kDefaultRegularLimit = 40000;
constexpr LongInt kDefaultOvertimeBand = 10000;
// 'STR#' 690: the creator of the automatic export file, item NEWPREFS_LINKTO.
constexpr SmallInt kLinkCreatorsList = 690;

// read: loads 'Xpfs' 128 to 134 into the link settings and prepares this
// run's automatic export file (the result is then noErr); otherwise stores
// them (and 'Xpfs' 135) and removes an automatic export file that stayed
// empty: the result is the first failure of the store (also written to the
// diagnostic log), or noErr. second has no effect.
OSErr NewPrefsIO(bool read, bool second);
// Writes the company-file side (when a company is loaded), the supplemental
// preferences (when they were loaded in this run) and the DefaultBlock, then
// converts the folder ids of the DefaultBlock back (MAINLOOPS_CONVERTIDSBACK).
// dispose (quit) also frees GLOBALVARIABLES_CURRENTCOMPANY and hands the
// time-card rules' handle to the file; otherwise both stay usable.
// Every part that could not be written (a "Pay Defaults" whose resource fork
// or companion is damaged, a failed write) goes to the diagnostic log and the
// others are still written; the result is the first failure, or noErr. A
// fork that cannot be read is left exactly as it is.
OSErr WriteDefaults(bool dispose);

namespace newprefs {
// The company-file side of WriteDefaults alone (the company's record and its
// identity, 'CmpI' 128), as the Company tab's Save writes it: the first
// failure, or noErr.
OSErr WriteCompanyFile();
// Opens the resource fork of "Pay Defaults" (shared read and write; in the
// folder GLOBALVARIABLES_SYSDRIVE / GLOBALVARIABLES_PDVREFNUM) and makes it
// the current resource file for the life of the object; then closes it
// (unless it was open before) and makes the previous file current again.
class PayDefaultsFork {
public:
    PayDefaultsFork();
    ~PayDefaultsFork();
    PayDefaultsFork(const PayDefaultsFork&) = delete;
    PayDefaultsFork& operator=(const PayDefaultsFork&) = delete;
    bool ok() const { return ref_ != -1; }
    SmallInt refNum() const { return ref_; }
    // Why it could not be opened (noErr when it was, or when there is no
    // defaults folder to hold the file).
    OSErr openError() const { return openErr_; }
    // Closes it now (and writes its changes); the result of that write.
    OSErr close();

private:
    SmallInt ref_ = -1;
    OSErr openErr_ = noErr;
    SmallInt previous_ = 0;
    std::vector<SmallInt> openBefore_;
};
// Opens the resource fork of the loaded company's file (the defaults'
// company file name, folder-table slot 0; shared read and write) and makes it
// the current resource file for the life of the object; then closes it
// (unless it was open before) and makes the previous file current again.
// Not opened when no defaults are loaded.
class CompanyFork {
public:
    CompanyFork();
    ~CompanyFork();
    CompanyFork(const CompanyFork&) = delete;
    CompanyFork& operator=(const CompanyFork&) = delete;
    bool ok() const { return ref_ > 0; }
    // Closes it now (and writes its changes); the result of that write.
    OSErr close();

private:
    SmallInt ref_ = -1;
    SmallInt previous_ = 0;
    std::vector<SmallInt> openBefore_;
};
// Replaces or adds the resource (type, id) of the current resource file with
// size bytes of data (host order), converted to stored order under typeName,
// and writes it (unless writes are deferred); name is given to a resource that
// is added. A resource that cannot be allocated is skipped (the result says so).
OSErr PutResource(ResType type, ResID id, const char* name, const void* data, Size size, const char* typeName);
// While one lives, PutResource and the password resource's writer change the
// resources in memory only, and each fork is written once, when it is closed:
// a save that fails at any point leaves the file as it was.
class DeferredWrites {
public:
    DeferredWrites();
    ~DeferredWrites();
    DeferredWrites(const DeferredWrites&) = delete;
    DeferredWrites& operator=(const DeferredWrites&) = delete;
};
bool WritesDeferred();

// The automatic export file's length when it was made (0 for the IIF form).
LongInt ExportFileStartLength();
// Whether the supplemental preferences were loaded in this run.
bool SupplementalPrefsLoaded();
void SetSupplementalPrefsLoaded(bool loaded);
// A new 12-byte handle with the time-card rules of a new installation.
Handle NewDefaultTimeCardRules();

// The settings every login shares that a login's own work changes beside the
// preferences (the Process Payroll tab's Quick Calculation box, the employee
// list chosen in the list pop-up, the check dates' choice of the pay
// period's ending date): taken after the login. A login that may
// not change the program's settings (Door::ProgramSettings) keeps what it
// chooses for its own run; the settings are written as they were taken.
void KeepSharedSettings();
}  // namespace newprefs
