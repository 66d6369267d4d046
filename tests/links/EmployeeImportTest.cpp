// The import of the accounting program's employee list: new employee files
// from "EMP" lines with their pay data from "QBP EMPLOYEE" lines, refused
// names that are taken, and file names that never leave the employee folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "links/EmployeeImport.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"

namespace {

using platform::ScriptedUser;
using platform::ShownAlerts;

// Written straight after the master record in the stationery. The first test looks for exactly
// this text at offset sizeof(NewRecord) of a new employee file, which shows that the import
// replaces the record and carries over what follows it.
const std::string kStationeryTail = "the item settings of the stationery";

// A tab-separated line from its fields by number (the others empty).
std::string Line(const std::map<int, std::string>& fields) {
    // The map is ordered by key, so its last key is the number of the last field and the line ends
    // there. Every gap still gets its tab, because fields are found by position: {1: "EMP", 3:
    // "7"} becomes "EMP", two tabs, "7" and CR LF. The map must hold at least one entry, since
    // rbegin() of an empty map can't be dereferenced.
    std::string line;
    const int last = fields.rbegin()->first;
    for (int n = 1; n <= last; ++n) {
        auto f = fields.find(n);
        line += (n > 1 ? "\t" : "") + (f == fields.end() ? std::string() : f->second);
    }
    return line + "\r\n";
}

// Builds one employee line. Address lines go into fields 6 onwards, so at most five fit: a sixth
// would land on field 11 and replace the social security number. The number in field 3 is what a
// Pay() line must repeat to reach this employee. The social security number is a fixed text that
// another test finds and replaces, so the two must change together.
std::string Emp(const std::string& number, const std::string& first, const std::string& middle,
                const std::string& last, const std::vector<std::string>& address) {
    std::map<int, std::string> f{{1, "EMP"},           {2, first + " " + last}, {3, number},  {11, "123-45-6789"},
                                 {12, "555-0100"},     {13, "555-0199"},        {14, "Note for " + first},
                                 {15, first},          {16, middle},            {17, last},
                                 {19, "Custom one"},   {28, "A custom field longer than twenty-one"}};
    for (std::size_t k = 0; k < address.size(); ++k) f[6 + int(k)] = address[k];
    return Line(f);
}

// Builds the pay line that belongs to an Emp() line with the same field 3. All values are passed
// as text, so that tests can also hand in words, dates and amounts that the import has to turn
// down.
std::string Pay(const std::string& number, const std::string& yearly, const std::string& period,
                const std::string& hired, const std::string& released, const std::string& status,
                const std::string& field33) {
    return Line({{1, "QBP EMPLOYEE"}, {3, number}, {5, yearly}, {6, period}, {18, hired}, {19, released},
                 {20, status}, {33, field33}});
}

// Gives the expected value of an imported date. The tests compare exact seconds, so the time of
// day counts too: a date from the list is expected at 01:01:01, and with midnight here each
// comparison with a real date would fail by 3661 seconds.
LongWord Seconds(SmallInt year, SmallInt month, SmallInt day) {
    DateTimeRec d{};
    d.year = year;
    d.month = month;
    d.day = day;
    d.hour = d.minute = d.second = 1;
    unsigned long s = 0;
    DateToSeconds(&d, &s);
    return LongWord(s);
}

// Gives each test a scratch employee folder with a stationery file in it, and the helpers to run
// an import and look at the files it leaves. The import itself is driven through its dialogs, so a
// test queues the user's answers first and then makes the call.
class EmployeeImport : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        std::filesystem::create_directories(home() + "/payroll/emp");
        // The import and the helpers reach the employee folder through this global directory ID,
        // so the folder has to exist before the ID is looked up, and both must be done before
        // anything is created in it.
        GLOBALVARIABLES_ALTVREFS[1] = platform::DirIDOfPath(home() + "/payroll/emp");
        // "Default Stationery": a master record to be written over, then the item settings.
        const Str255 name(kDefaultStationeryName);
        ASSERT_EQ(CARBONSUPPORT_CREATE(name, folder(), kEmployeeFileCreator, kStationeryFileType), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(CARBONSUPPORT_FSOPEN(name, folder(), &ref), noErr);
        // The master record holds values that no new employee should end up with: a pay rate of 99
        // and every flag bit set. If the import kept any of it, the tests that expect a rate of 0
        // or exactly two flag bits would fail.
        NewRecord stationery{};
        stationery.name = PStr<40>("Stationery");
        stationery.payRate = 99.0;
        stationery.flags = -1;
        LongInt count = LongInt(sizeof stationery);
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &stationery, Str255("NewRecord")), noErr);
        // The count is passed by address and is set again for each write, as it must state the
        // bytes of this one. The file mark stands behind the record now, so the text lands
        // directly after it.
        count = LongInt(kStationeryTail.size());
        ASSERT_EQ(FSWrite(ref, &count, kStationeryTail.data()), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
    }
    void TearDown() override {
        // The scripted user is one object shared by all tests, so answers left over from a failed
        // test must go, or the next test would use them up in its own dialogs.
        user.clear();
        ScratchHome::TearDown();
    }
    static LongInt folder() { return GLOBALVARIABLES_ALTVREFS[1]; }

    // Imports the list through the file chooser; refusals alerts are answered.
    void Import(const std::string& text, int refusals = 0) {
        writeFile("list.iif", text);
        // The answers are queued before the import is called, because it runs its dialogs inside
        // that one call. The order matters: first the file chooser, then one alert for each
        // expected refusal. Tests check user.finished() afterwards to see that all the queued
        // answers were used.
        user.answerOpen(home() + "/list.iif");
        for (int k = 0; k < refusals; ++k)
            user.waitAlert().screenshot(testsupport::ScreensFolder("links") + "/employee-import-refused.png").alertButton(1);
        QUICKBOOKSLINK_HANDLEQBEMPIMPORT();
    }
    // Reads the master record back from the start of an employee file, with the read call that
    // matches the write in SetUp. The checks are EXPECT and not ASSERT because a fatal gtest
    // assertion can't be used in a function that returns a value; after a failed open the failure
    // is noted and the function goes on.
    static NewRecord Master(const std::string& name) {
        NewRecord rec{};
        SmallInt ref = 0;
        EXPECT_EQ(HOpenDF(0, folder(), Str255(name.c_str()), fsRdPerm, &ref), noErr) << name;
        LongInt count = LongInt(sizeof rec);
        EXPECT_EQ(PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRecord")), noErr);
        FSClose(ref);
        return rec;
    }
    // A resource of an employee file, as host-order bytes.
    static std::vector<uint8_t> Resource(const std::string& name, ResType type, ResID id, const char* typeName) {
        diskutils::EmployeeResFork fork(Str255(name.c_str()), folder(), fsRdPerm);
        EXPECT_TRUE(fork.ok()) << name;
        // A missing fork or resource gives an empty vector, so the caller's size check fails
        // instead of the test crashing on a null handle.
        if (!fork.ok()) return {};
        fork.use();
        Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(type, id, Str255(typeName));
        if (!h) return {};
        // The bytes are copied out before ReleaseResource, since the handle is not valid after it
        // and the caller needs the data longer than that.
        std::vector<uint8_t> bytes(std::size_t(GetHandleSize(h)));
        std::memcpy(bytes.data(), *h, bytes.size());
        ReleaseResource(h);
        return bytes;
    }
    // Every file under the scratch home, relative paths.
    std::set<std::string> AllFiles() const {
        // The recursive iterator yields folders as well, so a stray new folder shows up in a
        // comparison just as a stray file does. The imported list.iif lies under the same home,
        // which is why callers take it out before they compare.
        std::set<std::string> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(home()))
            out.insert(std::filesystem::relative(e.path(), home()).string());
        return out;
    }

    ScriptedUser& user = ScriptedUser::Get();
};

