// Evaluations of employees: the evaluation window, a new evaluation, the
// review reminder and the printout of a saved evaluation.
#pragma once

#include <functional>

#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/MacTypes.h"

struct EvalQInMemRec;

// Adds a one-time review reminder on the date (0: the person is asked, dialog
// 9510) to the company's reminder file, and records the date as the next
// review of the employee file named (none when empty). Without a reminder
// file no reminder is written and the person is told; the review date is
// still recorded. False when the person cancelled.
bool APPRAISER_ADDREVUEREMINDER(LongWord date, const Str255& employeeName, const Str255& employeeFile);

constexpr SmallInt kReviewDateDialog = 9510;

constexpr SmallInt kAppraiserDialog = 9505;
constexpr SmallInt kEvaluateDialog = 9506;
constexpr SmallInt kChooseSurveyDialog = 9509;

// The evaluation window (dialog 9505) until it is closed: the employees of
// the main window's list (its "New Employee Settings" row taken out
// meanwhile), the evaluations of the one selected, and the buttons that
// evaluate, print, schedule a review, clear the file and edit the forms.
// Without a survey form, and none made when asked, it does not open.
void OpenAppraiser();
// Fills the evaluation window's history list, and the date, score and
// evaluator of the latest evaluation, for the employee selected; empty when
// none is selected or the employee has no evaluation file.
void APPRAISER_OPENAPPRAISER_BUILDLIST2(DialogPtr dialog);
// Lets the person choose the form of a new evaluation (dialog 9509) among the
// menu of forms; the choice becomes the current form and carries the mark.
// True for OK.
bool APPRAISER_SELECTSURVEY();
// Asks the current form's questions about the employee one by one (dialog
// 9506) and ends in the save dialog; true when the evaluation was saved.
bool APPRAISER_PROCESSSURVEY(const Str255& employee);
// Shows question n in the evaluation dialog, first storing the answers shown
// for question `store` unless noStore.
void APPRAISER_SETUPQUESTION(DialogPtr dialog, ListHandle list, SmallInt n, SmallInt store, bool noStore);
// Copies the answer controls into the answer of question n.
void APPRAISER_DOWNLOADQUESTION(SmallInt n, DialogPtr dialog);
// The answer of question n of the evaluation under way; nil when none.
EvalQInMemRec* APPRAISER_RETURNQUESTION(SmallInt n);
// Prints the saved evaluation 'Evls' id of the employee with its score.
void APPRAISER_PRINTREVIEW(const Str255& employee, SmallInt id);

namespace appraisal {
// Runs a tool of the evaluations with the help viewer and the main window
// hidden; both come back, the main window selected, afterwards.
void WithMainWindowHidden(const std::function<void()>& run);
}  // namespace appraisal
