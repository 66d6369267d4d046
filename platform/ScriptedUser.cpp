/*
 * Plays a prepared list of user actions into the program, standing in for a person at mouse and
 * keyboard. Steps are recorded in order, through the chaining calls or by parse from script text,
 * and the screen is consulted only when a step is taken. When the program waits with an empty
 * event queue, waitForInput calls supplyInput, which asks ready whether the next step fits the
 * screen and lets takeOne turn it into queued events and Mouse() state. File steps are the
 * exception: takeFileAnswer consumes them. Steps that cannot be carried out throw ScriptFailure;
 * too many waits without progress throw ScriptExhausted.
 */
#include "platform/ScriptedUser.h"
#include "platform/KeyText.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/AppleEvents.h"
#include "platform/Dates.h"
#include "platform/FileCounts.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "platform/Navigation.h"
#include "platform/StopSignals.h"

namespace platform {

// One flat record serves every kind of step, so a field's meaning depends on kind and several are
// reused. Check describe and takeOne together when changing a field, since both read the same
// fields and the builder calls fill in only those their kind needs.
struct ScriptedUser::Step {
    enum class Kind {
        ClickItem, ClickControl, DragControl, ClickAt, MoveTo, Wheel, ClickTitle, ClickClose, ClickZoom, DragTitle, Grow,
        Type, Key, PressKey,
        Menu, MenuTitles, Popup, AlertButton, File, Wait, Pause, OsEvent, Then, Expect, AppleEvent, If
    };
    // ItemShown and ItemValue are set only by parse for "if" steps; the wait calls use the first
    // three. That is why ready and describe have nothing particular to say about a Wait of the
    // last two.
    enum class WaitFor { Dialog, Window, Alert, ItemShown, ItemValue };
    enum class Check { Dialog, Text, Value };

    Kind kind = Kind::Then;
    // Zero for steps added through calls; parse fills it in, and where() then puts it in front of
    // failure messages.
    int line = 0;
    DialogItemIndex item = 0;
    bool hasOffset = false;
    Point offset{0, 0};
    // For Wheel this holds the signed number of notches instead of a click count.
    int clicks = 1;
    int control = 0;  // by number (from 1) when controlTitle is empty
    std::string controlTitle;
    ControlPartCode part = 0;
    // Counted in polls of the mouse, not ticks: it ends up in Mouse().holdPolls.
    int hold = 0;
    Point point{0, 0};  // ClickAt: global; DragControl: local target
    // Two other kinds borrow this flag: on a ClickItem it means press and choose from the menu
    // that opens, on a Wheel it means scroll sideways.
    bool drags = false;  // ClickAt: the mouse is held while it moves along path
    std::vector<MouseSegment> path;  // ClickAt with drags: global points, the last one the release
    EventModifiers mods = 0;
    SmallInt dh = 0, dv = 0;
    std::string text;  // UTF-8: typed text, titles, expected texts, paths
    std::string row;   // ClickItem: the text (UTF-8) of the list row clicked in the item, else empty
    uint8_t ch = 0, keyCode = 0;
    SmallInt menuID = 0, menuItem = 0;
    std::vector<std::string> titles;
    // An item number within a menu, looked at only when text is empty.
    SmallInt choice = 0;
    bool save = false;
    FileAnswer answer;
    WaitFor waitFor = WaitFor::Dialog;
    bool titleStart = false;  // WaitFor::Window: the title begins with text (else it is text)
    // Resource ID of the dialog or alert meant. For an "if alert" step zero means that the number
    // does not matter.
    SmallInt id = 0;
    long ticks = 0;
    bool resume = true;
    std::function<void()> fn;
    Check check = Check::Dialog;
    SmallInt value = 0;
    OSType eventClass = 0, eventID = 0;
    std::vector<std::string> paths;  // UTF-8, as written in the script
    // An absolute index into steps_, filled in when parse reaches the block's "end". It has to lie
    // beyond the If step itself, because finished and supplyInput jump to it in a loop and would
    // otherwise not get on.
    std::size_t skipTo = 0;  // If: the step after the block

    // Wait and If: whether what the step waits for is in front (an alert, by
    // number or by a part of its text when id or text is given; a dialog; a
    // window; an item of the front dialog that is not hidden).
    bool holds(WindowPtr front) const;
    // Alert: whether an alert of alertID showing texts (its static texts) is the one waited for.
    bool fitsAlert(SmallInt alertID, const std::vector<std::string>& texts) const {
        // A zero id accepts whatever number the alert has. With id 128 and text "full", alert 128
        // showing "The disk is full." fits, while alert 129 with the same words does not.
        if (id && alertID != id) return false;
        if (text.empty()) return true;
        // The search is an exact, case-sensitive substring match within one static text at a time,
        // so a phrase that the alert spreads over two items is not found.
        for (const std::string& shown : texts)
            if (shown.find(text) != std::string::npos) return true;
        return false;
    }

    std::string where() const { return line ? "line " + std::to_string(line) + ": " : std::string(); }
    std::string describe() const;
};

namespace {

// The date a run of the program works for: the setting PAYROLL_RUN_DATE as
// it stands, else the clock's date as MM/DD/YY.
std::string RunDate() {
    if (const char* set = std::getenv("PAYROLL_RUN_DATE"); set && *set) return set;
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec d{};
    SecondsToDate(now, &d);
    // Keeps the last two digits and pads with a zero: 7 becomes "07", and the year 2024, reduced
    // to 24 by the caller, becomes "24".
    auto two = [](int n) { return std::string(1, char('0' + n / 10 % 10)) + char('0' + n % 10); };
    return two(d.month) + "/" + two(d.day) + "/" + two(d.year % 100);
}


using Step = ScriptedUser::Step;

constexpr long kMinSmallInt = -32768;
constexpr long kMaxSmallInt = 32767;
// A held button or a pause lasts at most a minute or an hour (in ticks): the
// clock only moves as the program polls, so a longer one would hold the run.
constexpr long kMaxHoldPolls = 60 * 60;
// At 60 ticks a second this is 216000 ticks, one hour; the hold limit above is 3600 polls.
constexpr long kMaxPauseTicks = 60 * 60 * 60;
// A drag's path in a script has at most this many segments.
constexpr std::size_t kMaxDragSegments = 64;
// A "type" step types at most as many characters as a text field holds.
constexpr std::size_t kMaxTypedCharacters = 32767;

// Why a text is too long for one "type" step (empty when it is not).
std::string TypeRefused(const std::string& utf8) {
    // Counts characters, not bytes, by leaving out UTF-8 continuation bytes, whose top two bits
    // are 10. The two bytes C3 A9 of an accented e count once: C3 masked with C0 gives C0, A9
    // gives 80.
    const std::size_t characters = std::size_t(std::count_if(
        utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    if (characters <= kMaxTypedCharacters) return {};
    return "a \"type\" step of " + std::to_string(characters) + " characters, more than the " +
           std::to_string(kMaxTypedCharacters) + " one step may type";
}
// Idle polls without the question in front after which an "if" block is
// passed over: the program asks its questions before it waits for input, so
// a few polls are plenty; a step that makes it work for a while (printing a
// queue) may poll between pages.
constexpr int kIfPatience = 100;
// The same in a window, where each of the program's waits with a step to take
// lasts a step's pause at least: waits after which the question is passed over.
constexpr int kLiveIfPatience = 12;

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// Builds the screen description that failure messages end with: the front window's title, its kind
// and resource ID, and for a dialog the first static text that is not empty. An ID of zero is
// reported as built in code.
std::string Describe(WindowPtr w) {
    if (!w) return "no window on screen";
    std::string out = "front window " + Quote(WindowTitleUtf8(w));
    const SmallInt id = WindowResourceID(w);
    DialogPtr d = GetDialogFromWindow(w);
    if (d && d->isAlert)
        out += id ? " (alert " + std::to_string(id) + ")" : " (alert built in code)";
    else if (d)
        out += id ? " (dialog " + std::to_string(id) + ")" : " (dialog built in code)";
    else
        out += id ? " (window " + std::to_string(id) + ")" : " (window)";
    if (d) {
        for (DialogItemIndex n = 1; n <= CountDITL(d); ++n) {
            // The mask drops the top bit of the item kind, which marks a disabled item, so that
            // enabled and disabled static texts are both recognised.
            if ((DialogItemKind(d, n) & 0x7F) == statText) {
                std::string t = DialogItemTextUtf8(d, n);
                if (t.empty()) continue;
                out += " showing " + Quote(t);
                break;
            }
        }
    }
    return out;
}

DialogPtr FrontDialogOrNull() { return GetDialogFromWindow(FrontNonFloatingWindow()); }

// Local coordinates count from the window's portRect, which need not start at zero, so its corner
// is taken off before the global origin is added. With portRect.top 100 and a global origin of 50,
// local v 120 becomes global 70.
Point ToGlobal(WindowPtr w, Point local) {
    return Point{SmallInt(local.v - w->portRect.top + w->globalOrigin.v),
                 SmallInt(local.h - w->portRect.left + w->globalOrigin.h)};
}

// Adds in int before halving, so large coordinates do not overflow a 16-bit field. Halves are cut
// off: top 10 and bottom 25 give 17.
Point Centre(const Rect& r) { return Point{SmallInt((r.top + r.bottom) / 2), SmallInt((r.left + r.right) / 2)}; }

// Queues one event stamped with the present tick. Everything posted through here goes to the end
// of the event queue, so the order of the calls is the order in which the events are queued.
void Post(EventKind what, EventMessage message, Point where, EventModifiers mods) {
    EventRecord e{};
    e.what = what;
    e.message = message;
    e.when = UInt32(TickCount());
    e.where = where;
    // In the event record btnState set means that the button is up. It is therefore added to each
    // event except mouseDown; a key pressed while the button is held cannot go through here for
    // that reason.
    e.modifiers = EventModifiers(mods | (what == mouseDown ? 0 : btnState));
    PostEventRecord(e);
}

// Queues press and release together, before the program has seen either, and leaves in Mouse() how
// many polls the button is to stay down and where the mouse is to go meanwhile. The release is
// recorded at target, so a drag has a mouseUp away from its mouseDown.
void PostClick(Point global, EventModifiers mods, int clicks, int hold, Point target) {
    for (int i = 0; i < clicks; ++i) {
        // Gives the second press a later time than the first while keeping the two only one tick
        // apart, which leaves them close enough to count as a double click.
        if (i) AdvanceClockForTesting(1);
        Post(mouseDown, 0, global, mods);
        Post(mouseUp, 0, target, mods);
    }
    Mouse().holdPolls = hold;
    Mouse().target = target;
    Mouse().modifiers = mods;
}

// A press at a point, held while the mouse follows the path, let go where the path ends.
void PostDrag(Point global, EventModifiers mods, const std::vector<MouseSegment>& path) {
    // PostClick is given the end of the path so that the queued mouseUp carries the release point.
    // An empty path makes the release fall on the press point.
    PostClick(global, mods, 1, 0, path.empty() ? global : path.back().to);
    // PostClick has just set target to the release point. It is put back to the press point
    // because here the path, not target, moves the mouse.
    Mouse().target = global;
    Mouse().path.assign(path.begin(), path.end());
}

std::string PointText(Point p) { return std::to_string(p.h) + " " + std::to_string(p.v); }

struct KeyName {
    const char* name;
    uint8_t ch;
    uint8_t code;
};
// Names must be lower case, since ParseKey lowers only what the script wrote before comparing.
// Some keys have two names, such as escape and esc. The entry for clear shares its character code
// with escape and differs only in the key code.
const KeyName kKeys[] = {
    {"return", kReturnCharCode, kVK_Return},
    {"enter", kEnterCharCode, kVK_ANSI_KeypadEnter},
    {"escape", kEscapeCharCode, kVK_Escape},
    {"esc", kEscapeCharCode, kVK_Escape},
    {"clear", kEscapeCharCode, kVK_ANSI_KeypadClear},
    {"tab", kTabCharCode, kVK_Tab},
    {"backspace", kBackspaceCharCode, kVK_Delete},
    {"delete", kBackspaceCharCode, kVK_Delete},
    {"forwarddelete", kDeleteCharCode, kVK_ForwardDelete},
    {"left", kLeftArrowCharCode, kVK_LeftArrow},
    {"right", kRightArrowCharCode, kVK_RightArrow},
    {"up", kUpArrowCharCode, kVK_UpArrow},
    {"down", kDownArrowCharCode, kVK_DownArrow},
    {"home", kHomeCharCode, kVK_Home},
    {"end", kEndCharCode, kVK_End},
    {"pageup", kPageUpCharCode, kVK_PageUp},
    {"pagedown", kPageDownCharCode, kVK_PageDown},
    {"space", kSpaceCharCode, kVK_Space},
    {"help", kHelpCharCode, kVK_Help},
};

// Changes one byte at a time. The cast matters: tolower is undefined for negative values, which
// bytes above 127 would give where char is signed.
std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "cmd-shift-s" -> character, key code, modifiers; false when unknown.
bool ParseKey(const std::string& spec, uint8_t* ch, uint8_t* code, EventModifiers* mods) {
    // Splits the text into parts, reads all but the last as modifiers and the last as the key. The
    // key is looked up among the names first and then taken as a single character. The outputs may
    // be partly written when the result is false, so callers must not use them then.
    std::vector<std::string> parts;
    std::string cur;
    for (std::size_t i = 0; i < spec.size(); ++i) {
        // A hyphen separates only when something stands before and after it. "cmd--" thus gives
        // the parts "cmd" and "-", the hyphen key with command, while "cmd-" stays one part and is
        // refused as unknown.
        if (spec[i] == '-' && !cur.empty() && i + 1 < spec.size()) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(spec[i]);
        }
    }
    parts.push_back(cur);
    *mods = 0;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string m = Lower(parts[i]);
        if (m == "cmd" || m == "command")
            *mods |= cmdKey;
        else if (m == "shift")
            *mods |= shiftKey;
        else if (m == "option" || m == "opt" || m == "alt")
            *mods |= optionKey;
        else if (m == "control" || m == "ctrl")
            *mods |= controlKey;
        else
            return false;
    }
    const std::string last = parts.back();
    for (const KeyName& k : kKeys) {
        if (Lower(last) == k.name) {
            *ch = k.ch;
            *code = k.code;
            return true;
        }
    }
    // A key that has no name must be exactly one Mac Roman character; several characters, or none,
    // are refused. Such a key gets key code 0, so only its character code identifies it.
    const std::string mac = Utf8ToMacRoman(last);
    if (mac.size() != 1) return false;
    *ch = uint8_t(mac[0]);
    // Only the letters a to z change with shift: "shift-s" turns 115 into 83, the capital S.
    // "shift-1" keeps the character 1 and merely carries the shift modifier.
    if ((*mods & shiftKey) && *ch >= 'a' && *ch <= 'z') *ch = uint8_t(*ch - 'a' + 'A');
    *code = 0;
    return true;
}

// ---- Script text ---------------------------------------------------------

struct Token {
    // A token remembers whether it was quoted, so that an empty text "" still counts as a token
    // and a quoted word is not mistaken for a keyword or a number.
    std::string text;
    bool quoted = false;
};

// Cuts a line into blank-separated words and quoted texts. A quote opens a text only at the start
// of a token, and what follows a closing quote directly begins a new token, so "a"b yields two.
std::vector<Token> Tokenize(const std::string& line, int lineNo) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        Token t;
        if (line[i] == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                // A backslash takes the next character as it stands, which is how a text can hold
                // a quote or a backslash. There are no other escapes: \n gives the letter n, not a
                // line end.
                if (c == '\\' && i < line.size()) {
                    t.text.push_back(line[i++]);
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    t.text.push_back(c);
                }
            }
            if (!closed) throw ScriptFailure("line " + std::to_string(lineNo) + ": a text has no closing quote");
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) t.text.push_back(line[i++]);
        }
        out.push_back(t);
    }
    return out;
}

}  // namespace

