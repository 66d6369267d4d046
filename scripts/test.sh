#!/usr/bin/env bash
# Installs what is needed, builds everything once (the sanitizer build in
# build-san/, see scripts/sanitize.sh), runs every test there on all cores,
# then runs the fuzz harnesses over their seeds for a fixed time shared out
# over the cores (FUZZ_SECONDS, default 120).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/sanitize.sh
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# A flush to disk changes nothing a test can see (only what a power cut would
# leave), so the tests run without them; the disk steps are counted as ever.
export PAYROLL_DISK_FLUSH=off
ctest --test-dir build-san --output-on-failure --parallel "$(nproc)"
bash scripts/fuzz.sh --total "${FUZZ_SECONDS:-120}"
