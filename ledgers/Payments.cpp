// The "Stored Payments" file, the default payments of a new company, and the
// scan of the pay history and the check register that says what is still
// owed for a payment's items.
#include "ledgers/Payments.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "items/V11VEAssistant.h"
#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/RegisterFiles.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "storage/FileSortUtils.h"
#include "storage/MoreUtilities.h"
#include "storage/PayrollVariables.h"
#include "storage/V11Logger.h"
#include "ui/Utilities.h"

// Works out what is owed for a stored payment: a row's item codes become kind-and-index slots, the
// employees' posted checks of a window add to those slots, and the current register's payments for
// periods in that window are taken off. Both sides are first reduced to sums per item, so one
// reading serves all ten slots, and while a ReadOnce lives the sums stay in gKept for later scans
// of the same window. Rows are numbered from 0 in file order, and repeated item codes are dropped
// as the file is read, so that an item is not owed under two payments.
PayIncludeItemHndl PAYMENTS_FIRSTINCLUDE = nullptr;

namespace {

constexpr int kEmployeesSlot = 1;
constexpr int kRegistersSlot = 2;
constexpr std::string_view kRecType = "PaymentRec";
constexpr LongInt kSecondsPerDay = 86400;

// The codes go into the slots in the order given and there is no bounds check, so pass at most
// kPaymentSlots of them. The quarterly flag is 1 << 4 = 16, which DepositsPerYear turns into 4.
PaymentRec DefaultPayment(const char* title, const char* payee, std::initializer_list<SmallInt> codes, SmallInt kind) {
    PaymentRec rec{};
    rec.title = PStr<50>(title);
    rec.payee = PStr<50>(payee);
    SmallInt slot = 0;
    for (SmallInt code : codes) rec.items[slot++] = code;
    rec.kind = kind;
    rec.origin = 0;
    rec.flags = LongInt(1) << kPaymentQuarterlyBit;
    return rec;
}

// The employees of the list file `listName` of the employees folder.
std::vector<EZEntryRec> EmployeesOf(const Str255& listName) {
    std::vector<EZEntryRec> entries;
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[kEmployeesSlot];
    SmallInt ref = 0;
    // No folder, an empty name or a failed open gives an empty list, and the scan then accrues
    // nothing.
    if (folder == 0 || listName.empty() || HOpenDF(0, folder, listName, fsRdPerm, &ref) != noErr) return entries;
    bool damaged = false;
    ledgerfiles::ReadAll(ref, "EZEntryRec", entries, damaged);
    FSClose(ref);
    return entries;
}

// Sums of amounts by the lines or item codes they belong to.
using LineKey = std::pair<uint8_t, SmallInt>;  // a pay-history line's kind and item (from 0)
using LineSums = std::map<LineKey, int64_t>;
using CodeSums = std::map<LongInt, int64_t>;  // a register entry's item code
using Window = std::pair<LongWord, LongWord>;

// What the employees of the list accrued in the window, by line: each
// employee's checks of the window read with their rows, one employee at a
// time.
LineSums AccruedInWindow(const Str255& listName, const Window& window) {
    LineSums sums;
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[kEmployeesSlot];
    auto inWindow = [&](const YTDIndexRec& index) {
        return payments::InWindow(index.postingDate, window.first, window.second);
    };
    for (const EZEntryRec& entry : EmployeesOf(listName))
        for (const setprintunit::PostedCheck& check : setprintunit::ReadPayHistory(Str255(entry.name), folder, nullptr,
                                                                                  inWindow)) {
            // Tested again on what the reader returns, so that a check outside the window cannot
            // reach the sums.
            if (!inWindow(check.index)) continue;
            // Widening the first amount makes the whole sum 64-bit. The item stays counted from 0
            // in the key, so lookups must subtract 1 from a slot's index.
            for (const YTDRecord& line : check.rows)
                sums[LineKey{uint8_t(line.kind), SmallInt(line.item)}] +=
                    int64_t(line.amount) + line.amount2 + line.amount3;
        }
    return sums;
}

// What the current check register's non-void entries paid for a period of
// the window, by item code (the register read a block at a time).
CodeSums PaidInWindow(const Window& window) {
    CodeSums sums;
    newutils::ForEachEntryOfCurrentRegister([&](const V9Register& entry) {
        if (entry.flags & (LongInt(1) << kRegFlagVoid)) return;
        const LongWord liabilityDate = payments::LiabilityDate(entry.period, entry.periodYear);
        // A date of 0 marks an entry with no usable period, such as one whose period is 0, and
        // such entries are not payments of a liability. The others count by the period they pay
        // for, not by the day the entry was written.
        if (liabilityDate == 0 || !payments::InWindow(liabilityDate, window.first, window.second)) return;
        for (int j = 0; j < 10; ++j) {
            const LongInt code = entry.items[j], amount = entry.itemAmounts[j];  // copies: the fields are packed
            if (code != 0) sums[code] += amount;
        }
    });
    return sums;
}

// What a payments::ReadOnce keeps while it lives: the sums of each window.
struct KeptReads {
    // The list name is part of this key because accruals depend on the employees read; the paid
    // sums come from the one current register and need only the window.
    std::map<std::pair<std::string, Window>, LineSums> accrued;  // by list name and window
    std::map<Window, CodeSums> paid;
};
// Null except while an owning ReadOnce lives; Accrued and Paid read the files afresh on each call
// when it is null.
KeptReads* gKept = nullptr;

// The result refers either to the caller's unkept or to a kept map entry, so unkept must live as
// long as the result is used. References into a std::map survive later insertions, which lets
// several windows be kept while one is in use.
const LineSums& Accrued(const Str255& listName, const Window& window, LineSums& unkept) {
    if (!gKept) return unkept = AccruedInWindow(listName, window);
    const auto key = std::make_pair(listName.utf8(), window);
    auto it = gKept->accrued.find(key);
    if (it == gKept->accrued.end()) it = gKept->accrued.emplace(key, AccruedInWindow(listName, window)).first;
    return it->second;
}

// Works like Accrued. Kept sums are not refreshed, so changing the register or making another one
// current while a ReadOnce lives would still give the old figures.
const CodeSums& Paid(const Window& window, CodeSums& unkept) {
    if (!gKept) return unkept = PaidInWindow(window);
    auto it = gKept->paid.find(window);
    if (it == gKept->paid.end()) it = gKept->paid.emplace(window, PaidInWindow(window)).first;
    return it->second;
}

}  // namespace

