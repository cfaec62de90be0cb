#!/usr/bin/env python3
"""Figures of the built game as a player meets it, on a virtual X display (Mesa's software rasterizer).

  play_bench.py GAME [OUTPUT_FOLDER] [--runs N] [--seconds S] [--only startup|battle|skirmish]

GAME is the release build's executable with its data set beside it (cmake --preset release, then
cmake --build build/release --target Stormvale sample_data; GAME build/release/main/Stormvale).

The game is driven as tests/e2e drives it (its Player: Xvfb, xdotool, the QZ_TRACE_FILE trace), and:
  startup   the game started without options, N times: wall time from the process start to the first trace
            line of each menu state up to the title (0 the logo, the first frame; 1 and 2 the intro
            movies; 56 the title) and, after a click on the title, from the click to the main menu (state 5);
            medians.
  battle    "-map Duel.stv" at 1024 x 768 with the HUD: the four swordsmen box-selected, the camera moved to
            the enemy worker through the minimap and the swordsmen sent at it; until it dies (S seconds at most),
            the game's own frame times (QZ_FRAME_TIMES=1, a line per second of frame-to-frame gaps): the median
            of the seconds' medians and of their 99th percentiles (each second weighted by its frames), the
            highest 99th percentile and the longest frame.
  skirmish  "-map Highlands.stv" at its start camera with the HUD, the computer players playing: the frame times
            as above over S seconds, then the process's peak resident memory (VmHWM); once as a player runs the
            game (no trace) and once traced.
Captures and the games' traces and output go to OUTPUT_FOLDER (default: a temporary folder, printed). The trace
makes the game hash its state after every step, as in the e2e tests: the frames that hold a step pay for it
(on Highlands about half the main thread's time; the frames themselves are the software rasterizer's).
Exit 77 when Xvfb, xdotool or ImageMagick is missing.
"""

import argparse
import os
import re
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
import play_steps  # noqa: E402

FRAME_LINE = re.compile(r"frame times: (\d+) frames in ([\d.]+) s, median ([\d.]+) ms, 99th percentile ([\d.]+) ms, "
                        r"longest ([\d.]+) ms")


def load():
    return "%.1f %.1f %.1f" % os.getloadavg()


def run_steps(player, text):
    for number, line in enumerate(text.strip().splitlines(), 1):
        words = line.split("#", 1)[0].split()
        if words:
            player.step(words, number, {"a": player}, [])