// Puts a step into words for messages, mostly in the notation of the script. The text is also
// handed out by answersTo, so changing the wording changes what callers of that method see.
std::string ScriptedUser::Step::describe() const {
    switch (kind) {
    case Kind::ClickItem:
        if (drags) return "press item " + std::to_string(item) + " choose " + (text.empty() ? std::to_string(choice) : Quote(text));
        return (clicks == 2 ? "double-click item " : "click item ") + std::to_string(item) +
               (row.empty() ? std::string() : " row " + Quote(row));
    case Kind::ClickControl:
        return "click control " + (controlTitle.empty() ? std::to_string(control) : Quote(controlTitle));
    case Kind::DragControl: return "drag control " + (controlTitle.empty() ? std::to_string(control) : Quote(controlTitle));
    case Kind::ClickAt: {
        if (drags) {
            std::string d = "drag at " + PointText(point);
            Point at = point;
            for (const MouseSegment& g : path) {
                // A segment that ends where the mouse already is reads as "stay". From 10 20, a
                // segment to 10 20 lasting 5 polls gives " stay 5", and one to 30 40 lasting 4
                // gives " to 30 40 hold 4".
                d += g.to.h == at.h && g.to.v == at.v ? " stay " + std::to_string(g.polls)
                                                      : " to " + PointText(g.to) + " hold " + std::to_string(g.polls);
                at = g.to;
            }
            return d;
        }
        const std::string c = (clicks == 2 ? "double-click at " : "click at ") + PointText(point);
        return hold ? c + " hold " + std::to_string(hold) : c;
    }
    case Kind::MoveTo: return "move to " + PointText(point);
    case Kind::Wheel:
        return "wheel at " + PointText(point) + " by " + std::to_string(clicks) + (drags ? " sideways" : "");
    case Kind::ClickTitle: return "click title";
    case Kind::ClickClose: return "click close";
    case Kind::ClickZoom: return "click zoom";
    case Kind::DragTitle: return "drag title";
    case Kind::Grow: return "grow";
    case Kind::Type: return "type " + Quote(text);
    case Kind::Key: return "key " + text;
    case Kind::PressKey:
        return (menuID ? "press menu " + std::to_string(menuID) : "press item " + std::to_string(item)) + " key " + text;
    case Kind::Menu: return "menu " + std::to_string(menuID) + " " + std::to_string(menuItem);
    case Kind::MenuTitles: {
        std::string s = "menu";
        for (auto& t : titles) s += " " + Quote(t);
        return s;
    }
    case Kind::Popup: return "popup item " + std::to_string(item);
    case Kind::AlertButton: return "alert button " + std::to_string(item);
    case Kind::File:
        return std::string(save ? "save " : "open ") + (answer.cancel ? "cancel" : Quote(answer.linuxPath));
    case Kind::Wait:
        switch (waitFor) {
        case WaitFor::Dialog: return "wait dialog " + std::to_string(id);
        case WaitFor::Window: return std::string("wait window ") + (titleStart ? "starting " : "") + Quote(text);
        case WaitFor::Alert: return "wait alert";
        case WaitFor::ItemShown:
        case WaitFor::ItemValue: break;
        }
        return "wait";
    case Kind::If:
        switch (waitFor) {
        case WaitFor::Dialog: return "if dialog " + std::to_string(id);
        case WaitFor::Window: return std::string("if window ") + (titleStart ? "starting " : "") + Quote(text);
        case WaitFor::Alert:
            return "if alert" + (id ? " " + std::to_string(id) : std::string()) + (text.empty() ? "" : " " + Quote(text));
        case WaitFor::ItemShown: return "if item " + std::to_string(item) + " shown";
        case WaitFor::ItemValue: return "if item " + std::to_string(item) + " value " + std::to_string(value);
        }
        return "if";
    case Kind::Pause: return "pause " + std::to_string(ticks);
    case Kind::OsEvent: return resume ? "resume" : "suspend";
    case Kind::Then: return "a check of the test";
    case Kind::Expect: return "expect";
    case Kind::AppleEvent: {
        std::string s = "apple event " + Quote(FourCCToString(eventClass)) + " " + Quote(FourCCToString(eventID));
        for (auto& p : paths) s += " " + Quote(p);
        return s;
    }
    }
    return "step";
}

// Tests the given window against what the step names. Nothing on screen meets no condition, so a
// null window gives false straight away. Both Wait, through ready, and If, through supplyInput,
// are decided here.
bool ScriptedUser::Step::holds(WindowPtr front) const {
    if (!front) return false;
    switch (waitFor) {
    // Compares the resource ID alone, so a plain window with that ID satisfies it as well as a
    // dialog.
    case WaitFor::Dialog: return WindowResourceID(front) == id;
    case WaitFor::Window: {
        // The wanted title is brought into the window title's own string form first, because the
        // lengths compared below are byte lengths in that form. The two false arguments make
        // EqualString ignore case and diacritical marks.
        const Str255 want(text);
        if (!titleStart) return EqualString(front->title, want, false, false);
        const std::string_view title = front->title.bytes();
        // The length test comes first: without it a title shorter than the wanted beginning would
        // be compared whole. For "Pay", the title "Payroll 7" is cut to its first three bytes and
        // fits; an empty beginning fits every title.
        return title.size() >= want.bytes().size() &&
               EqualString(Str255::fromBytes(title.substr(0, want.bytes().size())), want, false, false);
    }
    case WaitFor::ItemShown: {
        DialogPtr d = GetDialogFromWindow(front);
        // Item numbers run from 1 to CountDITL. The range is checked before the item is asked
        // about, so a number the front dialog does not have makes the condition false instead of
        // failing the run.
        return d && item >= 1 && item <= CountDITL(d) && !IsDialogItemHidden(d, item);
    }
    case WaitFor::ItemValue: {
        DialogPtr d = GetDialogFromWindow(front);
        return d && item >= 1 && item <= CountDITL(d) && DialogItemValue(d, item) == value;
    }
    case WaitFor::Alert: {
        DialogPtr d = GetDialogFromWindow(front);
        // An ordinary dialog does not count as an alert, even when its number and texts would
        // match.
        if (!d || !d->isAlert) return false;
        std::vector<std::string> texts;
        for (DialogItemIndex n = 1; n <= CountDITL(d); ++n)
            if ((DialogItemKind(d, n) & 0x7F) == statText) texts.push_back(DialogItemTextUtf8(d, n));
        return fitsAlert(WindowResourceID(front), texts);
    }
    }
    return false;
}

