// Assigning payroll items to employees and the payroll queue following the
// assignments: one file and everybody, the exemption lists that travel with
// the items, the settings in memory and their write-back, and the queued
// checks' lines, marks and hours.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "company/DiskUtils.h"
#include "items/V11VEAssign.h"
#include "items/V11VEAssistantTab.h"
#include "payrun/QueueUtils.h"
#include "platform/Platform.h"
#include "platform/ScriptedUser.h"
#include "storage/FileSortUtils.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/support/Packed.h"

namespace {

using namespace employeetest;

constexpr const char* kAnn = "Ann Lee";
constexpr const char* kBob = "Bob Ray";
constexpr const char* kStationery = "Default Stationery";

// Builds an item as its file stores it. A list of 0 means the item brings no exemption list, and
// the -1 in taxTableID comes back as taxItemID -1 in the setting that assigning makes.
IncWithRec Item(const char* title, double amount, double limit, LongInt type, LongInt method, LongInt list = 0) {
    IncWithRec r{};
    r.title = PStr<32>(title);
    r.amount = amount;
    r.limit = limit;
    r.typeWord = type;
    r.methodWord = method;
    r.exemptionListID = list;
    r.taxTableID = -1;
    return r;
}

// A stored packed list of (kind, index) entries, big-endian.
Bytes PackedList(const std::vector<std::pair<SmallInt, SmallInt>>& entries) {
    // High byte first whatever the host's byte order, so the result can be compared with stored
    // bytes directly. A deduction is kind 2, so {kItemDeduction, 0} becomes 00 02 00 00.
    Bytes b;
    for (auto [kind, index] : entries)
        for (SmallInt v : {kind, index}) {
            b.push_back(uint8_t(uint16_t(v) >> 8));
            b.push_back(uint8_t(v & 0xFF));
        }
    return b;
}

// Gives each test a company with three item files, two listed employees and the new-employee
// template. A test picks a view through the globals, takes an item with Entry(), assigns or
// removes it, and then reads the result back from the files, the lists in memory or the payroll
// queue.
class AssignItems : public EmployeeFixture {
protected:
    void SetUp() override {
        EmployeeFixture::SetUp();
        // Incomes: 0 a shift differential 1 with factor 1.5.
        writeItems(kItemIncome, {Item("Night Shift", 0.0, 1.5, Bit(itDifferential1), Bit(mwNormal))});
        // Deductions: 0 a 401(k) at 5 % with list 7; 1 a union fee with list 3.
        writeItems(kItemDeduction, {Item("401(k)", 5.0, 1000.0, Bit(dtGroup3), Bit(mwGrossPercent), 7),
                                    Item("Union", 12.5, 0.0, 0, Bit(mwNormal), 3)});
        // The employer file exists but holds no records, so Entry() finds nothing of that kind.
        writeItems(kItemEmployer, {});
        // The ids match those given to the two deductions above: list 7 belongs to the 401(k),
        // list 3 to the union fee. Assigning a deduction copies its list from here into the
        // employee's file.
        PutList(kDeductionTypesName, items_, 7, PackedList({{kItemDeduction, 0}}));
        PutList(kDeductionTypesName, items_, 3, PackedList({{kItemIncome, 0}}));
        NewRecord ann = Employee("Ann Lee", 600.0, kPayWeekly, false);
        WriteEmployee(kAnn, ann, {});
        WriteEmployee(kBob, Employee("Bob Ray", 20.0, kPayWeekly, true), {});
        // The template lies in the employee folder but is not in "Master List", so work on
        // everybody has to reach it separately.
        WriteEmployee(kStationery, Employee("", 0.0, kPayWeekly, true), {}, 0, kStationeryFileType);
        WriteEmployeeList("Master List", {kAnn, kBob});
        // Comes last, since it builds the item table that Entry() searches from the files written
        // above.
        V11VEASSISTANT_DOWNLOADVARIABLES();
    }
    void TearDown() override {
        V11VEASSISTANT_KILLVARIABLES();
        V11VEASSISTANT_KILLEDITVARIABLES();
        // This flag and the write failure below are global and would otherwise carry over into the
        // next test. One test also calls TearDown() and SetUp() between its cases.
        V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES = false;
        platform::test::FailNthWrite(0);
        EmployeeFixture::TearDown();
    }

