// Makes the seeds of the pay-history harness: pay histories in its input
// form (see PayHistoryFuzz.cpp), well formed and damaged.
//   PayHistorySeeds <seed folder>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"

namespace {

struct Input {
    std::string b;
    void u8(int v) { b.push_back(char(uint8_t(v))); }
    void be(int64_t v, int width) {
        for (int i = width - 1; i >= 0; --i) b.push_back(char(uint8_t(uint64_t(v) >> (8 * i))));
    }
};

// One stored row: item, kind, amount, hours, rate and the second-rate pair.
void Row(Input& in, int item, int kind, int64_t amount, int64_t hours, int64_t rate, int64_t hours2 = 0,
         int64_t amount2 = 0) {
    in.be(item, 2);
    in.be(kind, 2);
    in.be(amount, 4);
    in.be(hours, 4);
    in.be(rate, 4);
    in.be(kind == 1 ? 0x100000 : 0, 4);  // employee flags
    in.be(0, 4);                         // job
    in.be(0, 2);
    in.be(hours2, 4);
    in.be(amount2, 4);
    in.be(0, 4);
    in.be(0, 4);
    in.be(kind == 2 ? 0x8000 : 0, 4);  // type word
    in.be(kind == 2 ? 1 : 0, 4);       // exemption
}

struct Index {
    int64_t start, end, date, number;
};

Input Header(int missing, int shortId, int shortSize, int removeId, const std::vector<Index>& indexes) {
    Input in;
    in.u8(int(indexes.size()));
    in.u8(missing);
    in.u8(shortId);
    in.u8(shortSize);
    in.u8(removeId);
    for (const Index& ix : indexes) {
        in.be(ix.start, 4);
        in.be(ix.end, 4);
        in.be(ix.date, 4);
        in.be(ix.number, 4);
    }
    return in;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) fuzz::Fail("usage: PayHistorySeeds <seed folder>");
    const std::string folder = argv[1];
    const int64_t d = 3801254400;  // 14 June 2024
    std::vector<Input> seeds;

    // Three checks of 2, 3 and 1 rows; the middle one removed.
    Input three = Header(0, 0, 0, 2, {{0, 100, d, 1001}, {100, 250, d + 1209600, 1002}, {250, 300, d + 2419200, -111}});
    Row(three, 1, 8, 200000, 80000, 25000);
    Row(three, 2, 2, 15300, 0, 200000);
    Row(three, 1, 8, 210000, 84000, 25000);
    Row(three, 0, 1, 5000, 8000, 6250, 2000, 1500);
    Row(three, 3, 3, 1240, 0, 215000);
    Row(three, 1, 8, 190000, 76000, 25000);
    seeds.push_back(three);

    // One check of a zero regular-pay line; the first removed.
    Input zero = Header(0, 0, 0, 1, {{0, 50, d, 1}});
    Row(zero, 1, 8, 0, 0, 0);
    seeds.push_back(zero);

    // A row that adds up to nothing, and the last check removed.
    Input filtered = Header(0, 0, 0, 2, {{0, 50, d, 7}, {50, 150, d, 8}});
    Row(filtered, 1, 8, 100, 0, 0);
    Row(filtered, 4, 1, -5, 5, 0);
    Row(filtered, 1, 8, 300, 0, 0);
    seeds.push_back(filtered);

    // Damaged: a missing id, a short index, spans past the end, reversed,
    // overlapping and ragged, and a data fork that ends inside a row.
    Input damaged = Header(0x04, 2, 37, 1,
                           {{0, 100, d, 1}, {50, 100, d, 2}, {0, 50, d, 3}, {150, 400, d, 4}, {100, 25, d, 5},
                            {-50, 50, d, 6}, {0, 75, d, 7}});
    Row(damaged, 1, 8, 1000, 0, 0);
    Row(damaged, 2, 2, 100, 0, 1000);
    Row(damaged, 1, 8, 2000, 0, 0);
    damaged.b.append(20, '\x7F');
    seeds.push_back(damaged);

    // No indexes at all.
    Input none = Header(0, 0, 0, 0, {});
    Row(none, 1, 8, 1, 2, 3);
    seeds.push_back(none);

    int n = 0;
    for (const Input& in : seeds)
        if (!fuzz::WriteFile(folder + "/history-" + std::to_string(++n), in.b)) fuzz::Fail("cannot write a seed");
    return 0;
}
