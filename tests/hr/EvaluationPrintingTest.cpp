// Printed evaluations: long texts cut after spaces on up to three lines, the
// sample of a form with the points of each answer, and a saved evaluation
// with its score, unnumbered not-applicable questions and continued pages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "hr/AppraisalUtils.h"
#include "hr/Appraiser.h"
#include "platform/Dates.h"
#include "platform/Fonts.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "tests/hr/SurveyFixture.h"
#include "tests/platform/PdfProbe.h"
#include "tests/support/Screens.h"
#include "tests/support/WindowSession.h"

namespace {

using surveytest::kEmployee;
using surveytest::Question;

// Prints forms and evaluations, then looks for words in the text taken back out of the PDF; the
// cutting of long texts is checked on the drawing operations recorded for a window instead.
// Printing is reset before and after each test, so one test does not see another's PDFs. To print
// an evaluation, a form has to be written first and then answers scored and appended, which
// SaveMarked does. Where the tool for reading a PDF is not installed, the tests that need it skip
// the rest.
class EvaluationPrintingTest : public surveytest::SurveyFixture {
protected:
    void SetUp() override {
        SurveyFixture::SetUp();
        platform::ResetPrintingForTesting();
    }
    void TearDown() override {
        platform::ResetPrintingForTesting();
        SurveyFixture::TearDown();
    }
    // Empty text has two causes: no PDF was printed, which already fails the test here, or the
    // text could not be extracted, on which callers may skip.
    static std::string Printed() {
        const std::string pdf = platform::LastPrintedPDF();
        EXPECT_FALSE(pdf.empty());
        return pdf.empty() ? std::string() : pdfprobe::Text(pdf).value_or(std::string());
    }
    // Writes one page as a PNG for people to look at. The exit code is not checked, so a picture
    // that cannot be made does not fail a test.
    static void Render(const std::string& name, int page = 1) {
        int exitCode = 0;
        const std::string number = std::to_string(page);
        pdfprobe::Run({"pdftoppm", "-r", "80", "-png", "-f", number, "-l", number, "-singlefile", platform::LastPrintedPDF(),
                       testsupport::ScreensFolder("hr") + "/" + name},
                      &exitCode);
    }
    // Saves an evaluation of the current form; the questions numbered in
    // notApplicable are marked so.
    void SaveMarked(const std::vector<std::size_t>& notApplicable) {
        APPRAISALUTILS_FIRSTQUESTION = appraisal::StartAnswers(APPRAISALUTILS_READFORM());
        // Questions are numbered from 1, the answers from 0. Setting only bit 0 keeps the chosen
        // response beside the mark, and scoring must still leave the question out.
        for (std::size_t n : notApplicable) APPRAISALUTILS_FIRSTQUESTION[n - 1].answer |= 1;
        // Has to come after the marking and before the record is filled, which copies the totals
        // from the globals.
        APPRAISER_SCOREEMPLOYEE();
        EvalHistRec hist{};
        unsigned long now = 0;
        GetDateTime(&now);
        hist.date = LongWord(now);
        hist.score = APPRAISALUTILS_EVALTOTAL;
        hist.outOf = APPRAISALUTILS_EVALOUTOF;
        hist.skipped = APPRAISALUTILS_EVALSKIPPED;
        hist.evaluator = PStr<20>("JS");
        hist.form = APPRAISALUTILS_APPRAISALFILE;
        ASSERT_TRUE(appraisal::AppendEvaluation(kEmployee, hist, APPRAISALUTILS_FIRSTQUESTION));
    }
};

TEST_F(EvaluationPrintingTest, LongTextsAreCutAfterASpaceOnUpToThreeLines) {
    const Rect bounds{40, 40, 400, 700};
    WindowPtr w = NewCWindow(nullptr, &bounds, Str255("Page"), false, documentProc, kFirstWindowOfClass, false, 0);
    ASSERT_NE(w, nullptr);
    // StringWidth measures with the font and size of the current port, so all three are set before
    // the texts below are grown to a width.
    SetPortWindowPort(w);
    TextFont(GLOBALVARIABLES_GENEVAFNUM);
    TextSize(9);
    const SmallInt left = 40, lh = 11;
    const SmallInt limit = SmallInt(CARBONSUPPORT_RETURNPRINTERPAGERECTRIGHT() - 40);
    // Grown to more than 40 past the limit, so that it cannot fit on one line but does on two.
    std::string words;
    while (StringWidth(Str255(words)) + left <= limit + 40) words += "steady work ";
    words += "end";
    std::string solid;
    while (StringWidth(Str255(solid)) + left <= limit) solid += "W";
    const struct {
        std::string text;
        int advance;  // lines added to v
    } cases[] = {{"Arrives on time", 0}, {words, 1}, {solid, 2}};
    for (const auto& c : cases) {
        platform::ClearDrawOps(w);
        SmallInt v = 100;
        APPRAISALUTILS_WRITELONGSTRING(Str255(c.text), v, left, lh);
        EXPECT_EQ(v, 100 + c.advance * lh) << c.text;
        std::string drawn;
        for (const platform::DrawOp& op : platform::DrawOps(w)) {
            if (op.op != "Text" || op.text.empty()) continue;
            drawn += op.text;
            // Continued lines are indented by 20.
            EXPECT_EQ(op.from.h, op.from.v == 100 ? left : left + 20) << op.text;
            // Every line but one without spaces fits the page.
            if (c.text != solid) {
                EXPECT_LE(StringWidth(Str255(op.text)) + left, limit) << op.text;
            }
            if (op.from.v < v) {
                EXPECT_EQ(op.text.back(), ' ') << op.text;
            }
        }
        // Joined again, the lines must give the text exactly, with no character lost, repeated or
        // trimmed at a cut.
        EXPECT_EQ(drawn, c.text);
    }
    DisposeWindow(w);
}

TEST_F(EvaluationPrintingTest, TheSampleShowsEveryAnswerWithItsPoints) {
    QuestionRec choice = Question(2, kQuestionChoice, {2, 0});
    choice.responses[0] = PStr<51>("Good");
    choice.responses[1] = PStr<51>("Poor");
    WriteForm({Question(1, kQuestionYesNo, {1, 0}), Question(9, kQuestionYesNo, {1, 0}, true), choice,
               Question(3, kQuestionFreeForm, {})});
    APPRAISALUTILS_SAMPLEREVIEW();
    const std::string text = Printed();
    if (text.empty()) GTEST_SKIP() << "pdftotext is not installed";
    Render("sample-evaluation");
    // One point is written in the singular, any other number, 0 included, in the plural.
    for (const char* shown : {"Employee Performance Evaluation", "\"Annual\"", "Sample Evaluation", "Yes (1 point)",
                              "No (0 points)", "Good (2 points)", "Poor (0 points)", "Question 3", "3."})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
    EXPECT_EQ(text.find("Question 9"), std::string::npos);  // deleted
    // The deleted question takes no number: of four rows three are printed, and the last is "3.".
    EXPECT_EQ(text.find("4."), std::string::npos);
}

TEST_F(EvaluationPrintingTest, NotApplicableQuestionsAreLeftOutAndLongEvaluationsContinue) {
    std::vector<QuestionRec> form;
    for (LongInt id = 1; id <= 40; ++id) form.push_back(Question(id, kQuestionYesNo, {2, 0}));
    WriteForm(form);
    // Leaves 39 questions of 2 points, all answered with the first response: 78 out of 78, hence
    // 100.00%. Question 40 is therefore printed as number 39, and no "40." may appear.
    SaveMarked({1});
    APPRAISALUTILS_APPRAISALFILE = PStr<32>("Other");  // printing uses the evaluation's own form
    // 128 is the resource id of the first evaluation in the file. The form "Annual" is found
    // through the name saved in its record, and the current form's name has to be put back
    // afterwards.
    APPRAISER_PRINTREVIEW(Str255(kEmployee), 128);
    EXPECT_EQ(Str255(APPRAISALUTILS_APPRAISALFILE).utf8(), "Other");
    const auto info = pdfprobe::Probe(platform::LastPrintedPDF());
    if (!info) GTEST_SKIP() << "pdfinfo is not installed";
    EXPECT_GE(info->pages, 2);
    Render("printed-evaluation-long");
    Render("printed-evaluation-continued", 2);
    const std::string text = Printed();
    for (const char* shown : {"Employee: Lee, Ana [cont.]", "Not applicable:", "Not applicable refers to",
                              "(100.00%)", "Question 40", "39."})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
    EXPECT_EQ(text.find("40."), std::string::npos);
}

TEST_F(EvaluationPrintingTest, NoPercentageWithoutPointsAndNothingForAMissingEvaluation) {
    WriteForm({Question(1, kQuestionYesNo, {2, 0})});
    SaveMarked({1});
    APPRAISER_PRINTREVIEW(Str255(kEmployee), 128);
    const std::string text = Printed();
    if (text.empty()) GTEST_SKIP() << "pdftotext is not installed";
    // The only question is not applicable, so 0 points are possible and the score is printed
    // without a percentage.
    EXPECT_EQ(text.find("%"), std::string::npos) << text;
    EXPECT_EQ(text.find("Question 1"), std::string::npos) << text;

    const std::size_t printed = platform::PrintedPDFs().size();
    // Queued before the call, since the alert waits for its button inside it. That the script is
    // finished afterwards shows the alert did come up; 129 was never saved.
    platform::ScriptedUser::Get().alertButton(1);
    APPRAISER_PRINTREVIEW(Str255(kEmployee), 129);
    EXPECT_TRUE(platform::ScriptedUser::Get().finished());
    EXPECT_NE(testsupport::LastAlertText().find("could not be read"), std::string::npos);
    EXPECT_EQ(platform::PrintedPDFs().size(), printed);
}

// A saved record whose span starts far below zero and ends far beyond the
// file is refused as it is read, its length never measured.
TEST_F(EvaluationPrintingTest, ARecordWhoseSpanRunsFromBelowZeroIsNotRead) {
    WriteForm({Question(1, kQuestionYesNo, {2, 0})});
    SaveMarked({});
    const SmallInt res = HOpenResFile(0, emp_, Str255(std::string(kEmployee) + kEvaluationSuffix), fsRdWrPerm);
    ASSERT_NE(res, -1);
    // Get1Resource searches the current resource file only, so this one must be made current
    // first.
    UseResFile(res);
    Handle h = Get1Resource(kEvaluationResType, 128);
    ASSERT_NE(h, nullptr);
    // Bytes 24-31, big-endian: the start 0x80000001, the end 0x7FFFFFF0.
    const uint8_t span[8] = {0x80, 0, 0, 1, 0x7F, 0xFF, 0xFF, 0xF0};
    // As signed numbers the start is -2147483647 and the end 2147483632. Their difference,
    // 4294967279, does not fit 32 bits and would wrap to -17, so the bounds have to be checked
    // before any subtraction.
    std::memcpy(*h + 24, span, sizeof span);
    // WriteResource writes only a resource marked as changed; without this call the file would
    // keep its good span. Closing the file then releases the handle.
    ChangedResource(h);
    WriteResource(h);
    CloseResFile(res);
    appraisal::SavedEvaluation e;
    EXPECT_FALSE(appraisal::ReadEvaluation(Str255(kEmployee), 128, e));
}

}  // namespace
