// The new-company wizard's window: Cancel before any answer is stored ends
// at once; Next and Back walk the eight panes with their titles, progress
// and buttons; the cancel and finish questions keep the person where they
// were when they choose to go on; the federal tax ids come from the tax tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/CompanyWizard.h"
#include "platform/Dialogs.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "taxtables/engine/RBQueries.h"
#include "taxtables/engine/RivodadiEngine.h"
#include "tests/company/ScriptedAnswers.h"
#include "tests/support/Screens.h"
#include "tests/taxtables/TaxFile2026.h"
#include "tests/support/Packed.h"
#include "ui/MyIconUtils.h"
#include "ui/Utilities.h"

namespace {

namespace fs = std::filesystem;
using platform::ScriptedUser;

constexpr DialogItemIndex kCompanyNameItem = 23;
constexpr DialogItemIndex kStatePopupItem = 28;
constexpr DialogItemIndex kPayPeriodPopupItem = 42;
constexpr DialogItemIndex kEmployeeNameItem = 21;
constexpr DialogItemIndex kEmployeeWageItem = 51;

struct PaneView {
    const char* name;
    SmallInt progress;
};
const PaneView kPaneViews[] = {
    {"Welcome", 20},           {"Company Information", 119}, {"Income Items", 208}, {"Deduction Items", 306},
    {"Employer Paid Items", 408}, {"Employees", 473},        {"Link to Quickbooks", 547}, {"Finish", 576},
};

class WizardFrame : public taxtest::TaxFile2026 {
protected:
    ScriptedUser& user = ScriptedUser::Get();

