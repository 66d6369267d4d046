/*
 * Shows the finished pages of a report, a linked list of pictures, in a window that runs its own
 * event loop until the user leaves it. REPORTUTILS_HANDLEPREVIEW sets up the menu, window and
 * scroll bars, then turns events into page changes, printing, queueing or a visit to the page
 * index, which runs a second loop of the same kind. The window, its two bars, the page shown and
 * its frame are globals, because the scroll bar callback and the drawing helpers read them. A page
 * change only records the new picture and invalidates the page area; the update event that follows
 * draws it. The pictures stay with the list and are not disposed here. PreviewName objects supply
 * the name for the window title and decide whether queueing can be offered.
 */
#include "reports/framework/ReportPreview.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainMenus.h"
#include "platform/MenuBarService.h"
#include "platform/Events.h"
#include "platform/Menus.h"
#include "platform/Pictures.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "reports/framework/P7Reports.h"
#include "reports/framework/ReportQueue.h"
#include "storage/CarbonSupport.h"
#include "ui/HMHelpManager.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

WindowPtr REPORTUTILS_PREVWINDOW = nullptr;
ControlHandle REPORTUTILS_PREHSCROLL = nullptr;
ControlHandle REPORTUTILS_PREVSCROLL = nullptr;
PicHandle REPORTUTILS_CURRENTPREPICT = nullptr;

