// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/catalogue.h"
#include "store/records.h"

#include <cstdint>
#include <vector>

// What the films of the tables point at, read as the details view reads it.

// A film's description: the row its DescriptionRow names (0 when the film has
// none: a row of 0 or one above the table) and the line numbers of that row up
// to its first 0, at most 32.
struct TFilmDescription {
    unsigned Row = 0;
    std::vector<std::uint16_t> Lines;
};

TFilmDescription DescriptionOf(const TCatalogue& catalogue, const TFilmRecord& film);

// The used entries of the description tables that films 1 .. NextFilm - 1 name:
// Rows[r] and Lines[l] are true for a used row r or line l that is referenced.
struct TReferences {
    std::vector<bool> Rows;  // index 0 .. NextDescriptionRow - 1
    std::vector<bool> Lines; // index 0 .. NextDescriptionLine - 1
    int RowCount = 0;
    int LineCount = 0;
};

TReferences ReferencedEntries(const TCatalogue& catalogue);

// The number of used entries of each table, never beyond its capacity.
int UsedFilms(const TCatalogue& catalogue);
int UsedDescriptionRows(const TCatalogue& catalogue);
int UsedDescriptionLines(const TCatalogue& catalogue);
