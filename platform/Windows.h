// Windows: a virtual screen of 1024 x 768 pixels with a menu bar of 20 pixels
// at the top, and the program's windows on it, listed front to back.
//
// A window is a graphics port (WindowRecord derives from GrafPort) with pixels
// of its own for its content area; its local coordinates start as (0, 0) at
// the content's top-left. The screen is composed on request: the desktop, the
// menu bar and every visible window from back to front, each in a plain frame
// (title bar with the title, close box, zoom box and grow box where its kind
// has them), with the window's own pixels as its content. Nothing a window
// draws is lost when another window covers it.
//
// Layers: alerts and modal dialogs (procIDs dBoxProc, plainDBox, altDBoxProc,
// movableDBoxProc and the platform's modal and alert kinds 1040-1046) stay in
// front of floating windows (procIDs 1056-1087 and 1984-1999), which stay in
// front of all other windows. FrontWindow is the frontmost visible window;
// a loop that asks whether its window is in front compares it with
// FrontNonFloatingWindow, since a floating window is always in front of it.
// the active window is the frontmost visible window that does not float, and
// only it receives activate and deactivate events. Floating windows are always
// drawn active.
//
// Update regions are kept in global coordinates; InvalRect and the other calls
// take the local coordinates of the port. A visible window whose update
// region is not empty gets update events until BeginUpdate takes the region
// (between BeginUpdate and EndUpdate drawing is limited to that region).
#pragma once

#include <string>
#include <vector>

#include "MacTypes.h"
#include "QuickDraw.h"

struct WindowRecord;
using WindowPtr = WindowRecord*;
using WindowRef = WindowPtr;
using CWindowPtr = WindowPtr;
using WindowClass = uint32_t;
using WindowAttributes = uint32_t;
using WindowPartCode = SmallInt;
using SRefCon = long;

// Window definition ids.
enum : SmallInt {
    documentProc = 0,
    dBoxProc = 1,
    plainDBox = 2,
    altDBoxProc = 3,
    noGrowDocProc = 4,
    movableDBoxProc = 5,
    zoomDocProc = 8,
    zoomNoGrow = 12,
    kWindowDocumentProc = 1024,
    kWindowGrowDocumentProc = 1025,
    kWindowVertZoomDocumentProc = 1026,
    kWindowVertZoomGrowDocumentProc = 1027,
    kWindowHorizZoomDocumentProc = 1028,
    kWindowHorizZoomGrowDocumentProc = 1029,
    kWindowFullZoomDocumentProc = 1030,
    kWindowFullZoomGrowDocumentProc = 1031,
    kWindowPlainDialogProc = 1040,
    kWindowShadowDialogProc = 1041,
    kWindowModalDialogProc = 1042,
    kWindowMovableModalDialogProc = 1043,
    kWindowAlertProc = 1044,
    kWindowMovableAlertProc = 1045,
    kWindowMovableModalGrowProc = 1046,
    kWindowFloatProc = 1057,
    kWindowFloatGrowProc = 1059,
    kWindowFloatVertZoomProc = 1061,
    kWindowFloatVertZoomGrowProc = 1063,
    kWindowFloatHorizZoomProc = 1065,
    kWindowFloatHorizZoomGrowProc = 1067,
    kWindowFloatFullZoomProc = 1069,
    kWindowFloatFullZoomGrowProc = 1071,
    kWindowFloatSideProc = 1073,
    floatProc = 1985,
    floatGrowProc = 1987,
    floatZoomProc = 1989,
    floatZoomGrowProc = 1991,
};

// Window classes and attributes (CreateNewWindow, ChangeWindowAttributes).
enum : WindowClass {
    kAlertWindowClass = 1,
    kMovableAlertWindowClass = 2,
    kModalWindowClass = 3,
    kMovableModalWindowClass = 4,
    kFloatingWindowClass = 5,
    kDocumentWindowClass = 6,
    kUtilityWindowClass = 8,
    kPlainWindowClass = 13,
};
enum : WindowAttributes {
    kWindowNoAttributes = 0,
    kWindowCloseBoxAttribute = 1u << 0,
    kWindowHorizontalZoomAttribute = 1u << 1,
    kWindowVerticalZoomAttribute = 1u << 2,
    kWindowFullZoomAttribute = (1u << 1) | (1u << 2),
    kWindowCollapseBoxAttribute = 1u << 3,
    kWindowResizableAttribute = 1u << 4,
    kWindowNoActivatesAttribute = 1u << 17,
    // Hidden while the program is in the background (a suspend event), shown
    // again when it comes back (resume).
    kWindowHideOnSuspendAttribute = 1u << 24,
    // Hidden while another window fills the screen (the layer has no full-screen mode).
    kWindowHideOnFullScreenAttribute = 1u << 26,
    kWindowStandardDocumentAttributes = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4),
    kWindowStandardFloatingAttributes = (1u << 0) | (1u << 3),
};

