// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/walllayout.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The wall of a filter: the films it shows, in the order shown, take the
// places 1, 2, 3 ... that slots 1, 2, 3 ... take on the whole wall, and the
// wall's own arithmetic runs over that sequence as if it were the catalogue.

// The layout of a drawing of `shown` films: that of a catalogue whose next
// free slot is shown + 1.
TWallLayout ShownWallLayout(uint16_t rows, int panelWidth, int panelHeight, std::size_t shown,
                            int imageWidth = WallImageWidth);

// The walk of a drawing of the shown films, in drawing order: place p (from 1)
// in the cell of slot p, down each whole column of the layout. A poster's Slot
// is the film's own number. A film without a poster name, or whose name names
// no file, keeps its place and leaves its cell black; the walk goes on.
std::vector<TWallPoster> ShownWallPosters(const TWallLayout& layout,
                                          std::span<const uint16_t> shown,
                                          const TPosterNameOf& posterName,
                                          const QString& folder = QString());

// The film at place p of the shown films (p from 1, as a click on the wall
// gives it); none for a place past the last shown film.
std::optional<uint16_t> ShownFilmAt(std::span<const uint16_t> shown, uint16_t place);

// The place of a film among the shown films, in any order; none when it is
// not shown.
std::optional<uint16_t> PlaceOfShownFilm(std::span<const uint16_t> shown, uint16_t film);
