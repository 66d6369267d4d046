// The older tax calculator: named calculation variables, its table items
// (one per tax of a jurisdiction, with a pay method, bracket rows and
// configuration records) and the calculation of the code method.
//
// The program's start-up loads the table items of the older tax file
// (TAXSERVERRUNTIME_INITIALIZETAXSERVER); until a table item is made current
// the code method computes 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MacTypes.h"

struct DialogRecord;

// ---- Configuration records ------------------------------------------------------------

// One value that a table item asks for (a 'Cnfg' element of the older tax
// file, 2094 bytes; in memory in host order).
#pragma pack(push, 2)
struct PIConfigRec {
    PStr<30> title;
    uint8_t pad31;
    PStr<5> name;        // the variable's name
    Str255 prompt;       // shown above the controls
    SmallInt value16;    // carried; the calculator does not read it
    Str255 defaultValue; // "-1": the loaded employee's filing status
    SmallInt kind;       // 3 check boxes, 4 radio buttons, 5 popup menu, else a text field
    PStr<50> optionTitles[15];
    uint8_t pad1319;
    PStr<50> optionValues[15];
    uint8_t pad2085;
    LongInt value32;     // carried; the calculator does not read it
    uint32_t nextLink;   // stored placeholder of the next handle
};
#pragma pack(pop)
// The carried value of a text record whose text is a count of allowances
// (the tax tables' client value of such a variable): it takes what every
// allowance field takes, a whole number from 0 to 99.
constexpr SmallInt kConfigAllowanceCount = 1;
static_assert(sizeof(PIConfigRec) == 2094, "PIConfigRec is stored as 2094 bytes");
static_assert(offsetof(PIConfigRec, prompt) == 38 && offsetof(PIConfigRec, defaultValue) == 296 &&
              offsetof(PIConfigRec, kind) == 552 && offsetof(PIConfigRec, optionValues) == 1320 &&
              offsetof(PIConfigRec, value32) == 2086);
struct PIConfigNode;
using PIConfigHndl = PIConfigNode**;
struct PIConfigNode {
    PIConfigRec rec;
    PIConfigHndl next;
};
// The chain of configuration records on show. It owns its records: whoever
// puts another chain here disposes of the one it replaces.
extern PIConfigHndl TAXSERVERRUNTIME_FIRSTCONFIG;

// One calculation variable (memory only): a name of at most 5 characters and
// a value of at most 32 (longer ones are cut).
struct CalcVarsRec;
using CalcVarsHndl = CalcVarsRec**;
struct CalcVarsRec {
    PStr<5> name;
    PStr<32> value;
    CalcVarsHndl next;
};

// ---- Pay methods and bracket rows -----------------------------------------------------

// A table item's pay method (the 'Pmth' resource, 1034 bytes; in memory in
// host order): pre-formula, one calculation kind, post-formula, options.
#pragma pack(push, 2)
struct PayMethodRec {
    Str255 preFormula;
    Str255 calcFormula;  // kind 5
    Str255 postFormula;
    SmallInt kind;       // 1 % of wages, 2 % of "F", 3 % of "S", 4 bracket rows, 5 formula
    Str255 note;         // carried; the calculator does not use it
    LongInt options;     // bits kPayMethod…
    LongInt value32;     // carried; the calculator does not read it
};
#pragma pack(pop)
static_assert(sizeof(PayMethodRec) == 1034, "PayMethodRec is stored as 1034 bytes");
static_assert(offsetof(PayMethodRec, kind) == 768 && offsetof(PayMethodRec, options) == 1026);
using PayMethodHndl = PayMethodRec**;

// Option bits of a pay method (bit 0 the least significant).
enum : SmallInt {
    kPayMethodAnnualizeFirst = 5,    // annualize the wages before the pre-formula
    kPayMethodPostAnnual = 6,        // post-formula on the annual result, de-annualized afterwards
    kPayMethodRoundDollars = 10,     // round the result to whole dollars
    kPayMethodTruncateDollars = 11,  // truncate the result to whole dollars
    kPayMethodSubtractBase = 15,     // bracket rows: subtract the base amount
};

