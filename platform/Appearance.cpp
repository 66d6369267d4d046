#include "platform/Appearance.h"

#include <algorithm>
#include <map>

#include "platform/Fonts.h"
#include "platform/TextEdit.h"

namespace {

constexpr RGBColor kBlackRGB{0, 0, 0};
constexpr RGBColor kWhiteRGB{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kDialogGray{0xEEEE, 0xEEEE, 0xEEEE};
constexpr RGBColor kLineGray{0x8888, 0x8888, 0x8888};
constexpr RGBColor kLightGray{0xCCCC, 0xCCCC, 0xCCCC};
constexpr RGBColor kDarkGray{0x5555, 0x5555, 0x5555};
constexpr Pattern kWhitePattern{{0, 0, 0, 0, 0, 0, 0, 0}};

std::map<WindowPtr, ThemeBrush>& WindowBrushes() {
    static std::map<WindowPtr, ThemeBrush> m;
    return m;
}

bool Active(ThemeDrawState s) {
    return s == kThemeStateActive || s == kThemeStatePressed || s == kThemeStatePressedDown ||
           s == kThemeStateRollover;
}
bool Pressed(ThemeDrawState s) { return s == kThemeStatePressed || s == kThemeStatePressedDown; }

// Keeps the pen and the colours of the current port and puts them back.
struct DrawScope {
    PenState pen;
    RGBColor fg, bk;
    DrawScope() {
        GetPenState(&pen);
        GetForeColor(&fg);
        GetBackColor(&bk);
        PenNormal();
    }
    ~DrawScope() {
        SetPenState(&pen);
        RGBForeColor(&fg);
        RGBBackColor(&bk);
    }
    DrawScope(const DrawScope&) = delete;
    DrawScope& operator=(const DrawScope&) = delete;
};

// Keeps the current port's text settings and puts them back.
struct TextScope {
    GrafPtr port;
    SmallInt font, size, mode;
    Style face;
    TextScope() : port(GetQDGlobalsThePort()) {
        font = port->txFont;
        size = port->txSize;
        mode = port->txMode;
        face = port->txFace;
    }
    ~TextScope() {
        TextFont(font);
        TextSize(size);
        TextFace(face);
        TextMode(mode);
    }
    TextScope(const TextScope&) = delete;
    TextScope& operator=(const TextScope&) = delete;
};

void Frame(const Rect& r, const RGBColor& c) {
    RGBForeColor(&c);
    FrameRect(&r);
}

void HLine(SmallInt left, SmallInt right, SmallInt v, const RGBColor& c) {
    RGBForeColor(&c);
    MoveTo(left, v);
    LineTo(right, v);
}

void VLine(SmallInt h, SmallInt top, SmallInt bottom, const RGBColor& c) {
    RGBForeColor(&c);
    MoveTo(h, top);
    LineTo(h, bottom);
}

Rect Outset(const Rect& r, SmallInt by) {
    return Rect{SmallInt(r.top - by), SmallInt(r.left - by), SmallInt(r.bottom + by), SmallInt(r.right + by)};
}

// An engraved frame: a gray frame with a white line inside it below and to the right.
void Engraved(const Rect& r, const RGBColor& dark) {
    if (EmptyRect(&r)) return;
    Rect outer{r.top, r.left, SmallInt(r.bottom - 1), SmallInt(r.right - 1)};
    Frame(outer, dark);
    Rect inner{SmallInt(r.top + 1), SmallInt(r.left + 1), r.bottom, r.right};
    Frame(inner, kWhiteRGB);
    Frame(outer, dark);  // over the white where the two meet
}

// The lines a theme text box shows, as [start, end) of the text.
std::vector<platform::TextLine> LinesOf(std::string_view s, bool wrap, SmallInt width) {
    if (wrap) return platform::WrapText(s, std::max<SmallInt>(width, 1));
    std::vector<platform::TextLine> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == '\r') {
            lines.push_back({start, i});
            start = i + 1;
        }
    }
    return lines;
}

