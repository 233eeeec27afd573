// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolio.h"

#include "store/catalogue.h"
#include "store/cataloguefiles.h"

#include <QString>
#include <QStringList>

#include <vector>

// zarvesta-catalogue info FOLDER: how full the tables are and what the views show.

struct TCatalogueInfo {
    int Films = 0;
    int Rows = 0;
    int RowsReferenced = 0;
    int Lines = 0;
    int LinesReferenced = 0;
    int PosterFiles = 0;
    int Listed = 0; // films before the first one without a title
    int OnWall = 0; // films before the first one without a poster name
    // The files of the load that hold more than their tables.
    std::vector<TOverfullFile> Overfull;
};

// The figures of the loaded tables and of FOLDER's poster folder.
TCatalogueInfo GatherInfo(const TCatalogue& catalogue, const QString& folder);

// The report, one figure a line.
QString FormatInfo(const QString& folder, const TCatalogueInfo& info);

QString InfoHelp();
int RunInfo(const QStringList& args, TToolIo& io, TCatalogue& catalogue);
