"""End-to-end tests of the real program in an X server with real input.

Starts Xvfb, the accessibility bus and the program on small catalogues of
solid-colour posters, drives it with xdotool and checks what the screen, the
accessibility tree, a fake magnet handler and the clipboard show. Run it from
Debian's own python3 (pyatspi and PIL are Debian packages), inside a session
bus: scripts/test-e2e does both.

  e2e.py --build BUILD_DIR              run the tests
  e2e.py --build BUILD_DIR --screenshot OUT.png
                                        write a screenshot of the demo catalogue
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

from PIL import Image, ImageGrab

# No bytecode cache in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fixture  # noqa: E402

APP_ID = "io.github.zarvesta.Zarvesta"
MAIN_TITLE = "Зарвеста"
# The message boxes carry the application's title: the program file's name.
BOX_TITLE = "zarvesta"
MAGNET_PREFIX = "magnet:?xt=urn:btih:"

LEFT_COLUMN = 393  # the left column's width; the wall panel is the rest
SCROLL_BAR = 16  # the wall's scroll bar along the panel's bottom, above its bevel
WALL_ROWS = 5  # the row count the program starts with
PREVIEW = (180, 250)
MAGNET_BAR_Y = 1 + 256 + 240 + 13  # the middle of the bar in the window's client area
# In the window's client area: the middle of "О программе" (left 280, top 11,
# 81 x 31 in the preview panel, which sits 1 pixel inside the left column),
# and a point of the preview panel where nothing is, left of the preview.
ABOUT_BUTTON = (1 + 280 + 81 // 2, 1 + 11 + 31 // 2)
PREVIEW_PANEL_BLANK = (40, 150)
ABOUT_TITLE = "О программе"

GREEN = (0, 128, 0)
BLACK = (0, 0, 0)
TOLERANCE = 24  # how far a JPEG's solid colour may come out from the one asked for

SCREEN = (1400, 1000)
WAIT = 20.0  # seconds any one expected change may take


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
    def __init__(self, desktop, binary, folder):
        self.desktop = desktop
        self.process = desktop.processes.start(
            [binary],
            cwd=folder,
            env=desktop.env,
            stdout=open(os.path.join(desktop.root, "program.log"), "ab"),
            stderr=subprocess.STDOUT,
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
    """The main of a suite script: runs the suite that make_suite(processes,
    root) builds (None when it could not be built and said why), prints how
    long it took ("TIMED took N s") when timed is given, the program's output
    when a test failed, and "LABEL: N passed, N failed"; returns the exit
    status; CI reads the closing line."""

    def body(processes, root):
        started = time.monotonic()
        suite = make_suite(processes, root)
        if suite is None:
            return 1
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


# The tests -------------------------------------------------------------------

FILM_COUNT = 62  # 12 full columns and 2 films more: wider than the panel


class Suite:
    def __init__(self, args, processes, root):
        self.args = args
        self.processes = processes
        self.root = root
        self.results = []
        self.desktop = None

    def test(self, name, body):
        if self.args.only and self.args.only not in name and body != self.start_main:
            return True
        return run_test(self.results, name, body)

    def skip_rest(self, names, reason):
        for name in names:
            self.results.append((name, False))
            print(f"FAIL {name}: not run, {reason}", flush=True)

    # Installed files

    def installed_files(self):
        prefix = os.path.join(self.root, "install")
        run(["cmake", "--install", self.args.build, "--prefix", prefix], os.environ, timeout=120)
        share = os.path.join(prefix, "share")
        expected = [
            os.path.join(prefix, "bin", "zarvesta"),
            os.path.join(prefix, "bin", "zarvesta-catalogue"),
            os.path.join(share, "applications", f"{APP_ID}.desktop"),
            os.path.join(share, "metainfo", f"{APP_ID}.metainfo.xml"),
            os.path.join(share, "icons", "hicolor", "scalable", "apps", f"{APP_ID}.svg"),
        ]
        missing = [path for path in expected if not os.path.isfile(path)]
        for size in (16, 32, 48, 64, 128, 256):
            icon = os.path.join(
                share, "icons", "hicolor", f"{size}x{size}", "apps", f"{APP_ID}.png"
            )
            if not os.path.isfile(icon):
                missing.append(icon)
                continue
            with Image.open(icon) as picture:
                if picture.size != (size, size):
                    raise Failure(f"{icon} is {picture.size}, expected {size} x {size}")
        if missing:
            raise Failure("not installed: " + ", ".join(missing))
        for binary in expected[:2]:
            if not os.access(binary, os.X_OK):
                raise Failure(f"{binary} is not executable")
        run(["desktop-file-validate", expected[2]], os.environ)
        run(["appstreamcli", "validate", "--no-net", expected[3]], os.environ)
        entry = open(expected[2], encoding="utf-8").read()
        for line in ("Name=Зарвеста", f"Icon={APP_ID}", "Exec=zarvesta --user-catalogue %f"):
            if line not in entry.splitlines():
                raise Failure(f'{expected[2]} has no line "{line}"')
        if not re.search(r"^Categories=(.*;)?AudioVideo;", entry, re.M):
            raise Failure(f"{expected[2]} is not in the category AudioVideo")

    # xdg-open itself

    def xdg_open_reaches_the_fake_handler(self):
        link = MAGNET_PREFIX + "test"
        run(["xdg-open", link], self.desktop.env)
        seen = wait_until(
            "the fake handler to receive the link",
            lambda: (bool(self.desktop.magnet_links()), self.desktop.magnet_links()),
        )
        self.desktop.clear_magnet_links()
        if seen != [link]:
            raise Failure(f"the handler got {seen}, expected [{link!r}]")

    # The main window on a catalogue of solid posters

    def start_main(self):
        folder = os.path.join(self.root, "catalogue")
        self.films = fixture.make_films(FILM_COUNT)
        fixture.write_catalogue(folder, self.films)
        self.program = Program(self.desktop, self.args.program, folder)
        window = self.program.main_window()
        self.wall = Wall(self.desktop.geometry(window), self.films)
        self.window_id = window
        self.mouse = Mouse(self.desktop)

    def wall_at_start(self):
        wall = self.wall
        if wall.max_scroll <= 0:
            raise Failure(f"the fixture's wall should be wider than the panel {wall.panel}")
        # The image starts at its design place, 1 pixel inside the panel.
        wall.check(self.desktop, 1, "the wall as first drawn")

    def window_class_matches_entry(self):
        # On X11 the desktop ties a window to its menu entry and icon by the
        # window's class.
        entry = os.path.join(
            os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "desktop",
            f"{APP_ID}.desktop",
        )
        match = re.search(r"^StartupWMClass=(.*)$", open(entry, encoding="utf-8").read(), re.M)
        if not match:
            raise Failure(f"{entry} names no StartupWMClass")
        output = run(["xprop", "-id", str(self.window_id), "WM_CLASS"], self.desktop.env).stdout
        classes = re.findall(r'"([^"]*)"', output)
        if len(classes) != 2 or classes[1] != match.group(1):
            raise Failure(
                f"the window's WM_CLASS is {output.strip()!r}, the desktop entry expects the "
                f"class {match.group(1)!r}"
            )

    def accessible_names(self):
        frame = self.program.accessible()
        controls = ("push button", "check box", "toggle button", "text", "table", "scroll bar",
                    "radio button", "combo box", "spin button", "slider")
        unnamed = []
        names = set()
        for accessible, parents in walk(frame):
            role = accessible.getRoleName()
            names.add((role, accessible.name.strip()))
            # The scroll bars of a memo or the list are parts of that control.
            if any(p.getRoleName() in ("text", "table") for p in parents):
                continue
            if role in controls and not accessible.name.strip():
                parent = parents[-1]
                siblings = [
                    parent.getChildAtIndex(i).name
                    for i in range(parent.childCount)
                    if parent.getChildAtIndex(i).name
                ]
                unnamed.append(f"{role} beside {siblings}")
        expected = [
            ("filler", "Стена постеров"),
            ("filler", "Постер фильма"),
            ("filler", "Magnet-ссылка"),
            ("table", "Список фильмов"),
            ("text", "Описание"),
            ("push button", "О программе"),
        ]
        expected += [("check box", c) for c in ("4 ряда", "5 рядов", "7 рядов", "10 рядов")]
        expected += [
            ("text", c)
            for c in ("Название", "Категория", "Год выпуска", "Время", "Премьера", "Режиссер",
                      "В ролях", "Постер", "Magnet")
        ]
        expected += [("push button", c) for c in ("Открыть", "Добавить", "Удалить", "Сохранить")]
        expected += [("check box", c) for c in ("Фильм", "Мультфильм", "Советский", "Российский")]
        missing = [f"{role} {name!r}" for role, name in expected if (role, name) not in names]
        if missing or unnamed:
            raise Failure(
                "controls without their names: "
                + ", ".join(missing + [f"a {u} has no name" for u in unnamed])
            )

    def click_shows_film(self):
        wall, film = self.wall, self.films[7]  # film 8: column 1, row 2
        ix, iy = wall.cell_centre(film.number)
        self.mouse.click(*wall.screen_point(1, ix, iy))

        window_x, window_y = wall.window

        def preview():
            image = self.desktop.screenshot()
            pixels = image.load()
            inside = [
                (x, y)
                for y in range(window_y, window_y + 260)
                for x in range(window_x, window_x + LEFT_COLUMN, 2)
                if close(pixels[x, y], film.colour)
            ]
            if not inside:
                return False, "no pixel of the film's colour in the left column's top panel"
            left = min(x for x, _ in inside) - window_x
            right = max(x for x, _ in inside) - window_x
            top = min(y for _, y in inside) - window_y
            bottom = max(y for _, y in inside) - window_y
            box = (left, top, right, bottom)
            right_place = 80 <= left <= 84 and 0 <= top <= 4 and abs(right - left + 1 - 180) <= 2
            return right_place and bottom - top + 1 == PREVIEW[1], (
                f"the colour {film.colour} covers {box} of the client area, expected "
                f"{PREVIEW[0]} x {PREVIEW[1]} pixels at x 80..260"
            )

        wait_until(f"the preview to show film {film.number}'s poster", preview)
        # The first click also brings the wall from its design Left 1 to 0.
        wall.check(self.desktop, 0, "the wall after the first click")

        frame = self.program.accessible()

        def title():
            edit = find_accessible(frame, "text", "Название")
            if edit is None:
                return False, 'no text box named "Название"'
            text = edit.queryText().getText(0, -1)
            return text == film.title, f'"Название" reads {text!r}, expected {film.title!r}'

        wait_until("the title box to show the clicked film", title)

    def magnet_bar_opens_link(self):
        film = self.films[7]
        self.desktop.clear_magnet_links()
        x, y = self.wall.window
        self.mouse.click(x + LEFT_COLUMN // 2, y + MAGNET_BAR_Y)
        expected = [MAGNET_PREFIX + film.magnet_hash]

        def handled():
            links = self.desktop.magnet_links()
            return bool(links), links

        seen = wait_until("the magnet handler to be called", handled)
        time.sleep(0.5)  # a second call would come at once; give it the time to show
        seen = self.desktop.magnet_links()
        if seen != expected:
            raise Failure(f"the magnet handler received {seen}, expected {expected}")
        if os.path.exists(self.desktop.browser_log):
            raise Failure("xdg-open fell back to a web browser")

    def magnet_bar_copies_link(self):
        film = self.films[7]
        self.desktop.clear_magnet_links()
        x, y = self.wall.window
        click = (x + LEFT_COLUMN // 2, y + MAGNET_BAR_Y)
        self.mouse.click(*click, button=3)

        # Qt keeps its popup menus out of the accessibility tree; the menu is
        # the program's new window at the pointer. Its one item is the copy.
        def popups():
            return [
                window
                for window, left, top, _, _ in self.desktop.mapped_top_windows(BOX_TITLE)
                if abs(left - click[0]) <= 2 and abs(top - click[1]) <= 2
            ]

        popup = wait_until(
            "the magnet bar's context menu",
            lambda: (bool(popups()), popups()[0] if popups() else "no popup window at the pointer"),
        )
        try:
            self.desktop.xdotool("key", "Down", "Return")
            wait_until("the context menu to close", lambda: (popup not in popups(), "still open"))
        finally:
            # A menu left open would hold the pointer for the later tests.
            if popup in popups():
                self.desktop.xdotool("key", "Escape")
        expected = MAGNET_PREFIX + film.magnet_hash

        def clipboard():
            result = run(["xclip", "-o", "-selection", "clipboard"], self.desktop.env, timeout=10,
                         check=False)
            return result.stdout == expected, f"the clipboard holds {result.stdout!r}"

        wait_until("the link on the clipboard", clipboard)
        if self.desktop.magnet_links():
            raise Failure("copying the link also opened it")

    def drag_moves_wall(self):
        wall, mouse = self.wall, self.mouse
        row_y = wall.screen_point(0, 0, wall.cell_height + wall.cell_height // 2)[1]
        press_x = wall.panel[0] + wall.panel[2] - 120

        # Held: a move by a multiple of 4 moves the wall by it; 2 pixels more
        # are not a step, so the wall stays; the release applies the rest.
        mouse.press(press_x, row_y)
        mouse.move(press_x - 40, row_y)
        wall.check(self.desktop, -40, "the wall while dragged 40 pixels to the left")
        mouse.move(press_x - 42, row_y)
        time.sleep(0.5)  # nothing is to change; give a wrong step the time to show
        wall.check(self.desktop, -40, "the wall dragged 42 pixels, between two steps")
        mouse.release()
        wall.check(self.desktop, -42, "the wall released after a drag of 42 pixels")

        # A drag of 200 pixels in uneven moves ends exactly 200 pixels on.
        self.drag(press_x, row_y, [-7, -30, -50, -3, -110], -42)

        # Far to the left the wall stops at its end; far to the right at its start.
        self.drag(press_x, row_y, [-250, -250, -250, -250], -42 - 200)
        self.drag(wall.panel[0] + 20, row_y, [300, 300, 300], -wall.max_scroll)

    def wheel_scrolls_a_column(self):
        # The drags above leave the wall at its start.
        wall, mouse = self.wall, self.mouse
        bar = find_accessible(self.program.accessible(), "scroll bar", "Прокрутка стены")
        if bar is None:
            raise Failure('no scroll bar named "Прокрутка стены"')
        x = wall.panel[0] + wall.panel[2] // 2
        mouse.move(x, wall.screen_point(0, 0, wall.cell_height)[1])
        # X buttons 4 and 5 are the wheel's notches, 6 and 7 a horizontal
        # wheel's or a touchpad's swipe to the left and the right.
        steps = (
            (["click", 5], 1, "a notch towards the user"),
            (["keydown", "shift", "click", 5, "keyup", "shift"], 2, "Shift with a notch"),
            (["click", 7], 3, "a swipe to the right"),
            (["click", 4], 2, "a notch away from the user"),
            (["click", "--repeat", 4, 4], 0, "notches beyond the start"),
        )
        for command, columns, what in steps:
            self.desktop.xdotool(*command)
            offset = columns * wall.cell_width
            wall.check(self.desktop, -offset, f"the wall after {what}")

            def position():
                bar.clearCache()
                value = bar.queryValue().currentValue
                return value == offset, f"the bar is at {value}"

            wait_until(f"the bar at {offset} after {what}", position)

    def drag(self, x, y, moves, left_before):
        wall, mouse = self.wall, self.mouse
        mouse.press(x, y)
        for step in moves:
            x += step
            mouse.move(x, y)
        mouse.release()
        offset = -left_before + -sum(moves)
        offset = min(max(offset, 0), wall.max_scroll)
        wall.check(self.desktop, -offset, f"the wall after a drag by {sum(moves)} pixels")
        return -offset

    def resize_redraws_wall(self):
        # A client height of 830 gives cells 166 high, and 166 x 0.75 = 124.5
        # rounds to the even 124.
        size = (1100, 830)
        wall = self.wall
        row_y = wall.screen_point(0, 0, wall.cell_height // 2)[1]
        left = self.drag(wall.panel[0] + wall.panel[2] // 2, row_y, [-100], 0)
        self.desktop.xdotool("windowsize", "--sync", self.window_id, *size)

        def resized():
            geometry = self.desktop.geometry(self.window_id)
            return geometry[2:] == size, f"the window is {geometry}"

        wait_until(f"the window at {size[0]} x {size[1]}", resized)
        self.wall = Wall(self.desktop.geometry(self.window_id), self.films)
        if (self.wall.cell_height, self.wall.cell_width) != (166, 124):
            raise Failure(f"the resized panel gives cells of {self.wall.cell_width} x "
                          f"{self.wall.cell_height}, not the 124 x 166 this test is about")
        # The wall is drawn for the new size where the drag left it.
        self.wall.check(self.desktop, left, "the wall redrawn for the resized window")

    def editor_shortcut(self):
        frame = self.program.accessible()
        editor = [find_accessible(frame, "push button", name) for name in ("Открыть", "Сохранить")]
        editor.append(find_accessible(frame, "text", "Magnet"))
        if any(control is None for control in editor) or any(is_showing(c) for c in editor):
            raise Failure("the editing panel should be there, hidden, before Ctrl+E")
        # From a one-line box, which has a Ctrl+E of its own.
        import pyatspi

        title = find_accessible(frame, "text", "Название")
        x, y, width, height = title.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.desktop.xdotool("windowfocus", "--sync", self.window_id)
        self.mouse.click(x + width // 2, y + height // 2)
        wait_until("the title box to have the focus",
                   lambda: (title.getState().contains(pyatspi.STATE_FOCUSED), "not focused"))
        self.desktop.xdotool("key", "--clearmodifiers", "ctrl+e")

        def shown():
            hidden = [c.name for c in editor if not is_showing(c)]
            return not hidden, f"still hidden: {hidden}"

        wait_until("Ctrl+E to show the editing panel", shown)

    def right_and_middle_presses_capture_nothing(self):
        wall, mouse = self.wall, self.mouse
        row_y = wall.screen_point(0, 0, wall.cell_height + wall.cell_height // 2)[1]
        panel_x = wall.panel[0]
        # From the wall's start: drags to the right until it can go no further.
        for _ in range(3):
            mouse.press(panel_x + 20, row_y)
            mouse.move(panel_x + 620, row_y)
            mouse.release()
        wall.check(self.desktop, 0, "the wall dragged back to its start")
        blank = (wall.window[0] + PREVIEW_PANEL_BLANK[0], wall.window[1] + PREVIEW_PANEL_BLANK[1])
        press_x = panel_x + 400
        left = 0
        for button, name in ((3, "right"), (2, "middle")):
            mouse.press(press_x, row_y, button)
            mouse.move(press_x - 40, row_y)
            wall.check(self.desktop, left - 40, f"the wall dragged 40 pixels with the {name} button")
            # Off the wall its moves and its release are not the wall's ...
            mouse.move(*blank)
            mouse.release(button)
            time.sleep(0.5)  # nothing is to change; give a wrong move the time to show
            wall.check(self.desktop, left - 40,
                       f"the wall after the {name} button went off it and was released there")
            # ... so the drag goes on with no button held, until a release on the wall.
            mouse.move(press_x - 80, row_y)
            left -= 80
            wall.check(self.desktop, left, f"the wall following the pointer after the {name} drag")
            mouse.click(press_x - 80, row_y)
            mouse.move(press_x - 120, row_y)
            time.sleep(0.5)
            wall.check(self.desktop, left, f"the wall after a click ended the {name} drag")
        # A right press on the preview panel released over the wall runs the
        # wall's release: 100 pixels left of the last press point moves it by 100.
        mouse.press(*blank, button=3)
        mouse.move(press_x - 180, row_y)
        mouse.release(3)
        wall.check(self.desktop, left - 100, "the wall after a right press elsewhere, released on it")

    def enter_clicks_focused_button(self):
        pid = self.program.pid
        x, y = self.wall.window

        def about_open(expected):
            def probe():
                windows = self.desktop.visible_windows(pid, ABOUT_TITLE)
                return bool(windows) == expected, windows[0] if windows else "no About window"

            return wait_until(f"the About window {'open' if expected else 'closed'}", probe)

        def close_with(key):
            about = about_open(True)
            # "ОК" has the focus when the window opens; the focus goes to the
            # new window as a window manager would give it.
            self.desktop.xdotool("windowfocus", "--sync", about)
            self.desktop.xdotool("key", key)
            about_open(False)

        # The click also gives "О программе" the focus, which it has again
        # when the main window is active again.
        self.mouse.click(x + ABOUT_BUTTON[0], y + ABOUT_BUTTON[1])
        close_with("Return")
        self.desktop.xdotool("windowfocus", "--sync", self.window_id)
        self.desktop.xdotool("key", "KP_Enter")
        close_with("KP_Enter")

    # A poster that is not a JPEG

    def broken_poster_shows_message(self):
        folder = os.path.join(self.root, "broken")
        films = fixture.make_films(3)
        fixture.write_catalogue(folder, films, broken_posters={1})
        program = Program(self.desktop, self.args.program, folder)
        boxes = 0
        try:
            # Every drawing of the wall stops at the same file and says so; each
            # box is closed with the keyboard until the window stands alone.
            while True:
                def box():
                    if not program.alive():
                        raise Failure(f"the program ended with {program.process.returncode}")
                    windows = self.desktop.visible_windows(program.pid, BOX_TITLE)
                    return bool(windows), windows[0] if windows else "no message box"

                try:
                    window = wait_until(
                        f'a message box titled "{BOX_TITLE}"', box, timeout=WAIT if not boxes else 3
                    )
                except Failure:
                    if boxes:
                        break
                    raise
                boxes += 1
                if boxes > 10:
                    raise Failure("the message box keeps coming back")
                if boxes == 1:
                    self.check_box_text(program)
                self.desktop.xdotool("windowfocus", "--sync", window)
                self.desktop.xdotool("key", "Return")
                wait_until(
                    "the message box to close after Return",
                    lambda: (window not in self.desktop.visible_windows(program.pid, BOX_TITLE),
                             "still open"),
                )
            program.main_window()
            time.sleep(0.5)
            if not program.alive():
                raise Failure(f"the program ended with {program.process.returncode}")
        finally:
            program.end()

    def check_box_text(self, program):
        expected = "JPEG error #53."

        def text():
            app = accessible_app(program.pid)
            if app is None:
                return False, "the program is not on the accessibility bus"
            labels = [a.name for a, _ in walk(app) if a.getRoleName() == "label"]
            return expected in labels, f"the labels read {labels}"

        wait_until(f'the message box to say "{expected}"', text)

    # Running

    def run(self):
        self.test("install puts the programs, desktop entry, icons and metainfo in place",
                  self.installed_files)
        try:
            self.desktop = Desktop(self.processes, self.root)
        except Failure as failure:
            self.skip_rest(["the X session"], str(failure))
            return
        self.test("xdg-open hands a magnet link to the registered handler",
                  self.xdg_open_reaches_the_fake_handler)
        main_tests = [
            ("the wall shows every poster in its cell, column by column", self.wall_at_start),
            ("the window's class is the one the desktop entry names",
             self.window_class_matches_entry),
            ("every control has its name for assistive technology", self.accessible_names),
            ("a click on a poster shows the film: preview and title", self.click_shows_film),
            ("a click on the magnet bar hands the film's link to the handler",
             self.magnet_bar_opens_link),
            ("the magnet bar's context menu copies the link", self.magnet_bar_copies_link),
            ("dragging moves the wall in steps of 4 pixels, within its ends",
             self.drag_moves_wall),
            ("the wheel scrolls the wall a column a notch, through its bar",
             self.wheel_scrolls_a_column),
            ("a resize redraws the wall for the new panel, where it was scrolled",
             self.resize_redraws_wall),
            ("Ctrl+E from a one-line box shows the editing panel", self.editor_shortcut),
            ("right and middle presses capture nothing; a release on the wall is the wall's",
             self.right_and_middle_presses_capture_nothing),
            ("Return and the keypad's Enter click the focused button",
             self.enter_clicks_focused_button),
        ]
        if self.test("the program starts on a catalogue of solid posters", self.start_main):
            for name, body in main_tests:
                self.test(name, body)
            self.program.end()
        else:
            self.skip_rest([name for name, _ in main_tests], "the program did not start")
        self.test("a poster that is not a JPEG gives a message box, and the program goes on",
                  self.broken_poster_shows_message)


def settled(desktop, what):
    """The screen once two grabs a moment apart are the same."""
    last = [None]

    def probe():
        image = desktop.screenshot()
        same = last[0] is not None and image.tobytes() == last[0].tobytes()
        last[0] = image
        return same, "the screen still changes"

    wait_until(what, probe, interval=0.3)
    return last[0]


def screenshot(args, processes, root):
    """The main window on the demo catalogue, a film shown, as a small PNG."""
    folder = os.path.join(root, "demo")
    run([args.catalogue_tool, "demo", folder], dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    # A screen of the window's design size: unmaximised, it fills the screen.
    desktop = Desktop(processes, root, screen=(1243, 838))
    program = Program(desktop, args.program, folder)
    window = program.main_window()
    x, y, width, height = desktop.geometry(window)
    wall = Wall((x, y, width, height), [])

    def drawn():
        pixels = desktop.screenshot().load()
        frame = pixels[wall.screen_point(1, 0, 0)]
        poster = pixels[wall.screen_point(1, *wall.cell_centre(1))]
        return frame == GREEN and poster != BLACK, f"frame {frame}, first poster {poster}"

    wait_until("the demo wall", drawn)
    settled(desktop, "the demo wall to be drawn")
    preview = (x + 80 + PREVIEW[0] // 2, y + PREVIEW[1] // 2)
    blank = desktop.screenshot().getpixel(preview)
    Mouse(desktop).click(*wall.screen_point(1, *wall.cell_centre(7)))
    wait_until(
        "the preview to show the clicked film",
        lambda: (desktop.screenshot().getpixel(preview) != blank, "the preview is still blank"),
    )
    image = settled(desktop, "the film to be shown").crop((x, y, x + width, y + height))
    program.end()
    # A palette keeps the picture small; the posters' gradients need no more.
    image = image.quantize(colors=128, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    image.save(args.screenshot, optimize=True)
    print(f"Wrote {args.screenshot} ({os.path.getsize(args.screenshot) // 1024} KiB)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", required=True, help="the build folder with the programs")
    parser.add_argument("--screenshot", help="write a screenshot of the demo catalogue here")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    parser.add_argument(
        "--only",
        help="run only the tests whose names contain this text (the main window's tests "
        "build on each other, so one of them alone may find another state)",
    )
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    args.program = os.path.join(args.build, "zarvesta")
    args.catalogue_tool = os.path.join(args.build, "tools", "zarvesta-catalogue")
    for binary in (args.program, args.catalogue_tool):
        if not os.access(binary, os.X_OK):
            sys.exit(f"{binary} is missing: build it first")

    if args.screenshot:
        in_session(args, "zarvesta-e2e-", lambda processes, root: screenshot(args, processes, root))
        return 0
    return run_suite(
        args,
        "zarvesta-e2e-",
        "e2e",
        lambda processes, root: Suite(args, processes, root),
        timed="end-to-end tests",
    )


if __name__ == "__main__":
    sys.exit(main())
