#include "calc/ProcessPayrollUnit.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/GlobalVariables.h"
#include "benefits/LoanManager.h"
#include "calc/CalcUtils.h"
#include "calc/MoneyMath.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "platform/Memory.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "taxtables/RivodadiSupportPayroll.h"
#include "ui/Utilities.h"

namespace {

// Method bits of a deduction or employer item.
enum : SmallInt {
    kFixedBit = 10,          // fixed amount (with kPerHourBit: times the wages)
    kPercentBit = 11,        // percent of the wages
    kFederalPercentBit = 12, // percent of the federal income tax
    kStatePercentBit = 13,   // percent of the state income tax
    kTableBit = 14,          // look-up table on the wages
    kFormulaBit = 15,        // formula (older tax calculator)
    kPerHourBit = 16,        // hours times the rate
    kLimitBit = 17,          // a limit applies
    kYearlyBit = 18,         // with 17: the limit is for the year (with 19: of the net pay)
    kLimitPercentBit = 19,   // with 17: the limit is a percent of the gross (with 18: of the net)
    kEntryRateBit = 20,      // the rate of this check (entryValue) instead of the stored one
    kNetPercentBit = 24,     // percent of the net pay
    kZeroOnNoWagesBit = 29,  // with kFixedBit: nothing when there are no wages
    kWageBaseBit = 30,       // with 17: the limit caps the wages
};
// Method bits of an income.
enum : SmallInt {
    kIncomePlainBit = 10,
    kIncomeOutsideBit = 11,  // paid outside the check (line kind 4)
    kIncomeTableBit = 12,
    kIncomeFormulaBit = 13,
    kIncomePlain2Bit = 14,
    kIncomeNotInNetBit = 15, // paid outside the check (line kind 4), never in net pay
    kIncomeNoMinHoursBit = 18,
    kIncomeNoMinHours2Bit = 19,
};
// Line kind of minimum pay and minimum per hour.
constexpr SmallInt kMinimumLineKind = 5;
// The SmallInt of a loan repayment line.
constexpr SmallInt kLoanLineMark = -1;

bool Bit(LongInt word, SmallInt bit) { return CARBONSUPPORT_BTST(word, bit); }

// Dollars to cents and values to thousandths, rounded once from the decimal
// the Double stands for.
LongInt Cents(double dollars) { return money::CentsOf(dollars); }
LongInt Thousandths(double value) { return money::CentsOf(money::Shifted(money::DecimalOf(value), 1)); }
// a × b × 10^places in dollars, computed exactly and rounded to the cent once.
double Product(double a, double b, int places = 0) { return money::Dollars(money::ProductCents(a, b, places)); }

NewRecord* Employee() {
    return GLOBALVARIABLES_MAINBLOCK ? *TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK) : nullptr;
}

}  // namespace

// A differential amount: rate cents per hour × hours in thousandths, cut
// toward zero to the cent.
int64_t DifferentialAmount(LongInt rateCents, LongInt hoursThousandths) {
    return int64_t(rateCents) * int64_t(hoursThousandths) / 1000;
}

int64_t MinimumPerHourShortfall(int64_t hourlyCents, int64_t hoursThousandths, int64_t earnedCents) {
    // In thousandths of a cent: cents per hour × thousandths of an hour.
    const money::Wide required = money::Wide(hourlyCents) * hoursThousandths;
    const money::Wide earned = money::Wide(earnedCents) * 1000;
    if (earned >= required) return 0;
    return money::RoundedQuotient(required - earned, 1000);
}

int64_t RateTimesHoursCents(LongInt hoursThousandths, LongInt rate, LongInt rateDivisor) {
    if (rateDivisor == 0) return 0;
    return money::RoundedQuotient(money::Wide(hoursThousandths) * rate, money::Wide(rateDivisor) * 10);
}

