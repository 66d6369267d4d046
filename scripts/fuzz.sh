#!/usr/bin/env bash
# Runs every fuzz harness of the sanitizer build over its seeds.
#   bash scripts/fuzz.sh [SECONDS] [NAME...]          each harness for SECONDS (default 20)
#   bash scripts/fuzz.sh --total SECONDS [NAME...]    all of them within SECONDS in all
# NAMEs pick harnesses (default all). The harnesses run side by side, one per
# core. With --total the time is shared out: each harness gets an equal part
# of SECONDS times the cores (at least a second), so the run takes about
# SECONDS however many harnesses and cores there are. Findings are written to
# build-san/fuzz/findings/<Name>/ and fail the run.
set -euo pipefail
cd "$(dirname "$0")/.."
total=0
if [ "${1:-}" = "--total" ]; then
  total=1
  shift
fi
seconds=${1:-20}
shift || true
[[ "$seconds" =~ ^[0-9]+$ ]] && ((seconds > 0)) || { echo "fuzz.sh: SECONDS must be a whole number above 0, not '$seconds'" >&2; exit 2; }
build=build-san
names=("$@")
if ((${#names[@]} == 0)); then
  for f in "$build"/fuzz/*_fuzz; do
    [ -x "$f" ] && names+=("$(basename "$f" _fuzz)")
  done
fi
((${#names[@]})) || { echo "no fuzz harnesses in $build/fuzz" >&2; exit 1; }
cores=$(nproc)
if ((total)); then
  # Rounds of harnesses side by side; each round gets an equal share.
  rounds=$(( (${#names[@]} + cores - 1) / cores ))
  seconds=$(( seconds / rounds ))
  ((seconds >= 1)) || seconds=1
  echo "fuzz: ${#names[@]} harnesses on $cores cores, $seconds s each"
fi
# The harnesses write and flush many small files: a memory-backed scratch
# folder keeps them fast.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
run_one() {
  local name=$1 seconds=$2 build=$3
  local work="$build/fuzz/work/$name" findings="$build/fuzz/findings/$name"
  rm -rf "$findings"
  mkdir -p "$work/corpus" "$findings"
  # The corpus grows from run to run; the seeds are added to it each time.
  cp -r "$build/fuzz/seeds/$name/." "$work/corpus/" 2>/dev/null || true
  if "$build/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
       -artifact_prefix="$findings/" -print_final_stats=0 "$work/corpus" >"$work/log" 2>&1; then
    echo "fuzz $name: ok ($(ls "$work/corpus" | wc -l) inputs in the corpus)"
  else
    echo "fuzz $name: FAILED, see $work/log"
    tail -n 40 "$work/log"
    return 1
  fi
}
export -f run_one
printf '%s\n' "${names[@]}" | xargs -P "$cores" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$build"
