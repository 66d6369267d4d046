#include "platform/TextEdit.h"
#include "platform/TextUndo.h"
#include "platform/FieldLimits.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "platform/Dates.h"
#include "platform/Events.h"
#include "platform/Fonts.h"
#include "platform/Windows.h"
#include "platform/Memory.h"
#include "platform/Scrap.h"
#include "platform/Sound.h"

namespace {

constexpr long kMaxText = 32767;
constexpr ScrapFlavorType kStylFlavor = FourCC("styl");
constexpr std::size_t kScrapRunSize = 20;

std::string& TEScrap() {
    static std::string s;
    return s;
}
Handle& TEScrapH() {
    static Handle h = nullptr;
    return h;
}

bool Valid(TEHandle te) { return te && *te && (*te)->self == *te; }

// The active records, whose caret blinks on TEIdle.
// The limits of the records that have one (platform::TESetLimit).
struct Limit {
    SmallInt maxLength = 0;
    bool (*accepts)(uint8_t ch) = nullptr;
};
std::map<const TERec*, Limit>& Limits() {
    static std::map<const TERec*, Limit> limits;
    return limits;
}

std::set<TERec*>& ActiveRecords() {
    static std::set<TERec*> s;
    return s;
}

std::string Text(const TERec& r) {
    if (!r.hText || !*r.hText) return std::string();
    return std::string(*r.hText, std::size_t(std::min<long>(r.teLength, GetHandleSize(r.hText))));
}

void SetTextBytes(TERec& r, const std::string& s) {
    const std::string t = s.substr(0, std::size_t(kMaxText));
    SetHandleSize(r.hText, Size(t.size()));
    if (!t.empty()) std::memcpy(*r.hText, t.data(), t.size());
    r.teLength = SmallInt(t.size());
}

bool SameStyle(const TextStyle& a, const TextStyle& b) {
    return a.tsFont == b.tsFont && a.tsFace == b.tsFace && a.tsSize == b.tsSize && a.tsColor.red == b.tsColor.red &&
           a.tsColor.green == b.tsColor.green && a.tsColor.blue == b.tsColor.blue;
}

TextStyle PlainStyle(const TERec& r) {
    TextStyle s;
    s.tsFont = r.txFont;
    s.tsFace = r.txFace;
    s.tsSize = r.txSize;
    return s;
}

// The style of the character at offset (past the end: of the last one).
TextStyle StyleAt(const TERec& r, long offset) {
    if (!r.styled || r.runs.empty()) return PlainStyle(r);
    if (offset >= r.teLength) offset = std::max<long>(0, r.teLength - 1);
    const TEStyleRun* found = &r.runs.front();
    for (const TEStyleRun& run : r.runs) {
        if (run.startChar > offset) break;
        found = &run;
    }
    return found->style;
}

SmallInt CharW(const TextStyle& s, uint8_t c) { return platform::CharWidthIn(s.tsFont, s.tsSize, s.tsFace, c); }

// Width of [from, to) of the record's text.
long WidthOfRange(const TERec& r, const std::string& s, long from, long to) {
    long w = 0;
    if (!r.styled) {
        const std::string_view part = std::string_view(s).substr(std::size_t(from), std::size_t(std::max(0L, to - from)));
        return platform::TextWidthIn(r.txFont, r.txSize, r.txFace, part);
    }
    for (long i = from; i < to; ++i) w += CharW(StyleAt(r, i), uint8_t(s[std::size_t(i)]));
    return w;
}

// Breaks text into lines no wider than width; charWidth(i) is the width of character i.
template <typename CharWidth>
std::vector<platform::TextLine> WrapWith(std::string_view s, SmallInt width, CharWidth charWidth) {
    std::vector<platform::TextLine> lines;
    std::size_t start = 0;
    const std::size_t n = s.size();
    while (true) {
        std::size_t i = start;
        long w = 0;
        std::size_t lastSpace = std::string::npos;
        bool broke = false;
        while (i < n) {
            const uint8_t c = uint8_t(s[i]);
            if (c == '\r') {
                lines.push_back({start, i + 1});
                start = i + 1;
                broke = true;
                break;
            }
            const long cw = charWidth(i);
            if (width > 0 && w + cw > width && i > start && c != ' ') {
                std::size_t end = lastSpace != std::string::npos ? lastSpace + 1 : i;
                lines.push_back({start, end});
                start = end;
                broke = true;
                break;
            }
            if (c == ' ') lastSpace = i;
            w += cw;
            ++i;
        }
        if (!broke) {
            lines.push_back({start, n});
            break;
        }
        if (start >= n && n > 0 && s[n - 1] == '\r') {
            lines.push_back({n, n});
            break;
        }
        if (start >= n) break;
    }
    if (lines.empty()) lines.push_back({0, 0});
    return lines;
}

// The lines of a plain text (ends without the breaking return), for TETextBox and WrapText.
std::vector<platform::TextLine> Wrap(std::string_view s, SmallInt width, SmallInt font, SmallInt size, Style face) {
    auto lines =
        WrapWith(s, width, [&](std::size_t i) { return platform::CharWidthIn(font, size, face, uint8_t(s[i])); });
    for (auto& l : lines)
        if (l.end > l.start && s[l.end - 1] == '\r') --l.end;
    return lines;
}

FontInfo InfoOf(const TextStyle& st) { return platform::FontInfoIn(st.tsFont, st.tsSize, st.tsFace); }

// A one-line field: a plain record whose view is less than two lines high.
bool OneLine(const TERec& r) {
    return !r.styled && r.lineHeight > 0 && r.viewRect.bottom - r.viewRect.top < 2 * r.lineHeight;
}

// Line breaks, line heights and ascents of the record.
void Recalc(TERec& r) {
    const std::string s = Text(r);
    // A one-line field breaks its text only at carriage returns.
    const SmallInt width = OneLine(r) ? SmallInt(0) : SmallInt(r.destRect.right - r.destRect.left);
    std::vector<platform::TextLine> lines;
    if (r.styled)
        lines = WrapWith(s, width, [&](std::size_t i) { return CharW(StyleAt(r, long(i)), uint8_t(s[i])); });
    else
        lines = WrapWith(s, width, [&](std::size_t i) {
            return platform::CharWidthIn(r.txFont, r.txSize, r.txFace, uint8_t(s[i]));
        });
    r.lineStarts.clear();
    r.lineHeights.clear();
    r.lineAscents.clear();
    for (const auto& l : lines) {
        r.lineStarts.push_back(SmallInt(l.start));
        if (!r.styled) {
            r.lineHeights.push_back(r.lineHeight);
            r.lineAscents.push_back(r.fontAscent);
            continue;
        }
        // As high as the tallest style on the line.
        SmallInt ascent = 0, below = 0;
        auto take = [&](const TextStyle& st) {
            const FontInfo fi = InfoOf(st);
            ascent = std::max(ascent, fi.ascent);
            below = std::max<SmallInt>(below, SmallInt(fi.descent + fi.leading));
        };
        take(StyleAt(r, long(l.start)));
        for (const TEStyleRun& run : r.runs)
            if (run.startChar > SmallInt(l.start) && std::size_t(run.startChar) < l.end) take(run.style);
        r.lineHeights.push_back(SmallInt(ascent + below));
        r.lineAscents.push_back(ascent);
    }
    r.nLines = SmallInt(lines.size());
    r.lineStarts.push_back(r.teLength);
}

SmallInt LineOf(const TERec& r, SmallInt offset) {
    SmallInt line = 0;
    for (SmallInt i = 0; i < r.nLines; ++i)
        if (r.lineStarts[std::size_t(i)] <= offset) line = i;
    return line;
}

// The end of a line's characters, without its breaking return.
SmallInt LineEnd(const TERec& r, const std::string& s, SmallInt line) {
    SmallInt end = r.lineStarts[std::size_t(line + 1)];
    if (end > r.lineStarts[std::size_t(line)] && end <= SmallInt(s.size()) && s[std::size_t(end - 1)] == '\r') --end;
    return end;
}

SmallInt LineTop(const TERec& r, SmallInt line) {
    long v = r.destRect.top;
    for (SmallInt i = 0; i < line && i < r.nLines; ++i) v += r.lineHeights[std::size_t(i)];
    return SmallInt(std::clamp(v, -32767L, 32767L));
}

long TextHeight(const TERec& r) {
    long h = 0;
    for (SmallInt i = 0; i < r.nLines; ++i) h += r.lineHeights[std::size_t(i)];
    return h;
}

SmallInt LineLeft(const TERec& r, const std::string& s, SmallInt line) {
    const SmallInt start = r.lineStarts[std::size_t(line)];
    SmallInt end = LineEnd(r, s, line);
    if (r.just == teCenter || r.just == teFlushRight) {
        // Spaces at the end of a wrapped line hang outside the margin.
        while (end > start && s[std::size_t(end - 1)] == ' ') --end;
    }
    const long w = WidthOfRange(r, s, start, end);
    const long room = r.destRect.right - r.destRect.left;
    // A one-line text wider than its field starts at the field's left edge
    // and scrolls from there.
    if (OneLine(r) && w > room) return r.destRect.left;
    switch (r.just) {
    case teCenter: return SmallInt(r.destRect.left + (room - w) / 2);
    case teFlushRight: return SmallInt(r.destRect.right - w);
    default: return r.destRect.left;
    }
}

// ---------------------------------------------------------------------------
// Style runs
// ---------------------------------------------------------------------------

// Merges neighbours of one style, drops runs past the end, keeps one run at 0.
void Normalize(TERec& r) {
    if (!r.styled) return;
    std::vector<TEStyleRun> out;
    for (TEStyleRun x : r.runs) {
        x.startChar = SmallInt(std::clamp<long>(x.startChar, 0, r.teLength));
        if (r.teLength > 0 && x.startChar >= r.teLength && !out.empty()) continue;
        if (!out.empty() && out.back().startChar >= x.startChar) {
            if (r.teLength == 0) continue;  // an empty text keeps its first style
            out.pop_back();
        }
        if (!out.empty() && SameStyle(out.back().style, x.style)) continue;
        out.push_back(x);
    }
    if (out.empty()) out.push_back(TEStyleRun{0, PlainStyle(r)});
    out.front().startChar = 0;
    r.runs = std::move(out);
}

// Splits the runs so that one begins at offset.
void SplitAt(TERec& r, long offset) {
    if (offset <= 0 || offset >= r.teLength) return;
    auto it = std::find_if(r.runs.begin(), r.runs.end(), [&](const TEStyleRun& x) { return x.startChar >= offset; });
    if (it != r.runs.end() && it->startChar == offset) return;
    const TextStyle st = StyleAt(r, offset);
    r.runs.insert(it, TEStyleRun{SmallInt(offset), st});
}

// Changes the style of [from, to) through f.
template <typename F>
void Restyle(TERec& r, long from, long to, F f) {
    if (!r.styled || from >= to) return;
    SplitAt(r, from);
    SplitAt(r, to);
    for (TEStyleRun& run : r.runs)
        if (run.startChar >= from && run.startChar < to) f(run.style);
    Normalize(r);
}

// Shifts the runs for n characters inserted at offset; the new characters take style st.
void RunsInserted(TERec& r, long at, long n, const TextStyle& st) {
    if (!r.styled || n <= 0) return;
    for (TEStyleRun& run : r.runs)
        if (run.startChar > at || (run.startChar == at && at > 0)) run.startChar = SmallInt(run.startChar + n);
    // The runs stand for the longer text now.
    Restyle(r, at, at + n, [&](TextStyle& s) { s = st; });
}

// Shifts the runs for [a, b) deleted (teLength is still the old length).
void RunsDeleted(TERec& r, long a, long b) {
    if (!r.styled || b <= a) return;
    if (a <= 0 && b >= r.teLength) {
        // All of the text goes: the style of its first character stays.
        r.runs = {TEStyleRun{0, StyleAt(r, 0)}};
        return;
    }
    for (TEStyleRun& run : r.runs) {
        if (run.startChar >= b)
            run.startChar = SmallInt(run.startChar - (b - a));
        else if (run.startChar > a)
            run.startChar = SmallInt(a);
    }
    // Of the runs that now begin at a, the last one is the style of the
    // character that follows the deletion.
    std::vector<TEStyleRun> out;
    for (const TEStyleRun& run : r.runs) {
        if (!out.empty() && out.back().startChar == run.startChar) out.pop_back();
        out.push_back(run);
    }
    r.runs = std::move(out);
}

// The style new text at the selection takes.
TextStyle InsertionStyle(const TERec& r) {
    if (r.nullStyleSet) return r.nullStyle;
    const SmallInt a = std::min(r.selStart, r.selEnd), b = std::max(r.selStart, r.selEnd);
    if (a != b) return StyleAt(r, a);
    return StyleAt(r, a > 0 ? a - 1 : 0);
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

struct PortScope {
    GrafPtr save;
    SmallInt font, size;
    Style face;
    SmallInt mode;
    RGBColor fore;
    RgnHandle clip;
    explicit PortScope(const TERec& r) {
        GetPort(&save);
        if (r.inPort) SetPort(r.inPort);
        GrafPtr p = GetQDGlobalsThePort();
        font = p->txFont;
        size = p->txSize;
        face = p->txFace;
        mode = p->txMode;
        GetForeColor(&fore);
        clip = NewRgn();
        GetClip(clip);
        TextFont(r.txFont);
        TextSize(r.txSize);
        TextFace(r.txFace);
        TextMode(srcOr);
    }
    ~PortScope() {
        SetClip(clip);
        DisposeRgn(clip);
        TextFont(font);
        TextSize(size);
        TextFace(face);
        TextMode(mode);
        RGBForeColor(&fore);
        SetPort(save);
    }
    PortScope(const PortScope&) = delete;
    PortScope& operator=(const PortScope&) = delete;
};

void DrawLineText(const TERec& r, const std::string& s, SmallInt line, SmallInt baseline) {
    const SmallInt start = r.lineStarts[std::size_t(line)];
    const SmallInt end = LineEnd(r, s, line);
    MoveTo(LineLeft(r, s, line), baseline);
    if (!r.styled) {
        platform::DrawMacRoman(std::string_view(s).substr(std::size_t(start), std::size_t(end - start)));
        return;
    }
    SmallInt at = start;
    while (at < end) {
        const TextStyle st = StyleAt(r, at);
        SmallInt next = end;
        for (const TEStyleRun& run : r.runs)
            if (run.startChar > at && run.startChar < next) next = run.startChar;
        TextFont(st.tsFont);
        TextSize(st.tsSize);
        TextFace(st.tsFace);
        RGBForeColor(&st.tsColor);
        platform::DrawMacRoman(std::string_view(s).substr(std::size_t(at), std::size_t(next - at)));
        at = next;
    }
    const RGBColor black{0, 0, 0};
    RGBForeColor(&black);
}

// Draws the record; update: its owner draws it, in the port's foreground
// colour, which a plain record keeps for what TextEdit redraws by itself.
void Draw(TERec& r, const Rect* limit, bool update = false) {
    PortScope scope(r);
    if (!r.styled) {
        if (update) r.txColor = scope.fore;
        RGBForeColor(&r.txColor);
    }
    Rect area = r.viewRect;
    if (limit && !SectRect(&area, limit, &area)) return;
    RgnHandle clip = NewRgn();
    RectRgn(clip, &area);
    SectRgn(scope.clip, clip, clip);
    SetClip(clip);
    DisposeRgn(clip);
    EraseRect(&area);
    const std::string s = Text(r);
    SmallInt top = r.destRect.top;
    for (SmallInt i = 0; i < r.nLines; ++i) {
        const SmallInt h = r.lineHeights[std::size_t(i)];
        if (top + h > area.top && top < area.bottom)
            DrawLineText(r, s, i, SmallInt(top + r.lineAscents[std::size_t(i)]));
        top = SmallInt(top + h);
        if (top >= area.bottom) break;
    }
    if (!r.active) return;
    if (r.selStart != r.selEnd) {
        // The selection, line by line, on the system's highlight colour.
        const SmallInt a = std::min(r.selStart, r.selEnd), b = std::max(r.selStart, r.selEnd);
        for (SmallInt i = LineOf(r, a); i <= LineOf(r, b) && i < r.nLines; ++i) {
            const SmallInt ls = r.lineStarts[std::size_t(i)], le = LineEnd(r, s, i);
            const SmallInt from = std::max(a, ls), to = std::min(b, le);
            const SmallInt left = LineLeft(r, s, i);
            const SmallInt lt = LineTop(r, i);
            Rect hi{lt, SmallInt(left + WidthOfRange(r, s, ls, from)), SmallInt(lt + r.lineHeights[std::size_t(i)]),
                    SmallInt(left + WidthOfRange(r, s, ls, to))};
            if (b > le && i < LineOf(r, b)) hi.right = SmallInt(std::max<int>(hi.right, r.destRect.right));
            if (hi.right > hi.left) {
                PenState ps;
                GetPenState(&ps);
                PenNormal();
                PenMode(hilite);
                PaintRect(&hi);
                SetPenState(&ps);
            }
        }
    } else if (r.caretState) {
        const SmallInt line = LineOf(r, r.selStart);
        const Point p = TEGetPoint(r.selStart, &r.self);
        const SmallInt lt = LineTop(r, line);
        PenState ps;
        GetPenState(&ps);
        PenNormal();
        const RGBColor black{0, 0, 0};
        RGBForeColor(&black);
        // The caret stands just before its character, but never outside the
        // view: before the first character of a line (an empty field) it
        // would fall on the column left of the view and be clipped away.
        const SmallInt x = std::clamp<SmallInt>(SmallInt(p.h - 1), r.viewRect.left,
                                                SmallInt(std::max(r.viewRect.left, SmallInt(r.viewRect.right - 1))));
        MoveTo(x, lt);
        LineTo(x, SmallInt(lt + r.lineHeights[std::size_t(line)] - 1));
        SetPenState(&ps);
    }
}

// Scrolls (pinned) so that the selection's start is in view.
void ShowSelection(TERec& r) {
    const SmallInt line = LineOf(r, std::min(r.selStart, r.selEnd));
    const SmallInt top = LineTop(r, line);
    const SmallInt bottom = SmallInt(top + r.lineHeights[std::size_t(line)]);
    SmallInt dv = 0;
    if (top < r.viewRect.top)
        dv = SmallInt(r.viewRect.top - top);
    else if (bottom > r.viewRect.bottom)
        dv = SmallInt(r.viewRect.bottom - bottom);
    if (dv) TEPinScroll(0, dv, &r.self);
}

// Scrolls a one-line field sideways to scrolled pixels (0: its start shows).
void ScrollAcross(TERec& r, long scrolled) {
    const SmallInt to = SmallInt(std::clamp(scrolled, 0L, 32767L));
    OffsetRect(&r.destRect, SmallInt(r.hScroll - to), 0);
    r.hScroll = to;
}

// A one-line field keeps the caret (or the start of the selection) in view:
// its text scrolls sideways no further than the caret needs, and not at all
// while the whole text fits.
void ShowCaretAcross(TERec& r) {
    if (!OneLine(r)) return;
    const std::string s = Text(r);
    const long width = WidthOfRange(r, s, 0, r.teLength);
    const long room = r.viewRect.right - r.viewRect.left;
    // Where the field starts when not scrolled, against its view.
    const long inset = r.destRect.left + r.hScroll - r.viewRect.left;
    long scrolled = r.hScroll;
    if (inset + width < room) {
        scrolled = 0;
    } else {
        const long caret = inset + WidthOfRange(r, s, 0, std::min(r.selStart, r.selEnd));
        if (caret - scrolled < 0) scrolled = caret;
        if (caret - scrolled > room - 1) scrolled = caret - room + 1;
        // No empty room after the end of a scrolled text.
        scrolled = std::clamp(scrolled, 0L, std::max(0L, inset + width - room + 1));
    }
    ScrollAcross(r, scrolled);
}

void Changed(TERec& r) {
    Normalize(r);
    Recalc(r);
    r.caretState = true;
    r.caretTime = uint32_t(TickCount());
    if (OneLine(r))
        ShowCaretAcross(r);
    else if (r.autoView || !r.styled)
        ShowSelection(r);
    Draw(r, nullptr);
}

// Replaces the selection with text in the insertion style.
// Of what typing or pasting would put in place of the selection, the part
// the record takes (TESetLimit); a beep when some of it is left out.
std::string Admitted(const TERec& r, std::string_view with) {
    const auto found = Limits().find(&r);
    if (found == Limits().end()) return std::string(with);
    const Limit& limit = found->second;
    std::string out;
    out.reserve(with.size());
    for (char c : with)
        if (!limit.accepts || limit.accepts(uint8_t(c))) out.push_back(c);
    if (limit.maxLength > 0) {
        const long kept = long(r.teLength) - std::abs(long(r.selEnd) - long(r.selStart));
        const long room = std::max(0L, long(limit.maxLength) - kept);
        if (long(out.size()) > room) out.resize(std::size_t(room));
    }
    if (out.size() != with.size()) SysBeep(1);
    return out;
}

// The undo of a plain record (platform/TextUndo.h): its text and selection
// before the last change a person made; whether the last change was typing,
// that the next key goes with.
struct UndoState {
    std::string text;
    SmallInt selStart = 0, selEnd = 0;
    bool typing = false;
};
std::map<const TERec*, UndoState>& Undos() {
    static std::map<const TERec*, UndoState> undos;
    return undos;
}
void ForgetUndo(const TERec& r) { Undos().erase(&r); }
void EndTypingRun(const TERec& r) {
    if (auto it = Undos().find(&r); it != Undos().end()) it->second.typing = false;
}

// The text and selection before a change a person makes; a key typed after
// typing belongs to the same change.
void RememberForUndo(TERec& r, bool typing) {
    if (r.styled) return;
    if (auto it = Undos().find(&r); typing && it != Undos().end() && it->second.typing) return;
    Undos()[&r] = UndoState{Text(r), r.selStart, r.selEnd, typing};
}

void Replace(TERec& r, std::string_view with) {
    const TextStyle st = InsertionStyle(r);
    std::string s = Text(r);
    const SmallInt a = std::min(r.selStart, r.selEnd), b = std::max(r.selStart, r.selEnd);
    const std::size_t room = std::size_t(kMaxText) - (s.size() - std::size_t(b - a));
    std::string_view w = with.substr(0, std::min(with.size(), room));
    s.replace(std::size_t(a), std::size_t(b - a), w);
    RunsDeleted(r, a, b);
    SetTextBytes(r, s);
    RunsInserted(r, a, long(w.size()), st);
    r.selStart = r.selEnd = SmallInt(a + SmallInt(w.size()));
    r.clickAnchor = r.selStart;
    if (!w.empty()) r.nullStyleSet = false;
}

bool IsWordChar(uint8_t c) { return c > ' ' && c != '\r' && !(c >= 0x21 && c <= 0x2F) && c != ':' && c != ';'; }

// Gives [from, from + the scrap's reach) the scrap's styles.
void ApplyScrap(TERec& r, long from, long to, const std::vector<ScrpSTElement>& els) {
    for (std::size_t i = 0; i < els.size(); ++i) {
        const long a = from + els[i].scrpStartChar;
        const long b = i + 1 < els.size() ? from + els[i + 1].scrpStartChar : to;
        TextStyle st;
        st.tsFont = els[i].scrpFont;
        st.tsFace = els[i].scrpFace;
        st.tsSize = els[i].scrpSize;
        st.tsColor = els[i].scrpColor;
        Restyle(r, std::max(a, from), std::min(b, to), [&](TextStyle& s) { s = st; });
    }
}

void PutBE16(std::string& out, uint16_t v) {
    out.push_back(char(v >> 8));
    out.push_back(char(v & 0xFF));
}
void PutBE32(std::string& out, uint32_t v) {
    PutBE16(out, uint16_t(v >> 16));
    PutBE16(out, uint16_t(v & 0xFFFF));
}
uint16_t BE16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

}  // namespace

void TEInit() {}

TEHandle TENew(const Rect* destRect, const Rect* viewRect) {
    if (!destRect || !viewRect) return nullptr;
    auto* r = new TERec;
    r->self = r;
    r->destRect = *destRect;
    r->viewRect = *viewRect;
    r->hText = NewHandle(0);
    GrafPtr port = GetQDGlobalsThePort();
    r->inPort = port;
    r->txFont = port->txFont;
    r->txSize = port->txSize;
    r->txFace = port->txFace;
    r->txMode = port->txMode;
    GetForeColor(&r->txColor);
    FontInfo fi = platform::FontInfoIn(r->txFont, r->txSize, r->txFace);
    r->fontAscent = fi.ascent;
    r->lineHeight = SmallInt(fi.ascent + fi.descent + fi.leading);
    Recalc(*r);
    return &r->self;
}

TEHandle TEStyleNew(const Rect* destRect, const Rect* viewRect) {
    TEHandle te = TENew(destRect, viewRect);
    if (!te) return nullptr;
    TERec& r = **te;
    r.styled = true;
    r.runs = {TEStyleRun{0, PlainStyle(r)}};
    r.lineHeight = -1;
    r.fontAscent = -1;
    Recalc(r);
    return te;
}

void TEDispose(TEHandle hTE) {
    if (!Valid(hTE)) return;
    TERec* r = *hTE;
    ActiveRecords().erase(r);
    Limits().erase(r);
    Undos().erase(r);
    DisposeHandle(r->hText);
    r->self = nullptr;
    delete r;
}

void TESetText(const void* text, long length, TEHandle hTE) {
    if (!Valid(hTE)) return;
    TERec& r = **hTE;
    SetTextBytes(r, std::string(static_cast<const char*>(text), std::size_t(std::max<long>(0, length))));
    if (r.styled) r.runs = {TEStyleRun{0, r.runs.empty() ? PlainStyle(r) : r.runs.front().style}};
    r.selStart = r.selEnd = r.teLength;
    r.clickAnchor = r.selStart;
    r.nullStyleSet = false;
    ForgetUndo(r);
    ScrollAcross(r, 0);
    Recalc(r);
}

CharsHandle TEGetText(TEHandle hTE) { return Valid(hTE) ? (*hTE)->hText : nullptr; }

void TESetSelect(long selStart, long selEnd, TEHandle hTE) {
    if (!Valid(hTE)) return;
    TERec& r = **hTE;
    r.selStart = SmallInt(std::clamp<long>(selStart, 0, r.teLength));
    r.selEnd = SmallInt(std::clamp<long>(selEnd, 0, r.teLength));
    if (r.selStart > r.selEnd) std::swap(r.selStart, r.selEnd);
    r.clickAnchor = r.selStart;
    r.nullStyleSet = false;
    EndTypingRun(r);
    if (r.active) Changed(r);
}

void TEActivate(TEHandle hTE) {
    if (!Valid(hTE)) return;
    TERec& r = **hTE;
    r.active = true;
    ActiveRecords().insert(&r);
    Changed(r);
}

void TEDeactivate(TEHandle hTE) {
    if (!Valid(hTE)) return;
    TERec& r = **hTE;
    if (!r.active) return;
    r.active = false;
    ActiveRecords().erase(&r);
    r.caretState = false;
    ScrollAcross(r, 0);
    Draw(r, nullptr);
}

void TEIdle(TEHandle hTE) {
    if (!Valid(hTE)) return;
    TERec& r = **hTE;
    if (!r.active || r.selStart != r.selEnd) return;
    const uint32_t now = uint32_t(TickCount());
    if (now - r.caretTime < GetCaretTime()) return;
    r.caretTime = now;
    r.caretState = !r.caretState;
    Draw(r, nullptr);
}

void TEKey(SmallInt key, TEHandle hTE) {
    if (!Valid(hTE)) return;
    TERec& r = **hTE;
    const uint8_t c = uint8_t(key);
    const SmallInt a = std::min(r.selStart, r.selEnd), b = std::max(r.selStart, r.selEnd);
    bool moved = false;
    switch (c) {
    case kBackspaceCharCode:
        if (a == b && a == 0) break;
        RememberForUndo(r, true);
        if (a == b && a > 0) r.selStart = SmallInt(a - 1);
        Replace(r, "");
        break;
    case kDeleteCharCode:
        if (a == b && b >= r.teLength) break;
        RememberForUndo(r, true);
        if (a == b && b < r.teLength) r.selEnd = SmallInt(b + 1);
        Replace(r, "");
        break;
    case kLeftArrowCharCode:
        r.selStart = r.selEnd = a != b ? a : SmallInt(std::max(0, a - 1));
        moved = true;
        break;
    case kRightArrowCharCode:
        r.selStart = r.selEnd = a != b ? b : SmallInt(std::min<int>(r.teLength, b + 1));
        moved = true;
        break;
    case kUpArrowCharCode:
    case kDownArrowCharCode: {
        const bool up = c == kUpArrowCharCode;
        const SmallInt from = up ? a : b;
        const SmallInt line = LineOf(r, from);
        if (up && line == 0) {
            r.selStart = r.selEnd = 0;
        } else if (!up && line + 1 >= r.nLines) {
            r.selStart = r.selEnd = r.teLength;
        } else {
            Point p = TEGetPoint(from, hTE);
            const SmallInt target = SmallInt(up ? line - 1 : line + 1);
            p.v = SmallInt(LineTop(r, target) + 1);
            r.selStart = r.selEnd = TEGetOffset(p, hTE);
        }
        moved = true;
        break;
    }
    case kHomeCharCode:
        r.selStart = r.selEnd = 0;
        moved = true;
        break;
    case kEndCharCode:
        r.selStart = r.selEnd = r.teLength;
        moved = true;
        break;
    case kReturnCharCode: {
        // A one-line field (TEIsOneLine) never takes a line break: it would
        // be kept in the text without being seen.
        if (OneLine(r)) return;
        const char cr = '\r';
        if (Admitted(r, std::string_view(&cr, 1)).empty()) return;
        RememberForUndo(r, true);
        Replace(r, std::string_view(&cr, 1));
        break;
    }
    default:
        if (c < 0x20) return;
        {
            const char ch = char(c);
            if (Admitted(r, std::string_view(&ch, 1)).empty()) return;
            RememberForUndo(r, true);
            Replace(r, std::string_view(&ch, 1));
        }
        break;
    }
    if (moved) {
        r.nullStyleSet = false;
        EndTypingRun(r);
    }
    r.clickAnchor = r.selStart;
    Changed(r);
}

void TEClick(Point pt, bool extend, TEHandle hTE) {
    if (!Valid(hTE)) return;
    TERec& r = **hTE;
    const SmallInt at = TEGetOffset(pt, hTE);
    const uint32_t now = uint32_t(TickCount());
    const bool dbl = r.lastClickOffset >= 0 && now - r.lastClickTime <= GetDblTime() &&
                     std::abs(at - r.lastClickOffset) <= 1;
    r.lastClickTime = now;
    r.lastClickOffset = at;
    r.clickTime = long(now);
    r.clickLoc = at;
    r.nullStyleSet = false;
    EndTypingRun(r);
    if (dbl) {
        const std::string s = Text(r);
        SmallInt a = at, b = at;
        while (a > 0 && IsWordChar(uint8_t(s[std::size_t(a - 1)]))) --a;
        while (b < SmallInt(s.size()) && IsWordChar(uint8_t(s[std::size_t(b)]))) ++b;
        r.selStart = a;
        r.selEnd = b;
        r.clickAnchor = a;
    } else if (extend) {
        r.selStart = std::min(r.clickAnchor, at);
        r.selEnd = std::max(r.clickAnchor, at);
    } else {
        r.selStart = r.selEnd = at;
        r.clickAnchor = at;
    }
    // Dragging extends the selection to where the button is let go.
    bool dragged = false;
    while (StillDown()) {
        dragged = true;
        if (r.clickLoop && !r.clickLoop(&r)) break;
    }
    EventRecord up;
    if (platform::TakeQueuedEvent(mUpMask, &up) && dragged) {
        Point p = up.where;
        GrafPtr save;
        GetPort(&save);
        if (r.inPort) SetPort(r.inPort);
        GlobalToLocal(&p);
        SetPort(save);
        const SmallInt to = TEGetOffset(p, hTE);
        r.selStart = std::min(r.clickAnchor, to);
        r.selEnd = std::max(r.clickAnchor, to);
    }
    Changed(r);
}

void TEUpdate(const Rect* rUpdate, TEHandle hTE) {
    if (!Valid(hTE)) return;
    Draw(**hTE, rUpdate, true);
}

void TEInsert(const void* text, long length, TEHandle hTE) {
    if (!Valid(hTE) || length <= 0) return;
    TERec& r = **hTE;
    std::string s = Text(r);
    const SmallInt a = std::min(r.selStart, r.selEnd);
    const TextStyle st = StyleAt(r, a > 0 ? a - 1 : 0);
    const std::size_t room = std::size_t(kMaxText) - s.size();
    const std::size_t n = std::min<std::size_t>(std::size_t(length), room);
    RememberForUndo(r, false);
    s.insert(std::size_t(a), static_cast<const char*>(text), n);
    SetTextBytes(r, s);
    RunsInserted(r, a, long(n), st);
    r.selStart = SmallInt(r.selStart + SmallInt(n));
    r.selEnd = SmallInt(r.selEnd + SmallInt(n));
    Changed(r);
}

void TEDelete(TEHandle hTE) {
    if (!Valid(hTE)) return;
    if ((*hTE)->selStart == (*hTE)->selEnd) return;
    RememberForUndo(**hTE, false);
    Replace(**hTE, "");
    Changed(**hTE);
}

void TEReplaceSelection(std::string_view macRoman, TEHandle hTE) {
    if (!Valid(hTE)) return;
    RememberForUndo(**hTE, false);
    Replace(**hTE, macRoman);
    Changed(**hTE);
}

void TECopy(TEHandle hTE) {
    if (!Valid(hTE)) return;
    TERec& r = **hTE;
    const SmallInt a = std::min(r.selStart, r.selEnd), b = std::max(r.selStart, r.selEnd);
    TEScrap() = Text(r).substr(std::size_t(a), std::size_t(b - a));
    TEToScrap();
    if (StScrpHandle styles = GetStylScrap(hTE)) {
        PutScrap(GetHandleSize(styles), kStylFlavor, *styles);
        DisposeHandle(styles);
    }
}

void TECut(TEHandle hTE) {
    if (!Valid(hTE)) return;
    TECopy(hTE);
    TEDelete(hTE);
}

void TEPaste(TEHandle hTE) {
    if (!Valid(hTE)) return;
    TEFromScrap();
    std::string text = TEScrap();
    // A one-line field takes the clipboard's lines without their breaks.
    if (OneLine(**hTE)) std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    TEReplaceSelection(Admitted(**hTE, text), hTE);
}

void TEStylePaste(TEHandle hTE) {
    if (!Valid(hTE)) return;
    TERec& r = **hTE;
    TEFromScrap();
    const std::string text = Admitted(r, TEScrap());
    const SmallInt a = std::min(r.selStart, r.selEnd);
    RememberForUndo(r, false);
    Replace(r, text);
    if (r.styled && platform::ScrapHas(kStylFlavor)) {
        const std::string styl = platform::ScrapBytes(kStylFlavor);
        ApplyScrap(r, a, r.selEnd, platform::DecodeStyleScrap(styl.data(), styl.size()));
    }
    Changed(r);
}

OSErr TEFromScrap() {
    if (!platform::ScrapHas(kScrapFlavorTypeText)) return noTypeErr;
    TEScrap() = platform::ScrapBytes(kScrapFlavorTypeText);
    return noErr;
}

OSErr TEToScrap() {
    ZeroScrap();
    return OSErr(PutScrap(long(TEScrap().size()), kScrapFlavorTypeText, TEScrap().data()));
}

long TEGetScrapLength() { return long(TEScrap().size()); }

Handle TEScrapHandle() {
    Handle& h = TEScrapH();
    if (!h) h = NewHandle(0);
    SetHandleSize(h, Size(TEScrap().size()));
    if (!TEScrap().empty()) std::memcpy(*h, TEScrap().data(), TEScrap().size());
    return h;
}

void TESetScrapLength(long length) {
    TEScrap().resize(std::size_t(std::clamp<long>(length, 0, kMaxText)));
}

void TECalText(TEHandle hTE) {
    if (Valid(hTE)) Recalc(**hTE);
}

void TESetAlignment(SmallInt just, TEHandle hTE) {
    if (!Valid(hTE)) return;
    (*hTE)->just = just == teForceLeft ? SmallInt(teFlushLeft) : just;
}

void TETextBox(const void* text, long length, const Rect* box, SmallInt just) {
    if (!box) return;
    GrafPtr port = GetQDGlobalsThePort();
    RgnHandle clip = NewRgn();
    GetClip(clip);
    Rect area = *box;
    RgnHandle boxRgn = NewRgn();
    RectRgn(boxRgn, &area);
    SectRgn(clip, boxRgn, boxRgn);
    SetClip(boxRgn);
    EraseRect(&area);
    std::string_view s(static_cast<const char*>(text), std::size_t(std::max<long>(0, length)));
    const SmallInt width = SmallInt(box->right - box->left);
    auto lines = Wrap(s, width, port->txFont, port->txSize, port->txFace);
    FontInfo fi;
    GetFontInfo(&fi);
    const SmallInt lh = SmallInt(fi.ascent + fi.descent + fi.leading);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = s.substr(lines[i].start, lines[i].end - lines[i].start);
        while (!line.empty() && line.back() == ' ' && just != teFlushLeft && just != teFlushDefault)
            line.remove_suffix(1);
        const SmallInt w = SmallInt(platform::TextWidthIn(port->txFont, port->txSize, port->txFace, line));
        SmallInt h = box->left;
        if (just == teCenter) h = SmallInt(box->left + (width - w) / 2);
        if (just == teFlushRight) h = SmallInt(box->right - w);
        const SmallInt v = SmallInt(box->top + SmallInt(i) * lh + fi.ascent);
        if (v - fi.ascent > box->bottom) break;
        MoveTo(h, v);
        platform::DrawMacRoman(line);
    }
    SetClip(clip);
    DisposeRgn(clip);
    DisposeRgn(boxRgn);
}

