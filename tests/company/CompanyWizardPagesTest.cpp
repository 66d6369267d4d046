// The company and item panes of the new-company wizard on the 2026 tax
// tables: the company name's checks, the state that must be chosen, the
// item choices that follow the state, and what the item pages store. Each
// pane is laid over the wizard dialog and built and stored as the frame does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/CompanyWizard.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "taxtables/engine/RBQueries.h"
#include "tests/company/ScriptedAnswers.h"
#include "tests/support/Screens.h"
#include "tests/taxtables/TaxFile2026.h"
#include "tests/support/Packed.h"
#include "ui/Utilities.h"

namespace {

using platform::ScriptedUser;
using scriptedanswers::AlertMessages;

using Opener = void (*)(SmallInt);
Opener OpenerOf(SmallInt pane) {
    switch (pane) {
    case kPaneCompany: return COMPANYWIZARD_OPENCOMPANYWIZARDPANE;
    case kPaneIncome: return COMPANYWIZARD_OPENINCOMEPAGE;
    case kPaneDeductions: return COMPANYWIZARD_OPENDEDUCTIONPAGE;
    default: return COMPANYWIZARD_OPENCONTRIBUTIONPAGE;
    }
}

class WizardPages : public taxtest::TaxFile2026 {
protected:
    ScriptedUser& user = ScriptedUser::Get();
    DialogPtr dialog = nullptr;
    LongInt payroll = 0;

    void SetUp() override {
        TaxFile2026::SetUp();
        payroll = MakeFolder("Zeruvu Varezev");
        GLOBALVARIABLES_ORIGINALVREFNUM = payroll;
        ASSERT_EQ(DirCreate(kVolumeRefNum, payroll, Str255("Defaults ƒ"), &GLOBALVARIABLES_ALTVREFS[0]), noErr);
        // What the frame does at start: the federal taxes of the tables, a
        // new company record, the options cleared and the defaults filled.
        COMPANYWIZARD_FEDERALTAXTYPEID = 1;
        COMPANYWIZARD_SOCIALSECURITYTAXTYPEID = 2;
        COMPANYWIZARD_MEDICARETAXTYPEID = 3;
        COMPANYWIZARD_FUTATAXTYPEID = 4;
        COMPANYWIZARD_SELECTEDSTATEID = 0;
        COMPANYWIZARD_WIZARDSTATESELECTED = 0;
        COMPANYWIZARD_WIZARDPAYPERIODSELECTED = 0;
        COMPANYWIZARD_WIZARDCOMPANY = reinterpret_cast<CWCompanyInfoHndl>(NewHandleClear(sizeof(CWCompanyInfoRec)));
        COMPANYWIZARD_CLEARWIZARDOPTIONS();
        COMPANYWIZARD_INITIALIZEDEFAULTS();
        dialog = GetNewDialog(kWizardDialog, nullptr, kFirstWindowOfClass);
        ASSERT_NE(dialog, nullptr);
        COMPANYWIZARD_WIZARDDIALOG = dialog;
        ShowWindow(GetDialogWindow(dialog));
    }
    void TearDown() override {
        if (dialog) DisposeDialog(dialog);
        COMPANYWIZARD_RELEASEPAGEMENUS();
        COMPANYWIZARD_WIZARDDIALOG = nullptr;
        DisposeHandle(reinterpret_cast<Handle>(COMPANYWIZARD_WIZARDCOMPANY));
        COMPANYWIZARD_WIZARDCOMPANY = nullptr;
        TaxFile2026::TearDown();
    }

