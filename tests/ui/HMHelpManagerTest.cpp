// The quick-help file: its help sets and pages are read as stored, and what a
// page names is outside data: a link opens only through the platform's opener
// as a web or mail address, a movie only as a regular file of its own folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Launch.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "storage/PayrollVariables.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"
#include "platform/Controls.h"
#include "platform/Events.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "platform/Zip.h"
#include "ui/HMHelpManager.h"

namespace {

namespace fs = std::filesystem;

// Takes the low bytes of value, highest first, whatever the byte order of the machine:
// BigEndian(300, 2) gives 01 2C, and BigEndian(2, 4) gives 00 00 00 02. Bits above the asked
// number of bytes are dropped.
std::string BigEndian(LongWord value, int bytes) {
    std::string out;
    for (int k = bytes - 1; k >= 0; --k) out.push_back(char((value >> (8 * k)) & 0xFF));
    return out;
}

// One page as write() stores it. An empty text or link leaves that resource out of the file
// altogether, while title and flags are stored for each page. Title and link get a one-byte
// length, so neither may be longer than 255 bytes.
struct PageSpec {
    SmallInt id;
    std::string title, text, link;
    LongInt flags;
};

// Gives each test a scratch home with a Help folder and a Movies folder inside it, and a launch
// hook, so that opening a link can be checked without a browser. Tests get a help file either from
// write(), which lays out the bytes itself and can so store odd content, or from
// hmhelp::BuildHelpFile, which makes it from text source.
class HelpFile : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        fs::create_directories(home() + "/Help/Movies");
        folder = platform::DirIDOfPath(home() + "/Help");
        movies = platform::DirIDOfPath(home() + "/Help/Movies");
        setenv("PAYROLL_OPEN_COMMAND", "/usr/bin/opener", 1);
        // The hook answers noErr to whatever it is given, so a test tells what was opened from
        // platform::Launches() and not from the result alone.
        platform::SetLaunchHookForTesting([](const std::vector<std::string>&) -> OSStatus { return noErr; });
    }
    // The hook and the environment variable belong to the whole process and would reach into later
    // tests if left set. They are undone before the base class takes its part down, the reverse of
    // SetUp().
    void TearDown() override {
        platform::ResetLaunchForTesting();
        unsetenv("PAYROLL_OPEN_COMMAND");
        ScratchHome::TearDown();
    }
    // Adds one resource to the open file ref and writes it at once. AddResource puts it into the
    // current resource file, hence UseResFile first. From then on the handle belongs to the
    // Resource Manager, so it is let go with ReleaseResource, not DisposeHandle, and after
    // WriteResource, as releasing it earlier would lose the bytes.
    void addResource(SmallInt ref, ResType type, SmallInt id, const std::string& bytes) {
        Handle h = NewHandle(Size(bytes.size()));
        if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
        UseResFile(ref);
        AddResource(h, type, id, Str255());
        WriteResource(h);
        ReleaseResource(h);
    }
    // A help file; version 0 leaves out 'HlpV' (a version-1 file).
    FSSpec write(LongInt version, const std::vector<HMHelpSetRec>& sets, SmallInt pageList,
                 const std::vector<PageSpec>& pages) {
        const Str255 name("Dodazer Ozeruroda");
        EXPECT_EQ(HCreate(0, folder, name, FourCC("DivA"), FourCC("HLPF")), noErr);
        SmallInt ref = 0;
        EXPECT_EQ(HOpenDF(0, folder, name, fsRdWrPerm, &ref), noErr);
        // The set records go into the data fork in the order given. The test with a repeated set
        // id depends on that order.
        for (const HMHelpSetRec& s : sets) {
            if (version != 0) {
                HMHelpSetRec rec = s;
                LongInt count = sizeof rec;
                EXPECT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("HMHelpSetRec")), noErr);
            } else {
                // The older record is filled with name and ids but no movie, so a movie named in
                // the given set is dropped here. The version-one test passes "Ignored.mov" to show
                // that none comes back.
                HMV1HelpSetRec rec{};
                rec.name = s.name;
                rec.setId = s.setId;
                rec.pageListId = s.pageListId;
                LongInt count = sizeof rec;
                EXPECT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("HMV1HelpSetRec")), noErr);
            }
        }
        FSClose(ref);
        HCreateResFile(0, folder, name);
        const SmallInt res = HOpenResFile(0, folder, name, fsRdWrPerm);
        EXPECT_GT(res, 0);
        if (version != 0) addResource(res, FourCC("HlpV"), 128, BigEndian(LongWord(version), 4));
        std::string list;
        // An entry of the page list takes 6 bytes: the id in two, high byte first, then four zero
        // bytes. Page 9 becomes 00 09 00 00 00 00, and four pages make a list of 24 bytes.
        for (const PageSpec& p : pages) list += BigEndian(LongWord(uint16_t(p.id)), 2) + std::string(4, '\0');
        addResource(res, FourCC("HpIx"), pageList, list);
        for (const PageSpec& p : pages) {
            // A title is stored as a Pascal string, its length byte first: "More" becomes 04 and
            // the four letters. The link below has the same form, but the page text is stored
            // bare, its length being that of the resource.
            addResource(res, FourCC("Shrt"), p.id, char(p.title.size()) + p.title);
            if (!p.text.empty()) addResource(res, FourCC("Long"), p.id, p.text);
            if (!p.link.empty()) addResource(res, FourCC("Link"), p.id, char(p.link.size()) + p.link);
            addResource(res, FourCC("Flag"), p.id, BigEndian(LongWord(p.flags), 4));
        }
        CloseResFile(res);
        FSSpec spec{};
        // Made last, when the file exists, so that noErr can be expected; for a missing file
        // FSMakeFSSpec returns fnfErr.
        EXPECT_EQ(FSMakeFSSpec(0, folder, name, &spec), noErr);
        return spec;
    }
    // A set record with the fixed name "Topic"; an empty movie string means the set has none.
    static HMHelpSetRec set(SmallInt id, SmallInt pageList, const char* movie) {
        HMHelpSetRec rec{};
        rec.name = PStr<255>("Topic");
        rec.movie = PStr<255>(movie);
        rec.setId = id;
        rec.pageListId = pageList;
        return rec;
    }
    // Directory IDs of Help and Help/Movies, valid from SetUp() on.
    LongInt folder = 0;
    LongInt movies = 0;
};

