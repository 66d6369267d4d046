// The program's main job and its sessions. A session is one run of the
// program played by session scripts (the scripted user), ended by the closing
// lines. The main job is the run without options: a clerk's pay run of the
// sample company on the run's date, one week after the run before. Each run
// pays the employees whose pay period ends in the week up to the run's date
// (weekly every run, biweekly every other run, semimonthly and monthly when
// the 15th or a month's last day falls in that week); at a new year it first
// does the old year's year end; it never pays a year whose tax tables the
// program does not have. The checks it posts are written to "Main Job
// Record.txt" in the payroll folder as they are posted, which is also where
// the next run finds its date; the run ends with a summary of its checks.
#pragma once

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
    kStatusNoTaxTables = 5,   // the main job's date lies in a year without tax tables
    kStatusFolderInUse = 6,   // another copy of the program works on the payroll folder (initutils::kExitFolderInUse)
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
// pay period ends in the week up to run; the biweekly periods count from the
// main job's first run.
std::vector<std::string> DueFrequencies(const Day& run, const Day& firstRun);

// One check a main job posted.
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
    std::optional<Day> firstRun() const;
    std::optional<Day> lastRun() const;
};
// Reads the record (an empty one when there is none); false with why when it cannot be read.
bool ReadRecord(const std::string& path, Record* record, std::string* why);

// The payroll folder (a Linux path) of the current HOME.
std::string PayrollFolderPath();
// The tax year of the tax-table file the program brings (-1 when it cannot be read).
int ProgramTaxYear(const std::string& installation);

// One session: the scripts (Linux paths) played from a start of the program
// to its end, the closing lines printed. The program's resources are open.
int RunSession(const std::vector<std::string>& scripts);

// What one main job did.
struct Summary {
    std::optional<Day> runDate;
    std::vector<RecordedCheck> checks;  // the checks posted by this run
    bool yearEnd = false;               // the old year's year end was done first
};
// The main job: its scripts and tax tables are in installation; the program's
// resources are open.
int Run(const std::string& installation, Summary* summary = nullptr);

}  // namespace mainjob
