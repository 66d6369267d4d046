// The send/post set-up: the link editing of its two lists (Link and Remove),
// with transfer-account names that must stay plain file names, and dialog
// 350 driven by the scripted user on the sample company.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainMenus.h"
#include "app/NewPrefsStorage.h"
#include "links/ExportSetup.h"
#include "links/ExportUpdate.h"
#include "links/ExportUpdateUtils.h"
#include "links/IIFExport.h"
#include "links/ZarbSupport.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/Menus.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"
#include "links/ExportOptions.h"
#include "platform/Dates.h"
#include "company/DiskUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Files.h"
#include <filesystem>
#include <fstream>
#include <sstream>
#include "ui/Utilities.h"

namespace {

// A cell by column and row.
Cell CellAt(SmallInt column, SmallInt row) {
    // The fields are set by name, so callers can pass the column first whatever the order of the
    // members in Cell is.
    Cell c{};
    c.h = column;
    c.v = row;
    return c;
}

// Despite its name this reads the cell of whichever column is passed. The text comes back as
// UTF-8, so it can be compared with plain literals.
std::string Cell0(ListHandle list, SmallInt column, SmallInt row) {
    Str255 s;
    UTILITIES_GETSTRINGINLIST(list, CellAt(column, row), s);
    return s.utf8();
}
// Joins the three columns of each row with "|", so a whole list can be compared with one vector.
// In "Net Pay\t[Checking]\tPayroll|99|-2" the first column is the tabbed text, and 99 and -2 are
// the other two columns. A null list gives an empty vector, just as a list without rows does.
std::vector<std::string> Rows(ListHandle list) {
    std::vector<std::string> rows;
    // The null test stands in the loop condition, so LRowCount is not called on a list that was
    // never made or is already disposed.
    for (SmallInt r = 0; list && r < LRowCount(list); ++r)
        rows.push_back(Cell0(list, 0, r) + "|" + Cell0(list, 1, r) + "|" + Cell0(list, 2, r));
    return rows;
}
// Joins the texts of the latest alert, so a test can search the message without knowing which of
// its items holds it. With no alert shown the result is "", in which a search for "" still
// succeeds.
std::string LastAlertText() {
    const auto& alerts = platform::ShownAlerts();
    if (alerts.empty()) return "";
    std::string all;
    for (const std::string& t : alerts.back().texts) all += t;
    return all;
}
// Gives 0 when no alert was shown, which is also how the table of cases below writes "no alert".
SmallInt LastAlertID() {
    const auto& alerts = platform::ShownAlerts();
    return alerts.empty() ? 0 : alerts.back().alertID;
}

// Link and Remove on the two lists of dialog 350, built by hand: the
// variables list of a company with one income item (or none), one deduction
// and one employer item, and an empty links list.
class LinkEditing : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        dialog = GetNewDialog(kExportSetupDialogID, nullptr, kFirstWindowOfClass);
        // ASSERT_NE leaves SetUp at once, so build never tries to create its lists in a dialog
        // that failed to open.
        ASSERT_NE(dialog, nullptr);
        build(true);
        // The dirty flag is a global and outlives a test, so it has to start false for the checks
        // that an action set it or left it alone.
        EXPORTUPDATE_SETUPDIRTY = false;
    }
    // The lists were created in the dialog, so they go before it does. Clearing the scripted user
    // keeps unused steps from reaching the next test, as the user object is shared.
    void TearDown() override {
        user.clear();
        dispose();
        if (dialog) DisposeDialog(dialog);
        ScratchHome::TearDown();
    }
    // Walks over the addresses of the two globals, so that the globals themselves become null.
    // That lets build and TearDown both call it, in whatever state the lists are.
    void dispose() {
        for (ListHandle* l : {&EXPORTUPDATE_THELIST1, &EXPORTUPDATE_THELIST2}) {
            if (*l) LDispose(*l);
            *l = nullptr;
        }
    }
    // Fills the variables list and records the row where each section's items start. With the
    // income item the rows run from 0 to 13 and the starts are 3 for income, 4 for the summary
    // lines, 11 for deductions and 13 for employer items. Without it each of the last three moves
    // up by one, to 3, 10 and 12.
    void build(bool withIncome) {
        dispose();
        std::vector<std::string> rows{"\rIncome Sources:", "Gross Pay", "Net Pay"};
        // Three rows come first: the heading, Gross Pay and Net Pay. Income items therefore start
        // at row 3, even when there are none.
        EXPORTUPDATE_FINCLINE = 3;
        if (withIncome) rows.push_back("Bonus");
        EXPORTUPDATE_FGENLINE = SmallInt(rows.size());
        for (const char* s : {"Regular Pay", "Regular Overtime", "Regular D. Overtime", "Regular Commission",
                              "Regular Bonus", "EIC Payment"})
            rows.push_back(s);
        rows.push_back("\rDeduction Types:");
        // Taken after the heading is added, so it is the row of the first deduction and not of the
        // heading above it. The employer section below is handled the same way.
        EXPORTUPDATE_FWITHLINE = SmallInt(rows.size());
        rows.push_back("Federal Income Tax");
        rows.push_back("\rEmployer Types:");
        EXPORTUPDATE_FEMPLINE = SmallInt(rows.size());
        rows.push_back("Employer FICA");
        EXPORTUPDATE_THELIST1 = UTILITIES_CREATESMALLLIST(dialog, esVariables, SmallInt(rows.size()), 0);
        for (std::size_t r = 0; r < rows.size(); ++r)
            UTILITIES_SETSTRINGINLIST(EXPORTUPDATE_THELIST1, CellAt(0, SmallInt(r)), Str255(rows[r]), false);
        EXPORTUPDATE_THELIST2 = UTILITIES_CREATESMALLLIST(dialog, esLinks, 0, 0);
        // Adds two columns from position 1 on, after the one the list starts with. A link needs
        // three: its text, its kind and its index, which addLink fills in that order.
        LAddColumn(2, 1, EXPORTUPDATE_THELIST2);
    }
    // Looks a variable up by its exact text, so a heading has to be given with its leading "\r". A
    // missing text records a failure but does not stop the test, and the caller goes on with -1.
    SmallInt row(const char* text) const {
        for (SmallInt r = 0; r < LRowCount(EXPORTUPDATE_THELIST1); ++r)
            if (Cell0(EXPORTUPDATE_THELIST1, 0, r) == text) return r;
        ADD_FAILURE() << "no row " << text;
        return -1;
    }
    // Picks a variable and drops the selection of the first link. Other link rows are left as they
    // are, which is enough here because the callers have just rebuilt the lists.
    void selectVariable(SmallInt r) {
        LSetSelect(true, CellAt(0, r), EXPORTUPDATE_THELIST1);
        LSetSelect(false, CellAt(0, 0), EXPORTUPDATE_THELIST2);
    }
    // Puts the texts straight into the two account fields. No key or click is simulated, so where
    // the caret would stand plays no part in these tests.
    void type(const char* first, const char* second) {
        utilities::SetDialogItemString(dialog, esFirstAccount, Str255(first));
        utilities::SetDialogItemString(dialog, esSecondAccount, Str255(second));
    }
    // Appends a finished link without going through EXPORTUPDATE_MAKEALINK, so tests of editing
    // and removing do not depend on adding. Passing the row count as the position puts the new row
    // last.
    void addLink(const char* text, const char* kind, const char* index) {
        const SmallInt r = LAddRow(1, LRowCount(EXPORTUPDATE_THELIST2), EXPORTUPDATE_THELIST2);
        UTILITIES_SETSTRINGINLIST(EXPORTUPDATE_THELIST2, CellAt(0, r), Str255(text), false);
        UTILITIES_SETSTRINGINLIST(EXPORTUPDATE_THELIST2, CellAt(1, r), Str255(kind), false);
        UTILITIES_SETSTRINGINLIST(EXPORTUPDATE_THELIST2, CellAt(2, r), Str255(index), false);
    }

    DialogPtr dialog = nullptr;
    // One shared user serves every test, hence a reference and not a member of its own.
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
};

