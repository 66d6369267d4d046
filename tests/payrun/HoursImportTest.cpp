// Hours imports: the line readers (carriage return, line feed and both read
// alike; quotes of the comma-separated report; ten fields at most), looking
// an employee up in a tab-separated file, and applying a tab-separated file
// or a comma-separated report to the queued checks, where a line that cannot
// be read is reported by its number and changes nothing.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "payrun/ProcessPayrollHours.h"
#include "payrun/QueueUtils.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/StopSignals.h"
#include "storage/PayrollVariables.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/Packed.h"
#include "timecards/ImportEmployees.h"
#include "ui/OutsideText.h"

namespace {

namespace pp = processpayroll;

std::vector<std::string> Fields(const pp::ImportLine& line, int count) {
    std::vector<std::string> out;
    for (int k = 1; k <= count; ++k) out.push_back(std::string(line.fields[k].bytes()));
    return out;
}

// Line ends of every kind give the same lines; a last line without a line
// end is read too, marked as one the file ends inside; line numbers count
// the file's lines.
TEST(HoursImportLines, TabLinesReadAlikeWithEveryLineEnd) {
    for (const char* end : {"\r", "\n", "\r\n", "\x03"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        const std::string e(end);
        const std::string text = "Ann Lee\t8\t1\t\t12.50\t" + e + "BOB ROSS\t40" + e + e + "Cy\t1\t2\t3\t4\t5";
        const auto lines = pp::ParseTabText(text);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(Fields(lines[0], 6), (std::vector<std::string>{"Ann Lee", "8", "1", "", "12.50", ""}));
        EXPECT_EQ(Fields(lines[1], 3), (std::vector<std::string>{"BOB ROSS", "40", ""}));
        EXPECT_EQ(lines[2].fieldCount, 1);
        EXPECT_EQ(Fields(lines[3], 6), (std::vector<std::string>{"Cy", "1", "2", "3", "4", "5"}));
        EXPECT_EQ(lines[3].lineNumber, 4);
        EXPECT_TRUE(lines[0].ended && lines[1].ended && lines[2].ended);
        EXPECT_FALSE(lines[3].ended);
    }
    // More than ten fields: field 10 keeps the rest of the line.
    const auto wide = pp::ParseTabText("a\tb\tc\td\te\tf\tg\th\ti\tj\tk\tl\r");
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(std::string(wide[0].fields[10].bytes()), "j\tk\tl");
}

TEST(HoursImportLines, CsvQuotesAndLineNumbers) {
    const std::string text = "h1\r\nh2\r\n\r\nuiBookmark,x\r\n\"Lee, Ann\",\"Regular \"\"A\"\"\",8,-,,2\n"
                             ",Hourly,1,2,,3";
    const auto lines = pp::ParseCsvText(text);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2].lineNumber, 4);  // the empty line vanishes but is counted
    EXPECT_EQ(Fields(lines[3], 6), (std::vector<std::string>{"Lee, Ann", "Regular A", "8", "-", "", "2"}));
    EXPECT_EQ(lines[3].lineNumber, 5);
    EXPECT_EQ(Fields(lines[4], 6), (std::vector<std::string>{"", "Hourly", "1", "2", "", "3"}));
    EXPECT_EQ(lines[4].lineNumber, 6);
}

// The file readers of one line leave the mark at the next line, a carriage
// return plus line feed counting as one line end.
class HoursImport : public payruntest::SampleCompanyFolders {
protected:
    LongInt folder() const { return GLOBALVARIABLES_ALTVREFS[0]; }

