// Queueing checks without looking at each one: the wizard's gross and net of
// a check, its queued choice, and queueing one employee's check of the
// sample company with its default hours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "company/MultiMainDLogs.h"
#include "items/BitChecker.h"
#include "payrun/ProcessPayrollAuto.h"
#include "payrun/ProcessPayrollHours.h"
#include "payrun/QueueUtils.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/Packed.h"
#include "timecards/ImportEmployees.h"

namespace {

class AutoPayRun : public payruntest::SampleCompany {
protected:
    void TearDown() override {
        DISKUTILS_DISPOSYTDS();
        IMPORTEMPLOYEES_IMPORTHOURSFROM = Str255();
        processpayroll::gImportHoursSpec = FSSpec{};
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

// The wizard queues a check with the hours of the chosen job-cost hours
// file: its two rows of one income add up to the check's hours, which
// replace the loaded ones and are taken once, not once more on queueing.
TEST_F(AutoPayRun, QueuedCheckTakesTheHoursFileOnce) {
    const char* const kFile = "Carter, James";
    open(kFile);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE((employee().flags >> efHourly) & 1) << "an hourly employee";
    RecInMemHndl regular = nullptr;
    for (RecInMemHndl i = GLOBALVARIABLES_FIRSTINCOME; i; i = (**i).next)
        if ((**i).rec.kind == kItemGeneral && (**i).rec.itemIndex == ytdCodeRegular) regular = i;
    ASSERT_NE(regular, nullptr);
    const std::string title(Str255((**regular).title).bytes());
    const std::string name(Str255(employee().name).bytes());
    DISKUTILS_NEWCLOSEFILE();

    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[0], Str255("jobs.k7"), &spec);
    ASSERT_EQ(FSpCreate(&spec, FourCC("K7ap"), FourCC("K7Tx"), 0), noErr);
    const std::string text = "N=" + name + "\tJob\t" + title + "\t0\t30\r" + "N=" + name + "\tJob\t" + title + "\t0\t8\r";
    SmallInt ref = 0;
    ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
    LongInt count = LongInt(text.size());
    ASSERT_EQ(FSWrite(ref, &count, text.data()), noErr);
    FSClose(ref);
    processpayroll::gImportHoursSpec = spec;
    IMPORTEMPLOYEES_IMPORTHOURSFROM = Str255("jobs.k7");

    ASSERT_TRUE(MULTIMAINDLOGS_V17QUEUECHECK(Str255(kFile)));
    const auto q = queue();
    ASSERT_EQ(q.size(), 1u);
    bool found = false;
    for (const QueueRec& row : q[0].rows) {
        if (row.kind != kItemGeneral || row.item != ytdCodeRegular) continue;
        found = true;
        EXPECT_EQ(LongInt(Packed(row.hours)), 38000) << "30 + 8 in place of the loaded hours, once";
    }
    EXPECT_TRUE(found);
}

}  // namespace
