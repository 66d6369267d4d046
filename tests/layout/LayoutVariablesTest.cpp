// Every variable the layout editor offers, added through its variable-field
// dialog by the scripted user and printed on a real check of the sample
// company: each field shows what the title of its menu item names.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "layout/LayoutWriter.h"
#include "layout/SDiskUtils.h"
#include "layout/SGlobalVariables.h"
#include "layout/SUtilities.h"
#include "layout/Setup.h"
#include "layout/TemplateFiles.h"
#include "payrun/SetPrintUnit.h"
#include "payrun/SetPrintUtils.h"
#include "platform/Menus.h"
#include "platform/Printing.h"
#include "platform/ScriptedUser.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/platform/PdfProbe.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"

namespace {

using platform::ScriptedUser;

// Maria Lopez's biweekly check: 2,100.00 less federal, social security,
// medicare and Illinois taxes.
constexpr const char* kGross = "2,100.00";
constexpr const char* kNet = "1,754.82";

// One field the editor made: its group's and item's titles, and the field.
struct Made {
    // The two titles together are the key into kExpected. The item's title alone would not do,
    // since "Medicare" stands under both Deductions and Deduction Types.
    std::string group, item;
    TemplateRec rec;
};

// Each test starts with Lopez's file open and a new, empty layout, so the fields found in the
// editor's list are those the test itself added.
class LayoutVariables : public payruntest::SampleCompany {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        // A failed ASSERT inside the base SetUp or open() leaves just that function. Without these
        // checks the set-up would go on with no company or no employee open.
        if (HasFatalFailure()) return;
        open("Lopez, Maria");
        if (HasFatalFailure()) return;
        // kExpected has a MICR Line group, so MICR check printing is turned on before the editor
        // is reset and the new layout begun.
        GLOBALVARIABLES_G_MICRCHECKPRINTENABLED = true;
        SGLOBALVARIABLES_RESET();
        SDISKUTILS_NEWFILE();
    }
    void TearDown() override {
        // Cleared before the layout is closed, so that the fields a test added do not count as
        // unsaved changes at that point.
        SGLOBALVARIABLES_SETUPDIRTY = false;
        SDISKUTILS_CLOSEIT(Str255("closing"));
        SUTILITIES_LOADPOPUPS(false);
        // Steps that a failed test left unplayed would otherwise answer the dialogs of the next
        // test.
        ScriptedUser::Get().clear();
        SampleCompany::TearDown();
    }

    // Adds one field of every item of every group the dialog offers, each
    // chosen by its titles as the user chooses it.
    std::vector<Made> addEveryVariable() {
        std::vector<Made> made;
        // Slot 2 holds the menu of groups; its items name the groups, and each group's variables
        // are in a menu of their own in another slot.
        MenuRef groups = SGLOBALVARIABLES_POPUPS[2];
        for (SmallInt g = 1; groups && g <= CountMenuItems(groups); ++g) {
            Str255 groupTitle;
            GetMenuItemText(groups, g, groupTitle);
            // Menu positions and popup slots run in step up to the ninth group and then jump: item
            // 2 reads slot 4, item 9 slot 11, but item 10 slot 18.
            MenuRef variables = SGLOBALVARIABLES_POPUPS[g >= 10 ? g + 8 : g + 2];
            for (SmallInt n = 1; variables && n <= CountMenuItems(variables); ++n) {
                Str255 title;
                GetMenuItemText(variables, n, title);
                // Dividers and dimmed items cannot be chosen, so no dialog is scripted for them.
                // An item dimmed by mistake shows up later as a count that falls short of
                // kExpected.
                if (!IsMenuItemEnabled(variables, n) || title.utf8() == "-") continue;
                // The answers are queued before the call below, because the dialog runs inside
                // SDISKUTILS_ADDNORMAL and takes its input from the scripted user while it is
                // open.
                ScriptedUser::Get().waitDialog(12000).popup(5, groupTitle.utf8()).popup(6, title.utf8()).clickItem(1);
                SDISKUTILS_ADDNORMAL(false);
                EXPECT_TRUE(ScriptedUser::Get().finished()) << title.utf8();
                // The newest field is taken to be the last node of the list. If an add made
                // nothing, this would find the field before it again, and the test's comparison of
                // nameText with the item's title would show the mismatch.
                TemplateHndl last = SGLOBALVARIABLES_SFIRSTLOCATION;
                while (last && (**last).next) last = (**last).next;
                if (!last) continue;
                // The record is copied out of its node, so later adds to the list do not disturb
                // what was collected.
                made.push_back({groupTitle.utf8(), title.utf8(), (**last).rec});
            }
        }
        return made;
    }
};

