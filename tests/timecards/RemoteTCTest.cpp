// The time clock's export: the hours of a punch from its two moments, the
// punches added in time order to the punch files of the employees whose
// social security number is the key, nothing added twice, and the closing
// message saying what was added, unmatched and refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "company/DiskUtils.h"
#include "platform/Lists.h"
#include "tests/support/Packed.h"
#include "tests/timecards/TimeCardFixture.h"
#include "timecards/RemoteTC.h"

namespace {

using namespace timecardtest;

// Every field not set here stays zero. The times are given in the machine's own byte order;
// whoever writes the record to a file must first pass it through PayrollToStored, as writeExport
// does.
TCExchangeRec Clock(const char* key, LongWord in, LongWord out) {
    TCExchangeRec r{};
    r.key = PStr<15>(key);
    r.timeIn = in;
    r.timeOut = out;
    return r;
}

// Gives each test two employees, each with a file of their own holding the social security number
// that the clock's keys are matched against. Tests either call remotetc::ImportExport with a list
// of names or go through importSays, which runs the whole command and takes its employees from
// GLOBALVARIABLES_EZEMPLIST.
class RemoteImport : public TimeCardHome {
protected:
    void SetUp() override {
        // The base set-up goes first, since addEmployee needs the employee folder to be there.
        TimeCardHome::SetUp();
        addEmployee("Lopez, Maria", "123-45-6789");
        addEmployee("Ross, Bob", "987-65-4321");
    }
    // Returns void because ASSERT_EQ can stop only a void function. A failed assertion ends this
    // helper, not the test that called it.
    void addEmployee(const char* name, const char* ssn) {
        const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
        ASSERT_EQ(HCreate(kVolumeRefNum, folder, Str255(name), FourCC("DivA"), kEmployeeFileType), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(kVolumeRefNum, folder, Str255(name), fsRdWrPerm, &ref), noErr);
        NewRecord rec{};
        rec.name = decltype(rec.name)(name);
        rec.ssn = PStr<12>(ssn);
        LongInt count = sizeof rec;
        EXPECT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("NewRecord")), noErr);
        FSClose(ref);
    }
    // The records are taken by value because PayrollToStored converts them in place, and the
    // caller's copies must stay in machine order. The tail is appended as raw bytes after the
    // conversion, so a test can end the file with a piece of a record.
    FSSpec writeExport(std::vector<TCExchangeRec> recs, const std::string& tail = "") {
        PayrollToStored(recs.data(), LongInt(sizeof(TCExchangeRec)), LongInt(recs.size()), Str255("TCExchangeRec"));
        writeFile("clock.tcx", std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * 24) + tail);
        FSSpec spec{};
        FSMakeFSSpec(kVolumeRefNum, platform::DirIDOfPath(home()), Str255("clock.tcx"), &spec);
        return spec;
    }
    // Finds a punch file by way of its FSSpec, for names such as Zoë's whose accented letters make
    // a path typed by hand unreliable.
    FSSpec punchSpec(const Str255& name) {
        FSSpec spec{};
        FSMakeFSSpec(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[1], timecard::PunchFileName(name), &spec);
        return spec;
    }
    // Any read error fails the test here, so callers that may have no punch file check with
    // exists() first.
    std::vector<P7TCRec> punches(const char* name) {
        std::vector<P7TCRec> out;
        EXPECT_EQ(timecard::ReadPunches(Str255(name), out), noErr);
        return out;
    }
    // The export "clock.tcx" chosen and imported; what the closing alert says.
    std::string importSays() {
        // The answers are queued before the call because RemoteTimeCard runs its file dialog and
        // closing alert to the end before it returns: choose the file, wait for the alert, press
        // its first button.
        user.answerOpen(home() + "/clock.tcx").waitAlert().alertButton(1);
        RemoteTimeCard();
        // ASSERT cannot be used in a function that returns a string, so a missing alert is
        // recorded as a failure and the empty text lets the caller go on without a null pointer.
        if (user.lastAlert() == nullptr) {
            ADD_FAILURE() << "no alert";
            return "";
        }
        std::string said;
        for (const std::string& t : user.lastAlert()->texts) said += t;
        return said;
    }
};