// Each case selects a variable, fills the two fields and checks the link or the refusal. The index
// counts from 1 within the section: Regular Overtime is row 5 and the summary lines start at row
// 4, so it is 5 - 4 + 1 = 2 and the link ends in "|8|2". Gross and net pay stand outside the
// sections and get 99 with -1 and -2.
TEST_F(LinkEditing, NewLinksTakeTheVariableOfTheSelectedRow) {
    const struct {
        const char* name;
        // Becomes NEWPREFS_LINKTO. It decides what the first field offers once a link is made:
        // "[]" for kinds 3, 4 and 5 in these cases, nothing for 9 and 99.
        SmallInt kind;
        const char* variable;
        const char* first;
        const char* second;
        std::string row;         // the new link's three columns, "" for none
        SmallInt alert;          // the alert shown, 0 for none
        const char* alertText;   // a part of its text
        // After a link the field is back to what the kind offers. After a refused account name it
        // keeps what was typed, so that the user can correct it.
        const char* firstAfter;  // item 27 afterwards
    } cases[] = {
        {"net pay to a transfer account", 5, "Net Pay", "[Checking]", "Payroll", "Net Pay\t[Checking]\tPayroll|99|-2", 0,
         "", "[]"},
        {"gross pay", 5, "Gross Pay", "Wages", "", "Gross Pay\tWages\t<NA>|99|-1", 0, "", "[]"},
        {"empty brackets and nothing else are not used", 5, "Bonus", "[]", "Bonus Pay", "Bonus\t<NA>\tBonus Pay|1|1", 0,
         "", "[]"},
        {"a summary line", 5, "Regular Overtime", "", "Overtime", "Regular Overtime\t<NA>\tOvertime|8|2", 0, "", "[]"},
        {"a deduction for the journal", 9, "Federal Income Tax", "2100", "", "Federal Income Tax\t2100\t<NA>|2|1", 0, "",
         ""},
        {"an employer item", 99, "Employer FICA", "2200", "6200", "Employer FICA\t2200\t6200|3|1", 0, "", ""},
        {"a slash stays inside the folder's name", 3, "Net Pay", "[Savings/Reserve]", "", "Net Pay\t[Savings/Reserve]\t<NA>|99|-2",
         0, "", "[]"},
        // The offered brackets left beside what was typed (the caret was put
        // after or before them) are not part of the account.
        {"typed after the offered brackets", 5, "Gross Pay", "[]Wages", "", "Gross Pay\tWages\t<NA>|99|-1", 0, "",
         "[]"},
        {"typed before them", 4, "Gross Pay", "Wages[]", "", "Gross Pay\tWages\t<NA>|99|-1", 0, "", "[]"},
        {"a transfer account typed after them", 3, "Net Pay", "[][Savings]", "", "Net Pay\t[Savings]\t<NA>|99|-2", 0,
         "", "[]"},
        {"a bad transfer account typed after them", 3, "Net Pay", "[][..]", "", "", utilities::kMessageAlert, "[..]",
         "[][..]"},
        {"brackets left from a transfer kind, for the journal", 9, "Federal Income Tax", "[]2100", "",
         "Federal Income Tax\t2100\t<NA>|2|1", 0, "", ""},
        {"nothing typed", 5, "Net Pay", "", "", "", kNothingToLinkAlertID, "category name", "[]"},
        {"nothing typed for the journal", 9, "Net Pay", "", "", "", kNothingToLinkAlertID, "account id#", ""},
        {"the parent folder", 3, "Net Pay", "[..]", "Cash", "", utilities::kMessageAlert, "[..]", "[..]"},
        {"the folder itself", 3, "Net Pay", "[.]", "Cash", "", utilities::kMessageAlert, "[.]", "[.]"},
        {"a path", 4, "Net Pay", "[Other:Account]", "", "", utilities::kMessageAlert, "Other:Account", "[Other:Account]"},
        {"a heading", 5, "\rDeduction Types:", "Taxes", "", "", kNothingToLinkAlertID, "", "Taxes"},
    };
    for (const auto& c : cases) {
        // Fresh lists in each round: the link of one case must not be counted in the next, and no
        // selection carries over.
        build(true);
        NEWPREFS_LINKTO = c.kind;
        EXPORTUPDATE_SETUPDIRTY = false;
        // Forgets the alerts of the round before. A case that makes a link expects that no alert
        // was shown, and a refused one may have run just ahead of it.
        platform::ResetDialogsForTesting();
        selectVariable(row(c.variable));
        type(c.first, c.second);
        // The answer has to be queued before the call, because the alert comes up and waits for
        // its button inside EXPORTUPDATE_MAKEALINK.
        if (c.alert) user.alertButton(1);
        EXPORTUPDATE_MAKEALINK(dialog, false);
        // An answer still waiting here means that the expected alert never came up.
        EXPECT_TRUE(user.finished()) << c.name;
        user.clear();
        const std::vector<std::string> rows = Rows(EXPORTUPDATE_THELIST2);
        // No link expected: the list must stay empty, the format must not count as changed and the
        // alert must be the right one.
        if (c.row.empty()) {
            EXPECT_TRUE(rows.empty()) << c.name;
            EXPECT_FALSE(EXPORTUPDATE_SETUPDIRTY) << c.name;
            EXPECT_EQ(LastAlertID(), c.alert) << c.name;
            // An empty alertText is found in whatever text was shown, so the case of the heading
            // checks the alert's ID alone.
            EXPECT_NE(LastAlertText().find(c.alertText), std::string::npos) << c.name << ": " << LastAlertText();
        } else {
            EXPECT_EQ(rows, std::vector<std::string>{c.row}) << c.name;
            EXPECT_TRUE(EXPORTUPDATE_SETUPDIRTY) << c.name;
            EXPECT_TRUE(platform::ShownAlerts().empty()) << c.name;
            // LGetSelect searches from the cell it is given, so the search starts at the top left
            // to cover the whole list.
            Cell cell{0, 0};
            EXPECT_FALSE(LGetSelect(true, &cell, EXPORTUPDATE_THELIST1)) << c.name << ": the selection is cleared";
            EXPECT_EQ(utilities::DialogItemString(dialog, esSecondAccount).utf8(), "") << c.name;
        }
        EXPECT_EQ(utilities::DialogItemString(dialog, esFirstAccount).utf8(), c.firstAfter) << c.name;
    }
}

