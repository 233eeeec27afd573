// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/demofilms.h"
#include "tools/demorandom.h"

#include "store/tables.h"
#include "tests/store/filmprinter.h"
#include "toolkit/core/codepage.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Every text must survive the windows-1251 catalogue unchanged and fit its field.
void ExpectFits(const QString& text, qsizetype capacity, const char* field) {
    // windows-1251 takes one byte a character, so for text that passes the check below, the length
    // in characters is also the length in bytes that the field must hold.
    EXPECT_LE(text.size(), capacity) << field << ": " << text.toStdString();
    // A character that the code page lacks does not come back from the round trip as itself, so
    // the comparison catches it.
    EXPECT_EQ(AnsiToString(StringToAnsi(text)), text) << field << ": " << text.toStdString();
}

// Below leaves out its upper bound and Between includes both of its bounds. With 5000 draws, each
// of the 36 values is expected about 139 times, and the fixed seed makes the outcome the same on
// each run.
TEST(DemoRandom, DrawsStayInTheirRangeAndReachEveryValue) {
    TDemoRandom random(11);
    QSet<std::uint32_t> seen;
    for (int i = 0; i < 5000; ++i) {
        const std::uint32_t n = random.Below(36);
        ASSERT_LT(n, 36u);
        seen.insert(n);
        const int b = random.Between(-3, 4);
        ASSERT_GE(b, -3);
        ASSERT_LE(b, 4);
        ASSERT_EQ(random.Below(1), 0u);
    }
    EXPECT_EQ(seen.size(), 36);
}

TEST(DemoRandom, SameSeedSameSequenceOtherSeedOther) {
    TDemoRandom a(5), b(5), c(6);
    bool differs = false;
    for (int i = 0; i < 16; ++i) {
        const std::uint64_t x = a.Next();
        EXPECT_EQ(x, b.Next());
        // Once a difference is found, the short circuit stops drawing from c. Up to then the
        // generators advance in step, and one difference is enough.
        differs = differs || x != c.Next();
    }
    EXPECT_TRUE(differs);
}

