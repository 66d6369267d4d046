#include "platform/Resources.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/ForkGrowth.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/ResourceFork.h"
#include "platform/Snapshot.h"
#include "platform/WorkCounts.h"

// The resource manager keeps, for every open resource file, its whole map and
// the stored bytes of every resource in memory (forks are small). A resource's
// handle is made when it is first fetched and is handed back on every later
// fetch until it is released, detached or its file closed. A small fork is
// written whole, beside the old one and swapped in only when complete; a
// larger one grows at its end: the new data and a new map go after what the
// fork holds and its header then points at the new map (the file layer makes
// that switch in one small write). The space of the old maps and data is
// taken back by writing the whole fork once it holds more unused bytes than
// used ones (so a fork that keeps growing costs what it adds, not its size,
// at each write). A fork closed without pending changes is kept in
// memory with the stamp of its companion, and opened again from there while
// the companion is unchanged.

namespace {

struct ResFile;

struct Entry {
    ResFile* file = nullptr;
    ResType type = 0;
    ResID id = 0;
    bool hasName = false;
    std::string name;  // MacRoman
    uint8_t attrs = 0;  // as stored, without resChanged
    std::vector<uint8_t> stored;  // the bytes the file holds (empty for a resource never written)
    Handle handle = nullptr;
    bool loaded = false;  // the handle holds the data (false after a fetch with SetResLoad(false))
    bool changed = false;  // resChanged: the data is written at the next write of the file
    // The data of a changed resource whose handle was detached before it was written.
    std::optional<std::vector<uint8_t>> pending;
    bool placed = false;  // stored lies in the fork at offset (from the start of its data)
    uint32_t offset = 0;
    bool listedChanged = false;  // in its file's list of changed entries (ResFile::changed)
};

struct TypeList {
    ResType type = 0;
    std::vector<std::unique_ptr<Entry>> entries;
    // The first entry of each id, so that an id is found at once in a type
    // of thousands (a full payroll queue) instead of by going through them
    // all. Made when first asked and kept up to date as entries are added and
    // removed; dropped (made again when next asked) where an edit could
    // change which of two entries of one id comes first.
    std::unordered_map<ResID, Entry*> firstOfId;
    bool indexed = false;
    bool repeatsAnId = false;

    Entry* find(ResID id) {
        if (!indexed) {
            firstOfId.clear();
            repeatsAnId = false;
            for (const auto& e : entries)
                if (!firstOfId.emplace(e->id, e.get()).second) repeatsAnId = true;
            indexed = true;
        }
        const auto it = firstOfId.find(id);
        return it == firstOfId.end() ? nullptr : it->second;
    }
    void append(std::unique_ptr<Entry> e) {
        if (indexed && !firstOfId.emplace(e->id, e.get()).second) repeatsAnId = true;
        entries.push_back(std::move(e));
    }
    void forgetIndexOf(const Entry& e) {
        if (!indexed) return;
        const auto it = firstOfId.find(e.id);
        if (it == firstOfId.end() || it->second != &e) return;
        if (repeatsAnId)
            indexed = false;
        else
            firstOfId.erase(it);
    }
};

struct ResFile {
    SmallInt refNum = 0;
    bool isApplication = false;
    FSSpec spec{};
    std::string appPath;  // the application's resource file
    bool readOnly = false;  // opened with read permission only
    uint16_t attrs = 0;  // map attributes as stored, without mapChanged
    bool mapChanged = false;
    std::array<uint8_t, platform::rfork::kReservedSize> reserved{};
    std::vector<TypeList> types;
    // The fork as it stands on disk when its entries are placed: its length
    // and header (written whole otherwise).
    std::size_t forkLength = 0;
    std::array<uint8_t, platform::rfork::kHeaderSize> header{};
    // Changes made to the map (types, ids, names, attributes), counted, and
    // the count when the fork on disk (with forkLength) was last known to
    // hold the map: the same count, the same map.
    uint64_t mapEdits = 0;
    uint64_t storedMapEdits = ~uint64_t(0);  // no map stored yet
    std::size_t handles = 0;  // entries holding a handle
    // The stamp of the companion that this file was taken back from the kept
    // ones with, as long as nothing was written to it since: what it is kept
    // with again when it closes (a companion changed by anyone in between
    // no longer has this stamp, so the kept file is then read again).
    std::optional<platform::ForkStamp> takenStamp;
    // Changes are kept in memory until the hold ends (HoldResFileChanges):
    // a resource "written" while held keeps its bytes in stored, not placed
    // in the fork, and unwritten says there is such a one.
    bool held = false;
    bool unwritten = false;
    // The entries marked changed since the list was last pruned (each once;
    // some may have been written since): a write of one resource of a fork
    // of thousands (the payroll queue at each check) looks at these, not at
    // every entry, to find what it writes.
    std::vector<Entry*> changed;

