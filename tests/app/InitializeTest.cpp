// The program's initialisation as a whole, on a scratch payroll folder with a
// company: the folder table, "Pay Defaults", the older menus and the employee
// menu, the rebuilt "Master List" and "Payroll Lists", the repairs at the end;
// the edge cases of the defaults and the employee menu; and every early end
// (agreement declined, company choice quit), which ends the run once, writes
// nothing more and deletes the archives the first-run restore left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "company/EditCompInfoSwitch.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "platform/Zip.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "taxtables/RivodadiSupportOpen.h"
#include "taxtables/engine/RivodadiEngine.h"
#include "tests/app/PayDefaultsResources.h"
#include "tests/support/MenuItems.h"
#include "tests/support/Screens.h"
#include "tests/support/ScratchHome.h"

#ifndef PAYROLL_TAX_FILE
#error "PAYROLL_TAX_FILE names the compiled tax-table file"
#endif
#ifndef PAYROLL_STARTING_DATA
#error "PAYROLL_STARTING_DATA names the starting data the build makes"
#endif

namespace {

namespace fs = std::filesystem;
using platform::ScriptedUser;

const std::string kPayroll = "Documents/Zeruvu Varezev";
const std::string kDefaultsDir = kPayroll + "/Defaults ƒ";
const std::string kPayDefaultsFile = kDefaultsDir + "/Pay Defaults";
const std::string kEmployeesDir = kPayroll + "/Acme/Employee Files ƒ";
const std::string kFormsSupport = "Library/Application Support/Zavurozar/Forms";
const std::string kLogFile = "Documents/Zeruvu Debug Log.txt";
constexpr DialogItemIndex kAgreementAccept = 2;
constexpr DialogItemIndex kAgreementDecline = 3;

int gEndRuns = 0;
void CountEndRun() { ++gEndRuns; }

std::vector<std::string> Items(MenuRef menu) { return testsupport::ReadMenuItems(menu).items; }

bool Checked(MenuRef menu, SmallInt item) {
    SmallInt mark = 0;
    GetItemMark(menu, item, &mark);
    return mark == checkMark;
}

class Initialize : public ScratchHome {
protected:
    ScriptedUser& user = ScriptedUser::Get();

    void SetUp() override {
        ScratchHome::SetUp();
        unsetenv(kDefaultWordVariable);
        newProcess();
    }
    // The program ends and starts again (the platform stays as it is).
    void newProcess() {
        forgetHandles();
        GLOBALVARIABLES_RESETALL();
        gEndRuns = 0;
        initutils::SetEndRunHandlerForTesting(&CountEndRun);
        initutils::SetInstallationFolderForTesting(home() + "/Install");
        platform::SetClockForTesting(platform::MacSeconds(2026, 3, 5, 9, 30, 0));
        PAYROLLVARIABLES_INITCONSOLELOGFILE();
    }
    void TearDown() override {
        RBCloseRivodadi();
        initutils::SetEndRunHandlerForTesting(nullptr);
        forgetHandles();
        ScratchHome::TearDown();
    }
    void forgetHandles() {
        for (Handle* h : {&GLOBALVARIABLES_THEDEFAULTS, &GLOBALVARIABLES_THEACCDEFS, &GLOBALVARIABLES_CURRENTCOMPANY,
                          &GLOBALVARIABLES_EFIELDSETUP, &GLOBALVARIABLES_G_VERSION10COMPINFO,
                          &GLOBALVARIABLES_THECURRENTYTDINDEX}) {
            if (*h) DisposeHandle(*h);
            *h = nullptr;
        }
    }

    LongInt dir(const std::string& relPath) {
        fs::create_directories(home() + "/" + relPath);
        return platform::DirIDOfPath(home() + "/" + relPath);
    }
    void taxFile(const std::string& folder) {
        std::ifstream in(PAYROLL_TAX_FILE, std::ios::binary);
        const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        ASSERT_FALSE(bytes.empty());
        FSSpec spec{};
        FSMakeFSSpec(kVolumeRefNum, dir(folder), Str255(kRivodadiFileName), &spec);
        ASSERT_EQ(FSpCreate(&spec, FourCC("DivA"), FourCC("RBtx"), 0), noErr);
        ASSERT_EQ(platform::WriteResourceFork(spec, bytes), noErr);
    }
    // The forms program's archive beside the program (it holds "Government Forms").
    void formsArchive() {
        writeFile("Work/Zeruvu Zavurozar/Forms.txt", "forms");
        fs::create_directories(home() + "/Work/Zeruvu Zavurozar/Government Forms");
        fs::create_directories(home() + "/Install");
        ASSERT_EQ(platform::zip::PackFolder(home() + "/Work/Zeruvu Zavurozar", home() + "/Install/Zeruvu Zavurozar.zip"),
                  noErr);
        fs::remove_all(home() + "/Work");
    }

