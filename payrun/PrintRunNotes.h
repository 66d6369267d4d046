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
// The wizard's own queue: when the payroll wizard makes the payroll queue
// for its list of employees, ".wizard-queue" says so until the wizard
// closes or the queue is deleted. Found at the next start, it means the
// wizard was cut short: the queue it made is taken out (the checks posted
// stay posted), so that printing the queue never pays the employees left
// unticked in the wizard.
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

// The wizard made the payroll queue for itself.
void NoteWizardQueue();
// The wizard closed, or its queue was deleted: the note goes.
void ForgetWizardQueue();

// At the opening of a company, after its unfinished changes were undone:
// names the posted checks whose pages were lost, and takes out the queue of
// a wizard that was cut short (telling whose checks it held). Each note
// then goes.
void AfterInterruptedRun();

// The posted checks of the note's lines (employee and number) that the pay
// histories of folder hold; the message naming them ("" when none).
std::string LostPagesMessage(const std::vector<std::pair<Str255, LongInt>>& noted, LongInt folder);

}  // namespace printrunnotes
