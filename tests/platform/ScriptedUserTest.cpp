/*
 * Plays written scripts of user steps against the emulated event loop and checks how they are
 * read, refused, held back and carried out. A script goes in through parse or loadFile, becomes a
 * queue of pending steps, and leaves it as events handed out by WaitNextEvent and ModalDialog. The
 * tests work on the one object that ScriptedUser::Get() returns, so its queue and its idle limit
 * outlive a single script, and clear() has to come between scripts that must not run into each
 * other. Refusals arrive as ScriptFailure exceptions, whose text is compared in part or by its
 * start.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/ScriptedUser.h"
#include "platform/StopSignals.h"
#include "platform/Windows.h"
#include "tests/support/ScratchHome.h"

namespace {

using platform::ScriptedUser;

class ScriptedUserTest : public ScratchHome {
protected:
    ScriptedUser& user = ScriptedUser::Get();

    // Runs fn and turns a ScriptFailure into its text, so a test can look for words in it. Other
    // exceptions pass through and fail the test.
    static std::string Message(const std::function<void()>& fn) {
        try {
            fn();
        } catch (const platform::ScriptFailure& e) {
            return e.what();
        }
        // This text stands for success. Callers that expect a refusal search for words it does not
        // contain, so a script wrongly taken fails their check too.
        return "(no failure)";
    }
};

TEST_F(ScriptedUserTest, BadLinesAreRefusedWithTheirLineNumber) {
    struct Case {
        const char* script;
        const char* says;
    } cases[] = {
        {"click item 1\n\n# a comment\nclick item x", "line 4: \"x\" is no number"},
        {"type Acme", "line 1: a text in double quotes is missing"},
        {"type \"Acme", "line 1: a text has no closing quote"},
        {"key cmd-banana", "line 1: unknown key"},
        {"menu \"File\"", "line 1: the menu and the item are expected"},
        {"wait dialog 1216 now", "line 1: unexpected \"now\""},
        {"dance", "line 1: unknown step"},
        {"click item 18 row Net", "line 1: a text in double quotes is missing"},
        {"click item 18 row \"Net Pay\" now", "line 1: unexpected \"now\""},
    };
    for (const Case& c : cases) {
        // Starting from an empty queue keeps steps of one case from mixing with those of the next.
        user.clear();
        const std::string m = Message([&] { user.parse(c.script); });
        EXPECT_NE(m.find(c.says), std::string::npos) << c.script << " -> " << m;
    }
    user.clear();
    user.parse(
        "  # every kind of step\n"
        "click item 3 at 5 6\ndouble-click item 2\nclick control \"OK\" part 10 hold 2\ndrag control 1 to 5 60\n"
        "click at 10 30 with cmd-shift\nclick title\nclick close\nclick zoom\ndrag title by -5 7\ngrow by 10 20\n"
        "type \"say \\\"hi\\\"\"\nkey pagedown\nmenu 129 3\nmenu \"Edit\" \"Copy\"\npopup item 5 choose 2\n"
        "popup item 5 \"Two\"\nalert button 2\nopen \"~/a\"\nopen cancel\nsave \"/tmp/b\"\nsave cancel\n"
        "wait dialog 1216\nwait window \"Payroll\"\nwait alert\npause 30\nresume\nsuspend\nexpect dialog 1\n"
        "expect item 3 \"x\"\nexpect value 4 1\ndrag at 10 20 to 30 40\ndrag at 10 20 to 30 40 hold 9\n"
        "click item 18 row \"Net Pay\"\n");
    // Options such as "at", "part", "hold" and "with" belong to their step and add none of their
    // own, and the comment line adds nothing, so the text comes to 33 steps.
    EXPECT_EQ(user.pendingSteps(), 33u);
}

// A drag along several points is still a single step, which is why the accepted lines here leave
// exactly one step pending. A refused line must leave none, not a half-read one.
TEST_F(ScriptedUserTest, PathDragsClicksAtPointsMovesAndMenuKeysAreRead) {
    struct Case {
        const char* script;
        bool taken;
    } cases[] = {
        {"drag at 1 2 with cmd-shift to 3 4 stay 5 to 6 7 hold 0", true},
        {"drag at 1 2 stay 2 to 3 4", true},
        {"click at 1 2 with shift hold 9", true},
        {"double-click at 1 2 with option", true},
        {"move to 8 9", true},
        {"menu 129 3 with cmd-option", true},
        {"menu \"Edit\" \"Copy\" with shift", true},
        {"press item 4 key escape", true},
        {"press menu 128 key cmd-.", true},
        {"drag at 1 2", false},
        {"drag at 1 2 to 3 4 hold 2 hold 2", false},
        {"drag at 1 2 with banana to 3 4", false},
        {"drag at 1 2 to 3 4 stay 3601", false},
        {"double-click at 1 2 hold 3", false},
        {"move to 8", false},
        {"menu 129 3 with", false},
        {"menu \"Edit\" \"Copy\" with shift \"Paste\"", false},
        {"press item 4 key", false},
        {"press item 4 key banana", false},
        {"press menu 128 key escape now", false},
    };
    for (const Case& c : cases) {
        user.clear();
        const std::string m = Message([&] { user.parse(c.script); });
        if (c.taken) {
            EXPECT_EQ(m, "(no failure)") << c.script;
            EXPECT_EQ(user.pendingSteps(), 1u) << c.script;
        } else {
            EXPECT_NE(m.find("line 1: "), std::string::npos) << c.script << " -> " << m;
            EXPECT_EQ(user.pendingSteps(), 0u) << c.script;
        }
    }
    // A path of many segments is refused, not held for ever.
    user.clear();
    // The loop appends 65 segments, one more than the 64 a path may have, each well formed by
    // itself, so the count is what gets refused.
    std::string many = "drag at 0 0";
    for (int i = 0; i < 65; ++i) many += " to " + std::to_string(i) + " 0 hold 1";
    EXPECT_NE(Message([&] { user.parse(many); }).find("more than 64 segments"), std::string::npos);
}

TEST_F(ScriptedUserTest, NumbersOutsideTheirRangeAreRefusedNotWrapped) {
    // Each number must fit the field it fills: 95536 is no dialog id (it
    // would wrap to 30000), and a pause or a held button lasts a bounded time.
    const char* cases[] = {
        "wait dialog 95536",         "click item 65537",          "double-click item 1 at 70000 0",
        "click at 10 -40000",        "click control 70000",       "click control 1 part 65536",
        "click control 1 hold 2000000000", "click control 1 hold -1", "drag control 1 to 5 99999",
        "drag at 1 2 to 3 4 hold 5000",
        "drag title by 40000 0",     "grow by 0 -32769",          "menu 95536 1",
        "popup item 5 choose 65538", "alert button 65537",        "expect dialog 65536",
        "expect item 65539 \"x\"",   "expect value 4 32768",      "pause -1",
        "pause 9223372036854775807", "pause 2000000000",
    };
    // In 16 bits 65537 would turn into 1, 65538 into 2 and 65539 into 3, all believable item
    // numbers. A wrapped value would therefore act on the wrong item without a word, so the
    // refusal has to come while the text is read.
    for (const char* script : cases) {
        user.clear();
        const std::string m = Message([&] { user.parse(script); });
        EXPECT_NE(m.find("line 1: "), std::string::npos) << script << " -> " << m;
        EXPECT_NE(m.find("out of range"), std::string::npos) << script << " -> " << m;
        EXPECT_EQ(user.pendingSteps(), 0u) << script;
    }
    // The extremes that fit are taken as written.
    user.clear();
    // -32768 and 32767 are the ends of a signed 16-bit number, so a range check that is off by one
    // at either end fails here.
    user.parse("wait dialog -32768\nclick at 32767 -32768\nclick control 1 hold 3600\npause 216000\n");
    EXPECT_EQ(user.pendingSteps(), 4u);
}

// A wait stays in the queue until it is met, so after five polls without the dialog both steps are
// still pending.
TEST_F(ScriptedUserTest, AWaitHoldsTheStepsAfterItUntilTheWindowIsInFront) {
    user.parse("wait dialog 30000\ntype \"A\"");
    EventRecord e;
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 15, nullptr));
    EXPECT_EQ(user.pendingSteps(), 2u);
    DialogPtr d = GetNewDialog(30000, nullptr, kFirstWindowOfClass);
    ASSERT_NE(d, nullptr);
    // The dialog's activation and drawing come first, then the typing.
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 15, nullptr));
    EXPECT_EQ(e.what, activateEvt);
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 15, nullptr));
    EXPECT_EQ(e.what, updateEvt);
    // The BeginUpdate and EndUpdate pair empties the window's update region. Without it the same
    // update event would be reported again and could come in place of the key.
    BeginUpdate(d);
    EndUpdate(d);
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 15, nullptr));
    EXPECT_EQ(e.what, keyDown);
    // "A" is a single character, so one keyDown uses up the typing step and with it the script.
    EXPECT_TRUE(user.finished());
}

// A window is waited for by its whole title, or by the title's start
// ("starting"), case ignored, in scripts and in calls.
TEST_F(ScriptedUserTest, AWindowIsWaitedForByItsTitleOrItsTitlesStart) {
    // The window stays open through the whole table, so the cases differ in their script alone. A
    // title that merely contains the text further on, as with "Payroll Summary", does not match,
    // nor does a text longer than the title.
    const Rect bounds{60, 60, 200, 300};
    WindowPtr w = NewCWindow(nullptr, &bounds, Str255("Report Preview: Payroll Summary"), true, documentProc,
                             kFirstWindowOfClass, false, 0);
    ASSERT_NE(w, nullptr);
    struct Case {
        const char* script;
        bool reached;  // the typing after the wait is taken
    } cases[] = {
        {"wait window starting \"report preview:\"", true},
        {"wait window starting \"Report Preview: Payroll Summary\"", true},
        {"wait window \"report preview: payroll summary\"", true},
        {"wait window \"Report Preview:\"", false},
        {"wait window starting \"Report Preview: Payroll Summary Detail\"", false},
        {"wait window starting \"Payroll Summary\"", false},
        {"if window starting \"Report Preview:\"\ntype \"B\"\nend", true},
    };
    EventRecord e;
    for (const Case& c : cases) {
        user.clear();
        user.parse(std::string(c.script) + "\ntype \"A\"");
        // Five polls leave room for window events besides the typing. Updates are answered because
        // an unanswered one would come back and use up the polls.
        for (int i = 0; i < 5; ++i)
            if (WaitNextEvent(everyEvent, &e, 15, nullptr) && e.what == updateEvt) {
                BeginUpdate(EventWindow(e));
                EndUpdate(EventWindow(e));
            }
        // The typing stands behind the wait, so an empty queue proves the wait was met, and a wait
        // that never matches keeps finished() false.
        EXPECT_EQ(user.finished(), c.reached) << c.script;
    }
    user.clear();
    // The same steps can be queued by chained calls, without any script text.
    user.waitWindowStarting("Report Preview:").type("A");
    for (int i = 0; i < 3; ++i) WaitNextEvent(everyEvent, &e, 15, nullptr);
    EXPECT_TRUE(user.finished());
    user.clear();
    DisposeWindow(w);
}

TEST_F(ScriptedUserTest, FailuresNameTheFrontWindowAndTheStepWaitedFor) {
    DialogPtr d = GetNewDialog(30000, nullptr, kFirstWindowOfClass);
    ASSERT_NE(d, nullptr);
    // With an idle limit of 20 the failure has to come within the 1000 polls of the loop below.
    // The loop is bounded so that a missing failure shows up as "(no failure)" and not as a test
    // that hangs.
    user.setIdleLimit(20);
    EventRecord e;
    auto idle = [&] {
        for (int i = 0; i < 1000; ++i) {
            if (WaitNextEvent(everyEvent, &e, 15, nullptr) && e.what == updateEvt) {
                BeginUpdate(EventWindow(e));
                EndUpdate(EventWindow(e));
            }
        }
    };
    // No script has been given yet, so this is the failure of a program that waits for input when
    // no steps are left.
    std::string m = Message(idle);
    EXPECT_NE(m.find("does not give"), std::string::npos) << m;
    EXPECT_NE(m.find("front window \"Test Dialog\" (dialog 30000)"), std::string::npos) << m;

    user.parse("\nwait dialog 1216");
    m = Message(idle);
    EXPECT_NE(m.find("waits for dialog 1216 (line 2: wait dialog 1216)"), std::string::npos) << m;

    user.clear();
    user.parse("expect item 3 \"Acme\"");
    m = Message(idle);
    EXPECT_NE(m.find("line 1: expect: expected \"Acme\", item shows \"\""), std::string::npos) << m;

    user.clear();
    // The item number is well formed and passes the reader. It can be refused only when the step
    // is played, against the 6 items of the dialog then in front.
    user.parse("click item 9");
    m = Message(idle);
    EXPECT_NE(m.find("the dialog has 6 items"), std::string::npos) << m;
    DisposeDialog(d);
    user.clear();
    EXPECT_EQ(user.describeScreen(), "no window on screen");
}

TEST_F(ScriptedUserTest, ScriptsAreReadFromFilesAndChecksRunInTheMiddle) {
    writeFile("run.script", "wait dialog 30000\ntype \"Acme\"\nexpect item 3 \"Acme\"\nexpect dialog 30000\nkey return\n");
    user.loadFile(home() + "/run.script");
    // A load that fails leaves the steps loaded before it in place; the dialog below is driven by
    // them.
    EXPECT_THROW(user.loadFile(home() + "/missing.script"), platform::ScriptFailure);
    DialogPtr d = GetNewDialog(30000, nullptr, kFirstWindowOfClass);
    ASSERT_NE(d, nullptr);
    int checked = 0;
    // The check is queued behind the steps from the file and runs when its turn comes, not at this
    // call.
    user.then([&] { ++checked; });
    DialogItemIndex item = 0;
    ModalDialog(nullptr, &item);
    EXPECT_EQ(item, 3) << "typing reports the text item";
    // ModalDialog returns for typed characters with item 3, so the loop passes over the rest of
    // "Acme" until the Return key gives item 1.
    do ModalDialog(nullptr, &item);
    while (item == 3);
    EXPECT_EQ(item, 1);
    EXPECT_EQ(user.frontDialogID(), 30000);
    EXPECT_EQ(user.itemText(3), "Acme");
    DisposeDialog(d);
    EXPECT_EQ(checked, 0) << "the check comes after the last event";
    EventRecord e;
    // The Return key was the last event the dialog asked for. It takes one more request for input
    // to reach the queued check.
    WaitNextEvent(everyEvent, &e, 15, nullptr);
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(user.finished());
}

// Scripts from outside: a folder, a device without end, a file longer than a
// script may hold, one cut inside its last line or whose last line has no
// line end, one zeroed at its own length, and a "type" step longer than one
// step may type are refused by name (the file and its limit, or the line);
// nothing of them is taken.
TEST_F(ScriptedUserTest, FoldersEndlessAndOversizedScriptsAreRefusedByName) {
    const std::string script = "wait dialog 30000\ntype \"Acme\"\n";
    const std::size_t most = ScriptedUser::kMaxScriptBytes;
    std::filesystem::create_directory(home() + "/folder.script");
    // Dropping three bytes removes the "e", the closing quote and the line end, leaving type "Acm
    // as the last line. The expected message speaks of the missing line end, not of the quote, so
    // that test comes first.
    writeFile("cut.script", script.substr(0, script.size() - 3));
    writeFile("zeroed.script", std::string(script.size(), '\0'));
    // The added line end gets this file past the test for a cut last line, so the zero byte itself
    // is what is reported.
    writeFile("zeroed-lines.script", std::string(script.size(), '\0') + "\n");
    // Every step whole, the last line's end cut off (CR LF lines).
    writeFile("whole.script", "wait dialog 30000\r\ntype \"Acme\"\r\nclick item 1");
    // One byte over the limit, and made of empty lines, so nothing but its length can be refused.
    writeFile("long.script", std::string(most + 1, '\n'));
    writeFile("typed.script", "type \"" + std::string(40000, 'x') + "\"\n");
    const struct {
        std::string path;
        std::string says;
    } cases[] = {
        {home() + "/folder.script", "the script \"" + home() + "/folder.script\" is a folder, not a file"},
        {"/dev/zero", "the script \"/dev/zero\" is longer than 1048576 bytes, the most a script may hold"},
        {home() + "/long.script",
         "the script \"" + home() + "/long.script\" is longer than 1048576 bytes, the most a script may hold"},
        {home() + "/cut.script", "the script \"" + home() + "/cut.script\" is cut short: its last line (line 2) has no "
                                 "line end"},
        {home() + "/whole.script", "the script \"" + home() + "/whole.script\" is cut short: its last line (line 3) has "
                                   "no line end"},
        {home() + "/zeroed.script", "the script \"" + home() + "/zeroed.script\" is cut short: its last line (line 1) "
                                    "has no line end"},
        {home() + "/zeroed-lines.script", "the script \"" + home() + "/zeroed-lines.script\", line 1: it holds a "
                                          "control byte (0) at character 1, which is no text"},
        {home() + "/typed.script", "the script \"" + home() + "/typed.script\", line 1: a \"type\" step of 40000 "
                                   "characters, more than the 32767 one step may type (type \"xxx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        user.clear();
        const std::string m = Message([&] { user.loadFile(c.path); });
        // rfind with position 0 asks whether the message starts with the text; more may follow, as
        // it does after the shortened "type" line.
        EXPECT_EQ(m.rfind(c.says, 0), 0u) << m;
        EXPECT_LT(m.size(), 400u) << "the line is shown only in part";
        EXPECT_EQ(user.pendingSteps(), 0u);
    }
    // The limit on one typing step holds for direct calls as well as for script files.
    EXPECT_THROW(user.type(std::string(40000, 'x')), platform::ScriptFailure);
    user.clear();
}

// A stop asked for (SIGTERM) while a script plays: no further step is taken,
// so the program's wait ends on the stop and the run ends in order there.
TEST_F(ScriptedUserTest, AStopAskedForTakesNoFurtherStep) {
    user.parse("type \"ab\"\ntype \"cd\"\n");
    {
        platform::StopSignalsCaught caught;
        // raise returns after the handler has run, so the stop is already noted at the next line.
        // It must happen while caught is alive, since an uncaught SIGTERM ends the process by
        // default.
        std::raise(SIGTERM);
        EXPECT_FALSE(user.supplyInput(true));
    }
    EXPECT_EQ(user.pendingSteps(), 2u);
    platform::ClearStopRequestForTesting();
    // With the request cleared the same queue goes on where it stood: one call takes one whole
    // step, here "ab".
    EXPECT_TRUE(user.supplyInput(true));
    EXPECT_EQ(user.pendingSteps(), 1u);
    // Removes events still queued, so that typed keys do not turn up in a later test.
    FlushEvents(everyEvent, 0);
    user.clear();
}

}  // namespace

namespace {

// The keys that reached the program, in order, while it waits for input n times.
std::string TypedWhileWaiting(int polls) {
    // polls counts requests for input, not keys: a request that brings nothing or another kind of
    // event uses one up. The character is the low byte of the message, which charCodeMask picks
    // out.
    std::string typed;
    EventRecord e;
    for (int i = 0; i < polls; ++i) {
        if (!WaitNextEvent(everyEvent, &e, 15, nullptr)) continue;
        if (e.what == keyDown) typed += char(e.message & charCodeMask);
        if (e.what == updateEvt) {
            BeginUpdate(EventWindow(e));
            EndUpdate(EventWindow(e));
        }
    }
    return typed;
}

}  // namespace

TEST_F(ScriptedUserTest, SettingBlocksKeepTheirStepsOnlyWhenTheSettingIsOn) {
    user.setFlag("weekly");
    user.parse(
        "type \"a\"\n"
        "if set \"weekly\"\n  type \"b\"\n  if set \"monthly\"\n    type \"c\"\n  end\n  if not set \"monthly\"\n"
        "    type \"d\"\n  end\nend\n"
        "if set \"monthly\"\n  type \"e\"\n  if set \"weekly\"\n    type \"f\"\n  end\nend\n"
        "type \"g\"\n");
    // "weekly" is on and "monthly" is off, so "b" is typed, "c" is dropped and the "if not set"
    // block gives "d". The last block is dropped whole: "f" goes with it although its own inner
    // condition holds.
    EXPECT_EQ(TypedWhileWaiting(10), "abdg");
    EXPECT_TRUE(user.finished());

    // Blocks must close; an "end" needs its "if".
    for (const char* bad : {"if set \"x\"\ntype \"a\"", "end", "if sometimes\nend", "if set x\nend"}) {
        user.clear();
        EXPECT_NE(Message([&] { user.parse(bad); }), "(no failure)") << bad;
    }
    user.clear();
    // The number names the line of the open "if", not the end of the text where the lack is
    // noticed.
    EXPECT_NE(Message([&] { user.parse("type \"a\"\nif set \"x\"\n"); }).find("line 2: \"if\" without \"end\""),
              std::string::npos);
}

TEST_F(ScriptedUserTest, AQuestionBlockIsPlayedWhenItsWindowComesAndPassedOverWhenItDoesNot) {
    // The dialog is in front: its block is played.
    DialogPtr d = GetNewDialog(30000, nullptr, kFirstWindowOfClass);
    ASSERT_NE(d, nullptr);
    user.parse("if dialog 30000\ntype \"x\"\nend\ntype \"y\"\nif dialog 1216\ntype \"z\"\nend\n");
    // The 300 polls have to outlast the wait for dialog 1216, which never comes, so that its block
    // is passed over and "z" is not typed.
    EXPECT_EQ(TypedWhileWaiting(300), "xy");
    // The block whose dialog never came was passed over: nothing is left to do.
    EXPECT_TRUE(user.finished());
    DisposeDialog(d);

    // Questions that never come are passed over within the idle limit, and a
    // script used up then ends the run as any other would.
    user.clear();
    user.setIdleLimit(20);
    user.parse("if dialog 1216\nend\nif alert\nend\nif window \"W\"\nend\nif item 3 shown\nend\n");
    // True before a single poll, because blocks still waiting to be entered do not count as
    // unfinished work.
    EXPECT_TRUE(user.finished());
    EXPECT_NE(Message([] { TypedWhileWaiting(60); }).find("does not give"), std::string::npos);
    // The limit belongs to the shared object, so the low value is replaced before the next script.
    user.setIdleLimit(1000);

    // A block not entered at the end of a script counts as done.
    user.clear();
    user.parse("type \"a\"\nif alert 1059 \"exists\"\nalert button 2\nend\n");
    // One poll is enough to get the "a"; the alert block behind it is still in the queue when
    // finished() is asked.
    EXPECT_EQ(TypedWhileWaiting(1), "a");
    EXPECT_TRUE(user.finished());
    user.clear();
}
