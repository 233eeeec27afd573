// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/filmstore.h"
#include "store/records.h"

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>

// The columns of the tool's export and import, one a field of a film, and what
// each holds: its field in a film and in a record, and how many characters the
// record has room for. The export, the import and the check all read them here,
// so that a column's name and size are written once.

// How many characters a text field of the record holds, taken from its type.
template <std::size_t N> constexpr std::size_t CapacityOf(TShortString<N> TFilmRecord::*) {
    return N;
}

// The characters of one description line.
inline constexpr std::size_t DescriptionLineCapacity = sizeof(TDescriptionLine::Chars);

// A magnet hash is a torrent's 40 hexadecimal digits, which its field holds exactly.
inline constexpr int MagnetHashDigits = 40;
static_assert(CapacityOf(&TFilmRecord::MagnetHash) == MagnetHashDigits);

enum class TColumnKind { Number, Text, Flag, Description };

// A text field of a record as the file holds it: its length byte (above the
// capacity only in a damaged file) and its text, which never leaves the field.
struct TStoredText {
    std::uint8_t Length;
    std::size_t Capacity;
    QByteArrayView Text;
};

struct TFilmColumn {
    const char* Name;
    TColumnKind Kind;
    // Text: the characters of the record's field; Description: of one line.
    std::size_t Capacity = 0;
    // A text column's field in a film, to read and to fill, and in a record.
    const QString& (*Text)(const TFilmFields&) = nullptr;
    QString& (*EditText)(TFilmFields&) = nullptr;
    TStoredText (*Stored)(const TFilmRecord&) = nullptr;
    // A flag column's field in a film, to read and to fill.
    const bool& (*Flag)(const TFilmFields&) = nullptr;
    bool& (*EditFlag)(TFilmFields&) = nullptr;
};

// Every column in the order of the CSV columns: Number, Title, ..., Cast4, the
// four flags, PosterName, MagnetHash, Description.
std::span<const TFilmColumn> FilmColumnTable();

// The column of that name, or nullptr.
const TFilmColumn* FindFilmColumn(const QString& name);
