// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolfixture.h"
#include "toolrun.h"

#include "tools/toolio.h"

#include "store/cataloguefiles.h"
#include "store/filmstore.h"
#include "store/tables.h"
#include "tests/store/failingsave.h"
#include "tests/store/filecallslayer.h"
#include "tests/store/filmprinter.h"
#include "tests/store/storetestsupport.h"
#include "tests/support/workfolder.h"
#include "tests/toolkit/graphics/graphics_fixtures.h"
#include "tests/toolkit/graphics/handmadejpeg.h"
#include "toolkit/graphics/bitmap.h"
#include "toolkit/graphics/jpegimage.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace {

// The good catalogue and films that try the edges of the fields: full fields of
// Cyrillic text, a full description of 32 lines, quotes, commas and semicolons,
// cast lines with gaps, every pair of flags, no hash.
void WriteRichCatalogue(const QString& folder) {
    // The good catalogue is loaded back after it is written, so the tables in memory hold its
    // films when the two others are put after them. The round trip below counts 5 films: the 3 of
    // the good catalogue and these 2.
    WriteGoodCatalogue(folder);
    LoadCatalogue(folder);
    TFilmFields full;
    // 140 characters is the full width of the title; the --truncate test below cuts a title of 150
    // to this length. Every character is a Cyrillic letter, which takes two bytes in UTF-8, so a
    // limit counted in bytes of the exchanged file would show here.
    full.Title = QString(140, QChar(0x0416));
    full.Category = QStringLiteral("Комедия, \"семейная\"; 1+1");
    full.Year = QStringLiteral("1977");
    full.Duration = QStringLiteral("01:02:03");
    full.Premiere = QString(20, 'x');
    full.Director = QString(64, QChar(0x044F));
    full.Cast = {QString(), QStringLiteral("Второй"), QString(), QString(80, 'c')};
    full.IsCartoon = true;
    full.IsRussian = true;
    full.PosterName = QStringLiteral("abcdefghij");
    // 32 lines is the most a description takes; a list of 33 is refused in the bad input below.
    // The number makes the lines differ, so a swapped or lost line is seen, and the quotes and the
    // comma must be escaped in a CSV.
    for (int j = 1; j <= 32; ++j)
        full.Description.append(QStringLiteral("Строка %1, \"с кавычками\"").arg(j));
    // NextFilm is read again for the second film, so it has to have moved on with the first one.
    // If it had not, the plain film would take the place of the full one and the round trip would
    // count 4 films.
    PutFilm(NextFilm, full);
    TFilmFields plain;
    plain.Title = QStringLiteral("Без флагов");
    plain.MagnetHash = QStringLiteral("0123456789ABCDEF0123456789abcdef01234567");
    PutFilm(NextFilm, plain);
    SaveTables(folder);
}

// The parameter is the name of the format. It serves both as the value of --format and as the
// ending of the exported file.
class RoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(RoundTrip, ExportImportIntoAnEmptyFolderExportGivesTheSame) {
    WorkFolder work;
    WriteRichCatalogue(work.FilePath("from"));
    // The films are read before the first export, so the last check compares the new catalogue
    // with what the old one held before the tool ran on it.
    const std::vector<TFilmFields> films = FilmsLoadedFrom(work.FilePath("from"));
    const QString file = work.FilePath(QStringLiteral("films.%1").arg(GetParam()));
    const TToolRun first =
        RunTool({"export", work.FilePath("from"), "--format", GetParam(), "-o", file});
    ASSERT_EQ(first.Code, ToolDone) << first.Err.toStdString();
    // With -o the export goes to the file and standard output stays empty. The second export below
    // has no -o, so its text arrives in Out and can be compared with that file.
    EXPECT_TRUE(first.Out.isEmpty());

    // The folder "to" does not exist yet: the import makes a catalogue there, so all 5 films count
    // as new and take the numbers from 1 on, in the order of the file.
    const TToolRun import = RunTool({"import", work.FilePath("to"), file});
    ASSERT_EQ(import.Code, ToolDone) << import.Err.toStdString();
    EXPECT_EQ(import.Out, "Imported 5 films: 5 new, 0 replaced; 0 posters made\n");

    const TToolRun second = RunTool({"export", work.FilePath("to"), "--format", GetParam()});
    ASSERT_EQ(second.Code, ToolDone) << second.Err.toStdString();
    // Out is text, the file is bytes, so Out is turned into UTF-8 before the two are compared byte
    // for byte.
    EXPECT_EQ(second.Out.toUtf8(), work.ReadFile(QFileInfo(file).fileName()));
    // Equal exports are not enough: a field that the export left out both times would go unseen.
    // Comparing the stored films closes that gap.
    EXPECT_EQ(FilmsLoadedFrom(work.FilePath("to")), films);
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip, ::testing::Values("json", "csv"));

