// Edit > Undo on the program's text fields (platform/TextUndo.h): the item
// of both Edit menus, offered only where the field has a change to undo.
#pragma once

#include "platform/TextUndo.h"

constexpr SmallInt kEditUndoItem = 1;

namespace utilities {
// Edit > Undo (in both Edit menus) enabled while te has a change to undo,
// dimmed otherwise.
void OfferUndoFor(TEHandle te);
}  // namespace utilities
