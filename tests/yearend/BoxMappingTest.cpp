// The W-2 box mapping in the company file, its dialog driven by the scripted
// user, and the form defaults in "Pay Defaults".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "app/InitUtils.h"
#include "app/NewPrefsStorage.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"
#include "ui/Utilities.h"
#include "yearend/BoxMapping.h"

namespace {

using namespace yearend;

constexpr SmallInt kScrollBarControl = 22;  // made after the dialog's 21 controls
constexpr LongInt kNone = kFedFormNone;

// The popup choice of the deduction titled title (0 when none).
SmallInt ChoiceOf(const std::string& title) {
    const SmallInt count = CountItemRecords(kItemDeduction);
    for (SmallInt i = 0; i < count; ++i) {
        IncWithRec rec{};
        if (ReadItemRecord(kItemDeduction, i, rec) == noErr && rec.title.utf8() == title) return SmallInt(i + 3);
    }
    return 0;
}

uint16_t BigEndian16(const std::string& b, std::size_t at) { return uint16_t(uint8_t(b[at]) << 8 | uint8_t(b[at + 1])); }

class BoxMapping : public payruntest::SampleCompany {
protected:
    void TearDown() override {
        user.clear();
        SampleCompany::TearDown();
    }
    static Str255 companyFile() { return Str255(TheDefaults().fileNames[kFileCompany]); }
    // Runs fn with the company file's resource fork open and current.
    template <class Fn>
    static void withCompanyFork(Fn fn) {
        const SmallInt previous = CurResFile();
        const SmallInt ref = HOpenResFile(0, GLOBALVARIABLES_ALTVREFS[0], companyFile(), fsRdWrPerm);
        ASSERT_GT(ref, 0);
        UseResFile(ref);
        fn();
        CloseResFile(ref);
        UseResFile(previous);
    }
    // The stored bytes of 'W2mt' 129 (empty when there is none).
    static std::string storedMapping() {
        std::string bytes;
        withCompanyFork([&] {
            if (Handle h = Get1Resource(kW2MatchType, kW2MatchID)) {
                bytes.assign(*h, std::size_t(GetHandleSize(h)));
                ReleaseResource(h);
            }
        });
        return bytes;
    }
    // Stores the first `size` bytes of match as 'W2mt' 129.
    static void storeMapping(const W2MatchRec& match, Size size) {
        withCompanyFork([&] {
            if (Handle old = Get1Resource(kW2MatchType, kW2MatchID)) RemoveResource(old);
            Handle h = NewHandle(size);
            std::memcpy(*h, &match, std::size_t(size));
            AddResource(h, kW2MatchType, kW2MatchID, Str255());
            PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255("W2MatchHndl"));
            WriteResource(h);
            ReleaseResource(h);
        });
    }
    // The employer state ID number of the state (added to the company when missing).
    static std::string stateID(const char* state, const char* id) {
        Str255 second;
        if (const Str255 have = UTILITIES_RETURNSTATEID(Str255(state), second); !have.empty()) return have.utf8();
        withCompanyFork([&] {
            ResID free = 128;
            while (Handle h = Get1Resource(FourCC("17ID"), free)) {
                ReleaseResource(h);
                ++free;
            }
            // The record: state string[3], ID string[32] and a pad, second ID string[32] and a pad.
            std::string bytes(4 + 34 + 34, '\0');
            bytes[0] = char(std::strlen(state));
            std::memcpy(&bytes[1], state, std::strlen(state));
            bytes[4] = char(std::strlen(id));
            std::memcpy(&bytes[5], id, std::strlen(id));
            Handle h = NewHandle(Size(bytes.size()));
            std::memcpy(*h, bytes.data(), bytes.size());
            AddResource(h, FourCC("17ID"), free, Str255());
            WriteResource(h);
            ReleaseResource(h);
        });
        return UTILITIES_RETURNSTATEID(Str255(state), second).utf8();
    }
};

TEST_F(BoxMapping, ACompanyWithoutAMappingGetsTheDefaultEvenOnCancel) {
    ASSERT_EQ(storedMapping(), "");
    user.expectDialog(3505);
    for (DialogItemIndex item = 33; item <= 50; ++item) user.expectItemValue(item, 1);
    for (DialogItemIndex item = 51; item <= 57; ++item) user.expectItemText(item, "");
    user.expectItemText(58, "0").expectItemText(31, "").clickItem(2);
    EXPECT_FALSE(W2REPORTUTILS_SELECTVARIABLES(false));
    EXPECT_TRUE(user.finished());

    const std::string stored = storedMapping();
    ASSERT_GE(stored.size(), std::size_t(kW2MatchOldBytes));
    EXPECT_EQ(stored.size(), std::size_t(kW2MatchBytes));
    const W2MatchRec def = DefaultW2Match();
    W2MatchRec loaded{};
    ASSERT_TRUE(LoadW2Match());
    loaded = W2REPORTUTILS_THEW2MATCH;
    EXPECT_EQ(std::memcmp(&loaded, &def, sizeof def), 0);
    EXPECT_EQ(BigEndian16(stored, 4), 1);     // federal: none
    EXPECT_EQ(BigEndian16(stored, 246), 1);   // local row 10: none
}

