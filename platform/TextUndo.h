// Undo of typing for every text field: each plain record keeps its text and
// selection before the last change a person made (typing, Backspace and
// Delete, cut, paste, clear), until the program sets its text itself
// (TESetText). A run of typing is one change.
#pragma once

#include "platform/TextEdit.h"

struct WindowRecord;
using WindowPtr = WindowRecord*;

namespace platform {
// The text and selection come back; a second undo redoes the change. False
// (nothing changed) when there is none (TECanUndo): a field that offers Undo
// shows it dimmed then. Command-Z in TextFieldEditKey (Dialogs.h) is this.
bool TEUndo(TEHandle hTE);
bool TECanUndo(TEHandle hTE);
// The active record (the field with the caret) drawing in window's port; nil
// when none.
TEHandle ActiveTextIn(WindowPtr window);
}  // namespace platform
