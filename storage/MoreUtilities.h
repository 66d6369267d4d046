// Deleting a record from a file of fixed-size records, and marking the loaded
// data as changed.
#pragma once

#include <string_view>

#include "platform/MacTypes.h"

// Removes the record of `size` bytes at the mark of the open data fork refNum:
// every later record moves one slot towards the start and the file is one
// record shorter; the mark is left at the deleted record's position. The
// result is noErr, memFullErr when no buffer for one record can be had (the
// file is then unchanged) or the code of the first step that failed; it is
// also kept in GLOBALVARIABLES_THEERR.
OSErr MOREUTILITIES_DELETEARECORD(SmallInt refNum, LongInt size);
// Marks the loaded employee or company as changed (and enables the Save item
// unless the data is new).
void MOREUTILITIES_MAKEDIRTY();

// The end of the last whole record of `size` bytes in the open data fork
// refNum, where the next record is appended: bytes after it are a record cut
// short (a torn tail), never the start of one. The mark is set there. When a
// torn tail is found it is cut off and the diagnostic log names the file
// (`what`) and the bytes removed; `cut` (when given) is their count. The
// records follow a header of `header` bytes.
OSErr SetMarkForAppend(SmallInt refNum, LongInt size, std::string_view what, LongInt* cut = nullptr,
                       LongInt header = 0);