    void writeFile(const char* name, const std::string& bytes, OSType type = FourCC("TEXT")) {
        FSSpec spec{};
        FSMakeFSSpec(kVolumeRefNum, folder(), Str255(name), &spec);
        FSpDelete(&spec);
        ASSERT_EQ(FSpCreate(&spec, FourCC("ttxt"), type, 0), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
        LongInt count = LongInt(bytes.size());
        ASSERT_EQ(FSWrite(ref, &count, bytes.data()), noErr);
        FSClose(ref);
    }
    // Writes the file and makes it the chosen hours-import file.
    void choose(const char* name, const std::string& bytes) {
        writeFile(name, bytes);
        FSMakeFSSpec(kVolumeRefNum, folder(), Str255(name), &pp::gImportHoursSpec);
        IMPORTEMPLOYEES_IMPORTHOURSFROM = Str255(name);
    }

    // Queues a check of the employee file with the given rows.
    SmallInt queue(const char* employee, const std::vector<QueueRec>& rows) {
        QueueIndexRec entry{};
        entry.employee = PStr<32>(employee);
        SmallInt id = 0;
        EXPECT_EQ(queueutils::AppendQueueEntry(GLOBALVARIABLES_ALTVREFS[1], entry, rows, nullptr, id), noErr);
        return id;
    }
    static QueueRec Row(SmallInt kind, SmallInt item, LongInt hours = 0, LongInt amount = 0) {
        QueueRec r{};
        r.kind = kind;
        r.item = item;
        r.hours = hours;
        r.amount = amount;
        return r;
    }
    static queueutils::QueuedCheck Queued(SmallInt id) {
        queueutils::QueuedCheck check;
        EXPECT_EQ(queueutils::ReadQueueEntry(GLOBALVARIABLES_ALTVREFS[1], id, check), noErr);
        return check;
    }
    static std::vector<platform::ShownAlert> alerts() { return platform::ShownAlerts(); }
};

TEST_F(HoursImport, FileLineReadersStopAtEachLine) {
    writeFile("lines", "a\tb\r\nc\td\re,\"f,g\"\n");
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, folder(), Str255("lines"), &spec);
    SmallInt ref = 0;
    ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &ref), noErr);
    V17BBlockArray f;
    ASSERT_EQ(PROCESSPAYROLL_V17READBUILDINGBLOCK(ref, f), noErr);
    EXPECT_EQ(std::string(f[2].bytes()), "b");
    ASSERT_EQ(PROCESSPAYROLL_V17READBUILDINGBLOCK(ref, f), noErr);
    EXPECT_EQ(std::string(f[1].bytes()), "c");  // no line feed left in the name
    ASSERT_EQ(PROCESSPAYROLL_V17READCSVBUILDINGBLOCK(ref, f), noErr);
    EXPECT_EQ(std::string(f[2].bytes()), "f,g");
    EXPECT_NE(PROCESSPAYROLL_V17READCSVBUILDINGBLOCK(ref, f), noErr);
    FSClose(ref);
}

// The employee is found on any line whatever the line ends, without regard
// to case; only the first matching line counts, and a line without a tab
// names nobody.
TEST_F(HoursImport, ReadImportFindsTheFirstMatchingLine) {
    for (const char* end : {"\r", "\n", "\r\n"}) {
        const std::string e(end);
        choose("hours.txt", "Ann Lee" + e + "Bob Ross\t40\t2\t0\t12.50\t5" + e + "BOB ROSS\t1\t1\t1\t1\t1" + e);
        Str255 reg, ot, dot, comm, bonus;
        ASSERT_TRUE(ReadImport(Str255("bob ross"), reg, ot, dot, comm, bonus)) << testing::PrintToString(e);
        EXPECT_EQ(reg, "40");
        EXPECT_EQ(comm, "12.50");
        EXPECT_EQ(bonus, "5");
        EXPECT_FALSE(ReadImport(Str255("Ann Lee"), reg, ot, dot, comm, bonus));
        EXPECT_TRUE(reg.empty());
    }
    IMPORTEMPLOYEES_IMPORTHOURSFROM = Str255();
    Str255 reg, ot, dot, comm, bonus;
    EXPECT_FALSE(ReadImport(Str255("Bob Ross"), reg, ot, dot, comm, bonus));
}

