// Job-cost allocation of a check line: the chain of job shares, its job key in
// the stored line, the 'Jbcs' resources that hold divided allocations, and the
// hours share of a job.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "calc/JobCosting.h"
#include "company/DiskUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

constexpr const char* kJobAssignTypeName = "JobAssignHndl";
constexpr Size kStoredEntrySize = Size(sizeof(JobAssignStored));
constexpr int kEmployeeFolderSlot = 1;
constexpr const char* kPayrollQueueName = "Payroll Queue";

// The file whose resource fork holds the allocations: the loaded employee's
// pay history for an empty name, "Payroll Queue" as it is, any other name
// with ".RECS".
Str255 AllocationFile(const Str255& file) {
    if (file.empty()) {
        if (!GLOBALVARIABLES_THEDEFAULTS) return Str255();
        const Str255 employee(TheDefaults().fileNames[kFileEmployee]);
        if (employee.empty()) return Str255();
        return Str255::fromBytes(std::string(employee.bytes()) + ".RECS");
    }
    if (EqualString(file, Str255(kPayrollQueueName), false, true)) return file;
    return Str255::fromBytes(std::string(file.bytes()) + ".RECS");
}

// The folder of that file: pay histories lie beside the employee files (the
// folder the loader keeps in GLOBALVARIABLES_MAINVREFNUM), the queue in the
// employee folder.
LongInt AllocationFolder(const Str255& name) {
    if (EqualString(name, Str255(kPayrollQueueName), false, true) || GLOBALVARIABLES_MAINVREFNUM == 0)
        return GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot];
    return GLOBALVARIABLES_MAINVREFNUM;
}

JobAssignHndl NewEntry(const JobAssignStored& e) {
    auto h = reinterpret_cast<JobAssignHndl>(NewHandleClear(sizeof(JobAssignRec)));
    if (!h) return nullptr;
    (**h).jobId = e.jobId;
    (**h).share = e.share;
    (**h).shareFlags = e.shareFlags;
    (**h).next = nullptr;
    return h;
}

void Append(JobAssignHndl& head, JobAssignHndl& tail, JobAssignHndl entry) {
    if (tail) (**tail).next = entry;
    else head = entry;
    tail = entry;
}

// Reads 'Jbcs' id from the current resource file.
JobAssignHndl ReadAllocation(ResID id) {
    Handle h = Get1Resource(kJobAllocationType, id);
    if (!h) return nullptr;
    const Size entries = GetHandleSize(h) / kStoredEntrySize;
    JobAssignHndl head = nullptr;
    JobAssignHndl tail = nullptr;
    Handle one = NewHandle(kStoredEntrySize);
    for (Size k = 0; one && k < entries; ++k) {
        std::memcpy(*one, *h + k * kStoredEntrySize, std::size_t(kStoredEntrySize));
        PAYROLLVARIABLES_ADJRECORDBIGTOHOST(one, Str255(kJobAssignTypeName));
        JobAssignStored e{};
        std::memcpy(&e, *one, sizeof e);
        JobAssignHndl entry = NewEntry(e);
        if (!entry) break;
        Append(head, tail, entry);
    }
    if (one) DisposeHandle(one);
    ReleaseResource(h);
    return head;
}

// Removes 'Jbcs' id from the current resource file, when it is there.
void RemoveAllocation(ResID id) {
    if (Handle h = Get1Resource(kJobAllocationType, id)) {
        RemoveResource(h);
        if (ResError() == noErr) DisposeHandle(h);
    }
}

// Adds the chain as a new 'Jbcs' of the current resource file (written at
// once when asked, else when the caller closes the file); its id, or 0 when it
// could not be added.
ResID AddAllocation(JobAssignHndl chain, Size entries, bool writeNow) {
    Handle data = NewHandleClear(entries * kStoredEntrySize);
    Handle one = NewHandle(kStoredEntrySize);
    if (!data || !one) {
        if (data) DisposeHandle(data);
        if (one) DisposeHandle(one);
        return 0;
    }
    Size k = 0;
    for (JobAssignHndl e = chain; e; e = (**e).next, ++k) {
        JobAssignStored s{(**e).jobId, (**e).share, (**e).shareFlags, 0};
        std::memcpy(*one, &s, sizeof s);
        PAYROLLVARIABLES_ADJRECORDHOSTTOBIG(one, Str255(kJobAssignTypeName));
        std::memcpy(*data + k * kStoredEntrySize, *one, std::size_t(kStoredEntrySize));
    }
    DisposeHandle(one);
    // The platform answers from 128 up, and -1 when no id is left.
    const ResID id = Unique1ID(kJobAllocationType);
    if (id < 1) {
        DisposeHandle(data);
        return 0;
    }
    AddResource(data, kJobAllocationType, id, Str255());
    if (ResError() != noErr) {
        DisposeHandle(data);
        return 0;
    }
    ChangedResource(data);
    if (writeNow) {
        WriteResource(data);
        if (ResError() != noErr) return 0;
    }
    return id;
}

}  // namespace

