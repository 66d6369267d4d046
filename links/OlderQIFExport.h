// The QIF and Big Business export of the older send/post set-up: one day's
// paychecks through the links of a link-format file (downloaded into
// EXPORTUPDATEUTILS_FIRSTLINKMATCH), written to a file the user names.
//
// Each paycheck is one transaction on the bank account: its amount is the
// net pay leaving the bank (negative), and its splits add up to it. Wages go
// out as negative splits (the Gross Pay link's account for the whole gross,
// else each pay line on its own link's name or its title), deductions stay
// as positive splits. The Net Pay link names the bank account the
// transaction itself is on, so it gives no split. A link that names two
// accounts puts the line on its first usable one. A paycheck whose splits
// would not add up refuses the export with a message naming it; no file is
// written then.
#pragma once

#include <string>
#include <vector>

#include "links/QIFExport.h"
#include "platform/Files.h"
#include "platform/MacTypes.h"

// Exports the paychecks dated on date's day of the employees of the list file
// (its name, in the employee files folder): a Big Business file when
// NEWPREFS_LINKTO is 10, an IIF file when it is 99, a QIF file otherwise,
// proposed as the short date followed by " Export.BB", " Export.IIF" or
// " Export.QIF" in the save dialog ("Save export file as:"). fixedQIF writes
// "Payroll Post.QIF" (".BB", ".IIF") and fixedIIF "Payroll Post.IIF" in the
// payroll folder without asking. formatted false writes a plain listing
// instead (no extension): per paycheck a labelled block of date, check
// number, net, name, address and social security number, its splits as
// account and amount, and a dashed line. True when a file with at least one
// paycheck was written; false when the user cancelled, there was nothing to
// export, a paycheck did not balance or the file could not be written (a
// message says which).
bool EXPORTUPDATEUTILS_EXPORTIT(const FSSpec& list, LongWord date, bool formatted, bool fixedQIF, bool fixedIIF);

namespace links::olderqif {

// The splits of one paycheck through the downloaded links; total is the
// transaction's amount (minus the net pay).
links::qif::CheckSplits PaycheckSplits(const std::vector<YTDRecord>& rows);

// The Big Business line of one paycheck (CR LF at its end).
std::string BigBusinessLine(LongInt checkNumber, LongWord date, const NewRecord& employee,
                            const links::qif::CheckSplits& splits);

// The IIF transaction of one paycheck: its TRNS line on bank with the net
// pay, one SPL line per split (the other side of its amount), ENDTRNS.
std::string IIFTransaction(const setprintunit::PostedCheck& check, LongWord date, const NewRecord& employee,
                           const links::qif::CheckSplits& splits, const std::string& bank);

// The block of one paycheck in the plain listing.
std::string ListingBlock(const setprintunit::PostedCheck& check, LongWord date, const NewRecord& employee,
                         const links::qif::CheckSplits& splits);

}  // namespace links::olderqif
