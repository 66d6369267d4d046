// Company requests of the accounting program: which opened files count as a
// chart hand-off, the look-up of a company by its EIN, and the open-documents
// event that reads a hand-off's chart for the company it names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainMenus.h"
#include "company/EditCompInfo.h"
#include "links/CompanyRequests.h"
#include "links/QuickBooksLink.h"
#include "platform/AppleEvents.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Memory.h"
#include "platform/ScriptedUser.h"
#include "storage/CarbonSupport.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"

namespace {

using platform::ScriptedUser;
using platform::ShownAlerts;

// A chart of the accounting program: three header lines, then its accounts.
std::string Chart(const std::string& account) { return "!ACCNT\tNAME\r\n!CLASS\r\n!X\r\nACCNT\t" + account + "\tBANK\r\n"; }

class CompanyRequests : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        for (const char* dir : {"defaults", "emp"}) std::filesystem::create_directories(home() + "/" + dir);
        GLOBALVARIABLES_ALTVREFS[0] = platform::DirIDOfPath(home() + "/defaults");
        GLOBALVARIABLES_ALTVREFS[1] = platform::DirIDOfPath(home() + "/emp");
        SmallInt volume = 0;
        ASSERT_EQ(FindFolder(kOnSystemDisk, kChewableItemsFolderType, kCreateFolder, &volume, &handOff), noErr);
        handOffPath = platform::PathOfDirID(handOff);
        OpenCompanyWithEIN("12-3456789");
        MAINMENUS_SETUPAPPLEEVENTS();
    }
    void TearDown() override {
        user.clear();
        if (GLOBALVARIABLES_CURRENTCOMPANY) DisposeHandle(GLOBALVARIABLES_CURRENTCOMPANY);
        GLOBALVARIABLES_CURRENTCOMPANY = nullptr;
        ScratchHome::TearDown();
    }

    static void OpenCompanyWithEIN(const char* ein) {
        if (GLOBALVARIABLES_CURRENTCOMPANY) DisposeHandle(GLOBALVARIABLES_CURRENTCOMPANY);
        GLOBALVARIABLES_CURRENTCOMPANY = NewHandleClear(sizeof(NewCompRec));
        (**reinterpret_cast<NewCompRec**>(GLOBALVARIABLES_CURRENTCOMPANY)).ein = PStr<15>(ein);
    }
    // A company file of the company folder with that EIN in its identity
    // (none when ein is nil).
    void MakeCompany(const char* name, const char* ein, OSType type = kCompanyFileType) {
        const LongInt folder = GLOBALVARIABLES_ALTVREFS[0];
        ASSERT_EQ(CARBONSUPPORT_CREATE(Str255(name), folder, kCompanyCreator, type), noErr);
        if (!ein) return;
        NewCompRec identity{};
        identity.name = PStr<50>(name);
        identity.ein = PStr<15>(ein);
        ASSERT_EQ(EDITCOMPINFO_PUTRESOURCE(Str255(name), folder, kCompanyInfoType, kCompanyResID, &identity,
                                           Size(sizeof identity), "NewCompHndl"),
                  noErr);
    }
    // A file the accounting program would send (creator 'QB40', 'TEXT').
    FSSpec MakeChart(const std::string& folderPath, const std::string& name, const std::string& account) {
        {
            std::ofstream(folderPath + "/" + name, std::ios::binary) << Chart(account);
        }
        FSSpec spec{};
        EXPECT_EQ(FSMakeFSSpec(0, platform::DirIDOfPath(folderPath), Str255(name.c_str()), &spec), noErr) << name;
        FInfo info{};
        EXPECT_EQ(FSpGetFInfo(&spec, &info), noErr);
        info.fdCreator = FourCC("QB40");
        info.fdType = FourCC("TEXT");
        EXPECT_EQ(FSpSetFInfo(&spec, &info), noErr);
        return spec;
    }
    static std::vector<std::string> SavedChart() {
        std::vector<std::string> accounts;
        links::ReadChartList(accounts);
        return accounts;
    }
    // The open-documents event for these files, handled as the main loop does.
    static OSErr OpenDocuments(const std::vector<FSSpec>& files) {
        EXPECT_EQ(platform::PostAppleEvent(kCoreEventClass, kAEOpenDocuments, files), noErr);
        EventRecord e{};
        EXPECT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
        GLOBALVARIABLES_THEERR = 1;
        MAINMENUS_DOHIGHLEVELEVENT(e);
        return GLOBALVARIABLES_THEERR;
    }
    static std::string LastAlert() {
        if (ShownAlerts().empty()) return "(no alert)";
        std::string all;
        for (const std::string& t : ShownAlerts().back().texts) all += t;
        return all;
    }

    ScriptedUser& user = ScriptedUser::Get();
    LongInt handOff = 0;
    std::string handOffPath;
};

