// The paid-time-off section of the HR tab: hours typed that are not numbers
// are refused (nothing written, the section kept), numbers are saved.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/MainMenus.h"
#include "benefits/HoursCalculators.h"
#include "company/DiskUtils.h"
#include "hr/HumanResources.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/hr/HRTab.h"
#include "tests/support/Packed.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"
#include "tests/support/WindowSession.h"
#include "ui/Utilities.h"

using platform::ScriptedUser;

namespace {

constexpr const char* kEmployee = "Baker, Ann";

class PTOSectionTest : public ScratchHome {
protected:
    DialogPtr window = nullptr;
    void SetUp() override {
        ScratchHome::SetUp();
        platform::SetClockForTesting(platform::MacSeconds(2026, 5, 20, 9, 0, 0));
        LongInt defaults = 0, items = 0, employees = 0;
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Defaults", &defaults), noErr);
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Items", &items), noErr);
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Employee Files", &employees), noErr);
        GLOBALVARIABLES_ALTVREFS[0] = defaults;
        GLOBALVARIABLES_ALTVREFS[1] = employees;
        GLOBALVARIABLES_ALTVREFS[18] = items;
        GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(sizeof(DefaultBlock));
        DefaultBlock& d = TheDefaults();
        d.fileNames[kFileCompany] = PStr<33>("Acme");
        d.fileNames[kFileEmployeeList] = PStr<33>("Master List");
        d.fileNames[kFileIncomeItems] = PStr<33>(kIncomeSourcesName);
        d.fileNames[kFileDeductionItems] = PStr<33>(kDeductionTypesName);
        d.fileNames[kFileEmployerItems] = PStr<33>(kEmployerContributionsName);
        HCreate(0, employees, kEmployee, kProgramCreator, FourCC("Empl"));
        HCreateResFile(0, employees, kEmployee);
        window = hrtabtest::Open({kEmployee}, 3);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        hrtabtest::Close();
        if (GLOBALVARIABLES_THEDEFAULTS) DisposeHandle(GLOBALVARIABLES_THEDEFAULTS);
        GLOBALVARIABLES_THEDEFAULTS = nullptr;
        ScratchHome::TearDown();
    }
    static void Type(SmallInt item, const char* text) {
        SetDialogItemText(utilities::DialogItemHandle(EZDialog(), item), Str255(text));
        TheTabData().changed = true;
    }
    static LongInt StoredAccrual() {
        HOURSCALCULATORS_LOADHOURSFROMFILE(false, true);
        return HOURSCALCULATORS_HOURSINMEM[1].accrualAmount;
    }
};

TEST_F(PTOSectionTest, HoursThatAreNotNumbersAreRefused) {
    ASSERT_EQ(HUMANRESOURCES_G_PREVIOUSHRMODE, 3);
    EXPECT_FALSE(HUMANRESOURCES_G_HRTABDATA.SettingsMode);
    EXPECT_EQ(HUMANRESOURCES_G_HRTABDATA.EmployeeName, PStr<32>(kEmployee));
    const LongInt before = StoredAccrual();
    // Texts the strict reading refuses, and 30000 which a field of five
    // decimals cannot hold (it would be stored as 0).
    for (const char* bad : {"abc", "1.2.3", "-", "4x", "30000", "1,23", "1.234567", "--1", "-5"}) {
        Type(62, bad);
        ScriptedUser::Get().alertButton(1);
        HUMANRESOURCES_HANDLEHUMANRESOURCESSAVECOMMAND();
        // A number of the range with more decimals than the field keeps is told so.
        EXPECT_EQ(testsupport::LastAlertText(),
                  std::string(bad) == "1.234567"
                      ? "The accrual amount \"1.234567\" has more decimals than the field keeps.  Please type it "
                        "with at most 5 decimals."
                      : "The accrual amount \"" + std::string(bad) + "\" is not a number from 0.00 to 21474.83647.")
            << bad;
        EXPECT_EQ(StoredAccrual(), before) << bad;
    }
    // Leaving the section with the refused edit keeps the section and its edit.
    ScriptedUser::Get().alertButton(1).alertButton(1);
    if (ControlHandle popup = EZControl(9)) SetControlValue(popup, 1);
    HUMANRESOURCES_V14SWITCHHRSUBTAB(1);
    EXPECT_EQ(HUMANRESOURCES_G_PREVIOUSHRMODE, 3);
    EXPECT_EQ(EZControlValue(9), 3);
    EXPECT_TRUE(TheTabData().changed);
    // A number is saved.
    Type(62, " 1.5 ");
    HUMANRESOURCES_HANDLEHUMANRESOURCESSAVECOMMAND();
    EXPECT_FALSE(TheTabData().changed);
    EXPECT_EQ(StoredAccrual(), 150000);
    Type(62, "21,474.83647");  // the field's maximum
    HUMANRESOURCES_HANDLEHUMANRESOURCESSAVECOMMAND();
    EXPECT_FALSE(TheTabData().changed);
    EXPECT_EQ(StoredAccrual(), 2147483647);
}

// Keys typed into the one-line Earn field as the main loop hands them over
// (DialogSelect, then the tab): Return is no part of the field's text, so
// "5" and Return are saved as 5 hours; Escape changes nothing and leaves the
// section unchanged.
TEST_F(PTOSectionTest, ReturnAndEscapeTypedInAFieldChangeNothing) {
    constexpr DialogItemIndex kEarn = 62;
    auto press = [](uint8_t ch) {
        EventRecord e = utilities::KeyEvent(ch);
        DialogPtr which = nullptr;
        DialogItemIndex hit = 0;
        if (DialogSelect(&e, &which, &hit) && which == EZDialog()) HUMANRESOURCES_V14HANDLEHRTABEVENT(e, hit);
    };
    SelectDialogItemText(EZDialog(), kEarn, 0, 32767);
    TheTabData().changed = false;
    press(kEscapeCharCode);
    EXPECT_FALSE(TheTabData().changed) << "Escape types nothing";
    press('5');
    press(kReturnCharCode);
    EXPECT_EQ(utilities::DialogItemString(EZDialog(), kEarn).utf8(), "5");
    EXPECT_TRUE(TheTabData().changed);
    HUMANRESOURCES_HANDLEHUMANRESOURCESSAVECOMMAND();
    EXPECT_FALSE(TheTabData().changed) << testsupport::LastAlertText();
    EXPECT_EQ(StoredAccrual(), 500000);
}

// Saved and shown again, the accrual amount and threshold read as typed: two
// decimals, further ones only where they count.
TEST_F(PTOSectionTest, SavedHoursShowAsTyped) {
    static constexpr struct {
        const char* typed;
        const char* shown;
    } kCases[] = {{"1", "1.00"}, {"40", "40.00"}, {"1.125", "1.125"}, {"0.33333", "0.33333"}, {"0", "0.00"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.typed);
        Type(62, c.typed);
        Type(63, c.typed);
        HUMANRESOURCES_HANDLEHUMANRESOURCESSAVECOMMAND();
        HUMANRESOURCES_V14LOADPTOSCREEN();
        EXPECT_EQ(utilities::DialogItemString(EZDialog(), 62).utf8(), c.shown);
        EXPECT_EQ(utilities::DialogItemString(EZDialog(), 63).utf8(), c.shown);
    }
}

}  // namespace

