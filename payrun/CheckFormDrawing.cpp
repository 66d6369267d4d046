#include "payrun/CheckFormDrawing.h"

#include <algorithm>

#include "layout/TemplateFiles.h"
#include "platform/Fonts.h"
#include "platform/Pictures.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "storage/CarbonSupport.h"

namespace checkform {

namespace {

constexpr char kCarriageReturn = 13;

// A shape's coordinate as stored in a text field: an optional sign and
// digits; anything after them is ignored, and no digits read as 0.
SmallInt Coordinate(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = std::min(v * 10 + (text[i] - '0'), 99999L);
    return Clamp16(negative ? -v : v);
}

}  // namespace

SmallInt Clamp16(long v) { return SmallInt(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }

SmallInt UseFieldFont(const TemplateRec& r) {
    SmallInt family = 0;
    GetFNum(Str255(r.fontName), &family);
    TextFont(family);
    TextSize(r.fontSize);
    TextFace(StyleParameter(uint8_t(r.fontStyle)));
    FontInfo info{};
    GetFontInfo(&info);
    return SmallInt(info.ascent + info.leading);
}

void DrawAt(long h, long v, const Str255& text) {
    MoveTo(Clamp16(h), Clamp16(v));
    DrawString(text);
}

void DrawRightAligned(const TemplateRec& r, long baseline, const Str255& text) {
    DrawAt(long(r.left) + StringWidth(Str255(r.label)) - StringWidth(text), baseline, text);
}

void DrawLines(std::string_view text, long h, long baseline, long step) {
    std::size_t start = 0;
    for (long v = baseline;; v += step) {
        const std::size_t end = text.find(kCarriageReturn, start);
        DrawAt(h, v, Str255::fromBytes(text.substr(start, end == std::string_view::npos ? end : end - start)));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

void DrawShapeField(const TemplateRec& r, SmallInt verticalOffset) {
    Rect box{r.top, r.left, Coordinate(r.label.bytes()), Coordinate(r.valueText.bytes())};
    box.top = Clamp16(long(box.top) + verticalOffset);
    box.bottom = Clamp16(long(box.bottom) + verticalOffset);
    const SmallInt pen = SmallInt(uint16_t(uint32_t(r.itemNumber) & 0xFFFF));
    PenSize(pen, pen);
    if (r.kind == kTemplateBox) {
        FrameRect(&box);
    } else if (r.kind == kTemplateOval) {
        FrameOval(&box);
    } else {
        MoveTo(box.left, box.top);
        LineTo(box.right, box.bottom);
    }
    PenNormal();
}

void DrawPictureField(const TemplateNode& node, SmallInt verticalOffset) {
    if (!node.picture || !*node.picture) return;
    Rect frame{};
    CARBONSUPPORT_QDGETPICTUREBOUNDS(reinterpret_cast<Handle>(node.picture), &frame);
    const SmallInt top = Clamp16(long(node.rec.top) + verticalOffset);
    const Rect dst{top, node.rec.left, Clamp16(long(top) + frame.bottom - frame.top),
                   Clamp16(long(node.rec.left) + frame.right - frame.left)};
    DrawPicture(node.picture, &dst);
}

OSStatus PrintJobError() {
    return CARBONSUPPORT_G_PRINTSESSION ? PMSessionError(CARBONSUPPORT_G_PRINTSESSION) : OSStatus(noErr);
}

SmallInt AddressLineLift(const TemplateNode* first, const TemplateRec& r,
                         const std::function<bool(const TemplateRec&)>& printsNothing) {
    // Class 8 holds the company: variable 3 the rest of its address after the
    // street, variable 4 its city, state and ZIP.
    constexpr SmallInt kClassCompany = 8;
    auto plainText = [](const TemplateRec& f) {
        return f.kind >= 0 && f.kind < kTemplateFixedText && f.kind != kTemplateAccumulator &&
               f.kind != kTemplatePrompt;
    };
    if (r.group != kClassCompany || r.itemNumber != 4 || !plainText(r)) return 0;
    for (const TemplateNode* n = first; n; n = n->next ? *n->next : nullptr) {
        const TemplateRec& line = n->rec;
        if (line.group != kClassCompany || line.itemNumber != 3 || !plainText(line) || line.left != r.left) continue;
        const long below = long(r.top) - line.top;
        const long size = line.fontSize > 0 ? line.fontSize : 12;
        if (below > 0 && below <= 2 * size && printsNothing(line)) return SmallInt(below);
    }
    return 0;
}

}  // namespace checkform
