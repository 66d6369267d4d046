// Makes the seeds of the time-clock export harness: exports with punches
// across midnight, refused punches, two keys, a short tail, a repeated punch
// and a text file.
//   TimeClockExportSeeds <seed folder>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/Dates.h"
#include "storage/PayrollVariables.h"
#include "timecards/RemoteTC.h"

namespace {
TCExchangeRec Clock(const char* key, LongWord in, LongWord out) {
    TCExchangeRec r{};
    r.key = PStr<15>(key);
    r.timeIn = in;
    r.timeOut = out;
    return r;
}
std::string Image(std::vector<TCExchangeRec> recs) {
    if (!recs.empty())
        PayrollToStored(recs.data(), LongInt(sizeof(TCExchangeRec)), LongInt(recs.size()), Str255("TCExchangeRec"));
    return std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * sizeof(TCExchangeRec));
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) fuzz::Fail("usage: TimeClockExportSeeds <seed folder>");
    const std::string folder = argv[1];
    const LongWord day = LongWord(platform::MacSeconds(2026, 12, 7));
    const std::string texts[] = {
        Image({Clock("123-45-6789", day + 8 * 3600 + 600, day + 17 * 3600),
               Clock("123-45-6789", day + 20 * 3600, day + 34 * 3600), Clock("987-65-4321", day, day + 60)}),
        Image({Clock("123-45-6789", day + 9 * 3600, 0), Clock("123-45-6789", day + 9 * 3600, day)}) + "tail",
        "",
        // The same punch twice, and a text file chosen as an export.
        Image({Clock("123-45-6789", day + 8 * 3600, day + 9 * 3600), Clock("123-45-6789", day + 8 * 3600, day + 9 * 3600)}),
        "123-45-6789\t12/07/26 08:00\t12/07/26 16:00\r\n987-65-4321\t12/07/26 09:00\t12/07/26 17:00\r\n",
    };
    int n = 0;
    for (const std::string& t : texts)
        if (!fuzz::WriteFile(folder + "/export-" + std::to_string(++n), t)) fuzz::Fail("cannot write a seed");
    return 0;
}
