/*
 * Computes tax amounts from a chain of table items, using "name=value;" strings and small formulas
 * over named variables. MAKETABLECURRENT chooses an item, points the method and row globals into
 * it and copies its configuration records. CALCULATEENTRYPOINT then puts the wages and the method
 * into a pay item, which CALCULATEITEM takes through formulas, percentages or bracket rows and
 * back to one pay period. The variable list carries values between statements, and each statement
 * is rewritten, filled in and reduced to one number. Items must be added before one is made
 * current, and released only after the globals have let go of them.
 */
#include "taxtables/TaxServerRuntime.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "calc/MoneyMath.h"
#include "company/DiskUtils.h"
#include "platform/Dialogs.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "ui/Utilities.h"

// The configuration records on show. This chain is a copy that belongs to the global, so it can be
// disposed without touching the item it came from.
PIConfigHndl TAXSERVERRUNTIME_FIRSTCONFIG = nullptr;
// The head of the chain of table items. The chain owns its items, and each item owns its method,
// rows and configuration records.
TaxTableHndl TAXSERVERRUNTIME_FIRSTTABLE = nullptr;
// The current item, borrowed from the chain above. The method and row globals below point into the
// same item, so they must not be disposed separately and are of no use once the item is released.
TaxTableHndl TAXSERVERRUNTIME_G_MYTABLE = nullptr;
PayMethodHndl TAXSERVERRUNTIME_THETSMETHOD = nullptr;
LUTableHndl TAXSERVERRUNTIME_THETSTABLE = nullptr;

namespace {

void ResetTaxServerGlobals() {
    // Forgotten, not released, like every other global (see GLOBALVARIABLES_RESETALL).
    TAXSERVERRUNTIME_FIRSTCONFIG = nullptr;
    TAXSERVERRUNTIME_FIRSTTABLE = nullptr;
    TAXSERVERRUNTIME_G_MYTABLE = nullptr;
    TAXSERVERRUNTIME_THETSMETHOD = nullptr;
    TAXSERVERRUNTIME_THETSTABLE = nullptr;
}
const GlobalReset kResetTaxServerGlobals(&ResetTaxServerGlobals);

constexpr std::size_t kNameLength = 5;
constexpr std::size_t kValueLength = 32;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// ---- The loaded employee ------------------------------------------------------------------

const NewRecord* LoadedEmployee() {
    Handle h = GLOBALVARIABLES_MAINBLOCK;
    // A block too small for the record counts as no employee. The pointer returned leads into the
    // block itself, so it should be used at once and not kept while memory may move.
    if (!h || !*h || GetHandleSize(h) < Size(sizeof(NewRecord))) return nullptr;
    return reinterpret_cast<const NewRecord*>(*h);
}

// ---- Calculation-variable nodes -----------------------------------------------------------

// Names of variables compare without regard to case or diacritics; a name
// longer than a node holds is compared as the node would hold it.
bool SameVariableName(const PStr<5>& nodeName, std::string_view name) {
    return EqualString(Str255(nodeName), Str255(PStr<5>::fromBytes(name)), false, false);
}

// The walk goes on to the end and keeps the last match, so a value appended later overrides an
// earlier one of the same name.
CalcVarsHndl FindLastVariable(CalcVarsHndl list, std::string_view name) {
    CalcVarsHndl found = nullptr;
    for (CalcVarsHndl h = list; h; h = (**h).next)
        if (SameVariableName((**h).name, name)) found = h;
    return found;
}

CalcVarsHndl LastNode(CalcVarsHndl list) {
    CalcVarsHndl last = list;
    while (last && (**last).next) last = (**last).next;
    return last;
}

// Appends a node (name cut to 5, value to 32); nothing when memory is short.
CalcVarsHndl AppendVariable(std::string_view name, std::string_view value, CalcVarsHndl& list) {
    auto node = reinterpret_cast<CalcVarsHndl>(NewHandleClear(sizeof(CalcVarsRec)));
    if (!node) return nullptr;
    (**node).name = PStr<5>::fromBytes(name.substr(0, std::min(name.size(), kNameLength)));
    (**node).value = PStr<32>::fromBytes(value.substr(0, std::min(value.size(), kValueLength)));
    (**node).next = nullptr;
    // An empty list has no last node, and the new node becomes its head. This is the one case in
    // which the caller's own pointer changes.
    if (CalcVarsHndl last = LastNode(list)) (**last).next = node;
    else list = node;
    return node;
}

std::string VariableText(CalcVarsHndl list, std::string_view name, bool& found) {
    CalcVarsHndl h = FindLastVariable(list, name);
    // Tells a variable with an empty value from one that is missing, as the text is empty for
    // both.
    found = h != nullptr;
    return h ? std::string((**h).value.bytes()) : std::string();
}

// ---- Configuration strings ----------------------------------------------------------------

struct ConfigEntry {
    std::string name;
    std::string value;
    bool ended = false;  // ended by ";"
};

// The entries of a configuration string in order; a last entry without ";"
// is kept with ended false. A further "=" inside a value is dropped.
std::vector<ConfigEntry> ConfigEntries(std::string_view text) {
    std::vector<ConfigEntry> entries;
    ConfigEntry current;
    bool inValue = false;
    for (char c : text) {
        if (c == ';') {
            current.ended = true;
            entries.push_back(std::move(current));
            current = ConfigEntry{};
            inValue = false;
        } else if (c == '=') {
            inValue = true;
        } else {
            (inValue ? current.value : current.name) += c;
        }
    }
    if (!text.empty() && text.back() != ';') entries.push_back(std::move(current));
    return entries;
}

// ---- Configuration records ----------------------------------------------------------------

void DisposeConfigChain(PIConfigHndl& first) {
    for (PIConfigHndl h = first; h;) {
        // The link is read before its node is disposed, because the node's contents are gone
        // afterwards. The other loops that release a chain do the same.
        PIConfigHndl next = (**h).next;
        DisposeHandle(reinterpret_cast<Handle>(h));
        h = next;
    }
    first = nullptr;
}

// A copy of the chain (nil when memory ran out, with nothing left over).
PIConfigHndl CopyConfigChain(PIConfigHndl from) {
    PIConfigHndl first = nullptr, last = nullptr;
    for (PIConfigHndl h = from; h; h = (**h).next) {
        auto node = reinterpret_cast<PIConfigHndl>(NewHandleClear(sizeof(PIConfigNode)));
        if (!node) {
            // A partial copy is released again, so the caller gets either the whole chain or nil.
            DisposeConfigChain(first);
            return nullptr;
        }
        (**node).rec = (**h).rec;
        (**node).next = nullptr;
        if (last) (**last).next = node;
        else first = node;
        last = node;
    }
    return first;
}

void DisposeRowChain(LUTableHndl& first) {
    for (LUTableHndl h = first; h;) {
        LUTableHndl next = (**h).next;
        DisposeHandle(reinterpret_cast<Handle>(h));
        h = next;
    }
    first = nullptr;
}

// Releases an item with everything it owns but does not take it out of the chain at
// TAXSERVERRUNTIME_FIRSTTABLE. It is meant for an item not yet linked or for releasing the whole
// chain.
void DisposeTableItem(TaxTableHndl item) {
    if (!item) return;
    if ((**item).method) DisposeHandle(reinterpret_cast<Handle>((**item).method));
    PIConfigHndl configs = (**item).configs;
    DisposeConfigChain(configs);
    LUTableHndl rows = (**item).rows;
    DisposeRowChain(rows);
    DisposeHandle(reinterpret_cast<Handle>(item));
}

// ---- Formulas -----------------------------------------------------------------------------

bool IsOperator(char c) { return c == '*' || c == '+' || c == '-' || c == '/'; }

// Characters of a formula that are not part of a variable name.
bool IsFormulaCharacter(char c) {
    // Digits count here, so a name inside a formula cannot contain one: "S1" is read as the
    // variable S followed by the digit 1.
    return IsDigit(c) || IsOperator(c) || c == '(' || c == ')' || c == '.' || c == '[' || c == ']';
}

// An empty text passes as well, which ends the reduction of an empty expression. A minus sign does
// not pass.
bool OnlyNumberCharacters(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return IsDigit(c) || c == ',' || c == '.'; });
}