// One bracket row (48 bytes in the 'Tabl' resource; in memory in host order).
#pragma pack(push, 2)
struct LUTableRec {
    SmallInt status;       // filing-status code (TAXSERVERRUNTIME_TABLEAPPLIES)
    SmallInt tableNumber;  // chosen by the variable "Tn"
    double lower;          // not read by the calculator
    double upper;          // dollars; 0 marks the open top row
    double subtract;       // taken off the wages
    double base;           // added (subtracted with kPayMethodSubtractBase)
    double multiplier;     // rate as a fraction
    uint32_t nextLink;     // stored placeholder of the next handle
};
#pragma pack(pop)
static_assert(sizeof(LUTableRec) == 48, "LUTableRec is stored as 48 bytes");
static_assert(offsetof(LUTableRec, upper) == 12 && offsetof(LUTableRec, multiplier) == 36);
struct LUTableNode;
using LUTableHndl = LUTableNode**;
struct LUTableNode {
    LUTableRec rec;
    LUTableHndl next;
};

// One table item of the older calculator (memory only).
struct TaxTableRec;
using TaxTableHndl = TaxTableRec**;
struct TaxTableRec {
    SmallInt tableNumber;  // the jurisdiction's number (0 for a federal item)
    SmallInt level;        // 1 federal, 2 state, 3 local
    PIConfigHndl configs;  // the values the item asks for, in stored order
    TaxTableHndl next;
    PStr<5> code;          // e.g. a state's abbreviation
    PStr<32> name;
    PayMethodHndl method;  // nil when the item has none
    LUTableHndl rows;      // bracket rows of every filing status, nil when none
};

// The pay item the code method computes (memory only).
struct PayItemRec;
using PayItemHndl = PayItemRec**;
struct PayItemRec {
    int64_t result;  // cents
    int64_t amount;  // the wages in cents; afterwards the working amount (annual amounts pass 32 bits)
    SmallInt kind;
    SmallInt index;
    PayMethodRec method;
    PayItemHndl next;
};

// ---- Globals ------------------------------------------------------------------------

// The table items, in file order.
extern TaxTableHndl TAXSERVERRUNTIME_FIRSTTABLE;
// The current table item, its pay method and its first bracket row for the
// loaded employee's filing status (all nil while none is current).
extern TaxTableHndl TAXSERVERRUNTIME_G_MYTABLE;
extern PayMethodHndl TAXSERVERRUNTIME_THETSMETHOD;
extern LUTableHndl TAXSERVERRUNTIME_THETSTABLE;

// ---- Calculation variables ------------------------------------------------------------

// Appends one node per "name=value;" entry of the text (a last entry without
// ";" counts; ";;" gives an empty node).
void TAXSERVERRUNTIME_CONFIGSTRINGTOHANDLES(std::string_view config, CalcVarsHndl& list);
// Appends one node (the list is made when nil).
void TAXSERVERRUNTIME_INSERTCALCHANDLE(const Str255& name, const Str255& value, CalcVarsHndl& list);
// The value of the last node of that name (case and diacritics ignored); empty when none.
void TAXSERVERRUNTIME_EXTRACTVALUEFROMCALCVAR(const Str255& name, Str255& value, CalcVarsHndl list);
// Disposes every node; list becomes nil.
void TAXSERVERRUNTIME_KILLCALCHANDLES(CalcVarsHndl& list);
// text := name "=" value ";" of every node in order (cut at 255 characters);
// the nodes are disposed as they are written and list becomes nil.
void TAXSERVERRUNTIME_HANDLESTOCONFIGSTRING(Str255& text, CalcVarsHndl& list);
// Appends, for every configuration record of TAXSERVERRUNTIME_FIRSTCONFIG whose
// variable no node names, a node with the record's default ("-1": the loaded
// employee's filing status; kept as "-1" when no employee is loaded).
void TAXSERVERRUNTIME_CHECKTSDEFAULTS(CalcVarsHndl& list);

// ---- Configuration strings ------------------------------------------------------------

