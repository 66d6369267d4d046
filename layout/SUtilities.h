// The layout editor's shared utilities: the current window, the conversions
// between layout and window coordinates, the page window with its scroll
// bars, the field lists (each field owning its formula and picture), the
// measuring and drawing of fields, and selection.
#pragma once

#include "layout/LayoutWriter.h"
#include "layout/SGlobalVariables.h"

WindowPtr SUTILITIES_GETCURWINDOW();
// While it lives: the port of the current layout window (window; nil when
// there is none, and then the port is left alone) and the pointer in its
// coordinates; the port before is put back at the end.
class CurWindowPointer {
public:
    CurWindowPointer();
    ~CurWindowPointer();
    CurWindowPointer(const CurWindowPointer&) = delete;
    CurWindowPointer& operator=(const CurWindowPointer&) = delete;
    WindowPtr window = nullptr;
    Point mouse{};

private:
    GrafPtr saved_ = nullptr;
};
SmallInt SUTILITIES_ZOFFH();
SmallInt SUTILITIES_ZOFFV();
void SUTILITIES_OFFRECT(const Rect& source, Rect& destination);
void SUTILITIES_OFFPOINT(Point source, Point& destination);
void SUTILITIES_ZOFFRECT(const Rect& source, Rect& destination);
void SUTILITIES_ZOFFPOINT(Point source, Point& destination);
void SUTILITIES_SMAKEDIRTY();
void SUTILITIES_OPENWINDOW(const Str255& title);
void SUTILITIES_ERASEWINDOW(WindowPtr window);
void SUTILITIES_SETCONTROLS(WindowPtr window);
void SUTILITIES_SETCONTROLVALUES();
void SUTILITIES_SETMENUS(bool open);
// The check marks of the Font menu (fonts: the item named name) and of the
// Size menu (sizes: the item of size, else the other-size item 6), and
// always of the style items 8 (plain) to 13; size items 1-5 are in outline
// style when the font has a real face of that size.
void SUTILITIES_SETFONTMENU(bool fonts, bool sizes, const Str255& name, SmallInt size, uint8_t style);
// Loads and fills the field dialogs' pop-up menus (SGLOBALVARIABLES_POPUPS),
// or releases them (load false). Loading releases what was loaded before.
void SUTILITIES_LOADPOPUPS(bool load);
// Redraws the current look mode's window: grid, fields of its band, handles.
void SUTILITIES_UPDATESETUPWINDOW();
// Draws, in the current port, the rulers when shown, then the page's edges
// and the gray desk beyond them in the current look mode's window.
void SUTILITIES_DRAWGRAYFIELD();
// Draws (show) or erases the handles of the field with that window rectangle.
void SUTILITIES_DOTRECT(const Rect& windowRect, bool show);
void SUTILITIES_SELECTFIELD(SURectManagePtr rect);
void SUTILITIES_CLEARSELFLAGS();
// Removes every selected field (with its formula and picture).
void SUTILITIES_SDOHFCLEAR();
// The page-size dialog (5001 for a report, 5015 for a form): a page more
// than 0 and at most 45 inches each way, the page options, the "Total After"
// count (1 to 255).
void SUTILITIES_SETPAGESIZE();
// The grid dialog (5009): spacings and the heavy-line count, 2 to 255 each.
void SUTILITIES_GETGRIDSIZE();
// The point-size dialog: 1 to 128; current after a refused entry; -1 when cancelled.
SmallInt SUTILITIES_GETOTHERFONTSIZE(SmallInt current);
// The sample print: every band's fields on one printed page.
void SUTILITIES_PRINTSAMPLE();
// Draws the whole page (every band; the body repeated down the paper with
// page option bit 0) into the current port.
void SUTILITIES_DRAWVIEW();
// The reduced view (1: 75 %, 2: 66 %, 3: 33 %) in a window of its own, until it is closed.
void SUTILITIES_VIEW(uint8_t which);
void SUTILITIES_PRESCROLL(ControlHandle bar, ControlPartCode part);
extern WindowPtr SUTILITIES_PREVWINDOW;
extern ControlHandle SUTILITIES_PREVSCROLL;
extern PicHandle SUTILITIES_CURRENTPREPICT;
extern Rect SUTILITIES_RECT2;
// Asks for a text (dialog 5007) and adds a literal text field; true when added.
bool SUTILITIES_ADDTEXT();
// Adds the clipboard's picture as a picture field owning a copy of it; true when added.
bool SUTILITIES_ADDPICTURE();
// Edits the text and kind of a literal text field (kind 198 or 199).
void SUTILITIES_EDITTHETEXT(TemplateHndl field);

namespace layouteditor {

// A new field node owning a copy of field's formula and picture.
TemplateHndl NewFieldNode(const LayoutField& field);
// A deep copy of a node: the copy owns its own formula and picture.
TemplateHndl CopyFieldNode(TemplateHndl node);
// Frees a node with its formula and picture.
void DisposeFieldNode(TemplateHndl node);
// The field as it is written: its record and copies of its formula and picture.
LayoutField FieldOf(TemplateHndl node);
// The rectangle of a field in layout coordinates, by its kind.
Rect MeasureField(const TemplateNode& node);
// Places a new field at the insertion point in the band being edited, appends
// it and marks the layout changed; true when added.
bool AddNewField(LayoutField& field);
// Appends a field (and its rectangle, measured) at the end of both lists.
void AppendField(TemplateHndl node, bool selected = false);
// Frees both lists of a layout (heads nil afterwards).
void FreeLists(TemplateHndl& fields, SURectManagePtr& rects);
// A deep copy of both lists.
void CopyLists(TemplateHndl fields, SURectManagePtr rects, TemplateHndl& fieldsCopy, SURectManagePtr& rectsCopy);
// The number of fields, and the n-th (from 1) field and rectangle (nil when none).
int FieldCount();
TemplateHndl FieldAt(int n);
SURectManagePtr RectAt(int n);
// The band that the current look mode edits.
SmallInt CurrentBand();
// Where a new or pasted field goes: the window point (10, 10) (25, 25 with
// rulers; 72 lower below a shown header band), in layout coordinates.
Point InsertionPoint();
// Draws a field by its kind in the current port, w being its rectangle there
// (text starts at w's top-left).
void DrawField(const TemplateNode& node, const Rect& w);
// Deselects every field, erasing its handles, and empties the selection bounds.
void DeselectAll();
// Widens bounds (window coordinates) by every selected field's rectangle,
// its corners put in order; false when no field is selected.
bool WidenBySelection(Rect& bounds);
// Forgets the undo record and empties the editor's clipboard.
void DiscardUndo();
void EmptyClipboard();
// Stores the whole layout as the undo record of kind what.
void RecordUndo(SmallInt what);
// Swaps the layout with the undo record (undo, then redo).
void SwapUndo();
// The most fields a layout holds in the editor, as many as a layout file may hold.
constexpr int kMaxLayoutFields = int(kMaxTemplateFields);
// Whether more fields can be added to the open layout; when not, the user is told.
bool RoomForFields(int more);
// Whether pictures of added bytes more can still be stored with the layout
// (kMaxLayoutResourceBytes); when not, the user is told why.
bool PicturesFit(std::size_t added);

}  // namespace layouteditor
