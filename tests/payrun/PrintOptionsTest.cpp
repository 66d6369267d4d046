// The print and record options of a run (dialogs 670 and 672) on the sample
// company: entries refused with the dialog left open, the direct-deposit
// run, the question about another year, the remove-from-queue box, the
// choices stored, and the numbers the checks then take.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/NewPrefsStorage.h"
#include "company/EditCompInfo.h"
#include "layout/TemplateFiles.h"
#include "payrun/PrintQueueUnit.h"
#include "payrun/QueueUtils.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Resources.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/Packed.h"
#include "ui/Utilities.h"

namespace {

class PrintOptions : public payruntest::SampleCompany {
protected:
    static DialogPtr front() { return GetDialogFromWindow(platform::ScriptedUser::Get().frontWindow()); }
    // Types text into an item of the dialog in front (the field's whole text).
    void setText(DialogItemIndex item, const std::string& text) {
        user.then([item, text] { SetDialogItemText(utilities::DialogItemHandle(front(), item), Str255(text)); });
    }
    void expectOnScreen(std::function<void(DialogPtr)> check) {
        user.then([check] { check(front()); });
    }
    static std::string alertText() {
        const platform::ShownAlert* a = platform::ScriptedUser::Get().lastAlert();
        return a && !a->texts.empty() ? a->texts.front() : std::string();
    }
};

// Each refused entry: its message, the dialog still open with the field selected.
TEST_F(PrintOptions, AnInvalidEntryKeepsTheDialogOpen) {
    const std::string notADate = " entry isn't a date that I recognize.  Please use the MM/DD/YY format.";
    const auto badNumber = [](const char* typed) {
        return "The check number \"" + std::string(typed) +
               "\" is not a whole number from 1 to 99,999,999.  Please try again.";
    };
    struct Case {
        DialogItemIndex item;
        const char* text;
        std::string message;
    };
    const Case cases[] = {
        {7, "13/01/26", "Your \"Date on check\"" + notADate},
        {7, "02/30/26", "Your \"Date on check\"" + notADate},
        {7, "December 11", "Your \"Date on check\"" + notADate},
        {8, "", "Your \"Pay period ending date\"" + notADate},
        {8, "12/32/26", "Your \"Pay period ending date\"" + notADate},
        {9, "0", badNumber("0")},
        {9, "-5", badNumber("-5")},
        {9, "", badNumber("")},
        {9, "12x", badNumber("12x")},
        {9, "99999999999", badNumber("99999999999")},
        {9, "3,000,000,000", badNumber("3,000,000,000")},
        {9, "100000000", badNumber("100000000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + " \"" + c.text + "\"");
        user.clear();
        setText(c.item, c.text);
        user.clickItem(1).alertButton(1);
        expectOnScreen([&](DialogPtr d) {
            EXPECT_EQ(platform::ScriptedUser::Get().frontDialogID(), kPrintOptionsDialog);
            EXPECT_EQ(GetDialogKeyboardFocusItem(d), c.item);
            EXPECT_EQ(alertText(), c.message);
        });
        user.clickItem(2);
        EXPECT_FALSE(PRINTQUEUEUNIT_HANDLEPPOPTIONS(false, false, false, true));
        EXPECT_TRUE(user.finished());
        // Nothing is stored.
        EXPECT_EQ(GLOBALVARIABLES_TODAYSDATE, LongWord(platform::MacSeconds(2026, 12, 11, 1, 1, 1)));
        EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1001);
    }
}

TEST_F(PrintOptions, ARunOfDirectDepositsHasNoCheckNumber) {
    user.clickItem(20);
    expectOnScreen([](DialogPtr d) {
        EXPECT_TRUE(platform::IsDialogItemHidden(d, 9));
        EXPECT_TRUE(platform::IsDialogItemHidden(d, 12));
    });
    setText(9, "0");  // hidden: not asked about
    user.clickItem(1);
    ASSERT_TRUE(PRINTQUEUEUNIT_HANDLEPPOPTIONS(false, false, false, true));
    EXPECT_TRUE(user.finished());
    EXPECT_TRUE(GLOBALVARIABLES_DIRECTDEPOSIT);
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1001);

    // Off again, the number is back and counts.
    user.clickItem(20).clickItem(20);
    expectOnScreen([](DialogPtr d) { EXPECT_FALSE(platform::IsDialogItemHidden(d, 9)); });
    setText(9, "2001");
    user.clickItem(1);
    ASSERT_TRUE(PRINTQUEUEUNIT_HANDLEPPOPTIONS(false, false, false, true));
    EXPECT_FALSE(GLOBALVARIABLES_DIRECTDEPOSIT);
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 2001);
}

