#include "reports/standard/ZeruvuReportsII.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "items/BitChecker.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Files.h"
#include "storage/PayrollVariables.h"

namespace {

LongInt HeldToLongInt(int64_t v) {
    return LongInt(std::clamp<int64_t>(v, std::numeric_limits<LongInt>::min(), std::numeric_limits<LongInt>::max()));
}

}  // namespace

void CalcGrossAndNet(LongInt& gross, LongInt& net, LongInt firstByte, LongInt endByte, SmallInt refNum) {
    int64_t grossSum = 0, deductions = 0, reimbursements = 0, notPaid = 0;
    const int64_t rows = endByte > firstByte ? (int64_t(endByte) - firstByte) / int64_t(sizeof(YTDRecord)) : 0;
    if (rows > 0 && SetFPos(refNum, fsFromStart, firstByte) == noErr) {
        for (int64_t i = 0; i < rows; ++i) {
            YTDRecord row{};
            LongInt count = sizeof row;
            const OSErr err = PAYROLLVARIABLES_ADJREAD(refNum, &count, &row, Str255("YTDRecord"));
            if (err == eofErr) break;
            if (err != noErr || count != LongInt(sizeof row)) continue;
            const int64_t value = int64_t(row.amount) + row.amount2 + row.amount3;
            if (row.kind == ytdDeduction) {
                deductions += row.amount;
            } else if (row.kind == ytdEmployer) {
                continue;
            } else if (BITCHECKER_INCISANYREIMBURSEMENT(row.typeWord)) {
                reimbursements += value;
            } else {
                grossSum += value;
                if (row.kind == ytdIncomeNotPaid) notPaid += value;
            }
        }
    }
    gross = HeldToLongInt(grossSum);
    net = HeldToLongInt(grossSum + reimbursements - deductions - notPaid);
}
