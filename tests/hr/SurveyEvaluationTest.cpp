// A new evaluation: choosing the survey form, answering its questions one by
// one (not applicable, jumps through the list, a cancelled save), the score
// with 32-bit totals, and forms with one question or none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hr/AppraisalUtils.h"
#include "hr/Appraiser.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Menus.h"
#include "platform/ScriptedUser.h"
#include "tests/hr/SurveyFixture.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"
#include "tests/support/WindowSession.h"
#include "ui/NewUtils.h"

namespace {

using surveytest::kEmployee;
using surveytest::Question;

// Drives whole evaluations through their dialogs: a test writes a form to disk, Evaluate runs
// APPRAISER_PROCESSSURVEY while scripted steps answer the questions, and Read loads the saved file
// so that the stored answer bits, points and totals can be checked. The form has to be written
// before Evaluate, because the survey call is handed only the employee's name. The last test saves
// no evaluation and checks how the current form is chosen.
class SurveyEvaluationTest : public surveytest::SurveyDialogFixture {
protected:
    // Runs one evaluation of the current form with the steps.
    bool Evaluate(std::vector<testsupport::Step> steps) {
        bool saved = false;
        // The steps play while the survey call is still running, so saved holds its result only
        // once the session has returned.
        testsupport::RunWindowSession(kEvaluateDialog, std::move(steps),
                                      [&] { saved = APPRAISER_PROCESSSURVEY(Str255(kEmployee)); });
        // EXPECT, because the ASSERT macros need a function that returns void; the screen is
        // described when the script did not run to its end.
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        return saved;
    }
    // Done, then the save dialog with the evaluator.
    void SaveAs(const std::string& evaluator) {
        user.clickItem(3).waitDialog(kSaveEvalDialog).clickItem(9).type(evaluator).clickItem(1);
    }
};

// 20 questions of 2000 points make 40000, more than the 32767 a signed 16-bit total can hold. Done
// is clicked on the first question, so the other nineteen count with the answer they start with,
// response 1.
TEST_F(SurveyEvaluationTest, TwentyAnswersOf2000PointsScore40000) {
    std::vector<QuestionRec> form;
    // Only a form written directly can hold 2000 points, since the question dialog refuses more
    // than 100.
    for (LongInt id = 1; id <= 20; ++id) form.push_back(Question(id, kQuestionChoice, {2000, 5}));
    WriteForm(form);
    const std::size_t alerts = platform::ShownAlerts().size();
    EXPECT_TRUE(Evaluate({[&] {
        user.screenshot(Shot("evaluate-question"));
        // A follow-up without a reminder file: the person is told no reminder was written.
        user.clickItem(3).waitDialog(kSaveEvalDialog).clickItem(9).type("JS").clickItem(6).clickItem(1).alertButton(1);
    }}));
    const std::vector<std::string> told = testsupport::AlertTextsSince(alerts);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("No review reminder was written"), std::string::npos) << told[0];
    const Stored s = Read();
    ASSERT_EQ(s.hists.size(), 1u);
    EXPECT_EQ(Packed(s.hists[0].score), 40000);
    EXPECT_EQ(Packed(s.hists[0].outOf), 40000);
    EXPECT_EQ(appraisal::Percentage(Packed(s.hists[0].score), Packed(s.hists[0].outOf)), "100.00");
    EXPECT_EQ(s.rows.size(), 20u);
    // The answers held in memory are gone once the evaluation has been saved.
    EXPECT_TRUE(APPRAISALUTILS_FIRSTQUESTION.empty());
}

