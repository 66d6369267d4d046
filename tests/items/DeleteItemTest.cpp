// Deleting a payroll item: the refusals while the item is in use, the
// renumbering of every file of the company that names items (references above
// the deleted item drop by one, references to it go or are cleared), folders
// shared by every company left alone, and a failed write anywhere putting
// every file back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "benefits/PensionPlans.h"
#include "company/DiskUtils.h"
#include "items/V11VEAssign.h"
#include "items/V11VEAssistant.h"
#include "payrun/QueueUtils.h"
#include "platform/Platform.h"
#include "platform/ScriptedUser.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/support/KillAtEachStep.h"

namespace {

using namespace employeetest;

constexpr const char* kAnn = "Ann Lee";
constexpr const char* kBob = "Bob Ray";
constexpr const char* kStationery = "Default Stationery";
constexpr SmallInt kD = 1;  // the deduction deleted

void Put16(Bytes& b, std::size_t at, SmallInt v) {
    b[at] = uint8_t(uint16_t(v) >> 8);
    b[at + 1] = uint8_t(v & 0xFF);
}
void Put32(Bytes& b, std::size_t at, LongInt v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = uint8_t(uint32_t(v) >> (24 - 8 * i));
}
SmallInt Get16(const Bytes& b, std::size_t at) { return SmallInt(uint16_t(b[at] << 8 | b[at + 1])); }
LongInt Get32(const Bytes& b, std::size_t at) {
    return LongInt(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]);
}

// A layout file: the 49-byte header, then 174-byte fields (group, value).
Bytes Layout(const std::vector<std::pair<SmallInt, LongInt>>& fields) {
    Bytes b(49, 7);
    for (auto [group, value] : fields) {
        Bytes r(174, 0);
        Put16(r, 6, group);
        Put32(r, 8, value);
        b.insert(b.end(), r.begin(), r.end());
    }
    return b;
}
// A link-format file: 72-byte LinkBlocks (kind at 68, value at 70).
Bytes LinkFormat(const std::vector<std::pair<SmallInt, SmallInt>>& links) {
    Bytes b;
    for (auto [kind, value] : links) {
        Bytes r(72, 1);
        Put16(r, 68, kind);
        Put16(r, 70, value);
        b.insert(b.end(), r.begin(), r.end());
    }
    return b;
}
Bytes Packed(const std::vector<std::pair<SmallInt, SmallInt>>& entries) {
    Bytes b;
    for (auto [kind, index] : entries) {
        b.resize(b.size() + 4);
        Put16(b, b.size() - 4, kind);
        Put16(b, b.size() - 2, index);
    }
    return b;
}
std::vector<std::pair<SmallInt, LongInt>> LayoutFields(const Bytes& b) {
    std::vector<std::pair<SmallInt, LongInt>> out;
    for (std::size_t at = 49; at + 174 <= b.size(); at += 174) out.emplace_back(Get16(b, at + 6), Get32(b, at + 8));
    return out;
}
std::vector<std::pair<SmallInt, SmallInt>> Pairs(const Bytes& b, std::size_t size, std::size_t kindAt,
                                                 std::size_t valueAt) {
    std::vector<std::pair<SmallInt, SmallInt>> out;
    for (std::size_t at = 0; at + size <= b.size(); at += size) out.emplace_back(Get16(b, at + kindAt), Get16(b, at + valueAt));
    return out;
}

// Every file below a folder, by path, as bytes.
std::map<std::string, std::string> Tree(const std::string& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        out[e.path().string()] = s.str();
    }
    return out;
}

class DeleteItem : public EmployeeFixture {
protected:
    LongInt registers_ = 0, reports_ = 0, forms_ = 0, shared_ = 0;

