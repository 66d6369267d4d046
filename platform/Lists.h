// Lists (the List Manager): a grid of cells shown in a rectangle of a window,
// each cell holding bytes and a selected state, with scroll bars, selection
// by clicks (Shift, Command, dragging, double clicks) and a list definition
// that draws each cell.
//
// Rows and columns count from 0; a Cell names column h and row v. Cells are
// cellSize.h x cellSize.v pixels, laid out from the top-left of rView; the
// cells in view are `visible` (top and left the first row and column shown,
// bottom and right one past the last row and column that are at least partly
// in view). The scroll bars stand outside rView: the vertical one 15 pixels
// wide to its right (from rView.top - 1 to rView.bottom + 1), the horizontal
// one below it; their values are the first row and column shown. A scroll
// bar's maximum is the number of rows (columns) less those that fit wholly.
//
// ListHandle is a plain pointer to the list record, not a handle: code reads
// the record as list->dataBounds rather than (**list).dataBounds.
//
// A list made by LNewSimple has no window and no view: it only holds cells
// (the program fills such lists and reads them back). A list made by LNew or
// CreateCustomList draws in its window's port; a list box control
// (CreateListBoxControl) owns a list whose view is the control's rectangle
// less the room of its scroll bars, and the control layer hands it clicks
// (TrackControl) and drawing.
//
// Drawing. Whenever drawing is on (LSetDrawingMode) a change of cells,
// selection, scrolling or size is drawn at once; with drawing off nothing is
// drawn until LUpdate or LDraw. Every cell is drawn by the list definition:
// the message lDrawMsg with the cell's rectangle (the port clipped to the cell
// within rView), its data offset and length, and whether it is selected;
// lHiliteMsg when only its selected state changed (the definition inverts or
// redraws it). Only cells in view are drawn. The standard definition
// (theProc 0) sets indent to (5, the port font's ascent) when it is zero,
// erases the cell, draws its text with the baseline at (left + indent.h,
// top + indent.v) and inverts a selected cell; an inactive list (LActivate
// false) shows no selection.
//
// Clicks (LClick). The point is local to the list's port. In a scroll bar:
// the bar is tracked (arrows one row, page areas a view's worth of rows, the
// thumb to where it is let go) and the list scrolls; the answer is false. In
// rView, the cell under the mouse and selFlags decide:
//   - a plain click selects that cell only (lExtendDrag: dragging selects
//     each cell passed over as well);
//   - Shift extends: every cell in the rectangle from the anchor (the first
//     selected cell, or the last selected one when the click is above or left
//     of it) to the clicked cell is selected (lNoExtend: the others are
//     deselected first; lUseSense: when the clicked cell was selected, the
//     range is deselected instead; lNoRect with a drag: only the cells passed
//     over);
//   - Command toggles the clicked cell and leaves the others (lNoDisjoint: a
//     Command-click acts as a plain click);
//   - lOnlyOne: only ever the clicked cell, whatever the keys;
//   - a click below the last row or right of the last column selects nothing
//     and deselects everything (unless Shift or Command is held);
//     lNoNilHilite: empty cells (no data) are never selected.
// The click is followed while the button is held (the list scrolls when the
// mouse leaves rView above or below: auto-scroll). The mouse-up of the click
// is taken from the queue. The answer is true for a double click: a click on
// the same cell as the last one, within GetDblTime ticks of it.
#pragma once

#include <string>
#include <vector>

#include "Controls.h"
#include "Events.h"
#include "MacTypes.h"
#include "QuickDraw.h"
#include "Windows.h"

using Cell = Point;
using ListBounds = Rect;
using DataHandle = Handle;

struct ListRec;
using ListPtr = ListRec*;
using ListHandle = ListRec*;
using ListRef = ListHandle;

// Messages of a list definition.
enum : SmallInt { lInitMsg = 0, lDrawMsg = 1, lHiliteMsg = 2, lCloseMsg = 3 };

// Selection flags (selFlags).
enum : SignedByte {
    lOnlyOne = -128,
    lExtendDrag = 64,
    lNoDisjoint = 32,
    lNoExtend = 16,
    lNoRect = 8,
    lUseSense = 4,
    lNoNilHilite = 2,
};

// List flags (listFlags): LAutoScroll-like scrolling while a click drags out
// of rView. Both are on for a new list with the matching scroll bar.
enum : SignedByte { lDoVAutoscroll = 2, lDoHAutoscroll = 1 };

