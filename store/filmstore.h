// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/catalogue.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

// A film as plain texts: what the editor's boxes hold before a store and what
// the details view shows after a pick. The store's rules turn it into a slot of
// Films with a fresh description row and lines, and back.
struct TFilmFields {
    QString Title;
    QString Category;
    QString Year;
    QString Duration; // running time, as text
    QString Premiere;
    QString Director;
    std::array<QString, 4> Cast; // Cast1 .. Cast4
    bool IsFilm = false;         // the pair film / animated film
    bool IsCartoon = false;
    bool IsSoviet = false; // the pair Soviet / Russian
    bool IsRussian = false;
    QString PosterName;
    QString MagnetHash;
    QStringList Description; // the description lines in display order

    bool operator==(const TFilmFields&) const = default;
};

// The slot a store into film number `selected` writes: that slot while it holds
// a film (1 .. NextFilm - 1), the first free slot NextFilm for any other number,
// so that no film ever lies beyond the used part of the table.
std::uint16_t FilmSlotFor(const TCatalogue& catalogue, int selected);

// The description lines a store takes: those before the first empty one, at
// most LinesPerDescription.
int StoredLineCount(const QStringList& description);

// Raises Exception with the refusal "Каталог заполнен: …" when a store of the
// film into the slot would write beyond a table: a slot above MaxFilms, or no
// description row or too few description lines left even once the rows and
// lines that no other film uses are freed. Writes nothing.
void CheckFilmRoom(TCatalogue& catalogue, std::uint16_t slot, const TFilmFields& film);

// Raises the same refusals when the films, stored one after the other into the
// free slots from NextFilm on, would not all fit. Writes nothing.
void CheckNewFilmsRoom(TCatalogue& catalogue, const std::vector<TFilmFields>& films);

// Stores the film into slot FilmSlotFor(slot) and returns that slot. The room
// is checked first (CheckFilmRoom; on a refusal nothing is written); when the
// description tables are full, the rows and lines that no other film uses are
// freed first (CompactDescriptions), and only then. Then:
// Number := the slot; every text and flag is assigned (texts cut to their
// fields, windows-1251), except that an empty cast line leaves its field as it
// was; the film takes the new row NextDescriptionRow, always, also without a
// description, and the stored lines (StoredLineCount) become new lines from
// NextDescriptionLine on, the row ending with a 0 unless all 32 are used. The
// film's old row and lines stay, referenced by nothing. NextDescriptionRow
// grows by 1, NextDescriptionLine by the lines stored, and NextFilm by 1 when
// the slot was the first free one. Reserved and the bytes after each text are
// not touched.
std::uint16_t PutFilm(TCatalogue& catalogue, int slot, const TFilmFields& film);

// Stores the films as new films, one after the other from NextFilm on, by the
// rules of PutFilm. The room for all of them is checked first
// (CheckNewFilmsRoom; on a refusal nothing is written), and the rows and lines
// no film uses are freed first when the films would not fit without that.
void PutNewFilms(TCatalogue& catalogue, const std::vector<TFilmFields>& films);

// Assigns the first 80 windows-1251 bytes of the text to description line
// `line`, 1 .. MaxDescriptionLines; tests nothing and changes no counter (the
// store checks the room before it writes any line).
void PutDescriptionLine(TCatalogue& catalogue, std::uint16_t line, QByteArrayView text);

// Film n as the details view shows it. A number outside the table reads as an
// empty slot. The description: none for row 0; otherwise the row's line numbers
// in order, at most 32, up to the first 0; a row or line number beyond its
// table reads as an empty entry (no description, an empty line).
TFilmFields ReadFilm(const TCatalogue& catalogue, unsigned n);
