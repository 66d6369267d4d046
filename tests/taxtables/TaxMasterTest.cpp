// The look-up table editor driven by a scripted person: a new deduction
// table filled by typing and Tab, saved and read back; Tab out of the last
// visible row scrolling the grid; a save that fails leaving the old file as it
// was; removing the table shown with Kill Tables and quitting.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/GlobalVariables.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/Menus.h"
#include "platform/Platform.h"
#include "platform/Printing.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "taxtables/TaxMaster.h"
#include "ui/Utilities.h"
#include "tests/platform/PdfProbe.h"
#include "tests/support/Packed.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"
#include "tests/taxtables/TaxFileBuilder.h"
#include "ui/CustomLists.h"

namespace {

using platform::ScriptedUser;

NewTaxRec Table(SmallInt status, SmallInt period, double from, double through, double rate) {
    NewTaxRec t{};
    t.status = status;
    t.payPeriod = period;
    t.beforeDeductions = true;
    t.rowFrom[0] = from;
    t.rowThrough[0] = through;
    t.rowMultiply[0] = rate;
    return t;
}

class TaxMaster : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        GLOBALVARIABLES_RESETALL();
        folder_ = taxtest::Folder("Tables");
    }
    void TearDown() override {
        user.clear();
        ScratchHome::TearDown();
    }
    // A deduction table file of the tables given, in the folder "Tables".
    void writeFile(const char* name, std::initializer_list<NewTaxRec> tables) {
        FSSpec spec = taxtest::Spec(folder_, name);
        ASSERT_EQ(FSpCreate(&spec, FourCC("DivA"), kBracketTableDeductionType, 0), noErr);
        TaxRecPtr first = taxtest::BracketChain(tables);
        SmallInt ref = 0;
        ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
        ASSERT_EQ(BRACKETTABLES_WRITETABLES(ref, first), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
        BRACKETTABLES_DISPOSETABLES(&first);
    }
    std::string bytes(const char* name) const { return readFile(std::string("Tables/") + name); }
    TaxRecPtr read(const char* name) {
        TaxRecPtr first = nullptr;
        EXPECT_EQ(BRACKETTABLES_READTABLEFILE(Str255(name), folder_, &first), noErr);
        return first;
    }
    static SmallInt Scroll() { return GetControlValue(TAXMASTER_WINDOWS[kTaxKindDeduction].control); }
    static DialogItemIndex Focus() { return GetDialogKeyboardFocusItem(TAXMASTER_WITHTAXDLOG); }
    // Chooses Kill Tables: the Edit menu's item 8 with the option key down.
    void killTables() {
        user.then([this] {
            platform::SetNextMenuChoice(kTaxMasterEditMenu, 8);
            const Rect title = platform::MenuTitleRect(kTaxMasterEditMenu);
            user.clickAt(Point{SmallInt((title.top + title.bottom) / 2), SmallInt((title.left + title.right) / 2)},
                         optionKey);
            user.waitDialog(kTaxMasterKillDialog);
            user.then([this] {
                ListHandle list = CUSTOMLISTS_LISTOFITEM(GetDialogFromWindow(user.frontWindow()), 4);
                const SmallInt height = (*list).cellSize.v;
                // The second line: the table shown.
                user.clickItemAt(4, Point{SmallInt(height + height / 2), 30}).clickItem(2).clickItem(1);
                afterKill();
            });
        });
    }
    std::function<void()> afterKill = [] {};
    ScriptedUser& user = ScriptedUser::Get();
    LongInt folder_ = 0;
};

