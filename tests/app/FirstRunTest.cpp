// The first start on a new account: alert 1980 offers a new payroll folder,
// which comes from the starting data the build makes ("Starting Data.zip":
// the folder set, "Pay Defaults", the tax-table file and the sample company
// with its employees); quitting there touches nothing; a missing or unsafe
// archive ends the run after a message; an existing payroll folder only gets
// the forms program's files; the forms program's files are kept current and
// its update date moves to the next quarterly date; the tax-table folder
// delivered with the program is found.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/InitUtilsRunEnd.h"
#include "company/DiskUtils.h"
#include "company/EZEntryEditor.h"
#include "company/EditCompInfo.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "platform/Sound.h"
#include "platform/Zip.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "taxtables/RivodadiSupportOpen.h"
#include "tests/support/ScratchHome.h"

#ifndef PAYROLL_STARTING_DATA
#error "PAYROLL_STARTING_DATA names the starting data the build makes (tools/startingdata/CMakeLists.txt)"
#endif

namespace {

namespace fs = std::filesystem;

// A plain global because the handler is passed as a bare function pointer and cannot reach the
// fixture. SetUp zeroes it once per test, so a test that loops over cases has to zero it again
// itself.
int gEndRuns = 0;
// This handler returns to its caller, so the code under test keeps running after it "ends the
// run", and Check() can still hand back false for the test to see.
void CountEndRun() { ++gEndRuns; }

// Compared with the alert's text character for character, so the two spaces after the full stop
// count too.
const char* const kMissingText =
    "Your \"Zeruvu Varezev\" folder is missing in your user Documents folder.  Install a new payroll folder or "
    "quit to find the original payroll folder.";

// Each test queues the answers of the scripted user, calls the start-up code, then looks at the
// files below home(), the shown alerts and the GLOBALVARIABLES_ globals. Those globals outlive a
// test, which is why TearDown has to put them back.
class FirstRun : public ScratchHome {
protected:
    // Answers must be queued before the call that shows the alert, because that call uses them up
    // while it runs. finished() is then true only if the queued steps were used.
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    FSSpec formsRef{};
    FSSpec dataRef{};
    // This flag and the next are written by Check() and keep their values between calls within one
    // test. A second Check() therefore also shows whether a flag that was true is cleared.
    bool formsMissing = false;
    bool restored = false;

    // The base class comes first because it sets up home(). The installation folder starts out as
    // the one holding the archive the build made; tests that need other contents point it at
    // "Install" below home() instead.
    void SetUp() override {
        ScratchHome::SetUp();
        gEndRuns = 0;
        initutils::SetEndRunHandlerForTesting(&CountEndRun);
        initutils::SetInstallationFolderForTesting(fs::path(PAYROLL_STARTING_DATA).parent_path().string());
    }
    // The open employee is closed before the handles go, and home() is given up last. Setting each
    // global to null keeps the next test from using or disposing a handle that is already gone.
    void TearDown() override {
        DISKUTILS_NEWCLOSEFILE();
        for (Handle* h : {&GLOBALVARIABLES_THEDEFAULTS, &GLOBALVARIABLES_THEACCDEFS, &GLOBALVARIABLES_EMPLOYEEVACATION,
                          &GLOBALVARIABLES_CURRENTVACATION, &GLOBALVARIABLES_G_VERSION10DATA,
                          &GLOBALVARIABLES_G_EMPLOYEEACHDATA, &DISKUTILS_CURRENTOT, &DISKUTILS_G_V14HRDATA}) {
            if (*h) DisposeHandle(*h);
            *h = nullptr;
        }
        ScratchHome::TearDown();
    }

    bool Check() { return INITUTILS_CHECKFORFIRSTTIMERUNNING(formsRef, dataRef, formsMissing, restored); }