TEST_F(CompanyRequests, OnlyCOAAndTheNineDigitsOfAnEINNameAHandOff) {
    struct Case {
        const char* name;
        const char* digits;  // empty: no hand-off
    };
    const Case cases[] = {
        {"COA123456789", "123456789"},
        {"coa123456789", "123456789"},
        {"Coastline.txt", ""},
        {"COA", ""},
        {"COA12345678", ""},         // eight digits
        {"COA1234567890", ""},       // ten
        {"COA12-3456789", ""},       // the hyphen of a written EIN
        {"COA123456789.txt", ""},    // anything after the digits
        {"COA 123456789", ""},
        {"XCOA123456789", ""},
    };
    for (const Case& c : cases) {
        std::string digits = "stale";
        EXPECT_EQ(links::HandOffEIN(Str255(c.name), digits), *c.digits != 0) << c.name;
        EXPECT_EQ(digits, c.digits) << c.name;
    }
    EXPECT_EQ(links::EINDigits("12-3456789"), "123456789");
}

TEST_F(CompanyRequests, ACompanyIsFoundByTheDigitsOfItsEIN) {
    MakeCompany("Acme Tools", "12-3456789");
    MakeCompany("Baker Farms", "987654321");
    MakeCompany("Bare", nullptr);                                  // no identity: passed over
    MakeCompany("Notes", "555555555", FourCC("TEXT"));             // no company file
    std::filesystem::create_directories(home() + "/defaults/Folder");
    struct Case {
        const char* ein;
        bool found;
        const char* result;
    };
    const Case cases[] = {
        {"123456789", true, "Acme Tools"},
        {"987654321", true, "Baker Farms"},
        {"555555555", false, "555555555"},
        {"000000000", false, "000000000"},
    };
    for (const Case& c : cases) {
        Str255 ein(c.ein);
        EXPECT_EQ(FindCompanyFromEIN(ein), c.found) << c.ein;
        EXPECT_EQ(ein.utf8(), c.result);
    }
}

// Four files are opened at once: a file "Coastline.txt", one named "COA"
// with no EIN, a hand-off name outside the hand-off folder and one inside.
// Only the last is read, and only the last is deleted.
TEST_F(CompanyRequests, OnlyAHandOffInTheHandOffFolderIsTakenAndDeleted) {
    const std::vector<FSSpec> files = {
        MakeChart(handOffPath, "Coastline.txt", "From Coastline"),
        MakeChart(handOffPath, "COA", "From no EIN"),
        MakeChart(home(), "COA123456789", "From elsewhere"),
        MakeChart(handOffPath, "COA123456789", "Checking"),
    };
    // The note about the file outside the hand-off folder.
    user.waitAlert().screenshot(testsupport::ScreensFolder("links") + "/handoff-outside-folder.png").alertButton(1);
    EXPECT_EQ(OpenDocuments(files), noErr);
    ASSERT_EQ(ShownAlerts().size(), 1u);
    EXPECT_EQ(ShownAlerts().back().kind, kAlertNoteAlert);
    EXPECT_NE(LastAlert().find("\"COA123456789\" was not read"), std::string::npos) << LastAlert();
    EXPECT_EQ(SavedChart(), std::vector<std::string>{"Checking"});
    EXPECT_TRUE(exists("COA123456789"));
    EXPECT_TRUE(std::filesystem::exists(handOffPath + "/Coastline.txt"));
    EXPECT_TRUE(std::filesystem::exists(handOffPath + "/COA"));
    EXPECT_FALSE(std::filesystem::exists(handOffPath + "/COA123456789"));
    EXPECT_TRUE(user.finished());
}

TEST_F(CompanyRequests, TheOpenCompanysEINNeedsNoSwitchAndAnUnknownOneIsRefused) {
    // The open company's EIN written with a hyphen, the name in lower case.
    const FSSpec same = MakeChart(handOffPath, "coa123456789", "Checking");
    EXPECT_TRUE(QUICKBOOKSLINK_QBCHECKCOMPANY(same));
    EXPECT_TRUE(ShownAlerts().empty()) << LastAlert();

    // No company has this EIN: said with its digits; the chart and the file stay.
    MakeCompany("Acme Tools", "12-3456789");
    const FSSpec unknown = MakeChart(handOffPath, "COA999999999", "Savings");
    user.alertButton(1);
    EXPECT_EQ(OpenDocuments({unknown}), noErr);
    ASSERT_EQ(ShownAlerts().size(), 1u);
    EXPECT_EQ(LastAlert(),
              "QuickBooks has requested that another company be opened, but no company with the Federal EIN "
              "\"999999999\" exists.");
    EXPECT_TRUE(SavedChart().empty());
    EXPECT_TRUE(std::filesystem::exists(handOffPath + "/COA999999999"));

    // Another known company, but no main window to switch on: the switch is
    // refused, and nothing is read.
    MakeCompany("Baker Farms", "98-7654321");
    const FSSpec other = MakeChart(handOffPath, "COA987654321", "Savings");
    user.alertButton(1);
    EXPECT_FALSE(QUICKBOOKSLINK_QBCHECKCOMPANY(other));
    EXPECT_EQ(LastAlert(), "QuickBooks has requested that another company be opened, but you cancelled the operation.");
    EXPECT_TRUE(std::filesystem::exists(handOffPath + "/COA987654321"));
    EXPECT_TRUE(user.finished());
}

}  // namespace