namespace {

bool IsMinimum(LongInt typeWord) {
    return BITCHECKER_INCISMINIMUMPAY(typeWord) || BITCHECKER_INCISMINIMUMPERHOUR(typeWord);
}

bool IsTaxLine(LongInt typeWord) {
    return BITCHECKER_DEDISFEDERAL(typeWord) || BITCHECKER_DEDISSTATE(typeWord) || BITCHECKER_DEDISLOCAL(typeWord);
}

// The rate of a deduction or employer item: this check's with bit 20.
double ItemRate(const RecInMem& item) {
    return Bit(item.rec.methodWord, kEntryRateBit) ? item.entryValue : item.rec.amount;
}

double GrossDollars() { return PROCESSPAYROLLUNIT_RETURNGROSSPPU() / 100.0; }

// The six tax totals handed to the tax-table engine, in cents.
struct TaxTotals {
    LongInt federal = 0, state = 0, socialSecurity = 0, socialSecurityYTD = 0, medicare = 0, medicareYTD = 0;
    std::string text() const {
        return RivodadiWithholdingPairs(federal, state, socialSecurity, medicare, socialSecurityYTD, medicareYTD);
    }
};

TaxTotals TaxTotalsOfLines() {
    TaxTotals t;
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        const YTDRecinMem& line = **h;
        if (line.rec.kind != ytdDeduction) continue;
        const LongInt type = line.rec.typeWord;
        if (BITCHECKER_DEDISFEDERAL(type)) t.federal += line.rec.amount;
        if (BITCHECKER_DEDISSTATE(type)) t.state += line.rec.amount;
        if (BITCHECKER_DEDISSS(type)) {
            t.socialSecurity += line.rec.amount;
            t.socialSecurityYTD += line.ytdAmount;
        }
        if (BITCHECKER_DEDISMEDICARE(type)) {
            t.medicare += line.rec.amount;
            t.medicareYTD += line.ytdAmount;
        }
    }
    return t;
}

// ---- The deduction passes -------------------------------------------------------------

enum class DeductionPass { first, deferred };

void ApplyDeductionLimits(const RecInMem& item, double& amount) {
    const LongInt mw = item.rec.methodWord;
    if (item.rec.taxItemID > 0 || !Bit(mw, kLimitBit)) return;
    const double limit = RivodadiItemLimit(item.rec.taxItemID, true, item.rec.limitOrFactor);
    if (Bit(mw, kLimitPercentBit)) {
        if (!Bit(mw, kYearlyBit)) {
            const double cap = Product(GrossDollars(), limit, -2);
            if (amount > cap) amount = cap;
        }
        return;  // a percent of the net pay is capped after the passes
    }
    if (Bit(mw, kWageBaseBit)) return;  // the wages were limited
    if (Bit(mw, kYearlyBit) && item.ytdAmount / 100.0 + amount > limit) {
        amount = limit - item.ytdAmount / 100.0;
        if (amount < 0.0) amount = 0.0;
    }
    if (amount > limit) amount = limit;
}

// Takes the deduction's amount off the running net pay and appends its line.
void FinishDeduction(RecInMemHndl item, double amount, double wages, double units) {
    const RecInMem& it = **item;
    const LongInt mw = it.rec.methodWord;
    if (!(Bit(mw, kLimitBit) && Bit(mw, kYearlyBit) && Bit(mw, kLimitPercentBit)))
        SETPRINTUNIT_NETPAY = money::HeldCents(int64_t(SETPRINTUNIT_NETPAY) - money::WideCentsOf(amount));

    const LongInt type = it.rec.typeWord;
    const bool fica = BITCHECKER_DEDISSS(type) || BITCHECKER_DEDISMEDICARE(type);
    const double entryValue = it.entryValue;
    const double extra = it.rec.extra;
    YTDRecInMemHndl line = PROCESSPAYROLLUNIT_APPENDLINE(item);
    if (!line) return;
    YTDRecord& row = (**line).rec;
    row.rate = Cents(wages);
    SetLineAmount(**line, LineField::amount, money::WideCentsOf(amount));
    row.hours = Bit(mw, kFormulaBit) ? Thousandths(units) : fica ? Thousandths(entryValue) : 0;
    if (fica) {
        LongInt rate = row.rate, tips = row.hours;
        SETPRINTUNIT_GETFICAAMOUNTS(item, rate, tips);
        row.rate = rate;
        row.hours = tips;
    }
    // The extra withholding of an income tax; the running net pay takes it in
    // when the net pay is computed again from the lines.
    if (!(Bit(row.empFlags, kLimitBit) && Bit(row.empFlags, kWageBaseBit)) && IsTaxLine(type))
        row.amount += Cents(extra);
}

