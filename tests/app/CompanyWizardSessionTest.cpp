// A whole session that starts a new company: the company choice's New…
// runs the wizard (the company's identity, the standard items, two
// employees), the company it builds opens, and its employees' checks are
// calculated on the Process Payroll tab.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/CompanyWizard.h"
#include "payrun/QueueUtils.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/support/MenuItems.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"

namespace {

using namespace programrun;

const std::string kPayroll = "Documents/Zeruvu Varezev";
const std::string kCompany = "Maple Street Bakery";

class CompanyWizardSession : public ProgramRun {};

TEST_F(CompanyWizardSession, TheWizardBuildsACompanyThatOpensAndPays) {
    const std::string screens = testsupport::ScreensFolder("company-wizard-session");
    user.waitAlert().alertButton(1);  // install a new payroll folder
    user.waitDialog(kAgreementDialog).clickItem(2);
    FormsProgramMissing(user);
    // A new company needs the full-access password (that of a new installation).
    user.waitDialog(kCompanyChoiceDialog).clickItem(kChoiceNewItem).waitDialog(735).type("payclerk").key("return");

    // Welcome, then the company's identity.
    user.waitDialog(kWizardDialog).clickItem(kWizardNextItem);
    user.type(kCompany)
        .clickItem(25).type("12 Maple Street")
        .clickItem(27).type("Harrisburg")
        .popup(28, "Pennsylvania")
        .clickItem(29).type("17101")
        .clickItem(40).type("23-4567890")
        .popup(42, "Biweekly")
        .screenshot(screens + "/company.png")
        .clickItem(kWizardNextItem);
    // The incomes: vacation and sick pay besides the wages; the deductions and
    // employer items as offered.
    user.clickItem(19).clickItem(22).clickItem(kWizardNextItem);
    user.screenshot(screens + "/deductions.png").clickItem(kWizardNextItem);
    user.clickItem(kWizardNextItem).alertButton(1);  // the unemployment rate of 0.00 %: kept
    // Two employees: Ann Baker by the hour, Bob Carter on a salary.
    user.type("Ann Baker")
        .clickItem(22).type("123-45-6789")
        .clickItem(51).type("18.00")
        .clickItem(31).type("1")
        .clickItem(57)
        .clickItem(58)
        .type("Bob Carter")
        .clickItem(22).type("487-65-4321")
        .clickItem(54)
        .clickItem(51).type("2000.00")
        .screenshot(screens + "/employees.png")
        .clickItem(58)
        .clickItem(kWizardNextItem);
    user.clickItem(kWizardNextItem);  // no accounting link
    user.screenshot(screens + "/finish.png").clickItem(kWizardNextItem);

    // The new company opens.
    user.waitDialog(735).type("payclerk").key("return");
    ClosePaymentHistory(user);
    user.waitDialog(19004).clickItem(2);
    user.waitAlert().alertButton(1);  // this year's holiday dates: Update Now
    LeaveStartWizard(user);
    user.then([&] {
        EXPECT_EQ(Str255(TheDefaults().fileNames[kFileCompany]).utf8(), kCompany);
        user.clickAt(Point{47, 360});  // the Process Payroll tab
        user.then([&] {
            // Ann's check for 40 hours, Bob's for his salary, both into the queue.
            clickRow(RowOf("Baker, Ann"));
            user.type("40").key("tab");
            user.menu(15007, 3).waitAlert().alertButton(1);  // the check written, told
            user.then([&] {
                clickRow(RowOf("Carter, Bob"));
                user.menu(15007, 3).waitAlert().alertButton(1);
                user.screenshot(screens + "/pay-run.png");
                user.then([&] {
                    const auto queued = queueutils::ReadQueue(GLOBALVARIABLES_ALTVREFS[1]);
                    ASSERT_EQ(queued.size(), 2u);
                    const LongInt expected[] = {72000, 200000};
                    for (std::size_t k = 0; k < 2; ++k) {
                        SCOPED_TRACE(k);
                        const LongInt gross = Packed(queued[k].entry.gross);
                        const LongInt net = Packed(queued[k].entry.net);
                        EXPECT_EQ(gross, expected[k]);
                        // Social security and Medicare alone take 7.65 %.
                        EXPECT_GT(net, 0);
                        EXPECT_LT(net, gross - gross * 765 / 10000 + 1);
                    }
                    user.menu(15001, 20);
                    user.expectDialog(1017).alertButton(1);
                });
            });
        });
    });
    runToEnd();
    if (HasFatalFailure()) return;

    // Every file of the new company.
    const std::string folder = kPayroll + "/" + kCompany;
    for (const std::string& file :
         {kPayroll + "/Defaults ƒ/" + kCompany, folder + "/Employee Files ƒ/Income Sources",
          folder + "/Employee Files ƒ/Deduction Types", folder + "/Employee Files ƒ/Employer Contributions",
          folder + "/Employee Files ƒ/Default Stationery", folder + "/Employee Files ƒ/Baker, Ann",
          folder + "/Employee Files ƒ/Baker, Ann.RECS", folder + "/Employee Files ƒ/Carter, Bob",
          folder + "/Employee Files ƒ/Carter, Bob.RECS", folder + "/Employee Files ƒ/QBLinks",
          folder + "/Registers ƒ/Check Register"})
        EXPECT_TRUE(exists(file)) << file;
    for (const char* sub : {"Reports ƒ", "CheckForms ƒ"})
        EXPECT_TRUE(fs::is_directory(home() + "/" + folder + "/" + sub)) << sub;
}

// On the Company tab, File > New Company runs the wizard; Finish on the
// Income Items pane asks first, then builds the company, which the main
// window shows at once: its title, its row among the companies, its folders
// and its (empty) employee list.
TEST_F(CompanyWizardSession, FromTheCompanyTabTheNewCompanyTakesTheWindow) {
    FirstStart();
    user.clickAt(Point{47, 46});  // the Company tab
    user.menu(15001, 1);
    user.waitDialog(kWizardDialog).clickItem(kWizardNextItem);
    user.type("Harbor Freight Co").popup(28, "Colorado").popup(42, "Weekly").clickItem(kWizardNextItem);
    user.clickItem(kWizardFinishStepItem);
    user.waitAlert().alertButton(1);  // "Setup is not complete, finish anyway?": Finish
    user.then([&] {
        EXPECT_NE(user.frontDialogID(), kWizardDialog) << user.describeScreen();
        EXPECT_EQ(Str255(TheDefaults().fileNames[kFileCompany]).utf8(), "Harbor Freight Co");
        EXPECT_EQ(platform::WindowTitleUtf8(EZWindow()), "Harbor Freight Co");
        EXPECT_GE(RowOf("Harbor Freight Co"), 0);
        EXPECT_GE(RowOf("Sample Company"), 0);
        EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[1],
                  platform::DirIDOfPath(home() + "/" + kPayroll + "/Harbor Freight Co/Employee Files ƒ"));
        EXPECT_TRUE(exists(kPayroll + "/Harbor Freight Co/Employee Files ƒ/Master List"));
        user.menu(15001, 20);
    });
    runToEnd();
}

