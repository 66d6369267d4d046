/*
 * Shows one help topic in a resizable window with a scroll bar, and lets the user print the text
 * or save it to a file. HELP_BRINGUPHELP builds the window, loads the topic and then runs its own
 * event loop, handing events to HELP_HANDLELOCHELP until that returns true. Window, text and bar
 * live in globals that the helpers use directly, so those helpers need the window to be open. The
 * bar counts units of 12 pixels while the text moves in pixels, so the two must be moved together.
 * HELP_CLOSEHELP frees the window and keeps its size in "Pay Defaults".
 */
#include "ui/Help.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "platform/Durable.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/Memory.h"
#include "platform/Pictures.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/NewUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"

DialogPtr GLOBALVARIABLES_HELPWINDOW = nullptr;
TEHandle GLOBALVARIABLES_HELPTEXT = nullptr;
ControlHandle GLOBALVARIABLES_HELPVSCROLL = nullptr;
// The bar value worked out by HELP_SETSCRBAR from how far the text is scrolled. Scrolling by key
// or mouse changes the bar but not this variable.
SmallInt HELP_TOPLINE = 0;
// The count of lines taken to fit in the view. HELP_SETSCRBAR can only raise it, so it has to be
// set to a low start before that call.
SmallInt HELP_LINESINF = 1;
// The height of the topic's first line once one is loaded. It serves to estimate HELP_LINESINF
// after the window changes size.
SmallInt HELP_AVGHT = 12;

