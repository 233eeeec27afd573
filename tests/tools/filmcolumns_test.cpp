// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/filmcolumns.h"

#include "store/catalogue.h"
#include "store/filmstore.h"

#include <QSet>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A text two characters longer than the column's field, different in every column.
QString TooLongText(int column, std::size_t capacity) {
    // The column's number comes first, so texts still differ after the cut. Column 3 with a
    // capacity of 4 gives "3-cdef", of which "3-cd" is kept; each letter follows from its
    // position.
    QString text = QString::number(column) + QLatin1Char('-');
    while (text.size() < qsizetype(capacity) + 2)
        text += QLatin1Char('a' + text.size() % 26);
    return text;
}

// Every text column names a field of its own, in the film and in the record, and
// holds as many characters as the store keeps of it.
TEST(FilmColumns, EachTextColumnIsItsOwnFieldCutWhereTheStoreCutsIt) {
    const auto held = std::make_unique<TCatalogue>();
    TCatalogue& catalogue = *held;
    TFilmFields film;
    const std::span<const TFilmColumn> columns = FilmColumnTable();
    // All text columns are filled before one is read back: if two shared a field, the later would
    // overwrite the earlier, and the earlier one's comparison would fail.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].Kind == TColumnKind::Text)
            columns[i].EditText(film) = TooLongText(int(i), columns[i].Capacity);
    }
    ASSERT_EQ(PutFilm(catalogue, 1, film), 1);
    const TFilmFields read = ReadFilm(catalogue, 1);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const TFilmColumn& column = columns[i];
        if (column.Kind != TColumnKind::Text)
            continue;
        SCOPED_TRACE(column.Name);
        // The expected text is cut here by the column's Capacity while PutFilm cuts by its own
        // rule, so a Capacity that disagrees with the store shows up.
        const std::string kept =
            TooLongText(int(i), column.Capacity).left(qsizetype(column.Capacity)).toStdString();
        EXPECT_EQ(column.Text(read).toStdString(), kept);
        // Stored looks at the record itself rather than at the fields read back from it. The text
        // was too long, so it must fill the field to its capacity.
        const TStoredText stored = column.Stored(catalogue.Films[1]);
        EXPECT_EQ(stored.Length, column.Capacity);
        EXPECT_EQ(stored.Capacity, column.Capacity);
        // Bytes and characters can be compared one to one because TooLongText is plain ASCII.
        EXPECT_EQ(stored.Text.toByteArray().toStdString(), kept);
    }
}

TEST(FilmColumns, EachFlagColumnIsItsOwnFlag) {
    const auto held = std::make_unique<TCatalogue>();
    TCatalogue& catalogue = *held;
    for (const TFilmColumn& set : FilmColumnTable()) {
        if (set.Kind != TColumnKind::Flag)
            continue;
        SCOPED_TRACE(set.Name);
        // Film 1 is written anew for each flag; without the reset a flag of the round before could
        // linger and hide a mix-up.
        catalogue.ResetTables();
        TFilmFields film;
        set.EditFlag(film) = true;
        PutFilm(catalogue, 1, film);
        const TFilmFields read = ReadFilm(catalogue, 1);
        for (const TFilmColumn& column : FilmColumnTable()) {
            if (column.Kind == TColumnKind::Flag) {
                // Exactly the flag that was set may read true. Comparing addresses works because
                // each call of FilmColumnTable gives the same table.
                EXPECT_EQ(column.Flag(read), &column == &set) << column.Name;
            }
        }
    }
}

TEST(FilmColumns, NamesAreFoundAndUnknownOnesAreNot) {
    QSet<QString> names;
    for (const TFilmColumn& column : FilmColumnTable()) {
        const QString name = QLatin1String(column.Name);
        EXPECT_EQ(FindFilmColumn(name), &column);
        names.insert(name);
    }
    // A set drops repeats, so equal sizes mean that no two columns share a name.
    EXPECT_EQ(names.size(), qsizetype(FilmColumnTable().size()));
    // Near misses: the lookup must match the whole name, with its case and without a trailing
    // space.
    for (const char* unknown : {"", "title", "Cast", "Cast5", "PosterPicture", "Number "})
        EXPECT_EQ(FindFilmColumn(QLatin1String(unknown)), nullptr) << unknown;
}

} // namespace