constexpr Point kCompanyTabPoint{47, 46}, kProcessPayrollTabPoint{47, 360};

// The companies of the Company tab's list and of the companies menu: the
// open company is the one row selected and the one item checked, whatever
// made it the open one.
struct CompanyChoices {
    std::vector<std::string> selectedRows;  // of the main window's list
    std::vector<std::string> menuItems;     // of the companies menu
    std::vector<std::string> checked;       // its checked items
};
CompanyChoices ShownCompanyChoices() {
    CompanyChoices shown;
    if (ListHandle list = GLOBALVARIABLES_EZEMPLIST)
        for (SmallInt row = 0; row < LRowCount(list); ++row) {
            Cell cell{row, 0};
            if (LGetSelect(false, &cell, list)) shown.selectedRows.push_back(platform::ListCellText(list, cell));
        }
    for (MenuRef menu : {GLOBALVARIABLES_THEMENU[13], GLOBALVARIABLES_NEWP7MENUS[7]}) {
        if (!menu) continue;
        const testsupport::MenuItemsShown read = testsupport::ReadMenuItems(menu);
        if (!shown.menuItems.empty()) {
            // Both companies menus list and check the same companies.
            EXPECT_EQ(read.items, shown.menuItems);
            EXPECT_EQ(read.checked, shown.checked);
        }
        shown.menuItems = read.items;
        shown.checked = read.checked;
    }
    return shown;
}
void ExpectOpenCompanyChosen(const std::string& company, bool onCompanyTab,
                             const std::vector<std::string>& companies = {"Harbor Freight Co", "Sample Company"}) {
    SCOPED_TRACE(company);
    EXPECT_EQ(Str255(TheDefaults().fileNames[kFileCompany]).utf8(), company);
    const CompanyChoices shown = ShownCompanyChoices();
    EXPECT_EQ(shown.menuItems, companies);
    EXPECT_EQ(shown.checked, std::vector<std::string>{company});
    if (onCompanyTab) {
        EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeCompany);
        EXPECT_EQ(shown.selectedRows, std::vector<std::string>{company});
    }
}

