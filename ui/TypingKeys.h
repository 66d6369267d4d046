// Which keys typed into a text field change its text.
#pragma once

#include "platform/Events.h"

namespace typingkeys {
// Whether a key typed into a one-line text field changes its text: a
// character, Backspace, forward Delete or the Clear key, without the Command
// key. Escape, Return, Enter, Tab, the arrows, Home, End, the page keys and
// the function keys change nothing.
bool KeyEditsText(const EventRecord& event);
}  // namespace typingkeys
