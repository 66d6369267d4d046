// A new evaluation of an employee: choosing the survey form, then its
// questions one by one with their answers (check boxes, radio buttons or a
// text), ending in the save dialog.
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "hr/AppraisalUtils.h"
#include "hr/Appraiser.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/FieldLimits.h"
#include "platform/Lists.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "ui/CustomLists.h"
#include "ui/NewUtils.h"
#include "ui/Utilities.h"

namespace {

enum : DialogItemIndex { kChooseOK = 1, kChooseCancel = 2, kChooseList = 4 };
enum : DialogItemIndex {
    kNext = 1,
    kPrevious = 2,
    kDone = 3,
    kCancel = 4,
    kCounter = 5,
    kQuestionArea = 6,
    kQuestionList = 7,
    kQuestionText = 8,
    kFirstCheckBox = 9,  // response i: item 8 + i
    kFirstRadio = 19,    // response i: item 18 + i
    kLastRadio = 28,
    kAnswerText = 29,
    kNotApplicable = 30,
};
// Items 1 and 2 of the menu are not forms, so row r of the chooser's list stands for menu item r +
// 3: item 5 is row 2.
constexpr SmallInt kFirstForm = 3;

// The question's area: its item is hidden so that it takes no clicks from
// the answers drawn in it.
Rect gQuestionArea{};

using appraisal::EnableControl;
using appraisal::ItemRect;
ControlHandle Control(DialogPtr dialog, DialogItemIndex item) { return appraisal::ItemControl(dialog, item); }

using appraisal::AddRow;
using appraisal::SelectedRow;

// Bit 0 of an answer word is the not-applicable mark and bit i is response i, so responses 1 and 3
// ticked give 2 + 8 = 10.
bool Bit(LongInt word, int i) { return (word >> i) & 1; }
void SetBit(LongInt& word, int i, bool on) {
    const auto mask = LongInt(1u << unsigned(i));
    word = on ? word | mask : word & ~mask;
}

// The labels of the answers of a question and whether they are check boxes
// (several answers) or radio buttons (one); response i is label i - 1.
struct Answers {
    std::vector<Str255> labels;
    bool several = false;
};
Answers AnswersOf(const QuestionRec& q) {
    Answers a;
    switch (q.type) {
    case kQuestionYesNo: a.labels = {Str255("Yes"), Str255("No")}; break;
    case kQuestionTrueFalse: a.labels = {Str255("True"), Str255("False")}; break;
    case kQuestionChoice:
    case kQuestionChoices:
        // An empty response is kept as an empty label; dropping it would shift the later responses
        // to other bits and other dialog items.
        for (const auto& r : q.responses) a.labels.emplace_back(r);
        a.several = q.type == kQuestionChoices;
        break;
    default: break;
    }
    return a;
}

void DrawEvaluation(DialogPtr dialog) {
    MoveTo(152, 35);
    LineTo(500, 35);
    DrawDialog(dialog);
}

void SetStepButtons(DialogPtr dialog, SmallInt n) {
    EnableControl(dialog, kNext, n < APPRAISALUTILS_MAXQUESTIONS);
    EnableControl(dialog, kPrevious, n > 1);
}

// EraseRect paints in the current port, hence the switch to the dialog's window and back.
void InvalidateRect(DialogPtr dialog, const Rect& r, bool erase) {
    WindowPtr window = GetDialogWindow(dialog);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    if (erase) EraseRect(&r);
    InvalWindowRect(window, &r);
    SetPort(saved);
}

}  // namespace

// Returns true with the form's name in APPRAISALUTILS_APPRAISALFILE and the menu's check mark
// moved to it. Cancel, or a missing menu or dialog, returns false and leaves both as they were.
bool APPRAISER_SELECTSURVEY() {
    MenuRef menu = APPRAISALUTILS_MENUOFFORMS;
    if (!menu) return false;
    DialogPtr dialog = GetNewDialog(kChooseSurveyDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    SetDialogDefaultItem(dialog, kChooseOK);
    CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog, kChooseList, kBasicListKind, 0);
    ListHandle list = CUSTOMLISTS_LISTOFITEM(dialog, kChooseList);
    const SmallInt marked = NEWUTILS_RETURNITEMSELECTED(menu);
    for (SmallInt i = kFirstForm; list && i <= CountMenuItems(menu); ++i) {
        Str255 name;
        GetMenuItemText(menu, i, name);
        AddRow(list, name);
    }
    if (list && marked >= kFirstForm) LSetSelect(true, Cell{SmallInt(marked - kFirstForm), 0}, list);
    SmallInt row = 0;
    EnableControl(dialog, kChooseOK, SelectedRow(list, row));
    UTILITIES_SETUPMM(dialog);
    bool chosen = false;
    for (;;) {
        const DialogItemIndex item = utilities::NextModalDialogItem(dialog);
        if (item == kChooseCancel) break;
        if (item == kChooseList) {
            ControlHandle box = Control(dialog, kChooseList);
            // A single click only turns OK on or off; a double click on a selected row goes on to
            // the choice below, as OK does.
            const bool any = SelectedRow(list, row);
            EnableControl(dialog, kChooseOK, any);
            if (!(any && box && platform::ListBoxDoubleClicked(box))) continue;
        } else if (item != kChooseOK || !SelectedRow(list, row)) {
            continue;  // Return and Enter choose only while a form is selected
        }
        Str255 name;
        UTILITIES_GETSTRINGINLIST(list, Cell{row, 0}, name);
        APPRAISALUTILS_APPRAISALFILE = PStr<32>(name);
        // The old mark goes first: when the same form is chosen again, the other order would leave
        // it unmarked.
        if (marked > 0) CheckMenuItem(menu, marked, false);
        CheckMenuItem(menu, SmallInt(row + kFirstForm), true);
        chosen = true;
        break;
    }
    DisposeDialog(dialog);
    return chosen;
}

