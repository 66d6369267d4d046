// The open and save dialogs, the choice of the program for a saved text
// file, and the window and control helpers of the platform layer's wrapper.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Launch.h"
#include "platform/Lists.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "reports/framework/ReportGlobals.h"
#include "storage/CarbonSupport.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Packed.h"

namespace {

using platform::ScriptedUser;

const OSType kText = FourCC("TEXT");
const OSType kTextEditor = FourCC("ttxt");
// Compared word for word with the text of the alert, so a change of wording has to be made here as
// well.
const char* const kRefusal = "I can't write over that file, sorry.  Please use a different name.";

// Each test queues the user's answers first and then calls the code, whose dialogs and alerts take
// them in that order. Files are put in the Documents folder of the scratch home, whose id SetUp
// looks up.
class NavigationDialogsTest : public ScratchHome {
protected:
    ScriptedUser& user = ScriptedUser::Get();
    LongInt documents = 0;

    void SetUp() override {
        ScratchHome::SetUp();
        GLOBALVARIABLES_RESETALL();
        SmallInt vRef = 0;
        // Passing true creates the folder if it is missing. A failed ASSERT in SetUp keeps the
        // test body from running, so no test works with a folder id of 0.
        ASSERT_EQ(FindFolder(kOnSystemDisk, kDocumentsFolderType, true, &vRef, &documents), noErr);
    }

    FSSpec Spec(const char* name) {
        FSSpec spec{};
        // The result is not checked because a name that does not exist yet gives a file-not-found
        // code while the spec is still filled in, and MakeFile needs such a spec.
        FSMakeFSSpec(0, documents, Str255(name), &spec);
        return spec;
    }

    // A file in Documents with its type, creator and data fork.
    FSSpec MakeFile(const char* name, OSType type, OSType creator, const std::string& data) {
        // The file is created first so that it has its type and creator, and its data is written
        // afterwards. FSpCreate takes the creator before the type, the reverse of this helper's
        // own parameters.
        FSSpec spec = Spec(name);
        EXPECT_EQ(FSpCreate(&spec, creator, type, 0), noErr);
        writeFile(std::string("Documents/") + name, data);
        return spec;
    }

    FInfo InfoOf(const char* name) {
        FSSpec spec = Spec(name);
        // Starts zeroed, so if the lookup fails the caller compares zeros and not leftover bytes.
        FInfo info{};
        EXPECT_EQ(FSpGetFInfo(&spec, &info), noErr) << name;
        return info;
    }

    // The entries of Documents.
    std::vector<std::string> Listing() {
        std::vector<std::string> names;
        CatInfo info;
        // Catalog entries are numbered from 1, and the first index that returns an error ends the
        // loop. Folders are listed as well as files, which the refusal test needs.
        for (SmallInt i = 1; GetCatInfo(0, documents, i, Str255(), &info) == noErr; ++i)
            names.push_back(info.name.utf8());
        return names;
    }
};

// ---- Save dialog ---------------------------------------------------------------

struct RefusedCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* what;
    bool folder;  // a folder of that name, else a file of another type
};

// The fixture is an ordinary one, so the parameter comes in through WithParamInterface as a second
// base.
class SaveOverAnotherKind : public NavigationDialogsTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SaveOverAnotherKind, IsRefusedWithAlert128AndLeavesItAlone) {
    if (GetParam().folder) {
        LongInt made = 0;
        ASSERT_EQ(DirCreate(0, documents, Str255("Report"), &made), noErr);
    } else {
        // The save asks for type TEXT, so a file of type 'PDF ' counts as another kind even though
        // its name matches.
        MakeFile("Report", FourCC("PDF "), FourCC("prvw"), "old contents");
    }
    // Once through the bare save dialog, once through the one that makes the file.
    user.answerSave("~/Documents/Report").alertButton(1).answerSave("~/Documents/Report").alertButton(1);
    FSSpec spec{};
    EXPECT_FALSE(CARBONSUPPORT_MYPUTFILE(Str255("Save as:"), Str255("Report"), kTextEditor, kText, spec));
    SmallInt refNum = 0;
    EXPECT_FALSE(CARBONSUPPORT_SAVEFILEDIALOG(refNum, Str255("Save as:"), Str255("Report"), kTextEditor, kText));
    // True only when both save answers and both alert buttons were used, so each of the two calls
    // showed its dialog and its alert.
    EXPECT_TRUE(user.finished());

