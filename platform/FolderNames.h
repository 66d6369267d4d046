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
// The names of the files (not the folders) of the folder dirID, in the order
// GetCatInfo's index gives the folder's entries: found in the folder's
// listing (read again only when someone else changed the folder), with no
// companion read and no entry looked at, except one the program itself
// added since the folder was listed. A file that is gone by the time it is
// looked at is left out.
OSErr FileNamesIn(LongInt dirID, std::vector<Str255>& names);
}  // namespace platform