    void SetUp() override {
        EmployeeFixture::SetUp();
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Registers", &registers_), noErr);
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Reports", &reports_), noErr);
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Check Forms", &forms_), noErr);
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Shared Reports", &shared_), noErr);
        GLOBALVARIABLES_ALTVREFS[2] = registers_;
        GLOBALVARIABLES_ALTVREFS[3] = reports_;
        GLOBALVARIABLES_ALTVREFS[4] = forms_;
        GLOBALVARIABLES_ALTVREFS[17] = shared_;
        WriteItems(kItemIncome, {"Salary", "Hourly"});
        WriteItems(kItemDeduction, {"Union", "Parking", "Gym", "Loan"});
        WriteItems(kItemEmployer, {"FUTA", "SUTA", "Fund"});
        // Ann has deduction 2 and 3 (and income 1); Bob deduction 0.
        WriteEmployee(kAnn, Employee("Ann Lee", 600.0, kPayWeekly, false),
                      {Setting(kItemIncome, 1, 0.0, 0), Setting(kItemDeduction, 2, 0.0, 0), Setting(kItemDeduction, 3, 0.0, 0)});
        WriteEmployee(kBob, Employee("Bob Ray", 20.0, kPayWeekly, true), {Setting(kItemDeduction, 0, 0.0, 0)});
        WriteEmployee(kStationery, Employee("", 0.0, kPayWeekly, true),
                      {Setting(kItemDeduction, 2, 0.0, 0), Setting(kItemEmployer, 1, 0.0, 0)}, 0,
                      kStationeryFileType);
        WriteEmployeeList("Master List", {kAnn, kBob});
        WriteRecs(kAnn, {Check{LongWord(now_), {Row(2, kItemDeduction, 500), Row(1, kItemIncome, 9000),
                                                Row(0, kItemDeduction, 100), Row(0, kItemEmployer, 60)}}});
        // A queued check of Bob's names deductions 0 and 2 and employer item 2.
        QueueIndexRec entry{};
        entry.employee = PStr<32>(kBob);
        std::vector<QueueRec> rows(3);
        rows[2].kind = kItemEmployer;
        rows[2].item = 2;
        rows[0].kind = kItemDeduction;
        rows[0].item = 0;
        rows[1].kind = kItemDeduction;
        rows[1].item = 2;
        SmallInt id = 0;
        ASSERT_EQ(queueutils::AppendQueueEntry(emp_, entry, rows, nullptr, id), noErr);
        // Lists: the deduction file's list 5, Ann's list 6.
        PutRes(kDeductionTypesName, items_, kExemptionListType, 5,
               Packed({{kItemDeduction, 1}, {kItemDeduction, 2}, {kItemIncome, 2}}).data(), 12, "raw data");
        PutRes(kAnn, emp_, kExemptionListType, 6, Packed({{kItemDeduction, 3}}).data(), 4, "raw data");
        // A check form: two fields of deduction 1 (value 2), one of deduction 2, one of income 2.
        WriteFile(forms_, "Check", FourCC("PrLo"), Layout({{6, 2}, {6, 2}, {6, 3}, {5, 3}}));
        // The company's link-format file beside the employee files, and a 'K7Lt' one.
        WriteFile(emp_, "Links", FourCC("PrMt"), LinkFormat({{kItemDeduction, 2}, {kItemDeduction, 3}, {1, 3}}));
        WriteFile(reports_, "K7", FourCC("K7Lt"), LinkFormat({{kItemDeduction, 3}}));
        // Liability registers of deductions 1 and 2.
        WriteRegister("Parking Reg", kD);
        WriteRegister("Gym Reg", 2);
        // Ann's pension plan 1: her contribution is deduction 3.
        Bytes plan(16, 0);
        Put16(plan, 4, 3);
        Put16(plan, 6, -2);
        PutRes(kAnn, emp_, FourCC("PPln"), 128, plan.data(), 16, "raw data");
        // Shared folders: never touched.
        WriteFile(shared_, "Shared Form", FourCC("PrLo"), Layout({{6, 2}, {6, 3}}));
        WriteFile(defaults_, "Default Links", FourCC("PrMt"), LinkFormat({{kItemDeduction, 3}}));
    }
    void TearDown() override {
        platform::test::FailNthWrite(0);
        EmployeeFixture::TearDown();
    }

