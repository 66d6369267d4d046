#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: the normal
# build (gcc), then the sanitizer build (clang) with its test run and a short
# run of every fuzz harness.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
ctest --test-dir build --output-on-failure --parallel "$(nproc)"
bash scripts/sanitize.sh