// With no income items the income and summary sections both start at row 3. The row must then
// count as a summary line, kind 8 with index 3 - 3 + 1 = 1, and not as an income item of kind 1.
TEST_F(LinkEditing, WithoutIncomeItemsRowThreeIsRegularPay) {
    build(false);
    NEWPREFS_LINKTO = 5;
    // Makes sure the two starts really coincide. Otherwise the test would pass without touching
    // the case it is for.
    ASSERT_EQ(EXPORTUPDATE_FINCLINE, EXPORTUPDATE_FGENLINE);
    selectVariable(3);
    type("", "Wages");
    EXPORTUPDATE_MAKEALINK(dialog, false);
    EXPECT_EQ(Rows(EXPORTUPDATE_THELIST2), std::vector<std::string>{"Regular Pay\t<NA>\tWages|8|1"});
}

// With true as its second argument EXPORTUPDATE_MAKEALINK changes the selected link in place and
// does not add one. Only the accounts are replaced; the variable's name, kind and index stay.
TEST_F(LinkEditing, EditingASelectedLinkChangesOrDeletesIt) {
    NEWPREFS_LINKTO = 3;
    addLink("Net Pay\t[Checking]\tPayroll", "99", "-2");
    addLink("Bonus\t<NA>\tBonus Pay", "1", "1");
    LSetSelect(true, CellAt(0, 1), EXPORTUPDATE_THELIST2);
    // Brackets with nothing in them stand for no account, so both accounts become <NA>. The link
    // is still kept, unlike below where both fields are really empty.
    type("[]", "");
    EXPORTUPDATE_MAKEALINK(dialog, true);
    EXPECT_EQ(Rows(EXPORTUPDATE_THELIST2),
              (std::vector<std::string>{"Net Pay\t[Checking]\tPayroll|99|-2", "Bonus\t<NA>\t<NA>|1|1"}));
    EXPECT_TRUE(EXPORTUPDATE_SETUPDIRTY);

    // A bad transfer name changes nothing.
    EXPORTUPDATE_SETUPDIRTY = false;
    // This selection has to last through the refused edit: the deletion further down acts on the
    // same row without selecting it again.
    LSetSelect(true, CellAt(0, 0), EXPORTUPDATE_THELIST2);
    type("[..]", "Payroll");
    user.alertButton(1);
    EXPORTUPDATE_MAKEALINK(dialog, true);
    EXPECT_EQ(Cell0(EXPORTUPDATE_THELIST2, 0, 0), "Net Pay\t[Checking]\tPayroll");
    EXPECT_FALSE(EXPORTUPDATE_SETUPDIRTY);

    // Both fields emptied: the link goes, as Remove would take it.
    type("", "");
    // Here the first link goes and the edited Bonus link moves up to row 0, still with its own
    // kind and index.
    EXPORTUPDATE_MAKEALINK(dialog, true);
    EXPECT_EQ(Rows(EXPORTUPDATE_THELIST2), std::vector<std::string>{"Bonus\t<NA>\t<NA>|1|1"});
    EXPECT_TRUE(EXPORTUPDATE_SETUPDIRTY);
    EXPECT_TRUE(user.finished());
}

// Without a selection EXPORTUPDATE_WHACKALINK must leave both the rows and the dirty flag alone,
// or Done would ask about changes nobody made.
TEST_F(LinkEditing, RemoveTakesOnlyTheSelectedLink) {
    addLink("Net Pay\t[Checking]\tPayroll", "99", "-2");
    addLink("Bonus\t<NA>\tBonus Pay", "1", "1");
    EXPORTUPDATE_WHACKALINK(dialog);  // nothing selected
    EXPECT_EQ(Rows(EXPORTUPDATE_THELIST2).size(), 2u);
    EXPECT_FALSE(EXPORTUPDATE_SETUPDIRTY);
    LSetSelect(true, CellAt(0, 0), EXPORTUPDATE_THELIST2);
    EXPORTUPDATE_WHACKALINK(dialog);
    EXPECT_EQ(Rows(EXPORTUPDATE_THELIST2), std::vector<std::string>{"Bonus\t<NA>\tBonus Pay|1|1"});
    EXPECT_TRUE(EXPORTUPDATE_SETUPDIRTY);
}