    // A payroll folder with the company "Acme" (its employee files and its
    // current list as given), the tax tables delivered and installed alike,
    // and the forms program installed unless told. `adjust` changes the
    // stored defaults. Then the process ends, and start-up begins afresh.
    template <typename Adjust>
    void payrollFolder(const std::vector<std::string>& employeeFiles, const std::vector<std::string>& currentList,
                       bool formsInstalled, Adjust adjust) {
        dir(kDefaultsDir);
        dir(kFormsSupport);
        taxFile("Install/Zeruvu Varezev/Tax Tables ƒ");
        taxFile(kPayroll + "/Tax Tables ƒ");
        ASSERT_TRUE(LocatePayrollFolders());
        ASSERT_TRUE(LoadProgramDefaults());
        ASSERT_TRUE(v10CreateNewCompany("Acme", true));
        saveCompany();
        adjust(TheDefaults());
        ASSERT_EQ(initutils::WriteDefaultBlockFile(TheDefaults()), noErr);

        const LongInt employees = dir(kEmployeesDir);
        for (const std::string& name : employeeFiles)
            ASSERT_EQ(HCreate(kVolumeRefNum, employees, Str255(name), FourCC("DivA"), FourCC("Pr01")), noErr);
        writeList(employees, currentList);
        if (!formsInstalled) fs::remove_all(home() + "/Library/Application Support/Zavurozar");
        newProcess();
    }
    // The company's record and identity as a saved company holds them.
    void saveCompany() {
        CompanyRec company{};
        company.name = PStr<50>("Acme");
        company.ein = PStr<15>("12-3456789");
        company.pairs[1].name = PStr<32>("Check Register");
        company.pairs[5].name = PStr<32>("Acme Check");
        company.pairs[6].name = PStr<32>(kMasterListFileName);
        const LongInt defaults = GLOBALVARIABLES_ALTVREFS[0];
        SmallInt ref = 0;
        ASSERT_EQ(CARBONSUPPORT_FSOPEN(Str255("Acme"), defaults, &ref), noErr);
        LongInt count = sizeof company;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &company, Str255("CompanyRec")), noErr);
        FSClose(ref);
        NewCompRec identity{};
        editcompinfo::IdentityFromCompanyRec(company, identity);
        const SmallInt fork = HOpenResFile(kVolumeRefNum, defaults, Str255("Acme"), fsRdWrPerm);
        ASSERT_GT(fork, 0);
        if (Handle old = Get1Resource(kCompanyInfoType, 128)) {
            RemoveResource(old);
            DisposeHandle(old);
        }
        Handle h = NewHandle(sizeof identity);
        std::memcpy(*h, &identity, sizeof identity);
        AddResource(h, kCompanyInfoType, 128, Str255());
        CloseResFile(fork);
    }
    void payrollFolder(const std::vector<std::string>& employeeFiles = {},
                       const std::vector<std::string>& currentList = {}, bool formsInstalled = true) {
        payrollFolder(employeeFiles, currentList, formsInstalled, [](DefaultBlock&) {});
    }
    // The company's current employee list ("Master List"), written afresh.
    static void writeList(LongInt folder, const std::vector<std::string>& names) {
        const Str255 list(kMasterListFileName);
        HDelete(kVolumeRefNum, folder, list);
        ASSERT_EQ(HCreate(kVolumeRefNum, folder, list, FourCC("DivA"), FourCC("PrEz")), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(kVolumeRefNum, folder, list, fsRdWrPerm, &ref), noErr);
        for (const std::string& name : names) {
            EZEntryRec rec{};
            rec.name = PStr<32>(name);
            rec.dirID = folder;
            LongInt count = sizeof rec;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("EZEntryRec")), noErr);
        }
        FSClose(ref);
    }
    // The records of a list file, read as stored.
    template <typename Rec>
    std::vector<Rec> records(LongInt folder, const char* name, const char* typeName) {
        std::vector<Rec> out;
        SmallInt ref = 0;
        if (HOpenDF(kVolumeRefNum, folder, Str255(name), fsRdPerm, &ref) != noErr) return out;
        for (;;) {
            Rec rec{};
            LongInt count = sizeof rec;
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255(typeName)) != noErr) break;
            out.push_back(rec);
        }
        FSClose(ref);
        return out;
    }
    std::vector<std::string> masterList() {
        std::vector<std::string> names;
        for (const EZEntryRec& r : records<EZEntryRec>(GLOBALVARIABLES_ALTVREFS[1], kMasterListFileName, "EZEntryRec"))
            names.push_back(r.name.utf8());
        return names;
    }
    // The check-form name of the block stored in "Pay Defaults".
    std::string storedCheckForm() {
        const std::string block = readFile(kPayDefaultsFile);
        if (block.size() < 1216) return {};
        const std::size_t at = 692 + 34;
        return Str255::fromBytes(block.substr(at + 1, uint8_t(block[at]))).utf8();
    }
    // The user's part of a successful start: accept, open the only company, accept the year's rates.
    void acceptAndOpen() {
        user.waitDialog(kAgreementDialog).clickItem(kAgreementAccept);
        user.waitDialog(kCompanyChoiceDialog).clickItem(kChoiceOpenItem);
        user.waitAlert().alertButton(kRateChangeAccept);
    }
    void run() {
        INITUTILS_INITIALIZE();
        EXPECT_TRUE(user.finished()) << user.pendingSteps() << " steps left";
    }
};