    // Shows the pane as the frame does: the previous pane's items go, the
    // pane's item list is laid over the dialog and built.
    void show(SmallInt pane) {
        const DialogItemIndex count = CountDITL(dialog);
        if (count > kWizardSeparatorItem) ShortenDITL(dialog, SmallInt(count - kWizardSeparatorItem));
        AppendDITL(dialog, GetResource(FourCC("DITL"), SmallInt(kWizardDialog + pane)), overlayDITL);
        COMPANYWIZARD_RESETPAGEMEMORY();
        OpenerOf(pane)(1);
        current = pane;
    }
    // Stores the pane; false when it refused to be left.
    bool leave() {
        COMPANYWIZARD_CWDROPOUT = false;
        OpenerOf(current)(0);
        return !COMPANYWIZARD_CWDROPOUT;
    }
    void setText(DialogItemIndex item, const std::string& text) {
        utilities::SetDialogItemString(dialog, item, Str255(text));
    }
    ControlHandle control(DialogItemIndex item) {
        ControlHandle c = nullptr;
        GetDialogItemAsControl(dialog, item, &c);
        return c;
    }
    std::string text(DialogItemIndex item) { return platform::DialogItemTextUtf8(dialog, item); }
    // The entry a pop-up shows.
    std::string popupText(DialogItemIndex item) {
        Str255 t;
        GetMenuItemText(GetControlPopupMenuHandle(control(item)), GetControlValue(control(item)), t);
        return t.utf8();
    }
    bool hidden(DialogItemIndex item) { return platform::IsDialogItemHidden(dialog, item); }
    bool checked(DialogItemIndex item) { return utilities::CheckBoxOn(dialog, item); }
    // Chooses a pop-up entry as a click would, and tells the page.
    void choose(DialogItemIndex item, const std::string& entry) {
        ControlHandle c = control(item);
        MenuRef menu = GetControlPopupMenuHandle(c);
        ASSERT_NE(menu, nullptr);
        for (SmallInt k = 1; k <= CountMenuItems(menu); ++k) {
            Str255 t;
            GetMenuItemText(menu, k, t);
            if (t.utf8() == entry) {
                SetControlValue(c, k);
                if (current == kPaneCompany) COMPANYWIZARD_HANDLECOMPANYPANE(nullptr, item);
                return;
            }
        }
        FAIL() << "no entry " << entry;
    }
    // A filled company page, left with the given state.
    bool leaveCompanyPage(const std::string& name, const std::string& state) {
        show(kPaneCompany);
        setText(23, name);
        if (!state.empty()) choose(28, state);
        choose(42, "Biweekly");
        return leave();
    }
    // A company file in "Defaults ƒ".
    void makeCompanyFile(const char* name) {
        FSSpec spec{};
        FSMakeFSSpec(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[0], Str255(name), &spec);
        ASSERT_EQ(FSpCreate(&spec, FourCC("DivA"), FourCC("PayC"), 0), noErr);
    }
    static std::string Entry(const CWItemOptionRec& e) { return e.title.utf8(); }
    std::string company(int entry) { return (**COMPANYWIZARD_WIZARDCOMPANY).entries[entry].utf8(); }
    void png(const std::string& name) {
        DrawDialog(dialog);
        EXPECT_EQ(platform::WritePortPNG(GetDialogPort(dialog), testsupport::ScreensFolder("wizard") + "/" + name),
                  noErr);
    }

