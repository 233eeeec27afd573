// SPDX-License-Identifier: GPL-3.0-or-later
#include "wallreveal.h"

#include <algorithm>

int32_t OffsetShowingFilm(uint16_t film, uint16_t rows, uint16_t cellWidth, int32_t offset,
                          int viewWidth, int32_t maxScroll) {
    if (film == 0 || rows == 0 || cellWidth == 0)
        return offset;
    // Film 9 with 4 rows and cells 124 wide is in column 2, from 248 to 372.
    const int64_t left = int64_t((film - 1) / rows) * cellWidth;
    const int64_t right = left + cellWidth;
    int64_t target = offset;
    if (left < offset)
        target = left;
    else if (right > int64_t(offset) + viewWidth)
        // A column wider than the view shows its left part.
        target = std::min(left, right - viewWidth);
    else
        return offset;
    // A negative maxScroll counts as 0, because clamp needs its lower bound no greater than its
    // upper one.
    return static_cast<int32_t>(std::clamp<int64_t>(target, 0, std::max<int32_t>(0, maxScroll)));
}
