// The item files and the item table: the stored form of IncWithRec, loading
// the three chains, the sort orders with their ties, reading single records,
// the linked account and writing an entry back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Packed.h"

namespace {

namespace fs = std::filesystem;

LongInt Bit(int b) { return LongInt(LongWord(1) << b); }

IncWithRec Item(const char* title, LongInt type = 0, LongInt method = 0, LongInt exemption = 0) {
    IncWithRec rec{};
    rec.title = PStr<32>(title);
    rec.typeWord = type;
    rec.methodWord = method;
    rec.exemptionListID = exemption;
    rec.taxTableID = -1;
    return rec;
}

class ItemTable : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        fs::create_directories(home() + "/items");
        folder_ = platform::DirIDOfPath(home() + "/items");
        GLOBALVARIABLES_ALTVREFS[18] = folder_;
        GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(Size(sizeof(DefaultBlock)));
        TheDefaults().fileNames[kFileIncomeItems] = PStr<33>(kIncomeSourcesName);
        TheDefaults().fileNames[kFileDeductionItems] = PStr<33>(kDeductionTypesName);
        TheDefaults().fileNames[kFileEmployerItems] = PStr<33>(kEmployerContributionsName);
    }
    void TearDown() override {
        V11VEASSISTANT_KILLEDITVARIABLES();
        DisposeHandle(GLOBALVARIABLES_THEDEFAULTS);
        GLOBALVARIABLES_THEDEFAULTS = nullptr;
        ScratchHome::TearDown();
    }
    // Writes an item file of kind holding the records, through the record store.
    void writeItems(SmallInt kind, const std::vector<IncWithRec>& records) {
        const Str255 name = ItemFileNameOfKind(kind);
        ASSERT_EQ(CARBONSUPPORT_CREATE(name, folder_, kItemFileCreator, kIncomeItemsFileType), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(CARBONSUPPORT_FSOPEN(name, folder_, &ref), noErr);
        for (const IncWithRec& r : records) {
            LongInt count = LongInt(sizeof r);
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &r, "IncWithRec"), noErr);
        }
        FSClose(ref);
    }
    std::vector<std::string> titles(VERecInMemHndl head) const {
        std::vector<std::string> out;
        for (VERecInMemHndl e = head; e; e = (**e).next) out.push_back((**e).title.utf8());
        return out;
    }
    std::vector<SmallInt> indexes(VERecInMemHndl head) const {
        std::vector<SmallInt> out;
        for (VERecInMemHndl e = head; e; e = (**e).next) out.push_back((**e).index);
        return out;
    }
    LongInt folder_ = 0;
};

TEST_F(ItemTable, StoredRecordIsBigEndianAtItsOffsets) {
    IncWithRec rec = Item("Medicare", Bit(2), Bit(11), 130);
    rec.amount = 1.45;
    rec.limit = 90000.0;
    rec.position = 3;
    rec.fileName = PStr<32>("Table");
    rec.overrideID = 0x01020304;
    rec.taxTableID = 77;
    writeItems(kItemDeduction, {rec});
    const std::string bytes = readFile("items/Deduction Types");
    ASSERT_EQ(bytes.size(), 382u);
    auto be32 = [&](std::size_t at) {
        return LongInt(LongWord(uint8_t(bytes[at])) << 24 | LongWord(uint8_t(bytes[at + 1])) << 16 |
                       LongWord(uint8_t(bytes[at + 2])) << 8 | LongWord(uint8_t(bytes[at + 3])));
    };
    EXPECT_EQ(bytes.substr(0, 9), std::string("\x08Medicare"));
    double amount = 0;
    std::string be = bytes.substr(34, 8);
    std::reverse(be.begin(), be.end());
    std::memcpy(&amount, be.data(), 8);
    EXPECT_EQ(amount, 1.45);
    EXPECT_EQ(be32(50), Bit(11));
    EXPECT_EQ(uint8_t(bytes[54]) << 8 | uint8_t(bytes[55]), 3);
    EXPECT_EQ(bytes.substr(312, 6), std::string("\x05Table"));
    EXPECT_EQ(be32(350), 0x01020304);
    EXPECT_EQ(be32(354), Bit(2));
    EXPECT_EQ(be32(358), 130);
    EXPECT_EQ(be32(362), 77);

    IncWithRec back;
    ASSERT_EQ(ReadItemRecord(kItemDeduction, 0, back), noErr);
    EXPECT_EQ(back.title, PStr<32>("Medicare"));
    EXPECT_EQ(Packed(back.limit), 90000.0);
    EXPECT_EQ(CountItemRecords(kItemDeduction), 1);
    EXPECT_NE(ReadItemRecord(kItemDeduction, 1, back), noErr);
}

