// The small routines that only the main program calls: the platform check,
// the version strings, the check marks of the list menus and of the font and
// size menus, the Help menu for older systems, the automatic-update offer,
// the floating-window reset and the disposal of the shared handles at the end
// of the run.
#pragma once

#include "platform/MacTypes.h"

constexpr SmallInt kUpdateOfferDialog = 19004;
constexpr LongInt kLowestCarbonVersion = 0x0130;

// Asks the platform for its library version (Gestalt 'cbon'; a failed query
// counts as 0). Below 1.3 the user is told in stop alert 1045 and the run ends
// (initutils::EndRun; where a test's handler lets the program go on, the
// routine returns).
void CHECKCARBONLIB();
// 'DivA' 128 and 129 into GLOBALVARIABLES_G_PSERIES and GLOBALVARIABLES_G_PBUILD
// (at most 10 characters; "999" when missing).
void GRABVERSIONINFO();
// The check marks of the company (68, items 5 on), check-form (79, items 1
// on) and register (73, items 7 on) menus: the item named as in the
// DefaultBlock (ignoring case and diacritical marks) is checked, every other
// unchecked. Nothing happens before the DefaultBlock is read.
void CHECKOFFMENUS();
// Checks the font menu's items named as the report font and the check-form
// menu's items named as the check form (adding marks only), lets the size
// menu outline its real sizes and checks the size menu's item of the report
// font size (7, 9, 10, 12, 14: items 1-5; any other size: item 7, retitled
// "Other… [size]").
void SETUPFONTSIZE();
// Menu 167 titled "Guides" at the end of the menu bar (GLOBALVARIABLES_G_HELPMENU).
void ADDTOHELPMENUOS9();
// Offers the automatic update check (dialog 19004). With its "Don't ask
// again" box on, pf2NoUpdateCheck is set (saved with the defaults at quit)
// and a note tells where to turn the checks on. Does nothing on older systems.
void CHECKFORAUTOUPDATE();
// GLOBALVARIABLES_G_FLOATINGLISTWINDOW := nil.
void INITFLOATINGWINDOW();
inline bool APPLEEVENTSVALID() { return true; }
// Tells the forms program to quit when it runs, deletes "RFTemp" in the
// defaults folder (result in GLOBALVARIABLES_THEERR) and disposes of the
// shared lists and handles, clearing their globals. Errors are not reported.
void DEEPSIXHANDLES();
