// The QIF and Big Business export of the older set-up: the sample company's
// pay run through downloaded links, read back by an independent QIF reader
// (the Finance::QIF module of Perl) and by a small reader of the Big
// Business lines; every paycheck's splits add up to its amount.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/NewPrefsStorage.h"
#include "links/ExportUpdateUtils.h"
#include "links/OlderQIFExport.h"
#include "platform/Memory.h"
#include "tests/links/QIFReader.h"
#include "tests/links/ZarbJournalFixture.h"

namespace {

using qifreader::ReadBack;

void Download(Byte kind, SmallInt index, const char* first, const char* second) {
    auto h = reinterpret_cast<AltQIFInMemHndl>(NewHandleClear(sizeof(AltQIFInMemRec)));
    (**h).AccountName = PStr<32>(first);
    (**h).CategoryName = PStr<32>(second);
    (**h).VariableKind = kind;
    (**h).VariableIndex = index;
    (**h).next = nullptr;
    AltQIFInMemHndl* p = &EXPORTUPDATEUTILS_FIRSTLINKMATCH;
    while (*p) p = &(***p).next;
    *p = h;
}

class OlderQIFExport : public journaltest::PostedPayRun {
protected:
    void SetUp() override {
        PostedPayRun::SetUp();
        if (HasFatalFailure()) return;
        EXPORTUPDATEUTILS_KILLLINKS();
        savedLinkTo = NEWPREFS_LINKTO;
        NEWPREFS_LINKTO = 2;
        EXPORTUPDATEUTILS_OVERRIDEDATE = false;
        list.vRefNum = kVolumeRefNum;
        list.parID = GLOBALVARIABLES_ALTVREFS[1];
        list.name = Str63(kMasterListName);
        path = payrollFile("December Export.QIF");
    }
    void TearDown() override {
        EXPORTUPDATEUTILS_KILLLINKS();
        NEWPREFS_LINKTO = savedLinkTo;
        PostedPayRun::TearDown();
    }
    bool exportIt(bool alertAfter = false) {
        user.answerSave(path);
        if (alertAfter) user.alertButton(1);
        return EXPORTUPDATEUTILS_EXPORTIT(list, GLOBALVARIABLES_TODAYSDATE, true, false, false);
    }
    std::vector<ReadBack> readBack() {
        const auto all = qifreader::Read(path);
        if (!all) readerMissing = true;
        return all.value_or(std::vector<ReadBack>{});
    }
    // The day's checks read back balanced, one per posted check, with their net.
    void expectBalanced(const std::vector<ReadBack>& all) {
        const auto checks = daysChecks();
        ASSERT_EQ(all.size(), checks.size());
        for (std::size_t i = 0; i < all.size(); ++i) {
            SCOPED_TRACE(checks[i].first);
            EXPECT_EQ(all[i].date, "12/11/2026");
            EXPECT_GT(all[i].splits, 0);
            EXPECT_EQ(all[i].splitSum, all[i].total);
            EXPECT_EQ(journaltest::Cents(all[i].total), -expectedSides(checks[i].second)["1000"].second);
        }
    }

