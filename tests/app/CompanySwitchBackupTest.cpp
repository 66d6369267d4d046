// Acting on one company as a whole: finding the company named by a
// chart-of-accounts hand-off file, backing a company up (which makes it
// current) and discarding a company (folder to the Trash, company file deleted).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/InitUtils.h"
#include "app/NewPrefsPasswords.h"
#include "company/MultiMainDLogsLogin.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "tests/support/ScratchHome.h"

namespace {

namespace fs = std::filesystem;
using platform::ScriptedUser;

// Runs the company operations of InitUtils against a scratch home, with the program's own load,
// backup and EIN lookup replaced by recording functions. SetUp installs those in
// CompanyChoiceHooks, and they append to gEvents, so a test can check which steps ran and in what
// order. Other results are read from the disk and from the alerts shown. Clicks and typing are
// queued on ScriptedUser before the call under test, because the dialogs and alerts run inside
// that call.
const std::string kPayrollDir = "Documents/Zeruvu Varezev";
const std::string kDefaultsDir = kPayrollDir + "/Defaults ƒ";

// Lives outside the fixture because the hooks are free functions with no fixture to reach. It
// outlasts a single test, so SetUp clears it.
std::vector<std::string> gEvents;
bool RecordLoad(const Str255& name, bool withChecks) {
    gEvents.push_back((withChecks ? "load+checks " : "load ") + name.utf8());
    return true;
}
void RecordBackup() { gEvents.push_back("backup"); }
// The name is both input and output: it arrives as the bare digits of the EIN and leaves as the
// company name. The input is logged before it is overwritten, and an unknown number leaves it
// unchanged.
bool FindByEIN(Str255& name) {
    gEvents.push_back("ein " + name.utf8());
    if (name.utf8() != "123456789") return false;
    name = Str255("Acme");
    return true;
}

class CompanyOps : public ScratchHome {
protected:
    ScriptedUser& user = ScriptedUser::Get();
    LongInt cleanup_ = 0;
    LongInt trash_ = 0;

    // The order matters: the folders must exist before LocatePayrollFolders looks for them, and
    // the defaults must be loaded before a flag in them is set.
    void SetUp() override {
        ScratchHome::SetUp();
        gEvents.clear();
        // A default password set in the environment of whoever runs the tests could otherwise
        // change the login results.
        unsetenv(newprefs::kDefaultPasswordVariable);
        newprefs::SetFastPasswordHashingForTesting(true);
        fs::create_directories(home() + "/" + kDefaultsDir);
        fs::create_directories(home() + "/Library/Application Support/Zavurozar/Forms");
        ASSERT_TRUE(LocatePayrollFolders());
        ASSERT_TRUE(LoadProgramDefaults());
        // Logins are off unless a test clears this bit again, as the two login tests do.
        TheDefaults().prefFlags |= 1 << pfNoPassword;
        auto& hooks = initutils::CompanyChoiceHooks();
        hooks.loadStartupCompany = &RecordLoad;
        hooks.backupRecords = &RecordBackup;
        hooks.findCompanyFromEIN = &FindByEIN;
        SmallInt vol = 0;
        ASSERT_EQ(FindFolder(kOnSystemDisk, kChewableItemsFolderType, kCreateFolder, &vol, &cleanup_), noErr);
        ASSERT_EQ(FindFolder(kOnSystemDisk, kTrashFolderType, kCreateFolder, &vol, &trash_), noErr);
    }
    // Makes a company in its two separate parts: the marked file in the defaults folder and,
    // unless folder is false, a directory of the same name beside that folder. Discarding has to
    // deal with both, so the tests check them separately.
    void company(const std::string& name, bool folder = true) {
        const LongInt defaults = platform::DirIDOfPath(home() + "/" + kDefaultsDir);
        const Str255 file(name.c_str());
        ASSERT_EQ(HCreate(0, defaults, file, FourCC("DivA"), FourCC("PayC")), noErr);
        HCreateResFile(0, defaults, file);
        const SmallInt ref = HOpenResFile(0, defaults, file, fsRdWrPerm);
        ASSERT_NE(ref, -1);
        AddResource(NewHandle(4), FourCC("v10v"), 128, "");
        CloseResFile(ref);
        if (folder) fs::create_directories(home() + "/" + kPayrollDir + "/" + name + "/Employees ƒ");
    }
    bool companyFile(const std::string& name) const { return fs::exists(home() + "/" + kDefaultsDir + "/" + name); }
    bool companyFolder(const std::string& name) const { return fs::exists(home() + "/" + kPayrollDir + "/" + name); }
    // Keeps the first text of each 1045 alert and skips other alerts, so a test can compare the
    // exact messages in order.
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& a : platform::ShownAlerts())
            if (a.alertID == 1045 && !a.texts.empty()) texts.push_back(a.texts.front());
        return texts;
    }
};