namespace {

// The bars are really 16 points wide: they are placed one point over the port's edge, so 15 points
// of the port are covered.
constexpr SmallInt kBarWidth = 15;
// Both steps are in points, since the preview's scroll bar values are offsets into the page.
constexpr SmallInt kPageStep = 300;
constexpr SmallInt kArrowStep = 30;
constexpr SmallInt kAppleMenuID = 1;
constexpr uint8_t kCommandPeriod = '.';

// One entry for each preview opened with at least one page, holding the picture bytes page by
// page. Entries pile up until ResetReportPreview clears them.
std::vector<std::vector<std::string>> gScreenPreviews;

SmallInt Width(const Rect& r) { return SmallInt(r.right - r.left); }
SmallInt Height(const Rect& r) { return SmallInt(r.bottom - r.top); }

// A null picture gives an empty rectangle, so width and height come out as 0. Code that divides by
// them has to test for that first, as LayOutIndex does.
Rect PictureFrame(PicHandle picture) {
    Rect frame{};
    if (picture) QDGetPictureBounds(picture, &frame);
    return frame;
}

Rect PortRect(WindowPtr window) {
    Rect r{};
    GetWindowPortBounds(window, &r);
    return r;
}

// The part of the preview window the page is drawn in: the port less the
// scroll bars at the right and the bottom.
Rect PageArea() {
    Rect r = PortRect(REPORTUTILS_PREVWINDOW);
    r.right = SmallInt(r.right - kBarWidth);
    r.bottom = SmallInt(r.bottom - kBarWidth);
    return r;
}

// Draws the page shown at its scrolled place inside the page area; the
// clip is the whole port afterwards.
void DrawCurrentPage() {
    if (!REPORTUTILS_CURRENTPREPICT) return;
    const Rect area = PageArea();
    // Without this clip a page larger than the page area would be drawn over the scroll bars.
    ClipRect(&area);
    Rect at = REPORTUTILS_THEPICFRAME;
    // The offset is negative because scrolling down or right moves the page up or left: with the
    // vertical bar at 60, the page's top edge lies 60 points above the port's origin.
    OffsetRect(&at, SmallInt(-GetControlValue(REPORTUTILS_PREHSCROLL)),
               SmallInt(-GetControlValue(REPORTUTILS_PREVSCROLL)));
    DrawPicture(REPORTUTILS_CURRENTPREPICT, &at);
    const Rect whole = PortRect(REPORTUTILS_PREVWINDOW);
    ClipRect(&whole);
}

bool IsCommandKey(const EventRecord& event) {
    return (event.what == keyDown || event.what == autoKey) && (event.modifiers & cmdKey);
}

bool IsResume(const EventRecord& event) {
    // The high byte of an osEvt message tells its kind, and suspend and resume share one kind. The
    // resumeFlag bit separates the two, so a suspend is not taken for a resume.
    return event.what == osEvt && ((event.message >> 24) & 0xFF) == suspendResumeMessage &&
           (event.message & resumeFlag);
}

// The next event of a preview window's loop; false for a resume, which brings
// the program to the front and is used up.
bool NextEvent(EventRecord* event) {
    // A sleep of 0 makes the call return at once even when nothing happened, so the loops built on
    // this also receive null events and must ignore them.
    WaitNextEvent(everyEvent, event, 0, GLOBALVARIABLES_WNERGN);
    if (!IsResume(*event)) return true;
    CARBONSUPPORT_MAKEMETHEFRONTPROCESS();
    return false;
}

using carbonsupport::LocalPoint;

// The application's menus that the preview turns off while it is open.
struct MenuState {
    std::vector<MenuRef> whole;  // menus disabled as a whole
    MenuRef firstMenu = nullptr;  // item 2 of it is disabled
    MenuRef fileMenu = nullptr;   // its Quit item is disabled
};

// Item 0 stands for a menu as a whole. Menus that do not exist are left out of the list, so
// EnableApplicationMenus can walk it without null tests. The state returned has to be handed to
// that function when the preview closes, or the menus stay off.
MenuState DisableApplicationMenus() {
    MenuState state;
    state.firstMenu = GLOBALVARIABLES_NEWP7MENUS[0];
    if (state.firstMenu) DisableMenuItem(state.firstMenu, 2);
    for (int i = 1; i <= 12; ++i)
        if (MenuRef m = GLOBALVARIABLES_NEWP7MENUS[i]) state.whole.push_back(m);
    for (MenuRef m : {GLOBALVARIABLES_BROVIKMENU, GLOBALVARIABLES_INTERNETMENU, GLOBALVARIABLES_PURCHASESMENU,
                      GLOBALVARIABLES_G_HELPMENU})
        if (m) state.whole.push_back(m);
    for (MenuRef m : state.whole) DisableMenuItem(m, 0);
    state.fileMenu = GetMenuHandle(kFileMenu);
    if (state.fileMenu) DisableMenuItem(state.fileMenu, kQuitItem);
    return state;
}

void EnableApplicationMenus(const MenuState& state) {
    if (state.firstMenu) EnableMenuItem(state.firstMenu, 2);
    for (MenuRef m : state.whole) EnableMenuItem(m, 0);
    if (MenuRef third = GLOBALVARIABLES_NEWP7MENUS[2]) {
        EnableMenuItem(third, 8);
        EnableMenuItem(third, 10);
    }
    if (state.fileMenu) EnableMenuItem(state.fileMenu, kQuitItem);
}

// In these strings "/" gives the command key, a leading "(" disables the item and "(-" makes a
// dividing line. Previous Page starts disabled because the preview opens on the first page. Item
// numbers depend on the arguments: Exit Viewing is item 9, or 10 after Next Employee; Add to Queue
// is item 11 or 12, after its dividing line. Any change here must be matched in the kPreview item
// constants that REPORTUTILS_HANDLEPREVIEW compares with.
MenuRef BuildPreviewMenu(bool nextEmployee, bool queueable) {
    MenuRef menu = NewMenu(kPreviewMenuID, Str255("Preview"));
    for (const char* item : {"Next Page/+", "(Previous Page/-", "(-", "Index.../I", "(-", "Print Page...",
                             "Print All.../P", "(-"})
        AppendMenu(menu, Str255(item));
    if (nextEmployee) AppendMenu(menu, Str255("Next Employee.../N"));
    AppendMenu(menu, Str255("Exit Viewing/W"));
    if (queueable) {
        AppendMenu(menu, Str255("(-"));
        AppendMenu(menu, Str255("Add to Queue"));
    }
    return menu;
}

SmallInt PageCount() {
    SmallInt n = 0;
    for (PreviewHndl p = GLOBALVARIABLES_FIRSTPREVIEW; p; p = (**p).next) ++n;
    return n;
}

// Pages count from 1. A number below 1 or past the end of the list gives null, which the index
// uses to tell that a slot is empty.
PreviewHndl PageNumbered(SmallInt number) {
    PreviewHndl p = GLOBALVARIABLES_FIRSTPREVIEW;
    for (SmallInt i = 1; p && i < number; ++i) p = (**p).next;
    return number >= 1 ? p : nullptr;
}

// Lays the scroll bars out for the window's size and the page shown.
void LayOutPreview() {
    const Rect port = PortRect(REPORTUTILS_PREVWINDOW);
    // The same geometry as the rectangles the bars are created with. A port 500 points high gives
    // a bar of 487 points, from -1 to 486, which leaves the bottom right corner free for the grow
    // box.
    MoveControl(REPORTUTILS_PREVSCROLL, SmallInt(port.right - kBarWidth), SmallInt(port.top - 1));
    SizeControl(REPORTUTILS_PREVSCROLL, 16, SmallInt(Height(port) - 13));
    MoveControl(REPORTUTILS_PREHSCROLL, SmallInt(port.left - 1), SmallInt(port.bottom - kBarWidth));
    SizeControl(REPORTUTILS_PREHSCROLL, SmallInt(Width(port) - 13), 16);
    const Rect page = PictureFrame(REPORTUTILS_CURRENTPREPICT);
    // The maximum is the part of the page that exceeds the port and never falls below 0, so a page
    // smaller than the window cannot be scrolled.
    SetControlMaximum(REPORTUTILS_PREHSCROLL, SmallInt(std::max(0, Width(page) - Width(port))));
    SetControlMaximum(REPORTUTILS_PREVSCROLL, SmallInt(std::max(0, Height(page) - Height(port))));
}

// Shows a newly chosen page from the top-left corner.
void ChangeThePict(PicHandle picture) {
    const Rect whole = PortRect(REPORTUTILS_PREVWINDOW);
    // The bars lie outside the page area, so the clip has to be the whole port for them to be
    // redrawn.
    ClipRect(&whole);
    SetControlValue(REPORTUTILS_PREHSCROLL, 0);
    SetControlValue(REPORTUTILS_PREVSCROLL, 0);
    Draw1Control(REPORTUTILS_PREHSCROLL);
    Draw1Control(REPORTUTILS_PREVSCROLL);
    const Rect area = PageArea();
    EraseRect(&area);
    // The new page is not drawn here. This leads to an update event, and by the time the loop
    // handles it the picture and frame set below are in place for DrawCurrentPage.
    InvalWindowRect(REPORTUTILS_PREVWINDOW, &area);
    const Rect frame = PictureFrame(picture);
    // The frame is moved to start at 0,0, keeping only the picture's size, so that scroll values
    // of 0 show its top left corner wherever the picture's own bounds begin.
    REPORTUTILS_THEPICFRAME = Rect{0, 0, Height(frame), Width(frame)};
    REPORTUTILS_CURRENTPREPICT = picture;
}

void SetItem(MenuRef menu, SmallInt item, bool enabled) {
    if (enabled)
        EnableMenuItem(menu, item);
    else
        DisableMenuItem(menu, item);
}

// ---- The page index --------------------------------------------------------

struct IndexLayout {
    // The longer side of a page as drawn in the index. IndexSlot uses it as the step in both
    // directions.
    SmallInt slotSize = 0;
    Rect first{};
};

// Scales the first page so that two rows and two columns fit, and that one size serves all slots;
// a page of another size is stretched into it. Both drawing and mouse hits compute the layout
// through here, so they agree on where a page lies.
IndexLayout LayOutIndex(WindowPtr window) {
    const Rect port = PortRect(window);
    const Rect page = PictureFrame(GLOBALVARIABLES_FIRSTPREVIEW ? (**GLOBALVARIABLES_FIRSTPREVIEW).picture : nullptr);
    IndexLayout layout;
    double scale = 0;
    if (Height(page) > Width(page)) {
        // The 30 points are three gaps of 10: above, between and below the rows. A port 630 high
        // gives slots of 300, so a page of 792 by 612 is drawn 300 high and 232 wide.
        layout.slotSize = SmallInt((Height(port) - 30) / 2);
        scale = Height(page) > 0 ? double(layout.slotSize) / Height(page) : 0;
    } else {
        // A wide or square page is fitted by width instead: 30 points at the left, 10 between the
        // columns and 20 at the right, where the scroll bar takes 15. An empty frame also ends up
        // here, and the test below keeps the scale at 0 instead of dividing by zero.
        layout.slotSize = SmallInt((Width(port) - 60) / 2);
        scale = Width(page) > 0 ? double(layout.slotSize) / Width(page) : 0;
    }
    const auto scaled = [scale](SmallInt v) { return SmallInt(std::lround(v * scale)); };
    layout.first = Rect{scaled(page.top), scaled(page.left), scaled(page.bottom), scaled(page.right)};
    OffsetRect(&layout.first, 30, 10);
    return layout;
}

// Slot 1 to 4: left to right, then top to bottom.
Rect IndexSlot(const IndexLayout& layout, int slot) {
    Rect r = layout.first;
    const SmallInt step = SmallInt(layout.slotSize + 10);
    OffsetRect(&r, SmallInt((slot - 1) % 2 * step), SmallInt((slot - 1) / 2 * step));
    return r;
}

void DrawIndex(WindowPtr window, ControlHandle bar, SmallInt firstShown) {
    const Rect port = PortRect(window);
    Pattern gray;
    FillRect(&port, GetQDGlobalsGray(&gray));
    const IndexLayout layout = LayOutIndex(window);
    PreviewHndl page = PageNumbered(firstShown);
    // Stops at the end of the list, so a last screen with fewer than four pages leaves the other
    // slots gray.
    for (int slot = 1; slot <= 4 && page; ++slot, page = (**page).next) {
        const Rect r = IndexSlot(layout, slot);
        EraseRect(&r);
        FrameRect(&r);
        if ((**page).picture) DrawPicture((**page).picture, &r);
    }
    // Drawn last because the gray fill covers the whole port, the bar included.
    Draw1Control(bar);
}

}  // namespace