    FSSpec list{};
    std::string path;
    SmallInt savedLinkTo = 0;
    bool readerMissing = false;
};

TEST_F(OlderQIFExport, LinesWithoutLinksGoOutUnderTheirTitles) {
    ASSERT_TRUE(exportIt());
    EXPECT_EQ(journaltest::Bytes(path).rfind("!Type:Bank\r\n", 0), 0u);
    const auto all = readBack();
    if (readerMissing) GTEST_SKIP() << qifreader::kReaderMissing;
    expectBalanced(all);
    for (const ReadBack& r : all) EXPECT_NE(r.accounts.find("Regular pay"), std::string::npos) << r.accounts;
}

TEST_F(OlderQIFExport, GrossAndNetLinksAndTwoNameLinksStillBalance) {
    Download(99, -2, "Payroll Wages", "<NA>");
    Download(99, -3, "[Checking]", "<NA>");
    for (SmallInt i = 0; i < 20; ++i) Download(ytdDeduction, i, "[Withholding]", "Payroll Taxes");
    ASSERT_TRUE(exportIt());
    const auto all = readBack();
    if (readerMissing) GTEST_SKIP() << qifreader::kReaderMissing;
    expectBalanced(all);
    for (const ReadBack& r : all) {
        // The gross on its account, the deductions on the first name of their link; the bank gives no split.
        EXPECT_EQ(r.accounts.rfind("Payroll Wages", 0), 0u) << r.accounts;
        EXPECT_EQ(r.accounts.find("Checking"), std::string::npos) << r.accounts;
        EXPECT_EQ(r.accounts.find("Payroll Taxes"), std::string::npos) << r.accounts;
        std::istringstream names(r.accounts);
        for (std::string name; std::getline(names, name, ';');)
            EXPECT_TRUE(name == "Payroll Wages" || name == "[Withholding]") << r.accounts;
    }
}

TEST_F(OlderQIFExport, APaycheckThatDoesNotBalanceLeavesNoFile) {
    // Regular pay linked to nothing on either side: its amount finds no split.
    Download(ytdGeneral, ytdCodeRegular, "<NA>", "<NA>");
    EXPECT_FALSE(exportIt(true));
    EXPECT_NE(lastAlertText().find("does not balance"), std::string::npos) << lastAlertText();
    EXPECT_FALSE(std::filesystem::exists(path));
    // Cancelled: nothing either.
    user.clear();
    user.cancelSave();
    EXPECT_FALSE(EXPORTUPDATEUTILS_EXPORTIT(list, GLOBALVARIABLES_TODAYSDATE, true, false, false));
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The lines of a file split at CR LF, each split at TABs.
std::vector<std::vector<std::string>> TabLines(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        std::vector<std::string> f(1);
        for (std::size_t i = at; i < end; ++i) {
            if (text[i] == '\t')
                f.emplace_back();
            else
                f.back() += text[i];
        }
        lines.push_back(f);
        at = end + 2;
    }
    return lines;
}

TEST_F(OlderQIFExport, BigBusinessWritesOneLinePerPaycheck) {
    NEWPREFS_LINKTO = 10;
    path = payrollFile("December Export.BB");
    ASSERT_TRUE(exportIt());
    const std::string text = journaltest::Bytes(path);
    ASSERT_EQ(text.rfind("!Type:Bank\r\n", 0), 0u);
    // Every line ends with CR LF, the last one too.
    ASSERT_GE(text.size(), 14u);
    ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
    const auto lines = TabLines(text.substr(12));
    const auto checks = daysChecks();
    ASSERT_EQ(lines.size(), checks.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& f = lines[i];
        // number, date, name, memo, net, then account and amount pairs, then an empty last field.
        ASSERT_GE(f.size(), 8u);
        EXPECT_EQ(f.size() % 2, 0u);
        EXPECT_EQ(f[0], std::to_string(checks[i].second.index.checkNumber));
        EXPECT_EQ(f[1], "12/11/2026");
        EXPECT_EQ(f.back(), "");
        const LongInt net = journaltest::Cents(f[4]);
        EXPECT_EQ(net, expectedSides(checks[i].second)["1000"].second);
        LongInt sum = 0;
        for (std::size_t k = 5; k + 1 < f.size(); k += 2) sum += journaltest::Cents(f[k + 1]);
        EXPECT_EQ(sum, -net) << checks[i].first;
    }
}

}  // namespace

