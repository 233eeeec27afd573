// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

// The wall walked by keys: a focus goes from place to place (1 .. count, as a
// click numbers the cells: down each column, then the next one).
enum class TWallKey { Left, Right, Up, Down, Home, End };

// The place the key takes the focus to from place. Up and Down go down the
// column and on into the next or the previous one, Left and Right keep the
// row, to the last place where the next column ends earlier; Home and End go
// to the first and the last place. The walk stops at both ends of the wall.
uint16_t WallKeyMove(uint16_t place, TWallKey key, uint16_t rows, uint16_t count);

// Where the focus starts: the top of the first column wholly in view (or of
// the first one that is in view at all, in a panel narrower than a cell);
// none on a wall without places or cells. offset is how far the wall is moved
// (-Image1.Left).
std::optional<uint16_t> FirstPlaceInView(int32_t offset, int viewWidth, uint16_t rows,
                                         uint16_t cellWidth, uint16_t count);
