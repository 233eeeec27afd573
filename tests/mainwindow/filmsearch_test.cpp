// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/filmsearch.h"
#include "mainwindow/wallreveal.h"

#include "store/catalogue.h"
#include "store/filmstore.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <initializer_list>
#include <optional>
#include <vector>

namespace {

class FilmSearch : public ::testing::Test {
protected:
    TCatalogue catalogue;

    void Put(uint16_t slot, const QString& title, const QString& director = {},
             const QStringList& cast = {}) {
        TFilmRecord& f = catalogue.Films[slot];
        AssignString(f.Title, title);
        AssignString(f.Director, director);
        TShortString<80>* lines[] = {&f.Cast1, &f.Cast2, &f.Cast3, &f.Cast4};
        for (int i = 0; i < 4; ++i)
            AssignString(*lines[i], cast.value(i));
        if (slot >= catalogue.NextFilm)
            catalogue.NextFilm = slot + 1;
    }

    // Films 1, 2, ... with these titles.
    void PutTitles(std::initializer_list<const char*> titles) {
        uint16_t slot = 1;
        for (const char* title : titles)
            Put(slot++, QString::fromUtf8(title));
    }
};

// From the current film, one step of the find box's walk and the film it
// comes to.
struct TStep {
    uint16_t current;
    TFindStep step;
    std::optional<uint16_t> found;
};

// Each step's walk for "ночь": over the whole catalogue, or among the shown
// films in their order.
void ExpectSteps(const TCatalogue& catalogue, std::initializer_list<TStep> steps,
                 const std::optional<std::vector<uint16_t>>& shown = std::nullopt) {
    const QString night = QStringLiteral("ночь");
    for (const TStep& c : steps)
        EXPECT_EQ(shown ? FindFilmAmong(catalogue, night, c.current, c.step, *shown)
                        : FindFilm(catalogue, night, c.current, c.step),
                  c.found)
            << "from " << c.current << " step " << int(c.step);
}

// What is typed against a film's text: equal letters whatever their case, and
// "ё" the same as "е" on either side.
TEST_F(FilmSearch, ComparesWithoutCaseAndWithYoAsYe) {
    struct Case {
        const char* typed;
        const char* title;
        bool found;
    } cases[] = {
        {"ИРОНИЯ", "Ирония судьбы", true},
        {"ирония", "ИРОНИЯ СУДЬБЫ", true},
        {"судьбы", "Ирония судЬбы", true},
        {"ёлки", "Елки-палки", true},
        {"ЕЛКИ", "Ёлки-палки", true},
        {"Ё", "лёд", true},
        {"е", "ЛЁД", true},
        {"kin-dza", "KIN-DZA-DZA!", true},
        {"ЇЖАК", "їжак", true}, // the code page's other letters fold too
        {"ґ", "Ґанок", true},
        {"и", "й", false}, // "й" is a letter of its own
        {"е", "э", false},
        {"ь", "ъ", false},
        {"a", "а", false}, // Latin a and Cyrillic а look alike only
        {"судьбы!", "Ирония судьбы", false},
    };
    for (const Case& c : cases) {
        catalogue.ResetTables();
        Put(1, QString::fromUtf8(c.title));
        EXPECT_EQ(
            FindFilm(catalogue, QString::fromUtf8(c.typed), 1, TFindStep::FromCurrent).has_value(),
            c.found)
            << c.typed << " in " << c.title;
    }
}

TEST_F(FilmSearch, LooksAtTitleDirectorAndTheFourCastLinesOnly) {
    Put(1, "Заголовок", "Режиссёр Рязанов", {"Мягков", "Брыльска", "Яковлев", "Талызина"});
    TFilmRecord& f = catalogue.Films[1];
    AssignString(f.Category, QStringLiteral("Комедия"));
    AssignString(f.Premiere, QStringLiteral("1976"));
    AssignString(f.MagnetHash, QStringLiteral("ABCDEF"));
    AssignString(f.PosterName, QStringLiteral("poster"));
    for (const char* typed : {"заголовок", "рязанов", "мягков", "брыльска", "яковлев", "талызина"})
        EXPECT_EQ(FindFilm(catalogue, QString::fromUtf8(typed), 1, TFindStep::FromCurrent), 1)
            << typed;
    for (const char* typed : {"комедия", "1976", "abcdef", "poster"})
        EXPECT_EQ(FindFilm(catalogue, QString::fromUtf8(typed), 1, TFindStep::FromCurrent),
                  std::nullopt)
            << typed;
}

// A shorter text stored over a longer one leaves the old bytes behind its
// length; they are no part of the field.
TEST_F(FilmSearch, SeesOnlyTheFieldsTextNotTheBytesBehindIt) {
    Put(1, "Семнадцать мгновений весны");
    AssignString(catalogue.Films[1].Title, QStringLiteral("Семь"));
    EXPECT_EQ(FindFilm(catalogue, QStringLiteral("мгновений"), 1, TFindStep::FromCurrent),
              std::nullopt);
    EXPECT_EQ(FindFilm(catalogue, QStringLiteral("семь"), 1, TFindStep::FromCurrent), 1);
    // A text that ends exactly at the field's end is found; one that goes on
    // into the old bytes ("Семь" over "Семн|адцать") is not.
    EXPECT_EQ(FindFilm(catalogue, QStringLiteral("емь"), 1, TFindStep::FromCurrent), 1);
    EXPECT_EQ(FindFilm(catalogue, QStringLiteral("емьа"), 1, TFindStep::FromCurrent), std::nullopt);
}

// The scan takes the text in blocks, with a last block that overlaps the one
// before: a match is found at every place of fields of every length around
// the block size, and a near miss at none.
TEST_F(FilmSearch, FindsAMatchAtEveryPlaceOfAFieldOfAnyLength) {
    const QString typed = QStringLiteral("пъеж"); // "ъ" is the rarest letter of it
    for (int length : {4, 5, 15, 16, 17, 18, 19, 20, 31, 32, 33, 34, 35, 47, 48, 49, 64, 80, 140}) {
        for (int place = 0; place + 4 <= length; ++place) {
            for (const bool miss : {false, true}) {
                // Capitals and "ё" inside, "ъ" and "е" elsewhere in the filler.
                QString text = QString("ЕеъоЁъ").repeated(30).left(length);
                text.replace(place, 4, miss ? QStringLiteral("ПЪЁЗ") : QStringLiteral("ПЪЁЖ"));
                catalogue.ResetTables();
                Put(1, text.left(140));
                Put(2, QStringLiteral("Другой"), {}, {{}, {}, {}, text.left(80)});
                const std::optional<uint16_t> expected =
                    miss ? std::nullopt : std::optional<uint16_t>(1);
                EXPECT_EQ(FindFilm(catalogue, typed, 1, TFindStep::FromCurrent), expected)
                    << "length " << length << " place " << place;
                if (length <= 80) {
                    EXPECT_EQ(FindFilm(catalogue, typed, 2, TFindStep::FromCurrent),
                              miss ? std::nullopt : std::optional<uint16_t>(2))
                        << "cast, length " << length << " place " << place;
                }
            }
        }
    }
}

TEST_F(FilmSearch, WalksFromTheCurrentFilmAndWrapsBothWays) {
    // Films 2, 4 and 5 contain "ночь"; 1, 3 and 6 do not.
    PutTitles({"День", "Ночь", "Утро", "Ночь длинная", "Белая ночь", "Вечер"});
    ExpectSteps(catalogue, {
                               {1, TFindStep::FromCurrent, 2},
                               {2, TFindStep::FromCurrent, 2},
                               {3, TFindStep::FromCurrent, 4},
                               {6, TFindStep::FromCurrent, 2}, // wraps at the end
                               {2, TFindStep::Next, 4},
                               {4, TFindStep::Next, 5},
                               {5, TFindStep::Next, 2},
                               {6, TFindStep::Next, 2},
                               {5, TFindStep::Previous, 4},
                               {4, TFindStep::Previous, 2},
                               {2, TFindStep::Previous, 5}, // wraps at the start
                               {1, TFindStep::Previous, 5},
                               // Outside the catalogue (no selection, a row past the last film):
                               // the walk starts at the first film, or at the last one going back.
                               {0, TFindStep::FromCurrent, 2},
                               {0, TFindStep::Next, 2},
                               {600, TFindStep::FromCurrent, 2},
                               {7, TFindStep::Previous, 5},
                           });
    // The only match is found again from itself, forward and back.
    EXPECT_EQ(FindFilm(catalogue, QStringLiteral("утро"), 3, TFindStep::Next), 3);
    EXPECT_EQ(FindFilm(catalogue, QStringLiteral("утро"), 3, TFindStep::Previous), 3);
}

// The find box over the films a filter shows: the films between them are
// passed over, and a current film that is not shown starts the walk where it
// would stand among them.
TEST_F(FilmSearch, AmongShownFilmsWalksThemOnlyAndWrapsBothWays) {
    PutTitles(
        {"День", "Ночь", "Утро", "Ночь длинная", "Белая ночь", "Вечер", "Ночь вторая", "Полдень"});
    const std::vector<uint16_t> shown = {2, 3, 5, 7, 8};
    ExpectSteps(catalogue,
                {
                    {2, TFindStep::FromCurrent, 2},
                    {4, TFindStep::FromCurrent, 5}, // film 4 matches but is not shown
                    {3, TFindStep::Next, 5},
                    {5, TFindStep::Next, 7},
                    {7, TFindStep::Next, 2},
                    {8, TFindStep::Next, 2},
                    {5, TFindStep::Previous, 2},
                    {2, TFindStep::Previous, 7},
                    {1, TFindStep::Previous, 7},
                    {6, TFindStep::Previous, 5},
                    {0, TFindStep::FromCurrent, 2},
                    {600, TFindStep::FromCurrent, 2},
                    {600, TFindStep::Previous, 7},
                },
                shown);
    EXPECT_EQ(FindFilmAmong(catalogue, QStringLiteral("длинная"), 2, TFindStep::Next, shown),
              std::nullopt);
    EXPECT_EQ(FindFilmAmong(catalogue, QStringLiteral("ночь"), 2, TFindStep::Next, {}),
              std::nullopt);
    EXPECT_EQ(FindFilmAmong(catalogue, QString(), 2, TFindStep::Next, shown), std::nullopt);
}

// An ordered wall is walked in the order it shows its films; a current film
// that is not shown starts the walk at its first film, or backward its last.
TEST_F(FilmSearch, AmongOrderedFilmsWalksThemInTheirOrder) {
    PutTitles({"Ночь", "День", "Ночь длинная", "Белая ночь", "Вечер", "Ночь вторая"});
    ExpectSteps(catalogue,
                {
                    {6, TFindStep::FromCurrent, 6},
                    {2, TFindStep::FromCurrent, 4},
                    {6, TFindStep::Next, 4},
                    {4, TFindStep::Next, 1},
                    {1, TFindStep::Next, 6},
                    {1, TFindStep::Previous, 4},
                    {4, TFindStep::Previous, 6},
                    {6, TFindStep::Previous, 1},
                    {3, TFindStep::Next, 6},
                    {3, TFindStep::FromCurrent, 6},
                    {3, TFindStep::Previous, 1},
                },
                std::vector<uint16_t>{6, 2, 4, 1, 5});
}

TEST_F(FilmSearch, EmptyTextsUnknownCharactersAndEmptyCataloguesFindNothing) {
    EXPECT_EQ(FindFilm(catalogue, QStringLiteral("а"), 1, TFindStep::FromCurrent), std::nullopt);
    Put(1, "Кин-дза-дза?");
    Put(2, "Слёзы капали");
    EXPECT_EQ(FindFilm(catalogue, QString(), 1, TFindStep::FromCurrent), std::nullopt);
    EXPECT_EQ(FindFilm(catalogue, QString(), 1, TFindStep::Next), std::nullopt);
    // Not in the code page: stored as '?' it would match the title's '?'.
    EXPECT_EQ(FindFilm(catalogue, QStringLiteral("дза日"), 1, TFindStep::FromCurrent),
              std::nullopt);
    EXPECT_EQ(FindFilm(catalogue, QStringLiteral("дза?"), 2, TFindStep::FromCurrent), 1);
}

// Only films 1 .. NextFilm - 1 are the catalogue; a slot behind it that holds
// old bytes is not searched.
TEST_F(FilmSearch, SearchesTheUsedPartOfTheTableOnly) {
    Put(1, "Первый");
    Put(2, "Второй");
    AssignString(catalogue.Films[3].Title, QStringLiteral("Третий"));
    EXPECT_EQ(FindFilm(catalogue, QStringLiteral("третий"), 1, TFindStep::FromCurrent),
              std::nullopt);
    catalogue.NextFilm = 1025;
    AssignString(catalogue.Films[1024].Title, QStringLiteral("Последний"));
    EXPECT_EQ(FindFilm(catalogue, QStringLiteral("последний"), 1, TFindStep::Previous), 1024);
    EXPECT_EQ(FindFilm(catalogue, QStringLiteral("первый"), 1024, TFindStep::Next), 1);
}

TEST(FoldedSearchText, FoldsToTheCodePagesSmallLettersWithYoAsYe) {
    EXPECT_EQ(FoldedSearchText(QStringLiteral("ЁЛКА Ёлка ёлка")), QByteArray("\xE5\xEB\xEA\xE0 "
                                                                             "\xE5\xEB\xEA\xE0 "
                                                                             "\xE5\xEB\xEA\xE0"));
    EXPECT_EQ(FoldedSearchText(QStringLiteral("AbZ 1-?")), QByteArray("abz 1-?"));
    EXPECT_EQ(FoldedSearchText(QStringLiteral("€日")), std::nullopt);
}

// The wall moves only as far as it must to show a found film's column.
TEST(OffsetShowingFilm, BringsTheColumnIntoViewWithTheLeastMove) {
    // 5 rows, cells 125 wide, a view of 850, MaxScroll 1775 (a wall of 2625).
    struct Case {
        uint16_t film;
        int32_t offset;
        int32_t expected;
    } cases[] = {
        {1, 0, 0},       // column 0, in view
        {1, -1, -1},     // before the first scroll: the wall at its design place
        {30, 0, 0},      // column 5: 625 .. 750, in view
        {35, 0, 25},     // column 6: 750 .. 875, its right edge comes to 850
        {36, 0, 150},    // column 7: 875 .. 1000
        {36, 100, 150},  //
        {36, 150, 150},  // exactly in view: no move
        {36, 876, 875},  // left of the view: its left edge comes to 0
        {1, 300, 0},     //
        {100, 0, 1650},  // column 19: 2375 .. 2500
        {101, 0, 1775},  // column 20, the wall's last: MaxScroll exactly
        {500, 0, 1775},  // past the wall: held at MaxScroll
        {0, 300, 300},   // no film
        {11, 2000, 250}, // the bar's arrows took the wall past MaxScroll
    };
    for (const Case& c : cases)
        EXPECT_EQ(OffsetShowingFilm(c.film, 5, 125, c.offset, 850, 1775), c.expected)
            << "film " << c.film << " from " << c.offset;
    // A wall narrower than the panel: every column is in view at offset 0 and
    // the offset never goes below 0.
    EXPECT_EQ(OffsetShowingFilm(3, 5, 125, 0, 850, -475), 0);
    EXPECT_EQ(OffsetShowingFilm(3, 5, 125, 300, 850, -475), 0);
    // Before the wall was drawn there are no cells.
    EXPECT_EQ(OffsetShowingFilm(36, 0, 0, 40, 850, 0), 40);
    EXPECT_EQ(OffsetShowingFilm(36, 5, 0, 40, 850, 0), 40);
    // A view narrower than a cell shows the column's left part.
    EXPECT_EQ(OffsetShowingFilm(36, 5, 125, 0, 100, 1775), 875);
}

} // namespace
