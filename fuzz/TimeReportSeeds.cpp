// Makes the seeds of the time report harness: a report with headings,
// other employees and totals, columns moved one to the right, every kind of
// line end, UTF-8 with a byte-order mark, and a last row without a line end.
//   TimeReportSeeds <seed folder>
#include <string>

#include "fuzz/FuzzSupport.h"

int main(int argc, char** argv) {
    if (argc != 2) fuzz::Fail("usage: TimeReportSeeds <seed folder>");
    const std::string folder = argv[1];
    const std::string texts[] = {
        "Type\tName\tItem\tHours\r\tAnn Lee\tRegular Pay\t8\r\tBob Roe\tRegular Pay\t40\r\tTotal\t\t48\r",
        "\tType\tName\tItem\tHours\r\n\t\tAnn Lee\tRegular Pay\t1.25\r\n\t\tAnn Lee\tOvertime\t2\r\n",
        "\xEF\xBB\xBFType\tName\tItem\tHours\n\tANN L\xC3\xA9" "E\tregular pay\t0.5\n\tAnn Lee\tRegular Pay\t3",
        "Type\tName\tItem\tHours\r\tAnn Lee\tRegular Pay\teight\x03x\ty\tz\ta\tb\tc\td\te\r\tAnn Lee\tRegular Pay\t1e300\r",
    };
    int n = 0;
    for (const std::string& t : texts)
        if (!fuzz::WriteFile(folder + "/report-" + std::to_string(++n), t)) fuzz::Fail("cannot write a seed");
    return 0;
}
