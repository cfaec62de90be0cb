#!/usr/bin/env bash
# CI's clean-clone run as a two-core machine without a compiler cache has it: clones REPO at REV (default: the
# repository this script sits in, HEAD) into a fresh temporary folder and runs `CI=true .ci/run` there pinned to
# the processors of QZ_CI_CPUS (0,1) with CCACHE_DISABLE=1. Prints each stage's wall and processor time, then the
# whole run's. The log goes to LOG (default: ci-two-cores-<time>.log in the temporary folder's parent).
#
#   scripts/ci-two-cores.sh [REPO [REV]]
#
# QZ_CI_KEEP=1 keeps the clone (its build/ci/Testing/Temporary/LastTest.log has ctest's per-test times).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
repo="${1:-$here}"
rev="${2:-HEAD}"
cpus="${QZ_CI_CPUS:-0,1}"
parent="${TMPDIR:-/tmp}"
work=$(mktemp -d "$parent/ci-two-cores.XXXXXX")
log="${LOG:-$parent/ci-two-cores-$(date -u +%Y%m%d-%H%M%S).log}"
cleanup() { [[ "${QZ_CI_KEEP:-0}" == 1 ]] || rm -rf "$work"; }
trap cleanup EXIT
commit=$(git -C "$repo" rev-parse "$rev")
git clone -q --no-local "$repo" "$work/clone"
git -C "$work/clone" checkout -q --detach "$commit"
# CI lays a copy of shared/ beside the clone.
[[ -d "$repo/../shared" ]] && cp -r "$repo/../shared" "$work/shared" 2>/dev/null || true
echo "ci-two-cores: $commit in $work/clone on processors $cpus, log $log"
start=$(date +%s.%N)
status=0
(cd "$work/clone" && env -u DISPLAY -u WAYLAND_DISPLAY CI=true CCACHE_DISABLE=1 taskset -c "$cpus" bash .ci/run) \
  </dev/null >"$log" 2>&1 || status=$?
end=$(date +%s.%N)
# the children's processor time: this shell's reaped children, which the run was
read -r cu cs < <(awk '{ print $16, $17 }' "/proc/$$/stat")
tick=$(getconf CLK_TCK)
grep -E '^test\.sh stage .*: [0-9]+ s wall' "$log" || true
awk -v s="$start" -v e="$end" -v u="$cu" -v y="$cs" -v t="$tick" -v st="$status" 'BEGIN {
  printf "ci-two-cores: whole run %.0f s wall (%.1f min), %.0f s processor (%.0f user + %.0f system), exit %d\n",
    e - s, (e - s) / 60, (u + y) / t, u / t, y / t, st }'
if (( status != 0 )); then
  echo "ci-two-cores: the run failed; the log's last lines:"
  tail -n 30 "$log"
fi
exit "$status"
