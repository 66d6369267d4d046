// Survey form rows and evaluation files: question lookups on the current
// form, the scoring of answers, evaluations appended to the employee's
// ".EVAL" file, and clearing that file, which builds the new file beside the
// old one and leaves the old one as it was on any failure.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "hr/AppraisalUtils.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "storage/PayrollVariables.h"
#include "tests/hr/SurveyFixture.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"
#include "tests/support/WindowSession.h"

namespace {

using surveytest::kEmployee;
using surveytest::Question;

// Checks survey questions, scores and saved evaluations on files in the folders emp_ and
// defaults_. Tests that need questions first write a form; StartAnswers turns its rows into
// answers, APPRAISER_SCOREEMPLOYEE adds those up into the APPRAISALUTILS_EVAL totals, and Save and
// Read store an evaluation and load the file back for comparison. Answers and totals are globals,
// so the answers have to be filled before scoring and the totals looked at after it. Dialogs are
// answered by scripted steps while the call under test waits in them.
class EvaluationFilesTest : public surveytest::SurveyFixture {};

TEST_F(EvaluationFilesTest, LookupsAndSwapsKeepIdsAndCountOnlyUndeletedQuestions) {
    WriteForm({Question(7, kQuestionYesNo, {1, 0}, true), Question(8, kQuestionYesNo, {1, 0}),
               Question(9, kQuestionChoices, {1, 2})});
    EXPECT_EQ(APPRAISALUTILS_GETQTYPE(1), kQuestionYesNo);
    // Question numbers skip deleted rows: 1 is id 8 and 2 is id 9. Were the deleted id 7 counted,
    // number 2 would be id 8 and give yes/no.
    EXPECT_EQ(APPRAISALUTILS_GETQTYPE(2), kQuestionChoices);
    EXPECT_EQ(APPRAISALUTILS_GETQUESTIONFROMQID(7).type, kQuestionYesNo);  // deleted rows keep their id
    // An unknown id yields a record whose id is 0, which is how a caller can tell that nothing was
    // found.
    EXPECT_EQ(APPRAISALUTILS_GETQUESTIONFROMQID(99).id, 0);
    for (int i = 0; i < 50; ++i) {
        // A new id has to avoid the deleted row's 7 as well, since that row can still be looked
        // up, and has to fit 16 signed bits. Fifty draws make a clash likelier to show than one.
        const LongInt id = APPRAISALUTILS_GETQID();
        EXPECT_TRUE(id != 7 && id != 8 && id != 9 && id >= -32767 && id <= 32767) << id;
    }
    // Moves question 1, id 8, down past id 9. The deleted row in front holds its place, so the ids
    // go from 7, 8, 9 to 7, 9, 8.
    APPRAISALUTILS_MOVEITUPMOVEITDOWN(1, true);
    const std::vector<QuestionRec> rows = APPRAISALUTILS_READFORM();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].id, 7);
    EXPECT_EQ(rows[1].id, 9);
    EXPECT_EQ(rows[2].id, 8);
    // The points travel with their row: 2 is the second value of id 9, where id 8 has 0.
    EXPECT_EQ(rows[1].points[1], 2);
}

