#include "platform/Snapshot.h"
#include "platform/SpecPaths.h"
#include "platform/Seal.h"
#include "platform/SysCalls.h"
#include "platform/StopSignals.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <unordered_set>

#include "platform/Durable.h"
#include "platform/DurableNames.h"
#include "platform/DurableOpen.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/ForkGrowth.h"
#include "platform/KeptCopies.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// The snapshots alive now, oldest first.
std::vector<FileSnapshot*>& Live() {
    static std::vector<FileSnapshot*> live;
    return live;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Scratch copies of files being rewritten, the journal that keeps the undo
// of a change and the lock of a folder are no files of a folder.
bool IsScratch(const std::string& name) {
    return name.rfind("._._", 0) == 0 || name == journal::kJournalName || name == kFolderLockName;
}

// Whether the Linux path names something inside the folder at folder (or
// further below it).
bool IsInside(const std::string& path, const std::string& folder) {
    return !folder.empty() && path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// The Linux paths of the files specs names that lie inside the folder at
// inside, each name after prefix ("._": their companions). Each folder is
// looked up once (the files of a run share one or two); a name spelled
// otherwise than on disk is left out (to the record of its own change).
std::vector<std::string> PathsInside(const std::vector<FSSpec>& specs, const std::string& inside,
                                     const char* prefix) {
    std::vector<std::pair<LongInt, std::string>> folders;
    std::vector<std::string> paths;
    for (const FSSpec& spec : specs) {
        const LongInt parID = spec.parID;  // (a copy: the record is packed)
        auto it = std::find_if(folders.begin(), folders.end(), [&](const auto& f) { return f.first == parID; });
        if (it == folders.end()) it = folders.insert(folders.end(), {parID, PathOfDirID(parID)});
        if (!IsGoodFileName(spec.name)) continue;
        std::string path = it->second + "/" + prefix + DiskNameOf(spec.name);
        if (IsInside(path, inside)) paths.push_back(std::move(path));
    }
    return paths;
}

// The run of changes alive now, if any.
JournalBatch*& CurrentBatch() {
    static JournalBatch* batch = nullptr;
    return batch;
}

}  // namespace

JournalBatch::JournalBatch(std::string folderPath, std::string operation, std::string subject)
    : folder_(std::move(folderPath)), operation_(std::move(operation)), subject_(std::move(subject)) {
    if (!CurrentBatch()) CurrentBatch() = this;
}

JournalBatch::~JournalBatch() {
    finish();
    stopWatching();
    if (CurrentBatch() == this) CurrentBatch() = nullptr;
}

void JournalBatch::stopWatching() {
    if (watch_ >= 0) ::close(watch_);
    watch_ = -1;
    watched_.clear();
}

namespace {
// What another program may do to a file of a watched folder, or to the
// folder itself.
constexpr std::uint32_t kWatchedEvents = IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                         IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
}  // namespace

bool JournalBatch::readWatch(const std::unordered_set<std::string>* own) {
    if (watch_ < 0) return false;
    bool named = false;
    alignas(struct inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(watch_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0 && errno != EAGAIN) watchLost_ = true;
            break;
        }
        for (ssize_t at = 0; at + ssize_t(sizeof(struct inotify_event)) <= n;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            at += ssize_t(sizeof(struct inotify_event) + event->len);
            const auto folder = watched_.find(event->wd);
            if (event->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
                // Events lost, or a watched folder gone or moved: its files
                // may be anything now.
                named = true;
                if ((event->mask & IN_IGNORED) && folder != watched_.end()) watched_.erase(folder);
                continue;
            }
            if (event->len == 0 || folder == watched_.end()) continue;
            const std::string path = folder->second + "/" + event->name;
            if (journal_.open() && journal_.names(path) && !(own && own->count(path))) named = true;
        }
        // A read with room left for the longest event took all there was.
        if (std::size_t(n) + sizeof(struct inotify_event) + NAME_MAX + 1 <= sizeof buffer) break;
    }
    return named;
}

