// Questions about the loaded file: jurisdictions, locations, tax items, rates
// and a company's own rates, variable definitions.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/Memory.h"
#include "taxtables/engine/RivodadiEngine.h"
#include "tests/support/ScratchHome.h"
#include "tests/taxtables/TaxFileBuilder.h"

using taxtest::TaxFileBuilder;

namespace {

class EngineQueries : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        TaxFileBuilder b;
        b.location(128, "Federal", 1, 0, 2);
        b.location(129, "California", 5, 0, 7);
        b.location(130, "Orange County", 50, 5, 7);
        b.location(131, "Irvine", 500, 50, 7);
        b.location(132, "Testland", 70, 0, 9);
        b.location(133, "b", 71, 70, 9);
        b.location(134, "B", 72, 70, 9);
        b.location(135, "a", 73, 70, 9);
        b.location(136, "Old federal", 2, 0, 1);
        b.baseTax(128, 10, "Federal income tax withholding", 1, false, 0, 2, 0, 65535);
        b.baseTax(129, 11, "Social Security", 1, true, 0, 3, 3, 12, 1 << 5);
        b.baseTax(130, 20, "CA SDI", 5, true);
        b.baseTax(131, 21, "County tax", 50, true);
        b.baseTax(132, 22, "City credit", 500, false, 3, 0, 1);
        b.baseTax(133, 30, "Old federal tax", 2, false);
        b.baseTax(134, 31, "Lost tax", 999, false);
        b.simple(128, 11, 6.2, 6.2, 184500, 184500);
        b.simple(129, 20, 1.1, 0, 0, 0, 0, 0, 0);
        b.variable(128, 10, "FSFE", "Filing Status", "1", 2, "Single;FSW=1;\nMarried;FSW=2;\n;nothing\nplain");
        b.variable(129, 10, "ALW", "Allowances", "0");
        b.variable(130, 11, "X", "Other", "0");
        b.settings(2026, 1);
        spec_ = taxtest::Spec(taxtest::Folder("Tax Tables"), "Zeruvu Rivodadi.tax");
        b.write(spec_);
        ASSERT_EQ(RBInitRivodadi(nullptr, &spec_), noErr);
    }
    FSSpec spec_{};
};

std::vector<std::string> Names(RBLocaleHndl list) {
    std::vector<std::string> names;
    for (RBLocaleHndl n = list; n; n = (**n).next) names.push_back((**n).name);
    return names;
}

std::vector<LongInt> Ids(RBTaxItemHndl list) {
    std::vector<LongInt> ids;
    for (RBTaxItemHndl n = list; n; n = (**n).next) ids.push_back((**n).taxItemID);
    return ids;
}

TEST_F(EngineQueries, Jurisdictions) {
    EXPECT_EQ(RBReturnStateID("CA"), 7);
    EXPECT_EQ(RBReturnStateID("California"), 5);
    EXPECT_EQ(RBReturnStateID("ca"), -1);
    EXPECT_EQ(RBReturnStateID("C"), -1);
    EXPECT_EQ(RBReturnStateID("FE"), 2);
    EXPECT_EQ(RBReturnStateID("Federal"), 0);
    EXPECT_EQ(RBReturnStateID("DC"), 11);
    EXPECT_EQ(RBReturnStateID("Puerto Rico"), 40);
    char abbr[3] = {'x', 'x', 'x'};
    RBReturnStateAbbr(53, abbr);
    EXPECT_EQ(abbr[0], 0);
    EXPECT_EQ(abbr[1], 0);
    RBReturnStateAbbr(-1, abbr);
    EXPECT_EQ(abbr[0], 0);
    RBReturnStateAbbr(52, abbr);
    EXPECT_STREQ(abbr, "WY");
}

TEST_F(EngineQueries, LocationsOfTaxItems) {
    EXPECT_EQ(RBReturnLocationFromStateID(7), 5);
    EXPECT_EQ(RBReturnLocationFromStateID(2), 1);
    EXPECT_EQ(RBReturnLocationFromStateID(40), 0);
    EXPECT_EQ(RBReturnLocationFromRBItem(22), 500);
    EXPECT_EQ(RBReturnLocationFromRBItem(99), -1);
    EXPECT_EQ(RBReturnParentLocationFromRBItem(22), 50);
    EXPECT_EQ(RBReturnParentLocationFromRBItem(10), -1024);
    EXPECT_EQ(RBReturnParentLocationFromRBItem(31), -1);
    EXPECT_EQ(RBReturnStateIDFromRBItem(10), 0);  // code 2
    EXPECT_EQ(RBReturnStateIDFromRBItem(30), 0);  // code 1
    EXPECT_EQ(RBReturnStateIDFromRBItem(22), 5);
    EXPECT_EQ(RBReturnStateIDFromRBItem(31), -1);
    EXPECT_EQ(RBReturnStateIDFromRBItem(99), -1);
}

