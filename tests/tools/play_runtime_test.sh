#!/usr/bin/env bash
# play.sh on a tree of stand-ins (no build, a game that reports its environment): without XDG_RUNTIME_DIR the
# game gets a private runtime folder of mode 0700 that is gone after play.sh ends, on a display and on the
# virtual one; a runtime folder of the caller's is passed on as it is; the game's exit code comes back.
# Usage: play_runtime_test.sh <play.sh>
set -uo pipefail
play=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

tree=$work/tree
mkdir -p "$tree/cmake" "$tree/build/release/main/Archives" "$tree/build/release/main/Database" "$work/bin" "$work/tmp"
cp "$play" "$tree/play.sh"
printf '#!/bin/sh\nexit 0\n' >"$tree/cmake/install-deps.sh"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/cmake"
: >"$tree/build/release/CMakeCache.txt"
printf '[Display]\nWidth=320\nHeight=240\n' >"$tree/build/release/main/Korvo.ini"
# The game: where its runtime folder is, its mode, and a file left in it; then the exit code asked for.
cat >"$tree/build/release/main/Stormvale" <<'EOF'
#!/bin/sh
{
  echo "dir=${XDG_RUNTIME_DIR:-}"
  [ -n "${XDG_RUNTIME_DIR:-}" ] && echo "mode=$(stat -c %a "$XDG_RUNTIME_DIR")" && : >"$XDG_RUNTIME_DIR/socket"
} >"$QZ_TEST_REPORT"
exit "${QZ_TEST_EXIT:-0}"
EOF
chmod +x "$tree/cmake/install-deps.sh" "$work/bin/cmake" "$tree/build/release/main/Stormvale"

# run <name> <expected exit> <env...>: play.sh with a clean environment plus the given variables
run() {
  local name=$1 expected=$2
  shift 2
  local status=0
  env -i PATH="$work/bin:$PATH" HOME="$work" TMPDIR="$work/tmp" QZ_PLAY_SECONDS=3 QZ_TEST_REPORT="$work/$name.txt" "$@" \
    bash "$tree/play.sh" >"$work/$name.log" 2>&1 || status=$?
  [[ $status -eq $expected ]] || fail "$name: exit code $status, expected $expected ($(tail -n 3 "$work/$name.log"))"
}

# private <name>: the report names a folder of mode 700 under TMPDIR, removed since
private() {
  local dir mode
  dir=$(sed -n 's/^dir=//p' "$work/$1.txt" 2>/dev/null)
  mode=$(sed -n 's/^mode=//p' "$work/$1.txt" 2>/dev/null)
  [[ "$dir" == "$work/tmp/"* ]] || fail "$1: the game's XDG_RUNTIME_DIR was '$dir', not a private folder"
  [[ "$mode" == 700 ]] || fail "$1: the runtime folder had mode '$mode', not 700"
  [[ -n "$dir" && ! -e "$dir" ]] || fail "$1: the runtime folder '$dir' is still there"
}

run display 0 DISPLAY=:77
private display
run exit-code 3 DISPLAY=:77 QZ_TEST_EXIT=3
private exit-code

mkdir -m 0700 "$work/own"
run own-folder 0 DISPLAY=:77 XDG_RUNTIME_DIR="$work/own"
grep -qx "dir=$work/own" "$work/own-folder.txt" || fail "own-folder: the caller's runtime folder was not passed on"
[[ -e "$work/own/socket" ]] || fail "own-folder: the caller's runtime folder was removed"

if command -v Xvfb >/dev/null; then
  run virtual 0
  private virtual
  grep -q "virtual display" "$work/virtual.log" || fail "virtual: play.sh did not start the virtual display"
else
  echo "Xvfb is not installed: the virtual display's case is left out"
fi

leftovers=$(find "$work/tmp" -mindepth 1 -maxdepth 1 | wc -l)
[[ $leftovers -eq 0 ]] || fail "$leftovers folders left in TMPDIR"
echo "$([[ $failures -eq 0 ]] && echo passed || echo failed): play.sh runtime folder"
exit $((failures > 0))
