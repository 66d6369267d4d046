// What the file layer has asked of the disk since the process started: the
// look-ups of a path that open a file or folder (a folder's listing among
// them), those that read an entry's status, and the disk steps (Platform.h).
// Never reset: a test compares two readings to see what one operation costs,
// whatever the clock says.
#pragma once

namespace platform {
struct FileCounts {
    long opens = 0;
    long stats = 0;
    long diskSteps = 0;
};
FileCounts FileCountsSoFar();
}  // namespace platform
