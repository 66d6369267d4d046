// The start-up conversion of old items to tax-table ids: skipped without a
// tax to convert, the filing-status pair replaced (never added again at
// every start), the configuration kept within 255 characters, and a company
// with a tax-table id left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Menus.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "taxtables/RivodadiSupportMenus.h"
#include "taxtables/RivodadiSupportOpen.h"
#include "tests/support/Packed.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/support/Screens.h"
#include "tests/taxtables/TaxFile2026.h"
#include "ui/Utilities.h"

namespace {

using namespace employeetest;

constexpr const char* kAnn = "Ann Lee";

class ConvertOldItems : public EmployeeFixture {
protected:
    void SetUp() override {
        EmployeeFixture::SetUp();
        RIVODADISUPPORT_G_RIVODADIVALID = true;
        IncWithRec misc{};
        misc.title = PStr<32>("Parking");
        misc.typeWord = Bit(dtMisc);
        misc.methodWord = Bit(10);
        misc.taxTableID = -1;
        items_list_ = {misc};
        WriteItemRecords(kDeductionTypesName, kDeductionItemsFileType, items_list_);
        WriteItemRecords(kEmployerContributionsName, kEmployerItemsFileType, {});
        NewRecord ann = Employee("Ann Lee", 600.0, kPayWeekly, false);
        ann.filingStatus = 3;
        WriteEmployee(kAnn, ann, {Setting(kItemDeduction, 0, 5.0, Bit(dtMisc))});
        WriteEmployeeList("Master List", {kAnn});
    }
    void TearDown() override {
        RIVODADISUPPORT_G_RIVODADIVALID = false;
        EmployeeFixture::TearDown();
    }
    std::string Config(const std::string& file) {
        std::optional<Bytes> b = ResBytes(file, kTaxConfigResType, 128);
        if (!b || b->empty()) return "<none>";
        return std::string(reinterpret_cast<const char*>(b->data() + 1), std::min<std::size_t>((*b)[0], b->size() - 1));
    }
    void PutConfig(const std::string& file, const std::string& text) {
        Bytes b(256, 0);
        b[0] = uint8_t(text.size());
        std::memcpy(b.data() + 1, text.data(), text.size());
        PutRes(file, emp_, kTaxConfigResType, 128, b.data(), 256, "raw data");
    }
    std::vector<IncWithRec> items_list_;
};

TEST_F(ConvertOldItems, TwoStartsWithoutATaxLeaveOneStatusPair) {
    PutConfig(kAnn, "WHAT=2;");
    RIVODADISUPPORT_CONVERTTONEWRIVODADI();  // no wizard: a dialog would find no script
    RIVODADISUPPORT_CONVERTTONEWRIVODADI();
    EXPECT_TRUE(platform::ScriptedUser::Get().finished());
    EXPECT_EQ(Config(kAnn), "WHAT=2;FSFE=2;");
}

TEST_F(ConvertOldItems, AnEmployeeWithoutAConfigurationGetsThePairAlone) {
    RIVODADISUPPORT_CONVERTTONEWRIVODADI();
    EXPECT_EQ(Config(kAnn), "FSFE=2;");
}

TEST_F(ConvertOldItems, ALongConfigurationNeverPasses255Characters) {
    const std::string pairs = std::string(244, 'x').insert(0, "LONG=") + ";";  // 250 characters
    ASSERT_EQ(pairs.size(), 250u);
    PutConfig(kAnn, pairs);
    RIVODADISUPPORT_CONVERTTONEWRIVODADI();
    const std::string after = Config(kAnn);
    EXPECT_LE(after.size(), 255u);
    EXPECT_EQ(after, pairs);  // "FSFE=2;" does not fit whole
    // An existing pair is replaced in place even in a full string.
    const std::string full = std::string(242, 'y').insert(0, "LONG=") + ";FSFE=1;";
    ASSERT_EQ(full.size(), 255u);
    PutConfig(kAnn, full);
    RIVODADISUPPORT_CONVERTTONEWRIVODADI();
    EXPECT_EQ(Config(kAnn), std::string(242, 'y').insert(0, "LONG=") + ";FSFE=2;");
}

TEST_F(ConvertOldItems, ACompanyWithATaxTableIdIsLeftAlone) {
    items_list_[0].taxTableID = 7;
    FSSpec spec{};
    ASSERT_EQ(FSMakeFSSpec(0, items_, Str255(kDeductionTypesName), &spec), noErr);
    ASSERT_EQ(FSpDelete(&spec), noErr);
    WriteItemRecords(kDeductionTypesName, kDeductionItemsFileType, items_list_);
    RIVODADISUPPORT_CONVERTTONEWRIVODADI();
    EXPECT_EQ(Config(kAnn), "<none>");
}

}  // namespace