// A tab-separated file applied to the queue: built-in rows get the hours,
// commission and bonus (amount and rate × 10); every check of the employee
// is updated and marked; other rows and employees stay. A line whose
// numbers cannot be read changes nothing and is reported by its number.
TEST_F(HoursImport, TabFileUpdatesEveryQueuedCheckOfTheEmployee) {
    const std::vector<QueueRec> rows = {Row(kItemGeneral, 1, 1000), Row(kItemGeneral, 2), Row(kItemGeneral, 3),
                                        Row(kItemGeneral, 4), Row(kItemGeneral, 5), Row(kItemIncome, 1, 7000)};
    const SmallInt first = queue("Bob Ross", rows);
    const SmallInt other = queue("Cy Young", rows);
    const SmallInt second = queue("Bob Ross", rows);
    choose("hours.txt", "bob ross\t37.5\t2.25\t1\t12.50\t100\r\nCy Young\t8\tx\t0\t0\t0\r\nNobody\t1\r\n");
    user.alertButton(1);
    PROCESSPAYROLL_V17READIMPORTFILE();

    for (SmallInt id : {first, second}) {
        const auto check = Queued(id);
        ASSERT_EQ(check.rows.size(), rows.size());
        EXPECT_EQ(Packed(check.rows[0].hours), 37500);
        EXPECT_EQ(Packed(check.rows[1].hours), 2250);
        EXPECT_EQ(Packed(check.rows[2].hours), 1000);
        EXPECT_EQ(Packed(check.rows[3].amount), 1250);
        EXPECT_EQ(Packed(check.rows[3].rate), 12500);
        EXPECT_EQ(Packed(check.rows[4].amount), 10000);
        EXPECT_EQ(Packed(check.rows[5].hours), 7000);  // an income row is no built-in pay
        EXPECT_TRUE(Packed(check.entry.recalculate));
        EXPECT_TRUE(Packed(check.entry.incomeChanged));
    }
    const auto untouched = Queued(other);
    EXPECT_EQ(Packed(untouched.rows[0].hours), 1000);
    EXPECT_FALSE(Packed(untouched.entry.recalculate));
    ASSERT_FALSE(alerts().empty());
    ASSERT_FALSE(alerts().back().texts.empty());
    EXPECT_NE(alerts().back().texts[0].find(": 2."), std::string::npos) << alerts().back().texts[0];
}

// Hours are read strictly: a decimal comma and a negative figure make the
// line unreadable, a figure beyond the hours of a year is refused naming the
// limit, and neither changes anything.
TEST_F(HoursImport, HoursThatAreNoHoursOfACheckAreRefused) {
    const std::vector<QueueRec> rows = {Row(kItemGeneral, 1, 1000), Row(kItemGeneral, 2), Row(kItemGeneral, 3),
                                        Row(kItemGeneral, 4), Row(kItemGeneral, 5)};
    const SmallInt bob = queue("Bob Ross", rows);
    const SmallInt cy = queue("Cy Young", rows);
    const SmallInt di = queue("Di Lane", rows);
    const SmallInt ed = queue("Ed Moss", rows);
    choose("hours.txt",
           "Bob Ross\t40,5\r\nCy Young\t999,999\r\nDi Lane\t-8\r\nEd Moss\t 1,040.5 \t0\t0\t0\t0\r\n");
    user.alertButton(1);
    PROCESSPAYROLL_V17READIMPORTFILE();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    for (SmallInt id : {bob, cy, di}) EXPECT_EQ(Packed(Queued(id).rows[0].hours), 1000) << id;
    EXPECT_EQ(Packed(Queued(ed).rows[0].hours), 1040500);
    ASSERT_FALSE(alerts().empty());
    EXPECT_NE(alerts().back().texts[0].find(": 1, 3."), std::string::npos) << alerts().back().texts[0];
    EXPECT_NE(alerts().back().texts[0].find(
                  "line 2 (Cy Young): regular hours of 999,999.00, the most is 8,784.00."),
              std::string::npos)
        << alerts().back().texts[0];
}

// Applied to the queue, a line the file ends inside (a file cut short: 2.2
// of 2.25) and a line of figures without an employee name, or with a damaged
// one, are named with why and change nothing; a line of blank fields is
// passed over.
TEST_F(HoursImport, LinesCutShortOrWithoutANameAreNamedAndChangeNothing) {
    const std::vector<QueueRec> rows = {Row(kItemGeneral, 1, 1000), Row(kItemGeneral, 2, 500)};
    const SmallInt bob = queue("Bob Ross", rows);
    choose("hours.txt", "\t40\t5\r\n\t\t\r\nB\x7F" "b Ross\t8\r\nBob Ross\t40\t2.2");
    user.alertButton(1);
    PROCESSPAYROLL_V17READIMPORTFILE();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(Packed(Queued(bob).rows[0].hours), 1000);
    EXPECT_EQ(Packed(Queued(bob).rows[1].hours), 500);
    ASSERT_FALSE(alerts().empty());
    EXPECT_EQ(alerts().back().texts[0],
              "Not imported from the hours file \"hours.txt\": line 1: it has no employee name; line 3: its employee "
              "name holds a character that is no text (code 127); line 4: the file ends inside it.");
}

