/*
 * Makes changes to a company's files undoable through a journal kept in the company's folder. A
 * single change starts its snapshot's journal, while a run of postings holds one batch for the
 * folder; after a stop or a failed finish, the platform's Recover reads what the journal holds and
 * reports an outcome. That outcome decides what is logged, what the person is told and whether the
 * company may be opened. An incomplete journal also calls for a cross-check of the files, put off
 * until that company is open. The open company is found through GLOBALVARIABLES_ALTVREFS[1], which
 * must be set before a change begins.
 */
#include "storage/PostingJournal.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/WorkCounts.h"
#include "payrun/PostingCrossCheck.h"
#include "storage/PayrollVariables.h"
#include "storage/V11Logger.h"
#include "ui/Utilities.h"

namespace postingjournal {
namespace {

namespace fs = std::filesystem;

// The company's log, in its employee folder.
constexpr const char* kPayrollLogName = "Payroll Log";

// The employee folders a company folder may hold (the newer name first).
constexpr const char* kEmployeeFolderNames[] = {"Employee Files ƒ", "Employee Records ƒ"};

// "/a/b" gives "/a", but "/a" and "a" both give an empty string. Callers read empty as "no
// folder", so a folder directly under the root counts as having no parent.
std::string ParentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}
std::string NameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A line in the "Payroll Log" of the company at companyPath.
void Log(const std::string& companyPath, const std::string& line) {
    // The open company's employee folder, else the one the folder holds.
    LongInt employees = CompanyFolderPath() == companyPath ? GLOBALVARIABLES_ALTVREFS[1] : 0;
    // The loop stops at the first folder found, so the newer name wins when both exist, and an ID
    // already taken from the open company skips the search.
    for (const char* name : kEmployeeFolderNames) {
        if (employees != 0) break;
        employees = platform::DirIDOfPath(companyPath + "/" + name);
    }
    // With no employee folder there is nowhere to log, and the line is dropped without an error.
    if (employees == 0) return;
    // The logger is given only the text, so the target folder is put in the global for the length
    // of the call. Both globals are restored afterwards: otherwise the open company would appear
    // to have changed, and a caller would lose the error code it was about to test.
    const LongInt saved = GLOBALVARIABLES_ALTVREFS[1];
    const OSErr savedErr = GLOBALVARIABLES_THEERR;
    GLOBALVARIABLES_ALTVREFS[1] = employees;
    V11LOGGER_ADDTOLOGFILE(Str255(line));
    GLOBALVARIABLES_ALTVREFS[1] = saved;
    GLOBALVARIABLES_THEERR = savedErr;
}

}  // namespace

// The company folder is taken as the parent of the employee folder. Empty means no company is open
// or its path cannot be found, and callers must test for that before using the path.
std::string CompanyFolderPath() {
    const LongInt employees = GLOBALVARIABLES_ALTVREFS[1];
    if (employees == 0) return {};
    return ParentOf(platform::PathOfDirID(employees));
}

// True means the snapshot's journal is started and the change may go ahead. On false, whyNot holds
// a phrase for the person; on success it is left as it was.
bool Begin(platform::FileSnapshot& snapshot, const std::string& operation, const std::string& subject,
           std::string& whyNot) {
    const std::string folder = CompanyFolderPath();
    if (folder.empty()) {
        whyNot = "the company's folder cannot be found";
        return false;
    }
    // The company's log tells of the change, also when it is undone: it is
    // part of the change only where the change remembers it.
    if (const std::string employees = platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[1]); !employees.empty()) {
        // Both names are left out before the journal starts. The "._" name is the companion file
        // macOS uses for a file's resource fork and attributes on volumes that cannot store them.
        snapshot.leaveOut(employees + "/" + kPayrollLogName);
        snapshot.leaveOut(employees + "/._" + kPayrollLogName);
    }
    if (snapshot.journal(folder, operation, subject)) return true;
    // errno is copied at once, since building the strings and writing the log below can change it.
    const int e = errno;
    if (e == EEXIST)
        whyNot = "an earlier change of this company was interrupted and has not been undone yet (open the company "
                 "again to undo it)";
    else
        whyNot = std::string(e == ENOSPC ? "the disk is full: " : "") +
                 "the record of the change cannot be written in the company's folder (" + std::strerror(e) + ")";
    LogFailure("The journal of a change could not be started: " + operation + ", " + subject, ioErr);
    return false;
}