// ---------------------------------------------------------------------------
// Scrolling
// ---------------------------------------------------------------------------

void REPORTUTILS_PRESCROLL(ControlHandle control, ControlPartCode part) {
    if (!utilities::StepScrollBar(control, part, kPageStep, kArrowStep) || !REPORTUTILS_PREVWINDOW) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(REPORTUTILS_PREVWINDOW);
    const Rect area = PageArea();
    EraseRect(&area);
    DrawCurrentPage();
    DrawControls(REPORTUTILS_PREVWINDOW);
    SetPort(saved);
}

// The index bar counts rows of two pages, so an arrow moves by one row and a page click by two
// rows, a full screen of four pages. It only moves the value; the index is redrawn after the mouse
// is released.
void REPORTUTILS_PRESCROLL2(ControlHandle control, ControlPartCode part) { utilities::StepScrollBar(control, part, 2, 1); }

// ---------------------------------------------------------------------------
// The page index
// ---------------------------------------------------------------------------

void REPORTUTILS_SHOWTHEINDEX(PreviewHndl& page) {
    const SmallInt pages = PageCount();
    MenuRef select = NewMenu(kPageIndexMenuID, Str255("Select"));
    // One item per page in list order, which lets the menu item number serve directly as the page
    // number below.
    for (SmallInt i = 1; i <= pages; ++i) AppendMenuItemText(select, Str255("Page " + std::to_string(i)));
    InsertMenu(select, 0);
    MenuRef first = GLOBALVARIABLES_THEMENU[1];
    MenuRef third = GLOBALVARIABLES_THEMENU[3];
    if (first) DisableMenuItem(first, 0);
    if (third) DisableMenuItem(third, 0);
    DrawMenuBar();

    // The window: the screen inset by 12, 30 points lower at the top, as wide
    // as high plus 20, centred; a wide page gets 30 points more each side.
    Rect bounds = CARBONSUPPORT_GETDRAGRECT();
    InsetRect(&bounds, 12, 12);
    bounds.top = SmallInt(bounds.top + 30);
    const SmallInt width = SmallInt(Height(bounds) + 20);
    const SmallInt centre = SmallInt(Width(CARBONSUPPORT_GETDRAGRECT()) / 2);
    bounds.left = SmallInt(centre - width / 2);
    bounds.right = SmallInt(bounds.left + width);
    const Rect firstFrame =
        PictureFrame(GLOBALVARIABLES_FIRSTPREVIEW ? (**GLOBALVARIABLES_FIRSTPREVIEW).picture : nullptr);
    if (Width(firstFrame) > Height(firstFrame)) InsetRect(&bounds, -30, 0);
    WindowPtr window = NewCWindow(nullptr, &bounds, Str255("Report Page Index:"), true, noGrowDocProc,
                                  kFirstWindowOfClass, true, 0);
    platform::ServeMenuBarIn(window);
    SetPortWindowPort(window);
    const Rect port = PortRect(window);
    const Rect barRect{SmallInt(port.top - 1), SmallInt(port.right - kBarWidth), SmallInt(port.bottom + 1),
                       SmallInt(port.right + 1)};
    // Counts the rows below the first two, rounding an odd page up to a full row: 5 or 6 pages
    // give 1, 7 or 8 give 2, and up to 4 pages need no scrolling.
    const SmallInt maximum = pages <= 4 ? 0 : SmallInt((pages - 4 + 1) / 2);
    ControlHandle bar = NewControl(window, &barRect, Str255(), true, 0, 0, maximum, scrollBarProc, 0);

    SmallInt firstShown = 1;
    SmallInt picked = 0;
    for (bool open = true; open;) {
        EventRecord event{};
        if (!NextEvent(&event)) continue;
        switch (event.what) {
        case updateEvt:
            if (EventWindow(event) == window) {
                BeginUpdate(window);
                DrawIndex(window, bar, firstShown);
                EndUpdate(window);
            } else {
                // Updates for other windows must be handled too, because an update event keeps
                // coming back until its window has been redrawn.
                DotheUpdate(event);
            }
            break;
        case keyDown:
        case autoKey: {
            const uint8_t c = uint8_t(event.message & charCodeMask);
            // The menu bar is not asked about keys here, so closing by keyboard works only through
            // command-period and command-W.
            if ((event.modifiers & cmdKey) && (c == kCommandPeriod || c == 'w' || c == 'W')) open = false;
            break;
        }
        case mouseDown: {
            WindowPtr hit = nullptr;
            const WindowPartCode part = FindWindow(event.where, &hit);
            if (part == inMenuBar) {
                const long choice = MenuSelect(event.where);
                HiliteMenu(0);
                // MenuSelect returns the menu's ID in the high word and the item in the low word.
                // Choices from other menus are dropped and the index stays open.
                if ((choice >> 16) == kPageIndexMenuID) {
                    picked = SmallInt(choice & 0xFFFF);
                    open = false;
                }
                break;
            }
            if (hit != window) break;
            if (part == inGoAway) {
                if (TrackGoAway(window, event.where)) open = false;
                break;
            }
            if (part == inDrag) {
                DragWindow(window, event.where, &GLOBALVARIABLES_DRAGRECT);
                break;
            }
            if (part != inContent) break;
            SetPortWindowPort(window);
            const Point local = LocalPoint(window, event.where);
            ControlHandle control = nullptr;
            const ControlPartCode controlPart = FindControl(local, window, &control);
            if (control == bar) {
                const SmallInt before = GetControlValue(bar);
                // A drag of the indicator gets no action routine, since the Control Manager calls
                // one without the control and part arguments that REPORTUTILS_PRESCROLL2 expects.
                TrackControl(bar, local, controlPart == kControlIndicatorPart ? nullptr : &REPORTUTILS_PRESCROLL2);
                if (GetControlValue(bar) != before) {
                    // A bar value of 1 skips one row, so the first page shown is 3. The mouse code
                    // finds the same page as slot plus twice the value: slot 1 gives 1 + 2 = 3.
                    firstShown = SmallInt(2 * GetControlValue(bar) + 1);
                    Rect left = port;
                    left.right = SmallInt(port.right - kBarWidth);
                    EraseRect(&left);
                    InvalWindowRect(window, &left);
                }
                break;
            }
            const IndexLayout layout = LayOutIndex(window);
            for (int slot = 1; slot <= 4; ++slot) {
                const Rect r = IndexSlot(layout, slot);
                // Skips slots the mouse is not in as well as slots past the last page, so an empty
                // place cannot be picked.
                if (!PtInRect(local, &r) || !PageNumbered(SmallInt(firstShown + slot - 1))) continue;
                // Pressed on a page: it stays inverted while the mouse is inside.
                InvertRect(&r);
                bool inside = true;
                // Inverting the same rectangle twice restores it, so one call on each crossing of
                // the edge is enough. The flag records whether the page is inverted at the moment
                // and must change along with each call.
                while (StillDown()) {
                    Point now{};
                    GetMouse(&now);
                    if (PtInRect(now, &r) != inside) {
                        inside = !inside;
                        InvertRect(&r);
                    }
                }
                Point up{};
                GetMouse(&up);
                if (inside) InvertRect(&r);
                // Only the place of release counts: letting go outside the page cancels the pick
                // and leaves the index open.
                if (PtInRect(up, &r)) {
                    picked = SmallInt(slot + 2 * GetControlValue(bar));
                    open = false;
                }
                break;
            }
            break;
        }
        default: break;
        }
    }
    DeleteMenu(kPageIndexMenuID);
    DisposeMenu(select);
    DisposeControl(bar);
    DisposeWindow(window);
    if (first) EnableMenuItem(first, 0);
    if (third) EnableMenuItem(third, 0);
    DrawMenuBar();
    // 0 means nothing was picked.
    if (picked > 0)
        if (PreviewHndl chosen = PageNumbered(picked)) page = chosen;
}

