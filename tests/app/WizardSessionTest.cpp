// The pay run of the sample company through the process-payroll wizard
// (wizard.script) pays what the plain pay run (payrun.script) of the same
// date pays: the same pay histories, check register, PDF and direct-deposit
// entries, for the employees whose pay periods end that week.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ledgers/NewUtilsRegisters.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Files.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/platform/PdfProbe.h"
#include "tests/support/Packed.h"

namespace {

using namespace programrun;
using setprintunit::PostedCheck;
using setprintunit::ReadPayHistory;

constexpr const char* kCompany = "Documents/Zeruvu Varezev/Sample Company";
constexpr const char* kPrinted = "Documents/Zeruvu Varezev/Printed";
const char* const kEmployees[] = {"Carter, James", "Lopez, Maria", "Shah, Priya"};

// What a run leaves: each employee's checks (number, dates, rows), the
// register's checks, the PDF's text and the deposit entries of the ACH file.
struct Outcome {
    std::vector<std::string> histories;
    std::vector<std::string> register_;
    std::size_t pdfs = 0;
    std::string pdfText;
    std::vector<std::string> deposits;
};

std::string Describe(const PostedCheck& c) {
    std::ostringstream out;
    out << Packed(c.index.checkNumber) << " " << Packed(c.index.postingDate) / 86400;
    for (const YTDRecord& r : c.rows)
        out << " [" << r.kind << "/" << r.item << " " << Packed(r.amount) << " " << Packed(r.hours) << "]";
    return out.str();
}

class WizardSession : public ProgramRun {
protected:
    void TearDown() override {
        unsetenv("PAYROLL_RUN_DATE");
        ProgramRun::TearDown();
    }
    // A first start that pays the biweekly and monthly employees of 12/11/26
    // with the script given.
    Outcome run(const char* script) {
        setenv("PAYROLL_RUN_DATE", "12/11/26", 1);
        const fs::path beside = fs::path(PAYROLL_RESOURCE_FILE).parent_path();
        user.clear();
        user.loadFile((beside / "start-first.script").string());
        user.setFlag("biweekly");
        user.setFlag("monthly");
        user.loadFile((beside / script).string());
        runToEnd();
        Outcome o;
        for (const char* e : kEmployees) {
            std::string h = e;
            for (const PostedCheck& c : ReadPayHistory(Str255(e), GLOBALVARIABLES_ALTVREFS[1])) h += " | " + Describe(c);
            o.histories.push_back(h);
        }
        SmallInt ref = 0;
        if (HOpenDF(0, GLOBALVARIABLES_ALTVREFS[2], Str255("Check Register"), fsRdPerm, &ref) == noErr) {
            std::vector<V9Register> entries;
            bool damaged = false;
            newutils::ReadEntries(ref, entries, damaged);
            FSClose(ref);
            for (const V9Register& e : entries)
                o.register_.push_back(std::to_string(Packed(e.number)) + " " + std::to_string(Packed(e.amount)) + " " +
                                      e.payee.utf8());
        }
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(home() + "/" + kPrinted, ec))
            if (e.path().extension() == ".pdf") {
                ++o.pdfs;
                o.pdfText += pdfprobe::Text(e.path().string()).value_or("");
            }
        std::istringstream ach(bytesOf((std::string(kCompany) + "/Employee Files ƒ/ACH Transmit File.txt").c_str()));
        for (std::string line; std::getline(ach, line);)
            if (!line.empty() && line[0] == '6') o.deposits.push_back(line);
        return o;
    }
    // A new account: nothing of the run before is left.
    void startAfresh() {
        for (const auto& e : fs::directory_iterator(home())) fs::remove_all(e.path());
        NewProcess();
    }
};

TEST_F(WizardSession, TheWizardPaysWhatThePlainPayRunPays) {
    const Outcome plain = run("payrun.script");
    if (HasFatalFailure()) return;
    startAfresh();
    if (HasFatalFailure()) return;
    const Outcome wizard = run("wizard.script");
    if (HasFatalFailure()) return;
    EXPECT_EQ(wizard.histories, plain.histories);
    EXPECT_EQ(wizard.register_, plain.register_);
    EXPECT_EQ(wizard.deposits, plain.deposits);
    EXPECT_EQ(wizard.pdfs, plain.pdfs);
    EXPECT_EQ(wizard.pdfText, plain.pdfText);
    // Maria Lopez by direct deposit, Priya Shah on paper (the opening
    // balance before them); James Carter is not due.
    EXPECT_FALSE(wizard.deposits.empty());
    EXPECT_EQ(wizard.pdfs, 1u);
    EXPECT_EQ(wizard.register_.size(), 3u);
    EXPECT_EQ(wizard.histories[0], "Carter, James");
    EXPECT_FALSE(exists(std::string(kCompany) + "/Employee Files ƒ/Payroll Queue"));
}

}  // namespace