    // Writes one kind's item file, with the records back to back, so an item's index is its place
    // in the vector. Creating a file that exists is an error, so this can run once per kind in a
    // folder. A failed ASSERT leaves this helper, not the SetUp() that called it.
    void writeItems(SmallInt kind, const std::vector<IncWithRec>& records) {
        const Str255 name = ItemFileNameOfKind(kind);
        ASSERT_EQ(HCreate(0, items_, name, kItemFileCreator, kIncomeItemsFileType), noErr);
        HCreateResFile(0, items_, name);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, items_, name, fsRdWrPerm, &ref), noErr);
        for (const IncWithRec& r : records) {
            LongInt count = sizeof r;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &r, "IncWithRec"), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }
    void PutList(const std::string& file, LongInt folder, ResID id, const Bytes& list) {
        PutRes(file, folder, kExemptionListType, id, list.data(), Size(list.size()), "raw data");
    }

    // Finds an item by the index it carries, not by its place in the chain, and gives nullptr when
    // there is none. Kinds other than deduction and employer are looked up among the incomes.
    // Tests call it again after the table is rebuilt instead of keeping an old handle.
    static VERecInMemHndl Entry(SmallInt kind, SmallInt index) {
        VERecInMemHndl head = kind == kItemDeduction ? GLOBALVARIABLES_EDITVARIABLEFIRSTWITH
                              : kind == kItemEmployer ? GLOBALVARIABLES_EDITVARIABLEFIRSTCONT
                                                      : GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME;
        for (VERecInMemHndl e = head; e; e = (**e).next)
            if ((**e).index == index) return e;
        return nullptr;
    }
    std::vector<OtherRecord> Settings(const std::string& file) { return employeetest::ReadSettings(emp_, file); }
    std::optional<Bytes> List(const std::string& file, ResID id) { return ResBytes(file, kExemptionListType, id); }
    // Also clears the all-employees flag, so a test that wants that view sets the flag after this
    // call.
    void View(const char* name) {
        GLOBALVARIABLES_EDITVARIABLEFILENAME = Str255(name);
        V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES = false;
    }

    // One queued check per employee: an income, a deduction and an employer
    // line, with accrued hours.
    void QueueChecks() {
        // Ann is queued before Bob, so the tests find her check at 0 and his at 1.
        for (const char* name : {kAnn, kBob}) {
            QueueIndexRec entry{};
            entry.employee = PStr<32>(name);
            std::vector<QueueRec> rows(3);
            rows[0].kind = kItemIncome;
            rows[1].kind = kItemDeduction;
            // The check carries the union fee, item 1, which leaves the 401(k), item 0, free to be
            // added by a test.
            rows[1].item = 1;
            rows[2].kind = kItemEmployer;
            // The same odd amount on each line shows later whether a line was touched.
            for (QueueRec& r : rows) r.amount = 1111;
            VCHoursRec hours{LongWord(now_), 4000, 1500};
            SmallInt id = 0;
            ASSERT_EQ(queueutils::AppendQueueEntry(emp_, entry, rows, &hours, id), noErr);
        }
    }
};

// Reduces a check to its (kind, item) pairs in line order, so one comparison covers both content
// and order. Kinds appear as 1 income, 2 deduction and 3 employer.
std::vector<std::pair<SmallInt, SmallInt>> Lines(const queueutils::QueuedCheck& c) {
    std::vector<std::pair<SmallInt, SmallInt>> out;
    for (const QueueRec& r : c.rows) out.emplace_back(r.kind, r.item);
    return out;
}

TEST_F(AssignItems, AssigningAndRemovingOneItemChangesTheViewsFileAndItsList) {
    View(kAnn);
    // The file to change is not passed: it is taken from the view set just above.
    V11AssignOne(Entry(kItemDeduction, 0));
    std::vector<OtherRecord> s = Settings(kAnn);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(Packed(s[0].kind), kItemDeduction);
    EXPECT_EQ(Packed(s[0].itemIndex), 0);
    // The setting starts out with the item's own amount and limit, 5 % and 1000.
    EXPECT_DOUBLE_EQ(Packed(s[0].amount), 5.0);
    EXPECT_DOUBLE_EQ(Packed(s[0].limitOrFactor), 1000.0);
    EXPECT_EQ(Packed(s[0].exemptionID), 7);
    EXPECT_EQ(Packed(s[0].taxItemID), -1);
    EXPECT_EQ(List(kAnn, 7), PackedList({{kItemDeduction, 0}}));

    // Assigning it again changes nothing.
    const Bytes before = DataForkBytes(kAnn);
    V11AssignOne(Entry(kItemDeduction, 0));
    EXPECT_EQ(DataForkBytes(kAnn), before);

    // Taking the setting away takes its list along, and Bob's file stays out of it.
    V11VEASSISTANT_V11UNASSIGNONE(Entry(kItemDeduction, 0));
    EXPECT_TRUE(Settings(kAnn).empty());
    EXPECT_FALSE(List(kAnn, 7).has_value());
    EXPECT_TRUE(Settings(kBob).empty());

    // The new-employee view works on "Default Stationery".
    View("New Employee Settings");
    V11AssignOne(Entry(kItemIncome, 0));
    ASSERT_EQ(Settings(kStationery).size(), 1u);
    EXPECT_DOUBLE_EQ(Packed(Settings(kStationery)[0].limitOrFactor), 1.5);
}

