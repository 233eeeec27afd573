// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolfixture.h"
#include "toolrun.h"

#include "tools/toolio.h"

#include "store/cataloguefiles.h"
#include "store/filmstore.h"
#include "store/tables.h"
#include "tests/store/filmprinter.h"
#include "tests/store/storetestsupport.h"
#include "tests/support/workfolder.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Six films with descriptions, posters and hashes, saved in FOLDER.
std::vector<TFilmFields> WriteSixFilms(const QString& folder) {
    // The films must get the numbers 1 to 6, so whatever an earlier test left in the tables has to
    // go first.
    ClearTables();
    for (int n = 1; n <= 6; ++n) {
        const QString poster = QStringLiteral("poster%1").arg(n);
        AddFilm(QStringLiteral("Фильм %1").arg(n), poster, HashOf(n),
                {QStringLiteral("Строка %1").arg(n)});
        WritePosterFile(folder, poster);
    }
    // The fields are read back before SaveTables, which empties the tables. The vector counts from
    // 0, so film n is films[n - 1].
    std::vector<TFilmFields> films;
    for (unsigned n = 1; n <= 6; ++n)
        films.push_back(ReadFilm(n));
    SaveTables(folder);
    return films;
}

TEST(Remove, TakesNumbersAndRangesAndLeavesThePosterFiles) {
    WorkFolder work;
    std::vector<TFilmFields> films = WriteSixFilms(work.Path());
    const QMap<QString, QByteArray> before = FilesBelow(work.Path());

    // The arguments are out of order and name film 3 twice, once inside the range. The expected
    // output lists films 2, 3 and 5 in rising order, each a single time.
    const TToolRun run = RunTool({"remove", work.Path(), "5", "2-3", "3"});
    EXPECT_EQ(run.Code, ToolDone) << run.Err.toStdString();
    EXPECT_EQ(run.Out, "Removed film 2 \"Фильм 2\"\n"
                       "Removed film 3 \"Фильм 3\"\n"
                       "Removed film 5 \"Фильм 5\"\n"
                       "The catalogue holds 3 films; the films after a removed one moved up. "
                       "Poster files stay: check lists those no film names.\n");
    EXPECT_TRUE(run.Err.isEmpty());
    // Indexes 0, 3 and 5 are films 1, 4 and 6, which now stand at numbers 1, 2 and 3 with their
    // contents unchanged.
    EXPECT_EQ(FilmsLoadedFrom(work.Path()),
              (std::vector<TFilmFields>{films[0], films[3], films[5]}));
    // Only the three lines and rows of films 1, 4 and 6 are left.
    EXPECT_EQ(NextDescriptionRow, 4);
    EXPECT_EQ(NextDescriptionLine, 4);
    const QMap<QString, QByteArray> after = FilesBelow(work.Path());
    for (int n = 1; n <= 6; ++n) {
        const QString poster = QStringLiteral("base/posters/poster%1.jpg").arg(n);
        EXPECT_EQ(after.value(poster), before.value(poster)) << poster.toStdString();
    }

    // The three poster files left behind are named by no film any more, so the check reports them
    // and ends with ToolFailed. That is the expected result of a removal.
    const TToolRun check = RunTool({"check", work.Path()});
    EXPECT_EQ(check.Code, ToolFailed);
    for (const int n : {2, 3, 5})
        EXPECT_TRUE(check.Out.contains(QStringLiteral("poster%1.jpg\" is named by no film").arg(n)))
            << check.Out.toStdString();
}

TEST(Remove, DryRunTellsWhatWouldGoAndWritesNothing) {
    WorkFolder work;
    WriteSixFilms(work.Path());
    // Taken after the catalogue is saved, so that the comparison at the end covers the films and
    // the posters alike.
    const QMap<QString, QByteArray> before = FilesBelow(work.Path());
    const TToolRun run = RunTool({"remove", work.Path(), "6", "--dry-run"});
    EXPECT_EQ(run.Code, ToolDone) << run.Err.toStdString();
    EXPECT_EQ(run.Out, "Would remove film 6 \"Фильм 6\"\n"
                       "The catalogue would hold 5 films; the films after a removed one would "
                       "move up. Poster files stay: check lists those no film names.\n");
    EXPECT_EQ(FilesBelow(work.Path()), before);
}

// One wrong call of remove: the FILM arguments after the folder, the exit code, and how the
// message starts after the program's name. A message may be cut short here, because the test
// compares the start alone.
struct TRefusal {
    const char* name;
    QStringList films;
    int code;
    const char* message;
};

// GoogleTest finds this overload by its name and argument type and prints the case's name;
// otherwise it would dump the bytes of the struct.
void PrintTo(const TRefusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

class RemoveRefuses : public ::testing::TestWithParam<TRefusal> {};

// All or nothing: a refused removal leaves every file as it was.
TEST_P(RemoveRefuses, AndChangesNothing) {
    const TRefusal& refusal = GetParam();
    WorkFolder work;
    WriteSixFilms(work.Path());
    const QMap<QString, QByteArray> before = FilesBelow(work.Path());
    const TToolRun run = RunTool(QStringList{"remove", work.Path()} + refusal.films);
    EXPECT_EQ(run.Code, refusal.code);
    EXPECT_TRUE(run.Out.isEmpty()) << run.Out.toStdString();
    EXPECT_TRUE(run.Err.startsWith(QStringLiteral("zarvesta-catalogue: ") + refusal.message))
        << run.Err.toStdString();
    EXPECT_EQ(FilesBelow(work.Path()), before);
}

// Arguments that cannot be read as film numbers give ToolRefused; well-formed numbers that the
// catalogue does not hold give ToolFailed. In "1", "7" film 1 exists and must still stay. The
// range 4-9 starts inside the catalogue of 6 films, and the message names 7, the first number that
// is missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveRefuses,
    ::testing::Values(
        TRefusal{"NoFilm", {}, ToolRefused, "remove needs a FILM"},
        TRefusal{"NotANumber",
                 {"2", "drei"},
                 ToolRefused,
                 "FILM must be a film's number or a range like 3-7, not \"drei\""},
        TRefusal{"Zero", {"0"}, ToolRefused, "FILM must be a film's number"},
        TRefusal{"RangeBackwards", {"5-3"}, ToolRefused, "FILM must be a film's number"},
        TRefusal{"RangeWithoutEnd", {"3-"}, ToolRefused, "FILM must be a film's number"},
        TRefusal{"BeyondTheLastFilm",
                 {"1", "7"},
                 ToolFailed,
                 "there is no film 7: the catalogue holds films 1 to 6"},
        TRefusal{"RangePastTheLastFilm", {"4-9"}, ToolFailed, "there is no film 7"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(Remove, CatalogueThatCannotBeReadFailsAndNothingIsMade) {
    WorkFolder work;
    const TToolRun run = RunTool({"remove", work.FilePath("nowhere"), "1"});
    EXPECT_EQ(run.Code, ToolFailed);
    EXPECT_TRUE(run.Err.contains("holds no catalogue")) << run.Err.toStdString();
    // The work folder started empty, so an empty listing shows that remove did not make the
    // catalogue folder it was asked to read.
    EXPECT_TRUE(FilesBelow(work.Path()).isEmpty());
}

} // namespace