// A point, a comma or a sign makes this false. In an IF statement such a text is therefore looked
// up as a variable and not read as a number.
bool AllDigits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), IsDigit); }

std::string TrimLeadingSpaces(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return std::string(s.substr(i));
}

std::string CentsText(int64_t cents) { return std::string(TAXSERVERRUNTIME_CONVERTLONGINTTOSTRING(cents, 2).bytes()); }

// The trace of one calculation.
struct Trace {
    bool on = false;  // trace mode: every statement is shown
};

// Shows a statement with its value and target (alert 9933) when trace mode
// is on or the statement is marked; button 2 ends trace mode.
void TraceStatement(Trace& trace, bool marked, std::string_view written, int64_t cents, std::string_view target) {
    if (!trace.on && !marked) return;
    ParamText(Str255::fromBytes(written), Str255::fromBytes(CentsText(cents)), Str255::fromBytes(target), Str255());
    // Ending trace mode changes the caller's trace, so it holds for the rest of the calculation.
    // Statements marked with "#" are still shown.
    if (NoteAlert(kTaxServerStatementAlert, nullptr) == 2) trace.on = false;
}

// Every variable of the calculation (alert 9934).
void TraceVariables(CalcVarsHndl vars) {
    std::string list;
    for (CalcVarsHndl h = vars; h; h = (**h).next) {
        list += " ;  ";
        list += (**h).name.bytes();
        list += " = ";
        list += (**h).value.bytes();
    }
    Str255 name;
    if (const NewRecord* e = LoadedEmployee()) name = Str255(e->name);
    ParamText(name, Str255::fromBytes(list), Str255(), Str255());
    NoteAlert(kTaxServerVariablesAlert, nullptr);
}

// One statement's value in cents: the IF form rewritten, the target taken,
// the variables put in and the expression reduced.
int64_t EvaluateStatement(std::string statement, CalcVarsHndl vars, std::string& target) {
    statement = TrimLeadingSpaces(statement);
    if (TAXSERVERRUNTIME_IFTHENSTATEMENT(statement)) TAXSERVERRUNTIME_HANDLEIFTHENELSE(statement, vars);
    // The target is taken after the rewriting, because an IF statement gets its target only when
    // its branch has been chosen. This replaces whatever target the caller had read from the
    // unrewritten text.
    TAXSERVERRUNTIME_GETNEWSUBFORMRESULT(statement, target);
    TAXSERVERRUNTIME_SUBSTITUTEFORMULA(statement, vars);
    return TAXSERVERRUNTIME_CONVERTSTRINGTOLONG(taxserver::Reduce(std::move(statement)));
}

// What a formula's statement hands back to its caller: its target (empty
// for none), its value, whether the formula is a single statement and
// whether this is its last statement.
struct StatementResult {
    std::string target;
    int64_t cents;
    bool single;
    bool last;
};

// Runs a formula, single or compound, calling take for every evaluated statement.
template <typename Take>
void RunFormula(const Str255& formula, CalcVarsHndl& vars, Trace& trace, Take&& take) {
    std::string text(formula.bytes());
    SmallInt count = 0;
    // The text is split afresh for each k, and variables set by one statement are already in the
    // list when the next is evaluated. That is why the order of the statements matters.
    if (TAXSERVERRUNTIME_COMPOUNDFORMULA(text, count)) {
        for (SmallInt k = 1; k <= count; ++k) {
            std::string target, statement;
            bool traced = false;
            TAXSERVERRUNTIME_RETRIEVEFORMULA(text, k, target, statement, traced);
            // An empty piece, such as the one between two semicolons, is passed over without a
            // call to take.
            if (statement.empty()) continue;
            // The statement is passed by value, so the trace below shows it as written and not
            // with its numbers filled in.
            const int64_t cents = EvaluateStatement(statement, vars, target);
            TraceStatement(trace, traced, statement, cents, target);
            take(StatementResult{target, cents, false, k == count});
        }
    } else {
        // A single statement; a closing ";" ends it and is not part of it.
        if (!text.empty() && text.back() == ';') text.pop_back();
        bool traced = false;
        TAXSERVERRUNTIME_CHECKSINGLETRACE(text, traced);
        std::string target;
        const int64_t cents = EvaluateStatement(text, vars, target);
        TraceStatement(trace, traced, text, cents, "A");
        // A single statement reports "A" as its target whatever stands before its "=". Callers
        // test the single flag and take the value directly.
        take(StatementResult{"A", cents, true, true});
    }
}

bool IsAmountTarget(std::string_view target) { return target.size() == 1 && (target[0] == 'A' || target[0] == 'a'); }

// The shift is done on an unsigned number, so the top bit of a negative options value does not
// spread.
bool OptionSet(LongInt options, int bit) { return (uint32_t(options) >> bit) & 1u; }

// Periods a year of a pay period (1 daily … 9 yearly); any other counts once.
int64_t PeriodsPerYear(SmallInt payPeriod) {
    // Place 0 is a filler that lets the pay period serve as the index: period 2 gives 52 and
    // period 6 gives 10.
    static constexpr int64_t kPeriods[] = {1, 260, 52, 26, 24, 12, 10, 4, 2, 1};
    return payPeriod >= 1 && payPeriod <= 9 ? kPeriods[payPeriod] : 1;
}

