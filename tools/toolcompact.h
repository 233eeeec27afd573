// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolio.h"

#include <QString>
#include <QStringList>

// zarvesta-catalogue compact FOLDER: the description rows and lines that no film
// references are dropped, and those left are renumbered in film order.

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
// which shows no description either). With `dryRun` the tables stay as they
// are and only the counts are made.
TCompactCounts CompactDescriptions(bool dryRun);

// "Freed N description rows (A -> B) and M lines (C -> D); K films renumbered".
QString FormatCompact(const TCompactCounts& counts, bool dryRun);

QString CompactHelp();
int RunCompact(const QStringList& args, TToolIo& io);