namespace {

constexpr SmallInt kHelpDialog = 171;
constexpr DialogItemIndex kTitleItem = 4;
constexpr DialogItemIndex kScrollItem = 5;
constexpr DialogItemIndex kPrintItem = 6;
constexpr DialogItemIndex kSaveItem = 7;
constexpr SmallInt kPressedPicture = 609;
constexpr ResType kSizeType = FourCC("HpPf");
constexpr ResID kSizeID = 129;
constexpr SmallInt kLinePixels = 12;  // one unit of the scroll bar
constexpr SmallInt kLineY = 44;       // the line above the text
constexpr SmallInt kMinWidth = 417;
constexpr SmallInt kMinHeight = 150;
constexpr SmallInt kDefaultWidth = 417;
constexpr SmallInt kDefaultHeight = 247;

WindowPtr HelpWindow() { return GetDialogWindow(GLOBALVARIABLES_HELPWINDOW); }

Rect PortRect() {
    Rect r{};
    GetWindowPortBounds(HelpWindow(), &r);
    return r;
}

// The pointer comes straight from the text handle, so it holds only while that block stays where
// it is. Fetch it again after calls that may move memory.
TEPtr Text() { return *GLOBALVARIABLES_HELPTEXT; }

// The height of lines first to last (from 0, inclusive) of the text.
LongInt LinesHeight(SmallInt first, SmallInt last) {
    // An inverted range and an empty text both measure 0, which lets callers pass a computed last
    // line that is negative.
    if (last < first || Text()->nLines == 0) return 0;
    return TEGetHeight(std::min<LongInt>(last, Text()->nLines - 1) + 1, first + 1, GLOBALVARIABLES_HELPTEXT);
}

void PlaceScrollBar() {
    const Rect p = PortRect();
    // In a window 247 pixels high the bar runs from 44 to 233 (height 189), which leaves the
    // bottom right corner free for the grow icon.
    MoveControl(GLOBALVARIABLES_HELPVSCROLL, SmallInt(p.right - 15), kLineY);
    SizeControl(GLOBALVARIABLES_HELPVSCROLL, 16, SmallInt(p.bottom - 58));
}

// Scrolls the text by delta pixels (a positive delta moves it up).
void ScrollText(LongInt delta) {
    // TEScroll moves text down for positive values, hence the changed sign. The clamp keeps the
    // distance within a SmallInt.
    if (delta != 0) TEScroll(0, SmallInt(std::clamp<LongInt>(-delta, -32000, 32000)), GLOBALVARIABLES_HELPTEXT);
}

void Alert(const std::string& text) { utilities::StopMessage(Str255(text)); }

// "Pay Defaults", open while this lives; the resource file current before is current again afterwards.
class PayDefaults {
public:
    // The current file is noted before the open, because opening a resource file makes the new one
    // current.
    PayDefaults() : previous_(CurResFile()) {
        ref_ = HOpenResFile(GLOBALVARIABLES_SYSDRIVE, GLOBALVARIABLES_PDVREFNUM, Str255(kPayDefaultsName), fsRdWrShPerm);
        if (ref_ > 0) UseResFile(ref_);
    }
    ~PayDefaults() {
        if (ref_ > 0) CloseResFile(ref_);
        // When both numbers are equal, the close above has just ended that very file, so it can't
        // be made current again.
        if (previous_ > 0 && previous_ != ref_) UseResFile(previous_);
    }
    PayDefaults(const PayDefaults&) = delete;
    PayDefaults& operator=(const PayDefaults&) = delete;
    bool ok() const { return ref_ > 0; }

private:
    SmallInt previous_;
    SmallInt ref_ = -1;
};

// The window's size kept in "Pay Defaults" (height, width), bounded by the screen.
Point StoredSize() {
    Point size{kDefaultHeight, kDefaultWidth};
    PayDefaults file;
    if (!file.ok()) return size;
    // Get1Resource looks in the current resource file only, which is "Pay Defaults" as long as the
    // object above lives.
    Handle h = Get1Resource(kSizeType, kSizeID);
    if (h && GetHandleSize(h) >= 4) {
        // The first handle serves only to check that the resource is there and holds two
        // SmallInts. The values are read from the handle of the second fetch; if that gives none,
        // the default size stands.
        ReleaseResource(h);
        h = PAYROLLVARIABLES_ADJGETRESOURCE(kSizeType, kSizeID, Str255("PointHndl"));
        if (h) {
            const SmallInt* v = reinterpret_cast<const SmallInt*>(*h);
            // The height comes first and the width second, the order in which StoreSize writes
            // them.
            size = Point{v[0], v[1]};
            ReleaseResource(h);
        }
        const Rect bounds = CARBONSUPPORT_GETDRAGRECT();
        // A height that leaves less than 30 pixels of the drag area free is replaced by a fixed
        // one, not cut to fit; the width below is treated likewise with 10 pixels.
        if (size.v > bounds.bottom - bounds.top - 30) size.v = 455;
        if (size.h > bounds.right - bounds.left - 10) size.h = 663;
    } else if (h) {
        ReleaseResource(h);
    }
    // A stored size below the window's least is raised to it.
    size.v = std::max(size.v, kMinHeight);
    size.h = std::max(size.h, kMinWidth);
    return size;
}

// Keeps the window's size in "Pay Defaults"; nothing when it cannot be opened.
void StoreSize(SmallInt height, SmallInt width) {
    PayDefaults file;
    if (!file.ok()) return;
    Handle h = Get1Resource(kSizeType, kSizeID);
    if (h) {
        ReleaseResource(h);
        h = PAYROLLVARIABLES_ADJGETRESOURCE(kSizeType, kSizeID, Str255("PointHndl"));
    }
    if (h && GetHandleSize(h) < 4) SetHandleSize(h, 4);
    // Reached both when the file has no such resource and when the second fetch gave nothing.
    if (!h) {
        h = NewHandleClear(4);
        AddResource(h, kSizeType, kSizeID, Str255("Help Prefs"));
        if (ResError() != noErr) {
            // A handle that AddResource did not take still belongs to this function, so it is
            // disposed of here. After success it belongs to the resource file and is released
            // instead.
            DisposeHandle(h);
            return;
        }
    }
    SmallInt* v = reinterpret_cast<SmallInt*>(*h);
    v[0] = height;
    v[1] = width;
    PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255("PointHndl"));
    // The write has to come before the release, which drops the copy in memory.
    WriteResource(h);
    ReleaseResource(h);
}