// Choices, codes and the control number typed in the dialog reach the
// company file: box 12a at both of its places, whole two-letter codes.
TEST_F(BoxMapping, OKStoresTheChoicesAndWholeCodes) {
    const SmallInt federal = ChoiceOf("Federal Income Tax");
    const SmallInt medicare = ChoiceOf("Medicare");
    ASSERT_GE(federal, 3);
    ASSERT_GE(medicare, 3);
    user.type("1001")
        .popup(33, federal)
        .popup(40, medicare)
        .then([&] {
            // The menus carry no mark of their own: the pop-up marks its
            // current item with a check mark while open, as every other
            // pop-up of the program does (a mark of the program's would be
            // kept there instead, and stay on an item no longer chosen).
            DialogPtr d = GetDialogFromWindow(FrontWindow());
            for (DialogItemIndex item : {33, 40}) {
                ControlHandle c = nullptr;
                ASSERT_EQ(GetDialogItemAsControl(d, item, &c), noErr);
                MenuRef menu = GetControlPopupMenuHandle(c);
                ASSERT_NE(menu, nullptr);
                for (SmallInt i = 1; i <= CountMenuItems(menu); ++i) {
                    SmallInt mark = -1;
                    GetItemMark(menu, i, &mark);
                    EXPECT_EQ(mark, noMark) << item << " item " << i;
                }
            }
        })
        .clickItem(51).type("DD")
        .clickItem(52).type("E")
        .clickItem(55).type("XY")
        .screenshot(testsupport::ScreensFolder("yearend") + "/w2-box-mapping.png")
        .clickItem(1);
    EXPECT_TRUE(W2REPORTUTILS_SELECTVARIABLES(false));
    EXPECT_TRUE(user.finished());

    const std::string stored = storedMapping();
    ASSERT_EQ(stored.size(), std::size_t(kW2MatchBytes));
    EXPECT_EQ(BigEndian16(stored, 0) << 16 | BigEndian16(stored, 2), 1001u);
    EXPECT_EQ(BigEndian16(stored, 4), federal);
    EXPECT_EQ(BigEndian16(stored, 18), medicare);  // box 12a
    EXPECT_EQ(BigEndian16(stored, 20), medicare);  // and the first box-12 slot
    EXPECT_EQ(stored.substr(28, 2), std::string("\x01" "D", 2));   // the older one-letter field
    EXPECT_EQ(stored.substr(248, 3), std::string("\x02" "DD", 3)); // the whole code

    W2REPORTUTILS_THEW2MATCH = W2MatchRec{};
    ASSERT_TRUE(LoadW2Match());
    EXPECT_EQ(Packed(W2REPORTUTILS_THEW2MATCH.nextControl), 1001);
    const struct {
        std::string (*code)(int);
        int slot;
        const char* expected;
    } codes[] = {{&Box12Code, 1, "DD"}, {&Box12Code, 2, "E"}, {&Box12Code, 3, ""}, {&Box14Code, 1, "XY"},
                 {&Box14Code, 2, ""},   {&Box12Code, 5, ""},  {&Box14Code, 0, ""}};
    for (const auto& c : codes) EXPECT_EQ(c.code(c.slot), c.expected) << c.slot;
}

