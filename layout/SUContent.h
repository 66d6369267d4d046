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
void SETUP_FDSCROLLTEXT(ControlHandle control, ControlPartCode part);
void SETUP_FDSCROLLTEXT2(ControlHandle control, ControlPartCode part);

namespace layouteditor {
// Moves every selected field by offset (layout coordinates), rewriting the
// stored extent of shapes.
void MoveSelection(Point offset);
// The index (from 1) of the first field of the current band whose hit
// region contains the window point; 0 when none.
int HitField(Point windowPoint);
}  // namespace layouteditor
