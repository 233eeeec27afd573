// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <cstdint>
#include <optional>

// Finding a film by a piece of its text, as the find box does on every key:
// a scan of the film table in memory, no widget involved.

// Where a search starts: at the current film itself (the text was typed), or
// at the film after or before it (next and previous match).
enum class TFindStep { FromCurrent, Next, Previous };

// The windows-1251 bytes of text with case and the "ё"/"е" difference folded
// away, so that equal bytes mean equal letters for the search. A text with a
// character the code page cannot hold gives no value: no film can contain it.
std::optional<QByteArray> FoldedSearchText(QStringView text);

// The first film of 1 .. NextFilm - 1 whose title, director or one of the
// four cast lines contains text, compared folded, walking from current
// in the step's direction and wrapping at either end; every film is looked at
// once. A current film outside the catalogue starts the walk at its first film
// (forward) or its last (backward). No film for an empty text or no match.
std::optional<uint16_t> FindFilm(QStringView text, uint16_t current, TFindStep step);