    bool writable() const { return !readOnly && !isApplication && !(attrs & mapReadOnly); }
};

// A file closed without pending changes, kept with the stamp of its
// companion as it was then: opened again while the stamp is the same, it is
// not read and parsed again.
struct Closed {
    platform::ForkStamp stamp;
    std::unique_ptr<ResFile> file;
    std::size_t bytes = 0;  // what the file holds in memory
};

struct State {
    std::vector<std::unique_ptr<ResFile>> chain;  // newest first; the application's file last
    std::vector<Closed> closed;  // oldest first
    ResFile* current = nullptr;
    OSErr lastErr = noErr;
    bool resLoad = true;
    std::unordered_map<Handle, Entry*> byHandle;
};

State& S() {
    static State s;
    return s;
}

void SetErr(OSErr e) { S().lastErr = e; }

constexpr SmallInt kFirstRefNum = 1000;

SmallInt FreeRefNum() {
    for (SmallInt n = kFirstRefNum;; ++n) {
        bool used = false;
        for (const auto& f : S().chain) used = used || f->refNum == n;
        if (!used) return n;
    }
}

ResFile* FindFile(SmallInt refNum) {
    for (const auto& f : S().chain)
        if (f->refNum == refNum) return f.get();
    return nullptr;
}

std::size_t IndexOf(const ResFile* file) {
    auto& chain = S().chain;
    for (std::size_t i = 0; i < chain.size(); ++i)
        if (chain[i].get() == file) return i;
    return chain.size();
}

// The files searched by the chain look-ups: the current one and those below it.
std::vector<ResFile*> SearchPath() {
    std::vector<ResFile*> files;
    auto& chain = S().chain;
    for (std::size_t i = IndexOf(S().current); i < chain.size(); ++i) files.push_back(chain[i].get());
    return files;
}
std::vector<ResFile*> CurrentOnly() {
    if (S().current) return {S().current};
    return {};
}

Entry* EntryOf(Handle h) {
    if (!h) return nullptr;
    auto it = S().byHandle.find(h);
    return it == S().byHandle.end() ? nullptr : it->second;
}

TypeList* FindType(ResFile* file, ResType type) {
    for (TypeList& t : file->types)
        if (t.type == type) return &t;
    return nullptr;
}

Entry* FindEntry(ResFile* file, ResType type, ResID id) {
    TypeList* t = FindType(file, type);
    return t ? t->find(id) : nullptr;
}

// The bytes a resource has now: its handle's for a loaded changed resource.
const std::vector<uint8_t>& SourceBytes(const Entry& e) {
    return e.pending ? *e.pending : e.stored;
}
std::vector<uint8_t> CurrentBytes(const Entry& e) {
    if (e.changed && e.loaded && e.handle) {
        Size n = GetHandleSize(e.handle);
        return std::vector<uint8_t>(reinterpret_cast<uint8_t*>(*e.handle), reinterpret_cast<uint8_t*>(*e.handle) + n);
    }
    return SourceBytes(e);
}

// Fills the entry's handle with its data (making the handle when it has none).
bool Load(Entry& e) {
    const std::vector<uint8_t>& bytes = SourceBytes(e);
    if (!e.handle) {
        Handle h = NewHandle(Size(bytes.size()));
        if (!h) {
            SetErr(memFullErr);
            return false;
        }
        e.handle = h;
        S().byHandle[h] = &e;
        ++e.file->handles;
    } else {
        SetHandleSize(e.handle, Size(bytes.size()));
        if (GetHandleSize(e.handle) != Size(bytes.size())) {
            SetErr(memFullErr);
            return false;
        }
    }
    if (!bytes.empty()) std::memcpy(*e.handle, bytes.data(), bytes.size());
    e.loaded = true;
    e.pending.reset();
    return true;
}

// The handle of a resource found by a look-up, loaded unless SetResLoad(false).
Handle Fetch(Entry& e) {
    if (S().resLoad) {
        if (!e.loaded && !Load(e)) return nullptr;
    } else if (!e.handle) {
        Handle h = NewHandle(0);
        if (!h) {
            SetErr(memFullErr);
            return nullptr;
        }
        e.handle = h;
        S().byHandle[h] = &e;
        ++e.file->handles;
    }
    SetErr(noErr);
    return e.handle;
}

void Forget(Entry& e) {
    if (e.handle) {
        S().byHandle.erase(e.handle);
        --e.file->handles;
    }
    e.handle = nullptr;
    e.loaded = false;
}

// Marks a resource changed: its data is written at the next write of its file.
void MarkChanged(Entry& e) {
    e.changed = true;
    if (e.listedChanged) return;
    e.listedChanged = true;
    e.file->changed.push_back(&e);
}

// The entries of the file that hold a change now (changed, or a detached
// change pending), in the order they were marked; the others leave the list.
const std::vector<Entry*>& ChangedEntries(ResFile& f) {
    platform::CountListSteps(long(f.changed.size()));
    std::erase_if(f.changed, [](Entry* e) {
        if (e->changed || e->pending) return false;
        e->listedChanged = false;
        return true;
    });
    return f.changed;
}

bool HasChanges(ResFile& f) {
    if (f.mapChanged || f.unwritten) return true;
    for (const Entry* e : ChangedEntries(f))
        if (e->changed) return true;
    return false;
}

// The fork of a file as its map stands now, without the resources' data.
platform::rfork::Fork MapOf(const ResFile& f) {
    platform::rfork::Fork fork;
    fork.fileAttrs = uint16_t(f.attrs & ~(mapChanged | mapCompact));
    fork.reserved = f.reserved;
    for (const TypeList& t : f.types) {
        platform::rfork::Type type;
        type.type = t.type;
        for (const auto& e : t.entries) {
            platform::rfork::Resource res;
            res.id = e->id;
            res.hasName = e->hasName;
            res.name = e->name;
            res.attrs = uint8_t(e->attrs & ~resChanged);
            type.resources.push_back(std::move(res));
        }
        fork.types.push_back(std::move(type));
    }
    return fork;
}

// Whether the map as it stands now is the one the fork on disk holds
// (MapOf(f) == f.storedMap, without building or going through the map: a
// fork of thousands of resources is checked at each write of one of them).
bool MapIsStored(const ResFile& f) { return f.storedMapEdits == f.mapEdits; }

// The fork's first 16 bytes as Serialize and SerializeTail write them.
std::array<uint8_t, platform::rfork::kHeaderSize> HeaderOf(const std::vector<uint8_t>& bytes) {
    std::array<uint8_t, platform::rfork::kHeaderSize> header{};
    if (bytes.size() >= header.size()) std::copy(bytes.begin(), bytes.begin() + std::ptrdiff_t(header.size()), header.begin());
    return header;
}

// A fork smaller than this is written whole: that costs no more than growing
// it, and keeps it in the canonical arrangement.
constexpr std::size_t kGrowFrom = 16 * 1024;

// Grows the fork at its end with the changed and added resources' data and a
// new map. grown is false when it must be written whole instead: it is small,
// its layout is not known, it would hold more unused bytes than used ones, or
// the file layer cannot grow it in place.
OSErr GrowFile(ResFile& f, bool& grown) {
    grown = false;
    namespace rfork = platform::rfork;
    if (f.forkLength < kGrowFrom) return noErr;
    std::vector<uint8_t> newData;
    std::vector<uint32_t> offsets;
    std::vector<std::pair<Entry*, std::vector<uint8_t>>> written;
    uint64_t used = rfork::kDataStart;
    for (const TypeList& t : f.types)
        for (const auto& e : t.entries) {
            if (e->placed && !e->changed && !e->pending) {
                offsets.push_back(e->offset);
                used += 4 + e->stored.size();
                continue;
            }
            std::vector<uint8_t> bytes = CurrentBytes(*e);
            const uint64_t offset = uint64_t(f.forkLength) - rfork::kDataStart + newData.size();
            if (offset > rfork::kMaxDataOffset || bytes.size() > 0xFFFFFFFFu) return noErr;
            offsets.push_back(uint32_t(offset));
            const uint32_t n = uint32_t(bytes.size());
            for (int shift = 24; shift >= 0; shift -= 8) newData.push_back(uint8_t(n >> shift));
            newData.insert(newData.end(), bytes.begin(), bytes.end());
            used += 4 + bytes.size();
            written.emplace_back(e.get(), std::move(bytes));
        }
    const rfork::Fork map = MapOf(f);
    std::vector<uint8_t> tail;
    std::array<uint8_t, rfork::kHeaderSize> header{};
    if (rfork::SerializeTail(map, offsets, f.forkLength, newData, tail, header) != noErr) return noErr;
    const uint64_t length = uint64_t(f.forkLength) + tail.size();
    used += tail.size() - newData.size();  // the new map
    if (length > 2 * used) return noErr;  // time to take the unused space back
    OSErr err = platform::GrowResourceFork(f.spec, f.forkLength, f.header, tail, header, grown);
    if (!grown || err != noErr) return err;
    std::size_t i = 0;
    for (const TypeList& t : f.types)
        for (const auto& e : t.entries) {
            e->offset = offsets[i++];
            e->placed = true;
        }
    for (auto& [e, bytes] : written) {
        e->stored = std::move(bytes);
        e->changed = false;
        e->pending.reset();
    }
    f.forkLength = std::size_t(length);
    f.header = header;
    f.storedMapEdits = f.mapEdits;
    f.mapChanged = false;
    f.unwritten = false;
    return noErr;
}

// Writes a changed resource's data where it lies in the fork when nothing
// else changed: one resource whose bytes keep their length, the map as the
// fork holds it. Only the bytes that differ are written, inside one sector
// of the companion or under a journal that keeps their old bytes (Files.cpp),
// so the fork holds the old data or the new at every moment, or the journal
// puts the old back. done is false when the fork must be grown or written
// whole.
OSErr OverwriteInPlace(ResFile& f, bool& done) {
    done = false;
    if (f.forkLength == 0 || f.unwritten) return noErr;
    Entry* changed = nullptr;
    std::vector<uint8_t> bytes;
    for (Entry* e : ChangedEntries(f)) {
        if (changed || !e->placed) return noErr;
        bytes = CurrentBytes(*e);
        if (bytes.size() != e->stored.size()) return noErr;
        changed = e;
    }
    if (!changed || !MapIsStored(f)) return noErr;
    const auto first = std::mismatch(bytes.begin(), bytes.end(), changed->stored.begin()).first;
    if (first != bytes.end()) {
        const auto last = std::mismatch(bytes.rbegin(), bytes.rend(), changed->stored.rbegin()).first.base();
        const std::size_t from = std::size_t(first - bytes.begin());
        const std::size_t at = platform::rfork::kDataStart + changed->offset + 4 + from;
        bool written = false;
        const OSErr err = platform::OverwriteResourceFork(f.spec, f.forkLength, f.header, at,
                                                          std::vector<uint8_t>(first, last), written);
        if (!written || err != noErr) return err;
    }
    changed->stored = std::move(bytes);
    changed->changed = false;
    changed->pending.reset();
    f.mapChanged = false;
    done = true;
    return noErr;
}

// Writes the fork of a file as it stands now: every changed resource's data,
// the additions, removals and attribute changes. The file keeps its old fork
// when anything fails.
OSErr WriteFork(ResFile& f) {
    bool inPlace = false;
    if (OSErr err = OverwriteInPlace(f, inPlace); inPlace || err != noErr) return err;
    bool grown = false;
    if (OSErr err = GrowFile(f, grown); grown || err != noErr) return err;
    platform::rfork::Fork fork = MapOf(f);
    std::size_t ti = 0;
    for (const TypeList& t : f.types) {
        std::size_t ri = 0;
        for (const auto& e : t.entries) fork.types[ti].resources[ri++].data = CurrentBytes(*e);
        ++ti;
    }
    std::vector<uint8_t> bytes;
    OSErr err = platform::rfork::Serialize(fork, bytes);
    if (err == noErr) err = platform::WriteResourceFork(f.spec, bytes);
    if (err != noErr) return err;
    // The data lies as Serialize puts it: one block after another from 256.
    uint32_t offset = 0;
    ti = 0;
    for (TypeList& t : f.types) {
        std::size_t ri = 0;
        for (auto& e : t.entries) {
            e->stored = std::move(fork.types[ti].resources[ri++].data);
            e->changed = false;
            e->pending.reset();
            e->offset = offset;
            e->placed = true;
            offset += uint32_t(4 + e->stored.size());
        }
        ++ti;
    }
    f.forkLength = bytes.size();
    f.header = HeaderOf(bytes);
    f.storedMapEdits = f.mapEdits;
    f.mapChanged = false;
    f.unwritten = false;
    return noErr;
}

// What a write of a held file does instead (HoldResFileChanges): the
// changed resources (only one, when given) keep their bytes as they are
// now, as if written, without their place in the fork; their handles no
// longer hold a change, so that a reader that converts a fetched handle in
// place (stored order to the host's) converts its own copy. The next write
// of the file writes them.
void Stage(ResFile& f, Entry* only) {
    for (Entry* e : ChangedEntries(f)) {
        if (only && e != only) continue;
        e->stored = CurrentBytes(*e);
        e->changed = false;
        e->pending.reset();
        e->placed = false;
        f.unwritten = true;
    }
}

// WriteFork, as one change of the live run of the file's folder when there
// is one and no change of it is under way (the hours Process All keeps for
// each employee, between two of its changes): the companion's undo goes into
// the run's journal, the companion is rewritten in place and the run's end
// flushes it with the run's other files, instead of a copy flushed, renamed
// and its folder flushed for each file. A run undone at the next start puts
// the companion back with the run's other files. When the write fails the
// companion is put back as it stood.
OSErr WriteFile(ResFile& f) {
    if (!f.writable()) return wrPermErr;
    f.takenStamp.reset();  // whatever is written, the companion changes
    std::optional<platform::FileSnapshot> change;
    if (platform::FileSnapshot::RunTakesChanges()) {
        const std::string companion = platform::CompanionPathOfSpec(f.spec);
        change.emplace();
        change->addCompanionWhole(companion);
        if (!companion.empty() && !change->joinRunHolding(companion) && errno != 0) {
            // The run's journal could not take its undo (a full disk):
            // written outside the run, the change would outlive the run's
            // undo. Nothing is written.
            return errno == ENOSPC ? dskFulErr : ioErr;
        }
        if (!change->journaled()) change.reset();
    }
    const OSErr err = WriteFork(f);
    if (err != noErr && change) change->restore();
    return err;
}

void DisposeAll(ResFile& f) {
    if (f.handles == 0) return;  // (a queue of thousands is closed after each change of one entry)
    for (TypeList& t : f.types)
        for (auto& e : t.entries)
            if (e->handle) {
                Handle h = e->handle;
                Forget(*e);
                DisposeHandle(h);
            }
}

// Takes a file out of the chain and hands it back; the next one down becomes
// current when it was.
std::unique_ptr<ResFile> Unlink(ResFile* f) {
    auto& chain = S().chain;
    std::size_t i = IndexOf(f);
    if (i == chain.size()) return nullptr;
    if (S().current == f) {
        if (i + 1 < chain.size())
            S().current = chain[i + 1].get();
        else if (i > 0)
            S().current = chain[0].get();
        else
            S().current = nullptr;
    }
    std::unique_ptr<ResFile> owned = std::move(chain[i]);
    chain.erase(chain.begin() + std::ptrdiff_t(i));
    return owned;
}

void RemoveEntry(Entry& e) {
    ResFile* f = e.file;
    Forget(e);
    if (e.listedChanged) std::erase(f->changed, &e);
    for (auto t = f->types.begin(); t != f->types.end(); ++t) {
        auto it = std::find_if(t->entries.begin(), t->entries.end(), [&](const auto& p) { return p.get() == &e; });
        if (it == t->entries.end()) continue;
        t->forgetIndexOf(e);
        t->entries.erase(it);
        if (t->entries.empty()) f->types.erase(t);
        ++f->mapEdits;
        break;
    }
    f->mapChanged = true;
}

std::unique_ptr<ResFile> FileFromFork(const platform::rfork::Fork& fork) {
    auto f = std::make_unique<ResFile>();
    f->attrs = uint16_t(fork.fileAttrs & ~mapChanged);
    f->reserved = fork.reserved;
    for (const auto& t : fork.types) {
        TypeList list;
        list.type = t.type;
        for (const auto& r : t.resources) {
            auto e = std::make_unique<Entry>();
            e->file = f.get();
            e->type = t.type;
            e->id = r.id;
            e->hasName = r.hasName;
            e->name = r.name;
            e->attrs = uint8_t(r.attrs & ~resChanged);
            e->stored = r.data;
            list.entries.push_back(std::move(e));
        }
        f->types.push_back(std::move(list));
    }
    return f;
}

// (Asked of every open and kept file at each opening: the folder and the
// length tell most apart, the bytes as they stand the rest of the same files.)
bool SameSpec(const FSSpec& a, const FSSpec& b) {
    if (a.parID != b.parID || a.name.len != b.name.len) return false;
    if (std::memcmp(a.name.text, b.name.text, a.name.len) == 0) return true;
    return EqualString(Str255(a.name), Str255(b.name), false, false);
}

bool WantsWrite(SignedByte permission) { return permission != fsRdPerm; }

// A few forks are kept, small ones too: a check opens its employee's file and
// the company's settings again and again, and each opening from disk is an
// open, a read and a parse where the stamp is one look at the companion. A
// check opens a dozen forks, the print queue's among them at each step of a
// pass over thousands of entries: enough are kept for one check's round, up
// to a bound on the bytes they hold.
constexpr std::size_t kMaxClosed = 32;
constexpr std::size_t kMaxClosedBytes = 64u << 20;

// About what a kept file holds in memory: its fork's bytes and an entry a
// resource (counted without going through thousands of them at each close).
std::size_t BytesHeld(const ResFile& f) {
    std::size_t n = f.forkLength;
    for (const TypeList& t : f.types) n += t.entries.size() * sizeof(Entry);
    return n;
}

// The kept file of spec when its companion is as it was; any other kept
// state of spec goes.
std::unique_ptr<ResFile> TakeClosed(const FSSpec& spec) {
    auto& closed = S().closed;
    for (auto it = closed.begin(); it != closed.end(); ++it) {
        if (!SameSpec(it->file->spec, spec)) continue;
        std::unique_ptr<ResFile> file = std::move(it->file);
        const platform::ForkStamp stamp = it->stamp;
        closed.erase(it);
        platform::ForkStamp now;
        if (!platform::StampResourceFork(spec, now) || now != stamp) return nullptr;
        file->takenStamp = now;
        return file;
    }
    return nullptr;
}

// (written: whatever the file had changed was written as it closed.)
void KeepClosed(std::unique_ptr<ResFile> file, bool written) {
    if (file->isApplication || file->forkLength == 0 || (!written && HasChanges(*file))) return;
    platform::ForkStamp stamp;
    if (file->takenStamp)
        stamp = *file->takenStamp;  // (nothing was written since it was taken with it)
    else if (!platform::StampResourceFork(file->spec, stamp))
        return;
    file->takenStamp.reset();
    const std::size_t bytes = BytesHeld(*file);
    if (bytes > kMaxClosedBytes) return;
    auto& closed = S().closed;
    std::size_t held = bytes;
    for (const Closed& c : closed) held += c.bytes;
    while (!closed.empty() && (closed.size() >= kMaxClosed || held > kMaxClosedBytes)) {
        held -= closed.front().bytes;
        closed.erase(closed.begin());
    }
    closed.push_back({stamp, std::move(file), bytes});
}

// --- look-ups over a list of files -------------------------------------------------

Handle GetIn(const std::vector<ResFile*>& files, ResType type, ResID id) {
    for (ResFile* f : files)
        if (Entry* e = FindEntry(f, type, id)) return Fetch(*e);
    SetErr(files.empty() ? resFNotFound : resNotFound);
    return nullptr;
}

Handle GetNamedIn(const std::vector<ResFile*>& files, ResType type, const Str255& name) {
    for (ResFile* f : files)
        if (TypeList* t = FindType(f, type))
            for (auto& e : t->entries)
                if (e->hasName && EqualString(Str255::fromBytes(e->name), name, false, true)) return Fetch(*e);
    SetErr(files.empty() ? resFNotFound : resNotFound);
    return nullptr;
}

SmallInt CountIn(const std::vector<ResFile*>& files, ResType type) {
    long n = 0;
    for (ResFile* f : files)
        if (TypeList* t = FindType(f, type)) n += long(t->entries.size());
    SetErr(noErr);
    return SmallInt(std::min(n, 32767L));
}

Handle GetIndIn(const std::vector<ResFile*>& files, ResType type, SmallInt index) {
    if (index >= 1) {
        std::size_t left = std::size_t(index - 1);
        for (ResFile* f : files)
            if (TypeList* t = FindType(f, type)) {
                if (left < t->entries.size()) return Fetch(*t->entries[left]);
                left -= t->entries.size();
            }
    }
    SetErr(resNotFound);
    return nullptr;
}

std::vector<ResType> TypesIn(const std::vector<ResFile*>& files) {
    std::vector<ResType> types;
    for (ResFile* f : files)
        for (const TypeList& t : f->types)
            if (std::find(types.begin(), types.end(), t.type) == types.end()) types.push_back(t.type);
    return types;
}

void GetIndTypeIn(const std::vector<ResFile*>& files, ResType* theType, SmallInt index) {
    std::vector<ResType> types = TypesIn(files);
    if (index >= 1 && std::size_t(index) <= types.size()) {
        if (theType) *theType = types[std::size_t(index - 1)];
        SetErr(noErr);
    } else {
        if (theType) *theType = 0;
        SetErr(resNotFound);
    }
}

ResID UniqueIn(const std::vector<ResFile*>& files, ResType type) {
    for (int id = 128; id <= 32767; ++id) {
        bool used = false;
        for (ResFile* f : files) used = used || FindEntry(f, type, ResID(id));
        if (!used) {
            SetErr(noErr);
            return ResID(id);
        }
    }
    SetErr(addResFailed);
    return -1;
}

}  // namespace

