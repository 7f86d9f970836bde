#!/usr/bin/env python3
"""Drives the real game with seeded random input under an X display and stops
at the first fault it sees.

    tools/random_input.py --display :127 --seed 7 [--minutes 10] [--steps N]
                    [--exe build-asan/bin/vellamartesk] [--out /tmp/random_input]

Meant for the sanitizer build (AddressSanitizer and UndefinedBehaviorSanitizer,
-DVT_SANITIZE=ON with -DVT_BUILD_GAME=ON), run by hand now and then. The game
runs in a temporary HOME with pre-written settings (the room editor and the
recorder on), under Mesa's software GL and OpenAL's null device. Once it logs
"game is initialized" the driver sends a mix of what a player gives: clicks
and taps, right clicks, drags, the wheel, the keys the game reads, chords
within one update, typed text, and now and then Ctrl+Q, a window close or a
SIGTERM (after which the game is started again in the same HOME). Clicks aim
mostly where the game's buttons, bars and creature are, so a run reaches the
world map, the levels, the workshop's editors, live play, the file dialogs
and the room editor.

It stops at the first sanitizer report, line with "ERROR", "Runtime Error",
crash (an end by a signal or with a status other than 0) or hang (no new log
line for --hang seconds while input goes in; a quiet game is asked for a
screenshot first, which it logs). The run's folder (--out/seed-<seed>) then
keeps the seed, the input sent as a numbered list, the last 100 log lines,
the whole output and the save folder; exit status 1. A clean run removes its
folder (unless --keep) and exits 0.

The input depends on the seed alone, never on what the game answered, so
running the same seed again (--seed, with --steps to stop where the finding
was) sends the same input; the game's own timing may still differ.
"""

import argparse
import ctypes
import os
import random
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

W, H = 1024, 768

# What stops a run, read from each new line of the game's output.
SANITIZER = re.compile(r"(AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|runtime error:)")
FAULT_LINES = [("sanitizer report", SANITIZER), ("ERROR line", re.compile(r"ERROR")),
               ("Runtime Error", re.compile(r"Runtime Error"))]
INITIALIZED = "game is initialized"

# Where a run went, told at its end from the log: (what, pattern whose
# first group, if any, names the place).
REACHED = [("level", re.compile(r"making new game '([^']*)'")),
           ("room editor", re.compile(r"entering map editor")),
           ("file dialog", re.compile(r"opening file window for folder '([^']*)'")),
           ("brain view", re.compile(r"neuron panel height")),
           ("live play", re.compile(r"\[ going live \]")),
           ("undo step", re.compile(r"getting undo step")),
           ("level event", re.compile(r"Level script event: '([^']*)'"))]

# The places the game's widgets stand on a 1024 by 768 window, by screen:
# (name, x, y, weight). Clicks aim at one of them with a few pixels of
# spread; a click on a screen where nothing stands there does no harm.
HOT = [
    # the title
    ("PLAY", 512, 375, 6), ("TUTORIAL", 512, 614, 4), ("CREDITS", 154, 561, 1), ("OPTIONS", 870, 561, 2),
    ("EXIT/BACK", 512, 728, 1),
    # the world map and the tutorials' submap
    ("Shallows", 378, 429, 3), ("Tutorials", 301, 317, 4), ("Kelp Race", 627, 339, 4), ("Abyss", 800, 250, 2),
    ("First Swim", 339, 395, 4), ("Second Sight", 570, 328, 4), ("submap back", 781, 518, 2),
    ("Room Editor", 100, 16, 4),
    # questions and dialogs
    ("YES", 367, 384, 4), ("NO", 657, 384, 3), ("Go!", 325, 537, 3), ("slot 0", 346, 374, 3),
    ("slot 1", 678, 374, 3), ("dialog OK", 600, 560, 2), ("dialog cancel", 700, 560, 2),
    ("dialog list", 512, 300, 2),
    # the end screen
    ("end back", 432, 713, 2), ("race end back", 215, 713, 2),
    # the workshop: the File menu and its drop-down, the play and speed bars
    ("File", 994, 30, 4), ("save", 926, 30, 3), ("clear", 869, 30, 2), ("patterns", 813, 30, 2),
    ("controls", 757, 30, 2), ("options", 701, 30, 2), ("home", 645, 30, 2), ("play bar", 40, 30, 4),
    ("play bar 2", 100, 30, 3), ("speed clock", 175, 30, 2), ("symmetry", 370, 30, 2),
    # the workshop's bottom bar: categories, limbs, the brain button
    ("basic", 34, 738, 3), ("cat 2", 98, 738, 2), ("senses", 162, 738, 3), ("decoration", 226, 738, 2),
    ("limb 0", 358, 738, 3), ("limb 1", 422, 738, 3), ("limb 2", 486, 738, 2), ("limb 3", 550, 738, 2),
    ("limb 4", 614, 738, 1), ("neuron icon", 98, 738, 2), ("pacemaker icon", 162, 738, 2),
    ("Brain", 994, 738, 5),
    # the creature in the middle, and open water above it
    ("creature", 512, 384, 8), ("water above", 512, 134, 2),
]
HOT_TOTAL = sum(h[3] for h in HOT)

