// The payroll's side of the tax-table engine: computing one payroll tax
// through the engine, and the questions the rest of the payroll asks about a
// payroll item that is tied to a tax of the tax tables (its name, rate and
// wage limit, a change of its rate, its number in the forms exchange, whether
// it is a tax at all) and the employee's choices of the engine's variables
// kept in the tax configuration string.
//
// These routines belong to the module RivodadiSupport, whose opening and
// closing of the tax-table file (RIVODADISUPPORT_INITIALIZERIVODADI,
// RIVODADISUPPORT_G_RIVODADIVALID, ...) live in taxtables/RivodadiSupportOpen.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/MacTypes.h"
#include "platform/Menus.h"
#include "taxtables/TaxServerRuntime.h"  // PIConfigRec, PIConfigHndl, TAXSERVERRUNTIME_FIRSTCONFIG

struct OtherRecord;

// ---------------------------------------------------------------------------
// Computing a payroll tax.

// The tax of one tax-table item in dollars, unrounded (the caller rounds it
// to cents with UTILITIES_ROUND). deduction: the employee side (true) or the
// employer side (false). wages: the wages subject to the tax in dollars; on
// return the wages the engine taxed. gross: the check's gross pay in dollars;
// ytdWages: the item's wages earlier in the year in dollars. typeWord: the
// item's type word; for a deduction whose type word marks a federal, state or
// local income tax the claims are handed to the engine as "C=". extra is not used here (the deductions pass
// adds the employee's extra withholding to the check line itself). vars: the
// caller's pairs (see RivodadiWithholdingPairs). rerun: set when the engine
// asks for a second computation once the check's other withholdings are
// known. 0.0 with wages and rerun untouched when the tables are not loaded
// or do not hold the item.
//
// The text handed to the engine is the employee's configuration string, the
// caller's pairs, "PP=" and, for an income tax, "C="; it is handed over
// whole, however long, so that no pair is lost.
double RIVODADISUPPORT_CALCULATEFROMRIVODADI(LongInt taxItemID, bool deduction, double& wages, double gross,
                                             double ytdWages, LongInt typeWord, SmallInt claims, double extra,
                                             std::string_view vars, bool& rerun);
// The loaded employee's pay-period code (GLOBALVARIABLES_MAINBLOCK) as
// signed decimal text; "0" when no employee is loaded.
Str255 RIVODADISUPPORT_GETPAYPERIOD();
// An earned-income credit in cents for the federal credit item of the
// tables (the last federal item with an income side of sub-type 1); nothing
// calls it. 0 when the tables are not loaded or have no credit item.
LongInt RIVODADISUPPORT_CALCULATEEIC(double wages, std::string_view config);

// The caller's pairs of a tax computation, in the units the engine reads:
// "F=" and "S=" the check's federal and state income-tax withholding in
// dollars, "O=" and "M=" its Social Security and Medicare withholding in
// cents, "Oy=" and "My=" the year's Social Security and Medicare withheld
// before this check in cents; every value with two decimals as
// UTILITIES_REALTOSTRING writes it. All arguments are cents. Both the
// deductions pass and the employer-contributions pass build their pairs
// with this.
std::string RivodadiWithholdingPairs(LongInt federalCents, LongInt stateCents, LongInt socialSecurityCents,
                                     LongInt medicareCents, LongInt socialSecurityYTDCents, LongInt medicareYTDCents);

// ---------------------------------------------------------------------------
// Item-to-tax queries.

