// Makes the seeds of the posting-summary harness: posting files with
// transactions and splits, a long field, and no final carriage return.
//   PostingSummarySeeds <seed folder>
#include <string>

#include "fuzz/FuzzSupport.h"

int main(int argc, char** argv) {
    if (argc != 2) fuzz::Fail("usage: PostingSummarySeeds <seed folder>");
    const std::string folder = argv[1];
    const std::string texts[] = {
        "1001\t12/11/26\t1,062.35\tJames Carter\tPay\tChecking\t6000\aWages\a\a1,062.35\r",
        "1001\t12/11/26\t1.00\tA\t" + std::string(600, 'm') + "\tChecking\r1002\t12/11/26\t2.00\tB\tPay\tChecking",
        "\t\t\r\r\a\a\a\a\t\x07\r",
    };
    int n = 0;
    for (const std::string& t : texts)
        if (!fuzz::WriteFile(folder + "/posting-" + std::to_string(++n), t)) fuzz::Fail("cannot write a seed");
    return 0;
}
