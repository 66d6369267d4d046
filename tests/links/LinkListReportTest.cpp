// The printed link lists: the designation summary (its link lines, warnings,
// the check of every deduction and employer contribution, hints and page
// breaks) and the set-up list printed to the printer.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "links/BrovikLink.h"
#include "links/DesignateAccounts.h"
#include "links/ExportUpdate.h"
#include "links/LinkListReport.h"
#include "links/PostingDrivers.h"
#include "links/QuickBooksLink.h"
#include "platform/Lists.h"
#include "platform/Menus.h"
#include "platform/Pictures.h"
#include "platform/Printing.h"
#include "platform/Resources.h"
#include "reports/framework/ReportUtils.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/platform/PdfProbe.h"
#include "tests/support/Screens.h"
#include "ui/Utilities.h"

namespace {

// A link row of the designation dialog's links list.
struct Row {
    // The groups as the tests use them: 1 for net and gross pay, 2 for deductions, 3 for employer
    // contributions, 4 for incomes, 8 for the summary lines.
    SmallInt kind;
    // Counts from the start of the kind's own group, not from the top of the variables: kind 2
    // with index 1 is row 9 + 1 = 10, State. For kind 8 the index -1 gives 3 - 1 = 2, Regular Pay.
    SmallInt index;
    bool debit;
    // Holds an account number in most rows, but a plain name or category such as "Salaries" where
    // the target works without numbers.
    const char* account;
    const char* name;
    // Null becomes an empty cell; just the one-customer edition test fills it.
    const char* display;
};

// Expected texts are read from the same string list resource, so rewording a message there needs
// no change here, while renumbering the items does.
std::string Message(SmallInt item) {
    Str255 text;
    GetIndString(text, kLinkMessages, item);
    return text.utf8();
}

// The texts of a page, line by line (by baseline), left to right, joined by " | ".
std::vector<std::string> PageLines(PicHandle page) {
    // The map's key is the baseline, so lines come out top to bottom. Two texts share a line only
    // if their baselines are exactly equal.
    std::map<SmallInt, std::vector<std::pair<SmallInt, std::string>>> byLine;
    for (const platform::DrawOp& op : platform::ListPictureOps(page))
        if (op.op == "Text") byLine[op.from.v].push_back({op.from.h, op.text});
    std::vector<std::string> out;
    for (auto& [v, texts] : byLine) {
        // Pairs compare by horizontal position first, so this puts the columns in reading order
        // whatever order they were drawn in.
        std::sort(texts.begin(), texts.end());
        std::string line;
        for (const auto& t : texts) line += (line.empty() ? "" : " | ") + t.second;
        out.push_back(line);
    }
    return out;
}

// Matches whole joined lines, not parts: "Federal" is not found in "(D)  | Federal | N".
bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}
// Searching backwards from position 0 can match only at the very start, which makes rfind a prefix
// test.
bool AnyStartsWith(const std::vector<std::string>& lines, const std::string& start) {
    return std::any_of(lines.begin(), lines.end(), [&start](const std::string& l) { return l.rfind(start, 0) == 0; });
}

// The variables of a company without departments: rows 0 and 1 net and
// gross pay, 2 to 7 the summary lines, 8 an income, 9 to 12 deductions,
// 13 to 17 employer contributions.
constexpr SmallInt kFirstGen = 3, kFirstInc = 8, kFirstWith = 9, kFirstCont = 13;
// The order is fixed by the constants above, which are row numbers into this array: 8 is Salary, 9
// is Federal, 13 is FUTA. Inserting a name shifts the later groups, and the constants must move
// with them.
const char* const kVariables[] = {"Net Pay",       "Gross Pay (Not assigned or all)", "Regular Pay", "Regular OT",
                                  "Regular DOT",   "Regular Comm.",  "Regular Bonus",  "EIC Payment",
                                  "Salary",        "Federal",        "State",          "Union Dues",
                                  "Loan",          "FUTA",           "SUTA",           "Match",
                                  "Pension",       "Health"};

