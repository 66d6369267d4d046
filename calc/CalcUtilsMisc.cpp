// The older calculator's operations of the calculation unit: the check totals
// recomputed from the lines, the withholding of one kind, the pass over the
// miscellaneous deductions, and the reading back of one edited value of a
// line.
//
// The older calculator reads an item's kind of tax from its method word (bit 0
// federal, bit 3 state), as its files kept it.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "calc/CalcUtils.h"
#include "calc/MoneyMath.h"
#include "calc/ProcessPayrollUnit.h"
#include "calc/V11CalcUtils.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "platform/Memory.h"
#include "platform/TextEdit.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

SmallInt CALCUTILS_PREBOTTOMLINE = 0;
CalcEditValue CALCUTILS_THEEDITVALUE{};
TEHandle CALCUTILS_PREVTEXT = nullptr;
double CALCUTILS_FEDERAL = 0.0;
double CALCUTILS_STATE = 0.0;

namespace {

void ResetCalcUtilsMisc() {
    CALCUTILS_PREBOTTOMLINE = 0;
    CALCUTILS_FEDERAL = CALCUTILS_STATE = 0.0;
    CALCUTILS_THEEDITVALUE = CalcEditValue{};
    CALCUTILS_PREVTEXT = nullptr;  // the field belongs to its window
}
const GlobalReset kResetCalcUtilsMisc(&ResetCalcUtilsMisc);

// Method bits of a deduction item.
enum : SmallInt {
    kFixedBit = 10,
    kPercentBit = 11,
    kFederalPercentBit = 12,  // a percent of the federal income tax
    kStatePercentBit = 13,    // a percent of the state income tax
    kTableBit = 14,
    kFormulaBit = 15,
    kLimitBit = 17,
    kYearlyBit = 18,        // with 17: the limit is for the year (with 19: of the net pay)
    kLimitPercentBit = 19,  // with 17: the limit is a percent of the gross (with 18: of the net)
    kEntryRateBit = 20,     // the rate of this check (entryValue) instead of the stored one
    kWageBaseBit = 30,      // with 17: the limit caps the wages
};

// The vertical step of one line the miscellaneous pass adds.
constexpr SmallInt kMiscLineHeight = 12;

// The longest text a value field holds.
constexpr std::size_t kLongestFieldText = 255;

bool Bit(LongInt word, int bit) { return bit >= 0 && bit <= 31 && CARBONSUPPORT_BTST(word, SmallInt(bit)); }

bool OptionSet(SmallInt bit) {
    if (!GLOBALVARIABLES_THEDEFAULTS || !*GLOBALVARIABLES_THEDEFAULTS) return false;
    return Bit((*TypedHandle<DefaultBlock>(GLOBALVARIABLES_THEDEFAULTS))->prefFlags, bit);
}

const NewRecord* Employee() {
    return GLOBALVARIABLES_MAINBLOCK && *GLOBALVARIABLES_MAINBLOCK ? *TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK)
                                                                   : nullptr;
}

LongInt ClampToLongInt(int64_t v) {
    return LongInt(std::clamp<int64_t>(v, std::numeric_limits<LongInt>::min(), std::numeric_limits<LongInt>::max()));
}

double ItemRate(const RecInMem& item) {
    return Bit(item.rec.methodWord, kEntryRateBit) ? item.entryValue : item.rec.amount;
}

// The check totals from the lines (the older rule; see CALCUTILS_RECALCNET).
void SetTotalsFromLines() {
    const bool unpaidInGross = OptionSet(pfKind4InGrossNet);
    int64_t gross = 0, sheltered = 0, deductions = 0, reimbursements = 0, unpaid = 0;
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        const YTDRecinMem& line = **h;
        const YTDRecord& row = line.rec;
        const int64_t v = int64_t(row.amount) + row.amount2 + row.amount3;
        const bool reimbursement = BITCHECKER_INCISANYREIMBURSEMENT(row.typeWord);
        if (row.kind == ytdDeduction) {
            deductions += row.amount;
            if (line.itemExemptionWord != 0) sheltered += row.amount;
        } else if (row.kind == ytdEmployer) {
            // employer-paid: no part of the check
        } else if (row.kind == ytdIncomeNotPaid && !reimbursement) {
            // Paid outside the check: never in the net pay, in the gross only
            // when the company counts such incomes there.
            if (unpaidInGross) {
                gross += v;
                unpaid += v;
            }
        } else if (reimbursement) {
            reimbursements += v;
        } else {
            gross += v;
        }
    }
    SETPRINTUNIT_GROSSPAY = ClampToLongInt(gross);
    SETPRINTUNIT_ADJGROSS = ClampToLongInt(gross - sheltered);
    int64_t net = gross + reimbursements - deductions - unpaid;
    SETPRINTUNIT_PREADJGROSS = 0;
    if (net < 0 && !OptionSet(pfAllowNegativeNet)) {
        SETPRINTUNIT_PREADJGROSS = ClampToLongInt(net);
        net = 0;
    }
    SETPRINTUNIT_NETPAY = ClampToLongInt(net);
    UTILITIES_GETPAYSTRING(SETPRINTUNIT_NETPAY / 100.0, SETPRINTUNIT_CHECKTEXTSTR);
}

