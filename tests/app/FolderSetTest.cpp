// The folder set: the folder table is filled from the payroll folder and the
// company folder, missing folders are made when creation is asked, older
// names are accepted, reminder files move into their own folder and the
// government-forms folder of the forms program is found.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/InitUtils.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Dialogs.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "storage/PayrollVariables.h"
#include "tests/support/ScratchHome.h"

namespace {

namespace fs = std::filesystem;

// Paths in these tests are relative to the scratch home. The helpers put home() in front, so a
// path handed straight to std::filesystem needs it added by hand.
const std::string kPayroll = "Documents/Zeruvu Varezev";
const std::string kDefaultsDir = kPayroll + "/Defaults ƒ";

class FolderSet : public ScratchHome {
protected:
    void SetUp() override {
        // The base goes first because makeFolder builds on home().
        ScratchHome::SetUp();
        // A value set in the shell that runs the tests would otherwise reach the program under
        // test.
        unsetenv(kDefaultWordVariable);
        // The forms program is installed (its folder is looked up at start-up).
        makeFolder("Library/Application Support/Zavurozar/Forms");
    }
    void TearDown() override {
        forgetHandles();
        ScratchHome::TearDown();
    }
    // Missing parents are made too, and a folder that is already there is no error, so tests may
    // repeat a path.
    void makeFolder(const std::string& rel) { fs::create_directories(home() + "/" + rel); }
    bool isFolder(const std::string& rel) const { return fs::is_directory(home() + "/" + rel); }
    LongInt idOf(const std::string& rel) const { return platform::DirIDOfPath(home() + "/" + rel); }
    // A payroll folder as the starting data installs it.
    void installStartingData() {
        makeFolder(kDefaultsDir);
        makeFolder(kPayroll + "/Tax Tables ƒ");
        writeFile(kPayroll + "/Shared Reports ƒ/Payroll Summary", "summary");
        writeFile(kPayroll + "/Shared Reports ƒ/Tax Report", "tax");
        // This sub-folder is here so that a test can show the copy into a company takes the files
        // and leaves folders behind.
        makeFolder(kPayroll + "/Shared Reports ƒ/Old");
        writeFile(kPayroll + "/CheckForms ƒ/Standard Check", "check");
    }
    // Runs the start-up steps in order and gives false when the folders are not located or the
    // defaults do not load. Tests that need only the folder table call LocatePayrollFolders alone,
    // which leaves slot 8 as that step set it.
    bool startUp() {
        if (!LocatePayrollFolders()) return false;
        INITUTILS_CHECKANDMOVEPAYDEFAULTS();
        return LoadProgramDefaults();
    }
    // Stores the name as a partial path, "Acme" becoming "Acme:", then refills the table with
    // creation asked, so the company's missing folders are made on disk.
    void openCompany(const char* name) {
        INITUTILS_COMPANYFOLDER = Str255(name);
        INITUTILS_COMPANYFOLDER += ":";
        INITUTILS_GETALTVREFS(true);
    }
    // Stands for quitting and starting again: memory is reset while the scratch home keeps its
    // files, so the next start meets what the last one left. The handles go first, while the
    // globals still point at them.
    void newProcess() {
        forgetHandles();
        platform::ResetForTesting();
        // A failed assertion here leaves only this helper; the calling test goes on.
        GLOBALVARIABLES_RESETALL();
        // The program's own resources (its alerts among them) are open again.
        ASSERT_GT(platform::OpenApplicationResFile(PAYROLL_RESOURCE_FILE), 0);
    }
    // Setting both to null makes a second call harmless, which is needed because a test may call
    // newProcess and TearDown then comes here again.
    void forgetHandles() {
        if (GLOBALVARIABLES_THEDEFAULTS) DisposeHandle(GLOBALVARIABLES_THEDEFAULTS);
        if (GLOBALVARIABLES_THEACCDEFS) DisposeHandle(GLOBALVARIABLES_THEACCDEFS);
        GLOBALVARIABLES_THEDEFAULTS = GLOBALVARIABLES_THEACCDEFS = nullptr;
    }
    // Every entry below the payroll folder with the bytes of each file.
    std::map<std::string, std::string> snapshot() const {
        // The map sorts by path, so two snapshots compare equal whatever order the directory was
        // read in. Empty folders count too, through their marker.
        std::map<std::string, std::string> tree;
        for (const auto& entry : fs::recursive_directory_iterator(home() + "/" + kPayroll)) {
            std::string rel = fs::relative(entry.path(), home()).string();
            tree[rel] = entry.is_directory() ? std::string("<folder>") : readFile(rel);
        }
        return tree;
    }
    // Joins both global arrays in one copy, which a later reset of the globals cannot change.
    std::vector<LongInt> table() const {
        std::vector<LongInt> t(std::begin(GLOBALVARIABLES_ALTVREFS), std::end(GLOBALVARIABLES_ALTVREFS));
        t.insert(t.end(), std::begin(GLOBALVARIABLES_G_HELPFOLDERS), std::end(GLOBALVARIABLES_G_HELPFOLDERS));
        return t;
    }
};

TEST_F(FolderSet, FirstStartMakesTheSetAndTheNextStartFindsItUnchanged) {
    installStartingData();
    makeFolder(kPayroll + "/Acme");  // made by the company's creation

    ASSERT_TRUE(startUp());
    // Before a company is open the company slots name folders of the payroll
    // folder itself, and nothing is made.
    for (int slot = 1; slot <= 3; ++slot) EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[slot], 0) << slot;
    // Slot 4 is filled already because the starting data puts a CheckForms folder in the payroll
    // folder itself; it has none of the folders for slots 1 to 3.
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[4], idOf(kPayroll + "/CheckForms ƒ"));
    EXPECT_FALSE(isFolder(kPayroll + "/Employee Files ƒ"));
    EXPECT_FALSE(isFolder(kPayroll + "/Plug-Ins ƒ"));
    // The defaults folder does gain something at start-up: its events folder and the Pay Defaults
    // file.
    EXPECT_TRUE(isFolder(kDefaultsDir + "/Zeruvu Events"));
    EXPECT_TRUE(exists(kDefaultsDir + "/Pay Defaults"));

    openCompany("Acme");
    const std::string acme = kPayroll + "/Acme";
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[0], idOf(kDefaultsDir));
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[1], idOf(acme + "/Employee Files ƒ"));
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[2], idOf(acme + "/Registers ƒ"));
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[3], idOf(acme + "/Reports ƒ"));
    // Opening the company moves slot 4 from the payroll folder's check forms to the company's own.
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[4], idOf(acme + "/CheckForms ƒ"));
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[5], idOf(kPayroll + "/Plug-Ins ƒ"));
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[6], idOf(kPayroll + "/Tax Tables ƒ"));
    // No government-forms folder was installed, and asking for creation does not make one.
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[7], 0);
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[10], 0);
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[17], idOf(kPayroll + "/Shared Reports ƒ"));
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[18], GLOBALVARIABLES_ALTVREFS[1]);
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[19], idOf(kDefaultsDir + "/Zeruvu Events"));
    EXPECT_EQ(GLOBALVARIABLES_G_HELPFOLDERS[0], idOf(kPayroll + "/Documentation Folder"));
    EXPECT_EQ(GLOBALVARIABLES_G_HELPFOLDERS[1], idOf(kPayroll + "/Help Documentation Folder"));
    EXPECT_EQ(GLOBALVARIABLES_G_HELPFOLDERS[2], idOf(kPayroll + "/Videos"));
    // The company's reports and check forms are copies of the shared files (not the sub-folders).
    EXPECT_EQ(readFile(acme + "/Reports ƒ/Payroll Summary"), "summary");
    EXPECT_EQ(readFile(acme + "/Reports ƒ/Tax Report"), "tax");
    EXPECT_FALSE(exists(acme + "/Reports ƒ/Old"));
    EXPECT_EQ(readFile(acme + "/CheckForms ƒ/Standard Check"), "check");
    // Folder names are the system's texts; the "ƒ" is MacRoman 0xC4 inside the program.
    EXPECT_EQ(Str255("Defaults ƒ").bytes(), std::string("Defaults \xC4"));

    // Both copies must be taken before newProcess clears the globals. Comparing them later shows
    // that a second start adds, removes or rewrites nothing, and that the same folders get the
    // same ids.
    const auto tree = snapshot();
    const auto slots = table();
    newProcess();
    ASSERT_TRUE(startUp());
    openCompany("Acme");
    EXPECT_EQ(snapshot(), tree);
    EXPECT_EQ(table(), slots);
}

