// The Employees pane of the new-company wizard, driven by the scripted user:
// employees are stored by Save, New and leaving the pane, listed in the order
// entered, asked about before another is shown, and carry their own filing
// statuses without touching the program's loaded employee.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/CompanyWizard.h"
#include "platform/Lists.h"
#include "platform/ScriptedUser.h"
#include "tests/company/CompanyWizardPaneHarness.h"
#include "tests/company/ScriptedAnswers.h"
#include "tests/support/Screens.h"
#include "tests/taxtables/TaxFile2026.h"
#include "tests/support/Packed.h"
#include "ui/Utilities.h"

namespace {

using platform::ScriptedUser;

enum : DialogItemIndex {
    kName = 21, kCity = 24, kList = 28, kFedAllowances = 31, kFedExtra = 32, kWage = 51, kPayPeriod = 52,
    kHourly = 53, kSalaried = 54, kSave = 57, kNew = 58, kFedStatus = 60, kStateStatus = 61, kLocalStatus = 62,
};
constexpr LongInt kFederalIncomeTax = 1;  // its filing statuses: Single, Married filing jointly, Head of household

class EmployeePage : public taxtest::TaxFile2026 {
protected:
    ScriptedUser& user = ScriptedUser::Get();

    void SetUp() override {
        TaxFile2026::SetUp();
        COMPANYWIZARD_WIZARDFIRSTEMP = nullptr;
        COMPANYWIZARD_WIZARDCURRENTEMPLOYEE = nullptr;
        COMPANYWIZARD_WIZARDCURRENTEMPLOYEEDIRTY = false;
        COMPANYWIZARD_WIZARDFIRSTDEPT = nullptr;
        COMPANYWIZARD_WIZARDPAYPERIODSELECTED = 2;  // the company pays weekly
        COMPANYWIZARD_DEFAULTPAIDON = 4;
        COMPANYWIZARD_DEFAULTISHOURLY = true;
        COMPANYWIZARD_DEFAULTWAGE = 0;
        COMPANYWIZARD_FEDERALTAXTYPEID = kFederalIncomeTax;
        COMPANYWIZARD_SELECTEDSTATEID = 0;
        alertsBefore_ = scriptedanswers::AlertCount();
        ASSERT_NE(wizardpane::OpenWizardWindow(), nullptr);
        show();
    }
    void TearDown() override {
        COMPANYWIZARD_DISPOSEEMPLOYEES();
        wizardpane::CloseWizardWindow();
        TaxFile2026::TearDown();
    }

    void show() { wizardpane::ShowPane(kPaneEmployees, COMPANYWIZARD_OPENEMPLOYEEPAGE); }
    // Runs the pane until Next and leaves it (which stores the form).
    void runToNext() {
        EXPECT_EQ(wizardpane::RunPane(COMPANYWIZARD_HANDLEEMPLOYEEPANE), kWizardNextItem);
        wizardpane::LeavePane(COMPANYWIZARD_OPENEMPLOYEEPAGE);
        EXPECT_TRUE(user.finished());
    }

    // Where to click in the list for a row.
    Point row(SmallInt r) const {
        Point cell{};
        GetListCellSize(COMPANYWIZARD_WIZARDLIST, &cell);
        return Point{SmallInt(r * cell.v + cell.v / 2), 20};
    }
    std::size_t alertsBefore_ = 0;

    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (SmallInt r = 0; r < LRowCount(COMPANYWIZARD_WIZARDLIST); ++r) {
            Str255 text;
            UTILITIES_GETSTRINGINLIST(COMPANYWIZARD_WIZARDLIST, Cell{r, 0}, text);
            out.push_back(text.utf8());
        }
        return out;
    }
    SmallInt selectedRow() const {
        Cell cell{0, 0};
        return LGetSelect(true, &cell, COMPANYWIZARD_WIZARDLIST) ? cell.v : SmallInt(-1);
    }
    static std::vector<const CWEmployeeRec*> chain() {
        std::vector<const CWEmployeeRec*> out;
        for (CWEmployeeHndl h = COMPANYWIZARD_WIZARDFIRSTEMP; h; h = (**h).next) out.push_back(*h);
        return out;
    }
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const CWEmployeeRec* e : chain()) out.push_back(e->name.utf8());
        return out;
    }
};