    // Files and folders below a Linux folder of home (companions left out), sorted.
    std::vector<std::string> Listing(const std::string& relPath) {
        // A folder that does not exist gives an empty list, not an exception, because the iterator
        // gets an error code. An expected empty list thus holds for a missing folder as well as
        // for an empty one.
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(home() + "/" + relPath, ec)) {
            const std::string name = e.path().filename().string();
            // Only the entry's own name is tested: "._Forms.txt" is left out, "Forms.txt" stays.
            if (name.rfind("._", 0) == 0) continue;
            names.push_back(fs::relative(e.path(), home() + "/" + relPath).string());
        }
        // Directory iteration has no fixed order, and the tests compare the whole vector, so it
        // must be sorted.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Missing parent folders are made too, and a folder that already exists is left as it is. Some
    // callers want only the folder and ignore the returned directory ID.
    LongInt Folder(const std::string& relPath) {
        fs::create_directories(home() + "/" + relPath);
        return platform::DirIDOfPath(home() + "/" + relPath);
    }

    // A file made through the platform, created and then modified at the given moments.
    void MakeFile(LongInt folder, const std::string& name, const std::string& bytes, unsigned long created,
                  unsigned long modified) {
        // The order of the clock changes matters: the file gets its creation date from the first
        // setting and its modification date from the second, in force while the bytes are written.
        // The clock stays at "modified" afterwards, so a caller must set it again before running
        // code that depends on the time.
        platform::SetClockForTesting(created);
        ASSERT_EQ(HCreate(kVolumeRefNum, folder, name, FourCC("RFrt"), FourCC("TEXT")), noErr) << name;
        platform::SetClockForTesting(modified);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(kVolumeRefNum, folder, name, fsRdWrPerm, &ref), noErr);
        LongInt count = LongInt(bytes.size());
        ASSERT_EQ(FSWrite(ref, &count, bytes.data()), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
    }

    // The forms program's preferences file with an empty resource map.
    void MakeFormsPrefs() {
        SmallInt vol = 0;
        LongInt prefs = 0;
        ASSERT_EQ(FindFolder(kUserDomain, kPreferencesFolderType, kCreateFolder, &vol, &prefs), noErr);
        // HCreateResFile writes a resource map, which HCreate does not. Without a map the file
        // cannot be opened as a resource file, the failure the quarterly-date test brings about on
        // purpose.
        HCreateResFile(vol, prefs, "Zeruvu Zavurozar Prefs");
    }

    // 'RFud' 128 of the forms program's preferences; 0 when missing.
    LongWord FormsUpdateDate() {
        SmallInt vol = 0;
        LongInt prefs = 0;
        FindFolder(kUserDomain, kPreferencesFolderType, kCreateFolder, &vol, &prefs);
        const SmallInt ref = HOpenResFile(vol, prefs, "Zeruvu Zavurozar Prefs", fsRdPerm);
        // The result is also 0 when the resource is absent or is not exactly 4 bytes long, so 0
        // reads as "no date was written".
        if (ref == -1) return 0;
        LongWord date = 0;
        if (Handle h = Get1Resource(FourCC("RFud"), 128)) {
            const auto* b = reinterpret_cast<const uint8_t*>(*h);
            // The date is stored with its high byte first: bytes 0, 0, 1, 2 give 258. Each shifted
            // byte is widened before the shift so that a high byte of 128 or more does not run
            // into the sign bit of an int.
            if (GetHandleSize(h) == 4) date = LongWord(b[0]) << 24 | LongWord(b[1]) << 16 | LongWord(b[2]) << 8 | b[3];
        }
        // Closing the file releases its resources, so the bytes have to be read out of the handle
        // before this.
        CloseResFile(ref);
        return date;
    }

