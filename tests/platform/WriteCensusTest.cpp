// The census of the commands that write a file: every command of the menu
// bar (and so every Command key) is listed with what it writes. One that
// writes a file the person is to find (a backup, a bank file, an export, a
// filing file, a report saved as text) or the time card names the test that
// gives it through the person's door and reads the message saying what was
// written where, or why nothing was; one that prints names the test of the
// message given when no printer took the document. The menus are read from
// the program's own resource file, so a command added to a menu and missing
// here fails the census, and so does a row naming a test that is gone.
// A second table lists every place that asks where to write a file through
// the save dialog (menu commands, and buttons and windows of their own),
// read from the sources by the prompt it asks with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#ifndef PAYROLL_SOURCE_DIR
#error "PAYROLL_SOURCE_DIR names the source tree"
#endif

namespace {

namespace fs = std::filesystem;

enum class Writes {
    Nothing,  // the command writes no file (it shows, opens a window or page, or sets a choice)
    Told,     // it writes a file and a message says what was written where, or why nothing was
    Printed,  // it prints: a document no printer took is kept as a PDF, and where is told
    // It saves the company's records or the program's settings where the
    // program keeps them, and does not yet say when it is done (a save
    // dialog's row: why it says nothing is its note).
    Books,
};

struct Command {
    int menu;
    const char* item;
    Writes writes;
    const char* test;  // Suite.Name of the test that reads its message (Told and Printed)
};

constexpr const char* kPrintTold = "PrintingTest.AFailedPrintWithoutThePrintDialogIsToldWhereAPersonWatches";
constexpr const char* kBackupTold = "Backup.FileMenusBackUpTheOpenCompany";
constexpr const char* kSaveTold = "EmployeeSession.EveryDoorOfSaveTellsTheEmployeeFileWritten";
constexpr const char* kCheckTold = "PayRunScreen.RecordAndQueueTellTheCheckWrittenOrWhyNot";
constexpr const char* kSettingsTold = "SettingsDialogs.OKTellsTheSettingsFileWrittenOrWhyNothingWas";
constexpr const char* kNoteTold = "NotesEditor.SaveAsTellsTheFileWrittenOrWhyNothingWas";
constexpr const char* kTableTold = "TaxMaster.TypingAndTabFillTheBracketsAndSaveWritesTheTablesInUse";

const Command kCommands[] = {
    {15000, "About Zeruvu Varezev…", Writes::Nothing, nullptr},
    // File
    {15001, "New Employee", Writes::Nothing, nullptr},
    {15001, "Save", Writes::Told, kSaveTold},
    {15001, "Save As…", Writes::Told, kSaveTold},
    {15001, "Print/View Report Queue", Writes::Printed, kPrintTold},
    {15001, "Open Liability Register…", Writes::Nothing, nullptr},
    {15001, "Record Liability Payment…", Writes::Told, "RegisterCommands.VoidAndDeleteActOnlyOnTheSelectedEntry"},
    {15001, "Import Employees…", Writes::Told, "EmployeeImport.ValuesOutOfRangeAreRefusedAndAnUpdateIsAskedAndLogged"},
    {15001, "Import Hours from Time Cards", Writes::Nothing, nullptr},
    {15001, "Page Setup…", Writes::Nothing, nullptr},
    {15001, "Post Payroll Liabilities…", Writes::Told, "PostPayroll.RecordingWritesEveryChosenCheckIntoTheRegisters"},
    {15001, "Print Mailing Labels…", Writes::Printed, kPrintTold},
    {15001, "Create Direct Deposit File…", Writes::Told, "ACHTest.TransmitFileOfTwoEmployeesOneSplitAcrossTwoAccounts"},
    {15001, "Backup…", Writes::Told, kBackupTold},
    {15001, "Restore…", Writes::Told, "RestoreOnScreen.TheEmployeesTabShowsTheRestoredFileAndASaveKeepsIt"},
    {15001, "Quit", Writes::Told, "Backup.SecondBackupOfTheDayReplacesOnlyWhenTheQuestionIsAnswered"},
    // Edit
    {15002, "Undo", Writes::Nothing, nullptr},
    {15002, "Cut", Writes::Nothing, nullptr},
    {15002, "Copy", Writes::Nothing, nullptr},
    {15002, "Paste", Writes::Nothing, nullptr},
    {15002, "Clear", Writes::Nothing, nullptr},
    {15002, "Find and Replace…", Writes::Told, "FindReplace.ReplaceAllChangesTheRegularPayOnlyAndSurvivesTheNextSave"},
    {15002, "Update Rates…", Writes::Told, "RateUpdate.TheDialogTellsTheRateWrittenOrWhyNothingWas"},
    {15002, "Error Checking Rules…", Writes::Told, kSettingsTold},
    {15002, "Direct Deposit Setup…", Writes::Told, kSettingsTold},
    // (The rates are set in the employee shown; the employee's Save writes them.)
    {15002, "Bonus Tax Rates…", Writes::Nothing, nullptr},
    // Activities
    {15003, "Look-up Tables…", Writes::Told, kTableTold},
    {15003, "Notes…", Writes::Told, kNoteTold},
    {15003, "Time Cards…", Writes::Told, "TimeCardWindow.SaveAndCommandSTellTheTimeCardWrittenToEveryLogin"},
    {15003, "Reminders Calendar…", Writes::Told, "ReminderCalendarTest.SaveTellsTheReminderWrittenOrWhyNot"},
    {15003, "Show Reminders Due", Writes::Nothing, nullptr},
    {15003, "To-Do List…", Writes::Books, nullptr},
    {15003, "Year-End Checklist…", Writes::Books, nullptr},
    // Utilities
    {15004, "Edit Check Form…", Writes::Books, nullptr},
    {15004, "Check Stock Setup…", Writes::Told, kSettingsTold},
    {15004, "Print Time Cards…", Writes::Printed, kPrintTold},
    {15004, "Import Time Clock File…", Writes::Books, nullptr},
    {15004, "Close Out Year…", Writes::Told, "YearCloser.TheCommandClosesOutWhatTheDialogChose"},
    {15004, "Payment History…", Writes::Books, nullptr},
    {15004, "Employee Evaluations…", Writes::Books, nullptr},
    // Size
    {15006, "7", Writes::Nothing, nullptr},
    {15006, "9", Writes::Nothing, nullptr},
    {15006, "10", Writes::Nothing, nullptr},
    {15006, "12", Writes::Nothing, nullptr},
    {15006, "14", Writes::Nothing, nullptr},
    {15006, "Other…", Writes::Nothing, nullptr},
    // Process
    {15007, "Print Check", Writes::Printed, kPrintTold},
    {15007, "Record Check Without Printing", Writes::Told, kCheckTold},
    {15007, "Add Check to Payroll Queue", Writes::Told, kCheckTold},
    {15007, "Check Options…", Writes::Told, kSettingsTold},
    {15007, "Recording Options…", Writes::Told, kSettingsTold},
    {15007, "Next Employee", Writes::Nothing, nullptr},
    {15007, "Previous Employee", Writes::Nothing, nullptr},
    {15007, "Process All Employees…", Writes::Told, "PayRunSession.TheAutomaticPayRunQueuesEveryEmployeeOfTheList"},
    // Reports: a report saved as text is followed by the question "Which
    // program should own the text file you just saved?", or by why it was not.
    {15008, "New EZ Report…", Writes::Books, nullptr},
    {15008, "Edit Report…", Writes::Books, nullptr},
    {15008, "Report to Text File…", Writes::Told, "EveryReportSession.EveryReportOfTheTabRunsToThePreviewAPDFAndAText"},
    {15008, "Preview Report", Writes::Nothing, nullptr},
    {15008, "Print Report…", Writes::Printed, kPrintTold},
    {15008, "Send Reports to Accountant…", Writes::Told,
     "AccountantHandoff.SavingWritesThePlainFileWhereTheUserChoseAndMailsNothing"},
    // Pay History
    {15009, "Enter Check by Hand…", Writes::Nothing, nullptr},
    {15009, "Duplicate Check", Writes::Nothing, nullptr},
    {15009, "Save Check", Writes::Told, "PayHistoryTab.SaveCheckTellsTheCheckSavedOrWhyNot"},
    {15009, "Delete Check…", Writes::Told, "PayHistoryTab.DeleteCheckTellsTheCheckDeletedOrWhyNot"},
    {15009, "Add Pay Item…", Writes::Nothing, nullptr},
    {15009, "Remove Pay Item…", Writes::Nothing, nullptr},
    {15009, "Reprint Check…", Writes::Printed, kPrintTold},
    {15009, "Revert to Saved Check", Writes::Nothing, nullptr},
    // The accounting links
    {15010, "Link Accounts…", Writes::Told, kSettingsTold},
    {15010, "Open Accounting Program", Writes::Nothing, nullptr},
    {15011, "Link Accounts…", Writes::Told, kSettingsTold},
    {15011, "Open Accounting Program", Writes::Nothing, nullptr},
    {15012, "Link Accounts…", Writes::Told, kSettingsTold},
    {15012, "Open Accounting Program", Writes::Nothing, nullptr},
    {15013, "Assign Columns…", Writes::Told, kSettingsTold},
    {15013, "Post Payroll…", Writes::Told, "K7Export.OldK7PostingAsksForTheDatesAndExports"},
    {15013, "Open Accounting Program", Writes::Nothing, nullptr},
    {15014, "Link Accounts…", Writes::Told, kSettingsTold},
    {15014, "Open Accounting Program", Writes::Nothing, nullptr},
    {15015, "Link Accounts…", Writes::Told, kSettingsTold},
    {15015, "Open Accounting Program", Writes::Nothing, nullptr},
    {15016, "Link Accounts…", Writes::Told, kSettingsTold},
    {15016, "Open Accounting Program", Writes::Nothing, nullptr},
    {15017, "Posting Setup…", Writes::Told, "ExportSetup.TheTextListingIsWrittenForTheChosenListAndDate"},
    // Internet, Purchases, Help
    {16000, "Check for Updates…", Writes::Told, "Updater.TheHandOffIsToldWrittenOrWhyNot"},
    {16000, "Request a Webcast…", Writes::Nothing, nullptr},
    {16000, "Payroll Reports Page", Writes::Nothing, nullptr},
    {16000, "Support Page", Writes::Nothing, nullptr},
    {16001, "Order Checks and Forms…", Writes::Nothing, nullptr},
    {16001, "Renew Support…", Writes::Nothing, nullptr},
    {16001, "W-2 Electronic Filing…", Writes::Told, "EFileRun.TheFileIsWrittenOwnerOnlyAndTheRunSaysWhere"},
    {167, "Send Support Request…", Writes::Nothing, nullptr},
    {167, "E-mail Support…", Writes::Nothing, nullptr},
    {167, "Support Questions…", Writes::Nothing, nullptr},
    {167, "Online Documentation…", Writes::Nothing, nullptr},
    {167, "Manuals", Writes::Nothing, nullptr},
    {167, "Help Documents", Writes::Nothing, nullptr},
    {167, "Show Help Captions", Writes::Nothing, nullptr},
};

// A place that asks where to write a file through the save dialog: the
// source file that asks, the prompt it asks with, and the door a person
// uses to get there.
struct SaveDialogDoor {
    const char* source;
    const char* prompt;
    const char* door;
    Writes writes;
    const char* test;  // Told: the test that reads its message
    const char* note;  // Books: why it says nothing yet
};

constexpr const char* kOlderFormatsTold = "ExportSetup.TheOlderFormatsSayWhereTheyWroteTheirFile";

const SaveDialogDoor kSaveDialogDoors[] = {
    {"app/TEditor.cpp", "Save TEXT file as:", "the notes window's File > Save As… (and Save of an untitled note)",
     Writes::Told, kNoteTold, nullptr},
    {"ledgers/V9RegistersCommands.cpp", "Save export as:", "the register window's Print button with Option (Export)",
     Writes::Told, "RegisterExport.TheExportTellsTheFileWrittenOrWhyNothingWas", nullptr},
    {"links/K7Export.cpp", "Save export file as:", "Post Payroll… and Posting Setup…'s Export in the old format",
     Writes::Told, "K7Export.OldK7PostingAsksForTheDatesAndExports", nullptr},
    {"links/OlderQIFExport.cpp", "Save export file as:", "Posting Setup…'s Export with a QIF, IIF or Big Business format",
     Writes::Told, kOlderFormatsTold, nullptr},
    {"links/TextExport.cpp", "Save export file as:", "Posting Setup…'s Export as a text listing", Writes::Told,
     "ExportSetup.TheTextListingIsWrittenForTheChosenListAndDate", nullptr},
    {"links/ZarbSupport.cpp", "Save export file as:", "Posting Setup…'s Export with a Zarb journal format",
     Writes::Told, kOlderFormatsTold, nullptr},
    {"reports/framework/ReportUtils.cpp", "Save text file report as:",
     "Report to Text File… and the Reports tab's Text button", Writes::Told,
     "EveryReportSession.EveryReportOfTheTabRunsToThePreviewAPDFAndAText", nullptr},
    {"taxtables/TaxMaster.cpp", "Save look-up table as:", "the look-up tables window's File > Save As…",
     Writes::Told, kTableTold, nullptr},
    {"ui/Help.cpp", "Save file as", "the help window's Save button", Writes::Told,
     "OlderHelp.SaveReplacesTheFileWithThePlainText", nullptr},
    {"yearend/AccountantHandoff.cpp", "Save payroll data as:", "Send Reports to Accountant…", Writes::Told,
     "AccountantHandoff.SavingWritesThePlainFileWhereTheUserChoseAndMailsNothing", nullptr},
    {"yearend/EFileW2s.cpp", "Save \"W2REPORT\" as:", "W-2 Electronic Filing…", Writes::Told,
     "EFileRun.TheFileIsWrittenOwnerOnlyAndTheRunSaysWhere", nullptr},
    {"yearend/ExchangeExport.cpp", "Save text file report as:", "the Reports tab's universal export (report 199)",
     Writes::Told, "ExchangeReportDispatch.Report199WritesTheExchangeFile", nullptr},
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

struct MenuItem {
    int menu;
    std::string item;
};

// The items of the menu bar's menus (15000 to 15017, Internet, Purchases and
// Help) in a resource file, separators left out.
std::vector<MenuItem> MenuBarItems(const std::string& rez) {
    static const std::regex head(R"re(^resource 'MENU' (\d+) )re");
    static const std::regex item(R"re(^\s*item "((?:[^"\\]|\\.)*)")re");
    std::vector<MenuItem> out;
    int menu = 0;
    std::size_t at = 0;
    while (at < rez.size()) {
        std::size_t end = rez.find('\n', at);
        if (end == std::string::npos) end = rez.size();
        const std::string line = rez.substr(at, end - at);
        at = end + 1;
        std::smatch m;
        if (std::regex_search(line, m, head)) {
            const int id = std::stoi(m[1]);
            menu = (id >= 15000 && id <= 15017) || id == 16000 || id == 16001 || id == 167 ? id : 0;
        } else if (line.rfind('}', 0) == 0) {
            menu = 0;
        } else if (menu != 0 && std::regex_search(line, m, item) && m[1] != "-") {
            out.push_back({menu, m[1]});
        }
    }
    return out;
}

// The names (Suite.Name) of the tests in the test sources.
std::set<std::string> TestNames(const fs::path& tests) {
    static const std::regex test(R"(\bTEST(?:_F|_P)?\(\s*(\w+),\s*(\w+)\))");
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(tests)) {
        if (entry.path().extension() != ".cpp") continue;
        const std::string text = ReadAll(entry.path());
        // Each test's head, read where "TEST" starts a line.
        for (std::size_t at = text.find("TEST"); at != std::string::npos; at = text.find("TEST", at + 4)) {
            if (at != 0 && text[at - 1] != '\n') continue;
            const std::string head = text.substr(at, text.find('\n', at) - at);
            std::smatch m;
            if (std::regex_search(head, m, test)) names.insert(m[1].str() + "." + m[2].str());
        }
    }
    return names;
}

// What is wrong with the census against these menus and tests.
std::vector<std::string> CensusFaults(const std::vector<MenuItem>& items, const std::set<std::string>& tests) {
    std::vector<std::string> faults;
    auto listed = [](int menu, const std::string& item) {
        for (const Command& c : kCommands)
            if (c.menu == menu && item == c.item) return &c;
        return static_cast<const Command*>(nullptr);
    };
    for (const MenuItem& i : items)
        if (!listed(i.menu, i.item))
            faults.push_back("menu " + std::to_string(i.menu) + " \"" + i.item + "\" is not in the census");
    for (const Command& c : kCommands) {
        const std::string name = "menu " + std::to_string(c.menu) + " \"" + c.item + "\"";
        bool onMenu = false;
        for (const MenuItem& i : items) onMenu = onMenu || (i.menu == c.menu && i.item == c.item);
        if (!onMenu) faults.push_back(name + " is in the census and on no menu");
        const bool told = c.writes == Writes::Told || c.writes == Writes::Printed;
        if (told && !c.test) faults.push_back(name + " writes a file and names no test of its message");
        if (c.test && !tests.count(c.test)) faults.push_back(name + " names the test " + c.test + ", which is gone");
    }
    return faults;
}

struct SaveDialogAsk {
    std::string source;
    std::string prompt;
    bool operator<(const SaveDialogAsk& o) const { return std::tie(source, prompt) < std::tie(o.source, o.prompt); }
};

// The places of the program's sources (not its tests, nor the platform and
// the dialog's own routines) that ask through the save dialog, each with the
// prompt it asks with (its first quoted text).
std::set<SaveDialogAsk> SaveDialogAsks(const fs::path& root) {
    static const std::regex ask(R"re(CARBONSUPPORT_(?:MYPUTFILE|SAVEFILEDIALOG)\((?:\s*\w+,)?\s*Str255\("((?:[^"\\]|\\.)*)"\))re");
    std::set<SaveDialogAsk> asks;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string source = fs::relative(it->path(), root).generic_string();
        if (it->is_directory()) {
            // The tests, the platform layer, the build trees and the tools are not the program's doors.
            if (it.depth() == 0 && (source == "tests" || source == "platform" || source == "tools" ||
                                    source == "fuzz" || source == "bench" || source.rfind("build", 0) == 0 ||
                                    source.rfind('.', 0) == 0))
                it.disable_recursion_pending();
            continue;
        }
        if (it->path().extension() != ".cpp" || source == "storage/CarbonSupport.cpp") continue;
        const std::string text = ReadAll(it->path());
        // Each call read from its own line on, so the pattern runs only where one is.
        for (std::size_t at = text.find("CARBONSUPPORT_"); at != std::string::npos;
             at = text.find("CARBONSUPPORT_", at + 1)) {
            const std::string call = text.substr(at, 300);
            std::smatch m;
            if (std::regex_search(call, m, ask, std::regex_constants::match_continuous))
                asks.insert({source, std::regex_replace(m[1].str(), std::regex(R"(\\")"), "\"")});
        }
    }
    return asks;
}

// What is wrong with the second table against these asks and tests.
std::vector<std::string> SaveDialogFaults(const std::set<SaveDialogAsk>& asks, const std::set<std::string>& tests) {
    std::vector<std::string> faults;
    std::set<SaveDialogAsk> listed;
    for (const SaveDialogDoor& d : kSaveDialogDoors) {
        const std::string name = std::string(d.source) + " \"" + d.prompt + "\"";
        listed.insert({d.source, d.prompt});
        if (!asks.count({d.source, d.prompt})) faults.push_back(name + " is in the census and asks nothing");
        if (d.writes == Writes::Told && !d.test) faults.push_back(name + " names no test of its message");
        if (d.test && !tests.count(d.test)) faults.push_back(name + " names the test " + d.test + ", which is gone");
        if (d.writes == Writes::Books && !d.note) faults.push_back(name + " says nothing and not why");
    }
    for (const SaveDialogAsk& a : asks)
        if (!listed.count(a)) faults.push_back(a.source + " \"" + a.prompt + "\" is not in the census");
    return faults;
}

TEST(WriteCensus, EveryMenuCommandIsListedAndEachThatWritesAFileNamesTheTestOfItsMessage) {
    const fs::path root(PAYROLL_SOURCE_DIR);
    const std::vector<MenuItem> items = MenuBarItems(ReadAll(root / "resources" / "mainmenus.rez"));
    EXPECT_GT(items.size(), 80u) << "the census read the menus";
    for (const std::string& fault : CensusFaults(items, TestNames(root / "tests"))) ADD_FAILURE() << fault;
}

// Every place that asks through the save dialog is in the second table, and
// each names the test that reads its message or says why it tells nothing.
TEST(WriteCensus, EveryAskOfTheSaveDialogIsListedWithTheTestOfItsMessage) {
    const fs::path root(PAYROLL_SOURCE_DIR);
    const std::set<SaveDialogAsk> asks = SaveDialogAsks(root);
    EXPECT_GE(asks.size(), std::size(kSaveDialogDoors)) << "the census read the sources";
    for (const std::string& fault : SaveDialogFaults(asks, TestNames(root / "tests"))) ADD_FAILURE() << fault;

    // A new ask, a row whose ask is gone and a test that is gone are found.
    std::set<SaveDialogAsk> changed = asks;
    changed.insert({"links/NewExport.cpp", "Save everything as:"});
    changed.erase({"ui/Help.cpp", "Save file as"});
    std::set<std::string> tests;
    for (const SaveDialogDoor& d : kSaveDialogDoors)
        if (d.test && std::string(d.test) != "OlderHelp.SaveReplacesTheFileWithThePlainText") tests.insert(d.test);
    const std::vector<std::string> expected = {
        "ui/Help.cpp \"Save file as\" is in the census and asks nothing",
        "ui/Help.cpp \"Save file as\" names the test OlderHelp.SaveReplacesTheFileWithThePlainText, which is gone",
        "links/NewExport.cpp \"Save everything as:\" is not in the census",
    };
    EXPECT_EQ(SaveDialogFaults(changed, tests), expected);
}

// The census fails on a command it lacks, on a row no menu holds, on a
// command that writes a file without a test of its message, and on a test
// that is gone.
TEST(WriteCensus, ItFindsACommandItLacksAndATestThatIsGone) {
    std::vector<MenuItem> items;
    std::set<std::string> tests;
    for (const Command& c : kCommands) {
        items.push_back({c.menu, c.item});
        if (c.test) tests.insert(c.test);
    }
    EXPECT_TRUE(CensusFaults(items, tests).empty());

    items.push_back({15001, "Export Everything…"});
    items.erase(items.begin());  // the About item leaves its menu
    tests.erase(kBackupTold);
    const std::vector<std::string> faults = CensusFaults(items, tests);
    const std::vector<std::string> expected = {
        "menu 15001 \"Export Everything…\" is not in the census",
        "menu 15000 \"About Zeruvu Varezev…\" is in the census and on no menu",
        "menu 15001 \"Backup…\" names the test Backup.FileMenusBackUpTheOpenCompany, which is gone",
    };
    EXPECT_EQ(faults, expected);
}

}  // namespace
