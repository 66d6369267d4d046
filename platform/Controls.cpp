/*
 * Draws, tracks and keeps the state of a window's controls in the manner of the Control Manager. A
 * control is a ControlRecord held in its window's list; its handle is the address of the record's
 * own self field, and the calls that take a handle check it against a set of live controls before
 * reading the record. The kind of a control is worked out afresh from its procID, and drawing, hit
 * testing and tracking each switch on it. A click normally goes from FindControl to TestControl
 * for the part, then to TrackControl, which highlights, calls the action and settles the value.
 * State changes redraw at once in the owner's port.
 */
#include "platform/Controls.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "platform/Appearance.h"
#include "platform/Events.h"
#include "platform/ListWheel.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/Pictures.h"
#include "platform/Resources.h"
#include "platform/TextEdit.h"

using platform::ControlKind;

namespace platform {
// The just field counts only when its flag is set; otherwise the text follows the system's default
// direction.
SmallInt ControlTextJust(const ControlFontStyleRec& fs) {
    return (fs.flags & kControlUseJustMask) ? fs.just : SmallInt(teFlushDefault);
}

// Changes the current port only where a flag is set, so the caller has to choose the port and a
// base font first. The font goes before size and face because a meta font brings its own size and
// face, which an explicit size or face must then be able to override.
void ApplyControlFontStyle(const ControlFontStyleRec& fs) {
    if (fs.flags & kControlUseFontMask) {
        if (fs.font < 0) {
            // The meta fonts: -1 the system font, -2 the small system font,
            // -3 its bold form, -4 the views font, -5 the mini system font;
            // each gives the font, its size and its face.
            ThemeFontID theme = kThemeSystemFont;
            // Any other negative number, such as -6, ends up with the system font like -1.
            switch (fs.font) {
            case -2: theme = kThemeSmallSystemFont; break;
            case -3: theme = kThemeSmallEmphasizedSystemFont; break;
            case -4: theme = kThemeViewsFont; break;
            case -5: theme = kThemeMiniSystemFont; break;
            default: break;
            }
            const ThemeFontSpec f = ThemeFontOf(theme);
            TextFont(f.font);
            TextSize(f.size);
            TextFace(f.face);
        } else {
            // A real font number sets the font alone; size and face stay as the port has them
            // unless their own flags are set.
            TextFont(fs.font);
        }
    }
    if (fs.flags & kControlUseSizeMask) TextSize(fs.size);
    if (fs.flags & kControlUseFaceMask) TextFace(fs.style);
    if (fs.flags & kControlUseForeColorMask) RGBForeColor(&fs.foreColor);
    if (fs.flags & kControlUseBackColorMask) RGBBackColor(&fs.backColor);
}
}  // namespace platform