namespace {


TEST_F(OlderQIFExport, TheFixedIIFFormWritesBalancedTransactionsWithoutAsking) {
    NEWPREFS_LINKTO = 99;
    Download(99, -2, "Payroll Wages", "<NA>");
    Download(99, -3, "Checking at First Bank", "<NA>");
    for (SmallInt i = 0; i < 20; ++i) Download(ytdDeduction, i, "Payroll Liabilities", "<NA>");
    path = payrollFile("Payroll Post.IIF");
    // No save dialog: the script answers nothing.
    ASSERT_TRUE(EXPORTUPDATEUTILS_EXPORTIT(list, GLOBALVARIABLES_TODAYSDATE, true, false, true));
    EXPECT_TRUE(user.finished());
    const auto lines = TabLines(journaltest::Bytes(path));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0][0], "!TRNS");
    EXPECT_EQ(lines[1][0], "!SPL");
    EXPECT_EQ(lines[2], (std::vector<std::string>{"!ENDTRNS", ""}));
    const auto checks = daysChecks();
    std::size_t transactions = 0, i = 3;
    while (i < lines.size()) {
        ASSERT_LT(transactions, checks.size());
        const auto& check = checks[transactions].second;
        SCOPED_TRACE(checks[transactions].first);
        const auto& trns = lines[i];
        ASSERT_EQ(trns.size(), 13u);
        EXPECT_EQ(trns[0], "TRNS");
        EXPECT_EQ(trns[1], "CHECK");
        EXPECT_EQ(trns[2], "12/11/2026");
        EXPECT_EQ(trns[3], "Checking at First Bank");
        EXPECT_EQ(journaltest::Cents(trns[5]), -expectedSides(check)["1000"].second);
        EXPECT_EQ(trns[6], std::to_string(check.index.checkNumber));
        LongInt sum = journaltest::Cents(trns[5]);
        bool wages = false;
        for (++i; i < lines.size() && lines[i][0] == "SPL"; ++i) {
            ASSERT_EQ(lines[i].size(), 11u);
            EXPECT_TRUE(lines[i][3] == "Payroll Wages" || lines[i][3] == "Payroll Liabilities") << lines[i][3];
            if (lines[i][3] == "Payroll Wages") {
                wages = true;
                EXPECT_GT(journaltest::Cents(lines[i][5]), 0);
            }
            sum += journaltest::Cents(lines[i][5]);
        }
        EXPECT_TRUE(wages);
        EXPECT_EQ(sum, 0);
        ASSERT_LT(i, lines.size());
        EXPECT_EQ(lines[i], (std::vector<std::string>{"ENDTRNS", ""}));
        ++i;
        ++transactions;
    }
    EXPECT_EQ(transactions, checks.size());
}

TEST_F(OlderQIFExport, TheUnformattedListingHasOneBlockPerPaycheck) {
    path = payrollFile("Payroll Post");
    ASSERT_TRUE(EXPORTUPDATEUTILS_EXPORTIT(list, GLOBALVARIABLES_TODAYSDATE, false, true, false));
    const std::string text = journaltest::Bytes(path);
    EXPECT_EQ(text.find("!Type"), std::string::npos);
    const auto lines = TabLines(text);
    const auto checks = daysChecks();
    std::size_t blocks = 0, i = 0;
    while (i < lines.size()) {
        ASSERT_LT(blocks, checks.size());
        const auto& check = checks[blocks].second;
        SCOPED_TRACE(checks[blocks].first);
        ASSERT_LT(i + 7, lines.size());
        EXPECT_EQ(lines[i][0], "Date:");
        EXPECT_EQ(lines[i + 1], (std::vector<std::string>{"Check #:", std::to_string(check.index.checkNumber)}));
        ASSERT_EQ(lines[i + 2].size(), 2u);
        EXPECT_EQ(lines[i + 2][0], "Amount:");
        const LongInt net = journaltest::Cents(lines[i + 2][1]);
        EXPECT_EQ(net, expectedSides(check)["1000"].second);
        EXPECT_EQ(lines[i + 3][0], "Name:");
        for (std::size_t k = 4; k < 7; ++k) EXPECT_EQ(lines[i + k][0], "");  // street, city line, number
        LongInt sum = 0;
        for (i += 7; i < lines.size() && lines[i][0] != "----------------"; ++i) {
            ASSERT_EQ(lines[i].size(), 2u);
            sum += journaltest::Cents(lines[i][1]);
        }
        EXPECT_EQ(sum, -net);
        ASSERT_LT(i + 1, lines.size());
        EXPECT_EQ(lines[i + 1], std::vector<std::string>{""});
        i += 2;
        ++blocks;
    }
    EXPECT_EQ(blocks, checks.size());
}

}  // namespace
