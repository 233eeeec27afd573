// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/wallwheel.h"

#include <gtest/gtest.h>

namespace {

TEST(WallWheel, ANotchOnEitherAxisIsOneColumnAndPartsAddUp) {
    struct Case {
        int pending, dx, dy;
        int columns, keep;
    } cases[] = {
        {0, 0, -120, 1, 0},                          // towards the user: on into the wall
        {0, 0, 120, -1, 0},                          // away: back towards the start
        {0, -120, 0, 1, 0},                          // a horizontal wheel or a swipe to the right
        {0, 120, 0, -1, 0},                          // and to the left
        {0, 0, -360, 3, 0},                          // a fast turn reports several notches at once
        {0, 0, -40, 0, -40},                         // a touchpad's part of a notch waits ...
        {-80, 0, -40, 1, 0},                         // ... until the parts make one
        {-80, 0, -100, 1, -60}, {-80, 0, 40, 0, 40}, // a turn the other way drops the kept part
        {0, -30, 100, -0, 100},                      // the larger axis counts
        {0, -130, 100, 1, -10}, {0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const TWallWheel wheel = WallWheelColumns(c.pending, c.dx, c.dy);
        EXPECT_EQ(wheel.Columns, c.columns) << c.pending << " " << c.dx << " " << c.dy;
        EXPECT_EQ(wheel.Pending, c.keep) << c.pending << " " << c.dx << " " << c.dy;
    }
}

TEST(WallWheel, MovesByWholeCellsWithinTheBarsRange) {
    struct Case {
        int32_t offset;
        int columns;
        int32_t max, position;
    } cases[] = {
        {0, 1, 2625, 125},     {250, -1, 2625, 125}, {100, -1, 2625, 0}, // held at 0
        {2600, 1, 2625, 2625},                                           // held at Max
        {2500, 3, 2625, 2625}, {0, 1, 0, 0},         {0, 2, -10, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WallWheelPosition(c.offset, c.columns, 125, c.max), c.position)
            << c.offset << " " << c.columns << " " << c.max;
}

} // namespace