TEST_F(EngineQueries, LocationTree) {
    RBLocaleHndl list = nullptr;
    ASSERT_TRUE(RBReturnSubLocations(1024 + 70, &list));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"B", "a", "b"}));
    EXPECT_EQ((**list).parentKey, 1024 + 70);
    RBClearLocationList(&list);
    EXPECT_EQ(list, nullptr);
    EXPECT_FALSE(RBReturnSubLocations(1024 + 999, &list));
    EXPECT_EQ(list, nullptr);
    ASSERT_TRUE(RBReturnParentLocations(500, &list));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Orange County", "California"}));
    RBClearLocationList(&list);
    RBReturnAllLocations(&list);
    EXPECT_EQ(Names(list).size(), 9u);
    RBClearLocationList(&list);
    EXPECT_TRUE(RBLocationHasSublocations(1024 + 5));
    EXPECT_FALSE(RBLocationHasSublocations(1024 + 500));
    EXPECT_EQ(RBReturnRootID(), 1);
    RBLongString name;
    RBReturnLocationName(5, name);
    EXPECT_STREQ(name, "California");
    RBReturnLocationName(4, name);
    EXPECT_STREQ(name, "");
    EXPECT_TRUE(RBLocationHasItems(5));
    EXPECT_FALSE(RBLocationHasItems(70));
}

TEST_F(EngineQueries, TaxItemsOfALocationAndItsParents) {
    RBTaxItemHndl list = nullptr;
    ASSERT_TRUE(RBLocationReturnTaxItems(500, true, &list));
    EXPECT_EQ(Ids(list), (std::vector<LongInt>{22, 21, 20}));
    const RBTaxItem& city = **list;
    EXPECT_STREQ(city.name, "City credit");
    EXPECT_STREQ(city.displayName, "City credit (display)");
    EXPECT_TRUE(city.hasIncome);
    EXPECT_EQ(city.incomeType, 1);
    EXPECT_FALSE(city.hasDeduction);  // side value 0
    EXPECT_EQ(city.deductionType, -1);
    EXPECT_FALSE(city.hasEmployer);  // side value 1
    EXPECT_EQ(city.employerType, -1);
    RBLocationAppendTaxItems(1, &list);
    EXPECT_EQ(Ids(list), (std::vector<LongInt>{22, 21, 20, 10, 11}));
    RBClearTaxList(&list);
    EXPECT_EQ(list, nullptr);
    ASSERT_TRUE(RBLocationReturnTaxItems(500, false, &list));
    EXPECT_EQ(Ids(list), (std::vector<LongInt>{22}));
    RBClearTaxList(&list);
    EXPECT_FALSE(RBLocationReturnTaxItems(70, true, &list));
}

TEST_F(EngineQueries, OneTaxItem) {
    EXPECT_TRUE(RBTaxItemIsSupported(11));
    EXPECT_FALSE(RBTaxItemIsSupported(12));
    EXPECT_TRUE(RBTaxItemIsDeduction(11));
    EXPECT_TRUE(RBTaxItemIsEmployer(11));
    EXPECT_FALSE(RBTaxItemIsIncome(11));
    EXPECT_TRUE(RBTaxItemIsIncome(22));
    EXPECT_FALSE(RBTaxItemIsEmployer(22));
    EXPECT_FALSE(RBTaxItemIsDeduction(99));
    RBShortString name = "untouched";
    EXPECT_FALSE(RBTaxItemReturnName(99, name));
    EXPECT_STREQ(name, "untouched");
    EXPECT_TRUE(RBTaxItemReturnName(11, name));
    EXPECT_STREQ(name, "Social Security (display)");
    EXPECT_TRUE(RBTaxItemReturnName(10, name));
    EXPECT_EQ(std::strlen(name), 31u);  // cut to the short string
    EXPECT_EQ(RBReturnTaxItemPIMID(10), -1);  // 65535
    EXPECT_EQ(RBReturnTaxItemPIMID(11), 12);
    EXPECT_EQ(RBReturnTaxItemPIMID(99), 0);
    RBTaxItemHndl item = RBReturnTaxItem(11);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE((**item).flag5);
    EXPECT_EQ((**item).deductionType, 1);
    EXPECT_EQ((**item).formsItemID, 12);
    RBClearTaxList(&item);
    EXPECT_EQ(RBReturnTaxItem(99), nullptr);
}

