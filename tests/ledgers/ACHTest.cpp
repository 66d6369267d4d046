// Direct deposit: the NACHA files (checked by a small reader of the published
// layout written here, independent of the writer), the pre-note and late
// files, routing numbers, banking days, the file ID modifier and the dialogs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainMenus.h"
#include "company/EditCompInfo.h"
#include "ledgers/ACHSupport.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/UnwrittenFiles.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/company/ScriptedAnswers.h"
#include "tests/ledgers/AchReader.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"
#include "ui/Utilities.h"

namespace {

std::string ScreensFolder() { return testsupport::ScreensFolder("direct-deposit"); }

using employeetest::Bit;
using employeetest::Bytes;
using employeetest::Check;
using employeetest::Row;
using platform::ScriptedUser;

using achtest::AchFile;
using achtest::Field;
using achtest::ReadAch;
using achtest::Trimmed;

// ---------------------------------------------------------------------------

constexpr const char* kAnn = "Baker, Ann";
constexpr const char* kJose = "Nuñez, José";

ACHPrefs GoodPrefs() {
    ACHPrefs p{};
    p.routing = PStr<9>("011000015");
    p.account = PStr<20>("9876-54321");
    p.flags = Bit(achPrefsLead3);
    p.entryDescription = PStr<10>("Payroll");
    p.discretionary = PStr<30>("");
    p.destination = PStr<10>("021000021");
    p.destinationName = PStr<20>("Big Bank");
    p.originDFI = PStr<10>("07100001");
    p.originName = PStr<20>("Café Widgets");
    return p;
}

ACHEmployeeRec Account(const char* routing, const char* account, bool savings, bool prenoted, LongInt amount = 0) {
    ACHEmployeeRec a{};
    a.routing = PStr<15>(routing);
    a.account = PStr<20>(account);
    a.flags = (savings ? Bit(achEmpSavings) : 0) | (prenoted ? Bit(achEmpPrenoted) : 0);
    a.netAmount = amount;
    return a;
}

class ACHTest : public employeetest::EmployeeFixture {
protected:
    void SetUp() override {
        EmployeeFixture::SetUp();
        SetClock(2026, 3, 10, 9, 30);
        GLOBALVARIABLES_CURRENTCOMPANY = NewHandleClear(sizeof(NewCompRec));
        NewCompRec& c = **TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY);
        c.name = PStr<50>("Café Ünited Widgets of the North");
        c.ein = PStr<15>("12-3456789");
        GLOBALVARIABLES_G_SCRIPTINGON = true;  // no dates dialog unless a test asks for it
        ScriptedUser::Get().clear();
    }
    void TearDown() override {
        ScriptedUser::Get().clear();
        if (GLOBALVARIABLES_CURRENTCOMPANY) DisposeHandle(GLOBALVARIABLES_CURRENTCOMPANY);
        GLOBALVARIABLES_CURRENTCOMPANY = nullptr;
        EmployeeFixture::TearDown();
    }

    static void SetClock(int y, int m, int d, int h = 9, int min = 0) {
        platform::SetClockForTesting(platform::MacSeconds(y, m, d, h, min, 0));
    }

    void WritePrefsFile(const ACHPrefs& prefs) {
        const std::string name = kACHPrefsFileName;
        if (!FileExists(name)) {
            ASSERT_EQ(HCreate(0, emp_, name, FourCC("DivA"), FourCC("pref")), noErr);
        }
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, emp_, name, fsRdWrPerm, &ref), noErr);
        LongInt count = sizeof prefs;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &prefs, "ACHPrefs"), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
    }

    void WriteMasterList(const std::vector<std::string>& names) {
        HDelete(0, emp_, "Master List");
        ASSERT_EQ(HCreate(0, emp_, "Master List", FourCC("DivA"), FourCC("PrEz")), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, emp_, "Master List", fsRdWrPerm, &ref), noErr);
        for (const std::string& n : names) {
            EZEntryRec e{};
            e.name = PStr<32>(n);
            e.dirID = emp_;
            LongInt count = sizeof e;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &e, "EZEntryRec"), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }

    // A direct-deposit employee with a main account and further accounts.
    void AddDepositEmployee(const std::string& file, const char* typedName, const ACHEmployeeRec& main,
                            const std::vector<ACHEmployeeRec>& further = {}, bool paidByDeposit = true) {
        NewRecord r = Employee(typedName, 20.0, kPayBiweekly, true);
        if (paidByDeposit) r.flags |= Bit(efDirectDeposit);
        WriteEmployee(file, r, {});
        PutRes(file, kACHResType, 128, main, "ACHEmployeeHndl");
        for (std::size_t i = 0; i < further.size(); ++i) {
            PutRes(file, kACHResType, ResID(129 + i), further[i], "ACHEmployeeHndl");
        }
    }

    // The two employees of the company: Ann with one checking account, José
    // with a savings account and a further account that takes 250.00 of each check.
    void TwoDepositEmployees() {
        AddDepositEmployee(kAnn, "Ann Baker", Account("021000021", "1234-5678", false, true));
        AddDepositEmployee(kJose, "José Nuñez", Account("011000015", "5555", true, true),
                           {Account("021000021", "7777", false, true, 25000)});
        WriteMasterList({kAnn, kJose});
    }

    // Makes the employee the loaded one with its stored records, the net pay in the amount field.
    void Load(const std::string& file, LongInt net) {
        DISKUTILS_NEWCLOSEFILE();
        const NewRecord stored = StoredNewRecord(file);
        GLOBALVARIABLES_MAINBLOCK = NewHandle(sizeof stored);
        std::memcpy(*GLOBALVARIABLES_MAINBLOCK, &stored, sizeof stored);
        if (GLOBALVARIABLES_G_EMPLOYEEACHDATA) DisposeHandle(GLOBALVARIABLES_G_EMPLOYEEACHDATA);
        GLOBALVARIABLES_G_EMPLOYEEACHDATA = nullptr;
        if (std::optional<ACHEmployeeRec> a = ResRecord<ACHEmployeeRec>(file, kACHResType, 128, "ACHEmployeeHndl")) {
            a->netAmount = net;
            GLOBALVARIABLES_G_EMPLOYEEACHDATA = NewHandle(sizeof *a);
            std::memcpy(*GLOBALVARIABLES_G_EMPLOYEEACHDATA, &*a, sizeof *a);
        }
        GLOBALVARIABLES_G_CURRENTFILENAME = PStr<32>(file);
        GLOBALVARIABLES_MAINVREFNUM = emp_;
    }

    std::string FileBytes(const char* name) {
        const Bytes b = DataForkBytes(name);
        return std::string(b.begin(), b.end());
    }

    ACHEmployeeRec StoredAccount(const std::string& file, ResID id = 128) {
        std::optional<ACHEmployeeRec> a = ResRecord<ACHEmployeeRec>(file, kACHResType, id, "ACHEmployeeHndl");
        EXPECT_TRUE(a) << file << " 'ACHd' " << id;
        return a.value_or(ACHEmployeeRec{});
    }

    static bool Prenoted(const ACHEmployeeRec& a) { return (Packed(a.flags) & Bit(achEmpPrenoted)) != 0; }

    // Answers every alert that comes with its first button; the messages shown from `from` on.
    static std::vector<std::string> Messages(std::size_t from) { return scriptedanswers::AlertMessages(from); }
};

// ---------------------------------------------------------------------------
// The transmit file.