TEST_F(EmployeePage, NextStoresTheTypedEmployeeAndComingBackListsIt) {
    // A new employee starts at the company's pay period, paid by the hour.
    user.expectItemValue(kPayPeriod, 2).expectItemValue(kHourly, 1).expectItemValue(kSalaried, 0);
    user.type("Mary Smith").clickItem(kWage).type("1,250.50").clickItem(kFedAllowances).type("2");
    user.clickItem(kFedExtra).type("12.5").clickItem(kSalaried).expectItemText(56, "per period");
    user.popup(kPayPeriod, 5).clickItem(kWizardNextItem);
    runToNext();

    ASSERT_EQ(names(), std::vector<std::string>{"Mary Smith"});
    const CWEmployeeRec& e = *chain()[0];
    EXPECT_EQ(Packed(e.wage), 125050);
    EXPECT_EQ(Packed(e.allowances[0]), 2);
    EXPECT_EQ(Packed(e.extraWithholding[0]), 1250);
    EXPECT_FALSE(e.hourly);
    EXPECT_EQ(Packed(e.payPeriod), 5);
    EXPECT_EQ(Packed(e.department), -1);

    // Back on the pane: the list shows the employee, the form a new one.
    show();
    EXPECT_EQ(rows(), std::vector<std::string>{"Mary Smith"});
    EXPECT_EQ(COMPANYWIZARD_WIZARDCURRENTEMPLOYEE, nullptr);
    user.expectItemText(kName, "").expectItemValue(kHourly, 1).clickItemAt(kList, row(0));
    user.expectItemText(kName, "Mary Smith").expectItemText(kWage, "1,250.50").expectItemText(kFedExtra, "12.50");
    user.expectItemValue(kSalaried, 1).expectItemValue(kPayPeriod, 5).clickItem(kWizardNextItem);
    runToNext();
    EXPECT_EQ(names().size(), 1u);
}

// The 1099 recipient box (item 38) marks a contractor: the build makes his
// file with employee flag bit 5, which keeps him off the employee lists and
// the 941's count of employees. It shows what was stored when he is shown again.
TEST_F(EmployeePage, The1099BoxMarksAContractor) {
    EXPECT_FALSE(platform::IsDialogItemHidden(COMPANYWIZARD_WIZARDDIALOG, 38));
    user.expectItemValue(38, 0).type("Pat Contractor").clickItem(38).expectItemValue(38, 1).clickItem(kSave);
    user.clickItem(kNew).type("Lee Employee").clickItem(kSave);
    user.clickItemAt(kList, row(0)).expectItemValue(38, 1).clickItemAt(kList, row(1)).expectItemValue(38, 0);
    user.clickItem(kWizardNextItem);
    runToNext();
    ASSERT_EQ(names(), (std::vector<std::string>{"Pat Contractor", "Lee Employee"}));
    EXPECT_TRUE(chain()[0]->eicOther);
    EXPECT_FALSE(chain()[1]->eicOther);
}

// Numbers typed on the form are read strictly: a wage, extra withholding or
// allowances that are not numbers are named, the page stays and what is
// typed then is stored.
TEST_F(EmployeePage, ANumberThatIsNoNumberIsNamedAndThePageStays) {
    user.type("Mary Smith").clickItem(kWage).type("1,2,50.50").clickItem(kSave).alertButton(1);
    user.type("1,250.50").clickItem(kFedAllowances).type("2x").clickItem(kSave).alertButton(1);
    user.type("2").clickItem(kWizardNextItem);
    runToNext();
    EXPECT_EQ(scriptedanswers::AlertMessages(alertsBefore_),
              (std::vector<std::string>{
                  "The wage \"1,2,50.50\" is not a number the field can hold.  Please type a number such as 1,250.00.",
                  "The number of allowances must be a whole number from 0 to 99."}));
    ASSERT_EQ(names(), std::vector<std::string>{"Mary Smith"});
    EXPECT_EQ(Packed(chain()[0]->wage), 125050);
    EXPECT_EQ(Packed(chain()[0]->allowances[0]), 2);

    // Leaving the page with a refused number: named, and the page stays.
    show();
    user.clickItemAt(kList, row(0)).clickItem(kFedExtra).type("12.345").clickItem(kWizardNextItem).alertButton(1);
    EXPECT_EQ(wizardpane::RunPane(COMPANYWIZARD_HANDLEEMPLOYEEPANE), kWizardNextItem);
    COMPANYWIZARD_CWDROPOUT = false;
    wizardpane::LeavePane(COMPANYWIZARD_OPENEMPLOYEEPAGE);
    EXPECT_TRUE(user.finished());
    EXPECT_TRUE(COMPANYWIZARD_CWDROPOUT);
    EXPECT_EQ(Packed(chain()[0]->extraWithholding[0]), 0) << "a refused amount is never stored";
    EXPECT_EQ(Packed(chain()[0]->wage), 125050);
}

