// The bytes of a set of files as they stood, to put back when a change that
// spans several files fails halfway: each file's data fork and its companion
// (resource fork and Finder information), and of a folder the files it holds.
//
// A file's bytes are kept only when the file layer is about to change it
// (NoteChangeComing below), so remembering a folder of large registers costs
// nothing until one of them is written. Putting back writes each changed file
// beside and swaps it in (Durable.h), removes the files that did not exist
// when they were remembered, and leaves files that no one remembered alone.
// Every change to files goes through the file layer, which tells the live
// snapshots first.
//
// A snapshot may also keep its undo on disk (journal below, Journal.h): each
// remembered file's undo record is then flushed before the file is first
// changed, so that a change that dies halfway with the process is undone at
// the next start. The file layer refuses a change whose record could not be
// written.
#pragma once

#include <memory>
#include <optional>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/MacTypes.h"

namespace platform {

class FileSnapshot {
public:
    FileSnapshot();
    ~FileSnapshot();
    FileSnapshot(const FileSnapshot&) = delete;
    FileSnapshot& operator=(const FileSnapshot&) = delete;

    // Remembers one file (present or not).
    void add(const FSSpec& spec);
    // Remembers one file, and keeps its companion's bytes whole from the
    // start (up to kWholeFromStartLimit bytes): a change that rewrites the
    // companion then needs no journal record, nor flush, of its own first.
    void addWithCompanionWhole(const FSSpec& spec);
    // Larger ones (a long queue) are journaled by the ranges a change writes:
    // copying them whole into each posting's record costs more than a flush.
    static constexpr std::uintmax_t kWholeFromStartLimit = 64 * 1024;
    // Under a JournalBatch it is kept whole up to this size at the run's
    // first change of it (once for the whole run).
    static constexpr std::uintmax_t kWholeInRunLimit = 4 * 1024 * 1024;
    // Remembers the companion of one file (not its data fork), kept whole
    // from the start as addWithCompanionWhole keeps it.
    void addCompanionWhole(const FSSpec& spec);
    // The same, given the companion's Linux path (CompanionPathOfSpec).
    void addCompanionWhole(const std::string& companionPath);
    // Remembers every file of a folder (not its subfolders) and that no other
    // file was there.
    void addFolder(LongInt dirID);
    // Puts every remembered file and folder back as it was; the first error
    // (after trying every file) or noErr.
    OSErr restore() const;
    // Forgets what was remembered.
    void clear();
    // The file at path (a Linux path) may be made while the change runs but
    // is no part of it (a log that tells what the change did, also when it
    // was undone): unless remembered, it is not kept as new.
    void leaveOut(const std::string& path);

    // Keeps the undo on disk too, in the journal of the folder at folderPath
    // (a company folder), from now until commit() or restore(). False (errno
    // set) when the journal cannot be made (EEXIST: one waits for its
    // recovery); true and nothing kept on disk while another snapshot's
    // journal is open (the outer change covers this one) or journaling is
    // off.
    bool journal(const std::string& folderPath, const std::string& operation, const std::string& subject);
    // The change is complete: every grown file is flushed and the journal
    // removed (the commit point). False when that failed: the journal stays
    // for the next start, or until restore() puts the files back and removes
    // it. A snapshot that dies with its journal open commits, unless an
    // exception unwinds it: then it puts every file back (restore).
    bool commit();
    // commit(), its failure told as an error: dskFulErr when the disk is
    // full, ioErr for any other.
    OSErr commitErr();
    bool journaled() const { return journal_ != nullptr; }
    // Makes this change one change of the live run (JournalBatch) when the
    // file at path lies inside the run's folder and no change of the run is
    // under way (RunTakesChanges): its undo goes into the run's journal
    // (flushed before the file is touched, unless the journal puts the file
    // back already), its files are written in place and flushed with the
    // run's others at the run's end, and a run undone at the next start
    // undoes it too. False when it is no change of a run: nothing is kept on
    // disk then (errno set when the run's journal could not take it).
    bool joinRunHolding(const std::string& path);
    // Whether a run lives that would take a change now (joinRunHolding):
    // cheap, for the writers that ask before they look up a path.
    static bool RunTakesChanges();