void DrawHelpWindow() {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    WindowPtr w = HelpWindow();
    SetPortWindowPort(w);
    const Rect p = PortRect();
    const Rect grow{SmallInt(p.bottom - 16), SmallInt(p.right - 16), p.bottom, p.right};
    // BeginUpdate limits drawing to the invalid area, so the grow corner is added to it first;
    // otherwise DrawGrowIcon could be clipped away.
    InvalWindowRect(w, &grow);
    BeginUpdate(w);
    MoveTo(0, kLineY);
    LineTo(p.right, kLineY);
    TEUpdate(&p, GLOBALVARIABLES_HELPTEXT);
    DrawDialog(GLOBALVARIABLES_HELPWINDOW);
    DrawGrowIcon(w);
    DrawControls(w);
    EndUpdate(w);
    SetPort(saved);
}

}  // namespace

// Moves bar and text together for one click or key step. It is also the action TrackControl
// repeats while the mouse is held; a part it doesn't know, such as none when the mouse has left
// the arrow, leaves delta at 0 and scrolls nothing.
void HELP_HELPSCROLL(ControlHandle control, ControlPartCode part) {
    const SmallInt value = GetControlValue(control);
    const SmallInt maximum = GetControlMaximum(control);
    const SmallInt minimum = GetControlMinimum(control);
    // At either end the bar cannot move further, and without this return the text would still be
    // shifted by a full step.
    if (((part == kControlDownButtonPart || part == kControlPageDownPart) && value == maximum) ||
        ((part == kControlUpButtonPart || part == kControlPageUpPart) && value == minimum))
        return;
    LongInt delta = 0;
    switch (part) {
    case kControlPageDownPart:
        if (value + 10 > maximum) {
            // A page is 10 units or what is left. From 35 with a maximum of 40 the text moves 5 *
            // 12 = 60 pixels instead of 120. The delta is taken from the value read at the start,
            // before the bar changes.
            delta = LongInt(maximum - value) * kLinePixels;
            SetControlValue(control, maximum);
        } else {
            SetControlValue(control, SmallInt(value + 10));
            delta = 10 * kLinePixels;
        }
        break;
    case kControlPageUpPart:
        if (value - 10 < 0) {
            // Near the top the delta is negative and cut short: from 4 with a minimum of 0 it is
            // -48.
            delta = LongInt(minimum - value) * kLinePixels;
            SetControlValue(control, 0);
        } else {
            SetControlValue(control, SmallInt(value - 10));
            delta = -10 * kLinePixels;
        }
        break;
    case kControlUpButtonPart:
        SetControlValue(control, SmallInt(value - 1));
        delta = -kLinePixels;
        break;
    case kControlDownButtonPart:
        SetControlValue(control, SmallInt(value + 1));
        delta = kLinePixels;
        break;
    default: break;
    }
    ScrollText(delta);
}

void HELP_HANDLEHELPSCROLL(const EventRecord& event) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(HelpWindow());
    Point local = event.where;
    // The event holds screen coordinates, while FindControl and TrackControl want those of the
    // window. The conversion uses the current port, which is why the port is set first.
    GlobalToLocal(&local);
    ControlHandle control = nullptr;
    const ControlPartCode part = FindControl(local, HelpWindow(), &control);
    if (control == GLOBALVARIABLES_HELPVSCROLL) {
        if (part == kControlIndicatorPart) {
            // Dragging the thumb runs without an action, so the text moves once after the mouse is
            // released. From 5 to 9 it scrolls 4 * 12 = 48 pixels.
            const SmallInt old = GetControlValue(control);
            TrackControl(control, local, nullptr);
            ScrollText(LongInt(GetControlValue(control) - old) * kLinePixels);
        } else if (part != kControlNoPart) {
            TrackControl(control, local, NewControlActionUPP(HELP_HELPSCROLL));
        }
    }
    SetPort(saved);
}

