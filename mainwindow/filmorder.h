// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/catalogue.h"
#include "store/records.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

// The order the wall shows its films in: a plain rule over the film table, no
// widget, shared by the window, the tests and the benchmark.

enum class TFilmOrder { Catalogue, Year, Title, Duration };

struct TWallOrder {
    TFilmOrder By = TFilmOrder::Catalogue;
    bool Descending = false;

    bool operator==(const TWallOrder&) const = default;
};

// The running time in seconds when the field reads as one: "1:35:00" or
// "1:35" (hours and minutes), or "95", "95 мин" or "95 мин." (minutes).
std::optional<int> FilmDurationSeconds(const TFilmRecord& film);

// The title as the order compares it: folded as the find box folds (case, and
// "ё" as "е"), without the quotes, blanks and signs before its first letter or
// digit, so that «Мимино» stands among the М.
QByteArray TitleOrderKey(const TFilmRecord& film);

// Puts the films (numbers of the film table) in the order: ascending by year,
// title or duration, or reversed; films of equal value, and every film in the
// catalogue's order, by their numbers. A film without a year, a readable
// duration or a title to compare comes after every film that has one, in
// either direction. The catalogue's order ascending leaves the films by their
// numbers; reversed it shows the last film first.
void OrderFilms(const TCatalogue& catalogue, std::vector<uint16_t>& films, const TWallOrder& order);
