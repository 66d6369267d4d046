/*
 * Answers questions about running programs from a small list held in memory, not from the
 * operating system. A walk starts with {0, kNoProcess} and feeds each serial number back to
 * GetNextProcess until procNotFound; Find resolves serial numbers for the other calls. Bringing a
 * program to the front only appends its signature to a shared record that tests read back.
 */
#include "platform/Processes.h"

#include <vector>

namespace {

struct KnownProcess {
    ProcessSerialNumber psn;
    ProcessInfoRec info;
};

// This program is the first process; tests may add others.
std::vector<KnownProcess>& Processes() {
    static std::vector<KnownProcess> list{{{0, 1}, {FourCC("APPL"), FourCC("DivA")}}};
    return list;
}
std::vector<OSType>& FrontRequests() {
    static std::vector<OSType> list;
    return list;
}

bool Same(const ProcessSerialNumber& a, const ProcessSerialNumber& b) {
    return a.highLongOfPSN == b.highLongOfPSN && a.lowLongOfPSN == b.lowLongOfPSN;
}

const KnownProcess* Find(const ProcessSerialNumber& psn) {
    for (const KnownProcess& p : Processes())
        if (Same(p.psn, psn)) return &p;
    return nullptr;
}

}  // namespace

OSErr GetNextProcess(ProcessSerialNumber* psn) {
    if (psn == nullptr) return paramErr;
    const ProcessSerialNumber none{0, kNoProcess};
    const std::vector<KnownProcess>& list = Processes();
    std::size_t next = 0;
    if (!Same(*psn, none)) {
        const KnownProcess* current = Find(*psn);
        if (current == nullptr) return paramErr;
        // The index after the current entry. With this program alone, {0, 0} gives {0, 1}, and {0,
        // 1} gives index 1, which is past the end.
        next = std::size_t(current - list.data()) + 1;
    }
    if (next >= list.size()) {
        *psn = none;
        return procNotFound;
    }
    *psn = list[next].psn;
    return noErr;
}

OSErr GetProcessInformation(const ProcessSerialNumber* psn, ProcessInfoRec* info) {
    if (psn == nullptr || info == nullptr) return paramErr;
    const KnownProcess* p = Find(*psn);
    if (p == nullptr) return procNotFound;
    *info = p->info;
    return noErr;
}

OSErr SetFrontProcess(const ProcessSerialNumber* psn) {
    if (psn == nullptr) return paramErr;
    const KnownProcess* p = Find(*psn);
    if (p == nullptr) return procNotFound;
    FrontRequests().push_back(p->info.processSignature);
    return noErr;
}

namespace platform {

ProcessSerialNumber AddProcessForTesting(OSType type, OSType signature) {
    std::vector<KnownProcess>& list = Processes();
    // The list keeps at least its first entry, so back() is valid, and numbers rise by one: the
    // first added program gets {0, 2}.
    const ProcessSerialNumber psn{0, list.back().psn.lowLongOfPSN + 1};
    list.push_back({psn, {type, signature}});
    return psn;
}

const std::vector<OSType>& FrontProcessRequests() { return FrontRequests(); }

void ResetProcessesForTesting() {
    Processes().resize(1);
    FrontRequests().clear();
}

}  // namespace platform
