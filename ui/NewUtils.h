// Picture buttons of dialogs, the marked item of a pop-up menu, and copying
// a folder's files into another folder.
//
// A picture button is a dialog item of the picture kind: kind 64 when it is
// enabled, 192 (64 plus the disabled flag 128) when it is dimmed. Its dimmed
// state lives only in the item's kind. Items of any other kind are treated as
// controls.
#pragma once

#include "platform/Dialogs.h"
#include "platform/MacTypes.h"
#include "platform/Menus.h"
#include "platform/Pictures.h"

constexpr DialogItemType kEnabledPictureItem = 64;
constexpr DialogItemType kDisabledPictureItem = 192;

// The number of the last item of the menu that carries a mark; 0 when none does.
SmallInt NEWUTILS_RETURNITEMSELECTED(MenuRef menu);
// The drawing procedure of a small pop-up user item: draws nothing.
void NEWUTILS_DRAWMINIMENU(DialogPtr dialog, DialogItemIndex item);
// Dims a picture button: an enabled picture becomes kind 192 and every other
// pixel of it is cleared with the gray pattern (its rectangle less 3 points at
// the right and bottom). A dimmed picture is left alone. Any other item's
// control is made inactive and the item redrawn.
void NEWUTILS_DISABLEPICTURE(DialogPtr dialog, SmallInt item);
// Undims a picture button (kind 64 again, redrawn within its rectangle). An
// enabled picture is left alone. Any other item's control is made active and
// the item redrawn.
void NEWUTILS_ENABLEPICTURE(DialogPtr dialog, SmallInt item);
// Tracks a click on a picture button while the mouse button is held: the
// pressed look shows while the mouse is over the item. True when it is let go
// over the item (the click counts); true at once for an item that is not an
// enabled picture (controls track themselves) or when there is nothing to
// draw. shiftLook: the pressed look is the picture (pressedPicture, else the
// item's own) moved 3 points right and down, with the uncovered strips filled
// with the colour background (the whole rectangle erased without colour);
// otherwise the pressed look is pressedPicture (no tracking without it).
// redrawAtOnce: the normal look is drawn at the end; otherwise the item's
// rectangle is erased and left for the next update event.
bool NEWUTILS_HANDLEPICTURE(DialogPtr dialog, SmallInt item, bool redrawAtOnce, bool shiftLook,
                            PicHandle pressedPicture);
// Copies every file of sourceFolder into destinationFolder (directory ids on
// the payroll volume). With copySubfolders, every sub-folder is copied into a
// folder of the same name inside the destination (made when missing), and
// copyDeeper decides for every deeper level. Files replace files of the same
// name, except company files (type 'PayC'): those go into the defaults
// folder (folder-table slot 0) under their name without a leading marker
// character (a character that is no letter or digit), and never over a file
// that is already there: such a company file is left out and the copy goes on
// with the others, and the result is dupFNErr unless a later copy fails.
// The first copy that fails ends the whole copy and its code is the result
// (files copied before it stay copied); 0 when all went well.
SmallInt NEWUTILS_FSCOPYFOLDER(LongInt sourceFolder, LongInt destinationFolder, bool copySubfolders,
                               bool copyDeeper);
// Does nothing; 0.
SmallInt NEWUTILS_CREATEONEFOLDER(SmallInt volume, SmallInt folder, const Str255& name);

namespace newutils {
// The name a company file gets in the defaults folder: the name without its
// first character when that character is a marker (no letter or digit), else
// the name as it stands.
Str255 CompanyNameWithoutMarker(const Str255& fileName);
}  // namespace newutils