TEST(Import, NewFilmsGoFromNextFilmOnAndTheOthersStay) {
    WorkFolder work;
    WriteGoodCatalogue(work.Path());
    const std::vector<TFilmFields> before = FilmsLoadedFrom(work.Path());
    // The number 1 in the first row names a film that exists, but without --replace it takes
    // nobody's place. The quoted description holds a line break and becomes two lines, and the
    // last row counts although no line end follows it. The columns are a few of the export's, in
    // an order of their own.
    work.WriteFile("new.csv", "Title,Number,Description,IsCartoon\r\n"
                              "Зима,1,\"Снег.\nМороз.\",1\r\n"
                              "Оттепель,,,0");
    const TToolRun run = RunTool({"import", work.Path(), work.FilePath("new.csv")});
    ASSERT_EQ(run.Code, ToolDone) << run.Err.toStdString();
    EXPECT_EQ(run.Out, "Imported 2 films: 2 new, 0 replaced; 0 posters made\n");
    const std::vector<TFilmFields> after = FilmsLoadedFrom(work.Path());
    ASSERT_EQ(after.size(), 5u);
    // The first three films must equal the old ones field by field, film 1 above all, since the
    // file gave its number.
    EXPECT_EQ(std::vector<TFilmFields>(after.begin(), after.begin() + 3), before);
    EXPECT_EQ(after[3].Title, "Зима");
    EXPECT_EQ(after[3].Description, QStringList({"Снег.", "Мороз."}));
    EXPECT_TRUE(after[3].IsCartoon);
    EXPECT_EQ(after[4].Title, "Оттепель");
    EXPECT_TRUE(after[4].Description.isEmpty());
}

TEST(Import, ReplaceStoresByNumber) {
    WorkFolder work;
    WriteGoodCatalogue(work.Path());
    const std::vector<TFilmFields> before = FilmsLoadedFrom(work.Path());
    // The good catalogue ends at film 3, so number 2 replaces a film and 4 takes the next free
    // slot. Number 5 is accepted because film 4 of the same file comes before it; the bad input
    // below gives 5 without 4 and is refused for the gap.
    work.WriteFile("replace.json", R"({"Films": [
        {"Number": 2, "Title": "Лето, снова", "Cast2": "Новый"},
        {"Number": 4, "Title": "Четвёртый"},
        {"Number": 5, "Title": "Пятый"}
    ]})");
    const TToolRun run =
        RunTool({"import", work.Path(), work.FilePath("replace.json"), "--replace"});
    ASSERT_EQ(run.Code, ToolDone) << run.Err.toStdString();
    EXPECT_EQ(run.Out, "Imported 3 films: 2 new, 1 replaced; 0 posters made\n");
    const std::vector<TFilmFields> after = FilmsLoadedFrom(work.Path());
    ASSERT_EQ(after.size(), 5u);
    // Films 1 and 3 stand on both sides of the replaced one and are not in the file, so they must
    // come back unchanged.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[2], before[2]);
    EXPECT_EQ(after[1].Title, "Лето, снова");
    // The store's rule: an empty cast line keeps the film's old one.
    EXPECT_EQ(after[1].Cast[0], before[1].Cast[0]);
    EXPECT_EQ(after[1].Cast[1], "Новый");
    EXPECT_EQ(after[3].Title, "Четвёртый");
    EXPECT_EQ(after[4].Title, "Пятый");
}

TEST(Import, TruncateCutsAsTheWindowsStoreDoes) {
    WorkFolder work;
    // Ten characters more than the 140 a title takes. The file adds two other faults: a year of 5
    // characters whose last one windows-1251 does not have, and an empty line in the middle of the
    // description.
    const QString title = QString(150, QChar(0x0411));
    work.WriteFile("long.json", QStringLiteral(R"({"Films": [{"Title": "%1", "Year": "2024年",
        "Description": ["один", "", "три"]}]})")
                                    .arg(title)
                                    .toUtf8());
    // Without --truncate the same file is refused as a whole, and the folder that the import would
    // have filled is not left behind.
    const TToolRun refused = RunTool({"import", work.FilePath("c"), work.FilePath("long.json")});
    EXPECT_EQ(refused.Code, ToolFailed);
    EXPECT_FALSE(QFileInfo::exists(work.FilePath("c")));

    const TToolRun run =
        RunTool({"import", work.FilePath("c"), work.FilePath("long.json"), "--truncate"});
    ASSERT_EQ(run.Code, ToolDone) << run.Err.toStdString();
    const std::vector<TFilmFields> films = FilmsLoadedFrom(work.FilePath("c"));
    ASSERT_EQ(films.size(), 1u);
    // The title is cut from 150 characters to 140, and the year keeps its first four characters.
    // The description ends at its first empty line, so the third line, although it is text, is
    // dropped with the gap.
    EXPECT_EQ(films[0].Title, title.left(140));
    EXPECT_EQ(films[0].Year, "2024");
    EXPECT_EQ(films[0].Description, QStringList({"один"}));
}

// One input that must be accepted, with the name under which the test is listed and the film that
// has to come out first.
struct TAcceptedInput {
    const char* Case;
    QByteArray Text;
    TFilmFields First; // the fields checked of the first film stored
};

// GoogleTest finds this overload by the type of its argument and uses it to print the parameter. A
// failure then shows the name of the case instead of a dump of the structure's bytes.
void PrintTo(const TAcceptedInput& input, std::ostream* out) {
    *out << input.Case;
}