ScriptedUser::ScriptedUser() = default;
ScriptedUser::~ScriptedUser() = default;

// The one user of the process, made on the first call. Steps and flags therefore carry over from
// one script to the next until clear or reset is called.
ScriptedUser& ScriptedUser::Get() {
    static ScriptedUser user;
    return user;
}

// The single place where steps enter the list. Returning the object lets calls be chained, and
// adding at the end keeps steps already taken, and the indexes stored in skipTo, where they are.
ScriptedUser& ScriptedUser::add(Step step) {
    steps_.push_back(std::move(step));
    return *this;
}

// ---- Steps through calls ----------------------------------------------------

ScriptedUser& ScriptedUser::clickItem(DialogItemIndex item) {
    // This call and those after it mostly just record. Whether the item exists, is visible or
    // belongs to a dialog is found out when takeOne reaches the step, because the window it means
    // may not be open yet.
    Step s;
    s.kind = Step::Kind::ClickItem;
    s.item = item;
    return add(s);
}
ScriptedUser& ScriptedUser::clickItemAt(DialogItemIndex item, Point offset) {
    Step s;
    s.kind = Step::Kind::ClickItem;
    s.item = item;
    s.hasOffset = true;
    s.offset = offset;
    return add(s);
}
ScriptedUser& ScriptedUser::clickItemRow(DialogItemIndex item, const std::string& rowUtf8) {
    Step s;
    s.kind = Step::Kind::ClickItem;
    s.item = item;
    s.row = rowUtf8;
    return add(s);
}
ScriptedUser& ScriptedUser::pressItemChoosing(DialogItemIndex item, const std::string& menuItemUtf8) {
    Step s;
    s.kind = Step::Kind::ClickItem;
    s.item = item;
    // With drags set, takeOne presses the item and lets go over the menu item whose text is given
    // here; the overload below leaves text empty and gives the number in choice.
    s.drags = true;
    s.text = menuItemUtf8;
    return add(s);
}
ScriptedUser& ScriptedUser::pressItemChoosing(DialogItemIndex item, SmallInt menuItem) {
    Step s;
    s.kind = Step::Kind::ClickItem;
    s.item = item;
    s.drags = true;
    s.choice = menuItem;
    return add(s);
}
ScriptedUser& ScriptedUser::doubleClickItem(DialogItemIndex item) {
    Step s;
    s.kind = Step::Kind::ClickItem;
    s.item = item;
    s.clicks = 2;
    return add(s);
}
ScriptedUser& ScriptedUser::doubleClickItemAt(DialogItemIndex item, Point offset) {
    Step s;
    s.kind = Step::Kind::ClickItem;
    s.item = item;
    s.clicks = 2;
    s.hasOffset = true;
    s.offset = offset;
    return add(s);
}
ScriptedUser& ScriptedUser::clickControl(int number, ControlPartCode part, int hold) {
    Step s;
    s.kind = Step::Kind::ClickControl;
    s.control = number;
    s.part = part;
    s.hold = hold;
    return add(s);
}
ScriptedUser& ScriptedUser::clickControl(const std::string& titleUtf8, ControlPartCode part, int hold) {
    Step s;
    s.kind = Step::Kind::ClickControl;
    s.controlTitle = titleUtf8;
    s.part = part;
    s.hold = hold;
    return add(s);
}
ScriptedUser& ScriptedUser::dragControl(int number, Point localTo) {
    Step s;
    s.kind = Step::Kind::DragControl;
    s.control = number;
    s.point = localTo;
    return add(s);
}
ScriptedUser& ScriptedUser::dragAt(Point fromGlobal, Point toGlobal, int hold, EventModifiers modifiers) {
    // A drag with a single segment, where hold is the number of polls that segment lasts.
    return drag(fromGlobal, {MouseSegment{toGlobal, hold}}, modifiers);
}
ScriptedUser& ScriptedUser::drag(Point fromGlobal, const std::vector<MouseSegment>& path, EventModifiers modifiers) {
    Step s;
    s.kind = Step::Kind::ClickAt;
    s.point = fromGlobal;
    s.mods = modifiers;
    s.drags = true;
    s.path = path;
    return add(s);
}
ScriptedUser& ScriptedUser::clickAt(Point global, EventModifiers modifiers, int hold) {
    Step s;
    s.kind = Step::Kind::ClickAt;
    s.point = global;
    s.mods = modifiers;
    s.hold = hold;
    return add(s);
}
ScriptedUser& ScriptedUser::doubleClickAt(Point global, EventModifiers modifiers) {
    Step s;
    s.kind = Step::Kind::ClickAt;
    s.point = global;
    s.mods = modifiers;
    s.clicks = 2;
    return add(s);
}
ScriptedUser& ScriptedUser::moveTo(Point global) {
    Step s;
    s.kind = Step::Kind::MoveTo;
    s.point = global;
    return add(s);
}
ScriptedUser& ScriptedUser::wheelAt(Point global, int notches, bool sideways) {
    Step s;
    s.kind = Step::Kind::Wheel;
    s.point = global;
    s.clicks = notches;
    s.drags = sideways;
    return add(s);
}
ScriptedUser& ScriptedUser::clickTitleBar() {
    Step s;
    s.kind = Step::Kind::ClickTitle;
    return add(s);
}
ScriptedUser& ScriptedUser::clickCloseBox() {
    Step s;
    s.kind = Step::Kind::ClickClose;
    return add(s);
}
ScriptedUser& ScriptedUser::clickZoomBox() {
    Step s;
    s.kind = Step::Kind::ClickZoom;
    return add(s);
}
ScriptedUser& ScriptedUser::dragTitleBar(SmallInt dh, SmallInt dv) {
    Step s;
    s.kind = Step::Kind::DragTitle;
    s.dh = dh;
    s.dv = dv;
    return add(s);
}
ScriptedUser& ScriptedUser::growWindow(SmallInt dh, SmallInt dv) {
    Step s;
    s.kind = Step::Kind::Grow;
    s.dh = dh;
    s.dv = dv;
    return add(s);
}
ScriptedUser& ScriptedUser::type(const std::string& utf8) {
    // Refuses too long a text when it is added, so that the fault shows at the call and not in the
    // middle of a run.
    if (const std::string why = TypeRefused(utf8); !why.empty()) throw ScriptFailure(why);
    Step s;
    s.kind = Step::Kind::Type;
    s.text = utf8;
    return add(s);
}
namespace {
// A step that types the named key (see ParseKey).
ScriptedUser::Step KeyStep(ScriptedUser::Step::Kind kind, const std::string& spec) {
    ScriptedUser::Step s;
    s.kind = kind;
    s.text = spec;
    // An unknown key is refused here, before the step is added. The spelling is kept in text only
    // so that describe can show it.
    if (!ParseKey(spec, &s.ch, &s.keyCode, &s.mods)) throw ScriptFailure("unknown key " + Quote(spec));
    return s;
}
}  // namespace
ScriptedUser& ScriptedUser::key(const std::string& spec) { return add(KeyStep(Step::Kind::Key, spec)); }
ScriptedUser& ScriptedUser::pressItemKey(DialogItemIndex item, const std::string& spec) {
    Step s = KeyStep(Step::Kind::PressKey, spec);
    s.item = item;
    return add(s);
}
ScriptedUser& ScriptedUser::pressMenuKey(SmallInt menuID, const std::string& spec) {
    Step s = KeyStep(Step::Kind::PressKey, spec);
    s.menuID = menuID;
    return add(s);
}
ScriptedUser& ScriptedUser::keyChar(uint8_t charCode, uint8_t keyCode, EventModifiers modifiers) {
    Step s;
    s.kind = Step::Kind::Key;
    s.ch = charCode;
    s.keyCode = keyCode;
    s.mods = modifiers;
    s.text = "character " + std::to_string(charCode);
    return add(s);
}
ScriptedUser& ScriptedUser::menu(SmallInt menuID, SmallInt item, EventModifiers modifiers) {
    Step s;
    s.kind = Step::Kind::Menu;
    s.menuID = menuID;
    s.menuItem = item;
    s.mods = modifiers;
    return add(s);
}
ScriptedUser& ScriptedUser::menu(const std::vector<std::string>& titlesUtf8, EventModifiers modifiers) {
    Step s;
    s.kind = Step::Kind::MenuTitles;
    s.titles = titlesUtf8;
    s.mods = modifiers;
    // takeOne reads the first title as the menu and looks up the rest from index 1, so it relies
    // on there being at least two.
    if (titlesUtf8.size() < 2) throw ScriptFailure("a menu choice by texts needs the menu and the item");
    return add(s);
}
ScriptedUser& ScriptedUser::popup(DialogItemIndex item, SmallInt choice) {
    Step s;
    s.kind = Step::Kind::Popup;
    s.item = item;
    s.choice = choice;
    return add(s);
}
ScriptedUser& ScriptedUser::popup(DialogItemIndex item, const std::string& choiceUtf8) {
    Step s;
    s.kind = Step::Kind::Popup;
    s.item = item;
    s.text = choiceUtf8;
    return add(s);
}
ScriptedUser& ScriptedUser::alertButton(DialogItemIndex button) {
    Step s;
    s.kind = Step::Kind::AlertButton;
    s.item = button;
    return add(s);
}
ScriptedUser& ScriptedUser::answerOpen(const std::string& linuxPath) {
    Step s;
    s.kind = Step::Kind::File;
    s.answer.linuxPath = linuxPath;
    return add(s);
}
ScriptedUser& ScriptedUser::cancelOpen() {
    Step s;
    s.kind = Step::Kind::File;
    s.answer.cancel = true;
    return add(s);
}
ScriptedUser& ScriptedUser::answerSave(const std::string& linuxPath) {
    Step s;
    s.kind = Step::Kind::File;
    s.save = true;
    s.answer.linuxPath = linuxPath;
    return add(s);
}
ScriptedUser& ScriptedUser::cancelSave() {
    Step s;
    s.kind = Step::Kind::File;
    s.save = true;
    s.answer.cancel = true;
    return add(s);
}
ScriptedUser& ScriptedUser::appleEvent(const std::string& eventClass, const std::string& eventID,
                                       const std::vector<std::string>& linuxPaths) {
    // Packs four Mac Roman characters into one number, the first in the highest byte: "aevt"
    // becomes 0x61657674. The length is checked after conversion, since an accented letter has
    // more bytes in UTF-8. Without the cast, characters above 127 could be sign-extended and spoil
    // the bytes before them.
    auto code = [](const std::string& utf8) {
        const std::string mac = Utf8ToMacRoman(utf8);
        if (mac.size() != 4) throw ScriptFailure("an event class or id has four characters: " + Quote(utf8));
        OSType c = 0;
        for (char ch : mac) c = (c << 8) | uint8_t(ch);
        return c;
    };
    Step s;
    s.kind = Step::Kind::AppleEvent;
    s.eventClass = code(eventClass);
    s.eventID = code(eventID);
    s.paths = linuxPaths;
    return add(s);
}
ScriptedUser& ScriptedUser::waitDialog(SmallInt dialogID) {
    Step s;
    s.kind = Step::Kind::Wait;
    s.waitFor = Step::WaitFor::Dialog;
    s.id = dialogID;
    return add(s);
}
ScriptedUser& ScriptedUser::waitWindow(const std::string& titleUtf8) {
    Step s;
    s.kind = Step::Kind::Wait;
    s.waitFor = Step::WaitFor::Window;
    s.text = titleUtf8;
    return add(s);
}
ScriptedUser& ScriptedUser::waitWindowStarting(const std::string& titleStartUtf8) {
    Step s;
    s.kind = Step::Kind::Wait;
    s.waitFor = Step::WaitFor::Window;
    s.titleStart = true;
    s.text = titleStartUtf8;
    return add(s);
}
ScriptedUser& ScriptedUser::waitAlert() {
    Step s;
    s.kind = Step::Kind::Wait;
    s.waitFor = Step::WaitFor::Alert;
    return add(s);
}
ScriptedUser& ScriptedUser::pause(long ticks) {
    Step s;
    s.kind = Step::Kind::Pause;
    s.ticks = ticks;
    return add(s);
}
ScriptedUser& ScriptedUser::resume() {
    Step s;
    s.kind = Step::Kind::OsEvent;
    s.resume = true;
    return add(s);
}
ScriptedUser& ScriptedUser::suspend() {
    Step s;
    s.kind = Step::Kind::OsEvent;
    s.resume = false;
    return add(s);
}
// The function runs when the step's turn comes, inside supplyInput, and it posts no event, so the
// next step is normally tried in the same call. What it throws leaves through the program's wait.
ScriptedUser& ScriptedUser::then(std::function<void()> fn) {
    Step s;
    s.kind = Step::Kind::Then;
    s.fn = std::move(fn);
    return add(s);
}
ScriptedUser& ScriptedUser::screenshot(const std::string& linuxPath) {
    // The picture is made, and "~/" is resolved, when the step is reached, so it shows the screen
    // as the earlier steps left it.
    return then([linuxPath] {
        std::string path = linuxPath;
        if (path.rfind("~/", 0) == 0) {
            const char* home = std::getenv("HOME");
            // Dropping only the tilde keeps the slash: with HOME at /home/u, "~/a.png" becomes
            // "/home/u/a.png".
            path = std::string(home ? home : "") + path.substr(1);
        }
        if (path.empty() || WriteScreenPNG(path) != noErr)
            throw ScriptFailure("png: the screen cannot be written to " + Quote(linuxPath));
    });
}
ScriptedUser& ScriptedUser::expectDialog(SmallInt dialogID) {
    Step s;
    s.kind = Step::Kind::Expect;
    s.check = Step::Check::Dialog;
    s.id = dialogID;
    return add(s);
}
ScriptedUser& ScriptedUser::expectItemText(DialogItemIndex item, const std::string& utf8) {
    Step s;
    s.kind = Step::Kind::Expect;
    s.check = Step::Check::Text;
    s.item = item;
    s.text = utf8;
    return add(s);
}
ScriptedUser& ScriptedUser::expectItemValue(DialogItemIndex item, SmallInt value) {
    Step s;
    s.kind = Step::Kind::Expect;
    s.check = Step::Check::Value;
    s.item = item;
    s.value = value;
    return add(s);
}

