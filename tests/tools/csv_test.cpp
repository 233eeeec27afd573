// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/csv.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Checks the CSV reader and writer with tables of cases. A case struct, a parameterised test body
// and a list of values make up each suite, and the struct's Case string becomes the name of the
// test. Reading cases compare the records and the line each starts on, refusals compare the
// reported place and message, and writing cases compare the exact text. Expected and actual
// records both pass through the Shown overloads, so a mismatch prints as readable text. The last
// test joins the two halves by reading back what CsvText wrote.
struct TExpectedRecord {
    int Line;
    QStringList Fields;
};

// The records as one readable text, for comparisons that print what differs.
std::string Shown(const QList<TCsvRecord>& records) {
    QString shown;
    for (const TCsvRecord& record : records) {
        shown += QStringLiteral("%1:").arg(record.Line);
        for (const QString& field : record.Fields)
            shown += QStringLiteral(" [%1]").arg(field);
        shown += '\n';
    }
    return shown.toStdString();
}

// Converts the expected records to the reader's own type and hands them to the overload above, so
// one formatter serves both sides of a comparison. The two structs declare their members in
// opposite order, which is why fields and line change places in the braces.
std::string Shown(const std::vector<TExpectedRecord>& records) {
    QList<TCsvRecord> asRead;
    for (const TExpectedRecord& record : records)
        asRead.append(TCsvRecord{record.Fields, record.Line});
    return Shown(asRead);
}

// The case tables fill this by position, so a change in the order of the members has to be made in
// them too. Line numbers in Records count from 1.
struct TReadCase {
    const char* Case;
    QString Text;
    std::vector<TExpectedRecord> Records;
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const TReadCase& testCase, std::ostream* os) {
    *os << testCase.Case;
}

class CsvReads : public ::testing::TestWithParam<TReadCase> {};

TEST_P(CsvReads, TheRecordsAndTheLinesTheyStartOn) {
    const TCsvTable table = ReadCsv(GetParam().Text);
    // The streamed message is evaluated only when the assertion fails, that is, when Error holds
    // something, so dereferencing it there is valid.
    ASSERT_FALSE(table.Error) << table.Error->Text().toStdString();
    EXPECT_EQ(Shown(table.Records), Shown(GetParam().Records));
}

