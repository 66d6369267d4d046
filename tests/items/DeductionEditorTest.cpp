// The deduction and employer-contribution editor played by the scripted user
// on a scratch company of two employees and the new-employee settings: a new
// 401(k) with its rate, annual limit and shelter list; a rate change reaching
// the files of each edit scope; exemption-list ids kept apart from another
// item's list in an employee file; a tax link kept when the tax tables are
// not valid; the W-4 amounts typed on the tax's pages reaching the next
// check.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "items/V11VEAssign.h"
#include "items/V11VariableEditors.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "taxtables/RivodadiSupportOpen.h"
#include "taxtables/RivodadiSupportPayroll.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/support/Screens.h"
#include "tests/support/Packed.h"
#include "tests/taxtables/TaxFile2026.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"

namespace {

using employeetest::Bit;
using platform::ScriptedUser;

constexpr SmallInt kDeductionDialog = 11300;
constexpr SmallInt kUpperLimitDialog = 655;
constexpr SmallInt kUpdateListDialog = 11305;
constexpr const char* kAnn = "Ann Lee";
constexpr const char* kBob = "Bob Ray";
constexpr const char* kStationery = "Default Stationery";
// The deductions: federal and state tax, the 401(k) and union dues.
constexpr SmallInt kFederal = 0, kState = 1, kPension = 2, kDues = 3;
constexpr LongInt kPensionListID = 200;
using Entries = std::vector<std::pair<SmallInt, SmallInt>>;

class DeductionEditorTest : public employeetest::EmployeeFixture {
protected:
    void SetUp() override {
        EmployeeFixture::SetUp();
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Registers", &registers_), noErr);
        GLOBALVARIABLES_ALTVREFS[2] = registers_;
        WriteItemRecords(kDeductionTypesName, kDeductionItemsFileType, {Item("Federal Income Tax", dtFederal, Bit(mwCode), 0, 0, 0),
                                            Item("State Tax", dtState, Bit(mwCode), 0, 0, 0),
                                            Item("401(k)", dtPension, Bit(mwGrossPercent) | Bit(mwUpperLimit), 5.0,
                                                 23000.0, kPensionListID),
                                            Item("Union Dues", dtMisc, Bit(mwNormal), 10.0, 0.0, 0)});
        WriteItemRecords(kEmployerContributionsName, kEmployerItemsFileType, {Item("FUTA", ctFUTA, Bit(mwCode), 0, 0, 0)});
        PutList(kDeductionTypesName, items_, kPensionListID, {{kItemDeduction, kFederal}});
        for (const char* name : {kAnn, kBob, kStationery}) {
            OtherRecord pension = Setting(kItemDeduction, kPension, 5.0, Bit(dtPension),
                                          Bit(mwGrossPercent) | Bit(mwUpperLimit));
            pension.limitOrFactor = 23000.0;
            pension.exemptionID = kPensionListID;
            WriteEmployee(name, Employee(name, 20.0, kPayWeekly, true),
                          {Setting(kItemDeduction, kFederal, 0.0, Bit(dtFederal), Bit(mwCode)), pension,
                           Setting(kItemDeduction, kDues, 10.0, Bit(dtMisc))},
                          0, name == std::string(kStationery) ? kStationeryFileType : kEmployeeFileType);
            PutList(name, emp_, kPensionListID, {{kItemDeduction, kFederal}});
        }
        WriteEmployeeList("Master List", {kAnn, kBob});
        TheTabData().title = Str255(kUntitledName);
        RIVODADISUPPORT_G_RIVODADIVALID = true;
        V11VEASSISTANT_DOWNLOADVARIABLES();
        ScriptedUser::Get().clear();
    }
    void TearDown() override {
        ScriptedUser::Get().clear();
        V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES = false;
        RIVODADISUPPORT_G_RIVODADIVALID = false;
        GLOBALVARIABLES_MENULINKTO = 0;
        V11VEASSISTANT_KILLEDITVARIABLES();
        EmployeeFixture::TearDown();
    }

    static IncWithRec Item(const char* title, SmallInt typeBit, LongInt method, double amount, double limit,
                           LongInt listID) {
        IncWithRec item{};
        item.title = PStr<32>(title);
        item.typeWord = Bit(typeBit);
        item.methodWord = method;
        item.amount = amount;
        item.limit = limit;
        item.exemptionListID = listID;
        item.taxTableID = 0;
        return item;
    }
    // An exemption list stored as the program stores it (big-endian).
    void PutList(const std::string& file, LongInt folder, LongInt id, const Entries& entries) {
        std::vector<uint8_t> bytes;
        for (const auto& [kind, index] : entries)
            for (SmallInt v : {kind, index}) bytes.insert(bytes.end(), {uint8_t(uint16_t(v) >> 8), uint8_t(v)});
        PutRes(file, folder, kExemptionListType, ResID(id), bytes.data(), Size(bytes.size()), "raw data");
    }
    Entries StoredList(const std::string& file, LongInt folder, LongInt id) {
        Entries out;
        const std::optional<employeetest::Bytes> b = ResBytes(file, kExemptionListType, ResID(id), folder);
        if (!b) return out;
        for (std::size_t i = 0; i + 3 < b->size(); i += 4)
            out.emplace_back(SmallInt((*b)[i] << 8 | (*b)[i + 1]), SmallInt((*b)[i + 2] << 8 | (*b)[i + 3]));
        return out;
    }