// nameAndValue holds a name; it becomes the value of the last entry of that
// name (exact comparison; only entries ended by ";" count) and the result is
// true. Otherwise it becomes empty and the result is false.
bool TAXSERVERRUNTIME_STRINGINCONFIGURE(Str255& nameAndValue, const Str255& config);
// When the name is in the string (as above), rebuilds the string entry by
// entry as name "=" value ";", every entry whose name matches (case and
// diacritics ignored) carrying the new value, and returns true; otherwise
// leaves the string as it is and returns false.
bool TAXSERVERRUNTIME_REPLACEVALUEINCONFIGURE(Str255& config, const Str255& name, const Str255& value);

// ---- Configuration pages --------------------------------------------------------------

// The value being edited for one configuration record (memory only), in the
// order of the records: a text field's text, the radio button or menu entry
// chosen (1 = first) and the ten check boxes.
struct PageSettingRec;
using PageSettingHndl = PageSettingRec**;
struct PageSettingRec {
    PStr<32> text;
    SmallInt number;
    bool boxes[10];
    PageSettingHndl next;
};
extern PageSettingHndl TAXSERVERRUNTIME_FIRSTPAGESETTING;

// Disposes every page setting (and the pop-up menu of a page on show).
void TAXSERVERRUNTIME_CLEARPAGESETTINGS();
// Appends one page setting per record, from the string's value of the
// record's name, else its default ("-1" for radio buttons and pop-ups: the
// loaded employee's filing status); a number that reads as 0 is 1.
void TAXSERVERRUNTIME_SETPAGEDEFAULTS(const Str255& config, PIConfigHndl records);
void TAXSERVERRUNTIME_CONFIGSTRINGTODEFHANDLES(const Str255& config, PIConfigHndl records);
// Writes the page value of every record into the string: replaced where the
// name is present, else appended when the whole entry fits in 255 characters.
void TAXSERVERRUNTIME_DEFHANDLESTOCONFIGSTRING(Str255& config, PIConfigHndl records);
// The page setting at that position (1 = first); nil beyond the end.
PageSettingHndl TAXSERVERRUNTIME_RETURNPAGESETTINGS(SmallInt position);
// The record's position in the list from first (1 = first); 1 when it is not in it.
SmallInt TAXSERVERRUNTIME_COUNTHNDLPLACE(PIConfigHndl record, PIConfigHndl first);
// Builds the page of record after item firstItem of the dialog (any earlier
// page goes; nil builds none) from item lists 18050 (text field), 18051 (radio
// buttons), 18052 (check boxes) and 18053 (pop-up menu); area receives the
// page's frame. "Next" and "previous" walk records (hidden for one record).
void TAXSERVERRUNTIME_SETUPCONFIGDIALOG(DialogRecord* dialog, SmallInt firstItem, PIConfigHndl record,
                                        PIConfigHndl records, Rect& area);
// A hit on item of the page: next and previous (the values read back first),
// a check box turned over, a radio button chosen.
void TAXSERVERRUNTIME_TSHANDLECONFIGDIALOG(PIConfigHndl& record, SmallInt item, Rect& area, DialogRecord* dialog,
                                           SmallInt firstItem);
// Reads the page's controls back into the record's page setting.
void TAXSERVERRUNTIME_DOWNLOADCONFIG(PIConfigHndl record, DialogRecord* dialog);
void TAXSERVERRUNTIME_TSFORCECONFIGDOWNLOAD(PIConfigHndl record, DialogRecord* dialog);
// Stores the configuration string as 'Txcf' 128 of an employee file (or of
// "Default Stationery"); false when it could not be written.
bool TAXSERVERRUNTIME_STORECONFIGSTRING(const Str255& config, const Str255& file, LongInt folder);

// ---- Table items ----------------------------------------------------------------------

