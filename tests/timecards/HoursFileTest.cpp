// Hours files: rows read alike whatever their line ends and encoding, and
// the accounting program's job-cost hours and time report added to the
// loaded employee's incomes, with the lines that could not be used told by
// number.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "company/DiskUtils.h"
#include "payrun/ProcessPayrollHours.h"
#include "tests/support/Packed.h"
#include "tests/timecards/TimeCardFixture.h"
#include "timecards/ImportEmployees.h"
#include "timecards/RemoteTC.h"

namespace {

using namespace timecardtest;
namespace ie = importemployees;

std::vector<std::vector<std::string>> Fields(const std::string& bytes) {
    std::vector<std::vector<std::string>> out;
    for (const ie::Row& r : ie::ParseRows(bytes)) {
        std::vector<std::string> f;
        for (int k = 1; k <= r.fieldCount; ++k) f.push_back(std::string(r.fields[std::size_t(k)].bytes()));
        out.push_back(f);
    }
    return out;
}

TEST(HoursFileRows, LineEndsAndEncodingsReadAlike) {
    const std::vector<std::vector<std::string>> want{{"a", "b"}, {"c"}};
    for (const char* text : {"a\tb\rc\r", "a\tb\nc\n", "a\tb\r\nc\r\n", "a\tb\r\nc", "\xEF\xBB\xBF" "a\tb\nc"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Fields(text), want);
    }
    // UTF-8 is decoded to the program's text; text that is no UTF-8 is taken as it is.
    EXPECT_EQ(Fields("Jos\xC3\xA9\n"), (std::vector<std::vector<std::string>>{{"Jos\x8E"}}));
    EXPECT_EQ(Fields("Jos\x8E\n"), (std::vector<std::vector<std::string>>{{"Jos\x8E"}}));
    EXPECT_EQ(ie::ParseRows("x\ny\n\nz")[3].lineNumber, 4);
}

class JobCostHours : public TimeCardHome {
protected:
    void SetUp() override {
        TimeCardHome::SetUp();
        GLOBALVARIABLES_MAINBLOCK = NewHandleClear(sizeof(NewRecord));
        NewRecord& rec = **TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK);
        rec.name = PStr<40>("Maria Lopez");
        rec.ssn = PStr<12>("123-45-6789");
        rec.idNumber = PStr<32>("1001");
        RecInMemHndl* link = &GLOBALVARIABLES_FIRSTINCOME;
        for (const char* title : {"Regular Pay", "Hourly Job"}) {
            auto h = TypedHandle<RecInMem>(NewHandleClear(sizeof(RecInMem)));
            (**h).rec.kind = kItemIncome;
            (**h).title = PStr<32>(title);
            (**h).rec.amount = 15.0;
            (**h).entryValue = 10.0;
            *link = h;
            link = &(**h).next;
        }
    }
    void TearDown() override {
        DisposeHandleChain(GLOBALVARIABLES_FIRSTINCOME);
        DisposeHandle(GLOBALVARIABLES_MAINBLOCK);
        GLOBALVARIABLES_MAINBLOCK = nullptr;
        processpayroll::gImportHoursSpec = FSSpec{};
        TimeCardHome::TearDown();
    }
    void choose(const std::string& bytes) {
        writeFile("Employees/hours.k7", bytes);
        FSMakeFSSpec(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[1], Str255("hours.k7"), &processpayroll::gImportHoursSpec);
    }
    static RecInMem& item(int n) {
        RecInMemHndl i = GLOBALVARIABLES_FIRSTINCOME;
        while (n-- > 0) i = (**i).next;
        return **i;
    }
};

