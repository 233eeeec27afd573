// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/shownwall.h"

#include "mainwindow/dragpick.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <map>
#include <vector>

namespace {

// Every third film of a catalogue of `films`, from film 2 on.
std::vector<uint16_t> EveryThird(int films) {
    std::vector<uint16_t> shown;
    for (int k = 2; k <= films; k += 3)
        shown.push_back(uint16_t(k));
    return shown;
}

// Poster names by film; a film without an entry has an empty name.
TPosterNameOf NamesOf(const std::map<uint16_t, QByteArray>& names) {
    return [&names](uint16_t film) {
        const auto found = names.find(film);
        return found == names.end() ? QByteArrayView() : QByteArrayView(found->second);
    };
}

std::map<uint16_t, QByteArray> Numbered(int films) {
    std::map<uint16_t, QByteArray> names;
    for (int k = 1; k <= films; ++k)
        names[uint16_t(k)] = "p" + QByteArray::number(k);
    return names;
}

struct TRowsCase {
    uint16_t Rows;
    uint16_t CellWidth, CellHeight;
};

// The design panel, 850 x 838, for each row button.
const TRowsCase kRowCounts[] = {{4, 157, 209}, {5, 125, 167}, {7, 89, 119}, {10, 62, 83}};

// 60 shown films of 180: the layout is that of a catalogue of 60 films, each
// shown film takes the cell of its place, and a click anywhere on its poster
// or its margin picks it.
TEST(ShownWall, EveryShownFilmHasTheCellOfItsPlaceAndAClickThereGivesIt) {
    const std::vector<uint16_t> shown = EveryThird(180);
    ASSERT_EQ(shown.size(), 60u);
    const auto names = Numbered(180);
    for (const TRowsCase& c : kRowCounts) {
        const TWallLayout layout = ShownWallLayout(c.Rows, 850, 838, shown.size());
        EXPECT_EQ(layout.CellWidth, c.CellWidth);
        EXPECT_EQ(layout.WallWidth, (61 / c.Rows + 1) * c.CellWidth) << c.Rows;
        EXPECT_EQ(layout.MaxScroll, layout.WallWidth - 850);
        const std::vector<TWallPoster> posters = ShownWallPosters(layout, shown, NamesOf(names));
        ASSERT_EQ(posters.size(), shown.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const int column = int(i) / c.Rows, row = int(i) % c.Rows;
            const TWallPoster& poster = posters[i];
            EXPECT_EQ(poster.Slot, shown[i]);
            EXPECT_EQ(poster.Cell, PosterRect(column, row, c.CellWidth, c.CellHeight));
            EXPECT_EQ(poster.Path, QString("base/posters/p%1.jpg").arg(shown[i]));
            // The cell's first pixel (the margin) and its last one.
            for (const auto& [x, y] : {std::pair{column * c.CellWidth, row * c.CellHeight},
                                       std::pair{poster.Cell.Right - 1, poster.Cell.Bottom - 1}}) {
                const std::optional<uint16_t> place =
                    FilmAtPoint(x, y, c.CellWidth, c.CellHeight, 838);
                ASSERT_TRUE(place);
                EXPECT_EQ(ShownFilmAt(shown, *place), shown[i]) << c.Rows << " " << x << "," << y;
                EXPECT_EQ(PlaceOfShownFilm(shown, shown[i]), *place);
            }
        }
        // The cell after the last shown film, and one further down the wall.
        for (const int place : {61, 61 + c.Rows}) {
            const int column = (place - 1) / c.Rows, row = (place - 1) % c.Rows;
            const auto at = FilmAtPoint(column * c.CellWidth + 10, row * c.CellHeight + 10,
                                        c.CellWidth, c.CellHeight, 838);
            ASSERT_EQ(at, place);
            EXPECT_EQ(ShownFilmAt(shown, *at), std::nullopt) << c.Rows;
        }
    }
}

TEST(ShownWall, AFilmWithoutAPosterKeepsItsPlaceAndTheWalkGoesOn) {
    const std::vector<uint16_t> shown = {3, 5, 8, 9};
    auto names = Numbered(9);
    names.erase(5);         // no poster name
    names[8] = "../secret"; // a name that names no file
    const TWallLayout layout = ShownWallLayout(5, 850, 838, shown.size());
    const std::vector<TWallPoster> posters = ShownWallPosters(layout, shown, NamesOf(names));
    ASSERT_EQ(posters.size(), 2u);
    EXPECT_EQ(posters[0].Slot, 3);
    EXPECT_EQ(posters[0].Cell, PosterRect(0, 0, 125, 167));
    EXPECT_EQ(posters[1].Slot, 9);
    EXPECT_EQ(posters[1].Cell, PosterRect(0, 3, 125, 167));
    // Both still answer a click in their cells.
    EXPECT_EQ(ShownFilmAt(shown, 2), 5);
    EXPECT_EQ(ShownFilmAt(shown, 3), 8);
}

// A filter that keeps every film walks exactly as the whole wall does.
TEST(ShownWall, EveryFilmShownIsTheWholeWall) {
    for (const TRowsCase& c : kRowCounts) {
        std::vector<uint16_t> all;
        for (int k = 1; k <= 1024; ++k)
            all.push_back(uint16_t(k));
        const auto names = Numbered(1024);
        const TWallLayout whole = ComputeWallLayout(c.Rows, 850, 838, 1025);
        const TWallLayout shown = ShownWallLayout(c.Rows, 850, 838, all.size());
        EXPECT_EQ(shown.WallWidth, whole.WallWidth);
        EXPECT_EQ(shown.MaxScroll, whole.MaxScroll);
        EXPECT_EQ(shown.PageSize, whole.PageSize);
        EXPECT_EQ(shown.Columns, whole.Columns);
        const auto a = WallPosters(whole, 1024, NamesOf(names));
        const auto b = ShownWallPosters(shown, all, NamesOf(names));
        ASSERT_EQ(a.size(), b.size()) << c.Rows;
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].Slot, b[i].Slot);
            EXPECT_EQ(a[i].Cell, b[i].Cell);
            EXPECT_EQ(a[i].Path, b[i].Path);
        }
    }
}

