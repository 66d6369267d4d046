// The About box and the supplies order: the box shows the product, the
// version with its build note and closes at the first key or click; the
// supplies order with True never shows the box; a missing order-form file or
// picture is told and prints nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/ScriptedUser.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"
#include "ui/Utilities.h"

namespace {

using platform::ScriptedUser;

class AboutBox : public ScratchHome {
protected:
    ScriptedUser& user = ScriptedUser::Get();
};

TEST_F(AboutBox, ShowsTheVersionAndClosesAtAKeyOrAClick) {
    for (const char* close : {"key", "click"}) {
        SCOPED_TRACE(close);
        user.waitDialog(kAboutDialog)
            .expectItemText(kAboutProductItem, "Zeruvu Varezev")
            .expectItemText(kAboutVersionItem, "17.0 (1)")
            .screenshot(testsupport::ScreensFolder("about") + "/about-box.png");
        if (std::string(close) == "key")
            user.key("return");
        else
            user.clickItem(kAboutProductItem);
        UTILITIES_DOABOUT(false);
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(user.describeScreen(), "no window on screen");
    }
}

// The tax-table file delivered with the program names its year.
TEST_F(AboutBox, ShowsTheYearOfTheTaxTables) {
    std::ifstream in(PAYROLL_TAX_FILE, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(bytes.empty());
    LongInt folder = 0;
    ASSERT_EQ(DirCreate(0, fsRtDirID, Str255("Tax Tables"), &folder), noErr);
    GLOBALVARIABLES_ALTVREFS[6] = folder;
    FSSpec spec{};
    FSMakeFSSpec(0, folder, Str255("Zeruvu Rivodadi.tax"), &spec);
    ASSERT_EQ(FSpCreate(&spec, FourCC("DivA"), FourCC("RBtx"), 0), noErr);
    ASSERT_EQ(platform::WriteResourceFork(spec, bytes), noErr);
    user.waitDialog(kAboutDialog).expectItemText(kAboutTaxTableItem, "Rivodadi v. 2026").key("return");
    UTILITIES_DOABOUT(false);
    EXPECT_TRUE(user.finished());
}

TEST_F(AboutBox, TheSuppliesOrderNeverShowsTheBoxAndToldWhatIsMissing) {
    // Cancel in the question prints nothing.
    user.waitAlert().alertButton(3);
    UTILITIES_DOABOUT(true);
    EXPECT_TRUE(user.finished());
    ASSERT_EQ(platform::ShownAlerts().size(), 1u);
    EXPECT_EQ(platform::ShownAlerts()[0].alertID, kOrderFormAlert);

    // Form 1 without the resources file: told, nothing printed.
    user.waitAlert().alertButton(1);
    UTILITIES_ORDERSUPPLIES(1);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(platform::ShownAlerts().back().texts.at(0),
              "Can't open the \"Zeruvu Payroll Resources\" file.  This must be in \"Defaults ƒ\" folder.");
}

}  // namespace