// The employee's rows of one income add up, and the sum replaces the
// quantities the check was loaded with: reading the file a second time
// changes nothing. A negative quantity or rate is refused and told.
TEST_F(JobCostHours, RowsOfTheEmployeeReplaceTheMatchingIncome) {
    choose("I=1001\tJob A\tHourly Job\t20\t8\t1.5\t0.25\r\n"
           "s=123-45-6789\t\tregular pay\t0\t2.5\r\n"
           "N=Maria Lopez\t\tHourly Job\t\t1\n"
           "I=2002\t\tHourly Job\t99\t40\n"
           "Xyz=1001\t\tHourly Job\t99\t40");
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        IMPORTEMPLOYEES_IMPORTJCHOURSTEXT();
        EXPECT_EQ(Packed(item(1).rec.amount), 20.0);
        EXPECT_EQ(item(1).entryValue, 9.0);  // 8 + 1 in place of the loaded 10
        EXPECT_EQ(item(1).diff1Hours, 1500);
        EXPECT_EQ(item(1).diff2Hours, 250);
        EXPECT_EQ(Packed(item(0).rec.amount), 15.0);  // rate 0 leaves the rate
        EXPECT_EQ(item(0).entryValue, 2.5);
        EXPECT_EQ(user.lastAlert(), nullptr);
    }

    choose("I=1001\t\tHourly Job\t20\t-8\n"
           "I=1001\t\tRegular Pay\t-20\t8\n"
           "I=1001\t\tRegular Pay\t0\t1\t-0.5\n"
           "I=1001\t\tRegular Pay\t0\t3\n");
    user.alertButton(1);
    IMPORTEMPLOYEES_IMPORTJCHOURSTEXT();
    EXPECT_EQ(item(1).entryValue, 9.0);
    EXPECT_EQ(item(0).entryValue, 3.0);
    EXPECT_EQ(Packed(item(0).rec.amount), 15.0);
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_NE(lastAlertText().find("Line 1, 2, 3 gives a negative quantity."), std::string::npos) << lastAlertText();
}

// Differential hours that add up past what the check's field holds (in
// thousandths, a LongInt) are refused with their lines and the limit named,
// never wrapped or cut: the income keeps its quantity and rate.
TEST_F(JobCostHours, DifferentialHoursBeyondTheFieldAreRefusedNamingTheLimit) {
    choose("I=1001\t\tHourly Job\t20\t8\t999999\n"
           "I=1001\t\tHourly Job\t20\t8\t999999\n"
           "I=1001\t\tHourly Job\t20\t8\t999999\n"
           "I=1001\t\tRegular Pay\t0\t3\t2\n");
    user.alertButton(1);
    IMPORTEMPLOYEES_IMPORTJCHOURSTEXT();
    EXPECT_EQ(item(1).entryValue, 10.0);
    EXPECT_EQ(item(1).diff1Hours, 0);
    EXPECT_EQ(Packed(item(1).rec.amount), 15.0);
    EXPECT_EQ(item(0).entryValue, 3.0);
    EXPECT_EQ(item(0).diff1Hours, 2000);
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_NE(lastAlertText().find("Lines 1, 2, 3 add up to differential hours of 2,999,997.00, the most is "
                                   "2,147,483.647, and were not imported."),
              std::string::npos)
        << lastAlertText();
}

TEST_F(JobCostHours, UnusableLinesAndUnreadableFilesAreToldAndChangeNothing) {
    choose("I=1001\tJob A\tNo Such Income\t20\t8\n"
           "I=1001\tJob A\tHourly Job\t20\teight\n"
           "I=1001\tJob A\tHourly Job\t1e300\t1\n");
    user.alertButton(1);
    IMPORTEMPLOYEES_IMPORTJCHOURSTEXT();
    EXPECT_EQ(item(1).entryValue, 10.0);
    EXPECT_EQ(Packed(item(1).rec.amount), 15.0);
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_NE(lastAlertText().find("matches line 1."), std::string::npos) << lastAlertText();
    EXPECT_NE(lastAlertText().find("line 2, 3 cannot be read"), std::string::npos) << lastAlertText();

    user.clear();
    ::unlink((home() + "/Employees/hours.k7").c_str());
    ASSERT_EQ(::mkfifo((home() + "/Employees/hours.k7").c_str(), 0600), 0);
    user.alertButton(1);
    IMPORTEMPLOYEES_IMPORTJCHOURSTEXT();
    EXPECT_EQ(item(1).entryValue, 10.0);
    EXPECT_NE(lastAlertText().find("cannot be read"), std::string::npos) << lastAlertText();
}

