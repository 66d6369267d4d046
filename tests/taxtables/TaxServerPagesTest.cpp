// The older calculator's configuration pages: page settings from a
// configuration string and back, and the page of a record in a dialog with
// its navigation and its controls read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "taxtables/TaxServerRuntime.h"
#include "tests/support/ScratchHome.h"
#include "ui/Utilities.h"

namespace {

// Runs page settings through a full cycle on a hand-made chain of records. Show hangs the records
// on the global list, the configuration string is then parsed into one setting per record, and the
// dialog calls edit those settings before they are written back to a string. Records have to be on
// show before either conversion, since both walk that list. The kinds used here are 1 for text, 3
// for check boxes, 4 for radio buttons and 5 for a pop-up.
PIConfigRec Record(const char* name, SmallInt kind, const char* fallback, std::vector<const char*> options = {}) {
    PIConfigRec r{};
    r.name = PStr<5>(name);
    r.kind = kind;
    r.defaultValue = Str255(fallback);
    r.prompt = Str255(std::string("Prompt of ") + name);
    for (std::size_t i = 0; i < options.size(); ++i) r.optionTitles[i] = PStr<50>(options[i]);
    return r;
}

class TaxServerPages : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        GLOBALVARIABLES_RESETALL();
    }
    void TearDown() override {
        // Settings, records and employee block are globals that outlive the fixture, so what one
        // test leaves would show up in the next.
        TAXSERVERRUNTIME_CLEARPAGESETTINGS();
        TAXSERVERRUNTIME_MAKETABLECURRENT(nullptr);
        if (GLOBALVARIABLES_MAINBLOCK) DisposeHandle(GLOBALVARIABLES_MAINBLOCK);
        GLOBALVARIABLES_MAINBLOCK = nullptr;
        ScratchHome::TearDown();
    }
    // Puts the records on show (TAXSERVERRUNTIME_FIRSTCONFIG).
    static void Show(const std::vector<PIConfigRec>& records) {
        // Points at the pointer to fill next, so the first record needs no special case. The old
        // head is overwritten without being disposed of, so the list must be empty on entry.
        PIConfigHndl* link = &TAXSERVERRUNTIME_FIRSTCONFIG;
        for (const PIConfigRec& r : records) {
            // The cleared node has a nil next, which ends the chain if no record follows.
            auto h = reinterpret_cast<PIConfigHndl>(NewHandleClear(sizeof(PIConfigNode)));
            (**h).rec = r;
            *link = h;
            link = &(**h).next;
        }
    }
    // Counts from 0, while TAXSERVERRUNTIME_RETURNPAGESETTINGS counts from 1: At(1) belongs to
    // setting 2. Past the end the result is nil.
    static PIConfigHndl At(int k) {
        PIConfigHndl c = TAXSERVERRUNTIME_FIRSTCONFIG;
        while (c && k-- > 0) c = (**c).next;
        return c;
    }
    static void FilingStatus(uint8_t status) {
        GLOBALVARIABLES_MAINBLOCK = NewHandleClear(sizeof(NewRecord));
        (**reinterpret_cast<NewRecord**>(GLOBALVARIABLES_MAINBLOCK)).filingStatus = status;
    }
};