// A figure beyond what the queued check's field holds is never cut: the line
// (or, in the report, the lines of the employee's income) is refused, named
// with its employee and the limit, and changes nothing; a figure at the limit
// is taken whole.
TEST_F(HoursImport, AFigureBeyondWhatTheCheckHoldsIsRefusedNamingItsLimit) {
    const std::vector<QueueRec> rows = {Row(kItemGeneral, 1, 1000), Row(kItemGeneral, 2), Row(kItemGeneral, 3),
                                        Row(kItemGeneral, 4), Row(kItemGeneral, 5)};
    const SmallInt bob = queue("Bob Ross", rows);
    const SmallInt cy = queue("Cy Young", rows);
    choose("hours.txt", "Bob Ross\t40\t0\t0\t3,000,000.00\t0\r\nCy Young\t8\t0\t0\t2147483.64\t0\r\n");
    user.alertButton(1);
    PROCESSPAYROLL_V17READIMPORTFILE();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    const auto kept = Queued(bob);
    EXPECT_EQ(Packed(kept.rows[0].hours), 1000);
    EXPECT_EQ(Packed(kept.rows[3].amount), 0);
    EXPECT_EQ(Packed(kept.rows[3].rate), 0);
    EXPECT_FALSE(Packed(kept.entry.recalculate));
    const auto taken = Queued(cy);
    EXPECT_EQ(Packed(taken.rows[0].hours), 8000);
    EXPECT_EQ(Packed(taken.rows[3].amount), 214748364);
    EXPECT_EQ(Packed(taken.rows[3].rate), 2147483640);
    ASSERT_FALSE(alerts().empty());
    EXPECT_NE(alerts().back().texts[0].find(
                  "line 1 (Bob Ross): a commission of 3,000,000.00, the most is 2,147,483.64."),
              std::string::npos)
        << alerts().back().texts[0];

    // The report's rows of one employee's income add up past the hours of a year.
    SmallInt ref = 0;
    ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[18], Str255(defaults().fileNames[kFileIncomeItems]), fsRdWrPerm,
                      &ref),
              noErr);
    IncWithRec item{};
    item.title = PStr<32>("Hourly");
    LongInt count = sizeof item;
    ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &item, "IncWithRec"), noErr);
    FSClose(ref);
    const SmallInt ann = queue("Ann Lee", {Row(kItemIncome, 0, 5)});
    choose("report.csv", "a\rb\rc\ruiBookmark\rAnn Lee,Hourly,5000,-,,-\r,Hourly,5000,-,,-\r");
    user.alertButton(1);
    PROCESSPAYROLL_V17READCSVIMPORTFILE();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(Packed(Queued(ann).rows[0].hours), 5);
    ASSERT_FALSE(alerts().empty());
    EXPECT_NE(alerts().back().texts[0].find(
                  "lines 5, 6 (Ann Lee, Hourly): hours of 10,000.00, the most is 8,784.00."),
              std::string::npos)
        << alerts().back().texts[0];
}

