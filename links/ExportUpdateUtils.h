// The links of a format file in memory while an export of the older set-up
// runs (downloaded before the writer, killed after it), the title look-up the
// writers share, and the plain text listing of one day's paychecks.
#pragma once

#include "links/ExportUpdate.h"
#include "links/IIFExport.h"
#include "links/QIFExport.h"
#include "links/ZarbSupport.h"
#include "platform/Files.h"
#include "platform/MacTypes.h"

// One downloaded link. VariableIndex counts items from 0 as pay-history lines
// do (kind 8 keeps 1..6; "Gross Pay" and "Net Pay", kind 99, become -2 and -3).
struct AltQIFInMemRec;
using AltQIFInMemPtr = AltQIFInMemRec*;
using AltQIFInMemHndl = AltQIFInMemRec**;
struct AltQIFInMemRec {
    PStr<32> AccountName;
    PStr<32> CategoryName;
    Byte VariableKind = 0;
    SmallInt VariableIndex = 0;
    AltQIFInMemHndl next = nullptr;
};

// The head of the downloaded chain (nil when empty).
extern AltQIFInMemHndl EXPORTUPDATEUTILS_FIRSTLINKMATCH;
// The split memo text of the format file (option 'QCfg' 130).
extern Str255 EXPORTUPDATEUTILS_THESPLITMEMO;

// Reads the format file NEWPREFS_LINKUSING of the employee files folder for
// the link kind NEWPREFS_LINKTO: its options into their globals (kind 9 the
// Zarb block, else the option word and the two memos; defaults when missing)
// and its links into a new chain at EXPORTUPDATEUTILS_FIRSTLINKMATCH.
void EXPORTUPDATEUTILS_DOWNLOADLINKS();
// Frees the chain and leaves the head nil.
void EXPORTUPDATEUTILS_KILLLINKS();

// The two link texts of the payroll variable (kind, index in pay-history
// numbering: items from 0, summary lines 1..6); the last matching link of the
// chain wins. Without a link and with noTitle false, second is the variable's
// title (summary line names, else the item file's record title; empty when
// there is none). extra plays no part.
void EXPORTUPDATEUTILS_GETCATTITLE(SmallInt index, SmallInt kind, Str255& first, Str255& second, const Str255& extra,
                                   bool noTitle);

// Writes the text listing of the paychecks dated on date's day of the
// employees of the list file (its name and directory id) into a file the
// user chooses ("Save export file as:"). The file carries social security
// numbers: it is the owner's alone, and is written beside an old one and
// swapped in. True when the file was written; false when the user cancelled
// or the file could not be written (a message says why; an old file stays).
bool EXPORTUPDATEUTILS_EXPORTTEXT(const FSSpec& list, LongWord date);
