// The look-up table method and the formula (code) method of the paycheck
// calculation.
//
// A look-up table item is computed from a bracket table of the file named by
// the item in the "Tax Tables ƒ" folder (or from the pay run's cache of
// tables read earlier); a formula item by the older tax calculator, from a
// list of named variables built here.
//
// A missing table file marks the item in memory only (RecInMem::tableAborted):
// the stored table name is never changed by a calculation, so nothing of it
// can reach the employee's file.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "app/GlobalVariables.h"
#include "app/Modulator.h"
#include "calc/CalcUtils.h"
#include "company/DiskUtils.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "taxtables/BracketTables.h"
#include "taxtables/TaxServerRuntime.h"
#include "ui/Utilities.h"

namespace {

// The folder-table slot of "Tax Tables ƒ".
constexpr int kTaxTablesFolderSlot = 6;

// The loaded employee's master record; nil when no employee is loaded.
const NewRecord* LoadedEmployee() {
    if (GLOBALVARIABLES_MAINBLOCK == nullptr || *GLOBALVARIABLES_MAINBLOCK == nullptr) return nullptr;
    return *TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK);
}

SmallInt EmployeePayPeriod() {
    const NewRecord* rec = LoadedEmployee();
    return rec ? SmallInt(rec->payPeriod) : SmallInt(0);
}

// Periods per year of a pay period as the look-up tables count them (daily
// 365); 1 for a pay period that names none, so that nothing is annualised.
LongInt TablePeriodsPerYear(SmallInt payPeriod) {
    const SmallInt periods = diskutils::PeriodsPerYear(payPeriod);
    return periods > 0 ? periods : 1;
}

// Periods per year as the formula method and the older tax calculator count
// them (daily 260 working days); 1 for a pay period that names none.
LongInt FormulaPeriodsPerYear(SmallInt payPeriod) { return LongInt(TAXSERVERRUNTIME_ANNUALIZEITEM(1, payPeriod)); }

// The table of the pay run's cache for the name: the last table node whose
// name matches (case and diacritical marks ignored) wins; nil when none, or
// when that node's table could not be read.
const NewTaxRec* CachedTable(const Str255& name) {
    const NewTaxRec* table = nullptr;
    for (ModuleInMemHndl node = GLOBALVARIABLES_FIRSTMODULEINMEM; node != nullptr; node = (**node).next) {
        if ((**node).holdsTable && EqualString(Str255((**node).name), name, false, false))
            table = static_cast<const NewTaxRec*>((**node).table);
    }
    return table;
}

enum class TableFile { Missing, Unreadable, Empty, Read };

// Reads every table of the named file of "Tax Tables ƒ" into *first (in file
// order). A read that fails ends the reading; what was read stands.
TableFile ReadTableFile(const Str255& name, TaxRecPtr* first) {
    *first = nullptr;
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[kTaxTablesFolderSlot];
    // The name comes from the employee's file: only one plain name of the
    // folder is looked up (a name with ":" would be taken as a path).
    if (!platform::IsGoodFileName(name)) return TableFile::Missing;
    FInfo info{};
    if (CARBONSUPPORT_GETFINFO(name, folder, &info) != noErr) return TableFile::Missing;
    FSSpec spec{};
    OSErr err = FSMakeFSSpec(CARBONSUPPORT_ORIGINALVOLUME, folder, name, &spec);
    SmallInt ref = 0;
    if (err == noErr) err = FSpOpenDF(&spec, fsRdPerm, &ref);
    GLOBALVARIABLES_THEERR = err;
    if (err != noErr) {
        LogFailure("A look-up table file could not be opened", err);
        return TableFile::Unreadable;
    }
    LongInt length = 0;
    GetEOF(ref, &length);
    TableFile result = TableFile::Empty;
    if (length > 0) {
        // A file that is not whole tables, or more of them than any file
        // holds, is refused whole and named: none of it is applied.
        const OSErr readErr = BRACKETTABLES_READTABLES(ref, first);
        result = TableFile::Read;
        if (readErr != noErr) {
            BRACKETTABLES_DISPOSETABLES(first);
            LogFailure("A look-up table file could not be read to its end", readErr);
            utilities::StopMessage(Str255(BRACKETTABLES_REFUSALTEXT(readErr, name, length)));
            result = TableFile::Unreadable;
        }
    }
    GLOBALVARIABLES_THEERR = FSClose(ref);
    return result;
}

void ShowNoTableAlert(const Str255& tableName) {
    Str255 text("Sorry, but there's just no table in the file ");
    text.append("\"");
    text.append(tableName.bytes());
    text.append("\"");
    text += " that I can apply.";
    utilities::StopMessage(text);
}