TEST_F(EvaluationFilesTest, ScoringUses32BitTotalsAndCountsNotApplicablePoints) {
    std::vector<QuestionRec> form;
    // Twenty questions of 2000 points make 40000, more than the 32767 a signed 16-bit total can
    // hold; such a total would wrap to -25536.
    for (LongInt id = 1; id <= 20; ++id) form.push_back(Question(id, kQuestionChoice, {2000, 5}));
    WriteForm(form);
    // Fresh answers have the first response chosen, so scoring them untouched gives 2000 a
    // question and not 5.
    APPRAISALUTILS_FIRSTQUESTION = appraisal::StartAnswers(APPRAISALUTILS_READFORM());
    APPRAISER_SCOREEMPLOYEE();
    EXPECT_EQ(APPRAISALUTILS_EVALTOTAL, 40000);
    EXPECT_EQ(APPRAISALUTILS_EVALOUTOF, 40000);
    EXPECT_EQ(appraisal::Percentage(APPRAISALUTILS_EVALTOTAL, APPRAISALUTILS_EVALOUTOF), "100.00");
    // An answer is a set of bits: bit 0 means not applicable and bit n means response n. Plain
    // assignment also drops the response chosen before.
    for (EvalQInMemRec& a : APPRAISALUTILS_FIRSTQUESTION) a.answer = 1;  // all not applicable
    APPRAISER_SCOREEMPLOYEE();
    EXPECT_EQ(APPRAISALUTILS_EVALOUTOF, 0);
    // Skipped counts the points the questions could have given, 20 times 2000, not the number of
    // questions.
    EXPECT_EQ(APPRAISALUTILS_EVALSKIPPED, 40000);
    // With nothing possible there is no percentage to work out, so the text is empty instead of a
    // division by zero.
    EXPECT_EQ(appraisal::Percentage(0, 0), "");

    // Several answers of a many-answer question add up; possible is the sum of the responses.
    WriteForm({Question(1, kQuestionChoices, {3, 4, 5, 6}), Question(2, kQuestionChoice, {1, 9, 2}),
               Question(3, kQuestionTrueFalse, {0, 2}), Question(4, kQuestionFreeForm, {})});
    APPRAISALUTILS_FIRSTQUESTION = appraisal::StartAnswers(APPRAISALUTILS_READFORM());
    APPRAISALUTILS_FIRSTQUESTION[0].answer = 0b1110;  // responses 1-3
    APPRAISALUTILS_FIRSTQUESTION[1].answer = 0b100;   // response 2
    APPRAISALUTILS_FIRSTQUESTION[2].answer = 1;       // not applicable
    APPRAISER_SCOREEMPLOYEE();
    // The first question gives 3 + 4 + 5 = 12 and the second its response 2, worth 9. The
    // free-form question adds nothing.
    EXPECT_EQ(APPRAISALUTILS_EVALTOTAL, 12 + 9);
    // Possible points are 3 + 4 + 5 + 6 = 18 for the many-answer question, but only the best
    // response, 9, where one answer is allowed. The true/false question is left out here and its
    // best, 2, goes to skipped.
    EXPECT_EQ(APPRAISALUTILS_EVALOUTOF, 18 + 9);
    EXPECT_EQ(APPRAISALUTILS_EVALSKIPPED, 2);
    EXPECT_EQ(appraisal::Percentage(45, 50), "90.00");
}