// What earlier runs left behind is dealt with at the start, before the
// agreement: a posting cut short by the end of the process is undone (the
// person told which, the company's "Payroll Log" told too), and the scratch
// files of rewrites, list rebuilds and backups are removed.
TEST_F(Initialize, AStartUndoesAnUnfinishedPostingAndRemovesScratchFiles) {
    payrollFolder({"Baker, Ann", "Adams, Bob"}, {"Adams, Bob"}, true, [](DefaultBlock&) {});
    const std::string company = home() + "/" + kPayroll + "/Acme";
    const std::string history = home() + "/" + kEmployeesDir + "/Adams, Bob";
    const std::string before = readFile(kEmployeesDir + "/Adams, Bob");
    {
        platform::journal::Journal j;
        ASSERT_TRUE(j.begin(company, "posting a check", "check 1001 of \"Adams, Bob\""));
        ASSERT_TRUE(j.recordGrow(history, before.size()));
        std::ofstream(history, std::ios::binary | std::ios::app) << "rows of a check never finished";
        j.abandon();  // the process ended here
    }
    writeFile(kEmployeesDir + "/._._Master List-a1B2c3", "a rewrite cut short");
    writeFile(".config/._._Zeruvu Prefs-d4E5f6", "a rewrite of a preferences file cut short");
    writeFile("Documents/Payroll Backups/Acme/03:05:26 backup/._._Payroll Backup-g7H8i9", "a backup's scratch copy");
    {
        FSSpec spec{};
        FSMakeFSSpec(0, platform::DirIDOfPath(home() + "/" + kEmployeesDir), Str255("Employee List.tmp"), &spec);
        ASSERT_EQ(FSpCreate(&spec, FourCC("DivA"), FourCC("temp"), 0), noErr);
    }
    writeFile(kEmployeesDir + "/Notes.tmp", "a file of the person's own");
    user.waitAlert().screenshot(testsupport::ScreensFolder("durability") + "/posting-undone.png").alertButton(1);
    acceptAndOpen();
    run();
    ASSERT_FALSE(platform::ShownAlerts().empty());
    EXPECT_NE(platform::ShownAlerts().front().texts.at(0).find(
                  "The program stopped while posting a check (check 1001 of \"Adams, Bob\") of \"Acme\""),
              std::string::npos)
        << platform::ShownAlerts().front().texts.at(0);
    EXPECT_EQ(readFile(kEmployeesDir + "/Adams, Bob"), before);
    EXPECT_FALSE(exists(kPayroll + "/Acme/.journal"));
    EXPECT_NE(readFile(kEmployeesDir + "/Payroll Log").find("Undone after the program stopped: posting a check"),
              std::string::npos);
    EXPECT_FALSE(exists(kEmployeesDir + "/._._Master List-a1B2c3"));
    EXPECT_FALSE(exists(".config/._._Zeruvu Prefs-d4E5f6"));
    EXPECT_FALSE(exists("Documents/Payroll Backups/Acme/03:05:26 backup/._._Payroll Backup-g7H8i9"));
    EXPECT_FALSE(exists(kEmployeesDir + "/Employee List.tmp"));
    EXPECT_TRUE(exists(kEmployeesDir + "/Notes.tmp")) << "not a scratch file of the program";
}

// A company whose record of an unfinished change cannot be read is not
// opened: the record is kept, nothing of the company is changed, the person
// is told.
TEST_F(Initialize, ACompanyWhoseJournalCannotBeReadIsNotOpened) {
    payrollFolder({"Adams, Bob"}, {"Adams, Bob"}, true, [](DefaultBlock&) {});
    const std::string journal = kPayroll + "/Acme/.journal";
    writeFile(journal, "PAYJRNL2 no journal of ours");
    const std::string employee = readFile(kEmployeesDir + "/Adams, Bob");
    user.waitDialog(kAgreementDialog).clickItem(kAgreementAccept);
    user.waitDialog(kCompanyChoiceDialog).clickItem(kChoiceOpenItem);
    user.waitAlert().screenshot(testsupport::ScreensFolder("durability") + "/journal-unreadable.png").alertButton(1);
    run();
    EXPECT_EQ(gEndRuns, 1);
    ASSERT_FALSE(platform::ShownAlerts().empty());
    EXPECT_NE(platform::ShownAlerts().back().texts.at(0).find(
                  "The record of an unfinished change of \"Acme\" cannot be read.  It was kept and the company was not "
                  "opened"),
              std::string::npos)
        << platform::ShownAlerts().back().texts.at(0);
    EXPECT_EQ(readFile(journal), "PAYJRNL2 no journal of ours");
    EXPECT_EQ(readFile(kEmployeesDir + "/Adams, Bob"), employee);
}

