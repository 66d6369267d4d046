// The survey form editor: a session that makes a new form and its questions
// (with the checks of the question dialog), reopening a question without a
// change, deleting, undeleting and moving questions, and form names that
// never name a path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hr/AppraisalUtils.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "tests/hr/SurveyFixture.h"
#include "tests/support/Screens.h"
#include "tests/support/WindowSession.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"

namespace {

using surveytest::Question;

class SurveyEditorTest : public surveytest::SurveyDialogFixture {
protected:
    // Replaces the text of an edit field of the front dialog, as typed.
    void Field(DialogItemIndex item, const std::string& text) {
        user.then([item, text] { utilities::SetDialogItemString(Front(), item, Str255(text)); });
    }
    static std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        ListHandle list = CUSTOMLISTS_LISTOFITEM(Front(), 2);
        for (SmallInt r = 0; list && r < LRowCount(list); ++r) {
            Str255 text;
            UTILITIES_GETSTRINGINLIST(list, Cell{r, 0}, text);
            rows.emplace_back(text.bytes());
        }
        return rows;
    }
    // The pixels of the list's scroll bar edge (beside the rows) that are not dark.
    static int LightEdgePixels() {
        ListHandle list = CUSTOMLISTS_LISTOFITEM(Front(), 2);
        if (!list || !list->vScroll) return -1;
        const Rect bar = (*list->vScroll)->contrlRect;
        int light = 0;
        for (SmallInt v = SmallInt(bar.top + 1); v < bar.bottom - 1; ++v) {
            const RGBColor c = platform::PortPixel(GetDialogPort(Front()), bar.left, v);
            if (c.red > 0x4000 || c.green > 0x4000 || c.blue > 0x4000) ++light;
        }
        return light;
    }
    static std::string Title(DialogItemIndex item) {
        ControlHandle c = nullptr;
        Str255 title;
        if (GetDialogItemAsControl(Front(), item, &c) == noErr && c) GetControlTitle(c, title);
        return std::string(title.bytes());
    }
};