// ---- Script text -----------------------------------------------------------

void ScriptedUser::parse(const std::string& scriptText) {
    // A script with a bad line adds none of its steps.
    struct AllOrNothing {
        // The destructor compares the number of exceptions in flight with the number at the start;
        // more means that parse is being left by a throw, and the steps it added are cut off.
        // Comparing instead of testing for any exception keeps this right when parse itself runs
        // during another unwinding. It relies on parse not removing steps that were there before.
        std::vector<Step>& steps;
        const std::size_t had;
        const int exceptions = std::uncaught_exceptions();
        ~AllOrNothing() {
            if (std::uncaught_exceptions() > exceptions) steps.resize(had);
        }
    } allOrNothing{steps_, steps_.size()};
    std::istringstream in(scriptText);
    std::string line;
    int lineNo = 0;
    // The open "if" blocks: where their steps start, and what decides them.
    struct Block {
        std::size_t firstStep;  // the first step of the block (for a question: the If step)
        bool question;          // decided when reached (an alert or window that may come)
        bool keep;              // a setting's block: whether its steps stay
        int line;
    };
    // Used as a stack, so blocks can be nested and each "end" closes the innermost open one.
    std::vector<Block> blocks;
    while (std::getline(in, line)) {
        ++lineNo;
        // getline cuts at the newline only, so a line ended by CR LF still has its CR here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A line that is no text is refused unshown: a step would type its bytes.
        if (std::string why = ControlByteWhy(line, "\t"); !why.empty())
            throw ScriptFailure("line " + std::to_string(lineNo) + ": " + why);
        if (!IsUtf8Text(line))
            throw ScriptFailure("line " + std::to_string(lineNo) + ": it holds bytes that are no UTF-8 text");
        std::size_t first = line.find_first_not_of(" \t");
        // Blank lines and lines starting with # are passed over, but only after the checks above,
        // so a comment with control bytes or broken UTF-8 is refused too.
        if (first == std::string::npos || line[first] == '#') continue;
        std::vector<Token> t = Tokenize(line, lineNo);
        const std::string where = "line " + std::to_string(lineNo) + ": ";
        // The line is shown as far as a message has room for it.
        auto bad = [&](const std::string& why) {
            const std::string shown = line.substr(first, 120) + (line.size() - first > 120 ? "..." : "");
            return ScriptFailure(where + why + " (" + shown + ")");
        };
        // Gives the lowered keyword at i, or an empty string past the end or for a quoted token.
        // The tests below can therefore ask for word(3) without looking at the length of the line
        // first.
        auto word = [&](std::size_t i) { return i < t.size() && !t[i].quoted ? Lower(t[i].text) : std::string(); };
        // A number in lo..hi (by default the range of a 16-bit field): a
        // number that does not fit its field is refused, never wrapped.
        auto number = [&](std::size_t i, long lo = kMinSmallInt, long hi = kMaxSmallInt) -> long {
            if (i >= t.size() || t[i].quoted) throw bad("a number is missing");
            const std::string& s = t[i].text;
            std::size_t used = 0;
            long v = 0;
            bool fits = true;
            try {
                // stol reports how many characters it used. "12x" uses 2 of 3 and is refused as no
                // number; text without digits throws, which sets used to 0 with the same result. A
                // value too big for long is caught apart, so that it is reported as out of range.
                v = std::stol(s, &used);
            } catch (const std::out_of_range&) {
                fits = false;
            } catch (...) {
                used = 0;
            }
            if (fits && (used != s.size() || s.empty())) throw bad(Quote(s) + " is no number");
            if (!fits || v < lo || v > hi)
                throw bad(s + " is out of range " + std::to_string(lo) + ".." + std::to_string(hi));
            return v;
        };
        auto text = [&](std::size_t i) -> std::string {
            if (i >= t.size() || !t[i].quoted) throw bad("a text in double quotes is missing");
            return t[i].text;
        };
        // n is how many tokens the step has accounted for; anything after them is refused instead
        // of being ignored.
        auto end = [&](std::size_t n) {
            if (t.size() > n) throw bad("unexpected " + Quote(t[n].text));
        };
        // "with MODS" at i ("cmd-shift"), passed over; none when it is not there.
        auto modifiersAt = [&](std::size_t& i) -> EventModifiers {
            if (word(i) != "with") return 0;
            EventModifiers mods = 0;
            uint8_t ch = 0, code = 0;
            // ParseKey wants a key at the end, so "-x" is added to satisfy it: "cmd-shift" is
            // parsed as "cmd-shift-x", the modifiers are kept and the character is thrown away.
            if (i + 1 >= t.size() || t[i + 1].quoted || !ParseKey(t[i + 1].text + "-x", &ch, &code, &mods))
                throw bad("unknown modifiers");
            i += 2;
            return mods;
        };
        // Marks where this line's steps begin, so that they can be given their line number at the
        // bottom of the loop.
        const std::size_t before = steps_.size();
        const std::string w0 = word(0);
        if (w0 == "if") {
            Step s;
            s.kind = Step::Kind::If;
            s.line = lineNo;
            const std::string w1 = word(1);
            // A block on a setting is decided now, from the flags as they stand, so setFlag has to
            // be called before the script is parsed. No If step is added for it.
            if (w1 == "set" || (w1 == "not" && word(2) == "set")) {
                const std::size_t at = w1 == "set" ? 2 : 3;
                const bool set = flags_.count(text(at)) != 0;
                end(at + 1);
                // The steps inside are parsed and recorded even when the block is not kept, so a
                // bad line in it still fails the script; "end" removes them afterwards.
                blocks.push_back({steps_.size(), false, w1 == "set" ? set : !set, lineNo});
                continue;
            }
            if (w1 == "alert") {
                s.waitFor = Step::WaitFor::Alert;
                std::size_t i = 2;
                // Number and text are both optional and told apart by the quotes: "if alert" alone
                // fits every alert, "if alert 128" goes by the number, and a text may follow
                // either form.
                if (i < t.size() && !t[i].quoted) s.id = SmallInt(number(i++));
                if (i < t.size()) s.text = text(i++);
                end(i);
            } else if (w1 == "dialog") {
                s.waitFor = Step::WaitFor::Dialog;
                s.id = SmallInt(number(2));
                end(3);
            } else if (w1 == "window") {
                s.waitFor = Step::WaitFor::Window;
                s.titleStart = word(2) == "starting";
                const std::size_t at = s.titleStart ? 3 : 2;
                s.text = text(at);
                end(at + 1);
            } else if (w1 == "item" && word(3) == "shown") {
                s.waitFor = Step::WaitFor::ItemShown;
                s.item = DialogItemIndex(number(2));
                end(4);
            } else if (w1 == "item" && word(3) == "value") {
                s.waitFor = Step::WaitFor::ItemValue;
                s.item = DialogItemIndex(number(2));
                s.value = SmallInt(number(4));
                end(5);
            } else {
                throw bad("unknown if");
            }
            // Recorded before add, so that steps_.size() is the very index the If step is about to
            // get. The line number was set above because this branch skips the end of the loop.
            blocks.push_back({steps_.size(), true, true, lineNo});
            add(s);
            continue;
        }
        if (w0 == "end") {
            end(1);
            if (blocks.empty()) throw bad("\"end\" without \"if\"");
            const Block b = blocks.back();
            blocks.pop_back();
            // A question learns here where its block ends: an If at index 4 followed by three
            // steps gets skipTo 8. For a setting that does not hold, everything since its "if" is
            // erased. Enclosing questions stay correct because their own skipTo is filled in
            // later, at their "end".
            if (b.question)
                steps_[b.firstStep].skipTo = steps_.size();
            else if (!b.keep)
                steps_.erase(steps_.begin() + std::ptrdiff_t(b.firstStep), steps_.end());
            continue;
        }
        if (w0 == "click" || w0 == "double-click") {
            const int clicks = w0 == "double-click" ? 2 : 1;
            const std::string w1 = word(1);
            if (w1 == "item") {
                DialogItemIndex item = DialogItemIndex(number(2));
                if (word(3) == "at") {
                    // Scripts write the horizontal value first, while Point has the vertical one
                    // first, so the tokens are taken in reverse. "click item 3 at 10 4" gives v 4
                    // and h 10. The same swap appears wherever parse reads a position.
                    Point off{SmallInt(number(5)), SmallInt(number(4))};
                    end(6);
                    clicks == 2 ? doubleClickItemAt(item, off) : clickItemAt(item, off);
                } else if (word(3) == "row") {
                    const std::string row = text(4);
                    end(5);
                    clickItemRow(item, row);
                    // clickItemRow records a single click, so the step just added is changed for
                    // "double-click".
                    if (clicks == 2) steps_.back().clicks = 2;
                } else {
                    end(3);
                    clicks == 2 ? doubleClickItem(item) : clickItem(item);
                }
            } else if (w1 == "control" && clicks == 1) {
                ControlPartCode part = 0;
                int hold = 0;
                std::size_t i = 3;
                // "part" and "hold" may come in either order, and a repeated one replaces the
                // earlier value.
                while (i < t.size()) {
                    if (word(i) == "part") {
                        part = ControlPartCode(number(i + 1));
                        i += 2;
                    } else if (word(i) == "hold") {
                        hold = int(number(i + 1, 0, kMaxHoldPolls));
                        i += 2;
                    } else {
                        throw bad("unexpected " + Quote(t[i].text));
                    }
                }
                if (t.size() > 2 && t[2].quoted)
                    clickControl(t[2].text, part, hold);
                else
                    clickControl(int(number(2)), part, hold);
            } else if (w1 == "at") {
                Point p{SmallInt(number(3)), SmallInt(number(2))};
                std::size_t i = 4;
                const EventModifiers mods = modifiersAt(i);
                int hold = 0;
                // Only a single click can be held. After "double-click" the word is left over and
                // refused by end.
                if (clicks == 1 && word(i) == "hold") {
                    hold = int(number(i + 1, 0, kMaxHoldPolls));
                    i += 2;
                }
                end(i);
                clicks == 2 ? doubleClickAt(p, mods) : clickAt(p, mods, hold);
            } else if (w1 == "title" && clicks == 1) {
                end(2);
                clickTitleBar();
            } else if (w1 == "close" && clicks == 1) {
                end(2);
                clickCloseBox();
            } else if (w1 == "zoom" && clicks == 1) {
                end(2);
                clickZoomBox();
            } else {
                throw bad("unknown click");
            }
        } else if (w0 == "drag") {
            if (word(1) == "title" && word(2) == "by") {
                SmallInt dh = SmallInt(number(3)), dv = SmallInt(number(4));
                end(5);
                dragTitleBar(dh, dv);
            } else if (word(1) == "control") {
                const bool byTitle = t.size() > 2 && t[2].quoted;
                if (word(3) != "to") throw bad("\"to\" is missing");
                Point to{SmallInt(number(5)), SmallInt(number(4))};
                end(6);
                Step s;
                s.kind = Step::Kind::DragControl;
                if (byTitle)
                    s.controlTitle = t[2].text;
                else
                    s.control = int(number(2));
                s.point = to;
                add(s);
            } else if (word(1) == "at") {
                Point from{SmallInt(number(3)), SmallInt(number(2))};
                std::size_t i = 4;
                const EventModifiers mods = modifiersAt(i);
                // Segments: "to H V [hold K]" (moving, K polls, 4 by default)
                // and "stay K" (held still); let go where the last one ends.
                std::vector<MouseSegment> path;
                // Follows the end of the latest segment, so that "stay" knows where the mouse is.
                // "drag at 10 20 to 50 60 stay 5" gives two segments that both end at 50 60, the
                // first lasting 4 polls and the second 5.
                Point at = from;
                while (i < t.size()) {
                    if (word(i) == "to") {
                        MouseSegment g{Point{SmallInt(number(i + 2)), SmallInt(number(i + 1))}, 4};
                        i += 3;
                        if (word(i) == "hold") {
                            g.polls = int(number(i + 1, 0, kMaxHoldPolls));
                            i += 2;
                        }
                        path.push_back(g);
                        at = g.to;
                    } else if (word(i) == "stay") {
                        path.push_back(MouseSegment{at, int(number(i + 1, 0, kMaxHoldPolls))});
                        i += 2;
                    } else {
                        throw bad("\"to\" is missing");
                    }
                    if (path.size() > kMaxDragSegments)
                        throw bad("more than " + std::to_string(kMaxDragSegments) + " segments");
                }
                if (path.empty()) throw bad("\"to\" is missing");
                drag(from, path, mods);
            } else {
                throw bad("unknown drag");
            }
        } else if (w0 == "move" && word(1) == "to") {
            Point p{SmallInt(number(3)), SmallInt(number(2))};
            end(4);
            moveTo(p);
        } else if (w0 == "wheel" && word(1) == "at" && word(4) == "by") {
            Point p{SmallInt(number(3)), SmallInt(number(2))};
            const int notches = int(number(5));
            const bool sideways = word(6) == "sideways";
            end(sideways ? 7 : 6);
            wheelAt(p, notches, sideways);
        } else if (w0 == "grow" && word(1) == "by") {
            SmallInt dh = SmallInt(number(2)), dv = SmallInt(number(3));
            end(4);
            growWindow(dh, dv);
        } else if (w0 == "type" && t.size() == 3 && !t[1].quoted && t[1].text == "run" && !t[2].quoted &&
                   t[2].text == "date") {
            // The date is worked out while parsing and stored as ordinary text, so it does not
            // change if the clock moves on before the step is taken.
            type(RunDate());
        } else if (w0 == "type") {
            std::string s = text(1);
            end(2);
            // type makes the same check, but its message has no line. Checking here first lets the
            // message name the line and show it.
            if (const std::string why = TypeRefused(s); !why.empty()) throw bad(why);
            type(s);
        } else if (w0 == "key") {
            if (t.size() != 2) throw bad("one key is expected");
            Step s;
            s.kind = Step::Kind::Key;
            s.text = t[1].text;
            if (!ParseKey(t[1].text, &s.ch, &s.keyCode, &s.mods)) throw bad("unknown key " + Quote(t[1].text));
            add(s);
        } else if (w0 == "menu") {
            // A quote after "menu" selects the form by texts, which may name a path through
            // submenus; otherwise two numbers are expected, the menu's ID and the item.
            if (t.size() >= 2 && t[1].quoted) {
                std::vector<std::string> titles;
                std::size_t i = 1;
                for (; i < t.size() && t[i].quoted; ++i) titles.push_back(text(i));
                if (titles.size() < 2) throw bad("the menu and the item are expected");
                const EventModifiers mods = modifiersAt(i);
                end(i);
                menu(titles, mods);
            } else {
                SmallInt id = SmallInt(number(1)), item = SmallInt(number(2));
                std::size_t i = 3;
                const EventModifiers mods = modifiersAt(i);
                end(i);
                menu(id, item, mods);
            }
        } else if (w0 == "press" && (word(1) == "item" || word(1) == "menu") && word(3) == "key") {
            const SmallInt n = SmallInt(number(2));
            if (t.size() != 5) throw bad("one key is expected");
            const std::string spec = t[4].text;
            uint8_t ch = 0, code = 0;
            EventModifiers mods = 0;
            // The key is parsed once here only to report a bad one with its line; the call below
            // parses the same spelling again for the step itself.
            if (!ParseKey(spec, &ch, &code, &mods)) throw bad("unknown key " + Quote(spec));
            if (word(1) == "item")
                pressItemKey(DialogItemIndex(n), spec);
            else
                pressMenuKey(n, spec);
        } else if (w0 == "press" && word(1) == "item" && word(3) == "choose") {
            DialogItemIndex item = DialogItemIndex(number(2));
            if (t.size() > 4 && t[4].quoted) {
                std::string s = text(4);
                end(5);
                pressItemChoosing(item, s);
            } else {
                SmallInt c = SmallInt(number(4));
                end(5);
                pressItemChoosing(item, c);
            }
        } else if (w0 == "popup" && word(1) == "item") {
            DialogItemIndex item = DialogItemIndex(number(2));
            if (word(3) == "choose") {
                SmallInt c = SmallInt(number(4));
                end(5);
                popup(item, c);
            } else {
                std::string s = text(3);
                end(4);
                popup(item, s);
            }
        } else if (w0 == "alert" && word(1) == "button") {
            DialogItemIndex b = DialogItemIndex(number(2));
            end(3);
            alertButton(b);
        } else if (w0 == "open" || w0 == "save") {
            if (word(1) == "cancel") {
                end(2);
                w0 == "open" ? cancelOpen() : cancelSave();
            } else {
                std::string p = text(1);
                end(2);
                w0 == "open" ? answerOpen(p) : answerSave(p);
            }
        } else if (w0 == "apple" && word(1) == "event") {
            std::string cls = text(2), id = text(3);
            std::vector<std::string> paths;
            for (std::size_t i = 4; i < t.size(); ++i) paths.push_back(text(i));
            try {
                appleEvent(cls, id, paths);
            } catch (const ScriptFailure& e) {
                // appleEvent knows no line, so its message is wrapped into one that has it.
                throw bad(e.what());
            }
        } else if (w0 == "wait") {
            if (word(1) == "dialog") {
                SmallInt id = SmallInt(number(2));
                end(3);
                waitDialog(id);
            } else if (word(1) == "window") {
                const bool starting = word(2) == "starting";
                const std::size_t at = starting ? 3 : 2;
                std::string s = text(at);
                end(at + 1);
                starting ? waitWindowStarting(s) : waitWindow(s);
            } else if (word(1) == "alert") {
                end(2);
                waitAlert();
            } else {
                throw bad("unknown wait");
            }
        } else if (w0 == "pause") {
            long n = number(1, 0, kMaxPauseTicks);
            end(2);
            pause(n);
        } else if (w0 == "resume" || w0 == "suspend") {
            end(1);
            w0 == "resume" ? resume() : suspend();
        } else if (w0 == "png") {
            std::string p = text(1);
            end(2);
            screenshot(p);
        } else if (w0 == "expect") {
            if (word(1) == "dialog") {
                SmallInt id = SmallInt(number(2));
                end(3);
                expectDialog(id);
            } else if (word(1) == "item") {
                DialogItemIndex item = DialogItemIndex(number(2));
                std::string s = text(3);
                end(4);
                expectItemText(item, s);
            } else if (word(1) == "value") {
                DialogItemIndex item = DialogItemIndex(number(2));
                SmallInt v = SmallInt(number(3));
                end(4);
                expectItemValue(item, v);
            } else {
                throw bad("unknown expect");
            }
        } else {
            throw bad("unknown step");
        }
        // The builder calls leave line at 0, so each step this script line added is stamped here.
        // Blocks' "if" and "end" lines do not come this far.
        for (std::size_t i = before; i < steps_.size(); ++i) steps_[i].line = lineNo;
    }
    // Names the innermost block left open. Throwing here also removes the If steps whose skipTo
    // has not been set.
    if (!blocks.empty())
        throw ScriptFailure("line " + std::to_string(blocks.back().line) + ": \"if\" without \"end\"");
}