TEST_F(TaxServerPages, SettingsComeFromTheStringElseFromTheDefaults) {
    FilingStatus(4);
    struct Case {
        PIConfigRec rec;
        const char* config;
        std::string text;
        SmallInt number;
        std::vector<int> boxes;
    };
    // An entry in the string beats the default even when its value is unusable: "RB=0;" and
    // "RB=abc;" give 1, not the default 2. A default of "-1" becomes the filing status, 4, for the
    // pop-up but stays as text for kind 1. Fourteen X's fill just the ten boxes, and text is cut
    // to 32 characters.
    const Case cases[] = {
        {Record("CB", 3, "OOOO"), "CB=XOX;", "", 1, {1, 3}},
        {Record("CB", 3, "XXXXXXXXXXXXXX"), "", "", 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {Record("RB", 4, "2"), "RB=0;", "", 1, {}},
        {Record("RB", 4, "2"), "RB=abc;", "", 1, {}},
        {Record("RB", 4, "2"), "", "", 2, {}},
        {Record("PM", 5, "-1"), "", "", 4, {}},
        {Record("PM", 5, "-1"), "PM=3;", "", 3, {}},
        {Record("TX", 1, "7"), "TX=123456789012345678901234567890123456;", "12345678901234567890123456789012", 1, {}},
        {Record("TX", 1, "-1"), "", "-1", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Str255(c.rec.name).utf8()) + " with \"" + c.config + "\"");
        TAXSERVERRUNTIME_CLEARPAGESETTINGS();
        Show({c.rec});
        TAXSERVERRUNTIME_CONFIGSTRINGTODEFHANDLES(Str255(c.config), TAXSERVERRUNTIME_FIRSTCONFIG);
        PageSettingHndl s = TAXSERVERRUNTIME_RETURNPAGESETTINGS(1);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(TAXSERVERRUNTIME_RETURNPAGESETTINGS(2), nullptr);
        EXPECT_EQ(Str255((**s).text).utf8(), c.text);
        EXPECT_EQ((**s).number, c.number);
        std::vector<int> on;
        for (int i = 0; i < 10; ++i)
            if ((**s).boxes[i]) on.push_back(i + 1);
        EXPECT_EQ(on, c.boxes);
        // Takes the record off show before the next round, because Show does not look at what the
        // head held.
        TAXSERVERRUNTIME_MAKETABLECURRENT(nullptr);
    }
}

TEST_F(TaxServerPages, ValuesGoBackIntoTheStringInPlaceAndOnlyWhole) {
    Show({Record("AA", 1, ""), Record("CB", 3, "XO"), Record("PM", 5, "1")});
    // Entries are matched by name, not position: AA is second in the string but is setting 1, as
    // the first record.
    TAXSERVERRUNTIME_CONFIGSTRINGTODEFHANDLES(Str255("PM=2;AA=old;"), TAXSERVERRUNTIME_FIRSTCONFIG);
    (**TAXSERVERRUNTIME_RETURNPAGESETTINGS(1)).text = PStr<32>("new");
    Str255 config("PM=2;AA=old;");
    TAXSERVERRUNTIME_DEFHANDLESTOCONFIGSTRING(config, TAXSERVERRUNTIME_FIRSTCONFIG);
    // Existing entries keep their places; CB, missing from the string, is appended from its
    // default "XO", written out as all ten boxes.
    EXPECT_EQ(config.utf8(), "PM=2;AA=new;CB=XOOOOOOOOO;");

    // A string nearly full takes no entry that does not fit whole.
    Str255 full = Str255::fromBytes("ZZ=" + std::string(245, 'z') + ";");
    TAXSERVERRUNTIME_DEFHANDLESTOCONFIGSTRING(full, TAXSERVERRUNTIME_FIRSTCONFIG);
    // The string starts at 249 characters. "AA=new;" would make 256 and the CB entry 263, so both
    // are left out, but "PM=2;" still fits and gives 254. One entry that does not fit does not
    // stop the later ones.
    EXPECT_EQ(full.size(), 254u);
    EXPECT_EQ(full.bytes().back(), ';');
    EXPECT_EQ(full.utf8().find("CB="), std::string::npos);
    EXPECT_NE(full.utf8().find("PM=2;"), std::string::npos);
}