// The first table item with that number and level; nil when none.
TaxTableHndl TAXSERVERRUNTIME_RETURNTAXHANDLE(SmallInt tableNumber, SmallInt level);
// Makes the table item current (its method, its rows for the employee's
// filing status, a copy of its configuration records at
// TAXSERVERRUNTIME_FIRSTCONFIG); nil clears all four, so that a jurisdiction
// without a table item computes 0.
void TAXSERVERRUNTIME_MAKETABLECURRENT(TaxTableHndl table);
// The first row from first on whose code applies to the filing status; nil when none.
LUTableHndl TAXSERVERRUNTIME_RETURNPROPERTSTABLE(LUTableHndl first, uint8_t filingStatus);
// Whether a row of that code applies to the filing status (1 to 4; no row
// applies to any other status).
bool TAXSERVERRUNTIME_TABLEAPPLIES(SmallInt code, SmallInt filingStatus);
// The table item's name; "Unknown" when there is none.
Str255 TAXSERVERRUNTIME_RETURNRIVODADINAME(SmallInt tableNumber, SmallInt level);
// Whether the editors show the item's configuration page: false for the
// new-employee template, else true when the item exists and has records.
bool TAXSERVERRUNTIME_TAXREQUIRESCONFIG(SmallInt tableNumber, SmallInt level);
// Disposes every table item with its method, rows and records, and the
// records on show; afterwards none exists and none is current.
void TAXSERVERRUNTIME_SHUTDOWNTAXSERVER();
// Start-up (TaxServerStartup.cpp): every table item of the older tax file
// "Zeruvu Rivodadi" in the tax-tables folder (folder-table slot 6), with its
// pay method, bracket rows and configuration records; the items there were
// are disposed first. A file that cannot be opened gives no table items.
void TAXSERVERRUNTIME_INITIALIZETAXSERVER();

// ---- The code method ------------------------------------------------------------------

// The current table item's calculation on the wages (dollars, taken in whole
// cents) with the variables: dollars, never below 0; 0 without a loaded
// employee or without a current table item.
double TAXSERVERRUNTIME_CALCULATEENTRYPOINT(CalcVarsHndl vars, double wages);
// Computes the pay item with its method from the bracket row table (nil: none)
// and the variables (nodes may be added to the list); true when the
// calculation kind produced a result (then in item.result, cents).
bool TAXSERVERRUNTIME_CALCULATEITEM(PayItemHndl item, LUTableHndl table, CalcVarsHndl& vars, bool trace,
                                    SmallInt payPeriod);
// True when a variable "Tn" exists; number := its value as a decimal number (else 0).
bool TAXSERVERRUNTIME_TABLESUBSTITUTION(CalcVarsHndl vars, long& number);
// cents times, or divided by (rounded half up to the cent), the periods a
// year of the pay period (1 daily … 9 yearly; any other period counts once a
// year). Amounts are cents in 64 bits: a year's wages are never capped.
int64_t TAXSERVERRUNTIME_ANNUALIZEITEM(int64_t cents, SmallInt payPeriod);
int64_t TAXSERVERRUNTIME_DEANNUALIZEITEM(int64_t cents, SmallInt payPeriod);
// The sum of the results of the pay items in the chain with that kind and index.
int64_t TAXSERVERRUNTIME_GETVARIABLEAMOUNT(PayItemHndl chain, SmallInt index, SmallInt kind);

// Formula steps. Texts are MacRoman bytes.
// Spaces and commas removed, only the text after the first "=" kept, and
// every variable name (one or two characters that are not digits, operators,
// points, parentheses or brackets) replaced by its value ("0" when missing).
void TAXSERVERRUNTIME_SUBSTITUTEFORMULA(std::string& formula, CalcVarsHndl vars);
// One reduction pass; true while more reduction is needed.
bool TAXSERVERRUNTIME_CALCOUT(std::string& expression);
// Reduces an expression without parentheses strictly from left to right, with
// caps in [ ]; division by zero gives 0.
void TAXSERVERRUNTIME_CALCSUBSTRING(std::string& expression);
// True when the formula is a list of statements separated by ";"; count := their number.
bool TAXSERVERRUNTIME_COMPOUNDFORMULA(std::string_view formula, SmallInt& count);
// Statement k (from 1) of a compound formula, its target, and whether it is
// marked "#" for the trace (the mark is removed).
void TAXSERVERRUNTIME_RETRIEVEFORMULA(std::string_view formula, SmallInt k, std::string& target,
                                      std::string& statement, bool& traced);