TEST_F(FolderSet, MissingSubFolderIsMadeAgainOnlyWhenCreationIsAsked) {
    installStartingData();
    makeFolder(kPayroll + "/Acme");
    ASSERT_TRUE(startUp());
    openCompany("Acme");
    const std::string acme = kPayroll + "/Acme";
    // Two kinds of loss: the registers folder need only exist again, while the reports folder must
    // also be filled again from the shared reports.
    fs::remove_all(home() + "/" + acme + "/Registers ƒ");
    fs::remove_all(home() + "/" + acme + "/Reports ƒ");

    // Without creation the refill writes 0 for a lost folder, so no id of a deleted folder stays
    // in the table.
    INITUTILS_GETALTVREFS(false);
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[2], 0);
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[3], 0);
    EXPECT_FALSE(isFolder(acme + "/Registers ƒ"));

    INITUTILS_GETALTVREFS(true);
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[2], idOf(acme + "/Registers ƒ"));
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[3], idOf(acme + "/Reports ƒ"));
    // Equality with idOf alone would also pass if both sides were 0.
    EXPECT_NE(GLOBALVARIABLES_ALTVREFS[2], 0);
    EXPECT_EQ(readFile(acme + "/Reports ƒ/Tax Report"), "tax");
}

TEST_F(FolderSet, OlderFolderNamesAreAccepted) {
    makeFolder(kPayroll + "/Zeruvu ƒ");
    makeFolder(kPayroll + "/Utility Modules ƒ");
    makeFolder(kPayroll + "/Government Forms");
    makeFolder(kPayroll + "/Acme/Employee Records ƒ");
    // The old defaults folder ends up under its new name on disk, whereas "Government Forms" keeps
    // its name and is simply used for slot 7.
    ASSERT_TRUE(LocatePayrollFolders());
    EXPECT_TRUE(isFolder(kDefaultsDir));
    EXPECT_TRUE(isFolder(kPayroll + "/Modules ƒ"));
    EXPECT_FALSE(isFolder(kPayroll + "/Zeruvu ƒ"));
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[0], idOf(kDefaultsDir));
    EXPECT_EQ(GLOBALVARIABLES_PDVREFNUM, idOf(kDefaultsDir));
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[7], idOf(kPayroll + "/Government Forms"));
    // Slot 8 shares slot 7's folder at this point, although SetUp installed the forms program: its
    // own folder is put there only by the later steps of startUp.
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[8], GLOBALVARIABLES_ALTVREFS[7]);

    openCompany("Acme");
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[1], idOf(kPayroll + "/Acme/Employee Records ƒ"));
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[18], GLOBALVARIABLES_ALTVREFS[1]);
    // Creation was asked, yet the older folder fills the slot, so no second, empty employee folder
    // appears beside it.
    EXPECT_FALSE(isFolder(kPayroll + "/Acme/Employee Files ƒ"));

    // The newer name wins when both are there.
    makeFolder(kPayroll + "/Government Forms ƒ");
    INITUTILS_GETALTVREFS(false);
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[7], idOf(kPayroll + "/Government Forms ƒ"));
}