namespace payments {
ReadOnce::ReadOnce() {
    // An inner object leaves owns_ false, so its destructor does not free the sums the outer one
    // is still using. The owner must therefore be the last to go, as nested scopes ensure.
    if (gKept) return;
    gKept = new KeptReads;
    owns_ = true;
}
ReadOnce::~ReadOnce() {
    if (!owns_) return;
    delete gKept;
    gKept = nullptr;
}
}  // namespace payments

// ---- Helpers on rows in memory --------------------------------------------------------

namespace payments {

LongInt PaymentsFolder() { return GLOBALVARIABLES_ALTVREFS[kRegistersSlot]; }

OSErr ReadPayments(std::vector<PaymentRec>& rows) {
    rows.clear();
    const LongInt folder = PaymentsFolder();
    if (folder == 0) return KeepTheErr(fnfErr);
    SmallInt ref = 0;
    OSErr err = HOpenDF(0, folder, Str255(kStoredPaymentsName), fsRdPerm, &ref);
    if (err != noErr) return KeepTheErr(err);
    bool damaged = false;
    err = ledgerfiles::ReadAll(ref, kRecType, rows, damaged);
    FSClose(ref);
    // Changes only the rows in memory; the file keeps its repeated codes.
    PayEachItemOnce(rows);
    return KeepTheErr(err);
}

void PayEachItemOnce(std::vector<PaymentRec>& rows) {
    // Shared by all the rows, so an earlier row wins over a later one. Rows {1, 2, 3} and {2, 4}
    // become {1, 2, 3} and {4}.
    std::vector<SmallInt> held;
    for (PaymentRec& row : rows) {
        SmallInt kept[kPaymentSlots] = {};
        SmallInt count = 0;
        for (SmallInt code : row.items) {
            if (code == 0 || std::find(held.begin(), held.end(), code) != held.end()) continue;
            held.push_back(code);
            kept[count++] = code;
        }
        // Copies the whole array, so the slots behind the kept codes become 0.
        std::copy(std::begin(kept), std::end(kept), std::begin(row.items));
    }
}

int PaymentHolding(const std::vector<PaymentRec>& rows, SmallInt code, int except) {
    // Empty slots hold 0, so searching for it would match nearly any row.
    if (code == 0) return -1;
    for (std::size_t n = 0; n < rows.size(); ++n) {
        // Passing -1 as except leaves no row out, because n starts at 0.
        if (int(n) == except) continue;
        if (std::find(std::begin(rows[n].items), std::end(rows[n].items), code) != std::end(rows[n].items))
            return int(n);
    }
    return -1;
}

bool ReadPayment(SmallInt n, PaymentRec& rec) {
    if (n < 0) return false;
    std::vector<PaymentRec> rows;
    // The whole file is read even for one row, since which items row n keeps depends on the rows
    // before it.
    if (ReadPayments(rows) != noErr || std::size_t(n) >= rows.size()) return false;
    rec = rows[std::size_t(n)];
    return true;
}

OSErr WritePayment(SmallInt n, const PaymentRec& rec) {
    const LongInt folder = PaymentsFolder();
    if (folder == 0) return KeepTheErr(fnfErr);
    const Str255 name(kStoredPaymentsName);
    OSErr err = HCreate(0, folder, name, kStoredPaymentsCreator, kStoredPaymentsFileType);
    // dupFNErr only means that the file is already there, which is the usual case.
    if (err != noErr && err != dupFNErr) return KeepTheErr(err);
    SmallInt ref = 0;
    if ((err = HOpenDF(0, folder, name, fsRdWrPerm, &ref)) != noErr) return KeepTheErr(err);
    LongInt length = 0;
    err = GetEOF(ref, &length);
    // The division drops a trailing partial row, so an append overwrites it and stays aligned: 600
    // bytes hold 2 rows, and the new one starts at byte 576.
    const LongInt count = length / kPaymentRecBytes;
    if (err == noErr) {
        if (n >= count) err = paramErr;
        else err = ledgerfiles::WriteRecords(ref, kRecType, kPaymentRecBytes, n < 0 ? count : n, &rec, 1);
    }
    const OSErr closed = FSClose(ref);
    // A close can fail as well, but an earlier error takes precedence.
    if (err == noErr) err = closed;
    return KeepTheErr(err);
}

std::vector<PaymentRec> DefaultPayments() {
    // No code appears twice across these rows, so PayEachItemOnce leaves them as they are.
    return {
        DefaultPayment("941 Liability", "Internal Revenue", {1, 2, 3, -2, -3}, 3),
        DefaultPayment("FUTA Liability", "Internal Revenue", {-1}, 4),
        DefaultPayment("State Tax Liability", "State Tax Department", {4}, 6),
        DefaultPayment("SUTA Liability", "State Tax Department", {-4}, 5),
    };
}

SmallInt DepositsPerYear(LongInt flags) {
    // Indexed by the flag bit. Scanning down from bit 6 means that flags 0x30 give 2 (bit 5)
    // rather than 4 (bit 4).
    static constexpr SmallInt kPerYear[] = {0, 26, 24, 12, 4, 2, 1};
    for (int bit = 6; bit >= 1; --bit)
        if (flags & (LongInt(1) << bit)) return kPerYear[bit];
    return 0;
}

bool InWindow(LongWord date, LongWord start, LongWord finish) {
    const LongWord day = date / kSecondsPerDay;
    // The end days are compared as whole days, so with a start at noon a check dated 08:00 that
    // day still counts. The strict comparison covers the days between; if start is after finish,
    // only the two end days match.
    return day == start / kSecondsPerDay || day == finish / kSecondsPerDay || (start < date && date < finish);
}

LongWord LiabilityDate(SmallInt period, SmallInt year) {
    // Code 1, the year, stands for December, and 2 to 5 for the first month of each quarter.
    // Period 3 of 2020 gives 1 April 2020, and period 8 gives 1 March. A quarter's payment is thus
    // counted only in a window that includes the quarter's first day.
    static constexpr SmallInt kMonthOfCode[] = {0, 12, 1, 4, 7, 10};
    SmallInt month = 0;
    if (period >= 1 && period <= 5) month = kMonthOfCode[period];
    else if (period >= 6 && period <= 17) month = SmallInt(period - 5);
    // Unsigned 32-bit seconds since 1904 run out early in 2040, so 2039 is the last full year. The
    // result 0 means no date.
    if (month == 0 || year < 1904 || year > 2039) return 0;
    return LongWord(platform::MacSeconds(year, month, 1, 1, 1, 1));
}

void AddDeposit(std::array<LongInt, kPaymentViewCells>& cells, LongWord date) {
    for (LongInt& cell : cells) {
        if (cell == 0) {
            // Stored as signed, dates from 1972 on come out negative, so a test for "greater than
            // 0" would not recognize a deposit. Cells holding -1 are passed over here.
            cell = LongInt(date);
            return;
        }
    }
    // With no 0 cell left, the first cell is lost, whether it holds a date or -1.
    std::rotate(cells.begin(), cells.begin() + 1, cells.end());
    cells.back() = LongInt(date);
}

SmallInt FrequencyItem(LongInt flags) {
    // Takes the lowest set bit, while DepositsPerYear takes the highest; the two agree as long as
    // only one frequency bit is set.
    for (int bit = 1; bit <= 6; ++bit)
        if (flags & (LongInt(1) << bit)) return SmallInt(bit + 2);
    return 1;
}

LongInt FlagsForFrequencyItem(LongInt flags, SmallInt v) {
    flags &= ~kPaymentFrequencyMask;
    // Items outside 3 to 8 select bit 0, no frequency. Item 6 gives 1 << 4, which FrequencyItem
    // turns back into 6.
    if (v <= 2 || v > 8) return flags | 1;
    return flags | (LongInt(1) << (v - 2));
}

}  // namespace payments

