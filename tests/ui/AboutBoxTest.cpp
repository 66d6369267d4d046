// The About box and the supplies order: the box shows the product, the
// version with its build note and closes at the first key or click; the
// supplies order with True never shows the box; a missing order-form file or
// picture is told and prints nothing.
#include <gtest/gtest.h>

#include <string>

#include "app/GlobalVariables.h"
#include "platform/Dialogs.h"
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
