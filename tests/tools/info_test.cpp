// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolfixture.h"
#include "toolrun.h"

#include "tools/toolio.h"

#include "store/cataloguefiles.h"
#include "store/tables.h"
#include "tests/support/workfolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(Info, CountsUsedReferencedAndLeftOfEveryTable) {
    WorkFolder work;
    WriteGoodCatalogue(work.Path());
    // Films 2 and 3 stored again, each with a fresh row of one new line: rows 2
    // and 3 and film 3's old line 3 are left to no film.
    LoadCatalogue(work.Path());
    // The tables go from 3 rows and 3 lines to 5 of each. The row number is given to the film
    // before the counter moves on, and the line number is put in the row before the text is stored
    // under it; another order would link the film to a free entry.
    for (const int n : {2, 3}) {
        Films[n].DescriptionRow = NextDescriptionRow;
        DescriptionRows[NextDescriptionRow++].Lines[0] = NextDescriptionLine;
        AssignText(DescriptionLines[NextDescriptionLine++], "x");
    }
    // No film names this poster. It is counted all the same, as the tool counts the files in the
    // folder: 4 with this one.
    WritePosterFile(work.Path(), "stray00001");
    SaveTables(work.Path());

    const TToolRun run = RunTool({"info", work.Path()});
    EXPECT_EQ(run.Code, ToolDone) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.isEmpty());
    const QString base = QDir::toNativeSeparators(work.FilePath("base"));
    // The room is the capacity less the entries used, referenced or not: 1024 - 3 films = 1021,
    // 1024 - 5 rows = 1019 and 8192 - 5 lines = 8187.
    EXPECT_EQ(
        run.Out,
        "Catalogue: " + base +
            "\n"
            "Films: 3; room for 1021 more\n"
            "Description rows: 5 used, 3 referenced by films, 2 unreferenced; room for 1019 more\n"
            "Description lines: 5 used, 4 referenced by films, 1 unreferenced; room for 8187 more\n"
            "Poster files: 4 in " +
            QDir::toNativeSeparators(work.FilePath("base/posters")) +
            "\n"
            "Last film: 3, with a title and a poster name\n");
}

TEST(Info, TellsWhereTheListAndTheWallStop) {
    WorkFolder work;
    // The tables are shared by the whole program, so films of an earlier test could still be in
    // them.
    ClearTables();
    // The list stops before the first film without a title, film 3, and so shows 1 to 2. The wall
    // stops before the first one without a poster name, film 2, and so shows film 1. Film 4 has
    // both but lies behind the stops.
    AddFilm("Один", "one0000001", HashOf(1));
    AddFilm("Два", "", HashOf(2));
    AddFilm("", "three00003", HashOf(3));
    AddFilm("Четыре", "four000004", HashOf(4));
    SaveTables(work.Path());
    const TToolRun run = RunTool({"info", work.Path()});
    EXPECT_EQ(run.Code, ToolDone);
    EXPECT_TRUE(run.Out.endsWith("Last film: 4, the list shows films 1 to 2 and the wall films 1 "
                                 "to 1 (film 3 has no title, film 2 has no poster name)\n"))
        << run.Out.toStdString();
}

TEST(Info, EmptyCatalogueAndMissingCatalogue) {
    WorkFolder work;
    // A base folder without any files is an empty catalogue, not a missing one, and info succeeds
    // on it.
    work.MakeFolder("empty/base");
    const TToolRun empty = RunTool({"info", work.FilePath("empty")});
    EXPECT_EQ(empty.Code, ToolDone);
    EXPECT_TRUE(empty.Out.contains("Films: 0; room for 1024 more\n"));
    EXPECT_TRUE(empty.Out.contains("Poster files: 0 in "));
    EXPECT_TRUE(empty.Out.endsWith("Last film: none\n"));

    const TToolRun missing = RunTool({"info", work.FilePath("nowhere")});
    EXPECT_EQ(missing.Code, ToolFailed);
    EXPECT_TRUE(missing.Out.isEmpty());
    EXPECT_TRUE(missing.Err.contains("holds no catalogue")) << missing.Err.toStdString();
    // Asking about a folder that does not exist must not create it.
    EXPECT_FALSE(QDir(work.FilePath("nowhere")).exists());
}

// A catalogue file holding more entries than its table (its size alone says
// how many): info shows it and check reports it, each with the count and the
// table's capacity, as every save will be refused.
TEST(Info, AndCheckTellOfAFileHoldingMoreThanItsTable) {
    // Entry size and capacity differ from file to file, and the number of entries is worked out
    // from the file's size.
    struct TCase {
        const char* File;
        std::size_t EntrySize;
        std::size_t Capacity;
    };
    const TCase cases[] = {
        {"base/records.dat", sizeof(TFilmRecord), MaxFilms},
        {"base/recinds.dat", sizeof(TDescriptionRow), MaxDescriptionRows},
        {"base/memos.dat", sizeof(TDescriptionLine), MaxDescriptionLines},
    };
    for (const TCase& c : cases) {
        // Adds the name of the file to any failure inside the loop, where the assertions are the
        // same for the three files.
        SCOPED_TRACE(c.File);
        WorkFolder work;
        WriteGoodCatalogue(work.Path());
        QFile file(work.FilePath(c.File));
        // Five entries over and a part of one more, which is no entry.
        ASSERT_TRUE(file.resize(qint64((c.Capacity + 5) * c.EntrySize + 3)));
        // For the films this gives 1029 entries against 1024; the 3 bytes beyond them add nothing
        // to the count. %3 stands twice and one arg() fills both places.
        const QString said =
            QStringLiteral("%1 holds %2 entries, more than the %3 its table holds: only the "
                           "first %3 are read, and the catalogue cannot be saved")
                .arg(QDir::toNativeSeparators(work.FilePath(c.File)))
                .arg(c.Capacity + 5)
                .arg(c.Capacity);
        const TToolRun info = RunTool({"info", work.Path()});
        EXPECT_EQ(info.Code, ToolDone) << info.Err.toStdString();
        // The words of info are those of check, except that a semicolon takes the place of the
        // colon before "only".
        EXPECT_TRUE(
            info.Out.contains("Overfull: " + QString(said).replace(": only", "; only") + "\n"))
            << info.Out.toStdString();
        const TToolRun check = RunTool({"check", work.Path()});
        // An overfull file is a problem to check, which ends with 1, while info above reports it
        // and still succeeds.
        EXPECT_EQ(check.Code, 1);
        EXPECT_TRUE(check.Out.contains(said + "\n")) << check.Out.toStdString();
    }
    // A file at its table's capacity is whole: nothing is said.
    WorkFolder work;
    WriteGoodCatalogue(work.Path());
    QFile films(work.FilePath("base/records.dat"));
    // Exactly 1024 entries is the upper edge: one more would bring the message, so a comparison
    // with "at least" in place of "more than" would fail here.
    ASSERT_TRUE(films.resize(qint64(MaxFilms) * qint64(sizeof(TFilmRecord))));
    EXPECT_FALSE(RunTool({"info", work.Path()}).Out.contains("Overfull"));
    EXPECT_FALSE(RunTool({"check", work.Path()}).Out.contains("more than the"));
}

} // namespace