// Recomputes the bar's maximum and value from the text's present layout and scroll offset. The
// line breaks must be up to date, so it follows the insertion of text or TECalText.
void HELP_SETSCRBAR() {
    TEPtr te = Text();
    const SmallInt lines = te->nLines;
    const LongInt view = te->viewRect.bottom - te->viewRect.top;
    // The range holds HELP_LINESINF + 1 lines. With enough 12-pixel lines, a view of 182 pixels
    // and a start of 1, the count stops at 15, because 16 lines make 192 pixels.
    while (LinesHeight(HELP_TOPLINE, SmallInt(HELP_TOPLINE + HELP_LINESINF)) < view &&
           HELP_TOPLINE + HELP_LINESINF < lines)
        ++HELP_LINESINF;
    // The number of pixels the text has been moved up: destRect moves with the text while viewRect
    // stays in place.
    const LongInt scrolled = te->viewRect.top - te->destRect.top;
    HELP_TOPLINE = 0;
    if (scrolled > 0) {
        // Finds the top line approximately, by steps that halve. With 16 lines of 12 pixels
        // scrolled by 60, HELP_TOPLINE goes 8, 4, 2, 3.
        for (SmallInt step = SmallInt(lines / 2); step > 0; step = SmallInt(step / 2)) {
            if (LinesHeight(0, HELP_TOPLINE) >= scrolled)
                HELP_TOPLINE = SmallInt(HELP_TOPLINE - step);
            else
                HELP_TOPLINE = SmallInt(HELP_TOPLINE + step);
        }
        // The search can end below zero. With 16 lines scrolled by 5 pixels it goes -8, -4, -2,
        // -1, and the bar needs 0.
        HELP_TOPLINE = std::max<SmallInt>(HELP_TOPLINE, 0);
    }
    const LongInt more = lines - HELP_LINESINF;
    // With 40 lines of which 15 fit, the maximum is 25 + 1 = 26, or 27 when the text is already
    // scrolled. A text that fits and is not scrolled gives 0, which leaves the bar nothing to
    // scroll.
    LongInt maximum = more > 0 ? more + 1 : 0;
    if (scrolled != 0) ++maximum;
    SetControlMaximum(GLOBALVARIABLES_HELPVSCROLL, SmallInt(std::min<LongInt>(maximum, 32767)));
    SetControlValue(GLOBALVARIABLES_HELPVSCROLL, HELP_TOPLINE);
}

// Moves the text to agree with the bar's value, so HELP_SETSCRBAR must have set the bar before.
// Here a positive delta moves the text down.
void HELP_TEXTADJUST() {
    TEPtr te = Text();
    const LongInt scrolled = te->viewRect.top - te->destRect.top;
    const SmallInt value = GetControlValue(GLOBALVARIABLES_HELPVSCROLL);
    const LongInt delta = value == 0 ? scrolled : scrolled - LinesHeight(0, value);
    if (delta != 0) TEPinScroll(0, SmallInt(std::clamp<LongInt>(delta, -32000, 32000)), GLOBALVARIABLES_HELPTEXT);
}

// Lays everything out again after the window has changed size. The caller must have made the help
// window the current port, because EraseRect draws in whichever port is current.
void HELP_HANDLEHELPCHANGE() {
    const Rect p = PortRect();
    EraseRect(&p);
    InvalWindowRect(HelpWindow(), &p);
    const Rect area{45, 5, SmallInt(p.bottom - 20), SmallInt(p.right - 20)};
    Text()->viewRect = area;
    // Giving both rectangles the same top also removes any scroll offset, so the text is back at
    // its beginning after a resize.
    Text()->destRect = area;
    TECalText(GLOBALVARIABLES_HELPTEXT);
    // An estimate for HELP_SETSCRBAR to raise: a window 247 high gives 182 / 12 = 15. The lower
    // bound of 1 prevents a division by zero.
    HELP_LINESINF = SmallInt((area.bottom - area.top) / std::max<SmallInt>(HELP_AVGHT, 1));
    PlaceScrollBar();
    HELP_SETSCRBAR();
    HELP_TEXTADJUST();
    InitCursor();
}

