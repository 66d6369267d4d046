// The one reader of line-based outside files: lines and their ends, records
// split by a line end inside quotes, control bytes in names, text that is no
// UTF-8, damage counted and named; the census of the readers that read
// through it, each handed the same damaged files through its own door; and
// the census of every reader of a file handed in, found in the sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "platform/Files.h"
#include "app/CompanyDamage.h"
#include "app/TEditor.h"
#include "company/DiskUtils.h"
#include "layout/TemplateFiles.h"
#include "links/QuickBooksLink.h"
#include "payrun/ProcessPayrollHours.h"
#include "payrun/QueueUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/AppleDouble.h"
#include "platform/FileCounts.h"
#include "platform/Lists.h"
#include "platform/ScriptedUser.h"
#include "platform/StopSignals.h"
#include "storage/PayrollVariables.h"
#include "taxtables/BracketTables.h"
#include "taxtables/TaxMaster.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/Packed.h"
#include "timecards/ImportEmployees.h"
#include "timecards/RemoteTC.h"
#include "timecards/TimeCard.h"
#include "ui/GroupedCount.h"
#include "ui/OutsideText.h"
#include "yearend/FormData.h"
#include "yearend/Import1099.h"

namespace {

namespace fs = std::filesystem;
using outsidetext::Damage;
using outsidetext::Ending;
using outsidetext::Line;

// The most the layer holds at once: the piece read and the line put together.
constexpr uint64_t kHeldBound = outsidetext::kPieceBytes + outsidetext::kMostLineBytes;

const outsidetext::Reader kNames{"test names", 1 << 20, true, true};
const outsidetext::Reader kPlain{"test plain", 1 << 20, false, false};

struct Read {
    std::vector<std::string> lines;  // "number:text", "!" after a line cut short
    std::vector<std::string> damage;
    std::string named;
    outsidetext::Result result;
};

Read ReadAll(const std::string& bytes, const outsidetext::Reader& reader = kNames) {
    Read r;
    Damage damage;
    damage.onAdd = [&r](long first, long last, const std::string& why) {
        r.damage.push_back(outsidetext::LinesText(first, last) + ": " + why);
    };
    r.result = outsidetext::ReadBytes(bytes, reader, "The file \"t.txt\"", damage, [&r](const Line& line) {
        r.lines.push_back(std::to_string(line.number) + ":" + std::string(line.text) + (line.ended ? "" : "!"));
        return true;
    });
    r.named = damage.Named();
    EXPECT_EQ(damage.count(), r.damage.size());
    return r;
}

using Lines = std::vector<std::string>;

TEST(OutsideText, LinesAreCutAndCheckedOneAtATime) {
    const std::string longLine(std::size_t(outsidetext::kMostLineBytes) + 1, 'a');
    // A CR LF that a piece's end splits is one line end.
    const std::string acrossPieces = std::string(outsidetext::kPieceBytes - 1, 'b') + "\r\nc\r";
    struct Case {
        const char* name;
        const outsidetext::Reader* reader;
        std::string bytes;
        Lines lines;
        Lines damage;
    } cases[] = {
        {"CR, LF, CR LF and a last line cut", &kNames, "a\rb\nc\r\nd", {"1:a", "2:b", "3:c", "4:d!"}, {}},
        {"a record a line end inside quotes splits", &kNames, "Ann\r\"Jane\rDoe\"\tx\rBo\r", {"1:Ann", "4:Bo"},
         {"lines 2 to 3: a line end inside quotes splits its record"}},
        {"quotes closed on their line", &kNames, "Jane \"JJ\" Doe\r\"a\"\r", {"1:Jane \"JJ\" Doe", "2:\"a\""}, {}},
        {"quotes the file never closes", &kNames, "Ann\rN\"Two\rLines\r",
         {"1:Ann"},
         {"lines 2 to 3: a line end inside quotes splits its record, and the file ends before the quotes close"}},
        {"quotes in a reader whose lines hold no records in quotes", &kPlain, "5\" ruler\rBo\r",
         {"1:5\" ruler", "2:Bo"}, {}},
        {"NUL and control bytes in a name", &kNames, std::string("Ann\0Lee\rBo\x01\rCy\tDi\x7f\rEd\r", 22),
         {"4:Ed"},
         {"line 1: it holds a control byte (0) at character 4, which is no text",
          "line 2: it holds a control byte (1) at character 3, which is no text",
          "line 3: it holds a control byte (127) at character 6, which is no text"}},
        {"control bytes where no names are read", &kPlain, std::string("a\0b\r", 4), {std::string("1:a\0b", 5)}, {}},
        {"UTF-8, with and without its mark", &kNames, "\xEF\xBB\xBFRen\xC3\xA9\rJos\xC3\xA9\r",
         {"1:Ren\x8E", "2:Jos\x8E"}, {}},
        {"MacRoman text", &kNames, "Ren\x8E\r", {"1:Ren\x8E"}, {}},
        {"bytes no UTF-8 text holds", &kNames, "Ren\xFF\xFE\r\xC0\xAF..\xC0\xAFx\rAnn\r\xED\xA0\x80\r",
         {"3:Ann"},
         {"line 1: it holds bytes that are no UTF-8 text", "line 2: it holds bytes that are no UTF-8 text",
          "line 4: it holds bytes that are no UTF-8 text"}},
        {"MacRoman in a UTF-8 file", &kNames, "Jos\xC3\xA9\rRen\x8E\r", {"1:Jos\x8E"},
         {"line 2: it holds bytes that are no UTF-8 text"}},
        {"a line longer than a line may hold", &kNames, longLine + "\rBo\r", {"2:Bo"},
         {"line 1: it holds 65,537 bytes, more than the 65,536 a line may hold"}},
        {"a CR LF across two pieces", &kPlain, acrossPieces,
         {"1:" + std::string(outsidetext::kPieceBytes - 1, 'b'), "2:c"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read r = ReadAll(c.bytes, *c.reader);
        EXPECT_EQ(r.result.ending, Ending::Read);
        EXPECT_EQ(r.lines, c.lines);
        EXPECT_EQ(r.damage, c.damage);
    }
}

// A file longer than the reader's bound is refused unread, naming it and the bound.
TEST(OutsideText, AFileBeyondItsBoundIsRefusedUnread) {
    const outsidetext::Reader small{"test small", 10, false, false};
    bool handed = false;
    Damage damage;
    const auto each = [&handed](const Line&) { return handed = true; };
    EXPECT_EQ(outsidetext::ReadBytes("123456789\r", small, "The file \"t.txt\"", damage, each).ending, Ending::Read);
    EXPECT_TRUE(handed);
    handed = false;
    const outsidetext::Result r = outsidetext::ReadBytes("1234567890\r", small, "The file \"t.txt\"", damage, each);
    EXPECT_EQ(r.ending, Ending::TooLong);
    EXPECT_EQ(r.message, "The file \"t.txt\" holds 11 bytes, more than the 10 bytes it may hold");
    EXPECT_FALSE(handed);
}

// Damage repeated on every line is counted; the first lines are named and
// the others counted, within what a message holds.
TEST(OutsideText, RepeatedDamageIsCountedAndTheFirstLinesNamed) {
    std::string bytes;
    for (int k = 0; k < 50000; ++k) bytes += std::string("x\0\r", 3);
    const Read r = ReadAll(bytes);
    EXPECT_TRUE(r.lines.empty());
    EXPECT_EQ(r.damage.size(), 50000u);
    const std::string named = r.named;
    EXPECT_EQ(named.rfind("line 1 (it holds a control byte (0) at character 2, which is no text); line 2 (", 0), 0u)
        << named;
    EXPECT_NE(named.find(" and 4999"), std::string::npos) << named;
    EXPECT_EQ(named.substr(named.size() - 5), " more") << named;
    EXPECT_LE(named.size(), 200u);
}

// A stop asked for while a file is read ends the reading between two lines:
// the lines before were handed on, none after.
TEST(OutsideText, AStopEndsTheReadingBetweenTwoLines) {
    std::string bytes;
    for (int k = 1; k <= 10; ++k) bytes += "line " + std::to_string(k) + "\r";
    const platform::StopSignalsCaught caught;
    outsidetext::SetLineHookForTesting([](long line) {
        if (line == 4) std::raise(SIGTERM);
    });
    const Read r = ReadAll(bytes);
    outsidetext::SetLineHookForTesting(nullptr);
    EXPECT_TRUE(platform::StopRequested());
    platform::ClearStopRequestForTesting();
    EXPECT_EQ(r.result.ending, Ending::Stopped);
    EXPECT_EQ(r.lines, (Lines{"1:line 1", "2:line 2", "3:line 3"}));
    EXPECT_EQ(r.result.message, "The file \"t.txt\" was read only up to line 3: the program was asked to stop");
}

// ---- The census: every reader of outside files, through its own door ---------------------

class OutsideReaders : public payruntest::SampleCompanyFolders {
protected:
    fs::path employees() const { return platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[1]); }
    fs::path defaultsFolder() const { return platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[0]); }
    std::set<std::string> employeeFiles() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(employees())) names.insert(e.path().filename().string());
        return names;
    }
    std::string payrollLog() const {
        std::ifstream in(employees() / "Payroll Log", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

// A file written in pieces (100 MB of junk is never a string of the test's own).
void WriteWithJunk(const fs::path& path, const std::string& head, std::size_t junkBytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << head;
    const std::string piece(1 << 20, 'j');
    for (std::size_t left = junkBytes; left > 0;) {
        const std::size_t n = std::min(left, piece.size());
        out.write(piece.data(), std::streamsize(n));
        left -= n;
    }
}

// How a reader is reached the way a person (or the other program) reaches it,
// and what it takes from a good record and the damaged ones.
struct Door {
    const outsidetext::Reader* reader;
    const char* fileName;                   // as the messages name it
    std::string head;                       // what comes before the record: a first line, or nothing
    std::function<fs::path()> where;
    std::function<void(const fs::path&)> open;  // hands the file to the reader
    int passes;                             // the times the door reads its file through
    std::string good;                       // a good record
    std::string split, control, badUtf8;    // damaged records after it
    std::string controlWhy;                 // why the record with NUL and control bytes is refused
    std::function<std::string(int64_t)> tooLong;  // what a file of that many bytes is told
    std::function<bool()> taken;            // the good record was taken
    std::function<std::vector<std::string>()> halfTaken;  // what a damaged record made
    std::function<void()> undo;             // forgets the good record
    std::function<std::string()> log;       // the log its refusals are written to
};

TEST_F(OutsideReaders, EveryReaderRefusesDamagedFilesWholeAndNamesThem) {
    std::set<std::string> before;  // the employee files before a case
    const auto madeEmployees = [this, &before] {
        std::vector<std::string> made;
        for (const std::string& name : employeeFiles())
            if (!before.count(name) && name.find("Good, Ann") == std::string::npos &&
                name.find("Payroll Log") == std::string::npos)
                made.push_back(name);
        return made;
    };
    const auto forgetAnn = [this] {
        for (const std::string& name : employeeFiles())
            if (name.find("Good, Ann") != std::string::npos) fs::remove(employees() / name);
    };
    const auto tooLongOfImports = [](const char* file) {
        return [file](int64_t bytes) {
            return std::string("The file \"") + file + "\" holds " + utilities::GroupedCount(bytes) +
                   " bytes, more than the 1,048,576 bytes it may hold";
        };
    };
    PAYROLLVARIABLES_INITCONSOLELOGFILE();
    ASSERT_FALSE(PAYROLLVARIABLES_LOGFILESPEC.name.empty());
    // The hours file: a queued check of Ann Good's takes her hours; the damaged records name queued employees too.
    QueueRec regular{};
    regular.kind = kItemGeneral;
    regular.item = 1;
    regular.hours = 1000;
    const std::vector<QueueRec> rows = {regular};
    std::vector<std::pair<std::string, SmallInt>> queued;
    const auto queuedHours = [](SmallInt id) {
        queueutils::QueuedCheck check;
        EXPECT_EQ(queueutils::ReadQueueEntry(GLOBALVARIABLES_ALTVREFS[1], id, check), noErr);
        return check.rows.empty() ? LongInt(-1) : LongInt(Packed(check.rows[0].hours));
    };
    for (const char* name : {"Ann Good", "Jane", "Bo Lee", "Ren X"}) {
        QueueIndexRec entry{};
        entry.employee = PStr<32>(name);
        SmallInt id = 0;
        ASSERT_EQ(queueutils::AppendQueueEntry(GLOBALVARIABLES_ALTVREFS[1], entry, rows, nullptr, id), noErr);
        queued.emplace_back(name, id);
    }

    // The chart door's list and the accounts it saved.
    ListHandle chartList = LNewSimple(0, 1);
    const auto savedChart = [] {
        std::vector<std::string> accounts;
        links::ReadChartList(accounts);
        return accounts;
    };
    const std::vector<Door> doors = {
        {&outsidetext::kEmployeeImport, "import.txt", "Name:\tAddress\r",
         [this] { return fs::path(home()) / "import.txt"; },
         [this](const fs::path& path) {
             FSSpec spec{};
             FSMakeFSSpec(kVolumeRefNum, platform::DirIDOfPath(path.parent_path().string()),
                          Str255(path.filename().string()), &spec);
             user.alertButton(1);
             IMPORTEMPLOYEES_IMPORTTEXT(spec);
         },
         1, "Ann Good\t1 Elm St\r", "\"Jane\rDoe\"\t2 Oak St\r", std::string("Bo\0 Lee\x01\r", 9),
         "Ren\xFF\xFE X\r\xC0\xAFx Y\r", "it holds a control byte (0) at character 3, which is no text",
         tooLongOfImports("import.txt"), [this] { return fs::exists(employees() / "Good, Ann"); }, madeEmployees,
         forgetAnn, [this] { return payrollLog(); }},
        {&outsidetext::kEmployeeExchange, importemployees::kExchangeFileName, "1\t150107\t1\r",
         [this] { return defaultsFolder() / importemployees::kExchangeFileName; },
         [this](const fs::path&) {
             user.alertButton(1).alertButton(1);
             IMPORTEMPLOYEES_IMPORTFAFILE();
         },
         2,  // a look at its version and records, then the import
         "Ann\t\tGood\t\r", "\"Jane\r\tx\"\tDoe\t\r", std::string("Bo\0\t\tLee\x01\t\r", 11),
         "Ren\xFF\xFE\t\tX\t\r\xC0\xAFx\t\tY\t\r", "it holds a control byte (0) at character 3, which is no text",
         tooLongOfImports(importemployees::kExchangeFileName), [this] { return fs::exists(employees() / "Good, Ann"); },
         madeEmployees, forgetAnn, [this] { return payrollLog(); }},
        {&outsidetext::kHoursFile, "hours.txt", "",
         [this] { return defaultsFolder() / "hours.txt"; },
         [this](const fs::path& path) {
             FSMakeFSSpec(kVolumeRefNum, platform::DirIDOfPath(path.parent_path().string()),
                          Str255(path.filename().string()), &processpayroll::gImportHoursSpec);
             IMPORTEMPLOYEES_IMPORTHOURSFROM = Str255(path.filename().string());
             user.alertButton(1);
             PROCESSPAYROLL_V17READIMPORTFILE();
         },
         1, "Ann Good\t40\r", "\"Jane\rDoe\"\t2\r", std::string("Bo\0 Lee\t3\r", 10), "Ren X\xFF\xFE\t4\r",
         "its employee name holds a character that is no text (code 0)",
         [](int64_t bytes) {
             return "The hours file \"hours.txt\" holds " + std::to_string(bytes) +
                    " bytes, more than the 16777216 an hours file may hold";
         },
         [&] { return queuedHours(queued[0].second) == 40000; },
         [&] {
             std::vector<std::string> made;
             for (std::size_t k = 1; k < queued.size(); ++k)
                 if (queuedHours(queued[k].second) != 1000) made.push_back(queued[k].first);
             return made;
         },
         [&] {
             queueutils::UpdateQueuedRows(
                 GLOBALVARIABLES_ALTVREFS[1], [](const QueueIndexRec&) { return true; },
                 [](QueueRec& row) {
                     row.hours = 1000;
                     return true;
                 });
         },
         [] {  // the diagnostic log
             const FSSpec& spec = PAYROLLVARIABLES_LOGFILESPEC;
             std::ifstream in(fs::path(platform::PathOfDirID(spec.parID)) / spec.name.utf8(), std::ios::binary);
             std::stringstream ss;
             ss << in.rdbuf();
             return ss.str();
         }},
        // A chart of accounts chosen for the links (an IIF chart): its accounts become "Link Chart List".
        {&outsidetext::kChartFile, "chart.txt", "!HDR\tPROD\rHDR\tAccounting\r!ACCNT\tNAME\tACCNTTYPE\r",
         [this] { return fs::path(home()) / "chart.txt"; },
         [this, &chartList](const fs::path& path) {
             user.answerOpen(path.string()).alertButton(1);
             ReadQuickBooksList(chartList, nullptr, false);
         },
         1, "ACCNT\tAnn Good\tBANK\r", "ACCNT\t\"Jane\rDoe\"\tBANK\r", std::string("ACCNT\tBo\0 Lee\x01\tBANK\r", 20),
         "ACCNT\tRen\xFF\xFE X\tBANK\rACCNT\t\xC0\xAFx Y\tBANK\r",
         "it holds a control byte (0) at character 9, which is no text",
         [](int64_t bytes) {
             return "The chart of accounts \"chart.txt\" holds " + utilities::GroupedCount(bytes) +
                    " bytes, more than the 1,048,576 bytes it may hold";
         },
         [&savedChart] {
             const std::vector<std::string> saved = savedChart();
             return std::find(saved.begin(), saved.end(), "Ann Good") != saved.end();
         },
         [&savedChart] {
             std::vector<std::string> made = savedChart();
             made.erase(std::remove(made.begin(), made.end(), "Ann Good"), made.end());
             return made;
         },
         [this] { fs::remove(employees() / "Link Chart List"); }, [this] { return payrollLog(); }},
    };
    // The census: a reader the layer knows that this table lacks fails here.
    for (const outsidetext::Reader* reader : outsidetext::Readers())
        EXPECT_TRUE(std::any_of(doors.begin(), doors.end(), [reader](const Door& d) { return d.reader == reader; }))
            << "no door of the census reaches the reader \"" << reader->name << "\"";

    enum class Expect { kTaken, kTooLong, kLineRefused };
    struct Case {
        const char* name;
        std::string record;   // after the door's head
        std::size_t junk;     // bytes of junk after it
        bool toLimit;         // padded with blank lines to the reader's bound exactly
        Expect expect;
        const char* line;     // the line a refusal names
        std::string why;
    };
    for (const Door& door : doors) {
        const std::string& record = door.good;
        // The damaged record's first line: after the head's lines and the good record's.
        const long first = long(std::count(door.head.begin(), door.head.end(), '\r')) + 2;
        const std::string lines = "lines " + std::to_string(first) + " to " + std::to_string(first + 1);
        const std::string one = "line " + std::to_string(first);
        const Case cases[] = {
            {"a file at its limit", record, 0, true, Expect::kTaken, nullptr, ""},
            {"one byte past it", record, 1, true, Expect::kTooLong, nullptr, ""},
            {"100 MB of junk after a good file", record, std::size_t(100) << 20, false, Expect::kTooLong, nullptr, ""},
            {"a record split by a line end inside quotes", record + door.split, 0, false, Expect::kLineRefused,
             lines.c_str(), "a line end inside quotes splits its record"},
            {"NUL and control bytes in a name", record + door.control, 0, false, Expect::kLineRefused, one.c_str(),
             door.controlWhy},
            {"invalid UTF-8 in a name", record + door.badUtf8, 0, false, Expect::kLineRefused, one.c_str(),
             "it holds bytes that are no UTF-8 text"},
        };
        // A good file first: the lists and the log an import writes are there before the cases.
        {
            const fs::path path = door.where();
            WriteWithJunk(path, door.head + record, 0);
            user.clear();
            door.open(path);
            ASSERT_TRUE(door.taken()) << door.reader->name;
            door.undo();
            fs::remove(path);
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << door.reader->name << ": " << c.name);
            const std::string head = door.head + c.record;
            std::string text = head;
            if (c.toLimit) text += std::string(std::size_t(door.reader->mostBytes) - head.size(), '\r');
            const fs::path path = door.where();
            WriteWithJunk(path, text, c.junk);
            before = employeeFiles();
            const std::string logBefore = door.log();
            user.clear();
            const std::size_t alertsBefore = platform::ShownAlerts().size();
            outsidetext::ClearCounters();
            door.open(path);
            const outsidetext::Counters counters = outsidetext::ReadCounters();
            std::string told;
            for (std::size_t k = alertsBefore; k < platform::ShownAlerts().size(); ++k)
                for (const std::string& t : platform::ShownAlerts()[k].texts) told += t + "\n";
            const std::string logAfter = door.log();
            const std::string logged = logAfter.substr(std::min(logBefore.size(), logAfter.size()));
            // Nothing half-taken: nothing of a damaged record is taken.
            EXPECT_TRUE(door.halfTaken().empty()) << testing::PrintToString(door.halfTaken());
            // Memory and work within bounds: a piece and a line held, never more than the file's bound read.
            EXPECT_LE(counters.mostHeld, kHeldBound);
            EXPECT_LE(counters.bytesRead, uint64_t(door.passes * door.reader->mostBytes));
            switch (c.expect) {
            case Expect::kTaken:
                EXPECT_TRUE(door.taken());
                EXPECT_EQ(counters.bytesRead, uint64_t(door.passes * door.reader->mostBytes));
                EXPECT_EQ(told.find("skipped"), std::string::npos) << told;
                EXPECT_EQ(told.find("could not be"), std::string::npos) << told;
                EXPECT_EQ(told.find("Not imported"), std::string::npos) << told;
                break;
            case Expect::kTooLong:
                EXPECT_EQ(counters.bytesRead, 0u);
                EXPECT_NE(told.find(door.tooLong(int64_t(head.size() + c.junk) +
                                                 (c.toLimit ? door.reader->mostBytes - int64_t(head.size()) : 0))),
                          std::string::npos)
                    << told;
                EXPECT_FALSE(door.taken());
                break;
            case Expect::kLineRefused:
                EXPECT_TRUE(door.taken());
                EXPECT_NE(told.find(door.fileName), std::string::npos) << told;
                // (The exchange file's message begins "Lines 3 to 4: ", the imports' notes "line 3 (".)
                EXPECT_NE(told.find(std::string(c.line).substr(1)), std::string::npos) << told;
                EXPECT_NE(told.find(c.why), std::string::npos) << told;
                EXPECT_NE(logged.find(c.why), std::string::npos) << logged;
                break;
            }
            fs::remove(path);
            door.undo();
        }
    }
    LDispose(chartList);

    // ---- The readers of records of their own form, through the same six cases ----
    // A record of a fixed form is split by the file's end inside it; a case
    // that is none of a form's (a punch holds no names, a companion no text)
    // says why instead.
    bool notesShown = false;
    const Str255 carter("Carter, James");
    NewRecord master{};
    ASSERT_TRUE(timecard::ReadMasterRecord(carter, master));
    const std::string ssn = Str255(master.ssn).utf8();
    const auto exportRecord = [](const std::string& key, unsigned long in) {
        TCExchangeRec r{};
        r.key = PStr<15>::fromBytes(key);
        r.timeIn = LongWord(in);
        r.timeOut = LongWord(in + 8 * 3600);
        PayrollToStored(&r, LongInt(sizeof r), 1, Str255("TCExchangeRec"));
        return std::string(reinterpret_cast<const char*>(&r), sizeof r);
    };
    const unsigned long monday = platform::MacSeconds(2026, 12, 7, 8);
    const auto punchRecord = [monday] {
        P7TCRec p{};
        p.timeIn = LongWord(monday);
        p.timeOut = LongWord(monday + 8 * 3600);
        p.code = kPunchRegular;
        p.job = kPunchJobFromWindow;
        p.hours = 8;
        PayrollToStored(&p, LongInt(sizeof p), 1, Str255("P7TCRec"));
        return std::string(reinterpret_cast<const char*>(&p), sizeof p);
    };
    const auto block1099 = [](const std::string& recipient) {
        Zeruvu1099ExchangeBlock b{};
        b.payer = PStr<255>("Vendor Payer\r1 Road");
        b.payerID = PStr<21>("11-1111111");
        b.recipientID = PStr<21>("123-45-6789");
        b.recipientName = PStr<51>::fromBytes(recipient);
        b.street = PStr<51>("2 Lane");
        b.cityStateZip = PStr<51>("Town, ST 00001");
        for (int k = 0; k < 9; ++k) b.boxes[k] = PStr<21>(std::to_string(k + 1) + ".00");
        b.directSales = 1;
        return std::string(reinterpret_cast<const char*>(&b), sizeof b);
    };
    const auto readFile = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const auto writeFile = [](const fs::path& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    };
    const auto toldSince = [](std::size_t alertsBefore) {
        std::string told;
        for (std::size_t k = alertsBefore; k < platform::ShownAlerts().size(); ++k)
            for (const std::string& t : platform::ShownAlerts()[k].texts) told += t + "\n";
        return told;
    };
    const auto queuedRecipients = [] {
        std::vector<yearend::New1099QueueRec> queue;
        yearend::Read1099Queue(yearend::kMiscQueueName, queue);
        std::vector<std::string> names;
        for (const auto& rec : queue) names.push_back(yearend::Rec1099Field(rec, yearend::k1099RecipientName));
        return names;
    };
    const auto carterPunches = [carter] {
        std::vector<P7TCRec> punches;
        timecard::ReadPunches(carter, punches);
        return punches.size();
    };
    const fs::path history = employees() / (std::string("Carter, James") + kPayHistorySuffix);
    const fs::path companion = history.parent_path() / ("._" + history.filename().string());
    const std::string goodCompanion = readFile(companion);
    ASSERT_FALSE(goodCompanion.empty());
    const fs::path forms = platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[4]);
    const std::string goodForm = readFile(forms / "Voucher Check");
    ASSERT_GT(goodForm.size(), std::size_t(kTemplateHeaderSize + 174));
    const std::string formHead = goodForm.substr(0, std::size_t(kTemplateHeaderSize + 174));
    const std::string formField = goodForm.substr(std::size_t(kTemplateHeaderSize), 174);

    struct RecordDoor {
        const char* reader;     // its name among outsidetext::RecordReaders()
        const char* fileName;   // as the messages name it
        const char* bound;      // how a refusal of 100 MB of junk names the bound
        fs::path path;
        std::string good;       // a good file: its head and one good record
        // A good file of length bytes (at least good's): further good records.
        std::function<void(const fs::path&, int64_t)> writeGood;
        std::function<std::string()> open;  // hands the file to the reader; what the person is told
        std::function<bool()> taken;        // the good record was taken
        std::function<std::vector<std::string>()> halfTaken;
        std::function<void()> undo;
        bool readsThroughFiles;   // its reads are the file layer's (counted)
        uint64_t mostHeld;        // the most one read of it holds
        struct Damaged {
            std::string bytes;       // after the good file ("" with notItsForm)
            std::string told;        // what the refusal says
            bool goodTaken;          // the rest of the file is taken (else it is refused whole)
            const char* notItsForm;  // why the case is none of this form's
        } split, control, badUtf8;
    };
    const auto fillZeros = [](const std::string& good) {
        return [good](const fs::path& path, int64_t length) {
            std::ofstream(path, std::ios::binary | std::ios::trunc) << good;
            fs::resize_file(path, std::uintmax_t(length));
        };
    };
    const auto repeat = [](const std::string& good, const std::string& record) {
        return [good, record](const fs::path& path, int64_t length) {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << good;
            for (int64_t at = int64_t(good.size()); at < length; at += int64_t(record.size())) out << record;
        };
    };
    const char* const ofItsForm = nullptr;
    // One deduction table in its stored form: status 1, period 2, in use, no brackets.
    std::string lookupTable(sizeof(NewTaxRec), '\0');
    lookupTable[1] = 1;
    lookupTable[3] = 2;
    lookupTable[20] = 1;
    const std::vector<RecordDoor> recordDoors = {
        {"time-clock export", "clock.tcx", "more than the 8,388,608 bytes it may hold", fs::path(home()) / "clock.tcx",
         exportRecord(ssn, monday),
         fillZeros(exportRecord(ssn, monday)),
         [&] {
             GLOBALVARIABLES_TODAYSDATE2 = LongWord(platform::MacSeconds(2026, 12, 11, 1, 1, 1));
             GLOBALVARIABLES_EZEMPLIST = LNewSimple(1, 1);
             LSetCell("Carter, James", 13, Cell{0, 0}, GLOBALVARIABLES_EZEMPLIST);
             const std::size_t alerts = platform::ShownAlerts().size();
             user.answerOpen((fs::path(home()) / "clock.tcx").string()).alertButton(1);
             RemoteTimeCard();
             LDispose(GLOBALVARIABLES_EZEMPLIST);
             GLOBALVARIABLES_EZEMPLIST = nullptr;
             GLOBALVARIABLES_TODAYSDATE2 = 0;
             return toldSince(alerts);
         },
         [&] { return carterPunches() == 1; },
         [&] {
             return carterPunches() > 1 ? std::vector<std::string>{"a second punch of Carter's"}
                                        : std::vector<std::string>{};
         },
         [&] { fs::remove(employees() / timecard::PunchFileName(carter).utf8()); }, true,
         uint64_t(remotetc::kMostExportBytes),
         {exportRecord(ssn, monday + 86400).substr(0, 10),
          "\"clock.tcx\" ends in a piece of a record (its last 10 bytes)", true, ofItsForm},
         {exportRecord(std::string("123\0" "45\x01" "6789", 10), monday + 86400),
          "record 2 is no punch of a time-clock export (its key is not a social security number)", true, ofItsForm},
         {"", "", true, "a key is compared byte for byte with the employees' numbers: no text of it is taken"}},
        {"companion", "._Carter, James.RECS", "more than the 67,108,864 bytes it may hold", companion, goodCompanion,
         fillZeros(goodCompanion),
         [&] {
             const std::size_t alerts = platform::ShownAlerts().size();
             user.alertButton(1);
             companydamage::NameDamagedCompanyFiles(Str255("Sample Company"));
             return toldSince(alerts);
         },
         [&] {
             const std::vector<std::string> damaged = companydamage::DamagedCompanyFiles(Str255("Sample Company"));
             return std::none_of(damaged.begin(), damaged.end(),
                                 [](const std::string& d) { return d.find("Carter") != std::string::npos; });
         },
         [] { return std::vector<std::string>{}; }, [&] { writeFile(companion, goodCompanion); }, false,
         platform::appledouble::kMostCompanionBytes,
         {"", "", false, "a companion's entries are found by its table, not by its order: its end cuts none"},
         {"", "", false, "a companion holds the Finder information and a resource fork: no names"},
         {"", "", false, "a companion holds the Finder information and a resource fork: no text"}},
        {"punch file", "Carter, James.Logs", "more than the 32000 a time card file may hold",
         employees() / "Carter, James.Logs", punchRecord(),
         repeat(punchRecord(), punchRecord()),
         [&] {
             const std::size_t alerts = platform::ShownAlerts().size();
             user.alertButton(1);
             TIMECARD_TCCURFILE = timecard::PunchFileName(carter);
             if (TIMECARD_DLCURRENTTCRECS()) TIMECARD_BAGHANDLES();
             return toldSince(alerts);
         },
         [&] { return carterPunches() >= 1; }, [] { return std::vector<std::string>{}; },
         [&] { fs::remove(employees() / "Carter, James.Logs"); }, true, sizeof(P7TCRec),
         {punchRecord().substr(0, 10), "it ends inside punch 2 (10 bytes of 24)", false, ofItsForm},
         {"", "", false, "a punch holds times and hours: no names"},
         {"", "", false, "a punch holds times and hours: no text"}},
        {"check form", "Test Form", "more than the 32767 a layout may hold", forms / "Test Form", formHead,
         repeat(formHead, formField),
         [&] {
             const std::size_t alerts = platform::ShownAlerts().size();
             user.alertButton(1);
             ReadTemplateFile(Str255("Test Form"), GLOBALVARIABLES_ALTVREFS[4]);
             return toldSince(alerts);
         },
         [] { return GLOBALVARIABLES_FIRSTTEMPLATE != nullptr; }, [] { return std::vector<std::string>{}; },
         [] { FreeTemplateList(GLOBALVARIABLES_FIRSTTEMPLATE); }, true, uint64_t(kMaxTemplateFields) * 174 + 49,
         {formField.substr(0, 87), "it ends inside a field record (87 bytes of 174)", false, ofItsForm},
         {"", "", false, "a form's texts are printed as they stand (a fixed text may hold its line ends): no names"},
         {"", "", false, "a form's texts are MacRoman by its form: every byte is a character"}},
        {"1099 exchange file", "1099.dat", "more than the 1,000 a company files", fs::path(home()) / "1099.dat",
         block1099("Ann Good"),
         [block1099](const fs::path& path, int64_t length) {
             std::ofstream out(path, std::ios::binary | std::ios::trunc);
             out << block1099("Ann Good");
             for (int64_t k = 1; k < length / int64_t(sizeof(Zeruvu1099ExchangeBlock)); ++k)
                 out << block1099("Recipient " + std::to_string(k));
         },
         [&] {
             const std::size_t alerts = platform::ShownAlerts().size();
             // (The chooser shows the accounting program's files.)
             FSSpec spec{};
             FSMakeFSSpec(kVolumeRefNum, platform::DirIDOfPath(home()), Str255("1099.dat"), &spec);
             FInfo info{};
             info.fdCreator = FourCC("DivA");
             FSpSetFInfo(&spec, &info);
             user.answerOpen((fs::path(home()) / "1099.dat").string()).alertButton(1);
             V11W2REPORTS_CHECKANDCONVERTBROVIK1099(true);
             return toldSince(alerts);
         },
         [&] {
             const std::vector<std::string> names = queuedRecipients();
             return std::find(names.begin(), names.end(), "Ann Good") != names.end();
         },
         [&] {
             std::vector<std::string> made = queuedRecipients();
             const auto goodOne = [](const std::string& n) {
                 return n == "Ann Good" || n.rfind("Recipient ", 0) == 0;
             };
             made.erase(std::remove_if(made.begin(), made.end(), goodOne), made.end());
             return made;
         },
         [&] { fs::remove(employees() / yearend::kMiscQueueName); }, true,
         uint64_t(yearend::kMost1099Forms) * sizeof(Zeruvu1099ExchangeBlock),
         {block1099("Jane Doe").substr(0, 100), "its length of 850 bytes is not a whole number of 1099 forms", false,
          ofItsForm},
         {block1099(std::string("Bo\0 Lee\x01", 8)),
          "form 2 of 2: the recipient's name holds a control byte (0) at character 3, which is no text", false,
          ofItsForm},
         {"", "", false, "its texts are MacRoman by its form: every byte is a character"}},
        {"session script", "s.script", "longer than 1048576 bytes, the most a script may hold",
         fs::path(home()) / "s.script", "type \"Ann Good\"\n",
         [](const fs::path& path, int64_t length) {
             std::ofstream out(path, std::ios::binary | std::ios::trunc);
             out << "type \"Ann Good\"\n" << std::string(std::size_t(length) - 16, '\n');
         },
         [&] {
             user.clear();
             try {
                 user.loadFile((fs::path(home()) / "s.script").string());
             } catch (const platform::ScriptFailure& failure) {
                 return std::string(failure.what());
             }
             return std::string();
         },
         [&] { return user.pendingSteps() == 1; }, [] { return std::vector<std::string>{}; },
         [&] { user.clear(); }, false, platform::ScriptedUser::kMaxScriptBytes + 65536,
         {"type \"Jane\nDoe\"\n", "s.script\", line 2: a text has no closing quote", false, ofItsForm},
         {std::string("type \"Bo\0 Lee\x01\"\n", 16),
          "s.script\", line 2: it holds a control byte (0) at character 9, which is no text", false,
          ofItsForm},
         {"type \"Ren\xFF\xFE X\"\n", "s.script\", line 2: it holds bytes that are no UTF-8 text", false, ofItsForm}},
        {"look-up table file", "Test Table", "more than the 432,128 bytes it may hold", fs::path(home()) / "Test Table",
         lookupTable, repeat(lookupTable, lookupTable),
         [&] {
             const std::size_t alerts = platform::ShownAlerts().size();
             // (The chooser shows the deduction tables.)
             FSSpec spec{};
             FSMakeFSSpec(kVolumeRefNum, platform::DirIDOfPath(home()), Str255("Test Table"), &spec);
             FInfo info{};
             info.fdCreator = FourCC("DivA");
             info.fdType = kBracketTableDeductionType;
             FSpSetFInfo(&spec, &info);
             user.answerOpen((fs::path(home()) / "Test Table").string()).alertButton(1);
             TAXMASTER_OPENFILE(false, kTaxKindDeduction);
             return toldSince(alerts);
         },
         [] { return TAXMASTER_WITHTAXDLOG != nullptr; }, [] { return std::vector<std::string>{}; },
         [] {
             if (TAXMASTER_WITHTAXDLOG != nullptr) TAXMASTER_CLOSEFILE(kTaxKindDeduction);
         },
         true, sizeof(NewTaxRec),
         {lookupTable.substr(0, 10), "ends inside table 2 (10 bytes of 422): it was not read", false, ofItsForm},
         {"", "", false, "a table holds amounts and rates: no names"},
         {"", "", false, "a table holds amounts and rates: no text"}},
        {"notes file", "Carter, James.TXT", "more than the 1,048,576 bytes it may hold",
         employees() / "Carter, James.TXT", "Review notes\r",
         [](const fs::path& path, int64_t length) {
             std::ofstream out(path, std::ios::binary | std::ios::trunc);
             out << "Review notes\r" << std::string(std::size_t(length) - 13, 'n');
         },
         [&] {
             const std::size_t alerts = platform::ShownAlerts().size();
             user.clear();
             user.waitAlert().alertButton(1).then([&] { notesShown = TEDITOR_MYWIND != nullptr; });
             user.menu(kNotesFileMenu, 11);
             TEDITOR_TMEDIT(carter, GLOBALVARIABLES_ALTVREFS[1]);
             return toldSince(alerts);
         },
         [&] { return notesShown; }, [] { return std::vector<std::string>{}; }, [&] { notesShown = false; }, true,
         uint64_t(teditor::kNotesMostBytes),
         {"", "", false, "a note is the person's own text: its lines are no records"},
         {"", "", false, "a note is the person's own text: no names are taken from it"},
         {"", "", false, "a note's text is MacRoman by its form: every byte is a character"}},
    };
    // The census: a reader with a routine of its own that this table lacks fails here.
    for (const outsidetext::RecordReader& reader : outsidetext::RecordReaders())
        EXPECT_TRUE(std::any_of(recordDoors.begin(), recordDoors.end(),
                                [&reader](const RecordDoor& d) { return std::string(d.reader) == reader.name; }))
            << "no door of the census reaches the reader \"" << reader.name << "\"";
    for (const RecordDoor& door : recordDoors) {
        const auto& all = outsidetext::RecordReaders();
        const auto reader = std::find_if(all.begin(), all.end(), [&door](const outsidetext::RecordReader& r) {
            return door.reader == std::string(r.name);
        });
        ASSERT_NE(reader, all.end()) << door.reader;
        const int64_t most = reader->mostBytes;
        constexpr int64_t kBooksReads = 64 * 1024;
        const struct {
            const char* name;
            const RecordDoor::Damaged* damaged;  // or the file at its bound (with junk after it)
            std::size_t junk;
        } cases[] = {
            {"a file at its limit", nullptr, 0},
            {"one byte past it", nullptr, 1},
            {"100 MB of junk after a good file", nullptr, std::size_t(100) << 20},
            {"a record split", &door.split, 0},
            {"NUL and control bytes in a name", &door.control, 0},
            {"invalid UTF-8 in a name", &door.badUtf8, 0},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << door.reader << ": " << c.name);
            if (c.damaged && c.damaged->notItsForm) {
                EXPECT_TRUE(c.damaged->bytes.empty());
                continue;
            }
            if (c.damaged) {
                writeFile(door.path, door.good + c.damaged->bytes);
            } else if (c.junk > (std::size_t(1) << 20)) {
                WriteWithJunk(door.path, door.good, c.junk);
            } else {
                door.writeGood(door.path, most);
                if (c.junk > 0) std::ofstream(door.path, std::ios::binary | std::ios::app) << std::string(c.junk, 'j');
            }
            user.clear();
            const platform::FileCounts countsBefore = platform::FileCountsSoFar();
            platform::MarkLargestRead();
            const std::string told = door.open();
            const long long read = platform::FileCountsSoFar().bytesRead - countsBefore.bytesRead;
            EXPECT_TRUE(door.halfTaken().empty()) << testing::PrintToString(door.halfTaken());
            if (door.readsThroughFiles) {
                EXPECT_LE(uint64_t(platform::LargestReadSinceMark()), door.mostHeld);
                // The file once through at most (and the few records of the books a reader looks up).
                EXPECT_LE(read, most + kBooksReads);
            } else {
                // Read with its own calls: what one of them held, never more than the reader's bound.
                EXPECT_LE(uint64_t(platform::LargestOtherReadSinceMark()), door.mostHeld);
            }
            if (c.damaged) {
                EXPECT_EQ(door.taken(), c.damaged->goodTaken);
                EXPECT_NE(told.find(door.fileName), std::string::npos) << told;
                EXPECT_NE(told.find(c.damaged->told), std::string::npos) << told;
            } else if (c.junk == 0) {
                EXPECT_TRUE(door.taken()) << told;
                if (door.readsThroughFiles) {
                    EXPECT_GE(read, most);
                } else {
                    EXPECT_GT(platform::LargestOtherReadSinceMark(), 0);
                }
            } else {
                EXPECT_FALSE(door.taken());
                EXPECT_NE(told.find(door.fileName), std::string::npos) << told;
                if (c.junk > 1) {
                    EXPECT_NE(told.find(door.bound), std::string::npos) << told;
                }
                EXPECT_EQ(read, 0);
            }
            door.undo();
            if (door.path != companion) fs::remove(door.path);
        }
    }
}

