// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/wallkeys.h"

#include <gtest/gtest.h>

namespace {

struct MoveCase {
    uint16_t Place;
    TWallKey Key;
    uint16_t Rows;
    uint16_t Count;
    uint16_t Expected;
};

// 12 places in 5 rows: columns 1-5, 6-10 and 11-12.
const MoveCase kMoves[] = {
    {1, TWallKey::Down, 5, 12, 2},    {5, TWallKey::Down, 5, 12, 6}, // on into the next column
    {6, TWallKey::Up, 5, 12, 5},      {1, TWallKey::Up, 5, 12, 1},   // the wall's start
    {12, TWallKey::Down, 5, 12, 12},  {3, TWallKey::Right, 5, 12, 8},
    {8, TWallKey::Right, 5, 12, 12}, // the shorter last column: its last place
    {11, TWallKey::Right, 5, 12, 11}, {8, TWallKey::Left, 5, 12, 3},
    {3, TWallKey::Left, 5, 12, 3},    {7, TWallKey::Home, 5, 12, 1},
    {2, TWallKey::End, 5, 12, 12},    {1, TWallKey::Right, 1, 3, 2}, // one row
    {9, TWallKey::Down, 5, 6, 6}, // a place beyond the wall is its last one
    {1, TWallKey::Down, 5, 0, 0},     {1, TWallKey::Down, 0, 5, 0}, // no places, no rows
};

TEST(WallKeys, MoveFromPlaceToPlace) {
    for (const MoveCase& c : kMoves)
        EXPECT_EQ(WallKeyMove(c.Place, c.Key, c.Rows, c.Count), c.Expected)
            << "from " << c.Place << " key " << int(c.Key) << " in " << c.Rows << " rows of "
            << c.Count;
}

struct StartCase {
    int32_t Offset;
    int ViewWidth;
    uint16_t Count;
    std::optional<uint16_t> Expected;
};

// Cells 125 wide in 5 rows, 60 places (12 columns).
const StartCase kStarts[] = {
    {0, 850, 60, 1},     {-1, 850, 60, 1},          // the start moves the wall right by 1
    {10, 850, 60, 6},    {125, 850, 60, 6},         // the first whole column
    {130, 100, 60, 6},   {-475, 850, 10, 1},        // a view narrower than a cell; a short wall
    {5000, 850, 60, 56}, {0, 850, 0, std::nullopt}, // beyond the wall's end: its last column
};

TEST(WallKeys, StartAtTheFirstColumnInView) {
    for (const StartCase& c : kStarts)
        EXPECT_EQ(FirstPlaceInView(c.Offset, c.ViewWidth, 5, 125, c.Count), c.Expected)
            << "offset " << c.Offset << " view " << c.ViewWidth;
    EXPECT_EQ(FirstPlaceInView(0, 850, 5, 0, 60), std::nullopt);
}

} // namespace
