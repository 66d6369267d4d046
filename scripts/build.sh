#!/usr/bin/env bash
# Configures and builds into build/ (warnings are errors). Extra arguments are build targets.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DPAYROLL_WERROR=ON >/dev/null
cmake --build build --parallel "$(nproc)" ${1:+--target "$@"}
