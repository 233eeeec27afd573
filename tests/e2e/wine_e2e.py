# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end tests of the Windows build's window under Wine beside the Linux
build's window, on one demo catalogue in a folder named in Cyrillic: the wall
compared cell by cell, a pick that shows the film, and a store and Сохранить
that write the same files.

The Windows tool writes the demo catalogue under Wine; each window gets a copy
of it, on one Xvfb screen under openbox, which maximises both to the same
client area (without a window manager Wine keeps the window's X size while
Windows lays it out maximised). The Linux window runs first and leaves what it showed and wrote; the
Windows window gets the same real input (xdotool) at the same places of its
client area and must show and write the same. The places of the controls are
read from the Linux window's accessibility tree; the Windows window is seen
only on the screen, through the clipboard and in its files. Stands on
harness.py; scripts/test-wine runs it:

  wine_e2e.py --build LINUX_BUILD --windows WINDOWS_BUILD [--keep] [--only TEXT]

WINEPREFIX names the Wine prefix (default: wine-prefix in WINDOWS_BUILD),
with fonts in its Fonts folder.
"""

import json
import os
import shutil
import subprocess
import sys
import time

# No bytecode cache in the source tree.
sys.dont_write_bytecode = True
from PIL import Image, ImageChops  # noqa: E402

import harness  # noqa: E402
from e2e import settled  # noqa: E402
from placement import FramedDesktop  # noqa: E402
from harness import (  # noqa: E402
    BLACK, BOX_TITLE, SCROLL_BAR, WALL_ROWS, Failure, Program, Wall, is_showing,
    wait_until, walk,
)

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
FOLDER = ("Фильмы", "Демо")
SEED = "1930"
PICK = 8  # column 1, row 2
NEW_TITLE = "Ёжик в тумане"
NEW_YEAR = "1975"
COPY_MARKER = "nothing copied yet"
PREVIEW = (180, 250)
# The libjpeg of Debian's PIL rounds a few pixels of a poster otherwise than
# the program's decoder does (seen: at most 3 levels); a wrong poster is off
# by far more.
DECODER_TOLERANCE = 8
# Both windows decode the same JPEG files with the same libjpeg-turbo and
# scale them with the program's own nearest-pixel stretch, and the window
# draws no text on the wall (a poster's letters are in its JPEG): a cell must
# come out the same to the last level. Fonts and hinting only reach the
# boxes of the details, which are read through the clipboard instead.
WALL_TOLERANCE = 0


def wine_env(env, prefix):
    env = dict(env)
    # No menu builder: nothing of Wine's lands in the user's home.
    env.update(WINEPREFIX=prefix, WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
    return env


def films_of(tool, folder, env):
    """The films of the catalogue in folder, as the Linux tool exports them."""
    result = harness.run([tool, "export", folder], env, timeout=60)
    return {film["Number"]: film for film in json.loads(result.stdout)["Films"]}


def catalogue_bytes(folder):
    """Every file of the catalogue's base folder but its lock file (which holds
    nothing), by its path in base."""
    base = os.path.join(folder, "base")
    found = {}
    for parent, _, names in os.walk(base):
        for name in names:
            path = os.path.join(parent, name)
            relative = os.path.relpath(path, base)
            if relative != "catalogue.lock":
                with open(path, "rb") as data:
                    found[relative] = data.read()
    return found


def cell_boxes(wall, left, count):
    """The visible part of every cell of the wall with its image at Left =
    left, in the coordinates of the window's client area: slot -> box. The
    cells tile the wall, margins and frame included, so together they are all
    of it that shows above the scroll bar."""
    x0, y0 = wall.window
    panel_x, panel_y, panel_width, panel_height = wall.panel
    boxes = {}
    columns = 8000 // wall.cell_width
    for slot in range(1, min(count, columns * WALL_ROWS) + 1):
        column, row = divmod(slot - 1, WALL_ROWS)
        # Image pixels, then the panel's inside: its bevel and the scroll bar cut it.
        left_px = max(column * wall.cell_width + left, 1)
        right_px = min((column + 1) * wall.cell_width + left, panel_width - 1)
        top_px = max(row * wall.cell_height + 1, 1)
        bottom_px = min((row + 1) * wall.cell_height + 1, panel_height - 1 - SCROLL_BAR)
        if left_px >= right_px or top_px >= bottom_px:
            continue
        boxes[slot] = (panel_x - x0 + left_px, panel_y - y0 + top_px,
                       panel_x - x0 + right_px, panel_y - y0 + bottom_px)
    return boxes


def difference(one, other, tolerance=0):
    """(pixels that differ by more than tolerance in a channel, the largest
    difference) of two pictures of one size."""
    diff = ImageChops.difference(one, other)
    largest = max(high for _, high in diff.getextrema())
    channels = diff.split()
    over = [channel.point(lambda v: 255 if v > tolerance else 0) for channel in channels]
    mask = ImageChops.lighter(ImageChops.lighter(over[0], over[1]), over[2])
    return mask.histogram()[255], largest


class WineSuite(harness.Suite):
    def __init__(self, args, processes, root):
        super().__init__(args, processes, root)
        self.linux_seen = {}
        self.windows_picked = False

    def run(self):
        try:
            super().run()
        finally:
            # The prefix's server and the programs it started (services,
            # explorer) go with this session; a hung one is killed.
            subprocess.run([WINESERVER, "-k"], env=wine_env(os.environ, self.args.prefix),
                           timeout=30, check=False, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)

    def make_desktop(self):
        desktop = FramedDesktop(self.processes, self.root)
        desktop.env = wine_env(desktop.env, self.args.prefix)
        return desktop

    # Helpers on the program on show, which may be either window

    def client_point(self, x, y):
        gx, gy, _, _ = self.geometry
        return gx + x, gy + y

    def client_image(self):
        x, y, width, height = self.geometry
        return self.desktop.screenshot().crop((x, y, x + width, y + height))

    def click(self, place):
        self.mouse.click(*self.client_point(*place))

    def place_window(self):
        """The window's client area on the screen, and its wall."""
        self.geometry = self.desktop.geometry(self.window_id)
        self.wall = Wall(self.geometry, list(self.films))

    def wall_drawn(self, what):
        """The client area once every visible cell of a film shows something
        other than black and the screen holds still."""
        boxes = cell_boxes(self.wall, 1, len(self.films))

        def posters():
            image = self.client_image()
            black = [slot for slot, (l, t, r, b) in boxes.items()
                     if image.getpixel(((l + r) // 2, (t + b) // 2)) == BLACK]
            return not black, f"black cells {black}"

        wait_until(f"{what}: every visible poster drawn", posters)
        settled(self.desktop, f"{what}: the wall drawn")
        return self.client_image()

    def clipboard(self):
        """The clipboard's text, None when no one offers any."""
        result = harness.run(["xclip", "-o", "-selection", "clipboard"], self.desktop.env,
                             timeout=10, check=False)
        return result.stdout if result.returncode == 0 else None

    def offer(self, text):
        """Puts text on the clipboard, offered by an xclip of this session
        until someone else takes the clipboard; returns that xclip."""
        clipboard = self.processes.start(["xclip", "-selection", "clipboard", "-quiet"],
                                         env=self.desktop.env, stdin=subprocess.PIPE,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        clipboard.stdin.write(text.encode())
        clipboard.stdin.close()
        wait_until("xclip to offer its text", lambda: (self.clipboard() == text, self.clipboard()))
        return clipboard

    def copied_text(self, place):
        """The text of the box at place as the program copies it (a click
        into it, Ctrl+A and Ctrl+C), None when it copies nothing in a moment.
        A marker is on the clipboard before: an empty box copies nothing, and
        an earlier copy must not read as this one's."""
        marker = self.offer(COPY_MARKER)
        try:
            self.click(place)
            self.desktop.xdotool("key", "--clearmodifiers", "ctrl+a", "ctrl+c")
            deadline = time.monotonic() + 2
            while time.monotonic() < deadline:
                seen = self.clipboard()
                if seen != COPY_MARKER:
                    return seen
                time.sleep(0.1)
            return None
        finally:
            self.processes.stop(marker)

    def expect_copied(self, place, what, expected):
        def probe():
            seen = self.copied_text(place)
            return seen == expected, f"{what} reads {seen!r}, expected {expected!r}"

        wait_until(f"{what} to read {expected!r}", probe, interval=0.5)

    def preview(self, image):
        x, y = self.places["preview"]
        return image.crop((x, y, x + PREVIEW[0], y + PREVIEW[1]))

    def type_over(self, place, text):
        """Types text over the whole text of the box at place."""
        self.click(place)
        self.desktop.xdotool("key", "--clearmodifiers", "ctrl+a")
        self.desktop.type(text, 60)

    def paste_over(self, place, text):
        """Pastes text over the whole text of the box at place. Russian text
        is pasted, not typed: Wine gives each key of a layout it does not know
        a virtual key of a small spare range, which the keys xdotool binds
        for Cyrillic letters soon run out of, and then it loses letters."""

        def pasted():
            clipboard = self.offer(text)
            try:
                self.click(place)
                self.desktop.xdotool("key", "--clearmodifiers", "ctrl+a", "ctrl+v")
                # Wine takes the X clipboard into its own a moment after it
                # changes, and a paste before that pastes what it held: such a
                # paste is made again, over the whole box as the first one.
                seen = self.copied_text(place)
            finally:
                self.processes.stop(clipboard)
            return seen == text, f"the box reads {seen!r}"

        wait_until(f"the box to hold the pasted {text!r}", pasted, interval=0.5)

    def expect_saved(self, folder, before, what):
        """Waits until the catalogue's files change from before and hold
        still; returns them."""
        last = [None]

        def changed():
            now = catalogue_bytes(folder)
            boxes = self.desktop.visible_windows(self.program.pid, BOX_TITLE)
            if boxes:
                raise Failure(f"{what}: the program shows a message box")
            done = now != before and now == last[0]
            last[0] = now
            return done, "the files are as they were" if now == before else "still changing"

        wait_until(f"{what}: the catalogue saved", changed, interval=0.5)
        return last[0]

    # The catalogue

    def demo_catalogue(self):
        source = os.path.join(self.root, "source")
        os.makedirs(os.path.join(source, FOLDER[0]))
        tool = os.path.join(self.args.windows, "tools", "zarvesta-catalogue.exe")
        result = subprocess.run([WINE, tool, "demo", "\\".join(FOLDER), "--seed", SEED],
                                cwd=source, env=self.desktop.env, timeout=180,
                                capture_output=True, text=True)
        if result.returncode != 0:
            raise Failure(f"the demo ended with {result.returncode}: {result.stderr.strip()}")
        demo = os.path.join(source, *FOLDER)
        posters = os.listdir(os.path.join(demo, "base", "posters"))
        self.films = films_of(self.args.catalogue_tool, demo, self.desktop.env)
        if not self.films or len(posters) != len(self.films):
            raise Failure(f"the demo holds {len(self.films)} films and {len(posters)} posters")
        self.before = catalogue_bytes(demo)
        self.folders = {}
        for side in ("linux", "windows"):
            self.folders[side] = os.path.join(self.root, side, *FOLDER)
            shutil.copytree(demo, self.folders[side])

    # The Linux window

    def start_linux(self):
        self.program = Program(self.desktop, self.args.program,
                               os.path.join(self.root, "linux"), ["/".join(FOLDER)])
        self.window_id = self.program.main_window()
        self.frame = self.program.accessible()
        self.place_window()
        self.linux_seen["geometry"] = self.geometry

    def linux_places(self):
        """The places in the client area of the controls the tests use, from
        the accessibility tree; the editing panel is shown for them."""
        x0, y0, _, _ = self.geometry

        def centre(control):
            x, y = self.centre(control)
            return x - x0, y - y0

        self.places = {"title": centre(self.control("text", "Название"))}
        px, py, width, height = self.extents(self.control("filler", "Постер фильма"))
        if (width, height) != PREVIEW:
            raise Failure(f"the preview is {width} x {height}")
        self.places["preview"] = (px - x0, py - y0)
        self.keys("ctrl+e")
        save = self.control("push button", "Сохранить")
        wait_until("Ctrl+E to show the editing panel", lambda: (is_showing(save), "hidden"))
        self.places["save"] = centre(save)
        # Two buttons read "Добавить": the store is the one beside Сохранить.
        stores = [accessible for accessible, _ in walk(self.frame)
                  if accessible.getRoleName() == "push button" and accessible.name == "Добавить"]
        self.places["store"] = min((centre(b) for b in stores),
                                   key=lambda p: abs(p[1] - self.places["save"][1]))
        self.places["year"] = centre(self.control("text", "Год выпуска"))
        self.places["cartoon"] = centre(self.control("check box", "Мультфильм"))
        # Back to the designed layout, as the Windows window starts.
        self.keys("ctrl+e")
        wait_until("Ctrl+E to hide the editing panel", lambda: (not is_showing(save), "shown"))

    def linux_wall(self):
        self.linux_seen["wall"] = self.wall_drawn("the Linux window")
        image = self.linux_seen["wall"]
        boxes = cell_boxes(self.wall, 1, len(self.films))
        # Neighbouring posters differ: a wall of one picture would compare
        # equal to another one.
        same = [slot for slot in boxes if slot + 1 in boxes
                and difference(image.crop(boxes[slot]).resize((50, 50)),
                               image.crop(boxes[slot + 1]).resize((50, 50)))[0] == 0]
        if same:
            raise Failure(f"cells {same} look like the next one")
        self.linux_seen["cells"] = boxes

    def pick(self):
        """A click on film PICK's poster; its preview must show its poster
        file and the title box its title."""
        film = self.films[PICK]
        self.mouse.click(*self.wall.screen_point(1, *self.wall.cell_centre(PICK)))
        with Image.open(os.path.join(self.folders["linux"], "base", "posters",
                                     film["PosterName"] + ".jpg")) as poster:
            expected = poster.convert("RGB").crop((0, 0, *PREVIEW))

        def preview():
            count, largest = difference(self.preview(self.client_image()), expected,
                                        DECODER_TOLERANCE)
            return count == 0, (f"{count} pixels of the preview differ from film {PICK}'s "
                                f"poster by more than {DECODER_TOLERANCE} (up to {largest})")

        wait_until(f"the preview to show film {PICK}'s poster", preview)
        self.expect_copied(self.places["title"], '"Название"', film["Title"])
        return self.preview(self.client_image())

    def linux_pick(self):
        self.linux_seen["preview"] = self.pick()
        # The title as the accessibility tree reads it, as well.
        title = self.text_of("text", "Название")
        if title != self.films[PICK]["Title"]:
            raise Failure(f'"Название" reads {title!r}, expected {self.films[PICK]["Title"]!r}')

    def store_and_save(self, folder):
        self.keys("ctrl+e")
        self.paste_over(self.places["title"], NEW_TITLE)
        self.type_over(self.places["year"], NEW_YEAR)
        self.click(self.places["cartoon"])  # "Фильм" was ticked: now neither is
        self.click(self.places["store"])
        self.click(self.places["save"])
        return self.expect_saved(folder, self.before, "Сохранить")

    def store_and_check(self, side):
        """The store and the save, and the saved films: film PICK as edited,
        the others as they were; returns the catalogue's files."""
        files = self.store_and_save(self.folders[side])
        saved = films_of(self.args.catalogue_tool, self.folders[side], self.desktop.env)
        self.saved_films = saved
        expected = dict(self.films)
        expected[PICK] = dict(self.films[PICK], Title=NEW_TITLE, Year=NEW_YEAR, IsFilm=False,
                              IsCartoon=False)
        # The store takes the cast box's lines as it wraps them on the screen,
        # so the picked film's cast follows the fonts; the Wine prefix has the
        # Linux fonts, and the comparison of the two windows' files holds it.
        wrong = [
            f"film {number}: {key} {film.get(key)!r}, expected {expected[number].get(key)!r}"
            for number, film in saved.items() if number in expected
            for key in sorted(set(film) | set(expected[number]))
            if film.get(key) != expected[number].get(key)
            and not (number == PICK and key.startswith("Cast"))
        ]
        if sorted(saved) != sorted(expected):
            wrong.append(f"films {sorted(saved)} saved, expected {sorted(expected)}")
        if wrong:
            raise Failure("the saved catalogue is not the edited one: " + "; ".join(wrong[:8]))
        return files

    def linux_store(self):
        self.linux_seen["files"] = self.store_and_check("linux")
        self.linux_seen["films"] = self.saved_films

    # The Windows window

    def start_windows(self):
        if not {"geometry", "wall", "preview", "files"} <= set(self.linux_seen):
            raise Failure("the Linux window's tests did not run to the end: nothing to compare")
        program = os.path.join(self.args.windows, "zarvesta.exe")
        self.program = Program(self.desktop, WINE, os.path.join(self.root, "windows"),
                               [program, "\\".join(FOLDER)])
        self.window_id = self.program.main_window()

        # Both maximised by the window manager, framed alike.
        def placed():
            self.place_window()
            return self.geometry == self.linux_seen["geometry"], (
                f"the client area is {self.geometry}, the Linux one's "
                f"{self.linux_seen['geometry']}")

        wait_until("the window maximised as the Linux one", placed)

    def windows_wall(self):
        image = self.wall_drawn("the Windows window")
        linux = self.linux_seen["wall"]
        boxes = cell_boxes(self.wall, 1, len(self.films))
        if boxes != self.linux_seen["cells"]:
            raise Failure(f"the Windows wall's cells are laid out otherwise: {boxes} against "
                          f"{self.linux_seen['cells']}")
        wrong = []
        for slot, box in boxes.items():
            count, largest = difference(image.crop(box), linux.crop(box), WALL_TOLERANCE)
            if count:
                wrong.append(f"cell {slot} ({count} pixels, by up to {largest})")
        if wrong:
            image.save(os.path.join(self.root, "windows-wall.png"))
            linux.save(os.path.join(self.root, "linux-wall.png"))
            raise Failure("the Windows window's wall differs from the Linux one in "
                          + ", ".join(wrong))

    def windows_pick(self):
        preview = self.pick()
        count, largest = difference(preview, self.linux_seen["preview"])
        if count:
            raise Failure(f"the preview differs from the Linux one in {count} pixels "
                          f"(by up to {largest})")
        self.windows_picked = True

    def windows_store(self):
        # The store goes to the film picked last.
        if not self.windows_picked:
            raise Failure("not run: no film was picked (the pick failed or did not run)")
        files = self.store_and_check("windows")
        linux = self.linux_seen["files"]
        differing = sorted(name for name in set(files) | set(linux)
                           if files.get(name) != linux.get(name))
        if differing:
            theirs = self.linux_seen["films"]
            films = [f"film {number}'s {key} {film.get(key)!r} against {theirs[number].get(key)!r}"
                     for number, film in self.saved_films.items() if number in theirs
                     for key in sorted(film) if film.get(key) != theirs[number].get(key)]
            raise Failure(f"the Windows window saved other bytes than the Linux one in "
                          f"{differing}" + (": " + "; ".join(films[:6]) if films else ""))

    def cases(self):
        # The catalogue and the Linux window's tests are what the Windows
        # window's compare with: they run whatever --only names.
        only, self.args.only = self.args.only, None
        if not self.test("the Windows tool under Wine writes a demo catalogue in a folder named "
                         "in Cyrillic", self.demo_catalogue):
            return
        self.run_group(
            "the Linux window opens the catalogue", self.start_linux,
            [
                ("the places of the controls in the Linux window", self.linux_places),
                ("the Linux window draws the wall", self.linux_wall),
                ("a click on a poster in the Linux window shows the film", self.linux_pick),
                ("a store and Сохранить in the Linux window save the film", self.linux_store),
            ],
            chained=True,
        )
        self.args.only = only
        self.run_group(
            "the Windows window under Wine opens the catalogue named in Cyrillic",
            self.start_windows,
            [
                ("the Windows window draws the wall as the Linux one, cell by cell",
                 self.windows_wall),
                ("a click on the same poster in the Windows window shows the film",
                 self.windows_pick),
                ("a store and Сохранить in the Windows window write what the Linux one wrote",
                 self.windows_store),
            ],
        )


def main():
    def windows_options(parser):
        parser.add_argument("--windows", required=True, help="the Windows build folder")

    args = harness.parse_args(
        __doc__,
        "run only the Windows window's tests whose names contain this text (the demo "
        "catalogue and the Linux window's tests, which they compare with, always run)",
        windows_options,
    )
    args.windows = os.path.abspath(args.windows)
    for program in ("zarvesta.exe", os.path.join("tools", "zarvesta-catalogue.exe")):
        if not os.path.isfile(os.path.join(args.windows, program)):
            sys.exit(f"{os.path.join(args.windows, program)} is missing: build it first")
    args.prefix = os.environ.get("WINEPREFIX") or os.path.join(args.windows, "wine-prefix")
    return harness.run_suite(args, "zarvesta-wine-e2e-", "Windows window",
                             lambda processes, root: WineSuite(args, processes, root),
                             timed="Windows window tests")


if __name__ == "__main__":
    sys.exit(main())
