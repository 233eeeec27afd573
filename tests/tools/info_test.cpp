// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolfixture.h"
#include "toolrun.h"

#include "tools/toolio.h"

#include "store/cataloguefiles.h"
#include "store/tables.h"
#include "tests/support/workfolder.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Builds small catalogues in a work folder, runs the info subcommand on them and checks the
// report, the error text and the exit code. The fixture fills the global tables, and SaveTables
// writes them to disk and empties them before RunTool reads the folder. A test that changes a
// saved catalogue therefore has to load it back first, as the first one here does.
TEST(Info, CountsUsedReferencedAndLeftOfEveryTable) {
    WorkFolder work;
    WriteGoodCatalogue(work.Path());
    // Films 2 and 3 stored again, each with a fresh row of one new line: rows 2
    // and 3 and film 3's old line 3 are left to no film.
    LoadCatalogue(work.Path());
    for (const int n : {2, 3}) {
        Films[n].DescriptionRow = NextDescriptionRow;
        DescriptionRows[NextDescriptionRow++].Lines[0] = NextDescriptionLine;
        AssignText(DescriptionLines[NextDescriptionLine++], "x");
    }
    // No film names this file, yet the report counts it: three posters and this one make 4.
    WritePosterFile(work.Path(), "stray00001");
    SaveTables(work.Path());

    const TToolRun run = RunTool({"info", work.Path()});
    EXPECT_EQ(run.Code, ToolDone) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.isEmpty());
    const QString base = QDir::toNativeSeparators(work.FilePath("base"));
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
    ClearTables();
    AddFilm("Один", "one0000001", HashOf(1));
    AddFilm("Два", "", HashOf(2));
    AddFilm("", "three00003", HashOf(3));
    // Film 4 has both a title and a poster name, but it lies behind the gaps at films 2 and 3, so
    // neither range reaches it.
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
    work.MakeFolder("empty/base");
    const TToolRun empty = RunTool({"info", work.FilePath("empty")});
    EXPECT_EQ(empty.Code, ToolDone);
    EXPECT_TRUE(empty.Out.contains("Films: 0; room for 1024 more\n"));
    EXPECT_TRUE(empty.Out.contains("Poster files: 0 in "));
    EXPECT_TRUE(empty.Out.endsWith("Last film: none\n"));

    // Reading a folder that does not exist must fail without making it.
    const TToolRun missing = RunTool({"info", work.FilePath("nowhere")});
    EXPECT_EQ(missing.Code, ToolFailed);
    EXPECT_TRUE(missing.Out.isEmpty());
    EXPECT_TRUE(missing.Err.contains("holds no catalogue")) << missing.Err.toStdString();
    EXPECT_FALSE(QDir(work.FilePath("nowhere")).exists());
}

} // namespace
