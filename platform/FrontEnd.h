// Front ends: where the layer meets the outside world. One seam carries
//   (1) the screen: the layer composes its whole screen (Windows.h
//       DrawScreen) and a front end shows what changed of it;
//   (2) input: mouse button down and up, mouse moves, turns of the mouse
//       wheel, key down and up with the modifier keys, typed text, a request
//       to quit, a wake-up. A front
//       end hands input to the layer through DeliverInput, which turns it into
//       events of the one queue (Events.h) and the state of the mouse;
//   (3) the clock and the wait for the next input.
// Two front ends implement it. The headless one (the default) is the scripted
// user (ScriptedUser.h): no display, a virtual clock that moves only when the
// program waits, and a limit on idle polls so that a script that does not fit
// the program ends at once. The live one (OpenLiveFrontEnd) is a window on a
// display with the real mouse, keyboard and clock; a script can still play in
// it, and then its steps are taken whenever the program waits, with no limit.
// The rest of the layer reads events, the mouse and the clock through the
// calls of Events.h and Dates.h and does not know which front end runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Events.h"
#include "MacTypes.h"
#include "QuickDraw.h"

namespace platform {

// One piece of input, in the layer's terms: global screen coordinates
// (0..1023, 0..767) and the modifier bits of the event record.
struct Input {
    enum class Kind : uint8_t { MouseDown, MouseUp, MouseMove, Wheel, KeyDown, KeyUp, Text, Quit, Wake };
    Kind kind = Kind::Wake;
    Point where{0, 0};
    EventModifiers modifiers = 0;
    uint8_t charCode = 0;  // KeyDown, KeyUp
    uint8_t keyCode = 0;   // the virtual key code (Events.h), 0 when it has none
    bool repeat = false;   // a KeyDown made by holding the key down
    std::string text;      // Text: UTF-8, one key-down a character (KeyMessagesOfText)
    // Wheel: notches turned at where; > 0 towards the person (what lies
    // below, or right when sideways, comes into view), < 0 away.
    int16_t notches = 0;
    bool sideways = false;
};

// The layer's sink for input. Mouse input moves the layer's mouse; presses,
// releases, keys and text become queued events (key-ups are not queued, as the
// platform's default event mask leaves them out); a quit request becomes the
// Apple event that asks the program to quit ('aevt'/'quit'), which the
// program handles as its File > Quit; a wake-up only ends a wait. A turn of
// the wheel scrolls what the scroll bar under the pointer scrolls
// (WheelScrollBar, Controls.h) in the front window or a floating one: each
// notch becomes kWheelLinesPerNotch clicks on the bar's arrow, which every
// window takes as it takes a person's clicks there, and the pointer is back
// where it was once they are taken. Over anything else, while the button is
// held or a menu is open, the wheel does nothing.
void DeliverInput(const Input& input);
constexpr int kWheelLinesPerNotch = 3;

class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // True for a front end on a display (real clock, real mouse).
    virtual bool live() const = 0;
    // (1) The layer's screen may have changed: show the rectangles that did.
    virtual void present() = 0;
    // (2), (3) The program waits for input and nothing is queued. Gives input
    // (DeliverInput, or the steps of a script) and returns true when some was
    // given; false when none came within ticks (kSleepUntilEvent: as long as
    // it takes). The headless front end never waits: it takes the script's
    // next step or counts an idle poll (ScriptExhausted at the limit).
    virtual bool waitForInput(UInt32 ticks) = 0;
    // (3) ticks passed with no input: the virtual clock moves on; real time
    // has already passed by itself.
    virtual void idle(UInt32 ticks) = 0;
    // While a tracker polls the button (Button, StillDown): takes the input
    // that has come meanwhile and shows the screen. True while the button is
    // held.
    virtual bool pollButton() = 0;
    // Ends a wait from any thread.
    virtual void wake() {}
};

// Whether the wait in progress is an event loop's: a WaitNextEvent that takes
// the person's clicks and keys (Events.cpp). A wait of no time that is not
// (GetNextEvent, a poll for some kinds of event only) never waits on a
// display: the loop that polls is at work.
bool EventLoopWait();

// The front end in use: the headless one unless another is installed.
FrontEnd& CurrentFrontEnd();
// Installs a front end (nullptr: the headless one again). The caller keeps
// ownership and installs nullptr before it destroys it.
void SetFrontEnd(FrontEnd* frontEnd);

// The live window's pointer for a cursor: 16 x 16 pixels times scale, ARGB
// (alpha in the top byte), row by row. A pixel of the cursor's image is
// black, one of its mask alone white, any other transparent.
std::vector<uint32_t> PointerImage(const Cursor& cursor, int scale);

// A window of the screen's size times scale on the display (scale 0: the
// setting PAYROLL_SCALE, a whole factor 1..4, else 2 when the display has room
// for twice the screen, else 1). Returns nullptr and says why in *why when no
// display can be opened.
std::unique_ptr<FrontEnd> OpenLiveFrontEnd(int scale, std::string* why);

}  // namespace platform
