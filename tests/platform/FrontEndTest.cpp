// The seam between the layer and its front ends (FrontEnd.h): the scripted
// user and the live window implement one interface, the layer's waits, button
// polls and idle time go through whichever is installed, input handed in
// through DeliverInput becomes the layer's events, and nothing else in the
// program knows the live one.
#include <SDL.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <tuple>
#include <type_traits>
#include <unistd.h>
#include <vector>

#include "platform/AppleEvents.h"
#include "platform/Controls.h"
#include "platform/Events.h"
#include "platform/FrontEnd.h"
#include "platform/KeyText.h"
#include "platform/Dates.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "tests/support/LiveDisplay.h"
#include "tests/support/ScratchHome.h"

#ifndef PAYROLL_SOURCE_DIR
#error "PAYROLL_SOURCE_DIR names the source tree"
#endif

namespace {

namespace fs = std::filesystem;
using platform::DeliverInput;
using platform::Input;
using platform::ScriptedUser;

static_assert(std::is_base_of_v<platform::FrontEnd, platform::ScriptedUser>,
              "the scripted user is the headless front end");
static_assert(std::is_same_v<decltype(platform::OpenLiveFrontEnd(0, nullptr)), std::unique_ptr<platform::FrontEnd>>,
              "the live front end is known only by the interface");

// A front end that records what the layer asks of it and gives what a test says.
class RecordingFrontEnd final : public platform::FrontEnd {
public:
    bool live() const override { return true; }
    void present() override { ++presents; }
    bool waitForInput(UInt32 ticks) override {
        waits.push_back(ticks);
        limits.push_back(platform::InputWaitLimit(ticks));
        loopLimits.push_back(platform::EventLoopWaitLimit());
        if (pending.empty()) return false;
        DeliverInput(pending.front());
        pending.erase(pending.begin());
        return true;
    }
    void idle(UInt32 ticks) override { idles.push_back(ticks); }
    bool pollButton() override {
        ++buttonPolls;
        if (onPoll) return onPoll(buttonPolls);
        if (buttonHeldFor > 0) --buttonHeldFor;
        return buttonHeldFor > 0;
    }

    std::function<bool(int)> onPoll;  // when set: what a poll does (the poll's number) and whether the button is held

    std::vector<Input> pending;
    std::vector<UInt32> waits, idles, limits;  // limits: InputWaitLimit of each wait
    std::vector<UInt32> loopLimits;             // EventLoopWaitLimit of each wait
    int presents = 0, buttonPolls = 0, buttonHeldFor = 0;
};

class FrontEndTest : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        platform::SetFrontEnd(&frontEnd_);
    }
    void TearDown() override {
        platform::SetFrontEnd(nullptr);
        ScratchHome::TearDown();
    }
    RecordingFrontEnd frontEnd_;
};

Input MouseInput(Input::Kind kind, SmallInt h, SmallInt v, EventModifiers modifiers = 0) {
    Input in;
    in.kind = kind;
    in.where = Point{v, h};
    in.modifiers = modifiers;
    return in;
}

TEST_F(FrontEndTest, TheInstalledFrontEndIsTheOneTheLayerUses) {
    EXPECT_EQ(&platform::CurrentFrontEnd(), &frontEnd_);
    platform::SetFrontEnd(nullptr);
    EXPECT_EQ(&platform::CurrentFrontEnd(), static_cast<platform::FrontEnd*>(&platform::ScriptedUser::Get()));
    EXPECT_FALSE(platform::CurrentFrontEnd().live());
}

