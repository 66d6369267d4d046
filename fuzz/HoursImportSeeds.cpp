// Makes the seeds of the hours-import harness: tab-separated hours files and
// comma-separated time reports with every kind of line end.
//   HoursImportSeeds <seed folder>
#include <string>

#include "fuzz/FuzzSupport.h"

int main(int argc, char** argv) {
    if (argc != 2) fuzz::Fail("usage: HoursImportSeeds <seed folder>");
    const std::string folder = argv[1];
    const std::string texts[] = {
        "Ann Lee\t40\t2.5\t0\t12.50\t100\rBob Ross\t37.5\t\t\t\t\r",
        "Ann Lee\t40\t2.5\t0\t12.50\t100\r\nBob Ross\t37.5\r\n",
        "Ann Lee\t40\nBOB ROSS\tx\t1\n\nCy\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11",
        "Report\r\nDates\r\nName,Item,Hours,OT,,DOT\r\nuiBookmark\r\nAnn Lee,\"Hourly, day\",8,-,,1\r\n"
        ",Employee Total,8,,,\r\n,Grand Total,8,,,\r\n",
        "a\x03" "b,\"c\"\"d\",e\x03\x03",
    };
    int n = 0;
    for (const std::string& t : texts)
        if (!fuzz::WriteFile(folder + "/hours-" + std::to_string(++n), t)) fuzz::Fail("cannot write a seed");
    return 0;
}
