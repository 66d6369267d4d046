// The rows of a check's stub, whichever way the check is printed: from the
// Process Payroll tab, as a deposit's advice, from the payroll queue (Print
// All) and again from the pay history. James Carter of the sample company is
// past the Social Security wage base: his check withholds none, and the
// stub still shows the Social Security withheld earlier in the year, so that
// its rows add up to the year's totals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <new>
#include <regex>
#include <string>
#include <vector>

#include "company/NewTypes.h"
#include "items/BitChecker.h"
#include "ledgers/ACHSupport.h"
#include "ledgers/NewEditYTD.h"
#include "payrun/PrintQueueUnit.h"
#include "payrun/QueueUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Printing.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/platform/PdfProbe.h"

namespace {

constexpr const char* kCarter = "Carter, James";

// One printed word and its box (points).
struct Word {
    std::string text;
    double left, top, right;
};

// The words of each page of a printed PDF (pdftotext -bbox); nullopt when
// pdftotext is not installed.
std::optional<std::vector<std::vector<Word>>> PagesOf(const std::string& pdf) {
    int exitCode = 0;
    const auto html = pdfprobe::Run({"pdftotext", "-bbox", pdf, "-"}, &exitCode);
    if (!html || exitCode != 0) return std::nullopt;
    std::vector<std::vector<Word>> pages;
    static const std::regex page("<page "), word(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>");
    std::size_t at = 0;
    for (std::string::size_type p = html->find("<page "); p != std::string::npos; p = html->find("<page ", p + 1)) {
        at = p;
        const std::string::size_type end = html->find("</page>", at);
        const std::string body = html->substr(at, end == std::string::npos ? std::string::npos : end - at);
        std::vector<Word>& words = pages.emplace_back();
        for (std::sregex_iterator m(body.begin(), body.end(), word), none; m != none; ++m) {
            std::string text = (*m)[4];
            for (auto [entity, plain] : {std::pair{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}})
                for (std::size_t e; (e = text.find(entity)) != std::string::npos;)
                    text.replace(e, std::string(entity).size(), plain);
            words.push_back({text, std::stod((*m)[1]), std::stod((*m)[2]), std::stod((*m)[3])});
        }
    }
    return pages;
}

// A stub as printed: its rows from the column headers ("Description") to
// those of the net pay and the deductions' totals, each row's words left to
// right; and its two
// year-to-date columns, each the amounts whose right edge is that of its
// "YTD" header, top to bottom.
struct PrintedStub {
    std::vector<std::string> rows;
    std::vector<std::string> incomeYTD, deductionYTD;
};

int64_t Cents(const std::string& money) {
    std::string digits;
    for (char ch : money)
        if (ch != ',' && ch != '.') digits += ch;
    return std::stoll(digits);
}

// The stubs of the pages (the first stub of each page, where a form has two).
std::vector<PrintedStub> StubsOf(const std::vector<std::vector<Word>>& pages) {
    std::vector<PrintedStub> stubs;
    for (const std::vector<Word>& words : pages) {
        // The rows: words on one baseline (their tops within a point).
        std::map<int, std::vector<Word>> rows;
        for (const Word& w : words) rows[int(w.top + 0.5)].push_back(w);
        auto header = std::find_if(rows.begin(), rows.end(), [](const auto& r) {
            return std::any_of(r.second.begin(), r.second.end(), [](const Word& w) { return w.text == "Description"; });
        });
        if (header == rows.end()) continue;
        std::vector<double> ytdEdges;
        for (const Word& w : header->second)
            if (w.text == "YTD") ytdEdges.push_back(w.right);
        std::sort(ytdEdges.begin(), ytdEdges.end());
        if (ytdEdges.size() != 2) continue;
        PrintedStub stub;
        static const std::regex money("-?[0-9,]+\\.[0-9][0-9]");
        for (auto r = header; r != rows.end(); ++r) {
            std::vector<Word> row = r->second;
            std::sort(row.begin(), row.end(), [](const Word& a, const Word& b) { return a.left < b.left; });
            std::string text;
            for (const Word& w : row) text += (text.empty() ? "" : " ") + w.text;
            stub.rows.push_back(text);
            if (r != header)
                for (const Word& w : row) {
                    if (!std::regex_match(w.text, money)) continue;
                    if (std::abs(w.right - ytdEdges[0]) < 1.0) stub.incomeYTD.push_back(w.text);
                    if (std::abs(w.right - ytdEdges[1]) < 1.0) stub.deductionYTD.push_back(w.text);
                }
            // The stub ends with the incomes' net pay and the deductions' totals.
            if (std::count_if(stub.rows.begin(), stub.rows.end(), [](const std::string& t) {
                    return t.find("Net Pay") != std::string::npos || t.find("Totals") != std::string::npos;
                }) >= 2 || (text.find("Net Pay") != std::string::npos && text.find("Totals") != std::string::npos))
                break;
        }
        stubs.push_back(std::move(stub));
    }
    return stubs;
}

class StubRows : public payruntest::SampleCompany {
protected:
    static LongInt employees() { return GLOBALVARIABLES_ALTVREFS[1]; }

    // Carter's deduction item whose type word passes the test.
    static RecInMemHndl item(bool (*is)(LongInt)) {
        for (RecInMemHndl h = GLOBALVARIABLES_FIRSTWITHHOLDING; h; h = (**h).next)
            if (is((**h).rec.typeWord)) return h;
        return nullptr;
    }
    // A check of `wages` posted in Carter's pay history on date, its Social
    // Security and Medicare withheld at their rates (Social Security up to
    // what the year's base leaves).
    void postEarlierCheck(LongWord date, LongInt wages, LongInt socialSecurity) {
        openEmployeeFile(kCarter);
        ASSERT_FALSE(HasFatalFailure());
        const RecInMemHndl ss = item(BITCHECKER_DEDISSS), medicare = item(BITCHECKER_DEDISMEDICARE);
        ASSERT_NE(ss, nullptr);
        ASSERT_NE(medicare, nullptr);
        YTDRecord regular{};
        regular.kind = ytdGeneral;
        regular.item = ytdCodeRegular;
        regular.amount = wages;
        std::vector<YTDRecord> rows = {regular};
        for (const auto& [tax, amount] : {std::pair{ss, socialSecurity}, {medicare, LongInt(int64_t(wages) * 145 / 10000)}}) {
            YTDRecord row{};
            row.kind = ytdDeduction;
            row.item = (**tax).rec.itemIndex;
            row.amount = amount;
            row.rate = wages;
            row.typeWord = (**tax).rec.typeWord;
            rows.push_back(row);
        }
        DISKUTILS_NEWCLOSEFILE();
        YTDIndexRec index{};
        index.postingDate = index.otherDate = date;
        index.checkNumber = 900;
        SmallInt id = 0;
        ASSERT_EQ(setprintunit::AppendPostedCheck(Str255(kCarter), employees(), rows, index, id), noErr);
    }
    // The stub of the last printed document.
    static std::optional<PrintedStub> lastStub() {
        const auto pages = PagesOf(platform::LastPrintedPDF());
        if (!pages) return std::nullopt;
        const std::vector<PrintedStub> stubs = StubsOf(*pages);
        if (stubs.size() != 1) return PrintedStub{};
        return stubs.front();
    }
    static bool printNow(bool keepNumber) {
        PMPrintSettings settings = nullptr;
        const bool done = SETPRINTUNIT_STUFFTEMPREC(keepNumber, false, settings);
        if (settings) PMRelease(settings);
        return done;
    }
};

// The same check printed by each path prints the same rows: the Process
// Payroll tab (Print Check), the payroll queue's Print All (another
// employee's items loaded meanwhile), the pay history's reprint, and the
// check as a deposit's advice. Among them the Social Security row: 0.00 on
// this check, 11,439.00 for the year.
TEST_F(StubRows, EveryPrintPathPrintsTheSameRows) {
    postEarlierCheck(LongWord(platform::MacSeconds(2026, 6, 5, 1, 1, 1)), 18450000, 1143900);
    ASSERT_FALSE(HasFatalFailure());
    std::map<std::string, std::vector<std::string>> printed;
    const auto keep = [&](const char* path) {
        const auto stub = lastStub();
        if (!stub) GTEST_SKIP() << "pdftotext is not installed";
        printed[path] = stub->rows;
        platform::ResetPrintingForTesting();
        platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return true; });
    };