void ScriptedUser::loadFile(const std::string& linuxPath) {
    std::error_code error;
    // The form with an error code does not throw for a missing path; that case falls through to
    // the failed open below.
    if (std::filesystem::is_directory(linuxPath, error))
        throw ScriptFailure("the script " + Quote(linuxPath) + " is a folder, not a file");
    std::ifstream in(linuxPath, std::ios::binary);
    if (!in) throw ScriptFailure("the script " + Quote(linuxPath) + " cannot be read");
    // Read a piece at a time up to the limit, whatever the file is (a
    // device, a pipe): one byte more than the limit refuses it.
    std::string text;
    char piece[65536];
    // A last, shorter read puts the stream into a failed state but still delivers bytes, so the
    // loop goes by gcount and not by the state. Text can pass the limit by up to one piece before
    // the loop stops.
    while (text.size() <= kMaxScriptBytes && in.read(piece, sizeof piece).gcount() > 0)
        text.append(piece, std::size_t(in.gcount()));
    NoteOtherRead(static_cast<long long>(text.size()));
    if (in.bad()) throw ScriptFailure("the script " + Quote(linuxPath) + " cannot be read");
    if (text.size() > kMaxScriptBytes)
        throw ScriptFailure("the script " + Quote(linuxPath) + " is longer than " + std::to_string(kMaxScriptBytes) +
                            " bytes, the most a script may hold");
    // A script cut short is refused whole: its last line has no line end,
    // and the end of the file may have cut a step of it.
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') {
        std::size_t lines = 1;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++lines;
        throw ScriptFailure("the script " + Quote(linuxPath) + " is cut short: its last line (line " +
                            std::to_string(lines) + ") has no line end");
    }
    // A bad line is named with its script.
    try {
        parse(text);
    } catch (const ScriptExhausted&) {
        throw;
    } catch (const ScriptFailure& failure) {
        throw ScriptFailure("the script " + Quote(linuxPath) + ", " + failure.what());
    }
}