    SmallInt current = 0;
};

TEST_F(WizardPages, TheCompanyNameMustBeNewShortAndAFileName) {
    // A company of that name, and a folder in the payroll folder that the
    // new company's folder would collide with.
    makeCompanyFile("Acme Tools");
    LongInt folder = 0;
    ASSERT_EQ(DirCreate(kVolumeRefNum, payroll, Str255("Reports Archive"), &folder), noErr);

    const std::string n25(25, 'N'), n26(26, 'N');
    const struct {
        std::string name, message;
    } cases[] = {
        {n25, ""},
        {"Acme Tools East", ""},
        {n26, "Company name must be 25 characters or less!"},
        {"", "You must provide a company name!"},
        {"Acme Tools", "You already have a company by that name!  Please use a different name."},
        {"ACME TOOLS", "You already have a company by that name!  Please use a different name."},
        {"Reports Archive", "A file with the name \"Reports Archive\" already exists.  Please provide another name."},
        {"Acme: East", "The name \"Acme: East\" can't be used as a file name.  Please provide another name."},
    };
    for (const auto& c : cases) {
        if (!c.message.empty()) user.alertButton(1);
        const std::size_t before = scriptedanswers::AlertCount();
        EXPECT_EQ(leaveCompanyPage(c.name, "Illinois"), c.message.empty()) << c.name;
        const std::vector<std::string> shown = AlertMessages(before);
        if (c.message.empty()) {
            EXPECT_TRUE(shown.empty()) << c.name;
            EXPECT_EQ(company(kCWName), Packed(c.name));
        } else {
            ASSERT_EQ(shown.size(), 1u) << c.name;
            EXPECT_EQ(shown[0], Packed(c.message));
            EXPECT_EQ(Packed(platform::ShownAlerts().back().alertID), 1045);
        }
    }
    EXPECT_TRUE(user.finished());
}

TEST_F(WizardPages, TheWizardRefusesAnExistingCompanyAndTakesAnotherName) {
    // The wizard opens its own dialog and company record.
    DisposeDialog(dialog);
    dialog = nullptr;
    DisposeHandle(reinterpret_cast<Handle>(COMPANYWIZARD_WIZARDCOMPANY));
    COMPANYWIZARD_WIZARDCOMPANY = nullptr;
    makeCompanyFile("Acme Tools");
    const std::size_t before = scriptedanswers::AlertCount();
    user.waitDialog(kWizardDialog).clickItem(kWizardNextItem);
    user.clickItem(23).type("Acme Tools").popup(28, "Michigan").popup(42, 3).clickItem(kWizardNextItem);
    user.alertButton(1).then([&] { EXPECT_EQ(COMPANYWIZARD_CURRENTPANE, kPaneCompany); });
    // The refused name is selected: typing replaces it.
    user.type("Acme Tools West").clickItem(kWizardNextItem);
    user.then([&] {
        EXPECT_EQ(COMPANYWIZARD_CURRENTPANE, kPaneIncome);
        EXPECT_EQ(company(kCWName), "Acme Tools West");
    });
    user.clickItem(kWizardCancelItem).alertButton(1);  // Quit Setup
    Str255 name;
    OpenNewCompanyWizard(name);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(name.utf8(), "");
    const std::vector<std::string> shown = AlertMessages(before);
    ASSERT_GE(shown.size(), 1u);
    EXPECT_EQ(shown[0], "You already have a company by that name!  Please use a different name.");
    // The existing company is as it was, and nothing else was made.
    CatInfo info;
    EXPECT_EQ(GetCatInfo(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[0], 0, Str255("Acme Tools West"), &info), fnfErr);
    EXPECT_EQ(GetCatInfo(kVolumeRefNum, payroll, 0, Str255("Acme Tools"), &info), fnfErr);
}

// What is typed on the company page is what the company keeps: a field takes
// no more characters than its place in the company's record.
TEST_F(WizardPages, TheCompanyPageFieldsTakeNoMoreThanTheCompanyKeeps) {
    DisposeDialog(dialog);
    dialog = nullptr;
    DisposeHandle(reinterpret_cast<Handle>(COMPANYWIZARD_WIZARDCOMPANY));
    COMPANYWIZARD_WIZARDCOMPANY = nullptr;
    user.waitDialog(kWizardDialog).clickItem(kWizardNextItem);
    // The name takes no more than 25 characters while it is typed.
    user.clickItem(23).type("Acme Tools" + std::string(20, 'X')).expectItemText(23, "Acme Tools" + std::string(15, 'X'));
    user.clickItem(25).type(std::string(120, 'A')).expectItemText(25, std::string(100, 'A'));
    user.clickItem(27).type(std::string(40, 'C')).expectItemText(27, std::string(30, 'C'));
    user.clickItem(29).type("627011234567").expectItemText(29, "6270112345");
    user.clickItem(40).type("12-3456789-0123456789").expectItemText(40, "12-3456789-0123");
    user.clickItem(kWizardCancelItem);
    Str255 name;
    OpenNewCompanyWizard(name);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
}

TEST_F(WizardPages, LeavingWithoutAStateStopsAtTheStateMessage) {
    show(kPaneCompany);
    setText(23, "Acme Tools");
    setText(27, "Springfield");
    setText(29, "62701");
    setText(40, "12-3456789");
    choose(42, "Weekly");
    user.alertButton(1);
    const std::size_t before = scriptedanswers::AlertCount();
    EXPECT_FALSE(leave());
    EXPECT_EQ(AlertMessages(before), std::vector<std::string>{
                                   "Please select the state that your company is located in from the popup menu!"});
    // What comes before the state is stored, what comes after it is not.
    EXPECT_EQ(company(kCWCity), "Springfield");
    EXPECT_EQ(company(kCWZip), "");
    EXPECT_EQ(company(kCWEIN), "");
    EXPECT_EQ(COMPANYWIZARD_WIZARDPAYPERIODSELECTED, 0);

    // With a state it is left, and everything is stored.
    choose(28, "Illinois");
    EXPECT_TRUE(leave());
    EXPECT_EQ(company(kCWState), "IL");
    EXPECT_EQ(company(kCWUnemploymentState), "IL");
    EXPECT_EQ(company(kCWZip), "62701");
    EXPECT_EQ(company(kCWEIN), "12-3456789");
    EXPECT_EQ(COMPANYWIZARD_WIZARDPAYPERIODSELECTED, 2);
    EXPECT_TRUE(user.finished());
}

TEST_F(WizardPages, TheStatesComeFromTheTaxTablesAndAChangeResetsEveryItemPage) {
    ASSERT_TRUE(leaveCompanyPage("Acme Tools", "Pennsylvania"));
    // The state pop-up lists the tables' states in their order.
    show(kPaneCompany);
    MenuRef states = GetControlPopupMenuHandle(control(28));
    ASSERT_NE(states, nullptr);
    std::vector<std::string> names;
    for (SmallInt k = 1; k <= CountMenuItems(states); ++k) {
        Str255 t;
        GetMenuItemText(states, k, t);
        names.push_back(t.utf8());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Colorado", "Illinois", "Indiana", "Michigan", "North Carolina",
                                               "Pennsylvania"}));
    EXPECT_EQ(GetControlValue(control(28)), 6);
    ASSERT_TRUE(leave());

    // Pennsylvania: two employee taxes, then Pension; choices are made.
    show(kPaneDeductions);
    EXPECT_EQ(text(22), "Pennsylvania Income Tax");
    EXPECT_EQ(text(25), "Pennsylvania Employee UC");
    EXPECT_EQ(text(28), "Pension");
    EXPECT_EQ(text(31), "Health Insurance");
    COMPANYWIZARD_HANDLEDEDUCTIONPANE(nullptr, 28);  // Pension
    COMPANYWIZARD_HANDLEDEDUCTIONPANE(nullptr, 25);  // no employee unemployment
    ASSERT_TRUE(leave());
    EXPECT_TRUE(COMPANYWIZARD_DEDOPTIONS[6].selected);
    EXPECT_FALSE(COMPANYWIZARD_DEDOPTIONS[5].selected);
    show(kPaneIncome);
    COMPANYWIZARD_HANDLEINCOMEPANE(nullptr, 19);
    ASSERT_TRUE(leave());

    // Colorado instead: every page is back at Colorado's defaults.
    show(kPaneCompany);
    choose(28, "Colorado");
    EXPECT_FALSE(COMPANYWIZARD_INCOPTIONS[2].selected);
    ASSERT_TRUE(leave());
    EXPECT_EQ(company(kCWState), "CO");
    EXPECT_EQ(company(kCWUnemploymentState), "CO");
    const struct {
        const CWItemOptionRec* options;
        int entry;
        LongInt taxID;
        bool selected;
        const char* title;
    } expected[] = {
        {COMPANYWIZARD_DEDOPTIONS, 1, 1, true, "Federal Income Tax"},
        {COMPANYWIZARD_DEDOPTIONS, 3, 3, true, "Medicare"},
        {COMPANYWIZARD_DEDOPTIONS, 4, 601, true, "Colorado Income Tax"},
        {COMPANYWIZARD_DEDOPTIONS, 5, kCWPensionTaxID, false, "Pension"},
        {COMPANYWIZARD_DEDOPTIONS, 6, kCWHealthTaxID, false, "Health Insurance"},
        {COMPANYWIZARD_EMPOPTIONS, 1, 4, true, "Federal Unemployment (FUTA)"},
        {COMPANYWIZARD_EMPOPTIONS, 4, 602, true, "Colorado Unemployment Insurance"},
        {COMPANYWIZARD_EMPOPTIONS, 5, kCWPensionTaxID, false, "Pension"},
    };
    for (const auto& e : expected) {
        const CWItemOptionRec& o = e.options[e.entry];
        EXPECT_EQ(Packed(o.taxID), Packed(e.taxID)) << e.title;
        EXPECT_EQ(Packed(o.selected), Packed(e.selected)) << e.title;
        EXPECT_TRUE(o.offered) << e.title;
        EXPECT_EQ(Entry(o), Packed(e.title));
    }
    EXPECT_FALSE(COMPANYWIZARD_DEDOPTIONS[7].offered);
    EXPECT_FALSE(COMPANYWIZARD_DEDOPTIONS[7].selected);

    // The deduction page shows Colorado's rows and the tables' rates.
    show(kPaneDeductions);
    EXPECT_EQ(text(22), "Colorado Income Tax");
    EXPECT_EQ(text(37), "Pre-defined table");
    EXPECT_TRUE(hidden(24));
    EXPECT_EQ(text(25), "Pension");
    EXPECT_FALSE(checked(25));
    EXPECT_EQ(text(45), "6.20");
    EXPECT_EQ(text(46), "184,500.00");
    // Medicare has no wage limit: its figure is where the additional rate begins.
    EXPECT_EQ(text(47), "1.45");
    EXPECT_EQ(text(48), "0.90% more over 200,000.00");
    EXPECT_TRUE(hidden(43));
    EXPECT_TRUE(hidden(31));
    // The employer page: a rate the company sets is typed, with the wage base beside it.
    ASSERT_TRUE(leave());
    show(kPaneEmployer);
    EXPECT_EQ(text(22), "Colorado Unemployment Insurance");
    EXPECT_EQ(text(37), "Tax rate percentage:");
    EXPECT_FALSE(hidden(24));
    EXPECT_EQ(text(50), "30,600.00");
    EXPECT_EQ(text(43), "0.60");
    EXPECT_EQ(text(44), "7,000.00");
    EXPECT_EQ(text(48), "(no limit)");
    EXPECT_EQ(GetDialogKeyboardFocusItem(dialog), 24);
    setText(24, "2.5");
    ASSERT_TRUE(leave());
    EXPECT_DOUBLE_EQ(Packed(COMPANYWIZARD_EMPOPTIONS[4].amount), 2.5);
    EXPECT_TRUE(user.finished());
}