    void Load(const char* file, const char* shownName) {
        DISKUTILS_NEWOPENFILE(false, SpecOf(file));
        TheTabData().title = Str255(shownName);
    }
    OtherRecord StoredSetting(const std::string& name, SmallInt index) {
        return employeetest::StoredSetting(emp_, name, kItemDeduction, index);
    }
    static IncWithRec StoredItem(SmallInt index) {
        IncWithRec item{};
        EXPECT_EQ(ReadItemRecord(kItemDeduction, index, item), noErr);
        return item;
    }
    static VERecInMemHndl Row(SmallInt index) {
        for (VERecInMemHndl e = GLOBALVARIABLES_EDITVARIABLEFIRSTWITH; e; e = (**e).next)
            if ((**e).index == index) return e;
        return nullptr;
    }
    static bool Edit(SmallInt index) {
        SmallInt i = index;
        return V11VARIABLEEDITORS_V11EDITDEDUCTIONCONTRIBUTION(i, true, Row(index), nullptr);
    }
    // The offset inside item 21 of the middle of a row of the exemption list.
    static Point RowOffset(SmallInt row) {
        DialogPtr d = GetNewDialog(kDeductionDialog, nullptr, kFirstWindowOfClass);
        EXPECT_TRUE(CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(d, 21, kCheckListKind, SmallInt(row + 1)));
        const Rect item = platform::DialogItemRect(d, 21);
        Rect r{};
        LRect(&r, Cell{row, 0}, CUSTOMLISTS_LISTOFITEM(d, 21));
        DisposeDialog(d);
        return Point{SmallInt((r.top + r.bottom) / 2 - item.top), SmallInt(60)};
    }

    // Writes a deduction's definition in place.
    void PutItem(SmallInt index, IncWithRec item) {
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, items_, kDeductionTypesName, fsRdWrPerm, &ref), noErr);
        SetFPos(ref, fsFromStart, LongInt(index * sizeof(IncWithRec)));
        LongInt count = sizeof item;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &item, "IncWithRec"), noErr);
        FSClose(ref);
    }
    // Gives the deduction's definition a tax-table item id.
    void LinkToTax(SmallInt index, LongInt taxID) {
        IncWithRec item = StoredItem(index);
        item.taxTableID = taxID;
        PutItem(index, item);
    }

    LongInt registers_ = 0;
};