std::string_view LineText(std::string_view s, const platform::TextLine& l) {
    std::string_view line = s.substr(l.start, l.end - l.start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    return line;
}

// direction: kThemeDisclosureRight, ...Down, ...Left, or kPointUp.
constexpr int kPointUp = 3;
void Triangle(const Rect& r, int direction, const RGBColor& c) {
    const SmallInt w = SmallInt(r.right - r.left), h = SmallInt(r.bottom - r.top);
    const SmallInt side = SmallInt(std::max(4, std::min<int>(w, h) - 4));
    const SmallInt cx = SmallInt(r.left + w / 2), cy = SmallInt(r.top + h / 2);
    const SmallInt half = SmallInt(side / 2);
    RGBForeColor(&c);
    PolyHandle p = OpenPoly();
    switch (direction) {
    case kThemeDisclosureDown:
        MoveTo(SmallInt(cx - half), SmallInt(cy - half / 2));
        LineTo(SmallInt(cx + half), SmallInt(cy - half / 2));
        LineTo(cx, SmallInt(cy + half / 2 + 1));
        LineTo(SmallInt(cx - half), SmallInt(cy - half / 2));
        break;
    case kPointUp:
        MoveTo(SmallInt(cx - half), SmallInt(cy + half / 2));
        LineTo(SmallInt(cx + half), SmallInt(cy + half / 2));
        LineTo(cx, SmallInt(cy - half / 2 - 1));
        LineTo(SmallInt(cx - half), SmallInt(cy + half / 2));
        break;
    case kThemeDisclosureLeft:
        MoveTo(SmallInt(cx + half / 2), SmallInt(cy - half));
        LineTo(SmallInt(cx + half / 2), SmallInt(cy + half));
        LineTo(SmallInt(cx - half / 2 - 1), cy);
        LineTo(SmallInt(cx + half / 2), SmallInt(cy - half));
        break;
    default:
        MoveTo(SmallInt(cx - half / 2), SmallInt(cy - half));
        LineTo(SmallInt(cx - half / 2), SmallInt(cy + half));
        LineTo(SmallInt(cx + half / 2 + 1), cy);
        LineTo(SmallInt(cx - half / 2), SmallInt(cy - half));
        break;
    }
    ClosePoly();
    PaintPoly(p);
    KillPoly(p);
}

}  // namespace

struct ThemeDrawingStateRecord {
    PenState pen;
    PixPat pnPixPat;
    SmallInt txFont, txSize, txMode;
    Style txFace;
    RGBColor fg, bk;
    Pattern bkPat;
    PixPat bkPixPat;
};