// --- files -----------------------------------------------------------------------

SmallInt FSpOpenResFile(const FSSpec* spec, SignedByte permission) {
    if (!spec) {
        SetErr(paramErr);
        return -1;
    }
    for (const auto& f : S().chain)
        if (!f->isApplication && SameSpec(f->spec, *spec)) {
            // The same file again: the same reference number, and it becomes current.
            if (WantsWrite(permission) && f->readOnly) f->readOnly = false;
            S().current = f.get();
            SetErr(noErr);
            return f->refNum;
        }
    if (std::unique_ptr<ResFile> kept = TakeClosed(*spec)) {
        kept->readOnly = !WantsWrite(permission);
        kept->refNum = FreeRefNum();
        ResFile* f = kept.get();
        S().chain.insert(S().chain.begin(), std::move(kept));
        S().current = f;
        SetErr(noErr);
        return f->refNum;
    }
    // (The read finds a missing file or a damaged companion as well.)
    std::vector<uint8_t> bytes;
    OSErr err = platform::ReadResourceFork(*spec, bytes);
    if (err != noErr) {
        SetErr(err);
        return -1;
    }
    platform::rfork::Fork fork;
    platform::rfork::Layout layout;
    if (platform::rfork::Parse(bytes, fork, layout) != noErr) {
        SetErr(mapReadErr);
        return -1;
    }
    auto file = FileFromFork(fork);
    if (layout.dataOffset == platform::rfork::kDataStart) {
        // The fork can grow at its end: where each resource's data lies.
        std::size_t i = 0;
        for (TypeList& t : file->types)
            for (auto& e : t.entries) {
                e->offset = layout.offsets[i++];
                e->placed = true;
            }
        file->forkLength = bytes.size();
        file->header = HeaderOf(bytes);
        file->storedMapEdits = file->mapEdits;
    }
    file->spec = *spec;
    file->readOnly = !WantsWrite(permission);
    file->refNum = FreeRefNum();
    ResFile* f = file.get();
    S().chain.insert(S().chain.begin(), std::move(file));
    S().current = f;
    SetErr(noErr);
    return f->refNum;
}

