// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/catalogue.h"

#include <vector>

// Deleting films from the tables, for the window's delete button and the tool.

// Deletes film n, 1 .. NextFilm - 1, and returns true; any other number
// changes nothing and returns false. The films after it move up one slot, each
// with its Number, the slot they leave is all zero bytes again and NextFilm
// goes down by 1. The description row that only film n named leaves the row
// table, and the lines that only that row listed leave the line table; the
// rows and lines after them move up, and the numbers that name them follow.
// A row that another film names, or a line that another row lists, stays.
bool DeleteFilm(TCatalogue& catalogue, unsigned n);

// Deletes each of the films, every number 1 .. NextFilm - 1 and none twice,
// the highest first so that each number names the film it named before; on
// any other number nothing is deleted and the result is false.
bool DeleteFilms(TCatalogue& catalogue, std::vector<unsigned> numbers);