void HELP_GROWHELPWIND(Point where) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(HelpWindow());
    const Rect bounds = CARBONSUPPORT_GETDRAGRECT();
    // For GrowWindow this is not an area: top and left hold the least height and width, bottom and
    // right the greatest.
    const Rect limits{kMinHeight, kMinWidth, bounds.bottom, bounds.right};
    const long size = GrowWindow(HelpWindow(), where, &limits);
    if (size != 0) {
        // GrowWindow packs the new height in the high word and the width in the low word. A result
        // of 0 means no change and is skipped.
        SizeWindow(HelpWindow(), std::max<SmallInt>(SmallInt(size & 0xFFFF), kMinWidth),
                   std::max<SmallInt>(SmallInt(size >> 16), kMinHeight), true);
        HELP_HANDLEHELPCHANGE();
    }
    SetPort(saved);
}

// Prints by wrapping the window's own text to the page width for a while, so line breaks on paper
// can differ from those on screen. A cancelled print dialog returns before the text is touched.
void HELP_PRINTHELP() {
    PMPrintSettings settings = nullptr;
    if (!CARBONSUPPORT_HANDLEPRINTWINDOW(settings)) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    Rect page = CARBONSUPPORT_READYPRINTING(settings);
    TEPtr te = Text();
    // Kept because it holds the scroll offset as well as the width; restoring it at the end puts
    // the window's text back where it was.
    const Rect kept = te->destRect;
    auto inset = [](Rect r) { return Rect{SmallInt(r.top + 20), SmallInt(r.left + 20), SmallInt(r.bottom - 20), SmallInt(r.right - 20)}; };
    Rect r = inset(page);
    te->destRect = r;
    TECalText(GLOBALVARIABLES_HELPTEXT);
    const std::string text = platform::TEText(GLOBALVARIABLES_HELPTEXT);
    SmallInt line = 0;
    bool first = true;
    while (line < Text()->nLines) {
        // The first page is already open from CARBONSUPPORT_READYPRINTING, so only later ones
        // close their predecessor.
        if (!first) {
            CARBONSUPPORT_PRINTINGCLOSEPAGE();
            r = inset(CARBONSUPPORT_PRINTINGOPENNEXTPAGE(settings));
        }
        first = false;
        // DrawChar draws on a baseline, so y starts one line height below the top margin and not
        // on it. Further lines add their own heights, as these can differ with the style.
        LongInt y = r.top + Text()->lineHeights[std::size_t(line)];
        while (line < Text()->nLines && y < r.bottom) {
            MoveTo(r.left, SmallInt(y));
            // Characters are drawn singly because font, face and size can change inside a line.
            // The next line's start marks the end of this one.
            for (SmallInt at = Text()->lineStarts[std::size_t(line)]; at < Text()->lineStarts[std::size_t(line) + 1]; ++at) {
                TextStyle style;
                SmallInt height = 0, ascent = 0;
                TEGetStyle(at, &style, &height, &ascent, GLOBALVARIABLES_HELPTEXT);
                TextFont(style.tsFont);
                TextFace(style.tsFace);
                TextSize(style.tsSize);
                const char c = text[std::size_t(at)];
                // The return at a paragraph's end belongs to the line's range but is no visible
                // character.
                if (c != '\r') DrawChar(c);
            }
            ++line;
            if (line < Text()->nLines) y += Text()->lineHeights[std::size_t(line)];
        }
    }
    CARBONSUPPORT_PRINTINGCLOSEPAGE();
    CARBONSUPPORT_PRINTINGCLOSEDOCUMENT(settings);
    Text()->destRect = kept;
    TECalText(GLOBALVARIABLES_HELPTEXT);
    InitCursor();
    SetPort(saved);
}