// ---- Dialog 350 on the sample company ---------------------------------------------

class ExportSetup : public payruntest::SampleCompany {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        // A failed ASSERT in the base class returns from the base's SetUp alone, so this one has
        // to check for it before it uses the company.
        if (HasFatalFailure()) return;
        // The company's own list name becomes item 2 of the menu built below, where the dialog's
        // list popup is expected to find it.
        listName = TheDefaults().fileNames[kFileEmployeeList].utf8();
        ASSERT_FALSE(listName.empty());
        // The program's menu of employee lists, its second item marked.
        MenuRef lists = NewMenu(13500, Str255("Lists"));
        AppendMenuItemText(lists, Str255("Other List"));
        AppendMenuItemText(lists, Str255(listName));
        AppendMenuItemText(lists, Str255("Third List"));
        // The mark sits on item 3 while the company's own list is item 2. A dialog that moved the
        // mark and did not put it back would therefore be noticed.
        CheckMenuItem(lists, 3, true);
        GLOBALVARIABLES_P7MENUS[kEmployeeListsSlot] = lists;
        // These settings are globals, so each test starts from the same ones: no format, no
        // account file, no quick link and an export date of 0. Tests set what they need on top of
        // that.
        NEWPREFS_LINKUSING = PStr<32>("<<NONE>>");
        NEWPREFS_LINKTOACCOUNT = LinkTargetRec{};
        NEWPREFS_QUICKLINK = false;
        EXPORTUPDATEUTILS_OVERRIDEDATE = false;
        EXPORTUPDATEUTILS_EXPORTDATE = 0;
        // Clears the record of alerts, so the tests can count them and address them by position
        // from 0.
        platform::ResetDialogsForTesting();
    }
    void TearDown() override {
        user.clear();
        // The slot is set to null right after the menu is disposed, so that nothing can reach the
        // dead menu through it.
        DisposeMenu(GLOBALVARIABLES_P7MENUS[kEmployeeListsSlot]);
        GLOBALVARIABLES_P7MENUS[kEmployeeListsSlot] = nullptr;
        SampleCompany::TearDown();
    }
    static std::string png(const char* name) { return testsupport::ScreensFolder("links") + "/" + name; }
    // The dialog is created inside EXPORTUPDATE_SETUPEXPORT and the test holds no pointer to it,
    // so the script's steps look it up as the front window.
    static DialogPtr front() { return GetDialogFromWindow(FrontWindow()); }
    // A point in row r of a list item.
    static Point Row(SmallInt r) { return Point{SmallInt(5 + 11 * r), 30}; }
    std::string listName;
};

TEST_F(ExportSetup, TextListingNeedsADateAndNoFormat) {
    NEWPREFS_LINKTO = kTextLinkKind;
    // The steps are only queued here. They run while EXPORTUPDATE_SETUPEXPORT below has the dialog
    // open, so the checks inside then() see it live, and those after the call see what it left
    // behind.
    user.expectDialog(kExportSetupDialogID)
        .then([] {
            EXPECT_EQ(links::setup::ShownPopupText(esKindPopup), "Text Listing");
            EXPECT_EQ(links::setup::ShownPopupText(esFormatPopup), "<< None >>");
            for (SmallInt item : {esFirstAccount, esSecondAccount, esFirstLabel, esLinkHeading})
                EXPECT_TRUE(platform::IsDialogItemHidden(front(), item)) << item;
            // The clock is read while the dialog is open, since the date field is expected to
            // offer the current day.
            unsigned long now = 0;
            GetDateTime(&now);
            EXPECT_EQ(platform::DialogItemTextUtf8(front(), esExportDate), utilities::ShortDateText(LongWord(now)).utf8());
        })
        .screenshot(png("export-setup-text.png"))
        .type("13/45/26")  // the date field is selected at once
        .clickItem(esExport)
        .alertButton(1)
        .expectDialog(kExportSetupDialogID)
        .clickItem(esExportDate)
        .then([] { SelectDialogItemText(front(), esExportDate, 0, 32767); })
        .type("12/11/26")
        .clickItem(esAltDate)
        .then([] { SelectDialogItemText(front(), esAltDate, 0, 32767); })
        .type("not a date")  // not read: the alternate date is off
        .key("return")       // Return exports
        .cancelSave()
        .expectDialog(kExportSetupDialogID)
        .clickItem(esDone);
    EXPORTUPDATE_SETUPEXPORT();
    EXPECT_TRUE(user.finished());
    const auto& alerts = platform::ShownAlerts();
    ASSERT_GE(alerts.size(), 1u);
    // The first alert must quote the date exactly as typed. Month 13 and day 45 do not exist, so
    // the text cannot be read as MM/DD/YY.
    EXPECT_EQ(alerts[0].texts.back(),
              "Sorry, but I can't convert \"13/45/26\" into a valid date.  Please use the format MM/DD/YY.");
    // Later alerts are allowed, but none may complain about a date: "12/11/26" is valid, and the
    // text in the alternate field is not read while that date is off.
    for (std::size_t i = 1; i < alerts.size(); ++i)
        EXPECT_EQ(alerts[i].texts.back().find("Sorry"), std::string::npos) << alerts[i].texts.back();
    // Compares the day and not the seconds, so the time of day stored with the date does not
    // matter. The typed year 26 is read as 2026.
    EXPECT_TRUE(UTILITIES_SAMEDAY(EXPORTUPDATEUTILS_EXPORTDATE, LongWord(platform::MacSeconds(2026, 12, 11, 1, 1, 1))));
    EXPECT_FALSE(EXPORTUPDATEUTILS_OVERRIDEDATE);
    EXPECT_EQ(NEWPREFS_LINKTO, kTextLinkKind);
}

