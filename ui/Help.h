// The older help window: one styled help text (a topic of the help resource
// file "Duridad 10 Irad") in a resizable window that runs its own loop until it
// is closed; the text scrolls, prints and saves as plain text. The window's
// size is kept in "Pay Defaults" ('HpPf' 129).
#pragma once

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/MacTypes.h"
#include "platform/TextEdit.h"

inline constexpr const char* kOlderHelpFileName = "Duridad 10 Irad";

// The open help window (nil when none is open), its text and its scroll bar.
extern DialogPtr GLOBALVARIABLES_HELPWINDOW;
extern TEHandle GLOBALVARIABLES_HELPTEXT;
extern ControlHandle GLOBALVARIABLES_HELPVSCROLL;
// The first line shown, the lines that fit, the first line's height.
extern SmallInt HELP_TOPLINE;
extern SmallInt HELP_LINESINF;
extern SmallInt HELP_AVGHT;

// Opens the help window on topic (its absolute value) and returns when it is
// closed again. skipPicture False: item is the dialog's help picture button
// and the click on it is tracked first.
void HELP_BRINGUPHELP(DialogPtr dialog, SmallInt item, bool skipPicture, SmallInt topic);

// Inner routines.
bool HELP_HANDLELOCHELP(const EventRecord& event);  // one event of the loop; true when done
void HELP_HELPSCROLL(ControlHandle control, ControlPartCode part);
void HELP_HANDLEHELPSCROLL(const EventRecord& event);
void HELP_SETSCRBAR();
void HELP_TEXTADJUST();
void HELP_HANDLEHELPCHANGE();
void HELP_GROWHELPWIND(Point where);
void HELP_PRINTHELP();
void HELP_SAVEHELP();
// Closes the window and keeps its size in "Pay Defaults"; nothing when none is open.
void HELP_CLOSEHELP();