namespace platform {

ThemeFontSpec ThemeFontOf(ThemeFontID id) {
    switch (id) {
    case kThemeSystemFont:
    case kThemeMenuTitleFont:
    case kThemeMenuItemFont:
    case kThemeMenuItemMarkFont:
    case kThemeMenuItemCmdKeyFont:
    case kThemePushButtonFont:
    case kThemeAlertHeaderFont: return {systemFont, 12, normal};
    case kThemeEmphasizedSystemFont:
    case kThemeWindowTitleFont: return {systemFont, 12, bold};
    case kThemeSmallEmphasizedSystemFont: return {kFontIDGeneva, 10, bold};
    case kThemeApplicationFont: return {applFont, 12, normal};
    case kThemeMiniSystemFont: return {kFontIDGeneva, 9, normal};
    case kThemeCurrentPortFont: {
        GrafPtr p = GetQDGlobalsThePort();
        return {p->txFont, p->txSize, p->txFace};
    }
    case kThemeSmallSystemFont:
    case kThemeViewsFont:
    case kThemeLabelFont:
    case kThemeUtilityWindowTitleFont:
    default: return {kFontIDGeneva, 10, normal};
    }
}

ThemeBrush ThemeWindowBrush(WindowPtr window) {
    auto it = WindowBrushes().find(window);
    return it == WindowBrushes().end() ? ThemeBrush(0) : it->second;
}

void ResetAppearanceForTesting() { WindowBrushes().clear(); }

OSStatus ThemeTextDimensionsBytes(std::string_view s, ThemeFontID inFontID, bool inWrapToWidth, Point* ioBounds,
                                  SmallInt* outBaseline) {
    const ThemeFontSpec f = ThemeFontOf(inFontID);
    const FontInfo fi = FontInfoIn(f.font, f.size, f.face);
    const SmallInt lh = SmallInt(fi.ascent + fi.descent + fi.leading);
    TextScope ts;
    TextFont(f.font);
    TextSize(f.size);
    TextFace(f.face);
    const SmallInt width = ioBounds ? ioBounds->h : 0;
    const auto lines = LinesOf(s, inWrapToWidth && width > 0, width);
    long widest = 0;
    for (const auto& l : lines) widest = std::max<long>(widest, TextWidthIn(f.font, f.size, f.face, LineText(s, l)));
    if (ioBounds) {
        ioBounds->h = SmallInt(std::min<long>(widest, 32767));
        ioBounds->v = SmallInt(std::min<long>(long(lines.size()) * lh, 32767));
    }
    if (outBaseline) *outBaseline = SmallInt(-fi.ascent);
    return noErr;
}

OSStatus DrawThemeTextBoxBytes(std::string_view s, ThemeFontID inFontID, ThemeDrawState inState, bool inWrapToWidth,
                               const Rect* box, SmallInt inJust) {
    if (!box) return paramErr;
    const ThemeFontSpec f = ThemeFontOf(inFontID);
    TextScope ts;
    DrawScope ds;
    TextFont(f.font);
    TextSize(f.size);
    TextFace(f.face);
    TextMode(srcOr);
    const FontInfo fi = FontInfoIn(f.font, f.size, f.face);
    const SmallInt lh = SmallInt(fi.ascent + fi.descent + fi.leading);
    const RGBColor ink = Active(inState) ? kBlackRGB : kLineGray;
    RGBForeColor(&ink);
    RgnHandle saved = NewRgn();
    GetClip(saved);
    RgnHandle boxRgn = NewRgn();
    RectRgn(boxRgn, box);
    SectRgn(saved, boxRgn, boxRgn);
    SetClip(boxRgn);
    const SmallInt width = SmallInt(box->right - box->left);
    const auto lines = LinesOf(s, inWrapToWidth, width);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const SmallInt top = SmallInt(box->top + SmallInt(i) * lh);
        if (top >= box->bottom) break;
        const std::string_view line = LineText(s, lines[i]);
        const SmallInt w = SmallInt(TextWidthIn(f.font, f.size, f.face, line));
        SmallInt h = box->left;
        if (inJust == teCenter) h = SmallInt(box->left + (width - w) / 2);
        if (inJust == teFlushRight) h = SmallInt(box->right - w);
        MoveTo(h, SmallInt(top + fi.ascent));
        DrawMacRoman(line);
    }
    SetClip(saved);
    DisposeRgn(saved);
    DisposeRgn(boxRgn);
    return noErr;
}

}  // namespace platform

OSStatus GetThemeFont(ThemeFontID inFontID, ScriptCode, Str255* outFontName, SmallInt* outFontSize, Style* outStyle) {
    const platform::ThemeFontSpec f = platform::ThemeFontOf(inFontID);
    if (outFontName) GetFontName(f.font, *outFontName);
    if (outFontSize) *outFontSize = f.size;
    if (outStyle) *outStyle = f.face;
    return noErr;
}

OSStatus GetThemeFont(ThemeFontID inFontID, ScriptCode inScript, Str255& outFontName, SmallInt* outFontSize,
                      Style* outStyle) {
    return GetThemeFont(inFontID, inScript, &outFontName, outFontSize, outStyle);
}

OSStatus UseThemeFont(ThemeFontID inFontID, ScriptCode) {
    const platform::ThemeFontSpec f = platform::ThemeFontOf(inFontID);
    TextFont(f.font);
    TextSize(f.size);
    TextFace(f.face);
    return noErr;
}