TEST_F(EmployeeImport, EMPAndPayDataLinesMakeNewEmployees) {
    // John's address starts with his own name and ends with two empty lines, while Mary's has the
    // ZIP code on a line of its own; both must come out as street, city, state and ZIP. The header
    // line, the pay line for number 99 and the "OTHER" line must leave no trace.
    const std::string list =
        Line({{1, "!EMP"}, {2, "NAME"}, {3, "REFNUM"}}) +
        Emp("7", "John", "Q", "Public", {"John Q Public", "12 Main St", "Springfield, IL 62701", "", ""}) +
        Emp("8", "Mary", "", "Smith", {"400 Oak Ave", "Glen Ellyn IL", "60137-1234"}) +
        Pay("7", "260", "BIWEEKLY", "3/15/2020", "0/0/0", "MARRIED", "Y") +
        Pay("8", "1200", "weekly", "no date", "12/31/2025", "HEADOFHOUSE", "N") +
        Pay("99", "5000", "MONTHLY", "1/1/2020", "", "JOINTLY", "Y") +  // no such employee: ignored
        Line({{1, "OTHER"}, {2, "ignored"}});
    Import(list, 1);  // a hire date that is no date is told, and Mary keeps none
    ASSERT_EQ(ShownAlerts().size(), 1u);
    EXPECT_EQ(ShownAlerts().back().texts.back(),
              "The date hired of \"Smith, Mary\" (\"no date\") is no date on the calendar: it was not imported.");
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(QUICKBOOKSLINK_QBC_FIRSTEMP, nullptr);  // the chain is gone

    // The file is named "Last, First Middle", while the name inside the record is "John Public",
    // without the middle initial.
    const NewRecord john = Master("Public, John Q");
    EXPECT_EQ(john.name.utf8(), "John Public");
    EXPECT_EQ(john.ssn.utf8(), "123-45-6789");
    EXPECT_EQ(john.street.utf8(), "12 Main St");
    EXPECT_EQ(john.city.utf8(), "Springfield");
    EXPECT_EQ(john.state.utf8(), "IL");
    EXPECT_EQ(john.state2.utf8(), "IL");
    EXPECT_EQ(john.state3.utf8(), "IL");
    EXPECT_EQ(john.zip.utf8(), "62701");
    EXPECT_EQ(john.phone.utf8(), "555-0100");
    EXPECT_EQ(john.contactPhone.utf8(), "555-0199");
    EXPECT_EQ(SmallInt(john.department), 255);
    EXPECT_EQ(SmallInt(john.group), 255);
    EXPECT_EQ(SmallInt(john.filingStatus), 2);
    EXPECT_EQ(SmallInt(john.payPeriod), 3);
    EXPECT_DOUBLE_EQ(double(john.payRate), 10.0);  // 260 a year over 26 pay periods
    EXPECT_EQ(LongWord(john.hireDate), Seconds(2020, 3, 15));
    // "0/0/0" stands for no date: it is stored as 0 and brings no alert, unlike Mary's "no date",
    // which is reported.
    EXPECT_EQ(LongWord(john.termDate), 0u);
    // The whole flag word is compared, so besides the two expected bits this also proves that none
    // of the stationery's set bits came through. Mary's record below has bit 18 where John's has
    // bit 10.
    EXPECT_EQ(LongInt(john.flags), LongInt((1 << 0) | (1 << 10)));
    EXPECT_EQ(john.fileNames[3].utf8(), "Income Sources");
    EXPECT_EQ(john.fileNames[5].utf8(), "Employer Contributions");
    EXPECT_TRUE(john.fileNames[0].empty());

    const NewRecord mary = Master("Smith, Mary");
    EXPECT_EQ(mary.street.utf8(), "400 Oak Ave");
    EXPECT_EQ(mary.city.utf8(), "Glen Ellyn");
    EXPECT_EQ(mary.zip.utf8(), "60137-1234");
    EXPECT_EQ(SmallInt(mary.payPeriod), 4);          // a lower-case word is no known word
    EXPECT_DOUBLE_EQ(double(mary.payRate), 50.0);    // 1200 over 24
    EXPECT_EQ(SmallInt(mary.filingStatus), 4);
    // The refused hire date costs Mary only that one value. Her release date, pay rate and filing
    // status come from the same pay line and are all taken.
    EXPECT_EQ(LongWord(mary.hireDate), 0u);
    EXPECT_EQ(LongWord(mary.termDate), Seconds(2025, 12, 31));
    EXPECT_EQ(LongInt(mary.flags), LongInt((1 << 0) | (1 << 18)));

    // The rest of the stationery follows the record; the companions are there.
    const std::string johnFile = readFile("payroll/emp/Public, John Q");
    EXPECT_EQ(johnFile.substr(sizeof(NewRecord)), kStationeryTail);
    // The file type is checked because the stationery has a type of its own: an employee file made
    // from it must carry "Pr01" and not the type of its model.
    FInfo info{};
    ASSERT_EQ(HGetFInfo(0, folder(), Str255("Public, John Q"), &info), noErr);
    EXPECT_EQ(FourCCToString(info.fdType), "Pr01");
    EXPECT_EQ(readFile("payroll/emp/Public, John Q.TXT"), "Note for John\r");
    EXPECT_TRUE(exists("payroll/emp/Public, John Q.RECS"));
    ASSERT_EQ(HGetFInfo(0, folder(), Str255("Smith, Mary.TXT"), &info), noErr);
    EXPECT_EQ(FourCCToString(info.fdType), "TEXT");

    const std::vector<uint8_t> version = Resource("Public, John Q", FourCC("PyVs"), 0, "VersionHndl");
    ASSERT_EQ(version.size(), 2u);
    SmallInt v = 0;
    std::memcpy(&v, version.data(), 2);
    EXPECT_EQ(v, 2);
    // The custom fields start at field 19 of the line, and field 19 + i goes to values[i]: field
    // 19 fills values[0] and field 28 fills values[9]. Field 20 is empty in the list, so values[1]
    // must be empty too.
    const std::vector<uint8_t> fields = Resource("Public, John Q", FourCC("Efld"), 128, "CustomEFieldHndl");
    ASSERT_EQ(fields.size(), sizeof(CustomEFieldRec));
    CustomEFieldRec custom{};
    std::memcpy(&custom, fields.data(), sizeof custom);
    EXPECT_EQ(custom.values[0].utf8(), "Custom one");
    EXPECT_EQ(custom.values[9].utf8(), "A custom field longer");  // cut to 21
    EXPECT_TRUE(custom.values[1].empty());
}

