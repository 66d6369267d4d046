#include "platform/Events.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <string>

#include "platform/AppleEvents.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/FrontEnd.h"
#include "platform/KeyText.h"
#include "platform/Menus.h"
#include "platform/ScriptedUser.h"
#include "platform/StopSignals.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"

namespace {

struct EventState {
    std::deque<EventRecord> queue;
    Point wheelPointer{0, 0};  // where the pointer is while the wheel's clicks are taken
    std::deque<EventRecord> activates;
    platform::MouseState mouse;
    WindowPtr lastUpdate = nullptr;
    int sameUpdateCount = 0;
};
EventState& S() {
    static EventState s;
    return s;
}

// The message of the clicks a turn of the wheel makes (mouse events carry
// none otherwise): the mouse-down moves the layer's mouse to the bar's arrow,
// the mouse-up back to the pointer.
constexpr EventMessage kWheelClickMessage = 0x7768656C;  // 'whel'

// The layer's mouse follows a press or release that is taken.
void FollowMouseEvent(const EventRecord& e) {
    if (e.what != mouseDown && e.what != mouseUp) return;
    S().mouse.where = e.what == mouseUp && e.message == kWheelClickMessage ? S().wheelPointer : e.where;
}

// An update event of the same window handed out this many times in a row
// without the window being updated means the program never updates it.
constexpr int kUpdateRepeatLimit = 500;

EventMask MaskOf(EventKind kind) {
    if (kind == kHighLevelEvent) return highLevelEventMask;
    if (kind < 16) return EventMask(1u << kind);
    return 0;
}

EventModifiers CurrentModifiers() {
    EventModifiers m = S().mouse.modifiers;
    if (S().mouse.holdPolls <= 0 && S().mouse.path.empty() && !S().mouse.down) m |= btnState;
    return m;
}

EventRecord Blank(EventKind what) {
    EventRecord e{};
    e.what = what;
    e.when = UInt32(TickCount());
    e.where = S().mouse.where;
    e.modifiers = CurrentModifiers();
    return e;
}

void NoteHanded(const EventRecord& e) {
    if (e.what == updateEvt) {
        WindowPtr w = EventWindow(e);
        if (w == S().lastUpdate) {
            if (++S().sameUpdateCount > kUpdateRepeatLimit) {
                S().sameUpdateCount = 0;
                throw platform::ScriptExhausted("the update events of window \"" + platform::WindowTitleUtf8(w) +
                                                "\" (dialog " + std::to_string(platform::WindowResourceID(w)) +
                                                ") are never handled; " +
                                                platform::ScriptedUser::Get().describeScreen());
            }
        } else {
            S().lastUpdate = w;
            S().sameUpdateCount = 1;
        }
    } else {
        S().lastUpdate = nullptr;
        S().sameUpdateCount = 0;
    }
    FollowMouseEvent(e);
    if (e.what == osEvt && ((e.message & osEvtMessageMask) >> 24) == suspendResumeMessage)
        platform::SuspendWindows((e.message & resumeFlag) == 0);
    if (e.what != nullEvent && e.what != updateEvt && e.what != activateEvt)
        platform::ScriptedUser::Get().noteEventDelivered();
}

// Finds the next event without any step of the script; remove takes it.
bool Peek(EventMask mask, EventRecord* event, bool remove) {
    auto& st = S();
    if (mask & activMask) {
        if (!st.activates.empty()) {
            *event = st.activates.front();
            if (remove) st.activates.pop_front();
            return true;
        }
    }
    for (auto it = st.queue.begin(); it != st.queue.end(); ++it) {
        if (MaskOf(it->what) & mask) {
            *event = *it;
            if (remove) st.queue.erase(it);
            return true;
        }
    }
    if (mask & updateMask) {
        if (WindowPtr w = platform::WindowNeedingUpdate()) {
            *event = Blank(updateEvt);
            event->message = reinterpret_cast<EventMessage>(w);
            return true;
        }
    }
    return false;
}

// Takes the next event; when none is waiting, the front end gives input
// (the script's next step, or what the person does) or the idle time passes.
bool Next(EventMask mask, EventRecord* event, UInt32 sleep) {
    EventRecord local{};
    if (!event) event = &local;
    platform::FrontEnd& frontEnd = platform::CurrentFrontEnd();
    for (int guard = 0; guard < 10000; ++guard) {
        if (Peek(mask, event, true)) {
            NoteHanded(*event);
            return true;
        }
        // A stop asked for (^C, SIGTERM) ends every modal loop that would
        // wait for input now; the main loop looks at it after its wait.
        platform::EndModalWaitOnStop();
        if (!frontEnd.waitForInput(sleep)) break;
    }
    platform::EndModalWaitOnStop();
    frontEnd.idle(sleep);
    *event = Blank(nullEvent);
    S().lastUpdate = nullptr;
    S().sameUpdateCount = 0;
    return false;
}

}  // namespace

