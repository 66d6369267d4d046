// Seeds of the ACHFile harness: good settings with employees of one, two and
// split accounts, a credits-only company, pre-noted and not, and settings
// with a bad routing number.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"

namespace {

// A length-prefixed text in a field of `width` bytes.
std::string Text(const std::string& s, std::size_t width) {
    std::string f(width, '\0');
    f[0] = char(s.size());
    f.replace(1, s.size(), s);
    return f;
}

std::string BE32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string Prefs(const std::string& routing, uint32_t flags, const std::string& odfi) {
    std::string p;
    p += Text(routing, 10);               // 0
    p += Text("987654321", 21) + '\0';    // 10, pad 31
    p += BE32(flags);                     // 32
    p += Text("PAYROLL", 11) + '\0';      // 36, pad 47
    p += Text("", 31) + '\0';             // 48, pad 79
    p += Text("021000021", 11) + '\0';    // 80, pad 91
    p += Text("BIG BANK", 21) + '\0';     // 92, pad 113
    p += Text(odfi, 11) + '\0';           // 114, pad 125
    p += Text("ACME", 21) + '\0';         // 126, pad 147
    return p;
}

std::string Account(const std::string& routing, const std::string& account, uint32_t flags, uint32_t amount) {
    return Text(account, 21) + '\0' + Text(routing, 16) + BE32(flags) + BE32(amount);
}

std::string Employee(const std::string& main, const std::string& further, uint32_t net, uint8_t flags,
                     const std::string& name) {
    std::string n = name.substr(0, 12);
    n.resize(12, ' ');
    return main + further + BE32(net) + char(flags) + n;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) fuzz::Fail("usage: ACHFile_seeds <folder>");
    const std::string dir = argv[1];
    const uint32_t lead3 = 1u << 11, creditsOnly = 1u << 20, prenoted = 1u << 10, savings = 1u;
    const std::string company = std::string("CAFE WIDGETS") + std::string(8, ' ') + "12-3456789  ";
    const std::string ann = Employee(Account("021000021", "12345678", prenoted, 0), std::string(46, '\0'), 123456, 2,
                                     "ANN BAKER");
    const std::string jose = Employee(Account("011000015", "5555", prenoted | savings, 0),
                                      Account("021000021", "7777", prenoted, 25000), 80000, 3, "Jos\x8E Nu\x96""ez");
    const std::string newcomer = Employee(Account("021000021", "42", 0, 0),
                                          Account("011000015", "43", 0, 1000), 5000, 7, "NED NEW");
    struct Seed {
        const char* name;
        std::string bytes;
    } seeds[] = {
        {"two-employees", Prefs("011000015", lead3, "07100001") + BE32(68) + company + ann + jose},
        {"credits-only", Prefs("", lead3 | creditsOnly, "07100001") + BE32(300) + company + ann + jose},
        {"prenote", Prefs("011000015", lead3, "07100001") + BE32(2) + company + newcomer + jose},
        {"bad-routing", Prefs("011000016", lead3, "07100001") + BE32(10) + company + ann},
        {"empty", std::string()},
    };
    for (const Seed& s : seeds)
        if (!fuzz::WriteFile(dir + "/" + s.name, s.bytes)) fuzz::Fail("a seed cannot be written");
    return 0;
}