TEST_F(EngineQueries, RatesAndLimits) {
    EXPECT_DOUBLE_EQ(RBReturnTaxItemRate(11, true), 6.2);
    EXPECT_DOUBLE_EQ(RBReturnTaxItemLimit(11, false), 184500);
    EXPECT_DOUBLE_EQ(RBReturnTaxItemRate(10, true), 0.0);
    EXPECT_DOUBLE_EQ(RBReturnTaxItemLimit(10, true), 0.0);
    double rate = -1, limit = -1;
    EXPECT_FALSE(RBTaxReturnRateAndLimit(10, true, &rate, &limit));
    EXPECT_EQ(rate, -1);
    EXPECT_EQ(limit, -1);
    EXPECT_TRUE(RBTaxReturnRateAndLimit(20, true, &rate, &limit));
    EXPECT_DOUBLE_EQ(rate, 1.1);
    EXPECT_DOUBLE_EQ(limit, 0);
    EXPECT_TRUE(RBTaxItemCanBeChanged(11));
    EXPECT_FALSE(RBTaxItemCanBeChanged(20));  // its method lacks bit 10
    EXPECT_FALSE(RBTaxItemCanBeChanged(10));  // complex
    EXPECT_FALSE(RBChangeTaxItemRate(20, 2.0, true));
    EXPECT_DOUBLE_EQ(RBReturnTaxItemRate(20, true), 1.1);
    EXPECT_FALSE(RBChangeTaxItemRate(10, 2.0, true));
    EXPECT_TRUE(taxtest::ResourceIDs(spec_, kRBUserOverrideType).empty());
}

TEST_F(EngineQueries, ChangingARateGivesTheCompanyItsOwnOverrideAndLeavesOtherCompaniesAlone) {
    RBRegisterEIN("11-1111111");
    ASSERT_TRUE(RBChangeTaxItemRate(11, 7.0, true));
    EXPECT_DOUBLE_EQ(RBReturnTaxItemRate(11, true), 7.0);
    EXPECT_DOUBLE_EQ(RBReturnTaxItemRate(11, false), 6.2);
    // Another company still has the file's method, which never changed.
    RBRegisterEIN("22-2222222");
    EXPECT_DOUBLE_EQ(RBReturnTaxItemRate(11, true), 6.2);
    EXPECT_DOUBLE_EQ((**reinterpret_cast<RBSimpleMethodNode**>(RBFirstSimpleMethod())).rec.rateEmpE, 6.2);
    // The first company's second change updates its override, in memory and in the file.
    RBRegisterEIN("11-1111111");
    ASSERT_TRUE(RBChangeTaxItemRate(11, 5.5, false));
    EXPECT_DOUBLE_EQ(RBReturnTaxItemRate(11, true), 7.0);
    EXPECT_DOUBLE_EQ(RBReturnTaxItemRate(11, false), 5.5);
    EXPECT_EQ(taxtest::ResourceIDs(spec_, kRBUserOverrideType), (std::vector<ResID>{128}));
    // The second company's change is an override of its own.
    RBRegisterEIN("22-2222222");
    ASSERT_TRUE(RBChangeTaxItemRate(11, 4.0, true));
    EXPECT_EQ(taxtest::ResourceIDs(spec_, kRBUserOverrideType), (std::vector<ResID>{128, 129}));
    // After loading again every company sees its own rates.
    ASSERT_EQ(RBInitRivodadi(nullptr, &spec_), noErr);
    const struct {
        const char* ein;
        double employee, employer;
    } expected[] = {{"11-1111111", 7.0, 5.5}, {"22-2222222", 4.0, 6.2}, {"33-3333333", 6.2, 6.2}};
    for (const auto& e : expected) {
        RBRegisterEIN(e.ein);
        EXPECT_DOUBLE_EQ(RBReturnTaxItemRate(11, true), e.employee) << e.ein;
        EXPECT_DOUBLE_EQ(RBReturnTaxItemRate(11, false), e.employer) << e.ein;
        EXPECT_DOUBLE_EQ(RBReturnTaxItemLimit(11, true), 184500) << e.ein;
    }
}

TEST_F(EngineQueries, ARateThatCannotBeSavedChangesNothing) {
    RBRegisterEIN("11-1111111");
    FSpDelete(&spec_);
    EXPECT_FALSE(RBChangeTaxItemRate(11, 7.0, true));
    EXPECT_DOUBLE_EQ(RBReturnTaxItemRate(11, true), 6.2);
}

