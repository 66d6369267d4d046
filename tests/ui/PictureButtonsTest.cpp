// Picture buttons of dialogs (dimming, undimming, tracking a click), the
// marked item of a pop-up menu, and copying a folder's files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Pictures.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "tests/support/ScratchHome.h"
#include "ui/NewUtils.h"

namespace {

// ---- The marked item of a menu --------------------------------------------

TEST(ReturnItemSelected, TheLastMarkedItemCounts) {
    MenuRef menu = NewMenu(30500, "Choice");
    AppendMenu(menu, "One;Two;Three;Four;Five");
    EXPECT_EQ(NEWUTILS_RETURNITEMSELECTED(menu), 0);
    CheckMenuItem(menu, 2, true);
    SetItemMark(menu, 4, '*');
    EXPECT_EQ(NEWUTILS_RETURNITEMSELECTED(menu), 4);
    CheckMenuItem(menu, 4, false);
    EXPECT_EQ(NEWUTILS_RETURNITEMSELECTED(menu), 2);
    EXPECT_EQ(NEWUTILS_RETURNITEMSELECTED(nullptr), 0);
    DisposeMenu(menu);
}

// ---- Picture buttons ---------------------------------------------------------

constexpr DialogItemIndex kPicture = 1;  // an enabled picture button
constexpr DialogItemIndex kButton = 2;   // a push button (a control)
const Rect kPictureRect{20, 20, 60, 100};

class PictureButtonsTest : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        GetQDGlobalsGray(&CARBONSUPPORT_G_MYQD.gray);
        const std::string ditl = platform::EncodeDITL({
            {picItem, kPictureRect, "", 0},
            {ctrlItem + btnCtrl, Rect{80, 20, 100, 100}, "Go", 0},
        });
        Handle items = nullptr;
        PtrToHand(ditl.data(), &items, Size(ditl.size()));
        const Rect bounds{100, 100, 220, 300};
        dialog = NewDialog(nullptr, &bounds, "Pictures", true, dBoxProc, kFirstWindowOfClass, false, 0, items);
        DisposeHandle(items);
        ASSERT_NE(dialog, nullptr);
        SetPortWindowPort(GetDialogWindow(dialog));
        normal = MakePicture(1);
        pressed = MakePicture(2);
        SetDialogItem(dialog, kPicture, picItem, reinterpret_cast<Handle>(normal), &kPictureRect);
        port = GetDialogPort(dialog);
        platform::ClearDrawOps(port);
    }
    void TearDown() override {
        if (dialog) DisposeDialog(dialog);
        KillPicture(normal);
        KillPicture(pressed);
        ScratchHome::TearDown();
    }

    // A picture whose frame tells which it is (a line n pixels long).
    static PicHandle MakePicture(SmallInt n) {
        const Rect frame{0, 0, 40, 80};
        PicHandle p = OpenPicture(&frame);
        MoveTo(0, 0);
        LineTo(n, 0);
        ClosePicture();
        return p;
    }

    // The global point of a local point of the dialog.
    Point Global(SmallInt h, SmallInt v) const {
        Point p{v, h};
        LocalToGlobal(&p);
        return p;
    }

    // Holds the mouse down for `polls` polls, starting at from and moving evenly to `to`.
    void HoldMouse(Point fromLocal, Point toLocal, int polls) {
        platform::MouseState& m = platform::Mouse();
        m.where = Global(fromLocal.h, fromLocal.v);
        m.target = Global(toLocal.h, toLocal.v);
        m.holdPolls = polls;
    }

    // The rectangles of the pictures drawn since the last clear, in order.
    std::vector<Rect> PicturesDrawn() const {
        std::vector<Rect> rects;
        for (const platform::DrawOp& op : platform::DrawOps(port))
            if (op.op == "DrawPicture") rects.push_back(op.rect);
        return rects;
    }
    const platform::DrawOp* Last(const char* name) const {
        const platform::DrawOp* found = nullptr;
        for (const platform::DrawOp& op : platform::DrawOps(port))
            if (op.op == name) found = &op;
        return found;
    }
    DialogItemType Kind(DialogItemIndex item) const { return platform::DialogItemKind(dialog, item); }

    DialogPtr dialog = nullptr;
    GrafPtr port = nullptr;
    PicHandle normal = nullptr;
    PicHandle pressed = nullptr;
};

