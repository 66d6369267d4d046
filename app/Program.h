// The main program: one run of the application from launch to exit. It checks
// the platform, resets the shared state, runs the program initialisation
// (folders, "Pay Defaults", the company choice), asks for the program's own
// login, sets up the menus and the start-up questions, then takes one event
// after another until the quit flag stays set, and shuts down in a fixed
// order, writing the program defaults back.
#pragma once

#include <string>

#include "platform/MacTypes.h"

// The state every subsystem relies on at the start of a run.
void SetStartUpState();
// Opens the company window (the main window) once per run, after the company
// is loaded: the Employees tab, or the Process Payroll tab for a signed-in
// restricted user without the right to the employee screen. The time-card
// user gets the time-card window and the run ends.
void DONEWOPEN();

// At quit: asks (dialog 269) whether to print the report bundles marked to
// print at closing, over which period, and prints them. True: the program
// may end; false: the quit is cancelled (Cancel, or the first print dialog
// cancelled, or a bundle that could not be read). True at once without a
// marked bundle.
bool PRINTCLOSINGBUNDLES();

// Runs the program. Returns 0 after the normal shutdown. An early end of the
// start-up (old platform library, agreement declined, company choice quit,
// login refused) ends the process through initutils::EndRun without writing
// anything back; where a test's handler lets the program go on, the result is
// then 1.
int RunPayroll();
// What the last normal shutdown's writing of the program defaults
// (WriteDefaults and the accounting-link settings) gave: noErr when all was
// written, else the first failure (each one is in the diagnostic log).
OSErr DefaultsSaveResult();
// The line the program closes a normal run with: that the defaults were
// written back, or that they could not all be (with the first failure's code).
std::string ClosingLine();

// The check-form name that skips loading a check form at start-up (exactly
// these letters, this case).
inline constexpr const char* kNoCheckFormName = "NO FILE";
// The file in the defaults folder that holds the reports queued by an earlier run.
inline constexpr const char* kReportQueueName = "Report Queue";