    const auto& alerts = platform::ShownAlerts();
    ASSERT_EQ(alerts.size(), 2u);
    for (const auto& alert : alerts) {
        EXPECT_EQ(alert.alertID, kCantReplaceAlertID);
        EXPECT_EQ(alert.kind, kAlertStopAlert);
        ASSERT_EQ(alert.texts.size(), 1u);
        EXPECT_EQ(alert.texts[0], kRefusal);
    }
    // A folder has no data or file type to compare, so for that case the listing below is the only
    // check that it is still there.
    if (!GetParam().folder) {
        EXPECT_EQ(readFile("Documents/Report"), "old contents");
        EXPECT_EQ(InfoOf("Report").fdType, FourCC("PDF "));
    }
    // One entry means that the old item survived and that neither call left a new or temporary
    // file beside it.
    EXPECT_EQ(Listing(), std::vector<std::string>{"Report"});
}

INSTANTIATE_TEST_SUITE_P(Kinds, SaveOverAnotherKind,
                         ::testing::Values(RefusedCase{"FileOfAnotherType", false}, RefusedCase{"Folder", true}),
                         [](const auto& param) { return std::string(param.param.what); });

TEST_F(NavigationDialogsTest, SavingOverAFileOfTheSameTypeReplacesIt) {
    // The creator differs from the one asked for while the type is the same, so replacing depends
    // on the type alone and brings no alert.
    MakeFile("Payroll Report", kText, FourCC("WORD"), "last month's figures");
    user.answerSave("~/Documents/Payroll Report");
    SmallInt refNum = 0;
    ASSERT_TRUE(CARBONSUPPORT_SAVEFILEDIALOG(refNum, Str255("Save text file report as:"), Str255("Untitled"),
                                             kTextEditor, kText));
    EXPECT_TRUE(platform::ShownAlerts().empty());
    EXPECT_EQ(Packed(CARBONSUPPORT_G_MOSTRECENTFSSPEC.parID), documents);
    // The chosen file is remembered in this global, which is also where
    // CARBONSUPPORT_LAUNCHHELPERTEXTAPP finds the file to work on.
    EXPECT_EQ(CARBONSUPPORT_G_MOSTRECENTFSSPEC.name, "Payroll Report");

    // The new file is empty, open for writing, with the creator and type given.
    LongInt eof = -1;
    // eof begins at -1, so the 0 expected next must come from the call.
    EXPECT_EQ(GetEOF(refNum, &eof), noErr);
    EXPECT_EQ(eof, 0);
    const std::string line = "this month\r";
    LongInt count = LongInt(line.size());
    EXPECT_EQ(FSWrite(refNum, &count, line.data()), noErr);
    EXPECT_EQ(FSClose(refNum), noErr);
    EXPECT_EQ(readFile("Documents/Payroll Report"), line);
    const FInfo info = InfoOf("Payroll Report");
    EXPECT_EQ(info.fdType, kText);
    EXPECT_EQ(info.fdCreator, kTextEditor);
    // It has an (empty) resource map, and nothing else is left in the folder.
    FSSpec spec = Spec("Payroll Report");
    // Opening the resource file fails with -1 when there is no resource map, so a positive number
    // shows that the save made one. It is closed only if it was opened.
    const SmallInt res = FSpOpenResFile(&spec, fsRdPerm);
    EXPECT_GT(res, 0);
    if (res > 0) CloseResFile(res);
    EXPECT_EQ(Listing(), std::vector<std::string>{"Payroll Report"});
}

