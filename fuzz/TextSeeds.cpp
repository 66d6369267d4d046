// Makes the seeds of the text harness: money, numbers and dates as the user
// types them, and MacRoman text.
//   TextSeeds <seed folder>
#include <string>

#include "fuzz/FuzzSupport.h"

int main(int argc, char** argv) {
    if (argc != 2) fuzz::Fail("usage: TextSeeds <seed folder>");
    const std::string folder = argv[1];
    const char* const texts[] = {
        "1,234.56", "-0.01", "0", "0.00", ".5", "12.", "2147483647", "-2147483648", "21,474,836.47",
        "-21,474,836.48", "1,000,000.00", "3.14159", "1.125", "40", "-", "1.2.3", "12,34,5.6789",
        "12/31/26", "2/29/2028", "1/1/1904", "2/6/2040", "2/7/2040", "12/31/1939", "00/00/00", " 7 / 4 / 76 ",
        "13/32/1899", "1/1/", "//", "99999/1/1", "Mon, Jan 5, 2026",
        "\xA5 Caf\x8E cr\x8Fme br\x9Bl\x8E\x65 \xF0", "Na\xEFve \xC2\xA9 2026",  // MacRoman, and UTF-8
    };
    int n = 0;
    for (const char* t : texts)
        if (!fuzz::WriteFile(folder + "/text-" + std::to_string(++n), t)) fuzz::Fail("cannot write a seed");
    return 0;
}
