// Icon buttons: loading groups and single buttons, where they are placed,
// clicking them (hit test, tracking, pop-up menus), enabling, moving,
// locking and removing them, and the diagnostic log lines of failed loads.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Icons.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "storage/PayrollVariables.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"
#include "ui/MyIconUtils.h"

namespace {

constexpr SmallInt kPairGroup = 30000;   // 'IcCf' 30000 (command 7) and 30001 (command 8)
constexpr SmallInt kEmptyGroup = 30001;  // one word only
// Holds six buttons, commands 1000 to 1005, so loading it after the pair brings the window from 2
// buttons to 8.
constexpr SmallInt kEmployeesGroup = 129;
constexpr SmallInt kTestMenu = 30000;    // "One", "Two", "Three"

// Gives each test a visible window, a diagnostic log and a freshly initialised button list. That
// list is global, reached through MYICONUTILS_G_FIRSTICON, so a button left behind would show up
// in the next test's counts and command lists.
class IconButtonsTest : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        PAYROLLVARIABLES_INITCONSOLELOGFILE();
        const Rect bounds{60, 20, 660, 940};
        window = NewCWindow(nullptr, &bounds, "Buttons", true, documentProc, kFirstWindowOfClass, true, 0);
        ASSERT_NE(window, nullptr);
        // LocalToGlobal converts through the current port. Without this, the points that Click
        // makes would be offset by some other port's origin instead of the window's, which lies at
        // global (left 20, top 60).
        SetPortWindowPort(window);
        // The registration counter has to stand at 1 after this: the first test expects its
        // buttons to be registered as "0001" and "0002".
        MYICONUTILS_INITIALIZEICONS();
    }
    void TearDown() override {
        // Buttons go before the window does, since their records point at it. This first pass
        // still sees the window as the main one if a test made it so.
        MYICONUTILS_KILLICONS(window);
        GLOBALVARIABLES_EZWINDOW = nullptr;
        MYICONUTILS_KILLICONS(window);  // button 101 of a main window goes when the window is no longer the main one
        // A plain expectation, because a fatal one would return here and skip disposing of the
        // window and the base class's clean-up.
        EXPECT_EQ(myiconutils::IconCount(), 0);
        DisposeWindow(window);
        ScratchHome::TearDown();
    }

    // Reads the whole log afresh at each call, so a test can look again after a further load. A
    // log that cannot be opened gives an empty string, and the searches for a message then fail.
    std::string LogText() const {
        std::ifstream in(platform::PathOfSpec(PAYROLLVARIABLES_LOGFILESPEC), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A mouse-down at a local point of the window: the command number, or 0 when nothing was clicked.
    SmallInt Click(SmallInt h, SmallInt v, Point* where = nullptr) {
        // Point lists the vertical coordinate first, the reverse of this method's arguments. The
        // point goes into the check in global coordinates and is changed by it, which is why it is
        // copied to the caller afterwards.
        Point p{v, h};
        LocalToGlobal(&p);
        // Starts at a value that is neither a miss nor a button. If a miss left the number
        // untouched, hit would be false while command != 0 is true, and the expectation below
        // would fail.
        SmallInt command = -1;
        const bool hit = MYICONUTILS_CHECKICONCLICK(command, p, window);
        if (where) *where = p;
        EXPECT_EQ(hit, command != 0);
        return command;
    }
    // The last icon plotted in the window.
    const platform::DrawOp* LastPlot() const {
        // The result points into the port's own record of drawing, so use it before anything more
        // is drawn or the record is cleared. It is null when no icon has been plotted.
        const platform::DrawOp* found = nullptr;
        for (const platform::DrawOp& op : platform::DrawOps(GetWindowPort(window)))
            if (op.op == "PlotIcon") found = &op;
        return found;
    }
    // Follows the list from its head, which gives the buttons in the order they were loaded,
    // because new ones are added at the end.
    std::vector<SmallInt> Commands() const {
        std::vector<SmallInt> commands;
        for (CustomIconHndl b = MYICONUTILS_G_FIRSTICON; b; b = (**b).next) commands.push_back((**b).commandNumber);
        return commands;
    }

    WindowPtr window = nullptr;
};

TEST_F(IconButtonsTest, AGroupLoadsOneButtonPerWordAfterTheFirst) {
    MYICONUTILS_LOADICONGROUP(window, kPairGroup);
    // Fatal, because the lines below dereference both the first button and its successor.
    ASSERT_EQ(myiconutils::IconCount(), 2);
    EXPECT_EQ(Commands(), (std::vector<SmallInt>{7, 8}));

    // 'IcCf' 30000 lies at (top 100, left 20): the picture is drawn at (68, 30).
    const CustomIconRec& first = **MYICONUTILS_G_FIRSTICON;
    // The resource's top becomes the picture's bottom edge: 100 - 32 = 68 for the top, 100 for the
    // bottom. The left edge is moved in by ten, 20 + 10 = 30, and a width of 32 gives 62 on the
    // right.
    EXPECT_EQ(first.rect.top, 68);
    EXPECT_EQ(first.rect.left, 30);
    EXPECT_EQ(first.rect.bottom, 100);
    EXPECT_EQ(first.rect.right, 62);
    EXPECT_EQ(first.iconFamilyID, 1005);
    EXPECT_NE(first.iconRef, nullptr) << "registered from the program's own icon families";
    EXPECT_TRUE(first.label == "First");
    EXPECT_EQ(first.window, window);
    EXPECT_EQ(first.ownerWindow, window);
    EXPECT_TRUE(first.enabled);
    // Zero means that the button stands in for no dialog item, so there is nothing to show again
    // when it is removed.
    EXPECT_EQ(first.coveredItem, 0);
    EXPECT_EQ(first.menu, nullptr);
    EXPECT_EQ(FourCCToString(first.regType), "0001");
    const CustomIconRec& second = **first.next;
    EXPECT_EQ(second.label.size(), 32u) << "only the first 32 characters of a label are used";
    EXPECT_EQ(FourCCToString(second.regType), "0002");
    // The counter holds the next number to be used: 1 and 2 went to the two buttons just loaded.
    EXPECT_EQ(MYICONUTILS_G_ICONREGINDEX, 3);

    MYICONUTILS_LOADICONGROUP(window, kEmptyGroup);
    EXPECT_EQ(myiconutils::IconCount(), 2) << "a group of one word loads nothing";
    MYICONUTILS_LOADICONGROUP(window, kEmployeesGroup);
    EXPECT_EQ(myiconutils::WindowIconCount(window), 8);
    EXPECT_EQ(Commands(), (std::vector<SmallInt>{7, 8, 1000, 1001, 1002, 1003, 1004, 1005}));

    // A group that cannot be loaded leaves the eight buttons as they are and writes its number to
    // the log.
    MYICONUTILS_LOADICONGROUP(window, 30999);
    EXPECT_EQ(myiconutils::IconCount(), 8);
    EXPECT_NE(LogText().find("*********** ERROR LoadIconGroup ID = 30999 ***********\n"), std::string::npos);
}

TEST_F(IconButtonsTest, LoadsThatFailAreLoggedOnly) {
    MYICONUTILS_LOADICON(window, 30002);  // negative icon family
    MYICONUTILS_LOADICON(window, 30998);  // no such 'IcCf'
    // Neither failure leaves a half-made button in the list.
    EXPECT_EQ(myiconutils::IconCount(), 0);
    const std::string log = LogText();
    EXPECT_NE(log.find("Possible CFSwap error on iconID = 30002\n"), std::string::npos);
    EXPECT_NE(log.find("*********** ERROR LoadIcon ID = 30998 ***********\n"), std::string::npos);

    // A picture that cannot be registered: the button is there all the same.
    MYICONUTILS_LOADICON(window, 30003);
    ASSERT_EQ(myiconutils::IconCount(), 1);
    EXPECT_EQ((**MYICONUTILS_G_FIRSTICON).iconRef, nullptr);
    EXPECT_NE(LogText().find("*********** LoadIcon\n"), std::string::npos);
    // The heading and the number are looked for separately, so whatever the log writes between
    // them is not tested.
    EXPECT_NE(LogText().find("\n29999\n***********\n"), std::string::npos);
    const platform::DrawOp* plotted = LastPlot();
    ASSERT_NE(plotted, nullptr) << "drawn with the program's own picture";
    // The picture starts at 240 across, so the click below at 246 falls six pixels inside its left
    // edge.
    EXPECT_EQ(plotted->rect.left, 240);
    EXPECT_EQ(Click(246, 84), 10) << "it still takes clicks on its picture";
}

TEST_F(IconButtonsTest, AClickOnAButtonReportsItsCommandNumber) {
    MYICONUTILS_LOADICONGROUP(window, kPairGroup);
    Point where;
    // Drops the plots made while loading, so that the looks collected below come from the click
    // alone.
    platform::ClearDrawOps(GetWindowPort(window));
    EXPECT_EQ(Click(46, 84, &where), 7) << "the middle of the first picture";
    std::vector<IconTransformType> looks;
    for (const platform::DrawOp& op : platform::DrawOps(GetWindowPort(window)))
        if (op.op == "PlotIcon") looks.push_back(op.a);
    EXPECT_EQ(looks, (std::vector<IconTransformType>{kTransformSelected, kTransformNone})) << "pressed, then normal";
    EXPECT_EQ(where.h, 46) << "the point is given back in local coordinates";
    EXPECT_EQ(where.v, 84);
    EXPECT_EQ(Click(120, 110), 8) << "on the second button's label";
    // The first picture spans 30 to 62 across and ends at 100 down, so its label box runs from 12
    // to 80 across and from 101 to 114 down. 15 is therefore inside, and the 120 tried below is
    // under it.
    EXPECT_EQ(Click(15, 110), 7) << "the label box reaches 18 pixels left of the picture";
    EXPECT_EQ(Click(300, 300), 0);
    EXPECT_EQ(Click(46, 120), 0) << "below the label box";

    // Held and dragged away from the button before it is let go: nothing.
    platform::MouseState& m = platform::Mouse();
    // The mouse positions are in global coordinates, like the point of a mouse-down. This one is
    // the middle of the first picture; the other is far from both buttons.
    Point start{84, 46};
    LocalToGlobal(&start);
    Point far{400, 400};
    LocalToGlobal(&far);
    m.where = start;
    m.target = far;
    m.holdPolls = 3;
    // The same mouse-down gave 7 above, so it is the place of release that decides.
    EXPECT_EQ(Click(46, 84), 0);
}

TEST_F(IconButtonsTest, ADisabledButtonIgnoresClicksAndEnablingRedrawsIt) {
    MYICONUTILS_LOADICONGROUP(window, kPairGroup);
    MYICONUTILS_DISABLEICON(7);
    EXPECT_FALSE((**MYICONUTILS_G_FIRSTICON).enabled);
    ASSERT_NE(LastPlot(), nullptr);
    // Disabling in a visible window redraws at once, so the last plot already has the disabled
    // look.
    EXPECT_EQ(LastPlot()->a, kTransformDisabled);
    EXPECT_EQ(Click(46, 84), 0);

    GrafPtr port = GetWindowPort(window);
    platform::ClearDrawOps(port);
    MYICONUTILS_ENABLEICON(7);
    bool labelDrawn = false;
    // The picture ends at 100 and its label box starts one pixel lower, hence the test for 101 or
    // more.
    for (const platform::DrawOp& op : platform::DrawOps(port))
        labelDrawn = labelDrawn || (op.op == "Text" && op.text == "First" && op.rect.top >= 101);
    EXPECT_TRUE(labelDrawn) << "drawn again at once, its label under the picture";
    ASSERT_NE(LastPlot(), nullptr);
    EXPECT_EQ(LastPlot()->a, kTransformNone);
    EXPECT_EQ(Click(46, 84), 7);

    // In a hidden window only the flag changes: the button is drawn as it
    // stands when the window is shown.
    HideWindow(window);
    platform::ClearDrawOps(port);
    MYICONUTILS_DISABLEICON(7);
    EXPECT_FALSE((**MYICONUTILS_G_FIRSTICON).enabled);
    EXPECT_TRUE(platform::DrawOps(port).empty());
    ShowWindow(window);
    MYICONUTILS_ENABLEICON(7);
    EXPECT_EQ(Click(46, 84), 7);

    // Numbers that no button has: nothing happens.
    MYICONUTILS_DISABLEICON(4242);
    MYICONUTILS_RELOCATEICON(4242, Rect{1, 1, 2, 2});
    const Rect none = MYICONUTILS_GETICONLOCATION(4242);
    EXPECT_TRUE(EmptyRect(&none));
    // EmptyRect also accepts a rectangle such as (5, 5, 5, 5), so the sum is checked as well to
    // tell the all-zero answer from one of those.
    EXPECT_EQ(none.top + none.left + none.bottom + none.right, 0);
}

// A label at rest is drawn inactive (grey), its button enabled or not; only a
// pressed button's label is active. Only the strip its text covers is erased,
// so buttons closer together than their label boxes keep each other's labels
// whole.
TEST_F(IconButtonsTest, LabelsAreInactiveAtRestAndKeepTheirNeighboursWhole) {
    // The boxes reach 18 pixels beyond each side of the picture: 12 to 80 for the first and 62 to
    // 130 for the second. They share the strip from 62 to 80.
    const Rect first{40, 30, 72, 62}, second{40, 80, 72, 112};  // 50 apart: the label boxes overlap
    MYICONUTILS_LOADICONNORESOURCE(window, 1305, first, Str255("Recrd All"), 21);
    MYICONUTILS_LOADICONNORESOURCE(window, 1312, second, Str255("Remve All"), 22);
    // One button of each state, so that both can be shown to have the same grey label. Disabling
    // draws too, which is why the record is cleared after it.
    MYICONUTILS_DISABLEICON(22);
    GrafPtr port = GetWindowPort(window);
    platform::ClearDrawOps(port);
    MYICONUTILS_UPDATEWINDOWICONS(window);
    // The image is for looking at; no expectation reads it.
    platform::WritePortPNG(port, testsupport::ScreensFolder("icons") + "/labels-at-rest.png");
    const Rect firstBox = IconLabelBox(first), secondBox = IconLabelBox(second);
    Rect overlap{};
    // Guards the premise of the test: if the boxes stopped overlapping, the check on erasing below
    // would pass without proving anything.
    ASSERT_TRUE(SectRect(&firstBox, &secondBox, &overlap));
    std::vector<const platform::DrawOp*> labels;
    for (const platform::DrawOp& op : platform::DrawOps(port)) {
        // Both boxes have the same top, 73, so position alone cannot tell whose strip is being
        // erased. Drawing follows load order, so an erase that comes after the first text belongs
        // to the second label.
        if (op.op == "Text") labels.push_back(&op);
        // What is erased under the second label leaves the first one's text alone.
        if (op.op == "EraseRect" && op.rect.top == secondBox.top && !labels.empty()) {
            Rect common{};
            EXPECT_FALSE(SectRect(&op.rect, &labels.front()->rect, &common)) << "the second label erased the first";
        }
    }
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->text, "Recrd All");
    EXPECT_EQ(labels[1]->text, "Remve All");
    // Black text has a red component of 0, so any grey gives more.
    EXPECT_GT(labels[0]->color.red, 0) << "enabled, at rest: grey";
    EXPECT_GT(labels[1]->color.red, 0) << "disabled: grey";
    EXPECT_EQ(labels[0]->color.red, labels[1]->color.red);
    for (const platform::DrawOp* label : labels) {
        EXPECT_GE(label->rect.left, label == labels[0] ? firstBox.left : secondBox.left) << label->text;
        EXPECT_LE(label->rect.right, label == labels[0] ? firstBox.right : secondBox.right) << label->text;
    }
}

