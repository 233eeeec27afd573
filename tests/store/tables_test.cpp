// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/tables.h"

#include "tests/store/storetestsupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks the global catalogue tables themselves: that unused slots read as empty, that a reset
// clears all of them, and that the entry readers stay inside the tables. The tests write straight
// into the arrays and counters, which outlive a test, so the fixture resets them before and after
// each one. Number 0 is never a real entry, and the counters therefore start at 1.
class Tables : public ::testing::Test {
protected:
    void SetUp() override { ResetCatalogue(); }
    void TearDown() override { ResetCatalogue(); }
};

// Looks at the raw bytes, so padding or a field that no test names is covered too.
bool AllZero(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

TEST_F(Tables, AnUntouchedSlotReadsAsAnEmptyFilm) {
    const TFilmRecord& film = Films[17];
    EXPECT_TRUE(TextOf(film.Title).isEmpty());
    EXPECT_TRUE(TextOf(film.PosterName).isEmpty());
    EXPECT_TRUE(TextOf(film.Cast4).isEmpty());
    // The flags are joined with |, so one that is set is enough to fail.
    EXPECT_EQ(film.IsFilm | film.IsCartoon | film.IsSoviet | film.IsRussian, 0);
    EXPECT_EQ(film.DescriptionRow, 0);
    EXPECT_EQ(Counters(), "1 1 1");
}

TEST_F(Tables, ResetEmptiesEveryTableAndCounter) {
    // The highest number is a valid index, so the array has a slot more than MaxFilms. Marks at
    // the far ends show a reset that stops early.
    AssignText(Films[MaxFilms].Title, "last");
    DescriptionRows[1].Lines[31] = 9;
    AssignText(DescriptionLines[MaxDescriptionLines], "line");
    NextFilm = 7;
    NextDescriptionRow = 8;
    NextDescriptionLine = 9;
    ResetCatalogue();
    EXPECT_TRUE(AllZero(Films, sizeof Films));
    EXPECT_TRUE(AllZero(DescriptionRows, sizeof DescriptionRows));
    EXPECT_TRUE(AllZero(DescriptionLines, sizeof DescriptionLines));
    EXPECT_EQ(Counters(), "1 1 1");
}

TEST_F(Tables, EntryReadersGiveAnEmptyEntryOutsideTheTable) {
    // Entry 0 holds junk here: a reader must not show it for number 0.
    std::memset(&Films[0], 0x41, sizeof Films[0]);
    std::memset(&DescriptionRows[0], 0x41, sizeof DescriptionRows[0]);
    std::memset(&DescriptionLines[0], 0x41, sizeof DescriptionLines[0]);
    AssignText(Films[1].Title, "first");
    AssignText(Films[MaxFilms].Title, "last");
    DescriptionRows[1].Lines[0] = 11;
    DescriptionRows[MaxDescriptionRows].Lines[0] = 12;
    AssignText(DescriptionLines[1], "one");
    AssignText(DescriptionLines[MaxDescriptionLines], "end");

    // Tries 0, the first number past the end and numbers far beyond it.
    for (unsigned n : {0u, MaxFilms + 1u, 65535u, 70000u})
        EXPECT_TRUE(AllZero(&FilmEntry(n), sizeof(TFilmRecord))) << n;
    for (unsigned n : {0u, MaxDescriptionRows + 1u, 65535u})
        EXPECT_TRUE(AllZero(&DescriptionRowEntry(n), sizeof(TDescriptionRow))) << n;
    for (unsigned n : {0u, MaxDescriptionLines + 1u, 65535u})
        EXPECT_TRUE(AllZero(&DescriptionLineEntry(n), sizeof(TDescriptionLine))) << n;

    // Compares addresses: for a valid number the reader gives the table's own entry, not a copy.
    EXPECT_EQ(&FilmEntry(1), &Films[1]);
    EXPECT_EQ(TextOf(FilmEntry(MaxFilms).Title), "last");
    EXPECT_EQ(DescriptionRowEntry(1).Lines[0], 11);
    EXPECT_EQ(DescriptionRowEntry(MaxDescriptionRows).Lines[0], 12);
    EXPECT_EQ(TextOf(DescriptionLineEntry(1)), "one");
    EXPECT_EQ(TextOf(DescriptionLineEntry(MaxDescriptionLines)), "end");
}

} // namespace
