// What the file layer has asked of the disk since the process started: the
// look-ups of a path that open a file or folder (a folder's listing among
// them), those that read an entry's status, the disk steps (Platform.h) and
// the bytes that reads of data forks (FSRead) brought in.
// Never reset: a test compares two readings to see what one operation costs,
// whatever the clock says.
#pragma once

namespace platform {
struct FileCounts {
    long opens = 0;
    long stats = 0;
    long diskSteps = 0;
    long long bytesRead = 0;
};
FileCounts FileCountsSoFar();
// The most bytes one read of a data fork (FSRead) brought in since the last
// MarkLargestRead (since the process started before the first): what a
// reader held at once of what it read.
void MarkLargestRead();
long long LargestReadSinceMark();
// The same for the reads that are not a data fork's: a companion's entries
// and a session script, each held whole by its reader.
long long LargestOtherReadSinceMark();
void NoteOtherRead(long long bytes);
}  // namespace platform