// The value text each field gets as the check printer fills it.
std::string Filled(const TemplateRec& rec) {
    // A node outside the editor's list, zero-filled so that its next link is null. The printer's
    // functions can fill it without touching the layout.
    auto f = reinterpret_cast<TemplateHndl>(NewHandleClear(sizeof(TemplateNode)));
    (**f).rec = rec;
    (**f).rec.nameText = "stale";
    // Two functions share the work of filling values, and the record's group number decides which
    // one is asked. A field sent to the wrong one would not get the value its title names. The
    // "stale" text set above makes a field that was left unfilled fail, even where kExpected has
    // an empty text.
    const SmallInt g = rec.group;
    if (g == 5 || g == 6 || g == 7 || g == 9 || g == 10 || g == 18)
        SETPRINTUNIT_RETURNVAR(f);
    else
        SETPRINTUNIT_GETTHEVAR(f);
    // The text is copied to a string first, because nameText lives in the block that the next line
    // frees.
    const std::string text = Str255((**f).rec.nameText).utf8();
    DisposeHandle(reinterpret_cast<Handle>(f));
    return text;
}

// What each item's title names on Maria Lopez's check, by group and item
// title; an empty text for the fields the renderer draws itself (the stub
// columns, the loan amounts and the income slots of a check without extra
// incomes) and for the register-check values, which only a register entry has.
const std::map<std::pair<std::string, std::string>, std::string> kExpected = {
    {{"Employee", "Street Address"}, "1 Elm Street"},
    {{"Employee", "Hire Date"}, "03/04/24"},
    {{"Employee", "Birth Date"}, "Undefined"},
    {{"Employee", "City"}, "Springfield"},
    {{"Employee", "Contact"}, ""},
    {{"Employee", "Contact Phone"}, ""},
    {{"Employee", "Department"}, ""},
    {{"Employee", "Group"}, ""},
    {{"Employee", "ID Number"}, ""},
    {{"Employee", "Filing Status"}, "Married"},
    {{"Employee", "Name"}, "Maria Lopez"},
    {{"Employee", "Pay Period"}, "Biweekly"},
    {{"Employee", "Phone"}, ""},
    {{"Employee", "Social Security Number"}, "000-00-0001"},
    {{"Employee", "State"}, "IL"},
    {{"Employee", "Termination Date"}, "Undefined"},
    {{"Employee", "Zip"}, "62701"},
    {{"Employee", "SSN, Last Four Digits"}, "***-**-0001"},
    {{"Check", "Adjusted Gross"}, kGross},
    {{"Check", "Other Hours Available"}, "0.00"},
    {{"Check", "Sick Hours Available"}, "0.00"},
    {{"Check", "Vacation Hours Available"}, "0.00"},
    {{"Check", "Check Number"}, "1001"},
    {{"Check", "Gross Pay"}, kGross},
    {{"Check", "Net Pay"}, kNet},
    {{"Check", "Net Pay in Words"}, "One thousand seven hundred fifty four and 82/100"},
    {{"Check", "Check Date"}, "12/11/26"},
    {{"Check", "Period End"}, "12/11/26"},
    {{"Check", "Flexible Spending 1"}, "0.00"},
    {{"Check", "Flexible Spending 2"}, "0.00"},
    {{"Check", "Net Pay, Plain"}, kNet},
    {{"Check", "Income Detail"}, ""},
    {{"Check", "Income Detail, No Headings"}, ""},
    {{"Check", "Deduction Detail"}, ""},
    {{"Check", "Deduction Detail, No Headings"}, ""},
    {{"Check", "Employer Detail"}, ""},
    {{"Check", "Employer Detail, No Headings"}, ""},
    {{"Check", "Period Start"}, "11/28/26"},
    {{"Check", "Loan Balance"}, ""},
    {{"Check", "Loan Payment"}, ""},
    {{"Check", "Loan Fee"}, ""},
    {{"Check", "Loan Extra Payment"}, ""},
    {{"Deductions", "Federal Income Tax"}, "86.15"},
    {{"Deductions", "Medicare"}, "30.45"},
    {{"Deductions", "Social Security"}, "130.20"},
    {{"Deductions", "Illinois Income Tax"}, "98.38"},
    {{"Employer Items", "FUTA"}, "12.60"},
    {{"Employer Items", "Medicare Match"}, "30.45"},
    {{"Employer Items", "Social Security Match"}, "130.20"},
    {{"Employer Items", "Illinois Unemployment"}, "66.68"},
    {{"Company", "Company Name"}, "Sample Company"},
    {{"Company", "Company Address"}, "100 Main Street"},
    {{"Company", "Address Line 2"}, ""},
    {{"Company", "City, State, Zip"}, "Springfield, IL  62701"},
    {{"Company", "Federal ID"}, "00-0000000"},
    {{"Company", "State ID"}, ""},
    {{"Company", "Date"}, "12/12/26"},
    {{"Company", "Time"}, "9:00 AM"},
    {{"Company", "Employee File"}, "Lopez, Maria"},
    {{"Company", "Employee List"}, "Master List"},
    {{"Company", "State ID 2"}, ""},
    {{"Company", "State ID 3"}, ""},
    {{"Company", "State ID 4"}, ""},
    {{"Company", "State 1"}, ""},
    {{"Company", "State 2"}, ""},
    {{"Company", "State 3"}, ""},
    {{"Company", "State 4"}, ""},
    {{"Company", "Second State ID 1"}, ""},
    {{"Company", "Second State ID 2"}, ""},
    {{"Company", "Second State ID 3"}, ""},
    {{"Company", "Second State ID 4"}, ""},
    {{"Pay Lines", "Regular Pay"}, kGross},
    {{"Pay Lines", "Overtime"}, "0.00"},
    {{"Pay Lines", "Double Overtime"}, "0.00"},
    {{"Pay Lines", "Commission"}, "0.00"},
    {{"Pay Lines", "Bonus"}, "0.00"},
    {{"Pay Lines", "Advance EIC"}, "0.00"},
    {{"Deduction Types", "Federal Income Tax"}, "86.15"},
    {{"Deduction Types", "Social Security"}, "130.20"},
    {{"Deduction Types", "Pension"}, "0.00"},
    {{"Deduction Types", "State Income Tax"}, "98.38"},
    {{"Deduction Types", "Local Income Tax"}, "0.00"},
    {{"Deduction Types", "Miscellaneous"}, "0.00"},
    {{"Deduction Types", "User Group 1"}, "0.00"},
    {{"Deduction Types", "User Group 2"}, "0.00"},
    {{"Deduction Types", "User Group 3"}, "0.00"},
    {{"Deduction Types", "Flex Plan"}, "0.00"},
    {{"Deduction Types", "Medicare"}, "30.45"},
    {{"Deduction Types", "Disability"}, "0.00"},
    {{"Deduction Types", "Training"}, "0.00"},
    {{"Deduction Types", "Garnishment"}, "0.00"},
    {{"Deduction Types", "Child Support"}, "0.00"},
    {{"Income Slots", "Income Slot a"}, ""},
    {{"Income Slots", "Income Slot b"}, ""},
    {{"Income Slots", "Income Slot c"}, ""},
    {{"Income Slots", "Income Slot d"}, ""},
    {{"Income Slots", "Income Slot e"}, ""},
    {{"Income Slots", "Income Slot f"}, ""},
    {{"Income Slots", "Income Slot g"}, ""},
    {{"Income Slots", "Income Slot h"}, ""},
    {{"Income Slots", "Income Slot i"}, ""},
    {{"Income Slots", "Other Incomes"}, ""},
    {{"Income Slots", "Income Slot Key"}, ""},
    {{"Income Slots", "Income Slot Key with Rates"}, ""},
    {{"Employer Types", "FUTA"}, "12.60"},
    {{"Employer Types", "Social Security"}, "130.20"},
    {{"Employer Types", "Medicare"}, "30.45"},
    {{"Employer Types", "SUTA"}, "66.68"},
    {{"Employer Types", "Disability"}, "0.00"},
    {{"Employer Types", "Training"}, "0.00"},
    {{"Employer Types", "Pension"}, "0.00"},
    {{"Employer Types", "Miscellaneous"}, "0.00"},
    {{"Employer Types", "Flex Plan"}, "0.00"},
    {{"Employer Types", "User Group 1"}, "0.00"},
    {{"Employer Types", "User Group 2"}, "0.00"},
    {{"Employer Types", "User Group 3"}, "0.00"},
    {{"Register Checks", "Payee"}, ""},
    {{"Register Checks", "Payee Address"}, ""},
    {{"Register Checks", "Amount"}, ""},
    {{"Register Checks", "Amount in Words"}, ""},
    {{"Register Checks", "Date"}, ""},
    {{"Register Checks", "Number"}, ""},
    {{"Register Checks", "Memo"}, ""},
    {{"Register Checks", "Liability Amounts"}, ""},
    {{"Register Checks", "Liability Items"}, ""},
    {{"MICR Line", "Check Number"}, "C1001C"},
    {{"MICR Line", "Routing Number"}, "A123456780A"},
    {{"MICR Line", "Account Number"}, "C1234D5678C"},
    {{"MICR Line", "Company Name"}, "Sample Company"},
    {{"MICR Line", "Company Address"}, "100 Main Street"},
    {{"MICR Line", "Address Line 2"}, ""},
    {{"MICR Line", "Company City"}, "Springfield"},
    {{"MICR Line", "Company State"}, "IL"},
    {{"MICR Line", "Company Zip"}, "62701"},
    {{"MICR Line", "Bank"}, "Example Community Bank, Springfield, IL"},
    {{"MICR Line", "Bank Name and Address"}, "Example Community Bank\r200 Commerce Avenue\rSpringf"},
    {{"MICR Line", "Routing Number, Unframed"}, "123456780"},
    {{"MICR Line", "Account Number, Unframed"}, "1234-5678"},
};

