// The evaluation window, opened from the Utilities menu with the main window
// put aside: the employees of the main list, an employee's evaluations with
// the latest one's summary, printing one, a new evaluation, an employee
// without an evaluation file, and no survey form at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "app/MainMenus.h"
#include "hr/AppraisalUtils.h"
#include "hr/Appraiser.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/MenuBarService.h"
#include "platform/Menus.h"
#include "platform/Printing.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/hr/SurveyFixture.h"
#include "tests/support/MainWindow.h"
#include "tests/support/WindowSession.h"
#include "ui/CustomLists.h"
#include "ui/MyIconUtils.h"

namespace {

using surveytest::kEmployee;
using surveytest::Question;
using testsupport::Step;

constexpr SmallInt kAppleMenuID = 15000;
constexpr SmallInt kFileMenuID = 15001;
constexpr SmallInt kUtilitiesMenuID = 15004;
constexpr SmallInt kEvaluationsItem = 11;
enum : DialogItemIndex { kEmployees = 2, kLatestDate = 13, kLatestScore = 14, kEvaluator = 16, kHistory = 17, kName = 19 };
enum : SmallInt { kHelpIcon = 3, kFormSetupIcon = 5, kClearIcon = 6, kEvaluateIcon = 7, kRemindIcon = 8, kPrintIcon = 9 };

class EvaluationWindowTest : public surveytest::SurveyDialogFixture {
protected:
    void SetUp() override {
        SurveyDialogFixture::SetUp();
        platform::ResetPrintingForTesting();
        MAINMENUS_NEWMSETUP();
        ASSERT_NE(mainwindowtest::OpenMainWindow(), nullptr);
        // The Employees tab's list: the settings row on top, then the employees,
        // two of them with a mark in front.
        const std::vector<std::string> rows = {"New Employee Settings", kEmployee, "\x03Kim, Bo", "\rDay, Cy"};
        for (const std::string& row : rows) {
            const SmallInt r = LAddRow(1, LRowCount(GLOBALVARIABLES_EZEMPLIST), GLOBALVARIABLES_EZEMPLIST);
            LSetCell(row.data(), SmallInt(row.size()), Cell{r, 0}, GLOBALVARIABLES_EZEMPLIST);
        }
        LSetSelect(true, Cell{1, 0}, GLOBALVARIABLES_EZEMPLIST);
    }
    void TearDown() override {
        mainwindowtest::FreeTabData();
        platform::ResetPrintingForTesting();
        SurveyDialogFixture::TearDown();
    }
    // A yes/no question (5 or 0 points) and one of two answers (1 or 3
    // points), and one evaluation of Lee on 14 March 2005 with the first
    // answers: 6 out of 8.
    void FormAndOneEvaluation() {
        WriteForm({Question(1, kQuestionYesNo, {5, 0}), Question(2, kQuestionChoice, {1, 3})});
        const std::vector<EvalQInMemRec> answers = appraisal::StartAnswers(APPRAISALUTILS_READFORM());
        EvalHistRec hist{};
        DateTimeRec d{2005, 3, 14, 1, 1, 1, 2};
        unsigned long secs = 0;
        DateToSeconds(&d, &secs);
        hist.date = LongWord(secs);
        hist.score = 6;
        hist.outOf = 8;
        hist.evaluator = PStr<20>("KM");
        hist.form = PStr<32>("Annual");
        ASSERT_TRUE(appraisal::AppendEvaluation(kEmployee, hist, answers));
    }
    // Utilities > Employee Evaluations… with the steps run in the window.
    void OpenFromMenu(std::vector<Step> steps) {
        testsupport::RunWindowSession(kAppraiserDialog, std::move(steps), [] {
            EventRecord event{};
            MAINMENUS_DONEWCOMMAND(long(kUtilitiesMenuID) << 16 | kEvaluationsItem, event);
        });
        EXPECT_TRUE(user.finished()) << user.describeScreen();
    }
    static bool IconOn(SmallInt command) {
        CustomIconHndl icon = myiconutils::FindIcon(command);
        return icon && (**icon).enabled;
    }
    static std::vector<std::string> Rows(DialogItemIndex item) {
        std::vector<std::string> rows;
        ListHandle list = CUSTOMLISTS_LISTOFITEM(Front(), item);
        for (SmallInt r = 0; list && r < LRowCount(list); ++r)
            rows.push_back(Str255::fromBytes(platform::ListCellText(list, Cell{r, 0})).utf8());
        return rows;
    }
    static std::string Text(DialogItemIndex item) { return utilities::DialogItemString(Front(), item).utf8(); }
    static void ClickIcon(SmallInt command) {
        platform::ScriptedUser::Get().clickAt(testsupport::IconLabelPoint(command));
    }
    static std::string MainRow(SmallInt r) {
        return Str255::fromBytes(platform::ListCellText(GLOBALVARIABLES_EZEMPLIST, Cell{r, 0})).utf8();
    }
};

TEST_F(EvaluationWindowTest, TheUtilitiesMenuOffersTheWindow) {
    Str255 text;
    GetMenuItemText(GLOBALVARIABLES_NEWP7MENUS[kUtilitiesSlot], kEvaluationsItem, text);
    EXPECT_EQ(text.utf8(), "Employee Evaluations…");
}

// The employee of the main list is selected with his evaluations; one is
// printed, a new one is made and shows up; the main window comes back with
// its settings row.
TEST_F(EvaluationWindowTest, HistoryPrintAndANewEvaluationFromTheUtilitiesMenu) {
    FormAndOneEvaluation();
    bool mainShown = true;
    std::size_t printed = 0;
    OpenFromMenu({
        [&] {
            mainShown = IsWindowVisible(EZWindow());
            EXPECT_EQ(Rows(kEmployees), (std::vector<std::string>{kEmployee, "Kim, Bo", "Day, Cy"}));
            EXPECT_EQ(Rows(kHistory), (std::vector<std::string>{"03/14/05 - 6 out of 8 (75.00 %)"}));
            EXPECT_EQ(Text(kName), kEmployee);
            EXPECT_EQ(Text(kLatestDate), "03/14/05");
            EXPECT_EQ(Text(kLatestScore), "75.00 %");
            EXPECT_EQ(Text(kEvaluator), "KM");
            for (SmallInt on : {kHelpIcon, kFormSetupIcon, kClearIcon, kEvaluateIcon, kRemindIcon})
                EXPECT_TRUE(IconOn(on)) << on;
            EXPECT_FALSE(IconOn(kPrintIcon));
            user.screenshot(Shot("evaluation-window"));
            testsupport::ClickListRow(kHistory, 0);
        },
        [&] {
            EXPECT_TRUE(IconOn(kPrintIcon));
            ClickIcon(kPrintIcon);
        },
        [&] {
            printed = platform::PrintedPDFs().size();
            ClickIcon(kEvaluateIcon);
            // The first form is marked: OK takes it. "No" to the first question, the
            // second keeps its first answer: 1 out of 8.
            user.waitDialog(kChooseSurveyDialog)
                .clickItem(1)
                .waitDialog(kEvaluateDialog)
                .clickItem(20)
                .clickItem(1)
                .clickItem(3)
                .waitDialog(kSaveEvalDialog)
                .clickItem(9)
                .type("JS")
                .clickItem(1)
                .waitDialog(kAppraiserDialog);
        },
        [&] {
            const std::vector<std::string> rows = Rows(kHistory);
            ASSERT_EQ(rows.size(), 2u);
            EXPECT_NE(rows[1].find(" - 1 out of 8 (12.50 %)"), std::string::npos) << rows[1];
            EXPECT_EQ(Text(kLatestScore), "12.50 %");
            EXPECT_EQ(Text(kEvaluator), "JS");
            EXPECT_FALSE(IconOn(kPrintIcon));
            user.screenshot(Shot("evaluation-window-after"));
            user.key("escape");
        },
    });
    EXPECT_FALSE(mainShown);
    EXPECT_EQ(printed, 1u);
    EXPECT_EQ(Read().hists.size(), 2u);
    EXPECT_TRUE(IsWindowVisible(EZWindow()));
    EXPECT_EQ(FrontNonFloatingWindow(), EZWindow());
    ASSERT_EQ(LRowCount(GLOBALVARIABLES_EZEMPLIST), 4);
    EXPECT_EQ(MainRow(0), "New Employee Settings");
    EXPECT_EQ(MainRow(1), kEmployee);
    EXPECT_EQ(APPRAISALUTILS_MENUOFFORMS, nullptr);
    EXPECT_EQ(myiconutils::FindIcon(kEvaluateIcon), nullptr);
}

// An employee without an evaluation file: an empty history and summary, and
// nothing to print; no employee selected: no employee buttons either.
TEST_F(EvaluationWindowTest, AnEmployeeWithoutAnEvaluationFileHasAnEmptyHistory) {
    FormAndOneEvaluation();
    LSetSelect(false, Cell{1, 0}, GLOBALVARIABLES_EZEMPLIST);
    OpenFromMenu({
        [&] {
            EXPECT_EQ(Text(kName), "");
            EXPECT_TRUE(Rows(kHistory).empty());
            for (SmallInt off : {kClearIcon, kEvaluateIcon, kRemindIcon, kPrintIcon}) EXPECT_FALSE(IconOn(off)) << off;
            testsupport::ClickListRow(kEmployees, 1);
        },
        [&] {
            EXPECT_EQ(Text(kName), "Kim, Bo");
            EXPECT_TRUE(Rows(kHistory).empty());
            for (DialogItemIndex item : {kLatestDate, kLatestScore, kEvaluator}) EXPECT_EQ(Text(item), "") << item;
            EXPECT_TRUE(IconOn(kEvaluateIcon));
            EXPECT_FALSE(IconOn(kPrintIcon));
            user.screenshot(Shot("evaluation-window-no-file"));
            testsupport::ClickListRow(kEmployees, 0);
        },
        [&] {
            EXPECT_EQ(Rows(kHistory).size(), 1u);
            user.key("cmd-w");
        },
    });
    EXPECT_TRUE(IsWindowVisible(EZWindow()));
}

// A history record of the wrong size keeps its row, which names it, so that
// the rows after it still print their own evaluations; as the latest one it
// leaves the summary empty.
TEST_F(EvaluationWindowTest, AHistoryRecordThatCannotBeReadIsNamed) {
    FormAndOneEvaluation();
    const SmallInt res = HOpenResFile(0, emp_, Str255(std::string(kEmployee) + kEvaluationSuffix), fsRdWrPerm);
    ASSERT_NE(res, -1);
    UseResFile(res);
    Handle shortRecord = NewHandleClear(10);
    AddResource(shortRecord, kEvaluationResType, 129, Str255());
    WriteResource(shortRecord);
    CloseResFile(res);
    OpenFromMenu({[&] {
        EXPECT_EQ(Rows(kHistory),
                  (std::vector<std::string>{"03/14/05 - 6 out of 8 (75.00 %)", "Evaluation 2 cannot be read"}));
        EXPECT_EQ(Text(kLatestScore), "");
        user.clickItem(4);
    }});
}

// Form Setup runs the form editor with the window hidden; Remind asks for the
// review date; Help opens the help text (here its file is missing, which the
// person is told); Clear File empties the history. The HR tab's menu of
// forms is there again afterwards, the current form marked.
TEST_F(EvaluationWindowTest, TheButtonsRunTheirTools) {
    FormAndOneEvaluation();
    APPRAISER_BUILDMENUOFFORMS();
    WindowPtr window = nullptr;
    bool shownDuringSetup = true;
    std::size_t alerts = 0;
    OpenFromMenu({
        [&] {
            window = testsupport::FrontWindow();
            ClickIcon(kFormSetupIcon);
            user.waitDialog(kFormSetupDialog)
                .then([&] { shownDuringSetup = IsWindowVisible(window); })
                .clickItem(1)
                .waitDialog(kAppraiserDialog);
        },
        [&] {
            EXPECT_EQ(testsupport::FrontWindow(), window);
            ClickIcon(kRemindIcon);
            user.waitDialog(kReviewDateDialog).clickItem(2).waitDialog(kAppraiserDialog);
        },
        [&] {
            alerts = platform::ShownAlerts().size();
            ClickIcon(kHelpIcon);
            user.alertButton(1).waitDialog(kAppraiserDialog);
        },
        [&] {
            const std::vector<std::string> told = testsupport::AlertTextsSince(alerts);
            ASSERT_EQ(told.size(), 1u);
            EXPECT_NE(told[0].find("Duridad 10 Irad"), std::string::npos) << told[0];
            ClickIcon(kClearIcon);
            user.waitDialog(kClearEvalDialog).clickItem(4).clickItem(2).waitDialog(kAppraiserDialog);
        },
        [&] {
            EXPECT_TRUE(Rows(kHistory).empty());
            EXPECT_EQ(Text(kLatestScore), "");
            user.clickItem(4);
        },
    });
    EXPECT_FALSE(shownDuringSetup);
    EXPECT_EQ(Str255(APPRAISALUTILS_APPRAISALFILE).utf8(), "Annual");
    ASSERT_NE(APPRAISALUTILS_MENUOFFORMS, nullptr);
    SmallInt mark = 0;
    GetItemMark(APPRAISALUTILS_MENUOFFORMS, 3, &mark);
    EXPECT_NE(mark, 0);
}

// The window and the survey forms it opens run loops of their own that serve
// the Edit menu alone: while they wait the application and File menus are
// shown dimmed and File's first item chooses nothing; once the window is
// closed the bar is shown enabled again.
TEST_F(EvaluationWindowTest, TheMenuBarIsShownDimmedButTheEditMenuWhileTheWindowWaits) {
    FormAndOneEvaluation();
    APPRAISER_BUILDMENUOFFORMS();
    struct Shown {
        bool apple = true, file = true, edit = false;
    };
    auto shown = [] {
        Shown s;
        s.file = platform::MenuTitleShownEnabled(kFileMenuID);
        s.apple = platform::MenuTitleShownEnabled(kAppleMenuID);
        s.edit = platform::MenuTitleShownEnabled(kMainEditMenuID);
        return s;
    };
    Shown inWindow, inForms;
    WindowPtr window = nullptr;
    WindowPtr frontAfterChoice = nullptr;
    OpenFromMenu({
        [&] {
            window = testsupport::FrontWindow();
            inWindow = shown();
            user.menu(kFileMenuID, 1).then([&] { frontAfterChoice = testsupport::FrontWindow(); });
        },
        [&] {
            ClickIcon(kFormSetupIcon);
            user.waitDialog(kFormSetupDialog)
                .then([&] { inForms = shown(); })
                .clickItem(1)
                .waitDialog(kAppraiserDialog);
        },
        [&] { user.clickItem(4); },
    });
    EXPECT_FALSE(inWindow.file) << "the File menu looked enabled behind Employee Evaluations";
    EXPECT_FALSE(inWindow.apple);
    EXPECT_TRUE(inWindow.edit);
    EXPECT_EQ(frontAfterChoice, window) << "a menu chosen behind the window did something";
    EXPECT_FALSE(inForms.file);
    EXPECT_FALSE(inForms.apple);
    EXPECT_TRUE(inForms.edit);
    EXPECT_TRUE(platform::MenuTitleShownEnabled(kFileMenuID));
    EXPECT_TRUE(platform::MenuTitleShownEnabled(kAppleMenuID));
    EXPECT_TRUE(platform::MenuTitleShownEnabled(kMainEditMenuID));
}

// A click in the middle of an icon button's picture presses the button as a
// click on its label does, where the picture leaves its middle clear (Form
// Setup's page, Help's ring): Form Setup runs the form editor, Help opens
// the help text (its file missing here, which the person is told).
TEST_F(EvaluationWindowTest, AClickInTheMiddleOfAnIconsPicturePressesIt) {
    FormAndOneEvaluation();
    APPRAISER_BUILDMENUOFFORMS();
    bool setupShown = false;
    std::size_t alerts = 0;
    OpenFromMenu({
        [&] {
            user.clickAt(testsupport::IconPicturePoint(kFormSetupIcon));
            user.waitDialog(kFormSetupDialog)
                .then([&] { setupShown = true; })
                .clickItem(1)
                .waitDialog(kAppraiserDialog);
        },
        [&] {
            alerts = platform::ShownAlerts().size();
            user.clickAt(testsupport::IconPicturePoint(kHelpIcon));
            user.alertButton(1).waitDialog(kAppraiserDialog);
        },
        [&] {
            EXPECT_EQ(testsupport::AlertTextsSince(alerts).size(), 1u);
            user.clickItem(4);
        },
    });
    EXPECT_TRUE(setupShown);
}

// Without a survey form the person is asked for one; cancelled, the window
// does not open and the main window is back.
TEST_F(EvaluationWindowTest, NoFormAndNoneMadeOpensNothing) {
    user.waitDialog(kNewFormDialog).clickItem(2);
    EventRecord event{};
    MAINMENUS_DONEWCOMMAND(long(kUtilitiesMenuID) << 16 | kEvaluationsItem, event);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(APPRAISALUTILS_MENUOFFORMS, nullptr);
    EXPECT_TRUE(IsWindowVisible(EZWindow()));
    EXPECT_EQ(LRowCount(GLOBALVARIABLES_EZEMPLIST), 4);
}

}  // namespace