TEST_F(FolderSet, MissingDefaultsFolderStopsStartUp) {
    struct Case {
        const char* what;
        bool payrollFolder;
    };
    // The first round has no Documents folder at all; the second has a payroll folder holding only
    // registers, which shows that finding the payroll folder is not enough.
    for (const Case& c : {Case{"no payroll folder", false}, Case{"no defaults folder", true}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home() + "/Documents");
        if (c.payrollFolder) makeFolder(kPayroll + "/Registers ƒ");
        newProcess();
        const std::size_t before = platform::ShownAlerts().size();
        // The answer is queued before the call because the alert comes up while
        // LocatePayrollFolders is running.
        platform::ScriptedUser::Get().waitAlert().alertButton(1);
        EXPECT_FALSE(LocatePayrollFolders());
        EXPECT_TRUE(GLOBALVARIABLES_DONEFLAG);
        ASSERT_EQ(platform::ShownAlerts().size(), before + 1);
        const platform::ShownAlert& shown = platform::ShownAlerts().back();
        EXPECT_EQ(shown.alertID, 716);
        EXPECT_EQ(shown.kind, kAlertStopAlert);
        // The program's name is its first parameter.
        ASSERT_EQ(shown.texts.size(), 1u);
        // rfind from position 0 can match only at the start, so this checks how the text begins
        // and leaves the rest free.
        EXPECT_EQ(shown.texts[0].rfind("Zeruvu Varezev can't find its \"Defaults ƒ\" folder", 0), 0u) << shown.texts[0];
        // Nothing is made anywhere.
        EXPECT_FALSE(isFolder("Plug-Ins ƒ"));
        EXPECT_FALSE(isFolder(kPayroll + "/Plug-Ins ƒ"));
    }
}

