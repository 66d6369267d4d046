// Employees from outside files in the sample company: the text import (line
// ends and encodings, names that cannot be employee files, claims above
// 255 told by line) and the exchange file another program leaves (asked
// for, with the right to edit employees, logged; only an equal social
// security number updates an employee).
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/FileCounts.h"
#include "platform/Files.h"
#include "platform/StopSignals.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/Packed.h"
#include "timecards/ImportEmployees.h"
#include "ui/OutsideText.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class EmployeeImport : public payruntest::SampleCompanyFolders {
protected:
    fs::path employees() const { return platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[1]); }
    fs::path defaultsFolder() const { return platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[0]); }
    FSSpec importFile(const std::string& bytes) {
        writeFile("import.txt", bytes);
        FSSpec spec{};
        FSMakeFSSpec(kVolumeRefNum, platform::DirIDOfPath(home()), Str255("import.txt"), &spec);
        return spec;
    }
    static NewRecord master(const char* file) {
        NewRecord rec{};
        SmallInt ref = 0;
        if (HOpenDF(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[1], Str255(file), fsRdPerm, &ref) != noErr) return rec;
        LongInt count = sizeof rec;
        PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRecord"));
        FSClose(ref);
        return rec;
    }
    std::size_t alerts() const { return platform::ShownAlerts().size(); }
    std::string lastAlertText() const {
        const platform::ShownAlert* a = user.lastAlert();
        return a && !a->texts.empty() ? a->texts[0] : std::string();
    }
};

TEST(EmployeeImportNames, FileNamesFromEmployeeNames) {
    struct Case {
        const char* name;
        const char* file;
    };
    for (const Case& c : {Case{"John Public", "Public, John"}, Case{"John Q Public", "Public, John Q"},
                          Case{"John Q Public ", "Public , John Q"}, Case{"Cher", "Cher"},
                          Case{"Public, John Q", "Public, John Q"}}) {
        Str255 file;
        IMPORTEMPLOYEES_TRANSFORMNAME(Str255(c.name), file);
        EXPECT_EQ(file.utf8(), c.file) << c.name;
    }
    struct Date {
        const char* text;
        int y, m, d;
    };
    for (const Date& d : {Date{"150107", 2007, 1, 15}, Date{"010299", 1999, 2, 1}, Date{"311239", 2039, 12, 31},
                          Date{"010150", 1950, 1, 1}})
        EXPECT_EQ(IMPORTEMPLOYEES_CONVERTMURTODATE(Str255(d.text)),
                  LongWord(platform::MacSeconds(d.y, d.m, d.d, 1, 1, 1)))
            << d.text;
    // Six digits of a day on the calendar that can be stored, or no date at
    // all: 30 February never rolls into March, nor 2049 round to 1913.
    for (const char* text : {"300226", "011326", "001026", "000126", "15a107", "1501071", "15 01 07", "-10107", "", "311249"})
        EXPECT_EQ(IMPORTEMPLOYEES_CONVERTMURTODATE(Str255(text)), 0u) << text;
}

TEST_F(EmployeeImport, LineEndsAndEncodingsReadAlike) {
    const std::size_t before = alerts();
    for (const char* end : {"\r", "\n", "\r\n"}) {
        SCOPED_TRACE(testing::Message() << "line end " << int(end[0]));
        const std::string text = std::string("\xEF\xBB\xBFName:\tAddress\r\n") + "Jos\xC3\xA9 Q Nu\xC3\xB1" "ez\t1 Main St\tSpringfield\tIL\t62701\t111-22-3333\t21.5\t\t2\t1\t0\t2\t77" + end;
        IMPORTEMPLOYEES_IMPORTTEXT(importFile(text));
        const NewRecord rec = master("Nu\xC3\xB1" "ez, Jos\xC3\xA9 Q");
        EXPECT_EQ(Str255(rec.name).utf8(), "Jos\xC3\xA9 Q Nu\xC3\xB1" "ez");
        EXPECT_EQ(Str255(rec.ssn).utf8(), "111-22-3333");
        EXPECT_EQ(Str255(rec.state2).utf8(), "IL");
        EXPECT_EQ(Packed(rec.payRate), 21.5);
        EXPECT_EQ(Packed(rec.filingStatus), 2);
        EXPECT_TRUE(Packed(rec.flags) & (1 << efHourly));
        EXPECT_EQ(Str255(rec.idNumber).utf8(), "77");
        EXPECT_EQ(alerts(), before);
    }
    std::vector<EZEntryRec> list;
    ASSERT_TRUE(EZReadList(Str255("Master List"), list));
    EXPECT_EQ(list.size(), 4u);  // the three of the sample company and the new one
}