// Forgets the steps, the answered questions, the position, the idle count and a running pause.
// Flags and the idle limit stay, so a new script can be parsed under the same settings; reset
// drops those as well.
void ScriptedUser::clear() {
    steps_.clear();
    questions_.clear();
    next_ = 0;
    idleCount_ = 0;
    pauseUntil_ = -1;
}

// Counts If steps and the steps of their blocks too, so it can be above zero while finished
// already says true.
std::size_t ScriptedUser::pendingSteps() const { return steps_.size() - next_; }
bool ScriptedUser::finished() const {
    // Questions the program did not ask are no steps left undone.
    std::size_t at = next_;
    while (at < steps_.size() && steps_[at].kind == Step::Kind::If) at = steps_[at].skipTo;
    return at >= steps_.size();
}
// At least 1, so that a zero or negative limit means giving up at the first idle poll.
void ScriptedUser::setIdleLimit(int calls) { idleLimit_ = std::max(1, calls); }
int ScriptedUser::idleLimit() const { return idleLimit_; }

// ---- What is on screen -------------------------------------------------------

WindowPtr ScriptedUser::frontWindow() const { return FrontNonFloatingWindow(); }
SmallInt ScriptedUser::frontDialogID() const { return WindowResourceID(frontWindow()); }
std::string ScriptedUser::frontTitle() const { return WindowTitleUtf8(frontWindow()); }

std::string ScriptedUser::itemText(DialogItemIndex item) const {
    DialogPtr d = FrontDialogOrNull();
    if (!d) throw ScriptFailure("no dialog in front: " + describeScreen());
    return DialogItemTextUtf8(d, item);
}

SmallInt ScriptedUser::itemValue(DialogItemIndex item) const {
    DialogPtr d = FrontDialogOrNull();
    if (!d) throw ScriptFailure("no dialog in front: " + describeScreen());
    return DialogItemValue(d, item);
}

// Searches the whole script, including steps already taken, for "if alert" blocks that would fit
// such an alert, and returns them in script order. Nothing is played and no state changes.
std::vector<ScriptedUser::Answer> ScriptedUser::answersTo(SmallInt alertID, const std::vector<std::string>& texts) const {
    std::vector<Answer> answers;
    for (std::size_t at = 0; at < steps_.size(); ++at) {
        const Step& s = steps_[at];
        if (s.kind != Step::Kind::If || s.waitFor != Step::WaitFor::Alert || !s.fitsAlert(alertID, texts)) continue;
        Answer answer{s.line, s.describe(), 0};
        // The button counts only if pressing it is the first step inside the block. An empty block
        // has skipTo equal to at + 1, so the step after it is not taken for the answer; otherwise
        // button stays 0.
        if (at + 1 < s.skipTo && steps_[at + 1].kind == Step::Kind::AlertButton) answer.button = steps_[at + 1].item;
        answers.push_back(answer);
    }
    return answers;
}

std::vector<ShownAlert> ScriptedUser::questionsAnswered() const {
    std::vector<ShownAlert> answered;
    // questions_ holds positions in the list of shown alerts, not copies. A position beyond the
    // present end of that list is skipped.
    for (const std::size_t at : questions_)
        if (at < ShownAlerts().size()) answered.push_back(ShownAlerts()[at]);
    return answered;
}

// Null when the list is empty, so callers have to test the result.
const ShownAlert* ScriptedUser::lastAlert() const {
    const auto& a = ShownAlerts();
    return a.empty() ? nullptr : &a.back();
}

const Cursor& ScriptedUser::cursor() const { return CurrentCursor(); }

std::string ScriptedUser::describeScreen() const { return Describe(FrontNonFloatingWindow()); }

// ---- Taking steps ------------------------------------------------------------

bool ScriptedUser::ready(const Step& s, std::string* why) const {
    // Decides whether the step may be taken now and, when not, fills in why for the message of a
    // script that gets stuck. It changes nothing, so it can be asked again at every poll.
    WindowPtr front = FrontNonFloatingWindow();
    switch (s.kind) {
    case Step::Kind::Wait:
        if (s.holds(front)) return true;
        switch (s.waitFor) {
        case Step::WaitFor::Dialog: *why = "waits for dialog " + std::to_string(s.id); break;
        case Step::WaitFor::Window:
            *why = std::string("waits for the window ") + (s.titleStart ? "whose title starts with " : "") + Quote(s.text);
            break;
        case Step::WaitFor::Alert: *why = "waits for an alert"; break;
        case Step::WaitFor::ItemShown:
        case Step::WaitFor::ItemValue: break;
        }
        return false;
    case Step::Kind::AlertButton: {
        DialogPtr d = GetDialogFromWindow(front);
        if (d && d->isAlert) return true;
        *why = "waits for an alert to answer with button " + std::to_string(s.item);
        return false;
    }
    case Step::Kind::File:
        *why = std::string("waits for ") + (s.save ? "a save dialog" : "an open dialog");
        // Not ready whatever is on screen: a file step is consumed by takeFileAnswer alone, when
        // the program puts up its open or save dialog.
        return false;
    // Other kinds are taken at once. If the screen does not suit them, takeOne throws; they are
    // not held back until it does, which is what Wait steps are for.
    default: return true;
    }
}

