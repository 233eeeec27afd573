/*
 * Checks PosterPath one table row at a time: a poster name either becomes a .jpg path below
 * base/posters or is refused.
 */
#include "mainwindow/posterpath.h"

#include "toolkit/core/codepage.h"

#include <gtest/gtest.h>

namespace {

struct TPathCase {
    const char* Name;
    // Carries its own length, so a row can hold a zero byte: taken from the literal without the 5,
    // "ab\0cd" would end after "ab".
    QByteArray PosterName;
    // Empty when the name must give no path. Dots are refused only as the whole name: ".." gives
    // none, while "..a" gives base/posters/..a.jpg.
    std::optional<QString> Path;
};

class PosterPathTable : public ::testing::TestWithParam<TPathCase> {};

TEST_P(PosterPathTable, FollowsTheRule) {
    const TPathCase& c = GetParam();
    EXPECT_EQ(PosterPath(c.PosterName), c.Path);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PosterPathTable,
    ::testing::Values(
        TPathCase{"drawn_name", "k3v9x0qz2a", QStringLiteral("base/posters/k3v9x0qz2a.jpg")},
        TPathCase{"short_name", "a", QStringLiteral("base/posters/a.jpg")},
        TPathCase{"letter_case_kept", "AbC", QStringLiteral("base/posters/AbC.jpg")},
        TPathCase{"cut_to_ten_bytes", "0123456789xyz",
                  QStringLiteral("base/posters/0123456789.jpg")},
        // Only the first ten bytes are the name: what follows them cannot matter.
        TPathCase{"separator_after_ten", "0123456789/../x",
                  QStringLiteral("base/posters/0123456789.jpg")},
        TPathCase{"windows_1251", StringToAnsi(u"Постер"),
                  QStringLiteral("base/posters/Постер.jpg")},
        TPathCase{"blank_and_dots", "a b.c", QStringLiteral("base/posters/a b.c.jpg")},
        TPathCase{"empty", "", std::nullopt}, TPathCase{"slash", "../records", std::nullopt},
        TPathCase{"leading_slash", "/etc/x", std::nullopt},
        TPathCase{"backslash", "..\\x", std::nullopt},
        TPathCase{"inner_backslash", "a\\b", std::nullopt},
        TPathCase{"nul_byte", QByteArray("ab\0cd", 5), std::nullopt},
        TPathCase{"dot", ".", std::nullopt}, TPathCase{"dot_dot", "..", std::nullopt},
        TPathCase{"dots_then_letter", "..a", QStringLiteral("base/posters/..a.jpg")}),
    [](const ::testing::TestParamInfo<TPathCase>& testCase) {
        // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
        // underscores and no duplicates, so each row's Name must keep to that.
        return std::string(testCase.param.Name);
    });

} // namespace