SmallInt HOpenResFile(SmallInt vRefNum, LongInt dirID, const Str255& fileName, SignedByte permission) {
    FSSpec spec;
    OSErr err = FSMakeFSSpec(vRefNum, dirID, fileName, &spec);
    if (err != noErr) {
        SetErr(err);
        return -1;
    }
    return FSpOpenResFile(&spec, permission);
}

void FSpCreateResFile(const FSSpec* spec, OSType creator, OSType fileType, SmallInt scriptTag) {
    if (!spec) return SetErr(paramErr);
    FInfo info;
    OSErr err = FSpGetFInfo(spec, &info);
    if (err == fnfErr) {
        err = FSpCreate(spec, creator, fileType, scriptTag);
        if (err != noErr) return SetErr(err);
    } else if (err != noErr) {
        return SetErr(err);
    } else {
        // An existing fork, valid or not, is never overwritten.
        std::vector<uint8_t> bytes;
        err = platform::ReadResourceFork(*spec, bytes);
        if (err != noErr) return SetErr(err);
        if (!bytes.empty()) return SetErr(dupFNErr);
    }
    SetErr(platform::WriteResourceFork(*spec, platform::rfork::EmptyForkBytes()));
}

void HCreateResFile(SmallInt vRefNum, LongInt dirID, const Str255& fileName) {
    FSSpec spec;
    OSErr err = FSMakeFSSpec(vRefNum, dirID, fileName, &spec);
    if (err != noErr && err != fnfErr) return SetErr(err);
    FSpCreateResFile(&spec, FourCC("????"), FourCC("????"), 0);
}

