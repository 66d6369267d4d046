#include "ui/CheckNumbers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MendsHeldForLogin.h"
#include "app/MainJob.h"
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
// The figures of the counter's keeping held until the start-up's login.
struct HeldCounter {
    bool held = false;
    LongInt highest = 0, booksHighest = 0;
};
HeldCounter gHeldCounter;
void ResetCheckNumbers() {
    gToldUnusable.clear();
    gHeldCounter = HeldCounter{};
}
const GlobalReset kResetCheckNumbers(&ResetCheckNumbers);

std::string KeptPath(bool printed = false) {
    const std::string folder = postingjournal::CompanyFolderPath();
    return folder.empty() ? std::string()
                          : folder + "/" + (printed ? checknumbers::kPrintedNumberFileName
                                                    : checknumbers::kKeptNumberFileName);
}

// Writes text as the whole file at path, beside it and swapped in, outside
// every change of files under way: a number given out stays given out when
// the change that gave it is undone.
bool WriteOutsideChanges(const std::string& path, const std::string& text) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return false;
    const std::string dir = path.substr(0, slash), name = path.substr(slash + 1);
    std::string scratch;
    const int fd = platform::durable::MakeScratch(dir, name, scratch);
    if (fd < 0) return false;
    bool ok = platform::durable::WriteAll(fd, text.data(), text.size()) && platform::durable::Sync(fd);
    ok = ::close(fd) == 0 && ok;
    ok = ok && platform::durable::Rename(dir, scratch, name);
    if (!ok) {
        ::unlink((dir + "/" + scratch).c_str());
        return false;
    }
    return platform::durable::SyncFolder(dir);
}

}  // namespace

namespace checknumbers {

void CheckNumberGivenOut(LongInt number) {
    if (number > 0 && number < INT32_MAX && GLOBALVARIABLES_CHECKNUMBER <= number)
        GLOBALVARIABLES_CHECKNUMBER = number + 1;
}

KeptNumber ReadKeptNumber(bool printed) {
    KeptNumber kept;
    const std::string path = KeptPath(printed);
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
        digits.find_first_not_of("0123456789") != std::string::npos ||
        // A number past which no check number is left gives no next number.
        std::stoll(digits) >= utilities::kLargestCheckNumber) {
        kept.state = KeptNumber::kDamaged;
        return kept;
    }
    value = LongInt(std::stoll(digits));
    kept.state = KeptNumber::kRead;
    kept.number = value;
    return kept;
}

LongInt KeptHighestNumber() {
    LongInt highest = 0;
    for (const bool printed : {false, true}) {
        const KeptNumber kept = ReadKeptNumber(printed);
        if (kept.state == KeptNumber::kRead) highest = std::max(highest, kept.number);
    }
    return highest;
}

void NumberPrinted(LongInt number) {
    if (number <= 0 || number >= utilities::kLargestCheckNumber) return;
    const std::string path = KeptPath(true);
    if (path.empty()) return;
    const KeptNumber kept = ReadKeptNumber(true);
    // (One that cannot be read or written is named when the company is opened.)
    if (kept.state == KeptNumber::kUnusable || (kept.state == KeptNumber::kRead && kept.number >= number)) return;
    if (!WriteOutsideChanges(path, std::to_string(number) + "\n"))
        LogFailure("The highest check number printed could not be kept: " + path, ioErr);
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
    if (GLOBALVARIABLES_MENDSHELDFORLOGIN) {
        gHeldCounter = HeldCounter{true, highest, booksHighest};
        return;
    }
    if (highest <= 0) return;
    const std::string text = std::to_string(highest) + "\n";
    // The files found damaged (rebuilt or not) and those that cannot be read
    // or written, by their names: named together, in one message each.
    std::vector<std::string> damaged, unusable;
    bool allRebuilt = true;
    for (const bool printed : {false, true}) {
        const std::string path = KeptPath(printed);
        if (path.empty()) return;
        const std::string name = printed ? kPrintedNumberFileName : kKeptNumberFileName;
        const KeptNumber kept = ReadKeptNumber(printed);
        switch (kept.state) {
        case KeptNumber::kRead:
        case KeptNumber::kNone:
            // Numbers given out that the books no longer hold (a restore took
            // them out) stay kept outside them, whichever file still knew
            // them. (The highest printed is written as checks are printed.)
            if (!printed && highest > booksHighest && highest > kept.number && !WriteOutsideChanges(path, text))
                LogFailure("The check-number counter could not be written: " + path, ioErr);
            break;
        case KeptNumber::kDamaged: {
            const bool rebuilt = WriteOutsideChanges(path, text);
            allRebuilt = allRebuilt && rebuilt;
            LogFailure("Damaged check-number counter " + path + (rebuilt ? ": rebuilt" : ": could not be rebuilt"),
                       ioErr);
            damaged.push_back(name);
            break;
        }
        case KeptNumber::kUnusable:
            // Named once a run: every opening of the company finds it again.
            LogFailure("The check-number counter cannot be read or written: " + path, ioErr);
            if (gToldUnusable.insert(path).second) unusable.push_back(name);
            break;
        }
    }
    const auto names = [](const std::vector<std::string>& list) {
        std::string said = list.size() == 1 ? "counter" : "counters";
        for (std::size_t i = 0; i < list.size(); ++i) said += (i == 0 ? " \"" : "\" and \"") + list[i];
        return said + "\"";
    };
    const std::string next = std::to_string(int64_t(highest) + 1);
    if (!damaged.empty()) {
        const bool one = damaged.size() == 1;
        utilities::StopMessage(Str255::fromBytes(
            "The check-number " + names(damaged) + " of the company folder " + (one ? "was" : "were") + " damaged" +
            (allRebuilt ? (one ? "; it was rebuilt" : "; they were rebuilt")
                        : (one ? " and could not be rebuilt" : " and could not all be rebuilt")) +
            " from the pay histories, the registers, the main job's record and the numbers of the checks printed.  "
            "The next check number is " + next + "."));
    }
    if (!unusable.empty())
        utilities::StopMessage(Str255::fromBytes(
            "The check-number " + names(unusable) + " of the company folder cannot be read or written (something "
            "else has its name).  The next check number, " + next +
            ", follows the pay histories, the registers and the main job's record; please move away what has that "
            "name."));
}

void KeepHeldCounter() {
    const HeldCounter held = gHeldCounter;
    gHeldCounter = HeldCounter{};
    if (held.held) KeepCounterWithTheBooks(held.highest, held.booksHighest);
}

LongInt HighestGivenOut() {
    // The counter started above the books when the company was opened and
    // has moved past every number given out since.
    const LongInt counter = LongInt(std::max<int64_t>(int64_t(GLOBALVARIABLES_CHECKNUMBER) - 1, 0));
    return std::max({KeptHighestNumber(), counter,
                     setprintunit::HighestPaidCheckNumber(GLOBALVARIABLES_ALTVREFS[kEmployeeSlot]),
                     HighestRecordedNumber(GLOBALVARIABLES_ALTVREFS[kEmployeeSlot])});
}

bool KeepAfterRestore(LongInt highest) {
    CheckNumberGivenOut(highest);
    // Kept twice: losing the counter loses nothing.
    NumberPrinted(highest);
    const std::string path = KeptPath();
    if (path.empty()) return false;
    if (const KeptNumber kept = ReadKeptNumber(); kept.state == KeptNumber::kRead && highest <= kept.number) return true;
    const std::string text = std::to_string(highest) + "\n";
    return platform::durable::ReplaceFile(path, text.data(), text.size());
}

}  // namespace checknumbers