// A new deduction: title, type, percent-of-gross rate, an annual upper limit
// and its shelter rows reach the item file, its own exemption list, a
// liability register and the end of the tab's chain; no employee file is
// written. A pension shelters every income-tax row; clicked rows name the
// deductions and employer items they stand for.
TEST_F(DeductionEditorTest, NewDeductionIsStoredWithItsRateLimitAndShelters) {
    struct Case {
        const char* title;
        SmallInt typeEntry, methodEntry;
        const char* amount;
        bool annualLimit;
        std::vector<SmallInt> clickedRows;
        LongInt typeBit, methodBit;
        Entries shelters;
    };
    const Case cases[] = {
        {"401(k) Plan", 7, 2, "5", true, {}, dtPension, mwGrossPercent,
         {{kItemDeduction, kFederal}, {kItemDeduction, kState}}},
        {"Parking", 6, 1, "12.50", false, {kFederal, 4 /* FUTA */}, dtMisc, mwNormal,
         {{kItemDeduction, kFederal}, {kItemEmployer, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TearDown();
        SetUp();
        Load(kAnn, kAnn);
        const std::vector<uint8_t> bobBefore = DataForkBytes(kBob);
        const std::string png = testsupport::ScreensFolder("items") + "/deduction-editor-new.png";
        ScriptedUser& user = ScriptedUser::Get().waitDialog(kDeductionDialog).expectItemText(30, "$");
        user.type(c.title).popup(10, c.typeEntry).popup(11, c.methodEntry).key("tab").type(c.amount);
        if (c.annualLimit)
            user.clickItem(16).waitDialog(kUpperLimitDialog).clickItem(6).clickItem(14).type("23000").clickItem(1);
        for (SmallInt row : c.clickedRows) user.clickItemAt(21, RowOffset(row));
        if (&c == &cases[0]) user.expectItemText(30, "%").expectItemValue(16, 1).screenshot(png);
        if (&c == &cases[1]) user.screenshot(testsupport::ScreensFolder("items") + "/deduction-editor-rows.png");
        user.clickItem(1);

        SmallInt index = -1;
        ASSERT_TRUE(V11VARIABLEEDITORS_V11EDITDEDUCTIONCONTRIBUTION(index, true, nullptr,
                                                                    GLOBALVARIABLES_EDITVARIABLEFIRSTWITH));
        EXPECT_TRUE(ScriptedUser::Get().finished());
        EXPECT_EQ(index, 4);
        const IncWithRec item = StoredItem(4);
        EXPECT_EQ(Str255(item.title), Str255(c.title));
        EXPECT_EQ(Packed(item.amount), UTILITIES_TOREAL(Str255(c.amount)));
        EXPECT_EQ(Packed(item.typeWord), Bit(c.typeBit));
        EXPECT_TRUE(CARBONSUPPORT_BTST(item.methodWord, c.methodBit));
        EXPECT_FALSE(c.methodBit != mwNormal && CARBONSUPPORT_BTST(item.methodWord, mwNormal));
        EXPECT_EQ(CARBONSUPPORT_BTST(item.methodWord, mwUpperLimit), Packed(c.annualLimit));
        EXPECT_EQ(Packed(item.limit), c.annualLimit ? 23000.0 : 0.0);
        EXPECT_EQ(Packed(item.taxTableID), 0);
        EXPECT_GT(Packed(item.exemptionListID), 0);
        EXPECT_NE(Packed(item.exemptionListID), kPensionListID);
        EXPECT_EQ(StoredList(kDeductionTypesName, items_, item.exemptionListID), Packed(c.shelters));
        EXPECT_TRUE(FileExists(c.title, registers_)) << "its liability register";
        VERecInMemHndl last = GLOBALVARIABLES_EDITVARIABLEFIRSTWITH;
        while (last && (**last).next) last = (**last).next;
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(Packed((**last).index), 4);
        EXPECT_EQ(Str255((**last).title), Str255(c.title));
        EXPECT_EQ(DataForkBytes(kBob), bobBefore) << "a new item goes to no other employee";
        if (&c == &cases[0]) {
            EXPECT_TRUE(std::filesystem::exists(png));
        }
    }
}

// An employer-paid item: its own dialog, the code and table entries in
// their places, the two options as method bits, its own item file, and its
// two accounting links (expense on the debit side, liability on the credit).
TEST_F(DeductionEditorTest, NewEmployerItemStoresItsOptionsAndLinks) {
    Load(kAnn, kAnn);
    std::string chart;
    for (std::string account : {"6100 Pension Expense", "2150 Pension Payable"}) {
        std::string rec(92, '\0');
        rec[0] = char(account.size());
        rec.replace(1, account.size(), account);
        chart += rec;
    }
    writeFile("Employee Files/Link Chart List", chart);
    GLOBALVARIABLES_MENULINKTO = 3;
    const std::string png = testsupport::ScreensFolder("items") + "/employer-editor-new.png";
    ScriptedUser::Get()
        .waitDialog(11304)
        .type("401(k) Match")
        .popup(10, 7)
        .popup(11, 2)
        .key("tab")
        .type("3")
        .clickItem(35)
        .clickItem(38)
        .clickItem(38)
        .expectItemValue(35, 1)
        .expectItemValue(37, 0)
        .popup(13, 3)
        .popup(14, 4)
        .screenshot(png)
        .clickItem(1);
    SmallInt index = -1;
    ASSERT_TRUE(V11VARIABLEEDITORS_V11EDITDEDUCTIONCONTRIBUTION(index, false, nullptr,
                                                                GLOBALVARIABLES_EDITVARIABLEFIRSTCONT));
    EXPECT_EQ(index, 1);
    IncWithRec item{};
    ASSERT_EQ(ReadItemRecord(kItemEmployer, 1, item), noErr);
    EXPECT_EQ(Str255(item.title), Str255("401(k) Match"));
    EXPECT_EQ(Packed(item.typeWord), Bit(ctPension));
    EXPECT_EQ(item.methodWord & (Bit(mwGrossPercent) | Bit(mwNoShelterReduces) | Bit(mwEveryIncomeCounts) |
                                 Bit(mwNormal)),
              Bit(mwGrossPercent) | Bit(mwNoShelterReduces));
    EXPECT_EQ(Packed(item.amount), 3.0);
    EXPECT_EQ(deductioneditor::MethodBitOfEntry(false, 5), mwCode);
    EXPECT_EQ(deductioneditor::MethodBitOfEntry(false, 6), mwTable);
    EXPECT_TRUE(FileExists("401(k) Match", registers_));
    const employeetest::Bytes links = DataForkBytes("QBLinks", items_);
    ASSERT_EQ(links.size(), 2u * 96u);
    const std::pair<std::string, bool> want[2] = {{"6100 Pension Expense", true}, {"2150 Pension Payable", false}};
    for (int i = 0; i < 2; ++i) {
        const uint8_t* r = links.data() + 96 * i;
        EXPECT_EQ(r[1], kItemEmployer);
        EXPECT_EQ(r[3], 1) << "the new item's index";
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 5), r[4]), Packed(want[i].first));
        EXPECT_EQ(r[86] != 0, Packed(want[i].second));
    }
}

// A rate change reaches exactly the files of its scope; declining the
// new-employee settings leaves their setting and their exemption list alone.
TEST_F(DeductionEditorTest, RateChangeReachesTheFilesOfItsScope) {
    struct Case {
        const char* name;
        const char* loadFile;  // nullptr: nobody loaded
        const char* shownName;
        bool allEmployees;
        bool askedForList, keepNewEmployees;
        double item, ann, bob, stationery;
    };
    const Case cases[] = {
        {"scope 1: new-employee settings", kStationery, kNewEmployeeSettingsName, false, false, false, 5, 5, 5, 6},
        {"scope 2: item and list", nullptr, nullptr, true, true, false, 6, 6, 6, 5},
        {"scope 3: item, list and new employees", nullptr, nullptr, true, true, true, 6, 6, 6, 6},
        {"scope 3 from the all-employees view", kAnn, kAnn, true, true, true, 6, 6, 6, 6},
        {"scope 4: the shown employee", kAnn, kAnn, false, false, false, 5, 6, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.loadFile) Load(c.loadFile, c.shownName);
        V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES = c.allEmployees;
        ScriptedUser& user = ScriptedUser::Get().waitDialog(kDeductionDialog);
        // The title takes the focus only when the item itself is edited;
        // then every shelter row is checked too (the header's left half).
        if (c.askedForList) user.key("tab").clickItemAt(27, Point{8, 10});
        user.type("6").clickItem(1);
        if (c.askedForList) {
            user.waitDialog(kUpdateListDialog);
            if (!c.keepNewEmployees) user.clickItem(7);
            user.clickItem(1);
        }
        ASSERT_TRUE(Edit(kPension));
        EXPECT_TRUE(ScriptedUser::Get().finished());
        EXPECT_EQ(Packed(StoredItem(kPension).amount), Packed(c.item));
        EXPECT_EQ(Packed(StoredSetting(kAnn, kPension).amount), Packed(c.ann));
        EXPECT_EQ(Packed(StoredSetting(kBob, kPension).amount), Packed(c.bob));
        EXPECT_EQ(Packed(StoredSetting(kStationery, kPension).amount), Packed(c.stationery));
        EXPECT_EQ(Packed(StoredSetting(kBob, kDues).amount), 10.0) << "another item's setting is left alone";
        const Entries every{{kItemDeduction, kFederal}, {kItemDeduction, kState}, {kItemDeduction, kDues},
                            {kItemEmployer, 0}};
        const Entries before{{kItemDeduction, kFederal}};
        const OtherRecord annSetting = StoredSetting(kAnn, kPension);
        EXPECT_EQ(StoredList(kAnn, emp_, annSetting.exemptionID), c.askedForList ? every : before);
        const OtherRecord template_ = StoredSetting(kStationery, kPension);
        EXPECT_EQ(StoredList(kStationery, emp_, template_.exemptionID), c.keepNewEmployees ? every : before);
        if (c.askedForList && !c.keepNewEmployees) {
            EXPECT_EQ(Packed(template_.exemptionID), kPensionListID);
        }
        EXPECT_EQ(Packed(StoredItem(kPension).limit), 23000.0);
    }
}