OSStatus GetThemeBrushAsColor(ThemeBrush inBrush, SmallInt, bool, RGBColor* outColor) {
    RGBColor c;
    switch (inBrush) {
    case kThemeBrushBlack: c = kBlackRGB; break;
    case kThemeBrushWhite:
    case kThemeBrushDocumentWindowBackground:
    case kThemeBrushFinderWindowBackground:
    case kThemeBrushListViewBackground:
    case kThemeBrushIconLabelBackground: c = kWhiteRGB; break;
    case kThemeBrushPrimaryHighlightColor:
    case kThemeBrushDragHilite: LMGetHiliteRGB(&c); break;
    case kThemeBrushDialogBackgroundActive:
    case kThemeBrushDialogBackgroundInactive:
    case kThemeBrushAlertBackgroundActive:
    case kThemeBrushAlertBackgroundInactive:
    case kThemeBrushModelessDialogBackgroundActive:
    case kThemeBrushModelessDialogBackgroundInactive:
    case kThemeBrushUtilityWindowBackgroundActive:
    case kThemeBrushUtilityWindowBackgroundInactive:
    case kThemeBrushListViewSortColumnBackground: c = kDialogGray; break;
    case kThemeBrushListViewSeparator:
    case kThemeBrushChasingArrows: c = kLineGray; break;
    default: return themeInvalidBrushErr;
    }
    if (outColor) *outColor = c;
    return noErr;
}

OSStatus GetThemeTextColor(ThemeTextColor inColor, SmallInt, bool, RGBColor* outColor) {
    RGBColor c;
    switch (inColor) {
    case kThemeTextColorWhite: c = kWhiteRGB; break;
    case kThemeTextColorBlack:
    case kThemeTextColorDialogActive:
    case kThemeTextColorAlertActive:
    case kThemeTextColorModelessDialogActive:
    case kThemeTextColorWindowHeaderActive:
    case kThemeTextColorPlacardActive:
    case kThemeTextColorPushButtonActive:
    case kThemeTextColorListView:
    case kThemeTextColorDocumentWindowTitleActive: c = kBlackRGB; break;
    case kThemeTextColorDialogInactive:
    case kThemeTextColorAlertInactive:
    case kThemeTextColorModelessDialogInactive:
    case kThemeTextColorWindowHeaderInactive:
    case kThemeTextColorPlacardInactive:
    case kThemeTextColorPushButtonInactive:
    case kThemeTextColorDocumentWindowTitleInactive: c = kLineGray; break;
    default: return themeBadTextColorErr;
    }
    if (outColor) *outColor = c;
    return noErr;
}

OSStatus SetThemeBackground(ThemeBrush inBrush, SmallInt inDepth, bool inIsColorDevice) {
    RGBColor c;
    const OSStatus err = GetThemeBrushAsColor(inBrush, inDepth, inIsColorDevice, &c);
    if (err != noErr) return err;
    BackPat(&kWhitePattern);
    RGBBackColor(&c);
    return noErr;
}

OSStatus SetThemePen(ThemeBrush inBrush, SmallInt inDepth, bool inIsColorDevice) {
    RGBColor c;
    const OSStatus err = GetThemeBrushAsColor(inBrush, inDepth, inIsColorDevice, &c);
    if (err != noErr) return err;
    RGBForeColor(&c);
    return noErr;
}

OSStatus SetThemeTextColor(ThemeTextColor inColor, SmallInt inDepth, bool inIsColorDevice) {
    RGBColor c;
    const OSStatus err = GetThemeTextColor(inColor, inDepth, inIsColorDevice, &c);
    if (err != noErr) return err;
    RGBForeColor(&c);
    return noErr;
}

OSStatus SetThemeWindowBackground(WindowPtr inWindow, ThemeBrush inBrush, bool inUpdate) {
    if (!inWindow) return paramErr;
    RGBColor c;
    const OSStatus err = GetThemeBrushAsColor(inBrush, 32, true, &c);
    if (err != noErr) return err;
    WindowBrushes()[inWindow] = inBrush;
    GrafPtr save;
    GetPort(&save);
    SetPort(inWindow);
    BackPat(&kWhitePattern);
    RGBBackColor(&c);
    if (inUpdate) {
        Rect r;
        GetWindowPortBounds(inWindow, &r);
        InvalWindowRect(inWindow, &r);
    }
    SetPort(save);
    return noErr;
}