TEST_F(FolderSet, CompanyFolderTextNeverLeadsOutOfThePayrollFolder) {
    installStartingData();
    makeFolder(kPayroll + "/Acme");
    ASSERT_TRUE(LocatePayrollFolders());
    // The texts are stored as they stand, without the colon openCompany adds. In a Mac path "::"
    // climbs to the parent, and a colon inside the text names a deeper folder.
    for (const char* text : {"::", "Acme:Employee Files ƒ", "..", ":Acme"}) {
        INITUTILS_COMPANYFOLDER = Str255(text);
        INITUTILS_GETALTVREFS(true);
        // Slot 4 must be 0 too, although the payroll folder has check forms: a refused text does
        // not fall back on the payroll folder as an empty company does.
        for (int slot = 1; slot <= 4; ++slot) EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[slot], 0) << text << " slot " << slot;
    }
    // Creation was asked each time, so a registers folder would show up wherever a text had led:
    // above the payroll folder, in it, or in Acme.
    EXPECT_FALSE(isFolder("Documents/Registers ƒ"));
    EXPECT_FALSE(isFolder("Registers ƒ"));
    EXPECT_FALSE(isFolder(kPayroll + "/Registers ƒ"));
    EXPECT_FALSE(isFolder(kPayroll + "/Acme/Registers ƒ"));
    // A parent id of 0 names no folder to create in, and a colon in the name would make it a path;
    // both give 0.
    EXPECT_EQ(INITUTILS_CREATENAMEDFOLDER(0, "Anywhere"), 0);
    EXPECT_EQ(INITUTILS_CREATENAMEDFOLDER(idOf(kPayroll), "A:B"), 0);
}

