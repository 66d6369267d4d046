// The automation script runner: drives the program unattended from the text
// file "payroll auto script.txt" on the user's desktop (open a company, close
// out old records, set the pay date and the checks' modes, run a pay run, set
// a report period, print a report or a bundle, write the forms hand-off, and
// finally delete the script and quit).
//
// The runner is off unless the script-runner preference (a bit of 'V10p'
// 128) is on, and it runs only when this run was signed in with the
// full-access password. The whole script is checked before any line is
// carried out: every command must be known and every argument valid (dates
// that exist, a year, a quarter 1-4, a month 1-12, the modes' words, a
// company name that is a plain file name), else nothing is run. Lines are
// then carried out in order; the first line that cannot be carried out is
// logged and ends the run. "quit" ends the program through its normal
// shutdown (the defaults are written back).
#pragma once

#include <string>

#include "platform/MacTypes.h"

inline constexpr const char* kScriptFileName = "payroll auto script.txt";
inline constexpr const char* kScriptLogName = "Payroll Test Log";
// The bit of GLOBALVARIABLES_G_V10PREFFLAGS that turns the runner on.
constexpr SmallInt kScriptRunnerPrefBit = 12;

// Command codes of a script line.
enum : SmallInt {
    kScriptNotACommand = -1,
    kScriptOpenCompany = 10,
    kScriptClearRecords = 20,
    kScriptRunPayroll = 50,
    kScriptPayrollDate = 51,
    kScriptOverwriteMode = 55,
    kScriptPrintMode = 56,
    kScriptReportPeriod = 70,
    kScriptReportYear = 71,
    kScriptReportQuarter = 72,
    kScriptReportMonth = 73,
    kScriptReportDate = 74,
    kScriptReportRange = 75,
    kScriptPrintReport = 80,
    kScriptPrintBundle = 81,
    kScriptFormsFile = 85,
    kScriptLogState = 97,
    kScriptDeleteScript = 98,
    kScriptQuit = 99,
};

// The script's messages go to the log file (else to alerts).
extern bool GLOBALVARIABLES_G_LOGSTATE;

// Runs the script when the file exists, the preference is on and the run was
// signed in with full access.
void SCRIPTING_CHECKSCRIPTING();
// Reads the next line byte by byte (a line ends at 13, 10, 3 or the end of
// the file; at most 255 characters are kept). 0 when a line was read, also an
// empty line ended by a line end; else the read error (eofErr at the end).
OSErr SCRIPTING_READTEXTLINE(SmallInt refNum, Str255& line);
// Splits the line into words and returns its command code with its arguments.
SmallInt SCRIPTING_PARSESCRIPTCOMMAND(const Str255& line, Str255& arg1, Str255& arg2);
// Appends one line to "Payroll Test Log" in the user's Logs folder.
void LogScriptResult(const Str255& text);
// The forms hand-off test of command 85: true when the forms program was started.
bool SCRIPTING_STATEFORMMADNESS();

namespace scripting {
// Whether the arguments of a parsed line are valid for its command.
bool ArgumentsValid(SmallInt command, const Str255& arg1, const Str255& arg2);
// A script line asked to quit: the program shuts down normally at once.
bool QuitRequested();
}  // namespace scripting
