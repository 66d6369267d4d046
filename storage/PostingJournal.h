// The journal of the changes that span several files of a company and are
// all or nothing (posting a check, replacing or deleting a posted one, a
// liability check): it lives in the company folder (platform/Journal.h), and
// a change left unfinished by a process that died is undone at the next
// start and when the company is opened, the person told which change was
// undone and a line added to the company's "Payroll Log".
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/Snapshot.h"

namespace postingjournal {

// The Linux path of the open company's folder (the folder holding its
// employee folder); "" when no company is open.
std::string CompanyFolderPath();

// Starts keeping the undo of snapshot on disk in the open company's folder.
// False when the journal cannot be written (nothing has been changed):
// whyNot is then the reason, to be told to the person.
bool Begin(platform::FileSnapshot& snapshot, const std::string& operation, const std::string& subject,
           std::string& whyNot);

// What the journal of a run of postings names: told at the next start when
// it was undone.
inline constexpr const char* kRunOperation = "recording checks from the payroll queue";

// A run of postings made one after the other (the checks recorded from the
// payroll queue in one pass): they share one journal in the open company's
// folder, and their files are flushed once, when the run ends
// (platform::JournalBatch). A run stopped by the end of the process is
// undone whole at the next start.
class Run {
public:
    // operation: what the journal names, told when the run is undone.
    explicit Run(const std::string& operation = kRunOperation);
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    // Makes the run all or nothing (Process All): a change whose undo cannot
    // be written (a full disk) leaves the run's journal as it is instead of
    // committing the earlier changes, the run takes no further change, and
    // undo() then puts back every change of it.
    void allOrNothing() { batch_.allOrNothing(); }
    // Undoes every change of the run since its last commit and ends it.
    // True when that was done now; false when a file could not be put back
    // (logged): the journal stays and the next start undoes the run.
    bool undo();
    // Whether a change of the run could not be written or put back, so that
    // the run takes no further change (its journal waits for finish(),
    // undo() or the next start).
    bool broken() const { return batch_.abandoned(); }
    // Makes every posting of the run durable. False when that failed: the
    // postings made since the run's last commit (commits(); every posting
    // when there was none) have then been undone (or, when even that
    // failed, are undone at the next start), and the failure is logged.
    bool finish();
    // Whether finish() failed and could not undo the run now either: the
    // next start undoes its postings since its last commit.
    bool leftToNextStart() const { return leftToNextStart_; }
    // How many times the run has committed so far (before a file its journal
    // names was changed between two postings): a posting made before a
    // commit stays whatever becomes of the run.
    int commits() const { return batch_.commits(); }
    // The files whose companions the run is likely to rewrite one after the
    // other: their undo is then written together, at the first of those
    // rewrites (platform::JournalBatch::expectCompanionRewrites).
    void expectCompanionRewrites(std::vector<FSSpec> specs) { batch_.expectCompanionRewrites(std::move(specs)); }
    // The files the run's postings are about to change one after the other:
    // their undo goes into the journal together, at the run's first posting
    // (platform::JournalBatch::expectChanges).
    void expectChanges(std::vector<FSSpec> specs) { batch_.expectChanges(std::move(specs)); }

private:
    friend void NotePostedInRun(const std::string& check);
    friend std::vector<std::string> PostedInRunSinceCommit();
    std::string folder_;
    platform::JournalBatch batch_;
    // The checks posted in it, each with the run's commits before it.
    std::vector<std::pair<int, std::string>> posted_;
    bool leftToNextStart_ = false;
};
// Whether a run of the open company lives: a change of its files is then
// part of the run (Begin joins the run's journal).
bool InRun();

// A check posted in the live run (its number, or "the direct deposit", and
// the employee): a run undone at the next start undoes it too, unless the
// run commits first.
void NotePostedInRun(const std::string& check);
// The checks noted in the live run since its last commit, in order: those
// that the next start undoes with the run when the run's journal is left.
std::vector<std::string> PostedInRunSinceCommit();
// Whether the live run could not commit or put a change back, and leaves its
// journal to the next start (which undoes its checks since its last commit).
bool RunLeftForNextStart();
// What a check that failed tells of the rest of the disk, from `earlier`
// (PostedInRunSinceCommit before the check): "" when the run goes on or
// holds no earlier check, else that they are undone at the next start.
std::string EarlierChecksUndoneAtNextStart(const std::vector<std::string>& earlier);
// The first namedAtMost checks of a list joined, the rest counted ("and 4
// more"), to fit a message.
std::string CheckList(const std::vector<std::string>& checks, std::size_t namedAtMost);

// Undoes the unfinished change left in the company folder at companyPath
// (named companyName), if any: tells the person which change was undone and
// adds a line to the company's "Payroll Log". False when the company must
// not be opened: its journal cannot be read (it is kept) or a file could
// not be put back; the person has been told, naming the company.
bool RecoverCompanyFolder(const std::string& companyPath, const std::string& companyName);

// Every company folder of the payroll folder at payrollPath, at start. A
// journal that cannot be read (or applied) is left for the opening of its
// company, which refuses and says so.
void RecoverPayrollFolder(const std::string& payrollPath);

// A journal found but not read whole (emptied, cut short, nothing after its
// header) is undone as far as it reaches; it may not name every file its
// change touched, so the files of the company are then checked against each
// other (postingcrosscheck::Disagreements) at once when the company is the
// open one, else when it has been opened (the openings call this), and the
// person is told which checks are not in all of their files, or that they are.
void CrossCheckOpenedCompany();

}  // namespace postingjournal
