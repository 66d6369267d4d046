// Direct deposit: the file ID modifiers of the day (A-Z, 0-9). The last one
// given out is kept in "ACH File IDs" and read from the names of the day's
// files in the company folder as well, so that neither a later run, a
// restore nor a lost or damaged "ACH File IDs" gives a letter twice; only
// the names of that day are looked at (ACHSupport.h).
#include "ledgers/ACHSupport.h"
#include "ledgers/ACHSupportInternal.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "company/EZEntryEditor.h"
#include "company/EditCompInfo.h"
#include "company/EditCompInfoScreen.h"
#include "ledgers/NewEditYTD.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Snapshot.h"
#include "storage/PostingJournal.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/FieldLimits.h"
#include "platform/Files.h"
#include "platform/FolderNames.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "reports/standard/ZeruvuReportsII.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "storage/V11Logger.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"

using namespace achshared;

namespace achshared {

// ---- File ID modifier ------------------------------------------------------------------
// The day of a moment as YYYYMMDD.
std::string DayKey(LongWord seconds) {
    DateTimeRec d{};
    SecondsToDate(seconds, &d);
    return Digits(d.year, 4) + Digits(d.month, 2) + Digits(d.day, 2);
}

SmallInt NumberOfModifier(char c) {
    if (c >= 'A' && c <= 'Z') return SmallInt(c - 'A' + 1);
    if (c >= '0' && c <= '9') return SmallInt(c - '0' + 27);
    return 0;
}

// The highest file ID modifier of the day among the names of the files in
// the company folder ("ACH Transmit File 261218A.txt", "DO NOT SEND ACH
// 261218B.txt", whatever the case of their letters); 0 for none. Only the
// names of the day are looked at, not the employees' files beside them.
SmallInt LastModifierInFolder(LongWord now) {
    const std::string day = DayKey(now).substr(2);
    SmallInt last = 0;
    for (const std::string prefix : {"ACH Transmit File ", "DO NOT SEND ACH "}) {
        for (const std::string& name : NamesInFolderBeginningWith(prefix + day)) {
            if (name.size() < prefix.size() + 7) continue;
            const char c = name[prefix.size() + 6];
            last = std::max(last, NumberOfModifier(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c));
        }
    }
    return last;
}

// The number of the day's last file ID modifier given out; 0 for none. The
// file that keeps it is a side file: the files of the folder count too.
SmallInt LastFileIDModifier(LongWord now) {
    SmallInt last = 0;
    SmallInt ref = 0;
    if (CompanyFolder() != 0 &&
        HOpenDF(kVolumeRefNum, CompanyFolder(), Str255(kACHFileIDsName), fsRdPerm, &ref) == noErr) {
        char buffer[16] = {};
        LongInt count = sizeof buffer;
        FSRead(ref, &count, buffer);
        FSClose(ref);
        if (count >= 9 && std::string(buffer, 8) == DayKey(now)) last = NumberOfModifier(buffer[8]);
    }
    return std::max(last, LastModifierInFolder(now));
}

// Writes the day's last file ID modifier into "ACH File IDs". A file there
// that cannot be read or written (its companion damaged) is made again.
OSErr RecordFileIDModifier(const std::string& record) {
    const LongInt folder = CompanyFolder();
    const Str255 name(kACHFileIDsName);
    const auto write = [&]() -> OSErr {
        SmallInt ref = 0;
        if (const OSErr err = OpenOrCreate(folder, name, kPrefsFileType, &ref); err != noErr) return err;
        OSErr err = SetEOF(ref, 0);
        LongInt count = LongInt(record.size());
        if (err == noErr) err = FSWrite(ref, &count, record.data());
        const OSErr closed = FSClose(ref);
        return err != noErr ? err : closed;
    };
    OSErr err = write();
    if (err == noErr) return noErr;
    CatInfo info;
    const bool isFile = GetCatInfo(kVolumeRefNum, folder, 0, name, &info) == noErr && !info.isFolder;
    if (isFile && HDelete(kVolumeRefNum, folder, name) == noErr) {
        err = write();
        if (err == noErr) {
            V11LOGGER_ADDTOLOGFILE(Str255("Made the file \"ACH File IDs\" again: it could not be read or written"));
            return noErr;
        }
    }
    return err;
}

// Takes the next file ID modifier of the day for a new file and records it
// in "ACH File IDs" before the file is written, so that no later file of the
// day (in this run or another) uses it again. When it cannot be recorded
// (a folder at its name), the person is told what to do and the file is
// made all the same: the files of the folder keep the day's letters too.
OSErr TakeFileIDModifier(LongWord now, SmallInt& number) {
    const LongInt folder = CompanyFolder();
    if (folder == 0) return dirNFErr;
    const std::string today = DayKey(now);
    const SmallInt last = LastFileIDModifier(now);
    if (last >= kFileIDCount) {
        Tell("Thirty-six Direct Deposit files have been made for this company today, which is as many as a bank "
             "accepts from one company in one day.  Please make the next one tomorrow.",
             true);
        return dupFNErr;
    }
    number = SmallInt(last + 1);
    const std::string record = today + achsupport::FileIDModifierChar(number);
    if (const OSErr err = RecordFileIDModifier(record); err != noErr) {
        LogFailure("Direct deposit: the file ID modifier could not be kept in \"ACH File IDs\"", err);
        if (!g_toldFileIDs) {
            g_toldFileIDs = true;
            Tell("The file " + Quoted(kACHFileIDsName) + " of the " + Quoted(kFolderName) +
                     " folder, which keeps the letters of the day's Direct Deposit files, cannot be written" +
                     utilities::WriteErrorTail(err) + "." +
                     (err == dskFulErr ? "" : "  Please move whatever is at that name out of the folder.") +
                     "  The Direct Deposit files are made all the same.",
                 true);
        }
    }
    return noErr;
}

// The name of a new transmit file: "ACH Transmit File.txt" when no file of
// that name waits in the folder, else one with the day (YYMMDD) and the file
// ID modifier (and a digit, should that be taken too).
std::string NewTransmitFileName(LongWord now, SmallInt modifier) {
    if (!FileExists(kACHTransmitFileName)) return kACHTransmitFileName;
    // "ACH Transmit File YYMMDDX.txt" (a file name holds 31 characters).
    const std::string base = "ACH Transmit File " + DayKey(now).substr(2) + achsupport::FileIDModifierChar(modifier);
    std::string name = base + ".txt";
    for (int n = 2; FileExists(name.c_str()) && n < 10; ++n) name = base + std::to_string(n) + ".txt";
    return name;
}

// The name the next transmit file begun now would get; empty when the day's
// file ID modifiers are used up.
std::string NextTransmitFileName() {
    unsigned long now = 0;
    GetDateTime(&now);
    const SmallInt last = LastFileIDModifier(LongWord(now));
    if (last >= kFileIDCount) return {};
    return NewTransmitFileName(LongWord(now), SmallInt(last + 1));
}

}  // namespace achshared

namespace achsupport {

char FileIDModifierChar(SmallInt number) {
    if (number >= 1 && number <= 26) return char('A' + number - 1);
    if (number >= 27 && number <= 36) return char('0' + number - 27);
    return 'A';
}

}  // namespace achsupport
