// The tab-separated line reader and the charts of accounts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/CompanyWizard.h"
#include "links/BrovikLink.h"
#include "links/QuickBooksLink.h"
#include "links/QuickenSupport.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "platform/UnwrittenFiles.h"
#include "tests/support/Screens.h"
#include "tests/support/ScratchHome.h"
#include "ui/Utilities.h"

namespace {

using platform::ScriptedUser;

// Gives each test a scratch home with an "emp" folder, where the saved chart and the Payroll Log
// are written, and an empty one-column list for the readers to fill. File choices and alert
// answers are queued on the scripted user before a reader is called.
class Charts : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        std::filesystem::create_directories(home() + "/emp");
        // Points the program at the scratch folder, so the saved chart of one test cannot be met
        // by another.
        GLOBALVARIABLES_ALTVREFS[1] = platform::DirIDOfPath(home() + "/emp");
        list = LNewSimple(0, 1);
    }
    void TearDown() override {
        // The scripted user is one object for the whole process, so answers left over here would
        // be given to the next test's dialogs.
        user.clear();
        if (list) LDispose(list);
        ScratchHome::TearDown();
    }

    // The lines of a text file read one by one; field 1 of each (all fields joined by "|").
    std::vector<std::string> readLines(const std::string& text) {
        writeFile("emp/lines.txt", text);
        SmallInt ref = 0;
        EXPECT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], Str255("lines.txt"), fsRdPerm, &ref), noErr);
        std::vector<std::string> lines;
        // The same block serves all the lines, so the reader must empty it each time: after "a\tb"
        // the line "c" has to come back as "c" and not as "c|b".
        links::BuildingBlock block;
        SmallInt err = noErr;
        while ((err = QUICKBOOKSLINK_READBUILDINGBLOCK(ref, block)) == noErr) {
            std::string joined;
            int last = 0;
            // Finds the last field that holds text. Empty fields between others stay visible as
            // "||", those at the end are dropped, and a blank line gives an empty string.
            for (int i = 0; i < links::kBuildingBlockFields; ++i)
                if (!block.fields[i].empty()) last = i + 1;
            for (int i = 0; i < last; ++i) joined += (i ? "|" : "") + std::string(block.fields[i].bytes());
            lines.push_back(joined);
        }
        EXPECT_EQ(err, eofErr);
        FSClose(ref);
        return lines;
    }

    // Reads the visible list from row 0 down, as UTF-8, so that it can be compared with the text
    // written in the tests.
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (SmallInt r = 0; r < LRowCount(list); ++r) {
            Str255 text;
            Cell cell{};
            cell.v = r;
            UTILITIES_GETSTRINGINLIST(list, cell, text);
            out.push_back(text.utf8());
        }
        return out;
    }
    // Returns the names with the bytes they have in the file, which is Mac Roman; a name with
    // accents has to be converted before it is compared.
    std::vector<std::string> savedChart() const {
        std::vector<std::string> accounts;
        links::ReadChartList(accounts);
        return accounts;
    }
    std::string path(const std::string& rel) const { return home() + "/" + rel; }

    ScriptedUser& user = ScriptedUser::Get();
    ListHandle list = nullptr;
};

TEST_F(Charts, LineReaderKeepsEveryKindOfLineEnd) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    // CR LF counts as one line end, or the third case would give blank lines. The text of the ETX
    // case is written in two pieces because "\x03b" would be read as a single escape, and its
    // length is given as 3.
    const Case cases[] = {
        {"LF", "a\tb\nc\n", {"a|b", "c"}},
        {"CR", "a\tb\rc\r", {"a|b", "c"}},
        {"CR LF", "a\tb\r\nc\r\n", {"a|b", "c"}},
        {"last line without a line end", "a\r\nlast\tline", {"a", "last|line"}},
        {"blank line kept", "a\r\n\r\nb", {"a", "", "b"}},
        {"ETX ends a line", std::string("a\x03" "b", 3), {"a", "b"}},
        {"CR at the very end", "a\r", {"a"}},
    };
    for (const Case& c : cases) EXPECT_EQ(readLines(c.text), c.lines) << c.name;
}

