// The deposit period of each row of the process-payroll wizard's liabilities
// page: the period a liability payment is for, stored with its check.
#pragma once

#include "platform/MacTypes.h"

// The period a payment's row opens on: for a payment made quarterly the
// quarter of the run's date (2 to 5), else the whole year (1).
SmallInt V17WIZARD_DEFAULTLIABILITYPERIOD(LongInt paymentFlags, LongWord runDate);
// Sets the period pop-ups of the first rows rows of the open page, from the
// liability look-up list's payments.
void V17WIZARD_FILLLIABILITYPERIODS(SmallInt rows);
// The period chosen in row k (0 to 9): 1 the year, 2 to 5 the quarters, 6 to
// 17 the months.
SmallInt V17WIZARD_LIABILITYPERIOD(SmallInt k);