    // Print Check on the tab (printed, not posted: the books stay as they are).
    open(kCarter);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(printNow(true));
    keep("Print Check");

    // Queued (calculated again: printing counted it in his totals), and
    // printed by Print All while Maria Lopez's items are loaded.
    open(kCarter);
    ASSERT_TRUE(QUEUEUTILS_ADDTOQUEUE());
    open("Lopez, Maria");
    user.clear();
    user.clickItem(1);  // the print options
    user.clickItem(2);  // the summary's destination
    user.clickItem(3);  // the printed checks: neither recorded nor reprinted
    PRINTQUEUEUNIT_PRINTQUEUE(false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    keep("Print All");
    ASSERT_TRUE(history(kCarter).size() == 1u) << "only the earlier check is posted";

    // A deposit's advice.
    writeDirectDepositSettings();
    GLOBALVARIABLES_G_SCRIPTINGON = true;  // the transmit file's dates are not asked
    ACHSUPPORT_ACHINITIALIZE();
    open(kCarter);
    employee().flags |= LongInt(1) << efDirectDeposit;
    ACHEmployeeRec& account = **TypedHandle<ACHEmployeeRec>(GLOBALVARIABLES_G_EMPLOYEEACHDATA);
    account.routing = PStr<15>("021000021");
    account.account = PStr<20>("1234-5678");
    account.flags = LongInt(1) << achEmpPrenoted;
    GLOBALVARIABLES_G_DDCHECKFORM = PStr<32>(Str255(defaults().fileNames[kFileCheckForm]));
    user.clear();
    ASSERT_TRUE(printNow(false));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_EQ(history(kCarter).size(), 2u) << "the deposit is posted";
    keep("deposit advice");

    // Reprinted from the pay history, as the Pay History tab shows it.
    const setprintunit::PostedCheck posted = history(kCarter).back();
    GLOBALVARIABLES_TODAYSDATE2 = posted.index.postingDate;
    GLOBALVARIABLES_TODAYSDATE = posted.index.otherDate;
    Handle tab = NewHandleClear(sizeof(VOVudDLogRec));
    ASSERT_NE(tab, nullptr);
    new (*tab) VOVudDLogRec();
    GLOBALVARIABLES_EZDATAHANDLE = tab;
    TheTabData().title = Str255(kCarter);
    user.clear();
    user.clickItem(1);  // the form chosen (the current one)
    NEWEDITYTD_HANDLEREPRINT();
    GLOBALVARIABLES_EZDATAHANDLE = nullptr;
    reinterpret_cast<VOVudDLogRec*>(*tab)->~VOVudDLogRec();
    DisposeHandle(tab);
    keep("reprint");

    const std::vector<std::string>& expected = printed["Print Check"];
    const bool socialSecurity = std::any_of(expected.begin(), expected.end(), [](const std::string& row) {
        return row.find("Social Security 0.00 11,439.00") != std::string::npos;
    });
    EXPECT_TRUE(socialSecurity) << ::testing::PrintToString(expected);
    for (const auto& [path, rows] : printed) EXPECT_EQ(rows, expected) << path;
}

// Two pay runs of James Carter at 10,000.00 a check, printed by Print All
// and recorded, his year having reached 180,000.00 in June: the first check
// takes him past the Social Security wage base, the second withholds none.
// On every stub the rows add up to the year's totals: the incomes' to the
// year's gross pay, the deductions' to their year's total (gross less net).
TEST_F(StubRows, PrintAllStubsAddUpToTheYearsTotalsPastTheWageBase) {
    postEarlierCheck(LongWord(platform::MacSeconds(2026, 6, 5, 1, 1, 1)), 18000000, 1116000);
    ASSERT_FALSE(HasFatalFailure());
    setSalary(kCarter, 260000.0, kPayBiweekly);
    for (int day : {4, 11}) {
        SCOPED_TRACE(day);
        GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = LongWord(platform::MacSeconds(2026, 12, day, 1, 1, 1));
        platform::ResetPrintingForTesting();
        platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return true; });
        queueChecks(std::vector<const char*>{kCarter});
        ASSERT_FALSE(HasFatalFailure());
        user.clear();
        user.clickItem(1).clickItem(2).clickItem(1);  // options, summary, Record
        PRINTQUEUEUNIT_PRINTQUEUE(false);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        const auto stub = lastStub();
        if (!stub) GTEST_SKIP() << "pdftotext is not installed";
        ASSERT_GE(stub->incomeYTD.size(), 3u) << ::testing::PrintToString(stub->rows);
        ASSERT_GE(stub->deductionYTD.size(), 2u) << ::testing::PrintToString(stub->rows);
        int64_t incomes = 0, deductions = 0;
        for (std::size_t i = 0; i + 2 < stub->incomeYTD.size(); ++i) incomes += Cents(stub->incomeYTD[i]);
        for (std::size_t i = 0; i + 1 < stub->deductionYTD.size(); ++i) deductions += Cents(stub->deductionYTD[i]);
        const int64_t gross = Cents(stub->incomeYTD[stub->incomeYTD.size() - 2]);
        const int64_t net = Cents(stub->incomeYTD.back());
        EXPECT_EQ(incomes, gross) << ::testing::PrintToString(stub->rows);
        EXPECT_EQ(deductions, Cents(stub->deductionYTD.back())) << ::testing::PrintToString(stub->rows);
        EXPECT_EQ(deductions, gross - net) << ::testing::PrintToString(stub->rows);
        EXPECT_TRUE(std::any_of(stub->rows.begin(), stub->rows.end(),
                                [](const std::string& row) { return row.find("Social Security") != std::string::npos; }))
            << ::testing::PrintToString(stub->rows);
    }
    EXPECT_EQ(history(kCarter).size(), 3u);
}

}  // namespace
