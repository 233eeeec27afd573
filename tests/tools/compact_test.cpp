// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolfixture.h"
#include "toolrun.h"

#include "tools/toolio.h"

#include "store/cataloguefiles.h"
#include "store/descriptionrefs.h"
#include "store/filmstore.h"
#include "store/tables.h"
#include "tests/store/filmprinter.h"
#include "tests/store/storetestsupport.h"
#include "tests/support/workfolder.h"
#include "toolkit/core/exception.h"

#include <QByteArray>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Every film as the tables hold it, its DescriptionRow left out, and the
// description lines it shows as their whole entries.
struct TFilmImage {
    QByteArray Bytes;
    QList<QByteArray> Lines;
    bool operator==(const TFilmImage&) const = default;
};

std::vector<TFilmImage> FilmImages() {
    std::vector<TFilmImage> films;
    for (int n = 1; n < NextFilm; ++n) {
        TFilmRecord film = Films[n];
        film.DescriptionRow = 0;
        TFilmImage image{QByteArray(reinterpret_cast<const char*>(&film), sizeof film), {}};
        for (const std::uint16_t line : DescriptionOf(Films[n]).Lines)
            image.Lines.append(
                QByteArray(reinterpret_cast<const char*>(&DescriptionLineEntry(line)),
                           sizeof(TDescriptionLine)));
        films.push_back(image);
    }
    return films;
}

// Five films, of which 2 and 4 were stored again (leaving rows 2, 4 and their
// lines to no film), stale bytes after the texts and in Reserved.
void WriteWornCatalogue(const QString& folder) {
    ClearTables();
    for (int n = 1; n <= 5; ++n)
        AddFilm(QStringLiteral("Фильм %1").arg(n), QStringLiteral("poster%1").arg(n), HashOf(n),
                {QStringLiteral("Строка %1.1").arg(n), QStringLiteral("Строка %1.2").arg(n)});
    for (const int n : {2, 4}) {
        Films[n].DescriptionRow = NextDescriptionRow;
        DescriptionRows[NextDescriptionRow++].Lines[0] = NextDescriptionLine;
        AssignText(DescriptionLines[NextDescriptionLine], "длинная старая строка");
        AssignText(DescriptionLines[NextDescriptionLine++], "новая");
    }
    std::memcpy(Films[3].Reserved, "\x01\x02\x03\x04", 4);
    Films[1].Title.Chars[100] = 'x';
    SaveTables(folder);
}

TEST(Compact, KeepsWhatTheFilmsUseInFilmOrder) {
    WorkFolder work;
    WriteWornCatalogue(work.Path());
    LoadCatalogue(work.Path());
    const std::vector<TFilmImage> before = FilmImages();

    const TToolRun run = RunTool({"compact", work.Path()});
    EXPECT_EQ(run.Code, ToolDone) << run.Err.toStdString();
    EXPECT_EQ(run.Out, "Freed 2 description rows (7 -> 5) and 4 description lines (12 -> 8); "
                       "2 films renumbered\n");
    EXPECT_TRUE(run.Err.isEmpty());

    LoadCatalogue(work.Path());
    EXPECT_EQ(FilmImages(), before);
    EXPECT_EQ(NextDescriptionRow, 6);
    EXPECT_EQ(NextDescriptionLine, 9);
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(Films[n].DescriptionRow, n);
    EXPECT_EQ(DescriptionRows[2].Lines[0], 3);
    EXPECT_EQ(DescriptionRows[2].Lines[1], 0);
    const TReferences refs = ReferencedEntries();
    EXPECT_EQ(refs.RowCount, 5);
    EXPECT_EQ(refs.LineCount, 8);

    // The film's line entries came along whole, with the bytes after the text.
    const QByteArray compacted = CatalogueBytes(work.Path());
    const TToolRun again = RunTool({"compact", work.Path()});
    EXPECT_EQ(again.Code, ToolDone);
    EXPECT_EQ(again.Out, "Nothing to free: every description row and line is used, in film order "
                         "(5 rows, 8 lines)\n");
    EXPECT_EQ(CatalogueBytes(work.Path()), compacted);
}

TEST(Compact, DryRunWritesNothing) {
    WorkFolder work;
    WriteWornCatalogue(work.Path());
    const QByteArray before = CatalogueBytes(work.Path());
    const TToolRun run = RunTool({"compact", work.Path(), "--dry-run"});
    EXPECT_EQ(run.Code, ToolDone) << run.Err.toStdString();
    EXPECT_EQ(run.Out, "Would free 2 description rows (7 -> 5) and 4 description lines (12 -> 8); "
                       "2 films renumbered\n");
    EXPECT_EQ(CatalogueBytes(work.Path()), before);
}

