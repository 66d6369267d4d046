// The Company tab looks the same after its bank dialogs as before them: a
// click on an icon button of the tab (Bank Info, Direct Deposit) leaves the
// window's font and colours as they were, so what the window draws afterwards
// is drawn as before.
#include <gtest/gtest.h>

#include <string>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "company/EditCompInfoScreen.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/support/Screens.h"
#include "ui/MyIconUtils.h"

namespace {

using namespace programrun;

constexpr SmallInt kCompanyTab = 1;
constexpr SmallInt kBankInfoIcon = 1100, kDirectDepositIcon = 1101;
constexpr SmallInt kDirectDepositDialog = 11310;

// The main window's port as the window shows it: its font and background.
struct Look {
    SmallInt font = -1, size = -1;
    Style face = 0;
    RGBColor background{};
    bool operator==(const Look& o) const {
        return font == o.font && size == o.size && face == o.face && background.red == o.background.red &&
               background.green == o.background.green && background.blue == o.background.blue;
    }
};
Look LookOf(WindowPtr w) {
    GrafPtr p = GetWindowPort(w);
    return Look{p->txFont, p->txSize, p->txFace, p->rgbBkColor};
}

using BankDialogsSession = ProgramRun;

TEST_F(BankDialogsSession, TheCompanyTabKeepsItsFontAndBackgroundAfterTheBankDialogs) {
    const std::string screens = testsupport::ScreensFolder("company");
    FirstStart();
    Look before, afterBank, afterDeposit;
    Steps({
        [&] { user.clickAt(ToolbarTabPoint(kCompanyTab)); },
        [&] {
            before = LookOf(EZWindow());
            user.screenshot(screens + "/tab-before-bank-dialogs.png");
            user.clickAt(GlobalCentre(EZWindow(), MYICONUTILS_GETICONLOCATION(kBankInfoIcon)));
            user.waitDialog(kBankInfoDialog).clickItem(2);
        },
        [&] {
            afterBank = LookOf(EZWindow());
            user.clickAt(GlobalCentre(EZWindow(), MYICONUTILS_GETICONLOCATION(kDirectDepositIcon)));
            user.waitDialog(kDirectDepositDialog).clickItem(2);
        },
        [&] {
            afterDeposit = LookOf(EZWindow());
            InvalEZWindow();
            user.screenshot(screens + "/tab-after-bank-dialogs.png");
            user.menu(15001, 20);
        },
    });
    runToEnd();
    EXPECT_TRUE(afterBank == before) << "font " << afterBank.font << " size " << afterBank.size;
    EXPECT_TRUE(afterDeposit == before) << "font " << afterDeposit.font << " size " << afterDeposit.size;
}

}  // namespace