// The bracket-row look-up in dollars; false without rows.
bool LookUpBrackets(LUTableHndl first, int64_t cents, bool subtractBase, int64_t& result) {
    const double x = double(cents) / 100.0;
    for (LUTableHndl row = first; row; row = (**row).next) {
        const LUTableRec r = (**row).rec;
        // The first row whose upper limit lies above the amount is used. An amount equal to the
        // limit goes on to the next row, an upper limit of 0 means no limit, and the last row of
        // the chain takes whatever is left.
        if (r.upper > x || r.upper == 0 || !(**row).next) {
            // (x - subtract) x multiplier +/- base, exact in decimal, rounded once to the cent.
            const money::Decimal minusOne = money::DecimalOf(-1, 0);
            // For 15000.00 in a row with subtract 10000, multiplier 0.15 and base 500, the excess
            // is 5000 and the result 750 + 500 = 1250.00, or 125000 cents. With subtractBase it is
            // 750 - 500 = 250.00.
            const money::Decimal excess = money::Plus(money::DecimalOf(cents, -2),
                                                      money::Times(money::DecimalOf(r.subtract), minusOne));
            money::Decimal base = money::DecimalOf(r.base);
            if (subtractBase) base = money::Times(base, minusOne);
            result = money::WideCentsOf(money::Plus(money::Times(excess, money::DecimalOf(r.multiplier)), base));
            return true;
        }
    }
    return false;
}

}  // namespace

// =============================================================================================
// Calculation variables

void TAXSERVERRUNTIME_CONFIGSTRINGTOHANDLES(std::string_view config, CalcVarsHndl& list) {
    // The entries are added behind those already in the list, and since look-ups take the last
    // match, they override earlier values of the same name. An unfinished last entry is taken too.
    for (const ConfigEntry& e : ConfigEntries(config)) AppendVariable(e.name, e.value, list);
}

void TAXSERVERRUNTIME_INSERTCALCHANDLE(const Str255& name, const Str255& value, CalcVarsHndl& list) {
    AppendVariable(name.bytes(), value.bytes(), list);
}

void TAXSERVERRUNTIME_EXTRACTVALUEFROMCALCVAR(const Str255& name, Str255& value, CalcVarsHndl list) {
    bool found = false;
    const std::string text = VariableText(list, name.bytes(), found);
    // A missing variable gives an empty value, the same as a variable that is empty.
    value = Str255::fromBytes(text);
}

void TAXSERVERRUNTIME_KILLCALCHANDLES(CalcVarsHndl& list) {
    for (CalcVarsHndl h = list; h;) {
        CalcVarsHndl next = (**h).next;
        DisposeHandle(reinterpret_cast<Handle>(h));
        h = next;
    }
    list = nullptr;
}

namespace {
// Appends the entry "name=value;" when it fits whole within 255 characters;
// a configuration string never ends in part of an entry.
void AppendWholeEntry(std::string& out, std::string_view name, std::string_view value) {
    // The 2 counts the "=" and the ";". With 240 characters written, a name of 5 and a value of 9
    // would make 256, so that entry is left out.
    if (out.size() + name.size() + value.size() + 2 > 255) return;
    out += name;
    out += '=';
    out += value;
    out += ';';
}
}  // namespace

// Turns the list into a string and uses it up: its nodes are disposed along the way and the
// caller's pointer ends as nil.
void TAXSERVERRUNTIME_HANDLESTOCONFIGSTRING(Str255& text, CalcVarsHndl& list) {
    std::string out;
    for (CalcVarsHndl h = list; h;) {
        // An entry that does not fit is dropped, but the loop goes on, so a shorter one after it
        // may still find room.
        AppendWholeEntry(out, (**h).name.bytes(), (**h).value.bytes());
        CalcVarsHndl next = (**h).next;
        DisposeHandle(reinterpret_cast<Handle>(h));
        h = next;
    }
    list = nullptr;
    text = Str255::fromBytes(out);
}

// Adds the default of each current configuration record whose name is not yet in the list. Values
// already there stay as they are, so this belongs after the employee's own configuration has been
// read.
void TAXSERVERRUNTIME_CHECKTSDEFAULTS(CalcVarsHndl& list) {
    for (PIConfigHndl c = TAXSERVERRUNTIME_FIRSTCONFIG; c; c = (**c).next) {
        const PStr<5> name = (**c).rec.name;
        bool named = false;
        for (CalcVarsHndl h = list; h && !named; h = (**h).next) named = (**h).name.bytes() == name.bytes();
        if (named) continue;
        std::string value((**c).rec.defaultValue.bytes());
        // A default of "-1" stands for the filing status of the loaded employee. With no employee
        // loaded the text stays "-1".
        if (value == "-1") {
            if (const NewRecord* e = LoadedEmployee()) value = std::to_string(e->filingStatus);
        }
        AppendVariable(name.bytes(), value, list);
    }
}

// =============================================================================================
// Configuration strings

bool TAXSERVERRUNTIME_STRINGINCONFIGURE(Str255& nameAndValue, const Str255& config) {
    // The string comes in with the name and goes out with the value, so the name is copied before
    // it is overwritten.
    const std::string name(nameAndValue.bytes());
    const std::vector<ConfigEntry> entries = ConfigEntries(config.bytes());
    const ConfigEntry* found = nullptr;
    // The names must match exactly, case included. Of several entries the last one counts, and an
    // entry without its closing ";" is ignored.
    for (const ConfigEntry& e : entries)
        if (e.ended && e.name == name) found = &e;
    // When nothing is found the caller's string is emptied, so a caller that still needs the name
    // has to keep a copy.
    nameAndValue = found ? Str255::fromBytes(found->value) : Str255();
    return found != nullptr;
}

// True means that the name is in the string, not that the new value was stored: if the result
// would be too long, the string stays unchanged and the answer is still true.
bool TAXSERVERRUNTIME_REPLACEVALUEINCONFIGURE(Str255& config, const Str255& name, const Str255& value) {
    // The look-up overwrites its first argument, so it is given a copy and the name stays whole
    // for the comparison below.
    Str255 probe = name;
    if (!TAXSERVERRUNTIME_STRINGINCONFIGURE(probe, config)) return false;
    std::string out;
    // The string is rebuilt entry by entry, with the new value in each entry whose name matches
    // apart from case and diacritics. A last entry without a ";" gets one.
    for (const ConfigEntry& e : ConfigEntries(config.bytes())) {
        const bool matches = EqualString(Str255::fromBytes(e.name), name, false, false);
        // A longer value that does not fit leaves the string as it was.
        const std::size_t before = out.size();
        AppendWholeEntry(out, e.name, matches ? value.bytes() : std::string_view(e.value));
        // An entry that is added makes the text at least two characters longer, so an unchanged
        // length means that it did not fit.
        if (out.size() == before) return true;
    }
    config = Str255::fromBytes(out);
    return true;
}

// =============================================================================================
// Table items

TaxTableHndl TAXSERVERRUNTIME_RETURNTAXHANDLE(SmallInt tableNumber, SmallInt level) {
    // Both number and level must agree. Items of level 1 are stored under number 0, so they are
    // found with that number.
    for (TaxTableHndl t = TAXSERVERRUNTIME_FIRSTTABLE; t; t = (**t).next)
        if ((**t).tableNumber == tableNumber && (**t).level == level) return t;
    return nullptr;
}

