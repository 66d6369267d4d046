// The one fuzzing program of every harness. Each harness is a link
// <Name>_fuzz to this program, which runs the harness its own name gives;
// libFuzzer's options and corpus folders follow as usual.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#define X(name) extern "C" int PayrollFuzz_##name(const uint8_t* data, std::size_t size);
#include "Harnesses.inc"
#undef X

namespace {

struct Harness {
    const char* name;
    int (*run)(const uint8_t*, std::size_t);
};

constexpr Harness kHarnesses[] = {
#define X(name) {#name, PayrollFuzz_##name},
#include "Harnesses.inc"
#undef X
};

int (*chosen)(const uint8_t*, std::size_t) = nullptr;

// The harness of "<dir>/<Name>_fuzz"; nullptr for any other name.
int (*HarnessOfProgram(const char* program))(const uint8_t*, std::size_t) {
    std::string base = program;
    if (auto slash = base.rfind('/'); slash != std::string::npos) base.erase(0, slash + 1);
    const std::string suffix = "_fuzz";
    if (base.size() <= suffix.size() || base.compare(base.size() - suffix.size(), suffix.size(), suffix) != 0)
        return nullptr;
    base.resize(base.size() - suffix.size());
    for (const Harness& h : kHarnesses)
        if (base == h.name) return h.run;
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    chosen = (*argc > 0) ? HarnessOfProgram((*argv)[0]) : nullptr;
    if (!chosen) {
        std::fprintf(stderr, "Run this program as <Name>_fuzz, a link to it; the harnesses are:\n");
        for (const Harness& h : kHarnesses) std::fprintf(stderr, "  %s_fuzz\n", h.name);
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return chosen(data, size);
}
