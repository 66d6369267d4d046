// Queueing checks without looking at each one: the automatic pay run of the
// Process menu, and the queueing of one employee's check for the
// process-payroll wizard.
#pragma once

#include "platform/MacTypes.h"

constexpr SmallInt kAutoProcessAlert = 717;
constexpr SmallInt kAutoProcessDialog = 673;

// Queues the check of every employee of the pay-run list from the one shown
// to the end of the list (or until the user stops it).
void PROCESSPAYROLL_HANDLEAUTOPROCESS();

// Loads, fills (time cards or the hours-import file), calculates and queues
// the new check of the employee file name; true when it was queued.
bool MULTIMAINDLOGS_V17QUEUECHECK(const Str255& name);
// Loads the employee's new check.
void MULTIMAINDLOGS_V17LOADEMPLOYEE(const Str255& name);
// Calculates the loaded check.
void MULTIMAINDLOGS_V17CALCULATECHECK();
// Sets SETPRINTUNIT_GROSSPAY and SETPRINTUNIT_NETPAY from the check lines.
void MULTIMAINDLOGS_V17GETGROSSNET();
// Adds the calculated check to the queue and frees its lines; true when added.
bool MULTIMAINDLOGS_V17ADDCHECKTOQUEUE(const Str255& name);
// Sets to "X" the one of print, deposit, record that matches the process
// choice of the employee's queue entry; leaves them when there is none.
void MULTIMAINDLOGS_V17GETQUEUECHECKDECISION(const Str255& name, Str255& print, Str255& deposit, Str255& record);

// Queues a fresh check for every employee of the chosen employee list (the
// defaults' list) who is not terminated and, with onlyMissing, has no entry
// in the queue yet. The number of checks queued; -1, nothing queued, when
// the queue cannot hold a check for every one of them (the person is told).
SmallInt MULTIMAINDLOGS_V17QUEUELISTEMPLOYEES(bool onlyMissing);
