// Events: the event record, the one event queue and the calls that read it.
//
// Where events come from. Events that the program posts (PostEvent) and the
// events of the scripted user (ScriptedUser.h) wait in one queue. Activate
// events come from the window layer whenever the active window changes, and
// update events are made on demand for the frontmost visible window whose
// update region is not empty. WaitNextEvent and GetNextEvent look, in this
// order, for: an activate event, a queued event, an update event; only when
// none is there does the scripted user take its next step (so the person
// acts only once the program has drawn what it was asked to draw). With
// nothing at all, a null event is returned.
//
// Time is the platform's clock (Dates.h). When the clock is fixed (tests and
// unattended runs, headless) nothing ever sleeps: a null event from WaitNextEvent moves
// the clock on by the sleep asked for (at least one tick), so loops that wait
// for a moment in time reach it. A program that keeps asking for input that
// the script does not give is stopped: see ScriptedUser.h.
//
// The mouse: Button, StillDown and WaitMouseUp report the scripted button,
// which is held for as many polls as the script says (by default none, so a
// tracking loop ends at once), else the button of the front end (FrontEnd.h:
// the person's mouse in a live window); the trackers of the window and
// control layers take the mouse-up of a click from the queue, as the
// platform's trackers do.
//
// Waiting is the front end's: the headless one never waits (see above); the
// live one waits on the display for up to the sleep asked for, and its clock
// is the real one.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "Dates.h"  // TickCount
#include "MacTypes.h"
#include "QuickDraw.h"

using EventKind = uint16_t;
using EventMask = uint16_t;
using EventModifiers = uint16_t;
// The message is wide enough for a window pointer (update and activate
// events carry the window): WindowPtr(event.message) or EventWindow(event).
using EventMessage = uintptr_t;
using UInt32 = uint32_t;

#pragma pack(push, 2)
struct EventRecord {
    EventKind what;
    EventMessage message;
    UInt32 when;  // TickCount at the time of the event
    Point where;  // global coordinates
    EventModifiers modifiers;
};
#pragma pack(pop)

enum : EventKind {
    nullEvent = 0,
    mouseDown = 1,
    mouseUp = 2,
    keyDown = 3,
    keyUp = 4,
    autoKey = 5,
    updateEvt = 6,
    diskEvt = 7,
    activateEvt = 8,
    osEvt = 15,
    kHighLevelEvent = 23,
};

enum : EventMask {
    mDownMask = 0x0002,
    mUpMask = 0x0004,
    keyDownMask = 0x0008,
    keyUpMask = 0x0010,
    autoKeyMask = 0x0020,
    updateMask = 0x0040,
    diskMask = 0x0080,
    activMask = 0x0100,
    highLevelEventMask = 0x0400,
    osMask = 0x8000,
    everyEvent = 0xFFFF,
};

// Modifier bits. btnState is set while the mouse button is up.
enum : EventModifiers {
    activeFlag = 0x0001,
    btnState = 0x0080,
    cmdKey = 0x0100,
    shiftKey = 0x0200,
    alphaLock = 0x0400,
    optionKey = 0x0800,
    controlKey = 0x1000,
};

// Key events: the character code in the low byte, the virtual key code in the next.
constexpr EventMessage charCodeMask = 0x000000FF;
constexpr EventMessage keyCodeMask = 0x0000FF00;

// Operating-system events: the kind in the high byte of the message.
constexpr EventMessage osEvtMessageMask = 0xFF000000;
constexpr uint8_t suspendResumeMessage = 0x01;
constexpr uint8_t mouseMovedMessage = 0xFA;
constexpr EventMessage resumeFlag = 1;
constexpr EventMessage convertClipboardFlag = 2;

// Character codes of the special keys.
enum : uint8_t {
    kHomeCharCode = 1,
    kEnterCharCode = 3,
    kEndCharCode = 4,
    kHelpCharCode = 5,
    kBackspaceCharCode = 8,
    kTabCharCode = 9,
    kLineFeedCharCode = 10,
    kPageUpCharCode = 11,
    kPageDownCharCode = 12,
    kReturnCharCode = 13,
    kFunctionKeyCharCode = 16,
    kEscapeCharCode = 27,
    kLeftArrowCharCode = 28,
    kRightArrowCharCode = 29,
    kUpArrowCharCode = 30,
    kDownArrowCharCode = 31,
    kSpaceCharCode = 32,
    kDeleteCharCode = 127,
};

// Virtual key codes of the special keys (the keyboard's own numbering).
enum : uint8_t {
    kVK_Return = 0x24,
    kVK_Tab = 0x30,
    kVK_Space = 0x31,
    kVK_Delete = 0x33,  // Backspace
    kVK_Escape = 0x35,
    kVK_ANSI_KeypadClear = 0x47,  // Clear: the Escape character with this key code
    kVK_ANSI_KeypadEnter = 0x4C,
    kVK_Help = 0x72,
    kVK_Home = 0x73,
    kVK_PageUp = 0x74,
    kVK_ForwardDelete = 0x75,
    kVK_End = 0x77,
    kVK_PageDown = 0x79,
    kVK_LeftArrow = 0x7B,
    kVK_RightArrow = 0x7C,
    kVK_DownArrow = 0x7D,
    kVK_UpArrow = 0x7E,
};