TEST_F(SurveyEditorTest, ASessionMakesAFormWithQuestionsThatReopensUnchanged) {
    APPRAISALUTILS_APPRAISALFILE = PStr<32>();
    APPRAISER_BUILDMENUOFFORMS();
    ASSERT_NE(APPRAISALUTILS_MENUOFFORMS, nullptr);
    std::size_t alertsBefore = platform::ShownAlerts().size();
    testsupport::RunWindowSession(
        kFormSetupDialog,
        {[&] { user.popup(10, 1).waitDialog(kNewFormDialog).type("Annual").clickItem(1).waitDialog(kFormSetupDialog); },
         [&] {
             EXPECT_EQ(std::string(Str255(APPRAISALUTILS_APPRAISALFILE).bytes()), "Annual");
             // An empty question is refused; then a yes/no question with its points.
             user.clickItem(3).waitDialog(kQuestionDialog).clickItem(22).alertButton(1);
             user.type("Arrives on time?").clickItem(8).clickItem(13).key("cmd-a").type("5");
             Field(15, "0");
             user.screenshot(Shot("survey-question")).clickItem(22);
             // A multiple-choice question needs its responses.
             user.type("Quality of work").clickItem(7).clickItem(22).alertButton(1);
             user.clickItem(20).waitDialog(kResponsesDialog);
             Field(5, "Excellent");
             Field(6, "10");
             Field(7, "Good");
             Field(8, "5");
             Field(9, "Poor");
             user.screenshot(Shot("survey-responses")).clickItem(1).waitDialog(kQuestionDialog).clickItem(22);
             // A free-form question with its default answer, saved with OK.
             user.type("Comments").clickItem(14).waitDialog(kDefaultAnswerDialog).type("None so far");
             user.screenshot(Shot("survey-default-answer")).clickItem(1).waitDialog(kQuestionDialog).clickItem(1);
             user.waitDialog(kFormSetupDialog);
         },
         [&] {
             EXPECT_EQ(Rows(), (std::vector<std::string>{"Arrives on time?", "Quality of work", "Comments"}));
             EXPECT_EQ(LightEdgePixels(), 0);  // the rows added left the scroll bar's edge standing
             user.screenshot(Shot("survey-forms")).clickItem(1);
         }},
        [] { APPRAISALUTILS_SETUPAPPRAISER(); });
    ASSERT_TRUE(user.finished()) << user.describeScreen();
    const std::vector<std::string> alerts = testsupport::AlertTextsSince(alertsBefore);
    EXPECT_EQ(alerts, (std::vector<std::string>{
                          "Please fill in the question field of this window begin continuing!",
                          "Multiple choice questions require answers!  Click the RESPONSES button to provide them."}));

    const std::vector<QuestionRec> rows = APPRAISALUTILS_READFORM();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].type, kQuestionYesNo);
    EXPECT_EQ(rows[0].points[0], 5);
    EXPECT_EQ(rows[0].points[1], 0);
    EXPECT_EQ(rows[1].type, kQuestionChoice);
    EXPECT_EQ(Str255(rows[1].responses[1]).utf8(), "Good");
    EXPECT_EQ(rows[1].points[0], 10);
    EXPECT_EQ(rows[1].points[2], 0);
    EXPECT_EQ(rows[2].type, kQuestionFreeForm);
    EXPECT_EQ(Str255(rows[2].defaultAnswer).utf8(), "None so far");
    EXPECT_NE(rows[0].id, rows[1].id);
    EXPECT_NE(rows[1].id, rows[2].id);
    EXPECT_NE(rows[0].id, rows[2].id);

    // Opened again and left with Escape (which saves): the form is unchanged.
    const std::string bytes = FormBytes();
    ASSERT_EQ(bytes.size(), 3 * std::size_t(kQuestionSize));
    testsupport::RunWindowSession(kFormSetupDialog,
                                  {[&] {
                                      user.doubleClickItemAt(2, Point{8, 20}).waitDialog(kQuestionDialog);
                                      user.expectItemText(4, "Arrives on time?").expectItemText(16, "Yes:");
                                      user.screenshot(Shot("survey-edit-question")).key("escape");
                                      user.waitDialog(kFormSetupDialog).clickItem(1);
                                  }},
                                  [] { APPRAISALUTILS_SETUPAPPRAISER(); });
    ASSERT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(FormBytes(), bytes);
}

// The points of a response as typed, in the question dialog and in the
// responses dialog: a whole number from 0 to 100 (empty is 0). Every other
// text is named, the dialog stays, and nothing is taken until it is mended.
TEST_F(SurveyEditorTest, PointsAreWholeNumbersOfTheScale) {
    const char* const kRefused[] = {"1,2,3", "12.345", "-5", "--1", "1e5", "99999999999", "0x10", "12abc", "101"};
    const std::string kMessage = "The points of a response must be a whole number from 0 to 100.";
    APPRAISALUTILS_APPRAISALFILE = PStr<32>();
    APPRAISER_BUILDMENUOFFORMS();
    ASSERT_NE(APPRAISALUTILS_MENUOFFORMS, nullptr);
    const std::size_t alertsBefore = platform::ShownAlerts().size();
    testsupport::RunWindowSession(
        kFormSetupDialog,
        {[&] { user.popup(10, 1).waitDialog(kNewFormDialog).type("Points").clickItem(1).waitDialog(kFormSetupDialog); },
         [&] {
             user.clickItem(3).waitDialog(kQuestionDialog).type("Arrives on time?").clickItem(8);
             for (const char* typed : kRefused) {
                 Field(13, typed);
                 user.clickItem(22).alertButton(1).expectDialog(kQuestionDialog).expectItemText(13, typed);
             }
             Field(13, " ");
             Field(15, "100");
             user.clickItem(22);
             user.type("Quality of work").clickItem(7).clickItem(20).waitDialog(kResponsesDialog);
             Field(5, "Excellent");
             Field(7, "Good");
             Field(8, "");
             for (const char* typed : kRefused) {
                 Field(6, typed);
                 user.clickItem(1).alertButton(1).expectDialog(kResponsesDialog).expectItemText(6, typed);
             }
             Field(6, " 10 ");
             user.clickItem(1).waitDialog(kQuestionDialog).clickItem(1).waitDialog(kFormSetupDialog);
         },
         [&] { user.clickItem(1); }},
        [] { APPRAISALUTILS_SETUPAPPRAISER(); });
    ASSERT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(testsupport::AlertTextsSince(alertsBefore), std::vector<std::string>(2 * std::size(kRefused), kMessage));
    const std::vector<QuestionRec> rows = APPRAISALUTILS_READFORM();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].points[0], 0);
    EXPECT_EQ(rows[0].points[1], 100);
    EXPECT_EQ(rows[1].points[0], 10);
    EXPECT_EQ(rows[1].points[1], 0);
}