TEST_F(AssignItems, AssigningToEverybodyGivesEveryFileTheItemsOwnSetting) {
    View("All Employee Settings");
    V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES = true;
    V11VEASSISTANT_V11ASSIGNALL(Entry(kItemIncome, 0));
    // Assigned second, so it is the second setting in each file; the checks below rely on that
    // order.
    V11VEASSISTANT_V11ASSIGNALL(Entry(kItemDeduction, 0));
    for (const char* file : {kStationery, kAnn, kBob}) {
        const std::vector<OtherRecord> s = Settings(file);
        ASSERT_EQ(s.size(), 2u) << file;
        // A differential's factor comes along, or it would pay nothing.
        EXPECT_DOUBLE_EQ(Packed(s[0].limitOrFactor), 1.5) << file;
        EXPECT_DOUBLE_EQ(Packed(s[1].limitOrFactor), 1000.0) << file;
        EXPECT_EQ(List(file, 7), PackedList({{kItemDeduction, 0}})) << file;
    }
    // Sets the assigned marks of the table from the files. The union fee was given to nobody and
    // must stay unmarked.
    V11VEASSISTANT_LOADVARIABLEEDITFROMFILE(false);
    EXPECT_TRUE((**Entry(kItemIncome, 0)).assigned);
    EXPECT_FALSE((**Entry(kItemDeduction, 1)).assigned);

    // An item every employee has but the template lacks is not assigned to all.
    V11VEASSISTANT_V11UNASSIGNALL(Entry(kItemDeduction, 0));
    View(kAnn);
    V11AssignOne(Entry(kItemDeduction, 0));
    View(kBob);
    V11AssignOne(Entry(kItemDeduction, 0));
    V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES = true;
    // Works the marks out again for the whole company, and the template's lack of the item is
    // enough to clear the mark.
    V11VEASSISTANT_CHECKVARIABLEEDITGLOBALSELECTIONS();
    EXPECT_FALSE((**Entry(kItemDeduction, 0)).assigned);

    V11VEASSISTANT_V11UNASSIGNALL(Entry(kItemIncome, 0));
    // Ann and Bob still have the item although the template does not, so removal must go on past a
    // file that lacks it.
    V11VEASSISTANT_V11UNASSIGNALL(Entry(kItemDeduction, 0));
    for (const char* file : {kStationery, kAnn, kBob}) {
        EXPECT_TRUE(Settings(file).empty()) << file;
        EXPECT_FALSE(List(file, 7).has_value()) << file;
    }
}

TEST_F(AssignItems, ATemplateThatHasTheItemKeepsItsOwnList) {
    // The template's list was left as it was when the person declined to
    // update the new-employee settings; assigning to everybody keeps it.
    OtherRecord own = Setting(kItemDeduction, 0, 5.0, Bit(dtGroup3), Bit(mwGrossPercent));
    own.exemptionID = 7;
    // SetUp() already made the template without settings; it is deleted so that it can be written
    // anew with the 401(k) in it.
    ASSERT_EQ(HDelete(0, emp_, kStationery), noErr);
    WriteEmployee(kStationery, Employee("", 0.0, kPayWeekly, true), {own}, 0, kStationeryFileType);
    // Names deduction 1, where the item file's list 7 names deduction 0, so the two can be told
    // apart under the same id.
    const Bytes older = PackedList({{kItemDeduction, 1}});
    PutList(kStationery, emp_, 7, older);
    V11VEASSISTANT_V11ASSIGNALL(Entry(kItemDeduction, 0));
    EXPECT_EQ(List(kStationery, 7), older);
    // Ann had no such setting, so she gets the item file's list.
    EXPECT_EQ(List(kAnn, 7), PackedList({{kItemDeduction, 0}}));
}

