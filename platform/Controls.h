// Controls: push buttons, check boxes, radio buttons, pop-up menu buttons,
// scroll bars, bevel buttons, tabs, progress bars, separators, group boxes
// and the plain panes (static text, pictures, user panes) of a window.
//
// A control belongs to a window and lives until it or its window is disposed.
// ControlHandle is a real handle: (**control).contrlValue reads the value.
// Rectangles are in the local coordinates of the window's port.
//
// Kinds come from the definition id (procID): 0 push button, 1 check box,
// 2 radio button (+8 the window's font), 16 scroll bar, 1008 pop-up menu
// button (+ variations), and the newer ids listed below. A pop-up menu
// button made from a 'CNTL' (or NewControl) takes its menu from 'MENU' min
// (max is the title width, value the title style); once made, its minimum is
// 1, its maximum the number of menu items and its value 1. A bevel button
// takes its content type from the low byte of min and a 'PICT' id from max;
// a tab control reads 'tab#' value and then has the values 1 to the number
// of tabs.
//
// Highlighting: HiliteControl(c, 0) shows a control active, 255 inactive
// (dimmed; it then takes no clicks), any other part code shows that part pressed.
#pragma once

#include <string>
#include <vector>

#include "Events.h"
#include "MacTypes.h"
#include "Menus.h"
#include "QuickDraw.h"
#include "Windows.h"

struct ControlRecord;
using ControlPtr = ControlRecord*;
using ControlHandle = ControlRecord**;
using ControlRef = ControlHandle;
using ControlPartCode = SmallInt;
// The action procedure of TrackControl: called with the control and the part
// while the mouse is held in it (for the thumb of a live scroll bar, while it moves).
using ControlActionProcPtr = void (*)(ControlHandle control, ControlPartCode part);
using ControlActionUPP = ControlActionProcPtr;
inline ControlActionUPP NewControlActionUPP(ControlActionProcPtr p) { return p; }
inline void DisposeControlActionUPP(ControlActionUPP) {}
// Passed to TrackControl: use the control's own action procedure.
inline ControlActionUPP const kControlUseOwnActionProc =
    reinterpret_cast<ControlActionUPP>(intptr_t(-1));

// Definition ids.
enum : SmallInt {
    pushButProc = 0,
    checkBoxProc = 1,
    radioButProc = 2,
    useWFont = 8,
    scrollBarProc = 16,
    popupMenuProc = 1008,
    popupFixedWidth = 1,
    popupUseAddResMenu = 4,
    popupUseWFont = 8,
    kControlBevelButtonSmallBevelProc = 32,
    kControlBevelButtonNormalBevelProc = 33,
    kControlBevelButtonLargeBevelProc = 34,
    kControlSliderProc = 48,
    kControlTriangleProc = 64,
    kControlProgressBarProc = 80,
    kControlLittleArrowsProc = 96,
    kControlChasingArrowsProc = 112,
    kControlTabLargeProc = 128,
    kControlTabSmallProc = 129,
    kControlSeparatorLineProc = 144,
    kControlGroupBoxTextTitleProc = 160,
    kControlGroupBoxCheckBoxProc = 161,
    kControlGroupBoxPopupButtonProc = 162,
    kControlGroupBoxSecondaryTextTitleProc = 164,
    kControlImageWellProc = 176,
    kControlPlacardProc = 224,
    kControlClockTimeProc = 240,
    kControlUserPaneProc = 256,
    kControlEditTextProc = 272,
    kControlStaticTextProc = 288,
    kControlPictureProc = 304,
    kControlIconProc = 320,
    kControlWindowHeaderProc = 336,
    kControlListBoxProc = 352,
    kControlPushButtonProc = 368,
    kControlCheckBoxProc = 369,
    kControlRadioButtonProc = 370,
    kControlScrollBarProc = 384,
    kControlScrollBarLiveProc = 386,
    kControlPopupButtonProc = 400,
    kControlRadioGroupProc = 416,
};

// Part codes.
enum : ControlPartCode {
    kControlNoPart = 0,
    kControlLabelPart = 1,
    kControlMenuPart = 2,
    kControlButtonPart = 10,
    inButton = 10,
    kControlCheckBoxPart = 11,
    inCheckBox = 11,
    kControlUpButtonPart = 20,
    inUpButton = 20,
    kControlDownButtonPart = 21,
    inDownButton = 21,
    kControlPageUpPart = 22,
    inPageUp = 22,
    kControlPageDownPart = 23,
    inPageDown = 23,
    kControlIndicatorPart = 129,
    inThumb = 129,
    kControlDisabledPart = 254,
    kControlInactivePart = 255,
};