// A deduction of the miscellaneous pass held to the item's limit (dollars).
void HoldToLimit(const RecInMem& item, double& amount) {
    const LongInt mw = item.rec.methodWord;
    if (item.rec.taxItemID > 0 || !Bit(mw, kLimitBit)) return;
    const double limit = item.rec.limitOrFactor;
    if (Bit(mw, kLimitPercentBit)) {
        // A percent of the gross, or (bit 18) of the net pay as it stands.
        const double base =
            Bit(mw, kYearlyBit) ? SETPRINTUNIT_NETPAY / 100.0 : PROCESSPAYROLLUNIT_RETURNGROSSPPU() / 100.0;
        const double cap = std::max(0.0, base * limit / 100.0);
        if (amount > cap) amount = cap;
        return;
    }
    if (Bit(mw, kWageBaseBit)) return;  // the wages were limited
    if (Bit(mw, kYearlyBit) && item.ytdAmount / 100.0 + amount > limit)
        amount = std::max(0.0, limit - item.ytdAmount / 100.0);
    if (amount > limit) amount = limit;
}

// True when line is one of the check's lines.
bool IsCheckLine(YTDRecInMemHndl line) {
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next)
        if (h == line) return true;
    return false;
}

// A new line of the item linked after last (at the head when last is nil),
// made by the one rule of every calculation step; nil when memory ran out,
// the chain then unchanged.
YTDRecInMemHndl InsertLineAfter(RecInMemHndl item, YTDRecInMemHndl last) {
    // Cut the chain after last, append, and join the rest behind the new line.
    YTDRecInMemHndl rest = nullptr;
    if (last) {
        rest = (**last).next;
        (**last).next = nullptr;
    } else {
        rest = GLOBALVARIABLES_FIRSTYTD;
        GLOBALVARIABLES_FIRSTYTD = nullptr;
    }
    YTDRecInMemHndl line = PROCESSPAYROLLUNIT_APPENDLINE(item);
    if (line) {
        (**line).next = rest;
    } else if (last) {
        (**last).next = rest;
    } else {
        GLOBALVARIABLES_FIRSTYTD = rest;
    }
    return line;
}

// One miscellaneous deduction: its amount, its line after last, the net pay.
YTDRecInMemHndl AddMiscDeduction(RecInMemHndl item, YTDRecInMemHndl last) {
    const LongInt mw = (**item).rec.methodWord;
    const double rate = ItemRate(**item);
    const double wages = SETPRINTUNIT_V11GETWAGES(item);
    double amount = 0.0, units = 0.0;
    if (Bit(mw, kFixedBit))
        amount = rate;
    else if (Bit(mw, kPercentBit))
        amount = money::Dollars(money::ProductCents(wages, rate, -2));
    else if (Bit(mw, kTableBit))
        amount = CALCUTILS_CALCULATETABLE(item, wages);
    else
        amount = CalcFormulaAmount(item, wages, units);
    HoldToLimit(**item, amount);
    const int64_t cents = money::WideCentsOf(amount);

    YTDRecInMemHndl line = InsertLineAfter(item, last);
    if (!line) return last;
    YTDRecord& row = (**line).rec;
    SetLineAmount(**line, LineField::amount, cents);
    row.rate = UTILITIES_ROUND(100.0 * wages);
    row.hours = Bit(mw, kFormulaBit) ? UTILITIES_ROUND(1000.0 * units) : 0;
    SETPRINTUNIT_NETPAY = ClampToLongInt(int64_t(SETPRINTUNIT_NETPAY) - cents);
    CALCUTILS_PREBOTTOMLINE = SmallInt(CALCUTILS_PREBOTTOMLINE + kMiscLineHeight);
    return line;
}