TEST_F(AssignItems, TwoListsUnderOneIdInOneEmployeeFileAreKeptApart) {
    // Ann's 401(k) keeps its list under id 3, the union fee's id in its item file.
    OtherRecord k401 = Setting(kItemDeduction, 0, 5.0, Bit(dtGroup3), Bit(mwGrossPercent));
    // Sets up the clash: id 3 in Ann's file is the 401(k)'s list, while id 3 in the item file is
    // the union fee's. Copying under the same id would overwrite hers.
    k401.exemptionID = 3;
    ASSERT_EQ(HDelete(0, emp_, kAnn), noErr);
    WriteEmployee(kAnn, Employee("Ann Lee", 600.0, kPayWeekly, false), {k401});
    const Bytes annsList = PackedList({{kItemDeduction, 0}, {kItemIncome, 0}});
    PutList(kAnn, emp_, 3, annsList);

    View(kAnn);
    V11AssignOne(Entry(kItemDeduction, 1));
    const std::vector<OtherRecord> s = Settings(kAnn);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(Packed(s[0].exemptionID), 3);
    EXPECT_EQ(List(kAnn, 3), annsList);
    // The union fee's list must have moved to another id, and not to 0, which would mean no list.
    ASSERT_NE(Packed(s[1].exemptionID), 3);
    ASSERT_NE(Packed(s[1].exemptionID), 0);
    // The content is still that of the item file's list 3; only the id differs.
    EXPECT_EQ(List(kAnn, ResID(s[1].exemptionID)), PackedList({{kItemIncome, 0}}));

    // A new id is free in the item files and in every receiving file.
    const SmallInt fresh = V11VEASSISTANT_FREEEXEMPTIONLISTID({Str255(kAnn), Str255(kBob)});
    for (SmallInt used : {SmallInt(3), SmallInt(7), SmallInt(s[1].exemptionID)}) EXPECT_NE(fresh, used);
    EXPECT_GT(fresh, 0);

    // Removing the union fee leaves the 401(k)'s list.
    V11VEASSISTANT_V11UNASSIGNONE(Entry(kItemDeduction, 1));
    EXPECT_EQ(List(kAnn, 3), annsList);
    EXPECT_FALSE(List(kAnn, ResID(s[1].exemptionID)).has_value());
}

TEST_F(AssignItems, LoadingWorksIncomesOutFromThePayRateAndWritesBackOnlyWholeChangedLoads) {
    // Both differentials point at income item 0 and start with amount 0, so the amounts seen after
    // loading have been worked out and not read.
    OtherRecord diff1 = Setting(kItemIncome, 0, 0.0, Bit(itDifferential1));
    diff1.limitOrFactor = 1.5;
    OtherRecord diff2 = Setting(kItemIncome, 0, 0.0, Bit(itDifferential2));
    diff2.limitOrFactor = 1.5;
    diff2.diffAmount = 50;
    // The item itself says 12.50, so this 20.00 makes the loaded entry assigned and differing at
    // once.
    const OtherRecord union_ = Setting(kItemDeduction, 1, 20.0, 0);
    ASSERT_EQ(HDelete(0, emp_, kAnn), noErr);
    WriteEmployee(kAnn, Employee("Ann Lee", 600.0, kPayWeekly, false), {diff1, diff2, union_});

    View(kAnn);
    V11VEASSISTANT_LOADVARIABLEEDITFROMFILE(false);
    EXPECT_FALSE(GLOBALVARIABLES_EDITVARIABLESINGLOBAL);
    ASSERT_EQ(Length(GLOBALVARIABLES_FIRSTINCOME), 2);
    // 600.00 a week over 40 hours is 15.00 an hour, and 15.00 times 1.5 is 22.50.
    EXPECT_DOUBLE_EQ(Packed((**GLOBALVARIABLES_FIRSTINCOME).rec.amount), 22.50);
    // The same 22.50 plus a diffAmount of 50 cents gives 23.00.
    EXPECT_DOUBLE_EQ(Packed((**Nth(GLOBALVARIABLES_FIRSTINCOME, 1)).rec.amount), 23.00);
    EXPECT_EQ((**GLOBALVARIABLES_FIRSTINCOME).title.utf8(), "Night Shift");
    EXPECT_TRUE((**Entry(kItemDeduction, 1)).assigned);
    EXPECT_TRUE((**Entry(kItemDeduction, 1)).differs);
    EXPECT_FALSE((**Entry(kItemDeduction, 0)).assigned);

    // Closing the tab stores the worked-out rates.
    V11VEASSISTANT_SAVEVARIABLEEDITTOFILE();
    std::vector<OtherRecord> s = Settings(kAnn);
    ASSERT_EQ(s.size(), 3u);
    // The file had 0 here before the save. The second differential also gains the hourly mark.
    EXPECT_DOUBLE_EQ(Packed(s[0].amount), 22.50);
    EXPECT_TRUE(s[1].typeWord & Bit(itHourly));

    // A file whose last record is damaged is never cut back to what was read.
    SmallInt ref = 0;
    ASSERT_EQ(HOpenDF(0, emp_, kAnn, fsRdWrPerm, &ref), noErr);
    LongInt length = 0;
    GetEOF(ref, &length);
    // The extra bytes go after the three settings, which leaves a tail that is not a whole record.
    SetFPos(ref, fsFromStart, length);
    const char damaged[50] = "half a record";
    LongInt count = sizeof damaged;
    ASSERT_EQ(FSWrite(ref, &count, damaged), noErr);
    ASSERT_EQ(FSClose(ref), noErr);
    const Bytes before = DataForkBytes(kAnn);
    V11VEASSISTANT_LOADVARIABLEEDITFROMFILE(false);
    // The settings before the damaged tail are still loaded, so there is something in memory that
    // could be saved.
    ASSERT_EQ(Length(GLOBALVARIABLES_FIRSTWITHHOLDING), 1);
    (**GLOBALVARIABLES_FIRSTWITHHOLDING).rec.amount = 99.0;  // changed in memory
    // The changed amount would call for a write, but writing back just the records read would drop
    // the tail, so the file has to stay the same byte for byte.
    V11VEASSISTANT_SAVEVARIABLEEDITTOFILE();
    EXPECT_EQ(DataForkBytes(kAnn), before);

    // The all-employees view writes nothing.
    View("All Employee Settings");
    V11VEASSISTANT_SAVEVARIABLEEDITTOFILE();
    EXPECT_EQ(DataForkBytes(kAnn), before);
}