// The queue windows' buttons have pictures of their own.
TEST_F(IconButtonsTest, TheQueueAndPrintButtonsHaveTheirIconFamilies) {
    for (const SmallInt family : {1311, 1312, 1411, 1418, 1045, 1046}) {
        Handle h = GetResource(FourCC("icns"), family);
        ASSERT_NE(h, nullptr) << family;
        IconRef ref = nullptr;
        // The same creator and type are used for each family, so the registration must be undone
        // at the end of every pass to free the pair for the next.
        EXPECT_EQ(RegisterIconRefFromIconFamily(FourCC("Test"), FourCC("T000"), h, &ref), noErr)
            << family;
        if (ref) ReleaseIconRef(ref);
        UnregisterIconRef(FourCC("Test"), FourCC("T000"));
    }
}

TEST_F(IconButtonsTest, AMenuButtonReportsTheChosenItem) {
    MYICONUTILS_LOADICONGROUP(window, kPairGroup);
    MYICONUTILS_ATTACHMENUTOICON(window, 8, kTestMenu);
    // Fatal, because the clicks below mean nothing unless the menu is attached to button 8.
    ASSERT_NE((**(**MYICONUTILS_G_FIRSTICON).next).menu, nullptr);

    Point where;
    platform::SetNextPopUpChoice(2);
    EXPECT_EQ(Click(116, 84, &where), 8);
    // For a button with a menu the vertical coordinate carries the item number back, not a
    // position.
    EXPECT_EQ(where.v, 2) << "the chosen item";

    platform::SetNextPopUpChoice(0);
    EXPECT_EQ(Click(116, 84, &where), 0) << "a dismissed menu counts for nothing";
    EXPECT_EQ(where.v, 0);
}