TEST_F(NavigationDialogsTest, AFileThatCannotBeReplacedIsKeptWhole) {
    FSSpec old = MakeFile("Register Export", kText, kTextEditor, "entries");
    SmallInt held = 0;
    ASSERT_EQ(FSpOpenDF(&old, fsRdWrPerm, &held), noErr);  // in use: it cannot be deleted
    // The first two answers serve the save that fails, and the cancel waits for the second call at
    // the end of the test.
    user.answerSave("~/Documents/Register Export").alertButton(1).cancelSave();
    SmallInt refNum = 0;
    EXPECT_FALSE(CARBONSUPPORT_SAVEFILEDIALOG(refNum, Str255("Save export as:"), Str255("Exported Register"),
                                              FourCC("XCEL"), kText));
    // The test's own hold on the file is given up only after the save was tried, as it is what
    // makes the replacement fail.
    FSClose(held);
    // The failure is named, and nothing is said to be written.
    ASSERT_EQ(platform::ShownAlerts().size(), 1u);
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // the given words. The error number after them is left open.
    EXPECT_EQ(platform::ShownAlerts()[0].texts.at(0).rfind(
                  "No file was written: \"Register Export\" in the folder \"" + home() +
                      "/Documents\" could not be written (error ",
                  0),
              0u)
        << platform::ShownAlerts()[0].texts.at(0);
    // The old file must outlive a replacement that fails, so its contents may not be given up
    // before the new file can take its place.
    EXPECT_EQ(readFile("Documents/Register Export"), "entries");
    EXPECT_EQ(Listing(), std::vector<std::string>{"Register Export"}) << "no half-made file is left";
    // The remaining cancelSave answers this call, which returns false as the failed save did. A
    // caller cannot tell the two apart by the result alone.
    EXPECT_FALSE(CARBONSUPPORT_SAVEFILEDIALOG(refNum, Str255("Save export as:"), Str255("Exported Register"),
                                              FourCC("XCEL"), kText))
        << "cancelled";
}

TEST_F(NavigationDialogsTest, TheOpenDialogShowsEveryFileAndOpensTheChosenOne) {
    MakeFile("Hours.txt", kText, kTextEditor, "8.00");
    user.answerOpen("~/Documents/Hours.txt").cancelOpen();
    const OSType types[] = {FourCC("TCEx")};  // not applied: the text file can be chosen
    SmallInt refNum = 0;
    ASSERT_TRUE(CARBONSUPPORT_OPENFILEDIALOG(refNum, types, 1, Str255("Select the TimeCard export:")));
    EXPECT_EQ(CARBONSUPPORT_G_MOSTRECENTFSSPEC.name, "Hours.txt");
    char buffer[8] = {};
    // Goes in as the number of bytes wanted and comes back as the number read. The buffer has room
    // for 8, so 4 fits.
    LongInt count = 4;
    EXPECT_EQ(FSRead(refNum, &count, buffer), noErr);
    EXPECT_EQ(std::string(buffer, 4), "8.00");
    FSClose(refNum);
    EXPECT_FALSE(CARBONSUPPORT_OPENFILEDIALOG(refNum, types, 1, Str255("Select the TimeCard export:")));
    // No handle is built from the type list, which agrees with the dialog above offering a file of
    // a type not on it.
    EXPECT_EQ(CARBONSUPPORT_NEWOPENHANDLE(FourCC("DivA"), 1, types), nullptr);
}

// ---- The program for a saved text file ---------------------------------------------

int gOpened = 0;
std::vector<std::string> gOpenedArgs;
// Stands in for starting a program: it notes the command and reports success. A plain function has
// nowhere of its own to keep results, so they go into globals that each case clears first.
OSStatus RecordOpen(const std::vector<std::string>& argv) {
    ++gOpened;
    gOpenedArgs = argv;
    return noErr;
}

