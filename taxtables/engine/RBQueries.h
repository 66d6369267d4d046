// Questions about the loaded tax-table file other than the computation: the
// fixed table of 53 jurisdictions, the tree of locations, the tax items of a
// location, one tax item, the rate and wage limit of a simple method (with a
// company's own rate) and the variable definitions of a tax item.
//
// Ids the loaded file does not hold never fail loudly: Booleans are false,
// numbers 0, 0.0, -1 or nil as listed, texts empty, lists nil. Every list
// returned is a new chain owned by the caller, who gives it back to the
// matching clear operation; it stays valid after the engine is closed.
//
// Two numberings of jurisdictions: the index 0-52 in RB_StateAbbv_Array
// (0 federal) and the code stored in locations, index + 2 (1 also federal).
#pragma once

#include <cstddef>

#include "platform/MacTypes.h"
#include "taxtables/engine/RBTypes.h"

constexpr int kRBJurisdictionCount = 53;
extern const char* const RB_StateAbbv_Array[kRBJurisdictionCount];
extern const char* const RB_StateName_Array[kRBJurisdictionCount];

// ---- Jurisdictions and locations -------------------------------------------
// Text of at most two characters: the code (index + 2) of that abbreviation;
// longer: the index of that name; -1 when none matches (case counts).
LongInt RBReturnStateID(const char* name);
// The two letters of jurisdiction index and a zero byte; two zero bytes for
// an index outside 0 to 52.
void RBReturnStateAbbr(LongInt index, char abbr[3]);
// Id of the first location of that jurisdiction code; 0 when none.
LongInt RBReturnLocationFromStateID(LongInt code);
// Location id of the tax item; -1 when none.
LongInt RBReturnLocationFromRBItem(LongInt taxItemID);
// The parent field minus 1024 of the tax item's location; -1 when missing
// (-1024 for a location without parent), and for a parent field below
// 1024 + the smallest LongInt, which names no location.
LongInt RBReturnParentLocationFromRBItem(LongInt taxItemID);
// Jurisdiction index of the tax item's location (code - 2, code 1 giving 0);
// -1 when missing or when the code has no index (below the smallest LongInt + 2).
LongInt RBReturnStateIDFromRBItem(LongInt taxItemID);
LongInt GetStateIDFromTaxItem(LongInt taxItemID);
// Locations whose parent field equals key (1024 + parent id), sorted by name
// (byte-wise, stable); true when at least one.
Boolean RBReturnSubLocations(LongInt key, RBLocaleHndl* list);
void RBHandleSubLocationSort(RBLocaleHndl* list);
void RBClearLocationList(RBLocaleHndl* list);
void RBReturnAllLocations(RBLocaleHndl* list);
// The ancestors of a location, nearest first; true when not empty.
Boolean RBReturnParentLocations(LongInt locationID, RBLocaleHndl* list);
Boolean RBLocationHasSublocations(LongInt key);
LongInt RBReturnRootID();
void RBReturnLocationName(LongInt locationID, char* name, std::size_t capacity = sizeof(RBLongString));
Boolean RBLocationHasItems(LongInt locationID);

// ---- Tax items ---------------------------------------------------------------
// The location's tax items in file order, then (withParents) those of each
// ancestor; true when not empty.
Boolean RBLocationReturnTaxItems(LongInt locationID, Boolean withParents, RBTaxItemHndl* list);
void RBLocationReturnTaxItemsReentry(LongInt locationID, Boolean withParents, RBTaxItemHndl* list);
void RBLocationAppendTaxItems(LongInt locationID, RBTaxItemHndl* list);
void RBClearTaxList(RBTaxItemHndl* list);
// A new node for the tax item; nil when unknown.
RBTaxItemHndl RBReturnTaxItem(LongInt taxItemID);
Boolean RBTaxItemIsSupported(LongInt taxItemID);
Boolean RBTaxItemIsIncome(LongInt taxItemID);
Boolean RBTaxItemIsDeduction(LongInt taxItemID);
Boolean RBTaxItemIsEmployer(LongInt taxItemID);
// The display name (cut to capacity - 1 characters; an RBShortString holds
// 31); false (name untouched) when the id is unknown.
Boolean RBTaxItemReturnName(LongInt taxItemID, char* name, std::size_t capacity = sizeof(RBShortString));
// The forms item id as a signed 16-bit value; 0 when unknown.
LongInt RBReturnTaxItemPIMID(LongInt taxItemID);
// Whether the user may change the item's rate (simple method with bit 10).
Boolean RBTaxItemCanBeChanged(LongInt taxItemID);
// Rate (percent) and yearly wage limit of the simple method that applies to
// the current company: employee side (offsets 0 and 16) or employer side
// (8 and 24); 0.0 when there is no simple method.
double RBReturnTaxItemRate(LongInt taxItemID, Boolean employee);
double RBReturnTaxItemLimit(LongInt taxItemID, Boolean employee);
// The rate (percent) that the chosen side pays on wages above its limit in
// place of its rate (offsets 32 and 40); 0.0 when it has none, or no simple
// method: the limit is then where the tax ends, not where a higher rate begins.
double RBReturnTaxItemRateAbove(LongInt taxItemID, Boolean employee);
// Both; false (outputs untouched) when there is no simple method.
Boolean RBTaxReturnRateAndLimit(LongInt taxItemID, Boolean employee, double* rate, double* limit);
// Changes the current company's rate and stores it as the company's override
// in the file. A company without an override gets one of its own; the file's
// shared method never changes. False when the rate may not be changed or the
// override could not be written (nothing changes then).
Boolean RBChangeTaxItemRate(LongInt taxItemID, double rate, Boolean employee);

// ---- Variable definitions ------------------------------------------------------
// One definition for each variable record of the tax item, in file order,
// with its options; true when not empty.
Boolean RBGetVariableDefinitions(LongInt taxItemID, RBVarDefHndl* list);
void RBClearVarDefList(RBVarDefHndl* list);
