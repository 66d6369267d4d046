// Survey forms and evaluations: the question rows of a form file, the answers
// of the evaluation under way and their scoring, the employee's ".EVAL" file
// and clearing it.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/MacTypes.h"
#include "platform/Menus.h"
#include "ui/Utilities.h"

// One question of a survey form, stored as "QuestionRec" (880 bytes).
#pragma pack(push, 2)
struct QuestionRec {
    Str255 text;              // 0
    PStr<50> defaultAnswer;   // 256: the answer a free-form question starts with
    uint8_t pad307;
    PStr<51> responses[10];   // 308
    LongInt points[10];       // 828
    LongInt flags;            // 868: bit 31 set = deleted
    LongInt id;               // 872: unique among the rows of the form
    LongInt type;             // 876: kQuestion…
};

// One answered question of a saved evaluation, stored as "EvalQRec".
struct EvalQRec {
    LongInt id;
    LongInt answer;  // bit 0 not applicable, bit i response i; free form: the 'Evst' id
    LongInt earned;
    LongInt reserved;
    LongInt type;
};

// One saved evaluation, resource 'Evls' from 128, stored as "EvalHistHndl".
struct EvalHistRec {
    LongWord date;      // 0
    LongWord followUp;  // 4
    LongInt score;      // 8
    LongInt outOf;      // 12
    LongInt skipped;    // 16: points possible of the questions not applicable
    LongInt reserved20;
    LongInt start;  // 24: first row in the data fork
    LongInt end;    // 28: just past the last row
    LongInt reserved32;
    PStr<20> evaluator;  // 36
    uint8_t pad57;
    PStr<32> form;  // 58
    uint8_t pad91;
    Str255 comments;  // 92
    LongInt reserved348[20];
    PStr<21> reserved428[5];
};
#pragma pack(pop)
static_assert(sizeof(QuestionRec) == 880 && offsetof(QuestionRec, responses) == 308 &&
              offsetof(QuestionRec, points) == 828 && offsetof(QuestionRec, type) == 876);
static_assert(sizeof(EvalQRec) == 20);
static_assert(sizeof(EvalHistRec) == 538 && offsetof(EvalHistRec, evaluator) == 36 &&
              offsetof(EvalHistRec, form) == 58 && offsetof(EvalHistRec, comments) == 92 &&
              offsetof(EvalHistRec, reserved428) == 428);

enum : LongInt { kQuestionFreeForm = 1, kQuestionChoice, kQuestionYesNo, kQuestionTrueFalse, kQuestionChoices };
constexpr LongInt kQuestionSize = 880;
constexpr LongInt kQuestionDeleted = LongInt(0x80000000u);
constexpr OSType kFormFileType = FourCC("PyQs");
constexpr OSType kEvalFileType = FourCC("Eval");
constexpr ResType kEvalAnswerResType = FourCC("Evst");
constexpr SmallInt kClearEvalDialog = 9508;
constexpr SmallInt kFormsMenu = 9500;
constexpr SmallInt kFormSetupDialog = 9500;
constexpr SmallInt kQuestionDialog = 9501;
constexpr SmallInt kDefaultAnswerDialog = 9502;
constexpr SmallInt kResponsesDialog = 9503;
constexpr SmallInt kNewFormDialog = 615;
constexpr std::size_t kFormNameMax = 25;

// The answer of one question of the evaluation under way (question number n
// is element n - 1).
struct EvalQInMemRec {
    LongInt id = 0;
    LongInt answer = 0;
    LongInt earned = 0;
    LongInt possible = 0;
    Str255 text;  // free form only
};

// Name of the current form, a file in the Defaults folder.
extern PStr<32> APPRAISALUTILS_APPRAISALFILE;
extern std::vector<EvalQInMemRec> APPRAISALUTILS_FIRSTQUESTION;
// The menu of forms (9500): two fixed items, then the form names.
extern MenuRef APPRAISALUTILS_MENUOFFORMS;
// Score, out of and not-applicable points of the evaluation under way.
extern LongInt APPRAISALUTILS_EVALTOTAL;
extern LongInt APPRAISALUTILS_EVALOUTOF;
extern LongInt APPRAISALUTILS_EVALSKIPPED;
// The number of undeleted questions of the form being asked.
extern SmallInt APPRAISALUTILS_MAXQUESTIONS;

// Loads the menu of forms, inserts it as a pop-up menu and appends the names
// of the form files of the Defaults folder, sorted without regard to case.
void APPRAISER_BUILDMENUOFFORMS();
void APPRAISER_BUILDMENUOFFORMS_DOWNLOADEFILES(LongInt dirID);
// Takes the menu of forms out of the menu list and releases it.
void APPRAISER_DISPOSEMENUOFFORMS();
// Asks for the name of a new form (dialog 615) and creates its file; true
// only when a form was created.
bool APPRAISALUTILS_SAVENEWREVIEW();
// Why a new form may not have the name; empty when it may.
std::string APPRAISALUTILS_NEWFORMNAMEPROBLEM(const Str255& name);
// Every row of the current form, deleted ones included; a form that cannot be
// opened or read is empty (the result code stays in GLOBALVARIABLES_THEERR).
std::vector<QuestionRec> APPRAISALUTILS_READFORM();
// A question id no row of the current form carries.
LongInt APPRAISALUTILS_GETQID();
// The first row with the id, deleted or not; an empty record when none.
QuestionRec APPRAISALUTILS_GETQUESTIONFROMQID(LongInt id);
// The type of question number n (1-based, undeleted rows only).
LongInt APPRAISALUTILS_GETQTYPE(SmallInt n);
// Swaps the row at position (0-based) with the one below (down) or above it.
void APPRAISALUTILS_MOVEITUPMOVEITDOWN(SmallInt position, bool down);

