// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolfixture.h"
#include "toolrun.h"

#include "tools/toolio.h"

#include "store/cataloguefiles.h"
#include "store/tables.h"
#include "tests/store/failingsave.h"
#include "tests/support/workfolder.h"
#include "tests/toolkit/graphics/graphics_fixtures.h"
#include "tests/toolkit/graphics/handmadejpeg.h"
#include "toolkit/graphics/jpegimage.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

// One film written as raw windows-1251 bytes, with stale bytes after a text.
void WriteOneFilm(const QString& folder) {
    // The tables are global and keep what the last test put there, so they are cleared before the
    // film is set up.
    ClearTables();
    TFilmRecord& film = Films[1];
    AssignText(film.Title, "\xC7\xE8\xEC\xE0, \"1\"\n2"); // Зима, "1" and a line break
    AssignText(film.Year, "1970");
    AssignText(film.Year, "71"); // "70" stays behind the text
    film.IsCartoon = 1;
    film.IsRussian = 1;
    AssignText(film.PosterName, "zima000001");
    AssignText(film.MagnetHash, "abc");
    film.DescriptionRow = 1;
    DescriptionRows[1].Lines[0] = 1;
    DescriptionRows[1].Lines[1] = 2;
    AssignText(DescriptionLines[1], "\xD1\xED\xE5\xE3"); // Снег
    AssignText(DescriptionLines[2], "a,b");
    // Filling the slots directly does not move the counters, so they are set by hand, each to one
    // past the last entry used.
    NextFilm = 2;
    NextDescriptionRow = 2;
    NextDescriptionLine = 3;
    SaveTables(folder);
}

TEST(Export, CsvIsOneRowAFilmInUtf8) {
    WorkFolder work;
    WriteOneFilm(work.Path());
    const TToolRun run = RunTool({"export", work.Path(), "--format=csv"});
    ASSERT_EQ(run.Code, ToolDone) << run.Err.toStdString();
    // The description's lines are joined by a line feed into one quoted field, and the quotes in
    // the title are doubled. Texts that were not set stay empty between their commas, flags are 0
    // or 1, and the year is "71" without the bytes left behind it.
    EXPECT_EQ(run.Out.toStdString(),
              "Number,Title,Category,Year,Duration,Premiere,Director,Cast1,Cast2,Cast3,Cast4,"
              "IsFilm,IsCartoon,IsSoviet,IsRussian,PosterName,MagnetHash,Description\r\n"
              "1,\"Зима, \"\"1\"\"\n2\",,71,,,,,,,,0,1,0,1,zima000001,abc,\"Снег\na,b\"\r\n");
}

TEST(Export, JsonKeepsEveryFieldAndWritesTheFileWhole) {
    WorkFolder work;
    WriteOneFilm(work.Path());
    // No --format is given here; with a target named .json the output is JSON.
    const TToolRun run = RunTool({"export", work.Path(), "-o", work.FilePath("out.json")});
    ASSERT_EQ(run.Code, ToolDone) << run.Err.toStdString();
    // With -o the export goes to the file, and nothing is printed beside it.
    EXPECT_TRUE(run.Out.isEmpty());
    const QJsonObject film = QJsonDocument::fromJson(work.ReadFile("out.json"))
                                 .object()["Films"]
                                 .toArray()[0]
                                 .toObject();
    // The same 18 fields as the columns of the CSV header, the four cast lines counted one by one.
    EXPECT_EQ(film.keys().size(), 18);
    EXPECT_EQ(film["Number"].toInt(), 1);
    EXPECT_EQ(film["Title"].toString(), "Зима, \"1\"\n2");
    EXPECT_EQ(film["Year"].toString(), "71");
    // Comparing whole QJsonValues checks the type as well: a number 0 is not equal to false.
    EXPECT_EQ(film["IsFilm"], QJsonValue(false));
    EXPECT_EQ(film["IsCartoon"], QJsonValue(true));
    EXPECT_EQ(film["IsSoviet"], QJsonValue(false));
    EXPECT_EQ(film["IsRussian"], QJsonValue(true));
    EXPECT_EQ(film["PosterName"].toString(), "zima000001");
    EXPECT_EQ(film["Cast4"].toString(), "");
    // Unlike the CSV, JSON keeps the description as an array with one text for each line.
    EXPECT_EQ(film["Description"].toArray(), QJsonArray({"Снег", "a,b"}));
}

