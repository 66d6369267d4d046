#include "storage/MoreUtilities.h"

#include "app/GlobalVariables.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Sound.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

// The menu table slot and item of the command that saves the loaded data.
constexpr int kFileMenuSlot = 2;
constexpr SmallInt kSaveItem = 5;

// Keeps a step's code in GLOBALVARIABLES_THEERR and passes it on.
OSErr ReadRecord(SmallInt refNum, LongInt size, Ptr buffer, LongInt* count) {
    *count = size;
    return KeepTheErr(PAYROLLVARIABLES_ADJREAD(refNum, count, buffer, Str255("raw data")));
}

// Moves every record after the one at the mark one slot towards the start and
// cuts the file by one record. Stops at the first step that fails.
OSErr CloseGap(SmallInt refNum, LongInt size, Ptr buffer) {
    LongInt oldLength = 0;
    OSErr err = KeepTheErr(GetEOF(refNum, &oldLength));
    if (err != noErr) return err;
    LongInt count = 0;
    // The record being deleted: without a whole record at the mark there is
    // nothing to delete, and the file is left as it is.
    err = ReadRecord(refNum, size, buffer, &count);
    if (err != noErr) return err;
    if (count != size) return KeepTheErr(eofErr);
    for (;;) {
        err = ReadRecord(refNum, size, buffer, &count);
        if (err == eofErr && count > 0) {
            // A piece of a record after the last whole one moves with the
            // others, so that the file loses exactly the deleted record.
            if ((err = KeepTheErr(SetFPos(refNum, fsFromMark, -(size + count)))) != noErr) return err;
            const LongInt piece = count;
            err = KeepTheErr(PAYROLLVARIABLES_ADJWRITE(refNum, &count, buffer, Str255("raw data")));
            if (err != noErr) return err;
            if (count != piece) return KeepTheErr(ioErr);
            break;
        }
        if (err == eofErr) break;  // the end of the file
        if (err != noErr) return err;
        if (count != size) return KeepTheErr(eofErr);
        if ((err = KeepTheErr(SetFPos(refNum, fsFromMark, -2 * size))) != noErr) return err;
        count = size;
        err = KeepTheErr(PAYROLLVARIABLES_ADJWRITE(refNum, &count, buffer, Str255("raw data")));
        if (err != noErr) return err;
        if (count != size) return KeepTheErr(ioErr);
        if ((err = KeepTheErr(SetFPos(refNum, fsFromMark, size))) != noErr) return err;
    }
    return KeepTheErr(SetEOF(refNum, oldLength - size));
}

}  // namespace

OSErr MOREUTILITIES_DELETEARECORD(SmallInt refNum, LongInt size) {
    if (size <= 0) return KeepTheErr(paramErr);
    LongInt mark = 0;
    OSErr err = KeepTheErr(GetFPos(refNum, &mark));
    if (err != noErr) return err;
    Ptr buffer = NewPtr(size);
    if (!buffer) {
        SysBeep(30);
        return KeepTheErr(memFullErr);  // nothing has been changed
    }
    OSErr result = CloseGap(refNum, size, buffer);
    OSErr after = KeepTheErr(SetFPos(refNum, fsFromStart, mark));
    if (result == noErr) result = after;
    after = UTILITIES_MYFLUSHFILE(refNum);
    if (result == noErr) result = after;
    DisposePtr(buffer);
    return KeepTheErr(result);
}

void MOREUTILITIES_MAKEDIRTY() {
    if (!GLOBALVARIABLES_WASNEW && GLOBALVARIABLES_THEMENU[kFileMenuSlot])
        EnableMenuItem(GLOBALVARIABLES_THEMENU[kFileMenuSlot], kSaveItem);
    GLOBALVARIABLES_DIRTY = true;
}

OSErr SetMarkForAppend(SmallInt refNum, LongInt size, std::string_view what, LongInt* cut, LongInt header) {
    if (cut) *cut = 0;
    if (size <= 0 || header < 0) return paramErr;
    LongInt length = 0;
    OSErr err = GetEOF(refNum, &length);
    if (err != noErr) return err;
    // A file shorter than its header has no records to cut.
    const LongInt whole = length < header ? length : length - (length - header) % size;
    if (whole != length) {
        err = SetEOF(refNum, whole);
        if (err != noErr) return err;
        if (cut) *cut = length - whole;
        PAYROLLVARIABLES_CONSOLEWRITE(Str255(std::string(what) + " ended in " + std::to_string(length - whole) +
                                             " bytes of a record cut short; they were removed"));
    }
    return SetFPos(refNum, fsFromStart, whole);
}
