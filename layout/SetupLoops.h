// The layout editor's run: entering it on a layout, its event loop, the
// enabling of its menus, the dispatch of its menu commands (file commands,
// cut, copy, paste, clear, select all, duplicate, drawing order, undo,
// options) and leaving it.
#pragma once

#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Windows.h"

// Runs the editor on file (kind 1 a report layout, any other a check form)
// until the user leaves it.
void SETUPLOOPS_SETUPLOOP(bool unused, bool flag, SmallInt kind, const FSSpec& file);
void SETUPLOOPS_CHECKSETUPMENUS();
void SETUPLOOPS_CHECKCURSOR();
void SETUPLOOPS_CHECKFDEVENTS();
void SETUPLOOPS_DOSUCOMMAND(long menuAndItem, const EventRecord& event);
// The application menu, which stays on the bar while the editor runs: 1 the
// About box, 2 the order form for supplies, 3 the support request.
void SETUPLOOPS_HANDLESUAPPLE(SmallInt item);
void SETUPLOOPS_HANDLESUFILE(SmallInt item, WindowPtr window);
void SETUPLOOPS_HANDLESUEDIT(SmallInt item, WindowPtr window);
void SETUPLOOPS_HANDLEDUPLICATE();
void SETUPLOOPS_HANDLESUDOPTIONS(SmallInt item, WindowPtr window);
void SETUPLOOPS_HANDLESUFONTMENU(SmallInt item, WindowPtr window);
void SETUPLOOPS_HANDLESUSIZEMENU(SmallInt item, WindowPtr window);
// The Header and Footer menus: 1 edits the band in its window, 2 removes
// it, 3 shows or hides it in the page window.
void SETUPLOOPS_HANDLESUHEADERMENU(SmallInt item, WindowPtr window);
void SETUPLOOPS_HANDLESUFOOTERMENU(SmallInt item, WindowPtr window);
// Toggles the header (isHeader) or footer band shown in the page window.
void SETUPLOOPS_TOGGLEBAND(bool isHeader);
// Stores the page height (in 1/120 inch) as the custom paper height of the
// program's print record ('PREC' 4, kept with "Pay Defaults"; made when missing).
void SETUPLOOPS_SETPRECRESOURCE();
// Adds the clipboard's picture as the background picture, or removes the one there.
void SETUPLOOPS_HANDLEBG();
void SETUPLOOPS_MAKEMETHEFRONTPROCESS();
// Rebuilds the program's check-form menu from the 'PrLo' files of folder dirID.
void SETUPLOOPS_BUILDFILELIST(LongInt dirID);
