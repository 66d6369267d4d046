// The scripted user: a person played by a script, the one source of input of
// the event layer (Events.h). Tests give the steps through the calls below;
// unattended runs read them from a text file (format below). The steps are
// taken one by one, each when the program next waits for input with nothing
// else to do (no queued, activate or update event). A step becomes the events
// a person's action would make (a click is a mouse-down and a mouse-up at the
// same place; typing is one key-down per character) and, for menus, pop-up
// menus and the open and save dialogs, the choice that person makes there.
//
// Nothing waits on real time. When the program waits for input and the script
// has nothing to give (it is used up, or its next step waits for a window that
// does not come), a run of idle calls of WaitNextEvent or GetNextEvent (see
// setIdleLimit) ends with the exception platform::ScriptExhausted, whose
// message names the front window and its dialog number, and the step waited
// for. A step that cannot be done (clicking item 9 of a dialog of 5 items, an
// alert button when no alert is in front, a menu item that does not exist)
// throws platform::ScriptFailure at once.
//
// Script text: one step per line; blank lines and lines starting with "#"
// are skipped; texts are in double quotes (\" and \\ inside them); numbers are
// decimal and must fit their field (-32768..32767; a hold 0..3600 polls, a
// pause 0..216000 ticks), else the line is refused; points are "h v".
// Coordinates of "click at" are global; "at h v" after an item is relative to
// the item's top-left.
//   click item N [at H V]         a click on item N of the front dialog (its centre)
//   double-click item N [at H V]  two clicks
//   click item N row "Text" | double-click item N row "Text"
//                                 a click on the row of a list shown over item
//                                 N whose first cell is that text, the list
//                                 scrolled first (as its scroll bar would)
//                                 when the row is out of view
//   press item N choose "Text" | press item N choose K
//                                 a press on item N held while the mouse moves
//                                 to the item of that text (or number) in the
//                                 menu opened meanwhile, released there
//   press item N key NAME | press menu ID key NAME
//                                 a press on item N (or on the title of menu
//                                 ID in the menu bar) held while the key NAME
//                                 (as for "key") is pressed, then let go where
//                                 pressed: a key while the menu that the press
//                                 opened is held
//   click control N|"Title" [part P] [hold K]
//                                 a click on a control of the front window (by
//                                 number from 1, in the order made, or title);
//                                 part: the part to click (default its middle),
//                                 hold: polls the button stays down (repeats)
//   drag control N|"Title" to H V from its thumb (or middle) to a local point
//   click at H V [with MODS] [hold K]
//                                 a click at a global point; MODS like
//                                 "cmd-shift"; hold: polls the button stays
//                                 down where it was pressed (a held click)
//   double-click at H V [with MODS]  two clicks at a global point
//   drag at H V [with MODS] to H V [hold K] [to H V [hold K] | stay K]...
//                                 a press at a global point, then its path:
//                                 each "to" a segment over which the held mouse
//                                 moves evenly to that point in K polls
//                                 (default 4; 0 jumps), each "stay" K polls
//                                 held still; released where the path ends
//                                 (at most 64 segments)
//   move to H V                   the mouse moves there with no button held;
//                                 the program's wait ends with a null event
//   wheel at H V by N [sideways]  the mouse moves there and its wheel turns N
//                                 notches (> 0 towards the person: down, or
//                                 right when sideways; < 0 away), as
//                                 DeliverInput (FrontEnd.h) takes a turn
//   click title | click close | click zoom     parts of the front window
//   drag title by DH DV           moves the front window
//   grow by DH DV                 drags the grow box of the front window
//   type "text"                   one key-down per character
//   type run date                 types the run's date: the setting
//                                 PAYROLL_RUN_DATE, else today's as MM/DD/YY
//   key NAME                      NAME: return, enter, escape, tab, backspace
//                                 (also "delete", the key of that name),
//                                 forwarddelete, left, right, up, down, home,
//                                 end, pageup, pagedown, space, help, clear, or one character;
//                                 with modifiers before it: cmd-w, shift-tab,
//                                 cmd-shift-s, option-x, control-a
//   menu ID ITEM [with MODS]      a choice in the menu bar by numbers
//   menu "Title" "Item" ["Sub"] [with MODS]
//                                 by texts (a submenu item after its parent);
//                                 MODS: the keys held while choosing
//   popup item N choose K | popup item N "Text"
//                                 a choice in the pop-up button of item N
//   alert button N                waits for an alert in front and clicks button N
//   open "PATH" | open cancel     the answer of the next open dialog
//   save "PATH" | save cancel     the answer of the next save dialog
//                                 (PATH: an absolute Linux path in the volume,
//                                 or "~/…" below the home folder)
//   apple event "CLAS" "EVID" ["PATH"…]
//                                 another program sends this one an Apple
//                                 event (AppleEvents.h) of class and id (four
//                                 characters each), with the files named (as
//                                 for open) as its direct object
//   wait dialog ID | wait window "Title" | wait window starting "Title" | wait alert
//                                 holds the steps after it until that is in front
//                                 ("starting": a window whose title begins so)
//   pause TICKS                   nothing happens for that long (null events)
//   resume | suspend              the program is brought to the front / sent back
//   expect dialog ID | expect item N "text" | expect value N V
//                                 checks what is on screen; a mismatch throws
//                                 platform::ScriptFailure
//   if alert [ID] ["text"] | if dialog ID | if window ["starting"] "Title" | if item N shown
//   | if item N value V
//   ...
//   end                           a question the program may or may not ask,
//                                 or a state it may be in: the steps up to
//                                 the matching "end" are played when it is in
//                                 front when reached (an alert: of that
//                                 number, showing that text; an item: of the
//                                 front dialog, not hidden, or of that value
//                                 (a check box: 1 checked)), else passed over
//                                 once the program goes on waiting for input
//                                 without it
//   if set "NAME" | if not set "NAME"
//   ...
//   end                           steps kept only when the setting NAME is
//                                 (is not) on (setFlag, before the script
//                                 is read); blocks nest
//   png "PATH"                    writes the whole screen as a PNG file (PATH:
//                                 a Linux path, or "~/…" below the home folder);
//                                 ScriptFailure when it cannot be written
#pragma once

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Controls.h"
#include "Dialogs.h"
#include "Events.h"
#include "Files.h"
#include "FrontEnd.h"
#include "MacTypes.h"
#include "Windows.h"