TEST_F(IconButtonsTest, AButtonBeyondTheScreenIsPulledBack) {
    const SmallInt screenRight = platform::ScreenBounds().right;
    // A picture 32 wide that starts 18 pixels past the right edge of the screen. Both buttons ask
    // for this same place.
    const Rect beyond{10, SmallInt(screenRight + 18), 42, SmallInt(screenRight + 50)};
    MYICONUTILS_LOADICONNORESOURCE(window, 1000, beyond, "Close", 2);
    MYICONUTILS_LOADICONNORESOURCE(window, 1000, beyond, "Other", 7);
    EXPECT_EQ(MYICONUTILS_GETICONLOCATION(2).right, screenRight - 10);
    EXPECT_EQ(MYICONUTILS_GETICONLOCATION(2).left, screenRight - 42);
    // Button 7 ends up 84 pixels left of button 2. Their label boxes then stay clear of each
    // other: one ends at screenRight - 76, the other starts at screenRight - 60.
    EXPECT_EQ(MYICONUTILS_GETICONLOCATION(7).right, screenRight - 94);
    EXPECT_EQ(MYICONUTILS_GETICONLOCATION(7).left, screenRight - 126);

    const Rect moved{200, 200, 232, 232};
    MYICONUTILS_RELOCATEICON(7, moved);
    const Rect now = MYICONUTILS_GETICONLOCATION(7);
    EXPECT_TRUE(EqualRect(&now, &moved));
    // The area that takes clicks has moved with the picture; (216, 216) is its new middle.
    EXPECT_EQ(Click(216, 216), 7);
}

