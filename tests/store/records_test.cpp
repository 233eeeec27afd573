// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/records.h"

#include "tests/store/storetestsupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks the fixed-size text fields of the records, which hold a length and a character array
// without a terminator. Text goes in through AssignText as bytes or AssignString as a Qt string
// converted to Windows-1251, and is read back with TextOf or StringOf. Writing cuts at the
// capacity, and reading never goes past it.
TEST(ShortString, AssignmentKeepsTheFirstCapacityCharacters) {
    TFilmRecord film{};
    const QByteArray title(141, 'T');
    AssignText(film.Title, title + "X");
    EXPECT_EQ(film.Title.Length, 140);
    EXPECT_EQ(TextOf(film.Title), title.left(140));

    AssignText(film.Year, "19671");
    EXPECT_EQ(TextOf(film.Year), "1967");

    // Cut by characters of the code page, not by UTF-8 bytes.
    AssignString(film.Title, QString(141, QChar(0x0416))); // Ж
    EXPECT_EQ(film.Title.Length, 140);
    EXPECT_EQ(StringOf(film.Title), QString(140, QChar(0x0416)));
}

TEST(ShortString, AssignmentWritesOnlyTheLengthAndTheText) {
    TShortString<10> field;
    std::memset(&field, '#', sizeof field);
    AssignText(field, "abcdef");
    AssignText(field, "xy");
    EXPECT_EQ(field.Length, 2);
    EXPECT_EQ(TextOf(field), "xy");
    // "xy" replaces two characters; "cdef" from the longer text and the four '#' fill bytes stay,
    // since the length alone marks the end.
    EXPECT_EQ(QByteArray(field.Chars, 10), "xycdef####");

    AssignText(field, "");
    EXPECT_EQ(field.Length, 0);
    EXPECT_TRUE(TextOf(field).isEmpty());
    EXPECT_EQ(QByteArray(field.Chars, 10), "xycdef####");
}

TEST(ShortString, DamagedLengthReadsAsTheCapacity) {
    // A neighbouring field right after the text shows whether a reader leaves it.
    TFilmRecord film{};
    std::memset(film.Year.Chars, '9', sizeof film.Year.Chars);
    // Far above the capacity of 4; a reader that trusted it would run on into the 'D's of
    // Duration.
    film.Year.Length = 250;
    std::memset(film.Duration.Chars, 'D', sizeof film.Duration.Chars);
    EXPECT_EQ(TextOf(film.Year), "9999");
    EXPECT_EQ(StringOf(film.Year), QStringLiteral("9999"));
    EXPECT_EQ(film.Year.Length, 250) << "reading changes nothing";
}

TEST(ShortString, QtStringsCrossAsWindows1251) {
    TShortString<20> field{};
    AssignString(field, QStringLiteral("Вий, 1967"));
    // Each Cyrillic letter takes one byte here, though two in UTF-8.
    EXPECT_EQ(TextOf(field), QByteArrayView("\xC2\xE8\xE9, 1967"));
    EXPECT_EQ(StringOf(field), QStringLiteral("Вий, 1967"));

    // A character the code page cannot hold is stored as one '?'.
    AssignString(field, QStringLiteral("a\u4E2Db"));
    EXPECT_EQ(TextOf(field), "a?b");
}

TEST(ShortString, TextMayBeAssignedFromItsOwnField) {
    TShortString<8> field{};
    AssignText(field, "abcdef");
    // Source and target overlap, so the copy must not spoil characters it has yet to read.
    AssignText(field, TextOf(field).sliced(2));
    EXPECT_EQ(TextOf(field), "cdef");
}

} // namespace
