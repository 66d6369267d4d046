// Imports of the pay run: so far only the hours import chosen for the pay run,
// which the menus show and the File menu switches off.
#pragma once

#include "platform/MacTypes.h"

// The name of the hours-import file chosen for the pay run; empty when none
// is chosen. The File menu shows it after "Importing from ".
extern Str255 IMPORTEMPLOYEES_IMPORTHOURSFROM;