// Values of check boxes and radio buttons.
enum : SmallInt {
    kControlCheckBoxUncheckedValue = 0,
    kControlCheckBoxCheckedValue = 1,
    kControlCheckBoxMixedValue = 2,
    kControlRadioButtonUncheckedValue = 0,
    kControlRadioButtonCheckedValue = 1,
};

// Bevel button content types (low byte of min) and behaviours (high byte).
enum : SmallInt {
    kControlContentTextOnly = 0,
    kControlContentIconSuiteRes = 1,
    kControlContentCIconRes = 2,
    kControlContentPictRes = 3,
    kControlContentPictHandle = 131,
    kControlBehaviorPushbutton = 0,
    kControlBehaviorToggles = 0x0100,
    kControlBehaviorSticky = 0x0200,
};

// Font style of a control's text (SetControlFontStyle): the flags say which fields apply.
enum : SmallInt {
    kControlUseFontMask = 0x0001,
    kControlUseFaceMask = 0x0002,
    kControlUseSizeMask = 0x0004,
    kControlUseForeColorMask = 0x0008,
    kControlUseBackColorMask = 0x0010,
    kControlUseModeMask = 0x0020,
    kControlUseJustMask = 0x0040,
};
// The meta fonts of a control font style's font field.
enum : SmallInt {
    kControlFontBigSystemFont = -1,
    kControlFontSmallSystemFont = -2,
    kControlFontSmallBoldSystemFont = -3,
    kControlFontViewSystemFont = -4,
    kControlFontMiniSystemFont = -5,
};
struct ControlFontStyleRec {
    SmallInt flags;
    SmallInt font;
    SmallInt size;
    SmallInt style;
    SmallInt mode;
    SmallInt just;
    RGBColor foreColor;
    RGBColor backColor;
};

struct ControlRecord {
    ControlRecord* self = nullptr;  // the master pointer: a ControlHandle is &self
    WindowPtr contrlOwner = nullptr;
    Rect contrlRect{};
    uint8_t contrlVis = 0;      // 255 visible, 0 hidden
    uint8_t contrlHilite = 0;   // 0 active, 255 inactive, else the part shown pressed
    SmallInt contrlValue = 0;
    SmallInt contrlMin = 0;
    SmallInt contrlMax = 0;
    ControlActionUPP contrlAction = nullptr;
    SRefCon contrlRfCon = 0;
    Str255 contrlTitle;
    SmallInt procID = 0;

    // Kept by the control layer.
    MenuRef popupMenu = nullptr;      // pop-up menu buttons
    SmallInt popupMenuID = 0;
    SmallInt titleWidth = 0;
    PicHandle picture = nullptr;      // bevel buttons and picture panes
    SmallInt contentType = 0;
    std::vector<Str255> tabTitles;    // tabs
    ControlFontStyleRec fontStyle{};
    SmallInt viewSize = 0;            // scroll bars: the size of the visible part (proportional thumb)
    bool defaultOutline = false;      // push buttons: drawn as the default button
};

// Creates a control in the window (visible controls are drawn at once).
ControlHandle NewControl(WindowPtr owner, const Rect* boundsRect, const Str255& title, bool visible,
                         SmallInt initialValue, SmallInt minimumValue, SmallInt maximumValue, SmallInt procID,
                         SRefCon refCon);
// From resource 'CNTL' controlID: rectangle, value, visibility, max, min,
// procID, reference constant, title. Nil when it is missing.
ControlHandle GetNewControl(SmallInt controlID, WindowPtr owner);
void DisposeControl(ControlHandle control);
// Disposes of every control of the window.
void KillControls(WindowPtr window);

void DrawControls(WindowPtr window);
void Draw1Control(ControlHandle control);
void UpdateControls(WindowPtr window, RgnHandle updateRegion);
void ShowControl(ControlHandle control);
void HideControl(ControlHandle control);
void SetControlVisibility(ControlHandle control, bool visible, bool draw);
bool IsControlVisible(ControlHandle control);
void HiliteControl(ControlHandle control, ControlPartCode hiliteState);
SmallInt GetControlHilite(ControlHandle control);
bool IsControlActive(ControlHandle control);
bool IsControlHilited(ControlHandle control);
OSErr ActivateControl(ControlHandle control);
OSErr DeactivateControl(ControlHandle control);
OSErr EnableControl(ControlHandle control);
OSErr DisableControl(ControlHandle control);
bool IsControlEnabled(ControlHandle control);
void MoveControl(ControlHandle control, SmallInt h, SmallInt v);
void SizeControl(ControlHandle control, SmallInt w, SmallInt h);
Rect* GetControlBounds(ControlHandle control, Rect* bounds);
void SetControlBounds(ControlHandle control, const Rect* bounds);
WindowPtr GetControlOwner(ControlHandle control);