TEST_F(IconButtonsTest, RemovingAWindowsButtons) {
    GLOBALVARIABLES_EZWINDOW = window;  // the main window
    const Rect r{10, 10, 42, 42};
    MYICONUTILS_LOADICONNORESOURCE(window, 19620, r, "", kPermanentMainWindowIcon);
    MYICONUTILS_LOADICONGROUP(window, kPairGroup);
    MYICONUTILS_LOCKICON(8);
    // Locking clears the owner, which is what lets the button outlast KILLICONS for its window.
    EXPECT_EQ((**(**(**MYICONUTILS_G_FIRSTICON).next).next).ownerWindow, nullptr);

    MYICONUTILS_KILLICONS(window);
    EXPECT_EQ(Commands(), (std::vector<SmallInt>{kPermanentMainWindowIcon, 8}));
    // A second pass shows that the two survivors are not merely spared once.
    MYICONUTILS_KILLICONS(window);
    EXPECT_EQ(Commands(), (std::vector<SmallInt>{kPermanentMainWindowIcon, 8}))
        << "button 101 stays, and so does a locked one";
    EXPECT_EQ(Click(26, 26), kPermanentMainWindowIcon);

    MYICONUTILS_UNLOCKICON(8);
    MYICONUTILS_KILLICONS(window);
    EXPECT_EQ(Commands(), (std::vector<SmallInt>{kPermanentMainWindowIcon}));
    // Three buttons were loaded, and the one left is the permanent one, so its picture alone is
    // still held.
    EXPECT_EQ(platform::IconRefCount(), 1u) << "the pictures of removed buttons are released";
}