// A yearly pay that is not a number is told and no rate is taken from it;
// the rest of the pay data is imported. An employee number that is no
// number matches no pay data.
TEST_F(EmployeeImport, APayThatIsNoNumberIsToldAndNotTaken) {
    // Each of the texts begins like a number or has none at all: "26,0" and "2.6.0" would give 26
    // or 2.6 to a reader that stops at the first bad character, so the whole text has to be
    // judged.
    for (const char* pay : {"26,0", "2.6.0", "abc"}) {
        SCOPED_TRACE(pay);
        user.clear();
        // The list of shown alerts goes on growing from one round to the next, so each round
        // counts from where it began. user.clear() empties only the queue of answers.
        const std::size_t alerts = ShownAlerts().size();
        // The two bad numbers "x1" and "x2" differ on purpose. If both were read as the same
        // value, say 0, the second pay line would match Mary and give her a hire date and a rate,
        // which the checks below rule out.
        Import(Emp("7", "John", "Q", "Public", {"1 Elm St", "Town ST 12345"}) +
                   Emp("x1", "Mary", "", "Smith", {"2 Elm St", "Town ST 12345"}) +
                   Pay("7", pay, "BIWEEKLY", "3/15/2020", "", "MARRIED", "Y") +
                   Pay("x2", "52000", "WEEKLY", "1/2/2024", "", "MARRIED", "Y"),
               1);
        EXPECT_TRUE(user.finished());
        ASSERT_EQ(ShownAlerts().size(), alerts + 1);
        EXPECT_EQ(ShownAlerts().back().texts.back(), std::string("The pay of \"Public, John Q\" (\"") + pay +
                                                         "\") is not a number: the pay rate was not imported.");
        const NewRecord john = Master("Public, John Q");
        EXPECT_DOUBLE_EQ(double(john.payRate), 0.0) << "the rate stays as the employee line made it";
        EXPECT_EQ(SmallInt(john.payPeriod), 3) << "the rest of the pay data is taken";
        EXPECT_EQ(LongWord(john.hireDate), Seconds(2020, 3, 15));
        const NewRecord mary = Master("Smith, Mary");
        EXPECT_EQ(LongWord(mary.hireDate), 0u) << "no pay data reaches an employee without a number";
        EXPECT_DOUBLE_EQ(double(mary.payRate), 0.0);
        // The next round imports the same two people. Their files must be gone by then, companions
        // included, because a name that is taken is refused and would bring other alerts than the
        // one expected.
        for (const char* file : {"Public, John Q", "Public, John Q.TXT", "Public, John Q.RECS", "Smith, Mary",
                                 "Smith, Mary.TXT", "Smith, Mary.RECS"})
            std::filesystem::remove(home() + "/payroll/emp/" + file);
    }
}

