// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The mouse wheel over the wall: one notch (120 eighths of a degree, on
// either axis) moves the wall by one column of posters. A touchpad sends
// parts of a notch; they add up until they make a whole one.
struct TWallWheel {
    int Columns = 0; // columns to move: negative towards the wall's start
    int Pending = 0; // the part of a notch kept for the next turn
};

// The columns for one turn of (deltaX, deltaY), the larger of the two axes
// counting; a turn away from the user (y positive) or to the left (x
// positive) goes towards the start. pending is what the last turn kept.
TWallWheel WallWheelColumns(int pending, int deltaX, int deltaY);

// The scroll bar's position after moving the wall by columns of cellWidth
// from offset, held to the bar's range 0 .. barMax.
int32_t WallWheelPosition(int32_t offset, int columns, uint16_t cellWidth, int32_t barMax);
