// Pictures: the bytes are a picture; it is played into a port that lists its
// calls while a picture records them, into a port of pixels, and through a
// cairo context of a vector surface (as on a PDF page).
//
// Invariants: playback keeps to its limits (text and pen sizes, the work of
// one playback) and gives the port back in the state it was in; a picture
// recorded from the playback plays back to the same calls (one list the
// start of the other: both playbacks end at the same work limit, reached a
// little earlier or later), and recording its playback again gives the same
// bytes (from the second round on: the first may settle font numbers that
// share a name).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <cairo.h>

#include "fuzz/FuzzSupport.h"
#include "platform/Memory.h"
#include "platform/Pictures.h"
#include "platform/QuickDraw.h"

namespace {

// The pixels of the port the picture is drawn into: enough to draw every
// shape, small enough to keep each input quick.
constexpr int kLargestPixelPort = 256;

bool SamePattern(const Pattern& a, const Pattern& b) {
    for (int i = 0; i < 8; ++i)
        if (a.pat[i] != b.pat[i]) return false;
    return true;
}

bool SameColor(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The same call with what it depends on (a picture keeps the text state only
// for text, the port lists it for every call).
bool SameOp(const platform::DrawOp& a, const platform::DrawOp& b) {
    if (a.op != b.op || !EqualRect(&a.rect, &b.rect) || !EqualPt(a.from, b.from) || !EqualPt(a.to, b.to) ||
        a.a != b.a || a.b != b.b || a.text != b.text || a.mode != b.mode || !SamePattern(a.pattern, b.pattern) ||
        !SameColor(a.color, b.color) || !SameColor(a.backColor, b.backColor) || a.points.size() != b.points.size())
        return false;
    if (a.op == "Text" && (a.font != b.font || a.size != b.size || a.face != b.face)) return false;
    for (std::size_t i = 0; i < a.points.size(); ++i)
        if (!EqualPt(a.points[i], b.points[i])) return false;
    return true;
}

void Describe(const char* which, const platform::DrawOp& op) {
    std::fprintf(stderr,
                 "%s: %s rect %d,%d,%d,%d from %d,%d to %d,%d a %d b %d text \"%s\" font %s size %d face %d mode %d "
                 "pattern %02x%02x colour %04x%04x%04x back %04x%04x%04x points %zu\n",
                 which, op.op.c_str(), op.rect.top, op.rect.left, op.rect.bottom, op.rect.right, op.from.h, op.from.v,
                 op.to.h, op.to.v, op.a, op.b, op.text.c_str(), op.font.c_str(), op.size, op.face, op.mode,
                 op.pattern.pat[0], op.pattern.pat[1], op.color.red, op.color.green, op.color.blue, op.backColor.red,
                 op.backColor.green, op.backColor.blue, op.points.size());
}

// The calls a picture keeps: a text of no characters draws nothing and is
// not recorded.
std::vector<platform::DrawOp> Kept(const std::vector<platform::DrawOp>& ops) {
    std::vector<platform::DrawOp> kept;
    for (const platform::DrawOp& op : ops)
        if (op.op != "Text" || !op.text.empty()) kept.push_back(op);
    return kept;
}

// One list of calls is the start of the other.
void CheckSameCalls(const std::vector<platform::DrawOp>& played, const std::vector<platform::DrawOp>& replayed) {
    const std::vector<platform::DrawOp> a = Kept(played), b = Kept(replayed);
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (SameOp(a[i], b[i])) continue;
        std::fprintf(stderr, "call %zu of %zu differs\n", i, n);
        Describe("played  ", a[i]);
        Describe("recorded", b[i]);
        fuzz::Fail("the recorded picture plays the same calls");
    }
}

// The calls of `playbacks` playbacks keep to the limits.
void CheckLimits(const std::vector<platform::DrawOp>& ops, std::size_t playbacks) {
    FUZZ_CHECK(ops.size() <= playbacks * (std::size_t(platform::kPictureMaxWork) + 1));
    for (const platform::DrawOp& op : ops) {
        if (op.op == "Text") FUZZ_CHECK(op.size > 0 && op.size <= platform::kPictureMaxTextSize);
        if (op.op == "Line") {
            FUZZ_CHECK(op.rect.right - op.rect.left <= std::abs(op.to.h - op.from.h) + platform::kPictureMaxPenSize);
            FUZZ_CHECK(op.rect.bottom - op.rect.top <= std::abs(op.to.v - op.from.v) + platform::kPictureMaxPenSize);
        }
    }
}

// The state a playback must give back.
struct PortState {
    Point pnLoc, pnSize;
    SmallInt pnMode, pnVis, txFont, txMode, txSize;
    Style txFace;
    RGBColor fg, bg;
    Pattern pnPat, bkPat;
    Rect clip;

    explicit PortState(GrafPtr p)
        : pnLoc(p->pnLoc), pnSize(p->pnSize), pnMode(p->pnMode), pnVis(p->pnVis), txFont(p->txFont),
          txMode(p->txMode), txSize(p->txSize), txFace(p->txFace), fg(p->rgbFgColor), bg(p->rgbBkColor),
          pnPat(p->pnPat), bkPat(p->bkPat) {
        RgnHandle rgn = NewRgn();
        GetClip(rgn);
        GetRegionBounds(rgn, &clip);
        DisposeRgn(rgn);
    }
    bool operator==(const PortState& o) const {
        return EqualPt(pnLoc, o.pnLoc) && EqualPt(pnSize, o.pnSize) && pnMode == o.pnMode && pnVis == o.pnVis &&
               txFont == o.txFont && txMode == o.txMode && txSize == o.txSize && txFace == o.txFace &&
               SameColor(fg, o.fg) && SameColor(bg, o.bg) && SamePattern(pnPat, o.pnPat) &&
               SamePattern(bkPat, o.bkPat) && EqualRect(&clip, &o.clip);
    }
};

// Plays pic into a new port that lists its calls while they are recorded as
// a picture of the same frame; gives the calls and the recorded bytes.
std::vector<platform::DrawOp> PlayAndRecord(PicHandle pic, const Rect& frame, std::string& recorded) {
    GrafPtr port = platform::NewRecordingPort(frame);
    SetPort(port);
    TextFont(kFontIDTimes);
    PenSize(2, 3);
    MoveTo(5, 7);
    const PortState before(port);
    PicHandle rec = OpenPicture(&frame);
    FUZZ_CHECK(rec != nullptr);
    ShowPen();  // recording hides the pen; the calls are listed too
    DrawPicture(pic, &frame);
    HidePen();
    ClosePicture();
    FUZZ_CHECK(PortState(port) == before);
    recorded = platform::PictureBytes(rec);
    KillPicture(rec);
    std::vector<platform::DrawOp> ops = platform::DrawOps(port);
    platform::DisposePort(port);
    return ops;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    platform::ResetDrawingForTesting();
    platform::SetDrawOpLoggingByDefault(true);  // the calls are compared
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    PicHandle pic = platform::PictureFromBytes(bytes);
    FUZZ_CHECK(pic != nullptr);
    FUZZ_CHECK(platform::PictureBytes(pic) == bytes);
    Rect frame;
    QDGetPictureBounds(pic, &frame);

    // The calls at the picture's own size, and recorded.
    std::string recorded;
    const std::vector<platform::DrawOp> direct = PlayAndRecord(pic, frame, recorded);
    CheckLimits(direct, 1);

    // The recording is a picture of the same frame that plays the same calls.
    PicHandle again = platform::PictureFromBytes(recorded);
    Rect recordedFrame;
    QDGetPictureBounds(again, &recordedFrame);
    FUZZ_CHECK(EqualRect(&recordedFrame, &frame));
    std::string rerecorded;
    const std::vector<platform::DrawOp> replayed = PlayAndRecord(again, frame, rerecorded);
    CheckSameCalls(direct, replayed);
    KillPicture(again);
    if (Kept(replayed).size() == Kept(direct).size() && rerecorded != recorded) {
        // A font number that another number's name stands for (applFont is
        // "Geneva") is recorded under the name's own number after one round;
        // from then on the recording stays the same.
        PicHandle third = platform::PictureFromBytes(rerecorded);
        std::string thirdRecorded;
        CheckSameCalls(replayed, PlayAndRecord(third, frame, thirdRecorded));
        FUZZ_CHECK(thirdRecorded == rerecorded);
        KillPicture(third);
    }

    // Drawn on pixels, at a size of its own and scaled into a rectangle.
    const int width = std::clamp(long(frame.right) - frame.left, 1L, long(kLargestPixelPort));
    const int height = std::clamp(long(frame.bottom) - frame.top, 1L, long(kLargestPixelPort));
    const Rect bounds{0, 0, SmallInt(height), SmallInt(width)};
    GrafPtr pixels = platform::NewOffscreenPort(bounds);
    SetPort(pixels);
    const PortState before(pixels);
    DrawPicture(pic, &bounds);
    const Rect squeezed{10, 20, SmallInt(10 + height / 3), SmallInt(20 + width / 2)};
    DrawPicture(pic, &squeezed);
    FUZZ_CHECK(PortState(pixels) == before);
    CheckLimits(platform::DrawOps(pixels), 2);
    platform::DisposePort(pixels);

    // Drawn through a context of a surface that keeps its drawing as shapes
    // and images, the way a page of a print job is drawn.
    cairo_surface_t* vector = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* cr = cairo_create(vector);
    GrafPtr page = new GrafPort(cr, bounds);
    SetPort(page);
    DrawPicture(pic, &squeezed);
    FUZZ_CHECK(cairo_status(cr) == CAIRO_STATUS_SUCCESS);
    SetPort(nullptr);
    delete page;
    cairo_destroy(cr);
    cairo_surface_destroy(vector);

    KillPicture(pic);
    return 0;
}
