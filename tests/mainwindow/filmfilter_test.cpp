// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/filmfilter.h"

#include "mainwindow/filmsearch.h"
#include "store/catalogue.h"
#include "store/filmstore.h"

#include <gtest/gtest.h>

#include <memory>

#include <QStringList>

#include <vector>

namespace {

// Checks how films are filtered, how a year and category words are read from their text fields,
// and which choices a catalogue offers. The rows of kFilms are copied into a catalogue by the
// fixture, and the expected results are slot numbers in that catalogue. The table is shared, so a
// new or changed row affects the filter cases as well as the decades and counts expected from
// FilterChoices. Criteria are built by Filter, which folds the category but passes the word as
// typed.
struct TFilm {
    const char* Title;
    const char* Category;
    const char* Year;
    // Numbers rather than bool, so that a row can hold a flag of 2; slot 7 does, and it still
    // counts as a film and as Russian.
    uint8_t Film, Cartoon, Soviet, Russian;
    // The defaults let a row leave out the director and the cast.
    const char* Director = "";
    const char* Cast = "";
};

// A small catalogue with every kind of field the criteria look at: both flag
// pairs, flags that are neither 0 nor 1, years that cannot be read, category
// words in other cases, with "ё", blanks and repeats.
const TFilm kFilms[] = {
    /* 1 */ {"Ирония судьбы", "Комедия, мелодрама", "1975", 1, 0, 1, 0, "Эльдар Рязанов"},
    /* 2 */ {"Ну, погоди!", "Мультфильм,комедия", "1969", 0, 1, 1, 0},
    /* 3 */ {"Брат", "Драма, криминал", "1997", 1, 0, 0, 1, "Алексей Балабанов"},
    /* 4 */ {"Ёжик в тумане", " мультфильм ", "1975", 0, 1, 1, 0, "", "Мария Виноградова"},
    /* 5 */ {"Без года", "", "", 1, 0, 0, 1},
    /* 6 */ {"Кин-дза-дза", "КОМЕДИЯ,фантастика,Комедия", "86", 1, 0, 1, 0},
    /* 7 */ {"Флаги двойкой", "Ёлочный", "19x5", 2, 0, 0, 2},
    /* 8 */ {"Ни то ни другое", "драма/комедия", "2000", 0, 0, 0, 0, "", "Пётр Жёлудев"},
};

class FilmFilterTest : public ::testing::Test {
protected:
    TCatalogue catalogue;

