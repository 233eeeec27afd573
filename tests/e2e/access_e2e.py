# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end tests of what assistive technology gets from the window: the
film list's rows, cells and selection, the wall's posters on view with their
action, the magnet bar's action and link, and the events of a pick on the
accessibility bus, in an X server with the AT-SPI registry.

Stands on harness.py; scripts/test-e2e runs it:

  access_e2e.py --build BUILD_DIR [--keep] [--only TEXT]
"""

import sys
import time

# No bytecode cache in the source tree.
sys.dont_write_bytecode = True
import fixture  # noqa: E402
import harness  # noqa: E402
from harness import Failure, wait_until  # noqa: E402

FILM_COUNT = 62
LIST = "Список фильмов"
WALL = "Стена постеров"
BAR = "Magnet-ссылка"


class EventLog:
    """The accessibility events of some kinds, as a screen reader registers
    for them; this process runs no main loop, so pump() dispatches them."""

    def __init__(self, *kinds):
        import pyatspi

        self.kinds = kinds
        self.events = []
        pyatspi.Registry.registerEventListener(self._seen, *kinds)
        # The program learns of a new listener from the registry.
        self.pump(1.0)

    def _seen(self, event):
        try:
            source = event.source
            self.events.append((event.type, event.detail1, source.getRoleName(), source.name))
        except Exception as error:  # a source gone by now
            self.events.append((event.type, event.detail1, "gone", str(error)))

    def pump(self, seconds):
        from gi.repository import GLib

        context = GLib.MainContext.default()
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            while context.iteration(False):
                pass
            time.sleep(0.02)

    def wait_for(self, what, expected):
        """Waits until every (type prefix, detail1, role, name) of expected
        has been seen."""

        def seen():
            self.pump(0.1)
            missing = [
                e for e in expected
                if not any(t.startswith(e[0]) and tuple(rest) == tuple(e[1:])
                           for t, *rest in self.events)
            ]
            return not missing, f"missing {missing}; seen {self.events[-20:]}"

        wait_until(what, seen)

    def clear(self):
        self.pump(0.3)
        self.events.clear()

    def close(self):
        import pyatspi

        pyatspi.Registry.deregisterEventListener(self._seen, *self.kinds)


class AccessSuite(harness.Suite):
    def start_access(self):
        self.open_catalogue("access-catalogue", fixture.make_films(FILM_COUNT))

    def table(self):
        return self.control("table", LIST).queryTable()

    def row_texts(self, table, row):
        return [table.getAccessibleAt(row, column).name for column in range(table.nColumns)]

    def expect_selected_row(self, number, what):
        def selected():
            rows = list(self.table().getSelectedRows())
            return rows == [number - 1], f"the list's selected rows are {rows}"

        wait_until(f"{what}: row {number} selected in the list", selected)

    def posters(self):
        wall = self.control("filler", WALL)
        return [wall.getChildAtIndex(i) for i in range(wall.childCount)]

    def poster(self, number):
        title = self.films[number - 1].title
        for poster in self.posters():
            if poster.name == title:
                return poster
        raise Failure(f"no poster of film {number} among the wall's children")

    # The tests

    def list_rows_and_selection(self):
        table = self.table()
        if (table.nRows, table.nColumns) != (499, 3):
            raise Failure(f"the list has {table.nRows} rows of {table.nColumns}, not 499 of 3")
        for number in (1, 2, FILM_COUNT):
            film = self.films[number - 1]
            expected = [str(number), film.title, film.magnet_hash]
            seen = self.row_texts(table, number - 1)
            if seen != expected:
                raise Failure(f"row {number} reads {seen}, expected {expected}")
        if self.row_texts(table, FILM_COUNT) != ["", "", ""]:
            raise Failure(f"the row after the last film reads {self.row_texts(table, FILM_COUNT)}")
        headers = [table.getColumnHeader(c).name for c in range(3)]
        if headers != ["Номер", "Название", "Magnet"]:
            raise Failure(f"the column headers read {headers}")
        # At start row 1 is selected, though no film is shown yet.
        self.expect_selected_row(1, "at start")
        # A click on a poster moves the selection with it.
        wall = self.wall
        self.mouse.click(*wall.screen_point(1, *wall.cell_centre(8)))
        self.expect_details(8, "a click on film 8's poster")
        self.expect_selected_row(8, "a click on film 8's poster")
        cell = self.table().getAccessibleAt(7, 1)
        import pyatspi

        if not cell.getState().contains(pyatspi.STATE_SELECTED):
            raise Failure("the selected row's title cell is not marked selected")

    def posters_in_view_pick_by_action(self):
        import pyatspi

        # After the click above the wall is at Left 0.
        wall = self.wall
        posters = self.posters()
        view = (wall.panel[0] + 1, wall.panel[1] + 1,
                wall.panel[0] + wall.panel[2] - 1, wall.panel[1] + wall.panel[3] - 1 - harness.SCROLL_BAR)
        expected = []
        for film in self.films:
            l, t, r, b = wall.poster_rect(film.number)
            x0, y0 = wall.screen_point(0, l, t)
            x1, y1 = wall.screen_point(0, r, b)
            if x0 < view[2] and x1 > view[0] and y0 < view[3] and y1 > view[1]:
                expected.append((film.title, (x0, y0, x1 - x0, y1 - y0)))
        seen = []
        for poster in posters:
            x, y, width, height = poster.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            seen.append((poster.name, (x, y, width, height)))
        if seen != expected:
            raise Failure(f"the wall's children are {seen[:4]} ... ({len(seen)}), expected "
                          f"{expected[:4]} ... ({len(expected)})")
        poster = self.poster(12)
        action = poster.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if not names:
            raise Failure("a poster has no action")
        action.doAction(0)
        self.expect_details(12, "the action of film 12's poster")
        self.expect_selected_row(12, "the action of film 12's poster")
        poster.clearCache()
        if not poster.getState().contains(pyatspi.STATE_SELECTED):
            raise Failure("the picked film's poster is not marked selected")
        if self.poster(8).getState().contains(pyatspi.STATE_SELECTED):
            raise Failure("the poster picked before is still marked selected")

    def picks_are_heard(self):
        log = EventLog("object:state-changed:selected", "focus:")
        try:
            # A pick on the wall: the list's row and the poster follow.
            log.clear()
            self.poster(20).queryAction().doAction(0)
            title12, title20 = self.films[11].title, self.films[19].title
            log.wait_for("the events of a pick on the wall", [
                ("object:state-changed:selected", 1, "table cell", title20),
                ("object:state-changed:selected", 0, "table cell", title12),
                ("object:state-changed:selected", 1, "image", title20),
                ("object:state-changed:selected", 0, "image", title12),
            ])
            # A move in the list with the keyboard: the focus is on the new row.
            self.control("table", LIST).queryComponent().grabFocus()
            time.sleep(0.3)
            log.clear()
            self.keys("Down")
            self.expect_details(21, "Down in the list")
            title21 = self.films[20].title
            log.wait_for("the events of a move in the list", [
                ("focus", 0, "table cell", title21),
                ("object:state-changed:selected", 1, "table cell", title21),
                ("object:state-changed:selected", 0, "table cell", title20),
            ])
        finally:
            log.close()

    def magnet_bar_action(self):
        film = self.films[20]
        bar = self.control("filler", BAR)
        link = harness.MAGNET_PREFIX + film.magnet_hash
        if bar.description != link:
            raise Failure(f"the bar's description is {bar.description!r}, not the link {link!r}")
        action = bar.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "press" not in [n.lower() for n in names]:
            raise Failure(f"the bar's actions are {names}")
        self.desktop.clear_magnet_links()
        action.doAction([n.lower() for n in names].index("press"))
        links = wait_until("the magnet handler to be called",
                           lambda: (bool(self.desktop.magnet_links()), self.desktop.magnet_links()))
        time.sleep(0.5)
        if self.desktop.magnet_links() != [link]:
            raise Failure(f"the handler received {self.desktop.magnet_links()}, not [{link!r}]")

    def cases(self):
        tests = [
            ("the list offers its rows, cells, headers and selected row, and a click moves it",
             self.list_rows_and_selection),
            ("the wall's children are the posters on view, and a poster's action picks its film",
             self.posters_in_view_pick_by_action),
            ("a pick on the wall and a move in the list send the events a screen reader hears",
             self.picks_are_heard),
            ("the magnet bar's description is the link and its action opens it",
             self.magnet_bar_action),
        ]
        self.run_group("the program starts on a catalogue of solid posters", self.start_access,
                       tests)


if __name__ == "__main__":
    sys.exit(harness.main(__doc__, "zarvesta-access-e2e-", "access e2e", AccessSuite,
                          timed="accessibility end-to-end tests"))