TEST_F(ExportSetup, LinkingMarksTheFormatUnsavedAndDoneAsksFirst) {
    NEWPREFS_LINKTO = 5;
    // Row(2) is the point 5 + 11 * 2 = 27 down and 30 across, which falls in the third row, Net
    // Pay. Typing right after that click lands between the offered brackets, which turns
    // "Checking" into "[Checking]".
    user.expectDialog(kExportSetupDialogID)
        .then([] {
            EXPECT_EQ(platform::DialogItemTextUtf8(front(), esFirstLabel), "Account name:");
            EXPECT_EQ(platform::DialogItemTextUtf8(front(), esFirstAccount), "[]");
            // Guards the next line, which reads a cell of this list. A failed ASSERT here leaves
            // this step only, not the test.
            ASSERT_NE(EXPORTUPDATE_THELIST1, nullptr);
            EXPECT_EQ(Cell0(EXPORTUPDATE_THELIST1, 0, 2), "Net Pay");
        })
        .clickItemAt(esVariables, Row(2))
        .type("Checking")  // between the brackets
        .clickItem(esSecondAccount)
        .type("Payroll")
        .clickItem(esLink)
        .clickItemAt(esVariables, Row(1))
        .clickItem(esFirstAccount)
        .then([] { SelectDialogItemText(front(), esFirstAccount, 0, 32767); })
        .type("Wages")
        .key("cmd-l")
        .then([] {
            // The second link was made with cmd-l and not the button, and must come out the same
            // way. Its brackets were selected and typed over, so Wages has none.
            EXPECT_EQ(Rows(EXPORTUPDATE_THELIST2),
                      (std::vector<std::string>{"Net Pay\t[Checking]\tPayroll|99|-2", "Gross Pay\tWages\t<NA>|99|-1"}));
            EXPECT_TRUE(EXPORTUPDATE_SETUPDIRTY);
        })
        .clickItemAt(esLinks, Row(0))
        .then([] { EXPECT_EQ(platform::DialogItemTextUtf8(front(), esFirstAccount), "[Checking]"); })
        .screenshot(png("export-setup-links.png"))
        // Escape with unsaved changes asks; Cancel (3) keeps the dialog.
        .key("escape")
        .alertButton(3)
        .expectDialog(kExportSetupDialogID)
        .clickItem(esRemove)
        .then([] { EXPECT_EQ(Rows(EXPORTUPDATE_THELIST2).size(), 1u); })
        .clickItem(esDone)
        .alertButton(2);  // close without saving
    EXPORTUPDATE_SETUPEXPORT();
    EXPECT_TRUE(user.finished());
    const auto& alerts = platform::ShownAlerts();
    // One question comes from Escape and one from Done. Cancelling the first must leave the
    // changes unsaved, or the second would not appear.
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].alertID, kSaveChangesAlertID);
    EXPECT_NE(alerts[0].texts.back().find("closing"), std::string::npos);
    // No format is chosen, so the question has no name to quote. An empty pair of curly quotes
    // would show that it was built around a blank one.
    EXPECT_EQ(alerts[0].texts.back().find("\u201C\u201D"), std::string::npos) << "the question names something";
    // The lists belong to the open dialog. Closing it must clear these globals as well, because
    // other code can still reach them.
    EXPECT_EQ(EXPORTUPDATE_THELIST1, nullptr);
    EXPECT_EQ(EXPORTUPDATE_THELIST2, nullptr);
    EXPECT_EQ(GetMenuHandle(690), nullptr);
    EXPECT_EQ(GetMenuHandle(691), nullptr);
    // The employee-list menu's mark is as it was before.
    for (SmallInt item = 1; item <= 3; ++item) {
        // GetItemMark gives the mark character, and 0 stands for an unmarked item.
        SmallInt mark = 0;
        GetItemMark(GLOBALVARIABLES_P7MENUS[kEmployeeListsSlot], item, &mark);
        EXPECT_EQ(mark != 0, item == 3) << item;
    }
}

// The account field offers "[]" for a transfer account. A clerk who clicks
// into the field (the caret goes after the brackets) and types an account
// links that account, not the brackets with it; so does one who clicks before
// them. A transfer account typed between them keeps its brackets.
TEST_F(ExportSetup, AnAccountTypedBesideTheOfferedBracketsIsLinkedWithoutThem) {
    NEWPREFS_LINKTO = 5;
    // Three places of the caret give three results: after the brackets "[]Checking" links
    // Checking, before them "Wages[]" links Wages, and between them Savings stays the transfer
    // account [Savings]. Row 3 is Regular Pay here, so its link carries 8 and 1.
    user.expectDialog(kExportSetupDialogID)
        .then([] { EXPECT_EQ(platform::DialogItemTextUtf8(front(), esFirstAccount), "[]"); })
        .clickItemAt(esVariables, Row(2))
        .clickItem(esFirstAccount)  // in the middle of the field, right of the brackets
        .type("Checking")
        .then([] { EXPECT_EQ(platform::DialogItemTextUtf8(front(), esFirstAccount), "[]Checking"); })
        .clickItem(esLink)
        .then([] { EXPECT_EQ(platform::DialogItemTextUtf8(front(), esFirstAccount), "[]"); })
        .clickItemAt(esVariables, Row(1))
        .clickItemAt(esFirstAccount, Point{8, 0})  // at the field's left edge, before the brackets
        .type("Wages")
        .then([] { EXPECT_EQ(platform::DialogItemTextUtf8(front(), esFirstAccount), "Wages[]"); })
        .clickItem(esLink)
        .clickItemAt(esVariables, Row(3))
        .type("Savings")  // the caret stands between the brackets
        .clickItem(esLink)
        .then([] {
            EXPECT_EQ(Rows(EXPORTUPDATE_THELIST2),
                      (std::vector<std::string>{"Net Pay\tChecking\t<NA>|99|-2", "Gross Pay\tWages\t<NA>|99|-1",
                                                "Regular Pay\t[Savings]\t<NA>|8|1"}));
        })
        .clickItem(esDone)
        .alertButton(2);  // close without saving
    EXPORTUPDATE_SETUPEXPORT();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
}

TEST_F(ExportSetup, ExportWithoutAFormatIsRefused) {
    NEWPREFS_LINKTO = 5;
    // The refusal must leave the dialog open, as the script goes on to click Done in it. Nothing
    // was changed, so Done closes it without a question.
    user.expectDialog(kExportSetupDialogID)
        .then([this] { EXPECT_EQ(links::setup::ShownPopupText(esListPopup).utf8(), listName); })
        .clickItem(esExport)
        .alertButton(1)
        .clickItem(esDone);
    EXPORTUPDATE_SETUPEXPORT();
    EXPECT_TRUE(user.finished());
    // A position of 0 means that the message starts with this sentence; what follows is left open.
    EXPECT_EQ(LastAlertText().find("Please select an export format file or create a new one before continuing!"), 0u);
}