// Fills the four fields that ImportAccepts compares and leaves the others at their defaults, so a
// difference in another field, such as the poster name, goes unnoticed by that test.
TFilmFields Expected(const char* title, const char* year, bool isFilm, bool isCartoon) {
    TFilmFields film;
    film.Title = QString::fromUtf8(title);
    film.Year = QString::fromUtf8(year);
    film.IsFilm = isFilm;
    film.IsCartoon = isCartoon;
    return film;
}

class ImportAccepts : public ::testing::TestWithParam<TAcceptedInput> {};

TEST_P(ImportAccepts, TheFormsThatOtherProgramsWrite) {
    WorkFolder work;
    // The file is called "in", without an ending, for JSON and CSV alike. The import therefore has
    // to tell the format, and the separator of a CSV, from the content.
    work.WriteFile("in", GetParam().Text);
    const TToolRun run = RunTool({"import", work.FilePath("cat"), work.FilePath("in")});
    ASSERT_EQ(run.Code, ToolDone) << run.Err.toStdString();
    const std::vector<TFilmFields> films = FilmsLoadedFrom(work.FilePath("cat"));
    // This check has to stop the test, not just record a failure: front() of an empty vector is
    // undefined behaviour.
    ASSERT_FALSE(films.empty());
    const TFilmFields& first = films.front();
    const TFilmFields& expected = GetParam().First;
    EXPECT_EQ(first.Title, expected.Title);
    EXPECT_EQ(first.Year, expected.Year);
    EXPECT_EQ(first.IsFilm, expected.IsFilm);
    EXPECT_EQ(first.IsCartoon, expected.IsCartoon);
}

// The forms are a JSON list without the object around it, numbers where texts are usual,
// semicolons as separators, a byte order mark, and flags in capitals or small letters. In the
// semicolon case the title "a, b" keeps its comma, which shows that the header decided the
// separator. The JSON year 1970 must arrive as the text "1970", and the number 7 leaves no gap in
// an empty catalogue, because numbers count for nothing without --replace. The lambda turns the
// case names into test names, so they must be unique and hold nothing but letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Forms, ImportAccepts,
    ::testing::Values(
        TAcceptedInput{"JSONListAtTheTop",
                       "\xEF\xBB\xBF [{\"Title\": \"Весна\", \"IsFilm\": true}]",
                       Expected("Весна", "", true, false)},
        TAcceptedInput{"JSONYearAndNumberAsNumbers",
                       "{\"Films\": [{\"Title\": \"a\", \"Year\": 1970, \"Number\": 7}]}",
                       Expected("a", "1970", false, false)},
        TAcceptedInput{"CSVWithSemicolons", "Title;Year;IsCartoon\r\n\"a, b\";1970;1\r\n",
                       Expected("a, b", "1970", false, true)},
        TAcceptedInput{"CSVFlagsAsASpreadsheetWritesThem",
                       "\xEF\xBB\xBFTitle,IsFilm,IsCartoon\r\na,TRUE,FALSE\r\nb,true,false\r\n",
                       Expected("a", "", true, false)},
        TAcceptedInput{"CSVFlagsInSmallLetters", "Title,IsFilm,IsCartoon\r\na,false,true\r\n",
                       Expected("a", "", false, true)}),
    [](const auto& testCase) { return std::string(testCase.param.Case); });

// What follows the words for a spreadsheet's shape of a value.
const QString kAsText = QStringLiteral("; open the CSV in the spreadsheet with every column as "
                                       "text to keep the values as they are");

// One input that must be refused. Said lists the expected lines in the order they are printed,
// warnings included, but not the closing "nothing imported" line, which the test checks by itself.
struct TBadInput {
    const char* Case;
    const char* File; // the name decides nothing; the content does
    QByteArray Text;
    QStringList Args; // after FOLDER FILE
    QStringList Said; // lines on standard error, "F" for the file's path
};

void PrintTo(const TBadInput& input, std::ostream* out) {
    *out << input.Case;
}

class ImportRefuses : public ::testing::TestWithParam<TBadInput> {};