TEST_F(ACHTest, TransmitFileOfTwoEmployeesOneSplitAcrossTwoAccounts) {
    WritePrefsFile(GoodPrefs());
    TwoDepositEmployees();
    ACHSUPPORT_ACHINITIALIZE();

    Load(kAnn, 123456);
    EXPECT_TRUE(ACHSUPPORT_ACHWRITEINFO());
    EXPECT_EQ(GLOBALVARIABLES_THEERR, noErr);
    Load(kJose, 80000);
    EXPECT_TRUE(ACHSUPPORT_ACHWRITEINFO());
    EXPECT_EQ(GLOBALVARIABLES_THEERR, noErr);

    ScriptedUser& user = ScriptedUser::Get();
    user.alertButton(1);
    ACHSUPPORT_ACHSHUTDOWN(true);
    EXPECT_TRUE(user.finished());
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_EQ(user.lastAlert()->texts.front(),
              "Your Direct Deposit file (\"ACH Transmit File.txt\") is ready for transmission and is located in the "
              "\"Employee Files ƒ\" folder of the current company folder.");

    const AchFile f = ReadAch(FileBytes(kACHTransmitFileName));
    EXPECT_TRUE(f.problems.empty()) << ::testing::PrintToString(f.problems);
    ASSERT_EQ(f.entries.size(), 4u);  // Ann, José's further account, José's main account, the offset
    EXPECT_EQ(f.records.size(), 10u);
    struct Expected {
        const char* code;
        const char* bank;
        const char* account;
        long long amount;
        const char* name;
    } expected[] = {
        {"22", "02100002", "12345678", 123456, "ANN BAKER"},
        {"22", "02100002", "7777", 25000, "JOSE NUNEZ"},
        {"32", "01100001", "5555", 55000, "JOSE NUNEZ"},
        {"27", "01100001", "987654321", 203456, "CAFE UNITED WIDGETS OF THE NO"},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f.entries[i].code, expected[i].code);
        EXPECT_EQ(f.entries[i].bank, expected[i].bank);
        EXPECT_EQ(Trimmed(f.entries[i].account), expected[i].account);
        EXPECT_EQ(f.entries[i].amount, expected[i].amount);
        EXPECT_EQ(Trimmed(f.entries[i].name), std::string(expected[i].name).substr(0, 22));
        EXPECT_EQ(f.entries[i].trace, "07100001000000" + std::to_string(i + 1));
    }
    // The originating bank stands in the batch, not the company's bank.
    EXPECT_EQ(Field(f.batchHeader, 80, 87), "07100001");
    EXPECT_EQ(Field(f.batchControl, 80, 87), "07100001");
    EXPECT_EQ(Field(f.batchHeader, 5, 20), "CAFE UNITED WIDG");
    EXPECT_EQ(Field(f.batchHeader, 51, 63), "PPDPAYROLL   ");
    EXPECT_EQ(Field(f.batchHeader, 70, 75), "260313");  // Tuesday plus three days
    EXPECT_EQ(Field(f.header, 4, 23), " 0210000211123456789");
    EXPECT_EQ(Field(f.header, 24, 34), "2603100930A");
    EXPECT_EQ(Trimmed(Field(f.header, 64, 86)), "CAFE WIDGETS");

    // Account numbers are the owner's alone.
    struct stat st {};
    ASSERT_EQ(::stat(platform::PathOfSpec(SpecOf(kACHTransmitFileName)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ACHTest, TotalsAreSixtyFourBitsWide) {
    ACHSUPPORT_G_ACH_MASTERHASH = 9999999990LL;
    ACHSUPPORT_ADDTOMASTERHASH(Str255("99999999"));
    EXPECT_EQ(ACHSUPPORT_G_ACH_MASTERHASH, 99999989LL);

    // Two checks of twenty million dollars: the batch holds forty.
    WritePrefsFile(GoodPrefs());
    TwoDepositEmployees();
    ACHSUPPORT_ACHINITIALIZE();
    Load(kAnn, 2000000000);
    ACHSUPPORT_ACHWRITEINFO();
    Load(kJose, 2000000000);
    ACHSUPPORT_ACHWRITEINFO();
    EXPECT_EQ(ACHSUPPORT_G_ACH_MASTERAMOUNT, 4000000000LL);
    ACHSUPPORT_ACHSHUTDOWN(false);
    const AchFile f = ReadAch(FileBytes(kACHTransmitFileName));
    EXPECT_TRUE(f.problems.empty()) << ::testing::PrintToString(f.problems);
    EXPECT_EQ(Field(f.batchControl, 33, 44), "004000000000");
    ASSERT_EQ(f.entries.size(), 4u);
    EXPECT_EQ(f.entries.back().amount, 4000000000LL);
}

// The offset entry holds ten digits: a paycheck that would take the batch
// past $99,999,999.99 is refused rather than written with a cut total.
TEST_F(ACHTest, ABatchTotalTheRecordsCannotHoldIsRefused) {
    WritePrefsFile(GoodPrefs());
    TwoDepositEmployees();
    ACHSUPPORT_ACHINITIALIZE();
    for (int i = 0; i < 4; ++i) {
        Load(kAnn, 2000000000);
        EXPECT_TRUE(ACHSUPPORT_ACHWRITEINFO());
    }
    const std::string before = FileBytes(kACHTransmitFileName);
    Load(kAnn, 2000000000);
    ScriptedUser::Get().alertButton(1);
    EXPECT_FALSE(ACHSUPPORT_ACHWRITEINFO());
    EXPECT_EQ(GLOBALVARIABLES_THEERR, paramErr);
    EXPECT_NE(Messages(0).back().find("at most $99,999,999.99"), std::string::npos);
    EXPECT_EQ(FileBytes(kACHTransmitFileName), before);
    ACHSUPPORT_ACHSHUTDOWN(false);
    const AchFile f = ReadAch(FileBytes(kACHTransmitFileName));
    EXPECT_TRUE(f.problems.empty()) << ::testing::PrintToString(f.problems);
    EXPECT_EQ(f.entries.back().amount, 8000000000LL);
}

// A transmit file that something else cut into is not padded for ever: it
// cannot be completed, it is set aside so that it is not sent, and the user
// is told.
TEST_F(ACHTest, ATransmitFileThatIsNotWholeRecordsIsNotCompleted) {
    WritePrefsFile(GoodPrefs());
    TwoDepositEmployees();
    ACHSUPPORT_ACHINITIALIZE();
    Load(kAnn, 5000);
    ACHSUPPORT_ACHWRITEINFO();
    const std::string damaged = FileBytes(kACHTransmitFileName) + "x";
    writeFile("Employee Files/ACH Transmit File.txt", damaged);
    ScriptedUser::Get().alertButton(1);
    ACHSUPPORT_ACHSHUTDOWN(true);
    EXPECT_FALSE(FileExists(kACHTransmitFileName));
    EXPECT_EQ(FileBytes("DO NOT SEND ACH Transmit.txt"), damaged);
    EXPECT_EQ(platform::ShownAlerts().back().kind, kAlertStopAlert);
    EXPECT_NE(Messages(0).back().find("could not be completed: its last record is cut off.  It is now \"DO NOT SEND "
                                      "ACH Transmit.txt\" so that it is not sent."),
              std::string::npos)
        << Messages(0).back();
}

TEST_F(ACHTest, CreditsOnlyFileHasNoOffsetEntry) {
    ACHPrefs prefs = GoodPrefs();
    prefs.flags |= Bit(achPrefsCreditsOnly);
    prefs.routing = PStr<9>();  // not needed without an offset entry
    WritePrefsFile(prefs);
    TwoDepositEmployees();
    ACHSUPPORT_ACHINITIALIZE();
    Load(kAnn, 1000);
    ACHSUPPORT_ACHWRITEINFO();
    Load(kAnn, 2500);
    ACHSUPPORT_ACHWRITEINFO();
    Load(kAnn, 0);
    ACHSUPPORT_ACHWRITEINFO();
    ACHSUPPORT_ACHSHUTDOWN(false);
    const AchFile f = ReadAch(FileBytes(kACHTransmitFileName));
    EXPECT_TRUE(f.problems.empty()) << ::testing::PrintToString(f.problems);
    EXPECT_EQ(f.entries.size(), 2u);
    EXPECT_EQ(Field(f.batchHeader, 2, 4), "220");
    EXPECT_EQ(Field(f.batchControl, 21, 44), "000000000000000000003500");
    EXPECT_EQ(f.records.size(), 10u);
}

// The company ID is "1" and the employer ID's digits: an employer ID that is
// no EIN makes a file the bank refuses, named when the file is made (the
// file is made all the same).
TEST_F(ACHTest, AFileWhoseCompanyIDComesFromNoEINIsNamedWhenItIsMade) {
    const struct {
        const char* ein;
        const char* companyID;  // "" for a file not named
    } cases[] = {{"00-0000000", "1000000000"}, {"", "1"}, {"12-3456789", ""}};
    WritePrefsFile(GoodPrefs());
    TwoDepositEmployees();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ein);
        platform::ForgetFilesNotWritten();
        (**TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY)).ein = PStr<15>(c.ein);
        ACHSUPPORT_ACHINITIALIZE();
        Load(kAnn, 1000);
        ACHSUPPORT_ACHWRITEINFO();
        ACHSUPPORT_ACHSHUTDOWN(false);
        const AchFile f = ReadAch(FileBytes(kACHTransmitFileName));
        ASSERT_FALSE(f.records.empty());
        const std::string path = platform::PathOfSpec(SpecOf(kACHTransmitFileName));
        const std::vector<std::string> named = platform::MadeToBeRefused();
        std::filesystem::remove(path);  // the next case makes its own
        if (*c.companyID == 0) {
            EXPECT_TRUE(named.empty()) << ::testing::PrintToString(named);
            continue;
        }
        ASSERT_EQ(named.size(), 1u) << ::testing::PrintToString(named);
        EXPECT_EQ(named[0].rfind(path + " carries the company ID " + std::string(c.companyID) + " made from the employer ID (EIN) \"" +
                                                 c.ein + "\", which is not a valid EIN of nine digits (the bank refuses it)",
                                 0),
                  0u)
            << named[0];
    }
}

TEST_F(ACHTest, ElevenEntriesTakeTwoBlocks) {
    WritePrefsFile(GoodPrefs());
    TwoDepositEmployees();
    ACHSUPPORT_ACHINITIALIZE();
    for (int i = 1; i <= 11; ++i) {
        Load(kAnn, 100 * i);
        ACHSUPPORT_ACHWRITEINFO();
    }
    ACHSUPPORT_ACHSHUTDOWN(false);
    const std::string bytes = FileBytes(kACHTransmitFileName);
    EXPECT_EQ(bytes.size(), 1920u);
    const AchFile f = ReadAch(bytes);
    EXPECT_TRUE(f.problems.empty()) << ::testing::PrintToString(f.problems);
    EXPECT_EQ(f.entries.size(), 12u);
    EXPECT_EQ(Field(f.fileControl, 8, 13), "000002");
}