TEST_F(PictureButtonsTest, DimmingAndUndimmingAPicture) {
    NEWUTILS_DISABLEPICTURE(dialog, kPicture);
    EXPECT_EQ(Kind(kPicture), kDisabledPictureItem);
    const platform::DrawOp* dim = Last("PaintRect");
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->mode, patBic) << "every other pixel is cleared";
    EXPECT_EQ(dim->rect.right, kPictureRect.right - 3);
    EXPECT_EQ(dim->rect.bottom, kPictureRect.bottom - 3);
    Pattern gray;
    GetQDGlobalsGray(&gray);
    EXPECT_EQ(std::memcmp(dim->pattern.pat, gray.pat, 8), 0);

    platform::ClearDrawOps(port);
    NEWUTILS_DISABLEPICTURE(dialog, kPicture);
    EXPECT_EQ(Kind(kPicture), kDisabledPictureItem);
    EXPECT_TRUE(platform::DrawOps(port).empty()) << "a dimmed picture is left alone";
    EXPECT_TRUE(NEWUTILS_HANDLEPICTURE(dialog, kPicture, true, false, pressed)) << "not tracked while dimmed";
    EXPECT_TRUE(PicturesDrawn().empty());

    NEWUTILS_ENABLEPICTURE(dialog, kPicture);
    EXPECT_EQ(Kind(kPicture), kEnabledPictureItem);
    ASSERT_FALSE(PicturesDrawn().empty());
    EXPECT_TRUE(EqualRect(&PicturesDrawn().back(), &kPictureRect)) << "redrawn undimmed";
    platform::ClearDrawOps(port);
    NEWUTILS_ENABLEPICTURE(dialog, kPicture);
    EXPECT_TRUE(platform::DrawOps(port).empty()) << "an enabled picture is left alone";
}

TEST_F(PictureButtonsTest, OtherItemsAreDimmedAsControls) {
    ControlHandle go = nullptr;
    ASSERT_EQ(GetDialogItemAsControl(dialog, kButton, &go), noErr);
    NEWUTILS_DISABLEPICTURE(dialog, kButton);
    EXPECT_EQ(GetControlHilite(go), kControlInactivePart);
    NEWUTILS_ENABLEPICTURE(dialog, kButton);
    EXPECT_EQ(GetControlHilite(go), kControlNoPart);
    EXPECT_TRUE(NEWUTILS_HANDLEPICTURE(dialog, kButton, true, false, pressed)) << "controls track themselves";
}

TEST_F(PictureButtonsTest, AClickCountsOnlyWhenLetGoOverThePicture) {
    // Dragged out and let go outside: no click, the normal look is left.
    HoldMouse(Point{30, 50}, Point{30, 150}, 4);
    EXPECT_FALSE(NEWUTILS_HANDLEPICTURE(dialog, kPicture, true, false, pressed));
    std::vector<Rect> drawn = PicturesDrawn();
    ASSERT_GE(drawn.size(), 2u);
    const platform::DrawOp* last = Last("DrawPicture");
    EXPECT_TRUE(EqualRect(&last->rect, &kPictureRect));

    // Starting outside the picture (the look says pressed) it is left, then
    // comes back in and is let go there: the click counts.
    platform::ClearDrawOps(port);
    HoldMouse(Point{30, 200}, Point{30, 50}, 3);
    EXPECT_TRUE(NEWUTILS_HANDLEPICTURE(dialog, kPicture, true, false, pressed));
    EXPECT_GE(PicturesDrawn().size(), 3u) << "pressed, normal when outside, pressed again, then normal";

    // A plain click counts; without redrawing at once the item waits for the next update.
    platform::ClearDrawOps(port);
    EXPECT_TRUE(NEWUTILS_HANDLEPICTURE(dialog, kPicture, false, false, pressed));
    ASSERT_NE(Last("EraseRect"), nullptr);
    EXPECT_TRUE(EqualRect(&Last("EraseRect")->rect, &kPictureRect));
    EXPECT_TRUE(IsWindowUpdatePending(GetDialogWindow(dialog)));

    // Without a pressed picture and without the shifted look nothing is tracked.
    platform::ClearDrawOps(port);
    EXPECT_TRUE(NEWUTILS_HANDLEPICTURE(dialog, kPicture, true, false, nullptr));
    EXPECT_TRUE(PicturesDrawn().empty());
}