namespace {
// The run of postings alive now (the outermost), if any.
Run*& LiveRun() {
    // Returned by reference so that the constructor and destructor of Run can set it; null means
    // no run is alive.
    static Run* run = nullptr;
    return run;
}
}  // namespace

// folder_ is fixed here, so finish and undo work on the folder the run began with even if another
// company is opened meanwhile. A run created inside another does not take its place: checks are
// noted on the outermost one.
Run::Run(const std::string& operation) : folder_(CompanyFolderPath()), batch_(folder_, operation, "") {
    if (!LiveRun()) LiveRun() = this;
}

Run::~Run() {
    // Only the registered run clears the pointer; the end of an inner run leaves the outer one in
    // force.
    if (LiveRun() == this) LiveRun() = nullptr;
}

// Each check is stored with the number of commits made so far, which later tells whether it is
// still uncommitted. Outside a run for the open company the call does nothing.
void NotePostedInRun(const std::string& check) {
    if (Run* run = LiveRun(); run && InRun()) run->posted_.emplace_back(run->commits(), check);
}

std::vector<std::string> PostedInRunSinceCommit() {
    std::vector<std::string> checks;
    if (const Run* run = LiveRun()) {
        platform::CountListSteps(long(run->posted_.size()));
        // Entries stay in the list after a commit and are filtered here instead. With A noted at 0
        // commits and B at 1, a run that has made 1 commit returns only B.
        for (const auto& [commits, check] : run->posted_)
            if (commits == run->commits()) checks.push_back(check);
    }
    return checks;
}

bool RunLeftForNextStart() {
    const Run* run = LiveRun();
    return run && run->broken();
}

// Empty unless there are earlier checks and the live run is broken. The log gets every check, the
// person just the first and a count: for A, B and C the sentence ends "A and 2 more." The leading
// spaces let it follow another sentence.
std::string EarlierChecksUndoneAtNextStart(const std::vector<std::string>& earlier) {
    if (earlier.empty() || !RunLeftForNextStart()) return {};
    LogFailure("A run of checks was left to the next start, which undoes " + CheckList(earlier, earlier.size()), ioErr);
    return "  This pass's earlier checks will be undone at the next start: " + CheckList(earlier, 1) + ".";
}

// For A, B, C with namedAtMost 2 the result is "A; B and 1 more"; an empty list gives an empty
// string.
std::string CheckList(const std::vector<std::string>& checks, std::size_t namedAtMost) {
    std::string list;
    for (std::size_t k = 0; k < checks.size() && k < namedAtMost; ++k) list += (k ? "; " : "") + checks[k];
    if (checks.size() > namedAtMost) list += " and " + std::to_string(checks.size() - namedAtMost) + " more";
    return list;
}

// Gives up the batch, then has the journal in folder_ undone. Finding no journal counts as
// success, as nothing is left to put back. False means the change still waits for the next opening
// of the company.
bool Run::undo() {
    batch_.abandonNow();
    using platform::journal::Outcome;
    const platform::journal::Recovery r = platform::journal::Recover(folder_);
    if (r.outcome == Outcome::kNone || r.outcome == Outcome::kUndone) return true;
    LogFailure("A run of changes could not be undone now; the next opening of the company undoes it: " +
                   r.failedPath,
               ioErr);
    return false;
}

// A live batch counts only if it belongs to the open company's folder, so a run for another
// company gives false.
bool InRun() {
    const std::string folder = CompanyFolderPath();
    return !folder.empty() && platform::JournalBatch::LiveFor(folder);
}

