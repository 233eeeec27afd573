// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/filmremoval.h"

#include "store/catalogue.h"
#include "store/filmstore.h"
#include "store/records.h"
#include "tests/store/filmprinter.h"
#include "tests/store/storetestsupport.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// Checks that deleting films closes the gaps in the film, row and line tables and frees only what
// no remaining film or row uses. WriteFilms fills the tables by hand with shared and leftover
// entries, the test deletes, and Tables turns the result into one line to compare with the
// expected text. AllZero then looks at the entries given up, which Tables does not show.
class FilmRemoval : public ::testing::Test {
protected:
    TCatalogue catalogue;

    void Row(std::uint16_t row, std::initializer_list<std::uint16_t> lines) {
        // Only the listed numbers are written; the rest of the row must already be zero, because
        // Tables takes the first zero as its end.
        std::copy(lines.begin(), lines.end(), catalogue.DescriptionRows[row].Lines);
    }

    // Five films over worn tables: row 1 and line 1 are left from an earlier store,
    // films 2 and 3 share row 3, and film 4's row lists line 5 of film 2's row.
    void WriteFilms() {
        const char* titles[] = {"Первый", "Второй", "Третий", "Четвёртый", "Пятый"};
        const std::uint16_t rows[] = {2, 3, 3, 4, 5};
        for (int n = 1; n <= 5; ++n) {
            catalogue.Films[n].Number = n;
            AssignString(catalogue.Films[n].Title, QString::fromUtf8(titles[n - 1]));
            catalogue.Films[n].DescriptionRow = rows[n - 1];
            // Four bytes with the literal's closing zero; the pattern shows later whether the
            // reserved bytes move with their film.
            std::memcpy(catalogue.Films[n].Reserved, "\x01\x02\x03", 4);
        }
        Row(1, {1});
        Row(2, {2, 3});
        Row(3, {4, 5});
        // Listed as 6 before 5 so that a delete which sorted a row's lines would show.
        Row(4, {6, 5});
        Row(5, {7});
        const char* lines[] = {"старая", "1.1", "1.2", "2.1", "2.2", "4.1", "5.1"};
        for (int l = 1; l <= 7; ++l)
            AssignString(catalogue.DescriptionLines[l], QString::fromUtf8(lines[l - 1]));
        // Each counter is the next free number, one past the last used, as entry 0 is not used: 5
        // films, 5 rows and 7 lines give 6, 6 and 8.
        catalogue.NextFilm = 6;
        catalogue.NextDescriptionRow = 6;
        catalogue.NextDescriptionLine = 8;
    }

    // The used part of the tables in short: "title@row" for each film, the rows
    // as their line numbers, the lines as their texts, and the counters.
    QString Tables() {
        QStringList films, rows, lines;
        for (int n = 1; n < catalogue.NextFilm; ++n)
            films << StringOf(catalogue.Films[n].Title) + '@' +
                         QString::number(catalogue.Films[n].DescriptionRow);
        for (int r = 1; r < catalogue.NextDescriptionRow; ++r) {
            QStringList numbers;
            for (const std::uint16_t line : catalogue.DescriptionRows[r].Lines) {
                if (line == 0)
                    break;
                numbers << QString::number(line);
            }
            rows << numbers.join(',');
        }
        for (int l = 1; l < catalogue.NextDescriptionLine; ++l)
            lines << StringOf(catalogue.DescriptionLines[l]);
        // The counters come last as film, row, line, such as "5 5 6" once film 1 is gone.
        return films.join(' ') + " | " + rows.join(' ') + " | " + lines.join(' ') + " | " +
               Counters(catalogue);
    }
};

// Looks at every byte of the entry rather than its fields, so old text left behind the end of a
// string counts as not cleared.
bool AllZero(const void* entry, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(entry);
    return std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0; });
}

// A film to delete from the tables of WriteFilms and what Tables must then give.
struct DeleteCase {
    const char* name;
    unsigned film;
    const char* tables;
};

// GoogleTest finds this by the argument's type and names the case in its messages instead of
// dumping its bytes.
void PrintTo(const DeleteCase& c, std::ostream* out) {
    *out << c.name;
}