TEST_F(AssignItems, TheNewEmployeeViewReportsAMissingTemplate) {
    ASSERT_EQ(HDelete(0, emp_, kStationery), noErr);
    View("New Employee Settings");
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    // Queued before the save because the alert comes up inside it; finished() then shows that the
    // answer was used.
    user.alertButton(1);
    V11VEASSISTANT_SAVEVARIABLEEDITTOFILE();
    EXPECT_TRUE(user.finished());
    ASSERT_NE(user.lastAlert(), nullptr);
    ASSERT_FALSE(user.lastAlert()->texts.empty());
    const std::string text = user.lastAlert()->texts[0];
    // The message gives both names, since the view's name is not the name of the file that could
    // not be opened.
    EXPECT_NE(text.find("opening \"Default Stationery\", as derived from \"New Employee Settings\"."), std::string::npos)
        << text;
}

TEST_F(AssignItems, MemoryFollowsTheAssignedFlag) {
    View(kBob);
    V11VEASSISTANT_LOADVARIABLEEDITFROMFILE(false);
    VERecInMemHndl entry = Entry(kItemDeduction, 0);
    GLOBALVARIABLES_EDITVARIABLECURRENTHANDLE = entry;
    // Writes Bob's file. The lists in memory are brought into line separately, by the flag and the
    // call below.
    V11AssignOne(entry);
    (**entry).assigned = true;
    // Makes the list in memory agree with the entry's flag: it adds a node when the item is
    // assigned and, further down, takes it out again when it is not.
    V11VEASSISTANT_CHANGEHANDLESINMEMORY();
    ASSERT_EQ(Length(GLOBALVARIABLES_FIRSTWITHHOLDING), 1);
    EXPECT_EQ(V11VEASSISTANT_RETURNCORRECTLOCALHANDLE(entry), GLOBALVARIABLES_FIRSTWITHHOLDING);
    EXPECT_EQ((**GLOBALVARIABLES_FIRSTWITHHOLDING).title.utf8(), "401(k)");

    // A changed value of the selected node goes into the employee's setting.
    GLOBALVARIABLES_EDITVARIABLELOCALHANDLE = GLOBALVARIABLES_FIRSTWITHHOLDING;
    (**GLOBALVARIABLES_FIRSTWITHHOLDING).rec.amount = 7.5;
    // Writes the values of the selected node into the setting of the viewed employee, so 7.5
    // replaces the item's 5.0 in Bob's file.
    V11VEASSISTANT_WRITEOUTCURRENTVEHANDLE(entry);
    ASSERT_EQ(Settings(kBob).size(), 1u);
    EXPECT_DOUBLE_EQ(Packed(Settings(kBob)[0].amount), 7.5);
    // The same order as for assigning: the file first, then the flag, then the lists in memory.
    V11VEASSISTANT_V11UNASSIGNONE(entry);
    (**entry).assigned = false;
    V11VEASSISTANT_CHANGEHANDLESINMEMORY();
    EXPECT_EQ(GLOBALVARIABLES_FIRSTWITHHOLDING, nullptr);
    EXPECT_EQ(V11VEASSISTANT_RETURNCORRECTLOCALHANDLE(entry), nullptr);
}