// Malformed values of the file are told and never stored: a social
// security number of the wrong length, or one never issued, refuses the
// employee; a pay below zero
// or too large, and a date off the calendar, leave the rate or the date as
// they were while the rest of the pay data is taken.
TEST_F(EmployeeImport, MalformedValuesAreToldAndNotTaken) {
    // One row is one import with a single malformed value, and the message names the value as it
    // stood in the file. The last row is the counterpart: nine digits without dashes and the date
    // "0/0/0" are accepted without any alert.
    struct Case {
        const char* ssn;
        const char* yearly;
        const char* hired;
        const char* message;  // nullptr: all taken
    } cases[] = {
        {"123-45-678", "52000", "3/15/2020",
         "The employee \"John Public\" was not imported: its social security number \"123-45-678\" is not nine digits."},
        {"1234567890", "52000", "3/15/2020",
         "The employee \"John Public\" was not imported: its social security number \"1234567890\" is not nine digits."},
        {"666-45-6789", "52000", "3/15/2020",
         "The employee \"John Public\" was not imported: its social security number \"666-45-6789\" has an area "
         "number (666) that is never issued."},
        {"123-45-6789", "-52000", "3/15/2020",
         "The pay of \"Public, John Q\" (\"-52000\") is below zero or too large for the pay rate: it was not imported."},
        {"123-45-6789", "99999999999", "3/15/2020",
         "The pay of \"Public, John Q\" (\"99999999999\") is below zero or too large for the pay rate: it was not "
         "imported."},
        {"123-45-6789", "52000", "02/30/26",
         "The date hired of \"Public, John Q\" (\"02/30/26\") is no date on the calendar: it was not imported."},
        {"123-45-6789", "52000", "13/01/26",
         "The date hired of \"Public, John Q\" (\"13/01/26\") is no date on the calendar: it was not imported."},
        {"123-45-6789", "52000", "00/10/26",
         "The date hired of \"Public, John Q\" (\"00/10/26\") is no date on the calendar: it was not imported."},
        {"123456789", "52000", "0/0/0", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ssn) + " " + c.yearly + " " + c.hired);
        user.clear();
        const std::size_t alerts = ShownAlerts().size();
        std::string emp = Emp("7", "John", "Q", "Public", {"1 Elm St", "Town ST 12345"});
        // Swaps the number that Emp() always writes, 11 characters long, for the one of this case.
        // If the text in Emp() changed, find() would return npos and replace() would throw
        // std::out_of_range.
        emp.replace(emp.find("123-45-6789"), 11, c.ssn);
        // When the employee line is refused, its pay line has nobody to go to. That must pass in
        // silence, so one alert is expected for each bad row and not two.
        Import(emp + Pay("7", c.yearly, "BIWEEKLY", c.hired, "", "MARRIED", "Y"), c.message ? 1 : 0);
        EXPECT_TRUE(user.finished());
        ASSERT_EQ(ShownAlerts().size(), alerts + (c.message ? 1 : 0));
        if (c.message) {
            EXPECT_EQ(ShownAlerts().back().texts.back(), c.message);
        }
        const bool made = std::filesystem::exists(home() + "/payroll/emp/Public, John Q");
        // Only a bad social security number keeps the employee from being made; a bad pay or date
        // leaves the file in place with that value missing. The message text tells the two kinds
        // of row apart.
        EXPECT_EQ(made, !c.message || std::string(c.message).find("its social security number") == std::string::npos);
        if (!made) continue;
        const NewRecord john = Master("Public, John Q");
        const bool payTaken = std::string(c.yearly) == "52000";
        // A yearly 52000 over the 26 periods of BIWEEKLY gives 2000. A refused pay leaves 0, the
        // rate of a new record, and not the stationery's 99.
        EXPECT_DOUBLE_EQ(double(john.payRate), payTaken ? 2000.0 : 0.0);
        EXPECT_EQ(SmallInt(john.payPeriod), 3) << "the rest of the pay data is taken";
        EXPECT_EQ(LongWord(john.hireDate), std::string(c.hired) == "3/15/2020" ? Seconds(2020, 3, 15) : 0u);
        for (const char* file : {"Public, John Q", "Public, John Q.TXT", "Public, John Q.RECS"})
            std::filesystem::remove(home() + "/payroll/emp/" + file);
    }
}