// Allowances on the form are a whole number from 0 to 99 (empty is 0):
// every other text is named as the Employees tab names it, and the employee
// keeps what he had.
TEST_F(EmployeePage, AllowancesAreWholeNumbersFromZeroToNinetyNine) {
    const char* const kNotWhole = "The number of allowances must be a whole number from 0 to 99.";
    const char* const kTooLarge = "The number of allowances is too large.";
    struct Case {
        const char* typed;
        const char* message;  // nullptr: accepted
        SmallInt stored;
    } cases[] = {
        {"", nullptr, 0},          {" ", nullptr, 0},         {"1,2,3", kNotWhole, 4}, {"12.345", kNotWhole, 4},
        {"2.5", kNotWhole, 4},     {"-5", kNotWhole, 4},      {"--1", kNotWhole, 4},   {"1e5", kNotWhole, 4},
        {"99999999999", kNotWhole, 4}, {"0x10", kNotWhole, 4}, {"12abc", kNotWhole, 4}, {"100", kTooLarge, 4},
        {"99", nullptr, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        COMPANYWIZARD_DISPOSEEMPLOYEES();
        show();
        user.clear();
        const std::size_t alerts = scriptedanswers::AlertCount();
        user.type("Mary Smith").clickItem(kFedAllowances).type(c.typed).clickItem(kSave);
        if (c.message) user.alertButton(1).type("4").clickItem(kSave);  // the refused text is selected
        user.clickItem(kWizardNextItem);
        runToNext();
        ASSERT_EQ(names(), std::vector<std::string>{"Mary Smith"});
        EXPECT_EQ(Packed(chain()[0]->allowances[0]), c.stored);
        EXPECT_EQ(scriptedanswers::AlertMessages(alerts),
                  c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
}

// A social security number is taken as the W-2 filing takes it: one never
// issued (area 000, 666 or 900-999, group 00, serial 0000) is named and
// selected, and the number typed then is stored.
TEST_F(EmployeePage, ASocialSecurityNumberNeverIssuedIsRefused) {
    struct Case {
        const char* typed;
        const char* why;
    } cases[] = {
        {"666-12-3456", "has an area number (666) that is never issued"},
        {"000-00-0001", "has an area number (000) that is never issued"},
        {"987-65-4321", "has an area number (987) that is never issued"},
        {"123-00-4567", "has the group number 00"},
        {"123-45-0000", "has the serial number 0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        COMPANYWIZARD_DISPOSEEMPLOYEES();
        show();
        user.clear();
        const std::size_t alerts = scriptedanswers::AlertCount();
        user.type("Mary Smith").clickItem(22).type(c.typed).clickItem(kSave);
        user.alertButton(1).type("123-45-6789").clickItem(kSave).clickItem(kWizardNextItem);
        runToNext();
        ASSERT_EQ(names(), std::vector<std::string>{"Mary Smith"});
        EXPECT_EQ(Str255(chain()[0]->ssn).utf8(), "123-45-6789");
        EXPECT_EQ(scriptedanswers::AlertMessages(alerts),
                  std::vector<std::string>{"The social security number \"" + std::string(c.typed) + "\" " + c.why +
                                           ".  Please type the number on the employee's card, or leave it empty."});
    }
}

// The form's fields stand apart: no field's frame (three points outside its
// box) meets another field's frame or a label beside it; a point of space
// at least lies between them.
TEST_F(EmployeePage, FieldFramesMeetNeitherEachOtherNorTheLabels) {
    DialogPtr dialog = COMPANYWIZARD_WIZARDDIALOG;
    std::vector<Rect> frames, labels;
    for (DialogItemIndex n = 15; n <= CountDITL(dialog); ++n) {
        if (platform::IsDialogItemHidden(dialog, n)) continue;
        const DialogItemType kind = DialogItemType(platform::DialogItemKind(dialog, n) & ~itemDisable);
        Rect r = platform::DialogItemRect(dialog, n);
        if (kind == editText) {
            InsetRect(&r, -4, -4);
            frames.push_back(r);
        } else if (kind == statText) {
            labels.push_back(r);
        }
    }
    ASSERT_GT(frames.size(), 10u);
    Rect overlap;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        for (std::size_t j = i + 1; j < frames.size(); ++j)
            EXPECT_FALSE(SectRect(&frames[i], &frames[j], &overlap))
                << "frames at " << frames[i].left << "," << frames[i].top << " and " << frames[j].left << ","
                << frames[j].top;
        for (const Rect& label : labels)
            EXPECT_FALSE(SectRect(&frames[i], &label, &overlap))
                << "frame at " << frames[i].left << "," << frames[i].top << " and label at " << label.left << ","
                << label.top;
    }
}

TEST_F(EmployeePage, AnEmptyNameIsNeverStored) {
    // New only clears the form; Save says why nothing was stored; leaving
    // the pane stores nothing and says nothing.
    user.clickItem(kWage).type("12").clickItem(kNew).expectItemText(kWage, "");
    user.clickItem(kWage).type("9").clickItem(kSave).alertButton(1).clickItem(kWizardNextItem);
    runToNext();
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(scriptedanswers::AlertMessages(alertsBefore_), std::vector<std::string>{"You must provide an employee name!"});
}

TEST_F(EmployeePage, ChangesAreAskedAboutBeforeAnotherEmployeeIsShown) {
    user.type("Ann Lee").clickItem(kSave).clickItem(kNew).type("Bob Ray").clickItem(kSave);
    user.then([&] { EXPECT_EQ(selectedRow(), 1); });  // a stored new employee is the selected row
    // Unchanged: the row is shown without a question.
    user.clickItemAt(kList, row(0)).expectItemText(kName, "Ann Lee");
    // Changed, then "Don't Save": Ann stays as she was stored.
    user.clickItem(kCity).type("Reno").clickItemAt(kList, row(1)).alertButton(2).expectItemText(kName, "Bob Ray");
    // Changed, then "Save": Bob's change is kept.
    user.clickItem(kCity).type("Elko").clickItemAt(kList, row(0)).alertButton(1).expectItemText(kName, "Ann Lee");
    user.expectItemText(kCity, "");
    // A renamed employee keeps its row (the name is selected when an employee is shown).
    user.type("Ann Park").clickItem(kSave);
    user.then([&] { EXPECT_EQ(rows(), (std::vector<std::string>{"Ann Park", "Bob Ray"})); });
    user.screenshot(testsupport::ScreensFolder("wizard") + "/pane6-employees.png").clickItem(kWizardNextItem);
    runToNext();

    ASSERT_EQ(names(), (std::vector<std::string>{"Ann Park", "Bob Ray"}));
    EXPECT_EQ(chain()[0]->city.utf8(), "");
    EXPECT_EQ(chain()[1]->city.utf8(), "Elko");
    int asked = 0;
    for (const auto& a : platform::ShownAlerts()) asked += a.alertID == kWizardSaveEmployeeAlert;
    EXPECT_EQ(asked, 2);
}

TEST_F(EmployeePage, TwoEmployeesOfTheSameNameAreBothKept) {
    user.type("Pat Kim").clickItem(kNew).type("Pat Kim").clickItem(kWizardNextItem);
    runToNext();
    EXPECT_EQ(names(), (std::vector<std::string>{"Pat Kim", "Pat Kim"}));
    show();
    EXPECT_EQ(rows(), (std::vector<std::string>{"Pat Kim", "Pat Kim"}));
}

TEST_F(EmployeePage, FilingStatusesAreTheEmployeesOwn) {
    // Another employee is loaded in the program; the page never changes its settings.
    GLOBALVARIABLES_G_TAXCONFIGSTRING = Str255("FSFE=3;");
    // No state chosen: the state's pop-up has no tax, the local one never has.
    EXPECT_FALSE(platform::IsDialogItemHidden(COMPANYWIZARD_WIZARDDIALOG, kFedStatus));
    EXPECT_TRUE(platform::IsDialogItemHidden(COMPANYWIZARD_WIZARDDIALOG, kStateStatus));
    EXPECT_TRUE(platform::IsDialogItemHidden(COMPANYWIZARD_WIZARDDIALOG, kLocalStatus));
    user.expectItemValue(kFedStatus, 1).type("Lee Chan").popup(kFedStatus, 2).clickItem(kSave);
    user.clickItem(kNew).expectItemValue(kFedStatus, 1).clickItemAt(kList, row(0)).expectItemValue(kFedStatus, 2);
    user.clickItem(kWizardNextItem);
    runToNext();

    ASSERT_EQ(names().size(), 1u);
    EXPECT_EQ(chain()[0]->taxConfig.utf8(), "FSFE=2;");
    EXPECT_EQ(Packed(chain()[0]->filingStatus), 2);
    EXPECT_EQ(GLOBALVARIABLES_G_TAXCONFIGSTRING.utf8(), "FSFE=3;");
}

TEST(EmployeePageAnnual, WagesConvertToAndFromAYearTruncated) {
    struct Case {
        LongInt amount;
        SmallInt period;
        bool hourly;
        LongInt annual, back;
    };
    const Case cases[] = {
        {1550, 2, true, 3224000, 1550},    // 15.50 an hour: 2080 hours whatever the period
        {100000, 4, false, 2400000, 100000},
        {100, 3, false, 2600, 100},
        {0, 9, false, 0, 0},
        {500, 0, false, 0, 0},             // no pay period: no year
    };
    for (const Case& c : cases) {
        EXPECT_EQ(COMPANYWIZARD_CWFIGUREANNUAL(c.amount, c.period, c.hourly), Packed(c.annual)) << c.amount;
        EXPECT_EQ(COMPANYWIZARD_CWFIGUREFROMANNUAL(c.annual, c.period, c.hourly), Packed(c.back)) << c.amount;
    }
    EXPECT_EQ(COMPANYWIZARD_CWFIGUREFROMANNUAL(100, 3, false), 3);  // 1.00 a year in 26 periods: 0.03, cut
}

}  // namespace
