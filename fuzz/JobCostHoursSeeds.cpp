// Makes the seeds of the job-cost hours harness: rows keyed by ID number,
// social security number and name, every kind of line end, UTF-8 with a
// byte-order mark, and a last row without a line end.
//   JobCostHoursSeeds <seed folder>
#include <string>

#include "fuzz/FuzzSupport.h"

int main(int argc, char** argv) {
    if (argc != 2) fuzz::Fail("usage: JobCostHoursSeeds <seed folder>");
    const std::string folder = argv[1];
    const std::string texts[] = {
        "I=1\tJob A\tHourly\t20\t8\t1.5\t0.25\tx\r",
        "S=123-45-6789\t\tHourly\t0\t2.5\r\nN=Ann Lee\t\tHourly\t\t1\n",
        "\xEF\xBB\xBFI=1\tJob\tHourly\t12,50\t8\nI=1\t\tNone\t1\t1",
        "I=1\tJob\tHourly\teight\t1e300\x03x\x03y\ti\tj\tk\tl\tm\r",
    };
    int n = 0;
    for (const std::string& t : texts)
        if (!fuzz::WriteFile(folder + "/hours-" + std::to_string(++n), t)) fuzz::Fail("cannot write a seed");
    return 0;
}
