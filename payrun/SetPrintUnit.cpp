#include "payrun/SetPrintUnit.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "calc/MoneyMath.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "ledgers/LiabilityRegs.h"
#include "payrun/PayHistoryRows.h"
#include "storage/CarbonSupport.h"
#include "taxtables/RivodadiSupportPayroll.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

LongInt SETPRINTUNIT_GROSSPAY = 0;
LongInt SETPRINTUNIT_NETPAY = 0;
LongInt SETPRINTUNIT_ADJGROSS = 0;
LongInt SETPRINTUNIT_PREADJGROSS = 0;
Str255 SETPRINTUNIT_CHECKTEXTSTR;

namespace {

void ResetCheckTotals() {
    SETPRINTUNIT_GROSSPAY = SETPRINTUNIT_NETPAY = SETPRINTUNIT_ADJGROSS = SETPRINTUNIT_PREADJGROSS = 0;
    SETPRINTUNIT_CHECKTEXTSTR = Str255();
}
const GlobalReset kResetCheckTotals(&ResetCheckTotals);

// Method bits of the wage rules.
constexpr SmallInt kPaidOutsideBit = 11;    // an income paid outside the check (tips)
constexpr SmallInt kNotInNetBit = 15;       // an income that never adds to net pay
constexpr SmallInt kLimitBit = 17;          // with kWageBaseBit: a limit on the wages
constexpr SmallInt kYearlyLimitBit = 18;    // the limit is for the year; extra holds the wages counted
constexpr SmallInt kNoShelterBit = 20;      // employer items: shelters do not reduce the wages
constexpr SmallInt kEveryIncomeBit = 21;    // employer items: excluded incomes count all the same
constexpr SmallInt kWageBaseBit = 30;

bool Bit(LongInt word, SmallInt bit) { return CARBONSUPPORT_BTST(word, bit); }

int64_t LineTotal(const YTDRecord& row) { return int64_t(row.amount) + row.amount2 + row.amount3; }

bool IsEICLine(const YTDRecord& row) { return row.kind == ytdGeneral && row.item == ytdCodeEICPayment; }

}  // namespace

int64_t LimitItemWages(const RecInMem& item, int64_t sum) {
    const OtherRecord& rec = item.rec;
    if (rec.taxItemID > 0 || !Bit(rec.methodWord, kLimitBit) || !Bit(rec.methodWord, kWageBaseBit)) return sum;
    const int64_t limit = UTILITIES_ROUND(100.0 * RivodadiItemLimit(rec.taxItemID, rec.kind != kItemEmployer, rec.limitOrFactor));
    int64_t wages = sum;
    if (!Bit(rec.methodWord, kYearlyLimitBit)) {
        if (wages > limit) wages = limit;
    } else {
        // The room left of the yearly limit, to the cent.
        const int64_t counted = UTILITIES_ROUND(100.0 * rec.extra);
        if (wages + counted > limit) wages = limit - counted;
    }
    return wages;
}

LongInt CheckNetPayOfLines() {
    int64_t net = 0;
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        const YTDRecord& row = (**h).rec;
        if (row.kind == ytdDeduction) {
            net -= row.amount;
        } else if (row.kind != ytdEmployer && !Bit(row.empFlags, kPaidOutsideBit) && !Bit(row.empFlags, kNotInNetBit)) {
            net += LineTotal(row);
        }
    }
    return LongInt(std::clamp<int64_t>(net, std::numeric_limits<LongInt>::min(), std::numeric_limits<LongInt>::max()));
}

YTDRecInMemHndl LastCheckLine() {
    YTDRecInMemHndl last = GLOBALVARIABLES_FIRSTYTD;
    while (last && (**last).next) last = (**last).next;
    return last;
}