TEST_F(Charts, LineReaderFieldsStayWholeAndTheFortiethTakesTheRest) {
    std::string text;
    // Gives 45 fields on one line, five more than a block has room for.
    for (int i = 1; i <= 45; ++i) text += "f" + std::to_string(i) + (i < 45 ? "\t" : "\r\n");
    // The second line has a field of 70 characters, one of 300 and a short one, to test a long
    // field, an overlong one and what follows it.
    writeFile("emp/wide.txt", text + std::string(70, 'x') + "\t" + std::string(300, 'y') + "\tz\n");
    SmallInt ref = 0;
    ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], Str255("wide.txt"), fsRdPerm, &ref), noErr);
    links::BuildingBlock block;
    ASSERT_EQ(QUICKBOOKSLINK_READBUILDINGBLOCK(ref, block), noErr);
    EXPECT_EQ(block.fields[38].utf8(), "f39");
    // Index 39 is the fortieth field. Fields 40 to 45 all go there, each in place of the one
    // before, so f45 remains; this does not count as cut.
    EXPECT_EQ(block.fields[39].utf8(), "f45");
    EXPECT_FALSE(block.cut);
    ASSERT_EQ(QUICKBOOKSLINK_READBUILDINGBLOCK(ref, block), noErr);
    EXPECT_EQ(block.fields[0].utf8(), std::string(70, 'x'));  // longer than 50: whole
    // A field holds 255 characters at most, so the last 45 of the 300 are dropped and the block is
    // marked cut.
    EXPECT_EQ(block.fields[1].size(), 255u);                   // too long for a field: marked cut,
    EXPECT_TRUE(block.cut);
    EXPECT_EQ(block.fields[2].utf8(), "z");                    // and nothing spills over
    FSClose(ref);
}

// It has 71 characters: more than 50, as the test below asserts, and within the 91 that the saved
// list can keep.
const std::string kLongName = "Payroll Expenses:Wages and Salaries:Officers and Directors Compensation";

std::string QuickBooksChart(const std::string& end) {
    return "!ACCNT\tNAME\tACCNTTYPE" + end + "!CLASS\tNAME" + end + "ACCNT\tSkipped\tBANK" + end +
           "ACCNT\tChecking\tBANK" + end + "CLASS\tNot an account" + end + "accnt\tLower case\tBANK" + end +
           "ACCNT\t" + kLongName + "\tEXP" + end + "ACCNT\tPayroll Liabilities\tOCLIAB" + end;
}
// Has to stay below kLongName: constants of one file are set up in the order they stand, and this
// one copies the name.
const std::vector<std::string> kQuickBooksAccounts = {"Checking", kLongName, "Payroll Liabilities"};

TEST_F(Charts, QuickBooksChartOfEveryLineEndReplacesTheSavedList) {
    ASSERT_GT(kLongName.size(), 50u);
    for (const char* end : {"\r", "\n", "\r\n"}) {
        writeFile("chart.iif", QuickBooksChart(end));
        user.clear();
        user.answerOpen(path("chart.iif"));
        // The third argument is false, so the reader asks for a file and replaces what it finds.
        // From the second round on, list and saved chart already hold three accounts, and they
        // must hold three again, not six.
        ASSERT_TRUE(ReadQuickBooksList(list, nullptr, false));
        EXPECT_EQ(rows(), kQuickBooksAccounts);
        EXPECT_EQ(savedChart(), kQuickBooksAccounts);
        EXPECT_EQ(FourCCToString(QUICKBOOKSLINK_LINKTYPES[0]), "QBKS");
    }
    struct stat st {};
    ASSERT_EQ(::stat(path("emp/Link Chart List").c_str(), &st), 0);
    // Each account takes a fixed record of 92 bytes, a length byte and up to 91 characters, so
    // three accounts make 276 bytes.
    EXPECT_EQ(st.st_size, 3 * 92);
    // The owner alone may read or write the saved chart.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The saved list is used without asking, appended in file order.
    user.clear();
    ASSERT_TRUE(ReadQuickBooksList(list, nullptr, true));
    // With true as the third argument the list is not emptied first: the three accounts already
    // shown and the three from the saved chart make six.
    EXPECT_EQ(rows().size(), 6u);
    EXPECT_TRUE(user.finished());
}