// The posted date (the period end when checks are posted by it) in another
// year is asked about; No leaves the dialog open on that date.
TEST_F(PrintOptions, AnotherYearIsAskedAbout) {
    for (const bool byPeriodEnd : {false, true}) {
        SCOPED_TRACE(byPeriodEnd ? "posted by the period end" : "posted by the check date");
        GLOBALVARIABLES_USEPP = byPeriodEnd;
        const DialogItemIndex posted = byPeriodEnd ? 8 : 7;
        user.clear();
        setText(posted, "01/08/27");
        user.clickItem(1).alertButton(2);
        expectOnScreen([&](DialogPtr d) {
            EXPECT_EQ(alertText(),
                      "You are about to enter checks for a different year.  Are you sure that you want to do that?");
            EXPECT_EQ(GetDialogKeyboardFocusItem(d), posted);
            EXPECT_EQ(platform::ScriptedUser::Get().frontDialogID(), kPrintOptionsDialog);
        });
        user.clickItem(1).alertButton(1);
        ASSERT_TRUE(PRINTQUEUEUNIT_HANDLEPPOPTIONS(true, false, false, true));
        EXPECT_TRUE(user.finished());
        const LongWord date = byPeriodEnd ? GLOBALVARIABLES_TODAYSDATE2 : GLOBALVARIABLES_TODAYSDATE;
        EXPECT_EQ(date, LongWord(platform::MacSeconds(2027, 1, 8, 1, 1, 1)));
        if (byPeriodEnd) {
            EXPECT_EQ(GLOBALVARIABLES_PAYPERIODENDING, date);
        }
    }
}

TEST_F(PrintOptions, OnlyRecordingFromTheQueueOffersToEmptyIt) {
    // From the pay-run screen.
    expectOnScreen([](DialogPtr d) {
        EXPECT_EQ(platform::ScriptedUser::Get().frontDialogID(), kRecordOptionsDialog);
        EXPECT_TRUE(platform::IsDialogItemHidden(d, 16));
    });
    user.clickItem(1);
    ASSERT_TRUE(PRINTQUEUEUNIT_HANDLEPPOPTIONS(false, true, false, true));
    EXPECT_FALSE(PRINTQUEUEUNIT_REMOVEFROMQUEUE);

    // From the queue: on at first; the numbers and the date of the queue run.
    expectOnScreen([](DialogPtr d) {
        EXPECT_FALSE(platform::IsDialogItemHidden(d, 16));
        EXPECT_EQ(platform::DialogItemValue(d, 16), 1);
    });
    setText(9, "7001");
    user.clickItem(1);
    ASSERT_TRUE(PRINTQUEUEUNIT_HANDLEPPOPTIONS(false, true, true, true));
    EXPECT_TRUE(user.finished());
    EXPECT_TRUE(PRINTQUEUEUNIT_REMOVEFROMQUEUE);
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 7001);
    EXPECT_EQ(QUEUEUTILS_QNEWNUM, 7000);
    EXPECT_EQ(QUEUEUTILS_QNEWDATE, GLOBALVARIABLES_TODAYSDATE);

    // Unticked, the checks stay in the queue.
    user.clickItem(16).clickItem(1);
    ASSERT_TRUE(PRINTQUEUEUNIT_HANDLEPPOPTIONS(false, true, true, true));
    EXPECT_FALSE(PRINTQUEUEUNIT_REMOVEFROMQUEUE);
}