// An employee file that holds another item's list under the company list's
// id keeps it: the edited item's lists move to an id free everywhere.
TEST_F(DeductionEditorTest, ExemptionListIdsStayApartInAnEmployeeFile) {
    // Bob's union dues shelter state tax with a list of id 300, which is
    // also the id of the 401(k)'s company list.
    OtherRecord pension = Setting(kItemDeduction, kPension, 5.0, Bit(dtPension), Bit(mwGrossPercent));
    OtherRecord dues = Setting(kItemDeduction, kDues, 10.0, Bit(dtMisc));
    dues.exemptionID = 300;
    ASSERT_EQ(CARBONSUPPORT_FSDELETE(Str255(kBob), emp_), noErr);
    WriteEmployee(kBob, Employee(kBob, 20.0, kPayWeekly, true), {pension, dues});
    PutList(kBob, emp_, 300, {{kItemDeduction, kState}});
    IncWithRec item = StoredItem(kPension);
    item.exemptionListID = 300;
    PutItem(kPension, item);
    PutList(kDeductionTypesName, items_, 300, {{kItemDeduction, kFederal}});
    V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES = true;
    ScriptedUser::Get().waitDialog(kDeductionDialog).clickItem(1).waitDialog(kUpdateListDialog).clickItem(1);
    ASSERT_TRUE(Edit(kPension));

    EXPECT_EQ(StoredList(kBob, emp_, 300), (Entries{{kItemDeduction, kState}})) << "the dues list is kept";
    EXPECT_EQ(Packed(StoredSetting(kBob, kDues).exemptionID), 300);
    const LongInt id = StoredItem(kPension).exemptionListID;
    EXPECT_GT(id, 0);
    EXPECT_NE(id, 300);
    for (const char* name : {kAnn, kBob, kStationery}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Packed(StoredSetting(name, kPension).exemptionID), id);
        EXPECT_EQ(StoredList(name, emp_, id), (Entries{{kItemDeduction, kFederal}}));
    }
    EXPECT_EQ(StoredList(kDeductionTypesName, items_, id), (Entries{{kItemDeduction, kFederal}}));
    EXPECT_FALSE(ResBytes(kDeductionTypesName, kExemptionListType, 300, items_)) << "the old company list goes";
}

// The list of the items a deduction is taken before does not list the
// deduction itself; the rows after it still stand for their own items.
TEST_F(DeductionEditorTest, TheItemIsNotListedAmongThoseItIsTakenBefore) {
    V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES = true;
    std::vector<std::string> rows;
    ScriptedUser& user = ScriptedUser::Get().waitDialog(kDeductionDialog);
    user.then([&] {
        ListHandle list = CUSTOMLISTS_LISTOFITEM(GetDialogFromWindow(user.frontWindow()), 21);
        ASSERT_NE(list, nullptr);
        for (SmallInt r = 0; r < list->dataBounds.bottom; ++r) {
            Str255 t;
            UTILITIES_GETSTRINGINLIST(list, Cell{r, 0}, t);
            rows.push_back(t.size() > 2 ? std::string(t.bytes().substr(2)) : std::string());
        }
    });
    // The third row is now the union dues.
    user.clickItemAt(21, RowOffset(2)).clickItem(1).waitDialog(kUpdateListDialog).clickItem(1);
    ASSERT_TRUE(Edit(kPension));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(rows, (std::vector<std::string>{"Federal Income Tax", "State Tax", "Union Dues", "FUTA"}));
    EXPECT_EQ(StoredList(kDeductionTypesName, items_, StoredItem(kPension).exemptionListID),
              (Entries{{kItemDeduction, kFederal}, {kItemDeduction, kDues}}));
}

