// The supplemental dialogs of the loaded employee, answered by the scripted
// user: what is typed reaches the loaded records on OK, and Cancel changes
// nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "company/MultiMainDLogs.h"
#include "platform/Dates.h"
#include "tests/company/EmployeeScreenFixture.h"
#include "tests/company/ScriptedAnswers.h"
#include "tests/support/Packed.h"
#include "tests/support/WindowSession.h"

namespace {

using employeescreentest::EmployeeScreenFixture;

// Clicks an edit field, empties it and types text. (The modal loops of these
// dialogs pass no Command keys to the fields, so Command-A is no help.)
platform::ScriptedUser& Replace(platform::ScriptedUser& user, DialogItemIndex item, const std::string& text) {
    user.clickItem(item).key("end");
    for (int i = 0; i < 45; ++i) user.key("backspace");
    return text.empty() ? user : user.type(text);
}

class SupplementalDialogs : public EmployeeScreenFixture {
protected:
    static CustomEFieldRec& fieldValues() { return **TypedHandle<CustomEFieldRec>(GLOBALVARIABLES_CURRENTEFIELDS); }
    static OTInfoRec& overtime() { return **TypedHandle<OTInfoRec>(DISKUTILS_CURRENTOT); }
    // The supplemental data typed: phone, ID number, birth date, the second
    // gender, the second department and the first group, a custom value.
    void typeSupplementalData() {
        Replace(user, 13, "555-0199");
        Replace(user, 16, "12a");
        Replace(user, 17, "03/15/80");
        user.clickItem(22);
        user.popup(18, 2);
        user.popup(19, 1);
        user.popup(45, 2);
        Replace(user, 35, "Blue");
    }
};

// OK is refused for an ID number with a letter (the dialog stays open with
// what was typed); the corrected ID and everything else reach the records.
TEST_F(SupplementalDialogs, SupplementalDataOkStoresAndCancelKeeps) {
    // None loaded: ten empty values are made.
    if (GLOBALVARIABLES_CURRENTEFIELDS) DisposeHandle(GLOBALVARIABLES_CURRENTEFIELDS);
    GLOBALVARIABLES_CURRENTEFIELDS = nullptr;
    const NewRecord before = employee();
    user.clear();
    typeSupplementalData();
    user.clickItem(2);
    EXPECT_FALSE(MULTIMAINDLOGS_GETSUPPLDATA());
    EXPECT_EQ(std::memcmp(&before, &employee(), sizeof before), 0);
    EXPECT_EQ(Str255(fieldValues().values[0]).utf8(), "");

    user.clear();
    typeSupplementalData();
    user.clickItem(1);
    user.alertButton(1);
    user.popup(45, 1);
    Replace(user, 16, "4711");
    user.clickItem(1);
    const std::size_t alerts = scriptedanswers::AlertCount();
    ASSERT_TRUE(MULTIMAINDLOGS_GETSUPPLDATA());
    ASSERT_EQ(scriptedanswers::AlertCount(), alerts + 1);
    EXPECT_EQ(scriptedanswers::LastAlert().texts.front(),
              "\"12a\" isn't a valid ID number because an ID number can only include numbers.");
    const NewRecord& rec = employee();
    EXPECT_EQ(Str255(rec.phone).utf8(), "555-0199");
    EXPECT_EQ(Str255(rec.idNumber).utf8(), "4711");
    DateTimeRec date{};
    SecondsToDate(rec.birthDate, &date);
    EXPECT_EQ(date.year * 10000 + date.month * 100 + date.day, 19800315);
    EXPECT_TRUE(rec.flags & (1 << efFemale));
    EXPECT_EQ(rec.department, 7);  // the second department in file order ("Office")
    EXPECT_EQ(rec.group, 9);       // the first group ("Drivers")
    EXPECT_EQ(Str255(fieldValues().values[0]).utf8(), "Blue");
    EXPECT_EQ(Str255(rec.name).utf8(), Str255(before.name).utf8());
}

// The phone, department and group are on the Employees tab and in the
// supplemental data dialog: the tab shows what the dialog stored, File > Save
// writes that to the employee's file, and the dialog opens with what the tab
// shows (typed there, not yet saved).
TEST_F(SupplementalDialogs, WhatTheDialogStoresIsWhatTheSaveWrites) {
    user.clear();
    Replace(user, 13, "555-0199");
    user.popup(18, 1);  // the first department ("Shop", number 4)
    user.popup(19, 2);  // the second group ("Sales", number 2)
    user.clickItem(1);
    MULTIMAINDLOGS_HANDLEEMPLOYEEICONCOMMAND(1002);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(Str255(employee().phone).utf8(), "555-0199");
    EXPECT_EQ(text(25), "555-0199");
    EXPECT_EQ(popupTitle(29), "Shop");
    EXPECT_EQ(popupTitle(30), "Sales");

    user.alertButton(1);       // the file written is told
    HandleFileMenuCommand(3);  // File > Save
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    setText(25, "");
    openEmployee("Carter, James");
    EXPECT_EQ(Str255(employee().phone).utf8(), "555-0199");
    EXPECT_EQ(Packed(employee().department), 4);
    EXPECT_EQ(Packed(employee().group), 2);
    EXPECT_EQ(text(25), "555-0199");
    EXPECT_EQ(popupTitle(29), "Shop");
    EXPECT_EQ(popupTitle(30), "Sales");

    // Typed on the tab and not saved: the dialog shows it, and Cancel keeps it.
    setText(25, "555-0142");
    setValue(30, 1);  // the first group ("Drivers", number 9)
    const NewRecord before = employee();
    user.clear();
    user.expectItemText(13, "555-0142");
    user.expectItemValue(18, 1);
    user.expectItemValue(19, 1);
    user.clickItem(2);
    MULTIMAINDLOGS_HANDLEEMPLOYEEICONCOMMAND(1002);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(std::memcmp(&before, &employee(), sizeof before), 0);
    EXPECT_EQ(text(25), "555-0142");
    EXPECT_EQ(value(30), 1);
}

// The labels typed in the set-up dialog reach the company file's 'Efld' 128.
TEST_F(SupplementalDialogs, CustomFieldLabelsAreWrittenToTheCompanyFile) {
    user.clear();
    Replace(user, 4, "Shirt size");
    user.clickItem(1);
    MULTIMAINDLOGS_SETUPCUSTOMFIELDS();
    const SmallInt ref = HOpenResFile(0, GLOBALVARIABLES_ALTVREFS[0], Str255(TheDefaults().fileNames[kFileCompany]),
                                      fsRdPerm);
    ASSERT_GT(ref, 0);
    Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kCustomFieldsResType, kEmployeeResID, Str255("CustomEFieldHndl"));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Str255((**TypedHandle<CustomEFieldRec>(h)).values[0]).utf8(), "Shirt size");
    CloseResFile(ref);

    user.clear();
    Replace(user, 4, "Hat size");
    user.clickItem(2);
    MULTIMAINDLOGS_SETUPCUSTOMFIELDS();
    EXPECT_EQ(Str255((**TypedHandle<CustomEFieldRec>(GLOBALVARIABLES_EFIELDSETUP)).values[0]).utf8(), "Shirt size");
}