// target := the statement's text before the first "=", spaces removed (empty without "=").
void TAXSERVERRUNTIME_GETNEWSUBFORMRESULT(std::string_view statement, std::string& target);
// Whether the statement, in capitals, begins with "IF".
bool TAXSERVERRUNTIME_IFTHENSTATEMENT(std::string_view statement);
// Rewrites an IF statement into target " = " value.
void TAXSERVERRUNTIME_HANDLEIFTHENELSE(std::string& statement, CalcVarsHndl vars);
// A single formula beginning with "#": the mark is removed and traced set.
void TAXSERVERRUNTIME_CHECKSINGLETRACE(std::string& formula, bool& traced);

// Variable routines.
// The last variable of that name (or a new one appended) gets the cents as text with two decimals.
void TAXSERVERRUNTIME_INSERTCODE(int64_t cents, CalcVarsHndl& vars, const Str255& name);
// The last variable of that name read as cents; 0 when there is none.
int64_t TAXSERVERRUNTIME_GETVALUEFROMHNDL(const Str255& name, CalcVarsHndl vars);
// The text value of the last variable of that name; empty when there is none.
void TAXSERVERRUNTIME_CHECKSUBSTITUTION(Str255& value, const Str255& name, CalcVarsHndl vars);
// Every variable with an empty value gets "0".
void TAXSERVERRUNTIME_CHECKCALCVARS(CalcVarsHndl vars);

// Number texts. Reading: a leading "-", then digits and the last "." as the
// decimal point (at most five decimals are read; further ones are dropped);
// other characters are ignored. A text whose digits, read as one number, do
// not fit in 64 bits reads as 0. Amounts are held as these texts and as cents
// in 64 bits, so a yearly figure past 21,474,836.47 is read and written whole.
double TAXSERVERRUNTIME_CONVERTSTRINGTOREAL(std::string_view text);
double TAXSERVERRUNTIME_CONVERTSTRINGTOPERCENT(std::string_view text);
int64_t TAXSERVERRUNTIME_CONVERTSTRINGTOLONG(std::string_view text);
Str255 TAXSERVERRUNTIME_CONVERTREALTOSTRING(double value, SmallInt decimals);
Str255 TAXSERVERRUNTIME_CONVERTLONGINTTOSTRING(int64_t cents, SmallInt decimals);

// ---- Trace mode -----------------------------------------------------------------------

// Trace mode is off unless the setting PAYROLL_TAX_TRACE names a trace key,
// "social security number;name;street" (case ignored): the loaded employee
// whose record matches all three runs the code method in trace mode, alert
// 9933 after every statement (button 2 ends the trace) and alert 9934 with
// every variable at the end.
inline constexpr const char* kTaxTraceVariable = "PAYROLL_TAX_TRACE";
inline constexpr SmallInt kTaxServerStatementAlert = 9933;
inline constexpr SmallInt kTaxServerVariablesAlert = 9934;

namespace taxserver {
// Appends a table item to TAXSERVERRUNTIME_FIRSTTABLE as the start-up does for
// one item of the older tax file: the item gets its own copies of the method
// (none when method is nil), of the rows and of the records; a federal item
// (level 1) gets number 0. Returns the item (nil when memory ran out, with
// nothing appended).
TaxTableHndl AddTableItem(SmallInt number, SmallInt level, const Str255& name, const Str255& code,
                          const PayMethodRec* method, const std::vector<LUTableRec>& rows,
                          const std::vector<PIConfigRec>& configs);
// Whether the employee's record matches the trace key of the setting
// PAYROLL_TAX_TRACE (false without the setting).
bool MatchesTraceKey(const Str255& ssn, const Str255& name, const Str255& street);
// The titles of the company's deductions and employer contributions computed
// by code (method bit 15) without a tax-table item id whose jurisdiction has
// no table item: they compute 0.
std::vector<Str255> UnservedCodeItems();
// The program's start-up of the older calculator: loads the table items and
// writes a line to the diagnostic log for every item it cannot serve.
void StartOlderCalculator();
// Reduces a formula statement's expression (after substitution) to its value
// text; a pass that changes nothing ends the reduction with "0".
std::string Reduce(std::string expression);
}  // namespace taxserver