long TEGetHeight(long endLine, long startLine, TEHandle hTE) {
    if (!Valid(hTE)) return 0;
    const TERec& r = **hTE;
    if (endLine < startLine) std::swap(endLine, startLine);
    startLine = std::max(1L, startLine);
    endLine = std::min<long>(endLine, r.nLines);
    long h = 0;
    for (long i = startLine; i <= endLine; ++i) h += r.lineHeights[std::size_t(i - 1)];
    return h;
}

void TEScroll(SmallInt dh, SmallInt dv, TEHandle hTE) {
    if (!Valid(hTE)) return;
    OffsetRect(&(*hTE)->destRect, dh, dv);
    Draw(**hTE, nullptr);
}

void TEPinScroll(SmallInt dh, SmallInt dv, TEHandle hTE) {
    if (!Valid(hTE)) return;
    const TERec& r = **hTE;
    if (dv > 0) dv = SmallInt(std::clamp<long>(dv, 0, std::max(0, r.viewRect.top - r.destRect.top)));
    if (dv < 0) {
        const long bottom = r.destRect.top + TextHeight(r);
        dv = SmallInt(std::clamp<long>(dv, std::min(0L, r.viewRect.bottom - bottom), 0));
    }
    if (dh > 0) dh = SmallInt(std::clamp<long>(dh, 0, std::max(0, r.viewRect.left - r.destRect.left)));
    if (dh < 0) dh = SmallInt(std::clamp<long>(dh, std::min(0, r.viewRect.right - r.destRect.right), 0));
    if (dh || dv) TEScroll(dh, dv, hTE);
}