    // A hand-made archive of an install folder below home.
    void MakeArchive(const std::string& relPath, const std::vector<std::pair<std::string, std::string>>& members) {
        const std::string path = home() + "/" + relPath;
        fs::create_directories(fs::path(path).parent_path());
        int code = 0;
        zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        ASSERT_NE(za, nullptr);
        // The last argument 0 of zip_source_buffer leaves the bytes with the caller: libzip reads
        // them only in zip_close. Binding by reference keeps the pointers on the caller's strings;
        // a copy made in the loop would be gone by then. Names go in unchecked, so "../x" can be
        // stored.
        for (const auto& [name, bytes] : members)
            zip_file_add(za, name.c_str(), zip_source_buffer(za, bytes.data(), bytes.size(), 0), ZIP_FL_ENC_UTF_8);
        ASSERT_EQ(zip_close(za), 0);
    }
};

// One pass through start-up in its real order: restore, locate the folders, load the defaults,
// choose the company, list and open the employees. The later steps use globals set by the earlier
// ones, so they cannot be reordered.
TEST_F(FirstRun, ANewAccountGetsTheStartingDataWithTheSampleCompany) {
    user.alertButton(1);
    EXPECT_TRUE(Check());
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(gEndRuns, 0);
    EXPECT_TRUE(restored);
    EXPECT_TRUE(formsMissing);
    const platform::ShownAlert* alert = user.lastAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alertID, kPayrollFolderMissingAlert);
    EXPECT_EQ(alert->kind, kAlertStopAlert);
    EXPECT_EQ(alert->texts, std::vector<std::string>{kMissingText});
    EXPECT_EQ(alert->buttons, (std::vector<std::string>{"Install", "Quit"}));
    EXPECT_EQ(Str255(GLOBALVARIABLES_G_ZAVUROZARSPEC.name).utf8(), "Zeruvu Zavurozar");

    // The archive's copy stays in Documents until start-up is done with it.
    EXPECT_EQ(Str255(dataRef.name).utf8(), "Starting Data.zip");
    // The archive is copied into Documents and unpacked there, but no folder with the archive's
    // own name may remain beside the payroll folder.
    EXPECT_TRUE(exists("Documents/Starting Data.zip"));
    EXPECT_FALSE(exists("Documents/Starting Data"));

    // The folder set and "Pay Defaults", found the way start-up finds them.
    ASSERT_TRUE(LocatePayrollFolders());
    // A directory ID of 0 would mean the folder was not found. Slot 1, the employees folder, is
    // not in this list because it depends on the company; it is checked further down.
    for (int slot : {0, 5, 6, 7, 10, 17, 19}) EXPECT_NE(GLOBALVARIABLES_ALTVREFS[slot], 0) << "slot " << slot;
    for (LongInt help : GLOBALVARIABLES_G_HELPFOLDERS) EXPECT_NE(help, 0);
    FInfo info{};
    ASSERT_EQ(HGetFInfo(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[0], "Pay Defaults", &info), noErr);
    EXPECT_EQ(info.fdType, kPayDefaultsType);
    // The forms program is not installed yet: reading the defaults says so.
    user.alertButton(1);
    ASSERT_TRUE(LoadProgramDefaults());
    // This is the proof that the alert came up: with no alert, the queued answer would still be
    // waiting.
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(TheDefaults().fileNames[kFileCompany].utf8(), "Sample Company");

