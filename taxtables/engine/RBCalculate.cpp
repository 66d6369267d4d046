/*
 * Computes the tax for one tax item from a filled calculation block. RBCalculateTax finds the base
 * tax and, by its simple flag, either applies rates and a yearly limit directly or runs a complex
 * method through pre-calculation, calculation and post-calculation. Those phases hand figures on
 * through a shared variable list, in which A is the running amount. The current tax, method and
 * trace flags are file-level state, so calculations must not nest or overlap: a second call would
 * clear the list and the method of the first.
 */
#include "taxtables/engine/RBCalculate.h"

#include <cmath>
#include <string>

#include "app/GlobalVariables.h"
#include "calc/MoneyMath.h"
#include "platform/Memory.h"
#include "taxtables/engine/RBConversions.h"
#include "taxtables/engine/RBFormula.h"
#include "taxtables/engine/RBQueries.h"
#include "taxtables/engine/RBTaxFile.h"

namespace {

// ---- Computation state (valid during one RBCalculateTax) ---------------------
bool gDebug = false;
bool gTrace = false;
bool gNeedsRerun = false;
RBBaseTaxHndl gBaseTax = nullptr;
RBComplexMethodHndl gMethod = nullptr;

// A sheltering list longer than this is taken to be damaged and read no further.
constexpr int kMaxCalcVariables = 10000;

void ResetCalculationModule() {
    gDebug = gTrace = gNeedsRerun = false;
    gBaseTax = nullptr;
    gMethod = nullptr;
}
const GlobalReset kReset(ResetCalculationModule);

// The flag is tested inside, so callers build the text even when nothing is recorded; costly text
// belongs behind a test of gDebug.
void Debug(const std::string& text) {
    if (gDebug) AddToTrace(text);
}
void Trace(const std::string& text) {
    if (gTrace) AddToTrace(text);
}

// This text serves the variable list as well as the trace, so a change of its format can change
// computed taxes.
std::string Num(double v) {
    Str255 s;
    RBLRealToString(v, s);
    return std::string(s.bytes());
}

std::string Int(LongInt v) { return std::to_string(v); }

void SetVariable(const char* name, double v) { AddToVariableList(name, Num(v).c_str()); }

// False without a method, so code behind a true answer may dereference gMethod.
bool MethodFlag(SmallInt bit) { return gMethod != nullptr && RBLFlagBit((**gMethod).rec.flags, bit); }

// Gross pay less the sheltered amounts of the block's list.
double WagesOf(RBTaxCalculation* block) {
    // -1.0 marks wages that were not given; 0 is a real amount and is used. SimpleMethod writes
    // its wages back to this field, so a block used again keeps them unless the caller sets -1.0
    // once more.
    double wages = block->appWages;
    if (wages != -1.0) return wages;
    Debug("appWages not found");
    wages = block->grossPay;
    int n = 0;
    for (RBCalcVariableHndl v = block->calcVariables; v != nullptr && n < kMaxCalcVariables; v = (**v).next, ++n)
        if (ShelteredDeduction(gBaseTax, v)) wages -= (**v).amount;
    return wages;
}

double SimpleMethod(RBTaxCalculation* block) {
    Debug("Simple Method Found");
    double wages = WagesOf(block);
    RBSimpleMethodHndl m = ReturnSimpleMethodFromID(block->taxItemID);
    // -2.0 reports a missing record, as in RBCalculateTax, and is not an amount of tax. A missing
    // complex method gives 0 instead.
    if (m == nullptr) return -2.0;
    const RBSimpleMethodRec method = **m;
    bool employer = block->side == kRBSideEmployer;
    double rate = employer ? method.rateEmpR : method.rateEmpE;
    // The yearly limit as every place that shows it reads it.
    double limit = RBReturnTaxItemLimit(block->taxItemID, !employer);
    double rateAbove = employer ? method.rateAboveEmpR : method.rateAboveEmpE;
    Debug(" (**mySimpleMethod).rateEmpR=" + Num(method.rateEmpR));
    Debug(" (**mySimpleMethod).limitEmpR=" + Num(method.limitEmpR));
    Debug(" (**mySimpleMethod).rateEmpE=" + Num(method.rateEmpE));
    Debug(" (**mySimpleMethod).taxTypeID=" + Int(method.taxTypeID));
    Debug(" (**mySimpleMethod).flags=" + Int(method.flags));
    // A stored limit of 0 means no limit, so it is replaced by an amount that ordinary wages never
    // reach.
    if (limit == 0.0) limit = 999999999999.99;
    double ytd = block->ytdWages;
    double tax = 0.0;
    if (rateAbove == 0.0) {
        // With no rate above the limit, only the room left is taxed. For a limit of 10,000, 9,500
        // already earned and wages of 800, the wages become 500; at a rate of 2 the tax is 10.00.
        if (wages + ytd > limit) {
            Trace("Applying upper limit");
            wages = money::Dollars(money::CentsOf(limit - ytd));  // the room, to the cent
        }
        // Once earlier wages exceed the limit the room is negative, and without this floor the tax
        // would be too.
        if (wages < 0) wages = 0;
        block->appWages = wages;
        // A percent of the wages, exact and rounded to the cent once.
        tax = money::Dollars(money::ProductCents(wages, rate, -2));
    } else {
        // With a second rate the wages are split at the limit. A limit of 10,000, 9,500 already
        // earned and wages of 800 give 300 above and 500 below; at rates of 1 and 2 the tax is
        // 3.00 + 10.00 = 13.00.
        double below = 0.0, above = 0.0;
        if (wages + ytd > limit) {
            if (ytd > limit) {
                above = wages;
            } else {
                above = money::Dollars(money::CentsOf(wages + ytd - limit));
                below = money::Dollars(money::CentsOf(wages - above));
            }
        } else {
            below = wages;
        }
        block->appWages = wages;
        // Both shares are added unrounded and the sum is rounded once, so the split cannot add a
        // rounding difference of its own.
        const money::Decimal sum =
            money::Plus(money::Shifted(money::Times(money::DecimalOf(above), money::DecimalOf(rateAbove)), -2),
                        money::Shifted(money::Times(money::DecimalOf(below), money::DecimalOf(rate)), -2));
        tax = money::Dollars(money::CentsOf(sum));
    }
    if (gDebug) {
        Str255 six;
        RBLRealToStringManyPlaces(rate / 100.0, six);
        Debug("A=" + Num(wages));
        Debug("Rate=" + std::string(six.bytes()));
        Debug("------------------");
        Debug("result = " + Num(tax));
        Debug(" ");
    }
    return tax;
}

double ComplexMethod(RBTaxCalculation* block) {
    Debug("Complex Method Found");
    gMethod = ReturnComplexMethodFromID(block->taxItemID);
    if (gMethod == nullptr) {
        Debug("Error! Complex method missing");
        Debug(" ");
        return 0.0;
    }
    // The block's own variables go in before the defaults are expanded, and both steps precede the
    // phases, which read such names as PP, F, S and Tn from the list.
    ExtractVariableList(block->variableText);
    RBExpandDefaults();
    double result = 0.0;
    // This flag skips all three phases, formulas included, and leaves the result at 0.
    if (MethodFlag(kRBMethodZero)) {
        Debug("Tax pre-defined as zero");
    } else {
        RBPreCalculation(block);
        RBCalculation(block);
        result = RBPostCalculation(block);
    }
    if (gDebug) {
        AddVariableListToTrace();
        Debug("------------------");
    }
    // The list is emptied only after the trace has printed it, so that no variable reaches the
    // next calculation.
    ClearVariableList();
    return result;
}

// The first row whose "through" is at least the amount or 0; its number (from 1).
RBTableRowNode* MatchRow(RBTableSetHndl table, double amount, int* number) {
    // Rows are tried in link order, so they must rise by "through", with a 0 row last because it
    // matches any amount. With rows through 1000, 5000 and 0, an amount of 5000 takes row 2 and
    // 7000 takes row 3. If nothing matches, number is left unset.
    int n = 0;
    for (Handle h = (**table).firstRow; h != nullptr; h = (**reinterpret_cast<RBTableRowNode**>(h)).nextNode) {
        ++n;
        RBTableRowNode* row = *reinterpret_cast<RBTableRowNode**>(h);
        if (row->rec.through >= amount || row->rec.through == 0.0) {
            *number = n;
            return row;
        }
    }
    return nullptr;
}

std::string TableName(RBTableSetHndl table) { return std::string((**table).rec.name.bytes()); }

money::Decimal Negated(const money::Decimal& value) { return money::Times(value, money::DecimalOf(-1, 0)); }

// (amount - subtract) x multiply of a table row, exact in decimal.
money::Decimal RowProduct(double amount, const RBTableRowNode* row) {
    // Multiply is a plain factor, not a percent: amount 7000, subtract 5000 and multiply 0.1 give
    // 200.
    return money::Times(money::Plus(money::DecimalOf(amount), Negated(money::DecimalOf(row->rec.subtract))),
                        money::DecimalOf(row->rec.multiply));
}

}  // namespace