// The first half compares each field's value directly with kExpected; the second puts the same
// fields through a saved file and the printer. The second half needs the editor's list as
// addEveryVariable left it.
TEST_F(LayoutVariables, EveryMenuItemMakesAFieldThatPrintsWhatItsTitleNames) {
    const std::vector<Made> made = addEveryVariable();
    // Every item of the table was offered (the company has no income items).
    EXPECT_EQ(made.size(), kExpected.size());
    for (const Made& m : made) {
        SCOPED_TRACE(m.group + " / " + m.item);
        EXPECT_EQ(m.rec.nameText.utf8(), m.item);
        // An item the table does not know ends the test here, since the next line could not read
        // an entry that was not found. An item missing from the menus is caught by the count above
        // instead.
        const auto expected = kExpected.find({m.group, m.item});
        ASSERT_NE(expected, kExpected.end());
        EXPECT_EQ(Filled(m.rec), expected->second);
    }

    // The whole layout, saved as a check form and printed on Lopez's check:
    // the fields in rows and columns, the stub columns on a page of their own.
    LayoutDocument doc;
    doc.page.pageHeight = 1100;
    doc.page.pageWidth = 850;
    doc.page.pageFlags = 1 << 3;
    int row = 0;
    for (TemplateHndl f = SGLOBALVARIABLES_SFIRSTLOCATION; f; f = (**f).next) {
        // FieldOf gives a separate LayoutField, so the places and sizes set below go into the
        // document and leave the editor's own list as it was.
        LayoutField field = layouteditor::FieldOf(f);
        // The six stub column items, 14 to 19, are skipped before row is counted, so they leave no
        // gaps in the grid. The second loop adds 14, 16 and 18; items 15, 17 and 19 are not
        // printed here.
        const bool stub = field.rec.group == 4 && field.rec.itemNumber >= 14 && field.rec.itemNumber <= 19;
        if (stub) continue;
        field.rec.fontSize = 7;
        // Seventy rows to a column, 10 apart, which leaves room for size 7 text: row 0 is at top
        // 20, left 20, row 69 at top 710, and row 70 starts again at top 20, left 220.
        field.rec.top = SmallInt(20 + 10 * (row % 70));
        field.rec.left = SmallInt(20 + 200 * (row / 70));
        // A check shows its net pay in figures once beside the amount in
        // words: the check amount's other field prints at the page's foot.
        if (field.rec.group == 4 && field.rec.itemNumber == 13) {
            // This replaces the grid place set just above and lies well below the lowest grid row
            // at 710. The field still counts as a row, so its place in the grid stays empty.
            field.rec.top = 1000;
            field.rec.left = 20;
        }
        ++row;
        doc.fields.push_back(field);
    }
    // The outer loop fixes the order and the place of the stubs, whatever their order in the list:
    // item 14 goes to top 400, 16 to 560 and 18 to 720. Left 420 is where a third grid column
    // would begin, which takes more than 140 fields.
    for (LongInt column : {14, 16, 18})
        for (TemplateHndl f = SGLOBALVARIABLES_SFIRSTLOCATION; f; f = (**f).next)
            if ((**f).rec.group == 4 && (**f).rec.itemNumber == column) {
                LayoutField field = layouteditor::FieldOf(f);
                field.rec.top = SmallInt(400 + 80 * (column - 14));
                field.rec.left = 420;
                field.rec.fontSize = 8;
                doc.fields.push_back(field);
            }
    const LongInt forms = GLOBALVARIABLES_ALTVREFS[4];
    ASSERT_EQ(WriteLayoutFile(Str255("Every Variable"), forms, kFormLayoutType, doc), noErr);
    // The form is read back from the file just written, in the same folder, so the print below
    // depends on what the file kept and not on the editor's list.
    ReadTemplateFile(Str255("Every Variable"), forms);
    ASSERT_NE(GLOBALVARIABLES_FIRSTTEMPLATE, nullptr);
    // Starts as null so that the release below can tell whether the call handed back any settings.
    PMPrintSettings settings = nullptr;
    EXPECT_TRUE(SETPRINTUNIT_STUFFTEMPREC(true, false, settings));
    if (settings) PMRelease(settings);
    const std::string pdf = platform::LastPrintedPDF();
    // Stops here when nothing was printed, as copy_file would throw on an empty path.
    ASSERT_FALSE(pdf.empty());
    // Kept for a person to look at. Without overwrite_existing a second run would throw, because
    // the copy from the first is still there.
    std::filesystem::copy_file(pdf, testsupport::ScreensFolder("layout-editor") + "/every-variable.pdf",
                               std::filesystem::copy_options::overwrite_existing);
    if (const auto text = pdfprobe::Text(pdf)) {
        // Besides values from kExpected this looks for "Description", "Totals" and "YTD", which
        // are in no entry there. They stand for the stub columns, whose expected text in the table
        // is empty.
        for (const char* shown : {"Maria Lopez", kGross, kNet, "C1001C", "Description", "Totals", "YTD"})
            EXPECT_NE(text->find(shown), std::string::npos) << shown;
    }
}

