// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue's page: the poster wall, a film's details, find, filter and
// order, run over the films of films.js. Every text of the catalogue goes into
// the page as text (textContent, attributes), never as markup.
"use strict";

(function () {
  // The characters of windows-1251 from 0x80 on, in byte order; the
  // catalogue's texts hold only these and ASCII. 0x98 has no character.
  const UPPER_HALF =
    "\u0402\u0403\u201A\u0453\u201E\u2026\u2020\u2021\u20AC\u2030\u0409\u2039\u040A\u040C\u040B\u040F" +
    "\u0452\u2018\u2019\u201C\u201D\u2022\u2013\u2014\uFFFF\u2122\u0459\u203A\u045A\u045C\u045B\u045F" +
    "\u00A0\u040E\u045E\u0408\u00A4\u0490\u00A6\u00A7\u0401\u00A9\u0404\u00AB\u00AC\u00AD\u00AE\u0407" +
    "\u00B0\u00B1\u0406\u0456\u0491\u00B5\u00B6\u00B7\u0451\u2116\u0454\u00BB\u0458\u0405\u0455\u0457" +
    "\u0410\u0411\u0412\u0413\u0414\u0415\u0416\u0417\u0418\u0419\u041A\u041B\u041C\u041D\u041E\u041F" +
    "\u0420\u0421\u0422\u0423\u0424\u0425\u0426\u0427\u0428\u0429\u042A\u042B\u042C\u042D\u042E\u042F" +
    "\u0430\u0431\u0432\u0433\u0434\u0435\u0436\u0437\u0438\u0439\u043A\u043B\u043C\u043D\u043E\u043F" +
    "\u0440\u0441\u0442\u0443\u0444\u0445\u0446\u0447\u0448\u0449\u044A\u044B\u044C\u044D\u044E\u044F";

  // Each character of the code page, its byte.
  const BYTE_OF = new Map();
  for (let b = 0; b < 0x80; ++b) BYTE_OF.set(String.fromCharCode(b), b);
  for (let i = 0; i < UPPER_HALF.length; ++i)
    if (UPPER_HALF[i] !== "\uFFFF") BYTE_OF.set(UPPER_HALF[i], 0x80 + i);

  // A character folded as the window's find box folds it: its small letter
  // where the code page holds one, "ё" as "е".
  const FOLD = new Map();
  for (const c of BYTE_OF.keys()) {
    let folded = c.toLowerCase();
    if (folded === "ё") folded = "е";
    FOLD.set(c, folded.length === 1 && BYTE_OF.has(folded) ? folded : c);
  }

  function fold(text) {
    let out = "";
    for (const c of text) out += FOLD.has(c) ? FOLD.get(c) : c;
    return out;
  }

  // A typed text folded, or null when it holds a character the code page
  // cannot hold: no film can contain it.
  function foldTyped(text) {
    for (const c of text) if (!BYTE_OF.has(c)) return null;
    return fold(text);
  }

  // Folded texts compared as their bytes are.
  function compareBytes(a, b) {
    const n = Math.min(a.length, b.length);
    for (let i = 0; i < n; ++i) {
      const x = BYTE_OF.has(a[i]) ? BYTE_OF.get(a[i]) : a.charCodeAt(i);
      const y = BYTE_OF.has(b[i]) ? BYTE_OF.get(b[i]) : b.charCodeAt(i);
      if (x !== y) return x - y;
    }
    return a.length - b.length;
  }

  function trimBlanks(text) {
    return text.replace(/^[ \t]+|[ \t]+$/g, "");
  }

  // The words of a category: split at commas, blanks trimmed, folded, each
  // once, with the spelling each was first met in.
  function categoryWords(category) {
    const words = [];
    const seen = new Set();
    for (const part of category.split(",")) {
      const spelling = trimBlanks(part);
      if (spelling === "") continue;
      const word = fold(spelling);
      if (seen.has(word)) continue;
      seen.add(word);
      words.push({ word, spelling });
    }
    return words;
  }

  // The year when the field starts with four digits.
  function filmYear(year) {
    return /^[0-9]{4}/.test(year) ? Number(year.slice(0, 4)) : null;
  }

  const NO_YEAR = -1;

  function filmDecade(year) {
    const value = filmYear(year);
    return value === null ? NO_YEAR : value - (value % 10);
  }

  // The blanks that trimming takes off a field's ends.
  function trimSpace(text) {
    return text.replace(/^[ \t\n\v\f\r]+|[ \t\n\v\f\r]+$/g, "");
  }

  // The running time in seconds when the field reads as one: "1:35:00" or
  // "1:35" (hours and minutes), or "95", "95 мин" or "95 мин." (minutes).
  function filmSeconds(duration) {
    const text = trimSpace(duration);
    const m = /^([0-9]{1,4})(.*)$/s.exec(text);
    if (!m) return null;
    const first = Number(m[1]);
    const rest = m[2];
    if (rest === "") return first * 60;
    const clock = /^:([0-9]{2})(?::([0-9]{2}))?$/.exec(rest);
    if (clock) {
      const minutes = Number(clock[1]);
      const seconds = clock[2] === undefined ? 0 : Number(clock[2]);
      if (minutes >= 60 || seconds >= 60) return null;
      return (first * 60 + minutes) * 60 + seconds;
    }
    if (rest.startsWith(":")) return null;
    const unit = trimSpace(rest);
    return unit === "мин" || unit === "мин." ? first * 60 : null;
  }

  // The title as the order compares it: folded, without the quotes, blanks
  // and signs before its first letter or digit, so that «Мимино» stands
  // among the М.
  function titleKey(title) {
    return fold(title.replace(/^[^\p{L}\p{N}]+/u, ""));
  }

  // A film as the page's rules see it, its folded texts made once.
  function prepare(raw) {
    const cast = raw.a || [];
    const searched = [raw.t || "", raw.r || ""].concat(cast).map(fold);
    const flags = raw.f || 0; // bits: 1 film, 2 cartoon, 4 Soviet, 8 Russian
    return {
      number: raw.n,
      title: raw.t || "",
      category: raw.c || "",
      year: raw.y || "",
      duration: raw.d || "",
      premiere: raw.p || "",
      director: raw.r || "",
      cast,
      isFilm: (flags & 1) !== 0,
      isCartoon: (flags & 2) !== 0,
      isSoviet: (flags & 4) !== 0,
      isRussian: (flags & 8) !== 0,
      poster: raw.i || "",
      hash: raw.h || "",
      description: raw.s || [],
      searched,
      decade: filmDecade(raw.y || ""),
      words: categoryWords(raw.c || ""),
      titleKey: titleKey(raw.t || ""),
      seconds: filmSeconds(raw.d || ""),
      yearValue: filmYear(raw.y || ""),
    };
  }

  function contains(film, needle) {
    for (const text of film.searched) if (text.includes(needle)) return true;
    return false;
  }

  // criteria: {kind: "", "films", "cartoons"; origin: "", "soviet",
  // "russian"; decade: null or a number (NO_YEAR for none); category: a
  // folded word or ""; word: the typed text}.
  function matcher(criteria) {
    const word = criteria.word ? foldTyped(criteria.word) : "";
    return (film) => {
      if (criteria.kind === "films" && !film.isFilm) return false;
      if (criteria.kind === "cartoons" && !film.isCartoon) return false;
      if (criteria.origin === "soviet" && !film.isSoviet) return false;
      if (criteria.origin === "russian" && !film.isRussian) return false;
      if (criteria.decade !== null && film.decade !== criteria.decade) return false;
      if (criteria.category && !film.words.some((w) => w.word === criteria.category)) return false;
      if (criteria.word) return word !== null && contains(film, word);
      return true;
    };
  }

  // The order's key of a film, or null for a film without one (it goes last).
  const ORDER_KEYS = {
    year: (film) => film.yearValue,
    title: (film) => (film.titleKey === "" ? null : film.titleKey),
    duration: (film) => film.seconds,
  };

  function compareKeys(order, a, b) {
    return order === "title" ? compareBytes(a, b) : a - b;
  }

  // The films in the order chosen: films of equal value by their numbers,
  // films without a value after every film that has one, whichever way the
  // order runs; the catalogue's order reversed shows the last film first.
  function ordered(films, order, descending) {
    if (!order) return descending ? films.slice().reverse() : films;
    const key = ORDER_KEYS[order];
    const keyed = films.map((film) => ({ film, key: key(film) }));
    keyed.sort((x, y) => {
      if ((x.key === null) !== (y.key === null)) return x.key === null ? 1 : -1;
      if (x.key !== null) {
        const c = compareKeys(order, x.key, y.key);
        if (c !== 0) return descending ? -c : c;
      }
      return x.film.number - y.film.number;
    });
    return keyed.map((k) => k.film);
  }

  // The first film of `shown`, from the current one on in the step's
  // direction, whose title, director or cast holds the text; wrapping at the
  // ends. A current film that is not shown starts the walk where it would
  // stand while the films are in catalogue order, and at the first film
  // (forward) or the last (backward) when they are in another.
  function findFilm(text, current, step, shown, shownIndex) {
    const needle = foldTyped(text);
    const count = shown.length;
    if (!needle || count === 0) return null;
    const backward = step === "previous";
    let i;
    if (shownIndex.has(current)) {
      i = shownIndex.get(current);
      if (step === "next") i = (i + 1) % count;
      else if (backward) i = i === 0 ? count - 1 : i - 1;
    } else if (shown.every((film, k) => k === 0 || shown[k - 1].number < film.number)) {
      let at = shown.findIndex((film) => film.number > current);
      if (at < 0) at = count;
      i = backward ? (at === 0 ? count - 1 : at - 1) : at % count;
    } else {
      i = backward ? count - 1 : 0;
    }
    for (let seen = 0; seen < count; ++seen) {
      if (contains(shown[i], needle)) return shown[i];
      i = backward ? (i === 0 ? count - 1 : i - 1) : (i + 1) % count;
    }
    return null;
  }

  // What the strip offers: the decades held, whether a film has no year, the
  // category words with their films, in the order of their folded bytes.
  function choices(films) {
    const decades = new Set();
    let noYear = false;
    const categories = new Map();
    for (const film of films) {
      if (film.decade === NO_YEAR) noYear = true;
      else decades.add(film.decade);
      for (const { word, spelling } of film.words) {
        const choice = categories.get(word);
        if (choice) ++choice.films;
        else categories.set(word, { word, caption: spelling, films: 1 });
      }
    }
    return {
      decades: Array.from(decades).sort((a, b) => a - b),
      noYear,
      categories: Array.from(categories.values()).sort((a, b) => compareBytes(a.word, b.word)),
    };
  }

  const rules = { fold, foldTyped, categoryWords, filmDecade, filmSeconds, titleKey, prepare,
    matcher, ordered, findFilm, choices, NO_YEAR };
  window.ZarvestaRules = rules;

  // ---- The page ----------------------------------------------------------

  const $ = (id) => document.getElementById(id);
  const data = window.ZarvestaSite || { films: [] };
  const films = data.films.map(prepare);
  const byNumber = new Map(films.map((film) => [film.number, film]));
  const cells = new Map();
  let shown = films;
  let shownIndex = new Map();
  let current = 0; // the film whose details are shown, 0 for none
  let focused = 0; // the wall's cell that Tab reaches

  const MAGNET_PREFIX = "magnet:?xt=urn:btih:";

  // A poster's file name may hold any character a name may: "#" or "%" too.
  function posterUrl(film) {
    return "posters/" + encodeURIComponent(film.poster) + ".jpg";
  }

  // What a poster is called: its title, or its number where it has none.
  function nameOf(film) {
    return film.title !== "" ? film.title : "Фильм " + film.number + " без названия";
  }

  function makeCell(film) {
    const cell = document.createElement("button");
    cell.type = "button";
    cell.className = "cell";
    cell.id = "cell-" + film.number;
    cell.dataset.n = String(film.number);
    cell.tabIndex = -1;
    cell.title = nameOf(film);
    if (film.poster) {
      const img = document.createElement("img");
      img.loading = "lazy";
      img.decoding = "async";
      img.width = 180;
      img.height = 250;
      img.alt = nameOf(film);
      img.src = posterUrl(film);
      cell.appendChild(img);
    } else {
      cell.classList.add("empty");
      cell.setAttribute("aria-label", nameOf(film));
    }
    return cell;
  }

  function buildWall() {
    const wall = $("wall");
    const fragment = document.createDocumentFragment();
    for (const film of films) {
      const cell = makeCell(film);
      cells.set(film.number, cell);
      fragment.appendChild(cell);
    }
    wall.appendChild(fragment);
    wall.addEventListener("click", (event) => {
      const cell = event.target.closest(".cell");
      if (cell) pick(Number(cell.dataset.n), true);
    });
    wall.addEventListener("keydown", onWallKey);
  }

  function setFocusable(number) {
    const old = cells.get(focused);
    if (old) old.tabIndex = -1;
    focused = number;
    const cell = cells.get(number);
    if (cell) cell.tabIndex = 0;
  }

  // The number of cells in a row of the wall as it is laid out now.
  function columns() {
    const visible = shown.map((film) => cells.get(film.number));
    if (visible.length < 2) return 1;
    const top = visible[0].offsetTop;
    let n = 1;
    while (n < visible.length && visible[n].offsetTop === top) ++n;
    return n;
  }

  function onWallKey(event) {
    const cell = event.target.closest(".cell");
    if (!cell || shown.length === 0) return;
    const at = shownIndex.get(Number(cell.dataset.n));
    if (at === undefined) return;
    let to = at;
    switch (event.key) {
      case "ArrowRight": to = at + 1; break;
      case "ArrowLeft": to = at - 1; break;
      case "ArrowDown": to = at + columns(); break;
      case "ArrowUp": to = at - columns(); break;
      case "Home": to = 0; break;
      case "End": to = shown.length - 1; break;
      case "PageDown": to = at + columns() * 3; break;
      case "PageUp": to = at - columns() * 3; break;
      default: return;
    }
    event.preventDefault();
    to = Math.max(0, Math.min(shown.length - 1, to));
    const number = shown[to].number;
    setFocusable(number);
    cells.get(number).focus();
  }

  function field(list, caption, value) {
    const dt = document.createElement("dt");
    dt.textContent = caption;
    const dd = document.createElement("dd");
    dd.textContent = value;
    list.append(dt, dd);
  }

  function showDetails(film) {
    const details = $("details");
    details.hidden = false;
    $("details").classList.remove("empty");
    $("film-title").textContent = nameOf(film);
    const fields = $("film-fields");
    fields.replaceChildren();
    field(fields, "Категория", film.category);
    field(fields, "Год выпуска", film.year);
    field(fields, "Время", film.duration);
    field(fields, "Премьера", film.premiere);
    field(fields, "Режиссер", film.director);
    const cast = $("film-cast");
    cast.replaceChildren();
    for (const member of film.cast) {
      if (member === "") continue;
      const li = document.createElement("li");
      li.textContent = member;
      cast.appendChild(li);
    }
    const description = $("film-description");
    description.replaceChildren();
    for (const line of film.description) {
      const p = document.createElement("p");
      p.textContent = line;
      description.appendChild(p);
    }
    // A film without a poster shows the placeholder, never a picture that
    // is not there.
    const poster = $("film-poster");
    poster.hidden = !film.poster;
    $("film-noposter").hidden = !!film.poster;
    if (film.poster) {
      poster.src = posterUrl(film);
      poster.alt = nameOf(film);
    } else {
      poster.removeAttribute("src");
    }
    const magnet = $("film-magnet");
    const link = MAGNET_PREFIX + film.hash;
    magnet.href = link;
    magnet.dataset.link = link;
    $("film-copy").dataset.link = link;
    $("copy-status").textContent = "";
    magnet.hidden = film.hash === "";
    $("film-copy").hidden = film.hash === "";
  }

  // Shows the film as a click on its poster does; its address names it.
  function pick(number, fromUser) {
    const film = byNumber.get(number);
    if (!film) return;
    current = number;
    for (const old of document.querySelectorAll(".cell.selected")) {
      old.classList.remove("selected");
      old.removeAttribute("aria-current");
    }
    const cell = cells.get(number);
    cell.classList.add("selected");
    cell.setAttribute("aria-current", "true");
    // A film the strip hides keeps the wall's tab stop where it is.
    if (shownIndex.has(number)) setFocusable(number);
    showDetails(film);
    if (narrow() && shownIndex.has(number)) cell.scrollIntoView({ block: "start" });
    if (fromUser && location.hash !== "#film-" + number)
      history.replaceState(null, "", "#film-" + number);
  }

  function criteria() {
    const decade = $("decade").value;
    return {
      kind: $("kind").value,
      origin: $("origin").value,
      decade: decade === "" ? null : Number(decade),
      category: $("category").value,
      word: $("word").value,
    };
  }

  // Lays the wall out again with the films the strip chooses, in its order.
  // The cells move only when the order changes: the films shown in an order
  // stand in the order of all films, so a filter only hides cells.
  let cellOrder = "";
  function applyStrip() {
    const order = $("order").value;
    const descending = $("descending").checked;
    const chosen = films.filter(matcher(criteria()));
    shown = ordered(chosen, order, descending);
    shownIndex = new Map(shown.map((film, index) => [film.number, index]));
    const key = order + (descending ? "-" : "+");
    if (key !== cellOrder) {
      const fragment = document.createDocumentFragment();
      for (const film of ordered(films, order, descending))
        fragment.appendChild(cells.get(film.number));
      $("wall").appendChild(fragment);
      cellOrder = key;
    }
    for (const film of films) {
      const cell = cells.get(film.number);
      const hidden = !shownIndex.has(film.number);
      if (cell.hidden !== hidden) cell.hidden = hidden;
    }
    $("count").textContent = shown.length + " из " + films.length;
    if (!shownIndex.has(focused) && shown.length > 0) setFocusable(shown[0].number);
  }

  function fillChoices() {
    const offer = choices(films);
    const decade = $("decade");
    for (const value of offer.decades) decade.add(new Option(value + "-е", String(value)));
    if (offer.noYear) decade.add(new Option("без года", String(NO_YEAR)));
    const category = $("category");
    for (const choice of offer.categories)
      category.add(new Option(choice.caption + " (" + choice.films + ")", choice.word));
  }

  function find(step) {
    const text = $("find").value;
    const status = $("find-status");
    const box = $("find");
    if (text === "") {
      status.textContent = "";
      box.classList.remove("missing");
      return;
    }
    const film = findFilm(text, current, step, shown, shownIndex);
    if (!film) {
      status.textContent = "Не найдено";
      box.classList.add("missing");
      return;
    }
    status.textContent = "";
    box.classList.remove("missing");
    pick(film.number, true);
    cells.get(film.number).scrollIntoView({ block: "nearest" });
  }

  function wireStrip() {
    const strip = $("strip");
    strip.addEventListener("submit", (event) => event.preventDefault());
    for (const id of ["kind", "origin", "decade", "category", "order", "descending"])
      $(id).addEventListener("change", applyStrip);
    $("word").addEventListener("input", applyStrip);
    strip.addEventListener("reset", () => setTimeout(applyStrip, 0));
  }

  function wireFind() {
    const box = $("find");
    box.addEventListener("input", () => find("current"));
    box.addEventListener("keydown", (event) => {
      if (event.key === "Enter" || event.key === "F3") {
        event.preventDefault();
        find(event.shiftKey ? "previous" : "next");
      } else if (event.key === "Escape") {
        box.value = "";
        find("current");
      }
    });
    $("find-next").addEventListener("click", () => find("next"));
    $("find-previous").addEventListener("click", () => find("previous"));
    document.addEventListener("keydown", (event) => {
      if (event.key === "F3") {
        event.preventDefault();
        find(event.shiftKey ? "previous" : "next");
      } else if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "f" &&
                 !event.shiftKey) {
        event.preventDefault();
        box.focus();
        box.select();
      }
    });
  }

  async function copyLink() {
    const link = $("film-copy").dataset.link || "";
    const status = $("copy-status");
    try {
      await navigator.clipboard.writeText(link);
      status.textContent = "Ссылка скопирована";
    } catch (error) {
      status.textContent = "Не удалось скопировать: " + link;
    }
  }

  // Whether the details lie over the wall (a phone's narrow screen).
  function narrow() {
    return window.matchMedia("(max-width: 700px)").matches;
  }

  // Closes the details and goes back to the poster they came from.
  function leaveDetails() {
    const details = $("details");
    details.classList.add("empty");
    details.hidden = narrow();
    const cell = cells.get(current);
    if (cell && !cell.hidden) cell.focus();
  }

  function wireDetails() {
    $("film-copy").addEventListener("click", copyLink);
    $("film-close").addEventListener("click", leaveDetails);
    $("details").addEventListener("keydown", (event) => {
      if (event.key === "Escape") leaveDetails();
    });
  }

  function followAddress() {
    const m = /^#film-(\d+)$/.exec(location.hash);
    if (!m) return;
    const number = Number(m[1]);
    if (!byNumber.has(number)) return;
    pick(number, false);
    if (shownIndex.has(number)) cells.get(number).scrollIntoView({ block: "center" });
  }

  function start() {
    if (data.title) document.title = data.title;
    $("details").hidden = narrow();
    $("wall-empty").hidden = films.length !== 0;
    buildWall();
    fillChoices();
    wireStrip();
    wireFind();
    wireDetails();
    applyStrip();
    if (films.length > 0) setFocusable(films[0].number);
    window.addEventListener("hashchange", followAddress);
    followAddress();
    document.body.dataset.readyAt = String(performance.now());
    document.body.dataset.ready = "true";
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