TEST_F(WizardPages, AStateWithoutTaxesShowsPensionAndHealthInTheFirstRows) {
    // The tables hold no taxes for Texas.
    COMPANYWIZARD_SELECTEDSTATEID = RBReturnStateID("Texas");
    ASSERT_GT(COMPANYWIZARD_SELECTEDSTATEID, 0);
    COMPANYWIZARD_CLEARWIZARDOPTIONS();
    COMPANYWIZARD_INITIALIZEDEFAULTS();
    show(kPaneDeductions);
    EXPECT_EQ(text(22), "Pension");
    EXPECT_EQ(text(25), "Health Insurance");
    for (DialogItemIndex item : {22, 23, 24, 25, 26, 27}) EXPECT_FALSE(hidden(item)) << item;
    for (DialogItemIndex item : {28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39}) EXPECT_TRUE(hidden(item)) << item;
    EXPECT_EQ(popupText(23), "Amount: $");
    EXPECT_EQ(GetDialogKeyboardFocusItem(dialog), 24);

    // Health insurance as a percentage.
    COMPANYWIZARD_HANDLEDEDUCTIONPANE(nullptr, 25);
    SetControlValue(control(26), 2);
    setText(27, "1.5");
    ASSERT_TRUE(leave());
    const CWItemOptionRec& health = COMPANYWIZARD_DEDOPTIONS[5];
    EXPECT_EQ(Packed(health.taxID), kCWHealthTaxID);
    EXPECT_TRUE(health.selected);
    EXPECT_EQ(health.flags & kCWOptionPerHour, kCWOptionPerHour);
    EXPECT_DOUBLE_EQ(Packed(health.amount), 1.5);
    EXPECT_FALSE(COMPANYWIZARD_DEDOPTIONS[4].selected);
}