void CloseResFile(SmallInt refNum) {
    ResFile* f = FindFile(refNum);
    if (!f) return SetErr(resFNotFound);
    OSErr err = noErr;
    const bool writable = f->writable();
    if (writable && HasChanges(*f)) err = WriteFile(*f);
    DisposeAll(*f);
    std::unique_ptr<ResFile> owned = Unlink(f);
    if (owned && err == noErr) KeepClosed(std::move(owned), writable);
    SetErr(err);
}

void UseResFile(SmallInt refNum) {
    ResFile* f = FindFile(refNum);
    if (!f && refNum == 0 && !S().chain.empty() && S().chain.back()->isApplication) f = S().chain.back().get();
    if (!f) return SetErr(resFNotFound);
    S().current = f;
    SetErr(noErr);
}

SmallInt CurResFile() {
    SetErr(noErr);
    return S().current ? S().current->refNum : 0;
}

SmallInt HomeResFile(Handle theResource) {
    Entry* e = EntryOf(theResource);
    if (!e) {
        SetErr(resNotFound);
        return -1;
    }
    SetErr(noErr);
    return e->file->refNum;
}

void UpdateResFile(SmallInt refNum) {
    ResFile* f = FindFile(refNum);
    if (!f) return SetErr(resFNotFound);
    if (f->held) Stage(*f, nullptr);
    if (f->held || !HasChanges(*f)) return SetErr(noErr);
    SetErr(WriteFile(*f));
}