// A company made with the wizard from the Company tab is the open company
// everywhere that names it: the one checked in the companies menus and the
// one row selected among the companies, at once and after a visit to another
// tab; a click on the other company's row then opens that one.
TEST_F(CompanyWizardSession, TheNewCompanyIsTheCheckedAndSelectedCompany) {
    FirstStart();
    user.clickAt(kCompanyTabPoint);
    user.then([&] { ExpectOpenCompanyChosen("Sample Company", true, {"Sample Company"}); });
    user.menu(15001, 1);
    user.waitDialog(kWizardDialog).clickItem(kWizardNextItem);
    user.type("Harbor Freight Co").popup(28, "Colorado").popup(42, "Weekly").clickItem(kWizardNextItem);
    user.clickItem(kWizardFinishStepItem);
    user.waitAlert().alertButton(1);  // "Setup is not complete, finish anyway?": Finish
    Steps({
        [&] {
            ExpectOpenCompanyChosen("Harbor Freight Co", true);
            user.clickAt(kProcessPayrollTabPoint);
        },
        [&] {
            EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeProcessPayroll);
            ExpectOpenCompanyChosen("Harbor Freight Co", false);
            user.clickAt(kCompanyTabPoint);
        },
        [&] {
            ExpectOpenCompanyChosen("Harbor Freight Co", true);
            const SmallInt sample = RowOf("Sample Company");
            ASSERT_GE(sample, 0);
            clickRow(sample);
        },
        [&] {
            ExpectOpenCompanyChosen("Sample Company", true);
            EXPECT_EQ(platform::WindowTitleUtf8(EZWindow()), "Sample Company");
            EXPECT_EQ(Field(1), "Sample Company");
            user.menu(15001, 20);
        },
    });
    runToEnd();
}

// A company made with the wizard keeps a check form of its own folder, as
// the sample company does: it is the company's form when it is made and each
// time it is opened again from the Company tab's list (no form is asked
// for), and its checks print on it. With no accounting link chosen its link
// file holds no link to no account.
TEST_F(CompanyWizardSession, TheNewCompanyKeepsItsCheckFormAndStartsWithNoEmptyLink) {
    FirstStart();
    user.clickAt(kCompanyTabPoint);
    user.menu(15001, 1);
    user.waitDialog(kWizardDialog).clickItem(kWizardNextItem);
    user.type("Harbor Freight Co").popup(28, "Colorado").popup(42, "Weekly").clickItem(kWizardNextItem);
    user.clickItem(kWizardFinishStepItem);
    user.waitAlert().alertButton(1);  // "Setup is not complete, finish anyway?": Finish
    const auto formInUse = [] {
        EXPECT_EQ(Str255(TheDefaults().fileNames[kFileCheckForm]).utf8(), "Voucher Check");
        EXPECT_NE(GLOBALVARIABLES_FIRSTTEMPLATE, nullptr) << "the form is loaded";
    };
    Steps({
        [&] {
            ExpectOpenCompanyChosen("Harbor Freight Co", true);
            formInUse();
            clickRow(RowOf("Sample Company"));
        },
        [&] {
            ExpectOpenCompanyChosen("Sample Company", true);
            clickRow(RowOf("Harbor Freight Co"));
        },
        [&] {
            ExpectOpenCompanyChosen("Harbor Freight Co", true);
            formInUse();
            EXPECT_EQ(readFile(kPayroll + "/Harbor Freight Co/Employee Files ƒ/QBLinks"), "");
            user.menu(15001, 20);
        },
    });
    runToEnd();
}