// Ten state and local rows through two visible rows: each row keeps its
// choice over any number of scroll steps, and a state's employer ID follows
// the state tax chosen.
TEST_F(BoxMapping, ScrollingKeepsEveryRowsChoice) {
    const SmallInt illinois = ChoiceOf("Illinois Income Tax");
    const SmallInt federal = ChoiceOf("Federal Income Tax");
    const SmallInt medicare = ChoiceOf("Medicare");
    ASSERT_GE(illinois, 3);
    const std::string id = stateID("IL", "IL-777");
    ASSERT_EQ(id, "IL-777");
    user.popup(47, illinois).popup(48, medicare).expectItemText(31, id).expectItemText(60, "Row 1:");
    for (int k = 0; k < 10; ++k) user.clickControl(kScrollBarControl, kControlDownButtonPart);
    user.expectItemText(60, "Row 9:").expectItemText(61, "Row 10:").expectItemValue(47, 1).expectItemValue(50, 1);
    user.popup(49, federal).expectItemText(32, "");  // "Federal…" names no state of the company
    user.popup(50, medicare);
    for (int k = 0; k < 8; ++k) user.clickControl(kScrollBarControl, kControlUpButtonPart);
    user.expectItemText(60, "Row 1:").expectItemValue(47, illinois).expectItemValue(48, medicare);
    user.expectItemText(31, id).expectItemValue(49, 1);
    user.screenshot(testsupport::ScreensFolder("yearend") + "/w2-box-mapping-rows.png");
    user.clickControl(kScrollBarControl, kControlPageDownPart).expectItemText(60, "Row 2:");
    user.expectItemValue(47, 1).clickItem(1);
    EXPECT_TRUE(W2REPORTUTILS_SELECTVARIABLES(false));
    EXPECT_TRUE(user.finished());

    ASSERT_TRUE(LoadW2Match());
    const W2MatchRec m = W2REPORTUTILS_THEW2MATCH;
    for (int row = 0; row < 10; ++row) {
        SCOPED_TRACE(row + 1);
        EXPECT_EQ(Packed(m.stateTax[row]), row == 0 ? illinois : row == 9 ? federal : 1);
        EXPECT_EQ(Packed(m.localTax[row]), row == 0 || row == 9 ? medicare : 1);
        EXPECT_EQ(Str255(m.stateIDs[row]).utf8(), row == 0 ? id : "");
    }
}

