// Shared routines of the standard reports.
#pragma once

#include "platform/MacTypes.h"

// The gross and net pay in cents of one posted check, from its pay-history
// rows: the 50-byte rows of the open ".RECS" data fork refNum from byte
// firstByte up to endByte (the start and end offsets of the check's index).
// Deductions take their base amount; employer-paid rows count for nothing;
// reimbursements (by the row's type word) raise the net but not the gross;
// incomes that are not paid out (kind 4) raise the gross but not the net.
// A row that cannot be read is passed over; the end of the file ends the
// rows. The sums are kept in 64 bits and held at the LongInt range.
void CalcGrossAndNet(LongInt& gross, LongInt& net, LongInt firstByte, LongInt endByte, SmallInt refNum);