TEST_F(PictureButtonsTest, TheShiftedLookMovesThePicture) {
    Rect moved = kPictureRect;
    OffsetRect(&moved, 3, 3);

    // Black and white: the whole rectangle is erased before the moved picture.
    GLOBALVARIABLES_USECOLOUR = false;
    EXPECT_TRUE(NEWUTILS_HANDLEPICTURE(dialog, kPicture, true, true, nullptr));
    const std::vector<platform::DrawOp>& ops = platform::DrawOps(port);
    ASSERT_GE(ops.size(), 2u);
    auto pressedAt = std::find_if(ops.begin(), ops.end(), [&](const platform::DrawOp& op) {
        return op.op == "DrawPicture" && EqualRect(&op.rect, &moved);
    });
    ASSERT_NE(pressedAt, ops.end()) << "the item's own picture, moved 3 right and 3 down";
    ASSERT_NE(pressedAt, ops.begin());
    auto erase = std::find_if(ops.begin(), pressedAt, [](const platform::DrawOp& op) { return op.op == "EraseRect"; });
    ASSERT_NE(erase, pressedAt);
    EXPECT_TRUE(EqualRect(&erase->rect, &kPictureRect));

    // In colour with the background pattern: the uncovered strips are filled.
    GLOBALVARIABLES_USECOLOUR = true;
    PixPatHandle background = NewPixPat();
    const RGBColor tint{0xCCCC, 0xDDDD, 0xEEEE};
    MakeRGBPat(background, &tint);
    GLOBALVARIABLES_THEPPATS[1] = background;
    platform::ClearDrawOps(port);
    EXPECT_TRUE(NEWUTILS_HANDLEPICTURE(dialog, kPicture, true, true, pressed));
    std::vector<Rect> strips;
    for (const platform::DrawOp& op : platform::DrawOps(port))
        if (op.op == "PaintRect") strips.push_back(op.rect);
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_EQ(strips[0].bottom - strips[0].top, 3);
    EXPECT_EQ(strips[1].right - strips[1].left, 3);
    GLOBALVARIABLES_THEPPATS[1] = nullptr;
    DisposePixPat(background);
}

// ---- Copying a folder ----------------------------------------------------------

constexpr OSType kCreator = FourCC("DivA");
constexpr OSType kTextType = FourCC("TEXT");

int gWrites = 0;
int gFailAtWrite = 0;
OSErr CountWrite(LongInt) { return ++gWrites == gFailAtWrite ? dskFulErr : noErr; }

class FolderCopyTest : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        gWrites = 0;
        gFailAtWrite = 0;
        ASSERT_EQ(CARBONSUPPORT_CREATEFOLDER("Source", fsRtDirID, &source), noErr);
        ASSERT_EQ(CARBONSUPPORT_CREATEFOLDER("Destination", fsRtDirID, &destination), noErr);
        ASSERT_EQ(CARBONSUPPORT_CREATEFOLDER("Defaults", fsRtDirID, &defaults), noErr);
        GLOBALVARIABLES_ALTVREFS[0] = defaults;
    }

    static void MakeFile(LongInt dir, const char* name, OSType type, const std::string& data) {
        FSSpec spec;
        ASSERT_EQ(FSMakeFSSpec(0, dir, name, &spec), fnfErr);
        ASSERT_EQ(FSpCreate(&spec, kCreator, type, 0), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
        LongInt count = LongInt(data.size());
        ASSERT_EQ(FSWrite(ref, &count, data.data()), noErr);
        FSClose(ref);
    }
    // The data of a file, or "(none)" when it is missing.
    static std::string Data(LongInt dir, const char* name) {
        FSSpec spec;
        if (FSMakeFSSpec(0, dir, name, &spec) != noErr) return "(none)";
        SmallInt ref = 0;
        if (FSpOpenDF(&spec, fsRdPerm, &ref) != noErr) return "(none)";
        LongInt size = 0;
        GetEOF(ref, &size);
        std::string s(std::size_t(size), '\0');
        FSRead(ref, &size, s.data());
        FSClose(ref);
        return s;
    }
    static LongInt SubFolder(LongInt dir, const char* name) {
        CatInfo info;
        if (GetCatInfo(0, dir, 0, name, &info) != noErr || !info.isFolder) return 0;
        return info.dirID;
    }

    LongInt source = 0, destination = 0, defaults = 0;
};

