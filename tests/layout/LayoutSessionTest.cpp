// A session with the layout editor on the sample company's voucher check:
// the net-pay amount is moved and a line of text added, the form is saved,
// and the next printed check shows both.
#include <gtest/gtest.h>

#include <string>

#include "layout/SGlobalVariables.h"
#include "layout/SUtilities.h"
#include "layout/SetupLoops.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Fonts.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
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
