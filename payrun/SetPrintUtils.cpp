#include "payrun/SetPrintUtils.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "payrun/SetPrintUnit.h"
#include "platform/Files.h"
#include "storage/PayrollVariables.h"

namespace {

// Bytes moved per step when a gap is opened.
constexpr int64_t kMoveChunk = 64 * LongInt(sizeof(YTDRecord));

OSErr ReadAt(SmallInt refNum, int64_t at, std::vector<uint8_t>& buffer, int64_t size) {
    OSErr err = SetFPos(refNum, fsFromStart, LongInt(at));
    if (err != noErr) return err;
    LongInt count = LongInt(size);
    err = PAYROLLVARIABLES_ADJREAD(refNum, &count, buffer.data(), Str255("raw data"));
    if (err == noErr && count != LongInt(size)) err = eofErr;
    return err;
}

OSErr WriteAt(SmallInt refNum, int64_t at, const std::vector<uint8_t>& buffer, int64_t size) {
    OSErr err = SetFPos(refNum, fsFromStart, LongInt(at));
    if (err != noErr) return err;
    LongInt count = LongInt(size);
    err = PAYROLLVARIABLES_ADJWRITE(refNum, &count, buffer.data(), Str255("raw data"));
    if (err == noErr && count != LongInt(size)) err = ioErr;
    return err;
}

}  // namespace

OSErr SETPRINTUTILS_INSERTAPAYROLLCHECK(SmallInt refNum, LongInt position, LongInt rowCount) {
    LongInt length = 0;
    OSErr err = GetEOF(refNum, &length);
    if (err != noErr) return err;
    if (position < 0 || position > length || rowCount < 0) return paramErr;
    const int64_t gap = int64_t(rowCount) * LongInt(sizeof(YTDRecord));
    if (int64_t(length) + gap > INT32_MAX) return dskFulErr;
    if (gap == 0) return SetFPos(refNum, fsFromStart, position);

    // The fork grows first, so that every move below writes inside it; the
    // bytes after position then move from the end backwards, each chunk to
    // its place gap bytes further on before anything overwrites it.
    if ((err = SetEOF(refNum, LongInt(length + gap))) != noErr) return err;
    std::vector<uint8_t> buffer(static_cast<std::size_t>(kMoveChunk));
    for (int64_t end = length; end > position;) {
        const int64_t size = std::min<int64_t>(kMoveChunk, end - position);
        const int64_t from = end - size;
        if ((err = ReadAt(refNum, from, buffer, size)) != noErr) return err;
        if ((err = WriteAt(refNum, from + gap, buffer, size)) != noErr) return err;
        end = from;
    }
    // The gap itself holds zeros until the caller writes the rows.
    std::fill(buffer.begin(), buffer.end(), uint8_t(0));
    for (int64_t at = position; at < position + gap;) {
        const int64_t size = std::min<int64_t>(kMoveChunk, position + gap - at);
        if ((err = WriteAt(refNum, at, buffer, size)) != noErr) return err;
        at += size;
    }
    return SetFPos(refNum, fsFromStart, position);
}
