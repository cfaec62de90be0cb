#!/usr/bin/env bash
# Installs what is missing, builds the optimised game and its sample data set, and starts the game from
# the build tree. Arguments are passed to the game; without any it starts as the game does, into the front end
# (the logo, the intro movies, the title and the main menu); "map Highlands.stv" starts the skirmish at once.
# Without a display the game runs on a virtual display (Xvfb): after QZ_PLAY_SECONDS seconds (default 12)
# the screen is captured, the game is closed and the picture's path is printed.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD

./cmake/install-deps.sh
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR=true
cmake --preset release >/dev/null
cmake --build --preset release
cmake --build --preset release --target sample_data

build=$root/build/release
game=$build/main/Stormvale
if [[ ! -x "$game" ]]; then
  echo "play.sh: the game's executable $game was not built (is main/ in this tree?)" >&2
  exit 1
fi

# The game's base directory is the executable's folder: the data set must be found there.
gamedir=$(dirname "$game")
datadir=$(sed -n 's/^QZ_SAMPLE_DATA_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
if [[ -n "$datadir" && "$datadir" != "$gamedir" ]]; then
  for item in Archives Database AIProfiles Levels; do
    ln -sfn "$datadir/$item" "$gamedir/$item"
  done
  # the mission-script libraries, when the build made them
  [[ -e "$datadir/Scripts" ]] && ln -sfn "$datadir/Scripts" "$gamedir/Scripts"
  [[ -e "$gamedir/Korvo.ini" ]] || cp "$datadir/Korvo.ini" "$gamedir/Korvo.ini"
fi
for item in Archives Database Korvo.ini; do
  if [[ ! -e "$gamedir/$item" ]]; then
    echo "play.sh: the sample data set is incomplete: $gamedir/$item is missing" >&2
    exit 1
  fi
done

# Without arguments (or with "menus" alone) the game starts without options, into the front end.
if [[ $# -eq 1 && "$1" == "menus" ]]; then
  set --
fi
# The game's options start with '-', '+' or '/': a bare first word names one ("map Sample.stv"), and then so
# does every bare word in the places of an option and its value ("map Sample.stv script SampleMission").
if [[ $# -gt 0 && "$1" =~ ^[A-Za-z]+$ ]]; then
  args=()
  i=0
  for arg in "$@"; do
    if (( i % 2 == 0 )) && [[ "$arg" =~ ^[A-Za-z]+$ ]]; then
      arg="-$arg"
    fi
    args+=("$arg")
    i=$(( i + 1 ))
  done
  set -- "${args[@]}"
fi

cd "$gamedir"
# Libraries the game loads want a private runtime folder, as a desktop session gives: without one they report
# "XDG_RUNTIME_DIR is invalid or not set". A folder of our own (mode 0700) stands in, removed at exit.
runtime=""
xvfb=""
gamepid=""
cleanup() {
  [[ -n "$gamepid" ]] && kill -KILL "$gamepid" 2>/dev/null || true
  if [[ -n "$xvfb" ]]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  [[ -n "$runtime" ]] && rm -rf "$runtime"
  return 0
}
trap cleanup EXIT
trap 'exit 130' INT TERM
if [[ -z "${XDG_RUNTIME_DIR:-}" || ! -d "${XDG_RUNTIME_DIR:-}" ]]; then
  runtime=$(mktemp -d "${TMPDIR:-/tmp}/stormvale-runtime.XXXXXX")
  chmod 0700 "$runtime"
  export XDG_RUNTIME_DIR="$runtime"
fi

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  status=0
  "$game" "$@" || status=$?
  exit "$status"
fi

# No display: a virtual one on the first free display number from 99.
number=99
while [[ -e /tmp/.X$number-lock || -e /tmp/.X11-unix/X$number ]]; do
  number=$((number + 1))
done
# Without a window manager a full-screen window keeps its size: the virtual screen takes the game's
# display mode, so the whole frame lands in the window.
width=$(sed -n 's/^Width=\([0-9]*\).*/\1/p' Korvo.ini | head -n 1)
height=$(sed -n 's/^Height=\([0-9]*\).*/\1/p' Korvo.ini | head -n 1)
echo "play.sh: no display found; running the game on a virtual display (Xvfb :$number, ${width:-1024}x${height:-768})"
Xvfb ":$number" -screen 0 "${width:-1024}x${height:-768}x24" -nolisten tcp >"$build/play-xvfb.log" 2>&1 &
xvfb=$!
# a loaded machine can take seconds to bring the server up
for _ in $(seq 300); do
  [[ -e /tmp/.X11-unix/X$number ]] && break
  kill -0 "$xvfb" 2>/dev/null || { echo "play.sh: Xvfb did not start (see $build/play-xvfb.log)" >&2; exit 1; }
  sleep 0.1
done
[[ -e /tmp/.X11-unix/X$number ]] || { echo "play.sh: Xvfb :$number took no connections within 30 s" >&2; exit 1; }
export DISPLAY=":$number"

"$game" "$@" &
gamepid=$!
seconds=${QZ_PLAY_SECONDS:-12}
for _ in $(seq $((seconds * 10))); do
  kill -0 "$gamepid" 2>/dev/null || break
  sleep 0.1
done
if ! kill -0 "$gamepid" 2>/dev/null; then
  status=0
  wait "$gamepid" || status=$?
  gamepid=""
  echo "play.sh: the game ended by itself within ${seconds}s with exit code $status" >&2
  exit "$status"
fi

windows=$(xwininfo -display "$DISPLAY" -root -tree 2>/dev/null | grep -c '"Stormvale"' || true)
echo "play.sh: windows of the game on the virtual display: $windows"
picture=$build/play-screen.png
if import -display "$DISPLAY" -window root "$picture"; then
  echo "play.sh: screen captured after ${seconds}s: $picture"
else
  echo "play.sh: the screen could not be captured" >&2
fi

# Closing: SIGTERM reaches the game as a quit request; it has 10 seconds to shut down.
kill -TERM "$gamepid"
for _ in $(seq 100); do
  kill -0 "$gamepid" 2>/dev/null || break
  sleep 0.1
done
status=0
if kill -0 "$gamepid" 2>/dev/null; then
  echo "play.sh: the game did not close within 10s; killing it" >&2
  kill -KILL "$gamepid" 2>/dev/null || true
fi
wait "$gamepid" || status=$?
gamepid=""
echo "play.sh: the game closed with exit code $status"
exit "$status"
