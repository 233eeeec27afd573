// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/descriptionparser.h"

#include "toolkit/core/codepage.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Checks the parser that turns a pasted film description into separate fields. Test text is
// written as Unicode, converted by AnsiLines to the code page bytes the parser takes, and the
// parsed fields are converted back by the two Decoded overloads before comparison. The table
// fixture feeds whole descriptions through ParseLabelledDescription, while two plain tests call
// ParseLabelledLine and TextAfterSeparator directly. Throughout, a field without a value means no
// label matched, and an empty value means a label matched with nothing to store.
QList<QByteArray> AnsiLines(const QStringList& lines) {
    QList<QByteArray> result;
    for (const QString& line : lines)
        result.append(StringToAnsi(line));
    return result;
}

// Keeps a missing field apart from an empty one: nullopt stays nullopt, while an empty byte array
// becomes a present, empty string. Collapsing the two would make rows expecting None and rows
// expecting Empty indistinguishable.
std::optional<QString> Decoded(const std::optional<QByteArray>& field) {
    if (!field)
        return std::nullopt;
    return AnsiToString(*field);
}

// The overload for the cast, chosen by the optional's element type. Empty entries are kept, so the
// comparison covers the number and position of the lines as well as their text.
std::optional<QStringList> Decoded(const std::optional<QList<QByteArray>>& lines) {
    if (!lines)
        return std::nullopt;
    QStringList result;
    for (const QByteArray& line : *lines)
        result.append(AnsiToString(line));
    return result;
}

// Lines that no label matches, to move a label further down the text.
QStringList Filler(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(QStringLiteral("строка %1").arg(i));
    return lines;
}

// One row of the table: the input lines and the value expected for each field. Rows are
// initialised by position, so moving a member here silently shifts the expectations in every row.
struct TParseCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold just
    // letters, digits and underscores.
    const char* Name;
    QStringList Lines;
    std::optional<QString> Title, Category, Year, Duration, Premiere, Director;
    std::optional<QStringList> Cast;
};

class DescriptionParserTable : public ::testing::TestWithParam<TParseCase> {};

TEST_P(DescriptionParserTable, WritesTheRecognisedFields) {
    const TParseCase& c = GetParam();
    const TParsedDescription parsed = ParseLabelledDescription(AnsiLines(c.Lines));
    // Comparing optionals checks presence as well as value. EXPECT lets the remaining fields be
    // compared after a mismatch, so one run shows each field that is wrong.
    EXPECT_EQ(Decoded(parsed.Title), c.Title);
    EXPECT_EQ(Decoded(parsed.Category), c.Category);
    EXPECT_EQ(Decoded(parsed.Year), c.Year);
    EXPECT_EQ(Decoded(parsed.Duration), c.Duration);
    EXPECT_EQ(Decoded(parsed.Premiere), c.Premiere);
    EXPECT_EQ(Decoded(parsed.Director), c.Director);
    EXPECT_EQ(Decoded(parsed.Cast), c.Cast);
}