namespace platform {

struct ScriptFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The program waited for input that the script did not give.
struct ScriptExhausted : ScriptFailure {
    using ScriptFailure::ScriptFailure;
};

// The answer to an open or save dialog.
struct FileAnswer {
    bool cancel = false;
    std::string linuxPath;  // as written in the script
};

// The scripted user is also the headless front end (FrontEnd.h), the one in
// use unless a live one is installed.
class ScriptedUser : public FrontEnd {
public:
    static ScriptedUser& Get();

    // ---- Steps (each call appends one) ----------------------------------
    ScriptedUser& clickItem(DialogItemIndex item);
    ScriptedUser& clickItemAt(DialogItemIndex item, Point offset);
    ScriptedUser& doubleClickItem(DialogItemIndex item);
    ScriptedUser& doubleClickItemAt(DialogItemIndex item, Point offset);
    // A click on the row of that text (UTF-8, the row's first cell) of the list
    // shown over an item of the front dialog, scrolled into view first.
    ScriptedUser& clickItemRow(DialogItemIndex item, const std::string& rowUtf8);
    // A press on an item of the front dialog, held while the mouse moves to
    // the item of that text in the menu that has opened by then, and let go
    // there: a pop-up menu chosen as a person chooses it.
    ScriptedUser& pressItemChoosing(DialogItemIndex item, const std::string& menuItemUtf8);
    // The same to the menu item of that number (from 1) of the menu opened last.
    ScriptedUser& pressItemChoosing(DialogItemIndex item, SmallInt menuItem);
    // A press on an item of the front dialog, or on the title of a menu of
    // the menu bar, held while a key (named as for key) is pressed, then let
    // go where it was pressed: a key while the menu the press opened is held.
    // ScriptFailure for an unknown key name.
    ScriptedUser& pressItemKey(DialogItemIndex item, const std::string& keySpec);
    ScriptedUser& pressMenuKey(SmallInt menuID, const std::string& keySpec);
    ScriptedUser& clickControl(int number, ControlPartCode part = 0, int hold = 0);
    ScriptedUser& clickControl(const std::string& titleUtf8, ControlPartCode part = 0, int hold = 0);
    ScriptedUser& dragControl(int number, Point localTo);
    // hold: polls the button stays down where it was pressed (0: a quick click).
    ScriptedUser& clickAt(Point global, EventModifiers modifiers = 0, int hold = 0);
    ScriptedUser& doubleClickAt(Point global, EventModifiers modifiers = 0);
    // A press at fromGlobal held along the path (MouseSegment, Events.h),
    // released where it ends; dragAt is the path of one segment.
    ScriptedUser& drag(Point fromGlobal, const std::vector<MouseSegment>& path, EventModifiers modifiers = 0);
    ScriptedUser& dragAt(Point fromGlobal, Point toGlobal, int hold = 4, EventModifiers modifiers = 0);
    // The mouse moves to a global point with no button held.
    ScriptedUser& moveTo(Point global);
    // The mouse moves to a global point and its wheel turns (Input, FrontEnd.h).
    ScriptedUser& wheelAt(Point global, int notches, bool sideways = false);
    ScriptedUser& clickTitleBar();
    ScriptedUser& clickCloseBox();
    ScriptedUser& clickZoomBox();
    ScriptedUser& dragTitleBar(SmallInt dh, SmallInt dv);
    ScriptedUser& growWindow(SmallInt dh, SmallInt dv);
    ScriptedUser& type(const std::string& utf8);
    // A key by name as in the script ("return", "cmd-w"); ScriptFailure for an unknown name.
    ScriptedUser& key(const std::string& spec);
    ScriptedUser& keyChar(uint8_t charCode, uint8_t keyCode = 0, EventModifiers modifiers = 0);
    ScriptedUser& menu(SmallInt menuID, SmallInt item, EventModifiers modifiers = 0);
    ScriptedUser& menu(const std::vector<std::string>& titlesUtf8, EventModifiers modifiers = 0);
    ScriptedUser& popup(DialogItemIndex item, SmallInt choice);
    ScriptedUser& popup(DialogItemIndex item, const std::string& choiceUtf8);
    ScriptedUser& alertButton(DialogItemIndex button);
    ScriptedUser& answerOpen(const std::string& linuxPath);
    ScriptedUser& cancelOpen();
    ScriptedUser& answerSave(const std::string& linuxPath);
    ScriptedUser& cancelSave();
    // An Apple event sent to the program; ScriptFailure for a class or id
    // that is not four characters. The paths are checked when the step is taken.
    ScriptedUser& appleEvent(const std::string& eventClass, const std::string& eventID,
                             const std::vector<std::string>& linuxPaths = {});
    ScriptedUser& waitDialog(SmallInt dialogID);
    ScriptedUser& waitWindow(const std::string& titleUtf8);
    // The front window's title begins with titleStartUtf8 (case and
    // diacritics ignored), e.g. "Report Preview:" for every report's preview.
    ScriptedUser& waitWindowStarting(const std::string& titleStartUtf8);
    ScriptedUser& waitAlert();
    ScriptedUser& pause(long ticks);
    ScriptedUser& resume();
    ScriptedUser& suspend();
    // Runs fn when reached (a test looks at the screen in the middle of a loop).
    ScriptedUser& then(std::function<void()> fn);
    ScriptedUser& expectDialog(SmallInt dialogID);
    ScriptedUser& expectItemText(DialogItemIndex item, const std::string& utf8);
    ScriptedUser& expectItemValue(DialogItemIndex item, SmallInt value);
    // Writes the whole screen (WriteScreenPNG) to linuxPath when reached.
    ScriptedUser& screenshot(const std::string& linuxPath);

