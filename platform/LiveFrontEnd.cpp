// The live front end (FrontEnd.h): one SDL2 window on the display showing the
// layer's screen, the person's mouse and keyboard as its input, the real clock.
//
// The screen. Whenever the program waits for input (and while a tracker polls
// the button) the parts of the screen that drawing into windows touched since
// the last look are composed afresh and compared with the frame shown last
// (the whole screen when a window or menu changed); only the rows and columns
// that changed are copied into the window's surface and sent to the display.
// When nothing was drawn and nothing moved, nothing is composed or compared,
// and an idle program sleeps in the display's event wait: once a few of its
// waits in a row have ended with nothing drawn, until the person acts when
// nothing is due (InputWaitLimit), else until the next caret blink or the end
// of the sleep the program asked for. An event loop that polls with no sleep
// waits in the same way once its polls keep finding nothing (EventLoopWaitLimit),
// until the person acts or moves the pointer.
//
// The keyboard. Special keys (Return, Enter, Tab, Escape, Backspace, Delete,
// arrows, Home, End, Page Up and Down, Help, function keys) become key-downs
// with the platform's character and virtual key codes. Control or the
// platform key (GUI) is the Command key, so Control-Q chooses File > Quit; with
// it held a key is taken from its key code. Other characters come from the
// typed text (UTF-8, converted to MacRoman). Alt is the Option key.
// The display's events are read in batches, and the display library's own
// state of the modifier keys is already the one after the whole batch: each
// piece of input therefore carries the modifiers of the last key event before
// it, so that a character typed just before Control was pressed is typed, not
// taken as a Command key, however many events wait to be read.
//
// A script playing in the window (payroll --window --script FILE) takes its
// steps when the program waits, each after a short pause with the screen
// shown, so that the person can follow it; where it ends the person goes on.
// A question the script answers only if the program asks it ("if alert ...")
// is passed over when the program goes on waiting a few steps' pauses without
// it, as a script played without a window passes it over.
//
// The clipboard. On an X11 display the scrap is offered to other programs
// whenever the program waits after it changed, and what another program puts
// on the clipboard is fetched meanwhile and becomes the scrap when the program
// next waits (DesktopClipboard.h).
//
// The pointer. The cursor the program sets (QuickDraw.h) becomes the window's
// pointer, drawn from its image and mask at the window's scale; the arrow is
// the display's own arrow, and a hidden cursor hides the pointer.
//
// The report (the setting PAYROLL_REPORT_FILE, for tests and tools that drive
// the window from outside): each time the program waits for input after the
// screen changed, the layer's picture of its screen is written as PNG to
// REPORT.png and then REPORT is replaced by a text naming the frame, where the
// window is on the display, the front window and the screen rectangles of its
// dialog items:
//   frame N
//   window X Y SCALE
//   front ID KIND "Title"          KIND: alert, dialog, window or none
//   item N LEFT TOP RIGHT BOTTOM "Text"
//                                  (items shown: screen coordinates of the layer,
//                                  text; none for editable text)
//   scrollbar LEFT TOP RIGHT BOTTOM VALUE MIN MAX TLEFT TTOP TRIGHT TBOTTOM
//                                  (each scroll bar shown in the front window:
//                                  its rectangle, value and range, and its
//                                  thumb's rectangle, 0 0 0 0 when it has none)
//   shown ID KIND HILITED LEFT TOP RIGHT BOTTOM CLEFT CTOP CRIGHT CBOTTOM "Title"
//                                  (each window shown, front to back: its frame
//                                  and its content; KIND floating or document,
//                                  HILITED 1 for a window shown active)
//   title ID LEFT TOP RIGHT BOTTOM "Title"      (each menu title of the bar)
//   scrap TYPE...                  (the scrap's flavours of TEXT and PICT)
//   menu ID LEFT TOP RIGHT BOTTOM HILITED      (each open menu, outermost first)
//   menuitem ID N MARK LEFT TOP RIGHT BOTTOM "Text"
//                                  (the items of an open menu; MARK the mark
//                                  character's code, 0 for none)
//   png PATH
// While a menu is open the report is written as the person moves over it too,
// so that what is open and highlighted can be followed from outside.
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Durable.h"
#include "platform/DurableNames.h"
#include "platform/PathSettings.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/DesktopClipboard.h"
#include "platform/Dialogs.h"
#include "platform/FrontEnd.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Scrap.h"
#include "platform/ScreenDamage.h"
#include "platform/ScriptedUser.h"
#include "platform/StopSignals.h"
#include "platform/Windows.h"