// Carries out one step. True means that an event was queued for the program, so the wait can end;
// false means that nothing was posted, and supplyInput then goes on to the next step unless a
// pause or a move stops it. The step must have passed ready.
bool ScriptedUser::takeOne(Step& s) {
    const std::string at = s.where() + s.describe() + ": ";
    // Clears what the step before left in the mouse record; a leftover path or hold would
    // otherwise be played again with this step's press.
    Mouse().modifiers = 0;
    Mouse().holdPolls = 0;
    Mouse().path.clear();
    // Moves the clock a tick for each step, so that its events are stamped later than those of the
    // step before.
    AdvanceClockForTesting(1);
    WindowPtr front = FrontNonFloatingWindow();
    auto needDialog = [&]() -> DialogPtr {
        DialogPtr d = GetDialogFromWindow(front);
        if (!d) throw ScriptFailure(at + "no dialog in front; " + describeScreen());
        return d;
    };
    auto itemPoint = [&](DialogPtr d, DialogItemIndex n, bool hasOffset, Point off) -> Point {
        // Checked before the rectangle is asked for, so a number the dialog does not have, or an
        // item the user could not see, ends in a message and not in a click somewhere else.
        if (n < 1 || n > CountDITL(d))
            throw ScriptFailure(at + "the dialog has " + std::to_string(CountDITL(d)) + " items; " + describeScreen());
        if (IsDialogItemHidden(d, n)) throw ScriptFailure(at + "the item is hidden; " + describeScreen());
        Rect r = DialogItemRect(d, n);
        // An offset counts from the item's top left corner; without one the click goes to the
        // middle.
        Point local = hasOffset ? Point{SmallInt(r.top + off.v), SmallInt(r.left + off.h)} : Centre(r);
        return ToGlobal(d, local);
    };
    auto findControl = [&]() -> ControlHandle {
        if (!front) throw ScriptFailure(at + "no window on screen");
        auto list = ControlsOf(front);
        // By number, controls count from 1 in the order ControlsOf lists them. By title, the first
        // match wins, with case and diacritical marks ignored, so a later control of the same
        // title can be reached only by number.
        if (s.controlTitle.empty()) {
            if (s.control < 1 || std::size_t(s.control) > list.size())
                throw ScriptFailure(at + "the window has " + std::to_string(list.size()) + " controls; " +
                                    describeScreen());
            return list[std::size_t(s.control - 1)];
        }
        for (ControlHandle c : list)
            if (EqualString((*c)->contrlTitle, Str255(s.controlTitle), false, false)) return c;
        throw ScriptFailure(at + "no control of that title; " + describeScreen());
    };
    auto partPoint = [&](Rect r) {
        // An empty rectangle means that the window lacks the part, for example a close box, and
        // there is nothing to click.
        if (EmptyRect(&r)) throw ScriptFailure(at + "the front window has no such part; " + describeScreen());
        return Centre(r);
    };
    switch (s.kind) {
    case Step::Kind::ClickItem: {
        DialogPtr d = needDialog();
        Point g = itemPoint(d, s.item, s.hasOffset, s.offset);
        if (!s.row.empty()) {
            // The row of that text in the list shown over the item, scrolled into view first.
            Rect cell{};
            if (!ShowListRow(GetDialogWindow(d), DialogItemRect(d, s.item), std::string(Str255(s.row).bytes()), &cell))
                throw ScriptFailure(at + "the list of the item has no row of that text; " + describeScreen());
            // Clicks at mid height and near the left end of the row, but not past its middle: a
            // cell 200 wide is hit 40 from its left edge, one 50 wide at 25.
            const Point local{SmallInt(cell.top + (cell.bottom - cell.top) / 2),
                              SmallInt(cell.left + std::min(40, (cell.right - cell.left) / 2))};
            g = ToGlobal(d, local);
        }
        if (s.drags) {
            // Held a moment where pressed, then to the menu item once a menu is open.
            MouseSegment toItem{g, 4};
            // The menu is not open yet when this step is taken, so the place is looked up later.
            // Text and number are captured by value because the step is a local copy in
            // supplyInput and gone by then.
            toItem.locate = [want = s.text, number = s.choice](Point* p) {
                const std::vector<MenuRef> open = OpenMenus();
                // Goes through the open menus from the last to the first. An item not found gives
                // 0 and so an empty rectangle, which moves the search on to the next menu; false
                // means that no place is known yet.
                for (auto m = open.rbegin(); m != open.rend(); ++m) {
                    const SmallInt i = want.empty() ? number : FindMenuItem(*m, want);
                    Rect r = i ? OpenMenuItemRect(*m, i) : Rect{};
                    if (EmptyRect(&r)) continue;
                    *p = Centre(r);
                    return true;
                }
                return false;
            };
            PostDrag(g, 0, {MouseSegment{g, 1}, toItem});
            return true;
        }
        PostClick(g, 0, s.clicks, 0, g);
        return true;
    }
    case Step::Kind::ClickControl: {
        ControlHandle c = findControl();
        // Part 0 stands for the whole control. The rectangle is in the window's local coordinates,
        // hence the conversion below.
        Rect r = s.part ? ControlPartRect(c, s.part) : (*c)->contrlRect;
        if (EmptyRect(&r)) throw ScriptFailure(at + "the control has no such part");
        Point g = ToGlobal(front, Centre(r));
        PostClick(g, 0, 1, s.hold, g);
        return true;
    }
    case Step::Kind::DragControl: {
        ControlHandle c = findControl();
        Rect r = ControlPartRect(c, kControlIndicatorPart);
        // A scroll bar is gripped by its indicator. Other controls, and a scroll bar whose
        // indicator has no area, are gripped in the middle of the whole control.
        if (EmptyRect(&r) || KindOfControl(c) != ControlKind::ScrollBar) r = (*c)->contrlRect;
        Point from = ToGlobal(front, Centre(r));
        Point to = ToGlobal(front, s.point);
        PostClick(from, 0, 1, 4, to);
        return true;
    }
    case Step::Kind::ClickAt:
        // The points are already global and are used without asking what lies there, so the click
        // may fall on any window or on none.
        if (s.drags)
            PostDrag(s.point, s.mods, s.path);
        else
            PostClick(s.point, s.mods, s.clicks, s.hold, s.point);
        return true;
    case Step::Kind::MoveTo:
        // No button, no event: the program finds the mouse there when it next waits.
        Mouse().where = s.point;
        // Tells supplyInput to end the wait although nothing was queued.
        moved_ = true;
        return false;
    case Step::Kind::Wheel: {
        Input in;
        in.kind = Input::Kind::Wheel;
        in.where = s.point;
        // The script reader already keeps notches within 16 bits, but wheelAt takes any int;
        // clamping keeps a large one from wrapping round to the other direction.
        in.notches = int16_t(std::clamp(s.clicks, -32768, 32767));
        in.sideways = s.drags;
        // Whether the wheel did anything is seen from the queue: if delivering it added no event,
        // the step is treated like a mere move of the mouse.
        const std::size_t before = QueuedEventCount();
        DeliverInput(in);
        if (QueuedEventCount() != before) return true;
        moved_ = true;  // nothing under the pointer scrolls: the wait ends with a null event
        return false;
    }
    case Step::Kind::ClickTitle: {
        Point g = partPoint(TitleBarRect(front));
        PostClick(g, 0, 1, 0, g);
        return true;
    }
    case Step::Kind::ClickClose: {
        Point g = partPoint(CloseBoxRect(front));
        PostClick(g, 0, 1, 0, g);
        return true;
    }
    case Step::Kind::ClickZoom: {
        Point g = partPoint(ZoomBoxRect(front));
        PostClick(g, 0, 1, 0, g);
        return true;
    }
    case Step::Kind::DragTitle: {
        Point g = partPoint(TitleBarRect(front));
        // The release point is the grip moved by the given amounts: from h 200, v 30, a drag by 10
        // 5 ends at h 210, v 35. The grow step works the same way from the grow box.
        Point to{SmallInt(g.v + s.dv), SmallInt(g.h + s.dh)};
        PostClick(g, 0, 1, 2, to);
        return true;
    }
    case Step::Kind::Grow: {
        Point g = partPoint(GrowBoxRect(front));
        Point to{SmallInt(g.v + s.dv), SmallInt(g.h + s.dh)};
        PostClick(g, 0, 1, 2, to);
        return true;
    }
    case Step::Kind::Type:
        // One key a character, as a person types it (KeyMessagesOfText).
        for (const EventMessage message : KeyMessagesOfText(s.text)) {
            // The low byte of the message is the character and the next byte the key code. Return
            // and Tab get their real key codes, other characters add 0. The whole text is queued
            // in this one step.
            const uint8_t ch = uint8_t(message & charCodeMask);
            uint8_t code = 0;
            if (ch == kReturnCharCode) code = kVK_Return;
            if (ch == kTabCharCode) code = kVK_Tab;
            Post(keyDown, message | (EventMessage(code) << 8), Mouse().where, 0);
        }
        // An empty text queues nothing, so the next step has to be tried in the same call.
        return !s.text.empty();
    case Step::Kind::Key:
        // The modifiers go both into the mouse record and into the event, so a program that polls
        // the keys and one that reads the event see the same.
        Mouse().modifiers = s.mods;
        Post(keyDown, EventMessage(s.ch) | (EventMessage(s.keyCode) << 8), Mouse().where, s.mods);
        return true;
    case Step::Kind::PressKey: {
        Point g{0, 0};
        if (s.menuID) {
            const Rect title = MenuTitleRect(s.menuID);
            if (EmptyRect(&title)) throw ScriptFailure(at + "no menu " + std::to_string(s.menuID) + " in the menu bar");
            g = Centre(title);
        } else {
            g = itemPoint(needDialog(), s.item, false, Point{0, 0});
        }
        // Held a moment where pressed (a menu the press opens is up by
        // then), the key pressed with the button still down, held a moment
        // more, let go where pressed.
        MouseSegment withKey{g, 2};
        // The locate function is used here for what it does, not for a place: it queues the key
        // once the second segment is reached and returns false because the mouse is to stay. Key
        // and modifiers are captured by value, as the step does not outlive this call.
        withKey.locate = [message = EventMessage(s.ch) | (EventMessage(s.keyCode) << 8), mods = s.mods](Point*) {
            Mouse().modifiers = mods;
            EventRecord e{};
            e.what = keyDown;
            e.message = message;
            e.when = UInt32(TickCount());
            e.where = Mouse().where;
            e.modifiers = mods;  // the button is down: no btnState
            PostEventRecord(e);
            return false;
        };
        PostDrag(g, 0, {MouseSegment{g, 1}, withKey});
        return true;
    }
    case Step::Kind::Menu:
    case Step::Kind::MenuTitles: {
        SmallInt id = s.menuID, item = s.menuItem;
        MenuRef m = nullptr;
        if (s.kind == Step::Kind::MenuTitles) {
            m = FindMenuByTitle(s.titles[0]);
            if (!m) throw ScriptFailure(at + "no menu of that title in the menu bar");
            // Walks down one submenu per title. For "File", "Export", "Text" it finds Export in
            // File, goes on to Export's submenu and finds Text there; id then becomes that
            // submenu's ID and item the place of Text in it.
            for (std::size_t i = 1; i < s.titles.size(); ++i) {
                item = FindMenuItem(m, s.titles[i]);
                if (!item) throw ScriptFailure(at + "the menu has no item " + Quote(s.titles[i]));
                if (i + 1 < s.titles.size()) {
                    SmallInt sub = 0;
                    GetMenuItemHierarchicalID(m, item, &sub);
                    m = sub ? GetMenuHandle(sub) : nullptr;
                    if (!m) throw ScriptFailure(at + "the item " + Quote(s.titles[i]) + " has no submenu");
                }
            }
            id = GetMenuID(m);
        } else {
            m = GetMenuHandle(id);
            if (!m) throw ScriptFailure(at + "no menu " + std::to_string(id) + " in the menu bar");
            if (item < 1 || item > CountMenuItems(m)) throw ScriptFailure(at + "the menu has no such item");
        }
        // The click goes to the title of the menu of the bar it hangs from.
        Rect title = MenuTitleRect(id);
        // A menu without a title of its own in the bar, such as a submenu, has an empty rectangle;
        // the press then goes to the first menu of the bar.
        if (EmptyRect(&title) && !MenuBarMenus().empty()) title = MenuTitleRect(GetMenuID(MenuBarMenus().front()));
        if (EmptyRect(&title)) throw ScriptFailure(at + "the menu bar is empty");
        // The choice is set before the press is queued, so that it is in place when the program
        // handles the mouse down. All checks come earlier, so a failing step leaves no choice
        // behind for a later press.
        SetNextMenuChoice(id, item);
        Point g = Centre(title);
        Post(mouseDown, 0, g, s.mods);
        Mouse().where = g;
        Mouse().modifiers = s.mods;
        return true;
    }
    case Step::Kind::Popup: {
        DialogPtr d = needDialog();
        Point g = itemPoint(d, s.item, false, Point{0, 0});
        ControlHandle c = nullptr;
        GetDialogItemAsControl(d, s.item, &c);
        MenuRef m = c ? GetControlPopupMenuHandle(c) : nullptr;
        if (!m) throw ScriptFailure(at + "the item is no pop-up menu; " + describeScreen());
        SmallInt choice = s.choice;
        // A text takes precedence over the number. The range check below then covers both ways,
        // and the choice is set only after it, just before the click is queued.
        if (!s.text.empty()) {
            choice = FindMenuItem(m, s.text);
            if (!choice) throw ScriptFailure(at + "the pop-up menu has no item " + Quote(s.text));
        }
        if (choice < 1 || choice > CountMenuItems(m)) throw ScriptFailure(at + "the pop-up menu has no such item");
        SetNextPopUpChoice(choice);
        PostClick(g, 0, 1, 0, g);
        return true;
    }
    case Step::Kind::AlertButton: {
        DialogPtr d = needDialog();
        // Only a push button will do: the item kind, without its disabled bit, must be exactly a
        // control of the button type. Check boxes and static texts are refused.
        if ((DialogItemKind(d, s.item) & 0x7F) != ctrlItem + btnCtrl)
            throw ScriptFailure(at + "the alert has no button " + std::to_string(s.item) + "; " + describeScreen());
        Point g = itemPoint(d, s.item, false, Point{0, 0});
        PostClick(g, 0, 1, 0, g);
        return true;
    }
    case Step::Kind::OsEvent:
        // The top byte of the message says that this is a suspend or resume event and the lowest
        // bit which of the two: 0x01000001 resumes, 0x01000000 suspends.
        Post(osEvt, (EventMessage(suspendResumeMessage) << 24) | (s.resume ? resumeFlag : 0), Mouse().where, 0);
        return true;
    // Kept as an absolute tick, so the pause ends when the clock reaches it, however many polls
    // that takes.
    case Step::Kind::Pause: pauseUntil_ = long(TickCount()) + s.ticks; return false;
    case Step::Kind::Then:
        if (s.fn) s.fn();
        return false;
    case Step::Kind::Expect: {
        switch (s.check) {
        case Step::Check::Dialog:
            if (frontDialogID() != s.id)
                throw ScriptFailure(at + "expected dialog " + std::to_string(s.id) + "; " + describeScreen());
            break;
        case Step::Check::Text: {
            // The comparison is exact, byte for byte in UTF-8, unlike the matching of titles.
            std::string got = itemText(s.item);
            if (got != s.text)
                throw ScriptFailure(at + "expected " + Quote(s.text) + ", item shows " + Quote(got) + "; " +
                                    describeScreen());
            break;
        }
        case Step::Check::Value: {
            SmallInt got = itemValue(s.item);
            if (got != s.value)
                throw ScriptFailure(at + "expected value " + std::to_string(s.value) + ", item has " +
                                    std::to_string(got) + "; " + describeScreen());
            break;
        }
        }
        return false;
    }
    case Step::Kind::AppleEvent: {
        std::vector<FSSpec> files;
        // All paths are resolved before the event is posted, so one bad path stops the step with
        // nothing queued.
        for (const std::string& p : s.paths) {
            FSSpec spec{};
            if (SpecOfLinuxPath(p, &spec) != noErr)
                throw ScriptFailure(at + Quote(p) + " is no file in the volume");
            files.push_back(spec);
        }
        if (PostAppleEvent(s.eventClass, s.eventID, files) != noErr)
            throw ScriptFailure(at + "the event could not be built");
        return true;
    }
    // A Wait that gets here has been met and needs no action, so the next step follows at once.
    // supplyInput handles If steps itself, and ready holds File steps back.
    case Step::Kind::If:
    case Step::Kind::Wait:
    case Step::Kind::File: return false;
    }
    return false;
}

