// The survey form editor: the list of a form's questions with the pop-up of
// forms, the question dialog and its two sub-dialogs (the responses with
// their points, and the default answer of a free-form question).
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "hr/AppraisalUtils.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/FieldLimits.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "ui/CustomLists.h"
#include "ui/NewUtils.h"
#include "ui/Utilities.h"

namespace {

// Edit, Delete, Up and Down must stay consecutive, because the button helpers step from kSetupEdit
// to kSetupDown as one range.
enum : DialogItemIndex {
    kSetupDone = 1,
    kSetupList = 2,
    kSetupNew = 3,
    kSetupEdit = 4,
    kSetupDelete = 5,
    kSetupUp = 6,
    kSetupDown = 7,
    kSetupForms = 10,
    kSetupSample = 11,
};
// The type buttons must stay consecutive: a click on item 8 becomes type 3, and type 3 lights item
// 8. The frame and the two points areas only lend their rectangles and are then hidden.
enum : DialogItemIndex {
    kQuestionOK = 1,
    kQuestionCancel = 2,
    kQuestionText = 4,
    kQuestionFirstType = 6,  // type t is item t + 5
    kQuestionLastType = 10,
    kQuestionPointsArea = 11,
    kQuestionPoints1 = 13,
    kQuestionDefault = 14,
    kQuestionPoints2 = 15,
    kQuestionLabel1 = 16,
    kQuestionLabel2 = 17,
    kQuestionFrame = 18,
    kQuestionPointsArea2 = 19,
    kQuestionResponses = 20,
    kQuestionResponses5 = 21,
    kQuestionSaveNext = 22,
};
// The most points one response of a question can be worth.
constexpr LongInt kMostPoints = 100;
// Goes in front of a deleted question's text in the list. EnableRowButtons reads it back from the
// cell, so the form need not be read again at each click.
constexpr uint8_t kDeletedMark = 13;

using appraisal::EnableControl;
using appraisal::ItemRect;
ControlHandle Control(DialogPtr dialog, DialogItemIndex item) { return appraisal::ItemControl(dialog, item); }

Str255 RowText(const QuestionRec& q) {
    Str255 text;
    if (q.flags & kQuestionDeleted) text += Str255::fromBytes(std::string(1, char(kDeletedMark)));
    text += Str255(q.text);
    return text;
}

void SetRow(ListHandle list, SmallInt row, const Str255& text) {
    LSetCell(text.bytes().data(), SmallInt(text.size()), Cell{row, 0}, list);
}

Str255 RowOf(ListHandle list, SmallInt row) {
    Str255 text;
    UTILITIES_GETSTRINGINLIST(list, Cell{row, 0}, text);
    return text;
}

// LGetSelect searches from cell 0 on, so this gives the first selected row. With no selection or a
// null list the result is false and row keeps its old value.
bool Selected(ListHandle list, SmallInt& row) {
    Cell cell{0, 0};
    if (!list || !LGetSelect(true, &cell, list)) return false;
    row = cell.v;
    return true;
}

void SelectOnly(ListHandle list, SmallInt row) {
    for (SmallInt r = 0; r < LRowCount(list); ++r) LSetSelect(r == row, Cell{r, 0}, list);
}

// Shows the error held in the global, so call it straight after the failed write, before another
// operation can replace that value.
void ReportUnsaved() {
    utilities::StopMessage(Str255("The question could not be saved in the survey form \"" +
                                  std::string(Str255(APPRAISALUTILS_APPRAISALFILE).bytes()) + "\" (error " +
                                  std::to_string(GLOBALVARIABLES_THEERR) + ")."));
}

// ---- The form set-up dialog ----------------------------------------------------------------

void Rebuild(ListHandle list) {
    // A count of 0 tells LDelRow to remove every row. The selection goes with them, which is why
    // the callers set the row buttons again afterwards.
    LDelRow(0, 0, list);
    APPRAISALUTILS_SETUPAPPRAISER_MAKEQLIST(list);
}

void EnableRowButtons(DialogPtr dialog, ListHandle list) {
    SmallInt row = 0;
    const bool any = Selected(list, row);
    for (DialogItemIndex item = kSetupEdit; item <= kSetupDown; ++item) EnableControl(dialog, item, any);
    if (!any) return;
    if (ControlHandle del = Control(dialog, kSetupDelete)) {
        // The title depends on the first byte of the row, and the test for an empty text comes
        // first because there may be no byte to look at.
        const Str255 text = RowOf(list, row);
        SetControlTitle(del, Str255(!text.empty() && uint8_t(text.bytes()[0]) == kDeletedMark ? "Undelete" : "Delete"));
    }
    // The loop above enabled both arrows; this takes back the one that would leave the list. Of
    // three rows, row 0 loses Up and row 2 loses Down, since 2 < 3 - 1 is false.
    EnableControl(dialog, kSetupUp, row > 0);
    EnableControl(dialog, kSetupDown, row < LRowCount(list) - 1);
}

void DisableRowButtons(DialogPtr dialog) {
    for (DialogItemIndex item = kSetupEdit; item <= kSetupDown; ++item) EnableControl(dialog, item, false);
}

// The question stays in the form; only its flag flips. The row number serves as the position in
// the form, which holds because the list is filled in the order READFORM returns.
void ToggleDeleted(DialogPtr dialog, ListHandle list) {
    SmallInt row = 0;
    if (!Selected(list, row)) return;
    const std::vector<QuestionRec> rows = APPRAISALUTILS_READFORM();
    if (std::size_t(row) >= rows.size()) return;
    QuestionRec q = rows[std::size_t(row)];
    q.flags ^= kQuestionDeleted;
    // The form is written before the list is touched, so after a failure the row and the button
    // still show the old state.
    if (appraisal::WriteFormQuestion(row, q) != noErr) {
        ReportUnsaved();
        return;
    }
    SetRow(list, row, RowText(q));
    if (ControlHandle del = Control(dialog, kSetupDelete))
        SetControlTitle(del, Str255(q.flags & kQuestionDeleted ? "Undelete" : "Delete"));
}

// Swaps the texts of two neighbouring rows instead of rebuilding the list, so that the selection
// can follow the moved question.
void Move(DialogPtr dialog, ListHandle list, bool down) {
    SmallInt row = 0;
    if (!Selected(list, row)) return;
    const SmallInt other = SmallInt(down ? row + 1 : row - 1);
    if (other < 0 || other >= LRowCount(list)) return;
    APPRAISALUTILS_MOVEITUPMOVEITDOWN(row, down);
    // Both texts are read before either is written, since the first SetRow overwrites one of them.
    const Str255 a = RowOf(list, row), b = RowOf(list, other);
    SetRow(list, row, b);
    SetRow(list, other, a);
    SelectOnly(list, other);
    // The button just used depends on the new place, while the opposite one has a neighbour for
    // certain: the row just left. Of three rows, moving row 1 down gives other = 2, so Down goes
    // off and Up on.
    EnableControl(dialog, down ? kSetupDown : kSetupUp, down ? other < LRowCount(list) - 1 : other > 0);
    EnableControl(dialog, down ? kSetupUp : kSetupDown, true);
}

// The item of the menu of forms the pop-up starts on: the marked one, else
// the current form's.
SmallInt ShownForm(MenuRef menu) {
    if (const SmallInt marked = NEWUTILS_RETURNITEMSELECTED(menu); marked > 0) return marked;
    // The forms start at item 3; ChooseForm takes item 1 as the command for a new form and refuses
    // item 2.
    for (SmallInt i = 3; i <= CountMenuItems(menu); ++i) {
        Str255 name;
        GetMenuItemText(menu, i, name);
        if (name == Str255(APPRAISALUTILS_APPRAISALFILE)) return i;
    }
    return 1;
}

// A choice in the pop-up of forms; before is its value before the click.
void ChooseForm(DialogPtr dialog, ListHandle list, SmallInt& before) {
    ControlHandle popup = Control(dialog, kSetupForms);
    MenuRef menu = APPRAISALUTILS_MENUOFFORMS;
    if (!popup || !menu) return;
    const SmallInt value = GetControlValue(popup);
    if (value == 1) {
        // When no new form comes of it, the pop-up has to go back, or it would rest on the command
        // instead of a form.
        if (!APPRAISALUTILS_SAVENEWREVIEW()) {
            SetControlValue(popup, before);
            return;
        }
        // The new form is taken from the end of the menu. The maximum has to rise first, because a
        // control cuts a value above its maximum down to it.
        const SmallInt last = CountMenuItems(menu);
        SetControlMaximum(popup, last);
        SetControlValue(popup, last);
    } else if (value < 3) {
        SetControlValue(popup, before);
        return;
    }
    Str255 name;
    GetMenuItemText(menu, GetControlValue(popup), name);
    // Must be set before Rebuild, which reads the form without passing a name and so relies on
    // this global.
    APPRAISALUTILS_APPRAISALFILE = PStr<32>(name);
    // The next refused choice falls back on this form.
    before = GetControlValue(popup);
    Rebuild(list);
    DisableRowButtons(dialog);
}

// ---- The question dialog --------------------------------------------------------------------

struct QuestionDialog {
    DialogPtr dialog = nullptr;
    // A working copy. The sub-dialogs change it at once, but the form sees it only through
    // SaveQuestion, so Cancel drops the changes.
    QuestionRec q{};
    // The type whose button is on; q.type takes it over only on saving.
    LongInt type = kQuestionFreeForm;
    // The frame and the two parts of the points area, whose items are hidden
    // so that they take no clicks from the fields drawn in them.
    Rect frame{}, points{}, points2{};
};
QuestionDialog* gQuestion = nullptr;  // the one shown, for its drawing

// All is zero or empty except the type. The id is fetched in SaveQuestion, so a cancelled new
// question asks for none.
QuestionRec NewQuestion() {
    QuestionRec q{};
    q.type = kQuestionFreeForm;
    return q;
}

// The two points fields serve only yes/no and true/false questions; for these other types they are
// greyed.
bool Dimmed(LongInt type) { return type == kQuestionFreeForm || type == kQuestionChoice || type == kQuestionChoices; }

// Handed to NextItemDrawnBy as a plain function, hence the use of gQuestion. The greying must
// follow DrawDialog, because it works on what is already drawn.
void DrawQuestionDialog(DialogPtr dialog) {
    if (gQuestion) FrameRect(&gQuestion->frame);
    DrawDialog(dialog);
    if (!gQuestion || !Dimmed(gQuestion->type)) return;
    Pattern gray{};
    GetQDGlobalsGray(&gray);
    PenPat(&gray);
    // patBic clears the dots where the pattern is black, so the gray pattern thins out the fields
    // instead of covering them.
    PenMode(patBic);
    for (const Rect* r : {&gQuestion->points, &gQuestion->points2}) PaintRect(r);
    // The pen state belongs to the port, so the pattern and mode would otherwise spoil later
    // drawing.
    PenNormal();
}

// The type's radio button on, the buttons of its answers enabled, and the
// labels of the two answers for a yes/no or true/false question.
void SetTypeControls(QuestionDialog& d) {
    DialogPtr dialog = d.dialog;
    for (DialogItemIndex item = kQuestionFirstType; item <= kQuestionLastType; ++item)
        utilities::SetCheckBox(dialog, item, item == d.type + 5);
    // At most one of these three buttons is on. The two choice types have a button each, though
    // both lead to the same responses dialog.
    EnableControl(dialog, kQuestionDefault, d.type == kQuestionFreeForm);
    EnableControl(dialog, kQuestionResponses, d.type == kQuestionChoice);
    EnableControl(dialog, kQuestionResponses5, d.type == kQuestionChoices);
    if (d.type == kQuestionYesNo || d.type == kQuestionTrueFalse) {
        const bool yes = d.type == kQuestionYesNo;
        utilities::SetDialogItemString(dialog, kQuestionLabel1, Str255(yes ? "Yes:" : "True:"));
        utilities::SetDialogItemString(dialog, kQuestionLabel2, Str255(yes ? "No:" : "False:"));
    }
}

void FillQuestion(QuestionDialog& d) {
    DialogPtr dialog = d.dialog;
    utilities::SetDialogItemString(dialog, kQuestionText, Str255(d.q.text));
    Str255 number;
    // Filled for every type. For a choice question these are the points of the first two
    // responses, and the greyed fields are not read back on saving.
    NumToString(d.q.points[0], number);
    utilities::SetDialogItemString(dialog, kQuestionPoints1, number);
    NumToString(d.q.points[1], number);
    utilities::SetDialogItemString(dialog, kQuestionPoints2, number);
    // A stored type outside the known range is shown as free-form; otherwise type + 5 would name
    // an item that is no type button.
    d.type = d.q.type >= kQuestionFreeForm && d.q.type <= kQuestionChoices ? d.q.type : kQuestionFreeForm;
    SetTypeControls(d);
    SelectDialogItemText(dialog, kQuestionText, 0, 32767);
}

// Greying only removes dots, so the areas are erased before they are drawn for another type.
// Invalidating them makes the next update draw them afresh.
void RedrawPointsArea(const QuestionDialog& d) {
    WindowPtr window = GetDialogWindow(d.dialog);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // EraseRect draws in the current port, so the dialog has to be that port for the loop; the
    // caller's port is put back after it.
    SetPortWindowPort(window);
    for (const Rect* r : {&d.points, &d.points2}) {
        EraseRect(r);
        InvalWindowRect(window, r);
    }
    SetPort(saved);
}

// The points of a response as typed: a whole number from 0 to kMostPoints,
// an empty field 0. A refused text is named and selected.
bool TypedPoints(DialogPtr dialog, DialogItemIndex item, LongInt& points) {
    return utilities::TakeWholeNumberItem(dialog, item, "points of a response", 0, kMostPoints, points, true);
}

// The entries' checks; each failure is shown. True when all pass.
bool QuestionChecksPass(QuestionDialog& d) {
    // Carried through the first two checks, so an empty question and missing responses are both
    // reported in one go. The points are looked at only when those two pass.
    bool pass = true;
    if (utilities::DialogItemString(d.dialog, kQuestionText).empty()) {
        utilities::StopMessage(Str255("Please fill in the question field of this window begin continuing!"));
        pass = false;
    }
    if (d.type == kQuestionChoice && d.q.responses[0].empty()) {
        utilities::StopMessage(
            Str255("Multiple choice questions require answers!  Click the RESPONSES button to provide them."));
        pass = false;
    }
    // Read only to be checked; SaveQuestion reads the fields again. The && stops at the first
    // refused field, so one message appears at a time.
    LongInt points = 0;
    if (pass && (d.type == kQuestionYesNo || d.type == kQuestionTrueFalse))
        pass = TypedPoints(d.dialog, kQuestionPoints1, points) && TypedPoints(d.dialog, kQuestionPoints2, points);
    return pass;
}


// Saves the question shown at the position (-1: appended with a new id).
void SaveQuestion(QuestionDialog& d, SmallInt position) {
    d.q.text = utilities::DialogItemString(d.dialog, kQuestionText);
    d.q.type = d.type;
    // For the other types q.points is left alone: there the values come from the responses dialog,
    // and the greyed fields may still show older ones.
    if (d.type == kQuestionYesNo || d.type == kQuestionTrueFalse) {
        // Checked by QuestionChecksPass.
        TypedPoints(d.dialog, kQuestionPoints1, d.q.points[0]);
        TypedPoints(d.dialog, kQuestionPoints2, d.q.points[1]);
    }
    // An edited question keeps its id; only an appended one gets a new id, just before it is
    // written.
    if (position < 0) d.q.id = APPRAISALUTILS_GETQID();
    if (appraisal::WriteFormQuestion(position, d.q) != noErr) ReportUnsaved();
}

}  // namespace