TEST_F(ExportSetup, ANewKindAsksForTheAccountFileAndCancelLeavesNone) {
    NEWPREFS_LINKTO = kTextLinkKind;
    // An account left over from the earlier kind. Cancelling the file dialog must not let it
    // survive as the account of the new kind.
    NEWPREFS_LINKTOACCOUNT.name = PStr<63>("Old Account");
    NEWPREFS_LINKTOACCOUNT.dirID = 77;
    // The popup's choice has to be set before the click that opens it, because the click takes it
    // at once.
    user.expectDialog(kExportSetupDialogID)
        .then([] { platform::SetNextPopUpChoice(kZarbLinkKind); })
        .clickItem(esKindPopup)
        .cancelOpen()
        .then([] {
            // Cancelling the file dialog does not undo the change of kind: Zarb stays chosen, and
            // the account reads <None>.
            EXPECT_EQ(links::setup::ShownPopupText(esKindPopup), "Zarb Journal");
            EXPECT_EQ(platform::DialogItemTextUtf8(front(), esAccountName), "<None>");
            EXPECT_EQ(platform::DialogItemTextUtf8(front(), esFirstLabel), "Credit Account:");
            EXPECT_EQ(platform::DialogItemTextUtf8(front(), esSecondLabel), "Debit Account:");
            EXPECT_FALSE(platform::IsDialogItemHidden(front(), esFirstAccount));
        })
        .screenshot(png("export-setup-zarb.png"))
        .key("cmd-i")  // jumps to the first income row
        .then([] {
            // LGetSelect moves the cell to the selected row it finds, so cell.v is the row that
            // cmd-i jumped to. The ASSERT matters because an unmoved cell would say nothing.
            Cell cell{0, 0};
            ASSERT_TRUE(LGetSelect(true, &cell, EXPORTUPDATE_THELIST1));
            EXPECT_EQ(cell.v, EXPORTUPDATE_FINCLINE);
        })
        .key("cmd-w");
    EXPORTUPDATE_SETUPEXPORT();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(NEWPREFS_LINKTO, kZarbLinkKind);
    EXPECT_EQ(NEWPREFS_LINKTOACCOUNT.name, "<None>");
    EXPECT_EQ(LongInt(NEWPREFS_LINKTOACCOUNT.dirID), 0);
}

// A format file of the employee files folder, empty, of the type given.
FSSpec MakeFormat(const char* name, OSType type) {
    FSSpec spec{};
    // The result is not checked, because the file is not expected to exist yet. The spec is filled
    // in all the same and is what FSpCreate needs.
    FSMakeFSSpec(0, GLOBALVARIABLES_ALTVREFS[1], Str255(name), &spec);
    // Creating a file that already exists fails, so a test that uses one format name twice has to
    // look for the file first.
    EXPECT_EQ(FSpCreate(&spec, FourCC("DivA"), type, 0), noErr);
    return spec;
}
// Saved links take 72 bytes each, so the size tells how many a format file holds.
std::uintmax_t DataForkSize(const FSSpec& spec) { return std::filesystem::file_size(platform::PathOfSpec(spec)); }

TEST_F(ExportSetup, SavedLinksComeBackWhenTheDialogOpensAgain) {
    const FSSpec format = MakeFormat("Bank Links", FourCC("QfLt"));
    NEWPREFS_LINKTO = 5;
    // The dialog finds the format by this name, so it has to match the file just made.
    NEWPREFS_LINKUSING = PStr<32>("Bank Links");
    user.expectDialog(kExportSetupDialogID)
        .then([] { EXPECT_EQ(links::setup::ShownPopupText(esFormatPopup), "Bank Links"); })
        .clickItemAt(esVariables, Row(2))
        .type("Checking")
        .clickItem(esLink)
        .clickItemAt(esVariables, Row(1))
        .clickItem(esSecondAccount)
        .type("Wages")
        .clickItem(esLink)
        .clickItem(esSave)
        .then([] { EXPECT_FALSE(EXPORTUPDATE_SETUPDIRTY); })
        .clickItem(esPrint)  // straight to the printer
        .expectDialog(kExportSetupDialogID)
        .clickItem(esDone);  // nothing unsaved: no question
    EXPORTUPDATE_SETUPEXPORT();
    EXPECT_TRUE(user.finished());
    // Saving, printing and closing after a save must all pass without a message.
    EXPECT_TRUE(platform::ShownAlerts().empty());
    // Two links of 72 bytes each, 144 in all.
    EXPECT_EQ(DataForkSize(format), 2u * 72u);
    user.clear();

    // A second run of the dialog, with its lists built anew. The links it shows must come from the
    // file, with their accounts, kinds and indexes intact.
    user.expectDialog(kExportSetupDialogID)
        .then([] {
            EXPECT_EQ(Rows(EXPORTUPDATE_THELIST2),
                      (std::vector<std::string>{"Net Pay\t[Checking]\t<NA>|99|-2", "Gross Pay\t<NA>\tWages|99|-1"}));
        })
        .clickItemAt(esLinks, Row(1))
        .clickItem(esRemove)
        .clickItem(esDone)
        .alertButton(1);  // save before closing
    EXPORTUPDATE_SETUPEXPORT();
    EXPECT_TRUE(user.finished());
    // The file has to shrink along with the list. Were the old length left, the removed link would
    // still be in it the next time it is read.
    EXPECT_EQ(DataForkSize(format), 72u);
}

