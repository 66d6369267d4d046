/*
 * Moves runs of fixed-size records between an open data fork and memory, in stored order on disk
 * and host order in memory. The sequential readers first measure the fork and rewind it, then
 * read, then convert; the writer converts a copy and writes that. Nothing is kept between calls
 * except the fork's own mark, which each reader and writer sets before its transfer. Failures come
 * back as an OSErr.
 */
#include "ledgers/RegisterFiles.h"

#include <algorithm>
#include <limits>
#include <new>

#include "platform/Files.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"

namespace ledgerfiles {

namespace {

const recordstore::RecordType* TypeNamed(std::string_view name) {
    for (const recordstore::RecordType& t : recordstore::RecordTypes())
        if (t.name == name) return &t;
    return nullptr;
}

// Works in place and serves both directions, after a read and before a write. A type name that is
// not in the table leaves the bytes as they are, and no error is reported.
void Convert(std::string_view typeName, LongInt recordSize, uint8_t* bytes, std::size_t count) {
    const recordstore::RecordType* t = TypeNamed(typeName);
    if (!t) return;
    for (std::size_t i = 0; i < count; ++i)
        recordstore::ConvertFields(bytes + i * std::size_t(recordSize), t->layout, recordSize);
}

// The length of the whole records of refNum's data fork (damaged: bytes are
// left after them), the mark put at its start.
OSErr StartOfRecords(SmallInt refNum, LongInt recordSize, LongInt& whole, bool& damaged) {
    // Also keeps the remainder below from dividing by zero.
    if (recordSize <= 0) return paramErr;
    LongInt length = 0;
    OSErr err = GetEOF(refNum, &length);
    if (err != noErr) return err;
    if (length < 0) return ioErr;
    // With 70-byte records, a length of 150 gives whole = 140 and damaged = true, the last 10
    // bytes being left out.
    damaged = length % recordSize != 0;
    whole = length - length % recordSize;
    return SetFPos(refNum, fsFromStart, 0);
}

}  // namespace

// The limits are those of a signed 48-bit count of cents: 2^47 is 140,737,488,355,328, and the
// positive side ends one cent lower.
std::string BalanceOutOfRangeText(std::string_view theRegister) {
    return "the running balance of " + std::string(theRegister) +
           " would go beyond what a register can hold (-$1,407,374,883,553.28 to $1,407,374,883,553.27)";
}

OSErr ReadRecordBlocks(SmallInt refNum, std::string_view typeName, LongInt recordSize,
                       const std::function<bool(const uint8_t*, std::size_t)>& each, bool& damaged) {
    damaged = false;
    LongInt whole = 0;
    OSErr err = StartOfRecords(refNum, recordSize, whole, damaged);
    if (err != noErr) return err;
    std::vector<uint8_t> block;
    try {
        // The buffer is no larger than the fork needs, and the product is taken in 64 bits so that
        // a large record size cannot overflow it.
        block.resize(std::size_t(std::min<int64_t>(whole, int64_t(kRecordsAtOnce) * recordSize)));
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    // A fork of 700 records is handed on as 256, 256 and 188. One without a whole record skips the
    // loop, so each is not called and the result is noErr.
    for (LongInt at = 0; at < whole;) {
        const LongInt asked = std::min<LongInt>(whole - at, LongInt(block.size()));
        LongInt count = asked;
        err = FSRead(refNum, &count, block.data());
        // A short read counts as a failure, so its block is not handed on; blocks passed to each
        // earlier are not taken back.
        if (err == noErr && count != asked) err = eofErr;
        if (err != noErr) return err;
        // Divides evenly, because both the block size and whole are multiples of recordSize.
        const std::size_t records = std::size_t(count / recordSize);
        Convert(typeName, recordSize, block.data(), records);
        at += count;
        if (!each(block.data(), records)) break;
    }
    return noErr;
}

OSErr ReadAllRecords(SmallInt refNum, std::string_view typeName, LongInt recordSize, std::vector<uint8_t>& bytes,
                     bool& damaged) {
    bytes.clear();
    damaged = false;
    LongInt whole = 0;
    OSErr err = StartOfRecords(refNum, recordSize, whole, damaged);
    if (err != noErr) return err;
    try {
        bytes.resize(std::size_t(whole));
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    LongInt count = whole;
    if (whole > 0) err = FSRead(refNum, &count, bytes.data());
    if (err == noErr && count != whole) err = eofErr;
    if (err != noErr) {
        // Emptied on failure so that the caller can't take partly read, unconverted bytes for
        // records.
        bytes.clear();
        return err;
    }
    Convert(typeName, recordSize, bytes.data(), bytes.size() / std::size_t(recordSize));
    return noErr;
}

OSErr ReadRecordsAt(SmallInt refNum, std::string_view typeName, LongInt recordSize, LongInt index, LongInt count,
                    std::vector<uint8_t>& bytes) {
    bytes.clear();
    // The products are tested in 64 bits because the code below forms index * recordSize as a
    // LongInt. A count of 0 passes: the mark is moved and bytes stays empty.
    if (recordSize <= 0 || index < 0 || count < 0 || int64_t(count) * recordSize > std::numeric_limits<LongInt>::max() ||
        int64_t(index) * recordSize > std::numeric_limits<LongInt>::max())
        return paramErr;
    OSErr err = SetFPos(refNum, fsFromStart, index * recordSize);
    if (err != noErr) return err;
    try {
        bytes.resize(std::size_t(count) * std::size_t(recordSize));
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    LongInt got = LongInt(bytes.size());
    if (got > 0) err = FSRead(refNum, &got, bytes.data());
    if (err == noErr && got != LongInt(bytes.size())) err = eofErr;
    if (err != noErr) {
        bytes.clear();
        return err;
    }
    Convert(typeName, recordSize, bytes.data(), std::size_t(count));
    return noErr;
}

OSErr WriteRecords(SmallInt refNum, std::string_view typeName, LongInt recordSize, LongInt index, const void* bytes,
                   std::size_t count) {
    // Returns before bytes is looked at or the mark moved, so an empty run may come with a null
    // pointer.
    if (count == 0) return noErr;
    const std::size_t size = count * std::size_t(recordSize);
    // The size is compared before it is cast to LongInt; the last test then keeps the end of the
    // run within a LongInt.
    if (index < 0 || size > std::size_t(std::numeric_limits<LongInt>::max()) ||
        LongInt(size) > std::numeric_limits<LongInt>::max() - index * recordSize)
        return paramErr;
    std::vector<uint8_t> stored;
    try {
        // Conversion overwrites its input, so it is done on a copy and the caller's records stay
        // in host order.
        stored.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    Convert(typeName, recordSize, stored.data(), count);
    // The records start inside the fork or just at its end (an append).
    OSErr err = SetFPos(refNum, fsFromStart, index * recordSize);
    if (err != noErr) return err;
    LongInt written = LongInt(size);
    err = FSWrite(refNum, &written, stored.data());
    if (err == noErr && written != LongInt(size)) err = ioErr;
    return err;
}

OSErr SetEOFOfRecords(SmallInt refNum, LongInt length) {
    LongInt current = 0;
    OSErr err = GetEOF(refNum, &current);
    if (err != noErr || current == length) return err;
    return SetEOF(refNum, length);
}

OSErr OpenShared(const Str255& name, LongInt folder, SmallInt& refNum, bool& own) {
    // Set first so that after a failed open the pair can still go to CloseShared, which then does
    // nothing.
    refNum = 0;
    own = false;
    if (folder == 0 || name.empty()) return fnfErr;
    SmallInt ref = 0;
    const OSErr err = CARBONSUPPORT_FSOPEN(name, folder, &ref);
    if (err == noErr) {
        refNum = ref;
        own = true;
        return noErr;
    }
    // The fork is already open for writing and ref names that existing path; own stays false, so
    // CloseShared leaves it open for its owner.
    if (err == opWrErr && ref > 0) {
        refNum = ref;
        return noErr;
    }
    return err;
}

OSErr CloseShared(SmallInt refNum, bool own) { return own && refNum > 0 ? FSClose(refNum) : OSErr(noErr); }

}  // namespace ledgerfiles