OSStatus GetThemeMetric(ThemeMetric inMetric, LongInt* outMetric) {
    LongInt v = 0;
    switch (inMetric) {
    case kThemeMetricScrollBarWidth: v = 16; break;
    case kThemeMetricSmallScrollBarWidth: v = 11; break;
    case kThemeMetricCheckBoxHeight:
    case kThemeMetricRadioButtonHeight: v = 16; break;
    case kThemeMetricEditTextWhitespace: v = 3; break;
    case kThemeMetricEditTextFrameOutset:
    case kThemeMetricListBoxFrameOutset:
    case kThemeMetricFocusRectOutset: v = 1; break;
    case kThemeMetricImageWellThickness: v = 2; break;
    case kThemeMetricScrollBarOverlap: v = 1; break;
    case kThemeMetricLargeTabHeight: v = 23; break;
    case kThemeMetricSmallTabHeight: v = 17; break;
    case kThemeMetricDisclosureButtonHeight: v = 21; break;
    case kThemeMetricRoundButtonSize: v = 20; break;
    case kThemeMetricPushButtonHeight: v = 20; break;
    case kThemeMetricListHeaderHeight: v = 18; break;
    case kThemeMetricDisclosureTriangleHeight:
    case kThemeMetricDisclosureTriangleWidth: v = 12; break;
    case kThemeMetricSeparatorSize: v = 2; break;
    default: return paramErr;
    }
    if (outMetric) *outMetric = v;
    return noErr;
}

OSStatus GetThemeDrawingState(ThemeDrawingState* outState) {
    if (!outState) return paramErr;
    GrafPtr p = GetQDGlobalsThePort();
    auto* s = new ThemeDrawingStateRecord;
    GetPenState(&s->pen);
    s->pnPixPat = p->pnPixPat;
    s->txFont = p->txFont;
    s->txSize = p->txSize;
    s->txMode = p->txMode;
    s->txFace = p->txFace;
    s->fg = p->rgbFgColor;
    s->bk = p->rgbBkColor;
    s->bkPat = p->bkPat;
    s->bkPixPat = p->bkPixPat;
    *outState = s;
    return noErr;
}

OSStatus SetThemeDrawingState(ThemeDrawingState inState, bool inDisposeNow) {
    if (!inState) return paramErr;
    GrafPtr p = GetQDGlobalsThePort();
    SetPenState(&inState->pen);
    p->pnPixPat = inState->pnPixPat;
    TextFont(inState->txFont);
    TextSize(inState->txSize);
    TextMode(inState->txMode);
    TextFace(inState->txFace);
    RGBForeColor(&inState->fg);
    RGBBackColor(&inState->bk);
    BackPat(&inState->bkPat);
    p->bkPixPat = inState->bkPixPat;
    if (inDisposeNow) delete inState;
    return noErr;
}

OSStatus DisposeThemeDrawingState(ThemeDrawingState inState) {
    delete inState;
    return noErr;
}

OSStatus NormalizeThemeDrawingState() {
    PenNormal();
    RGBForeColor(&kBlackRGB);
    RGBBackColor(&kWhiteRGB);
    BackPat(&kWhitePattern);
    GetQDGlobalsThePort()->bkPixPat.patType = 0;
    return noErr;
}

OSStatus DrawThemeEditTextFrame(const Rect* inRect, ThemeDrawState inState) {
    if (!inRect) return paramErr;
    DrawScope ds;
    Frame(Outset(*inRect, 1), Active(inState) ? kDarkGray : kLineGray);
    return noErr;
}

OSStatus DrawThemeListBoxFrame(const Rect* inRect, ThemeDrawState inState) {
    if (!inRect) return paramErr;
    DrawScope ds;
    Frame(Outset(*inRect, 1), Active(inState) ? kDarkGray : kLineGray);
    return noErr;
}

OSStatus DrawThemeFocusRect(const Rect* inRect, bool inHasFocus) {
    if (!inRect) return paramErr;
    DrawScope ds;
    const Rect r = Outset(*inRect, 2);
    PenSize(2, 2);
    if (inHasFocus) {
        RGBColor highlight;
        LMGetHiliteRGB(&highlight);
        Frame(r, highlight);
    } else {
        // Taking the focus away: the ring is erased.
        PenMode(patCopy);
        RGBColor bk;
        GetBackColor(&bk);
        Frame(r, bk);
    }
    return noErr;
}

