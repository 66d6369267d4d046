// Evaluations of employees: the review reminder.
#pragma once

#include "platform/MacTypes.h"

// Adds a one-time review reminder on the date (0: the person is asked, dialog
// 9510) to the company's reminder file, and records the date as the next
// review of the employee file named (none when empty). Without a reminder
// file no reminder is written and the person is told; the review date is
// still recorded. False when the person cancelled.
bool APPRAISER_ADDREVUEREMINDER(LongWord date, const Str255& employeeName, const Str255& employeeFile);

constexpr SmallInt kReviewDateDialog = 9510;