void TEAutoView(bool fAuto, TEHandle hTE) {
    if (Valid(hTE)) (*hTE)->autoView = fAuto;
}

void TESelView(TEHandle hTE) {
    if (Valid(hTE) && (*hTE)->autoView) ShowSelection(**hTE);
}

SmallInt TEGetOffset(Point pt, TEHandle hTE) {
    if (!Valid(hTE)) return 0;
    const TERec& r = **hTE;
    const std::string s = Text(r);
    SmallInt line = 0;
    long top = r.destRect.top;
    for (SmallInt i = 0; i < r.nLines; ++i) {
        line = i;
        if (pt.v < top + r.lineHeights[std::size_t(i)]) break;
        top += r.lineHeights[std::size_t(i)];
    }
    const SmallInt start = r.lineStarts[std::size_t(line)];
    const SmallInt end = LineEnd(r, s, line);
    long h = LineLeft(r, s, line);
    for (SmallInt i = start; i < end; ++i) {
        const long cw = CharW(StyleAt(r, i), uint8_t(s[std::size_t(i)]));
        if (pt.h < h + cw / 2) return i;
        h += cw;
    }
    // Past the end of a wrapped line the caret goes before its first
    // character of the next line, which is the same offset.
    return end;
}

Point TEGetPoint(SmallInt offset, TEHandle hTE) {
    if (!Valid(hTE)) return Point{0, 0};
    const TERec& r = **hTE;
    const std::string s = Text(r);
    offset = std::clamp<SmallInt>(offset, 0, r.teLength);
    const SmallInt line = LineOf(r, offset);
    const SmallInt start = r.lineStarts[std::size_t(line)];
    const SmallInt h = SmallInt(LineLeft(r, s, line) + WidthOfRange(r, s, start, offset));
    return Point{SmallInt(LineTop(r, line) + r.lineAscents[std::size_t(line)]), h};
}

