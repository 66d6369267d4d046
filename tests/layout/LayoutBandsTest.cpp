// The layout editor's header and footer bands (their windows, their pictures
// in the page window, removing them), its Page Setup with the print record's
// custom paper height, the crosshair of the drawing tools, and growing and
// zooming the page window, driven through the editor's own start and menus.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "layout/LayoutWriter.h"
#include "layout/SDiskUtils.h"
#include "layout/SGlobalVariables.h"
#include "layout/SUtilities.h"
#include "layout/Setup.h"
#include "layout/SetupLoops.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/FrontEnd.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Pictures.h"
#include "platform/PrintDialogs.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "tests/support/Packed.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"
#include "ui/Utilities.h"

namespace {

using platform::ScriptedUser;

// Builds a fixed text field. The band number decides where it belongs: 0 is the page body, 1 the
// header, 2 the footer.
LayoutField Text(SmallInt band, const char* text, SmallInt top = 20) {
    LayoutField f;
    f.rec.top = top;
    f.rec.left = 30;
    f.rec.kind = f.rec.group = kTemplateFixedText;
    f.rec.band = band;
    f.rec.fontName = "Helvetica";
    f.rec.fontSize = 12;
    f.rec.nameText = PStr<50>(text);
    return f;
}

// Packs a choice as the Menu Manager reports it, the menu in the high 16 bits and the item in the
// low: menu 3, item 2 gives 3 x 65536 + 2 = 196610.
long MenuResult(SmallInt menu, SmallInt item) { return (long(menu) << 16) | item; }

// Counts the drawing operations recorded for the window's port whose text matches exactly. They
// pile up until cleared, so a test that wants the count of a single redraw clears them first.
int TextsDrawn(WindowPtr window, const std::string& text) {
    int n = 0;
    for (const platform::DrawOp& op : platform::DrawOps(reinterpret_cast<GrafPtr>(GetWindowPort(window))))
        n += op.op == "Text" && op.text == text ? 1 : 0;
    return n;
}

Rect PortOf(WindowPtr window) {
    Rect r{};
    GetWindowPortBounds(window, &r);
    return r;
}

// The editor entered on a check form "Bands" (a body text, and a header and
// a footer text when asked for), with its menus, as the Utilities menu enters it.
class LayoutBands : public ScratchHome {
protected:
    // The editor's globals outlive a test, so they are reset before the folders are made. The
    // defaults file starts without a print record, which the Page Setup tests depend on.
    void SetUp() override {
        ScratchHome::SetUp();
        SGLOBALVARIABLES_RESET();
        ASSERT_EQ(DirCreate(kVolumeRefNum, fsRtDirID, Str255("CheckForms ƒ"), &GLOBALVARIABLES_ALTVREFS[4]), noErr);
        ASSERT_EQ(DirCreate(kVolumeRefNum, fsRtDirID, Str255("Preferences"), &GLOBALVARIABLES_PDVREFNUM), noErr);
        HCreateResFile(0, GLOBALVARIABLES_PDVREFNUM, Str255(kPayDefaultsName));
        ASSERT_EQ(ResError(), noErr);
    }
    // A test may have ended the editor itself, so it is closed here only while its File menu still
    // exists, and before the scratch folders go. The script and the print answerer are shared by
    // all tests and must not leak into the next.
    void TearDown() override {
        SGLOBALVARIABLES_SETUPDIRTY = false;
        if (SGLOBALVARIABLES_STHEMENU.file) SETUP_SETUPDIES();
        ScriptedUser::Get().clear();
        platform::SetPrintDialogAnswerer(nullptr);
        ScratchHome::TearDown();
    }
    // Writes the layout to disk and lets the editor open it as a file. Sizes are in hundredths of
    // an inch, so the page is 3 by 8.5 inches, or 216 by 612 pixels at 72 to the inch. Flag
    // 0x100000 shows the header from the start, and 0x300000 shows both bands.
    void enter(bool bands, LongInt flags = 0) {
        LayoutDocument doc;
        doc.page.pageHeight = 300;
        doc.page.pageWidth = 850;
        doc.page.pageFlags = flags;
        doc.page.defaultFontName = "Helvetica";
        doc.page.defaultFontSize = 12;
        doc.fields.push_back(Text(0, "Body"));
        if (bands) {
            doc.fields.push_back(Text(1, "Head"));
            doc.fields.push_back(Text(2, "Foot"));
        }
        ASSERT_EQ(WriteLayoutFile(Str255("Bands"), GLOBALVARIABLES_ALTVREFS[4], kFormLayoutType, doc), noErr);
        FSSpec spec{};
        spec.parID = GLOBALVARIABLES_ALTVREFS[4];
        spec.name = Str63("Bands");
        SETUP_SINITIALIZE(false, 0, spec);
        ASSERT_NE(SGLOBALVARIABLES_SETUPWINDOW, nullptr);
    }
    // Runs the editor's event handling until the script is used up.
    static void play() {
        EventRecord waiting{};
        for (int pass = 0; pass < 50; ++pass) {
            // Stops when the script is used up and no event is waiting; EventAvail looks at the
            // queue without taking from it. The limit of 50 passes turns a script that gets stuck
            // into a failed check instead of an endless loop.
            if (ScriptedUser::Get().finished() && !EventAvail(everyEvent, &waiting)) break;
            SETUPLOOPS_CHECKFDEVENTS();
        }
        EXPECT_TRUE(ScriptedUser::Get().finished());
    }
    // Hands the editor the result of a menu choice directly, without the script having to pull
    // down the menu. In the header and footer menus, item 1 opens the band's window, 2 removes the
    // band and 3 shows it on the page.
    static void command(SmallInt menu, SmallInt item) { SETUPLOOPS_DOSUCOMMAND(MenuResult(menu, item), EventRecord{}); }
    // Walks the linked list of the open layout's fields, which holds the fields of the body and
    // both bands together.
    static int FieldsOfBand(SmallInt band) {
        int n = 0;
        for (TemplateHndl f = SGLOBALVARIABLES_SFIRSTLOCATION; f; f = (**f).next) n += Packed((**f).rec.band) == band;
        return n;
    }
};

// ---- Band windows ------------------------------------------------------------------------------

TEST_F(LayoutBands, TheHeaderWindowEditsItsBandAndThePageShowsItsPictureAfterwards) {
    enter(false);
    const EditorMenus& menus = SGLOBALVARIABLES_STHEMENU;
    EXPECT_FALSE(IsMenuItemEnabled(menus.header, 2));
    // The ruler adds 15 pixels to the band window's height, which the check below counts on.
    SGLOBALVARIABLES_SHOWRULES = true;
    SUTILITIES_SETCONTROLVALUES();
    // The band window puts its own scroll bars into the same globals, so the page's bar is kept
    // here to see that closing the band brings it back.
    ControlHandle pageBar = SGLOBALVARIABLES_HSCROLL;
    SetControlValue(SGLOBALVARIABLES_VSCROLL, 0);
    // Something to undo, so that opening the band can be seen to discard it.
    layouteditor::RecordUndo(kUndoMove);
    command(kEditorHeaderMenu, 1);
    WindowPtr band = SGLOBALVARIABLES_HEADERWINDOW;
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(SGLOBALVARIABLES_CURLOOKMODE, LookMode::Header);
    EXPECT_EQ(SUTILITIES_GETCURWINDOW(), band);
    EXPECT_EQ(SGLOBALVARIABLES_UNDOWHAT, kUndoNothing);
    EXPECT_EQ(PortOf(band).bottom - PortOf(band).top, 72 + 15);  // one inch and the ruler
    EXPECT_NE(SGLOBALVARIABLES_HSCROLL, pageBar);
    // Item 0 stands for the whole menu: File is dimmed while a band window is open and comes back
    // when it closes.
    EXPECT_FALSE(IsMenuItemEnabled(menus.file, 0));
    EXPECT_TRUE(IsMenuItemEnabled(menus.header, 2));
    // The page rectangle now describes the band, one inch high; after closing it is the body's 216
    // pixels again.
    EXPECT_EQ(SGLOBALVARIABLES_THEPAGERECT.bottom, 72);
    // A text added now goes to the header band and is drawn in its window only.
    ScriptedUser::Get().waitDialog(5007).type("Head").clickItem(1);
    // Runs the text dialog to its end with the answers queued above. The new field takes its band
    // from the window being edited, not from an argument.
    ASSERT_TRUE(SUTILITIES_ADDTEXT());
    EXPECT_EQ(FieldsOfBand(1), 1);
    EXPECT_EQ(TextsDrawn(band, "Head"), 1);
    EXPECT_EQ(TextsDrawn(band, "Body"), 0);
    const std::string screens = testsupport::ScreensFolder("layout-editor");
    ScriptedUser::Get().screenshot(screens + "/header-window.png").clickCloseBox();
    play();
    EXPECT_EQ(SGLOBALVARIABLES_HEADERWINDOW, nullptr);
    EXPECT_EQ(SGLOBALVARIABLES_CURLOOKMODE, LookMode::Normal);
    EXPECT_EQ(SGLOBALVARIABLES_HSCROLL, pageBar);
    // The band is kept because a field was added while its window was open; closing the window
    // also makes the picture that the page shows later.
    EXPECT_TRUE(SGLOBALVARIABLES_HEADEREXISTS);
    EXPECT_NE(SGLOBALVARIABLES_HEADERPICT, nullptr);
    EXPECT_TRUE(IsMenuItemEnabled(menus.file, 0));
    EXPECT_TRUE(IsMenuItemEnabled(menus.header, 2));
    EXPECT_TRUE(IsMenuItemEnabled(menus.header, 3));
    // The footer has its own state and must not be enabled along with the header.
    EXPECT_FALSE(IsMenuItemEnabled(menus.footer, 2));
    EXPECT_EQ(SGLOBALVARIABLES_THEPAGERECT.bottom, 216);
    // Shown above the page body, the header is its picture.
    platform::ClearDrawOps(reinterpret_cast<GrafPtr>(GetWindowPort(SGLOBALVARIABLES_SETUPWINDOW)));
    command(kEditorHeaderMenu, 3);
    EXPECT_TRUE(SGLOBALVARIABLES_SHOWHEAD);
    // The operations were cleared just before, so one of each means a single redraw with the
    // header and the body both in it.
    EXPECT_EQ(TextsDrawn(SGLOBALVARIABLES_SETUPWINDOW, "Head"), 1);
    EXPECT_EQ(TextsDrawn(SGLOBALVARIABLES_SETUPWINDOW, "Body"), 1);
    ScriptedUser::Get().screenshot(screens + "/header-shown.png");
    play();
}

TEST_F(LayoutBands, TheFooterPictureLiesBelowTheBodyAndFollowsThePageHeight) {
    enter(true, 0x300000);
    EXPECT_TRUE(SGLOBALVARIABLES_SHOWHEAD && SGLOBALVARIABLES_SHOWFOOT);
    ASSERT_NE(SGLOBALVARIABLES_FOOTERPICT, nullptr);
    Rect frame{};
    QDGetPictureBounds(SGLOBALVARIABLES_FOOTERPICT, &frame);
    // The frame is in page coordinates and not its own: it begins where the body ends and is one
    // inch high.
    EXPECT_EQ(frame.top, 216);  // three inches of body
    EXPECT_EQ(frame.bottom, 216 + 72);
    EXPECT_EQ(frame.right, 612);
    // Lists what the picture itself contains, so a field of another band that strayed into it
    // would show here.
    const std::vector<platform::DrawOp> ops = platform::ListPictureOps(SGLOBALVARIABLES_FOOTERPICT);
    int feet = 0, heads = 0;
    for (const platform::DrawOp& op : ops) {
        feet += op.op == "Text" && op.text == "Foot";
        heads += op.text == "Head";
    }
    EXPECT_EQ(feet, 1);
    EXPECT_EQ(heads, 0);
    // Item 8 is the page's height. At 4 inches the body ends at 4 x 72 = 288, and the footer's top
    // must follow.
    ScriptedUser::Get().waitDialog(5015).then([] {
        utilities::SetDialogItemString(GetDialogFromWindow(ScriptedUser::Get().frontWindow()), 8, Str255("4"));
    }).clickItem(1);
    SUTILITIES_SETPAGESIZE();
    // The picture is read from the global again, since a change of height may have replaced the
    // handle.
    QDGetPictureBounds(SGLOBALVARIABLES_FOOTERPICT, &frame);
    EXPECT_EQ(frame.top, 288);
    ScriptedUser::Get().screenshot(testsupport::ScreensFolder("layout-editor") + "/bands-shown.png");
    play();
}

// The page's sides are read as every typed number is (blanks around dropped;
// no exponent, no hexadecimal, two decimals at most), more than 0 and at
// most 45 inches: a side that is not is named and selected, and the page
// keeps its size.
TEST_F(LayoutBands, APageSideThatDoesNotReadIsNamedAndKeepsTheCaret) {
    enter(false);
    const double height = SGLOBALVARIABLES_SPAGEHT, width = SGLOBALVARIABLES_SPAGEWD;
    // A general number reader would take "1e0" and "0x1p0" as 1 and "11in" as 11, all within the
    // range, so these show that the form of the text is checked as well. "45.01" lies just past
    // the upper end.
    for (const char* typed : {"1e0", "0x1p0", "1.005", "0", "-5", "45.01", "11in"}) {
        SCOPED_TRACE(typed);
        // Captured by value, because the step runs later, while the dialog is open.
        const std::string text = typed;
        ScriptedUser::Get()
            .waitDialog(5015)
            .then([text] {
                utilities::SetDialogItemString(GetDialogFromWindow(ScriptedUser::Get().frontWindow()), 8, Str255(text));
            })
            .clickItem(1)
            .alertButton(1)
            .then([] {
                // Checked between the alert and Cancel, while the dialog is still open, to see
                // that the caret is back in the height.
                EXPECT_EQ(GetDialogKeyboardFocusItem(GetDialogFromWindow(ScriptedUser::Get().frontWindow())), 8);
            })
            .clickItem(2);
        SUTILITIES_SETPAGESIZE();
        EXPECT_TRUE(ScriptedUser::Get().finished()) << ScriptedUser::Get().describeScreen();
        EXPECT_EQ(ScriptedUser::Get().lastAlert()->texts.at(0),
                  "A page must be more than 0 and at most 45 inches high and wide.  The page's height \"" + text +
                      "\" is not such a number of inches.");
        // Compared exactly, since a refused size must leave the old value untouched and not merely
        // close to it.
        EXPECT_EQ(SGLOBALVARIABLES_SPAGEHT, height);
        EXPECT_EQ(SGLOBALVARIABLES_SPAGEWD, width);
    }
    ScriptedUser::Get().waitDialog(5015).then([] {
        utilities::SetDialogItemString(GetDialogFromWindow(ScriptedUser::Get().frontWindow()), 8, Str255(" 4.5 "));
    }).clickItem(1);
    SUTILITIES_SETPAGESIZE();
    EXPECT_DOUBLE_EQ(SGLOBALVARIABLES_SPAGEHT, 4.5);
    play();
}

TEST_F(LayoutBands, APageOfNoHeightOrTooTallStillPlacesItsBands) {
    struct Case {
        LongInt hundredths;  // as stored
        double inches;       // as read (at most 45 inches)
        SmallInt footerTop;
    };
    // The footer's top is the height in inches times 72 with the fraction dropped: 8.33 x 72 =
    // 599.76 gives 599. The 500 inches stored in the last case are read as 45, which gives 3240.
    for (const Case& c : {Case{0, 0, 0}, Case{833, 8.33, 599}, Case{50000, 45, 3240}}) {
        // Written straight to the file, past the limits of the page size dialog, so that the
        // opening code has to cope with the height by itself.
        LayoutDocument doc;
        doc.page.pageHeight = c.hundredths;
        doc.page.pageWidth = 850;
        doc.page.pageFlags = 0x300000;
        doc.fields = {Text(0, "Body"), Text(1, "Head"), Text(2, "Foot")};
        ASSERT_EQ(WriteLayoutFile(Str255("Tall"), GLOBALVARIABLES_ALTVREFS[4], kFormLayoutType, doc), noErr);
        SDISKUTILS_OPENFILE(Str255("Tall"), GLOBALVARIABLES_ALTVREFS[4]);
        EXPECT_DOUBLE_EQ(SGLOBALVARIABLES_SPAGEHT, c.inches);
        ASSERT_NE(SGLOBALVARIABLES_FOOTERPICT, nullptr) << c.hundredths;
        Rect frame{};
        QDGetPictureBounds(SGLOBALVARIABLES_FOOTERPICT, &frame);
        EXPECT_EQ(frame.top, c.footerTop) << c.hundredths;
        EXPECT_EQ(TextsDrawn(SGLOBALVARIABLES_SETUPWINDOW, "Head"), 1) << c.hundredths;
        // Closed before the next round writes the same file again.
        ASSERT_TRUE(SDISKUTILS_CLOSEIT(Str255("closing")));
    }
}

TEST_F(LayoutBands, ABandWindowClosedWithNoFieldsLeavesNoBand) {
    enter(false);
    command(kEditorFooterMenu, 1);
    ASSERT_NE(SGLOBALVARIABLES_FOOTERWINDOW, nullptr);
    // The band counts as existing while its window is open, even with no field in it; whether it
    // stays is decided at closing.
    EXPECT_TRUE(SGLOBALVARIABLES_FOOTEREXISTS);
    // Opening the header window closes the footer's first: one band at a time.
    command(kEditorHeaderMenu, 1);
    EXPECT_EQ(SGLOBALVARIABLES_FOOTERWINDOW, nullptr);
    ASSERT_NE(SGLOBALVARIABLES_HEADERWINDOW, nullptr);
    // Nothing was added to the footer, so the forced closing drops it just as closing it by hand
    // would.
    EXPECT_FALSE(SGLOBALVARIABLES_FOOTEREXISTS);
    EXPECT_EQ(SGLOBALVARIABLES_FOOTERPICT, nullptr);
    SDISKUTILS_CLOSEHFWIND(true);
    EXPECT_FALSE(SGLOBALVARIABLES_HEADEREXISTS);
    EXPECT_FALSE(IsMenuItemEnabled(SGLOBALVARIABLES_STHEMENU.header, 2));
    EXPECT_EQ(SGLOBALVARIABLES_HEADERPICT, nullptr);
    EXPECT_EQ(SGLOBALVARIABLES_CURLOOKMODE, LookMode::Normal);
}

TEST_F(LayoutBands, RemovingABandAsksThenTakesItsFieldsAndItsPlaceOnThePage) {
    enter(true, 0x100000);
    // Cleared so that the check further down proves that the removal itself marked the layout as
    // changed.
    SGLOBALVARIABLES_SETUPDIRTY = false;
    // The shown header takes part in the scrolling range, so the maximum from before is needed to
    // work out the new one.
    const SmallInt maximum = GetControlMaximum(SGLOBALVARIABLES_VSCROLL);
    // Declining must keep this step, while a removal discards it.
    layouteditor::RecordUndo(kUndoMove);
    // Declined: nothing changes.
    ScriptedUser::Get().alertButton(2);
    command(kEditorHeaderMenu, 2);
    EXPECT_TRUE(ScriptedUser::Get().finished());
    EXPECT_EQ(FieldsOfBand(1), 1);
    EXPECT_EQ(SGLOBALVARIABLES_UNDOWHAT, kUndoMove);
    EXPECT_EQ(ScriptedUser::Get().lastAlert()->texts[0], "Are you sure that you want to remove the header?");
    // The shown header goes with its fields, its picture, its page flag and its 72 pixels of scrolling.
    ScriptedUser::Get().alertButton(1);
    command(kEditorHeaderMenu, 2);
    EXPECT_EQ(FieldsOfBand(1), 0);
    EXPECT_EQ(FieldsOfBand(0), 1);
    EXPECT_FALSE(SGLOBALVARIABLES_HEADEREXISTS || SGLOBALVARIABLES_SHOWHEAD);
    EXPECT_EQ(SGLOBALVARIABLES_HEADERPICT, nullptr);
    EXPECT_EQ(SGLOBALVARIABLES_SPAGEFLAG & 0x100000, 0);
    // A page that already fits has a maximum of 0, from which the 72 pixels must not be taken.
    EXPECT_EQ(GetControlMaximum(SGLOBALVARIABLES_VSCROLL), maximum > 0 ? maximum - 72 : 0);
    EXPECT_EQ(SGLOBALVARIABLES_UNDOWHAT, kUndoNothing);
    EXPECT_FALSE(IsMenuItemEnabled(SGLOBALVARIABLES_STHEMENU.header, 2));
    EXPECT_TRUE(SGLOBALVARIABLES_SETUPDIRTY);
    // A footer that is not shown goes with its fields; the page flags stay.
    SGLOBALVARIABLES_SPAGEFLAG |= 1;
    ScriptedUser::Get().alertButton(1);
    command(kEditorFooterMenu, 2);
    EXPECT_EQ(FieldsOfBand(2), 0);
    EXPECT_EQ(SGLOBALVARIABLES_SPAGEFLAG, 1);
    // Saved and opened again, the layout has neither band.
    ASSERT_TRUE(SDISKUTILS_SAVEIT(false));
    LayoutDocument back;
    ASSERT_EQ(ReadLayoutFile(Str255("Bands"), GLOBALVARIABLES_ALTVREFS[4], back), noErr);
    // Reading the file back shows that the band fields are gone from disk as well as from the list
    // in memory; the body text remains.
    EXPECT_EQ(back.fields.size(), 1u);
}

TEST_F(LayoutBands, ClosingTheLayoutOrLeavingTheEditorTakesAnOpenBandWindowWithIt) {
    enter(true);
    command(kEditorFooterMenu, 1);
    ASSERT_NE(SGLOBALVARIABLES_FOOTERWINDOW, nullptr);
    // Command-Q reaches the editor while the File menu is dimmed.
    ScriptedUser::Get().key("cmd-q");
    play();
    // The key raises the done flag; the test then ends the editor itself, with the footer window
    // still open.
    ASSERT_TRUE(GLOBALVARIABLES_DONEFLAG);
    EXPECT_TRUE(SETUP_SETUPDIES());
    // A global that would otherwise still be set for the tests that follow.
    GLOBALVARIABLES_DONEFLAG = false;
    EXPECT_EQ(SGLOBALVARIABLES_FOOTERWINDOW, nullptr);
    EXPECT_EQ(SGLOBALVARIABLES_SETUPWINDOW, nullptr);
    EXPECT_EQ(SGLOBALVARIABLES_FOOTERPICT, nullptr);
    EXPECT_EQ(SGLOBALVARIABLES_CURLOOKMODE, LookMode::Normal);
    // No window may be left behind, neither the band's nor the page's.
    EXPECT_EQ(FrontWindow(), nullptr);
}

// ---- Page Setup -------------------------------------------------------------------------------

// The custom paper height of "Pay Defaults"' print record, in 1/120 inch; -1 when there is none.
int StoredPaperHeight() {
    const SmallInt ref = initutils::OpenPayDefaultsResourceFork();
    EXPECT_GT(ref, 0);
    int height = -1;
    if (Handle h = Get1Resource(FourCC("PREC"), 4)) {
        EXPECT_EQ(GetHandleSize(h), 28);
        const auto* p = reinterpret_cast<const uint8_t*>(*h);
        // The height is a signed 16-bit number stored high byte first at offset 22. For 5400 the
        // bytes are 21 and 24: 21 x 256 + 24.
        height = int16_t(uint16_t(p[22] << 8 | p[23]));
    }
    // Closing the file releases its resources, so the bytes are read before this.
    CloseResFile(ref);
    return height;
}

TEST_F(LayoutBands, PageSetupKeepsTheCustomPaperHeightInThePrintRecordAndTakesThePrintersPage) {
    enter(false);
    EXPECT_EQ(SGLOBALVARIABLES_CPAPERHEIGHT,
              CARBONSUPPORT_RETURNPRINTERPAGERECTBOTTOM() - CARBONSUPPORT_RETURNPRINTERPAGERECTTOP());
    EXPECT_EQ(StoredPaperHeight(), -1);
    // Uses the real dialog, so that the script can press its buttons.
    platform::SetPrintDialogAnswerer(platform::PrintDialogAnswerer(platform::ShowPrintDialog));
    // With no print record yet, one is made; cancelling the dialog changes nothing else.
    SGLOBALVARIABLES_SPAGEHT = 8.333;
    SGLOBALVARIABLES_SETUPDIRTY = false;
    // A value no real page has, to show whether the command wrote a new height.
    SGLOBALVARIABLES_CPAPERHEIGHT = 100;
    ScriptedUser::Get().waitDialog(platform::kPageSetupDialogID).clickItem(platform::kPageSetupCancel);
    // Item 12 of the File menu is Page Setup. The print record is made before the dialog is
    // answered, so it exists even after Cancel.
    command(kEditorFileMenu, 12);
    EXPECT_TRUE(ScriptedUser::Get().finished());
    EXPECT_EQ(StoredPaperHeight(), 999);  // 120 x 8.333, truncated
    EXPECT_EQ(SGLOBALVARIABLES_CPAPERHEIGHT, 100);
    EXPECT_FALSE(SGLOBALVARIABLES_SETUPDIRTY);
    // Legal paper taken: the record is rewritten and the printer's page is the new one.
    SGLOBALVARIABLES_SPAGEHT = 45;
    ScriptedUser::Get()
        .waitDialog(platform::kPageSetupDialogID)
        .screenshot(testsupport::ScreensFolder("layout-editor") + "/page-setup.png")
        .clickItem(platform::kPageSetupLegal)
        .clickItem(platform::kPageSetupOK);
    command(kEditorFileMenu, 12);
    EXPECT_TRUE(ScriptedUser::Get().finished());
    // 45 inches at 120 to the inch. The record holds the layout's page height, while the check
    // below is the height of the printer's page.
    EXPECT_EQ(StoredPaperHeight(), 5400);
    EXPECT_EQ(SGLOBALVARIABLES_CPAPERHEIGHT, 14 * 72);
    EXPECT_TRUE(SGLOBALVARIABLES_SETUPDIRTY);
}

TEST_F(LayoutBands, PageSetupWithoutAPlaceForThePrintRecordStillRuns) {
    enter(false);
    GLOBALVARIABLES_PDVREFNUM = 0;  // no defaults folder: no print record can be kept
    // Answers OK without showing a dialog, so no script is needed.
    platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return true; });
    SGLOBALVARIABLES_CPAPERHEIGHT = 100;
    command(kEditorFileMenu, 12);
    // The placeholder of 100 is replaced, so the printer's page is taken over even when no record
    // can be stored.
    EXPECT_EQ(SGLOBALVARIABLES_CPAPERHEIGHT,
              CARBONSUPPORT_RETURNPRINTERPAGERECTBOTTOM() - CARBONSUPPORT_RETURNPRINTERPAGERECTTOP());
}

