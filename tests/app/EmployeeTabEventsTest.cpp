// The Employees tab while the user works: the pay rate and the annual amount
// kept in step for every pay period both ways, the one-time warning, what
// marks the employee changed, the dated-status boxes and the direct-deposit
// choice; items reach the tab through the main window's item handler.
#include <gtest/gtest.h>

#include <string>

#include "app/MainLoops.h"
#include "company/EZEntryEditor.h"
#include "company/MultiMainDLogs.h"
#include "reports/standard/Nine41Utils.h"
#include "platform/Dates.h"
#include "platform/Events.h"
#include "platform/ScriptedUser.h"
#include "tests/company/EmployeeScreenFixture.h"
#include "tests/support/Packed.h"

namespace {

using employeescreentest::EmployeeScreenFixture;

class EmployeeTabEvents : public EmployeeScreenFixture {
protected:
    void SetUp() override {
        EmployeeScreenFixture::SetUp();
        if (HasFatalFailure()) return;
        GLOBALVARIABLES_G_V10PREFFLAGS = 0;
        DISKUTILS_G_WARNEDONCEOFIMPENDINGDOOM = true;  // tests of the warning turn it back on
        TheTabData().changed = false;
    }
    // An item hit as the main loop hands it over: a key typed, or a click.
    static void key(SmallInt item, uint8_t ch, EventModifiers modifiers = 0) {
        EventRecord event{};
        event.what = keyDown;
        event.message = ch;
        event.modifiers = modifiers;
        MAINLOOPS_HANDLEEZWINDOW(item, event);
    }
    static void click(SmallInt item) {
        EventRecord event{};
        event.what = mouseDown;
        MAINLOOPS_HANDLEEZWINDOW(item, event);
    }
    void setPay(SmallInt period, bool hourly) {
        setValue(42, period);
        utilities::SetCheckBox(window, 43, hourly);
        utilities::SetCheckBox(window, 44, !hourly);
    }
};

TEST_F(EmployeeTabEvents, WagesConvertForEveryPayPeriodBothWays) {
    struct Case {
        SmallInt period;
        bool hourly;
        const char* rate;    // typed as the pay rate, then Tab into the annual amount
        const char* annual;  // what the annual amount shows
        const char* typedAnnual;  // typed as the annual amount, then Tab out of it
        const char* derivedRate;  // the pay rate derived (the fraction of a cent dropped)
    };
    const Case cases[] = {
        {kPayDaily, false, "100.00", "36,500.00", "50,000.00", "136.98"},
        {kPayWeekly, false, "500.00", "26,000.00", "50,000.00", "961.53"},
        {kPayBiweekly, false, "1,000.00", "26,000.00", "50,000.00", "1,923.07"},
        {kPaySemimonthly, false, "1,000.00", "24,000.00", "50,000.00", "2,083.33"},
        {kPayMonthly, false, "3,000.00", "36,000.00", "50,000.00", "4,166.66"},
        {kPayTenMonthly, false, "3,000.00", "30,000.00", "50,000.00", "5,000.00"},
        {kPayQuarterly, false, "9,000.00", "36,000.00", "50,000.00", "12,500.00"},
        {kPaySemiannually, false, "20,000.00", "40,000.00", "50,000.01", "25,000.00"},
        {kPayAnnually, false, "40,000.00", "40,000.00", "50,000.00", "50,000.00"},
        {kPayBiweekly, true, "20.00", "41,600.00", "41,600.00", "20.00"},
        {kPayWeekly, true, "12.345", "25,667.20", "50,000.00", "24.03"},  // text past two decimals is cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.period) + (c.hourly ? " hourly " : " ") + c.rate);
        setPay(c.period, c.hourly);
        setText(40, c.rate);
        key(41, 9);  // Tab out of the pay rate: reported with the annual amount
        EXPECT_EQ(text(41), c.annual);
        setText(41, c.typedAnnual);
        key(55, 9);  // Tab out of the annual amount
        EXPECT_EQ(text(40), c.derivedRate);
        EXPECT_EQ(text(41), c.typedAnnual);  // the typed amount stays
    }
}

TEST_F(EmployeeTabEvents, SwitchingToHourlyKeepsTheAnnualAmount) {
    setPay(kPayMonthly, false);
    setText(41, "41,600.00");
    click(43);
    EXPECT_EQ(text(40), "20.00");
    EXPECT_EQ(text(41), "41,600.00");
    EXPECT_EQ(text(47), "per hour");
    EXPECT_TRUE(utilities::CheckBoxOn(window, 43));
    EXPECT_FALSE(utilities::CheckBoxOn(window, 44));
    EXPECT_TRUE(TheTabData().changed);
    click(44);
    EXPECT_EQ(text(40), "3,466.66");
    EXPECT_EQ(text(47), "per period");
}

TEST_F(EmployeeTabEvents, ReturnInTheAnnualFieldPutsBackTheDerivedAmount) {
    setPay(kPayWeekly, false);
    setText(40, "500.00");
    setText(41, "1,234.00");
    key(41, 13);  // Return in the annual amount: recomputed from the pay rate
    EXPECT_EQ(text(41), "26,000.00");
    setText(41, "52,000.00");
    key(40, 13);  // Return in the pay rate: the rate from the annual amount
    EXPECT_EQ(text(40), "1,000.00");
}

TEST_F(EmployeeTabEvents, AmountsTooLargeAreRefusedAndLeaveTheOtherField) {
    constexpr const char* kRateTooLarge =
        "The pay rate is too large: a year's pay at it must be no more than 21,474,836.47.";
    struct Case {
        SmallInt typedItem;
        const char* typed;
        SmallInt reportedItem;
        SmallInt untouchedItem;
        const char* message;
    };
    const Case cases[] = {
        {40, "3,000,000,000", 41, 41, kRateTooLarge},
        {40, "2,000,000.00", 41, 41, kRateTooLarge},  // hourly: 2080 times that cannot be held
        {41, "99999999999", 55, 40, "The annual amount is too large: it must be no more than 21,474,836.47."},
        // Below zero: no pay rate or annual amount at all.
        {40, "-18.50", 41, 41, "The pay rate must be a number of 0.00 or more, such as 18.50."},
        {41, "-100.00", 55, 40, "The annual amount must be an amount of 0.00 or more, such as 38,480.00."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        setPay(kPayWeekly, true);
        setText(40, "10.00");
        setText(41, "20,800.00");
        setText(c.typedItem, c.typed);
        platform::ScriptedUser::Get().clear();
        platform::ScriptedUser::Get().alertButton(1);
        const std::size_t before = platform::ShownAlerts().size();
        key(c.reportedItem, 9);
        ASSERT_EQ(platform::ShownAlerts().size(), before + 1);
        EXPECT_EQ(alerts().back(), std::string("1045: ") + c.message);
        EXPECT_EQ(text(c.untouchedItem), c.untouchedItem == 41 ? "20,800.00" : "10.00");
        // The caret is back in the refused field, all of it selected.
        EXPECT_EQ(GetDialogKeyboardFocusItem(window), c.typedItem);
        TEHandle te = GetDialogTextEditHandle(window);
        ASSERT_NE(te, nullptr);
        EXPECT_EQ((**te).selStart, 0);
        EXPECT_EQ((**te).selEnd, SmallInt(std::string(c.typed).size()));
    }
}

// A new employee's first pay rate fills in the annual amount without the
// warning: there was no annual amount of his to change. An employee on file
// is warned.
TEST_F(EmployeeTabEvents, ANewEmployeesFirstRateBringsNoWarning) {
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    for (const bool isNew : {true, false}) {
        SCOPED_TRACE(isNew ? "new employee" : "employee on file");
        setPay(kPayWeekly, false);
        setText(41, "0.00");
        TheTabData().untitled = isNew;
        DISKUTILS_G_WARNEDONCEOFIMPENDINGDOOM = false;
        user.clear();
        if (!isNew) user.waitDialog(2476).clickItem(1);
        setText(40, "500.00");
        key(41, 9);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(text(41), "26,000.00");
        EXPECT_EQ(DISKUTILS_G_WARNEDONCEOFIMPENDINGDOOM, !isNew) << "a later change is still warned of once";
    }
    TheTabData().untitled = false;
}

TEST_F(EmployeeTabEvents, TheWarningIsShownOncePerRunUnlessTurnedOff) {
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    setPay(kPayWeekly, false);
    setText(41, "0.00");
    // First change of the annual amount: the warning, closed with its box off.
    DISKUTILS_G_WARNEDONCEOFIMPENDINGDOOM = false;
    user.clear();
    user.waitDialog(2476).clickItem(1);
    setText(40, "500.00");
    key(41, 9);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(text(41), "26,000.00");
    EXPECT_TRUE(DISKUTILS_G_WARNEDONCEOFIMPENDINGDOOM);
    EXPECT_EQ(GLOBALVARIABLES_G_V10PREFFLAGS & 1, 0);
    // Not again in this run (a dialog the script does not answer would fail).
    user.clear();
    setText(40, "600.00");
    key(41, 9);
    EXPECT_EQ(text(41), "31,200.00");
    // A new run: closed with the box on, it is turned off for good.
    DISKUTILS_G_WARNEDONCEOFIMPENDINGDOOM = false;
    user.clear();
    user.waitDialog(2476).clickItem(3).clickItem(1);
    setText(40, "700.00");
    key(41, 9);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(GLOBALVARIABLES_G_V10PREFFLAGS & 1, 1);
    DISKUTILS_G_WARNEDONCEOFIMPENDINGDOOM = false;  // the next run
    user.clear();
    setText(40, "800.00");
    key(41, 9);
    EXPECT_EQ(text(41), "41,600.00");
    EXPECT_FALSE(DISKUTILS_G_WARNEDONCEOFIMPENDINGDOOM);
    // An unchanged annual amount warns of nothing.
    DISKUTILS_G_WARNEDONCEOFIMPENDINGDOOM = false;
    GLOBALVARIABLES_G_V10PREFFLAGS = 0;
    key(41, 9);
    EXPECT_FALSE(DISKUTILS_G_WARNEDONCEOFIMPENDINGDOOM);
}

TEST_F(EmployeeTabEvents, WhatMarksTheEmployeeChanged) {
    struct Case {
        const char* name;
        SmallInt item;
        bool typing;  // a typed letter; otherwise a click
        uint8_t ch;
        EventModifiers modifiers;
        bool changes;
    };
    const Case cases[] = {
        {"typing in the name", 20, true, 'a', 0, true},
        {"typing in an allowance", 57, true, '2', 0, true},
        {"Command key in the name", 20, true, 'c', cmdKey, false},
        // Keys that type nothing change nothing.
        {"Escape in the name", 20, true, kEscapeCharCode, 0, false},
        {"an arrow in the name", 20, true, kLeftArrowCharCode, 0, false},
        {"Home in an allowance", 57, true, kHomeCharCode, 0, false},
        {"Backspace in the name", 20, true, kBackspaceCharCode, 0, true},
        {"a click into the city", 22, false, 0, 0, false},
        {"department", 29, false, 0, 0, true},
        {"state filing status", 74, false, 0, 0, true},
        {"exempt from local tax", 70, false, 0, 0, true},
        {"an unused item", 62, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TheTabData().changed = false;
        if (c.typing)
            key(c.item, c.ch, c.modifiers);
        else
            click(c.item);
        EXPECT_EQ(TheTabData().changed, c.changes);
    }
    // The pay period changes the employee only when it differs from the stored one.
    TheTabData().changed = false;
    setValue(42, employee().payPeriod);
    click(42);
    EXPECT_FALSE(TheTabData().changed);
    setValue(42, SmallInt(employee().payPeriod == kPayWeekly ? kPayMonthly : kPayWeekly));
    click(42);
    EXPECT_TRUE(TheTabData().changed);
}

TEST_F(EmployeeTabEvents, AReturnLeftInAFieldIsTakenOut) {
    setText(22, "Springfield\r");
    click(22);
    EXPECT_EQ(text(22), "Springfield");
    EXPECT_FALSE(TheTabData().changed);
}

TEST_F(EmployeeTabEvents, DatedStatusBoxFillsTodayAndEnablesItsDate) {
    platform::SetClockForTesting(platform::MacSeconds(2026, 12, 14, 10, 0, 0));
    employee().flags &= ~(LongInt(1) << efTerminated);
    DISKUTILS_V14LOADEZDIALOG(1);
    EXPECT_EQ(text(35), "");
    click(37);
    EXPECT_TRUE(utilities::CheckBoxOn(window, 37));
    EXPECT_EQ(text(35), "12/14/26");
    EXPECT_TRUE(TheTabData().changed);
    click(37);
    EXPECT_FALSE(utilities::CheckBoxOn(window, 37));
    EXPECT_EQ(text(35), "12/14/26");  // the date stays; the field is disabled
}

// The 1099 recipient box (item 81): a contractor is set apart from the
// employees on the Employees tab. Saved, the employee file holds flag bit 5,
// so the 941 leaves him out of its employees, and the standard lists move him
// between "Employee List" and "1099 Recipients"; the box shows the bit when
// the employee is loaded again. Made a 1099 recipient, he keeps none of
// the payroll tax items (a contractor is neither withheld from nor taxed as
// an employee); made an employee again, he is given them back by hand.
TEST_F(EmployeeTabEvents, The1099BoxMakesTheEmployeeARecipientListedApart) {
    const auto taxItems = [] {
        int n = 0;
        for (const OtherRecord& o : diskutils::ReadItemSettings(Str255("Carter, James")))
            n += diskutils::IsEmployeeTaxItem(o) ? 1 : 0;
        return n;
    };
    const std::size_t itemsBefore = diskutils::ReadItemSettings(Str255("Carter, James")).size();
    const int taxesBefore = taxItems();
    ASSERT_GE(taxesBefore, 7) << "federal, Social Security, Medicare, state; FUTA, the matches, SUTA";
    const auto listed = [](const char* list) {
        std::vector<EZEntryRec> entries;
        EZReadList(Str255(list), entries);
        for (const EZEntryRec& e : entries)
            if (Str255(e.name).utf8() == "Carter, James") return true;
        return false;
    };
    ASSERT_GE(CountDITL(window), 81);
    EXPECT_FALSE(utilities::CheckBoxOn(window, 81));
    for (const bool contractor : {true, false}) {
        SCOPED_TRACE(contractor ? "made a 1099 recipient" : "made an employee again");
        TheTabData().changed = false;
        click(81);
        EXPECT_EQ(utilities::CheckBoxOn(window, 81), contractor);
        EXPECT_TRUE(TheTabData().changed);
        ASSERT_TRUE(MULTIMAINDLOGS_SAVEEMPDATA());
        EXPECT_EQ(nine41::Is1099Recipient(Str255("Carter, James"), GLOBALVARIABLES_ALTVREFS[1]), contractor);
        EXPECT_EQ(taxItems(), 0);
        EXPECT_EQ(diskutils::ReadItemSettings(Str255("Carter, James")).size(), itemsBefore - std::size_t(taxesBefore));
        EXPECT_EQ(listed("1099 Recipients"), contractor);
        EXPECT_EQ(listed("Employee List"), !contractor);
        openEmployee("Carter, James");
        EXPECT_EQ(utilities::CheckBoxOn(window, 81), contractor);
    }
}

}  // namespace