void HELP_SAVEHELP() {
    FSSpec spec{};
    // A cancelled file dialog ends the command without a message.
    if (!CARBONSUPPORT_MYPUTFILE(Str255("Save file as"), Str255("Varezev Help"), FourCC("ttxt"), FourCC("TEXT"), spec))
        return;
    // The file is made when missing; its text is written beside it and
    // swapped in whole, so a failed save leaves an older file as it was.
    FInfo info{};
    OSErr err = FSpGetFInfo(&spec, &info);
    if (err == noErr) {
        info.fdType = FourCC("TEXT");
        info.fdCreator = FourCC("ttxt");
        err = FSpSetFInfo(&spec, &info);
    } else {
        err = FSpCreate(&spec, FourCC("ttxt"), FourCC("TEXT"), 0);
    }
    const std::string text = platform::TEText(GLOBALVARIABLES_HELPTEXT);
    if (err == noErr && !platform::durable::ReplaceFile(platform::PathOfSpec(spec), text.data(), text.size())) err = ioErr;
    if (err != noErr)
        Alert("Error #" + std::to_string(err) + " creating \"" + Str255(spec.name).utf8() + "\".  I can't continue.");
    else
        utilities::TellWritten("The help text", utilities::WrittenWhere(spec));
    InitCursor();
}

// Also the way out when HELP_BRINGUPHELP fails after making the text, so the window's size is
// stored then too. A second call finds the window nil and does nothing.
void HELP_CLOSEHELP() {
    if (GLOBALVARIABLES_HELPWINDOW == nullptr) return;
    // The size must be read while the window still exists; it is stored only after everything is
    // disposed of.
    const Rect p = PortRect();
    const SmallInt height = SmallInt(p.bottom - p.top), width = SmallInt(p.right - p.left);
    TEDispose(GLOBALVARIABLES_HELPTEXT);
    GLOBALVARIABLES_HELPTEXT = nullptr;
    DisposeDialog(GLOBALVARIABLES_HELPWINDOW);
    GLOBALVARIABLES_HELPWINDOW = nullptr;
    // The bar goes with its dialog, so only the pointer is cleared.
    GLOBALVARIABLES_HELPVSCROLL = nullptr;
    StoreSize(height, width);
}