// Choosing the tax-table method while the tax tables are not valid shows the
// picker's message and keeps the item's tax link.
TEST_F(DeductionEditorTest, InvalidTaxTablesKeepTheTaxLink) {
    LinkToTax(kDues, 42);
    RIVODADISUPPORT_G_RIVODADIVALID = false;
    V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES = true;
    ScriptedUser::Get()
        .waitDialog(kDeductionDialog)
        .popup(11, 6)
        .alertButton(1)
        .clickItem(1)
        .waitDialog(kUpdateListDialog)
        .clickItem(1);
    ASSERT_TRUE(Edit(kDues));
    const IncWithRec stored = StoredItem(kDues);
    EXPECT_EQ(Packed(stored.taxTableID), 42);
    EXPECT_TRUE(CARBONSUPPORT_BTST(stored.methodWord, mwCode));
    EXPECT_EQ(Packed(StoredSetting(kBob, kDues).taxItemID), 42) << "the employees updated keep the link too";
}

// A new item with an accounting link but no chart of accounts offers the
// import; declining it (or a QuickBooks import that does not come) leaves a
// reminder. An import that comes keeps the chart for the links.
TEST_F(DeductionEditorTest, NewItemOffersTheChartOfAccounts) {
    const std::string chart = home() + "/qb-chart.iif";
    writeFile("qb-chart.iif",
              "!HDR\tPROD\r\nHDR\tAccounts\r\n!ACCNT\tNAME\tACCNTTYPE\r\nACCNT\tPayroll Expenses\tEXP\r\n");
    struct Case {
        SmallInt link;
        DialogItemIndex answer;  // 1 import, 2 not now
        bool chooseChart;        // the chart file is chosen (else the file dialog is cancelled)
        const char* note;        // nullptr: none
    };
    const Case cases[] = {
        {3, 2, false,
         "If you plan on linking this program with QuickBooks, remember to add a link later in the "
         "\"Send/Post Payroll\" screen (QuickBooks\u00AE menu)."},
        {3, 1, false,
         "If you plan on linking this program with QuickBooks, remember to add a link later in the "
         "\"Send/Post Payroll\" screen (QuickBooks\u00AE menu)."},
        {2, 1, false, nullptr},
        {1, 2, false,
         "If you plan on linking this program with Brovik, remember to add a link later in the "
         "\"Send/Post Payroll\" screen (Brovik\u00AE menu)."},
        {3, 1, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link * 10 + c.answer);
        GLOBALVARIABLES_MENULINKTO = c.link;
        const std::size_t before = platform::ShownAlerts().size();
        ScriptedUser& user = ScriptedUser::Get().alertButton(c.answer);
        if (c.answer == 1) {
            if (c.chooseChart) {
                user.answerOpen(chart);
            } else {
                user.cancelOpen();
            }
        }
        if (c.note) user.alertButton(1);
        user.waitDialog(kDeductionDialog).clickItem(2);
        SmallInt index = -1;
        EXPECT_FALSE(V11VARIABLEEDITORS_V11EDITDEDUCTIONCONTRIBUTION(index, true, nullptr, nullptr));
        EXPECT_EQ(index, -1);
        const std::vector<platform::ShownAlert>& alerts = platform::ShownAlerts();
        ASSERT_EQ(alerts.size(), before + (c.note ? 2 : 1));
        EXPECT_EQ(alerts[before].texts.front().substr(0, 24), "You need to import your ");
        if (c.note) {
            EXPECT_EQ(alerts.back().texts.front(), Packed(c.note));
        }
        EXPECT_EQ(exists("Employee Files/Link Chart List"), c.chooseChart);
    }
}

// Editing for an employee who lacks the item is refused before any dialog.
TEST_F(DeductionEditorTest, EmployeeWithoutTheItemIsAskedToAssignItFirst) {
    WriteEmployee("Cy Oak", Employee("Cy Oak", 20.0, kPayWeekly, true), {});
    Load("Cy Oak", "Cy Oak");
    ScriptedUser::Get().alertButton(1);
    EXPECT_FALSE(Edit(kDues));
    ASSERT_NE(ScriptedUser::Get().lastAlert(), nullptr);
    EXPECT_EQ(ScriptedUser::Get().lastAlert()->texts.front(),
              "Please assign this item to \"Cy Oak\" by clicking the leftmost column before editing it.");
}

// The shown employee's tax page: the federal tax's variables appear after
// the editor's own items; a choice there and OK store the employee's
// configuration text, and the new-employee settings keep theirs.
TEST_F(DeductionEditorTest, TheTaxPageStoresTheShownEmployeesChoices) {
    FSSpec taxFile{};
    taxtest::StartTaxTables2026(taxFile);
    LinkToTax(kFederal, 1);
    Load(kAnn, kAnn);
    constexpr DialogItemIndex kPage = 44;  // the editor's own items
    const std::string png = testsupport::ScreensFolder("items") + "/deduction-tax-page.png";
    ScriptedUser::Get()
        .waitDialog(kDeductionDialog)
        .expectItemText(kPage + 4, "Filing status on the employee's Form W-4")
        .popup(kPage + 5, 3)
        .screenshot(png)
        .clickItem(kPage + 2)
        .expectItemText(kPage + 4,
                        "The year of the employee's Form W-4 (allowances are the claims on a form from 2019 or earlier)")
        .clickItem(1);
    ASSERT_TRUE(Edit(kFederal));
    EXPECT_TRUE(ScriptedUser::Get().finished());
    const std::optional<employeetest::Bytes> stored = ResBytes(kAnn, kTaxConfigResType, 128, emp_);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 256u);
    const std::string text(stored->begin() + 1, stored->begin() + 1 + (*stored)[0]);
    EXPECT_EQ(text.substr(0, 7), "FSFE=3;");
    EXPECT_NE(text.find("FFORM="), std::string::npos);
    EXPECT_FALSE(ResBytes(kStationery, kTaxConfigResType, 128, emp_));
    RBCloseRivodadi();
}

}  // namespace