TEST_F(FrontEndTest, WaitingAsksTheFrontEndForTheSleepAndItsInputBecomesEvents) {
    // Nothing comes: the wait is the front end's, with the sleep asked for, then idle time.
    EventRecord e;
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 15, nullptr));
    EXPECT_EQ(e.what, nullEvent);
    EXPECT_EQ(frontEnd_.waits, std::vector<UInt32>{15});
    EXPECT_EQ(frontEnd_.idles, std::vector<UInt32>{15});
    frontEnd_.waits.clear();
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, kSleepUntilEvent, nullptr));
    EXPECT_EQ(frontEnd_.waits, std::vector<UInt32>{kSleepUntilEvent}) << "an unbounded sleep is the front end's to keep";

    // A click: the press and the release with where and the modifiers, the mouse follows.
    frontEnd_.pending = {MouseInput(Input::Kind::MouseMove, 40, 30),
                         MouseInput(Input::Kind::MouseDown, 100, 200, shiftKey),
                         MouseInput(Input::Kind::MouseUp, 102, 201)};
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, kSleepUntilEvent, nullptr));
    EXPECT_EQ(e.what, mouseDown);
    EXPECT_EQ(e.where.h, 100);
    EXPECT_EQ(e.where.v, 200);
    EXPECT_TRUE(e.modifiers & shiftKey);
    EXPECT_FALSE(e.modifiers & btnState) << "the button is down";
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, kSleepUntilEvent, nullptr));
    EXPECT_EQ(e.what, mouseUp);
    EXPECT_EQ(e.where.h, 102);
    EXPECT_TRUE(e.modifiers & btnState) << "the button is up";
    EXPECT_FALSE(platform::Mouse().down);
}