TEST_F(HelpFile, AHostileFileOpensNothingAndAGoodLinkOpensThroughThePlatformOpener) {
    // Set 7 is there twice, with another set between. Its first record names page list 100, which
    // is not in the file, and its last names list 200 with the four pages, so finding four pages
    // shows that the last record counts. The third link has a control character inside an
    // otherwise good web address.
    const FSSpec file = write(2, {set(7, 100, "Old.mov"), set(8, 300, ""), set(7, 200, "::.bashrc")}, 200,
                              {{1, "Passwords", "x", "file:///etc/passwd", 0},
                               {2, "Script", "x", "javascript:x", 0},
                               {3, "Bell", "x", "2;https://ok.example/\x07x", 0},
                               {4, "More", "Text of the page.", "12;https://www.example.com/help", 1}});
    // The file "::.bashrc" leads to from Movies really exists, one folder up. The refusal below
    // therefore comes from the name reaching out of the folder, not from a missing file.
    std::ofstream(home() + "/Help/.bashrc") << "echo";
    const hmhelp::HelpSet help = hmhelp::LoadHelpSet(file, 7);
    ASSERT_TRUE(help.found);
    ASSERT_EQ(help.pages.size(), 4u);
    EXPECT_EQ(help.movie.utf8(), "::.bashrc");  // the later record of the id
    EXPECT_EQ(help.pages[3].title.utf8(), "More");
    EXPECT_EQ(help.pages[3].text, "Text of the page.");
    EXPECT_EQ(help.pages[3].flags, 1);
    EXPECT_EQ(hmhelp::LinkCaptionIndex(help.pages[3].link), 12);

    // Refusal must come before the opener is called: paramErr alone would not show that, so the
    // list of launches is checked as well.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(hmhelp::OpenLink(help.pages[std::size_t(k)].link), paramErr) << k;
    EXPECT_TRUE(platform::Launches().empty());
    FSSpec movie{};
    EXPECT_FALSE(hmhelp::HelpFileInFolder(Str255(help.movie), 0, movies, movie));

    EXPECT_EQ(hmhelp::OpenLink(help.pages[3].link), noErr);
    ASSERT_EQ(platform::Launches().size(), 1u);
    // The opener gets the address alone; the "12;" before it is the caption index and is cut off.
    EXPECT_EQ(platform::Launches()[0].argv.back(), "https://www.example.com/help");
}

