// The undo journal of a change that spans several files and must be all or
// nothing even when the process dies halfway (a kill, a crash, a power cut).
//
// One journal per company folder at a time: "<folder>/.journal", a plain
// data file without companion. It starts with a header (magic number,
// version, what the change is and what it concerns) and holds one undo
// record for each file before that file is first changed:
//   grow  path old_length  - bytes are added at the end: cut back to old_length;
//   new   path             - the change makes the file: remove it;
//   range path offset bytes - bytes changed in place: write the old ones back;
//   whole path bytes        - the file is rewritten whole: put the old bytes back;
//   moved path from         - the file or folder at from takes the name path:
//                             give it its old name again (only while path is
//                             there and from is not, so a record written for
//                             a rename that was never made undoes nothing);
//   folder path             - the change makes the folder: remove it when it
//                             holds nothing (files whose names begin with
//                             "._", companions of files gone and scratch
//                             copies, go with it); a folder that holds
//                             anything else stays as it is.
//   kept                    - the changes recorded before it are complete:
//                             they stay as they stand, their files flushed.
// Each record carries its length, the number of the flush it goes to disk
// with, and a CRC-32 sealed with the journal's own number (in its header),
// and is flushed to disk (the folder too, after the journal is made) before
// the file is touched. When every file is written and flushed the journal
// is removed: that removal is the commit. A journal found later (at start,
// at a company's opening) means a change that did not finish: its complete
// records are applied in reverse order and it is removed. From the first
// record that is not whole on (cut short, zeros, bytes an earlier journal
// left on the disk: a file system may keep a file's new length before its
// bytes) the journal is a torn tail, ignored: those records never finished
// their flush, so their files were not yet changed. A record that is not
// whole but is followed by one of a later flush is damage; a journal with
// damage, or that cannot be read, is kept. A journal whose first bytes are
// zeros never reached the disk at all: nothing to undo.
//
// Paths are stored relative to the volume's root folder (the user's home);
// a record naming a path outside it makes the journal unreadable.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace platform::journal {

inline constexpr const char* kJournalName = ".journal";
// An empty file beside the journal while its change is open (made when the
// journal's first record reaches the disk, removed before the journal at
// the commit): a mark without a journal is a change whose journal was lost.
inline constexpr const char* kOpenMarkName = ".journal-open";

class Journal {
public:
    Journal() = default;
    ~Journal();  // a journal neither committed nor undone stays on disk
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Makes "<folderPath>/.journal" with its header, flushed with its folder.
    // False (errno set) when it cannot be made, or when a journal is there
    // already (EEXIST): an earlier change waits for its recovery.
    bool begin(const std::string& folderPath, const std::string& operation, const std::string& subject);
    bool open() const { return fd_ >= 0; }
    const std::string& folder() const { return folder_; }
    // Whether a record of the journal names the file at path.
    bool names(const std::string& path) const { return named_.count(path) != 0; }
    // The folders of the files its records came to name since the last call
    // (each folder once per journal).
    std::vector<std::string> takeNewFolders() { return std::exchange(newFolders_, {}); }
    // Whether the journal's records put the file at path back whole (it was
    // made or kept whole): any later change of it needs no record.
    bool putsBackWhole(const std::string& path) const;
    // Whether they cut it back to a length or put it back whole: a later
    // grow record of it adds nothing (appends to it need no record).
    bool putsBackLength(const std::string& path) const;

    // One undo record each, flushed before returning; false (errno set) when
    // it could not be written: the change must not touch the file then. A
    // record that the journal's earlier ones make needless (PutBack below)
    // is left out, and nothing written or flushed when none is left.
    bool recordGrow(const std::string& path, std::uint64_t oldLength);
    bool recordNew(const std::string& path);
    bool recordRange(const std::string& path, std::uint64_t offset, const std::vector<char>& oldBytes);
    bool recordWhole(const std::string& path, const std::vector<char>& oldBytes);
    // A moved record for each rename (from, to), all flushed at once: renames
    // that may be made after it, in the order given, the files they move kept
    // whole under one name or the other (a rename copies nothing).
    bool recordMoves(const std::vector<std::pair<std::string, std::string>>& moves);
    // A folder record: the folder at path is about to be made (it is not
    // there now).
    bool recordFolder(const std::string& path);
    // A new record for each file about to be made, all flushed at once.
    bool recordNews(const std::vector<std::string>& paths);
    // A range record for each (offset, old bytes) of one file, all flushed at
    // once: a file rewritten in place where only a few runs of its bytes
    // change (recovery puts them back in reverse order, as every record).
    bool recordRanges(const std::string& path, const std::vector<std::pair<std::uint64_t, std::vector<char>>>& ranges);
    // A grow record for each file (path, length), all flushed at once: the
    // lengths of files a change may add to, taken before it starts, so that
    // each first append needs no record and no flush of its own. Untouched
    // files are cut back to the length they still have. A file so recorded
    // that is then written is named to flushAtCommit. The whole records of
    // wholes (path, bytes) go with them, in the same flush: small files the
    // change is about to rewrite. So do those of toRead (path, length), each
    // read as its record is written (many companions are never held at
    // once); one whose length is no longer that is left out.
    bool recordGrows(const std::vector<std::pair<std::string, std::uint64_t>>& files,
                     std::vector<std::pair<std::string, std::vector<char>>> wholes = {},
                     const std::vector<std::pair<std::string, std::uint64_t>>& toRead = {});
    void flushAtCommit(const std::string& path);