// The comma-separated report: rows before a bookmark are not read; the row
// after a bookmark names the employee; total rows are passed over; "-" is no
// hours; an item title that no income item has changes nothing.
TEST_F(HoursImport, CsvReportStoresHoursOfTheNamedIncomeItem) {
    // Two income items of the same title: the last one is meant.
    const std::string title = "Hourly, Day";
    for (int i = 0; i < 2; ++i) {
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[18], Str255(defaults().fileNames[kFileIncomeItems]), fsRdWrPerm,
                          &ref),
                  noErr);
        ASSERT_EQ(SetFPos(ref, fsFromStart, LongInt(i * sizeof(IncWithRec))), noErr);
        IncWithRec item{};
        item.title = PStr<32>(i == 0 ? "hourly, day" : title.c_str());
        LongInt count = sizeof item;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &item, "IncWithRec"), noErr);
        FSClose(ref);
    }
    const SmallInt id = queue("Ann Lee", {Row(kItemIncome, 0, 5), Row(kItemIncome, 1, 5), Row(kItemGeneral, 1, 5)});
    const std::string csv = "Report\r\nDates\r\nName,Item,Hours,OT,,DOT\r\n"
                            "Ann Lee,\"" + title + "\",9,9,,9\r\n"  // before any bookmark
                            "uiBookmark\r\n"
                            "Ann Lee,\"" + title + "\",7.5,-,,0.25\r\n"
                            ",No Such Item,3,3,,3\r\n"
                            ",Employee Total,7.5,,,\r\n";
    choose("report.csv", csv);
    PROCESSPAYROLL_V17READCSVIMPORTFILE();
    const auto check = Queued(id);
    ASSERT_EQ(check.rows.size(), 3u);
    EXPECT_EQ(Packed(check.rows[0].hours), 5);
    EXPECT_EQ(Packed(check.rows[1].hours), 7500);
    EXPECT_EQ(Packed(check.rows[1].hours2), 0);
    EXPECT_EQ(Packed(check.rows[1].hours3), 250);
    EXPECT_EQ(Packed(check.rows[2].hours), 5);
    EXPECT_TRUE(Packed(check.entry.recalculate));

    // Two rows of the employee's income (two jobs) add up, and the sum
    // replaces the queued hours, however often the file is read.
    choose("report.csv", "a\rb\rc\ruiBookmark\rAnn Lee,\"" + title + "\",6,1,,-\r,\"" + title + "\",2,0.5,,-\r");
    for (int pass = 0; pass < 2; ++pass) {
        PROCESSPAYROLL_V17READCSVIMPORTFILE();
        EXPECT_EQ(Packed(Queued(id).rows[1].hours), 8000);
        EXPECT_EQ(Packed(Queued(id).rows[1].hours2), 1500);
    }
    choose("report.csv", csv);
    PROCESSPAYROLL_V17READCSVIMPORTFILE();

    // A row whose hours are no number, or negative, is reported and imports nothing.
    for (const char* hours : {"seven", "-2"}) {
        SCOPED_TRACE(hours);
        choose("report.csv", "a\rb\rc\ruiBookmark\rAnn Lee,\"" + title + "\"," + hours + ",-,,-\r");
        user.alertButton(1);
        PROCESSPAYROLL_V17READCSVIMPORTFILE();
        EXPECT_EQ(Packed(Queued(id).rows[1].hours), 7500);
        ASSERT_FALSE(alerts().empty());
        EXPECT_NE(alerts().back().texts[0].find(": 5."), std::string::npos) << alerts().back().texts[0];
    }
}