TEST_F(CompanyOps, HandOffFileIsMatchedByCreatorTypeAndPrefix) {
    struct Case {
        const char* file;
        // Four characters and the terminating zero, the form the literals below take.
        char creator[5];
        char type[5];
        bool found;
    };
    // The hits show that the prefix may be in lower case, that dashes and spaces in the number are
    // dropped, and that both TEXT and DivA files count. For example, COA 12 345 6789 reaches
    // FindByEIN as 123456789. Each of the next three cases breaks one condition: prefix, creator
    // or type. The last is well formed, but its number belongs to no company.
    const Case cases[] = {
        {"COA12-3456789", "QB40", "TEXT", true},
        {"coa123456789", "QB40", "TEXT", true},
        {"COA 12 345 6789", "QB40", "DivA", true},
        {"XYZ12-3456789", "QB40", "TEXT", false},
        {"COA12-3456789", "ttxt", "TEXT", false},
        {"COA12-3456789", "QB40", "PayC", false},
        {"COA99-9999999", "QB40", "TEXT", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + std::string(" ") + c.creator + " " + c.type);
        // A file left from an earlier case could match and hide a miss, so the folder is removed.
        // FindFolder then creates it again, and cleanup_ takes the new ID.
        fs::remove_all(platform::PathOfDirID(cleanup_));
        SmallInt vol = 0;
        ASSERT_EQ(FindFolder(kOnSystemDisk, kChewableItemsFolderType, kCreateFolder, &vol, &cleanup_), noErr);
        ASSERT_EQ(HCreate(vol, cleanup_, Str255(c.file), FourCC(c.creator), FourCC(c.type)), noErr);
        // A known value shows whether the call wrote here: a hit stores the file name just as it
        // is on disk, spaces and dashes included, and a miss leaves the text alone.
        GLOBALVARIABLES_G_TAXCONFIGSTRING = Str255("untouched");
        Str255 name;
        EXPECT_EQ(INITUTILS_CHECKFORQBPASS(name), c.found);
        if (c.found) {
            EXPECT_EQ(name.utf8(), "Acme");
            EXPECT_EQ(GLOBALVARIABLES_G_TAXCONFIGSTRING.utf8(), c.file);
        } else {
            EXPECT_EQ(GLOBALVARIABLES_G_TAXCONFIGSTRING.utf8(), "untouched");
        }
    }
}

TEST_F(CompanyOps, HandOffSearchWithoutTheFolderOrAMatchIsFalse) {
    // A sub-folder named like a hand-off file is skipped.
    fs::create_directories(platform::PathOfDirID(cleanup_) + "/COA123456789");
    Str255 name;
    EXPECT_FALSE(INITUTILS_CHECKFORQBPASS(name));
    // FindByEIN would have accepted this number, so the empty log shows that the sub-folder was
    // passed over before any lookup.
    EXPECT_TRUE(gEvents.empty());
}

TEST_F(CompanyOps, DiscardMovesTheFolderToTheTrashAndDeletesTheFile) {
    company("Acme");
    user.alertButton(1);
    EXPECT_EQ(INITUTILS_MOVECOMPANYTODATRASH(Str255("Acme")), noErr);
    EXPECT_FALSE(companyFile("Acme"));
    EXPECT_FALSE(companyFolder("Acme"));
    EXPECT_TRUE(fs::exists(platform::PathOfDirID(trash_) + "/Acme/Employees ƒ"));
    EXPECT_EQ(messages(),
              std::vector<std::string>{"The company file has been deleted and the folder moved to the trash."});
}

TEST_F(CompanyOps, DiscardWithoutTheFolderStillDeletesTheFile) {
    company("Acme", false);
    user.alertButton(1);
    // The missing folder is reported to the user as -43, file not found, but the result is still
    // noErr because the company file itself was deleted.
    EXPECT_EQ(INITUTILS_MOVECOMPANYTODATRASH(Str255("Acme")), noErr);
    EXPECT_FALSE(companyFile("Acme"));
    EXPECT_EQ(messages(), std::vector<std::string>{"Error #-43 deleting company.  Drag the company folder to the "
                                                   "trash to delete the company."});
}

TEST_F(CompanyOps, DiscardWhenTheTrashHoldsTheNameKeepsBothFolders) {
    company("Acme");
    fs::create_directories(platform::PathOfDirID(trash_) + "/Acme/older");
    user.alertButton(1);
    EXPECT_EQ(INITUTILS_MOVECOMPANYTODATRASH(Str255("Acme")), noErr);
    EXPECT_FALSE(companyFile("Acme"));
    EXPECT_FALSE(companyFolder("Acme"));
    EXPECT_TRUE(fs::exists(platform::PathOfDirID(trash_) + "/Acme/older"));
    // The moved folder must take another name, which the test does not fix. It is recognised by
    // its Employees ƒ sub-folder, which the older Acme lacks, so a count of exactly 1 means it
    // arrived once and was not merged.
    int moved = 0;
    for (const auto& e : fs::directory_iterator(platform::PathOfDirID(trash_)))
        moved += fs::exists(e.path() / "Employees ƒ") ? 1 : 0;
    EXPECT_EQ(moved, 1);
}