// A link (dangling or not) or a folder where the company keeps the mark of
// an open change is named at start with what to do, and the company is not
// opened: nothing is written through it, and nothing of the company changes.
TEST_F(Initialize, ALinkWhereTheJournalsMarkGoesIsNamedAtTheStart) {
    payrollFolder({"Adams, Bob"}, {"Adams, Bob"}, true, [](DefaultBlock&) {});
    const std::string mark = kPayroll + "/Acme/.journal-open";
    fs::create_symlink(home() + "/planted", home() + "/" + mark);
    const std::string employee = readFile(kEmployeesDir + "/Adams, Bob");
    user.waitDialog(kAgreementDialog).clickItem(kAgreementAccept);
    user.waitDialog(kCompanyChoiceDialog).clickItem(kChoiceOpenItem);
    user.waitAlert().alertButton(1);
    run();
    EXPECT_EQ(gEndRuns, 1);
    ASSERT_FALSE(platform::ShownAlerts().empty());
    const std::string told = platform::ShownAlerts().back().texts.at(0);
    EXPECT_NE(told.find("\"Acme\" was not opened: its folder holds \".journal-open\", a link or folder"),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("Delete it, then start again."), std::string::npos) << told;
    EXPECT_TRUE(fs::is_symlink(home() + "/" + mark));
    EXPECT_FALSE(fs::exists(home() + "/planted")) << "nothing written through the link";
    EXPECT_EQ(readFile(kEmployeesDir + "/Adams, Bob"), employee);
    EXPECT_NE(readFile(kLogFile).find("The company folder holds a link or folder where the program keeps"),
              std::string::npos);
}

// An employee file whose companion cannot be read is named at the start and
// in the diagnostic log, not dropped from the lists without a word.
TEST_F(Initialize, ADamagedEmployeeFileIsNamedAtTheStart) {
    payrollFolder({"Baker, Ann", "Adams, Bob"}, {"Adams, Bob"}, true, [](DefaultBlock&) {});
    writeFile(kEmployeesDir + "/._Baker, Ann", "damaged");
    acceptAndOpen();
    user.waitAlert().screenshot(testsupport::ScreensFolder("durability") + "/damaged-employee.png").alertButton(1);
    run();
    ASSERT_FALSE(platform::ShownAlerts().empty());
    EXPECT_NE(platform::ShownAlerts().back().texts.at(0).find("These employee files are damaged and cannot be read: \"Baker, Ann\""),
              std::string::npos)
        << platform::ShownAlerts().back().texts.at(0);
    EXPECT_NE(readFile(kLogFile).find("The employee file \"Baker, Ann\" is damaged"), std::string::npos);
    EXPECT_EQ(readFile(kEmployeesDir + "/._Baker, Ann"), "damaged");
    EXPECT_EQ(masterList(), (std::vector<std::string>{"Adams, Bob"}));
}

// An employee file whose companion is gone (its type and its resource fork
// with it) is named as well: one already paid (his pay history lies beside
// it), and one never paid whose file still holds his record. The other
// employee and the pay history itself are not named.
class InitializeWithoutCompanion : public Initialize, public ::testing::WithParamInterface<bool> {};

TEST_P(InitializeWithoutCompanion, AnEmployeeFileWithoutItsCompanionIsNamedAtTheStart) {
    const bool paid = GetParam();
    payrollFolder({"Baker, Ann", "Adams, Bob"}, {"Baker, Ann", "Adams, Bob"}, true, [](DefaultBlock&) {});
    if (paid)
        ASSERT_EQ(HCreate(kVolumeRefNum, dir(kEmployeesDir), Str255("Baker, Ann.RECS"), FourCC("DivA"), FourCC("Pr08")),
                  noErr);
    else
        writeFile(kEmployeesDir + "/Baker, Ann", std::string(sizeof(NewRecord), '\0'));
    fs::remove(home() + "/" + kEmployeesDir + "/._Baker, Ann");
    acceptAndOpen();
    user.waitAlert().alertButton(1);
    run();
    ASSERT_FALSE(platform::ShownAlerts().empty());
    EXPECT_EQ(platform::ShownAlerts().back().texts.at(0),
              "These employee files are damaged and cannot be read: \"Baker, Ann\".  They were left as they are; "
              "restore them from a backup.");
    EXPECT_NE(readFile(kLogFile).find("The employee file \"Baker, Ann\" is damaged: its companion is missing"),
              std::string::npos);
    EXPECT_EQ(masterList(), (std::vector<std::string>{"Adams, Bob"}));
}
INSTANTIATE_TEST_SUITE_P(PaidOrNot, InitializeWithoutCompanion, ::testing::Bool());