// The time report: the employee's rows of a title add up, and the sum
// replaces the default and the current quantity of every income of the
// row's title alike (incomes without a row keep theirs), whatever
// the line ends and encoding; other employees, headings and totals are
// passed over; an empty first field of the first row moves every column one
// to the right.
TEST_F(JobCostHours, TimeReportRowsReplaceTheHoursOfTheirTitle) {
    struct Case {
        const char* name;
        std::string text;
        double regular, hourly;
    };
    const Case cases[] = {
        {"CR", "Type\tName\tItem\tHours\r\tMaria Lopez\tRegular Pay\t8\r\tJohn Roe\tRegular Pay\t40\r\tTotal\t\t48\r",
         8, 10},
        {"LF, no last line end", "Type\tName\tItem\tHours\n\tmaria lopez\tHOURLY JOB\t1.25\n\tMaria Lopez\tHourly Job\t2",
         10, 3.25},
        {"CR LF, UTF-8 with a byte-order mark",
         "\xEF\xBB\xBFType\tName\tItem\tHours\r\n\tMar\xC3\xAD" "a L\xC3\xB3" "pez\tRegular Pay\t0.5\r\n", 0.5, 10},
        {"columns one to the right", "\tType\tName\tItem\tHours\r\t\tMaria Lopez\tRegular Pay\t3\r", 3, 10},
        {"no row of the employee", "Type\tName\tItem\tHours\r\tJohn Roe\tRegular Pay\t40\r", 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int n : {0, 1}) item(n).entryValue = item(n).rec.extra = 10.0;
        choose(c.text);
        REMOTETC_READHOURSFROMQUICKBOOKS(Str255("Maria Lopez"));
        EXPECT_EQ(item(0).entryValue, c.regular);
        EXPECT_EQ(Packed(item(0).rec.extra), c.regular);
        EXPECT_EQ(item(1).entryValue, c.hourly);
        EXPECT_EQ(Packed(item(1).rec.extra), c.hourly);
        EXPECT_EQ(user.lastAlert(), nullptr);
    }
}

// A row of the employee whose title names no income, or whose hours cannot
// be read or are negative, is told by its line and changes nothing: the first income keeps
// its hours rather than taking the unmatched ones. A file that cannot be
// read is told and changes nothing either.
TEST_F(JobCostHours, TimeReportLinesNotUsedAreToldAndChangeNothing) {
    choose("Type\tName\tItem\tHours\n"
           "\tMaria Lopez\tRegular Pay\t8\n"
           "\tMaria Lopez\tNo Such Pay\t2\n"
           "\tMaria Lopez\tHourly Job\teight\n"
           "\tMaria Lopez\tHourly Job\t-2\n");
    user.alertButton(1);
    REMOTETC_READHOURSFROMQUICKBOOKS(Str255("Maria Lopez"));
    EXPECT_EQ(item(0).entryValue, 8.0);
    EXPECT_EQ(item(1).entryValue, 10.0);
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_NE(lastAlertText().find("time report"), std::string::npos) << lastAlertText();
    EXPECT_NE(lastAlertText().find("matches line 3."), std::string::npos) << lastAlertText();
    EXPECT_NE(lastAlertText().find("line 4 cannot be read"), std::string::npos) << lastAlertText();
    EXPECT_NE(lastAlertText().find("Line 5 gives a negative quantity."), std::string::npos) << lastAlertText();

    user.clear();
    ::unlink((home() + "/Employees/hours.k7").c_str());
    user.alertButton(1);
    REMOTETC_READHOURSFROMQUICKBOOKS(Str255("Maria Lopez"));
    EXPECT_EQ(item(0).entryValue, 8.0);
    EXPECT_EQ(item(1).entryValue, 10.0);
    EXPECT_NE(lastAlertText().find("cannot be read"), std::string::npos) << lastAlertText();
}

}  // namespace