    void WriteFile(LongInt folder, const std::string& name, OSType type, const Bytes& bytes) {
        ASSERT_EQ(HCreate(0, folder, name, FourCC("DivA"), type), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, folder, name, fsRdWrPerm, &ref), noErr);
        LongInt count = LongInt(bytes.size());
        ASSERT_EQ(FSWrite(ref, &count, bytes.data()), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
    }
    void WriteRegister(const std::string& name, SmallInt item) {
        WriteFile(registers_, name, FourCC("Preg"), {});
        HCreateResFile(0, registers_, name);
        Bytes config(42, 0);
        Put16(config, 0, kItemDeduction);
        Put16(config, 2, item);
        PutRes(name, registers_, FourCC("Cnfg"), 256, config.data(), 42, "raw data");
    }
    SmallInt RegisterItem(const std::string& name) {
        std::optional<Bytes> b = ResBytes(name, FourCC("Cnfg"), 256, registers_);
        return b ? Get16(*b, 2) : SmallInt(-99);
    }
    std::vector<std::pair<SmallInt, SmallInt>> SettingsOf(const std::string& file) {
        std::vector<std::pair<SmallInt, SmallInt>> out;
        for (const OtherRecord& o : ReadSettings(emp_, file)) out.emplace_back(o.kind, o.itemIndex);
        return out;
    }
    std::string LastAlertText() {
        const auto& alerts = platform::ShownAlerts();
        return alerts.empty() ? std::string() : alerts.back().texts[0];
    }
};

TEST_F(DeleteItem, RenumbersEveryFileOfTheCompanyAndLeavesSharedFoldersAlone) {
    const auto sharedBefore = Tree(platform::PathOfDirID(shared_));
    const auto defaultsBefore = Tree(platform::PathOfDirID(defaults_));
    ASSERT_TRUE(V11VEASSISTANT_DELETEVARIABLE(kItemDeduction, kD));

    // The item file: three records, positions closed up.
    EXPECT_EQ(CountItemRecords(kItemDeduction), 3);
    IncWithRec rec{};
    ASSERT_EQ(ReadItemRecord(kItemDeduction, 1, rec), noErr);
    EXPECT_EQ(Str255(rec.title), Str255("Gym"));
    EXPECT_EQ(rec.position, 1);
    // Employee files, the stationery, the pay history and the queue.
    using P = std::vector<std::pair<SmallInt, SmallInt>>;
    EXPECT_EQ(SettingsOf(kAnn), (P{{1, 1}, {2, 1}, {2, 2}}));
    EXPECT_EQ(SettingsOf(kBob), (P{{2, 0}}));
    EXPECT_EQ(SettingsOf(kStationery), (P{{2, 1}, {3, 1}}));
    EXPECT_EQ(Pairs(DataForkBytes(std::string(kAnn) + ".RECS"), 50, 2, 0), (P{{2, 1}, {1, 1}, {2, 0}, {3, 0}}));
    EXPECT_EQ(Pairs(DataForkBytes(kPayrollQueueName), 62, 48, 50), (P{{2, 0}, {2, 1}, {3, 2}}));
    // Exemption lists: the deleted item's entry goes, later ones drop.
    EXPECT_EQ(*ResBytes(kDeductionTypesName, kExemptionListType, 5, items_), Packed({{2, 1}, {1, 2}}));
    EXPECT_EQ(*ResBytes(kAnn, kExemptionListType, 6), Packed({{2, 2}}));
    // The check form loses both fields of the deleted item.
    EXPECT_EQ(LayoutFields(DataForkBytes("Check", forms_)), (std::vector<std::pair<SmallInt, LongInt>>{{6, 2}, {5, 3}}));
    // Link-format files beside the employee files and of type 'K7Lt'.
    EXPECT_EQ(Pairs(DataForkBytes("Links"), 72, 68, 70), (P{{2, 2}, {1, 3}}));
    EXPECT_EQ(Pairs(DataForkBytes("K7", reports_), 72, 68, 70), (P{{2, 2}}));
    // Registers: the deleted item's configuration is cleared, the next one drops.
    EXPECT_EQ(RegisterItem("Parking Reg"), -1);
    EXPECT_EQ(RegisterItem("Gym Reg"), 1);
    // The pension plan's deduction follows; its empty employer item stays.
    EXPECT_EQ(Get16(*ResBytes(kAnn, FourCC("PPln"), 128), 4), 2);
    EXPECT_EQ(Get16(*ResBytes(kAnn, FourCC("PPln"), 128), 6), -2);
    // Folders shared by every company are as they were.
    EXPECT_EQ(Tree(platform::PathOfDirID(shared_)), sharedBefore);
    EXPECT_EQ(Tree(platform::PathOfDirID(defaults_)), defaultsBefore);
}