// One deduction by the steps of the first two passes; pairs: the tax totals
// as the engine is handed them in this pass.
void CalculateDeduction(RecInMemHndl item, DeductionPass pass, const std::string& pairs) {
    RecInMem& it = **item;
    if (pass == DeductionPass::first) it.engineDeferred = false;
    const LongInt mw = it.rec.methodWord;
    const double r = ItemRate(it);
    double wages = 0.0, units = 0.0, bonus = 0.0;
    bool now = true;

    const bool specialBonus = PROCESSPAYROLLUNIT_FEDORSTATESPECIALBONUS(item);
    const double w = specialBonus ? SETPRINTUNIT_V11GETWAGESLESSBONUS(item, bonus) : SETPRINTUNIT_V11GETWAGES(item);
    double amount = w;
    if (Bit(mw, kFixedBit)) {
        wages = w;
        if (w == 0.0 && Bit(mw, kZeroOnNoWagesBit) && !Bit(mw, kWageBaseBit))
            amount = 0.0;
        else
            amount = Bit(mw, kPerHourBit) ? Product(w, r) : r;
    } else if ((**item).rec.taxItemID > 0) {
        wages = w;
        bool deferred = (**item).engineDeferred;
        const RecInMem& i = **item;
        amount = RIVODADISUPPORT_CALCULATEFROMRIVODADI(i.rec.taxItemID, true, wages, GrossDollars(), i.ytdWages / 100.0,
                                                      i.rec.typeWord, i.rec.claims, i.rec.extra, pairs, deferred);
        (**item).engineDeferred = deferred;
        if (pass == DeductionPass::first && deferred) now = false;
    } else if (Bit(mw, kNetPercentBit)) {
        now = false;
    } else if (Bit(mw, kPercentBit)) {
        wages = w;
        amount = Product(w, r, -2);
    } else if (Bit(mw, kFormulaBit)) {
        wages = w;
        amount = CalcFormulaAmount(item, w, units);
    } else if (Bit(mw, kTableBit)) {
        wages = w;
        amount = CALCUTILS_CALCULATETABLE(item, w);
    } else if (Bit(mw, kPerHourBit)) {
        wages = PROCESSPAYROLLUNIT_GETHOURSCOUNT(item);
        amount = Product(wages, (**item).entryValue);
    }
    if (!now) return;

    const RecInMem& i = **item;
    if (BITCHECKER_DEDISADVANCE(i.rec.typeWord) && amount > i.rec.limitOrFactor) amount = i.rec.limitOrFactor;
    ApplyDeductionLimits(i, amount);
    if (BITCHECKER_DEDISEXEMPT(i.rec.exemptionID)) SETPRINTUNIT_ADJGROSS -= Cents(amount);
    if (specialBonus) {
        const NewRecord* e = Employee();
        const double percent = !e ? 0.0 : BITCHECKER_DEDISFEDERAL(i.rec.typeWord) ? e->fedBonusRate : e->stateBonusRate;
        amount += Product(bonus, percent, -2);
        wages += bonus;
        units += bonus;
    }
    if (PROCESSPAYROLLUNIT_FEDSTATEORLOCALEXEMPT(item)) {
        amount = 0.0;
        units = 0.0;
    }
    FinishDeduction(item, amount, wages, units);
}

// ---- Employer contributions -----------------------------------------------------------

void ApplyEmployerLimits(const RecInMem& item, double r, double& amount, double& wages) {
    const LongInt mw = item.rec.methodWord;
    if (!Bit(mw, kLimitBit)) return;
    const double limit = item.rec.limitOrFactor;
    if (Bit(mw, kLimitPercentBit)) {
        const double cap = Product(Bit(mw, kYearlyBit) ? money::Dollars(SETPRINTUNIT_NETPAY) : GrossDollars(), limit, -2);
        if (amount > cap) amount = cap;
        return;
    }
    if (Bit(mw, kWageBaseBit)) return;  // the wages were limited
    if (Bit(mw, kYearlyBit) && item.ytdAmount / 100.0 + amount > limit) {
        amount = limit - item.ytdAmount / 100.0;
        if (amount <= 0.0) {
            amount = 0.0;
            wages = 0.0;
        } else if (r != 0.0) {
            wages = money::Dollars(money::QuotientCents(amount, r, 2));  // the wages that give this amount
        }
    }
    if (amount > limit) amount = limit;
}

void AppendEmployerLine(RecInMemHndl item, double amount, double wages) {
    YTDRecInMemHndl line = PROCESSPAYROLLUNIT_APPENDLINE(item);
    if (!line) return;
    YTDRecord& row = (**line).rec;
    SetLineAmount(**line, LineField::amount, money::WideCentsOf(amount));
    row.hours = 0;
    row.rate = Cents(wages);
}