// Meant for a block that holds no list yet: the pointer is dropped without disposing its entries,
// so a used block needs RBCleanUpCalcVarList first.
void RBInitCalcVarList(RBTaxCalculation* block) {
    if (block == nullptr) return;
    block->options = 0;
    block->traceHandle = nullptr;
    block->calcVariables = nullptr;
}

void RBCleanUpCalcVarList(RBTaxCalculation* block) {
    if (block == nullptr) return;
    RBCalcVariableHndl v = block->calcVariables;
    int n = 0;
    while (v != nullptr && n++ < kMaxCalcVariables) {
        // The link is read before its handle is disposed, since it lies inside that handle.
        RBCalcVariableHndl next = (**v).next;
        DisposeHandle(reinterpret_cast<Handle>(v));
        v = next;
    }
    // With the head cleared, a second clean-up finds nothing to dispose.
    block->calcVariables = nullptr;
}

double RBCalculateTax(RBTaxCalculation* block) {
    if (block == nullptr) return -2.0;
    // The rerun mark is cleared here and copied to the block at the end, so RBSetNeedsRerun counts
    // only while a calculation runs. A missing base tax leaves the block's mark false.
    gNeedsRerun = false;
    block->needsRerun = false;
    gDebug = (block->options & kRBOptionDebug) != 0;
    gTrace = (block->options & kRBOptionTrace) != 0;
    ClearVariableList();
    gMethod = nullptr;
    gBaseTax = ReturnBaseTaxFromID(block->taxItemID);
    if (gBaseTax == nullptr) return -2.0;
    double result = RBLFlagBit((**gBaseTax).rec.flags, kRBBaseTaxSimple) ? SimpleMethod(block) : ComplexMethod(block);
    block->needsRerun = gNeedsRerun;
    // The record handles are dropped, but the debug and trace flags keep the values of this call
    // until the next one.
    gBaseTax = nullptr;
    gMethod = nullptr;
    return result;
}

