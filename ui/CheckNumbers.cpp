#include "ui/CheckNumbers.h"

#include <sys/stat.h>

#include <cerrno>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "app/GlobalVariables.h"
#include "app/MainJob.h"
#include "ledgers/LiabilityRegs.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Durable.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "storage/PayrollVariables.h"
#include "storage/PostingJournal.h"
#include "ui/Utilities.h"

namespace {

constexpr int kEmployeeSlot = 1;

// The counters named this run as not to be read or written.
std::set<std::string> gToldUnusable;
void ResetCheckNumbers() { gToldUnusable.clear(); }
const GlobalReset kResetCheckNumbers(&ResetCheckNumbers);
constexpr int kRegistersSlot = 2;

std::string KeptPath() {
    const std::string folder = postingjournal::CompanyFolderPath();
    return folder.empty() ? std::string() : folder + "/" + checknumbers::kKeptNumberFileName;
}

}  // namespace

namespace checknumbers {

void CheckNumberGivenOut(LongInt number) {
    if (number > 0 && number < INT32_MAX && GLOBALVARIABLES_CHECKNUMBER <= number)
        GLOBALVARIABLES_CHECKNUMBER = number + 1;
}

LongInt HighestLiabilityNumber() {
    LongInt highest = 0;
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[kRegistersSlot];
    if (folder == 0) return highest;
    for (SmallInt index = 1; index > 0; ++index) {
        CatInfo info;
        if (GetCatInfo(0, folder, index, Str255(), &info) != noErr) break;
        if (info.isFolder || info.finderInfo.fdType != kLiabilityRegisterFileType) continue;
        for (const LiabilityRegister& row : liabilityregs::RowsOf(Str255(info.name)))
            highest = std::max(highest, LongInt(row.number));  // a copy: the field is packed
    }
    return highest;
}

KeptNumber ReadKeptNumber() {
    KeptNumber kept;
    const std::string path = KeptPath();
    struct stat st {};
    if (path.empty() || (::lstat(path.c_str(), &st) != 0 && errno == ENOENT)) return kept;
    // Not a plain file (a folder of that name), or not to be opened: the
    // counter can be neither read nor written.
    std::ifstream in(path, std::ios::binary);
    if (!S_ISREG(st.st_mode) || !in) {
        kept.state = KeptNumber::kUnusable;
        return kept;
    }
    // As KeepAfterRestore writes it: the number in plain digits and a line end.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string digits = text.size() > 1 && text.back() == '\n' ? text.substr(0, text.size() - 1) : std::string();
    LongInt value = 0;
    if (in.bad() || digits.empty() || digits.size() > 10 || digits[0] == '0' ||
        digits.find_first_not_of("0123456789") != std::string::npos || std::stoll(digits) > INT32_MAX) {
        kept.state = KeptNumber::kDamaged;
        return kept;
    }
    value = LongInt(std::stoll(digits));
    kept.state = KeptNumber::kRead;
    kept.number = value;
    return kept;
}

LongInt KeptHighestNumber() {
    const KeptNumber kept = ReadKeptNumber();
    return kept.state == KeptNumber::kRead ? kept.number : 0;
}

LongInt HighestRecordedNumber(LongInt employeeFolder) {
    // (Without a Documents folder there is no record: none is made here.)
    SmallInt vRefNum = 0;
    LongInt documents = 0;
    if (employeeFolder == 0 ||
        FindFolder(kUserDomain, kDocumentsFolderType, kDontCreateFolder, &vRefNum, &documents) != noErr)
        return 0;
    const std::string payroll = mainjob::PayrollFolderPath();
    if (payroll.empty()) return 0;
    mainjob::Record record;
    std::string why;
    if (!mainjob::ReadRecord((std::filesystem::path(payroll) / mainjob::kRecordFileName).string(), &record, &why))
        return 0;
    LongInt highest = 0;
    for (const mainjob::RecordedCheck& c : record.checks) {
        FInfo info{};
        if (c.checkNumber > highest && c.checkNumber <= INT32_MAX &&
            HGetFInfo(0, employeeFolder, Str255(c.employee.c_str()), &info) == noErr)
            highest = LongInt(c.checkNumber);
    }
    return highest;
}

void KeepCounterWithTheBooks(LongInt highest, LongInt booksHighest) {
    const std::string path = KeptPath();
    if (path.empty() || highest <= 0) return;
    const KeptNumber kept = ReadKeptNumber();
    const std::string text = std::to_string(highest) + "\n";
    switch (kept.state) {
    case KeptNumber::kRead:
    case KeptNumber::kNone:
        // Numbers given out that the books no longer hold (a restore took
        // them out) stay kept outside them, whichever file still knew them.
        if (highest > booksHighest && highest > kept.number &&
            !platform::durable::ReplaceFile(path, text.data(), text.size()))
            LogFailure("The check-number counter could not be written: " + path, ioErr);
        return;
    case KeptNumber::kDamaged: {
        const bool rebuilt = platform::durable::ReplaceFile(path, text.data(), text.size());
        LogFailure("Damaged check-number counter " + path + (rebuilt ? ": rebuilt" : ": could not be rebuilt"), ioErr);
        utilities::StopMessage(Str255::fromBytes(
            std::string("The check-number counter \".check-numbers\" of the company folder was damaged") +
            (rebuilt ? "; it was rebuilt" : " and could not be rebuilt") +
            " from the pay histories, the registers and the main job's record.  The next check number is " +
            std::to_string(int64_t(highest) + 1) + "."));
        return;
    }
    case KeptNumber::kUnusable: {
        // Named once a run: every opening of the company finds it again.
        LogFailure("The check-number counter cannot be read or written: " + path, ioErr);
        if (!gToldUnusable.insert(path).second) return;
        utilities::StopMessage(Str255::fromBytes(
            "The check-number counter \".check-numbers\" of the company folder cannot be read or written (something "
            "else has its name).  The next check number, " + std::to_string(int64_t(highest) + 1) +
            ", follows the pay histories, the registers and the main job's record; please move away what has that "
            "name."));
        return;
    }
    }
}

LongInt HighestGivenOut() {
    // The counter started above the books when the company was opened and
    // has moved past every number given out since.
    const LongInt counter = LongInt(std::max<int64_t>(int64_t(GLOBALVARIABLES_CHECKNUMBER) - 1, 0));
    return std::max({KeptHighestNumber(), counter,
                     setprintunit::HighestPaidCheckNumber(GLOBALVARIABLES_ALTVREFS[kEmployeeSlot]),
                     HighestLiabilityNumber(), HighestRecordedNumber(GLOBALVARIABLES_ALTVREFS[kEmployeeSlot])});
}

bool KeepAfterRestore(LongInt highest) {
    CheckNumberGivenOut(highest);
    const std::string path = KeptPath();
    if (path.empty()) return false;
    if (highest <= KeptHighestNumber()) return true;
    const std::string text = std::to_string(highest) + "\n";
    return platform::durable::ReplaceFile(path, text.data(), text.size());
}

}  // namespace checknumbers
