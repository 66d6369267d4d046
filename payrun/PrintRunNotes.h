// Notes that a print run keeps in the company folder while its work is not
// yet safe on the disk, so that a start after the program stopped halfway
// can tell the person what was lost.
//
// Printed pages: the checks of a print run go onto one document, whose PDF
// reaches the disk only when the document ends, while each check is posted
// as it is printed. So each printed check is noted (employee and number) in
// ".pages-printing" before it is posted, and the note goes once the PDF has
// its name. A note found at the next start names every check it lists that
// the pay histories hold as posted: its page was lost, and it is to be
// reprinted from the pay history.
//
// The wizard's own queue: the payroll wizard notes in ".wizard-queue" each
// check it queues for itself (the employee's file name) before queueing it,
// and when it opens and closes. Its run ends (its checks printed or
// recorded, the payroll finished or started again) by taking exactly its
// own entries out of the queue, with every entry whose check was posted;
// checks the person queued himself stay. Closed halfway, the wizard finds
// its entries again at its next opening, and the check queue window leaves
// them alone meanwhile. A note found at the next start without its closing
// means the wizard was cut short: its entries are taken out then (the
// checks posted stay posted), so that printing the queue never pays the
// employees left unticked in the wizard.
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"

namespace printrunnotes {

inline constexpr const char* kPagesNoteName = ".pages-printing";
inline constexpr const char* kWizardQueueNoteName = ".wizard-queue";

// A check about to be posted whose page is in the open document: noted,
// flushed, before the posting. False when it could not be noted.
bool NotePagePrinting(const Str255& employee, LongInt number);
// The document ended: written, its PDF has its name and the note goes;
// not written, the person is told now which posted checks have no page,
// and the note goes too.
void DocumentEnded(bool written);

// The wizard opened; it closed (its entries wait for its next opening).
void WizardOpened();
void WizardClosed();
// A check of employee (his file name) is about to be queued for the
// wizard: noted, flushed. False when it could not be noted (the check is
// then not to be queued).
bool NoteWizardEntry(const Str255& employee);
// The whole queue was deleted: the note goes.
void ForgetWizardQueue();
// The wizard's run ended: its own entries and every entry whose check was
// posted leave the queue, and the note goes. The error (the queue and the
// note as they were) or noErr.
OSErr EndWizardQueue();
// The employees whose checks the wizard queued for itself and that still
// wait with their lines in the queue (none without a note).
std::vector<std::string> WizardChecksWaiting();
// Why the check queue window does not open while they wait ("" when none).
std::string WizardChecksWaitingMessage();

// At the opening of a company, after its unfinished changes were undone:
// names the posted checks whose pages were lost, and takes the entries of a
// wizard that was cut short out of the queue (telling whose checks they
// were). Each note then goes. Before the start-up's login
// (GLOBALVARIABLES_MENDSHELDFORLOGIN) it does nothing: it is run again after.
void AfterInterruptedRun();

// The posted checks of the note's lines (employee and number) that the pay
// histories of folder hold; the message naming them ("" when none).
std::string LostPagesMessage(const std::vector<std::pair<Str255, LongInt>>& noted, LongInt folder);

}  // namespace printrunnotes
