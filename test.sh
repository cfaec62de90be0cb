#!/usr/bin/env bash
# Installs what is missing, checks the source layout, builds the tests (sanitizers on) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./cmake/install-deps.sh
# Every source file keeps the layout of .clang-format.
scripts/format.sh --check --all
preset=test
[[ "${CI:-}" == "true" ]] && preset=ci
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=true
# CI's play tests drive the optimised game (the runner comparison below builds that tree too).
e2e=()
if [[ "${CI:-}" == "true" ]]; then
  # The README's first command as a new player runs it: the whole release preset, the game on a virtual display
  # to its capture, and a clean exit.
  rm -f build/release/play-screen.png
  env -u DISPLAY -u WAYLAND_DISPLAY ./play.sh
  [[ -s build/release/play-screen.png ]] || { echo "test.sh: ./play.sh left no capture" >&2; exit 1; }
  e2e=(-DQZ_E2E_GAME="$PWD/build/release/main/Stormvale")
fi
cmake --preset "$preset" "${e2e[@]}" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)" "$@"
# CI also runs each test executable whole, in one shuffled order (a fixed seed, printed; QZ_SHUFFLE_SEED picks
# another): a test that leans on state an earlier one left, or on the order, fails there. The runner and mission
# comparisons (tools_tests, about 5 minutes) and the computer's headless games (ai_game_tests) take part, beside the
# others. Left to ctest: the menus' (menus_tests) until the command-line LAN host of the two-process test no longer
# ends in the LAN browser after the tests seed 1 puts first.
if [[ "${CI:-}" == "true" ]]; then
  QZ_WHOLE_TESTS_SKIP="${QZ_WHOLE_TESTS_SKIP-menus_tests}" \
    scripts/whole-tests.sh "build/$preset" "${QZ_SHUFFLE_SEED:-1}" "$(nproc)"
fi
# CI also compares the runner's hash lines: 3000 release steps (g++), the same in a clang build (the fuzz targets'
# tree), their first 300 in the sanitizer build.
if [[ "${CI:-}" == "true" ]]; then
  QZ_RUNNER_CI_STEPS="${QZ_RUNNER_CI_STEPS:-300}" QZ_RUNNER_CLANG_PRESET="${QZ_RUNNER_CLANG_PRESET:-fuzz}" \
    scripts/runner-hashes.sh "$preset"
fi
# CI also builds the fuzz targets (clang) and runs each for a few seconds on its seeds.
if [[ "${CI:-}" == "true" ]]; then
  FUZZ_TIMEOUT=10 FUZZ_JOBS="$(nproc)" FUZZ_PARALLEL="${QZ_FUZZ_PARALLEL:-4}" ./scripts/fuzz.sh all "${QZ_FUZZ_SECONDS:-3}"
fi
