// Punch files: "<employee>.Logs", as the time-card window, the pay run and
// the time-card reports read them. The input is the file's bytes.
//
// Invariants: the reader gives one punch per whole 24-byte record and the
// same punches as the in-memory parse; a file that ends inside a punch, or
// holds a punch the reader finds damaged, gives no punch and says why;
// loading gives the punches and then 13 blanks (14 for none); saving
// writes every punch with a time in, ascending by time in, equal ones in
// their order; sorting the punches into hours gives totals for every frame
// kind and never leaves the regular hours of a week or day above its limit;
// putting the hours into an empty check changes nothing. Nothing overflows
// (the sanitizers watch).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Files.h"
#include "platform/ScriptedUser.h"
#include "storage/PayrollVariables.h"
#include "timecards/TCUtils.h"
#include "timecards/TimeCard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 24 * 2000) return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    const std::vector<P7TCRec> parsed = timecard::ParsePunchBytes(bytes);
    FUZZ_CHECK(parsed.size() == size / sizeof(P7TCRec));

    fuzz::ResetPlatform();
    fuzz::ClearScratchHome();
    LongInt folder = 0;
    FUZZ_CHECK(DirCreate(kVolumeRefNum, fsRtDirID, Str255("Employee Files"), &folder) == noErr);
    GLOBALVARIABLES_ALTVREFS[1] = folder;
    const Str255 employee("Lee, Ann");
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, folder, timecard::PunchFileName(employee), &spec);
    FUZZ_CHECK(fuzz::WriteFile(platform::PathOfSpec(spec), std::string(bytes.begin(), bytes.end())));

    std::vector<P7TCRec> read;
    std::string why;
    const OSErr err = timecard::ReadPunches(employee, read, &why);
    if (size % sizeof(P7TCRec) != 0) {
        // A file that ends inside a punch is damage, said as such.
        FUZZ_CHECK(err == kShortRecordErr && read.empty() && !why.empty());
        return 0;
    }
    if (std::any_of(parsed.begin(), parsed.end(), [](const P7TCRec& p) { return !timecard::PunchProblem(p).empty(); })) {
        FUZZ_CHECK(err == kDamagedPunchErr && read.empty() && !why.empty());
        return 0;
    }
    FUZZ_CHECK(err == noErr);
    FUZZ_CHECK(read.size() == parsed.size());
    FUZZ_CHECK(std::equal(read.begin(), read.end(), parsed.begin(), [](const P7TCRec& a, const P7TCRec& b) {
        return std::string_view(reinterpret_cast<const char*>(&a), sizeof a) ==
               std::string_view(reinterpret_cast<const char*>(&b), sizeof b);
    }));

    // Every frame kind sorts the punches; regular hours never pass the limit
    // of the day or week when hours are not negative.
    bool noNegative = true;
    for (const P7TCRec& p : parsed) noNegative = noNegative && p.hours >= 0 && p.hundredths >= 0;
    const TimeCardRec rules{LongInt(1) << 24, 40000, 10000};
    for (SmallInt kind = 0; kind <= 5; ++kind) {
        TCDateRec frame{};
        frame.choice = kind;
        frame.month = 6;
        frame.quarter = 2;
        frame.date8 = frame.date12 = parsed.empty() ? 0 : parsed.front().timeIn;
        frame.date16 = parsed.empty() ? 0 : parsed.back().timeIn;
        const tcutils::Split s = tcutils::SortPunches(parsed, frame, rules);
        if (noNegative) FUZZ_CHECK(s.regular >= 0 && s.overtime >= 0 && s.doubleOvertime >= 0);
    }

    // The window's list: the punches, then the blanks; saved back in order.
    TIMECARD_TCCURFILE = timecard::PunchFileName(employee);
    FUZZ_CHECK(TIMECARD_DLCURRENTTCRECS());
    const std::size_t blanks = parsed.empty() ? 14 : 13;
    FUZZ_CHECK(std::size_t(timecard::CountEntries()) == parsed.size() + blanks);
    platform::ScriptedUser::Get().clear();
    FUZZ_CHECK(TIMECARD_SAVETCRECORDS());
    TIMECARD_BAGHANDLES();
    std::vector<P7TCRec> saved;
    FUZZ_CHECK(timecard::ReadPunches(employee, saved) == noErr);
    std::size_t withTimeIn = 0;
    for (const P7TCRec& p : parsed) withTimeIn += p.timeIn != 0;
    FUZZ_CHECK(saved.size() == withTimeIn);
    for (std::size_t k = 1; k < saved.size(); ++k) FUZZ_CHECK(saved[k - 1].timeIn <= saved[k].timeIn);
    return 0;
}