// A response keeps 51 characters and a default answer 50: their fields take
// no more (the rest of the typing is refused with a beep), so what is shown
// is what is saved.
TEST_F(SurveyEditorTest, ResponsesAndTheDefaultAnswerTakeNoMoreThanTheyKeep) {
    APPRAISALUTILS_APPRAISALFILE = PStr<32>();
    APPRAISER_BUILDMENUOFFORMS();
    ASSERT_NE(APPRAISALUTILS_MENUOFFORMS, nullptr);
    const std::string typed = "Exceeds every expectation of the role, in every season of the year";
    ASSERT_GT(typed.size(), 60u);
    testsupport::RunWindowSession(
        kFormSetupDialog,
        {[&] { user.popup(10, 1).waitDialog(kNewFormDialog).type("Long").clickItem(1).waitDialog(kFormSetupDialog); },
         [&] {
             user.clickItem(3).waitDialog(kQuestionDialog).type("Quality of work").clickItem(7).clickItem(20);
             user.waitDialog(kResponsesDialog).type(typed).expectItemText(5, typed.substr(0, 51));
             Field(6, "10");
             user.clickItem(1).waitDialog(kQuestionDialog).clickItem(22);
             user.type("Comments").clickItem(14).waitDialog(kDefaultAnswerDialog).type(typed);
             user.expectItemText(4, typed.substr(0, 50)).clickItem(1).waitDialog(kQuestionDialog).clickItem(1);
             user.waitDialog(kFormSetupDialog);
         },
         [&] { user.clickItem(1); }},
        [] { APPRAISALUTILS_SETUPAPPRAISER(); });
    ASSERT_TRUE(user.finished()) << user.describeScreen();
    const std::vector<QuestionRec> rows = APPRAISALUTILS_READFORM();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(std::string(Str255(rows[0].responses[0]).bytes()), typed.substr(0, 51));
    EXPECT_EQ(std::string(Str255(rows[1].defaultAnswer).bytes()), typed.substr(0, 50));
}

// The name field of "New Survey" shows its caret blinking: over each blink
// interval of the platform's clock the caret's pixels turn on and off.
TEST_F(SurveyEditorTest, TheNewSurveyNameCaretBlinks) {
    APPRAISALUTILS_APPRAISALFILE = PStr<32>();
    APPRAISER_BUILDMENUOFFORMS();
    ASSERT_NE(APPRAISALUTILS_MENUOFFORMS, nullptr);
    // The dark pixels of the name field (empty: only the caret can be dark).
    const auto caretPixels = [] {
        DialogItemType type = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(Front(), 5, &type, &h, &r);  // the name field
        int dark = 0;
        for (SmallInt v = r.top; v < r.bottom; ++v)
            for (SmallInt x = r.left; x < r.right; ++x) {
                const RGBColor c = platform::PortPixel(GetDialogPort(Front()), x, v);
                if (c.red < 0x4000 && c.green < 0x4000 && c.blue < 0x4000) ++dark;
            }
        return dark;
    };
    std::vector<int> seen;
    testsupport::RunWindowSession(
        kFormSetupDialog,
        {[&] { user.popup(10, 1).waitDialog(kNewFormDialog); },
         [&] {
             seen.push_back(caretPixels());
             user.screenshot(Shot("new-survey-caret-on"));
             for (int i = 0; i < 4; ++i) user.pause(long(GetCaretTime())).then([&] { seen.push_back(caretPixels()); });
             user.clickItem(2).waitDialog(kFormSetupDialog).clickItem(1);  // Cancel, Done
         }},
        [] { APPRAISALUTILS_SETUPAPPRAISER(); });
    ASSERT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_EQ(seen.size(), 5u);
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i] > 0, i % 2 == 0) << i << ": " << seen[i];
}