TEST_F(TaxMaster, TypingAndTabFillTheBracketsAndSaveWritesTheTablesInUse) {
    const std::string png = testsupport::ScreensFolder("taxtables") + "/table-editor.png";
    user.menu(kTaxMasterTablesMenu, 1)
        .waitDialog(kTaxMasterWindowDialog)
        .type("100")
        .key("tab")
        .expectItemText(16, "100.00")
        .type("500")
        .key("tab")
        .expectItemText(19, "500.00")
        .key("tab")
        .type("0.05")
        .key("tab")
        .screenshot(png)
        // The deductions dialog of the table shown.
        .clickItem(kTaxWindowDeductionsButton)
        .waitDialog(kTaxMasterDeductionsDialog)
        .type("50")
        .clickItem(1)
        // A status with no table while this one holds data: a second table.
        .popup(kTaxWindowStatusPopup, 2)
        .expectItemText(14, "")
        .menu(kTaxMasterTablesMenu, 10)
        .answerSave(home() + "/Tables/Brackets")
        .alertButton(1)  // the table written
        .then([this] {
            EXPECT_EQ(user.lastAlert()->texts.at(0),
                      "The look-up table was written: \"Brackets\" in the folder \"" + home() + "/Tables\".");
        })
        .key("cmd-q");
    EXPECT_EQ(TAXMASTER_DOTAXES(), 1);
    EXPECT_TRUE(user.finished());
    EXPECT_FALSE(GLOBALVARIABLES_DONEFLAG);
    TaxRecPtr first = read("Brackets");
    ASSERT_NE(first, nullptr);
    // The table made by switching and never filled is not in the file.
    EXPECT_EQ(first->next, nullptr);
    EXPECT_EQ(Packed(first->table.status), 0);
    EXPECT_EQ(Packed(first->table.rowFrom[0]), 100);
    EXPECT_EQ(Packed(first->table.rowSubtract[0]), 100);
    EXPECT_EQ(Packed(first->table.rowThrough[0]), 500);
    // The next row's From, filled in from the Through when Tab left it, is no
    // bracket while the row holds nothing else: it is not saved.
    EXPECT_EQ(Packed(first->table.rowFrom[1]), 0);
    EXPECT_EQ(Packed(first->table.rowMultiply[0]), 0.05);
    EXPECT_EQ(Packed(first->table.standardDeduction), 50);
    BRACKETTABLES_DISPOSETABLES(&first);
}

// A table typed row by row, each Through carried into the next row's From:
// the row left with only that From is not saved, while the one the person
// went on to fill is; zeros typed in a row in use show as typed when the
// table is opened again (Through 0, no upper bound, stays blank).
TEST_F(TaxMaster, AHalfRowIsNotSavedAndTypedZerosShowBack) {
    std::vector<std::string> shown;
    auto look = [&](DialogItemIndex first, DialogItemIndex last) {
        user.then([&, first, last] {
            for (DialogItemIndex item = first; item <= last; ++item) shown.push_back(user.itemText(item));
        });
    };
    user.menu(kTaxMasterTablesMenu, 1)
        .waitDialog(kTaxMasterWindowDialog)
        .type("0").key("tab")          // From
        .type("1000").key("tab")       // Through: row 2's From becomes 1000
        .type("0").key("tab")          // Subtract
        .type("0.1").key("tab")        // Multiply
        .type("0").key("tab")          // Add
        .key("tab")                    // row 2's From, as filled in
        .type("5000").key("tab")       // its Through: row 3's From becomes 5000
        .key("tab")                    // Subtract (the From's 1000, kept)
        .type("0.2").key("tab")        // Multiply
        .type("100").key("tab")        // Add: row 3 holds only its From
        .menu(kTaxMasterTablesMenu, 10)
        .answerSave(home() + "/Tables/Halves")
        .alertButton(1);  // the table written
    look(14, 28);
    user.key("cmd-q");
    EXPECT_EQ(TAXMASTER_DOTAXES(), 1);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    TaxRecPtr first = read("Halves");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Packed(first->table.rowThrough[0]), 1000);
    EXPECT_EQ(Packed(first->table.rowFrom[1]), 1000);
    EXPECT_EQ(Packed(first->table.rowThrough[1]), 5000);
    EXPECT_EQ(Packed(first->table.rowAdd[1]), 100);
    EXPECT_EQ(Packed(first->table.rowFrom[2]), 0) << "the half row is not saved";
    BRACKETTABLES_DISPOSETABLES(&first);
    // After the save the grid shows the table as saved: typed zeros as 0.00,
    // the half row empty.
    EXPECT_EQ(shown, (std::vector<std::string>{"0.00", "1,000.00", "0.00", "0.10", "0.00",
                                               "1,000.00", "5,000.00", "1,000.00", "0.20", "100.00",
                                               "", "", "", "", ""}));
}

