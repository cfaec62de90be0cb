#!/usr/bin/env python3
"""Plays a steps file against the built game on a virtual X display.

The game runs on its own Xvfb (no window manager) with private XDG_RUNTIME_DIR and XDG_CONFIG_HOME folders and
QZ_TRACE_FILE set; input goes through the X server (xdotool), captures through ImageMagick's import, each once the
game has drawn a frame after the last input (its frame count, QZ_FRAMES_FILE). Positions are fractions of the game
window. Exit 77 (skipped) when Xvfb, xdotool or import is missing.

Steps, one a line ('#' starts a comment):
  start ARGS...               start the game with the arguments
  wait FIELD=VALUE [SECONDS]  until the trace's last line has the field at the value (a '*' in it matches any text)
  move X Y                    pointer to the point
  move @FIELD                 the same at the place the trace holds in the field
  click BUTTON X Y            left, middle or right press and release at the point
  click BUTTON @FIELD         the same at the place the trace holds in the field ("x,y" fractions)
  drag BUTTON X1 Y1 X2 Y2     press at the first point, release at the second
  press BUTTON X Y            the button pressed at the point and held (a drag that a capture may see)
  release BUTTON X Y          the held button let go at the point (the pointer moved there first)
  grows FIELD [SECONDS]       until the trace's number in the field is above its value at this step
  shrinks FIELD [SECONDS]     until it is below its value at this step
  holds FIELD SECONDS         the field keeps its value at this step for the seconds (a held game clock)
  passes FIELD AMOUNT [SECONDS]
                              until the trace's number in the field is AMOUNT or more above its value at this step
                              ("passes ms 1000": a second of game time, however fast the game runs)
  changes FIELD [SECONDS]     until the field's text differs from its text at this step
  same FIELD [SECONDS]        until the field's text is again its text at the last "remember"
  remember FIELD              keeps the field's text at this step for "same"
  key NAME                    a key by its X name (Escape, Return, a, ...); NAME may be a chord (ctrl+1)
  keydown NAME / keyup NAME   a key pressed and held / let go
  type TEXT                   the text typed
  sleep SECONDS               waits (a fade to end)
  differs NAME @FIELD DX DY MIN
                              the last capture's pixel at the traced place moved by DX, DY (fractions) differs from
                              capture NAME's there by MIN or more in some channel (something drawn there since)
  capture NAME                the window into NAME.png of the output folder
  pixel X Y RRGGBB TOL        the last capture's pixel within TOL of the colour in every channel
  patch PLACE RRGGBB TOL      the mean colour of the last capture's 9 x 9 pixels round the place within TOL of the
                              colour in every channel; PLACE is "X Y", "@FIELD" (the place the trace holds) or
                              "=FIELD" (the place a "remember" kept, in this game or, failing that, another)
  like NAME PLACE TOL         the same mean within TOL of the same patch of the capture NAME (any game's)
  varied X1 Y1 X2 Y2 [LEAST]  the last capture's rectangle is no flat colour: at least LEAST (48) of its pixels
                              differ from its commonest colour by 32 or more in a channel (a label or a picture)
  unlike NAME X1 Y1 X2 Y2 MIN  the last capture's rectangle is another picture than capture NAME's there: its pixels
                              differ by MIN or more (0 to 255) on the mean of every channel (another map's preview)
  pointer RRGGBB TOL COUNT     the last capture holds at least COUNT pixels within TOL of the colour (every channel)
                              in the 64 x 64 pixels round the place of the last move or click: the pointer's picture
  colour X1 Y1 X2 Y2 RRGGBB TOL LEAST
                              the last capture's rectangle holds at least LEAST pixels within TOL of the colour in
                              every channel (a text of its own colour)
  spread X Y W H MIN          the last capture's rectangle (corner and size, fractions) is no flat square: the
                              standard deviation of its texels' grey levels (0 to 255) is at least MIN
  player NAME                 the steps after it drive the game NAME, on a display of its own (the first is "a")
  ports                       holds the machine-wide lock of the game's network ports until the end
  hashes NAME STEPS [SECONDS] until both games' current runs (of their step hash lines) have reached step STEPS
                              ("all": the last step of the other's run at this step; "held": the other's last
                              step before its game-over state held the world, as traced at its "keep"; "+K": K
                              steps from the first of this game's current run, which the other's run must hold too, as a loaded game
                              and the game it was saved from); the lines agree on every step up to it
  runner NAME STEPS play|load PATH [OPTION VALUE...]
                              the headless runner (QZ_E2E_RUNNER, given the options) plays the replay or continues
                              the saved game, a path under game NAME's folder, on that folder's data with none of its
                              own units, commands or powers, up to STEPS ("all", "held", "+K" or a number, as for
                              "hashes"); its step hash lines agree with NAME's on every step it plays (kept as
                              runner[-NAME].txt)
  exists PATH [SECONDS]       a file the game wrote, by its path (a '*' in it matches any text) under its folder,
                              there within the seconds (0 by default)
  fresh PATH                  as exists, and the file was written since this game's last start
  gone PATH                   no file of the path (a '*' in it matches any text) under the game's folder
  keep                        the game's current run of step hash lines, as it stands, is the one that hashes
                              compares from now on (a game that goes back to the menus starts the menu scene's run)
  quit [SECONDS] [CODE]       until the game has ended with exit code 0 (or CODE); a fatal error's message box
                              is answered with Return
  close                       asks the game to end as an interrupt does (SIGTERM, which SDL turns into a quit)
  closewindow                 closes the game's window as a window manager's close button does: the X client
                              message WM_PROTOCOLS with WM_DELETE_WINDOW to the window
  destroywindow               another program destroys the game's window (xdotool windowclose: XDestroyWindow)
  slow PERCENT                keeps the game stopped (SIGSTOP, SIGCONT) for PERCENT of every 50 ms until the end or
                              "slow 0": its frame rate falls far below the other games' (a slow machine)
  said TEXT                   the game's output holds the text
  frametimes                  before start: the game writes a line of its frame times each second (QZ_FRAME_TIMES)
  frames MAX [SECONDS]        the game's frame-time lines of the next SECONDS (3) show it drew, and at most MAX frames
                              in any second: vertical sync holds it to the display's refresh (60 Hz on Xvfb) where
                              the software driver does not wait for it
  write PATH TEXT             a file of the text in the game's folder (bad input a person might meet), removed at
                              the end
  folder PATH                 a folder at the path in the game's folder (where a file the game writes would go: the
                              write fails even for root), removed at the end
  datagram PORT TEXT          the text as one UDP datagram to 127.0.0.1 at the port (a stranger's garbage)
  quick                       before start: the game plays from a folder of its own beside the test's, whose data
                              are the game's except the game constants of QZ_E2E_QUICK_CONSTANTS (a local game's
                              steps at the fastest game speed): its skirmish runs two and a half times as fast;
                              the play tests' own mission scripts of QZ_E2E_SCRIPTS join the game's scripts
  sound                       before start: the game's sound goes to a file (SDL's disk audio driver, 16-bit
                              samples)
  loud [SECONDS]              until the sound written after this step holds a sample louder than 1/64 of full scale

Each game's trace is kept as trace.txt (trace-NAME.txt past the first), its step hash lines as hashes[-NAME].txt,
its standard output and error as game[-NAME].txt. The games play from the test's own copy of the game's folder
(what they write there goes with it): the game's folder is left as found.
"""

