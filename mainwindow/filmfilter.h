// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/filmorder.h"
#include "mainwindow/filmsearch.h"
#include "store/catalogue.h"
#include "store/records.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The wall's filter: which films it shows while any criterion is set. Plain
// values and the film table, no widget, so that the window, the tests and the
// benchmark share one set of rules.

// The first pair of a film's flags.
enum class TFilmKind { All, Films, Cartoons };
// The second pair.
enum class TFilmOrigin { All, Soviet, Russian };

// The decade of a film whose year cannot be read.
inline constexpr int kNoYear = -1;

struct TFilmFilter {
    TFilmKind Kind = TFilmKind::All;
    TFilmOrigin Origin = TFilmOrigin::All;
    // The first year of a decade (1970 for the seventies), or kNoYear; no
    // value for every year.
    std::optional<int> Decade;
    // One word of the films' categories, folded; empty for every category.
    QByteArray Category;
    // Looked for in title, director and cast as the find box looks; empty for
    // every film.
    QString Word;
    // The order of the films shown; any other than the catalogue's ascending
    // counts as a criterion, so that the wall shows the films in it.
    TWallOrder Order;

    bool operator==(const TFilmFilter&) const = default;
};

// True when any criterion is set, so that the wall shows only the films that
// match.
bool FilterIsSet(const TFilmFilter& filter);

// The year of release when its field starts with four digits; the field holds
// at most four characters, so that is the whole of it.
std::optional<int> FilmYear(const TFilmRecord& film);

// The first year of the film's decade, or kNoYear.
int FilmDecade(const TFilmRecord& film);

// The words of a category field: split at commas, blanks trimmed, folded as
// the find box folds, empty words dropped, each word once, in the order met.
std::vector<QByteArray> CategoryWords(QByteArrayView category);

// Whether the film passes every criterion that is set.
class TFilmMatcher {
public:
    explicit TFilmMatcher(const TFilmFilter& filter);
    bool Matches(const TFilmRecord& film) const;

private:
    TFilmFilter filter_;
    TSearchNeedle word_;
};

// The films 1 .. NextFilm - 1 that match, in the filter's order.
std::vector<uint16_t> FilteredFilms(const TCatalogue& catalogue, const TFilmFilter& filter);

// The number of films of the catalogue, 1 .. NextFilm - 1.
int CatalogueFilmCount(const TCatalogue& catalogue);

// A category word on offer: as first spelt in the catalogue (trimmed), folded
// as the filter compares it, and how many films it names.
struct TCategoryChoice {
    QString Caption;
    QByteArray Word;
    int Films = 0;
};

// What the filter can offer for this catalogue: the decades its years hold, in
// order, whether a film has no readable year, and every category word with its
// count, in alphabetical order of the folded words.
struct TFilterChoices {
    std::vector<int> Decades;
    bool NoYear = false;
    std::vector<TCategoryChoice> Categories;
};

TFilterChoices FilterChoices(const TCatalogue& catalogue);

// "1970-е", or "без года" for kNoYear.
QString DecadeCaption(int decade);

// "37 из 1024".
QString ShownCountCaption(int shown, int total);