TEST_F(HelpFile, MoviesAreRegularFilesOfTheirOwnFolder) {
    std::ofstream(home() + "/Help/Movies/Intro.mov") << "movie";
    fs::create_directories(home() + "/Help/Movies/Folder.mov");
    // The link may be made before its target, which the next line writes. When the cases run it
    // leads to a regular file, so "Link.mov" is refused for being a link and not for leading
    // nowhere.
    fs::create_symlink(home() + "/Help/secret", home() + "/Help/Movies/Link.mov");
    std::ofstream(home() + "/Help/secret") << "x";
    const struct {
        const char* name;
        bool usable;
    } cases[] = {{"Intro.mov", true}, {"Folder.mov", false}, {"Link.mov", false}, {"..", false},
                 {"::Help", false},   {"", false},           {"Missing.mov", false}};
    for (const auto& c : cases) {
        FSSpec movie{};
        EXPECT_EQ(hmhelp::HelpFileInFolder(Str255(c.name), 0, movies, movie), c.usable) << c.name;
    }
}

TEST_F(HelpFile, AVersionOneFileHasNoMovieAndAMissingSetNoPages) {
    // Version 0 makes write() use the older records and leave out the version resource. Page 9 has
    // neither text nor link, so those resources are missing from the file and must read as empty,
    // without making the page or the set fail.
    const FSSpec file = write(0, {set(5, 110, "Ignored.mov")}, 110, {{9, "Only", "", "", 0}});
    const hmhelp::HelpSet help = hmhelp::LoadHelpSet(file, 5);
    ASSERT_TRUE(help.found);
    EXPECT_EQ(help.movie.size(), 0);
    ASSERT_EQ(help.pages.size(), 1u);
    EXPECT_EQ(help.pages[0].title.utf8(), "Only");
    EXPECT_EQ(help.pages[0].text, "");
    EXPECT_EQ(help.pages[0].link.size(), 0);
    EXPECT_FALSE(hmhelp::LoadHelpSet(file, 6).found);
}

