// SPDX-License-Identifier: GPL-3.0-or-later
#include "wallkeys.h"

#include <algorithm>

uint16_t WallKeyMove(uint16_t place, TWallKey key, uint16_t rows, uint16_t count) {
    if (count == 0 || rows == 0)
        return 0;
    const int p = std::clamp<int>(place, 1, count);
    int next = p;
    switch (key) {
    case TWallKey::Up:
        next = p - 1;
        break;
    case TWallKey::Down:
        next = p + 1;
        break;
    case TWallKey::Left:
        next = p - rows;
        break;
    case TWallKey::Right:
        // Into a shorter last column: its last place.
        next = (p - 1) / rows + 1 < (count - 1) / rows + 1 ? std::min<int>(p + rows, count) : p;
        break;
    case TWallKey::Home:
        next = 1;
        break;
    case TWallKey::End:
        next = count;
        break;
    }
    return static_cast<uint16_t>(next < 1 || next > count ? p : next);
}

std::optional<uint16_t> FirstPlaceInView(int32_t offset, int viewWidth, uint16_t rows,
                                         uint16_t cellWidth, uint16_t count) {
    if (count == 0 || rows == 0 || cellWidth == 0)
        return std::nullopt;
    const int64_t start = std::max<int64_t>(0, offset);
    // The first column that begins at the view's left edge or after it, unless
    // it does not end within the view.
    int64_t column = (start + cellWidth - 1) / cellWidth;
    if ((column + 1) * cellWidth > int64_t(offset) + viewWidth)
        column = start / cellWidth;
    const int64_t place = column * rows + 1;
    return static_cast<uint16_t>(std::min<int64_t>(place, (count - 1) / rows * rows + 1));
}
