// Where both forks of a file live on disk, found at once.
#pragma once

#include <string>
#include <utility>

#include "platform/Files.h"

namespace platform {
// The data fork's path and the companion's path of a file, its name
// resolved once: both empty when it cannot be resolved, the companion empty
// for the root.
std::pair<std::string, std::string> PathsOfSpec(const FSSpec& spec);
}  // namespace platform
