// Text fields that take no more than they can store, and dialog items that
// are off.
#pragma once

#include <cstdint>

#include "Dialogs.h"
#include "TextEdit.h"

namespace platform {
// A field that takes no more than it can store: typing and pasting put in at
// most maxLength characters in all (0: no limit), and only characters that
// accepts takes (nil: any); what does not fit or is not taken is left out
// with a beep. Text set by the program is not cut.
void TESetLimit(TEHandle hTE, SmallInt maxLength, bool (*accepts)(uint8_t ch) = nullptr);
// The same for an editable text item of a dialog.
void SetDialogItemLimit(DialogPtr dialog, DialogItemIndex itemNo, SmallInt maxLength,
                        bool (*accepts)(uint8_t ch) = nullptr);
// Whether the item is on (not disabled). An editable text item that is off
// is drawn dimmed and takes no click, no key and no Tab stop; what it holds
// is not the program's to read.
bool DialogItemOn(DialogPtr dialog, DialogItemIndex itemNo);
}  // namespace platform