// Only adds rows, so the list must be empty for row n to be question n; Rebuild clears it first.
// Deleted questions get a row too, or the row numbers would stop matching the positions.
void APPRAISALUTILS_SETUPAPPRAISER_MAKEQLIST(ListHandle list) {
    if (!list) return;
    for (const QuestionRec& q : APPRAISALUTILS_READFORM()) {
        const SmallInt row = LAddRow(1, LRowCount(list), list);
        SetRow(list, row, RowText(q));
    }
}

// Runs the editor until Done. Edits and deletions are written to the form as they are made, so
// closing has nothing left to save.
void APPRAISALUTILS_SETUPAPPRAISER() {
    DialogPtr dialog = GetNewDialog(kFormSetupDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return;
    SetDialogDefaultItem(dialog, kSetupDone);
    DisableRowButtons(dialog);
    CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog, kSetupList, kBasicListKind, 0);
    ListHandle list = CUSTOMLISTS_LISTOFITEM(dialog, kSetupList);
    SmallInt before = 0;
    if (ControlHandle popup = Control(dialog, kSetupForms); popup && APPRAISALUTILS_MENUOFFORMS) {
        utilities::AttachPopupMenu(popup, APPRAISALUTILS_MENUOFFORMS, ShownForm(APPRAISALUTILS_MENUOFFORMS));
        // Remembered because the pop-up already shows the new choice by the time ChooseForm runs.
        before = GetControlValue(popup);
    }
    APPRAISALUTILS_SETUPAPPRAISER_MAKEQLIST(list);
    UTILITIES_SETUPMM(dialog);
    utilities::ModalEventOptions options;
    // This dialog has no Cancel item, so Escape counts as OK, which is item 1, Done.
    options.escape = utilities::EscapeKey::OK;
    for (;;) {
        const DialogItemIndex item = utilities::NextModalDialogItem(dialog, options);
        if (item == kSetupDone) break;
        switch (item) {
        case kSetupList: {
            SmallInt row = 0;
            ControlHandle box = Control(dialog, kSetupList);
            // The tests run left to right, so a single click never opens the editor. After Rebuild
            // nothing is selected, and EnableRowButtons below then turns the buttons off.
            if (box && platform::ListBoxDoubleClicked(box) && Selected(list, row) && APPRAISALUTILS_EDITQUESTION(row))
                Rebuild(list);
            EnableRowButtons(dialog, list);
            break;
        }
        case kSetupNew:
            // -1 asks for a new question. The list is rebuilt only when the editor reports a
            // change the rows must show.
            if (APPRAISALUTILS_EDITQUESTION(-1)) {
                Rebuild(list);
                DisableRowButtons(dialog);
            }
            break;
        case kSetupEdit: {
            SmallInt row = 0;
            if (Selected(list, row) && APPRAISALUTILS_EDITQUESTION(row)) {
                Rebuild(list);
                DisableRowButtons(dialog);
            }
            break;
        }
        case kSetupDelete: ToggleDeleted(dialog, list); break;
        case kSetupUp: Move(dialog, list, false); break;
        case kSetupDown: Move(dialog, list, true); break;
        case kSetupForms: ChooseForm(dialog, list, before); break;
        case kSetupSample: APPRAISALUTILS_SAMPLEREVIEW(); break;
        default: break;
        }
    }
    DisposeDialog(dialog);
}