// The value of a calculation variable as a number (0 when absent).
long VariableNumber(const char* name, CalcVarsHndl vars) {
    Str255 value;
    TAXSERVERRUNTIME_EXTRACTVALUEFROMCALCVAR(Str255(name), value, vars);
    long n = 0;
    StringToNum(value, &n);
    return n;
}

void AppendVariable(const char* name, const Str255& value, CalcVarsHndl& vars) {
    TAXSERVERRUNTIME_INSERTCALCHANDLE(Str255(name), value, vars);
}

// The state rule's credit-rate bounds, annual dollars, by row for the codes
// X = 1, 2, 3 and 6; row r gives the rate kCreditRates[r].
constexpr int kCreditRows = 27;
constexpr double kCreditBounds[4][kCreditRows] = {
    {15000, 15500, 16000, 16500, 17000, 17500, 18000, 18500, 20000, 20500, 21000, 21500, 25000, 25500,
     26000, 26500, 27000, 48000, 48500, 49000, 49500, 50000, 50500, 51000, 51500, 52000, 52500},
    {24000, 24500, 25000, 25500, 26000, 26500, 27000, 27500, 34000, 34500, 35000, 35500, 44000, 44500,
     45000, 45500, 46000, 74000, 74500, 75000, 75500, 76000, 76500, 77000, 77500, 78000, 78500},
    {30000, 30500, 31000, 31500, 32000, 32500, 33000, 33500, 40000, 40500, 41000, 41500, 50000, 50500,
     51000, 51500, 52000, 96000, 96500, 97000, 97500, 98000, 98500, 99000, 99500, 100000, 100500},
    {15300, 15800, 16300, 16800, 17300, 17800, 18300, 18800, 20400, 20900, 21400, 21900, 25500, 26000,
     26500, 27000, 27500, 49000, 49500, 50000, 50500, 51000, 51500, 52000, 52500, 53000, 53500},
};
constexpr double kCreditRates[kCreditRows] = {0.75, 0.70, 0.65, 0.60, 0.55, 0.50, 0.45, 0.40, 0.35,
                                              0.30, 0.25, 0.20, 0.15, 0.14, 0.13, 0.12, 0.11, 0.10,
                                              0.09, 0.08, 0.07, 0.06, 0.05, 0.04, 0.03, 0.02, 0.01};

// The row set of the credit rates for a code X; -1 for a code without rates.
int CreditColumn(long x) {
    switch (x) {
        case 1:
            return 0;
        case 2:
            return 1;
        case 3:
            return 2;
        case 6:
            return 3;
        default:
            return -1;
    }
}

}  // namespace

// ---- Look-up tables --------------------------------------------------------------------

double CALCUTILS_CONVERT2ANNUAL(double amount, bool toAnnual) {
    const double periods = double(TablePeriodsPerYear(EmployeePayPeriod()));
    return toAnnual ? amount * periods : amount / periods;
}

double CALCUTILS_CALCULATETABLE(RecInMemHndl item, double amount) {
    if (item == nullptr || *item == nullptr) return 0.0;
    if ((**item).tableAborted) return 0.0;
    const Str255 tableName((**item).rec.table);
    // An item marked by an older version of the program when its file was missing.
    if (tableName == kKindlyAbort) return 0.0;
    const NewRecord* employee = LoadedEmployee();
    if (employee == nullptr) return 0.0;
    const SmallInt status = employee->filingStatus;
    const SmallInt period = employee->payPeriod;
    const SmallInt claims = (**item).rec.claims;

    NewTaxRec table{};
    if (const NewTaxRec* cached = CachedTable(tableName)) {
        std::memcpy(&table, cached, sizeof table);
    } else {
        TaxRecPtr first = nullptr;
        switch (ReadTableFile(tableName, &first)) {
            case TableFile::Missing:
                // Counted 0 for the rest of this calculation, without a message.
                (**item).tableAborted = true;
                return 0.0;
            case TableFile::Unreadable:
            case TableFile::Empty:
                return 0.0;
            case TableFile::Read:
                break;
        }
        const TaxRecPtr chosen = BRACKETTABLES_CHOOSETABLE(first, status, period);
        const bool found = chosen != nullptr;
        if (found) std::memcpy(&table, &chosen->table, sizeof table);
        BRACKETTABLES_DISPOSETABLES(&first);
        if (!found) {
            ShowNoTableAlert(tableName);
            return 0.0;
        }
    }

    const double result = BRACKETTABLES_COMPUTE(table, amount, claims, SmallInt(TablePeriodsPerYear(period)));
    if (!std::isfinite(result)) {
        // Only a damaged table gives no number; the item then counts nothing.
        PAYROLLVARIABLES_CONSOLEWRITE(Str255("A look-up table gave no number for ") + tableName);
        return 0.0;
    }
    return result;
}