import collections
import ctypes
import ctypes.util
import fcntl
import fnmatch
import glob
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77


def load_scale():
    # On a loaded machine the games draw fewer frames a second and every step takes longer: the steps' time limits
    # (not their durations: sleep, holds) grow with the load per processor this test may use, up to four times.
    # QZ_E2E_WAIT_SCALE sets the factor.
    if os.environ.get("QZ_E2E_WAIT_SCALE"):
        return max(1.0, float(os.environ["QZ_E2E_WAIT_SCALE"]))
    try:
        return max(1.0, min(4.0, os.getloadavg()[0] / len(os.sched_getaffinity(0))))
    except OSError:
        return 1.0


WAIT_SCALE = load_scale()


def time_limit(args, index, default):
    # the step's time limit in seconds: its argument at the index, or the default, scaled by the load
    return (float(args[index]) if len(args) > index else default) * WAIT_SCALE


def fail(message):
    print("play_steps: " + message, file=sys.stderr)
    sys.exit(1)


class ClientMessage(ctypes.Structure):
    # XClientMessageEvent, format 32, padded to the size of an XEvent
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 16)]


def send_delete_window(display_name, window):
    # what a window manager sends for its close button (no window manager runs on the test's display): the
    # window's own client gets WM_PROTOCOLS / WM_DELETE_WINDOW and decides how to end
    try:
        xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    except OSError as e:
        return "no X library to send the close: %s" % e
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(display_name.encode())
    if not display:
        return "cannot open display %s" % display_name
    try:
        event = ClientMessage()
        event.type = 33  # ClientMessage
        event.display = display
        event.window = window
        event.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.format = 32
        event.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.data[1] = 0  # CurrentTime
        if not xlib.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
            return "the close could not be sent to window %d" % window
        xlib.XFlush(display)
    finally:
        xlib.XCloseDisplay(display)
    return None


def own_game_folder(game, work):
    # The test's own copy of the game's folder: the executable linked (the game's base directory is its folder),
    # the rest copied as found (links followed), the build's own files left out. What the games of the test write
    # (profiles, display state, saved games, replays) stays there, so tests run side by side and a run can be
    # repeated.
    source = os.path.dirname(os.path.abspath(game))
    folder = os.path.join(work, "game")
    os.makedirs(folder)
    executable = os.path.basename(game)
    for name in os.listdir(source):
        path, target = os.path.join(source, name), os.path.join(folder, name)
        if name == executable:
            try:
                os.link(path, target)
            except OSError:
                shutil.copy2(path, target)
        elif name == "CMakeFiles" or name.endswith((".a", ".cmake")):
            continue
        elif os.path.isdir(path):
            shutil.copytree(path, target)
        elif os.path.isfile(path):
            shutil.copy2(path, target)
    return os.path.join(folder, executable)


