// Every check printed from the company's check-number counter outside the
// pay run counts for the next number, whatever becomes of the books and of
// the counter: a liability check written on the Liabilities tab, one of the
// post-payroll list, a reminder's check and a loan advance's check, each
// printed by its own code. Its entries then taken out of the registers (as
// an undone posting or a deleted entry leaves them) and the counter lost,
// the company opened again never proposes that number.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>

#include "benefits/LoanManager.h"
#include "hr/ReminderCheck.h"
#include "hr/ReminderUtils.h"
#include "ledgers/Payments.h"
#include "storage/PostingJournal.h"
#include "tests/ledgers/LiabilityTabFixture.h"
#include "ui/CheckNumbers.h"

namespace {

namespace fs = std::filesystem;
using namespace liabilitytest;

enum class PrintPath { LiabilitiesTab, PostPayrollList, Reminder, LoanAdvance };

struct PathCase {
    const char* name;
    PrintPath path;
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class PrintedCheckNumbers : public LiabilityTab, public ::testing::WithParamInterface<PathCase> {
protected:
    void TearDown() override {
        LOANMANAGER_INITLOANMANAGER();
        LiabilityTab::TearDown();
    }

    // The files of the registers folder (the check register, the liability
    // registers and their companions) with their bytes.
    static std::map<std::string, std::string> registerFiles() {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::directory_iterator(platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[2])))
            if (e.is_regular_file()) {
                std::ifstream in(e.path(), std::ios::binary);
                out[e.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
            }
        return out;
    }
    static void putBack(const std::map<std::string, std::string>& files) {
        for (const auto& [path, bytes] : registerFiles())
            if (!files.count(path)) fs::remove(path);
        for (const auto& [path, bytes] : files) std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string companyFile(const char* name) {
        std::ifstream in(postingjournal::CompanyFolderPath() + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Prints one check with the counter's number by the path's own code.
    void print(PrintPath path) {
        switch (path) {
        case PrintPath::LiabilitiesTab: {
            openTab();
            ASSERT_FALSE(HasFatalFailure());
            V9CHECKROUTINES_SELTIME1 = Day(2026, 12, 1);
            V9CHECKROUTINES_SELTIME2 = Day(2026, 12, 31);
            V9CHECKROUTINES_SUPERIOD = 17;
            V9CHECKROUTINES_SUYEAR = 2026;
            V9CHECKROUTINES_USEPAYMENT(0, Str255("Master List"), LongInt(Day(2026, 12, 1)), LongInt(Day(2026, 12, 31)));
            setField(3, "12/15/26");
            user.waitDialog(3507).popup(4, 2).clickItem(1);  // the check form chosen
            V9CHECKROUTINES_HANDLELIABILITYICONCOMMAND(kLiabIconPrint);
            break;
        }
        case PrintPath::PostPayrollList: {
            // As the post-payroll list prints its checks: in a job it begins and ends.
            PaymentRec federal{};
            ASSERT_TRUE(payments::ReadPayment(0, federal));
            PaymentTransferRec transfer{};
            PaymentTransferFromRec(federal, transfer);
            ASSERT_TRUE(PAYMENTS_GETPAYMENTAMOUNTS(transfer, Str255("Master List"), Day(2026, 12, 1), Day(2026, 12, 31)));
            PassedArray10Long amounts{};
            LongInt total = 0;
            for (int i = 0; i < kBreakoutRows; ++i) total += amounts[std::size_t(i)] = transfer.amounts[std::size_t(i)];
            ASSERT_TRUE(CARBONSUPPORT_HANDLEPRINTWINDOW(GLOBALVARIABLES_G_V11LIABPRINTSETTINGS));
            CARBONSUPPORT_READYPRINTINGNOPAGEOPEN(GLOBALVARIABLES_G_V11LIABPRINTSETTINGS);
            EXPECT_TRUE(V9CHECKROUTINES_PRINTV11LIABILITYCHECK(0, total, LongInt(Day(2026, 12, 15)), false, amounts));
            CARBONSUPPORT_PRINTINGCLOSEDOCUMENT(GLOBALVARIABLES_G_V11LIABPRINTSETTINGS);
            break;
        }
        case PrintPath::Reminder:
            // The number and the date as the dialog proposes them; Print and Record.
            user.waitDialog(kReminderCheckDialog)
                .key("tab")
                .key("tab")
                .type("Internal Revenue Service")
                .key("tab")
                .type("123.45")
                .clickItem(1);
            EXPECT_TRUE(REMINDERUTILS_WRITEREMINDERCHECK(0, false));
            break;
        case PrintPath::LoanAdvance: {
            // An advance of 100.00 by check to Maria Lopez, made though no
            // deduction repays her loan.
            TheDefaults().fileNames[kFileEmployee] = PStr<33>("Lopez, Maria");
            LOANMANAGER_LOADLOANMANAGER(false);
            ASSERT_NE(LOANMANAGER_G_LMGLOBALS.data, nullptr);
            const bool byCheck = ((**LOANMANAGER_G_LMGLOBALS.data).flags >> lmAdvanceByCheck) & 1;
            user.waitDialog(19100).type("100");
            if (!byCheck) user.clickItem(5);
            user.clickItem(1).alertButton(2);
            LongInt paid = 0;
            LOANMANAGER_MAKEPAYROLLADVANCE(paid);
            EXPECT_EQ(paid, 10000);
            break;
        }
        }
    }
};

TEST_P(PrintedCheckNumbers, ACheckPrintedNeverGivesItsNumberAgainWhenTheBooksAndTheCounterLoseIt) {
    // The company as opened: its next number follows the books.
    const LongInt number = UTILITIES_GETHIGHCHECKNUM(newutils::CurrentRegisterName(), 0);
    GLOBALVARIABLES_CHECKNUMBER = number;
    const auto books = registerFiles();

    print(GetParam().path);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_EQ(GLOBALVARIABLES_CHECKNUMBER, number + 1) << "the check took the counter's number";
    ASSERT_NE(registerFiles(), books) << "the check is in the registers";
    EXPECT_EQ(companyFile(checknumbers::kPrintedNumberFileName), std::to_string(number) + "\n");

    // Its entries taken out of the registers, and the counter lost.
    putBack(books);
    fs::remove(postingjournal::CompanyFolderPath() + "/" + checknumbers::kKeptNumberFileName);
    // The company opened again.
    EXPECT_EQ(UTILITIES_GETHIGHCHECKNUM(newutils::CurrentRegisterName(), 0), number + 1);
}

INSTANTIATE_TEST_SUITE_P(Paths, PrintedCheckNumbers,
                         ::testing::Values(PathCase{"LiabilitiesTab", PrintPath::LiabilitiesTab},
                                           PathCase{"PostPayrollList", PrintPath::PostPayrollList},
                                           PathCase{"Reminder", PrintPath::Reminder},
                                           PathCase{"LoanAdvance", PrintPath::LoanAdvance}),
                         [](const ::testing::TestParamInfo<PathCase>& c) { return std::string(c.param.name); });

}  // namespace