// A completed file that has not been sent yet is never deleted nor written
// over: an open period without deposits leaves it, and the next period's
// deposits go into a file of their own, with the next file ID modifier; the
// person is told where both are.
TEST_F(ACHTest, AWaitingTransmitFileIsKeptAndTheNextPeriodMakesItsOwn) {
    WritePrefsFile(GoodPrefs());
    TwoDepositEmployees();
    ACHSUPPORT_ACHINITIALIZE();
    Load(kAnn, 177500);
    ASSERT_TRUE(ACHSUPPORT_ACHWRITEINFO());
    // Its check is in the pay history: a start finds the file as the books say.
    WriteRecs(kAnn, {Check{GLOBALVARIABLES_TODAYSDATE, {Row(1, ytdGeneral, 177500)}, -111}});
    ACHSUPPORT_ACHSHUTDOWN(false);
    const std::string first = FileBytes(kACHTransmitFileName);
    ASSERT_TRUE(ReadAch(first).problems.empty());

    // A period without deposits (the program started and quit again).
    ACHSUPPORT_ACHINITIALIZE();
    ACHSUPPORT_ACHSHUTDOWN(true);
    EXPECT_EQ(FileBytes(kACHTransmitFileName), first);
    EXPECT_TRUE(platform::ShownAlerts().empty());

    // The next pay run.
    ACHSUPPORT_ACHINITIALIZE();
    Load(kJose, 80000);
    ASSERT_TRUE(ACHSUPPORT_ACHWRITEINFO());
    ScriptedUser::Get().waitAlert().screenshot(ScreensFolder() + "/waiting-files.png").alertButton(1);
    ACHSUPPORT_ACHSHUTDOWN(true);
    EXPECT_EQ(FileBytes(kACHTransmitFileName), first);
    const char* second = "ACH Transmit File 260310B.txt";
    const AchFile f = ReadAch(FileBytes(second));
    EXPECT_TRUE(f.problems.empty()) << ::testing::PrintToString(f.problems);
    EXPECT_EQ(Field(f.header, 34, 34), "B");
    ASSERT_EQ(f.entries.size(), 3u);
    EXPECT_EQ(f.entries[2].amount, 80000);
    EXPECT_EQ(Messages(0).back(),
              "Your Direct Deposit file (\"ACH Transmit File 260310B.txt\") is ready for transmission and is located "
              "in the \"Employee Files ƒ\" folder of the current company folder.  Not yet sent?  Also waiting there: "
              "\"ACH Transmit File.txt\".");
}

TEST_F(ACHTest, QuittingCompletesTheTransmitFile) {
    WritePrefsFile(GoodPrefs());
    TwoDepositEmployees();
    ACHSUPPORT_ACHINITIALIZE();
    Load(kAnn, 5000);
    ACHSUPPORT_ACHWRITEINFO();
    ScriptedUser::Get().alertButton(1);
    MAINMENUS_HANDLEFILE(kQuitItem);
    EXPECT_TRUE(GLOBALVARIABLES_DONEFLAG);
    const AchFile f = ReadAch(FileBytes(kACHTransmitFileName));
    EXPECT_TRUE(f.problems.empty()) << ::testing::PrintToString(f.problems);
    EXPECT_EQ(f.entries.size(), 2u);
}

// A paycheck's entries are written whole or not at all: a failure at any
// disk step leaves the file and the running totals as they were, and the
// failure is reported.
TEST_F(ACHTest, AFailedWriteLeavesTheFileAndTotalsAsTheyWere) {
    WritePrefsFile(GoodPrefs());
    TwoDepositEmployees();
    ACHSUPPORT_ACHINITIALIZE();
    Load(kAnn, 7000);
    ASSERT_TRUE(ACHSUPPORT_ACHWRITEINFO());
    Load(kJose, 80000);
    const std::string before = FileBytes(kACHTransmitFileName);
    const achsupport::PeriodState state = achsupport::SaveState();

    platform::test::FailNthWrite(0);
    ASSERT_TRUE(ACHSUPPORT_ACHWRITEINFO());
    const long steps = platform::test::WriteSteps();
    ASSERT_GT(steps, 0);
    const std::string after = FileBytes(kACHTransmitFileName);

    for (long n = 1; n <= steps; ++n) {
        SCOPED_TRACE(n);
        // Back to the state before José's paycheck.
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, emp_, kACHTransmitFileName, fsRdWrPerm, &ref), noErr);
        ASSERT_EQ(SetEOF(ref, LongInt(before.size())), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
        achsupport::RestoreState(state);

        platform::test::FailNthWrite(n);
        GLOBALVARIABLES_THEERR = noErr;
        const bool written = ACHSUPPORT_ACHWRITEINFO();
        platform::test::FailNthWrite(0);
        const std::string now = FileBytes(kACHTransmitFileName);
        if (written) {
            EXPECT_EQ(now, after);
        } else {
            EXPECT_EQ(now, before);
            EXPECT_NE(GLOBALVARIABLES_THEERR, noErr);
            EXPECT_EQ(achsupport::SaveState().count, state.count);
            EXPECT_EQ(achsupport::SaveState().amount, state.amount);
            EXPECT_EQ(achsupport::SaveState().hash, state.hash);
        }
    }
}

TEST_F(ACHTest, RollingBackAPaychecksEntries) {
    WritePrefsFile(GoodPrefs());
    TwoDepositEmployees();
    ACHSUPPORT_ACHINITIALIZE();
    // Entries that began the file take it with them.
    const achsupport::TransmitMark empty = achsupport::MarkTransmitFile();
    Load(kAnn, 7000);
    ACHSUPPORT_ACHWRITEINFO();
    ASSERT_TRUE(FileExists(kACHTransmitFileName));
    EXPECT_EQ(achsupport::RollBackTransmitFile(empty), noErr);
    EXPECT_FALSE(FileExists(kACHTransmitFileName));
    EXPECT_EQ(ACHSUPPORT_G_ACH_MASTERHASH, -1);

    Load(kAnn, 7000);
    ACHSUPPORT_ACHWRITEINFO();
    const std::string one = FileBytes(kACHTransmitFileName);
    const achsupport::TransmitMark mark = achsupport::MarkTransmitFile();
    Load(kJose, 80000);
    ACHSUPPORT_ACHWRITEINFO();
    EXPECT_EQ(achsupport::RollBackTransmitFile(mark), noErr);
    EXPECT_EQ(FileBytes(kACHTransmitFileName), one);
    EXPECT_EQ(ACHSUPPORT_G_ACH_MASTERCOUNT, 1);
    ACHSUPPORT_ACHSHUTDOWN(false);
    const AchFile f = ReadAch(FileBytes(kACHTransmitFileName));
    EXPECT_TRUE(f.problems.empty()) << ::testing::PrintToString(f.problems);
    EXPECT_EQ(f.entries.size(), 2u);
}

// A paycheck of no net pay, or less, deposits nothing: no entry, no file
// begun for it, and no offset entry of 0.00 in a batch of pre-notifications.
TEST_F(ACHTest, NoNetPayMakesNoEntryAndNoOffsetOfNothing) {
    WritePrefsFile(GoodPrefs());
    TwoDepositEmployees();
    AddDepositEmployee("New, Ned", "Ned New", Account("021000021", "42", false, true),
                       {Account("011000015", "43", false, false, 10000)});
    ACHSUPPORT_ACHINITIALIZE();
    for (LongInt net : {0, -15000}) {
        SCOPED_TRACE(net);
        Load(kAnn, net);
        EXPECT_TRUE(ACHSUPPORT_ACHWRITEINFO());
        EXPECT_EQ(GLOBALVARIABLES_THEERR, noErr);
        EXPECT_FALSE(FileExists(kACHTransmitFileName));
        EXPECT_EQ(ACHSUPPORT_G_ACH_MASTERHASH, -1);
    }
    ACHSUPPORT_ACHSHUTDOWN(true);
    EXPECT_FALSE(FileExists(kACHTransmitFileName));
    EXPECT_TRUE(platform::ShownAlerts().empty());

    // Ned's further account is announced while his check deposits nothing:
    // the batch holds the pre-notification and no offset entry.
    Load("New, Ned", 0);
    ACHSUPPORT_ACHWRITEINFO();
    ACHSUPPORT_ACHSHUTDOWN(false);
    const AchFile f = ReadAch(FileBytes(kACHTransmitFileName));
    EXPECT_TRUE(f.problems.empty()) << ::testing::PrintToString(f.problems);
    ASSERT_EQ(f.entries.size(), 1u);
    EXPECT_EQ(f.entries[0].code, "23");
    EXPECT_EQ(Field(f.batchControl, 21, 44), std::string(24, '0'));
}

