// SPDX-License-Identifier: GPL-3.0-or-later
// Posters that travel with an export: export --posters DIR copies the files,
// import --posters DIR brings the missing ones into the catalogue and tells of
// a film whose poster file it finds nowhere or that is no poster.
#include "toolfixture.h"
#include "toolrun.h"

#include "tools/toolio.h"

#include "tests/support/foldersnapshot.h"
#include "tests/support/processcost.h"
#include "tests/support/workfolder.h"
#include "tests/toolkit/graphics/graphics_fixtures.h"
#include "toolkit/graphics/jpegimage.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

#ifndef _WIN32
#include <sys/stat.h>
#endif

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
    const QString said = QStringLiteral(
        "%1:%2: field PosterName: %3the poster file %4.jpg is neither in %5 nor in %6\n");
    const QString posters = work.FilePath("new/base/posters");

    const TToolRun strict = RunTool({"import", work.FilePath("new"), file, "--strict"});
    EXPECT_EQ(strict.Code, ToolFailed);
    // The tool names files with the system's separators.
    EXPECT_TRUE(strict.Err.startsWith(
        QDir::toNativeSeparators(said.arg(file).arg(2).arg("", "aaaa", posters, work.Path()) +
                                 said.arg(file).arg(4).arg("", "bbbb", posters, work.Path()))))
        << strict.Err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(work.FilePath("new")));

    const TToolRun told = RunTool({"import", work.FilePath("new"), file});
    EXPECT_EQ(told.Code, ToolDone) << told.Err.toStdString();
    EXPECT_EQ(told.Err, QDir::toNativeSeparators(
                            said.arg(file).arg(2).arg("warning: ", "aaaa", posters, work.Path()) +
                            said.arg(file).arg(4).arg("warning: ", "bbbb", posters, work.Path())));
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
    QFile::remove(work.FilePath("cat/base/posters/leto000002.jpg"));
    const TToolRun missing = RunTool({"export", work.FilePath("cat"), "-o", work.FilePath("a.json"),
                                      "--posters", work.FilePath("p")});
    EXPECT_EQ(missing.Code, ToolDone) << missing.Err.toStdString();
    EXPECT_EQ(missing.Err,
              QStringLiteral("zarvesta-catalogue: film 2: the poster file %1 is "
                             "missing; it is not copied\n")
                  .arg(QDir::toNativeSeparators(work.FilePath("cat/base/posters/leto000002.jpg"))));
    EXPECT_EQ(PosterFiles(work.FilePath("p")), QStringList({"osen000003.jpg", "vesna00001.jpg"}));

    work.WriteFile("q/vesna00001.jpg", "someone else's");
    const TToolRun differs = RunTool({"export", work.FilePath("cat"), "-o", work.FilePath("b.json"),
                                      "--posters", work.FilePath("q")});
    EXPECT_EQ(differs.Code, ToolFailed);
    EXPECT_TRUE(differs.Err.contains(QDir::toNativeSeparators(work.FilePath("q/vesna00001.jpg")) +
                                     " is there already"))
        << differs.Err.toStdString();
    EXPECT_EQ(work.ReadFile("q/vesna00001.jpg"), "someone else's");
    EXPECT_EQ(PosterFiles(work.FilePath("q")), QStringList({"vesna00001.jpg"}));
    EXPECT_FALSE(QFileInfo::exists(work.FilePath("b.json")));
}

TEST(PostersTravel, ExportAgainKeepsTheCopiesOfTheSameBytesAndRefusesChangedOnes) {
    WorkFolder work;
    WriteGoodCatalogue(work.FilePath("cat"));
    const QStringList args = {"export",    work.FilePath("cat"), "-o", work.FilePath("a.json"),
                              "--posters", work.FilePath("p")};
    ASSERT_EQ(RunTool(args).Code, ToolDone);
    const TFolderSnapshot copied(work.FilePath("p"));
    const TToolRun again = RunTool(args);
    EXPECT_EQ(again.Code, ToolDone) << again.Err.toStdString();
    EXPECT_EQ(TFolderSnapshot(work.FilePath("p")).DifferencesFrom(copied), QStringList());

    // The same size, one byte other: only the bytes tell it apart.
    QByteArray changed = work.ReadFile("p/osen000003.jpg");
    changed[changed.size() - 3] = char(changed[changed.size() - 3] ^ 1);
    work.WriteFile("p/osen000003.jpg", changed);
    const TToolRun refused = RunTool(args);
    EXPECT_EQ(refused.Code, ToolFailed);
    EXPECT_EQ(refused.Err.toStdString(),
              QStringLiteral("zarvesta-catalogue: film 3: %1 is there already and differs from "
                             "%2; no poster is copied\n")
                  .arg(QDir::toNativeSeparators(work.FilePath("p/osen000003.jpg")),
                       QDir::toNativeSeparators(work.FilePath("cat/base/posters/osen000003.jpg")))
                  .toStdString());
}