namespace {

// A tax whose first page is a text field (the Illinois tax's IL-W-4
// additional allowances) shows the field selected and takes the typing at
// once, without a click: what is typed replaces the page's value and OK
// stores it for the shown employee.
TEST_F(DeductionEditorTest, ATextPageShownFirstTakesTheTypingAtOnce) {
    FSSpec taxFile{};
    taxtest::StartTaxTables2026(taxFile);
    LinkToTax(kFederal, 1401);  // Illinois Income Tax
    Load(kAnn, kAnn);
    constexpr DialogItemIndex kPage = 44, kField = kPage + 5;
    ScriptedUser& user = ScriptedUser::Get();
    user.waitDialog(kDeductionDialog)
        .expectItemText(kPage + 4,
                        "IL-W-4 line 2: number of additional allowances (the basic allowances of line 1 are the claims)")
        .type("3")
        .expectItemText(kField, "3")
        .screenshot(testsupport::ScreensFolder("items") + "/deduction-il-w4-page.png")
        .clickItem(1);
    ASSERT_TRUE(Edit(kFederal));
    EXPECT_TRUE(user.finished());
    const std::optional<employeetest::Bytes> stored = ResBytes(kAnn, kTaxConfigResType, 128, emp_);
    ASSERT_TRUE(stored);
    const std::string text(stored->begin() + 1, stored->begin() + 1 + (*stored)[0]);
    EXPECT_NE(text.find("ILADD=3;"), std::string::npos) << text;
    RBCloseRivodadi();
}

// The IL-W-4's additional allowances are a count of allowances: a whole
// number from 0 to 99, refused as the Employees tab and the wizard refuse
// one (the page stays, nothing is stored); what passes is stored plainly.
TEST_F(DeductionEditorTest, TheIllinoisAdditionalAllowancesAreWholeNumbers) {
    const char* const kNotWhole = "The number of allowances must be a whole number from 0 to 99.";
    const char* const kTooLarge = "The number of allowances is too large.";
    struct Case {
        const char* typed;
        const char* message;  // nullptr: accepted
        const char* stored;
    } cases[] = {
        {"2.5", kNotWhole, "ILADD=4;"}, {"-1", kNotWhole, "ILADD=4;"}, {"1,5", kNotWhole, "ILADD=4;"},
        {"100", kTooLarge, "ILADD=4;"}, {"07", nullptr, "ILADD=7;"},   {"", nullptr, "ILADD=0;"},
    };
    FSSpec taxFile{};
    taxtest::StartTaxTables2026(taxFile);
    LinkToTax(kFederal, 1401);  // Illinois Income Tax
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Load(kAnn, kAnn);
        ScriptedUser& user = ScriptedUser::Get();
        user.clear();
        const std::size_t alerts = platform::ShownAlerts().size();
        user.waitDialog(kDeductionDialog).key("backspace").type(c.typed).clickItem(1);
        if (c.message) user.waitAlert().alertButton(1).type("4").clickItem(1);  // the refused text is selected
        ASSERT_TRUE(Edit(kFederal));
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        ASSERT_EQ(platform::ShownAlerts().size(), alerts + (c.message ? 1 : 0));
        if (c.message) {
            EXPECT_EQ(platform::ShownAlerts().back().texts.front(), c.message);
        }
        const std::optional<employeetest::Bytes> stored = ResBytes(kAnn, kTaxConfigResType, 128, emp_);
        ASSERT_TRUE(stored);
        const std::string text(stored->begin() + 1, stored->begin() + 1 + (*stored)[0]);
        EXPECT_NE(text.find(c.stored), std::string::npos) << text;
    }
    RBCloseRivodadi();
}

// On the IL-W-4 page, the one field the editor lets the person type in,
// Tab and Shift-Tab keep the focus there with the text selected, so what is
// typed next replaces it; Command-A, Command-X then Command-Z bring the text
// back, and OK stores what the field shows.
TEST_F(DeductionEditorTest, TheOnlyFieldOfATaxPageKeepsTabAndUndo) {
    FSSpec taxFile{};
    taxtest::StartTaxTables2026(taxFile);
    LinkToTax(kFederal, 1401);  // Illinois Income Tax
    Load(kAnn, kAnn);
    constexpr DialogItemIndex kPage = 44, kField = kPage + 5;
    ScriptedUser& user = ScriptedUser::Get();
    user.waitDialog(kDeductionDialog)
        .type("3")
        .key("tab")
        .type("4")
        .expectItemText(kField, "4")
        .key("shift-tab")
        .type("5")
        .expectItemText(kField, "5")
        .key("cmd-a")
        .key("cmd-x")
        .expectItemText(kField, "")
        .key("cmd-z")
        .expectItemText(kField, "5")
        .clickItem(1);
    ASSERT_TRUE(Edit(kFederal));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    const std::optional<employeetest::Bytes> stored = ResBytes(kAnn, kTaxConfigResType, 128, emp_);
    ASSERT_TRUE(stored);
    const std::string text(stored->begin() + 1, stored->begin() + 1 + (*stored)[0]);
    EXPECT_NE(text.find("ILADD=5;"), std::string::npos) << text;
    RBCloseRivodadi();
}