// Visits the questions in the order 1, 2, 4, 2, 3, so that both the step button and the list have
// to store the answer being left and bring back the one being entered.
TEST_F(SurveyEvaluationTest, AnswersSurviveJumpsAndACancelledSaveAndNotApplicableIsSkipped) {
    QuestionRec free = Question(3, kQuestionFreeForm, {});
    free.defaultAnswer = PStr<50>("Fine");
    WriteForm({Question(1, kQuestionYesNo, {5, 0}), Question(2, kQuestionChoice, {1, 3}), free,
               Question(4, kQuestionChoices, {2, 4, 6})});
    EXPECT_TRUE(Evaluate({
        [&] {
            EXPECT_FALSE(Enabled(2));
            EXPECT_TRUE(Enabled(30));
            user.expectItemText(19, "Yes").expectItemValue(19, 1).clickItem(30).clickItem(1);
        },
        [&] {
            user.expectItemText(8, "Question 2").clickItem(20).expectItemValue(20, 1).expectItemValue(19, 0);
            // List rows count from 0: row 3 is the fourth and last question, which is why item 1,
            // the step forward, is off in the next step.
            testsupport::ClickListRow(7, 3);
        },
        [&] {
            EXPECT_FALSE(Enabled(1));
            user.expectItemText(11, "Answer 3").clickItem(9).clickItem(11);
            user.screenshot(Shot("evaluate-several-answers"));
            testsupport::ClickListRow(7, 1);
        },
        [&] {
            user.expectItemValue(20, 1).expectItemValue(19, 0).clickItem(1);
        },
        [&] {
            EXPECT_FALSE(Enabled(30));  // a free-form answer is never "not applicable"
            // Typing replaces the whole default answer, so the text becomes "Great" with nothing
            // left of "Fine".
            user.expectItemText(29, "Fine").type("Great").clickItem(3).waitDialog(kSaveEvalDialog).clickItem(2);
            user.waitDialog(kEvaluateDialog);
        },
        [&] {
            user.expectItemText(29, "Great");
            SaveAs("JS");
        },
    }));
    const Stored s = Read();
    ASSERT_EQ(s.hists.size(), 1u);
    // A single choice earns its response's points out of the highest: 3 of 3 for question 2.
    // Several choices add up: 2 + 6 = 8 of 2 + 4 + 6 = 12 for question 4. The 5 points of question
    // 1 go to skipped instead of outOf, and the free-form question adds nothing.
    EXPECT_EQ(Packed(s.hists[0].score), 3 + 8);
    EXPECT_EQ(Packed(s.hists[0].outOf), 3 + 12);
    EXPECT_EQ(Packed(s.hists[0].skipped), 5);
    ASSERT_EQ(s.rows.size(), 4u);
    // Bit n stands for response n and bit 0 for "not applicable", so 1 | 2 is response 1 marked as
    // not applicable.
    EXPECT_EQ(s.rows[0].answer, 1 | 2);  // not applicable keeps the chosen answer
    EXPECT_EQ(s.rows[0].earned, 0);
    EXPECT_EQ(s.rows[1].answer, 1 << 2);
    EXPECT_EQ(s.rows[3].answer, (1 << 1) | (1 << 3));
    EXPECT_EQ(s.rows[3].earned, 8);
    EXPECT_EQ(s.texts, std::vector<std::string>{"Great"});
}

TEST_F(SurveyEvaluationTest, OneQuestionHasNoStepsAndAnEmptyFormNoEvaluation) {
    WriteForm({Question(1, kQuestionTrueFalse, {1, 0})});
    EXPECT_FALSE(Evaluate({[&] {
        EXPECT_FALSE(Enabled(1));
        EXPECT_FALSE(Enabled(2));
        user.expectItemText(20, "False").key("return").expectDialog(kEvaluateDialog).clickItem(4);
    }}));
    EXPECT_FALSE(exists(std::string("Employee Files/") + kEmployee + ".EVAL"));

    // The only question is deleted, so the form counts as empty although its file still holds a
    // record.
    WriteForm({Question(1, kQuestionTrueFalse, {1, 0}, true)});
    // Queued ahead of the call because the alert comes up inside it; no evaluation dialog opens,
    // so no window session is needed.
    user.alertButton(1);
    EXPECT_FALSE(APPRAISER_PROCESSSURVEY(Str255(kEmployee)));
    EXPECT_EQ(testsupport::LastAlertText(),
              "That survey has no questions in it, sorry.  Either add some questions or use a different survey.");
}

TEST_F(SurveyEvaluationTest, ChoosingTheFormMovesTheMark) {
    for (const char* name : {"Annual", "Beta"}) HCreate(0, defaults_, name, FourCC("DivA"), kFormFileType);
    APPRAISER_BUILDMENUOFFORMS();
    ASSERT_NE(APPRAISALUTILS_MENUOFFORMS, nullptr);
    // Marks "Annual", the current form set by the fixture. The forms start at menu item 3, so list
    // row 1, "Beta", is item 4.
    CheckMenuItem(APPRAISALUTILS_MENUOFFORMS, 3, true);
    bool chosen = false;
    testsupport::RunWindowSession(kChooseSurveyDialog,
                                  {[&] {
                                      EXPECT_TRUE(Enabled(1));
                                      testsupport::ClickListRow(4, 1);
                                  },
                                  [&] { user.screenshot(Shot("choose-survey")).key("return"); }},
                                  [&] { chosen = APPRAISER_SELECTSURVEY(); });
    EXPECT_TRUE(chosen);
    EXPECT_EQ(Str255(APPRAISALUTILS_APPRAISALFILE).utf8(), "Beta");
    EXPECT_EQ(NEWUTILS_RETURNITEMSELECTED(APPRAISALUTILS_MENUOFFORMS), 4);
    // Escape returns false and keeps the earlier choice, "Beta"; it does not go back to "Annual".
    testsupport::RunWindowSession(kChooseSurveyDialog, {[&] { user.key("escape"); }},
                                  [&] { chosen = APPRAISER_SELECTSURVEY(); });
    EXPECT_FALSE(chosen);
    EXPECT_EQ(Str255(APPRAISALUTILS_APPRAISALFILE).utf8(), "Beta");
}

}  // namespace
