// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/catalogue.h"
#include "store/records.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

// Finding a film by a piece of its text, as the find box does on every key:
// a scan of the film table in memory, no widget involved.

// Where a search starts: at the current film itself (the text was typed), or
// at the film after or before it (next and previous match).
enum class TFindStep { FromCurrent, Next, Previous };

// The windows-1251 bytes with case and the "ё"/"е" difference folded away,
// so that equal bytes mean equal letters.
QByteArray FoldedAnsi(QByteArrayView ansi);

// The windows-1251 bytes of text, folded. A text with a character the code
// page cannot hold gives no value: no film can contain it.
std::optional<QByteArray> FoldedSearchText(QStringView text);

// A text to look for, folded once, and the one of its bytes that the scan
// looks for: the rarest, so that few places of a film's text need a
// comparison. Variants are the bytes that fold to it (at most "е", "Е", "ё",
// "Ё"); a count of 0 means more than four, and the scan goes byte by byte.
struct TSearchNeedle {
    QByteArray Bytes;
    bool Possible = false; // false: a character the code page cannot hold
    qsizetype Anchor = 0;
    char AnchorByte = 0;
    std::array<unsigned char, 4> Variants{};
    int VariantCount = 0;
};

TSearchNeedle SearchNeedle(QStringView text);

// The film's title, director or one of its four cast lines contains the
// needle, compared folded. Nothing contains an empty needle.
bool FilmContains(const TFilmRecord& film, const TSearchNeedle& needle);

// The first film of 1 .. NextFilm - 1 whose title, director or one of the
// four cast lines contains text, compared folded, walking from current
// in the step's direction and wrapping at either end; every film is looked at
// once. A current film outside the catalogue starts the walk at its first film
// (forward) or its last (backward). No film for an empty text or no match.
std::optional<uint16_t> FindFilm(const TCatalogue& catalogue, QStringView text, uint16_t current,
                                 TFindStep step);

// The same walk over the given films only, in their order (the films the
// wall shows, as it shows them). A current film that is not among them starts
// the walk where it would stand when the films are ascending (forward at the
// first film after it, backward at the last before it), and at the first
// film (forward) or the last (backward) when they are in another order.
std::optional<uint16_t> FindFilmAmong(const TCatalogue& catalogue, QStringView text,
                                      uint16_t current, TFindStep step,
                                      std::span<const uint16_t> films);
