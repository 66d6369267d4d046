// W-2 links: the 'W2mh' records in both byte orders and dialog 15700 driven
// by the scripted user.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/InitUtils.h"
#include "items/V11VEAssistant.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/Screens.h"
#include "tests/yearend/YearEndFixture.h"
#include "ui/CustomLists.h"
#include "yearend/FormsLauncher.h"
#include "yearend/W2Links.h"

namespace {

constexpr SmallInt kBox12D = 3304;  // the fourth row of the code table
constexpr SmallInt kBox12DChoice = 4;
constexpr SmallInt kBox14Choice = 26;  // kW2RepeatableCode

std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int x : b) s += char(x);
    return s;
}

class W2Links : public payruntest::SampleCompany {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        RFUNIVERSALEXPORTER_GETW2PIMCODES(nullptr);
        ASSERT_GE(RFUNIVERSALEXPORTER_G_OUFW2PIMCODES.size(), std::size_t(kBox14Choice));
        ASSERT_EQ(RFUNIVERSALEXPORTER_G_OUFW2PIMCODES[kBox12DChoice - 1].code, kBox12D);
        ASSERT_EQ(RFUNIVERSALEXPORTER_G_OUFW2PIMCODES[kBox14Choice - 1].code, kW2RepeatableCode);
        medicare = yearendtest::DeductionIndex("Medicare");
        federal = yearendtest::DeductionIndex("Federal Income Tax");
        ASSERT_GE(medicare, 0);
        ASSERT_GE(federal, 0);
    }
    void TearDown() override {
        user.clear();
        SampleCompany::TearDown();
    }
    SmallInt medicare = -1, federal = -1;

    template <class Fn>
    static void withCompanyFork(Fn fn) {
        const SmallInt previous = CurResFile();
        const SmallInt ref =
            HOpenResFile(0, GLOBALVARIABLES_ALTVREFS[0], Str255(TheDefaults().fileNames[kFileCompany]), fsRdWrPerm);
        ASSERT_GT(ref, 0);
        UseResFile(ref);
        fn();
        CloseResFile(ref);
        UseResFile(previous);
    }
    // The stored 'W2mh' records, in id order.
    static std::vector<std::string> stored() {
        std::vector<std::string> out;
        withCompanyFork([&] {
            const SmallInt count = Count1Resources(kW2LinkType);
            for (SmallInt id = kFirstW2LinkID; id < kFirstW2LinkID + count; ++id)
                if (Handle h = Get1Resource(kW2LinkType, id)) {
                    out.emplace_back(*h, std::size_t(GetHandleSize(h)));
                    ReleaseResource(h);
                }
        });
        return out;
    }
    static void store(const std::vector<std::string>& records) {
        withCompanyFork([&] {
            for (std::size_t i = 0; i < records.size(); ++i) {
                Handle h = NewHandle(Size(records[i].size()));
                std::memcpy(*h, records[i].data(), records[i].size());
                AddResource(h, kW2LinkType, ResID(kFirstW2LinkID + i), Str255());
                WriteResource(h);
                ReleaseResource(h);
            }
        });
    }
    // Popup choices of the item popups: the item's index + 3.
    static SmallInt Choice(SmallInt index) { return SmallInt(index + 3); }
    // The point of a row of the link list, inside the list item.
    static Point Row(SmallInt row) { return Point{SmallInt(8 + 16 * row), 40}; }
};

TEST(W2LinkRecords, EitherByteOrderIsRead) {
    const struct {
        std::string bytes;
        bool ok;
        SmallInt code, kind, index;
    } cases[] = {
        {Bytes({0x0C, 0xE8, 0, 2, 0, 5, 0, 0, 0, 0}), true, 3304, 2, 5},              // big-endian
        {Bytes({0xE8, 0x0C, 2, 0, 5, 0, 0x12, 0x34, 0x56, 0x78}), true, 3304, 2, 5},  // host order of old files
        {Bytes({0x0C, 0xFE, 0, 3, 1, 0, 0, 0, 0, 0}), true, 3326, 3, 256},            // big-endian, a large index
        {Bytes({0x0C, 0xE8, 0, 9, 0, 5, 0, 0, 0, 0}), false, 0, 0, 0},                // a kind neither way
    };
    for (const auto& c : cases) {
        OUFW2MatchingRec link;
        EXPECT_EQ(yearend::DecodeW2Link(reinterpret_cast<const unsigned char*>(c.bytes.data()), link), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(link.code, c.code);
        EXPECT_EQ(link.kind, c.kind);
        EXPECT_EQ(link.index, c.index);
    }
}

TEST_F(W2Links, SavedBigEndianAndOldHostOrderRecordsLoad) {
    store({Bytes({0xE8, 0x0C, 2, 0, char(medicare), 0, 0, 0, 0, 0}),  // an old file's record
           Bytes({0x0C, 0xFE, 0, 1, 0, 0, 0, 0, 0, 0}),               // big-endian
           Bytes({0x27, 0x0F, 0, 2, 0, 1, 0, 0, 0, 0})});             // code 9999: not in the table
    std::vector<OUFW2MatchingRec> links;
    ASSERT_TRUE(yearend::LoadW2Links(links));
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].code, kBox12D);
    EXPECT_EQ(links[0].index, medicare);
    EXPECT_EQ(links[1].code, kW2RepeatableCode);
    EXPECT_EQ(links[1].kind, kItemIncome);

    ASSERT_TRUE(yearend::SaveW2Links(links));
    EXPECT_EQ(stored(), (std::vector<std::string>{Bytes({0x0C, 0xE8, 0, 2, 0, char(medicare), 0, 0, 0, 0}),
                                                  Bytes({0x0C, 0xFE, 0, 1, 0, 0, 0, 0, 0, 0})}));
}

