#!/usr/bin/env bash
# Builds the fuzz targets (fuzz preset), writes their seed corpora and fuzzes one target or all.
#
#   scripts/fuzz.sh [target|all] [seconds]      default: all targets, 60 seconds each
#
# Each run keeps what it finds in build/fuzz/work/corpus/<target> and a failing input in
# build/fuzz/work/crashes/<target>/; the limits are those the targets are held to: 512 MB, 1 s per input.
# FUZZ_JOBS sets the build's parallel jobs (3), FUZZ_PARALLEL how many targets fuzz at once (1).
# FUZZ_TIMEOUT is the seconds one input may take (1).
set -euo pipefail
cd "$(dirname "$0")/.."
target="${1:-all}"
seconds="${2:-60}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=true
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${FUZZ_JOBS:-3}"
bin="$PWD/build/fuzz/fuzz"
work="$PWD/build/fuzz/work"
rm -rf "$work/seeds"
"$bin/fuzz_seeds" "$work/seeds"
# The targets' temporary folders: in memory where there is such a folder, since targets write files per input.
[[ -z "${TMPDIR:-}" && -d /dev/shm && -w /dev/shm ]] && export TMPDIR=/dev/shm
# Freed memory the sanitizer holds back to catch late uses counts against the 512 MB limit: 64 MB of it, not 256.
export ASAN_OPTIONS="quarantine_size_mb=64${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
# Leaks of system libraries, not of our readers (fuzz/lsan.supp).
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

targets=()
if [[ "$target" == all ]]; then
  for exe in "$bin"/fuzz_*; do
    name=$(basename "$exe"); name=${name#fuzz_}
    [[ "$name" == seeds || ! -x "$exe" || -d "$exe" ]] && continue
    targets+=("$name")
  done
else
  [[ -x "$bin/fuzz_$target" ]] || { echo "fuzz.sh: no target '$target'" >&2; exit 2; }
  targets=("$target")
fi

# Runs one target; its log is build/fuzz/work/logs/<target>.log.
run() {
  local t=$1 corpus="$work/corpus/$1" crashes="$work/crashes/$1" log="$work/logs/$1.log"
  mkdir -p "$corpus" "$crashes" "$work/logs" "$work/seeds/$t"
  if "$bin/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=512 -malloc_limit_mb=512 -timeout="${FUZZ_TIMEOUT:-1}" \
       -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" "$work/seeds/$t" >"$log" 2>&1; then
    echo "fuzz $t: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') runs," \
         "$(grep -Eo 'cov: [0-9]+' "$log" | tail -1) ok"
  else
    echo "fuzz $t: FAILED (log $log, input in $crashes/)" >&2
    tail -n 40 "$log" >&2
    return 1
  fi
}

failed=0
parallel="${FUZZ_PARALLEL:-1}"
pids=()
for t in "${targets[@]}"; do
  run "$t" & pids+=($!)
  if (( ${#pids[@]} >= parallel )); then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
exit "$failed"
