#!/usr/bin/env bash
# The runner's hash lines across builds: a 3000-step game (5 game minutes) through the release runner, and the
# same game through the test build's (sanitizer) runner for its first QZ_RUNNER_CI_STEPS steps (all of them by
# default); the lines the two printed must agree. Run after the test build: scripts/runner-hashes.sh <preset>.
set -euo pipefail
cd "$(dirname "$0")/.."
test_preset="${1:-test}"
steps="${QZ_RUNNER_STEPS:-3000}"
checked="${QZ_RUNNER_CI_STEPS:-$steps}"
game=(--players 2 --units 3 --seed 11)
cmake --preset release >/dev/null
cmake --build --preset release --target skirmish_runner build_sample_data
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
build/release/tools/build_sample_data content "$work/data" >/dev/null
start=$(date +%s)
build/release/tools/skirmish_runner --data "$work/data" "${game[@]}" --steps "$steps" >"$work/release.txt" 2>"$work/release.err" ||
  { cat "$work/release.err"; exit 1; }
middle=$(date +%s)
"build/$test_preset/tools/skirmish_runner" --data "$work/data" "${game[@]}" --steps "$checked" >"$work/test.txt" 2>"$work/test.err" ||
  { cat "$work/test.err"; exit 1; }
end=$(date +%s)
echo "runner: release $steps steps in $((middle - start)) s, $test_preset $checked steps in $((end - middle)) s"
if ! cmp -s "$work/test.txt" <(head -n "$checked" "$work/release.txt"); then
  echo "runner: the $test_preset and release builds part at:"
  diff "$work/test.txt" <(head -n "$checked" "$work/release.txt") | head -4
  exit 1
fi
[[ $(wc -l <"$work/release.txt") -eq $steps ]] || { echo "runner: the release game stopped early"; exit 1; }
echo "runner: $checked hash lines agree between the $test_preset and release builds"
