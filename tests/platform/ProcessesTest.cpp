// The running processes: this program, and the stand-ins tests add.
#include <gtest/gtest.h>

#include <vector>

#include "platform/Platform.h"
#include "platform/Processes.h"

namespace {

// Walks the process list from kNoProcess: GetNextProcess moves psn on in place, and the first
// result other than noErr ends the loop, so the signatures come back in the order of the list.
std::vector<OSType> RunningSignatures() {
    std::vector<OSType> out;
    ProcessSerialNumber psn{0, kNoProcess};
    while (GetNextProcess(&psn) == noErr) {
        ProcessInfoRec info{};
        EXPECT_EQ(GetProcessInformation(&psn, &info), noErr);
        out.push_back(info.processSignature);
    }
    // The end of the walk must leave psn at kNoProcess again, the value it began with.
    EXPECT_EQ(psn.lowLongOfPSN, kNoProcess);
    return out;
}

TEST(Processes, StandInsRunUntilTheReset) {
    platform::ResetForTesting();
    EXPECT_EQ(RunningSignatures(), std::vector<OSType>{FourCC("DivA")});

    const ProcessSerialNumber other = platform::AddProcessForTesting(FourCC("APPL"), FourCC("QB40"));
    EXPECT_EQ(RunningSignatures(), (std::vector<OSType>{FourCC("DivA"), FourCC("QB40")}));
    EXPECT_EQ(SetFrontProcess(&other), noErr);
    EXPECT_EQ(platform::FrontProcessRequests(), std::vector<OSType>{FourCC("QB40")});

    const ProcessSerialNumber unknown{7, 7};
    EXPECT_EQ(SetFrontProcess(&unknown), procNotFound);
    EXPECT_EQ(SetFrontProcess(nullptr), paramErr);

    platform::ResetForTesting();
    EXPECT_EQ(RunningSignatures(), std::vector<OSType>{FourCC("DivA")});
    EXPECT_TRUE(platform::FrontProcessRequests().empty());
    // A serial number kept from before the reset names no process any more, though the same call
    // succeeded above.
    EXPECT_EQ(SetFrontProcess(&other), procNotFound);
}

}  // namespace
