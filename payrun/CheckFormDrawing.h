// Drawing the fields of a check form on the current port, shared by the
// paycheck renderer and the register-entry check: a field's font, its text
// left- or right-aligned or on several lines, its frame, oval or line, its
// picture. Coordinates are held to the range of a QuickDraw coordinate.
#pragma once

#include <functional>
#include <string_view>

#include "platform/MacTypes.h"

struct TemplateRec;
struct TemplateNode;

namespace checkform {

// v held to the range of a QuickDraw coordinate.
SmallInt Clamp16(long v);
// Sets the port's font, size and style from the field; the line height
// (ascent + leading).
SmallInt UseFieldFont(const TemplateRec& r);
// Draws text with the pen first moved to (h, v).
void DrawAt(long h, long v, const Str255& text);
// Draws text so that it ends where the field's sample text (its label) ends.
void DrawRightAligned(const TemplateRec& r, long baseline, const Str255& text);
// Draws each carriage-return-separated line of text at h, the first on the
// baseline, each next `step` lower.
void DrawLines(std::string_view text, long h, long baseline, long step);
// Draws a rectangle, oval or line field (kinds 200 to 202) moved down by
// verticalOffset: its bottom and right stand in its label and value texts,
// its pen size in its variable number.
void DrawShapeField(const TemplateRec& r, SmallInt verticalOffset);
// Draws a picture field at its natural size with its top left at the
// field's position moved down by verticalOffset; nothing without a picture.
void DrawPictureField(const TemplateNode& node, SmallInt verticalOffset);

// The company's address of a form whose second line prints nothing: the
// city line standing right under that line (same left edge, at most two
// lines of its size lower) is drawn in its place, so that no blank line
// parts the address from the city. How far up field r is drawn: 0 for every
// other field. printsNothing tells whether a field of the form prints no text.
SmallInt AddressLineLift(const TemplateNode* first, const TemplateRec& r,
                         const std::function<bool(const TemplateRec&)>& printsNothing);

// The first error of the print job (noErr while there is no session).
OSStatus PrintJobError();

}  // namespace checkform