    // The tax-table file delivered with the program, its resource fork whole.
    FSSpec tax{};
    ASSERT_EQ(FSMakeFSSpec(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[6], kRivodadiFileName, &tax), noErr);
    std::vector<uint8_t> fork;
    ASSERT_EQ(platform::ReadResourceFork(tax, fork), noErr);
    // The file on the build side holds the resource fork as plain bytes, so it is read in binary
    // mode and compared whole, both length and content.
    std::ifstream in(PAYROLL_TAX_FILE, std::ios::binary);
    EXPECT_EQ(fork, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));

    // The sample company: its file with the company marker and identity.
    ASSERT_EQ(HGetFInfo(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[0], "Sample Company", &info), noErr);
    EXPECT_EQ(info.fdType, kCompanyFileType);
    const SmallInt company = HOpenResFile(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[0], "Sample Company", fsRdPerm);
    ASSERT_GT(company, 0);
    EXPECT_NE(Get1Resource(kCompanyMarkerType, kCompanyResID), nullptr);
    Handle identity = Get1Resource(kCompanyInfoType, kCompanyResID);
    ASSERT_NE(identity, nullptr);
    // The size is checked before the block is read as a NewCompRec, since a shorter resource would
    // be read past its end.
    ASSERT_EQ(GetHandleSize(identity), Size(sizeof(NewCompRec)));
    EXPECT_EQ((**TypedHandle<NewCompRec>(identity)).name.utf8(), "Sample Company");
    CloseResFile(company);

    // Its employees, listed and opened by the employee code.
    INITUTILS_COMPANYFOLDER = "Sample Company:";
    ASSERT_TRUE(INITUTILS_GETALTVREFS(true));
    const LongInt employees = GLOBALVARIABLES_ALTVREFS[1];
    ASSERT_NE(employees, 0);
    ASSERT_EQ(HGetFInfo(kVolumeRefNum, employees, kDefaultStationeryName, &info), noErr);
    EXPECT_EQ(info.fdType, kStationeryFileType);
    std::vector<EZEntryRec> list;
    ASSERT_TRUE(EZReadList(kMasterListFileName, list));
    struct Expected {
        const char* file;
        SmallInt payPeriod;
        bool hourly;
        bool contractor;
        double payRate;
    };
    // The rows stand in the order the master list is expected to have, because the loop compares
    // the two by index.
    const Expected expected[] = {
        {"Carter, James", kPayWeekly, true, false, 18.50},
        {"Lopez, Maria", kPayBiweekly, false, false, 2100.00},
        {"Shah, Priya", kPayMonthly, true, true, 65.00},
    };
    // Must stop the test on a mismatch, or the loop below could read past the end of the expected
    // rows.
    ASSERT_EQ(list.size(), std::size(expected));
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.file);
        EXPECT_EQ(list[i].name.utf8(), e.file);
        FSSpec spec{};
        spec.parID = employees;
        spec.name = Str63(e.file);
        DISKUTILS_NEWOPENFILE(false, spec);
        ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);
        // The reference points into the block of the loaded employee, so it may be used only until
        // DISKUTILS_NEWCLOSEFILE at the end of the round. One employee is open at a time, as all
        // are loaded into the same globals.
        const NewRecord& rec = **TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK);
        EXPECT_EQ(rec.payPeriod, e.payPeriod);
        EXPECT_EQ(CARBONSUPPORT_BTST(rec.flags, efHourly), e.hourly);
        EXPECT_EQ(CARBONSUPPORT_BTST(rec.flags, ef1099Recipient), e.contractor);
        EXPECT_DOUBLE_EQ(rec.payRate, e.payRate);
        // The stationery's items came along; a 1099 recipient has no withholding.
        EXPECT_EQ(GLOBALVARIABLES_FIRSTWITHHOLDING != nullptr, !e.contractor);
        DISKUTILS_NEWCLOSEFILE();
    }
}

// Button 2 is "Quit". The run ends with status 0 here, while a failed restore ends it with status
// 1.
TEST_F(FirstRun, QuittingInTheAlertTouchesNothing) {
    user.alertButton(2);
    EXPECT_FALSE(Check());
    EXPECT_EQ(gEndRuns, 1);
    EXPECT_EQ(initutils::EndRunStatus(), 0) << "the person chose to quit";
    EXPECT_FALSE(restored);
    EXPECT_EQ(Listing("Documents"), std::vector<std::string>{});
}

