// The program's main job and its sessions. A session is one run of the
// program played by session scripts (the scripted user), ended by the closing
// lines. The main job is the run without options: a clerk's pay run of the
// sample company on the run's date, the week after the last checks of its
// pay histories in which somebody's pay period ends. Each run pays the
// employees whose pay period ends in the week up to the run's date (each
// employee's last check in his pay history, its period end and his pay
// frequency, say when his next period ends); at a new year it first does the
// old year's year end; it never pays a year whose tax tables the program does
// not have. The checks it posts are noted in "Main Job Record.txt" in the
// payroll folder as they are posted, for the person: the run's date and who is
// due come from the pay histories, and a record that disagrees with them is
// named. A week that a run started and did not finish (it stopped after some
// of its checks were posted, or with checks of it waiting in the payroll
// queue), and a period that no run paid, are paid before a later week; a change a stop left unfinished is
// undone by a start of the program before the books are read. The run ends
// with a summary of its checks, the reminders due at start-up and the checks
// printed and not posted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mainjob {

// Exit statuses of the program.
enum Status {
    kStatusOK = 0,
    kStatusFailed = 1,        // the program could not run, or its start-up ended it early
    kStatusArguments = 2,     // wrong arguments or settings: nothing was started
    kStatusScript = 3,        // the session script did not fit what the program showed
    kStatusDefaultsNotSaved = 4,
    kStatusNoTaxTables = 5,   // the main job's date lies in a year without tax tables (initutils::kExitNoTaxTables)
    kStatusFolderInUse = 6,   // another copy of the program works on the payroll folder (initutils::kExitFolderInUse)
    kStatusFilesNotWritten = 7,  // the run did not write every file it was to write (the closing lines name them)
    kStatusLoginRefused = 8,     // three wrong passwords at the login (initutils::kExitLoginRefused)
    kStatusNotPrinted = 9,  // a document was not taken by the print command (the closing lines name it)
};

inline constexpr const char* kRecordFileName = "Main Job Record.txt";
inline constexpr const char* kRunDateVariable = "PAYROLL_RUN_DATE";

// A civil date.
struct Day {
    int year = 0, month = 0, day = 0;
    friend bool operator==(const Day&, const Day&) = default;
    friend auto operator<=>(const Day&, const Day&) = default;
};
// A date written MM/DD/YY (years 00-99 are 2000-2099), checked strictly: a
// real day of a real month, two digits each; nothing else.
std::optional<Day> ParseRunDate(const std::string& text);
std::string RunDateText(const Day& day);
Day AddDays(const Day& day, int days);
int DaysBetween(const Day& from, const Day& to);
// The program's clock for a run on day: nine in the morning of it, moving as the program polls.
void SetRunClock(const Day& day);

// The pay frequencies ("weekly", "biweekly", "semimonthly", "monthly") whose
// pay period ends in the week up to run; the biweekly periods count from
// firstRun. An employee without a check in his pay history is due as these
// say with firstRun the run itself.
std::vector<std::string> DueFrequencies(const Day& run, const Day& firstRun);

// The books: what the pay histories of the company's employees hold. They,
// not the record below, decide the main job's date and who is due.
// Counts the records of checks read from the books that are held in memory
// (BookedChecksHeld): a session plays with none of them held.
class HeldRecord {
public:
    HeldRecord() noexcept;
    HeldRecord(const HeldRecord&) noexcept;
    HeldRecord& operator=(const HeldRecord&) noexcept { return *this; }
    ~HeldRecord();
};
struct BookedCheck {
    Day periodEnd;         // the earlier of the check's two dates (check date, period end)
    Day checkDate;         // the later
    long checkNumber = 0;  // 0: a direct deposit
    [[no_unique_address]] HeldRecord held{};
};
// How many records of checks of the books are held in memory now.
std::size_t BookedChecksHeld();
struct BookedEmployee {
    std::string employee;             // the employee's file name
    std::string frequency;            // as DueFrequencies names it; empty for a frequency the main job does not pay
    std::vector<BookedCheck> checks;  // in the order of their period ends (read for a plan: the last ones only)
    std::size_t earlier = 0;          // his checks before those held (read for a plan), dated before their week
    // The end of his next pay period after his last check (none without a check or a frequency).
    std::optional<Day> nextPeriodEnd() const;
};
struct Books {
    std::vector<BookedEmployee> employees;  // the active employees
    // The dates of the checks not held (read for a plan), each once, in order.
    std::vector<Day> earlierCheckDates;
    std::optional<Day> lastCheckDate() const;
    // Whether the books hold a check dated from `from` to `to` (both included).
    bool holdCheckDated(const Day& from, const Day& to) const;
};
// The company the main job pays.
inline constexpr const char* kMainJobCompany = "Sample Company";
// What a read of the books holds of each pay history: what a plan of a run
// needs (the checks dated in the week up to his last check's date and the
// check of his last period; of the others their number and dates), the
// same whatever the length of the year, or every check (to list them).
enum class Histories { kPlan, kWhole };
// Reads the books of company in the payroll folder (none yet: empty books);
// false with why when a file of them cannot be read or the company's files
// are in the middle of a change the next start undoes.
bool ReadBooks(const std::string& payrollFolder, const std::string& company, Books* books, std::string* why,
               Histories held = Histories::kPlan);
