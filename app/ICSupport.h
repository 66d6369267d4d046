// The Internet assistant of the Internet menu, and the opening of web
// addresses and mail links.
#pragma once

#include <string>

#include "platform/MacTypes.h"

// Starts the Internet assistant: nothing needs starting here, so the Internet
// menu is always installed.
inline bool ICSUPPORT_LAUNCHINTERNETASSISTANT() { return true; }
inline void ICSUPPORT_KILLINTERNETASSISTANT() {}

// Opens a web address or a mail link (MacRoman) in the user's browser or mail
// program, through the platform's opener. Only http, https and mailto
// addresses are opened (paramErr for any other, such as file or javascript,
// and for control characters); characters that may not stand in an address
// are percent-escaped from their UTF-8 form. The opener's status (0: opened).
LongInt LaunchURLString(const Str255& url);
inline LongInt ICSUPPORT_LAUNCHURLSTRING(const Str255& url) { return LaunchURLString(url); }

namespace icsupport {
// The address as it is handed to the opener ("" when it is refused).
std::string EscapedURL(const Str255& url);
}  // namespace icsupport