void TESetClickLoop(TEClickLoopUPP clikProc, TEHandle hTE) {
    if (Valid(hTE)) (*hTE)->clickLoop = clikProc;
}

void SetTERefCon(TEHandle hTE, long refCon) {
    if (Valid(hTE)) (*hTE)->refCon = refCon;
}

long GetTERefCon(TEHandle hTE) { return Valid(hTE) ? (*hTE)->refCon : 0; }

// ---------------------------------------------------------------------------
// Styles
// ---------------------------------------------------------------------------

namespace {

void Modify(TextStyle& s, SmallInt mode, const TextStyle& with, bool faceEverywhere) {
    if (mode & doFont) s.tsFont = with.tsFont;
    if (mode & doFace) {
        if (mode & doToggle)
            s.tsFace = faceEverywhere ? Style(s.tsFace & ~with.tsFace) : Style(s.tsFace | with.tsFace);
        else
            s.tsFace = with.tsFace;
    }
    if (mode & addSize)
        s.tsSize = SmallInt(std::max(1, (s.tsSize ? s.tsSize : 12) + with.tsSize));
    else if (mode & doSize)
        s.tsSize = with.tsSize;
    if (mode & doColor) s.tsColor = with.tsColor;
}

}  // namespace

void TESetStyle(SmallInt mode, const TextStyle* newStyle, bool fRedraw, TEHandle hTE) {
    if (!Valid(hTE) || !newStyle) return;
    TERec& r = **hTE;
    if (!r.styled) return;
    const SmallInt a = std::min(r.selStart, r.selEnd), b = std::max(r.selStart, r.selEnd);
    bool faceEverywhere = true;
    if (mode & doToggle) {
        if (a == b) {
            faceEverywhere = (InsertionStyle(r).tsFace & newStyle->tsFace) == newStyle->tsFace;
        } else {
            for (long i = a; i < b && faceEverywhere; ++i)
                faceEverywhere = (StyleAt(r, i).tsFace & newStyle->tsFace) == newStyle->tsFace;
        }
    }
    if (a == b) {
        TextStyle st = InsertionStyle(r);
        Modify(st, mode, *newStyle, faceEverywhere);
        r.nullStyle = st;
        r.nullStyleSet = true;
        return;
    }
    Restyle(r, a, b, [&](TextStyle& s) { Modify(s, mode, *newStyle, faceEverywhere); });
    Recalc(r);
    if (fRedraw) Draw(r, nullptr);
}