// A row or line two films share stays shared; a row above the table, which
// shows nothing, becomes no row; a row inside the table but beyond the rows in
// the file (read as empty) becomes an empty row of its own; a line beyond the
// lines in the file becomes an empty line.
TEST(Compact, SharedEntriesStaySharedAndEmptyOnesStayEmpty) {
    WorkFolder work;
    ClearTables();
    for (int n = 1; n <= 5; ++n)
        AddFilm(QStringLiteral("Фильм %1").arg(n), QStringLiteral("poster%1").arg(n), HashOf(n),
                {QStringLiteral("Строка %1").arg(n)});
    Films[2].DescriptionRow = 1;
    DescriptionRows[3].Lines[1] = 1;
    DescriptionRows[3].Lines[2] = 40;
    Films[4].DescriptionRow = 2000;
    Films[5].DescriptionRow = 900;
    SaveTables(work.Path());
    LoadCatalogue(work.Path());
    const std::vector<TFilmImage> before = FilmImages();

    const TToolRun run = RunTool({"compact", work.Path()});
    EXPECT_EQ(run.Code, ToolDone) << run.Err.toStdString();
    LoadCatalogue(work.Path());
    EXPECT_EQ(FilmImages(), before);
    const std::uint16_t rows[] = {Films[1].DescriptionRow, Films[2].DescriptionRow,
                                  Films[3].DescriptionRow, Films[4].DescriptionRow,
                                  Films[5].DescriptionRow};
    EXPECT_EQ(std::vector<std::uint16_t>(std::begin(rows), std::end(rows)),
              (std::vector<std::uint16_t>{1, 1, 2, 0, 3}));
    EXPECT_EQ(NextDescriptionRow, 4);
    // Film 3's lines: its own, the one it shares with film 1, and an empty one.
    EXPECT_EQ(DescriptionRows[2].Lines[0], 2);
    EXPECT_EQ(DescriptionRows[2].Lines[1], 1);
    EXPECT_EQ(DescriptionRows[2].Lines[2], 3);
    EXPECT_EQ(DescriptionRows[3].Lines[0], 0);
    EXPECT_EQ(NextDescriptionLine, 4);
    EXPECT_EQ(DescriptionLines[3].Length, 0);
}

TEST(Compact, CatalogueThatCannotBeReadFailsAndNothingIsMade) {
    WorkFolder work;
    const TToolRun run = RunTool({"compact", work.FilePath("nowhere")});
    EXPECT_EQ(run.Code, ToolFailed);
    EXPECT_TRUE(run.Err.contains("holds no catalogue")) << run.Err.toStdString();
    EXPECT_TRUE(FilesBelow(work.Path()).isEmpty());
}

// Film n stored again and again the way earlier versions stored: a new row and
// new lines each time, none ever freed, until every row is taken.
void WearOut(unsigned n) {
    while (NextDescriptionRow <= MaxDescriptionRows) {
        const TFilmDescription description = DescriptionOf(Films[n]);
        TDescriptionRow row{};
        for (std::size_t j = 0; j < description.Lines.size(); ++j) {
            DescriptionLines[NextDescriptionLine] = DescriptionLineEntry(description.Lines[j]);
            row.Lines[j] = NextDescriptionLine++;
        }
        DescriptionRows[NextDescriptionRow] = row;
        Films[n].DescriptionRow = NextDescriptionRow++;
    }
}

// A catalogue whose rows earlier stores used up although it holds three films:
// after compact every film reads as before, and the rows are free again.
TEST(Compact, MendsACatalogueWornOutByRepeatedStores) {
    WorkFolder work;
    WriteGoodCatalogue(work.Path());
    LoadCatalogue(work.Path());
    const TFilmFields again = ReadFilm(1);
    WearOut(1);
    const std::vector<TFilmFields> before = StoredFilms();
    SaveTables(work.Path());

    const TToolRun info = RunTool({"info", work.Path()});
    EXPECT_TRUE(info.Out.contains("Description rows: 1024 used, 3 referenced by films, 1021 "
                                  "unreferenced; room for 0 more"))
        << info.Out.toStdString();
    const TToolRun run = RunTool({"compact", work.Path()});
    ASSERT_EQ(run.Code, ToolDone) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.startsWith("Freed 1021 description rows (1024 -> 3)"))
        << run.Out.toStdString();
    const TToolRun after = RunTool({"info", work.Path()});
    EXPECT_TRUE(after.Out.contains("Description rows: 3 used, 3 referenced by films, 0 "
                                   "unreferenced; room for 1021 more"))
        << after.Out.toStdString();
    EXPECT_TRUE(after.Out.contains("Description lines: 3 used, 3 referenced by films, 0 "
                                   "unreferenced"))
        << after.Out.toStdString();

    LoadCatalogue(work.Path());
    for (int n = 1; n < NextFilm; ++n)
        EXPECT_EQ(ReadFilm(unsigned(n)), before[std::size_t(n - 1)]) << "film " << n;
    EXPECT_NO_THROW(PutFilm(1, again));
    EXPECT_EQ(ReadFilm(1), before[0]);
}

} // namespace