TEST_F(W2Links, DialogAddsRemovesAndSavesOnOK) {
    const std::string png = testsupport::ScreensFolder("yearend") + "/w2-links.png";
    user.expectDialog(kW2LinkDialogID)
        .popup(w2lCodePopup, kBox12DChoice)
        .popup(w2lDeductionPopup, Choice(medicare))
        .clickItem(w2lAdd)
        // Code 3326 twice: both links are taken; 3304 a second time is not offered.
        .popup(w2lCodePopup, kBox14Choice)
        .popup(w2lEmployerPopup, 3)
        .popup(w2lDeductionPopup, Choice(federal))  // resets the employer popup
        .expectItemValue(w2lEmployerPopup, 1)
        .clickItem(w2lAdd)
        .popup(w2lCodePopup, kBox14Choice)
        .popup(w2lEmployerPopup, 3)
        .clickItem(w2lAdd)
        .then([] {
            MenuRef codes = GetMenuHandle(kW2CodeMenuID);
            ASSERT_NE(codes, nullptr);
            EXPECT_FALSE(IsMenuItemEnabled(codes, kBox12DChoice));
            EXPECT_TRUE(IsMenuItemEnabled(codes, kBox14Choice));
        })
        .clickItemAt(w2lList, Row(0))
        .clickItem(w2lRemove)
        .then([] { EXPECT_TRUE(IsMenuItemEnabled(GetMenuHandle(kW2CodeMenuID), kBox12DChoice)); })
        .clickItem(w2lControlNumber)
        .type("A-17")
        .screenshot(png)
        .clickItem(w2lOK);
    EXPECT_TRUE(RFUNIVERSALEXPORTER_GETW2LINKINGINFO());
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(RFINDER_G_OUFW2CONTROLNUM.bytes(), "A-17");
    const std::vector<OUFW2MatchingRec>& links = RFUNIVERSALEXPORTER_G_OUFW2MATCHES;
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].code, kW2RepeatableCode);
    EXPECT_EQ(links[0].kind, kItemDeduction);
    EXPECT_EQ(links[0].index, federal);
    EXPECT_EQ(links[1].kind, kItemEmployer);
    EXPECT_EQ(links[1].index, 0);
    EXPECT_EQ(stored().size(), 2u);
}

TEST_F(W2Links, ALinkToAMissingItemKeepsItsRow) {
    store({Bytes({0x0C, 0xE8, 0, 2, 0, 99, 0, 0, 0, 0}), Bytes({0x0C, 0xFE, 0, 2, 0, char(federal), 0, 0, 0, 0})});
    user.expectDialog(kW2LinkDialogID)
        .then([] {
            ListHandle list = CUSTOMLISTS_LISTOFITEM(GetDialogFromWindow(FrontWindow()), w2lList);
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(LRowCount(list), 2);
            char text[256] = {};
            SmallInt length = sizeof text - 1;
            LGetCell(text, &length, Cell{0, 0}, list);
            EXPECT_EQ(std::string(text, std::size_t(length)).find("(missing item 100)"), 0u);
        })
        .clickItemAt(w2lList, Row(0))
        .clickItem(w2lRemove)
        .clickItem(w2lOK);
    EXPECT_TRUE(RFUNIVERSALEXPORTER_GETW2LINKINGINFO());
    EXPECT_TRUE(user.finished());
    ASSERT_EQ(RFUNIVERSALEXPORTER_G_OUFW2MATCHES.size(), 1u);
    EXPECT_EQ(RFUNIVERSALEXPORTER_G_OUFW2MATCHES[0].index, federal);  // the row and its link went together
}

TEST_F(W2Links, CancelDiscardsTheEdits) {
    store({Bytes({0x0C, 0xE8, 0, 2, 0, char(medicare), 0, 0, 0, 0})});
    const std::vector<std::string> before = stored();
    user.expectDialog(kW2LinkDialogID)
        .clickItemAt(w2lList, Row(0))
        .clickItem(w2lRemove)
        .popup(w2lCodePopup, kBox14Choice)
        .popup(w2lDeductionPopup, Choice(federal))
        .clickItem(w2lAdd)
        .clickItem(w2lControlNumber)
        .type("99")
        .clickItem(w2lCancel);
    EXPECT_FALSE(RFUNIVERSALEXPORTER_GETW2LINKINGINFO());
    EXPECT_TRUE(user.finished());
    ASSERT_EQ(RFUNIVERSALEXPORTER_G_OUFW2MATCHES.size(), 1u);
    EXPECT_EQ(RFUNIVERSALEXPORTER_G_OUFW2MATCHES[0].code, kBox12D);
    EXPECT_EQ(RFUNIVERSALEXPORTER_G_OUFW2MATCHES[0].index, medicare);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(RFINDER_G_OUFW2CONTROLNUM.bytes(), "99");  // kept on Cancel too
}

}  // namespace
