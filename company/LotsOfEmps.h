// Working with many employees: the find dialog, which looks up an employee
// of the current list by name, social security number or ID number, and the
// subset dialog, which makes the list "Modified Master List" of the
// employees ticked and makes it the current list.
#pragma once

#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/MacTypes.h"
#include "platform/Menus.h"

// One employee of the current list as the find dialog searches it.
struct FindEntry {
    PStr<40> name;
    PStr<12> ssn;
    PStr<32> idNumber;
};

// The find dialog (9412, hidden between uses), its two pop-up menus (9414
// the field: 1 ID number, 2 social security number, 3 name; 9415 the match:
// 1 exact, others contain) and the find index, one entry per entry of the
// current list, in list order.
struct LotsOfEmpsRec {
    DialogPtr findDialog = nullptr;
    MenuRef fieldMenu = nullptr;
    MenuRef matchMenu = nullptr;
    std::vector<FindEntry> entries;
};
extern LotsOfEmpsRec GLOBALVARIABLES_LOTSOFEMPSDATA;

inline constexpr const char* kModifiedMasterListName = "Modified Master List";

// create makes the find dialog (at start-up); offerSubset lets the
// DefaultBlock option (bit 28) run the subset dialog. Rebuilds the find index
// from the current list.
void LOTSOFEMPS_SETUPLOTSOFEMPS(bool create, bool offerSubset);
// Runs the find dialog: the position (from 0) in the current list of the
// first entry found, or -2 when nothing was found (a beep) or cancelled.
SmallInt LOTSOFEMPS_SELECTFROMFIND();
// Whether pattern occurs in s, both compared in capitals without diacritical marks.
bool LOTSOFEMPS_STRINGMATCHES(const Str255& s, const Str255& pattern);
// Runs the subset dialog (9411); closing it always writes "Modified Master
// List" and makes it the current list.
void LOTSOFEMPS_HANDLEEMPLOYEESUBSET();
// Disposes of the find dialog, its menus and the find index (end of the run).
void LOTSOFEMPS_DISPOSE();