TEST_F(FolderCopyTest, FilesAreCopiedAndSubFoldersOnlyWhenAsked) {
    MakeFile(source, "Notes", kTextType, "notes");
    MakeFile(source, "Report", kTextType, "report");
    LongInt sub = 0, deeper = 0;
    ASSERT_EQ(CARBONSUPPORT_CREATEFOLDER("Registers", source, &sub), noErr);
    MakeFile(sub, "Register 1", kTextType, "r1");
    ASSERT_EQ(CARBONSUPPORT_CREATEFOLDER("Old", sub, &deeper), noErr);
    MakeFile(deeper, "Register 0", kTextType, "r0");

    EXPECT_EQ(NEWUTILS_FSCOPYFOLDER(source, destination, false, false), noErr);
    EXPECT_EQ(Data(destination, "Notes"), "notes");
    EXPECT_EQ(Data(destination, "Report"), "report");
    EXPECT_EQ(SubFolder(destination, "Registers"), 0) << "sub-folders are skipped entirely";

    // One level of sub-folders: the deeper level follows copyDeeper.
    EXPECT_EQ(NEWUTILS_FSCOPYFOLDER(source, destination, true, false), noErr);
    const LongInt copiedSub = SubFolder(destination, "Registers");
    ASSERT_NE(copiedSub, 0);
    EXPECT_EQ(Data(copiedSub, "Register 1"), "r1");
    EXPECT_EQ(SubFolder(copiedSub, "Old"), 0);

    // Every level; the folder made before is used again.
    EXPECT_EQ(NEWUTILS_FSCOPYFOLDER(source, destination, true, true), noErr);
    EXPECT_EQ(SubFolder(destination, "Registers"), copiedSub);
    EXPECT_EQ(Data(SubFolder(copiedSub, "Old"), "Register 0"), "r0");
}

TEST_F(FolderCopyTest, CompanyFilesGoToTheDefaultsFolderWithoutTheirMarker) {
    MakeFile(source, "\xE2\x80\xA2" "Acme Widgets", kCompanyFileType, "marked");  // a bullet before the name
    MakeFile(source, "Baker & Sons", kCompanyFileType, "plain");
    MakeFile(source, "Read Me", kTextType, "text");

    EXPECT_EQ(NEWUTILS_FSCOPYFOLDER(source, destination, false, false), noErr);
    EXPECT_EQ(Data(defaults, "Acme Widgets"), "marked") << "the marker is dropped";
    EXPECT_EQ(Data(defaults, "Baker & Sons"), "plain") << "a name without a marker keeps its first character";
    EXPECT_EQ(Data(defaults, "aker & Sons"), "(none)");
    EXPECT_EQ(Data(destination, "Acme Widgets"), "(none)") << "company files do not go to the destination";
    EXPECT_EQ(Data(destination, "Baker & Sons"), "(none)");
    EXPECT_EQ(Data(destination, "Read Me"), "text");

    EXPECT_EQ(newutils::CompanyNameWithoutMarker("~Old"), "Old");
    EXPECT_EQ(newutils::CompanyNameWithoutMarker("\xC3\x89" "cole"), "\xC3\x89" "cole")
        << "an accented letter is no marker";
    EXPECT_EQ(newutils::CompanyNameWithoutMarker("-"), "-") << "a marker alone stays";
}

TEST_F(FolderCopyTest, ACompanyOfTheSameNameIsNeverOverwritten) {
    MakeFile(defaults, "Acme Widgets", kCompanyFileType, "the company in use");
    MakeFile(source, "\xE2\x80\xA2" "Acme Widgets", kCompanyFileType, "from the backup");
    MakeFile(source, "Zebra Notes", kTextType, "after it");

    EXPECT_EQ(NEWUTILS_FSCOPYFOLDER(source, destination, false, false), dupFNErr) << "the copy says what it left out";
    EXPECT_EQ(Data(defaults, "Acme Widgets"), "the company in use");
    EXPECT_EQ(Data(defaults, "\xE2\x80\xA2" "Acme Widgets"), "(none)");
    EXPECT_EQ(Data(destination, "Zebra Notes"), "after it") << "the other files are still copied";
}

TEST_F(FolderCopyTest, TheFirstFailedCopyEndsTheCopy) {
    MakeFile(source, "A First", kTextType, "one");
    MakeFile(source, "B Second", kTextType, "two");
    MakeFile(source, "C Third", kTextType, "three");
    carbonsupport::SetCopyWriteHookForTesting(&CountWrite);
    gFailAtWrite = 3;  // the second file's data fork (each file's forks are written in one or more writes)
    const SmallInt result = NEWUTILS_FSCOPYFOLDER(source, destination, false, false);
    carbonsupport::SetCopyWriteHookForTesting(nullptr);
    EXPECT_EQ(result, dskFulErr);
    EXPECT_EQ(Data(destination, "A First"), "one") << "files copied before it stay copied";
    EXPECT_EQ(Data(destination, "C Third"), "(none)");
}

}  // namespace
