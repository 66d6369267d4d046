// The income item editor played by the scripted user on a scratch company of
// two employees and the new-employee settings: a new item reaches the item
// file and the item table; an amount change reaches the files its scope
// names; the bonus overrides stay each employee's own; the employee-only
// amount; a case-only rename of the item's own title.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "calc/JobCosting.h"
#include "items/V11VEAssign.h"
#include "items/V11VariableEditors.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/support/Screens.h"
#include "tests/support/Packed.h"
#include "ui/Utilities.h"

namespace {

using employeetest::Bit;
using platform::ScriptedUser;

constexpr SmallInt kEditorDialog = 11302;
constexpr SmallInt kUpdateListDialog = 11305;
constexpr const char* kAnn = "Ann Lee";
constexpr const char* kBob = "Bob Ray";
constexpr const char* kStationery = "Default Stationery";
constexpr SmallInt kBonusIndex = 1;
constexpr SmallInt kHourlyIndex = 2;

class IncomeEditorTest : public employeetest::EmployeeFixture {
protected:
    void SetUp() override {
        EmployeeFixture::SetUp();
        WriteItemRecords(kIncomeSourcesName, kIncomeItemsFileType, {Income("Salary", itSalary, 1000.0), Income("Bonus", itBonus, 100.0),
                      Income("Hourly", itHourly, 12.0)});
        // Ann overrides the federal rate of bonus pay, Bob the state rate.
        NewRecord ann = Employee(kAnn, 15.0, kPayWeekly, true);
        ann.flags |= Bit(efFedBonusRate);
        ann.fedBonusRate = 25.0;
        NewRecord bob = Employee(kBob, 15.0, kPayWeekly, true);
        bob.flags |= Bit(efStateBonusRate);
        bob.fedBonusRate = 30.0;
        bob.stateBonusRate = 7.0;
        NewRecord stationery = Employee("", 0.0, kPayWeekly, true);
        stationery.flags |= Bit(efFedBonusRate);
        stationery.fedBonusRate = 20.0;
        for (const auto& [name, master] : {std::pair{kAnn, ann}, {kBob, bob}, {kStationery, stationery}})
            WriteEmployee(name, master,
                          {Setting(kItemIncome, kBonusIndex, 100.0, Bit(itBonus)),
                           Setting(kItemIncome, kHourlyIndex, 15.0, Bit(itHourly))},
                          0, name == std::string(kStationery) ? kStationeryFileType : kEmployeeFileType);
        WriteEmployeeList("Master List", {kAnn, kBob});
        V11VEASSISTANT_DOWNLOADVARIABLES();
        TheTabData().title = Str255(kUntitledName);
        GLOBALVARIABLES_EDITVARIABLEFILENAME = Str255();  // the tab shows nobody's settings
        ScriptedUser::Get().clear();
    }
    void TearDown() override {
        V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES = false;
        V11VEASSISTANT_KILLEDITVARIABLES();
        EmployeeFixture::TearDown();
    }

    static IncWithRec Income(const char* title, SmallInt typeBit, double amount) {
        IncWithRec item{};
        item.title = PStr<32>(title);
        item.typeWord = Bit(typeBit);
        item.methodWord = Bit(mwNormal);
        item.amount = amount;
        item.limit = 1.5;
        item.taxTableID = -1;
        return item;
    }

    // Loads an employee (or the new-employee settings) as the main window does.
    void Load(const char* file, const char* shownName) {
        DISKUTILS_NEWOPENFILE(false, SpecOf(file));
        TheTabData().title = Str255(shownName);
    }
    void LoadAnn() { Load(kAnn, kAnn); }

    // The stored setting of an income item in an employee file.
    OtherRecord StoredSetting(const std::string& name, SmallInt index) {
        return employeetest::StoredSetting(emp_, name, kItemIncome, index);
    }
    double StoredAmount(const std::string& name, SmallInt index) { return StoredSetting(name, index).amount; }
    IncWithRec StoredItem(SmallInt index) {
        IncWithRec item{};
        EXPECT_EQ(ReadItemRecord(kItemIncome, index, item), noErr);
        return item;
    }
    static VERecInMemHndl Entry(SmallInt index) {
        for (VERecInMemHndl e = GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME; e; e = (**e).next)
            if ((**e).index == index) return e;
        return nullptr;
    }