// ---- Cursor, growing and zooming ----------------------------------------------------------------

TEST_F(LayoutBands, ADrawingToolShowsTheCrosshairOfItsPenWidthOverTheCurrentWindowOnly) {
    // Started without a layout first; the crosshairs are loaded all the same, one for each pen
    // width from 1 to 3.
    SETUP_SINITIALIZE(true, 0, FSSpec{});
    for (int width = 1; width <= 3; ++width) ASSERT_NE(SGLOBALVARIABLES_THECROSS[width], nullptr) << width;
    EXPECT_EQ((**SGLOBALVARIABLES_THECROSS[2]).hotSpot.h, 7);
    enter(false);
    // Moves the mouse to a place given in the window's own coordinates. The port must be set
    // first, because LocalToGlobal converts from the current port, and a Point lists the vertical
    // value before the horizontal.
    auto moveTo = [](WindowPtr window, SmallInt h, SmallInt v) {
        SetPortWindowPort(window);
        Point p{v, h};
        LocalToGlobal(&p);
        platform::Input in;
        in.kind = platform::Input::Kind::MouseMove;
        in.where = p;
        platform::DeliverInput(in);
    };
    // Compares the whole cursor record, so two crosshairs of different widths are told apart.
    auto showing = [](const Cursor& c) { return std::memcmp(&ScriptedUser::Get().cursor(), &c, sizeof c) == 0; };
    Cursor arrow{};
    GetQDGlobalsArrow(&arrow);
    // A known cursor to start from, so an unchanged one can be recognised.
    SetCursor(&arrow);
    // The selection tool leaves the cursor alone.
    moveTo(SGLOBALVARIABLES_SETUPWINDOW, 100, 100);
    SETUPLOOPS_CHECKCURSOR();
    EXPECT_TRUE(showing(arrow));
    SGLOBALVARIABLES_CURMODE = ToolMode::DrawBox;
    SGLOBALVARIABLES_CURLINEWIDTH = 2;
    SETUPLOOPS_CHECKCURSOR();
    EXPECT_TRUE(showing(**SGLOBALVARIABLES_THECROSS[2]));
    // A horizontal position of -20 lies to the left of the window's contents, where the arrow must
    // come back.
    moveTo(SGLOBALVARIABLES_SETUPWINDOW, -20, 100);
    SETUPLOOPS_CHECKCURSOR();
    EXPECT_TRUE(showing(arrow));
    // In the footer window, not over its scroll bar.
    command(kEditorFooterMenu, 1);
    SGLOBALVARIABLES_CURLINEWIDTH = 3;
    moveTo(SGLOBALVARIABLES_FOOTERWINDOW, 50, 20);
    SETUPLOOPS_CHECKCURSOR();
    EXPECT_TRUE(showing(**SGLOBALVARIABLES_THECROSS[3]));
    // Eight pixels above the bottom edge is within the 15-pixel strip of the horizontal scroll
    // bar.
    moveTo(SGLOBALVARIABLES_FOOTERWINDOW, 50, SmallInt(PortOf(SGLOBALVARIABLES_FOOTERWINDOW).bottom - 8));
    SETUPLOOPS_CHECKCURSOR();
    EXPECT_TRUE(showing(arrow));
    // Frees the crosshairs while a band window is still open.
    SETUP_KILLSETUPHANDLES();
    EXPECT_EQ(SGLOBALVARIABLES_THECROSS[1], nullptr);
    // The selecting tool with no cursors loaded.
    SGLOBALVARIABLES_CURMODE = ToolMode::Selecting;
    SETUPLOOPS_CHECKCURSOR();  // no cursors left: nothing to show, nothing to fail
}