// A company made with the wizard has its company record, as complete as the
// sample company's: opened again from the Company tab's list it is described
// by its name, address and EIN. A company made before the record was written
// (its data fork empty) opens with the same description, taken from its
// identity, and gets its record when it is left.
TEST_F(CompanyWizardSession, TheNewCompanyHasItsRecordAndOpensWithItsNameAndAddress) {
    FirstStart();
    user.clickAt(kCompanyTabPoint);
    user.menu(15001, 1);
    user.waitDialog(kWizardDialog).clickItem(kWizardNextItem);
    user.type("Harbor Freight Co")
        .clickItem(25).type("12 Dock Road")
        .clickItem(27).type("Denver")
        .popup(28, "Colorado")
        .clickItem(29).type("80202")
        .clickItem(40).type("84-1234567")
        .popup(42, "Weekly")
        .clickItem(kWizardNextItem);
    user.clickItem(kWizardFinishStepItem);
    user.waitAlert().alertButton(1);  // "Setup is not complete, finish anyway?": Finish
    const std::string file = kPayroll + "/Defaults ƒ/Harbor Freight Co";
    const auto described = [] {
        const DefaultBlock& d = TheDefaults();
        EXPECT_EQ(Str255(d.companyName).utf8(), "Harbor Freight Co");
        EXPECT_EQ(Str255(d.companyLine2).utf8(), "12 Dock Road");
        EXPECT_EQ(Str255(d.companyLine3).utf8(), "");
        EXPECT_EQ(Str255(d.companyLine4).utf8(), "Denver, CO  80202");
        EXPECT_EQ(Str255(d.companyEIN).utf8(), "84-1234567");
        EXPECT_EQ(Str255(d.fileNames[kFileCheckForm]).utf8(), "Voucher Check");
    };
    const auto recordOnFile = [&] {
        const std::string rec = readFile(file);
        ASSERT_EQ(rec.size(), 506u);
        EXPECT_EQ(rec.substr(1, std::size_t(uint8_t(rec[0]))), "Harbor Freight Co");
        EXPECT_EQ(rec.substr(53, std::size_t(uint8_t(rec[52]))), "12 Dock Road");
        EXPECT_EQ(rec.substr(209, std::size_t(uint8_t(rec[208]))), "84-1234567");
        EXPECT_EQ(rec.substr(241 + 38 * 5, std::size_t(uint8_t(rec[240 + 38 * 5]))), "Voucher Check");
    };
    Steps({
        [&] {
            ExpectOpenCompanyChosen("Harbor Freight Co", true);
            recordOnFile();
            clickRow(RowOf("Sample Company"));
        },
        [&] {
            ExpectOpenCompanyChosen("Sample Company", true);
            EXPECT_EQ(Str255(TheDefaults().companyName).utf8(), "Sample Company");
            clickRow(RowOf("Harbor Freight Co"));
        },
        [&] {
            ExpectOpenCompanyChosen("Harbor Freight Co", true);
            described();
            clickRow(RowOf("Sample Company"));
        },
        [&] {
            // As a company made before the wizard wrote its record.
            fs::resize_file(home() + "/" + file, 0);
            clickRow(RowOf("Harbor Freight Co"));
        },
        [&] {
            ExpectOpenCompanyChosen("Harbor Freight Co", true);
            described();
            clickRow(RowOf("Sample Company"));
        },
        [&] {
            recordOnFile();
            user.menu(15001, 20);
        },
    });
    runToEnd();
}

}  // namespace
