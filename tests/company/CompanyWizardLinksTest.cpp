// The accounting-link pane of the new-company wizard: its reading of a chart
// of accounts (tab-separated lines, outside input, read through the links'
// reader of charts), the bank-account pop-up with its chart-file button, and
// the "QBLinks" file with the net-pay link.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/CompanyWizard.h"
#include "links/QuickBooksLink.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/ScriptedUser.h"
#include "tests/company/CompanyWizardPaneHarness.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"
#include "tests/support/Packed.h"
#include "ui/GroupedCount.h"
#include "ui/OutsideText.h"

namespace {

using platform::ScriptedUser;

// Item numbers hold for one page of the wizard's dialog. On the sub-wizard's first page, item 20
// is the text that shows the company's EIN.
enum : DialogItemIndex { kBankPopup = 16, kChartButton = 20 };

const std::string kHeader = "!HDR\tPROD\tVER\r"
                            "HDR\tAccounting\tVersion 6\r"
                            "!ACCNT\tNAME\tREFNUM\tTIMESTAMP\tACCNTTYPE\tDESC\r";

// Reading goes through globals of the wizard: the chart's spec is set in one, and the accounting
// links' list of accounts hangs from another. The fixture sets them up for the tests and clears
// away afterwards what they leave.
class ChartFiles : public ScratchHome {
protected:
    ScriptedUser& user = ScriptedUser::Get();

