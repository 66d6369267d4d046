// The layout editor's sample print and reduced views: every band's fields
// drawn in page coordinates, without rulers, grid or handles.
#include <algorithm>
#include <string>

#include "app/GlobalVariables.h"
#include "layout/SUtilities.h"
#include "platform/Controls.h"
#include "platform/Events.h"
#include "platform/Pictures.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "ui/Updateer.h"

// These globals belong to SUTILITIES_VIEW, which fills them before its loop and clears them after.
// DrawPreview uses them without a null test, so it may run only in between.
WindowPtr SUTILITIES_PREVWINDOW = nullptr;
ControlHandle SUTILITIES_PREVSCROLL = nullptr;
PicHandle SUTILITIES_CURRENTPREPICT = nullptr;
// The reduced page in window coordinates as it lies at scroll value 0. DrawPreview moves a copy,
// so this one stays unscrolled.
Rect SUTILITIES_RECT2{};

namespace {

// Band height on the scale PagePoints uses, 72 to the unit.
constexpr SmallInt kBand = 72;

int Bands() { return (SGLOBALVARIABLES_HEADEREXISTS ? 1 : 0) + (SGLOBALVARIABLES_FOOTEREXISTS ? 1 : 0); }
int PagePoints() { return int(72.0 * SGLOBALVARIABLES_SPAGEHT); }

// Draws the fields of the bands asked for, the page body moved down by bodyOffset.
void DrawPass(bool bodyOnly, int bodyOffset, int footerTop) {
    // Fields and rectangles are parallel lists: the nth rectangle belongs to the nth field, so
    // both pointers advance together, even past a skipped field.
    SURectManagePtr rect = SGLOBALVARIABLES_SFIRSTRECT;
    for (TemplateHndl f = SGLOBALVARIABLES_SFIRSTLOCATION; f && rect; f = (**f).next, rect = rect->next) {
        const SmallInt band = (**f).rec.band;
        if (bodyOnly && band != 0) continue;
        int dv = 0;
        // Band 0 is the page body and starts below the header, if there is one. Band 2 goes to
        // footerTop, and other bands stay at the top. With a header and a bodyOffset of 200, a
        // body field moves down 272.
        if (band == 0) dv = (SGLOBALVARIABLES_HEADEREXISTS ? kBand : 0) + bodyOffset;
        if (band == 2) dv = footerTop;
        Rect w = rect->rectangle;
        // Clamped before the cast, because a large offset would wrap around in a SmallInt. The
        // shift is made on a copy, so the layout itself does not move.
        OffsetRect(&w, 0, SmallInt(std::clamp(dv, -32000, 32000)));
        layouteditor::DrawField(**f, w);
    }
}

// Where footer fields go in a reduced view.
int ViewFooterTop() {
    // With bit 0 of the page flag set the page fills the paper, so the footer sits at the paper's
    // bottom edge. Otherwise it follows the body directly: a body of 200 with both bands gives 200
    // + 144 - 72 = 272, which is the header's 72 plus the body.
    if (SGLOBALVARIABLES_SPAGEFLAG & 1) return SGLOBALVARIABLES_CPAPERHEIGHT - kBand;
    return PagePoints() + kBand * Bands() - kBand;
}

void DrawPreview() {
    SetPortWindowPort(SUTILITIES_PREVWINDOW);
    // Scrolling down by v moves the page up by v, hence the negative offset below.
    const SmallInt v = GetControlValue(SUTILITIES_PREVSCROLL);
    Rect shown = SUTILITIES_RECT2;
    OffsetRect(&shown, 0, SmallInt(-v));
    EraseRect(&shown);
    DrawPicture(SUTILITIES_CURRENTPREPICT, &shown);
    FrameRect(&shown);
    Pattern gray{};
    GetQDGlobalsGray(&gray);
    const Rect right{shown.top, shown.right, 32000, 32000};
    const Rect below{shown.bottom, 0, 32000, 32000};
    // The gray fills reach to 32000 and run over the scroll bar, so the controls must be drawn
    // after them.
    FillRect(&right, &gray);
    FillRect(&below, &gray);
    DrawControls(SUTILITIES_PREVWINDOW);
}

}  // namespace