void CalculateContribution(RecInMemHndl item, const TaxTotals& totals, const std::string& pairs) {
    RecInMem& it = **item;
    it.engineDeferred = false;
    const LongInt mw = it.rec.methodWord;
    const double r = ItemRate(it);
    double wages = 0.0, amount = 0.0, units = 0.0;
    if (it.rec.taxItemID > 0) {
        wages = SETPRINTUNIT_V11GETWAGES(item);
        const RecInMem& i = **item;
        bool deferred = false;  // an employer item is computed once, with the engine's first answer
        amount = RIVODADISUPPORT_CALCULATEFROMRIVODADI(i.rec.taxItemID, false, wages, GrossDollars(), i.ytdWages / 100.0,
                                                      i.rec.typeWord, i.rec.claims, i.rec.extra, pairs, deferred);
        (**item).engineDeferred = deferred;
    } else if (Bit(mw, kPerHourBit)) {
        wages = PROCESSPAYROLLUNIT_GETHOURSCOUNT(item);
        amount = Product(wages, (**item).entryValue);
    } else {
        wages = SETPRINTUNIT_V11GETWAGES(item);
        if (Bit(mw, kFixedBit)) {
            if (wages == 0.0 && Bit(mw, kZeroOnNoWagesBit) && !Bit(mw, kWageBaseBit))
                amount = 0.0;
            else
                amount = Bit(mw, kPerHourBit) ? Product(wages, r) : r;
        } else if (Bit(mw, kPercentBit)) {
            amount = Product(wages, r, -2);
        } else if (Bit(mw, kFederalPercentBit)) {
            amount = Product(r, totals.federal, -4);  // of the tax in cents
        } else if (Bit(mw, kStatePercentBit)) {
            amount = Product(r, totals.state, -4);
        } else if (Bit(mw, kTableBit)) {
            amount = CALCUTILS_CALCULATETABLE(item, wages);
        } else {
            amount = CalcFormulaAmount(item, wages, units);
        }
    }
    const RecInMem& i = **item;
    if (i.rec.taxItemID <= 0) ApplyEmployerLimits(i, r, amount, wages);
    AppendEmployerLine(item, amount, wages);
}

// Relinks a chain of items: those that pass the test first, then the rest,
// each group in its old order.
RecInMemHndl Partition(RecInMemHndl head, bool (*first)(const RecInMem&)) {
    RecInMemHndl aHead = nullptr, aTail = nullptr, bHead = nullptr, bTail = nullptr;
    for (RecInMemHndl h = head; h;) {
        RecInMemHndl next = (**h).next;
        (**h).next = nullptr;
        RecInMemHndl& groupHead = first(**h) ? aHead : bHead;
        RecInMemHndl& groupTail = first(**h) ? aTail : bTail;
        if (groupTail)
            (**groupTail).next = h;
        else
            groupHead = h;
        groupTail = h;
        h = next;
    }
    if (!aTail) return bHead;
    (**aTail).next = bHead;
    return aHead;
}

}  // namespace

// ---- The driver ---------------------------------------------------------------------

bool PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(bool keepLines, bool skipIncomes) {
    CALCUTILS_LOOKFOREXISTING();
    // A table file found missing counts only for the calculation that found it.
    for (RecInMemHndl head : {GLOBALVARIABLES_FIRSTINCOME, GLOBALVARIABLES_FIRSTWITHHOLDING, GLOBALVARIABLES_FIRSTEMPLOYER})
        for (RecInMemHndl h = head; h; h = (**h).next) (**h).tableAborted = false;
    if (!keepLines) PROCESSPAYROLLUNIT_KILLYEARTODATEHNDLS();
    if (!skipIncomes) {
        PROCESSPAYROLLUNIT_SORTINCOMES();
        PROCESSPAYROLLUNIT_CALCULATEINCOMES();
    }
    PROCESSPAYROLLUNIT_CALCULATEDEDUCTIONS();
    PROCESSPAYROLLUNIT_CALCULATECONTRIBUTIONS();
    return true;
}

bool PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS2(bool keepLines, bool /*secondFlag*/) {
    CALCUTILS_LOOKFOREXISTING();
    for (RecInMemHndl head : {GLOBALVARIABLES_FIRSTWITHHOLDING, GLOBALVARIABLES_FIRSTEMPLOYER})
        for (RecInMemHndl h = head; h; h = (**h).next) (**h).tableAborted = false;
    if (!keepLines) PROCESSPAYROLLUNIT_KILLYEARTODATECHNDLS();
    PROCESSPAYROLLUNIT_CALCULATEDEDUCTIONS();
    PROCESSPAYROLLUNIT_CALCULATECONTRIBUTIONS();
    return true;
}

void PROCESSPAYROLLUNIT_KILLYEARTODATEHNDLS() { diskutils::DisposeCheckLines(GLOBALVARIABLES_FIRSTYTD); }

void PROCESSPAYROLLUNIT_KILLYEARTODATECHNDLS() {
    YTDRecInMemHndl kept = nullptr;
    YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD;
    while (h && (**h).rec.kind != ytdDeduction && (**h).rec.kind != ytdEmployer) {
        kept = h;
        h = (**h).next;
    }
    if (!kept) {
        PROCESSPAYROLLUNIT_KILLYEARTODATEHNDLS();
        return;
    }
    (**kept).next = nullptr;
    diskutils::DisposeCheckLines(h);
}

