// The names of the scratch files of Durable.h, for the clean-up at start:
// "._._<name>-XXXXXX" (six random letters and digits after the dash).
#pragma once

#include <string>

namespace platform::durable {

// Whether a name on disk is that of such a scratch file.
inline bool IsScratchName(const std::string& diskName) {
    return diskName.rfind("._._", 0) == 0 && diskName.size() >= 4 + 7 && diskName[diskName.size() - 7] == '-';
}

}  // namespace platform::durable