// A list definition: the message, whether the cell is selected, its rectangle
// (local), the cell, where its data starts (LGetCellDataLocation) and its
// length, and the list.
using ListDefProcPtr = void (*)(SmallInt lMessage, bool lSelect, Rect* lRect, Cell lCell, SmallInt lDataOffset,
                                SmallInt lDataLen, ListHandle lHandle);
using ListDefUPP = ListDefProcPtr;
inline ListDefUPP NewListDefUPP(ListDefProcPtr p) { return p; }
inline void DisposeListDefUPP(ListDefUPP) {}
inline void InvokeListDefUPP(SmallInt lMessage, bool lSelect, Rect* lRect, Cell lCell, SmallInt lDataOffset,
                             SmallInt lDataLen, ListHandle lHandle, ListDefUPP p) {
    if (p) p(lMessage, lSelect, lRect, lCell, lDataOffset, lDataLen, lHandle);
}

// Called over and over while LClick follows the mouse; false ends the click.
using ListClickLoopProcPtr = bool (*)();
using ListClickLoopUPP = ListClickLoopProcPtr;
inline ListClickLoopUPP NewListClickLoopUPP(ListClickLoopProcPtr p) { return p; }
inline void DisposeListClickLoopUPP(ListClickLoopUPP) {}

// LSearch's match: 0 when the cell's data matches the data searched for.
using ListSearchProcPtr = SmallInt (*)(const void* cellDataPtr, const void* searchDataPtr, SmallInt cellDataLen,
                                       SmallInt searchDataLen);
using ListSearchUPP = ListSearchProcPtr;
inline ListSearchUPP NewListSearchUPP(ListSearchProcPtr p) { return p; }
inline void DisposeListSearchUPP(ListSearchUPP) {}

// Which list definition a custom list uses.
enum : uint32_t { kListDefUserProcType = 0, kListDefStandardTextType = 1 };
struct ListDefSpec {
    uint32_t defType = kListDefUserProcType;
    struct {
        ListDefUPP userProc = nullptr;
    } u;
};
using ListDefSpecPtr = ListDefSpec*;

struct ListRec {
    Rect rView{};               // where the cells are shown (local)
    GrafPtr port = nullptr;     // the port drawn in; nil for a list without a window
    Point indent{};             // where the standard definition draws text in a cell
    Point cellSize{};           // h: width, v: height
    Rect visible{};             // the cells in view (see above)
    ControlHandle vScroll = nullptr;
    ControlHandle hScroll = nullptr;
    SignedByte selFlags = 0;
    bool lActive = true;
    SignedByte listFlags = 0;
    long clikTime = 0;          // TickCount of the last click
    Point clikLoc{};            // where it was (local)
    Point mouseLoc{};           // the mouse while a click is followed
    ListClickLoopUPP lClickLoop = nullptr;
    Cell lastClick{-1, -1};     // the cell of the last click ({-1, -1} when none)
    long refCon = 0;
    ListDefUPP listDefProc = nullptr;  // nil: the standard text definition
    Handle userHandle = nullptr;
    // The cells in use: top and left are 0, bottom the number of rows,
    // right the number of columns.
    Rect dataBounds{};
    // Drawing is switched on (LSetDrawingMode); it has no effect on the data.
    bool drawIt = true;

    // Cell contents and selection, row after row.
    std::vector<std::string> cells;
    std::vector<bool> selected;

    // Kept by the list layer.
    WindowPtr window = nullptr;
    bool hasGrow = false;
    ControlHandle ownerControl = nullptr;  // the list box control that owns the list, if any
};

// A new list of rows x cols empty, unselected cells, without window or view.
ListHandle LNewSimple(SmallInt rows, SmallInt cols);

// A list in a window: view rView (local to the window's port), cells
// dataBounds (top and left must be 0), cell size cSize (0 in h: the view's
// width divided by the columns; 0 in v: the line height of the port's font),
// list definition theProc (0 the standard text definition, or an id given to
// RegisterListDefinition), drawing on or off, a grow box (room is kept for it
// below the vertical scroll bar) and scroll bars. The list definition gets
// lInitMsg. Nil when rView is empty or theWindow is nil.
ListHandle LNew(const Rect* rView, const ListBounds* dataBounds, Point cSize, SmallInt theProc, WindowPtr theWindow,
                bool drawIt, bool hasGrow, bool scrollHoriz, bool scrollVert);
// As LNew with the definition given by spec; noErr or paramErr.
OSStatus CreateCustomList(const Rect* rView, const ListBounds* dataBounds, Point cellSize, const ListDefSpec* theSpec,
                          WindowPtr theWindow, bool drawIt, bool hasGrow, bool scrollHoriz, bool scrollVert,
                          ListHandle* outList);
