// Makes the seeds of the employee-import harness: employee text files with
// a header, "NP" rows, every kind of line end, UTF-8, claims above 255 and
// names that are no employee file; exchange files of versions 1 and 2.
//   EmployeeImportSeeds <seed folder>
#include <string>

#include "fuzz/FuzzSupport.h"

int main(int argc, char** argv) {
    if (argc != 2) fuzz::Fail("usage: EmployeeImportSeeds <seed folder>");
    const std::string folder = argv[1];
    const std::string texts[] = {
        "Name:\tAddress\r\nJohn Q Public\t1 Main St\tSpringfield\tIL\t62701\t111-22-3333\t21.5\tx\t2\t1\t0\t2\t77\r\n",
        "NP\t2 Elm\t\t\t\t\t\t\t\t\t\t\t\tJane\tK\tDoe\nJane.RECS Doe\t3 Oak\nAnn Lee\t\t\t\t\t\t1\t\t300",
        "\xEF\xBB\xBFJos\xC3\xA9 Nu\xC3\xB1" "ez\t4 Ash\r",
        "1\t150107\t2\rMary\t\tSmith\t999-00-1111\t1 New St\tTown\tIL\t60000\t555\t\t\t\t\t150180\t010105\t2\r"
        "Nobody\t\tKnown\t\t2 New St\r",
        "2\t150107\t1\rMary\t\tSmith\t999-00-1111\r",
    };
    int n = 0;
    for (const std::string& t : texts)
        if (!fuzz::WriteFile(folder + "/employees-" + std::to_string(++n), t)) fuzz::Fail("cannot write a seed");
    return 0;
}