// One run of the dialog: the options it starts from, what the user does, and the state of the
// file, the defaults and the launch afterwards.
struct ProgramCase {
    const char* name;
    // Bit 0 means open the file at once. The remembered program is a bit 8 above its pop-up item:
    // items 2, 3, 4 and 6 go with bits 10, 11, 12 and 14. If bits 11 and 14 are both set, item 6
    // is shown, and with no such bit set it is item 4.
    LongInt options;                             // option bits at the start
    // Queues its steps after the checks made when the dialog opens, so it must not act on the
    // dialog directly.
    std::function<void(ScriptedUser&)> choose;  // what the user does in dialog 15350
    SmallInt startChoice;                        // the pop-up's value when the dialog opens
    OSType creator;                              // the file's creator and type afterwards
    OSType type;
    OSType defaultCreator;                       // GLOBALVARIABLES_G_GLOBALTEXTFILELINK afterwards
    LongInt optionsAfter;
    bool deleted;
    bool opened;
};

constexpr LongInt Bit(int n) { return LongInt(1) << n; }

// In the scripts item 1 is OK, item 4 the pop-up, item 5 the box that makes the choice the default
// and item 6 the box that opens the file. In the fourth row bit 10 shows item 2; choosing 3 with
// both boxes ticked replaces bit 10 with bit 11, adds bit 0 and opens the file. Where item 5 is
// not clicked, the options and the default creator stay as they were.
const ProgramCase kProgramCases[] = {
    {"RememberedOtherStartsAtItemSix", Bit(11) | Bit(14) | Bit(0), [](ScriptedUser& u) { u.key("return"); }, 6,
     kTextEditor, kText, kTextEditor, Bit(11) | Bit(14) | Bit(0), false, true},
    {"OtherCancelledFallsBackToTheSpreadsheet", 0,
     [](ScriptedUser& u) { u.popup(4, 6).cancelOpen().expectItemValue(4, 1).key("return"); }, 4,
     FourCC("XCEL"), FourCC("XMLS"), kTextEditor, 0, false, false},
    {"OkWithoutDefaultChangesOnlyTheFile", Bit(12), [](ScriptedUser& u) { u.popup(4, 2).key("return"); }, 4,
     FourCC("WORD"), kText, kTextEditor, Bit(12), false, false},
    {"OkWithDefaultRemembersTheChoice", Bit(10),
     [](ScriptedUser& u) { u.popup(4, 3).clickItem(5).clickItem(6).clickItem(1); }, 2, FourCC("R*ch"), kText,
     FourCC("R*ch"), Bit(11) | Bit(0), false, true},
    {"OtherProgramChosen", 0,
     [](ScriptedUser& u) { u.popup(4, 6).answerOpen("~/Documents/Editor").clickItem(5).key("enter"); }, 4,
     FourCC("Edtr"), kText, FourCC("Edtr"), Bit(14), false, false},
    // The pop-up shows the program the file is made for: with no choice
    // remembered, the default text program; a remembered choice is made for
    // as it shows, whatever the default program is.
    {"NothingRememberedShowsTheDefaultProgram", 0, [](ScriptedUser& u) { u.key("return"); }, 4, kTextEditor, kText,
     kTextEditor, 0, false, false},
    {"OkOnTheShownRichTextEditor", Bit(11), [](ScriptedUser& u) { u.clickItem(1); }, 3, FourCC("R*ch"), kText,
     kTextEditor, Bit(11), false, false},
    // Cancel keeps the file as saved and only skips opening it, though the
    // remembered choice is to open it now.
    {"CancelKeepsTheFileAndOpensNothing", Bit(0), [](ScriptedUser& u) { u.popup(4, 2).key("escape"); }, 4,
     kTextEditor, kText, kTextEditor, Bit(0), false, false},
};