TEST_F(EvaluationFilesTest, AThirdSaveAppendsAfterTheSecond) {
    WriteForm({Question(1, kQuestionYesNo, {5, 0}), Question(2, kQuestionFreeForm, {})});
    Save("first");
    Save("second");
    Save("third");
    const Stored s = Read();
    ASSERT_EQ(s.hists.size(), 3u);
    EXPECT_EQ(Packed(s.hists[0].start), 0);
    // Start and end are byte offsets into the stored answer rows. Each evaluation has to begin
    // where the one before it ends, or it would read another's answers.
    EXPECT_EQ(Packed(s.hists[2].start), Packed(s.hists[1].end));
    EXPECT_EQ(Packed(s.hists[2].end), Packed(s.hists[2].start) + 2 * LongInt(sizeof(EvalQRec)));
    EXPECT_EQ(Packed(s.hists[2].score), 5);
    // Three evaluations of two questions each; the free-form question has a row too, besides its
    // text.
    ASSERT_EQ(s.rows.size(), 6u);
    EXPECT_EQ(s.texts, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(EvaluationFilesTest, ClearKeepsOnlyTheLatestAndIgnoresAStaleTemp) {
    WriteForm({Question(1, kQuestionYesNo, {5, 0}), Question(2, kQuestionFreeForm, {})});
    for (const char* text : {"first", "second", "third"}) Save(text);
    // Copied before the clear, for comparison afterwards: this is the free-form row of the third
    // evaluation, whose answer field is checked to come through unchanged.
    const EvalQRec lastText = Read().rows.back();
    // A temporary file left behind by an interrupted clear, full of junk.
    HCreate(0, emp_, "Evaltemp48984", FourCC("DivA"), kEvalFileType);
    FSSpec temp{};
    FSMakeFSSpec(0, emp_, "Evaltemp48984", &temp);
    // If the clear added to this file instead of starting afresh, 77 bytes of junk would stand
    // before the kept rows, and the checks for a start of 0 and exactly two rows could not both
    // hold.
    ASSERT_EQ(platform::AppendToDataFork(temp, std::string(77, 'x').data(), 77), noErr);

    ASSERT_TRUE(appraisal::ClearEvaluations(kEmployee, true));
    const Stored s = Read();
    ASSERT_EQ(s.hists.size(), 1u);
    EXPECT_EQ(Packed(s.hists[0].start), 0);
    // The kept span is moved to the front: with rows of R bytes, the third evaluation's 4R to 6R
    // becomes 0 to 2R.
    EXPECT_EQ(Packed(s.hists[0].end), 2 * LongInt(sizeof(EvalQRec)));
    ASSERT_EQ(s.rows.size(), 2u);
    EXPECT_EQ(s.rows[1].answer, lastText.answer);  // the free-form answer keeps its id
    EXPECT_EQ(s.texts, std::vector<std::string>{"third"});
    EXPECT_FALSE(exists("Employee Files/Evaltemp48984"));

    // Without keeping the latest, the file stays readable but holds neither evaluations nor rows.
    ASSERT_TRUE(appraisal::ClearEvaluations(kEmployee, false));
    EXPECT_TRUE(Read().hists.empty());
    EXPECT_TRUE(Read().rows.empty());
}

TEST_F(EvaluationFilesTest, AFailedClearLeavesTheFileByteIdentical) {
    WriteForm({Question(1, kQuestionYesNo, {5, 0}), Question(2, kQuestionFreeForm, {})});
    for (const char* text : {"first", "second", "third"}) Save(text);
    const std::string before = EvalBytes();
    {
        // The swap cannot happen while the file is open.
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, emp_, Str255(std::string(kEmployee) + kEvaluationSuffix), fsRdPerm, &ref), noErr);
        EXPECT_FALSE(appraisal::ClearEvaluations(kEmployee, true));
        // Closed before the next case, so that the second clear fails because of its temporary
        // file and not because the evaluation file is still open.
        FSClose(ref);
    }
    EXPECT_EQ(EvalBytes(), before);
    // The temporary file cannot be made: its name is a folder with something in it.
    LongInt dir = 0, inner = 0;
    ASSERT_EQ(DirCreate(0, emp_, "Evaltemp48984", &dir), noErr);
    // The inner folder matters: an empty folder could simply be deleted to make room for the
    // temporary file, one with something in it cannot.
    ASSERT_EQ(DirCreate(0, dir, "kept", &inner), noErr);
    EXPECT_FALSE(appraisal::ClearEvaluations(kEmployee, false));
    EXPECT_EQ(EvalBytes(), before);
    EXPECT_TRUE(exists("Employee Files/Evaltemp48984/kept"));
}

TEST_F(EvaluationFilesTest, TheClearDialogKeepsTheLatestWhenAsked) {
    WriteForm({Question(1, kQuestionYesNo, {5, 0})});
    Save("");
    Save("");
    // Item 5 chooses to keep the latest evaluation and item 2 confirms, so two evaluations become
    // one. Item 1, used further down, cancels and leaves the file alone.
    testsupport::RunWindowSession(kClearEvalDialog,
                                  {[] {
                                      platform::ScriptedUser::Get()
                                          .clickItem(5)
                                          .screenshot(testsupport::ScreensFolder("hr") + "/clear-evaluations.png")
                                          .clickItem(2);
                                  }},
                                  [] { EXPECT_TRUE(APPRAISER_CLEAREVALFILE(kEmployee)); });
    EXPECT_EQ(Read().hists.size(), 1u);
    testsupport::RunWindowSession(kClearEvalDialog, {[] { platform::ScriptedUser::Get().clickItem(1); }},
                                  [] { EXPECT_FALSE(APPRAISER_CLEAREVALFILE(kEmployee)); });
    EXPECT_EQ(Read().hists.size(), 1u);
}