// The viewer built from a text source: folding a page by its triangle
// lengthens the list and the scroll range; a set not in the file shows none.
TEST_F(HelpFile, TheViewerFoldsPagesAndScrolls) {
    FSSpec spec{};
    // The file isn't there yet, so the result is not checked: FSMakeFSSpec answers fnfErr but
    // still fills in the spec, which is what BuildHelpFile needs to create it.
    FSMakeFSSpec(0, folder, Str255("Dodazer Ozeruroda"), &spec);
    // The word "open" makes page 2001 start unfolded, which sets bit 0 of its flags; page 2002
    // lacks it and starts folded. Forty lines are enough to overfill the viewer, so there is a
    // range to scroll.
    std::string source = "set 200 Employees\npage 2001 open Employees\n";
    for (int k = 0; k < 40; ++k) source += "| Line " + std::to_string(k) + " of the employees' help.\n";
    source += "link 0;https://www.zeruvu.example/\npage 2002 Adding an employee\n";
    for (int k = 0; k < 30; ++k) source += "| Step " + std::to_string(k) + ".\n";
    std::string why;
    ASSERT_TRUE(hmhelp::BuildHelpFile(source, spec, &why)) << why;
    // Both bad sources are built onto the same spec as the good one. The viewer below still finds
    // the two pages of set 200, so a refused source must leave the earlier file in place. The
    // second one shows that page ids must be unique over the whole file, not just within a set.
    EXPECT_FALSE(hmhelp::BuildHelpFile("page 1 x\n", spec, &why));
    EXPECT_EQ(why, "line 1: \"page\" before the first set");
    EXPECT_FALSE(hmhelp::BuildHelpFile("set 1 a\npage 5 x\nset 2 b\npage 5 y\n", spec, &why));
    EXPECT_EQ(why, "line 4: page 5 is there twice");

    HMRuntimeDataHndl viewer = HMHELPMANAGER_HMINITIALIZE(spec, nullptr, 1, false, true, true);
    HMHELPMANAGER_HMSETHELPPAGE(viewer, 200);
    ASSERT_NE(viewer, nullptr);
    // v refers into the block of the handle, so it follows later changes of page and fold, but
    // must not be used once the viewer is shut down.
    HMRuntimeDataRec& v = **viewer;
    EXPECT_TRUE(IsWindowVisible(v.dialog));
    ASSERT_EQ(v.set.pages.size(), 2u);
    EXPECT_EQ(v.set.pages[0].flags & 1, 1);
    // 255 is the hilite value of an inactive control.
    EXPECT_EQ(GetControlHilite(v.videoButton), 255);  // no movie
    const SmallInt before = GetControlMaximum(v.scrollBar);
    EXPECT_GT(before, 0);
    EXPECT_EQ(platform::WriteScreenPNG(testsupport::ScreensFolder("help") + "/quick-help-viewer.png"), noErr);

    // Scrolled to the end, a click on the second page's triangle unfolds it.
    SetControlValue(v.scrollBar, before);
    // Asked for after the scroll bar is set, since the click has to land where the second page
    // stands then.
    const std::vector<hmhelp::PageBox> boxes = hmhelp::LayoutPages(v, false);
    Point at{SmallInt(boxes[1].rect.top + 5), SmallInt(boxes[1].rect.left + 5)};
    // LocalToGlobal converts from the current port, so the viewer's window must be made the port
    // first; an event's where is in global coordinates.
    SetPortWindowPort(v.dialog);
    LocalToGlobal(&at);
    EventRecord click{};
    click.what = mouseDown;
    click.where = at;
    EXPECT_TRUE(HMHELPMANAGER_HMPROCESSEVENT(click, viewer));
    EXPECT_EQ(v.set.pages[1].flags & 1, 1);
    EXPECT_GT(GetControlMaximum(v.scrollBar), before);

    // An unknown set must also clear what the previous one left: both its pages and its scroll
    // range.
    HMHELPMANAGER_HMSETHELPPAGE(viewer, 999);
    EXPECT_TRUE(v.set.pages.empty());
    EXPECT_EQ(GetControlMaximum(v.scrollBar), 0);
    HMHELPMANAGER_HMSHUTDOWN(viewer);
    // The shutdown sets the caller's variable to nullptr, so viewer can't be used again by
    // mistake.
    EXPECT_EQ(viewer, nullptr);
}

// The viewer opens 20 pixels right of its window; beside a window as wide as
// the screen it is kept whole on the screen instead, along its right edge.
TEST_F(HelpFile, TheViewerOpensBesideItsWindowAndInsideTheScreen) {
    FSSpec spec{};
    FSMakeFSSpec(0, folder, Str255("Dodazer Ozeruroda"), &spec);
    ASSERT_TRUE(hmhelp::BuildHelpFile("set 200 Employees\npage 2001 open Employees\n| The list.\n", spec, nullptr));
    // A Rect is top, left, bottom, right. The first window ends at 300, and 300 + 20 = 320. The
    // second ends at 1000, where 1020 would run off the screen; the expected left is 1024 - 4 -
    // 192 = 828, so there the viewer lies over part of its window.
    const struct {
        Rect parent;
        SmallInt left;  // the viewer's content, global
    } cases[] = {
        {{60, 10, 400, 300}, 320},
        {{60, 10, 700, 1000}, 1024 - 4 - 192},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parent.right);
        WindowPtr parent = NewCWindow(nullptr, &c.parent, Str255("Main"), true, documentProc, kFirstWindowOfClass,
                                      false, 0);
        HMRuntimeDataHndl viewer = HMHELPMANAGER_HMINITIALIZE(spec, parent, 1, true, false, false);
        ASSERT_NE(viewer, nullptr);
        Rect content{}, frame{};
        // The place is compared by the content, but the screen's edge by the structure region,
        // which takes in the window's border and title bar.
        GetWindowBounds((**viewer).dialog, kWindowContentRgn, &content);
        GetWindowBounds((**viewer).dialog, kWindowStructureRgn, &frame);
        EXPECT_EQ(content.left, c.left);
        EXPECT_EQ(content.top, c.parent.top);
        EXPECT_LE(frame.right, platform::kScreenWidth);
        if (c.parent.right > 900) {
            EXPECT_EQ(platform::WriteScreenPNG(testsupport::ScreensFolder("help") + "/quick-help-beside-wide-window.png"),
                      noErr);
        }
        // The viewer was opened for parent, so it goes first, while that window still exists.
        HMHELPMANAGER_HMSHUTDOWN(viewer);
        DisposeWindow(parent);
    }
}

