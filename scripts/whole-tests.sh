#!/usr/bin/env bash
# Runs every test executable of a built tree whole (all its tests in one process, as nobody runs them under ctest)
# and in a shuffled order, so a test that leans on another's state or on the order shows. One line per executable;
# a failing one's output is kept in <tree>/whole-tests/<name>.log and printed at the end.
# scripts/whole-tests.sh <tree> [seed] [jobs]: seed 0 (the default) draws one and prints it; rerun with that seed
# to get the same order again.
set -euo pipefail
cd "$(dirname "$0")/.."
tree="${1:?usage: scripts/whole-tests.sh <tree> [seed] [jobs]}"
seed="${2:-0}"
jobs="${3:-$(nproc)}"
(( seed > 0 )) || seed=$(( RANDOM % 99999 + 1 ))
logs="$tree/whole-tests"
rm -rf "$logs"
mkdir -p "$logs"
# QZ_WHOLE_TESTS_SKIP: names of executables left out (separated by spaces)
skip=" ${QZ_WHOLE_TESTS_SKIP:-} "
mapfile -t programs < <(find "$tree/tests" -type f -name '*_tests' -perm -u+x | sort | while read -r p; do
  [[ "$skip" == *" $(basename "$p") "* ]] || echo "$p"
done)
(( ${#programs[@]} > 0 )) || { echo "whole-tests: no test executable under $tree/tests" >&2; exit 1; }
echo "whole-tests: ${#programs[@]} executables of $tree, shuffled with --gtest_random_seed=$seed${QZ_WHOLE_TESTS_SKIP:+ (left out: $QZ_WHOLE_TESTS_SKIP)}"
start=$(date +%s)
# at most QZ_WHOLE_TESTS_LIMIT seconds for one executable (a hang fails it)
limit="${QZ_WHOLE_TESTS_LIMIT:-1500}"
export SDL_VIDEODRIVER=dummy LP_NUM_THREADS=0 seed logs limit
# each from its own folder, as ctest runs it
printf '%s\n' "${programs[@]}" | xargs -P "$jobs" -I{} bash -c '
  p="{}"; name="$(basename "$p")"; t0=$(date +%s)
  if ( cd "$(dirname "$p")" && timeout "$limit" "./$name" --gtest_shuffle --gtest_random_seed="$seed" ) >"$logs/$name.log" 2>&1; then
    echo "  ok     $name ($(( $(date +%s) - t0 )) s)"; rm -f "$logs/$name.log"
  else
    echo "  FAILED $name ($(( $(date +%s) - t0 )) s)"
  fi' | tee "$logs/summary"
failed=$(grep -c FAILED "$logs/summary" || true)
for f in "$logs"/*_tests.log; do
  [[ -e "$f" ]] || continue
  echo "---- $(basename "$f" .log): the failures (whole log in $f)"
  grep -E '^\[  FAILED  \]|Failure$|^[^ ].*: error|AddressSanitizer|runtime error|Segmentation|Aborted' "$f" | head -40 || tail -20 "$f"
done
echo "whole-tests: $failed of ${#programs[@]} executables failed, in $(( $(date +%s) - start )) s (seed $seed)"
(( failed == 0 ))