namespace {

constexpr SmallInt kArrow = 16;  // scroll bar arrow size
// The thumb is never made shorter than this, and a track no longer than this gets no thumb at all.
constexpr SmallInt kMinThumb = 16;
constexpr SmallInt kLargeTabHeight = 24;
constexpr SmallInt kSmallTabHeight = 20;

// Both ends belong to the range.
bool InRange(SmallInt v, int lo, int hi) { return v >= lo && v <= hi; }

// Each family of definition ids covers a run of numbers whose low bits select variants, so whole
// ranges map to one kind. In the first range only the low three bits matter: 9 is the window-font
// bit 8 plus 1 and still gives a check box.
ControlKind KindOfProc(SmallInt p) {
    if (InRange(p, 0, 15)) {
        switch (p & 7) {
        case checkBoxProc: return ControlKind::CheckBox;
        case radioButProc: return ControlKind::RadioButton;
        default: return ControlKind::PushButton;
        }
    }
    if (InRange(p, 16, 31) || InRange(p, 384, 399)) return ControlKind::ScrollBar;
    if (InRange(p, 32, 47)) return ControlKind::BevelButton;
    if (InRange(p, 80, 95)) return ControlKind::ProgressBar;
    if (InRange(p, 128, 143)) return ControlKind::Tabs;
    if (InRange(p, 144, 159)) return ControlKind::Separator;
    if (InRange(p, 160, 175)) return ControlKind::GroupBox;
    if (InRange(p, 256, 271)) return ControlKind::UserPane;
    if (InRange(p, 272, 287)) return ControlKind::EditText;
    if (InRange(p, 288, 303)) return ControlKind::StaticText;
    if (InRange(p, 304, 319)) return ControlKind::Picture;
    if (InRange(p, 320, 335)) return ControlKind::Icon;
    if (InRange(p, 352, 367)) return ControlKind::ListBox;
    // These three are single ids rather than ranges, so variant bits added to them would not be
    // recognised here.
    if (p == kControlPushButtonProc) return ControlKind::PushButton;
    if (p == kControlCheckBoxProc) return ControlKind::CheckBox;
    if (p == kControlRadioButtonProc) return ControlKind::RadioButton;
    if (InRange(p, 400, 415) || InRange(p, 1008, 1023)) return ControlKind::PopupButton;
    return ControlKind::Other;
}

// The handles of live controls, so that a handle whose control is gone (a
// dialog item after KillControls, say) is refused without reading freed memory.
std::unordered_set<ControlHandle>& LiveControls() {
    static std::unordered_set<ControlHandle> live;
    return live;
}

// The order matters: the set is asked before the handle is followed, since the handle points into
// the record itself and would be dangling once the record is deleted.
bool Valid(ControlHandle c) { return c && LiveControls().count(c) && *c && (*c)->self == *c; }
// Turns a handle into its record, or null for a null or dead handle. The public calls start with
// this, so a stale handle makes them do nothing or return a neutral value.
ControlPtr P(ControlHandle c) { return Valid(c) ? *c : nullptr; }
// The handle lives inside the record, so it stays the same for the record's whole life and must
// not be used after the delete.
ControlHandle HandleOf(ControlPtr p) { return &p->self; }

// The window-font bit has a different position in the old button ids and in the popup ids, so each
// range tests its own; other kinds use the system font.
bool UsesWindowFont(const ControlRecord& c) {
    if (InRange(c.procID, 0, 15)) return (c.procID & useWFont) != 0;
    if (InRange(c.procID, 1008, 1023)) return (c.procID & popupUseWFont) != 0;
    return false;
}

// Direction comes from the shape alone. A square control counts as vertical.
bool Vertical(const ControlRecord& c) {
    return (c.contrlRect.bottom - c.contrlRect.top) >= (c.contrlRect.right - c.contrlRect.left);
}

// The thumb of a scroll bar or slider, and the track it moves in.
void ScrollGeometry(const ControlRecord& c, Rect* track, Rect* thumb) {
    Rect r = c.contrlRect;
    const bool vert = Vertical(c);
    Rect t = r;
    // The track is the bar without an arrow box at each end: a vertical bar from 0 to 200 has its
    // track from 16 to 184.
    if (vert) {
        t.top = SmallInt(r.top + kArrow);
        t.bottom = SmallInt(r.bottom - kArrow);
    } else {
        t.left = SmallInt(r.left + kArrow);
        t.right = SmallInt(r.right - kArrow);
    }
    if (track) *track = t;
    if (!thumb) return;
    const int len = vert ? t.bottom - t.top : t.right - t.left;
    const int range = c.contrlMax - c.contrlMin;
    // With no range or too short a track the thumb is an empty rectangle, which the drawing code
    // takes as nothing to show. This also keeps the divisions below away from a zero range.
    if (range <= 0 || len <= kMinThumb) {
        *thumb = Rect{};
        return;
    }
    int size = kMinThumb;
    // The thumb takes the share of the track that the view takes of the whole content. With a
    // track of 168, a range of 100 and a view of 50 it is 168 * 50 / 150 = 56 long; a view size of
    // 0 leaves the fixed minimum.
    if (c.viewSize > 0) size = std::max<int>(kMinThumb, int(long(len) * c.viewSize / (range + c.viewSize)));
    size = std::min(size, len);
    // The thumb travels only over what it does not itself cover. For that track of 168 and thumb
    // of 56, value 25 of 0 to 100 puts it 112 * 25 / 100 = 28 below the track's start.
    const int pos = int(long(len - size) * (c.contrlValue - c.contrlMin) / range);
    Rect th = t;
    if (vert) {
        th.top = SmallInt(t.top + pos);
        th.bottom = SmallInt(th.top + size);
    } else {
        th.left = SmallInt(t.left + pos);
        th.right = SmallInt(th.left + size);
    }
    *thumb = th;
}

// Two ids have the small header; other tab controls get the large one.
SmallInt TabHeight(const ControlRecord& c) {
    return c.procID == kControlTabSmallProc || c.procID == kControlTabSmallProc + 2 ? kSmallTabHeight
                                                                                     : kLargeTabHeight;
}

// The tabs shown: the control's maximum says how many of its titled tabs
// (a tab control shows as many tabs as its maximum).
int TabCount(const ControlRecord& c) {
    // Clamping to the number of titles keeps callers from indexing past tabTitles. Titles beyond
    // the maximum are kept but not shown.
    return std::clamp(int(c.contrlMax), 0, int(c.tabTitles.size()));
}

// The header rectangle of tab i (from 1).
Rect TabRect(const ControlRecord& c, int i) {
    // Tabs have no stored positions: they are laid side by side from 8 pixels in, each as wide as
    // its title plus 24. With the control's left at 10 and titles 40 and 50 wide, the tabs run
    // from 18 to 82 and from 82 to 156.
    SmallInt h = SmallInt(c.contrlRect.left + 8);
    for (int k = 1; k <= TabCount(c); ++k) {
        SmallInt w = SmallInt(platform::TextWidthIn(systemFont, 12, 0, c.tabTitles[std::size_t(k - 1)].bytes()) + 24);
        Rect r{c.contrlRect.top, h, SmallInt(c.contrlRect.top + TabHeight(c)), SmallInt(h + w)};
        if (k == i) return r;
        h = SmallInt(h + w);
    }
    // An index outside the shown tabs gives an empty rectangle, which no point can hit.
    return Rect{};
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

struct SavedPort {
    // The port that was current before; it is made current again when this object goes out of
    // scope.
    GrafPtr port;
    PenState pen;
    SmallInt font, size;
    Style face;
    RGBColor fore, back;
    // The old port is noted before the switch, and the pen, font and colours are then read from
    // the new port, because that is the one about to be changed.
    explicit SavedPort(GrafPtr to) {
        GetPort(&port);
        SetPort(to);
        GetPenState(&pen);
        font = to->txFont;
        size = to->txSize;
        face = to->txFace;
        GetForeColor(&fore);
        GetBackColor(&back);
    }
    // The settings go back while the control's port is still current; restoring the old port first
    // would write them into the wrong port. Any early return from drawing is covered too.
    ~SavedPort() {
        SetPenState(&pen);
        TextFont(font);
        TextSize(size);
        TextFace(face);
        RGBForeColor(&fore);
        RGBBackColor(&back);
        SetPort(port);
    }
    // A copy would restore the same port a second time, possibly after others had changed it, so
    // copying is ruled out.
    SavedPort(const SavedPort&) = delete;
    SavedPort& operator=(const SavedPort&) = delete;
};

const RGBColor kBlack{0, 0, 0};
const RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
const RGBColor kGrey{0x8888, 0x8888, 0x8888};
const RGBColor kLight{0xDDDD, 0xDDDD, 0xDDDD};
const RGBColor kMid{0xBBBB, 0xBBBB, 0xBBBB};
const RGBColor kBlue{0x3333, 0x5555, 0xAAAA};

// Sets the base font first, either what the port had on entry or the plain system font at 12, and
// then lets the control's own style override the parts it flags.
void UseControlFont(const ControlRecord& c, const SavedPort& saved) {
    if (UsesWindowFont(c)) {
        TextFont(saved.font);
        TextSize(saved.size);
        TextFace(saved.face);
    } else {
        TextFont(systemFont);
        TextSize(12);
        TextFace(normal);
    }
    platform::ApplyControlFontStyle(c.fontStyle);
}

// Gives the baseline that centres ascent plus descent in the rectangle, using the port's current
// font, so the font must be set beforehand. For top 10, bottom 30, ascent 12 and descent 4 it is
// (40 + 8) / 2 = 24, and the text covers 12 to 28.
SmallInt Baseline(const Rect& r) {
    FontInfo fi;
    GetFontInfo(&fi);
    return SmallInt((r.top + r.bottom + fi.ascent - fi.descent) / 2);
}

// The text as it fits in width pixels in the port's font: whole, or cut
// and ended with an ellipsis (MacRoman 0xC9).
Str255 FitToWidth(const Str255& text, SmallInt width) {
    // A text that fits is returned untouched, without an ellipsis.
    if (StringWidth(text) <= width) return text;
    std::string cut(text.bytes());
    while (!cut.empty()) {
        // One byte is dropped before the ellipsis is added, so the result is never longer than the
        // original and stays within a Str255. The last try is the ellipsis alone; if even that is
        // too wide, the result is empty.
        cut.pop_back();
        const Str255 shown = Str255::fromBytes(cut + "\xC9");
        if (StringWidth(shown) <= width) return shown;
    }
    return Str255();
}

// Text wider than the rectangle sticks out equally on both sides; nothing is cut or clipped here.
void CentreText(const Str255& s, const Rect& r) {
    SmallInt w = StringWidth(s);
    MoveTo(SmallInt((r.left + r.right - w) / 2), Baseline(r));
    DrawString(s);
}

// Leaves the foreground black whatever it was before. Callers that go on in another colour have to
// set it again after each fill.
void Fill(const Rect& r, const RGBColor& c) {
    RGBForeColor(&c);
    PaintRect(&r);
    RGBForeColor(&kBlack);
}

// What a control does not cover itself (around a button's rounded body,
// behind a check box's title) shows the background of its window: the
// background of the owner's port, the one the window is erased with.
void EraseToOwnerBackground(const Rect& r) { EraseRect(&r); }

// Draws four rows, from 7 pixels wide down to 1, centred on h with the widest row at v.
void DrawTriangleDown(SmallInt h, SmallInt v) {
    for (SmallInt i = 0; i < 4; ++i) {
        MoveTo(SmallInt(h - 3 + i), SmallInt(v + i));
        LineTo(SmallInt(h + 3 - i), SmallInt(v + i));
    }
}

// Draws a control in its owner's port according to its kind. A hidden or ownerless control draws
// nothing, so callers needn't test for that, and SavedPort puts the port back however the function
// ends.
void DrawOneControl(ControlRecord& c) {
    if (!c.contrlVis || !c.contrlOwner) return;
    SavedPort saved(c.contrlOwner);
    PenNormal();
    UseControlFont(c, saved);
    const Rect r = c.contrlRect;
    // Both codes mean that the control cannot be used, and they look the same: grey ink instead of
    // black.
    const bool inactive = c.contrlHilite == kControlInactivePart || c.contrlHilite == kControlDisabledPart;
    const RGBColor& ink = inactive ? kGrey : kBlack;
    switch (KindOfProc(c.procID)) {
    case ControlKind::PushButton: {
        // While pressed the button is inverted: black body, white title.
        const bool pressed = c.contrlHilite == kControlButtonPart;
        EraseToOwnerBackground(r);
        RGBForeColor(pressed ? &kBlack : &kWhite);
        PaintRoundRect(&r, 12, 12);
        RGBForeColor(&ink);
        FrameRoundRect(&r, 12, 12);
        RGBForeColor(pressed ? &kWhite : &ink);
        CentreText(c.contrlTitle, r);
        // The ring is framed 4 pixels outside the button with a 3 pixel pen, leaving a 1 pixel
        // gap. It therefore lies outside contrlRect, which is why erasing and invalidating a
        // control reach 4 pixels further.
        if (c.defaultOutline) {
            Rect o = r;
            InsetRect(&o, -4, -4);
            RGBForeColor(&ink);
            PenSize(3, 3);
            FrameRoundRect(&o, 16, 16);
            PenNormal();
        }
        break;
    }
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: {
        EraseToOwnerBackground(r);
        const SmallInt mid = SmallInt((r.top + r.bottom) / 2);
        // A 12 by 12 box centred on the control's height; the fields go top, left, bottom, right.
        Rect box{SmallInt(mid - 6), SmallInt(r.left + 2), SmallInt(mid + 6), SmallInt(r.left + 14)};
        const bool pressed = c.contrlHilite == kControlCheckBoxPart;
        RGBForeColor(&ink);
        if (KindOfProc(c.procID) == ControlKind::CheckBox) {
            Fill(box, kWhite);
            // Fill has just reset the foreground to black, so the ink is chosen again for the
            // frame and mark.
            RGBForeColor(&ink);
            if (pressed) PenSize(2, 2);
            FrameRect(&box);
            PenNormal();
            // Value 1 draws a cross and value 2 a dash for the mixed state; any other value leaves
            // the box blank.
            if (c.contrlValue == 1) {
                MoveTo(SmallInt(box.left + 2), SmallInt(box.top + 2));
                LineTo(SmallInt(box.right - 3), SmallInt(box.bottom - 3));
                MoveTo(SmallInt(box.right - 3), SmallInt(box.top + 2));
                LineTo(SmallInt(box.left + 2), SmallInt(box.bottom - 3));
            } else if (c.contrlValue == 2) {
                MoveTo(SmallInt(box.left + 3), mid);
                LineTo(SmallInt(box.right - 4), mid);
            }
        } else {
            RGBForeColor(&kWhite);
            PaintOval(&box);
            RGBForeColor(&ink);
            if (pressed) PenSize(2, 2);
            FrameOval(&box);
            PenNormal();
            // A radio button has no mixed state: any nonzero value shows the dot.
            if (c.contrlValue) {
                Rect dot = box;
                InsetRect(&dot, 3, 3);
                PaintOval(&dot);
            }
        }
        // The box ends 14 pixels in, so the title starts 4 pixels to its right.
        MoveTo(SmallInt(r.left + 18), Baseline(r));
        DrawString(c.contrlTitle);
        break;
    }
    case ControlKind::ScrollBar: {
        Fill(r, kWhite);
        RGBForeColor(&kBlack);
        FrameRect(&r);
        Rect track, thumb;
        ScrollGeometry(c, &track, &thumb);
        const bool vert = Vertical(c);
        // Each arrow box runs from the bar's outer edge to the nearer end of the track, the same
        // limits TestControl uses for clicks.
        Rect a1 = r, a2 = r;
        if (vert) {
            a1.bottom = track.top;
            a2.top = track.bottom;
        } else {
            a1.right = track.left;
            a2.left = track.right;
        }
        FrameRect(&a1);
        FrameRect(&a2);
        // An inactive bar, or one with nowhere to scroll, stays white and has no thumb.
        if (!inactive && !EmptyRect(&thumb)) {
            Rect inner = track;
            InsetRect(&inner, 1, 1);
            Fill(inner, kLight);
            Fill(thumb, c.contrlHilite == kControlIndicatorPart ? kGrey : kMid);
            // The frame comes out black because Fill leaves black as the foreground.
            FrameRect(&thumb);
        }
        // The arrows.
        RGBForeColor(inactive ? &kGrey : &kBlack);
        // Each arrow is four lines that widen by a pixel on either side from the tip. The first
        // has its tip towards the start of the bar, the second is the mirror image towards the
        // end.
        for (int k = 0; k < 2; ++k) {
            const Rect& a = k ? a2 : a1;
            SmallInt ch = SmallInt((a.left + a.right) / 2), cv = SmallInt((a.top + a.bottom) / 2);
            for (SmallInt i = 0; i < 4; ++i) {
                if (vert) {
                    SmallInt v = SmallInt(k ? cv + 2 - i : cv - 2 + i);
                    MoveTo(SmallInt(ch - i), v);
                    LineTo(SmallInt(ch + i), v);
                } else {
                    SmallInt h = SmallInt(k ? ch + 2 - i : ch - 2 + i);
                    MoveTo(h, SmallInt(cv - i));
                    LineTo(h, SmallInt(cv + i));
                }
            }
        }
        break;
    }
    case ControlKind::PopupButton: {
        EraseToOwnerBackground(r);
        Rect box = r;
        // titleWidth is room set aside for the title, whatever the title's real width; the value
        // box starts 2 pixels after it.
        if (c.titleWidth > 0) {
            Rect tr = r;
            tr.right = SmallInt(r.left + c.titleWidth);
            RGBForeColor(&ink);
            MoveTo(tr.left, Baseline(tr));
            DrawString(c.contrlTitle);
            box.left = SmallInt(tr.right + 2);
        }
        // The box gives up one pixel at the right and bottom for the shadow line drawn along those
        // edges next.
        box.right = SmallInt(box.right - 1);
        box.bottom = SmallInt(box.bottom - 1);
        Fill(box, kWhite);
        RGBForeColor(&ink);
        FrameRect(&box);
        MoveTo(SmallInt(box.left + 1), box.bottom);
        LineTo(box.right, box.bottom);
        LineTo(box.right, SmallInt(box.top + 1));
        Str255 item;
        if (c.popupMenu) GetMenuItemText(c.popupMenu, c.contrlValue, item);
        // With nothing chosen yet the box names what it chooses (its menu's title), in grey.
        if (c.popupMenu && c.contrlValue == 0) {
            GetMenuTitle(c.popupMenu, item);
            RGBForeColor(&kGrey);
        }
        // The text stays inside the box, clear of the triangle: a longer one
        // is cut and ends with an ellipsis, so that nothing of it is left
        // outside the box for a later value to leave standing.
        MoveTo(SmallInt(box.left + 6), Baseline(box));
        // The text may use the box less 6 pixels on the left and 16 on the right: 78 pixels in a
        // box 100 wide. The triangle begins 13 pixels from the right edge, so a gap of 3 remains.
        DrawString(FitToWidth(item, SmallInt(box.right - 16 - (box.left + 6))));
        RGBForeColor(&ink);
        DrawTriangleDown(SmallInt(box.right - 10), SmallInt((box.top + box.bottom) / 2 - 1));
        break;
    }
    case ControlKind::BevelButton: {
        // A nonzero value keeps the button looking pressed after the mouse is released, which is
        // how toggling and sticky buttons show their state.
        const bool down = c.contrlHilite == kControlButtonPart || c.contrlValue != 0;
        Fill(r, down ? kMid : kLight);
        RGBForeColor(&ink);
        FrameRect(&r);
        // The picture keeps its own size and is centred, not scaled. It replaces the title.
        if (c.picture) {
            Rect f;
            QDGetPictureBounds(c.picture, &f);
            const SmallInt w = SmallInt(f.right - f.left), h = SmallInt(f.bottom - f.top);
            Rect at{SmallInt((r.top + r.bottom - h) / 2), SmallInt((r.left + r.right - w) / 2), 0, 0};
            at.bottom = SmallInt(at.top + h);
            at.right = SmallInt(at.left + w);
            DrawPicture(c.picture, &at);
        } else {
            CentreText(c.contrlTitle, r);
        }
        break;
    }
    case ControlKind::Tabs: {
        const SmallInt th = TabHeight(c);
        // The pane's top line coincides with the bottom pixel row of the tab headers, so tabs and
        // pane share one border.
        Rect pane{SmallInt(r.top + th - 1), r.left, r.bottom, r.right};
        Fill(pane, kWhite);
        RGBForeColor(&kBlack);
        FrameRect(&pane);
        for (int i = 1; i <= TabCount(c); ++i) {
            Rect t = TabRect(c, i);
            const bool sel = i == c.contrlValue;
            Fill(t, sel ? kWhite : kLight);
            FrameRect(&t);
            // Painting over the shared border in white, except at the corners, makes the selected
            // tab run into the pane. The pane has to be drawn before the tabs for this to work.
            if (sel) {
                RGBForeColor(&kWhite);
                MoveTo(SmallInt(t.left + 1), SmallInt(t.bottom - 1));
                LineTo(SmallInt(t.right - 2), SmallInt(t.bottom - 1));
            }
            RGBForeColor(&ink);
            CentreText(c.tabTitles[std::size_t(i - 1)], t);
        }
        break;
    }
    case ControlKind::ProgressBar: {
        Fill(r, kWhite);
        RGBForeColor(&kBlack);
        FrameRect(&r);
        const long range = long(c.contrlMax) - c.contrlMin;
        // An empty range leaves the bar blank and avoids a division by zero.
        if (range > 0) {
            Rect done = r;
            InsetRect(&done, 1, 1);
            // The filled part is the inner width times the share done, rounded down: with 98
            // pixels inside and value 50 of 0 to 200 it is 24 pixels.
            done.right = SmallInt(done.left + (done.right - done.left) * (c.contrlValue - c.contrlMin) / range);
            if (done.right > done.left) Fill(done, kBlue);
        }
        break;
    }
    case ControlKind::Separator: {
        RGBForeColor(&kGrey);
        if (Vertical(c)) {
            MoveTo(r.left, r.top);
            LineTo(r.left, SmallInt(r.bottom - 1));
        } else {
            MoveTo(r.left, r.top);
            LineTo(SmallInt(r.right - 1), r.top);
        }
        break;
    }
    case ControlKind::GroupBox: {
        Rect frame = r;
        // The frame starts 8 pixels down so that its top line passes through the middle of the 16
        // pixel title strip.
        frame.top = SmallInt(r.top + 8);
        RGBForeColor(&kGrey);
        FrameRect(&frame);
        if (!c.contrlTitle.empty()) {
            SmallInt w = StringWidth(c.contrlTitle);
            // Clears the frame's line behind the title, with 3 pixels to spare on each side of the
            // text, which starts at left + 11.
            Rect gap{r.top, SmallInt(r.left + 8), SmallInt(r.top + 16), SmallInt(r.left + 14 + w)};
            EraseToOwnerBackground(gap);
            RGBForeColor(&ink);
            MoveTo(SmallInt(r.left + 11), SmallInt(r.top + 12));
            DrawString(c.contrlTitle);
        }
        break;
    }
    case ControlKind::StaticText: {
        RGBForeColor(&ink);
        TETextBox(c.contrlTitle.text, c.contrlTitle.len, &r, platform::ControlTextJust(c.fontStyle));
        break;
    }
    case ControlKind::EditText: {
        Fill(r, kWhite);
        RGBForeColor(&ink);
        FrameRect(&r);
        MoveTo(SmallInt(r.left + 3), Baseline(r));
        DrawString(c.contrlTitle);
        break;
    }
    case ControlKind::Picture:
        // The picture is drawn into the control's whole rectangle, so unlike a bevel button's
        // picture it takes the control's size.
        if (c.picture) DrawPicture(c.picture, &r);
        break;
    case ControlKind::Icon:
        RGBForeColor(&ink);
        FrameRect(&r);
        break;
    case ControlKind::ListBox: {
        // The frame stands just outside the list box.
        Rect f = r;
        InsetRect(&f, -1, -1);
        RGBForeColor(&ink);
        FrameRect(&f);
        break;
    }
    case ControlKind::UserPane:
    case ControlKind::Other:
        break;
    }
}

// The list draws after DrawOneControl has returned, so its frame is already there and the previous
// port is current again.
void DrawOne(ControlRecord& c) {
    DrawOneControl(c);
    // A list box draws its cells and scroll bars inside its frame.
    if (c.contrlVis && c.contrlOwner && KindOfProc(c.procID) == ControlKind::ListBox)
        platform::DrawListBoxControl(HandleOf(&c));
}

// Accepts null, so the result of P can be passed straight in.
void Redraw(ControlPtr c) {
    if (c) DrawOne(*c);
}

// Takes the mouse-up that ends the current click (holding polls first).
Point MouseUpLocal(WindowPtr owner) {
    // Waits until the button is released before looking for the mouse-up in the queue.
    while (StillDown()) {
    }
    EventRecord up;
    // Removing the mouse-up keeps the main event loop from seeing the end of a click that was
    // handled here. Its position says where the button really went up; the present mouse position
    // stands in when no such event is queued.
    Point p = platform::TakeQueuedEvent(mUpMask, &up) ? up.where : platform::Mouse().where;
    GrafPtr save;
    GetPort(&save);
    // GlobalToLocal works in the current port, so the owner is made current just for the
    // conversion.
    SetPort(owner);
    GlobalToLocal(&p);
    SetPort(save);
    return p;
}

// The pointer now, in the owner's coordinates. It neither waits nor takes an event, so it can be
// called on every pass of a drag.
Point MouseLocal(WindowPtr owner) {
    Point p = platform::Mouse().where;
    GrafPtr save;
    GetPort(&save);
    SetPort(owner);
    GlobalToLocal(&p);
    SetPort(save);
    return p;
}

// The inverse of the thumb position in ScrollGeometry. grab is how far into the thumb the mouse
// went down, and subtracting it keeps the thumb from jumping to the pointer.
SmallInt ValueForThumb(const ControlRecord& c, Point at, SmallInt grab) {
    Rect track, thumb;
    ScrollGeometry(c, &track, &thumb);
    const bool vert = Vertical(c);
    const int size = vert ? thumb.bottom - thumb.top : thumb.right - thumb.left;
    const int len = (vert ? track.bottom - track.top : track.right - track.left) - size;
    // A thumb that fills the track cannot move, and dividing by its travel would fail, so the
    // value stays.
    if (len <= 0) return c.contrlValue;
    const int pos = (vert ? at.v - track.top : at.h - track.left) - grab;
    // Adding half the travel rounds to the nearest value. With 112 pixels of travel, a range of 0
    // to 100 and the thumb at 28, it gives (2800 + 56) / 112 = 25. Dragging past either end is
    // pinned by the clamp.
    const long v = c.contrlMin + (long(pos) * (c.contrlMax - c.contrlMin) + len / 2) / len;
    return SmallInt(std::clamp<long>(v, c.contrlMin, c.contrlMax));
}

// For some kinds the value, minimum and maximum given at creation are really ids, widths or flags.
// This moves them to their own fields and puts ordinary numbers in their place, so it may run only
// once per control, before the first drawing.
void InitKind(ControlRecord& c) {
    switch (KindOfProc(c.procID)) {
    case ControlKind::PopupButton: {
        // For a popup button the minimum carries the menu's id and the maximum the width of the
        // title.
        c.popupMenuID = c.contrlMin;
        c.titleWidth = c.contrlMax;
        c.popupMenu = c.popupMenuID ? GetMenu(c.popupMenuID) : nullptr;
        if (c.popupMenu) {
            // The menu goes into the menu list as a hierarchical one, so it is known there without
            // a title in the menu bar.
            InsertMenu(c.popupMenu, hierMenu);
            if (c.procID & popupUseAddResMenu) {
                // The title names the resource type whose names are appended.
                if (c.contrlTitle.size() >= 4 && CountMenuItems(c.popupMenu) == 0) {
                    auto t = c.contrlTitle.bytes();
                    AppendResMenu(c.popupMenu, (OSType(uint8_t(t[0])) << 24) | (OSType(uint8_t(t[1])) << 16) |
                                                   (OSType(uint8_t(t[2])) << 8) | uint8_t(t[3]));
                }
            }
        }
        // From here on the value is an item number from 1. It is 0 only when there is no menu or
        // the menu is empty.
        c.contrlMin = 1;
        c.contrlMax = c.popupMenu ? CountMenuItems(c.popupMenu) : 0;
        c.contrlValue = c.contrlMax >= 1 ? 1 : 0;
        break;
    }
    case ControlKind::Tabs: {
        // The initial value is the id of the tab list resource; 0 means that there is none.
        const SmallInt tabID = c.contrlValue;
        c.tabTitles.clear();
        if (Handle h = tabID ? GetResource(FourCC("tab#"), tabID) : nullptr) {
            const auto* p = reinterpret_cast<const uint8_t*>(*h);
            const std::size_t size = std::size_t(GetHandleSize(h));
            if (size >= 4) {
                // The count is a big-endian word after two leading bytes; the entries begin at
                // offset 4.
                const int count = (p[2] << 8) | p[3];
                std::size_t at = 4;
                // The count is not relied on alone: an entry needs at least its icon id and length
                // byte inside the handle.
                for (int i = 0; i < count && at + 3 <= size; ++i) {
                    at += 2;  // icon suite id
                    const std::size_t len = p[at++];
                    // A title running past the end stops the reading; the ones already read are
                    // kept.
                    if (at + len > size) break;
                    c.tabTitles.push_back(
                        Str255::fromBytes(std::string_view(reinterpret_cast<const char*>(p + at), len)));
                    // Steps to the next entry. A first title of 4 bytes has its icon id at 4, its
                    // length at 6 and its text at 7 to 10, so the next entry starts at 7 + 4 + 6 =
                    // 17.
                    at += len + 6;  // reserved long and word
                }
            }
        }
        while (c.tabTitles.size() < std::size_t(std::max<SmallInt>(c.contrlMax, 0))) c.tabTitles.emplace_back();
        c.contrlMin = 1;
        // The titles have been padded with blank ones up to the maximum asked for, so the count
        // here is the larger of that and the number read.
        c.contrlMax = SmallInt(c.tabTitles.size());
        c.contrlValue = c.contrlMax >= 1 ? 1 : 0;
        break;
    }
    case ControlKind::BevelButton: {
        // The minimum packs two things: the low byte is the content type, the high byte the
        // behaviour bits. A minimum of 0x4001 splits into 1 and 0x4000.
        c.contentType = SmallInt(c.contrlMin & 0xFF);
        const SmallInt behaviour = SmallInt(c.contrlMin & 0xFF00);
        // For a picture taken from a resource the maximum was that picture's id. It must be read
        // before the range is overwritten below.
        if (c.contentType == kControlContentPictRes) c.picture = GetPicture(c.contrlMax);
        c.contrlMin = 0;
        // A button with behaviour bits can hold the value 1; a plain one is pinned to 0 by its
        // range.
        c.contrlMax = behaviour ? 1 : 0;
        c.contrlValue = 0;
        c.popupMenuID = behaviour;  // kept: the behaviour bits
        break;
    }
    case ControlKind::Picture:
        // The initial value was the picture's resource id and has no meaning as a value
        // afterwards.
        c.picture = GetPicture(c.contrlValue);
        c.contrlValue = 0;
        break;
    default:
        // The range is put in order first because std::clamp requires the low end not to exceed
        // the high one.
        if (c.contrlMax < c.contrlMin) c.contrlMax = c.contrlMin;
        c.contrlValue = std::clamp(c.contrlValue, c.contrlMin, c.contrlMax);
        break;
    }
}

// Asks for an update of the rectangle plus 4 pixels all round, enough for a default button's ring.
void InvalidateArea(ControlPtr c, const Rect& r) {
    if (!c->contrlOwner) return;
    Rect big = r;
    InsetRect(&big, -4, -4);
    InvalWindowRect(c->contrlOwner, &big);
}

// Erases at once and also invalidates, so that anything else lying in that area is drawn again at
// the next update.
void EraseArea(ControlPtr c, const Rect& r) {
    if (!c->contrlOwner) return;
    GrafPtr save;
    GetPort(&save);
    SetPort(c->contrlOwner);
    Rect big = r;
    InsetRect(&big, -4, -4);
    EraseRect(&big);
    SetPort(save);
    InvalWindowRect(c->contrlOwner, &big);
}

}  // namespace

// ---------------------------------------------------------------------------
// Making and disposing
// ---------------------------------------------------------------------------

ControlHandle NewControl(WindowPtr owner, const Rect* boundsRect, const Str255& title, bool visible,
                         SmallInt initialValue, SmallInt minimumValue, SmallInt maximumValue, SmallInt procID,
                         SRefCon refCon) {
    // Refuses before anything is allocated, so a failed call leaves nothing behind.
    if (!owner || !boundsRect || !IsValidWindowPtr(owner)) return nullptr;
    auto* c = new ControlRecord;
    // Valid compares this field with the record's address, so the handle is refused until it is
    // set.
    c->self = c;
    c->contrlOwner = owner;
    c->contrlRect = *boundsRect;
    c->contrlVis = visible ? 255 : 0;
    c->contrlValue = initialValue;
    c->contrlMin = minimumValue;
    c->contrlMax = maximumValue;
    c->contrlRfCon = refCon;
    c->contrlTitle = title;
    c->procID = procID;
    // Has to come after all the fields are filled in and before the first drawing, because it
    // reinterprets them.
    InitKind(*c);
    // The window's list holds the record until DisposeControl or KillControls deletes it. Its
    // order is also the stacking order: later controls are drawn last and found first by
    // FindControl.
    owner->controls.push_back(c);
    LiveControls().insert(HandleOf(c));
    if (visible) DrawOne(*c);
    return HandleOf(c);
}

ControlHandle GetNewControl(SmallInt controlID, WindowPtr owner) {
    Handle h = GetResource(FourCC("CNTL"), controlID);
    // 22 fixed bytes plus the title's length byte are the least a template can have.
    if (!h || GetHandleSize(h) < 23) return nullptr;
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    // Joins two bytes, high one first, and keeps the sign: FF FE gives -2.
    auto word = [&](int at) { return SmallInt(uint16_t((p[at] << 8) | p[at + 1])); };
    Rect r{word(0), word(2), word(4), word(6)};
    const SmallInt value = word(8);
    const bool visible = p[10] != 0 || p[11] != 0;
    // The template stores the maximum before the minimum, while NewControl takes the minimum
    // first.
    const SmallInt max = word(12), min = word(14), proc = word(16);
    const SRefCon ref =
        SRefCon(int32_t((uint32_t(p[18]) << 24) | (uint32_t(p[19]) << 16) | (uint32_t(p[20]) << 8) | p[21]));
    // The title is cut to the bytes really present if its length byte claims more.
    const std::size_t len = std::min<std::size_t>(p[22], std::size_t(GetHandleSize(h)) - 23);
    Str255 title = Str255::fromBytes(std::string_view(reinterpret_cast<const char*>(p + 23), len));
    return NewControl(owner, &r, title, visible, value, min, max, proc, ref);
}

void DisposeControl(ControlHandle control) {
    ControlPtr c = P(control);
    if (!c) return;
    // Told first, while the handle is still valid and the record still in the window.
    platform::ListControlGoing(control);
    if (c->contrlOwner) {
        auto& l = c->contrlOwner->controls;
        // The control leaves the window's list before its area is erased, so a redraw of the
        // window no longer meets it.
        l.erase(std::remove(l.begin(), l.end(), c), l.end());
        if (c->contrlVis && IsValidWindowPtr(c->contrlOwner)) EraseArea(c, c->contrlRect);
    }
    // Must precede the delete: from then on the handle points into freed memory, and only its
    // absence from the set gets it refused.
    LiveControls().erase(HandleOf(c));
    c->self = nullptr;
    delete c;
}

void KillControls(WindowPtr window) {
    if (!window) return;
    // Works on a copy and empties the window's list at once, so anything reached through the calls
    // below no longer finds these controls in the window.
    auto list = window->controls;
    window->controls.clear();
    // All lists are told in a pass of their own, while every record still exists; only then are
    // the records freed. Nothing is erased on screen, unlike in DisposeControl.
    for (ControlPtr c : list) platform::ListControlGoing(HandleOf(c));
    for (ControlPtr c : list) {
        LiveControls().erase(HandleOf(c));
        c->self = nullptr;
        delete c;
    }
}

// ---------------------------------------------------------------------------
// Drawing and state
// ---------------------------------------------------------------------------

void DrawControls(WindowPtr window) {
    if (!window || !IsValidWindowPtr(window)) return;
    // In creation order, so where controls overlap the newest ends up on top.
    for (ControlPtr c : window->controls) DrawOne(*c);
}

void Draw1Control(ControlHandle control) { Redraw(P(control)); }

// The region is ignored: all the window's controls are drawn.
void UpdateControls(WindowPtr window, RgnHandle) { DrawControls(window); }

// Does nothing for a control already shown, so repeated calls cause no extra drawing.
void ShowControl(ControlHandle control) {
    ControlPtr c = P(control);
    if (!c || c->contrlVis) return;
    c->contrlVis = 255;
    DrawOne(*c);
}

void HideControl(ControlHandle control) {
    ControlPtr c = P(control);
    if (!c || !c->contrlVis) return;
    // The flag is cleared before erasing, so a redraw in between would not bring the control back.
    c->contrlVis = 0;
    EraseArea(c, c->contrlRect);
}

void SetControlVisibility(ControlHandle control, bool visible, bool draw) {
    ControlPtr c = P(control);
    if (!c) return;
    if (draw) {
        if (visible)
            ShowControl(control);
        else
            HideControl(control);
    } else {
        // Only the flag changes; the screen keeps its old look until something draws or erases
        // there.
        c->contrlVis = visible ? 255 : 0;
    }
}

bool IsControlVisible(ControlHandle control) { return P(control) && P(control)->contrlVis != 0; }

void HiliteControl(ControlHandle control, ControlPartCode hiliteState) {
    ControlPtr c = P(control);
    if (!c) return;
    // The state is kept as a byte, so the new one is narrowed before it is compared. An unchanged
    // state costs no redraw, which the tracking loops depend on to avoid flicker.
    const uint8_t state = uint8_t(hiliteState);
    if (c->contrlHilite == state) return;
    c->contrlHilite = state;
    Redraw(c);
}

SmallInt GetControlHilite(ControlHandle control) { return P(control) ? P(control)->contrlHilite : 0; }
// A dead handle counts as not active.
bool IsControlActive(ControlHandle control) {
    ControlPtr c = P(control);
    return c && c->contrlHilite != kControlInactivePart && c->contrlHilite != kControlDisabledPart;
}
// True only for a pressed part; the inactive and disabled codes are nonzero too but are not
// counted as highlighting.
bool IsControlHilited(ControlHandle control) {
    ControlPtr c = P(control);
    return c && c->contrlHilite != 0 && IsControlActive(control);
}
// Active is the same state as no part highlighted, so this also clears a pressed part.
OSErr ActivateControl(ControlHandle control) {
    if (!P(control)) return paramErr;
    HiliteControl(control, kControlNoPart);
    return noErr;
}
OSErr DeactivateControl(ControlHandle control) {
    if (!P(control)) return paramErr;
    HiliteControl(control, kControlInactivePart);
    return noErr;
}
// Enabling and activating share the one highlight byte: DisableControl followed by ActivateControl
// leaves the control usable.
OSErr EnableControl(ControlHandle control) { return ActivateControl(control); }
OSErr DisableControl(ControlHandle control) { return DeactivateControl(control); }
bool IsControlEnabled(ControlHandle control) { return IsControlActive(control); }

void MoveControl(ControlHandle control, SmallInt h, SmallInt v) {
    ControlPtr c = P(control);
    if (!c) return;
    // The old place is erased while contrlRect still describes it, and before the new drawing,
    // which could overlap it.
    if (c->contrlVis) EraseArea(c, c->contrlRect);
    OffsetRect(&c->contrlRect, SmallInt(h - c->contrlRect.left), SmallInt(v - c->contrlRect.top));
    if (c->contrlVis) {
        DrawOne(*c);
        // The new place is also invalidated, so the next update draws the window there in its
        // proper order.
        InvalidateArea(c, c->contrlRect);
    }
}

void SizeControl(ControlHandle control, SmallInt w, SmallInt h) {
    ControlPtr c = P(control);
    if (!c) return;
    if (c->contrlVis) EraseArea(c, c->contrlRect);
    // The top left corner stays put; only the right and bottom edges move.
    c->contrlRect.right = SmallInt(c->contrlRect.left + w);
    c->contrlRect.bottom = SmallInt(c->contrlRect.top + h);
    if (c->contrlVis) {
        DrawOne(*c);
        InvalidateArea(c, c->contrlRect);
    }
}

Rect* GetControlBounds(ControlHandle control, Rect* bounds) {
    // A dead handle gives an empty rectangle, so the caller never reads an unset one.
    if (bounds) *bounds = P(control) ? P(control)->contrlRect : Rect{};
    return bounds;
}

void SetControlBounds(ControlHandle control, const Rect* bounds) {
    ControlPtr c = P(control);
    if (!c || !bounds) return;
    // Erasing has to use the old rectangle, so it comes before the assignment.
    if (c->contrlVis) EraseArea(c, c->contrlRect);
    c->contrlRect = *bounds;
    if (c->contrlVis) DrawOne(*c);
}

WindowPtr GetControlOwner(ControlHandle control) { return P(control) ? P(control)->contrlOwner : nullptr; }

SmallInt GetControlValue(ControlHandle control) { return P(control) ? P(control)->contrlValue : 0; }

void SetControlValue(ControlHandle control, SmallInt newValue) {
    ControlPtr c = P(control);
    if (!c) return;
    // Pins the value to the range; with 0 to 10, asking for 15 gives 10. The inner max keeps the
    // upper limit from falling below the lower one, as std::clamp requires.
    newValue = std::clamp(newValue, c->contrlMin, std::max(c->contrlMin, c->contrlMax));
    // No redraw when nothing changes, so the value can be set on every pass of a loop. The action
    // procedure is not called from here.
    if (newValue == c->contrlValue) return;
    c->contrlValue = newValue;
    Redraw(c);
}

SmallInt GetControlMinimum(ControlHandle control) { return P(control) ? P(control)->contrlMin : 0; }
void SetControlMinimum(ControlHandle control, SmallInt newMinimum) {
    ControlPtr c = P(control);
    if (!c) return;
    c->contrlMin = newMinimum;
    // A minimum above the maximum pulls the maximum up with it: 0 to 10 with a new minimum of 20
    // becomes 20 to 20, and the value follows.
    if (c->contrlMax < newMinimum) c->contrlMax = newMinimum;
    c->contrlValue = std::clamp(c->contrlValue, c->contrlMin, c->contrlMax);
    Redraw(c);
}
SmallInt GetControlMaximum(ControlHandle control) { return P(control) ? P(control)->contrlMax : 0; }
void SetControlMaximum(ControlHandle control, SmallInt newMaximum) {
    ControlPtr c = P(control);
    if (!c) return;
    // Here the minimum wins instead: a maximum below it is raised to it, giving an empty range.
    c->contrlMax = std::max(newMaximum, c->contrlMin);
    c->contrlValue = std::clamp(c->contrlValue, c->contrlMin, c->contrlMax);
    Redraw(c);
}

LongInt GetControl32BitValue(ControlHandle control) { return GetControlValue(control); }
void SetControl32BitValue(ControlHandle control, LongInt v) {
    // Values are stored in 16 bits, so a larger one is pinned rather than wrapped: 40000 becomes
    // 32767. The same holds for the minimum and maximum below.
    SetControlValue(control, SmallInt(std::clamp<LongInt>(v, -32768, 32767)));
}
LongInt GetControl32BitMinimum(ControlHandle control) { return GetControlMinimum(control); }
void SetControl32BitMinimum(ControlHandle control, LongInt v) {
    SetControlMinimum(control, SmallInt(std::clamp<LongInt>(v, -32768, 32767)));
}
LongInt GetControl32BitMaximum(ControlHandle control) { return GetControlMaximum(control); }
void SetControl32BitMaximum(ControlHandle control, LongInt v) {
    SetControlMaximum(control, SmallInt(std::clamp<LongInt>(v, -32768, 32767)));
}
void SetControlViewSize(ControlHandle control, LongInt viewSize) {
    ControlPtr c = P(control);
    if (!c) return;
    // Used only for the length of a scroll bar's thumb; 0 gives the fixed smallest thumb.
    c->viewSize = SmallInt(std::clamp<LongInt>(viewSize, 0, 32767));
    Redraw(c);
}
LongInt GetControlViewSize(ControlHandle control) { return P(control) ? P(control)->viewSize : 0; }

void SetControlTitle(ControlHandle control, const Str255& title) {
    ControlPtr c = P(control);
    if (!c) return;
    c->contrlTitle = title;
    Redraw(c);
}
void GetControlTitle(ControlHandle control, Str255& title) { title = P(control) ? P(control)->contrlTitle : Str255(); }
void SetControlReference(ControlHandle control, SRefCon data) {
    if (ControlPtr c = P(control)) c->contrlRfCon = data;
}
SRefCon GetControlReference(ControlHandle control) { return P(control) ? P(control)->contrlRfCon : 0; }
void SetControlAction(ControlHandle control, ControlActionUPP actionProc) {
    // TrackControl uses this procedure only when its caller passes kControlUseOwnActionProc.
    if (ControlPtr c = P(control)) c->contrlAction = actionProc;
}
ControlActionUPP GetControlAction(ControlHandle control) { return P(control) ? P(control)->contrlAction : nullptr; }

OSErr SetControlFontStyle(ControlHandle control, const ControlFontStyleRec* inStyle) {
    ControlPtr c = P(control);
    if (!c || !inStyle) return paramErr;
    // The whole style is replaced, not merged: a flag missing from the new style drops that
    // earlier setting.
    c->fontStyle = *inStyle;
    Redraw(c);
    // The static text of a dialog item is drawn by its dialog (its control
    // stays hidden and only carries the style): it shows at the next update.
    if (!c->contrlVis && c->contrlOwner && KindOfProc(c->procID) == ControlKind::StaticText)
        InvalWindowRect(c->contrlOwner, &c->contrlRect);
    return noErr;
}

MenuRef GetControlPopupMenuHandle(ControlHandle control) { return P(control) ? P(control)->popupMenu : nullptr; }
void SetControlPopupMenuHandle(ControlHandle control, MenuRef popupMenu) {
    ControlPtr c = P(control);
    if (!c) return;
    // Only the menu and its id change. The range and value stay as they were, so a caller whose
    // new menu has a different number of items sets them itself.
    c->popupMenu = popupMenu;
    c->popupMenuID = popupMenu ? GetMenuID(popupMenu) : 0;
    Redraw(c);
}
// For a bevel button the same field holds its behaviour bits, so the result is a menu id only for
// popup buttons.
SmallInt GetControlPopupMenuID(ControlHandle control) { return P(control) ? P(control)->popupMenuID : 0; }

void SetControlPicture(ControlHandle control, PicHandle picture) {
    ControlPtr c = P(control);
    if (!c) return;
    c->picture = picture;
    // Taking the picture away brings the title back, since a bevel button draws one or the other.
    c->contentType = picture ? kControlContentPictHandle : kControlContentTextOnly;
    Redraw(c);
}

void SetTabTitle(ControlHandle control, SmallInt index, const Str255& title) {
    ControlPtr c = P(control);
    if (!c || index < 1) return;
    // Setting a title past the end adds blank ones in between: index 4 on a control with two
    // titles leaves the third blank.
    if (c->tabTitles.size() < std::size_t(index)) c->tabTitles.resize(std::size_t(index));
    c->tabTitles[std::size_t(index - 1)] = title;
    c->contrlMin = 1;
    // The maximum grows with the index because TabCount shows only that many tabs; it is never
    // lowered here.
    c->contrlMax = std::max(c->contrlMax, index);
    if (c->contrlValue < 1) c->contrlValue = 1;
    Redraw(c);
}

void GetTabTitle(ControlHandle control, SmallInt index, Str255& title) {
    ControlPtr c = P(control);
    title = (c && index >= 1 && std::size_t(index) <= c->tabTitles.size()) ? c->tabTitles[std::size_t(index - 1)]
                                                                           : Str255();
}

// ---------------------------------------------------------------------------
// The mouse
// ---------------------------------------------------------------------------

ControlPartCode TestControl(ControlHandle control, Point pt) {
    ControlPtr c = P(control);
    // Hidden and inactive controls have no parts, so clicks pass through them to whatever lies
    // behind.
    if (!c || !c->contrlVis || !IsControlActive(control)) return kControlNoPart;
    const Rect& r = c->contrlRect;
    switch (KindOfProc(c->procID)) {
    // Tabs are tested by their headers alone and the part code is the tab's number from 1. A point
    // in the pane below hits nothing, which leaves it to the controls placed there.
    case ControlKind::Tabs:
        for (int i = 1; i <= TabCount(*c); ++i) {
            Rect t = TabRect(*c, i);
            if (PtInRect(pt, &t)) return ControlPartCode(i);
        }
        return kControlNoPart;
    default:
        break;
    }
    if (!PtInRect(pt, &r)) return kControlNoPart;
    switch (KindOfProc(c->procID)) {
    case ControlKind::PushButton:
    case ControlKind::BevelButton: return kControlButtonPart;
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: return kControlCheckBoxPart;
    case ControlKind::PopupButton: return kControlMenuPart;
    case ControlKind::ScrollBar: {
        // With nothing to scroll the whole bar is dead, arrows included.
        if (c->contrlMax <= c->contrlMin) return kControlNoPart;
        Rect track, thumb;
        ScrollGeometry(*c, &track, &thumb);
        const bool vert = Vertical(*c);
        const SmallInt at = vert ? pt.v : pt.h;
        // Only the position along the bar matters now, as the point is known to be inside it.
        // Before the track is the first arrow, from its end on the second, and the rest is the
        // thumb or the page area on either side of it.
        if (at < (vert ? track.top : track.left)) return kControlUpButtonPart;
        if (at >= (vert ? track.bottom : track.right)) return kControlDownButtonPart;
        if (PtInRect(pt, &thumb)) return kControlIndicatorPart;
        return at < (vert ? thumb.top : thumb.left) ? kControlPageUpPart : kControlPageDownPart;
    }
    // These kinds are only for show and never take a click.
    case ControlKind::Separator:
    case ControlKind::GroupBox:
    case ControlKind::ProgressBar:
    case ControlKind::StaticText: return kControlNoPart;
    default: return kControlLabelPart;
    }
}

ControlPartCode FindControl(Point testPoint, WindowPtr theWindow, ControlHandle* theControl) {
    if (theControl) *theControl = nullptr;
    if (!theWindow || !IsValidWindowPtr(theWindow) || !theWindow->visible) return kControlNoPart;
    auto& l = theWindow->controls;
    // Backwards, so the newest control, which is drawn on top, gets the click first.
    for (auto it = l.rbegin(); it != l.rend(); ++it) {
        ControlPartCode part = TestControl(HandleOf(*it), testPoint);
        if (part != kControlNoPart) {
            if (theControl) *theControl = HandleOf(*it);
            return part;
        }
    }
    return kControlNoPart;
}

// Follows the mouse from press to release and returns the part that was used, or no part. It does
// not return while the button is held, and it takes the mouse-up out of the queue in the paths
// handled here.
ControlPartCode TrackControl(ControlHandle control, Point startPoint, ControlActionUPP actionProc) {
    ControlPtr c = P(control);
    if (!c) return kControlNoPart;
    const ControlPartCode part = TestControl(control, startPoint);
    // Even a click that hits nothing is followed to its end, so its mouse-up does not reach the
    // event loop.
    if (part == kControlNoPart) {
        MouseUpLocal(c->contrlOwner);
        return kControlNoPart;
    }
    // The special value selects the control's own action; anything else, null included, is used as
    // passed.
    ControlActionUPP action = actionProc == kControlUseOwnActionProc ? c->contrlAction : actionProc;
    switch (KindOfProc(c->procID)) {
    case ControlKind::ListBox:
        return platform::TrackListBoxControl(control, startPoint, EventModifiers(GetCurrentKeyModifiers()));
    case ControlKind::PopupButton: {
        // The menu opens over the value box (right of the title), in global coordinates.
        Point at{c->contrlRect.top, SmallInt(c->contrlRect.left + (c->titleWidth > 0 ? c->titleWidth + 2 : 0))};
        GrafPtr save;
        GetPort(&save);
        SetPort(c->contrlOwner);
        LocalToGlobal(&at);
        SetPort(save);
        // The current item carries a check mark while the menu is open; an
        // item the program marks itself keeps its mark, and the menu's marks
        // are as they were afterwards.
        MenuRef menu = c->popupMenu;
        const SmallInt current = c->contrlValue;
        SmallInt kept = noMark;
        // The mark is read first, so that the temporary check mark is set, and later removed, only
        // where the item had none.
        if (menu && current >= 1 && current <= CountMenuItems(menu)) GetItemMark(menu, current, &kept);
        const bool marked = menu && current >= 1 && current <= CountMenuItems(menu) && kept == noMark;
        if (marked) SetItemMark(menu, current, checkMark);
        long choice = PopUpMenuSelect(menu, at.v, at.h, current);
        if (marked) SetItemMark(menu, current, noMark);
        if (!choice) return kControlNoPart;
        // PopUpMenuSelect returns the menu's id in the high word and the item in the low word, so
        // 0x00800003 means item 3. Zero, tested above, means that nothing was chosen.
        c->contrlValue = SmallInt(choice & 0xFFFF);
        Redraw(c);
        return kControlMenuPart;
    }
    case ControlKind::ScrollBar: {
        if (part == kControlIndicatorPart) {
            Rect thumb;
            ScrollGeometry(*c, nullptr, &thumb);
            const bool vert = Vertical(*c);
            // The distance from the thumb's edge to the pointer is fixed at the press and used for
            // the whole drag.
            const SmallInt grab = SmallInt(vert ? startPoint.v - thumb.top : startPoint.h - thumb.left);
            HiliteControl(control, kControlIndicatorPart);
            while (StillDown()) {
                SmallInt v = ValueForThumb(*c, MouseLocal(c->contrlOwner), grab);
                // The value is written directly and redrawn only when it changes, so holding the
                // mouse still does not flicker.
                if (v != c->contrlValue) {
                    c->contrlValue = v;
                    Redraw(c);
                }
                // Called on each pass, whether or not the value has moved; an action that does
                // costly work has to compare values itself.
                if (action) action(control, kControlIndicatorPart);
            }
            Point up = MouseUpLocal(c->contrlOwner);
            // The final value comes from where the button was released, not from the last position
            // polled, and the action then runs once more so that the content agrees with it.
            c->contrlValue = ValueForThumb(*c, up, grab);
            if (action) action(control, kControlIndicatorPart);
            HiliteControl(control, kControlNoPart);
            Redraw(c);
            return kControlIndicatorPart;
        }
        // For arrows and page areas the value is not changed here: the action, or the caller
        // acting on the returned part, does the scrolling.
        HiliteControl(control, part);
        if (action) {
            action(control, part);
            // Held: the action repeats once a tick while the pointer stays on
            // the arrow pressed (a page area: on the bar); off it the part is
            // not highlighted and nothing repeats.
            const bool arrow = part == kControlUpButtonPart || part == kControlDownButtonPart;
            UInt32 last = UInt32(TickCount());
            bool inside = true;
            while (StillDown()) {
                const ControlPartCode under = TestControl(control, MouseLocal(c->contrlOwner));
                // A page area accepts any part of the bar because the thumb moves under the
                // pointer as it scrolls, and the part there changes with it.
                const bool now = arrow ? under == part : under != kControlNoPart;
                if (now != inside) HiliteControl(control, now ? part : ControlPartCode(kControlNoPart));
                inside = now;
                // Comparing tick counts limits the action to one call a tick, however fast this
                // loop runs.
                if (!inside || UInt32(TickCount()) == last) continue;
                last = UInt32(TickCount());
                action(control, part);
            }
        }
        MouseUpLocal(c->contrlOwner);
        HiliteControl(control, kControlNoPart);
        return part;
    }
    default:
        break;
    }
    // A tab's part code is the number of the tab, not a highlight state, so tabs are tracked
    // without highlighting.
    HiliteControl(control, KindOfProc(c->procID) == ControlKind::Tabs ? ControlPartCode(kControlNoPart) : part);
    if (action) {
        while (StillDown()) action(control, part);
    }
    Point up = MouseUpLocal(c->contrlOwner);
    if (Valid(control)) HiliteControl(control, kControlNoPart);
    if (!Valid(control)) return kControlNoPart;
    // A click counts only when the button goes up over the part it went down on; sliding off
    // cancels it.
    const ControlPartCode result = TestControl(control, up) == part ? part : ControlPartCode(kControlNoPart);
    if (result != kControlNoPart) {
        switch (KindOfProc(c->procID)) {
        case ControlKind::BevelButton:
            // InitKind stored the behaviour bits of a bevel button in popupMenuID. A toggling
            // button flips between 0 and 1, a sticky one goes to 1 and stays there until the
            // program resets it, and others keep their value.
            if (c->popupMenuID & kControlBehaviorToggles) {
                c->contrlValue = c->contrlValue ? 0 : 1;
                Redraw(c);
            } else if (c->popupMenuID & kControlBehaviorSticky) {
                c->contrlValue = 1;
                Redraw(c);
            }
            break;
        case ControlKind::Tabs:
            // The part code is the number of the clicked tab, so it becomes the value directly.
            c->contrlValue = result;
            Redraw(c);
            break;
        // Check boxes and radio buttons are not switched here; the caller sets the new value when
        // it gets the part back.
        default:
            break;
        }
    }
    return result;
}

// The modifiers are not used.
ControlPartCode HandleControlClick(ControlHandle control, Point localPoint, EventModifiers, ControlActionUPP actionProc) {
    return TrackControl(control, localPoint, actionProc);
}

namespace platform {

ControlKind KindOfControl(ControlHandle control) {
    ControlPtr c = P(control);
    return c ? KindOfProc(c->procID) : ControlKind::Other;
}

// The counterpart of TestControl: the rectangle in which a given part would be hit, in the owner's
// local coordinates.
Rect ControlPartRect(ControlHandle control, ControlPartCode part) {
    ControlPtr c = P(control);
    if (!c) return Rect{};
    const Rect& r = c->contrlRect;
    switch (KindOfProc(c->procID)) {
    // The part is the tab's number; one that is not shown gives an empty rectangle.
    case ControlKind::Tabs: return TabRect(*c, part);
    case ControlKind::ScrollBar: {
        Rect track, thumb;
        ScrollGeometry(*c, &track, &thumb);
        const bool vert = Vertical(*c);
        Rect out = r;
        switch (part) {
        case kControlUpButtonPart:
            if (vert)
                out.bottom = track.top;
            else
                out.right = track.left;
            return out;
        case kControlDownButtonPart:
            if (vert)
                out.top = track.bottom;
            else
                out.left = track.right;
            return out;
        case kControlIndicatorPart: return thumb;
        // A page area is the track up to the near edge of the thumb, so it is empty when the thumb
        // stands at that end.
        case kControlPageUpPart:
            out = track;
            if (vert)
                out.bottom = thumb.top;
            else
                out.right = thumb.left;
            return out;
        case kControlPageDownPart:
            out = track;
            if (vert)
                out.top = thumb.bottom;
            else
                out.left = thumb.right;
            return out;
        default: return Rect{};
        }
    }
    // Other kinds are treated as a single part, whatever code is asked for.
    default: return r;
    }
}

// A copy in creation order, so the caller can go through it while controls are made or disposed; a
// handle disposed meanwhile is then refused by the calls here.
std::vector<ControlHandle> ControlsOf(WindowPtr window) {
    std::vector<ControlHandle> out;
    if (!window || !IsValidWindowPtr(window)) return out;
    for (ControlPtr c : window->controls) out.push_back(HandleOf(c));
    return out;
}

// Finds the bar that a wheel turn at this point should move: the list's own bar over a list, else
// the nearest one to the right of the pointer, or below it for a sideways turn.
ControlHandle WheelScrollBar(WindowPtr window, Point local, bool sideways) {
    if (!window || !IsValidWindowPtr(window) || !window->visible) return nullptr;
    // A bar the wheel can turn: of its direction, shown, active, with somewhere to go.
    const auto turnable = [sideways](ControlPtr c) {
        const ControlHandle h = HandleOf(c);
        return KindOfProc(c->procID) == ControlKind::ScrollBar && IsControlVisible(h) && IsControlActive(h) &&
               c->contrlMax > c->contrlMin && Vertical(*c) != sideways;
    };
    // Over a list the wheel turns the list's own bar (a list box keeps its
    // bars out of the window's controls), or nothing: never a pane beside it.
    bool overList = false;
    const ControlHandle listBar = ListScrollBarUnder(window, local, sideways, overList);
    if (overList) return listBar && *listBar && turnable(*listBar) ? listBar : nullptr;
    ControlHandle best = nullptr;
    int bestDistance = 0;
    for (ControlPtr c : window->controls) {
        if (!turnable(c)) continue;
        const Rect& r = c->contrlRect;
        // The coordinates are named relative to the bar, along its length and across it, so one
        // loop serves both directions.
        const SmallInt along = sideways ? local.h : local.v;
        const SmallInt across = sideways ? local.v : local.h;
        // The pointer has to be level with the bar, between its two ends; a bar beside another
        // pane does not count.
        if (along < (sideways ? r.left : r.top) || along >= (sideways ? r.right : r.bottom)) continue;
        // A bar the pointer has already passed is left out, since a bar stands at the right or
        // bottom edge of what it scrolls.
        if (across >= (sideways ? r.bottom : r.right)) continue;
        // Zero when the pointer is on the bar itself. With the pointer at 50, a bar at 200 has
        // distance 150 and wins over one at 400 with 350; on a tie the older bar is kept.
        const int distance = std::max(0, (sideways ? r.top : r.left) - across);
        if (!best || distance < bestDistance) {
            best = HandleOf(c);
            bestDistance = distance;
        }
    }
    return best;
}

void SetDefaultButtonOutline(ControlHandle control, bool on) {
    ControlPtr c = P(control);
    if (!c || c->defaultOutline == on) return;
    c->defaultOutline = on;
    // The ring lies outside the button's own rectangle, so redrawing the button would not remove
    // it. The wider area is erased and invalidated instead, and the button comes back with the
    // next update.
    if (!on && c->contrlVis) {
        EraseArea(c, c->contrlRect);
        return;
    }
    Redraw(c);
}

}  // namespace platform