def trace_time(player, field, value, seconds):
    """Seconds (monotonic) at which the trace's last line first shows the field at the value."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if player.last_trace_fields().get(field) == value:
            return time.monotonic()
        if player.proc is not None and player.proc.poll() is not None:
            play_steps.fail("the game ended waiting for %s=%s" % (field, value))
        time.sleep(0.01)
    play_steps.fail("%s=%s not traced in %.0f s" % (field, value, seconds))


def log_size(player):
    try:
        return os.path.getsize(player.log_path())
    except OSError:
        return 0


def frame_lines(player, offset):
    with open(player.log_path(), "rb") as f:
        f.seek(offset)
        text = f.read().decode(errors="replace")
    return [tuple(float(g) for g in m.groups()) for m in FRAME_LINE.finditer(text)]


def summarise_frames(lines):
    """Each second's line stands for its frames: the frame-weighted median of the medians and of the 99th
    percentiles (at some 30 to 80 frames a second, each second's slowest frame), the highest percentile and the
    longest frame."""
    if not lines:
        return None

    def weighted_median(pairs):
        pairs = sorted(pairs)
        half = sum(w for _, w in pairs) / 2.0
        seen = 0.0
        for value, weight in pairs:
            seen += weight
            if seen >= half:
                return value
        return pairs[-1][0]

    frames = sum(line[0] for line in lines)
    seconds = sum(line[1] for line in lines)
    return {
        "windows": len(lines),
        "fps": frames / seconds if seconds > 0 else 0.0,
        "median_ms": weighted_median([(line[2], line[0]) for line in lines]),
        "p99_ms": weighted_median([(line[3], line[0]) for line in lines]),
        "worst_p99_ms": max(line[3] for line in lines),
        "longest_ms": max(line[4] for line in lines),
    }


def new_player(game, out, name, frame_times=False):
    player = play_steps.Player(game, out, name)
    player.start_display()
    if frame_times:
        player.env["QZ_FRAME_TIMES"] = "1"
    return player


def bench_startup(game, out, runs):
    seen = {}  # menu state -> the seconds after the process start it was first traced at, one per run
    menu = []
    for run in range(runs):
        player = new_player(game, out, "startup%d" % run)
        try:
            # started here, not by the driver's "start": its retry after a missing window would restart the clock
            gamedir = os.path.dirname(os.path.abspath(game))
            player.log = open(player.log_path(), "ab")
            start = time.monotonic()
            player.proc = play_steps.subprocess.Popen([os.path.abspath(game)], cwd=gamedir, env=player.env,
                                                      stdout=player.log, stderr=play_steps.subprocess.STDOUT)
            # every menu state on the way to the title (the logo and the intro movies before it)
            end = start + 120
            states = {}
            while "56" not in states:
                state = player.last_trace_fields().get("menu")
                if state is not None and state not in states:
                    states[state] = time.monotonic() - start
                if time.monotonic() > end:
                    play_steps.fail("no title in 120 s (states %s)" % states)
                if player.proc.poll() is not None:
                    play_steps.fail("the game ended before the title")
                time.sleep(0.01)
            for state, at in states.items():
                seen.setdefault(state, []).append(at)
            if not player.find_window(30, False):
                # seen on loaded machines (tests/e2e restarts the game then): this run gives the title alone
                print("play_bench: run %d: no window of the game on its display; no main menu figure" % run)
                continue
            run_steps(player, "sleep 1.5\nclick left 0.5 0.5")
            clicked = time.monotonic() - 0.1  # the press went 0.1 s before the release
            menu.append(trace_time(player, "menu", "5", 60) - clicked)
            run_steps(player, "wait fade=0 30\ncapture menu%d" % run)
        finally:
            player.close()
    order = sorted(seen, key=lambda s: statistics.median(seen[s]))
    print("startup (%d runs, load %s), medians after the process start: %s; title click to main menu %.2f s" %
          (runs, load(), ", ".join("menu %s %.2f s" % (s, statistics.median(seen[s])) for s in order),
           statistics.median(menu) if menu else float("nan")), flush=True)


def bench_battle(game, out, seconds):
    player = new_player(game, out, "battle", frame_times=True)
    try:
        # the duel's four swordsmen box-selected, the camera on the lone enemy worker (minimap), and the
        # swordsmen sent at it: they run into view and fight it there
        run_steps(player, """
            start -map Duel.stv
            wait ingame=1 120
            wait hud=1 30
            sleep 1
            drag left 0.2 0.2 0.8 0.68
            wait selunits=[1-9]* 20
            click left 0.032 0.923
            wait enemy=0.* 20
            click right @enemy
            wait lastcmd=[0-9]* 10
            """)
        offset = log_size(player)
        start = time.monotonic()
        end = start + seconds
        captured = False
        while time.monotonic() < end and player.last_trace_fields().get("enemies") != "0":
            if not captured and time.monotonic() > start + 9.0:
                run_steps(player, "capture battle")
                captured = True
            time.sleep(0.05)
        lasted = time.monotonic() - start
        fields = player.last_trace_fields()
        summary = summarise_frames(frame_lines(player, offset))
    finally:
        player.close()
    if summary is None:
        play_steps.fail("battle: the game reported no frame times")
    print("battle (Duel.stv, 1024x768, HUD, four swordsmen against the enemy worker in view, %.0f s, load %s): "
          "frames median %.1f ms, seconds' 99th percentile median %.1f ms (highest %.1f, longest frame %.1f), "
          "%.1f frames/s; enemies left %s" %
          (lasted, load(), summary["median_ms"], summary["p99_ms"], summary["worst_p99_ms"], summary["longest_ms"],
           summary["fps"], fields.get("enemies")), flush=True)


def bench_skirmish(game, out, seconds, traced):
    name = "skirmish" if traced else "skirmish-untraced"
    player = new_player(game, out, name, frame_times=True)
    if not traced:
        # a player's game: no trace, so no state hash after every step
        player.env.pop("QZ_TRACE_FILE", None)
        player.env.pop("QZ_HASH_FILE", None)
    try:
        if traced:
            run_steps(player, """
                start -map Highlands.stv
                wait ingame=1 120
                wait hud=1 30
                sleep 2
                """)
        else:
            run_steps(player, "start -map Highlands.stv")
            # no trace to wait on: the game is in once it presents frames and the loading is over
            end = time.monotonic() + 120
            while not frame_lines(player, 0):
                if time.monotonic() > end or player.proc.poll() is not None:
                    play_steps.fail("skirmish: no frame times in 120 s")
                time.sleep(0.1)
            time.sleep(8)
        offset = log_size(player)
        time.sleep(seconds)
        run_steps(player, "capture " + name)
        fields = player.last_trace_fields()
        summary = summarise_frames(frame_lines(player, offset))
        peak_kb = 0
        with open("/proc/%d/status" % player.proc.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    peak_kb = int(line.split()[1])
    finally:
        player.close()
    if summary is None:
        play_steps.fail("skirmish: the game reported no frame times")
    print("%s (Highlands.stv, 1024x768, HUD, start camera, %d s, load %s): frames median %.1f ms, seconds' "
          "99th percentile median %.1f ms (highest %.1f, longest frame %.1f), %.1f frames/s; step %s, enemies %s; "
          "peak resident memory %.0f MB" %
          (name, summary["windows"], load(), summary["median_ms"], summary["p99_ms"], summary["worst_p99_ms"],
           summary["longest_ms"], summary["fps"], fields.get("step", "-"), fields.get("enemies", "-"),
           peak_kb / 1024.0), flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("out", nargs="?")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--only", choices=("startup", "battle", "skirmish"))
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "import", "convert"):
        if play_steps.shutil.which(tool) is None:
            print("play_bench: %s is missing: skipped" % tool)
            return play_steps.SKIP
    out = args.out or tempfile.mkdtemp(prefix="qz_play_bench_")
    os.makedirs(out, exist_ok=True)
    print("play_bench: output in %s" % out, flush=True)
    folder = play_steps.GameFolder(args.game)
    try:
        if args.only in (None, "startup"):
            bench_startup(args.game, out, args.runs)
        if args.only in (None, "battle"):
            bench_battle(args.game, out, args.seconds)
        if args.only in (None, "skirmish"):
            bench_skirmish(args.game, out, args.seconds, traced=False)
            bench_skirmish(args.game, out, args.seconds, traced=True)
    finally:
        folder.restore_profiles()
        folder.restore_video_state()
        folder.remove_new_saves()
    return 0


if __name__ == "__main__":
    sys.exit(main())
