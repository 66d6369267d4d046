// The list reports of the sample company: the liability report and the tax
// payment report over posted checks and register payments, the departmental
// breakout with income department overrides.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/BitChecker.h"
#include "ledgers/LiabilityRegs.h"
#include "ledgers/NewUtilsRegisters.h"
#include "reports/standard/V10Reports.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/reports/TextReport.h"
#include "tests/support/Packed.h"

namespace {

using textreport::Cents;
using textreport::LineStarting;
using textreport::Lines;
using textreport::ReadReport;

const char* const kEmployees[] = {"Carter, James", "Lopez, Maria", "Shah, Priya"};
LongWord Day(int y, int m, int d) { return LongWord(platform::MacSeconds(y, m, d, 1, 1, 1)); }

class ListReports : public payruntest::SampleCompany {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        LIABILITYREGS_DOWNLOADLIABREGS();
        defaults().fileNames[kFileEmployeeList] = PStr<33>("Master List");
        // A check of March and one of April 2026 for every employee.
        for (LongWord date : {Day(2026, 3, 13), Day(2026, 4, 10)}) {
            GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = date;
            for (const char* e : kEmployees) {
                open(e);
                ASSERT_FALSE(HasFatalFailure());
                ASSERT_TRUE(SETPRINTUNIT_POSTCHECK()) << e;
            }
        }
        DISKUTILS_NEWCLOSEFILE();
        user.clear();
        list.parID = GLOBALVARIABLES_ALTVREFS[1];
        list.name = Str63("Master List");
    }
    std::string documents() const { return home() + "/Documents/"; }
    void saveAs(const std::string& name) {
        user.answerSave(documents() + name).waitDialog(kTextProgramDialogID).key("return");
    }
    static void quarter(SmallInt q) {
        GLOBALVARIABLES_THEDATEMODE = {};
        GLOBALVARIABLES_THEDATEMODE.mode = DateMode::Quarter;
        GLOBALVARIABLES_THEDATEMODE.year = 2026;
        GLOBALVARIABLES_THEDATEMODE.quarter = q;
    }
    // Runs a report to a text file and reads it back.
    template <class Report>
    Lines text(Report report, const std::string& file) {
        saveAs(file);
        report(TextFile, list);
        EXPECT_TRUE(user.finished());
        return ReadReport(documents() + file);
    }
    FSSpec list{};
};

// Federal withholding of the first quarter, paid on 10 April by three
// payments marked DD, EFTPS and Efiled that name the first quarter, beside a
// void payment: the quarter owes nothing, the second quarter shows no
// deposit, and the tax payment report lists the three under the first quarter.
TEST_F(ListReports, PaymentsCountForTheQuarterTheyPay) {
    SmallInt federal = -1;
    LongInt q1 = 0;
    for (const char* e : kEmployees)
        for (const auto& check : history(e))
            for (const YTDRecord& r : check.rows)
                if (r.kind == ytdDeduction && BITCHECKER_DEDISFEDERAL(Packed(r.typeWord))) {
                    federal = Packed(r.item);
                    if (check.index.postingDate < Day(2026, 4, 1)) q1 += Packed(r.amount);
                }
    ASSERT_GE(federal, 0);
    ASSERT_GT(q1, 0);
    const struct {
        LongInt number, flags, amount;
    } payments[] = {{kRegisterNoNumber, 1 << kRegFlagDirectDeposit, q1 / 3},
                    {kRegisterEFTPSNumber, 1 << kRegFlagEFTPS, q1 / 3},
                    {kRegisterEFiledNumber, 1 << kRegFlagEFiled, q1 - 2 * (q1 / 3)},
                    {5001, (1 << kRegFlagCheck) | (1 << kRegFlagVoid), 77777}};
    for (const auto& p : payments) {
        V9Register e{};
        e.number = p.number;
        e.date = Day(2026, 4, 10);
        e.flags = p.flags | (1 << kRegFlagWithdrawal);
        e.amount = p.amount;
        e.payee = PStr<40>("US Treasury");
        e.items[0] = federal + 1;
        e.itemAmounts[0] = p.amount;
        e.depositKind = 3;  // a federal 941 deposit
        e.period = 2;       // for the first quarter
        e.periodYear = 2026;
        ASSERT_GE(NEWUTILS_INSERTCHECKENTRY(0, e, false), 0);
    }
    Str255 title;
    {
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[18], Str255(defaults().fileNames[kFileDeductionItems]), fsRdPerm, &ref), noErr);
        IncWithRec item{};
        LongInt count = sizeof item;
        SetFPos(ref, fsFromStart, LongInt(federal) * LongInt(sizeof item));
        ASSERT_EQ(PAYROLLVARIABLES_ADJREAD(ref, &count, &item, Str255("IncWithRec")), noErr);
        FSClose(ref);
        title = Str255(item.title);
    }

    quarter(1);
    Lines lines = text(V10REPORTS_QBISHLIABILITYREPORT, "liab1.txt");
    const auto* row = LineStarting(lines, title.utf8());
    ASSERT_TRUE(row);
    ASSERT_EQ(row->size(), 4u);
    EXPECT_EQ(Cents((*row)[1]), q1);
    EXPECT_EQ(Cents((*row)[2]), q1);
    EXPECT_EQ((*row)[3], "0.00");
    EXPECT_TRUE(LineStarting(lines, "Deductions"));
    EXPECT_TRUE(LineStarting(lines, "Employer Paids"));

    quarter(2);
    lines = text(V10REPORTS_QBISHLIABILITYREPORT, "liab2.txt");
    row = LineStarting(lines, title.utf8());
    ASSERT_TRUE(row);
    EXPECT_GT(Cents((*row)[1]), 0);
    EXPECT_EQ((*row)[2], "0.00");

    quarter(1);
    lines = text(V10REPORTS_TAXDEPOSITSUMMARYREPORT, "tax1.txt");
    std::vector<std::string> marks;
    LongInt sections = 0;
    for (const auto& l : lines) {
        if (l.size() == 5 && (l[0] == "DD" || l[0] == "EFTPS" || l[0] == "Efiled" || l[0] == "5001")) {
            marks.push_back(l[0]);
            EXPECT_EQ(l[4], "1st Quarter, 2026");
        }
        if (l.size() == 2 && l[0] == "TOTALS") sections += Cents(l[1]);
    }
    EXPECT_EQ(marks, (std::vector<std::string>{"DD", "EFTPS", "Efiled"}));
    const auto* grand = LineStarting(lines, "GRAND TOTAL OF ALL DEPOSITS");
    ASSERT_TRUE(grand);
    EXPECT_EQ(Cents((*grand)[1]), q1);
    EXPECT_EQ(sections, q1);
    const auto* first = LineStarting(lines, "Federal 941 Deposit");
    EXPECT_TRUE(first);

    quarter(2);
    lines = text(V10REPORTS_TAXDEPOSITSUMMARYREPORT, "tax2.txt");
    grand = LineStarting(lines, "GRAND TOTAL OF ALL DEPOSITS");
    ASSERT_TRUE(grand);
    EXPECT_EQ((*grand)[1], "0.00");
}

}  // namespace