TEST_F(FirstRun, AMissingOrUnsafeArchiveEndsTheRunAfterAMessage) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> members;  // none: no archive
        const char* message;
    };
    // The second archive begins with a proper member, so the checks below also show that nothing
    // unpacked before the bad name is left in the payroll folder's place.
    const Case cases[] = {
        {"no archive", {}, "Archive data missing, can't restore, sorry."},
        {"a member outside", {{"Starting Data/Defaults ƒ/x", "in"}, {"../x", "out"}},
         "Error -37 trying to unpack archive data, sorry."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home() + "/Install");
        fs::remove_all(home() + "/Documents");
        // The folder is made even for the case without an archive, so that what is missing is the
        // archive and not the installation folder.
        Folder("Install");
        if (!c.members.empty()) MakeArchive("Install/Starting Data.zip", c.members);
        initutils::SetInstallationFolderForTesting(home() + "/Install");
        gEndRuns = 0;
        // Two alerts are expected in turn: the first answer chooses "Install", the second
        // dismisses the error message. lastAlert() below is therefore the message, 1045.
        user.alertButton(1).alertButton(1);
        EXPECT_FALSE(Check());
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(gEndRuns, 1);
        const platform::ShownAlert* alert = user.lastAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->alertID, 1045);
        EXPECT_EQ(alert->kind, kAlertStopAlert);
        EXPECT_EQ(alert->texts, std::vector<std::string>{c.message});
        EXPECT_EQ(initutils::EndRunStatus(), 1) << "the program could not run";
        EXPECT_FALSE(exists("Documents/Zeruvu Varezev"));
        EXPECT_FALSE(exists("Documents/Starting Data"));
        // Depending on the folder it is unpacked from, "../x" would land in home() or in
        // Documents, so both places are checked.
        EXPECT_FALSE(exists("x"));
        EXPECT_FALSE(exists("Documents/x"));
    }
}

TEST_F(FirstRun, AnExistingPayrollFolderOnlyGetsTheFormsProgramsFiles) {
    Folder("Documents/Zeruvu Varezev");
    // The forms folder is built in "Work", packed into "Install", and "Work" is then deleted. The
    // zip is the only source left, so the files found in Documents must have come out of it.
    writeFile("Work/Zeruvu Zavurozar/Forms.txt", "forms list");
    writeFile("Work/Zeruvu Zavurozar/Government Forms/W-2", "form");
    Folder("Install");
    ASSERT_EQ(platform::zip::PackFolder(home() + "/Work/Zeruvu Zavurozar", home() + "/Install/Zeruvu Zavurozar.zip"),
              noErr);
    fs::remove_all(home() + "/Work");
    initutils::SetInstallationFolderForTesting(home() + "/Install");

    // No alert: the script has no step for one.
    EXPECT_TRUE(Check());
    EXPECT_TRUE(formsMissing);
    EXPECT_FALSE(restored);
    EXPECT_EQ(Str255(formsRef.name).utf8(), "Zeruvu Zavurozar.zip");
    // The full list is compared, so the copied zip must still be there next to the unpacked
    // folder, and nothing may have been added to the payroll folder.
    EXPECT_EQ(Listing("Documents"),
              (std::vector<std::string>{"Zeruvu Varezev", "Zeruvu Zavurozar", "Zeruvu Zavurozar.zip",
                                        "Zeruvu Zavurozar/Forms.txt", "Zeruvu Zavurozar/Government Forms",
                                        "Zeruvu Zavurozar/Government Forms/W-2"}));
    EXPECT_EQ(readFile("Documents/Zeruvu Zavurozar/Forms.txt"), "forms list");

    // Once the forms folder is there (either place), nothing more happens.
    formsRef = FSSpec{};
    EXPECT_TRUE(Check());
    // It was true after the first Check(), so this also shows that the flag is cleared when the
    // forms are found.
    EXPECT_FALSE(formsMissing);
    fs::remove_all(home() + "/Documents/Zeruvu Zavurozar");
    // The second place uses a shorter folder name than the one in Documents. With the Documents
    // copy deleted, finding this one must be enough to keep the forms from being unpacked again.
    Folder("Library/Application Support/Zavurozar");
    EXPECT_TRUE(Check());
    EXPECT_FALSE(formsMissing);
    EXPECT_FALSE(exists("Documents/Zeruvu Zavurozar"));
    EXPECT_EQ(platform::ShownAlerts().size(), 0u);
}

