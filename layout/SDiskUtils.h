// The layout editor's documents: a new layout, opening, saving (in place or
// under a new name), closing with the question about unsaved changes, and
// reverting. A layout is read whole when it is opened and written whole,
// beside the old file, when it is saved; every field owns its formula and
// picture while it is edited.
#pragma once

#include "layout/SGlobalVariables.h"
#include "platform/Files.h"
#include "platform/Lists.h"

void SDISKUTILS_NEWFILE();
// Opens a layout; an empty name lets the user choose one (SDISKUTILS_SELECTFILE).
void SDISKUTILS_OPENFILE(const Str255& name, LongInt folderId);
// The choice of a layout to open (dialog 617): the layouts of one kind,
// each kind from its own folder; true with spec's name and folder set.
bool SDISKUTILS_SELECTFILE(FSSpec& spec);
// Fills list with the names of the layouts of one kind, sorted.
void SDISKUTILS_SELECTFILE_BUILDREPLIST(ListHandle list, bool shared, bool report, bool government);
// The Save As dialog (616): true with spec's name and folder set. The name
// is refused when it is empty, longer than 31 bytes, or names a file of
// the destination folder that is not a layout.
bool SDISKUTILS_SAVEREPCHECK(FSSpec& spec);
// Writes the layout; true when it was written. On any failure the user is
// told, the file on disk is as it was and the layout stays changed.
bool SDISKUTILS_SAVEIT(bool saveAs);
// Closes the layout after asking about unsaved changes; false when the user
// cancelled or the save failed.
bool SDISKUTILS_CLOSEIT(const Str255& action);
// Discards the changes and reopens the saved layout from its own folder.
void SDISKUTILS_REVERTFILE();

// The page window's vertical scroll value while a band window is open.
extern SmallInt SDISKUTILS_SAVEDVSCROLLVALUE;
// Opens the header (isHeader) or footer band window, one inch high, in
// which the band's fields are edited; the page window waits behind it.
void SDISKUTILS_OPENHFWIND(bool isHeader);
// Closes the band window and rebuilds the band pictures of the page window.
void SDISKUTILS_CLOSEHFWIND(bool isHeader);
// Removes the header (which 10) or footer (any other value) band with its
// fields, after asking.
void SDISKUTILS_ELIMHF(uint8_t which);

// The variable-field dialog (12000): adds a field, or with editing true
// changes the field at SGLOBALVARIABLES_STHETEMPLATE (and its rectangle at
// SGLOBALVARIABLES_RECTFIELD). Totals and prompts are completed by the two
// dialogs below.
void SDISKUTILS_ADDNORMAL(bool editing);
// The special-field dialog (5014) of government and shared report layouts, likewise.
void SDISKUTILS_ADDSPECIAL(bool editing);
// The last item of menu that carries a mark; 0 when none does.
SmallInt SDISKUTILS_PURETURNITEMSELECTED(MenuRef menu);
// The formula dialog of a total field (12002). text1 is the field's
// nameText, text2 its valueText: text1 either refers to the field's own
// formula (digits only; empty for none), which formula holds, or is a
// formula written out as text continued in text2. On return formula holds
// the terms chosen (a new formula when there was none), text1 refers to it
// and text2 is empty.
void SDISKUTILS_GETACCINFO(Str255& text1, Str255& text2, Handle& formula);
// Whether a field may be a term of a formula (a number).
bool SDISKUTILS_GETACCINFO_ISNUMERIC(TemplateHndl field);
// The prompt dialog (5002): the texts change only on OK.
void SDISKUTILS_GETPROMPTINFO(Str255& question, Str255& answer);

namespace layouteditor {
// The folders of the four kinds of layout (folder-table entries).
LongInt CheckFormsFolder();
LongInt ReportsFolder();
LongInt GovernmentFormsFolder();
LongInt SharedReportsFolder();
// The title of a layout that has never been saved.
Str255 UntitledTitle();
bool IsUntitled();
// Records the pictures of the header and footer bands that the page window
// shows above and below the page body (the band's fields and a gray line on
// its inner edge); a band that does not exist loses its picture and is no
// longer shown.
void MakeBandPictures();
// Disposes of the open band window (if any) and gives the page window its
// horizontal scroll bar back; the look mode becomes Normal.
void DisposeBandWindow();
}  // namespace layouteditor