void RBPreCalculation(RBTaxCalculation* block) {
    Trace("trace **Precalc phase entered**");
    // The method's rates go into the list so that formulas can use them by name.
    if (gMethod != nullptr) {
        SetVariable("Pc", (**gMethod).rec.pc);
        SetVariable("Fr", (**gMethod).rec.fr);
        SetVariable("Sr", (**gMethod).rec.sr);
    }
    double wages = WagesOf(block);
    double base = MethodFlag(kRBMethodBaseIsGross) ? block->grossPay : wages;
    // F, S and the base are raised to yearly amounts by the same factor, each rounded to the cent.
    // With PP = 2 the factor is 52, so 1,000.00 becomes 52,000.00.
    if (MethodFlag(kRBMethodAnnualize)) {
        Trace("trace Applying annualizations");
        SmallInt f = RBReturnAnnualizeFactor();
        if (f != 0) {
            SetVariable("F", money::RoundedStep(f, '*', GetVariableValue("F", true), 2));
            SetVariable("S", money::RoundedStep(f, '*', GetVariableValue("S", true), 2));
            base = money::RoundedStep(f, '*', base, 2);
        }
    }
    // A must be set before the pre-formula runs, so that the formula can read the base. The
    // formula's return value is dropped; later phases take A from the list.
    std::string a = Num(base);
    AddToVariableList("A", a.c_str());
    Trace("trace A=" + a);
    RBCalculateFormula(block, gMethod ? (**gMethod).preFormula : nullptr);
}

