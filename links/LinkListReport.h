// The printed link lists: the links of the export set-up's format file,
// printed straight to the printer, and the summary of the designation
// dialog's links with its warnings, item check and hints, shown in the
// report preview.
#pragma once

#include "platform/Lists.h"
#include "platform/MacTypes.h"

// Prints the links list of the export set-up dialog (EXPORTUPDATE_THELIST2)
// under the name of the format file marked in the format menu; the column
// titles follow the link kind (9 and 99 have their own). Nothing when the
// print dialog is cancelled.
void EXPORTUPDATE_PRINTEXPORTLISTREPORT(SmallInt linkKind);

// Records the summary of the links list (rows: display text, kind, index,
// debit flag, account, account name) against the variables list (names in
// column 0) as page pictures and shows them in the report preview. firstGen,
// firstInc, firstWith and firstCont are the rows of the variables list where
// the summary lines, incomes, deductions and employer contributions start.
void BROVIKLINK_PRINTEXPORTLIST(ListHandle variables, ListHandle links, SmallInt firstGen, SmallInt firstInc,
                                SmallInt firstWith, SmallInt firstCont);