namespace {

// The options dialog reads each of its three hours fields on its own: the
// first refused is named (with its range: hours of 0 or more) and keeps the
// caret, and nothing is stored until every one reads.
TEST_F(PTOSectionTest, TheOptionsDialogNamesTheRefusedFieldAndKeepsTheCaretInIt) {
    CalcHoursRec& rec = HOURSCALCULATORS_HOURSINMEM[1];
    const CalcHoursRec before = rec;
    const struct {
        DialogItemIndex item;
        const char* typed;
        const char* name;
    } cases[] = {{5, "4x", "hours to reduce the balance to"},
                 {9, "1,2,3", "hours to add"},
                 {9, "-5", "hours to add"},
                 {13, "12abc", "most hours"},
                 {13, "-0.01", "most hours"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ScriptedUser& user = ScriptedUser::Get();
        const DialogItemIndex item = c.item;
        const std::string typed = c.typed;
        user.waitDialog(15455)
            .then([item, typed] {
                utilities::SetDialogItemString(GetDialogFromWindow(FrontWindow()), item, Str255(typed));
            })
            .clickItem(1)
            .alertButton(1)
            .then([item] {
                EXPECT_EQ(GetDialogKeyboardFocusItem(GetDialogFromWindow(FrontWindow())), item);
            })
            .clickItem(2);
        hrtabtest::Click(65);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(testsupport::LastAlertText(),
                  "The " + std::string(c.name) + " \"" + typed + "\" is not a number from 0.00 to 21,474,836.47.");
        EXPECT_EQ(std::memcmp(&rec, &before, sizeof rec), 0);
    }
}

TEST_F(PTOSectionTest, TheOptionsDialog) {
    CalcHoursRec& rec = HOURSCALCULATORS_HOURSINMEM[1];
    rec.resetDate = LongWord(platform::MacSeconds(2025, 3, 1));
    ScriptedUser& user = ScriptedUser::Get();
    // Another date asked for and cancelled: the pop-up is back on its first item.
    // Hours that are not numbers are refused and the dialog stays.
    user.waitDialog(15455)
        .screenshot(testsupport::ScreensFolder("hr") + "/pto-options.png")
        .popup(7, 6)
        .waitDialog(9406)
        .clickItem(2)
        .expectItemValue(7, 1)
        .clickItem(4)
        .then([] {
            utilities::SetDialogItemString(GetDialogFromWindow(FrontWindow()), 5, Str255("4x"));
        })
        .clickItem(1)
        .alertButton(1)
        .then([] {
            utilities::SetDialogItemString(GetDialogFromWindow(FrontWindow()), 5, Str255("40"));
        })
        .clickItem(1);
    hrtabtest::Click(65);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_TRUE(TheTabData().changed);
    EXPECT_EQ(Packed(rec.resetBalance), 4000);
    EXPECT_NE(rec.flags & (LongInt(1) << hrResetOn), 0);
    EXPECT_NE(rec.flags & (LongInt(1) << hrResetNextJan1), 0);
    // The reset date of last year is brought into this year.
    DateTimeRec day{};
    SecondsToDate(rec.resetDate, &day);
    EXPECT_EQ(day.year * 10000 + day.month * 100 + day.day, 20260301);
}

}  // namespace
