// Paper time cards: one page per chosen employee, each the picture of a
// time-card form with the period, the employee's identifier and name filled
// in, or one blank form. The print options are kept in "Pay Defaults".
#pragma once

#include <vector>

#include "platform/MacTypes.h"

#pragma pack(push, 2)
// 'Tcps' 128 of "Pay Defaults" (type name "TCPrintSetupHndl").
struct TCPrintSetupRec {
    LongInt flags;        // 0: bit 0 the set-up switch; bits 10-12 the form; bits 21-23 the identifier
    LongInt entry;        // 4: the form pop-up's item: 1 custom set-up, 3 and up the presets
    LongInt vOffset;      // 8: points added to the picture's top and to every field's y
    LongInt hOffset;      // 12: points added to the picture's left and to every field's x
    LongInt number16;     // 16
    LongInt number20;     // 20
};
#pragma pack(pop)
static_assert(sizeof(TCPrintSetupRec) == 24, "TCPrintSetupRec is stored as 24 bytes");

// The time-card printing dialog (9570).
void V8MISCUTILS_PRINTTIMECARDS();
// Prints a card per employee file named (or one blank form).
void V8MISCUTILS_PRINTTHETIMECARDS(const std::vector<Str255>& employees, TCPrintSetupRec options,
                                   const Str255& period, bool blank);
// The custom set-up (dialog 9571); true when confirmed.
bool V8MISCUTILS_CUSTOMTCPRINT(TCPrintSetupRec& options);

namespace v8miscutils {
// The options of "Pay Defaults", or those of a first use.
TCPrintSetupRec ReadTimeCardOptions();
}  // namespace v8miscutils
