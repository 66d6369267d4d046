// The accounting program's folders beside the folder of "Pay Defaults".
#include "yearend/BrovikFolders.h"

#include "app/GlobalVariables.h"
#include "storage/CarbonSupport.h"

namespace {

LongInt FindFolder(const char* name) {
    LongInt dirID = 0;
    if (GLOBALVARIABLES_PDVREFNUM != 0 &&
        CARBONSUPPORT_GETDIRIDFROMPARTIALPATH(Str255(name), &dirID, GLOBALVARIABLES_PDVREFNUM) == noErr && dirID != 0)
        return dirID;
    // Not there: the user shows us a preferences file of the program.
    const OSType types[] = {FourCC("PREF")};
    FSSpec chosen{};
    if (!CARBONSUPPORT_MYGETFILE(FourCC("DivA"), types, 1, Str255("Where is Brovik Preferences?"), chosen)) return 0;
    return chosen.parID;
}

}  // namespace

LongInt FindBrovikPrefs() { return FindFolder("Brovik Preferences Folder"); }
LongInt FindBrovikPrefs1() { return FindFolder("Brovik Folder"); }