    // Appends the steps of a script text; ScriptFailure naming the line for a bad line.
    void parse(const std::string& scriptText);
    // Reads a script file (UTF-8) and appends its steps; ScriptFailure when it
    // cannot be read, is a folder or holds more than kMaxScriptBytes.
    static constexpr std::size_t kMaxScriptBytes = 1 << 20;
    void loadFile(const std::string& linuxPath);
    // Forgets every step (and the idle count).
    void clear();
    // Turns a setting of "if set" blocks on or off for the scripts read after it.
    void setFlag(const std::string& name, bool on = true);
    std::size_t pendingSteps() const;
    // No step is left to take ("if" blocks not entered do not count).
    bool finished() const;
    // Consecutive idle calls of WaitNextEvent/GetNextEvent that end a run (default 1000).
    void setIdleLimit(int calls);
    int idleLimit() const;

    // ---- What is on screen ---------------------------------------------
    // "Front" is the front window that does not float (palettes are passed
    // over); clicks on items and controls, waits and checks go to it.
    WindowPtr frontWindow() const;
    // The resource id of the front window (0 when it has none or there is none).
    SmallInt frontDialogID() const;
    std::string frontTitle() const;
    // The front dialog's item text as shown, and value (ScriptFailure when no dialog is in front).
    std::string itemText(DialogItemIndex item) const;
    SmallInt itemValue(DialogItemIndex item) const;
    // The last alert shown (nil when none has been).
    const ShownAlert* lastAlert() const;
    // The alerts that an "if alert" block found in front and played, as
    // shown and answered (in the order asked), since the steps were cleared.
    std::vector<ShownAlert> questionsAnswered() const;
    // The "if alert" blocks among the steps that an alert of alertID showing
    // texts (its static texts as shown) would play, in the steps' order: the
    // block's line and condition ("if alert 9453"), and the button its first
    // step answers with (0 when it starts with another step).
    struct Answer {
        int line = 0;
        std::string condition;
        DialogItemIndex button = 0;
    };
    std::vector<Answer> answersTo(SmallInt alertID, const std::vector<std::string>& texts) const;
    // The pointer as the program last set it (SetCursor; the arrow at first).
    const Cursor& cursor() const;
    // "front window "Title" (dialog 1216)" or "no window on screen".
    std::string describeScreen() const;
    // Whether the pointer is shown (not hidden; obscured until the mouse
    // moves counts as shown).
    bool cursorShown() const;