TEST_P(ImportRefuses, WithEveryProblemAndNothingWritten) {
    WorkFolder work;
    // The 3 films of this catalogue are what the case of the gap counts on: its message names 4 as
    // the next free slot.
    WriteGoodCatalogue(work.FilePath("cat"));
    // These two pictures serve the poster cases. The first is no JPEG at all; the second has a
    // header that can be read but data that ends too early, so a look at the header would not find
    // the fault and the picture has to be decoded.
    work.WriteFile("not-a-picture.jpg", "BM, a bitmap");
    work.WriteFile("cut-off.jpg", CutOffAfterHeader(MakeJpeg({.Progressive = true}), 9400, 9000));
    // The snapshot takes the names and contents of the files in the catalogue's folder. The input
    // and the pictures lie beside that folder, so writing them does not disturb the comparison at
    // the end.
    const QMap<QString, QByteArray> before = FilesBelow(work.FilePath("cat"));
    work.WriteFile(GetParam().File, GetParam().Text);
    const QString file = work.FilePath(GetParam().File);
    const TToolRun run =
        RunTool(QStringList{"import", work.FilePath("cat"), file} + GetParam().Args);
    EXPECT_EQ(run.Code, ToolFailed);
    EXPECT_TRUE(run.Out.isEmpty());
    QStringList said = run.Err.split('\n');
    // Every line of the output ends with a line feed, so splitting leaves an empty text at the
    // end. Taking it off also proves that the last message was finished; the next one taken off is
    // the closing line.
    ASSERT_EQ(said.takeLast(), "");
    const QString last = said.takeLast();
    EXPECT_TRUE(last.startsWith("zarvesta-catalogue: nothing imported: ")) << last.toStdString();
    QStringList expected = GetParam().Said;
    // The expected lines are written without the work folder, whose path is known at run time
    // only. "F:4: field Year" becomes the path of the input, then ":4: field Year", and "POSTERS/"
    // becomes the work folder, since no --posters is given and pictures are looked for beside the
    // input. Both use the separators of the platform, as the tool's messages do.
    for (QString& line : expected)
        line.replace("F:", QDir::toNativeSeparators(file) + ":")
            .replace("POSTERS/", QDir::toNativeSeparators(work.Path() + "/"));
    // The lines are compared as one text, so a missing, extra or misplaced message fails the test
    // and the failure shows both lists whole.
    EXPECT_EQ(said.join('\n').toStdString(), expected.join('\n').toStdString());
    // Even an input with some good films, such as the title "ok" beside a bad one, must leave the
    // folder as it was, down to the bytes.
    EXPECT_EQ(FilesBelow(work.FilePath("cat")), before);
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, ImportRefuses,
    ::testing::Values(
        TBadInput{"TextTooLongForItsField",
                  "in.csv",
                  "Title,Year\r\nГод,1999\r\n\"Два\nстроки\",19999\r\n",
                  {},
                  {"F:4: field Year: the text has 5 characters, more than the 4 of the field"}},
        TBadInput{"CharactersWindows1251CannotHold",
                  "in.json",
                  "{\"Films\": [\n{\"Title\": \"ok\"},\n{\"Title\": \"Токио 東京\",\n "
                  "\"Director\": \"x\"}]}",
                  {},
                  {"F:3: field Title: \"東京\" cannot be written in windows-1251"}},
        TBadInput{"DescriptionTooLongOrWithAGap",
                  "in.json",
                  "{\"Films\": [{\"Description\": [\"a\", \"\", \"b\"]},\n"
                  "{\"Description\": [" +
                      QByteArray("\"l\", ").repeated(32) + "\"l\"]}]}",
                  {},
                  {"F:1: field Description: line 2 is empty: a description ends at its first "
                   "empty line",
                   "F:2: field Description: 33 lines, more than the 32 of a description"}},
        TBadInput{"ReplaceWithoutNumbersOrWithAGap",
                  "in.json",
                  "{\"Films\": [{\"Title\": \"a\"},\n{\"Number\": 5, \"Title\": \"b\"}]}",
                  {"--replace"},
                  {"F:1: field Number: --replace needs the number of every film",
                   "F:2: field Number: film 5 would leave a gap: the catalogue's next free slot "
                   "is then 4"}},
        TBadInput{
            "PosterProblems",
            "in.csv",
            "Title,PosterName,PosterPicture\r\na,x,missing.jpg\r\nb,,missing.jpg\r\n"
            "c,,not-a-picture.jpg\r\nd,../up,\r\ne,,cut-off.jpg\r\n",
            {},
            {"F:2: field PosterPicture: a film has a PosterName or a PosterPicture, not "
             "both",
             "F:3: field PosterPicture: cannot read POSTERS/missing.jpg: there is no such file "
             "or folder",
             "F:4: field PosterPicture: POSTERS/not-a-picture.jpg: it is not a JPEG picture",
             "F:5: field PosterName: \"../up\" is not a plain file name",
             "F:6: field PosterPicture: POSTERS/cut-off.jpg: it does not decode as a JPEG "
             "picture (libjpeg: Premature end of input file)"}},
        TBadInput{"BadValues",
                  "in.json",
                  "{\"Films\": [{\"Title\": 5, \"IsFilm\": \"yes\", \"Number\": 0.5,\n"
                  "\"Description\": \"one\", \"Rating\": 5}]}",
                  {},
                  {"F:1: field IsFilm: must be true or false",
                   "F:1: field Number: must be a whole number from 1 to 65535",
                   "F:1: field Title: must be a text",
                   "F:2: field Description: must be a list of texts",
                   "F:2: field Rating: is not a field of a film"}},
        TBadInput{"JSONThatDoesNotParse",
                  "in.json",
                  "{\"Films\": [\n{\"Title\": \"a\"}\n{\"Title\": \"b\"}]}",
                  {},
                  {"F:3: missing value separator"}},
        TBadInput{"CSVRowOfAnotherWidth",
                  "in.csv",
                  "Title,Year\r\na\r\n",
                  {},
                  {"F:2: the row has 1 fields, the header 2"}},
        TBadInput{"CSVNotInUtf8",
                  "in.csv",
                  "Title\r\nok\r\n\xC7\xE8\xEC\xE0\r\n",
                  {},
                  {"F:3: the file is not UTF-8 text (save it as CSV in UTF-8)"}},
        TBadInput{"CSVUnknownColumn",
                  "in.csv",
                  "Title,Rating\r\na,5\r\n",
                  {},
                  {"F:1: field Rating: is not a column of the export (field 2)"}},
        // The last of two equal keys would win silently.
        TBadInput{"JSONKeyTwice",
                  "in.json",
                  "{\"Films\": [{\"Title\": \"a\",\n\"Year\": \"1970\",\n\"Title\": \"b\"}]}",
                  {},
                  {"F:3: field Title: is a key twice in this film"}},
        TBadInput{"JSONListOfFilmsTwice",
                  "in.json",
                  "{\"Films\": [{\"Title\": \"a\"}],\n\"Films\": []}",
                  {},
                  {"F:2: field Films: is a key twice"}},
        TBadInput{"NulInAnyText",
                  "in.json",
                  "[{\"Title\": \"a\\u0000b\",\n\"Description\": [\"ok\", \"\\u0000\"],\n"
                  "\"PosterPicture\": \"x\\u0000.jpg\"}]",
                  {"--truncate"},
                  {"F:1: field Title: character 2 is a NUL, which no text may hold",
                   "F:2: field Description: line 2: character 1 is a NUL, which no text may hold",
                   "F:3: field PosterPicture: character 2 is a NUL, which no text may hold"}},
        TBadInput{"NulInACsvField",
                  "in.csv",
                  QByteArray("Title,Year\r\nok,19\0"
                             "0\r\n",
                             19),
                  {},
                  {"F:2: field Year: character 3 is a NUL, which no text may hold"}},
        TBadInput{"NumberNotInDigitsAlone",
                  "in.csv",
                  "Number,Title\r\n+1,a\r\n 1 ,b\r\n1e0,c\r\n65536,d\r\n",
                  {"--replace"},
                  {"F:2: field Number: must be a whole number from 1 to 65535",
                   "F:3: field Number: must be a whole number from 1 to 65535",
                   "F:4: field Number: must be a whole number from 1 to 65535",
                   "F:5: field Number: must be a whole number from 1 to 65535"}},
        TBadInput{"JSONNumbersThatAreNoWholeNumbers",
                  "in.json",
                  "[{\"Number\": \"+1\", \"Year\": 1970.5},\n{\"Year\": -1}]",
                  {},
                  {"F:1: field Number: must be a whole number from 1 to 65535",
                   "F:1: field Year: must be a text or a whole number",
                   "F:2: field Year: must be a text or a whole number"}},
        TBadInput{"CSVFlagNotAFlag",
                  "in.csv",
                  "Title;IsFilm\r\na;yes\r\nb;TRUE\r\n",
                  {},
                  {"F:2: field IsFilm: must be 1 or 0, TRUE or FALSE, true or false"}},
        // The repeat is told by the line of the film it repeats, which has
        // no number to name it by.
        TBadInput{"ReplaceWithoutNumbersAndARepeat",
                  "in.json",
                  "[{\"Title\": \"a\"},\n{\"Title\": \"a\"}]",
                  {"--replace"},
                  {"F:1: field Number: --replace needs the number of every film",
                   "F:2: skipped, a duplicate of line 1 (the same title and year)"}},
        TBadInput{"HashesNeitherEmptyNorFortyHexadecimals",
                  "in.json",
                  "[{\"MagnetHash\": \"0123456789abcdef0123456789ABCDEF0123456g\"},\n"
                  "{\"MagnetHash\": \"abc\"}, {\"MagnetHash\": \"\"}]",
                  {},
                  {"F:1: field MagnetHash: \"0123456789abcdef0123456789ABCDEF0123456g\" is not "
                   "40 hexadecimal characters",
                   "F:2: field MagnetHash: \"abc\" is not 40 hexadecimal characters"}},
        // A CSV opened and saved again by a spreadsheet with its automatic
        // column types: each damaged value is named as such.
        TBadInput{"WhatASpreadsheetMadeOfTheValues",
                  "in.csv",
                  "Title,Year,Duration,Premiere,MagnetHash\r\n"
                  "a,1943,02:09:00 AM,07/20/43,1.23456789012346E+038\r\n"
                  "b,42,1:35,20.07.43,abc\r\n",
                  {},
                  {"F:2: field Duration: the text has 11 characters, more than the 8 of the "
                   "field; it looks like a spreadsheet's work: a time of day with AM or PM, as a "
                   "spreadsheet writes a duration" +
                       kAsText,
                   "F:2: field MagnetHash: \"1.23456789012346E+038\" is not 40 hexadecimal "
                   "characters; it looks like a spreadsheet's work: a number in exponent form, as "
                   "a spreadsheet writes a long number" +
                       kAsText,
                   "F:2: field Premiere: warning: \"07/20/43\": it looks like a spreadsheet's "
                   "work: a date in digits, as a spreadsheet writes a date in words" +
                       kAsText,
                   "F:3: field MagnetHash: \"abc\" is not 40 hexadecimal characters",
                   "F:3: field Year: warning: \"42\": it looks like a spreadsheet's work: digits "
                   "without their leading zeros, as a spreadsheet writes digits such as 0042" +
                       kAsText,
                   "F:3: field Premiere: warning: \"20.07.43\": it looks like a spreadsheet's "
                   "work: a date in digits, as a spreadsheet writes a date in words" +
                       kAsText}},
        TBadInput{"CSVWithSemicolonsKeepsLineAndField",
                  "in.csv",
                  "Title;Year\r\n\"a;b\";1999\r\nc;19999\r\nd;\"x\"y\r\n",
                  {},
                  {"F:4: line 4, field 2: text after the closing quote of a field"}}),
    [](const auto& testCase) { return std::string(testCase.param.Case); });