namespace {

using platform::ScriptedUser;

// The wizard on the tax-table file of the build: one page per item, the
// proposal of each, "Finish" storing the choices.
class ConversionWizard : public taxtest::TaxFile2026 {
protected:
    void SetUp() override {
        taxtest::TaxFile2026::SetUp();
        RIVODADISUPPORT_RESETMENUGLOBALS();
        LongInt folder = 0;
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Employee Files", &folder), noErr);
        GLOBALVARIABLES_ALTVREFS[1] = GLOBALVARIABLES_ALTVREFS[18] = folder;
        GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(sizeof(DefaultBlock));
        DefaultBlock& d = TheDefaults();
        d.fileNames[kFileEmployeeList] = PStr<33>("Master List");
        d.fileNames[kFileDeductionItems] = PStr<33>(kDeductionTypesName);
        d.fileNames[kFileEmployerItems] = PStr<33>(kEmployerContributionsName);
        Write(kDeductionTypesName, Item("IL State Tax", LongInt(1) << dtState));
        Write(kEmployerContributionsName, Item("FUTA", LongInt(1) << ctFUTA));
    }
    void TearDown() override {
        DisposeHandle(GLOBALVARIABLES_THEDEFAULTS);
        GLOBALVARIABLES_THEDEFAULTS = nullptr;
        taxtest::TaxFile2026::TearDown();
    }
    static IncWithRec Item(const char* title, LongInt type) {
        IncWithRec r{};
        r.title = PStr<32>(title);
        r.typeWord = type;
        r.methodWord = LongInt(1) << 14;
        r.taxTableID = -1;
        return r;
    }
    void Write(const char* name, const IncWithRec& r) {
        ASSERT_EQ(HCreate(0, GLOBALVARIABLES_ALTVREFS[18], name, FourCC("DivA"), FourCC("Pr05")), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[18], name, fsRdWrPerm, &ref), noErr);
        LongInt count = sizeof r;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &r, "IncWithRec"), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
    }
    static std::string Shown(DialogItemIndex item) {
        DialogPtr d = GetDialogFromWindow(ScriptedUser::Get().frontWindow());
        MenuRef menu = GetControlPopupMenuHandle(UTILITIES_GETCHANDLE(d, item));
        const SmallInt value = platform::DialogItemValue(d, item);
        if (!menu || value < 1) return "";
        Str255 text;
        GetMenuItemText(menu, value, text);
        return text.utf8();
    }
};

TEST_F(ConversionWizard, ProposesTheTaxOfEachItemAndStoresItOnFinish) {
    ScriptedUser& user = ScriptedUser::Get();
    user.waitDialog(14601).then([&] {
        EXPECT_EQ(user.itemText(5), "IL State Tax");
        DialogPtr d = GetDialogFromWindow(user.frontWindow());
        EXPECT_EQ(platform::DialogItemValue(d, 8), 1);  // the state level
        EXPECT_EQ(Shown(11), "Illinois");
        EXPECT_EQ(Shown(12), "Illinois Income Tax");
        EXPECT_EQ(platform::WriteScreenPNG(testsupport::ScreensFolder("taxtables") + "/conversion-wizard.png"), noErr);
    });
    user.clickItem(1).then([&] {
        EXPECT_EQ(user.itemText(5), "FUTA");
        EXPECT_EQ(user.itemText(1), "Finish");
        EXPECT_EQ(Shown(10), "Federal Unemployment (FUTA)");
    });
    user.clickItem(1);
    RIVODADISUPPORT_CONVERTTONEWRIVODADI();
    EXPECT_TRUE(user.finished());
    IncWithRec ded{}, futa{};
    ASSERT_EQ(ReadItemRecord(kItemDeduction, 0, ded), noErr);
    ASSERT_EQ(ReadItemRecord(kItemEmployer, 0, futa), noErr);
    EXPECT_GT(Packed(ded.taxTableID), 0);
    EXPECT_GT(Packed(futa.taxTableID), 0);
    EXPECT_EQ(Packed(ded.methodWord), LongInt(1) << 15);
    EXPECT_EQ(Packed(futa.methodWord), LongInt(1) << 15);
}

}  // namespace