    // ---- Used by the platform layer ---------------------------------------
    // Called by the event layer when nothing is waiting: takes steps until one
    // has queued events or set a pending choice (true), or none can be taken
    // now (false). Throws ScriptExhausted once the idle limit is reached.
    bool supplyInput(bool countIdle);
    // Called when an event was handed to the program, and for each piece of
    // work a progress dialog shows (NoteProgress): the idle count starts again.
    void noteEventDelivered();
    // Called for an idle call that cannot take a step (events of the script
    // are still queued for another kind of call); counts towards the limit.
    void noteIdle();
    // True while a pause step holds (null events do not count as idle).
    bool pausing();
    // The next step when it answers a file dialog (taken), else nothing.
    bool takeFileAnswer(bool save, FileAnswer* answer);
    void reset();

    // ---- The headless front end ----------------------------------------
    // No display: nothing is shown, nothing waits. Waiting for input takes
    // the next step (counting idle polls towards the limit), idle time moves
    // the virtual clock on by the sleep asked for (one tick for an unbounded
    // sleep), and the button is never held but by the script.
    bool live() const override { return false; }
    void present() override {}
    bool waitForInput(UInt32 ticks) override;
    void idle(UInt32 ticks) override;
    bool pollButton() override { return false; }

    struct Step;

private:
    ScriptedUser();
    ~ScriptedUser() override;
    ScriptedUser& add(Step step);
    bool takeOne(Step& s);
    bool ready(const Step& s, std::string* why) const;
    std::vector<Step> steps_;  // steps_[next_] is the next step
    std::size_t next_ = 0;
    int idleLimit_ = 1000;
    int idleCount_ = 0;
    long pauseUntil_ = -1;
    bool moved_ = false;  // a move was taken: the wait ends with a null event
    std::vector<std::size_t> questions_;  // places in ShownAlerts() of the alerts "if alert" blocks played
    std::set<std::string> flags_;
};

}  // namespace platform