namespace platform {

namespace {

constexpr int kMaxScale = 4;
constexpr Uint32 kTrackingPollMs = 10;  // the longest a tracker's poll waits for input
constexpr Uint32 kScriptStepMs = 150;   // the pause before each step of a script playing in the window
// Waits in a row that end with nothing drawn before an idle program's wait
// lasts until the person acts (when nothing is due).
constexpr int kQuietWakesBeforeBlocking = 8;

EventModifiers ModifiersOf(Uint16 mod) {
    EventModifiers m = 0;
    if (mod & (KMOD_CTRL | KMOD_GUI)) m |= cmdKey;
    if (mod & KMOD_SHIFT) m |= shiftKey;
    if (mod & KMOD_ALT) m |= optionKey;
    if (mod & KMOD_CAPS) m |= alphaLock;
    return m;
}

struct SpecialKey {
    SDL_Keycode sym;
    uint8_t charCode;
    uint8_t keyCode;
};

// The keys that type no text, with the platform's codes. Function keys carry
// the function-key character and their own virtual key codes.
constexpr SpecialKey kSpecialKeys[] = {
    {SDLK_RETURN, kReturnCharCode, kVK_Return},
    {SDLK_RETURN2, kReturnCharCode, kVK_Return},
    {SDLK_KP_ENTER, kEnterCharCode, kVK_ANSI_KeypadEnter},
    {SDLK_TAB, kTabCharCode, kVK_Tab},
    {SDLK_ESCAPE, kEscapeCharCode, kVK_Escape},
    {SDLK_CLEAR, kEscapeCharCode, kVK_ANSI_KeypadClear},
    {SDLK_KP_CLEAR, kEscapeCharCode, kVK_ANSI_KeypadClear},
    {SDLK_BACKSPACE, kBackspaceCharCode, kVK_Delete},
    {SDLK_DELETE, kDeleteCharCode, kVK_ForwardDelete},
    {SDLK_LEFT, kLeftArrowCharCode, kVK_LeftArrow},
    {SDLK_RIGHT, kRightArrowCharCode, kVK_RightArrow},
    {SDLK_UP, kUpArrowCharCode, kVK_UpArrow},
    {SDLK_DOWN, kDownArrowCharCode, kVK_DownArrow},
    {SDLK_HOME, kHomeCharCode, kVK_Home},
    {SDLK_END, kEndCharCode, kVK_End},
    {SDLK_PAGEUP, kPageUpCharCode, kVK_PageUp},
    {SDLK_PAGEDOWN, kPageDownCharCode, kVK_PageDown},
    {SDLK_HELP, kHelpCharCode, kVK_Help},
    {SDLK_INSERT, kHelpCharCode, kVK_Help},
    {SDLK_F1, kFunctionKeyCharCode, 0x7A},
    {SDLK_F2, kFunctionKeyCharCode, 0x78},
    {SDLK_F3, kFunctionKeyCharCode, 0x63},
    {SDLK_F4, kFunctionKeyCharCode, 0x76},
    {SDLK_F5, kFunctionKeyCharCode, 0x60},
    {SDLK_F6, kFunctionKeyCharCode, 0x61},
    {SDLK_F7, kFunctionKeyCharCode, 0x62},
    {SDLK_F8, kFunctionKeyCharCode, 0x64},
    {SDLK_F9, kFunctionKeyCharCode, 0x65},
    {SDLK_F10, kFunctionKeyCharCode, 0x6D},
    {SDLK_F11, kFunctionKeyCharCode, 0x67},
    {SDLK_F12, kFunctionKeyCharCode, 0x6F},
    {SDLK_F13, kFunctionKeyCharCode, 0x69},
    {SDLK_F14, kFunctionKeyCharCode, 0x6B},
    {SDLK_F15, kFunctionKeyCharCode, 0x71},
};

const SpecialKey* FindSpecialKey(SDL_Keycode sym) {
    for (const SpecialKey& k : kSpecialKeys)
        if (k.sym == sym) return &k;
    return nullptr;
}

// The scale asked for by PAYROLL_SCALE: 1..kMaxScale, 0 when not set, -1 when not a whole factor.
int ScaleSetting() {
    const char* s = std::getenv("PAYROLL_SCALE");
    if (!s || !*s) return 0;
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (*end != '\0' || v < 1 || v > kMaxScale) return -1;
    return int(v);
}

std::string QuoteText(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += (c == '\n' || c == '\r') ? ' ' : c;
    }
    return out + "\"";
}

class LiveFrontEnd final : public FrontEnd {
public:
    LiveFrontEnd(SDL_Window* window, int scale) : window_(window), scale_(scale) {
        shown_ = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        if (shown_) SDL_SetSurfaceBlendMode(shown_, SDL_BLENDMODE_NONE);
        wakeEvent_ = SDL_RegisterEvents(1);
        // A relative report file is refused (the program names it at start).
        reportPath_ = FullPathSetting("PAYROLL_REPORT_FILE");
        SDL_StartTextInput();
        modifiers_ = ModifiersOf(Uint16(SDL_GetModState()));
        HoldRealClock(true);
        // On an X11 display the scrap goes to and comes from its clipboard.
        if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::strcmp(driver, "x11") == 0)
            clipboard_ = OpenX11Clipboard([this] { wake(); }, nullptr);
        publishedScrap_ = ScrapGeneration();
        // A stop asked for (^C, SIGTERM) wakes the wait for the display's input.
        if (::pipe2(quitWatch_, O_CLOEXEC) != 0) quitWatch_[0] = quitWatch_[1] = -1;
        if (const int stop = StopWakeDescriptor(); stop >= 0 && quitWatch_[0] >= 0)
            stopWatcher_ = std::thread([this, stop] {
                pollfd fds[2] = {{stop, POLLIN, 0}, {quitWatch_[0], POLLIN, 0}};
                for (;;) {
                    if (::poll(fds, 2, -1) < 0) {
                        if (errno == EINTR) continue;
                        return;
                    }
                    if (fds[1].revents) return;
                    if (fds[0].revents & POLLIN) {
                        wake();
                        return;  // one request: the next signal ends the process
                    }
                }
            });
    }
    ~LiveFrontEnd() override {
        if (quitWatch_[1] >= 0) {
            const char byte = 1;
            [[maybe_unused]] const ssize_t n = ::write(quitWatch_[1], &byte, 1);
        }
        if (stopWatcher_.joinable()) stopWatcher_.join();
        for (int fd : quitWatch_)
            if (fd >= 0) ::close(fd);
        clipboard_.reset();
        HoldRealClock(false);
        if (pointer_) SDL_FreeCursor(pointer_);
        if (shown_) SDL_FreeSurface(shown_);
        SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    bool ok() const { return shown_ != nullptr; }

    bool live() const override { return true; }

    void present() override {
        if (CursorGeneration() != pointerGeneration_) showPointer();
        // Nothing drawn and no window or menu changed: nothing to compose or show.
        const uint64_t state = ScreenStateSignature();
        const ScreenDamage damage = TakeScreenDamage();
        const bool whole = firstFrame_ || state != shownState_;
        if (!whole && damage.rects.empty()) return;
        shownState_ = state;
        std::vector<SDL_Rect> areas;
        if (whole) {
            DrawScreen();
            areas.push_back(SDL_Rect{0, 0, kScreenWidth, kScreenHeight});
        } else {
            DrawScreenParts(damage.rects);
            for (const Rect& r : damage.rects)
                areas.push_back(SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top});
        }
        cairo_surface_t* surface = PortSurface(ScreenPort());
        if (!surface || !shown_) return;
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        if (!data || cairo_image_surface_get_width(surface) < kScreenWidth ||
            cairo_image_surface_get_height(surface) < kScreenHeight)
            return;
        // Within each area, the changed rows in runs; each run becomes one
        // rectangle as wide as its changes.
        std::vector<SDL_Rect> changed;
        SDL_LockSurface(shown_);
        auto* shown = static_cast<unsigned char*>(shown_->pixels);
        for (const SDL_Rect& area : areas) {
            const int width = kScreenWidth, height = kScreenHeight;
            const int x0 = std::clamp(area.x, 0, width), xEnd = std::clamp(area.x + area.w, 0, width);
            const int y0 = std::clamp(area.y, 0, height), yEnd = std::clamp(area.y + area.h, 0, height);
            if (xEnd <= x0 || yEnd <= y0) continue;
            int runTop = -1, runLeft = kScreenWidth, runRight = -1;
            auto closeRun = [&](int bottom) {
                if (runTop >= 0)
                    changed.push_back(SDL_Rect{runLeft, runTop, runRight - runLeft + 1, bottom - runTop});
                runTop = -1;
                runLeft = kScreenWidth;
                runRight = -1;
            };
            for (int y = y0; y < yEnd; ++y) {
                const auto* src = reinterpret_cast<const uint32_t*>(data + std::size_t(y) * std::size_t(stride));
                auto* dst = reinterpret_cast<uint32_t*>(shown + std::size_t(y) * std::size_t(shown_->pitch));
                int left = -1, right = -1;
                if (firstFrame_ || std::memcmp(src + x0, dst + x0, std::size_t(xEnd - x0) * 4) != 0) {
                    for (int x = x0; x < xEnd; ++x) {
                        // The top byte is alpha, or unused for an opaque surface: colours only.
                        const uint32_t c = src[x] | 0xFF000000u;
                        if (firstFrame_ || c != dst[x]) {
                            if (left < 0) left = x;
                            right = x;
                            dst[x] = c;
                        }
                    }
                }
                if (left < 0) {
                    closeRun(y);
                    continue;
                }
                if (runTop < 0) runTop = y;
                runLeft = std::min(runLeft, left);
                runRight = std::max(runRight, right);
            }
            closeRun(yEnd);
        }
        SDL_UnlockSurface(shown_);
        firstFrame_ = false;
        if (changed.empty()) return;
        // A blinking caret alone (one run of rows at most two pixels wide) is
        // shown but makes no new report: the report's picture of the whole
        // screen would otherwise be written twice a second by an idle window.
        // Nor does it end the idling: the loop waits again until the next
        // blink instead of polling a few times after each one.
        const bool caretOnly = changed.size() == 1 && changed.front().w <= 2;
        if (!caretOnly) {
            changedSinceReport_ = true;
            quietWakes_ = 0;
        }
        show(changed);
    }

