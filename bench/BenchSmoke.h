// The benchmarks' smoke pass (PAYROLL_BENCH_SMOKE=1), which the test command
// runs: each benchmark once, at its smallest size, to see that it runs to its
// end without an error. Nothing it prints is a measurement.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "bench/SmokeSwitch.h"

namespace benchsmoke {

// The passes of a benchmark: as many as it asks for, or one in the smoke pass.
inline benchmark::IterationCount Passes(benchmark::IterationCount passes) { return On() ? 1 : passes; }

// A count of the work one pass does (employees paid, entries grown): as many
// as the benchmark does, or the smoke pass's few.
inline std::size_t Few(std::size_t count, std::size_t inSmoke) { return On() ? inSmoke : count; }

// A benchmark's sizes, smallest first: every one of them, or only the first
// in the smoke pass. A size the run cannot have (a company of fewer
// employees than it needs, `most`) is left out, and the reason is said.
inline void Sizes(benchmark::internal::Benchmark* b, const char* name, std::initializer_list<int64_t> sizes,
                  int64_t most = INT64_MAX) {
    for (int64_t size : sizes) {
        if (size > most) {
            std::fprintf(stderr,
                         "%s/%lld is left out: it needs a company of %lld employees, this run's has %lld "
                         "(PAYROLL_BENCH_EMPLOYEES)\n",
                         name, static_cast<long long>(size), static_cast<long long>(size), static_cast<long long>(most));
            continue;
        }
        b->Arg(size);
        if (On()) break;
    }
}

}  // namespace benchsmoke