LongInt PROCESSPAYROLLUNIT_RETURNGROSSPPU() {
    int64_t gross = 0;  // held to 32 bits at the end: a larger check is refused before it goes out
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        const YTDRecinMem& line = **h;
        if (line.rec.kind == ytdDeduction || line.rec.kind == ytdEmployer) continue;
        if (BITCHECKER_INCISANYREIMBURSEMENT(line.rec.typeWord)) continue;
        gross += line.rec.amount;
        if (line.diff1On) gross += line.rec.amount2;
        if (line.diff2On) gross += line.rec.amount3;
    }
    return LongInt(std::clamp<int64_t>(gross, INT32_MIN, INT32_MAX));
}

YTDRecInMemHndl PROCESSPAYROLLUNIT_APPENDLINE(RecInMemHndl item) {
    auto line = reinterpret_cast<YTDRecInMemHndl>(NewHandleClear(Size(sizeof(YTDRecinMem))));
    if (!line) return nullptr;
    if (YTDRecInMemHndl last = LastCheckLine())
        (**last).next = line;
    else
        GLOBALVARIABLES_FIRSTYTD = line;
    PROCESSPAYROLLUNIT_FILLLINE(**line, **item);
    return line;
}

void PROCESSPAYROLLUNIT_FILLLINE(YTDRecinMem& l, const RecInMem& it) {
    l.next = nullptr;
    l.title = it.title;
    l.ytdAmount = it.ytdAmount;
    l.fytdAmount = it.fytdAmount;
    l.ytdHours = it.ytdHours;
    l.fytdHours = it.fytdHours;
    l.diff1Rate = it.diff1Rate;
    l.diff2Rate = it.diff2Rate;
    l.diff1On = it.diff1On;
    l.diff2On = it.diff2On;
    l.linkedItem = it.linkedItem;
    l.relatedItems = it.relatedItems;
    l.overrideData = it.overrideData;
    l.rec.job = it.jobId;
    l.rec.empFlags = l.itemMethodWord = ItemLineMethodWord(it.rec.kind, it.rec.methodWord, it.rec.typeWord);
    l.rec.typeWord = l.itemTypeWord = it.rec.typeWord;
    l.rec.exemption = l.itemExemptionWord = it.rec.exemptionID;
    l.rec.item = it.rec.itemIndex;
    l.rec.kind = it.rec.kind;
    l.rec.reserved24 = 0;
    l.rec.hours = l.rec.hours2 = l.rec.amount2 = l.rec.hours3 = l.rec.amount3 = 0;
    if (it.diff1On) {
        l.rec.hours2 = it.diff1Hours;
        SetLineAmount(l, LineField::amount2, DifferentialAmount(it.diff1Rate, it.diff1Hours));
    }
    if (it.diff2On) {
        l.rec.hours3 = it.diff2Hours;
        SetLineAmount(l, LineField::amount3, DifferentialAmount(it.diff2Rate, it.diff2Hours));
    }
}

// ---- Incomes --------------------------------------------------------------------------

void PROCESSPAYROLLUNIT_SORTINCOMES() {
    GLOBALVARIABLES_FIRSTINCOME =
        Partition(GLOBALVARIABLES_FIRSTINCOME, [](const RecInMem& i) { return !IsMinimum(i.rec.typeWord); });
}

