// The accounting-link pane of the new-company wizard: the reader of a chart
// of accounts (tab-separated lines, outside input), the bank-account pop-up
// with its chart-file button, and the "QBLinks" file with the net-pay link.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/CompanyWizard.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/ScriptedUser.h"
#include "tests/company/CompanyWizardPaneHarness.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"
#include "tests/support/Packed.h"

namespace {

using platform::ScriptedUser;

enum : DialogItemIndex { kBankPopup = 16, kChartButton = 20 };

const std::string kHeader = "!HDR\tPROD\tVER\r"
                            "HDR\tAccounting\tVersion 6\r"
                            "!ACCNT\tNAME\tREFNUM\tTIMESTAMP\tACCNTTYPE\tDESC\r";

class ChartFiles : public ScratchHome {
protected:
    ScriptedUser& user = ScriptedUser::Get();

    void TearDown() override {
        COMPANYWIZARD_DISPOSECOA();
        for (MenuRef m : menus_) DisposeMenu(m);
        ScratchHome::TearDown();
    }
    // A chart file below home; its spec.
    FSSpec chart(const std::string& name, const std::string& bytes) {
        writeFile("charts/" + name, bytes);
        FSSpec spec{};
        FSMakeFSSpec(kVolumeRefNum, platform::DirIDOfPath(home() + "/charts"), Str255(name), &spec);
        return spec;
    }
    std::string chartPath(const std::string& name) const { return home() + "/charts/" + name; }
    // The accounts read from a chart into a new menu, and whether it was read.
    std::vector<std::string> read(const FSSpec& spec, bool* opened = nullptr) {
        COMPANYWIZARD_G_QBLINKSPEC = spec;
        MenuRef menu = NewMenu(15923, Str255("links"));
        menus_.push_back(menu);
        const bool ok = COMPANYWIZARD_CWREADQUICKBOOKSCOA(menu);
        if (opened) *opened = ok;
        return items(menu);
    }
    static std::vector<std::string> items(MenuRef menu) {
        std::vector<std::string> out;
        for (SmallInt k = 1; k <= CountMenuItems(menu); ++k) {
            Str255 text;
            GetMenuItemText(menu, k, text);
            out.push_back(text.utf8());
        }
        return out;
    }
    static std::string account(const std::string& name, const std::string& type) {
        return "ACCNT\t" + name + "\t\t\t" + type + "\t\r";
    }

private:
    std::vector<MenuRef> menus_;
};

TEST_F(ChartFiles, TheBankAccountsAreListedElseEveryAccount) {
    const struct {
        const char* what;
        std::string body;
        std::vector<std::string> listed;
    } cases[] = {
        {"bank accounts only, any case",
         kHeader + account("Checking", "BANK") + account("Payroll Expenses", "EXP") + "ENDACCNT\tSavings\t\t\tBANK\r" +
             account("Savings ^1 (main)", "bank"),
         {"Checking", "Savings ^1 (main)"}},
        {"no bank account: every account", kHeader + account("Wages", "EXP") + "TRNS\tx\r" + account("Taxes", "OCLIAB"),
         {"Wages", "Taxes"}},
        {"line feeds and the byte 3 end lines too",
         "A\n" "B\n" "C\x03" "ACCNT\tCash\t\t\tBANK\n" "ACCNT\tSafe\t\t\tBANK\x03", {"Cash", "Safe"}},
        {"a last line without its end is not read", kHeader + account("Checking", "BANK") + "ACCNT\tLast\t\t\tBANK",
         {"Checking"}},
    };
    for (const auto& c : cases) {
        bool opened = false;
        EXPECT_EQ(read(chart("c.iif", c.body), &opened), Packed(c.listed)) << c.what;
        EXPECT_TRUE(opened) << c.what;
    }
}

TEST_F(ChartFiles, AShortOrMissingChartListsNothing) {
    bool opened = false;
    EXPECT_TRUE(read(chart("short.iif", "!HDR\r" + account("Checking", "BANK") + account("Cash", "BANK")), &opened)
                    .empty());
    EXPECT_TRUE(opened);  // it was read, it just has no accounts
    EXPECT_TRUE(read(chart("empty.iif", ""), &opened).empty());
    EXPECT_TRUE(opened);
    FSSpec missing{};
    FSMakeFSSpec(kVolumeRefNum, platform::DirIDOfPath(home() + "/charts"), Str255("none.iif"), &missing);
    EXPECT_TRUE(read(missing, &opened).empty());
    EXPECT_FALSE(opened);
}

TEST_F(ChartFiles, ALineIsCutIntoSixBoundedFields) {
    const std::string longName(1000, 'N');
    const std::string body = "a\tb\tc\td\te\tf\tg\tlast\r" + longName + "\t" + std::string(300, 'x') + "\tend\r" +
                             "\r" + "tail";
    SmallInt ref = 0;
    FSSpec spec = chart("lines.iif", body);
    ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &ref), noErr);
    PStr<50> f[6];
    auto fields = [&] {
        std::vector<std::string> out;
        for (const auto& s : f) out.push_back(s.utf8());
        return out;
    };
    // More than six fields: the first five and the last.
    ASSERT_EQ(COMPANYWIZARD_QBLINKREADBUILDINGBLOCK(ref, f), noErr);
    EXPECT_EQ(fields(), (std::vector<std::string>{"a", "b", "c", "d", "e", "last"}));
    // Long fields are cut to 50 characters; the fields after them are intact.
    ASSERT_EQ(COMPANYWIZARD_QBLINKREADBUILDINGBLOCK(ref, f), noErr);
    EXPECT_EQ(fields(), (std::vector<std::string>{std::string(50, 'N'), std::string(50, 'x'), "end", "", "", ""}));
    // An empty line empties every field; a line without its end is an error.
    ASSERT_EQ(COMPANYWIZARD_QBLINKREADBUILDINGBLOCK(ref, f), noErr);
    EXPECT_EQ(fields(), std::vector<std::string>(6));
    EXPECT_EQ(COMPANYWIZARD_QBLINKREADBUILDINGBLOCK(ref, f), eofErr);
    FSClose(ref);
}