void RBCalculation(RBTaxCalculation* block) {
    Trace("trace **Calculation phase entered**");
    // The flags are tested independently and each method replaces the result of the one before.
    // With several flags set, the last in this order decides what goes into A.
    bool any = false;
    double result = 0.0;
    if (MethodFlag(kRBMethodPercent)) result = RBPercentCalc(block), any = true;
    if (MethodFlag(kRBMethodPercentOfFed)) result = RBPercentOfFedCalc(block), any = true;
    if (MethodFlag(kRBMethodPercentOfState)) result = RBPercentOfStateCalc(block), any = true;
    if (MethodFlag(kRBMethodLookupTable)) result = RBLookupTableCalc(block), any = true;
    if (MethodFlag(kRBMethodFormula)) result = RBCalculateFormula(block, (**gMethod).calcFormula), any = true;
    // Without a method of this phase, A stays as the pre-calculation left it.
    if (!any) return;
    std::string a = Num(result);
    AddToVariableList("A", a.c_str());
    Trace("trace A=" + a);
}

double RBPostCalculation(RBTaxCalculation* block) {
    Trace("trace **Postcalculation phase entered**");
    // The post-formula runs before A is read, so a change it makes to A reaches the returned tax.
    RBCalculateFormula(block, gMethod ? (**gMethod).postFormula : nullptr);
    double result = GetVariableValue("A", true);
    if (MethodFlag(kRBMethodDeannualize)) {
        Trace("trace Applying annualizations");
        SmallInt f = RBReturnAnnualizeFactor();
        // Undoes the yearly scaling with the factor that RBPreCalculation used, as long as PP is
        // unchanged: 5,200.00 at 52 gives 100.00.
        if (f != 0) result = money::RoundedStep(result, '/', f, 2);
    }
    // Whole dollars come last, so the amount for the pay period is rounded and not the yearly one.
    if (MethodFlag(kRBMethodRoundDollars)) result = myRound(result);
    Trace("---------------");
    return result;
}

namespace {
double PercentMethod(const char* baseName, const char* pctName, double pct, const char* title, const char* tag) {
    if (gTrace) AddToTrace(title);
    double base = GetVariableValue(baseName, false);
    // This value is only traced; the product uses pct, which the callers take from the method
    // record.
    double shown = GetVariableValue(pctName, false);
    Trace(std::string("trace [") + tag + "] " + baseName + "=" + Num(base));
    // The shift by -2 turns the percent into a fraction: a base of 1,250.00 at 4 gives 50.00.
    Trace(std::string("trace [") + tag + "] Pct=" + Num(shown));
    // The exact decimal product, rounded half up to the cent.
    return money::RoundedTo(money::Shifted(money::Times(money::DecimalOf(base), money::DecimalOf(pct)), -2), 2).approx;
}
}  // namespace

double RBPercentCalc(RBTaxCalculation*) {
    double pct = gMethod ? (**gMethod).rec.pc : 0.0;
    return PercentMethod("A", "Pc", pct, "trace Percentage calculation applied", "%calc");
}

// F may already be a yearly amount, because RBPreCalculation scales it when the method annualizes.
double RBPercentOfFedCalc(RBTaxCalculation*) {
    double pct = gMethod ? (**gMethod).rec.fr : 0.0;
    return PercentMethod("F", "Fr", pct, "trace Percentage of fed calculation applied", "%fed calc");
}

double RBPercentOfStateCalc(RBTaxCalculation*) {
    double pct = gMethod ? (**gMethod).rec.sr : 0.0;
    return PercentMethod("S", "Sr", pct, "trace Percentage of state calculation applied", "%state calc");
}

