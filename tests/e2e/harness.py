# SPDX-License-Identifier: GPL-3.0-or-later
"""What every end-to-end suite stands on: an Xvfb display with the
accessibility bus and a fake magnet handler, the program on a catalogue of
its own, real input through xdotool, waiting for the screen and the
accessibility tree to show what is expected, the wall's expected picture,
and the running of a suite's cases with their PASS and FAIL lines.

A suite is a script beside this module with a Suite subclass that holds its
cases; its main is main(__doc__, ...). Run the suites from Debian's own
python3 (pyatspi, PIL and Xlib are Debian packages), inside a session bus:
scripts/test-e2e does both.
"""

import argparse
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

from PIL import ImageGrab

import fixture

APP_ID = "io.github.zarvesta.Zarvesta"
MAIN_TITLE = "Зарвеста"
# The message boxes carry the application's title: the program file's name.
BOX_TITLE = "zarvesta"
ABOUT_TITLE = "О программе"
MAGNET_PREFIX = "magnet:?xt=urn:btih:"

LEFT_COLUMN = 393  # the left column's width; the wall panel is the rest
SCROLL_BAR = 16  # the wall's scroll bar along the panel's bottom, above its bevel
WALL_ROWS = 5  # the row count the program starts with

GREEN = (0, 128, 0)
BLACK = (0, 0, 0)
TOLERANCE = 24  # how far a JPEG's solid colour may come out from the one asked for

SCREEN = (1400, 1000)
WAIT = 20.0  # seconds any one expected change may take
# Keys xdotool must find unbound, to bind a character for one press.
SPARE_KEYS_LEFT = 2

class Failure(Exception):
    pass


def wait_until(what, probe, timeout=WAIT, interval=0.1):
    """Polls probe() until it returns (True, value); fails with what and the
    last thing seen. probe returns (done, value_or_description)."""
    deadline = time.monotonic() + timeout
    seen = None
    while True:
        done, seen = probe()
        if done:
            return seen
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what}; last seen: {seen}")
        time.sleep(interval)


# Processes -----------------------------------------------------------------


class Processes:
    """Every process the tests start, ended by its own id at the end."""

    def __init__(self):
        self.started = []

    def start(self, argv, **kwargs):
        process = subprocess.Popen(argv, **kwargs)
        self.started.append(process)
        return process

    def stop(self, process):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait(5)

    def stop_all(self):
        for process in reversed(self.started):
            try:
                self.stop(process)
            except Exception as error:  # keep ending the others
                print(f"could not end process {process.pid}: {error}", file=sys.stderr)
        self.started.clear()


def run(argv, env, timeout=30, check=True):
    result = subprocess.run(argv, env=env, capture_output=True, text=True, timeout=timeout)
    if check and result.returncode != 0:
        raise Failure(
            f"{' '.join(argv)} exited with {result.returncode}: {result.stderr.strip()}"
        )
    return result


# The X session ---------------------------------------------------------------