void JournalBatch::changeEnded() {
    for (const std::string& folder : journal_.takeNewFolders()) {
        if (watchLost_) continue;
        if (watch_ < 0) watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        const int wd = watch_ < 0 ? -1 : ::inotify_add_watch(watch_, folder.c_str(), kWatchedEvents);
        if (wd < 0) {
            watchLost_ = true;
            continue;
        }
        watched_[wd] = folder;
    }
    // The change's own writes are let go; anything else done to a file the
    // journal names while the change ran was done by another program: the
    // run commits at once, its changes so far marked complete first, so
    // that no stop from now on undoes that program's change.
    const bool outside = readWatch(&ownWrites_);
    ownWrites_.clear();
    if (outside && journal_.open() && !abandoned_) commitAfterOutsideChange();
}

bool JournalBatch::changedSinceLastChange() {
    const bool named = readWatch(nullptr);
    ownWrites_.clear();
    return journal_.open() && (named || watchLost_);
}

bool JournalBatch::commitAfterOutsideChange() {
    // (When the mark cannot be written the commit is still the best left.)
    if (journal_.open()) journal_.markComplete();
    return commitNow();
}

void JournalBatch::NoteOwnWrite(const std::string& path) {
    seal::ForgetKnownSeal(path);
    JournalBatch* batch = CurrentBatch();
    if (batch && batch->watch_ >= 0) batch->ownWrites_.insert(path);
}

bool FileChangeUnderWay() {
    const JournalBatch* batch = CurrentBatch();
    return !Live().empty() || (batch && batch->LiveFor(batch->folder()));
}

bool JournalBatch::LiveFor(const std::string& folderPath) {
    const JournalBatch* batch = CurrentBatch();
    return batch && !batch->finished_ && !batch->abandoned_ && batch->folder_ == folderPath;
}

bool JournalBatch::commitNow() {
    if (!journal_.open()) return true;
    if (journal_.commit()) {
        ++commits_;
        return true;
    }
    const int e = errno;
    journal_.abandon();
    abandoned_ = true;
    errno = e;
    return false;
}

void JournalBatch::abandonNow() {
    journal_.abandon();
    abandoned_ = true;
    finished_ = true;
    if (CurrentBatch() == this) CurrentBatch() = nullptr;
}

bool JournalBatch::finish() {
    if (finished_) return !abandoned_ && !journal_.open();
    finished_ = true;
    stopWatching();
    if (CurrentBatch() == this) CurrentBatch() = nullptr;
    if (abandoned_) {
        errno = EIO;
        return false;
    }
    // When the commit fails the journal stays on disk: undoing it puts back
    // the run's changes since its last commit.
    return commitNow();
}

FileSnapshot::FileSnapshot() : uncaughtAtStart_(std::uncaught_exceptions()) { Live().push_back(this); }