TEST_F(ItemTable, LoadsEveryKindSortedByTitleWithCaseTiesInFileOrder) {
    writeItems(kItemIncome, {Item("salary"), Item("Bonus"), Item("SALARY"), Item("Hourly")});
    writeItems(kItemDeduction, {});
    writeItems(kItemEmployer, {Item("FUTA")});
    V11VEASSISTANT_DOWNLOADVARIABLES();
    EXPECT_EQ(titles(GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME),
              (std::vector<std::string>{"Bonus", "Hourly", "salary", "SALARY"}));
    EXPECT_EQ(indexes(GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME), (std::vector<SmallInt>{1, 3, 0, 2}));
    EXPECT_EQ(GLOBALVARIABLES_EDITVARIABLEFIRSTWITH, nullptr);  // an empty file
    ASSERT_NE(GLOBALVARIABLES_EDITVARIABLEFIRSTCONT, nullptr);
    EXPECT_EQ((**GLOBALVARIABLES_EDITVARIABLEFIRSTCONT).kind, kItemEmployer);
    EXPECT_EQ(V11VEASSISTANT_RETURNVARIABLETYPEFROMHANDLE(GLOBALVARIABLES_EDITVARIABLEFIRSTCONT), kItemEmployer);
    EXPECT_EQ(V11VEASSISTANT_RETURNVARIABLETYPEFROMHANDLE((**GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME).next),
              kItemIncome);
    EXPECT_EQ(GLOBALVARIABLES_EDITVARIABLESORTTYPE, kSortByTitle);
}