class Desktop:
    """An Xvfb display, the accessibility bus, and a temporary XDG home with a
    fake handler for magnet links."""

    def __init__(self, processes, root, screen=SCREEN):
        if re.search(r"\s", root):
            # The fake handler's path goes into a desktop entry's Exec line.
            raise Failure(f"the temporary folder {root!r} has blanks in its path")
        self.processes = processes
        self.root = root
        self.display = self._start_xvfb(screen)
        self.env = self._environment()
        self._start_accessibility_bus()
        self.typed_keys = set()
        self.magnet_log = os.path.join(root, "magnet.log")
        self.browser_log = os.path.join(root, "browser.log")
        self._register_magnet_handler()

    def _start_xvfb(self, screen):
        # Xvfb picks a free display itself and writes its number to the pipe.
        read_end, write_end = os.pipe()
        self.processes.start(
            [
                "Xvfb",
                "-displayfd",
                str(write_end),
                "-screen",
                "0",
                f"{screen[0]}x{screen[1]}x24",
                "-nolisten",
                "tcp",
                "-noreset",
            ],
            pass_fds=(write_end,),
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + WAIT
        while not number.endswith(b"\n"):
            remaining = deadline - time.monotonic()
            if remaining <= 0 or not select.select([read_end], [], [], remaining)[0]:
                raise Failure("Xvfb did not report its display number")
            chunk = os.read(read_end, 16)
            if not chunk:
                raise Failure("Xvfb ended before it reported its display number")
            number += chunk
        os.close(read_end)
        return ":" + number.decode().strip()

    def _environment(self):
        env = {
            key: value
            for key, value in os.environ.items()
            # A desktop session would send xdg-open to that desktop's own opener.
            if key
            not in (
                "XDG_CURRENT_DESKTOP",
                "DESKTOP_SESSION",
                "KDE_FULL_SESSION",
                "GNOME_DESKTOP_SESSION_ID",
                "QT_QPA_PLATFORMTHEME",
                "WAYLAND_DISPLAY",
            )
        }
        home = os.path.join(self.root, "home")
        runtime = os.path.join(self.root, "runtime")
        for folder in (home, runtime):
            os.makedirs(folder, mode=0o700, exist_ok=True)
        env.update(
            DISPLAY=self.display,
            QT_QPA_PLATFORM="xcb",
            QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
            HOME=home,
            XDG_RUNTIME_DIR=runtime,
            XDG_DATA_HOME=os.path.join(self.root, "xdg", "data"),
            XDG_CONFIG_HOME=os.path.join(self.root, "xdg", "config"),
            LANG="C.UTF-8",
        )
        return env

    def _start_accessibility_bus(self):
        launcher = "/usr/libexec/at-spi-bus-launcher"
        if not os.path.exists(launcher):
            raise Failure(f"{launcher} is missing (Debian package at-spi2-core)")
        self.processes.start(
            [launcher, "--launch-immediately"],
            env=self.env,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )

        # Asked by name, the bus would start a launcher of its own instead.
        def bus_up():
            result = run(
                [
                    "dbus-send",
                    "--session",
                    "--print-reply",
                    "--dest=org.freedesktop.DBus",
                    "/org/freedesktop/DBus",
                    "org.freedesktop.DBus.NameHasOwner",
                    "string:org.a11y.Bus",
                ],
                self.env,
                check=False,
            )
            return "boolean true" in result.stdout, result.stdout.strip() or result.stderr.strip()

        wait_until("the accessibility bus", bus_up)

    def _register_magnet_handler(self):
        # A desktop entry whose Exec writes the link it is given, and the
        # scheme mapped to it: what xdg-open looks up outside a desktop session.
        handler = os.path.join(self.root, "fake-magnet-handler")
        with open(handler, "w") as script:
            script.write(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{self.magnet_log}'\n")
        os.chmod(handler, 0o755)
        # With no handler found xdg-open falls back to $BROWSER: a trap that
        # only records, so no real browser is ever started.
        browser = os.path.join(self.root, "browser-trap")
        with open(browser, "w") as script:
            script.write(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{self.browser_log}'\nexit 1\n")
        os.chmod(browser, 0o755)
        self.env["BROWSER"] = browser

        applications = os.path.join(self.env["XDG_DATA_HOME"], "applications")
        os.makedirs(applications, exist_ok=True)
        with open(os.path.join(applications, "zarvesta-e2e-magnet.desktop"), "w") as entry:
            entry.write(
                "[Desktop Entry]\nType=Application\nName=Fake magnet handler\n"
                f"Exec={handler} %u\nMimeType=x-scheme-handler/magnet;\nNoDisplay=true\n"
            )
        os.makedirs(self.env["XDG_CONFIG_HOME"], exist_ok=True)
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as mimeapps:
            mimeapps.write(
                "[Default Applications]\nx-scheme-handler/magnet=zarvesta-e2e-magnet.desktop\n"
            )

    def magnet_links(self):
        try:
            with open(self.magnet_log) as log:
                return log.read().splitlines()
        except FileNotFoundError:
            return []

    def clear_magnet_links(self):
        if os.path.exists(self.magnet_log):
            os.remove(self.magnet_log)

    # X input and output

    def xdotool(self, *args, check=True):
        return run(["xdotool", *map(str, args)], self.env, check=check)

    def type(self, text, delay):
        """Types text with xdotool, delay milliseconds a key."""
        self._bind_keys(text)
        self.xdotool("type", "--delay", delay, text)

    def _bind_keys(self, text):
        # xdotool types a character the keymap lacks by binding it to a spare
        # key for that one press; a program that reads the keymap after the
        # next binding (on a busy machine) gets another character or none. So
        # each such character gets a spare key of its own for the session.
        from Xlib import display

        letters = sorted({c for c in text if ord(c) > 0x7E} - self.typed_keys)
        if not letters:
            return
        connection = display.Display(self.display)
        try:
            first = connection.display.info.min_keycode
            count = connection.display.info.max_keycode - first + 1
            keymap = connection.get_keyboard_mapping(first, count)
            spare = [first + i for i, keysyms in enumerate(keymap) if not any(keysyms)]
            for letter in letters:
                if letter in self.typed_keys:
                    continue  # the other case of a letter bound before
                if len(spare) <= SPARE_KEYS_LEFT:
                    raise Failure(f"no spare key left on the keyboard for {letter!r}")
                pair = (letter.lower(), letter.upper())
                # Unicode keysyms; the upper case is the shifted level.
                keysyms = [0x01000000 | ord(c) for c in pair]
                connection.change_keyboard_mapping(spare.pop(0), [keysyms])
                self.typed_keys.update(pair)
            connection.sync()
        finally:
            connection.close()

    def screenshot(self):
        return ImageGrab.grab(xdisplay=self.display).convert("RGB")

    def visible_windows(self, pid, title):
        result = self.xdotool(
            "search", "--all", "--onlyvisible", "--pid", pid, "--name", f"^{re.escape(title)}$",
            check=False,
        )
        return [int(w) for w in result.stdout.split()]

    def mapped_top_windows(self, title):
        """(id, x, y, width, height) of the screen's mapped top-level windows with
        this title; unlike xdotool this also finds popup menus."""
        tree = run(["xwininfo", "-root", "-children"], self.env).stdout
        found = []
        for match in re.finditer(
            r"^\s*(0x[0-9a-f]+) \"(.*)\":.*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)", tree, re.M
        ):
            window, name = int(match.group(1), 16), match.group(2)
            if name != title:
                continue
            # A window may go between the listing and this look.
            info = run(["xwininfo", "-id", str(window)], self.env, check=False).stdout
            if "IsViewable" in info:
                found.append((window, *self.geometry(window, info)))
        return found

    def geometry(self, window, info=None):
        if info is None:
            info = run(["xwininfo", "-id", str(window)], self.env).stdout

        def field(name):
            match = re.search(rf"{name}:\s+(-?\d+)", info)
            if not match:
                raise Failure(f"xwininfo shows no {name}: {info}")
            return int(match.group(1))

        return (
            field("Absolute upper-left X"),
            field("Absolute upper-left Y"),
            field("Width"),
            field("Height"),
        )


# Accessibility ---------------------------------------------------------------


def accessible_app(pid):
    import pyatspi

    desktop = pyatspi.Registry.getDesktop(0)
    # This process runs no event loop, so nothing keeps the cached tree current.
    desktop.clearCache()
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def walk(accessible, parents=()):
    """Every accessible below this one, with its parents; a table's cells
    (the film list has a cell for every row) are read through its table
    interface instead."""
    yield accessible, parents
    if accessible.getRoleName() == "table" and parents:
        return
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, parents + (accessible,))


def find_accessible(root, role, name):
    root.clearCache()
    for accessible, _ in walk(root):
        if accessible.getRoleName() == role and accessible.name == name:
            return accessible
    return None


def labels(root):
    return [accessible.name for accessible, _ in walk(root) if accessible.getRoleName() == "label"]


def is_focused(accessible):
    import pyatspi

    return accessible.getState().contains(pyatspi.STATE_FOCUSED)


def is_showing(accessible):
    import pyatspi

    accessible.clearCache()
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


# The wall --------------------------------------------------------------------


def close(colour, expected, tolerance=TOLERANCE):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


class Wall:
    """Where the program's wall is on the screen and what it must show, from the
    window's real geometry."""

    def __init__(self, window_geometry, films):
        x, y, width, height = window_geometry
        self.window = (x, y)
        self.panel = (x + LEFT_COLUMN, y, width - LEFT_COLUMN, height)
        self.films = films
        panel_height = self.panel[3]
        self.cell_height = panel_height // WALL_ROWS
        # Python's round goes half to even, as the wall's layout does.
        self.cell_width = round(self.cell_height * 0.75)
        wall_width = ((len(films) + 1) // WALL_ROWS + 1) * self.cell_width
        self.max_scroll = wall_width - self.panel[2]

    def screen_point(self, left, ix, iy):
        """The screen point of the image's pixel (ix, iy) when the image's
        Left in the panel is left (its Top is 1)."""
        return self.panel[0] + left + ix, self.panel[1] + 1 + iy

    def visible(self, left, ix, iy):
        px = left + ix
        py = 1 + iy
        return 1 <= px < self.panel[2] - 1 and 1 <= py < self.panel[3] - 1 - SCROLL_BAR

    def poster_rect(self, slot):
        column, row = divmod(slot - 1, WALL_ROWS)
        return (
            column * self.cell_width + 4,
            row * self.cell_height + 4,
            (column + 1) * self.cell_width,
            (row + 1) * self.cell_height,
        )

    def cell_centre(self, slot):
        l, t, r, b = self.poster_rect(slot)
        return (l + r) // 2, (t + b) // 2

    def nearest_film(self, colour):
        if not self.films:
            return None
        best = min(self.films, key=lambda f: sum((a - b) ** 2 for a, b in zip(f.colour, colour)))
        return best if close(colour, best.colour) else None

    def problems(self, image, left):
        """Everything on the screen that differs from the wall drawn with its
        image at Left = left; empty when the wall is right."""
        pixels = image.load()
        found = []

        def pixel(ix, iy):
            return pixels[self.screen_point(left, ix, iy)]

        def expect(what, ix, iy, colour, tolerance=0):
            if not self.visible(left, ix, iy):
                return True
            seen = pixel(ix, iy)
            if close(seen, colour, tolerance):
                return True
            point = self.screen_point(left, ix, iy)
            hint = ""
            film = self.nearest_film(seen)
            if film:
                hint = f" (the colour of film {film.number}'s poster)"
            found.append(
                f"{what} at screen {point} (image {ix},{iy}): expected {colour}, seen {seen}{hint}"
            )
            return False

        # The green frame on the image's outermost pixels, where it shows.
        image_height = 1024
        for iy in range(0, image_height):
            if not expect("green frame, left edge", 0, iy, GREEN):
                break
        for ix in range(max(0, 1 - left), self.panel[2] - left):
            if not expect("green frame, top edge", ix, 0, GREEN):
                break

        columns = 8000 // self.cell_width
        last_slot = min(columns * WALL_ROWS, ((len(self.films) + 1) // WALL_ROWS + 1) * WALL_ROWS)
        for slot in range(1, last_slot + 1):
            l, t, r, b = self.poster_rect(slot)
            film = self.films[slot - 1] if slot <= len(self.films) else None
            what = f"slot {slot} (column {(slot - 1) // WALL_ROWS}, row {(slot - 1) % WALL_ROWS})"
            if film is None:
                # A cell past the last film stays black.
                expect(f"{what}, no film", (l + r) // 2, (t + b) // 2, BLACK)
                continue
            # The poster fills its rectangle, edges included ...
            inner = [
                (x, y)
                for x in (l, l + 2, (l + r) // 2, r - 3, r - 1)
                for y in (t, t + 2, (t + b) // 2, b - 3, b - 1)
            ]
            for x, y in inner:
                if not expect(f"{what}, poster of film {slot}", x, y, film.colour, TOLERANCE):
                    break
            # ... and the 4 pixels left of it and above it are black (the
            # outermost pixel of the image is the green frame).
            for y in (t, (t + b) // 2, b - 1):
                for x in range(l - 4, l):
                    if x > 0 and not expect(f"{what}, black margin left", x, y, BLACK):
                        break
            for x in (l, (l + r) // 2, r - 1):
                for y in range(t - 4, t):
                    if y > 0 and not expect(f"{what}, black margin above", x, y, BLACK):
                        break
            if len(found) > 12:
                break
        return found

    def measured_left(self, image):
        """The image's Left as the screen shows it: from the first poster of row 0
        that can be told by its colour. None when no poster is seen."""
        pixels = image.load()
        y = self.panel[1] + 1 + self.cell_height // 2
        x = self.panel[0] + 1
        end = self.panel[0] + self.panel[2] - 1
        while x < end:
            film = self.nearest_film(pixels[x, y])
            if film is None or (film.number - 1) % WALL_ROWS != 0:
                x += 1
                continue
            start = x
            while x < end and self.nearest_film(pixels[x, y]) is film:
                x += 1
            l, _, r, _ = self.poster_rect(film.number)
            if start > self.panel[0] + 1:
                return start - self.panel[0] - l
            if x < end:
                return x - self.panel[0] - r
        return None

    def check(self, desktop, left, what):
        """Waits until the screen shows the wall at Left = left."""

        def probe():
            image = desktop.screenshot()
            found = self.problems(image, left)
            if not found:
                return True, None
            measured = self.measured_left(image)
            return False, (
                f"{what}: the wall's image should be at Left {left}, the screen shows it at "
                f"Left {measured}; " + "; ".join(found[:6])
            )

        wait_until(what, probe)


# The program -----------------------------------------------------------------


class Program:
    """The program started in folder with arguments; with capture its output
    is kept for communicate(), else it goes to the session's program.log."""

    def __init__(self, desktop, binary, folder, arguments=(), capture=False):
        self.desktop = desktop
        output = {"stdout": subprocess.PIPE, "stderr": subprocess.PIPE, "text": True}
        if not capture:
            log = open(os.path.join(desktop.root, "program.log"), "ab")
            output = {"stdout": log, "stderr": subprocess.STDOUT}
        self.process = desktop.processes.start(
            [binary, *arguments], cwd=folder, env=desktop.env, **output
        )
        self.pid = self.process.pid

    def alive(self):
        return self.process.poll() is None

    def main_window(self):
        def probe():
            if not self.alive():
                raise Failure(f"the program ended with {self.process.returncode}")
            windows = self.desktop.visible_windows(self.pid, MAIN_TITLE)
            return bool(windows), windows[0] if windows else "no window yet"

        return wait_until(f'the main window "{MAIN_TITLE}"', probe)

    def accessible(self):
        def probe():
            app = accessible_app(self.pid)
            if app is None:
                return False, "the program is not on the accessibility bus"
            frame = find_accessible(app, "filler", MAIN_TITLE) or find_accessible(
                app, "frame", MAIN_TITLE
            )
            return frame is not None, frame or "no main window in the accessibility tree"

        return wait_until("the program on the accessibility bus", probe)

    def labels(self):
        """The texts of the labels of all the program's windows; none while it
        is not on the accessibility bus."""
        app = accessible_app(self.pid)
        return labels(app) if app is not None else []

    def end(self):
        self.desktop.processes.stop(self.process)


class Mouse:
    def __init__(self, desktop):
        self.desktop = desktop

    def move(self, x, y):
        # xdotool's own --sync waits for a motion, and there is none when the
        # pointer is already there.
        self.desktop.xdotool("mousemove", x, y)

        def arrived():
            where = self.desktop.xdotool("getmouselocation", "--shell").stdout
            return f"X={x}\n" in where and f"Y={y}\n" in where, where.replace("\n", " ")

        wait_until(f"the pointer at {x}, {y}", arrived)

    def press(self, x, y, button=1):
        self.move(x, y)
        self.desktop.xdotool("mousedown", button)

    def release(self, button=1):
        self.desktop.xdotool("mouseup", button)

    def click(self, x, y, button=1):
        self.move(x, y)
        self.desktop.xdotool("click", button)


# Running a suite -------------------------------------------------------------


def run_test(results, name, body):
    """Runs one test, prints its PASS or FAIL line and adds (name, passed) to
    results; returns whether it passed."""
    started = time.monotonic()
    try:
        body()
    except Failure as failure:
        results.append((name, False))
        print(f"FAIL {name}: {failure}", flush=True)
        return False
    except Exception:
        results.append((name, False))
        print(f"FAIL {name}: unexpected error\n{traceback.format_exc()}", flush=True)
        return False
    results.append((name, True))
    print(f"PASS {name} ({time.monotonic() - started:.1f} s)", flush=True)
    return True


def in_session(args, prefix, body):
    """Returns body(processes, root) for a fresh temporary folder root named
    with prefix; every process started is ended on the way out, also on a stop
    from outside, and the folder goes unless --keep."""
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    signal.signal(signal.SIGHUP, lambda *_: sys.exit(129))
    processes = Processes()
    root = tempfile.mkdtemp(prefix=prefix)
    try:
        return body(processes, root)
    finally:
        processes.stop_all()
        if args.keep:
            print(f"kept {root}")
        else:
            shutil.rmtree(root, ignore_errors=True)


def run_suite(args, prefix, label, make_suite, timed=None):
    """Runs the suite that make_suite(processes, root) builds, prints how
    long it took ("TIMED took N s") when timed is given, the program's output
    when a test failed, and "LABEL: N passed, N failed"; returns the exit
    status; CI reads the closing line."""

    def body(processes, root):
        started = time.monotonic()
        suite = make_suite(processes, root)
        suite.run()
        passed = sum(1 for _, ok in suite.results if ok)
        failed = len(suite.results) - passed
        if timed:
            print(f"{timed} took {time.monotonic() - started:.0f} s")
        if failed:
            log = os.path.join(root, "program.log")
            if os.path.exists(log):
                print("The program's output:")
                print(open(log, errors="replace").read()[-4000:])
        print(f"{label}: {passed} passed, {failed} failed")
        return 1 if failed else 0

    return in_session(args, prefix, body)


ONLY_HELP = "run only the tests whose names contain this text"


class Suite:
    """The cases of one suite, on an X session of their own. A subclass puts
    its cases in cases(); the helpers below work on the program on show:
    self.program, its window self.window_id and its accessible frame
    self.frame."""

    def __init__(self, args, processes, root):
        self.args = args
        self.processes = processes
        self.root = root
        self.results = []
        self.desktop = None
        self.mouse = None
        self.program = None

    def make_desktop(self):
        return Desktop(self.processes, self.root)

    def run(self):
        try:
            self.desktop = self.make_desktop()
        except Failure as failure:
            self.skip_rest(["the X session"], str(failure))
            return
        self.mouse = Mouse(self.desktop)
        self.cases()

    def test(self, name, body):
        """Runs the case unless --only names others; returns whether it
        passed (True when not run)."""
        if self.args.only and self.args.only not in name:
            return True
        return run_test(self.results, name, body)

    def run_group(self, start_name, start, tests, chained=False):
        """Runs start, which starts the program (whatever --only says: the
        cases build on it), then tests, each (name, body), and ends the
        program. Chained cases build on each other: a failure skips the rest,
        and --only runs all of them or none."""
        names = [name for name, _ in tests]
        if chained and self.args.only and not any(self.args.only in name for name in names):
            return
        if not run_test(self.results, start_name, start):
            self.skip_rest(names, "the program did not start")
            return
        for index, (name, body) in enumerate(tests):
            if not chained:
                self.test(name, body)
            elif not run_test(self.results, name, body):
                self.skip_rest(names[index + 1 :], "an earlier step failed")
                break
        self.program.end()

    def skip_rest(self, names, reason):
        for name in names:
            self.results.append((name, False))
            print(f"FAIL {name}: not run, {reason}", flush=True)

    # The program on show

    def open_catalogue(self, name, films, records=None):
        """Writes the films as a catalogue in the session's folder name
        (records.dat from records when given), starts the program on it and
        waits for its window and its accessible frame; returns the folder."""
        folder = os.path.join(self.root, name)
        fixture.write_catalogue(folder, films, records=records)
        self.start_on(folder, films)
        return folder

    def start_on(self, folder, films):
        """Starts the program on the catalogue of films in folder and waits
        for its window and its accessible frame."""
        self.films = films
        self.program = Program(self.desktop, self.args.program, folder)
        self.window_id = self.program.main_window()
        self.wall = Wall(self.desktop.geometry(self.window_id), films)
        self.frame = self.program.accessible()

    def control(self, role, name):
        control = find_accessible(self.frame, role, name)
        if control is None:
            raise Failure(f'no {role} named "{name}"')
        control.clearCache()
        return control

    def text_of(self, role, name):
        return self.control(role, name).queryText().getText(0, -1)

    def extents(self, control):
        import pyatspi

        control.clearCache()
        x, y, width, height = control.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        if width <= 0 or height <= 0:
            raise Failure(f'"{control.name}" has no extent on the screen: {width} x {height}')
        return x, y, width, height

    def centre(self, control):
        x, y, width, height = self.extents(control)
        return x + width // 2, y + height // 2

    def keys(self, *keys):
        """Key presses to the main window, with no modifier held."""
        self.desktop.xdotool("windowfocus", "--sync", self.window_id)
        self.desktop.xdotool("key", "--clearmodifiers", *keys)

    def expect_no_box(self, program, what):
        """Waits until the program shows no message box."""
        wait_until(what, lambda: (not self.desktop.visible_windows(program.pid, BOX_TITLE),
                                  "still open"))

    def expect_focus(self, control, what):
        wait_until(what, lambda: (is_focused(control), "not focused"))

    def expect_details(self, number, what):
        title = self.films[number - 1].title

        def shown():
            seen = self.text_of("text", "Название")
            return seen == title, f'"Название" reads {seen!r}, expected {title!r}'

        wait_until(f"{what}: the details of film {number}", shown)


def parse_args(doc, only_help=ONLY_HELP, more=None):
    """The suite's command line (its description the first line of doc); more
    adds options of its own. The programs of the build must be there."""
    parser = argparse.ArgumentParser(description=doc.split("\n")[0])
    parser.add_argument("--build", required=True, help="the build folder with the programs")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    parser.add_argument("--only", help=only_help)
    if more:
        more(parser)
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    args.program = os.path.join(args.build, "zarvesta")
    args.catalogue_tool = os.path.join(args.build, "tools", "zarvesta-catalogue")
    for binary in (args.program, args.catalogue_tool):
        if not os.access(binary, os.X_OK):
            sys.exit(f"{binary} is missing: build it first")
    return args


def main(doc, prefix, label, suite, timed=None, only_help=ONLY_HELP):
    """The main of a suite script: its command line, then the Suite subclass
    suite in a session of its own; returns the exit status."""
    args = parse_args(doc, only_help)
    return run_suite(args, prefix, label, lambda processes, root: suite(args, processes, root),
                     timed=timed)
