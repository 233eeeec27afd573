// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/descriptionparser.h"

#include "toolkit/core/codepage.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Checks the parser that turns labelled description lines into film fields. Most checks run
// through one table: a case's lines are encoded to ANSI bytes, parsed as a whole text, and every
// resulting field is decoded again and compared with what the case expects. An unset field means
// that no label was found, while a set but empty one means a label without a value, and the
// helpers keep the two apart. Two tests at the end call the single-line step and the separator
// helper directly.
QList<QByteArray> AnsiLines(const QStringList& lines) {
    QList<QByteArray> result;
    for (const QString& line : lines)
        result.append(StringToAnsi(line));
    return result;
}

// Passes an unset field on as nullopt and turns a set but empty one into an empty string, so the
// comparison still tells a missing label from a label without a value.
std::optional<QString> Decoded(const std::optional<QByteArray>& field) {
    if (!field)
        return std::nullopt;
    return AnsiToString(*field);
}

// Keeps empty lines as entries of their own, so the comparison also covers how a short cast is
// padded.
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

// A case names only the fields the text sets; the others stay unset.
struct TParseCase {
    const char* Name = "";
    QStringList Lines{};
    std::optional<QString> Title{}, Category{}, Year{}, Duration{}, Premiere{}, Director{};
    // When set, holds exactly six entries: the rest of the label's own line and the five lines
    // after it, with empty strings where the text ends early.
    std::optional<QStringList> Cast{};
};

class DescriptionParserTable : public ::testing::TestWithParam<TParseCase> {};

// Compares all seven fields in every case, so a case proves not only the values it names but also
// that the text set nothing else.
TEST_P(DescriptionParserTable, WritesTheRecognisedFields) {
    const TParseCase& c = GetParam();
    const TParsedDescription parsed = ParseLabelledDescription(AnsiLines(c.Lines));
    EXPECT_EQ(Decoded(parsed.Title), c.Title);
    EXPECT_EQ(Decoded(parsed.Category), c.Category);
    EXPECT_EQ(Decoded(parsed.Year), c.Year);
    EXPECT_EQ(Decoded(parsed.Duration), c.Duration);
    EXPECT_EQ(Decoded(parsed.Premiere), c.Premiere);
    EXPECT_EQ(Decoded(parsed.Director), c.Director);
    EXPECT_EQ(Decoded(parsed.Cast), c.Cast);
}

// Given to an expected field, this makes a set optional holding no text, which is not the same as
// leaving the field out. QString compares a null string equal to an empty one, so either form of
// the parser's result matches.
const QString Empty;