void TAXSERVERRUNTIME_MAKETABLECURRENT(TaxTableHndl table) {
    TAXSERVERRUNTIME_G_MYTABLE = table;
    // The records on show are a copy: the chain at TAXSERVERRUNTIME_FIRSTCONFIG
    // is disposed by whoever replaces it, and the item keeps its own.
    DisposeConfigChain(TAXSERVERRUNTIME_FIRSTCONFIG);
    // With no table the method and row pointers are cleared as well, so nothing still leads into
    // the former item.
    if (!table) {
        TAXSERVERRUNTIME_THETSMETHOD = nullptr;
        TAXSERVERRUNTIME_THETSTABLE = nullptr;
        return;
    }
    TAXSERVERRUNTIME_THETSMETHOD = (**table).method;
    const NewRecord* e = LoadedEmployee();
    // The row is chosen for the filing status at the time of this call. When another employee is
    // loaded or the status changes, the table has to be made current again.
    TAXSERVERRUNTIME_THETSTABLE =
        e ? TAXSERVERRUNTIME_RETURNPROPERTSTABLE((**table).rows, uint8_t(e->filingStatus)) : nullptr;
    TAXSERVERRUNTIME_FIRSTCONFIG = CopyConfigChain((**table).configs);
}

LUTableHndl TAXSERVERRUNTIME_RETURNPROPERTSTABLE(LUTableHndl first, uint8_t filingStatus) {
    for (LUTableHndl row = first; row; row = (**row).next) {
        const SmallInt code = (**row).rec.status;
        // The row found is handed out as the head of the rest of the chain. The bracket look-up
        // walks on from here and does not test the status again.
        if (TAXSERVERRUNTIME_TABLEAPPLIES(code, filingStatus)) return row;
    }
    return nullptr;
}

bool TAXSERVERRUNTIME_TABLEAPPLIES(SmallInt code, SmallInt filingStatus) {
    // A row's code may serve several filing statuses: 8 fits statuses 1 and 4, 11 fits statuses 2,
    // 3 and 4, and 1 fits all four. A status outside 1 to 4 has no rows.
    switch (filingStatus) {
        case 1: return code == 1 || code == 3 || code == 8;
        case 2: return code == 1 || code == 4 || code == 9 || code == 10 || code == 11;
        case 3: return code == 1 || code == 6 || code == 9 || code == 11;
        case 4: return code == 1 || code == 5 || code == 8 || code == 10 || code == 11;
        default: return false;
    }
}

Str255 TAXSERVERRUNTIME_RETURNRIVODADINAME(SmallInt tableNumber, SmallInt level) {
    TaxTableHndl t = TAXSERVERRUNTIME_RETURNTAXHANDLE(tableNumber, level);
    return t ? Str255((**t).name) : Str255("Unknown");
}

bool TAXSERVERRUNTIME_TAXREQUIRESCONFIG(SmallInt tableNumber, SmallInt level) {
    Handle d = GLOBALVARIABLES_THEDEFAULTS;
    // While the settings for new employees are open, no table asks for a configuration. The names
    // are compared without regard to case.
    if (d && *d && GetHandleSize(d) >= Size(sizeof(DefaultBlock)) &&
        EqualString(Str255(TheDefaults().fileNames[kFileEmployee]), Str255(kNewEmployeeSettingsName), false, true))
        return false;
    TaxTableHndl t = TAXSERVERRUNTIME_RETURNTAXHANDLE(tableNumber, level);
    return t && (**t).configs;
}

void TAXSERVERRUNTIME_SHUTDOWNTAXSERVER() {
    // This comes first because the globals point into the items released below. It also disposes
    // the copied configuration records.
    TAXSERVERRUNTIME_MAKETABLECURRENT(nullptr);
    for (TaxTableHndl t = TAXSERVERRUNTIME_FIRSTTABLE; t;) {
        TaxTableHndl next = (**t).next;
        DisposeTableItem(t);
        t = next;
    }
    TAXSERVERRUNTIME_FIRSTTABLE = nullptr;
}

TaxTableHndl taxserver::AddTableItem(SmallInt number, SmallInt level, const Str255& name, const Str255& code,
                                     const PayMethodRec* method, const std::vector<LUTableRec>& rows,
                                     const std::vector<PIConfigRec>& configs) {
    auto item = reinterpret_cast<TaxTableHndl>(NewHandleClear(sizeof(TaxTableRec)));
    if (!item) return nullptr;
    (**item).tableNumber = level == 1 ? 0 : number;
    (**item).level = level;
    (**item).code = PStr<5>(code);
    (**item).name = PStr<32>(name);
    // Turns false as soon as one block cannot be had. The loops below then stop, and the
    // half-built item is released as a whole.
    bool complete = true;
    if (method) {
        auto m = reinterpret_cast<PayMethodHndl>(NewHandleClear(sizeof(PayMethodRec)));
        if (m) **m = *method;
        else complete = false;
        (**item).method = m;
    }
    LUTableHndl lastRow = nullptr;
    for (std::size_t i = 0; complete && i < rows.size(); ++i) {
        auto row = reinterpret_cast<LUTableHndl>(NewHandleClear(sizeof(LUTableNode)));
        if (!row) {
            complete = false;
            break;
        }
        (**row).rec = rows[i];
        (**row).next = nullptr;
        // The first row becomes the head and later ones are linked behind the last, so the rows
        // keep the order of the vector. The bracket look-up depends on that order.
        if (lastRow) (**lastRow).next = row;
        else (**item).rows = row;
        lastRow = row;
    }
    PIConfigHndl lastConfig = nullptr;
    for (std::size_t i = 0; complete && i < configs.size(); ++i) {
        auto node = reinterpret_cast<PIConfigHndl>(NewHandleClear(sizeof(PIConfigNode)));
        if (!node) {
            complete = false;
            break;
        }
        (**node).rec = configs[i];
        (**node).next = nullptr;
        if (lastConfig) (**lastConfig).next = node;
        else (**item).configs = node;
        lastConfig = node;
    }
    if (!complete) {
        DisposeTableItem(item);
        return nullptr;
    }
    // The item is linked only now that it is complete, so a search of the chain cannot meet a
    // partial one.
    TaxTableHndl last = TAXSERVERRUNTIME_FIRSTTABLE;
    while (last && (**last).next) last = (**last).next;
    if (last) (**last).next = item;
    else TAXSERVERRUNTIME_FIRSTTABLE = item;
    return item;
}

// =============================================================================================
// Number texts