TEST_F(EvaluationFilesTest, TheMenuOfFormsListsOnlyFormsSortedWithoutCase) {
    for (const char* name : {"Gamma", "beta", "alpha"}) HCreate(0, defaults_, name, FourCC("DivA"), kFormFileType);
    // Neither a file of another type nor a folder may turn up in the menu, though both lie beside
    // the forms.
    HCreate(0, defaults_, "Settings", FourCC("DivA"), FourCC("Pref"));
    LongInt dir = 0;
    DirCreate(0, defaults_, "Folder", &dir);
    APPRAISER_BUILDMENUOFFORMS();
    ASSERT_NE(APPRAISALUTILS_MENUOFFORMS, nullptr);
    std::vector<std::string> names;
    // Menu items count from 1, hence the inclusive end; the names of forms begin at item 3.
    for (SmallInt i = 3; i <= CountMenuItems(APPRAISALUTILS_MENUOFFORMS); ++i) {
        Str255 text;
        GetMenuItemText(APPRAISALUTILS_MENUOFFORMS, i, text);
        names.emplace_back(text.bytes());
    }
    // A sort by character codes would put "Gamma" first, as capitals come before small letters.
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "beta", "Gamma"}));
    APPRAISER_DISPOSEMENUOFFORMS();
    // Disposing must also take the menu out of the menu list, or its id would still be found
    // there.
    EXPECT_EQ(GetMenuHandle(kFormsMenu), nullptr);
}

TEST_F(EvaluationFilesTest, NewFormNamesAreCheckedInOrder) {
    HCreate(0, defaults_, "Settings", FourCC("DivA"), FourCC("Pref"));
    const struct {
        std::string name, problem;
    } cases[] = {
        {"Settings", "A file with the name \"Settings\" already exists!  Please provide a different name."},
        {"", "Please provide a name to save the survey form as before continuing."},
        {std::string(25, 'a'), ""},
        {std::string(26, 'a'), "The name \"" + std::string(26, 'a') +
                                   "\" is 1 characters too long to be used.  Please shorten it."},
    };
    // An empty problem means the name is accepted. 25 characters pass and 26 are one too many; a
    // file of any type with the same name counts as taken, as "Settings" is no form.
    for (const auto& c : cases) EXPECT_EQ(APPRAISALUTILS_NEWFORMNAMEPROBLEM(Str255(c.name)), c.problem) << c.name;
}

TEST_F(EvaluationFilesTest, ANewFormIsCreatedAndAddedToTheMenu) {
    HCreate(0, defaults_, "Settings", FourCC("DivA"), FourCC("Pref"));
    APPRAISER_BUILDMENUOFFORMS();
    ASSERT_NE(APPRAISALUTILS_MENUOFFORMS, nullptr);
    testsupport::RunWindowSession(
        kNewFormDialog,
        {[] { platform::ScriptedUser::Get().type("Settings").clickItem(1).alertButton(1); },
         [] {
             // The refused name leaves the dialog open for a second try. Parentheses are chosen
             // with care: AppendMenu reads "(" as a command to disable the item, so the name must
             // reach the menu as plain text.
             platform::ScriptedUser::Get()
                 .screenshot(testsupport::ScreensFolder("hr") + "/new-survey-form.png")
                 .key("tab")
                 .type("Yearly (1)")
                 .clickItem(1);
         }},
        [] { EXPECT_TRUE(APPRAISALUTILS_SAVENEWREVIEW()); });
    FInfo info{};
    ASSERT_EQ(HGetFInfo(0, defaults_, "Yearly (1)", &info), noErr);
    EXPECT_EQ(info.fdType, kFormFileType);
    Str255 last;
    GetMenuItemText(APPRAISALUTILS_MENUOFFORMS, CountMenuItems(APPRAISALUTILS_MENUOFFORMS), last);
    EXPECT_EQ(last.utf8(), "Yearly (1)");
    APPRAISER_DISPOSEMENUOFFORMS();
    testsupport::RunWindowSession(kNewFormDialog, {[] { platform::ScriptedUser::Get().clickItem(2); }},
                                  [] { EXPECT_FALSE(APPRAISALUTILS_SAVENEWREVIEW()); });
}