    // The file at path (a Linux path) is about to be written, made, removed
    // or renamed: every live snapshot that remembers it keeps its bytes now;
    // a file about to be made inside a journaled snapshot's folder is kept
    // by it as new (its undo removes it) even when it was not remembered.
    // False (errno set) when a journal record could not be written: the
    // change must not be made. bytesNow, when given, are the file's bytes as
    // they stand (read by the caller a moment ago): they are kept as they are.
    static bool NoteChangeComing(const std::string& path, const std::vector<char>* bytesNow = nullptr);
    // Bytes are about to be added at the end of the file at path and nothing
    // else of it changes: its length is enough to put it back.
    static bool NoteAppendComing(const std::string& path);
    // Whether a live snapshot that keeps its undo in a journal remembers the
    // file at path: such a file may be written in place (its undo is on disk
    // before each change) instead of through a copy that takes its place.
    static bool JournalCovers(const std::string& path);
    // The file at path was written in place (its undo noted before): every
    // live journaled snapshot that remembers it flushes it when it commits.
    static void NoteWrittenInPlace(const std::string& path);
    // The size bytes at offset of the file at path (of length `length` now)
    // are about to be overwritten or cut off in place: every live snapshot
    // that remembers it keeps its length as it was and the bytes of that
    // range it may have to put back (none past the remembered length).
    static bool NoteRangeComing(const std::string& path, std::uint64_t offset, std::uint64_t size,
                                std::uint64_t length);
    // Whether a change of the live JournalBatch is under way (a live
    // snapshot keeps its undo in the run's journal).
    static bool InsideRun();
    // The same for several ranges (offset, size) of one file at once: a
    // journal keeps their old bytes in one flushed write.
    static bool NoteRangesComing(const std::string& path,
                                 const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges,
                                 std::uint64_t length);

private:
    struct Entry {
        std::string path;  // Linux path
        bool existed = false;
        bool lengthOnly = false;  // only added to since: cut back to length
        std::uintmax_t length = 0;
        bool touched = true;  // false: its length was recorded, the file not yet changed
        std::vector<char> bytes;
        // Bytes overwritten in place since, as they were, oldest first
        // (lengthOnly entries only).
        std::vector<std::pair<std::uint64_t, std::vector<char>>> ranges;
    };
    struct Folder {
        std::string path;                 // Linux path
        std::vector<std::string> names;   // the files it held when remembered
    };
    bool remembers(const std::string& path) const;
    // Whether path names a file that does not exist yet inside the folder
    // whose journal this snapshot keeps: whatever the change makes there is
    // part of it, remembered or not, and goes when it is undone.
    bool makesInJournalFolder(const std::string& path) const;
    // (bytesNow: the file's bytes as they stand, when known; else read once
    // into *read, which the next snapshot's keep uses.)
    bool keep(const std::string& path, bool appendOnly, const std::vector<char>* bytesNow = nullptr,
              std::optional<std::vector<char>>* read = nullptr);
    bool keepRange(const std::string& path, std::uint64_t offset, std::uint64_t size);
    bool keepRanges(const std::string& path, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges);

    std::vector<std::string> files_;  // Linux paths of remembered files
    std::vector<std::string> wholeFromStart_;  // those kept whole when the journal starts
    std::vector<std::string> leftOut_;  // Linux paths of files that are no part of the change
    std::vector<Folder> folders_;
    std::vector<Entry> kept_;         // the files changed since, as they stood
    mutable bool restoring_ = false;
    // The exceptions under way when it was made: one that dies while another
    // unwinds the change (a stop asked for while a question of the change
    // waited) puts the files back instead of committing a change cut short.
    int uncaughtAtStart_ = 0;
    // The journal that keeps the undo on disk: the snapshot's own, or the
    // one a JournalBatch shares among its changes (then ownJournal_ is empty).
    std::unique_ptr<journal::Journal> ownJournal_;
    mutable journal::Journal* journal_ = nullptr;
};

// A run of journaled changes of one folder made one after the other (the
// checks recorded from the payroll queue): while it lives, the snapshots
// that keep their undo in that folder share one journal. It is made by the
// first of them (named after the run) and each change adds its undo records
// to it (flushed before its files are touched, as alone); a change that
// completes keeps its records and leaves its files unflushed, and the end of
// the run flushes every file the run wrote once and removes the journal:
// that is the commit of the whole run. A change that fails is put back by
// its snapshot at once; its records stay and undo nothing more. A change
// whose undo records cannot be written (a full disk) has touched nothing:
// the run then commits its earlier changes and goes on. A process
// that dies before the run's end leaves the journal, and the next start
// undoes every change of the run, the completed ones too (their files may
// not have reached the disk): each change is then in none of its files.
// A file that the run's journal names, changed between two of its changes
// (outside them), makes the run commit first, so that undoing the run never
// reaches back past a change its journal does not hold: by the program (the
// file layer tells the run before it writes), or by another program (the
// folders of the files the journal names are watched from the end of the
// change that named them, and whatever was done to one of those files since
// the run's last change is looked at before its next change joins; what was
// done during a change to a file the change itself did not write makes the
// run commit at that change's end). A run that commits for another
// program's change first marks its journal complete, so that a stop during
// that commit keeps the run's changes and the other program's as they stand.
class JournalBatch {
public:
    JournalBatch(std::string folderPath, std::string operation, std::string subject);
    ~JournalBatch();  // finishes, when finish() was not called
    JournalBatch(const JournalBatch&) = delete;
    JournalBatch& operator=(const JournalBatch&) = delete;

