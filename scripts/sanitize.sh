#!/usr/bin/env bash
# Configures and builds the sanitizer build into build-san/: everything (the
# program, the tools, the tests and the fuzz harnesses) with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer (alignment checks included)
# and the coverage instrumentation libFuzzer needs, warnings as errors, linked
# with lld at a fixed address (see CMakeLists.txt); the test sources
# themselves are compiled unoptimized and without the coverage
# instrumentation. Extra arguments are build targets.
# scripts/test.sh runs its tests and its fuzz harnesses.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
CC=clang CXX=clang++ cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld \
  -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld \
  -DPAYROLL_WERROR=ON -DPAYROLL_FUZZ=ON -DPAYROLL_BENCH=ON -DPAYROLL_PCH=ON -DPAYROLL_TESTS_O0=ON -DPAYROLL_UNITY=ON >/dev/null
# The build runs some of its own programs (the starting data's builder, the
# seed makers, test discovery), which are sanitized too.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
cmake --build build-san --parallel "$(nproc)" ${1:+--target "$@"}