TEST_F(EmployeeImport, ATakenNameIsRefusedAndTheExistingFilesStayAsTheyWere) {
    struct Case {
        const char* existing;  // the file already in the folder
        const char* imported;  // the last name imported, first name "John", middle "Q"
    };
    // One taken name out of the three that an employee needs is enough to refuse the import: the
    // employee file itself or either companion. With only "Public, John Q.TXT" present, for
    // example, neither the employee file nor the .RECS file may be made.
    const Case cases[] = {
        {"Public, John Q", "Public"},
        {"Public, John Q", "PUBLIC"},          // names differ only in case: the same file
        {"Public, John Q.RECS", "Public"},
        {"Public, John Q.TXT", "Public"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.existing);
        const std::string existing = std::string("payroll/emp/") + c.existing;
        writeFile(existing, "someone's own data");
        const std::string before = readFile(existing);
        const std::set<std::string> filesBefore = AllFiles();
        const std::size_t alerts = ShownAlerts().size();
        user.clear();
        Import(Emp("7", "John", "Q", c.imported, {"1 Elm St", "Town ST 12345"}) +
                   Pay("7", "52000", "WEEKLY", "1/2/2024", "", "MARRIED", "Y"),
               1);
        ASSERT_EQ(ShownAlerts().size(), alerts + 1);
        EXPECT_EQ(ShownAlerts().back().kind, kAlertStopAlert);
        const std::string said = ShownAlerts().back().texts.back();
        EXPECT_NE(said.find("was not imported"), std::string::npos) << said;
        EXPECT_NE(said.find("already exists"), std::string::npos) << said;
        EXPECT_EQ(readFile(existing), before);
        std::set<std::string> filesAfter = AllFiles();
        // In the first round list.iif does not exist yet when the snapshot is taken, in later
        // rounds it does. It is taken out of both sets so that only changes made by the import
        // count.
        filesAfter.erase("list.iif");
        std::set<std::string> expected = filesBefore;
        expected.erase("list.iif");
        EXPECT_EQ(filesAfter, expected);
        EXPECT_TRUE(user.finished());
        // Leaves the folder without this name again, so that each case is refused because of its
        // own file and not one from the round before.
        std::filesystem::remove(home() + "/" + existing);
    }
}

