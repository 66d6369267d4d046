// The Internet assistant of the Internet menu.
#pragma once

// Starts the Internet assistant: nothing needs starting here, so the Internet
// menu is always installed.
inline bool ICSUPPORT_LAUNCHINTERNETASSISTANT() { return true; }
inline void ICSUPPORT_KILLINTERNETASSISTANT() {}
