// Makes the seeds of the punch-file harness: punch files with clock-time and
// hours-only punches, equal times in, a short tail and an empty file.
//   PunchFileSeeds <seed folder>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/Dates.h"
#include "storage/PayrollVariables.h"
#include "timecards/TimeCard.h"

namespace {
// Works on its own copy of the punches, because PayrollToStored converts them in place and the
// bytes are then read from that same memory. An empty list skips the conversion and gives an empty
// string.
std::string Image(std::vector<P7TCRec> punches) {
    if (!punches.empty())
        PayrollToStored(punches.data(), LongInt(sizeof(P7TCRec)), LongInt(punches.size()), Str255("P7TCRec"));
    return std::string(reinterpret_cast<const char*>(punches.data()), punches.size() * sizeof(P7TCRec));
}
// The hours are stored as given, not worked out from the two times, so a punch can carry hours
// with a zero time out.
P7TCRec Punch(LongWord in, LongWord out, LongInt code, SmallInt hours, SmallInt hundredths) {
    P7TCRec p{};
    p.timeIn = in;
    p.timeOut = out;
    p.code = code;
    p.job = kPunchJobFromWindow;
    p.hours = hours;
    p.hundredths = hundredths;
    return p;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) fuzz::Fail("usage: PunchFileSeeds <seed folder>");
    const std::string folder = argv[1];
    const LongWord mon = LongWord(platform::MacSeconds(2026, 6, 1, 8));
    // The second and third punches share the time in mon + 86400, which puts the order of equal
    // times to the test.
    const std::string week = Image({Punch(mon, mon + 8 * 3600, -1, 8, 0), Punch(mon + 86400, 0, -2, 3, 50),
                                    Punch(mon + 86400, mon + 2 * 86400, 4, 24, 0),
                                    Punch(mon + 5 * 86400, mon + 5 * 86400 + 36000, -3, 10, 0)});
    // Four 24-byte punches are 96 bytes; "short" makes them 101, so that file ends 5 bytes into a
    // punch.
    const std::string texts[] = {"", week, week + "short", Image({Punch(mon, 0, -1, 45, 0), Punch(0, 0, 0, 0, 0)})};
    int n = 0;
    for (const std::string& t : texts)
        if (!fuzz::WriteFile(folder + "/punches-" + std::to_string(++n), t)) fuzz::Fail("cannot write a seed");
    return 0;
}
