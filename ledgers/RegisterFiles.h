// Reading and writing the register files as whole runs of fixed-size
// records, and the arithmetic of running balances, shared by the check
// registers (ledgers/NewUtilsRegisters.h) and the liability registers
// (ledgers/LiabilityRegs.h).
//
// A register that is changed is read whole into memory, changed there, and
// the records that changed are written back in one write. One that is only
// looked through (a sum, a highest number, the rows of a period) is read in
// blocks of at most kRecordsAtOnce records (ForEachRecord): what it holds at
// once does not grow with the register. The platform writes a data fork
// beside the old one and swaps it in at the close, so a register whose write
// or close fails stays as it was; the callers check every result.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/MacTypes.h"

namespace ledgerfiles {

// A register whose length is no whole number of records: it is read as far
// as its whole records go, but never changed (a change would shift the
// records out of step with the bytes left over).
constexpr OSErr kDamagedRegisterErr = ioErr;
// A running balance beyond what a liability register keeps (48 bits): the
// change is refused.
constexpr OSErr kBalanceOutOfRangeErr = paramErr;
// What the person is told when a change is refused with kBalanceOutOfRangeErr:
// "the running balance of <theRegister> would go beyond what a register can
// hold (-$1,407,374,883,553.28 to $1,407,374,883,553.27)", where theRegister
// is the register's quoted name in UTF-8 or words for it ("a liability register").
std::string BalanceOutOfRangeText(std::string_view theRegister);
// The register's name quoted, for BalanceOutOfRangeText.
inline std::string QuotedRegister(std::string_view name) { return "\"" + std::string(name) + "\""; }

// The most records a look through a register holds at once.
constexpr LongInt kRecordsAtOnce = 256;

// Reads the data fork of refNum from its start in blocks of at most
// kRecordsAtOnce whole records of recordSize bytes of the record type
// typeName, converted to host order, and hands each block to each (its
// bytes and its count of records); a block for which each returns false ends
// the reading (noErr). damaged is set when bytes are left over after the
// last whole record; they are never handed on.
OSErr ReadRecordBlocks(SmallInt refNum, std::string_view typeName, LongInt recordSize,
                       const std::function<bool(const uint8_t*, std::size_t)>& each, bool& damaged);

// Each whole record of refNum from its start, in order, one block at a time:
// each(record) returns nothing, or false to stop.
template <class T, class Each>
OSErr ForEachRecord(SmallInt refNum, std::string_view typeName, Each each, bool& damaged) {
    return ReadRecordBlocks(
        refNum, typeName, LongInt(sizeof(T)),
        [&](const uint8_t* bytes, std::size_t count) {
            for (std::size_t i = 0; i < count; ++i) {
                T record;
                std::memcpy(static_cast<void*>(&record), bytes + i * sizeof(T), sizeof(T));
                if constexpr (std::is_same_v<decltype(each(record)), bool>) {
                    if (!each(record)) return false;
                } else {
                    each(record);
                }
            }
            return true;
        },
        damaged);
}

// Reads the data fork of refNum from its start: count whole records of
// recordSize bytes of the record type typeName, converted to host order into
// bytes. damaged is set when bytes are left over after the last whole record.
// The mark is left at the end of what was read.
OSErr ReadAllRecords(SmallInt refNum, std::string_view typeName, LongInt recordSize, std::vector<uint8_t>& bytes,
                     bool& damaged);
// Reads count whole records of the data fork of refNum starting at record
// index `index`, converted to host order into bytes (the fork must hold them).
OSErr ReadRecordsAt(SmallInt refNum, std::string_view typeName, LongInt recordSize, LongInt index, LongInt count,
                    std::vector<uint8_t>& bytes);
template <class T>
OSErr ReadSome(SmallInt refNum, std::string_view typeName, LongInt index, LongInt count, std::vector<T>& records) {
    std::vector<uint8_t> bytes;
    records.clear();
    const OSErr err = ReadRecordsAt(refNum, typeName, LongInt(sizeof(T)), index, count, bytes);
    if (err != noErr) return err;
    records.resize(bytes.size() / sizeof(T));
    if (!records.empty()) std::memcpy(static_cast<void*>(records.data()), bytes.data(), records.size() * sizeof(T));
    return noErr;
}

// Writes count records (host order at bytes) at record index `index` of the
// open data fork refNum, converted to stored order, in one write.
OSErr WriteRecords(SmallInt refNum, std::string_view typeName, LongInt recordSize, LongInt index, const void* bytes,
                   std::size_t count);

// SetEOF, kept out of the template so that the header needs no platform file header.
OSErr SetEOFOfRecords(SmallInt refNum, LongInt length);

template <class T>
OSErr ReadAll(SmallInt refNum, std::string_view typeName, std::vector<T>& records, bool& damaged) {
    std::vector<uint8_t> bytes;
    records.clear();
    const OSErr err = ReadAllRecords(refNum, typeName, LongInt(sizeof(T)), bytes, damaged);
    if (err != noErr) return err;
    records.resize(bytes.size() / sizeof(T));
    if (!records.empty()) std::memcpy(static_cast<void*>(records.data()), bytes.data(), records.size() * sizeof(T));
    return noErr;
}

// Writes records[from..] at their own places and cuts the fork after the last
// record (the fork may have shrunk).
template <class T>
OSErr WriteTail(SmallInt refNum, std::string_view typeName, const std::vector<T>& records, std::size_t from) {
    OSErr err = noErr;
    if (from < records.size())
        err = WriteRecords(refNum, typeName, LongInt(sizeof(T)), LongInt(from), records.data() + from,
                           records.size() - from);
    if (err == noErr) err = SetEOFOfRecords(refNum, LongInt(records.size() * sizeof(T)));
    return err;
}

// Opens the data fork of name in folder for reading and writing. When a path
// of this program already has it open for writing (posting keeps the check
// register open while it asks for a rebalance), that path is used: own is
// then false and the caller must not close it.
OSErr OpenShared(const Str255& name, LongInt folder, SmallInt& refNum, bool& own);
// Closes a path opened by OpenShared when it is the caller's own; the result
// of the close (a failed write shows here), or noErr.
OSErr CloseShared(SmallInt refNum, bool own);

}  // namespace ledgerfiles