// Owns the two lists handed to the summary printer, the variables and the links, and runs the
// preview through the scripted user.
class LinkListReport : public payruntest::SampleCompanyFolders {
protected:
    void SetUp() override {
        SampleCompanyFolders::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure()) return;
        // The answer is looked up when the dialog is asked for, so a test can change acceptPrint_
        // after SetUp. The lambda holds this, which is why TearDown takes it out again.
        platform::SetPrintDialogAnswerer([this](platform::PrintDialogKind) { return acceptPrint_; });
        variables_ = LNewSimple(0, 1);
        for (const char* v : kVariables) UTILITIES_SETSTRINGINLIST(variables_, Cell{0, 0}, Str255(v), true);
        links_ = LNewSimple(0, 6);
    }
    void TearDown() override {
        LDispose(variables_);
        LDispose(links_);
        // A global that outlives the fixture; left on, it would change how later tests' account
        // columns print.
        GLOBALVARIABLES_G_FERLOWVERSIONON = false;
        platform::SetPrintDialogAnswerer(nullptr);
        SampleCompanyFolders::TearDown();
    }
    void setLinks(const std::vector<Row>& rows) {
        // A count of 0 tells the List Manager to delete all rows, so each call replaces the links
        // instead of adding to them.
        LDelRow(0, 0, links_);
        for (const Row& r : rows) {
            const SmallInt row = LAddRow(1, LRowCount(links_), links_);
            // The column order is what the printer reads: display text, kind, index, Y or N for
            // debit, account, name. Numbers are stored as text.
            const std::string cells[6] = {r.display ? r.display : "", std::to_string(r.kind), std::to_string(r.index),
                                          r.debit ? "Y" : "N", r.account, r.name};
            for (SmallInt c = 0; c < 6; ++c) {
                const Str255 text(cells[c]);
                LSetCell(text.bytes().data(), SmallInt(text.size()), Cell{row, c}, links_);
            }
        }
    }
    // Prints the summary for a target; the lines of every page shown.
    std::vector<std::vector<std::string>> summary(SmallInt target, const std::string& png = std::string()) {
        // The target goes through this global because neither of the two calls below takes it as
        // an argument; it must be set before both.
        GLOBALVARIABLES_MENULINKTO = target;
        BROVIKLINK_SETRIGHTLINKS();
        std::vector<std::vector<std::string>> pages;
        // The user's steps are queued before the print call, which they play against while the
        // preview is open. The pages have to be read in that step, since they are released by the
        // time the call returns.
        user.waitWindowStarting("Report Preview:").then([&pages, png] {
            for (PreviewHndl p = GLOBALVARIABLES_FIRSTPREVIEW; p; p = (**p).next) pages.push_back(PageLines((**p).picture));
            if (!png.empty() && GLOBALVARIABLES_FIRSTPREVIEW) {
                EXPECT_EQ(platform::WritePicturePNG((**GLOBALVARIABLES_FIRSTPREVIEW).picture, png), noErr);
            }
        });
        user.clickCloseBox();
        BROVIKLINK_PRINTEXPORTLIST(variables_, links_, kFirstGen, kFirstInc, kFirstWith, kFirstCont);
        // Steps left over mean that the preview never opened or never closed.
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        // Empties the script so that a test can call summary more than once, as the QIF test does.
        user.clear();
        EXPECT_EQ(GLOBALVARIABLES_FIRSTPREVIEW, nullptr) << "the pages are released";
        return pages;
    }
    // Joins the pages in order, so indexes 0 to 2 are still the first page's header.
    static std::vector<std::string> all(const std::vector<std::vector<std::string>>& pages) {
        std::vector<std::string> out;
        for (const auto& p : pages) out.insert(out.end(), p.begin(), p.end());
        return out;
    }
    static std::string remark(const char* name, SmallInt item) { return std::string(name) + " | " + Message(item); }

    ListHandle variables_ = nullptr;
    ListHandle links_ = nullptr;
    bool acceptPrint_ = true;
};

// ---- The designation summary ----------------------------------------------------------------------