bool IsFlexPass(const RecInMem& item) {
    const LongInt mw = item.rec.methodWord;
    return BITCHECKER_DEDISFLEX(item.rec.typeWord) && !Bit(mw, kFederalPercentBit) && !Bit(mw, kStatePercentBit);
}

// The second pass: miscellaneous, user groups and pension. A percent of an
// income tax waits for that tax; an item already taken by the first pass is
// not taken again.
bool IsMiscPass(const RecInMem& item) {
    const LongInt type = item.rec.typeWord;
    const LongInt mw = item.rec.methodWord;
    if (IsFlexPass(item) || Bit(mw, kFederalPercentBit) || Bit(mw, kStatePercentBit)) return false;
    return BITCHECKER_DEDISMISC(type) || BITCHECKER_DEDISSG1(type) || BITCHECKER_DEDISSG2(type) ||
           BITCHECKER_DEDISSG3(type) || BITCHECKER_DEDISPENSION(type);
}

// ---- Edited values ----------------------------------------------------------------------

enum class EditField { hours, wages, amount };

EditField FieldOfEdit(const CalcEditValue& edit) {
    if (edit.kind == ytdIncome) return edit.hours ? EditField::hours : EditField::amount;
    if (edit.second) return EditField::hours;
    return edit.hours ? EditField::wages : EditField::amount;
}

// The line of the edit: position (from 1) counts, for kind 1, every line that
// is neither a deduction nor employer-paid; for another kind its lines.
YTDRecInMemHndl LineOfEdit(const CalcEditValue& edit) {
    if (edit.position < 1) return nullptr;
    SmallInt count = 0;
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        const SmallInt kind = (**h).rec.kind;
        const bool counts = edit.kind == ytdIncome ? kind != ytdDeduction && kind != ytdEmployer : kind == edit.kind;
        if (counts && ++count == edit.position) return h;
    }
    return nullptr;
}

LongInt FieldValue(YTDRecInMemHndl line, EditField field) {
    const YTDRecord& row = (**line).rec;
    switch (field) {
        case EditField::hours:
            return row.hours;
        case EditField::wages:
            return row.rate;
        case EditField::amount:
            break;
    }
    return row.amount;
}

void SetFieldValue(YTDRecInMemHndl line, EditField field, LongInt value) {
    YTDRecord& row = (**line).rec;
    switch (field) {
        case EditField::hours:
            row.hours = value;
            return;
        case EditField::wages:
            row.rate = value;
            return;
        case EditField::amount:
            row.amount = value;
            return;
    }
}

}  // namespace

// ---- Net recalculation ----------------------------------------------------------------------

void CALCUTILS_RECALCNET() { SetTotalsFromLines(); }

void CALCUTILS_RECALCNET2() {
    // A percent deduction held to an amount limit stands for only part of its
    // wages: its wages field becomes the wages the limited amount stands for.
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        YTDRecinMem& line = **h;
        if (line.rec.kind != ytdDeduction) continue;
        const LongInt mw = line.itemMethodWord;
        if (!Bit(mw, kLimitBit) || !(Bit(mw, kPercentBit) || Bit(mw, kFormulaBit)) || Bit(mw, kLimitPercentBit))
            continue;
        const RecInMemHndl item = V11CALCUTILS_RETURNBASEHANDLE(kItemDeduction, line.rec.item);
        if (!item) continue;
        const LongInt amount = line.rec.amount;
        const int64_t reached = int64_t(amount) + (Bit(mw, kYearlyBit) ? (**item).ytdAmount : 0);
        if (reached != UTILITIES_ROUND(100.0 * (**item).rec.limitOrFactor)) continue;
        line.rec.hours = 0;
        const double rate = (**item).rec.amount;
        if (amount == 0)
            line.rec.rate = 0;
        else if (rate != 0.0)  // a rate of 0 stands for no wages: the wages stay as they are
            line.rec.rate = money::QuotientCents(amount, rate);
    }
    SetTotalsFromLines();
}

// ---- Withholding of one kind ------------------------------------------------------------------

