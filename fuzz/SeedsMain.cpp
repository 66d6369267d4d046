// The one program of every seed maker: `payroll_seedmakers <Maker> <seed folder>`
// runs <Maker>Seeds.cpp's maker over the folder.
#include <cstdio>
#include <cstring>

#define X(name) int PayrollSeeds_##name(int argc, char** argv);
#include "SeedMakers.inc"
#undef X

namespace {

struct Maker {
    const char* name;
    int (*run)(int, char**);
};

constexpr Maker kMakers[] = {
#define X(name) {#name, PayrollSeeds_##name},
#include "SeedMakers.inc"
#undef X
};

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2)
        for (const Maker& m : kMakers)
            if (std::strcmp(argv[1], m.name) == 0) return m.run(argc - 1, argv + 1);
    std::fprintf(stderr, "usage: %s <maker> <seed folder>; the makers are:\n", argc > 0 ? argv[0] : "payroll_seedmakers");
    for (const Maker& m : kMakers) std::fprintf(stderr, "  %s\n", m.name);
    return 2;
}