class TextProgramChoice : public NavigationDialogsTest, public ::testing::WithParamInterface<ProgramCase> {};

// The order matters: hook, files and options are prepared, then the script is queued, and only
// then is the dialog run, which works through the script before the call returns.
TEST_P(TextProgramChoice, SetsTheFilesProgramAndTheDefaults) {
    const ProgramCase& c = GetParam();
    gOpened = 0;
    gOpenedArgs.clear();
    // Has to be in place before the dialog runs, or a case that opens the file would try to start
    // a real command.
    platform::SetLaunchHookForTesting(&RecordOpen);
    setenv("PAYROLL_OPEN_COMMAND", "/usr/bin/opener", 1);
    // An application file with its own creator. Choosing it under "Other…" gives the text file and
    // the default that creator, 'Edtr'.
    MakeFile("Editor", FourCC("APPL"), FourCC("Edtr"), "");
    CARBONSUPPORT_G_MOSTRECENTFSSPEC = MakeFile("Quarterly Report", kText, kTextEditor, "Q3\r");
    GLOBALVARIABLES_G_EXTERNALTEXTAPP.options = c.options;
    // Most rows expect this default to be unchanged at the end, so they mean something only if it
    // holds at the start.
    ASSERT_EQ(GLOBALVARIABLES_G_GLOBALTEXTFILELINK, kTextEditor);

    // These checks are queued before the user's steps and so see the dialog as it opened. The
    // lambda captures by reference, which works because it runs during the call below, while the
    // locals still exist.
    user.waitDialog(kTextProgramDialogID).expectItemValue(4, c.startChoice).then([&] {
        EXPECT_EQ(user.itemValue(6), (c.options & 1) ? 1 : 0);
        Str255 other;
        GetMenuItemText(GetMenuHandle(15350), 6, other);
        EXPECT_EQ(other.utf8(), "Other…");
    });
    c.choose(user);
    CARBONSUPPORT_LAUNCHHELPERTEXTAPP();
    EXPECT_TRUE(user.finished());
    // The dialog must be gone however it was left, whether by OK, by a key or by Cancel.
    EXPECT_EQ(FrontWindow(), nullptr);

    if (c.deleted) {
        EXPECT_FALSE(exists("Documents/Quarterly Report"));
    } else {
        const FInfo info = InfoOf("Quarterly Report");
        // Compared as strings so that a failure prints the four letters and not a number.
        EXPECT_EQ(FourCCToString(info.fdCreator), FourCCToString(c.creator));
        EXPECT_EQ(FourCCToString(info.fdType), FourCCToString(c.type));
        // Choosing a program changes only the type and creator, not the data.
        EXPECT_EQ(readFile("Documents/Quarterly Report"), "Q3\r");
    }
    EXPECT_EQ(FourCCToString(GLOBALVARIABLES_G_GLOBALTEXTFILELINK), FourCCToString(c.defaultCreator));
    EXPECT_EQ(Packed(GLOBALVARIABLES_G_EXTERNALTEXTAPP.options), c.optionsAfter);
    EXPECT_EQ(gOpened, c.opened ? 1 : 0);
    if (c.opened) {
        // The path is one argument although it contains a space, so it must not be split or quoted
        // on the way.
        EXPECT_EQ(gOpenedArgs, (std::vector<std::string>{"/usr/bin/opener", home() + "/Documents/Quarterly Report"}));
    }
    // The environment belongs to the whole process, so the variable is removed to keep it from
    // later tests.
    unsetenv("PAYROLL_OPEN_COMMAND");
}

// Makes one test for each row, named after the row, so row names must be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, TextProgramChoice, ::testing::ValuesIn(kProgramCases),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- Windows, lists and controls ---------------------------------------------------

