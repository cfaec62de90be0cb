#!/usr/bin/env bash
# Installs what is missing, checks the source layout, builds the tests (sanitizers on) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
# Stage timing: "test.sh stage <name>: <wall> s wall, <processor> s processor" after each stage, the processor
# time being user + system of the stage's finished processes (the shell's reaped children, /proc's cutime + cstime).
tick=$(getconf CLK_TCK)
stage_cpu() { awk '{ print $16 + $17 }' "/proc/$$/stat"; }
stage_name=""
stage() {
  local now cpu
  now=$(date +%s.%N) cpu=$(stage_cpu)
  if [[ -n "$stage_name" ]]; then
    awk -v n="$stage_name" -v w="$now" -v w0="$stage_wall" -v c="$cpu" -v c0="$stage_ticks" -v t="$tick" \
      'BEGIN { printf "test.sh stage %s: %.0f s wall, %.0f s processor\n", n, w - w0, (c - c0) / t }'
  fi
  stage_name=$1 stage_wall=$now stage_ticks=$cpu
  [[ -n "$stage_name" ]] && echo "test.sh stage $stage_name: start $(date -u +%T)"
  return 0
}
trap 'stage ""' EXIT
stage deps
./cmake/install-deps.sh
# Every source file keeps the layout of .clang-format.
stage format
scripts/format.sh --check --all
preset=test
[[ "${CI:-}" == "true" ]] && preset=ci
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=true
# The test programs' precompiled header: ccache caches it, and the compiles that use it, only with these.
[[ "${CCACHE_SLOPPINESS:-}" == *pch_defines* ]] ||
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros,include_file_mtime,include_file_ctime"
# CI's play tests drive the optimised game (the runner comparison below builds that tree too).
e2e=()
if [[ "${CI:-}" == "true" ]]; then
  # The README's first command as a new player runs it: the whole release preset, the game on a virtual display
  # to its capture, and a clean exit.
  stage play.sh
  rm -f build/release/play-screen.png
  # The benchmarks are built in the release tree only (the ci preset leaves them out): warnings as errors there.
  cmake --preset release -DQZ_WERROR=ON >/dev/null
  env -u DISPLAY -u WAYLAND_DISPLAY ./play.sh
  [[ -s build/release/play-screen.png ]] || { echo "test.sh: ./play.sh left no capture" >&2; exit 1; }
  e2e=(-DQZ_E2E_GAME="$PWD/build/release/main/Stormvale")
fi
stage "build $preset"
cmake --preset "$preset" "${e2e[@]}" >/dev/null
cmake --build --preset "$preset"
stage ctest
ctest --preset "$preset" -j "$(nproc)" "$@"
# CI also runs each test executable whole, in one shuffled order (a fixed seed, printed; QZ_SHUFFLE_SEED picks
# another): a test that leans on state an earlier one left, or on the order, fails there. The computer's headless
# games (ai_game_tests) take part. Left to ctest: the runner and mission comparisons (tools_tests: run whole, all its
# tests passed once and the leak checker's tracer then crashed at the program's exit), the menus' (menus_tests: the
# two-process LAN test's host once stayed on the title after the LAN browser's and the lobby's tests) and app_tests
# (seed 2's order once aborted in the replay option's test, the HUD panels not built).
if [[ "${CI:-}" == "true" ]]; then
  stage whole-tests
  QZ_WHOLE_TESTS_SKIP="${QZ_WHOLE_TESTS_SKIP-tools_tests menus_tests app_tests}" \
    scripts/whole-tests.sh "build/$preset" "${QZ_SHUFFLE_SEED:-1}" "$(nproc)"
fi
# CI also compares the runner's hash lines: 3000 release steps (g++), the same in a clang build (the fuzz targets'
# tree), their first 300 in the sanitizer build.
if [[ "${CI:-}" == "true" ]]; then
  stage runner-hashes
  QZ_RUNNER_CI_STEPS="${QZ_RUNNER_CI_STEPS:-300}" QZ_RUNNER_CLANG_PRESET="${QZ_RUNNER_CLANG_PRESET:-fuzz}" \
    scripts/runner-hashes.sh "$preset"
fi
# CI also builds the fuzz targets (clang) and runs each for a few seconds on its seeds.
if [[ "${CI:-}" == "true" ]]; then
  stage fuzz
  FUZZ_TIMEOUT=10 FUZZ_JOBS="$(nproc)" FUZZ_PARALLEL="${QZ_FUZZ_PARALLEL:-4}" ./scripts/fuzz.sh all "${QZ_FUZZ_SECONDS:-3}"
fi
