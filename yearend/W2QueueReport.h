// The W-2 queue report: every W-2 waiting in "Payroll W2 Queue" as a block
// of five lines (name, address, social security number and the main boxes)
// with a block of totals at the end, printed through the print dialog.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace yearend {
struct W2QData;

// The report's totals in cents, indexed by box (field) number 1..50: the
// amounts of the block cells; 32 holds the box-12 sum (12a-12d amounts) and 30
// the box-14 sum. 64-bit, so a large queue never overflows.
using W2QueueTotals = std::array<int64_t, 51>;

// The box-12 sum of one queued W-2 in cents: the 12a amount (fourth long
// string) plus the 12b, 12c and 12d amounts (slots 37, 39, 41).
int64_t W2Box12Sum(const W2QData& record);
// The box-14 sum of one queued W-2 in cents (every amount in the box-14 text).
int64_t W2Box14Sum(const W2QData& record);
// The totals the report prints under "TOTALS:" for these records.
W2QueueTotals W2QueueReportTotals(const std::vector<W2QData>& records);
}  // namespace yearend

// Prints the report (print dialog first; cancelling prints nothing).
void W2REPORTUTILS_W2QUEUEREPORT();
