// The evaluations section of the HR tab: the history rows, the HR date pairs
// and the next review (a cleared field keeps the stored date), and a review
// record of the wrong size named and left in the file as it is.
#include <gtest/gtest.h>

#include <string>

#include "app/TEditor.h"
#include "company/DiskUtils.h"
#include "hr/AppraisalUtils.h"
#include "hr/Appraiser.h"
#include "hr/HumanResources.h"
#include "platform/Dates.h"
#include "platform/Printing.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/hr/HRTab.h"
#include "tests/hr/SurveyFixture.h"
#include "tests/platform/PdfProbe.h"
#include "tests/support/Screens.h"
#include "tests/support/Packed.h"
#include "tests/support/WindowSession.h"
#include "ui/Utilities.h"

using platform::ScriptedUser;

namespace {

// Drives the evaluations section through dialog items and menu commands, then checks the
// employee's files, the items on screen, the alerts and the printed pages. The fixture gives a
// test one employee on disk, an empty user script and a fixed clock; a test that needs more files
// writes them before it opens the tab. Replies to alerts are queued on the shared scripted user
// before the call that brings them up, while window sessions take theirs as a callback. A
// finished() check afterwards shows that the whole script was used up.
constexpr const char* kEmployee = "Lee, Ana";

#pragma pack(push, 1)
// Byte image of a stored evaluation, with the fields the test sets lying between fillers. One-byte
// packing keeps the offsets exact, and each pad is named for its own: pad12 follows three 4-byte
// numbers, and pad57 comes after 12 + 24 + 21 bytes, a PStr<20> being a length byte and 20
// characters.
struct StoredEvaluation {
    LongWord date;
    LongInt pad4;
    LongInt score;
    uint8_t pad12[24];
    PStr<20> evaluator;
    uint8_t pad57;
    PStr<32> form;
    uint8_t rest[447];
};
#pragma pack(pop)
// The sum is 4 + 4 + 4 + 24 + 21 + 1 + 33 + 447 = 538, so a field that grows has to be taken out
// of rest again.
static_assert(sizeof(StoredEvaluation) == 538);

class EvaluationsSectionTest : public employeetest::EmployeeFixture {
protected:
    ScriptedUser& user = ScriptedUser::Get();

