// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filmformat.h"

#include "store/catalogue.h"

#include <cstddef>
#include <vector>

// One film twice: the same magnet hash, or, for a film without one, the same
// title and year. Hashes compare without regard to case, titles with case and
// "ё" folded as the window's find box folds them, each text trimmed; a film
// without a title has no title to share.

enum class TSameBy { Hash, TitleAndYear };

// A film of an import that is already in the catalogue, or earlier in its
// input.
struct TImportDuplicate {
    std::size_t Entry = 0; // its index among the entries
    int Film = 0;          // the film it repeats: its number, or the one the earlier entry takes
    int EarlierLine = 0;   // that entry's line in the input; 0 for a film of the catalogue
    TSameBy By = TSameBy::Hash;
};

// The duplicates among `entries`, which go into the loaded tables after their
// films (or, with `replace`, into the slots their Numbers name, whose films
// then are no longer there to be repeated). An entry with a hash is a
// duplicate only of a film with the same hash; one without a hash, of any film
// with its title and year. A duplicate is not counted as imported, so that
// the entries after it are compared with the films that are imported.
std::vector<TImportDuplicate>
ImportDuplicates(const TCatalogue& catalogue, const std::vector<TFilmEntry>& entries, bool replace);

// A film of the loaded tables that repeats an earlier one: each film is
// compared by its hash and by its title and year, and named once a way, with
// the first film of that hash or title and year.
struct TFilmDuplicate {
    int Film = 0;
    int Earlier = 0;
    TSameBy By = TSameBy::Hash;
};

std::vector<TFilmDuplicate> CatalogueDuplicates(const TCatalogue& catalogue);