INSTANTIATE_TEST_SUITE_P(
    Cases, DescriptionParserTable,
    ::testing::Values(
        TParseCase{.Name = "worked_example",
                   .Lines = {u"Название\tТихая пристань"_s, u"Категория\tДрама"_s,
                             u"Год выпуска\t1968"_s, u"Время\t01:24:00"_s,
                             u"Премьера\t3 июня 1968"_s, u"Режиссер"_s, u"Пётр Ковалёв"_s,
                             u"В ролях\tАнна Соколова"_s, u"Игорь Белов"_s, u"Мария Зуева"_s,
                             u"Олег Руднев"_s, u"Вера Гусева"_s, u"Сергей Ланин"_s, Empty,
                             u"Молодой учитель приезжает в приморский посёлок."_s},
                   .Title = u"Тихая пристань"_s,
                   .Category = u"Драма"_s,
                   .Year = u"1968"_s,
                   .Duration = u"01:24:00"_s,
                   .Premiere = u"3 июня 1968"_s,
                   .Director = u"Пётр Ковалёв"_s,
                   .Cast = QStringList{u"Анна Соколова"_s, u"Игорь Белов"_s, u"Мария Зуева"_s,
                                       u"Олег Руднев"_s, u"Вера Гусева"_s, u"Сергей Ланин"_s}},
        TParseCase{.Name = "empty_text"},
        TParseCase{.Name = "duration_after_tab",
                   .Lines = {u"Время\t01:31:00"_s},
                   .Duration = u"01:31:00"_s},
        // A matching label without a tab empties its box.
        TParseCase{
            .Name = "blank_instead_of_tab", .Lines = {u"Время 01:31:00"_s}, .Duration = Empty},
        TParseCase{.Name = "label_alone", .Lines = {u"Премьера"_s}, .Premiere = Empty},
        TParseCase{.Name = "nothing_after_tab", .Lines = {u"Год выпуска\t"_s}, .Year = Empty},
        TParseCase{.Name = "label_is_a_prefix",
                   .Lines = {u"Название фильма:\tЗеркало"_s},
                   .Title = u"Зеркало"_s},
        TParseCase{.Name = "shorter_than_label", .Lines = {u"Врем\t01:00"_s}},
        TParseCase{.Name = "capitals_or_leading_blank",
                   .Lines = {u"НАЗВАНИЕ\tА"_s, u" Категория\tБ"_s, u"\tГод выпуска\t1970"_s}},
        // The director's label spelt with ё is a different byte sequence.
        TParseCase{.Name = "director_with_yo", .Lines = {u"Режиссёр"_s, u"Пётр Ковалёв"_s}},
        TParseCase{.Name = "director_takes_next_line",
                   .Lines = {u"Режиссер\tИван Петров"_s, u"Пётр Ковалёв"_s},
                   .Director = u"Пётр Ковалёв"_s},
        TParseCase{.Name = "director_on_last_line",
                   .Lines = {u"Название\tА"_s, u"Режиссер\tИван Петров"_s},
                   .Title = u"А"_s,
                   .Director = Empty},
        TParseCase{.Name = "cast_on_last_line",
                   .Lines = {u"В ролях\tАнна Соколова"_s},
                   .Cast = QStringList{u"Анна Соколова"_s, Empty, Empty, Empty, Empty, Empty}},
        TParseCase{.Name = "cast_without_tab",
                   .Lines = {u"В ролях"_s, u"А"_s, u"Б"_s, Empty, u"Г"_s, u"Д"_s, u"Е"_s},
                   .Cast = QStringList{Empty, u"А"_s, u"Б"_s, Empty, u"Г"_s, u"Д"_s}},
        // The copied cast lines are tested in their turn, and the last cast wins.
        TParseCase{
            .Name = "cast_lines_parsed_again",
            .Lines = {u"В ролях\tАнна"_s, u"Название\tЗеркало"_s, u"В ролях\tОлег"_s, u"Вера"_s},
            .Title = u"Зеркало"_s,
            .Cast = QStringList{u"Олег"_s, u"Вера"_s, Empty, Empty, Empty, Empty}},
        TParseCase{.Name = "later_label_wins",
                   .Lines = {u"Категория\tДрама"_s, u"Категория\tКомедия"_s},
                   .Category = u"Комедия"_s},
        // The value is everything after the first tab, untrimmed.
        TParseCase{.Name = "second_tab_kept", .Lines = {u"Название\tА\tБ "_s}, .Title = u"А\tБ "_s},
        TParseCase{.Name = "value_untrimmed",
                   .Lines = {u"Название\t  Зеркало  "_s},
                   .Title = u"  Зеркало  "_s},
        // Only lines 1 to 21 are tested; line 22 may still be a value.
        TParseCase{.Name = "title_on_line_22", .Lines = Filler(21) << u"Название\tА"_s},
        TParseCase{
            .Name = "title_on_line_21", .Lines = Filler(20) << u"Название\tА"_s, .Title = u"А"_s},
        TParseCase{.Name = "director_on_line_21",
                   .Lines = Filler(20) << u"Режиссер"_s << u"Пётр Ковалёв"_s << u"Название\tА"_s,
                   .Director = u"Пётр Ковалёв"_s},
        TParseCase{.Name = "cast_on_line_21",
                   .Lines = Filler(20) << u"В ролях\tА"_s << u"Б"_s << u"В"_s << u"Г"_s << u"Д"_s
                                       << u"Е"_s << u"Ж"_s,
                   .Cast = QStringList{u"А"_s, u"Б"_s, u"В"_s, u"Г"_s, u"Д"_s, u"Е"_s}}),
    [](const ::testing::TestParamInfo<TParseCase>& testCase) {
        // Becomes the last part of the test's name. gtest accepts only letters, digits and
        // underscores here and needs each name to be unique within the suite, so a new case must
        // keep to that.
        return std::string(testCase.param.Name);
    });

// The return value tells the caller to gather a cast; it does not say whether the line was
// recognised. The title line returns false although its value is written.
TEST(DescriptionParser, LabelledLineReportsTheCastLabelOnly) {
    // Shared by all three calls, so the checks at the end also show that the unmatched third line
    // left the title alone.
    TParsedDescription result;
    EXPECT_TRUE(ParseLabelledLine(StringToAnsi(u"В ролях:\tА"), "", result));
    EXPECT_FALSE(ParseLabelledLine(StringToAnsi(u"Название\tА"), "", result));
    // Differs from the label "В ролях" at the sixth character and so matches nothing, whereas "В
    // ролях:" above matches because the label is a prefix of it.
    EXPECT_FALSE(ParseLabelledLine(StringToAnsi(u"В роли\tА"), "", result));
    EXPECT_EQ(result.Title, StringToAnsi(u"А"));
    EXPECT_FALSE(result.Cast.has_value()); // gathered by the caller
}

// A separator that does not occur gives an empty result, not the whole text: "a:b" holds no "::"
// and yields nothing. An empty separator also yields nothing.
TEST(TextAfterSeparator, IsTheRestAfterTheFirstOccurrence) {
    struct {
        // Both views point at string literals, which outlive the array and end in a null byte; the
        // failure message below relies on that when it prints the text through data().
        QByteArrayView Separator, Text;
        QByteArray Result;
    } const cases[] = {
        {"\t", "a\tb\tc", "b\tc"}, {"\t", "abc", ""}, {"\t", "abc\t", ""}, {"\t", "\t", ""},
        {"::", "a::b", "b"},       {"::", "a:b", ""}, {"", "abc", ""},     {"\t", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextAfterSeparator(c.Separator, c.Text), c.Result) << c.Text.data();
}

} // namespace