TEST_F(NavigationDialogsTest, InvalidatingErasesWithTheThemeBackgroundAndKeepsThePort) {
    Rect bounds{100, 100, 300, 400};
    WindowPtr back = NewCWindow(nullptr, &bounds, Str255("Back"), true, documentProc, kFirstWindowOfClass, false, 0);
    // Made second and placed first in its class, so it lies over the other window and is the
    // active one.
    WindowPtr front = NewCWindow(nullptr, &bounds, Str255("Front"), true, documentProc, kFirstWindowOfClass, false, 0);
    GrafPtr mine = GetWindowPort(back);
    // The port is set to the back window on purpose: the calls below draw in both windows and must
    // leave this one current.
    SetPort(mine);
    const RGBColor before = mine->rgbBkColor;
    for (WindowPtr w : {back, front}) {
        ValidWindowRect(w, &bounds);
        // Drops earlier drawing, so the last operation looked at below was made by this call.
        platform::ClearDrawOps(GetWindowPort(w));
        CARBONSUPPORT_INVALIDATEWINDOW(w);
        EXPECT_TRUE(IsWindowUpdatePending(w));
        const auto& ops = platform::DrawOps(GetWindowPort(w));
        ASSERT_FALSE(ops.empty());
        EXPECT_EQ(ops.back().op, "EraseRect");
        const Rect port = CARBONSUPPORT_GETWINDOWPORTRECT(w);
        EXPECT_TRUE(EqualRect(&ops.back().rect, &port));
        // The colour depends on whether the window is in front: the front one gets the active
        // dialog background and the other the inactive one.
        const RGBColor want =
            w == front ? carbonsupport::kActiveDialogBackground : carbonsupport::kInactiveDialogBackground;
        EXPECT_EQ(ops.back().backColor.red, want.red);
    }
    Rect part{10, 10, 20, 20};
    // Unlike the call above, this one erases with plain white, 0xFFFF, and not with the theme
    // background, even in the front window.
    CARBONSUPPORT_INVALIDATEWINDOWRECTNB(front, part);
    EXPECT_EQ(platform::DrawOps(GetWindowPort(front)).back().backColor.red, 0xFFFF);
    GrafPtr now = nullptr;
    GetPort(&now);
    EXPECT_EQ(now, mine);
    // The back window was itself erased with the theme colour in the loop, so this would fail if
    // its background colour had not been put back.
    EXPECT_EQ(mine->rgbBkColor.red, before.red) << "the background is restored";
    EXPECT_EQ(CARBONSUPPORT_MYGETFRONTWINDOW(), front);
    const Rect drag = CARBONSUPPORT_GETDRAGRECT(), screen = platform::ScreenBounds();
    EXPECT_TRUE(EqualRect(&drag, &screen));
}

