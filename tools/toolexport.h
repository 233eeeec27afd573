// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolio.h"

#include "store/catalogue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// zarvesta-catalogue export FOLDER: every film of the catalogue as UTF-8 text.

enum class TExportFormat { Json, Csv };

// Films 1 .. NextFilm - 1 of the tables as the details view reads them, every
// field and the description lines: JSON ({"Films": [...]}, indented) or CSV (a
// header row, then one row per film, RFC 4180).
QByteArray ExportFilms(const TCatalogue& catalogue, TExportFormat format);

QString ExportHelp();
int RunExport(const QStringList& args, TToolIo& io, TCatalogue& catalogue);