static UInt32 gLastSleep = 0;
static EventMask gWaitMask = 0;  // the mask of the WaitNextEvent in progress; 0 in any other wait

namespace {
// The mask of a wait while it lasts.
struct WaitMask {
    explicit WaitMask(EventMask mask) : saved(gWaitMask) { gWaitMask = mask; }
    ~WaitMask() { gWaitMask = saved; }
    WaitMask(const WaitMask&) = delete;
    WaitMask& operator=(const WaitMask&) = delete;
    EventMask saved;
};
}  // namespace

bool WaitNextEvent(EventMask mask, EventRecord* event, UInt32 sleep, RgnHandle) {
    gLastSleep = sleep;
    platform::NoteEventWait();
    WaitMask waiting(mask);
    return Next(mask, event, sleep);
}

bool GetNextEvent(EventMask mask, EventRecord* event) {
    platform::NoteEventWait();
    // A poll: what is there, without waiting for input to come.
    WaitMask waiting(0);
    return Next(mask, event, 0);
}

bool EventAvail(EventMask mask, EventRecord* event) {
    EventRecord local{};
    if (!event) event = &local;
    if (Peek(mask, event, false)) return true;
    *event = Blank(nullEvent);
    return false;
}

void NoteProgress() {
    // Updates of a window on either side of a piece of work are two updates,
    // not one the program never handles.
    S().lastUpdate = nullptr;
    S().sameUpdateCount = 0;
    platform::ScriptedUser::Get().noteEventDelivered();
}

void FlushEvents(EventMask whichMask, EventMask stopMask) {
    auto& q = S().queue;
    for (auto it = q.begin(); it != q.end();) {
        EventMask m = MaskOf(it->what);
        if (m & stopMask) break;
        if (m & whichMask)
            it = q.erase(it);
        else
            ++it;
    }
}

OSErr PostEvent(EventKind eventNum, EventMessage eventMsg) {
    switch (eventNum) {
    case mouseDown:
    case mouseUp:
    case keyDown:
    case keyUp:
    case autoKey:
    case diskEvt:
    case osEvt:
    case 12:  // the application's own kinds
    case 13:
    case 14:
        break;
    default:
        return evtNotEnb;
    }
    EventRecord e = Blank(eventNum);
    e.message = eventMsg;
    S().queue.push_back(e);
    return noErr;
}

bool Button() {
    auto& m = S().mouse;
    // The next segment of a path once the one before is done (one of no polls: a jump).
    while (m.holdPolls <= 0 && !m.path.empty()) {
        platform::MouseSegment next = m.path.front();
        m.path.pop_front();
        if (next.locate) {
            if (!next.locate(&next.to)) next.to = m.where;
            // The last piece of the path: the button goes up where it ends.
            if (m.path.empty())
                for (EventRecord& e : S().queue)
                    if (e.what == mouseUp) {
                        e.where = next.to;
                        break;
                    }
        }
        m.target = next.to;
        m.holdPolls = next.polls;
        if (next.polls <= 0) m.where = next.to;
    }
    // A button that the script holds; else the front end's (never held without a display).
    if (m.holdPolls <= 0) return platform::CurrentFrontEnd().pollButton();
    --m.holdPolls;
    platform::AdvanceClockForTesting(1);
    // While held, the mouse moves in even steps towards where it is let go.
    const int remaining = m.holdPolls;
    m.where.h = SmallInt(m.where.h + (m.target.h - m.where.h) / (remaining + 1));
    m.where.v = SmallInt(m.where.v + (m.target.v - m.where.v) / (remaining + 1));
    return true;
}

