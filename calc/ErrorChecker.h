// The company's error-checking rules as far as the pay run needs them now:
// the totals of the check in memory.
#pragma once

#include "platform/MacTypes.h"

// The totals of the check in memory (GLOBALVARIABLES_FIRSTYTD) in cents:
// gross and net pay, deductions and employer-paid items. Also sets
// SETPRINTUNIT_GROSSPAY and SETPRINTUNIT_NETPAY, which printing, queueing
// and posting read.
void ERRORCHECKER_GETGROSSNET(LongInt& gross, LongInt& net, LongInt& deductions, LongInt& employerPaid);
