// The payroll's side of opening and closing the tax-table file
// "Zeruvu Rivodadi.tax" (routines of the RivodadiSupport module): installing
// the copy delivered with the program when the user's copy is missing or
// older (carrying the user's rate overrides over), loading it into the
// engine, refusing a file of an earlier tax year, and closing the engine at
// quit.
//
// The user's copy lives in the "Tax Tables ƒ" folder of the folder set
// (GLOBALVARIABLES_ALTVREFS[6] on CARBONSUPPORT_ORIGINALVOLUME); the
// delivered copy in the program's own "Tax Tables ƒ" folder
// (GLOBALVARIABLES_G_TAXTABLESAPPFDISK / GLOBALVARIABLES_G_TAXTABLESAPPFDIRID)
// when the volume holds it there, else it is the file "Zeruvu Rivodadi.tax"
// that the build puts beside the program (initutils::InstallationFolder),
// whose bytes are the tax-table file's resource fork: for the time of the
// start-up's look it is made into a tax-table file in the temporary folder.
//
// Installing never puts the user's file at risk: the delivered copy is
// written beside it under a temporary name, the overrides are added to that
// copy, and only then does it take the user's file's place. When any step
// fails the user's file stays as it was, overrides included.
#pragma once

#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/MacTypes.h"

inline constexpr const char* kRivodadiFileName = "Zeruvu Rivodadi.tax";
// The name the new copy is built under beside the user's file.
inline constexpr const char* kRivodadiNewCopyName = "Zeruvu Rivodadi.tax.new";
// The name the user's old file carries for the moment of the swap.
inline constexpr const char* kRivodadiOldCopyName = "Zeruvu Rivodadi.tax.old";
constexpr SmallInt kRivodadiFolderSlot = 6;  // "Tax Tables ƒ" in the folder table
// The type and creator of the tax-table file.
constexpr OSType kRivodadiFileType = FourCC("RBtx");
constexpr OSType kRivodadiCreator = FourCC("DivA");

// True once the file is loaded and of the current tax year.
extern bool RIVODADISUPPORT_G_RIVODADIVALID;
// True while the tax-table store program runs for this program; nothing here
// starts it, so it stays false (the start-up clears it).
extern bool RIVODADISUPPORT_G_STORERUNNING;

// One saved override ('SmOR' resource, detached, stored byte order).
struct RivodadiCustomizationRec {
    Handle resource;
    RivodadiCustomizationRec** next;
};
using RivodadiCustomizationHndl = RivodadiCustomizationRec**;
// The overrides saved from the user's copy while a new copy is installed;
// nil outside an installation.
extern RivodadiCustomizationHndl RIVODADISUPPORT_G_RIVODADICUSTOMIZATIONS;

// Start-up: installs a newer delivered copy when needed (installed := true
// when it did), loads the user's file and sets RIVODADISUPPORT_G_RIVODADIVALID.
// A file of an earlier tax year is named, and the tables are not valid: the
// run ends after the login (rivodadisupport::AfterLogin).
void RIVODADISUPPORT_INITIALIZERIVODADI(bool& installed);
// True when the delivered copy has a higher build than the user's copy; then
// also saves the user's overrides in RIVODADISUPPORT_G_RIVODADICUSTOMIZATIONS.
// The user's copy itself is left in place.
bool RIVODADISUPPORT_RIVODADIUPDATEREQUIRED();
// Whether the loaded file may be used for the pay run's date (check date, or
// the pay-period ending date when GLOBALVARIABLES_USEPP); strict refuses any
// later year, lenient allows January of the next year.
bool RIVODADISUPPORT_CHECKRIVODADITAXYEAR(bool alert, bool strict);
LongInt RIVODADISUPPORT_GETRIVODADIBUILDFSSPEC(const FSSpec& file);
LongInt RIVODADISUPPORT_GETRIVODADIBUILD();
// Quit: closes the engine.
void RIVODADISUPPORT_SHUTDOWNRIVODADI();
bool RIVODADISUPPORT_BUILDVARIABLETREE(LongInt taxItemID);  // always true
void RIVODADISUPPORT_DOWNLOADCODESMENU(bool which, void* menu);  // does nothing
// Makes the company's federal EIN the engine's current company key.
void RIVODADISUPPORT_REGISTEREIN(const Str255& ein);

// Resets the module's globals (the saved chain is released).
void RIVODADISUPPORT_RESETOPENGLOBALS();

namespace rivodadisupport {
// Every alert shown (alert 1045 through the dialog layer) is also recorded
// here (number, kind and text, UTF-8); so are starts of the updater
// application (LaunchUpdater) and the end of the program.
struct ShownAlert {
    SmallInt id;
    std::string kind;  // "stop", "note" or "caution"
    std::string text;
};
const std::vector<ShownAlert>& AlertsShown();
int UpdaterStarts();
// After the login: the updater that the start-up found owed is started, and
// the one for tables of a previous year offered, for a login with full access
// alone (the updater installs a program). False when the run cannot go on
// (the tables are a previous year's, whoever signed in): the caller ends it.
bool AfterLogin();
}  // namespace rivodadisupport