// An amount that is not a number is named and the page is not left; nothing
// of the page is stored until it is typed as a number.
TEST_F(WizardPages, AnAmountThatIsNoNumberKeepsThePage) {
    COMPANYWIZARD_SELECTEDSTATEID = RBReturnStateID("Texas");
    ASSERT_GT(COMPANYWIZARD_SELECTEDSTATEID, 0);
    COMPANYWIZARD_CLEARWIZARDOPTIONS();
    COMPANYWIZARD_INITIALIZEDEFAULTS();
    const double before = COMPANYWIZARD_DEDOPTIONS[5].amount;
    show(kPaneDeductions);
    COMPANYWIZARD_HANDLEDEDUCTIONPANE(nullptr, 25);
    // Below zero, and above what the pay run holds, are refused as well.
    for (const char* refused : {"1.5.0", "1,5", "abc", "-5", "99,999,999"}) {
        SCOPED_TRACE(refused);
        setText(27, refused);
        platform::ScriptedUser::Get().alertButton(1);
        EXPECT_FALSE(leave());
        EXPECT_TRUE(platform::ScriptedUser::Get().finished());
        EXPECT_EQ(scriptedanswers::LastAlert().texts.at(0), std::string("The amount of Health Insurance \"") + refused +
                                                                "\" is not a number from 0.00 to 2,147,483.64.");
        EXPECT_DOUBLE_EQ(Packed(COMPANYWIZARD_DEDOPTIONS[5].amount), before);
        EXPECT_FALSE(COMPANYWIZARD_DEDOPTIONS[5].selected);
    }
    setText(27, "1.5");
    ASSERT_TRUE(leave());
    EXPECT_DOUBLE_EQ(Packed(COMPANYWIZARD_DEDOPTIONS[5].amount), 1.5);
}