// Shapes that are no problem of their own are told and imported as they are;
// a poster name of digits that names no file is told with the zeros it may
// have lost. Values an author writes (a duration, a premiere in words, a
// poster name of letters) are told nothing.
TEST(Import, SpreadsheetShapesAreWarningsBesideTheirValues) {
    WorkFolder work;
    WriteGoodCatalogue(work.FilePath("cat"));
    // The first film carries the suspicious shapes, the second the same columns as an author would
    // fill them. The year 0042 still has its zeros, so it is no sign of a spreadsheet.
    work.WriteFile("in.csv", "Title,Year,Duration,Premiere,PosterName\r\n"
                             "a,0042,2:09 pm,1943-07-20,12345678\r\n"
                             "b,1943,02:09:00,20 июля 1943,vesna00001\r\n");
    const TToolRun run = RunTool({"import", work.FilePath("cat"), work.FilePath("in.csv")});
    ASSERT_EQ(run.Code, ToolDone) << run.Err.toStdString();
    EXPECT_EQ(run.Out, "Imported 2 films: 2 new, 0 replaced; 0 posters made\n");
    const QString at = QDir::toNativeSeparators(work.FilePath("in.csv")) + ":2: ";
    QStringList said = run.Err.split('\n');
    // Three warnings and the empty text after the last line feed make 4. A warning for the year
    // 0042 or for any value of the second film would raise the count.
    ASSERT_EQ(said.size(), 4) << run.Err.toStdString();
    // The poster file's own warning first, with the words added.
    EXPECT_TRUE(said[0].startsWith(at + "field PosterName: warning: the poster file "
                                        "12345678.jpg is neither in "))
        << said[0].toStdString();
    // The middle of this message names folders, so the test checks its beginning and its end
    // separately.
    EXPECT_TRUE(said[0].endsWith("; it looks like a spreadsheet's work: digits without their "
                                 "leading zeros, as a spreadsheet writes digits such as 0042" +
                                 kAsText))
        << said[0].toStdString();
    EXPECT_EQ(said[1].toStdString(),
              (at +
               "field Duration: warning: \"2:09 pm\": it looks like a spreadsheet's work: "
               "a time of day with AM or PM, as a spreadsheet writes a duration" +
               kAsText)
                  .toStdString());
    EXPECT_EQ(said[2].toStdString(),
              (at +
               "field Premiere: warning: \"1943-07-20\": it looks like a spreadsheet's "
               "work: a date in digits, as a spreadsheet writes a date in words" +
               kAsText)
                  .toStdString());
    // Warnings alone do not stop an import: both films are stored after the 3 of the good
    // catalogue, and film 4, at index 3, has the values exactly as the file gave them.
    const std::vector<TFilmFields> films = FilmsLoadedFrom(work.FilePath("cat"));
    ASSERT_EQ(films.size(), 5u);
    EXPECT_EQ(films[3].Year, "0042");
    EXPECT_EQ(films[3].Premiere, "1943-07-20");
}