// The item table rebuilt after an item was deleted or edited on the tab
// shows the view's settings again: what the employee has stays marked.
TEST_F(AssignItems, ARebuiltTableKeepsTheViewsAssignedItems) {
    View(kAnn);
    V11AssignOne(Entry(kItemDeduction, 1));
    V11VEASSISTANT_LOADVARIABLEEDITFROMFILE(false);
    ASSERT_TRUE((**Entry(kItemDeduction, 1)).assigned);
    // The union fee is a deduction, yet it must keep its mark when the income table is the one
    // rebuilt.
    for (SmallInt kind : {kItemDeduction, kItemIncome}) {
        SCOPED_TRACE(kind);
        V11VEASSISTANT_RELOADVARIABLEHANDLES(kind);
        ASSERT_NE(Entry(kItemDeduction, 1), nullptr);
        EXPECT_TRUE((**Entry(kItemDeduction, 1)).assigned);
        EXPECT_FALSE((**Entry(kItemDeduction, 0)).assigned);
        EXPECT_FALSE((**Entry(kItemIncome, 0)).assigned);
        // The settings in memory are the file's.
        ASSERT_EQ(Length(GLOBALVARIABLES_FIRSTWITHHOLDING), 1);
        EXPECT_EQ((**GLOBALVARIABLES_FIRSTWITHHOLDING).title.utf8(), "Union");
    }
    // In the all-employees view an item is marked when the template and
    // everybody of the list have it.
    View(kBob);
    // Ann has the fee from the first part, so with Bob here and the template next all three files
    // carry it.
    V11AssignOne(Entry(kItemDeduction, 1));
    View("New Employee Settings");
    V11AssignOne(Entry(kItemDeduction, 1));
    V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES = true;
    // Set directly, because View() would clear the flag set on the line before.
    GLOBALVARIABLES_EDITVARIABLEFILENAME = Str255("Employee List Settings");
    V11VEASSISTANT_RELOADVARIABLEHANDLES(kItemDeduction);
    EXPECT_TRUE((**Entry(kItemDeduction, 1)).assigned);
    EXPECT_FALSE((**Entry(kItemDeduction, 0)).assigned);
}

TEST_F(AssignItems, QueuedChecksFollowAndKeepTheirHours) {
    QueueChecks();
    View(kAnn);
    V11AssignOne(Entry(kItemDeduction, 0));
    std::vector<queueutils::QueuedCheck> q = queueutils::ReadQueue(emp_);
    ASSERT_EQ(q.size(), 2u);
    using L = std::vector<std::pair<SmallInt, SmallInt>>;
    // The new deduction goes after the last deduction line and before the employer line, so the
    // kinds stay grouped.
    EXPECT_EQ(Lines(q[0]), (L{{1, 0}, {2, 1}, {2, 0}, {3, 0}}));
    // The item's 5.0 is stored in the queue as thousandths, 5000.
    EXPECT_EQ(Packed(q[0].rows[2].amount), 5000);
    EXPECT_EQ(Packed(q[0].rows[2].exemption), 7);
    EXPECT_TRUE(q[0].entry.recalculate);
    // A deduction asks for a recalculation only; the second mark is kept for changes to the
    // incomes, as the next step shows.
    EXPECT_FALSE(q[0].entry.incomeChanged);
    ASSERT_TRUE(q[0].hours.has_value());
    EXPECT_EQ(Packed(q[0].hours->accrued), 4000);
    EXPECT_EQ(Packed(q[0].hours->used), 1500);
    // Bob's check is in the same queue and must come through the rewrite with its lines, marks and
    // hours unchanged.
    EXPECT_EQ(Lines(q[1]), (L{{1, 0}, {2, 1}, {3, 0}}));
    EXPECT_FALSE(q[1].entry.recalculate);
    ASSERT_TRUE(q[1].hours.has_value());
    EXPECT_EQ(Packed(q[1].hours->accrued), 4000);

    // An income goes after the last income line.
    V11AssignOne(Entry(kItemIncome, 0));
    q = queueutils::ReadQueue(emp_);
    // The check already had a line for income 0, so there are now two with the same kind and item.
    EXPECT_EQ(Lines(q[0]), (L{{1, 0}, {1, 0}, {2, 1}, {2, 0}, {3, 0}}));
    EXPECT_TRUE(q[0].entry.incomeChanged);

    // Removing the income takes both of its lines; the name matches in any case.
    GLOBALVARIABLES_EDITVARIABLEFILENAME = Str255("Ann Lee");
    V11VEASSISTANT_REMOVEFROMV17QUEUE(Entry(kItemIncome, 0), Str255("ANN LEE"));
    q = queueutils::ReadQueue(emp_);
    EXPECT_EQ(Lines(q[0]), (L{{2, 1}, {2, 0}, {3, 0}}));
    EXPECT_EQ(Packed(q[0].hours->accrued), 4000);
    EXPECT_EQ(Lines(q[1]), (L{{1, 0}, {2, 1}, {3, 0}}));
    // The rewrite works through temporary files under these names, and neither may be left behind.
    EXPECT_FALSE(FileExists("old queue temp 1011"));
    EXPECT_FALSE(FileExists("new queue temp 1011"));
}