TEST_F(PrintOptions, TheChoicesAreStored) {
    MenuRef forms = GLOBALVARIABLES_NEWP7MENUS[8];
    ASSERT_GE(CountMenuItems(forms), 2);
    Str255 other;  // a check form other than the company's
    for (SmallInt i = 1; i <= CountMenuItems(forms); ++i) {
        Str255 name;
        GetMenuItemText(forms, i, name);
        if (!EqualString(name, Str255(defaults().fileNames[kFileCheckForm]), false, false)) other = name;
    }
    user.popup(5, other.utf8()).popup(22, other.utf8()).clickItem(1).alertButton(1);
    ASSERT_TRUE(PRINTQUEUEUNIT_HANDLEPPOPTIONS(true, false, false, true));
    EXPECT_TRUE(user.finished());
    // The direct-deposit form is written to the company file, and the person is told so.
    EXPECT_EQ(alertText().rfind("The choice of direct deposit form was written: \"Sample Company\" in the folder ", 0),
              0u)
        << alertText();
    EXPECT_EQ(Str255(defaults().fileNames[kFileCheckForm]).utf8(), other.utf8());
    EXPECT_EQ(Str255(GLOBALVARIABLES_G_DDCHECKFORM).utf8(), other.utf8());
    EXPECT_FALSE(GLOBALVARIABLES_G_OVERRIDEDDSETTING);
    // The direct-deposit form is kept in the company file.
    const SmallInt ref = HOpenResFile(0, GLOBALVARIABLES_ALTVREFS[0], Str255(defaults().fileNames[kFileCompany]),
                                      fsRdPerm);
    ASSERT_GT(ref, 0);
    Handle h = Get1Resource(kDDFormType, kCompanyResID);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetHandleSize(h), 33);
    EXPECT_EQ(Str255(**TypedHandle<PStr<32>>(h)).utf8(), other.utf8());
    CloseResFile(ref);
    // The register popup offers the company's registers, the current one chosen.
    expectOnScreen([](DialogPtr d) {
        ControlHandle popup = nullptr;
        ASSERT_EQ(GetDialogItemAsControl(d, 6, &popup), noErr);
        Str255 chosen;
        GetMenuItemText(GetControlPopupMenuHandle(popup), GetControlValue(popup), chosen);
        EXPECT_EQ(chosen.utf8(), Str255(defaults().fileNames[kFileRegister]).utf8());
    });
    user.clickItem(2);
    EXPECT_FALSE(PRINTQUEUEUNIT_HANDLEPPOPTIONS(true, false, false, true));
}

TEST_F(PrintOptions, ChecksPostedToTheAccountingProgramNeedNoRegister) {
    NEWPREFS_AUTOLINK = NEWPREFS_QUICKLINK = true;
    NEWPREFS_LINKTOACCOUNT.name = PStr<63>("Payroll Expenses");
    expectOnScreen([](DialogPtr d) {
        EXPECT_TRUE(platform::IsDialogItemHidden(d, 4));
        EXPECT_TRUE(platform::IsDialogItemHidden(d, 6));
        EXPECT_FALSE(platform::IsDialogItemHidden(d, 15));
        const std::string sentence = platform::DialogItemTextUtf8(d, 15);
        EXPECT_EQ(sentence.rfind("Checks will be posted to the ", 0), 0u) << sentence;
        EXPECT_NE(sentence.find("account \"Payroll Expenses\"."), std::string::npos) << sentence;
    });
    user.clickItem(1);
    const PStr<33> before = defaults().fileNames[kFileRegister];
    ASSERT_TRUE(PRINTQUEUEUNIT_HANDLEPPOPTIONS(true, false, false, true));
    EXPECT_TRUE(defaults().fileNames[kFileRegister] == before);
}

TEST_F(PrintOptions, NothingPrintsWithoutACheckForm) {
    MenuRef forms = GLOBALVARIABLES_NEWP7MENUS[8];
    while (CountMenuItems(forms) > 0) DeleteMenuItem(forms, 1);
    user.alertButton(1);
    EXPECT_FALSE(PRINTQUEUEUNIT_HANDLEPPOPTIONS(false, false, false, true));
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(alertText(),
              "There are no check forms in the folder \"CheckForms ƒ\" of the company folder \"Sample Company\".  You "
              "can't print until there is a form in there that I can use.");
    // The run's closing lines name the folder by its path.
    ASSERT_EQ(RefusedCheckForms().size(), 1u);
    EXPECT_EQ(RefusedCheckForms()[0].path,
              platform::PathOfDirID(GLOBALVARIABLES_ORIGINALVREFNUM) + "/Sample Company/CheckForms ƒ");
    EXPECT_EQ(RefusedCheckForms()[0].why, "it holds no check form");
}

// The first number typed is the number of the first check printed; each
// further check takes the next.
TEST_F(PrintOptions, TheChecksTakeTheNumbersTheDialogGave) {
    setText(9, "5001");
    user.clickItem(1);
    ASSERT_TRUE(PRINTQUEUEUNIT_HANDLEPPOPTIONS(false, false, false, true));
    for (const char* file : {"Lopez, Maria", "Carter, James"}) {
        open(file);
        PMPrintSettings settings = nullptr;
        ASSERT_TRUE(SETPRINTUNIT_STUFFTEMPREC(false, false, settings)) << file;
        if (settings) PMRelease(settings);
    }
    ASSERT_EQ(history("Lopez, Maria").size(), 1u);
    ASSERT_EQ(history("Carter, James").size(), 1u);
    EXPECT_EQ(Packed(history("Lopez, Maria")[0].index.checkNumber), 5001);
    EXPECT_EQ(Packed(history("Carter, James")[0].index.checkNumber), 5002);
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 5003);
}

}  // namespace
