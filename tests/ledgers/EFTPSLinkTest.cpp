// The tax-deposit hand-off: the payment pass file and the start of the forms
// program from the Liabilities tab.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ledgers/EFTPSLink.h"
#include "platform/Launch.h"
#include "platform/Platform.h"
#include "tests/ledgers/LiabilityTabFixture.h"
#include "yearend/ExchangeFile.h"

namespace {

using namespace liabilitytest;

// Installed as the launch hook, so a start of the forms program reports success and the tests read
// what was asked for from platform::Launches().
OSStatus StartsFine(const std::vector<std::string>&) { return noErr; }

// Deduction bits: federal 0, Social Security 1, Medicare 2, disability 7.
// Employer bits: FUTA 0, Social Security 1.
constexpr LongInt kFederal = 1 << 0, kSS = 1 << 1, kMedicare = 1 << 2, kDisability = 1 << 7, kFuta = 1 << 0;

// Empty parts between separators are kept, but an empty last part is dropped: "a,,b," split at the
// comma gives "a", "" and "b". Callers that count fields must allow for this.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == sep) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// The lines after CMP (FRC and CB lines), fields joined with "|".
std::vector<std::string> DepositLines(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& line : Split(text, '\r')) {
        // rfind with position 0 can match only at the start of the line, so this is a prefix test.
        // The tab in it keeps out a longer tag that merely begins with FRC.
        if (line.rfind("FRC\t", 0) != 0) continue;
        std::string joined = line;
        for (char& c : joined)
            if (c == '\t') c = '|';
        out.push_back(joined);
    }
    return out;
}

