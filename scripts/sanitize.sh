#!/usr/bin/env bash
# Builds everything with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# (alignment checks included) into build-san/, runs the whole test suite there,
# then runs each fuzz harness briefly over its seeds (SECONDS, default 10).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
CC=clang CXX=clang++ cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DPAYROLL_WERROR=ON -DPAYROLL_FUZZ=ON -DPAYROLL_BENCH=OFF >/dev/null
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
cmake --build build-san --parallel "$(nproc)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build-san --output-on-failure --parallel "$(nproc)"
bash scripts/fuzz.sh "${1:-10}"