    // Runs the wizard to its end with the steps given so far; the name it returned.
    std::string run() {
        Str255 name("unchanged");
        OpenNewCompanyWizard(name);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(COMPANYWIZARD_WIZARDDIALOG, nullptr);
        return std::string(name.bytes());
    }
    // Answers the company page (pane 2, shown): a name, a state and a pay period.
    ScriptedUser& answerCompanyPage(const std::string& name) {
        return user.clickItem(kCompanyNameItem).type(name).popup(kStatePopupItem, 5).popup(kPayPeriodPopupItem, 2);
    }
    // From Welcome to pane 3 with the company page answered.
    ScriptedUser& toIncomePane() {
        user.waitDialog(kWizardDialog).clickItem(kWizardNextItem);
        return answerCompanyPage("Acme Tools").clickItem(kWizardNextItem);
    }
    // Every file and folder below the scratch home.
    std::set<std::string> everything() const {
        std::set<std::string> all;
        for (const auto& e : fs::recursive_directory_iterator(home())) all.insert(e.path().string());
        return all;
    }
    static std::string title() { return platform::WindowTitleUtf8(GetDialogWindow(COMPANYWIZARD_WIZARDDIALOG)); }
    static std::string titleOf(const char* pane) { return std::string("Payroll Setup Utility - ") + pane; }
    static int icons() { return myiconutils::WindowIconCount(GetDialogWindow(COMPANYWIZARD_WIZARDDIALOG)); }
    static bool enabled(DialogItemIndex item) {
        ControlHandle control = nullptr;
        GetDialogItemAsControl(COMPANYWIZARD_WIZARDDIALOG, item, &control);
        return control && IsControlActive(control);
    }
};

TEST_F(WizardFrame, CancelBeforeAnyAnswerIsStoredEndsAtOnce) {
    struct Case {
        const char* where;
        bool toCompanyPage;
    } cases[] = {{"Welcome", false}, {"Company Information, name typed", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const auto before = everything();
        const std::size_t alerts = scriptedanswers::AlertCount();
        user.waitDialog(kWizardDialog);
        // The company page stores its answers only when it is left.
        if (c.toCompanyPage) user.clickItem(kWizardNextItem).clickItem(kCompanyNameItem).type("Acme Tools");
        user.clickItem(kWizardCancelItem);
        EXPECT_EQ(run(), "");
        EXPECT_EQ(scriptedanswers::AlertCount(), alerts);
        EXPECT_EQ(FrontWindow(), nullptr);
        EXPECT_EQ(everything(), before);
    }
}

TEST_F(WizardFrame, NextAndBackWalkThePanesWithTitleProgressAndButtons) {
    std::vector<std::string> seen;
    auto look = [&](SmallInt pane) {
        user.then([&, pane] {
            const PaneView& v = kPaneViews[pane - 1];
            SCOPED_TRACE(v.name);
            EXPECT_EQ(COMPANYWIZARD_CURRENTPANE, pane);
            EXPECT_EQ(title(), titleOf(v.name));
            EXPECT_EQ(user.itemValue(kWizardProgressItem), Packed(v.progress));
            EXPECT_EQ(user.itemText(kWizardNextItem), pane == kPaneFinish ? "Finish" : "Next");
            EXPECT_EQ(enabled(kWizardBackItem), pane != kPaneWelcome);
            EXPECT_EQ(platform::IsDialogItemHidden(COMPANYWIZARD_WIZARDDIALOG, kWizardProgressItem),
                      pane == kPaneFinish);
            // The help icon on every pane, the pane's picture on the first and the last.
            EXPECT_EQ(icons(), pane == kPaneWelcome || pane == kPaneFinish ? 2 : 1);
            seen.push_back(v.name);
        });
    };
    user.waitDialog(kWizardDialog);
    look(kPaneWelcome);
    for (SmallInt pane = kPaneCompany; pane <= kPaneFinish; ++pane) {
        user.clickItem(kWizardNextItem);
        if (pane == kPaneEmployees) user.alertButton(1);  // the unemployment rate of 0.00 %: kept
        look(pane);
        if (pane == kPaneCompany) answerCompanyPage("Acme Tools");
    }
    for (SmallInt pane = kPaneLink; pane >= kPaneWelcome; --pane) {
        user.clickItem(kWizardBackItem);
        if (pane == kPaneDeductions) user.alertButton(1);  // the same question when the page is left
        look(pane);
    }
    // Back and the Finish label do nothing on Welcome.
    user.clickItem(kWizardBackItem).clickItem(kWizardFinishStepItem);
    look(kPaneWelcome);
    // A name is stored now: Cancel asks first.
    user.clickItem(kWizardCancelItem).alertButton(1);
    EXPECT_EQ(run(), "");
    EXPECT_EQ(seen.size(), 16u);
}

TEST_F(WizardFrame, CancelAfterANameWasStoredAsksFirst) {
    const auto before = everything();
    toIncomePane().clickItem(kWizardCancelItem).waitAlert().then([&] {
        const platform::ShownAlert* shown = user.lastAlert();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(Packed(shown->kind), kAlertCautionAlert);
        EXPECT_EQ(Packed(shown->texts), (std::vector<std::string>{"Are you sure you want to quit?",
                                                           "All data entered to this point will be lost."}));
        EXPECT_EQ(Packed(shown->buttons), (std::vector<std::string>{"Quit Setup", "Continue with setup"}));
    });
    // Going on keeps the pane and its answers.
    user.alertButton(2).then([&] {
        EXPECT_EQ(title(), titleOf("Income Items"));
        EXPECT_EQ(std::string((**COMPANYWIZARD_WIZARDCOMPANY).entries[kCWName].bytes()), "Acme Tools");
    });
    user.clickItem(kWizardCancelItem).alertButton(1);
    EXPECT_EQ(run(), "");
    EXPECT_EQ(everything(), before);
}

// Cancel asks whether to quit before anything of the page is checked: an
// amount of the Deductions page that is no number is not named when the
// whole setup is given up.
TEST_F(WizardFrame, CancelAsksBeforeThePageIsChecked) {
    constexpr DialogItemIndex kHealthBox = 25, kHealthAmount = 27;
    const std::size_t alerts = scriptedanswers::AlertCount();
    toIncomePane().clickItem(kWizardNextItem).clickItem(kHealthBox).clickItem(kHealthAmount).type("12-3456789");
    user.clickItem(kWizardCancelItem).waitAlert().then([&] {
        EXPECT_EQ(scriptedanswers::AlertCount(), alerts + 1);
        const platform::ShownAlert* shown = user.lastAlert();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(Packed(shown->texts).at(0), "Are you sure you want to quit?");
    });
    user.alertButton(1);
    EXPECT_EQ(run(), "");
    EXPECT_EQ(scriptedanswers::AlertCount(), alerts + 1);
}

TEST_F(WizardFrame, FinishBeforeTheLastPaneAsksAndCanGoOn) {
    toIncomePane().clickItem(kWizardFinishStepItem).waitAlert().then([&] {
        const platform::ShownAlert* shown = user.lastAlert();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(Packed(shown->texts),
                  (std::vector<std::string>{"Setup is not complete, finish anyway?",
                                            "Information not entered at this time can be entered from within the "
                                            "payroll application."}));
        EXPECT_EQ(Packed(shown->buttons), (std::vector<std::string>{"Finish", "Continue with setup"}));
    });
    user.alertButton(2).then([&] {
        EXPECT_EQ(COMPANYWIZARD_CURRENTPANE, kPaneIncome);
        EXPECT_EQ(title(), titleOf("Income Items"));
    });
    user.clickItem(kWizardCancelItem).alertButton(1);
    EXPECT_EQ(run(), "");
}

// Tab from the wage goes on to the federal allowances, so that what is typed
// next lands there and the name keeps its text; the last field of the page
// (the local extra withholding) wraps to the name.
TEST_F(WizardFrame, TabFromTheWageGoesOnAndTheLastEmployeeFieldWrapsToTheName) {
    constexpr DialogItemIndex kFedAllowancesItem = 31, kLocalExtraItem = 36;
    toIncomePane();
    for (int i = 0; i < 3; ++i) user.clickItem(kWizardNextItem);
    user.alertButton(1);  // leaving the Employer Paid page: its unemployment rate of 0.00 % kept
    auto focus = [] { return GetDialogKeyboardFocusItem(COMPANYWIZARD_WIZARDDIALOG); };
    user.then([] { ASSERT_EQ(COMPANYWIZARD_CURRENTPANE, kPaneEmployees); })
        .clickItem(kEmployeeNameItem)
        .type("Lopez")
        .clickItem(kEmployeeWageItem)
        .key("tab")
        .then([&] { EXPECT_EQ(focus(), kFedAllowancesItem); })
        .type("2")
        .then([] {
            DialogPtr d = COMPANYWIZARD_WIZARDDIALOG;
            EXPECT_EQ(std::string(utilities::DialogItemString(d, kEmployeeNameItem).bytes()), "Lopez");
            EXPECT_EQ(std::string(utilities::DialogItemString(d, kFedAllowancesItem).bytes()), "2");
        })
        .clickItem(kLocalExtraItem)
        .key("tab")
        .then([&] { EXPECT_EQ(focus(), kEmployeeNameItem); })
        .clickItem(kWizardCancelItem)
        .alertButton(1);
    EXPECT_EQ(run(), "");
}

// Tab follows the fields as they stand on the page: from the social security
// number to the telephone beside it, then to the address, and from the ZIP
// code's extension to the wage below it; Shift-Tab goes back.
TEST_F(WizardFrame, TabOnTheEmployeePageFollowsTheFieldsOnThePage) {
    constexpr DialogItemIndex kZip4Item = 27;
    toIncomePane();
    for (int i = 0; i < 3; ++i) user.clickItem(kWizardNextItem);
    user.alertButton(1);  // leaving the Employer Paid page: its unemployment rate of 0.00 % kept
    std::vector<DialogItemIndex> seen;
    auto focus = [&seen] { seen.push_back(GetDialogKeyboardFocusItem(COMPANYWIZARD_WIZARDDIALOG)); };
    user.then([] { ASSERT_EQ(COMPANYWIZARD_CURRENTPANE, kPaneEmployees); }).clickItem(kEmployeeNameItem);
    for (int i = 0; i < 3; ++i) user.key("tab").then(focus);
    for (int i = 0; i < 4; ++i) user.key("shift-tab").then(focus);
    user.clickItem(kZip4Item).key("tab").then(focus).key("shift-tab").then(focus);
    user.screenshot(testsupport::ScreensFolder("company") + "/wizard-employee-tab-order.png");
    user.clickItem(kWizardCancelItem).alertButton(1);
    EXPECT_EQ(run(), "");
    EXPECT_EQ(seen, (std::vector<DialogItemIndex>{22, 29, 23, 29, 22, kEmployeeNameItem, 36, kEmployeeWageItem,
                                                  kZip4Item}));
}

TEST_F(WizardFrame, FederalTaxIdsComeFromTheTaxTables) {
    COMPANYWIZARD_FINDFEDERALTAXIDS();
    struct Expected {
        LongInt id;
        bool employer;
        SmallInt kind;
    } found[] = {{COMPANYWIZARD_FEDERALTAXTYPEID, false, 1},
                 {COMPANYWIZARD_SOCIALSECURITYTAXTYPEID, false, 2},
                 {COMPANYWIZARD_MEDICARETAXTYPEID, false, 3},
                 {COMPANYWIZARD_FUTATAXTYPEID, true, 1}};
    for (const Expected& e : found) {
        SCOPED_TRACE(e.kind);
        RBTaxItemHndl item = RBReturnTaxItem(e.id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(Packed(e.employer ? (**item).employerType : (**item).deductionType), Packed(e.kind));
        EXPECT_EQ(RBReturnStateIDFromRBItem(e.id), 0);  // federal
        RBClearTaxList(&item);
    }
    // Without tax tables there are none.
    RBCloseRivodadi();
    COMPANYWIZARD_FINDFEDERALTAXIDS();
    for (LongInt id : {COMPANYWIZARD_FEDERALTAXTYPEID, COMPANYWIZARD_SOCIALSECURITYTAXTYPEID,
                       COMPANYWIZARD_MEDICARETAXTYPEID, COMPANYWIZARD_FUTATAXTYPEID})
        EXPECT_EQ(id, -1);
}

// With the payroll folder set in place, so that the wizard can build.
class WizardFrameBuild : public WizardFrame {
protected:
    const std::string kPayroll = "Documents/Zeruvu Varezev";
    void SetUp() override {
        WizardFrame::SetUp();
        unsetenv(kDefaultWordVariable);
        fs::create_directories(home() + "/" + kPayroll + "/Defaults ƒ");
        writeFile(kPayroll + "/CheckForms ƒ/Standard Check", "check form");
        fs::create_directories(home() + "/Library/Application Support/Zavurozar/Forms");
        ASSERT_TRUE(LocatePayrollFolders());
        ASSERT_TRUE(LoadProgramDefaults());
    }
    void TearDown() override {
        for (Handle* h : {&GLOBALVARIABLES_THEDEFAULTS, &GLOBALVARIABLES_THEACCDEFS, &GLOBALVARIABLES_CURRENTCOMPANY,
                          &GLOBALVARIABLES_EFIELDSETUP, &GLOBALVARIABLES_G_VERSION10COMPINFO})
            if (*h) DisposeHandle(*h);
        WizardFrame::TearDown();
    }
};

// Next on the last pane builds the company and ends the wizard with its
// name; the accounting link chosen becomes the menu's, and only then.
TEST_F(WizardFrameBuild, NextOnTheLastPaneBuildsAndTheLinkChoiceFollows) {
    struct Case {
        const char* name;
        SmallInt menuBefore;
        SmallInt acctLink;
        SmallInt menuAfter;
    } cases[] = {{"Link Three", 0, 3, 3}, {"Link None", 3, 1, 0}, {"Link Four", 0, 4, 5}, {"Link Other", 3, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GLOBALVARIABLES_MENULINKTO = c.menuBefore;
        user.waitDialog(kWizardDialog).clickItem(kWizardNextItem);
        answerCompanyPage(c.name);
        for (int i = 0; i < 6; ++i) {
            user.clickItem(kWizardNextItem);
            if (i == 3) user.alertButton(1);  // the unemployment rate of 0.00 %: kept
        }
        user.then([&] {
            ASSERT_EQ(COMPANYWIZARD_CURRENTPANE, kPaneFinish);
            COMPANYWIZARD_ACCTLINK = c.acctLink;
        });
        user.clickItem(kWizardNextItem);
        EXPECT_EQ(run(), Packed(c.name));
        EXPECT_TRUE(exists(kPayroll + "/Defaults ƒ/" + c.name));
        EXPECT_EQ(GLOBALVARIABLES_MENULINKTO, Packed(c.menuAfter));
    }
    // A cancelled wizard leaves the link as it was.
    GLOBALVARIABLES_MENULINKTO = 0;
    toIncomePane().clickItem(kWizardCancelItem).alertButton(1);
    EXPECT_EQ(run(), "");
    EXPECT_EQ(GLOBALVARIABLES_MENULINKTO, 0);
}

// The help icon does nothing without the help file (it is looked for again
// on each click); with it, the help viewer opens beside the wizard.
TEST_F(WizardFrameBuild, HelpIconNeedsTheHelpFile) {
    // The wizard opens in the same place each time: where its icon will be.
    Point icon{};
    {
        DialogPtr d = GetNewDialog(kWizardDialog, nullptr, kFirstWindowOfClass);
        ASSERT_NE(d, nullptr);
        const Rect r = platform::DialogItemRect(d, kWizardHelpItem);
        SetPortWindowPort(GetDialogWindow(d));
        icon = Point{SmallInt((r.top + r.bottom) / 2), SmallInt((r.left + r.right) / 2)};
        LocalToGlobal(&icon);
        DisposeDialog(d);
    }
    const std::size_t alerts = scriptedanswers::AlertCount();
    user.waitDialog(kWizardDialog).clickAt(icon);
    user.then([this] { writeFile(kPayroll + "/Defaults ƒ/" + kQuickHelpFileName, "help"); });
    user.clickAt(icon);
    user.then([] {
        ASSERT_NE(COMPANYWIZARD_WIZARDHELPHNDL, nullptr);
        EXPECT_TRUE(IsWindowVisible((**COMPANYWIZARD_WIZARDHELPHNDL).dialog));
    });
    user.clickItem(kWizardCancelItem);
    EXPECT_EQ(run(), "");
    EXPECT_TRUE(scriptedanswers::AlertMessages(alerts).empty());
    EXPECT_EQ(COMPANYWIZARD_WIZARDHELPHNDL, nullptr);
}

// Pictures of the Welcome and Finish panes for a person to look at.
TEST_F(WizardFrame, WelcomeAndFinishPanesArePictured) {
    const std::string folder = testsupport::ScreensFolder("company-wizard");
    auto picture = [&](const std::string& file) {
        user.then([folder, file] {
            EXPECT_EQ(platform::WritePortPNG(reinterpret_cast<GrafPtr>(GetWindowPort(GetDialogWindow(COMPANYWIZARD_WIZARDDIALOG))),
                                   folder + "/" + file),
                      noErr);
        });
    };
    user.waitDialog(kWizardDialog);
    picture("pane1-welcome.png");
    toIncomePane();
    picture("pane3-in-the-frame.png");
    for (int i = 0; i < 5; ++i) user.clickItem(kWizardNextItem);
    picture("pane8-finish.png");
    user.clickItem(kWizardCancelItem).alertButton(1);
    EXPECT_EQ(run(), "");
    EXPECT_TRUE(fs::exists(folder + "/pane8-finish.png"));
}

}  // namespace

// The wizard's pages check the identity fields as the Company and Employees
// tabs do: a ZIP code, employer ID, social security number or state the tabs
// would refuse is named where it was typed, and the page stays until it is
// mended.
TEST_F(WizardFrame, ThePagesCheckZipEinSsnAndStateAsTheTabsDo) {
    constexpr DialogItemIndex kZipItem = 29, kZip4Item = 30, kEINItem = 40;
    constexpr DialogItemIndex kSSNItem = 22, kStateItem = 25, kEmpZipItem = 26, kEmpZip4Item = 27, kSaveItem = 57;
    const std::size_t alerts = scriptedanswers::AlertCount();
    std::vector<std::pair<SmallInt, DialogItemIndex>> stayed;  // the pane and the field with the caret
    auto stays = [&] {
        user.then([&] {
            stayed.emplace_back(COMPANYWIZARD_CURRENTPANE, GetDialogKeyboardFocusItem(COMPANYWIZARD_WIZARDDIALOG));
        });
    };
    // A refused field keeps the caret with its text selected: what is typed
    // next replaces it.
    user.waitDialog(kWizardDialog).clickItem(kWizardNextItem);
    answerCompanyPage("Acme Tools");
    user.clickItem(kZipItem).type("6060a1");
    user.clickItem(kWizardNextItem).alertButton(1);
    stays();
    user.type("60601").clickItem(kZip4Item).type("12");
    user.clickItem(kWizardNextItem).alertButton(1);
    stays();
    user.type("1234").clickItem(kEINItem).type("ab-cdefghi");
    user.clickItem(kWizardNextItem).alertButton(1);
    stays();
    user.type("07-1234567");  // a prefix the IRS never assigns
    user.clickItem(kWizardNextItem).alertButton(1);
    stays();
    user.type("36-1234567");
    user.clickItem(kWizardNextItem).then([] { EXPECT_EQ(COMPANYWIZARD_CURRENTPANE, kPaneIncome); });
    for (int i = 0; i < 3; ++i) user.clickItem(kWizardNextItem);
    user.alertButton(1);  // leaving the Employer Paid page: its unemployment rate of 0.00 % kept
    user.then([] { ASSERT_EQ(COMPANYWIZARD_CURRENTPANE, kPaneEmployees); });
    user.clickItem(kEmployeeNameItem).type("Ann Baker");
    user.clickItem(kSSNItem).type("12a-45-678x9");
    user.clickItem(kSaveItem).alertButton(1);
    stays();
    user.type("123-45-6789").clickItem(kStateItem).type("Ill");
    user.clickItem(kSaveItem).alertButton(1);
    stays();
    user.type("XX");  // two letters, but no state's code
    user.clickItem(kSaveItem).alertButton(1);
    stays();
    user.type("il");  // a state's code in small letters
    user.clickItem(kSaveItem).alertButton(1);
    stays();
    user.type("IL").clickItem(kEmpZipItem).type("6060a1");
    user.clickItem(kSaveItem).alertButton(1);
    stays();
    user.type("60601").clickItem(kEmpZip4Item).type("x");
    user.clickItem(kWizardNextItem).alertButton(1);  // leaving the page checks it as Save does
    stays();
    user.type("1234");
    user.clickItem(kSaveItem).then([] {
        ASSERT_NE(COMPANYWIZARD_WIZARDFIRSTEMP, nullptr);
        const CWEmployeeRec& e = **COMPANYWIZARD_WIZARDFIRSTEMP;
        EXPECT_EQ(e.ssn.utf8(), "123-45-6789");
        EXPECT_EQ(e.state.utf8(), "IL");
        EXPECT_EQ(e.zip.utf8(), "60601");
        EXPECT_EQ(e.zip4.utf8(), "1234");
        EXPECT_EQ(Str255((**COMPANYWIZARD_WIZARDCOMPANY).entries[kCWZip]).utf8(), "60601");
        EXPECT_EQ(Str255((**COMPANYWIZARD_WIZARDCOMPANY).entries[kCWZip4]).utf8(), "1234");
        EXPECT_EQ(Str255((**COMPANYWIZARD_WIZARDCOMPANY).entries[kCWEIN]).utf8(), "36-1234567");
    });
    user.clickItem(kWizardCancelItem).alertButton(1);
    EXPECT_EQ(run(), "");
    EXPECT_EQ(stayed, (std::vector<std::pair<SmallInt, DialogItemIndex>>{
                          {kPaneCompany, kZipItem}, {kPaneCompany, kZip4Item}, {kPaneCompany, kEINItem},
                          {kPaneCompany, kEINItem}, {kPaneEmployees, kSSNItem},
                          {kPaneEmployees, kStateItem}, {kPaneEmployees, kStateItem},
                          {kPaneEmployees, kStateItem}, {kPaneEmployees, kEmpZipItem},
                          {kPaneEmployees, kEmpZip4Item}}));
    const std::vector<std::string> refused = scriptedanswers::AlertMessages(alerts);
    EXPECT_EQ(refused,
              (std::vector<std::string>{
                  "The ZIP code \"6060a1\" is not five or nine digits.  Please type a ZIP code such as 12345 or "
                  "12345-6789, or leave it empty.",
                  "The ZIP code extension \"12\" is not four digits.  Please type the four digits after the ZIP code, "
                  "such as 6789, or leave it empty.",
                  "The employer ID (EIN) \"ab-cdefghi\" is not nine digits.  Please type the employer ID such as "
                  "12-3456789, or leave it empty.",
                  "The employer ID (EIN) \"07-1234567\" begins with 07, a prefix the IRS never assigns.  Please type "
                  "the employer ID as the IRS gave it, such as 12-3456789, or leave it empty.",
                  "The tax rate of \"North Carolina Unemployment\" is 0.00 %, so none of it would be counted.  The "
                  "state charges this tax at the rate it gave your company.  Keep the rate at 0.00 %?",
                  "The social security number must be nine digits, typed as 123-45-6789, or left empty.",
                  "The state \"Ill\" is not a two-letter state code.  Please type the state's code such as IL, or leave "
                  "it empty.",
                  "The state \"XX\" is not a two-letter state code.  Please type the state's code such as IL, or leave "
                  "it empty.",
                  "The state \"il\" is typed in small letters.  Please type the state's code in capitals, such as IL, "
                  "as the filings take it.",
                  "The ZIP code \"6060a1\" is not five or nine digits.  Please type a ZIP code such as 12345 or "
                  "12345-6789, or leave it empty.",
                  "The ZIP code extension \"x\" is not four digits.  Please type the four digits after the ZIP code, "
                  "such as 6789, or leave it empty.",
                  "Are you sure you want to quit?",
              }));
}

// A tax the state charges, ticked on the Employer Paid page with a rate of
// 0.00 (the page's pre-filled rate for Illinois unemployment), is questioned
// when the page is left: No keeps the page with the rate selected to be
// typed, Yes keeps 0.00.
TEST_F(WizardFrame, AZeroRateOfAStateTaxIsQuestioned) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keep 0.00" : "type the rate");
        const std::size_t alerts = scriptedanswers::AlertCount();
        int row = -1;
        DialogItemIndex focus = 0;
        user.waitDialog(kWizardDialog).clickItem(kWizardNextItem);
        user.clickItem(kCompanyNameItem).type("Acme Tools").popup(kStatePopupItem, "Illinois").popup(kPayPeriodPopupItem, 2);
        for (int i = 0; i < 3; ++i) user.clickItem(kWizardNextItem);
        user.then([&] {
            ASSERT_EQ(COMPANYWIZARD_CURRENTPANE, kPaneEmployer);
            for (int r = 0; r < 5 && row < 0; ++r) {
                const CWItemOptionRec& e = COMPANYWIZARD_EMPOPTIONS[4 + r];
                if (e.offered && e.selected && e.taxID > 0 && RBTaxItemCanBeChanged(e.taxID)) row = r;
            }
            ASSERT_GE(row, 0) << "no rate to type on the page";
            EXPECT_EQ(UTILITIES_TOREAL(Str255(user.itemText(DialogItemIndex(22 + 3 * row + 2)))), 0.0);
        });
        user.clickItem(kWizardNextItem).alertButton(keep ? 1 : 2);
        user.then([&] {
            EXPECT_EQ(COMPANYWIZARD_CURRENTPANE, keep ? kPaneEmployees : kPaneEmployer);
            focus = GetDialogKeyboardFocusItem(COMPANYWIZARD_WIZARDDIALOG);
        });
        if (!keep) {
            scriptedanswers::Replace(user, "3.175");
            user.clickItem(kWizardNextItem).then([] { EXPECT_EQ(COMPANYWIZARD_CURRENTPANE, kPaneEmployees); });
        }
        double stored = -1;
        user.then([&] { stored = COMPANYWIZARD_EMPOPTIONS[4 + row].amount; });
        user.clickItem(kWizardCancelItem).alertButton(1);
        EXPECT_EQ(run(), "");
        if (!keep) { EXPECT_EQ(focus, DialogItemIndex(22 + 3 * row + 2)); }
        EXPECT_DOUBLE_EQ(stored, keep ? 0.0 : 3.175);
        const std::vector<std::string> messages = scriptedanswers::AlertMessages(alerts);
        ASSERT_GE(messages.size(), 1u);
        EXPECT_NE(messages[0].find("is 0.00 %"), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find("Keep the rate at 0.00 %?"), std::string::npos) << messages[0];
        user.clear();
    }
}
