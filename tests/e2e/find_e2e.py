# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end tests of the find box, the catalogue folder argument, the
user's catalogue folder, a picture dropped on the preview, a film deleted in
the window, the window's save after the catalogue tool changed the
catalogue and a catalogue whose lock file links out of it, in an X server with real key presses and clicks and a drag source
of the X drag-and-drop protocol.

Stands on harness.py; scripts/test-e2e runs it:

  find_e2e.py --build BUILD_DIR [--keep] [--only TEXT]
"""

import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import time

# No bytecode cache in the source tree.
sys.dont_write_bytecode = True
import fixture  # noqa: E402
import harness  # noqa: E402
from harness import (  # noqa: E402
    BOX_TITLE, MAIN_TITLE, Failure, Program, Wall, find_accessible, is_showing, wait_until,
)

FILM_COUNT = 62
# The films that hold "Жёлудев" somewhere the find looks: a cast line, a cast
# line in capitals, the director.
MATCHES = {38: ("cast", 2), 51: ("cast", 0), 60: ("director", None)}
NOT_FOUND = "Не найдено"
FIND_BOX = "Найти фильм"


def catalogue_records(films):
    """The films' records with a director and four cast lines each."""
    records = bytearray()
    for film in films:
        record = bytearray(
            fixture.film_record(film.number, film.title, film.poster_name, film.magnet_hash)
        )
        director = f"Режиссёр {film.number}"
        cast = [f"Актёр {film.number}", "Актриса Иванова", "Актёр Петров", "Актёр Сидоров"]
        kind, line = MATCHES.get(film.number, (None, None))
        if kind == "cast":
            cast[line] = "ПЁТР ЖЁЛУДЕВ" if line == 0 else "Пётр Жёлудев"
        elif kind == "director":
            director = "Анна Жёлудева"
        for field, text in zip((fixture.DIRECTOR, *fixture.CAST), (director, *cast)):
            fixture.set_text(record, field, text)
        records += record
    return bytes(records)


def write_catalogue(folder, films):
    fixture.write_catalogue(folder, films, records=catalogue_records(films))


def offset_showing(wall, number, offset):
    """Where the wall goes so that film number's column is in view: the least
    move, within 0 .. MaxScroll."""
    left = (number - 1) // harness.WALL_ROWS * wall.cell_width
    right = left + wall.cell_width
    view = wall.panel[2]
    if left < offset:
        target = left
    elif right > offset + view:
        target = min(left, right - view)
    else:
        return offset
    return min(max(target, 0), max(0, wall.max_scroll))