TEST_F(IconButtonsTest, AButtonOverADialogItemHidesItUntilRemoved) {
    DialogPtr dialog = GetNewDialog(30100, nullptr, kFirstWindowOfClass);
    ASSERT_NE(dialog, nullptr);
    WindowPtr dw = GetDialogWindow(dialog);
    // Taken before the button is loaded, since hiding a dialog item may move its rectangle.
    const Rect item3 = platform::DialogItemRect(dialog, 3);
    MYICONUTILS_LOADICONSUBSTITUTENORESOURCE(dialog, 19620, 3, "Help", 8);
    // The command number, 7, comes from the resource, but the place comes from item 4.
    MYICONUTILS_LOADICONSUBSTITUTE(dialog, 30000, 4);
    ASSERT_EQ(myiconutils::WindowIconCount(dw), 2);
    const CustomIconRec& help = **MYICONUTILS_G_FIRSTICON;
    EXPECT_TRUE(EqualRect(&help.rect, &item3));
    EXPECT_EQ(help.coveredItem, 3);
    EXPECT_EQ((**help.next).commandNumber, 7);
    EXPECT_TRUE(platform::IsDialogItemHidden(dialog, 3));
    EXPECT_TRUE(platform::IsDialogItemHidden(dialog, 4));

    // These two buttons also have commands 7 and 8, so the removal below must go by window and not
    // by number.
    MYICONUTILS_LOADICONGROUP(window, kPairGroup);
    // Done while the dialog still exists, because removing its buttons also shows items 3 and 4
    // again.
    MYICONUTILS_KILLICONS(dw);
    EXPECT_EQ(myiconutils::WindowIconCount(dw), 0);
    EXPECT_EQ(myiconutils::WindowIconCount(window), 2) << "other windows keep theirs";
    EXPECT_FALSE(platform::IsDialogItemHidden(dialog, 3));
    EXPECT_FALSE(platform::IsDialogItemHidden(dialog, 4));
    DisposeDialog(dialog);
}

