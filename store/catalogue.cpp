// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue.h"

#include <cstring>

// Reads table entries by number and resets the tables. A number outside 1 .. the table's maximum
// gives a static all-zero entry, so the returned reference stays valid either way.
const TFilmRecord& TCatalogue::FilmEntry(unsigned n) const {
    static const TFilmRecord empty{};
    return n >= 1 && n <= MaxFilms ? Films[n] : empty;
}

const TDescriptionRow& TCatalogue::DescriptionRowEntry(unsigned n) const {
    static const TDescriptionRow empty{};
    return n >= 1 && n <= MaxDescriptionRows ? DescriptionRows[n] : empty;
}

const TDescriptionLine& TCatalogue::DescriptionLineEntry(unsigned n) const {
    static const TDescriptionLine empty{};
    return n >= 1 && n <= MaxDescriptionLines ? DescriptionLines[n] : empty;
}

void TCatalogue::ResetTables() {
    // sizeof covers the whole member array, the unused entry 0 included.
    std::memset(Films, 0, sizeof Films);
    std::memset(DescriptionRows, 0, sizeof DescriptionRows);
    std::memset(DescriptionLines, 0, sizeof DescriptionLines);
    NextFilm = 1;
    NextDescriptionRow = 1;
    NextDescriptionLine = 1;
    CatalogueLoadFailed = false;
}