TEST_F(LayoutBands, GrowingAndZoomingThePageWindowMoveItsScrollBarsAndRanges) {
    enter(false);
    WindowPtr page = SGLOBALVARIABLES_SETUPWINDOW;
    const Rect before = PortOf(page);
    // The deltas are the distances the grow box is dragged, so the window shrinks by 200 across
    // and 150 down.
    ScriptedUser::Get().growWindow(-200, -150);
    play();
    Rect after = PortOf(page);
    EXPECT_EQ(after.right - after.left, before.right - before.left - 200);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top - 150);
    Rect bar{};
    GetControlBounds(SGLOBALVARIABLES_VSCROLL, &bar);
    // The bar overlaps the window's edge by one pixel, and its lower end stops short of the corner
    // to leave room for the grow box.
    EXPECT_EQ(bar.right, after.right + 1);
    EXPECT_EQ(bar.bottom, after.bottom - 14);
    GetControlBounds(SGLOBALVARIABLES_HSCROLL, &bar);
    EXPECT_EQ(bar.top, after.bottom - 15);
    // A page 8.5 inches wide no longer fits across: the bar scrolls the rest and 10 more.
    EXPECT_EQ(GetControlMaximum(SGLOBALVARIABLES_HSCROLL), 612 - (after.right - after.left - 15) + 10);
    // Never smaller than 80 by 80.
    ScriptedUser::Get().growWindow(-2000, -2000);
    play();
    // The drag asks for far less than nothing, so the lower limit decides the width.
    EXPECT_EQ(PortOf(page).right - PortOf(page).left, 80);
    ScriptedUser::Get().clickZoomBox();
    play();
    Rect standard{};
    // Read after the zoom, as the size the window should now have.
    GetWindowStandardState(page, &standard);
    EXPECT_EQ(PortOf(page).right - PortOf(page).left, standard.right - standard.left);
    GetControlBounds(SGLOBALVARIABLES_VSCROLL, &bar);
    // The bars must follow a zoom just as they follow a drag.
    EXPECT_EQ(bar.right, PortOf(page).right + 1);
    ScriptedUser::Get().screenshot(testsupport::ScreensFolder("layout-editor") + "/page-zoomed.png");
    play();
}

}  // namespace
