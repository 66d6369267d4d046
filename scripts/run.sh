#!/usr/bin/env bash
# Installs what is needed, builds the program and runs its main job: a pay
# run of the sample company. HOME is build/run-home, kept between runs: the
# first run is a first start, which installs the starting data and pays the
# period ending today; a later run starts the program again on what the runs
# before left and pays the week after the last run. --fresh empties the home
# first. Other arguments go to the program (for example --script FILE, which
# replaces the main job, or --window, which opens the program's window on the
# run home for a person, with no script unless --script is given too).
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
main_job=0
if [ ${#args[@]} -eq 0 ]; then
    main_job=1
    start=start-first
    [ -d "$home/Documents/Zeruvu Varezev" ] && start=start-again
    args=(--script "build/$start.script" --script build/payrun.script)
    # The checks of the first run are dated today, those of each later run a
    # week after the run before: each run pays the next weekly period.
    run_date=$(date +%F)
    if [ "$start" = start-again ] && [ -f "$home/.last-run-date" ]; then
        run_date=$(date -d "$(cat "$home/.last-run-date") + 7 days" +%F)
    fi
    export PAYROLL_RUN_DATE
    PAYROLL_RUN_DATE=$(date -d "$run_date" +%m/%d/%y)
elif [ -z "${PAYROLL_RUN_DATE:-}" ] && [ -f "$home/.last-run-date" ]; then
    # Other scripts (the year end, for example) work with the checks of the
    # last main job: "type run date" types their date.
    export PAYROLL_RUN_DATE
    PAYROLL_RUN_DATE=$(date -d "$(cat "$home/.last-run-date")" +%m/%d/%y)
fi
HOME="$home" ./build/payroll "${args[@]}"
if [ "$main_job" = 1 ]; then
    echo "$run_date" > "$home/.last-run-date"
    company="$home/Documents/Zeruvu Varezev/Sample Company"
    echo "Checks printed:   $home/Documents/Zeruvu Varezev/Printed"
    ls -1t "$home/Documents/Zeruvu Varezev/Printed" 2>/dev/null | head -n 1 | sed 's/^/                  /'
    echo "Direct deposit:   $company/Employee Files ƒ/ACH Transmit File.txt"
    echo "Pay history:      $company/Employee Files ƒ/*.RECS"
    echo "Check register:   $company/Registers ƒ/Check Register"
fi