    // The commit of the run: every file its changes wrote flushed, the
    // journal removed and its folder flushed. True when the run made no
    // journal. False (errno set) when that failed: the journal is still on
    // disk, and undoing it (journal::Recover) puts back every change of the
    // run; until then no other change of the folder can start.
    bool finish();
    // Whether a change of the run left its journal on disk (its files could
    // not be put back): the run's changes are undone at the next start.
    bool abandoned() const { return abandoned_; }
    // Makes the run all or nothing: a change whose undo records cannot be
    // written leaves the journal open (nothing is committed) and the run
    // takes no further change; its owner then undoes it (journal::Recover)
    // or leaves it to the next start.
    void allOrNothing() { allOrNothing_ = true; }
    // Ends the run without a commit: the journal, if any, stays on disk for
    // journal::Recover or the next start.
    void abandonNow();
    const std::string& folder() const { return folder_; }
    // Whether a run of the folder at folderPath lives and takes changes.
    static bool LiveFor(const std::string& folderPath);
    bool journalOpen() const { return journal_.open(); }
    // Whether the run's journal holds an undo record of the file at path.
    bool journalNames(const std::string& path) const { return journal_.open() && journal_.names(path); }
    // Commits the run's changes so far: the next change starts a new
    // journal. False (errno set) when that failed (the journal stays).
    bool commitNow();
    // How many times the run has committed so far: a change made before a
    // commit stays whatever becomes of the run after it.
    int commits() const { return commits_; }
    // The files whose companions the run's changes are likely to rewrite one
    // after the other (the hours Process All keeps for each employee it
    // queues): when a change of the run first keeps one of them whole, the
    // others (inside the run's folder, up to kWholeFromStartLimit bytes) are
    // kept whole in the same journal write and flush, so that the changes
    // of the rest need no record, nor flush, of their own. Nothing is read
    // or written when no change rewrites one. A file so kept that the run
    // never changes is put back unchanged when the run is undone.
    void expectCompanionRewrites(std::vector<FSSpec> specs) { expected_ = std::move(specs); }
    // The files the run's changes are about to change one after the other
    // (each employee file, pay history and pension register of the checks a
    // record pass posts): at the run's first change the length of each
    // (inside the run's folder) and its companion whole (up to
    // kWholeFromStartLimit bytes) are recorded with that change's own
    // records, in one journal write and flush, so that the changes of the
    // others need no record, nor flush, of their own for them. Only once: a
    // file so named that is changed between two changes makes the run commit
    // (as any file its journal names), and recording them all again after
    // each such commit would cost the pass far more than it saves.
    // A grow record only cuts a file back to that length: a change that
    // then writes the file other than at its end records its old bytes
    // first (FileSnapshot::NoteChangeComing, NoteRangeComing), as any. A
    // file so recorded that the run never changes is left as it was when the
    // run is undone.
    void expectChanges(std::vector<FSSpec> specs) { expectedChanges_ = std::move(specs); }
    // The program is about to change the file at path (its bytes, its date
    // or its mode): while a run watches, what the watch then sees of it is
    // the program's own doing. The file layer's writers tell the run through
    // FileSnapshot; a writer that changes only a date or a mode tells it here.
    static void NoteOwnWrite(const std::string& path);

private:
    friend class FileSnapshot;
    // Adds to wholes (the whole records a change is about to write) the
    // companions expectCompanionRewrites named, when one of wholes is one of
    // them (the first time only).
    void addExpected(std::vector<std::pair<std::string, std::vector<char>>>& wholes, const journal::Journal& j);
    // Adds to lengths and toRead (the records the first change of a journal
    // of the run is about to write; toRead's companions are read as their
    // records are written) the files expectChanges named, leaving out those
    // wholes holds already.
    void addExpectedChanges(std::vector<std::pair<std::string, std::uint64_t>>& lengths,
                            const std::vector<std::pair<std::string, std::vector<char>>>& wholes,
                            std::vector<std::pair<std::string, std::uint64_t>>& toRead, const journal::Journal& j);
    // The end of a change of the run: the folders of the files its journal
    // came to name are watched from now on, and what the change itself did
    // to them is let go.
    void changeEnded();
    // Before a change joins the run: whether a file the open journal names
    // was changed (written, replaced, renamed, removed, its companion too)
    // since the run's last change, or whether that cannot be told (the
    // folders could not be watched, or too much happened to keep track of).
    bool changedSinceLastChange();
    // Reads what happened in the watched folders since the last reading:
    // true when it touched a file the open journal names.
    // Events of the files in own (written by the program during the change
    // just ended) are let go.
    bool readWatch(const std::unordered_set<std::string>* own);
    void stopWatching();
    // The run's changes so far are complete and a file its journal names was
    // changed from outside: the journal marks them complete (so that a stop
    // during the commit keeps them and that change), then the run commits.
    bool commitAfterOutsideChange();
    std::unordered_set<std::string> ownWrites_;  // since the last reading of the watch
    std::string folder_, operation_, subject_;
    journal::Journal journal_;
    bool finished_ = false;
    bool abandoned_ = false;
    bool allOrNothing_ = false;
    // expectCompanionRewrites: the files, and their companions' paths once
    // looked up (at the first whole record of the run).
    std::vector<FSSpec> expected_;
    std::vector<std::string> expectedPaths_;
    // expectChanges: the files, until the run's first change records them.
    std::vector<FSSpec> expectedChanges_;
    int commits_ = 0;
    // The watch of the folders of the files the journal names (inotify).
    int watch_ = -1;
    bool watchLost_ = false;  // a folder could not be watched, or events were lost
    std::unordered_map<int, std::string> watched_;  // each watch's folder
};

}  // namespace platform