TEST_F(LinkListReport, SummaryListsTheLinksAndChecksEveryItem) {
    // Loan (kind 2, index 3) and Health (kind 3, index 4) are left out on purpose, to show how an
    // item without links is listed.
    setLinks({{1, 0, false, "1000", "Checking", nullptr},
              {1, 1, true, "6000", "Wages", nullptr},
              {2, 0, false, "2100", "Federal Payable", nullptr},   // Federal: one credit, no remark
              {2, 1, false, "2200", "State Payable", nullptr},     // State: twice
              {2, 1, false, "2200", "State Payable", nullptr},
              {2, 2, true, "2300", "Dues Payable", nullptr},       // Union Dues: a debit
              {3, 0, true, "6100", "FUTA Expense", nullptr},       // FUTA: once
              {3, 1, true, "6200", "SUTA Expense", nullptr},       // SUTA: debit and credit, no remark
              {3, 1, false, "2400", "SUTA Payable", nullptr},
              {3, 2, true, "6300", "Match Expense", nullptr},      // Match: two debits
              {3, 2, true, "6300", "Match Expense", nullptr},
              {3, 3, true, "6400", "Pension Expense", nullptr},    // Pension: three links
              {3, 3, false, "2500", "Pension Payable", nullptr},
              {3, 3, true, "6400", "Pension Expense", nullptr},
              {8, -1, true, "6000", "Wages", nullptr}});
    const auto pages = summary(3, testsupport::ScreensFolder("links") + "/link-list-summary.png");
    ASSERT_EQ(pages.size(), 1u);
    const std::vector<std::string>& lines = pages[0];
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Zeruvu Quickbooks Pro Export Format");
    EXPECT_EQ(lines[1], "Printed on 12/12/26");
    EXPECT_EQ(lines[2], "Payroll Variable | Debit | Account Name");
    // The tag is drawn with a space of its own at the end, and the joiner adds another, hence two
    // spaces before the bar.
    EXPECT_EQ(lines[3], "(I)  | Net Pay | N | 1000 | Checking");
    EXPECT_TRUE(Has(lines, "(D)  | State | N | 2200 | State Payable"));
    EXPECT_TRUE(Has(lines, "(E)  | Match | Y | 6300 | Match Expense"));
    EXPECT_TRUE(Has(lines, "(I)  | Regular Pay | Y | 6000 | Wages"));
    // Both the net pay and the gross pay row are linked above, so neither notice is due.
    EXPECT_FALSE(AnyStartsWith(lines, "Warning:"));
    EXPECT_FALSE(AnyStartsWith(lines, "Caution:"));

    // The item check: only what needs attention, each with its remark.
    const auto at = [&lines](const std::string& text) {
        // Gives the line's position, or lines.size() when it is missing; the assertions below rely
        // on that to stop before a range is built from a bad position.
        return std::find(lines.begin(), lines.end(), text) - lines.begin();
    };
    // State has two credits, Union Dues one debit, and Loan no link at all, which prints the bare
    // name without a remark.
    const std::vector<std::string> deductions = {remark("State", 12), remark("Union Dues", 11), "Loan"};
    // FUTA has a single link, Match two debits, Pension three links, and Health none.
    const std::vector<std::string> employer = {remark("FUTA", 14), remark("Match", 10), remark("Pension", 13),
                                               "Health"};
    const long dTitle = at(Message(3)), eTitle = at(Message(4)), hints = at("Hints:");
    ASSERT_LT(dTitle, long(lines.size()));
    ASSERT_LT(eTitle, long(lines.size()));
    ASSERT_LT(hints, long(lines.size()));
    // Comparing the whole stretch between the titles also catches an extra item or a changed
    // order.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + dTitle + 1, lines.begin() + eTitle), deductions);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + eTitle + 1, lines.begin() + hints), employer);
    // The hints are expected to close the page, which works as a check because the summary was
    // asserted to be one page long.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + hints + 1, lines.end()),
              (std::vector<std::string>{Message(6), Message(7), Message(8), Message(9)}));
    EXPECT_FALSE(Has(lines, "Federal")) << "a deduction linked once as a credit is in order";
    EXPECT_FALSE(Has(lines, "SUTA")) << "a contribution with a debit and a credit is in order";
}

