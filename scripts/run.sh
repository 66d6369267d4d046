#!/usr/bin/env bash
# Installs what is needed, builds the program and runs its main job. HOME is
# build/run-home, kept between runs: the first run is a first start, which
# installs the starting data; a later run starts the program again on what
# the runs before left. --fresh empties the home first. Other arguments go
# to the program (for example --script FILE, which replaces the main job).
set -euo pipefail
cd "$(dirname "$0")/.."
home="$PWD/build/run-home"
args=()
for arg in "$@"; do
    if [ "$arg" = "--fresh" ]; then
        rm -rf "$home"
    else
        args+=("$arg")
    fi
done
bash scripts/build.sh payroll
mkdir -p "$home"
if [ ${#args[@]} -eq 0 ]; then
    start=start-first
    [ -d "$home/Documents/Zeruvu Varezev" ] && start=start-again
    args=(--script "build/$start.script" --script build/payrun.script)
fi
HOME="$home" ./build/payroll "${args[@]}"