TEST_F(ItemTable, SortOrdersKeepTitleOrderAmongEqualKeys) {
    const LongInt upper = Bit(17), lower = Bit(29);
    writeItems(kItemIncome, {Item("Zeta", 0, Bit(11) | upper), Item("Alpha", 0, Bit(10))});
    writeItems(kItemDeduction, {
                                   Item("Pension", Bit(6), Bit(11) | lower, -200),
                                   Item("Federal", Bit(0), Bit(15), 0),
                                   Item("Dues", Bit(5), Bit(10) | upper, 130),
                                   Item("Loan", Bit(5), 0, 0),
                                   Item("Garnish", Bit(9), Bit(10) | Bit(11) | lower, 129),
                                   Item("Other", Bit(5), Bit(24), 130),
                               });
    writeItems(kItemEmployer, {});
    V11VEASSISTANT_DOWNLOADVARIABLES();
    VERecInMemHndl* deductions = &GLOBALVARIABLES_EDITVARIABLEFIRSTWITH;
    EXPECT_EQ(titles(*deductions),
              (std::vector<std::string>{"Dues", "Federal", "Garnish", "Loan", "Other", "Pension"}));

    struct Case {
        SmallInt order;
        std::vector<std::string> expected;
    } cases[] = {
        // By type word (bit 0 federal, 5 misc ×3 in title order, 6 pension, 9 garnishment).
        {kSortByType, {"Federal", "Dues", "Loan", "Other", "Pension", "Garnish"}},
        // By method within bits 10-15; none set (Loan, Other with bit 24) last.
        {kSortByMethod, {"Dues", "Garnish", "Pension", "Federal", "Loan", "Other"}},
        // Upper limits, then lower limits, then none.
        {kSortByLimit, {"Dues", "Garnish", "Pension", "Federal", "Loan", "Other"}},
        // Largest absolute exemption-list id first; items without a list last.
        {kSortByExemptions, {"Pension", "Dues", "Other", "Garnish", "Federal", "Loan"}},
        {kSortByTitle, {"Dues", "Federal", "Garnish", "Loan", "Other", "Pension"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        V11VEASSISTANT_SORTEDITVARIABLEDATA(deductions, c.order, kItemDeduction);
        EXPECT_EQ(titles(*deductions), c.expected);
        EXPECT_EQ(GLOBALVARIABLES_EDITVARIABLESORTTYPE, c.order);
    }
    // Sorting incomes by limit leaves them in title order.
    V11VEASSISTANT_SORTEDITVARIABLEDATA(&GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME, kSortByLimit, kItemIncome);
    EXPECT_EQ(titles(GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME), (std::vector<std::string>{"Alpha", "Zeta"}));

    // A reload keeps the order of the chain of its kind; the others go back to titles.
    V11VEASSISTANT_SORTEDITVARIABLEDATA(deductions, kSortByType, kItemDeduction);
    V11VEASSISTANT_RELOADVARIABLEHANDLES(kItemDeduction);
    EXPECT_EQ(titles(GLOBALVARIABLES_EDITVARIABLEFIRSTWITH),
              (std::vector<std::string>{"Federal", "Dues", "Loan", "Other", "Pension", "Garnish"}));
}

TEST_F(ItemTable, RemovingAnEntryUnlinksItOnly) {
    writeItems(kItemIncome, {Item("A"), Item("B"), Item("C")});
    V11VEASSISTANT_DOWNLOADVARIABLES();
    VERecInMemHndl head = GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME;
    VERecInMemHndl second = (**head).next;
    V11VEASSISTANT_REMOVEDISPLAYHANDLE(head, &GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME);
    EXPECT_EQ(GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME, second);
    V11VEASSISTANT_REMOVEDISPLAYHANDLE((**second).next, &GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME);
    EXPECT_EQ(titles(GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME), (std::vector<std::string>{"B"}));
    DisposeHandle(reinterpret_cast<Handle>(head));  // unlinked entries stay the caller's
}

TEST_F(ItemTable, TitleOfARecordOrErrorInFile) {
    writeItems(kItemDeduction, {Item("Federal"), Item("State")});
    EXPECT_EQ(V11VEASSISTANT_GETVARIABLETITLE(1, 5).utf8(), "State");
    EXPECT_EQ(V11VEASSISTANT_GETVARIABLETITLE(2, 5).utf8(), "error in file");
    EXPECT_EQ(V11VEASSISTANT_GETVARIABLETITLE(-1, 5).utf8(), "error in file");
    EXPECT_EQ(V11VEASSISTANT_GETVARIABLETITLE(0, 4).utf8(), "error in file");  // no income file
}

TEST_F(ItemTable, LinkedAccountKeysIncomesByIndexPlusEight) {
    GLOBALVARIABLES_MENULINKTO = 3;
    writeItems(kItemIncome, {Item("Salary")});
    writeItems(kItemDeduction, {});
    writeItems(kItemEmployer, {});
    // "QBLinks": kind, key, account; the last matching record wins.
    ASSERT_EQ(CARBONSUPPORT_CREATE("QBLinks", folder_, FourCC("DivA"), FourCC("pref")), noErr);
    SmallInt ref = 0;
    ASSERT_EQ(CARBONSUPPORT_FSOPEN("QBLinks", folder_, &ref), noErr);
    auto link = [&](SmallInt kind, SmallInt key, const char* account) {
        uint8_t rec[96] = {};
        std::memcpy(rec, &kind, 2);
        std::memcpy(rec + 2, &key, 2);
        PStr<81> text(account);
        std::memcpy(rec + 4, &text, sizeof text);
        LongInt count = 96;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, rec, "QBLinkRec"), noErr);
    };
    link(1, 8, "Wages old");
    link(2, 8, "Dues payable");
    link(1, 8, "Wages");
    FSClose(ref);
    EXPECT_EQ(V11VEASSISTANT_LOOKUPLINKEDACCOUNT(0, kItemIncome).utf8(), "Wages");
    EXPECT_EQ(V11VEASSISTANT_LOOKUPLINKEDACCOUNT(8, kItemDeduction).utf8(), "Dues payable");
    EXPECT_EQ(V11VEASSISTANT_LOOKUPLINKEDACCOUNT(0, kItemDeduction).utf8(), "");
    V11VEASSISTANT_DOWNLOADVARIABLES();
    EXPECT_EQ((**GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME).linkedAccount.utf8(), "Wages");
    // The link with records of another layout, and no link at all, give nothing.
    GLOBALVARIABLES_MENULINKTO = 1;
    EXPECT_EQ(V11VEASSISTANT_LOOKUPLINKEDACCOUNT(0, kItemIncome).utf8(), "");
}

