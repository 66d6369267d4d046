#!/usr/bin/env bash
# Installs what is needed, builds the program and runs it with HOME at
# build/run-home, which is kept between runs. Without options that is the
# program's main job: a pay run of the sample company (the first run installs
# the payroll folder and pays the week up to today, or up to PAYROLL_RUN_DATE;
# each later run pays the week after the last checks of the pay histories).
# Options:
#   --fresh          empty build/run-home first (all earlier runs are gone)
#   --window         open the program's window on the run home, for a person
#   --script FILE    play the session script FILE instead of the main job (may
#                    be given more than once)
set -euo pipefail
cd "$(dirname "$0")/.."
usage() {
    cat >&2 <<'USAGE'
usage: bash scripts/run.sh [--fresh] [--window] [--script FILE]...
  --fresh          empty build/run-home first (all earlier runs are gone)
  --window         open the program's window, for a person
  --script FILE    play the session script FILE (may be given more than once)
Without options the program runs its main job: a pay run of the sample company.
USAGE
    exit 2
}
home="$PWD/build/run-home"
fresh=0
args=()
while (($#)); do
    case "$1" in
        --fresh) fresh=1 ;;
        --window) args+=("$1") ;;
        --script)
            (($# >= 2)) || { echo "run.sh: --script needs the file of a session script" >&2; usage; }
            args+=("$1" "$2")
            shift ;;
        *) echo "run.sh: unknown option \"$1\"" >&2; usage ;;
    esac
    shift
done
bash scripts/build.sh payroll
[ "$fresh" = 1 ] && rm -rf "$home"
mkdir -p "$home"
HOME="$home" exec ./build/payroll "${args[@]}"