    // The changes recorded so far are complete, and a file they name was
    // changed by another program since: a record, flushed before returning,
    // that keeps them all as they stand (a start that finds the journal
    // flushes their files and puts none of them back, so that the other
    // program's change is never undone; records written after it are undone
    // as usual). False (errno set) when it could not be written.
    bool markComplete();
    // Flushes every file that was grown (the files rewritten whole are
    // flushed by their writers; many files at once, with the file system
    // that holds them), then removes the journal and flushes its folder. False (errno set) when something failed: the journal then
    // stays, so that the change is undone at the next start.
    bool commit();
    // Removes the journal after the change was undone in the process (the
    // files are back as they were): as commit, without the files.
    bool discard();
    // Lets the journal go and leaves it on disk (the change could not be
    // undone in the process: the next start undoes it).
    void abandon();

private:
    bool append(char kind, const std::string& path, std::uint64_t number, const std::vector<char>& bytes);
    // One framed record added to out; false (errno set) when it cannot be.
    bool frame(char kind, const std::string& path, std::uint64_t number, const std::vector<char>& bytes,
               std::string& out) const;
    // Writes records at the journal's end and flushes them (the folder too,
    // the first time).
    bool put(const std::string& records);
    // What the records written so far put back of each file they name: all
    // of them together put the file back as it was when the journal began,
    // so a record that would add nothing to that is not written (a run of
    // changes that touch the same file again needs no record, nor flush,
    // for it after the first).
    struct PutBack {
        bool whole = false;  // made or kept whole since the journal began: put back entirely
        bool cut = false;    // cut back to `length` (a grow record)
        std::uint64_t length = 0;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;  // [from, to) kept by range records, in order
        // The parts (offset, size) of [offset, offset + size) not put back.
        std::vector<std::pair<std::uint64_t, std::uint64_t>> missing(std::uint64_t offset, std::uint64_t size) const;
        // What a record of kind (its number, and size bytes for a range) adds.
        void add(char kind, std::uint64_t number, std::uint64_t size);
    };
    std::unordered_map<std::string, PutBack> putBack_;
    int fd_ = -1;
    // The folder the journal was made in, opened once when it began: the
    // journal and its mark are made and removed there, whatever stands at
    // the folder's path by then.
    int dirFd_ = -1;
    // The journal's own number, sealed into each of its records' CRC-32.
    std::uint64_t nonce_ = 0;
    // The flushes of its records so far, and whether the next record framed
    // is the first of its flush: each record carries both, so that a record
    // that is not whole can be told a torn tail (its flush never finished)
    // from damage (a later flush's record follows it).
    std::uint32_t flushes_ = 0;
    mutable bool firstOfFlush_ = true;
    bool durable_ = false;  // the journal and its name are flushed to disk
    bool marked_ = false;   // its open mark was made
    std::string folder_;
    std::vector<std::string> grown_;
    mutable std::unordered_set<std::string> named_;  // the files its records name
    mutable std::unordered_set<std::string> folders_;  // their folders
    mutable std::vector<std::string> newFolders_;      // those not yet taken (takeNewFolders)
};

// The parts (offset, size) of [from, to) that none of the ranges `kept`
// ([first, end), ordered by first) holds.
std::vector<std::pair<std::uint64_t, std::uint64_t>> Uncovered(
    std::uint64_t from, std::uint64_t to, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& kept);

// What Recover found.
enum class Outcome {
    kNone,        // no journal
    kUndone,      // a journal was there: every file it names is as it was
    kUnreadable,  // a journal that cannot be read: kept, nothing changed
    kFailed,      // a file could not be put back: the journal is kept
    kBlocked,     // the journal's or its mark's name holds what the program
                  // never makes there (a link, dangling or not, a folder):
                  // nothing is read or written through it (failedPath names it)
};
struct Recovery {
    Outcome outcome = Outcome::kNone;
    std::string operation;  // from the header, when it could be read
    std::string subject;
    std::string failedPath;  // the file that could not be put back (kFailed), or in the way (kBlocked)
    // Whether the journal was read whole (kUndone): false when it was gone
    // (its open mark left alone), empty, its header cut short or zeros,
    // nothing followed its header, or a torn tail was ignored. A change stopped by the end of the process leaves such a
    // journal before it touches a file, but so does a journal cut or emptied
    // afterwards: the files are then to be checked against each other.
    bool whole = true;
    // Whether the journal marked the changes recorded before its last mark
    // complete (markComplete): those stay as they stand and only the records
    // after it were undone.
    bool kept = false;
};
// Applies the journal of a folder, if there is one.
Recovery Recover(const std::string& folderPath);

// The bytes of a file, in one read of the length it has when opened (none
// when it cannot be read): what a record or an undo keeps of a file whole.
std::vector<char> ReadWhole(const std::string& path);

// The benchmark measures postings with and without the journal; everything
// else keeps it on.
void SetJournalingForTesting(bool on);
bool JournalingOn();

}  // namespace platform::journal