TEST_F(FirstRun, FormsAreCopiedOnlyWhenTheInstalledOnesAreNewer) {
    const unsigned long t1 = platform::MacSeconds(2026, 1, 5, 9, 0, 0);
    const unsigned long t2 = platform::MacSeconds(2026, 2, 5, 9, 0, 0);
    const unsigned long t3 = platform::MacSeconds(2026, 3, 5, 9, 0, 0);
    struct Case {
        const char* what;
        std::string source;
        unsigned long created;
        unsigned long modified;
        bool copied;
    };
    // The destination's "Forms.txt": "abcd", created and modified at t2.
    const Case cases[] = {
        {"same length, created and modified no later", "wxyz", t1, t2, false},
        {"same length, modified later", "wxyz", t1, t3, true},
        {"one byte longer, modified later, created earlier", "vwxyz", t1, t3, true},
        {"one byte longer, created and modified later", "vwxyz", t3, t3, true},
        {"one byte longer, created and modified earlier", "vwxyz", t1, t1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home() + "/Install");
        fs::remove_all(home() + "/Documents");
        // The preferences go too, so that a date written in one round cannot be taken for one
        // written in the next.
        fs::remove_all(home() + "/.config");
        const LongInt source = Folder("Install/Zeruvu Zavurozar");
        const LongInt sourceForms = Folder("Install/Zeruvu Zavurozar/Government Forms");
        // An empty subfolder that the expected listing leaves out: only the files directly in
        // "Government Forms" are copied.
        Folder("Install/Zeruvu Zavurozar/Government Forms/Older");
        const LongInt destination = Folder("Documents/Zeruvu Zavurozar");
        Folder("Documents/Zeruvu Zavurozar/Government Forms");
        // Both forms are dated t1, earlier than the installed "Forms.txt", and are still copied in
        // the rows that copy. The dates of "Forms.txt" decide for the whole set.
        MakeFile(sourceForms, "W-2", "w2", t1, t1);
        MakeFile(sourceForms, "W-3", "w3", t1, t1);
        MakeFile(source, "Forms.txt", c.source, c.created, c.modified);
        MakeFile(destination, "Forms.txt", "abcd", t2, t2);
        MakeFormsPrefs();
        initutils::SetInstallationFolderForTesting(home() + "/Install");
        // MakeFile left the clock at t2. On April 2 the next quarterly date is June 20, and the
        // time of day, 8:15, is carried over into the stored date.
        platform::SetClockForTesting(platform::MacSeconds(2026, 4, 2, 8, 15, 0));

        INITUTILS_LOOKFORGFORMSUPDATE();
        if (c.copied) {
            EXPECT_EQ(readFile("Documents/Zeruvu Zavurozar/Forms.txt"), c.source);
            EXPECT_EQ(Listing("Documents/Zeruvu Zavurozar/Government Forms"), (std::vector<std::string>{"W-2", "W-3"}));
            EXPECT_EQ(FormsUpdateDate(), platform::MacSeconds(2026, 6, 20, 8, 15, 0));
        } else {
            EXPECT_EQ(readFile("Documents/Zeruvu Zavurozar/Forms.txt"), "abcd");
            EXPECT_EQ(Listing("Documents/Zeruvu Zavurozar/Government Forms"), std::vector<std::string>{});
            EXPECT_EQ(FormsUpdateDate(), 0u);
        }
    }

    // Without the forms program's preferences anywhere: one beep, the forms are copied all the same.
    fs::remove_all(home() + "/.config");
    // "Install" still holds the last row's source, "vwxyz" dated t1, which was too old to replace
    // an installed file. With the destination deleted there is nothing to compare with, so it is
    // copied.
    fs::remove_all(home() + "/Documents/Zeruvu Zavurozar/Forms.txt");
    // The count runs on through the whole program, so only the difference can be checked.
    const int beeps = platform::BeepCount();
    INITUTILS_LOOKFORGFORMSUPDATE();
    EXPECT_EQ(platform::BeepCount(), beeps + 1);
    EXPECT_EQ(readFile("Documents/Zeruvu Zavurozar/Forms.txt"), "vwxyz");
    EXPECT_EQ(platform::ShownAlerts().size(), 0u);
}