TEST(Export, RefusesABadFormatAndFailsOnAFileItCannotWrite) {
    WorkFolder work;
    WriteOneFilm(work.Path());
    const TToolRun format = RunTool({"export", work.Path(), "--format", "xml"});
    // A wrong argument is refused and answered with the usage; a file that cannot be written,
    // below, counts as a failure and has a code of its own.
    EXPECT_EQ(format.Code, ToolRefused);
    EXPECT_TRUE(format.Err.contains("--format must be json or csv")) << format.Err.toStdString();
    EXPECT_TRUE(format.Err.contains("Usage: zarvesta-catalogue export FOLDER"));

    work.WriteFile("kept.json", "an earlier export");
    const TToolRun nowhere =
        RunTool({"export", work.Path(), "-o", work.FilePath("no/such/folder/out.json")});
    EXPECT_EQ(nowhere.Code, ToolFailed);
    EXPECT_TRUE(nowhere.Err.contains("cannot write")) << nowhere.Err.toStdString();
    EXPECT_TRUE(nowhere.Out.isEmpty());
    // Here the target is a folder, so it cannot be replaced by a file.
    const TToolRun folder = RunTool({"export", work.Path(), "-o", work.FilePath("base")});
    EXPECT_EQ(folder.Code, ToolFailed);
    EXPECT_EQ(work.ReadFile("kept.json"), "an earlier export");
}

TEST(Poster, GivesTheFilmANewPosterAndChangesNothingElse) {
    WorkFolder work;
    WriteGoodCatalogue(work.FilePath("cat"));
    // The picture is twice the size of a poster each way, 360 x 500 against 180 x 250, so the
    // sizes checked below prove that it was scaled down.
    WritePosterFile(work.Path(), "picture000", 360, 500);
    LoadCatalogue(work.FilePath("cat"));
    // A copy and not a reference, because loading the catalogue again overwrites the table.
    TFilmRecord before = Films[2];
    const QByteArray rows = CatalogueBytes(work.FilePath("cat")).split(':').last();

    const TToolRun run = RunTool(
        {"poster", work.FilePath("cat"), "2", work.FilePath("base/posters/picture000.jpg")});
    ASSERT_EQ(run.Code, ToolDone) << run.Err.toStdString();
    // Loads from disk again, so that the checks see what was saved.
    LoadCatalogue(work.FilePath("cat"));
    const QString name = StringOf(Films[2].PosterName);
    EXPECT_EQ(name.size(), 10);
    // The tool picks the name itself, so the expected message is built from the name found in the
    // saved record.
    EXPECT_EQ(run.Out, QStringLiteral("Film 2 has the poster \"%1\": %2\n")
                           .arg(name, QDir::toNativeSeparators(
                                          work.FilePath("cat/base/posters/" + name + ".jpg"))));
    TJPEGImage poster;
    poster.LoadFromFile(work.FilePath("cat/base/posters/" + name + ".jpg"));
    EXPECT_EQ(poster.Width(), 180);
    EXPECT_EQ(poster.Height(), 250);
    // The former poster stays on disk. No film names it any more, which is what the check command
    // reports at the end.
    EXPECT_TRUE(QFile::exists(work.FilePath("cat/base/posters/leto000002.jpg")));
    // With the new name copied into the old record, the two must agree byte for byte, so a change
    // to any other field shows up, even in bytes behind the end of a text.
    std::memcpy(&before.PosterName, &Films[2].PosterName, sizeof before.PosterName);
    EXPECT_EQ(std::memcmp(&before, &Films[2], sizeof before), 0);
    EXPECT_EQ(NextDescriptionRow, 4);
    const TToolRun check = RunTool({"check", work.FilePath("cat")});
    EXPECT_TRUE(check.Out.contains("leto000002.jpg\" is named by no film"))
        << check.Out.toStdString();
}

