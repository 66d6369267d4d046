// The choice of a check form before a register entry or a liability check is
// printed: dialogs 3507 and 22051, driven by the scripted user.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "app/GlobalVariables.h"
#include "app/MainMenus.h"
#include "ledgers/V9CheckEdit.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Menus.h"
#include "platform/ScriptedUser.h"
#include "tests/support/ScratchHome.h"

namespace {

class CheckFormChoice : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        platform::SetClockForTesting(platform::MacSeconds(2027, 1, 8, 10, 30, 0));
    }
    void TearDown() override {
        platform::ScriptedUser::Get().clear();
        ScratchHome::TearDown();
    }
    // The check-form menu as start-up leaves it: held in its slot, not inserted.
    static void forms(std::initializer_list<const char*> names) {
        MenuRef menu = NewMenu(kCheckFormMenu, Str255("Check Forms"));
        for (const char* name : names) AppendMenuItemText(menu, Str255(name));
        GLOBALVARIABLES_NEWP7MENUS[kCheckFormSlot] = menu;
    }
    static platform::ScriptedUser& user() { return platform::ScriptedUser::Get(); }
    static std::string lastAlertText() {
        const auto& alerts = platform::ShownAlerts();
        return alerts.empty() || alerts.back().texts.empty() ? std::string() : alerts.back().texts[0];
    }
};

TEST_F(CheckFormChoice, NoCheckFormIsToldAndGivesNoName) {
    forms({});
    for (const bool reprint : {false, true}) {
        SCOPED_TRACE(reprint);
        user().clear();
        user().alertButton(1);
        EXPECT_TRUE(ReturnOptionalTempFile(reprint).empty());
        EXPECT_EQ(lastAlertText(), reprint ? "You can't reprint until you have created a checkform!"
                                           : "You can't print until you have created a checkform!");
        LongInt number = 501;
        LongWord date = 77;
        user().clear();
        user().alertButton(1);
        EXPECT_TRUE(V9CHECKEDIT_RETURNOPTIONALTEMPFILEWITHCHECKNUM(reprint, number, date, true, false).empty());
        EXPECT_EQ(number, 501);
        EXPECT_EQ(date, 77u);
        EXPECT_TRUE(user().finished());
    }
    // The copied menu is gone again.
    EXPECT_EQ(GetMenuHandle(kCheckFormChoiceMenu), nullptr);
}

TEST_F(CheckFormChoice, FormDialogOpensOnTheFirstForm) {
    forms({"Voucher Check", "Three Checks per Page", "Liability Check - Top", "Wallet Check"});
    user().clear();
    user()
        .waitDialog(kCheckFormDialog)
        .expectItemValue(kCheckFormPopup, 1)
        .then([] { EXPECT_NE(user().itemText(3).find("check form to reprint on"), std::string::npos); })
        .popup(kCheckFormPopup, 4)
        .clickItem(kCheckFormOK);
    EXPECT_EQ(ReturnOptionalTempFile(true).utf8(), "Wallet Check");
    EXPECT_TRUE(user().finished());
    EXPECT_EQ(GetMenuHandle(kCheckFormChoiceMenu), nullptr);

    // Cancel, Escape and Command-W choose nothing; Return takes the form shown.
    for (const char* how : {"cancel", "escape", "cmd-w"}) {
        SCOPED_TRACE(how);
        user().clear();
        user().waitDialog(kCheckFormDialog).popup(kCheckFormPopup, 2);
        if (std::string(how) == "cancel")
            user().clickItem(kCheckFormCancel);
        else
            user().key(how);
        EXPECT_TRUE(ReturnOptionalTempFile(false).empty());
        EXPECT_TRUE(user().finished());
    }
    user().clear();
    user().waitDialog(kCheckFormDialog).key("return");
    EXPECT_EQ(ReturnOptionalTempFile(false).utf8(), "Voucher Check");
}

TEST_F(CheckFormChoice, NumberDialogProposesTheLiabilityForm) {
    forms({"Voucher Check", "Three Checks per Page", "Liability Check - Top", "Wallet Check"});
    LongInt number = 1041;
    LongWord date = 0;
    user().clear();
    user()
        .waitDialog(kCheckFormAndNumberDialog)
        .expectItemValue(kCheckFormPopup, 3)
        .expectItemText(kCheckNumberText, "1041")
        .expectItemText(kCheckDateText, "01/08/27")
        .type("2001")
        .then([] {
            DialogPtr d = GetDialogFromWindow(user().frontWindow());
            SelectDialogItemText(d, kCheckDateText, 0, 32767);
        })
        .type("2/15/27")
        .clickItem(kCheckFormOK);
    EXPECT_EQ(V9CHECKEDIT_RETURNOPTIONALTEMPFILEWITHCHECKNUM(false, number, date, true, false).utf8(),
              "Liability Check - Top");
    EXPECT_TRUE(user().finished());
    EXPECT_EQ(number, 2001);
    DateTimeRec d{};
    SecondsToDate(date, &d);
    EXPECT_EQ(d.year, 2027);
    EXPECT_EQ(d.month, 2);
    EXPECT_EQ(d.day, 15);

    // Cancel keeps the number and date.
    user().clear();
    user().waitDialog(kCheckFormAndNumberDialog).type("9").clickItem(kCheckFormCancel);
    EXPECT_TRUE(V9CHECKEDIT_RETURNOPTIONALTEMPFILEWITHCHECKNUM(false, number, date, true, false).empty());
    EXPECT_EQ(number, 2001);
    SecondsToDate(date, &d);
    EXPECT_EQ(d.day, 15);
}