# The keys the game reads, by weight (xdotool's names).
KEYS = [
    ("Escape", 3), ("space", 5), ("Return", 4), ("Tab", 2), ("q", 3), ("e", 3), ("r", 3), ("f", 3), ("c", 3),
    ("v", 3), ("x", 3), ("z", 3), ("s", 2), ("p", 1), ("m", 2), ("w", 3), ("a", 3), ("d", 3), ("u", 1),
    ("1", 2), ("2", 2), ("3", 2), ("4", 1), ("5", 1), ("6", 1), ("7", 1), ("8", 1), ("9", 1), ("0", 1),
    ("Left", 3), ("Right", 3), ("Up", 4), ("Down", 3), ("Delete", 2), ("End", 1), ("Home", 1),
    ("Next", 1), ("F2", 2), ("F3", 1), ("F4", 1), ("F6", 1), ("grave", 1), ("period", 1), ("comma", 1),
    ("BackSpace", 2),
]
CHORDS = [("ctrl+z", 5), ("ctrl+shift+z", 4), ("ctrl+s", 3), ("ctrl+p", 1), ("shift+Left", 1),
          ("shift+Up", 1), ("ctrl+a", 1), ("ctrl+y", 1)]
TEXTS = ["testroom", "a", "my creature", "racer", "x1", "../up", "con", "name with spaces", "12345",
         "\u00e4\u00f6\u00fc", "!@#$%^&*()", "a" * 120, "dot.", "back\\slash", "tab\there", ""]


def pick(rng, table):
    total = sum(w for _, w in table)
    r = rng.uniform(0, total)
    for item, w in table:
        r -= w
        if r <= 0:
            return item
    return table[-1][0]


def clamp(v, lo, hi):
    return max(lo, min(hi, int(v)))


def point(rng):
    """A point to click, with the reason it was chosen."""
    r = rng.random()
    if r < 0.5:
        t = rng.uniform(0, HOT_TOTAL)
        for name, x, y, w in HOT:
            t -= w
            if t <= 0:
                break
        return name, clamp(rng.gauss(x, 6), 0, W - 1), clamp(rng.gauss(y, 6), 0, H - 1)
    if r < 0.7:
        edge = rng.choice(["top bar", "bottom bar", "left side", "right side"])
        if edge == "top bar":
            return edge, rng.randrange(W), rng.randrange(60)
        if edge == "bottom bar":
            return edge, rng.randrange(W), rng.randrange(H - 60, H)
        if edge == "left side":
            return edge, rng.randrange(80), rng.randrange(H)
        return edge, rng.randrange(W - 80, W), rng.randrange(H)
    if r < 0.9:
        return "middle", clamp(rng.gauss(W / 2, 130), 0, W - 1), clamp(rng.gauss(H / 2, 110), 0, H - 1)
    return "anywhere", rng.randrange(W), rng.randrange(H)


