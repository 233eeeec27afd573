// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/dragpick.h"

#include <gtest/gtest.h>

namespace {

// The wall of the design layout in 5 rows.
constexpr uint16_t CellWidth = 125;
constexpr uint16_t CellHeight = 167;
// 838 / 167 gives 5 whole rows (835 pixels), with 3 pixels left over at the bottom. A film's
// number is therefore column * 5 + row + 1 in the tests that use these sizes.
constexpr int PanelHeight = 838;
// Large enough that the upper limit does not interfere, except where a test drives the offset up
// to it on purpose.
constexpr int32_t WideMaxScroll = 10000;

// The picture moves under the pointer: X = pointer x in the panel + offset.
int32_t ImageX(const TDragState& state, int32_t pointerX) {
    return pointerX + state.ScrollOffset;
}

TEST(DragPick, WorkedDragFollowsThePointerInStepsOfFour) {
    TDragState state;
    // The second argument is the picture's left edge in the panel, so -100 means an offset of 100.
    // The pointer stands at 400 in the panel, which is 500 in the picture.
    PressWall(state, -100, 400 + 100, 50);
    EXPECT_EQ(state.ScrollOffset, 100);
    EXPECT_TRUE(state.Dragging);
    EXPECT_EQ(state.PressX, 500);

    // Delta is PressX minus X, and the wall moves by it only when it is a multiple of four.
    // Pointer 396 at offset 100 gives X 496 and delta 4, so the offset becomes 104. Pointer 395
    // then gives X 499 and delta 1, and nothing moves. Pointer 372 at offset 108 gives X 480 and
    // delta 20, so the offset becomes 128.
    struct {
        int32_t Pointer, X, Delta, Offset;
        bool Moved;
    } const steps[] = {{396, 496, 4, 104, true},
                       {395, 499, 1, 104, false},
                       {392, 496, 4, 108, true},
                       {387, 495, 5, 108, false},
                       {372, 480, 20, 128, true}};
    int32_t bar = 100;
    for (const auto& step : steps) {
        const int32_t x = ImageX(state, step.Pointer);
        EXPECT_EQ(x, step.X) << step.Pointer;
        const TWallMove move = DragWall(state, x, WideMaxScroll);
        EXPECT_EQ(state.DragDelta, step.Delta) << step.Pointer;
        EXPECT_EQ(state.ScrollOffset, step.Offset) << step.Pointer;
        EXPECT_EQ(move.Moved, step.Moved) << step.Pointer;
        // BarPosition is read only after a real move; the last one has to agree with the final
        // offset of 128.
        if (move.Moved)
            bar = move.BarPosition;
    }
    EXPECT_EQ(bar, 128);

    const int32_t releaseX = ImageX(state, 370);
    EXPECT_EQ(releaseX, 498);
    EXPECT_FALSE(ReleaseWall(state, releaseX, 50, CellWidth, CellHeight, PanelHeight));
    // The release applies what is left over without the rule of four: 500 - 498 = 2 takes the
    // offset from 128 to 130. That is the full 30 pixels the pointer travelled from 400 to 370.
    FinishRelease(state, releaseX, WideMaxScroll);
    EXPECT_FALSE(state.Dragging);
    EXPECT_EQ(state.DragDelta, 2);
    EXPECT_EQ(state.ScrollOffset, 130);
}

// For (130, 340) the column is 130 / 125 = 1 and the row 340 / 167 = 2, so the film is 1 * 5 + 2 +
// 1 = 8. For (7999, 834) they are 63 and 4, which gives 320. Divisions round down, so the last
// pixel of a cell still belongs to it.
TEST(DragPick, ClickPicksTheFilmOfItsCell) {
    struct {
        int32_t X, Y;
        uint16_t Film;
    } const clicks[] = {
        {130, 340, 8},                   // column 1, row 2
        {126, 168, 7},                   // in the margin left of and above film 7's poster
        {0, 0, 1},        {124, 166, 1}, // last pixel of the first cell
        {7999, 834, 320},                // the last cell of the last whole column
    };
    for (const auto& click : clicks) {
        TDragState state;
        PressWall(state, 0, click.X, click.Y);
        const std::optional<uint16_t> film =
            ReleaseWall(state, click.X, click.Y, CellWidth, CellHeight, PanelHeight);
        ASSERT_TRUE(film.has_value()) << click.X << "," << click.Y;
        EXPECT_EQ(*film, click.Film) << click.X << "," << click.Y;
        EXPECT_FALSE(state.Dragging);
    }
}

// A click needs exactly the same point in both axes; one pixel of difference in either is enough
// to pick no film.
TEST(DragPick, ReleaseAwayFromThePressIsNoClick) {
    TDragState state;
    PressWall(state, 0, 130, 340);
    EXPECT_FALSE(ReleaseWall(state, 130, 341, CellWidth, CellHeight, PanelHeight));
    PressWall(state, 0, 130, 340);
    EXPECT_FALSE(ReleaseWall(state, 129, 340, CellWidth, CellHeight, PanelHeight));
}

TEST(DragPick, FilmNumberWrapsAsAnUnsigned16BitValue) {
    // Cells of 1 pixel, 125 to a column: 525 x 125 + 1 wraps to 90.
    EXPECT_EQ(FilmAtPoint(525, 0, 1, 1, 125), uint16_t{90});
    // 524 * 125 + 35 + 1 is 65536, which wraps to 0.
    EXPECT_EQ(FilmAtPoint(524, 35, 1, 1, 125), uint16_t{0});
}

// Press and release points are both (0, 0), which would otherwise count as a click. Each cell size
// is also zero on its own, because either one would be a division by zero.
TEST(DragPick, ClickBeforeAnyDrawingPicksNoFilm) {
    TDragState state;
    EXPECT_FALSE(ReleaseWall(state, 0, 0, 0, 0, PanelHeight));
    EXPECT_FALSE(ReleaseWall(state, 0, 0, 125, 0, PanelHeight));
    EXPECT_FALSE(ReleaseWall(state, 0, 0, 0, 167, PanelHeight));
    EXPECT_FALSE(state.Dragging);
}

TEST(DragPick, FirstClickMovesTheWallFromLeftOneToZero) {
    TDragState state;
    PressWall(state, 1, 130, 340); // the picture's design position
    EXPECT_EQ(state.ScrollOffset, -1);
    EXPECT_EQ(ReleaseWall(state, 130, 340, CellWidth, CellHeight, PanelHeight), uint16_t{8});
    // The delta is 0, so the only change comes from the lower limit, which lifts the offset from
    // -1 to 0.
    FinishRelease(state, 130, WideMaxScroll);
    EXPECT_EQ(state.ScrollOffset, 0);
}

TEST(DragPick, ThreePixelDragMovesOnlyAtTheRelease) {
    TDragState state;
    PressWall(state, -200, 600, 10);
    // The press was at pointer 400 (600 - 200), so the deltas are 1, 2 and 3 and none reaches a
    // step of four. The release then adds the 3 in one go.
    for (int32_t pointer : {399, 398, 397}) {
        const TWallMove move = DragWall(state, ImageX(state, pointer), WideMaxScroll);
        EXPECT_FALSE(move.Moved);
        EXPECT_EQ(state.ScrollOffset, 200);
    }
    EXPECT_FALSE(ReleaseWall(state, ImageX(state, 397), 10, CellWidth, CellHeight, PanelHeight));
    FinishRelease(state, ImageX(state, 397), WideMaxScroll);
    EXPECT_EQ(state.ScrollOffset, 203);
}

TEST(DragPick, PressOnTheFirstColumnScrollsOnlyAtTheRelease) {
    TDragState state;
    PressWall(state, 0, 0, 10);
    // The distances would be 4, 8 and 40, all multiples of four, yet nothing moves and DragDelta
    // stays 0: DragWall takes a PressX of 0 as no press to drag from.
    for (int32_t x : {-4, -8, -40}) {
        EXPECT_FALSE(DragWall(state, x, WideMaxScroll).Moved);
        EXPECT_EQ(state.ScrollOffset, 0);
        EXPECT_EQ(state.DragDelta, 0);
    }
    // A drag to the left of a wall already scrolled: the whole way at once.
    state = TDragState{};
    PressWall(state, -300, 0, 10);
    EXPECT_FALSE(DragWall(state, 40, WideMaxScroll).Moved);
    ReleaseWall(state, 40, 10, CellWidth, CellHeight, PanelHeight);
    // The release has no such exception for PressX 0: the delta is 0 - 40 = -40, and 300 becomes
    // 260.
    FinishRelease(state, 40, WideMaxScroll);
    EXPECT_EQ(state.DragDelta, -40);
    EXPECT_EQ(state.ScrollOffset, 260);
}

TEST(DragPick, VerticalMoveLimitsTheOffsetAndSetsTheBar) {
    TDragState state;
    PressWall(state, 1, 500, 100); // offset -1 before any scrolling
    // X has not changed, so the delta is 0. Zero counts as a multiple of four, so this is a move,
    // and the limit brings the offset from -1 to 0.
    const TWallMove move = DragWall(state, 500, WideMaxScroll);
    EXPECT_TRUE(move.Moved);
    EXPECT_EQ(state.DragDelta, 0);
    EXPECT_EQ(state.ScrollOffset, 0);
    EXPECT_EQ(move.BarPosition, 0);
}

TEST(DragPick, DragStopsAtBothEndsOfTheWall) {
    TDragState state;
    PressWall(state, -100, 500, 10);
    // The delta is 4000, and 100 + 4000 is held at the limit of 2000. The drag back has a delta of
    // -4000 and is held at 0.
    DragWall(state, 500 - 4000, 2000); // far to the left
    EXPECT_EQ(state.ScrollOffset, 2000);
    const TWallMove back = DragWall(state, 500 + 4000, 2000); // far to the right
    EXPECT_TRUE(back.Moved);
    EXPECT_EQ(state.ScrollOffset, 0);
    EXPECT_EQ(back.BarPosition, 0);

    PressWall(state, 0, 800, 10);
    ReleaseWall(state, 8, 10, CellWidth, CellHeight, PanelHeight);
    // The release obeys the same limits: the delta of 792 would give an offset of 792, but the
    // wall stops at 500.
    FinishRelease(state, 8, 500);
    EXPECT_EQ(state.ScrollOffset, 500);
}

TEST(DragPick, WallNarrowerThanThePanelSitsAtItsNegativeLimit) {
    constexpr int32_t narrow = -475;
    TDragState state;
    PressWall(state, 0, 200, 10);
    // The delta of 4 gives an offset of 4, within the lower limit of 0, but the upper limit is
    // -475 and wins. The bar cannot follow below 0, so its position is reported as 0.
    const TWallMove move = DragWall(state, 196, narrow);
    EXPECT_TRUE(move.Moved);
    EXPECT_EQ(state.ScrollOffset, narrow);
    EXPECT_EQ(move.BarPosition, 0);

    PressWall(state, 475, 130, 340);
    // Picking uses picture coordinates, so the shifted wall does not change which film lies at
    // (130, 340).
    EXPECT_EQ(ReleaseWall(state, 130, 340, CellWidth, CellHeight, PanelHeight), uint16_t{8});
    FinishRelease(state, 130, narrow);
    EXPECT_EQ(state.ScrollOffset, narrow);
}

TEST(DragPick, MoveWithoutAPressDoesNothing) {
    TDragState state;
    // The delta of 4 would move the wall, so only the Dragging flag, which is still false, can
    // stop it.
    state.PressX = 500;
    state.ScrollOffset = 40;
    EXPECT_FALSE(DragWall(state, 496, WideMaxScroll).Moved);
    EXPECT_EQ(state.ScrollOffset, 40);
    EXPECT_EQ(state.DragDelta, 0);
}

TEST(DragPick, ReleaseBeforeAnyPressUsesPressPointZero) {
    TDragState state;
    EXPECT_EQ(ReleaseWall(state, 0, 0, CellWidth, CellHeight, PanelHeight), uint16_t{1});
    FinishRelease(state, 0, WideMaxScroll);
    EXPECT_EQ(state.ScrollOffset, 0);

    // After the bar put the wall at 300, a release elsewhere moves it back by X.
    state = TDragState{};
    EXPECT_TRUE(ScrollBarMoved(state, 300));
    EXPECT_FALSE(ReleaseWall(state, 50, 20, CellWidth, CellHeight, PanelHeight));
    // With the press point at 0, the delta is -50 and 300 becomes 250. The second call has a delta
    // of -400 and is held at 0.
    FinishRelease(state, 50, WideMaxScroll);
    EXPECT_EQ(state.ScrollOffset, 250);
    FinishRelease(state, 400, WideMaxScroll);
    EXPECT_EQ(state.ScrollOffset, 0);
}

TEST(DragPick, ScrollBarMovesTheWallOnlyWhenNotDragging) {
    TDragState state;
    EXPECT_TRUE(ScrollBarMoved(state, 300));
    EXPECT_EQ(state.ScrollOffset, 300);
    PressWall(state, -state.ScrollOffset, 10, 10);
    EXPECT_EQ(state.ScrollOffset, 300);
    // While a drag is on, the bar's position is refused, so the pointer alone decides the offset.
    EXPECT_FALSE(ScrollBarMoved(state, 12));
    EXPECT_EQ(state.ScrollOffset, 300);
    // The bar's own range goes beyond MaxScroll; the position is taken unchanged,
    // and the next move brings the offset back into range.
    ReleaseWall(state, 10, 10, CellWidth, CellHeight, PanelHeight);
    FinishRelease(state, 10, 2000);
    EXPECT_TRUE(ScrollBarMoved(state, 2300));
    EXPECT_EQ(state.ScrollOffset, 2300);
    PressWall(state, -2300, 100, 10);
    // The pointer has not moved, but a delta of 0 is still a move and so applies the limit.
    DragWall(state, 100, 2000);
    EXPECT_EQ(state.ScrollOffset, 2000);
}

TEST(DragPick, NegativeDeltasThatAreMultiplesOfFourMove) {
    TDragState state;
    PressWall(state, -100, 500, 10);
    const TWallMove move = DragWall(state, 508, WideMaxScroll);
    EXPECT_TRUE(move.Moved);
    EXPECT_EQ(state.DragDelta, -8);
    EXPECT_EQ(state.ScrollOffset, 92);
    EXPECT_EQ(move.BarPosition, 92);
    // The remainder of -7 by 4 is not zero either, so the rule holds in both directions.
    EXPECT_FALSE(DragWall(state, 507, WideMaxScroll).Moved); // -7
}

TEST(DragPick, ExtremeCoordinatesSaturateInsteadOfOverflowing) {
    TDragState state;
    // INT32_MIN has no positive counterpart in 32 bits, so its negation has to stop at INT32_MAX.
    PressWall(state, INT32_MIN, INT32_MAX - 3, 0);
    EXPECT_EQ(state.ScrollOffset, INT32_MAX);
    const TWallMove move = DragWall(state, INT32_MIN + 1, WideMaxScroll);
    EXPECT_EQ(state.DragDelta, INT32_MAX);
    // The saturated delta, INT32_MAX, is odd and so no multiple of four, which is why even this
    // huge distance does not move the wall. The release applies it and ends at the limit.
    EXPECT_FALSE(move.Moved);
    FinishRelease(state, INT32_MIN, WideMaxScroll);
    EXPECT_EQ(state.ScrollOffset, WideMaxScroll);
}

} // namespace
