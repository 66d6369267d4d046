// The options dialog of a posting of liability checks (dialog 3506), driven by
// the scripted user: the choices come back and the cash account is kept in
// the link-list file; a bad date or half an account keeps the dialog open; a
// missing link list or a company without registers ends it before it opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "links/BrovikLink.h"
#include "links/LiabPostOptions.h"
#include "links/QuickBooksLink.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/Screens.h"
#include "ui/Utilities.h"

namespace {

using namespace links::liabposting;
using platform::ShownAlerts;

class LiabPostOptions : public payruntest::SampleCompany {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        GLOBALVARIABLES_MENULINKTO = 1;
        BROVIKLINK_SETRIGHTLINKS();
        user.clear();
    }

    static void MakeLinkFile(const char* name) {
        BrovikLinkRec r{};
        r.kind = kLinkKindTotals;
        r.number = PStr<33>("1010");
        BrovikLinkHndl chain = nullptr;
        links::AppendBrovikLink(chain, r);
        ASSERT_EQ(links::SaveBrovikLinks(Str255(name), chain), noErr);
        links::DisposeBrovikLinks(chain);
    }
    // 'Acct' id of the link-list file as text; "<none>" when missing.
    static std::string AccountResource(const char* file, ResID id) {
        const SmallInt previous = CurResFile();
        const SmallInt ref = HOpenResFile(0, GLOBALVARIABLES_ALTVREFS[18], Str255(file), fsRdPerm);
        if (ref <= 0) return "<none>";
        UseResFile(ref);
        std::string text = "<none>";
        if (Handle h = Get1Resource(kAccountResource, id))
            text.assign(*h + 1, std::size_t(uint8_t((*h)[0])));
        CloseResFile(ref);
        UseResFile(previous);
        return text;
    }
    static std::string RegisterItem(SmallInt item) {
        Str255 name;
        GetMenuItemText(GLOBALVARIABLES_THEMENU[10], item, name);
        return name.utf8();
    }

    struct Result {
        bool ok = false;
        bool allow = false;
        Str255 accountName, registerName, accountNumber;
        LongWord date = 0;
    };
    Result run(bool brovik = true) {
        Result r;
        r.ok = QUICKBOOKSLINK_GETLIABPOSTOPTIONS(brovik, r.allow, r.accountName, r.registerName, r.accountNumber,
                                                 r.date);
        return r;
    }
};

TEST_F(LiabPostOptions, ChoicesComeBackAndTheCashAccountIsKept) {
    MakeLinkFile("BrovikLinks");
    ASSERT_GE(CountMenuItems(GLOBALVARIABLES_THEMENU[10]), kFirstRegisterItem);
    const std::string registerName = RegisterItem(kFirstRegisterItem);
    user.waitDialog(kDialogID)
        .expectItemText(kDateField, "12/11/26")
        .type("12/4/26")
        .clickItem(kNumberField)
        .type("1020")
        .clickItem(kNameField)
        .type("Tax Account")
        .clickItem(kAllowPosted)
        .popup(kRegisterPopup, registerName)
        .screenshot(testsupport::ScreensFolder("links") + "/liability-post-options.png")
        .clickItem(kOK);
    const Result r = run();
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.allow);
    EXPECT_EQ(r.accountNumber, "1020");
    EXPECT_EQ(r.accountName, "Tax Account");
    EXPECT_EQ(r.registerName.utf8(), registerName);
    EXPECT_TRUE(UTILITIES_SAMEDAY(r.date, LongWord(platform::MacSeconds(2026, 12, 4, 1, 1, 1))));
    EXPECT_EQ(AccountResource("BrovikLinks", kAccountNumberID), "1020");
    EXPECT_EQ(AccountResource("BrovikLinks", kAccountNameID), "Tax Account");

    // The next time the kept account is shown; Cancel changes nothing.
    user.clear();
    user.waitDialog(kDialogID).expectItemText(kNumberField, "1020").expectItemText(kNameField, "Tax Account")
        .clickItem(kCancel);
    EXPECT_FALSE(run().ok);
    EXPECT_EQ(AccountResource("BrovikLinks", kAccountNumberID), "1020");
}

TEST_F(LiabPostOptions, BadEntriesKeepTheDialogOpen) {
    MakeLinkFile("QBLinks");
    struct Case {
        const char* what;
        const char* date;
        const char* number;
        const char* name;
        const char* message;
    } cases[] = {
        {"no date", "December 4", "", "", "I can't read the date you entered."},
        {"a number without a name", "12/4/26", "1020", "", "You must provide both the cash account number and name!"},
        {"a name without a number", "12/4/26", "", "Tax Account", "You must provide both the cash account number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        user.clear();
        user.waitDialog(kDialogID).type(c.date);
        if (*c.number) user.clickItem(kNumberField).type(c.number);
        if (*c.name) user.clickItem(kNameField).type(c.name);
        user.clickItem(kOK).alertButton(1).expectDialog(kDialogID).clickItem(kCancel);
        const std::size_t before = ShownAlerts().size();
        EXPECT_FALSE(run(false).ok);
        ASSERT_EQ(ShownAlerts().size(), before + 1);
        EXPECT_NE(ShownAlerts().back().texts.back().find(c.message), std::string::npos)
            << ShownAlerts().back().texts.back();
        EXPECT_EQ(AccountResource("QBLinks", kAccountNumberID), "<none>") << "nothing is kept";
    }
}

TEST_F(LiabPostOptions, NoLinkListOrNoRegisterEndsBeforeTheDialog) {
    // No link list: the person does not want to designate accounts now.
    user.alertButton(2);
    std::size_t before = ShownAlerts().size();
    EXPECT_FALSE(run().ok);
    ASSERT_EQ(ShownAlerts().size(), before + 1);
    EXPECT_NE(ShownAlerts().back().texts.back().find("You haven't designated accounts for Brovik, which you must do "
                                                     "before posting."),
              std::string::npos)
        << ShownAlerts().back().texts.back();

    // A company without check registers.
    MakeLinkFile("BrovikLinks");
    MenuRef menu = GLOBALVARIABLES_THEMENU[10];
    while (CountMenuItems(menu) >= kFirstRegisterItem) DeleteMenuItem(menu, kFirstRegisterItem);
    user.clear();
    user.alertButton(1);
    before = ShownAlerts().size();
    EXPECT_FALSE(run().ok);
    ASSERT_EQ(ShownAlerts().size(), before + 1);
    EXPECT_NE(ShownAlerts().back().texts.back().find("You have no check registers to export from!"),
              std::string::npos);
}

}  // namespace
