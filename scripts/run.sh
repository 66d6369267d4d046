#!/usr/bin/env bash
# Installs what is needed, builds the program and runs it on a fresh account:
# HOME is build/run-home, emptied first, so the run is a first start that
# installs the starting data. Another script may be given with --script FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh payroll
home="$PWD/build/run-home"
rm -rf "$home"
mkdir -p "$home"
HOME="$home" ./build/payroll "$@"