// The program stopped in an open period: its transmit file has entries and
// no control records. The next start completes it from its own entries (the
// checks of its deposits are in the pay histories, posted with them).
TEST_F(ACHTest, AnUnfinishedTransmitFileIsCompletedAtStart) {
    WritePrefsFile(GoodPrefs());
    TwoDepositEmployees();
    ACHSUPPORT_ACHINITIALIZE();
    const LongWord posted = GLOBALVARIABLES_USEPP ? GLOBALVARIABLES_TODAYSDATE2 : GLOBALVARIABLES_TODAYSDATE;
    Load(kAnn, 123456);
    ASSERT_TRUE(ACHSUPPORT_ACHWRITEINFO());
    WriteRecs(kAnn, {Check{posted, {Row(1, ytdGeneral, 123456)}, -111}});
    Load(kJose, 80000);
    ASSERT_TRUE(ACHSUPPORT_ACHWRITEINFO());
    WriteRecs(kJose, {Check{posted, {Row(1, ytdGeneral, 80000)}, -111}});
    const std::string unfinished = FileBytes(kACHTransmitFileName);
    ASSERT_EQ(unfinished.size(), 5u * 96);
    // Killed: the open period's memory is gone.
    achsupport::RestoreState(achsupport::PeriodState{});

    ScriptedUser::Get().waitAlert().screenshot(ScreensFolder() + "/unfinished-completed.png").alertButton(1);
    ACHSUPPORT_ACHINITIALIZE();
    EXPECT_TRUE(ScriptedUser::Get().finished());
    const std::string bytes = FileBytes(kACHTransmitFileName);
    EXPECT_EQ(bytes.substr(0, unfinished.size()), unfinished);
    const AchFile f = ReadAch(bytes);
    EXPECT_TRUE(f.problems.empty()) << ::testing::PrintToString(f.problems);
    ASSERT_EQ(f.entries.size(), 4u);
    EXPECT_EQ(f.entries[3].code, "27");
    EXPECT_EQ(f.entries[3].amount, 203456);
    EXPECT_EQ(Field(f.batchControl, 5, 10), "000004");
    // The hash: 02100002 twice, 01100001 for José's savings and the offset.
    EXPECT_EQ(Field(f.batchControl, 11, 20), "0006400006");
    EXPECT_EQ(Field(f.batchControl, 21, 44), "000000203456000000203456");
    EXPECT_EQ(Field(f.fileControl, 14, 31), "000000040006400006");
    EXPECT_EQ(Messages(0).back(),
              "The Direct Deposit file \"ACH Transmit File.txt\" was left unfinished when the program stopped.  It is "
              "now completed with its 3 entries ($2,034.56) in the \"Employee Files ƒ\" folder: check it against the "
              "pay history before you send it.");
    // A complete file is left alone by the next start.
    ACHSUPPORT_ACHINITIALIZE();
    EXPECT_EQ(FileBytes(kACHTransmitFileName), bytes);
    EXPECT_EQ(Messages(0).size(), 1u);
}

// A file that cannot be completed is set aside under a name that says not to
// send it, and the person is told and offered the late file.
TEST_F(ACHTest, AnUnfinishedFileThatCannotBeCompletedIsSetAsideAndReported) {
    WritePrefsFile(GoodPrefs());
    TwoDepositEmployees();
    ACHSUPPORT_ACHINITIALIZE();
    Load(kAnn, 5000);
    ASSERT_TRUE(ACHSUPPORT_ACHWRITEINFO());
    struct Case {
        const char* why;
        std::string bytes;
        const char* reason;
    };
    const std::string good = FileBytes(kACHTransmitFileName);
    const std::vector<Case> cases = {
        {"a torn last record", good.substr(0, good.size() - 40), "its last record is cut off"},
        {"a record that is not an entry", good + std::string(94, 'x') + "\r\n", "entry 2 cannot be read"},
        {"settings changed since", good, "the Direct Deposit settings have changed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        HDelete(0, emp_, "DO NOT SEND ACH Transmit.txt");
        writeFile("Employee Files/ACH Transmit File.txt", c.bytes);
        if (std::string(c.why) == "settings changed since") {
            ACHPrefs prefs = GoodPrefs();
            prefs.originDFI = PStr<10>("02100002");
            WritePrefsFile(prefs);
        }
        achsupport::RestoreState(achsupport::PeriodState{});
        const std::size_t shown = scriptedanswers::AlertCount();
        ScriptedUser::Get().clear();
        // The opening names what it did and asks nothing; the late file is
        // offered after the login.
        ScriptedUser::Get().waitAlert().screenshot(ScreensFolder() + "/unfinished-set-aside.png").alertButton(1);
        ACHSUPPORT_ACHINITIALIZE();
        EXPECT_TRUE(ScriptedUser::Get().finished());
        EXPECT_FALSE(FileExists(kACHTransmitFileName));
        EXPECT_EQ(FileBytes("DO NOT SEND ACH Transmit.txt"), c.bytes);
        std::vector<std::string> m = Messages(shown);
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].rfind(std::string("The Direct Deposit file \"ACH Transmit File.txt\" was left unfinished and "
                                         "cannot be completed: ") +
                                 c.reason + ".  It is now \"DO NOT SEND ACH Transmit.txt\" so that it is not sent.",
                             0),
                  0u)
            << m[0];
        ScriptedUser::Get().clear();
        ScriptedUser::Get().alertButton(2);
        achsupport::AskLateFileQuestion(true);
        EXPECT_TRUE(ScriptedUser::Get().finished());
        m = Messages(shown);
        ASSERT_EQ(m.size(), 2u);
        EXPECT_EQ(m[1], "The Direct Deposit file \"ACH Transmit File.txt\" was left unfinished and could not be "
                        "completed; it is now \"DO NOT SEND ACH Transmit.txt\".  Make a late Direct Deposit file now?");
        EXPECT_EQ(platform::ShownAlerts().back().alertID, 1041);
    }
}

// ---------------------------------------------------------------------------
// Routing numbers.

TEST(ACHRouting, CheckDigitAndChecksum) {
    struct Case {
        const char* text;
        bool good;
    } cases[] = {
        {"123456780", true},  {"123456781", false}, {"021000021", true},   {"011000015", true},
        {"000000000", false}, {"", false},          {"12345678", false},   {"1234567800", false},
        {"-21000021", false}, {"12345678O", false}, {"02100002 1", false}, {"O21000021", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ACHSUPPORT_ACHHANDLECHECKSUM(Str255(c.text)), c.good) << c.text;
    EXPECT_EQ(ACHSUPPORT_ACHGETCHECKDIG(Str255("12345678")), '0');
    EXPECT_EQ(ACHSUPPORT_ACHGETCHECKDIG(Str255("0210000")), '?');
    EXPECT_EQ(ACHSUPPORT_ACHGETCHECKDIG(Str255("-2100002")), '?');
}

TEST(ACHRouting, RefusalsSayWhatIsWrong) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "The bank routing number is empty.  Please enter its nine digits."},
        {"-21000021", "The bank routing number that you entered (-21000021) isn't nine digits.  Please check it."},
        {"02100002", "The bank routing number that you entered (02100002) isn't nine digits.  Please check it."},
        {"021000022", "The bank routing number that you entered (021000022) failed the checksum.  Please check it."},
        {"000000000", "The bank routing number that you entered (000000000) failed the checksum.  Please check it."},
        {"021000021", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(achsupport::RoutingProblem(Str255(c.text)), c.message) << c.text;
}

TEST_F(ACHTest, AnAccountWithABadRoutingNumberIsRefusedAndNothingIsWritten) {
    WritePrefsFile(GoodPrefs());
    for (const char* routing : {"", "-21000021", "021000022"}) {
        SCOPED_TRACE(routing);
        AddDepositEmployee(kAnn, "Ann Baker", Account(routing, "1234", false, true));
        ACHSUPPORT_ACHINITIALIZE();
        Load(kAnn, 5000);
        const std::size_t shown = scriptedanswers::AlertCount();
        ScriptedUser::Get().clear();
        ScriptedUser::Get().alertButton(1);
        EXPECT_FALSE(ACHSUPPORT_ACHWRITEINFO());
        EXPECT_EQ(GLOBALVARIABLES_THEERR, paramErr);
        const std::vector<std::string> messages = Messages(shown);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("Ann Baker's account"), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find("No Direct Deposit entry was written for Ann Baker."), std::string::npos);
        EXPECT_EQ(platform::ShownAlerts().back().kind, kAlertStopAlert);
        EXPECT_FALSE(FileExists(kACHTransmitFileName));
        EXPECT_EQ(ACHSUPPORT_G_ACH_MASTERHASH, -1);
        ASSERT_EQ(HDelete(0, emp_, kAnn), noErr);
    }
}

TEST_F(ACHTest, SettingsThatCannotMakeAFileAreRefused) {
    ACHPrefs prefs = GoodPrefs();
    prefs.originDFI = PStr<10>("0710");
    WritePrefsFile(prefs);
    TwoDepositEmployees();
    ACHSUPPORT_ACHINITIALIZE();
    Load(kAnn, 5000);
    ScriptedUser::Get().alertButton(1);
    EXPECT_FALSE(ACHSUPPORT_ACHWRITEINFO());
    EXPECT_NE(Messages(0).back().find("originating DFI identification"), std::string::npos);
    EXPECT_FALSE(FileExists(kACHTransmitFileName));
}

// ---------------------------------------------------------------------------
// Banking days.