// ---- The census of every reader of a file handed in ----------------------------------

#ifndef PAYROLL_SOURCE_DIR
#error "PAYROLL_SOURCE_DIR names the source tree"
#endif

// The program's sources (its subsystems' folders; no tests, tools or fuzz harnesses), by their path.
std::map<std::string, std::string> ProgramSources() {
    const fs::path root = PAYROLL_SOURCE_DIR;
    std::map<std::string, std::string> sources;
    for (const char* dir : {"app", "platform", "ui", "storage", "company", "items", "taxtables", "benefits", "calc",
                            "payrun", "ledgers", "reports", "layout", "timecards", "hr", "yearend", "links"}) {
        if (!fs::is_directory(root / dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / dir)) {
            if (entry.path().extension() != ".cpp") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            sources[fs::relative(entry.path(), root).generic_string()] = {std::istreambuf_iterator<char>(in), {}};
        }
    }
    return sources;
}

// Whether text calls routine ("::open(" as the system's, not a member's).
bool Calls(const std::string& text, const std::string& routine) {
    for (std::size_t at = text.find(routine); at != std::string::npos; at = text.find(routine, at + 1)) {
        const char before = at > 0 ? text[at - 1] : ' ';
        if (routine.rfind("::", 0) != 0 || !(std::isalnum(static_cast<unsigned char>(before)) || before == '_'))
            return true;
    }
    return false;
}

