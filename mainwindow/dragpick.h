// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

// Dragging the poster wall and picking a film by a click on it. Everything is in
// the coordinates of the wall picture `Image1`, which moves while it is dragged:
// X = pointer x in the panel + ScrollOffset. The form applies the results to its
// controls: `Image1.Left` := -ScrollOffset after every step that changes the
// offset, and the scroll bar's position where a step says so.

struct TDragState {
    int32_t ScrollOffset = 0; // how far the wall is moved to the left
    bool Dragging = false;
    int32_t PressX = 0, PressY = 0; // the last press on the wall
    int32_t DragDelta = 0;          // PressX - X of the last move or release
};

// What a move asks of the form. Moved is true when the move passed the
// multiple-of-4 test: the form then sets `Image1.Left` := -ScrollOffset and the
// bar's position to BarPosition, even when the offset came out unchanged.
struct TWallMove {
    bool Moved = false;
    int32_t BarPosition = 0; // ScrollOffset, or 0 when it is negative
};

// The offset held to 0 first and to maxScroll then: a negative maxScroll (a wall
// narrower than the panel) wins.
int32_t ClampScrollOffset(int64_t offset, int32_t maxScroll);

// The film in the cell at (x, y): (x div cellWidth) x (panelHeight div
// cellHeight) + (y div cellHeight) + 1, taken as an unsigned 16-bit number. No
// film before the wall has been drawn (a cell width or height of 0).
std::optional<uint16_t> FilmAtPoint(int32_t x, int32_t y, uint16_t cellWidth, uint16_t cellHeight,
                                    int panelHeight);

// A press of any button on the wall: the offset is taken afresh from where the
// picture is, and the drag starts from (x, y).
void PressWall(TDragState& state, int32_t imageLeft, int32_t x, int32_t y);

// A move over the wall, or anywhere while the left button is held after a press.
// The wall follows the pointer only in steps of 4 pixels from the press point,
// and never while the press was on the picture's first pixel column.
TWallMove DragWall(TDragState& state, int32_t x, int32_t maxScroll);

// The first half of a release delivered to the wall: ends the drag and, when the
// release is exactly at the press point, gives the film clicked. The form shows
// that film (list's TopRow, Selection, ShowFilm) and then calls FinishRelease;
// should showing the film fail, the second half is not run.
std::optional<uint16_t> ReleaseWall(TDragState& state, int32_t x, int32_t y, uint16_t cellWidth,
                                    uint16_t cellHeight, int panelHeight);

// The second half of the release, click or not: the whole displacement from the
// press point is applied at once, held to 0 .. maxScroll. The scroll bar is not
// written, so after a drag it may lag the wall by a few pixels.
void FinishRelease(TDragState& state, int32_t x, int32_t maxScroll);

// The scroll bar's position changed. Ignored while dragging (the move that wrote
// the bar has already placed the wall); otherwise the offset becomes the
// position unchanged, and the function returns true for the form to move
// `Image1`.
bool ScrollBarMoved(TDragState& state, int32_t position);