TEST_F(AssignItems, AFailedQueueRewriteLeavesTheQueueAsItWas) {
    QueueChecks();
    // Collects the entry, lines and hours of each check as raw bytes, so that two states of the
    // queue can be compared whole. Checks without hours add nothing for them.
    const auto snapshot = [&] {
        std::string bytes;
        for (const queueutils::QueuedCheck& c : queueutils::ReadQueue(emp_)) {
            bytes.append(reinterpret_cast<const char*>(&c.entry), sizeof c.entry);
            for (const QueueRec& r : c.rows) bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
            if (c.hours) bytes.append(reinterpret_cast<const char*>(&*c.hours), sizeof *c.hours);
        }
        return bytes;
    };
    const std::string original = snapshot();
    const Bytes data = DataForkBytes(kPayrollQueueName);
    // A run without failures, which gives the one other state the queue may be found in below.
    V11VEASSISTANT_ADDTOV17QUEUE(Entry(kItemDeduction, 0), Str255(kBob));
    const std::string updated = snapshot();
    ASSERT_NE(updated, original);

    int failedRuns = 0;
    // Fails the first write step, then the second and so on, until a run gets through before its
    // failing step is reached. The 200 merely bounds the loop.
    for (long n = 1; n < 200; ++n) {
        // Back to the original queue.
        ASSERT_EQ(HDelete(0, emp_, kPayrollQueueName), noErr);
        QueueChecks();
        // A rebuilt queue must equal the first one byte for byte, or the comparison after the
        // failure would mean nothing.
        ASSERT_EQ(snapshot(), original);
        platform::test::FailNthWrite(n);
        V11VEASSISTANT_ADDTOV17QUEUE(Entry(kItemDeduction, 0), Str255(kBob));
        // Read before the failure is switched off. Fewer steps than n means that this run was not
        // disturbed.
        const bool failed = platform::test::WriteSteps() >= n;
        platform::test::FailNthWrite(0);
        const std::string after = snapshot();
        // A failure may come before or after the new queue has taken the old one's place, so
        // either whole state is accepted, but no mixture.
        EXPECT_TRUE(after == original || after == updated) << "failing step " << n;
        EXPECT_FALSE(FileExists("new queue temp 1011")) << "failing step " << n;
        if (!failed) break;
        ++failedRuns;
    }
    // Shows that the failures really hit the rewrite; a loop that ended at once would have tested
    // nothing.
    EXPECT_GT(failedRuns, 2);
    // The last run went through, so the data fork has grown by exactly the one added line.
    EXPECT_EQ(DataForkBytes(kPayrollQueueName).size(), data.size() + sizeof(QueueRec));
}

}  // namespace