TEST_F(NavigationDialogsTest, ListCellsAndDialogControls) {
    ListHandle list = LNewSimple(3, 2);
    CARBONSUPPORT_SETSTRINGINLIST(list, Cell{1, 1}, Str255("Acme"), false);
    // With true the text goes into a new row at the end and not into the cell passed: three rows
    // become four, and "Bolt" is found at row 3, column 0, not at row 0, column 1.
    CARBONSUPPORT_SETSTRINGINLIST(list, Cell{0, 1}, Str255("Bolt"), true);
    EXPECT_EQ(LRowCount(list), 4);
    Str255 text;
    CARBONSUPPORT_GETSTRINGINLIST(list, Cell{3, 0}, text);  // row 3, column 0
    EXPECT_EQ(text, "Bolt");
    CARBONSUPPORT_GETSTRINGINLIST(list, Cell{1, 1}, text);
    EXPECT_EQ(text, "Acme");
    // Row 9 does not exist. The text still holds "Acme" from the call before, so it must be
    // emptied and not just left alone.
    CARBONSUPPORT_GETSTRINGINLIST(list, Cell{9, 0}, text);
    EXPECT_TRUE(text.empty());
    LDispose(list);

    DialogPtr d = GetNewDialog(30000, nullptr, kFirstWindowOfClass);  // OK, Cancel, text, check box, pop-up
    ASSERT_NE(d, nullptr);
    ControlHandle popup = nullptr;
    ASSERT_EQ(GetDialogItemAsControl(d, 5, &popup), noErr);
    SetControlValue(popup, 3);
    // The item's value is the number of the chosen menu item, counted from 1. The 0 given for an
    // item without a control therefore cannot be mistaken for a choice.
    EXPECT_EQ(CARBONSUPPORT_RETURNPOPUPCONTROLSELECTION(d, 5), 3);
    EXPECT_EQ(CARBONSUPPORT_RETURNPOPUPCONTROLSELECTION(d, 6), 0) << "a static text has no control";
    SmallInt item = 0;
    // Works the other way round from GetDialogItemAsControl: given the control, it finds the item
    // number and returns it through item.
    EXPECT_TRUE(CARBONSUPPORT_FINDDIALOGCONTROL(d, popup, item));
    EXPECT_EQ(item, 5);

    // A click on the control, in the title bar, and in another window.
    Rect r = platform::DialogItemRect(d, 4);
    Point onCheckBox{SmallInt(r.top + 5), SmallInt(r.left + 5)};
    // LocalToGlobal converts from the current port, so the dialog's port must be set first. Events
    // carry their position in screen coordinates.
    SetPortWindowPort(d);
    LocalToGlobal(&onCheckBox);
    EventRecord e{mouseDown, 0, 0, onCheckBox, 0};
    ControlHandle hit = nullptr;
    EXPECT_TRUE(CARBONSUPPORT_ISCONTROLEVENT(d, e, hit));
    ControlHandle checkBox = nullptr;
    GetDialogItemAsControl(d, 4, &checkBox);
    EXPECT_EQ(hit, checkBox);
    const Rect title = platform::TitleBarRect(d);
    // Still inside the dialog's window but outside its content, so belonging to the right window
    // is not enough to count as a control event.
    e.where = Point{SmallInt(title.top + 2), SmallInt(title.left + 40)};
    EXPECT_FALSE(CARBONSUPPORT_ISCONTROLEVENT(d, e, hit));
    Rect elsewhere{600, 600, 700, 900};
    WindowPtr other = NewCWindow(nullptr, &elsewhere, Str255("Other"), true, documentProc, nullptr, false, 0);
    // The same point that hit the check box, now asked about a window placed elsewhere: the click
    // has to lie in the window that is passed.
    e.where = onCheckBox;
    EXPECT_FALSE(CARBONSUPPORT_ISCONTROLEVENT(other, e, hit));
    DisposeWindow(other);
    DisposeDialog(d);
}

// Versions are written in hex digits read as decimal: 0x1015 is 10.1.5 and 0x0922 is 9.2.2. OS X
// starts at 0x1000 and the late systems at 0x1020, so 10.1.5 is the first without being the
// second.
TEST_F(NavigationDialogsTest, SystemVersions) {
    struct {
        LongInt version;
        bool underX, lateX;
    } cases[] = {{0x0922, false, false}, {0x1000, true, false}, {0x1015, true, false}, {0x1020, true, true},
                 {0x1049, true, true}};
    for (const auto& c : cases) {
        carbonsupport::SetSystemVersionForTesting(c.version);
        // std::hex makes a failure print the version in the same form as the table.
        EXPECT_EQ(CARBONSUPPORT_RUNNINGUNDEROSX(), c.underX) << std::hex << c.version;
        EXPECT_EQ(CARBONSUPPORT_RUNNINGLATEOSX(), c.lateX) << std::hex << c.version;
    }
    // Resetting the program's globals must not turn the answer to false. The last row, 0x1049, had
    // it true.
    GLOBALVARIABLES_RESETALL();
    EXPECT_TRUE(CARBONSUPPORT_RUNNINGLATEOSX());
}

}  // namespace
