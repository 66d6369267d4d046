// The Employees tab's screen: an employee put on it and taken back (the
// records in memory and, through the employee save, the file), the name and
// stationery rule, allowances and extra withholding, departments and groups,
// and what the save refuses (a social security number typed wrong, an amount
// too large for its field) without taking anything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "company/MultiMainDLogs.h"
#include "items/BitChecker.h"
#include "platform/Dates.h"
#include "tests/company/EmployeeScreenFixture.h"
#include "tests/support/Packed.h"

namespace {

using employeescreentest::EmployeeScreenFixture;

// A marker for the case table only, not handed to a control: the test swaps it for lastEntry(item)
// before comparing, because the number of the last entry depends on how many departments or groups
// the file holds.
constexpr SmallInt kNotAssigned = -1;  // the pop-up's last entry

// Adds the helpers shared by the tests below. Each test starts from SetUp with the tab open and
// "Carter, James" loaded, so a change made by one test to the record in memory is not there for
// the next.
class EmployeeScreen : public EmployeeScreenFixture {
protected:
    // The claims and extra withholding of the first deduction of a kind (0 federal, 1 state, 2 local).
    static RecInMemHndl taxItem(int kind) {
        // The index is the kind, so the order here must stay federal, state, local. Each function
        // judges a deduction by its typeWord.
        bool (*const tests[3])(LongInt) = {BITCHECKER_DEDISFEDERAL, BITCHECKER_DEDISSTATE, BITCHECKER_DEDISLOCAL};
        // Walks the chain from its head and stops at the first match, so a second deduction of the
        // same kind is not seen through this helper. An empty chain skips the loop.
        for (RecInMemHndl h = GLOBALVARIABLES_FIRSTWITHHOLDING; h; h = (**h).next)
            if (tests[kind]((**h).rec.typeWord)) return h;
        // Null means the employee has no deduction of that kind; callers must check it before
        // dereferencing.
        return nullptr;
    }
    // Menu entries are numbered from 1, so the count is also the number of the last entry.
    SmallInt lastEntry(SmallInt item) const { return CountMenuItems(GetControlPopupMenuHandle(control(item))); }
    // Every field of the screen given a new value.
    void typeEverything() {
        // These calls change only the controls. The record keeps its old values until
        // DISKUTILS_V14SAVEEZDIALOG takes the screen.
        setText(20, "Jim Carter-Smith");
        // Longer than the 50 characters the street keeps, so the save has to cut it: the first 50
        // end at "Elm a".
        setText(21, "12 Long Street, Apartment 4 at the corner of Elm and Main");  // 57 characters
        setText(22, "Springfield");
        setText(23, "OR");
        setText(24, "97477-1234");
        setText(25, "(541) 555-0100");
        setText(26, "123-45-6789");
        setText(28, "jim@example.com");
        // Groups are not counted among the departments: Shop is 1, Office 2, Office Annex 3. Entry
        // 2 would save the same number 7 but come back as entry 3, so only the later of the two
        // survives a reload unchanged.
        setValue(29, 3);  // the third department in file order ("Office Annex", number 7)
        setValue(30, 2);  // the second group ("Sales", number 2)
        setText(34, "3/15/2021");
        utilities::SetCheckBox(window, 37, true);
        setText(35, "11/30/2026");
        setValue(42, 4);  // semimonthly
        // Items 43 and 44 show opposite states of one flag, efHourly, so both are set here to
        // agree on "not hourly".
        utilities::SetCheckBox(window, 43, false);
        utilities::SetCheckBox(window, 44, true);
        setText(40, "2,345.67");
        setText(55, "3");
        setText(56, "25.50");
        // Turns on 68 and 70 and leaves 69 off, which the save should turn into exempt from
        // federal and local but not from state. The odd one out shows that the state box is read
        // on its own.
        for (SmallInt item : {68, 69, 70}) utilities::SetCheckBox(window, item, item != 69);
    }
};

TEST_F(EmployeeScreen, LoadShowsTheEmployee) {
    // A reference into the block behind GLOBALVARIABLES_MAINBLOCK, not a copy, so it shows
    // whatever the record holds at the time of each check.
    const NewRecord& rec = employee();
    EXPECT_EQ(text(20), Str255(rec.name).utf8());
    EXPECT_EQ(text(21), Str255(rec.street).utf8());
    EXPECT_EQ(text(26), Str255(rec.ssn).utf8());
    EXPECT_EQ(TheTabData().title.utf8(), "Carter, James");
    // Employee files are found through the second folder reference; the fixture opens the company
    // file through the first.
    EXPECT_EQ(Packed(TheTabData().folderID), GLOBALVARIABLES_ALTVREFS[1]);
    EXPECT_EQ(value(42), Packed(rec.payPeriod));
    // The expected text is made from the record with two decimals, so the check does not depend on
    // the sample employee's actual rate.
    Str255 rate;
    UTILITIES_REALTOSTRING(rec.payRate, rate, 2);
    EXPECT_EQ(text(40), rate.utf8());
    // The annual amount is not read from a field of the record here: it is worked out by
    // DISKUTILS_FIGUREANNUAL and then formatted as the screen should show it.
    Str255 annual;
    UTILITIES_DOLLARTOSTRING(DISKUTILS_FIGUREANNUAL(), annual, 2);
    EXPECT_EQ(text(41), annual.utf8());
    EXPECT_EQ(utilities::CheckBoxOn(window, 43), CARBONSUPPORT_BTST(rec.flags, efHourly));
    // Checked apart from the flag: whichever way the employee is paid, exactly one of the two
    // boxes is on.
    EXPECT_NE(utilities::CheckBoxOn(window, 43), utilities::CheckBoxOn(window, 44));
    EXPECT_EQ(text(47), CARBONSUPPORT_BTST(rec.flags, efHourly) ? "per hour" : "per period");
}

TEST_F(EmployeeScreen, EveryFieldSurvivesSaveWriteAndReload) {
    typeEverything();
    // A refused save would make every later check fail for the wrong reason, so the test stops
    // here and prints the alerts that explain the refusal.
    ASSERT_TRUE(DISKUTILS_V14SAVEEZDIALOG()) << testing::PrintToString(alerts());
    {
        // The inner block ends this reference before the employee is saved and loaded again, so no
        // later check can read through it.
        const NewRecord& rec = employee();
        EXPECT_EQ(Str255(rec.name).utf8(), "Jim Carter-Smith");
        EXPECT_EQ(Str255(rec.street).utf8(), "12 Long Street, Apartment 4 at the corner of Elm a");  // cut to 50
        EXPECT_EQ(Str255(rec.city).utf8(), "Springfield");
        EXPECT_EQ(Str255(rec.zip).utf8(), "97477-1234");
        EXPECT_EQ(Str255(rec.phone).utf8(), "(541) 555-0100");
        EXPECT_EQ(Str255(rec.ssn).utf8(), "123-45-6789");
        EXPECT_EQ(GLOBALVARIABLES_G_EMPLOYEEEMAIL.utf8(), "jim@example.com");
        // The record stores the number from the company file, not the pop-up entry: entry 3
        // becomes 7, and group entry 2 happens to have number 2.
        EXPECT_EQ(Packed(rec.department), 7);
        EXPECT_EQ(Packed(rec.group), 2);
        // A typed date is stored as seconds with the time set to 1:01:01, so an expected value
        // built for midnight would not match.
        EXPECT_EQ(Packed(rec.hireDate), LongWord(platform::MacSeconds(2021, 3, 15, 1, 1, 1)));
        EXPECT_EQ(Packed(rec.termDate), LongWord(platform::MacSeconds(2026, 11, 30, 1, 1, 1)));
        // The flag needs both the ticked box 37 and a date in item 35; typeEverything supplies the
        // two.
        EXPECT_TRUE(CARBONSUPPORT_BTST(rec.flags, efTerminated));
        EXPECT_EQ(Packed(rec.payPeriod), kPaySemimonthly);
        // The thousands comma typed in "2,345.67" is dropped on the way to the number.
        EXPECT_EQ(Packed(rec.payRate), 2345.67);
        EXPECT_FALSE(CARBONSUPPORT_BTST(rec.flags, efHourly));
        EXPECT_TRUE(CARBONSUPPORT_BTST(rec.flags, efExemptFederal));
        EXPECT_FALSE(CARBONSUPPORT_BTST(rec.flags, efExemptState));
        EXPECT_TRUE(CARBONSUPPORT_BTST(rec.flags, efExemptLocal));
        // Stops the test before the null handle would be dereferenced on the next lines.
        ASSERT_NE(taxItem(0), nullptr);
        EXPECT_EQ(Packed((**taxItem(0)).rec.claims), 3);
        EXPECT_EQ(Packed((**taxItem(0)).rec.extra), 25.5);
    }
    // Through the employee file and back onto the screen.
    ASSERT_TRUE(MULTIMAINDLOGS_SAVEEMPDATA()) << testing::PrintToString(alerts());
    // Empties the text fields so that what is checked below can only have come from the file, not
    // from text left on the screen.
    for (SmallInt item : {20, 21, 22, 23, 24, 25, 26, 28, 34, 35, 40, 55, 56}) setText(item, "");
    // The file keeps its old name although the employee's name field was changed, so the same
    // title opens it again.
    openEmployee("Carter, James");
    // The load formats the values anew: dates come back as two-digit month, day and year. The
    // annual amount in item 41 was not typed; it follows from the semimonthly rate, 2,345.67 x 24
    // = 56,296.08.
    const std::vector<std::pair<SmallInt, std::string>> shown = {
        {20, "Jim Carter-Smith"}, {21, "12 Long Street, Apartment 4 at the corner of Elm a"},
        {22, "Springfield"}, {23, "OR"}, {24, "97477-1234"}, {25, "(541) 555-0100"}, {26, "123-45-6789"},
        {34, "03/15/21"}, {35, "11/30/26"}, {40, "2,345.67"}, {41, "56,296.08"}, {55, "3"}, {56, "25.50"},
        {47, "per period"}};
    for (const auto& [item, expected] : shown) EXPECT_EQ(text(item), expected) << "item " << item;
    // Number 7 belongs to two departments, and the load settles on the later one, so the title is
    // checked as well as the entry.
    EXPECT_EQ(value(29), 3);
    EXPECT_EQ(popupTitle(29), "Office Annex");
    EXPECT_EQ(value(30), 2);
    EXPECT_EQ(popupTitle(30), "Sales");
    EXPECT_EQ(value(42), kPaySemimonthly);
    EXPECT_TRUE(utilities::CheckBoxOn(window, 37));
    EXPECT_TRUE(utilities::CheckBoxOn(window, 44));
    EXPECT_EQ(utilities::CheckBoxOn(window, 68), true);
    EXPECT_EQ(utilities::CheckBoxOn(window, 69), false);
    EXPECT_EQ(utilities::CheckBoxOn(window, 70), true);
}

TEST_F(EmployeeScreen, NameAndStationeryRule) {
    struct Case {
        const char* title;
        const char* typedName;
        bool accepted;
        const char* storedName;  // nullptr: the record is untouched
    };
    // The title of the tab decides the rule, not the typed name. An ordinary employee needs a
    // name, while either stationery title is saved without one and drops a name that was typed.
    const Case cases[] = {
        {"Carter, James", "", false, nullptr},
        {"Carter, James", "James T. Carter", true, "James T. Carter"},
        {"Default Stationery", "Somebody", true, ""},
        {"MC Default Stationery", "", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title + std::string(" / ") + c.typedName);
        openEmployee("Carter, James");
        // A copy, because employee() refers to the live record and would show the values after the
        // save.
        const NewRecord before = employee();
        // Set after the load, which gives the tab the title of the opened file. Set earlier, it
        // would be replaced by "Carter, James".
        TheTabData().title = Str255(c.title);
        // Drops answers a former case may have left in the queue, so that an unexpected alert
        // cannot use one of them.
        platform::ScriptedUser::Get().clear();
        // The list of alerts keeps growing through the loop, so each case compares against its own
        // starting count.
        const std::size_t alertsBefore = platform::ShownAlerts().size();
        setText(20, c.typedName);
        setText(21, "99 New Road");
        setText(26, "487-65-4321");
        setText(22, "Newtown");
        // The refusal shows an alert, which needs a button press; the answer has to be queued
        // before the save is called.
        if (!c.accepted) platform::ScriptedUser::Get().alertButton(1);
        EXPECT_EQ(DISKUTILS_V14SAVEEZDIALOG(), c.accepted);
        if (!c.accepted) {
            // Exactly one new alert, and an assertion rather than an expectation, because the next
            // line reads the last entry of the list.
            ASSERT_EQ(platform::ShownAlerts().size(), alertsBefore + 1);
            EXPECT_EQ(alerts().back(), "1045: Name field cannot be left blank.");
            EXPECT_EQ(Str255(employee().name).utf8(), Str255(before.name).utf8());
            // The city on the screen is valid, so its staying unchanged proves that the name is
            // checked before any field is stored.
            EXPECT_EQ(Str255(employee().city).utf8(), Str255(before.city).utf8());  // nothing taken
            continue;
        }
        EXPECT_EQ(platform::ShownAlerts().size(), alertsBefore);
        // Stationery is a template for new employees here: name, street and social security number
        // are stored empty, but the city is kept.
        const bool stationery = std::string(c.title).find("Stationery") != std::string::npos;
        EXPECT_EQ(Str255(employee().name).utf8(), c.storedName);
        EXPECT_EQ(Str255(employee().street).utf8(), stationery ? "" : "99 New Road");
        EXPECT_EQ(Str255(employee().ssn).utf8(), stationery ? "" : "487-65-4321");
        EXPECT_EQ(Str255(employee().city).utf8(), "Newtown");
    }
}

TEST_F(EmployeeScreen, AllowancesAndExtraWithholdingWalkTheDeductions) {
    ASSERT_NE(taxItem(0), nullptr);
    // The sample employee may lack a state or local deduction; the expectations at the end follow
    // what is found here.
    const bool hasState = taxItem(1) != nullptr, hasLocal = taxItem(2) != nullptr;
    // An emptied allowance field saves as 0 and loads as 0; an extra amount of
    // 0 loads as an empty field.
    setText(55, "");
    // Typed as "0" and not left empty, to show that the load turns a stored zero into an empty
    // field for amounts, though not for allowances.
    setText(56, "0");
    setText(57, "2");
    setText(58, "7.25");
    setText(59, "4");
    setText(60, "1.10");
    ASSERT_TRUE(DISKUTILS_V14SAVEEZDIALOG());
    EXPECT_EQ(Packed((**taxItem(0)).rec.claims), 0);
    EXPECT_EQ(Packed((**taxItem(0)).rec.extra), 0.0);
    // Reloads the screen from the records in memory; the employee file is not involved.
    DISKUTILS_V14LOADEZDIALOG(1);
    EXPECT_EQ(text(55), "0");
    EXPECT_EQ(text(56), "");
    // A kind without a deduction keeps nothing of what was typed.
    EXPECT_EQ(text(57), hasState ? "2" : "");
    // Without a deduction there is no record to hold the value, so the save still succeeds and the
    // reload clears the field.
    EXPECT_EQ(text(58), hasState ? "7.25" : "");
    EXPECT_EQ(text(59), hasLocal ? "4" : "");
    EXPECT_EQ(text(60), hasLocal ? "1.10" : "");
}

TEST_F(EmployeeScreen, AllowancesOfEveryItemOfAKindAreWritten) {
    // Two federal deductions: the load shows the last one's, the save writes both.
    ASSERT_NE(taxItem(0), nullptr);
    // Kept in a variable because taxItem would go on returning this one and never the copy linked
    // in behind it.
    RecInMemHndl first = taxItem(0);
    // Sized from the original handle, so the copy takes in the whole block whatever its length.
    Handle copy = NewHandle(GetHandleSize(reinterpret_cast<Handle>(first)));
    BlockMoveData(*reinterpret_cast<Handle>(first), *copy, GetHandleSize(copy));
    // The copy gets its own claims and extra amount to tell the two apart. Its relatedItems and
    // overrideData are cleared so that the two deductions do not share those handles, and it is
    // linked in directly after the first.
    auto second = reinterpret_cast<RecInMemHndl>(copy);
    (**second).rec.claims = 6;
    (**second).rec.extra = 12.0;
    (**second).relatedItems = nullptr;
    (**second).overrideData = nullptr;
    (**second).next = (**first).next;
    (**first).next = second;
    // The load passes over both federal deductions and the later one overwrites the fields, so the
    // screen shows 6 and 12.00 and not the first one's values.
    DISKUTILS_V14LOADEZDIALOG(1);
    EXPECT_EQ(text(55), "6");
    EXPECT_EQ(text(56), "12.00");
    setText(55, "1");
    setText(56, "3.33");
    ASSERT_TRUE(DISKUTILS_V14SAVEEZDIALOG());
    // Both must change: a save that stopped at the first match would leave the copy at 6 and
    // 12.00.
    for (RecInMemHndl h : {first, second}) {
        EXPECT_EQ(Packed((**h).rec.claims), 1);
        EXPECT_EQ(Packed((**h).rec.extra), 3.33);
    }
}

TEST_F(EmployeeScreen, DepartmentsAndGroupsByPlaceInTheCompanyFile) {
    // File order: department Shop 4, group Drivers 9, department Office 7,
    // department Office Annex 7, group Sales 2.
    struct Case {
        SmallInt department, group;          // stored numbers
        SmallInt departmentEntry, groupEntry;  // pop-up entries shown (kNotAssigned: the last)
        SmallInt savedDepartment, savedGroup;
    };
    // Numbers 99 and 255 match no division in the file. The load shows the last entry for both,
    // and the save writes 255 for that entry, so an unknown 99 does not survive a save.
    const Case cases[] = {
        {4, 9, 1, 1, 4, 9},
        {7, 2, 3, 2, 7, 2},          // two departments numbered 7: the later one is shown
        {99, 255, kNotAssigned, kNotAssigned, 255, 255},  // gone from the file: saved back as none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.department) + "/" + std::to_string(c.group));
        // Written straight into the record, as if loaded from a file, and then put on the screen
        // by the load below.
        employee().department = c.department;
        employee().group = c.group;
        DISKUTILS_V14LOADEZDIALOG(1);
        EXPECT_EQ(value(29), c.departmentEntry == kNotAssigned ? lastEntry(29) : c.departmentEntry);
        EXPECT_EQ(value(30), c.groupEntry == kNotAssigned ? lastEntry(30) : c.groupEntry);
        // Nothing is chosen between load and save, so the stored number comes from the entry the
        // load selected.
        ASSERT_TRUE(DISKUTILS_V14SAVEEZDIALOG());
        EXPECT_EQ(Packed(employee().department), c.savedDepartment);
        EXPECT_EQ(Packed(employee().group), c.savedGroup);
    }
}

TEST_F(EmployeeScreen, DatedStatusRules) {
    struct Case {
        const char* name;
        bool boxOn;
        const char* date;
        LongWord storedBefore;
        bool bitAfter;
        LongWord storedAfter;
    };
    const LongWord nov30 = LongWord(platform::MacSeconds(2026, 11, 30, 1, 1, 1));
    const LongWord jun1 = LongWord(platform::MacSeconds(2025, 6, 1, 1, 1, 1));
    // The rows run on one loaded employee, and the flag carries over: the first row sets it, so
    // the second proves that a ticked box without a date clears it. An empty date field leaves the
    // stored date alone, and with the box off a typed date is ignored.
    const Case cases[] = {
        {"a date", true, "11/30/2026", 0, true, nov30},
        {"no date, none stored", true, "", 0, false, 0},
        {"no date, one stored", true, "", jun1, false, jun1},
        {"box off keeps the date", false, "11/30/2026", jun1, false, jun1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Changed in the record without a load afterwards, so the screen shows only what the two
        // calls below put there.
        employee().termDate = c.storedBefore;
        utilities::SetCheckBox(window, 37, c.boxOn);
        setText(35, c.date);
        ASSERT_TRUE(DISKUTILS_V14SAVEEZDIALOG());
        EXPECT_EQ(CARBONSUPPORT_BTST(employee().flags, efTerminated), c.bitAfter);
        EXPECT_EQ(Packed(employee().termDate), c.storedAfter);
    }
}

TEST_F(EmployeeScreen, TypedValuesThatCannotBeHeldAreRefusedAndNothingIsTaken) {
    // 21,474,836.47 is the largest count of hundredths a signed 32-bit integer holds,
    // 2,147,483,647. The limit is on the year's pay, so a rate can be refused because of what it
    // adds up to.
    constexpr const char* kRateTooLarge =
        "The pay rate is too large: a year's pay at it must be no more than 21,474,836.47.";
    constexpr const char* kRateNotANumber = "The pay rate must be a number of 0.00 or more, such as 18.50.";
    constexpr const char* kExtraNotAnAmount = "The extra withholding must be an amount of 0.00 or more, such as 25.00.";
    struct Case {
        SmallInt item;
        const char* typed;
        bool accepted;
        const char* message;
    };
    // The item number tells which field is tried: 23 state, 24 ZIP code, 26 social security
    // number, 40 pay rate, 55 allowances, 56 extra withholding. Messages are compared word for
    // word, including the typed text they quote and the double spaces.
    const Case cases[] = {
        {26, "123-45-6789", true, nullptr},
        {26, "123456789", true, nullptr},
        {26, "", true, nullptr},
        {26, "12-345-6789", false, "The social security number must be nine digits, typed as 123-45-6789, or left empty."},
        {26, "12345678", false, "The social security number must be nine digits, typed as 123-45-6789, or left empty."},
        {26, "123-45-678a", false, "The social security number must be nine digits, typed as 123-45-6789, or left empty."},
        // Numbers never issued, which the W-2 filing refuses, are refused where they are typed.
        {26, "666-12-3456", false, "The social security number \"666-12-3456\" has an area number (666) that is never "
                                   "issued.  Please type the number on the employee's card, or leave it empty."},
        {26, "000123456", false, "The social security number \"000123456\" has an area number (000) that is never "
                                 "issued.  Please type the number on the employee's card, or leave it empty."},
        {26, "912-34-5678", false, "The social security number \"912-34-5678\" has an area number (912) that is never "
                                   "issued.  Please type the number on the employee's card, or leave it empty."},
        {26, "123-00-4567", false, "The social security number \"123-00-4567\" has the group number 00.  Please type "
                                   "the number on the employee's card, or leave it empty."},
        {26, "123-45-0000", false, "The social security number \"123-45-0000\" has the serial number 0000.  Please "
                                   "type the number on the employee's card, or leave it empty."},
        {26, "000-00-0000", true, nullptr},  // applied for: the filing takes it
        {26, "899-99-9999", true, nullptr},
        // The state and the ZIP code as the Company tab and the new-company wizard take them.
        {23, "Ill", false, "The state \"Ill\" is not a two-letter state code.  Please type the state's code such as IL, or "
                           "leave it empty."},
        {23, "XX", false, "The state \"XX\" is not a two-letter state code.  Please type the state's code such as IL, or "
                          "leave it empty."},
        // A code in small letters would be printed and filed so: the filings take capitals.
        {23, "il", false, "The state \"il\" is typed in small letters.  Please type the state's code in capitals, "
                          "such as IL, as the filings take it."},
        {23, "IL", true, nullptr},
        {24, "6060a1", false, "The ZIP code \"6060a1\" is not five or nine digits.  Please type a ZIP code such as 12345 "
                              "or 12345-6789, or leave it empty."},
        {24, "60601-1234", true, nullptr},
        {40, "9999.99999", true, nullptr},  // every decimal read, not cut to 0
        {40, "3,000,000,000", false, kRateTooLarge},
        {40, "99,999,999.00", false, kRateTooLarge},  // the annual amount could not be held
        {40, " 18.50 ", true, nullptr},
        {40, "0", true, nullptr},
        {40, "18.50.", false, kRateNotANumber},
        {40, "1,23", false, kRateNotANumber},
        {40, "1-5", false, kRateNotANumber},
        {40, "18.50%", false, kRateNotANumber},
        // A rate below zero would pay the employee a negative gross.
        {40, "-18.50", false, kRateNotANumber},
        {40, "-0.01", false, kRateNotANumber},
        {56, "99999.99999", true, nullptr},
        {56, "2.5.0", false, kExtraNotAnAmount},
        {56, "-25.00", false, kExtraNotAnAmount},
        {56, "3,000,000,000", false, "The extra withholding is too large: it must be no more than 21,474,836.47."},
        {55, "40000", false, "The number of allowances is too large."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + " \"" + c.typed + "\"");
        // Loads the employee from its file again for every row. The screen's save changes only
        // memory, so a value accepted by one row does not reach the next.
        openEmployee("Carter, James");
        const NewRecord before = employee();
        const double extraBefore = (**taxItem(0)).rec.extra;
        // The city is valid in every row and serves as a witness: it must be stored with an
        // accepted value and left alone with a refused one.
        setText(22, "Changed City");
        setText(c.item, c.typed);
        platform::ScriptedUser::Get().clear();
        if (!c.accepted) platform::ScriptedUser::Get().alertButton(1);
        const std::size_t alertsBefore = platform::ShownAlerts().size();
        EXPECT_EQ(DISKUTILS_V14SAVEEZDIALOG(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(platform::ShownAlerts().size(), alertsBefore);
            EXPECT_EQ(Str255(employee().city).utf8(), "Changed City");
            // The same conversion gives the expected number, so blanks around " 18.50 " and all
            // the decimals of 9999.99999 are covered without a second table.
            if (c.item == 40) {
                EXPECT_EQ(Packed(employee().payRate), UTILITIES_TOREAL(Str255(c.typed)));
            }
            // The table has a single accepted amount for this item, so its value is written out
            // here.
            if (c.item == 56) {
                EXPECT_EQ(Packed((**taxItem(0)).rec.extra), 99999.99999);
            }
            // Stored as typed, without adding or removing hyphens: "123456789" stays nine plain
            // digits.
            if (c.item == 26) {
                EXPECT_EQ(Str255(employee().ssn).utf8(), c.typed);
            }
            continue;
        }
        ASSERT_EQ(platform::ShownAlerts().size(), alertsBefore + 1);
        EXPECT_EQ(alerts().back(), std::string("1045: ") + c.message);
        // The field at fault gets the keyboard focus, so the user can correct it at once.
        EXPECT_EQ(GetDialogKeyboardFocusItem(window), c.item);
        EXPECT_EQ(Str255(employee().city).utf8(), Str255(before.city).utf8());
        EXPECT_EQ(Str255(employee().ssn).utf8(), Str255(before.ssn).utf8());
        EXPECT_EQ(Packed(employee().payRate), Packed(before.payRate));
        // The withholding lives in a deduction record outside the employee record, so it is
        // compared separately to show that neither was touched.
        EXPECT_EQ(Packed((**taxItem(0)).rec.extra), extraBefore);
    }
}

}  // namespace

namespace {

// An employee file that holds a number never issued (saved before the
// filings' rules were checked where it is typed) still opens and saves a
// change of another field; the number is named when the W-2s are filed.
TEST_F(EmployeeScreen, AStoredNumberNeverIssuedIsKeptWhenAnotherFieldChanges) {
    openEmployee("Carter, James");
    // Bypasses the check made on typed text. The table above shows that the same number is refused
    // when the record holds a different one.
    employee().ssn = PStr<12>("666-12-3456");  // as the file holds it
    // The load ran before the record was changed, so the field is brought into line by hand. The
    // text now equals the stored number, which is the condition for accepting it.
    setText(26, "666-12-3456");
    setText(22, "Changed City");
    platform::ScriptedUser::Get().clear();
    const std::size_t alertsBefore = platform::ShownAlerts().size();
    EXPECT_TRUE(DISKUTILS_V14SAVEEZDIALOG());
    // Not even a warning is shown: the kept number passes silently.
    EXPECT_EQ(platform::ShownAlerts().size(), alertsBefore);
    EXPECT_EQ(Str255(employee().city).utf8(), "Changed City");
    EXPECT_EQ(Str255(employee().ssn).utf8(), "666-12-3456");
}

// The allowances as typed: a whole number from 0 to 99 (empty is 0); every
// other text is named, its field selected, and nothing is taken.
TEST_F(EmployeeScreen, AllowancesAreWholeNumbersFromZeroToNinetyNine) {
    // The first message is for text that is not a plain whole number, the second for one above 99.
    // "100" and "40000" get the second, but the eleven digits of "99999999999" get the first.
    const char* const kNotWhole = "The number of allowances must be a whole number from 0 to 99.";
    const char* const kTooLarge = "The number of allowances is too large.";
    struct Case {
        const char* typed;
        const char* message;  // nullptr: accepted
        SmallInt claims;
    } cases[] = {
        {"", nullptr, 0},          {" ", nullptr, 0},         {"1,2,3", kNotWhole, 0}, {"12.345", kNotWhole, 0},
        {"2.5", kNotWhole, 0},     {"-5", kNotWhole, 0},      {"--1", kNotWhole, 0},     {"1e5", kNotWhole, 0},   {"99999999999", kNotWhole, 0},
        {"0x10", kNotWhole, 0},    {"12abc", kNotWhole, 0},   {"100", kTooLarge, 0},   {"40000", kTooLarge, 0},
        {" 99 ", nullptr, 99},     {"3", nullptr, 3},
    };
    // Item 55 belongs to the federal deduction and item 57 to the state one; both must follow the
    // same rule.
    for (SmallInt item : {SmallInt(55), SmallInt(57)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(item) + " \"" + c.typed + "\"");
            openEmployee("Carter, James");
            // Looked up after the employee is opened, so that the handle belongs to the deductions
            // just loaded.
            RecInMemHndl tax = taxItem(item == 55 ? 0 : 1);
            ASSERT_NE(tax, nullptr);
            // The number is copied out for the comparison after a refusal; the handle would show
            // the current value.
            const SmallInt before = (**tax).rec.claims;
            setText(22, "Changed City");
            setText(item, c.typed);
            platform::ScriptedUser::Get().clear();
            if (c.message) platform::ScriptedUser::Get().alertButton(1);
            const std::size_t alertsBefore = platform::ShownAlerts().size();
            EXPECT_EQ(DISKUTILS_V14SAVEEZDIALOG(), c.message == nullptr);
            if (!c.message) {
                EXPECT_EQ(platform::ShownAlerts().size(), alertsBefore);
                EXPECT_EQ(Packed((**taxItem(item == 55 ? 0 : 1)).rec.claims), c.claims);
                continue;
            }
            ASSERT_EQ(platform::ShownAlerts().size(), alertsBefore + 1);
            EXPECT_EQ(alerts().back(), std::string("1045: ") + c.message);
            EXPECT_EQ(GetDialogKeyboardFocusItem(window), item);
            // The rejected text stays in the field as typed, so the user can see and correct it.
            EXPECT_EQ(text(item), c.typed);
            EXPECT_EQ(Packed((**taxItem(item == 55 ? 0 : 1)).rec.claims), before);
            EXPECT_NE(Str255(employee().city).utf8(), "Changed City");
        }
    }
}

// A date typed on the screen is a date on the calendar or nothing: a text
// that is no date is named and nothing is taken (an empty field keeps the
// dated-status rules).
TEST_F(EmployeeScreen, TypedDatesAreDatesOnTheCalendar) {
    const LongWord mar15 = LongWord(platform::MacSeconds(2021, 3, 15, 1, 1, 1));
    // The refused texts cover a day the month lacks (02/30), month 13, month 00, too many parts,
    // and text that is no date at all.
    struct Case {
        SmallInt item;
        const char* typed;
        bool accepted;
    } cases[] = {
        {34, "02/30/26", false}, {34, "13/01/26", false}, {34, "00/10/26", false}, {34, "12abc", false},
        {34, "1/2/3/4", false},  {34, "3/15/2021", true}, {35, "02/30/26", false}, {35, "13/01/26", false},
        {35, "00/10/26", false}, {35, "-5", false},       {35, "11/30/2026", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + " \"" + c.typed + "\"");
        openEmployee("Carter, James");
        const NewRecord before = employee();
        // The box ticked as a click does: its date field is on again.
        utilities::SetCheckBox(window, 37, true);
        utilities::EnableDialogItem(window, 35, true);
        // A valid date goes in first, so in the rows for item 34 only the hire date can be the
        // cause of a refusal. The rows for item 35 overwrite it below.
        setText(35, "11/30/2026");
        setText(22, "Changed City");
        setText(c.item, c.typed);
        platform::ScriptedUser::Get().clear();
        if (!c.accepted) platform::ScriptedUser::Get().alertButton(1);
        EXPECT_EQ(DISKUTILS_V14SAVEEZDIALOG(), c.accepted);
        if (c.accepted) {
            if (c.item == 34) {
                EXPECT_EQ(Packed(employee().hireDate), mar15);
            }
            // Holds for both accepted rows, since the box is ticked and item 35 has a valid date
            // in each.
            EXPECT_TRUE(CARBONSUPPORT_BTST(employee().flags, efTerminated));
            continue;
        }
        // Only the start of the message is compared, enough to tell which of the two dates was
        // named.
        EXPECT_NE(alerts().back().find(c.item == 34 ? "The date hired must be a date on the calendar"
                                                    : "The date terminated must be a date on the calendar"),
                  std::string::npos)
            << alerts().back();
        EXPECT_EQ(GetDialogKeyboardFocusItem(window), c.item);
        EXPECT_EQ(Packed(employee().hireDate), Packed(before.hireDate));
        // Neither date may change, even when only one was wrong: the valid date in the other field
        // is not stored either.
        EXPECT_EQ(Packed(employee().termDate), Packed(before.termDate));
        EXPECT_EQ(Str255(employee().city).utf8(), Str255(before.city).utf8());
    }
}

}  // namespace
