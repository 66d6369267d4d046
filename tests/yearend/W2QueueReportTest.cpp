// The W-2 queue report: every queued W-2 listed in a block that never
// breaks across pages, the box-12 and box-14 sums, and totals equal to the
// queue's in 64 bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Printing.h"
#include "tests/platform/PdfProbe.h"
#include "tests/support/Screens.h"
#include "tests/yearend/ReportsFixture.h"
#include "yearend/FormData.h"
#include "yearend/W2QueueReport.h"
#include "yearend/W3Summary.h"

namespace {

using namespace yearend;
using yearendtest::W2;

TEST(W2QueueTotals, SumsAndTotalsAreTheQueues) {
    const W2QData one = W2({{9, "1000.00"}, {17, "100.00"}, {37, "50.00"}, {39, ""}, {41, ""}, {16, "A 10.00\rB 2.50"}});
    EXPECT_EQ(W2Box12Sum(one), 15000);
    EXPECT_EQ(TotalText(W2Box12Sum(one)), "150.00");
    EXPECT_EQ(W2Box14Sum(one), 1250);
    const W2QData large = W2({{16, "D 25,000,000.00\rE 1.00"}});
    EXPECT_EQ(W2Box14Sum(large), int64_t(2500000100)) << "one form's box 14 past 21,474,836.47, whole";
    EXPECT_EQ(TotalText(W2Box14Sum(large)), "25,000,001.00");

    const std::vector<W2QData> queue(3, W2({{9, "21474836.47"}, {8, "12.34"}, {5, "123-45-6789"}, {17, "1.00"}}));
    const W2QueueTotals totals = W2QueueReportTotals(queue);
    EXPECT_EQ(totals[9], 3 * int64_t(2147483647));
    EXPECT_EQ(totals[8], 3 * 1234);
    EXPECT_EQ(totals[32], 300);
    EXPECT_EQ(totals[5], 0) << "the SSN is no amount";
}

class W2QueueReport : public yearendtest::SampleCompanyReports {
protected:
    // The text of the printed report, page by page.
    static std::vector<std::string> pages() {
        std::vector<std::string> out;
        const auto text = pdfprobe::Text(platform::LastPrintedPDF());
        if (!text) return out;
        std::stringstream in(*text);
        for (std::string page; std::getline(in, page, '\f');)
            if (!page.empty()) out.push_back(page);
        return out;
    }
};

TEST_F(W2QueueReport, ListsEveryQueuedW2WithoutSplittingABlockAndTotalsThem) {
    std::vector<W2QData> queue;
    for (int i = 1; i <= 40; ++i) {
        const std::string n = std::to_string(100 + i);
        queue.push_back(W2({{18, "First" + n}, {34, "Last" + n}, {35, "1 Main St\rApt " + n + "\rSpringfield"},
                            {5, "999-00-0" + n}, {9, "1000.00"}, {8, "100.00"}, {17, "100.00"}, {37, "50.00"},
                            {16, "A 10.00"}}));
    }
    queue.push_back(W2({{18, "Big"}, {34, "Earner"}, {5, "999-99-9999"}, {9, "21474836.47"}}));
    queueW2s(queue);
    W2REPORTUTILS_W2QUEUEREPORT();
    ASSERT_FALSE(platform::LastPrintedPDF().empty());
    const std::vector<std::string> text = pages();
    if (text.empty()) GTEST_SKIP() << "pdftotext is not installed";
    ASSERT_GE(text.size(), 2u);
    for (int i = 1; i <= 40; ++i) {
        const std::string n = std::to_string(100 + i);
        int found = 0;
        for (const std::string& page : text) {
            const bool name = page.find("First" + n + " Last" + n) != std::string::npos;
            const bool ssn = page.find("999-00-0" + n) != std::string::npos;
            const bool address = page.find("Apt " + n) != std::string::npos;
            EXPECT_EQ(name, ssn) << "block " << n << " split across pages";
            EXPECT_EQ(name, address) << "block " << n << " split across pages";
            found += name;
        }
        EXPECT_EQ(found, 1) << n;
    }
    for (const std::string& page : text) EXPECT_NE(page.find("FICA Wages"), std::string::npos) << "page header";
    const std::string& last = text.back();
    EXPECT_NE(last.find("TOTALS:"), std::string::npos);
    EXPECT_NE(last.find("21,514,836.47"), std::string::npos) << "gross: 40,000.00 + 21,474,836.47";
    EXPECT_NE(last.find("6,000.00"), std::string::npos) << "box 12: 40 x 150.00";
    EXPECT_NE(last.find("400.00"), std::string::npos) << "box 14: 40 x 10.00";
    EXPECT_NE(text.front().find("150.00"), std::string::npos) << "box 12 of one W-2";
    int exitCode = 0;
    pdfprobe::Run({"pdftoppm", "-r", "80", "-png", "-f", "1", "-singlefile", platform::LastPrintedPDF(),
                   testsupport::ScreensFolder("yearend") + "/w2-queue-report"},
                  &exitCode);
}

TEST_F(W2QueueReport, AnEmptyQueuePrintsZeroTotalsAndACancelPrintsNothing) {
    W2REPORTUTILS_W2QUEUEREPORT();
    const std::vector<std::string> text = pages();
    if (!text.empty()) {
        ASSERT_EQ(text.size(), 1u);
        EXPECT_NE(text[0].find("TOTALS:"), std::string::npos);
        EXPECT_NE(text[0].find("0.00"), std::string::npos);
    }
    const std::string before = platform::LastPrintedPDF();
    acceptPrint = false;
    queueW2s({W2({{18, "Ann"}, {9, "1.00"}})});
    W2REPORTUTILS_W2QUEUEREPORT();
    EXPECT_EQ(platform::LastPrintedPDF(), before);
}

}  // namespace
