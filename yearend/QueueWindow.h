// Year-end forms: the queue window. It lists the forms waiting in one queue
// file (the W-2 queue, or the 1099 queue of the kind the form window shows),
// one row per record in file order, and edits, removes and prints them. The
// form window opens it with "View/Print Queue…" and stays open behind it.
//
// Each routine exists twice, W2REPORTS_ for the W-2 side and V11W2REPORTS_ for
// the 1099 side; each takes the form kind (is1099) and is called with its own.
//
// The queue file is the only record of the entries and is never moved or
// renamed here: a removal writes the kept records beside the queue and swaps
// them in only when complete (a failure leaves the queue whole and says so);
// printing a selection copies the selected records into a scratch file
// ("Queue Selection", owner-only) in the same folder, prints that and deletes
// it. A "BU Queue" left by an older version is left alone.
#pragma once

#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/MacTypes.h"
#include "yearend/FormData.h"

namespace yearend {

// The scratch file a printed selection is copied into (same folder as the queue).
inline constexpr const char* kQueueSelectionName = "Queue Selection";

// Dialog and alert of the queue window.
inline constexpr SmallInt kQueueWindowDialogID = 130;
inline constexpr SmallInt kQueueRemoveAlertID = 1041;
// Items of dialog 130.
enum QueueWindowItem : SmallInt {
    kQueueCloseItem = 1,
    kQueuePrintItem = 2,
    kQueuePrintAllItem = 3,
    kQueueRemoveItem = 4,
    kQueueRemoveAllItem = 5,
    kQueueListItem = 7,
    kQueueReportItem = 8,
    kQueueEditItem = 9,
    kQueueW3Item = 13,
    kQueue1096Item = 14,
};

// The row text of a queued W-2: field 18 (first name and initial), a blank,
// field 34 (last name).
Str255 QueueRowText(const W2QData& record);
// The row text of a queued 1099: field 4 (the recipient's name) up to its
// first carriage return.
Str255 QueueRowText(const New1099QueueRec& record);

// The queue file of a kind: "Payroll W2 Queue", or the current 1099 queue
// (V11W2REPORTS_TEN99QUEUENAME).
Str255 QueueFileName(bool is1099);
// The number of whole records in the queue of a kind (0 when it cannot be opened).
LongInt QueueCount(bool is1099);

// The rows selected in a list, in order.
std::vector<SmallInt> SelectedRows(ListHandle list);
// Writes the records at `rows` (in file order) of the queue of a kind into the
// file `name` in the queue's folder (replacing any file of that name; 0600).
// False (and no file left) on any failure. The queue is only read.
bool CopyQueueRows(bool is1099, const std::vector<SmallInt>& rows, const Str255& name);
// Removes the records at `rows` from the queue of a kind: the kept records are
// written beside the queue and swapped in at the close. False when anything
// failed; the queue is then as it was.
bool RemoveQueueRows(bool is1099, const std::vector<SmallInt>& rows);

}  // namespace yearend

// Runs the queue window until the user closes it.
void W2REPORTS_VIEWW2QUEUE(bool is1099);
void V11W2REPORTS_VIEWW2QUEUE(bool is1099);
// Copies the form window's fields into rec: only what the field mapping covers is written
// (W-2 slots 2, 16, 17, 35 and those above W2REPORTUTILS_MAXIMUMFIELDS, and
// 1099 flags 9 to 20, keep what rec held). The form's year goes into rec.
void W2REPORTS_SAVEW2PAGE(yearend::W2QData& rec, bool is1099);
void V11W2REPORTS_SAVEW2PAGE(yearend::New1099QueueRec& rec, bool is1099);
// Copies rec into the form window's fields (not redrawn: callers invalidate).
void W2REPORTS_DUMPW2PAGE(yearend::W2QData rec, bool is1099);
void V11W2REPORTS_DUMPW2PAGE(yearend::New1099QueueRec rec, bool is1099);
// The number of whole records of the kind's queue as decimal text ("0" when
// the queue cannot be opened).
void W2REPORTS_GETNUMINQUEUE(bool is1099, Str255& text);
void V11W2REPORTS_GETNUMINQUEUE(bool is1099, Str255& text);
// Removes the selected rows' records from the queue (after the window's yes/no
// question); a failure says so in an alert and leaves the queue whole.
void W2REPORTS_DELETEPARTIALQUEUE(ListHandle list, bool is1099);
void V11W2REPORTS_DELETEPARTIALQUEUE(ListHandle list, bool is1099);
// Prints the selected rows' records through the queue's print dialog.
void W2REPORTS_BUILDPARTIALQUEUE(ListHandle list, bool is1099, DialogRef queueWindow);
void V11W2REPORTS_BUILDPARTIALQUEUE(ListHandle list, bool is1099, DialogRef queueWindow);
