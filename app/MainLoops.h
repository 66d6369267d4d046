// The main loop module: here, the loading of the supplemental preferences of
// "Pay Defaults" at start-up, the built-in holiday settings, the expanded main
// window's size and the conversion of the DefaultBlock's folder ids back to
// directory ids after the defaults are written.
#pragma once

#include "platform/MacTypes.h"
#include "platform/QuickDraw.h"

// The size of the main window in its expanded state: v the height, h the width.
extern Point MAINLOOPS_EXPWINDOW;
// The text cursor (set by MAINLOOPS_LOADSUPPLPREFS).
extern Cursor MAINLOOPS_IBEAM;
constexpr SmallInt kExpandedWindowHeight = 455;
constexpr SmallInt kExpandedWindowWidth = 693;

// Loads the supplemental preferences of "Pay Defaults" into their globals:
// 'LkAp' 128, the holiday settings, 'V10p' 129 and 128, 'TcDf' 129 and 128,
// the password sets 'SpPf' 128 and 130 with the passwords ('SpPw' 128, made
// from the older form or from the default password when missing, and written
// at once) and 'SpPf' 129; then sets MAINLOOPS_IBEAM. False only when a
// password set could not be allocated: the run must then end at once.
bool MAINLOOPS_LOADSUPPLPREFS();
// Builds the built-in holiday settings in NEWPREFS_AUTOHOLIDAYS from the
// 'STR#' whose id is the current year.
void MAINLOOPS_LOADHOLIDAYS();
// Replaces each non-zero folder id of the DefaultBlock in memory by the
// directory id of the folder reference held in its low 16 bits.
void MAINLOOPS_CONVERTIDSBACK();
// One step of the main loop: takes at most one event (every event, a sleep
// of 15 ticks) and hands it to whoever owns it. A File-menu Quit sets
// GLOBALVARIABLES_DONEFLAG inside this call; the main program reads the flag
// after each call.
void MAINLOOPS_NEWMAIN();