// The survey form editor (dialog 9500) on the current form, until Done.
void APPRAISALUTILS_SETUPAPPRAISER();
// One row per row of the current form; a deleted one's text begins with a return.
void APPRAISALUTILS_SETUPAPPRAISER_MAKEQLIST(ListHandle list);
// Edits the question at the position (-1: new questions, dialog 9501); true
// when the list of questions must be rebuilt.
bool APPRAISALUTILS_EDITQUESTION(SmallInt position);
// The ten responses of a question and their points (dialog 9503).
void APPRAISALUTILS_GETRESPONSES(QuestionRec& question);
// The default answer of a free-form question (dialog 9502).
void APPRAISALUTILS_GETDEFAULTFF(QuestionRec& question);
// Draws a text on up to three lines from left at v (later lines indented by
// 20), each cut after a space where it would pass the page's right edge
// less 40; v ends on the last line drawn.
void APPRAISALUTILS_WRITELONGSTRING(const Str255& text, SmallInt& v, SmallInt left, SmallInt lineHeight);
// Prints the current form as a blank evaluation with the points of each answer.
void APPRAISALUTILS_SAMPLEREVIEW();

namespace appraisal {
// Opens the current form's file; bdNamErr when its name is no single file
// name of the Defaults folder.
OSErr OpenForm(SignedByte permission, SmallInt& ref);
// Writes the question at the position (0-based) of the current form, or
// appends it (position -1; the form is made when missing). The result code.
OSErr WriteFormQuestion(LongInt position, const QuestionRec& question);
// Question number n (1-based, undeleted rows only) of the rows; an empty
// record when there is none.
QuestionRec NumberedQuestion(const std::vector<QuestionRec>& rows, LongInt n);
// The control of a dialog's item (nil when it is none), the item's
// rectangle, and a control shown active (on) or dimmed.
ControlHandle ItemControl(DialogPtr dialog, DialogItemIndex item);
Rect ItemRect(DialogPtr dialog, DialogItemIndex item);
void EnableControl(DialogPtr dialog, DialogItemIndex item, bool on);
// One step of a dialog's own loop whose updates draw with draw() (the port
// is the dialog's, between BeginUpdate and EndUpdate).
DialogItemIndex NextItemDrawnBy(DialogPtr dialog, const utilities::ModalEventOptions& options, void (*draw)(DialogPtr));
// The first selected row of a list; false when none is (or there is no list).
bool SelectedRow(ListHandle list, SmallInt& row);
// Appends a row with the text to a list of one column.
void AddRow(ListHandle list, const Str255& text);
// Today one month ahead (December becomes January of the next year).
LongWord OneMonthAhead();
// Decodes the rows of a form file's data fork; a partial last row is left out.
std::vector<QuestionRec> ParseForm(const void* bytes, std::size_t size);
// The in-memory answers of a new evaluation of the undeleted questions.
std::vector<EvalQInMemRec> StartAnswers(const std::vector<QuestionRec>& form);
// trunc(score / outOf × 10000) as "90.00"; empty when outOf is 0.
std::string Percentage(LongInt score, LongInt outOf);
// Appends the answers as one evaluation to the employee's ".EVAL" file
// (created when missing), the free-form texts as 'Evst' resources and hist
// (start and end filled in) as the next 'Evls', whose id goes to *savedID
// when given. False on a file error.
bool AppendEvaluation(const Str255& employee, EvalHistRec hist, const std::vector<EvalQInMemRec>& answers,
                      SmallInt* savedID = nullptr);
// One saved evaluation: its record, its rows and its free-form answers.
struct SavedEvaluation {
    EvalHistRec hist{};
    std::vector<EvalQRec> rows;
    std::map<LongInt, Str255> texts;  // by 'Evst' id
};
// Reads evaluation 'Evls' id of the employee's ".EVAL" file with its rows and
// free-form answers; false when the record is missing or its rows do not fit
// the file (the result code in GLOBALVARIABLES_THEERR).
bool ReadEvaluation(const Str255& employee, SmallInt id, SavedEvaluation& e);
// Empties the employee's ".EVAL" file or keeps only its latest evaluation. The
// new file is built beside the old one and swapped in only when complete; on
// any failure the old file is left as it was and false is returned.
bool ClearEvaluations(const Str255& employee, bool keepLatest);
}  // namespace appraisal

// Scores the answers of the evaluation under way into the three totals.
void APPRAISER_SCOREEMPLOYEE();
// Scores the answers and runs the save dialog (9507): comments, a follow-up
// review (a reminder), the evaluator; appends the evaluation to the
// employee's file. True when it was saved.
bool APPRAISER_SAVEEVALUATION(const Str255& employee);
constexpr SmallInt kSaveEvalDialog = 9507;
// Asks (dialog 9508) whether to delete every evaluation of the employee or keep
// only the latest, and does it; true when the file was cleared.
bool APPRAISER_CLEAREVALFILE(const Str255& employee);
