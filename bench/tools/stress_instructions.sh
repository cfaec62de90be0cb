#!/usr/bin/env bash
# Instructions per step of the stress game (BM_StressSteps: eight computer players on the stress level), counted by
# callgrind, which does not depend on the machine's load. Three games are counted, of no steps (the start), of FIRST
# and of LAST steps; the differences give the figures of steps 1-FIRST and FIRST+1-LAST. The shares of the named functions (inclusive) in the later steps follow.
#   bench/tools/stress_instructions.sh [FIRST [LAST]]     (defaults 50 and 300; build the release preset first)
# QZ_STRESS_BENCH names another tools_bench (a copy kept to measure while the tree builds on).
set -euo pipefail
cd "$(dirname "$0")/../.."
first="${1:-50}"
last="${2:-300}"
bench="${QZ_STRESS_BENCH:-build/release/bench/tools/tools_bench}"
[[ -x "$bench" ]] || { echo "stress_instructions: build the release preset first ($bench is missing)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "stress_instructions: valgrind is missing" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# count STEPS: the game's instructions (the child process that plays it) into $work/STEPS.out
count() {
  QZ_SKIRMISH_STEPS="$1" valgrind --tool=callgrind --callgrind-out-file="$work/$1.%p" \
    "$bench" --benchmark_filter='^BM_StressSteps/' >"$work/$1.log" 2>&1
  # the largest profile is the game's child process; the parent only waits for its report
  local biggest=""
  local most=0
  for f in "$work/$1".[0-9]*; do
    local n
    n=$(sed -n 's/^summary: //p' "$f")
    if [[ -n "$n" ]] && (( n > most )); then
      most=$n
      biggest=$f
    fi
  done
  mv "$biggest" "$work/$1.out"
  echo "$most"
}
# a game of no steps: the start, which the figures leave out
start=$(count 0)
early=$(count "$first")
late=$(count "$last")
per_early=$(( (early - start) / first ))
per_late=$(( (late - early) / (last - first) ))
echo "stress game: $(( per_early / 1000 )) k instructions a step over steps 1-$first," \
     "$(( per_late / 1000 )) k over steps $(( first + 1 ))-$last"

# inclusive FILE NAME: the first function matching NAME, its inclusive instructions
inclusive() {
  callgrind_annotate --inclusive=yes --threshold=100 "$1" 2>/dev/null | grep -F "$2" | head -n 1 |
    awk '{ gsub(",", "", $1); print $1 + 0 }' || true
}
for fn in "FindNearestMapObject" "ProximityIndex::QueryRect" "ProximityIndex::QueryGrid" "Unit::PushOutOfBuildings" \
          "WalkSupport::IsClear" "Unit::ComputeAvoidanceForce" "AIBuildPlanner::FindSite(" "Object::Update(" \
          "Q_ModelInstance::Animate"; do
  z=$(inclusive "$work/0.out" "$fn")
  a=$(inclusive "$work/$first.out" "$fn")
  b=$(inclusive "$work/$last.out" "$fn")
  z=${z:-0}
  a=${a:-0}
  b=${b:-0}
  awk -v n="$fn" -v z="$z" -v a="$a" -v b="$b" -v s="$start" -v e="$early" -v l="$late" -v f="$first" -v t="$last" 'BEGIN {
    printf "  %-32s %5.1f %% of steps %d-%d, %5.1f %% of steps 1-%d\n", n, 100 * (b - a) / (l - e), f + 1, t, 100 * (a - z) / (e - s), f }'
done