// ---- The file -------------------------------------------------------------------------

bool CreateDefaultPayments() {
    const LongInt folder = payments::PaymentsFolder();
    if (folder == 0) return false;
    const Str255 name(kStoredPaymentsName);
    OSErr err = HCreate(0, folder, name, kStoredPaymentsCreator, kStoredPaymentsFileType);
    if (err == dupFNErr) return true;  // an existing file keeps its payments
    SmallInt ref = 0;
    if (err == noErr) err = HOpenDF(0, folder, name, fsRdWrPerm, &ref);
    if (err == noErr) {
        const std::vector<PaymentRec> rows = payments::DefaultPayments();
        err = ledgerfiles::WriteRecords(ref, kRecType, kPaymentRecBytes, 0, rows.data(), rows.size());
        const OSErr closed = FSClose(ref);
        if (err == noErr) err = closed;
    }
    if (KeepTheErr(err) == noErr) return true;
    // A partly written file must not stay: the next call would get dupFNErr from HCreate and
    // report success with it.
    HDelete(0, folder, name);
    utilities::StopMessage(Str255("The stored payments could not be written (error " + std::to_string(err) + ")."));
    return false;
}

bool PAYMENTS_DELETEPAYMENT(SmallInt n) {
    PaymentRec removed{};
    // Read before the removal, both to check n and to have the title for the log.
    if (!payments::ReadPayment(n, removed)) return false;
    SmallInt ref = 0;
    OSErr err = HOpenDF(0, payments::PaymentsFolder(), Str255(kStoredPaymentsName), fsRdWrPerm, &ref);
    if (err == noErr) {
        // The deletion works from the file position, so it must be at the row's first byte: row 2
        // starts at 576. If a later row in the file repeats one of the removed codes, the next
        // ReadPayments gives that item to the later row.
        err = SetFPos(ref, fsFromStart, LongInt(n) * kPaymentRecBytes);
        if (err == noErr) err = MOREUTILITIES_DELETEARECORD(ref, kPaymentRecBytes);
        const OSErr closed = FSClose(ref);
        if (err == noErr) err = closed;
    }
    if (KeepTheErr(err) != noErr) {
        utilities::StopMessage(Str255("The payment could not be removed (error " + std::to_string(err) +
                                      ").  The stored payments are as they were."));
        return false;
    }
    V11LOGGER_ADDTOLOGFILE(Str255("Removed payment ") + utilities::Quoted(Str255(removed.title)));
    return true;
}