void PROCESSPAYROLLUNIT_CALCULATEINCOMES() {
    SETPRINTUNIT_NETPAY = 0;
    for (RecInMemHndl item = GLOBALVARIABLES_FIRSTINCOME; item; item = (**item).next) {
        const RecInMem& i = **item;
        const LongInt mw = i.rec.methodWord;
        const LongInt type = i.rec.typeWord;
        const bool perUnit = BITCHECKER_INCISPERSOMETHING(type);
        const bool plain = Bit(mw, kIncomePlainBit) || Bit(mw, kIncomeOutsideBit) || Bit(mw, kIncomePlain2Bit) ||
                           Bit(mw, kIncomeNotInNetBit) || BITCHECKER_INCISDIFFERENTIAL1(type) ||
                           BITCHECKER_INCISDIFFERENTIAL2(type) || BITCHECKER_INCISDIFFERENTIAL3(type) ||
                           BITCHECKER_INCISDIFFERENTIAL4(type);
        double base = perUnit ? Product(i.rec.amount, i.entryValue) : i.entryValue;
        double value = 0.0;
        if (Bit(mw, kIncomeTableBit)) {
            value = CALCUTILS_CALCULATETABLE(item, base);
        } else if (plain) {
            value = base;
        } else {
            double units = 0.0;
            value = CALCUTILS_CALCCODESEG(item, base, units);
        }
        const RecInMem& after = **item;
        YTDRecInMemHndl line = PROCESSPAYROLLUNIT_APPENDLINE(item);
        if (!line) continue;
        YTDRecord& row = (**line).rec;
        // A built-in pay line keeps its own kind; an item's line is an income,
        // one paid outside the check, or a minimum.
        if (after.rec.kind != kItemGeneral) {
            row.kind = ytdIncome;
            // Reported tips (the tips kind, whatever its method) are paid outside the check too.
            const LongInt lineMethod = (**line).itemMethodWord;
            if (Bit(lineMethod, kIncomeOutsideBit) || Bit(lineMethod, kIncomeNotInNetBit)) row.kind = ytdIncomeNotPaid;
            if (IsMinimum(type)) row.kind = kMinimumLineKind;
        }
        row.rate = Thousandths(perUnit ? after.rec.amount : after.entryValue);
        SetLineAmount(**line, LineField::amount, money::WideCentsOf(value));
        if (Bit(mw, kIncomeFormulaBit))
            row.hours = 0;
        else if (perUnit)
            row.hours = Thousandths(after.entryValue);
        else if (BITCHECKER_INCISSALARY(type))
            row.hours = Thousandths(after.rec.extra);
        else
            row.hours = 0;
        if (!BITCHECKER_INCISANYREIMBURSEMENT(type) && !Bit(mw, kIncomeNotInNetBit))
            SETPRINTUNIT_NETPAY = money::HeldCents(int64_t(SETPRINTUNIT_NETPAY) + LineAmount(**line, LineField::amount));
    }
    PROCESSPAYROLLUNIT_CALCULATEMINIMUMS();
}

void PROCESSPAYROLLUNIT_CALCULATEMINIMUMS() {
    int64_t hours = 0;  // thousandths
    int64_t earned = 0, minimumPay = 0, minimumRate = 0;  // cents, whole
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        const YTDRecord& row = (**h).rec;
        if (!Bit(row.empFlags, kIncomeNoMinHoursBit) && !Bit(row.empFlags, kIncomeNoMinHours2Bit)) hours += row.hours;
        if (!IsMinimum(row.typeWord)) earned += LineAmountsTotal(**h);
    }
    for (RecInMemHndl item = GLOBALVARIABLES_FIRSTINCOME; item; item = (**item).next) {
        const RecInMem& i = **item;
        if (BITCHECKER_INCISMINIMUMPAY(i.rec.typeWord)) minimumPay += money::WideCentsOf(i.rec.amount);
        if (BITCHECKER_INCISMINIMUMPERHOUR(i.rec.typeWord)) minimumRate += money::WideCentsOf(i.rec.amount);
    }
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        const LongInt type = (**h).rec.typeWord;
        if (BITCHECKER_INCISMINIMUMPAY(type)) {
            SetLineAmount(**h, LineField::amount, std::max<int64_t>(minimumPay - earned, 0));
            earned = std::max(earned, minimumPay);
        } else if (BITCHECKER_INCISMINIMUMPERHOUR(type)) {
            SetLineAmount(**h, LineField::amount, MinimumPerHourShortfall(minimumRate, hours, earned));
        }
    }
}

double PROCESSPAYROLLUNIT_GETHOURSCOUNT(RecInMemHndl item) {
    const Handle excluded = item ? (**item).relatedItems : nullptr;
    int64_t thousandths = 0;  // summed whole, so that the hours are the exact decimal
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        const YTDRecord& row = (**h).rec;
        if (row.kind == ytdDeduction || row.kind == ytdEmployer) break;
        if (BITCHECKER_ITEMISINPACKEDHANDLE(excluded, row.kind, row.item)) continue;
        thousandths += int64_t(row.hours) + row.hours2 + row.hours3;
    }
    return double(thousandths) / 1000.0;
}

// ---- Deductions -----------------------------------------------------------------------

void PROCESSPAYROLLUNIT_V17CHECKEIC() {}

bool PROCESSPAYROLLUNIT_FEDORSTATESPECIALBONUS(RecInMemHndl item) {
    const NewRecord* e = Employee();
    if (!item || !e) return false;
    const LongInt type = (**item).rec.typeWord;
    return (BITCHECKER_DEDISFEDERAL(type) && Bit(e->flags, efFedBonusRate)) ||
           (BITCHECKER_DEDISSTATE(type) && Bit(e->flags, efStateBonusRate));
}