// Question numbers start at 1, and a number outside the list gives null. The pointer leads into
// the vector itself, so it must not be kept once APPRAISALUTILS_FIRSTQUESTION is cleared or
// replaced.
EvalQInMemRec* APPRAISER_RETURNQUESTION(SmallInt n) {
    if (n < 1 || std::size_t(n) > APPRAISALUTILS_FIRSTQUESTION.size()) return nullptr;
    return &APPRAISALUTILS_FIRSTQUESTION[std::size_t(n - 1)];
}

// Copies what the dialog shows into the record of question n. The controls carry no question
// number, so n has to be the question on screen, and the call must come before they are reset for
// another.
void APPRAISER_DOWNLOADQUESTION(SmallInt n, DialogPtr dialog) {
    const QuestionRec q = appraisal::NumberedQuestion(APPRAISALUTILS_READFORM(), n);
    EvalQInMemRec* a = APPRAISER_RETURNQUESTION(n);
    if (!a) return;
    SetBit(a->answer, 0, utilities::CheckBoxOn(dialog, kNotApplicable));
    if (q.type == kQuestionFreeForm) {
        a->text = utilities::DialogItemString(dialog, kAnswerText);
        return;
    }
    const Answers answers = AnswersOf(q);
    const DialogItemIndex first = answers.several ? kFirstCheckBox : kFirstRadio;
    // Writes the bit of each response, off as well as on, so that an answer unticked since the
    // last visit is cleared.
    for (std::size_t i = 1; i <= answers.labels.size(); ++i)
        SetBit(a->answer, int(i),
               !answers.labels[i - 1].empty() && utilities::CheckBoxOn(dialog, DialogItemIndex(first + i - 1)));
}

// n is the question to show and store the one on screen, whose answers are kept first because the
// rest of the method wipes the controls. noStore skips that for the first question, when nothing
// has been shown yet, and after a save that did not go through, when the answers are already
// stored.
void APPRAISER_SETUPQUESTION(DialogPtr dialog, ListHandle list, SmallInt n, SmallInt store, bool noStore) {
    if (!noStore) APPRAISER_DOWNLOADQUESTION(store, dialog);
    InvalidateRect(dialog, gQuestionArea, true);
    // Items 9 to 29 serve all the questions in turn, so they are hidden and the boxes turned off
    // first; otherwise ticks of the last question would carry over.
    for (DialogItemIndex item = kFirstCheckBox; item <= kAnswerText; ++item) {
        HideDialogItem(dialog, item);
        if (item <= kLastRadio) utilities::SetCheckBox(dialog, item, false);
    }
    if (list) {
        for (SmallInt r = 0; r < LRowCount(list); ++r) LSetSelect(r == n - 1, Cell{r, 0}, list);
        LAutoScroll(list);
    }
    const QuestionRec q = appraisal::NumberedQuestion(APPRAISALUTILS_READFORM(), n);
    // ParamText only sets the strings that the dialog's static text refers to, so the counter has
    // to be invalidated to show the new number.
    ParamText(Str255(std::to_string(n)), Str255(std::to_string(APPRAISALUTILS_MAXQUESTIONS)), Str255(), Str255());
    InvalidateRect(dialog, ItemRect(dialog, kCounter), true);
    utilities::SetDialogItemString(dialog, kQuestionText, Str255(q.text));
    const EvalQInMemRec* a = APPRAISER_RETURNQUESTION(n);
    const LongInt answer = a ? a->answer : 0;
    EnableControl(dialog, kNotApplicable, q.type != kQuestionFreeForm);
    utilities::SetCheckBox(dialog, kNotApplicable, Bit(answer, 0));
    if (q.type == kQuestionFreeForm) {
        ShowDialogItem(dialog, kAnswerText);
        utilities::SetDialogItemString(dialog, kAnswerText, a ? a->text : Str255());
        SelectDialogItemText(dialog, kAnswerText, 0, 32767);
    } else {
        const Answers answers = AnswersOf(q);
        const DialogItemIndex first = answers.several ? kFirstCheckBox : kFirstRadio;
        for (std::size_t i = 1; i <= answers.labels.size(); ++i) {
            if (answers.labels[i - 1].empty()) continue;
            const auto item = DialogItemIndex(first + i - 1);
            if (ControlHandle c = Control(dialog, item)) SetControlTitle(c, answers.labels[i - 1]);
            ShowDialogItem(dialog, item);
            utilities::SetCheckBox(dialog, item, Bit(answer, int(i)));
        }
    }
    if (!noStore) UTILITIES_SETUPMM(dialog);
}