// The result says whether the list needs rebuilding, not whether OK was clicked: changed points
// alone give false, because a row shows only the question's text.
bool APPRAISALUTILS_EDITQUESTION(SmallInt position) {
    QuestionDialog d;
    if (position >= 0) {
        const std::vector<QuestionRec> rows = APPRAISALUTILS_READFORM();
        if (std::size_t(position) >= rows.size()) return false;
        d.q = rows[std::size_t(position)];
    } else {
        d.q = NewQuestion();
    }
    d.dialog = GetNewDialog(kQuestionDialog, nullptr, kFirstWindowOfClass);
    if (!d.dialog) return false;
    SetDialogDefaultItem(d.dialog, kQuestionOK);
    // The rectangles must be read before the items are hidden, since HideDialogItem moves an
    // item's rectangle out of view.
    d.frame = ItemRect(d.dialog, kQuestionFrame);
    d.points = ItemRect(d.dialog, kQuestionPointsArea);
    d.points2 = ItemRect(d.dialog, kQuestionPointsArea2);
    for (DialogItemIndex item : {kQuestionFrame, kQuestionPointsArea, kQuestionPointsArea2}) HideDialogItem(d.dialog, item);
    SetWTitle(GetDialogWindow(d.dialog), Str255(position < 0 ? "New Question" : "Edit Question"));
    // The position stays the same for the whole loop, so with an existing question a second save
    // would overwrite the first. With -1 each save appends.
    if (position >= 0) HideDialogItem(d.dialog, kQuestionSaveNext);
    platform::SetDialogItemLimit(d.dialog, kQuestionText, 255);  // what a question keeps
    FillQuestion(d);
    Str255 remembered(d.q.text);
    // Put back at the end, so that a question dialog opened over another leaves the outer one its
    // drawing data.
    QuestionDialog* const outer = gQuestion;
    gQuestion = &d;
    UTILITIES_SETUPMM(d.dialog);
    utilities::ModalEventOptions options;
    options.escape = utilities::EscapeKey::OK;
    bool savedAny = false, result = false;
    for (;;) {
        const DialogItemIndex item = appraisal::NextItemDrawnBy(d.dialog, options, DrawQuestionDialog);
        if (item == kQuestionCancel) {
            // Cancel drops only the question shown. Those already saved with the save-and-next
            // button are in the form, so the list must still be rebuilt.
            result = savedAny;
            break;
        }
        if (item >= kQuestionFirstType && item <= kQuestionLastType) {
            if (item == d.type + 5) continue;
            d.type = item - 5;
            SetTypeControls(d);
            RedrawPointsArea(d);
            continue;
        }
        if (item == kQuestionDefault) {
            // The default answer dialog takes the question from q.text, so what has been typed so
            // far is copied there first.
            d.q.text = utilities::DialogItemString(d.dialog, kQuestionText);
            APPRAISALUTILS_GETDEFAULTFF(d.q);
            continue;
        }
        if (item == kQuestionResponses || item == kQuestionResponses5) {
            APPRAISALUTILS_GETRESPONSES(d.q);
            continue;
        }
        if (item != kQuestionOK && item != kQuestionSaveNext) continue;
        if (!QuestionChecksPass(d)) continue;
        SaveQuestion(d, position);
        if (item == kQuestionOK) {
            // For a new question remembered is empty while the checks demand some text, so OK then
            // gives true.
            result = !(Str255(d.q.text) == remembered) || savedAny;
            break;
        }
        savedAny = true;
        // A blank record keeps the responses, points and id of the saved question out of the next
        // one.
        d.q = NewQuestion();
        remembered = Str255();
        FillQuestion(d);
        RedrawPointsArea(d);
    }
    gQuestion = outer;
    DisposeDialog(d.dialog);
    return result;
}

