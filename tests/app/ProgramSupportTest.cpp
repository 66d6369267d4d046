// The main program's support routines: the platform check, the version
// strings, the menu bar and its check marks, the update offer, the one-event
// main loop with the File menu's Quit, and the disposal at the end of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/MainMenus.h"
#include "app/ProgramSupport.h"
#include "company/DiskUtils.h"
#include "platform/AppleEvents.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Fonts.h"
#include "platform/Gestalt.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Processes.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "platform/TextEdit.h"
#include "storage/CarbonSupport.h"
#include "tests/support/ScratchHome.h"

namespace {

// These tests call the program's support routines directly on the emulated platform, then read the
// outcome back from the shared globals, the menus, the list of shown alerts or the sent Apple
// events. The fixture supplies a scratch home, a defaults folder reached through
// GLOBALVARIABLES_ALTVREFS[0] and a zeroed defaults block. Dialogs and alerts run inside the
// routine under test, so the user's answers are scripted before the call. The alert list keeps
// growing within a test, so tables of cases compare it with its size before the call. The counter
// here stands in for the end of the process, so a test can go on after it.
int gEndRuns = 0;
void CountEndRun() { ++gEndRuns; }

class ProgramSupport : public ScratchHome {
protected:
    // Directory ID of the "Defaults" folder that SetUp creates; tests put their resource and
    // temporary files in it.
    LongInt folder = 0;

    // The base class comes first, because the folders made below belong in the scratch home. The
    // ASSERTs stop the set-up before a bad directory ID reaches the globals.
    void SetUp() override {
        ScratchHome::SetUp();
        gEndRuns = 0;
        initutils::SetEndRunHandlerForTesting(&CountEndRun);
        SmallInt vRef = 0;
        LongInt prefs = 0;
        ASSERT_EQ(FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &vRef, &prefs), noErr);
        ASSERT_EQ(DirCreate(0, prefs, Str255("Defaults"), &folder), noErr);
        // The slot holds a directory ID, not a volume number. The disposal test relies on it: the
        // temporary file it puts in this folder is the one DEEPSIXHANDLES deletes.
        GLOBALVARIABLES_ALTVREFS[0] = folder;
        // Cleared memory gives every test empty file names and no preference flags; a test fills
        // in only the fields it needs.
        GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(sizeof(DefaultBlock));
    }
    void TearDown() override {
        // The disposal tests leave this global null, so the check keeps the handle from being
        // disposed of twice. It is nulled afterwards so that no later test sees a dangling handle.
        if (GLOBALVARIABLES_THEDEFAULTS) DisposeHandle(GLOBALVARIABLES_THEDEFAULTS);
        GLOBALVARIABLES_THEDEFAULTS = nullptr;
        ScratchHome::TearDown();
    }
    static platform::ScriptedUser& user() { return platform::ScriptedUser::Get(); }
    static std::string text(MenuRef m, SmallInt item) {
        Str255 s;
        GetMenuItemText(m, item, s);
        return s.utf8();
    }
    // Only the check mark counts; an item with no mark or another mark reads as unchecked.
    static bool checked(MenuRef m, SmallInt item) {
        SmallInt mark = 0;
        GetItemMark(m, item, &mark);
        return mark == checkMark;
    }
    // Replaces the whole contents of a menu. Item 1 is deleted repeatedly because the items below
    // move up after each deletion. AppendMenuItemText takes the text literally, where AppendMenu
    // would read some characters as commands.
    static void fill(MenuRef m, const std::vector<std::string>& items) {
        while (CountMenuItems(m) > 0) DeleteMenuItem(m, 1);
        for (const std::string& s : items) AppendMenuItemText(m, Str255(s));
    }
    // Steps of the main loop until the script is used up.
    static void runMainLoop() {
        // The bound of 50 steps turns a script that the loop never uses up into a failed assertion
        // instead of a hang.
        for (int step = 0; step < 50 && !user().finished(); ++step) MAINLOOPS_NEWMAIN();
        ASSERT_TRUE(user().finished());
    }
};