// Handles one event and returns true when the help window is to close. Keys and clicks not
// finished here go on to DialogSelect, which reports the print and save buttons.
bool HELP_HANDLELOCHELP(const EventRecord& event) {
    bool handled = false;
    bool done = false;
    WindowPtr own = HelpWindow();
    switch (event.what) {
    case keyDown:
    case autoKey: {
        const uint8_t c = uint8_t(event.message & charCodeMask);
        ControlHandle bar = GLOBALVARIABLES_HELPVSCROLL;
        const SmallInt value = GetControlValue(bar), maximum = GetControlMaximum(bar);
        if ((event.modifiers & cmdKey) && (c == 27 || c == '.' || c == 'W' || c == 'w')) {
            // Setting handled as well keeps the key from reaching DialogSelect below.
            done = handled = true;
        } else if (c == 12) {
            HELP_HELPSCROLL(bar, kControlPageDownPart);
            handled = true;
        } else if (c == 11) {
            HELP_HELPSCROLL(bar, kControlPageUpPart);
            handled = true;
        } else if (c == 31) {
            HELP_HELPSCROLL(bar, kControlDownButtonPart);
            handled = true;
        } else if (c == 30) {
            HELP_HELPSCROLL(bar, kControlUpButtonPart);
            handled = true;
        } else if (c == 1 && value > 0) {
            SetControlValue(bar, 0);
            ScrollText(-LongInt(value) * kLinePixels);
            handled = true;
        } else if (c == 4 && value < maximum) {
            SetControlValue(bar, maximum);
            ScrollText(LongInt(maximum - value) * kLinePixels);
            handled = true;
        } else if (c == 27) {
            done = handled = true;
        }
        break;
    }
    case mouseDown: {
        WindowPtr window = nullptr;
        const WindowPartCode part = FindWindow(event.where, &window);
        // Clicks elsewhere are dropped, so the help window acts as modal while its loop runs.
        if (window != own) return false;  // other windows and the menu bar are not served
        switch (part) {
        case inContent: {
            GrafPtr saved = nullptr;
            GetPort(&saved);
            SetPortWindowPort(own);
            Point local = event.where;
            GlobalToLocal(&local);
            ControlHandle control = nullptr;
            FindControl(local, own, &control);
            SetPort(saved);
            if (control == GLOBALVARIABLES_HELPVSCROLL) HELP_HANDLEHELPSCROLL(event);
            break;
        }
        case inDrag: DragWindow(own, event.where, &GLOBALVARIABLES_DRAGRECT); return false;
        case inGrow: HELP_GROWHELPWIND(event.where); return false;
        // True only when the mouse is released inside the close box, so sliding off it keeps the
        // window open.
        case inGoAway: return TrackGoAway(own, event.where);
        case inZoomIn:
        case inZoomOut:
            if (TrackBox(own, event.where, part)) {
                GrafPtr saved = nullptr;
                GetPort(&saved);
                // ZoomWindow and the new layout both expect the help window as the current port.
                SetPortWindowPort(own);
                ZoomWindow(own, part, true);
                HELP_HANDLEHELPCHANGE();
                SetPort(saved);
            }
            return false;
        default: return false;
        }
        break;
    }
    case osEvt:
        // Bit 0 tells a resume from a suspend; only a resume brings the program to the front.
        if (event.message & 1) CARBONSUPPORT_MAKEMETHEFRONTPROCESS();
        return false;
    case updateEvt:
        if (EventWindow(event) == own)
            DrawHelpWindow();
        else
            DotheUpdate(event);
        return false;
    default: break;
    }
    DialogItemIndex item = 0;
    if (!handled && IsDialogEvent(&event)) {
        DialogPtr which = nullptr;
        if (DialogSelect(&event, &which, &item) && which == GLOBALVARIABLES_HELPWINDOW) {
            if (item == kPrintItem) HELP_PRINTHELP();
            if (item == kSaveItem) HELP_SAVEHELP();
        }
    }
    return done;
}