TEST_F(SupplementalDialogs, BonusRatesOkStoresAndCancelKeeps) {
    TheTabData().changed = false;
    const NewRecord before = employee();
    user.clear();
    user.clickItem(7);
    Replace(user, 8, "22");
    user.clickItem(11);
    Replace(user, 12, "5.5");
    user.clickItem(2);
    MULTIMAINDLOGS_SETBONUSTAXRATE();
    EXPECT_EQ(std::memcmp(&before, &employee(), sizeof before), 0);
    EXPECT_FALSE(TheTabData().changed);

    user.clear();
    user.clickItem(7);
    Replace(user, 8, "22");
    user.clickItem(11);
    Replace(user, 12, "5.5");
    user.clickItem(1);
    MULTIMAINDLOGS_SETBONUSTAXRATE();
    EXPECT_TRUE(employee().flags & (1 << efFedBonusRate));
    EXPECT_TRUE(employee().flags & (1 << efStateBonusRate));
    EXPECT_DOUBLE_EQ(employee().fedBonusRate, 22.0);
    EXPECT_DOUBLE_EQ(employee().stateBonusRate, 5.5);
    EXPECT_TRUE(TheTabData().changed);

    // Shown back with two decimals.
    user.clear();
    user.expectItemText(8, "22.00");
    user.expectItemText(12, "5.50");
    user.expectItemValue(7, 1);
    user.clickItem(2);
    MULTIMAINDLOGS_SETBONUSTAXRATE();
    EXPECT_TRUE(user.finished());
}