// A file at the import's limit, a million bytes of one row repeated (the
// employee "x" with the street "-1"), is read once through, a line at a
// time: one employee made, and no file opened, read or written again for the
// rows that change nothing of him (the file layer's counts, not a clock).
TEST_F(EmployeeImport, AFileAtItsLimitOfOneRowRepeatedIsReadOnceThrough) {
    // What a file of one such row asks of the disk (a new employee "y").
    const FSSpec one = importFile("y\t-1\r");
    const platform::FileCounts beforeOne = platform::FileCountsSoFar();
    IMPORTEMPLOYEES_IMPORTTEXT(one);
    const platform::FileCounts afterOne = platform::FileCountsSoFar();
    std::string text;
    while (text.size() < 1000000) text += "x\t-1\r";
    ASSERT_EQ(text.size(), 1000000u);
    const FSSpec spec = importFile(text);
    const std::size_t before = alerts();
    outsidetext::ClearCounters();
    const platform::FileCounts beforeAll = platform::FileCountsSoFar();
    IMPORTEMPLOYEES_IMPORTTEXT(spec);
    const platform::FileCounts afterAll = platform::FileCountsSoFar();
    // The 199,999 rows after the first ask no more of the disk than a file of
    // one row does (the first import of a run does a little more).
    EXPECT_LE(afterAll.opens - beforeAll.opens, afterOne.opens - beforeOne.opens);
    EXPECT_LE(afterAll.stats - beforeAll.stats, afterOne.stats - beforeOne.stats);
    EXPECT_LE(afterAll.diskSteps - beforeAll.diskSteps, afterOne.diskSteps - beforeOne.diskSteps);
    EXPECT_EQ(outsidetext::ReadCounters().bytesRead, text.size());
    EXPECT_LE(outsidetext::ReadCounters().mostHeld, outsidetext::kPieceBytes + outsidetext::kMostLineBytes);
    EXPECT_EQ(Str255(master("x").street).utf8(), "-1");
    EXPECT_EQ(alerts(), before);
    std::vector<EZEntryRec> list;
    ASSERT_TRUE(EZReadList(Str255("Master List"), list));
    EXPECT_EQ(list.size(), 5u);  // the three of the sample company, "y" and "x"
}

// ^C or SIGTERM while a file at the import's limit is read: the import ends
// between two lines, the employees of the lines before are whole and in
// "Master List", none after is made, no alert waits, and the "Payroll Log"
// names where it stopped and the employees taken so far. The program's main
// loop then ends at its safe point (the request stays).
TEST_F(EmployeeImport, AStopDuringAnImportAtItsLimitEndsItBetweenTwoLines) {
    std::string text = "Name:\tAddress\r";
    for (int k = 1; k <= 8; ++k) text += "Ann Stop" + std::to_string(k) + "\t" + std::to_string(k) + " Elm St\r";
    while (text.size() + 5 <= (std::size_t(1) << 20)) text += "x\t-1\r";
    text += std::string((std::size_t(1) << 20) - text.size(), '\r');
    ASSERT_EQ(text.size(), std::size_t(1) << 20);
    const FSSpec spec = importFile(text);
    const std::size_t before = alerts();
    {
        const platform::StopSignalsCaught caught;
        outsidetext::SetLineHookForTesting([](long line) {
            if (line == 6) std::raise(SIGTERM);
        });
        IMPORTEMPLOYEES_IMPORTTEXT(spec);
        outsidetext::SetLineHookForTesting(nullptr);
        EXPECT_TRUE(platform::StopRequested());
        EXPECT_EQ(platform::StopSignal(), SIGTERM);
        platform::ClearStopRequestForTesting();
    }
    EXPECT_EQ(alerts(), before);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    for (int k = 1; k <= 8; ++k) {
        const std::string file = "Stop" + std::to_string(k) + ", Ann";
        EXPECT_EQ(fs::exists(employees() / file), k <= 4) << file;
        if (k <= 4) {
            EXPECT_EQ(Str255(master(file.c_str()).street).utf8(), std::to_string(k) + " Elm St");
        }
    }
    EXPECT_FALSE(fs::exists(employees() / "x"));
    std::vector<EZEntryRec> list;
    ASSERT_TRUE(EZReadList(Str255("Master List"), list));
    EXPECT_EQ(list.size(), 7u);  // the three of the sample company and the four taken
    const std::string log = Slurp(employees() / "Payroll Log");
    EXPECT_NE(log.find("Employee import stopped: The file \"import.txt\" was read only up to line 5: the program was "
                       "asked to stop; 4 employees were added or updated before: Stop1, Ann; Stop2, Ann; Stop3, Ann; "
                       "Stop4, Ann."),
              std::string::npos)
        << log;
}

