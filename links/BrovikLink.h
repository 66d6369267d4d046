// The link target (which accounting program the payroll posts to), the
// linked program itself, the folders of the Brovik accounting program, and
// the chart readers of the Big Business, Brovik and Zeruvu Accounting targets.
#pragma once

#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/MacTypes.h"

struct CatInfo;
struct COARec;

// One row of the target table: the program's name and its four creator codes.
struct LinkTarget {
    SmallInt target;
    const char* appName;
    OSType creators[4];
};
// The row of a target; nil for 0, below 0 and numbers not in the table.
const LinkTarget* FindLinkTarget(SmallInt target);

// Sets QUICKBOOKSLINK_LINKTOAPPNAME and QUICKBOOKSLINK_LINKTYPES from
// GLOBALVARIABLES_MENULINKTO; a target without a row changes nothing.
void BROVIKLINK_SETRIGHTLINKS();

// Brings the linked program to the front, starting it when it is not
// running: by its creator, then from the remembered location, then from the
// location the user shows (remembered from then on). True when it runs;
// false when the user cancelled, or after the message of a failed start.
bool LaunchLinkedProgram();
// True when word occurs in text (both upper-cased) as the whole text or
// followed by at least one more character.
bool BROVIKLINK_LAUNCHLINKEDPROGRAM_STRINGCONTAINS(const Str255& text, const Str255& word);

// The directory id of "Brovik Preferences Folder" (FindBrovikPrefs) or
// "Brovik Folder" (FindBrovikPrefs1) beside the folder of "Pay Defaults",
// else of the folder holding the preferences file the user chooses; 0 when
// the user cancels.
LongInt FindBrovikPrefs();
LongInt FindBrovikPrefs1();

// True when Gestalt 'evnt' answers and its bit 0 (Apple events) is set.
bool BROVIKLINK_APPLEEVENTSSUPPORTED();
// An open-dialog filter: true (hide) unless the file's creator is one of the
// four QUICKBOOKSLINK_LINKTYPES.
bool BROVIKLINK_LAUNCHFILTER(const CatInfo* info);
// Sets the invisible Finder flag of the file; the file system result.
SmallInt BROVIKLINK_MAKEINVISIBLE(const Str255& name, LongInt dirID);

// The Big Business chart (list form; see ReadQuickBooksList).
bool BROVIKLINK_READBIGBUSINESSLIST(ListHandle& list, DialogPtr dialog, bool useSaved, LongInt unused = 0);
// The Brovik chart "Chart of Accounts" in folder (useDefault) or a chosen
// file: checked for its company name, read whole, then the list refilled and
// "Link Chart List" replaced. False when nothing changed.
bool ReadBrovikList(ListHandle& list, DialogPtr dialog, bool useDefault, LongInt folder);
// The same for the Zeruvu Accounting chart; "Link Chart List" is not touched.
bool BROVIKLINK_READZERUVUACCTLIST(ListHandle& list, DialogPtr dialog, bool useDefault, LongInt folder);
// The chain form of the Brovik chart.
bool ReadBrovikListIntoMemory(const FSSpec& file, COARec**& head);
