// The screens of a first start and of the main window's tabs, written as PNG
// files for people to look at (<build>/screens/first-start, or the folder the
// setting PAYROLL_SCREENS names). The pictures are not compared byte for
// byte; the test checks that each screen was reached and written, and a few
// things a person would see at once: every window is filled with its
// background (the strips of its static texts too), the splash has gone
// before the company choice and the login, the update offer shows the program's icon and
// its heading in bold type.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/Program.h"
#include "app/ToolbarSupport.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/app/ProgramRunFixture.h"

namespace {

using namespace programrun;

constexpr SmallInt kLoginDialog = 735;
constexpr SmallInt kUpdateOfferDialog = 19004;

std::string ScreensFolder() {
    if (const char* out = std::getenv("PAYROLL_SCREENS"); out && *out) return out;
    return (fs::path(PAYROLL_RESOURCE_FILE).parent_path() / "screens").string();
}

// The toolbar tab of a main-window mode and the file name of its picture.
struct TabShot {
    SmallInt tab;
    SmallInt mode;
    const char* file;
};
const std::vector<TabShot>& Tabs() {
    static const std::vector<TabShot> tabs = {
        {1, kModeCompany, "tab-1-company"},          {2, kModeHR, "tab-2-hr"},
        {3, kModeEmployees, "tab-3-employees"},      {4, kModePayrollItems, "tab-4-payroll-items"},
        {5, kModeProcessPayroll, "tab-5-process-payroll"}, {6, kModeReports, "tab-6-reports"},
        {7, kModeLiabilities, "tab-7-liabilities"},
    };
    return tabs;
}

bool SameColour(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The colour of a global point of the composed screen.
RGBColor ScreenPixel(Point global) {
    platform::DrawScreen();
    return platform::PortPixel(platform::ScreenPort(), global.h, global.v);
}

class Screens : public ProgramRun {
protected:
    std::string folder = ScreensFolder() + "/first-start";
    std::vector<std::string> written;

    // Empties the folder of the first-start pictures (only the test that
    // writes them does, as tests of this suite run side by side).
    void startFolder() {
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    // A PNG of the whole screen as it stands when the script reaches it.
    void shot(const std::string& name) {
        const std::string path = folder + "/" + name + ".png";
        user.screenshot(path).then([this, path] { written.push_back(path); });
    }
    // The toolbar's tabs one after the other, each written once it is open,
    // then File > Quit.
    void visitTab(std::size_t i) {
        if (i == Tabs().size()) {
            user.menu(15001, 20);
            return;
        }
        user.then([this, i] {
            user.clickAt(ToolbarTabPoint(Tabs()[i].tab));
            user.then([this, i] {
                EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, Tabs()[i].mode) << Tabs()[i].file;
                shot(Tabs()[i].file);
                visitTab(i + 1);
            });
        });
    }
};

TEST_F(Screens, FirstStartAndEveryTabAreWrittenForPeopleToLookAt) {
    startFolder();
    bool splashGoneAtChoice = false, splashGoneAtLogin = false;
    RGBColor offerBackground{}, offerTextStrip{0, 0, 0};
    int offerIconInk = 0;  // pixels of the icon's place that are not the background
    RGBColor choiceBackground{}, choiceTextStrip{0, 0, 0};
    Style offerHeadingFace = normal;
    SmallInt offerHeadingSize = 0, offerTextSize = 0;

    user.waitAlert();
    shot("01-install-folder");
    user.alertButton(1);
    user.waitDialog(kAgreementDialog);
    shot("02-agreement");
    user.clickItem(2);
    user.waitAlert();
    shot("03-forms-program-missing");
    user.alertButton(1);
    user.waitDialog(kCompanyChoiceDialog).then([&] {
        splashGoneAtChoice = NEWTYPES_THEOPENINGDIALOG == nullptr;
        // The first static text's strip, past its words, against the window's corner.
        DialogPtr choice = GetDialogFromWindow(user.frontWindow());
        const Rect text = platform::DialogItemRect(choice, 3);
        choiceTextStrip = ScreenPixel(GlobalOf(user.frontWindow(), Point{SmallInt(text.top + 2), SmallInt(text.right - 3)}));
        choiceBackground = ScreenPixel(GlobalOf(user.frontWindow(), Point{3, 3}));
    });
    shot("04-company-choice");
    user.clickItem(kChoiceOpenItem);
    user.waitAlert();
    shot("05-tax-rates");
    user.alertButton(2);
    user.waitDialog(kLoginDialog).then([&] { splashGoneAtLogin = NEWTYPES_THEOPENINGDIALOG == nullptr; });
    shot("06-login");
    user.type("payclerk");
    shot("07-login-typed");
    user.key("return");
    user.waitDialog(kPaymentInquiryDialog);
    shot("07b-payment-history");
    user.clickItem(kPayInqDone);
    user.waitDialog(kUpdateOfferDialog).then([&] {
        DialogPtr offer = GetDialogFromWindow(user.frontWindow());
        const Rect icon = platform::DialogItemRect(offer, 4);
        Point centre{SmallInt((icon.top + icon.bottom) / 2), SmallInt((icon.left + icon.right) / 2)};
        Point corner{SmallInt(icon.bottom + 4), SmallInt(icon.left)};
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(user.frontWindow());
        LocalToGlobal(&centre);
        LocalToGlobal(&corner);
        SetPort(saved);
        offerBackground = ScreenPixel(corner);
        // The icon's outline and picture (its middle may be as white as the dialog).
        platform::DrawScreen();
        for (SmallInt v = icon.top; v < icon.bottom; ++v)
            for (SmallInt h = icon.left; h < icon.right; ++h)
                offerIconInk += !SameColour(
                    platform::PortPixel(platform::ScreenPort(), SmallInt(centre.h + h - (icon.left + icon.right) / 2),
                                        SmallInt(centre.v + v - (icon.top + icon.bottom) / 2)),
                    offerBackground);
        const Rect heading = platform::DialogItemRect(offer, 6);
        offerTextStrip =
            ScreenPixel(GlobalOf(user.frontWindow(), Point{SmallInt(heading.top + 2), SmallInt(heading.right - 3)}));
        for (const auto& op : platform::DrawOps(user.frontWindow())) {
            if (op.op != "Text") continue;
            if (op.text == "Check for updates automatically?") {
                offerHeadingFace = op.face;
                offerHeadingSize = op.size;
            }
            if (op.text.rfind("The program can look", 0) == 0) offerTextSize = op.size;
        }
    });
    shot("08-update-offer");
    user.clickItem(2);
    user.waitAlert();
    shot("09-holiday-dates");
    user.alertButton(1);
    // The start wizard, where every start ends; on to the Employees tab.
    user.waitDialog(22000);
    shot("10-start-wizard");
    user.clickItem(6);
    visitTab(0);

    ASSERT_EQ(RunPayroll(), 0);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_TRUE(splashGoneAtChoice);
    EXPECT_TRUE(splashGoneAtLogin);
    // Something is drawn in the icon's place of the update offer.
    EXPECT_GT(offerIconInk, 60);
    // Static texts sit on their window's background, not on a strip of another colour.
    EXPECT_TRUE(SameColour(choiceTextStrip, choiceBackground)) << "company choice";
    EXPECT_TRUE(SameColour(offerTextStrip, offerBackground)) << "update offer";
    // The update offer's heading in the small bold system font, its text in the small one.
    EXPECT_EQ(offerHeadingFace & bold, bold);
    EXPECT_EQ(offerHeadingSize, 10);
    EXPECT_EQ(offerTextSize, 10);
    EXPECT_EQ(written.size(), 11 + Tabs().size());
    for (const std::string& path : written) {
        EXPECT_TRUE(fs::exists(path)) << path;
        if (fs::exists(path)) {
            EXPECT_GT(fs::file_size(path), 1000u) << path;
        }
    }
}

// The scripted user's "png" step, from a script text: the screen is written
// where the step says ("~/" is the home folder); a path that cannot be
// written stops the script with a message naming it.
TEST_F(Screens, PngStepOfAScriptWritesTheScreen) {
    platform::DrawScreen();
    user.parse("png \"~/shot.png\"\n");
    EXPECT_THROW(user.parse("png shot.png\n"), platform::ScriptFailure);
    EXPECT_THROW(user.parse("png \"a.png\" \"b.png\"\n"), platform::ScriptFailure);
    EXPECT_EQ(user.pendingSteps(), 1u);
    EXPECT_FALSE(user.supplyInput(false));
    EXPECT_TRUE(exists("shot.png"));

    user.parse("png \"/nonexistent-folder/x/shot.png\"\n");
    try {
        user.supplyInput(false);
        ADD_FAILURE() << "an unwritable path was taken";
    } catch (const platform::ScriptFailure& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-folder/x/shot.png"), std::string::npos) << e.what();
    }
}

}  // namespace
