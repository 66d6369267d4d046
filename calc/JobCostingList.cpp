// The job list: the 'Jobs' and 'dJbs' resources of the company file, the
// in-memory list with its alphabetical numbering, the job menus, the look-ups
// by id, title and menu item, the test whether a job may be deleted, and the
// storage side of the job list editor (saving the list, deleting a job).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "calc/JobCosting.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "company/NewTypes.h"
#include "items/V11VEAssistant.h"
#include "payrun/QueueUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

JobListHndl JOBCOSTING_FIRSTJOB = nullptr;

namespace {

void ResetJobListGlobals() { JOBCOSTING_FIRSTJOB = nullptr; }
const GlobalReset kResetJobListGlobals(&ResetJobListGlobals);

constexpr const char* kJobInfoTypeName = "JobInfoHndl";
constexpr Size kJobInfoSize = Size(sizeof(JobInfoRec));
constexpr int kCompanyFolderSlot = 0;
constexpr int kEmployeeFolderSlot = 1;
constexpr int kItemFolderSlot = 18;

Str255 CompanyFileName() {
    if (!GLOBALVARIABLES_THEDEFAULTS) return Str255();
    return Str255(TheDefaults().fileNames[kFileCompany]);
}
LongInt CompanyFolder() { return GLOBALVARIABLES_ALTVREFS[kCompanyFolderSlot]; }

// The company file's resource fork, open and current for a scope.
class CompanyFork {
public:
    CompanyFork() : fork_(CompanyFileName(), CompanyFolder(), fsRdWrShPerm) {
        if (fork_.ok()) fork_.use();
    }
    bool ok() const { return fork_.ok(); }
    // Writes the changes; the result is that of the write.
    OSErr close() { return fork_.close(); }

private:
    diskutils::EmployeeResFork fork_;
};

// One stored job of the current resource file, in host order.
struct StoredJob {
    ResID resId = 0;
    JobInfoRec rec{};
};

bool ReadJob(Handle h, JobInfoRec& out) {
    if (!h || GetHandleSize(h) < kJobInfoSize) return false;
    Handle copy = NewHandle(kJobInfoSize);
    if (!copy) return false;
    std::memcpy(*copy, *h, std::size_t(kJobInfoSize));
    PAYROLLVARIABLES_ADJRECORDBIGTOHOST(copy, Str255(kJobInfoTypeName));
    std::memcpy(&out, *copy, sizeof out);
    DisposeHandle(copy);
    return true;
}

// Every resource of the type in the current resource file, read by index and
// put in the order of their ids: a gap in the ids never shifts a job.
std::vector<StoredJob> StoredJobs(ResType type) {
    std::vector<StoredJob> jobs;
    const SmallInt n = Count1Resources(type);
    for (SmallInt k = 1; k <= n; ++k) {
        Handle h = Get1IndResource(type, k);
        if (!h) continue;
        StoredJob job;
        ResType t = 0;
        Str255 name;
        GetResInfo(h, &job.resId, &t, name);
        const bool ok = ReadJob(h, job.rec);
        ReleaseResource(h);
        if (ok) jobs.push_back(job);
    }
    std::sort(jobs.begin(), jobs.end(), [](const StoredJob& a, const StoredJob& b) { return a.resId < b.resId; });
    return jobs;
}

JobListHndl NewJob(const PStr<50>& title, const PStr<200>& description, LongInt id, LongInt flags) {
    auto h = reinterpret_cast<JobListHndl>(NewHandleClear(sizeof(JobListRec)));
    if (!h) return nullptr;
    JobListRec& j = **h;
    j.title = title;
    j.description = description;
    j.menuNumber = 0;
    j.jobId = id;
    j.flags = flags;
    j.next = nullptr;
    return h;
}

// The title as the numbering compares it: upper case without diacritical marks.
std::string SortKey(const PStr<50>& title) {
    Str255 s(title);
    UpperString(s, false);
    return std::string(s.bytes());
}

// Gives every job its 1-based alphabetical position; equal titles keep list order.
void NumberJobs() {
    std::vector<JobListHndl> jobs;
    for (JobListHndl j = JOBCOSTING_FIRSTJOB; j; j = (**j).next) jobs.push_back(j);
    std::vector<std::string> keys;
    keys.reserve(jobs.size());
    for (JobListHndl j : jobs) keys.push_back(SortKey((**j).title));
    std::vector<std::size_t> order(jobs.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const std::string& x = keys[a];
        const std::string& y = keys[b];
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
            return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
        });
    });
    for (std::size_t rank = 0; rank < order.size(); ++rank) (**jobs[order[rank]]).menuNumber = SmallInt(rank + 1);
}