// Kind 7 lists the employee files of the folder, sorted, and nothing else
// of it (pay histories, punch files, employee lists, sub-folders).
TEST_F(EmployeeImport, TheEmployeeFilesOfAFolderAreListed) {
    fs::create_directory(employees() / "Aaron, Folder");
    writeFile("list.dat", "");
    SmallInt ref = 0;
    ASSERT_EQ(HOpenDF(kVolumeRefNum, platform::DirIDOfPath(home()), Str255("list.dat"), fsRdWrPerm, &ref), noErr);
    IMPORTEMPLOYEES_BUILDFILELIST(GLOBALVARIABLES_ALTVREFS[1], 7, ref, nullptr);
    FSClose(ref);
    const std::string bytes = Slurp(fs::path(home()) / "list.dat");
    ASSERT_EQ(bytes.size() % sizeof(EZEntryRec), 0u);
    std::vector<std::string> names;
    for (std::size_t at = 0; at < bytes.size(); at += sizeof(EZEntryRec)) {
        const auto length = std::size_t(uint8_t(bytes[at]));
        names.push_back(bytes.substr(at + 1, length));
        EXPECT_EQ(Str255(master(names.back().c_str()).name).size() > 0, true) << names.back();
    }
    EXPECT_EQ(names.size(), 3u);  // the three employees of the sample company
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST_F(EmployeeImport, NamesThatAreNoEmployeeFileAndClaimsAbove255AreToldByLine) {
    // "Jane.RECS Doe" would be the file "Doe, Jane.RECS": the pay history of Jane Doe.
    IMPORTEMPLOYEES_IMPORTTEXT(importFile("Jane Doe\t1 Elm St\r"));
    const std::string history = Slurp(employees() / "Doe, Jane.RECS");
    user.alertButton(1);
    IMPORTEMPLOYEES_IMPORTTEXT(importFile("Jane.RECS Doe\t2 Oak St\r"
                                          "Ann Lee\t3 Ash St\t\t\t\t\t10\t\t300\r"
                                          "An Extremely Long-Named Employee\t4 Fir St\r"
                                          "Bob Ross\t5 Pine St\r"));
    EXPECT_EQ(Slurp(employees() / "Doe, Jane.RECS"), history);
    // The note counts; the Payroll Log names every skipped line, however many.
    const std::string note = lastAlertText();
    EXPECT_NE(note.find("1 employee was added and 0 updated.  3 lines were skipped"), std::string::npos) << note;
    const std::string log = Slurp(employees() / "Payroll Log");
    EXPECT_NE(log.find("line 1 (the name Doe, Jane.RECS ends in .RECS)"), std::string::npos) << log;
    EXPECT_NE(log.find("line 2 (the federal allowances \"300\" are no whole number from 0 to 99)"), std::string::npos) << log;
    EXPECT_NE(log.find("line 3 (the name Employee, An Extremely Long-Named is too long)"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(employees() / "Lee, Ann"));
    EXPECT_EQ(Str255(master("Ross, Bob").street).utf8(), "5 Pine St");
}

// Values outside their ranges are refused line by line; a name with blanks
// around it is the same employee; a row that names an employee with another
// social security number is asked about, and every change is logged.
TEST_F(EmployeeImport, ValuesOutOfRangeAreRefusedAndAnUpdateIsAskedAndLogged) {
    IMPORTEMPLOYEES_IMPORTTEXT(importFile("Kim Lo\t1 Elm St\t\tIL\t\t111-22-3333\t18.50\r"));
    ASSERT_EQ(Str255(master("Lo, Kim").ssn).utf8(), "111-22-3333");
    user.alertButton(1);
    IMPORTEMPLOYEES_IMPORTTEXT(importFile("Amy Ray\t1 A St\t\tIL\t\t\t-15.50\r"
                                          "Amy Ray\t1 A St\t\tIL\t\t\t999,999.99\r"
                                          "Amy Ray\t1 A St\t\tIL\t\t\t10\t\t0\t0\t0\t9\r"
                                          "Amy Ray\t1 A St\t\tIL\t\tABC-DE-FGHIJ\t10\r"
                                          "Amy Ray\t1 A St\t\tZZ\t\t\t10\r"
                                          "Amy Ray\t1 A St\t\tIL\t\t\t40,5\r"
                                          "Amy Ray\t1 A St\t\tIL\t\t666-12-3456\t10\r"));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_FALSE(fs::exists(employees() / "Ray, Amy"));
    EXPECT_NE(lastAlertText().find("0 employees were added and 0 updated.  7 lines were skipped"), std::string::npos)
        << lastAlertText();
    std::string log = Slurp(employees() / "Payroll Log");
    for (const char* why : {"line 1 (the pay rate \"-15.50\"", "line 2 (the pay rate \"999,999.99\"",
                            "line 3 (the filing status \"9\" is not 1 to 4)",
                            "line 4 (the social security number \"ABC-DE-FGHIJ\" is not nine digits)",
                            "line 5 (the state \"ZZ\" is not a state's postal code)",
                            "line 6 (the pay rate \"40,5\" is not a number from 0.00 to 10,324.44, the most an hourly rate may be)",
                            "line 7 (the social security number \"666-12-3456\" has an area number (666) that is never issued)"})
        EXPECT_NE(log.find(why), std::string::npos) << why << "\n" << log;

    // Another SSN under the same name (with a trailing blank): "No" keeps him as he was.
    const std::string row = "Kim Lo \t2 Oak St\t\tIL\t\t299-88-7777\t99\r";
    user.alertButton(2).alertButton(1);
    IMPORTEMPLOYEES_IMPORTTEXT(importFile(row));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_FALSE(fs::exists(employees() / "Lo , Kim"));
    NewRecord kim = master("Lo, Kim");
    EXPECT_EQ(Str255(kim.ssn).utf8(), "111-22-3333");
    EXPECT_EQ(Packed(kim.payRate), 18.5);
    // "Yes" updates him; the note counts and the Payroll Log says what changed.
    user.alertButton(1).alertButton(1);
    IMPORTEMPLOYEES_IMPORTTEXT(importFile(row));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    kim = master("Lo, Kim");
    EXPECT_EQ(Str255(kim.ssn).utf8(), "299-88-7777");
    EXPECT_EQ(Packed(kim.payRate), 99.0);
    EXPECT_EQ(lastAlertText(), "From \"import.txt\": 0 employees were added and 1 updated.  The Payroll Log lists what changed.");
    log = Slurp(employees() / "Payroll Log");
    EXPECT_NE(log.find("Employee import updated \"Lo, Kim\": pay rate from \"18.50\" to \"99.00\", social security "
                       "number from \"111-22-3333\" to \"299-88-7777\", street from \"1 Elm St\" to \"2 Oak St\""),
              std::string::npos)
        << log;
    std::vector<EZEntryRec> list;
    ASSERT_TRUE(EZReadList(Str255("Master List"), list));
    int kims = 0;
    for (const EZEntryRec& e : list) kims += Str255(e.name).utf8().rfind("Lo ", 0) == 0 || Str255(e.name).utf8().rfind("Lo,", 0) == 0 ? 1 : 0;
    EXPECT_EQ(kims, 1);
}

class EmployeeExchangeFile : public EmployeeImport {
protected:
    void drop(const std::string& bytes) {
        std::ofstream(defaultsFolder() / importemployees::kExchangeFileName, std::ios::binary) << bytes;
    }
    bool dropped() const { return fs::exists(defaultsFolder() / importemployees::kExchangeFileName); }
    std::string log() const { return Slurp(employees() / "Payroll Log"); }
};

TEST_F(EmployeeExchangeFile, ANewerVersionIsRefusedAndKept) {
    drop("2\t150107\t1\rMary\t\tSmith\t299-10-1111\r");
    user.alertButton(1);
    IMPORTEMPLOYEES_IMPORTFAFILE();
    EXPECT_NE(lastAlertText().find("is a newer version than I can read"), std::string::npos) << lastAlertText();
    EXPECT_TRUE(dropped());
    EXPECT_FALSE(fs::exists(employees() / "Smith, Mary "));
}

TEST_F(EmployeeExchangeFile, OnlyTheSameNumberUpdatesAndTakenNamesAreLeftAlone) {
    const std::string lopez = Slurp(employees() / "Lopez, Maria");
    // A file "Smith, Mary" of another number is there already (the blanks
    // of the typed name stand for nothing in the file name).
    IMPORTEMPLOYEES_IMPORTTEXT(importFile("Mary  Smith\t9 Elm St\t\t\t\t555-55-5555\r"));
    EXPECT_FALSE(fs::exists(employees() / "Smith, Mary "));
    const std::string smith = Slurp(employees() / "Smith, Mary");
    drop("1\t150107\t3\r"
         "Mary\t\tSmith\t299-10-1111\t1 New St\tTown\tIL\t60000\t555-1234\t\t\t\t\t150180\t010105\t2\r"
         "Nobody\t\tKnown\t\t2 New St\r"
         "Mary\t\tSmith\t299-10-1111\t3 Moved St\r");
    user.alertButton(1);  // import now
    IMPORTEMPLOYEES_IMPORTFAFILE();
    EXPECT_FALSE(dropped());
    EXPECT_EQ(Slurp(employees() / "Lopez, Maria"), lopez) << "an empty number names no employee";
    EXPECT_EQ(Slurp(employees() / "Smith, Mary"), smith) << "a taken name of another number is left alone";
    const NewRecord mary = master("Smith, Mary 2");
    EXPECT_EQ(Str255(mary.name).utf8(), "Mary Smith");
    EXPECT_EQ(Str255(mary.street).utf8(), "3 Moved St");  // the second record updated her
    EXPECT_EQ(Str255(master("Known, Nobody").street).utf8(), "2 New St");
    EXPECT_FALSE(fs::exists(employees() / "Known, Nobody "));
    EXPECT_NE(log().find("Imported the employee exchange file \"DARUEmployeeExport\": 1 updated, 2 added"),
              std::string::npos);
    EXPECT_EQ(Str255(defaults().fileNames[kFileEmployeeList]).utf8(), "Master List");
}

TEST_F(EmployeeExchangeFile, AFailedRecordKeepsTheFile) {
    drop("1\t150107\t2\rAnn\t\tLee\t222-33-4444\r"
         "Bo\t\tPark\t333-44-5555\t\t\t\t\t\t\t\t\t\t\t\t300\r");  // filing status 300
    user.alertButton(1).waitAlert().alertButton(1);
    IMPORTEMPLOYEES_IMPORTFAFILE();
    EXPECT_TRUE(dropped());
    EXPECT_TRUE(fs::exists(employees() / "Lee, Ann"));  // no blank of the missing middle name
    EXPECT_FALSE(fs::exists(employees() / "Lee, Ann "));
    EXPECT_FALSE(fs::exists(employees() / "Park, Bo"));
    EXPECT_NE(lastAlertText().find("Line 3 of \"DARUEmployeeExport\" could not be imported, so only that line was "
                                   "kept"),
              std::string::npos)
        << lastAlertText();
    EXPECT_NE(log().find("1 added, lines 3 not imported (only they were kept in the file)"), std::string::npos);
    // Only the failed line is offered again: Ann is not added a second time.
    EXPECT_EQ(Slurp(defaultsFolder() / importemployees::kExchangeFileName),
              "1\t150107\t2\rBo\t\tPark\t333-44-5555\t\t\t\t\t\t\t\t\t\t\t\t300\r");
    user.alertButton(1).waitAlert().alertButton(1);
    IMPORTEMPLOYEES_IMPORTFAFILE();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_FALSE(fs::exists(employees() / "Lee, Ann 2"));
    EXPECT_NE(log().find("0 added, lines 2 not imported"), std::string::npos) << log();
}

TEST_F(EmployeeExchangeFile, ImportedOnlyWhenThePersonAgreesWithTheRightToEditEmployees) {
    drop("1\t150107\t1\rMary\t\tSmith\t299-10-1111\r");
    user.alertButton(2);  // not now
    IMPORTEMPLOYEES_IMPORTFAFILE();
    EXPECT_TRUE(dropped());
    EXPECT_FALSE(fs::exists(employees() / "Smith, Mary "));

    user.clear();
    const std::size_t before = alerts();
    GLOBALVARIABLES_THESECURITY.signedIn = true;
    GLOBALVARIABLES_THESECURITY.accessBits = 1 << 2;  // reports only
    IMPORTEMPLOYEES_IMPORTFAFILE();
    GLOBALVARIABLES_THESECURITY = SecurityRec{};
    EXPECT_EQ(alerts(), before) << "no question without the right";
    EXPECT_TRUE(dropped());
    EXPECT_NE(log().find("may not edit employees"), std::string::npos);
}

}  // namespace

namespace {

class BrovikImport : public EmployeeImport {
protected:
    FSSpec exportFile(const std::string& bytes) {
        writeFile("brovik.txt", bytes);
        FSSpec spec{};
        FSMakeFSSpec(kVolumeRefNum, platform::DirIDOfPath(home()), Str255("brovik.txt"), &spec);
        FInfo info{};
        FSpGetFInfo(&spec, &info);
        info.fdCreator = FourCC("APRO");
        info.fdType = FourCC("TEXT");
        FSpSetFInfo(&spec, &info);
        return spec;
    }
    // A record of 19 fields; the others empty.
    static std::string Record(std::initializer_list<std::pair<int, std::string>> set) {
        std::string fields[20];
        for (const auto& [k, v] : set) fields[k] = v;
        std::string line;
        for (int k = 1; k <= 19; ++k) line += fields[k] + (k < 19 ? "\t" : "\r");
        return line;
    }
};

TEST_F(BrovikImport, RecordsPerLineWithTheirOwnStatusAndDates) {
    const std::string text =
        "Lone Name\r" +  // a name alone is no record, and the next line is read from its start
        Record({{1, "Ann Lee"}, {7, "222-33-4444"}, {10, "1/1/4"}, {12, "2"}, {13, "2"}, {14, "0"}, {15, "0"},
                {16, "12.50"}, {19, "2000"}}) +
        Record({{1, "Bo Park"}, {8, "7/4/80"}, {10, "3/15/05"}, {13, "1"}, {14, "1"}, {15, "2"}, {16, "12.50"},
                {19, "2000"}}) +
        Record({{1, "Cy Young"}, {12, "300"}});
    user.alertButton(1);
    IMPORTEMPLOYEES_IMPORTTEXT(exportFile(text));
    const NewRecord ann = master("Lee, Ann");
    EXPECT_EQ(Str255(ann.ssn).utf8(), "222-33-4444");
    EXPECT_EQ(Packed(ann.filingStatus), 2);  // "2" is married, as written
    EXPECT_EQ(Packed(ann.payRate), 2000.0);
    EXPECT_FALSE(Packed(ann.flags) & (1 << efHourly));
    EXPECT_FALSE(Packed(ann.flags) & (1 << efTerminated));
    EXPECT_EQ(Packed(ann.termDate), 0u);
    EXPECT_EQ(Packed(ann.payPeriod), 1);
    const NewRecord bo = master("Park, Bo");
    EXPECT_EQ(Packed(bo.payRate), 12.5);
    EXPECT_TRUE(Packed(bo.flags) & (1 << efHourly));
    EXPECT_TRUE(Packed(bo.flags) & (1 << efTerminated));
    EXPECT_EQ(Packed(bo.termDate) / 86400, LongWord(platform::MacSeconds(2005, 3, 15)) / 86400);
    EXPECT_EQ(Packed(bo.payPeriod), 3);
    EXPECT_FALSE(fs::exists(employees() / "Young, Cy"));
    EXPECT_NE(lastAlertText().find("2 employees were imported.  1 line was skipped"), std::string::npos)
        << lastAlertText();
    EXPECT_NE(Slurp(employees() / "Payroll Log").find("line 4 (the allowances \"300\" are no whole number from 0 to 99)"), std::string::npos);
    EXPECT_FALSE(fs::exists(employees() / "Name, Lone"));
}

// Malformed records of the accounting program's file are refused line by
// line, each with its reason in the Payroll Log: negative and huge rates,
// social security numbers of the wrong length, dates off the calendar,
// allowances and filing statuses that are no whole numbers of their range,
// and names too long for a file. A duplicate row is the same employee.
TEST_F(BrovikImport, MalformedRecordsAreRefusedByLine) {
    const std::string longName(3000, 'x');
    const std::string text =
        Record({{1, "Ann Lee"}, {14, "1"}, {16, "-12.50"}}) +                                      // line 1
        Record({{1, "Ann Lee"}, {14, "0"}, {19, "99999999"}}) +                                    // line 2
        Record({{1, "Ann Lee"}, {14, "1"}, {16, "1e5"}}) +                                         // line 3
        Record({{1, "Ann Lee"}, {7, "222-33-444"}, {14, "1"}, {16, "12.50"}}) +                    // line 4
        Record({{1, "Ann Lee"}, {7, "2223344445"}, {14, "1"}, {16, "12.50"}}) +                    // line 5
        Record({{1, "Ann Lee"}, {8, "02/30/80"}, {14, "1"}, {16, "12.50"}}) +                      // line 6
        Record({{1, "Ann Lee"}, {9, "13/01/26"}, {14, "1"}, {16, "12.50"}}) +                      // line 7
        Record({{1, "Ann Lee"}, {10, "00/10/26"}, {14, "1"}, {16, "12.50"}}) +                     // line 8
        Record({{1, "Ann Lee"}, {12, "-5"}, {14, "1"}, {16, "12.50"}}) +                           // line 9
        Record({{1, "Ann Lee"}, {12, "12abc"}, {14, "1"}, {16, "12.50"}}) +                        // line 10
        Record({{1, "Ann Lee"}, {13, "9"}, {14, "1"}, {16, "12.50"}}) +                            // line 11
        Record({{1, longName}, {14, "1"}, {16, "12.50"}}) +                                        // line 12
        Record({{1, "Jos\xC3\xA9 Nu\xC3\xB1" "ez"}, {7, "222-33-4444"}, {14, "1"}, {16, "12.50"}}) +  // line 13
        Record({{1, "Lee, Ann"}, {7, "222334444"}, {12, "3"}, {14, "1"}, {16, "12.50"}}) +         // line 14
        Record({{1, "Lee, Ann"}, {7, "222334444"}, {12, "3"}, {14, "1"}, {16, "12.50"}});          // line 15
    std::string crlf;
    for (char c : text) crlf += c == '\r' ? std::string("\r\n") : std::string(1, c);
    user.alertButton(1);
    IMPORTEMPLOYEES_IMPORTTEXT(exportFile(crlf));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_NE(lastAlertText().find("3 employees were imported.  12 lines were skipped"), std::string::npos)
        << lastAlertText();
    const std::string log = Slurp(employees() / "Payroll Log");
    for (const char* why : {"line 1 (the pay rate \"-12.50\" is not a number from 0.00 to 10,324.44",
                            "line 2 (the pay rate \"99999999\" is not a number from 0.00 to 21,474,836.47, the most a "
                            "yearly salary may be)",
                            "line 3 (the pay rate \"1e5\" is not a number", "line 4 (the social security number \"222-33-444\"",
                            "line 5 (the social security number \"2223344445\"",
                            "line 6 (the date \"02/30/80\" is not a date on the calendar)",
                            "line 7 (the date \"13/01/26\" is not a date on the calendar)",
                            "line 8 (the date \"00/10/26\" is not a date on the calendar)",
                            "line 9 (the allowances \"-5\" are no whole number from 0 to 99)",
                            "line 10 (the allowances \"12abc\" are no whole number from 0 to 99)",
                            "line 11 (the filing status \"9\" is not 1 to 4)", "line 12 (the name "})
        EXPECT_NE(log.find(why), std::string::npos) << why << "\n" << log;
    // A name already written "Last, First" stays so; the duplicate row is the same employee.
    const NewRecord ann = master("Lee, Ann");
    EXPECT_EQ(Str255(ann.ssn).utf8(), "222334444");
    EXPECT_EQ(Packed(ann.payRate), 12.5);
    EXPECT_FALSE(fs::exists(employees() / "Ann, Lee,"));
    EXPECT_EQ(Str255(master("Nu\xC3\xB1" "ez, Jos\xC3\xA9").name).utf8(), "Jos\xC3\xA9 Nu\xC3\xB1" "ez");
}

// An empty file, or one without an employee's line, is told: nothing was imported.
TEST_F(BrovikImport, AFileWithoutEmployeesIsTold) {
    struct Case {
        const char* brovik;
        const char* text;
    } cases[] = {{"", ""}, {"\r\n\r\n", "\r\n\r\n"}, {"Lone Name\r", "Name:\tAddress\r\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.brovik << "\"");
        user.clear();
        user.alertButton(1);
        IMPORTEMPLOYEES_IMPORTTEXT(exportFile(c.brovik));
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(lastAlertText(), "The file \"brovik.txt\" holds no employees, so none were imported.");
        user.clear();
        user.alertButton(1);
        IMPORTEMPLOYEES_IMPORTTEXT(importFile(c.text));
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(lastAlertText(), "The file \"import.txt\" holds no employees, so none were imported.");
    }
}

// A record of the exchange file with a date off the calendar, a social
// security number of the wrong length or a filing status out of range is
// not imported and stays in the file; the others are imported.
TEST_F(EmployeeExchangeFile, MalformedRecordsStayInTheFile) {
    drop("1\t150107\t5\r"
         "Ann\t\tLee\t222-33-4444\t\t\t\t\t\t\t\t\t\t300280\r"   // 30 February
         "Bo\t\tPark\t333-44-555\r"                                // eight digits
         "Cy\t\tYoung\t444-55-6666\t\t\t\t\t\t\t\t\t\t\t011326\r"  // month 13
         "Di\t\tMoss\t555-66-7777\t\t\t\t\t\t\t\t\t\t\t\t-1\r"     // filing status
         "Ed\t\tOwen\t676-77-8888\t\t\t\t\t\t\t\t\t\t150180\t010105\t2\r");
    user.alertButton(1).waitAlert().alertButton(1);
    IMPORTEMPLOYEES_IMPORTFAFILE();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    for (const char* file : {"Lee, Ann", "Park, Bo", "Young, Cy", "Moss, Di"})
        EXPECT_FALSE(fs::exists(employees() / file)) << file;
    const NewRecord ed = master("Owen, Ed");
    EXPECT_EQ(Packed(ed.birthDate), LongWord(platform::MacSeconds(1980, 1, 15, 1, 1, 1)));
    EXPECT_EQ(Packed(ed.filingStatus), 2);
    EXPECT_NE(lastAlertText().find("Lines 2, 3, 4, 5 of \"DARUEmployeeExport\" could not be imported"),
              std::string::npos)
        << lastAlertText();
    EXPECT_TRUE(dropped());
}

}  // namespace

namespace {

constexpr std::size_t kMostEmployeeFileBytes = 1 << 20;

// Employee files damaged as files are: cut inside their last row, zeroed at
// their own length, longer than an import reads. Nothing of a damaged row is
// taken, and each refusal names the file and the line or the limit.
TEST_F(BrovikImport, DamagedFilesAreToldByFileAndLineAndNothingOfThemIsTaken) {
    const std::string cutRow = "Jane Doe\t1 Main St\tS";  // the end of the file comes inside the row
    const std::string text = "Ann Lee\t1 Elm St\t\tIL\t\t\t10\r" + cutRow;
    const std::string brovik = Record({{1, "Bo Park"}, {14, "1"}, {16, "12.50"}}) + cutRow;
    struct Case {
        const char* name;
        bool brovik;
        std::string bytes;
        const char* told;
    } cases[] = {
        {"a text row alone", false, cutRow,
         "From \"import.txt\": 0 employees were added and 0 updated.  1 line was skipped"},
        {"a text file cut", false, text, "From \"import.txt\": 1 employee was added and 0 updated.  1 line was skipped"},
        {"an export cut", true, brovik, "From \"brovik.txt\": 1 employee was imported.  1 line was skipped"},
        {"a text file zeroed", false, std::string(text.size(), '\0'),
         "From \"import.txt\": 0 employees were added and 0 updated.  1 line was skipped"},
        {"an export zeroed", true, std::string(brovik.size(), '\0'),
         "From \"brovik.txt\": 0 employees were imported.  1 line was skipped: line 1 (it holds a control byte (0) at "
         "character 1, which is no text)"},
        {"a text file too long", false, std::string(kMostEmployeeFileBytes + 1, '\r'),
         "The file \"import.txt\" holds 1,048,577 bytes, more than the 1,048,576 bytes it may hold, so no employees "
         "were imported."},
        {"an export too long", true, std::string(kMostEmployeeFileBytes + 1, '\r'),
         "The file \"brovik.txt\" holds 1,048,577 bytes, more than the 1,048,576 bytes it may hold, so no employees "
         "were imported."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user.clear();
        user.alertButton(1);
        IMPORTEMPLOYEES_IMPORTTEXT(c.brovik ? exportFile(c.bytes) : importFile(c.bytes));
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(lastAlertText().rfind(c.told, 0), 0u) << lastAlertText();
        EXPECT_FALSE(fs::exists(employees() / "Doe, Jane"));
    }
    EXPECT_TRUE(fs::exists(employees() / "Lee, Ann"));
    EXPECT_TRUE(fs::exists(employees() / "Park, Bo"));
    const std::string log = Slurp(employees() / "Payroll Log");
    for (const char* why : {"Employee import of \"import.txt\" skipped line 1 (the file ends inside it, before its line end)",
                            "Employee import of \"import.txt\" skipped line 2 (the file ends inside it",
                            "Employee import of \"brovik.txt\" skipped line 2 (the file ends inside it"})
        EXPECT_NE(log.find(why), std::string::npos) << why << "\n" << log;
}

// The exchange file another program leaves: empty, without records, of a
// damaged version, zeroed, cut inside its last record, longer than an
// import reads. It is never offered as "0 employee records", a damaged one
// is never called a newer version, and it stays where it is.
TEST_F(EmployeeExchangeFile, DamagedFilesAreToldAndKept) {
    const std::string where = "Sorry, but the file \"DARUEmployeeExport\" in the \"Defaults \xC6\x92\" folder ";
    const std::string cut = "1\t150107\t2\rAnn\t\tLee\t222-33-4444\rBo\t\tPa";
    struct Case {
        const char* name;
        std::string bytes;
        std::string told;
    } cases[] = {
        {"empty", "", where + "is empty, so nothing was imported.  It was left where it is."},
        {"no records", "1\t150107\t0\r\r", where + "holds no employee records, so nothing was imported.  It was left where it is."},
        {"a damaged version", "x1\t150107\t1\rMary\t\tSmith\r",
         where + "is damaged: its first line gives the version \"x1\", which is no whole number, so nothing was "
                 "imported.  It was left where it is."},
        {"zeroed", std::string(cut.size(), '\0'),
         where + "is damaged: its first line cannot be read (it holds a control byte (0) at character 1, which is no "
                 "text), so nothing was imported.  It was left where it is."},
        {"cut inside its first line", "1\t1501", where + "is damaged: the file ends inside its first line, so nothing "
                                                        "was imported.  It was left where it is."},
        {"too long", "1\t150107\t1\r" + std::string(kMostEmployeeFileBytes, '\r'),
         "The file \"DARUEmployeeExport\" holds 1,048,587 bytes, more than the 1,048,576 bytes it may hold, so "
         "nothing was imported.  It was left where it is."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drop(c.bytes);
        user.clear();
        user.alertButton(1);
        IMPORTEMPLOYEES_IMPORTFAFILE();
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(lastAlertText(), c.told);
        EXPECT_EQ(Slurp(defaultsFolder() / importemployees::kExchangeFileName), c.bytes);
        EXPECT_FALSE(fs::exists(employees() / "Smith, Mary"));
    }
    // A last record cut short is not imported, is named with its line, and
    // stays in the file still cut short (never completed by a line end).
    drop(cut);
    user.clear();
    user.alertButton(1).waitAlert().alertButton(1);
    IMPORTEMPLOYEES_IMPORTFAFILE();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_TRUE(fs::exists(employees() / "Lee, Ann"));
    EXPECT_FALSE(fs::exists(employees() / "Pa, Bo"));
    EXPECT_EQ(lastAlertText(), "Line 3 of \"DARUEmployeeExport\" could not be imported, so only that line was kept in "
                               "the file in the \"Defaults \xC6\x92\" folder.  Line 3: the file ends inside it, before "
                               "its line end.");
    EXPECT_EQ(Slurp(defaultsFolder() / importemployees::kExchangeFileName), "1\t150107\t2\rBo\t\tPa");
}

}  // namespace