// Makes a list definition known under an id for LNew's theProc.
OSStatus RegisterListDefinition(SmallInt listDefID, const ListDefSpec* listDef);
// Sends lCloseMsg, disposes of the scroll bars and frees the list (with its cells).
void LDispose(ListHandle list);

SmallInt LRowCount(ListHandle list);
SmallInt LColumnCount(ListHandle list);

// Inserts count empty rows before row rowNum (a rowNum past the last row
// appends) and returns the number of the first row inserted.
SmallInt LAddRow(SmallInt count, SmallInt rowNum, ListHandle list);
// Removes count rows from rowNum on (count 0 removes every row); rows out of
// range are ignored.
void LDelRow(SmallInt count, SmallInt rowNum, ListHandle list);
SmallInt LAddColumn(SmallInt count, SmallInt colNum, ListHandle list);
void LDelColumn(SmallInt count, SmallInt colNum, ListHandle list);

// Replaces a cell's bytes; a cell outside the list is ignored.
void LSetCell(const void* data, SmallInt dataLen, Cell cell, ListHandle list);
// Copies at most *dataLen bytes of a cell into data; *dataLen becomes the
// number copied (0 for a cell outside the list).
void LGetCell(void* data, SmallInt* dataLen, Cell cell, ListHandle list);
// Appends bytes to a cell.
void LAddToCell(const void* data, SmallInt dataLen, Cell cell, ListHandle list);
void LClrCell(Cell cell, ListHandle list);
// Where a cell's data lies: the offset counts the bytes of every cell before
// it (row after row, left to right), as in the one block of cell data the
// platform keeps; platform::ListCellBytes reads it. -1 and 0 for a cell
// outside the list.
void LGetCellDataLocation(SmallInt* offset, SmallInt* len, Cell cell, ListHandle list);

void LSetSelect(bool setIt, Cell cell, ListHandle list);
// next false: whether *cell is selected. next true: finds the first selected
// cell at or after *cell (left to right, then row after row), puts it in
// *cell and answers true; false when there is none.
bool LGetSelect(bool next, Cell* cell, ListHandle list);
// The cell after *cell (hNext: along the row first, then to the next row;
// vNext only: down the column); false past the last.
bool LNextCell(bool hNext, bool vNext, Cell* cell, ListHandle list);
// The cell of the last click ({-1, -1} when none).
Cell LLastClick(ListHandle list);
// Searches from *cell on (as LGetSelect with next) for a cell whose data
// matches: searchProc nil compares the whole texts ignoring case and
// diacritical marks. True with the cell in *cell.
bool LSearch(const void* dataPtr, SmallInt dataLen, ListSearchUPP searchProc, Cell* cell, ListHandle list);

void LSetDrawingMode(bool drawIt, ListHandle list);
inline void LDoDraw(bool drawIt, ListHandle list) { LSetDrawingMode(drawIt, list); }
// Draws one cell (when it is in view), whatever the drawing mode.
void LDraw(Cell cell, ListHandle list);
// Draws the cells in view that meet theRgn (local; nil: all of them) and the
// scroll bars, whatever the drawing mode.
void LUpdate(RgnHandle theRgn, ListHandle list);
// Scrolls by dCols columns and dRows rows (kept within the scroll range).
void LScroll(SmallInt dCols, SmallInt dRows, ListHandle list);
// Scrolls so that the first selected cell is in view.
void LAutoScroll(ListHandle list);
// New view size (width, height of rView); the scroll bars follow.
void LSize(SmallInt listWidth, SmallInt listHeight, ListHandle list);
// Shows (true) or hides (false) the selection and activates the scroll bars.
void LActivate(bool act, ListHandle list);
// New cell size.
void LCellSize(Point cSize, ListHandle list);
// The rectangle of a cell (local), whether in view or not; (0,0,0,0) for a
// cell outside the list.
void LRect(Rect* cellRect, Cell cell, ListHandle list);
// A click at a local point with the event's modifiers: true for a double click.
bool LClick(Point pt, EventModifiers modifiers, ListHandle list);

