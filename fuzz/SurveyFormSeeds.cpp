// Makes the seeds of the survey form harness: a form of every question type
// with a deleted row, a form with huge points, and one with a partial row.
//   SurveyFormSeeds <seed folder>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"

namespace {

void Put32(std::string& row, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) row[at + std::size_t(i)] = char(v >> (24 - 8 * i));
}

std::string Row(uint32_t id, uint32_t type, uint32_t points, bool deleted = false) {
    std::string row(880, '\0');
    row[0] = 5;
    row.replace(1, 5, "Asked");
    for (std::size_t i = 0; i < 3; ++i) {
        row[308 + 52 * i] = 1;
        row[309 + 52 * i] = char('A' + i);
        Put32(row, 828 + 4 * i, points * uint32_t(i + 1));
    }
    Put32(row, 868, deleted ? 0x80000000u : 0);
    Put32(row, 872, id);
    Put32(row, 876, type);
    return row;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) fuzz::Fail("usage: SurveyFormSeeds <seed folder>");
    const std::string folder = argv[1];
    const std::string forms[] = {
        Row(1, 1, 0) + Row(2, 2, 5) + Row(3, 3, 2, true) + Row(4, 4, 1) + Row(5, 5, 3),
        Row(1, 5, 0x7fffffffu) + Row(2, 2, 0x80000000u),
        Row(9, 2, 10) + std::string(100, 'x'),
    };
    int n = 0;
    for (const std::string& f : forms)
        if (!fuzz::WriteFile(folder + "/surveyform-" + std::to_string(++n), f)) fuzz::Fail("cannot write a seed");
    return 0;
}
