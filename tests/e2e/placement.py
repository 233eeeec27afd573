# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end checks of where the windows go under a real window manager.

Starts Xvfb with Debian's openbox, which frames every window (a title bar and
borders whose size the program only learns once the window is framed), runs
the program and measures the frames: the About window centred over the main
window at its first opening, the main window centred on the desktop when it
is restored from its maximised start. Stands on harness.py;
scripts/test-e2e runs it:

  placement.py --build BUILD_DIR [--keep]
"""

import os
import re
import shutil
import sys

# No bytecode cache in the source tree.
sys.dont_write_bytecode = True
import harness  # noqa: E402
from harness import ABOUT_TITLE, Failure, run, wait_until  # noqa: E402

# "О программе" on the main window: left 280, top 11, 81 x 31 in its client area.
ABOUT_BUTTON = (280 + 81 // 2, 11 + 31 // 2)
PLACE_WAIT = 5.0  # seconds a window may take to reach its place


def numbers(text):
    return [int(n) for n in re.findall(r"-?\d+", text)]


class FramedDesktop(harness.Desktop):
    """A desktop with openbox managing its windows."""

    def __init__(self, processes, root):
        super().__init__(processes, root)
        log = open(os.path.join(root, "openbox.log"), "ab")
        processes.start(["openbox", "--sm-disable"], env=self.env, stdout=log, stderr=log)

        def managed():
            output = run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], self.env,
                         check=False).stdout
            return "window id" in output, output.strip()

        wait_until("openbox to manage the screen", managed)

    def work_area(self):
        output = run(["xprop", "-root", "_NET_WORKAREA"], self.env).stdout
        values = numbers(output.split("=", 1)[-1])
        if len(values) < 4:
            raise Failure(f"the window manager sets no work area: {output.strip()}")
        return tuple(values[:4])

    def frame(self, window):
        """(left, top, width, height) of the window's frame, and its client area."""
        x, y, width, height = self.geometry(window)
        output = run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], self.env).stdout
        extents = numbers(output.split("=", 1)[-1]) if "=" in output else []
        if len(extents) != 4:
            raise Failure(f"window {window} has no frame extents: {output.strip()}")
        left, right, top, bottom = extents
        return (x - left, y - top, width + left + right, height + top + bottom), (x, y)

    def state(self, window):
        return run(["xprop", "-id", str(window), "_NET_WM_STATE"], self.env).stdout


def centred(frame, area, clamp):
    left = area[0] + (area[2] - frame[2]) // 2
    top = area[1] + (area[3] - frame[3]) // 2
    if clamp:
        left, top = max(0, left), max(0, top)
    return left, top


def wait_centred(what, measure, area_of, clamp):
    """Waits until the frame measured is centred over the area; returns it."""

    def probe():
        frame, _ = measure()
        area = area_of()
        want = centred(frame, area, clamp)
        return (frame[0], frame[1]) == want, (
            f"the frame is at {frame[0]}, {frame[1]} ({frame[2]} x {frame[3]}), centred over "
            f"{area} it would be at {want[0]}, {want[1]}"
        )

    return wait_until(what, probe, timeout=PLACE_WAIT)


class Placement(harness.Suite):
    def make_desktop(self):
        return FramedDesktop(self.processes, self.root)

    def start(self):
        folder = os.path.join(self.root, "catalogue")
        os.makedirs(folder)
        self.program = harness.Program(self.desktop, self.args.program, folder)
        self.window_id = self.program.main_window()

    def main_frame(self):
        return self.desktop.frame(self.window_id)

    def starts_maximised(self):
        def maximised():
            state = self.desktop.state(self.window_id)
            frame, _ = self.main_frame()
            return (
                "MAXIMIZED_VERT" in state and "MAXIMIZED_HORZ" in state
                and frame == self.desktop.work_area()
            ), f"state {state.strip()}, frame {frame}"

        wait_until("the main window maximised over the work area", maximised)

    def about_centred_over_main(self):
        _, (x, y) = self.main_frame()
        self.mouse.click(x + ABOUT_BUTTON[0], y + ABOUT_BUTTON[1])

        def shown():
            windows = self.desktop.visible_windows(self.program.pid, ABOUT_TITLE)
            return bool(windows), windows[0] if windows else "no About window yet"

        about = wait_until(f'the window "{ABOUT_TITLE}"', shown)
        wait_centred(
            "the About window's frame centred over the main window's frame",
            lambda: self.desktop.frame(about),
            lambda: self.main_frame()[0],
            clamp=True,
        )
        run(["wmctrl", "-i", "-c", str(about)], self.desktop.env)
        wait_until(
            "the About window to close",
            lambda: (
                not self.desktop.visible_windows(self.program.pid, ABOUT_TITLE),
                "still open",
            ),
        )

    def restored_main_centred_on_desktop(self):
        run(["wmctrl", "-i", "-r", str(self.window_id), "-b", "remove,maximized_vert,maximized_horz"],
            self.desktop.env)
        wait_until(
            "the main window to be restored",
            lambda: ("MAXIMIZED" not in self.desktop.state(self.window_id), "still maximised"),
        )
        wait_centred(
            "the main window's frame centred on the desktop",
            self.main_frame,
            self.desktop.work_area,
            clamp=False,
        )

    def cases(self):
        self.run_group("the program starts under a window manager", self.start, [
            ("the main window starts maximised under a window manager", self.starts_maximised),
            ("the About window's frame is centred over the main window at its first opening",
             self.about_centred_over_main),
            ("the restored main window's frame is centred on the desktop",
             self.restored_main_centred_on_desktop),
        ])


def main():
    args = harness.parse_args(__doc__)
    for tool in ("openbox", "wmctrl"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing (Debian package {tool})")
    return harness.run_suite(args, "zarvesta-placement-", "placement",
                             lambda processes, root: Placement(args, processes, root))


if __name__ == "__main__":
    sys.exit(main())