SmallInt GetResFileAttrs(SmallInt refNum) {
    ResFile* f = FindFile(refNum);
    if (!f) {
        SetErr(resFNotFound);
        return 0;
    }
    SetErr(noErr);
    return SmallInt(f->attrs | (f->mapChanged ? mapChanged : 0));
}

void SetResFileAttrs(SmallInt refNum, SmallInt attrs) {
    ResFile* f = FindFile(refNum);
    if (!f) return SetErr(resFNotFound);
    uint16_t stored = uint16_t(attrs & ~mapChanged);
    bool differs = stored != f->attrs;
    f->attrs = stored;
    ++f->mapEdits;
    if ((attrs & mapChanged) || differs) f->mapChanged = true;
    SetErr(noErr);
}

void SetResLoad(bool load) { S().resLoad = load; }

// --- look-ups ----------------------------------------------------------------------

Handle GetResource(ResType theType, ResID theID) { return GetIn(SearchPath(), theType, theID); }
Handle Get1Resource(ResType theType, ResID theID) { return GetIn(CurrentOnly(), theType, theID); }
Handle GetNamedResource(ResType theType, const Str255& name) { return GetNamedIn(SearchPath(), theType, name); }
Handle Get1NamedResource(ResType theType, const Str255& name) { return GetNamedIn(CurrentOnly(), theType, name); }
Handle GetIndResource(ResType theType, SmallInt index) { return GetIndIn(SearchPath(), theType, index); }
Handle Get1IndResource(ResType theType, SmallInt index) { return GetIndIn(CurrentOnly(), theType, index); }
SmallInt CountResources(ResType theType) { return CountIn(SearchPath(), theType); }
SmallInt Count1Resources(ResType theType) { return CountIn(CurrentOnly(), theType); }
SmallInt CountTypes() {
    SetErr(noErr);
    return SmallInt(TypesIn(SearchPath()).size());
}
SmallInt Count1Types() {
    SetErr(noErr);
    return SmallInt(TypesIn(CurrentOnly()).size());
}
void GetIndType(ResType* theType, SmallInt index) { GetIndTypeIn(SearchPath(), theType, index); }
void Get1IndType(ResType* theType, SmallInt index) { GetIndTypeIn(CurrentOnly(), theType, index); }
ResID UniqueID(ResType theType) { return UniqueIn(SearchPath(), theType); }
ResID Unique1ID(ResType theType) { return UniqueIn(CurrentOnly(), theType); }