    FilmFilterTest() {
        // Slots are counted from 1, so the numbers beside the rows of kFilms are the slots
        // themselves. After eight rows the value is 9, which becomes NextFilm.
        uint16_t slot = 1;
        for (const TFilm& f : kFilms) {
            TFilmRecord& r = catalogue.Films[slot++];
            AssignString(r.Title, QString::fromUtf8(f.Title));
            AssignString(r.Category, QString::fromUtf8(f.Category));
            AssignString(r.Year, QString::fromUtf8(f.Year));
            AssignString(r.Director, QString::fromUtf8(f.Director));
            // The cast text goes into this one field, so the search for "желудев" finds slot 8
            // only if Cast3 is looked at.
            AssignString(r.Cast3, QString::fromUtf8(f.Cast));
            r.IsFilm = f.Film;
            r.IsCartoon = f.Cartoon;
            r.IsSoviet = f.Soviet;
            r.IsRussian = f.Russian;
        }
        catalogue.NextFilm = slot;
        // A film past the catalogue's end matches everything but is no film.
        AssignString(catalogue.Films[slot].Title, QStringLiteral("Ирония"));
        AssignString(catalogue.Films[slot].Year, QStringLiteral("1975"));
        // With these flags slot 9 would turn up among the films, the Soviet ones and the seventies
        // if the filter read as far as NextFilm.
        catalogue.Films[slot].IsFilm = catalogue.Films[slot].IsSoviet = 1;
    }
};

// The result is dereferenced without a test, so the word must be one that FoldedSearchText can
// fold.
QByteArray Folded(const char* word) {
    return *FoldedSearchText(QString::fromUtf8(word));
}

// The criteria of a case; "" for every category or every word.
TFilmFilter Filter(TFilmKind kind, TFilmOrigin origin = {}, std::optional<int> decade = {},
                   const char* category = "", const char* word = "") {
    TFilmFilter filter;
    filter.Kind = kind;
    filter.Origin = origin;
    filter.Decade = decade;
    filter.Category = Folded(category);
    // Not folded here: the filter has to do it, as "ЕЖИК" finding "Ёжик в тумане" shows. A word
    // outside the code page can be passed this way too, and matches nothing.
    filter.Word = QString::fromUtf8(word);
    return filter;
}

// Criteria are combined with "and": the cartoons are slots 2 and 4, the films of the seventies 1
// and 4, and both together leave 4. Slot 8 has no flag set and so drops out as soon as a kind or
// an origin is asked for. Its "драма/комедия" is a single category word, which neither "драма" nor
// "комедия" matches.
TEST_F(FilmFilterTest, ShowsTheFilmsThatPassEveryCriterionInCatalogueOrder) {
    struct Case {
        const char* What;
        TFilmFilter Filter;
        // Compared in order and with repeats, so slot 6, which names "комедия" twice, must appear
        // once.
        std::vector<uint16_t> Shown;
    } const cases[] = {
        {"nothing set", Filter({}), {1, 2, 3, 4, 5, 6, 7, 8}},
        {"films", Filter(TFilmKind::Films), {1, 3, 5, 6, 7}},
        {"cartoons", Filter(TFilmKind::Cartoons), {2, 4}},
        {"Soviet", Filter({}, TFilmOrigin::Soviet), {1, 2, 4, 6}},
        {"Russian", Filter({}, TFilmOrigin::Russian), {3, 5, 7}},
        {"seventies", Filter({}, {}, 1970), {1, 4}},
        {"sixties", Filter({}, {}, 1960), {2}},
        {"the year 2000", Filter({}, {}, 2000), {8}},
        {"a decade no film has", Filter({}, {}, 1930), {}},
        {"no year: empty, two digits, a letter", Filter({}, {}, kNoYear), {5, 6, 7}},
        {"a category in any case", Filter({}, {}, {}, "комедия"), {1, 2, 6}},
        {"a category word among blanks", Filter({}, {}, {}, "мультфильм"), {2, 4}},
        {"a category with ё", Filter({}, {}, {}, "ЕЛОЧНЫЙ"), {7}},
        {"no split but at commas", Filter({}, {}, {}, "драма"), {3}},
        {"a word in the director", Filter({}, {}, {}, "", "рязанов"), {1}},
        {"a word in the title, ё as е", Filter({}, {}, {}, "", "ЕЖИК"), {4}},
        {"a word in the cast", Filter({}, {}, {}, "", "желудев"), {8}},
        {"a word in no field looked at", Filter({}, {}, {}, "", "мелодрама"), {}},
        {"a word the code page cannot hold", Filter({}, {}, {}, "", "日"), {}},
        {"cartoons of the seventies", Filter(TFilmKind::Cartoons, {}, 1970), {4}},
        {"Soviet comedies with a word", Filter({}, TFilmOrigin::Soviet, {}, "Комедия", "дза"), {6}},
        {"Russian films without a year",
         Filter(TFilmKind::Films, TFilmOrigin::Russian, kNoYear),
         {5, 7}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilteredFilms(catalogue, c.Filter), c.Shown) << c.What;
}

// The decade is the year rounded down to ten, so 1975 gives 1970 and 1980 stays as it is. "0007"
// is a real year whose decade is 0, which must be told apart from kNoYear. Four characters are not
// enough: " 197" and "19x5" give no year.
TEST(FilmYear, IsReadFromFourDigitsOnly) {
    const struct {
        const char* Field;
        std::optional<int> Year;
        int Decade;
    } cases[] = {{"1975", 1975, 1970},
                 {"1980", 1980, 1980},
                 {"0007", 7, 0},
                 {"86", std::nullopt, kNoYear},
                 {"19x5", std::nullopt, kNoYear},
                 {" 197", std::nullopt, kNoYear},
                 {"", std::nullopt, kNoYear}};
    for (const auto& c : cases) {
        TFilmRecord film{};
        AssignString(film.Year, QString::fromUtf8(c.Field));
        EXPECT_EQ(FilmYear(film), c.Year) << c.Field;
        EXPECT_EQ(FilmDecade(film), c.Decade) << c.Field;
    }
}

// Pieces that are empty after trimming are dropped, so " , ,Драма,,\t" gives one word. Blanks
// inside a word stay: "для  детей" keeps both of its spaces.
TEST(CategoryWords, SplitsAtCommasTrimsFoldsAndKeepsEachWordOnce) {
    const struct {
        const char* Field;
        std::vector<const char*> Words;
    } cases[] = {
        {"Комедия, мелодрама", {"комедия", "мелодрама"}},
        {" , ,Драма,,\t", {"драма"}},
        {"Комедия,КОМЕДИЯ, комедия", {"комедия"}},
        {"Ёлочный", {"елочный"}},
        {"драма/комедия", {"драма/комедия"}},
        {"сказка , для  детей", {"сказка", "для  детей"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        std::vector<QByteArray> expected;
        // The expected words go through the same folding, so their spelling in the table may
        // differ in case or in "ё" without changing the result.
        for (const char* word : c.Words)
            expected.push_back(Folded(word));
        EXPECT_EQ(CategoryWords(StringToAnsi(QString::fromUtf8(c.Field))), expected) << c.Field;
    }
}

TEST_F(FilmFilterTest, OffersTheCataloguesDecadesAndCategoryWordsWithTheirCounts) {
    const TFilterChoices choices = FilterChoices(catalogue);
    // The years 1975, 1969, 1997 and 2000 give these four decades in rising order, with 1975
    // occurring twice but offered once. Slots 5, 6 and 7 have no readable year and are reported
    // through NoYear instead.
    EXPECT_EQ(choices.Decades, (std::vector<int>{1960, 1970, 1990, 2000}));
    EXPECT_TRUE(choices.NoYear);
    QStringList seen;
    for (const TCategoryChoice& c : choices.Categories) {
        // Caption and count are joined into one text, so a single comparison covers spelling,
        // order and number. "Комедия 3" stands for slots 1, 2 and 6.
        seen << QStringLiteral("%1 %2").arg(c.Caption).arg(c.Films);
        // The word is what a filter on it compares.
        EXPECT_EQ(c.Word, FoldedAnsi(StringToAnsi(c.Caption))) << c.Caption.toStdString();
    }
    // In alphabetical order; each caption as first spelt, a film counted once
    // however often it names its word.
    EXPECT_EQ(seen, QStringList({"Драма 1", "драма/комедия 1", "Ёлочный 1", "Комедия 3",
                                 "криминал 1", "мелодрама 1", "Мультфильм 2", "фантастика 1"}));
}

TEST(FilterChoicesEmpty, AnEmptyCatalogueOffersNothing) {
    const auto empty = std::make_unique<TCatalogue>();
    const TCatalogue& catalogue = *empty;
    const TFilterChoices choices = FilterChoices(catalogue);
    EXPECT_TRUE(choices.Decades.empty());
    EXPECT_FALSE(choices.NoYear);
    EXPECT_TRUE(choices.Categories.empty());
    // Unused slots have no year either, so this filter would list them if it looked beyond the
    // films in the catalogue.
    EXPECT_TRUE(FilteredFilms(catalogue, Filter({}, {}, kNoYear)).empty());
}

} // namespace