TEST_F(LinkListReport, SummaryWarnsOfMissingTotalsAndSaysWhenTheItemsAreInOrder) {
    std::vector<Row> rows;
    // Covers the four deductions, rows 9 to 12, with one credit each; the five contributions, rows
    // 13 to 17, follow with a debit and a credit each.
    for (SmallInt d = 0; d < 4; ++d) rows.push_back({2, d, false, "2100", "Payable", nullptr});
    for (SmallInt e = 0; e < 5; ++e) {
        rows.push_back({3, e, true, "6100", "Expense", nullptr});
        rows.push_back({3, e, false, "2100", "Payable", nullptr});
    }
    setLinks(rows);
    const std::vector<std::string> lines = all(summary(1));
    EXPECT_EQ(lines[2], "Payroll Variable | Debit | Account Number | Account Name");
    // No row of kind 1 was set, so both the net pay warning and the gross pay caution are due.
    EXPECT_TRUE(Has(lines, "Warning:  | " + Message(1)));
    EXPECT_TRUE(Has(lines, "Caution:  | " + Message(2)));
    EXPECT_TRUE(Has(lines, Message(21)));
    const auto dTitle = std::find(lines.begin(), lines.end(), Message(3));
    ASSERT_NE(dTitle, lines.end());
    // The all-in-order message stands directly below the title, with no item between them.
    EXPECT_EQ(*(dTitle + 1), Message(5)) << "every deduction is in order";
    const auto eTitle = std::find(lines.begin(), lines.end(), Message(4));
    ASSERT_NE(eTitle, lines.end());
    EXPECT_EQ(*(eTitle + 1), Message(5)) << "every contribution is in order";
}

// Quicken and Big Business: no debit column, no net-pay warning, no item
// check and no hints; the gross-pay caution stays.
TEST_F(LinkListReport, SummaryForTheQIFTargetsKeepsOnlyTheCaution) {
    // Kind 4, index 0 is row 8, Salary. The category sits in the account cell and the name stays
    // empty.
    setLinks({{4, 0, true, "Salaries", "", nullptr}});
    for (SmallInt target : {SmallInt(5), SmallInt(98)}) {
        SCOPED_TRACE("target " + std::to_string(target));
        const std::vector<std::string> lines = all(summary(target));
        EXPECT_EQ(lines[2], target == 5 ? "Payroll Variable | Category" : "Payroll Variable | Account Name");
        // The row is a debit, yet no Y appears, because these targets print no debit column.
        EXPECT_TRUE(Has(lines, "(I)  | Salary | Salaries"));
        EXPECT_FALSE(AnyStartsWith(lines, "Warning:"));
        EXPECT_TRUE(AnyStartsWith(lines, "Caution:"));
        EXPECT_FALSE(Has(lines, "Hints:"));
        EXPECT_FALSE(Has(lines, Message(3)));
    }
}

TEST_F(LinkListReport, ALongSummaryRepeatsItsHeaderOnEveryPage) {
    std::vector<Row> rows;
    // Identical rows are enough, since the test counts printed lines and does not tell them apart.
    for (int i = 0; i < 90; ++i) rows.push_back({4, 0, true, "6000", "Wages", nullptr});
    setLinks(rows);
    const auto pages = summary(3);
    // With a single page the loop below would prove nothing about repeated headers.
    ASSERT_GE(pages.size(), 2u);
    std::size_t linkLines = 0;
    for (const auto& page : pages) {
        ASSERT_GE(page.size(), 3u);
        EXPECT_EQ(page[0], "Zeruvu Quickbooks Pro Export Format");
        EXPECT_EQ(page[1], "Printed on 12/12/26");
        EXPECT_EQ(page[2], "Payroll Variable | Debit | Account Name");
        linkLines += std::size_t(std::count(page.begin(), page.end(), "(I)  | Salary | Y | 6000 | Wages"));
    }
    // The sum over the pages shows that no link is lost or printed twice at a page break.
    EXPECT_EQ(linkLines, 90u);
}

TEST_F(LinkListReport, TheOneCustomerEditionTakesTheAccountNumberFromTheLinkText) {
    GLOBALVARIABLES_G_FERLOWVERSIONON = true;
    setLinks({{1, 0, true, "1000", "", "Net Pay debit to 1000 Cash in Bank"},
              {1, 1, true, "Wages", "", "Gross Pay (Not assigned or all) debit to Wages"}});
    const std::vector<std::string> lines = all(summary(2));
    // The name cell is empty and the account cell holds just "1000", so "Cash in Bank" can come
    // only from the display text after "to ".
    EXPECT_TRUE(Has(lines, "(I)  | Net Pay | Y | 1000 Cash in Bank"));
    EXPECT_TRUE(Has(lines, "(I)  | Gross Pay (Not assigned or all) | Y")) << "no number after \"to \": nothing";
}