void TEGetStyle(SmallInt offset, TextStyle* theStyle, SmallInt* lineHeight, SmallInt* fontAscent, TEHandle hTE) {
    if (!Valid(hTE)) return;
    const TERec& r = **hTE;
    offset = std::clamp<SmallInt>(offset, 0, r.teLength);
    if (theStyle) *theStyle = StyleAt(r, offset);
    const SmallInt line = LineOf(r, offset);
    if (lineHeight) *lineHeight = r.lineHeights[std::size_t(line)];
    if (fontAscent) *fontAscent = r.lineAscents[std::size_t(line)];
}

bool TEContinuousStyle(SmallInt* mode, TextStyle* aStyle, TEHandle hTE) {
    if (!Valid(hTE) || !mode || !aStyle) return false;
    const TERec& r = **hTE;
    const SmallInt a = std::min(r.selStart, r.selEnd), b = std::max(r.selStart, r.selEnd);
    const SmallInt asked = *mode;
    TextStyle first = a == b ? InsertionStyle(r) : StyleAt(r, a);
    Style commonFace = first.tsFace;
    bool font = true, size = true, color = true;
    for (long i = a + 1; i < b; ++i) {
        const TextStyle s = StyleAt(r, i);
        font = font && s.tsFont == first.tsFont;
        size = size && s.tsSize == first.tsSize;
        color = color && s.tsColor.red == first.tsColor.red && s.tsColor.green == first.tsColor.green &&
                s.tsColor.blue == first.tsColor.blue;
        commonFace = Style(commonFace & s.tsFace);
    }
    if (!font) *mode = SmallInt(*mode & ~doFont);
    if (!size) *mode = SmallInt(*mode & ~doSize);
    if (!color) *mode = SmallInt(*mode & ~doColor);
    if ((asked & doFace) && commonFace != first.tsFace && commonFace == 0) *mode = SmallInt(*mode & ~doFace);
    *aStyle = first;
    aStyle->tsFace = commonFace;
    return *mode == asked;
}