class FindSuite(harness.Suite):
    # The program and its window

    def start_find(self):
        films = fixture.make_films(FILM_COUNT)
        self.open_catalogue("find-catalogue", films, catalogue_records(films))
        self.offset = -1  # the wall's design place, 1 pixel in

    def type(self, text):
        self.desktop.type(text, 60)

    def expect_film(self, number, what):
        """The film's title in the details and its poster column on the wall's
        screen."""
        self.expect_details(number, what)
        self.offset = offset_showing(self.wall, number, self.offset)
        self.wall.check(self.desktop, -self.offset, f"{what}: the wall with film {number} in view")

    # The tests

    def find_box_opens(self):
        # The focus starts in the title box, to see it come back there.
        title = self.control("text", "Название")
        self.desktop.xdotool("windowfocus", "--sync", self.window_id)
        self.mouse.click(*self.centre(title))
        self.expect_focus(title, "the title box to have the focus")
        box = self.control("text", FIND_BOX)
        if is_showing(box):
            raise Failure("the find box shows before Ctrl+F")
        self.keys("ctrl+f")
        wait_until("Ctrl+F to show the find box", lambda: (is_showing(box), "still hidden"))
        self.expect_focus(box, "the find box to have the focus")
        label = find_accessible(self.frame, "label", "Найти")
        if label is None or not is_showing(label):
            raise Failure('no caption "Найти" beside the find box')

    def typing_finds_cast_in_another_case(self):
        # "е" for "ё" and a case of its own: the first match is a cast line of film 38.
        self.type("жЕЛуд")
        self.expect_film(38, "typing a part of a cast name")
        self.expect_status("")
        self.expect_list_row(38)

    def expect_list_row(self, number):
        """The list, covered by the description, shows its selection by moving
        on from it: Tab from the box into the list, Down shows the next film,
        Up this one again; Shift+Tab goes back to the box."""
        self.keys("Tab")
        grid = self.control("table", "Список фильмов")
        self.expect_focus(grid, "Tab to go from the find box into the list")
        self.keys("Down")
        self.expect_details(number + 1, f"Down in the list after film {number} was found")
        self.keys("Up")
        self.expect_details(number, "Up in the list")
        self.keys("shift+Tab")
        box = self.control("text", FIND_BOX)
        self.expect_focus(box, "Shift+Tab back into the find box")

    def next_and_previous_wrap(self):
        self.keys("F3")
        self.expect_film(51, "F3")
        self.keys("Return")
        self.expect_film(60, "Return")
        self.keys("F3")
        self.expect_film(38, "F3 at the last match, wrapping to the first")
        self.keys("shift+F3")
        self.expect_film(60, "Shift+F3 at the first match, wrapping to the last")
        self.keys("shift+Return")
        self.expect_film(51, "Shift+Return")

    def no_match_changes_nothing(self):
        box = self.control("text", FIND_BOX)
        colour_before = self.box_colour(box)
        self.type("щ")
        self.expect_status(NOT_FOUND)
        time.sleep(0.5)  # a wrong change would show by now
        self.expect_film(51, "a text no film contains")
        colour = self.box_colour(box)
        if not (colour[0] > colour[1] + 20 and colour[0] > colour[2] + 20):
            raise Failure(f"the box is {colour} with no match, not tinted red (was {colour_before})")
        self.keys("BackSpace")
        self.expect_status("")
        self.expect_film(51, "the text found again")

    def escape_closes_and_gives_focus_back(self):
        box = self.control("text", FIND_BOX)
        self.keys("Escape")
        wait_until("Escape to hide the find box", lambda: (not is_showing(box), "still shown"))
        title = self.control("text", "Название")
        self.expect_focus(title, "the focus back in the title box")
        self.expect_film(51, "after Escape")

    def expect_status(self, text):
        box = self.control("text", FIND_BOX)

        def status():
            box.clearCache()
            labels = harness.labels(self.frame)
            shown = NOT_FOUND in labels
            ok = box.description == text and shown == bool(text)
            return ok, f"the box's description is {box.description!r}, the labels {labels}"

        wait_until(f"the find box to report {text or 'nothing'!r}", status)

    def box_colour(self, box):
        x, y, width, height = self.extents(box)
        # Right of the text, inside the frame.
        return self.desktop.screenshot().getpixel((x + width - 8, y + height // 2))

    # A picture dropped on the preview

    def start_drop(self):
        self.drop_folder = os.path.join(self.root, "drop-catalogue")
        films = fixture.make_films(3)
        write_catalogue(self.drop_folder, films)
        self.posters = os.path.join(self.drop_folder, "base", "posters")
        self.posters_before = sorted(os.listdir(self.posters))
        # A picture in a file manager's folder, twice a poster's size.
        self.picture = os.path.join(self.root, "pictures", "new poster.jpg")
        os.makedirs(os.path.dirname(self.picture), exist_ok=True)
        fixture.solid_jpeg(self.picture, (200, 40, 40), size=(360, 500))
        self.start_on(self.drop_folder, films)

    def drag_picture(self, uris=None):
        # One source for all drags: the messages of one X connection arrive in
        # order, so a drag's leave never overtakes the next drag's enter.
        from xdnd import DragSource

        if self.drag_source is None:
            self.drag_source = DragSource(self.desktop.display)
        preview = self.control("filler", "Постер фильма")
        x, y = self.centre(preview)
        return self.drag_source.drag(
            self.window_id, x, y, uris or [pathlib.Path(self.picture).as_uri()]
        )

    def drop_without_editor_is_refused(self):
        if self.drag_picture():
            raise Failure("the preview took a drop while the editing panel was hidden")
        time.sleep(0.5)  # an import would have written its file by now
        if sorted(os.listdir(self.posters)) != self.posters_before:
            raise Failure(f"a poster was written: {sorted(os.listdir(self.posters))}")
        if self.text_of("text", "Постер") != "":
            raise Failure("the poster name box changed")

    def drop_with_editor_imports(self):
        self.keys("ctrl+e")
        opener = self.control("push button", "Открыть")
        wait_until("Ctrl+E to show the editing panel", lambda: (is_showing(opener), "hidden"))
        # Two files at once are refused.
        other = pathlib.Path(self.picture).with_name("other.jpg")
        shutil.copy(self.picture, other)
        if self.drag_picture([pathlib.Path(self.picture).as_uri(), other.as_uri()]):
            raise Failure("the preview took two files at once")
        if not self.drag_picture():
            raise Failure("the preview refused a JPEG file with the editing panel shown")

        def new_posters():
            added = sorted(set(os.listdir(self.posters)) - set(self.posters_before))
            return bool(added), added

        added = wait_until("the dropped picture's poster file", new_posters)
        if len(added) != 1 or not re.fullmatch(r"[0-9a-z]{10}\.jpg", added[0]):
            raise Failure(f"the drop wrote {added}, not one poster under a random name")
        name = added[0][:-4]
        from PIL import Image

        with Image.open(os.path.join(self.posters, added[0])) as poster:
            if poster.size != fixture.POSTER_SIZE:
                raise Failure(f"the poster is {poster.size}, not {fixture.POSTER_SIZE}")
            colour = poster.convert("RGB").getpixel((90, 125))
            if not harness.close(colour, (200, 40, 40)):
                raise Failure(f"the poster shows {colour}, not the dropped picture's colour")
        wait_until("the poster's name in the box",
                   lambda: (self.text_of("text", "Постер") == name,
                            self.text_of("text", "Постер")))
        if not os.path.exists(self.picture):
            raise Failure("the dropped file is gone: the drop was taken as a move")

    # Deleting a film

    def start_delete(self):
        self.delete_folder = self.open_catalogue("delete-catalogue", fixture.make_films(6))

    def delete_answers(self, answer):
        """Clicks "Удалить", checks the question and clicks the answer."""
        self.mouse.click(*self.centre(self.control("push button", "Удалить")))
        question = f"Удалить фильм «{self.films[1].title}»?"

        def box():
            if not self.program.alive():
                raise Failure(f"the program ended with {self.program.process.returncode}")
            windows = self.desktop.visible_windows(self.program.pid, BOX_TITLE)
            labels = self.program.labels()
            return bool(windows) and question in labels, f"windows {windows}, labels {labels}"

        wait_until(f'the question "{question}"', box)
        button = find_accessible(harness.accessible_app(self.program.pid), "push button", answer)
        if button is None:
            raise Failure(f'the question has no button "{answer}"')
        self.mouse.click(*self.centre(button))
        self.expect_no_box(self.program, "the question to close")

    def delete_in_the_window_and_save(self):
        self.keys("ctrl+e")
        saver = self.control("push button", "Сохранить")
        wait_until("Ctrl+E to show the editing panel", lambda: (is_showing(saver), "hidden"))
        ix, iy = self.wall.cell_centre(2)
        self.mouse.click(*self.wall.screen_point(1, ix, iy))
        self.expect_details(2, "a click on film 2's poster")
        # The wall stays where the click left it.
        left = self.wall.measured_left(self.desktop.screenshot())
        if left is None:
            raise Failure("the wall's posters are not on the screen")
        self.wall.check(self.desktop, left, "the wall before the delete")
        # Нет keeps the film; Да deletes it and film 3 moves into its place.
        self.delete_answers("Нет")
        self.expect_details(2, "after Нет")
        self.delete_answers("Да")
        kept = [film for film in self.films if film.number != 2]
        self.films = kept
        self.expect_details(2, "after Да, the film that moved up")
        Wall(self.desktop.geometry(self.window_id), kept).check(
            self.desktop, left, "the wall without the deleted film"
        )
        self.mouse.click(*self.centre(saver))
        records = os.path.join(self.delete_folder, "base", "records.dat")
        expected = b"".join(
            fixture.film_record(slot, film.title, film.poster_name, film.magnet_hash)
            for slot, film in enumerate(kept, start=1)
        )

        def saved():
            with open(records, "rb") as data:
                written = data.read()
            return written == expected, f"records.dat holds {len(written) // 712} records"

        wait_until("the save to write the films without the deleted one", saved)
        # The deleted film's poster file stays.
        if not os.path.exists(os.path.join(self.delete_folder, "base", "posters", "p002.jpg")):
            raise Failure("the deleted film's poster file is gone")

    # The window's save after the tool changed the catalogue

    def save_after_the_tool_asks_without_the_lock_and_no_keeps_its_films(self):
        folder = os.path.join(self.root, "shared-catalogue")
        catalogue = fixture.make_films(3)
        write_catalogue(folder, catalogue)
        try:
            self.start_on(folder, catalogue)
            records = os.path.join(folder, "base", "records.dat")

            def tool_imports(title):
                films = os.path.join(self.root, "tool-film.json")
                with open(films, "w", encoding="utf-8") as out:
                    out.write('{"Films": [{"Title": "%s"}]}' % title)
                harness.run([self.args.catalogue_tool, "import", folder, films], self.desktop.env)

            tool_imports("Фильм из программы")
            self.keys("ctrl+e")
            save = self.control("push button", "Сохранить")
            wait_until("Ctrl+E to show the editing panel", lambda: (is_showing(save), "hidden"))
            self.mouse.click(*self.centre(save))
            question = "Каталог изменён другой программой после загрузки. Заменить его?"
            yes = self.box_button(question, "Да")
            # The question keeps no lock: the tool saves at once, not after its wait.
            started = time.monotonic()
            tool_imports("Второй фильм из программы")
            if time.monotonic() - started > 4:
                raise Failure("the tool waited for the lock while the question was open")
            with open(records, "rb") as saved:
                after_tool = saved.read()
            self.mouse.click(*self.centre(yes))
            again = "Каталог снова изменён другой программой, пока был открыт вопрос. Заменить его?"
            no = self.box_button(again, "Нет")
            self.mouse.click(*self.centre(no))
            self.expect_no_box(self.program, "the question to close after Нет")
            time.sleep(0.5)  # a save would have replaced the files by now
            with open(records, "rb") as saved:
                if saved.read() != after_tool:
                    raise Failure("the window's save replaced the tool's films after Нет")
            exported = harness.run([self.args.catalogue_tool, "export", folder], self.desktop.env)
            for title in ("Фильм из программы", "Второй фильм из программы"):
                if title not in exported.stdout:
                    raise Failure(f"the tool's film {title} is gone: {exported.stdout[:300]!r}")
        finally:
            self.program.end()

    def box_button(self, text, button):
        """The button of the program's message box that asks text."""

        def probe():
            app = harness.accessible_app(self.program.pid)
            if app is None:
                return False, "the program is not on the accessibility bus"
            labels = harness.labels(app)
            if text not in labels:
                return False, f"the labels read {labels}"
            found = find_accessible(app, "push button", button)
            return found is not None and is_showing(found), found or f"no button {button}"

        return wait_until(f'the question "{text}" with its button {button}', probe)

    # The folder argument

    def folder_argument_opens_a_catalogue(self):
        folder = os.path.join(self.root, "elsewhere", "my catalogue")
        films = fixture.make_films(7)
        write_catalogue(folder, films)
        started_in = os.path.join(self.root, "started-in")
        os.makedirs(started_in, exist_ok=True)
        program = self.start_program([folder], started_in)
        try:
            window = program.main_window()
            wall = Wall(self.desktop.geometry(window), films)
            wall.check(self.desktop, 1, "the wall of the catalogue named by the argument")
            if os.path.exists(os.path.join(started_in, "base")):
                raise Failure("the program made a catalogue in the folder it was started in")
        finally:
            program.end()

    def linked_lock_file_changes_nothing_outside(self):
        # A catalogue sent from elsewhere whose lock file links to a file of
        # the user's: the window shows the catalogue and that file stays.
        sent = os.path.join(self.root, "sent")
        folder = os.path.join(sent, "catalogue")
        films = fixture.make_films(5)
        write_catalogue(folder, films)
        outside = os.path.join(sent, "outside")
        os.makedirs(outside)
        secret = os.path.join(outside, "secret")
        pathlib.Path(secret).write_bytes(b"the user's own file\n")
        lock = os.path.join(folder, "base", "catalogue.lock")
        if os.path.lexists(lock):
            os.remove(lock)
        os.symlink(secret, lock)

        def outside_now():
            return {name: pathlib.Path(outside, name).read_bytes()
                    for name in sorted(os.listdir(outside))}

        before = outside_now()
        program = self.start_program([folder], sent)
        try:
            window = program.main_window()
            wall = Wall(self.desktop.geometry(window), films)
            wall.check(self.desktop, 1, "the wall of a catalogue whose lock file is a link")
        finally:
            program.end()
        if outside_now() != before:
            raise Failure(f"the folder outside the catalogue changed: {before} became "
                          f"{outside_now()}")
        if not os.path.islink(lock) or os.readlink(lock) != secret:
            raise Failure("the lock file is no longer the link it was")

    def bad_folder_argument_is_refused(self):
        a_file = os.path.join(self.root, "a-file")
        open(a_file, "w").close()
        cases = (
            ([os.path.join(self.root, "no-such-folder")], "does not exist"),
            ([a_file], "is not a folder"),
            (["--no-such-option"], 'unknown option "--no-such-option"'),
        )
        for arguments, message in cases:
            program = self.start_program(arguments, self.root, capture=True)
            try:
                _, error = program.process.communicate(timeout=harness.WAIT)
            except subprocess.TimeoutExpired:
                raise Failure(f"zarvesta {arguments} is still running: it should have refused")
            finally:
                program.end()
            if program.process.returncode == 0:
                raise Failure(f"zarvesta {arguments} exited with 0")
            if message not in error:
                raise Failure(f"zarvesta {arguments} said {error!r}, not {message!r}")
            if self.desktop.visible_windows(program.pid, MAIN_TITLE):
                raise Failure(f"zarvesta {arguments} showed a window")

    def help_and_version_answer(self):
        # With no display to open: an answer must come before the toolkit
        # would try to connect to one (on xcb it aborts without).
        env = {k: v for k, v in self.desktop.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["QT_QPA_PLATFORM"] = "xcb"
        help_start = "Usage: zarvesta [FOLDER]"
        cases = (
            (["--help"], 0, help_start),
            (["-h"], 0, help_start),
            (["--user-catalogue", "--help"], 0, help_start),
            (["-platform", "xcb", "-h"], 0, help_start),
            (["--version"], 0, "zarvesta "),
            (["--user-catalogue", "a", "b"], 2, ""),
            (["--no-such-option"], 2, ""),
        )
        for arguments, status, start in cases:
            result = harness.run([self.args.program, *arguments], env, check=False)
            if result.returncode != status or not result.stdout.startswith(start):
                raise Failure(f"zarvesta {' '.join(arguments)} without a display gave "
                              f"{result.returncode}: {result.stdout!r} {result.stderr!r}")
            if status and "Try \"zarvesta --help\"" not in result.stderr:
                raise Failure(f"zarvesta {' '.join(arguments)} said {result.stderr!r}")

    def menu_entry_opens_the_users_catalogue(self):
        # The desktop entry's own Exec line, with the program of this build;
        # started from the menu, the launcher drops the file code %f.
        entry = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources",
                             "desktop", f"{harness.APP_ID}.desktop")
        exec_line = re.search(r"^Exec=(.*)$", open(entry, encoding="utf-8").read(), re.M).group(1)
        argv = shlex.split(exec_line)
        if argv[0] != "zarvesta" or argv[-1] != "%f":
            raise Failure(f"the desktop entry runs {argv!r}, not zarvesta ... %f")
        argv = argv[1:-1]
        user_folder = os.path.join(self.desktop.env["XDG_DATA_HOME"], "zarvesta")
        shutil.rmtree(user_folder, ignore_errors=True)
        home = self.desktop.env["HOME"]
        # The first start in an empty folder says where a catalogue goes and
        # offers the demo; No writes nothing.
        program = self.start_program(argv, home)
        try:
            program.main_window()
            self.answer_welcome(program, user_folder, "Нет")
            time.sleep(0.5)  # a write would have begun by now
            if not os.path.isdir(user_folder) or os.listdir(user_folder):
                raise Failure(f"{user_folder} should be made and left empty")
        finally:
            program.end()
        # Yes writes the demo catalogue there and shows it.
        program = self.start_program(argv, home)
        try:
            window = program.main_window()
            self.answer_welcome(program, user_folder, "Да")
            wall = Wall(self.desktop.geometry(window), [])

            def demo_wall():
                pixels = self.desktop.screenshot().load()
                poster = pixels[wall.screen_point(1, *wall.cell_centre(1))]
                return poster != harness.BLACK, f"the first cell shows {poster}"

            wait_until("the demo catalogue's wall", demo_wall)
            if not os.path.isfile(os.path.join(user_folder, "base", "records.dat")):
                raise Failure("no demo catalogue in the user's folder")
        finally:
            program.end()
        # A catalogue put there is the one the menu opens, without a word.
        shutil.rmtree(user_folder)
        films = fixture.make_films(4)
        write_catalogue(user_folder, films)
        program = self.start_program(argv, home)
        try:
            window = program.main_window()
            Wall(self.desktop.geometry(window), films).check(
                self.desktop, 1, "the wall of the user's catalogue"
            )
            if self.desktop.visible_windows(program.pid, BOX_TITLE):
                raise Failure("a message box came with a catalogue in the user's folder")
        finally:
            program.end()
        # A folder dropped on the launcher takes the place of %f.
        dropped = os.path.join(self.root, "dropped catalogue")
        dropped_films = fixture.make_films(9)
        write_catalogue(dropped, dropped_films)
        program = self.start_program([*argv, dropped], home)
        try:
            window = program.main_window()
            Wall(self.desktop.geometry(window), dropped_films).check(
                self.desktop, 1, "the wall of the folder dropped on the launcher"
            )
        finally:
            program.end()
        if os.path.exists(os.path.join(home, "base")):
            raise Failure("the program made a catalogue in the home folder")

    def answer_welcome(self, program, folder, answer):
        """Waits for the question of the first start, checks what it says and
        presses the button answer through its accessible action."""

        def question():
            labels = program.labels()
            text = next((label for label in labels if "Ctrl+O" in label), None)
            return text is not None, text or f"no question; the labels read {labels}"

        text = wait_until("the question of the first start", question)
        if folder not in text or "демонстрационный каталог" not in text:
            raise Failure(f"the question says {text!r}: no folder {folder!r} or no demo offered")
        button = find_accessible(harness.accessible_app(program.pid), "push button", answer)
        if button is None:
            raise Failure(f'the question has no button "{answer}"')
        button.queryAction().doAction(0)
        self.expect_no_box(program, "the question to close")

    def ctrl_o_opens_another_catalogue(self):
        first = os.path.join(self.root, "first-catalogue")
        second = os.path.join(self.root, "second-catalogue")
        unreadable = os.path.join(self.root, "unreadable-catalogue")
        write_catalogue(first, fixture.make_films(5))
        second_films = fixture.make_films(9)
        write_catalogue(second, second_films)
        # A films file that is a folder: no load can read it, root's neither.
        os.makedirs(os.path.join(unreadable, "base", "records.dat"))
        program = self.start_program([first], self.root)
        try:
            window = program.main_window()
            self.window_id = window
            self.frame = harness.accessible_app(program.pid)
            # From a one-line box, which has keys of its own.
            title = self.control("text", "Название")
            self.mouse.click(*self.centre(title))
            self.expect_focus(title, "the title box to have the focus")
            self.choose_folder(program, second)
            Wall(self.desktop.geometry(window), second_films).check(
                self.desktop, 1, "the wall of the second catalogue")
            self.choose_folder(program, unreadable)

            def refused():
                labels = program.labels()
                text = next((label for label in labels if "не открыт" in label), None)
                return text is not None, f"the labels read {labels}"

            wait_until("the message that the folder is refused", refused)
            boxes = self.desktop.visible_windows(program.pid, BOX_TITLE)
            self.desktop.xdotool("windowfocus", "--sync", boxes[0])
            self.desktop.xdotool("key", "Return")
            self.expect_no_box(program, "the message box to close")
            Wall(self.desktop.geometry(window), second_films).check(
                self.desktop, 1, "the second catalogue's wall after the refusal")
            if os.listdir(os.path.join(unreadable, "base")) != ["records.dat"]:
                raise Failure("the refused folder was changed")
        finally:
            program.end()

    def choose_folder(self, program, folder):
        """Ctrl+O, then the folder typed into the chooser's name box."""
        self.keys("ctrl+o")
        caption = "Открыть каталог"
        chooser = wait_until(
            "the folder chooser",
            lambda: (bool(self.desktop.visible_windows(program.pid, caption)),
                     self.desktop.visible_windows(program.pid, caption) or "not open"),
        )[0]
        self.desktop.xdotool("windowfocus", "--sync", chooser)
        self.desktop.xdotool("key", "ctrl+a")
        self.desktop.type(folder, 20)
        self.desktop.xdotool("key", "Return")
        wait_until("the chooser to close",
                   lambda: (not self.desktop.visible_windows(program.pid, caption), "still open"))

    def start_program(self, arguments, cwd, capture=False):
        return Program(self.desktop, self.args.program, cwd, arguments, capture)

    def cases(self):
        find_tests = [
            ("Ctrl+F shows the find box with the focus in it", self.find_box_opens),
            ("typing part of a cast name in another case finds the film: details, list, wall",
             self.typing_finds_cast_in_another_case),
            ("F3, Return and their Shift forms walk the matches and wrap",
             self.next_and_previous_wrap),
            ("a text no film contains changes nothing and the box says so",
             self.no_match_changes_nothing),
            ("Escape hides the find box and gives the focus back",
             self.escape_closes_and_gives_focus_back),
        ]
        self.run_group("the program starts on a catalogue with casts", self.start_find, find_tests)
        drop_tests = [
            ("a picture dropped on the preview without the editing panel is refused",
             self.drop_without_editor_is_refused),
            ("a JPEG dropped on the preview with the editing panel is imported as a poster",
             self.drop_with_editor_imports),
        ]
        self.drag_source = None
        self.run_group("the program starts on a catalogue to drop pictures on", self.start_drop,
                       drop_tests)
        if self.drag_source is not None:
            self.drag_source.close()
        self.run_group("the program starts on a catalogue to delete a film from",
                       self.start_delete,
                       [("a film deleted in the window after its question is gone from the saved "
                         "files", self.delete_in_the_window_and_save)])
        self.test("the window's save after the tool's import asks with the lock free, asks again "
                  "after another import, and Нет keeps the tool's films",
                  self.save_after_the_tool_asks_without_the_lock_and_no_keeps_its_films)
        self.test("a folder argument opens the catalogue in it",
                  self.folder_argument_opens_a_catalogue)
        self.test("a catalogue whose lock file links outside it opens and changes nothing there",
                  self.linked_lock_file_changes_nothing_outside)
        self.test("a bad argument exits with its message and no window",
                  self.bad_folder_argument_is_refused)
        self.test("Ctrl+O from a one-line box opens a second catalogue; an unreadable folder is "
                  "refused and the catalogue on show stays", self.ctrl_o_opens_another_catalogue)
        self.test("-h, --help, --version and a bad argument answer without a display",
                  self.help_and_version_answer)
        self.test("the menu entry opens the user's catalogue folder, made when missing, offers "
                  "the demo in an empty one, and opens a folder dropped on it",
                  self.menu_entry_opens_the_users_catalogue)


if __name__ == "__main__":
    sys.exit(harness.main(__doc__, "zarvesta-find-e2e-", "find e2e", FindSuite,
                          timed="find end-to-end tests"))