// Each round opens the options twice. Cancel must leave the format clean and OK must mark it
// changed, and the final question is answered so that nothing is saved.
TEST_F(ExportSetup, OptionsMarkTheFormatUnsavedOnlyOnOk) {
    const struct {
        SmallInt kind;
        SmallInt dialogID;
        const char* format;
        OSType type;
    } cases[] = {
        {5, kQIFOptionsDialogID, "Q Links", FourCC("QfLt")},
        {3, kQIFOptionsDialogID, "Q Links", FourCC("QfLt")},
        {kZarbLinkKind, kZarbOptionsDialogID, "Z Links", FourCC("PrMt")},
        {kK7LinkKind, kIIFOptionsDialogID, "K Links", FourCC("K7Lt")},
    };
    for (const auto& c : cases) {
        FSSpec spec{};
        // Kinds 5 and 3 share "Q Links", so in the second round the file is already there and must
        // not be created again.
        if (FSMakeFSSpec(0, GLOBALVARIABLES_ALTVREFS[1], Str255(c.format), &spec) != noErr) MakeFormat(c.format, c.type);
        NEWPREFS_LINKTO = c.kind;
        NEWPREFS_LINKUSING = PStr<32>(c.format);
        user.expectDialog(kExportSetupDialogID)
            .clickItem(esOptions)
            .expectDialog(c.dialogID)
            .clickItem(2)  // Cancel
            .then([] { EXPECT_FALSE(EXPORTUPDATE_SETUPDIRTY); })
            .clickItem(esOptions)
            .expectDialog(c.dialogID)
            .clickItem(1)  // OK
            .then([] { EXPECT_TRUE(EXPORTUPDATE_SETUPDIRTY); })
            .clickItem(esDone)
            .alertButton(2);
        EXPORTUPDATE_SETUPEXPORT();
        EXPECT_TRUE(user.finished()) << c.kind;
        user.clear();
    }
}

// The set-up's texts are drawn in Geneva 9 when it opens and again when it is
// redrawn after an options dialog closed: its lists' own font is not left in
// the dialog.
TEST_F(ExportSetup, ItsTextsKeepTheirFontAfterAnOptionsDialogCloses) {
    MakeFormat("Q Links", FourCC("QfLt"));
    NEWPREFS_LINKTO = 5;
    NEWPREFS_LINKUSING = PStr<32>("Q Links");
    std::map<std::string, std::pair<SmallInt, SmallInt>> before, after;
    // The font and size of each text the dialog drew since the last look.
    auto fonts = [](std::map<std::string, std::pair<SmallInt, SmallInt>>& into) {
        // Runs while the set-up is in front, so this is the port of the set-up and not of the
        // options dialog.
        GrafPtr port = GetDialogPort(front());
        // Texts of one or two characters, such as the offered "[]", are skipped. If a text was
        // drawn more than once, its last font and size count.
        for (const platform::DrawOp& op : platform::DrawOps(port))
            if (op.op == "Text" && op.text.size() > 2) into[op.text] = {op.fontNum, op.size};
        // Emptied after each look, so that the second one sees only what was drawn since the
        // first.
        platform::ClearDrawOps(port);
    };
    user.expectDialog(kExportSetupDialogID)
        .screenshot(png("export-setup-before-options.png"))
        .then([&] { fonts(before); })
        .clickItem(esOptions)
        .expectDialog(kQIFOptionsDialogID)
        .clickItem(2)
        .expectDialog(kExportSetupDialogID)
        .screenshot(png("export-setup-after-options.png"))
        .then([&] { fonts(after); })
        .clickItem(esDone);
    EXPORTUPDATE_SETUPEXPORT();
    EXPECT_TRUE(user.finished());
    int labels = 0;
    for (const auto& [text, font] : after) {
        // Texts that were not drawn the first time have nothing to be compared with and are passed
        // over.
        const auto was = before.find(text);
        if (was == before.end()) continue;
        EXPECT_EQ(font, was->second) << text;
        // Adds 1 for each text in Geneva at size 9, since the comparison counts as 0 or 1.
        labels += font.first == kFontIDGeneva && font.second == 9;
    }
    // Without this the test would also pass if nothing had been redrawn, because the loop would
    // then compare nothing.
    EXPECT_GT(labels, 3) << "the labels drawn again in Geneva 9";
}

TEST_F(ExportSetup, ARefusedExportStillAsksEverythingAndRunsNoWriter) {
    MakeFormat("CW Links", FourCC("QfLt"));
    NEWPREFS_LINKTO = kCheckWriterLinkKindB;
    NEWPREFS_LINKUSING = PStr<32>("CW Links");
    NEWPREFS_LINKTOACCOUNT.name = PStr<63>("Checking");  // no category file "Checking.c"
    NEWPREFS_LINKTOACCOUNT.dirID = GLOBALVARIABLES_ALTVREFS[1];
    // Export does not stop at the first refusal. It reports the check-writer problem, then the bad
    // date, then asks to save, and OK there does save the format although no export follows.
    user.expectDialog(kExportSetupDialogID)
        .clickItemAt(esVariables, Row(2))
        .type("Savings")
        .clickItem(esLink)
        .clickItem(esExportDate)
        .then([] { SelectDialogItemText(front(), esExportDate, 0, 32767); })
        .type("13/45/26")
        .clickItem(esExport)
        .alertButton(1)  // the check-writer check
        .alertButton(1)  // the date
        .alertButton(1)  // save first: OK
        .expectDialog(kExportSetupDialogID)
        .then([] { EXPECT_FALSE(EXPORTUPDATE_SETUPDIRTY); })
        .clickItem(esDone);
    EXPORTUPDATE_SETUPEXPORT();
    EXPECT_TRUE(user.finished());
    const auto& alerts = platform::ShownAlerts();
    // Exactly three alerts, in the order in which the script answered them. A message from a
    // writer that ran after all would make a fourth.
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_NE(alerts[0].texts.back().find("Checking"), std::string::npos) << alerts[0].texts.back();
    EXPECT_NE(alerts[1].texts.back().find("\"13/45/26\""), std::string::npos) << alerts[1].texts.back();
    EXPECT_EQ(alerts[2].alertID, kQuestionAlertID);
    EXPECT_EQ(alerts[2].texts.back(),
              "Is it ok to save changes to \"CW Links\"?\r\rI can't export with an unsaved format file.");
    // Still the 0 from SetUp, as a date that cannot be read must not replace the stored one.
    EXPECT_EQ(EXPORTUPDATEUTILS_EXPORTDATE, 0u);  // unchanged
}