// Accessors.
GrafPtr GetListPort(ListHandle list);
Rect* GetListViewBounds(ListHandle list, Rect* view);
Rect* GetListVisibleCells(ListHandle list, ListBounds* visible);
Rect* GetListDataBounds(ListHandle list, ListBounds* bounds);
Point* GetListCellSize(ListHandle list, Point* size);
Point* GetListCellIndent(ListHandle list, Point* indent);
void SetListCellIndent(ListHandle list, Point* indent);
ControlHandle GetListVerticalScrollBar(ListHandle list);
ControlHandle GetListHorizontalScrollBar(ListHandle list);
bool GetListActive(ListHandle list);
long GetListClickTime(ListHandle list);
Point* GetListClickLocation(ListHandle list, Point* click);
Point* GetListMouseLocation(ListHandle list, Point* mouse);
ListClickLoopUPP GetListClickLoop(ListHandle list);
void SetListClickLoop(ListHandle list, ListClickLoopUPP clickLoop);
long GetListRefCon(ListHandle list);
void SetListRefCon(ListHandle list, long refCon);
Handle GetListUserHandle(ListHandle list);
void SetListUserHandle(ListHandle list, Handle userHandle);
SignedByte GetListSelectionFlags(ListHandle list);
void SetListSelectionFlags(ListHandle list, SignedByte selectionFlags);
SignedByte GetListFlags(ListHandle list);
void SetListFlags(ListHandle list, SignedByte listFlags);
void SetListViewBounds(ListHandle list, const Rect* view);
void SetListPort(ListHandle list, GrafPtr port);

// List box controls. The control's rectangle holds the list's view and its
// scroll bars (the view is the rectangle less 15 pixels at the right for a
// vertical bar and at the bottom for a horizontal one, or for the grow room);
// the control draws a frame around the view. The list's cell height is
// cellHeight (0: the current port font's line height), its width cellWidth
// (0: the view's width divided by the columns). autoSize is accepted and ignored.
// listDef nil: the standard text definition. The control's kind is
// kControlListBoxProc; its part for clicks in the list is kControlListBoxPart.
constexpr ResType kControlListBoxListHandleTag = FourCC("lhan");
constexpr ResType kControlListBoxDoubleClickTag = FourCC("dblc");
enum : ControlPartCode { kControlListBoxPart = 24, kControlListBoxDoubleClickPart = 25 };
OSStatus CreateListBoxControl(WindowPtr window, const Rect* boundsRect, bool autoSize, SmallInt numRows,
                              SmallInt numColumns, bool horizScroll, bool vertScroll, SmallInt cellHeight,
                              SmallInt cellWidth, bool hasGrowSpace, const ListDefSpec* listDef,
                              ControlHandle* outControl);
// The list of a list box control (its 'lhan' data); nil for any other control.
ListHandle GetListBoxListHandle(ControlHandle control);
// The list box control that owns a list, nil for a list of its own.
ControlHandle GetListBoxControl(ListHandle list);

namespace platform {
// The bytes at a data offset (LGetCellDataLocation) of the list's cell data.
std::string ListCellBytes(ListHandle list, SmallInt offset, SmallInt len);
// A cell's bytes ("" outside the list).
std::string ListCellText(ListHandle list, Cell cell);
// Whether a list is alive (made and not yet disposed).
bool IsLiveList(ListHandle list);
// The row of a list shown in the window over the rectangle (local) whose
// first cell holds exactly the bytes text, brought into view as its scroll
// bar would bring it (the list scrolled as little as needed): its cell's
// rectangle (local). False when no such list or row is there.
bool ShowListRow(WindowPtr window, const Rect& over, const std::string& text, Rect* cellRect);
// Whether the last click that a list box control handled was a double click.
bool ListBoxDoubleClicked(ControlHandle control);
// The control data of a list box control: kControlListBoxListHandleTag (the
// ListHandle) and kControlListBoxDoubleClickTag (a bool). *actualSize gets the
// data's size; the data is copied when bufferSize is large enough. paramErr
// for another control or tag. (The control layer's GetControlData can hand
// list box tags to this.)
OSErr GetListBoxControlData(ControlHandle control, ResType tag, Size bufferSize, void* buffer, Size* actualSize);

// Hooks of the control layer for list box controls: drawing the control,
// following a click in it (the part: kControlListBoxPart, ...DoubleClickPart,
// or the scroll bar's part; 0 outside), and a control about to be freed (a
// list box disposes of its list; a list forgets a scroll bar of its own).
void DrawListBoxControl(ControlHandle control);
ControlPartCode TrackListBoxControl(ControlHandle control, Point localPoint, EventModifiers modifiers);
void ListControlGoing(ControlHandle control);

// Frees every list that was shown in a window (its window is gone after a
// reset) and forgets the registered definitions; lists without a window stay.
void ResetListsForTesting();
}  // namespace platform