// ---- What is owed -----------------------------------------------------------------------

void PaymentTransferFromRec(const PaymentRec& rec, PaymentTransferRec& transfer) {
    transfer = PaymentTransferRec{};
    for (SmallInt i = 0; i < kPaymentSlots; ++i) {
        const SmallInt code = rec.items[i];
        if (code == 0) continue;
        // Must come before the sign test: this code is negative and would otherwise be taken for
        // employer item 32765.
        if (code == kAdvanceEICCode) {
            transfer.kinds[i] = kPayItemAdvanceEIC;
            // One more than the line's item number, because the scan subtracts 1 and looks for
            // item 6 of this kind.
            transfer.indexes[i] = 7;
        } else if (code < 0) {
            transfer.kinds[i] = kPayItemEmployer;
            transfer.indexes[i] = SmallInt(-code);
        } else {
            transfer.kinds[i] = kPayItemDeduction;
            transfer.indexes[i] = code;
        }
    }
}

void PAYMENTS_DLPAYMENT(const Str255& listName, const PayIncludeDateRec& dates, PaymentTransferRec& transfer,
                        int64_t& paid) {
    // Worked on apart from transfer so that a slot can go below 0 until both sides are in.
    std::array<int64_t, kPaymentSlots> amounts{};
    for (SmallInt i = 0; i < kPaymentSlots; ++i) amounts[i] = transfer.amounts[i];
    int64_t paidTotal = paid;

    // What the employees' checks of the window accrued for each slot.
    const Window window{dates.start, dates.finish};
    LineSums unkeptAccrued;
    const LineSums& accrued = Accrued(listName, window, unkeptAccrued);
    for (SmallInt i = 0; i < kPaymentSlots; ++i) {
        if (transfer.kinds[i] == kPayItemNone) continue;
        auto it = accrued.find({transfer.kinds[i], SmallInt(transfer.indexes[i] - 1)});
        if (it != accrued.end()) amounts[i] += it->second;
    }

    // What the register's liability payments for a period of the window paid:
    // a deduction's code is its index, an employer item's the index negated.
    CodeSums unkeptPaid;
    const CodeSums& paidByCode = Paid(window, unkeptPaid);
    for (SmallInt i = 0; i < kPaymentSlots; ++i) {
        LongInt code = 0;
        if (transfer.indexes[i] <= 0) continue;
        if (transfer.kinds[i] == kPayItemDeduction) code = transfer.indexes[i];
        else if (transfer.kinds[i] == kPayItemEmployer) code = -LongInt(transfer.indexes[i]);
        if (code == 0) continue;
        auto it = paidByCode.find(code);
        if (it == paidByCode.end()) continue;
        // The full payment is added to the paid total even when it exceeds what was accrued.
        paidTotal += it->second;
        amounts[i] -= it->second;
    }

    // Each slot is cut off by itself, so overpaying one item does not lower another. With 50000
    // accrued and 20000 paid, 30000 is left; with 60000 paid, the slot becomes 0.
    for (SmallInt i = 0; i < kPaymentSlots; ++i) transfer.amounts[i] = std::max<int64_t>(amounts[i], 0);
    paid = paidTotal;
}