TEST_F(ACHTest, BankingDaysSkipWeekendsAndHolidaysUntilOneIsOpen) {
    struct Case {
        int y, m, d;
        int ey, em, ed;
        const char* why;
    } cases[] = {
        {2026, 3, 10, 2026, 3, 10, "a Tuesday"},
        {2026, 3, 14, 2026, 3, 16, "a Saturday"},
        {2026, 3, 15, 2026, 3, 16, "a Sunday"},
        {2026, 7, 3, 2026, 7, 3, "the Friday before a Saturday holiday"},
        {2026, 7, 4, 2026, 7, 6, "a Saturday holiday"},
        {2026, 1, 17, 2026, 1, 20, "a weekend before a Monday holiday"},
        {2026, 1, 18, 2026, 1, 20, "a Sunday before a Monday holiday"},
        {2026, 12, 25, 2026, 12, 28, "a Friday holiday"},
        {2026, 6, 19, 2026, 6, 22, "Juneteenth on a Friday"},
        {2026, 11, 26, 2026, 11, 27, "Thanksgiving"},
        {2027, 7, 3, 2027, 7, 6, "a weekend and its observed holiday"},
        {2027, 12, 24, 2027, 12, 24, "the Friday before a Saturday Christmas"},
        {2036, 3, 1, 2036, 3, 3, "a Saturday of a year without a list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const LongWord from = LongWord(platform::MacSeconds(c.y, c.m, c.d, 14, 5, 6));
        const LongWord expected = LongWord(platform::MacSeconds(c.ey, c.em, c.ed, 14, 5, 6));
        EXPECT_EQ(ACHSUPPORT_ACHNEXTVALIDDAY(from), expected);
    }
    DateTimeRec d{};
    SecondsToDate(platform::MacSeconds(2027, 7, 5), &d);
    EXPECT_TRUE(ACHSUPPORT_ACTHOLIDAYCHECK(d));
    SecondsToDate(platform::MacSeconds(2027, 7, 6), &d);
    EXPECT_FALSE(ACHSUPPORT_ACTHOLIDAYCHECK(d));
}

// The Federal Reserve's holidays of 2026 to 2040, as observed (a Sunday
// holiday on the Monday after, a Saturday one not moved): each is a holiday
// of the banking-day rule, and no other weekday of the year is.
TEST_F(ACHTest, BankHolidaysFollowTheFederalReserveRules) {
    struct Year {
        int year;
        const char* days;  // MMDD of every day the banks are closed, besides weekends
    } years[] = {
        {2026, "0101 0119 0216 0525 0619 0704 0907 1012 1111 1126 1225"},
        {2027, "0101 0118 0215 0531 0619 0704 0705 0906 1011 1111 1125 1225"},
        {2028, "0101 0117 0221 0529 0619 0704 0904 1009 1111 1123 1225"},
        {2029, "0101 0115 0219 0528 0619 0704 0903 1008 1111 1112 1122 1225"},
        {2030, "0101 0121 0218 0527 0619 0704 0902 1014 1111 1128 1225"},
        {2031, "0101 0120 0217 0526 0619 0704 0901 1013 1111 1127 1225"},
        {2032, "0101 0119 0216 0531 0619 0704 0705 0906 1011 1111 1125 1225"},
        {2033, "0101 0117 0221 0530 0619 0620 0704 0905 1010 1111 1124 1225 1226"},
        {2034, "0101 0102 0116 0220 0529 0619 0704 0904 1009 1111 1123 1225"},
        {2035, "0101 0115 0219 0528 0619 0704 0903 1008 1111 1112 1122 1225"},
        {2036, "0101 0121 0218 0526 0619 0704 0901 1013 1111 1127 1225"},
        {2037, "0101 0119 0216 0525 0619 0704 0907 1012 1111 1126 1225"},
        {2038, "0101 0118 0215 0531 0619 0704 0705 0906 1011 1111 1125 1225"},
        {2039, "0101 0117 0221 0530 0619 0620 0704 0905 1010 1111 1124 1225 1226"},
        {2040, "0101 0102 0116 0220 0528 0619 0704 0903 1008 1111 1112 1122 1225"},
    };
    for (const Year& y : years) {
        SCOPED_TRACE(y.year);
        const std::string listed = y.days;
        for (int month = 1; month <= 12; ++month) {
            for (int dayOfMonth = 1; dayOfMonth <= 31; ++dayOfMonth) {
                DateTimeRec d{};
                d.year = SmallInt(y.year);
                d.month = SmallInt(month);
                d.day = SmallInt(dayOfMonth);
                char mmdd[16];
                std::snprintf(mmdd, sizeof mmdd, "%02d%02d", month, dayOfMonth);
                const bool holiday = listed.find(mmdd) != std::string::npos;
                EXPECT_EQ(ACHSUPPORT_ACTHOLIDAYCHECK(d), holiday) << mmdd;
                // Dates are seconds from 1904 in 32 bits: they end in February 2040.
                if (y.year >= 2040) continue;
                const LongWord day = LongWord(platform::MacSeconds(y.year, month, dayOfMonth, 12, 0, 0));
                DateTimeRec check{};
                SecondsToDate(day, &check);
                if (check.month != month) continue;  // no such day
                const bool weekend = check.dayOfWeek == 1 || check.dayOfWeek == 7;
                EXPECT_EQ(ACHSUPPORT_ACHNEXTVALIDDAY(day) == day, !holiday && !weekend) << mmdd;
            }
        }
    }
    // The program's yearly lists name the same days: their first ten are the
    // holidays themselves (as the holiday settings read them), the others the
    // further days the banks are closed.
    for (int year = 2024; year <= 2035; ++year) {
        SCOPED_TRACE(year);
        std::vector<std::string> listed, rule;
        for (SmallInt i = 1;; ++i) {
            Str255 item;
            GetIndString(item, SmallInt(year), i);
            if (item.empty()) break;
            listed.push_back(item.utf8().substr(0, 4));
        }
        EXPECT_GE(listed.size(), 10u);
        for (const achsupport::MonthDay& h : achsupport::BankHolidays(year)) {
            char mmdd[16];
            std::snprintf(mmdd, sizeof mmdd, "%02d%02d", h.month, h.day);
            rule.push_back(mmdd);
        }
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, rule);
    }
}

TEST_F(ACHTest, TheEffectiveDateIsTheLeadTimeLaterOnABankingDay) {
    struct Case {
        SmallInt leadBit;
        int em, ed;
    } cases[] = {{achPrefsLeadNone, 11, 25}, {achPrefsLead3, 11, 30}, {achPrefsLead4, 11, 30}, {achPrefsLead5, 11, 30}};
    SetClock(2026, 11, 25, 16, 0);  // the Wednesday before Thanksgiving
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leadBit);
        ACHPrefs prefs = GoodPrefs();
        prefs.flags = Bit(c.leadBit);
        WritePrefsFile(prefs);
        ACHSUPPORT_ACHINITIALIZE();
        EXPECT_EQ(Packed(ACHSUPPORT_G_ACHTRANSMITDATE.day), 25);
        EXPECT_EQ(Packed(ACHSUPPORT_G_ACHEFFECTIVEDATE.month), c.em);
        EXPECT_EQ(Packed(ACHSUPPORT_G_ACHEFFECTIVEDATE.day), c.ed);
    }
    // Without a settings file: three days.
    ASSERT_EQ(HDelete(0, emp_, kACHPrefsFileName), noErr);
    ACHSUPPORT_ACHINITIALIZE();
    EXPECT_EQ(Packed(ACHSUPPORT_G_ACH_PREFS.flags), Bit(achPrefsLead3));
    EXPECT_EQ(Packed(ACHSUPPORT_G_ACHEFFECTIVEDATE.day), 30);
}

TEST_F(ACHTest, TheDatesDialogTakesOnlyBankingDays) {
    WritePrefsFile(GoodPrefs());
    ACHSUPPORT_ACHINITIALIZE();
    GLOBALVARIABLES_G_SCRIPTINGON = false;
    ScriptedUser& user = ScriptedUser::Get();
    user.waitDialog(11312).expectItemText(6, "03/10/26").expectItemText(7, "03/13/26");
    scriptedanswers::Answer(user, "13/45/09").waitAlert().alertButton(1);
    scriptedanswers::Answer(user.waitDialog(11312), "03/15/26").waitAlert().alertButton(1);
    user.waitDialog(11312).expectItemText(6, "03/16/26").key("escape");  // Escape does nothing
    user.key("tab").type("01/19/26").key("tab").type("Mar 26").key("return").waitAlert().alertButton(1);
    user.waitDialog(11312).expectItemText(7, "01/20/26").key("return");
    ACHSUPPORT_ACHGETDATES();
    EXPECT_TRUE(user.finished());
    const std::vector<std::string> m = Messages(0);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0], "The \"transmission date\" that you entered (13/45/09) isn't in the required MM/DD/YY format.  "
                    "Please check it.");
    EXPECT_EQ(m[1], "The \"transmission date\" that you entered (03/15/26) isn't a valid banking day and has been "
                    "updated to the next valid day.  Please check it.");
    EXPECT_EQ(m[2], "The \"effective date\" that you entered (01/19/26) isn't a valid banking day and has been "
                    "updated to the next valid day.  Please check it.");
    EXPECT_EQ(Packed(ACHSUPPORT_G_ACHTRANSMITDATE.day), 16);
    EXPECT_EQ(Packed(ACHSUPPORT_G_ACHEFFECTIVEDATE.day), 20);
    EXPECT_EQ(ACHSUPPORT_G_ACHDESCDATE, "Mar 26");
}

// A deposit never reaches the account before its payday: the dates dialog
// of a file begun for a check of Friday 20 March shows that day as the
// effective date and refuses an earlier one.
TEST_F(ACHTest, TheDatesDialogRefusesAnEffectiveDateBeforeThePayday) {
    WritePrefsFile(GoodPrefs());
    TwoDepositEmployees();
    ACHSUPPORT_ACHINITIALIZE();
    GLOBALVARIABLES_G_SCRIPTINGON = false;
    GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = LongWord(platform::MacSeconds(2026, 3, 20, 12, 0, 0));
    ScriptedUser& user = ScriptedUser::Get();
    user.waitDialog(11312).expectItemText(7, "03/20/26").key("tab").type("03/16/26").key("return");
    user.waitAlert().alertButton(1).waitDialog(11312).type("03/23/26").key("return");
    Load(kAnn, 5000);
    ASSERT_TRUE(ACHSUPPORT_ACHWRITEINFO());
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(Messages(0), std::vector<std::string>{"The effective date cannot be before 03/20/26, the day the "
                                                    "deposits of this file are paid.  Please enter a later date."});
    GLOBALVARIABLES_G_SCRIPTINGON = true;
    ACHSUPPORT_ACHSHUTDOWN(false);
    const AchFile f = ReadAch(FileBytes(kACHTransmitFileName));
    EXPECT_TRUE(f.problems.empty()) << ::testing::PrintToString(f.problems);
    EXPECT_EQ(Field(f.batchHeader, 70, 75), "260323");
}

