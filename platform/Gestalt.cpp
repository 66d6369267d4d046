#include "platform/Gestalt.h"

#include <map>

namespace {

std::map<OSType, LongInt> FixedAnswers() {
    return {
        {gestaltCarbonVersion, 0x0160},
        {gestaltSystemVersion, 0x1049},
        {gestaltMenuMgrAttr, (1 << 0) | (1 << 2)},
    };
}

std::map<OSType, LongInt>& Answers() {
    static std::map<OSType, LongInt> answers = FixedAnswers();
    return answers;
}

}  // namespace

OSErr Gestalt(OSType selector, LongInt* response) {
    if (response == nullptr) return paramErr;
    const auto& answers = Answers();
    auto it = answers.find(selector);
    if (it == answers.end()) return gestaltUndefSelectorErr;
    *response = it->second;
    return noErr;
}

namespace platform {
void SetGestaltForTesting(OSType selector, LongInt value) { Answers()[selector] = value; }
void RemoveGestaltForTesting(OSType selector) { Answers().erase(selector); }
void ResetGestaltForTesting() { Answers() = FixedAnswers(); }
}  // namespace platform