// Opens the help window on a topic and returns only after it has closed. While one is open, a
// further call does nothing.
void HELP_BRINGUPHELP(DialogPtr dialog, SmallInt item, bool skipPicture, SmallInt topic) {
    if (GLOBALVARIABLES_HELPWINDOW != nullptr) return;
    // 1.
    if (!skipPicture) {
        PicHandle pressed = GetPicture(kPressedPicture);
        const bool counts = NEWUTILS_HANDLEPICTURE(dialog, item, true, false, pressed);
        if (pressed) ReleaseResource(reinterpret_cast<Handle>(pressed));
        // With skipPicture false, a result of false from the picture handling ends the call before
        // anything is opened.
        if (!counts) return;
    }
    // 2.
    const Point size = StoredSize();
    // 3.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    GLOBALVARIABLES_HELPWINDOW = GetNewDialog(kHelpDialog, nullptr, kFirstWindowOfClass);
    if (GLOBALVARIABLES_HELPWINDOW == nullptr) {
        SetPort(saved);
        return;
    }
    ControlHandle title = nullptr;
    if (GetDialogItemAsControl(GLOBALVARIABLES_HELPWINDOW, kTitleItem, &title) == noErr && title) {
        ControlFontStyleRec style{};
        style.flags = kControlUseSizeMask;
        style.size = 10;
        SetControlFontStyle(title, &style);
    }
    SetDialogDefaultItem(GLOBALVARIABLES_HELPWINDOW, 1);
    SetPortWindowPort(HelpWindow());
    SizeWindow(HelpWindow(), size.h, size.v, false);
    // 4.
    GetDialogItemAsControl(GLOBALVARIABLES_HELPWINDOW, kScrollItem, &GLOBALVARIABLES_HELPVSCROLL);
    if (GLOBALVARIABLES_HELPVSCROLL == nullptr) {
        // Used when the dialog supplies no scroll bar control. These bounds are provisional, since
        // PlaceScrollBar sets the real ones straight after.
        const Rect bar{kLineY, 0, 60, 16};
        GLOBALVARIABLES_HELPVSCROLL = NewControl(HelpWindow(), &bar, Str255(), true, 0, 0, 0, scrollBarProc, 0);
    }
    PlaceScrollBar();
    const Rect area{45, 3, SmallInt(size.v - 18), SmallInt(size.h - 19)};
    GLOBALVARIABLES_HELPTEXT = TEStyleNew(&area, &area);
    HELP_TOPLINE = 0;
    HELP_LINESINF = 1;
    // 5.
    const SmallInt previous = CurResFile();
    const SmallInt file = HOpenResFile(CARBONSUPPORT_ORIGINALVOLUME, GLOBALVARIABLES_ALTVREFS[0],
                                       Str255(kOlderHelpFileName), fsRdWrShPerm);
    // Both a failed open and a zero folder reference count as failure, so a file that did open is
    // closed first.
    if (file <= 0 || GLOBALVARIABLES_ALTVREFS[0] == 0) {
        if (file > 0) CloseResFile(file);
        HELP_CLOSEHELP();
        SetPort(saved);
        Alert("Can't open \"Duridad 10 Irad\", which must be in the same folder as Varezev, or in the \"Defaults "
              "ƒ\" folder.");
        return;
    }
    UseResFile(file);
    // The sign of the topic is ignored: -130 and 130 load the same resource. Text and styles share
    // this number.
    const SmallInt id = SmallInt(std::abs(LongInt(topic)));
    // 6.
    Handle text = Get1Resource(FourCC("TEXT"), id);
    // The text is required, while missing styles are accepted further down. The file is closed and
    // the earlier one made current before HELP_CLOSEHELP, which opens "Pay Defaults" itself.
    if (text == nullptr) {
        InitCursor();
        CloseResFile(file);
        if (previous > 0) UseResFile(previous);
        HELP_CLOSEHELP();
        SetPort(saved);
        Alert("Can't access the help screen, sorry.");
        return;
    }
    // 7.
    ShowWindow(HelpWindow());
    SelectWindow(HelpWindow());
    // 8.
    Handle styles = Get1Resource(FourCC("styl"), id);
    // TEStyleInsert gets a bare pointer into the block and allocates memory itself, so the block
    // is locked to keep it from moving meanwhile.
    HLock(text);
    TEStyleInsert(*text, GetHandleSize(text), reinterpret_cast<StScrpHandle>(styles), GLOBALVARIABLES_HELPTEXT);
    HUnlock(text);
    // 9.
    HELP_SETSCRBAR();
    // TextEdit now has its own copy, so the resources can go before the loop starts.
    ReleaseResource(text);
    if (styles) ReleaseResource(styles);
    CloseResFile(file);
    if (previous > 0 && previous != file) UseResFile(previous);
    // 10.
    HELP_AVGHT = Text()->lineHeights.empty() ? kLinePixels : Text()->lineHeights[0];
    SetWRefCon(HelpWindow(), id);
    // 11.
    InitCursor();
    SetPort(saved);
    for (;;) {
        EventRecord event{};
        // WaitNextEvent returns false for a null event, at the latest after 15 ticks (a quarter of
        // a second), and the loop just waits again.
        if (!WaitNextEvent(everyEvent, &event, 15, GLOBALVARIABLES_WNERGN)) continue;
        if (HELP_HANDLELOCHELP(event)) break;
    }
    HELP_CLOSEHELP();
    SetPort(saved);
}