// Window kinds (the windowKind field).
enum : SmallInt { kDialogWindowKind = 2, dialogKind = 2, kApplicationWindowKind = 8, userKind = 8 };

// Parts of the screen (FindWindow).
enum : WindowPartCode {
    inDesk = 0,
    inNoWindow = 0,
    inMenuBar = 1,
    inSysWindow = 2,
    inContent = 3,
    inDrag = 4,
    inGrow = 5,
    inGoAway = 6,
    inZoomIn = 7,
    inZoomOut = 8,
    inCollapseBox = 11,
};

// Region codes of GetWindowBounds and GetWindowRegion.
enum : uint16_t {
    kWindowTitleBarRgn = 0,
    kWindowTitleTextRgn = 1,
    kWindowCloseBoxRgn = 2,
    kWindowZoomBoxRgn = 3,
    kWindowDragRgn = 5,
    kWindowGrowRgn = 6,
    kWindowStructureRgn = 32,
    kWindowContentRgn = 33,
    kWindowUpdateRgn = 34,
};

struct WindowRecord : GrafPort {
    // bounds: the content rectangle in global coordinates.
    explicit WindowRecord(const Rect& bounds);
    ~WindowRecord() override;

    SmallInt windowKind = kApplicationWindowKind;
    bool visible = false;
    bool hilited = false;
    bool goAwayFlag = false;
    SmallInt procID = documentProc;
    SRefCon refCon = 0;
    Str255 title;
    SmallInt resourceID = 0;  // the 'WIND', 'DLOG' or 'ALRT' it was made from; 0 when made in code
    WindowAttributes attributes = 0;
    WindowClass windowClass = kDocumentWindowClass;

    // Kept by the window layer.
    Rect content{};        // global content rectangle
    RgnHandle updateRgn;   // global
    Rect userState{};      // global content rectangles for zooming
    Rect stdState{};
    bool zoomed = false;
    bool placed = false;   // shown once: kept clear of the floating windows
    int updating = 0;      // inside BeginUpdate
    RgnHandle savedVis;    // the visible region outside updates
    std::vector<struct ControlRecord*> controls;  // in the order they were made (Controls.h)
};

// A window in front of all others (the behind argument).
inline WindowPtr const kFirstWindowOfClass = reinterpret_cast<WindowPtr>(intptr_t(-1));
inline WindowPtr const kLastWindowOfClass = nullptr;

// storage is ignored (the layer owns the window). behind: kFirstWindowOfClass
// (-1) puts it in front, nil behind all others, or behind that window.
WindowPtr NewCWindow(void* storage, const Rect* boundsRect, const Str255& title, bool visible, SmallInt procID,
                     WindowPtr behind, bool goAwayFlag, SRefCon refCon);
WindowPtr NewWindow(void* storage, const Rect* boundsRect, const Str255& title, bool visible, SmallInt procID,
                    WindowPtr behind, bool goAwayFlag, SRefCon refCon);
// From resource 'WIND' windowID (rectangle, procID, visibility, close box,
// reference constant, title, positioning); nil when it is missing.
WindowPtr GetNewCWindow(SmallInt windowID, void* storage, WindowPtr behind);
WindowPtr GetNewWindow(SmallInt windowID, void* storage, WindowPtr behind);
OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds,
                         WindowPtr* outWindow);
void DisposeWindow(WindowPtr window);
void CloseWindow(WindowPtr window);

WindowPtr FrontWindow();
WindowPtr FrontNonFloatingWindow();
// The next window behind this one (visible or not) in the list; nil at the end.
WindowPtr GetNextWindow(WindowPtr window);
WindowPtr GetWindowList();

void SelectWindow(WindowPtr window);
void BringToFront(WindowPtr window);
void SendBehind(WindowPtr window, WindowPtr behindWindow);
void ShowWindow(WindowPtr window);
void HideWindow(WindowPtr window);
void ShowHide(WindowPtr window, bool showFlag);
bool IsWindowVisible(WindowPtr window);
bool IsWindowHilited(WindowPtr window);
void HiliteWindow(WindowPtr window, bool fHilite);
bool IsValidWindowPtr(WindowPtr window);

// The part of the screen a global point lies in, and the window there.
WindowPartCode FindWindow(Point thePoint, WindowPtr* window);
// Moves the window with the mouse from startPt to where the button is let go,
// keeping the mouse inside boundsRect; brings it to the front unless the
// Command key is held.
void DragWindow(WindowPtr window, Point startPt, const Rect* boundsRect);
// Returns the new size (height in the high word, width in the low) kept within
// sizeRect (top/left minimum height/width, bottom/right maximum), or 0 when
// the size did not change. The caller calls SizeWindow.
long GrowWindow(WindowPtr window, Point startPt, const Rect* sizeRect);
void SizeWindow(WindowPtr window, SmallInt w, SmallInt h, bool fUpdate);
// Moves the content's top-left to the global point (hGlobal, vGlobal).
void MoveWindow(WindowPtr window, SmallInt hGlobal, SmallInt vGlobal, bool front);
void ZoomWindow(WindowPtr window, WindowPartCode partCode, bool front);
bool TrackGoAway(WindowPtr window, Point thePt);
bool TrackBox(WindowPtr window, Point thePt, WindowPartCode partCode);
void DrawGrowIcon(WindowPtr window);
void SetWindowStandardState(WindowPtr window, const Rect* r);
void GetWindowStandardState(WindowPtr window, Rect* r);
void SetWindowUserState(WindowPtr window, const Rect* r);
void GetWindowUserState(WindowPtr window, Rect* r);

