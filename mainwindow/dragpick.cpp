// SPDX-License-Identifier: GPL-3.0-or-later
#include "dragpick.h"

#include "mainwindow/walllayout.h"

#include <algorithm>

int32_t ClampScrollOffset(int64_t offset, int32_t maxScroll) {
    // The 64-bit offset lets callers add two 32-bit values without overflow. The order of the
    // tests matters: offset -5 with maxScroll -20 becomes 0, then -20.
    if (offset < 0)
        offset = 0;
    if (offset > maxScroll)
        offset = maxScroll;
    return static_cast<int32_t>(offset);
}

std::optional<uint16_t> FilmAtPoint(int32_t x, int32_t y, uint16_t cellWidth, uint16_t cellHeight,
                                    int panelHeight) {
    if (cellWidth == 0 || cellHeight == 0)
        return std::nullopt;
    // With cells of 100 x 150 and a panel 600 high, point (250, 320) gives column 2, 4 rows and
    // row 2: film 2 * 4 + 2 + 1 = 11.
    const int64_t column = x / cellWidth;
    const int64_t rowsInPanel = panelHeight / cellHeight;
    const int64_t row = y / cellHeight;
    // The film number wraps like any unsigned 16-bit value; a number beyond the
    // tables reads as an empty film.
    return static_cast<uint16_t>(column * rowsInPanel + row + 1);
}

void PressWall(TDragState& state, int32_t imageLeft, int32_t x, int32_t y) {
    // Widened before the negation, because the lowest 32-bit value has no positive counterpart.
    state.ScrollOffset = ClampToInt32(-int64_t{imageLeft});
    state.Dragging = true;
    state.PressX = x;
    state.PressY = y;
}

TWallMove DragWall(TDragState& state, int32_t x, int32_t maxScroll) {
    if (!state.Dragging || state.PressX == 0)
        return {};
    // PressX stays put because x is measured in the picture, which moves along: a press at 200 and
    // a move to 192 add 8 to the offset, after which the same pointer position reads 200 again, a
    // delta of 0.
    state.DragDelta = ClampToInt32(int64_t{state.PressX} - x);
    if (state.DragDelta % 4 != 0)
        return {};
    state.ScrollOffset =
        ClampScrollOffset(int64_t{state.ScrollOffset} + state.DragDelta, maxScroll);
    return TWallMove{true, std::max(state.ScrollOffset, 0)};
}

std::optional<uint16_t> ReleaseWall(TDragState& state, int32_t x, int32_t y, uint16_t cellWidth,
                                    uint16_t cellHeight, int panelHeight) {
    state.Dragging = false;
    if (x != state.PressX || y != state.PressY)
        return std::nullopt;
    return FilmAtPoint(x, y, cellWidth, cellHeight, panelHeight);
}

void FinishRelease(TDragState& state, int32_t x, int32_t maxScroll) {
    // Applies what DragWall left over, such as a last delta of 2; for a click the delta is 0.
    state.DragDelta = ClampToInt32(int64_t{state.PressX} - x);
    state.ScrollOffset =
        ClampScrollOffset(int64_t{state.ScrollOffset} + state.DragDelta, maxScroll);
}

bool ScrollBarMoved(TDragState& state, int32_t position) {
    if (state.Dragging)
        return false;
    state.ScrollOffset = position;
    return true;
}
