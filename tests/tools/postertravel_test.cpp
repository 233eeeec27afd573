// SPDX-License-Identifier: GPL-3.0-or-later
// Posters that travel with an export: export --posters DIR copies the files,
// import --posters DIR brings the missing ones into the catalogue and tells of
// a film whose poster file it finds nowhere.
#include "toolfixture.h"
#include "toolrun.h"

#include "tools/toolio.h"

#include "tests/support/workfolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Runs export and import with real poster files on disk and checks three things together: the exit
// code, the messages and which files exist afterwards. This helper lists the JPEG names of a
// folder sorted by name, so the expected lists have to be in alphabetical order, not in film
// order. The tests share no state beyond the fixture's tables, as each works in a folder of its
// own.
QStringList PosterFiles(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
}

class PostersTravel : public ::testing::TestWithParam<const char*> {};

TEST_P(PostersTravel, ExportThenImportIntoAnotherFolderKeepsEveryPoster) {
    WorkFolder work;
    WriteGoodCatalogue(work.FilePath("from"));
    // The format under test is also the file's extension, so the import below, which gets no
    // --format, is handed films.json or films.csv.
    const QString file = work.FilePath(QStringLiteral("out/films.%1").arg(GetParam()));
    work.MakeFolder("out");
    const TToolRun exported = RunTool({"export", work.FilePath("from"), "--format", GetParam(),
                                       "-o", file, "--posters", work.FilePath("out/posters")});
    ASSERT_EQ(exported.Code, ToolDone) << exported.Err.toStdString();
    EXPECT_TRUE(exported.Err.isEmpty()) << exported.Err.toStdString();
    EXPECT_EQ(PosterFiles(work.FilePath("out/posters")),
              QStringList({"leto000002.jpg", "osen000003.jpg", "vesna00001.jpg"}));

    const TToolRun imported =
        RunTool({"import", work.FilePath("to"), file, "--posters", work.FilePath("out/posters")});
    ASSERT_EQ(imported.Code, ToolDone) << imported.Err.toStdString();
    EXPECT_TRUE(imported.Err.isEmpty()) << imported.Err.toStdString();
    EXPECT_EQ(imported.Out, "Imported 3 films: 3 new, 0 replaced; 0 posters made, 3 copied\n");
    // The comparison covers names and bytes, so a poster that was encoded again on the way instead
    // of copied would show up here.
    EXPECT_EQ(FilesBelow(work.FilePath("to/base/posters")),
              FilesBelow(work.FilePath("from/base/posters")));
    const TToolRun check = RunTool({"check", work.FilePath("to")});
    EXPECT_EQ(check.Code, ToolDone) << check.Out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Formats, PostersTravel, ::testing::Values("json", "csv"));

TEST(PostersTravel, ImportTellsOfEachFilmWithoutItsPosterAndStrictRefuses) {
    WorkFolder work;
    work.WriteFile("films.csv", "Title,PosterName\r\nОдин,aaaa\r\nДва,\r\nТри,bbbb\r\n");
    const QString file = work.FilePath("films.csv");
    // The single-value arg calls fill %1 and %2, the lowest places left, and the call with four
    // texts then fills %3 to %6 in one go. %3 is empty for an error and "warning: " for a warning.
    const QString said = QStringLiteral(
        "%1:%2: field PosterName: %3the poster file %4.jpg is neither in %5 nor in %6\n");
    const QString posters = work.FilePath("new/base/posters");

    // The strict run has to come first: it must leave no folder behind, and the second run makes
    // that same folder.
    const TToolRun strict = RunTool({"import", work.FilePath("new"), file, "--strict"});
    EXPECT_EQ(strict.Code, ToolFailed);
    EXPECT_TRUE(strict.Err.startsWith(said.arg(file).arg(2).arg("", "aaaa", posters, work.Path()) +
                                      said.arg(file).arg(4).arg("", "bbbb", posters, work.Path())))
        << strict.Err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(work.FilePath("new")));

    const TToolRun told = RunTool({"import", work.FilePath("new"), file});
    EXPECT_EQ(told.Code, ToolDone) << told.Err.toStdString();
    EXPECT_EQ(told.Err, said.arg(file).arg(2).arg("warning: ", "aaaa", posters, work.Path()) +
                            said.arg(file).arg(4).arg("warning: ", "bbbb", posters, work.Path()));
    // Without --posters the summary ends after the posters made and has no count of copied files.
    EXPECT_EQ(told.Out, "Imported 3 films: 3 new, 0 replaced; 0 posters made\n");
}