TEST_F(ChartFiles, ThePaneOffersTheBankAccountsAndKeepsTheOneChosen) {
    COMPANYWIZARD_G_QBLINKSPEC = chart("first.iif", kHeader + account("Checking", "BANK") + account("Savings", "BANK"));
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
    COMPANYWIZARD_HANDLEQBLINKPANE(nullptr, kChartButton);
    user.answerOpen(chartPath("second.iif"));
    COMPANYWIZARD_HANDLEQBLINKPANE(nullptr, kChartButton);
    EXPECT_EQ(items(GetControlPopupMenuHandle(popup)),
              (std::vector<std::string>{"Checking", "Savings", "Money Market"}));
    EXPECT_EQ(GetControlMaximum(popup), 3);

    user.screenshot(testsupport::ScreensFolder("wizard") + "/pane7-link.png");
    user.popup(kBankPopup, 2).clickItem(kWizardNextItem);
    EXPECT_EQ(wizardpane::RunPane(COMPANYWIZARD_HANDLEQBLINKPANE), kWizardNextItem);
    wizardpane::LeavePane(COMPANYWIZARD_OPENLINKSPAGE);
    EXPECT_EQ(COMPANYWIZARD_G_QBCHECKINGACCOUNT.utf8(), "Savings");
    EXPECT_TRUE(user.finished());
    wizardpane::CloseWizardWindow();
}

TEST_F(ChartFiles, WithoutAChartThePopupIsEmptyUntilOneIsChosen) {
    chart("chart.iif", kHeader + account("Operating", "BANK"));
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
    user.then([&] {
        EXPECT_EQ(items(GetControlPopupMenuHandle(popup)), std::vector<std::string>{"Operating"});
        EXPECT_FALSE(IsControlActive(button));
    });
    user.clickItem(kWizardNextItem);
    EXPECT_EQ(wizardpane::RunPane(COMPANYWIZARD_HANDLEQBLINKPANE), kWizardNextItem);
    wizardpane::LeavePane(COMPANYWIZARD_OPENLINKSPAGE);
    EXPECT_EQ(COMPANYWIZARD_G_QBCHECKINGACCOUNT.utf8(), "Operating");
    EXPECT_TRUE(user.finished());
    wizardpane::CloseWizardWindow();
}

