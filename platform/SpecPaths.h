// The Linux paths of both forks' homes of a file spec at once.
#pragma once

#include <string>
#include <utility>

#include "platform/Files.h"

namespace platform {
// (PathOfSpec(spec), CompanionPathOfSpec(spec)), the spec resolved once:
// both empty when it cannot be resolved, the companion empty for the root.
std::pair<std::string, std::string> PathsOfSpec(const FSSpec& spec);
}  // namespace platform