JobListHndl JobAt(SmallInt position) {
    JobListHndl j = JOBCOSTING_FIRSTJOB;
    for (SmallInt k = 0; j && k < position; ++k) j = (**j).next;
    return position >= 0 ? j : nullptr;
}

// ---- The deletion test --------------------------------------------------------------------

// What the deletion test found: a use (or an unreadable file) and its reason.
struct UseSearch {
    LongInt job = 0;
    Str255 reason;
    bool found() const { return !reason.empty(); }
    void set(const std::string& text) { reason = Str255::fromBytes(text); }
};

std::string Quoted(const Str255& s) { return "\"" + std::string(s.bytes()) + "\""; }

// A file that exists but cannot be read refuses the deletion: a use could hide in it.
bool Unreadable(OSErr err, const Str255& file, UseSearch& search) {
    if (err == noErr || err == fnfErr || err == dirNFErr) return false;
    search.set("because the file " + Quoted(file) + " could not be read.");
    return true;
}

bool AllocationUsesJob(LongInt key, const YTDRecord& row, LongInt job) {
    if (key > 0) return key == job;
    if (key == 0) return false;
    JobAssignHndl chain = nullptr;
    JOBCOSTING_V14LOADJOBHANDLES(key, row.amount, chain, Str255(), false);
    bool used = false;
    for (JobAssignHndl e = chain; e; e = (**e).next) used = used || (**e).jobId == job;
    JOBCOSTING_V14DELETEJOBCOSTLIST(chain);
    return used;
}

bool IsJobLine(SmallInt kind) { return kind == ytdIncome || kind == ytdIncomeNotPaid || kind == 5; }

// Reads the records of a file's data fork (after `skip` bytes) with its
// resource fork open beside them, until visit finds a use. A file that
// exists but cannot be read is a use too.
template <typename Rec, typename Visit>
void SearchRecords(const Str255& name, LongInt folder, LongInt skip, const char* typeName, UseSearch& search,
                   Visit visit) {
    SmallInt ref = 0;
    const OSErr err = HOpenDF(0, folder, name, fsRdPerm, &ref);
    if (err != noErr) {
        Unreadable(err, name, search);
        return;
    }
    diskutils::EmployeeResFork fork(name, folder, fsRdWrShPerm);
    SetFPos(ref, fsFromStart, skip);
    for (;;) {
        Rec rec{};
        LongInt count = sizeof rec;
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255(typeName)) != noErr || count != LongInt(sizeof rec)) break;
        if (visit(rec, fork)) break;
    }
    FSClose(ref);
}

// The override id of the current resource file names the job.
bool OverrideUsesJob(LongInt id, const Str255& file, diskutils::EmployeeResFork& fork, LongInt job) {
    if (id == 0 || !fork.ok()) return false;
    fork.use();
    IncomeOverrideRec o{};
    return jobcosting::ReadOverrideOfCurrentFile(SmallInt(id), file, o) && o.jobId == job;
}

void SearchItemFile(UseSearch& search) {
    const Str255 name(kIncomeSourcesName);
    SearchRecords<IncWithRec>(name, GLOBALVARIABLES_ALTVREFS[kItemFolderSlot], 0, "IncWithRec", search,
                              [&](const IncWithRec& item, diskutils::EmployeeResFork& fork) {
                                  if (!OverrideUsesJob(item.overrideID, name, fork, search.job)) return false;
                                  search.set("because it is assigned to income source " + Quoted(Str255(item.title)) +
                                             ".");
                                  return true;
                              });
}