// ---------------------------------------------------------------------------
// The file ID modifier.

TEST_F(ACHTest, FileIDModifiersOfADayNeverRepeatAcrossRestarts) {
    WritePrefsFile(GoodPrefs());
    TwoDepositEmployees();
    auto header = [&](bool prenote) {
        EXPECT_EQ(ACHSUPPORT_ACHWRITEHEADER(prenote), noErr);
        return FileBytes(prenote ? kACHPrenoteFileName : achsupport::TransmitFileName().c_str()).substr(33, 1);
    };
    ACHSUPPORT_ACHINITIALIZE();
    EXPECT_EQ(header(false), "A");
    EXPECT_EQ(header(true), "B");
    // The program starts again (the counter in memory starts at 1 again): the
    // letters of the day go on.
    GLOBALVARIABLES_G_ACH_FILECOUNT = 1;
    ACHSUPPORT_ACHINITIALIZE();
    EXPECT_EQ(header(false), "C");
    // The next day starts again at A.
    SetClock(2026, 3, 11, 8, 0);
    EXPECT_EQ(header(false), "A");
    // After Z come the digits; after 9 no file can be made that day.
    ASSERT_EQ(HDelete(0, emp_, kACHFileIDsName), noErr);
    writeFile("Employee Files/ACH File IDs", "20260311Z");
    EXPECT_EQ(header(false), "0");
    writeFile("Employee Files/ACH File IDs", "202603119");
    ScriptedUser::Get().alertButton(1);
    const std::string before = FileBytes(kACHTransmitFileName);
    EXPECT_NE(ACHSUPPORT_ACHWRITEHEADER(false), noErr);
    EXPECT_EQ(FileBytes(kACHTransmitFileName), before);
    EXPECT_NE(Messages(0).back().find("Thirty-six Direct Deposit files"), std::string::npos);
    EXPECT_EQ(achsupport::FileIDModifierChar(1), 'A');
    EXPECT_EQ(achsupport::FileIDModifierChar(26), 'Z');
    EXPECT_EQ(achsupport::FileIDModifierChar(27), '0');
    EXPECT_EQ(achsupport::FileIDModifierChar(36), '9');
}

// ---------------------------------------------------------------------------
// Text fields.

TEST(ACHText, FieldsHoldUpperCasePrintableAscii) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"José Nuñez", "JOSE NUNEZ"}, {"Zoë Ærøskøbing", "ZOE AEROSKOBING"}, {"Ann\tB\x01", "ANNB"},
        {"a–b “c” ƒ", "A-B \"C\" "},  {"tabs & 100%", "TABS & 100%"},
    };
    for (const Case& c : cases) EXPECT_EQ(achsupport::PrintableUpper(Str255(c.in)), c.out) << c.in;

    ACHBlock r{};
    ACHSUPPORT_BLANKBLOCK(r);
    ACHSUPPORT_FILLBLOCK(r, Str255("Ünited"), false, 5, 8);
    ACHSUPPORT_FILLBLOCK(r, Str255("1234567"), true, 10, 14);
    ACHSUPPORT_FILLBLOCK(r, Str255("12"), true, 20, 24);
    ACHSUPPORT_FILLBLOCK(r, Str255("x"), true, 90, 95);  // past the record: nothing
    const std::string s(r.begin(), r.end());
    EXPECT_EQ(s.substr(4, 4), "UNIT");
    EXPECT_EQ(s.substr(9, 5), "34567");
    EXPECT_EQ(s.substr(19, 5), "00012");
    EXPECT_EQ(s.substr(85), std::string(9, ' '));
}

// ---------------------------------------------------------------------------
// Pre-note files.

TEST_F(ACHTest, PrenoteFileAnnouncesAccountsNotYetPrenoted) {
    WritePrefsFile(GoodPrefs());
    AddDepositEmployee(kAnn, "Ann Baker", Account("021000021", "1234", false, true));
    AddDepositEmployee(kJose, "José Nuñez", Account("011000015", "5555", true, false),
                       {Account("021000021", "7777", false, false, 25000)});
    AddDepositEmployee("Paper, Pat", "Pat Paper", Account("021000021", "1", false, false), {}, false);
    WriteMasterList({kAnn, kJose, "Paper, Pat"});
    ACHSUPPORT_ACHINITIALIZE();
    // José is the loaded employee: his record in memory is marked too.
    Load(kJose, 0);

    ScriptedUser::Get().alertButton(1);
    ACHSUPPORT_ACHGLOBALPRENOTE();
    EXPECT_EQ(Messages(0).back(), "Your pre-note file is called \"ACH Prenote File.txt\" and may be found in the "
                                  "\"Employee Files ƒ\" folder of the current company folder.");
    const AchFile f = ReadAch(FileBytes(kACHPrenoteFileName));
    EXPECT_TRUE(f.problems.empty()) << ::testing::PrintToString(f.problems);
    ASSERT_EQ(f.entries.size(), 3u);
    EXPECT_EQ(f.entries[0].code, "23");
    EXPECT_EQ(Trimmed(f.entries[0].account), "7777");
    EXPECT_EQ(f.entries[1].code, "33");
    EXPECT_EQ(Trimmed(f.entries[1].name), "JOSE NUNEZ");
    EXPECT_EQ(f.entries[2].code, "28");
    EXPECT_EQ(Field(f.batchControl, 21, 44), std::string(24, '0'));
    EXPECT_TRUE(Prenoted(StoredAccount(kJose)));
    EXPECT_TRUE(Prenoted(StoredAccount(kJose, 129)));
    EXPECT_EQ(Packed(StoredAccount(kJose, 129).netAmount), 25000);
    EXPECT_FALSE(Prenoted(StoredAccount("Paper, Pat")));
    ASSERT_NE(GLOBALVARIABLES_G_EMPLOYEEACHDATA, nullptr);
    EXPECT_TRUE(Prenoted(**TypedHandle<ACHEmployeeRec>(GLOBALVARIABLES_G_EMPLOYEEACHDATA)));

    // A second run finds nobody to announce: the file goes, and the message
    // names who is pre-noted already and who is not paid by direct deposit.
    ScriptedUser::Get().alertButton(2).alertButton(1);
    ACHSUPPORT_ACHGLOBALPRENOTE();
    EXPECT_FALSE(FileExists(kACHPrenoteFileName));
    EXPECT_EQ(Messages(0).back(), "Every direct-deposit account is pre-noted already, so no pre-note file was created.  "
                                  "Pre-noted already: Ann Baker, José Nuñez.  Not marked as \"Direct Deposit\": "
                                  "Pat Paper.");
}

TEST_F(ACHTest, DecliningToReplaceAPrenoteFileChangesNothing) {
    WritePrefsFile(GoodPrefs());
    AddDepositEmployee(kAnn, "Ann Baker", Account("021000021", "1234", false, false));
    WriteMasterList({kAnn});
    ACHSUPPORT_ACHINITIALIZE();
    writeFile("Employee Files/ACH Prenote File.txt", "old");
    ScriptedUser::Get().alertButton(1);
    ACHSUPPORT_ACHGLOBALPRENOTE();
    EXPECT_EQ(FileBytes(kACHPrenoteFileName), "old");
    EXPECT_FALSE(Prenoted(StoredAccount(kAnn)));
    EXPECT_EQ(platform::ShownAlerts().back().alertID, 1059);
}

// A pre-note counts as sent only once its file is whole: whichever disk step
// fails, an employee marked pre-noted has a complete pre-note file behind it,
// and a failed file is not left for the bank.
TEST_F(ACHTest, APrenoteIsMarkedOnlyWhenItsFileWasWritten) {
    WritePrefsFile(GoodPrefs());
    AddDepositEmployee(kAnn, "Ann Baker", Account("021000021", "1234", false, false));
    WriteMasterList({kAnn});
    ACHSUPPORT_ACHINITIALIZE();
    auto reset = [&] {
        HDelete(0, emp_, kACHPrenoteFileName);
        HDelete(0, emp_, kACHFileIDsName);
        PutRes(kAnn, kACHResType, 128, Account("021000021", "1234", false, false), "ACHEmployeeHndl");
        ScriptedUser::Get().clear();
        for (int i = 0; i < 4; ++i) ScriptedUser::Get().alertButton(1);
    };
    reset();
    platform::test::FailNthWrite(0);
    ACHSUPPORT_ACHGLOBALPRENOTE();
    const long steps = platform::test::WriteSteps();
    ASSERT_TRUE(Prenoted(StoredAccount(kAnn)));
    for (long n = 1; n <= steps; ++n) {
        SCOPED_TRACE(n);
        reset();
        platform::test::FailNthWrite(n);
        ACHSUPPORT_ACHGLOBALPRENOTE();
        platform::test::FailNthWrite(0);
        if (Prenoted(StoredAccount(kAnn))) {
            const AchFile f = ReadAch(FileBytes(kACHPrenoteFileName));
            EXPECT_TRUE(f.problems.empty()) << ::testing::PrintToString(f.problems);
        } else if (FileExists(kACHPrenoteFileName)) {
            // Only a failure after the file was complete leaves it unmarked.
            EXPECT_TRUE(ReadAch(FileBytes(kACHPrenoteFileName)).problems.empty());
        }
    }
}