double TAXSERVERRUNTIME_CONVERTSTRINGTOREAL(std::string_view text) {
    // Only a minus sign in first place makes the number negative. The filter below drops any other
    // sign, together with commas, spaces and letters.
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    std::string kept;
    for (char c : text)
        if (IsDigit(c) || c == '.') kept += c;
    // A closing point gets two zeros, so "5." is read as "5.00".
    if (!text.empty() && text.back() == '.') kept += "00";
    // Leading zeros stand for nothing; at most five decimals are read.
    std::size_t zeros = 0;
    while (zeros < kept.size() && kept[zeros] == '0') ++zeros;
    kept.erase(0, zeros);
    const std::size_t point = kept.rfind('.');
    // Further decimals are cut off and not rounded: "1234.567891" becomes "1234.56789".
    if (point != std::string::npos && kept.size() - point - 1 > 5) kept.resize(point + 6);
    if (kept.size() > 250) return 0.0;  // far more digits than 64 bits hold
    {   // Digits that, read as one number, do not fit in 64 bits read as 0.
        constexpr uint64_t kMost = uint64_t(std::numeric_limits<int64_t>::max());
        uint64_t whole = 0;
        // The decimals count towards this limit too, since the digits are tested as one number
        // without the point. The comparison is made before the multiplication so that the test
        // itself cannot overflow.
        for (char c : kept) {
            if (c == '.') continue;
            const uint64_t digit = uint64_t(c - '0');
            if (whole > (kMost - digit) / 10) return 0.0;
            whole = whole * 10 + digit;
        }
    }
    // The last point is the decimal point; earlier ones stand for nothing.
    const std::size_t last = kept.rfind('.');
    std::string number = negative ? "-" : "";
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (kept[i] != '.' || i == last) number += kept[i];
    // Nothing but a sign or a point is left for an empty text, for letters and for "0", whose
    // zeros were removed above. Each of them reads as 0.
    if (number.find_first_of("0123456789") == std::string::npos) return 0.0;
    return std::strtod(number.c_str(), nullptr);
}

double TAXSERVERRUNTIME_CONVERTSTRINGTOPERCENT(std::string_view text) {
    // A text of "6.2" gives 0.062.
    return TAXSERVERRUNTIME_CONVERTSTRINGTOREAL(text) / 100.0;
}

int64_t TAXSERVERRUNTIME_CONVERTSTRINGTOLONG(std::string_view text) {
    // The decimal read, rounded half up to the cent.
    return money::WideCentsOf(TAXSERVERRUNTIME_CONVERTSTRINGTOREAL(text));
}

Str255 TAXSERVERRUNTIME_CONVERTREALTOSTRING(double value, SmallInt decimals) {
    Str255 text;
    // The decimal the value stands for, rounded half up, is what is written.
    UTILITIES_REALTOSTRING(money::RoundedValue(value, decimals), text, decimals);
    return text;
}

Str255 TAXSERVERRUNTIME_CONVERTLONGINTTOSTRING(int64_t cents, SmallInt decimals) {
    Str255 text;
    UTILITIES_DOLLARTOSTRING(cents, text, decimals);
    return text;
}

// =============================================================================================
// Variable routines

void TAXSERVERRUNTIME_INSERTCODE(int64_t cents, CalcVarsHndl& vars, const Str255& name) {
    // Variables are kept as text, so an amount goes in with two decimals and is read back as a
    // number when it is used.
    const std::string text = CentsText(cents);
    if (CalcVarsHndl h = FindLastVariable(vars, name.bytes())) (**h).value = PStr<32>::fromBytes(text);
    else AppendVariable(name.bytes(), text, vars);
}

// The amount in cents. A variable that is missing counts as 0, so callers cannot tell it from a
// variable that is really zero.
int64_t TAXSERVERRUNTIME_GETVALUEFROMHNDL(const Str255& name, CalcVarsHndl vars) {
    CalcVarsHndl h = FindLastVariable(vars, name.bytes());
    return h ? TAXSERVERRUNTIME_CONVERTSTRINGTOLONG((**h).value.bytes()) : 0;
}

void TAXSERVERRUNTIME_CHECKSUBSTITUTION(Str255& value, const Str255& name, CalcVarsHndl vars) {
    TAXSERVERRUNTIME_EXTRACTVALUEFROMCALCVAR(name, value, vars);
}

void TAXSERVERRUNTIME_CHECKCALCVARS(CalcVarsHndl vars) {
    // An empty value would put nothing into a formula and leave an operator without its operand,
    // so it becomes "0" before formulas run.
    for (CalcVarsHndl h = vars; h; h = (**h).next)
        if ((**h).value.empty()) (**h).value = PStr<32>("0");
}

// =============================================================================================
// Formulas

void TAXSERVERRUNTIME_SUBSTITUTEFORMULA(std::string& formula, CalcVarsHndl vars) {
    std::string s;
    for (char c : formula)
        if (c != ' ' && c != ',') s += c;
    // Everything up to the first "=" is the target and is not part of the expression. Any further
    // "=" is removed.
    if (const std::size_t eq = s.find('='); eq != std::string::npos) {
        s.erase(0, eq + 1);
        s.erase(std::remove(s.begin(), s.end(), '='), s.end());
    }
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        if (IsFormulaCharacter(s[i])) {
            out += s[i++];
            continue;
        }
        // Names in a formula have one or two characters, and two are taken whenever the next one
        // can belong to a name. In "A+Pc*2" the names are A and Pc, while "ABC" is read as AB and
        // then C.
        const std::size_t length = i + 1 < s.size() && !IsFormulaCharacter(s[i + 1]) ? 2 : 1;
        bool found = false;
        const std::string value = VariableText(vars, std::string_view(s).substr(i, length), found);
        // An unknown name counts as 0, so the expression can still be worked out.
        out += found ? value : std::string("0");
        i += length;
    }
    formula = std::move(out);
}

// Works strictly from left to right with no precedence: "2+3*4" gives 5.00 and then 20.00.
// Formulas need parentheses for any other order. The expression is replaced by its result, or by
// an empty text when there is no first operand.
void TAXSERVERRUNTIME_CALCSUBSTRING(std::string& expression) {
    std::string first, second, operand, capText;
    bool haveFirst = false, haveSecond = false, inOperand = false, inCap = false, capSet = false;
    char pending = 0;
    double cap = 0;

    auto endOperand = [&] {
        if (!inOperand) return;
        // Whether an operator is waiting decides the side: with one the text becomes the second
        // operand, without one the first.
        if (pending) {
            second = operand;
            haveSecond = true;
        } else if (!haveFirst) {
            first = operand;
            haveFirst = true;
        }  // an operand right after a completed operation, without an operator, counts for nothing
        operand.clear();
        inOperand = false;
    };
    // Applies the pending operator when both operands are there.
    auto complete = [&] {
        if (haveFirst && pending && haveSecond) {
            const double a = TAXSERVERRUNTIME_CONVERTSTRINGTOREAL(first);
            const double b = TAXSERVERRUNTIME_CONVERTSTRINGTOREAL(second);
            // The exact decimal result, rounded half up to the cent (nothing
            // divided by zero is 0).
            double r = money::RoundedStep(a, pending, b, 2);
            // The number in brackets is an upper limit. In "5000*.062[100]" the product 310.00 is
            // brought down to 100.00. The limit stays in force for later operations in the same
            // text.
            if (capSet && r > cap) r = cap;
            first = std::string(TAXSERVERRUNTIME_CONVERTREALTOSTRING(r, 2).bytes());
        }
        second.clear();
        haveSecond = false;
    };

    for (char c : expression) {
        if (inCap) {
            if (c == ']') {
                cap = TAXSERVERRUNTIME_CONVERTSTRINGTOREAL(capText);
                capSet = true;
                inCap = false;
                // The operation has waited for its limit and is completed only here, when the
                // limit is known.
                complete();
                pending = 0;
            } else {
                capText += c;
            }
        } else if (IsOperator(c)) {
            // The order matters: the operand is stored under the old operator and that operation
            // is carried out, and only then does the new operator take its place.
            endOperand();
            complete();
            pending = c;
        } else if (c == '[') {
            endOperand();
            inCap = true;
            capText.clear();
        } else if (c == ']') {
            // A "]" that closes no limit just finishes the operation before it.
            endOperand();
            complete();
            pending = 0;
        } else {
            operand += c;
            inOperand = true;
        }
    }
    endOperand();
    complete();
    expression = haveFirst ? first : std::string();
}