void SearchEmployeeFile(const Str255& name, LongInt folder, UseSearch& search) {
    SearchRecords<OtherRecord>(name, folder, LongInt(sizeof(NewRecord)), "OtherRecord", search,
                               [&](const OtherRecord& o, diskutils::EmployeeResFork& fork) {
                                   if (o.kind != kItemIncome || !OverrideUsesJob(o.overrideID, name, fork, search.job))
                                       return false;
                                   search.set("because it is being used by employee " + Quoted(name) + ".");
                                   return true;
                               });
}

void SearchPayHistory(const Str255& employee, LongInt folder, UseSearch& search) {
    const Str255 name = Str255::fromBytes(std::string(employee.bytes()) + ".RECS");
    SearchRecords<YTDRecord>(name, folder, 0, "YTDRecord", search,
                             [&](const YTDRecord& row, diskutils::EmployeeResFork& fork) {
                                 if (!IsJobLine(row.kind) || row.job == 0) return false;
                                 if (row.job < 0) {
                                     if (!fork.ok()) return false;
                                     fork.use();
                                 }
                                 if (!AllocationUsesJob(row.job, row, search.job)) return false;
                                 search.set("because it is in the YTD records of employee " + Quoted(employee) + ".");
                                 return true;
                             });
}

void SearchEmployees(UseSearch& search) {
    const Str255 list(kMasterListFileName);
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot];
    SmallInt ref = 0;
    const OSErr err = HOpenDF(0, folder, list, fsRdPerm, &ref);
    if (err != noErr) {
        Unreadable(err, list, search);
        return;
    }
    std::vector<EZEntryRec> entries;
    for (;;) {
        EZEntryRec e{};
        LongInt count = sizeof e;
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &e, "EZEntryRec") != noErr || count != LongInt(sizeof e)) break;
        entries.push_back(e);
    }
    FSClose(ref);
    for (const EZEntryRec& e : entries) {
        // The employee's files lie in the employee folder; their names go
        // through the file layer's name mapping only.
        const Str255 name(e.name);
        SearchEmployeeFile(name, folder, search);
        if (search.found()) return;
        SearchPayHistory(name, folder, search);
        if (search.found()) return;
    }
}

// The checks waiting in the payroll queue: an income line charged to the
// job, or whose allocation (kept in the queue's own file) names it.
void SearchQueue(UseSearch& search) {
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot];
    const Str255 name(kPayrollQueueName);
    OSErr err = noErr;
    const std::vector<queueutils::QueuedCheck> checks = queueutils::ReadQueue(folder, &err);
    if (Unreadable(err, name, search) || checks.empty()) return;
    diskutils::EmployeeResFork fork(name, folder, fsRdWrShPerm);
    for (const queueutils::QueuedCheck& check : checks)
        for (const QueueRec& q : check.rows) {
            if (!IsJobLine(q.kind) || q.job == 0) continue;
            if (q.job < 0) {
                if (!fork.ok()) continue;
                fork.use();
            }
            YTDRecord row{};
            row.kind = q.kind;
            row.amount = q.amount;
            row.job = q.job;
            if (!AllocationUsesJob(q.job, row, search.job)) continue;
            search.set("because it is used by a queued check of employee " + Quoted(Str255(check.entry.employee)) +
                       ".");
            return;
        }
}

}  // namespace

// ---- Loading and numbering --------------------------------------------------------------

void JOBCOSTING_CHECKFOROVERRIDECONVERSION() {}

void JOBCOSTING_KILLJOBLIST() {
    for (JobListHndl j = JOBCOSTING_FIRSTJOB; j;) {
        JobListHndl next = (**j).next;
        DisposeHandle(reinterpret_cast<Handle>(j));
        j = next;
    }
    JOBCOSTING_FIRSTJOB = nullptr;
}

void JOBCOSTING_DLJOBLIST() {
    JOBCOSTING_CHECKFOROVERRIDECONVERSION();
    JOBCOSTING_KILLJOBLIST();
    {
        CompanyFork fork;
        if (fork.ok()) {
            JobListHndl tail = nullptr;
            for (const StoredJob& s : StoredJobs(kJobsType)) {
                JobListHndl j = NewJob(s.rec.title, s.rec.description, s.rec.jobId, s.rec.flags);
                if (!j) break;
                if (tail) (**tail).next = j;
                else JOBCOSTING_FIRSTJOB = j;
                tail = j;
            }
        }
    }
    NumberJobs();
    JOBCOSTING_SETUPJOBLISTMENU();
}

