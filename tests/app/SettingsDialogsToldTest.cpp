// The dialogs whose OK saves settings, each chosen from its menu as a person
// does: OK tells the file written and its folder, and a full disk or a folder
// that may not be written is named with nothing said to be written.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/MainMenus.h"
#include "calc/ErrorChecker.h"
#include "ledgers/ACHSupport.h"
#include "links/DesignateAccounts.h"
#include "links/K7Export.h"
#include "links/QuickBooksLink.h"
#include "payrun/PrintQueueUnit.h"
#include "payrun/V8MiscUtils.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Platform.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/MainWindow.h"

namespace {

class SettingsDialogs : public payruntest::SampleCompany {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        window_ = mainwindowtest::OpenMainWindow();
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        user.clear();
        platform::test::FailNthWrite(0);
        platform::test::RefuseWritingIn("");
        mainwindowtest::FreeTabData();
        if (window_) DisposeDialog(window_);
        GLOBALVARIABLES_EZWINDOW = nullptr;
        GLOBALVARIABLES_EZEMPLIST = nullptr;
        SampleCompany::TearDown();
    }
    DialogPtr window_ = nullptr;
};

FSSpec FileIn(int slot, const std::string& name) {
    FSSpec spec{};
    spec.parID = GLOBALVARIABLES_ALTVREFS[slot];
    spec.name = Str63(Str255(name));
    return spec;
}
std::string CompanyFileName() { return PStr<33>(TheDefaults().fileNames[kFileCompany]).utf8(); }

// A dialog whose OK saves settings, reached through its menu item.
struct SettingsDialog {
    const char* command;
    SmallInt menu, item, dialog;
    std::function<void()> prepare;  // what the company needs before the command
    std::function<void()> fill;     // what the person does in the dialog before OK
    DialogItemIndex ok;
    DialogItemIndex cancel;  // a failed save leaves the dialog open, and this leaves it (0: it closes)
    const char* what;
    std::function<FSSpec()> file;
    // Tried on a full disk (before the settings are first written, as a
    // resource written over in place needs no room) and in a folder that
    // may not be written, as well as written.
    bool diskFull, readOnly;
};

enum class Ending { Written, DiskFull, ReadOnly };

TEST_F(SettingsDialogs, OKTellsTheSettingsFileWrittenOrWhyNothingWas) {
    platform::ScriptedUser& u = user;
    const SettingsDialog dialogs[] = {
        {"Error Checking Rules…", 15002, 11, 270, [] {}, [] {}, 1, 19, "list of error checking rules",
         [] { return errorchecker::RulesFile(); }, true, true},
        {"Direct Deposit Setup…", 15002, 13, 11310, [] {},
         [&u] {
             u.key("cmd-a").type("011000015").clickItem(10).key("cmd-a").type("9876-54321");
             u.clickItem(28).key("cmd-a").type("021000021").clickItem(30).key("cmd-a").type("07100001");
         },
         1, 2, "direct deposit setup", [] { return FileIn(1, kACHPrefsFileName); }, true, true},
        {"Check Stock Setup…", 15004, 2, kCheckStockSetupDialog, [] {}, [] {}, 1, 0, "check stock setup",
         [] { return FileIn(0, CompanyFileName()); }, true, false},
        {"Check Options… (a direct deposit form chosen)", 15007, 5, kPrintOptionsDialog, [] {},
         [&u] { u.popup(22, 1); }, 1, 0, "choice of direct deposit form",
         [] { return FileIn(0, CompanyFileName()); }, true, false},
        {"Recording Options… (a direct deposit form chosen)", 15007, 6, kRecordOptionsDialog, [] {},
         [&u] { u.popup(22, 1); }, 1, 0, "choice of direct deposit form",
         [] { return FileIn(0, CompanyFileName()); }, false, false},
        {"Assign Columns…", 15013, 1, kK7SetupDialog, [] {}, [] {}, kK7SetupOK, 0, "choice of K7 columns",
         [] { return FileIn(1, kK7SetupFileName); }, true, true},
        {"Link Accounts…", 15012, 1, kDesignateDialogID,
         [] {
             GLOBALVARIABLES_MENULINKTO = 3;
             ASSERT_EQ(links::WriteChartList({"Checking", "Payroll Expenses"}), noErr);
             links::DesignatedLink net;
             net.kind = 1;
             net.account = "Checking";
             ASSERT_EQ(links::SaveDesignatedLinks(3, links::LinkListFileName(3), {net}), noErr);
         },
         [] {}, kDesignateDone, 0, "list of account links",
         [] { return FileIn(links::kLinkListFolderSlot, links::LinkListFileName(3).utf8()); }, true, false},
    };
    for (const SettingsDialog& d : dialogs) {
        d.prepare();
        ASSERT_FALSE(HasFatalFailure()) << d.command;
        for (const Ending ending : {Ending::DiskFull, Ending::ReadOnly, Ending::Written}) {
            if ((ending == Ending::DiskFull && !d.diskFull) || (ending == Ending::ReadOnly && !d.readOnly)) continue;
            SCOPED_TRACE(std::string(d.command) + (ending == Ending::Written    ? ": written"
                                                   : ending == Ending::DiskFull ? ": the disk full"
                                                                                : ": a read-only folder"));
            const FSSpec file = d.file();
            const std::string folder = platform::PathOfDirID(file.parID);
            user.clear();
            user.waitDialog(d.dialog);
            d.fill();
            user.then([ending, folder] {
                if (ending == Ending::DiskFull) platform::test::FillDiskAtNthWrite(1);
                if (ending == Ending::ReadOnly) platform::test::RefuseWritingIn(folder);
            });
            user.clickItem(d.ok).alertButton(1);
            if (ending != Ending::Written && d.cancel) user.waitDialog(d.dialog).clickItem(d.cancel);
            const std::size_t shown = platform::ShownAlerts().size();
            MAINMENUS_DONEWCOMMAND(long(d.menu) << 16 | d.item, EventRecord{});
            platform::test::FailNthWrite(0);
            platform::test::RefuseWritingIn("");
            EXPECT_TRUE(user.finished()) << user.describeScreen();
            ASSERT_EQ(platform::ShownAlerts().size(), shown + 1);
            const std::string told = platform::ShownAlerts().back().texts.at(0);
            const std::string where = "\"" + Str255(file.name).utf8() + "\" in the folder \"" + folder + "\"";
            const std::string cause = ending == Ending::DiskFull ? " could not be written: the disk is full (error "
                                                                 : " could not be written: writing there is not "
                                                                   "permitted (error ";
            if (ending == Ending::Written)
                EXPECT_EQ(told, "The " + std::string(d.what) + " was written: " + where + ".");
            else
                EXPECT_EQ(told.rfind("No " + std::string(d.what) + " was written: " + where + cause, 0), 0u) << told;
        }
    }
}

}  // namespace