// --- one resource ------------------------------------------------------------------

void LoadResource(Handle theResource) {
    Entry* e = EntryOf(theResource);
    if (!e) return SetErr(resNotFound);
    if (!e->loaded && !Load(*e)) return;
    SetErr(noErr);
}

void ReleaseResource(Handle theResource) {
    Entry* e = EntryOf(theResource);
    if (!e) return SetErr(resNotFound);
    SetErr(noErr);
    if (e->changed) return;  // a changed resource stays until it is written
    Forget(*e);
    DisposeHandle(theResource);
}

void DetachResource(Handle theResource) {
    Entry* e = EntryOf(theResource);
    if (!e) return SetErr(resNotFound);
    // A changed resource keeps its change: the data is kept for the next write.
    if (e->changed && e->loaded) e->pending = CurrentBytes(*e);
    Forget(*e);
    SetErr(noErr);
}

void GetResInfo(Handle theResource, ResID* theID, ResType* theType, Str255& name) {
    Entry* e = EntryOf(theResource);
    if (!e) return SetErr(resNotFound);
    if (theID) *theID = e->id;
    if (theType) *theType = e->type;
    name = Str255::fromBytes(e->hasName ? e->name : std::string());
    SetErr(noErr);
}

void SetResInfo(Handle theResource, ResID theID, const Str255& name) {
    Entry* e = EntryOf(theResource);
    if (!e) return SetErr(resNotFound);
    if (e->attrs & resProtected) return SetErr(resAttrErr);
    if (!e->file->writable()) return SetErr(wrPermErr);
    if (TypeList* t = FindType(e->file, e->type)) t->indexed = false;
    e->id = theID;
    e->hasName = !name.empty();
    e->name = std::string(name.bytes());
    ++e->file->mapEdits;
    e->file->mapChanged = true;
    SetErr(noErr);
}

SmallInt GetResAttrs(Handle theResource) {
    Entry* e = EntryOf(theResource);
    if (!e) {
        SetErr(resNotFound);
        return 0;
    }
    SetErr(noErr);
    return SmallInt(e->attrs | (e->changed ? resChanged : 0));
}

void SetResAttrs(Handle theResource, SmallInt attrs) {
    Entry* e = EntryOf(theResource);
    if (!e) return SetErr(resNotFound);
    e->attrs = uint8_t(attrs & 0xFF & ~resChanged);
    ++e->file->mapEdits;
    if (e->file->writable()) {
        if (attrs & resChanged) MarkChanged(*e);
        e->file->mapChanged = true;
    }
    SetErr(noErr);
}

void AddResource(Handle theData, ResType theType, ResID theID, const Str255& name) {
    ResFile* f = S().current;
    if (!theData || !f || EntryOf(theData) || !f->writable()) return SetErr(addResFailed);
    Size size = GetHandleSize(theData);
    if (size < 0 || MemError() != noErr) return SetErr(addResFailed);
    // A resource of the same type and id in this file is replaced: it leaves the
    // map as RemoveResource would take it out.
    if (Entry* old = FindEntry(f, theType, theID)) RemoveEntry(*old);
    TypeList* t = FindType(f, theType);
    if (!t) {
        f->types.push_back(TypeList{theType, {}});
        t = &f->types.back();
    }
    auto e = std::make_unique<Entry>();
    e->file = f;
    e->type = theType;
    e->id = theID;
    e->hasName = !name.empty();
    e->name = std::string(name.bytes());
    e->handle = theData;
    ++f->handles;
    e->loaded = true;
    MarkChanged(*e);
    S().byHandle[theData] = e.get();
    t->append(std::move(e));
    ++f->mapEdits;
    f->mapChanged = true;
    SetErr(noErr);
}

void ChangedResource(Handle theResource) {
    Entry* e = EntryOf(theResource);
    if (!e) return SetErr(resNotFound);
    if (e->attrs & resProtected) return SetErr(resAttrErr);
    if (!e->file->writable()) return SetErr(wrPermErr);
    MarkChanged(*e);
    e->file->mapChanged = true;
    SetErr(noErr);
}

void WriteResource(Handle theResource) {
    Entry* e = EntryOf(theResource);
    if (!e) return SetErr(resNotFound);
    if (!e->file->writable()) return SetErr(wrPermErr);
    if (e->file->held) Stage(*e->file, e);
    if (!e->changed || e->file->held) return SetErr(noErr);
    SetErr(WriteFile(*e->file));
}

