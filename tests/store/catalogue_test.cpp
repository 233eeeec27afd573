// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/catalogue.h"

#include "store/cataloguefiles.h"
#include "store/filmstore.h"
#include "tests/support/workfolder.h"
#include "toolkit/core/exception.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Tests the catalogue's tables in memory and how two catalogues in one process stay apart. The
// first tests compare raw bytes with zero, so bytes behind a text or between fields count as well,
// and read the three counters as one string. The later ones load and save through a work folder: a
// catalogue remembers the files as its own load or save last saw them, and both the question
// before a save and the refusal of one depend on that memory. Each of these tests makes the work
// folder before the first load, because a load without a folder name looks for base in the current
// folder.
bool AllZero(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

// The order is films, rows, lines. Entries are numbered from 1, so an empty catalogue gives "1 1
// 1" and one with three films gives "4 1 1".
QString Counters(const TCatalogue& catalogue) {
    return QStringLiteral("%1 %2 %3")
        .arg(catalogue.NextFilm)
        .arg(catalogue.NextDescriptionRow)
        .arg(catalogue.NextDescriptionLine);
}

// Each test makes the catalogues it needs; the fixture lives on the heap.
class Catalogue : public ::testing::Test {
protected:
    TCatalogue catalogue;
};

TEST_F(Catalogue, AFreshCatalogueIsEmpty) {
    EXPECT_TRUE(AllZero(catalogue.Films, sizeof catalogue.Films));
    EXPECT_TRUE(AllZero(catalogue.DescriptionRows, sizeof catalogue.DescriptionRows));
    EXPECT_TRUE(AllZero(catalogue.DescriptionLines, sizeof catalogue.DescriptionLines));
    EXPECT_EQ(Counters(catalogue), "1 1 1");
    EXPECT_FALSE(catalogue.CatalogueLoadFailed);
}

TEST_F(Catalogue, ResetEmptiesEveryTableAndCounter) {
    // MaxFilms is itself a valid index, as entry 0 is extra. Filling the last entry shows a reset
    // that stops one short.
    AssignText(catalogue.Films[MaxFilms].Title, "last");
    catalogue.DescriptionRows[1].Lines[31] = 9;
    AssignText(catalogue.DescriptionLines[MaxDescriptionLines], "line");
    // Three different values, none of them 1, so a counter that the reset skips shows by its own
    // number.
    catalogue.NextFilm = 7;
    catalogue.NextDescriptionRow = 8;
    catalogue.NextDescriptionLine = 9;
    catalogue.CatalogueLoadFailed = true;
    catalogue.ResetTables();
    EXPECT_TRUE(AllZero(catalogue.Films, sizeof catalogue.Films));
    EXPECT_TRUE(AllZero(catalogue.DescriptionRows, sizeof catalogue.DescriptionRows));
    EXPECT_TRUE(AllZero(catalogue.DescriptionLines, sizeof catalogue.DescriptionLines));
    EXPECT_EQ(Counters(catalogue), "1 1 1");
    EXPECT_FALSE(catalogue.CatalogueLoadFailed);
}

TEST_F(Catalogue, EntryReadersGiveAnEmptyEntryOutsideTheTable) {
    // Entry 0 holds junk here: a reader must not show it for number 0.
    std::memset(&catalogue.Films[0], 0x41, sizeof catalogue.Films[0]);
    std::memset(&catalogue.DescriptionRows[0], 0x41, sizeof catalogue.DescriptionRows[0]);
    std::memset(&catalogue.DescriptionLines[0], 0x41, sizeof catalogue.DescriptionLines[0]);
    AssignText(catalogue.Films[1].Title, "first");
    AssignText(catalogue.Films[MaxFilms].Title, "last");
    catalogue.DescriptionRows[1].Lines[0] = 11;
    catalogue.DescriptionRows[MaxDescriptionRows].Lines[0] = 12;
    AssignText(catalogue.DescriptionLines[1], "one");
    AssignText(catalogue.DescriptionLines[MaxDescriptionLines], "end");

    // The numbers tried are 0, the first one past the table, the largest 16-bit number and one
    // that needs more than 16 bits.
    for (unsigned n : {0u, MaxFilms + 1u, 65535u, 70000u})
        EXPECT_TRUE(AllZero(&catalogue.FilmEntry(n), sizeof(TFilmRecord))) << n;
    for (unsigned n : {0u, MaxDescriptionRows + 1u, 65535u})
        EXPECT_TRUE(AllZero(&catalogue.DescriptionRowEntry(n), sizeof(TDescriptionRow))) << n;
    for (unsigned n : {0u, MaxDescriptionLines + 1u, 65535u})
        EXPECT_TRUE(AllZero(&catalogue.DescriptionLineEntry(n), sizeof(TDescriptionLine))) << n;

    // The addresses are compared, not the contents: inside the table a reader gives the entry
    // itself and no copy.
    EXPECT_EQ(&catalogue.FilmEntry(1), &catalogue.Films[1]);
    EXPECT_EQ(TextOf(catalogue.FilmEntry(MaxFilms).Title), "last");
    EXPECT_EQ(catalogue.DescriptionRowEntry(1).Lines[0], 11);
    EXPECT_EQ(catalogue.DescriptionRowEntry(MaxDescriptionRows).Lines[0], 12);
    EXPECT_EQ(TextOf(catalogue.DescriptionLineEntry(1)), "one");
    EXPECT_EQ(TextOf(catalogue.DescriptionLineEntry(MaxDescriptionLines)), "end");
}

// Two catalogues in one process (a window and a tool run beside it) are two
// writers: each tells a save of the other's from the files it last saw.
TEST_F(Catalogue, TwoCataloguesEachKeepTheirOwnChangeCheck) {
    const WorkFolder work;
    work.MakeFolder(QStringLiteral("base"));
    // The tables take about 1.46 million bytes, more than the usual 1 MB stack of a Windows
    // program holds, so the second catalogue goes on the heap too.
    const auto otherCatalogue = std::make_unique<TCatalogue>();
    TCatalogue& other = *otherCatalogue;
    LoadCatalogue(catalogue);
    LoadCatalogue(other);
    TFilmFields theirs;
    theirs.Title = QStringLiteral("Их фильм");
    PutFilm(other, 1, theirs);
    bool asked = false;
    // SaveCatalogue calls this when the files are not those its catalogue last saw. The answer
    // false gives the save up, and SaveCatalogue then returns false.
    const auto ask = [&asked] {
        asked = true;
        return false;
    };
    // Nothing was written since this catalogue's load, so no question comes. The flag is shared
    // with the save below and has to be still false here.
    ASSERT_TRUE(SaveCatalogue(other, QString(), ask));
    EXPECT_FALSE(asked);
    TFilmFields mine;
    mine.Title = QStringLiteral("Мой фильм");
    PutFilm(catalogue, 1, mine);
    // This catalogue loaded an empty base, which now holds the other's film, so the question
    // comes.
    EXPECT_FALSE(SaveCatalogue(catalogue, QString(), ask));
    EXPECT_TRUE(asked);
    // Nothing of the one reached the other's tables.
    EXPECT_EQ(ReadFilm(other, 1).Title, QStringLiteral("Их фильм"));
    EXPECT_EQ(ReadFilm(catalogue, 1).Title, QStringLiteral("Мой фильм"));
}

// A load that stops part-way keeps only its own catalogue from saving.
TEST_F(Catalogue, AnOverfullLoadRefusesOnlyItsOwnCatalogue) {
    const WorkFolder work;
    // One line more than the table holds: 8193 entries of 81 bytes.
    work.WriteFile(QStringLiteral("full/base/memos.dat"),
                   QByteArray(qsizetype(MaxDescriptionLines + 1) * 81, '\0'));
    work.MakeFolder(QStringLiteral("other/base"));
    const auto otherCatalogue = std::make_unique<TCatalogue>();
    TCatalogue& other = *otherCatalogue;
    LoadCatalogue(catalogue, work.FilePath(QStringLiteral("full")));
    LoadCatalogue(other, work.FilePath(QStringLiteral("other")));
    EXPECT_TRUE(catalogue.CatalogueLoadFailed);
    EXPECT_EQ(CatalogueOverfullFiles(catalogue).size(), 1u);
    // The load itself did not throw. It set the flag, and the save refuses because of it.
    EXPECT_THROW(SaveCatalogue(catalogue, work.FilePath(QStringLiteral("full"))),
                 ECatalogueNotWhole);
    EXPECT_TRUE(CatalogueOverfullFiles(other).empty());
    EXPECT_TRUE(SaveCatalogue(other, work.FilePath(QStringLiteral("other"))));
}

} // namespace