// A display's front end waits until the person acts when nothing is due: an
// event loop's wait with no caret blinking and no script playing.
TEST_F(FrontEndTest, AnEventLoopsWaitLastsUntilInputUnlessSomethingIsDue) {
    struct Case {
        const char* name;
        std::function<void(EventRecord*)> wait;
        UInt32 limit;
    };
    const Case cases[] = {
        {"an event loop's wait, nothing due", [](EventRecord* e) { WaitNextEvent(everyEvent, e, 15, nullptr); },
         kSleepUntilEvent},
        {"a poll", [](EventRecord* e) { WaitNextEvent(everyEvent, e, 0, nullptr); }, 0},
        {"GetNextEvent, a poll", [](EventRecord* e) { GetNextEvent(everyEvent, e); }, 0},
        {"a wait for keys only", [](EventRecord* e) { WaitNextEvent(keyDownMask, e, 15, nullptr); }, 15},
        {"time passing", [](EventRecord* e) { WaitNextEvent(0, e, 40, nullptr); }, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frontEnd_.limits.clear();
        EventRecord e;
        c.wait(&e);
        EXPECT_EQ(frontEnd_.limits, std::vector<UInt32>{c.limit});
    }
    auto limitOf = [&](UInt32 sleep) {
        frontEnd_.limits.clear();
        EventRecord e;
        WaitNextEvent(everyEvent, &e, sleep, nullptr);
        return frontEnd_.limits.size() == 1 ? frontEnd_.limits[0] : 0;
    };

    // A caret: the wait ends by its next blink, or sooner when asked.
    GrafPtr port = platform::NewRecordingPort(Rect{0, 0, 100, 100});
    SetPort(port);
    Rect r{10, 10, 30, 90};
    TEHandle te = TENew(&r, &r);
    TEActivate(te);
    EXPECT_EQ(limitOf(60), GetCaretTime());
    EXPECT_EQ(limitOf(15), 15u);
    platform::AdvanceClockForTesting(20);
    EXPECT_EQ(limitOf(60), GetCaretTime() - 20);
    platform::AdvanceClockForTesting(15);
    EXPECT_EQ(limitOf(60), 1u) << "a blink overdue: at once";
    platform::AdvanceClockForTesting(2 * GetCaretTime());
    EXPECT_EQ(limitOf(60), kSleepUntilEvent) << "a caret that nothing blinks any more";
    TEIdle(te);
    EXPECT_EQ(limitOf(60), GetCaretTime()) << "blinking again";
    TESetText("abc", 3, te);
    TESetSelect(0, 3, te);
    EXPECT_EQ(limitOf(60), kSleepUntilEvent) << "a selection does not blink";
    TESetSelect(1, 1, te);
    EXPECT_NE(limitOf(60), kSleepUntilEvent);
    TEDeactivate(te);
    EXPECT_EQ(limitOf(60), kSleepUntilEvent) << "an inactive record does not blink";
    TEActivate(te);
    TEDispose(te);
    EXPECT_EQ(limitOf(60), kSleepUntilEvent) << "nor does a disposed one";
    platform::DisposePort(port);

    // A script playing its steps: the sleep asked for.
    ScriptedUser::Get().parse("key return\n");
    EXPECT_EQ(limitOf(15), 15u);
    ScriptedUser::Get().clear();
    EXPECT_EQ(limitOf(15), kSleepUntilEvent);
}

TEST_F(FrontEndTest, AnEventLoopThatPollsMayWaitForThePersonButOtherPollsMayNot) {
    struct Case {
        const char* name;
        std::function<void(EventRecord*)> wait;
        UInt32 limit;
    };
    const Case cases[] = {
        {"an event loop's poll", [](EventRecord* e) { WaitNextEvent(everyEvent, e, 0, nullptr); }, kSleepUntilEvent},
        {"a poll for keys only", [](EventRecord* e) { WaitNextEvent(keyDownMask, e, 0, nullptr); }, 0},
        {"a poll for updates", [](EventRecord* e) { WaitNextEvent(updateMask | activMask, e, 0, nullptr); }, 0},
        {"GetNextEvent", [](EventRecord* e) { GetNextEvent(everyEvent, e); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frontEnd_.loopLimits.clear();
        EventRecord e;
        c.wait(&e);
        EXPECT_EQ(frontEnd_.loopLimits, std::vector<UInt32>{c.limit});
    }
    // A blinking caret bounds it by the next blink; a script playing keeps the poll.
    GrafPtr port = platform::NewRecordingPort(Rect{0, 0, 100, 100});
    SetPort(port);
    Rect r{10, 10, 30, 90};
    TEHandle te = TENew(&r, &r);
    TEActivate(te);
    platform::AdvanceClockForTesting(10);
    frontEnd_.loopLimits.clear();
    EventRecord e;
    WaitNextEvent(everyEvent, &e, 0, nullptr);
    EXPECT_EQ(frontEnd_.loopLimits, std::vector<UInt32>{GetCaretTime() - 10});
    TEDispose(te);
    platform::DisposePort(port);
    ScriptedUser::Get().parse("key return\n");
    frontEnd_.loopLimits.clear();
    frontEnd_.pending.clear();
    WaitNextEvent(everyEvent, &e, 0, nullptr);
    EXPECT_EQ(frontEnd_.loopLimits, std::vector<UInt32>{0});
    ScriptedUser::Get().clear();
}

TEST_F(FrontEndTest, KeysAndTextBecomeKeyDowns) {
    struct Case {
        const char* name;
        Input input;
        std::vector<std::pair<EventKind, EventMessage>> events;
    };
    Input ret;
    ret.kind = Input::Kind::KeyDown;
    ret.charCode = kReturnCharCode;
    ret.keyCode = kVK_Return;
    Input held = ret;
    held.repeat = true;
    Input quitKey;
    quitKey.kind = Input::Kind::KeyDown;
    quitKey.charCode = 'q';
    quitKey.modifiers = cmdKey;
    Input up = ret;
    up.kind = Input::Kind::KeyUp;
    Input text;
    text.kind = Input::Kind::Text;
    text.text = "a\xC3\xA9";  // "aé": é is 0x8E in MacRoman
    // Letters MacRoman lacks are typed as "?" and carry themselves; a letter
    // and its combining mark that MacRoman has as one letter are that letter.
    Input other;
    other.kind = Input::Kind::Text;
    other.text = "\xD0\xB6?e\xCC\x81\xF0\x9F\x98\x80";  // "ж?é😀", é as e and a combining acute
    const Case cases[] = {
        {"Return with its key code", ret, {{keyDown, EventMessage(kReturnCharCode) | (EventMessage(kVK_Return) << 8)}}},
        {"a key held down repeats", held, {{autoKey, EventMessage(kReturnCharCode) | (EventMessage(kVK_Return) << 8)}}},
        {"a shortcut", quitKey, {{keyDown, EventMessage('q')}}},
        {"a key-up is not queued", up, {}},
        {"typed text, one key-down a character", text, {{keyDown, EventMessage('a')}, {keyDown, EventMessage(0x8E)}}},
        {"letters MacRoman lacks carry themselves", other,
         {{keyDown, EventMessage('?') | (EventMessage(0x436) << kKeyCharacterShift)},
          {keyDown, EventMessage('?')},
          {keyDown, EventMessage(0x8E)},
          {keyDown, EventMessage('?') | (EventMessage(0x1F600) << kKeyCharacterShift)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlushEvents(everyEvent, 0);
        DeliverInput(c.input);
        std::vector<std::pair<EventKind, EventMessage>> got;
        EventRecord e;
        while (GetNextEvent(everyEvent, &e)) {
            got.emplace_back(e.what, EventMessage(e.message));
            EXPECT_EQ((e.modifiers & cmdKey) != 0, (c.input.modifiers & cmdKey) != 0);
        }
        EXPECT_EQ(got, c.events);
    }
}

TEST_F(FrontEndTest, AQuitRequestIsTheAppleEventOfQuitAndAWakeUpQueuesNothing) {
    Input wake;
    wake.kind = Input::Kind::Wake;
    DeliverInput(wake);
    EXPECT_EQ(platform::QueuedEventCount(), 0u);
    Input quit;
    quit.kind = Input::Kind::Quit;
    DeliverInput(quit);
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(e.what, kHighLevelEvent);
    EXPECT_EQ(OSType(e.message), kCoreEventClass);
    EXPECT_EQ(platform::HighLevelEventID(e), kAEQuitApplication);
}

TEST_F(FrontEndTest, TrackersPollTheFrontEndsButton) {
    frontEnd_.buttonHeldFor = 4;
    int polls = 0;
    while (StillDown()) ++polls;
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(frontEnd_.buttonPolls, 4);
    EXPECT_FALSE(Button());
    // The scripted user's held button still comes first where a script holds it.
    platform::Mouse().holdPolls = 2;
    EXPECT_TRUE(Button());
    EXPECT_TRUE(Button());
    EXPECT_EQ(frontEnd_.buttonPolls, 5);
}

// The headless front end shows nothing, but a script can write the screen as
// a picture at any step; a picture that cannot be written stops the script.
class ScriptedFrontEndTest : public ScratchHome {};

TEST_F(ScriptedFrontEndTest, APngStepWritesTheScreenWhereTheScriptSays) {
    ScriptedUser& user = ScriptedUser::Get();
    user.parse("png \"~/screen.png\"\n");
    EventRecord e;
    WaitNextEvent(everyEvent, &e, 1, nullptr);
    const std::string shot = home() + "/screen.png";
    cairo_surface_t* png = cairo_image_surface_create_from_png(shot.c_str());
    EXPECT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS) << shot;
    EXPECT_EQ(cairo_image_surface_get_width(png), 1024);
    EXPECT_EQ(cairo_image_surface_get_height(png), 768);
    cairo_surface_destroy(png);
    user.parse("png \"~/no such folder/screen.png\"\n");
    std::string failure;
    try {
        WaitNextEvent(everyEvent, &e, 1, nullptr);
    } catch (const platform::ScriptFailure& f) {
        failure = f.what();
    }
    EXPECT_NE(failure.find("png: the screen cannot be written to \"~/no such folder/screen.png\""), std::string::npos)
        << failure;
}

// The colour of a pixel of the screen as composed last.
uint32_t ScreenPixel(int h, int v) {
    cairo_surface_t* s = platform::PortSurface(platform::ScreenPort());
    cairo_surface_flush(s);
    const unsigned char* row = cairo_image_surface_get_data(s) + std::size_t(v) * std::size_t(cairo_image_surface_get_stride(s));
    return reinterpret_cast<const uint32_t*>(row)[h] & 0xFFFFFF;
}

// Dragging a window by its title bar with the person's mouse: while the button
// is held an outline follows the mouse on the screen; the window moves where
// the button is let go, and the outline is gone.
TEST_F(FrontEndTest, ADraggedWindowsOutlineFollowsTheMouse) {
    Rect bounds{100, 100, 300, 400};
    WindowPtr w = NewCWindow(nullptr, &bounds, "Dragged", true, documentProc, kFirstWindowOfClass, true, 0);
    ASSERT_NE(w, nullptr);
    const Rect frame = platform::StructureRect(w);
    const Point start{SmallInt(frame.top + 5), 200};
    constexpr SmallInt kDh = 60, kDv = 150;
    // Where the outline's bottom edge lies once moved: below the window, on the desk.
    const int edgeV = frame.bottom + kDv - 1;
    std::vector<uint32_t> edgeWhileHeld, edgeAfter;
    auto edge = [&] {
        platform::DrawScreen();
        std::vector<uint32_t> px;
        for (int h = 250; h < 254; ++h) px.push_back(ScreenPixel(h, edgeV));
        return px;
    };
    const std::vector<uint32_t> desk = edge();
    frontEnd_.onPoll = [&](int poll) {
        if (poll == 1) {
            DeliverInput(MouseInput(Input::Kind::MouseMove, SmallInt(start.h + kDh), SmallInt(start.v + kDv)));
            return true;
        }
        if (poll == 2) {
            edgeWhileHeld = edge();
            DeliverInput(MouseInput(Input::Kind::MouseUp, SmallInt(start.h + kDh), SmallInt(start.v + kDv)));
        }
        return false;
    };
    DeliverInput(MouseInput(Input::Kind::MouseDown, start.h, start.v));
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    Rect limit{0, 0, 768, 1024};
    DragWindow(w, e.where, &limit);
    EXPECT_NE(edgeWhileHeld, desk) << "the outline is drawn where the window would go";
    EXPECT_EQ(w->content.left, bounds.left + kDh);
    EXPECT_EQ(w->content.top, bounds.top + kDv);
    MoveWindow(w, bounds.left, bounds.top, false);
    EXPECT_EQ(edge(), desk) << "with the window back where it was, nothing is left of the outline";
    EXPECT_EQ(platform::QueuedEventCount(), 0u) << "the mouse-up belongs to the drag";
    DisposeWindow(w);
}

TEST(LiveFrontEndTest, AScaleThatIsNotAWholeFactorIsRefusedBeforeAnyDisplayIsOpened) {
    const char* before = std::getenv("PAYROLL_SCALE");
    const std::string saved = before ? before : "";
    for (const char* setting : {"0", "5", "two", "1.5", "-2"}) {
        SCOPED_TRACE(setting);
        ::setenv("PAYROLL_SCALE", setting, 1);
        std::string why;
        EXPECT_EQ(platform::OpenLiveFrontEnd(0, &why), nullptr);
        EXPECT_NE(why.find("PAYROLL_SCALE must be a whole factor"), std::string::npos) << why;
    }
    before ? ::setenv("PAYROLL_SCALE", saved.c_str(), 1) : ::unsetenv("PAYROLL_SCALE");
    std::string why;
    EXPECT_EQ(platform::OpenLiveFrontEnd(9, &why), nullptr);
    EXPECT_NE(why.find("whole factor"), std::string::npos) << why;
}

// Without a display the live front end says so, rather than opening a window nobody sees.
TEST(LiveFrontEndTest, WithoutADisplayNoWindowOpensAndTheReasonIsPlain) {
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR", "PAYROLL_SCALE"};
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* n : names)
        if (const char* v = std::getenv(n)) saved.emplace_back(n, v);
    for (const char* n : names) ::unsetenv(n);
    // An empty runtime folder: no compositor's socket to find by its usual name.
    const fs::path runtime = fs::temp_directory_path() / ("payroll-no-display-" + std::to_string(::getpid()));
    fs::create_directories(runtime);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    std::string why;
    const bool opened = platform::OpenLiveFrontEnd(0, &why) != nullptr;
    ::unsetenv("XDG_RUNTIME_DIR");
    for (const auto& [n, v] : saved) ::setenv(n.c_str(), v.c_str(), 1);
    std::error_code ec;
    fs::remove_all(runtime, ec);
    EXPECT_FALSE(opened);
    EXPECT_EQ(why.rfind("no display is available", 0), 0u) << why;
}

// Run in a child process (the display libraries' lasting allocations stay
// out of the test's own). The window shows its first frame, and with it takes
// the keyboard focus itself (no window manager gives it); a click made just
// then comes in the same batch of display events as that change of focus,
// and the next wait hands it over all the same. Exits 0 when it does.
[[noreturn]] void ClickAfterTheFirstFrame(const std::string& display, const std::string& xdotool) {
    ::setenv("DISPLAY", display.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER");
    std::string why;
    std::unique_ptr<platform::FrontEnd> live = platform::OpenLiveFrontEnd(1, &why);
    if (!live) {
        std::fprintf(stderr, "no window: %s\n", why.c_str());
        std::_Exit(2);
    }
    platform::SetFrontEnd(live.get());
    live->present();
    const pid_t click =
        livedisplay::Spawn({xdotool, "mousemove", "300", "200", "click", "1"}, {{"DISPLAY", display}});
    if (livedisplay::WaitFor(click, std::chrono::seconds(20)) != 0) std::_Exit(3);
    int code = 1;
    EventRecord e;
    for (int wait = 0; wait < 20 && code != 0; ++wait)
        if (WaitNextEvent(everyEvent, &e, 6, nullptr) && e.what == mouseDown)
            code = e.where.h == 300 && e.where.v == 200 ? 0 : 4;
    if (code != 0) std::fprintf(stderr, "the click did not come (%d)\n", code);
    std::fflush(stderr);
    std::_Exit(code);
}

TEST_F(FrontEndTest, AClickThatComesWithTheWindowsFirstFocusReachesTheProgram) {
    const std::string xdotool = livedisplay::FindOnPath("xdotool");
    if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed (scripts/deps.sh installs it)";
    pid_t xvfb = -1;
    std::string display, why;
    if (!livedisplay::StartXvfb(&xvfb, &display, &why)) GTEST_SKIP() << "no virtual display: " << why;
    EXPECT_EXIT(ClickAfterTheFirstFrame(display, xdotool), ::testing::ExitedWithCode(0), "");
    livedisplay::Stop(xvfb);
}

// Display events as the display library queues them.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym, Uint16 mod) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    e.key.keysym.mod = mod;
    return e;
}
SDL_Event TextEvent(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
    return e;
}
// A notch of the wheel towards the person, with the pointer at x, y.
SDL_Event WheelEvent(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = -1;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    return e;
}
SDL_Event ButtonEvent(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return e;
}
// A key pressed and let go with the modifiers held; a printable key's text follows its key-down.
std::vector<SDL_Event> Press(SDL_Keycode sym, Uint16 mod, const char* text = nullptr) {
    std::vector<SDL_Event> out{KeyEvent(SDL_KEYDOWN, sym, mod)};
    if (text) out.push_back(TextEvent(text));
    out.push_back(KeyEvent(SDL_KEYUP, sym, mod));
    return out;
}

// One batch of display events, read by the live front end all at once.
struct Batch {
    const char* name;
    std::vector<SDL_Event> events;
    // The display library's state of the modifier keys once it has read them
    // all from the display: the state after the last of them.
    Uint16 modsAfter;
    // What the program gets: the event, its character and its Command and Shift bits.
    std::vector<std::tuple<EventKind, char, EventModifiers>> expected;
    // A window in front (global 100,100 to 420,400) with a scroll bar at 400..416 across, 110..310 down.
    bool barWindow = false;
};

std::string Listed(const std::vector<std::tuple<EventKind, char, EventModifiers>>& events) {
    std::string out;
    for (const auto& [what, c, mods] : events) {
        out += what == keyDown ? "key '" + std::string(1, c) + "'" : what == mouseDown ? "down" : "up";
        if (mods & cmdKey) out += "+cmd";
        if (mods & shiftKey) out += "+shift";
        out += " ";
    }
    return out;
}

// Run in a child process (as the click above): the live front end on the
// display library's window in memory, the batch queued before the program
// waits, as when the program was busy drawing while the person typed. Exits
// 0 when the program gets what the batch says; else says what it got.
[[noreturn]] void TakeBatch(const Batch& batch) {
    for (const char* n : {"DISPLAY", "WAYLAND_DISPLAY"}) ::unsetenv(n);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string why;
    std::unique_ptr<platform::FrontEnd> live = platform::OpenLiveFrontEnd(1, &why);
    if (!live) {
        std::fprintf(stderr, "no window: %s\n", why.c_str());
        std::_Exit(2);
    }
    platform::SetFrontEnd(live.get());
    if (batch.barWindow) {
        const Rect bounds{100, 100, 400, 420};
        WindowPtr window = NewCWindow(nullptr, &bounds, "Bar", true, documentProc, kFirstWindowOfClass, false, 0);
        const Rect bar{10, 300, 210, 316};
        NewControl(window, &bar, Str255(), true, 0, 0, 50, scrollBarProc, 0);
    }
    for (SDL_Event e : batch.events)
        if (SDL_PushEvent(&e) != 1) std::_Exit(3);
    SDL_SetModState(SDL_Keymod(batch.modsAfter));
    // One wait of the program takes the batch; then what it queued, without waiting again.
    for (int wait = 0; wait < 3 && !live->waitForInput(0); ++wait) {
    }
    std::vector<std::tuple<EventKind, char, EventModifiers>> got;
    EventRecord e;
    while (GetNextEvent(everyEvent, &e)) {
        if (e.what == updateEvt) {
            BeginUpdate(EventWindow(e));
            EndUpdate(EventWindow(e));
        }
        if (e.what == keyDown || e.what == autoKey || e.what == mouseDown || e.what == mouseUp)
            got.emplace_back(e.what, e.what == mouseDown || e.what == mouseUp ? 0 : char(e.message & charCodeMask),
                             EventModifiers(e.modifiers & (cmdKey | shiftKey)));
    }
    const int code = got == batch.expected ? 0 : 1;
    if (code != 0)
        std::fprintf(stderr, "got %s\nnot %s\n", Listed(got).c_str(), Listed(batch.expected).c_str());
    platform::SetFrontEnd(nullptr);
    live.reset();
    std::fflush(stderr);
    std::_Exit(code);
}

// The display's events are read in batches; the display library's state of
// the modifier keys is the one after the batch. Each key, character and click
// reaches the program in the order made, with the modifiers held as it was
// made: the last characters typed before Control-A are typed, not taken for
// Command keys, a Shift-click read after Shift was let go is still one, and
// the wheel scrolls what was under the pointer as it turned.
TEST_F(FrontEndTest, InputReadInOneBatchKeepsItsOrderAndTheModifiersHeldAsEachCame) {
    const Uint16 ctrl = KMOD_LCTRL, shift = KMOD_LSHIFT;
    auto join = [](std::initializer_list<std::vector<SDL_Event>> parts) {
        std::vector<SDL_Event> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const Batch batches[] = {
        {"typed, then Control-A and Control-C with Control still held",
         join({Press(SDLK_l, 0, "l"), Press(SDLK_d, 0, "d"), {KeyEvent(SDL_KEYDOWN, SDLK_LCTRL, ctrl)},
               Press(SDLK_a, ctrl), Press(SDLK_c, ctrl)}),
         ctrl,
         {{keyDown, 'l', 0}, {keyDown, 'd', 0}, {keyDown, 'a', cmdKey}, {keyDown, 'c', cmdKey}}},
        {"Control-A, Control let go, then typed",
         join({{KeyEvent(SDL_KEYDOWN, SDLK_LCTRL, ctrl)}, Press(SDLK_a, ctrl), {KeyEvent(SDL_KEYUP, SDLK_LCTRL, 0)},
               Press(SDLK_5, 0, "5")}),
         0,
         {{keyDown, 'a', cmdKey}, {keyDown, '5', 0}}},
        {"a capital typed with Shift, let go before the batch was read",
         join({{KeyEvent(SDL_KEYDOWN, SDLK_LSHIFT, shift)}, Press(SDLK_a, shift, "A"),
               {KeyEvent(SDL_KEYUP, SDLK_LSHIFT, 0)}, Press(SDLK_b, 0, "b")}),
         0,
         {{keyDown, 'A', shiftKey}, {keyDown, 'b', 0}}},
        {"a Shift-click, Shift let go before the batch was read",
         {KeyEvent(SDL_KEYDOWN, SDLK_LSHIFT, shift), ButtonEvent(SDL_MOUSEBUTTONDOWN, 300, 200),
          ButtonEvent(SDL_MOUSEBUTTONUP, 300, 200), KeyEvent(SDL_KEYUP, SDLK_LSHIFT, 0),
          ButtonEvent(SDL_MOUSEBUTTONDOWN, 310, 200), ButtonEvent(SDL_MOUSEBUTTONUP, 310, 200)},
         0,
         {{mouseDown, 0, shiftKey}, {mouseUp, 0, shiftKey}, {mouseDown, 0, 0}, {mouseUp, 0, 0}}},
        // (The display library's pointer is elsewhere, at the screen's corner.)
        {"a notch of the wheel over a scroll bar, the pointer moved on before the batch was read",
         {WheelEvent(408, 200)},
         0,
         {{mouseDown, 0, 0}, {mouseUp, 0, 0}, {mouseDown, 0, 0}, {mouseUp, 0, 0}, {mouseDown, 0, 0}, {mouseUp, 0, 0}},
         true},
    };
    for (const Batch& batch : batches) {
        SCOPED_TRACE(batch.name);
        EXPECT_EXIT(TakeBatch(batch), ::testing::ExitedWithCode(0), "");
    }
}

// Only the seam, the scripted user, the live front end and the program's
// start know of the window: the rest of the program works the same with either.
TEST(LiveFrontEndTest, NothingElseInTheProgramKnowsTheLiveFrontEnd) {
    const fs::path root = PAYROLL_SOURCE_DIR;
    const std::vector<std::string> allowed = {"platform/FrontEnd.h", "platform/FrontEnd.cpp",
                                              "platform/LiveFrontEnd.cpp", "app/main.cpp"};
    const std::regex live(R"(OpenLiveFrontEnd|LiveFrontEnd\b|SetFrontEnd|#\s*include\s*[<"]SDL)");
    int scanned = 0;
    for (const char* dir : {"app", "platform", "ui", "storage", "company", "items", "taxtables", "benefits", "calc",
                            "payrun", "ledgers", "reports", "layout", "hr"}) {
        if (!fs::is_directory(root / dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / dir)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            const std::string relative = fs::relative(entry.path(), root).generic_string();
            if (std::find(allowed.begin(), allowed.end(), relative) != allowed.end()) continue;
            std::ifstream in(entry.path());
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            ++scanned;
            EXPECT_FALSE(std::regex_search(text, live)) << relative << " refers to the live front end";
        }
    }
    EXPECT_GT(scanned, 100);
}

}  // namespace