namespace {

// The wages of an item from the check's lines. withoutBonus: the wage base
// without bonus lines (their amounts go to bonus, in dollars), in which every
// shelter and exclusion counts whatever the employer bits say and
// reimbursements and the earned-income credit count too.
int64_t ApplicableWages(const RecInMem& it, bool withoutBonus, double& bonus) {
    const bool employer = it.rec.kind == kItemEmployer && !withoutBonus;
    const bool sheltersCount = !(employer && Bit(it.rec.methodWord, kNoShelterBit));
    const bool exclusionsCount = !(employer && Bit(it.rec.methodWord, kEveryIncomeBit));
    int64_t sum = 0;  // a check's lines may add past 32 bits
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        const YTDRecinMem& line = **h;
        const YTDRecord& row = line.rec;
        if (row.kind == ytdEmployer) continue;
        if (row.kind == ytdDeduction) {
            if (sheltersCount && BITCHECKER_ITEMISINPACKEDHANDLE(line.relatedItems, it.rec.kind, it.rec.itemIndex))
                sum -= LineTotal(row);
            continue;
        }
        if (!withoutBonus && (BITCHECKER_INCISANYREIMBURSEMENT(row.typeWord) || IsEICLine(row))) continue;
        if (exclusionsCount && BITCHECKER_ITEMISINPACKEDHANDLE(it.relatedItems, row.kind, row.item)) continue;
        if (withoutBonus && BITCHECKER_INCISBONUS(row.typeWord))
            bonus += row.amount / 100.0;
        else
            sum += LineTotal(row);
    }
    sum = LimitItemWages(it, sum);
    return sum < 0 ? 0 : sum;
}

}  // namespace

int64_t V11ReturnApplicableWages(RecInMemHndl item) {
    double bonus = 0.0;
    if (item) return ApplicableWages(**item, false, bonus);
    // The check's total wages: every income line, no shelter, no limit.
    int64_t sum = 0;
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        const YTDRecord& row = (**h).rec;
        if (row.kind == ytdEmployer || row.kind == ytdDeduction) continue;
        if (BITCHECKER_INCISANYREIMBURSEMENT(row.typeWord) || IsEICLine(row)) continue;
        sum += LineTotal(row);
    }
    return sum;
}

int64_t V11ReturnApplicableWagesNoBonus(RecInMemHndl item, double& bonus) {
    bonus = 0.0;
    return item ? ApplicableWages(**item, true, bonus) : 0;
}

double SETPRINTUNIT_V11GETWAGES(RecInMemHndl item) { return double(V11ReturnApplicableWages(item)) / 100.0; }

double SETPRINTUNIT_V11GETWAGESLESSBONUS(RecInMemHndl item, double& bonus) {
    return double(V11ReturnApplicableWagesNoBonus(item, bonus)) / 100.0;
}

LongInt LineTips(SmallInt kind, LongInt typeWord, LongInt hours) {
    return kind == ytdDeduction && (BITCHECKER_DEDISSS(typeWord) || BITCHECKER_DEDISMEDICARE(typeWord)) ? hours : 0;
}

LongInt LineTips(const YTDRecord& row) { return LineTips(row.kind, row.typeWord, row.hours); }

void SETPRINTUNIT_GETFICAAMOUNTS(RecInMemHndl /*item*/, LongInt& wages, LongInt& tips) {
    int64_t all = 0;
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        const YTDRecinMem& line = **h;
        if (line.rec.kind == ytdDeduction || line.rec.kind == ytdEmployer) continue;
        if (Bit(line.itemMethodWord, kPaidOutsideBit)) all += LineTotal(line.rec);
    }
    // The wages the tax was taken on hold the tips: near the wage base, where
    // only part of the pay is taxed, the tips moved out are at most those
    // wages, so that wages and tips together stay the wages taxed and
    // neither is negative.
    const int64_t taxed = std::max<int64_t>(wages, 0);
    tips = LongInt(std::clamp<int64_t>(all, 0, taxed));
    wages = LongInt(taxed - tips);
}

namespace {

LongInt AmountField(const YTDRecord& row, LineField field) {
    return field == LineField::amount ? row.amount : field == LineField::amount2 ? row.amount2 : row.amount3;
}

}  // namespace

void SetLineAmount(YTDRecinMem& line, LineField field, int64_t cents) {
    const LongInt held = money::HeldCents(cents);
    switch (field) {
    case LineField::amount: line.rec.amount = held; break;
    case LineField::amount2: line.rec.amount2 = held; break;
    case LineField::amount3: line.rec.amount3 = held; break;
    }
    line.earned[int(field)] = cents;
}

int64_t LineAmount(const YTDRecinMem& line, LineField field) {
    const LongInt held = AmountField(line.rec, field);
    const int64_t earned = line.earned[int(field)];
    return earned != held && money::HeldCents(earned) == held ? earned : held;
}

