// The floating toolbar: a window across the top of the screen holding one tab
// control whose tabs are the main window's tabs plus one for the linked
// accounting program. Choosing a tab switches the main window's tab (only
// through HandleModeSwitch); a refused switch puts the previous tab back.
// Also here: the quick help for the main window's current tab and the manual.
#pragma once

#include "platform/Events.h"
#include "platform/MacTypes.h"

// The toolbar's dialog and its tab control (item 1).
constexpr SmallInt kToolbarDialog = 15000;
constexpr SmallInt kToolbarTabsItem = 1;
// The tab of the linked accounting program, and the tab selected at start-up.
constexpr SmallInt kToolbarAccountingTab = 8;
constexpr SmallInt kToolbarEmployeesTab = 3;

// Creates the toolbar (GLOBALVARIABLES_G_TOOLBARWINDOW) in front of every
// window, as wide as the screen, with the Employees tab selected and the
// accounting tab named after the installed accounting link.
void TOOLBARSUPPORT_INITIALIZETOOLBAR();
// The toolbar's tabs show the main window's tab after a switch by any way
// (a button of a tab, a menu), not only by the toolbar.
void ShowModeInToolbar(SmallInt mode);
// The accounting tab takes the name of the accounting program of link (empty
// for none); the tab control is hidden while it changes.
void ShowLinkInToolbar(SmallInt link);
// Releases the toolbar's icon buttons and disposes of it.
void TOOLBARSUPPORT_SHUTDOWNTOOLBAR();
// Every event that concerns the toolbar window: its updates, clicks on its
// icon buttons and its tabs; other events go to the Dialog Manager.
void TOOLBARSUPPORT_HANDLETOOLBAR(EventRecord& event);
// Opens the quick help on the page of the main window's current tab (the
// overview page with overview). ownerFlag is handed to the viewer when it is
// made. Without the quick-help file in the defaults folder a stop alert says
// so and nothing else happens.
void HandleIconHelp(bool ownerFlag, bool overview);
// Opens the quick help and then the manual from it. The argument is not used.
void TOOLBARSUPPORT_HANDLEICONMANUAL(LongInt unused);
// The quick-help page of the main window's current tab (60, the overview
// page, with overview and for the tabs that have no page of their own).
SmallInt QuickHelpPage(bool overview);
