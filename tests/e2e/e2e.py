# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end tests of the real program in an X server with real input: the
installed files, the wall, a pick, the magnet bar, dragging and the wheel, a
resize, the keys of the editing panel and of buttons, and a poster that is
not a JPEG.

Runs the program on small catalogues of solid-colour posters, drives it with
xdotool and checks what the screen, the accessibility tree, a fake magnet
handler and the clipboard show. The X session, the program and the wall are
harness.py's; scripts/test-e2e runs it:

  e2e.py --build BUILD_DIR [--keep] [--only TEXT]
                                        run the tests
  e2e.py --build BUILD_DIR --screenshot OUT.png
                                        write a screenshot of the demo catalogue
"""

import os
import re
import sys
import time

# No bytecode cache in the source tree.
sys.dont_write_bytecode = True
from PIL import Image  # noqa: E402

import fixture  # noqa: E402
import harness  # noqa: E402
from harness import (  # noqa: E402
    ABOUT_TITLE, APP_ID, BLACK, BOX_TITLE, GREEN, LEFT_COLUMN, MAGNET_PREFIX, WAIT, Desktop,
    Failure, Mouse, Program, Wall, close, find_accessible, is_showing, run, wait_until, walk,
)

PREVIEW = (180, 250)
MAGNET_BAR_Y = 1 + 256 + 240 + 13  # the middle of the bar in the window's client area
# In the window's client area: the middle of "О программе" (left 280, top 11,
# 81 x 31 in the preview panel, which sits 1 pixel inside the left column),
# and a point of the preview panel where nothing is, left of the preview.
ABOUT_BUTTON = (1 + 280 + 81 // 2, 1 + 11 + 31 // 2)
PREVIEW_PANEL_BLANK = (40, 150)

FILM_COUNT = 62  # 12 full columns and 2 films more: wider than the panel


class MainWindowSuite(harness.Suite):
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
        self.open_catalogue("catalogue", fixture.make_films(FILM_COUNT))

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
        title = find_accessible(frame, "text", "Название")
        self.desktop.xdotool("windowfocus", "--sync", self.window_id)
        self.mouse.click(*self.centre(title))
        self.expect_focus(title, "the title box to have the focus")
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
            labels = program.labels()
            return expected in labels, f"the labels read {labels}"

        wait_until(f'the message box to say "{expected}"', text)

    # Running

    def run(self):
        self.test("install puts the programs, desktop entry, icons and metainfo in place",
                  self.installed_files)
        super().run()

    def cases(self):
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
        self.run_group("the program starts on a catalogue of solid posters", self.start_main,
                       main_tests)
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
    def screenshot_option(parser):
        parser.add_argument("--screenshot", help="write a screenshot of the demo catalogue here")

    args = harness.parse_args(
        __doc__,
        "run only the tests whose names contain this text (the main window's tests "
        "build on each other, so one of them alone may find another state)",
        screenshot_option,
    )
    if args.screenshot:
        harness.in_session(args, "zarvesta-e2e-",
                           lambda processes, root: screenshot(args, processes, root))
        return 0
    return harness.run_suite(
        args,
        "zarvesta-e2e-",
        "e2e",
        lambda processes, root: MainWindowSuite(args, processes, root),
        timed="end-to-end tests",
    )


if __name__ == "__main__":
    sys.exit(main())