int64_t jobcosting::RoundedRatio(int64_t numerator, int64_t denominator) {
    if (denominator == 0) return 0;
    // Half away from zero.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const int64_t half = denominator / 2;
    return numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator);
}

JobAssignHndl JOBCOSTING_NEWJOBASSIGNMENT(LongInt jobId, LongInt share, LongInt shareFlags) {
    return NewEntry(JobAssignStored{jobId, share, shareFlags, 0});
}

JobAssignHndl JOBCOSTING_COPYJOBCOSTLIST(JobAssignHndl chain) {
    JobAssignHndl head = nullptr;
    JobAssignHndl tail = nullptr;
    for (JobAssignHndl e = chain; e; e = (**e).next) {
        JobAssignHndl copy = NewEntry(JobAssignStored{(**e).jobId, (**e).share, (**e).shareFlags, 0});
        if (!copy) break;
        Append(head, tail, copy);
    }
    return head;
}

void JOBCOSTING_V14DELETEJOBCOSTLIST(JobAssignHndl& chain) {
    while (chain) {
        JobAssignHndl next = (**chain).next;
        DisposeHandle(reinterpret_cast<Handle>(chain));
        chain = next;
    }
}

void JOBCOSTING_V14LOADJOBHANDLES(LongInt key, LongInt lineAmount, JobAssignHndl& chain, const Str255& file,
                                  bool openFile) {
    chain = nullptr;
    if (key > 0) {
        chain = JOBCOSTING_NEWJOBASSIGNMENT(key, lineAmount, 0);
        return;
    }
    if (key == 0 || key < -32767) return;
    const ResID id = ResID(-key);
    if (!openFile) {
        chain = ReadAllocation(id);
        return;
    }
    const Str255 name = AllocationFile(file);
    if (name.empty()) return;
    diskutils::EmployeeResFork fork(name, AllocationFolder(name), fsRdWrShPerm);
    if (!fork.ok()) return;
    fork.use();
    chain = ReadAllocation(id);
}

void JOBCOSTING_V14SAVEJOBHANDLES(LongInt& key, JobAssignHndl chain, const Str255& file, bool keepOld,
                                  bool openFile) {
    Size entries = 0;
    for (JobAssignHndl e = chain; e; e = (**e).next) ++entries;
    const bool replaceOld = !keepOld && key < 0 && key >= -32767;
    const LongInt oldKey = key;
    if (entries < 2 && !replaceOld) {
        key = entries == 0 ? 0 : (**chain).jobId;
        return;
    }
    // Everything below happens in the one file that holds the allocation.
    std::optional<diskutils::EmployeeResFork> opened;
    if (openFile) {
        const Str255 name = AllocationFile(file);
        if (name.empty()) {
            key = 0;
            return;
        }
        opened.emplace(name, AllocationFolder(name), fsRdWrShPerm);
        if (!opened->ok()) {
            key = 0;
            return;
        }
        opened->use();
    }
    if (replaceOld) RemoveAllocation(ResID(-oldKey));
    if (entries == 0) {
        key = 0;
    } else if (entries == 1) {
        key = (**chain).jobId;
    } else {
        const ResID id = AddAllocation(chain, entries, !openFile);
        key = id > 0 ? -LongInt(id) : 0;
    }
    if (opened && opened->close() != noErr) key = 0;
}

LongInt JOBCOSTING_V14FIGUREHOURSFROMAMOUNT(JobAssignHndl entry, const YTDRecord& line) {
    if (!entry || line.hours == 0) return 0;
    const int64_t hours = line.hours;
    const int64_t share = (**entry).share;
    int64_t result = 0;
    if ((**entry).shareFlags & kShareIsPercent) {
        result = jobcosting::RoundedRatio(hours * share, kWholeShare);
    } else {
        // An amount share of a line without an amount carries no hours.
        if (line.amount == 0) return 0;
        result = jobcosting::RoundedRatio(hours * share, line.amount);
    }
    if (result > INT32_MAX) return INT32_MAX;
    if (result < INT32_MIN) return INT32_MIN;
    return LongInt(result);
}