bool PROCESSPAYROLLUNIT_FEDSTATEORLOCALEXEMPT(RecInMemHndl item) {
    const NewRecord* e = Employee();
    if (!item || !e) return false;
    const LongInt type = (**item).rec.typeWord;
    return (BITCHECKER_DEDISFEDERAL(type) && Bit(e->flags, efExemptFederal)) ||
           (BITCHECKER_DEDISSTATE(type) && Bit(e->flags, efExemptState)) ||
           (BITCHECKER_DEDISLOCAL(type) && Bit(e->flags, efExemptLocal));
}

namespace {

// The limit of the line's item as it is stored: the percent of the net pay.
double PercentOfNetLimit(YTDRecInMemHndl line) {
    if (!line) return 0.0;
    const YTDRecord& row = (**line).rec;
    const RecInMemHndl chain = row.kind == ytdDeduction ? GLOBALVARIABLES_FIRSTWITHHOLDING : GLOBALVARIABLES_FIRSTEMPLOYER;
    double percent = 0.0;
    for (RecInMemHndl h = chain; h; h = (**h).next)
        if ((**h).rec.itemIndex == row.item) percent = (**h).rec.limitOrFactor;
    return percent;
}

}  // namespace

double PROCESSPAYROLLUNIT_GETPERCENTOFNET(YTDRecInMemHndl line) { return PercentOfNetLimit(line) / 100.0; }

void PROCESSPAYROLLUNIT_CALCULATEDEDUCTIONS() {
    // Incomes past what a check holds: the check is refused, and nothing is
    // figured on wages its lines cannot hold.
    if (!setprintunit::IncomesFitACheck()) return;
    PROCESSPAYROLLUNIT_V17CHECKEIC();
    SETPRINTUNIT_ADJGROSS = PROCESSPAYROLLUNIT_RETURNGROSSPPU();

    // First pass: everything but the percents of the income taxes; the
    // engine sees every tax total as 0.
    const std::string noTotals = TaxTotals{}.text();
    for (RecInMemHndl item = GLOBALVARIABLES_FIRSTWITHHOLDING; item; item = (**item).next) {
        const LongInt mw = (**item).rec.methodWord;
        if (Bit(mw, kFederalPercentBit) || Bit(mw, kStatePercentBit)) continue;
        CalculateDeduction(item, DeductionPass::first, noTotals);
    }
    // Second pass: the taxes the engine deferred, with the other taxes known.
    const TaxTotals totals = TaxTotalsOfLines();
    const std::string pairs = totals.text();
    for (RecInMemHndl item = GLOBALVARIABLES_FIRSTWITHHOLDING; item; item = (**item).next)
        if ((**item).engineDeferred) CalculateDeduction(item, DeductionPass::deferred, pairs);
    // Third pass: percents of the federal and state income tax.
    for (RecInMemHndl item = GLOBALVARIABLES_FIRSTWITHHOLDING; item; item = (**item).next) {
        const RecInMem& i = **item;
        const LongInt mw = i.rec.methodWord;
        if (!Bit(mw, kFederalPercentBit) && !Bit(mw, kStatePercentBit)) continue;
        const double wages = SETPRINTUNIT_V11GETWAGES(item);
        const LongInt taxCents = Bit(mw, kFederalPercentBit) ? totals.federal : totals.state;
        double amount = Product(ItemRate(**item), money::Dollars(taxCents), -4);
        ApplyDeductionLimits(**item, amount);
        if (BITCHECKER_DEDISEXEMPT((**item).rec.exemptionID)) SETPRINTUNIT_ADJGROSS -= Cents(amount);
        FinishDeduction(item, amount, wages, 0.0);
    }
    SETPRINTUNIT_NETPAY = CheckNetPayOfLines();
    // Fourth pass: percents of the net pay.
    for (RecInMemHndl item = GLOBALVARIABLES_FIRSTWITHHOLDING; item; item = (**item).next) {
        const LongInt mw = (**item).rec.methodWord;
        if (!Bit(mw, kNetPercentBit) || Bit(mw, kFixedBit) || Bit(mw, kFederalPercentBit) || Bit(mw, kStatePercentBit))
            continue;
        const double wages = SETPRINTUNIT_V11GETWAGES(item);
        double amount = Product(money::Dollars(SETPRINTUNIT_NETPAY), (**item).entryValue, -2);
        const RecInMem& i = **item;
        if (BITCHECKER_DEDISADVANCE(i.rec.typeWord) && amount > i.rec.limitOrFactor) amount = i.rec.limitOrFactor;
        ApplyDeductionLimits(i, amount);
        FinishDeduction(item, amount, wages, 0.0);
    }
    // Deductions limited to a percent of the net pay.
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        const YTDRecord& row = (**h).rec;
        if (row.kind != ytdDeduction && row.kind != ytdEmployer) continue;
        if (!Bit(row.empFlags, kLimitBit) || !Bit(row.empFlags, kYearlyBit) || !Bit(row.empFlags, kLimitPercentBit)) continue;
        const LongInt cap = money::ProductCents(money::Dollars(SETPRINTUNIT_NETPAY), PercentOfNetLimit(h), -2);
        if (row.amount > cap) (**h).rec.amount = cap;
    }
    // The loan repayment.
    LongInt payment = 0, remaining = 0;
    SmallInt deductionNumber = 0;
    LOANMANAGER_CHECKLOANMANAGER(payment, remaining, deductionNumber, SETPRINTUNIT_NETPAY);
    // A loan without a deduction item to repay it through takes nothing; the
    // item's own line of a loan with nothing to repay now is 0.
    if (payment > 0 && deductionNumber > 0)
        PROCESSPAYROLLUNIT_ADDLOANPAYMENT(payment, UTILITIES_ROUND(100.0 * SETPRINTUNIT_V11GETWAGES(nullptr)),
                                          deductionNumber);
    else if (deductionNumber > 0)
        for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next)
            if ((**h).rec.kind == ytdDeduction && (**h).rec.item == deductionNumber - 1) (**h).rec.amount = 0;
}