OSStatus DrawThemePrimaryGroup(const Rect* inRect, ThemeDrawState inState) {
    if (!inRect) return paramErr;
    DrawScope ds;
    Engraved(*inRect, Active(inState) ? kLineGray : kLightGray);
    return noErr;
}

OSStatus DrawThemeSecondaryGroup(const Rect* inRect, ThemeDrawState inState) {
    if (!inRect) return paramErr;
    DrawScope ds;
    Engraved(*inRect, kLightGray);
    (void)inState;
    return noErr;
}

OSStatus DrawThemeGenericWell(const Rect* inRect, ThemeDrawState inState, bool inFillCenter) {
    if (!inRect) return paramErr;
    DrawScope ds;
    if (inFillCenter) {
        Rect in = *inRect;
        InsetRect(&in, 2, 2);
        RGBForeColor(&kWhiteRGB);
        PaintRect(&in);
    }
    Frame(*inRect, Active(inState) ? kLineGray : kLightGray);
    Rect inner = *inRect;
    InsetRect(&inner, 1, 1);
    Frame(inner, kWhiteRGB);
    return noErr;
}

OSStatus DrawThemePlacard(const Rect* inRect, ThemeDrawState inState) {
    if (!inRect) return paramErr;
    DrawScope ds;
    Rect in = *inRect;
    InsetRect(&in, 1, 1);
    RGBForeColor(Pressed(inState) ? &kLightGray : &kDialogGray);
    PaintRect(&in);
    Frame(*inRect, Active(inState) ? kLineGray : kLightGray);
    return noErr;
}

OSStatus DrawThemeWindowHeader(const Rect* inRect, ThemeDrawState inState) {
    if (!inRect) return paramErr;
    DrawScope ds;
    RGBForeColor(&kDialogGray);
    PaintRect(inRect);
    HLine(inRect->left, SmallInt(inRect->right - 1), SmallInt(inRect->bottom - 1),
          Active(inState) ? kLineGray : kLightGray);
    return noErr;
}

OSStatus DrawThemeSeparator(const Rect* inBounds, ThemeDrawState inState) {
    if (!inBounds) return paramErr;
    DrawScope ds;
    const RGBColor dark = Active(inState) ? kLineGray : kLightGray;
    const Rect& r = *inBounds;
    if (r.right - r.left >= r.bottom - r.top) {
        const SmallInt v = SmallInt(r.top + (r.bottom - r.top) / 2 - ((r.bottom - r.top) >= 2 ? 1 : 0));
        HLine(r.left, SmallInt(r.right - 1), v, dark);
        HLine(r.left, SmallInt(r.right - 1), SmallInt(v + 1), kWhiteRGB);
    } else {
        const SmallInt h = SmallInt(r.left + (r.right - r.left) / 2 - ((r.right - r.left) >= 2 ? 1 : 0));
        VLine(h, r.top, SmallInt(r.bottom - 1), dark);
        VLine(SmallInt(h + 1), r.top, SmallInt(r.bottom - 1), kWhiteRGB);
    }
    return noErr;
}