// A tax page's text keeps 32 characters: its field takes no more.
TEST_F(DeductionEditorTest, ATaxPagesTextTakesNoMoreThanItKeeps) {
    FSSpec taxFile{};
    taxtest::StartTaxTables2026(taxFile);
    LinkToTax(kFederal, 1401);  // Illinois Income Tax
    Load(kAnn, kAnn);
    constexpr DialogItemIndex kPage = 44, kField = kPage + 5;
    const std::string typed = "1234567890123456789012345678901234567890";
    ScriptedUser& user = ScriptedUser::Get();
    user.waitDialog(kDeductionDialog).type(typed).expectItemText(kField, typed.substr(0, 32)).clickItem(2);
    Edit(kFederal);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    RBCloseRivodadi();
}

// The W-4 amounts typed on the federal tax's text pages: clicked into, typed,
// Backspace and Tab; read strictly when the page turns or on OK, stored in
// the employee's configuration text in one plain form, and used by the next
// check's federal tax (the 2026 percentage method, weekly 800.00, married
// filing jointly: (41,600 - 12,900 - 19,300) x 10% / 52 = 18.08, less the
// Step 3 claim / 52, not below 0; Step 4(a) adds to the wages).
struct TypedPageCase {
    const char* what;
    const char* step3;     // typed on the Step 3 page after Backspace ("" leaves the page alone)
    const char* refused;   // typed first and refused with a note, or nullptr
    const char* step4a;    // typed on the Step 4(a) page
    const char* stored;    // the configuration text's values
    LongInt federal;       // the next weekly check's federal tax, cents
};

class TypedTaxPage : public DeductionEditorTest, public ::testing::WithParamInterface<TypedPageCase> {};

TEST_P(TypedTaxPage, IsStoredAndWithheld) {
    const TypedPageCase& c = GetParam();
    SCOPED_TRACE(c.what);
    FSSpec taxFile{};
    taxtest::StartTaxTables2026(taxFile);
    LinkToTax(kFederal, 1);
    Load(kAnn, kAnn);
    constexpr DialogItemIndex kPage = 44, kField = kPage + 5, kNextPage = kPage + 2;
    ScriptedUser& user = ScriptedUser::Get();
    user.waitDialog(kDeductionDialog)
        .popup(kField, 2)  // married filing jointly
        .clickItem(kNextPage)
        .clickItem(kNextPage)
        .clickItem(kNextPage)
        .expectItemText(kPage + 4, "Form W-4 Step 3: claim for dependents and other credits, dollars a year")
        .key("tab")  // the editor's own fields take the keys
        .clickItem(kField)
        .key("backspace");
    if (c.refused) {
        user.type(c.refused).clickItem(kNextPage).waitAlert().alertButton(1);
        user.expectItemText(kPage + 4, "Form W-4 Step 3: claim for dependents and other credits, dollars a year");
    }
    user.type(c.step3).key("tab").clickItem(kNextPage).expectItemText(kField, "0");
    if (*c.step4a) user.type(c.step4a);
    std::vector<std::string> drawnOnPage;
    user.then([&] {
        DialogPtr d = GetDialogFromWindow(user.frontWindow());
        GrafPtr port = GetDialogPort(d);
        platform::SetDrawOpLogging(port, true);
        platform::ClearDrawOps(port);
        DrawDialog(d);
        // Only the page's own texts are drawn over its area: no hidden
        // caption of the editor shows through beside the prompt.
        for (const platform::DrawOp& op : platform::DrawOps(port))
            if (op.op == "Text" && op.rect.top >= 192 && op.rect.bottom <= 296 && op.rect.left >= 12 &&
                op.rect.right <= 304)
                drawnOnPage.push_back(op.text);
        platform::SetDrawOpLogging(port, false);
    });
    user.screenshot(testsupport::ScreensFolder("items") + "/deduction-tax-text-page.png").clickItem(1);
    ASSERT_TRUE(Edit(kFederal));
    EXPECT_TRUE(user.finished());
    // The prompt, in the dialog's own small font, may take two lines.
    const std::string prompt = "Form W-4 Step 4(a): other income, dollars a year";
    std::string promptDrawn;
    for (const std::string& text : drawnOnPage)
        if (text != "Back" && text != "Next" && text.find_first_not_of("0123456789.,") != std::string::npos)
            promptDrawn += text;
    EXPECT_EQ(promptDrawn, prompt) << "only the prompt is drawn on the page";
    if (c.refused) {
        ASSERT_NE(user.lastAlert(), nullptr);
        EXPECT_EQ(user.lastAlert()->texts.front(),
                  "\"" + std::string(c.refused) +
                      "\" is not a number the tax can use.  Please type 0 or more, such as 2000 or 12.50.");
    }
    const std::optional<employeetest::Bytes> stored = ResBytes(kAnn, kTaxConfigResType, 128, emp_);
    ASSERT_TRUE(stored);
    const std::string text(stored->begin() + 1, stored->begin() + 1 + (*stored)[0]);
    EXPECT_NE(text.find(c.stored), std::string::npos) << text;

    // The next check: the employee as a pay run loads her.
    Load(kAnn, kAnn);
    double wages = 800.0;
    bool rerun = true;
    const double dollars = RIVODADISUPPORT_CALCULATEFROMRIVODADI(1, true, wages, 800.0, 0.0, Bit(dtFederal), 0, 0.0,
                                                                 RivodadiWithholdingPairs(0, 0, 0, 0, 0, 0), rerun);
    EXPECT_EQ(UTILITIES_ROUND(dollars * 100.0), c.federal);
    RBCloseRivodadi();
}