// A stop (^C, SIGTERM) ends the reading of an hours file between two lines:
// the lines before it are imported, none after, and the person is told where
// it ended. A record that a line end inside quotes splits is refused whole
// and named, by the tab-separated reader and the report reader alike.
TEST_F(HoursImport, AStopEndsTheImportBetweenLinesAndASplitRecordIsRefusedWhole) {
    const std::vector<QueueRec> rows = {Row(kItemGeneral, 1, 1000)};
    const SmallInt bob = queue("Bob Ross", rows);
    const SmallInt cy = queue("Cy Young", rows);
    {
        choose("hours.txt", "Bob Ross\t10\rCy Young\t20\r");
        PAYROLLVARIABLES_INITCONSOLELOGFILE();
        const FSSpec log = PAYROLLVARIABLES_LOGFILESPEC;
        const platform::StopSignalsCaught caught;
        outsidetext::SetLineHookForTesting([](long line) {
            if (line == 2) std::raise(SIGTERM);
        });
        const std::size_t before = alerts().size();
        PROCESSPAYROLL_V17READIMPORTFILE();
        outsidetext::SetLineHookForTesting(nullptr);
        EXPECT_TRUE(platform::StopRequested());
        platform::ClearStopRequestForTesting();
        EXPECT_EQ(Packed(Queued(bob).rows[0].hours), 10000);
        EXPECT_EQ(Packed(Queued(cy).rows[0].hours), 1000);
        EXPECT_EQ(alerts().size(), before);  // no alert waits while the program ends
        std::ifstream in(std::filesystem::path(platform::PathOfDirID(log.parID)) / log.name.utf8(), std::ios::binary);
        const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(logged.find("Hours import stopped: The hours file \"hours.txt\" was read only up to line 1: the "
                              "program was asked to stop."),
                  std::string::npos)
            << logged;
    }
    const struct {
        const char* file;
        std::string bytes;
        void (*import)();
        const char* told;
    } cases[] = {
        {"hours.txt", "Bob Ross\t30\r\"Cy\rYoung\"\t40\r", PROCESSPAYROLL_V17READIMPORTFILE, "lines 2 to 3"},
        {"report.csv", "a\rb\rc\ruiBookmark\r\"Cy\rYoung\",\"Hourly\",6,1,,-\r", PROCESSPAYROLL_V17READCSVIMPORTFILE,
         "lines 5 to 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        choose(c.file, c.bytes);
        user.alertButton(1);
        c.import();
        EXPECT_EQ(Packed(Queued(cy).rows[0].hours), 1000);
        ASSERT_FALSE(alerts().empty());
        EXPECT_EQ(alerts().back().texts[0], std::string("Not imported from the hours file \"") + c.file + "\": " +
                                                c.told + " (a line end inside quotes splits its record).");
    }
    EXPECT_EQ(Packed(Queued(bob).rows[0].hours), 30000);  // the good line of the tab-separated file is taken
}

// The commands: the main window's import remembers the chosen file (a
// cancelled choice changes nothing); the employee import needs the default
// stationery; the wizard's import sends a ".CSV" file to the report reader
// and any other to the tab-separated one.
TEST_F(HoursImport, ImportCommandsChooseAndApplyTheFile) {
    writeFile("Week 12.txt", "x\t1\r");
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, folder(), Str255("Week 12.txt"), &spec);
    user.cancelOpen();
    PROCESSPAYROLL_HANDLEIMPORT(false);
    EXPECT_EQ(IMPORTEMPLOYEES_IMPORTHOURSFROM.size(), 0u);
    user.answerOpen(platform::PathOfSpec(spec));
    PROCESSPAYROLL_HANDLEIMPORT(false);
    EXPECT_EQ(IMPORTEMPLOYEES_IMPORTHOURSFROM, "Week 12.txt");
    EXPECT_EQ(Packed(pp::gImportHoursSpec.parID), folder());
    EXPECT_TRUE(user.finished());

    FSSpec stationery{};
    FSMakeFSSpec(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[1], Str255("Default Stationery"), &stationery);
    FSpDelete(&stationery);
    user.alertButton(1);
    PROCESSPAYROLL_HANDLEIMPORT(true);
    ASSERT_FALSE(alerts().empty());
    EXPECT_EQ(alerts().back().alertID, 1045);
    EXPECT_TRUE(user.finished());

    const SmallInt id = queue("Ann Lee", {Row(kItemGeneral, 1, 5)});
    writeFile("Hours.CSV", "Ann Lee\t40\r");  // read as a report: no row of it is imported
    FSMakeFSSpec(kVolumeRefNum, folder(), Str255("Hours.CSV"), &spec);
    user.answerOpen(platform::PathOfSpec(spec));
    PROCESSPAYROLL_V17HANDLEIMPORT();
    EXPECT_EQ(Packed(Queued(id).rows[0].hours), 5);
    writeFile("Hours.txt", "Ann Lee\t40\r");
    FSMakeFSSpec(kVolumeRefNum, folder(), Str255("Hours.txt"), &spec);
    user.answerOpen(platform::PathOfSpec(spec));
    PROCESSPAYROLL_V17HANDLEIMPORT();
    EXPECT_EQ(Packed(Queued(id).rows[0].hours), 40000);
    EXPECT_EQ(IMPORTEMPLOYEES_IMPORTHOURSFROM, "Hours.txt");
}

}  // namespace