// An amount is shown as itself whatever its size (with five decimals, values
// above 21,474.83647 pass the 32 bits), so leaving the page again keeps it.
TEST_F(WizardPages, LargeAmountsAreShownAsThemselvesAfterNextAndBack) {
    COMPANYWIZARD_SELECTEDSTATEID = RBReturnStateID("Texas");
    ASSERT_GT(COMPANYWIZARD_SELECTEDSTATEID, 0);
    COMPANYWIZARD_CLEARWIZARDOPTIONS();
    COMPANYWIZARD_INITIALIZEDEFAULTS();
    const struct {
        const char* typed;
        const char* shown;
        double stored;
    } cases[] = {{"25000", "25,000.00", 25000.0},
                 {"2,147,483.64", "2,147,483.64", 2147483.64},
                 {"21474.83648", "21,474.83648", 21474.83648},
                 {"1,000,000.12345", "1,000,000.12345", 1000000.12345}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        show(kPaneDeductions);
        if (!checked(25)) COMPANYWIZARD_HANDLEDEDUCTIONPANE(nullptr, 25);
        setText(27, c.typed);
        ASSERT_TRUE(leave());
        EXPECT_DOUBLE_EQ(Packed(COMPANYWIZARD_DEDOPTIONS[5].amount), c.stored);
        show(kPaneDeductions);  // Back
        EXPECT_EQ(text(27), c.shown);
        ASSERT_TRUE(leave());  // Next again, nothing changed
        EXPECT_DOUBLE_EQ(Packed(COMPANYWIZARD_DEDOPTIONS[5].amount), c.stored);
    }
}

