// The layout editor's start-up and shutdown, its update drawing and nudging.
#pragma once

#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"

// firstTime: only the three crosshair cursors are loaded (at program start);
// otherwise the editor is prepared and the layout opened.
void SETUP_SINITIALIZE(bool firstTime, SmallInt kind, const FSSpec& file);
// Asks to close the layout; true when the editor may be left (it is then torn down).
bool SETUP_SETUPDIES();
// Disposes of the cursors (at program shutdown).
void SETUP_KILLSETUPHANDLES();
void SETUP_SDOUPDATE(const EventRecord& event);
// Moves the selection one step (5 pixels when large) by an arrow key (28-31),
// within the page.
void SETUP_NUDGE(uint8_t key, bool large);
uint8_t SETUP_DOSETUP(bool flag);

// The tools palette (dialog 3999): made hidden when the editor starts and
// disposed of when it ends; shown or hidden with the Options menu's item 6
// (its text follows) or its close box.
void SETUP_CREATETOOLS();
void SETUP_DISPOSETOOLS();
void SETUP_SHOWTOOLS(bool show);
// The palette's window; nil when there is none.
WindowPtr SETUP_TOOLSWINDOW();
// A mouse-down in the palette: its close box, its drag bar, a tool or a pen
// width (which the selected shapes take too).
void SETUP_HANDLETOOLS(const EventRecord& event);
void SETUP_UPDATETOOLSWINDOW();