// PunchOf fills in a punch and returns true, or returns false for a record that is no shift.
// Worked example: 8:10 to 17:00 is 8 hours 50 minutes, so 8 hours and 83 hundredths, and the 10
// minutes of the time in become an inPart of 17 (10/60, rounded). Exactly 24 hours is still
// accepted.
TEST(RemoteTimeCardHours, HoursFromTheTwoMoments) {
    struct Case {
        LongWord in, out;
        bool good;
        SmallInt hours, hundredths, inPart, outPart;
    };
    const Case cases[] = {
        {At(2026, 12, 7, 20), At(2026, 12, 8, 10), true, 14, 0, 0, 0},
        {At(2026, 12, 7, 8, 10), At(2026, 12, 7, 17), true, 8, 83, 17, 0},
        {At(2026, 12, 7, 22), At(2026, 12, 8, 6), true, 8, 0, 0, 0},
        {At(2026, 12, 7, 9), At(2026, 12, 7, 9, 20), true, 0, 33, 0, 33},
        {At(2026, 12, 7, 9), 0, false, 0, 0, 0, 0},
        {At(2026, 12, 7, 9), At(2026, 12, 7, 8), false, 0, 0, 0, 0},
        {0, At(2026, 12, 7, 8), false, 0, 0, 0, 0},                   // a time in of 0
        {At(2026, 11, 7, 8), At(2026, 12, 7, 8), false, 0, 0, 0, 0},  // 720 hours
        {At(2026, 12, 7, 8), At(2026, 12, 8, 8), true, 24, 0, 0, 0},  // a whole day, no more
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in << " " << c.out);
        P7TCRec p{};
        ASSERT_EQ(remotetc::PunchOf(Clock("1", c.in, c.out), p), c.good);
        // The punch is not looked at after a refusal; its contents are no part of what is tested.
        if (!c.good) continue;
        EXPECT_EQ(p.hours, c.hours);
        EXPECT_EQ(p.hundredths, c.hundredths);
        EXPECT_EQ(p.inPart, c.inPart);
        EXPECT_EQ(p.outPart, c.outPart);
        // The clock's record has a key and two times but no pay code or job, so each accepted
        // punch gets these fixed values.
        EXPECT_EQ(p.code, kPunchRegular);
        EXPECT_EQ(p.job, kPunchJobFromWindow);
    }
}

// Covers the merge into an existing file, the exact match of the key, hyphens included, and a name
// that occurs twice in the list. Three punches are added: two for Maria and one for Bob.
TEST_F(RemoteImport, PunchesGoInTimeOrderOnceEach) {
    // An existing punch from 4:00 to 7:00 on Tuesday: the imported one at 8:00 goes after it (one that
    // overlapped it would be refused).
    writePunches({Punch(At(2026, 12, 8, 4), 3, 0, 3)});
    const FSSpec file = writeExport(
        {Clock("123-45-6789", At(2026, 12, 8, 8), At(2026, 12, 8, 12)),
         Clock("123-45-6789", At(2026, 12, 7, 8), At(2026, 12, 7, 16)),
         Clock("987-65-4321", At(2026, 12, 7, 20), At(2026, 12, 8, 10)),
         Clock("123456789", At(2026, 12, 9, 8), At(2026, 12, 9, 16)),  // the digits without hyphens: no one
         Clock("123-45-6789", At(2026, 12, 10, 9), At(2026, 12, 10, 8))},  // out before in: refused
        "short");
    // Maria Lopez is listed twice: she gets each punch once.
    const std::vector<Str255> listed{Str255("Lopez, Maria"), Str255("Ross, Bob"), Str255("Lopez, Maria")};
    remotetc::Result r = remotetc::ImportExport(file, listed);
    // The five stray bytes after the last record are not counted: the one failure is the punch
    // that ends before it begins.
    EXPECT_EQ(r.added, 3);
    EXPECT_EQ(r.unmatched, 1);
    EXPECT_EQ(r.failed, 1);
    const auto maria = punches("Lopez, Maria");
    ASSERT_EQ(maria.size(), 3u);
    // Monday's punch came second in the export but goes to the front, and Tuesday's 8:00 punch
    // lands behind the 4:00 one already there, so the file is in order of time in whatever the
    // order of the export.
    EXPECT_EQ(Packed(maria[0].timeIn), At(2026, 12, 7, 8));
    EXPECT_EQ(Packed(maria[1].code), 3);  // the punch that was there
    EXPECT_EQ(Packed(maria[2].timeIn), At(2026, 12, 8, 8));
    EXPECT_EQ(Packed(maria[2].hours), 4);
    const auto bob = punches("Ross, Bob");
    ASSERT_EQ(bob.size(), 1u);
    EXPECT_EQ(Packed(bob[0].hours), 14);

    // The same export again adds nothing.
    const std::string before = punchBytes();
    // The three punches added before now count as already there, not as failed, and Maria's file
    // must stay the same byte for byte.
    r = remotetc::ImportExport(file, listed);
    EXPECT_EQ(r.added, 0);
    EXPECT_EQ(r.already, 3);
    EXPECT_EQ(punchBytes(), before);
}