// Only whole columns of the picture get posters, as on the whole wall: 200
// cells in 4 rows, while the scroll range counts every shown film.
TEST(ShownWall, PlacesPastThePicturesLastColumnGetNoPoster) {
    const std::vector<uint16_t> shown = EveryThird(900);
    ASSERT_EQ(shown.size(), 300u);
    const TWallLayout layout = ShownWallLayout(4, 850, 838, shown.size());
    EXPECT_EQ(layout.WallWidth, (301 / 4 + 1) * 157);
    const auto posters = ShownWallPosters(layout, shown, NamesOf(Numbered(900)));
    ASSERT_EQ(posters.size(), 200u);
    EXPECT_EQ(posters.back().Slot, shown[199]);
    EXPECT_EQ(posters.back().Cell, PosterRect(49, 3, 157, 209));
}

TEST(ShownWall, NoShownFilmIsAnEmptyWallOfOneColumn) {
    const TWallLayout layout = ShownWallLayout(5, 850, 838, 0);
    EXPECT_EQ(layout.WallWidth, 125);
    EXPECT_EQ(layout.MaxScroll, 125 - 850);
    const std::map<uint16_t, QByteArray> none;
    EXPECT_TRUE(ShownWallPosters(layout, {}, NamesOf(none)).empty());
    EXPECT_EQ(ShownFilmAt({}, 1), std::nullopt);
    EXPECT_EQ(ShownFilmAt(std::vector<uint16_t>{4}, 0), std::nullopt);
    EXPECT_EQ(PlaceOfShownFilm(std::vector<uint16_t>{4, 7}, 5), std::nullopt);
}

} // namespace
