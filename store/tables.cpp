// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables.h"

#include <cstring>

// Storage for the whole catalogue, with a counter for the first free entry of each table. The
// entry readers check a number before they index and return a shared zero entry outside the range,
// as for FilmEntry(0) or FilmEntry(1025). ResetCatalogue puts tables, counters and failure flag
// back together.
TFilmRecord Films[MaxFilms + 1];
TDescriptionRow DescriptionRows[MaxDescriptionRows + 1];
TDescriptionLine DescriptionLines[MaxDescriptionLines + 1];

// 1 from the start, so that nothing run before the load can write entry 0.
std::uint16_t NextFilm = 1;
std::uint16_t NextDescriptionRow = 1;
std::uint16_t NextDescriptionLine = 1;

bool CatalogueLoadFailed = false;

const TFilmRecord& FilmEntry(unsigned n) {
    static const TFilmRecord empty{};
    return n >= 1 && n <= MaxFilms ? Films[n] : empty;
}

const TDescriptionRow& DescriptionRowEntry(unsigned n) {
    static const TDescriptionRow empty{};
    return n >= 1 && n <= MaxDescriptionRows ? DescriptionRows[n] : empty;
}

const TDescriptionLine& DescriptionLineEntry(unsigned n) {
    static const TDescriptionLine empty{};
    return n >= 1 && n <= MaxDescriptionLines ? DescriptionLines[n] : empty;
}

void ResetCatalogue() {
    // sizeof takes in the whole array, entry 0 included; clearing by bytes needs trivially
    // copyable record types.
    std::memset(Films, 0, sizeof Films);
    std::memset(DescriptionRows, 0, sizeof DescriptionRows);
    std::memset(DescriptionLines, 0, sizeof DescriptionLines);
    NextFilm = 1;
    NextDescriptionRow = 1;
    NextDescriptionLine = 1;
    CatalogueLoadFailed = false;
}
