// Seeds of the pension register harness: an operation byte followed by a
// register of stored rows (58 bytes, big-endian): opening balances of the
// seven plans, contributions, a decrease entered by hand, and a register
// with a part of a row at its end.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Row {
    std::string description;
    int32_t amount;
    uint32_t date;
    int32_t checkNumber, flags, balance, planId;
};

void Put32(std::string& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(char(uint8_t(v >> shift)));
}

std::string Stored(const std::vector<Row>& rows) {
    std::string b;
    for (const Row& r : rows) {
        std::string text(34, '\0');
        text[0] = char(r.description.size());
        text.replace(1, r.description.size(), r.description);
        b += text;
        Put32(b, uint32_t(r.amount));
        Put32(b, r.date);
        Put32(b, uint32_t(r.checkNumber));
        Put32(b, uint32_t(r.flags));
        Put32(b, uint32_t(r.balance));
        Put32(b, uint32_t(r.planId));
    }
    return b;
}

void Write(const std::string& dir, const std::string& name, char op, const std::string& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary) << op << bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::string dir = argv[1];
    const uint32_t day = 3800000000u;
    const int32_t opening = (1 << 1) | (1 << 10) | (1 << 15);
    std::vector<Row> rows;
    for (int32_t n = 1; n <= 7; ++n) rows.push_back({"Opening Balance", n * 1000, day, 0, opening, n * 1000, n});
    rows.push_back({"Employee Contribution", 12000, day + 86400, 1001, (1 << 1) | (1 << 16), 13000, 1});
    rows.push_back({"Employer Contribution", 6000, day + 86400, 1001, (1 << 1) | (1 << 17), 19000, 1});
    rows.push_back({"Employee Contribution", 500, day + 86400, 0, (1 << 1) | (1 << 16) | (1 << 10), 2500, 2});
    rows.push_back({"Withdrawal", 4000, day + 2 * 86400, 0, (1 << 2) | (1 << 15), 15000, 1});
    const std::string all = Stored(rows);
    Write(dir, "rebalance-plan-1", char(1 << 2), all);
    Write(dir, "rebalance-plan-0", char(0), all);
    Write(dir, "post", char(1), all);
    Write(dir, "reset-all", char(2), all);
    Write(dir, "part-row", char(1), all + std::string("\x01\x02\x03\x04\x05", 5));
    Write(dir, "empty", char(1), "");
    return 0;
}
