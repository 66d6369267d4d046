// Makes the seeds of the HR forms index harness: indexes with CR, CR LF and
// byte-3 line ends, a long field, more than ten fields, and no final line end.
//   HRFormsSeeds <seed folder>
#include <string>

#include "fuzz/FuzzSupport.h"

int main(int argc, char** argv) {
    if (argc != 2) fuzz::Fail("usage: HRFormsSeeds <seed folder>");
    const std::string folder = argv[1];
    const std::string texts[] = {
        "I9\tEmployment Eligibility\tx\tHR: Hiring\t\t\tF-1\rW4\tWithholding\tx\tHR:\t\t\tF-2\r",
        "I9\tEmployment Eligibility\tx\tHR: Hiring\r\nPAY\tPayroll\tx\tTax\r\n",
        "ID\t" + std::string(80, 'n') + "\t\tHR:\t5\t6\t7\t8\t9\t10\t11\t12\x03last\tline\tx\tHR: no end",
        "\t\t\t\r\n\x03\x03\t",
    };
    int n = 0;
    for (const std::string& t : texts)
        if (!fuzz::WriteFile(folder + "/hrforms-" + std::to_string(++n), t)) fuzz::Fail("cannot write a seed");
    return 0;
}