long TENumStyles(long rangeStart, long rangeEnd, TEHandle hTE) {
    if (!Valid(hTE)) return 0;
    const TERec& r = **hTE;
    if (!r.styled) return 1;
    if (rangeEnd < rangeStart) std::swap(rangeStart, rangeEnd);
    if (rangeEnd == rangeStart) return 1;
    long n = 0;
    for (std::size_t i = 0; i < r.runs.size(); ++i) {
        const long s = r.runs[i].startChar;
        const long e = i + 1 < r.runs.size() ? r.runs[i + 1].startChar : r.teLength;
        if (s < rangeEnd && e > rangeStart) ++n;
    }
    return std::max(1L, n);
}

void TEUseStyleScrap(long rangeStart, long rangeEnd, StScrpHandle newStyles, bool fRedraw, TEHandle hTE) {
    if (!Valid(hTE) || !newStyles) return;
    TERec& r = **hTE;
    if (!r.styled) return;
    rangeStart = std::clamp<long>(rangeStart, 0, r.teLength);
    rangeEnd = std::clamp<long>(rangeEnd, 0, r.teLength);
    if (rangeEnd < rangeStart) std::swap(rangeStart, rangeEnd);
    ApplyScrap(r, rangeStart, rangeEnd, platform::DecodeStyleScrap(newStyles));
    Recalc(r);
    if (fRedraw) Draw(r, nullptr);
}