TEST_F(WizardPages, UncheckingMedicareDeselectsItsEntry) {
    show(kPaneDeductions);
    EXPECT_TRUE(checked(20));
    COMPANYWIZARD_HANDLEDEDUCTIONPANE(nullptr, 20);
    EXPECT_FALSE(checked(20));
    ASSERT_TRUE(leave());
    EXPECT_TRUE(COMPANYWIZARD_DEDOPTIONS[1].selected);
    EXPECT_TRUE(COMPANYWIZARD_DEDOPTIONS[2].selected);
    EXPECT_FALSE(COMPANYWIZARD_DEDOPTIONS[3].selected);
    EXPECT_EQ(Entry(COMPANYWIZARD_DEDOPTIONS[3]), "Medicare");
    // Shown again, the box stays clear.
    show(kPaneDeductions);
    EXPECT_FALSE(checked(20));
}

TEST_F(WizardPages, TheIncomePageStoresItsBoxes) {
    show(kPaneIncome);
    for (DialogItemIndex box : {19, 22, 25, 28, 31}) EXPECT_FALSE(hidden(box)) << box;
    for (DialogItemIndex item : {16, 17, 18, 20, 21}) EXPECT_TRUE(hidden(item)) << item;
    COMPANYWIZARD_HANDLEINCOMEPANE(nullptr, 19);
    COMPANYWIZARD_HANDLEINCOMEPANE(nullptr, 28);
    ASSERT_TRUE(leave());
    const struct {
        int entry;
        bool selected;
        const char* title;
    } expected[] = {{2, true, "Vacation Pay"}, {3, false, "Sick Pay"},     {4, false, "Holiday Pay"},
                    {5, true, "Tips"},         {6, false, "Reimbursement"}};
    for (const auto& e : expected) {
        EXPECT_EQ(Packed(COMPANYWIZARD_INCOPTIONS[e.entry].selected), Packed(e.selected)) << e.title;
        EXPECT_EQ(Entry(COMPANYWIZARD_INCOPTIONS[e.entry]), Packed(e.title));
    }
    EXPECT_TRUE(COMPANYWIZARD_INCOPTIONS[1].selected);
    EXPECT_FALSE(COMPANYWIZARD_INCOPTIONS[7].offered);
    // Shown again, the boxes are as they were left.
    show(kPaneIncome);
    EXPECT_TRUE(checked(19));
    EXPECT_FALSE(checked(22));
    EXPECT_TRUE(checked(28));
}

TEST_F(WizardPages, PicturesOfTheFourPanes) {
    show(kPaneCompany);
    setText(23, "Acme Tools");
    setText(25, "100 Main Street");
    setText(27, "Harrisburg");
    setText(29, "17101");
    setText(40, "12-3456789");
    choose(28, "Pennsylvania");
    choose(42, "Biweekly");
    png("pane2-company.png");
    ASSERT_TRUE(leave());
    show(kPaneIncome);
    png("pane3-income.png");
    ASSERT_TRUE(leave());
    show(kPaneDeductions);
    png("pane4-deductions.png");
    ASSERT_TRUE(leave());
    show(kPaneEmployer);
    png("pane5-employer.png");
    user.alertButton(1);  // the state's unemployment rate of 0.00 %: kept
    ASSERT_TRUE(leave());
}

}  // namespace
