// Gestalt: what the platform answers about itself. Each selector (a
// four-character code) has one fixed answer on this platform; an unknown
// selector gives gestaltUndefSelectorErr and leaves the response untouched.
//
//   'cbon'  the platform library's version, 0x0160 (1.6.0)
//   'sysv'  the system version in BCD, 0x1049 (10.4.9)
//   'menu'  the menu attributes: bit 0 (the menus are there) and bit 2 set
//
// Tests may change or remove an answer; platform::ResetForTesting puts the
// fixed answers back.
#pragma once

#include "MacTypes.h"

constexpr OSErr gestaltUndefSelectorErr = -5551;

constexpr OSType gestaltCarbonVersion = FourCC("cbon");
constexpr OSType gestaltSystemVersion = FourCC("sysv");
constexpr OSType gestaltMenuMgrAttr = FourCC("menu");

// response := the answer for selector; noErr, or gestaltUndefSelectorErr
// (response unchanged) for a selector the platform does not know. A nil
// response gives paramErr.
OSErr Gestalt(OSType selector, LongInt* response);

namespace platform {
// Tests: the answer for selector becomes value (a new selector becomes known).
void SetGestaltForTesting(OSType selector, LongInt value);
// Tests: the selector becomes unknown.
void RemoveGestaltForTesting(OSType selector);
// The fixed answers again.
void ResetGestaltForTesting();
}  // namespace platform