const TypedPageCase kTypedPages[] = {
    {"a claim above the tax", "2000", nullptr, "", "FDEP=2000;FOTH=0;", 0},
    // 18.0769 - 250.50 / 52 = 4.8173
    {"a smaller claim, typed with a comma and cents", "0,250.50", nullptr, "", "FDEP=250.5;", 1326},
    // 41,600 + 5,200 - 12,900 = 33,900: 1,460 / 52 = 28.08, less 500 / 52 = 9.62
    {"a claim and other income", "500", nullptr, "5200", "FDEP=500;FOTH=5200;", 1846},
    // 18.0769 - 9.6154
    {"a refused text, then a number", "500", "1,23", "", "FDEP=500;", 846},
};

INSTANTIATE_TEST_SUITE_P(Federal, TypedTaxPage, ::testing::ValuesIn(kTypedPages),
                         [](const ::testing::TestParamInfo<TypedPageCase>& p) {
                             return "Case" + std::to_string(p.index);
                         });

}  // namespace

namespace {

// The editor's labels are drawn again in the font they had when it opened
// after the Upper limit dialog closes: its exemption list's own Times is not
// left in the editor's window.
// Switching a new deduction to an advance and away again leaves the
// editor's own ground where the advance limit's field was, not a box of
// another grey.
TEST_F(DeductionEditorTest, AHiddenAdvanceLimitLeavesTheGroundBehind) {
    Load(kAnn, kAnn);
    RGBColor place{}, ground{};
    ScriptedUser::Get()
        .waitDialog(kDeductionDialog)
        .popup(10, 16)  // an advance: its limit shows
        .popup(10, 6)   // miscellaneous: it goes
        .waitDialog(kDeductionDialog)
        .screenshot(testsupport::ScreensFolder("items") + "/deduction-editor-advance-gone.png")
        .then([&] {
            GrafPtr port = reinterpret_cast<GrafPtr>(GetWindowPort(FrontWindow()));
            place = platform::PortPixel(port, 217, 263);   // inside the limit field's place, right of any text
            ground = platform::PortPixel(port, 300, 263);  // the same row beyond it
        })
        .clickItem(2);
    SmallInt index = -1;
    V11VARIABLEEDITORS_V11EDITDEDUCTIONCONTRIBUTION(index, true, nullptr, GLOBALVARIABLES_EDITVARIABLEFIRSTWITH);
    EXPECT_TRUE(ScriptedUser::Get().finished()) << ScriptedUser::Get().describeScreen();
    EXPECT_EQ(place.red, ground.red);
    EXPECT_EQ(place.green, ground.green);
    EXPECT_EQ(place.blue, ground.blue);
}

// The advance limit's field, shown when the type becomes an advance, is
// framed as the amount's field is.
TEST_F(DeductionEditorTest, AnAdvanceLimitShownIsFramedAsTheAmountIs) {
    Load(kAnn, kAnn);
    RGBColor limitEdge{}, amountEdge{}, ground{};
    ScriptedUser::Get()
        .waitDialog(kDeductionDialog)
        .popup(10, 16)  // an advance: its limit shows
        .waitDialog(kDeductionDialog)
        .then([&] {
            GrafPtr port = reinterpret_cast<GrafPtr>(GetWindowPort(FrontWindow()));
            limitEdge = platform::PortPixel(port, 123, 270);   // left of the limit field's place
            amountEdge = platform::PortPixel(port, 105, 112);  // left of the amount field's place
            ground = platform::PortPixel(port, 123, 257);      // above the limit field
        })
        .clickItem(2);
    SmallInt index = -1;
    V11VARIABLEEDITORS_V11EDITDEDUCTIONCONTRIBUTION(index, true, nullptr, GLOBALVARIABLES_EDITVARIABLEFIRSTWITH);
    EXPECT_TRUE(ScriptedUser::Get().finished()) << ScriptedUser::Get().describeScreen();
    const auto same = [](const RGBColor& a, const RGBColor& b) {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    };
    EXPECT_FALSE(same(amountEdge, ground)) << "the amount's field is framed";
    EXPECT_TRUE(same(limitEdge, amountEdge)) << "the advance limit's field is framed as the amount's";
}

TEST_F(DeductionEditorTest, ItsLabelsKeepTheirFontAfterTheUpperLimitDialog) {
    Load(kAnn, kAnn);
    std::map<std::string, std::pair<SmallInt, SmallInt>> opened, after;
    auto fonts = [](std::map<std::string, std::pair<SmallInt, SmallInt>>& into) {
        GrafPtr port = GetWindowPort(FrontWindow());
        for (const platform::DrawOp& op : platform::DrawOps(port))
            if (op.op == "Text" && op.text.size() > 2) into[op.text] = {op.fontNum, op.size};
        platform::ClearDrawOps(port);
    };
    const std::string screens = testsupport::ScreensFolder("items");
    ScriptedUser::Get()
        .waitDialog(kDeductionDialog)
        .then([&] { fonts(opened); })
        .clickItem(16)
        .waitDialog(kUpperLimitDialog)
        .clickItem(1)
        .waitDialog(kDeductionDialog)
        .screenshot(screens + "/deduction-editor-after-limit.png")
        .then([&] { fonts(after); })
        .clickItem(2);
    Edit(kPension);
    EXPECT_TRUE(ScriptedUser::Get().finished());
    int labels = 0;
    for (const auto& [text, font] : after) {
        const auto was = opened.find(text);
        if (was == opened.end()) continue;
        EXPECT_EQ(font, was->second) << text;
        ++labels;
    }
    EXPECT_GT(labels, 3) << "the labels drawn again";
}

}  // namespace