void TEStyleInsert(const void* text, long length, StScrpHandle hST, TEHandle hTE) {
    if (!Valid(hTE) || length <= 0) return;
    TERec& r = **hTE;
    const SmallInt a = std::min(r.selStart, r.selEnd);
    const long before = r.teLength;
    TEInsert(text, length, hTE);
    const long inserted = r.teLength - before;
    if (hST && r.styled) {
        ApplyScrap(r, a, a + inserted, platform::DecodeStyleScrap(hST));
        Changed(r);
    }
}

StScrpHandle GetStylScrap(TEHandle hTE) {
    if (!Valid(hTE)) return nullptr;
    const TERec& r = **hTE;
    const SmallInt a = std::min(r.selStart, r.selEnd), b = std::max(r.selStart, r.selEnd);
    if (!r.styled || a == b) return nullptr;
    std::vector<ScrpSTElement> els;
    for (long i = a; i < b;) {
        const TextStyle st = StyleAt(r, i);
        long next = b;
        for (const TEStyleRun& run : r.runs)
            if (run.startChar > i && run.startChar < next) next = run.startChar;
        const FontInfo fi = InfoOf(st);
        ScrpSTElement e;
        e.scrpStartChar = LongInt(i - a);
        e.scrpHeight = SmallInt(fi.ascent + fi.descent + fi.leading);
        e.scrpAscent = fi.ascent;
        e.scrpFont = st.tsFont;
        e.scrpFace = st.tsFace;
        e.scrpSize = st.tsSize;
        e.scrpColor = st.tsColor;
        els.push_back(e);
        i = next;
    }
    return platform::NewStyleScrap(els);
}

