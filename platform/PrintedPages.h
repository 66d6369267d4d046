// What the last printed document kept of the pages the program drew, so that
// a range chosen in the print dialog that keeps none of them can be told.
#pragma once

#include "platform/MacTypes.h"

namespace platform {
// The pages of the last document ended: those the program drew, those kept
// (within the range chosen in the print dialog) and that range (lastPage 0:
// to the end).
struct DocumentPages {
    int drawn = 0, kept = 0;
    SmallInt firstPage = 1, lastPage = 0;
};
DocumentPages LastDocumentPages();
}  // namespace platform
