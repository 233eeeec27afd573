# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end tests of what the window takes from the desktop and gives the
keyboard: a dark and a high-contrast theme (qt6ct's palette) measured on the
screen, every label readable and the wall as it always is; Qt's folder
chooser in Russian; the wall walked by keys, with the focus events a screen
reader hears; in an X server with the AT-SPI registry.

Stands on harness.py; scripts/test-e2e runs it:

  desktop_e2e.py --build BUILD_DIR [--keep] [--only TEXT]
"""

import os
import sys
import time

# No bytecode cache in the source tree.
sys.dont_write_bytecode = True
import fixture  # noqa: E402
import harness  # noqa: E402
from access_e2e import EventLog  # noqa: E402
from harness import Failure, wait_until  # noqa: E402

FILM_COUNT = 40
READABLE = 4.5
WALL = "Стена постеров"

# A high-contrast theme in qt6ct's order of the palette's roles: window text,
# button, light, midlight, dark, mid, text, bright text, button text, base,
# window, shadow, highlight, highlighted text, link, visited link, alternate
# base, no role, tool tip base, tool tip text, placeholder text.
HIGH_CONTRAST = ", ".join([
    "#ffffffff", "#ff000000", "#ffffffff", "#ff808080", "#ffffffff", "#ff808080",
    "#ffffff00", "#ffffffff", "#ffffffff", "#ff000000", "#ff000000", "#ffffffff",
    "#ff00ffff", "#ff000000", "#ffffff00", "#ffff00ff", "#ff101010", "#ff000000",
    "#ff000000", "#ffffffff", "#ffc0c0c0",
])


def luminance(rgb):
    def channel(value):
        c = value / 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4

    r, g, b = (channel(v) for v in rgb[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def text_contrast(image, box):
    """The background of a label on the screen (its commonest colour) and the
    contrast of its text with it: of the colours at least three pixels have,
    the one that stands out most."""
    colours = image.crop(box).getcolors(maxcolors=1 << 20)
    background = max(colours)[1]
    inks = [colour for count, colour in colours if count >= 3 and colour != background]
    return background, max((contrast(ink, background) for ink in inks), default=1.0)


class DesktopSuite(harness.Suite):
    def theme(self, scheme):
        """The desktop's theme for the next start: qt6ct with a colour scheme
        (a file's text), or none."""
        self.desktop.env.pop("QT_QPA_PLATFORMTHEME", None)
        if scheme is None:
            return
        folder = os.path.join(self.desktop.env["XDG_CONFIG_HOME"], "qt6ct")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "scheme.conf")
        with open(path, "w") as out:
            out.write(scheme)
        with open(os.path.join(folder, "qt6ct.conf"), "w") as out:
            out.write(f"[Appearance]\ncolor_scheme_path={path}\ncustom_palette=true\n"
                      "style=Fusion\nstandard_dialogs=default\n")
        self.desktop.env["QT_QPA_PLATFORMTHEME"] = "qt6ct"

    def start_themed(self, name, scheme):
        def start():
            self.theme(scheme)
            try:
                self.open_catalogue(name, fixture.make_films(FILM_COUNT))
            finally:
                self.theme(None)
        return start

    def labels_on_screen(self, frame):
        import pyatspi

        frame.clearCache()
        found = []
        for accessible, _ in harness.walk(frame):
            if accessible.getRoleName() != "label" or not accessible.name.strip():
                continue
            if not accessible.getState().contains(pyatspi.STATE_SHOWING):
                continue
            x, y, width, height = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            if width > 0 and height > 0:
                found.append((accessible.name, (x, y, x + width, y + height)))
        return found

    def expect_readable(self, frame, what, dark, least):
        labels = self.labels_on_screen(frame)
        if len(labels) < least:
            raise Failure(f"{what}: only {len(labels)} labels on the screen: {labels}")
        time.sleep(0.5)
        image = self.desktop.screenshot()
        unreadable = []
        for name, box in labels:
            background, ratio = text_contrast(image, box)
            if ratio < READABLE:
                unreadable.append(f"{name!r} {ratio:.2f}:1 on {background}")
            if dark and luminance(background) > 0.2:
                unreadable.append(f"{name!r} on {background}, not the theme's face")
        if unreadable:
            raise Failure(f"{what}: " + "; ".join(unreadable))
        print(f"  {what}: {len(labels)} labels, the least contrast "
              f"{min(text_contrast(image, box)[1] for _, box in labels):.1f}:1", flush=True)

    def themed_window_is_readable(self, dark):
        def body():
            self.expect_readable(self.frame, "the main window", dark, 9)
            self.wall.check(self.desktop, 1, "the wall under the theme")
            # The About window's own coloured titles too.
            self.mouse.click(*self.centre(self.control("push button", "О программе")))

            def about_window():
                app = harness.accessible_app(self.program.pid)
                for index in range(app.childCount if app else 0):
                    window = app.getChildAtIndex(index)
                    if window is not None and window.name == harness.ABOUT_TITLE:
                        return True, window
                return False, "not open"

            frame = wait_until("the About window", about_window)
            wait_until("the About window on the screen", lambda: (
                bool(self.desktop.visible_windows(self.program.pid, harness.ABOUT_TITLE)),
                "not shown"))
            try:
                self.expect_readable(frame, "the About window", dark, 4)
            finally:
                self.desktop.xdotool("key", "--clearmodifiers", "Escape")
            wait_until("the About window closed", lambda: (
                not self.desktop.visible_windows(self.program.pid, harness.ABOUT_TITLE),
                "still open"))
        return body

    def folder_chooser_speaks_russian(self):
        self.keys("ctrl+o")
        app = harness.accessible_app(self.program.pid)

        def buttons():
            app.clearCache()
            names = {a.name for a, _ in harness.walk(app) if a.getRoleName() == "push button"}
            return {"Выбрать", "Отмена"} <= names, sorted(names)

        names = wait_until("the folder chooser's buttons in Russian", buttons)
        if {"Choose", "Cancel"} & set(names):
            raise Failure(f"the chooser's buttons are {names}")
        self.desktop.xdotool("key", "--clearmodifiers", "Escape")
        wait_until("the folder chooser closed", lambda: (not buttons()[0], "still open"))

    def wall_walked_by_keys(self):
        import pyatspi

        wall = self.wall
        films = self.films
        log = EventLog("focus:", "object:state-changed:focused")
        try:
            log.clear()
            self.keys("F6")
            log.wait_for("the first poster takes the focus", [
                ("focus", 0, "image", films[0].title),
            ])
            self.expect_frame(1)
            log.clear()
            # Down twice, then a column on: film 8.
            self.keys("Down", "Down", "Right")
            log.wait_for("the focus follows the keys", [
                ("focus", 0, "image", films[2].title),
                ("focus", 0, "image", films[7].title),
            ])
            self.expect_frame(8)
            poster = next(p for p in self.posters() if p.name == films[7].title)
            if not poster.getState().contains(pyatspi.STATE_FOCUSED):
                raise Failure("the framed poster is not marked focused")
            self.keys("Return")
            self.expect_details(8, "Return on film 8's poster")
            # End goes to the last poster, and the wall scrolls to show it.
            self.keys("End")

            def at_end():
                image = self.desktop.screenshot()
                left = wall.measured_left(image)
                seen = left is not None and left < 1 and self.frame_seen(image, FILM_COUNT, left)
                return seen, left if seen else f"no frame, the wall at Left {left}"

            left = wait_until("the frame on the last poster, scrolled into view", at_end)
            self.keys("Escape")
            wait_until("the frame gone", lambda: (
                not self.frame_seen(self.desktop.screenshot(), FILM_COUNT, left), "still framed"))
            wall.check(self.desktop, left, "the wall after Escape, as drawn")
        finally:
            log.close()

    def posters(self):
        frame = self.control("filler", WALL)
        return [frame.getChildAtIndex(i) for i in range(frame.childCount)]

    def frame_seen(self, image, slot, left):
        """Whether the focus frame is drawn on the poster of slot: its edge no
        longer the poster's colour while its middle still is."""
        l, t, r, b = self.wall.poster_rect(slot)
        pixels = image.load()
        film = self.films[slot - 1]
        edge = pixels[self.wall.screen_point(left, l + 2, (t + b) // 2)]
        middle = pixels[self.wall.screen_point(left, (l + r) // 2, (t + b) // 2)]
        return harness.close(middle, film.colour) and not harness.close(edge, film.colour)

    def expect_frame(self, slot):
        wait_until(f"the focus frame on film {slot}'s poster", lambda: (
            self.frame_seen(self.desktop.screenshot(), slot, 1), "no frame"))

    def cases(self):
        with open("/usr/share/qt6ct/colors/darker.conf") as scheme:
            dark = scheme.read()
        high = (f"[ColorScheme]\nactive_colors={HIGH_CONTRAST}\n"
                f"disabled_colors={HIGH_CONTRAST}\ninactive_colors={HIGH_CONTRAST}\n")
        self.run_group("the program starts under a dark theme",
                       self.start_themed("dark-catalogue", dark),
                       [("a dark theme: every label of the windows readable, the wall as always",
                         self.themed_window_is_readable(True))])
        self.run_group("the program starts under a high-contrast theme",
                       self.start_themed("contrast-catalogue", high),
                       [("a high-contrast theme: every label readable, the wall as always",
                         self.themed_window_is_readable(True))])
        self.run_group("the program starts on the desktop's own look",
                       self.start_themed("keys-catalogue", None),
                       [("Qt's folder chooser speaks Russian", self.folder_chooser_speaks_russian),
                        ("F6 and the arrows walk the wall, the focus heard on the bus",
                         self.wall_walked_by_keys)])


if __name__ == "__main__":
    sys.exit(harness.main(__doc__, "zarvesta-desktop-e2e-", "desktop e2e", DesktopSuite,
                          timed="desktop end-to-end tests"))