class EFTPSLink : public LiabilityTab {
protected:
    LongInt folder = 0;
    void SetUp() override {
        LiabilityTab::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before the rest relies on the window.
        if (HasFatalFailure()) return;
        ASSERT_EQ(yearend::ExchangeFolder(folder), noErr);
        // The hand-off test expects this same path as the first launch argument. TearDown unsets
        // it so that it does not leak into other tests.
        setenv("PAYROLL_APP_RFrt", "/opt/forms/program", 1);
        platform::ResetLaunchForTesting();
        platform::SetLaunchHookForTesting(&StartsFine);
    }
    void TearDown() override {
        unsetenv("PAYROLL_APP_RFrt");
        platform::ResetLaunchForTesting();
        LiabilityTab::TearDown();
    }
    std::string passPath() const { return platform::PathOfDirID(folder) + "/8109-V Form.ouf"; }
    // Binary mode keeps the carriage returns that DepositLines splits on. A missing file reads as
    // an empty string, so absence is tested with passFileExists instead.
    std::string passFile() const {
        std::ifstream in(passPath(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool passFileExists() const { return std::ifstream(passPath()).good(); }
    // The tab's check filled from the 941 payment for December 2026.
    void fill941() {
        // Picks the first list row and December's date range, then lets the payment button fill
        // the check. The closing assertion on the payee proves that a payment was really found. An
        // assertion here leaves only this helper, so each caller checks HasFatalFailure again.
        openTab();
        ASSERT_FALSE(HasFatalFailure());
        selectRow(0);
        choose(kLiabListPopup, 1);
        choose(kLiabPeriodPopup, kPeriodRange);
        setField(1, "12/1/26");
        setField(2, "12/31/26");
        hit(kLiabUsePayment);
        setField(3, "12/15/26");
        ASSERT_EQ(field(5), "Internal Revenue");
    }
};

TEST_F(EFTPSLink, FormLineAndLabelsFollowTheDepositLines) {
    struct Case {
        const char* name;
        bool isState;
        // Parallel lists, one entry per breakout row, with amounts in cents. The kind decides how
        // the word's bits are read: bit 0 is federal withholding under kind 2 but FUTA under kind
        // 3. A zero amount gives no line, as the Medicare row of the first case shows.
        std::vector<LongInt> amounts, kinds, words;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"941 deposit",
         false,
         {50000, 12000, 0, 3000},
         {2, 2, 2, 3},
         {kFederal, kSS, kMedicare, kSS},
         {"FRC|Federal Withheld|500.00", "FRC|SS Withheld|120.00", "FRC|SS Match|30.00", "FRC|CB_941|1"}},
        {"withholding alone is still a 941 deposit", false, {50000}, {2}, {kFederal},
         {"FRC|Federal Withheld|500.00", "FRC|CB_941|1"}},
        {"FUTA alone is the 940 deposit", false, {0, 4200}, {0, 3}, {0, kFuta},
         {"FRC|FUTA Withheld|42.00", "FRC|CB_940|1"}},
        {"FUTA with withholding is a 941 deposit", false, {4200, 100}, {3, 2}, {kFuta, kFederal},
         {"FRC|FUTA Withheld|42.00", "FRC|Federal Withheld|1.00", "FRC|CB_941|1"}},
        {"advance credit, negative, thousands", false, {-1234, 123456}, {1, 2}, {0, kMedicare},
         {"FRC|Advance EIC|-12.34", "FRC|Medi Withheld|1,234.56", "FRC|CB_941|1"}},
        {"state deposit has no form line", true, {800, 250}, {2, 2}, {kFederal, kDisability},
         {"FRC|State Withheld|8.00", "FRC|SDI Tax|2.50"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EFTPSPassRec pass;
        for (std::size_t i = 0; i < c.amounts.size(); ++i) {
            pass.amounts[i] = c.amounts[i];
            pass.kinds[i] = c.kinds[i];
            pass.typeWords[i] = c.words[i];
        }
        // The form is judged from the filled rows, so this must follow the loop. FUTA alone gives
        // CB_940, FUTA beside withholding gives CB_941, and a state deposit gets no CB line.
        pass.formKind = eftpslink::FormKind(pass, c.isState);
        EXPECT_EQ(DepositLines(eftpslink::PassFileText(pass, c.isState)), c.lines);
    }
}

TEST_F(EFTPSLink, CompanyFieldsAreEscapedAndKeepTheirPlaces) {
    // The current company is changed in place through its handle, so the pass text built below
    // picks up the new name.
    NewCompRec& company = *reinterpret_cast<NewCompRec*>(*GLOBALVARIABLES_CURRENTCOMPANY);
    // The name holds a real tab, which would shift every later field if written as it is, and byte
    // 8E, which is an accented e in Mac Roman.
    company.name = PStr<50>(Str255::fromBytes(std::string("Tab\tand Caf\x8E")));
    EFTPSPassRec pass;
    const std::vector<std::string> lines = Split(eftpslink::PassFileText(pass, false), '\r');
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 9), "VER\t2.64\t");
    EXPECT_EQ(lines[1].substr(0, 4), "DAT\t");
    // The added tab makes up for Split dropping an empty last field: "a" and a tab gives one part,
    // while "a" and two tabs gives two. The count of 30 therefore holds even if the last field is
    // blank.
    const std::vector<std::string> cmp = Split(lines[2] + "\t", '\t');
    ASSERT_EQ(cmp.size(), 30u);
    EXPECT_EQ(cmp[1], "Tab\\tand Cafe");  // the letter with a mark spelt without it, never dropped
    EXPECT_EQ(cmp[20], std::string(company.ein.bytes()));
    EXPECT_EQ(cmp[21], "000-0000");
    EXPECT_EQ(cmp[28], "0");
    EXPECT_EQ(cmp[29], "7000.00");
}

// In the month cases the month is the code less 5, and the quarter follows from it: code 9 gives
// month 4 and so quarter 2. Code 3 gives quarter 2 with the month left at 0.
TEST_F(EFTPSLink, PeriodCodesSetTheReportPeriod) {
    const struct {
        SmallInt period;
        DateMode mode;
        SmallInt quarter, month;
    } cases[] = {{1, DateMode::YTD, 0, 0},     {3, DateMode::Quarter, 2, 0}, {9, DateMode::Month, 2, 4},
                 {17, DateMode::Month, 4, 12}, {6, DateMode::Month, 1, 1}};
    for (const auto& c : cases) {
        // Starting from a blank value keeps one case's quarter or month from satisfying the next.
        GLOBALVARIABLES_THEDATEMODE = DateFormat{};
        eftpslink::SetReportPeriod(c.period, 2026);
        EXPECT_EQ(GLOBALVARIABLES_THEDATEMODE.mode, c.mode) << c.period;
        EXPECT_EQ(GLOBALVARIABLES_THEDATEMODE.quarter, c.quarter) << c.period;
        EXPECT_EQ(GLOBALVARIABLES_THEDATEMODE.month, c.month) << c.period;
        EXPECT_EQ(GLOBALVARIABLES_THEDATEMODE.year, 2026);
    }
}

TEST_F(EFTPSLink, TheTabHandsTheDepositOverAndRecordsIt) {
    fill941();
    ASSERT_FALSE(HasFatalFailure());
    const std::size_t before = registerEntries().size();
    V9CHECKROUTINES_HANDLELIABILITYICONCOMMAND(kLiabIconHandOff);
    ASSERT_EQ(platform::Launches().size(), 1u);
    EXPECT_EQ(platform::Launches()[0].argv.front(), "/opt/forms/program");
    const std::vector<std::string> lines = DepositLines(passFile());
    ASSERT_FALSE(lines.empty());
    // The prefix is 21 characters long, which leaves the amount out of the comparison.
    EXPECT_EQ(lines.front().substr(0, 21), "FRC|Federal Withheld|");
    EXPECT_EQ(lines.back(), "FRC|CB_941|1");
    EXPECT_EQ(registerEntries().size(), before + 1);
    EXPECT_EQ(field(5), "");

    // A second, shorter hand-off replaces the whole file.
    fill941();
    // With every row at zero, the check amount and the first breakout row are both set to 1.00, so
    // the totals agree and a single deposit line is expected.
    for (BreakOutRec& row : V9CHECKROUTINES_THEBREAKOUTS) row.amount = 0;
    V9CHECKROUTINES_UPLOADWCBREAKOUTS();
    setField(6, "1.00");
    setField(9, "1.00");
    V9CHECKROUTINES_HANDLELIABILITYICONCOMMAND(kLiabIconHandOff);
    // Comparing the whole list would expose any deposit line left over from the longer first file.
    EXPECT_EQ(DepositLines(passFile()), (std::vector<std::string>{"FRC|Federal Withheld|1.00", "FRC|CB_941|1"}));
}

// A deposit whose breakout does not add up to the check's amount is refused
// before anything is handed over: no file, no forms program, no check.
TEST_F(EFTPSLink, ABreakoutThatDoesNotAddUpHandsNothingOver) {
    fill941();
    ASSERT_FALSE(HasFatalFailure());
    const std::size_t before = registerEntries().size();
    // Read before the hand-off because the alert is expected to quote this amount.
    const std::string amount = field(6);
    setField(9, "1.00");  // the first row no longer pays its register's balance
    user.clear();
    // The answer is queued before the command runs, since the alert comes up inside that call.
    user.waitAlert().alertButton(1);
    V9CHECKROUTINES_HANDLELIABILITYICONCOMMAND(kLiabIconHandOff);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(lastAlertText().rfind("The breakout adds up to ", 0), 0u) << lastAlertText();
    EXPECT_NE(lastAlertText().find(", not to the check's " + amount + "."), std::string::npos) << lastAlertText();
    EXPECT_FALSE(passFileExists());
    EXPECT_TRUE(platform::Launches().empty());
    EXPECT_EQ(registerEntries().size(), before);
}

TEST_F(EFTPSLink, AFileThatCannotBeWrittenStartsNothingAndRecordsNothing) {
    fill941();
    ASSERT_FALSE(HasFatalFailure());
    // An earlier file is put in place so the test can tell a failed write that leaves it whole
    // from one that empties or removes it.
    std::ofstream(passPath(), std::ios::binary) << "earlier";
    const std::size_t before = registerEntries().size();
    user.clear();
    user.waitAlert().alertButton(1);
    // Armed just before the command so that the hand-off's own first write is the one that fails,
    // and reset straight after.
    platform::test::FailNthWrite(1);
    V9CHECKROUTINES_HANDLELIABILITYICONCOMMAND(kLiabIconHandOff);
    platform::test::FailNthWrite(0);
    EXPECT_TRUE(user.finished());
    EXPECT_NE(lastAlertText().find("could not be written"), std::string::npos) << lastAlertText();
    EXPECT_TRUE(platform::Launches().empty());
    EXPECT_EQ(passFile(), "earlier");
    EXPECT_EQ(registerEntries().size(), before);
    // The payee is still there, unlike after a successful hand-off, which clears it.
    EXPECT_EQ(field(5), "Internal Revenue");
}

TEST_F(EFTPSLink, ABadDateAndAnEmptyPayeeAreBothToldAndNothingIsWritten) {
    fill941();
    ASSERT_FALSE(HasFatalFailure());
    setField(3, "soon");
    setField(5, "");
    user.clear();
    // Two answers are queued because one command reports both faults, the date first and then the
    // payee.
    user.waitAlert().alertButton(1);
    user.waitAlert().alertButton(1);
    V9CHECKROUTINES_HANDLELIABILITYICONCOMMAND(kLiabIconHandOff);
    EXPECT_TRUE(user.finished());
    const auto& alerts = platform::ShownAlerts();
    // Must be fatal: with fewer than two alerts, the unsigned index below would wrap round.
    // Counting from the end ignores any alerts shown earlier.
    ASSERT_GE(alerts.size(), 2u);
    EXPECT_EQ(alerts[alerts.size() - 2].texts[0], "I can't turn \"soon\" into a date.  Please try again.");
    EXPECT_EQ(alerts.back().texts[0], "Please fill in the \"Pay to the order of\" field of the window.");
    EXPECT_FALSE(passFileExists());
    EXPECT_TRUE(platform::Launches().empty());
}

}  // namespace