// A cell's text is read strictly: text that is no amount, a percent sign, a
// factor above 1 and an amount too large are refused with the cell kept, and
// what is accepted is exactly what is saved.
TEST_F(TaxMaster, ACellThatIsNotAnAmountIsRefusedAndKept) {
    user.menu(kTaxMasterTablesMenu, 1)
        .waitDialog(kTaxMasterWindowDialog)
        .type("abc")
        .key("tab")
        .alertButton(1)
        .type("100")
        .key("tab")
        .type("500")
        .key("tab")
        .key("tab")
        .type("5%")
        .key("tab")
        .alertButton(1)
        .type("5")
        .key("tab")
        .alertButton(1)
        .type("0.05")
        .key("tab")
        .type("-99999999999")
        .key("tab")
        .alertButton(1)
        .type("50")
        .key("tab")
        .menu(kTaxMasterTablesMenu, 10)
        .answerSave(home() + "/Tables/Brackets")
        .alertButton(1)  // the table written
        .key("cmd-q");
    EXPECT_EQ(TAXMASTER_DOTAXES(), 1);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    int refused = 0;
    for (const platform::ShownAlert& a : platform::ShownAlerts())
        for (const std::string& t : a.texts)
            if (t.find("cannot be used") != std::string::npos) ++refused;
    EXPECT_EQ(refused, 4);
    TaxRecPtr first = read("Brackets");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Packed(first->table.rowFrom[0]), 100);
    EXPECT_EQ(Packed(first->table.rowThrough[0]), 500);
    EXPECT_EQ(Packed(first->table.rowMultiply[0]), 0.05);
    EXPECT_EQ(Packed(first->table.rowAdd[0]), 50);
    BRACKETTABLES_DISPOSETABLES(&first);
}

// A bracket runs from its From up to its Through: a Through below the From
// (From 100, Through 50) is refused where it is typed, naming the row and
// the From, and so is a From typed above the row's Through; 0 (no upper
// bound) and a Through equal to the From pass, and what passes is saved.
TEST_F(TaxMaster, AThroughBelowItsFromIsRefused) {
    const std::size_t before = platform::ShownAlerts().size();
    user.menu(kTaxMasterTablesMenu, 1)
        .waitDialog(kTaxMasterWindowDialog)
        .type("100")
        .key("tab")
        .type("50")
        .key("tab")
        .alertButton(1)
        .type("100")  // equal: a bracket of one amount
        .key("shift-tab")
        .type("150")
        .key("tab")
        .alertButton(1)
        .type("80")
        .key("tab")
        .type("300")
        .key("tab")
        .menu(kTaxMasterTablesMenu, 10)
        .answerSave(home() + "/Tables/Bounds")
        .alertButton(1)  // the table written
        .key("cmd-q");
    EXPECT_EQ(TAXMASTER_DOTAXES(), 1);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    std::vector<std::string> said;
    for (std::size_t i = before; i < platform::ShownAlerts().size(); ++i)
        said.push_back(platform::ShownAlerts()[i].texts.at(0));
    EXPECT_EQ(said, (std::vector<std::string>{
                        "The Through value \"50\" in row 1 is below the row's From (100.00).  Type a Through of at "
                        "least the From, or leave it empty for no upper bound.",
                        "The From value \"150\" in row 1 is above the row's Through (100.00).  Type a From of at "
                        "most the Through.",
                        "The look-up table was written: \"Bounds\" in the folder \"" + home() + "/Tables\"."}));
    TaxRecPtr first = read("Bounds");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Packed(first->table.rowFrom[0]), 80);
    EXPECT_EQ(Packed(first->table.rowThrough[0]), 300);
    BRACKETTABLES_DISPOSETABLES(&first);
}

// A cell takes Command-A as every field does: what is typed next replaces
// the cell's text; Command-Z undoes that typing, and again redoes it.
TEST_F(TaxMaster, ACellTakesSelectAllAndUndo) {
    std::vector<std::string> seen;
    auto look = [&] {
        seen.push_back(utilities::DialogItemString(TAXMASTER_WITHTAXDLOG, Focus()).utf8());
    };
    user.menu(kTaxMasterTablesMenu, 1).waitDialog(kTaxMasterWindowDialog).type("10").key("cmd-a").type("7").then(look);
    user.key("cmd-z").then(look).key("cmd-z").then(look);
    user.key("cmd-q").waitAlert().alertButton(2);  // quit without saving
    TAXMASTER_DOTAXES();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(seen, (std::vector<std::string>{"7", "10", "7"}));
}