    void SetUp() override {
        EmployeeFixture::SetUp();
        user.clear();
        // Pins the time, so that dates worked out from today do not vary with the day the tests
        // run.
        platform::SetClockForTesting(platform::MacSeconds(2026, 5, 20, 9, 0, 0));
        WriteEmployee(kEmployee, Employee("Ana Lee", 20.0, kPayBiweekly, true), {});
    }
    void TearDown() override {
        // The tab is closed before the base fixture takes down what the tab was opened on.
        hrtabtest::Close();
        EmployeeFixture::TearDown();
    }
    // A failed ASSERT leaves this helper but not the calling test, which goes on with the failure
    // recorded.
    void open() { ASSERT_NE(hrtabtest::Open({kEmployee}, 4), nullptr); }
    static std::string Text(SmallInt item) { return utilities::DialogItemString(EZDialog(), item).utf8(); }
    // Reads the record back from the employee's file and not from the tab's data, so it shows what
    // a save has written. The result may be empty; callers assert it before they use it.
    std::optional<V14HRDataRec> storedDates() {
        return ResRecord<V14HRDataRec>(kEmployee, kHRDataResType, kEmployeeResID, "V14HRDataHndl");
    }
};

TEST_F(EvaluationsSectionTest, TheHistoryListsEachEvaluation) {
    const std::string file = std::string(kEmployee) + kEvaluationSuffix;
    ASSERT_EQ(HCreate(0, emp_, file, kEmployeeFileCreator, FourCC("EVAL")), noErr);
    // The evaluation is stored as a resource, so the new file needs its resource map before PutRes
    // can add one.
    HCreateResFile(0, emp_, file);
    StoredEvaluation e{};
    e.date = LongWord(platform::MacSeconds(2007, 3, 15));
    e.score = 42;
    e.evaluator = PStr<20>("JS");
    e.form = PStr<32>("Annual");
    PutRes(file, emp_, kEvaluationResType, 128, &e, sizeof e, "EvalHistHndl");
    // Opened after the file is complete, since the rows are checked without any later refresh.
    open();
    ListHandle list = HUMANRESOURCES_G_HRTABDATA.EvaluationList;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(LRowCount(list), 1);
    Str255 row;
    UTILITIES_GETSTRINGINLIST(list, Cell{0, 0}, row);
    Str255 date;
    // The expected date comes from the program's own date routine, which keeps the comparison free
    // of any one date format.
    UTILITIES_DATESTRINGWRAPPER(e.date, 0, date, nullptr);
    EXPECT_EQ(row.utf8(), date.utf8() + " | Score: 42 | By: JS | Desc: Annual");
}

TEST_F(EvaluationsSectionTest, DatePairsAndTheNextReview) {
    open();
    hrtabtest::Type(79, "06/01/26");
    // Item 89 is a switch: this click turns it on, which fills the pair 91 and 93 with the same
    // date and sets bit 0 of the stored word; the second click below clears the bit.
    hrtabtest::Click(89);
    EXPECT_FALSE(Text(91).empty());
    EXPECT_EQ(Text(91), Text(93));
    HUMANRESOURCES_HANDLEHUMANRESOURCESSAVECOMMAND();
    // A completed save leaves the tab unchanged in its own eyes, with nothing more to write.
    EXPECT_FALSE(TheTabData().changed);
    const std::optional<V14HRDataRec> on = storedDates();
    ASSERT_TRUE(on);
    EXPECT_EQ(Packed(on->word) & 1, 1);
    EXPECT_NE(Packed(on->dates[0]), 0u);
    // Reads the file anew at each call, so the same lambda shows the review date after the first
    // save and again after the second.
    const auto review = [&] {
        return ResRecord<version10DataRec>(kEmployee, kVersion10ResType, kEmployeeResID, "version10DataHndl");
    };
    ASSERT_TRUE(review());
    DateTimeRec day{};
    SecondsToDate(review()->reviewDate, &day);
    // Folds the date into one number: 2026 * 10000 + 6 * 100 + 1 = 20260601, the day typed as
    // 06/01/26.
    EXPECT_EQ(day.year * 10000 + day.month * 100 + day.day, 20260601);
    // Switched off: bit 0 cleared, the dates kept; a cleared review field clears the review date.
    hrtabtest::Click(89);
    hrtabtest::Type(79, "");
    HUMANRESOURCES_HANDLEHUMANRESOURCESSAVECOMMAND();
    const std::optional<V14HRDataRec> off = storedDates();
    ASSERT_TRUE(off);
    EXPECT_EQ(Packed(off->word) & 1, 0);
    // Compared with the value from the first save, so switching off must leave the stored date as
    // it was and not merely nonzero.
    EXPECT_EQ(Packed(off->dates[0]), Packed(on->dates[0]));
    EXPECT_EQ(review()->reviewDate, 0u);
}

TEST_F(EvaluationsSectionTest, NotesOfTheSettingsAreInactiveAndSayNothing) {
    open();
    // Set directly on the tab's global data, without choosing a row in the employee list; it is
    // put back at the end so that closing the tab does not run in settings mode.
    HUMANRESOURCES_G_HRTABDATA.SettingsMode = true;
    // Counted beforehand, so that the check concerns this click alone and not alerts shown
    // earlier.
    const std::size_t alerts = platform::ShownAlerts().size();
    hrtabtest::Click(99);  // no alert and no notes window is scripted: none may show
    EXPECT_EQ(platform::ShownAlerts().size(), alerts);
    EXPECT_EQ(TEDITOR_MYWIND, nullptr);
    EXPECT_TRUE(user.finished());
    HUMANRESOURCES_G_HRTABDATA.SettingsMode = false;
}

TEST_F(EvaluationsSectionTest, AReviewRecordOfTheWrongSizeStaysInTheFile) {
    // The record is 40 bytes long, which is not the size of version10DataRec; the leading 1, 2, 3
    // make it recognisable when the bytes are compared.
    const uint8_t damaged[40] = {1, 2, 3};
    PutRes(kEmployee, emp_, kVersion10ResType, kEmployeeResID, damaged, sizeof damaged, "version10DataHndl");
    const std::optional<employeetest::Bytes> before = ResBytes(kEmployee, kVersion10ResType, kEmployeeResID);
    ASSERT_TRUE(before);
    // Queued before opening, because the alert about the record comes up while the tab opens.
    user.alertButton(1);
    open();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_NE(testsupport::LastAlertText().find("damaged"), std::string::npos);
    // Nothing of the damaged record reaches the screen: the review field stays blank.
    EXPECT_EQ(Text(79), "");
    hrtabtest::Type(79, "06/01/26");
    hrtabtest::Click(94);
    // The save meets the same record and tells the user again, so it needs a reply of its own.
    user.alertButton(1);
    HUMANRESOURCES_HANDLEHUMANRESOURCESSAVECOMMAND();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    // Compares the complete contents, so the typed review date must not have altered a single
    // byte.
    EXPECT_EQ(ResBytes(kEmployee, kVersion10ResType, kEmployeeResID), before);
    const std::optional<V14HRDataRec> dates = storedDates();
    ASSERT_TRUE(dates);
    // The rest of the save still goes through: the click on item 94 arrives in the date record as
    // bit 5, value 32.
    EXPECT_EQ(Packed(dates->word) & (1 << 5), 1 << 5);
    // A review reminder (without a reminder file: told so) leaves it alone too.
    user.alertButton(1).alertButton(1);
    APPRAISER_ADDREVUEREMINDER(LongWord(platform::MacSeconds(2026, 7, 1)), Str255("Ana Lee"), Str255(kEmployee));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    // Two alerts were answered, and the last of them is the one about the damaged record.
    EXPECT_NE(testsupport::LastAlertText().find("damaged"), std::string::npos);
    EXPECT_EQ(ResBytes(kEmployee, kVersion10ResType, kEmployeeResID), before);
}

TEST_F(EvaluationsSectionTest, FormSetupAsksForAFirstFormAndHidesTheMainWindow) {
    open();
    // No form yet: a cancelled name leaves the editor closed.
    testsupport::RunWindowSession(kNewFormDialog, {[&] { user.clickItem(2); }},
                                  [] { HUMANRESOURCES_V14EVALUATIONSCOMMAND(2135); });
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    testsupport::RunWindowSession(kNewFormDialog,
                                  {[&] {
                                      // The steps are queued: the name is typed and accepted, and
                                      // the script then waits for the setup dialog before it goes
                                      // on.
                                      user.type("Annual").clickItem(1).waitDialog(kFormSetupDialog);
                                      // Runs as a step of the script, so these checks happen while
                                      // the setup dialog is up and the main window is hidden.
                                      user.then([] {
                                          EXPECT_FALSE(IsWindowVisible(EZWindow()));
                                          // The first form is the one edited.
                                          EXPECT_EQ(Str255(APPRAISALUTILS_APPRAISALFILE).utf8(), "Annual");
                                      });
                                      user.expectItemValue(10, 3);
                                      user.screenshot(testsupport::ScreensFolder("hr") + "/hr-form-setup.png");
                                      user.clickItem(1);
                                  }},
                                  [] { HUMANRESOURCES_V14EVALUATIONSCOMMAND(2135); });
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    // Closing the setup dialog has to bring the main window back.
    EXPECT_TRUE(IsWindowVisible(EZWindow()));
    FInfo info{};
    // Accepting the name also created a file of that name in the defaults folder.
    EXPECT_EQ(HGetFInfo(0, defaults_, "Annual", &info), noErr);
}

TEST_F(EvaluationsSectionTest, EvaluateAddsAnEvaluationThatPrints) {
    // The result is not looked at here; if the file were not there, the open below would fail the
    // test.
    HCreate(0, defaults_, "Annual", FourCC("DivA"), kFormFileType);
    SmallInt ref = 0;
    ASSERT_EQ(HOpenDF(0, defaults_, "Annual", fsRdWrPerm, &ref), noErr);
    for (const QuestionRec& q : {surveytest::Question(1, kQuestionYesNo, {5, 0}),
                                 surveytest::Question(2, kQuestionChoices, {1, 2, 4})}) {
        // Passed by address, so the count is set afresh for each question.
        LongInt count = kQuestionSize;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &q, "QuestionRec"), noErr);
    }
    // Closed before the tab opens, so the form is complete on disk when the section looks for it.
    FSClose(ref);
    // Drops earlier print jobs, so that the count of two further down belongs to this test alone.
    platform::ResetPrintingForTesting();
    open();
    // With one form on disk, opening the tab makes it the current form without asking.
    EXPECT_EQ(Str255(APPRAISALUTILS_APPRAISALFILE).utf8(), "Annual");
    // Evaluate: the form, the questions, the save dialog printing the evaluation.
    testsupport::RunWindowSession(kChooseSurveyDialog,
                                  {[&] {
                                      EXPECT_FALSE(IsWindowVisible(EZWindow()));
                                      user.clickItem(1).waitDialog(kEvaluateDialog).clickItem(1).clickItem(11);
                                      user.clickItem(3).waitDialog(kSaveEvalDialog).clickItem(5).type("Steady work");
                                      user.clickItem(9).type("JS").clickItem(10).clickItem(1);
                                  }},
                                  [] { HUMANRESOURCES_V14EVALUATIONSCOMMAND(2133); });
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_TRUE(IsWindowVisible(EZWindow()));
    // The new evaluation shows in the open tab's list at once, without opening the tab again.
    ASSERT_EQ(LRowCount(HUMANRESOURCES_G_HRTABDATA.EvaluationList), 1);
    const std::string printed = platform::LastPrintedPDF();
    ASSERT_FALSE(printed.empty());
    // Print: the evaluation of the selected row.
    LSetSelect(true, Cell{0, 0}, HUMANRESOURCES_G_HRTABDATA.EvaluationList);
    HUMANRESOURCES_V14EVALUATIONSCOMMAND(2131);
    // One job came from saving the evaluation and the second from the print command.
    ASSERT_EQ(platform::PrintedPDFs().size(), 2u);
    const std::optional<std::string> text = pdfprobe::Text(platform::LastPrintedPDF());
    // The text checks need an outside tool; without it the test is skipped here, after the checks
    // on saving and on the number of print jobs have run.
    if (!text) GTEST_SKIP() << "pdftotext is not installed";
    for (const char* shown : {"Employee: Lee, Ana", "by JS", "Steady work", "Score", "(75.00%)", "1.", "2.",
                              "Answer 3"})
        EXPECT_NE(text->find(shown), std::string::npos) << shown << "\n" << *text;
    int exitCode = 0;
    // Renders the first page at 80 dpi as a picture to look at; the exit code is not checked, so
    // the test does not depend on pdftoppm.
    pdfprobe::Run({"pdftoppm", "-r", "80", "-png", "-singlefile", platform::LastPrintedPDF(),
                   testsupport::ScreensFolder("hr") + "/printed-evaluation"},
                  &exitCode);
}

}  // namespace