TEST_F(DeleteItem, IncomeResourcesAboveAreLoweredAndEqualOnesCleared) {
    // Accrued-hours slots 128 and 133 name incomes 0 and 1; the tips record income 1.
    Bytes slot(42, 0);
    Put16(slot, 0, 1);
    PutRes(kBob, emp_, kHoursRulesResType, 133, slot.data(), 42, "raw data");
    Put16(slot, 0, 0);
    PutRes(kBob, emp_, kHoursRulesResType, 128, slot.data(), 42, "raw data");
    Bytes tips(8, 0);
    Put16(tips, 0, 1);
    PutRes(kBob, emp_, FourCC("PyTp"), 10000, tips.data(), 8, "raw data");
    // Ann has income 1; Bob has none: delete income 0 (nobody uses it).
    ASSERT_TRUE(V11VEASSISTANT_DELETEVARIABLE(kItemIncome, 0));
    EXPECT_EQ(Get16(*ResBytes(kBob, kHoursRulesResType, 133), 0), 0);
    EXPECT_EQ(Get16(*ResBytes(kBob, kHoursRulesResType, 128), 0), -1);
    EXPECT_EQ(Get16(*ResBytes(kBob, FourCC("PyTp"), 10000), 0), 0);
    EXPECT_EQ(SettingsOf(kAnn)[0], (std::pair<SmallInt, SmallInt>{1, 0}));
}

TEST_F(DeleteItem, TheLoadedEmployeeFollowsTheNewNumbers) {
    FSSpec spec{};
    ASSERT_EQ(FSMakeFSSpec(0, emp_, Str255(kAnn), &spec), noErr);
    DISKUTILS_NEWOPENFILE(false, spec);
    ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);
    ASSERT_TRUE(V11VEASSISTANT_DELETEVARIABLE(kItemDeduction, kD));
    std::vector<SmallInt> indexes;
    for (RecInMemHndl n = GLOBALVARIABLES_FIRSTWITHHOLDING; n; n = (**n).next) indexes.push_back((**n).rec.itemIndex);
    EXPECT_EQ(indexes, (std::vector<SmallInt>{1, 2}));
    // The deductions Ann does not have: 0 only (the deleted one is gone).
    std::vector<SmallInt> ignored;
    for (RecInMemHndl n = GLOBALVARIABLES_G_IGNOREDFIRSTWITHHOLDING; n; n = (**n).next)
        ignored.push_back((**n).rec.itemIndex);
    EXPECT_EQ(ignored, (std::vector<SmallInt>{0}));
}

