// Makes the seeds of the payroll-queue harness: queues in its input form
// (see PayrollQueueFuzz.cpp), well formed and damaged.
//   PayrollQueueSeeds <seed folder>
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

struct Entry {
    int64_t start, end, net;
    int employee, process, recalculate, income;
};

Input Header(int missing, int shortId, int shortSize, int target, int choice, int withHours,
             const std::vector<Entry>& entries) {
    Input in;
    for (int v : {int(entries.size()), missing, shortId, shortSize, target, choice, withHours}) in.u8(v);
    for (const Entry& e : entries) {
        in.be(e.start, 4);
        in.be(e.end, 4);
        in.be(e.net, 4);
        for (int v : {e.employee, e.process, e.recalculate, e.income}) in.u8(v);
    }
    return in;
}

// One stored line: amounts, hours, the item's totals, kind, code, job, words.
void Line(Input& in, int kind, int item, int64_t amount, int64_t hours, int64_t rate) {
    for (int64_t v : {amount, hours, rate, int64_t(0x10), amount * 10, amount * 12, hours * 10, hours * 12,
                      int64_t(0), int64_t(0), int64_t(0), int64_t(0)})
        in.be(v, 4);
    in.be(kind, 2);
    in.be(item, 2);
    in.be(7, 2);
    in.be(kind == 2 ? 0x8000 : 0, 4);
    in.be(kind == 2 ? 1 : 0, 4);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) fuzz::Fail("usage: PayrollQueueSeeds <seed folder>");
    const std::string folder = argv[1];
    std::vector<Input> seeds;

    // Two employees' checks of three lines, the same employee twice.
    Input two = Header(0, 0, 0, 2, 3, 0x02,
                       {{0, 186, 150000, 0, 0, 0, 0}, {186, 372, 90000, 2, 1, 1, 1}, {372, 558, 140000, 1, 2, 0, 0}});
    for (int c = 0; c < 3; ++c) {
        Line(two, 8, 1, 160000, 80000, 20000);
        Line(two, 2, 2, 12000, 0, 166000);
        Line(two, 1, 4, 0, 0, 0);
    }
    seeds.push_back(two);

    // An emptied entry and one check.
    Input emptied = Header(0, 0, 0, 1, 1, 0, {{0, 0, 0, 0, 0, 0, 0}, {0, 62, 5000, 2, 0, 0, 0}});
    Line(emptied, 8, 1, 5000, 4000, 1250);
    seeds.push_back(emptied);

    // Damaged: a missing id, a short entry, spans past the end, reversed and
    // before the file, and a data fork that ends inside a line.
    Input damaged = Header(0x02, 3, 50, 3, 2, 0x05,
                           {{0, 124, 1, 0, 0, 0, 0}, {62, 1000, 2, 1, 0, 0, 0}, {200, 262, 3, 2, 0, 0, 0},
                            {124, 62, 4, 3, 0, 0, 0}, {-62, 62, 5, 0, 0, 0, 0}});
    Line(damaged, 8, 1, 100, 200, 300);
    Line(damaged, 3, 0, 400, 0, 500);
    damaged.b.append(26, '\x55');
    seeds.push_back(damaged);

    int n = 0;
    for (const Input& in : seeds)
        if (!fuzz::WriteFile(folder + "/queue-" + std::to_string(++n), in.b)) fuzz::Fail("cannot write a seed");
    return 0;
}
