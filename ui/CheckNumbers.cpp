#include "ui/CheckNumbers.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

#include "app/GlobalVariables.h"
#include "ledgers/LiabilityRegs.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Durable.h"
#include "platform/Files.h"
#include "storage/PostingJournal.h"

namespace {

constexpr int kEmployeeSlot = 1;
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

LongInt KeptHighestNumber() {
    const std::string path = KeptPath();
    if (path.empty()) return 0;
    std::ifstream in(path);
    long long value = 0;
    if (!(in >> value) || value <= 0 || value > INT32_MAX) return 0;
    return LongInt(value);
}

LongInt HighestGivenOut() {
    // The counter started above the books when the company was opened and
    // has moved past every number given out since.
    const LongInt counter = LongInt(std::max<int64_t>(int64_t(GLOBALVARIABLES_CHECKNUMBER) - 1, 0));
    return std::max({KeptHighestNumber(), counter,
                     setprintunit::HighestPaidCheckNumber(GLOBALVARIABLES_ALTVREFS[kEmployeeSlot]),
                     HighestLiabilityNumber()});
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