TEST(PostersTravel, ImportNeverReplacesAPosterFileOfTheCatalogue) {
    WorkFolder work;
    WriteGoodCatalogue(work.FilePath("cat"));
    // Taken before the import, as the bytes to compare with afterwards. The file beside films.json
    // has the same name but other content, so a replaced poster could not go unnoticed.
    const QByteArray own = work.ReadFile("cat/base/posters/leto000002.jpg");
    work.WriteFile("in/leto000002.jpg", "other bytes");
    work.WriteFile("in/films.json", R"([{"Title": "Снова", "PosterName": "leto000002"}])");
    const TToolRun run = RunTool({"import", work.FilePath("cat"), work.FilePath("in/films.json")});
    EXPECT_EQ(run.Code, ToolDone) << run.Err.toStdString();
    EXPECT_EQ(run.Out, "Imported 1 film: 1 new, 0 replaced; 0 posters made\n");
    EXPECT_EQ(work.ReadFile("cat/base/posters/leto000002.jpg"), own);
}

TEST(PostersTravel, ExportTellsOfAMissingFileAndReplacesNoOtherFile) {
    WorkFolder work;
    WriteGoodCatalogue(work.FilePath("cat"));
    // A poster missing from the catalogue is told on standard error but does not fail the export:
    // the exit code stays ToolDone and the other two files are copied.
    QFile::remove(work.FilePath("cat/base/posters/leto000002.jpg"));
    const TToolRun missing = RunTool({"export", work.FilePath("cat"), "-o", work.FilePath("a.json"),
                                      "--posters", work.FilePath("p")});
    EXPECT_EQ(missing.Code, ToolDone) << missing.Err.toStdString();
    EXPECT_EQ(missing.Err, QStringLiteral("zarvesta-catalogue: film 2: the poster file %1 is "
                                          "missing; it is not copied\n")
                               .arg(work.FilePath("cat/base/posters/leto000002.jpg")));
    EXPECT_EQ(PosterFiles(work.FilePath("p")), QStringList({"osen000003.jpg", "vesna00001.jpg"}));

    // This clashes with film 1's poster name but differs in content. The export must then fail as
    // a whole: osen000003.jpg, which clashes with nothing, is not copied either, and b.json is not
    // written.
    work.WriteFile("q/vesna00001.jpg", "someone else's");
    const TToolRun differs = RunTool({"export", work.FilePath("cat"), "-o", work.FilePath("b.json"),
                                      "--posters", work.FilePath("q")});
    EXPECT_EQ(differs.Code, ToolFailed);
    EXPECT_TRUE(differs.Err.contains(work.FilePath("q/vesna00001.jpg") + " is there already"))
        << differs.Err.toStdString();
    EXPECT_EQ(work.ReadFile("q/vesna00001.jpg"), "someone else's");
    EXPECT_EQ(PosterFiles(work.FilePath("q")), QStringList({"vesna00001.jpg"}));
    EXPECT_FALSE(QFileInfo::exists(work.FilePath("b.json")));
}

TEST(ExportBom, StartsACsvExportAndOnlyACsvExport) {
    WorkFolder work;
    WriteGoodCatalogue(work.Path());
    const TToolRun csv = RunTool({"export", work.Path(), "--format", "csv", "--bom"});
    EXPECT_EQ(csv.Code, ToolDone) << csv.Err.toStdString();
    EXPECT_TRUE(csv.Out.startsWith(QStringLiteral("\uFEFFNumber,Title,"))) << csv.Out.toStdString();
    // Without --format the export is not CSV, so --bom is refused as a wrong call (ToolRefused)
    // and not as a failed run (ToolFailed).
    const TToolRun json = RunTool({"export", work.Path(), "--bom"});
    EXPECT_EQ(json.Code, ToolRefused);
    EXPECT_TRUE(json.Err.contains("--bom goes with --format csv")) << json.Err.toStdString();
}

} // namespace