// Records that are no shift of the pay year are refused, each counted and
// named: a 720-hour record, a time in of 0, dates of 1904 or 2040, and a
// shift overlapping one already in the punch file or imported with it.
TEST_F(RemoteImport, PunchesThatAreNoShiftOfThePayYearAreRefused) {
    // Today's date puts the pay year at 2026. Shifts a little outside it are still taken: January
    // 5, 2027 is within a week of its end and is added, while December 20, 2025 is twelve days
    // before its start and is refused.
    GLOBALVARIABLES_TODAYSDATE2 = At(2026, 12, 11, 1, 1, 1);
    writePunches({Punch(At(2026, 12, 8, 8), 3, 0, 3)});
    const FSSpec file = writeExport({
        Clock("123-45-6789", At(2026, 11, 7, 8), At(2026, 12, 7, 8)),        // 720 hours
        Clock("123-45-6789", 0, At(2026, 12, 7, 8)),                          // time in 0
        Clock("123-45-6789", At(1904, 1, 2, 8), At(1904, 1, 2, 16)),          // 1904
        Clock("123-45-6789", At(2040, 1, 2, 8), At(2040, 1, 2, 16)),          // 2040
        Clock("123-45-6789", At(2026, 12, 9, 8), At(2026, 12, 9, 16)),        // good
        Clock("123-45-6789", At(2026, 12, 9, 12), At(2026, 12, 9, 20)),       // overlaps the one before
        Clock("123-45-6789", At(2027, 1, 5, 8), At(2027, 1, 5, 16)),          // within the week after the year
        Clock("123-45-6789", At(2025, 12, 20, 8), At(2025, 12, 20, 16)),      // more than a week before
    });
    const remotetc::Result r = remotetc::ImportExport(file, {Str255("Lopez, Maria")});
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(r.failed, 6);
    // The size is asserted, not just expected, because the lines below index the list up to 5.
    ASSERT_EQ(r.refused.size(), 6u);
    EXPECT_NE(r.refused[0].find("record 1 (123-45-6789) is longer than 24 hours"), std::string::npos) << r.refused[0];
    EXPECT_NE(r.refused[1].find("record 2 (123-45-6789) has no time in"), std::string::npos) << r.refused[1];
    EXPECT_NE(r.refused[2].find("record 3 (123-45-6789) lies outside the pay year"), std::string::npos);
    EXPECT_NE(r.refused[3].find("record 4 (123-45-6789) lies outside the pay year"), std::string::npos);
    EXPECT_NE(r.refused[4].find("record 8 (123-45-6789) lies outside the pay year"), std::string::npos);
    // The overlap is record 6 yet stands last, after record 8, so the refusals are not in strict
    // record order. Code that pairs a refusal with its record must go by the number in the text,
    // not by position.
    EXPECT_NE(r.refused[5].find("overlaps another shift"), std::string::npos) << r.refused[5];
    const auto maria = punches("Lopez, Maria");
    ASSERT_EQ(maria.size(), 3u);
    // Of the two overlapping shifts on December 9 the earlier record, 8:00 to 16:00, is kept and
    // the one starting at 12:00 is dropped. The punch from December 8 that was already in the file
    // stays first.
    EXPECT_EQ(Packed(maria[1].timeIn), At(2026, 12, 9, 8));
    EXPECT_EQ(Packed(maria[2].timeIn), At(2027, 1, 5, 8));
    // The date is a global, so it is put back for whatever test runs next.
    GLOBALVARIABLES_TODAYSDATE2 = 0;
}