// A default QString is null, but Qt compares null and empty strings as equal, so it matches any
// empty decoded value.
const QString Empty;
// Converts to both optional types in TParseCase, so one name serves the text fields and the cast.
const auto None = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Cases, DescriptionParserTable,
    ::testing::Values(
        TParseCase{"worked_example",
                   {u"Название\tТихая пристань"_s, u"Категория\tДрама"_s, u"Год выпуска\t1968"_s,
                    u"Время\t01:24:00"_s, u"Премьера\t3 июня 1968"_s, u"Режиссер"_s,
                    u"Пётр Ковалёв"_s, u"В ролях\tАнна Соколова"_s, u"Игорь Белов"_s,
                    u"Мария Зуева"_s, u"Олег Руднев"_s, u"Вера Гусева"_s, u"Сергей Ланин"_s, Empty,
                    u"Молодой учитель приезжает в приморский посёлок."_s},
                   u"Тихая пристань"_s,
                   u"Драма"_s,
                   u"1968"_s,
                   u"01:24:00"_s,
                   u"3 июня 1968"_s,
                   u"Пётр Ковалёв"_s,
                   QStringList{u"Анна Соколова"_s, u"Игорь Белов"_s, u"Мария Зуева"_s,
                               u"Олег Руднев"_s, u"Вера Гусева"_s, u"Сергей Ланин"_s}},
        TParseCase{"empty_text", {}, None, None, None, None, None, None, None},
        TParseCase{"duration_after_tab",
                   {u"Время\t01:31:00"_s},
                   None,
                   None,
                   None,
                   u"01:31:00"_s,
                   None,
                   None,
                   None},
        // A matching label without a tab empties its box.
        TParseCase{"blank_instead_of_tab",
                   {u"Время 01:31:00"_s},
                   None,
                   None,
                   None,
                   Empty,
                   None,
                   None,
                   None},
        TParseCase{"label_alone", {u"Премьера"_s}, None, None, None, None, Empty, None, None},
        TParseCase{
            "nothing_after_tab", {u"Год выпуска\t"_s}, None, None, Empty, None, None, None, None},
        TParseCase{"label_is_a_prefix",
                   {u"Название фильма:\tЗеркало"_s},
                   u"Зеркало"_s,
                   None,
                   None,
                   None,
                   None,
                   None,
                   None},
        TParseCase{
            "shorter_than_label", {u"Врем\t01:00"_s}, None, None, None, None, None, None, None},
        TParseCase{"capitals_or_leading_blank",
                   {u"НАЗВАНИЕ\tА"_s, u" Категория\tБ"_s, u"\tГод выпуска\t1970"_s},
                   None,
                   None,
                   None,
                   None,
                   None,
                   None,
                   None},
        // The director's label spelt with ё is a different byte sequence.
        TParseCase{"director_with_yo",
                   {u"Режиссёр"_s, u"Пётр Ковалёв"_s},
                   None,
                   None,
                   None,
                   None,
                   None,
                   None,
                   None},
        TParseCase{"director_takes_next_line",
                   {u"Режиссер\tИван Петров"_s, u"Пётр Ковалёв"_s},
                   None,
                   None,
                   None,
                   None,
                   None,
                   u"Пётр Ковалёв"_s,
                   None},
        TParseCase{"director_on_last_line",
                   {u"Название\tА"_s, u"Режиссер\tИван Петров"_s},
                   u"А"_s,
                   None,
                   None,
                   None,
                   None,
                   Empty,
                   None},
        TParseCase{"cast_on_last_line",
                   {u"В ролях\tАнна Соколова"_s},
                   None,
                   None,
                   None,
                   None,
                   None,
                   None,
                   QStringList{u"Анна Соколова"_s, Empty, Empty, Empty, Empty, Empty}},
        TParseCase{"cast_without_tab",
                   {u"В ролях"_s, u"А"_s, u"Б"_s, Empty, u"Г"_s, u"Д"_s, u"Е"_s},
                   None,
                   None,
                   None,
                   None,
                   None,
                   None,
                   QStringList{Empty, u"А"_s, u"Б"_s, Empty, u"Г"_s, u"Д"_s}},
        // The copied cast lines are tested in their turn, and the last cast wins.
        TParseCase{"cast_lines_parsed_again",
                   {u"В ролях\tАнна"_s, u"Название\tЗеркало"_s, u"В ролях\tОлег"_s, u"Вера"_s},
                   u"Зеркало"_s,
                   None,
                   None,
                   None,
                   None,
                   None,
                   QStringList{u"Олег"_s, u"Вера"_s, Empty, Empty, Empty, Empty}},
        TParseCase{"later_label_wins",
                   {u"Категория\tДрама"_s, u"Категория\tКомедия"_s},
                   None,
                   u"Комедия"_s,
                   None,
                   None,
                   None,
                   None,
                   None},
        // The value is everything after the first tab, untrimmed.
        TParseCase{"second_tab_kept",
                   {u"Название\tА\tБ "_s},
                   u"А\tБ "_s,
                   None,
                   None,
                   None,
                   None,
                   None,
                   None},
        TParseCase{"value_untrimmed",
                   {u"Название\t  Зеркало  "_s},
                   u"  Зеркало  "_s,
                   None,
                   None,
                   None,
                   None,
                   None,
                   None},
        // Only lines 1 to 21 are tested; line 22 may still be a value.
        TParseCase{"title_on_line_22", Filler(21) << u"Название\tА"_s, None, None, None, None, None,
                   None, None},
        TParseCase{"title_on_line_21", Filler(20) << u"Название\tА"_s, u"А"_s, None, None, None,
                   None, None, None},
        TParseCase{"director_on_line_21",
                   Filler(20) << u"Режиссер"_s << u"Пётр Ковалёв"_s << u"Название\tА"_s, None, None,
                   None, None, None, u"Пётр Ковалёв"_s, None},
        TParseCase{"cast_on_line_21",
                   Filler(20) << u"В ролях\tА"_s << u"Б"_s << u"В"_s << u"Г"_s << u"Д"_s << u"Е"_s
                              << u"Ж"_s,
                   None, None, None, None, None, None,
                   QStringList{u"А"_s, u"Б"_s, u"В"_s, u"Г"_s, u"Д"_s, u"Е"_s}}),
    [](const ::testing::TestParamInfo<TParseCase>& testCase) {
        // Names each test after its row, so a failure shows "worked_example" where the default
        // would be an index.
        return std::string(testCase.param.Name);
    });

// The return value tells the caller that a cast starts here; other recognised labels are written
// straight into result and return false, just as an unmatched line does.
TEST(DescriptionParser, LabelledLineReportsTheCastLabelOnly) {
    // Shared by all three calls, so the checks at the end also show that the unmatched third line
    // left the stored title alone.
    TParsedDescription result;
    EXPECT_TRUE(ParseLabelledLine(StringToAnsi(u"В ролях:\tА"), "", result));
    EXPECT_FALSE(ParseLabelledLine(StringToAnsi(u"Название\tА"), "", result));
    // Agrees with the cast label for its first five characters, "В рол", and then differs; a
    // partial match must not count.
    EXPECT_FALSE(ParseLabelledLine(StringToAnsi(u"В роли\tА"), "", result));
    EXPECT_EQ(result.Title, StringToAnsi(u"А"));
    EXPECT_FALSE(result.Cast.has_value()); // gathered by the caller
}

// The separator comes first and the text second. The result is empty when the separator is
// missing, is itself empty or ends the text. With "::", the text "a:b" holds just half of the
// separator and gives nothing, while "a::b" gives "b".
TEST(TextAfterSeparator, IsTheRestAfterTheFirstOccurrence) {
    struct {
        // Views onto string literals, which live for the whole program, so the table holds no
        // dangling data.
        QByteArrayView Separator, Text;
        QByteArray Result;
    } const cases[] = {
        {"\t", "a\tb\tc", "b\tc"}, {"\t", "abc", ""}, {"\t", "abc\t", ""}, {"\t", "\t", ""},
        {"::", "a::b", "b"},       {"::", "a:b", ""}, {"", "abc", ""},     {"\t", "", ""},
    };
    // Streaming data() relies on the terminating zero of the literals; a QByteArrayView in general
    // does not promise one.
    for (const auto& c : cases)
        EXPECT_EQ(TextAfterSeparator(c.Separator, c.Text), c.Result) << c.Text.data();
}

} // namespace