def make_step(rng):
    """One input, drawn from the seed alone: (kind, description, argument)."""
    kinds = [("click", 30), ("tap", 8), ("right", 5), ("drag", 8), ("wheel", 4), ("key", 22), ("keys", 4),
             ("chord", 6), ("quick chord", 3), ("together", 3), ("text", 4), ("hold", 3), ("idle", 4),
             ("ctrl+q", 0.25), ("close", 0.2), ("sigterm", 0.2)]
    kind = pick(rng, kinds)
    if kind in ("click", "tap", "right"):
        name, x, y = point(rng)
        button = 3 if kind == "right" else 1
        held = 0.0 if kind == "tap" else round(rng.uniform(0.03, 0.5), 2)
        return kind, f"{kind} {name} ({x},{y}) held {held}s", (x, y, button, held)
    if kind == "drag":
        name, x, y = point(rng)
        n = rng.randint(1, 5)
        path = [(clamp(x + rng.gauss(0, 90) * (i + 1) / n, 0, W - 1), clamp(y + rng.gauss(0, 90) * (i + 1) / n, 0, H - 1))
                for i in range(n)]
        return kind, f"drag from {name} ({x},{y}) through {path}", (x, y, path)
    if kind == "wheel":
        name, x, y = point(rng)
        button = rng.choice([4, 5])
        n = rng.randint(1, 6)
        return kind, f"wheel {'up' if button == 4 else 'down'} x{n} at {name} ({x},{y})", (x, y, button, n)
    if kind == "key":
        k = pick(rng, KEYS)
        return kind, f"key {k}", (k,)
    if kind == "keys":
        ks = [pick(rng, KEYS) for _ in range(rng.randint(2, 6))]
        return kind, f"keys {' '.join(ks)}", tuple(ks)
    if kind in ("chord", "quick chord"):
        c = pick(rng, CHORDS)
        return kind, f"{kind} {c}", (c,)
    if kind == "together":
        ks = [pick(rng, KEYS) for _ in range(rng.randint(2, 3))]
        if rng.random() < 0.5:
            name, x, y = point(rng)
            return kind, f"together {' '.join(ks)} with a tap at {name} ({x},{y})", (ks, (x, y))
        return kind, f"together {' '.join(ks)}", (ks, None)
    if kind == "text":
        t = rng.choice(TEXTS)
        enter = rng.random() < 0.6
        return kind, f"text {t!r}{' then Return' if enter else ''}", (t, enter)
    if kind == "hold":
        k = pick(rng, [("w", 3), ("a", 2), ("d", 2), ("Up", 3), ("Left", 2), ("Right", 2), ("space", 2),
                       ("m", 1), ("shift", 1), ("ctrl", 1)])
        secs = round(rng.uniform(0.3, 3.0), 1)
        return kind, f"hold {k} {secs}s", (k, secs)
    if kind == "idle":
        secs = round(rng.choice([rng.uniform(1, 3), rng.uniform(3, 10)]), 1)
        return kind, f"idle {secs}s", (secs,)
    return kind, kind, ()


# An X error handler that lets every error pass (Xlib's own ends the process).
X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, event: 0)


class Finding(Exception):
    pass