class Player:
    def __init__(self, game, out, name):
        self.game = game
        self.out = out
        self.name = name
        self.suffix = "" if name == "a" else "-" + name
        self.work = tempfile.mkdtemp(prefix="qz_e2e_")
        self.trace = os.path.join(self.work, "trace.txt")
        self.hashes = os.path.join(self.work, "hashes.txt")
        # the game's count of frames (QZ_FRAMES_FILE): a capture waits for two frames after the last input, so a slow
        # machine's capture shows what the input did, not the frame before it
        self.frames = os.path.join(self.work, "frames.txt")
        self.input_frame = None
        self.xvfb = None
        self.proc = None
        self.window = None
        self.geometry = (0, 0, 1, 1)
        self.last_capture = None
        self.remembered = {}
        self.env = dict(os.environ)
        # The software rasterizer starts a thread per core; beside other tests that costs up to three times the
        # processor time for the same game time. Two threads (one on a machine of four cores or fewer, where the
        # other tests need the rest), unless the caller sets it.
        self.env.setdefault("LP_NUM_THREADS", "1" if len(os.sched_getaffinity(0)) <= 4 else "2")
        self.kept = None
        self.kept_held = None  # the trace's "held" (the first step of the game-over state's held world) at "keep"
        self.hash_parts = {}
        self.sound = None
        self.log = None
        self.slowing = None
        self.started = 0.0

    def slow(self, percent):
        if self.slowing is not None:
            self.slowing[1].set()
            self.slowing[0].join()
            self.slowing = None
        if percent <= 0 or self.proc is None:
            return
        done = threading.Event()
        proc = self.proc
        held, free = 0.05 * percent / 100.0, 0.05 * (100 - percent) / 100.0

        def bursts():
            # short stops: the game's sockets and the X server go on meanwhile
            while not done.is_set() and proc.poll() is None:
                try:
                    os.kill(proc.pid, signal.SIGSTOP)
                    time.sleep(held)
                finally:
                    if proc.poll() is None:
                        os.kill(proc.pid, signal.SIGCONT)
                time.sleep(free)

        thread = threading.Thread(target=bursts, daemon=True)
        thread.start()
        self.slowing = (thread, done)

    def quick_game(self):
        # the test's game folder seen through links (what the game writes there lands in that folder), but for the
        # executable, linked so that the game's base directory is this folder, and the one database table the quick
        # constants replace
        constants = os.environ.get("QZ_E2E_QUICK_CONSTANTS", "")
        if not os.path.isfile(constants):
            fail("quick: QZ_E2E_QUICK_CONSTANTS names no game constants table (%s)" % constants)
        source = os.path.dirname(os.path.abspath(self.game))
        folder = os.path.join(self.work, "quick")
        os.makedirs(os.path.join(folder, "Database"))
        game = os.path.join(folder, os.path.basename(self.game))
        try:
            os.link(os.path.abspath(self.game), game)
        except OSError:
            shutil.copy2(os.path.abspath(self.game), game)
        # the folders the game writes into are shared with the other games of the test (a save another loads)
        for name in ("Saves", "PlayerProfiles"):
            os.makedirs(os.path.join(source, name), exist_ok=True)
        # the play tests' own mission scripts (QZ_E2E_SCRIPTS) beside the game's
        scripts = os.environ.get("QZ_E2E_SCRIPTS", "")
        own_scripts = os.path.isdir(scripts) and os.path.isdir(os.path.join(source, "Scripts"))
        for name in os.listdir(source):
            if name not in ("Database", os.path.basename(self.game)) and not (own_scripts and name == "Scripts"):
                os.symlink(os.path.join(source, name), os.path.join(folder, name))
        if own_scripts:
            os.makedirs(os.path.join(folder, "Scripts"))
            for base in (os.path.join(source, "Scripts"), scripts):
                for name in os.listdir(base):
                    target = os.path.join(folder, "Scripts", name)
                    if not os.path.exists(target):
                        os.symlink(os.path.join(os.path.abspath(base), name), target)
        for name in os.listdir(os.path.join(source, "Database")):
            target = os.path.join(folder, "Database", name)
            if name == os.path.basename(constants):
                shutil.copy(constants, target)
            else:
                os.symlink(os.path.join(source, "Database", name), target)
        return game

    def found_no_display(self):
        if self.proc.poll() is None:
            return False
        self.log.flush()
        with open(self.log_path(), "rb") as f:
            return b"no display could be opened" in f.read()

    def log_path(self):
        return os.path.join(self.work, "game.txt")

    def start_display(self):
        for number in range(120, 200):
            if os.path.exists("/tmp/.X11-unix/X%d" % number) or os.path.exists("/tmp/.X%d-lock" % number):
                continue
            self.xvfb = subprocess.Popen(["Xvfb", ":%d" % number, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # a loaded machine can take seconds to bring the server up; a game started before its socket is
            # there finds no display
            socket = "/tmp/.X11-unix/X%d" % number
            for _ in range(600):
                if os.path.exists(socket):
                    break
                if self.xvfb.poll() is not None:
                    break
                time.sleep(0.05)
            if self.xvfb.poll() is None and os.path.exists(socket) and self.owns_display(number):
                self.env["DISPLAY"] = ":%d" % number
                break
            # another server took the number between the check and the start: the next one
            if self.xvfb.poll() is None:
                self.xvfb.terminate()
            self.xvfb.wait()
            self.xvfb = None
        else:
            fail("no free display number")
        runtime = os.path.join(self.work, "runtime")
        config = os.path.join(self.work, "config")
        os.makedirs(runtime, mode=0o700)
        os.makedirs(config)
        self.env["XDG_RUNTIME_DIR"] = runtime
        self.env["XDG_CONFIG_HOME"] = config
        self.env["QZ_TRACE_FILE"] = self.trace
        self.env["QZ_HASH_FILE"] = self.hashes
        self.env["QZ_FRAMES_FILE"] = self.frames
        self.env.pop("WAYLAND_DISPLAY", None)

    def frame_count(self):
        try:
            with open(self.frames) as f:
                return int(f.read().strip() or -1)
        except (OSError, ValueError):
            return -1

    def wait_for_frames_after_input(self):
        # the frame whose update saw the input is on screen once the count has passed it
        if self.input_frame is None or self.input_frame < 0:
            return
        end = time.monotonic() + 30 * WAIT_SCALE
        while self.frame_count() < self.input_frame + 2 and time.monotonic() < end:
            if self.proc is not None and self.proc.poll() is not None:
                return
            time.sleep(0.02)

    def owns_display(self, number):
        # the lock file names the server that holds the display
        try:
            with open("/tmp/.X%d-lock" % number) as f:
                return int(f.read().strip()) == self.xvfb.pid
        except (OSError, ValueError):
            return False

    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, capture_output=True, text=True)

    def find_window(self, seconds=120, required=True):
        # the sanitizer build on a loaded machine can take well over 20 s to open its window
        deadline = time.monotonic() + seconds * (WAIT_SCALE if required else 1.0)
        seen = "none searched"
        while time.monotonic() < deadline:
            found = self.xdotool("search", "--pid", self.proc.pid).stdout.split()
            if not found:
                # the display is the game's alone: its window by its title when the pid property is missing
                found = self.xdotool("search", "--onlyvisible", "--name", "Stormvale").stdout.split()
            best = None
            seen = "%d windows" % len(found)
            for line in found:
                geo = self.xdotool("getwindowgeometry", "--shell", line).stdout
                values = dict(item.split("=", 1) for item in geo.split() if "=" in item)
                if "WIDTH" not in values:
                    continue
                w, h = int(values["WIDTH"]), int(values["HEIGHT"])
                seen += ", %dx%d" % (w, h)
                if best is None or w * h > best[3] * best[4]:
                    best = (line, int(values["X"]), int(values["Y"]), w, h)
            if best is not None and best[3] > 1:
                self.window = best[0]
                self.geometry = best[1:]
                self.xdotool("windowfocus", self.window)
                return True
            if self.proc.poll() is not None:
                return True  # the next step says whether that was expected
            if self.xdotool("search", "--name", "Fatal").stdout.split():
                return True  # a fatal error's message box instead of the game's window: the next step answers it
            time.sleep(0.1)
        if not required:
            return False
        fail("game %s: its window did not appear (%s; last trace: %s)" % (self.name, seen, self.last_trace_line() or "none"))

    def window_geometry(self):
        geo = self.xdotool("getwindowgeometry", "--shell", self.window).stdout
        values = dict(item.split("=", 1) for item in geo.split() if "=" in item)
        if "WIDTH" not in values:
            return None
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def refresh_geometry(self):
        # the window may change size (a display mode applied in a window): fractions follow its size
        if self.window is not None:
            geometry = self.window_geometry()
            if geometry is not None:
                self.geometry = geometry

    def point(self, fx, fy=None):
        self.refresh_geometry()
        if fy is None:  # "@field": the traced place "x,y" (window fractions)
            value = self.last_trace_fields().get(fx[1:], "")
            try:
                fx, fy = (float(v) for v in value.split(","))
            except ValueError:
                fail("no traced place %s (last: %s)" % (fx, value))
        x, y, w, h = self.geometry
        return int(x + float(fx) * w), int(y + float(fy) * h)

    def place(self, word, players, number):
        # "@field": the traced place now; "=field": the place "remember" kept here, else in another game
        if word.startswith("@"):
            value = self.last_trace_fields().get(word[1:], "")
        else:
            value = self.remembered.get(word[1:])
            for other in players.values():
                value = value if value is not None else other.remembered.get(word[1:])
        try:
            fx, fy = (float(v) for v in (value or "").split(","))
        except ValueError:
            fail("line %d: no place %s (%s)" % (number, word, value))
        if not (0.0 <= fx <= 1.0 and 0.0 <= fy <= 1.0):
            fail("line %d: the place %s (%s) is outside the window" % (number, word, value))
        return fx, fy

    def patch_colour(self, path, fx, fy):
        # the mean of the 9 x 9 pixels round the window fraction (the capture is the window)
        if not os.path.exists(path):
            fail("no capture %s" % path)
        _, _, w, h = self.geometry
        px, py = max(0, int(fx * w) - 4), max(0, int(fy * h) - 4)
        text = subprocess.run(["convert", path, "-crop", "9x9+%d+%d" % (px, py), "+repage", "-resize", "1x1!", "-format",
                               "%[fx:int(255*r+0.5)],%[fx:int(255*g+0.5)],%[fx:int(255*b+0.5)]", "info:"],
                              capture_output=True, text=True).stdout
        try:
            return [int(v) for v in text.strip().split(",")]
        except ValueError:
            fail("the colour of %s could not be read (%s)" % (path, text))

    def last_trace_line(self):
        # the end of the file only: the waits ask many times a second, and a long game's trace grows to megabytes
        try:
            with open(self.trace, "rb") as f:
                start = max(0, f.seek(0, os.SEEK_END) - 65536)
                while True:
                    f.seek(start)
                    lines = f.read().decode("utf-8", errors="replace").splitlines()
                    # from the middle of the file the first line is cut: a whole one must follow it
                    if start == 0 or len(lines) > 1:
                        break
                    start = 0
        except OSError:
            return None
        return lines[-1] if lines else None

    def last_trace_fields(self):
        line = self.last_trace_line()
        if line is None:
            return {}
        return dict(item.split("=", 1) for item in line.split() if "=" in item)

    def last_step_of(self, spec, number):
        # "all": the last step of this game's current run now; "held": the last step its world moved in before
        # its game-over state held it (as kept); else the number
        if spec == "all":
            return max(self.hash_lines(), default=0)
        if spec == "held":
            if self.kept_held is None or not self.kept_held.isdigit():
                fail("line %d: game %s kept no held world" % (number, self.name))
            return int(self.kept_held) - 1
        return int(spec)

    def compared_steps(self, other, spec, number):
        # "+K": K steps from the first of this game's current run (a loaded game's first step after its save), as
        # (first, last); else (None, the other's last_step_of)
        if spec.startswith("+"):
            mine = self.hash_lines()
            if not mine:
                fail("line %d: game %s has played no step" % (number, self.name))
            first = min(mine)
            return first, first + int(spec[1:]) - 1
        return None, other.last_step_of(spec, number)

    def hash_lines(self):
        if self.kept is not None:
            return self.kept
        try:
            with open(self.hashes, encoding="utf-8", errors="replace") as f:
                lines = f.read().splitlines()
        except OSError:
            return {}
        found = {}
        self.hash_parts = {}
        for line in lines:
            if line == "run":  # a new game (or a loaded one): its steps alone
                found = {}
                self.hash_parts = {}
                continue
            parts = line.split()
            if len(parts) >= 2 and parts[0].isdigit():
                found.setdefault(int(parts[0]), []).append(parts[1])
                self.hash_parts.setdefault(int(parts[0]), []).append(parts[2:])
        return found

    INPUT_KINDS = ("move", "click", "drag", "press", "release", "key", "keydown", "keyup", "type")

    def step(self, words, number, players, written):
        self.do_step(words, number, players, written)
        if words[0] in self.INPUT_KINDS:
            # read once the input is with the X server: the game takes it at its next frame's latest
            self.input_frame = self.frame_count()

    def do_step(self, words, number, players, written):
        kind, args = words[0], words[1:]
        if kind == "start":
            self.started = time.time() - 1  # file times are whole seconds on some file systems
            gamedir = os.path.dirname(os.path.abspath(self.game))
            self.log = open(os.path.join(self.work, "game.txt"), "ab")
            self.proc = subprocess.Popen([os.path.abspath(self.game)] + args, cwd=gamedir, env=self.env,
                                         stdout=self.log, stderr=subprocess.STDOUT)
            if not self.find_window(60 * WAIT_SCALE, False) or self.found_no_display():
                # a game that found no display (its server not yet taking connections on a loaded machine) ends
                # saying so; it is started once more, and the output says so
                print("play_steps: game %s: no window (or no display), started again" % self.name, flush=True)
                self.proc.kill()
                self.proc.wait()
                # the killed game's trace and hash lines go, or the next waits would match its last lines
                for path in (self.trace, self.hashes):
                    if os.path.exists(path):
                        open(path, "w").close()
                self.proc = subprocess.Popen([os.path.abspath(self.game)] + args, cwd=gamedir, env=self.env,
                                             stdout=self.log, stderr=subprocess.STDOUT)
                self.find_window()
        elif kind == "wait":
            field, value = args[0].split("=", 1)
            seconds = time_limit(args, 1, 30.0)
            end = time.time() + seconds
            while True:
                got = self.last_trace_fields().get(field)
                if got is not None and fnmatch.fnmatchcase(got, value):
                    return
                if self.proc is not None and self.proc.poll() is not None:
                    fail("line %d: the game ended (exit %d) waiting for %s" % (number, self.proc.returncode, args[0]))
                if time.time() > end:
                    fail("line %d: %s not traced in %.0f s (last: %s)" % (number, args[0], seconds, got))
                time.sleep(0.05)
        elif kind in ("grows", "shrinks"):
            field = args[0]
            seconds = time_limit(args, 1, 30.0)
            start = int(self.last_trace_fields().get(field, "0"))
            end = time.time() + seconds
            sign = 1 if kind == "grows" else -1
            while sign * (int(self.last_trace_fields().get(field, "0")) - start) <= 0:
                if self.proc is not None and self.proc.poll() is not None:
                    fail("line %d: the game ended waiting for %s to change" % (number, field))
                if time.time() > end:
                    fail("line %d: %s did not %s from %d in %.0f s" % (number, field, kind[:-1], start, seconds))
                time.sleep(0.05)
        elif kind == "passes":
            field, amount = args[0], int(args[1])
            seconds = time_limit(args, 2, 30.0)
            start = int(self.last_trace_fields().get(field, "0"))
            end = time.time() + seconds
            while int(self.last_trace_fields().get(field, "0")) - start < amount:
                if self.proc is not None and self.proc.poll() is not None:
                    fail("line %d: the game ended waiting for %s to pass %d" % (number, field, start + amount))
                if time.time() > end:
                    fail("line %d: %s did not pass %d in %.0f s (at %s)" %
                         (number, field, start + amount, seconds, self.last_trace_fields().get(field)))
                time.sleep(0.05)
        elif kind == "holds":
            field = args[0]
            held = self.last_trace_fields().get(field)
            end = time.time() + float(args[1])
            while time.time() < end:
                got = self.last_trace_fields().get(field)
                if got != held:
                    fail("line %d: %s went from %s to %s" % (number, field, held, got))
                if self.proc is not None and self.proc.poll() is not None:
                    fail("line %d: the game ended while %s was held" % (number, field))
                time.sleep(0.05)
        elif kind == "changes":
            field = args[0]
            seconds = time_limit(args, 1, 30.0)
            start = self.last_trace_fields().get(field)
            end = time.time() + seconds
            while self.last_trace_fields().get(field) == start:
                if self.proc is not None and self.proc.poll() is not None:
                    fail("line %d: the game ended waiting for %s to change" % (number, field))
                if time.time() > end:
                    fail("line %d: %s stayed %s for %.0f s" % (number, field, start, seconds))
                time.sleep(0.05)
        elif kind == "remember":
            self.remembered[args[0]] = self.last_trace_fields().get(args[0])
        elif kind == "same":
            field = args[0]
            seconds = time_limit(args, 1, 30.0)
            want = self.remembered.get(field)
            end = time.time() + seconds
            while self.last_trace_fields().get(field) != want:
                if self.proc is not None and self.proc.poll() is not None:
                    fail("line %d: the game ended waiting for %s to be %s again" % (number, field, want))
                if time.time() > end:
                    fail("line %d: %s is %s, not %s, after %.0f s" %
                         (number, field, self.last_trace_fields().get(field), want, seconds))
                time.sleep(0.05)
        elif kind == "move":
            x, y = self.point(args[0]) if args[0].startswith("@") else self.point(args[0], args[1])
            self.xdotool("mousemove", x, y)
            self.last_pointer = (x, y)
        elif kind in ("click", "drag"):
            button = {"left": 1, "middle": 2, "right": 3}[args[0]]
            if args[1].startswith("@"):
                x, y = self.point(args[1])
            else:
                x, y = self.point(args[1], args[2])
            self.xdotool("mousemove", x, y)
            self.last_pointer = (x, y)
            time.sleep(0.1)
            self.xdotool("mousedown", button)
            time.sleep(0.1)
            if kind == "drag":
                x, y = self.point(args[3], args[4])
                self.xdotool("mousemove", x, y)
                time.sleep(0.1)
            self.xdotool("mouseup", button)
            time.sleep(0.1)
        elif kind in ("press", "release"):
            button = {"left": 1, "middle": 2, "right": 3}[args[0]]
            x, y = self.point(args[1], args[2])
            self.xdotool("mousemove", x, y)
            time.sleep(0.1)
            self.xdotool("mousedown" if kind == "press" else "mouseup", button)
            time.sleep(0.1)
        elif kind == "sleep":
            time.sleep(float(args[0]))
        elif kind == "key":
            self.xdotool("key", args[0])
        elif kind in ("keydown", "keyup"):
            self.xdotool(kind, args[0])
        elif kind == "type":
            self.xdotool("type", " ".join(args))
        elif kind == "capture":
            path = os.path.join(self.out, args[0] + ".png")
            if self.proc is not None and self.proc.poll() is not None:
                fail("line %d: the game ended (exit %d) before its capture" % (number, self.proc.returncode))
            self.wait_for_frames_after_input()
            try:
                result = subprocess.run(["import", "-window", self.window, path], env=self.env, capture_output=True,
                                        timeout=60)
            except subprocess.TimeoutExpired:
                fail("line %d: the capture did not end in 60 s" % number)
            if result.returncode != 0:
                fail("line %d: capture failed: %s" % (number, result.stderr.decode(errors="replace")))
            self.last_capture = path
        elif kind == "differs":
            if self.last_capture is None:
                fail("line %d: no capture to read" % number)
            before = os.path.join(self.out, args[0] + ".png")
            if not os.path.exists(before):
                fail("line %d: no capture %s" % (number, args[0]))
            value = self.last_trace_fields().get(args[1][1:], "")
            try:
                fx, fy = (float(v) for v in value.split(","))
            except ValueError:
                fail("line %d: no traced place %s (last: %s)" % (number, args[1], value))
            self.refresh_geometry()
            _, _, w, h = self.geometry
            px, py = int((fx + float(args[2])) * w), int((fy + float(args[3])) * h)

            def read_pixel(path):
                text = subprocess.run(["convert", path, "-format", "%%[fx:int(255*p{%d,%d}.r)],"
                                       "%%[fx:int(255*p{%d,%d}.g)],%%[fx:int(255*p{%d,%d}.b)]" % (px, py, px, py, px, py),
                                       "info:"], capture_output=True, text=True).stdout
                return [int(v) for v in text.strip().split(",")]
            now, then = read_pixel(self.last_capture), read_pixel(before)
            if max(abs(a - b) for a, b in zip(now, then)) < int(args[4]):
                fail("line %d: pixel (%d, %d) is %02X%02X%02X, as in %s (%02X%02X%02X): not %s apart" %
                     (number, px, py, now[0], now[1], now[2], args[0], then[0], then[1], then[2], args[4]))
        elif kind == "pixel":
            if self.last_capture is None:
                fail("line %d: no capture to read" % number)
            x, y, w, h = self.geometry
            px, py = int(float(args[0]) * w), int(float(args[1]) * h)
            text = subprocess.run(["convert", self.last_capture, "-format", "%%[fx:int(255*p{%d,%d}.r)],"
                                   "%%[fx:int(255*p{%d,%d}.g)],%%[fx:int(255*p{%d,%d}.b)]" % (px, py, px, py, px, py),
                                   "info:"], capture_output=True, text=True).stdout
            got = [int(v) for v in text.strip().split(",")]
            want = [int(args[2][i:i + 2], 16) for i in (0, 2, 4)]
            tolerance = int(args[3]) if len(args) > 3 else 0
            if any(abs(a - b) > tolerance for a, b in zip(got, want)):
                fail("line %d: pixel (%s, %s) is %02X%02X%02X, not %s within %d" %
                     (number, args[0], args[1], got[0], got[1], got[2], args[2], tolerance))
        elif kind in ("patch", "like"):
            if self.last_capture is None:
                fail("line %d: no capture to read" % number)
            rest = args[1:] if kind == "like" else args
            if rest[0].startswith("@") or rest[0].startswith("="):
                fx, fy = self.place(rest[0], players, number)
                rest = rest[1:]
            else:
                fx, fy = float(rest[0]), float(rest[1])
                rest = rest[2:]
            got = self.patch_colour(self.last_capture, fx, fy)
            if kind == "like":
                want = self.patch_colour(os.path.join(self.out, args[0] + ".png"), fx, fy)
                tolerance = int(rest[0])
                wanted = "%02X%02X%02X (%s)" % (want[0], want[1], want[2], args[0])
            else:
                want = [int(rest[0][i:i + 2], 16) for i in (0, 2, 4)]
                tolerance = int(rest[1])
                wanted = rest[0]
            if any(abs(a - b) > tolerance for a, b in zip(got, want)):
                fail("line %d: the patch at (%.3f, %.3f) is %02X%02X%02X, not %s within %d" %
                     (number, fx, fy, got[0], got[1], got[2], wanted, tolerance))
        elif kind == "pointer":
            if self.last_capture is None or getattr(self, "last_pointer", None) is None:
                fail("line %d: no capture or pointer place to read" % number)
            gx, gy, w, h = self.geometry
            px, py = self.last_pointer[0] - gx - 32, self.last_pointer[1] - gy - 32
            raw = subprocess.run(["convert", self.last_capture, "-crop", "64x64%+d%+d" % (px, py), "+repage",
                                  "-depth", "8", "rgb:-"], capture_output=True).stdout
            want = [int(args[0][i:i + 2], 16) for i in (0, 2, 4)]
            tolerance = int(args[1])
            near = sum(1 for i in range(0, len(raw) - 2, 3)
                       if all(abs(raw[i + k] - want[k]) <= tolerance for k in range(3)))
            if near < int(args[2]):
                fail("line %d: %d pixels round the pointer are %s within %d, not %s or more" %
                     (number, near, args[0], tolerance, args[2]))
        elif kind == "varied":
            if self.last_capture is None:
                fail("line %d: no capture to read" % number)
            x, y, w, h = self.geometry
            left, top = int(float(args[0]) * w), int(float(args[1]) * h)
            right, bottom = int(float(args[2]) * w), int(float(args[3]) * h)
            least = int(args[4]) if len(args) > 4 else 48
            raw = subprocess.run(["convert", self.last_capture, "-crop", "%dx%d+%d+%d" % (right - left, bottom - top,
                                  left, top), "+repage", "-depth", "8", "rgb:-"], capture_output=True).stdout
            pixels = [tuple(raw[i:i + 3]) for i in range(0, len(raw) - 2, 3)]
            if not pixels:
                fail("line %d: the area (%s, %s)-(%s, %s) is empty" % (number, args[0], args[1], args[2], args[3]))
            common = collections.Counter(pixels).most_common(1)[0][0]
            others = sum(1 for p in pixels if max(abs(a - b) for a, b in zip(p, common)) >= 32)
            if others < least:
                fail("line %d: the area (%s, %s)-(%s, %s) is flat: %d of its %d pixels stand out from %02X%02X%02X "
                     "(fewer than %d)" % (number, args[0], args[1], args[2], args[3], others, len(pixels), common[0],
                                          common[1], common[2], least))
        elif kind == "unlike":
            if self.last_capture is None:
                fail("line %d: no capture to read" % number)
            before = os.path.join(self.out, args[0] + ".png")
            if not os.path.exists(before):
                fail("line %d: no capture %s" % (number, args[0]))
            x, y, w, h = self.geometry
            left, top = int(float(args[1]) * w), int(float(args[2]) * h)
            right, bottom = int(float(args[3]) * w), int(float(args[4]) * h)

            def crop(path):
                return subprocess.run(["convert", path, "-crop", "%dx%d+%d+%d" % (right - left, bottom - top, left, top),
                                       "+repage", "-depth", "8", "rgb:-"], capture_output=True).stdout
            now, then = crop(self.last_capture), crop(before)
            if not now or len(now) != len(then):
                fail("line %d: the area (%s, %s)-(%s, %s) cannot be compared" % (number, args[1], args[2], args[3], args[4]))
            mean = sum(abs(a - b) for a, b in zip(now, then)) / len(now)
            if mean < float(args[5]):
                fail("line %d: the area (%s, %s)-(%s, %s) is as in %s: its channels differ by %.1f on the mean, not %s "
                     "or more" % (number, args[1], args[2], args[3], args[4], args[0], mean, args[5]))
        elif kind == "colour":
            if self.last_capture is None:
                fail("line %d: no capture to read" % number)
            x, y, w, h = self.geometry
            left, top = int(float(args[0]) * w), int(float(args[1]) * h)
            right, bottom = int(float(args[2]) * w), int(float(args[3]) * h)
            want = tuple(int(args[4][i:i + 2], 16) for i in (0, 2, 4))
            tolerance, least = int(args[5]), int(args[6])
            raw = subprocess.run(["convert", self.last_capture, "-crop", "%dx%d+%d+%d" % (right - left, bottom - top,
                                  left, top), "+repage", "-depth", "8", "rgb:-"], capture_output=True).stdout
            pixels = [tuple(raw[i:i + 3]) for i in range(0, len(raw) - 2, 3)]
            found = sum(1 for p in pixels if max(abs(a - b) for a, b in zip(p, want)) <= tolerance)
            if found < least:
                fail("line %d: the area (%s, %s)-(%s, %s) holds %d pixels within %d of %s, fewer than %d" %
                     (number, args[0], args[1], args[2], args[3], found, tolerance, args[4], least))
        elif kind == "spread":
            if self.last_capture is None:
                fail("line %d: no capture to read" % number)
            x, y, w, h = self.geometry
            rx, ry = int(float(args[0]) * w), int(float(args[1]) * h)
            rw, rh = max(1, int(float(args[2]) * w)), max(1, int(float(args[3]) * h))
            text = subprocess.run(["convert", self.last_capture, "-crop", "%dx%d+%d+%d" % (rw, rh, rx, ry), "+repage",
                                   "-colorspace", "Gray", "-format", "%[fx:255*standard_deviation]", "info:"],
                                  capture_output=True, text=True).stdout
            try:
                spread = float(text.strip())
            except ValueError:
                fail("line %d: cannot measure the rectangle: %r" % (number, text))
            if spread < float(args[4]):
                fail("line %d: the rectangle (%s, %s) %s x %s is flat: its grey levels spread %.1f, not %s or more" %
                     (number, args[0], args[1], args[2], args[3], spread, args[4]))
        elif kind == "hashes":
            other = players.get(args[0])
            if other is None or other is self:
                fail("line %d: no other game %s" % (number, args[0]))
            first, steps = self.compared_steps(other, args[1], number)
            if first is not None and first not in other.hash_lines():
                fail("line %d: game %s's run does not hold step %d, the first of %s's run (it holds %d to %d)" %
                     (number, other.name, first, self.name, min(other.hash_lines(), default=0),
                      max(other.hash_lines(), default=0)))
            if steps == 0:
                fail("line %d: game %s has played no step" % (number, other.name))
            seconds = time_limit(args, 2, 120.0)
            end = time.time() + seconds
            while True:
                mine, theirs = self.hash_lines(), other.hash_lines()
                for step in sorted(set(mine) & set(theirs)):
                    if step <= steps and mine[step] != theirs[step]:
                        # the contributors (by key) whose parts differ
                        apart = [a for m, t in zip(self.hash_parts.get(step, []), other.hash_parts.get(step, []))
                                 for a in sorted(set(m) - set(t))]
                        fail("line %d: step %d hashes %s here, %s in %s; parts here not there: %s" %
                             (number, step, mine[step], theirs[step], other.name, " ".join(apart) or "none"))
                if mine and theirs and min(max(mine), max(theirs)) >= steps:
                    if first is not None:
                        print("play_steps: %s and %s agree on steps %d to %d" % (self.name, other.name, first, steps),
                              flush=True)
                    return
                for p in (self, other):
                    if p.proc is not None and p.proc.poll() is not None:
                        fail("line %d: game %s ended (exit %d) before step %d" % (number, p.name, p.proc.returncode, steps))
                if time.time() > end:
                    fail("line %d: step %d not reached in %.0f s (%s at %d, %s at %d)" %
                         (number, steps, seconds, self.name,
                          max(mine, default=0), other.name, max(theirs, default=0)))
                time.sleep(0.2)
        elif kind == "sound":
            self.sound = os.path.join(self.work, "sound.raw")
            self.env["SDL_AUDIODRIVER"] = "disk"
            self.env["SDL_DISKAUDIOFILE"] = self.sound
        elif kind == "loud":
            if self.sound is None:
                fail("line %d: no sound step before the start" % number)
            seconds = time_limit(args, 0, 30.0)
            start = os.path.getsize(self.sound) if os.path.exists(self.sound) else 0
            start -= start % 2
            end = time.time() + seconds
            while True:
                with open(self.sound, "rb") as f:
                    f.seek(start)
                    data = f.read()
                data = data[:len(data) - len(data) % 2]
                if any(abs(v) > 512 for v in struct.unpack("<%dh" % (len(data) // 2), data)):
                    return
                start += len(data)
                if self.proc is not None and self.proc.poll() is not None:
                    fail("line %d: the game ended while its sound was silent" % number)
                if time.time() > end:
                    fail("line %d: only silence was played in %.0f s" % (number, seconds))
                time.sleep(0.2)
        elif kind == "runner":
            other = players.get(args[0])
            if other is None or len(args) < 4 or args[2] not in ("play", "load"):
                fail("line %d: runner NAME STEPS play|load PATH [OPTION VALUE...]" % number)
            theirs = other.hash_lines()
            first, steps = self.compared_steps(other, args[1], number)
            first = 1 if first is None else first
            runner = os.environ.get("QZ_E2E_RUNNER", "")
            if not os.path.isfile(runner):
                fail("line %d: QZ_E2E_RUNNER names no headless runner (%s)" % (number, runner))
            gamedir = os.path.dirname(os.path.abspath(other.game))
            path = os.path.join(gamedir, args[3])
            if not os.path.isfile(path):
                fail("line %d: no file %s in game %s's folder" % (number, args[3], other.name))
            shutil.copy(path, self.out)
            # no extra units (so no generated commands) and none of the runner's own powers: the game's world alone
            command = [runner, "--data", gamedir, "--%s" % args[2], path, "--units", "0", "--powers", "0",
                       "--steps", str(steps), "--parts", "1"] + args[4:]
            try:
                done = subprocess.run(command, capture_output=True, text=True, timeout=600)
            except subprocess.TimeoutExpired:
                fail("line %d: the runner did not end in time" % number)
            name = "runner.txt" if other.name == "a" else "runner-%s.txt" % other.name
            with open(os.path.join(self.out, name), "w", encoding="utf-8") as f:
                f.write(done.stdout)
                f.write(done.stderr)
            if done.returncode != 0:
                fail("line %d: the runner exited %d: %s" % (number, done.returncode, done.stderr.strip()[-300:]))
            lines, parts = {}, {}
            for line in done.stdout.splitlines():
                words = line.split()
                if len(words) >= 2 and words[0].isdigit():
                    lines.setdefault(int(words[0]), []).append(words[1])
                    parts.setdefault(int(words[0]), []).append(words[2:])
            if min(lines, default=0) != first or max(lines, default=0) < steps:
                fail("line %d: the runner played steps %d to %d, not %d to %d" %
                     (number, min(lines, default=0), max(lines, default=0), first, steps))
            for step in range(first, steps + 1):
                if step not in theirs:
                    fail("line %d: game %s has no step %d" % (number, other.name, step))
                if lines.get(step) != theirs[step]:
                    apart = [a for m, t in zip(parts.get(step, []), other.hash_parts.get(step, []))
                             for a in sorted(set(m) - set(t))]
                    fail("line %d: step %d hashes %s in the runner, %s in %s; parts there not in %s: %s" %
                         (number, step, lines.get(step), theirs[step], other.name, other.name, " ".join(apart) or "none"))
            print("play_steps: the runner and %s agree on steps %d to %d" % (other.name, first, steps), flush=True)
        elif kind == "exists":
            gamedir = os.path.dirname(os.path.abspath(self.game))
            end = time.time() + time_limit(args, 1, 0.0)
            while not glob.glob(os.path.join(gamedir, args[0])):
                if time.time() > end:
                    fail("line %d: no file %s in the game's folder" % (number, args[0]))
                time.sleep(0.1)
        elif kind in ("fresh", "gone"):
            gamedir = os.path.dirname(os.path.abspath(self.game))
            found = glob.glob(os.path.join(gamedir, args[0]))
            if kind == "gone" and found:
                fail("line %d: the game's folder holds %s" % (number, " ".join(found)))
            if kind == "fresh" and not any(os.path.getmtime(path) >= self.started for path in found):
                fail("line %d: no file %s written since the game started" % (number, args[0]))
        elif kind == "keep":
            self.kept = self.hash_lines()
            self.kept_held = self.last_trace_fields().get("held")
        elif kind == "datagram":
            with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sock:
                sock.sendto(" ".join(args[1:]).encode(), ("127.0.0.1", int(args[0])))
        elif kind == "quit":
            seconds = time_limit(args, 0, 60.0)
            expected = int(args[1]) if len(args) > 1 else 0
            # a fatal error's message box waits for its OK, as a person would give it: Return into the box
            end = time.monotonic() + seconds
            code = None
            while code is None and time.monotonic() < end:
                try:
                    code = self.proc.wait(timeout=0.5)
                except subprocess.TimeoutExpired:
                    for box in self.xdotool("search", "--name", "Fatal").stdout.split():
                        self.xdotool("windowfocus", box)
                        self.xdotool("key", "--window", box, "Return")
                        self.xdotool("key", "Return")
                    # SDL shows the box from a forked child; under the sanitizer that child can hang before its
                    # window shows (a lock another thread held at the fork): closing it stands for the OK. Not
                    # before half the wait: the leak checker's tracer at the program's end is a child too, and
                    # killing it leaves the game waiting for it for ever.
                    if time.monotonic() < end - seconds / 2:
                        continue
                    children = subprocess.run(["pgrep", "-P", str(self.proc.pid)], capture_output=True, text=True).stdout.split()
                    for child in children:
                        try:
                            os.kill(int(child), signal.SIGKILL)
                        except (OSError, ValueError):
                            pass
            if code is None:
                # where it hangs, for whoever reads the failure: every thread's stack
                if shutil.which("gdb"):
                    stacks = subprocess.run(["gdb", "-p", str(self.proc.pid), "-batch", "-ex", "thread apply all bt 30"],
                                            capture_output=True, text=True, timeout=120).stdout
                    with open(os.path.join(self.out, "hang" + self.suffix + ".txt"), "w") as f:
                        f.write(stacks)
                fail("line %d: the game did not end in %.0f s" % (number, seconds))
            if code != expected:
                fail("line %d: the game ended with exit code %d" % (number, code))
        elif kind == "close":
            if self.proc is None or self.proc.poll() is not None:
                fail("line %d: no running game to close" % number)
            self.proc.send_signal(signal.SIGTERM)
        elif kind == "destroywindow":
            self.xdotool("windowclose", self.window)
        elif kind == "closewindow":
            if self.proc is None or self.proc.poll() is not None or self.window is None:
                fail("line %d: no running game's window to close" % number)
            error = send_delete_window(self.env["DISPLAY"], int(self.window))
            if error:
                fail("line %d: %s" % (number, error))
        elif kind == "slow":
            self.slow(int(args[0]))
        elif kind == "write":
            path = os.path.join(os.path.dirname(os.path.abspath(self.game)), args[0])
            with open(path, "w") as f:
                f.write(" ".join(args[1:]))
            written.append(path)
        elif kind == "folder":
            path = os.path.join(os.path.dirname(os.path.abspath(self.game)), args[0])
            os.makedirs(path)
            written.append(path)
        elif kind == "quick":
            self.game = self.quick_game()
        elif kind == "frametimes":
            self.env["QZ_FRAME_TIMES"] = "1"
        elif kind == "frames":
            most = int(args[0])
            self.log.flush()
            begin = os.path.getsize(self.log_path())
            time.sleep(float(args[1]) if len(args) > 1 else 3.0)
            if self.proc.poll() is not None:
                fail("line %d: the game ended while its frames were counted" % number)
            self.log.flush()
            with open(self.log_path(), "rb") as f:
                f.seek(begin)
                counts = [int(n) for n in re.findall(rb"frame times: (\d+) frames in", f.read())]
            if not counts or max(counts) == 0:
                fail("line %d: the game wrote no frame-time line of a frame drawn" % number)
            if max(counts) > most:
                fail("line %d: the game drew up to %d frames a second, more than %d (%s)" %
                     (number, max(counts), most, counts))
        elif kind == "said":
            text = " ".join(args)
            self.log.flush()
            with open(self.log_path(), encoding="utf-8", errors="replace") as f:
                if text not in f.read():
                    fail("line %d: the game did not say \"%s\"" % (number, text))
        else:
            fail("line %d: unknown step %s" % (number, kind))

    def close(self):
        self.slow(0)
        if self.proc is not None and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if self.xvfb is not None:
            self.xvfb.terminate()
            self.xvfb.wait()
        if self.log is not None:
            self.log.close()
        for kept, name in ((self.trace, "trace.txt"), (self.hashes, "hashes.txt"), (self.log_path(), "game.txt")):
            if kept is not None and os.path.exists(kept):
                base, extension = os.path.splitext(name)
                shutil.copy(kept, os.path.join(self.out, base + self.suffix + extension))
        shutil.rmtree(self.work, ignore_errors=True)


def main():
    if len(sys.argv) != 4:
        print("usage: play_steps.py GAME STEPS OUTPUT_FOLDER", file=sys.stderr)
        return 2
    for tool in ("Xvfb", "xdotool", "import", "convert"):
        if shutil.which(tool) is None:
            print("play_steps: %s is missing: skipped" % tool)
            return SKIP
    game, steps, out = sys.argv[1:]
    os.makedirs(out, exist_ok=True)
    if not os.path.isfile(game):
        fail("no game at %s" % game)
    work = tempfile.mkdtemp(prefix="qz_e2e_folder_")
    players = {}
    written = []
    ports = None
    try:
        game = own_game_folder(game, work)
        player = players["a"] = Player(game, out, "a")
        player.start_display()
        with open(steps, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                words = line.split("#", 1)[0].split()
                if not words:
                    continue
                if words[0] == "player":
                    if words[1] not in players:
                        players[words[1]] = Player(game, out, words[1])
                        players[words[1]].start_display()
                    player = players[words[1]]
                elif words[0] == "ports":
                    # the tests that open the game's network ports take turns on the machine (other test runs'
                    # too): a long wait for the lock is said, so that it is not taken for the test's own time
                    ports = open("/tmp/qz_game_ports.lock", "a+")
                    waited = time.monotonic()
                    fcntl.flock(ports, fcntl.LOCK_EX)
                    waited = time.monotonic() - waited
                    if waited > 1:
                        print("play_steps: the ports lock was held elsewhere for %.0f s" % waited, flush=True)
                else:
                    player.step(words, number, players, written)
    finally:
        for p in players.values():
            p.close()
        for path in written:
            if os.path.isdir(path):
                shutil.rmtree(path, ignore_errors=True)
            elif os.path.exists(path):
                os.remove(path)
        shutil.rmtree(work, ignore_errors=True)
        if ports is not None:
            ports.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