// A free-form report has no check: the check's number and dates and the
// income slots are dimmed, while the report's page number and dates are
// offered; a check form the other way round.
TEST_F(LayoutVariables, ReportsAndCheckFormsOfferTheVariablesTheyCanPrint) {
    // Looks the title up in the menu as it stands at the time of the call, so it can be used again
    // after the menus are reloaded. A title that is not found is reported as a failure of its own;
    // the false returned with it would otherwise pass as a dimmed item.
    const auto enabled = [](int slot, const char* title) {
        MenuRef menu = SGLOBALVARIABLES_POPUPS[slot];
        for (SmallInt n = 1; menu && n <= CountMenuItems(menu); ++n) {
            Str255 text;
            GetMenuItemText(menu, n, text);
            if (text.utf8() == title) return IsMenuItemEnabled(menu, n);
        }
        ADD_FAILURE() << title;
        return false;
    };
    // Slot 4 is the Check group's menu and slot 8 the Company group's. Slot 2 is the menu of
    // groups, so its rows ask whether a whole group is offered. "Net Pay" and "Company Name" are
    // enabled both ways, which shows that the switch does not dim everything.
    const struct {
        int slot;
        const char* title;
        bool onReport, onCheck;
    } cases[] = {
        {4, "Check Number", false, true}, {4, "Check Date", false, true},  {4, "Period End", false, true},
        {4, "Net Pay", true, true},       {8, "Page Number", true, false}, {8, "Report Dates", true, false},
        {8, "Company Name", true, true},  {2, "Income Slots", false, true}, {2, "Company", true, true},
    };
    for (bool report : {true, false}) {
        // The kind of layout has to be set before the menus are loaded, as the load is what brings
        // the items' state in line with it. The check form comes last, so the flag is false when
        // the test ends.
        SGLOBALVARIABLES_ISREPORT = report;
        SUTILITIES_LOADPOPUPS(true);
        for (const auto& c : cases) EXPECT_EQ(enabled(c.slot, c.title), report ? c.onReport : c.onCheck) << c.title;
    }
}

}  // namespace
