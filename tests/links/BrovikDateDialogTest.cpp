// The date-and-list prompt of the older K7 posting (dialog 526), driven by
// the scripted user: the dates it gives back, a refused date, the option
// box and the employee list.
#include <gtest/gtest.h>

#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/EZEntryEditor.h"
#include "links/BrovikDateDialog.h"
#include "platform/Dates.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Menus.h"
#include "platform/Windows.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "ui/Utilities.h"
#include "tests/support/Screens.h"

namespace {

using platform::ShownAlerts;

// The text of the chosen item of a pop-up of the front dialog.
std::string PopupText(DialogItemIndex item) {
    ControlHandle c = nullptr;
    if (GetDialogItemAsControl(GetDialogFromWindow(FrontWindow()), item, &c) != noErr || !c) return "(none)";
    Str255 text;
    GetMenuItemText(GetControlPopupMenuHandle(c), GetControlValue(c), text);
    return text.utf8();
}

class BrovikDateDialog : public payruntest::SampleCompany {
protected:
    LongWord checkDate = 7, postDate = 7;
    Str255 listName = Str255("unchanged");
    std::size_t alertsBefore = 0;

    bool run(bool& option) {
        alertsBefore = ShownAlerts().size();
        const bool ok = BROVIKLINK_GETBROVIKDATEANDLIST(checkDate, postDate, listName, option);
        EXPECT_TRUE(user.finished()) << "the script was played to its end";
        user.clear();
        return ok;
    }
    static LongWord day(int y, int m, int d) { return LongWord(platform::MacSeconds(y, m, d, 1, 1, 1)); }
};

TEST_F(BrovikDateDialog, DatesAndListComeBackAsTheUserLeftThem) {
    const struct {
        const char* name;
        const char* checkText;
        const char* postText;  // nullptr: check box 6 stays off
        LongWord check, post;
    } cases[] = {
        {"one date", "12/11/26", nullptr, day(2026, 12, 11), day(2026, 12, 11)},
        {"a posting date of its own", "12/11/26", "01/04/2027", day(2026, 12, 11), day(2027, 1, 4)},
        {"posting date typed but the box off", "12/10/2026", nullptr, day(2026, 12, 10), day(2026, 12, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        user.waitDialog(kBrovikDateDialog).type(c.checkText);
        if (c.postText) user.clickItem(kBrovikDatePostOther).key("tab").type(c.postText);
        user.clickItem(kBrovikDateOK);
        bool option = false;
        ASSERT_TRUE(run(option));
        EXPECT_EQ(checkDate, c.check);
        EXPECT_EQ(postDate, c.post);
        EXPECT_EQ(listName.utf8(), "Master List") << "the current employee list";
        EXPECT_FALSE(option);
        EXPECT_EQ(ShownAlerts().size(), alertsBefore);
    }
}

TEST_F(BrovikDateDialog, TodayIsOfferedAndTheLabelSwitchesTheBox) {
    user.waitDialog(kBrovikDateDialog)
        .expectItemText(kBrovikDateCheckDate, "12/12/26")
        .expectItemText(kBrovikDatePostDate, "12/12/26")
        .clickItem(kBrovikDatePostLabel)
        .expectItemValue(kBrovikDatePostOther, 1)
        .screenshot(testsupport::ScreensFolder("links") + "/brovik-date-dialog.png")
        .key("return");
    bool option = false;
    ASSERT_TRUE(run(option));
    EXPECT_TRUE(UTILITIES_SAMEDAY(checkDate, day(2026, 12, 12)));
    EXPECT_EQ(postDate, checkDate);
}

TEST_F(BrovikDateDialog, ABadDateIsRefusedAndTheDialogStays) {
    // Both dates are read, so both messages come before the dialog takes the fix.
    user.waitDialog(kBrovikDateDialog)
        .type("13/45/26")
        .clickItem(kBrovikDatePostOther)
        .key("tab")
        .type("tomorrow")
        .clickItem(kBrovikDateOK)
        .waitAlert()
        .alertButton(1)
        .waitAlert()
        .screenshot(testsupport::ScreensFolder("links") + "/brovik-date-bad.png")
        .alertButton(1)
        .waitDialog(kBrovikDateDialog)
        .clickItem(kBrovikDatePostOther)
        .key("tab")  // from the posting date back to the check date, all of it selected
        .type("12/11/26")
        .clickItem(kBrovikDateOK);
    bool option = false;
    ASSERT_TRUE(run(option));
    ASSERT_EQ(ShownAlerts().size(), alertsBefore + 2);
    for (std::size_t i = alertsBefore; i < ShownAlerts().size(); ++i)
        EXPECT_EQ(ShownAlerts()[i].texts.back(), "Incorrect date format!  Please use the format MM/DD/YY");
    EXPECT_EQ(checkDate, day(2026, 12, 11));
    EXPECT_EQ(postDate, checkDate);
}

TEST_F(BrovikDateDialog, CancelChangesNothingAndTheOptionBoxIsOfferedOnlyWhenAsked) {
    const struct {
        const char* name;
        const char* key;
    } cancels[] = {{"Cancel", nullptr}, {"Escape", "escape"}, {"Command-W", "cmd-w"}};
    for (const auto& c : cancels) {
        SCOPED_TRACE(c.name);
        user.waitDialog(kBrovikDateDialog).type("01/01/26");
        if (c.key)
            user.key(c.key);
        else
            user.clickItem(kBrovikDateCancel);
        bool option = false;
        EXPECT_FALSE(run(option));
        EXPECT_EQ(checkDate, 7u);
        EXPECT_EQ(postDate, 7u);
        EXPECT_EQ(listName.utf8(), "unchanged");
    }

    // Offered: the box switches the option.
    user.waitDialog(kBrovikDateDialog)
        .clickItem(kBrovikDateOption)
        .expectItemValue(kBrovikDateOption, 1)
        .screenshot(testsupport::ScreensFolder("links") + "/brovik-date-option.png");
    user.clickItem(kBrovikDateOK);
    bool option = true;
    ASSERT_TRUE(run(option));
    EXPECT_TRUE(option);
}

TEST_F(BrovikDateDialog, AnotherListCanBeChosen) {
    // A second employee list, and the current one named in other letter case.
    ASSERT_EQ(HCreate(0, GLOBALVARIABLES_ALTVREFS[1], Str255("Office"), kProgramCreator, kEmployeeListFileType), noErr);
    ASSERT_EQ(EZAddToList(Str255("Office"), Str255("Shah, Priya"), false), noErr);
    TheDefaults().fileNames[kFileEmployeeList] = PStr<33>("MASTER LIST");
    user.waitDialog(kBrovikDateDialog).then([] { EXPECT_EQ(PopupText(kBrovikDateListPopup), "Master List"); });
    user.popup(kBrovikDateListPopup, "Office").clickItem(kBrovikDateOK);
    bool option = false;
    ASSERT_TRUE(run(option));
    EXPECT_EQ(listName.utf8(), "Office");
}

}  // namespace