// Time cards: a punch that records hours of the income refuses its deletion
// (clearing it would pay the hours as regular pay); punches of later incomes
// follow the new numbers and the codes of regular and overtime hours stay.
TEST_F(DeleteItem, PunchesOfTheIncomeRefuseItsDeletionAndLaterOnesAreLowered) {
    const auto punches = [](std::vector<LongInt> codes) {
        Bytes b;
        for (LongInt code : codes) {
            Bytes r(24, 0);
            Put32(r, 8, code);
            b.insert(b.end(), r.begin(), r.end());
        }
        return b;
    };
    WriteFile(emp_, std::string(kBob) + ".LOGS", FourCC("TEXT"), punches({-1, 0, -2}));
    const auto before = Tree(home());
    platform::ScriptedUser::Get().alertButton(1);
    EXPECT_FALSE(V11VEASSISTANT_DELETEVARIABLE(kItemIncome, 0));
    EXPECT_EQ(LastAlertText(), "You can't delete that item because time card punches of \"Bob Ray\" record hours of "
                               "it.  Change or delete those punches before trying this again.");
    EXPECT_EQ(Tree(home()), before);

    ASSERT_EQ(HDelete(0, emp_, Str255(std::string(kBob) + ".LOGS")), noErr);
    WriteFile(emp_, std::string(kBob) + ".LOGS", FourCC("TEXT"), punches({-1, 1, -3}));
    ASSERT_TRUE(V11VEASSISTANT_DELETEVARIABLE(kItemIncome, 0));
    EXPECT_EQ(DataForkBytes(std::string(kBob) + ".LOGS"), punches({-1, 0, -3}));
}

// A reference that is cleared takes its own file's "none": the flexible
// plan's is -2.
TEST_F(DeleteItem, AClearedFlexReferenceTakesTheFlexPlansNone) {
    Bytes flex(162, 0);
    for (int slot = 0; slot < 20; ++slot) {
        Put16(flex, std::size_t(2 * slot), -2);
        Put16(flex, std::size_t(40 + 2 * slot), -2);
    }
    Put16(flex, 40, 0);  // medical reimbursements: income 0
    Put16(flex, 42, 1);  // dependent care: income 1
    Put16(flex, 0, 1);   // medical contributions: deduction 1
    Put16(flex, 2, 2);   // dependent care: deduction 2
    PutRes(kBob, emp_, FourCC("Flex"), 128, flex.data(), 162, "raw data");
    ASSERT_TRUE(V11VEASSISTANT_DELETEVARIABLE(kItemIncome, 0));
    ASSERT_TRUE(V11VEASSISTANT_DELETEVARIABLE(kItemDeduction, kD));
    const Bytes after = *ResBytes(kBob, FourCC("Flex"), 128);
    EXPECT_EQ(Get16(after, 40), -2);
    EXPECT_EQ(Get16(after, 42), 0);
    EXPECT_EQ(Get16(after, 44), -2);
    EXPECT_EQ(Get16(after, 0), -2);
    EXPECT_EQ(Get16(after, 2), 1);
    EXPECT_EQ(Get16(after, 4), -2);
}

// The liability payments of a check register name a deduction as
// +(index + 1) and an employer contribution as -(index + 1): they follow
// the new numbers, or a payment would be credited to the next item.
TEST_F(DeleteItem, CheckRegisterPaymentsFollowTheNewNumbers) {
    const auto entry = [](std::vector<LongInt> items) {
        Bytes r(284, 0);
        for (std::size_t slot = 0; slot < items.size(); ++slot) {
            Put32(r, 186 + 4 * slot, items[slot]);
            Put32(r, 226 + 4 * slot, 1000 + LongInt(slot));
        }
        return r;
    };
    Bytes reg = entry({kD + 1, kD + 2, -(kD + 1), 1, 0});
    const Bytes second = entry({kD + 3, -3});
    reg.insert(reg.end(), second.begin(), second.end());
    WriteFile(registers_, "Checking", FourCC("PReg"), reg);
    ASSERT_TRUE(V11VEASSISTANT_DELETEVARIABLE(kItemDeduction, kD));
    Bytes expected = entry({0, kD + 1, -(kD + 1), 1, 0});
    const Bytes secondAfter = entry({kD + 2, -3});
    expected.insert(expected.end(), secondAfter.begin(), secondAfter.end());
    EXPECT_EQ(DataForkBytes("Checking", registers_), expected);
    // An employer contribution (employer 1, once the new-employee settings
    // let it go): its payments (negative) follow, deductions stay.
    ASSERT_EQ(HDelete(0, emp_, Str255(kStationery)), noErr);
    WriteEmployee(kStationery, Employee("", 0.0, kPayWeekly, true), {}, 0, kStationeryFileType);
    ASSERT_TRUE(V11VEASSISTANT_DELETEVARIABLE(kItemEmployer, 1));
    Bytes employer = entry({0, kD + 1, 0, 1, 0});
    const Bytes secondEmployer = entry({kD + 2, -2});
    employer.insert(employer.end(), secondEmployer.begin(), secondEmployer.end());
    EXPECT_EQ(DataForkBytes("Checking", registers_), employer);
}

