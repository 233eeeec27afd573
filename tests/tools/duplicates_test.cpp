// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolfixture.h"
#include "toolrun.h"

#include "tools/toolio.h"

#include "store/filmstore.h"
#include "tests/store/storetestsupport.h"
#include "tests/support/workfolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

namespace {

// The good catalogue holds Весна (1951), Лето (1952) and Осень (1953), films 1
// to 3, with the hashes HashOf(1) .. HashOf(3).
struct TImportCase {
    const char* Case;
    QByteArray Csv;
    QStringList Args;   // after FOLDER FILE
    QStringList Said;   // the lines on standard error, "F" for the file's path
    QString Out;        // the summary
    QStringList Titles; // the catalogue's films afterwards
};

void PrintTo(const TImportCase& c, std::ostream* out) {
    *out << c.Case;
}

QByteArray Hash(int n) {
    return HashOf(n).toLatin1();
}

class ImportDuplicates : public ::testing::TestWithParam<TImportCase> {};

TEST_P(ImportDuplicates, AreSkippedAndToldWithTheFilmTheyRepeat) {
    WorkFolder work;
    WriteGoodCatalogue(work.Path());
    work.WriteFile("in.csv", GetParam().Csv);
    const QString file = work.FilePath("in.csv");
    const TToolRun run = RunTool(QStringList{"import", work.Path(), file} + GetParam().Args);
    EXPECT_EQ(run.Code, ToolDone) << run.Err.toStdString();
    EXPECT_EQ(run.Out, GetParam().Out);
    QStringList expected = GetParam().Said;
    for (QString& line : expected)
        line.replace("F:", QDir::toNativeSeparators(file) + ":");
    QStringList said = run.Err.split('\n');
    ASSERT_EQ(said.takeLast(), "");
    EXPECT_EQ(said.join('\n').toStdString(), expected.join('\n').toStdString());
    QStringList titles;
    for (const TFilmFields& film : FilmsLoadedFrom(work.Path()))
        titles << film.Title;
    EXPECT_EQ(titles, GetParam().Titles);
}

const QByteArray kHeader = "Number,Title,Year,MagnetHash\r\n";

INSTANTIATE_TEST_SUITE_P(
    Imports, ImportDuplicates,
    ::testing::Values(
        TImportCase{"TheCataloguesOwnFilmsAgain",
                    kHeader + "1,Весна,1951," + Hash(1) + "\r\n2,Лето,1952," + Hash(2) +
                        "\r\n3,Осень,1953," + Hash(3) + "\r\n",
                    {},
                    {"F:2: skipped, a duplicate of film 1 (the same magnet hash)",
                     "F:3: skipped, a duplicate of film 2 (the same magnet hash)",
                     "F:4: skipped, a duplicate of film 3 (the same magnet hash)"},
                    "Imported 0 films: 0 new, 0 replaced; 0 posters made; 3 duplicates skipped\n",
                    {"Весна", "Лето", "Осень"}},
        // A hash compares without regard to case; another title does not matter.
        TImportCase{"ARepeatInsideTheFile",
                    kHeader + ",Зима,1960," + Hash(10) + "\r\n,Март,1961,\r\n,Зима II,1962," +
                        Hash(10).toUpper() + "\r\n,Апрель,1963," + Hash(11) + "\r\n",
                    {},
                    {"F:4: skipped, a duplicate of film 4, line 2 (the same magnet hash)"},
                    "Imported 3 films: 3 new, 0 replaced; 0 posters made; 1 duplicate skipped\n",
                    {"Весна", "Лето", "Осень", "Зима", "Март", "Апрель"}},
        // Without a hash: the title folded as the find box folds, trimmed, and
        // the year; a film with a hash of its own is another copy.
        TImportCase{"NoHashButTheSameTitleAndYear",
                    kHeader + ",ВЕСНА ,1951,\r\n,Весна,1952,\r\n,Весна,1951," + Hash(12) +
                        "\r\n,Ёжик,1975,\r\n,ежик,1975,\r\n",
                    {},
                    {"F:2: skipped, a duplicate of film 1 (the same title and year)",
                     "F:6: skipped, a duplicate of film 6, line 5 (the same title and year)"},
                    "Imported 3 films: 3 new, 0 replaced; 0 posters made; 2 duplicates skipped\n",
                    {"Весна", "Лето", "Осень", "Весна", "Весна", "Ёжик"}},
        TImportCase{"DuplicatesImportsThemAnyway",
                    kHeader + ",Весна,1951," + Hash(1) + "\r\n,Весна,1951," + Hash(1) + "\r\n",
                    {"--duplicates"},
                    {},
                    "Imported 2 films: 2 new, 0 replaced; 0 posters made\n",
                    {"Весна", "Лето", "Осень", "Весна", "Весна"}},
        // A film replaced is no longer there to be repeated: its own export
        // goes back in; a new film with the hash of one that stays is skipped.
        TImportCase{"ReplaceKeepsItsMeaning",
                    kHeader + "1,Весна снова,1951," + Hash(1) + "\r\n2,Осень,1953," + Hash(3) +
                        "\r\n3,Лето,1952," + Hash(2) + "\r\n4,Копия,1999," + Hash(1) + "\r\n",
                    {"--replace"},
                    {"F:5: skipped, a duplicate of film 1, line 2 (the same magnet hash)"},
                    "Imported 3 films: 0 new, 3 replaced; 0 posters made; 1 duplicate skipped\n",
                    {"Весна снова", "Осень", "Лето"}},
        TImportCase{"ReplaceSkipsARepeatOfAFilmThatStays",
                    kHeader + "1,Весна,1951," + Hash(2) + "\r\n4,Новый,1990,\r\n",
                    {"--replace"},
                    {"F:2: skipped, a duplicate of film 2 (the same magnet hash)"},
                    "Imported 1 film: 1 new, 0 replaced; 0 posters made; 1 duplicate skipped\n",
                    {"Весна", "Лето", "Осень", "Новый"}}),
    [](const auto& testCase) { return std::string(testCase.param.Case); });

// The inode of a file: a save puts a new file in its place.
unsigned long long InodeOf(const QString& path) {
    struct stat info {};
    return stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// The same export imported twice: the second import writes nothing (not even
// the same bytes again) and says so.
TEST(ImportDuplicates, TheSameExportTwiceChangesNothingTheSecondTime) {
    WorkFolder work;
    WriteGoodCatalogue(work.FilePath("from"));
    for (const char* format : {"csv", "json"}) {
        const QString file = work.FilePath(QStringLiteral("films.%1").arg(format));
        ASSERT_EQ(RunTool({"export", work.FilePath("from"), "--format", format, "-o", file}).Code,
                  ToolDone);
        const QString to = work.FilePath(QStringLiteral("to-%1").arg(format));
        ASSERT_EQ(RunTool({"import", to, file}).Code, ToolDone);
        const QByteArray once = CatalogueBytes(to);
        const unsigned long long inode = InodeOf(to + "/base/records.dat");
        const TToolRun again = RunTool({"import", to, file});
        EXPECT_EQ(again.Code, ToolDone) << again.Err.toStdString();
        EXPECT_EQ(again.Out,
                  "Imported 0 films: 0 new, 0 replaced; 0 posters made; 3 duplicates skipped\n");
        EXPECT_EQ(again.Err.count("skipped, a duplicate of film"), 3) << again.Err.toStdString();
        EXPECT_EQ(CatalogueBytes(to), once);
        EXPECT_EQ(InodeOf(to + "/base/records.dat"), inode);
    }
}

} // namespace