// Returns true only once APPRAISER_SAVEEVALUATION has accepted the answers. They live in
// APPRAISALUTILS_FIRSTQUESTION while the dialog is open; it is emptied on entry and again at the
// end, so one employee's answers do not reach the next evaluation.
bool APPRAISER_PROCESSSURVEY(const Str255& employee) {
    APPRAISALUTILS_FIRSTQUESTION.clear();
    APPRAISALUTILS_EVALTOTAL = APPRAISALUTILS_EVALOUTOF = APPRAISALUTILS_EVALSKIPPED = 0;
    const std::vector<QuestionRec> form = APPRAISALUTILS_READFORM();
    std::vector<EvalQInMemRec> answers = appraisal::StartAnswers(form);
    // Question numbers are 16-bit: a form asks at most that many.
    if (answers.size() > std::size_t(std::numeric_limits<SmallInt>::max()))
        answers.resize(std::size_t(std::numeric_limits<SmallInt>::max()));
    APPRAISALUTILS_MAXQUESTIONS = SmallInt(answers.size());
    if (answers.empty()) {
        utilities::StopMessage(Str255("That survey has no questions in it, sorry.  Either add some questions or use a "
                                      "different survey."));
        return false;
    }
    DialogPtr dialog = GetNewDialog(kEvaluateDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    // The answers are handed over only once the dialog exists, so the early returns leave the
    // shared list empty.
    APPRAISALUTILS_FIRSTQUESTION = std::move(answers);
    SetDialogDefaultItem(dialog, kNext);
    platform::SetDialogItemLimit(dialog, kAnswerText, 255);  // what a free-form answer keeps
    // Read before the hiding, which moves the item's rectangle out of the window.
    gQuestionArea = ItemRect(dialog, kQuestionArea);
    HideDialogItem(dialog, kQuestionArea);
    CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog, kQuestionList, kBasicListKind, 0);
    ListHandle list = CUSTOMLISTS_LISTOFITEM(dialog, kQuestionList);
    for (SmallInt n = 1; list && n <= APPRAISALUTILS_MAXQUESTIONS; ++n)
        AddRow(list, Str255(appraisal::NumberedQuestion(form, n).text));
    SmallInt n = 1;
    APPRAISER_SETUPQUESTION(dialog, list, n, 0, true);
    SetStepButtons(dialog, n);
    SetWTitle(GetDialogWindow(dialog), Str255("Evaluate:  ") + employee);
    ShowWindow(GetDialogWindow(dialog));
    UTILITIES_SETUPMM(dialog);
    const utilities::ModalEventOptions options;
    bool saved = false;
    // n changes only after the screen has been stored under the old number: going from question 2
    // to 3 passes 3 to show and 2 to store. Changing n first would file the answers under the
    // wrong question.
    auto show = [&](SmallInt to) {
        APPRAISER_SETUPQUESTION(dialog, list, to, n, false);
        n = to;
        SetStepButtons(dialog, n);
    };
    for (bool running = true; running;) {
        const DialogItemIndex item = appraisal::NextItemDrawnBy(dialog, options, DrawEvaluation);
        switch (item) {
        case kNext:
            // Return and Enter do nothing on the last question.
            if (n < APPRAISALUTILS_MAXQUESTIONS) show(SmallInt(n + 1));
            break;
        case kPrevious:
            if (n > 1) show(SmallInt(n - 1));
            break;
        case kDone:
            // Stepping stores the question being left, but Done leaves none, so the one on screen
            // is stored here before the save.
            APPRAISER_DOWNLOADQUESTION(n, dialog);
            if (APPRAISER_SAVEEVALUATION(employee)) {
                saved = true;
                running = false;
                break;
            }
            APPRAISER_SETUPQUESTION(dialog, list, n, n, true);
            UTILITIES_SETUPMM(dialog);
            break;
        case kCancel: running = false; break;
        // A selected row leads to its question, after the current answers are stored; a click that
        // leaves no row selected puts the selection back on the question shown.
        case kQuestionList: {
            SmallInt row = 0;
            if (SelectedRow(list, row))
                show(SmallInt(row + 1));
            else if (list)
                LSetSelect(true, Cell{SmallInt(n - 1), 0}, list);
            break;
        }
        case kNotApplicable: utilities::ToggleCheckBox(dialog, item); break;
        default:
            if (item >= kFirstCheckBox && item < kFirstRadio) {
                utilities::ToggleCheckBox(dialog, item);
            } else if (item >= kFirstRadio && item <= kLastRadio) {
                // Clicking item 20 sets it and clears 19 and 21 to 28, hidden ones included, so
                // one response at most is on. A second click on it does not clear it.
                for (DialogItemIndex r = kFirstRadio; r <= kLastRadio; ++r) utilities::SetCheckBox(dialog, r, r == item);
            }
            break;
        }
    }
    DisposeDialog(dialog);
    APPRAISALUTILS_FIRSTQUESTION.clear();
    return saved;
}
