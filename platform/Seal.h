// The seal of a file of the books: a checksum of its data fork kept in its
// companion, in an entry of its own (AppleDouble.h, kSealEntry), so that the
// data fork's stored form stays exactly as it was and what other programs set
// on a file (Finder info, labels, comments) is no part of it.
//
// The data fork is sealed by blocks of kBlockSize bytes, each with its own
// CRC-32C: an append extends the checksum of the last block and adds those
// of new blocks (only the appended bytes are checksummed), and a change in
// place checksums only the blocks it touched, so sealing a change costs the
// same in a file of a long year as of a short one. A reader checks each
// block before it hands out a byte of it.
//
// The entry holds the seal of the bytes the file is about to hold and the
// seal of the bytes it held before, and is written before the data fork
// takes its new bytes: a file left between the two by a stop (a kill, a
// power cut) matches one of them, never neither. Stored form (big-endian):
// magic 'SEAL', version (2), block size (4), number of seals (2, 1 or 2),
// then per seal the data fork's length (8), its number of blocks (4) and one
// CRC-32C per block (4 each), and last a CRC-32C of everything before it.
//
// The layer seals the files whose Finder type is one of the books'
// (SealsType) and every file that carries a seal already; a file of the
// books without one (made by an earlier version, or starting data) is read
// as it is and sealed at its first write (or by SealFile).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Files.h"
#include "MacTypes.h"

namespace platform::journal {
class Journal;
}

namespace platform::seal {

constexpr uint32_t kMagic = 0x5345414C;  // 'SEAL'
constexpr uint16_t kVersion = 1;
constexpr uint32_t kBlockSize = 512;

// CRC-32C (Castagnoli) of size bytes, continuing crc (0 to start): chained
// calls over pieces give the checksum of the pieces together.
uint32_t Crc32c(uint32_t crc, const void* bytes, std::size_t size);

// The seal of one state of a data fork.
struct Seal {
    uint64_t length = 0;
    std::vector<uint32_t> blocks;  // CRC-32C of each block, the last one maybe short
    bool operator==(const Seal&) const = default;

