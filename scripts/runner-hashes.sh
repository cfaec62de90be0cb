#!/usr/bin/env bash
# The runner's hash lines across builds: a 3000-step game (5 game minutes) through the release runner (g++), the
# same game through the clang release runner for its first QZ_RUNNER_CLANG_STEPS steps (all of them by default;
# 0 skips the clang build), and through the test build's (sanitizer) runner for its first QZ_RUNNER_CI_STEPS
# steps (all of them by default); the lines each printed must agree with the release runner's. The game saved at its
# middle step and loaded in a new process goes on with the same lines (release, and clang when it runs every step).
# QZ_RUNNER_CLANG_PRESET names the clang tree (clang-release by default; CI takes the fuzz tree, which it builds anyway:
# clang's code with the sanitizers, so one clang tree less to compile).
# Run after the test build: scripts/runner-hashes.sh <preset>.
set -euo pipefail
cd "$(dirname "$0")/.."
test_preset="${1:-test}"
steps="${QZ_RUNNER_STEPS:-3000}"
checked="${QZ_RUNNER_CI_STEPS:-$steps}"
clang_checked="${QZ_RUNNER_CLANG_STEPS:-$steps}"
clang_preset="${QZ_RUNNER_CLANG_PRESET:-clang-release}"
clang_runner="build/$clang_preset/tools/skirmish_runner"
game=(--players 2 --units 3 --seed 11)
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=true
cmake --preset release >/dev/null
cmake --build --preset release --target skirmish_runner build_sample_data SampleMission
if (( clang_checked > 0 )); then
  start=$(date +%s)
  cmake --preset "$clang_preset" >/dev/null
  cmake --build --preset "$clang_preset" --target skirmish_runner
  echo "runner: clang runner ($clang_preset) built in $(( $(date +%s) - start )) s"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
build/release/tools/build_sample_data content "$work/data" >/dev/null
cp -r build/release/main/Scripts "$work/data/Scripts"

# run <name> <runner> <steps>: the game's lines in $work/<name>.txt, in the background on a copy of the data set of
# its own (a game holds a single-instance lock in its data folder)
pids=()
run() {
  cp -r "$work/data" "$work/data-$1"
  "$2" --data "$work/data-$1" "${game[@]}" --steps "$3" >"$work/$1.txt" 2>"$work/$1.err" &
  pids+=($!)
}
start=$(date +%s)
run release build/release/tools/skirmish_runner "$steps"
(( clang_checked > 0 )) && run clang "$clang_runner" "$clang_checked"
run "$test_preset" "build/$test_preset/tools/skirmish_runner" "$checked"
failed=0
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
echo "runner: release $steps, clang $clang_checked and $test_preset $checked steps in $(( $(date +%s) - start )) s"
if (( failed )); then
  cat "$work"/*.err
  exit 1
fi
[[ $(wc -l <"$work/release.txt") -eq $steps ]] || { echo "runner: the release game stopped early"; exit 1; }

# compare <name> <steps>: the build's lines against the release runner's first lines
compare() {
  if ! cmp -s "$work/$1.txt" <(head -n "$2" "$work/release.txt"); then
    echo "runner: the $1 and release builds part at:"
    diff "$work/$1.txt" <(head -n "$2" "$work/release.txt") | head -4
    return 1
  fi
  echo "runner: $2 hash lines agree between the $1 and release builds"
}
status=0
compare "$test_preset" "$checked" || status=1
if (( clang_checked > 0 )); then
  compare clang "$clang_checked" || status=1
fi

# the same game saved after step steps / 2 and loaded again, in the release and the clang runner: the loaded game's
# lines must go on as the uninterrupted game's (the save is written by the saving run, read by a second process)
save_at=$(( steps / 2 ))
pids=()
for name in release $( (( clang_checked >= steps )) && echo clang ); do
  case "$name" in
    release) runner=build/release/tools/skirmish_runner ;;
    clang) runner="$clang_runner" ;;
  esac
  (
    rm -rf "$work/data-save-$name" "$work/data-load-$name"
    cp -r "$work/data" "$work/data-save-$name"
    cp -r "$work/data" "$work/data-load-$name"
    "$runner" --data "$work/data-save-$name" "${game[@]}" --steps "$save_at" --save-at "$save_at" "$work/saved-$name.sav" \
      >/dev/null 2>"$work/save-$name.err" &&
      "$runner" --data "$work/data-load-$name" "${game[@]}" --steps "$steps" --load "$work/saved-$name.sav" \
        >"$work/loaded-$name.txt" 2>>"$work/save-$name.err"
  ) &
  pids+=($!)
done
for pid in "${pids[@]}"; do
  wait "$pid" || { cat "$work"/save-*.err; status=1; }
done
for name in release $( (( clang_checked >= steps )) && echo clang ); do
  if ! cmp -s "$work/loaded-$name.txt" <(tail -n +$(( save_at + 1 )) "$work/release.txt"); then
    echo "runner: the $name game saved at step $save_at and loaded parts from the uninterrupted game at:"
    diff "$work/loaded-$name.txt" <(tail -n +$(( save_at + 1 )) "$work/release.txt") | head -4
    status=1
  else
    echo "runner: the $name game saved at step $save_at and loaded goes on with the uninterrupted game's $(( steps - save_at )) lines"
  fi
done

# the sample mission's game: 1200 steps in every build (the war party comes at 90 s), the lines of each against the
# release runner's
mission=(--players 2 --units 3 --seed 11 --script SampleMission --steps 1200)
pids=()
for name in release "$test_preset" $( (( clang_checked > 0 )) && echo clang ); do
  case "$name" in
    release) runner=build/release/tools/skirmish_runner ;;
    clang) runner="$clang_runner" ;;
    *) runner="build/$name/tools/skirmish_runner" ;;
  esac
  rm -rf "$work/data-$name"
  cp -r "$work/data" "$work/data-$name"
  "$runner" --data "$work/data-$name" "${mission[@]}" >"$work/mission-$name.txt" 2>"$work/mission-$name.err" &
  pids+=($!)
done
for pid in "${pids[@]}"; do
  wait "$pid" || { cat "$work"/mission-*.err; status=1; }
done
for name in "$test_preset" $( (( clang_checked > 0 )) && echo clang ); do
  if ! cmp -s "$work/mission-$name.txt" "$work/mission-release.txt"; then
    echo "runner: the mission game parts between the $name and release builds"
    status=1
  else
    echo "runner: 1200 mission hash lines agree between the $name and release builds"
  fi
done
exit $status
