// The older item routines on a scratch company: items found by display
// position (none found reads nothing), duplicates refused, an item given to
// every employee, removed from and added to the loaded employee with pay
// changes, a new table carried into the settings (a name never cut), the
// lower-limit and wage-base dialogs, and the employer-type editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "company/DiskUtils.h"
#include "items/IncWithUtils.h"
#include "platform/Dialogs.h"
#include "platform/ScriptedUser.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/support/Packed.h"

namespace {

using employeetest::Bit;
using employeetest::ReadSettings;
using platform::ScriptedUser;

constexpr const char* kAnn = "Ann Lee";
constexpr const char* kBob = "Bob Ray";
constexpr const char* kStationery = "Default Stationery";

// Builds an item record in memory. The 7 in extraPerHour is a marker: the assign-to-all test finds
// it again in the setting's diffAmount. Fields not set here stay zero through the empty braces.
IncWithRec Item(const char* title, SmallInt position, double amount) {
    IncWithRec item{};
    item.title = PStr<32>(title);
    item.position = position;
    item.amount = amount;
    item.methodWord = Bit(10);
    item.extraPerHour = 7;
    item.taxTableID = -1;
    return item;
}

// Each test starts from freshly written item files and employees. Ann has one income and one
// deduction, Bob has no settings, so both replacing and appending can be seen.
class OlderItemRoutines : public employeetest::EmployeeFixture {
protected:
    void SetUp() override {
        EmployeeFixture::SetUp();
        // Display positions in title order, unlike the record order.
        WriteItemRecords(kDeductionTypesName, kDeductionItemsFileType,
                         {Item("Union Dues", 2, 10.0), Item("Loan", 1, 5.0), Item("Charity", 0, 2.0)});
        WriteItemRecords(kIncomeSourcesName, kIncomeItemsFileType, {Item("Bonus", 0, 0.0), Item("Tips", 1, 12.5)});
        WriteItemRecords(kEmployerContributionsName, kEmployerItemsFileType,
                         {Item("FUTA", 1, 0.6), Item("Match", 2, 3.0), Item("Dental", 0, 20.0)});
        // The 0 is the record index of Union Dues, not its display position 2. The amount 9.0
        // differs from the item's 10.0, and claims and extra are not zero, so a test can tell a
        // replaced field from a kept one.
        OtherRecord dues = Setting(kItemDeduction, 0, 9.0, 0);
        dues.claims = 2;
        dues.extra = 5.0;
        WriteEmployee(kAnn, Employee(kAnn, 20.0, kPayWeekly, true),
                      {Setting(kItemIncome, 1, 12.5, 0), dues});
        WriteEmployee(kBob, Employee(kBob, 20.0, kPayWeekly, true), {});
        // The stationery is stored under its own file type and left out of the Master List below,
        // yet assigning to all must reach it too.
        WriteEmployee(kStationery, Employee(kStationery, 0.0, kPayWeekly, true), {}, 0, kStationeryFileType);
        WriteEmployeeList("Master List", {kAnn, kBob});
        ScriptedUser::Get().clear();
    }
    void TearDown() override {
        ScriptedUser::Get().clear();
        EmployeeFixture::TearDown();
    }
    // Opens the employee's file and so fills the global income and withholding lists. Tests that
    // look at those lists must call this first.
    void Load(const char* name) { DISKUTILS_NEWOPENFILE(false, SpecOf(name)); }
    // Reads the settings back from the employee's file rather than from the loaded lists, so it
    // shows what was really stored. File order is kept.
    std::vector<OtherRecord> settings(const char* name, SmallInt kind) {
        std::vector<OtherRecord> out;
        for (const OtherRecord& o : ReadSettings(emp_, name))
            if (o.kind == kind) out.push_back(o);
        return out;
    }
    // Counts the nodes of the global pay change list. Nodes are handles, hence the double
    // dereference; an empty list gives 0.
    static int PayChanges() {
        int n = 0;
        for (PayChangeNodeHndl c = GLOBALVARIABLES_FIRSTPAYCHANGE; c; c = (**c).next) ++n;
        return n;
    }
};

TEST_F(OlderItemRoutines, DisplayPositionsGiveTheLastRecordOfThatPositionOrNone) {
    SmallInt ref = 0;
    ASSERT_EQ(HOpenDF(0, items_, kDeductionTypesName, fsRdPerm, &ref), noErr);
    // Pairs of display position and expected record index: Charity has position 0 but is record 2,
    // and Union Dues has position 2 but is record 0. Position 3 is past the last item and -1
    // before the first, so both give -1.
    const std::vector<std::pair<SmallInt, SmallInt>> cases = {{0, 2}, {1, 1}, {2, 0}, {3, -1}, {-1, -1}};
    for (const auto& [position, index] : cases) {
        EXPECT_EQ(INCWITHUTILS_CONVERTLOCATION(ref, position), index) << "position " << position;
        // Starting at -1 keeps a GetFPos that stores nothing from passing as position 0.
        LongInt at = -1;
        GetFPos(ref, &at);
        EXPECT_EQ(at, 0) << "the file is left at its start";
    }
    FSClose(ref);
}

TEST_F(OlderItemRoutines, AnItemAtNoPositionIsNeitherAssignedNorADuplicate) {
    Load(kAnn);
    const std::vector<OtherRecord> before = ReadSettings(emp_, kBob);
    EXPECT_FALSE(INCWITHUTILS_ASSIGNTOALL(7, true, false, false));
    EXPECT_FALSE(AssignType(7, false, false));
    // With no item at the position there is nothing to duplicate, so the answer is true and no
    // alert appears.
    EXPECT_TRUE(INCWITHUTILS_NOTADUPE(7, false, false, true));
    EXPECT_EQ(ReadSettings(emp_, kBob).size(), before.size());
    EXPECT_EQ(ScriptedUser::Get().lastAlert(), nullptr);
}

TEST_F(OlderItemRoutines, ADuplicateDeductionIsRefusedWithItsMessage) {
    Load(kAnn);
    // The answer is queued before the call, because the alert is shown and dismissed inside it.
    ScriptedUser::Get().alertButton(1);
    EXPECT_FALSE(INCWITHUTILS_NOTADUPE(2, false, false, true));  // Union Dues, record 0
    ASSERT_NE(ScriptedUser::Get().lastAlert(), nullptr);
    EXPECT_EQ(ScriptedUser::Get().lastAlert()->texts.front(),
              "The deduction \"Union Dues\" has already been assigned to this employee and can't be assigned again.");
    EXPECT_TRUE(INCWITHUTILS_NOTADUPE(1, false, false, false));  // Loan
    // Position 1 among the incomes is Tips, which Ann already has from SetUp; it is still
    // accepted.
    EXPECT_TRUE(INCWITHUTILS_NOTADUPE(1, true, false, false));   // incomes always
}

TEST_F(OlderItemRoutines, AssigningToAllReplacesKeepingClaimsAndAppendsWhereMissing) {
    Load(kAnn);
    ASSERT_TRUE(INCWITHUTILS_ASSIGNTOALL(2, true, false, false));  // Union Dues
    for (const char* name : {kAnn, kBob, kStationery}) {
        SCOPED_TRACE(name);
        const std::vector<OtherRecord> s = settings(name, kItemDeduction);
        // One setting each: Ann's old dues were replaced and not joined by a second, while Bob and
        // the stationery gained one.
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(Packed(s[0].amount), 10.0);
        EXPECT_EQ(Packed(s[0].diffAmount), 7);
        // Comparing with a std::string compares the text, not the two pointers. Ann keeps the
        // claims she had; a setting newly appended starts at 0.
        EXPECT_EQ(Packed(s[0].claims), name == std::string(kAnn) ? 2 : 0);
        EXPECT_EQ(Packed(s[0].extra), name == std::string(kAnn) ? 5.0 : 0.0);
    }
    // The loaded employee's list in memory must change along with her file, and a null next shows
    // that no second node was added.
    ASSERT_NE(GLOBALVARIABLES_FIRSTWITHHOLDING, nullptr);
    EXPECT_EQ(Packed((**GLOBALVARIABLES_FIRSTWITHHOLDING).rec.amount), 10.0);
    EXPECT_EQ(Packed((**GLOBALVARIABLES_FIRSTWITHHOLDING).rec.claims), 2);
    EXPECT_EQ((**GLOBALVARIABLES_FIRSTWITHHOLDING).next, nullptr);
}

TEST_F(OlderItemRoutines, AddingAndRemovingAnIncomeLeavesPayChanges) {
    Load(kAnn);
    const int incomes = Length(GLOBALVARIABLES_FIRSTINCOME);
    ASSERT_TRUE(AssignType(1, true, false));  // Tips, 12.50
    EXPECT_EQ(Length(GLOBALVARIABLES_FIRSTINCOME), incomes + 1);
    ASSERT_EQ(PayChanges(), 1);
    // Pay changes are kept in cents: 12.50 becomes 1250.
    EXPECT_EQ(Packed((**GLOBALVARIABLES_FIRSTPAYCHANGE).rec.newAmount), 1250);

    // The place in the list counts from one, so incomes + 1 is the last income, the Tips just
    // added.
    ASSERT_TRUE(INCWITHUTILS_DELETEATYPE(SmallInt(incomes + 1), true, false, Str255("Tips")));
    EXPECT_EQ(Length(GLOBALVARIABLES_FIRSTINCOME), incomes);
    ASSERT_EQ(PayChanges(), 2);
    // The removal is linked behind the addition, so the second node holds it, going from 1250
    // cents to 0.
    const PayChangeRec& removed = (**(**GLOBALVARIABLES_FIRSTPAYCHANGE).next).rec;
    EXPECT_EQ(Packed(removed.oldAmount), 1250);
    EXPECT_EQ(Packed(removed.newAmount), 0);
    EXPECT_EQ(Str255(removed.item).utf8(), "Tips");
    EXPECT_FALSE(INCWITHUTILS_DELETEATYPE(SmallInt(incomes + 5), true, false, Str255("None")));
}

TEST_F(OlderItemRoutines, ANewTableReachesTheSettingsAndALongNameIsRefused) {
    FSSpec table{};
    table.parID = 4242;
    table.name = Str63("State Table");
    // The 0 is a record index, Union Dues. Position 0 would be Charity, which Ann does not have.
    ASSERT_TRUE(INCWITHUTILS_UPDATEALL(kItemDeduction, 0, 5, Str255(), table));
    const OtherRecord s = settings(kAnn, kItemDeduction).at(0);
    EXPECT_EQ(Str255(s.table).utf8(), "State Table");
    // The table's parID travels in diffAmount, the same field that takes extraPerHour when an item
    // is assigned.
    EXPECT_EQ(Packed(s.diffAmount), 4242);
    EXPECT_TRUE(CARBONSUPPORT_BTST(s.methodWord, 14));
    EXPECT_FALSE(CARBONSUPPORT_BTST(s.methodWord, 15));

    const std::vector<OtherRecord> before = ReadSettings(emp_, kAnn);
    FSSpec longName = table;
    // Str63 holds 40 characters uncut, so the refusal comes from the routine and not from the
    // string type.
    longName.name = Str63(std::string(40, 'x'));
    EXPECT_FALSE(INCWITHUTILS_UPDATEALL(kItemDeduction, 0, 6, Str255(), longName));
    // Ann's settings are Tips, then the dues, so index 1 is the dues; they must still name the
    // earlier table.
    EXPECT_EQ(Str255(ReadSettings(emp_, kAnn).at(1).table).utf8(), "State Table");
    EXPECT_EQ(ReadSettings(emp_, kAnn).size(), before.size());
}

TEST_F(OlderItemRoutines, LimitDialogsSetTheirBitsAndFigureAWageBase) {
    LongInt word = Bit(10);
    double limit = 0;
    ScriptedUser::Get().waitDialog(kOldLowerLimitDialog).type("250").clickItem(5).clickItem(8).clickItem(1);
    ASSERT_TRUE(INCWITHUTILS_SETLOWERLIMIT(word, limit));
    EXPECT_EQ(limit, 250.0);
    EXPECT_FALSE(CARBONSUPPORT_BTST(word, 30));
    EXPECT_TRUE(CARBONSUPPORT_BTST(word, 31));

    // 6.2 % of a 12,345.67 wage base: 765.43154 dollars, truncated to cents.
    ScriptedUser::Get().waitDialog(kFigureUpperDialog).clickItem(1).type("12345.67").clickItem(1).clickItem(6);
    EXPECT_EQ(INCWITHUTILS_FIGUREUPPER(6.2, Str255("annual")), 76543);
    EXPECT_TRUE(ScriptedUser::Get().finished());
}

TEST_F(OlderItemRoutines, TheEmployerTypeEditorChecksAndStoresANewItemInTitleOrder) {
    // The first OK meets an empty title and raises an alert. The title is then typed, and the
    // amount "x" raises the second alert at the next OK. Backspace removes the "x" before 4.5 is
    // typed, and the last OK closes the editor.
    ScriptedUser::Get()
        .waitDialog(kEmployerTypeDialog)
        .clickItem(1)
        .alertButton(1)
        .type("Bonus Match")
        .key("tab")
        .type("x")
        .clickItem(1)
        .alertButton(1)
        .key("backspace")
        .type("4.5")
        .popup(10, 2)
        .clickItem(1);
    SmallInt position = -1;
    IncWithRec item{};
    ASSERT_TRUE(INCWITHUTILS_EDITEMPLRTYPE(position, false, false, item));
    const auto& alerts = platform::ShownAlerts();
    // Guards the index below: size() is unsigned, and subtracting 2 from a smaller count would
    // wrap round. The two alerts are counted from the end, so earlier ones do not matter.
    ASSERT_GE(alerts.size(), 2u);
    EXPECT_EQ(alerts[alerts.size() - 2].texts.front(), "You must provide a title!");
    EXPECT_EQ(alerts.back().texts.front(), "You have provided a bad amount!");
    EXPECT_EQ(position, 0);  // Bonus Match, Dental, FUTA, Match
    ASSERT_EQ(CountItemRecords(kItemEmployer), 4);
    std::vector<std::pair<std::string, SmallInt>> stored;
    for (SmallInt i = 0; i < 4; ++i) {
        IncWithRec r{};
        ASSERT_EQ(ReadItemRecord(kItemEmployer, i, r), noErr);
        stored.emplace_back(Str255(r.title).utf8(), Packed(r.position));
    }
    // The new item is added as the last record and the old ones stay where they are, because
    // employees' settings refer to items by record index. Only the positions move: Bonus Match
    // sorts first, so Dental goes from 0 to 1, FUTA from 1 to 2 and Match from 2 to 3.
    EXPECT_EQ(stored, (std::vector<std::pair<std::string, SmallInt>>{
                          {"FUTA", 2}, {"Match", 3}, {"Dental", 1}, {"Bonus Match", 0}}));
    IncWithRec added{};
    ASSERT_EQ(ReadItemRecord(kItemEmployer, 3, added), noErr);
    EXPECT_EQ(Packed(added.amount), 4.5);
    // The whole word is compared, so a stray bit fails the test as well as a missing one.
    EXPECT_EQ(Packed(added.methodWord), Bit(10) | Bit(17)) << "bit 5 of a new record is not kept";
    EXPECT_EQ(Packed(added.taxTableID), -1);
}

// The differential dialog shows the choice of the flags and sets only the
// bit of the radio button chosen, reading that button's fields.
TEST_F(OlderItemRoutines, TheDifferentialTakesTheChosenButtonsBitAndFields) {
    // Bit 8 belongs to the radio button at item 6, shown chosen at first. Bit 3 belongs to neither
    // button used here and must survive the change.
    LongInt flags = Bit(3) | Bit(8);
    LongInt multiplier = 1500, amount = 250;
    ScriptedUser::Get()
        .waitDialog(kDifferentialDialog)
        .expectItemValue(6, 1)
        .expectItemText(9, "1.50")
        .clickItem(5)
        .clickItem(1);
    ASSERT_TRUE(INCWITHUTILS_RETURNDIFFERENTIAL(flags, multiplier, amount));
    EXPECT_EQ(flags, Bit(3) | Bit(7));
    // The multiplier is kept in thousandths: 1500 is shown as "1.50" and read back as 1500.
    EXPECT_EQ(multiplier, 1500);
    EXPECT_EQ(amount, 250);
}

// The older limit and differential dialogs read their fields strictly: a
// text refused is named, the dialog stays and a number typed then is taken.
TEST_F(OlderItemRoutines, LimitsAndDifferentialsThatAreNoNumbersAreRefused) {
    LongInt word = Bit(10);
    // The 75.0 differs from both typed texts, so the final 250.0 can only come from the second
    // entry. That entry also shows that typing after the alert replaces the refused "2,50" and
    // does not add to it.
    double limit = 75.0;
    ScriptedUser::Get()
        .waitDialog(kOldLowerLimitDialog)
        .type("2,50")
        .clickItem(1)
        .alertButton(1)
        .type("250")
        .clickItem(1);
    ASSERT_TRUE(INCWITHUTILS_SETLOWERLIMIT(word, limit));
    EXPECT_EQ(limit, 250.0);

    LongInt flags = Bit(6);
    LongInt multiplier = 1500, amount = 250;
    // The button at item 5 goes with the multiplier in field 9. The field's whole text is selected
    // while the dialog is in front, so that typing replaces "1.50" and is not inserted into it.
    ScriptedUser::Get()
        .waitDialog(kDifferentialDialog)
        .clickItem(5)
        .clickItem(9)
        .then([] { SelectDialogItemText(GetDialogFromWindow(FrontWindow()), 9, 0, 32767); })
        .type("1.2345")  // four decimals in a field of three
        .clickItem(1)
        .alertButton(1)
        .type("1.25")
        .clickItem(1);
    ASSERT_TRUE(INCWITHUTILS_RETURNDIFFERENTIAL(flags, multiplier, amount));
    // The accepted "1.25" becomes 1250 thousandths; the refused text left nothing behind.
    EXPECT_EQ(multiplier, 1250);
    EXPECT_EQ(amount, 250);
    // One alert came from each dialog. The count is only a lower bound, and the last alert is the
    // multiplier's.
    EXPECT_GE(platform::ShownAlerts().size(), 2u);
    EXPECT_NE(platform::ShownAlerts().back().texts.at(0).find("The multiplier \"1.2345\""), std::string::npos);
    // True only if the dialogs used up every scripted step, so a dialog that closed too early
    // would show here.
    EXPECT_TRUE(ScriptedUser::Get().finished());
}

}  // namespace