INSTANTIATE_TEST_SUITE_P(
    Rfc4180, CsvReads,
    ::testing::Values(
        TReadCase{"RecordsEndWithCrLf",
                  "aaa,bbb,ccc\r\nzzz,yyy,xxx\r\n",
                  {{1, {"aaa", "bbb", "ccc"}}, {2, {"zzz", "yyy", "xxx"}}}},
        TReadCase{"LastRecordWithoutLineBreak",
                  "aaa,bbb,ccc\r\nzzz,yyy,xxx",
                  {{1, {"aaa", "bbb", "ccc"}}, {2, {"zzz", "yyy", "xxx"}}}},
        TReadCase{"RecordsEndWithLf", "a,b\nc,d\n", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
        TReadCase{
            "LfAndCrLfMixed", "a\r\nb\nc\r\nd", {{1, {"a"}}, {2, {"b"}}, {3, {"c"}}, {4, {"d"}}}},
        TReadCase{"SpacesArePartOfTheField", " aaa , bbb ", {{1, {" aaa ", " bbb "}}}},
        TReadCase{"QuotedFields",
                  "\"aaa\",\"bbb\",\"ccc\"\r\nzzz,yyy,xxx",
                  {{1, {"aaa", "bbb", "ccc"}}, {2, {"zzz", "yyy", "xxx"}}}},
        TReadCase{"QuotedFieldAtTheVeryEnd", "a,\"bbb\"", {{1, {"a", "bbb"}}}},
        TReadCase{"CrLfInsideQuotesIsKeptAndCounted",
                  "\"aaa\",\"b\r\nbb\",\"ccc\"\r\nzzz,yyy,xxx",
                  {{1, {"aaa", "b\r\nbb", "ccc"}}, {3, {"zzz", "yyy", "xxx"}}}},
        TReadCase{"SeveralLfInsideQuotes",
                  "\"one\ntwo\nthree\",x\nnext",
                  {{1, {"one\ntwo\nthree", "x"}}, {4, {"next"}}}},
        TReadCase{"QuotedLineBreakAtTheStartAndEnd", "\"\nmid\n\"\n", {{1, {"\nmid\n"}}}},
        TReadCase{"CommaInsideQuotes", "\"a,b\",c", {{1, {"a,b", "c"}}}},
        TReadCase{"DoubledQuotes", "\"aaa\",\"b\"\"bb\",\"ccc\"", {{1, {"aaa", "b\"bb", "ccc"}}}},
        TReadCase{"OnlyADoubledQuote", "\"\"\"\"", {{1, {"\""}}}},
        TReadCase{"DoubledQuotesAtBothEnds", "\"\"\"x\"\"\"", {{1, {"\"x\""}}}},
        TReadCase{"EmptyQuotedFields", "\"\",\"\"\r\n\"\"", {{1, {"", ""}}, {2, {""}}}},
        TReadCase{
            "EmptyFields", ",,\r\na,\r\n,b", {{1, {"", "", ""}}, {2, {"a", ""}}, {3, {"", "b"}}}},
        TReadCase{"EmptyLineIsOneEmptyField",
                  "a\r\n\r\nb\n\nc",
                  {{1, {"a"}}, {2, {""}}, {3, {"b"}}, {4, {""}}, {5, {"c"}}}},
        TReadCase{"OnlyALineBreak", "\r\n", {{1, {""}}}}, TReadCase{"NothingAtAll", "", {}},
        TReadCase{"ByteOrderMarkSkipped", QStringLiteral("\uFEFFa,b\r\n"), {{1, {"a", "b"}}}},
        TReadCase{"CyrillicTexts",
                  QStringLiteral("Название,Режиссёр\r\n\"Тихая \"\"пристань\"\"\",Пётр Ковалёв"),
                  {{1, {QStringLiteral("Название"), QStringLiteral("Режиссёр")}},
                   {2, {QStringLiteral("Тихая \"пристань\""), QStringLiteral("Пётр Ковалёв")}}}}),
    [](const auto& testCase) { return std::string(testCase.param.Case); });

// Line and Field both count from 1. Said is just a piece of the expected message, so the rest of
// the wording may change without breaking the case.
struct TMalformedCase {
    const char* Case;
    QString Text;
    int Line;
    int Field;
    const char* Said;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the struct it prints.
void PrintTo(const TMalformedCase& testCase, std::ostream* os) {
    *os << testCase.Case;
}

class CsvRefuses : public ::testing::TestWithParam<TMalformedCase> {};

TEST_P(CsvRefuses, WithTheLineAndFieldAndNoRecords) {
    const TCsvTable table = ReadCsv(GetParam().Text);
    ASSERT_TRUE(table.Error) << Shown(table.Records);
    EXPECT_EQ(table.Error->Line, GetParam().Line);
    EXPECT_EQ(table.Error->Field, GetParam().Field);
    EXPECT_TRUE(table.Error->Message.contains(GetParam().Said))
        << table.Error->Message.toStdString();
    EXPECT_TRUE(table.Error->Text().startsWith(
        QStringLiteral("line %1, field %2: ").arg(GetParam().Line).arg(GetParam().Field)))
        << table.Error->Text().toStdString();
    EXPECT_TRUE(table.Records.isEmpty()) << Shown(table.Records);
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, CsvRefuses,
    ::testing::Values(
        TMalformedCase{"QuoteInsideUnquotedField", "aaa,b\"bb,ccc", 1, 2, "quote inside"},
        TMalformedCase{"QuoteEndingUnquotedField", "x\r\nab\"", 2, 1, "quote inside"},
        TMalformedCase{"QuoteAfterLeadingSpace", " \"a\"", 1, 1, "quote inside"},
        TMalformedCase{"QuoteOnALaterLine", "a\r\nb\r\nc,d,e\"f", 3, 3, "quote inside"},
        TMalformedCase{"TextAfterClosingQuote", "\"aaa\"x,b", 1, 1, "after the closing quote"},
        TMalformedCase{"SpaceAfterClosingQuote", "a,\"b\" ,c", 1, 2, "after the closing quote"},
        TMalformedCase{"TextAfterQuoteThatSpansLines", "\"a\nb\"c", 2, 1,
                       "after the closing quote"},
        TMalformedCase{"UnterminatedAtTheEnd", "a,\"bbb", 1, 2, "no closing quote"},
        TMalformedCase{"UnterminatedReportsItsStartLine", "x\r\ny,\"open\r\nmore\r\n", 2, 2,
                       "no closing quote"},
        TMalformedCase{"DoubledQuoteThenEnd", "\"a\"\"", 1, 1, "no closing quote"},
        TMalformedCase{"LoneQuote", "\"", 1, 1, "no closing quote"},
        TMalformedCase{"CarriageReturnWithoutLineFeed", "a\rb", 1, 1, "carriage return"},
        TMalformedCase{"CarriageReturnAfterQuotedField", "\"a\"\r", 1, 1, "carriage return"}),
    [](const auto& testCase) { return std::string(testCase.param.Case); });

struct TWriteCase {
    const char* Case;
    QStringList Fields;
    QString Text;
};

void PrintTo(const TWriteCase& testCase, std::ostream* os) {
    *os << testCase.Case;
}

class CsvWrites : public ::testing::TestWithParam<TWriteCase> {};

TEST_P(CsvWrites, QuotingOnlyWhatNeedsIt) {
    EXPECT_EQ(CsvRecordText(GetParam().Fields).toStdString(), GetParam().Text.toStdString());
}

// A comma, a quote, a carriage return or a line feed puts the field in quotes; spaces do not.
// Quotes inside are doubled, so b"bb becomes "b""bb". A single empty field is written as "" to
// differ from a record without fields, which is a bare line break.
INSTANTIATE_TEST_SUITE_P(
    Rfc4180, CsvWrites,
    ::testing::Values(TWriteCase{"PlainFields", {"aaa", "bbb", "ccc"}, "aaa,bbb,ccc\r\n"},
                      TWriteCase{"SpacesLeftAsTheyAre", {" a ", "b c"}, " a ,b c\r\n"},
                      TWriteCase{"Comma", {"a,b", "c"}, "\"a,b\",c\r\n"},
                      TWriteCase{"Quote", {"b\"bb"}, "\"b\"\"bb\"\r\n"},
                      TWriteCase{"OnlyAQuote", {"\""}, "\"\"\"\"\r\n"},
                      TWriteCase{"LineFeed", {"one\ntwo", "x"}, "\"one\ntwo\",x\r\n"},
                      TWriteCase{"CarriageReturn", {"a\rb"}, "\"a\rb\"\r\n"},
                      TWriteCase{"CrLf", {"a\r\nb"}, "\"a\r\nb\"\r\n"},
                      TWriteCase{"EmptyFields", {"", "", ""}, ",,\r\n"},
                      TWriteCase{"OneEmptyFieldIsQuoted", {""}, "\"\"\r\n"},
                      TWriteCase{"NoFields", {}, "\r\n"},
                      TWriteCase{"Cyrillic",
                                 {QStringLiteral("Тихая пристань"), QStringLiteral("Драма")},
                                 QStringLiteral("Тихая пристань,Драма\r\n")}),
    [](const auto& testCase) { return std::string(testCase.param.Case); });

TEST(Csv, TextIsEveryRecordInTurn) {
    EXPECT_EQ(CsvText({{"a", "b"}, {"c,d"}, {""}}), QStringLiteral("a,b\r\n\"c,d\"\r\n\"\"\r\n"));
    // No records give no text at all, not even a line break.
    EXPECT_TRUE(CsvText({}).isEmpty());
}

// Whatever the writer writes, the reader gives back field for field, with the
// lines that the quoted line breaks push on.
TEST(Csv, ReadsBackWhatItWrites) {
    // A record without fields has no place here: it is written as a bare line break, which reads
    // back as one empty field.
    const QList<QStringList> records = {
        {"Номер", "Название", "Описание"},
        {"1", "Тихая \"пристань\"", "Первая строка\nВторая, с запятой\n\nЧетвёртая"},
        {""},
        {"", ""},
        {"\"", ",", "\r\n", "\r", " "},
        {"last"},
    };
    const TCsvTable table = ReadCsv(CsvText(records));
    ASSERT_FALSE(table.Error) << table.Error->Text().toStdString();
    // Fatal, because the loop below indexes the records that were read by the positions of those
    // written.
    ASSERT_EQ(table.Records.size(), records.size());
    const std::vector<int> lines = {1, 2, 6, 7, 8, 10};
    for (qsizetype i = 0; i < records.size(); ++i) {
        EXPECT_EQ(table.Records[i].Fields, records[i]) << "record " << i;
        EXPECT_EQ(table.Records[i].Line, lines[static_cast<std::size_t>(i)]) << "record " << i;
    }
}

} // namespace