TEST_F(ChartFiles, TheNetPayLinkIsOneRecordInANewLinkFile) {
    GLOBALVARIABLES_ALTVREFS[18] = platform::DirIDOfPath(home());
    COMPANYWIZARD_G_QBCHECKINGACCOUNT = Str255(std::string(90, 'C'));  // longer than an account name
    ASSERT_TRUE(COMPANYWIZARD_WIZARDCREATEQBLINKFILE());
    COMPANYWIZARD_WIZARDCREATEQBNETLINK();
    COMPANYWIZARD_WIZARDCREATEQBLINK(1, 1, 0, Str255("Salary"));  // writes nothing
    EXPECT_FALSE(COMPANYWIZARD_WIZARDCREATEQBLINKFILE());         // it exists: left alone

    const std::string bytes = readFile("QBLinks");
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
    for (const char* name : {"Checking", "Wages"}) {  // the chart, read by the accounting links
        auto h = TypedHandle<COARec>(NewHandleClear(sizeof(COARec)));
        (**h).name = PStr<90>(name);
        (**h).next = COMPANYWIZARD_FIRSTCOA;
        COMPANYWIZARD_FIRSTCOA = h;
    }
    for (SmallInt& choice : COMPANYWIZARD_ACCTSELECTIONS) choice = -1;
    COMPANYWIZARD_CURRENTPANE = kPaneLinkWizard;
    DialogPtr dialog = COMPANYWIZARD_WIZARDDIALOG;
    auto value = [&](DialogItemIndex item) { return platform::DialogItemValue(dialog, item); };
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
    setValue(23, 2);                            // the chart's first account
    COMPANYWIZARD_HANDLELINKPANE(nullptr, -1);
    COMPANYWIZARD_HANDLELINKPANE(nullptr, -1);
    EXPECT_EQ(COMPANYWIZARD_CURRENTLINKPANE, 4);
    COMPANYWIZARD_HANDLELINKPANE(nullptr, -2);
    COMPANYWIZARD_HANDLELINKPANE(nullptr, -2);
    EXPECT_EQ(value(23), 2);
    COMPANYWIZARD_OPENLINKWIZARDPANE(0);        // closed: stored
    EXPECT_EQ(COMPANYWIZARD_ACCTLINK, 4);
    EXPECT_EQ(COMPANYWIZARD_ACCTSELECTIONS[1], -1);
    EXPECT_EQ(COMPANYWIZARD_ACCTSELECTIONS[2], 0);
    EXPECT_EQ(COMPANYWIZARD_ACCTNAMES[2].utf8(), "Wages");
    EXPECT_EQ(COMPANYWIZARD_ACCTSELECTIONS[14], -1);
    DisposeHandle(reinterpret_cast<Handle>(COMPANYWIZARD_WIZARDCOMPANY));
    COMPANYWIZARD_WIZARDCOMPANY = nullptr;
    wizardpane::CloseWizardWindow();
}

// The sub-wizard's chart is read with the reader of its link kind; the
// chart is valid only when an account came, and a cancelled choice keeps the
// chart read before.
TEST_F(ChartFiles, TheSubWizardReadsTheChartOfItsLinkKind) {
    chart("qb.iif", "!HDR\r\nHDR\r\n!ACCNT\tNAME\tACCNTTYPE\r\nACCNT\tChecking\tBANK\r\nACCNT\tWages\tEXP\r\n");
    chart("quicken.qif", "!Type:Cat\r\nNWages\r\nNTaxes\r\n");
    chart("zarb.txt", "1000\tChecking\r\n5000\tWages\r\n");
    struct Case {
        SmallInt kind;
        const char* file;  // nullptr: the choice is cancelled
        std::vector<std::string> accounts;
    };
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
        for (COAHndl h = COMPANYWIZARD_FIRSTCOA; h; h = (**h).next) accounts.push_back(Str255((**h).name).utf8());
        EXPECT_EQ(accounts, c.accounts);
        EXPECT_EQ(COMPANYWIZARD_LINKCHARTVALID, !c.accounts.empty());
        EXPECT_TRUE(user.finished());
    }
}

}  // namespace
