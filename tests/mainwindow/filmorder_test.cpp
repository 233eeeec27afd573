// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/filmorder.h"

#include "mainwindow/dragpick.h"
#include "mainwindow/filmfilter.h"
#include "mainwindow/shownwall.h"
#include "store/catalogue.h"
#include "store/filmstore.h"

#include <gtest/gtest.h>

#include <memory>

#include <vector>

namespace {

struct TFilm {
    const char* Title;
    const char* Year;
    const char* Duration;
};

// Ties in year (1, 2, 6) and in title (2 and 5 differ only by "ё" and case),
// a title behind quotes (4), films without a year (5, 8) or a readable
// duration (6, 8), and one without a title (8).
const TFilm kFilms[] = {
    /* 1 */ {"Ирония судьбы", "1975", "3:04:00"},
    /* 2 */ {"ёжик в тумане", "1975", "0:10"},
    /* 3 */ {"Брат", "1997", "96"},
    /* 4 */ {"«Мимино»", "1977", "97 мин"},
    /* 5 */ {"Ежик в тумане", "", "1:35:00"},
    /* 6 */ {"Афоня", "1975", "полтора"},
    /* 7 */ {"Солярис", "1972", "2:49:00"},
    /* 8 */ {"", "19x5", "1:75"},
};

class FilmOrderTest : public ::testing::Test {
protected:
    TCatalogue catalogue;

    FilmOrderTest() {
        uint16_t slot = 1;
        for (const TFilm& f : kFilms) {
            TFilmRecord& r = catalogue.Films[slot++];
            AssignString(r.Title, QString::fromUtf8(f.Title));
            AssignString(r.Year, QString::fromUtf8(f.Year));
            AssignString(r.Duration, QString::fromUtf8(f.Duration));
        }
        catalogue.NextFilm = slot;
    }