TEST_F(ItemTable, JobOfAnIncomeComesFromItsOverrideRecord) {
    IncWithRec withOverride = Item("Shop");
    withOverride.overrideID = 130;
    writeItems(kItemIncome, {Item("Office"), withOverride});
    FSSpec spec;
    FSMakeFSSpec(0, folder_, kIncomeSourcesName, &spec);
    FSpCreateResFile(&spec, kItemFileCreator, kIncomeItemsFileType, 0);
    const SmallInt ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    Handle h = NewHandleClear(54);
    const LongInt job = 4242;
    std::memcpy(*h + 20, &job, 4);
    AddResource(h, kIncomeOverrideType, 130, Str255());
    PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, "IncomeOverrideHndl");
    WriteResource(h);
    CloseResFile(ref);

    V11VEASSISTANT_DOWNLOADVARIABLES();
    VERecInMemHndl office = GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME;
    ASSERT_NE(office, nullptr);
    EXPECT_EQ((**office).jobID, 0);  // override id 0: the default record, no job
    EXPECT_EQ((**(**office).next).jobID, 4242);
}

TEST_F(ItemTable, WritingAnEntryBackReplacesItsEditableFieldsOnly) {
    IncWithRec original = Item("Dues", Bit(5), Bit(10), 0);
    original.description = Str255("kept");
    original.taxTableID = 12;
    writeItems(kItemDeduction, {Item("Other"), original});
    writeItems(kItemIncome, {});
    writeItems(kItemEmployer, {});
    V11VEASSISTANT_DOWNLOADVARIABLES();
    VERecInMemHndl dues = GLOBALVARIABLES_EDITVARIABLEFIRSTWITH;
    ASSERT_EQ((**dues).title.utf8(), "Dues");
    (**dues).methodWord = Bit(11);
    (**dues).amount = 2.5;
    (**dues).fileName = PStr<32>("Dues Table");
    (**dues).title = PStr<50>("Renamed in memory");

    GLOBALVARIABLES_EDITVARIABLESINGLOBAL = false;  // the employee view writes no item record
    V11VEASSISTANT_WRITEOUTCURRENTVEHANDLE(dues);
    IncWithRec stored;
    ASSERT_EQ(ReadItemRecord(kItemDeduction, 1, stored), noErr);
    EXPECT_EQ(Packed(stored.methodWord), Bit(10));

    GLOBALVARIABLES_EDITVARIABLESINGLOBAL = true;
    V11VEASSISTANT_WRITEOUTCURRENTVEHANDLE(dues);
    ASSERT_EQ(ReadItemRecord(kItemDeduction, 1, stored), noErr);
    EXPECT_EQ(Packed(stored.methodWord), Bit(11));
    EXPECT_EQ(Packed(stored.amount), 2.5);
    EXPECT_EQ(stored.fileName, PStr<32>("Dues Table"));
    EXPECT_EQ(stored.title, PStr<32>("Dues"));
    EXPECT_EQ(stored.description, Str255("kept"));
    EXPECT_EQ(Packed(stored.taxTableID), 12);
    EXPECT_EQ(CountItemRecords(kItemDeduction), 2);
}

}  // namespace