class RandomPlayer:
    def __init__(self, args):
        self.args = args
        self.display = args.display
        self.rng = random.Random(args.seed)
        self.exe = os.path.abspath(args.exe)
        self.out = os.path.join(os.path.abspath(args.out), f"seed-{args.seed}")
        shutil.rmtree(self.out, ignore_errors=True)
        os.makedirs(self.out)
        self.root = tempfile.mkdtemp(prefix=f"random-input-{args.seed}-")
        self.home = os.path.join(self.root, "home")
        self.save = os.path.join(self.home, "Documents", "VellamarTesk")
        self.app = os.path.join(self.root, "app")
        self.stdout_path = os.path.join(self.out, "stdout.txt")
        self.inputs = open(os.path.join(self.out, "input.txt"), "w")
        self.proc = None
        self.window = ""
        self.t0 = time.monotonic()
        self.lines_read = 0
        self.step = 0
        self.runs = 0
        self.read_at = 0
        self.partial = ""
        self.last_line_at = time.monotonic()
        self.probed = False
        self.expect_end = False
        self.setup()

    # ---- set-up -----------------------------------------------------------
    def setup(self):
        os.makedirs(self.save)
        os.makedirs(os.path.join(self.app, "internal"))
        os.makedirs(os.path.join(self.root, "cwd"))
        try:
            os.link(self.exe, os.path.join(self.app, "vellamartesk"))
        except OSError:
            shutil.copy2(self.exe, os.path.join(self.app, "vellamartesk"))
        os.symlink(os.path.join(os.path.dirname(self.exe), "data"), os.path.join(self.app, "data"))
        settings = ["version\t0.7.16", "framerate\t60.0", "resolution_x\t1024.0", "resolution_y\t768.0",
                    "enable_map_editor\ttrue", "enable_recorder\ttrue"]
        # Half the runs keep the pattern book that opens with the workshop.
        if self.rng.random() < 0.5:
            settings.append("open_patterns_on_start\tfalse")
        with open(os.path.join(self.save, "settings.csv"), "w") as f:
            f.write("\n".join(settings) + "\n")
        # Most runs start with the levels a player unlocks by the tutorials
        # (the race among them), so random input reaches them too. Drawn
        # apart from the input, which stays the seed's alone.
        if random.Random(f"{self.args.seed} unlocks").random() < 0.6:
            with open(os.path.join(self.save, "unlocked_levels.txt"), "w") as f:
                f.write("kelp race\nsecond sight\n")

    def note(self, text):
        # When, and how far the log had come: an input is answered by the
        # lines after that one.
        t = time.monotonic() - self.t0
        self.inputs.write(f"{self.step}. [{t:.1f} s, log line {self.lines_read}] {text}\n")
        self.inputs.flush()

    # ---- the game's process -----------------------------------------------
    def start(self):
        self.runs += 1
        self.note(f"(start of game run {self.runs})")
        env = dict(os.environ)
        env.update({
            "DISPLAY": self.display, "HOME": self.home, "LIBGL_ALWAYS_SOFTWARE": "1", "ALSOFT_DRIVERS": "null",
            "ASAN_OPTIONS": "detect_leaks=1:abort_on_error=0",
            "UBSAN_OPTIONS": "print_stacktrace=1",
            # Software GL spends most of a frame on multisampling.
            "VT_GL_SAMPLES": "0",
        })

        def child():
            # The script interpreter's depth needs the larger stack under
            # the sanitizers' red zones.
            resource.setrlimit(resource.RLIMIT_STACK, (64 << 20, resource.RLIM_INFINITY))
            for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
                signal.signal(s, signal.SIG_DFL)

        out = open(self.stdout_path, "a")
        out.write(f"\n===== random input: game run {self.runs} =====\n")
        out.flush()
        self.run_from = out.tell()
        self.proc = subprocess.Popen([os.path.join(self.app, "vellamartesk")], cwd=os.path.join(self.root, "cwd"),
                                     env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                     preexec_fn=child)
        out.close()
        self.window = ""
        self.expect_end = False
        self.wait_for(INITIALIZED, self.args.start_timeout)

    def new_lines(self):
        """The complete lines the game wrote since the last look."""
        with open(self.stdout_path, "rb") as f:
            f.seek(self.read_at)
            chunk = f.read()
        if not chunk:
            return []
        self.read_at += len(chunk)
        text = self.partial + chunk.decode("utf-8", "replace")
        lines = text.split("\n")
        self.partial = lines.pop()
        self.lines_read += len(lines)
        self.last_line_at = time.monotonic()
        self.probed = False
        return lines

    def judge(self, line):
        """Raises Finding for a line that tells a fault, unless it is a known one."""
        for what, pattern in FAULT_LINES:
            if pattern.search(line):
                if what != "sanitizer report" and any(re.search(k, line) for k in self.args.known):
                    self.note(f"(known: {line.strip()})")
                    return
                raise Finding(f"{what}: {line.strip()}")

    def check(self):
        """Looks at the new output and the process; raises Finding."""
        for line in self.new_lines():
            if line.startswith("===== random input:"):
                continue
            self.judge(line)
        if self.proc and self.proc.poll() is not None:
            rc = self.proc.returncode
            self.proc = None
            # The last words of the process (a leak report comes at its end).
            time.sleep(0.2)
            for line in self.new_lines() + ([self.partial] if self.partial else []):
                self.judge(line)
            self.partial = ""
            if rc != 0:
                why = f"signal {-rc}" if rc < 0 else f"status {rc}"
                raise Finding(f"crash: the game ended by {why}")
            self.note(f"(the game ended with status 0{'' if self.expect_end else ', unasked'})")
            return False
        return True

    def wait_for(self, text, seconds):
        """Waits until the game's output since this game run began shows the text."""
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            alive = self.check()
            with open(self.stdout_path, "rb") as f:
                f.seek(self.run_from)
                if text in f.read().decode("utf-8", "replace"):
                    return
            if not alive:
                raise Finding(f"crash: the game ended before it logged {text!r}")
            time.sleep(0.2)
        raise Finding(f"hang: no {text!r} within {seconds} s")

    def find_window(self):
        if self.proc is None:
            return ""
        r = subprocess.run(["xdotool", "search", "--pid", str(self.proc.pid), "--name", "Vellamar Tesk"],
                           env=self.xenv(), capture_output=True, text=True)
        ids = r.stdout.split()
        self.window = ids[-1] if ids else ""
        return self.window

    def xenv(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        return env

    def xdo(self, *words):
        w = self.window or self.find_window()
        if not w:
            return
        words = [x.replace("%W", w) for x in map(str, words)]
        r = subprocess.run(["xdotool"] + words, env=self.xenv(), capture_output=True, text=True)
        if r.returncode != 0:
            # The game may have made its window anew (settings applied).
            self.window = ""

    def close_window(self):
        """Asks the window to close the way a desktop does: WM_DELETE_WINDOW."""
        # Looked up now: a window the game has made anew since has another id.
        w = self.find_window()
        if not w:
            return
        x11 = ctypes.CDLL("libX11.so.6")
        # Xlib's default handler ends this process on any error, such as a
        # window that went between the look-up and the message.
        x11.XSetErrorHandler(X_ERROR_HANDLER)
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        d = x11.XOpenDisplay(self.display.encode())
        if not d:
            return

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]

        class XEvent(ctypes.Union):
            _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

        e = XEvent()
        e.xclient.type = 33  # ClientMessage
        e.xclient.window = int(w)
        e.xclient.message_type = x11.XInternAtom(d, b"WM_PROTOCOLS", 0)
        e.xclient.format = 32
        e.xclient.l[0] = x11.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x11.XSendEvent(d, int(w), 0, 0, ctypes.byref(e))
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XFlush(d)
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay(d)

    # ---- input --------------------------------------------------------------
    def send(self, kind, arg):
        if kind in ("click", "tap", "right"):
            x, y, b, held = arg
            if held:
                self.xdo("mousemove", "--window", "%W", x, y, "sleep", 0.05, "mousedown", b, "sleep", held, "mouseup", b)
            else:
                self.xdo("mousemove", "--window", "%W", x, y, "sleep", 0.05, "mousedown", b, "mouseup", b)
        elif kind == "drag":
            x, y, path = arg
            words = ["mousemove", "--window", "%W", x, y, "sleep", 0.1, "mousedown", 1]
            for px, py in path:
                words += ["sleep", 0.08, "mousemove", "--window", "%W", px, py]
            self.xdo(*words, "sleep", 0.1, "mouseup", 1)
        elif kind == "wheel":
            x, y, b, n = arg
            self.xdo("mousemove", "--window", "%W", x, y, "click", "--repeat", n, "--delay", 40, b)
        elif kind == "key":
            self.xdo("windowfocus", "%W", "key", "--delay", 60, arg[0])
        elif kind == "keys":
            self.xdo("windowfocus", "%W", "key", "--delay", 120, *arg)
        elif kind == "chord":
            c = arg[0]
            mods, key = c.split("+")[:-1], c.split("+")[-1]
            self.xdo("windowfocus", "%W", "keydown", *mods, "sleep", 0.2, "key", key, "sleep", 0.3, "keyup", *mods)
        elif kind == "quick chord":
            self.xdo("windowfocus", "%W", "key", "--delay", 0, arg[0])
        elif kind == "together":
            ks, tap = arg
            words = ["windowfocus", "%W"]
            if tap:
                words += ["mousemove", "--window", "%W", tap[0], tap[1]]
            words += ["keydown", *ks]
            if tap:
                words += ["mousedown", 1, "mouseup", 1]
            self.xdo(*words, "keyup", *reversed(ks))
        elif kind == "text":
            t, enter = arg
            if t:
                self.xdo("windowfocus", "%W", "type", "--delay", 40, t)
            if enter:
                self.xdo("key", "Return")
        elif kind == "hold":
            k, secs = arg
            self.xdo("windowfocus", "%W", "keydown", k, "sleep", secs, "keyup", k)
        elif kind == "idle":
            end = time.monotonic() + arg[0]
            while time.monotonic() < end and self.check():
                time.sleep(0.2)
        elif kind == "ctrl+q":
            self.expect_end = True
            self.xdo("windowfocus", "%W", "keydown", "ctrl", "sleep", 0.3, "key", "q", "sleep", 0.5, "keyup", "ctrl")
        elif kind == "close":
            self.expect_end = True
            self.close_window()
        elif kind == "sigterm":
            self.expect_end = True
            if self.proc:
                self.proc.send_signal(signal.SIGTERM)

    def probe(self):
        """A quiet game is asked for its screenshot, which it logs."""
        self.probed = True
        self.note("(quiet: Ctrl+P asked for a screenshot)")
        self.xdo("windowfocus", "%W", "keydown", "ctrl", "sleep", 0.3, "key", "p", "sleep", 0.5, "keyup", "ctrl")

    def run(self):
        t0 = time.monotonic()
        self.start()
        while True:
            if self.args.steps and self.step >= self.args.steps:
                break
            if self.args.minutes and time.monotonic() - t0 > self.args.minutes * 60:
                break
            self.step += 1
            kind, text, arg = make_step(self.rng)
            pause = round(self.rng.uniform(0.05, 0.6), 2)
            if self.proc is None:
                self.start()
            self.note(text)
            self.send(kind, arg)
            time.sleep(pause)
            if not self.check():
                continue
            quiet = time.monotonic() - self.last_line_at
            if quiet > self.args.hang:
                raise Finding(f"hang: no new log line for {int(quiet)} s while input went in")
            if quiet > self.args.hang / 4 and not self.probed:
                self.probe()
            # Screenshots the probes and Ctrl+P asked for pile up beside the executable.
            if self.step % 50 == 0:
                for n in os.listdir(os.path.join(self.app, "internal")):
                    if n.endswith(".bmp") or n.endswith(".png"):
                        os.remove(os.path.join(self.app, "internal", n))
        self.stop()

    def stop(self):
        if self.proc is None:
            return
        self.note("(end of the run: SIGTERM)")
        self.expect_end = True
        self.proc.send_signal(signal.SIGTERM)
        try:
            self.proc.wait(self.args.hang)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise Finding("hang: the game did not end on SIGTERM")
        self.check()

    def kill(self):
        if self.proc is not None and self.proc.poll() is None:
            # A game that reported a fault is given a moment to finish its report.
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    def reached(self):
        """What the run reached, counted from its log: one line."""
        counts = {}
        with open(self.stdout_path, "rb") as f:
            for line in f.read().decode("utf-8", "replace").split("\n"):
                for what, pattern in REACHED:
                    m = pattern.search(line)
                    if m:
                        key = f"{what} {m.group(1)}" if m.groups() else what
                        counts[key] = counts.get(key, 0) + 1
        return ", ".join(f"{k} x{n}" for k, n in sorted(counts.items()))

    def keep(self, verdict):
        with open(self.stdout_path, "rb") as f:
            lines = f.read().decode("utf-8", "replace").split("\n")
        with open(os.path.join(self.out, "tail.txt"), "w") as f:
            f.write("\n".join(lines[-100:]))
        if os.path.isdir(self.save):
            shutil.copytree(self.save, os.path.join(self.out, "save"), symlinks=True, dirs_exist_ok=True)
        with open(os.path.join(self.out, "summary.txt"), "w") as f:
            f.write(f"seed {self.args.seed}\ndisplay {self.display}\nsteps {self.step}\ngame runs {self.runs}\n"
                    f"verdict {verdict}\nreplay: tools/random_input.py --display {self.display} --seed {self.args.seed} "
                    f"--steps {self.step}\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--display", required=True, help="the X display, e.g. :127")
    ap.add_argument("--seed", type=int, required=True)
    ap.add_argument("--minutes", type=float, default=0, help="stop after this long (0: no limit)")
    ap.add_argument("--steps", type=int, default=0, help="stop after this many inputs (0: no limit)")
    ap.add_argument("--exe", default="build-asan/bin/vellamartesk")
    ap.add_argument("--out", default=os.path.join(tempfile.gettempdir(), "random_input"))
    ap.add_argument("--hang", type=float, default=120, help="seconds without a log line that make a hang")
    ap.add_argument("--start-timeout", type=float, default=300, help="seconds the game may take to start")
    ap.add_argument("--known", action="append", default=[], metavar="REGEX",
                    help="a log line already reported elsewhere, which does not stop the run (repeatable)")
    ap.add_argument("--keep", action="store_true", help="keep the run's folder also when nothing was found")
    args = ap.parse_args()
    if not args.minutes and not args.steps:
        ap.error("give --minutes or --steps")
    m = RandomPlayer(args)
    verdict = "clean"
    try:
        m.run()
    except Finding as f:
        verdict = str(f)
        m.kill()
        # What the game wrote while it finished its report.
        time.sleep(0.5)
    except KeyboardInterrupt:
        verdict = "interrupted"
        m.kill()
    finally:
        if m.proc is not None and m.proc.poll() is None:
            m.proc.kill()
            m.proc.wait()
        m.inputs.close()
    m.keep(verdict)
    shutil.rmtree(m.root, ignore_errors=True)
    print(f"seed {args.seed}: {verdict} after {m.step} inputs, {m.runs} game runs ({m.out})")
    print(f"  reached: {m.reached()}")
    if verdict == "clean" and not args.keep:
        shutil.rmtree(m.out, ignore_errors=True)
    return 0 if verdict == "clean" else 1


if __name__ == "__main__":
    sys.exit(main())
