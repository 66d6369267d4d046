// Queueing checks without looking at each one: the wizard's gross and net of
// a check, its queued choice, and queueing one employee's check of the
// sample company with its default hours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payrun/ProcessPayrollAuto.h"
#include "payrun/QueueUtils.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/Packed.h"

namespace {

class AutoPayRun : public payruntest::SampleCompany {
protected:
    void TearDown() override {
        DISKUTILS_DISPOSYTDS();
        SampleCompany::TearDown();
    }
    static void addLine(SmallInt kind, LongInt amount, LongInt amount2, LongInt typeWord, LongInt empFlags) {
        auto h = reinterpret_cast<YTDRecInMemHndl>(NewHandleClear(sizeof(YTDRecinMem)));
        (**h).rec.kind = kind;
        (**h).rec.amount = amount;
        (**h).rec.amount2 = amount2;
        (**h).rec.typeWord = typeWord;
        (**h).rec.empFlags = empFlags;
        YTDRecInMemHndl* at = &GLOBALVARIABLES_FIRSTYTD;
        while (*at) at = &(***at).next;
        *at = h;
    }
    static std::vector<queueutils::QueuedCheck> queue() { return queueutils::ReadQueue(GLOBALVARIABLES_ALTVREFS[1]); }
};

// A reimbursement counts in net but not in gross; lines paid outside the
// check (flag bits 11, 15) count in gross only; income not paid out (kind 4)
// counts only with its option.
TEST_F(AutoPayRun, GrossAndNetOfTheCheckLines) {
    DISKUTILS_DISPOSYTDS();
    addLine(ytdGeneral, 100000, 1500, 0, 0);         // regular pay with a differential
    addLine(ytdIncome, 2000, 0, LongInt(1) << 11, 0);  // a reimbursement
    addLine(ytdIncome, 3000, 0, 0, LongInt(1) << 11);  // tips paid outside the check
    addLine(ytdIncome, 4000, 0, 0, LongInt(1) << 15);
    addLine(ytdDeduction, 7000, 0, 0, 0);
    addLine(ytdEmployer, 9000, 0, 0, 0);
    addLine(ytdIncomeNotPaid, 500, 0, 0, 0);
    const struct {
        bool kind4;
        LongInt gross, net;
    } cases[] = {
        {false, 101500 + 3000 + 4000, 101500 + 2000 - 7000},
        {true, 101500 + 3000 + 4000 + 500, 101500 + 2000 - 7000 + 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind4);
        if (c.kind4)
            defaults().prefFlags |= LongInt(1) << pfKind4InGrossNet;
        else
            defaults().prefFlags &= ~(LongInt(1) << pfKind4InGrossNet);
        MULTIMAINDLOGS_V17GETGROSSNET();
        EXPECT_EQ(SETPRINTUNIT_GROSSPAY, c.gross);
        EXPECT_EQ(SETPRINTUNIT_NETPAY, c.net);
    }
}

// An employee's check queued with its default hours: the queue gets the
// calculated check and the lines are freed; the queued choice is shown as
// an "X" only once one is set.
TEST_F(AutoPayRun, QueueingOneEmployeesCheck) {
    open("Lopez, Maria");
    const LongInt net = SETPRINTUNIT_NETPAY;
    DISKUTILS_NEWCLOSEFILE();
    ASSERT_TRUE(MULTIMAINDLOGS_V17QUEUECHECK(Str255("Lopez, Maria")));
    EXPECT_EQ(GLOBALVARIABLES_FIRSTYTD, nullptr);
    const auto q = queue();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(std::string(Str255(q[0].entry.employee).bytes()), "Lopez, Maria");
    EXPECT_EQ(Packed(q[0].entry.net), net);
    EXPECT_GT(QueueRowCount(q[0].entry), 0);

    Str255 print, deposit, record;
    MULTIMAINDLOGS_V17GETQUEUECHECKDECISION(Str255("Lopez, Maria"), print, deposit, record);
    EXPECT_TRUE(print.empty() && deposit.empty() && record.empty());
    QUEUEUTILS_CHANGEQUEUEPROCESS(1, qpDirectDeposit);
    MULTIMAINDLOGS_V17GETQUEUECHECKDECISION(Str255("Lopez, Maria"), print, deposit, record);
    EXPECT_TRUE(print.empty() && record.empty());
    EXPECT_EQ(std::string(deposit.bytes()), "X");
}

}  // namespace