// A changed item setting reaches the employee's queued checks: an income's
// rate takes 1000 times the new value (a rate equal once rounded changes
// nothing); a deduction's or employer line's calculated cents stay (a $25.00
// deduction is not 25,000 cents) and its check is marked for recalculation;
// another employee's check stays as it was.
TEST_F(AssignItems, QueuedLinesOfAChangedItemTakeTheNewValue) {
    // amountField and rateField are the values expected on the line of the changed item, the other
    // lines keeping 1111 and 0. marked and incomes are the check's two expected marks.
    struct Case {
        SmallInt kind, item;
        double amount;
        LongInt amountField, rateField;
        bool marked, incomes;
    };
    const Case cases[] = {
        {kItemDeduction, 1, 25.0, 1111, 0, true, false},
        {kItemEmployer, 0, 2.0, 1111, 0, true, false},
        {kItemIncome, 0, 17.25, 1111, 17250, true, true},
        {kItemIncome, 0, 12.345, 1111, 12345, true, true},
        {kItemIncome, 0, 0.0004, 1111, 0, false, false},  // the same value once rounded: nothing changes
        {kItemDeduction, 2, 9.0, 1111, 0, false, false},  // an item the check does not carry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.item << " " << c.amount);
        // Each case needs a fresh company and queue. The test framework has already called SetUp()
        // and will call TearDown() at the end, so the pairs still match.
        TearDown();
        SetUp();
        QueueChecks();
        // The name is in small letters while the queue holds "Ann Lee", so the match must ignore
        // case.
        queueutils::FollowItemSetting(Str255("ann lee"), c.kind, c.item, c.amount);
        const std::vector<queueutils::QueuedCheck> q = queueutils::ReadQueue(emp_);
        ASSERT_EQ(q.size(), 2u);
        for (const QueueRec& r : q[0].rows) {
            // Both kind and item must agree: deduction 2 finds no line, although the check has a
            // deduction.
            const bool ofItem = r.kind == c.kind && r.item == c.item;
            EXPECT_EQ(Packed(r.amount), ofItem ? c.amountField : 1111);
            EXPECT_EQ(Packed(r.rate), ofItem ? c.rateField : 0);
        }
        EXPECT_EQ(Packed(q[0].entry.recalculate), c.marked);
        EXPECT_EQ(Packed(q[0].entry.incomeChanged), c.incomes);
        ASSERT_TRUE(q[0].hours.has_value());
        EXPECT_EQ(Packed(q[0].hours->accrued), 4000);
        EXPECT_FALSE(Packed(q[1].entry.recalculate));
        for (const QueueRec& r : q[1].rows) EXPECT_EQ(Packed(r.amount), 1111);
    }
    // A check already waiting for its incomes to be recalculated keeps that
    // mark when a deduction changes.
    std::vector<queueutils::QueuedCheck> q = queueutils::ReadQueue(emp_);
    // The queue is left from the last case, which changed nothing, so this is the first mark on
    // Ann's check.
    q[0].entry.incomeChanged = true;
    ASSERT_EQ(queueutils::WriteQueueEntry(emp_, q[0].id, q[0].entry), noErr);
    queueutils::FollowItemSetting(Str255(kAnn), kItemDeduction, 1, 7.0);
    q = queueutils::ReadQueue(emp_);
    EXPECT_TRUE(Packed(q[0].entry.recalculate));
    // The deduction adds its own mark and must not reset the other one.
    EXPECT_TRUE(Packed(q[0].entry.incomeChanged));
}

// A saved pay rate reaches the regular-pay line of the shown employee's
// queued checks (and no other line).
TEST_F(AssignItems, QueuedRegularPayTakesTheSavedPayRate) {
    // Opening Ann's file fills the main block, and the tab's title names the employee whose checks
    // are to follow.
    DISKUTILS_NEWOPENFILE(false, SpecOf(kAnn));
    TheTabData().title = Str255(kAnn);
    ASSERT_NE(GLOBALVARIABLES_MAINBLOCK, nullptr);
    // Changes the rate in memory only; the update below takes it from there.
    reinterpret_cast<NewRecord*>(*GLOBALVARIABLES_MAINBLOCK)->payRate = 21.5;
    QueueIndexRec entry{};
    entry.employee = PStr<32>(kAnn);
    std::vector<QueueRec> rows(2);
    // Both lines are of the same kind and differ in the item code alone, so a match by kind would
    // change the overtime too.
    rows[0].kind = rows[1].kind = kItemGeneral;
    rows[0].item = ytdCodeRegular;
    rows[1].item = ytdCodeOvertime;
    // Rates are in thousandths: 20000 is 20.00, and the new 21.5 has to arrive as 21500.
    rows[0].rate = 20000;
    rows[1].rate = 30000;
    SmallInt id = 0;
    // This check is queued without hours, which the queue allows.
    ASSERT_EQ(queueutils::AppendQueueEntry(emp_, entry, rows, nullptr, id), noErr);
    V17UpdateCurrentEmployeeAfterSave();
    const std::vector<queueutils::QueuedCheck> q = queueutils::ReadQueue(emp_);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(Packed(q[0].rows[0].rate), 21500);
    EXPECT_EQ(Packed(q[0].rows[1].rate), 30000);
    EXPECT_TRUE(Packed(q[0].entry.recalculate));
    EXPECT_TRUE(Packed(q[0].entry.incomeChanged));
}