// True means the postings stand, false that they do not or will not. When the batch reports a
// failure, the answer comes from what Recover finds in the folder: no journal, a journal now
// undone, or one that could not be undone.
bool Run::finish() {
    if (batch_.finish()) return true;
    using platform::journal::Outcome;
    const platform::journal::Recovery r = platform::journal::Recover(folder_);
    // The journal is gone: the commit point was passed, only the flush of
    // its folder failed. The postings stand.
    if (r.outcome == Outcome::kNone) {
        LogFailure("The end of a run of checks could not be flushed to the disk after its journal was removed", ioErr);
        return true;
    }
    if (r.outcome == Outcome::kUndone) {
        LogFailure("The checks of a run could not all be written to the disk; the run is undone since its last commit",
                   ioErr);
    } else {
        // Set only here, where the files still hold postings that a later recovery will take back.
        leftToNextStart_ = true;
        LogFailure("The checks of a run could not all be written to the disk, nor undone now; the next opening of the "
                   "company undoes the run since its last commit: " + r.failedPath,
                   ioErr);
    }
    return false;
}

namespace {

// The companies whose journal could not be read whole, by folder, with what
// the journal said of its change: their files are checked against each
// other once the company is open.
struct PendingCheck {
    // companyPath is the key, compared as exact text with CompanyFolderPath(). The other two serve
    // the messages; what is worded to follow "while".
    std::string companyPath, companyName, what;
};
std::vector<PendingCheck> gPendingChecks;
void ResetPendingChecks() { gPendingChecks.clear(); }
const GlobalReset kResetPendingChecks(&ResetPendingChecks);

// The cross-check of the open company, told to the person and logged.
void CrossCheck(const PendingCheck& pending) {
    // Disagreements takes no company, so the pending one must be the open one; both callers
    // compare the paths first.
    const std::vector<std::string> found = postingcrosscheck::Disagreements();
    const std::string stopped = "The program stopped while " + pending.what + " of \"" + pending.companyName + "\".";
    if (found.empty()) {
        Log(pending.companyPath, "Undone after the program stopped: " + pending.what +
                                     "; its record was incomplete and the files were checked: they agree");
        utilities::NoteMessage(Str255(stopped + "  The record of that change was incomplete: what it held was undone, "
                                                "and the last check of every employee was found in all of its files."));
        return;
    }
    // Each check in an alert of its own: a message holds one short text.
    for (const std::string& text : found) {
        Log(pending.companyPath, "Files that disagree after an incomplete record of " + pending.what + ": " + text);
        LogFailure("Files that disagree after an incomplete record of a change: " + text, ioErr);
    }
    utilities::StopMessage(Str255(stopped + "  Its record was incomplete, so its files could not all be put back: "
                                            "the checks named next are not in all of their files.  Check them before "
                                            "the next pay run."));
    for (const std::string& text : found) utilities::StopMessage(Str255(text));
}

// Checks the company now when it is the open one, else when it is opened.
void CrossCheckWhenOpen(const PendingCheck& pending) {
    if (CompanyFolderPath() == pending.companyPath) {
        CrossCheck(pending);
        return;
    }
    // A newer finding replaces the older one, which keeps one entry per company.
    // CrossCheckOpenedCompany relies on this when it stops at its first match.
    for (PendingCheck& p : gPendingChecks)
        if (p.companyPath == pending.companyPath) {
            p = pending;
            return;
        }
    gPendingChecks.push_back(pending);
}

// True means the company may be opened, false that it must not be. With tellRefusal false, a
// refusal is returned without a log line or message, but a change that was undone or kept is still
// reported.
bool Recover(const std::string& companyPath, const std::string& companyName, bool tellRefusal) {
    using platform::journal::Outcome;
    const platform::journal::Recovery r = platform::journal::Recover(companyPath);
    if (r.outcome == Outcome::kUndone && !r.whole) {
        // What the journal held was undone, but it may not have held every
        // file the change touched: the files say whether they agree.
        const std::string what = r.operation.empty() ? std::string("changing the files")
                                                     : r.operation + (r.subject.empty() ? "" : " (" + r.subject + ")");
        LogFailure("The journal of an unfinished change was incomplete: " + companyPath + "/" +
                       platform::journal::kJournalName,
                   ioErr);
        // The company may open although its files are not yet proved to agree: the check runs now
        // if it is open, otherwise from CrossCheckOpenedCompany.
        CrossCheckWhenOpen({companyPath, companyName, what});
        return true;
    }
    // Past this line a quiet call can only have the outcome kUndone, so the refusal cases below
    // speak only when asked to.
    if (!tellRefusal && r.outcome != Outcome::kUndone) return r.outcome == Outcome::kNone;
    switch (r.outcome) {
        case Outcome::kNone:
            return true;
        case Outcome::kUndone: {
            const std::string what = r.operation + (r.subject.empty() ? "" : " (" + r.subject + ")");
            // A kept change also arrives as kUndone, so this must be tested before the person is
            // told that the files were put back.
            if (r.kept) {
                // The change had ended and another program had changed one of
                // its files since: both stand.
                Log(companyPath, "Kept after the program stopped: " + what +
                                     "; it was complete, and another program had changed one of its files since");
                utilities::NoteMessage(Str255("The program stopped while " + what + " of \"" + companyName +
                                               "\".  That change was complete and is kept, with what another "
                                               "program changed in its files."));
                return true;
            }
            Log(companyPath, "Undone after the program stopped: " + what);
            utilities::NoteMessage(Str255("The program stopped while " + what + " of \"" + companyName +
                                           "\".  That change was undone: its files are as they were before it."));
            return true;
        }
        case Outcome::kUnreadable:
            LogFailure("The journal of unfinished changes cannot be read: " + companyPath + "/" +
                           platform::journal::kJournalName,
                       ioErr);
            utilities::StopMessage(Str255("The record of an unfinished change of \"" + companyName +
                                           "\" cannot be read.  It was kept and the company was not opened; "
                                           "restore the company from a backup."));
            return false;
        case Outcome::kBlocked:
            // (A change could not even begin: nothing was written through it.)
            LogFailure("The company folder holds a link or folder where the program keeps the record of its "
                           "changes: " + r.failedPath,
                       ioErr);
            utilities::StopMessage(Str255("\"" + companyName + "\" was not opened: its folder holds \"" +
                                           NameOf(r.failedPath) +
                                           "\", a link or folder where the program keeps the record of its "
                                           "changes, so nothing could be posted safely.  Nothing was written "
                                           "through it.  Delete it, then start again."));
            return false;
        case Outcome::kFailed:
            LogFailure("An unfinished change could not be undone: " + r.failedPath, ioErr);
            utilities::StopMessage(Str255("An unfinished change of \"" + companyName + "\" could not be undone: \"" +
                                           NameOf(r.failedPath) + "\" could not be put back.  The company was not opened."));
            return false;
    }
    // Every case above returns; this is reached only for an outcome that is not among them.
    return true;
}
}  // namespace

bool RecoverCompanyFolder(const std::string& companyPath, const std::string& companyName) {
    return Recover(companyPath, companyName, true);
}

// Must run after the employee folder's ID is set, or no entry can match.
void CrossCheckOpenedCompany() {
    const std::string open = CompanyFolderPath();
    for (auto it = gPendingChecks.begin(); it != gPendingChecks.end(); ++it) {
        if (it->companyPath != open) continue;
        // The entry is copied because erasing destroys it, and erased before the check so that the
        // same finding is not reported again at the next opening.
        const PendingCheck pending = *it;
        gPendingChecks.erase(it);
        CrossCheck(pending);
        return;
    }
}

void RecoverPayrollFolder(const std::string& payrollPath) {
    std::error_code ec;
    // Only direct subfolders are visited. With the error code passed, a folder that cannot be
    // opened gives an empty loop instead of an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(payrollPath, ec)) {
        if (!entry.is_directory(ec)) continue;
        if (!fs::exists(entry.path() / platform::journal::kJournalName, ec)) continue;
        // The result is dropped because no company is being opened here. A refused folder keeps
        // its problem until RecoverCompanyFolder meets it and tells the person.
        Recover(entry.path().string(), entry.path().filename().string(), false);
    }
}

}  // namespace postingjournal