TEST_F(Charts, FailedReadsLeaveTheOldChartAndReturnFalse) {
    writeFile("chart.iif", QuickBooksChart("\r\n"));
    user.answerOpen(path("chart.iif"));
    ASSERT_TRUE(ReadQuickBooksList(list, nullptr, false));
    // Kept as raw bytes, so that any change to the saved chart would show, not just a different
    // set of names.
    const std::string before = readFile("emp/Link Chart List");

    struct Case {
        const char* name;
        std::string chart;
        const char* message;
    };
    const Case cases[] = {
        {"no account", "!ACCNT\r\n!A\r\n!B\r\nCLASS\tx\r\n", "No accounts were found"},
        {"an empty file", "", "No accounts were found"},
        {"only an account too long to keep", "h\nh\nh\nACCNT\t" + std::string(92, 'L') + "\n",
         "line 4: the account \"LLLL"},
    };
    // Each refused file shows one alert, closed with button 1. The name of 92 characters is one
    // too long for a record, and as it is the only account, the whole chart is refused.
    for (const Case& c : cases) {
        writeFile("bad.iif", c.chart);
        user.clear();
        user.answerOpen(path("bad.iif")).alertButton(1);
        EXPECT_FALSE(ReadQuickBooksList(list, nullptr, false)) << c.name;
        ASSERT_NE(user.lastAlert(), nullptr);
        EXPECT_NE(user.lastAlert()->texts[0].find(c.message), std::string::npos) << user.lastAlert()->texts[0];
        EXPECT_EQ(readFile("emp/Link Chart List"), before) << c.name;
        EXPECT_EQ(rows(), kQuickBooksAccounts) << c.name;
    }
    // Cancelled: nothing changes, nothing is said.
    user.clear();
    // Counted before the dialog, since the list of shown alerts still holds those of the cases
    // above.
    const std::size_t alerts = platform::ShownAlerts().size();
    user.cancelOpen();
    EXPECT_FALSE(ReadQuickBooksList(list, nullptr, false));
    EXPECT_EQ(platform::ShownAlerts().size(), alerts);
    EXPECT_EQ(readFile("emp/Link Chart List"), before);
}