OSStatus DrawThemeButton(const Rect* inBounds, ThemeButtonKind inKind, const ThemeButtonDrawInfo* inNewInfo,
                         const ThemeButtonDrawInfo*, ThemeEraseUPP inEraseProc, ThemeButtonDrawUPP inLabelProc,
                         uint32_t inUserData) {
    if (!inBounds || !inNewInfo) return paramErr;
    const ThemeButtonDrawInfo& info = *inNewInfo;
    const Rect r = *inBounds;
    const bool indicatorOnly = (info.adornment & kThemeAdornmentDrawIndicatorOnly) != 0;
    {
        DrawScope ds;
        const RGBColor ink = Active(info.state) ? kBlackRGB : kLineGray;
        if (!indicatorOnly) {
            if (inEraseProc)
                inEraseProc(&r, inUserData, 32, true);
            else if (inKind != kThemeDisclosureButton && inKind != kThemeCheckBox && inKind != kThemeRadioButton)
                EraseRect(&r);
        }
        switch (inKind) {
        case kThemeDisclosureButton:
        case kThemeArrowButton: Triangle(r, info.value, ink); break;
        case kThemeCheckBox:
        case kThemeRadioButton: {
            const SmallInt side = SmallInt(std::min<int>(12, std::min(r.right - r.left, r.bottom - r.top)));
            Rect box{SmallInt(r.top + (r.bottom - r.top - side) / 2), r.left, 0, SmallInt(r.left + side)};
            box.bottom = SmallInt(box.top + side);
            RGBForeColor(&kWhiteRGB);
            if (inKind == kThemeCheckBox) PaintRect(&box); else PaintOval(&box);
            RGBForeColor(&ink);
            if (inKind == kThemeCheckBox) FrameRect(&box); else FrameOval(&box);
            if (info.value == kThemeButtonOn) {
                if (inKind == kThemeCheckBox) {
                    MoveTo(SmallInt(box.left + 2), SmallInt(box.top + 2));
                    LineTo(SmallInt(box.right - 3), SmallInt(box.bottom - 3));
                    MoveTo(SmallInt(box.right - 3), SmallInt(box.top + 2));
                    LineTo(SmallInt(box.left + 2), SmallInt(box.bottom - 3));
                } else {
                    Rect dot = box;
                    InsetRect(&dot, 3, 3);
                    PaintOval(&dot);
                }
            } else if (info.value == kThemeButtonMixed) {
                MoveTo(SmallInt(box.left + 2), SmallInt(box.top + side / 2));
                LineTo(SmallInt(box.right - 3), SmallInt(box.top + side / 2));
            }
            break;
        }
        case kThemeListHeaderButton: {
            const bool on = info.value == kThemeButtonOn;
            RGBForeColor(Pressed(info.state) ? &kLightGray : (on ? &kLightGray : &kDialogGray));
            PaintRect(&r);
            HLine(r.left, SmallInt(r.right - 1), SmallInt(r.bottom - 1), kLineGray);
            VLine(SmallInt(r.right - 1), r.top, SmallInt(r.bottom - 1), kLineGray);
            if (on) {
                // The sort direction at the right: down, or up with the sort-up adornment.
                Rect t{r.top, SmallInt(r.right - 16), r.bottom, SmallInt(r.right - 4)};
                const bool up = (info.adornment & kThemeAdornmentHeaderButtonSortUp) != 0;
                Triangle(t, up ? kPointUp : int(kThemeDisclosureDown), ink);
            }
            break;
        }
        default: {
            // Push, bevel, pop-up and the other boxes.
            Rect in = r;
            InsetRect(&in, 1, 1);
            const bool filled = Pressed(info.state) || info.value == kThemeButtonOn;
            RGBForeColor(filled ? &kLightGray : &kWhiteRGB);
            PaintRect(&in);
            RGBForeColor(&ink);
            if (inKind == kThemePushButton || inKind == kThemeRoundButton)
                FrameRoundRect(&r, 8, 8);
            else
                FrameRect(&r);
            if (info.adornment & kThemeAdornmentDefault) {
                Rect d = Outset(r, 3);
                PenSize(2, 2);
                FrameRoundRect(&d, 12, 12);
                PenSize(1, 1);
            }
            if (inKind == kThemePopupButton) {
                Rect t{r.top, SmallInt(r.right - 16), r.bottom, SmallInt(r.right - 4)};
                Triangle(t, kThemeDisclosureDown, ink);
            }
            break;
        }
        }
    }
    if (inLabelProc && !indicatorOnly) inLabelProc(&r, inKind, &info, inUserData, 32, true);
    return noErr;
}

OSStatus DrawThemeTextBox(const Str255& inString, ThemeFontID inFontID, ThemeDrawState inState, bool inWrapToWidth,
                          const Rect* inBoundingBox, SmallInt inJust, void*) {
    return platform::DrawThemeTextBoxBytes(inString.bytes(), inFontID, inState, inWrapToWidth, inBoundingBox, inJust);
}

OSStatus GetThemeTextDimensions(const Str255& inString, ThemeFontID inFontID, ThemeDrawState, bool inWrapToWidth,
                                Point* ioBounds, SmallInt* outBaseline) {
    return platform::ThemeTextDimensionsBytes(inString.bytes(), inFontID, inWrapToWidth, ioBounds, outBaseline);
}
