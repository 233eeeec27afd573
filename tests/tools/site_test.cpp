// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolfixture.h"
#include "toolrun.h"

#include "tools/toolio.h"
#include "tools/toolsite.h"

#include "store/cataloguefiles.h"
#include "store/filmstore.h"
#include "store/tables.h"
#include "tests/support/foldersnapshot.h"
#include "tests/support/workfolder.h"
#include "toolkit/graphics/jpegimage.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The films of OUT/films.js.
QJsonArray SiteFilms(const WorkFolder& work, const QString& out = "out") {
    // The script wraps one JSON object, so the slice from the first brace to the last, both
    // included, drops whatever stands around it. The +1 takes in the closing brace. Text that does
    // not parse gives an empty array, not an error.
    QByteArray script = work.ReadFile(out + "/films.js");
    script = script.mid(script.indexOf('{'), script.lastIndexOf('}') - script.indexOf('{') + 1);
    return QJsonDocument::fromJson(script).object()["films"].toArray();
}

// QJsonObject keeps its keys sorted, so the compact text has one fixed form. A text to compare
// with must list its keys alphabetically, as in "a", "c", "d", "f", whatever order the data file
// uses.
std::string Text(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// Gives the lines in file order with the heading line first. Empty lines go, among them the one
// that split makes after a final line break.
QStringList SiteList(const WorkFolder& work) {
    QStringList lines = QString::fromUtf8(work.ReadFile("out/zarvesta-site.txt")).split('\n');
    lines.removeAll(QString());
    return lines;
}

// Film 2 shows the black cell: the data file gives it no poster, and the
// page's list does not name the poster file it had.
void ExpectFilm2WithoutPoster(const WorkFolder& work, const QString& poster) {
    // The poster is named relative to OUT, exactly as a line of the list has it, such as
    // "posters/vesna00002.jpg". Film numbers start at 1 and the array at 0, so film 2 is element
    // 1.
    EXPECT_FALSE(SiteList(work).contains(poster));
    EXPECT_FALSE(SiteFilms(work)[1].toObject().contains("i"));
}

// "site" from the work folder's catalogue "cat" into OUT, with more arguments.
TToolRun RunSite(const WorkFolder& work, const QStringList& more = {},
                 const QString& out = QStringLiteral("out")) {
    // Both folders are taken relative to the work folder, and the extra arguments follow them, as
    // in: site, cat, out, --title, "".
    return RunTool(QStringList{"site", work.FilePath("cat"), work.FilePath(out)} + more);
}

// Three films with posters and descriptions, one cast of four, one without a
// poster name; film 2 without its poster name on request.
void WriteCatalogue(const WorkFolder& work, bool secondPoster = true) {
    // The tables are shared by the whole process, and a test may call this twice. Starting from
    // empty tables keeps the films at numbers 1 to 3.
    ClearTables();
    AddFilm("Зима", "zima000001", HashOf(1), {"Снег", "", "лёд"});
    AddFilm("Весна", secondPoster ? "vesna00002" : "", HashOf(2));
    AddFilm("Без постера", "", "");
    // Reading the film first keeps the fields not set here, such as the director, as AddFilm left
    // them.
    TFilmFields film = ReadFilm(2);
    // The empty third name is deliberate: the data file has to keep the gap, so that "Четыре"
    // stays fourth.
    film.Cast = {"Один", "Два", "", "Четыре"};
    film.Category = "Драма, комедия";
    film.Year = "1975";
    film.Duration = "01:30:00";
    PutFilm(2, film);
    WritePosterFile(work.FilePath("cat"), "zima000001");
    // Written even when film 2 does not name it. The catalogue then holds a poster file that no
    // film uses, and the page must follow the names, not the folder's contents.
    WritePosterFile(work.FilePath("cat"), "vesna00002");
    SaveTables(work.FilePath("cat"));
}

TEST(Site, TheDataFileHoldsEveryFilmAsTheCatalogueHasIt) {
    WorkFolder work;
    WriteCatalogue(work);
    // Taken before the run, so that the comparison below shows the command only reads the
    // catalogue.
    const TFolderSnapshot catalogue(work.FilePath("cat"));
    const TToolRun run = RunSite(work);
    ASSERT_EQ(run.Code, ToolDone) << run.Err.toStdString();
    EXPECT_TRUE(TFolderSnapshot(work.FilePath("cat")).DifferencesFrom(catalogue).isEmpty());

    const QJsonArray films = SiteFilms(work);
    // An ASSERT, because the checks below index the array.
    ASSERT_EQ(films.size(), 3);
    // Empty texts are left out; the description is every line the catalogue holds.
    EXPECT_EQ(Text(films[0].toObject()),
              R"({"a":["Актёр 1"],"c":"драма","d":"01:30","f":5,)"
              R"("h":"0000000000000000000000000000000000000001","i":"zima000001","n":1,)"
              R"("p":"1 мая","r":"Режиссёр 1","s":["Снег","","лёд"],"t":"Зима","y":"1951"})");
    // Film 2 was added without description lines, so it has no "s" at all, while the empty name
    // inside its cast stays. Only a field that is empty as a whole is left out.
    EXPECT_EQ(Text(films[1].toObject()),
              R"({"a":["Один","Два","","Четыре"],"c":"Драма, комедия","d":"01:30:00",)"
              R"("f":5,"h":"0000000000000000000000000000000000000002",)"
              R"("i":"vesna00002","n":2,"p":"1 мая","r":"Режиссёр 2","t":"Весна","y":"1975"})");
    EXPECT_EQ(films[2].toObject()["t"], "Без постера");
    EXPECT_FALSE(films[2].toObject().contains("i"));
    EXPECT_EQ(work.ReadFile("out/posters/zima000001.jpg"),
              work.ReadFile("cat/base/posters/zima000001.jpg"));
    // The comparison is exact, so order counts too: the heading, the page's own files, then the
    // posters in film order.
    EXPECT_EQ(SiteList(work),
              QStringList({"Zarvesta site 1", "films.js", "icon.png", "index.html", "site.css",
                           "site.js", "posters/zima000001.jpg", "posters/vesna00002.jpg"}));
}

TEST(Site, TextsAreEscapedWhereTheyGoIntoMarkup) {
    const struct {
        const char* Text;
        const char* Html;
    } cases[] = {
        {"Фильмы", "Фильмы"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"a & \"b\" 'c'", "a &amp; &quot;b&quot; &#39;c&#39;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlEscaped(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Html)) << c.Text;

    WorkFolder work;
    WriteCatalogue(work);
    // The title starts by closing the title element. Unescaped, the rest of it would become a
    // script element of the page.
    ASSERT_EQ(RunSite(work, {"--title", "</title><script>x()</script>"}).Code, ToolDone);
    const QByteArray page = work.ReadFile("out/index.html");
    EXPECT_FALSE(page.contains("<script>x()")) << page.toStdString();
    EXPECT_TRUE(page.contains("<title>&lt;/title&gt;&lt;script&gt;x()&lt;/script&gt;</title>"));
    // The page asks for nothing but its own folder's files.
    EXPECT_TRUE(page.contains("default-src 'none'; script-src 'self'"));
}

TEST(Site, ASecondRunReplacesOnlyWhatTheFirstMadeAndDropsPostersNoFilmNames) {
    WorkFolder work;
    WriteCatalogue(work);
    ASSERT_EQ(RunSite(work).Code, ToolDone);
    // Neither of these two files is in the first run's list. The second lies in the poster folder
    // itself, so clearing that folder as a whole would lose it.
    work.WriteFile("out/notes.txt", "the author's own");
    work.WriteFile("out/posters/own.jpg", "the author's own poster");

    // Film 2 loses its poster name while its poster file stays in the catalogue. The list of the
    // first run still names posters/vesna00002.jpg, which lets the second run remove the copy.
    WriteCatalogue(work, false);
    const TToolRun run = RunSite(work);
    ASSERT_EQ(run.Code, ToolDone) << run.Err.toStdString();

    EXPECT_FALSE(QFile::exists(work.FilePath("out/posters/vesna00002.jpg")));
    EXPECT_TRUE(QFile::exists(work.FilePath("out/posters/zima000001.jpg")));
    EXPECT_EQ(work.ReadFile("out/notes.txt"), "the author's own");
    EXPECT_EQ(work.ReadFile("out/posters/own.jpg"), "the author's own poster");
    ExpectFilm2WithoutPoster(work, "posters/vesna00002.jpg");
}

TEST(Site, AFileOfAnothersAtANameThePageNeedsIsRefusedBeforeAnythingIsWritten) {
    WorkFolder work;
    WriteCatalogue(work);
    // OUT has no list yet, so nothing marks index.html as made by the command.
    work.WriteFile("out/index.html", "someone's page");
    const TFolderSnapshot before(work.FilePath("out"));
    const TToolRun run = RunSite(work);
    EXPECT_EQ(run.Code, ToolFailed);
    EXPECT_TRUE(run.Err.contains("index.html is there already and this command did not make it"))
        << run.Err.toStdString();
    // No difference at all means that the refusal came before the first write, with no part of a
    // page left behind.
    EXPECT_TRUE(TFolderSnapshot(work.FilePath("out")).DifferencesFrom(before).isEmpty());
}

TEST(Site, AListFromElsewhereRemovesNothingOutsideThePage) {
    WorkFolder work;
    WriteCatalogue(work);
    work.WriteFile("keep.txt", "keep");
    // The heading is the one the command writes itself, so the entries have to be turned down one
    // by one. From OUT, "posters/../../keep.txt" leads to keep.txt in the work folder, and
    // "posters/x.jpg/.." is the poster folder.
    work.WriteFile("out/zarvesta-site.txt",
                   "Zarvesta site 1\n../keep.txt\nposters/../../keep.txt\n/etc/passwd\n"
                   "posters/x.jpg/..\n");
    const TFolderSnapshot before(work.Path());
    ASSERT_EQ(RunSite(work).Code, ToolDone);
    EXPECT_EQ(work.ReadFile("keep.txt"), "keep");
    // The snapshot covers the whole work folder. New files in OUT and the rewritten list are the
    // only changes allowed, so a removal anywhere fails here.
    for (const QString& change : TFolderSnapshot(work.Path()).DifferencesFrom(before))
        EXPECT_TRUE(change.startsWith("new: out/") || change == "changed: out/zarvesta-site.txt")
            << change.toStdString();
}

TEST(Site, APosterFileThatIsNoPosterIsToldAndItsFilmShowsTheBlackCell) {
    const struct {
        const char* Name;
        void (*Make)(const WorkFolder& work, const QString& path);
        const char* Told;
    } cases[] = {
    // Links and FIFOs are POSIX files.
#ifndef _WIN32
        {"a link out",
         [](const WorkFolder& work, const QString& path) {
             // The target exists and can be read, so the poster is turned down for being a link
             // and not for leading nowhere.
             work.WriteFile("secret", "a private key");
             QFile::link(work.FilePath("secret"), path);
         },
         "is a link"},
        {"a FIFO",
         [](const WorkFolder&, const QString& path) {
             // Opening a FIFO for reading normally waits for a writer, and none comes here. The
             // kind of file has to be found out before it is opened, or the run would hang.
             mkfifo(QFile::encodeName(path).constData(), 0600);
         },
         "is no plain file"},
#endif
        {"no JPEG",
         [](const WorkFolder&, const QString& path) {
             QFile file(path);
             if (file.open(QIODevice::WriteOnly))
                 file.write("#!/bin/sh\n");
         },
         "is not a JPEG picture"},
        {"missing", [](const WorkFolder&, const QString&) {}, "is missing"},
        {"a folder", [](const WorkFolder&, const QString& path) { QDir().mkdir(path); },
         "is no plain file"},
        // Larger than any picture the program reads, though it starts as one:
        // a hole, taking no room on the disk.
        {"over the cap",
         [](const WorkFolder&, const QString& path) {
             // The first three bytes are how a JPEG begins, so the size alone is the reason for
             // refusal. It is one byte over the limit, the smallest size that must fail.
             QFile file(path);
             if (file.open(QIODevice::WriteOnly) && file.write("\xFF\xD8\xFF") == 3)
                 file.resize(kJPEGMaxFileBytes + 1);
         },
         "is too large for a picture"},
    };
    for (const auto& c : cases) {
        WorkFolder work;
        WriteCatalogue(work);
        const QString poster = work.FilePath("cat/base/posters/vesna00002.jpg");
        // WriteCatalogue has put a good poster here. It must go first, since a link, a FIFO or a
        // folder cannot be made at a name in use. The film still names it, which is all the
        // "missing" case needs.
        QFile::remove(poster);
        c.Make(work, poster);
        const TToolRun run = RunSite(work);
        // A bad poster is told on the error output but does not fail the command.
        ASSERT_EQ(run.Code, ToolDone) << c.Name << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains(
            QStringLiteral("film 2: the poster file %1 %2; the film shows no poster")
                .arg(QDir::toNativeSeparators(poster), c.Told)))
            << c.Name << ": " << run.Err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(work.FilePath("out/posters/vesna00002.jpg"))) << c.Name;
        EXPECT_FALSE(SiteFilms(work)[1].toObject().contains("i")) << c.Name;
        // Film 1 keeps its poster, so one bad file costs only its own film the picture.
        EXPECT_TRUE(SiteFilms(work)[0].toObject().contains("i")) << c.Name;
    }
}

// OUT, or its poster folder, in the catalogue's base or its posters, however
// links lead there: refused, and the catalogue unchanged. (A second run over
// a poster folder linked into OUT took the posters no film names away.)
TEST(Site, OutMayNotLieInTheCatalogue) {
    const struct {
        const char* Name;
        void (*Make)(const WorkFolder& work);
        const char* Out;
    } cases[] = {
        {"in base", [](const WorkFolder&) {}, "cat/base/web"},
        {"the poster folder itself", [](const WorkFolder&) {}, "cat/base/posters/.."},
        {"the catalogue's posters linked into OUT",
         [](const WorkFolder& work) {
             // OUT must exist before the poster folder can be moved into it. The link then put in
             // the old place leads the catalogue to out/posters, so both share one folder although
             // OUT itself lies outside the catalogue.
             work.MakeFolder("out");
             QDir(work.FilePath("cat/base")).rename("posters", work.FilePath("out/posters"));
             QFile::link(work.FilePath("out/posters"), work.FilePath("cat/base/posters"));
         },
         "out"},
        {"OUT a link to the poster folder",
         [](const WorkFolder& work) {
             QFile::link(work.FilePath("cat/base/posters"), work.FilePath("out"));
         },
         "out"},
    };
    for (const auto& c : cases) {
#ifdef _WIN32
        // The cases with links come last.
        if (QByteArray(c.Name).contains("link"))
            GTEST_SKIP() << "QFile::link makes a .lnk shortcut on Windows, not a link";
#endif
        WorkFolder work;
        WriteCatalogue(work);
        c.Make(work);
        // Taken after Make, so the links and moved folders of the case count as the starting
        // state.
        const TFolderSnapshot before(work.Path());
        const TToolRun run = RunSite(work, {}, c.Out);
        EXPECT_EQ(run.Code, ToolFailed) << c.Name;
        EXPECT_TRUE(run.Err.contains("lies in the catalogue's base folder or its posters"))
            << c.Name << ": " << run.Err.toStdString();
        EXPECT_EQ(TFolderSnapshot(work.Path()).DifferencesFrom(before), QStringList()) << c.Name;
    }
}

// A poster name with a line break would break the list of the page's files
// in two, and a later run would take the second half for a file of its own.
TEST(Site, APosterNameWithALineBreakIsNoFileOfThePage) {
#ifdef _WIN32
    GTEST_SKIP() << "a Windows file name cannot hold a line break";
#endif
    WorkFolder work;
    WriteCatalogue(work);
    // The tables are loaded again so that one name can be changed in place. Films is indexed by
    // film number, so Films[2] is film 2.
    LoadCatalogue(work.FilePath("cat"));
    AssignText(Films[2].PosterName, "o.jpg\nk");
    SaveTables(work.FilePath("cat"));
    // The file really exists under this name, so the refusal is due to the name and not to a
    // missing file.
    WritePosterFile(work.FilePath("cat"), "o.jpg\nk");
    // With ".jpg" added, the name would give the list the lines "posters/o.jpg" and "k.jpg". The
    // first of them is this file, which the command did not make.
    work.WriteFile("out/posters/o.jpg", "the author's own");
    work.WriteFile("out/zarvesta-site.txt", "Zarvesta site 1\n");
    // Two runs are needed: the first would write the broken list, and only the second would act on
    // it.
    for (int run = 0; run < 2; ++run) {
        const TToolRun result = RunSite(work);
        ASSERT_EQ(result.Code, ToolDone) << result.Err.toStdString();
        EXPECT_TRUE(result.Err.contains(
            "film 2: the poster name holds a control character; the film shows no poster"))
            << result.Err.toStdString();
    }
    EXPECT_EQ(work.ReadFile("out/posters/o.jpg"), "the author's own");
    ExpectFilm2WithoutPoster(work, "posters/o.jpg");
}

TEST(Site, AnEmptyTitleIsTheFoldersName) {
    WorkFolder work;
    WriteCatalogue(work);
    // An empty title given outright counts as none. The name taken is that of the catalogue
    // folder, "cat", not that of OUT.
    ASSERT_EQ(RunSite(work, {"--title", ""}).Code, ToolDone);
    EXPECT_TRUE(work.ReadFile("out/index.html").contains("<title>cat</title>"));
}

} // namespace