bool PAYMENTS_GETPAYMENTAMOUNTS(PaymentTransferRec& transfer, const Str255& listName, LongWord start,
                                LongWord finish) {
    PayIncludeDateRec dates;
    dates.mode = 5;
    dates.start = start;
    dates.finish = finish;
    int64_t paid = 0;
    PAYMENTS_DLPAYMENT(listName, dates, transfer, paid);
    return true;
}

int64_t PAYMENTS_GETYEARTODATELIABILITY(const PaymentRec& rec, PaymentTransferRec& transfer,
                                        std::array<PStr<32>, kPaymentSlots>& titles, SmallInt year, int64_t& paid) {
    // Also clears the amounts, so the scan below starts from 0.
    PaymentTransferFromRec(rec, transfer);
    for (SmallInt i = 0; i < kPaymentSlots; ++i) {
        titles[i] = PStr<32>();
        if (transfer.kinds[i] == kPayItemAdvanceEIC) {
            titles[i] = PStr<32>("Advanced EIC");
        } else if (transfer.kinds[i] != kPayItemNone) {
            IncWithRec item{};
            // Item records are numbered from 0. If the read fails, the title stays empty, but the
            // slot still counts in the scan.
            if (ReadItemRecord(transfer.kinds[i], SmallInt(transfer.indexes[i] - 1), item) == noErr)
                titles[i] = item.title;
        }
    }
    paid = 0;
    PayIncludeDateRec dates;
    dates.mode = 1;
    dates.start = LongWord(platform::MacSeconds(year, 1, 1));
    // The window takes in every period code of the year, since LiabilityDate puts even the
    // whole-year code on 1 December.
    dates.finish = LongWord(platform::MacSeconds(year, 12, 31, 23, 59, 59));
    PAYMENTS_DLPAYMENT(Str255(kMasterListName), dates, transfer, paid);
    int64_t sum = 0;
    for (int64_t amount : transfer.amounts) sum += amount;
    return sum;
}