TEST(IconButtonHelpers, RegistrationTypesAndTheIconFilePath) {
    EXPECT_EQ(FourCCToString(myiconutils::RegistrationType(1)), "0001");
    // Short numbers are padded with zeros to four characters; of a longer one the first four
    // digits are kept, so 12345 gives "1234".
    EXPECT_EQ(FourCCToString(myiconutils::RegistrationType(456)), "0456");
    EXPECT_EQ(FourCCToString(myiconutils::RegistrationType(12345)), "1234");
    // The last folder of the path given is replaced by its neighbour Resources, and the file name
    // is added.
    EXPECT_EQ(myiconutils::IconFilePath("Macintosh HD:Apps:Payroll.app:Contents:MacOS:"),
              "Macintosh HD:Apps:Payroll.app:Contents:Resources:Zeruvu Varezev.rsrc");
    const Rect r{100, 50, 132, 82};
    const Rect label = IconLabelBox(r);
    const Rect clear = IconClearingArea(r);
    // The label box starts one pixel below the picture, 132 + 1, and ends at 132 + 14. It is 18
    // wider on each side: 50 - 18 = 32 and 82 + 18 = 100.
    EXPECT_EQ(label.top, 133);
    EXPECT_EQ(label.bottom, 146);
    EXPECT_EQ(label.left, 32);
    EXPECT_EQ(label.right, 100);
    // The clearing area takes in picture and label together, from the picture's top to the label's
    // bottom. It reaches 16 pixels out at each side, two fewer than the label box: 34 to 98.
    EXPECT_EQ(clear.top, 100);
    EXPECT_EQ(clear.bottom, 146);
    EXPECT_EQ(clear.left, 34);
    EXPECT_EQ(clear.right, 98);
}

}  // namespace