// ---- The platform check ---------------------------------------------------------

TEST_F(ProgramSupport, OldOrUnknownPlatformLibraryEndsTheRunAfterItsMessage) {
    // One answer of the library version query: known tells whether the query succeeds at all, ends
    // whether the run must stop.
    struct Case {
        const char* name;
        bool known;
        LongInt version;
        bool ends;
    };
    // The version is coded with one hexadecimal digit per part, so 0x0130 is 1.3.0, the limit
    // named in the message. 0x012F is the value just below it and pins the comparison at "lower
    // than", not "lower or equal".
    const Case cases[] = {
        {"platform's own", true, 0x0160, false},
        {"lowest accepted", true, 0x0130, false},
        {"too old", true, 0x012F, true},
        {"query fails", false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the platform's own answers, so a version set or removed by one case does not
        // carry over to the next.
        platform::ResetGestaltForTesting();
        if (c.known)
            platform::SetGestaltForTesting(gestaltCarbonVersion, c.version);
        else
            platform::RemoveGestaltForTesting(gestaltCarbonVersion);
        gEndRuns = 0;
        const std::size_t alertsBefore = platform::ShownAlerts().size();
        // The button is scripted only where an alert is due, as an accepted version must show
        // none.
        if (c.ends) user().alertButton(1);

        CHECKCARBONLIB();

        // The handler only counts, so CHECKCARBONLIB returns here even when it ended the run.
        EXPECT_EQ(gEndRuns, c.ends ? 1 : 0);
        ASSERT_EQ(platform::ShownAlerts().size(), alertsBefore + (c.ends ? 1 : 0));
        if (c.ends) {
            const platform::ShownAlert& alert = platform::ShownAlerts().back();
            EXPECT_EQ(alert.alertID, 1045);
            EXPECT_EQ(alert.kind, kAlertStopAlert);
            ASSERT_FALSE(alert.texts.empty());
            EXPECT_EQ(alert.texts.back(),
                      "Sorry, but this program requires CarbonLib 1.3 or higher.  Please install it before running "
                      "this program.");
        }
    }
}

// ---- The version strings --------------------------------------------------------

TEST_F(ProgramSupport, VersionStringsComeFromTheResourcesCutToTenOr999WhenMissing) {
    // First the strings from the program's own resource file, both short enough to stay uncut.
    GRABVERSIONINFO();
    EXPECT_EQ(GLOBALVARIABLES_G_PSERIES.utf8(), "17.0");
    EXPECT_EQ(GLOBALVARIABLES_G_PBUILD.utf8(), "1");

    // A file above the program's own resources with a longer series text.
    const Str255 name("Versions");
    HCreateResFile(0, folder, name);
    const SmallInt ref = HOpenResFile(0, folder, name, fsRdWrPerm);
    // Opening a resource file makes it the current one: AddResource below writes to it, and
    // resource searches begin there before going on to the program's file.
    ASSERT_GT(ref, 0);
    // A Pascal string: the length byte 0x13 is 19, the number of characters in "Series 17.5
    // Preview", so the resource is 20 bytes long.
    const std::string series = "\x13" "Series 17.5 Preview";
    Handle h = NewHandle(Size(series.size()));
    BlockMoveData(series.data(), *h, Size(series.size()));
    // After this the handle belongs to the resource file and is released when the file closes, so
    // the test must not dispose of it.
    AddResource(h, FourCC("DivA"), 128, Str255());
    GRABVERSIONINFO();
    // Ten characters remain of the nineteen: "Series" is 6, the space 1 and "17." 3.
    EXPECT_EQ(GLOBALVARIABLES_G_PSERIES.utf8(), "Series 17.");
    // The added file has no build string, so the search falls through to the program's own
    // resource.
    EXPECT_EQ(GLOBALVARIABLES_G_PBUILD.utf8(), "1");
    CloseResFile(ref);

    // No resources at all.
    platform::ResetResourcesForTesting();
    GRABVERSIONINFO();
    EXPECT_EQ(GLOBALVARIABLES_G_PSERIES.utf8(), "999");
    EXPECT_EQ(GLOBALVARIABLES_G_PBUILD.utf8(), "999");
}

// ---- The menu bar -----------------------------------------------------------------

TEST_F(ProgramSupport, MenuBarHoldsAppleFileAndEditWithTheTabMenusAndSubmenusKept) {
    MAINMENUS_NEWMSETUP();

    std::vector<SmallInt> bar;
    for (MenuRef m : platform::MenuBarMenus()) bar.push_back(GetMenuID(m));
    EXPECT_EQ(bar, (std::vector<SmallInt>{15000, 15001, 15002}));
    // Expected menu ID for each slot of GLOBALVARIABLES_NEWP7MENUS; the 0 at index 10 stands for a
    // slot that must stay null. Other code picks menus by these indexes, as the tests below do
    // with 5 to 9.
    const SmallInt expected[] = {15000, 15001, 15002, 15003, 15004, 15005, 15006, 68, 79, 73, 0, 15007, 15008, 15009, 13501};
    for (int k = 0; k < 15; ++k) {
        SCOPED_TRACE(k);
        MenuRef m = GLOBALVARIABLES_NEWP7MENUS[k];
        EXPECT_EQ(m ? GetMenuID(m) : 0, expected[k]);
    }
    ASSERT_NE(GLOBALVARIABLES_P7MENUS[19], nullptr);
    EXPECT_EQ(GetMenuID(GLOBALVARIABLES_P7MENUS[19]), 13500);
    std::vector<SmallInt> submenus;
    for (MenuRef m : platform::SubmenuList()) submenus.push_back(GetMenuID(m));
    // Only membership is checked, so neither the order of the submenus nor further entries matter.
    for (SmallInt id : {68, 79, 73, 13500, 13501, 83, 84})
        EXPECT_NE(std::find(submenus.begin(), submenus.end(), id), submenus.end()) << id;
    EXPECT_EQ(GetMenuID(MAINMENUS_G_USERMANUALMENU), 83);
    EXPECT_EQ(GetMenuID(MAINMENUS_G_USERMANUALMENU2), 84);

    // The File menu keeps its Quit; the items the handlers do not number go.
    MenuRef file = GLOBALVARIABLES_NEWP7MENUS[1];
    // The count is asserted before the text: with exactly 20 items, Quit at 20 is also the last
    // one.
    ASSERT_EQ(CountMenuItems(file), 20);
    EXPECT_EQ(text(file, 20), "Quit");
    EXPECT_EQ(CountMenuItems(GLOBALVARIABLES_NEWP7MENUS[4]), 11);
    EXPECT_EQ(text(GLOBALVARIABLES_NEWP7MENUS[4], 11), "Employee Evaluations…");
    EXPECT_EQ(CountMenuItems(GLOBALVARIABLES_NEWP7MENUS[11]), 11);
    EXPECT_EQ(text(GLOBALVARIABLES_NEWP7MENUS[11], 11), "Process All Employees…");
    EXPECT_EQ(text(GLOBALVARIABLES_NEWP7MENUS[12], 9), "Send Reports to Accountant…");
    MenuRef fonts = GLOBALVARIABLES_NEWP7MENUS[5];
    // The font menu has one item per platform font, so its length follows the font list and is not
    // a fixed number.
    ASSERT_EQ(std::size_t(CountMenuItems(fonts)), platform::FontNames().size());
    EXPECT_EQ(text(fonts, 1), platform::FontNames().front());
}

// Each list holds a decoy. "Café Lune" at company item 1 and "Main" at register item 1 match the
// chosen names but sit among the commands, so only "CAFE LUNE" at 6 and "MAIN" at 8 may be marked.
TEST_F(ProgramSupport, ListMenusMarkOnlyTheNamedFilesIgnoringCaseAndDiacritics) {
    MAINMENUS_NEWMSETUP();
    MenuRef companies = GLOBALVARIABLES_NEWP7MENUS[7];
    MenuRef forms = GLOBALVARIABLES_NEWP7MENUS[8];
    MenuRef registers = GLOBALVARIABLES_NEWP7MENUS[9];
    // The first items of the company and register menus are commands, never marked.
    fill(companies, {"Café Lune", "b", "c", "d", "Acme", "CAFE LUNE", "Zed"});
    fill(forms, {"Laser Check", "NO FILE"});
    fill(registers, {"Main", "b", "c", "d", "e", "f", "Payroll", "MAIN"});
    // CHECKOFFMENUS must clear this old mark as well as set the new one; the expected marks have
    // item 7 unchecked.
    CheckMenuItem(companies, 7, true);  // the company of an earlier choice
    // The chosen names are stored in another case than the menu items, and "café lune" also
    // differs from "CAFE LUNE" by its accent.
    DefaultBlock& d = TheDefaults();
    d.fileNames[kFileCompany] = PStr<33>("café lune");
    d.fileNames[kFileCheckForm] = PStr<33>("no file");
    d.fileNames[kFileRegister] = PStr<33>("main");

    CHECKOFFMENUS();

    // The vector counts from 0 and menu items from 1, hence the i - 1 in the loop.
    const std::vector<bool> companyMarks = {false, false, false, false, false, true, false};
    for (SmallInt i = 1; i <= 7; ++i) EXPECT_EQ(checked(companies, i), companyMarks[i - 1]) << "company item " << i;
    EXPECT_FALSE(checked(forms, 1));
    EXPECT_TRUE(checked(forms, 2));
    const std::vector<bool> registerMarks = {false, false, false, false, false, false, false, true};
    for (SmallInt i = 1; i <= 8; ++i) EXPECT_EQ(checked(registers, i), registerMarks[i - 1]) << "register item " << i;
}

// Sizes with an item of their own mark it and leave item 7 plain. Sizes without one mark item 7
// and show the number there: 11 gives "Other… [11]".
TEST_F(ProgramSupport, SizeMenuChecksTheReportFontSizeAndNamesOtherSizes) {
    struct Case {
        SmallInt size;
        SmallInt checkedItem;
        const char* item7;
    };
    const Case cases[] = {
        {7, 1, "Other…"}, {9, 2, "Other…"}, {14, 5, "Other…"}, {11, 7, "Other… [11]"}, {36, 7, "Other… [36]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // The menus are built afresh for each case, so a mark or a bracketed size from the case
        // before cannot remain.
        platform::ResetMenusForTesting();
        MAINMENUS_NEWMSETUP();
        DefaultBlock& d = TheDefaults();
        // Stored in lower case on purpose: the loop over the font menu expects the item "Times" to
        // be the one marked.
        d.reportFontName = PStr<32>("times");
        d.reportFontSize = c.size;
        d.fileNames[kFileCheckForm] = PStr<33>("Laser");
        MenuRef forms = GLOBALVARIABLES_NEWP7MENUS[8];
        fill(forms, {"Laser", "Other Form"});
        // Unlike CHECKOFFMENUS, SETUPFONTSIZE does not clear old marks in the forms menu, so items
        // 1 and 2 both end up checked.
        CheckMenuItem(forms, 2, true);  // marks are only added here

        SETUPFONTSIZE();

        MenuRef sizes = GLOBALVARIABLES_NEWP7MENUS[6];
        for (SmallInt i = 1; i <= 7; ++i) EXPECT_EQ(checked(sizes, i), i == c.checkedItem) << "size item " << i;
        EXPECT_EQ(text(sizes, 7), c.item7);
        MenuRef fonts = GLOBALVARIABLES_NEWP7MENUS[5];
        for (SmallInt i = 1; i <= CountMenuItems(fonts); ++i) EXPECT_EQ(checked(fonts, i), text(fonts, i) == "Times");
        EXPECT_TRUE(checked(forms, 1));
        EXPECT_TRUE(checked(forms, 2));
        // The report font draws every size as a real size: all sizes are outlined.
        SmallInt style = 0;
        // Item 3 serves as the sample; 8 is QuickDraw's outline style bit.
        GetItemStyle(sizes, 3, &style);
        EXPECT_EQ(style, 8);
    }
}

// ---- The update offer -------------------------------------------------------------

TEST_F(ProgramSupport, UpdateOfferDeclinedWithDontAskStopsTheOfferAndSaysWhereToTurnItOn) {
    // The number of clicks decides the state of the box, and endItem is the button that closes the
    // dialog: 1 checks for updates, 2 declines.
    struct Case {
        const char* name;
        int checkboxClicks;
        DialogItemIndex endItem;
        bool stopsOffer;
    };
    const Case cases[] = {
        {"don't ask, not now", 1, 2, true},
        {"box clicked twice, check", 2, 1, false},
        {"box clicked three times, check", 3, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the flag that the previous case may have set, so each case starts with the offer
        // still on.
        TheDefaults().prefFlags2 = 0;
        const std::size_t alertsBefore = platform::ShownAlerts().size();
        user().waitDialog(kUpdateOfferDialog);
        // Item 3 is the "don't ask" box and starts unticked. Each click toggles it, so one or
        // three clicks leave it ticked and two leave it clear.
        for (int k = 0; k < c.checkboxClicks; ++k) user().clickItem(3);
        user().clickItem(c.endItem);
        // The script follows the order of the alerts: the note about turning updates on again
        // comes before the message about the missing updater.
        if (c.stopsOffer) user().alertButton(1);
        // Checking starts the updater, which is not installed here: that is told.
        const bool check = c.endItem == 1;
        if (check) user().alertButton(1);

        CHECKFORAUTOUPDATE();

        EXPECT_TRUE(user().finished());
        EXPECT_EQ(CARBONSUPPORT_BTST(TheDefaults().prefFlags2, pf2NoUpdateCheck), c.stopsOffer);
        // With three clicks and then the check, both alerts appear and the list grows by two; the
        // other two cases add one each.
        ASSERT_EQ(platform::ShownAlerts().size(), alertsBefore + (c.stopsOffer ? 1 : 0) + (check ? 1 : 0));
        if (check) {
            EXPECT_EQ(platform::ShownAlerts().back().texts.back(),
                      "Sorry, but the application \"Zeruvu Updater\" must be in the same folder as payroll to run "
                      "updates.");
        }
        if (c.stopsOffer) {
            // The entry at the old size is the first alert of this call, which is the note even
            // when the updater's message follows it.
            const platform::ShownAlert& alert = platform::ShownAlerts()[alertsBefore];
            EXPECT_EQ(alert.kind, kAlertNoteAlert);
            EXPECT_EQ(alert.texts.back(),
                      "Automatic updates may be turned on in \"Program Preferences\" and you may check for them "
                      "manually with the command in the Internet Menu.");
        }
        // An ID of 0 means that no dialog is left in front, so the offer was closed on either
        // button.
        EXPECT_EQ(user().frontDialogID(), 0);
    }
}

// ---- The main loop and Quit -----------------------------------------------------------

TEST_F(ProgramSupport, QuitFromTheFileMenuSetsTheQuitFlagUnlessQueuedChecksKeepTheProgramRunning) {
    // alertButton is used only when checks are queued; the 0 in the first two cases is never
    // scripted.
    struct Case {
        const char* name;
        bool byKey;
        bool checksInQueue;
        DialogItemIndex alertButton;
        bool quits;
    };
    const Case cases[] = {
        {"menu", false, false, 0, true},
        {"command key", true, false, 0, true},
        {"queued checks, quit anyway", false, true, 1, true},
        {"queued checks, cancel", false, true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ResetMenusForTesting();
        MAINMENUS_NEWMSETUP();
        // An earlier case may have left the flag true, so it is cleared to show that this case's
        // Quit sets it.
        GLOBALVARIABLES_DONEFLAG = false;
        GLOBALVARIABLES_STUFFINQUEUE = c.checksInQueue;
        const std::size_t alertsBefore = platform::ShownAlerts().size();
        // The command key and the menu choice must arrive at the same Quit handling.
        if (c.byKey)
            user().key("cmd-q");
        else
            user().menu(kFileMenu, kQuitItem);
        if (c.checksInQueue) user().alertButton(c.alertButton);

        runMainLoop();

        EXPECT_EQ(GLOBALVARIABLES_DONEFLAG, c.quits);
        // No menu title may stay highlighted once the command is done, whether or not the program
        // quits.
        EXPECT_EQ(platform::HilitedMenu(), 0);
        ASSERT_EQ(platform::ShownAlerts().size(), alertsBefore + (c.checksInQueue ? 1 : 0));
        if (c.checksInQueue) {
            EXPECT_EQ(platform::ShownAlerts().back().alertID, kChecksInQueueAlert);
            EXPECT_EQ(platform::ShownAlerts().back().kind, kAlertStopAlert);
        }
    }
}

// First the window's update event is handled by the loop, then commands other than Quit and an
// idle pause pass through it without ending the run.
TEST_F(ProgramSupport, OtherEventsLeaveTheQuitFlagAloneAndUpdatesAreTakenCareOf) {
    MAINMENUS_NEWMSETUP();
    // A window waiting to be drawn: its activation, then its update, one event a step.
    DialogPtr window = GetNewDialog(30000, nullptr, reinterpret_cast<WindowPtr>(-1));
    ASSERT_NE(window, nullptr);
    EventRecord event{};
    // EventAvail looks at the event without removing it, so the update is still there for the main
    // loop to take.
    ASSERT_TRUE(EventAvail(updateMask, &event));
    // Activation and update need two steps; the third leaves one to spare. The check after the
    // loop fails if the update was fetched but the window never validated, since the event would
    // then come back.
    for (int step = 0; step < 3; ++step) MAINLOOPS_NEWMAIN();
    EXPECT_FALSE(EventAvail(updateMask, &event));

    user().menu(kFileMenu, 3).menu(kEditMenu, 4).pause(30);
    runMainLoop();
    EXPECT_FALSE(GLOBALVARIABLES_DONEFLAG);
    EXPECT_EQ(platform::HilitedMenu(), 0);
    DisposeDialog(window);
}

// ---- The end of the run -----------------------------------------------------------------

TEST_F(ProgramSupport, DisposalAtTheEndDeletesTheFormsTempFileAndClearsEverySharedHandle) {
    // The name, creator and folder match what the disposal looks for; without the file the first
    // call could not report noErr.
    const Str255 temp("RFTemp");
    ASSERT_EQ(HCreate(0, folder, temp, FourCC("RFrt"), FourCC("TEXT")), noErr);

    // The loaded employee, the company's records and the company window's data.
    auto node = reinterpret_cast<RecInMemHndl>(NewHandleClear(sizeof(RecInMem)));
    GLOBALVARIABLES_FIRSTINCOME = node;
    // Plain 16-byte blocks are enough for these globals, since the test only needs handles that
    // can be disposed of and nulled.
    for (Handle* h : {&GLOBALVARIABLES_EMPLOYEEVACATION, &GLOBALVARIABLES_CURRENTVACATION, &DISKUTILS_CURRENTOT,
                      &GLOBALVARIABLES_G_VERSION10DATA, &GLOBALVARIABLES_THEACCDEFS, &GLOBALVARIABLES_EFIELDSETUP,
                      &GLOBALVARIABLES_G_VERSION10COMPINFO, &GLOBALVARIABLES_THECURRENTYTDINDEX})
        *h = NewHandleClear(16);
    GLOBALVARIABLES_THEPPATS[12] = reinterpret_cast<PixPatHandle>(NewHandleClear(16));
    // TENew ties a text record to the current port, so a port must be set before the fields are
    // made.
    GrafPtr port = platform::NewRecordingPort(Rect{0, 0, 100, 300});
    SetPort(port);
    Handle tab = NewHandleClear(sizeof(VOVudDLogRec));
    // Zeroed memory is not yet a C++ object, so the record is constructed in place inside the
    // handle's block.
    new (*tab) VOVudDLogRec();
    GLOBALVARIABLES_EZDATAHANDLE = tab;
    VOVudTextHndl previous = nullptr;
    // Builds a chain of two fields, at tops 10 and 30, each with its own text record. The first
    // hangs on firstText and the second on the first's next, so the window data has more than a
    // single field to dispose of.
    for (int i = 0; i < 2; ++i) {
        const Rect r{SmallInt(10 + 20 * i), 10, SmallInt(26 + 20 * i), 200};
        auto field = reinterpret_cast<VOVudTextHndl>(NewHandleClear(sizeof(VOVudTextRec)));
        (**field).te = TENew(&r, &r);
        if (previous)
            (**previous).next = field;
        else
            TheTabData().firstText = field;
        previous = field;
    }

    DEEPSIXHANDLES();

    // noErr here comes from deleting the temporary file, as the fnfErr of the second call shows.
    EXPECT_EQ(GLOBALVARIABLES_THEERR, noErr);
    FInfo info{};
    EXPECT_EQ(HGetFInfo(0, folder, temp, &info), fnfErr);
    EXPECT_EQ(GLOBALVARIABLES_THEDEFAULTS, nullptr);
    EXPECT_EQ(GLOBALVARIABLES_FIRSTINCOME, nullptr);
    for (Handle h : {GLOBALVARIABLES_EMPLOYEEVACATION, GLOBALVARIABLES_CURRENTVACATION, DISKUTILS_CURRENTOT,
                     GLOBALVARIABLES_G_VERSION10DATA, GLOBALVARIABLES_THEACCDEFS, GLOBALVARIABLES_EFIELDSETUP,
                     GLOBALVARIABLES_G_VERSION10COMPINFO, GLOBALVARIABLES_THECURRENTYTDINDEX, GLOBALVARIABLES_EZDATAHANDLE})
        EXPECT_EQ(h, nullptr);
    EXPECT_EQ(GLOBALVARIABLES_THEPPATS[12], nullptr);

    // A second run finds nothing to delete and nothing to dispose of.
    DEEPSIXHANDLES();
    // The file is already gone, so the deletion reports fnfErr; the nulled globals are what keep
    // the handles from being disposed of again.
    EXPECT_EQ(GLOBALVARIABLES_THEERR, fnfErr);
    // The port was made by the test and is released by it, after the text fields that were tied to
    // it.
    platform::DisposePort(port);
}

// The forms program is told to quit at the end of a run when it runs, at
// high priority, without waiting; when it does not run nothing is sent.
TEST_F(ProgramSupport, TheEndOfARunTellsARunningFormsProgramToQuit) {
    // The first call runs with no forms process and gives the baseline: nothing sent, so the
    // single event counted later must come from the second call.
    DEEPSIXHANDLES();
    EXPECT_TRUE(platform::SentAppleEvents().empty());
    // Enters a process with the forms program's signature in the process list, which is what the
    // second call finds.
    platform::AddProcessForTesting(FourCC("APPL"), FourCC("RFrt"));
    DEEPSIXHANDLES();
    ASSERT_EQ(platform::SentAppleEvents().size(), 1u);
    const platform::SentAppleEvent& quit = platform::SentAppleEvents()[0];
    EXPECT_EQ(quit.signature, FourCC("RFrt"));
    EXPECT_EQ(quit.eventClass, kCoreEventClass);
    EXPECT_EQ(quit.eventID, kAEQuitApplication);
    // With no reply asked for, the run can end even if the forms program never answers.
    EXPECT_EQ(quit.sendMode, kAENoReply);
    EXPECT_EQ(quit.priority, kAEHighPriority);
    EXPECT_EQ(quit.timeOut, kNoTimeOut);
    EXPECT_EQ(platform::QueuedAppleEventCount(), 0u) << "this program does not quit by it";
}

}  // namespace