double RBLookupTableCalc(RBTaxCalculation* block) {
    Trace("trace Lookup table calculation applied");
    double amount = GetVariableValue("A", false);
    Trace("trace [table] A=" + Num(amount));
    // A tax item with a state reads its table number from a variable named by the abbreviation,
    // such as CATn; -1 means no state and selects plain Tn.
    LongInt j = GetStateIDFromTaxItem(block->taxItemID);
    std::string name = "Tn";
    if (j != -1) {
        char abbr[3];
        RBReturnStateAbbr(j, abbr);
        name = std::string(abbr) + "Tn";
    }
    double tn = GetVariableValue(name.c_str(), false);
    // The range is tested before the cast, because converting a double that does not fit is
    // undefined. Fractions are cut, so 3.9 selects table 3, and a number out of range counts as 0,
    // which ends the lookup with no tax.
    SmallInt number = (tn > 32767 || tn < -32768) ? SmallInt(0) : SmallInt(std::trunc(tn));
    if (number == 0) {
        Trace("trace error: table number returned as zero");
        return 0.0;
    }
    RBTableSetHndl table = ReturnTableFromIDAndNumber(block->taxItemID, number);
    if (table == nullptr) {
        Trace("trace Lookup table not found (Tn invalid?)");
        return 0.0;
    }
    Trace("trace Using table '" + TableName(table) + "'");
    int rowNumber = 0;
    RBTableRowNode* row = MatchRow(table, amount, &rowNumber);
    if (row == nullptr) return 0.0;
    const money::Decimal product = RowProduct(amount, row);
    const money::Decimal add = money::DecimalOf(row->rec.add);
    money::Decimal r = product;
    if (RBLFlagBit((**table).rec.flags, kRBTableReverseAdd)) {
        // The product is taken from the add amount: an add of 500 and a product of 200 give 300.
        // With an add of 0 the product stays as it is.
        if (row->rec.add != 0.0) r = money::Plus(add, Negated(product));
    } else {
        r = money::Plus(product, add);
    }
    Trace("trace Table match found on line " + std::to_string(rowNumber));
    return money::RoundedTo(r, 2).approx;
}

// Does a lookup with the table number and amount passed in, so neither Tn nor A is read. The block
// supplies only the tax item, and a missing table or row gives 0.
double RBCalculateTableDirectly(RBTaxCalculation* block, SmallInt number, double amount) {
    if (block == nullptr) return 0.0;
    RBTableSetHndl table = ReturnTableFromIDAndNumber(block->taxItemID, number);
    if (table == nullptr) {
        Trace("trace Lookup table not found (Tn invalid?)");
        return 0.0;
    }
    Trace("trace Using table '" + TableName(table) + "'");
    int rowNumber = 0;
    RBTableRowNode* row = MatchRow(table, amount, &rowNumber);
    if (row == nullptr) return 0.0;
    const money::Decimal product = RowProduct(amount, row);
    const money::Decimal add = money::DecimalOf(row->rec.add);
    const money::Decimal r = RBLFlagBit((**table).rec.flags, kRBTableReverseAdd) ? money::Plus(product, Negated(add))
                                                                                 : money::Plus(product, add);
    Trace("trace Table match found on line " + std::to_string(rowNumber));
    return money::RoundedTo(r, 2).approx;
}

SmallInt RBReturnAnnualizeFactor() {
    // PP is a code for the pay period, not a count: 3 gives 26 and 5 gives 12. Unknown codes give
    // 1, which leaves amounts unscaled.
    double pp = GetVariableValue("PP", true);
    long code = (pp > 1000 || pp < -1000) ? 0 : long(std::trunc(pp));
    switch (code) {
        case 1: return 280;
        case 2: return 52;
        case 3: return 26;
        case 4: return 24;
        case 5: return 12;
        case 6: return 10;
        case 7: return 4;
        case 8: return 2;
        case 9: return 1;
        default: return 1;
    }
}

LongInt myRound(double x) {
    // Infinities and NaN become 0 and large values are held to the 32-bit range, since the cast
    // below is undefined for values outside it.
    if (!std::isfinite(x)) return 0;
    if (x > 2147483647.0) x = 2147483647.0;
    if (x < -2147483648.0) x = -2147483648.0;
    LongInt n = LongInt(std::trunc(x));
    // Halves go up, so 2.5 becomes 3; the second test keeps the largest integer from overflowing.
    if (x - n >= 0.5 && n < 2147483647) n = n + 1;
    return n;
}

Boolean ShelteredDeduction(RBBaseTaxHndl, RBCalcVariableHndl entry) {
    if (entry != nullptr) (void)ReturnBaseTaxFromID((**entry).itemID);
    return false;
}

Boolean RBDebugOutput() { return gDebug; }
Boolean RBTraceOutput() { return gTrace; }
void RBSetNeedsRerun() { gNeedsRerun = true; }
// Null during a simple tax and between calculations, so callers must test it before use.
RBComplexMethodHndl RBCurrentComplexMethod() { return gMethod; }
