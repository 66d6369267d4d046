#include "platform/Processes.h"

#include <iterator>

namespace {

struct KnownProcess {
    ProcessSerialNumber psn;
    ProcessInfoRec info;
};

// This program is the only process the platform runs.
constexpr KnownProcess kProcesses[] = {
    {{0, 1}, {FourCC("APPL"), FourCC("DivA")}},
};

bool Same(const ProcessSerialNumber& a, const ProcessSerialNumber& b) {
    return a.highLongOfPSN == b.highLongOfPSN && a.lowLongOfPSN == b.lowLongOfPSN;
}

const KnownProcess* Find(const ProcessSerialNumber& psn) {
    for (const KnownProcess& p : kProcesses)
        if (Same(p.psn, psn)) return &p;
    return nullptr;
}

}  // namespace

OSErr GetNextProcess(ProcessSerialNumber* psn) {
    if (psn == nullptr) return paramErr;
    const ProcessSerialNumber none{0, kNoProcess};
    std::size_t next = 0;
    if (!Same(*psn, none)) {
        const KnownProcess* current = Find(*psn);
        if (current == nullptr) return paramErr;
        next = std::size_t(current - kProcesses) + 1;
    }
    if (next >= std::size(kProcesses)) {
        *psn = none;
        return procNotFound;
    }
    *psn = kProcesses[next].psn;
    return noErr;
}

OSErr GetProcessInformation(const ProcessSerialNumber* psn, ProcessInfoRec* info) {
    if (psn == nullptr || info == nullptr) return paramErr;
    const KnownProcess* p = Find(*psn);
    if (p == nullptr) return procNotFound;
    *info = p->info;
    return noErr;
}