// ---- The set-up list --------------------------------------------------------------------------------

class SetupLinkList : public LinkListReport {
protected:
    // Adds what the set-up list reads from globals: the format menu with its checked item, and the
    // list of links.
    void SetUp() override {
        LinkListReport::SetUp();
        if (HasFatalFailure()) return;
        formats_ = NewMenu(links::format::kFormatMenuID, Str255("Format"));
        AppendMenuItemText(formats_, Str255("New…"));
        AppendMenuItemText(formats_, Str255("-"));
        AppendMenuItemText(formats_, Str255("Payroll to Ledger"));
        // Items count from 1, so this checks "Payroll to Ledger"; the report prints the checked
        // format's name in quotes.
        CheckMenuItem(formats_, 3, true);
        // hierMenu puts the menu in the menu list without showing it in the menu bar, so it can be
        // found by its ID.
        InsertMenu(formats_, hierMenu);
        EXPORTUPDATE_THELIST2 = LNewSimple(0, 3);
    }
    void TearDown() override {
        LDispose(EXPORTUPDATE_THELIST2);
        EXPORTUPDATE_THELIST2 = nullptr;
        // The menu leaves the menu list before it is disposed of; the other way round the list
        // would briefly hold a dead handle.
        DeleteMenu(links::format::kFormatMenuID);
        DisposeMenu(formats_);
        LinkListReport::TearDown();
    }
    // Tabs in the text separate the variable and the two accounts.
    void addRow(const std::string& text) {
        UTILITIES_SETSTRINGINLIST(EXPORTUPDATE_THELIST2, Cell{0, 0}, Str255(text), true);
    }
    MenuRef formats_ = nullptr;
};

TEST_F(SetupLinkList, PrintsEveryLinkUnderTheKindsColumnTitles) {
    const struct {
        SmallInt kind;
        const char* second;
        const char* third;
    } cases[] = {{9, "Credit:", "Debit:"}, {99, "Liability account:", "Expense account:"}, {3, "Account:", "Category:"}};
    // Enough rows to run past one page, which the header check needs.
    for (int i = 0; i < 150; ++i) addRow("Federal " + std::to_string(i) + "\t2100 Payable\t6100 Expense");
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        const std::string before = platform::LastPrintedPDF();
        EXPORTUPDATE_PRINTEXPORTLISTREPORT(c.kind);
        const std::string pdf = platform::LastPrintedPDF();
        // Without a new document the checks below would examine the one printed for the previous
        // kind.
        ASSERT_NE(pdf, before) << "a document was printed";
        const auto info = pdfprobe::Probe(pdf);
        const auto text = pdfprobe::Text(pdf);
        if (!info || !text) continue;  // the PDF tools are not installed
        ASSERT_GE(info->pages, 2);
        // The header on every page, every link once.
        std::size_t titles = 0, from = 0;
        while ((from = text->find("Export Format", from)) != std::string::npos) ++titles, ++from;
        // Each page's header contains "Export Format" once, so the count of matches must equal the
        // page count.
        EXPECT_EQ(titles, std::size_t(info->pages));
        EXPECT_NE(text->find("\"Payroll to Ledger\""), std::string::npos);
        EXPECT_NE(text->find(c.second), std::string::npos);
        EXPECT_NE(text->find(c.third), std::string::npos);
        // Samples the first, a middle and the last link, so a list cut short at a page break would
        // show.
        for (int i : {0, 75, 149}) EXPECT_NE(text->find("Federal " + std::to_string(i)), std::string::npos) << i;
    }
}

TEST_F(SetupLinkList, ACancelledPrintDialogPrintsNothing) {
    addRow("Federal\t2100 Payable\t6100 Expense");
    // Takes effect although the answerer is already installed, because it reads this field when
    // asked.
    acceptPrint_ = false;
    const std::string before = platform::LastPrintedPDF();
    EXPORTUPDATE_PRINTEXPORTLISTREPORT(3);
    // An unchanged last document is the evidence that nothing was printed.
    EXPECT_EQ(platform::LastPrintedPDF(), before);
}

}  // namespace