// Does one step of the reduction and tells whether another is needed. It works on a single pair of
// parentheses or, when none is left, on the whole text.
bool TAXSERVERRUNTIME_CALCOUT(std::string& expression) {
    if (OnlyNumberCharacters(expression)) return false;
    // The last "(" has no other one inside it, so the text up to the next ")" is free of
    // parentheses. "(2+3)*(4+1)" becomes "(2+3)*5.00", then "5.00*5.00" and at last "25.00".
    const std::size_t open = expression.rfind('(');
    if (open != std::string::npos) {
        const std::size_t close = expression.find(')', open + 1);
        // Without a closing parenthesis the rest of the text belongs to the group.
        const std::size_t end = close == std::string::npos ? expression.size() : close;
        std::string inner = expression.substr(open + 1, end - open - 1);
        TAXSERVERRUNTIME_CALCSUBSTRING(inner);
        // An empty group still has to leave a number behind, or the operator beside it would lack
        // an operand.
        if (inner.empty()) inner = "0.00";
        expression.replace(open, (close == std::string::npos ? end : end + 1) - open, inner);
    } else {
        TAXSERVERRUNTIME_CALCSUBSTRING(expression);
        if (expression.empty()) expression = "0.00";
    }
    return !OnlyNumberCharacters(expression);
}

std::string taxserver::Reduce(std::string expression) {
    // Every pass removes a "(" or reduces the text to one operand, so a few
    // passes more than there are characters always suffice.
    const std::size_t limit = expression.size() + 4;
    for (std::size_t pass = 0;; ++pass) {
        const std::string before = expression;
        if (!TAXSERVERRUNTIME_CALCOUT(expression)) break;
        // A pass that changes nothing would repeat for ever, so it ends the loop like the limit
        // does. A text beginning with a minus sign does not come here: it has no first operand, so
        // the next pass turns it into "0.00".
        if (expression == before || pass >= limit) {
            expression = "0";  // it never reduces to a number
            break;
        }
    }
    return expression;
}

bool TAXSERVERRUNTIME_COMPOUNDFORMULA(std::string_view formula, SmallInt& count) {
    count = 0;
    const std::size_t semicolon = formula.find(';');
    // A single ";" at the very end only closes a single statement, so "X=A*2;" is not compound.
    if (semicolon == std::string_view::npos || semicolon + 1 >= formula.size()) return false;
    const long separators = long(std::count(formula.begin(), formula.end(), ';'));
    // "X=A*2;A=X+1" has one separator and two statements. With a closing ";" it has two separators
    // and still two statements.
    const long statements = separators + (formula.back() == ';' ? 0 : 1);
    count = SmallInt(std::min<long>(statements, std::numeric_limits<SmallInt>::max()));
    return true;
}

void TAXSERVERRUNTIME_RETRIEVEFORMULA(std::string_view formula, SmallInt k, std::string& target,
                                      std::string& statement, bool& traced) {
    target.clear();
    statement.clear();
    traced = false;
    // Statements are counted from 1. For a k below 1 or past the last statement, the target and
    // statement come back empty.
    if (k < 1) return;
    std::size_t start = 0;
    for (SmallInt i = 1; i < k; ++i) {
        const std::size_t semicolon = formula.find(';', start);
        if (semicolon == std::string_view::npos) return;
        start = semicolon + 1;
    }
    // The last statement may have no ";" after it, and then the end of the text closes it.
    const std::size_t end = std::min(formula.find(';', start), formula.size());
    statement = TrimLeadingSpaces(formula.substr(start, end - start));
    // A "#" in front marks a statement to be shown when it runs. The mark is removed so that it
    // does not become part of the target.
    if (!statement.empty() && statement.front() == '#') {
        traced = true;
        statement = TrimLeadingSpaces(std::string_view(statement).substr(1));
    }
    TAXSERVERRUNTIME_GETNEWSUBFORMRESULT(statement, target);
}

void TAXSERVERRUNTIME_GETNEWSUBFORMRESULT(std::string_view statement, std::string& target) {
    target.clear();
    const std::size_t eq = statement.find('=');
    if (eq == std::string_view::npos) return;
    // Spaces are dropped, so "X = A*2" has the target "X". A statement without "=" has an empty
    // target, and compound formulas make no use of its value.
    for (char c : statement.substr(0, eq))
        if (c != ' ') target += c;
}

bool TAXSERVERRUNTIME_IFTHENSTATEMENT(std::string_view statement) {
    // Only the first two letters decide, in either case, so no target may begin with them.
    return statement.size() >= 2 && MacRomanUpper(uint8_t(statement[0])) == 'I' &&
           MacRomanUpper(uint8_t(statement[1])) == 'F';
}

