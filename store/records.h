// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/core/codepage.h"

#include <QByteArrayView>
#include <QString>

#include <bit>
#include <cstddef>
#include <cstdint>

// The files these records make up: docs/store.md, "The three tables".

// The records below are the byte images of the catalogue files' entries, so the
// host must store integers as the files do.
static_assert(std::endian::native == std::endian::little,
              "the catalogue records are little-endian byte images");

// A text field of capacity N: a length byte, then N windows-1251 characters of
// which the first Length are the text. The bytes after the text are left as they
// were by every assignment and are ignored by every reader.
template <std::size_t N> struct TShortString {
    static_assert(N >= 1 && N <= 255, "a short string's length fits in one byte");
    std::uint8_t Length;
    char Chars[N];
};

// Copies min(capacity, size) bytes of the text and sets the length byte; the rest
// of the field is not touched.
void AssignShortString(std::uint8_t& length, char* chars, std::size_t capacity,
                       QByteArrayView text);
// The text of a field. A length byte above the capacity can only come from a
// damaged file and is taken as the capacity, so no reader leaves the field.
QByteArrayView ShortStringText(std::uint8_t length, const char* chars, std::size_t capacity);

template <std::size_t N> void AssignText(TShortString<N>& field, QByteArrayView text) {
    AssignShortString(field.Length, field.Chars, N, text);
}

template <std::size_t N> QByteArrayView TextOf(const TShortString<N>& field) {
    return ShortStringText(field.Length, field.Chars, N);
}

// The edge to Qt's strings: a character the code page cannot hold is stored as '?'.
template <std::size_t N> void AssignString(TShortString<N>& field, const QString& text) {
    AssignText(field, StringToAnsi(text));
}

template <std::size_t N> QString StringOf(const TShortString<N>& field) {
    return AnsiToString(TextOf(field));
}

// One film, one entry of "base/records.dat".
struct TFilmRecord {
    std::int32_t Number; // the slot it was stored into; written, never read
    TShortString<140> Title;
    TShortString<80> Category;
    TShortString<4> Year;
    TShortString<8> Duration;
    TShortString<20> Premiere;
    TShortString<64> Director;
    TShortString<80> Cast1;
    TShortString<80> Cast2;
    TShortString<80> Cast3;
    TShortString<80> Cast4;
    std::uint8_t IsFilm; // flags: 0 or 1
    std::uint8_t IsCartoon;
    std::uint8_t IsSoviet;
    std::uint8_t IsRussian;
    TShortString<10> PosterName;
    TShortString<40> MagnetHash;
    std::uint16_t DescriptionRow; // 0: no description
    std::uint8_t Reserved[4];     // carried unchanged from the file through every save
};

// One film's description, one entry of "base/recinds.dat": line numbers in display
// order, ending at the first 0 (a row of 32 non-zero numbers has no end mark).
struct TDescriptionRow {
    std::uint16_t Lines[32];
};

// One description line, one entry of "base/memos.dat".
using TDescriptionLine = TShortString<80>;

// The fields fall on their natural alignment, so the records need no packing
// (which would make references to the 16-bit fields ill-formed); these checks
// keep every size and offset that of the files.
static_assert(sizeof(TFilmRecord) == 712);
static_assert(offsetof(TFilmRecord, Number) == 0);
static_assert(offsetof(TFilmRecord, Title) == 4);
static_assert(offsetof(TFilmRecord, Category) == 145);
static_assert(offsetof(TFilmRecord, Year) == 226);
static_assert(offsetof(TFilmRecord, Duration) == 231);
static_assert(offsetof(TFilmRecord, Premiere) == 240);
static_assert(offsetof(TFilmRecord, Director) == 261);
static_assert(offsetof(TFilmRecord, Cast1) == 326);
static_assert(offsetof(TFilmRecord, Cast2) == 407);
static_assert(offsetof(TFilmRecord, Cast3) == 488);
static_assert(offsetof(TFilmRecord, Cast4) == 569);
static_assert(offsetof(TFilmRecord, IsFilm) == 650);
static_assert(offsetof(TFilmRecord, IsCartoon) == 651);
static_assert(offsetof(TFilmRecord, IsSoviet) == 652);
static_assert(offsetof(TFilmRecord, IsRussian) == 653);
static_assert(offsetof(TFilmRecord, PosterName) == 654);
static_assert(offsetof(TFilmRecord, MagnetHash) == 665);
static_assert(offsetof(TFilmRecord, DescriptionRow) == 706);
static_assert(offsetof(TFilmRecord, Reserved) == 708);
static_assert(sizeof(TDescriptionRow) == 64);
static_assert(offsetof(TDescriptionRow, Lines) == 0);
static_assert(sizeof(TDescriptionLine) == 81);
static_assert(offsetof(TDescriptionLine, Length) == 0);
static_assert(offsetof(TDescriptionLine, Chars) == 1);