// A JPEG picture of the given size with four coloured quarters.
void WritePicture(const WorkFolder& work, const QString& relative, int width, int height) {
    // The quarters are red at the top left, green at the bottom left, blue at the top right and
    // yellow at the bottom right. Since all differ, a mirrored, turned or shifted poster can be
    // told from a right one.
    TBitmap bitmap(width, height);
    QImage& image = bitmap.Image();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           x < width / 2 ? (y < height / 2 ? 0xFFFF0000 : 0xFF00FF00)
                                         : (y < height / 2 ? 0xFF0000FF : 0xFFFFFF00));
    TJPEGImage jpeg;
    jpeg.Assign(bitmap);
    // The folder has to be there before the picture is saved into it. For a bare name such as
    // "big.jpg" the path is ".", the work folder itself.
    work.MakeFolder(QFileInfo(relative).path());
    jpeg.SaveToFile(work.FilePath(relative));
}

TEST(ImportPictures, BecomePostersOfTheWindowsImport) {
    WorkFolder work;
    // A poster is 180 by 250. One picture is twice that size and the other half of it, so both
    // scaling down and scaling up are tested; the proportions are the same, so the quarters keep
    // their places.
    WritePicture(work, "pictures/big.jpg", 360, 500);
    WritePicture(work, "pictures/small.jpg", 90, 125);
    work.WriteFile("in/films.json", R"({"Films": [
        {"Title": "Большой", "PosterPicture": "big.jpg"},
        {"Title": "Без постера"},
        {"Title": "Малый", "PosterPicture": "small.jpg"}]})");
    // The JSON file lies in "in" and the pictures in "pictures", so the bare names are found
    // through --posters alone.
    const TToolRun run = RunTool({"import", work.FilePath("cat"), work.FilePath("in/films.json"),
                                  "--posters", work.FilePath("pictures")});
    ASSERT_EQ(run.Code, ToolDone) << run.Err.toStdString();
    EXPECT_EQ(run.Out, "Imported 3 films: 3 new, 0 replaced; 2 posters made\n");
    const std::vector<TFilmFields> films = FilmsLoadedFrom(work.FilePath("cat"));
    ASSERT_EQ(films.size(), 3u);
    EXPECT_TRUE(films[1].PosterName.isEmpty());
    // The films with a picture are the first and the third; the one between them must stay without
    // a poster name.
    for (const int k : {0, 2}) {
        const QString& name = films[std::size_t(k)].PosterName;
        EXPECT_EQ(name.size(), 10);
        // Poster names are made by the import: ten characters, digits and small Latin letters. The
        // name is stored without ".jpg", which is added to find the file.
        EXPECT_TRUE(QRegularExpression("^[0-9a-z]{10}$").match(name).hasMatch());
        TJPEGImage poster;
        poster.LoadFromFile(work.FilePath("cat/base/posters/" + name + ".jpg"));
        EXPECT_EQ(poster.Width(), 180);
        EXPECT_EQ(poster.Height(), 250);
        // The quarters land where the scaling puts them.
        const QImage pixels = poster.Decode();
        // The quarters of a 180 by 250 poster meet at 90, 125, so these points lie well inside the
        // red, blue and green ones, away from the blurred edges. JPEG loses some colour, hence
        // more than 200 instead of exactly 255.
        EXPECT_GT(qRed(pixels.pixel(40, 60)), 200);
        EXPECT_GT(qBlue(pixels.pixel(140, 60)), 200);
        EXPECT_GT(qGreen(pixels.pixel(40, 190)), 200);
    }
    EXPECT_NE(films[0].PosterName, films[2].PosterName);
    // The folder holds the two posters and nothing else, so no temporary file of the import stays
    // behind.
    EXPECT_EQ(QDir(work.FilePath("cat/base/posters")).entryList(QDir::Files).size(), 2);
    // The pictures are named relative to the file without --posters.
    work.WriteFile("pictures/films.csv", "Title,PosterPicture\r\nЕщё,big.jpg\r\n");
    // This import adds a film to the same catalogue. It has no --posters, and "big.jpg" is found
    // because it lies beside films.csv; its poster joins the two others instead of taking the
    // place of one.
    const TToolRun beside =
        RunTool({"import", work.FilePath("cat"), work.FilePath("pictures/films.csv")});
    EXPECT_EQ(beside.Code, ToolDone) << beside.Err.toStdString();
    EXPECT_EQ(QDir(work.FilePath("cat/base/posters")).entryList(QDir::Files).size(), 3);
}

