// The layout editor's canvas: clicks of the selection tool (hit-testing,
// selecting, rubber bands, moving the selection by its outline), the
// selection bounds, the usable drawing area, scrolling and clearing.
#pragma once

#include "layout/SGlobalVariables.h"
#include "platform/Events.h"

void SUCONTENT_CHECKCONTENT(Point where, const EventRecord& event);
void SUCONTENT_SELRECT(Point start, bool shift);
// The offset (layout coordinates) by which the selection is to move; (0, 0) for none.
Point SUCONTENT_DRAGGREYRGN(const Rect& outline, Point start, SmallInt axis);
void SUCONTENT_BUILDMAJORRECT();
void SUCONTENT_GETWRECT(Rect& r);
void SUCONTENT_SCROLLTHETEXT(ControlHandle control, ControlPartCode part);
void SUCONTENT_SCROLLTHETEXT2(ControlHandle control, ControlPartCode part);
void SUCONTENT_DELESCROLL();
void SUCONTENT_SDOCLEAR(WindowPtr window);
// Marks the pointer's position on the rulers of the current window (a tick
// on each), when it lies on the page and inside the window; erases the old marks.
void SUCONTENT_DRAWMOUSE();
// Whether a click (global point) hit a corner box of the one selected shape
// of the body; element and field are then that shape's, and
// SGLOBALVARIABLES_PINTO and _MOVEFROM its fixed and moving corners.
bool SUCONTENT_LITTLEBOX(SURectManagePtr& element, TemplateHndl& field, Point where);
// Draws a new shape with the current tool from the click (element and field
// nil), or resizes the given shape from its corners; the shape is then the
// only one selected. No grid applies and the shape may leave the page.
void SUCONTENT_DODRAWING(const EventRecord& event, SURectManagePtr element, TemplateHndl field);
// The Align command (dialog 150): the selected body fields by their right or
// left and bottom or top edges; fields of the bands count as locked.
void SUCONTENT_ALIGN();
void SETUP_FDSCROLLTEXT(ControlHandle control, ControlPartCode part);
void SETUP_FDSCROLLTEXT2(ControlHandle control, ControlPartCode part);

namespace layouteditor {
// Moves every selected field by offset (layout coordinates), rewriting the
// stored extent of shapes.
void MoveSelection(Point offset);
// The index (from 1) of the topmost (last drawn) field of the current band
// whose hit region contains the window point; 0 when none.
int HitField(Point windowPoint);
}  // namespace layouteditor
