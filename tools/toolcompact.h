// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolio.h"

#include "store/catalogue.h"
#include "store/compaction.h"

#include <QString>
#include <QStringList>

// zarvesta-catalogue compact FOLDER: the description rows and lines that no film
// references are dropped, and those left are renumbered in film order.

// "Freed N description rows (A -> B) and M lines (C -> D); K films renumbered".
QString FormatCompact(const TCompactCounts& counts, bool dryRun);

QString CompactHelp();
int RunCompact(const QStringList& args, TToolIo& io, TCatalogue& catalogue);