// federal and other are income-tax totals in cents (a percent of a tax is
// rate ÷ 10000 of it, as in the live calculation); the result is dollars.
double CALCUTILS_GETWITHHOLDING(Byte which, double federal, double other) {
    const NewRecord* employee = Employee();
    const LongInt flags = employee ? employee->flags : 0;
    const bool bonusAtFlatRate =
        (which == 0 && Bit(flags, efFedBonusRate)) || (which == 3 && Bit(flags, efStateBonusRate));
    double total = 0.0;
    for (RecInMemHndl item = GLOBALVARIABLES_FIRSTWITHHOLDING; item; item = (**item).next) {
        const LongInt mw = (**item).rec.methodWord;
        if (!Bit(mw, which)) continue;
        const double rate = ItemRate(**item);
        // Bonus wages taxed at the flat rate are not taxed again by the item.
        const double wages = SETPRINTUNIT_SPECGETWAGES(item, bonusAtFlatRate, false);
        double amount = 0.0;
        if (Bit(mw, kFixedBit)) {
            amount = rate;
        } else if (Bit(mw, kPercentBit)) {
            amount = wages * rate / 100.0;
        } else if (Bit(mw, kFederalPercentBit)) {
            amount = rate / 10000.0 * other;
        } else if (Bit(mw, kStatePercentBit)) {
            amount = rate / 10000.0 * federal;
        } else if (Bit(mw, kTableBit)) {
            amount = CALCUTILS_CALCULATETABLE(item, wages);
        } else {
            double units = 0.0;
            amount = CalcFormulaAmount(item, wages, units);
        }
        total += amount + (**item).rec.extra;
    }
    if (bonusAtFlatRate) {
        const double percent = which == 0 ? employee->fedBonusRate : employee->stateBonusRate;
        total += SETPRINTUNIT_GETBONUSWAGES() * percent / 100.0;
    }
    return total;
}

// ---- Miscellaneous deductions ---------------------------------------------------------------

bool calcutils::TakenByMiscPass(const RecInMem& item) { return IsFlexPass(item) || IsMiscPass(item); }

YTDRecInMemHndl CALCUTILS_CALCULATETHEMISCS(YTDRecInMemHndl last) {
    // A line that is not the check's cannot take lines after it: they go at the end.
    if (last && !IsCheckLine(last)) last = LastCheckLine();
    if (!setprintunit::IncomesFitACheck()) return last;  // as the other deductions
    for (bool (*pass)(const RecInMem&) : {IsFlexPass, IsMiscPass})
        for (RecInMemHndl item = GLOBALVARIABLES_FIRSTWITHHOLDING; item; item = (**item).next)
            if (pass(**item)) last = AddMiscDeduction(item, last);
    return last;
}

// ---- Edited values ----------------------------------------------------------------------

bool CALCUTILS_FILLEDITVALUE(SmallInt kind, SmallInt position, bool hours, bool second) {
    CALCUTILS_THEEDITVALUE.kind = uint8_t(kind);
    CALCUTILS_THEEDITVALUE.position = position;
    CALCUTILS_THEEDITVALUE.hours = hours;
    CALCUTILS_THEEDITVALUE.second = second;
    CALCUTILS_THEEDITVALUE.value = 0;
    const YTDRecInMemHndl line = LineOfEdit(CALCUTILS_THEEDITVALUE);
    if (!line) return false;
    CALCUTILS_THEEDITVALUE.value = FieldValue(line, FieldOfEdit(CALCUTILS_THEEDITVALUE));
    return true;
}

bool CALCUTILS_GETEDITVALUE() {
    const CalcEditValue& edit = CALCUTILS_THEEDITVALUE;
    if (!CALCUTILS_PREVTEXT) return true;
    // A text longer than a field holds is no amount: the line keeps its value.
    if (platform::TEText(CALCUTILS_PREVTEXT).size() > kLongestFieldText) {
        PAYROLLVARIABLES_CONSOLEWRITE(Str255("An edited value longer than 255 characters was refused"));
        return true;
    }
    Str255 text;
    UTILITIES_TEXTFIELDSTRING(CALCUTILS_PREVTEXT, text, true);
    const Byte decimals = edit.kind == ytdIncome && edit.hours ? 3 : 2;
    LongInt value = 0;
    // Text that is not exactly an amount of the field (blank is 0) is refused:
    // the line keeps its value.
    if (text.bytes().find_first_not_of(' ') != std::string_view::npos &&
        !utilities::ReadFixedPoint(text, decimals, value)) {
        PAYROLLVARIABLES_CONSOLEWRITE(Str255("An edited value that is not an amount was refused: " + text.utf8()));
        return true;
    }
    const YTDRecInMemHndl line = LineOfEdit(edit);
    if (!line) return true;
    SetFieldValue(line, FieldOfEdit(edit), value);
    return value == edit.value;
}