TEST_F(ACHTest, APrenoteInTheMiddleOfAnOpenPeriodKeepsTheTransmitTotals) {
    WritePrefsFile(GoodPrefs());
    TwoDepositEmployees();
    AddDepositEmployee("New, Ned", "Ned New", Account("021000021", "42", false, false));
    WriteMasterList({kAnn, kJose, "New, Ned"});
    ACHSUPPORT_ACHINITIALIZE();
    Load(kAnn, 1000);
    ACHSUPPORT_ACHWRITEINFO();
    ScriptedUser::Get().alertButton(1);
    ACHSUPPORT_ACHGLOBALPRENOTE();
    Load(kJose, 80000);
    ACHSUPPORT_ACHWRITEINFO();
    ACHSUPPORT_ACHSHUTDOWN(false);
    const AchFile transmit = ReadAch(FileBytes(kACHTransmitFileName));
    EXPECT_TRUE(transmit.problems.empty()) << ::testing::PrintToString(transmit.problems);
    EXPECT_EQ(transmit.entries.size(), 4u);
    const AchFile prenote = ReadAch(FileBytes(kACHPrenoteFileName));
    EXPECT_TRUE(prenote.problems.empty()) << ::testing::PrintToString(prenote.problems);
    EXPECT_EQ(Field(transmit.header, 34, 34), "A");
    EXPECT_EQ(Field(prenote.header, 34, 34), "B");
}

// ---------------------------------------------------------------------------
// Late files.

class ACHLateFileTest : public ACHTest {
protected:
    // Ann has two checks on 6 March 2026 (1000.00 and 250.00 net), José one
    // there (800.00 net: 250.00 to his further account) and one a week before.
    void ThreePostedChecks() {
        WritePrefsFile(GoodPrefs());
        TwoDepositEmployees();
        AddDepositEmployee("Paper, Pat", "Pat Paper", Account("021000021", "1", false, true), {}, false);
        WriteMasterList({kAnn, kJose, "Paper, Pat"});
        const LongWord day = LongWord(platform::MacSeconds(2026, 3, 6, 12, 0, 0));
        const LongWord before = LongWord(platform::MacSeconds(2026, 2, 27, 12, 0, 0));
        const LongInt dd = kDirectDepositCheckNumber;
        WriteRecs(kAnn, {Check{day, {Row(1, ytdGeneral, 120000), Row(0, ytdDeduction, 20000)}, dd},
                         Check{day, {Row(5, ytdGeneral, 30000), Row(0, ytdDeduction, 5000)}, dd}});
        WriteRecs(kJose, {Check{before, {Row(1, ytdGeneral, 99900)}, dd},
                          Check{day,
                                {Row(1, ytdGeneral, 90000), Row(0, ytdDeduction, 15000), Row(0, ytdEmployer, 7000),
                                 Row(2, ytdIncome, 5000, 0, 0, 0, Bit(11))},
                                dd}});
        WriteRecs("Paper, Pat", {Check{day, {Row(1, ytdGeneral, 50000)}, 1234}});
    }
};

TEST_F(ACHLateFileTest, ALateFileCarriesEveryCheckOfTheDay) {
    ThreePostedChecks();
    ACHSUPPORT_ACHINITIALIZE();
    ScriptedUser& user = ScriptedUser::Get();
    user.waitDialog(19002).expectItemText(
        2, "Please enter the payroll date you would like to create the ACH file from.");
    scriptedanswers::Answer(user, "3/6/2026").waitAlert().alertButton(1);
    ACHSUPPORT_CREATEACHAFTERTHEFACT();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(Messages(0).back(),
              "Your Direct Deposit file (\"ACH Transmit File.txt\") is ready for transmission and is located in the "
              "\"Employee Files ƒ\" folder of the current company folder.");
    const AchFile f = ReadAch(FileBytes(kACHTransmitFileName));
    EXPECT_TRUE(f.problems.empty()) << ::testing::PrintToString(f.problems);
    ASSERT_EQ(f.entries.size(), 5u);
    EXPECT_EQ(f.entries[0].amount, 100000);
    EXPECT_EQ(f.entries[1].amount, 25000);
    EXPECT_EQ(Trimmed(f.entries[1].name), "ANN BAKER");
    EXPECT_EQ(f.entries[2].amount, 25000);  // José's further account
    EXPECT_EQ(f.entries[3].amount, 55000);  // 900 - 150 + 50 reimbursed - 250
    EXPECT_EQ(f.entries[4].amount, 205000);
    // The end of the open period leaves the late file as it is.
    const std::string late = FileBytes(kACHTransmitFileName);
    ACHSUPPORT_ACHSHUTDOWN(true);
    EXPECT_EQ(FileBytes(kACHTransmitFileName), late);
}

// A late file does not carry a deposit again that waits in a file of the
// folder already: the same day's late file made twice gives one file.
TEST_F(ACHLateFileTest, DepositsWaitingInAFileAreNotMadeTwice) {
    ThreePostedChecks();
    ACHSUPPORT_ACHINITIALIZE();
    ScriptedUser& user = ScriptedUser::Get();
    scriptedanswers::Answer(user.waitDialog(19002), "3/6/2026").waitAlert().alertButton(1);
    ACHSUPPORT_CREATEACHAFTERTHEFACT();
    const std::string first = FileBytes(kACHTransmitFileName);
    ASSERT_EQ(ReadAch(first).entries.size(), 5u);
    scriptedanswers::Answer(user.waitDialog(19002), "3/6/2026").waitAlert().alertButton(1);
    ACHSUPPORT_CREATEACHAFTERTHEFACT();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(achsupport::TransmitFilesInFolder(), std::vector<std::string>{kACHTransmitFileName});
    EXPECT_EQ(FileBytes(kACHTransmitFileName), first);
    EXPECT_EQ(Messages(0).back(), "The direct deposits of that date are waiting in \"ACH Transmit File.txt\" in the "
                                  "\"Employee Files ƒ\" folder already, so no file was created.  Send that file to "
                                  "your bank.");
}

// No file is made, and a transmit file waiting to be sent stays; the message
// names the employees looked at and why each has no deposit.
TEST_F(ACHLateFileTest, ALateFileForADayWithoutDepositsMakesNoFile) {
    ThreePostedChecks();
    ACHSUPPORT_ACHINITIALIZE();
    writeFile("Employee Files/ACH Transmit File.txt", "an older file");
    ScriptedUser& user = ScriptedUser::Get();
    scriptedanswers::Answer(user.waitDialog(19002), "not a date").waitAlert().alertButton(1);
    scriptedanswers::Answer(user.waitDialog(19002), "03/07/26").waitAlert().alertButton(1);
    ACHSUPPORT_CREATEACHAFTERTHEFACT();
    EXPECT_TRUE(user.finished());
    const std::vector<std::string> m = Messages(0);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0], "I can't turn \"not a date\" into a date.  Please use the MM/DD/YY format.");
    EXPECT_EQ(m[1], "No deposit of that date is to be made, so no file was created.  No check of that date: Ann "
                    "Baker, José Nuñez.  Not marked as \"Direct Deposit\": Pat Paper.");
    EXPECT_EQ(FileBytes(kACHTransmitFileName), "an older file");
    EXPECT_EQ(achsupport::TransmitFilesInFolder(), std::vector<std::string>{kACHTransmitFileName});
}

// Accounts not pre-noted get no deposit in a late file, and the message says
// so by name.
TEST_F(ACHLateFileTest, ALateFileNamesTheAccountsNotPrenoted) {
    ThreePostedChecks();
    PutRes(kAnn, kACHResType, 128, Account("021000021", "1234-5678", false, false), "ACHEmployeeHndl");
    PutRes(kJose, kACHResType, 128, Account("011000015", "5555", true, false), "ACHEmployeeHndl");
    ACHSUPPORT_ACHINITIALIZE();
    ScriptedUser& user = ScriptedUser::Get();
    scriptedanswers::Answer(user.waitDialog(19002), "3/6/2026").waitAlert().alertButton(1);
    ACHSUPPORT_CREATEACHAFTERTHEFACT();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(Messages(0).back(), "No deposit of that date is to be made, so no file was created.  Account not "
                                  "pre-noted yet: Ann Baker, José Nuñez.  Not marked as \"Direct Deposit\": Pat Paper.");
}

TEST_F(ACHLateFileTest, ALateFileDoesNotReplaceDepositsOfTheOpenPeriod) {
    ThreePostedChecks();
    ACHSUPPORT_ACHINITIALIZE();
    Load(kAnn, 4200);
    ACHSUPPORT_ACHWRITEINFO();
    const std::string waiting = FileBytes(kACHTransmitFileName);
    ScriptedUser::Get().alertButton(1);
    ACHSUPPORT_CREATEACHAFTERTHEFACT();
    EXPECT_EQ(FileBytes(kACHTransmitFileName), waiting);
    EXPECT_NE(Messages(0).back().find("Please send that file to your bank first"), std::string::npos);
}

// ---------------------------------------------------------------------------
// The dialogs.