struct Refusal {
    const char* name;
    SmallInt kind;
    SmallInt index;
    const char* message;
};

class DeleteItemRefusal : public DeleteItem, public ::testing::WithParamInterface<Refusal> {};

TEST_P(DeleteItemRefusal, TellsWhyAndChangesNothing) {
    const Refusal& r = GetParam();
    if (std::string(r.name) == "current") {
        FSSpec spec{};
        ASSERT_EQ(FSMakeFSSpec(0, emp_, Str255(kAnn), &spec), noErr);
        DISKUTILS_NEWOPENFILE(false, spec);
        ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);
    }
    const auto before = Tree(home());
    platform::ScriptedUser::Get().alertButton(1);
    EXPECT_FALSE(V11VEASSISTANT_DELETEVARIABLE(r.kind, r.index));
    EXPECT_EQ(LastAlertText(), std::string("You can't delete that item because ") + r.message + " before trying this again.");
    EXPECT_EQ(Tree(home()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Each, DeleteItemRefusal,
    ::testing::Values(
        Refusal{"current", kItemDeduction, 3,
                "it is assigned to the current employee.  Uncheck it from the left side of the payroll item you want "
                "to delete"},
        Refusal{"pension", kItemDeduction, 3,
                "it is assigned to the pension plan of \"Ann Lee\".  Delete it from that person"},
        Refusal{"employee", kItemDeduction, 0, "it is assigned to the employee \"Bob Ray\".  Delete it from that person"},
        Refusal{"history", kItemEmployer, 0,
                "it was used for an existing payroll for the employee \"Ann Lee\".  Delete it from that person's pay "
                "history files"},
        Refusal{"stationery", kItemEmployer, 1, "it is assigned in the new employee settings.  Uncheck it there"},
        Refusal{"queue", kItemEmployer, 2,
                "it is on a check of \"Bob Ray\" waiting in the payroll queue.  Print, record or delete that check"}),
    [](const ::testing::TestParamInfo<Refusal>& p) { return std::string(p.param.name); });

TEST_F(DeleteItem, AFailedWriteAtAnyStepLeavesEveryFileAsItWas) {
    const auto before = Tree(home());
    bool done = false;
    for (long k = 1; k < 400 && !done; ++k) {
        platform::test::FailNthWrite(k);
        platform::ScriptedUser::Get().alertButton(1);
        done = V11VEASSISTANT_DELETEVARIABLE(kItemDeduction, kD);
        platform::test::FailNthWrite(0);
        if (!done) {
            ASSERT_EQ(Tree(home()), before) << "write " << k;
            EXPECT_NE(LastAlertText().find("could not be deleted"), std::string::npos);
        }
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(CountItemRecords(kItemDeduction), 3);
}

// The process killed at any moment of the renumbering: the next start puts
// every file back, so no stored reference is left with the old numbering
// while the item file has lost the item (or the other way round).
TEST_F(DeleteItem, AKillAtAnyDiskStepLeavesEveryFileAsBeforeOrAfter) {
    killtest::KillAtEveryStep(home(), "deleting a payroll item",
                              [] { return V11VEASSISTANT_DELETEVARIABLE(kItemDeduction, kD); });
}

}  // namespace