TEST_F(FolderSet, ReminderFilesMoveIntoTheirOwnFolder) {
    makeFolder(kDefaultsDir);
    ASSERT_TRUE(LocatePayrollFolders());
    const LongInt defaults = GLOBALVARIABLES_ALTVREFS[0];
    // Files are moved only when the events folder is missing, so it is taken away before the call
    // under test.
    fs::remove_all(home() + "/" + kDefaultsDir + "/Zeruvu Events");
    auto make = [&](const char* name, OSType type, const std::string& bytes) {
        // HCreate comes first to give the file its type and creator; writeFile then fills in the
        // bytes.
        ASSERT_EQ(HCreate(0, defaults, Str255(name), FourCC("DivA"), type), noErr);
        writeFile(kDefaultsDir + "/" + name, bytes);
    };
    // A record is 132 bytes, so 264 makes two. The pattern sets them apart: byte 0 is 0, while
    // byte 132 is 924 mod 256 = 156, so a first record copied twice would be noticed.
    std::string twoRecords(264, '\0');
    for (std::size_t i = 0; i < twoRecords.size(); ++i) twoRecords[i] = char(i * 7);
    make("Birthdays", FourCC("Evnt"), twoRecords);
    make("Renewals", FourCC("Evnt"), std::string(132, 'r'));
    // 140 is one record of 132 and 8 bytes over.
    make("Broken", FourCC("Evnt"), std::string(140, 'b'));  // a record and a piece
    make("Other", FourCC("TEXT"), "text");
    makeFolder(kDefaultsDir + "/Inner");

    // One answer for one alert: of the five entries, only "Broken" should bring one up.
    platform::ScriptedUser::Get().waitAlert().alertButton(1);
    const LongInt events = INITUTILS_GETEVENTSF();
    EXPECT_TRUE(platform::ScriptedUser::Get().finished());
    const std::string eventsDir = kDefaultsDir + "/Zeruvu Events";
    EXPECT_EQ(events, idOf(eventsDir));
    EXPECT_EQ(readFile(eventsDir + "/Birthdays"), twoRecords);
    EXPECT_EQ(readFile(eventsDir + "/Renewals"), std::string(132, 'r'));
    EXPECT_FALSE(exists(kDefaultsDir + "/Birthdays"));
    EXPECT_FALSE(exists(kDefaultsDir + "/Renewals"));
    FInfo info{};
    // Type and creator must survive the move, since the type is what marks a file as a reminder
    // file.
    ASSERT_EQ(HGetFInfo(0, events, "Birthdays", &info), noErr);
    EXPECT_EQ(info.fdType, FourCC("Evnt"));
    EXPECT_EQ(info.fdCreator, FourCC("DivA"));
    // The piece cannot be moved: the file stays whole where it was, the user is told.
    EXPECT_EQ(readFile(kDefaultsDir + "/Broken"), std::string(140, 'b'));
    EXPECT_FALSE(exists(eventsDir + "/Broken"));
    ASSERT_EQ(platform::ShownAlerts().size(), 1u);
    EXPECT_EQ(platform::ShownAlerts()[0].alertID, 1045);
    EXPECT_EQ(platform::ShownAlerts()[0].texts,
              std::vector<std::string>{"I tried to move \"Broken\" from the Defaults ƒ folder to the Zeruvu Events "
                                       "folder, but couldn't.  Please do it yourself."});
    EXPECT_EQ(readFile(kDefaultsDir + "/Other"), "text");
    EXPECT_TRUE(isFolder(kDefaultsDir + "/Inner"));

    // Once the folder exists nothing more is moved.
    make("Later", FourCC("Evnt"), std::string(132, 'l'));
    EXPECT_EQ(INITUTILS_GETEVENTSF(), events);
    EXPECT_TRUE(exists(kDefaultsDir + "/Later"));
}

TEST_F(FolderSet, GovernmentFormsFolderOfTheFormsProgram) {
    struct Case {
        const char* what;
        const char* folder;  // below home, or nullptr
    };
    for (const Case& c : {Case{"application support", "Library/Application Support/Zavurozar/Forms"},
                          Case{"documents", "Documents/Zeruvu Zavurozar/Government Forms"},
                          Case{"neither", nullptr}}) {
        SCOPED_TRACE(c.what);
        // This also removes the forms folder SetUp made, so each round has just the folder its
        // case names, or none.
        fs::remove_all(home() + "/Library");
        fs::remove_all(home() + "/Documents");
        newProcess();
        if (c.folder) makeFolder(c.folder);
        const std::size_t before = platform::ShownAlerts().size();
        // Only the last case queues an answer, as the other two must show no alert.
        if (!c.folder) platform::ScriptedUser::Get().waitAlert().alertButton(1);
        LongInt found = INITUTILS_FINDGOVERNMENTFORMSFOLDER();
        if (c.folder) {
            EXPECT_EQ(found, idOf(c.folder));
            EXPECT_EQ(platform::ShownAlerts().size(), before);
        } else {
            EXPECT_EQ(found, 0);
            ASSERT_EQ(platform::ShownAlerts().size(), before + 1);
            EXPECT_EQ(platform::ShownAlerts().back().kind, kAlertStopAlert);
            EXPECT_EQ(platform::ShownAlerts().back().texts,
                      std::vector<std::string>{"Zeruvu Zavurozar support files are not installed in the user "
                                               "documents folder.  Mailright reports not available."});
        }
    }
}