void TAXSERVERRUNTIME_HANDLEIFTHENELSE(std::string& statement, CalcVarsHndl vars) {
    // The form is read by position: two letters and one character after them are skipped, and the
    // condition's "(" is looked for from the fourth character on.
    const std::string s = statement.size() > 3 ? statement.substr(3) : std::string();

    // The condition: between the first "(" and the next ")".
    const std::size_t open = s.find('(');
    const std::size_t close = s.find(')', open == std::string::npos ? 0 : open + 1);
    std::string condition;
    if (open != std::string::npos)
        condition = s.substr(open + 1, (close == std::string::npos ? s.size() : close) - open - 1);
    const std::string rest = close == std::string::npos ? std::string() : s.substr(close + 1);

    std::string left, op, right;
    for (char c : condition) {
        // Characters before the operator form the left side and those after it the right. Spaces
        // are dropped, so "A >= 1000" splits into "A", ">=" and "1000".
        if (c == '!' || c == '<' || c == '=' || c == '>') op += c;
        else if (c != ' ') (op.empty() ? left : right) += c;
    }
    // The left side is always looked up as a variable. Both sides are compared in cents, so a
    // right side of "1000" stands for 100000.
    const int64_t a = TAXSERVERRUNTIME_GETVALUEFROMHNDL(Str255::fromBytes(left), vars);
    const int64_t b = AllDigits(right) ? TAXSERVERRUNTIME_CONVERTSTRINGTOLONG(right)
                                       : TAXSERVERRUNTIME_GETVALUEFROMHNDL(Str255::fromBytes(right), vars);
    // Stays false for an operator not listed below, and for a condition without one.
    bool holds = false;
    if (op == "<") holds = a < b;
    else if (op == ">") holds = a > b;
    else if (op == "=") holds = a == b;
    else if (op == "<=") holds = a <= b;
    else if (op == ">=") holds = a >= b;
    else if (op == "!=" || op == "<>") holds = a != b;

    // THEN target "=" value, then ELSE target "=" value.
    std::string field[4];
    // Says which part is being read. It moves on at the "=" of parts 0 and 2 and at the space
    // after the value in part 1, so it cannot go beyond 3.
    int f = 0;
    // " THEN A = 500 ELSE A = B" is split into "THENA", "500", "ELSEA" and "B".
    for (char c : rest) {
        if (c == ';') continue;
        if (c == ' ') {
            if (f == 1 && !field[1].empty()) f = 2;
            continue;
        }
        if ((f == 0 || f == 2) && c == '=') {
            ++f;
            continue;
        }
        field[f] += c;
    }
    // Spaces are already gone, so THEN or ELSE is stuck to the target and its four letters are cut
    // off: "THENA" gives "A".
    auto dropWord = [](const std::string& t) { return t.size() > 4 ? t.substr(4) : std::string(); };
    const std::string thenTarget = dropWord(field[0]);
    const bool hasElse = !field[2].empty() || !field[3].empty();
    std::string target, value;
    if (holds) {
        target = thenTarget;
        value = field[1];
    } else if (hasElse) {
        target = dropWord(field[2]);
        value = field[3];
    } else {
        // When the condition fails and there is no ELSE, the target is given its own present
        // value, so the statement changes nothing.
        target = thenTarget;
        value = thenTarget;
    }
    // A branch assigns a number or one variable.
    if (!AllDigits(value)) value = CentsText(TAXSERVERRUNTIME_GETVALUEFROMHNDL(Str255::fromBytes(value), vars));
    // The result is a plain assignment such as "A = 500", which the steps after this handle like
    // any other statement.
    statement = target + " = " + value;
}

void TAXSERVERRUNTIME_CHECKSINGLETRACE(std::string& formula, bool& traced) {
    std::string s = TrimLeadingSpaces(formula);
    if (!s.empty() && s.front() == '#') {
        traced = true;
        formula = s.substr(1);
    }
}

// =============================================================================================
// The code method

int64_t TAXSERVERRUNTIME_ANNUALIZEITEM(int64_t cents, SmallInt payPeriod) {
    // Held at the ends of the 64-bit range, which no year's wages come near.
    return money::RoundedQuotient(money::Wide(cents) * PeriodsPerYear(payPeriod), 1);
}

// The counterpart of ANNUALIZEITEM: with pay period 3, 1000 cents a year are divided by 26, which
// is 38.46, and give 38.
int64_t TAXSERVERRUNTIME_DEANNUALIZEITEM(int64_t cents, SmallInt payPeriod) {
    // One period's share, rounded half up to the cent.
    return money::RoundedQuotient(cents, PeriodsPerYear(payPeriod));
}

bool TAXSERVERRUNTIME_TABLESUBSTITUTION(CalcVarsHndl vars, long& number) {
    number = 0;
    CalcVarsHndl h = FindLastVariable(vars, "Tn");
    // Without the variable the result is false, and the caller keeps the rows chosen by filing
    // status.
    if (!h) return false;
    StringToNum(Str255((**h).value), &number);
    return true;
}

int64_t TAXSERVERRUNTIME_GETVARIABLEAMOUNT(PayItemHndl chain, SmallInt index, SmallInt kind) {
    int64_t sum = 0;
    for (PayItemHndl p = chain; p; p = (**p).next)
        if ((**p).kind == kind && (**p).index == index) sum += (**p).result;
    return sum;
}

bool taxserver::MatchesTraceKey(const Str255& ssn, const Str255& name, const Str255& street) {
    const char* setting = std::getenv(kTaxTraceVariable);
    // With the setting absent or empty, no employee is traced.
    if (!setting || !*setting) return false;
    std::vector<std::string> parts;
    std::string part;
    for (const char* c = setting;; ++c) {
        // The end of the text closes the last part just as ";" closes the others, so two
        // semicolons make three parts.
        if (*c == ';' || *c == 0) {
            parts.push_back(part);
            part.clear();
            if (*c == 0) break;
        } else {
            part += *c;
        }
    }
    // Exactly three parts are needed, the first of them not empty. A name or street that itself
    // contains a ";" can therefore not be matched.
    if (parts.size() != 3 || parts[0].empty()) return false;
    return EqualString(ssn, Str255(parts[0]), false, true) && EqualString(name, Str255(parts[1]), false, true) &&
           EqualString(street, Str255(parts[2]), false, true);
}

