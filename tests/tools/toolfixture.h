// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Small catalogues for the tool's tests, put straight into the tables.

// The tables back to empty.
void ClearTables();

// Stores film NextFilm as the editor would: the texts, the flags Фильм and
// Советский, a new description row and its lines. Returns its number.
int AddFilm(const QString& title, const QString& poster, const QString& hash,
            const QStringList& description = {});

// A 40-character hexadecimal hash that differs from film to film.
QString HashOf(int n);

// A JPEG file of the given size (a poster is 180 x 250) in FOLDER/base/posters.
void WritePosterFile(const QString& folder, const QString& name, int width = 180, int height = 250);

// Three films with descriptions, posters and hashes, saved in FOLDER: a
// catalogue the check finds nothing wrong with.
void WriteGoodCatalogue(const QString& folder);

// Saves the tables to FOLDER (making FOLDER/base) and empties them.
void SaveTables(const QString& folder);

// The three catalogue files of FOLDER as one text of bytes, to compare.
QByteArray CatalogueBytes(const QString& folder);
