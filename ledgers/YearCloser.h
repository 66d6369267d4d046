// Closing out old records: the posted checks of the employees' pay
// histories, their time-card punches and the entries of check registers and
// liability registers dated before a cut-off (or all of them, cut-off 0)
// leave the files, so that the files stay small.
//
// What stays: a pay history keeps the checks posted on or after the cut-off
// (their rows, their 'YTDs' index, renumbered 1..n in their order, and the
// 'VHrs' vacation record of each); a punch file keeps the punches whose time
// in is on or after it; a check register keeps every entry of the cut-off's
// day or later and every older entry not yet cleared; a liability register
// keeps the rows of the cut-off's day or later and its 'Cnfg' resource.
// Registers then start with an opening row that carries what the dropped
// rows added up to, so that every balance after it is what it was (a check
// register's balance too large for one entry's amount takes several).
//
// A close-out is all or nothing: its files are remembered in the company's
// journal before the first is changed, every file is rewritten beside the
// old one and swapped in, and any failure puts every file back. The cut-off
// and what was trimmed are written to the "Payroll Log".
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"

struct V9Register;
struct LiabilityRegister;
struct EZEntryRec;

// The payee of a check register's opening row and the description of a
// liability register's.
inline constexpr const char* kOpeningBalanceText = "Opening Balance";
// A cut-off that is no date (what a script's unreadable date becomes).
inline constexpr LongWord kNoCutOff = 0xFFFFFFFFu;

// The "Close out year" command of the Utilities menu: true when the user
// confirmed and the close-out ran.
bool YEARCLOSER_DELETETOYEAR();
// Trims the pay history of every employee of the "Master List" (0: all
// records). False when the cut-off is kNoCutOff (refused, nothing touched)
// or the close-out failed (every file as it was).
bool YEARCLOSER_DELETEFROMSCRIPT(LongWord cutOff);

// One file each, as part of a close-out (the caller journals them); noErr
// or the failure. A missing file is no failure.
OSErr YEARCLOSER_DELETERECSFILE(const Str255& name, LongInt dirID, LongWord cutOff);
OSErr YEARCLOSER_KILLTC(const Str255& name, LongInt dirID, LongWord cutOff);
OSErr YEARCLOSER_DELETEFROMREG(const Str255& registerName, LongWord cutOff);
OSErr YEARCLOSER_DELETELIAB(const Str255& registerName, LongWord cutOff);
// The flexible-plan register is left as it is.
OSErr YEARCLOSER_DELETEFLEX(const Str255& name, LongWord cutOff);
// The employee's master record has its close-out mark (flag bit 18).
bool YEARCLOSER_DELETETHISONE(const Str255& name, LongInt dirID);

namespace yearcloser {

// The entries of a check register after a close-out at cutOff (0: all),
// with the opening entry first and the balances recomputed; now dates an
// opening entry that has no kept entry to follow. A balance larger than one
// entry's amount holds (21,474,836.47) is carried by several opening entries
// dated alike, each as large as an amount holds but the last. False when the
// rows are damaged (a balance no entries could add up to).
bool TrimCheckRegister(std::vector<V9Register>& entries, LongWord cutOff, LongWord now);
// The same for a liability register's rows.
bool TrimLiabilityRegister(std::vector<LiabilityRegister>& rows, LongWord cutOff, LongWord now);

// What a close-out does.
struct Plan {
    LongWord cutOff = 0;
    std::vector<Str255> checkRegisters;
    std::vector<Str255> liabilityRegisters;
    std::vector<Str255> employees;  // employee file names in the employee folder
    bool payHistory = false;
    bool timeRecords = false;
    bool logCommand = false;  // "Used "Close out year" command" first
    // Employees marked for close-out (flag bit 18) in the list file
    // listName: kept (0), taken off the list (1), or taken off and their
    // files deleted (2).
    Str255 listName;
    SmallInt removeMarked = 0;
    bool tellDone = false;  // the person is told what the close-out wrote
};
// The employees of a list file of the employee folder.
std::vector<EZEntryRec> EmployeesOf(const Str255& listName);
// Runs the plan as one change of the company's files. False (the user told,
// every file as it was) when a step failed.
bool Run(const Plan& plan);
// "records dated before 1/1/26" or "all records".
std::string CutOffText(LongWord cutOff);

}  // namespace yearcloser
