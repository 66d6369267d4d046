// Whether this run is the benchmarks' smoke pass (PAYROLL_BENCH_SMOKE=1):
// each benchmark once, at its smallest size. Kept apart from the benchmark
// library, so that the company generator can be used by the tests too.
#pragma once

#include <cstdlib>
#include <string>

namespace benchsmoke {

inline bool On() {
    static const bool on = [] {
        const char* text = std::getenv("PAYROLL_BENCH_SMOKE");
        return text && *text && std::string(text) != "0";
    }();
    return on;
}

}  // namespace benchsmoke