    void TearDown() override {
        // The list of accounts is global and would outlast the test. The sub-page and sub-wizard
        // tests leave their records on it and rely on this call.
        COMPANYWIZARD_DISPOSECOA();
        for (MenuRef m : menus_) DisposeMenu(m);
        ScratchHome::TearDown();
    }
    // A chart file below home; its spec.
    FSSpec chart(const std::string& name, const std::string& bytes) {
        // The file is written before the spec is made, because the directory ID is looked up from
        // the path of "charts", which this write brings into being.
        writeFile("charts/" + name, bytes);
        FSSpec spec{};
        FSMakeFSSpec(kVolumeRefNum, platform::DirIDOfPath(home() + "/charts"), Str255(name), &spec);
        return spec;
    }
    std::string chartPath(const std::string& name) const { return home() + "/charts/" + name; }
    // The accounts read from a chart into a new menu, and whether it was read.
    std::vector<std::string> read(const FSSpec& spec, bool* opened = nullptr) {
        // The reader takes no file argument. It reads the chart this global names, and the spec
        // stays set after the call.
        COMPANYWIZARD_G_QBLINKSPEC = spec;
        // A new menu for each reading, since a reading adds its accounts after those a menu
        // already has. With a shared menu, the accounts of one case would show up in the next.
        MenuRef menu = NewMenu(15923, Str255("links"));
        menus_.push_back(menu);
        const bool ok = COMPANYWIZARD_CWREADQUICKBOOKSCOA(menu);
        if (opened) *opened = ok;
        return items(menu);
    }
    static std::vector<std::string> items(MenuRef menu) {
        std::vector<std::string> out;
        // Menu items count from 1, so the loop runs up to and including the count, and an empty
        // menu gives an empty list.
        for (SmallInt k = 1; k <= CountMenuItems(menu); ++k) {
            Str255 text;
            GetMenuItemText(menu, k, text);
            out.push_back(text.utf8());
        }
        return out;
    }
    // The texts of the alerts shown since the first of them.
    static std::string toldSince(std::size_t first) {
        // The list of shown alerts keeps growing through a test, so callers note its size before
        // an action and pass it here. The texts are joined without separators, and the result is
        // empty when no alert came.
        std::string told;
        for (std::size_t k = first; k < platform::ShownAlerts().size(); ++k)
            for (const std::string& t : platform::ShownAlerts()[k].texts) told += t;
        return told;
    }
    // The two empty fields stand for REFNUM and TIMESTAMP, which puts the type in the fifth field,
    // under ACCNTTYPE of kHeader. The last, empty field is DESC.
    static std::string account(const std::string& name, const std::string& type) {
        return "ACCNT\t" + name + "\t\t\t" + type + "\t\r";
    }

private:
    // Menus made by read(), kept until TearDown because the tests get the item texts as strings
    // and not the menu.
    std::vector<MenuRef> menus_;
};

TEST_F(ChartFiles, TheBankAccountsAreListedElseEveryAccount) {
    // "Savings ^1 (main)" holds characters that AppendMenu would take as icon and disabling marks,
    // so it comes out whole only if the text is set literally. The name with a NUL is built with
    // its length, 8, as a plain literal would end after "Bo". The name of 82 letters is one past
    // the 81 that the link keeps.
    const struct {
        const char* what;
        std::string body;
        std::vector<std::string> listed;
        std::string told;  // in the note of the lines left out (empty: nothing told)
    } cases[] = {
        {"bank accounts only, any case",
         kHeader + account("Checking", "BANK") + account("Payroll Expenses", "EXP") +
             account("Savings ^1 (main)", "bank"),
         {"Checking", "Savings ^1 (main)"}, ""},
        {"no bank account: every account", kHeader + account("Wages", "EXP") + account("Taxes", "OCLIAB"),
         {"Wages", "Taxes"}, ""},
        {"line feeds and the byte 3 end lines too",
         "!HDR\tPROD\n" "HDR\tAccounting\n" "!ACCNT\tNAME\tREFNUM\tTIMESTAMP\tACCNTTYPE\n" "ACCNT\tCash\t\t\tBANK\n"
         "ACCNT\tSafe\t\t\tBANK\x03", {"Cash", "Safe"}, ""},
        {"a line of another kind inside the list is named", kHeader + account("Checking", "BANK") + "TRNS\tx\r" +
             account("Savings", "BANK"), {"Checking", "Savings"}, "line 5: it is no account line"},
        {"a last line without its end is named", kHeader + account("Checking", "BANK") + "ACCNT\tLast\t\t\tBANK",
         {"Checking"}, "line 5: the file ends inside it, before its line end"},
        {"a record split by a line end inside quotes", kHeader + "ACCNT\t\"Jane\rDoe\"\t\t\tBANK\r" +
             account("Checking", "BANK"), {"Checking"}, "lines 4 to 5: a line end inside quotes splits its record"},
        {"NUL and control bytes in a name", kHeader + account(std::string("Bo\0 Lee\x01", 8), "BANK") +
             account("Checking", "BANK"), {"Checking"}, "line 4: it holds a control byte (0)"},
        {"invalid UTF-8 in a name", kHeader + account("Ren\xFF\xFE", "BANK") + account("Checking", "BANK"),
         {"Checking"}, "line 4: it holds bytes that are no UTF-8 text"},
        {"an account longer than the net-pay link keeps", kHeader + account(std::string(82, 'L'), "BANK") +
             account("Checking", "BANK"), {"Checking"}, "is longer than 81 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        user.clear();
        // A button is scripted just for the cases that expect a note; the others expect no alert
        // text at all.
        if (!c.told.empty()) user.alertButton(1);
        const std::size_t alertsBefore = platform::ShownAlerts().size();
        bool opened = false;
        EXPECT_EQ(read(chart("c.iif", c.body), &opened), Packed(c.listed));
        // A chart with some lines left out still counts as read. It is refused when no account at
        // all could be taken, as the next test shows.
        EXPECT_TRUE(opened);
        const std::string told = toldSince(alertsBefore);
        if (c.told.empty()) {
            EXPECT_EQ(told, "");
        } else {
            // The file's name and the reason are looked for separately, so the wording around them
            // may change without breaking the test.
            EXPECT_NE(told.find("c.iif"), std::string::npos) << told;
            EXPECT_NE(told.find(c.told), std::string::npos) << told;
        }
        EXPECT_TRUE(user.finished());
    }
}

// A chart that gives no account is refused and named, and the button that
// chooses one stays on; a chart that is not there says nothing.
TEST_F(ChartFiles, AChartWithoutAccountsIsNamedAndAMissingOneListsNothing) {
    const struct {
        const char* file;
        std::string body;
        std::string told;
    } cases[] = {
        {"short.iif", "!HDR\r" + account("Checking", "BANK") + account("Cash", "BANK"),
         "No accounts were found in this file"},
        {"notypes.iif", "!HDR\rHDR\r\r" + account("Checking", "BANK") + account("Cash", "BANK"),
         "No account of this file could be taken, so the chart was not read: line 4: it lies before any \"!ACCNT\" "
         "heading, in a chart without its types"},
        {"empty.iif", "", "No accounts were found in this file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        user.clear();
        user.alertButton(1);
        const std::size_t alertsBefore = platform::ShownAlerts().size();
        // Starts as the opposite of what is expected, so the check below fails if the result is
        // not handed back.
        bool opened = true;
        EXPECT_TRUE(read(chart(c.file, c.body), &opened).empty());
        EXPECT_FALSE(opened);
        const std::string told = toldSince(alertsBefore);
        EXPECT_NE(told.find(c.file), std::string::npos) << told;
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        EXPECT_TRUE(user.finished());
    }
    user.clear();
    const std::size_t alertsBefore = platform::ShownAlerts().size();
    FSSpec missing{};
    // The result is not checked: for a name that does not exist in an existing folder,
    // FSMakeFSSpec reports the file as not found but still fills in the spec. The folder is there
    // because the cases above wrote into it.
    FSMakeFSSpec(kVolumeRefNum, platform::DirIDOfPath(home() + "/charts"), Str255("none.iif"), &missing);
    bool opened = true;
    EXPECT_TRUE(read(missing, &opened).empty());
    EXPECT_FALSE(opened);
    // The number of alerts is compared, not their text, so an alert with empty texts would be
    // caught too.
    EXPECT_EQ(platform::ShownAlerts().size(), alertsBefore);
}

// The chart is read within the bound of every chart: one at the bound is
// read through; one byte past it, or 100 MB of junk after a good chart, is
// refused unread and named with its length.
TEST_F(ChartFiles, AChartLongerThanItsBoundIsRefusedUnread) {
    const std::string good = kHeader + account("Checking", "BANK");
    const std::size_t bound = std::size_t(links::kMostChartBytes);
    const struct {
        const char* what;
        std::size_t length;  // the file's, padded after the good chart with line ends, then junk
        bool read;
    } cases[] = {
        {"at its bound", bound, true},
        {"one byte past it", bound + 1, false},
        {"100 MB of junk after a good chart", good.size() + (std::size_t(100) << 20), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The 100 MB case is known by its length and gets no padding. The others are filled up to
        // the bound with empty lines: the good chart takes 106 bytes, so a bound of 1,048,576
        // needs 1,048,470 of them. The case one byte longer then gets a single byte of junk.
        const std::string pad = c.length == good.size() + (std::size_t(100) << 20)
                                    ? std::string()
                                    : std::string(std::min(c.length, bound) - good.size(), '\r');
        FSSpec spec = chart("big.iif", good + pad);
        {
            // Appends to the chart just written. The inner block closes the stream, so that the
            // whole length is on disk before the chart is read.
            std::ofstream out(chartPath("big.iif"), std::ios::binary | std::ios::app);
            const std::string junk(1 << 20, 'j');
            // Runs zero times for the chart at its bound, once for the single byte past it, and
            // 100 times, with 1 MB each, for the big one.
            for (std::size_t left = c.length - good.size() - pad.size(); left > 0;) {
                const std::size_t n = std::min(left, junk.size());
                out.write(junk.data(), std::streamsize(n));
                left -= n;
            }
        }
        user.clear();
        if (!c.read) user.alertButton(1);
        const std::size_t alertsBefore = platform::ShownAlerts().size();
        // The counters are cleared right before the reading, so the figures below belong to this
        // case alone.
        outsidetext::ClearCounters();
        bool opened = !c.read;
        const std::vector<std::string> listed = read(spec, &opened);
        EXPECT_EQ(opened, c.read);
        const std::string told = toldSince(alertsBefore);
        if (c.read) {
            EXPECT_EQ(listed, std::vector<std::string>{"Checking"});
            EXPECT_EQ(told, "");
            // The accounts end after 106 bytes, yet the count must reach the bound: the padding is
            // read through to the end of the file.
            EXPECT_EQ(outsidetext::ReadCounters().bytesRead, uint64_t(bound));
        } else {
            EXPECT_TRUE(listed.empty());
            // The length in the note is grouped in thousands: one byte past the bound gives
            // "1,048,577".
            const std::string named = "The chart of accounts \"big.iif\" holds " +
                                      utilities::GroupedCount(int64_t(c.length)) +
                                      " bytes, more than the 1,048,576 bytes it may hold";
            EXPECT_NE(told.find(named), std::string::npos)
                << told;
            // No byte may have been read, so the refusal has to come from the file's length and
            // not from a reading that ran past the bound.
            EXPECT_EQ(outsidetext::ReadCounters().bytesRead, 0u);
        }
        // What is held at one time is limited to one piece and one longest line, whatever the
        // length of the chart, so a reader that takes in the whole file fails here.
        EXPECT_LE(outsidetext::ReadCounters().mostHeld, outsidetext::kPieceBytes + outsidetext::kMostLineBytes);
        EXPECT_TRUE(user.finished());
    }
}

TEST_F(ChartFiles, ThePaneOffersTheBankAccountsAndKeepsTheOneChosen) {
    // Set before the page is shown, because opening the page is what reads the chart into the
    // pop-up.
    COMPANYWIZARD_G_QBLINKSPEC = chart("first.iif", kHeader + account("Checking", "BANK") + account("Savings", "BANK"));
    // Just written to disk here; it is chosen by its path further down.
    chart("second.iif", kHeader + account("Money Market", "BANK"));
    ASSERT_NE(wizardpane::OpenWizardWindow(), nullptr);
    wizardpane::ShowPane(kPaneLink, COMPANYWIZARD_OPENLINKSPAGE);
    DialogPtr dialog = COMPANYWIZARD_WIZARDDIALOG;
    ControlHandle popup = nullptr;
    ASSERT_EQ(GetDialogItemAsControl(dialog, kBankPopup, &popup), noErr);
    EXPECT_EQ(items(GetControlPopupMenuHandle(popup)), (std::vector<std::string>{"Checking", "Savings"}));
    EXPECT_EQ(GetControlValue(popup), 1);
    // A chart was read: the button that chooses one is off.
    ControlHandle button = nullptr;
    ASSERT_EQ(GetDialogItemAsControl(dialog, kChartButton, &button), noErr);
    EXPECT_FALSE(IsControlActive(button));

    // A second chart's accounts come after the first's; a cancelled choice changes nothing.
    user.cancelOpen();
    // The handler is called directly, not through a scripted click, as the button is off by now.
    // It still takes the item and asks for a file.
    COMPANYWIZARD_HANDLEQBLINKPANE(nullptr, kChartButton);
    user.answerOpen(chartPath("second.iif"));
    COMPANYWIZARD_HANDLEQBLINKPANE(nullptr, kChartButton);
    EXPECT_EQ(items(GetControlPopupMenuHandle(popup)),
              (std::vector<std::string>{"Checking", "Savings", "Money Market"}));
    // The control's maximum has to grow with the menu, since a control's value cannot be set above
    // it and "Money Market" could then not be chosen.
    EXPECT_EQ(GetControlMaximum(popup), 3);

    user.screenshot(testsupport::ScreensFolder("wizard") + "/pane7-link.png");
    // The script is laid out before RunPane plays it. Item 2 of the pop-up is "Savings", which
    // differs from the item 1 set on opening, so the check below cannot pass by the default.
    user.popup(kBankPopup, 2).clickItem(kWizardNextItem);
    EXPECT_EQ(wizardpane::RunPane(COMPANYWIZARD_HANDLEQBLINKPANE), kWizardNextItem);
    wizardpane::LeavePane(COMPANYWIZARD_OPENLINKSPAGE);
    EXPECT_EQ(COMPANYWIZARD_G_QBCHECKINGACCOUNT.utf8(), "Savings");
    EXPECT_TRUE(user.finished());
    wizardpane::CloseWizardWindow();
}

TEST_F(ChartFiles, WithoutAChartThePopupIsEmptyUntilOneIsChosen) {
    chart("chart.iif", kHeader + account("Operating", "BANK"));
    // The spec names a file that was not written, in a folder that exists thanks to the chart
    // above. The page must open all the same, with an empty pop-up.
    FSMakeFSSpec(kVolumeRefNum, platform::DirIDOfPath(home() + "/charts"), Str255("Chart of Accounts.iif"),
                 &COMPANYWIZARD_G_QBLINKSPEC);
    ASSERT_NE(wizardpane::OpenWizardWindow(), nullptr);
    wizardpane::ShowPane(kPaneLink, COMPANYWIZARD_OPENLINKSPAGE);
    ControlHandle popup = nullptr;
    ASSERT_EQ(GetDialogItemAsControl(COMPANYWIZARD_WIZARDDIALOG, kBankPopup, &popup), noErr);
    EXPECT_EQ(CountMenuItems(GetControlPopupMenuHandle(popup)), 0);
    ControlHandle button = nullptr;
    ASSERT_EQ(GetDialogItemAsControl(COMPANYWIZARD_WIZARDDIALOG, kChartButton, &button), noErr);
    EXPECT_TRUE(IsControlActive(button));
    user.clickItem(kChartButton).answerOpen(chartPath("chart.iif"));
    // Runs inside RunPane, between the choice of the file and the click on Next, so it sees the
    // pane while it is still open. It captures the two controls by reference, which is sound as
    // RunPane returns within this test.
    user.then([&] {
        EXPECT_EQ(items(GetControlPopupMenuHandle(popup)), std::vector<std::string>{"Operating"});
        EXPECT_FALSE(IsControlActive(button));
    });
    user.clickItem(kWizardNextItem);
    EXPECT_EQ(wizardpane::RunPane(COMPANYWIZARD_HANDLEQBLINKPANE), kWizardNextItem);
    wizardpane::LeavePane(COMPANYWIZARD_OPENLINKSPAGE);
    // No item was picked from the pop-up: the first account of the chosen chart is taken as it
    // stands.
    EXPECT_EQ(COMPANYWIZARD_G_QBCHECKINGACCOUNT.utf8(), "Operating");
    EXPECT_TRUE(user.finished());
    wizardpane::CloseWizardWindow();
}

TEST_F(ChartFiles, TheNetPayLinkIsOneRecordInANewLinkFile) {
    // The folder in which the link file is made; the spec built below looks for "QBLinks" in the
    // same one.
    GLOBALVARIABLES_ALTVREFS[18] = platform::DirIDOfPath(home());
    COMPANYWIZARD_G_QBCHECKINGACCOUNT = Str255(std::string(90, 'C'));  // longer than an account name
    ASSERT_TRUE(COMPANYWIZARD_WIZARDCREATEQBLINKFILE());
    COMPANYWIZARD_WIZARDCREATEQBNETLINK();
    COMPANYWIZARD_WIZARDCREATEQBLINK(1, 1, 0, Str255("Salary"));  // writes nothing
    // Called after the record was written, so the comparison below also shows that the second call
    // did not empty the file.
    EXPECT_FALSE(COMPANYWIZARD_WIZARDCREATEQBLINKFILE());         // it exists: left alone

    const std::string bytes = readFile("QBLinks");
    // One record of 96 bytes: the kind in bytes 0 and 1, high byte first, the item in 2 and 3, the
    // length of the name in 4 and its text in 5 to 85. The rest stays zero. Comparing the whole
    // file also proves that the "Salary" link added no second record.
    std::string expected(96, '\0');
    expected[1] = 1;            // kind 1: incomes and net pay; item 0: the net pay
    expected[4] = char(81);     // the account, cut to 81 characters
    expected.replace(5, 81, std::string(81, 'C'));
    EXPECT_EQ(bytes, expected);
    FInfo info{};
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[18], Str255("QBLinks"), &spec);
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(Packed(info.fdType), FourCC("pref"));
    EXPECT_EQ(Packed(info.fdCreator), FourCC("DivA"));
}

TEST_F(ChartFiles, TheLinkSubPagesKeepTheKindAndTheAccountChoices) {
    ASSERT_NE(wizardpane::OpenWizardWindow(), nullptr);
    COMPANYWIZARD_WIZARDCOMPANY = TypedHandle<CWCompanyInfoRec>(NewHandleClear(sizeof(CWCompanyInfoRec)));
    (**COMPANYWIZARD_WIZARDCOMPANY).entries[kCWEIN] = Str255("12-3456789");
    // Each record is put at the head of the list, so the list runs "Wages", "Checking", and the
    // chart's first account is "Wages".
    for (const char* name : {"Checking", "Wages"}) {  // the chart, read by the accounting links
        auto h = TypedHandle<COARec>(NewHandleClear(sizeof(COARec)));
        (**h).name = PStr<90>(name);
        (**h).next = COMPANYWIZARD_FIRSTCOA;
        COMPANYWIZARD_FIRSTCOA = h;
    }
    // -1 means that no account is chosen, so entries that the pages leave alone can be told from a
    // choice of the first account, which is 0.
    for (SmallInt& choice : COMPANYWIZARD_ACCTSELECTIONS) choice = -1;
    COMPANYWIZARD_CURRENTPANE = kPaneLinkWizard;
    DialogPtr dialog = COMPANYWIZARD_WIZARDDIALOG;
    auto value = [&](DialogItemIndex item) { return platform::DialogItemValue(dialog, item); };
    // ASSERT_EQ returns from the function it stands in, here the lambda, so a failure skips
    // SetControlValue but does not end the test.
    auto setValue = [&](DialogItemIndex item, SmallInt v) {
        ControlHandle c = nullptr;
        ASSERT_EQ(GetDialogItemAsControl(dialog, item, &c), noErr);
        SetControlValue(c, v);
    };

    COMPANYWIZARD_OPENLINKWIZARDPANE(1);
    EXPECT_EQ(platform::DialogItemTextUtf8(dialog, 20), "12-3456789");
    EXPECT_EQ(value(18), 3);
    setValue(18, 4);
    COMPANYWIZARD_HANDLELINKPANE(nullptr, -1);  // Next: the incomes and the net pay
    EXPECT_EQ(COMPANYWIZARD_CURRENTLINKPANE, 2);
    EXPECT_EQ(value(23), 1);                    // "None"
    // The pop-up's value is the account's place in the list plus 2, as item 1 is "None": value 2
    // is stored as selection 0, and value 1 as -1.
    setValue(23, 2);                            // the chart's first account
    COMPANYWIZARD_HANDLELINKPANE(nullptr, -1);
    COMPANYWIZARD_HANDLELINKPANE(nullptr, -1);
    EXPECT_EQ(COMPANYWIZARD_CURRENTLINKPANE, 4);
    // Two steps back, from page 4 to page 2, where the choice made before must show again. This
    // proves that leaving a page keeps its choices.
    COMPANYWIZARD_HANDLELINKPANE(nullptr, -2);
    COMPANYWIZARD_HANDLELINKPANE(nullptr, -2);
    EXPECT_EQ(value(23), 2);
    COMPANYWIZARD_OPENLINKWIZARDPANE(0);        // closed: stored
    EXPECT_EQ(COMPANYWIZARD_ACCTLINK, 4);
    EXPECT_EQ(COMPANYWIZARD_ACCTSELECTIONS[1], -1);
    // The pop-up's value 2 has become place 0, and the account's name is kept beside it, while the
    // neighbouring entry 1 still holds -1.
    EXPECT_EQ(COMPANYWIZARD_ACCTSELECTIONS[2], 0);
    EXPECT_EQ(COMPANYWIZARD_ACCTNAMES[2].utf8(), "Wages");
    EXPECT_EQ(COMPANYWIZARD_ACCTSELECTIONS[14], -1);
    DisposeHandle(reinterpret_cast<Handle>(COMPANYWIZARD_WIZARDCOMPANY));
    // The global is cleared with the handle, so that later code does not find a disposed record.
    // The accounts are left to TearDown.
    COMPANYWIZARD_WIZARDCOMPANY = nullptr;
    wizardpane::CloseWizardWindow();
}

// The sub-wizard's chart is read with the reader of its link kind; the
// chart is valid only when an account came, and a cancelled choice keeps the
// chart read before.
TEST_F(ChartFiles, TheSubWizardReadsTheChartOfItsLinkKind) {
    // An expense account is listed along with the bank account here, whereas the bank pop-up would
    // offer just "Checking". The three charts end their lines with a carriage return and a line
    // feed, which must not give empty accounts between the real ones.
    chart("qb.iif", "!HDR\r\nHDR\r\n!ACCNT\tNAME\tACCNTTYPE\r\nACCNT\tChecking\tBANK\r\nACCNT\tWages\tEXP\r\n");
    chart("quicken.qif", "!Type:Cat\r\nNWages\r\nNTaxes\r\n");
    chart("zarb.txt", "1000\tChecking\r\n5000\tWages\r\n");
    struct Case {
        SmallInt kind;
        const char* file;  // nullptr: the choice is cancelled
        std::vector<std::string> accounts;
    };
    // The order matters, as the list is not cleared between cases. Each chart read must replace
    // the accounts of the one before, the cancelled choice must still show those of "zarb.txt",
    // and kind 1 must leave the list empty although a file is offered.
    const Case cases[] = {
        {4, "qb.iif", {"Checking", "Wages"}},
        {6, "quicken.qif", {"Wages", "Taxes"}},
        {7, "zarb.txt", {"1000 Checking", "5000 Wages"}},
        {7, nullptr, {"1000 Checking", "5000 Wages"}},
        {1, "qb.iif", {}},  // no link: no reader
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        COMPANYWIZARD_ACCTLINK = c.kind;
        user.clear();
        if (c.file) {
            user.answerOpen(chartPath(c.file));
        } else {
            user.cancelOpen();
        }
        COMPANYWIZARD_CWREADINCOA();
        std::vector<std::string> accounts;
        // Follows the records from the head of the list, so the order is checked too: accounts
        // come in the order of the file. For "zarb.txt" the number and the name are joined by a
        // space.
        for (COAHndl h = COMPANYWIZARD_FIRSTCOA; h; h = (**h).next) accounts.push_back(Str255((**h).name).utf8());
        EXPECT_EQ(accounts, c.accounts);
        // After the cancelled choice the flag has to stay true, as the accounts read before are
        // still there; with kind 1 it has to fall back to false.
        EXPECT_EQ(COMPANYWIZARD_LINKCHARTVALID, !c.accounts.empty());
        EXPECT_TRUE(user.finished());
    }
}

}  // namespace