class DeleteOne : public FilmRemoval, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteOne, FreesWhatOnlyTheFilmUsedAndKeepsEveryOtherFilm) {
    const DeleteCase& c = GetParam();
    WriteFilms();
    std::vector<TFilmFields> others;
    // The other films are read before the delete, in order, so others[n - 1] is the film that must
    // stand at n afterwards: without film 2, old film 3 is compared with new film 2.
    for (unsigned n = 1; n <= 5; ++n) {
        if (n != c.film)
            others.push_back(ReadFilm(catalogue, n));
    }
    ASSERT_TRUE(DeleteFilm(catalogue, c.film));
    EXPECT_EQ(Tables(), QString::fromUtf8(c.tables));
    for (unsigned n = 1; n <= 4; ++n) {
        EXPECT_EQ(ReadFilm(catalogue, n), others[n - 1]) << "film " << n;
        // The number follows the film's new place, while the reserved bytes come along unchanged.
        EXPECT_EQ(catalogue.Films[n].Number, int(n));
        EXPECT_EQ(std::memcmp(catalogue.Films[n].Reserved, "\x01\x02\x03", 4), 0);
    }
    // What the tables give up reads as never used.
    EXPECT_TRUE(AllZero(&catalogue.Films[5], sizeof(TFilmRecord)));
    // The counter is read after the delete, so this is the first entry past the used ones. When
    // film 2 goes no row is freed, and row 6 was never used.
    EXPECT_TRUE(
        AllZero(&catalogue.DescriptionRows[catalogue.NextDescriptionRow], sizeof(TDescriptionRow)));
    EXPECT_TRUE(AllZero(&catalogue.DescriptionLines[catalogue.NextDescriptionLine],
                        sizeof(TDescriptionLine)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteOne,
    ::testing::Values(DeleteCase{"First", 1,
                                 "Второй@2 Третий@2 Четвёртый@3 Пятый@4 | 1 2,3 4,3 5 | "
                                 "старая 2.1 2.2 4.1 5.1 | 5 5 6"},
                      DeleteCase{"OneOfTwoSharingARow", 2,
                                 "Первый@2 Третий@3 Четвёртый@4 Пятый@5 | 1 2,3 4,5 6,5 7 | "
                                 "старая 1.1 1.2 2.1 2.2 4.1 5.1 | 5 6 8"},
                      DeleteCase{"OneWhoseLineAnotherRowLists", 4,
                                 "Первый@2 Второй@3 Третий@3 Пятый@4 | 1 2,3 4,5 6 | "
                                 "старая 1.1 1.2 2.1 2.2 5.1 | 5 5 7"},
                      DeleteCase{"Last", 5,
                                 "Первый@2 Второй@3 Третий@3 Четвёртый@4 | 1 2,3 4,5 6,5 | "
                                 "старая 1.1 1.2 2.1 2.2 4.1 | 5 5 7"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(FilmRemoval, TheSecondOfTwoSharingARowFreesIt) {
    WriteFilms();
    ASSERT_TRUE(DeleteFilm(catalogue, 3));
    ASSERT_TRUE(DeleteFilm(catalogue, 2));
    // Line 5 ("2.2") stays: film 4's row lists it.
    EXPECT_EQ(Tables(), "Первый@2 Четвёртый@3 Пятый@4 | 1 2,3 5,4 6 | "
                        "старая 1.1 1.2 2.2 4.1 5.1 | 4 5 7");
}

TEST_F(FilmRemoval, AFilmWithoutDescriptionOrWithARowBeyondTheTableFreesNoRow) {
    WriteFilms();
    catalogue.Films[2].DescriptionRow = 0;
    catalogue.Films[3].DescriptionRow = MaxDescriptionRows + 3;
    ASSERT_TRUE(DeleteFilm(catalogue, 2));
    // The former film 3, with the row beyond the table, has moved up to number 2. Row 3 now has no
    // film but stays, and only the film counter drops, from 6 to 4.
    ASSERT_TRUE(DeleteFilm(catalogue, 2));
    EXPECT_EQ(Tables(), "Первый@2 Четвёртый@4 Пятый@5 | 1 2,3 4,5 6,5 7 | "
                        "старая 1.1 1.2 2.1 2.2 4.1 5.1 | 4 6 8");
}

TEST_F(FilmRemoval, ANumberThatHoldsNoFilmChangesNothing) {
    WriteFilms();
    const QString before = Tables();
    for (const unsigned n : {0u, 6u, unsigned(MaxFilms) + 1})
        EXPECT_FALSE(DeleteFilm(catalogue, n)) << n;
    // One number without a film, or one given twice, refuses the whole list: film 1 stays as well.
    EXPECT_FALSE(DeleteFilms(catalogue, {1, 6}));
    EXPECT_FALSE(DeleteFilms(catalogue, {2, 2}));
    EXPECT_EQ(Tables(), before);
}

TEST_F(FilmRemoval, SeveralFilmsGoByTheirNumbersBeforeTheDelete) {
    WriteFilms();
    // Taken one by one, 5 would hold no film once film 1 had gone. Row 3 stays for film 2, and the
    // lines left, 1, 4, 5 and 6, become 1 to 4.
    ASSERT_TRUE(DeleteFilms(catalogue, {1, 5, 3}));
    EXPECT_EQ(Tables(), "Второй@2 Четвёртый@3 | 1 2,3 4,3 | старая 2.1 2.2 4.1 | 3 4 5");
}

TEST_F(FilmRemoval, TheOnlyFilmLeavesEmptyTables) {
    TFilmFields film;
    film.Title = "Единственный";
    film.Description = {"строка"};
    PutFilm(catalogue, 1, film);
    ASSERT_TRUE(DeleteFilm(catalogue, 1));
    // Empty tables have their counters at 1, the first number to be given out.
    EXPECT_EQ(Counters(catalogue), "1 1 1");
    EXPECT_TRUE(AllZero(&catalogue.Films[1], sizeof(TFilmRecord)));
    EXPECT_TRUE(AllZero(&catalogue.DescriptionRows[1], sizeof(TDescriptionRow)));
    EXPECT_TRUE(AllZero(&catalogue.DescriptionLines[1], sizeof(TDescriptionLine)));
}

} // namespace