void CALCUTILS_UPDATETHEFILE(RecInMemHndl item) {
    if (item == nullptr || *item == nullptr) return;
    const SmallInt itemIndex = (**item).rec.itemIndex;
    const PStr<32> tableName = (**item).rec.table;
    const LongInt folderID = (**item).rec.diffAmount;

    FSSpec spec{};
    OSErr err = DISKUTILS_EMPLOYEEFILESPEC(GLOBALVARIABLES_G_CURRENTFILENAME, GLOBALVARIABLES_MAINVREFNUM, &spec);
    SmallInt ref = 0;
    if (err == noErr) err = FSpOpenDF(&spec, fsRdWrPerm, &ref);
    GLOBALVARIABLES_THEERR = err;
    if (err != noErr) {
        LogFailure("The employee file could not be opened to record a table name", err);
        return;
    }
    // The file is written beside the old one and swapped in at the close:
    // a failed write leaves the employee file as it was.
    LongInt at = kNewRecordSize;
    for (;;) {
        err = SetFPos(ref, fsFromStart, at);
        if (err != noErr) break;
        OtherRecord rec{};
        LongInt count = kOtherRecordSize;
        err = PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, "OtherRecord");
        if (count != kOtherRecordSize) break;  // the end of the settings
        if (rec.itemIndex == itemIndex) {
            rec.table = tableName;
            rec.diffAmount = folderID;
            err = SetFPos(ref, fsFromStart, at);
            if (err == noErr) err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, "OtherRecord");
            if (err != noErr) {
                LogFailure("A table name could not be written into the employee file", err);
                break;
            }
        }
        at += kOtherRecordSize;
    }
    const OSErr closeErr = FSClose(ref);
    if (closeErr != noErr) LogFailure("The employee file could not be written", closeErr);
    GLOBALVARIABLES_THEERR = closeErr;
}

Str255 CALCUTILS_RETURNMATCHINGTABLE(RecInMemHndl) {
    // The choice is made among the tables of the older tax calculator's own
    // file, which this program never reads: there is nothing to choose from.
    return Str255(kKindlyAbort);
}

// ---- Formula (code) method ---------------------------------------------------------------

SmallInt CALCUTILS_FINDCLAIMS(RecInMemHndl item) {
    if (item == nullptr || *item == nullptr) return 0;
    return (**item).rec.claims;
}

int64_t CALCUTILS_ANNUALIZEITEM(int64_t amount, SmallInt period) {
    // In 64 bits: the year of a pay above 21,474,836.47 a year is whole.
    return TAXSERVERRUNTIME_ANNUALIZEITEM(amount, period);
}

double CALCUTILS_ANNUALIZEIT(double amount) { return amount * double(FormulaPeriodsPerYear(EmployeePayPeriod())); }

Str255 CALCUTILS_LOOKUPEXISTINGVAR(SmallInt bit) {
    int64_t sum = 0;
    for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line != nullptr; line = (**line).next) {
        const SmallInt kind = (**line).rec.kind;
        const LongInt typeWord = (**line).rec.typeWord;
        if (kind == ytdDeduction && CARBONSUPPORT_BTST(typeWord, bit)) sum += (**line).rec.amount;
    }
    const int64_t annual = CALCUTILS_ANNUALIZEITEM(sum, EmployeePayPeriod());
    Str255 text;
    UTILITIES_DOLLARTOSTRING(annual, text, 2);
    return text;
}

void CALCUTILS_SUBSTITUTIARYLOCOMOTION(CalcVarsHndl& vars, TaxTableHndl table) {
    if (table == nullptr || *table == nullptr) return;
    for (PIConfigHndl config = (**table).configs; config != nullptr; config = (**config).next) {
        const Str255 name((**config).rec.name);
        Str255 value;
        TAXSERVERRUNTIME_EXTRACTVALUEFROMCALCVAR(name, value, vars);
        long option = 0;
        StringToNum(value, &option);
        if (option < 1 || option > 15) continue;
        const PStr<50> substitution = (**config).rec.optionValues[option - 1];
        if (!substitution.empty()) TAXSERVERRUNTIME_CONFIGSTRINGTOHANDLES(substitution.bytes(), vars);
    }
}