// A save that fails leaves the catalogue as it was and takes the posters the
// import made away again; so does a store the tables have no room for.
TEST(ImportPictures, FailureLeavesNoPosterAndTheOldCatalogue) {
    WorkFolder work;
    WriteGoodCatalogue(work.FilePath("cat"));
    WritePicture(work, "big.jpg", 360, 500);
    work.WriteFile("films.json", R"({"Films": [{"Title": "Новый", "PosterPicture": "big.jpg"}]})");
    // The snapshot covers the posters as well as the tables, so a poster left over from the failed
    // import would show as an extra file.
    const QMap<QString, QByteArray> before = FilesBelow(work.FilePath("cat"));

    {
        // The block limits the failure to this one import: the catalogue is loaded and saved again
        // below, and those steps must succeed.
        TFailingSave failing;
        // It is the second rename that fails, not the first, so the save has already put one file
        // in place and has to bring the old state back.
        failing.Fail(TSaveStep::Rename, 2, EIO);
        const TToolRun failed =
            RunTool({"import", work.FilePath("cat"), work.FilePath("films.json")});
        EXPECT_EQ(failed.Code, ToolFailed);
        EXPECT_TRUE(failed.Err.contains("cannot save the catalogue")) << failed.Err.toStdString();
    }
    EXPECT_EQ(FilesBelow(work.FilePath("cat")), before);

    LoadCatalogue(work.FilePath("cat"));
    // NextFilm is the number the next film would get. One past MaxFilms means that all 1024 slots
    // count as used, without storing a thousand films one by one.
    NextFilm = MaxFilms + 1;
    SaveCatalogue(work.FilePath("cat"));
    // A new snapshot is needed, as the save just made has changed the files that the first one
    // recorded.
    const QMap<QString, QByteArray> full = FilesBelow(work.FilePath("cat"));
    // The picture itself is good, so the refusal comes from the full table alone. The comparison
    // that follows shows that no poster is left in the folder for the film that found no room.
    const TToolRun noRoom = RunTool({"import", work.FilePath("cat"), work.FilePath("films.json")});
    EXPECT_EQ(noRoom.Code, ToolFailed);
    EXPECT_TRUE(noRoom.Err.contains(":1: film 1 of the file does not fit: the catalogue holds at "
                                    "most 1024 films, 1024 are there"))
        << noRoom.Err.toStdString();
    EXPECT_EQ(FilesBelow(work.FilePath("cat")), full);
}

