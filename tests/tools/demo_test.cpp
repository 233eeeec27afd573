// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolrun.h"

#include "tools/demofilms.h"

#include "store/catalogue.h"
#include "store/cataloguefiles.h"
#include "store/filmstore.h"
#include "tests/store/failingsave.h"
#include "tests/store/filmprinter.h"
#include "tests/support/workfolder.h"
#include "toolkit/graphics/jpegimage.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <memory>

#include <gtest/gtest.h>

namespace {

// The description of film n as the catalogue holds it.
QStringList DescriptionOf(const TCatalogue& catalogue, unsigned n) {
    QStringList lines;
    const TDescriptionRow& row =
        catalogue.DescriptionRowEntry(catalogue.FilmEntry(n).DescriptionRow);
    for (std::uint16_t line : row.Lines) {
        // Line numbers start at 1, so a zero in the row means that the description ends here.
        if (line == 0)
            break;
        lines.append(StringOf(catalogue.DescriptionLineEntry(line)));
    }
    return lines;
}

// The path is relative, so it is found only while the catalogue's folder is the current one.
QString PosterFile(const TCatalogue& catalogue, unsigned n) {
    return QStringLiteral("base/posters/") + StringOf(catalogue.FilmEntry(n).PosterName) +
           QStringLiteral(".jpg");
}

TEST(Demo, CatalogueLoadsBackWithEveryFilmComplete) {
    WorkFolder work;
    // LoadCatalogue and PosterFile below take no folder and work from the current one, so the tool
    // must leave it as it found it.
    const QString before = QDir::currentPath();
    const TToolRun run = RunTool({"demo", work.Path(), "--films", "7", "--seed", "42"});
    ASSERT_EQ(run.Code, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.contains(QDir::toNativeSeparators(work.FilePath("base"))))
        << run.Out.toStdString();
    EXPECT_EQ(QDir::currentPath(), before);

    const auto held = std::make_unique<TCatalogue>();
    TCatalogue& catalogue = *held;
    LoadCatalogue(catalogue);
    // The next free number, not a count: films 1 to 7 leave 8.
    EXPECT_EQ(catalogue.NextFilm, 8);
    EXPECT_EQ(catalogue.NextDescriptionRow, 8);

    // The same count and seed give the same films as the tool made, so they serve as the expected
    // values. The list starts at 0: film n is films[n - 1].
    const std::vector<TDemoFilm> films = MakeDemoFilms(7, 42);
    // \A and \z hold the match to the whole text; a $ would let a line break at the end pass.
    const QRegularExpression name(QStringLiteral("\\A[0-9a-z]{10}\\z"));
    const QRegularExpression hash(QStringLiteral("\\A[0-9A-Fa-f]{40}\\z"));
    QSet<std::uint16_t> linesUsed;
    for (unsigned n = 1; n <= 7; ++n) {
        SCOPED_TRACE(n);
        const TFilmRecord& film = catalogue.Films[n];
        const TFilmFields& made = films[n - 1].Fields;
        EXPECT_EQ(film.Number, static_cast<std::int32_t>(n));
        EXPECT_FALSE(StringOf(film.Title).isEmpty());
        // Each field lands in its own place.
        EXPECT_EQ(ReadFilm(catalogue, n), made);
        EXPECT_TRUE(hash.match(StringOf(film.MagnetHash)).hasMatch());

        ASSERT_TRUE(name.match(StringOf(film.PosterName)).hasMatch());
        ASSERT_TRUE(QFile::exists(PosterFile(catalogue, n)));
        TJPEGImage poster;
        poster.LoadFromFile(PosterFile(catalogue, n));
        EXPECT_EQ(poster.Width(), 180);
        EXPECT_EQ(poster.Height(), 250);
        const QImage pixels = poster.Decode();
        ASSERT_EQ(pixels.size(), QSize(180, 250));
        // The poster is painted on the film's colour (here left of the frame);
        // JPEG moves it a little.
        const QColor field = QColor::fromRgb(films[n - 1].PosterColor);
        const QColor seen = pixels.pixelColor(1, 100);
        // A red of 120 in the film's colour passes as anything from 104 to 136.
        EXPECT_NEAR(seen.red(), field.red(), 16);
        EXPECT_NEAR(seen.green(), field.green(), 16);
        EXPECT_NEAR(seen.blue(), field.blue(), 16);

        EXPECT_EQ(film.DescriptionRow, n);
        const QStringList description = DescriptionOf(catalogue, n);
        EXPECT_FALSE(description.isEmpty());
        EXPECT_EQ(description, made.Description);
        // Unlike DescriptionOf, this looks at every entry of the row, so a line number left behind
        // the closing zero is checked and counted too.
        for (std::uint16_t line : catalogue.DescriptionRows[film.DescriptionRow].Lines)
            if (line != 0) {
                EXPECT_LT(line, catalogue.NextDescriptionLine);
                // Asked before the insert, so a line is caught whether another film or this same
                // one used it before.
                EXPECT_FALSE(linesUsed.contains(line)) << "line " << line << " shared";
                linesUsed.insert(line);
            }
    }
    // Every line written belongs to exactly one description.
    EXPECT_EQ(linesUsed.size(), catalogue.NextDescriptionLine - 1);
}

TEST(Demo, FullCatalogueFillsEveryFilmSlot) {
    WorkFolder work;
    const TToolRun run = RunTool({"demo", work.Path(), "--films", "1024"});
    ASSERT_EQ(run.Code, 0) << run.Err.toStdString();
    const auto held = std::make_unique<TCatalogue>();
    TCatalogue& catalogue = *held;
    LoadCatalogue(catalogue);
    // A full table leaves the next number one past the last slot, which is no film's number.
    EXPECT_EQ(catalogue.NextFilm, MaxFilms + 1);
    EXPECT_EQ(catalogue.NextDescriptionRow, MaxDescriptionRows + 1);
    // Only a bound, since how many lines are used depends on the length of the descriptions.
    EXPECT_LE(catalogue.NextDescriptionLine, MaxDescriptionLines + 1);
    // One file for each film: two films given the same poster name would leave fewer.
    EXPECT_EQ(QDir(work.FilePath("base/posters")).entryList(QDir::Files).size(), 1024);
    for (unsigned n = 1; n <= MaxFilms; ++n) {
        // ASSERT ends the test at the first incomplete film instead of reporting up to 1024 of
        // them.
        ASSERT_FALSE(StringOf(catalogue.Films[n].Title).isEmpty()) << n;
        ASSERT_FALSE(DescriptionOf(catalogue, n).isEmpty()) << n;
        ASSERT_TRUE(QFile::exists(PosterFile(catalogue, n))) << n;
    }
}

TEST(Demo, SameSeedSameBytesOtherSeedOtherFiles) {
    WorkFolder work;
    const QString a = work.FilePath("a"), b = work.FilePath("b"), c = work.FilePath("c");
    ASSERT_EQ(RunTool({"demo", a, "--films", "5", "--seed", "99"}).Code, 0);
    // The options come in the other order here, which must make no difference to the files.
    ASSERT_EQ(RunTool({"demo", b, "--seed", "99", "--films", "5"}).Code, 0);
    ASSERT_EQ(RunTool({"demo", c, "--films", "5", "--seed", "100"}).Code, 0);

    const QMap<QString, QByteArray> first = FilesBelow(a);
    // The three table files and one poster for each of the five films.
    EXPECT_EQ(first.size(), 3 + 5);
    EXPECT_EQ(first, FilesBelow(b));

    const QMap<QString, QByteArray> other = FilesBelow(c);
    EXPECT_EQ(other.size(), 3 + 5);
    EXPECT_NE(other.value("base/records.dat"), first.value("base/records.dat"));
    // Poster names follow from the seed as well, so none may appear under both seeds. The table
    // files have fixed names and are left out of this check.
    for (const QString& path : other.keys()) {
        if (path.startsWith("base/posters/")) {
            EXPECT_FALSE(first.contains(path)) << path.toStdString();
        }
    }
}

TEST(Demo, DefaultsAreOneHundredTwentyFilmsOfAFixedSeed) {
    WorkFolder work;
    ASSERT_EQ(RunTool({"demo", work.FilePath("a")}).Code, 0);
    ASSERT_EQ(RunTool({"demo", work.FilePath("b")}).Code, 0);
    const QMap<QString, QByteArray> files = FilesBelow(work.FilePath("a"));
    // The file is film records back to back, with no header and no empty slots, so its size tells
    // the number of films.
    EXPECT_EQ(files.value("base/records.dat").size(), 120 * qsizetype{sizeof(TFilmRecord)});
    // Two runs without --seed agree, so the default cannot come from the clock or from chance.
    EXPECT_EQ(files, FilesBelow(work.FilePath("b")));
}

TEST(Demo, PosterFileAlreadyThereIsKeptAndTheFilmGetsAnotherName) {
    WorkFolder work;
    // The name film 1 would get from this count and seed, worked out beforehand so that a file can
    // stand in its way. The run below must use the same 3 and 8.
    const QString taken = MakeDemoFilms(3, 8)[0].Fields.PosterName;
    const QString mine = "base/posters/" + taken + ".jpg";
    work.WriteFile(mine, "not a demo poster");

    const TToolRun run = RunTool({"demo", work.Path(), "--films", "3", "--seed", "8"});
    ASSERT_EQ(run.Code, 0) << run.Err.toStdString();
    EXPECT_EQ(work.ReadFile(mine), QByteArray("not a demo poster"));

    const auto held = std::make_unique<TCatalogue>();
    TCatalogue& catalogue = *held;
    LoadCatalogue(catalogue);
    ASSERT_EQ(catalogue.NextFilm, 4);
    EXPECT_NE(StringOf(catalogue.Films[1].PosterName), taken);
    EXPECT_EQ(StringOf(catalogue.Films[1].PosterName).size(), 10);
    // Loading each poster also shows that no film points at the text file, which is no JPEG.
    for (unsigned n = 1; n <= 3; ++n) {
        TJPEGImage poster;
        poster.LoadFromFile(PosterFile(catalogue, n));
        EXPECT_EQ(poster.Width(), 180) << n;
    }
}

TEST(Demo, FailedSaveReportsTheStoreErrorAndLeavesNoCatalogue) {
    WorkFolder work;
    TToolRun run;
    {
        // The failure lasts only as long as this object. The block ends it before the second try,
        // while the result in run outlives it.
        TFailingSave failing;
        failing.Fail(TSaveStep::Write, 1, ENOSPC);
        run = RunTool({"demo", work.Path(), "--films", "2"});
    }
    EXPECT_EQ(run.Code, 1);
    // ENOSPC must reach the user as words, with the full path of the file that could not be
    // written.
    EXPECT_TRUE(run.Err.contains("cannot write " +
                                 QDir::toNativeSeparators(work.FilePath(FilmsFileName)) +
                                 ": the disk is full"))
        << run.Err.toStdString();
    EXPECT_TRUE(run.Out.isEmpty());
    EXPECT_FALSE(QFile::exists(work.FilePath(FilmsFileName)));
    // Nothing was left behind that would refuse a second try.
    const TToolRun again = RunTool({"demo", work.Path(), "--films", "2"});
    EXPECT_EQ(again.Code, 0) << again.Err.toStdString();
}

TEST(Demo, FolderThatCannotBeMadeIsAnError) {
    WorkFolder work;
    work.WriteFile("plain", "a file, not a folder");
    // No folder can be made below a plain file, whatever rights the user running the test has, so
    // this fails for an administrator too.
    const TToolRun run = RunTool({"demo", work.FilePath("plain/inside")});
    EXPECT_EQ(run.Code, 1);
    EXPECT_TRUE(run.Err.contains("Cannot create folder")) << run.Err.toStdString();
    EXPECT_EQ(work.ReadFile("plain"), QByteArray("a file, not a folder"));
}

} // namespace