// Where the place beside its window would cover part of the window, the
// viewer goes where it covers none of it: left of a window at the screen's
// right, under a wide window that leaves room below (shorter, to fit).
TEST_F(HelpFile, TheViewerCoversNoneOfItsWindow) {
    FSSpec spec{};
    FSMakeFSSpec(0, folder, Str255("Dodazer Ozeruroda"), &spec);
    ASSERT_TRUE(hmhelp::BuildHelpFile("set 200 Employees\npage 2001 open Employees\n| The list.\n", spec, nullptr));
    // The first window leaves 14 pixels at its right on a screen 1024 wide, but 400 at its left.
    // The second leaves 4 at its left and 105 at its right, so the room is below its bottom at
    // 615, and the viewer must give up height.
    const struct {
        const char* what;
        Rect parent;
        bool shorter;
    } cases[] = {
        {"at the screen's right", {80, 400, 500, 1010}, false},
        {"as wide as the Employees tab", {80, 4, 615, 919}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WindowPtr parent = NewCWindow(nullptr, &c.parent, Str255("Main"), true, documentProc, kFirstWindowOfClass,
                                      false, 0);
        HMRuntimeDataHndl viewer = HMHELPMANAGER_HMINITIALIZE(spec, parent, 1, true, false, false);
        ASSERT_NE(viewer, nullptr);
        Rect frame{}, parentFrame{}, common{};
        GetWindowBounds((**viewer).dialog, kWindowStructureRgn, &frame);
        GetWindowBounds(parent, kWindowStructureRgn, &parentFrame);
        // SectRect returns false when the two frames share no area; frames that merely touch along
        // an edge pass. It needs common for its result, which is not used here.
        EXPECT_FALSE(SectRect(&frame, &parentFrame, &common));
        EXPECT_GE(frame.left, 0);
        EXPECT_LE(frame.right, platform::kScreenWidth);
        EXPECT_LE(frame.bottom, platform::kScreenHeight);
        // Checked both ways: the viewer must be below 416 high under the wide window, and must not
        // be shortened below that beside the other.
        EXPECT_EQ(frame.bottom - frame.top < 416, c.shorter);
        // The scroll bar ends inside the (shorter) viewer.
        Rect port{}, bar{};
        GetWindowPortBounds((**viewer).dialog, &port);
        GetControlBounds((**viewer).scrollBar, &bar);
        // The bar has to shrink along with the window; one kept at its full length would run past
        // the lower edge.
        EXPECT_LE(bar.bottom, port.bottom - 10);
        if (c.shorter) {
            EXPECT_EQ(platform::WriteScreenPNG(testsupport::ScreensFolder("help") + "/quick-help-under-wide-window.png"),
                      noErr);
        }
        HMHELPMANAGER_HMSHUTDOWN(viewer);
        DisposeWindow(parent);
    }
}

// The program's own help file, as the starting data installs it, has pages
// with text for every help set the program asks for.
TEST_F(HelpFile, TheProgramsHelpFileHasEveryPageTheProgramAsksFor) {
    // Unpacking comes first, as the folder looked up next is part of the starting data. Unlike the
    // other tests, this one reads a help file it did not make.
    ASSERT_EQ(platform::zip::Unpack(PAYROLL_STARTING_DATA, home()), noErr);
    const LongInt defaults = platform::DirIDOfPath(home() + "/Starting Data/Defaults ƒ");
    FSSpec spec{};
    ASSERT_EQ(FSMakeFSSpec(0, defaults, Str255("Dodazer Ozeruroda"), &spec), noErr);
    // The list is kept by hand: a set id that the program newly asks for is tested once it is
    // added here.
    const SmallInt asked[] = {// the main window's tabs and the toolbar's overview
                              60, 19, 100, 200, 225, 230, 300, 400, 500, 600, 810, 830, 850, 855, 860, 871,
                              // dialogs and windows
                              13, 14, 17, 18, 22, 23, 24, 25, 26, 27, 28, 29, 30, 32, 34, 510,
                              // the payroll wizard's stages
                              401, 402, 403, 404, 405,
                              // the set-up wizard's panes
                              700, 705, 712, 713, 714, 720, 722, 755,
                              // the preferences pages
                              900, 910, 920, 930, 940, 950, 960};
    for (SmallInt id : asked) {
        SCOPED_TRACE(id);
        const hmhelp::HelpSet set = hmhelp::LoadHelpSet(spec, id);
        ASSERT_TRUE(set.found);
        // Stops the test on an empty set, as the next line reads the first page. Text is asked of
        // that first page, not of the later ones.
        ASSERT_FALSE(set.pages.empty());
        EXPECT_FALSE(set.pages[0].text.empty());
    }
}

// The Manual button opens the manual of the documentation folder through the
// platform's opener; without the manual it tells where to get it.
TEST_F(HelpFile, TheManualOpensFromTheDocumentationFolderOrIsToldMissing) {
    FSSpec spec{};
    FSMakeFSSpec(0, folder, Str255("Dodazer Ozeruroda"), &spec);
    ASSERT_TRUE(hmhelp::BuildHelpFile("set 5 Topic\npage 51 Page\n| Text.\n", spec, nullptr));
    ASSERT_GT(platform::OpenApplicationResFile(PAYROLL_RESOURCE_FILE), 0);
    // The Movies folder stands in as the documentation folder: the manual is written there further
    // down, and the button then finds it.
    HMHELPMANAGER_HMINITHELPMANAGER(-1, movies, 0);
    HMRuntimeDataHndl viewer = HMHELPMANAGER_HMINITIALIZE(spec, nullptr, 1, false, true, true);
    // Loads the set but leaves the window hidden, whereas HMSETHELPPAGE in the folding test brings
    // it up.
    HMHELPMANAGER_HMSETHELPPAGENOAUTOSHOW(viewer, 5);
    EXPECT_FALSE(IsWindowVisible((**viewer).dialog));

    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    // Scripted before the click, because the alert is answered while the call below is still
    // running.
    user.waitAlert().alertButton(1);
    HMHELPMANAGER_HMPROCESSMANUALCLICK(viewer);
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_EQ(user.lastAlert()->texts.front(),
              "File \"Zeruvu Varezev Manual.pdf\" is missing.  You can download it from our web site at "
              "https://www.zeruvu.example/");
    EXPECT_TRUE(platform::Launches().empty());

    // A file of the right name is enough; the opener is never really run, so the content doesn't
    // matter. No alert is scripted for the second click, as none should come.
    std::ofstream(home() + "/Help/Movies/Zeruvu Varezev Manual.pdf") << "%PDF";
    HMHELPMANAGER_HMPROCESSMANUALCLICK(viewer);
    ASSERT_EQ(platform::Launches().size(), 1u);
    EXPECT_NE(platform::Launches()[0].argv.back().find("Zeruvu Varezev Manual.pdf"), std::string::npos);
    EXPECT_TRUE(user.finished());
    HMHELPMANAGER_HMSHUTDOWN(viewer);
    // The folder given to the help manager outlives the viewer, so it is set back to zeros for the
    // tests that follow.
    HMHELPMANAGER_HMINITHELPMANAGER(0, 0, 0);
}

}  // namespace
