// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/records.h"

#include <cstdint>

// The whole catalogue lives in these fixed tables for the life of the process.
// Entries are numbered from 1 (entry 0 is never used), so Films[n] is film n.

inline constexpr std::uint16_t MaxFilms = 1024;
inline constexpr std::uint16_t MaxDescriptionRows = 1024;
inline constexpr std::uint16_t MaxDescriptionLines = 8192;
inline constexpr std::uint16_t LinesPerDescription = 32;

static_assert(sizeof(TDescriptionRow::Lines) / sizeof(std::uint16_t) == LinesPerDescription);

extern TFilmRecord Films[MaxFilms + 1];
extern TDescriptionRow DescriptionRows[MaxDescriptionRows + 1];
extern TDescriptionLine DescriptionLines[MaxDescriptionLines + 1];

// The first free entry of each table; the used part is 1 .. counter - 1.
extern std::uint16_t NextFilm;
extern std::uint16_t NextDescriptionRow;
extern std::uint16_t NextDescriptionLine;

// Readers for numbers that may point outside a table (a damaged file, a row
// number of 0): such a number reads an all-zero entry.
const TFilmRecord& FilmEntry(unsigned n);
const TDescriptionRow& DescriptionRowEntry(unsigned n);
const TDescriptionLine& DescriptionLineEntry(unsigned n);

// True while the tables hold less than the catalogue files: the last load
// stopped at an error, so the entries it did not read exist only on disk and a
// save would lose them (SaveCatalogue refuses then).
extern bool CatalogueLoadFailed;

// Back to the start state: every entry all zero, every counter 1, no failed load.
void ResetCatalogue();