void BeginUpdate(WindowPtr window);
void EndUpdate(WindowPtr window);
// These act on the window of the current port (nothing when it is no window).
void InvalRect(const Rect* badRect);
void InvalRgn(RgnHandle badRgn);
void ValidRect(const Rect* goodRect);
void ValidRgn(RgnHandle goodRgn);
OSStatus InvalWindowRect(WindowPtr window, const Rect* bounds);
OSStatus InvalWindowRgn(WindowPtr window, RgnHandle region);
OSStatus ValidWindowRect(WindowPtr window, const Rect* bounds);
OSStatus ValidWindowRgn(WindowPtr window, RgnHandle region);
bool IsWindowUpdatePending(WindowPtr window);

void SetWTitle(WindowPtr window, const Str255& title);
void GetWTitle(WindowPtr window, Str255& title);
void SetWRefCon(WindowPtr window, SRefCon data);
SRefCon GetWRefCon(WindowPtr window);
SmallInt GetWindowKind(WindowPtr window);
void SetWindowKind(WindowPtr window, SmallInt kind);
OSStatus GetWindowClass(WindowPtr window, WindowClass* outClass);
OSStatus GetWindowAttributes(WindowPtr window, WindowAttributes* outAttributes);
OSStatus ChangeWindowAttributes(WindowPtr window, WindowAttributes setTheseAttributes,
                                WindowAttributes clearTheseAttributes);

CGrafPtr GetWindowPort(WindowPtr window);
void SetPortWindowPort(WindowPtr window);
// The window whose port this is, or nil.
WindowPtr GetWindowFromPort(CGrafPtr port);
Rect* GetWindowPortBounds(WindowPtr window, Rect* bounds);
// Global rectangles of a window's parts (see the region codes); paramErr for a
// code the layer does not know or a part the window lacks (an empty rectangle).
OSStatus GetWindowBounds(WindowPtr window, uint16_t regionCode, Rect* globalBounds);
OSStatus GetWindowRegion(WindowPtr window, uint16_t regionCode, RgnHandle rgn);
// The desktop: the screen below the menu bar.
RgnHandle GetGrayRgn();

namespace platform {
constexpr SmallInt kScreenWidth = 1024;
constexpr SmallInt kScreenHeight = 768;
constexpr SmallInt kMenuBarHeight = 20;
// The whole screen.
Rect ScreenBounds();
// Every window (visible or not), front to back.
std::vector<WindowPtr> AllWindows();
// The active window (frontmost visible window that does not float), or nil.
WindowPtr ActiveWindow();
bool IsFloatingWindow(WindowPtr window);
bool IsModalLayerWindow(WindowPtr window);
// The resource id a window or dialog was made from (0 when made in code).
SmallInt WindowResourceID(WindowPtr window);
// The window's title as UTF-8 ("" for nil).
std::string WindowTitleUtf8(WindowPtr window);
// Global rectangles of a window's frame parts (empty when it has none).
Rect StructureRect(WindowPtr window);
Rect TitleBarRect(WindowPtr window);
Rect CloseBoxRect(WindowPtr window);
Rect ZoomBoxRect(WindowPtr window);
Rect GrowBoxRect(WindowPtr window);

// The screen as a port with pixels (1024 x 768), composed afresh by DrawScreen.
GrafPtr ScreenPort();
void DrawScreen();
// Composes the screen and writes it as a PNG file.
OSErr WriteScreenPNG(const std::string& linuxPath);
// Puts a window record made with new (a WindowRecord or a record derived
// from it) into the window list as NewCWindow does; the layer owns it from
// then on. Returns it.
WindowPtr InstallNewWindow(WindowRecord* window, const Str255& title, bool visible, SmallInt procID,
                           WindowPtr behind, bool goAwayFlag, SRefCon refCon);

// The frontmost visible window whose update region is not empty, or nil (the
// event layer makes update events from it).
WindowPtr WindowNeedingUpdate();
// The program goes to the background (true) or comes back (false): the
// visible windows with kWindowHideOnSuspendAttribute are hidden, and those
// that this hid are shown again (the event layer calls it when it hands over
// a suspend or resume event).
void SuspendWindows(bool suspended);

void ResetWindowsForTesting();
}  // namespace platform
