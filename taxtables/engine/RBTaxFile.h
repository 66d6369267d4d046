// The tax-table file "Zeruvu Rivodadi.tax" in the engine: loading the whole
// file into linked lists in memory, releasing them, the look-ups by id that
// the other engine modules use, the two writers (a company's own rate of a
// simple method, the file settings) and the queries about the file itself.
//
// Loading (RBInitRivodadi) reads, for every list type, the ids 128 to
// 127 + n where n is the number of resources of the type in the file; an id
// missing in that range is skipped, one outside it is never read. After the
// load the engine answers every question from memory; it reads the file again
// only to write an override or to read another file's build number.
//
// The engine keeps its state in module-level variables, never shows a
// message, and is not re-entrant.
#pragma once

#include "platform/Files.h"
#include "platform/MacTypes.h"
#include "taxtables/engine/RBTypes.h"

// ---- Operations of the client ----------------------------------------------
// Loads the file named by file, or by path (a POSIX path, UTF-8) when file is
// nil. 0 when loaded; otherwise the file system's or resource manager's code
// (fnfErr for a missing file, ioErr for tables that fail their checksum) and
// nothing is loaded.
OSErr RBInitRivodadi(const char* path, const FSSpec* file);
// Whether the file's tables agree with the checksum the tax-table compiler
// stored in it ('TSum' 128, see RBChecksum.h): 0 when they do or when the
// file carries no checksum (written before there was one); ioErr when they
// do not; the file system's code when the fork cannot be read (a fork that
// is no resource fork is left to the resource manager: 0).
OSErr RBCheckTablesChecksum(const FSSpec& file);
// Releases every list; the settings block and holiday handle stay.
void RBCloseRivodadi();
// Tax year of the loaded file; -1 when the file had no 'FlSt' 128.
LongInt RBReturnRivodadiYear();
// Build number of the loaded file; -1 when the file had no 'FlSt' 128.
LongInt RBReturnRivodadiVersion();
// Build number stored in another file's 'FlSt' 128; -1 when the file cannot
// be opened or has none.
LongInt RBReturnRivodadiVersionFSSpec(const FSSpec* file);
// The copyright notice (cut to capacity - 1 characters); empty when the
// settings are not valid.
void RBReturnRivodadiCopyrightMessage(char* text, std::size_t capacity = sizeof(RBLongString));
// Copies the 64 bytes of 'Hldy' 128 into the block of dates; false (block
// untouched) when the settings are not valid or the file had none.
Boolean RBReturnHolidayDates(Handle dates);
SmallInt RBGetVersion();  // 1
// The current company key (the open company's federal EIN, at most 31
// characters kept); it selects the user overrides.
void RBRegisterEIN(const char* ein);

// ---- Inside the engine -----------------------------------------------------
OSErr LoadSimpleMethods(const FSSpec& file);  // 'SMts' and 'SmOR'
OSErr LoadComplexMethods(const FSSpec& file);
OSErr LoadLocations(const FSSpec& file);
OSErr LoadTables(const FSSpec& file);
OSErr LoadVariables(const FSSpec& file);
OSErr LoadBaseTaxes(const FSSpec& file);
OSErr LoadFileSettings(const FSSpec& file);
// Builds the row list of one table from a 'TblD' handle (nil: no rows).
void RBLExpandTables(RBTableSetHndl table, Handle rows);
void CloseSimpleMethods();  // the simple methods and the user overrides
void CloseComplexMethods();
void CloseLocations();
void CloseTables();
void CloseVariables();
void CloseBaseTaxes();

// The simple method that applies to the current company: its override when it
// has one, else the file's. The handle is the live record.
RBSimpleMethodHndl ReturnSimpleMethodFromID(LongInt taxItemID);
// Whether a handle from ReturnSimpleMethodFromID is a company's override.
Boolean RBIsUserOverride(RBSimpleMethodHndl method);
RBComplexMethodHndl ReturnComplexMethodFromID(LongInt taxItemID);
RBBaseTaxHndl ReturnBaseTaxFromID(LongInt taxItemID);
RBLocationHndl ReturnLocationFromID(LongInt locationID);
RBTableSetHndl ReturnTableFromIDAndNumber(LongInt taxItemID, SmallInt tableNumber);

// Stores the method (host order) as the current company's override in the
// file: updates the company's 'SmOR' for the method's tax item, or adds one
// with id 128 + n. 0 or the resource manager's code. The in-memory lists are
// not changed.
OSErr SaveUserOverrideSimpleMethod(RBSimpleMethodHndl method);
// Adds an override of the current company holding a copy of the method to
// the in-memory list; the copy's handle (nil when memory is short).
RBSimpleMethodHndl RBAddUserOverrideInMemory(const RBSimpleMethodRec& method);
// Writes the settings block back into an existing 'FlSt' 128 of the file.
Boolean SaveFileSettings(const FSSpec& file);

// ---- Read access for the other engine modules ---------------------------------
Handle RBFirstSimpleMethod();
Handle RBFirstUserOverride();
Handle RBFirstComplexMethod();
Handle RBFirstLocation();
Handle RBFirstTable();
Handle RBFirstVariable();
Handle RBFirstBaseTax();
const char* RBCurrentCompanyKey();
// The settings block in host order and whether the file carried it.
const RBFileSettingsRec& RBFileSettings();
Boolean RBFileSettingsValid();
// The engine's FSSpec (set by RBInitRivodadi).
const FSSpec& RBFileSpec();

// Resets the whole engine to its start-up state (lists released, settings
// and company key cleared). Registered with the program's global reset.
void RBResetEngine();
