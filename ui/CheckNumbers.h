// The one counter of check numbers.
//
// GLOBALVARIABLES_CHECKNUMBER is the number the next check, liability
// payment, advance or register entry is proposed with. Every place that
// gives one out (a check posted, a liability check, a payment entered in a
// liability register, an advance, a register entry) moves it past that
// number (CheckNumberGivenOut where no other step does), so that no number
// is proposed twice, whatever order the windows are used in.
//
// When the company is opened, the counter starts above every number of the
// books (UTILITIES_GETHIGHCHECKNUM): the check register, the pay histories,
// the number kept in the company folder before
// a restore (KeepAfterRestore), which lies outside every
// backup, the main job's record of the checks it printed, and the highest
// number any check was printed with, a restore took out of the books or a
// payment entered by hand in a liability register carries
// (NumberPrinted, kept beside the counter in a file of its own; a liability
// register's rows are never read for it, so that a damaged row cannot move
// the counter), so that a restored older set of files
// never hands out again a number printed or posted after the backup was
// made, even when one of those files is lost.
#pragma once

#include <string>

#include "platform/MacTypes.h"

namespace checknumbers {

// number (above 0) was given out: the counter moves past it. 0 and below
// (no number, a direct deposit's -111) change nothing.
void CheckNumberGivenOut(LongInt number);

// The number kept in the open company's folder (KeepAfterRestore, or
// NumberPrinted with printed): none, read, damaged (anything but a number
// above 0 written as this program writes it, or one that leaves no next
// check number), or not to be read or written (a folder of that name).
struct KeptNumber {
    enum State { kNone, kRead, kDamaged, kUnusable } state = kNone;
    LongInt number = 0;  // kRead
};
KeptNumber ReadKeptNumber(bool printed = false);
// The highest of the two kept numbers (0 when neither can be read).
LongInt KeptHighestNumber();
// A check was printed with number, a payment was entered by hand in a
// liability register with it, or number was given out before a restore
// took it out of the books (above 0; a direct deposit's -111 and 0 change
// nothing): it is kept, on disk and outside any change of files that may be
// undone, as the highest number printed when it is above the one kept, so
// that a check printed and never posted, or posted and then taken out of the
// books, never gives its number again, whatever becomes of the counter. A
// damaged one is rebuilt and named when the company is opened.
void NumberPrinted(LongInt number);
// The highest check number the main job's record gives an employee with a
// file in employeeFolder (0 when none): the number of a check printed is
// known outside the books too.
LongInt HighestRecordedNumber(LongInt employeeFolder);
// When the company is opened, with highest the highest number given out
// that anything holds and booksHighest that of the books alone: a damaged
// counter is rebuilt from highest and the person told; one that cannot be
// read or written is named to the person (once a run); a number above the
// books that only the main job's record still knew is kept in the counter
// again. Before the start-up's login (GLOBALVARIABLES_MENDSHELDFORLOGIN)
// nothing is written or told: the figures wait for KeepHeldCounter.
void KeepCounterWithTheBooks(LongInt highest, LongInt booksHighest);
// What KeepCounterWithTheBooks held before the login, done now (nothing
// when it held nothing).
void KeepHeldCounter();
// The names of the files, in the company folder, that keep them.
inline constexpr const char* kKeptNumberFileName = ".check-numbers";
inline constexpr const char* kPrintedNumberFileName = ".printed-check-numbers";

// Before a restore writes older files into the open company: the highest
// number given out so far (the books as they are now and this run's
// numbers).
LongInt HighestGivenOut();
// After that restore: highest is kept in the company folder, outside the
// archive, and the counter stays past it whatever the restored books hold.
// False when it could not be written.
bool KeepAfterRestore(LongInt highest);

}  // namespace checknumbers