// Fails the n-th flush of whatever file or folder, once.
class TFailingFlush final : public TFileCallsLayer {
public:
    // The number counts from 1: TFailingFlush(1) fails the very first flush.
    explicit TFailingFlush(int failing) : failing_(failing) {}
    int Sync(int fd) override {
        // The counter moves on with every call, and just the call that makes it equal to failing_
        // returns the error, without passing the flush on. Later calls go through again, so
        // whatever the tool does to recover can be flushed.
        if (++calls_ == failing_)
            return EIO;
        return TFileCallsLayer::Sync(fd);
    }
    // Tells whether the run got as far as the chosen flush. It is false when the run made fewer
    // flushes than that, which is how the test below knows that it has tried them all.
    bool Failed() const { return calls_ >= failing_; }

private:
    int failing_;
    int calls_ = 0;
};

// Whichever flush of the save fails, the catalogue that the next load settles
// on names no missing poster, and no poster the command made is left that it
// does not name: a save whose commit stands keeps its poster.
TEST(ImportPictures, AFailedFlushLeavesNoMissingAndNoOrphanPoster) {
    // Both commands make a poster and then save the catalogue, so the same two rules are checked
    // for each of them.
    for (const QString command : {"import", "poster"}) {
        // The loop needs no count of flushes written down. If a run made 3, passes 1 to 3 would
        // each fail one, and pass 4 would reach the end with calls_ at 3, so Failed() is false and
        // the loop ends after checking that undisturbed run too.
        for (int failing = 1;; ++failing) {
            // Each pass starts from a new folder, because the one before may have ended in either
            // the old or the new catalogue.
            WorkFolder work;
            WriteGoodCatalogue(work.FilePath("cat"));
            WritePicture(work, "big.jpg", 360, 500);
            work.WriteFile("films.json",
                           R"({"Films": [{"Title": "Новый", "PosterPicture": "big.jpg"}]})");
            // Posters that were there at the start may stay even if no film names them afterwards,
            // as when a film is given another picture. Only files that the command added are held
            // to the rule.
            const QStringList before =
                QDir(work.FilePath("cat/base/posters")).entryList(QDir::Files);
            const QString last = work.FilePath(command == "import" ? "films.json" : "big.jpg");
            // The import takes the folder and the file. The poster command takes a film number
            // between them, so "1" is put in at index 2.
            QStringList args = {command, work.FilePath("cat"), last};
            if (command == "poster")
                args.insert(2, "1");
            bool failed = false;
            {
                // A flush that fails after the commit may still end in success.
                TFailingFlush flush(failing);
                // The exit code is not looked at: depending on the flush that failed, the run may
                // rightly end either way. What counts is the state it leaves.
                RunTool(args);
                // The answer is copied out while the layer still exists. The block ends before the
                // catalogue is loaded, so the load that settles a half-finished save meets no
                // failing flush.
                failed = flush.Failed();
            }
            QStringList named;
            // The loaded films decide which posters must exist. Reading the list of files before
            // this load would compare it with a state that was not settled yet.
            for (const TFilmFields& film : FilmsLoadedFrom(work.FilePath("cat"))) {
                if (!film.PosterName.isEmpty())
                    named.append(film.PosterName + ".jpg");
            }
            // Names the command and the flush in a failure message, since the assertions are the
            // same in all passes.
            const std::string at = command.toStdString() + ", flush " + std::to_string(failing);
            for (const QString& name : named)
                EXPECT_TRUE(QFileInfo::exists(work.FilePath("cat/base/posters/" + name)))
                    << at << ": " << name.toStdString() << " is missing";
            for (const QString& file :
                 QDir(work.FilePath("cat/base/posters")).entryList(QDir::Files))
                EXPECT_TRUE(named.contains(file) || before.contains(file))
                    << at << ": " << file.toStdString() << " is left";
            if (!failed)
                break;
        }
    }
}

TEST(ImportPictures, IntoAnEmptyFolderThatFailsLeavesNoFolder) {
    WorkFolder work;
    WritePicture(work, "big.jpg", 360, 500);
    work.WriteFile("films.json", R"({"Films": [{"Title": "Новый", "PosterPicture": "big.jpg"}]})");
    // The failure is set up after the picture and the input are written. It stays in force until
    // the end of the test, as nothing has to be saved after the import.
    TFailingSave failing;
    failing.Fail(TSaveStep::Write, 1, ENOSPC);
    const TToolRun failed = RunTool({"import", work.FilePath("new"), work.FilePath("films.json")});
    EXPECT_EQ(failed.Code, ToolFailed);
    // The folder did not exist before the import, so a failed first write must take away the
    // folder itself, along with anything already put below it, such as the poster.
    EXPECT_FALSE(QFileInfo::exists(work.FilePath("new")));
}

} // namespace
