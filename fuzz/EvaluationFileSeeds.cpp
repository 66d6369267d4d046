// Makes the seeds of the evaluation file harness: an evaluation of three
// rows (one free-form), one whose rows run past the data fork, and a record
// cut short.
//   EvaluationFileSeeds <seed folder>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"

namespace {

void Put32(std::string& s, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + std::size_t(i)] = char(v >> (24 - 8 * i));
}

std::string Record(uint32_t start, uint32_t end) {
    std::string r(538, '\0');
    Put32(r, 8, 7);    // score
    Put32(r, 12, 10);  // out of
    Put32(r, 24, start);
    Put32(r, 28, end);
    r[36] = 2;
    r.replace(37, 2, "JS");
    r[58] = 6;
    r.replace(59, 6, "Annual");
    return r;
}

std::string Row(uint32_t id, uint32_t answer, uint32_t type) {
    std::string row(20, '\0');
    Put32(row, 0, id);
    Put32(row, 4, answer);
    Put32(row, 16, type);
    return row;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) fuzz::Fail("usage: EvaluationFileSeeds <seed folder>");
    const std::string folder = argv[1];
    const std::string rows = Row(1, 2, 3) + Row(2, 1, 1) + Row(3, 0x0e, 5);
    const std::string seeds[] = {
        Record(0, 60) + rows,
        Record(20, 200) + rows,
        Record(0, 60).substr(0, 100),
    };
    int n = 0;
    for (const std::string& s : seeds)
        if (!fuzz::WriteFile(folder + "/evaluationfile-" + std::to_string(++n), s)) fuzz::Fail("cannot write a seed");
    return 0;
}
