// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Where the wall goes so that a film found by other means than a click shows
// its poster column: the least move that brings the column whole into the
// panel, within the wall's scroll range. offset is how far the wall is moved
// now (-Image1.Left), viewWidth the part of the panel the wall shows. The same
// offset comes back when the column is already in view, or when the wall has
// no cells yet (a cell width or a row count of 0).
int32_t OffsetShowingFilm(uint16_t film, uint16_t rows, uint16_t cellWidth, int32_t offset,
                          int viewWidth, int32_t maxScroll);