// A direct-deposit file for the bank whose companion is gone lies in the
// employee folder too, but it is no employee file: it is not named as a
// damaged one (which stops every pay run). The check of the waiting files
// at the start reads it and, as it is no file the bank can read, sets it
// aside and says so.
TEST_F(Initialize, ATransmitFileWithoutItsCompanionIsNoDamagedEmployeeFile) {
    payrollFolder({"Baker, Ann", "Adams, Bob"}, {"Baker, Ann", "Adams, Bob"}, true, [](DefaultBlock&) {});
    std::string records;
    for (int i = 0; i < 10; ++i) records += std::string(94, '9') + "\r\n";
    writeFile(kEmployeesDir + "/ACH Transmit File.txt", records);
    acceptAndOpen();
    user.waitAlert().alertButton(1);
    run();
    std::string all;
    for (const platform::ShownAlert& a : platform::ShownAlerts())
        if (!a.texts.empty()) all += a.texts[0] + "\n";
    EXPECT_EQ(all.find("employee files are damaged"), std::string::npos) << all;
    EXPECT_NE(all.find("The Direct Deposit file \"ACH Transmit File.txt\" is damaged: it does not begin with its file "
                       "header and batch header.  It is now \"DO NOT SEND ACH Transmit.txt\" so that it is not sent."),
              std::string::npos)
        << all;
    EXPECT_EQ(readFile(kEmployeesDir + "/DO NOT SEND ACH Transmit.txt"), records);
    EXPECT_EQ(masterList(), (std::vector<std::string>{"Adams, Bob", "Baker, Ann"}));
}

TEST_F(Initialize, AStartEndsWithTheCompanyLoadedAndItsListsAndMenusRebuilt) {
    payrollFolder({"Baker, Ann", "Adams, Bob"}, {"Adams, Bob", "Gone, Carl"}, true, [](DefaultBlock& d) {
        d.optionTexts[0] = PStr<33>("4x");
        d.fileNames[kFileCheckForm] = PStr<33>("Real Form");
        d.fileNames[kFileIncomeItems] = PStr<33>("Old Incomes");
    });
    writeFile(kDefaultsDir + "/" + kCustomerVariantMarkerName, "");
    writeFile(kDefaultsDir + "/MC Default Stationery", "old");
    MenuRef kept = NewMenu(13500, "Employee Lists");
    GLOBALVARIABLES_P7MENUS[19] = kept;
    acceptAndOpen();
    run();
    EXPECT_EQ(gEndRuns, 0);
    EXPECT_FALSE(GLOBALVARIABLES_DONEFLAG);

    // The folder table of the company, and the defaults folder as the folder of "Pay Defaults".
    const LongInt defaults = platform::DirIDOfPath(home() + "/" + kDefaultsDir);
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[0], defaults);
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[1], platform::DirIDOfPath(home() + "/" + kEmployeesDir));
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[6], platform::DirIDOfPath(home() + "/" + kPayroll + "/Tax Tables ƒ"));
    EXPECT_EQ(GLOBALVARIABLES_PDVREFNUM, defaults);
    EXPECT_EQ(GLOBALVARIABLES_SYSVREFNUM, defaults);
    EXPECT_TRUE(GLOBALVARIABLES_G_NEWVIEWERINSTALLED);
    EXPECT_TRUE(RIVODADISUPPORT_G_RIVODADIVALID);

    // The defaults: the company's, repaired; the stored block is not written before the login.
    const DefaultBlock& d = TheDefaults();
    EXPECT_EQ(d.fileNames[kFileCompany].utf8(), "Acme");
    EXPECT_EQ(d.fileNames[kFileEmployeeList].utf8(), "Master List");
    EXPECT_EQ(d.fileNames[kFileIncomeItems].utf8(), "Income Sources");
    EXPECT_EQ(d.fileNames[kFileDeductionItems].utf8(), "Deduction Types");
    EXPECT_EQ(d.fileNames[kFileEmployerItems].utf8(), "Employer Contributions");
    EXPECT_NE(d.fileNames[kFileCheckForm].utf8(), "Zeruvu Whatever");
    EXPECT_EQ(storedCheckForm(), "Real Form");
    EXPECT_EQ(d.optionTexts[0].utf8(), "");
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 100);  // the new register has no check yet
    EXPECT_TRUE(GLOBALVARIABLES_G_CUSTOMERVARIANTON);
    EXPECT_FALSE(GLOBALVARIABLES_G_INTERNALZERUVUVERSION);
    EXPECT_EQ(GLOBALVARIABLES_IMPFILE.utf8(), "**Bad**");
    EXPECT_NE(GLOBALVARIABLES_THECURRENTYTDINDEX, nullptr);

    // The employee menu shows the list as it was; "Master List" then holds every employee file.
    MenuRef employees = GLOBALVARIABLES_THEMENU[12];
    ASSERT_NE(employees, nullptr);
    EXPECT_EQ(Items(employees), (std::vector<std::string>{"Adams, Bob", "Gone, Carl"}));
    SmallInt style = 0;
    GetItemStyle(employees, 2, &style);
    EXPECT_EQ(style, italic);
    GetItemStyle(employees, 1, &style);
    EXPECT_EQ(style, 0);
    EXPECT_EQ(masterList(), (std::vector<std::string>{"Adams, Bob", "Baker, Ann"}));

    // "Payroll Lists": the company, its register and lists, in that order of kinds.
    std::vector<std::pair<SmallInt, std::string>> lists;
    for (const FileDefaults& f : records<FileDefaults>(defaults, "Payroll Lists", "FileDefaults"))
        lists.emplace_back(f.kind, f.name.utf8());
    ASSERT_FALSE(lists.empty());
    EXPECT_TRUE(std::is_sorted(lists.begin(), lists.end(), [](auto& a, auto& b) { return a.first < b.first; }));
    EXPECT_EQ(lists.front(), (std::pair<SmallInt, std::string>{1, "Acme"}));
    EXPECT_NE(std::find(lists.begin(), lists.end(), std::pair<SmallInt, std::string>{3, "Master List"}), lists.end());
    EXPECT_FALSE(exists(kDefaultsDir + "/MC Default Stationery"));

    // The older menus.
    for (auto [slot, id] : {std::pair{2, 1001}, {5, 67}, {6, 70}, {7, 1007}, {8, 65}, {10, 73}, {17, 74}, {18, 80}}) {
        ASSERT_NE(GLOBALVARIABLES_THEMENU[slot], nullptr) << slot;
        EXPECT_EQ(GetMenuID(GLOBALVARIABLES_THEMENU[slot]), id);
    }
    EXPECT_EQ(CountMenuItems(GLOBALVARIABLES_THEMENU[5]), 16);  // items 17 and 18 of menu 67 are gone
    SmallInt cmd = 0;
    GetItemCmd(GLOBALVARIABLES_THEMENU[6], 5, &cmd);
    EXPECT_EQ(cmd, 3);
    EXPECT_FALSE(IsMenuItemEnabled(GLOBALVARIABLES_THEMENU[6], 8));  // no "Payroll Queue"
    EXPECT_TRUE(Checked(GLOBALVARIABLES_THEMENU[7], 9));
    EXPECT_FALSE(IsMenuItemEnabled(GLOBALVARIABLES_THEMENU[7], 1));
    EXPECT_FALSE(IsMenuEnabled(GLOBALVARIABLES_THEMENU[4]));
    const std::vector<std::string> fonts = Items(GLOBALVARIABLES_THEMENU[8]);
    const auto times = std::find(fonts.begin(), fonts.end(), "Times");
    ASSERT_NE(times, fonts.end());
    EXPECT_TRUE(Checked(GLOBALVARIABLES_THEMENU[8], SmallInt(times - fonts.begin() + 1)));
    EXPECT_TRUE(Checked(GLOBALVARIABLES_THEMENU[9], 1));  // 9 points
    EXPECT_EQ(INITUTILS_CHKSMENU, GetMenu(79));
    EXPECT_EQ(GetMenuID(GLOBALVARIABLES_P7MENUS[0]), 1000);
    EXPECT_EQ(GetMenuID(GLOBALVARIABLES_P7MENUS[18]), 13400);
    EXPECT_EQ(Items(GLOBALVARIABLES_P7MENUS[16]), fonts);  // 13005: the fonts
    EXPECT_EQ(GLOBALVARIABLES_P7MENUS[19], kept);
    Rect drag = CARBONSUPPORT_GETDRAGRECT();
    EXPECT_EQ(GLOBALVARIABLES_DRAGRECT.top, drag.top + 25);
    EXPECT_EQ(GLOBALVARIABLES_DRAGRECT.left, drag.left + 4);
    EXPECT_EQ(GLOBALVARIABLES_DRAGRECT.bottom, drag.bottom - 4);
    EXPECT_EQ(GLOBALVARIABLES_DRAGRECT.right, drag.right - 4);
    DisposeMenu(kept);
}