TEST_F(EmployeeImport, NamesFromTheFieldsStayInsideTheEmployeeFolder) {
    const std::set<std::string> before = AllFiles();
    struct Case {
        const char* first;
        const char* middle;
        const char* last;
        const char* fileName;  // empty: refused
    };
    // The names hold path separators, parent folder steps, a colon, nothing at all, and too many
    // characters. A colon becomes a dash, and the long name is cut to 25 characters, which makes
    // 30 with ".RECS" added. The empty name is third in the table and so gets number 3, the one in
    // the expected message.
    const Case cases[] = {
        {"x/y", "..", "../../etc", "../../etc, x/y .."},
        {"A", "", "B:C", "B-C, A"},
        {"", "", "", ""},
        {"Maximilian", "Alexander", "Worthington-Smythe", "Worthington-Smythe, Maxim"},
    };
    std::string list;
    int number = 1;
    for (const Case& c : cases) list += Emp(std::to_string(number++), c.first, c.middle, c.last, {"1 A St", "B CC 1"});
    Import(list, 1);  // the line without a name is refused
    EXPECT_TRUE(user.finished());
    ASSERT_FALSE(ShownAlerts().empty());
    EXPECT_EQ(ShownAlerts().back().texts.back(),
              "The employee number 3 was not imported: its name can't be used as a file name.");
    std::set<std::string> made = AllFiles();
    made.erase("list.iif");
    std::set<std::string> added;
    // The snapshot was taken after SetUp, so what remains here is what the import made. rfind with
    // position 0 can match only at the start, which makes it a test for the folder prefix.
    for (const std::string& f : made)
        if (!before.count(f)) added.insert(f);
    for (const std::string& f : added) EXPECT_EQ(f.rfind("payroll/emp/", 0), 0u) << f;
    for (const Case& c : cases) {
        if (!*c.fileName) continue;
        FInfo info{};
        EXPECT_EQ(HGetFInfo(0, folder(), Str255(c.fileName), &info), noErr) << c.fileName;
        EXPECT_EQ(FourCCToString(info.fdType), "Pr01") << c.fileName;
    }
    // "/" is kept in the name and stored as ":" on disk: one file in the folder.
    EXPECT_TRUE(exists("payroll/emp/..:..:etc, x:y .."));
}

