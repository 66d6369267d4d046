// Looking for a few names in a folder of thousands of files.
#pragma once

#include <vector>

#include "platform/MacTypes.h"

namespace platform {
// The names of the entries (files and folders) of the folder dirID that
// begin with prefix, compared ignoring case, in the folder's order: found
// in the folder's listing (read again only when someone else changed the
// folder) without looking at any other entry or reading a companion, so
// that looking for a few names among thousands costs what the few cost.
OSErr NamesBeginningWith(LongInt dirID, const Str255& prefix, std::vector<Str255>& names);
}  // namespace platform
