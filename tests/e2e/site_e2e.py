# SPDX-License-Identifier: GPL-3.0-or-later
"""The web page of "zarvesta-catalogue site" in a real browser (Debian's
headless chromium through its DevTools protocol): the wall in order, a
click and the keyboard showing a film, the magnet link, find, filter and
order against the table of cases the window's rules pass too
(tests/support/rulecases.json), #film-N, texts shown as text, and no
request outside the site, no console error, from the disk and from a web
server.

Usage: site_e2e.py --build BUILD [--only TEXT] [--keep]
"""

import argparse
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CASES = os.path.join(ROOT, "tests", "support", "rulecases.json")
MAGNET_PREFIX = "magnet:?xt=urn:btih:"
POSTER_NAME = "пост#1%20?"
HOSTILE_TITLE = '<script>alert("x")</script><img src=/x onerror=alert(1)>'


class Failure(Exception):
    pass


def check(condition, what, seen=None):
    if not condition:
        raise Failure(what + ("" if seen is None else ": saw %r" % (seen,)))


def tool(build, *args):
    program = os.path.join(build, "tools", "zarvesta-catalogue")
    done = subprocess.run([program] + list(args), capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise Failure("zarvesta-catalogue %s: %s" % (" ".join(args), done.stderr))
    return done


class Site:
    """A catalogue made for the page, its site, and the browser on it."""

    def __init__(self, build, work, films, posters=None):
        self.work = work
        folder = os.path.join(work, "catalogue")
        self.out = os.path.join(work, "site")
        os.makedirs(work)
        export = os.path.join(work, "films.json")
        with open(export, "w", encoding="utf-8") as f:
            json.dump({"Films": films}, f, ensure_ascii=False)
        tool(build, "import", folder, export, *(["--posters", posters] if posters else []))
        tool(build, "site", folder, self.out, "--title", "Каталог <проверки>")
        self.url = "file://" + urllib.parse.quote(self.out) + "/index.html"


def cells(browser):
    return browser.evaluate(
        "Array.from(document.querySelectorAll('#wall .cell'))"
        ".filter(c => !c.hidden).map(c => Number(c.dataset.n))")


def details(browser):
    return browser.evaluate("""(() => {
        const d = document.getElementById('details');
        if (d.hidden || d.classList.contains('empty')) return null;
        const fields = {};
        const terms = d.querySelectorAll('dt');
        for (const dt of terms) fields[dt.textContent] = dt.nextElementSibling.textContent;
        return {
          title: document.getElementById('film-title').textContent,
          fields,
          cast: Array.from(d.querySelectorAll('#film-cast li')).map(li => li.textContent),
          description: Array.from(d.querySelectorAll('#film-description p')).map(p => p.textContent),
          href: document.getElementById('film-magnet').getAttribute('href'),
          magnetHidden: document.getElementById('film-magnet').hidden,
          address: location.hash,
        };
      })()""")


def choose(browser, select, caption):
    """Chooses the option by its caption with the keyboard, as a user would."""
    options = browser.evaluate(
        "Array.from(document.getElementById(%s).options).map(o => o.text)" % json.dumps(select))
    check(caption in options, "the list %s offers %s" % (select, caption), options)
    browser.evaluate("document.getElementById(%s).focus()" % json.dumps(select))
    at = browser.evaluate("document.getElementById(%s).selectedIndex" % json.dumps(select))
    target = options.index(caption)
    key = "ArrowDown" if target > at else "ArrowUp"
    for _ in range(abs(target - at)):
        browser.press(key)
    check(browser.evaluate("document.getElementById(%s).selectedIndex" % json.dumps(select))
          == target, "the list %s shows %s" % (select, caption))


def set_filter(browser, case):
    browser.click("#reset")
    browser.wait_for("the strip cleared", "document.getElementById('kind').selectedIndex === 0")
    kinds = {"films": "Фильмы", "cartoons": "Мультфильмы"}
    origins = {"soviet": "Советские", "russian": "Российские"}
    if "Kind" in case:
        choose(browser, "kind", kinds[case["Kind"]])
    if "Origin" in case:
        choose(browser, "origin", origins[case["Origin"]])
    if "Decade" in case:
        choose(browser, "decade", case["Decade"])
    if "Category" in case:
        choose(browser, "category", case["Category"])
    if "Word" in case:
        browser.click("#word")
        browser.type_text(case["Word"])


def set_order(browser, caption, descending):
    choose(browser, "order", caption)
    if browser.evaluate("document.getElementById('descending').checked") != descending:
        browser.click("#descending")


class Suite:
    def __init__(self, args):
        self.args = args
        self.results = []
        self.work = tempfile.mkdtemp(prefix="zarvesta-site-")
        with open(CASES, encoding="utf-8") as f:
            self.cases = json.load(f)
        films = self.cases["Films"]
        self.rules = Site(args.build, os.path.join(self.work, "rules"), films)
        demo = os.path.join(self.work, "demo")
        tool(args.build, "demo", os.path.join(demo, "catalogue"), "--films", "40", "--seed", "7")
        tool(args.build, "site", os.path.join(demo, "catalogue"), os.path.join(demo, "site"))
        self.demo_out = os.path.join(demo, "site")
        self.demo_url = "file://" + urllib.parse.quote(self.demo_out) + "/index.html"
        with open(os.path.join(self.demo_out, "films.js"), encoding="utf-8") as f:
            text = f.read()
        self.demo_films = json.loads(text[text.index("{"):text.rindex("}") + 1])["films"]
        # A poster name that a URL must escape.
        pictures = os.path.join(self.work, "pictures")
        os.makedirs(pictures)
        shutil.copy(os.path.join(self.demo_out, "posters", self.demo_films[0]["i"] + ".jpg"),
                    os.path.join(pictures, POSTER_NAME + ".jpg"))
        self.hostile = Site(args.build, os.path.join(self.work, "hostile"), [
            dict(films[0], Number=1, Title=HOSTILE_TITLE, Director='"><b>режиссёр</b>',
                 Description=["<i>строка</i> & ещё"], PosterName=POSTER_NAME)], pictures)
        self.browser = cdp.Browser()

    def close(self):
        self.browser.close()
        if not self.args.keep:
            shutil.rmtree(self.work, ignore_errors=True)

    def run(self, name, body):
        if self.args.only and self.args.only not in name:
            return
        started = time.monotonic()
        b = self.browser
        b.requests.clear()
        b.errors.clear()
        b.dialogs.clear()
        try:
            body()
            check(not b.errors, "no console error or exception", b.errors)
            check(not b.dialogs, "no dialog", b.dialogs)
            self.check_requests()
        except Exception as error:  # noqa: BLE001 - every failure is reported
            print("FAIL %s: %s" % (name, error), flush=True)
            if not isinstance(error, Failure):
                traceback.print_exc()
            self.results.append(False)
            return
        print("PASS %s (%.1f s)" % (name, time.monotonic() - started), flush=True)
        self.results.append(True)

    def check_requests(self):
        allowed = ("file://" + urllib.parse.quote(self.rules.out) + "/",
                   "file://" + urllib.parse.quote(self.hostile.out) + "/",
                   "file://" + urllib.parse.quote(self.demo_out) + "/", "about:", "data:",
                   "http://127.0.0.1:")
        outside = [u for u in self.browser.requests if not u.startswith(allowed)]
        check(not outside, "no request outside the site", outside)

    # ---- the cases ----

    def wall_in_catalogue_order(self):
        b = self.browser
        b.open(self.demo_url)
        check(cells(b) == [f["n"] for f in self.demo_films], "the cells in catalogue order")
        check(b.evaluate("document.title") == "catalogue", "the title is the folder's name")
        alts = b.evaluate("Array.from(document.querySelectorAll('#wall .cell img')).map(i => i.alt)")
        check(alts == [f.get("t", "") for f in self.demo_films if f.get("i")],
              "each poster's alternative text is its film's title")
        check(b.evaluate("document.getElementById('count').textContent") == "40 из 40",
              "the count")

    def click_shows_the_film(self):
        b = self.browser
        b.open(self.demo_url)
        film = self.demo_films[6]
        b.click("#cell-%d" % film["n"])
        seen = details(b)
        check(seen is not None, "the details are shown")
        check(seen["title"] == film.get("t", ""), "the title", seen["title"])
        expected = {"Категория": film.get("c", ""), "Год выпуска": film.get("y", ""),
                    "Время": film.get("d", ""), "Премьера": film.get("p", ""),
                    "Режиссер": film.get("r", "")}
        check(seen["fields"] == expected, "the fields", seen["fields"])
        check(seen["cast"] == [m for m in film.get("a", []) if m], "the cast", seen["cast"])
        check(seen["description"] == film.get("s", []), "the description", seen["description"])
        check(seen["href"] == MAGNET_PREFIX + film.get("h", ""), "the magnet link", seen["href"])
        check(seen["address"] == "#film-%d" % film["n"], "the address names the film",
              seen["address"])
        b.click("#film-close")
        check(details(b) is None, "the close button hides the details")
        check(b.evaluate("document.activeElement.id") == "cell-%d" % film["n"],
              "and gives the focus back to the poster")
        # Another pick: one poster alone is the current one; Escape closes.
        other = self.demo_films[8]
        b.click("#cell-%d" % film["n"])
        b.click("#cell-%d" % other["n"])
        check(b.evaluate("Array.from(document.querySelectorAll('[aria-current]')).map(c => c.id)")
              == ["cell-%d" % other["n"]], "only the last pick is the current poster")
        b.click("#film-copy")
        b.press("Escape")
        check(details(b) is None, "Escape closes the details")
        check(b.evaluate("document.activeElement.id") == "cell-%d" % other["n"],
              "and gives the focus back to the poster")
        # The wall keeps its columns when the details open: no poster moves.
        before = b.evaluate("document.getElementById('cell-%d').getBoundingClientRect().x"
                            % other["n"])
        b.click("#cell-%d" % other["n"])
        check(b.evaluate("document.getElementById('cell-%d').getBoundingClientRect().x"
                         % other["n"]) == before, "the picked poster stays where it was")

    def copy_button_copies_the_link(self):
        b = self.browser
        b.call("Browser.grantPermissions", permissions=["clipboardReadWrite",
                                                         "clipboardSanitizedWrite"])
        b.open(self.demo_url)
        film = self.demo_films[2]
        b.click("#cell-%d" % film["n"])
        b.click("#film-copy")
        b.wait_for("the copy to be told",
                   "document.getElementById('copy-status').textContent !== ''")
        check(b.evaluate("navigator.clipboard.readText()") == MAGNET_PREFIX + film["h"],
              "the clipboard holds the link")

    def address_opens_the_film(self):
        b = self.browser
        film = self.demo_films[30]
        b.open(self.demo_url + "#film-%d" % film["n"])
        seen = details(b)
        check(seen is not None and seen["title"] == film.get("t", ""), "#film-N shows film N",
              seen)
        b.evaluate("location.hash = '#film-%d'" % self.demo_films[3]["n"])
        b.wait_for("the new address's film",
                   "document.getElementById('film-title').textContent === %s"
                   % json.dumps(self.demo_films[3].get("t", "")))

    def keyboard_walks_the_wall(self):
        b = self.browser
        b.open(self.demo_url)
        # Tab from the page's start reaches the wall's one tabbable cell.
        for _ in range(30):
            b.press("Tab")
            if b.evaluate("document.activeElement.classList.contains('cell')"):
                break
        focused = lambda: b.evaluate("Number(document.activeElement.dataset.n)")  # noqa: E731
        check(focused() == self.demo_films[0]["n"], "Tab reaches the first poster", focused())
        b.press("ArrowRight")
        check(focused() == self.demo_films[1]["n"], "Right moves to the next poster", focused())
        columns = b.evaluate("""(() => { const c = Array.from(document.querySelectorAll('#wall .cell'));
            return c.filter(x => x.offsetTop === c[0].offsetTop).length; })()""")
        b.press("ArrowDown")
        check(focused() == self.demo_films[1 + columns]["n"], "Down moves a row", focused())
        b.press("Enter")
        check(details(b)["title"] == self.demo_films[1 + columns].get("t", ""),
              "Enter shows the poster's film")
        b.press("End")
        check(focused() == self.demo_films[-1]["n"], "End goes to the last poster")
        b.press(" ")
        check(details(b)["title"] == self.demo_films[-1].get("t", ""), "Space shows it")
        check(b.evaluate("document.getElementById('details').getAttribute('aria-labelledby')")
              == "film-title", "the details are a region labelled by the title")

    def a_hidden_film_by_its_address(self):
        b = self.browser
        b.open(self.rules.url)
        choose(b, "kind", "Мультфильмы")
        b.evaluate("location.hash = '#film-1'")
        b.wait_for("film 1's details", "document.getElementById('film-title').textContent"
                   " === %s" % json.dumps(self.cases["Films"][0]["Title"]))
        stops = b.evaluate("Array.from(document.querySelectorAll('#wall .cell'))"
                           ".filter(c => c.tabIndex === 0).map(c => [c.id, c.hidden])")
        check(stops == [["cell-2", False]], "the wall's tab stop stays on a poster shown", stops)
        # Film 1 has no poster: the placeholder, no picture without a source.
        check(b.evaluate("document.getElementById('film-poster').hidden &&"
                         " !document.getElementById('film-noposter').hidden"),
              "a film without a poster shows the placeholder")

    def texts_are_shown_as_text(self):
        b = self.browser
        b.open(self.hostile.url)
        check(b.evaluate("document.title") == "Каталог <проверки>", "the title as given")
        check(b.evaluate("document.querySelector('h1').textContent") == "Каталог <проверки>",
              "the heading as given")
        b.click("#cell-1")
        seen = details(b)
        check(seen["title"] == HOSTILE_TITLE, "the title's characters", seen["title"])
        check(seen["fields"]["Режиссер"] == '"><b>режиссёр</b>', "the director's characters")
        check(seen["description"] == ["<i>строка</i> & ещё"], "the description's characters")
        b.wait_for("the poster named with signs of a URL to load",
                   "document.querySelector('#cell-1 img').complete &&"
                   " document.querySelector('#cell-1 img').naturalWidth === 180")
        check(b.evaluate("document.querySelectorAll('#details b, #details i, script:not([src])"
                         ", #details img[src=\"/x\"]').length") == 0, "no markup made of them")

    def filters_show_the_films_of_the_table(self):
        b = self.browser
        b.open(self.rules.url)
        offered = b.evaluate("Array.from(document.getElementById('decade').options).slice(1)"
                             ".map(o => o.text)")
        check(offered == self.cases["Choices"]["Decades"], "the decades offered", offered)
        offered = b.evaluate("Array.from(document.getElementById('category').options).slice(1)"
                             ".map(o => o.text)")
        check(offered == self.cases["Choices"]["Categories"], "the categories offered", offered)
        total = len(self.cases["Films"])
        for case in self.cases["Filters"]:
            set_filter(b, case)
            shown = cells(b)
            check(shown == case["Expect"], "filter '%s'" % case["Name"], shown)
            count = b.evaluate("document.getElementById('count').textContent")
            check(count == "%d из %d" % (len(case["Expect"]), total),
                  "the count of '%s'" % case["Name"], count)
        b.click("#reset")
        b.wait_for("the whole wall back", "document.querySelectorAll('#wall .cell:not([hidden])')"
                   ".length === %d" % total)

    def orders_show_the_films_of_the_table(self):
        b = self.browser
        b.open(self.rules.url)
        total = len(self.cases["Films"])
        for case in self.cases["Orders"]:
            set_filter(b, self.filter_named(case.get("Filter")))
            set_order(b, case["Order"], case.get("Descending", False))
            shown = cells(b)
            check(shown == case["Expect"], "order '%s'" % case["Name"], shown)
            count = b.evaluate("document.getElementById('count').textContent")
            check(count == "%d из %d" % (len(case["Expect"]), total),
                  "the count of '%s'" % case["Name"], count)
        b.click("#reset")
        b.wait_for("the catalogue's order back", "Array.from(document.querySelectorAll("
                   "'#wall .cell')).map(c => Number(c.dataset.n)).join() === %s"
                   % json.dumps(",".join(str(n) for n in range(1, total + 1))))

    def filter_named(self, name):
        if name is None:
            return {}
        return next(c for c in self.cases["Filters"] if c["Name"] == name)

    def finds_find_the_film_of_the_table(self):
        b = self.browser
        for case in self.cases["Finds"]:
            b.open(self.rules.url)
            set_filter(b, self.filter_named(case.get("Filter")))
            if "Order" in case:
                set_order(b, case["Order"], False)
            if case["Current"]:
                b.click("#cell-%d" % case["Current"])
            b.click("#find")
            b.type_text(case["Text"])
            if case["Step"] != "current":
                b.press("Enter", shift=case["Step"] == "previous")
            status = b.evaluate("document.getElementById('find-status').textContent")
            if case["Expect"] is None:
                check(status == "Не найдено", "'%s' says nothing was found" % case["Name"],
                      status)
                continue
            check(status == "", "'%s' found a film" % case["Name"], status)
            seen = b.evaluate("location.hash")
            check(seen == "#film-%d" % case["Expect"], "find '%s'" % case["Name"], seen)

    def served_by_a_web_server(self):
        b = self.browser
        class Quiet(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass

        handler = functools.partial(Quiet, directory=self.demo_out)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        thread = threading.Thread(target=server.serve_forever, daemon=True)
        thread.start()
        try:
            b.open("http://127.0.0.1:%d/index.html#film-%d" % (server.server_port,
                                                              self.demo_films[5]["n"]))
            check(details(b)["title"] == self.demo_films[5].get("t", ""),
                  "the film of the address")
            b.evaluate("document.querySelector('#wall .cell img').scrollIntoView()")
            b.wait_for("a poster to load",
                       "document.querySelector('#wall .cell img').complete &&"
                       " document.querySelector('#wall .cell img').naturalWidth === 180")
        finally:
            server.shutdown()
            server.server_close()

    def run_all(self):
        self.run("the wall in catalogue order with titles as alternative text",
                 self.wall_in_catalogue_order)
        self.run("a click shows the film's details and its magnet link",
                 self.click_shows_the_film)
        self.run("the copy button copies the magnet link", self.copy_button_copies_the_link)
        self.run("#film-N opens film N", self.address_opens_the_film)
        self.run("the keyboard walks the wall and shows a film", self.keyboard_walks_the_wall)
        self.run("a film the filter hides, by its address", self.a_hidden_film_by_its_address)
        self.run("the catalogue's texts are shown as text", self.texts_are_shown_as_text)
        self.run("each filter of the table", self.filters_show_the_films_of_the_table)
        self.run("each order of the table", self.orders_show_the_films_of_the_table)
        self.run("each find of the table", self.finds_find_the_film_of_the_table)
        self.run("served by a web server", self.served_by_a_web_server)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--only", default="")
    parser.add_argument("--keep", action="store_true")
    args, _ = parser.parse_known_args()
    suite = Suite(args)
    try:
        suite.run_all()
    finally:
        suite.close()
    passed = sum(1 for ok in suite.results if ok)
    failed = len(suite.results) - passed
    print("site: %d passed, %d failed" % (passed, failed))
    return 1 if failed or not suite.results else 0


if __name__ == "__main__":
    sys.exit(main())