bool ScriptedUser::cursorShown() const { return !CursorHidden(); }

bool ScriptedUser::supplyInput(bool countIdle) {
    // Once a stop is asked for (^C, SIGTERM) no further step is taken: the
    // program's wait ends on the stop and the run ends in order there.
    if (StopEndsWaits()) return false;
    // Runs on through steps that queue nothing until one does, a condition is not met, a pause or
    // a move ends the wait, or the script is used up. Several steps can therefore be taken in one
    // call.
    while (next_ < steps_.size()) {
        if (steps_[next_].kind == Step::Kind::If) {
            // A question the program may ask: its block is played when it is
            // in front; when the program goes on waiting for input without
            // it, the block is passed over.
            const Step& s = steps_[next_];
            if (s.holds(FrontNonFloatingWindow())) {
                // Remembers which alert this block answers, as the position of the latest one
                // shown, for questionsAnswered.
                if (s.waitFor == Step::WaitFor::Alert && !ShownAlerts().empty())
                    questions_.push_back(ShownAlerts().size() - 1);
                ++next_;
                idleCount_ = 0;
                continue;
            }
            // In a window (countIdle false) the person may act at any time,
            // but a question that does not come is passed over all the same.
            const int patience = countIdle ? std::min(kIfPatience, idleLimit_) : kLiveIfPatience;
            // With the usual patience of 100, polls 1 to 99 return without input and the 100th
            // passes over the block. A smaller idle limit shortens this, so the block is passed
            // over before the limit could end the run.
            if (++idleCount_ < patience) return false;
            // Passed over; the program is still waiting, so the idle count
            // goes on (blocks after it that are not in front either are
            // passed over at once, and a script used up ends the run).
            next_ = s.skipTo;
            continue;
        }
        std::string why;
        if (!ready(steps_[next_], &why)) {
            if (countIdle && ++idleCount_ >= idleLimit_) {
                const Step& s = steps_[next_];
                // Set back before throwing, so that a caller who catches the failure and goes on
                // starts with a full count.
                idleCount_ = 0;
                throw ScriptExhausted("the program waits for input, but the script " + why + " (" + s.where() +
                                      s.describe() + "); " + describeScreen());
            }
            return false;
        }
        // Copied, and the position moved on, before the step runs: a function given to then may
        // add steps, which can move the list's storage, or clear it altogether.
        Step s = steps_[next_++];
        idleCount_ = 0;
        if (takeOne(s)) return true;
        // The following steps must wait until pausing reports that the time is over.
        if (pauseUntil_ >= 0) return false;
        // A move ends the wait with a null event, so that the program sees the mouse where it went.
        if (moved_) {
            moved_ = false;
            return false;
        }
    }
    // The script is used up. The program may still poll for a while, up to the idle limit, before
    // the run is ended.
    if (countIdle && ++idleCount_ >= idleLimit_) {
        idleCount_ = 0;
        throw ScriptExhausted("the program waits for input that the script does not give; " + describeScreen());
    }
    return false;
}

void ScriptedUser::noteEventDelivered() { idleCount_ = 0; }

// Counts a poll at which queued events are there but none of them was taken. It shares the count
// with supplyInput, and noteEventDelivered sets it back, so only an unbroken run of such polls
// reaches the limit.
void ScriptedUser::noteIdle() {
    if (++idleCount_ >= idleLimit_) {
        idleCount_ = 0;
        throw ScriptExhausted("the program waits for input of another kind than the script gives; " +
                              describeScreen());
    }
}

// Clears a pause that has run out as a side effect, so the first false after a pause also releases
// the next step. A negative value means that no pause is running.
bool ScriptedUser::pausing() {
    if (pauseUntil_ < 0) return false;
    if (long(TickCount()) < pauseUntil_) return true;
    pauseUntil_ = -1;
    return false;
}

bool ScriptedUser::waitForInput(UInt32) {
    // Checked before anything is counted, so that a long pause does not use up the idle limit.
    if (pausing()) return false;
    // Scripted events that this call does not take wait for a call that
    // does; the next step waits with them.
    if (QueuedEventCount() != 0) {
        noteIdle();
        return false;
    }
    return supplyInput(true);
}

void ScriptedUser::idle(UInt32 ticks) {
    // Moves the clock by at least one tick, even for a sleep of 0. A sleep without limit counts as
    // one tick; otherwise the clock would jump far ahead at a single call.
    AdvanceClockForTesting(ticks == kSleepUntilEvent ? 1 : long(std::max<UInt32>(ticks, 1)));
}

bool ScriptedUser::takeFileAnswer(bool save, FileAnswer* answer) {
    // False means only that the next step is no file step; nothing is consumed and the caller has
    // to decide what to do. The position is not moved past an "if" block that stands in between.
    if (next_ >= steps_.size() || steps_[next_].kind != Step::Kind::File) return false;
    const Step& s = steps_[next_];
    // An "open" step met by a save dialog, or the reverse, is an error in the script and not a
    // reason to wait. The step stays in place, as the position is moved only below.
    if (s.save != save)
        throw ScriptFailure(s.where() + s.describe() + ": the program shows " +
                            (save ? "a save dialog" : "an open dialog") + "; " + describeScreen());
    // A null answer is allowed and still consumes the step.
    if (answer) *answer = s.answer;
    ++next_;
    idleCount_ = 0;
    return true;
}

// Flags are read while a script is parsed, so a change affects scripts parsed afterwards and not
// steps already recorded.
void ScriptedUser::setFlag(const std::string& name, bool on) {
    if (on)
        flags_.insert(name);
    else
        flags_.erase(name);
}

// Goes further than clear: the flags are dropped too and the idle limit is set to 1000, so nothing
// set for one run carries over into the next.
void ScriptedUser::reset() {
    clear();
    flags_.clear();
    idleLimit_ = 1000;
}

}  // namespace platform