void RemoveResource(Handle theResource) {
    Entry* e = EntryOf(theResource);
    if (!e || (e->attrs & resProtected) || !e->file->writable()) return SetErr(rmvResFailed);
    RemoveEntry(*e);  // the handle stays allocated, now an ordinary handle
    SetErr(noErr);
}

LongInt GetResourceSizeOnDisk(Handle theResource) {
    Entry* e = EntryOf(theResource);
    if (!e) {
        SetErr(resNotFound);
        return -1;
    }
    SetErr(noErr);
    return LongInt(SourceBytes(*e).size());
}

LongInt GetMaxResourceSize(Handle theResource) {
    Entry* e = EntryOf(theResource);
    if (!e) {
        SetErr(resNotFound);
        return -1;
    }
    SetErr(noErr);
    LongInt size = LongInt(SourceBytes(*e).size());
    if (e->loaded && e->handle) size = std::max(size, LongInt(GetHandleSize(e->handle)));
    return size;
}

OSErr ResError() { return S().lastErr; }

namespace platform {

bool ResourceForkDamaged(const FSSpec& spec) {
    std::vector<uint8_t> bytes;
    const OSErr err = ReadResourceFork(spec, bytes);
    if (err != noErr) return err != fnfErr;
    if (bytes.empty()) return false;
    rfork::Fork fork;
    return rfork::Parse(bytes, fork) != noErr;
}

OSErr VisitResourcesOfType(const FSSpec& spec, ResType type, const std::function<void(const rfork::Resource&)>& visit) {
    for (const auto& f : S().chain) {
        if (f->isApplication || !SameSpec(f->spec, spec)) continue;
        if (const TypeList* t = FindType(f.get(), type))
            for (const auto& e : t->entries) {
                rfork::Resource r;
                r.id = e->id;
                r.hasName = e->hasName;
                r.name = e->name;
                r.attrs = e->attrs;
                r.data = CurrentBytes(*e);
                visit(r);
            }
        return noErr;
    }
    std::vector<uint8_t> bytes;
    if (const OSErr err = ReadResourceFork(spec, bytes); err != noErr) return err;
    return rfork::ParseType(bytes, type, visit) == noErr ? OSErr(noErr) : OSErr(mapReadErr);
}

OSErr HoldResFileChanges(SmallInt refNum, bool held) {
    ResFile* f = FindFile(refNum);
    if (!f || f->isApplication) return resFNotFound;
    f->held = held;
    return noErr;
}

SmallInt OpenResFileRefNum(const FSSpec& spec) {
    for (const auto& f : S().chain)
        if (!f->isApplication && SameSpec(f->spec, spec)) return f->refNum;
    return 0;
}

std::vector<SmallInt> OpenResFileRefNums() {
    std::vector<SmallInt> refs;
    for (const auto& f : S().chain) refs.push_back(f->refNum);
    return refs;
}

SmallInt OpenApplicationResFile(const std::string& linuxPath) {
    for (const auto& f : S().chain)
        if (f->isApplication && f->appPath == linuxPath) {
            SetErr(noErr);
            return f->refNum;
        }
    std::ifstream in(linuxPath, std::ios::binary);
    if (!in) {
        SetErr(fnfErr);
        return -1;
    }
    // Read in large pieces: through the stream's iterator each byte was a call
    // of its own, and every start of the program (every test too) read the
    // whole file that way.
    std::vector<uint8_t> bytes;
    std::vector<char> piece(64 * 1024);
    while (in.read(piece.data(), std::streamsize(piece.size())) || in.gcount() > 0)
        bytes.insert(bytes.end(), piece.begin(), piece.begin() + in.gcount());
    if (in.bad()) {
        SetErr(ioErr);
        return -1;
    }
    rfork::Fork fork;
    if (rfork::Parse(bytes, fork) != noErr) {
        SetErr(mapReadErr);
        return -1;
    }
    auto file = FileFromFork(fork);
    file->isApplication = true;
    file->appPath = linuxPath;
    file->readOnly = true;
    file->refNum = FreeRefNum();
    ResFile* f = file.get();
    S().chain.push_back(std::move(file));
    if (!S().current) S().current = f;
    SetErr(noErr);
    return f->refNum;
}

void ResetResourcesForTesting() {
    for (auto& f : S().chain) DisposeAll(*f);
    S().chain.clear();
    S().closed.clear();
    S().byHandle.clear();
    S().current = nullptr;
    S().lastErr = noErr;
    S().resLoad = true;
}

}  // namespace platform

namespace {
Str255 IndStringOf(SmallInt id, SmallInt index) {
    Handle h = GetResource(FourCC("STR#"), id);
    if (h == nullptr || *h == nullptr || index < 1) return Str255();
    const auto* bytes = reinterpret_cast<const uint8_t*>(*h);
    const Size size = GetHandleSize(h);
    if (size < 2) return Str255();
    const int count = (int(bytes[0]) << 8) | int(bytes[1]);
    if (index > count) return Str255();
    Size pos = 2;
    for (SmallInt i = 1; i <= index; ++i) {
        if (pos >= size) return Str255();
        const Size len = std::min<Size>(bytes[pos], size - pos - 1);
        if (i == index) return Str255::fromBytes(std::string_view(reinterpret_cast<const char*>(bytes + pos + 1), len));
        pos += 1 + bytes[pos];
    }
    return Str255();
}
}  // namespace

void GetIndString(Str255& theString, SmallInt strListID, SmallInt index) {
    theString = IndStringOf(strListID, index);
}