bool StillDown() { return Button(); }

bool WaitMouseUp() {
    if (Button()) return true;
    EventRecord e;
    platform::TakeQueuedEvent(mUpMask, &e);
    return false;
}

void GetMouse(Point* mouseLoc) {
    if (!mouseLoc) return;
    *mouseLoc = S().mouse.where;
    GlobalToLocal(mouseLoc);
}

UInt32 GetCurrentKeyModifiers() { return S().mouse.modifiers; }
UInt32 GetDblTime() { return 30; }
UInt32 GetCaretTime() { return 30; }

namespace platform {

UInt32 LastSleepForTesting() { return gLastSleep; }

bool EventLoopWait() {
    constexpr EventMask kPersonsInput = mDownMask | keyDownMask;
    return (gWaitMask & kPersonsInput) == kPersonsInput;
}

UInt32 EventLoopWaitLimit() {
    if (!EventLoopWait()) return 0;
    ScriptedUser& user = ScriptedUser::Get();
    if (!user.finished() || user.pausing()) return 0;
    uint32_t blink = 0;
    if (!NextCaretBlink(&blink)) return kSleepUntilEvent;
    const int32_t until = int32_t(blink - UInt32(TickCount()));
    return until <= 0 ? UInt32(1) : UInt32(until);
}

UInt32 InputWaitLimit(UInt32 sleep) {
    if (sleep == 0 || sleep == kSleepUntilEvent) return sleep;
    const UInt32 loop = EventLoopWaitLimit();
    if (loop == 0) return sleep;
    return loop == kSleepUntilEvent ? kSleepUntilEvent : std::min(sleep, loop);
}

void PostEventRecord(const EventRecord& event) { S().queue.push_back(event); }

void PostHighLevelEvent(OSType eventClass, OSType eventID) {
    EventRecord e = Blank(kHighLevelEvent);
    e.message = eventClass;
    e.where.v = SmallInt(uint16_t(eventID >> 16));
    e.where.h = SmallInt(uint16_t(eventID & 0xFFFF));
    S().queue.push_back(e);
}

OSType HighLevelEventID(const EventRecord& event) {
    return (OSType(uint16_t(event.where.v)) << 16) | OSType(uint16_t(event.where.h));
}

bool TakeQueuedEvent(EventMask mask, EventRecord* event) {
    auto& q = S().queue;
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (MaskOf(it->what) & mask) {
            if (event) *event = *it;
            FollowMouseEvent(*it);
            q.erase(it);
            return true;
        }
    }
    return false;
}

std::size_t QueuedEventCount() { return S().queue.size(); }

MouseState& Mouse() { return S().mouse; }

