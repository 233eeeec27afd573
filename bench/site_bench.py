# SPDX-License-Identifier: GPL-3.0-or-later
"""The web page of "zarvesta-catalogue site" on the demo catalogue of 1024
films with posters, in headless chromium: the bytes of the page without its
posters, the time until it is usable (its first posters drawn and a click
answered), how many posters it loaded before any scrolling, and what a key
in the find box, a key in the filter's word box, a change of a filter list
and of the order cost (the handler with the layout it forces), as medians of
ROUNDS rounds.

Usage: bench/site_bench.py BUILD [ROUNDS]   (BUILD holds tools/zarvesta-catalogue)
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "tests", "e2e"))
import cdp  # noqa: E402

PAGE_FILES = ("index.html", "site.js", "site.css", "films.js", "icon.png")

# Marks when a click on a poster arrived and when its details were shown.
WATCH_CLICK = """(() => {
  window.benchClick = {};
  document.getElementById('wall').addEventListener('pointerdown',
      (e) => { window.benchClick.down = performance.now(); }, {capture: true});
  new MutationObserver(() => { if (window.benchClick.down && !window.benchClick.shown)
      window.benchClick.shown = performance.now(); })
    .observe(document.getElementById('film-title'), {childList: true, characterData: true,
                                                     subtree: true});
  return true; })()"""

# The handler of one change and the style and layout it forces, in ms.
def cost(change):
    return """(() => { const t0 = performance.now(); %s;
      void document.getElementById('wall').offsetHeight;
      return performance.now() - t0; })()""" % change


def typed(box, text):
    return ("const b = document.getElementById('%s'); b.value = %r;"
            " b.dispatchEvent(new Event('input', {bubbles: true}))" % (box, text))


def chosen(select, index):
    return ("const s = document.getElementById('%s'); s.selectedIndex = %d;"
            " s.dispatchEvent(new Event('change', {bubbles: true}))" % (select, index))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/test"
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    tool = os.path.join(build, "tools", "zarvesta-catalogue")
    work = tempfile.mkdtemp(prefix="zarvesta-site-bench-")
    try:
        catalogue, out = os.path.join(work, "catalogue"), os.path.join(work, "site")
        subprocess.run([tool, "demo", catalogue, "--films", "1024"], check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run([tool, "site", catalogue, out], check=True, stdout=subprocess.DEVNULL)
        size = sum(os.path.getsize(os.path.join(out, name)) for name in PAGE_FILES)
        posters = len(os.listdir(os.path.join(out, "posters")))
        url = "file://" + urllib.parse.quote(out) + "/index.html"
        samples = {k: [] for k in ("ready", "posters", "click", "usable", "loaded", "find",
                                   "word", "filter", "order")}
        browser = cdp.Browser()
        try:
            for _ in range(rounds):
                browser.requests.clear()
                browser.open(url)
                browser.wait_for("the first row's posters", """(() => {
                    const imgs = Array.from(document.querySelectorAll('#wall .cell img')).slice(0, 4);
                    return imgs.every(i => i.complete && i.naturalWidth > 0); })()""")
                # When the largest poster on view was drawn (a poster is as
                # large as any on view).
                first = browser.evaluate("""new Promise((done) => {
                    new PerformanceObserver((list) => {
                      const entries = list.getEntries();
                      done(entries[entries.length - 1].renderTime ||
                           entries[entries.length - 1].loadTime);
                    }).observe({type: 'largest-contentful-paint', buffered: true}); })""")
                ready = browser.evaluate("Number(document.body.dataset.readyAt)")
                browser.evaluate(WATCH_CLICK)
                browser.click("#wall .cell:nth-child(3)")
                browser.wait_for("the click's details", "window.benchClick.shown > 0")
                click = browser.evaluate("window.benchClick.shown - window.benchClick.down")
                loaded = sum(1 for u in browser.requests if "/posters/" in u)
                samples["ready"].append(ready)
                samples["posters"].append(first)
                samples["click"].append(click)
                samples["usable"].append(max(ready, first) + click)
                samples["loaded"].append(loaded)
                samples["find"].append(browser.evaluate(cost(typed("find", "ан"))))
                samples["word"].append(browser.evaluate(cost(typed("word", "ан"))))
                samples["filter"].append(browser.evaluate(cost(chosen("kind", 2))))
                samples["order"].append(browser.evaluate(cost(chosen("order", 2))))
        finally:
            browser.close()
        m = {k: statistics.median(v) for k, v in samples.items()}
        print("1024 films, %d posters, %d rounds, medians; usable = max(ready, first posters) "
              "+ click; find, word, filter and order: one change's handler with the layout it "
              "forces\n" % (posters, rounds))
        print("| page without posters | ready ms | first posters ms | click ms | usable ms | "
              "posters loaded | find ms | word ms | filter ms | order ms |")
        print("|---|---|---|---|---|---|---|---|---|---|")
        print("| %.2f MB | %.1f | %.1f | %.1f | %.1f | %d | %.2f | %.2f | %.2f | %.2f |"
              % (size / 1e6, m["ready"], m["posters"], m["click"], m["usable"], m["loaded"],
                 m["find"], m["word"], m["filter"], m["order"]))
        print("\ntargets: page under 1.5 MB, usable within 1000 ms, posters loaded lazily, "
              "a key within 16 ms")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
