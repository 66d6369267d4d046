// Seeds of the check register harness: an operation byte, twelve bytes of
// parameters (date, amount, flags) and a register of 284-byte entries
// stored big-endian: an opening balance, paper paychecks, a direct deposit,
// a voided check and a deposit, in date order with their balances; and the
// same register with a part of an entry at its end.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Entry {
    int32_t number;
    uint32_t date;
    int32_t flags, amount, balance;
    std::string payee;
};

void Put32(std::string& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(char(uint8_t(v >> shift)));
}

std::string Stored(const std::vector<Entry>& entries) {
    std::string b;
    for (const Entry& e : entries) {
        std::string one;
        Put32(one, uint32_t(e.number));
        Put32(one, e.date);
        Put32(one, uint32_t(e.flags));
        Put32(one, uint32_t(e.amount));
        Put32(one, uint32_t(e.balance));
        one.push_back(char(e.payee.size()));
        one += e.payee;
        one.resize(284, '\0');
        b += one;
    }
    return b;
}

std::string Params(uint32_t date, int32_t amount, int32_t flags) {
    std::string p;
    Put32(p, date);
    Put32(p, uint32_t(amount));
    Put32(p, uint32_t(flags));
    return p;
}

void Write(const std::string& dir, const std::string& name, int op, const std::string& params, const std::string& body) {
    std::ofstream(dir + "/" + name, std::ios::binary) << char(op) << params << body;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::string dir = argv[1];
    const uint32_t day = 3850000000u;
    const std::vector<Entry> entries = {
        {0, day, 2, 100000, 100000, "Opening Balance"},
        {101, day + 86400, 1, 25000, 75000, "Ann Able"},
        {-111, day + 86400, 0x210, 30000, 45000, "Bob Baker"},
        {102, day + 2 * 86400, 1 | 4, 5000, 45000, "Cy Cole"},
        {-111, day + 3 * 86400, 2, 1234, 46234, "Interest"},
    };
    const std::string reg = Stored(entries);
    for (int op = 0; op < 6; ++op) {
        Write(dir, "op" + std::to_string(op), op, Params(day + 86400, 4321, 1), reg);
        Write(dir, "early-op" + std::to_string(op), op, Params(day - 5, 100, 2), reg);
    }
    Write(dir, "void-by-number", 4, Params(1, 0, 7200), reg);
    Write(dir, "damaged", 0, Params(day, 10, 1), reg + std::string(17, 'x'));
    Write(dir, "empty", 0, Params(day, 10, 1), "");
    Write(dir, "overflow", 0, Params(day + 9 * 86400, 2147483000, 2), reg);
    return 0;
}