TEST_F(ExportSetup, QuickLinkRefusesToSaveAFormatThatFailsTheCheck) {
    const FSSpec format = MakeFormat("CW Links", FourCC("QfLt"));
    NEWPREFS_LINKTO = kCheckWriterLinkKindA;
    NEWPREFS_LINKUSING = PStr<32>("CW Links");
    NEWPREFS_LINKTOACCOUNT.name = PStr<63>("Checking");
    NEWPREFS_LINKTOACCOUNT.dirID = GLOBALVARIABLES_ALTVREFS[1];
    // With quick link on, Save runs the check-writer check first and gives up when it fails. In
    // the test above, where it is off, the same kind of fault did not keep the format from being
    // saved.
    NEWPREFS_QUICKLINK = true;
    user.expectDialog(kExportSetupDialogID)
        .clickItemAt(esVariables, Row(2))
        .type("Savings")
        .clickItem(esLink)
        .clickItem(esSave)
        .alertButton(1)  // the check's own message
        .alertButton(1)  // and why nothing is saved
        .clickItem(esDone)
        .alertButton(2);
    EXPORTUPDATE_SETUPEXPORT();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(LastAlertID(), kSaveChangesAlertID);
    const auto& alerts = platform::ShownAlerts();
    // The check's message, the reason why nothing was saved, and the question from Done. That
    // question shows that the refused save left the format marked as changed.
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[1].texts.back().find("You can't save this format until you fix the error I just reported"), 0u);
    // The format file must still be as empty as MakeFormat left it.
    EXPECT_EQ(DataForkSize(format), 0u);
}

TEST_F(ExportSetup, TheTextListingIsWrittenForTheChosenListAndDate) {
    NEWPREFS_LINKTO = kTextLinkKind;
    // The path given to the save dialog. The message afterwards has to name its two parts
    // separately, the file and the folder.
    const std::string file = home() + "/listing.txt";
    // The date is typed with no click first, because its field is selected when the dialog opens.
    // The list is switched to "Other List" and back to the company's own, item 2, so the export
    // runs after a change of list.
    user.expectDialog(kExportSetupDialogID)
        .type("12/11/26")
        .then([] { platform::SetNextPopUpChoice(1); })
        .clickItem(esListPopup)  // "Other List"
        .then([] { EXPECT_EQ(links::setup::ShownPopupText(esListPopup), "Other List"); })
        .then([] { platform::SetNextPopUpChoice(2); })
        .clickItem(esListPopup)
        .clickItem(esExport)
        .answerSave(file)
        .waitAlert()
        .then([&] {
            // The export says what it wrote where.
            EXPECT_EQ(LastAlertText(), "The export file was written: \"listing.txt\" in the folder \"" + home() + "\".");
        })
        .alertButton(1)
        .expectDialog(kExportSetupDialogID)
        .clickItem(esDone);
    EXPORTUPDATE_SETUPEXPORT();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    // Stops here if the file is missing, as reading it would only add a second, less clear
    // failure.
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The listing's content is not compared; it is enough here that something was written.
    EXPECT_FALSE(text.str().empty());
}

// Export in the older formats says where it wrote the file, as the text
// listing does, or why nothing was written: a Zarb journal without the
// accounts its entry needs does not balance.
TEST_F(ExportSetup, TheOlderFormatsSayWhereTheyWroteTheirFile) {
    // No links are made in either round. The first format still writes its file, but the Zarb
    // entry has credits of 602.66 and no debits, so it is out of balance by 602.66 and must be
    // refused.
    const struct {
        SmallInt kind;
        const char* format;
        OSType type;
        const char* file;
        std::string told;  // the message starts so
        bool written;
    } cases[] = {
        {5, "Q Links", FourCC("QfLt"), "posting.qif", "The export file was written: \"posting.qif\" in the folder \"" + home() + "\".", true},
        {kZarbLinkKind, "Z Links", FourCC("PrMt"), "posting.zarb",
         "The Zarb journal entry of check 1001 of James Carter dated 12/11/2026 does not balance: debits 0.00, credits "
         "602.66 (credits exceed debits by $ 602.66).  Nothing was exported.",
         false},
    };
    // A check of Carter's posted on the day exported.
    GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = LongWord(platform::MacSeconds(2026, 12, 11, 1, 1, 1));
    // The employee is opened, the check posted and the file closed again before the dialog runs.
    // The check carries today's date as set above, which is the same day the script types as the
    // export date.
    open("Carter, James");
    // Without the posted check there would be no entry for the Zarb export to refuse, so the test
    // cannot go on.
    ASSERT_TRUE(SETPRINTUNIT_POSTCHECK());
    DISKUTILS_NEWCLOSEFILE();
    NEWPREFS_FIRSTZARBNUMBER = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        MakeFormat(c.format, c.type);
        NEWPREFS_LINKTO = c.kind;
        NEWPREFS_LINKUSING = PStr<32>(c.format);
        const std::string file = home() + "/" + c.file;
        // Filled while the alert is still up and compared after the dialog has closed.
        std::string told;
        user.clear();
        user.expectDialog(kExportSetupDialogID)
            .clickItem(esExportDate)
            .then([] { SelectDialogItemText(front(), esExportDate, 0, 32767); })
            .type("12/11/26")
            .clickItem(esExport)
            .answerSave(file)
            .waitAlert()
            .then([&] { told = LastAlertText(); })
            .alertButton(1)
            .expectDialog(kExportSetupDialogID)
            .clickItem(esDone);
        EXPORTUPDATE_SETUPEXPORT();
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(told, c.told);
        // The user named a file in both rounds, but a refused export must not leave one behind,
        // not even an empty one.
        EXPECT_EQ(std::filesystem::exists(file), c.written);
    }
}

TEST_F(ExportSetup, TheOtherProgramsMenuOpensTheSetUp) {
    NEWPREFS_LINKTO = kTextLinkKind;
    user.expectDialog(kExportSetupDialogID).clickItem(esDone);
    // Comes back once the scripted Done has closed the dialog, so the check below it can follow
    // directly.
    MAINMENUS_HANDLEOTHERACCTMENU(1);
    EXPECT_TRUE(user.finished());
    // No steps are queued for this call. With no window in front afterwards, the item opened
    // nothing and the first dialog is gone too.
    MAINMENUS_HANDLEOTHERACCTMENU(2);  // no other item
    EXPECT_EQ(FrontWindow(), nullptr);
}

}  // namespace