namespace {
// A turn of the wheel at the pointer: clicks on the arrow of the scroll bar
// under it (FrontEnd.h).
void TurnWheel(const Input& input) {
    auto& m = S().mouse;
    if (input.notches == 0 || m.down || m.holdPolls > 0 || !m.path.empty() || !OpenMenus().empty()) return;
    WindowPtr window = nullptr;
    if (FindWindow(input.where, &window) != inContent || !window) return;
    if (window != FrontNonFloatingWindow() && !IsFloatingWindow(window)) return;
    const Point local{SmallInt(input.where.v - window->globalOrigin.v + window->portRect.top),
                      SmallInt(input.where.h - window->globalOrigin.h + window->portRect.left)};
    ControlHandle bar = WheelScrollBar(window, local, input.sideways);
    if (!bar) return;
    const ControlPartCode part = input.notches > 0 ? kControlDownButtonPart : kControlUpButtonPart;
    const Rect arrow = ControlPartRect(bar, part);
    if (EmptyRect(&arrow)) return;
    const Point at{SmallInt((arrow.top + arrow.bottom) / 2 - window->portRect.top + window->globalOrigin.v),
                   SmallInt((arrow.left + arrow.right) / 2 - window->portRect.left + window->globalOrigin.h)};
    S().wheelPointer = input.where;
    // A fast spin is taken a screenful at a time at most.
    const int clicks = std::min(std::abs(int(input.notches)), 10) * kWheelLinesPerNotch;
    for (int i = 0; i < clicks; ++i) {
        EventRecord e{};
        e.message = kWheelClickMessage;
        e.when = UInt32(TickCount());
        e.where = at;
        e.what = mouseDown;
        e.modifiers = 0;
        S().queue.push_back(e);
        e.what = mouseUp;
        e.modifiers = btnState;
        S().queue.push_back(e);
    }
}
}  // namespace

void DeliverInput(const Input& input) {
    auto& m = S().mouse;
    auto post = [&](EventKind what, EventMessage message) {
        EventRecord e{};
        e.what = what;
        e.message = message;
        e.when = UInt32(TickCount());
        e.where = m.where;
        e.modifiers = CurrentModifiers();
        S().queue.push_back(e);
    };
    switch (input.kind) {
    case Input::Kind::MouseMove:
        m.where = S().wheelPointer = input.where;
        m.modifiers = input.modifiers;
        break;
    case Input::Kind::MouseDown:
        m.where = input.where;
        m.modifiers = input.modifiers;
        m.down = true;
        post(mouseDown, 0);
        break;
    case Input::Kind::MouseUp:
        m.where = input.where;
        m.modifiers = input.modifiers;
        m.down = false;
        post(mouseUp, 0);
        break;
    case Input::Kind::Wheel:
        m.where = input.where;
        m.modifiers = input.modifiers;
        TurnWheel(input);
        break;
    case Input::Kind::KeyDown:
        m.modifiers = input.modifiers;
        post(input.repeat ? autoKey : keyDown, EventMessage(input.charCode) | (EventMessage(input.keyCode) << 8));
        break;
    case Input::Kind::KeyUp:
        // Only the modifiers change: key-ups are outside the default event mask.
        m.modifiers = input.modifiers;
        break;
    case Input::Kind::Text:
        m.modifiers = input.modifiers;
        for (const EventMessage message : KeyMessagesOfText(input.text)) post(keyDown, message);
        break;
    case Input::Kind::Quit: PostAppleEvent(kCoreEventClass, kAEQuitApplication); break;
    case Input::Kind::Wake: break;
    }
}

void PostActivateEvent(WindowRecord* window, bool activate) {
    auto& a = S().activates;
    // A later change of the same window replaces an earlier one still waiting.
    a.erase(std::remove_if(a.begin(), a.end(), [&](const EventRecord& e) { return EventWindow(e) == window; }),
            a.end());
    EventRecord e = Blank(activateEvt);
    e.message = reinterpret_cast<EventMessage>(window);
    e.modifiers = EventModifiers((e.modifiers & ~activeFlag) | (activate ? activeFlag : 0));
    // Deactivations come before activations.
    if (activate)
        a.push_back(e);
    else
        a.push_front(e);
}

void ForgetEventsOfWindow(WindowRecord* window) {
    auto& a = S().activates;
    a.erase(std::remove_if(a.begin(), a.end(), [&](const EventRecord& e) { return EventWindow(e) == window; }),
            a.end());
    if (S().lastUpdate == window) S().lastUpdate = nullptr;
}

void ResetEventsForTesting() {
    S() = EventState{};
    gLastSleep = 0;
    gWaitMask = 0;
}

}  // namespace platform