TEST_F(EngineQueries, VariableDefinitionsWithTheirOptions) {
    RBVarDefHndl list = nullptr;
    ASSERT_TRUE(RBGetVariableDefinitions(10, &list));
    const RBVarDef& fs = **list;
    EXPECT_STREQ(fs.title, "Filing Status");
    EXPECT_STREQ(fs.text2, "Prompt of Filing Status");
    EXPECT_STREQ(fs.defaultValue, "1");
    EXPECT_STREQ(fs.name, "FSFE");
    EXPECT_EQ(fs.entryKind, 2);
    EXPECT_EQ(fs.value, 7);
    EXPECT_EQ(fs.variableID, 128);
    EXPECT_EQ(fs.reserved, nullptr);
    std::vector<std::pair<std::string, std::string>> options;
    for (RBVarOptionHndl o = fs.options; o; o = (**o).next)
        options.emplace_back((**o).title, (**o).value ? (**o).value : "<nil>");
    EXPECT_EQ(options, (std::vector<std::pair<std::string, std::string>>{
                           {"Single", "FSW=1;"}, {"Married", "FSW=2;"}, {"", "<nil>"}, {"plain", "<nil>"}}));
    ASSERT_NE(fs.next, nullptr);
    EXPECT_STREQ((**fs.next).name, "ALW");
    EXPECT_EQ((**fs.next).options, nullptr);
    EXPECT_EQ((**fs.next).next, nullptr);
    RBClearVarDefList(&list);
    EXPECT_EQ(list, nullptr);
    EXPECT_FALSE(RBGetVariableDefinitions(22, &list));
    EXPECT_EQ(list, nullptr);
}

// Parent fields and jurisdiction codes of a damaged file at the bottom of
// the 32-bit range: a parent field below 1024 + the smallest LongInt names
// no location, and a code below the smallest LongInt + 2 no jurisdiction.
class EngineQueriesAtTheLimits : public ScratchHome {};

TEST_F(EngineQueriesAtTheLimits, ParentFieldsAndCodesNearTheSmallestLongInt) {
    constexpr LongInt kMin = std::numeric_limits<LongInt>::min();
    TaxFileBuilder b;
    auto location = [&](ResID id, const char* name, LongInt locationID, LongInt parentField, LongInt code) {
        RBLocationRec r{};
        r.name = Str255(name);
        r.locationID = locationID;
        r.parent = parentField;
        r.jurisdiction = code;
        b.addRecord(kRBLocationType, id, r);
    };
    location(128, "Lowest", kMin, 0, 2);
    location(129, "Below", 10, kMin, kMin);              // its parent's id would be kMin - 1024
    location(130, "Just below", 11, kMin + 1023, kMin + 1);  // kMin - 1
    location(131, "Under lowest", 12, kMin + 1024, kMin + 2);  // parent id kMin
    b.baseTax(128, 1, "Below tax", 10, true);
    b.baseTax(129, 2, "Just below tax", 11, true);
    b.baseTax(130, 3, "Under lowest tax", 12, true);
    b.baseTax(131, 4, "Lowest tax", kMin, true);
    FSSpec spec = taxtest::Spec(taxtest::Folder("Tax Tables"), "Zeruvu Rivodadi.tax");
    b.write(spec);
    ASSERT_EQ(RBInitRivodadi(nullptr, &spec), noErr);

    const struct {
        LongInt taxItem, location;
        LongInt parent;                    // RBReturnParentLocationFromRBItem
        LongInt state;                     // RBReturnStateIDFromRBItem
        std::vector<LongInt> withParents;  // RBLocationReturnTaxItems(location, true)
        std::vector<std::string> ancestors;
    } cases[] = {
        {1, 10, -1, -1, {1}, {}},
        {2, 11, -1, -1, {2}, {}},
        {3, 12, kMin, kMin, {3, 4}, {"Lowest"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.taxItem);
        EXPECT_EQ(RBReturnParentLocationFromRBItem(c.taxItem), c.parent);
        EXPECT_EQ(RBReturnStateIDFromRBItem(c.taxItem), c.state);
        RBTaxItemHndl items = nullptr;
        RBLocationReturnTaxItems(c.location, true, &items);
        EXPECT_EQ(Ids(items), c.withParents);
        RBClearTaxList(&items);
        RBLocaleHndl ancestors = nullptr;
        EXPECT_EQ(RBReturnParentLocations(c.location, &ancestors), !c.ancestors.empty());
        EXPECT_EQ(Names(ancestors), c.ancestors);
        RBClearLocationList(&ancestors);
    }
}

TEST_F(EngineQueries, ReturnedListsOutliveTheEngine) {
    RBTaxItemHndl items = nullptr;
    RBLocationReturnTaxItems(1, false, &items);
    RBCloseRivodadi();
    EXPECT_FALSE(RBTaxItemIsSupported(10));
    EXPECT_EQ(Ids(items), (std::vector<LongInt>{10, 11}));
    EXPECT_STREQ((**items).name, "Federal income tax withholding");
    RBClearTaxList(&items);
}

}  // namespace