TEST_F(ACHTest, EmployeeDialogRefusesABadRoutingNumber) {
    AddDepositEmployee(kAnn, "Ann Baker", Account("", "", false, false), {}, false);
    Load(kAnn, 0);
    ScriptedUser& user = ScriptedUser::Get();
    scriptedanswers::Answer(user.waitDialog(11311), "-21000021").waitAlert().alertButton(1);
    scriptedanswers::Answer(user.waitDialog(11311), "021000022").waitAlert().alertButton(1);
    user.waitDialog(11311).type("021000021").clickItem(17).type("12-34").clickItem(7).clickItem(8).key("return");
    EXPECT_TRUE(ACHSUPPORT_ACHEMPLOYEESETUP());
    EXPECT_TRUE(user.finished());
    const std::vector<std::string> m = Messages(0);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0], "The bank routing number that you entered (-21000021) isn't nine digits.  Please check it.");
    EXPECT_EQ(m[1], "The bank routing number that you entered (021000022) failed the checksum.  Please check it.");
    const ACHEmployeeRec& r = **TypedHandle<ACHEmployeeRec>(GLOBALVARIABLES_G_EMPLOYEEACHDATA);
    EXPECT_EQ(Str255(r.routing), "021000021");
    EXPECT_EQ(Str255(r.account), "12-34");
    EXPECT_EQ(Packed(r.flags), Bit(achEmpSavings) | Bit(achEmpPrenoted));
    EXPECT_TRUE(Loaded().flags & Bit(efDirectDeposit));
    EXPECT_TRUE(ACHSUPPORT_ACHEMPLOYEEDDOK());

    // Cancel changes nothing.
    user.waitDialog(11311).type("011000015").key("escape");
    EXPECT_FALSE(ACHSUPPORT_ACHEMPLOYEESETUP());
    EXPECT_EQ(Str255((**TypedHandle<ACHEmployeeRec>(GLOBALVARIABLES_G_EMPLOYEEACHDATA)).routing), "021000021");
}

// The account is read when it is typed, as the company's own is: digits,
// with dashes and blanks between them, 4 to 17 of them; one that is not is
// named and keeps the caret, and nothing is taken.
TEST_F(ACHTest, EmployeeDialogRefusesAnAccountThatIsNoNumber) {
    AddDepositEmployee(kAnn, "Ann Baker", Account("", "", false, false), {}, false);
    Load(kAnn, 0);
    ScriptedUser& user = ScriptedUser::Get();
    const char* const refused[] = {"1,2,3,4", "123", "123456789012345678"};
    user.waitDialog(11311).type("021000021").clickItem(17);
    for (const char* typed : refused) {
        scriptedanswers::Answer(user, typed).waitAlert().alertButton(1).then([&user] {
            EXPECT_EQ(GetDialogKeyboardFocusItem(GetDialogFromWindow(user.frontWindow())), 17);
        });
    }
    scriptedanswers::Answer(user, "1234 5678");
    EXPECT_TRUE(ACHSUPPORT_ACHEMPLOYEESETUP());
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    const std::vector<std::string> m = Messages(0);
    ASSERT_EQ(m.size(), std::size(refused));
    for (std::size_t k = 0; k < m.size(); ++k)
        EXPECT_EQ(m[k], std::string("The account number \"") + refused[k] +
                            "\" must be 4 to 17 digits (dashes and spaces may separate them).");
    EXPECT_EQ(Str255((**TypedHandle<ACHEmployeeRec>(GLOBALVARIABLES_G_EMPLOYEEACHDATA)).account), "1234 5678");
}

TEST_F(ACHTest, SettingsDialogSavesTheSettings) {
    ACHSUPPORT_ACHINITIALIZE();
    ScriptedUser& user = ScriptedUser::Get();
    user.waitDialog(11310).expectItemValue(36, 2);
    user.type("011000016").key("return").waitAlert().alertButton(1);  // checksum
    user.waitDialog(11310).type("011000015");
    user.clickItem(10).type("9876-54321").clickItem(14).type("Payroll").clickItem(28).type("021000021");
    user.clickItem(29).type("Big Bank").clickItem(30).type("07100001").clickItem(31).type("Café Widgets");
    user.clickItem(8).popup(36, "5 days").key("return").alertButton(1);
    ACHSUPPORT_ACHSETUP();
    EXPECT_TRUE(user.finished());
    ASSERT_EQ(Messages(0).size(), 2u);
    EXPECT_EQ(Messages(0).back(), "The direct deposit setup was written: \"ACH Prefs\" in the folder \"" +
                                      platform::PathOfDirID(SpecOf(kACHPrefsFileName).parID) + "\".");
    const Bytes stored = DataForkBytes(kACHPrefsFileName);
    ASSERT_EQ(stored.size(), 148u);
    ACHSUPPORT_G_ACH_PREFS = ACHPrefs{};
    ACHSUPPORT_ACHINITIALIZE();
    const ACHPrefs& p = ACHSUPPORT_G_ACH_PREFS;
    EXPECT_EQ(Str255(p.routing), "011000015");
    EXPECT_EQ(Str255(p.account), "9876-54321");
    EXPECT_EQ(Str255(p.destination), "021000021");
    EXPECT_EQ(Str255(p.originDFI), "07100001");
    EXPECT_EQ(Str255(p.originName), "Café Widgets");
    EXPECT_EQ(Packed(p.flags), Bit(achPrefsSavings) | Bit(achPrefsLead5));
    struct stat st {};
    ASSERT_EQ(::stat(platform::PathOfSpec(SpecOf(kACHPrefsFileName)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Each text of the settings takes no more than the setting keeps (the
// discretionary data no more than the bank file's batch header carries): what
// is shown is what is saved, nothing cut without a word.
TEST_F(ACHTest, SettingsTextsTakeNoMoreThanTheyKeep) {
    ACHSUPPORT_ACHINITIALIZE();
    ScriptedUser& user = ScriptedUser::Get();
    struct Case {
        DialogItemIndex item;
        std::size_t kept;
    };
    const Case cases[] = {{14, 10}, {15, 20}, {29, 20}, {31, 20}};
    const std::string typed = "BLUE RIDGE HARDWARE COMPANY OF THE VALLEY 1234567890";
    user.waitDialog(11310).type("011000015");
    user.clickItem(10).type("9876-54321").clickItem(28).type("021000021").clickItem(30).type("07100001");
    for (const Case& c : cases) {
        user.clickItem(c.item).key("cmd-a").type(typed);
        user.then([&user, c, typed] { EXPECT_EQ(user.itemText(c.item), typed.substr(0, c.kept)) << c.item; });
    }
    user.key("return").alertButton(1);
    ACHSUPPORT_ACHSETUP();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ACHSUPPORT_G_ACH_PREFS = ACHPrefs{};
    ACHSUPPORT_ACHINITIALIZE();
    const ACHPrefs& p = ACHSUPPORT_G_ACH_PREFS;
    EXPECT_EQ(Str255(p.entryDescription).utf8(), typed.substr(0, 10));
    EXPECT_EQ(Str255(p.discretionary).utf8(), typed.substr(0, 20));
    EXPECT_EQ(Str255(p.destinationName).utf8(), typed.substr(0, 20));
    EXPECT_EQ(Str255(p.originName).utf8(), typed.substr(0, 20));
}

// The explanations beside the bank's file settings (and the other small
// texts) are drawn whole on their one line, in the small system font.
TEST_F(ACHTest, SettingsExplanationsFitTheirLines) {
    ACHSUPPORT_ACHINITIALIZE();
    ScriptedUser& user = ScriptedUser::Get();
    std::vector<std::string> failures;
    user.waitDialog(11310)
        .screenshot(testsupport::ScreensFolder("ledgers") + "/direct-deposit-settings.png")
        .then([&] {
            DialogPtr d = GetDialogFromWindow(user.frontWindow());
            GrafPtr port = GetDialogPort(d);
            platform::SetDrawOpLogging(port, true);
            platform::ClearDrawOps(port);
            DrawDialog(d);
            for (DialogItemIndex item : {16, 17, 20, 24, 37}) {
                const std::string label = utilities::DialogItemString(d, item).utf8();
                const Rect r = platform::DialogItemRect(d, item);
                int whole = 0;
                for (const platform::DrawOp& op : platform::DrawOps(port))
                    if (op.op == "Text" && op.text == label && op.rect.left >= r.left && op.rect.right <= r.right &&
                        op.rect.bottom <= r.bottom)
                        ++whole;
                if (whole != 1) failures.push_back(std::to_string(item) + " \"" + label + "\"");
            }
            platform::SetDrawOpLogging(port, false);
        })
        .key("escape");
    ACHSUPPORT_ACHSETUP();
    EXPECT_TRUE(user.finished());
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

// Settings that could not be saved are not taken for saved.
TEST_F(ACHTest, SettingsThatCannotBeSavedAreReported) {
    WritePrefsFile(GoodPrefs());
    const Bytes stored = DataForkBytes(kACHPrefsFileName);
    ACHSUPPORT_ACHINITIALIZE();
    ScriptedUser& user = ScriptedUser::Get();
    user.waitDialog(11310).then([] { platform::test::FailNthWrite(1); }).clickItem(38).key("return");
    user.waitAlert().alertButton(1).waitDialog(11310).key("escape");
    ACHSUPPORT_ACHSETUP();
    platform::test::FailNthWrite(0);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(Messages(0).back().rfind("No direct deposit setup was written: \"ACH Prefs\" in the folder \"", 0), 0u)
        << Messages(0).back();
    EXPECT_EQ(Messages(0).back().find("was written:", 40), std::string::npos) << "nothing said to be written";
    EXPECT_EQ(DataForkBytes(kACHPrefsFileName), stored);
    EXPECT_EQ(Packed(ACHSUPPORT_G_ACH_PREFS.flags), Bit(achPrefsLead3));
}

}  // namespace
