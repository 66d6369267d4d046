// Job costing. So far: the job report pop-up menu that the main program installs.
#pragma once

#include "platform/Menus.h"

// The job report pop-up (menu 9413), a hierarchical menu; nil until start-up loads it.
extern MenuRef JOBCOSTING_JOBREPORTPOPUP;
constexpr SmallInt kJobReportPopupMenu = 9413;