    bool waitForInput(UInt32 ticks) override {
        ScriptedUser& user = ScriptedUser::Get();
        exchangeClipboard();
        present();
        report();
        // A poll (a sleep of 0 outside an event loop's wait: GetNextEvent, a
        // loop that works and lets input in between its steps) never waits:
        // it takes what the display has, and a step of a script only once a
        // step's pause has passed since the script was last asked, so that
        // the steps keep their pace and the working loop its speed (a backup
        // polls once for each file it copies).
        const bool poll = ticks == 0 && !EventLoopWait();
        // A script playing in the window: its steps come first, whenever the
        // program waits with nothing queued, each a moment after the screen
        // before it was shown, so that a person can follow it; what the person
        // does meanwhile comes first. No limit on idle polls here (the person
        // can act where the script waits).
        if (!user.finished() && !user.pausing() && QueuedEventCount() == 0) {
            if (poll) {
                if (takeWaitingInput()) return true;
                if (SDL_GetTicks() - scriptLookedAt_ < kScriptStepMs) return false;
            } else if (takeInputFor(kScriptStepMs)) {
                return true;
            }
            scriptLookedAt_ = SDL_GetTicks();
            if (user.supplyInput(false)) return true;
            // A step that cannot be taken yet (a question the program may
            // ask, a window it may show) is looked at again at the next wait,
            // a step's pause from now, however long the program would sleep:
            // a question that does not come is passed over after a few.
            if (!user.finished() && !user.pausing()) return false;
        }
        // After a few waits in a row that ended with nothing drawn, the
        // program is idling in its event loop: with nothing due (no caret to
        // blink, no script playing) the wait lasts until the person acts. The
        // first few still end in time, for a program that lets time pass.
        // An event loop that polls (a sleep of 0) waits in the same way once
        // its polls keep finding nothing, but a move of the pointer ends the
        // wait, so that the program sees the mouse where it went.
        if (poll) {
            if (StopEndsWaits()) return false;
            if (takeWaitingInput()) {
                quietWakes_ = 0;
                return true;
            }
            ++quietWakes_;
            return false;
        }
        bool pollWaits = false;
        if (quietWakes_ >= kQuietWakesBeforeBlocking) {
            if (ticks == 0) {
                const UInt32 loop = EventLoopWaitLimit();
                pollWaits = loop != 0;
                if (pollWaits) ticks = loop;
            } else {
                ticks = InputWaitLimit(ticks);
            }
        }
        const Uint32 start = SDL_GetTicks();
        const bool unbounded = ticks == kSleepUntilEvent;
        Uint32 limitMs = unbounded ? 0 : Uint32(uint64_t(ticks) * 1000 / 60);
        if (!unbounded && limitMs == 0) limitMs = 1;
        for (;;) {
            // ^C or SIGTERM (StopSignals.h): the wait ends, for the program to
            // end at its next safe point (the shutdown the stop began waits as
            // usual).
            if (StopEndsWaits()) return false;
            int waitMs = -1;
            if (!unbounded) {
                const Uint32 spent = SDL_GetTicks() - start;
                if (spent >= limitMs) {
                    ++quietWakes_;
                    return false;
                }
                waitMs = int(limitMs - spent);
            }
            // A pause of the script ends the wait in time for its next step.
            const bool pausing = user.pausing();
            if (pausing) waitMs = waitMs < 0 ? 16 : std::min(waitMs, 16);
            SDL_Event e;
            const int got = waitMs < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, waitMs);
            if (!got) {
                if (waitMs < 0 || (pausing && !user.pausing())) {
                    ++quietWakes_;
                    return false;
                }
                continue;
            }
            moved_ = false;
            bool given = take(e);
            while (SDL_PollEvent(&e)) given = take(e) || given;
            if (given) {
                quietWakes_ = 0;
                return true;
            }
            if (pollWaits && moved_) return false;
        }
    }

    void idle(UInt32) override {}

    // Takes what the display has now, without waiting; true when it queued something for the program.
    bool takeWaitingInput() {
        moved_ = false;
        bool given = false;
        SDL_Event e;
        while (SDL_PollEvent(&e)) given = take(e) || given;
        return given;
    }

    // Takes what comes from the display for up to ms; true when it queued something for the program.
    bool takeInputFor(Uint32 ms) {
        const Uint32 start = SDL_GetTicks();
        for (;;) {
            const Uint32 spent = SDL_GetTicks() - start;
            if (spent >= ms) return false;
            SDL_Event e;
            if (!SDL_WaitEventTimeout(&e, int(ms - spent))) continue;
            bool given = take(e);
            while (SDL_PollEvent(&e)) given = take(e) || given;
            if (given) return true;
        }
    }

    bool pollButton() override {
        present();
        // A menu held open, or one that has just closed while the button is
        // still down (a key closed it), is reported as it is shown.
        if (!OpenMenus().empty() || !reportedMenus_.empty()) report();
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, kTrackingPollMs)) {
            take(e);
            while (SDL_PollEvent(&e)) take(e);
        }
        return Mouse().down;
    }

    void wake() override {
        if (wakeEvent_ == Uint32(-1)) return;
        SDL_Event e{};
        e.type = wakeEvent_;
        SDL_PushEvent(&e);
    }