TEST_F(TaxServerPages, APageIsBuiltWalkedAndReadBack) {
    Show({Record("PM", 5, "1", {"One", "", "Two", "Three"}), Record("RB", 4, "1", {"a", "b", "c"}),
          Record("TX", 1, "")});
    TAXSERVERRUNTIME_CONFIGSTRINGTODEFHANDLES(Str255("PM=9;RB=2;TX=hello;"), TAXSERVERRUNTIME_FIRSTCONFIG);
    DialogPtr d = GetNewDialog(7501, nullptr, kFirstWindowOfClass);
    ASSERT_NE(d, nullptr);
    // Page items are appended after the dialog's own, so every item number below is an offset from
    // this count.
    const DialogItemIndex first = CountDITL(d);
    auto control = [&](DialogItemIndex offset) {
        ControlHandle c = nullptr;
        GetDialogItemAsControl(d, DialogItemIndex(first + offset), &c);
        return c;
    };
    Rect area{};
    // Passed by reference: navigation moves it to the record whose page is on show.
    PIConfigHndl record = TAXSERVERRUNTIME_FIRSTCONFIG;
    TAXSERVERRUNTIME_SETUPCONFIGDIALOG(d, first, record, TAXSERVERRUNTIME_FIRSTCONFIG, area);
    // Four items common to the pages, with next at offset 2, previous at 3 and the prompt at 4,
    // then the pop-up at 5.
    EXPECT_EQ(CountDITL(d), first + 5);
    EXPECT_FALSE(EmptyRect(&area));
    EXPECT_EQ(utilities::DialogItemString(d, DialogItemIndex(first + 4)).utf8(), "Prompt of PM");
    // The pop-up offers the options that have a title; 9 is beyond them.
    ControlHandle popup = control(5);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(CountMenuItems(GetControlPopupMenuHandle(popup)), 3);
    EXPECT_EQ(GetControlValue(popup), 1);
    EXPECT_EQ(GetControlHilite(control(3)), 255) << "previous is dimmed on the first record";
    // The number saved is the place in the menu, 3, not the slot among the four options, as the
    // empty title takes no menu item.
    SetControlValue(popup, 3);

    TAXSERVERRUNTIME_TSHANDLECONFIGDIALOG(record, DialogItemIndex(first + 2), area, d, first);
    EXPECT_EQ(record, At(1));
    EXPECT_EQ((**TAXSERVERRUNTIME_RETURNPAGESETTINGS(1)).number, 3) << "the page left is read back";
    // Four common items and ten button slots. Only three have titles, so the buttons are at
    // offsets 5 to 7 and the slots from 8 on stay hidden.
    EXPECT_EQ(CountDITL(d), first + 14);
    EXPECT_EQ(GetControlValue(control(6)), 1) << "radio button 2 is on";
    EXPECT_TRUE(platform::IsDialogItemHidden(d, DialogItemIndex(first + 8)));
    // A click on button 3 must also turn button 2 off.
    TAXSERVERRUNTIME_TSHANDLECONFIGDIALOG(record, DialogItemIndex(first + 7), area, d, first);
    EXPECT_EQ(GetControlValue(control(6)), 0);
    EXPECT_EQ(GetControlValue(control(7)), 1);

    TAXSERVERRUNTIME_TSHANDLECONFIGDIALOG(record, DialogItemIndex(first + 2), area, d, first);
    EXPECT_EQ(record, At(2));
    EXPECT_EQ((**TAXSERVERRUNTIME_RETURNPAGESETTINGS(2)).number, 3);
    EXPECT_EQ(GetControlHilite(control(2)), 255) << "next is dimmed on the last record";
    EXPECT_EQ(utilities::DialogItemString(d, DialogItemIndex(first + 5)).utf8(), "hello");
    utilities::SetDialogItemString(d, DialogItemIndex(first + 5), Str255("bye"));
    // The last page is not left by navigation, so nothing has read its controls yet; without this
    // call the string would still say "hello".
    TAXSERVERRUNTIME_TSFORCECONFIGDOWNLOAD(record, d);
    Str255 config;
    TAXSERVERRUNTIME_DEFHANDLESTOCONFIGSTRING(config, TAXSERVERRUNTIME_FIRSTCONFIG);
    EXPECT_EQ(config.utf8(), "PM=3;RB=3;TX=bye;");

    // Nil removes the page.
    TAXSERVERRUNTIME_SETUPCONFIGDIALOG(d, first, nullptr, TAXSERVERRUNTIME_FIRSTCONFIG, area);
    EXPECT_EQ(CountDITL(d), first);
    DisposeDialog(d);
}

// With a single record both buttons are hidden, not dimmed as at the ends of a longer list. No
// configuration string is parsed first, so the page is also built without any settings.
TEST_F(TaxServerPages, OneRecordHidesNextAndPrevious) {
    Show({Record("CB", 3, "", {"x", "y"})});
    DialogPtr d = GetNewDialog(7501, nullptr, kFirstWindowOfClass);
    const DialogItemIndex first = CountDITL(d);
    Rect area{};
    TAXSERVERRUNTIME_SETUPCONFIGDIALOG(d, first, TAXSERVERRUNTIME_FIRSTCONFIG, TAXSERVERRUNTIME_FIRSTCONFIG, area);
    EXPECT_TRUE(platform::IsDialogItemHidden(d, DialogItemIndex(first + 2)));
    EXPECT_TRUE(platform::IsDialogItemHidden(d, DialogItemIndex(first + 3)));
    DisposeDialog(d);
}

}  // namespace
