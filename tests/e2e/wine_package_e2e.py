# SPDX-License-Identifier: GPL-3.0-or-later
"""The Windows package tried under Wine as a user would, on Xvfb with real
input: the installer, its Start-menu entry "Зарвеста" on the user's catalogue
folder with the first start's demo offer, the magnet bar handing the film's
link to the registered torrent client (a stand-in that writes down what it is
given) and the message when none is registered, the tool on the PATH, the
uninstaller (which takes the program and never the user's files), and the
portable zip run from a folder named in Cyrillic with a space.

Each part runs in a Wine prefix of its own, a copy of a clean one. Every wait
is bounded; scripts/test-wine-package runs it:

  wine_package_e2e.py --package PACKAGE_FOLDER --clean-prefix PREFIX [--keep] [--only TEXT]
"""

import argparse
import glob
import json
import os
import shutil
import subprocess
import sys
import time

# No bytecode cache in the source tree.
sys.dont_write_bytecode = True
import harness  # noqa: E402
from harness import BLACK, BOX_TITLE, MAGNET_PREFIX, MAIN_TITLE, Failure, wait_until  # noqa: E402
from placement import FramedDesktop  # noqa: E402

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
FONTS = ("/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation")
# Seconds a Wine program that should end may take; more is a hang.
PROGRAM_WAIT = 120
# The magnet bar, in the window's client area: the middle of the left column,
# below the cast box (the bar's place in the designed layout).
MAGNET_BAR = (196, 508)
MENU_ENTRY = r"C:\users\{user}\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\Зарвеста.lnk"
# The stand-in torrent client: a Windows program that appends each argument it
# is given, as UTF-8, to a file beside it.
CLIENT_SOURCE = r"""
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>
int main(void) {
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    FILE* log = _wfopen(L"C:\\magnet-client.log", L"ab");
    for (int i = 1; i < count; ++i) {
        char text[8192];
        int n = WideCharToMultiByte(CP_UTF8, 0, args[i], -1, text, sizeof text, NULL, NULL);
        fprintf(log, "%s\n", n ? text : "(not convertible)");
    }
    fclose(log);
    return 0;
}
"""


def user_name():
    import pwd

    return pwd.getpwuid(os.getuid()).pw_name


# Wine's own programs and libraries are never written to: a prefix's copy
# links them (some hundred megabytes a prefix) and copies the rest.
SHARED_SUFFIXES = (".dll", ".exe", ".nls", ".drv", ".sys", ".ocx", ".cpl", ".tlb", ".acm", ".ax")


def copy_or_link(source, target):
    if source.lower().endswith(SHARED_SUFFIXES):
        try:
            os.link(source, target)
            return target
        except OSError:
            pass
    return shutil.copy2(source, target)