// The next control number as typed: empty is no numbering, a whole number
// of up to eight digits is stored; every other text is named, selected again,
// and Cancel then leaves what was stored.
TEST_F(BoxMapping, TheControlNumberIsReadStrictly) {
    const char* const kMessage = "The W-2 control number must be a whole number from 0 to 99999999.";
    struct Case {
        const char* typed;
        bool accepted;
        LongInt stored;
    } cases[] = {
        {"", true, 0},          {" ", true, 0},         {"1,2,3", false, 41},     {"12.345", false, 41},
        {"-5", false, 41},      {"--1", false, 41},     {"1e5", false, 41},       {"99999999999", false, 41},
        {"0x10", false, 41},    {"12abc", false, 41},   {"100000000", false, 41}, {" 99999999 ", true, 99999999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        W2MatchRec old = DefaultW2Match();
        old.nextControl = 41;
        storeMapping(old, kW2MatchBytes);
        user.clear();
        if (*c.typed)
            user.type(c.typed);  // the number's text is selected
        else
            user.key("delete");
        user.clickItem(1);
        if (!c.accepted) user.alertButton(1).expectItemText(58, c.typed).clickItem(2);
        EXPECT_EQ(W2REPORTUTILS_SELECTVARIABLES(false), c.accepted);
        EXPECT_TRUE(user.finished());
        if (!c.accepted) {
            ASSERT_NE(user.lastAlert(), nullptr);
            EXPECT_EQ(user.lastAlert()->texts.front(), kMessage);
        }
        const std::string stored = storedMapping();
        ASSERT_EQ(stored.size(), std::size_t(kW2MatchBytes));
        EXPECT_EQ(LongInt(uint32_t(BigEndian16(stored, 0)) << 16 | BigEndian16(stored, 2)), c.stored);
    }
}

// An older 248-byte mapping is read with its one-letter codes; saving the
// control number changes nothing else of what is stored.
TEST_F(BoxMapping, OlderMappingAndTheSavedControlNumber) {
    W2MatchRec old = DefaultW2Match();
    old.nextControl = 41;
    old.federal = 7;
    old.box12Letters[0] = PStr<1>("D");
    old.box14Letters[2] = PStr<1>("Z");
    old.stateIDs[3] = PStr<15>("NY-5");
    storeMapping(old, kW2MatchOldBytes);
    ASSERT_TRUE(LoadW2Match());
    EXPECT_EQ(Box12Code(1), "D");
    EXPECT_EQ(Box14Code(3), "Z");
    EXPECT_EQ(Packed(W2REPORTUTILS_THEW2MATCH.federal), 7);

    // A run advances the number in memory and changes nothing else there.
    W2REPORTUTILS_THEW2MATCH.nextControl = 45;
    W2REPORTUTILS_THEW2MATCH.federal = 9;
    ASSERT_TRUE(SaveNextControlNumber());
    ASSERT_TRUE(LoadW2Match());
    const W2MatchRec m = W2REPORTUTILS_THEW2MATCH;
    EXPECT_EQ(Packed(m.nextControl), 45);
    EXPECT_EQ(Packed(m.federal), 7);
    EXPECT_EQ(Box12Code(1), "D");
    EXPECT_EQ(Str255(m.stateIDs[3]).utf8(), "NY-5");
    EXPECT_EQ(storedMapping().size(), std::size_t(kW2MatchBytes));

    // The dialog shows the saved number.
    user.expectItemText(58, "45").expectItemText(51, "D").clickItem(2);
    EXPECT_FALSE(W2REPORTUTILS_SELECTVARIABLES(false));
}

TEST_F(BoxMapping, FederalFormItemsAreMadeAndChosen) {
    W2REPORTUTILS_W2FICAIS = W2REPORTUTILS_W2MEDICAREIS = W2REPORTUTILS_W2FEDERALIS = 0;
    ASSERT_TRUE(LoadFedFormItems());
    EXPECT_EQ(W2REPORTUTILS_W2FICAIS, kNone);
    EXPECT_EQ(W2REPORTUTILS_W2MEDICAREIS, kNone);
    EXPECT_EQ(W2REPORTUTILS_W2FEDERALIS, kNone);

    // Dialog 820: OK waits until all three are chosen (Return does nothing
    // before). Each pick is a press on its text, the held mouse moved down
    // the menu that opens there, and the release on the item.
    const auto choose = [this](DialogItemIndex item, SmallInt position) { user.pressItemChoosing(item, position); };
    // Positions in the deduction list, from 1.
    const SmallInt federal = SmallInt(ChoiceOf("Federal Income Tax") - 2);
    const SmallInt socialSecurity = SmallInt(ChoiceOf("Social Security") - 2);
    const SmallInt medicare = SmallInt(ChoiceOf("Medicare") - 2);
    ASSERT_GE(std::min({federal, socialSecurity, medicare}), 1);
    user.expectDialog(820).expectItemText(7, "None Selected");
    choose(7, federal);
    choose(8, socialSecurity);
    user.key("return").expectDialog(820);
    choose(9, medicare);
    user.expectItemText(9, "Medicare").expectItemText(7, "Federal Income Tax");
    user.screenshot(testsupport::ScreensFolder("yearend") + "/federal-form-items.png").clickItem(1);
    EXPECT_TRUE(W2REPORTUTILS_SETYEAR(false));
    EXPECT_TRUE(user.finished());

    W2REPORTUTILS_W2FICAIS = W2REPORTUTILS_W2MEDICAREIS = W2REPORTUTILS_W2FEDERALIS = 0;
    ASSERT_TRUE(LoadFedFormItems());
    EXPECT_EQ(W2REPORTUTILS_W2FEDERALIS, federal);
    EXPECT_EQ(W2REPORTUTILS_W2FICAIS, socialSecurity);
    EXPECT_EQ(W2REPORTUTILS_W2MEDICAREIS, medicare);
}

TEST_F(BoxMapping, PrintOptionsKeepTheirTemplate) {
    W2REPORTUTILS_THEPOPTIONS = POptions{};
    W2REPORTUTILS_THEPOPTIONS.templateFile.name = Str63("W-2 Plain");
    W2REPORTUTILS_THEPOPTIONS.flag1 = true;
    W2REPORTUTILS_THEPOPTIONS.number = 41;
    W2REPORTUTILS_GETTHEDEFAULTS(1, true);
    W2REPORTUTILS_THEPOPTIONS = POptions{};
    W2REPORTUTILS_GETTHEDEFAULTS(1, false);
    EXPECT_EQ(Str255(W2REPORTUTILS_THEPOPTIONS.templateFile.name).utf8(), "W-2 Plain");
    EXPECT_EQ(Packed(W2REPORTUTILS_THEPOPTIONS.number), 41);
    EXPECT_EQ(Packed(W2REPORTUTILS_THEPOPTIONS.templateFile.parID), GLOBALVARIABLES_ALTVREFS[7]);
    EXPECT_NE(GLOBALVARIABLES_THEERR, noErr);  // no such template in the forms folder

    // The 1099 window's options are a record of their own, made from memory.
    W2REPORTUTILS_THEPOPTIONS.templateFile.name = Str63("1099 Misc");
    W2REPORTUTILS_GETTHEDEFAULTS(2, false);
    W2REPORTUTILS_GETTHEDEFAULTS(1, false);
    EXPECT_EQ(Str255(W2REPORTUTILS_THEPOPTIONS.templateFile.name).utf8(), "W-2 Plain");
    W2REPORTUTILS_GETTHEDEFAULTS(2, false);
    EXPECT_EQ(Str255(W2REPORTUTILS_THEPOPTIONS.templateFile.name).utf8(), "1099 Misc");
}

}  // namespace