    std::vector<uint16_t> Ordered(std::vector<uint16_t> films, TFilmOrder by, bool descending) {
        OrderFilms(catalogue, films, {by, descending});
        return films;
    }
};

TEST_F(FilmOrderTest, EachOrderAscendingAndReversedWithTiesByNumberAndBlanksLast) {
    const std::vector<uint16_t> all = {1, 2, 3, 4, 5, 6, 7, 8};
    const struct {
        TFilmOrder By;
        bool Descending;
        std::vector<uint16_t> Expected;
    } cases[] = {
        {TFilmOrder::Catalogue, false, {1, 2, 3, 4, 5, 6, 7, 8}},
        {TFilmOrder::Catalogue, true, {8, 7, 6, 5, 4, 3, 2, 1}},
        {TFilmOrder::Year, false, {7, 1, 2, 6, 4, 3, 5, 8}},
        {TFilmOrder::Year, true, {3, 4, 1, 2, 6, 7, 5, 8}},
        // "ё" folds to "е", so 2 and 5 tie and keep their numbers' order.
        {TFilmOrder::Title, false, {6, 3, 2, 5, 1, 4, 7, 8}},
        {TFilmOrder::Title, true, {7, 4, 1, 2, 5, 3, 6, 8}},
        {TFilmOrder::Duration, false, {2, 5, 3, 4, 7, 1, 6, 8}},
        {TFilmOrder::Duration, true, {1, 7, 4, 3, 5, 2, 6, 8}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Ordered(all, c.By, c.Descending), c.Expected)
            << int(c.By) << (c.Descending ? " reversed" : "");
        // The films come in any order: the result is the same.
        EXPECT_EQ(Ordered({8, 3, 5, 1, 7, 2, 6, 4}, c.By, c.Descending), c.Expected) << int(c.By);
    }
}

// "Ё" stands among the "Е" words, between "Д" and "Ж", not before "А" where
// its byte would put it; capitals fold as small letters do.
TEST_F(FilmOrderTest, TitlesCompareAsARussianReaderExpects) {
    const char* titles[] = {"Жара", "Ёлка", "дом", "Ель", "Арка", "Ещё", "еда", "Zoo"};
    catalogue.ResetTables();
    for (int k = 0; k < 8; ++k)
        AssignString(catalogue.Films[k + 1].Title, QString::fromUtf8(titles[k]));
    catalogue.NextFilm = 9;
    // Latin letters come before the Cyrillic ones.
    EXPECT_EQ(Ordered({1, 2, 3, 4, 5, 6, 7, 8}, TFilmOrder::Title, false),
              (std::vector<uint16_t>{8, 5, 3, 7, 2, 4, 6, 1}));
}

TEST(FilmDuration, ReadsHoursAndMinutesOrMinutesAlone) {
    const struct {
        const char* Text;
        std::optional<int> Seconds;
    } cases[] = {
        {"1:35:00", 5700}, {"01:35:20", 5720}, {"1:35", 5700},  {"95", 5700},    {"95 мин", 5700},
        {"95мин.", 5700},  {" 95 ", 5700},     {"0:10", 600},   {"", {}},        {"1:5", {}},
        {"1:75", {}},      {"1:35:0", {}},     {"2:09 PM", {}}, {"95 м", {}},    {"1:35:00:00", {}},
        {"-95", {}},       {"1.35", {}},       {":35", {}},     {"1:35:60", {}}, {"abc", {}},
    };
    for (const auto& c : cases) {
        TFilmRecord film{};
        AssignString(film.Duration, QString::fromUtf8(c.Text));
        EXPECT_EQ(FilmDurationSeconds(film), c.Seconds) << c.Text;
    }
}

// 60 films, years 1950 + k mod 7, every third a cartoon: the films by year
// from the latest, with the cartoons filtered out, laid out and picked in 4,
// 5, 7 and 10 rows as the wall shows them.
TEST(OrderedFilteredWall, EveryFilmHasTheCellOfItsPlaceAndAClickThereGivesIt) {
    const auto owned = std::make_unique<TCatalogue>();
    TCatalogue& catalogue = *owned;
    for (int k = 1; k <= 60; ++k) {
        AssignString(catalogue.Films[k].Title, QString("Фильм %1").arg(k));
        AssignString(catalogue.Films[k].Year, QString::number(1950 + k % 7));
        AssignString(catalogue.Films[k].PosterName, QString("p%1").arg(k));
        catalogue.Films[k].IsFilm = k % 3 != 0;
        catalogue.Films[k].IsCartoon = k % 3 == 0;
    }
    catalogue.NextFilm = 61;
    std::vector<uint16_t> expected;
    for (int remainder = 6; remainder >= 0; --remainder)
        for (int k = 1; k <= 60; ++k)
            if (k % 7 == remainder && k % 3 != 0)
                expected.push_back(uint16_t(k));
    TFilmFilter filter;
    filter.Kind = TFilmKind::Films;
    filter.Order = {TFilmOrder::Year, true};
    ASSERT_TRUE(FilterIsSet(filter));
    const std::vector<uint16_t> shown = FilteredFilms(catalogue, filter);
    ASSERT_EQ(shown, expected);

    const TPosterNameOf names = [&catalogue](uint16_t film) {
        return TextOf(catalogue.Films[film].PosterName);
    };
    const struct {
        uint16_t Rows, CellWidth, CellHeight;
    } rowCounts[] = {{4, 157, 209}, {5, 125, 167}, {7, 89, 119}, {10, 62, 83}};
    for (const auto& c : rowCounts) {
        const TWallLayout layout = ShownWallLayout(c.Rows, 850, 838, shown.size());
        EXPECT_EQ(layout.WallWidth, (41 / c.Rows + 1) * c.CellWidth) << c.Rows;
        const std::vector<TWallPoster> posters = ShownWallPosters(layout, shown, names);
        ASSERT_EQ(posters.size(), shown.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const int column = int(i) / c.Rows, row = int(i) % c.Rows;
            EXPECT_EQ(posters[i].Slot, shown[i]);
            EXPECT_EQ(posters[i].Cell, PosterRect(column, row, c.CellWidth, c.CellHeight));
            const std::optional<uint16_t> place =
                FilmAtPoint(column * c.CellWidth + c.CellWidth / 2,
                            row * c.CellHeight + c.CellHeight / 2, c.CellWidth, c.CellHeight, 838);
            ASSERT_EQ(place, uint16_t(i + 1));
            EXPECT_EQ(ShownFilmAt(shown, *place), shown[i]) << c.Rows;
            // The way back, from a film to its place, as the list and the find box go.
            EXPECT_EQ(PlaceOfShownFilm(shown, shown[i]), *place) << shown[i];
        }
    }
    EXPECT_EQ(PlaceOfShownFilm(shown, 3), std::nullopt); // a cartoon
}

} // namespace