TEST_F(FirstRun, TheFormsUpdateDateMovesToTheNextQuarterlyDate) {
    struct Case {
        int month, day, year;
        int nextMonth, nextYear;
    };
    // The dates are the 20th of March, June, September and December, and the 20th itself already
    // moves on: March 19 gives March 20, March 20 gives June 20. December 31, 2026 runs over into
    // March 2027. The row after it goes back to March 2026, so the new date must come from the
    // clock and not from the date stored before.
    const Case cases[] = {
        {3, 19, 2026, 3, 2026},  {3, 20, 2026, 6, 2026},  {12, 31, 2026, 3, 2027}, {1, 1, 2026, 3, 2026},
        {2, 28, 2026, 3, 2026},  {5, 31, 2026, 6, 2026},  {6, 1, 2026, 6, 2026},   {9, 20, 2026, 12, 2026},
        {11, 30, 2026, 12, 2026}, {12, 19, 2026, 12, 2026},
    };
    MakeFormsPrefs();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.month) + "/" + std::to_string(c.day));
        platform::SetClockForTesting(platform::MacSeconds(c.year, c.month, c.day, 14, 5, 9));
        INITUTILS_UPDATEFVLASTUPDATEDATE();
        EXPECT_EQ(FormsUpdateDate(), platform::MacSeconds(c.nextYear, c.nextMonth, 20, 14, 5, 9));
    }

    // A preferences file without a resource map cannot be opened: the user is told.
    SmallInt vol = 0;
    LongInt prefs = 0;
    FindFolder(kUserDomain, kPreferencesFolderType, kCreateFolder, &vol, &prefs);
    ASSERT_EQ(HDelete(vol, prefs, "Zeruvu Zavurozar Prefs"), noErr);
    // HCreate makes the file without a resource map, so it exists but opening it as a resource
    // file fails.
    ASSERT_EQ(HCreate(vol, prefs, "Zeruvu Zavurozar Prefs", FourCC("RFrt"), FourCC("pref")), noErr);
    user.alertButton(1);
    INITUTILS_UPDATEFVLASTUPDATEDATE();
    const platform::ShownAlert* alert = user.lastAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alertID, 1045);
    EXPECT_EQ(alert->kind, kAlertNoteAlert);
    EXPECT_EQ(alert->texts, std::vector<std::string>{"Error #-199 opening the preferences file."});
}

TEST_F(FirstRun, TheTaxTableFolderBesideTheProgramIsFound) {
    initutils::SetInstallationFolderForTesting(home() + "/Install");
    // The folder exists but has no payroll folder in it, so the first lookup must leave the ID at
    // 0.
    Folder("Install");
    INITUTILS_GETDEFAULTSAPPFINFO();
    EXPECT_EQ(GLOBALVARIABLES_G_TAXTABLESAPPFDIRID, 0);

    const LongInt tables = Folder("Install/Zeruvu Varezev/Tax Tables ƒ");
    INITUTILS_GETDEFAULTSAPPFINFO();
    EXPECT_EQ(GLOBALVARIABLES_G_TAXTABLESAPPFDIRID, tables);
    EXPECT_EQ(GLOBALVARIABLES_G_TAXTABLESAPPFDISK, kVolumeRefNum);

    // A program outside the volume has none the volume can reach.
    initutils::SetInstallationFolderForTesting(fs::path(PAYROLL_STARTING_DATA).parent_path().string());
    // The ID was set by the lookup before, so a 0 here shows that a failed lookup clears the old
    // value and does not leave it standing.
    INITUTILS_GETDEFAULTSAPPFINFO();
    EXPECT_EQ(GLOBALVARIABLES_G_TAXTABLESAPPFDIRID, 0);
}

}  // namespace