    // The seal of size bytes.
    static Seal Of(const void* bytes, std::size_t size);
    // size bytes added at the end: only they are checksummed.
    void Append(const void* bytes, std::size_t size);
    // The bytes [offset, offset + size) changed in place, or the fork cut or
    // grown to newLength: the blocks they touch are checksummed again from
    // read (which fills a block's bytes, at a block's start, of the fork as
    // it now stands; false when it cannot).
    using BlockReader = std::function<bool(uint64_t offset, std::size_t size, std::vector<uint8_t>& out)>;
    bool Rewrite(uint64_t offset, uint64_t size, uint64_t newLength, const BlockReader& read);
};

// What a companion keeps: the seal of the bytes now (first) and, while a
// change may be halfway, the seal of the bytes before.
struct Entry {
    Seal current;
    std::optional<Seal> previous;
    bool operator==(const Entry&) const = default;
};
std::vector<uint8_t> Serialize(const Entry& e);
// False for bytes that are no seal (wrong magic, version or block size, cut
// short, counts that do not fit, a checksum that does not match).
bool Parse(const std::vector<uint8_t>& bytes, Entry& out);

// Whether the block `index` of a fork of `length` bytes, holding bytes,
// matches the entry (its current seal, or the one before).
bool BlockMatches(const Entry& e, uint64_t length, uint64_t index, const void* bytes, std::size_t size);
// Whether a fork's length is one of the entry's.
bool LengthMatches(const Entry& e, uint64_t length);

// Whether the layer seals and checks files at all: PAYROLL_SEALS=on (read
// once), or as a test sets it. Off, the layer neither writes nor checks a
// seal, and a seal a file carries is kept as it stands.
bool Enabled();
void SetEnabledForTesting(bool on);
// Back to what the setting says.
void UseTheSettingForTesting();

// Seals a file of the books that carries no seal yet, as it stands (a file
// of an earlier version, or starting data, found whole by the start's
// checks): whether it did. Nothing when seals are off, the file is no file
// of the books, or carries a seal already.
bool SealIfUnsealed(const FSSpec& spec);
// The files of the books whose companions the layer read since the process
// started and found without a seal (of the data fork, or of an employee
// file's resources), as it last read them: what the start seals once,
// without looking at every file of the books once more.
std::vector<FSSpec> UnsealedFilesFound();

// Whether files of that Finder type are sealed (the books' types).
bool SealsType(OSType type);
// Whether the resource forks of files of that Finder type are sealed too:
// those of every file of the books (an employee file's hold the employee's
// items and bank accounts, a check form's its fields).
// Their seal lies in the companion beside the fork (kResourceSealEntry) and
// is written with every write of the fork; a fork is read only when it
// matches it.
bool SealsResourcesOfType(OSType type);

// What a reader found that does not match its seal: the file's Linux path,
// the block and its bytes. Kept until the next damage or ForgetDamage.
struct Damage {
    std::string path;
    uint64_t block = 0;
    uint64_t from = 0, to = 0;  // [from, to) bytes of the data fork
    bool lengthWrong = false;   // the fork's length is none of the seal's
    bool resources = false;     // the file's resource fork (in its companion), not its data fork
};
void NoteDamage(const Damage& d);
std::optional<Damage> LastDamage();
void ForgetDamage();
// The files whose bytes a reader found not matching their seal since the
// process started (every damage noted, not only the last): what the start
// offers to put back, without reading every file of the books whole. Each
// may have been put back since; the offer checks it again. Forgotten only
// with the layer's state.
std::vector<std::string> DamagedPathsFound();
std::vector<FSSpec> DamagedFilesFound();
void ForgetDamagedFilesFound();
// The damage as the person reads it: the file's name, and which bytes.
std::string DescribeDamage(const Damage& d);
// What a reader that could not read the file named fileName (its name in
// its folder) adds to its message when the last damage found is that file's:
// "; block 2 (bytes 512-1023) does not match the file's seal" (or "; the
// file's length does not match its seal"), else nothing.
std::string DamageNoteFor(const std::string& fileName);

// A file written in place under a journaled change (its undo on disk) has
// its seal wait for the change's commit (the file layer keeps it): the seals
// of the files inside folder, or named by its journal, are written into
// their companions just before the journal commits, each companion kept in
// that journal first (false: they could not be, and the commit must not go
// on), and dropped when the change is undone. A file that an undo in the
// process puts back is sealed whole at the commit.
bool WriteWaitingSeals(const std::string& folder, journal::Journal* committing);
void DropWaitingSeals(const std::string& folder, const journal::Journal* ending);
void ResealWholeAtCommit(const std::string& path);
// Whether the seals are being written for a commit: the companions they go
// into are part of the change that commits, never a change outside it.
bool WritingSealsAtCommit();
// The companion of the file at path, when seals are on and the layer knows
// the file as sealed (from the last read of its companion): a change that
// writes the file in place rewrites that companion at its commit, so the
// change keeps it whole in its journal's first record, with the file's
// length, rather than in a record (and a flush) of its own at the commit.
std::optional<std::string> CompanionRewrittenAtCommit(const std::string& path);

// The layer keeps what each companion it read says of its file's seal, so
// that each open of a sealed file does not read the companion again: a
// change to the file or companion at path (either path) forgets it, and a
// put-back of many files (an undo, a restore, an archive unpacked) forgets
// all of it.
void ForgetKnownSeal(const std::string& path);
void ForgetKnownSeals();

// Bytes checksummed to write seals, and to check them, since the start (or
// the last reset): a posting's cost can be counted.
uint64_t BytesSealed();
uint64_t BytesChecked();
void ResetCounters();

}  // namespace platform::seal