void SUTILITIES_DRAWVIEW() {
    // The space that repeated bodies may fill. It is 0 when the page does not fill the paper, and
    // then the loop below makes no pass.
    const int limit = (SGLOBALVARIABLES_SPAGEFLAG & 1) ? SGLOBALVARIABLES_CPAPERHEIGHT - kBand * Bands() : 0;
    DrawPass(false, 0, ViewFooterTop());
    const int page = PagePoints();
    // An offset that grows by zero or less would never end the loop.
    if (page <= 0) return;
    // Repeats the body as long as a whole one fits. With paper 792, both bands and a body of 200,
    // the limit is 648: offsets 200 and 400 are drawn, while 600 would end at 800 and is left out.
    for (int offset = page; offset + page <= limit; offset += page) DrawPass(true, offset, 0);
}

void SUTILITIES_PRINTSAMPLE() {
    // The port is kept because printing makes another one current; both ways out restore it.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    PMPrintSettings settings = nullptr;
    if (!CARBONSUPPORT_HANDLEPRINTWINDOW(settings)) {
        SetPort(saved);
        return;
    }
    CARBONSUPPORT_READYPRINTINGSETPORT(settings);
    // Prints a single pass: the footer always goes to the paper's bottom, and the body is not
    // repeated as it is in SUTILITIES_DRAWVIEW.
    DrawPass(false, 0, SGLOBALVARIABLES_CPAPERHEIGHT - kBand);
    CARBONSUPPORT_PRINTINGCLOSEPAGEANDDOCUMENT(settings);
    SetPort(saved);
    Cursor arrow{};
    SetCursor(GetQDGlobalsArrow(&arrow));
}

// Action procedure that TrackControl calls repeatedly while the mouse is held. Parts 20 and 21 are
// the up and down arrows (10 pixels), 22 and 23 the page areas (100). At either end it returns
// early and so does not redraw for nothing. A page down from 95 with maximum 120 aims at 195 and
// stops at 120.
void SUTILITIES_PRESCROLL(ControlHandle bar, ControlPartCode part) {
    const SmallInt value = GetControlValue(bar), maximum = GetControlMaximum(bar), minimum = GetControlMinimum(bar);
    if ((part == 21 || part == 23) && value >= maximum) return;
    if ((part == 20 || part == 22) && value <= minimum) return;
    const int step = (part == 20 || part == 21) ? 10 : 100;
    const int next = (part == 20 || part == 22) ? value - step : value + step;
    SetControlValue(bar, SmallInt(std::clamp(next, int(minimum), int(maximum))));
    DrawPreview();
}