// ---------------------------------------------------------------------------
// The preview window
// ---------------------------------------------------------------------------

namespace {
// The floating toolbar stays above every window: a window that would open
// with its title bar (and close box) under it moves down below the toolbar,
// losing that much of its height.
void KeepBelowToolbar(WindowPtr window) {
    if (!GLOBALVARIABLES_G_TOOLBARWINDOW) return;
    WindowPtr toolbar = GetDialogWindow(GLOBALVARIABLES_G_TOOLBARWINDOW);
    if (!toolbar || !IsWindowVisible(toolbar)) return;
    Rect bar{}, title{}, content{};
    if (GetWindowBounds(toolbar, kWindowStructureRgn, &bar) != noErr ||
        GetWindowBounds(window, kWindowTitleBarRgn, &title) != noErr ||
        GetWindowBounds(window, kWindowContentRgn, &content) != noErr)
        return;
    // The distance that puts the title bar one point below the toolbar. With the toolbar's bottom
    // at 60 and the title bar's top at 30, the window moves down by 31 and loses 31 points of
    // height.
    const SmallInt down = SmallInt(bar.bottom + 1 - title.top);
    // Nothing is done when the title bar is already clear, or when the shortened window would fall
    // below the minimum height.
    if (down <= 0 || Height(content) - down < kPreviewMinHeight) return;
    MoveWindow(window, content.left, SmallInt(content.top + down), false);
    SizeWindow(window, Width(content), SmallInt(Height(content) - down), false);
}
}  // namespace