    // Opens the editor on an existing item; the steps are already scripted.
    bool Edit(SmallInt index, Str255& title) {
        SmallInt i = index;
        return V11EditIncome(i, title, Entry(index), nullptr);
    }
    // Moves the focus from the title to the amount (plain types show no other field).
    static ScriptedUser& ToAmount(ScriptedUser& user, bool titleFocused) {
        return titleFocused ? user.key("tab") : user;
    }
};

TEST_F(IncomeEditorTest, NewItemGoesToTheItemFileAndTheItemTable) {
    const std::vector<uint8_t> annBefore = DataForkBytes(kAnn);
    ScriptedUser::Get()
        .waitDialog(kEditorDialog)
        .screenshot(testsupport::ScreensFolder("items") + "/income-editor-new.png")
        .type("Night Shift")
        .key("tab")
        .type("18.25")
        .clickItem(1);
    SmallInt index = -1;
    Str255 title;
    ASSERT_TRUE(V11EditIncome(index, title, nullptr, GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(title, Str255("Night Shift"));
    ASSERT_EQ(CountItemRecords(kItemIncome), 4);
    const IncWithRec item = StoredItem(3);
    EXPECT_EQ(Str255(item.title), Str255("Night Shift"));
    EXPECT_EQ(Packed(item.amount), 18.25);
    EXPECT_EQ(Packed(item.typeWord), Bit(itHourly));
    EXPECT_EQ(Packed(item.methodWord), Bit(mwNormal));
    EXPECT_EQ(Packed(item.taxTableID), -1);
    EXPECT_GE(Packed(item.overrideID), kFirstIncomeOverrideID);
    VERecInMemHndl entry = Entry(3);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Str255((**entry).title), Str255("Night Shift"));
    EXPECT_TRUE((**entry).assigned);
    EXPECT_EQ(DataForkBytes(kAnn), annBefore) << "a new item is written to no employee file";
}

// A new bonus item is written to no employee file, so the flat-rate boxes
// of the shown employee are not offered for it (what a dialog shows as set
// is kept); the shown employee's record is left as it was.
TEST_F(IncomeEditorTest, ANewBonusItemOffersNoFlatRateBoxes) {
    LoadAnn();
    const NewRecord before = StoredNewRecord(kAnn);
    bool boxesHidden = false, ratesHidden = false;
    ScriptedUser::Get()
        .waitDialog(kEditorDialog)
        .type("Year-End Bonus")
        .pressItemChoosing(7, 4)
        .expectItemValue(7, 4)
        .then([&] {
            DialogPtr d = GetDialogFromWindow(FrontWindow());
            boxesHidden = platform::IsDialogItemHidden(d, 15) && platform::IsDialogItemHidden(d, 19);
            ratesHidden = platform::IsDialogItemHidden(d, 16) && platform::IsDialogItemHidden(d, 20);
        })
        .clickItem(1);
    SmallInt index = -1;
    Str255 title;
    ASSERT_TRUE(V11EditIncome(index, title, nullptr, GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME));
    EXPECT_TRUE(ScriptedUser::Get().finished()) << ScriptedUser::Get().describeScreen();
    EXPECT_TRUE(boxesHidden);
    EXPECT_TRUE(ratesHidden);
    EXPECT_EQ(Packed(StoredItem(index).typeWord), Bit(itBonus));
    const NewRecord after = StoredNewRecord(kAnn);
    EXPECT_EQ(Packed(after.flags), Packed(before.flags));
    EXPECT_EQ(Packed(after.fedBonusRate), Packed(before.fedBonusRate));
}

// Each scope writes the files it names: the item definition, the listed
// employees, the new-employee settings, the shown employee.
TEST_F(IncomeEditorTest, AmountChangeReachesTheFilesOfItsScope) {
    struct Case {
        const char* name;
        const char* loadFile;   // nullptr: nobody loaded ("Untitled")
        const char* shownName;
        bool answerUpdateList;  // the question which employees follows OK
        bool keepNewEmployee;   // its check box left on
        double item, ann, bob, stationery;
    };
    const Case cases[] = {
        {"scope 1: new-employee settings", kStationery, kNewEmployeeSettingsName, false, false, 12.0, 15.0, 15.0, 18.0},
        {"scope 2: item and list", nullptr, nullptr, true, false, 18.0, 18.0, 18.0, 15.0},
        {"scope 3: item, list and new-employee settings", nullptr, nullptr, true, true, 18.0, 18.0, 18.0, 18.0},
        {"scope 4: the shown employee", kAnn, kAnn, false, false, 12.0, 18.0, 15.0, 15.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.loadFile) Load(c.loadFile, c.shownName);
        ScriptedUser& user = ScriptedUser::Get().waitDialog(kEditorDialog);
        ToAmount(user, std::string(c.name).find("scope 4") == std::string::npos).type("18").clickItem(1);
        if (c.answerUpdateList) {
            user.waitDialog(kUpdateListDialog);
            if (!c.keepNewEmployee) user.clickItem(7);
            user.clickItem(1);
        }
        Str255 title;
        ASSERT_TRUE(Edit(kHourlyIndex, title));
        EXPECT_EQ(Packed(StoredItem(kHourlyIndex).amount), Packed(c.item));
        EXPECT_EQ(StoredAmount(kAnn, kHourlyIndex), Packed(c.ann));
        EXPECT_EQ(StoredAmount(kBob, kHourlyIndex), Packed(c.bob));
        EXPECT_EQ(StoredAmount(kStationery, kHourlyIndex), Packed(c.stationery));
        EXPECT_EQ(StoredAmount(kBob, kBonusIndex), 100.0) << "another item's setting is left alone";
    }
}

// The bonus boxes and rates are the shown employee's: saving an item,
// bonus or not, in the all-employees view or with nobody loaded, leaves the
// other employees' and the new-employee settings' overrides as they were.
TEST_F(IncomeEditorTest, BonusOverridesStayEachEmployeesOwn) {
    struct Case {
        const char* name;
        bool annLoaded;
        SmallInt index;
    };
    const Case cases[] = {
        {"all employees, bonus item", true, kBonusIndex},
        {"all employees, hourly item", true, kHourlyIndex},
        {"nobody loaded, bonus item", false, kBonusIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.annLoaded) LoadAnn();
        V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES = true;
        const NewRecord bobBefore = StoredNewRecord(kBob);
        const NewRecord stationeryBefore = StoredNewRecord(kStationery);
        ScriptedUser& user = ScriptedUser::Get().waitDialog(kEditorDialog);
        // Past the two rate fields of the shown employee (with nobody shown
        // the rates are not offered).
        if (c.index == kBonusIndex && c.annLoaded) user.key("tab").key("tab");
        user.key("tab").type("150").clickItem(1).waitDialog(kUpdateListDialog).clickItem(1);
        Str255 title;
        ASSERT_TRUE(Edit(c.index, title));
        EXPECT_EQ(StoredAmount(kBob, c.index), 150.0) << "the amount did reach Bob";
        for (const auto& [who, before] : {std::pair{kBob, bobBefore}, {kStationery, stationeryBefore}}) {
            const NewRecord after = StoredNewRecord(who);
            EXPECT_EQ(Packed(after.flags), Packed(before.flags)) << who;
            EXPECT_EQ(Packed(after.fedBonusRate), Packed(before.fedBonusRate)) << who;
            EXPECT_EQ(Packed(after.stateBonusRate), Packed(before.stateBonusRate)) << who;
        }
        if (c.annLoaded) {
            const NewRecord ann = StoredNewRecord(kAnn);
            EXPECT_TRUE(CARBONSUPPORT_BTST(ann.flags, efFedBonusRate));
            EXPECT_EQ(Packed(ann.fedBonusRate), 25.0);
        }
    }
}

// The bonus override boxes toggle by a click on the box or on its caption,
// for the shown employee's own settings and for all employees' settings;
// the rate typed beside a ticked box is what the employee's record keeps
// (the record the check's withholding reads).
TEST_F(IncomeEditorTest, BonusOverrideBoxesToggleAndKeepTheRateTyped) {
    struct Case {
        const char* name;
        bool allEmployees;
        std::vector<DialogItemIndex> clicks;
        const char* fedRate;    // typed over the federal rate, or nullptr
        const char* stateRate;  // typed over the state rate, or nullptr
        bool fedOn, stateOn;
        double fed, state;
    };
    const Case cases[] = {
        {"state box ticked, federal box cleared", false, {15, 19}, nullptr, "4.95", false, true, 25.0, 4.95},
        {"by the captions, federal at 22%", false, {16, 20, 16}, "22", nullptr, true, true, 22.0, 0.0},
        {"all employees' settings", true, {20}, "37", "3", true, true, 37.0, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        LoadAnn();
        V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES = c.allEmployees;
        ScriptedUser& user = ScriptedUser::Get().waitDialog(kEditorDialog);
        for (DialogItemIndex item : c.clicks) user.clickItem(item);
        user.expectItemValue(15, c.fedOn ? 1 : 0).expectItemValue(19, c.stateOn ? 1 : 0);
        // The federal rate: first for the employee's own settings (the title
        // is not edited there), after the title for all employees'.
        if (c.allEmployees) user.key("tab");
        if (c.fedRate) user.type(c.fedRate);
        user.key("tab");  // the state rate
        if (c.stateRate) user.type(c.stateRate);
        user.screenshot(testsupport::ScreensFolder("items") + "/income-editor-bonus-boxes.png").clickItem(1);
        if (c.allEmployees) user.waitDialog(kUpdateListDialog).clickItem(1);
        Str255 title;
        ASSERT_TRUE(Edit(kBonusIndex, title));
        EXPECT_TRUE(user.finished());
        const NewRecord ann = StoredNewRecord(kAnn);
        EXPECT_EQ(CARBONSUPPORT_BTST(ann.flags, efFedBonusRate), c.fedOn);
        EXPECT_EQ(CARBONSUPPORT_BTST(ann.flags, efStateBonusRate), c.stateOn);
        EXPECT_EQ(Packed(ann.fedBonusRate), c.fed);
        EXPECT_EQ(Packed(ann.stateBonusRate), c.state);
        const NewRecord& loaded = *reinterpret_cast<const NewRecord*>(*GLOBALVARIABLES_MAINBLOCK);
        EXPECT_EQ(CARBONSUPPORT_BTST(loaded.flags, efStateBonusRate), c.stateOn) << "the loaded record follows";
    }
}

// With the shown employee alone, the amount typed is compared with the one
// the dialog showed: typing the item's own amount over a different employee
// amount changes it; leaving the shown amount alone changes nothing.
TEST_F(IncomeEditorTest, EmployeeOnlyAmountFollowsWhatWasTyped) {
    struct Case {
        const char* typed;  // nullptr: left alone
        double ann;
    };
    for (const Case& c : {Case{"12", 12.0}, Case{nullptr, 15.0}, Case{"16.5", 16.5}}) {
        SCOPED_TRACE(c.typed ? c.typed : "left alone");
        TearDown();
        SetUp();
        LoadAnn();
        ScriptedUser& user = ScriptedUser::Get().waitDialog(kEditorDialog).expectDialog(kEditorDialog);
        if (c.typed) user.type(c.typed);
        user.clickItem(1);
        Str255 title;
        ASSERT_TRUE(Edit(kHourlyIndex, title));
        EXPECT_EQ(StoredAmount(kAnn, kHourlyIndex), Packed(c.ann));
        EXPECT_EQ(Packed(StoredItem(kHourlyIndex).amount), 12.0) << "the item definition is not rewritten";
    }
}

// Command-A selects all of the amount, so that what is typed replaces it
// (and is not added to what was there); the Clear key empties the selection.
TEST_F(IncomeEditorTest, TheEditKeysWorkOnTheAmount) {
    struct Case {
        const char* keys;
        double ann;
    };
    for (const Case& c : {Case{"cmd-a", 25.0}, Case{"cmd-a clear", 25.0}}) {
        SCOPED_TRACE(c.keys);
        TearDown();
        SetUp();
        LoadAnn();
        ScriptedUser& user = ScriptedUser::Get().waitDialog(kEditorDialog).key("end").type("9");
        const std::string keys = c.keys;
        for (std::size_t at = 0; at < keys.size();) {
            const std::size_t end = keys.find(' ', at);
            user.key(keys.substr(at, end == std::string::npos ? std::string::npos : end - at));
            at = end == std::string::npos ? keys.size() : end + 1;
        }
        user.type("25").clickItem(1);
        Str255 title;
        ASSERT_TRUE(Edit(kHourlyIndex, title));
        EXPECT_EQ(StoredAmount(kAnn, kHourlyIndex), Packed(c.ann));
        EXPECT_TRUE(ScriptedUser::Get().finished());
    }
}

// An amount typed is read strictly before anything is asked or written: the
// text refused is named, the editor stays and the stored amounts are kept.
TEST_F(IncomeEditorTest, AnAmountThatIsNoNumberIsRefusedAndNothingIsStored) {
    // Below zero, and above what the pay run holds in thousandths, too.
    for (const char* refused : {"18,25", "18.25.5", "1-8", "-5", "2147483.65", "99999999999"}) {
        SCOPED_TRACE(refused);
        TearDown();
        SetUp();
        LoadAnn();
        ScriptedUser::Get().waitDialog(kEditorDialog).type(refused).clickItem(1).alertButton(1).clickItem(2);
        Str255 title;
        EXPECT_FALSE(Edit(kHourlyIndex, title));
        EXPECT_EQ(StoredAmount(kAnn, kHourlyIndex), 15.0);
        EXPECT_EQ(Packed(StoredItem(kHourlyIndex).amount), 12.0);
        ASSERT_FALSE(platform::ShownAlerts().empty());
        EXPECT_EQ(platform::ShownAlerts().back().texts.at(0),
                  std::string("The amount \"") + refused + "\" is not a number from 0.00 to 2,147,483.64.");
        EXPECT_TRUE(ScriptedUser::Get().finished());
    }
}

// A number within the field's range with more decimals than the field
// keeps is told so, not as no number at all; nothing is stored.
TEST_F(IncomeEditorTest, AnAmountWithTooManyDecimalsIsToldSo) {
    LoadAnn();
    ScriptedUser::Get().waitDialog(kEditorDialog).type("12.123456").clickItem(1).alertButton(1).clickItem(2);
    Str255 title;
    EXPECT_FALSE(Edit(kHourlyIndex, title));
    EXPECT_TRUE(ScriptedUser::Get().finished());
    EXPECT_EQ(StoredAmount(kAnn, kHourlyIndex), 15.0);
    ASSERT_FALSE(platform::ShownAlerts().empty());
    EXPECT_EQ(platform::ShownAlerts().back().texts.at(0),
              "The amount \"12.123456\" has more decimals than the field keeps.  Please type it with at most 5 "
              "decimals.");
}

// An amount is shown as itself whatever its size: OK with nothing changed
// keeps it (with five decimals, 25,000 passes the 32 bits), in the item file
// and in the item table.
TEST_F(IncomeEditorTest, ALargeAmountShownAndTakenBackUnchangedKeepsItsValue) {
    for (const double amount : {25000.0, 2147483.64, 21474.83648}) {
        SCOPED_TRACE(amount);
        TearDown();
        SetUp();
        ASSERT_EQ(HDelete(0, items_, Str255(kIncomeSourcesName)), noErr);
        WriteItemRecords(kIncomeSourcesName, kIncomeItemsFileType,
                         {Income("Salary", itSalary, 1000.0), Income("Bonus", itBonus, 100.0),
                          Income("Hourly", itHourly, amount)});
        V11VEASSISTANT_KILLEDITVARIABLES();
        V11VEASSISTANT_DOWNLOADVARIABLES();
        GLOBALVARIABLES_EDITVARIABLEFILENAME = Str255();
        ScriptedUser::Get().waitDialog(kEditorDialog).clickItem(1).waitDialog(kUpdateListDialog).clickItem(7).clickItem(1);
        Str255 title;
        ASSERT_TRUE(Edit(kHourlyIndex, title));
        EXPECT_TRUE(ScriptedUser::Get().finished());
        EXPECT_EQ(Packed(StoredItem(kHourlyIndex).amount), amount);
        ASSERT_NE(Entry(kHourlyIndex), nullptr);
        EXPECT_EQ((**Entry(kHourlyIndex)).amount, amount);
    }
}

TEST_F(IncomeEditorTest, CaseOnlyRenameOfItsOwnTitleIsAccepted) {
    ScriptedUser::Get()
        .waitDialog(kEditorDialog)
        .type("HOURLY")
        .clickItem(1)
        .waitDialog(kUpdateListDialog)
        .clickItem(1);
    Str255 title;
    ASSERT_TRUE(Edit(kHourlyIndex, title));
    EXPECT_EQ(title, Str255("HOURLY"));
    EXPECT_EQ(Str255(StoredItem(kHourlyIndex).title), Str255("HOURLY"));
    ASSERT_NE(Entry(kHourlyIndex), nullptr);
    EXPECT_EQ(Str255((**Entry(kHourlyIndex)).title), Str255("HOURLY"));
}

// The type area below the method is framed whole while the type shows
// settings of its own there (a differential's factor), and not at all while
// it shows none (hourly): no frame of two sides around nothing.
TEST_F(IncomeEditorTest, TheTypeAreaIsFramedWholeOnlyWhileItHoldsSettings) {
    const Rect area{104, 12, 164, 458};
    struct Drawn {
        int frames = 0, sides = 0;
    };
    std::vector<Drawn> seen;
    const auto redraw = [] {
        WindowPtr w = FrontWindow();
        platform::SetDrawOpLogging(GetWindowPort(w), true);
        platform::ClearDrawOps(GetWindowPort(w));
        Rect all{};
        GetWindowPortBounds(w, &all);
        InvalWindowRect(w, &all);
    };
    const auto look = [&] {
        Drawn d;
        for (const platform::DrawOp& op : platform::DrawOps(GetWindowPort(FrontWindow()))) {
            if (op.op == "FrameRect" && op.rect.top == area.top && op.rect.left == area.left &&
                op.rect.bottom == area.bottom && op.rect.right == area.right)
                ++d.frames;
            if (op.op == "Line" && op.from.h == op.to.h && (op.from.h == area.left || op.from.h == area.right) &&
                std::min(op.from.v, op.to.v) <= area.top && std::max(op.from.v, op.to.v) >= area.bottom)
                ++d.sides;
        }
        seen.push_back(d);
    };
    ScriptedUser::Get()
        .waitDialog(kEditorDialog)
        .then(redraw)
        .pause(1)
        .then(look)
        .pressItemChoosing(7, 8)  // differential 1: the factor's caption and field
        .then(redraw)
        .pause(1)
        .then(look)
        .clickItem(2);
    SmallInt index = -1;
    Str255 title;
    EXPECT_FALSE(V11EditIncome(index, title, nullptr, GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME));
    EXPECT_TRUE(ScriptedUser::Get().finished()) << ScriptedUser::Get().describeScreen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].frames, 0) << "hourly";
    EXPECT_EQ(seen[0].sides, 0) << "hourly";
    EXPECT_EQ(seen[1].frames, 1) << "differential 1";
}

// The bonus layout of the shown employee's setting, for a person to look at.
TEST_F(IncomeEditorTest, BonusLayoutPicture) {
    LoadAnn();
    const std::string png = testsupport::ScreensFolder("items") + "/income-editor-bonus.png";
    ScriptedUser::Get()
        .waitDialog(kEditorDialog)
        .expectItemValue(7, 4)
        .expectItemValue(15, 1)
        .expectItemValue(19, 0)
        .screenshot(png)
        .clickItem(2);
    Str255 title("unchanged");
    EXPECT_FALSE(Edit(kBonusIndex, title));
    EXPECT_TRUE(title.empty());
    EXPECT_TRUE(std::filesystem::exists(png));
}

}  // namespace