// The tax item's name; "<unknown>" when the id is not a tax (0 or below) or
// the tables have no name for it.
Str255 RIVODADISUPPORT_GETRIVODADITITLEFROMID(LongInt taxItemID);
// The yearly wage limit of the item's employee (deduction) or employer side
// with 2 decimals; "---" when it is 0 (none, or no simple method). A side
// whose rate goes up above the limit (employee Medicare) says so: "0.90% more
// over 200,000.00".
Str255 RIVODADISUPPORT_GETRIVODADILIMITFROMID(LongInt taxItemID, bool deduction);
// The same text with none in place of "---" for no limit.
Str255 RivodadiLimitText(LongInt taxItemID, bool employee, const char* none);
// How many percent more the side withholds on the year's wages above its
// limit (employee Medicare: 0.90): then the limit is where a higher rate
// begins, not an upper limit. 0 when the limit ends the tax, or none.
double RivodadiRateAboveLimit(LongInt taxItemID, bool employee);
// The upper limit in force this year of a deduction (employee true) or an
// employer-paid item, in dollars: for an item the tax tables compute (its
// tax-table item id above 0) the tables' yearly wage limit of its side, which
// its checks are figured on (0: none), whatever limit the item itself holds;
// for any other item its own limit. Every place that shows or applies an
// item's upper limit takes it from here.
double RivodadiItemLimit(LongInt taxItemID, bool employee, double ownLimit);
// The rate of the chosen side in percent with 5 decimals (0 when the item has
// no simple method).
Str255 RIVODADISUPPORT_GETRIVODADIRATEFROMID(LongInt taxItemID, bool deduction);
// Stores a new rate as the company's own override in the tax-table file;
// refused changes show stop alert 1045 "The new rate could not be applied to
// Rivodadi.  It may be locked from changes."
void RIVODADISUPPORT_SETRIVODADIRATEFORID(LongInt taxItemID, bool deduction, double rate);
// The forms program's number of the tax item as signed decimal text ("0"
// when the tables do not hold it).
Str255 RIVODADISUPPORT_GETPIMIDFROMID(LongInt taxItemID);
// True when an item of this kind (2 deduction, 3 employer contribution) and
// type word cannot be a tax of the tax tables.
bool RIVODADISUPPORT_NOTAREASONABLERBTYPE(LongInt typeWord, SmallInt kind);
// Takes the item definition's tax-table item id into rec (from "Deduction
// Types" or "Employer Contributions"); true when the item is of a tax type
// and the id names a tax (an id above 0).
bool RIVODADISUPPORT_RECORDHASRIVODADIID(OtherRecord& rec);

// ---------------------------------------------------------------------------
// The employee's tax configuration (GLOBALVARIABLES_G_TAXCONFIGSTRING).

// Replaces every pair named name (case and diacritics ignored) by
// name=value; appends it when none matched. Characters after the last ";"
// are dropped; the string keeps at most 255 characters.
void RIVODADISUPPORT_INSERTINTOVARLIST(const Str255& name, const Str255& value);
// Reads the pair after position (1-based, advanced first) of text; true when
// both its name and its value are non-empty.
bool RIVODADISUPPORT_GETNEXTVARSPLIT(const Str255& text, SmallInt& position, Str255& name, Str255& value);

// Fills the "Filing Status" popup of an employee screen (dialog item item)
// for the tax item: its menu gets the variable's options, the popup shows
// the employee's choice (the configuration string's value, else the
// variable's default; a choice outside the menu shows option 1) and the item
// is shown when show is true. The item is hidden when the popup has no menu,
// the id is no tax, or the item has no "Filing Status" variable. True when
// the popup was filled.
bool RIVODADISUPPORT_CHECKRIVODADIFILINGSTATUS(DialogPtr dialog, ControlRef popup, SmallInt item, LongInt taxItemID,
                                               bool show);
// Stores the popup's choice for the tax item's variable titled title
// ("Filing Status") in the configuration string, with the pairs of the
// chosen option's value. Nothing for an id that is no tax.
void RIVODADISUPPORT_DOWNLOADCONFIGCHANGES(ControlRef popup, LongInt taxItemID, const Str255& title);

// The menu part of RIVODADISUPPORT_CHECKRIVODADIFILINGSTATUS: empties the
// menu and, when the tax item has a variable titled title ("Filing Status"),
// fills it with the variable's options, checks the employee's choice (the
// configuration string's value of the variable, else its default; a choice
// outside the menu becomes 1) and returns true with that choice. False (menu
// left empty) for an id that is not a tax or an item without such a
// variable. The dialog routine shows or hides its popup from the result.
bool RivodadiFillChoiceMenu(MenuRef menu, LongInt taxItemID, const Str255& title, SmallInt& choice);
// The data part of RIVODADISUPPORT_DOWNLOADCONFIGCHANGES: stores choice (the
// popup's 1-based value) for the variable titled title of the tax item in
// the configuration string, together with the pairs of the chosen option's
// value text.
void RivodadiStoreConfigChoice(SmallInt choice, LongInt taxItemID, const Str255& title);

namespace rivodadipayroll {
// Every alert these routines show (alert 1045 through the dialog layer) is
// also recorded here (number, kind "stop", text as UTF-8). Cleared by the
// program's global reset.
struct ShownAlert {
    SmallInt id;
    std::string kind;
    std::string text;
};
const std::vector<ShownAlert>& AlertsShown();
}  // namespace rivodadipayroll

// ---------------------------------------------------------------------------
// The older calculator's configuration records of an engine item.

// Rebuilds the chain at TAXSERVERRUNTIME_FIRSTCONFIG from the engine's
// variable definitions of the tax item and returns its head (nil when the
// item has none). A variable with more than 15 options keeps its first 15.
PIConfigHndl RIVODADISUPPORT_CONVERTNEWRBCONFIGTOOLD(LongInt taxItemID);