// Malformed charts through the reading the person starts: each line that
// gives no account is left out and named with its reason in the Payroll Log
// (the message counts them and names the first), the good ones are read and
// saved, and UTF-8 names keep their accents.
TEST_F(Charts, MalformedLinesAreLeftOutAndNamed) {
    using Reader = bool (*)(ListHandle&);
    struct Case {
        const char* name;
        Reader read;
        std::string chart;
        std::vector<std::string> accounts;
        std::string said;                 // in the message
        std::vector<std::string> logged;  // in the Payroll Log
    };
    // Lambdas without captures turn into plain function pointers, so both readers fit the Reader
    // type. The false they pass makes them ask for a file and replace the list.
    const Reader quickBooks = [](ListHandle& l) { return ReadQuickBooksList(l, nullptr, false); };
    const Reader quicken = [](ListHandle& l) { return QUICKENSUPPORT_READQUICKENLIST(l, nullptr, false); };
    const std::string iifHead = "!HDR\tPROD\r\nHDR\tAccounting\r\n!ACCNT\tNAME\tREFNUM\tTIMESTAMP\tACCNTTYPE\r\n";
    const Case cases[] = {
        {"IIF", quickBooks,
         iifHead + "ACCNT\tChecking\t1\t0\tBANK\r\n"
                   "ACCNT\tWidgets\t2\t0\tFOO\r\n"
                   "ACCNT\tNo Type\t3\t0\t\r\n"
                   "ACCNT\tCHECKING\t4\t0\tBANK\r\n"
                   "ACCNT\t" + std::string(92, 'L') + "\t5\t0\tEXP\r\n"
                   "ACCNT\t" + std::string(5000, 'M') + "\t6\t0\tEXP\r\n"
                   "ACCNT\tBad\x01Name\t7\t0\tEXP\r\n"
                   "ACCNT\tCafé Supplies\t8\t0\tExp\r\n",
         {"Checking", "Café Supplies"},
         "From \"chart.txt\": 2 accounts were read; 6 lines were left out: line 5: its account type \"FOO\"",
         {"line 5: its account type \"FOO\" is none that QuickBooks knows", "line 6: it gives no account type",
          "line 7: it repeats the account \"CHECKING\" of line 4", "line 8: the account \"" + std::string(40, 'L') + "...\" is longer than 91 characters",
          "line 9: the account \"" + std::string(40, 'M') + "...\" is longer than 91 characters", "line 10: it holds a control byte (1) at "
          "character 10, which is no text"}},
        {"QIF", quicken,
         "\xEF\xBB\xBFNFirst\r\n!Type:Cat\r\nNPayroll Expenses\r\nE\r\n^\r\nNpayroll expenses\r\n^\r\n!Type:Bank\r\n"
         "D12/01/26\r\nT-100.00\r\nN1001\r\n^\r\n!Type:Foo\r\nNWeird\r\n^\r\n!Account\r\nNSavings\r\nTBank\r\n^\r\n",
         {"Payroll Expenses", "Savings"},
         "2 accounts were read; 4 lines were left out: line 1: it lies before any \"!Type:Cat\" or \"!Account\" line, "
         "in a list without its type line",
         {"line 1: it lies before any \"!Type:Cat\" or \"!Account\" line, in a list without its type line",
          "line 6: it repeats the account \"payroll expenses\" of line 3",
          "line 11: it lies in a \"!Type:Bank\" list, which holds no categories",
          "line 14: it lies in a \"!Type:Foo\" list"}},
        // A name split by a line end inside its quotes is refused whole, not taken as "Two; so is one whose
        // bytes are no text.
        {"QIF with a split name", quicken,
         "!Type:Cat\r\nNPayroll\r\nN\"Two\r\nLines\"\r\n^\r\nNRen\xFF\xFE\r\n^\r\nNBo\x01Lee\r\n",
         {"Payroll"},
         "1 account was read; 3 lines were left out: lines 3 to 4: a line end inside quotes splits its record",
         {"lines 3 to 4: a line end inside quotes splits its record", "line 6: it holds bytes that are no UTF-8 text",
          "line 8: it holds a control byte (1) at character 4, which is no text"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("chart.txt", c.chart);
        // The log grows from case to case, so it is removed first; otherwise a line from an
        // earlier case could satisfy a later one.
        std::filesystem::remove(path("emp/Payroll Log"));
        user.clear();
        user.answerOpen(path("chart.txt")).alertButton(1);
        ASSERT_TRUE(c.read(list));
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(rows(), c.accounts);
        // Only the number of names and the last one are compared, the last after conversion,
        // because the saved bytes are Mac Roman and the expected text is UTF-8.
        EXPECT_EQ(savedChart().size(), c.accounts.size());
        EXPECT_EQ(MacRomanToUtf8(savedChart().back()), c.accounts.back());
        ASSERT_NE(user.lastAlert(), nullptr);
        std::string said;
        // Joins the alert's text items, so the test does not depend on how the message is divided
        // among them.
        for (const std::string& t : user.lastAlert()->texts) said += t;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_NE(said.find("The Payroll Log names every line left out."), std::string::npos) << said;
        const std::string log = MacRomanToUtf8(readFile("emp/Payroll Log"));
        for (const std::string& t : c.logged)
            EXPECT_NE(log.find("Chart of accounts \"chart.txt\" left out " + t), std::string::npos) << t << "\n" << log;
    }
}

// A chart damaged as files are: cut in the middle of a line, its heading
// without its columns (or bare, or none: a chart without types), lines of other kinds inside its list of accounts,
// zeroed at its own length, longer than a chart may be. No damaged line
// gives an account, and the message names the file and each line left out;
// a chart that gives none leaves the saved list as it was.
TEST_F(Charts, DamagedChartsNameTheLinesLeftOut) {
    const std::string head = "!HDR\tPROD\r\nHDR\tAccounting\r\n";
    const std::string heading = "!ACCNT\tNAME\tREFNUM\tACCNTTYPE\r\n";
    const std::string accounts = "ACCNT\tChecking\t1\tBANK\r\nACCNT\tSavings\t2\tBANK\r\nACCNT\tWages\t3\tEXP\r\n";
    const std::string chart = head + heading + accounts;
    // A complete chart is read first, so that there is a saved list for the refused ones to leave
    // alone.
    writeFile("chart.txt", chart);
    user.answerOpen(path("chart.txt"));
    ASSERT_TRUE(ReadQuickBooksList(list, nullptr, false));
    struct Case {
        const char* name;
        std::string chart;
        std::vector<std::string> accounts;  // none: the chart is refused
        std::string said;
    } cases[] = {
        {"cut in a line", chart.substr(0, chart.find("ings")), {"Checking"},
         "From \"chart.txt\": 1 account was read; 1 line was left out: line 5: the file ends inside it, before its "
         "line end."},
        {"a heading without its type column", head + "!ACCNT\tNAME\tREFNUM\tACCNTTYP\x01\r\n" + accounts, {},
         "From \"chart.txt\": No account of this file could be taken, so the chart was not read: line 3: it holds a "
         "control byte (1) at character 28, which is no text; line 4: it lies before any \"!ACCNT\" heading, in a "
         "chart without its types; "},
        {"accounts without a heading", head + accounts, {},
         "From \"chart.txt\": No account of this file could be taken, so the chart was not read: line 4: it lies "
         "before any \"!ACCNT\" heading, in a chart without its types; "},
        {"a bare heading", head + "!ACCNT\r\n" + accounts, {},
         "From \"chart.txt\": No account of this file could be taken, so the chart was not read: line 4: the "
         "\"!ACCNT\" heading of line 3 is damaged (it names no ACCNTTYPE column); line 5: "},
        {"other kinds inside the list",
         head + heading + "ACCNT\tChecking\t1\tBANK\r\nACCN\tSavings\t2\tBANK\r\n\x01\x7F\tx\r\n\r\n!CLASS\tNAME\r\n"
                          "CLASS\tNot an account\r\n",
         {"Checking"},
         "From \"chart.txt\": 1 account was read; 2 lines were left out: line 5: it is no account line of the list "
         "that the \"!ACCNT\" heading of line 3 begins (it starts \"ACCN\")"},
        {"zeroed", std::string(chart.size(), '\0'), {},
         "From \"chart.txt\": No account of this file could be taken, so the chart was not read: line 1: it holds a "
         "control byte (0) at character 1, which is no text."},
        {"too long", std::string(std::size_t(links::kMostChartBytes) + 1, '\n'), {},
         "The chart of accounts \"chart.txt\" holds 1,048,577 bytes, more than the 1,048,576 bytes it may hold, so "
         "it was not read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("chart.txt", c.chart);
        // Read again for each case, because a chart that gives accounts replaces the saved list.
        const std::string before = readFile("emp/Link Chart List");
        user.clear();
        user.answerOpen(path("chart.txt")).alertButton(1);
        // A chart with at least one good account is read in spite of its damaged lines; only one
        // that gives none is refused.
        EXPECT_EQ(ReadQuickBooksList(list, nullptr, false), !c.accounts.empty());
        EXPECT_TRUE(user.finished());
        ASSERT_NE(user.lastAlert(), nullptr);
        std::string said;
        for (const std::string& t : user.lastAlert()->texts) said += t;
        // Searching backwards from position 0 can match only there, so the message has to begin
        // with the expected text, though more may follow.
        EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
        if (c.accounts.empty()) EXPECT_EQ(readFile("emp/Link Chart List"), before);
        else EXPECT_EQ(savedChart(), c.accounts);
    }
}

TEST_F(Charts, EachProgramsChartGivesItsAccounts) {
    using Reader = bool (*)(ListHandle&);
    struct Case {
        const char* name;
        Reader read;
        std::string chart;
        std::vector<std::string> accounts;
    };
    // Each format picks its accounts differently. Quicken takes lines that begin with a capital N.
    // Foresight takes E, A and L lines, passes over X, and keeps number and name with the tab
    // between. Big Business passes over its heading and blank lines and keeps the name without the
    // number.
    const Case cases[] = {
        {"Quicken", [](ListHandle& l) { return QUICKENSUPPORT_READQUICKENLIST(l, nullptr, false); },
         "!Type:Cat\r\nNPayroll Taxes\r\nnlower case\r\nDdescription\r\nNChecking\r\n",
         {"Payroll Taxes", "Checking"}},
        {"Foresight", [](ListHandle& l) { return ReadForesightList(l, nullptr, false); },
         "E\t6100\tWages\r\nX\t1\tno\r\nA\t1000\tCash\r\nL\t2100\tTaxes Payable\r\n",
         {"6100\tWages", "1000\tCash", "2100\tTaxes Payable"}},
        {"Big Business", [](ListHandle& l) { return BROVIKLINK_READBIGBUSINESSLIST(l, nullptr, false); },
         "Number\tName\r\n1000\tCash\r\n\r\n6100\tWages\r\n", {"Cash", "Wages"}},
    };
    for (const Case& c : cases) {
        writeFile("chart.txt", c.chart);
        user.clear();
        user.answerOpen(path("chart.txt"));
        // The three readers share the list and the saved chart, so each case also shows that a
        // reader clears what the one before it left.
        ASSERT_TRUE(c.read(list)) << c.name;
        EXPECT_EQ(rows(), c.accounts) << c.name;
        EXPECT_EQ(savedChart(), c.accounts) << c.name;
    }
}

TEST_F(Charts, ChainFormsAppendToTheChain) {
    using Reader = bool (*)(const FSSpec&, COAHndl&);
    struct Case {
        const char* name;
        Reader read;
        std::string chart;
        std::vector<std::string> accounts;  // empty: refused, chain untouched
    };
    // The chain keeps names of up to 90 characters, one fewer than the saved list, so 91 are
    // refused here although the list readers would take them.
    const Case cases[] = {
        {"QuickBooks", &QBReadCOAIntoMemory, QuickBooksChart("\r\n"), kQuickBooksAccounts},
        {"Quicken", &ReadQuickenListIntoMemory, "!Type:Cat\nNChecking\nnno\nNTaxes\n", {"Checking", "Taxes"}},
        {"a Quicken list without its type line", &ReadQuickenListIntoMemory, "NChecking\nNTaxes\n", {}},
        {"Foresight", &ReadForesightListIntoMemory, "A\t1000\tCash\r\n", {"1000\tCash"}},
        {"a name longer than the chain keeps", &QBReadCOAIntoMemory,
         "h\nh\nh\nACCNT\t" + std::string(91, 'n') + "\n", {}},
    };
    for (const Case& c : cases) {
        writeFile("chart.txt", c.chart);
        FSSpec file{};
        ASSERT_EQ(FSMakeFSSpec(0, platform::DirIDOfPath(home()), Str255("chart.txt"), &file), noErr);
        // The chain given may already hold entries: the new ones go after them.
        COAHndl head = reinterpret_cast<COAHndl>(NewHandleClear(sizeof(COARec)));
        (**head).name = PStr<90>("first");
        user.clear();
        // Only a refused chart shows an alert, so an answer is queued for that case alone.
        if (c.accounts.empty()) user.alertButton(1);
        EXPECT_EQ(c.read(file, head), !c.accounts.empty()) << c.name;
        std::vector<std::string> names;
        // Checks and frees the chain in one pass. The next link is read before the handle is
        // disposed of, since it lies inside the record.
        while (head) {
            names.push_back((**head).name.utf8());
            EXPECT_EQ((**head).value, 0);
            COAHndl next = (**head).next;
            DisposeHandle(reinterpret_cast<Handle>(head));
            head = next;
        }
        // The entry put in beforehand must come first in each case, and stand alone when the chart
        // was refused.
        std::vector<std::string> expected{"first"};
        expected.insert(expected.end(), c.accounts.begin(), c.accounts.end());
        EXPECT_EQ(names, expected) << c.name;
    }
    // The chain readers fill memory only and do not write the saved chart.
    EXPECT_FALSE(exists("emp/Link Chart List"));
}

TEST_F(Charts, HandOffReplacesTheChartAndIsDeletedOnlyWhenRead) {
    SmallInt volume = 0;
    LongInt cleanup = 0;
    // Asks the system for its folder of temporary items, since the form of QBReadCOA that takes a
    // name looks for the hand-off there.
    ASSERT_EQ(FindFolder(kOnSystemDisk, kChewableItemsFolderType, kCreateFolder, &volume, &cleanup), noErr);
    const std::string folder = platform::PathOfDirID(cleanup);
    std::filesystem::create_directories(folder);
    {
        // The stream is a temporary and closes at the end of the statement, so the chart is
        // complete on disk before it is read.
        std::ofstream(folder + "/COA123456789", std::ios::binary) << QuickBooksChart("\r\n");
    }
    ASSERT_TRUE(QBReadCOA(Str255("COA123456789")));
    EXPECT_EQ(savedChart(), kQuickBooksAccounts);
    EXPECT_FALSE(std::filesystem::exists(folder + "/COA123456789"));

    // A hand-off without accounts: the chart stays, and so does the file.
    {
        std::ofstream(folder + "/COA987654321", std::ios::binary) << "!ACCNT\r\n";
    }
    user.alertButton(1);
    // The file is kept when the reading fails, so the chart it was meant to bring is not lost.
    EXPECT_FALSE(QBReadCOA(Str255("COA987654321")));
    EXPECT_EQ(savedChart(), kQuickBooksAccounts);
    EXPECT_TRUE(std::filesystem::exists(folder + "/COA987654321"));

    // A chart outside the hand-off folder is read but never deleted.
    writeFile("COA123456789", "h\nh\n!ACCNT\tNAME\nACCNT\tSavings\n");
    // It has the same name as the first hand-off, so it is the folder and not the name that
    // decides about deleting.
    FSSpec elsewhere{};
    ASSERT_EQ(FSMakeFSSpec(0, platform::DirIDOfPath(home()), Str255("COA123456789"), &elsewhere), noErr);
    ASSERT_TRUE(QUICKBOOKSLINK_QBREADCOA(elsewhere));
    EXPECT_EQ(savedChart(), std::vector<std::string>{"Savings"});
    EXPECT_TRUE(exists("COA123456789"));
}

// A Brovik chart: the company name in 'Cnme' 128, a heading line, then accounts.
void MakeBrovikChart(const std::string& folderPath, const char* company, const std::string& lines) {
    const LongInt dir = platform::DirIDOfPath(folderPath);
    ASSERT_EQ(HCreate(0, dir, Str255("Chart of Accounts"), FourCC("APRO"), FourCC("TEXT")), noErr);
    SmallInt ref = 0;
    ASSERT_EQ(HOpenDF(0, dir, Str255("Chart of Accounts"), fsRdWrPerm, &ref), noErr);
    LongInt count = LongInt(lines.size());
    ASSERT_EQ(FSWrite(ref, &count, lines.data()), noErr);
    ASSERT_EQ(FSClose(ref), noErr);
    if (!company) return;
    HCreateResFile(0, dir, Str255("Chart of Accounts"));
    const SmallInt res = HOpenResFile(0, dir, Str255("Chart of Accounts"), fsRdWrPerm);
    ASSERT_GT(res, 0);
    UseResFile(res);
    const Str255 name(company);
    // A Str255 starts with its length byte, so copying one byte more than the text gives the
    // stored form: "Acme Tools" takes 11 bytes.
    Handle h = NewHandle(Size(name.size() + 1));
    std::memcpy(*h, &name, name.size() + 1);
    AddResource(h, FourCC("Cnme"), 128, Str255());
    // Closing the file writes the added resource out and releases its handle, so neither is done
    // separately.
    CloseResFile(res);
}

TEST_F(Charts, BrovikChartOfAnotherCompanyIsReadOnlyWhenTheUserAgrees) {
    std::filesystem::create_directories(path("A"));
    std::filesystem::create_directories(path("B"));
    std::filesystem::create_directories(path("C"));
    MakeBrovikChart(path("A"), "Acme Tools", "Number\tName\n1000\tCash\n6100\tWages\n");
    MakeBrovikChart(path("B"), "Other Company", "Number\tName\n1010\tBank\n");
    MakeBrovikChart(path("C"), nullptr, "Number\tName\n1010\tBank\n");
    // The folder ids tell the readers which "Chart of Accounts" is meant, as all three files have
    // the same name.
    const LongInt a = platform::DirIDOfPath(path("A")), b = platform::DirIDOfPath(path("B")),
                  c = platform::DirIDOfPath(path("C"));

    ASSERT_TRUE(ReadBrovikList(list, nullptr, true, a));
    const std::vector<std::string> acme = {"1000\tCash", "6100\tWages"};
    EXPECT_EQ(rows(), acme);
    EXPECT_EQ(savedChart(), acme);
    EXPECT_EQ(QUICKBOOKSLINK_BROVIKCONAME.utf8(), "Acme Tools");

    // Item 1 of the question stops: list, chart and company name stay.
    user.waitAlert().screenshot(testsupport::ScreensFolder("links") + "/other-company.png").alertButton(1);
    // The company name now held is "Acme Tools", from the first reading, and the chart in B names
    // another company, so the question comes up.
    EXPECT_FALSE(ReadBrovikList(list, nullptr, true, b));
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_EQ(user.lastAlert()->alertID, 291);
    EXPECT_EQ(rows(), acme);
    EXPECT_EQ(savedChart(), acme);
    EXPECT_EQ(QUICKBOOKSLINK_BROVIKCONAME.utf8(), "Acme Tools");

    // A chart without its company name is refused with the message.
    user.clear();
    user.alertButton(1);
    EXPECT_FALSE(ReadBrovikList(list, nullptr, true, c));
    EXPECT_EQ(user.lastAlert()->alertID, 1045);
    EXPECT_NE(user.lastAlert()->texts.back().find("Brovik chart of accounts"), std::string::npos);

    // Item 2 reads it.
    user.clear();
    user.alertButton(2);
    ASSERT_TRUE(ReadBrovikList(list, nullptr, true, b));
    EXPECT_EQ(rows(), std::vector<std::string>{"1010\tBank"});
    EXPECT_EQ(savedChart(), std::vector<std::string>{"1010\tBank"});
    EXPECT_EQ(QUICKBOOKSLINK_BROVIKCONAME.utf8(), "Other Company");

    // The chain form stores the company name without asking.
    COAHndl head = nullptr;
    FSSpec chart{};
    ASSERT_EQ(FSMakeFSSpec(0, a, Str255("Chart of Accounts"), &chart), noErr);
    // The name held at this point is "Other Company", and no answer is queued: the chain form
    // replaces it without a question.
    ASSERT_TRUE(ReadBrovikListIntoMemory(chart, head));
    EXPECT_EQ(QUICKBOOKSLINK_BROVIKCONAME.utf8(), "Acme Tools");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ((**head).name.utf8(), "1000\tCash");
    // The caller owns the chain and frees it link by link, taking next out before its record goes.
    while (head) {
        COAHndl next = (**head).next;
        DisposeHandle(reinterpret_cast<Handle>(head));
        head = next;
    }
}

// A line here has an id before the number, and the id is dropped: "7\t1000\tCash" is shown as
// "1000\tCash". The accounts go to the list on screen, while the chart saved beforehand stays.
TEST_F(Charts, ZeruvuAccountingChartLeavesTheSavedListAlone) {
    std::filesystem::create_directories(path("Z"));
    MakeBrovikChart(path("Z"), "Acme Tools", "Id\tNumber\tName\n7\t1000\tCash\n8\t6100\tWages\n");
    links::WriteChartList({"Saved"});
    ASSERT_TRUE(BROVIKLINK_READZERUVUACCTLIST(list, nullptr, true, platform::DirIDOfPath(path("Z"))));
    EXPECT_EQ(rows(), (std::vector<std::string>{"1000\tCash", "6100\tWages"}));
    EXPECT_EQ(savedChart(), std::vector<std::string>{"Saved"});
}

TEST_F(Charts, SavedListMissingAsksForTheFile) {
    writeFile("chart.iif", QuickBooksChart("\n"));
    user.answerOpen(path("chart.iif"));
    // True asks for the saved list, but this scratch home has none, so the reader turns to the
    // open dialog and saves what it reads.
    ASSERT_TRUE(ReadQuickBooksList(list, nullptr, true));
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(savedChart(), kQuickBooksAccounts);
}

// A chart read whose accounts cannot be saved (a full disk, a failed write):
// the person is told which file was not written, the run's closing lines
// name it, and the accounts saved before stay.
TEST_F(Charts, AChartThatCannotBeSavedNamesTheFileNotWritten) {
    links::WriteChartList({"Saved"});
    writeFile("chart.iif", QuickBooksChart("\n"));
    user.answerOpen(path("chart.iif"));
    user.alertButton(1);
    // Set only after the test has written its own files, or one of those writes would be the one
    // to fail. Passing 0 turns the failure off again.
    platform::test::FailNthWrite(1);
    EXPECT_FALSE(ReadQuickBooksList(list, nullptr, false));
    platform::test::FailNthWrite(0);
    EXPECT_TRUE(user.finished());
    ASSERT_NE(user.lastAlert(), nullptr);
    std::string told;
    for (const std::string& t : user.lastAlert()->texts) told += t;
    EXPECT_NE(told.find("\"Link Chart List\" could not be written"), std::string::npos) << told;
    // The failed write must not harm the earlier file: the old account is still there in full.
    EXPECT_EQ(savedChart(), std::vector<std::string>{"Saved"});
    bool noted = false;
    for (const platform::UnwrittenFile& f : platform::FilesNotWritten())
        noted = noted || f.path.find("Link Chart List") != std::string::npos;
    EXPECT_TRUE(noted);
    // Saved at last: no longer among the files not written.
    user.answerOpen(path("chart.iif"));
    // A successful save also takes the file off the list of files not written, so the run's
    // closing lines no longer name it.
    ASSERT_TRUE(ReadQuickBooksList(list, nullptr, false));
    for (const platform::UnwrittenFile& f : platform::FilesNotWritten())
        EXPECT_EQ(f.path.find("Link Chart List"), std::string::npos) << f.path;
}

}  // namespace
