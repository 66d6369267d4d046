#!/usr/bin/env bash
# Installs what is needed, builds everything once (the sanitizer build in
# build-san/, see scripts/sanitize.sh), runs every test there on all cores,
# then runs the fuzz harnesses over their seeds for a fixed time shared out
# over the cores (FUZZ_SECONDS, default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/sanitize.sh
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
# Every allocation and free keeps its stack (the first frames of it) for the
# reports; a shorter one catches the same faults, and the tests that fork a
# child per disk step copy far fewer pages of those stacks in each child (a
# quarter of their time). A report's full allocation stack: run the test again
# with ASAN_OPTIONS=...:malloc_context_size=30. The leak suppressions name the
# library of the allocating frame, which stays in the stack.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:malloc_context_size=4"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# A flush to disk changes nothing a test can see (only what a power cut would
# leave), so the tests run without them; the disk steps are counted as ever.
export PAYROLL_DISK_FLUSH=off
ctest --test-dir build-san --output-on-failure --parallel "$(nproc)"
bash scripts/fuzz.sh --total "${FUZZ_SECONDS:-60}"
