// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/catalogue.h"

// Freeing the description rows and lines that no film uses: the tool's compact
// and a store into full tables both go through it.

struct TCompactCounts {
    int RowsBefore = 0;
    int RowsAfter = 0;
    int LinesBefore = 0;
    int LinesAfter = 0;
    int FilmsRenumbered = 0; // films whose DescriptionRow changes
    bool Changes = false;    // the tables differ after it
};

// Rewrites the description tables of films 1 .. NextFilm - 1: each film's row,
// as the details view reads it, becomes the next new row, and each line it
// lists the next new line (a row or line that two films share stays shared).
// Only DescriptionRow of each film changes (to 0 for a row above the table,
// which shows no description either). `replacedFilm`, when not 0, is a film
// about to be stored again: its row counts as no film's, and it is left with
// row 0. With `dryRun` the tables stay as they are and only the counts are
// made.
TCompactCounts CompactDescriptions(TCatalogue& catalogue, bool dryRun, unsigned replacedFilm = 0);