// ---- Edge cases of the defaults and of the employee menu --------------------------------

class InitializeEdge;
struct EdgeCase {
    const char* what;
    void (*prepare)(InitializeEdge&);
    void (*check)(InitializeEdge&);
};

class InitializeEdge : public Initialize, public ::testing::WithParamInterface<EdgeCase> {
public:
    using Initialize::exists;
    using Initialize::home;
    using Initialize::payrollFolder;
    using Initialize::readFile;
    using Initialize::writeFile;
    using Initialize::writeList;
    using Initialize::dir;
};

std::vector<std::string> Numbered(int n) {
    std::vector<std::string> names;
    for (int i = 1; i <= n; ++i) names.push_back("Employee " + std::string(i < 10 ? "00" : i < 100 ? "0" : "") +
                                                 std::to_string(i));
    return names;
}

void SetMenuLinkTo(LongInt kind) {
    const uint8_t stored[] = {uint8_t(kind >> 24), uint8_t(kind >> 16), uint8_t(kind >> 8), uint8_t(kind)};
    paydefaults_test::AddStoredResource(FourCC("Xpfs"), 135, std::vector<uint8_t>(std::begin(stored), std::end(stored)));
}

const EdgeCase kEdgeCases[] = {
    {"a missing Pay Defaults is made anew and the log says so",
     [](InitializeEdge& e) {
         e.payrollFolder();
         ASSERT_EQ(HDelete(kVolumeRefNum, platform::DirIDOfPath(e.home() + "/" + kDefaultsDir), kPayDefaultsName),
                   noErr);
     },
     [](InitializeEdge& e) {
         EXPECT_NE(e.readFile(kLogFile).find("**** defaults were reset ***"), std::string::npos);
         EXPECT_EQ(e.readFile(kPayDefaultsFile).size(), 1216u);
         EXPECT_EQ(TheDefaults().fileNames[kFileCompany].utf8(), "Acme");
     }},
    {"200 listed employees give the first 125 names",
     [](InitializeEdge& e) { e.payrollFolder({}, Numbered(200)); },
     [](InitializeEdge&) {
         const std::vector<std::string> first = Numbered(125);
         EXPECT_EQ(Items(GLOBALVARIABLES_THEMENU[12]), first);
     }},
    {"an empty list gives the seven disabled lines",
     [](InitializeEdge& e) { e.payrollFolder({"Adams, Bob"}, {}); },
     [](InitializeEdge&) {
         MenuRef menu = GLOBALVARIABLES_THEMENU[12];
         EXPECT_EQ(Items(menu), (std::vector<std::string>{"This menu holds", "employees in the", "current EZEntry",
                                                          "list.  When you add", "an employee to the",
                                                          "list, it will show", "up here."}));
         for (SmallInt i = 1; i <= 7; ++i) EXPECT_FALSE(IsMenuItemEnabled(menu, i)) << i;
     }},
    {"a payroll queue enables its items",
     [](InitializeEdge& e) {
         e.payrollFolder();
         // A queue with its resource map (a data fork alone is a queue file
         // half made, which the start removes).
         e.writeFile(kEmployeesDir + "/Payroll Queue", "");
         HCreateResFile(kVolumeRefNum, e.dir(kEmployeesDir), Str255("Payroll Queue"));
         ASSERT_EQ(ResError(), noErr);
     },
     [](InitializeEdge&) {
         for (SmallInt item : {8, 9}) EXPECT_TRUE(IsMenuItemEnabled(GLOBALVARIABLES_THEMENU[6], item)) << item;
     }},
    {"a stored accounting link kind 1 is read as 3",
     [](InitializeEdge& e) {
         e.payrollFolder();
         LocatePayrollFolders();
         SetMenuLinkTo(1);
     },
     [](InitializeEdge&) { EXPECT_EQ(GLOBALVARIABLES_MENULINKTO, 3); }},
    {"a stored accounting link kind 2 stays 2",
     [](InitializeEdge& e) {
         e.payrollFolder();
         LocatePayrollFolders();
         SetMenuLinkTo(2);
     },
     [](InitializeEdge&) { EXPECT_EQ(GLOBALVARIABLES_MENULINKTO, 2); }},
    {"without Xprf the fiscal year is this calendar year and is stored",
     [](InitializeEdge& e) {
         e.payrollFolder();
         LocatePayrollFolders();
         const SmallInt ref = HOpenResFile(0, GLOBALVARIABLES_ALTVREFS[0], Str255(kPayDefaultsName), fsRdWrPerm);
         ASSERT_NE(ref, -1);
         Handle h = Get1Resource(FourCC("Xprf"), 128);
         ASSERT_NE(h, nullptr);
         RemoveResource(h);
         DisposeHandle(h);
         CloseResFile(ref);
     },
     [](InitializeEdge&) {
         const LongWord first = LongWord(platform::MacSeconds(2026, 1, 1, 0, 0, 1));
         const LongWord last = LongWord(platform::MacSeconds(2026, 12, 31, 23, 59, 59));
         EXPECT_EQ(GLOBALVARIABLES_FY1, first);
         EXPECT_EQ(GLOBALVARIABLES_FY2, last);
         std::string name;
         const auto stored = paydefaults_test::StoredResource(FourCC("Xprf"), 128, &name);
         const std::vector<uint8_t> expected = {uint8_t(first >> 24), uint8_t(first >> 16), uint8_t(first >> 8),
                                                uint8_t(first),       uint8_t(last >> 24),  uint8_t(last >> 16),
                                                uint8_t(last >> 8),   uint8_t(last)};
         EXPECT_EQ(stored, expected);
         EXPECT_EQ(name, "Excess prefs");
     }},
    // An old stored bit once cleared most of the folder table here; the
    // lists would then have been written into the volume's root.
    {"prefFlags bit 27 keeps the folder table",
     [](InitializeEdge& e) {
         e.payrollFolder({"Adams, Bob"}, {"Adams, Bob"}, true,
                                                       [](DefaultBlock& d) { d.prefFlags |= LongInt(1) << 27; });
     },
     [](InitializeEdge& e) {
         EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[1], platform::DirIDOfPath(e.home() + "/" + kEmployeesDir));
         EXPECT_TRUE(e.exists(kEmployeesDir + "/Master List"));
         EXPECT_FALSE(e.exists("Master List"));
         EXPECT_FALSE(e.exists("Payroll Lists"));
     }},
};