void SUTILITIES_VIEW(uint8_t which) {
    if (!SGLOBALVARIABLES_SETUPWINDOW || which < 1 || which > 3) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // OpenPicture records what is drawn in the current port, so the port must be set before it.
    SetPortWindowPort(SGLOBALVARIABLES_SETUPWINDOW);
    const SmallInt width = SmallInt(72.0 * SGLOBALVARIABLES_SPAGEWD);
    // The height must agree with ViewFooterTop, or the footer would fall outside the picture's
    // frame or leave a gap below it.
    const int height = (SGLOBALVARIABLES_SPAGEFLAG & 1) ? SGLOBALVARIABLES_CPAPERHEIGHT : PagePoints() + kBand * Bands();
    const Rect frame{0, 0, SmallInt(std::min(height, 32000)), width};
    SUTILITIES_CURRENTPREPICT = OpenPicture(&frame);
    // Between OpenPicture and ClosePicture the drawing goes into the picture, not to the screen.
    // The view is drawn once at full size, and DrawPicture scales it.
    SUTILITIES_DRAWVIEW();
    ClosePicture();

    Str255 title;
    GetWTitle(SGLOBALVARIABLES_SETUPWINDOW, title);
    Str255 suffix;
    if (which == 1) GetIndString(suffix, kEditorStrings, 24);
    title = Str255(title.utf8() + (which == 1 ? suffix.utf8() : which == 2 ? " at 66%" : " at 33%"));
    Rect bounds = GLOBALVARIABLES_DRAGRECT;
    // A drag rectangle under 200 in either direction is too small to hold the view, so a fixed one
    // takes its place.
    if (bounds.right - bounds.left < 200 || bounds.bottom - bounds.top < 200) bounds = Rect{40, 0, 480, 640};
    InsetRect(&bounds, 25, 25);
    SUTILITIES_PREVWINDOW = NewCWindow(nullptr, &bounds, title, true, 4, WindowPtr(-1), true, 0);
    SetPortWindowPort(SUTILITIES_PREVWINDOW);
    Rect port{};
    GetWindowPortBounds(SUTILITIES_PREVWINDOW, &port);
    const double factor = which == 1 ? 0.75 : which == 2 ? 0.66 : 0.33;
    // Products are cut to whole pixels: a height of 792 at 0.66 gives 522.
    SUTILITIES_RECT2 = Rect{0, 0, SmallInt((frame.bottom - frame.top) * factor), SmallInt(width * factor)};
    const SmallInt w = SmallInt(port.right - port.left), h = SmallInt(port.bottom - port.top);
    const Rect barRect{-1, SmallInt(w - 15), SmallInt(h + 1), SmallInt(w + 1)};
    // Leaves 30 pixels of gray below the page at full scroll. A page 594 high in a window of 390
    // scrolls up to 234. A page that fits with that margin gets 0, which leaves the bar nothing to
    // scroll.
    const int maximum = std::max(0, SUTILITIES_RECT2.bottom - h + 30);
    SUTILITIES_PREVSCROLL = NewControl(SUTILITIES_PREVWINDOW, &barRect, Str255(), true, 0, 0, SmallInt(maximum), 16, 0);
    DrawPreview();

    for (bool open = true; open;) {
        EventRecord event{};
        // False means a null event; with a sleep of 0 the loop goes straight on to ask again.
        if (!WaitNextEvent(everyEvent, &event, 0, GLOBALVARIABLES_WNERGN)) continue;
        if (event.what == mouseDown) {
            WindowPtr window = nullptr;
            const WindowPartCode part = FindWindow(event.where, &window);
            // Clicks in other windows or the menu bar are dropped, which keeps the view modal.
            if (window != SUTILITIES_PREVWINDOW) continue;
            if (part == inGoAway) {
                open = !TrackGoAway(window, event.where);
            } else if (part == inDrag) {
                DragWindow(window, event.where, &GLOBALVARIABLES_DRAGRECT);
            } else if (part == inContent) {
                SetPortWindowPort(window);
                Point local = event.where;
                GlobalToLocal(&local);
                ControlHandle control = nullptr;
                const ControlPartCode cp = FindControl(local, window, &control);
                if (control && cp == 129) {
                    // The thumb changes the value when it is let go, so one redraw afterwards is
                    // enough. The other parts scroll through the action procedure while tracking.
                    TrackControl(control, local, nullptr);
                    DrawPreview();
                } else if (control && cp) {
                    TrackControl(control, local, SUTILITIES_PRESCROLL);
                }
            }
        } else if (event.what == keyDown && (event.modifiers & cmdKey)) {
            const char ch = char(event.message & charCodeMask);
            if (ch == '.' || ch == 'w' || ch == 'W') open = false;
        } else if (event.what == updateEvt) {
            WindowPtr window = reinterpret_cast<WindowPtr>(event.message);
            if (window == SUTILITIES_PREVWINDOW) {
                // BeginUpdate empties the window's update region. Without it the same update event
                // would keep coming back.
                BeginUpdate(window);
                DrawPreview();
                EndUpdate(window);
            } else {
                // The windows underneath keep redrawing while the view is open.
                DotheUpdate(event);
            }
        } else if (event.what == osEvt && (event.message & 1)) {
            CARBONSUPPORT_MAKEMETHEFRONTPROCESS();
        }
    }
    // The control goes before its window, since DisposeWindow also disposes of the controls it
    // still holds.
    DisposeControl(SUTILITIES_PREVSCROLL);
    DisposeWindow(SUTILITIES_PREVWINDOW);
    KillPicture(SUTILITIES_CURRENTPREPICT);
    SUTILITIES_PREVSCROLL = nullptr;
    SUTILITIES_PREVWINDOW = nullptr;
    SUTILITIES_CURRENTPREPICT = nullptr;
    // The current port was the view window's, which no longer exists.
    SetPort(saved);
}