void JOBCOSTING_FILLJOBMENU(MenuRef menu) {
    if (!menu) return;
    while (CountMenuItems(menu) > kFixedJobMenuItems) DeleteMenuItem(menu, CountMenuItems(menu));
    SmallInt count = 0;
    for (JobListHndl j = JOBCOSTING_FIRSTJOB; j; j = (**j).next) ++count;
    for (SmallInt k = 0; k < count; ++k) AppendMenu(menu, Str255("Deruvud"));
    // The titles are set as text: no character of a title acts as a menu metacharacter.
    for (JobListHndl j = JOBCOSTING_FIRSTJOB; j; j = (**j).next) {
        const PStr<50> title = (**j).title;
        if ((**j).menuNumber > 0) SetMenuItemText(menu, SmallInt((**j).menuNumber + kFixedJobMenuItems), Str255(title));
    }
}

void JOBCOSTING_SETUPJOBLISTMENU() {
    JOBCOSTING_FILLJOBMENU(JOBCOSTING_JOBREPORTPOPUP);
    JOBCOSTING_FILLJOBMENU(GLOBALVARIABLES_EDITVARIABLEJOBSMENU);
}

// ---- Look-ups --------------------------------------------------------------------------------

LongInt JOBCOSTING_RETURNJOBFROMMENUITEM(SmallInt item) {
    LongInt id = 0;
    for (JobListHndl j = JOBCOSTING_FIRSTJOB; j; j = (**j).next)
        if ((**j).menuNumber > 0 && (**j).menuNumber + kFixedJobMenuItems == item) id = (**j).jobId;
    return id;
}

SmallInt JOBCOSTING_RETURNMENUITEMFROMJOB(LongInt id) {
    SmallInt item = 0;
    for (JobListHndl j = JOBCOSTING_FIRSTJOB; j; j = (**j).next)
        if ((**j).jobId == id && (**j).menuNumber > 0) item = SmallInt((**j).menuNumber + kFixedJobMenuItems);
    return item;
}

LongInt JOBCOSTING_SEARCHFORJOB(const Str255& title) {
    LongInt id = -1;
    for (JobListHndl j = JOBCOSTING_FIRSTJOB; j; j = (**j).next)
        if (EqualString(Str255((**j).title), title, false, false)) id = (**j).jobId;
    return id;
}

Str255 JOBCOSTING_RETURNJOBTITLEFROMID(LongInt id) {
    Str255 title("None");
    for (JobListHndl j = JOBCOSTING_FIRSTJOB; j; j = (**j).next)
        if ((**j).jobId == id) title = Str255((**j).title);
    return title;
}

bool JOBCOSTING_RETURNJOBINFO(LongInt id, Str255& title, Str255& description, JobStatus& status) {
    title = Str255();
    description = Str255();
    status = JobStatus::Active;
    CompanyFork fork;
    if (!fork.ok()) return false;
    bool found = false;
    for (const StoredJob& s : StoredJobs(kDeletedJobsType))
        if (s.rec.jobId == id) {
            title = Str255(s.rec.title);
            description = Str255(s.rec.description);
            status = JobStatus::Deleted;
            found = true;
        }
    if (!found)
        for (const StoredJob& s : StoredJobs(kJobsType))
            if (s.rec.jobId == id) {
                title = Str255(s.rec.title);
                description = Str255(s.rec.description);
                status = (s.rec.flags & 1) ? JobStatus::Inactive : JobStatus::Active;
                found = true;
            }
    return found;
}

bool JOBCOSTING_JOBASSIGNED(LongInt) { return false; }

bool JOBCOSTING_CHECKJOBUSED(SmallInt position) {
    const JobListHndl job = JobAt(position);
    if (!job) return true;
    UseSearch search;
    search.job = (**job).jobId;
    if (search.job < 1) return true;  // never saved: nothing can refer to it
    SearchItemFile(search);
    if (!search.found()) SearchEmployees(search);
    if (!search.found()) SearchQueue(search);
    if (!search.found()) return true;
    utilities::StopMessage(Str255::fromBytes("Can't delete that job " + std::string(search.reason.bytes())));
    return false;
}

