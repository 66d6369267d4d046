// Type-ahead lists of pay items: the names of one kind of item with their
// identifiers, for fields that complete themselves while the user types and
// for the list window that lets the user pick a name.
#pragma once

#include "platform/MacTypes.h"
#include "platform/TextEdit.h"

struct NimblRec;
using NimblHndl = NimblRec**;
struct NimblRec {
    PStr<50> name;
    SmallInt id;            // -1 "Regular Pay", -2 "Regular OT", -3 "Regular Dbl OT"; n >= 0 record n
    SmallInt sortPosition;  // place in alphabetical order, from 1
    NimblHndl next;
};

// The answer of a look-up or of the list window that found no entry: never
// an identifier, so that no choice is taken for the first income source.
constexpr SmallInt kNimblNoMatch = -32768;

// Builds the list of kind 1 (income sources, with the three built-in entries
// first), 2 (deductions) or 3 (employer paid items); nil when empty.
NimblHndl NIMBLER_DLNIMBL(SmallInt kind, SmallInt unused1 = 0, SmallInt unused2 = 0, SmallInt unused3 = 0);
// Completes the field to the first entry (list order) its text begins; the
// entry's identifier, or kNimblNoMatch (the field unchanged).
SmallInt NIMBLER_SEARCHNIMBL(TEHandle field, NimblHndl list);
// The list window (dialog 1551) over the field, in alphabetical order; the
// chosen entry's name goes into the field. Its identifier, or kNimblNoMatch
// when the window was cancelled.
SmallInt NIMBLER_DISPLAYNIMBL(TEHandle field, NimblHndl list);
// The identifier of the first entry named text (case and diacritics
// ignored); kNimblNoMatch for an empty text or no such entry.
SmallInt NIMBLER_SEARCHNIMBLTEXT(const Str255& text, NimblHndl list);
// The name of the first entry with that identifier; empty when none.
Str255 NIMBLER_RETURNTITLEFROMRESID(SmallInt id, NimblHndl list);
void NIMBLER_KILLNIMBL(NimblHndl& list);
