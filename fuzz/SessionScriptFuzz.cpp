// Session scripts: the fuzzed text is parsed by the scripted user. A text that
// is refused is refused with a ScriptFailure naming its line; a text that
// parses gives exactly one step per step line. A parsed script is then played
// against the test dialog (30000) and a one-menu menu bar by a small event
// loop; whatever the script asks for, the run ends at once: the script is used
// up, or it stops with a ScriptFailure (a step that cannot be done, or input
// waited for that the script does not give). A hang is a finding.
#include <cstddef>
#include <cstdint>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Menus.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"

namespace {

// The lines of text that make a step (not blank, not a comment).
std::size_t StepLines(const std::string& text, bool* blocks) {
    std::istringstream in(text);
    std::string line;
    std::size_t n = 0;
    *blocks = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        ++n;
        std::string word = line.substr(first, line.find_first_of(" \t", first) - first);
        for (char& c : word) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (word == "if" || word == "end") *blocks = true;
    }
    return n;
}

// True when a step line holds a number (outside quotes) that does not fit a
// 16-bit field, which must be refused rather than wrapped ("pause" takes
// more ticks, and is left out).
bool HasWideNumber(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> words;
        std::size_t i = 0;
        while (i < line.size()) {
            if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
                ++i;
            } else if (line[i] == '"') {
                for (++i; i < line.size() && line[i] != '"'; ++i)
                    if (line[i] == '\\') ++i;
                ++i;
                words.emplace_back("\"");
            } else {
                const std::size_t start = i;
                while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
                words.push_back(line.substr(start, i - start));
            }
        }
        if (words.empty() || words[0][0] == '#' || words[0] == "pause") continue;
        for (const std::string& w : words) {
            const std::size_t digits = w.find_first_not_of("0123456789", w[0] == '-' ? 1 : 0);
            if (w.empty() || w == "-" || digits != std::string::npos) continue;
            if (w.size() > 7 || std::stol(w) < -32768 || std::stol(w) > 32767) return true;
        }
    }
    return false;
}

// A program that sleeps long between events (pauses of the script pass quickly).
constexpr UInt32 kSleep = 600;
// More events than any script of the fuzzer's length can make (a few a byte).
constexpr int kMaxRounds = 50000;

// A small program: one dialog, one menu, an event loop that hands each event
// to the dialog or the menu bar. Quiet time while the script pauses is not
// counted; beyond that the script must be done within kMaxRounds events.
void Play(platform::ScriptedUser& user) {
    MenuRef menu = GetMenu(30000);
    if (menu) {
        InsertMenu(menu, 0);
        DrawMenuBar();
    }
    DialogPtr dialog = GetNewDialog(30000, nullptr, kFirstWindowOfClass);
    FUZZ_CHECK(dialog != nullptr);
    try {
        for (int round = 0; round < kMaxRounds && !user.finished();) {
            EventRecord e{};
            if (!user.pausing()) ++round;
            if (!WaitNextEvent(everyEvent, &e, kSleep, nullptr)) continue;
            if (e.what == mouseDown) {
                WindowPtr w = nullptr;
                const SmallInt part = FindWindow(e.where, &w);
                if (part == inMenuBar) {
                    MenuSelect(e.where);
                    HiliteMenu(0);
                    continue;
                }
            }
            if (e.what == keyDown && (e.modifiers & cmdKey)) {
                MenuKey(char(e.message & charCodeMask));
                HiliteMenu(0);
                continue;
            }
            DialogPtr hit = nullptr;
            DialogItemIndex item = 0;
            if (IsDialogEvent(&e)) {
                DialogSelect(&e, &hit, &item);
            } else if (e.what == updateEvt) {
                BeginUpdate(EventWindow(e));
                EndUpdate(EventWindow(e));
            }
        }
        if (!user.finished()) fuzz::Fail("a script was still running after all those events");
        // Used up: once the events it made are handed out, the next waits for
        // input end the run.
        for (int idle = 0, calls = 0; idle < user.idleLimit() + 100 && calls < 100000; ++calls) {
            EventRecord e{};
            const bool pausing = user.pausing();
            if (WaitNextEvent(everyEvent, &e, kSleep, nullptr)) {
                if (e.what == updateEvt) {
                    BeginUpdate(EventWindow(e));
                    EndUpdate(EventWindow(e));
                }
            } else if (!pausing) {
                ++idle;
            }
        }
        fuzz::Fail("waiting for input the script does not give did not end the run");
    } catch (const platform::ScriptFailure&) {
        // The run ended as it should.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::ResetPlatform(true);
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    user.reset();
    try {
        user.parse(text);
    } catch (const platform::ScriptFailure& failure) {
        if (std::string(failure.what()).rfind("line ", 0) != 0) fuzz::Fail("a refused script does not name its line");
        return 0;
    } catch (...) {
        fuzz::Fail("parsing a script threw something other than a ScriptFailure");
    }
    // One step per line; "if" blocks give at most one (an "end" none, a
    // block of a setting that is off none for its lines).
    bool blocks = false;
    const std::size_t lines = StepLines(text, &blocks);
    if (blocks ? user.pendingSteps() > lines : user.pendingSteps() != lines)
        fuzz::Fail("a parsed script does not give one step per line");
    if (HasWideNumber(text)) fuzz::Fail("a number too wide for its field was taken");
    user.setIdleLimit(10);
    Play(user);
    return 0;
}
