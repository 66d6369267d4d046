// The folders of the accounting program: its preferences folder and its
// program folder, found beside "Pay Defaults" or chosen by the user.
#pragma once

#include "platform/MacTypes.h"

// The directory id of "Brovik Preferences Folder" beside the "Pay Defaults"
// folder, else of the folder holding the file the user chooses; 0 on cancel.
LongInt FindBrovikPrefs();
// The same for "Brovik Folder".
LongInt FindBrovikPrefs1();