bool TAXSERVERRUNTIME_CALCULATEITEM(PayItemHndl item, LUTableHndl table, CalcVarsHndl& vars, bool trace,
                                    SmallInt payPeriod) {
    if (!item) return false;
    // Pay periods are 1 (daily) to 9 (yearly); any other is refused.
    if (payPeriod < 1 || payPeriod > 9) {
        (**item).result = 0;
        // The result was set to 0, so a caller that reads it anyway does not find an old amount.
        return false;
    }
    const PayMethodRec method = (**item).method;
    const LongInt options = method.options;
    const SmallInt kind = method.kind;
    Trace tr{trace};
    const Str255 amountName("A");

    // 1-3: the working amount, through the pre-formula.
    int64_t working = (**item).amount;
    (**item).result = 0;
    (**item).amount = 0;
    const bool annualizeFirst = OptionSet(options, kPayMethodAnnualizeFirst);
    // Puts the working amount into the list as "A" and runs the pre-formula on it. Values for "A"
    // come back into the working amount, and other targets become variables for later statements.
    auto runPre = [&] {
        TAXSERVERRUNTIME_INSERTCODE(working, vars, amountName);
        RunFormula(method.preFormula, vars, tr, [&](const StatementResult& r) {
            if (r.single) {
                working = r.cents;
            } else if (IsAmountTarget(r.target)) {
                working = r.cents;
                // Later statements see the new "A" only when the amount was annualized first.
                // Otherwise they go on with the value it had at the start of the formula.
                if (annualizeFirst && !r.last) TAXSERVERRUNTIME_INSERTCODE(r.cents, vars, amountName);
            } else if (!r.target.empty()) {
                TAXSERVERRUNTIME_INSERTCODE(r.cents, vars, Str255::fromBytes(r.target));
            }
        });
    };
    if (annualizeFirst) {
        working = TAXSERVERRUNTIME_ANNUALIZEITEM(working, payPeriod);
        // Runs before any formula reads the list, so that empty values already count as 0.
        TAXSERVERRUNTIME_CHECKCALCVARS(vars);
        if (!method.preFormula.empty()) runPre();
    } else {
        TAXSERVERRUNTIME_CHECKCALCVARS(vars);
        // A pre-formula that runs on the amount of one period has to bring it to a year itself,
        // because no annualizing follows it here.
        if (method.preFormula.empty()) working = TAXSERVERRUNTIME_ANNUALIZEITEM(working, payPeriod);
        else runPre();
    }
    (**item).amount = working;

    // 4: the calculation kind, in cents: a percentage of an amount is the
    // exact decimal product rounded half up to the cent.
    auto percentOf = [&](int64_t cents, const char* name) {
        // A missing variable leaves this text empty, which reads as 0 percent and gives 0.
        Str255 text;
        TAXSERVERRUNTIME_CHECKSUBSTITUTION(text, Str255(name), vars);
        const double percent = TAXSERVERRUNTIME_CONVERTSTRINGTOREAL(text.bytes());
        // The shift by -2 divides by 100 for the percentage: 52000.00 at 6.2 gives 322400 and then
        // 3224.00, or 322400 cents.
        return money::WideCentsOf(money::Shifted(money::Times(money::DecimalOf(cents, -2), money::DecimalOf(percent)), -2));
    };
    auto centsOf = [&](const char* name) { return TAXSERVERRUNTIME_GETVALUEFROMHNDL(Str255(name), vars); };
    bool produced = false;
    int64_t result = 0;
    switch (kind) {
        case 1:
            result = percentOf(working, "Pc");
            produced = true;
            break;
        case 2:
            // This kind and the next take their amount from the variable list and not from the
            // working amount. The result is still brought back to one pay period below.
            result = percentOf(centsOf("F"), "Fr");
            produced = true;
            break;
        case 3:
            result = percentOf(centsOf("S"), "Sr");
            produced = true;
            break;
        case 4:
            // Without a row the result stays 0 and the item counts as not produced.
            produced = LookUpBrackets(table, working, OptionSet(options, kPayMethodSubtractBase), result);
            break;
        case 5: {
            int64_t cents = 0;
            TAXSERVERRUNTIME_INSERTCODE(working, vars, amountName);
            RunFormula(method.calcFormula, vars, tr, [&](const StatementResult& r) {
                // The last value given to "A" is the result. It is not put into the list, so later
                // statements still see the working amount under that name. If no statement sets
                // "A", the result is 0.
                if (r.single || IsAmountTarget(r.target)) cents = r.cents;
                else if (!r.target.empty()) TAXSERVERRUNTIME_INSERTCODE(r.cents, vars, Str255::fromBytes(r.target));
            });
            result = cents;
            produced = true;
            break;
        }
        default: break;
    }

    // 5: the post-formula and the return to one pay period.
    if (!method.postFormula.empty()) {
        // Decides on which side of the post-formula the division by the number of periods falls:
        // after it when the formula works on yearly amounts, before it when it works on one
        // period.
        const bool postAnnual = OptionSet(options, kPayMethodPostAnnual);
        if (!postAnnual) result = TAXSERVERRUNTIME_DEANNUALIZEITEM(result, payPeriod);
        TAXSERVERRUNTIME_INSERTCODE(result, vars, amountName);
        RunFormula(method.postFormula, vars, tr, [&](const StatementResult& r) {
            if (r.single) {
                result = r.cents;
            } else if (IsAmountTarget(r.target)) {
                result = r.cents;
                // Unlike in the calculation formula, a new "A" is stored here, so the next
                // statement continues from it.
                TAXSERVERRUNTIME_INSERTCODE(r.cents, vars, amountName);
            } else if (!r.target.empty()) {
                TAXSERVERRUNTIME_INSERTCODE(r.cents, vars, Str255::fromBytes(r.target));
            }
        });
        if (postAnnual) result = TAXSERVERRUNTIME_DEANNUALIZEITEM(result, payPeriod);
    } else {
        result = TAXSERVERRUNTIME_DEANNUALIZEITEM(result, payPeriod);
    }

    // 6: whole dollars, truncated first.
    if (OptionSet(options, kPayMethodTruncateDollars)) result = result / 100 * 100;
    // 12350 becomes 12400 here. With both options set, the truncation above has already made 12300
    // of it, and rounding changes nothing more.
    if (OptionSet(options, kPayMethodRoundDollars)) result = money::RoundedQuotient(result, 100) * 100;
    (**item).result = result;

    if (tr.on) TraceVariables(vars);
    // False for an unknown kind and for brackets without rows. The steps above have run all the
    // same.
    return produced;
}

double TAXSERVERRUNTIME_CALCULATEENTRYPOINT(CalcVarsHndl vars, double wages) {
    const NewRecord* employee = LoadedEmployee();
    // Pay period and filing status come from the loaded employee, so without one there is nothing
    // to compute.
    if (!employee) return 0.0;
    const SmallInt payPeriod = employee->payPeriod;
    const bool trace = taxserver::MatchesTraceKey(Str255(employee->ssn), Str255(employee->name), Str255(employee->street));
    // A pay period without a number of periods a year cannot be computed.
    if (payPeriod < 1 || payPeriod > 9) return 0.0;

    auto item = reinterpret_cast<PayItemHndl>(NewHandleClear(sizeof(PayItemRec)));
    if (!item) return 0.0;
    (**item).amount = money::WideCentsOf(wages);
    (**item).kind = 2;
    (**item).index = 0;
    // The pay item gets its own copy of the method. Without a current method the cleared block
    // leaves kind 0, which produces nothing, and the answer is 0.
    if (TAXSERVERRUNTIME_THETSMETHOD) (**item).method = **TAXSERVERRUNTIME_THETSMETHOD;
    (**item).next = nullptr;

    // The bracket rows: those of the table numbered "Tn", else those of the
    // employee's filing status.
    LUTableHndl table = TAXSERVERRUNTIME_THETSTABLE;
    long number = 0;
    if (TAXSERVERRUNTIME_TABLESUBSTITUTION(vars, number) && TAXSERVERRUNTIME_G_MYTABLE) {
        // From here the filing status no longer counts: if no row has the wanted number, the table
        // stays nil and a bracket calculation gives 0.
        table = nullptr;
        for (LUTableHndl row = (**TAXSERVERRUNTIME_G_MYTABLE).rows; row; row = (**row).next) {
            const SmallInt rowNumber = (**row).rec.tableNumber;
            if (rowNumber == number) {
                // The first row with the number is enough, as the look-up follows the chain from
                // there.
                table = row;
                break;
            }
        }
    }

    // Variables the calculation adds go to the end of the caller's list; a
    // nil list gets a list of its own, released here.
    CalcVarsHndl list = vars;
    // The list is passed by reference, so a nil list can receive its first node. A caller's list
    // keeps its head, but it comes back with new variables and with a changed "A" if the formulas
    // set them.
    const bool produced = TAXSERVERRUNTIME_CALCULATEITEM(item, table, list, trace, payPeriod);
    // The result is read before the item is disposed in the next line, and is turned from cents
    // into dollars.
    const double amount = produced ? (**item).result / 100.0 : 0.0;
    DisposeHandle(reinterpret_cast<Handle>(item));
    if (!vars) TAXSERVERRUNTIME_KILLCALCHANDLES(list);
    // A tax below zero is reported as 0.
    return amount < 0 ? 0.0 : amount;
}