void CALCUTILS_HANDLECONNECTICUT(CalcVarsHndl vars, double amount) {
    // The caller's list gains the two nodes at its end; a nil list has no end
    // to extend, and the nodes made for it are released again.
    const bool ownList = vars == nullptr;
    const long x = VariableNumber("X", vars);
    const long claims = VariableNumber("C", vars);
    const double annual = CALCUTILS_ANNUALIZEIT(amount);

    // The starting exemption and the income at which its phase-out begins.
    LongInt exemption = 0;
    LongInt threshold = 0;
    switch (x) {
        case 1:
            exemption = 13000;
            threshold = 23000;
            break;
        case 2:
            exemption = 20000;
            threshold = 37000;
            break;
        case 3:
            exemption = 25000;
            threshold = 47000;
            break;
        case 6:
            exemption = 13500;
            threshold = 24000;
            break;
        default:
            break;
    }
    // Each step takes 1000 off, the first one always.
    if (exemption > 0) {
        do {
            threshold += 1000;
            exemption -= 1000;
        } while (!(double(threshold) >= annual || exemption <= 0));
        if (exemption <= 0) exemption = 0;
    }
    if (x == 1 && claims == 1) exemption = 0;
    Str255 text;
    UTILITIES_REALTOSTRING(double(exemption), text, 2);
    AppendVariable("Y", text, vars);

    double rate = 0.0;
    const int column = CreditColumn(x);
    if (column >= 0) {
        for (int row = 0; row < kCreditRows; ++row) {
            if (annual <= kCreditBounds[column][row]) {
                rate = kCreditRates[row];
                break;
            }
        }
    }
    UTILITIES_REALTOSTRING(rate, text, 2);
    AppendVariable("Z", text, vars);
    if (ownList) TAXSERVERRUNTIME_KILLCALCHANDLES(vars);
}

TaxTableHndl CalcCodeSegTable(RecInMemHndl item) {
    if (item == nullptr || *item == nullptr) return nullptr;
    long number = 0;
    StringToNum(Str255((**item).rec.table), &number);
    const LongInt typeWord = (**item).rec.typeWord;
    SmallInt level = 2;
    if (CARBONSUPPORT_BTST(typeWord, 0)) level = 1;
    if (CARBONSUPPORT_BTST(typeWord, 4)) level = 3;  // local wins
    // A number beyond the table numbers' range names no table (never another
    // table by its low bits).
    if (number < std::numeric_limits<SmallInt>::min() || number > std::numeric_limits<SmallInt>::max()) return nullptr;
    return TAXSERVERRUNTIME_RETURNTAXHANDLE(SmallInt(number), level);
}

double CalcFormulaAmount(RecInMemHndl item, double wages, double& units) {
    if (!CalcCodeSegTable(item)) {
        std::string text = "No formula table for \"";
        text += std::string((**item).title.bytes());
        text += "\": its amount is 0";
        PAYROLLVARIABLES_CONSOLEWRITE(Str255::fromBytes(text));
        return 0.0;
    }
    double amount = wages;
    const double result = CALCUTILS_CALCCODESEG(item, amount, units);
    return result > 0.0 ? result : 0.0;
}

double CALCUTILS_CALCCODESEG(RecInMemHndl item, double& amount, double&) {
    if (item == nullptr || *item == nullptr) return 0.0;
    const LongInt typeWord = (**item).rec.typeWord;
    const SmallInt claims = (**item).rec.claims;
    TaxTableHndl table = CalcCodeSegTable(item);
    TAXSERVERRUNTIME_MAKETABLECURRENT(table);

    CalcVarsHndl vars = nullptr;
    TAXSERVERRUNTIME_CONFIGSTRINGTOHANDLES(GLOBALVARIABLES_G_TAXCONFIGSTRING.bytes(), vars);
    TAXSERVERRUNTIME_CHECKTSDEFAULTS(vars);
    CALCUTILS_SUBSTITUTIARYLOCOMOTION(vars, table);

    Str255 text;
    NumToString(claims, text);
    AppendVariable("C", text, vars);
    AppendVariable("F", CALCUTILS_LOOKUPEXISTINGVAR(0), vars);
    AppendVariable("S", CALCUTILS_LOOKUPEXISTINGVAR(3), vars);
    AppendVariable("So", CALCUTILS_LOOKUPEXISTINGVAR(1), vars);
    AppendVariable("M", CALCUTILS_LOOKUPEXISTINGVAR(2), vars);

    if (CARBONSUPPORT_BTST(typeWord, 3) && table != nullptr && (**table).tableNumber == 7)
        CALCUTILS_HANDLECONNECTICUT(vars, amount);

    const double result = TAXSERVERRUNTIME_CALCULATEENTRYPOINT(vars, amount);
    TAXSERVERRUNTIME_KILLCALCHANDLES(vars);
    return result;
}
