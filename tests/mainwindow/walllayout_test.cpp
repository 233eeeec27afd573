// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/walllayout.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <map>

namespace {

// Poster names by slot for the walk; a slot without an entry has an empty name.
struct TNames {
    std::map<uint16_t, QByteArray> BySlot;
    TPosterNameOf Of() const {
        return [this](uint16_t slot) {
            const auto found = BySlot.find(slot);
            return found == BySlot.end() ? QByteArrayView() : QByteArrayView(found->second);
        };
    }
};

TNames NumberedNames(int count) {
    TNames names;
    for (int k = 1; k <= count; ++k)
        names.BySlot[uint16_t(k)] = "p" + QByteArray::number(k);
    return names;
}

struct TLayoutCase {
    const char* Name;
    uint16_t Rows;
    int PanelWidth, PanelHeight;
    uint16_t NextFilm;
    uint16_t CellHeight, CellWidth;
    int32_t WallWidth, MaxScroll, PageSize;
    int Columns;
};

class WallLayoutTable : public ::testing::TestWithParam<TLayoutCase> {};

TEST_P(WallLayoutTable, GivesTheDrawingsGeometry) {
    const TLayoutCase& c = GetParam();
    const TWallLayout layout = ComputeWallLayout(c.Rows, c.PanelWidth, c.PanelHeight, c.NextFilm);
    EXPECT_EQ(layout.Rows, c.Rows);
    EXPECT_EQ(layout.CellHeight, c.CellHeight);
    EXPECT_EQ(layout.CellWidth, c.CellWidth);
    EXPECT_EQ(layout.WallWidth, c.WallWidth);
    EXPECT_EQ(layout.MaxScroll, c.MaxScroll);
    EXPECT_EQ(layout.PageSize, c.PageSize);
    EXPECT_EQ(layout.Columns, c.Columns);
}

// Every film of the case with a poster: the walk gives one poster a cell, in slot
// order, until the films or the whole columns run out.
TEST_P(WallLayoutTable, WalksTheSlotsDownEachColumn) {
    const TLayoutCase& c = GetParam();
    const TWallLayout layout = ComputeWallLayout(c.Rows, c.PanelWidth, c.PanelHeight, c.NextFilm);
    const TNames names = NumberedNames(c.NextFilm - 1);
    const std::vector<TWallPoster> posters = WallPosters(layout, 1024, names.Of());
    const int expected = std::min({c.NextFilm - 1, c.Columns * c.Rows, 1024});
    ASSERT_EQ(int(posters.size()), expected);
    for (int i = 0; i < expected; ++i) {
        const TWallPoster& poster = posters[size_t(i)];
        EXPECT_EQ(poster.Slot, i + 1);
        EXPECT_EQ(poster.Cell, PosterRect(i / c.Rows, i % c.Rows, c.CellWidth, c.CellHeight));
        EXPECT_EQ(poster.Path, QString("base/posters/p%1.jpg").arg(i + 1));
    }
}

// Panel width 1200 unless the case is about the width.
INSTANTIATE_TEST_SUITE_P(
    Cases, WallLayoutTable,
    ::testing::Values(
        // Design height, every row button; 0.75 x height rounds to the nearest.
        TLayoutCase{"h838_4rows", 4, 1200, 838, 1, 209, 157, 157, -1043, 1200, 50},
        TLayoutCase{"h838_5rows", 5, 1200, 838, 1, 167, 125, 125, -1075, 1200, 64},
        TLayoutCase{"h838_7rows", 7, 1200, 838, 1, 119, 89, 89, -1111, 1200, 89},
        TLayoutCase{"h838_10rows", 10, 1200, 838, 1, 83, 62, 62, -1138, 1200, 129},
        // Halves go to the even neighbour: 124.5 -> 124, 121.5 -> 122, 187.5 -> 188,
        // 106.5 -> 106.
        TLayoutCase{"h830_half_down", 5, 1200, 830, 1, 166, 124, 124, -1076, 1200, 64},
        TLayoutCase{"h810_half_up", 5, 1200, 810, 1, 162, 122, 122, -1078, 1200, 65},
        TLayoutCase{"h1000_4rows", 4, 1200, 1000, 1, 250, 188, 188, -1012, 1200, 42},
        TLayoutCase{"h1000_7rows", 7, 1200, 1000, 1, 142, 106, 106, -1094, 1200, 75},
        // Ten films: three columns of room, a wall narrower than the panel.
        TLayoutCase{"ten_films_850_wide", 5, 850, 838, 11, 167, 125, 375, -475, 850, 64},
        // 330 films: 64 whole columns on the picture, the wall counts 67.
        TLayoutCase{"films330_5rows", 5, 1200, 838, 331, 167, 125, 8375, 7175, 1200, 64},
        // A full catalogue in 10 rows: 129 columns of 10 cells.
        TLayoutCase{"films1024_10rows", 10, 1200, 838, 1025, 83, 62, 6386, 5186, 1200, 129},
        // No rows, or a panel lower than the rows: nothing to divide, nothing drawn.
        TLayoutCase{"no_rows", 0, 850, 838, 11, 0, 0, 0, -850, 850, 0},
        TLayoutCase{"panel_below_rows", 10, 850, 9, 11, 0, 0, 0, -850, 850, 0},
        TLayoutCase{"negative_height", 5, 850, -40, 11, 0, 0, 0, -850, 850, 0}),
    [](const ::testing::TestParamInfo<TLayoutCase>& testCase) {
        return std::string(testCase.param.Name);
    });

TEST(WallLayout, FullCatalogueHas1290CellsAtDesignHeight) {
    const TWallLayout layout = ComputeWallLayout(10, 1200, 838, 1025);
    EXPECT_EQ(layout.Columns * layout.Rows, 1290);
}

TEST(WallLayout, CellWidthRoundsHalvesToEven) {
    // h mod 4 = 2 gives a half; the even neighbour alternates between down and up.
    EXPECT_EQ(CellWidthFor(2), 2);  // 1.5
    EXPECT_EQ(CellWidthFor(6), 4);  // 4.5
    EXPECT_EQ(CellWidthFor(10), 8); // 7.5
    EXPECT_EQ(CellWidthFor(166), 124);
    EXPECT_EQ(CellWidthFor(162), 122);
    EXPECT_EQ(CellWidthFor(167), 125); // 125.25
    EXPECT_EQ(CellWidthFor(209), 157); // 156.75
    EXPECT_EQ(CellWidthFor(0), 0);
    EXPECT_EQ(CellWidthFor(65535), 49151); // 49151.25
}

TEST(WallLayout, WallWidthUsesUnsignedDivisionAndOneSpareColumn) {
    EXPECT_EQ(WallWidthFor(1, 5, 125), 125);             // empty catalogue: one column
    EXPECT_EQ(WallWidthFor(5, 5, 125), 250);             // films 1..4 plus a spare column
    EXPECT_EQ(WallWidthFor(6, 5, 125), 250);             // films 1..5 fill column 0
    EXPECT_EQ(WallWidthFor(65535, 1, 65535), INT32_MAX); // held, not wrapped
    EXPECT_EQ(WallWidthFor(11, 0, 125), 0);
}

TEST(WallLayout, PageSizeIsThePanelWidth) {
    for (int32_t wall : {1, 3, 7, 375, 8375, 123457})
        for (int panel : {1, 333, 850, 1919})
            EXPECT_EQ(PageSizeFor(panel, wall), panel) << panel << " / " << wall;
    EXPECT_EQ(PageSizeFor(850, 0), 850);
}

TEST(WallLayout, ColumnsAreWholeColumnsOfThePicture) {
    EXPECT_EQ(ColumnCountFor(8000, 125), 64);
    EXPECT_EQ(ColumnCountFor(8000, 8001), 0);
    EXPECT_EQ(ColumnCountFor(8000, 0), 0);
    EXPECT_EQ(ColumnCountFor(0, 125), 0);
}

TEST(WallLayout, PosterRectLeavesTheMarginLeftAndTop) {
    const TRect first = PosterRect(0, 0, 125, 167);
    EXPECT_EQ(first.Left, 4);
    EXPECT_EQ(first.Top, 4);
    EXPECT_EQ(first.Right, 125);
    EXPECT_EQ(first.Bottom, 167);

    const TRect inner = PosterRect(2, 3, 125, 167);
    EXPECT_EQ(inner.Left, 254);
    EXPECT_EQ(inner.Top, 505);
    EXPECT_EQ(inner.Right, 375);
    EXPECT_EQ(inner.Bottom, 668);
    // Each poster is (CellWidth - 4) x (CellHeight - 4), 4 pixels from its neighbour.
    EXPECT_EQ(inner.Right - inner.Left, 121);
    EXPECT_EQ(inner.Bottom - inner.Top, 163);
    EXPECT_EQ(PosterRect(3, 3, 125, 167).Left - inner.Right, 4);
}

TEST(WallLayout, WalkEndsAtTheFirstFilmWithoutPosterName) {
    const TWallLayout layout = ComputeWallLayout(5, 850, 838, 11);
    TNames names = NumberedNames(10);
    names.BySlot.erase(3);
    const std::vector<TWallPoster> posters = WallPosters(layout, 1024, names.Of());
    ASSERT_EQ(posters.size(), 2u);
    EXPECT_EQ(posters[1].Slot, 2);
    EXPECT_EQ(posters[1].Cell, PosterRect(0, 1, 125, 167));
}

TEST(WallLayout, NameThatNamesNoFileLeavesItsCellOutAndUsesItsSlot) {
    const TWallLayout layout = ComputeWallLayout(5, 850, 838, 4);
    TNames names = NumberedNames(3);
    names.BySlot[1] = "../secret";
    names.BySlot[2] = "..";
    const std::vector<TWallPoster> posters = WallPosters(layout, 1024, names.Of());
    ASSERT_EQ(posters.size(), 1u);
    EXPECT_EQ(posters[0].Slot, 3);
    EXPECT_EQ(posters[0].Cell, PosterRect(0, 2, 125, 167));
    EXPECT_EQ(posters[0].Path, "base/posters/p3.jpg");
}

TEST(WallLayout, WalkStopsAfterTheLastSlot) {
    // 1290 cells in 10 rows; every slot named, even beyond the tables.
    const TWallLayout layout = ComputeWallLayout(10, 1200, 838, 1025);
    const TPosterNameOf everyName = [](uint16_t) { return QByteArrayView("p"); };
    const std::vector<TWallPoster> posters = WallPosters(layout, 1024, everyName);
    ASSERT_EQ(posters.size(), 1024u);
    EXPECT_EQ(posters.back().Slot, 1024);
    EXPECT_EQ(posters.back().Cell, PosterRect(102, 3, 62, 83));
    // A layout without cells draws nothing at all.
    EXPECT_TRUE(WallPosters(ComputeWallLayout(10, 850, 9, 11), 1024, everyName).empty());
}

TEST(WallLayout, ClampHoldsValuesToThe32BitRange) {
    EXPECT_EQ(ClampToInt32(int64_t{INT32_MAX} + 1), INT32_MAX);
    EXPECT_EQ(ClampToInt32(int64_t{INT32_MIN} - 1), INT32_MIN);
    EXPECT_EQ(ClampToInt32(-5), -5);
}

TEST(WallLayout, SlotsFillColumnByColumn) {
    struct {
        uint16_t Slot, Rows;
        int Column, Row;
    } const cases[] = {{1, 5, 0, 0},  {5, 5, 0, 4},       {6, 5, 1, 0},        {10, 5, 1, 4},
                       {11, 5, 2, 0}, {1024, 10, 102, 3}, {65535, 1, 65534, 0}};
    for (const auto& c : cases) {
        const std::optional<TWallCell> cell = SlotCell(c.Slot, c.Rows);
        ASSERT_TRUE(cell.has_value()) << c.Slot;
        EXPECT_EQ(cell->Column, c.Column) << c.Slot;
        EXPECT_EQ(cell->Row, c.Row) << c.Slot;
    }
    EXPECT_FALSE(SlotCell(0, 5).has_value());
    EXPECT_FALSE(SlotCell(3, 0).has_value());
}

} // namespace