TEST_P(InitializeEdge, Case) {
    const EdgeCase& c = GetParam();
    SCOPED_TRACE(c.what);
    c.prepare(*this);
    if (HasFatalFailure()) return;
    newProcess();
    acceptAndOpen();
    run();
    EXPECT_EQ(gEndRuns, 0);
    c.check(*this);
}

INSTANTIATE_TEST_SUITE_P(Edges, InitializeEdge, ::testing::ValuesIn(kEdgeCases));

// ---- Early ends ------------------------------------------------------------------------------

// Each refusal ends the run once; nothing after it runs or writes, and the
// archive copies the first-run restore left in Documents are deleted.
TEST_F(Initialize, EveryEarlyEndEndsTheRunOnceWritesNothingMoreAndDeletesTheArchives) {
    enum class Setting { FormsArchiveOnly, FreshAccount };
    struct Case {
        const char* what;
        Setting setting;
        bool declineAgreement;  // otherwise the company choice is quit
    };
    const Case cases[] = {
        {"agreement declined, forms archive left", Setting::FormsArchiveOnly, true},
        {"agreement declined on a fresh account, both archives left", Setting::FreshAccount, true},
        {"company choice quit, forms archive left", Setting::FormsArchiveOnly, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home());
        fs::create_directories(home());
        platform::ResetForTesting();
        ASSERT_GT(platform::OpenApplicationResFile(PAYROLL_RESOURCE_FILE), 0);
        newProcess();
        user.clear();

        formsArchive();
        if (c.setting == Setting::FreshAccount) {
            fs::copy_file(PAYROLL_STARTING_DATA, home() + "/Install/Starting Data.zip");
            user.waitAlert().alertButton(1);  // install a new payroll folder
        } else {
            payrollFolder({"Adams, Bob"}, {"Adams, Bob"}, false,
                          [](DefaultBlock& d) { d.fileNames[kFileCheckForm] = PStr<33>("Real Form"); });
            HDelete(kVolumeRefNum, platform::DirIDOfPath(home() + "/" + kDefaultsDir), "Payroll Lists");
        }
        const std::string storedBefore = exists(kPayDefaultsFile) ? readFile(kPayDefaultsFile) : "";
        std::string storedAtChoice;
        std::vector<bool> archivesLeft;
        user.waitDialog(kAgreementDialog).then([&] {
            archivesLeft = {exists("Documents/Zeruvu Zavurozar.zip"), exists("Documents/Starting Data.zip")};
        });
        if (c.declineAgreement) {
            user.clickItem(kAgreementDecline);
        } else {
            user.clickItem(kAgreementAccept);
            user.waitDialog(kCompanyChoiceDialog)
                .then([&] { storedAtChoice = readFile(kPayDefaultsFile); })
                .clickItem(kChoiceQuitItem);
        }
        run();

        EXPECT_EQ(gEndRuns, 1);
        EXPECT_EQ(archivesLeft, (std::vector<bool>{true, c.setting == Setting::FreshAccount}));
        EXPECT_FALSE(exists("Documents/Zeruvu Zavurozar.zip"));
        EXPECT_FALSE(exists("Documents/Starting Data.zip"));
        EXPECT_TRUE(exists("Documents/Zeruvu Zavurozar/Forms.txt"));  // what they held stays
        if (c.declineAgreement) {
            EXPECT_EQ(GLOBALVARIABLES_THEDEFAULTS, nullptr);
            if (c.setting == Setting::FormsArchiveOnly) {
                EXPECT_EQ(readFile(kPayDefaultsFile), storedBefore);
            }
        } else {
            ASSERT_FALSE(storedAtChoice.empty());
            EXPECT_EQ(readFile(kPayDefaultsFile), storedAtChoice);
            EXPECT_FALSE(exists(kDefaultsDir + "/Payroll Lists"));
        }
        EXPECT_EQ(GLOBALVARIABLES_THEMENU[12], nullptr);
        forgetHandles();
        RBCloseRivodadi();
    }
}

