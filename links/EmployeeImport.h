// The import of the accounting program's employee list: a tab-separated text
// whose "EMP" lines each make a new employee file (a copy of "Default
// Stationery") and whose "QBP EMPLOYEE" lines add that employee's pay data.
// An employee whose file name is taken is not imported: nothing is ever
// written over, and every file name goes through the employee-file name
// mapping, so it stays a single name inside the employee files folder.
#pragma once

#include "links/QuickBooksLink.h"
#include "platform/Files.h"
#include "platform/MacTypes.h"

#pragma pack(push, 2)
// One "EMP" line of the import (memory only): the accounting program's
// employee number, the name as it gave it and the employee file made from
// it (empty when the line was refused).
struct QBEmpRec {
    LongInt number;
    PStr<75> name;
    PStr<32> fileName;
    QBEmpRec** next;
};
#pragma pack(pop)
using QBEmpHndl = QBEmpRec**;

// The import chain, in the order of the "EMP" lines; nil outside an import.
extern QBEmpHndl QUICKBOOKSLINK_QBC_FIRSTEMP;

// Asks for the employee list ('TEXT', no prompt) and imports it; a cancel
// does nothing. The main window's employee list is rebuilt afterwards.
void QUICKBOOKSLINK_HANDLEQBEMPIMPORT();
// One "EMP" line: a new employee file, its ".TXT" note, its pay history and
// its custom fields. A taken or unusable file name, or a missing "Default
// Stationery", is refused with a stop message; nothing is left of a file
// that could not be made whole. file is not used.
void QUICKBOOKSLINK_CONVERTEMPLOYEE(const links::BuildingBlock& line, SmallInt file);
// One "QBP EMPLOYEE" line: the pay data of the file made from the "EMP" line
// of the same number (the last one); nothing when there is none. file is not used.
void QUICKBOOKSLINK_CONVERTEMPLOYEEDATA(const links::BuildingBlock& line, SmallInt file);
// Part 1 street, 2 city, 3 state, 4 ZIP code of an address whose lines are
// separated by CR; empty for any other part.
Str255 QUICKBOOKSLINK_SPLITADDRESS(SmallInt part, const Str255& address);
// The text holds a digit.
bool QUICKBOOKSLINK_CONTAINSNUMBERS(const Str255& text);
// "HEADOFHOUSE" 4, "JOINTLY" 3, "MARRIED" 2, anything else 1.
SmallInt QUICKBOOKSLINK_RETURNMSTATUS(const Str255& word);
// The pay-period code of a word ("DAILY" 1 ... "YEARLY" 9; any other word 4).
SmallInt QUICKBOOKSLINK_RETURNPERIOD(const Str255& word);
// The pay periods a year of a pay-period code (1 outside 1 to 9).
SmallInt QUICKBOOKSLINK_COUNTPAYPERIODS(SmallInt code);

namespace links {
// The employee file name of an "EMP" line: field 17, ", ", field 15, " ",
// field 16, made a usable file name by the employee-file name mapping, cut
// so that its ".RECS" and ".TXT" companions fit, trailing blanks dropped.
// Empty when no usable name is left.
Str255 ImportedEmployeeFileName(const BuildingBlock& line);
// Imports an employee list file; the number of employees made.
int ImportEmployeeList(const FSSpec& file);
}  // namespace links