FileSnapshot::~FileSnapshot() {
    // A change that an exception cuts short is undone, never kept half made.
    if (std::uncaught_exceptions() > uncaughtAtStart_)
        restore();
    else
        commit();
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

bool FileSnapshot::journal(const std::string& folderPath, const std::string& operation, const std::string& subject) {
    if (!journal::JournalingOn()) return true;
    for (const FileSnapshot* s : Live())
        if (s->journal_ && s->journal_->open()) return true;  // the outer change keeps the undo
    // The run this change is part of shares its journal, made by its first change.
    JournalBatch* batch = CurrentBatch();
    if (batch && batch->folder_ != folderPath) batch = nullptr;
    std::unique_ptr<journal::Journal> own;
    journal::Journal* j = nullptr;
    bool firstOfJournal = false;  // (of the run's)
    if (batch) {
        if (batch->abandoned_) {
            errno = EEXIST;  // the run's journal waits for the next start
            return false;
        }
        // A file the run's journal names that another program changed since
        // the run's last change: the run commits first, so that undoing it
        // never puts back bytes over that change.
        if (batch->changedSinceLastChange() && !batch->commitAfterOutsideChange()) return false;
        firstOfJournal = !batch->journal_.open();
        if (firstOfJournal && !batch->journal_.begin(folderPath, batch->operation_, batch->subject_)) return false;
        j = &batch->journal_;
    } else {
        own = std::make_unique<journal::Journal>();
        if (!own->begin(folderPath, operation, subject)) return false;
        j = own.get();
    }
    // The length of every remembered file, recorded and flushed at once: the
    // registers and histories a change adds to then need no record, and no
    // flush, of their own before their first append.
    std::vector<std::pair<std::string, std::uint64_t>> lengths;
    std::vector<std::pair<std::string, std::vector<char>>> wholes;
    std::vector<Entry> entries;
    std::vector<std::string> sealCompanions;  // (CompanionRewrittenAtCommit)
    const auto note = [&](const std::string& path) {
        if (std::any_of(kept_.begin(), kept_.end(), [&](const Entry& e) { return e.path == path; })) return;
        // A file the run's journal cuts back or puts back whole needs no
        // record: its length (or bytes) for this change's own undo are taken
        // when the change first writes it (keep), as it stands then.
        if (j->putsBackLength(path)) return;
        struct stat st {};  // (one look tells the kind and the length)
        if (StatInRun(path, st) != 0 || !S_ISREG(st.st_mode)) return;
        const std::uintmax_t length = std::uintmax_t(st.st_size);
        // A run's journal keeps a file whole once, at its first change of
        // the file: the later changes of the run need no record of it.
        const bool firstOfRun = batch && !j->names(path);
        if ((length <= kWholeFromStartLimit || (firstOfRun && length <= kWholeInRunLimit)) &&
            !j->putsBackWhole(path) &&
            std::find(wholeFromStart_.begin(), wholeFromStart_.end(), path) != wholeFromStart_.end()) {
            Entry e;
            e.path = path;
            e.existed = true;
            e.bytes = journal::ReadWhole(path);
            if (e.bytes.size() == length) {
                e.touched = false;
                wholes.emplace_back(path, e.bytes);
                entries.push_back(std::move(e));
                return;
            }
        }
        lengths.emplace_back(path, length);
        if (auto companion = seal::CompanionRewrittenAtCommit(path)) sealCompanions.push_back(std::move(*companion));
        Entry e;
        e.path = path;
        e.existed = true;
        e.lengthOnly = true;
        e.length = length;
        e.touched = false;
        entries.push_back(std::move(e));
    };
    for (const std::string& path : files_) note(path);
    for (const Folder& folder : folders_)
        for (const std::string& name : folder.names) {
            const std::string path = folder.path + "/" + name;
            if (std::find(files_.begin(), files_.end(), path) == files_.end()) note(path);
        }
    if (batch) batch->addExpected(wholes, *j);
    std::vector<std::pair<std::string, std::uint64_t>> toRead;
    if (firstOfJournal) batch->addExpectedChanges(lengths, wholes, toRead, *j);
    // The companions whose seals the commit rewrites go in the same record.
    for (const std::string& companion : sealCompanions) {
        struct stat st {};
        if (j->putsBackWhole(companion) ||
            std::any_of(toRead.begin(), toRead.end(), [&](const auto& r) { return r.first == companion; }) ||
            std::any_of(wholes.begin(), wholes.end(), [&](const auto& w) { return w.first == companion; }) ||
            StatInRun(companion, st) != 0 || !S_ISREG(st.st_mode) || std::uintmax_t(st.st_size) > kWholeFromStartLimit)
            continue;
        toRead.emplace_back(companion, std::uint64_t(st.st_size));
    }
    if (!j->recordGrows(lengths, std::move(wholes), toRead)) {
        const int e = errno;
        // This change touched nothing yet, and the run's earlier changes are
        // whole: they are committed (a full disk leaves no journal for the
        // next start to take for a stop of the program), and the run goes
        // on. When even the commit fails the journal stays for the next
        // start, and the run takes no further change.
        if (batch && batch->allOrNothing_) {
            // (All or nothing: the earlier changes wait for their undo.)
            batch->journal_.abandon();
            batch->abandoned_ = true;
        } else if (batch) {
            batch->commitNow();
        } else {
            j->discard();
        }
        errno = e;
        return false;
    }
    for (Entry& e : entries) kept_.push_back(std::move(e));
    ownJournal_ = std::move(own);
    journal_ = j;
    return true;
}

OSErr FileSnapshot::commitErr() {
    errno = 0;
    if (commit()) return noErr;
    return errno == ENOSPC || errno == EDQUOT ? OSErr(dskFulErr) : OSErr(ioErr);
}

bool FileSnapshot::commit() {
    if (!journal_) return true;
    // A change of a run leaves its files to the run's end.
    if (!ownJournal_) {
        journal_ = nullptr;
        if (JournalBatch* batch = CurrentBatch()) batch->changeEnded();
        return true;
    }
    // A commit that failed keeps the journal open: putting the files back
    // (restore) then removes it, and otherwise it stays for the next start.
    const bool ok = journal_->commit();
    if (ok) {
        ownJournal_.reset();
        journal_ = nullptr;
    }
    return ok;
}

namespace {

// A file the journal of a run names is about to change outside the run's
// changes (between two of them): the journal cannot undo that change, and
// undoing the run past it would put back bytes that no longer belong there,
// so the run commits first (every file it wrote flushed, its journal
// removed); its next change starts a new journal. A file the journal does
// not name is no part of the run. False (errno set) when the commit failed:
// the change must not be made (the journal stays, for the run's end or the
// next start).
bool CommitRunBeforeOutsideChange(const std::string& path) {
    if (seal::WritingSealsAtCommit()) return true;
    JournalBatch* batch = CurrentBatch();
    if (!batch || !batch->journalNames(path) || FileSnapshot::InsideRun()) return true;
    return batch->commitNow();
}

}  // namespace

bool FileSnapshot::NoteChangeComing(const std::string& path, const std::vector<char>* bytesNow) {
    if (!CommitRunBeforeOutsideChange(path)) return false;
    JournalBatch::NoteOwnWrite(path);
    bool ok = true;
    // (Read once for all the snapshots that keep it.)
    std::optional<std::vector<char>> read;
    for (FileSnapshot* s : Live())
        if (!s->restoring_ && (s->remembers(path) || s->makesInJournalFolder(path)) &&
            !s->keep(path, false, bytesNow, &read))
            ok = false;
    return ok;
}

bool FileSnapshot::NoteAppendComing(const std::string& path) {
    if (!CommitRunBeforeOutsideChange(path)) return false;
    JournalBatch::NoteOwnWrite(path);
    bool ok = true;
    for (FileSnapshot* s : Live())
        if (!s->restoring_ && s->remembers(path) && !s->keep(path, true)) ok = false;
    return ok;
}

bool FileSnapshot::JournalCovers(const std::string& path) {
    for (const FileSnapshot* s : Live())
        if (!s->restoring_ && s->journal_ && s->journal_->open() && s->remembers(path)) return true;
    return false;
}

bool FileSnapshot::InsideRun() {
    const JournalBatch* batch = CurrentBatch();
    if (!batch) return false;
    for (const FileSnapshot* s : Live())
        if (s->journal_ == &batch->journal_) return true;
    return false;
}

void FileSnapshot::NoteWrittenInPlace(const std::string& path) {
    JournalBatch::NoteOwnWrite(path);
    for (FileSnapshot* s : Live())
        if (!s->restoring_ && s->journal_ && s->journal_->open() && s->remembers(path)) s->journal_->flushAtCommit(path);
}

bool FileSnapshot::NoteRangeComing(const std::string& path, std::uint64_t offset, std::uint64_t size,
                                   std::uint64_t length) {
    if (!CommitRunBeforeOutsideChange(path)) return false;
    JournalBatch::NoteOwnWrite(path);
    bool ok = true;
    for (FileSnapshot* s : Live()) {
        if (s->restoring_ || !s->remembers(path)) continue;
        // The length first: what lies past it is cut off when put back.
        if (!s->keep(path, true) || !s->keepRange(path, offset, std::min(size, length > offset ? length - offset : 0)))
            ok = false;
    }
    return ok;
}

bool FileSnapshot::keepRange(const std::string& path, std::uint64_t offset, std::uint64_t size) {
    return keepRanges(path, {{offset, size}});
}

bool FileSnapshot::NoteRangesComing(const std::string& path,
                                    const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges,
                                    std::uint64_t length) {
    JournalBatch::NoteOwnWrite(path);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> inside;
    inside.reserve(ranges.size());
    for (const auto& [offset, size] : ranges)
        if (offset < length) inside.emplace_back(offset, std::min(size, length - offset));
    bool ok = true;
    for (FileSnapshot* s : Live()) {
        if (s->restoring_ || !s->remembers(path)) continue;
        if (!s->keep(path, true) || !s->keepRanges(path, inside)) ok = false;
    }
    return ok;
}

bool FileSnapshot::keepRanges(const std::string& path,
                              const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges) {
    for (Entry& e : kept_) {
        if (e.path != path) continue;
        if (!e.lengthOnly) return true;  // the whole file is kept already
        // Bytes an earlier range of this change keeps need no record again:
        // that range, put back after this one, gives them their old value.
        std::vector<std::pair<std::uint64_t, std::uint64_t>> kept;
        for (const auto& [offset, bytes] : e.ranges) kept.emplace_back(offset, offset + bytes.size());
        std::sort(kept.begin(), kept.end());
        std::vector<std::pair<std::uint64_t, std::uint64_t>> uncovered;
        for (const auto& [offset, size] : ranges) {
            // (Only bytes that were there: those added since are cut back anyway.)
            for (const auto& part : journal::Uncovered(offset, std::min<std::uint64_t>(offset + size, e.length), kept))
                uncovered.push_back(part);
        }
        std::vector<std::pair<std::uint64_t, std::vector<char>>> olds;
        std::ifstream in;
        for (const auto& [offset, size] : uncovered) {
            if (!in.is_open()) {
                in.open(path, std::ios::binary);
                if (!in) return false;
            }
            std::vector<char> old(std::size_t(size), 0);
            in.seekg(std::streamoff(offset));
            in.read(old.data(), std::streamsize(size));
            if (std::uint64_t(in.gcount()) != size) {
                errno = EIO;
                return false;
            }
            olds.emplace_back(offset, std::move(old));
        }
        if (olds.empty()) return true;
        if (journal_ && !journal_->recordRanges(path, olds)) return false;
        for (auto& range : olds) e.ranges.push_back(std::move(range));
        return true;
    }
    return true;
}

bool FileSnapshot::remembers(const std::string& path) const {
    if (std::find(files_.begin(), files_.end(), path) != files_.end()) return true;
    const std::string dir = FolderOf(path);
    if (IsScratch(path.substr(dir.size() + 1))) return false;
    return std::any_of(folders_.begin(), folders_.end(), [&](const Folder& f) { return f.path == dir; });
}

bool FileSnapshot::makesInJournalFolder(const std::string& path) const {
    if (!journal_ || !journal_->open()) return false;
    if (!IsInside(path, journal_->folder())) return false;
    if (IsScratch(path.substr(FolderOf(path).size() + 1))) return false;
    if (std::find(leftOut_.begin(), leftOut_.end(), path) != leftOut_.end()) return false;
    if (std::any_of(kept_.begin(), kept_.end(), [&](const Entry& e) { return e.path == path; })) return false;
    struct stat st {};
    return platform::sys::LStat(path.c_str(), &st) != 0;
}

bool FileSnapshot::keep(const std::string& path, bool appendOnly, const std::vector<char>* bytesNow,
                        std::optional<std::vector<char>>* read) {
    // Bytes written in place are flushed when the change commits.
    if (journal_ && appendOnly) journal_->flushAtCommit(path);
    // The file's bytes as they stand, read once.
    const auto whole = [&]() -> std::vector<char> {
        if (bytesNow) return *bytesNow;
        if (!read) return journal::ReadWhole(path);
        if (!*read) *read = journal::ReadWhole(path);
        return **read;
    };
    for (Entry& e : kept_) {
        if (e.path != path) continue;
        e.touched = true;
        if (e.lengthOnly && !appendOnly) {
            // A file only added to so far is about to change elsewhere: its
            // bytes up to the remembered length are what it was.
            std::vector<char> bytes = whole();
            bytes.resize(std::size_t(e.length), 0);
            // Bytes written in place since go back to what they were.
            for (auto r = e.ranges.rbegin(); r != e.ranges.rend(); ++r)
                std::copy(r->second.begin(), r->second.end(), bytes.begin() + std::ptrdiff_t(r->first));
            // (Without its record the ranges stay what puts the file back.)
            if (journal_ && !journal_->recordWhole(path, bytes)) return false;
            e.ranges.clear();
            e.bytes = std::move(bytes);
            e.lengthOnly = false;
        }
        return true;
    }
    Entry e;
    e.path = path;
    if (bytesNow && !appendOnly) {
        e.existed = true;
        e.bytes = *bytesNow;
    } else {
        struct stat st {};
        e.existed = platform::sys::Stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        if (e.existed && appendOnly) {
            e.lengthOnly = true;
            e.length = std::uintmax_t(st.st_size);
        }
        if (e.existed && !e.lengthOnly) e.bytes = whole();
    }
    if (journal_) {
        const bool recorded = !e.existed     ? journal_->recordNew(path)
                              : e.lengthOnly ? journal_->recordGrow(path, e.length)
                                             : journal_->recordWhole(path, e.bytes);
        if (!recorded) return false;
    }
    kept_.push_back(std::move(e));
    return true;
}

namespace {
// Adds to files each of paths (a data fork and its companion; empty: none)
// not there yet.
void AddPaths(std::vector<std::string>& files, const std::pair<std::string, std::string>& paths) {
    for (const std::string* path : {&paths.first, &paths.second})
        if (!path->empty() && std::find(files.begin(), files.end(), *path) == files.end()) files.push_back(*path);
}
}  // namespace

void FileSnapshot::add(const FSSpec& spec) { AddPaths(files_, PathsOfSpec(spec)); }

void FileSnapshot::addWithCompanionWhole(const FSSpec& spec) {
    // (The file's name is resolved once for both forks.)
    const std::pair<std::string, std::string> paths = PathsOfSpec(spec);
    AddPaths(files_, paths);
    const std::string& companion = paths.second;
    if (!companion.empty() && std::find(wholeFromStart_.begin(), wholeFromStart_.end(), companion) == wholeFromStart_.end())
        wholeFromStart_.push_back(companion);
}

void FileSnapshot::addCompanionWhole(const FSSpec& spec) { addCompanionWhole(CompanionPathOfSpec(spec)); }

void FileSnapshot::addCompanionWhole(const std::string& companion) {
    if (companion.empty()) return;
    if (std::find(files_.begin(), files_.end(), companion) == files_.end()) files_.push_back(companion);
    if (std::find(wholeFromStart_.begin(), wholeFromStart_.end(), companion) == wholeFromStart_.end())
        wholeFromStart_.push_back(companion);
}

bool FileSnapshot::RunTakesChanges() {
    const JournalBatch* batch = CurrentBatch();
    // (A run that could not take a change's undo still asks for it: the
    // change is then refused, never made outside the run.)
    return batch && !batch->finished_ && journal::JournalingOn() && !InsideRun();
}

bool FileSnapshot::joinRunHolding(const std::string& path) {
    errno = 0;
    if (journal_ || !RunTakesChanges()) return false;
    const JournalBatch* batch = CurrentBatch();
    if (!IsInside(path, batch->folder_)) return false;
    return journal(batch->folder_, batch->operation_, batch->subject_) && journal_ != nullptr;
}

void JournalBatch::addExpected(std::vector<std::pair<std::string, std::vector<char>>>& wholes,
                               const journal::Journal& j) {
    if (wholes.empty() || (expected_.empty() && expectedPaths_.empty())) return;
    if (!expected_.empty()) {
        expectedPaths_ = PathsInside(expected_, folder_, "._");
        expected_.clear();
    }
    const auto expected = [&](const std::string& path) {
        return std::find(expectedPaths_.begin(), expectedPaths_.end(), path) != expectedPaths_.end();
    };
    if (std::none_of(wholes.begin(), wholes.end(), [&](const auto& w) { return expected(w.first); })) return;
    for (const std::string& path : expectedPaths_) {
        if (j.putsBackWhole(path) ||
            std::any_of(wholes.begin(), wholes.end(), [&](const auto& w) { return w.first == path; }))
            continue;
        struct stat st {};
        if (platform::sys::Stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            std::uintmax_t(st.st_size) > FileSnapshot::kWholeFromStartLimit)
            continue;
        std::vector<char> bytes = journal::ReadWhole(path);
        if (bytes.size() == std::size_t(st.st_size)) wholes.emplace_back(path, std::move(bytes));
    }
    expectedPaths_.clear();
}

void JournalBatch::addExpectedChanges(std::vector<std::pair<std::string, std::uint64_t>>& lengths,
                                      const std::vector<std::pair<std::string, std::vector<char>>>& wholes,
                                      std::vector<std::pair<std::string, std::uint64_t>>& toRead,
                                      const journal::Journal& j) {
    if (expectedChanges_.empty()) return;
    const std::vector<std::string> paths = PathsInside(expectedChanges_, folder_, "");
    expectedChanges_.clear();
    // (Those the change records already, its own files among them.)
    std::unordered_set<std::string> listed;
    for (const auto& [path, length] : lengths) listed.insert(path);
    for (const auto& [path, bytes] : wholes) listed.insert(path);
    for (const std::string& path : paths) {
        struct stat st {};
        if (!j.putsBackLength(path) && listed.insert(path).second && StatInRun(path, st) == 0 && S_ISREG(st.st_mode))
            lengths.emplace_back(path, std::uint64_t(st.st_size));
        // Its companion, rewritten by a change, kept whole.
        const std::string companion = FolderOf(path) + "/._" + path.substr(path.rfind('/') + 1);
        if (j.putsBackWhole(companion) || !listed.insert(companion).second) continue;
        if (StatInRun(companion, st) != 0 || !S_ISREG(st.st_mode) ||
            std::uintmax_t(st.st_size) > FileSnapshot::kWholeFromStartLimit)
            continue;
        toRead.emplace_back(companion, std::uint64_t(st.st_size));
    }
}

void FileSnapshot::addFolder(LongInt dirID) {
    const std::string dir = PathOfDirID(dirID);
    if (dir.empty()) return;
    if (std::any_of(folders_.begin(), folders_.end(), [&](const Folder& f) { return f.path == dir; })) return;
    Folder folder{dir, {}};
    // Within a pass of many changes (KeptCopiesOfOnePass) a folder is listed
    // again only when its stamp changed (a file made, removed or renamed in
    // it); the names, sorted, one after the other, each ended by a zero.
    std::vector<uint8_t> listing;
    const auto stamp = [&](ForkStamp& s) {
        struct stat st {};
        if (platform::sys::Stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        s = StampOfStatus(st);
        return true;
    };
    const auto read = [&](std::vector<uint8_t>& bytes) {
        std::vector<std::string> names;
        if (DIR* d = platform::sys::OpenDir(dir.c_str())) {
            while (const struct dirent* e = ::readdir(d)) {
                const std::string name = e->d_name;
                if (name == "." || name == ".." || IsScratch(name)) continue;
                // (A link counts as what it leads to.)
                struct stat st {};
                const bool unsure = e->d_type == DT_UNKNOWN || e->d_type == DT_LNK;
                if (e->d_type == DT_REG ||
                    (unsure && platform::sys::Stat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)))
                    names.push_back(name);
            }
            ::closedir(d);
        }
        std::sort(names.begin(), names.end());
        bytes.clear();
        for (const std::string& name : names) {
            bytes.insert(bytes.end(), name.begin(), name.end());
            bytes.push_back(0);
        }
        return true;
    };
    ReadThroughKeptCopy(std::string("folder listing of ") + dir, stamp, read, listing);
    for (auto from = listing.begin(); from != listing.end();) {
        const auto end = std::find(from, listing.end(), uint8_t(0));
        folder.names.emplace_back(from, end);
        from = end == listing.end() ? end : end + 1;
    }
    folders_.push_back(std::move(folder));
}

OSErr FileSnapshot::restore() const {
    restoring_ = true;
    OSErr first = noErr;
    const bool journaled = journal_ && journal_->open();
    auto fail = [&](OSErr err) {
        if (first == noErr) first = err;
    };
    for (const Entry& e : kept_) {
        if (!e.touched) continue;
        seal::ResealWholeAtCommit(e.path);  // (the bytes put back are sealed as they then stand)
        if (journaled && !ownJournal_) journal_->flushAtCommit(e.path);
        if (e.lengthOnly) {
            // The bytes written over and the length, put back in the file
            // itself: a link at its name is refused, never written through.
            const bool back = durable::ChangeInPlace(e.path, [&e](int fd) {
                for (auto r = e.ranges.rbegin(); r != e.ranges.rend(); ++r)
                    if (!durable::WriteAll(fd, r->second.data(), r->second.size(), (long long)r->first)) return false;
                return platform::sys::Truncate(fd, off_t(e.length)) == 0;
            });
            if (!back) fail(ioErr);
        } else if (e.existed && journaled) {
            // In place, as the journal that still holds its bytes would put
            // it back: a full disk leaves no room for a copy beside it.
            // (A run flushes it at its end; a change alone before its
            // journal goes.)
            if (!durable::PutBackInPlace(e.path, e.bytes.data(), e.bytes.size(), ownJournal_ != nullptr))
                fail(errno == ENOSPC ? dskFulErr : ioErr);
        } else if (e.existed) {
            if (!durable::ReplaceFile(e.path, e.bytes.data(), e.bytes.size())) fail(ioErr);
        } else if (!durable::RemoveName(e.path)) {
            fail(ioErr);
        }
    }
    // Files that appeared in a remembered folder since go again.
    for (const Folder& folder : folders_) {
        std::error_code ec;
        std::vector<std::string> extra;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder.path, ec)) {
            const std::string name = entry.path().filename().string();
            if (IsScratch(name) || !entry.is_regular_file(ec)) continue;
            if (!std::binary_search(folder.names.begin(), folder.names.end(), name))
                extra.push_back(entry.path().string());
        }
        for (const std::string& path : extra)
            if (!durable::RemoveName(path)) fail(ioErr);
    }
    restoring_ = false;
    if (journal_ && !ownJournal_) {
        // A change of a run: the run's journal keeps the undo of its earlier
        // changes, and this one's records put back what is back already.
        // When a file could not be put back the journal stays for the next
        // start, and the run takes no further change.
        if (first != noErr) {
            journal_->abandon();
            if (JournalBatch* batch = CurrentBatch()) batch->abandoned_ = true;
        }
        journal_ = nullptr;
        if (JournalBatch* batch = CurrentBatch()) batch->changeEnded();
        return first;
    }
    // Every file is back: the journal has nothing left to undo. When one
    // could not be put back the journal stays, for the next start.
    if (journal_ && first == noErr && !journal_->discard()) fail(ioErr);
    if (journal_ && first != noErr) journal_->abandon();
    return first;
}

void FileSnapshot::leaveOut(const std::string& path) {
    if (std::find(leftOut_.begin(), leftOut_.end(), path) == leftOut_.end()) leftOut_.push_back(path);
}

void FileSnapshot::clear() {
    files_.clear();
    wholeFromStart_.clear();
    leftOut_.clear();
    folders_.clear();
    kept_.clear();
}

}  // namespace platform