// The tests' sources, all in one text.
std::string TestSources() {
    std::string all;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(PAYROLL_SOURCE_DIR) / "tests")) {
        if (entry.path().extension() != ".cpp") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        all.append(std::istreambuf_iterator<char>(in), {});
    }
    return all;
}

// Every source that reads a file the person hands in (through the file
// chooser) or a file by its path on the host names the reader of the census
// that reads it, or why what it reads is no file handed in; a source found
// that the table lacks, a row no source needs any longer, a reader no row
// names and a reader whose bound has no test fail here.
TEST(ReaderCensus, EveryReaderOfAFileHandedInIsListedWithItsBound) {
    struct Row {
        const char* source;
        std::vector<std::string> readers;  // the census readers that read what it opens
        const char* notHandedIn;           // or why nothing it opens is a file handed in
    };
    const std::vector<Row> rows = {
        // The file chooser's doors.
        {"payrun/ProcessPayrollImport.cpp", {"hours file"}, nullptr},
        {"links/EmployeeImport.cpp", {"employee import"}, nullptr},
        {"links/QuickBooksLink.cpp", {"chart of accounts"}, nullptr},
        {"links/BrovikLink.cpp", {"chart of accounts"}, nullptr},  // and the folder of a preferences file, unread
        {"company/CompanyWizardLinks.cpp", {"chart of accounts"}, nullptr},
        {"timecards/RemoteTC.cpp", {"time-clock export"}, nullptr},
        {"yearend/Import1099.cpp", {"1099 exchange file"}, nullptr},
        {"app/TEditor.cpp", {"notes file"}, nullptr},
        {"storage/CarbonSupport.cpp", {}, "the chooser itself, and the choice of a program to open a file with"},
        {"items/IncWithUtils.cpp", {}, "keeps the name of a look-up table of the company's tax tables folder"},
        {"company/DiskUtils.cpp", {}, "finds a missing file of the books by its name"},
        {"yearend/W2Gather.cpp", {}, "chooses an employee list or an employee file of the books"},
        {"reports/standard/Nine41Utils.cpp", {}, "chooses an employee list of the books"},
        {"taxtables/TaxMaster.cpp", {"look-up table file"}, nullptr},
        {"links/ExportSetup.cpp", {}, "chooses the file an export writes to"},
        // Files read by their path on the host.
        {"platform/ScriptedUser.cpp", {"session script"}, nullptr},
        {"app/MainJob.cpp", {}, "the main job's own record and the program's installed tax-table file"},
        {"platform/Durable.cpp", {}, "folders of the books, opened to flush them"},
        {"platform/Journal.cpp", {}, "the posting journal"},
        {"platform/Resources.cpp", {}, "the program's resource file"},
        {"platform/Snapshot.cpp", {}, "the books' files, copied before a change"},
        {"ui/CheckNumbers.cpp", {}, "the company's record of printed check numbers"},
        {"company/BackupRestore.cpp", {}, "the backup archive being written, opened to flush it"},
        {"company/BackupRestoreRestore.cpp", {}, "the books' files, recorded before a restore replaces them"},
        {"payrun/PrintRunNotes.cpp", {}, "the pay run's own notes"},
    };
    // The routines by which a source opens a file handed in: the file chooser, and a host path.
    const std::vector<std::string> handedIn = {"CARBONSUPPORT_MYGETFILE(", "CARBONSUPPORT_OPENFILEDIALOG(",
                                               "std::ifstream", "::open(", "fopen("};
    const auto sources = ProgramSources();
    ASSERT_GT(sources.size(), 100u);
    std::set<std::string> found;
    for (const auto& [path, text] : sources)
        for (const std::string& routine : handedIn)
            if (Calls(text, routine)) found.insert(path);
    std::set<std::string> named;
    for (const outsidetext::Reader* reader : outsidetext::Readers()) named.insert(reader->name);
    for (const outsidetext::RecordReader& reader : outsidetext::RecordReaders()) named.insert(reader.name);
    std::set<std::string> reached;
    for (const Row& row : rows) {
        EXPECT_TRUE(found.count(row.source)) << row.source << " no longer opens a file: its row is stale";
        EXPECT_NE(row.readers.empty(), row.notHandedIn == nullptr) << row.source;
        for (const std::string& reader : row.readers) {
            EXPECT_TRUE(named.count(reader)) << row.source << " names \"" << reader << "\", no reader of the census";
            reached.insert(reader);
        }
    }
    for (const std::string& path : found)
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&path](const Row& row) { return row.source == path; }))
            << path << " opens a file that may be handed in, and the census has no row for it";

    // Each reader that reads by its own routine: its routine opens files where
    // it says, its bound is a file's length, and the test of its bound is there.
    const std::string tests = TestSources();
    for (const outsidetext::RecordReader& reader : outsidetext::RecordReaders()) {
        SCOPED_TRACE(reader.name);
        EXPECT_GT(reader.mostBytes, 0);
        ASSERT_TRUE(sources.count(reader.source)) << reader.source;
        const std::string& text = sources.at(reader.source);
        const std::vector<std::string> opens = {"CARBONSUPPORT_MYGETFILE(", "std::ifstream", "::open(", "OpenAt(",
                                                "OpenDF(", "OpenResFile("};
        EXPECT_TRUE(std::any_of(opens.begin(), opens.end(), [&text](const std::string& r) { return Calls(text, r); }))
            << reader.source << " opens no file";
        const std::string test(reader.test);
        const std::size_t dot = test.find('.');
        ASSERT_NE(dot, std::string::npos) << test;
        const std::string suite = test.substr(0, dot), name = test.substr(dot + 1);
        EXPECT_TRUE(tests.find("TEST_F(" + suite + ", " + name + ")") != std::string::npos ||
                    tests.find("TEST(" + suite + ", " + name + ")") != std::string::npos)
            << "the test " << test << " of its bound is gone";
    }
    // The readers of the files handed in that no chooser or path reaches: the
    // companions and punch files of the books' folders, the check forms of
    // the check-forms folder (each refused past its bound where it is read).
    for (const char* reader : {"companion", "punch file", "check form"}) reached.insert(reader);
    // The readers through the reader of outside text that the exchange file's door reaches.
    reached.insert("employee exchange file");
    for (const std::string& reader : named)
        EXPECT_TRUE(reached.count(reader)) << "the reader \"" << reader << "\" is reached by no row of the census";
}

}  // namespace