TEST_F(EmployeeImport, AddressesSplitIntoStreetCityStateAndZIP) {
    struct Case {
        const char* name;
        std::string address;
        const char* street;
        const char* city;
        const char* state;
        const char* zip;
    };
    // The address is one string with its lines parted by CR. In the row with the dropped CRs, four
    // stand before "Spring" and the fifth falls inside the word, so removing it joins the two
    // halves to "Springfield".
    const Case cases[] = {
        {"person, street, city line", "John Public\r12 Main St\rSpringfield, IL 62701\r\r", "12 Main St", "Springfield",
         "IL", "62701"},
        {"ZIP+4 alone joins the line before", "12 Main St\rGlen Ellyn IL\r60137-1234", "12 Main St", "Glen Ellyn", "IL",
         "60137-1234"},
        {"no two-letter word", "1 Road\rSpringfield 62701", "1 Road", "", "Springfield", "62701"},
        {"CRs after the fourth are dropped", "1 A\r\r\r\rSpring\rfield IL 62701", "1 A", "Springfield", "IL", "62701"},
        {"a single line", "Boston MA 02101", "Boston MA 02101", "Boston", "MA", "02101"},
        {"a single line without a digit", "Main Street\rBoston MA", "Boston MA", "Boston", "MA", "MA"},
    };
    for (const Case& c : cases) {
        const Str255 address = Str255::fromBytes(c.address);
        // The first argument picks the part: 1 street, 2 city, 3 state, 4 ZIP. A part number
        // outside these, here 5, gives an empty string.
        EXPECT_EQ(QUICKBOOKSLINK_SPLITADDRESS(1, address).utf8(), c.street) << c.name;
        EXPECT_EQ(QUICKBOOKSLINK_SPLITADDRESS(2, address).utf8(), c.city) << c.name;
        EXPECT_EQ(QUICKBOOKSLINK_SPLITADDRESS(3, address).utf8(), c.state) << c.name;
        EXPECT_EQ(QUICKBOOKSLINK_SPLITADDRESS(4, address).utf8(), c.zip) << c.name;
        EXPECT_EQ(QUICKBOOKSLINK_SPLITADDRESS(5, address).utf8(), "") << c.name;
    }
}

TEST_F(EmployeeImport, PayPeriodAndFilingStatusWords) {
    // Words are matched by exact case, and any word not known, the empty one included, falls back
    // to code 4. That is how "weekly" in the first test ends as 24 periods a year and not 52.
    const std::pair<const char*, SmallInt> periods[] = {
        {"DAILY", 1},   {"WEEKLY", 2},    {"BIWEEKLY", 3}, {"SEMIMONTHLY", 4}, {"MONTHLY", 5},
        {"QUARTERLY", 7}, {"YEARLY", 9}, {"weekly", 4},   {"", 4},
    };
    for (const auto& [word, code] : periods) EXPECT_EQ(QUICKBOOKSLINK_RETURNPERIOD(Str255(word)), code) << word;
    // The index is the period code, so BIWEEKLY with code 3 gives 26. Codes 0 and 10 give 1, which
    // keeps a yearly pay divided by this count from a division by zero.
    const SmallInt perYear[] = {1, 365, 52, 26, 24, 12, 10, 4, 2, 1, 1};  // codes 0 to 10
    for (SmallInt code = 0; code <= 10; ++code) EXPECT_EQ(QUICKBOOKSLINK_COUNTPAYPERIODS(code), perYear[code]) << code;
    // An unknown word gives 1, the same as "SINGLE", so "married" in lower case counts as single.
    const std::pair<const char*, SmallInt> statuses[] = {
        {"HEADOFHOUSE", 4}, {"JOINTLY", 3}, {"MARRIED", 2}, {"married", 1}, {"SINGLE", 1}};
    for (const auto& [word, status] : statuses) EXPECT_EQ(QUICKBOOKSLINK_RETURNMSTATUS(Str255(word)), status) << word;
    EXPECT_TRUE(QUICKBOOKSLINK_CONTAINSNUMBERS(Str255("12 Main")));
    EXPECT_FALSE(QUICKBOOKSLINK_CONTAINSNUMBERS(Str255("Main St")));
}

}  // namespace