// Copy Table and Paste Table: a table pasted into an empty one takes the
// brackets and keeps its own status; pasting over data asks first.
TEST_F(TaxMaster, APastedTableKeepsItsStatusAndPastingOverDataAsks) {
    user.menu(kTaxMasterTablesMenu, 1)
        .waitDialog(kTaxMasterWindowDialog)
        .type("100")
        .key("tab")
        .menu(kTaxMasterEditMenu, 8)
        .popup(kTaxWindowStatusPopup, 3)
        .expectItemText(14, "")
        .menu(kTaxMasterEditMenu, 9)
        .expectItemText(14, "100.00")
        .menu(kTaxMasterEditMenu, 9)
        .waitAlert()
        .then([this] { EXPECT_EQ(user.lastAlert()->alertID, 1041); })
        .alertButton(2)
        .menu(kTaxMasterTablesMenu, 10)
        .answerSave(home() + "/Tables/Pasted")
        .alertButton(1)  // the table written
        .key("cmd-q");
    TAXMASTER_DOTAXES();
    EXPECT_TRUE(user.finished());
    TaxRecPtr first = read("Pasted");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(Packed(first->next->table.status), 2);
    EXPECT_EQ(Packed(first->next->table.rowFrom[0]), 100);
    EXPECT_EQ(Packed(first->next->table.rowSubtract[0]), 100);
    BRACKETTABLES_DISPOSETABLES(&first);
}

TEST_F(TaxMaster, TabOutOfTheLastVisibleRowScrollsToTheSixthPositionThenBackToTheTop) {
    std::vector<std::pair<SmallInt, DialogItemIndex>> seen;
    auto note = [&] { seen.emplace_back(Scroll(), Focus()); };
    user.menu(kTaxMasterTablesMenu, 1).waitDialog(kTaxMasterWindowDialog).clickItem(kTaxWindowLastField);
    for (int i = 0; i < 6; ++i) {
        user.type("1").key("tab").then(note);
        if (i < 5) user.clickItem(kTaxWindowLastField);
    }
    user.key("cmd-q").alertButton(2);
    TAXMASTER_DOTAXES();
    const std::vector<std::pair<SmallInt, DialogItemIndex>> expected = {
        {1, 34}, {2, 34}, {3, 34}, {4, 34}, {5, 34}, {0, kTaxWindowFirstField}};
    EXPECT_EQ(seen, expected);
}

// A floating window (the quick help, a palette) stays in front of the
// editor's window: the keys still go to the table, and leaving asks to save.
TEST_F(TaxMaster, KeysReachTheTableWhileAFloatingWindowIsShown) {
    const Rect bounds{100, 700, 300, 900};
    WindowPtr floating =
        NewCWindow(nullptr, &bounds, Str255("Quick Help"), true, floatZoomGrowProc, kFirstWindowOfClass, true, 0);
    ASSERT_TRUE(platform::IsFloatingWindow(floating));
    bool floatingInFront = false;
    user.menu(kTaxMasterTablesMenu, 1)
        .waitDialog(kTaxMasterWindowDialog)
        .then([&] { floatingInFront = FrontWindow() == floating; })
        .type("123")
        .key("tab")
        .expectItemText(16, "123.00")
        .key("cmd-q")
        .waitAlert()
        .then([this] { EXPECT_EQ(user.lastAlert()->alertID, 1000); })
        .alertButton(2);
    TAXMASTER_DOTAXES();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_TRUE(floatingInFront);
    DisposeWindow(floating);
}

TEST_F(TaxMaster, AFailedSaveLeavesTheOldFileAsItWasAndTheWindowChanged) {
    writeFile("State", {Table(1, 2, 0, 300, 0.02)});
    const std::string before = bytes("State");
    user.menu(kTaxMasterTablesMenu, 5)
        .answerOpen(home() + "/Tables/State")
        .waitDialog(kTaxMasterWindowDialog)
        .expectItemText(15, "300.00")
        .type("50")
        .then([] { platform::test::FailNthWrite(1); })
        .menu(kTaxMasterTablesMenu, 10)
        .waitAlert()
        .then([this] {
            ASSERT_NE(user.lastAlert(), nullptr);
            std::string texts;
            for (const std::string& t : user.lastAlert()->texts) texts += t;
            EXPECT_EQ(texts.rfind("No look-up table was written: \"State\" in the folder \"" + home() +
                                      "/Tables\" could not be written (error ",
                                  0),
                      0u)
                << texts;
        })
        .alertButton(1)
        .key("cmd-q")
        .waitAlert()
        .then([this] { EXPECT_EQ(user.lastAlert()->alertID, 1000); })
        .alertButton(2);
    TAXMASTER_DOTAXES();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(bytes("State"), before);
}