// ---- Saving and deleting ---------------------------------------------------------------------

bool JOBCOSTING_V14SAVEJOBSLIST() {
    CompanyFork fork;
    if (!fork.ok()) return false;
    const std::vector<StoredJob> stored = StoredJobs(kJobsType);
    // A new job's id follows every id ever given, deleted jobs' too.
    LongInt highest = 0;
    for (const StoredJob& s : stored) highest = std::max(highest, s.rec.jobId);
    for (const StoredJob& s : StoredJobs(kDeletedJobsType)) highest = std::max(highest, s.rec.jobId);

    // The stored jobs are first taken out of the map, then the list is added
    // again in its order as 'Jobs' 128, 129, ...; everything reaches the
    // file in one write when the fork is closed.
    std::vector<JobInfoRec> records;
    for (JobListHndl j = JOBCOSTING_FIRSTJOB; j; j = (**j).next) {
        JobInfoRec rec{};
        bool known = false;
        for (const StoredJob& s : stored)
            if ((**j).jobId > 0 && s.rec.jobId == (**j).jobId) {
                rec = s.rec;
                known = true;
            }
        if (!known) {
            rec = JobInfoRec{};
            rec.jobId = ++highest;
            (**j).jobId = rec.jobId;
        }
        rec.title = (**j).title;
        rec.description = (**j).description;
        records.push_back(rec);
    }
    for (const StoredJob& s : stored) {
        if (Handle h = Get1Resource(kJobsType, s.resId)) {
            RemoveResource(h);
            if (ResError() != noErr) return false;
            DisposeHandle(h);
        }
    }
    ResID id = kFirstJobResID;
    for (const JobInfoRec& rec : records) {
        Handle h = NewHandle(kJobInfoSize);
        if (!h) return false;
        std::memcpy(*h, &rec, sizeof rec);
        AddResource(h, kJobsType, id++, Str255());
        if (ResError() != noErr) {
            DisposeHandle(h);
            return false;
        }
        PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255(kJobInfoTypeName));
    }
    return fork.close() == noErr;
}

bool JOBCOSTING_V14DELETEJOB(SmallInt position) {
    const JobListHndl job = JobAt(position);
    if (!job || (**job).jobId < 1) return false;  // nothing stored to delete
    if (!JOBCOSTING_CHECKJOBUSED(position)) return false;
    const LongInt jobId = (**job).jobId;
    CompanyFork fork;
    if (!fork.ok()) return false;
    const std::vector<StoredJob> stored = StoredJobs(kJobsType);
    const auto gone =
        std::find_if(stored.begin(), stored.end(), [&](const StoredJob& s) { return s.rec.jobId == jobId; });
    if (gone == stored.end()) return false;
    Handle h = Get1Resource(kJobsType, gone->resId);
    if (!h) return false;
    // The job moves to 'dJbs' with its stored bytes.
    Handle moved = NewHandle(GetHandleSize(h));
    if (!moved) return false;
    std::memcpy(*moved, *h, std::size_t(GetHandleSize(h)));
    const ResID deletedId = Unique1ID(kDeletedJobsType);
    if (deletedId < kFirstJobResID) {
        DisposeHandle(moved);
        return false;
    }
    AddResource(moved, kDeletedJobsType, deletedId, Str255());
    if (ResError() != noErr) {
        DisposeHandle(moved);
        return false;
    }
    ChangedResource(moved);
    RemoveResource(h);
    if (ResError() != noErr) return false;
    DisposeHandle(h);
    // The others close up: 'Jobs' 128, 129, ... in their order.
    ResID next = kFirstJobResID;
    for (const StoredJob& s : stored) {
        if (s.rec.jobId == jobId && s.resId == gone->resId) continue;
        if (s.resId != next) {
            Handle r = Get1Resource(kJobsType, s.resId);
            if (!r) return false;
            ResID oldId = 0;
            ResType type = 0;
            Str255 name;
            GetResInfo(r, &oldId, &type, name);
            SetResInfo(r, next, name);
            if (ResError() != noErr) return false;
            ChangedResource(r);
        }
        ++next;
    }
    return fork.close() == noErr;
}
