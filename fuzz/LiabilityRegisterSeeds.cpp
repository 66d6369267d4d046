// Seeds of the liability register harness: an operation byte, twelve bytes
// of parameters (date, amount, flags), the length and bytes of a stored
// 'Cnfg' 256 configuration (kind 2, item 0, "Fuzz"), and a register of
// 62-byte rows stored big-endian: paychecks' accruals (two direct deposits
// of one day by two employees), a payment, in date order with balances;
// also the same without a configuration and with a part of a row at its end.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Row {
    int32_t number;
    uint32_t date;
    int32_t amount, flags, balance;
    std::string description;
};

void Put32(std::string& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(char(uint8_t(v >> shift)));
}

std::string Stored(const std::vector<Row>& rows) {
    std::string b;
    for (const Row& r : rows) {
        std::string one;
        Put32(one, uint32_t(r.number));
        Put32(one, r.date);
        Put32(one, uint32_t(r.amount));
        Put32(one, uint32_t(r.flags));
        Put32(one, uint32_t(r.balance));
        one.push_back(char(r.description.size()));
        one += r.description;
        one.resize(62, '\0');
        b += one;
    }
    return b;
}

std::string Config() {
    std::string c = {0, 2, 0, 0, 4, 'F', 'u', 'z', 'z'};
    c.resize(42, '\0');
    return c;
}

std::string Params(uint32_t date, int32_t amount, int32_t flags) {
    std::string p;
    Put32(p, date);
    Put32(p, uint32_t(amount));
    Put32(p, uint32_t(flags));
    return p;
}

void Write(const std::string& dir, const std::string& name, int op, const std::string& params,
           const std::string& config, const std::string& body) {
    std::ofstream(dir + "/" + name, std::ios::binary) << char(op) << params << char(config.size()) << config << body;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::string dir = argv[1];
    const uint32_t day = 3850000000u;
    const std::string rows = Stored({
        {-111, day, 1450, 0, 1450, "Ann Able"},
        {-111, day, 2900, 0, 4350, "Bob Baker"},
        {101, day + 86400, 700, 0, 5050, "Cy Cole"},
        {5001, day + 2 * 86400, 4000, 1, 1050, "IRS"},
    });
    for (int op = 0; op < 5; ++op) {
        Write(dir, "op" + std::to_string(op), op, Params(day + 86400, 250, 0), Config(), rows);
        Write(dir, "no-config-op" + std::to_string(op), op, Params(day, 250, 1), "", rows);
    }
    Write(dir, "dd-post", 4 | 0x80, Params(day, 99, 0), Config(), rows);
    Write(dir, "damaged", 1, Params(day, 10, 0), Config(), rows + "abc");
    Write(dir, "short-config", 0, Params(day, 10, 0), Config().substr(0, 20), rows);
    Write(dir, "overflow", 0, Params(day, 2147483000, 0), Config(), rows);
    return 0;
}
