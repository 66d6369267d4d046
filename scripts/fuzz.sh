#!/usr/bin/env bash
# Runs every fuzz harness of the sanitizer build over its seeds.
#   bash scripts/fuzz.sh [SECONDS] [NAME...]
# SECONDS is each harness's time (default 20); NAMEs pick harnesses (default all).
# The harnesses run side by side, one per core. Findings are written to
# build-san/fuzz/findings/<Name>/ and fail the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
build=build-san
names=("$@")
if ((${#names[@]} == 0)); then
  for f in "$build"/fuzz/*_fuzz; do names+=("$(basename "$f" _fuzz)"); done
fi
((${#names[@]})) || { echo "no fuzz harnesses in $build/fuzz" >&2; exit 1; }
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
printf '%s\n' "${names[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$build"