// A full catalogue, for a few seeds: every text fits its field and the code
// page, the descriptions fit the tables, the flags agree with the year.
TEST(DemoFilms, FullCatalogueFitsFieldsAndTables) {
    const QRegularExpression posterName(QStringLiteral("\\A[0-9a-z]{10}\\z"));
    const QRegularExpression hash(QStringLiteral("\\A[0-9A-Fa-f]{40}\\z"));
    const QRegularExpression duration(QStringLiteral("\\A\\d\\d:[0-5]\\d:[0-5]\\d\\z"));
    // Both ends of the 64-bit range and a value between them, so that seeding is also tried with
    // no bits set and with all of them set.
    for (const std::uint64_t seed : {0ull, 1930ull, 0xFFFFFFFFFFFFFFFFull}) {
        SCOPED_TRACE(seed);
        const std::vector<TDemoFilm> films = MakeDemoFilms(MaxFilms, seed);
        ASSERT_EQ(films.size(), std::size_t{MaxFilms});
        // The sets drop duplicates, so their sizes after the loop show whether a name or title was
        // used twice.
        QSet<QString> posterNames;
        QSet<QString> titles;
        qsizetype lines = 0;
        int fewLines = 0;
        int longDescriptions = 0;
        int cartoons = 0;
        for (const TDemoFilm& demo : films) {
            const TFilmFields& film = demo.Fields;
            ASSERT_FALSE(film.Title.isEmpty());
            ExpectFits(film.Title, 140, "title");
            ExpectFits(film.Category, 80, "category");
            ExpectFits(film.Premiere, 20, "premiere");
            ExpectFits(film.Director, 64, "director");
            EXPECT_FALSE(film.Category.isEmpty());
            EXPECT_FALSE(film.Director.isEmpty());
            EXPECT_TRUE(duration.match(film.Duration).hasMatch()) << film.Duration.toStdString();
            // 1 to 4 cast lines, then empty ones.
            const auto castLines =
                std::find(film.Cast.begin(), film.Cast.end(), QString()) - film.Cast.begin();
            // A null QString equals an empty one, so the search stopped at the first empty entry.
            // That position is the number of cast lines in use.
            ASSERT_GE(castLines, 1);
            ASSERT_LE(castLines, 4);
            for (qsizetype k = 0; k < castLines; ++k) {
                const QString& cast = film.Cast[std::size_t(k)];
                EXPECT_FALSE(cast.isEmpty());
                ExpectFits(cast, 80, "cast");
            }
            // Cast lines have no gaps: after the first empty one, the rest must be empty too.
            for (std::size_t k = std::size_t(castLines); k < film.Cast.size(); ++k)
                EXPECT_TRUE(film.Cast[k].isEmpty());

            // toInt gives 0 for text that is not a number, which the lower limit then rejects.
            const int year = film.Year.toInt();
            EXPECT_GE(year, 1930);
            EXPECT_LE(year, 2020);
            // A premiere may fall in the year after the film: one of 1999 may end in 1999 or 2000.
            EXPECT_TRUE(film.Premiere.endsWith(QString::number(year)) ||
                        film.Premiere.endsWith(QString::number(year + 1)))
                << film.Premiere.toStdString();
            // Exactly one of the two flags is set, never both or neither.
            EXPECT_NE(film.IsFilm, film.IsCartoon);
            // 1991 still counts as Soviet; from 1992 the film is Russian, and the next check makes
            // the two exclude each other.
            EXPECT_EQ(film.IsSoviet, year <= 1991);
            EXPECT_NE(film.IsSoviet, film.IsRussian);
            cartoons += film.IsCartoon;

            EXPECT_TRUE(posterName.match(film.PosterName).hasMatch());
            posterNames.insert(film.PosterName);
            titles.insert(film.Title);
            EXPECT_TRUE(hash.match(film.MagnetHash).hasMatch());

            ASSERT_GE(film.Description.size(), 1);
            // A description has to fit one row of the table, and an empty one is not allowed.
            ASSERT_LE(film.Description.size(), LinesPerDescription);
            for (const QString& line : film.Description) {
                EXPECT_FALSE(line.isEmpty());
                ExpectFits(line, 80, "description line");
            }
            lines += film.Description.size();
            // Short means 3 to 8 lines and long means more than 16; lengths outside both ranges
            // are counted in neither.
            fewLines += film.Description.size() >= 3 && film.Description.size() <= 8;
            longDescriptions += film.Description.size() > 16;
        }
        EXPECT_EQ(posterNames.size(), MaxFilms);
        EXPECT_EQ(titles.size(), MaxFilms);
        // The films share one table of lines, so the sum matters here and not just the length of
        // each description.
        EXPECT_LE(lines, MaxDescriptionLines);
        // Mostly short descriptions, a few long ones, some cartoons among films.
        EXPECT_GT(fewLines, MaxFilms / 2);
        EXPECT_GT(longDescriptions, 0);
        EXPECT_GT(cartoons, 0);
        EXPECT_LT(cartoons, MaxFilms / 2);
    }
}

TEST(DemoFilms, SeedDecidesTheFilms) {
    const std::vector<TDemoFilm> a = MakeDemoFilms(20, 3);
    const std::vector<TDemoFilm> b = MakeDemoFilms(20, 3);
    const std::vector<TDemoFilm> c = MakeDemoFilms(20, 4);
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].Fields, b[i].Fields);
        EXPECT_EQ(a[i].PosterColor, b[i].PosterColor);
    }
    int same = 0;
    // Compares the names at the same position in both lists, so one name that ignored the seed
    // would be counted.
    for (std::size_t i = 0; i < a.size(); ++i)
        same += a[i].Fields.PosterName == c[i].Fields.PosterName;
    EXPECT_EQ(same, 0);
}

} // namespace