private:
    // The scrap changed since it was last offered: other programs are offered
    // it now. Then what another program put on the clipboard since the last
    // look (fetched meanwhile) takes the scrap's place.
    void exchangeClipboard() {
        if (!clipboard_) return;
        if (ScrapGeneration() != publishedScrap_) {
            publishedScrap_ = ScrapGeneration();
            clipboard_->offer(ClipboardOfferOfScrap());
        }
        ClipboardOffer received;
        if (clipboard_->take(&received) && TakeClipboardIntoScrap(received)) publishedScrap_ = ScrapGeneration();
    }

    // Makes the program's cursor the window's pointer.
    void showPointer() {
        pointerGeneration_ = CursorGeneration();
        SDL_ShowCursor(CursorHidden() ? SDL_DISABLE : SDL_ENABLE);
        const Cursor& c = CurrentCursor();
        Cursor arrow{};
        GetQDGlobalsArrow(&arrow);
        if (pointer_ && std::memcmp(&c, &shownCursor_, sizeof c) == 0) return;
        SDL_Cursor* made = nullptr;
        if (std::memcmp(&c, &arrow, sizeof c) == 0) {
            made = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        } else {
            std::vector<uint32_t> pixels = PointerImage(c, scale_);
            const int side = 16 * scale_;
            SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), side, side, 32, side * 4,
                                                                    SDL_PIXELFORMAT_ARGB8888);
            if (image) {
                made = SDL_CreateColorCursor(image, std::clamp(c.hotSpot.h * scale_, 0, side - 1),
                                             std::clamp(c.hotSpot.v * scale_, 0, side - 1));
                SDL_FreeSurface(image);
            }
        }
        if (!made) return;
        SDL_SetCursor(made);
        if (pointer_) SDL_FreeCursor(pointer_);
        pointer_ = made;
        shownCursor_ = c;
    }

    // Copies rectangles of the shown frame into the window (scaled) and sends them to the display.
    void show(const std::vector<SDL_Rect>& rects) {
        SDL_Surface* target = SDL_GetWindowSurface(window_);
        if (!target) return;
        std::vector<SDL_Rect> scaled;
        scaled.reserve(rects.size());
        for (SDL_Rect r : rects) {
            SDL_Rect d{r.x * scale_, r.y * scale_, r.w * scale_, r.h * scale_};
            if (scale_ == 1)
                SDL_BlitSurface(shown_, &r, target, &d);
            else
                SDL_BlitScaled(shown_, &r, target, &d);
            scaled.push_back(d);
        }
        SDL_UpdateWindowSurfaceRects(window_, scaled.data(), int(scaled.size()));
    }

    void showAll() { show({SDL_Rect{0, 0, kScreenWidth, kScreenHeight}}); }

    Point ScreenPoint(int x, int y) const {
        return Point{SmallInt(std::clamp(y / scale_, 0, kScreenHeight - 1)),
                     SmallInt(std::clamp(x / scale_, 0, kScreenWidth - 1))};
    }

    // Hands one SDL event to the layer; true when it queued something for the program.
    bool take(const SDL_Event& e) {
        Input in;
        // Each key event carries the modifiers held as it happened.
        if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) modifiers_ = ModifiersOf(e.key.keysym.mod);
        in.modifiers = modifiers_;
        switch (e.type) {
        case SDL_QUIT: in.kind = Input::Kind::Quit; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_RESTORED)
                showAll();
            return false;
        case SDL_MOUSEMOTION:
            moved_ = true;
            in.kind = Input::Kind::MouseMove;
            in.where = ScreenPoint(e.motion.x, e.motion.y);
            DeliverInput(in);
            return false;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT) return false;
            in.kind = e.type == SDL_MOUSEBUTTONDOWN ? Input::Kind::MouseDown : Input::Kind::MouseUp;
            in.where = ScreenPoint(e.button.x, e.button.y);
            break;
        case SDL_MOUSEWHEEL: {
            // SDL counts a turn away from the person as up (y > 0) and one to
            // the right as x > 0, unless the system turns them round.
            const int flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            // Where the pointer was as the wheel turned (not where it is after the events read so far).
#if SDL_VERSION_ATLEAST(2, 26, 0)
            const int x = e.wheel.mouseX, y = e.wheel.mouseY;
#else
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
#endif
            in.kind = Input::Kind::Wheel;
            in.where = ScreenPoint(x, y);
            const std::size_t before = QueuedEventCount();
            if (e.wheel.y != 0) {
                in.notches = int16_t(std::clamp(-e.wheel.y * flip, -32768, 32767));
                DeliverInput(in);
            }
            if (e.wheel.x != 0) {
                in.notches = int16_t(std::clamp(e.wheel.x * flip, -32768, 32767));
                in.sideways = true;
                DeliverInput(in);
            }
            return QueuedEventCount() != before;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Keycode sym = e.key.keysym.sym;
            const SpecialKey* special = FindSpecialKey(sym);
            if (e.type == SDL_KEYUP) {
                in.kind = Input::Kind::KeyUp;
                if (special) {
                    in.charCode = special->charCode;
                    in.keyCode = special->keyCode;
                }
                DeliverInput(in);
                return false;
            }
            in.kind = Input::Kind::KeyDown;
            in.repeat = e.key.repeat != 0;
            if (special) {
                in.charCode = special->charCode;
                in.keyCode = special->keyCode;
                // Keys with text (Return, Tab on some systems) must not type it again.
                swallowText_ = true;
            } else if ((in.modifiers & cmdKey) && sym >= 0x20 && sym < 0x7F) {
                // A menu shortcut: the key's own character (a lower-case letter for letters).
                in.charCode = uint8_t(sym);
                swallowText_ = true;
            } else {
                swallowText_ = false;
                return false;  // the text event that follows types the character
            }
            break;
        }
        case SDL_TEXTINPUT:
            if (swallowText_) {
                swallowText_ = false;
                return false;
            }
            in.kind = Input::Kind::Text;
            in.text = e.text.text;
            if (in.text.empty()) return false;
            break;
        default:
            if (e.type == wakeEvent_) {
                in.kind = Input::Kind::Wake;
                break;
            }
            return false;
        }
        DeliverInput(in);
        return true;
    }

    // Writes the report (see the top of this file) when the screen changed since the last one.
    void report() {
        if (reportPath_.empty()) return;
        WindowPtr front = FrontNonFloatingWindow();
        const std::string menus = OpenMenusSignature();
        if (!changedSinceReport_ && front == reportedFront_ && menus == reportedMenus_ &&
            ScrapGeneration() == reportedScrap_)
            return;
        changedSinceReport_ = false;
        reportedFront_ = front;
        reportedMenus_ = menus;
        reportedScrap_ = ScrapGeneration();
        ++frame_;
        const std::string png = reportPath_ + ".png";
        const std::string pngTemp = png + ".tmp";
        if (WritePortPNG(ScreenPort(), pngTemp) != noErr) return;
        if (!durable::RenameName(pngTemp, png)) return;
        std::string text = "frame " + std::to_string(frame_) + "\n";
        int x = 0, y = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        text += "window " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(scale_) + "\n";
        DialogPtr d = GetDialogFromWindow(front);
        const char* kind = !front ? "none" : !d ? "window" : d->isAlert ? "alert" : "dialog";
        text += "front " + std::to_string(WindowResourceID(front)) + " " + kind + " " +
                QuoteText(WindowTitleUtf8(front)) + "\n";
        if (d) {
            for (DialogItemIndex n = 1; n <= CountDITL(d); ++n) {
                if (IsDialogItemHidden(d, n)) continue;
                const Rect r = DialogItemRect(d, n);
                // What a person typed (a password, say) stays out of the report.
                DialogItemType type = 0;
                Handle handle = nullptr;
                Rect box;
                GetDialogItem(d, n, &type, &handle, &box);
                const std::string shown = (type & 0x7F) == editText ? "" : DialogItemTextUtf8(d, n);
                const int dh = front->globalOrigin.h - front->portRect.left;
                const int dv = front->globalOrigin.v - front->portRect.top;
                text += "item " + std::to_string(n) + " " + std::to_string(r.left + dh) + " " +
                        std::to_string(r.top + dv) + " " + std::to_string(r.right + dh) + " " +
                        std::to_string(r.bottom + dv) + " " + QuoteText(shown) + "\n";
            }
        }
        if (front) text += ScrollBarsText(front);
        text += WindowsAndMenusText();
        text += "png " + png + "\n";
        const std::string temp = reportPath_ + ".tmp";
        // The report names what the screen shows: the owner's alone, never written through a link.
        if (!durable::WriteOwnersFile(temp, text)) return;
        durable::RenameName(temp, reportPath_);
    }

    // The report's lines of the scroll bars shown in window.
    static std::string ScrollBarsText(WindowPtr window) {
        const int dh = window->globalOrigin.h - window->portRect.left;
        const int dv = window->globalOrigin.v - window->portRect.top;
        auto rect = [&](const Rect& r) {
            if (EmptyRect(&r)) return std::string("0 0 0 0");
            return std::to_string(r.left + dh) + " " + std::to_string(r.top + dv) + " " + std::to_string(r.right + dh) +
                   " " + std::to_string(r.bottom + dv);
        };
        std::string text;
        for (ControlHandle c : ControlsOf(window)) {
            if (KindOfControl(c) != ControlKind::ScrollBar || !IsControlVisible(c)) continue;
            text += "scrollbar " + rect((**c).contrlRect) + " " + std::to_string(GetControlValue(c)) + " " +
                    std::to_string(GetControlMinimum(c)) + " " + std::to_string(GetControlMaximum(c)) + " " +
                    rect(ControlPartRect(c, kControlIndicatorPart)) + "\n";
        }
        return text;
    }

    // The open menus and their highlighted items.
    static std::string OpenMenusSignature() {
        std::string out;
        for (MenuRef m : OpenMenus())
            out += std::to_string(GetMenuID(m)) + ":" + std::to_string(OpenMenuHilitedItem(m)) + " ";
        return out;
    }

    // The report's lines of the windows shown, the menu bar and the open menus.
    static std::string WindowsAndMenusText() {
        auto rect = [](const Rect& r) {
            return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
                   std::to_string(r.bottom);
        };
        auto menuText = [](MenuRef m, SmallInt item) {
            Str255 text;
            if (item == 0)
                GetMenuTitle(m, text);
            else
                GetMenuItemText(m, item, text);
            return QuoteText(text.utf8());
        };
        std::string text = "scrap";
        for (ScrapFlavorType type : {kScrapFlavorTypeText, kScrapFlavorTypePicture})
            if (ScrapHas(type)) text += " " + FourCCToString(type);
        text += "\n";
        for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) {
            if (!IsWindowVisible(w)) continue;
            Rect content{};
            GetWindowBounds(w, kWindowContentRgn, &content);
            text += "shown " + std::to_string(WindowResourceID(w)) + " " +
                    (IsFloatingWindow(w) ? "floating " : "document ") + (IsWindowHilited(w) ? "1 " : "0 ") +
                    rect(StructureRect(w)) + " " + rect(content) + " " + QuoteText(WindowTitleUtf8(w)) + "\n";
        }
        for (MenuRef m : MenuBarMenus())
            text += "title " + std::to_string(GetMenuID(m)) + " " + rect(MenuTitleRect(GetMenuID(m))) + " " +
                    menuText(m, 0) + "\n";
        for (MenuRef m : OpenMenus()) {
            const SmallInt id = GetMenuID(m);
            text += "menu " + std::to_string(id) + " " + rect(OpenMenuRect(m)) + " " +
                    std::to_string(OpenMenuHilitedItem(m)) + "\n";
            for (SmallInt i = 1; i <= CountMenuItems(m); ++i) {
                SmallInt mark = 0, cmd = 0;
                GetItemMark(m, i, &mark);
                GetItemCmd(m, i, &cmd);
                if (cmd == hMenuCmd) mark = 0;  // the mark of an item with a submenu is the submenu's id
                text += "menuitem " + std::to_string(id) + " " + std::to_string(i) + " " + std::to_string(mark) +
                        " " + rect(OpenMenuItemRect(m, i)) + " " + menuText(m, i) + "\n";
            }
        }
        return text;
    }

    SDL_Window* window_;
    int scale_;
    SDL_Surface* shown_ = nullptr;  // the frame on display, at the screen's own size
    bool firstFrame_ = true;
    uint64_t shownState_ = 0;  // ScreenStateSignature of the frame shown
    bool swallowText_ = false;
    // The modifier keys held as of the last key event taken (not the display
    // library's state, which is that after the events read so far).
    EventModifiers modifiers_ = 0;
    Uint32 wakeEvent_ = Uint32(-1);
    int quitWatch_[2] = {-1, -1};  // written when the front end goes: its watcher of stops ends
    std::thread stopWatcher_;
    std::string reportPath_;
    bool changedSinceReport_ = true;
    WindowPtr reportedFront_ = nullptr;
    std::string reportedMenus_;
    uint64_t reportedScrap_ = 0;
    long frame_ = 0;
    int quietWakes_ = 0;  // waits in a row that ended without input, with nothing drawn since
    Uint32 scriptLookedAt_ = 0;  // when a script playing in the window was last asked for its next step
    SDL_Cursor* pointer_ = nullptr;  // the pointer made for shownCursor_
    Cursor shownCursor_{};
    uint64_t pointerGeneration_ = ~uint64_t(0);
    bool moved_ = false;  // the pointer moved in the events taken last
    std::unique_ptr<DesktopClipboard> clipboard_;
    uint64_t publishedScrap_ = 0;  // ScrapGeneration of the scrap last offered or taken
};

}  // namespace