// Does not return until the preview is closed. On entry nextEmployee decides whether the menu
// offers Next Employee; it is set to false only by Exit Viewing, while Next Employee and the close
// box leave it as passed. With no pages the call returns at once and changes nothing.
void REPORTUTILS_HANDLEPREVIEW(bool& nextEmployee) {
    if (!GLOBALVARIABLES_FIRSTPREVIEW) return;
    {
        // The pages are copied as bytes before the window opens, so the record does not depend on
        // the picture handles afterwards. A page without a picture is kept as an empty string,
        // which keeps positions equal to page positions.
        std::vector<std::string> shown;
        for (PreviewHndl p = GLOBALVARIABLES_FIRSTPREVIEW; p; p = (**p).next)
            shown.push_back((**p).picture ? platform::PictureBytes((**p).picture) : std::string());
        gScreenPreviews.push_back(std::move(shown));
    }
    GrafPtr savePort = nullptr;
    GetPort(&savePort);

    // The "Preview" menu at the end of the menu bar; the program's own menus
    // are off while it is open.
    // The report the Reports tab runs (named, and not one shown from the
    // report queue) can be added to the queue.
    const bool queueable = reportutils::PreviewIsNamed() && REPORTUTILS_GLOBALREPORTNAME != Str255(kNoQueueingName);
    MenuRef menu = BuildPreviewMenu(nextEmployee, queueable);
    // Without a next employee, Exit Viewing takes the place Next Employee would have, hence that
    // constant for it. doMenu therefore has to test exitItem before its switch, or the item would
    // be treated as Next Employee.
    const SmallInt exitItem = nextEmployee ? kPreviewExitWithEmployee : kPreviewNextEmployee;
    const SmallInt queueItem = queueable ? (nextEmployee ? kPreviewAddToQueueWithEmployee : kPreviewAddToQueue) : 0;
    const MenuState menus = DisableApplicationMenus();
    InsertMenu(menu, 0);
    DrawMenuBar();
    PreviewHndl current = GLOBALVARIABLES_FIRSTPREVIEW;
    // Previous Page is already disabled by the way the menu is built, so only a report of one page
    // needs anything more here.
    if (!(**current).next) DisableMenuItem(menu, kPreviewNextPage);

    // The window: the screen inset by 12 points and 35 more at the top,
    // narrowed to the page when the page is narrower.
    const Rect page = PictureFrame((**current).picture);
    Rect bounds = CARBONSUPPORT_GETDRAGRECT();
    InsetRect(&bounds, 12, 12);
    bounds.top = SmallInt(bounds.top + 35);
    // The 25 points leave room for the scroll bar and a margin of 10. A page 612 wide gets a
    // window of 637, of which 622 are left for the page.
    if (Width(page) + 25 < Width(bounds)) bounds.right = SmallInt(bounds.left + Width(page) + 25);
    // Created invisible so that KeepBelowToolbar can move and shorten it before it appears. The
    // port is measured only after that, because the scroll bars are placed from its final size.
    REPORTUTILS_PREVWINDOW = NewCWindow(nullptr, &bounds, reportutils::PreviewTitle(), false, zoomDocProc,
                                        kFirstWindowOfClass, true, 0);
    WindowPtr window = REPORTUTILS_PREVWINDOW;
    // Its own loop serves the menus of the bar, opened over a modal window too.
    platform::ServeMenuBarIn(window);
    KeepBelowToolbar(window);
    SetPortWindowPort(window);
    const Rect port = PortRect(window);
    const Rect hRect{SmallInt(port.bottom - kBarWidth), SmallInt(port.left - 1), SmallInt(port.bottom + 1),
                     SmallInt(port.right - 14)};
    const Rect vRect{SmallInt(port.top - 1), SmallInt(port.right - kBarWidth), SmallInt(port.bottom - 14),
                     SmallInt(port.right + 1)};
    REPORTUTILS_PREHSCROLL = NewControl(window, &hRect, Str255(), true, 0, 0,
                                        SmallInt(std::max(0, Width(page) - Width(port))), scrollBarProc, 0);
    REPORTUTILS_PREVSCROLL = NewControl(window, &vRect, Str255(), true, 0, 0,
                                        SmallInt(std::max(0, Height(page) - Height(port))), scrollBarProc, 0);
    ShowWindow(window);
    // Has to be set before the loop starts, since the first update event draws from these globals
    // and DrawCurrentPage does nothing without a picture.
    REPORTUTILS_THEPICFRAME = Rect{0, 0, Height(page), Width(page)};
    REPORTUTILS_CURRENTPREPICT = (**current).picture;
    // The quick help is hidden while the preview is open.
    HMHELPMANAGER_HMHIDEHELPWINDOW(UPDATEER_G_HMMAINHELPDATA);

    // The page changes of the menu and the index go through here, which keeps current, the two
    // page items and the picture on screen in step.
    const auto showPage = [&](PreviewHndl to) {
        current = to;
        SetItem(menu, kPreviewPreviousPage, current != GLOBALVARIABLES_FIRSTPREVIEW);
        SetItem(menu, kPreviewNextPage, (**current).next != nullptr);
        SetPortWindowPort(window);
        ChangeThePict((**current).picture);
    };

    bool viewing = true;
    // Takes the result of both MenuSelect and MenuKey. When nothing was chosen the menu ID is 0,
    // which matches no menu here, so only the highlighting is cleared.
    const auto doMenu = [&](long choice) {
        const SmallInt menuID = SmallInt(choice >> 16);
        const SmallInt item = SmallInt(choice & 0xFFFF);
        HiliteMenu(0);
        if (menuID == kAppleMenuID || menuID == kAppleMenu) {
            if (item == 1) UTILITIES_DOABOUT(false);
            return;
        }
        if (menuID != kPreviewMenuID) return;
        if (item == exitItem) {
            nextEmployee = false;
            viewing = false;
            return;
        }
        if (queueItem && item == queueItem) {
            REPORTUTILS_QUEUETHISREPORT();
            return;
        }
        switch (item) {
        case kPreviewNextPage:
            if ((**current).next) showPage((**current).next);
            break;
        case kPreviewPreviousPage:
            if (current != GLOBALVARIABLES_FIRSTPREVIEW) {
                // The list is linked forwards only, so the page before is found by walking from
                // the start. The test above makes sure there is one.
                PreviewHndl before = GLOBALVARIABLES_FIRSTPREVIEW;
                while ((**before).next != current) before = (**before).next;
                showPage(before);
            }
            break;
        case kPreviewIndex: {
            // DeleteMenu takes the menu out of the bar without destroying it, so the same menu
            // goes back in after the index closes. If nothing was picked, showPage gets the
            // current page again and returns it to its top left corner.
            DeleteMenu(kPreviewMenuID);
            PreviewHndl picked = current;
            REPORTUTILS_SHOWTHEINDEX(picked);
            InsertMenu(menu, 0);
            DrawMenuBar();
            showPage(picked);
            break;
        }
        case kPreviewPrintPage: PrintPict(REPORTUTILS_CURRENTPREPICT, nullptr); break;
        case kPreviewPrintAll: PrintthePicts(true); break;
        case kPreviewNextEmployee:
            // Offered only with nextEmployee true (item 9 is "Exit Viewing" otherwise).
            viewing = false;
            break;
        default: break;
        }
    };

    while (viewing) {
        EventRecord event{};
        if (!NextEvent(&event)) continue;
        switch (event.what) {
        case updateEvt:
            if (EventWindow(event) == window) {
                SetPortWindowPort(window);
                BeginUpdate(window);
                DrawCurrentPage();
                DrawControls(window);
                EndUpdate(window);
            } else {
                DotheUpdate(event);
            }
            break;
        case keyDown:
        case autoKey:
            if (IsCommandKey(event)) {
                uint8_t c = uint8_t(event.message & charCodeMask);
                // Lets command-equals work as command-plus, the key of Next Page, without the
                // shift key.
                if (c == '=') c = '+';
                doMenu(MenuKey(SmallInt(c)));
            }
            break;
        case mouseDown: {
            WindowPtr hit = nullptr;
            const WindowPartCode part = FindWindow(event.where, &hit);
            if (part == inMenuBar) {
                doMenu(MenuSelect(event.where));
                break;
            }
            if (hit != window) break;
            SetPortWindowPort(window);
            switch (part) {
            case inContent: {
                const Point local = LocalPoint(window, event.where);
                ControlHandle control = nullptr;
                const ControlPartCode controlPart = FindControl(local, window, &control);
                if (control != REPORTUTILS_PREHSCROLL && control != REPORTUTILS_PREVSCROLL) break;
                // The indicator is tracked without an action routine, so the page does not follow
                // the drag. The value is final when TrackControl returns, and the invalidated area
                // is then drawn from it.
                if (controlPart == kControlIndicatorPart) {
                    TrackControl(control, local, nullptr);
                    const Rect area = PageArea();
                    EraseRect(&area);
                    InvalWindowRect(window, &area);
                } else if (controlPart >= kControlUpButtonPart && controlPart <= kControlPageDownPart) {
                    TrackControl(control, local, &REPORTUTILS_PRESCROLL);
                }
                break;
            }
            case inDrag: DragWindow(window, event.where, &GLOBALVARIABLES_DRAGRECT); break;
            case inGrow: {
                const Rect screen = CARBONSUPPORT_GETDRAGRECT();
                // GrowWindow reads this rectangle as limits, not as a place: top and left are the
                // smallest height and width, bottom and right the largest.
                const Rect limits{kPreviewMinHeight, kPreviewMinWidth, Height(screen), Width(screen)};
                const long size = GrowWindow(window, event.where, &limits);
                // 0 means the size did not change. Otherwise the low word is the width and the
                // high word the height.
                if (size != 0) {
                    SizeWindow(window, SmallInt(size & 0xFFFF), SmallInt((size >> 16) & 0xFFFF), true);
                    LayOutPreview();
                }
                break;
            }
            case inGoAway:
                if (TrackGoAway(window, event.where)) viewing = false;
                break;
            case inZoomIn:
            case inZoomOut:
                if (TrackBox(window, event.where, part)) {
                    ZoomWindow(window, part, false);
                    LayOutPreview();
                }
                break;
            default: break;
            }
            break;
        }
        default: break;
        }
    }

    // The menu has to leave the menu bar before it is disposed, or the bar would keep a reference
    // to a dead menu. The controls go before the window because DisposeWindow also disposes the
    // controls still attached to it.
    DeleteMenu(kPreviewMenuID);
    DisposeMenu(menu);
    DisposeControl(REPORTUTILS_PREHSCROLL);
    DisposeControl(REPORTUTILS_PREVSCROLL);
    DisposeWindow(window);
    // REPORTUTILS_PRESCROLL tests this pointer, so it must not keep pointing at a disposed window.
    REPORTUTILS_PREVWINDOW = nullptr;
    REPORTUTILS_PREHSCROLL = nullptr;
    REPORTUTILS_PREVSCROLL = nullptr;
    REPORTUTILS_CURRENTPREPICT = nullptr;
    hmhelp::ShowViewer(UPDATEER_G_HMMAINHELPDATA);
    EnableApplicationMenus(menus);
    DrawMenuBar();
    // Comes last so that the current port is the one the caller had, not that of the disposed
    // window.
    SetPort(savePort);
}

