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
  # CI's release tree carries no debug information (more than a quarter of its compile time; profiles are made
  # in a developer's tree).
  cmake --preset release -DQZ_WERROR=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" >/dev/null
  env -u DISPLAY -u WAYLAND_DISPLAY ./play.sh
  [[ -s build/release/play-screen.png ]] || { echo "test.sh: ./play.sh left no capture" >&2; exit 1; }
  e2e=(-DQZ_E2E_GAME="$PWD/build/release/main/Stormvale")
fi
stage "build $preset"
cmake --preset "$preset" "${e2e[@]}" >/dev/null
cmake --build --preset "$preset"
stage ctest
# The gtest suites each hold one of the processors' slots (resource "cpus"); the play tests hold none, as their games
# mostly wait on real time: four lanes and the network ones' turn run beside as many suites as there are processors.
cpus=$(nproc)
printf '{"version": {"major": 1, "minor": 0}, "local": [{"cpus": [{"id": "0", "slots": %d}]}]}\n' "$cpus" \
  >"build/$preset/cpus.json"
ctest --preset "$preset" -j "$((cpus + 5))" --resource-spec-file "$PWD/build/$preset/cpus.json" "$@"
# CI also runs each test executable whole, in one shuffled order (a fixed seed, printed; QZ_SHUFFLE_SEED picks
# another): a test that leans on state an earlier one left, or on the order, fails there. Every executable takes
# part, the computer's headless games, the menus' and the program's tests too, but tools_tests (the runner and
# mission comparisons): run whole in a CI run, its tests passed and the leak checker's tracer then crashed at the
# program's exit, which no run here repeated. QZ_WHOLE_TESTS_SKIP names those left to ctest.
if [[ "${CI:-}" == "true" ]]; then
  stage whole-tests
  QZ_WHOLE_TESTS_SKIP="${QZ_WHOLE_TESTS_SKIP-tools_tests}" \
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