// The Clear key: it types the Escape character, and is told from Escape by its key code.
inline bool IsClearKey(const EventRecord& e) {
    return (e.what == keyDown || e.what == autoKey) && (e.message & charCodeMask) == kEscapeCharCode &&
           ((e.message & keyCodeMask) >> 8) == kVK_ANSI_KeypadClear;
}

// Takes the next event of a kind in mask (see above for the order). Returns
// false with a null event when there is none; sleep is in ticks.
bool WaitNextEvent(EventMask mask, EventRecord* event, UInt32 sleep, RgnHandle mouseRgn);
// A sleep that waits for the next event however long it takes (the live
// front end waits on the display; the scripted one passes one tick).
constexpr UInt32 kSleepUntilEvent = 0xFFFFFFFF;
bool GetNextEvent(EventMask mask, EventRecord* event);
// Looks at the next event without taking it (update and activate events are
// reported as WaitNextEvent would take them). It never takes a step of the
// script, so it sees only what is already waiting.
bool EventAvail(EventMask mask, EventRecord* event);
// Removes the queued events of the kinds in whichMask, up to the first event
// of a kind in stopMask.
void FlushEvents(EventMask whichMask, EventMask stopMask);
// A loop that shows a progress dialog while it works (Process All, a backup)
// calls it for each piece of work done: the polls it makes for a Stop click
// are a working program's, not a wait for input, so a script's step that
// waits for a window goes on waiting however long the work takes. A loop
// that does no work still runs out the script's idle limit at once.
void NoteProgress();
// Queues an event (mouse, key, disk, operating-system or an application's
// own kind); the position is the mouse's and the modifiers those of the
// moment. noErr, or evtNotEnb (1) for a kind that cannot be posted.
OSErr PostEvent(EventKind eventNum, EventMessage eventMsg);
constexpr OSErr evtNotEnb = 1;

bool Button();
bool StillDown();
// As StillDown; when the button is up, the mouse-up waiting in the queue is taken.
bool WaitMouseUp();
// The mouse position in the local coordinates of the current port.
void GetMouse(Point* mouseLoc);
// The modifier keys held now (the modifiers of the last key or mouse event
// given by the script), as in the event record.
UInt32 GetCurrentKeyModifiers();
// Double-click interval and caret blink interval, in ticks.
UInt32 GetDblTime();
UInt32 GetCaretTime();

struct WindowRecord;
// The window an update or activate event is about.
inline WindowRecord* EventWindow(const EventRecord& e) { return reinterpret_cast<WindowRecord*>(e.message); }

namespace platform {
// Queues a complete event record as it stands (at the end of the queue).
void PostEventRecord(const EventRecord& event);
// Queues a high-level event: message = event class, where = event id (the
// four characters of the id in v and h, high word in v).
void PostHighLevelEvent(OSType eventClass, OSType eventID);
OSType HighLevelEventID(const EventRecord& event);
// Takes the first queued event of a kind in mask (no update, activate or
// script step); false when there is none. The trackers use it for mouse-ups.
bool TakeQueuedEvent(EventMask mask, EventRecord* event);
std::size_t QueuedEventCount();

// A piece of a drag's path: the held mouse moves evenly to a global point
// over a number of polls (0: it jumps there); to where it is, it holds still.
// A segment with locate finds where it goes when it starts (what the program
// shows by then, such as an open menu's item); when locate finds nothing the
// mouse holds still.
struct MouseSegment {
    Point to{0, 0};
    int polls = 0;
    std::function<bool(Point*)> locate;
};

// The mouse as the scripted user holds it (global position).
struct MouseState {
    Point where{0, 0};
    Point target{0, 0};     // where the mouse goes while it is held (drags)
    int holdPolls = 0;      // polls of Button/StillDown that still find it down
    std::deque<MouseSegment> path;  // the segments after the one to target, in order
    EventModifiers modifiers = 0;  // modifier keys held
    bool down = false;      // the button of a person's mouse (live front end) is held
};
MouseState& Mouse();

// The window layer calls these.
void PostActivateEvent(WindowRecord* window, bool activate);
void ForgetEventsOfWindow(WindowRecord* window);

// How long a front end on a display waits for input when the program asked
// to sleep this long. A WaitNextEvent that takes the person's clicks and keys
// waits until input comes when nothing is due before then: no caret blinks
// and no script plays its steps; a blinking caret bounds it by its next
// blink. Every other wait (a poll, GetNextEvent, a wait for some kinds of
// event only or for time to pass) keeps the sleep asked for.
UInt32 InputWaitLimit(UInt32 sleep);
// How long the WaitNextEvent in progress may wait when it takes the person's
// clicks and keys and nothing is due: kSleepUntilEvent, or the time to the
// next caret blink; 0 when it takes no such input or a script plays its
// steps. A front end on a display lets an event loop that polls (a sleep of
// 0) and keeps finding nothing wait this long, so that it does not spin.
UInt32 EventLoopWaitLimit();

// The sleep of the last WaitNextEvent call (tests look at the idle pacing).
UInt32 LastSleepForTesting();
void ResetEventsForTesting();
}  // namespace platform