TEST(Poster, RefusalsChangeNothing) {
    WorkFolder work;
    WriteGoodCatalogue(work.FilePath("cat"));
    work.WriteFile("bitmap.jpg", "BM, not a JPEG");
    // A header of 9400 x 9000 pixels in a few hundred bytes.
    work.WriteFile("cut-off.jpg", CutOffAfterHeader(MakeJpeg({.Progressive = true}), 9400, 9000));
    WritePosterFile(work.Path(), "picture000");
    const QString picture = work.FilePath("base/posters/picture000.jpg");
    // The snapshot holds paths and contents, so a file added, removed or altered by a refused
    // command shows as a difference.
    const QMap<QString, QByteArray> before = FilesBelow(work.FilePath("cat"));
    // Bad or absent arguments give ToolRefused. Well-formed ones that name a film or picture that
    // cannot be used give ToolFailed.
    const struct {
        QStringList Args;
        int Code;
        const char* Said;
    } cases[] = {
        {{"poster", work.FilePath("cat"), "two", picture},
         ToolRefused,
         "FILM must be a film's number"},
        {{"poster", work.FilePath("cat"), "2"}, ToolRefused, "poster needs an IMAGE"},
        {{"poster", work.FilePath("cat"), "4", picture}, ToolFailed, "there is no film 4"},
        {{"poster", work.FilePath("cat"), "1", work.FilePath("bitmap.jpg")},
         ToolFailed,
         "bitmap.jpg: it is not a JPEG picture"},
        {{"poster", work.FilePath("cat"), "1", work.FilePath("cut-off.jpg")},
         ToolFailed,
         "cut-off.jpg: it does not decode as a JPEG picture (libjpeg: Premature end of input "
         "file)"},
        {{"poster", work.FilePath("cat"), "1", work.FilePath("missing.jpg")},
         ToolFailed,
         "missing.jpg: there is no such file or folder"},
    };
    for (const auto& c : cases) {
        const TToolRun run = RunTool(c.Args);
        EXPECT_EQ(run.Code, c.Code) << c.Said;
        EXPECT_TRUE(run.Err.contains(c.Said)) << run.Err.toStdString();
        // Compared after each case and not once at the end, so the failure names the case that
        // changed something.
        EXPECT_EQ(FilesBelow(work.FilePath("cat")), before) << c.Said;
    }
}

// A save that fails takes the new poster file away again, and the poster
// folder the command made.
TEST(Poster, FailedSaveLeavesNoPosterBehind) {
    WorkFolder work;
    WriteGoodCatalogue(work.FilePath("cat"));
    // Without its poster folder the catalogue forces the command to make one. The snapshot is
    // taken after this removal, so it describes the state to return to.
    QDir(work.FilePath("cat/base/posters")).removeRecursively();
    WritePosterFile(work.Path(), "picture000");
    const QMap<QString, QByteArray> before = FilesBelow(work.FilePath("cat"));
    TFailingSave failing;
    // The first rename reports an input/output error, so the save fails while the new files take
    // their places.
    failing.Fail(TSaveStep::Rename, 1, EIO);
    const TToolRun run = RunTool(
        {"poster", work.FilePath("cat"), "1", work.FilePath("base/posters/picture000.jpg")});
    EXPECT_EQ(run.Code, ToolFailed);
    EXPECT_TRUE(run.Err.contains("cannot save the catalogue")) << run.Err.toStdString();
    EXPECT_EQ(FilesBelow(work.FilePath("cat")), before);
    // Checked separately, since the comparison of files above need not reveal an empty folder left
    // behind.
    EXPECT_FALSE(QFileInfo::exists(work.FilePath("cat/base/posters")));
}

} // namespace
