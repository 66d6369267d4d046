// Reaching and moving dialog items as controls, and the default-button outline.
#include <gtest/gtest.h>

#include <string>

#include "app/GlobalVariables.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "tests/support/ScratchHome.h"
#include "ui/Utilities.h"

namespace {

// The rectangle every item starts at: (10, 20, 30, 120) (top, left, bottom, right).
constexpr Rect kStart{10, 20, 30, 120};

class ControlHelpersTest : public ScratchHome {
protected:
    DialogPtr dialog = nullptr;

    void SetUp() override {
        ScratchHome::SetUp();
        GLOBALVARIABLES_RESETALL();
    }
    void TearDown() override {
        if (dialog) DisposeDialog(dialog);
        ScratchHome::TearDown();
    }

    // A dialog whose item 1 is a button or a static text, then a static text,
    // a check box and an editable text, all at kStart.
    DialogPtr Make(bool firstIsButton) {
        std::string ditl = platform::EncodeDITL({
            {firstIsButton ? DialogItemType(ctrlItem + btnCtrl) : DialogItemType(statText), kStart, "OK", 0},
            {statText | itemDisable, kStart, "Name:", 0},
            {ctrlItem + chkCtrl, kStart, "Active", 0},
            {editText, kStart, "Acme", 0},
        });
        Handle items = nullptr;
        PtrToHand(ditl.data(), &items, Size(ditl.size()));
        Rect bounds{100, 100, 300, 400};
        dialog = NewDialog(nullptr, &bounds, Str255("Items"), true, movableDBoxProc, kFirstWindowOfClass, false, 0,
                           items);
        DisposeHandle(items);
        return dialog;
    }
};

bool Same(const Rect& a, const Rect& b) { return EqualRect(&a, &b); }

TEST_F(ControlHelpersTest, MovingItemsKeepsTheirSizeAndTakesTheirControls) {
    ASSERT_NE(Make(true), nullptr);
    struct {
        DialogItemIndex item;
        bool isControl;
        bool hasControl;  // GetDialogItemAsControl: a static text's control carries its font style
    } cases[] = {{1, true, true}, {2, false, true}, {3, true, true}, {4, false, false}};
    const Rect expected{60, 50, 80, 150};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        DialogItemType kindBefore;
        Handle handleBefore;
        Rect box;
        GetDialogItem(dialog, c.item, &kindBefore, &handleBefore, &box);
        UTILITIES_MOVECONTROLASDIALOGITEM(dialog, c.item, 50, 60);
        DialogItemType kind;
        Handle handle;
        GetDialogItem(dialog, c.item, &kind, &handle, &box);
        EXPECT_TRUE(Same(box, expected));
        EXPECT_EQ(kind, kindBefore);
        EXPECT_EQ(handle, handleBefore);
        // The item's handle is its control for control items, its own handle otherwise.
        ControlHandle control = UTILITIES_GETCHANDLE(dialog, c.item);
        EXPECT_EQ(reinterpret_cast<Handle>(control), handle);
        ControlHandle asControl = nullptr;
        EXPECT_EQ(GetDialogItemAsControl(dialog, c.item, &asControl) == noErr, c.hasControl);
        if (c.isControl) {
            EXPECT_EQ(asControl, control);
            Rect bounds;
            GetControlBounds(control, &bounds);
            EXPECT_TRUE(Same(bounds, expected));
        }
    }
    EXPECT_EQ(platform::DialogItemTextUtf8(dialog, 4), "Acme") << "a moved text field keeps its text";
}

TEST_F(ControlHelpersTest, TheLittleDefaultOutlineFramesOnlyAButton) {
    for (bool button : {true, false}) {
        SCOPED_TRACE(button);
        ASSERT_NE(Make(button), nullptr);
        GrafPtr before = nullptr;
        GetPort(&before);
        GrafPtr port = GetDialogPort(dialog);
        platform::ClearDrawOps(port);
        UTILITIES_DRAWLILDEFAULT(dialog);
        UTILITIES_DRAWDEFAULT(dialog);
        GrafPtr after = nullptr;
        GetPort(&after);
        EXPECT_EQ(after, before);
        int frames = 0;
        for (const auto& op : platform::DrawOps(port)) {
            if (op.op != "FrameRoundRect") continue;
            ++frames;
            EXPECT_TRUE(Same(op.rect, Rect{6, 16, 34, 124}));
            EXPECT_EQ(op.a, 16);
            EXPECT_EQ(op.b, 16);
        }
        EXPECT_EQ(frames, button ? 1 : 0);
        EXPECT_EQ(port->pnSize.h, 1) << "the pen is normal again";
        DisposeDialog(dialog);
        dialog = nullptr;
    }
}

TEST_F(ControlHelpersTest, MakingDirtyMarksTheLoadedData) {
    GLOBALVARIABLES_DIRTY = false;
    UTILITIES_DOMAKEDIRTY();
    EXPECT_TRUE(GLOBALVARIABLES_DIRTY);
}

}  // namespace
