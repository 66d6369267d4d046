// Processes: the programs that the platform knows to be running. The only
// one is this program itself (type 'APPL', signature 'DivA'): the other
// programs the system talks to are not on this machine, so a search for
// them finds nothing (tests may add stand-ins, below).
#pragma once

#include <vector>

#include "MacTypes.h"

constexpr OSErr procNotFound = -600;

struct ProcessSerialNumber {
    LongWord highLongOfPSN = 0;
    LongWord lowLongOfPSN = 0;
};
// The serial number that stands for "before the first process".
constexpr LongWord kNoProcess = 0;

struct ProcessInfoRec {
    OSType processType = 0;
    OSType processSignature = 0;
};

// The process after psn ({0, kNoProcess}: the first one). After the last one
// the result is procNotFound and psn becomes {0, kNoProcess}; an unknown psn
// gives paramErr.
OSErr GetNextProcess(ProcessSerialNumber* psn);
// The type and signature of a running process; procNotFound for an unknown one.
OSErr GetProcessInformation(const ProcessSerialNumber* psn, ProcessInfoRec* info);
// Brings a running process to the front; procNotFound for an unknown one.
OSErr SetFrontProcess(const ProcessSerialNumber* psn);

namespace platform {
// Tests: another program seen as running after this one (its serial number
// is returned); SetFrontProcess on it is recorded.
ProcessSerialNumber AddProcessForTesting(OSType type, OSType signature);
// The signatures brought to the front since the last reset, in order.
const std::vector<OSType>& FrontProcessRequests();
// Only this program runs again; the record of front requests is emptied.
void ResetProcessesForTesting();
}  // namespace platform