// A JPEG file of over 1 GiB that takes no room on the disk: a picture's bytes,
// then a hole.
void WriteHugeJpeg(const WorkFolder& work, const QString& name) {
    work.WriteFile(name, MakeJpeg({}));
    QFile file(work.FilePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(1536LL * 1024 * 1024));
}

// What changed in the catalogue folder, one line a name; the writers' lock
// file, which every writer takes, is left out.
std::string ChangedSince(const QString& folder, const TFolderSnapshot& before) {
    QStringList changed = TFolderSnapshot(folder).DifferencesFrom(before);
    changed.removeIf([](const QString& line) { return line.endsWith("/catalogue.lock"); });
    return changed.join('\n').toStdString();
}

struct TOfferedFile {
    const char* Case;
    std::function<void(const WorkFolder&)> Make; // makes dir/x.jpg
    const char* Refused;                         // why it is not copied; empty when it is
};

void PrintTo(const TOfferedFile& offered, std::ostream* out) {
    *out << offered.Case;
}

class OfferedPoster : public ::testing::TestWithParam<TOfferedFile> {};

// Run as a program, so that a tool that waits on the file fails the test and
// holds nothing up.
TEST_P(OfferedPoster, IsCopiedOnlyWhenItIsAPosterFileItself) {
    WorkFolder work;
    WriteGoodCatalogue(work.FilePath("cat"));
    work.WriteFile("films.json", R"([{"Title": "Новый", "PosterName": "x"}])");
    work.MakeFolder("dir");
#ifdef _WIN32
    if (QByteArray(GetParam().Case).contains("Link"))
        GTEST_SKIP() << "QFile::link makes a .lnk shortcut on Windows, not a link";
#endif
    GetParam().Make(work);
    const QString file = QDir::toNativeSeparators(work.FilePath("films.json"));
    const QString refused = QString::fromUtf8(GetParam().Refused);
    const QString said =
        QStringLiteral("%1:1: field PosterName: %2the poster file x.jpg in %3 is not copied: %4\n")
            .arg(file, "%1", QDir::toNativeSeparators(work.FilePath("dir")), refused);
    const QStringList args = {"import", work.FilePath("cat"), work.FilePath("films.json"),
                              "--posters", work.FilePath("dir")};

    const TFolderSnapshot before(work.FilePath("cat"));
    const TProgramRun strict = RunProgram(args + QStringList{"--strict"});
    if (refused.isEmpty()) {
        EXPECT_EQ(strict.Code, ToolDone) << strict.Err.toStdString();
        EXPECT_EQ(strict.Err.toStdString(), "");
        EXPECT_TRUE(TFolderSnapshot(work.FilePath("cat"))
                        .DifferencesFrom(before)
                        .contains(QStringLiteral("new: base/posters/x.jpg")));
        EXPECT_EQ(work.ReadFile("cat/base/posters/x.jpg"), work.ReadFile("dir/x.jpg"));
        return;
    }
    EXPECT_EQ(strict.Code, ToolFailed);
    EXPECT_EQ(strict.Err.toStdString(),
              (said.arg("") + "zarvesta-catalogue: nothing imported: 1 problem in " + file + "\n")
                  .toStdString());
    EXPECT_EQ(ChangedSince(work.FilePath("cat"), before), "");

    const TFolderSnapshot posters(work.FilePath("cat/base/posters"));
    const TProgramRun told = RunProgram(args);
    EXPECT_EQ(told.Code, ToolDone) << told.Err.toStdString();
    EXPECT_EQ(told.Err.toStdString(), said.arg("warning: ").toStdString());
    EXPECT_EQ(told.Out, "Imported 1 film: 1 new, 0 replaced; 0 posters made\n");
    EXPECT_EQ(ChangedSince(work.FilePath("cat/base/posters"), posters), "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, OfferedPoster,
    ::testing::Values(
        TOfferedFile{"AJpegPicture",
                     [](const WorkFolder& w) { w.WriteFile("dir/x.jpg", MakeJpeg({})); }, ""},
        TOfferedFile{"ALinkToAPrivateKey",
                     [](const WorkFolder& w) {
                         w.WriteFile("home/.ssh/id_ed25519",
                                     "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1r\n");
                         ASSERT_TRUE(QFile::link(w.FilePath("home/.ssh/id_ed25519"),
                                                 w.FilePath("dir/x.jpg")));
                     },
                     "it is a link"},
        TOfferedFile{"ALinkToAJpegPicture",
                     [](const WorkFolder& w) {
                         w.WriteFile("elsewhere/y.jpg", MakeJpeg({}));
                         ASSERT_TRUE(
                             QFile::link(w.FilePath("elsewhere/y.jpg"), w.FilePath("dir/x.jpg")));
                     },
                     "it is a link"},
        TOfferedFile{"ADanglingLink",
                     [](const WorkFolder& w) {
                         ASSERT_TRUE(QFile::link(w.FilePath("gone.jpg"), w.FilePath("dir/x.jpg")));
                     },
                     "it is a link"},
#ifndef _WIN32
        TOfferedFile{"AFifo",
                     [](const WorkFolder& w) {
                         ASSERT_EQ(::mkfifo(QFile::encodeName(w.FilePath("dir/x.jpg")), 0600), 0);
                     },
                     "it is a FIFO"},
#endif
        TOfferedFile{"AFolder", [](const WorkFolder& w) { w.MakeFolder("dir/x.jpg"); },
                     "it is a folder"},
        TOfferedFile{"AJpegPictureOverTheCap",
                     [](const WorkFolder& w) { WriteHugeJpeg(w, "dir/x.jpg"); },
                     "it is too large: 1610612736 bytes, more than the 256 MiB of a picture"},
        TOfferedFile{"AnEmptyFile", [](const WorkFolder& w) { w.WriteFile("dir/x.jpg", ""); },
                     "it is empty"},
        TOfferedFile{"NoJpegPicture",
                     [](const WorkFolder& w) { w.WriteFile("dir/x.jpg", "BM, a bitmap"); },
                     "it is not a JPEG picture"}),
    [](const ::testing::TestParamInfo<TOfferedFile>& test) { return test.param.Case; });

// The size is known from the open file, so a huge one costs neither the time
// nor the memory of reading it.
TEST(OfferedPoster, OneOverTheCapIsNeverRead) {
    if (SanitizedBuild)
        GTEST_SKIP() << "a sanitized build's memory is no measure";
    WorkFolder work;
    work.WriteFile("films.json", R"([{"Title": "Новый", "PosterName": "x"}])");
    WriteHugeJpeg(work, "dir/x.jpg");
    ResetPeakResident();
    const long before = StatusKiB("VmHWM:");
    const TToolRun run = RunTool({"import", work.FilePath("cat"), work.FilePath("films.json"),
                                  "--posters", work.FilePath("dir")});
    EXPECT_EQ(run.Code, ToolDone) << run.Err.toStdString();
    EXPECT_LT(StatusKiB("VmHWM:") - before, 64 * 1024);
}

struct TUncopiable {
    const char* Case;
    std::function<void(const WorkFolder&)> Make; // spoils film 2's poster or its place in Out
    // After "film 2: "; CAT is the catalogue, OUT the folder of posters, WORK the
    // work folder.
    const char* Said;
};

void PrintTo(const TUncopiable& uncopiable, std::ostream* out) {
    *out << uncopiable.Case;
}

class UncopiablePoster : public ::testing::TestWithParam<TUncopiable> {};

// Every poster is looked at before any is copied; the names keep their case.
TEST_P(UncopiablePoster, RefusesTheExportBeforeAnyCopy) {
    WorkFolder work;
    WriteGoodCatalogue(work.FilePath("Cat"));
    GetParam().Make(work);
    const TFolderSnapshot before(work.FilePath("Out"));
    const TProgramRun run =
        RunProgram({"export", work.FilePath("Cat"), "-o", work.FilePath("films.json"), "--posters",
                    work.FilePath("Out/Posters")});
    EXPECT_EQ(run.Code, ToolFailed);
    const QString said = QString::fromUtf8(GetParam().Said)
                             .replace("CAT", work.FilePath("Cat"))
                             .replace("OUT", work.FilePath("Out/Posters"))
                             .replace("WORK", QFileInfo(work.Path()).canonicalFilePath());
    const QString native = QDir::toNativeSeparators(said);
    EXPECT_EQ(run.Err.toStdString(),
              ("zarvesta-catalogue: film 2: " + native + "; no poster is copied\n").toStdString());
    EXPECT_EQ(ChangedSince(work.FilePath("Out"), before), "");
    EXPECT_FALSE(QFileInfo::exists(work.FilePath("films.json")));
}

INSTANTIATE_TEST_SUITE_P(
    Posters, UncopiablePoster,
    ::testing::Values(
#ifndef _WIN32
        TUncopiable{"AFifo",
                    [](const WorkFolder& w) {
                        const QString poster = w.FilePath("Cat/base/posters/leto000002.jpg");
                        ASSERT_TRUE(QFile::remove(poster));
                        ASSERT_EQ(::mkfifo(QFile::encodeName(poster), 0600), 0);
                    },
                    "the poster file CAT/base/posters/leto000002.jpg cannot be copied: it is a "
                    "FIFO"},
        TUncopiable{
            "AFifoInItsPlaceInTheFolderOfPosters",
            [](const WorkFolder& w) {
                w.MakeFolder("Out/Posters");
                ASSERT_EQ(
                    ::mkfifo(QFile::encodeName(w.FilePath("Out/Posters/leto000002.jpg")), 0600), 0);
            },
            "OUT/leto000002.jpg is there already and is a FIFO"},
        TUncopiable{"ALinkOutOfTheCatalogue",
                    [](const WorkFolder& w) {
                        const QString poster = w.FilePath("Cat/base/posters/leto000002.jpg");
                        ASSERT_TRUE(QFile::rename(poster, w.FilePath("id_ed25519")));
                        ASSERT_TRUE(QFile::link(w.FilePath("id_ed25519"), poster));
                    },
                    "the poster file CAT/base/posters/leto000002.jpg cannot be copied: it is a "
                    "symbolic link to WORK/id_ed25519, outside the catalogue folder"},
#endif
        TUncopiable{"AFolder",
                    [](const WorkFolder& w) {
                        ASSERT_TRUE(QFile::remove(w.FilePath("Cat/base/posters/leto000002.jpg")));
                        w.MakeFolder("Cat/base/posters/leto000002.jpg");
                    },
                    "the poster file CAT/base/posters/leto000002.jpg cannot be copied: it is a "
                    "folder"},
        TUncopiable{"AFileOverTheCap",
                    [](const WorkFolder& w) {
                        ASSERT_TRUE(QFile::remove(w.FilePath("Cat/base/posters/leto000002.jpg")));
                        WriteHugeJpeg(w, "Cat/base/posters/leto000002.jpg");
                    },
                    "the poster file CAT/base/posters/leto000002.jpg cannot be copied: it is too "
                    "large: 1610612736 bytes, more than the 256 MiB of a picture"}),
    [](const ::testing::TestParamInfo<TUncopiable>& test) { return test.param.Case; });

#ifndef _WIN32
// A poster that links to a file inside the catalogue folder is copied as the
// file it leads to.
TEST(PostersTravel, ExportCopiesAPosterLinkedInsideTheCatalogue) {
    WorkFolder work;
    WriteGoodCatalogue(work.FilePath("cat"));
    const QString poster = work.FilePath("cat/base/posters/leto000002.jpg");
    const QByteArray bytes = work.ReadFile("cat/base/posters/leto000002.jpg");
    work.MakeFolder("cat/kept");
    ASSERT_TRUE(QFile::rename(poster, work.FilePath("cat/kept/second.jpg")));
    ASSERT_TRUE(QFile::link("../../kept/second.jpg", poster));
    const TToolRun run = RunTool({"export", work.FilePath("cat"), "-o", work.FilePath("films.json"),
                                  "--posters", work.FilePath("out")});
    EXPECT_EQ(run.Code, ToolDone) << run.Err.toStdString();
    EXPECT_EQ(work.ReadFile("out/leto000002.jpg"), bytes);
}
#endif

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