int64_t LineAmountsTotal(const YTDRecinMem& line) {
    return LineAmount(line, LineField::amount) + LineAmount(line, LineField::amount2) +
           LineAmount(line, LineField::amount3);
}

namespace {

bool WithinACheck(int64_t cents) {
    return cents >= -setprintunit::kLargestCheckAmount && cents <= setprintunit::kLargestCheckAmount;
}

// The first line (of the incomes only, or of every kind) with an amount
// field or a total past what a check holds, and that amount; nil when none.
// The posted row's readers sum a line's fields in a LongInt.
YTDRecInMemHndl LinePastTheLimit(bool incomesOnly, int64_t& amount) {
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        const YTDRecinMem& line = **h;
        if (incomesOnly && (line.rec.kind == ytdDeduction || line.rec.kind == ytdEmployer)) continue;
        for (const int64_t earned : {LineAmount(line, LineField::amount), LineAmount(line, LineField::amount2),
                                     LineAmount(line, LineField::amount3), LineAmountsTotal(line)}) {
            if (WithinACheck(earned)) continue;
            amount = earned;
            return h;
        }
    }
    return nullptr;
}

}  // namespace

bool setprintunit::IncomesFitACheck() {
    int64_t gross = 0, net = 0, deductions = 0, employer = 0;
    updateer::WideGrossNet(gross, net, deductions, employer);
    int64_t amount = 0;
    return WithinACheck(gross) && !LinePastTheLimit(true, amount);
}

bool setprintunit::CheckFitsPayHistory(const Str255& employee) {
    int64_t totals[4] = {};
    updateer::WideGrossNet(totals[0], totals[1], totals[2], totals[3]);
    const char* const names[4] = {"gross pay", "net pay", "deductions", "employer-paid amounts"};
    for (int i = 0; i < 4; ++i) {
        if (WithinACheck(totals[i])) continue;
        Str255 amount;
        UTILITIES_DOLLARTOSTRING(totals[i], amount, 2);
        utilities::StopMessage(Str255("The check of ") + employee + Str255(" comes to " + std::string(names[i]) + " of ") +
                               amount +
                               Str255(", more than a pay history can hold on one check (21,474,836.47).  It is not "
                                      "printed, recorded, queued or posted; change the check first."));
        return false;
    }
    // A line past the limit, though the totals are within it (a negative line beside it).
    int64_t earned = 0;
    if (YTDRecInMemHndl h = LinePastTheLimit(false, earned)) {
        Str255 amount;
        UTILITIES_DOLLARTOSTRING(earned, amount, 2);
        utilities::StopMessage(Str255("The check of ") + employee + Str255(" has a line \"") + (**h).title +
                               Str255("\" of ") + amount +
                               Str255(", more than a pay history can hold on one check (21,474,836.47).  It is "
                                      "not printed, recorded, queued or posted; change the check first."));
        return false;
    }
    return true;
}

bool setprintunit::NetPayMayGoOut(LongInt net, const Str255& employee) {
    if (net >= 0) return true;
    if (GLOBALVARIABLES_THEDEFAULTS && CARBONSUPPORT_BTST(TheDefaults().prefFlags, pfAllowNegativeNet)) return true;
    Str255 amount;
    UTILITIES_DOLLARTOSTRING(net, amount, 2);
    utilities::StopMessage(Str255("The check of ") + employee + Str255(" has a negative net pay of ") + amount +
                           Str255(": its deductions are more than its pay.  It is not printed, recorded or queued; "
                                  "change the check first."));
    return false;
}

std::string setprintunit::DamagedFileOfCheck(const Str255& employee) {
    if (std::string damage = PostedChecksDamage(employee, GLOBALVARIABLES_MAINVREFNUM); !damage.empty())
        return damage;
    return liabilityregs::PostingRegistersDamage();
}

bool setprintunit::CheckMayGoOut(LongInt net, const Str255& employee) {
    if (!CheckFitsPayHistory(employee) || !NetPayMayGoOut(net, employee)) return false;
    const std::string damage = DamagedFileOfCheck(employee);
    if (damage.empty()) return true;
    utilities::StopMessage(Str255("The check of ") + employee +
                           Str255(" is not printed, recorded or posted: " + damage +
                                  ".  Please restore the file from a backup first."));
    return false;
}
