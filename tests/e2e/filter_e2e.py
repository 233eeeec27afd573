# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end tests of the wall's filter strip, in an X server with real key
presses and clicks: a decade and a kind chosen from its lists, the posters on
the wall counted and one picked, the films ordered by year and one picked, a
word typed, and the whole wall given back where it was.

Stands on harness.py; scripts/test-e2e runs it:

  filter_e2e.py --build BUILD_DIR [--keep] [--only TEXT]

The tests build on each other: a failed one ends the run.
"""

import struct
import sys

# No bytecode cache in the source tree.
sys.dont_write_bytecode = True
import fixture  # noqa: E402
import harness  # noqa: E402
from harness import BLACK, Failure, Wall, is_showing, wait_until  # noqa: E402

FILM_COUNT = 62
NO_POSTER = 58  # a film of the seventies without a poster name
# Film k: of the fifties, sixties, seventies or eighties by k mod 4, a cartoon
# when k is a multiple of 3, Soviet up to film 45.
SEVENTIES_FILMS = [k for k in range(1, FILM_COUNT + 1) if k % 4 == 2 and k % 3 != 0]
RYAZANOV = [23, 51]  # his name as director and in a cast


def year(k):
    return str(1950 + k % 4 * 10 + k % 10)


def catalogue_records(films):
    records = bytearray()
    for film in films:
        k = film.number
        record = bytearray(
            fixture.film_record(
                k,
                film.title,
                "" if k == NO_POSTER else film.poster_name,
                film.magnet_hash,
                category="Комедия, драма" if k % 2 else "Драма",
                year=year(k),
            )
        )
        for field, text in (
            (fixture.DIRECTOR, "Эльдар Рязанов" if k == 23 else ""),
            (fixture.CAST[0], "Ия Рязанова" if k == 51 else ""),
        ):
            fixture.set_text(record, field, text)
        cartoon = k % 3 == 0
        struct.pack_into("4B", record, fixture.FLAGS, not cartoon, cartoon, k <= 45, k > 45)
        records += record
    return bytes(records)


def shown(films, numbers):
    """What the wall shows for these films: film i of them in place i, and a
    black cell for a film without a poster."""
    return [
        fixture.Film(place, film.title, film.poster_name, film.magnet_hash,
                     BLACK if film.number == NO_POSTER else film.colour)
        for place, film in enumerate((films[n - 1] for n in numbers), start=1)
    ]


class FilterSuite(harness.Suite):
    def start_filter(self):
        films = fixture.make_films(FILM_COUNT)
        self.open_catalogue("filter-catalogue", films, catalogue_records(films))
        self.geometry = self.desktop.geometry(self.window_id)
        # The whole wall ends at the first film without a poster name.
        self.whole = Wall(self.geometry, shown(self.films, range(1, FILM_COUNT + 1)))
        for film in self.whole.films[NO_POSTER - 1:]:
            film.colour = BLACK
        self.whole.check(self.desktop, 1, "the whole wall at start")

    def strip_list(self, description):
        """A list of the strip: its name is the item it shows, its description
        says which list it is, then the count of films shown."""
        self.frame.clearCache()
        for accessible, _ in harness.walk(self.frame):
            if (accessible.getRoleName() == "combo box"
                    and accessible.description.split(". ")[0] == description):
                return accessible
        return None

    def strip_shown(self):
        # A hidden control is not in the accessibility tree at all.
        box = self.strip_list("Фильтр: десятилетие")
        return box is not None and is_showing(box)

    def expect_count(self, text):
        def seen():
            labels = harness.labels(self.frame)
            return text in labels, f"the labels are {labels}"

        wait_until(f'the strip to say "{text}"', seen)

    def choose(self, name, back_tabs, downs):
        """Goes back from the focus by Shift+Tab to a list of the strip and
        down its items with the arrow key, as a keyboard user does."""
        self.keys(*(["shift+Tab"] * back_tabs))
        box = self.strip_list(name)
        if box is None:
            raise Failure(f'no list "{name}" on the strip')
        self.expect_focus(box, f'the list "{name}" to have the focus')
        self.keys(*(["Down"] * downs))

    # The tests

    def strip_opens(self):
        # The whole wall moved first, to see it come back there: a press at -1
        # (the design place) and 200 pixels to the left.
        row_y = self.whole.screen_point(0, 0, self.whole.cell_height // 2)[1]
        x = self.whole.panel[0] + self.whole.panel[2] - 60
        self.mouse.press(x, row_y)
        for step in (-100, -100):
            x += step
            self.mouse.move(x, row_y)
        self.mouse.release()
        self.left_before = -199
        self.whole.check(self.desktop, self.left_before, "the whole wall dragged 200 pixels")
        if self.strip_shown():
            raise Failure("the strip shows before Ctrl+Shift+F")
        self.desktop.xdotool("windowfocus", "--sync", self.window_id)
        self.keys("ctrl+shift+f")
        wait_until("Ctrl+Shift+F to show the strip", lambda: (self.strip_shown(), "not shown"))
        self.expect_count(f"{FILM_COUNT} из {FILM_COUNT}")
        self.whole.check(self.desktop, self.left_before, "the whole wall with the strip shown")

    def decade_and_kind_filter_the_wall(self):
        # From the word box back over the category to the decades: Все годы,
        # 1950-е, 1960-е, 1970-е; then back over the origin to the kinds.
        self.choose("Фильтр: десятилетие", 2, 3)
        self.choose("Фильтр: вид", 2, 1)
        self.expect_count(f"{len(SEVENTIES_FILMS)} из {FILM_COUNT}")
        self.filtered = Wall(self.geometry, shown(self.films, SEVENTIES_FILMS))
        # Every shown film in its place, the cell after the last black.
        self.filtered.check(self.desktop, 0, "the seventies' films from the wall's start")

    def click_picks_a_shown_film(self):
        place = 4
        film = SEVENTIES_FILMS[place - 1]
        ix, iy = self.filtered.cell_centre(place)
        self.mouse.click(*self.filtered.screen_point(0, ix, iy))
        self.expect_details(film, "a click on the filtered wall")
        # A wall narrower than the panel: a click puts its end at the panel's.
        self.filtered.check(self.desktop, -self.filtered.max_scroll,
                            "the filtered wall after a click")

    def year_order_and_a_click(self):
        # The list opened by a click, its second item ("по году") taken by keys.
        box = self.strip_list("Порядок")
        if box is None:
            raise Failure('no list "Порядок" on the strip')
        self.mouse.click(*self.centre(box))
        self.keys("Down", "Return")
        by_year = sorted(SEVENTIES_FILMS, key=lambda k: (year(k), k))
        ordered = Wall(self.geometry, shown(self.films, by_year))
        ordered.check(self.desktop, 0, "the seventies' films by year from the wall's start")
        place = 2
        ix, iy = ordered.cell_centre(place)
        self.mouse.click(*ordered.screen_point(0, ix, iy))
        self.expect_details(by_year[place - 1], "a click on the wall ordered by year")
        self.expect_count(f"{len(SEVENTIES_FILMS)} из {FILM_COUNT}")

    def clear_gives_the_wall_back(self):
        self.mouse.click(*self.centre(self.control("push button", "Сбросить")))
        self.expect_count(f"{FILM_COUNT} из {FILM_COUNT}")
        self.whole.check(self.desktop, self.left_before, "the whole wall where it was")

    def typed_word_filters_the_wall(self):
        self.mouse.click(*self.centre(self.control("text", "Фильтр: слово")))
        self.desktop.type("рязанов", 40)
        self.expect_count(f"{len(RYAZANOV)} из {FILM_COUNT}")
        Wall(self.geometry, shown(self.films, RYAZANOV)).check(
            self.desktop, 0, "the films with the typed word")

    def escape_hides_and_clears(self):
        self.keys("Escape")
        wait_until("Escape to hide the strip", lambda: (not self.strip_shown(), "still shown"))
        self.whole.check(self.desktop, self.left_before, "the whole wall after Escape")

    def cases(self):
        tests = [
            ("Ctrl+Shift+F shows the filter strip and the wall stays", self.strip_opens),
            ("a decade and a kind chosen from the lists leave their films on the wall",
             self.decade_and_kind_filter_the_wall),
            ("a click on the filtered wall shows the film under the pointer",
             self.click_picks_a_shown_film),
            ("the order by year shows the films by year and a click picks the one under it",
             self.year_order_and_a_click),
            ("Сбросить gives the whole wall back where it was", self.clear_gives_the_wall_back),
            ("a typed word leaves the films with it on the wall", self.typed_word_filters_the_wall),
            ("Escape hides the strip and gives the whole wall back", self.escape_hides_and_clears),
        ]
        self.run_group("the program starts on a catalogue to filter", self.start_filter, tests,
                       chained=True)


if __name__ == "__main__":
    sys.exit(harness.main(__doc__, "zarvesta-filter-e2e-", "filter e2e", FilterSuite,
                          timed="filter end-to-end tests",
                          only_help="run the suite only when one of its tests' names contains "
                          "this text (its steps build on each other)"))