void PROCESSPAYROLLUNIT_ADDLOANPAYMENT(LongInt payment, LongInt wages, SmallInt deductionNumber) {
    const SmallInt index = SmallInt(deductionNumber - 1);
    YTDRecInMemHndl found = nullptr;
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next)
        if ((**h).rec.kind == ytdDeduction && (**h).rec.item == index) found = h;
    if (found) {
        (**found).rec.amount = payment;
        return;
    }
    IncWithRec definition{};
    if (const OSErr err = diskutils::ReadItemDefinition(kItemDeduction, index, definition); err != noErr)
        LogFailure("The loan's deduction item cannot be read", err);
    auto line = reinterpret_cast<YTDRecInMemHndl>(NewHandleClear(Size(sizeof(YTDRecinMem))));
    if (!line) return;
    if (YTDRecInMemHndl last = LastCheckLine())
        (**last).next = line;
    else
        GLOBALVARIABLES_FIRSTYTD = line;
    YTDRecinMem& l = **line;
    l.rec.item = index;
    l.rec.kind = ytdDeduction;
    l.rec.amount = payment;
    l.rec.rate = wages;
    l.rec.empFlags = l.itemMethodWord = definition.methodWord;
    l.rec.reserved24 = kLoanLineMark;
    l.rec.typeWord = l.itemTypeWord = definition.typeWord;
    l.rec.exemption = l.itemExemptionWord = definition.exemptionListID;
    l.title = definition.title;
}

void PROCESSPAYROLLUNIT_SORTDEDUCTIONS() {
    GLOBALVARIABLES_FIRSTWITHHOLDING = Partition(GLOBALVARIABLES_FIRSTWITHHOLDING, [](const RecInMem& i) {
        const LongInt t = i.rec.typeWord;
        return !(IsTaxLine(t) || BITCHECKER_DEDISSS(t) || BITCHECKER_DEDISMEDICARE(t));
    });
}

std::string CheckWithholdingPairs() { return TaxTotalsOfLines().text(); }

// ---- Employer contributions -----------------------------------------------------------

void PROCESSPAYROLLUNIT_CALCULATECONTRIBUTIONS() {
    if (!setprintunit::IncomesFitACheck()) return;
    const TaxTotals totals = TaxTotalsOfLines();
    const std::string pairs = totals.text();
    for (RecInMemHndl item = GLOBALVARIABLES_FIRSTEMPLOYER; item; item = (**item).next)
        if (!Bit((**item).rec.methodWord, kNetPercentBit)) CalculateContribution(item, totals, pairs);
    SETPRINTUNIT_NETPAY = CheckNetPayOfLines();
    for (RecInMemHndl item = GLOBALVARIABLES_FIRSTEMPLOYER; item; item = (**item).next) {
        const RecInMem& i = **item;
        if (!Bit(i.rec.methodWord, kNetPercentBit)) continue;
        double wages = SETPRINTUNIT_V11GETWAGES(item);
        double amount = Product(money::Dollars(SETPRINTUNIT_NETPAY), (**item).entryValue, -2);
        ApplyEmployerLimits(**item, ItemRate(**item), amount, wages);
        AppendEmployerLine(item, amount, wages);
    }
}
