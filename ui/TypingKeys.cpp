// Which keys typed into a text field change its text.
#include "ui/TypingKeys.h"

namespace typingkeys {

bool KeyEditsText(const EventRecord& event) {
    if (event.what != keyDown && event.what != autoKey) return false;
    if (IsClearKey(event)) return true;
    if (event.modifiers & cmdKey) return false;
    const uint8_t ch = uint8_t(event.message & charCodeMask);
    return ch >= kSpaceCharCode || ch == kBackspaceCharCode;
}

}  // namespace typingkeys