std::vector<uint32_t> PointerImage(const Cursor& cursor, int scale) {
    scale = std::clamp(scale, 1, kMaxScale);
    const int side = 16 * scale;
    std::vector<uint32_t> pixels(std::size_t(side) * std::size_t(side), 0);
    for (int y = 0; y < side; ++y) {
        const auto data = uint16_t(cursor.data[y / scale]), mask = uint16_t(cursor.mask[y / scale]);
        for (int x = 0; x < side; ++x) {
            const uint16_t bit = uint16_t(0x8000u >> (x / scale));
            if (data & bit)
                pixels[std::size_t(y) * std::size_t(side) + std::size_t(x)] = 0xFF000000u;
            else if (mask & bit)
                pixels[std::size_t(y) * std::size_t(side) + std::size_t(x)] = 0xFFFFFFFFu;
        }
    }
    return pixels;
}

std::unique_ptr<FrontEnd> OpenLiveFrontEnd(int scale, std::string* why) {
    auto fail = [&](const std::string& text) {
        if (why) *why = text;
        return std::unique_ptr<FrontEnd>();
    };
    if (scale < 0 || scale > kMaxScale) return fail("the scale must be a whole factor from 1 to 4");
    if (scale == 0) {
        scale = ScaleSetting();
        if (scale < 0) return fail("PAYROLL_SCALE must be a whole factor from 1 to 4");
    }
    // Interrupting the program from its terminal is handled by the program
    // (StopSignals.h: it ends at its next safe point), not through Quit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A click is never dropped for coming just after the window took the
    // keyboard focus. Without a window manager the window takes the focus
    // itself when it is shown (and again when its first frame makes it
    // afresh); a click made as soon as the screen is there is read in the
    // same batch of display events as that change of focus, and would
    // otherwise be taken for the click that focused the window and dropped.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The window's picture goes to the display as it is, only the rectangles
    // that changed, without a 3D renderer in between: a blinking caret then
    // costs the few pixels it changes, not a whole frame drawn again (which,
    // on a display without graphics hardware, keeps a processor busy).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    PrepareX11Clipboard();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::string reason = SDL_GetError();
        SDL_Quit();
        return fail("no display is available (" + reason + ")");
    }
    // Drivers that show nothing (a window in memory, or none at all) count
    // only where SDL_VIDEODRIVER asks for them by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strcmp(asked, driver) == 0)) {
        SDL_Quit();
        return fail("no display is available (DISPLAY and WAYLAND_DISPLAY name none that can be opened)");
    }
    if (scale == 0) {
        scale = 1;
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w >= 2 * kScreenWidth &&
            mode.h >= 2 * kScreenHeight + 2 * 40)
            scale = 2;
    }
    SDL_Window* window = SDL_CreateWindow("Payroll", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          kScreenWidth * scale, kScreenHeight * scale, SDL_WINDOW_SHOWN);
    if (!window) {
        std::string reason = SDL_GetError();
        SDL_Quit();
        return fail("no window can be opened on the display (" + reason + ")");
    }
    auto live = std::make_unique<LiveFrontEnd>(window, scale);
    if (!live->ok()) return fail("the window's picture cannot be made (" + std::string(SDL_GetError()) + ")");
    return live;
}

}  // namespace platform