TEST_F(TaxMaster, KillingTheTableShownPicksAnotherAndClosingAsksToSave) {
    writeFile("Two", {Table(0, 0, 0, 100, 0.01), Table(1, 0, 0, 200, 0.02)});
    SmallInt statusShown = -1;
    afterKill = [&] {
        user.then([&] { statusShown = TAXMASTER_WITHTAXREC ? TAXMASTER_WITHTAXREC->table.status : -1; })
            .expectItemValue(kTaxWindowStatusPopup, 1)
            .expectItemText(15, "100.00")
            .key("cmd-q")
            .waitAlert()
            .then([&] { EXPECT_EQ(user.lastAlert()->alertID, 1000); })
            .alertButton(1)
            .alertButton(1);  // the table written
    };
    user.menu(kTaxMasterTablesMenu, 5)
        .answerOpen(home() + "/Tables/Two")
        .waitDialog(kTaxMasterWindowDialog)
        .popup(kTaxWindowStatusPopup, 2)
        .expectItemText(15, "200.00");
    killTables();
    TAXMASTER_DOTAXES();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(statusShown, 0);
    TaxRecPtr first = read("Two");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->next, nullptr);
    EXPECT_EQ(Packed(first->table.rowThrough[0]), 100);
    BRACKETTABLES_DISPOSETABLES(&first);
}

TEST_F(TaxMaster, RemovingTheLastTableLeavesAnEmptyOneShown) {
    TaxMasterWindow& w = TAXMASTER_WINDOWS[kTaxKindDeduction];
    w.first = new TaxRecNode{Table(2, 3, 0, 10, 0.1), nullptr};
    w.first->next = new TaxRecNode{Table(1, 3, 0, 10, 0.1), nullptr};
    w.current = w.first->next;
    taxmaster::RemoveTable(kTaxKindDeduction, w.current);
    EXPECT_EQ(w.current, w.first);
    EXPECT_TRUE(w.dirty);
    taxmaster::RemoveTable(kTaxKindDeduction, w.first);
    ASSERT_NE(w.first, nullptr);
    EXPECT_EQ(w.current, w.first);
    EXPECT_FALSE(w.first->table.beforeDeductions);
    EXPECT_EQ(w.first->next, nullptr);
    delete w.first;
    w = TaxMasterWindow{};
}

// The printout: each table in use with its heading, deductions and brackets;
// a table whose first bracket has no upper bound says it holds no valid data.
TEST_F(TaxMaster, ThePrintoutListsEachTableInUse) {
    NewTaxRec empty = Table(2, 3, 0, 0, 0);
    empty.standardDeduction = 120.5;
    writeFile("Print", {Table(1, 2, 0, 300, 0.02), empty});
    user.menu(kTaxMasterTablesMenu, 5)
        .answerOpen(home() + "/Tables/Print")
        .waitDialog(kTaxMasterWindowDialog)
        .menu(kTaxMasterTablesMenu, 14)
        .key("cmd-q");
    TAXMASTER_DOTAXES();
    EXPECT_TRUE(user.finished());
    const std::string pdf = platform::LastPrintedPDF();
    ASSERT_FALSE(pdf.empty());
    if (const auto text = pdfprobe::Text(pdf)) {
        EXPECT_NE(text->find("Table: Status: Single; Paid: Weekly"), std::string::npos) << *text;
        EXPECT_NE(text->find("No valid data for this table..."), std::string::npos) << *text;
        EXPECT_NE(text->find("Deduction: $120.50"), std::string::npos) << *text;
        EXPECT_NE(text->find("300.00"), std::string::npos) << *text;
    }
    int exitCode = 0;
    pdfprobe::Run({"pdftoppm", "-r", "80", "-png", "-singlefile", pdf,
                   testsupport::ScreensFolder("taxtables") + "/table-printout"},
                  &exitCode);
}

}  // namespace