TEST_F(FolderSet, StartUpPointsSlotEightAtTheFormsProgramFolder) {
    makeFolder(kDefaultsDir);
    makeFolder(kPayroll + "/Government Forms ƒ");
    makeFolder("Library/Application Support/Zavurozar/Forms");
    ASSERT_TRUE(startUp());
    // Both folders exist here, and the full start-up sends slot 8 to the forms program while slot
    // 7 stays with the payroll folder's own forms.
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[8], idOf("Library/Application Support/Zavurozar/Forms"));
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[7], idOf(kPayroll + "/Government Forms ƒ"));
}

}  // namespace

namespace {

// The start-up says once that the forms program's support files are missing:
// later starts write it to the diagnostic log only, until the files were
// found again and are missing once more. The preferences' look-up (a person
// changing where the forms are) says it every time.
TEST_F(FolderSet, StartUpTellsOfMissingFormsSupportOnceUntilThatChanges) {
    // Installed once, outside the loop: whether the user was told has to last from one start to
    // the next, and only what is on disk outlives newProcess.
    installStartingData();
    struct Start {
        const char* what;
        bool formsThere;
        bool told;
    };
    // The order matters, as each row builds on the state the one before left. Finding the forms in
    // the fourth start is what makes the fifth tell again.
    const Start starts[] = {
        {"first start without the forms", false, true},
        {"second start without them", false, false},
        {"third start without them", false, false},
        {"the forms installed", true, false},
        {"the forms gone again", false, true},
        {"and a start after that", false, false},
    };
    const std::string message =
        "Zeruvu Zavurozar support files are not installed in the user documents folder.  Mailright reports not "
        "available.";
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    for (const Start& s : starts) {
        SCOPED_TRACE(s.what);
        fs::remove_all(home() + "/Library");
        if (s.formsThere) makeFolder("Library/Application Support/Zavurozar/Forms");
        newProcess();
        user.clear();
        if (s.told) user.waitAlert().alertButton(1);
        std::size_t shown = 0;
        // The steps are called one by one so that the log's length can be taken after the log is
        // set up and before LoadProgramDefaults, whose message is the one looked for.
        ASSERT_TRUE(LocatePayrollFolders());
        PAYROLLVARIABLES_INITCONSOLELOGFILE();
        const std::string log = platform::PathOfSpec(PAYROLLVARIABLES_LOGFILESPEC);
        const std::size_t logBefore = fs::exists(log) ? fs::file_size(log) : 0;
        ASSERT_TRUE(LoadProgramDefaults());
        // Counts over the whole list, which works because newProcess leaves it without the alerts
        // of earlier starts.
        for (const platform::ShownAlert& alert : platform::ShownAlerts())
            if (alert.kind == kAlertStopAlert && alert.texts == std::vector<std::string>{message}) ++shown;
        EXPECT_EQ(shown, s.told ? 1u : 0u);
        EXPECT_TRUE(user.finished());
        std::ifstream in(log, std::ios::binary);
        std::string added((std::istreambuf_iterator<char>(in)), {});
        // Keeps only what this start added. The size check also guards substr, which throws when
        // its start lies past the end.
        added = added.size() > logBefore ? added.substr(logBefore) : std::string();
        // The message goes to one place or the other: the first start shows it and logs nothing,
        // the second logs it and shows nothing, and with the forms there it does neither.
        EXPECT_EQ(added.find(message) != std::string::npos, !s.formsThere && !s.told) << added;
        // The starting data has no government-forms folder for slot 8 to fall back on, so it is 0
        // whenever the forms are missing.
        EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[8] != 0, s.formsThere);
    }
    // Looked up after the preferences: told although the start has told already.
    user.clear();
    user.waitAlert().alertButton(1);
    // The last start kept quiet because the user had been told, so an alert here shows that the
    // direct look-up ignores that memory.
    EXPECT_EQ(INITUTILS_FINDGOVERNMENTFORMSFOLDER(), 0);
    EXPECT_TRUE(user.finished());
}

}  // namespace