// Response i has its text in item 3 + 2i and its points in item 4 + 2i: items 5 and 6 for the
// first, 23 and 24 for the tenth.
void APPRAISALUTILS_GETRESPONSES(QuestionRec& question) {
    DialogPtr dialog = GetNewDialog(kResponsesDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return;
    SetDialogDefaultItem(dialog, 1);
    SetDialogCancelItem(dialog, 2);
    for (int i = 1; i <= 10; ++i) {
        // A response keeps 51 characters.
        platform::SetDialogItemLimit(dialog, DialogItemIndex(3 + 2 * i), 51);
        utilities::SetDialogItemString(dialog, DialogItemIndex(3 + 2 * i), Str255(question.responses[i - 1]));
        Str255 points;
        // An empty response shows blank points instead of 0; TypedPoints reads the blank as 0
        // again.
        if (!question.responses[i - 1].empty()) NumToString(question.points[i - 1], points);
        utilities::SetDialogItemString(dialog, DialogItemIndex(4 + 2 * i), points);
    }
    SelectDialogItemText(dialog, 5, 0, 32767);
    DialogItemIndex hit = 0;
    // Collected apart from the question, so that a refused field or Cancel leaves the old points
    // untouched.
    LongInt points[10] = {};
    do {
        // A refused field sets hit back to 0, which ends the check at that field and keeps the
        // dialog running.
        ModalDialog(nullptr, &hit);
        // OK takes the responses only when every points field is a number of the scale.
        for (int i = 1; hit == 1 && i <= 10; ++i)
            if (!TypedPoints(dialog, DialogItemIndex(4 + 2 * i), points[i - 1])) hit = 0;
    } while (hit != 1 && hit != 2);
    if (hit == 1)
        for (int i = 1; i <= 10; ++i) {
            question.responses[i - 1] = PStr<51>(utilities::DialogItemString(dialog, DialogItemIndex(3 + 2 * i)));
            question.points[i - 1] = points[i - 1];
        }
    DisposeDialog(dialog);
}

void APPRAISALUTILS_GETDEFAULTFF(QuestionRec& question) {
    // ParamText supplies the text that ^0 stands for in a dialog's static items, so it is set
    // before the dialog is made and drawn.
    ParamText(Str255(question.text), Str255(), Str255(), Str255());
    DialogPtr dialog = GetNewDialog(kDefaultAnswerDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return;
    SetDialogDefaultItem(dialog, 1);
    SetDialogCancelItem(dialog, 2);
    platform::SetDialogItemLimit(dialog, 4, 50);  // what the default answer keeps
    utilities::SetDialogItemString(dialog, 4, Str255(question.defaultAnswer));
    SelectDialogItemText(dialog, 4, 0, 32767);
    DialogItemIndex hit = 0;
    do ModalDialog(nullptr, &hit);
    while (hit != 1 && hit != 2);
    // Cancel leaves the old answer. A new one stays in the caller's record until that is saved.
    if (hit == 1) question.defaultAnswer = PStr<50>(utilities::DialogItemString(dialog, 4));
    DisposeDialog(dialog);
}