class Prefix:
    """A Wine prefix of its own, copied from the clean one, with the machine's
    fonts as a user's installed fonts and the user's folders real folders (a
    new prefix links them to the Unix home, which the tests must not touch)."""

    def __init__(self, clean, folder, env):
        shutil.copytree(clean, folder, symlinks=True, copy_function=copy_or_link)
        self.folder = folder
        self.user = user_name()
        self.home = os.path.join(folder, "drive_c", "users", self.user)
        for entry in os.listdir(self.home):
            path = os.path.join(self.home, entry)
            if os.path.islink(path):
                os.remove(path)
                os.makedirs(path)
        fonts = os.path.join(folder, "drive_c", "windows", "Fonts")
        for source in FONTS:
            for font in glob.glob(os.path.join(source, "*.ttf")):
                target = os.path.join(fonts, os.path.basename(font))
                if not os.path.exists(target):
                    os.symlink(font, target)
        self.env = dict(env)
        self.env.update(WINEPREFIX=folder, WINEDEBUG="-all",
                        # No desktop entries in the Unix home for the prefix's menu.
                        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")

    def unix(self, *parts):
        """The Unix path of a path below the user's folder in the prefix."""
        return os.path.join(self.home, *parts)

    @property
    def local_app_data(self):
        return self.unix("AppData", "Local")

    @property
    def menu_entry(self):
        return self.unix("AppData", "Roaming", "Microsoft", "Windows", "Start Menu",
                         "Programs", "Зарвеста.lnk")

    def run(self, argv, cwd=None, timeout=PROGRAM_WAIT, check=True):
        """Runs a Windows program to its end (bounded), then waits for the
        prefix's server, so that what it wrote to the registry is written."""
        try:
            result = subprocess.run([WINE, *argv], cwd=cwd, env=self.env, capture_output=True,
                                    timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"{' '.join(argv)} did not end within {timeout} s under Wine")
        if check and result.returncode != 0:
            raise Failure(f"{' '.join(argv)} ended with {result.returncode}: "
                          f"{result.stderr.decode(errors='replace').strip()}")
        return result

    def settle(self):
        subprocess.run([WINESERVER, "-w"], env=self.env, timeout=PROGRAM_WAIT, check=False)

    def end(self):
        subprocess.run([WINESERVER, "-k"], env=self.env, timeout=30, check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def remove(self):
        self.end()
        shutil.rmtree(self.folder, ignore_errors=True)

    def registry(self, key, name):
        """A value of the registry as the prefix holds it (its own export, so
        that no text passes through a console's code page); None when it is
        not there."""
        export = os.path.join(self.folder, "export.reg")
        if os.path.exists(export):
            os.remove(export)
        result = self.run(["reg", "export", key, "Z:" + export.replace("/", "\\"), "/y"],
                          check=False)
        if result.returncode != 0 or not os.path.exists(export):
            return None
        with open(export, "rb") as data:
            text = data.read().decode("utf-16")
        wanted = f'"{name}"='
        lines = text.replace("\\\r\n  ", "").splitlines()
        for line in lines:
            if not line.startswith(wanted):
                continue
            value = line[len(wanted):]
            if value.startswith('"'):
                return value[1:-1].replace('\\"', '"').replace("\\\\", "\\")
            kind, _, data = value.partition(":")
            raw = bytes(int(b, 16) for b in data.split(",") if b)
            return raw.decode("utf-16-le").rstrip("\0")
        return None

    def set_user_path(self, value):
        if value is None:
            self.run(["reg", "delete", r"HKCU\Environment", "/v", "Path", "/f"], check=False)
        else:
            self.run(["reg", "add", r"HKCU\Environment", "/v", "Path", "/t", "REG_EXPAND_SZ",
                      "/d", value, "/f"])
        self.settle()

    def user_path(self):
        return self.registry(r"HKCU\Environment", "Path")


def in_console(prefix, argv, cwd):
    """What a Windows program writes to its console: Wine gives one to a
    program started on a terminal, here a pseudo-terminal whose output is
    read as UTF-8, the terminal's control sequences taken out."""
    import pty
    import re
    import select

    import fcntl
    import struct
    import termios

    leader, follower = pty.openpty()
    # Wide enough that no line of the tool is wrapped.
    fcntl.ioctl(follower, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 250, 0, 0))
    try:
        process = subprocess.Popen([WINE, *argv], cwd=cwd, env=prefix.env, stdin=follower,
                                   stdout=follower, stderr=follower, close_fds=True)
    finally:
        os.close(follower)
    output = b""
    deadline = time.monotonic() + PROGRAM_WAIT
    try:
        while time.monotonic() < deadline:
            ready, _, _ = select.select([leader], [], [], 0.5)
            if ready:
                try:
                    chunk = os.read(leader, 65536)
                except OSError:  # the terminal's last writer is gone
                    break
                if not chunk:
                    break
                output += chunk
            elif process.poll() is not None:
                break
        else:
            raise Failure(f"{' '.join(argv)} did not end within {PROGRAM_WAIT} s in a console")
    finally:
        os.close(leader)
        if process.poll() is None:
            process.kill()
        process.wait(10)
    text = output.decode("utf-8", errors="replace")
    return re.sub(r"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07|\r", "", text)


def tree_bytes(folder):
    """Every file below folder, by its relative path, with its bytes."""
    found = {}
    for parent, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(parent, name)
            with open(path, "rb") as data:
                found[os.path.relpath(path, folder)] = data.read()
    return found


class PackageSuite(harness.Suite):
    def make_desktop(self):
        return FramedDesktop(self.processes, self.root)

    def run(self):
        self.prefixes = []
        try:
            super().run()
        finally:
            for prefix in self.prefixes:
                prefix.end()

    def new_prefix(self, name):
        prefix = Prefix(self.args.clean_prefix, os.path.join(self.root, name), self.desktop.env)
        self.prefixes.append(prefix)
        return prefix

    # The window, seen on the screen only

    def windows_named(self, title):
        result = self.desktop.xdotool("search", "--all", "--onlyvisible", "--name",
                                      f"^{title}$", check=False)
        return [int(w) for w in result.stdout.split()]

    def wait_window(self, title, what):
        def shown():
            windows = self.windows_named(title)
            return bool(windows), windows or f'no window "{title}"'

        return wait_until(what, shown)[0]

    def wait_no_window(self, title, what):
        wait_until(what, lambda: (not self.windows_named(title), f'"{title}" still open'))

    def start_windows_program(self, prefix, argv, cwd):
        """Starts a Windows program (or a shortcut through start) that stays;
        its Wine processes end with the prefix."""
        log = open(os.path.join(self.root, "program.log"), "ab")
        return self.processes.start([WINE, *argv], cwd=cwd, env=prefix.env, stdout=log,
                                    stderr=subprocess.STDOUT)

    def main_window(self):
        window = self.wait_window(MAIN_TITLE, f'the main window "{MAIN_TITLE}"')
        self.window_id = window
        self.geometry = self.desktop.geometry(window)
        return window

    def wall_drawn(self, films, what):
        """Waits until the wall's first cell shows a poster (not the black of
        an empty wall) and returns the wall."""
        wall = harness.Wall(self.geometry, list(range(films)))

        def drawn():
            image = self.desktop.screenshot()
            point = wall.screen_point(1, *wall.cell_centre(1))
            return image.getpixel(point) != BLACK, f"the first cell is {image.getpixel(point)}"

        wait_until(what, drawn, timeout=60)
        return wall

    def client_click(self, place):
        x, y, _, _ = self.geometry
        self.mouse.click(x + place[0], y + place[1])

    def answer_box(self, yes, what):
        """Answers the program's question box by keys: Shift+Tab takes the
        focus from "Нет" (the default) to "Да", Space presses it."""
        box = self.wait_window(BOX_TITLE, what)
        self.desktop.xdotool("windowactivate", "--sync", box, check=False)
        self.desktop.xdotool("windowfocus", "--sync", box)
        if yes:
            self.desktop.xdotool("key", "--clearmodifiers", "shift+Tab")
            self.desktop.xdotool("key", "--clearmodifiers", "space")
        else:
            self.desktop.xdotool("key", "--clearmodifiers", "Escape")
        self.wait_no_window(BOX_TITLE, f"{what}: the box closed")

    def films_of(self, prefix, tool, folder):
        result = prefix.run([tool, "export", folder])
        return {film["Number"]: film for film in json.loads(result.stdout)["Films"]}

    # The installer

    def install(self):
        self.installed = self.new_prefix("installed")
        prefix = self.installed
        prefix.set_user_path(r"C:\Tools;C:\Другие программы")
        prefix.run([self.args.installer, "/S", "/PATH"])
        prefix.settle()
        self.program_folder = prefix.unix("AppData", "Local", "Programs", "Zarvesta")
        missing = [name for name in ("zarvesta.exe", "zarvesta-catalogue.exe", "uninstall.exe",
                                     "qt.conf", os.path.join("platforms", "qwindows.dll"))
                   if not os.path.isfile(os.path.join(self.program_folder, name))]
        if missing:
            raise Failure(f"the installer left out {missing}")
        if not os.path.isfile(prefix.menu_entry):
            raise Failure("the installer made no Start-menu entry Зарвеста")
        windows_folder = "C:\\users\\" + prefix.user + r"\AppData\Local\Programs\Zarvesta"
        path = prefix.user_path()
        if path != r"C:\Tools;C:\Другие программы;" + windows_folder:
            raise Failure(f"the user's PATH reads {path!r} after the install")

    def tool_on_path(self):
        prefix = self.installed
        folder = prefix.unix("Documents")
        prefix.run(["cmd", "/c", r"zarvesta-catalogue.exe demo Фильмы\Пробный --films 3"],
                   cwd=folder)
        posters = os.listdir(os.path.join(folder, "Фильмы", "Пробный", "base", "posters"))
        if len(posters) != 3:
            raise Failure(f"the tool found on the PATH wrote {len(posters)} posters, not 3")

    def menu_entry_offers_demo(self):
        """The Start-menu entry: the program on %LOCALAPPDATA%\\zarvesta, made
        at the first start, where it offers the demo; Да writes it there."""
        prefix = self.installed
        entry = MENU_ENTRY.format(user=prefix.user)
        self.start_windows_program(prefix, ["start", entry], prefix.unix("Documents"))
        self.main_window()
        self.answer_box(True, "the first start's demo offer")
        self.catalogue = os.path.join(prefix.local_app_data, "zarvesta")
        posters = os.path.join(self.catalogue, "base", "posters")
        wait_until("the demo in %LOCALAPPDATA%\\zarvesta",
                   lambda: (os.path.isfile(os.path.join(self.catalogue, "base", "records.dat"))
                            and len(os.listdir(posters)) > 0 if os.path.isdir(posters) else False,
                            sorted(os.listdir(prefix.local_app_data))), timeout=PROGRAM_WAIT)
        self.films = self.films_of(prefix, os.path.join(self.program_folder,
                                                        "zarvesta-catalogue.exe"),
                                   "C:\\users\\" + prefix.user + r"\AppData\Local\zarvesta")
        self.wall = self.wall_drawn(len(self.films), "the demo's wall drawn")
        strays = [name for name in os.listdir(self.program_folder) if name == "base"]
        if strays:
            raise Failure("a catalogue was made in the program's folder")

    def magnet_to_client(self):
        """A pick and a click on the magnet bar hand exactly the film's link to
        the program registered for magnet links."""
        prefix = self.installed
        client = os.path.join(prefix.folder, "drive_c", "magnet-client.exe")
        source = os.path.join(self.root, "magnet-client.c")
        with open(source, "w") as text:
            text.write(CLIENT_SOURCE)
        harness.run(["x86_64-w64-mingw32-gcc", "-O2", "-o", client, source, "-lshell32"],
                    self.desktop.env, timeout=120)
        command = r'"C:\magnet-client.exe" "%1"'
        # As a client registers itself for its user; Wine's shell reads the
        # machine's classes only, so there too.
        for classes in (r"HKCU\Software\Classes", r"HKLM\Software\Classes"):
            prefix.run(["reg", "add", classes + r"\magnet", "/ve", "/d", "URL:Magnet link", "/f"])
            prefix.run(["reg", "add", classes + r"\magnet", "/v", "URL Protocol", "/d", "", "/f"])
            prefix.run(["reg", "add", classes + r"\magnet\shell\open\command", "/ve", "/d",
                        command, "/f"])
        log = os.path.join(prefix.folder, "drive_c", "magnet-client.log")
        film = self.films[1]
        self.mouse.click(*self.wall.screen_point(1, *self.wall.cell_centre(1)))
        time.sleep(0.5)
        self.client_click(MAGNET_BAR)
        expected = MAGNET_PREFIX + film["MagnetHash"]

        def handed():
            if self.windows_named(BOX_TITLE):
                raise Failure("the program says it could not open the link")
            if not os.path.exists(log):
                return False, "the client was not started"
            with open(log, encoding="utf-8") as text:
                lines = text.read().splitlines()
            return lines == [expected], lines

        try:
            wait_until(f"the client to be handed {expected}", handed)
        except Failure:
            self.desktop.screenshot().save(os.path.join(self.root, "magnet.png"))
            raise

    def magnet_without_client(self):
        """With no program for magnet links the user is told, and Да puts the
        link on the clipboard."""
        prefix = self.installed
        for classes in (r"HKCU\Software\Classes", r"HKLM\Software\Classes"):
            prefix.run(["reg", "delete", classes + r"\magnet", "/f"], check=False)
        self.client_click(MAGNET_BAR)
        self.answer_box(True, "the message that no program takes magnet links")
        expected = MAGNET_PREFIX + self.films[1]["MagnetHash"]

        def copied():
            # Wine may answer the request for the selection late, or not this time.
            try:
                result = harness.run(["xclip", "-o", "-selection", "clipboard"],
                                     self.desktop.env, timeout=5, check=False)
            except subprocess.TimeoutExpired:
                return False, "the clipboard's owner did not answer"
            return result.stdout == expected, result.stdout

        wait_until("the link on the clipboard", copied)

    def uninstall(self):
        """The uninstaller takes the program, its entry and its PATH entry,
        keeps what the user put on the PATH since, and leaves the user's
        catalogue and the user's own files in the program's folder."""
        prefix = self.installed
        if not hasattr(self, "catalogue"):
            raise Failure("not run: the program did not write the demo")
        self.end_program()
        prefix.end()
        catalogue = tree_bytes(self.catalogue)
        with open(os.path.join(self.program_folder, "Мои заметки.txt"), "w") as note:
            note.write("заметки пользователя")
        windows_folder = "C:\\users\\" + prefix.user + r"\AppData\Local\Programs\Zarvesta"
        prefix.set_user_path(r"C:\Tools;C:\Другие программы;" + windows_folder + r";C:\Позже")
        prefix.run([os.path.join(self.program_folder, "uninstall.exe"), "/S"])
        prefix.settle()
        # The uninstaller runs on from a copy of itself.
        wait_until("the uninstaller to take the programs away",
                   lambda: (not os.path.exists(os.path.join(self.program_folder, "zarvesta.exe")),
                            "zarvesta.exe is still there"), timeout=60)
        problems = []
        if os.path.exists(prefix.menu_entry):
            problems.append("the Start-menu entry is still there")
        left = sorted(os.listdir(self.program_folder)) if os.path.isdir(self.program_folder) else []
        if left != ["Мои заметки.txt"]:
            problems.append(f"the program's folder holds {left}, not only the user's note")
        if tree_bytes(self.catalogue) != catalogue:
            problems.append("the user's catalogue changed")
        path = prefix.user_path()
        if path != r"C:\Tools;C:\Другие программы;C:\Позже":
            problems.append(f"the user's PATH reads {path!r}")
        if problems:
            raise Failure("; ".join(problems))

    def end_program(self):
        for window in self.windows_named(MAIN_TITLE):
            self.desktop.xdotool("windowclose", window, check=False)
        self.wait_no_window(MAIN_TITLE, "the window to close")

    def long_path_kept(self):
        """A user's PATH longer than the installer can read is left as it is,
        by the install and the uninstall."""
        prefix = self.new_prefix("long-path")
        long_path = ";".join(f"C:\\Программы\\Набор {n:03}" for n in range(60))
        prefix.set_user_path(long_path)
        prefix.run([self.args.installer, "/S", "/PATH"])
        prefix.settle()
        problems = []
        if prefix.user_path() != long_path:
            problems.append(f"the install made it {prefix.user_path()!r}")
        folder = prefix.unix("AppData", "Local", "Programs", "Zarvesta")
        prefix.run([os.path.join(folder, "uninstall.exe"), "/S"])
        prefix.settle()
        if prefix.user_path() != long_path:
            problems.append(f"the uninstall made it {prefix.user_path()!r}")
        prefix.remove()
        if problems:
            raise Failure(f"the user's PATH of {len(long_path)} characters: " + "; ".join(problems))

    # The portable zip

    def portable(self):
        """The zip unpacked in a folder named in Cyrillic with a space: the
        tool writes a catalogue beside it and the window opens it."""
        prefix = self.new_prefix("portable")
        folder = prefix.unix("Desktop", "Новая папка")
        os.makedirs(folder)
        harness.run(["unzip", "-q", self.args.zip, "-d", folder], self.desktop.env, timeout=60)
        (unpacked,) = os.listdir(folder)
        programs = os.path.join(folder, unpacked)
        prefix.run([os.path.join(programs, "zarvesta-catalogue.exe"), "demo", "Мой каталог",
                    "--films", "12"], cwd=programs)
        # In a console (Wine makes one on a terminal) the names read as they are.
        seen = in_console(prefix, [os.path.join(programs, "zarvesta-catalogue.exe"), "info",
                                   "Мой каталог"], programs)
        if "Новая папка\\zarvesta" not in seen or "Мой каталог\\base" not in seen:
            raise Failure(f"the tool's info in a console reads {seen!r}")
        seen = in_console(prefix, [os.path.join(programs, "zarvesta-catalogue.exe"), "info",
                                   "Чужой каталог"], programs)
        if "Чужой каталог" not in seen:
            raise Failure(f"the tool's message in a console reads {seen!r}")
        self.start_windows_program(prefix, [os.path.join(programs, "zarvesta.exe"),
                                            "Мой каталог"], programs)
        self.main_window()
        wall = self.wall_drawn(12, "the portable window's wall drawn")
        if self.windows_named(BOX_TITLE):
            raise Failure("the portable window shows a message box")
        self.portable_prefix = prefix
        self.portable_tool = os.path.join(programs, "zarvesta-catalogue.exe")
        self.portable_wall = wall

    def open_cyrillic_folder(self):
        """A catalogue folder named in Cyrillic by its whole path, given on
        the command line and chosen by Ctrl+O (the path pasted into the
        folder dialog): the window shows its films. Film 13 is in the second
        catalogue only."""
        if not hasattr(self, "portable_prefix"):
            raise Failure("not run: the portable window did not start")
        prefix = self.portable_prefix
        os.makedirs(os.path.join(prefix.folder, "drive_c", "Каталоги"))
        for name, films in (("Первый каталог", "12"), ("Второй каталог", "20")):
            prefix.run([self.portable_tool, "demo", "C:\\Каталоги\\" + name, "--films", films])
        self.end_program()
        self.start_windows_program(prefix, [os.path.join(os.path.dirname(self.portable_tool),
                                                         "zarvesta.exe"),
                                            r"C:\Каталоги\Первый каталог"], self.root)
        self.main_window()
        wall = self.wall_drawn(12, "the first catalogue's wall drawn")
        point = wall.screen_point(1, *wall.cell_centre(13))

        def cell_13(drawn):
            def probe():
                colour = self.desktop.screenshot().getpixel(point)
                return (colour != BLACK) == drawn, f"film 13's cell is {colour}"
            return probe

        wait_until("an empty cell after the first catalogue's 12 films", cell_13(False))
        self.desktop.xdotool("windowfocus", "--sync", self.window_id)
        self.desktop.xdotool("key", "--clearmodifiers", "ctrl+o")
        # Wine's own folder dialog, with Wine's English title.
        dialog = self.wait_window("Select Folder", "the folder dialog")
        self.desktop.xdotool("windowfocus", "--sync", dialog, check=False)
        clipboard = self.processes.start(["xclip", "-selection", "clipboard", "-quiet"],
                                         env=self.desktop.env, stdin=subprocess.PIPE,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            clipboard.stdin.write(r"C:\Каталоги\Второй каталог".encode())
            clipboard.stdin.close()
            time.sleep(0.5)
            self.desktop.xdotool("key", "--clearmodifiers", "ctrl+a", "ctrl+v")
            time.sleep(0.5)
            self.desktop.xdotool("key", "--clearmodifiers", "Return")
            wait_until("the second catalogue's film 13 drawn", cell_13(True), timeout=30)
        finally:
            self.processes.stop(clipboard)
        if self.windows_named(BOX_TITLE):
            raise Failure("the window shows a message box")
        self.end_program()
        prefix.remove()

    def refused_folder_told(self):
        """Started from the desktop (no standard error, as start gives it) on a
        folder that is not there, the program says so in a message box."""
        prefix = self.new_prefix("refused")
        folder = prefix.unix("Desktop")
        harness.run(["unzip", "-q", self.args.zip, "-d", folder], self.desktop.env, timeout=60)
        (unpacked,) = os.listdir(folder)
        program = "C:\\users\\" + prefix.user + "\\Desktop\\" + unpacked + "\\zarvesta.exe"
        self.start_windows_program(prefix, ["start", program, r"C:\Нет такой папки"], self.root)
        box = self.wait_window(BOX_TITLE, "the message that the folder is not there")
        self.desktop.xdotool("windowfocus", "--sync", box, check=False)
        self.desktop.xdotool("key", "--clearmodifiers", "Return")
        self.wait_no_window(BOX_TITLE, "the message closed")
        if self.windows_named(MAIN_TITLE):
            raise Failure("the program opened its window on a folder that is not there")
        prefix.remove()

    def cases(self):
        if self.test("the silent installer puts the programs, the Start-menu entry and the tool "
                     "on the user's PATH", self.install):
            self.test("the installed tool is found on the PATH", self.tool_on_path)
            self.run_chain([
                ("the Start-menu entry Зарвеста opens the user's catalogue folder and writes the "
                 "demo there when asked", self.menu_entry_offers_demo),
                ("the magnet bar hands the film's link to the registered torrent client",
                 self.magnet_to_client),
                ("with no torrent client the user is told and can copy the link",
                 self.magnet_without_client),
            ])
            self.test("the uninstaller takes the program and leaves the user's catalogue, files "
                      "and PATH", self.uninstall)
        self.test("a user's long PATH is left as it is by the install and the uninstall",
                  self.long_path_kept)
        self.test("the portable zip runs from a folder named in Cyrillic with a space",
                  self.portable)
        self.test("a catalogue folder named in Cyrillic opens from the command line and by "
                  "Ctrl+O", self.open_cyrillic_folder)
        self.test("started from the desktop on a folder that is not there, the program says so",
                  self.refused_folder_told)

    def run_chain(self, tests):
        for index, (name, body) in enumerate(tests):
            if self.args.only and self.args.only not in name and index == 0:
                return
            if not harness.run_test(self.results, name, body):
                self.skip_rest([n for n, _ in tests[index + 1:]], "an earlier step failed")
                return


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--package", required=True, help="the folder with the zip and installer")
    parser.add_argument("--clean-prefix", required=True, help="a clean Wine prefix to copy")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    parser.add_argument("--only", help=harness.ONLY_HELP)
    args = parser.parse_args()
    args.installer = (glob.glob(os.path.join(args.package, "*-setup.exe")) or [None])[0]
    args.zip = (glob.glob(os.path.join(args.package, "*-windows-x64.zip")) or [None])[0]
    if not args.installer or not args.zip:
        sys.exit(f"no installer or zip in {args.package}: run scripts/package-windows first")
    args.clean_prefix = os.path.abspath(args.clean_prefix)
    if not os.path.isfile(os.path.join(args.clean_prefix, "system.reg")):
        sys.exit(f"{args.clean_prefix} is no Wine prefix")
    return harness.run_suite(args, "zarvesta-wine-package-", "Windows package",
                             lambda processes, root: PackageSuite(args, processes, root),
                             timed="Windows package tests")


if __name__ == "__main__":
    sys.exit(main())
