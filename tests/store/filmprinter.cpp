// SPDX-License-Identifier: GPL-3.0-or-later
#include "filmprinter.h"

#include <QString>
#include <QStringList>

namespace {

// Writes a film as named, quoted fields between braces. GoogleTest finds PrintTo by the argument's
// type and uses it when it shows a film in a failed comparison.
void PrintText(std::ostream& out, const char* name, const QString& text) {
    out << name << " \"" << text.toStdString() << "\"";
}

} // namespace

void PrintTo(const TFilmFields& film, std::ostream* out) {
    *out << "{";
    PrintText(*out, "Title", film.Title);
    PrintText(*out, ", Category", film.Category);
    PrintText(*out, ", Year", film.Year);
    PrintText(*out, ", Duration", film.Duration);
    PrintText(*out, ", Premiere", film.Premiere);
    PrintText(*out, ", Director", film.Director);
    // The name is repeated for each entry, so the boundaries between entries stay visible and an
    // empty cast prints nothing.
    for (const QString& line : film.Cast)
        PrintText(*out, ", Cast", line);
    *out << ", IsFilm " << film.IsFilm << ", IsCartoon " << film.IsCartoon << ", IsSoviet "
         << film.IsSoviet << ", IsRussian " << film.IsRussian;
    PrintText(*out, ", PosterName", film.PosterName);
    PrintText(*out, ", MagnetHash", film.MagnetHash);
    *out << ", Description [";
    // PrintText puts a space before the quote, so the lines a and b come out as [ "a", "b" ].
    for (qsizetype i = 0; i < film.Description.size(); ++i)
        PrintText(*out, i == 0 ? "" : ",", film.Description[i]);
    *out << " ]}";
}
