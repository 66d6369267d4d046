// A session with the layout editor on the sample company's voucher check:
// the net-pay amount is moved and a line of text added, the form is saved,
// and the next printed check shows both.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "layout/SGlobalVariables.h"
#include "layout/SUtilities.h"
#include "layout/SetupLoops.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Fonts.h"
#include "platform/Menus.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/platform/PdfProbe.h"
#include "tests/support/Screens.h"

namespace {

using testsupport::ScreensFolder;

class LayoutSession : public payruntest::SampleCompany {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        open("Lopez, Maria");
    }
    static bool print(bool drawOnly) {
        PMPrintSettings settings = nullptr;
        const bool result = SETPRINTUNIT_STUFFTEMPREC(false, drawOnly, settings);
        if (settings) PMRelease(settings);
        return result;
    }
    // The left edge at which the check's amount in figures is drawn, -1 when not drawn.
    static int amountEnd() {
        GrafPtr port = platform::NewRecordingPort(Rect{-18, -18, 774, 594});
        SetPort(port);
        int end = -1;
        if (print(true))
            for (const platform::DrawOp& op : platform::DrawOps(port))
                if (end < 0 && op.op == "Text" && op.text.find("1,754.82") != std::string::npos) end = op.to.h;
        platform::DisposePort(port);
        return end;
    }
};

// What the Edit menu offers, and the fields of the layout.
struct EditMenuSeen {
    bool cut, duplicate, align;
    std::string undo;
    int fields;
    bool operator==(const EditMenuSeen&) const = default;
};
void PrintTo(const EditMenuSeen& s, std::ostream* os) {
    *os << "{cut " << s.cut << ", duplicate " << s.duplicate << ", align " << s.align << ", \"" << s.undo << "\", "
        << s.fields << " fields}";
}

// The tools palette floats in front of the layout window, and the Edit menu
// still follows the layout's selection: with every field selected Cut is off
// and Duplicate and Align on, Command-D duplicates them all, Clear removes
// them and Undo names what it undoes, brings them back and turns into Redo.
TEST_F(LayoutSession, TheEditMenuFollowsTheSelectionWithThePaletteInFront) {
    FSSpec form{};
    form.parID = GLOBALVARIABLES_ALTVREFS[4];
    form.name = Str63(Str255(TheDefaults().fileNames[kFileCheckForm]));
    std::vector<EditMenuSeen> seen;
    const auto note = [&] {
        MenuRef edit = SGLOBALVARIABLES_STHEMENU.edit;
        Str255 undo;
        GetMenuItemText(edit, 1, undo);
        seen.push_back({IsMenuItemEnabled(edit, 3), IsMenuItemEnabled(edit, 9), IsMenuItemEnabled(edit, 16), undo.utf8(),
                        layouteditor::FieldCount()});
    };
    bool paletteInFront = false;
    int fields = 0;
    user.then([&] {
            paletteInFront = platform::IsFloatingWindow(FrontWindow());
            fields = layouteditor::FieldCount();
        })
        .menu(kEditorEditMenu, 7)
        .then(note)
        .key("cmd-d")
        .then(note)
        .menu(kEditorEditMenu, 7)
        .menu(kEditorEditMenu, 6)
        .then(note)
        .menu(kEditorEditMenu, 1)
        .then(note)
        .key("cmd-q")
        .waitAlert()
        .alertButton(2);
    SETUPLOOPS_SETUPLOOP(false, false, 0, form);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_TRUE(paletteInFront);
    ASSERT_GT(fields, 1);
    const std::vector<EditMenuSeen> expected = {
        {false, true, true, "Undo", fields},
        {false, true, true, "Undo", 2 * fields},
        {false, false, false, "Undo delete", 0},
        // The fields come back selected, and the menu acts on them at once.
        {false, true, true, "Redo delete", 2 * fields},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(LayoutSession, AMovedAmountAndAnAddedTextShowOnTheNextPrintedCheck) {
    const int endBefore = amountEnd();
    ASSERT_EQ(endBefore, 480 + platform::TextWidthIn(kFontIDHelvetica, 11, bold, "**999,999.99"));

    FSSpec form{};
    form.parID = GLOBALVARIABLES_ALTVREFS[4];
    form.name = Str63(Str255(TheDefaults().fileNames[kFileCheckForm]));
    const std::string screens = ScreensFolder("layout-editor");
    // Once the editor shows the form: drag the amount (top 92, left 480) 40
    // to the left, add a text field lower down, look, save and leave.
    user.then([this, screens] {
        user.screenshot(screens + "/voucher-check-opened.png");
        Point from{};
        SUTILITIES_OFFPOINT(Point{97, 490}, from);
        SetPortWindowPort(SGLOBALVARIABLES_SETUPWINDOW);
        LocalToGlobal(&from);
        user.dragAt(from, Point{from.v, SmallInt(from.h - 40)}, 6);
        // Four pages down (50 points each), so that the new text lands at the
        // page's left edge 210 points down, where nothing else is printed.
        for (int i = 0; i < 4; ++i) user.clickControl(1, 23);
        user.menu(kEditorFieldsMenu, 3)
            .waitDialog(5007)
            .type("Thanks!")
            .screenshot(screens + "/text-field-dialog.png")
            .clickItem(1)
            .screenshot(screens + "/voucher-check-edited.png")
            .key("cmd-s")
            .key("cmd-q");
    });
    SETUPLOOPS_SETUPLOOP(false, false, 0, form);
    EXPECT_TRUE(user.finished());
    EXPECT_FALSE(GLOBALVARIABLES_DONEFLAG);

    // The form was saved and read again for printing.
    const int endAfter = amountEnd();
    EXPECT_GE(endAfter, endBefore - 50);
    EXPECT_LE(endAfter, endBefore - 30);
    ASSERT_TRUE(print(false));
    const std::string pdf = platform::LastPrintedPDF();
    ASSERT_FALSE(pdf.empty());
    if (const auto text = pdfprobe::Text(pdf)) {
        EXPECT_NE(text->find("Thanks!"), std::string::npos) << *text;
        EXPECT_NE(text->find("1,754.82"), std::string::npos) << *text;
    }
    int exitCode = 0;
    pdfprobe::Run({"pdftoppm", "-r", "80", "-png", "-singlefile", pdf, screens + "/printed-check"}, &exitCode);
}

}  // namespace
