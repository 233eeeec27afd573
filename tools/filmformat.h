// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/filmstore.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

// A film in the files of the export and the import: a JSON object or a CSV
// record whose keys and columns are named after the record's fields.

// The names, in the order of the CSV columns: Number, Title, ..., Description.
const QStringList& FilmColumns();

// The import's one more column: a picture file to make the poster from, in
// place of PosterName.
inline constexpr const char* PosterPictureColumn = "PosterPicture";

QJsonObject FilmToJson(int number, const TFilmFields& film);

// The description is one field, its lines joined by line feeds.
QStringList FilmToCsv(int number, const TFilmFields& film);

// A film read from the import's file, before it is checked against the fields.
struct TFilmEntry {
    int Number = 0; // 0: not given
    TFilmFields Film;
    QString PosterPicture;
    int Line = 0; // where it starts in the file, counted from 1
    // The line of each field that was given (for the messages).
    QHash<QString, int> FieldLines;
};

// Why an entry cannot be read: the field (or empty) and the message.
struct TEntryError {
    int Line = 0;
    QString Field;
    QString Message;
};

// How many films the catalogue has room for. Reading stops at the first film
// beyond Room, refused with the catalogue's size and the Present films (when
// that is 0 or more).
struct TFilmRoom {
    int Room = -1; // -1: no bound
    int Present = -1;
};

// Reads the films of an export in JSON ({"Films": [...]}) or CSV (a header row
// naming the columns, in any order; columns left out are empty). Missing keys
// or columns are empty texts and false flags. Appends what is wrong to `errors`.
std::vector<TFilmEntry> FilmsFromJson(const QByteArray& text, std::vector<TEntryError>& errors,
                                      TFilmRoom room = {});
std::vector<TFilmEntry> FilmsFromCsv(const QString& text, std::vector<TEntryError>& errors,
                                     TFilmRoom room = {});