// Malformed exports through the import the person runs: each record that is
// not added is named by its number in the Payroll Log and nothing of it is
// written; the good records are added; an empty file is told.
TEST_F(RemoteImport, MalformedExportsAreRefusedRecordByRecord) {
    GLOBALVARIABLES_TODAYSDATE2 = At(2026, 12, 11, 1, 1, 1);
    addEmployee("Ångström, Zoë", "555-66-7777");
    // The import started from the command takes its employees from this list, three rows of one
    // column with a name in each. The lengths passed to LSetCell must be those of the names, as
    // the cells hold bare bytes without a terminator.
    GLOBALVARIABLES_EZEMPLIST = LNewSimple(3, 1);
    LSetCell("Ross, Bob", 9, Cell{0, 0}, GLOBALVARIABLES_EZEMPLIST);
    LSetCell("Lopez, Maria", 12, Cell{1, 0}, GLOBALVARIABLES_EZEMPLIST);
    // This name has 13 characters but takes 16 bytes in UTF-8, so both the text and its length are
    // taken from the Str255 and not from the literal.
    const Str255 zoe("Ångström, Zoë");
    LSetCell(zoe.text, SmallInt(zoe.size()), Cell{2, 0}, GLOBALVARIABLES_EZEMPLIST);
    // Same conversion as in writeExport, but giving the bytes, so that a case can put text or a
    // broken piece after good records.
    auto image = [](std::vector<TCExchangeRec> recs) {
        PayrollToStored(recs.data(), LongInt(sizeof(TCExchangeRec)), LongInt(recs.size()), Str255("TCExchangeRec"));
        return std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * sizeof(TCExchangeRec));
    };
    const LongWord mon = At(2026, 12, 7, 8);
    const TCExchangeRec good = Clock("987-65-4321", mon, mon + 8 * 3600);
    // 230 pieces of 24 bytes, the size of a record. The first byte, 200, stands where the key's
    // length is, far more than the 15 characters a key can have. The letters repeat every 26
    // pieces, yet these must be reported as no punch, not as repeats.
    std::string garbage;
    for (int k = 0; k < 230; ++k) garbage += std::string(1, char(200)) + std::string(23, char('a' + k % 26));
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> said;    // in the message
        std::vector<std::string> logged;  // in the Payroll Log
        // How many punches Bob and Zoë must have in their files afterwards.
        std::size_t bobPunches, zoePunches;
    };
    // The text file is 43 + 42 = 85 bytes, which is three records of 24 and a piece of 13, hence 3
    // refused and a piece reported separately. The record from 0xFFFFFFF0 to 0xFFFFFFFF is just 15
    // seconds long, so it passes the check of length and is refused for its date. Rows repeated
    // within one export count as not added, unlike punches already in the file from an earlier
    // import.
    const Case cases[] = {
        {"empty", "", {"holds no punches: it is empty or is no time-clock export"}, {}, 0, 0},
        {"shorter than a record", "123-45-6789", {"holds no punches"}, {}, 0, 0},
        {"a text file with CR LF", "987-65-4321\t12/07/26 08:00\t12/07/26 16:00\r\n" + std::string(40, 'x') + "\r\n",
         {"0 punches were added", "and 3 could not be added", "piece of a record"},
         {"record 1 is no punch of a time-clock export", "record 3 is no punch", "bytes of \"clock.tcx\" are no whole"},
         0, 0},
        {"a good record and a piece", image({good}) + "xy",
         {"imported!", "1 punch was added", "piece of a record"}, {"the last 2 bytes"}, 1, 0},
        {"negative and huge hours, off the calendar",
         image({Clock("987-65-4321", mon, mon - 3600), Clock("987-65-4321", mon, mon + 25 * 3600),
                Clock("987-65-4321", At(2040, 2, 1, 8), At(2040, 2, 1, 9)),
                Clock("987-65-4321", 0xFFFFFFF0u, 0xFFFFFFFFu), good}),
         {"1 punch was added", "4 could not be added"},
         {"record 1 (987-65-4321) ends before it begins", "record 2 (987-65-4321) is longer than 24 hours",
          "record 3 (987-65-4321) lies outside the pay year", "record 4 (987-65-4321) lies outside the pay year"},
         1, 0},
        {"unknown employees", image({Clock("000-00-0000", mon, mon + 3600), good}),
         {"1 punch was added", "1 matched no employee"}, {"record 1 (000-00-0000) matches no employee of the list"},
         1, 0},
        {"duplicate rows", image({good, Clock("555-66-7777", mon, mon + 3600), good, good}),
         {"2 punches were added", "2 could not be added"},
         {"record 3 (987-65-4321) repeats record 1", "record 4 (987-65-4321) repeats record 1"}, 1, 1},
        {"many records that are no punches", garbage,
         {"230 could not be added"}, {"record 200 is no punch", "30 more records were not added"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bob's punches and the log of the case before must go, or the same good record would be
        // found already there and old log lines would satisfy or upset the checks below.
        for (const char* f : {"Employees/Ross, Bob.Logs", "Employees/Payroll Log"}) std::filesystem::remove(home() + "/" + f);
        std::filesystem::remove(platform::PathOfSpec(punchSpec(zoe)));
        writeFile("clock.tcx", c.bytes);
        user.clear();
        const std::string said = importSays();
        EXPECT_TRUE(user.finished());
        for (const std::string& s : c.said) EXPECT_NE(said.find(s), std::string::npos) << said;
        // The log is stored in Mac Roman with carriage returns as line ends, so it is converted
        // before being compared with the texts here. No log file counts as an empty log.
        const std::string log = exists("Employees/Payroll Log") ? MacRomanToUtf8(readFile("Employees/Payroll Log")) : "";
        for (const std::string& s : c.logged) EXPECT_NE(log.find(s), std::string::npos) << s << "\n" << log;
        // A case without expected log lines demands an empty log; it does not mean that the log
        // goes unchecked.
        if (c.logged.empty()) {
            EXPECT_EQ(log, "");
        }
        // The log is bounded however bad the export: at most 200 records are named, one line tells
        // how many more there were, and one further line is allowed. With 230 bad records that
        // leaves "30 more".
        EXPECT_LE(std::count(log.begin(), log.end(), '\r'), 1 + 201);
        std::vector<P7TCRec> bob, zoePunches;
        if (exists("Employees/Ross, Bob.Logs")) bob = punches("Ross, Bob");
        // The result is ignored because in most cases Zoë has no punch file; the count below is
        // what matters.
        timecard::ReadPunches(zoe, zoePunches);
        EXPECT_EQ(bob.size(), c.bobPunches);
        EXPECT_EQ(zoePunches.size(), c.zoePunches);
        // The size check above does not stop the test on failure, so an empty list must not be
        // indexed.
        if (!bob.empty()) {
            EXPECT_EQ(Packed(bob[0].hours), 8);
        }
    }
    LDispose(GLOBALVARIABLES_EZEMPLIST);
    GLOBALVARIABLES_EZEMPLIST = nullptr;
    GLOBALVARIABLES_TODAYSDATE2 = 0;
}

// An export longer than its bound is refused unread, named with its length
// and the bound, and nothing of it is added; one at its bound is read through.
TEST_F(RemoteImport, AnExportLongerThanItsBoundIsRefusedUnreadByName) {
    GLOBALVARIABLES_TODAYSDATE2 = At(2026, 12, 11, 1, 1, 1);
    GLOBALVARIABLES_EZEMPLIST = LNewSimple(1, 1);
    LSetCell("Ross, Bob", 9, Cell{0, 0}, GLOBALVARIABLES_EZEMPLIST);
    const LongWord mon = At(2026, 12, 7, 8);
    // The bound is 8,388,608 bytes, which is no multiple of 24: the case at the bound holds one
    // good record, 349,524 records of zeros and a piece of 8 bytes. The expected messages spell
    // the bound out, so they must change along with kMostExportBytes.
    const uint64_t bound = uint64_t(remotetc::kMostExportBytes);
    const struct {
        const char* what;
        uint64_t length;  // a good record, then zeros
        std::string said;
        std::size_t bobPunches;
    } cases[] = {
        {"at its bound", bound, "1 punch was added", 1},
        {"one byte past it", bound + 1,
         "The time-clock export \"clock.tcx\" holds 8,388,609 bytes, more than the 8,388,608 bytes it may hold, so "
         "nothing was imported.",
         0},
        {"100 MB of junk after a good record", 24 + (uint64_t(100) << 20),
         "holds 104,857,624 bytes, more than the 8,388,608 bytes it may hold", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* f : {"Employees/Ross, Bob.Logs", "Employees/Payroll Log"}) std::filesystem::remove(home() + "/" + f);
        writeExport({Clock("987-65-4321", mon, mon + 8 * 3600)});
        // Growing the file fills it with zeros after the good record. This has to follow
        // writeExport, which would set the length back to 24 bytes.
        std::filesystem::resize_file(home() + "/clock.tcx", c.length);
        user.clear();
        const std::string said = importSays();
        EXPECT_TRUE(user.finished());
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        // A refused export must not add even the good record at its start, so Bob then has no
        // punch file, and punches() is not called as it would fail on a read error.
        EXPECT_EQ(exists("Employees/Ross, Bob.Logs") ? punches("Ross, Bob").size() : 0u, c.bobPunches);
    }
    LDispose(GLOBALVARIABLES_EZEMPLIST);
    GLOBALVARIABLES_EZEMPLIST = nullptr;
    GLOBALVARIABLES_TODAYSDATE2 = 0;
}

// Checks the closing message as a whole sentence, with singular and plural: "1 punch was" but "0
// punches were".
TEST_F(RemoteImport, TheMessageSaysWhatHappened) {
    GLOBALVARIABLES_EZEMPLIST = LNewSimple(1, 1);
    LSetCell("Ross, Bob", 9, Cell{0, 0}, GLOBALVARIABLES_EZEMPLIST);
    struct Case {
        std::vector<TCExchangeRec> recs;
        bool imported;
        const char* counts;
    };
    const Case cases[] = {
        {{Clock("000-00-0000", At(2026, 12, 7, 8), At(2026, 12, 7, 16))}, false,
         "0 punches were added, 1 matched no employee of the list and 0 could not be added."},
        {{Clock("987-65-4321", At(2026, 12, 7, 8), At(2026, 12, 7, 16))}, true,
         "1 punch was added, 0 matched no employee of the list and 0 could not be added."},
    };
    for (const Case& c : cases) {
        writeExport(c.recs);
        const std::string text = importSays();
        // Compared with the flag so that it works both ways: "imported!" must appear when a punch
        // was added and must be absent when none was.
        EXPECT_EQ(text.find("imported!") != std::string::npos, c.imported) << text;
        EXPECT_NE(text.find(c.counts), std::string::npos) << text;
        user.clear();
    }
    // The global is cleared after the disposal so that no later code finds a list that is gone.
    LDispose(GLOBALVARIABLES_EZEMPLIST);
    GLOBALVARIABLES_EZEMPLIST = nullptr;
}

}  // namespace
