/*
 * Reads a check register for the accounting exports and marks the entries an export took. The two
 * calls form a pair: the copies read first serve as the search key for the marking, so their
 * fields, flags included, must stay as they were read. Both treat a damaged register as an error.
 */
#include "links/RegisterMarks.h"

#include "ledgers/RegisterFiles.h"
#include "platform/Files.h"

namespace links {

OSErr ReadRegister(const Str255& registerName, LongInt folder, std::vector<V9Register>& entries) {
    SmallInt ref = 0;
    OSErr err = HOpenDF(0, folder, registerName, fsRdPerm, &ref);
    bool damaged = false;
    if (err == noErr) {
        err = ledgerfiles::ReadAll(ref, "V9Register", entries, damaged);
        FSClose(ref);
    }
    if (err == noErr && damaged) err = ledgerfiles::kDamagedRegisterErr;
    return err;
}

OSErr MarkExported(const Str255& registerName, LongInt folder, const std::vector<V9Register>& taken) {
    SmallInt ref = 0;
    bool own = false;
    OSErr err = ledgerfiles::OpenShared(registerName, folder, ref, own);
    if (err != noErr) return err;
    std::vector<V9Register> entries;
    bool damaged = false;
    err = ledgerfiles::ReadAll(ref, "V9Register", entries, damaged);
    if (err == noErr && damaged) err = ledgerfiles::kDamagedRegisterErr;
    std::vector<bool> used(taken.size(), false);
    for (std::size_t i = 0; err == noErr && i < entries.size(); ++i) {
        V9Register& e = entries[i];
        for (std::size_t t = 0; t < taken.size(); ++t) {
            const V9Register& x = taken[t];
            // Comparing the flags too keeps an already marked entry from matching a copy without
            // the mark; used lets two identical register entries both be marked only when two
            // copies were taken.
            if (used[t] || x.number != e.number || x.date != e.date || x.amount != e.amount || x.flags != e.flags ||
                x.payee.bytes() != e.payee.bytes())
                continue;
            used[t] = true;
            e.flags |= LongInt(1) << kRegFlagExportedToAccounting;
            err = ledgerfiles::WriteRecords(ref, "V9Register", kV9RegisterBytes, LongInt(i), &e, 1);
            break;
        }
    }
    const OSErr closed = ledgerfiles::CloseShared(ref, own);
    return err != noErr ? err : closed;
}

}  // namespace links
