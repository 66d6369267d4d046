// The Quicken chart of accounts (its exported category and account list).
#pragma once

#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/MacTypes.h"

struct CatInfo;
struct COARec;

// The list form (see ReadQuickBooksList): lines whose first field begins
// with a capital N give the rest of that field as an account.
bool QUICKENSUPPORT_READQUICKENLIST(ListHandle& list, DialogPtr dialog, bool useSaved, SmallInt unused = 0);
// The chain form.
bool ReadQuickenListIntoMemory(const FSSpec& file, COARec**& head);
// The open-dialog filter of the linked program's files (see BROVIKLINK_LAUNCHFILTER).
bool QUICKENSUPPORT_LAUNCHFILTER(const CatInfo* info);