TEST_F(CompanyOps, DiscardNeverLeavesThePayrollFolderForAPathName) {
    company("Acme");
    user.alertButton(1);
    // Seen from the payroll folder, this path leads up one level and back into the payroll folder
    // itself, so following it would move every company to the Trash.
    const SmallInt r = INITUTILS_MOVECOMPANYTODATRASH(Str255("../Zeruvu Varezev"));
    EXPECT_NE(r, noErr);
    EXPECT_TRUE(fs::exists(home() + "/" + kPayrollDir));
    EXPECT_TRUE(companyFolder("Acme"));
}

TEST_F(CompanyOps, BackupLoadsTheCompanyWithoutChecksThenBacksItUp) {
    INITUTILS_SWITCHCOMPANYBACKUP(Str255("Acme"));
    EXPECT_EQ(gEvents, (std::vector<std::string>{"load Acme", "backup"}));
}

// The dialog's Back up and Restore need the full-access login when passwords are on.
TEST_F(CompanyOps, BackupAndRestoreFromTheChoiceNeedTheFullAccessLogin) {
    ASSERT_TRUE(newprefs::SetPassword(newprefs::PasswordRole::FullAccess, "boss"));
    ASSERT_TRUE(newprefs::SetPassword(newprefs::PasswordRole::Restricted, "clerk"));
    TheDefaults().prefFlags &= ~(1 << pfNoPassword);
    // Quitting the choice would otherwise end the run, and the test with it. The empty handler
    // lets INITUTILS_SWITCHSTARTUP return false instead.
    initutils::SetEndRunHandlerForTesting([] {});
    company("Acme");
    // Static, so the lambda below can count without capturing anything. It keeps its value between
    // runs of the test, hence the separate reset to 0.
    static int restores = 0;
    restores = 0;
    initutils::CompanyChoiceHooks().restoreAll = [](const Str255&) {
        ++restores;
        return false;
    };
    // Four attempts: Back up with the restricted password, refused and then cancelled; Restore,
    // cancelled at once; then each again with the full-access password. Only the last two may act,
    // which gives one load, one backup and one restore below.
    user.waitDialog(kCompanyChoiceDialog)
        .clickItem(kChoiceBackupItem).waitDialog(kLoginDialog).type("clerk").key("return").key("escape")
        .clickItem(kChoiceRestoreItem).waitDialog(kLoginDialog).key("escape")
        .clickItem(kChoiceBackupItem).waitDialog(kLoginDialog).type("boss").key("return")
        .clickItem(kChoiceRestoreItem).waitDialog(kLoginDialog).type("boss").key("return")
        .clickItem(kChoiceQuitItem);
    EXPECT_FALSE(INITUTILS_SWITCHSTARTUP());
    initutils::SetEndRunHandlerForTesting(nullptr);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"load Acme", "backup"}));
    EXPECT_EQ(restores, 1);
}

// New… in the choice makes a company folder and changes the program's
// settings: like Back up and Restore it needs the full-access login when
// passwords are on; a refused or cancelled login never reaches the wizard.
TEST_F(CompanyOps, NewFromTheChoiceNeedsTheFullAccessLogin) {
    ASSERT_TRUE(newprefs::SetPassword(newprefs::PasswordRole::FullAccess, "boss"));
    ASSERT_TRUE(newprefs::SetPassword(newprefs::PasswordRole::Restricted, "clerk"));
    TheDefaults().prefFlags &= ~(1 << pfNoPassword);
    initutils::SetEndRunHandlerForTesting([] {});
    company("Acme");
    static int wizards = 0;
    wizards = 0;
    initutils::CompanyChoiceHooks().openNewCompanyWizard = [](const Str255&) {
        ++wizards;
        return Str255();  // the wizard cancelled: the choice shows again
    };
    // The counter is checked between the steps, not just at the end, so a wizard opened after the
    // cancelled or the restricted login is caught at that point.
    user.waitDialog(kCompanyChoiceDialog)
        .clickItem(kChoiceNewItem).waitDialog(kLoginDialog).key("escape")
        .then([] { EXPECT_EQ(wizards, 0); })
        .clickItem(kChoiceNewItem).waitDialog(kLoginDialog).type("clerk").key("return").key("escape")
        .then([] { EXPECT_EQ(wizards, 0); })
        .clickItem(kChoiceNewItem).waitDialog(kLoginDialog).type("boss").key("return")
        .waitDialog(kCompanyChoiceDialog)
        .clickItem(kChoiceQuitItem);
    EXPECT_FALSE(INITUTILS_SWITCHSTARTUP());
    initutils::SetEndRunHandlerForTesting(nullptr);
    // Shows that the whole script was used up, including the wait for the choice to come back
    // after the cancelled wizard.
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(wizards, 1);
    EXPECT_TRUE(gEvents.empty());
}

}  // namespace
