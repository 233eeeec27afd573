// SPDX-License-Identifier: GPL-3.0-or-later
#include "wallwheel.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr int kNotch = 120;
}

TWallWheel WallWheelColumns(int pending, int deltaX, int deltaY) {
    const int delta = std::abs(deltaY) >= std::abs(deltaX) ? deltaY : deltaX;
    // A turn the other way drops what was kept of the last one.
    if ((delta > 0 && pending < 0) || (delta < 0 && pending > 0))
        pending = 0;
    const int total = pending + delta;
    return {-(total / kNotch), total % kNotch};
}

int32_t WallWheelPosition(int32_t offset, int columns, uint16_t cellWidth, int32_t barMax) {
    const int64_t target = int64_t(offset) + int64_t(columns) * cellWidth;
    return int32_t(std::clamp<int64_t>(target, 0, std::max<int32_t>(barMax, 0)));
}
