// The formula language of complex methods, the variable list that formulas
// read and write, and the engine's trace.
//
// A formula is MacRoman text: statements separated by carriage returns (or
// line feeds) or ";", "//" comments to the end of the line. Statements:
// GOTO label (forward only), REPEAT / UNTIL (cond) (at most 100 repetitions
// per formula run, shared by every loop), IF (cond) THEN (x=...) ELSE (...),
// and assignments name=expression. Expressions are evaluated on text: names
// are replaced by their values, parentheses reduced innermost first, and the
// operators + - * / applied strictly left to right, every intermediate result
// rounded to two places; CalcTable(n,amount) looks up a table of the tax item.
//
// Malformed text never runs away: a statement with unbalanced parentheses, an
// IF whose condition is not closed, an expression that cannot be reduced, or a
// GOTO whose label never comes ends the formula run with an error line in the
// trace (written whether or not tracing is on); reading never passes the end
// of the formula's handle and every loop is bounded.
//
// The trace: each line is written to the diagnostic log as "RBLibrary: '",
// the text and "'".
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "taxtables/engine/RBTypes.h"

// The loop limit of REPEAT ... UNTIL.
constexpr int c_LoopLimit = 100;

// Runs one formula (a handle of its text; nil runs nothing); always 0.0.
double RBCalculateFormula(RBTaxCalculation* block, Handle formula);

// ---- The variable list (names of at most 5 characters compare exactly;
// values are texts of at most 29 characters) --------------------------------
// Fills the list from the caller's "name=value;" text; false only for nil.
Boolean ExtractVariableList(const char* text);
// Adds the defaults of the file's variable records that the list lacks.
void RBExpandDefaults();
void AddToVariableList(const char* name, const char* value);
Boolean RBAlreadyExistsInVarList(const char* name);
void ClearVariableList();
// A variable's value as a number (list, then the default of a variable record
// whose title equals the name, else 0). Reading F, S, O or M sets the
// needs-rerun flag unless noRerun.
double GetVariableValue(const char* name, Boolean noRerun);
// A variable's value as text for substitution ("," removed; "0.00" when
// undefined or empty). Reading F, S, O or M sets the needs-rerun flag.
std::string GetVariableValueAsText(const char* name);
// The default text of the first variable record whose title equals the name
// (case and diacritical marks ignored); empty when none.
std::string RBLGetDefaultVariable(const char* name);
// Line number (from 1) of an option text, and its number of ";".
Boolean RBGetLineFromOptions(Handle options, LongInt lineNumber, SmallInt* count, std::string& line);
// Name and value of field number field (from 1) of an option line: the
// characters before the field's first "=" and those up to its second "=".
void RBGetVariableAt(const std::string& line, std::string& name, std::string& value, SmallInt field);

// The list as (name, value) pairs in order, for the trace and for tests.
std::vector<std::pair<std::string, std::string>> RBVariableListEntries();

// ---- The trace --------------------------------------------------------------
void AddToTrace(const char* text);
void AddToTrace(const std::string& text);
void AddVariableListToTrace();

namespace rbengine {
// Test hook: every trace line (without the "RBLibrary: '" frame) is also
// appended to lines; nullptr stops it.
void CaptureTraceForTesting(std::vector<std::string>* lines);
// The variable list as it stood when it was last emptied with entries in it
// (the end of the last complex computation).
std::vector<std::pair<std::string, std::string>> LastClearedVariableList();
}  // namespace rbengine