// The other rate of overtime: with no choice stored, radio 4 and "1.5"; each
// radio stores its bit and its numbers; Cancel keeps the record.
TEST_F(SupplementalDialogs, OtherOvertimeRate) {
    if (!DISKUTILS_CURRENTOT) DISKUTILS_CURRENTOT = NewHandleClear(sizeof(OTInfoRec));
    overtime() = OTInfoRec{};
    user.clear();
    user.expectItemValue(4, 1);
    user.expectItemText(8, "1.5");
    user.expectItemText(9, "1.5");
    user.clickItem(1);
    ASSERT_TRUE(MULTIMAINDLOGS_RETURNOTHEROT(true));
    EXPECT_EQ(overtime().overtimeWord, 1 << 10);
    EXPECT_EQ(overtime().overtimeMultiplier, 15000);

    user.clear();
    user.clickItem(7);
    Replace(user, 11, "0.75");
    user.clickItem(1);
    ASSERT_TRUE(MULTIMAINDLOGS_RETURNOTHEROT(true));
    EXPECT_EQ(overtime().overtimeWord, 1 << 13);
    EXPECT_EQ(overtime().overtimeExtra, 75);

    user.clear();
    user.expectItemText(8, "2.0");  // double overtime has no choice stored
    user.clickItem(5);
    Replace(user, 9, "1.25");
    Replace(user, 10, "2");
    user.clickItem(1);
    ASSERT_TRUE(MULTIMAINDLOGS_RETURNOTHEROT(false));
    EXPECT_EQ(overtime().doubleOvertimeWord, 1 << 11);
    EXPECT_EQ(overtime().doubleMultiplier, 12500);
    EXPECT_EQ(overtime().doubleExtra, 200);

    const OTInfoRec kept = overtime();
    user.clear();
    user.clickItem(6);
    user.clickItem(2);
    EXPECT_FALSE(MULTIMAINDLOGS_RETURNOTHEROT(false));
    EXPECT_EQ(std::memcmp(&kept, &overtime(), sizeof kept), 0);
}

// Rates and multipliers typed are read strictly: a text that is not a number
// is named and selected, the dialog stays and nothing is taken from it.
TEST_F(SupplementalDialogs, RatesThatAreNoNumbersAreRefusedAndKept) {
    const NewRecord before = employee();
    user.clear();
    user.clickItem(7);
    Replace(user, 8, "2.2.5");
    user.clickItem(1).alertButton(1);
    user.type("22").clickItem(1);
    MULTIMAINDLOGS_SETBONUSTAXRATE();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(testsupport::LastAlertText(),
              "The federal bonus rate \"2.2.5\" is not a number from 0.00 to 100.00.");
    EXPECT_DOUBLE_EQ(employee().fedBonusRate, 22.0);
    EXPECT_DOUBLE_EQ(employee().stateBonusRate, before.stateBonusRate);

    if (!DISKUTILS_CURRENTOT) DISKUTILS_CURRENTOT = NewHandleClear(sizeof(OTInfoRec));
    overtime() = OTInfoRec{};
    user.clear();
    Replace(user, 8, "1,5");
    user.clickItem(1).alertButton(1).clickItem(2);
    EXPECT_FALSE(MULTIMAINDLOGS_RETURNOTHEROT(true));
    EXPECT_EQ(overtime().overtimeMultiplier, 0) << "a refused multiplier is never stored";
    EXPECT_EQ(testsupport::LastAlertText(),
              "The multiplier \"1,5\" is not a number from 0.00 to 214,748.3647.");
    user.clear();
    user.clickItem(5);
    Replace(user, 10, "2.005");
    user.clickItem(1).alertButton(1).type("2").clickItem(1);
    ASSERT_TRUE(MULTIMAINDLOGS_RETURNOTHEROT(false));
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(overtime().doubleExtra, 200);
}

}  // namespace