// A company choice that gives no company without quitting (the chosen
// company does not load) ends the run too; nothing after it runs.
TEST_F(Initialize, NoCompanyChosenEndsTheRun) {
    payrollFolder();
    initutils::CompanyChoiceHooks().loadStartupCompany = [](const Str255&, bool) { return false; };
    user.waitDialog(kAgreementDialog).clickItem(kAgreementAccept);
    user.waitDialog(kCompanyChoiceDialog).clickItem(kChoiceOpenItem);
    run();
    EXPECT_EQ(gEndRuns, 1);
    EXPECT_TRUE(initutils::RunEnded());
    EXPECT_EQ(GLOBALVARIABLES_THEMENU[12], nullptr);
    forgetHandles();
    RBCloseRivodadi();
}

// Without a test's handler a refusal ends the process inside the agreement
// step; the archive copies go all the same.
TEST_F(Initialize, ArchivesAreDeletedWhenARefusalEndsTheProcess) {
    formsArchive();
    payrollFolder({}, {}, false);
    initutils::SetEndRunHandlerForTesting(nullptr);  // the process really ends
    user.waitDialog(kAgreementDialog)
        .then([&] {
            if (!exists("Documents/Zeruvu Zavurozar.zip")) std::_Exit(3);  // no archive to delete: no test
        })
        .clickItem(kAgreementDecline);
    EXPECT_EXIT(INITUTILS_INITIALIZE(), ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(exists("Documents/Zeruvu Zavurozar/Forms.txt"));
    EXPECT_FALSE(exists("Documents/Zeruvu Zavurozar.zip"));
    user.clear();
}

}  // namespace