// Values are kept within min and max (SetControlValue clamps).
SmallInt GetControlValue(ControlHandle control);
void SetControlValue(ControlHandle control, SmallInt newValue);
SmallInt GetControlMinimum(ControlHandle control);
void SetControlMinimum(ControlHandle control, SmallInt newMinimum);
SmallInt GetControlMaximum(ControlHandle control);
void SetControlMaximum(ControlHandle control, SmallInt newMaximum);
LongInt GetControl32BitValue(ControlHandle control);
void SetControl32BitValue(ControlHandle control, LongInt newValue);
LongInt GetControl32BitMinimum(ControlHandle control);
void SetControl32BitMinimum(ControlHandle control, LongInt newMinimum);
LongInt GetControl32BitMaximum(ControlHandle control);
void SetControl32BitMaximum(ControlHandle control, LongInt newMaximum);
void SetControlViewSize(ControlHandle control, LongInt viewSize);
LongInt GetControlViewSize(ControlHandle control);
void SetControlTitle(ControlHandle control, const Str255& title);
void GetControlTitle(ControlHandle control, Str255& title);
void SetControlReference(ControlHandle control, SRefCon data);
SRefCon GetControlReference(ControlHandle control);
void SetControlAction(ControlHandle control, ControlActionUPP actionProc);
ControlActionUPP GetControlAction(ControlHandle control);
OSErr SetControlFontStyle(ControlHandle control, const ControlFontStyleRec* inStyle);

// Pop-up menu buttons.
MenuRef GetControlPopupMenuHandle(ControlHandle control);
void SetControlPopupMenuHandle(ControlHandle control, MenuRef popupMenu);
SmallInt GetControlPopupMenuID(ControlHandle control);
// Bevel buttons and picture panes: the picture drawn (not disposed by the control).
void SetControlPicture(ControlHandle control, PicHandle picture);
// Tabs: the title of tab index (from 1).
void SetTabTitle(ControlHandle control, SmallInt index, const Str255& title);
void GetTabTitle(ControlHandle control, SmallInt index, Str255& title);

// The part of the control under a local point (0 when none; an inactive or
// hidden control has none).
ControlPartCode TestControl(ControlHandle control, Point testPoint);
// The visible, active control of the window under the local point and its part.
ControlPartCode FindControl(Point testPoint, WindowPtr theWindow, ControlHandle* theControl);
// Follows the mouse from startPoint until the button is let go (the mouse-up
// of the click is taken from the queue). Returns the part when it is let go
// inside the part where it went down, else 0. Arrows and page parts call the
// action procedure once and then for each poll the button stays down; the
// thumb moves with the mouse and sets the value (calling the action procedure
// as it goes); a pop-up menu button shows its menu and takes the choice
// (kControlMenuPart when an item was chosen, also the same one); check boxes
// and radio buttons are not changed (the caller sets the value); a toggling
// bevel button changes its value. actionProc may be nil, kControlUseOwnActionProc
// or a procedure.
ControlPartCode TrackControl(ControlHandle control, Point startPoint, ControlActionUPP actionProc);
// FindControl for a window of the current event, then tracking; the part.
ControlPartCode HandleControlClick(ControlHandle control, Point localPoint, EventModifiers modifiers,
                                   ControlActionUPP actionProc);

namespace platform {
// What a control is, from its procID.
enum class ControlKind {
    PushButton, CheckBox, RadioButton, ScrollBar, PopupButton, BevelButton, Tabs, ProgressBar, Separator,
    GroupBox, StaticText, EditText, Picture, Icon, UserPane, ListBox, Other
};
ControlKind KindOfControl(ControlHandle control);
// The rectangle of a part of a control (local), empty when it has none.
Rect ControlPartRect(ControlHandle control, ControlPartCode part);
// The controls of a window in order.
std::vector<ControlHandle> ControlsOf(WindowPtr window);
// The scroll bar that the mouse wheel turns at a local point of window: of
// the wheel's direction (up and down, or sideways), shown, active and with
// somewhere to go, whose length spans the point and which lies at the point
// or beyond it (to its right; below it for a sideways bar), the nearest such;
// nullptr when there is none. What a bar scrolls lies before it, so the
// wheel turns the bar of the list, text or pane under the pointer.
ControlHandle WheelScrollBar(WindowPtr window, Point local, bool sideways);
// Whether a push button is drawn with the default outline (dialogs set it).
void SetDefaultButtonOutline(ControlHandle control, bool on);
// Sets the current port's text font, size and face (and colours) that a
// control font style names; a negative font is a meta font (-1 the system
// font, -2 the small system font, -3 the small bold one, -4 the views font,
// -5 the mini system font), which gives its size and face too.
void ApplyControlFontStyle(const ControlFontStyleRec& style);
// The justification of a control's text: the style's when it carries one
// (kControlUseJustMask), else the script's default.
SmallInt ControlTextJust(const ControlFontStyleRec& style);
}  // namespace platform