namespace {
const reportutils::PreviewName* gNamedPreview = nullptr;  // the outermost PreviewName alive
}  // namespace

namespace reportutils {
const std::vector<std::vector<std::string>>& ScreenPreviews() { return gScreenPreviews; }

// The first object with a name takes the role and keeps it while it lives. With "Payroll" alive, a
// nested "Detail" changes nothing and the title stays "Report Preview: Payroll". An object with an
// empty name never takes the role, so a named one inside it can.
PreviewName::PreviewName(const Str255& name) : name_(name) {
    if (!gNamedPreview && !name_.empty()) gNamedPreview = this;
}
// Only the object that holds the role gives it up, so the end of a nested one leaves the outer
// name in force.
PreviewName::~PreviewName() {
    if (gNamedPreview == this) gNamedPreview = nullptr;
}

bool PreviewIsNamed() { return gNamedPreview && !gNamedPreview->name_.empty(); }

Str255 PreviewTitle() {
    Str255 title("Report Preview:");
    if (gNamedPreview && !gNamedPreview->name_.empty()) title += Str255(" ") + gNamedPreview->name_;
    return title;
}
}  // namespace reportutils

namespace {
// Only forgets the handles; it disposes of no window, control or picture.
void ResetReportPreview() {
    gScreenPreviews.clear();
    REPORTUTILS_PREVWINDOW = nullptr;
    REPORTUTILS_PREHSCROLL = nullptr;
    REPORTUTILS_PREVSCROLL = nullptr;
    REPORTUTILS_CURRENTPREPICT = nullptr;
}
const GlobalReset kResetReportPreview(&ResetReportPreview);
}  // namespace