// The new survey's name takes no more than a form's name holds while it is
// typed: the 26th character is left out (with a beep), not refused at OK.
TEST_F(EvaluationFilesTest, TheNewSurveyNameIsLimitedWhileTyped) {
    const std::size_t alerts = platform::ShownAlerts().size();
    testsupport::RunWindowSession(
        kNewFormDialog, {[] { platform::ScriptedUser::Get().type(std::string(24, 'a') + "bcd").clickItem(1); }},
        [] { EXPECT_TRUE(APPRAISALUTILS_SAVENEWREVIEW()); });
    // Of the 27 characters typed the 25th, "b", still fits while "c" and "d" are dropped, so OK
    // finds nothing to refuse and no alert is added.
    EXPECT_EQ(platform::ShownAlerts().size(), alerts);
    FInfo info{};
    EXPECT_EQ(HGetFInfo(0, defaults_, Str255(std::string(24, 'a') + "b"), &info), noErr);
}

TEST_F(EvaluationFilesTest, TheSaveDialogChecksTheDateAndTheEvaluatorAndEscapeSaves) {
    WriteForm({Question(1, kQuestionYesNo, {5, 0}), Question(2, kQuestionChoice, {1, 3})});
    APPRAISALUTILS_FIRSTQUESTION = appraisal::StartAnswers(APPRAISALUTILS_READFORM());
    APPRAISALUTILS_FIRSTQUESTION[1].answer = 1;  // not applicable
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    // Each of the first two steps ends in an alert and returns to the open dialog: first the date
    // 13/40 is refused, then, with a good date, the empty evaluator field. Escape in the third
    // step saves, so the call returns true.
    testsupport::RunWindowSession(
        kSaveEvalDialog,
        {[&] { user.type("Good year").clickItem(6).key("tab").type("13/40").clickItem(1).alertButton(1); },
         [&] { user.key("tab").key("tab").key("tab").type("07/15/26").clickItem(1).alertButton(1); },
         [&] {
             user.key("tab").type("JS").screenshot(testsupport::ScreensFolder("hr") + "/save-evaluation.png");
             user.key("esc").alertButton(1);  // no reminder file: the person is told
         }},
        [] { EXPECT_TRUE(APPRAISER_SAVEEVALUATION(Str255(kEmployee))); });
    const auto& shown = platform::ShownAlerts();
    ASSERT_GE(shown.size(), 3u);
    // Counted from the end because the list may hold earlier alerts; the last one is about the
    // reminder file.
    EXPECT_EQ(shown[shown.size() - 3].texts.at(0), "I can't understand the date you entered.  Please use the MM/DD/YY format.");
    EXPECT_EQ(shown[shown.size() - 2].texts.at(0), "The \"Your name or initials\" field cannot be left blank.");
    const Stored s = Read();
    ASSERT_EQ(s.hists.size(), 1u);
    EXPECT_EQ(Packed(s.hists[0].score), 5);
    EXPECT_EQ(Packed(s.hists[0].outOf), 5);
    // The second question is not applicable, so its best response, 3, is skipped and only the
    // first question's 5 of 5 count.
    EXPECT_EQ(Packed(s.hists[0].skipped), 3);
    EXPECT_EQ(Packed(s.hists[0].evaluator), PStr<20>("JS"));
    EXPECT_EQ(Packed(s.hists[0].form), PStr<32>("Annual"));
    EXPECT_EQ(Packed(s.hists[0].comments).utf8(), "Good year");
    // The year 26 is read as 2026, and the follow-up date is stored with the time 1:01:01.
    EXPECT_EQ(Packed(s.hists[0].followUp), LongWord(platform::MacSeconds(2026, 7, 15, 1, 1, 1)));
    EXPECT_EQ(s.rows.size(), 2u);
    // Cancel writes nothing.
    testsupport::RunWindowSession(kSaveEvalDialog, {[&] { user.clickItem(2); }},
                                  [] { EXPECT_FALSE(APPRAISER_SAVEEVALUATION(Str255(kEmployee))); });
    EXPECT_EQ(Read().hists.size(), 1u);
}

}  // namespace