TEST_F(SurveyEditorTest, DeleteUndeleteAndMovesRewriteOnlyTheirRows) {
    WriteForm({Question(1, kQuestionYesNo, {1, 0}), Question(2, kQuestionChoice, {3, 1}),
               Question(3, kQuestionFreeForm, {})});
    APPRAISER_BUILDMENUOFFORMS();
    testsupport::RunWindowSession(
        kFormSetupDialog,
        {[&] {
             EXPECT_FALSE(Enabled(4));
             testsupport::ClickListRow(2, 1);
         },
         [&] {
             EXPECT_TRUE(Enabled(6) && Enabled(7));
             EXPECT_EQ(Title(5), "Delete");
             user.clickItem(5);
         },
         [&] {
             EXPECT_EQ(Rows()[1], "\rQuestion 2");
             EXPECT_EQ(Title(5), "Undelete");
             EXPECT_NE(APPRAISALUTILS_READFORM()[1].flags & kQuestionDeleted, 0);
             user.screenshot(Shot("survey-forms-deleted")).clickItem(5);
         },
         [&] {
             EXPECT_EQ(Rows()[1], "Question 2");
             EXPECT_EQ(APPRAISALUTILS_READFORM()[1].flags, 0);
             user.clickItem(7);
         },
         [&] {
             // The last row: Move Down is off, Move Up on.
             EXPECT_EQ(Rows(), (std::vector<std::string>{"Question 1", "Question 3", "Question 2"}));
             EXPECT_FALSE(Enabled(7));
             EXPECT_TRUE(Enabled(6));
             user.clickItem(6).clickItem(6);
         },
         [&] {
             EXPECT_EQ(Rows()[0], "Question 2");
             EXPECT_FALSE(Enabled(6));
             user.clickItem(1);
         }},
        [] { APPRAISALUTILS_SETUPAPPRAISER(); });
    ASSERT_TRUE(user.finished()) << user.describeScreen();
    std::vector<LongInt> ids;
    for (const QuestionRec& q : APPRAISALUTILS_READFORM()) ids.push_back(q.id);
    EXPECT_EQ(ids, (std::vector<LongInt>{2, 1, 3}));
}

TEST_F(SurveyEditorTest, FormNamesNeverNameAPath) {
    // A "/" typed in a name stays inside the Defaults folder.
    EXPECT_EQ(APPRAISALUTILS_NEWFORMNAMEPROBLEM(Str255("2026/27")), "");
    EXPECT_NE(APPRAISALUTILS_NEWFORMNAMEPROBLEM(Str255("::Outside")), "");
    EXPECT_NE(APPRAISALUTILS_NEWFORMNAMEPROBLEM(Str255("..")), "");
    APPRAISALUTILS_APPRAISALFILE = PStr<32>("2026/27");
    ASSERT_EQ(appraisal::WriteFormQuestion(-1, Question(1, kQuestionYesNo, {1, 0})), noErr);
    EXPECT_TRUE(exists("Defaults/2026:27"));
    EXPECT_EQ(APPRAISALUTILS_READFORM().size(), 1u);
    // A form name read from an evaluation file that is a path opens nothing.
    HCreate(0, fsRtDirID, "Outside", FourCC("DivA"), kFormFileType);
    SmallInt ref = 0;
    ASSERT_EQ(HOpenDF(0, fsRtDirID, "Outside", fsRdWrPerm, &ref), noErr);
    const QuestionRec q = Question(9, kQuestionYesNo, {1, 0});
    LongInt count = kQuestionSize;
    ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &q, "QuestionRec"), noErr);
    FSClose(ref);
    APPRAISALUTILS_APPRAISALFILE = PStr<32>("::Outside");
    EXPECT_TRUE(APPRAISALUTILS_READFORM().empty());
    EXPECT_NE(appraisal::WriteFormQuestion(-1, q), noErr);
    EXPECT_EQ(APPRAISALUTILS_GETQUESTIONFROMQID(9).id, 0);
}

}  // namespace
