/*
 * Prints two reports that rest on the current check register. The liability report collects what
 * employees' rows owe per deduction and employer-paid item, then sets against it the payments
 * found in the register's item slots. The tax payment report lists register entries by deposit
 * type with totals. Both read the register through RegisterEntries, skip void entries and apply
 * PaymentInLimit, so a change to those helpers shifts the figures of both.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "items/V11VEAssistant.h"
#include "ledgers/V9Registers.h"
#include "platform/Dates.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "reports/framework/ReportCriteria.h"
#include "reports/standard/PageFrame.h"
#include "reports/standard/V10Reports.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kDepositTypeNames = 140;
constexpr SmallInt kTaxPeriodNames = 141;
constexpr int kDepositTypes = 7;

// Without loaded defaults there is no file name to read, so the list is empty and the report shows
// no items.
std::vector<IncWithRec> ReadItemFile(SmallInt slot) {
    return GLOBALVARIABLES_THEDEFAULTS ? pageframe::ReadItemFile(Str255(TheDefaults().fileNames[slot]))
                                       : std::vector<IncWithRec>();
}

// One item's running sums. The pair of kind and index identifies it; index is the item's position
// in its own file, counted from 0, so a deduction and an employer-paid item may share an index.
struct Accumulator {
    Str255 title;
    SmallInt kind = 0;
    SmallInt index = 0;
    int64_t liabilities = 0;
    int64_t deposits = 0;
};

}  // namespace

namespace v10reports {

bool PaymentInLimit(const V9Register& entry) { return thisDateIncluded(entry.date); }

Str255 CheckNumberText(const V9Register& entry) {
    // The three marks stand in the number field in place of a check number; other values are left
    // to NumberText.
    switch (entry.number) {
    case kRegisterNoNumber: return Str255("DD");
    case kRegisterEFTPSNumber: return Str255("EFTPS");
    case kRegisterEFiledNumber: return Str255("Efiled");
    default: return v9registers::NumberText(entry);
    }
}

std::vector<V9Register> RegisterEntries(OSErr* err) {
    std::vector<V9Register> entries;
    SmallInt ref = 0;
    const Str255 name = newutils::CurrentRegisterName();
    // With no current register name nothing is opened and the result is fnfErr, the same code as
    // for a missing file.
    OSErr result = name.empty() ? OSErr(fnfErr) : HOpenDF(0, newutils::RegistersFolder(), name, fsRdPerm, &ref);
    if (result == noErr) {
        bool damaged = false;
        result = newutils::ReadEntries(ref, entries, damaged);
        // Damage found by a read that otherwise succeeded is reported as eofErr, and the entries
        // gathered so far are still returned. A caller that needs the whole register must
        // therefore look at err, not at whether the vector is empty.
        if (result == noErr && damaged) result = eofErr;
        FSClose(ref);
    }
    if (err) *err = result;
    return entries;
}

}  // namespace v10reports

void V10REPORTS_QBISHLIABILITYREPORT(WhereMode where, const FSSpec& listSpec) {
    using reportframe::Money;
    pageframe::PageRun run(where, Str255("Liability Report"), pageframe::LimitLine::Numbered);
    if (!run.Start()) return;
    reportframe::Pen& pen = run.pen;
    const SmallInt money = StringWidth(Str255("999,999,999.99  "));
    const SmallInt c1 = SmallInt(10 + StringWidth(Str255("A Fairly wide string that should let most things fit")) + money);
    const SmallInt c2 = SmallInt(c1 + money), c3 = SmallInt(c2 + money);

    std::vector<Accumulator> acc;
    SmallInt index = 0;
    // The index restarts at 0 for the second file, because rows and register codes number the
    // items of the two kinds separately.
    for (const IncWithRec& item : ReadItemFile(kFileDeductionItems)) acc.push_back({Str255(item.title), ytdDeduction, index++});
    index = 0;
    for (const IncWithRec& item : ReadItemFile(kFileEmployerItems)) acc.push_back({Str255(item.title), ytdEmployer, index++});
    // Returns null for an item that is in neither file or a row of another kind, and callers then
    // drop that amount. The pointer refers into acc, so acc must not grow while one is in use;
    // both item files are loaded before the first call.
    auto find = [&](SmallInt kind, LongInt idx) -> Accumulator* {
        for (Accumulator& a : acc)
            if (a.kind == kind && a.index == idx) return &a;
        return nullptr;
    };

    pageframe::ForEachListEmployee(listSpec, false, [&](const Str255& name, const NewRecord&) {
        pageframe::ForEachRowInLimit(name, [&](const YTDRecord& row) {
            if (Accumulator* a = find(row.kind, row.item)) a->liabilities += row.amount;
        });
    });
    // Payments count by the day they were written, whatever period they pay.
    for (const V9Register& entry : v10reports::RegisterEntries()) {
        // Payments are taken from the whole register and are not narrowed to the listed employees,
        // unlike the liabilities above.
        if (entry.flags & (1 << kRegFlagVoid) || !v10reports::PaymentInLimit(entry)) continue;
        for (int i = 0; i < 10; ++i) {
            const LongInt code = entry.items[i];
            // A zero marks an unused slot. Otherwise the sign gives the kind and the magnitude is
            // the index plus one: 5 is the deduction at index 4, and -3 the employer-paid item at
            // index 2.
            if (code == 0) continue;
            // Widened before negation, since the lowest LongInt has no positive counterpart in 32
            // bits.
            const int64_t magnitude = code < 0 ? -int64_t(code) : int64_t(code);
            if (Accumulator* a = find(code < 0 ? ytdEmployer : ytdDeduction, LongInt(magnitude - 1)))
                a->deposits += entry.itemAmounts[i];
        }
    }

    auto section = [&](const char* title, SmallInt kind) {
        pen.left(10, Str255(title), false, bold);
        pen.right(c1, Str255("Total Liabilities"), false, underline);
        pen.right(c2, Str255("Total Deposits"), false, underline);
        pen.right(c3, Str255("Total Due"), true, underline);
        run.NewLine();
        for (const Accumulator& a : acc) {
            if (a.kind != kind) continue;
            pen.left(10, a.title);
            pen.right(c1, Money(a.liabilities));
            pen.right(c2, Money(a.deposits));
            // The difference goes negative when more was paid than accrued: 500.00 owed and 620.00
            // deposited prints as -120.00.
            pen.right(c3, Money(a.liabilities - a.deposits), true);
            run.NewLine();
        }
    };
    section("Deductions", ytdDeduction);
    run.NewLine(2);
    section("Employer Paids", ytdEmployer);
    run.Finish();
}

// The employee list is left unnamed because the figures come from register entries alone.
void V10REPORTS_TAXDEPOSITSUMMARYREPORT(WhereMode where, const FSSpec&) {
    using reportframe::Money;
    pageframe::PageRun run(where, Str255("Tax Payment Report"), pageframe::LimitLine::Centred);
    if (!run.Start()) return;
    reportframe::Pen& pen = run.pen;
    const SmallInt x1 = 10;
    const SmallInt x2 = SmallInt(x1 + StringWidth(Str255("Check #   ")));
    const SmallInt x3 = SmallInt(x2 + StringWidth(Str255("Check Date   ")));
    const SmallInt x4 = SmallInt(x3 + StringWidth(Str255("A fairly longish type name that is even wider")));
    const SmallInt x5 = SmallInt(x4 + StringWidth(Str255("$123,123.00 ")));
    // Gives the right edge of a heading that starts at x, so that figures end flush with the end
    // of their heading.
    auto under = [](SmallInt x, const char* title) { return SmallInt(x + StringWidth(Str255(title))); };
    // Read once, as the loop below goes through the same entries again for each deposit type.
    const std::vector<V9Register> entries = v10reports::RegisterEntries();
    int64_t grand = 0;
    // A type without payments still prints its headings and a zero total.
    for (int t = 1; t <= kDepositTypes; ++t) {
        Str255 typeName;
        GetIndString(typeName, kDepositTypeNames, SmallInt(t));
        pen.left(10, typeName, true, bold);
        int64_t total = 0;
        run.NewLine();
        pen.left(x1, Str255("Check #"), false, underline);
        pen.left(x2, Str255("Check Date"), false, underline);
        pen.left(x3, Str255("Paid To"), false, underline);
        pen.left(x4, Str255("Amount"), false, underline);
        pen.left(x5, Str255("Deposit For"), true, underline);
        run.NewLine();
        for (const V9Register& e : entries) {
            // Types count from 1 to match the string list, while depositKind runs two higher: type
            // 1 takes entries of kind 3, and type 7 those of kind 9. Entries of other kinds appear
            // nowhere and are not in the grand total.
            if (e.flags & (1 << kRegFlagVoid) || e.depositKind != t + 2 || !v10reports::PaymentInLimit(e)) continue;
            Str255 period;
            GetIndString(period, kTaxPeriodNames, e.period);
            pen.right(under(x1, "Check #"), v10reports::CheckNumberText(e));
            pen.right(under(x2, "Check Date"), reportframe::ShortDate(e.date));
            pen.left(x3, Str255(e.payee));
            pen.right(under(x4, "Amount"), Money(e.amount));
            pen.left(x5, period + Str255(", ") + Str255(std::to_string(e.periodYear)), true);
            total += e.amount;
            run.NewLine();
        }
        grand += total;
        run.NewLine();
        pen.left(x1, Str255("TOTALS"), false, bold);
        pen.right(under(x4, "Amount"), Money(total), true, bold);
        run.NewLine(3);
    }
    pen.left(x1, Str255("GRAND TOTAL OF ALL DEPOSITS"), false, bold);
    pen.right(under(x4, "Amount"), Money(grand), true, bold);
    run.Finish();
}