// The end of the pay period of frequency that follows the one that ended at periodEnd.
std::optional<Day> NextPeriodEnd(const std::string& frequency, const Day& periodEnd);

// Who a run on a date pays, by the books.
struct RunPlan {
    std::vector<std::string> frequencies;  // of the due employees, in the order of DueFrequencies
    std::vector<std::string> due;          // employees whose next period ends in the week up to the run
    // "name (MM/DD/YY)": a period ended before that week, not paid (the main job pays it first).
    std::vector<std::string> behind;
    // Not empty: the run is refused, the books already holding a check of a
    // later period than the run's of an employee whose period ends in its
    // week, or every due check of its week. (An employee whose check of this
    // week's period the books hold, from a run that stopped, is not due.)
    std::string refusal;
};
// Books without employees (a company not installed yet) pay every frequency
// the calendar puts in the week, as for new employees.
RunPlan PlanRun(const Books& books, const Day& run);
// The main job's next date by the books: the week of the last checks when
// somebody is due in it or before it and not paid (a run that stopped, or
// one dated past his period; somebody without a check whom the first run did
// not pay), else the first week after the last check in which somebody's
// period ends or ended (a week after the last check when nobody's does);
// none when the books hold no check.
std::optional<Day> NextRunDate(const Books& books);

// A check waiting in the payroll queue: its employee (file name) and date
// (the later of its check date and period end).
struct QueuedDate {
    std::string employee;
    Day date;
};
// The checks with lines in the payroll queue of company (none without a queue).
std::vector<QueuedDate> ReadQueuedDates(const std::string& payrollFolder, const std::string& company);
// The first week before the week up to `before` that is not finished: the
// week of the books' last checks when somebody paid before is due in it and
// not paid (or, the first run's week, somebody without a check), the date of
// a queued check of a period the books do not hold yet, or the week (up to a
// date on before's weekday) of a period that ended before that week and that
// no run paid. None when there is none.
std::optional<Day> StoppedWeek(const Books& books, const std::vector<QueuedDate>& queued, const Day& before);

// One check a main job posted (the record is the person's note of them; the
// books decide).
struct RecordedCheck {
    Day date;
    std::string employee;  // the employee's file name
    long checkNumber = 0;  // 0: a direct deposit
    long gross = 0, net = 0;  // cents
};
// What the runs before left.
struct Record {
    std::vector<RecordedCheck> checks;
    std::set<int> yearEnds;  // years whose year end the main job did
    // The lines that do not read ("line 6 of \"<path>\" is damaged"), left
    // out; every other line is read. Only the first kNamedRecordDamage are
    // kept, damagedCount counts them all.
    std::vector<std::string> damaged;
    std::size_t damagedCount = 0;
    std::optional<Day> lastRun() const;
};
inline constexpr std::size_t kNamedRecordDamage = 5;
// The most bytes the record may hold (hundreds of thousands of checks); a
// longer one is not read at all.
inline constexpr int64_t kMostRecordBytes = int64_t(16) << 20;
// Reads the record (an empty one when there is none); false with why when it
// cannot be read at all (or is longer than kMostRecordBytes). A line that does not read (a last line without its
// line end is cut short) is in damaged and the others are read.
bool ReadRecord(const std::string& path, Record* record, std::string* why);

// The payroll folder (a Linux path) of the current HOME.
std::string PayrollFolderPath();
// The tax year of the tax-table file the program brings (-1 when it cannot be read).
int ProgramTaxYear(const std::string& installation);

// One session: the scripts (Linux paths) played from a start of the program
// to its end, the closing lines printed. The program's resources are open.
int RunSession(const std::vector<std::string>& scripts);

// A session of scripts without a window, on the run's date: the setting
// PAYROLL_RUN_DATE, else the date of the last checks of the pay histories
// (the last main job's, whose checks a year-end script works with). The
// pay frequencies of the employees due that week by their pay histories
// (PlanRun) are set for the scripts' "if set" blocks (none when the books
// cannot be read, which is said). Status 2 for a setting that is not a date
// (nothing started).
int RunDatedSession(const std::vector<std::string>& scripts);

// What one main job did.
struct Summary {
    std::optional<Day> runDate;
    std::vector<RecordedCheck> checks;  // the checks posted by this run
    bool yearEnd = false;               // the old year's year end was done first
};
// The main job: its scripts and tax tables are in installation; the program's
// resources are open.
int Run(const std::string& installation, Summary* summary = nullptr);

// The settings every run checks before anything starts: a setting that names
// a path by a relative one, or a default password longer than a password can
// be, is said on standard error and the status is kStatusArguments; else kStatusOK.
int CheckStartSettings();
// The program's resources opened from the installation folder (false, said
// on standard error, when they cannot be read).
bool OpenProgramResources(const std::string& installation);
// A run without the window, as the program's main() starts it: the settings
// checked, the resources opened from the installation folder, then the
// scripts (or the one PAYROLL_SCRIPT names) as a dated session, or without
// one the main job.
int RunHeadless(std::vector<std::string> scripts);

}  // namespace mainjob