namespace platform {

void TESetLimit(TEHandle hTE, SmallInt maxLength, bool (*accepts)(uint8_t ch)) {
    if (!Valid(hTE)) return;
    if (maxLength <= 0 && !accepts)
        Limits().erase(*hTE);
    else
        Limits()[*hTE] = Limit{std::max<SmallInt>(0, maxLength), accepts};
}

std::string TEText(TEHandle hTE) { return Valid(hTE) ? Text(**hTE) : std::string(); }

bool TEIsOneLine(TEHandle hTE) { return Valid(hTE) && OneLine(**hTE); }

bool NextCaretBlink(uint32_t* tick) {
    bool any = false;
    const uint32_t now = uint32_t(TickCount());
    for (TERec* r : ActiveRecords()) {
        if (!r->active || r->selStart != r->selEnd) continue;
        // A caret that has missed two blinks is not being blinked (TEIdle is
        // not called for its record): nothing to wait for.
        if (now - r->caretTime > 2 * GetCaretTime()) continue;
        const uint32_t due = r->caretTime + GetCaretTime();
        if (!any || int32_t(due - *tick) < 0) *tick = due;
        any = true;
    }
    return any;
}

std::vector<TextLine> WrapText(std::string_view macRoman, SmallInt width) {
    GrafPtr p = GetQDGlobalsThePort();
    return Wrap(macRoman, width, p->txFont, p->txSize, p->txFace);
}

std::vector<ScrpSTElement> DecodeStyleScrap(const void* bytes, std::size_t size) {
    std::vector<ScrpSTElement> out;
    if (!bytes || size < 2) return out;
    const auto* p = static_cast<const uint8_t*>(bytes);
    const SmallInt n = SmallInt(BE16(p));
    if (n < 0 || size < 2 + std::size_t(n) * kScrapRunSize) return out;
    for (SmallInt i = 0; i < n; ++i) {
        const uint8_t* e = p + 2 + std::size_t(i) * kScrapRunSize;
        ScrpSTElement x;
        x.scrpStartChar = LongInt((uint32_t(BE16(e)) << 16) | BE16(e + 2));
        x.scrpHeight = SmallInt(BE16(e + 4));
        x.scrpAscent = SmallInt(BE16(e + 6));
        x.scrpFont = SmallInt(BE16(e + 8));
        x.scrpFace = e[10];
        x.scrpSize = SmallInt(BE16(e + 12));
        x.scrpColor = RGBColor{BE16(e + 14), BE16(e + 16), BE16(e + 18)};
        out.push_back(x);
    }
    return out;
}

std::vector<ScrpSTElement> DecodeStyleScrap(StScrpHandle h) {
    if (!h || !*h) return {};
    return DecodeStyleScrap(*h, std::size_t(GetHandleSize(h)));
}

std::string EncodeStyleScrap(const std::vector<ScrpSTElement>& runs) {
    std::string out;
    PutBE16(out, uint16_t(runs.size()));
    for (const ScrpSTElement& e : runs) {
        PutBE32(out, uint32_t(e.scrpStartChar));
        PutBE16(out, uint16_t(e.scrpHeight));
        PutBE16(out, uint16_t(e.scrpAscent));
        PutBE16(out, uint16_t(e.scrpFont));
        out.push_back(char(e.scrpFace));
        out.push_back('\0');
        PutBE16(out, uint16_t(e.scrpSize));
        PutBE16(out, e.scrpColor.red);
        PutBE16(out, e.scrpColor.green);
        PutBE16(out, e.scrpColor.blue);
    }
    return out;
}

StScrpHandle NewStyleScrap(const std::vector<ScrpSTElement>& runs) {
    const std::string bytes = EncodeStyleScrap(runs);
    Handle h = NewHandle(Size(bytes.size()));
    if (h) std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

std::vector<TEStyleRun> TEStyleRuns(TEHandle hTE) {
    if (!Valid(hTE)) return {};
    const TERec& r = **hTE;
    if (!r.styled) return {TEStyleRun{0, PlainStyle(r)}};
    return r.runs;
}

void ResetTextEditForTesting() { TEScrap().clear(); }

bool TECanUndo(TEHandle hTE) { return Valid(hTE) && Undos().count(*hTE) != 0; }

bool TEUndo(TEHandle hTE) {
    if (!TECanUndo(hTE)) return false;
    TERec& r = **hTE;
    UndoState& u = Undos()[&r];
    UndoState now{Text(r), r.selStart, r.selEnd, false};
    SetTextBytes(r, u.text);
    r.selStart = SmallInt(std::clamp<long>(u.selStart, 0, r.teLength));
    r.selEnd = SmallInt(std::clamp<long>(u.selEnd, r.selStart, r.teLength));
    r.clickAnchor = r.selStart;
    u = std::move(now);
    Recalc(r);
    Changed(r);
    return true;
}

TEHandle ActiveTextIn(WindowPtr window) {
    if (!window) return nullptr;
    const GrafPtr port = GetWindowPort(window);
    for (TERec* r : ActiveRecords())
        if (r->inPort == port && r->self) return &r->self;
    return nullptr;
}

}  // namespace platform