TEST_F(CheckFormChoice, RecordOnlyNeedsNoFormAndABadDateIsRefused) {
    forms({});
    LongInt number = 300;
    LongWord date = 0;
    user().clear();
    user()
        .waitDialog(kCheckFormAndNumberDialog)
        .then([] {
            EXPECT_EQ(user().frontTitle(), "Record Check Options");
            EXPECT_EQ(user().itemText(kCheckFormOK), "Record");
            DialogPtr d = GetDialogFromWindow(user().frontWindow());
            EXPECT_TRUE(platform::IsDialogItemHidden(d, kCheckFormLabel));
            EXPECT_TRUE(platform::IsDialogItemHidden(d, kCheckFormPopup));
        })
        .type("301")
        .then([] {
            DialogPtr d = GetDialogFromWindow(user().frontWindow());
            SelectDialogItemText(d, kCheckDateText, 0, 32767);
        })
        .type("next Friday")
        .clickItem(kCheckFormOK)
        .alertButton(1)
        .type("1/15/27")  // the refused date is selected
        .clickItem(kCheckFormOK);
    const Str255 result = V9CHECKEDIT_RETURNOPTIONALTEMPFILEWITHCHECKNUM(false, number, date, true, true);
    EXPECT_TRUE(user().finished());
    EXPECT_EQ(result.utf8(), kRecordOnlyConfirmed);
    EXPECT_EQ(lastAlertText(), "The check date must be a date on the calendar, such as 12/31/2026.");
    EXPECT_EQ(number, 301);
    EXPECT_EQ(date, LongWord(platform::MacSeconds(2027, 1, 15, 1, 1, 1)));
}

// The check number and date as typed: a whole number from 1 to 99999999 and
// a date on the calendar. Anything else is named, the dialog stays, and
// Cancel then keeps the number and date the caller had.
TEST_F(CheckFormChoice, TheNumberAndTheDateAreReadStrictly) {
    forms({"Liability Check - Top"});
    struct Case {
        DialogItemIndex item;
        const char* typed;
        bool accepted;
    } cases[] = {
        {kCheckNumberText, "", false},          {kCheckNumberText, " ", false},
        {kCheckNumberText, "1,2,3", false},     {kCheckNumberText, "12.345", false},
        {kCheckNumberText, "-5", false},        {kCheckNumberText, "--1", false},
        {kCheckNumberText, "1e5", false},       {kCheckNumberText, "99999999999", false},
        {kCheckNumberText, "0x10", false},      {kCheckNumberText, "12abc", false},
        {kCheckNumberText, "0", false},         {kCheckNumberText, " 99999999 ", true},
        {kCheckDateText, "02/30/26", false},    {kCheckDateText, "13/01/26", false},
        {kCheckDateText, "00/10/26", false},    {kCheckDateText, "", false},
        {kCheckDateText, "12abc", false},       {kCheckDateText, "2/28/26", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + " \"" + c.typed + "\"");
        LongInt number = 1041;
        LongWord date = 7;
        user().clear();
        user().waitDialog(kCheckFormAndNumberDialog).then([item = c.item] {
            SelectDialogItemText(GetDialogFromWindow(user().frontWindow()), item, 0, 32767);
        });
        if (*c.typed)
            user().type(c.typed);
        else
            user().key("delete");
        user().clickItem(kCheckFormOK);
        if (!c.accepted) user().alertButton(1).expectItemText(c.item, c.typed).clickItem(kCheckFormCancel);
        const Str255 result = V9CHECKEDIT_RETURNOPTIONALTEMPFILEWITHCHECKNUM(false, number, date, true, false);
        EXPECT_TRUE(user().finished());
        EXPECT_EQ(result.empty(), !c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(lastAlertText(), c.item == kCheckNumberText
                                           ? "The check number must be a whole number from 1 to 99999999."
                                           : "The check date must be a date on the calendar, such as 12/31/2026.");
            EXPECT_EQ(number, 1041);
            EXPECT_EQ(date, 7u);
        } else if (c.item == kCheckNumberText) {
            EXPECT_EQ(number, 99999999);
        } else {
            EXPECT_EQ(date, LongWord(platform::MacSeconds(2026, 2, 28, 1, 1, 1)));
        }
    }
}

}  // namespace
