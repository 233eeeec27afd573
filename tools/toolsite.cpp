// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolsite.h"

#include "posterfiles.h"
#include "toolargs.h"
#include "toolcatalogue.h"
#include "toolfiles.h"

#include "store/catalogue.h"
#include "store/descriptionrefs.h"
#include "store/filecalls.h"
#include "store/filmstore.h"
#include "store/poster.h"
#include "toolkit/core/exception.h"
#include "toolkit/core/filenames.h"
#include "toolkit/graphics/jpegimage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <vector>

namespace {

const QString kListHeader = QStringLiteral("Zarvesta site 1");
const QString kPosterFolder = QStringLiteral("posters");
// The page's own files, from the tool's resources, and the data file.
const QStringList kPageFiles{QStringLiteral("index.html"), QStringLiteral("site.js"),
                             QStringLiteral("site.css"), QStringLiteral("icon.png"),
                             QStringLiteral("films.js")};

QString Shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QByteArray Resource(const QString& name) {
    QFile file(QStringLiteral(":/site/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("the page's file %1 is missing from the tool").arg(name));
    return file.readAll();
}

// A poster file name as the page names it: what the poster rule makes of the
// film's name, never a path.
bool IsPosterFileName(const QString& name) {
    const bool control = std::any_of(name.begin(), name.end(), [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7F;
    });
    return name.endsWith(QStringLiteral(".jpg")) && name.size() > 4 && !control &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QStringLiteral("..jpg");
}

// Whether a line of the list names a file this command makes: the page's own
// files or a poster; a list from elsewhere names nothing else to replace or
// remove.
bool IsSiteFile(const QString& relative) {
    if (kPageFiles.contains(relative))
        return true;
    const QString prefix = kPosterFolder + QLatin1Char('/');
    return relative.startsWith(prefix) && IsPosterFileName(relative.mid(prefix.size()));
}

struct TSitePoster {
    int Film = 0;
    QString From; // the catalogue's poster file
    QString Name; // its file name in OUT/posters
};

// A poster file the page can take: a plain file, no link, no larger than a
// picture the program reads, starting as a JPEG does. Otherwise why not.
QString PosterProblem(const QString& path) {
    QByteArray start;
    const TPosterFileProblem problem = ReadPosterFile(path, 3, start);
    switch (problem.Kind) {
    case TPosterFileProblem::EKind::None:
        break;
    case TPosterFileProblem::EKind::CannotRead:
        if (problem.Error == ENOENT)
            return QStringLiteral("is missing");
        return QStringLiteral("cannot be read: %1").arg(CauseInWords(problem.Error));
    case TPosterFileProblem::EKind::Link:
        return QStringLiteral("is a link");
    case TPosterFileProblem::EKind::NoPlainFile:
        return QStringLiteral("is no plain file");
    case TPosterFileProblem::EKind::TooLarge:
        return QStringLiteral("is too large for a picture");
    }
    if (!start.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("is not a JPEG picture");
    return QString();
}

// The posters the page shows, each file once; a film whose poster cannot be
// taken is told on `io.Err` and shows the black cell.
std::vector<TSitePoster> SitePosters(const TCatalogue& catalogue, const QString& folder,
                                     TToolIo& io) {
    std::vector<TSitePoster> posters;
    std::map<QString, QString> problems; // by file, told once
    for (int n = 1; n <= UsedFilms(catalogue); ++n) {
        const QByteArrayView name = TextOf(catalogue.Films[n].PosterName);
        if (name.isEmpty())
            continue;
        const std::optional<QString> from = PosterPath(name, folder);
        if (!from) {
            ToolFailure(io, QStringLiteral("film %1: the poster name is no file name; the film "
                                           "shows no poster")
                                .arg(n));
            continue;
        }
        // The page's list holds a file a line: a name with a line break (or
        // any control character) cannot be one of its files.
        if (!IsPosterFileName(QFileInfo(*from).fileName())) {
            ToolFailure(io, QStringLiteral("film %1: the poster name holds a control character; "
                                           "the film shows no poster")
                                .arg(n));
            continue;
        }
        auto known = problems.find(*from);
        if (known == problems.end())
            known = problems.emplace(*from, PosterProblem(*from)).first;
        if (!known->second.isEmpty()) {
            ToolFailure(io,
                        QStringLiteral("film %1: the poster file %2 %3; the film shows no poster")
                            .arg(n)
                            .arg(Shown(*from), known->second));
            continue;
        }
        posters.push_back({n, *from, QFileInfo(*from).fileName()});
    }
    return posters;
}

QJsonValue Texts(const QStringList& lines) {
    return QJsonArray::fromStringList(lines);
}

QJsonObject FilmObject(int n, const TFilmFields& film, const QString& poster) {
    QJsonObject object{{QStringLiteral("n"), n}};
    const auto put = [&object](const char* key, const QString& value) {
        if (!value.isEmpty())
            object.insert(QLatin1String(key), value);
    };
    put("t", film.Title);
    put("c", film.Category);
    put("y", film.Year);
    put("d", film.Duration);
    put("p", film.Premiere);
    put("r", film.Director);
    QStringList cast(film.Cast.begin(), film.Cast.end());
    while (!cast.isEmpty() && cast.back().isEmpty())
        cast.removeLast();
    if (!cast.isEmpty())
        object.insert(QStringLiteral("a"), Texts(cast));
    // The flags as bits: 1 film, 2 cartoon, 4 Soviet, 8 Russian.
    const int flags = (film.IsFilm ? 1 : 0) | (film.IsCartoon ? 2 : 0) | (film.IsSoviet ? 4 : 0) |
                      (film.IsRussian ? 8 : 0);
    if (flags != 0)
        object.insert(QStringLiteral("f"), flags);
    put("i", poster);
    put("h", film.MagnetHash);
    if (!film.Description.isEmpty())
        object.insert(QStringLiteral("s"), Texts(film.Description));
    return object;
}

// The files a run makes, relative to OUT, with the bytes of the page's own.
struct TSitePlan {
    std::map<QString, QByteArray> PageFiles;
    std::vector<TSitePoster> Posters;
    QStringList Files() const {
        QStringList files;
        for (const auto& [name, bytes] : PageFiles)
            files << name;
        for (const TSitePoster& poster : Posters)
            files << kPosterFolder + QLatin1Char('/') + poster.Name;
        files.removeDuplicates();
        return files;
    }
};

// The files a former run made in OUT, as its list names them.
QSet<QString> MadeBefore(const QString& out) {
    const QString path = QDir(out).filePath(QLatin1String(SiteListName));
    TFileInfo info;
    const int error = PathInfo(EncodedFileName(path).c_str(), info);
    if (error == ENOENT)
        return {};
    if (error != 0 || info.Link || !info.Regular || info.Size > std::uint64_t(MaxInputBytes))
        throw Exception(QStringLiteral("%1 is not a list this command wrote; nothing was written")
                            .arg(Shown(path)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("cannot read %1: %2").arg(Shown(path), file.errorString()));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines.first() != kListHeader)
        throw Exception(QStringLiteral("%1 is not a list this command wrote; nothing was written")
                            .arg(Shown(path)));
    QSet<QString> made;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (IsSiteFile(lines[i]))
            made.insert(lines[i]);
    }
    return made;
}

// Refuses, before anything is written, a file in OUT at a name the run writes
// that an earlier run did not make.
void RefuseForeignFiles(const QString& out, const QStringList& files, const QSet<QString>& made) {
    const QString posters = QDir(out).filePath(kPosterFolder);
    TFileInfo info;
    if (PathInfo(EncodedFileName(posters).c_str(), info) == 0 &&
        (info.Link || !QFileInfo(posters).isDir()))
        throw Exception(QStringLiteral("%1 is no folder of this command's; nothing was written")
                            .arg(Shown(posters)));
    for (const QString& relative : files) {
        const QString path = QDir(out).filePath(relative);
        if (PathInfo(EncodedFileName(path).c_str(), info) != 0)
            continue;
        if (!made.contains(relative))
            throw Exception(QStringLiteral("%1 is there already and this command did not make it; "
                                           "nothing was written (remove it, or choose another "
                                           "folder)")
                                .arg(Shown(path)));
        if (!info.Regular && !info.Link)
            throw Exception(QStringLiteral("%1 is no longer the file this command made there; "
                                           "nothing was written (remove it, or choose another "
                                           "folder)")
                                .arg(Shown(path)));
    }
}

// Writes the bytes under a new name in the folder, then gives it the file's
// name: a reader never sees half a file. A link at that name (a file of the
// list, so this command's own) goes first, so that nothing is written through it.
void WriteSiteFile(const QString& path, const QByteArray& bytes) {
    TFileInfo info;
    if (PathInfo(EncodedFileName(path).c_str(), info) == 0 && info.Link)
        QFile::remove(path);
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("cannot write %1: %2").arg(Shown(path), file.errorString()));
}

// The poster file whole, as PosterProblem found it; a file changed since is
// refused.
QByteArray ReadPoster(const QString& path) {
    QByteArray bytes;
    const TPosterFileProblem problem = ReadPosterFile(path, kJPEGMaxFileBytes + 1, bytes);
    if (problem.Kind != TPosterFileProblem::EKind::None || bytes.size() > kJPEGMaxFileBytes)
        throw Exception(
            QStringLiteral("cannot read %1: %2")
                .arg(Shown(path), CauseInWords(problem.Kind == TPosterFileProblem::EKind::CannotRead
                                                   ? problem.Error
                                                   : EINVAL)));
    return bytes;
}

QByteArray SiteList(const QStringList& files) {
    QStringList lines{kListHeader};
    lines << files;
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

QString DefaultTitle(const QString& folder) {
    const QString name = QFileInfo(QDir(folder).absolutePath()).fileName();
    return name.isEmpty() ? QStringLiteral("Зарвеста") : name;
}

// Where a path leads: the real path of its nearest existing folder and the
// rest as written.
QString Where(const QString& path) {
    QFileInfo at(path);
    QString tail;
    while (!at.exists() && at.absoluteFilePath() != at.absolutePath()) {
        tail.prepend(QLatin1Char('/') + at.fileName());
        at = QFileInfo(at.absolutePath());
    }
    return at.canonicalFilePath() + tail;
}

bool Within(const QString& path, const QString& folder) {
    return !folder.isEmpty() && (path == folder || path.startsWith(folder + QLatin1Char('/')));
}

// OUT, and the poster folder in it, may not lie in the catalogue's "base" or
// its poster folder, wherever links lead them: the command only reads there.
void RefuseOutInTheCatalogue(const QString& folder, const QString& out) {
    const QString base = QFileInfo(BaseFolderOf(folder)).canonicalFilePath();
    const QString posters = QFileInfo(PosterFolder(folder)).canonicalFilePath();
    const QString at = Where(out);
    const QString postersAt = Where(QDir(out).filePath(kPosterFolder));
    if (Within(at, base) || Within(at, posters) || Within(postersAt, base) ||
        Within(postersAt, posters) || Within(posters, postersAt))
        throw Exception(QStringLiteral("%1 lies in the catalogue's base folder or its posters, "
                                       "which this command only reads; choose a folder outside "
                                       "them")
                            .arg(Shown(out)));
}

void WriteSite(const QString& out, const TSitePlan& plan, const QSet<QString>& made) {
    const QStringList files = plan.Files();
    RefuseForeignFiles(out, files, made);
    if (!QDir().mkpath(QDir(out).filePath(kPosterFolder)))
        throw Exception(QStringLiteral("cannot make the folder %1")
                            .arg(Shown(QDir(out).filePath(kPosterFolder))));
    // The list names every file this run may leave before any is written, so
    // that a run cut off part-way is still replaced by the next one.
    QStringList listed = files;
    for (const QString& relative : made)
        listed << relative;
    listed.removeDuplicates();
    const QString list = QDir(out).filePath(QLatin1String(SiteListName));
    WriteSiteFile(list, SiteList(listed));
    for (const auto& [name, bytes] : plan.PageFiles)
        WriteSiteFile(QDir(out).filePath(name), bytes);
    QSet<QString> copied;
    for (const TSitePoster& poster : plan.Posters) {
        if (copied.contains(poster.Name))
            continue;
        copied.insert(poster.Name);
        const QString to = QDir(out).filePath(kPosterFolder + QLatin1Char('/') + poster.Name);
        const QByteArray bytes = ReadPoster(poster.From);
        QFile old(to);
        if (made.contains(kPosterFolder + QLatin1Char('/') + poster.Name) &&
            !QFileInfo(to).isSymLink() && old.open(QIODevice::ReadOnly) && old.readAll() == bytes)
            continue;
        WriteSiteFile(to, bytes);
    }
    const QSet<QString> now(files.begin(), files.end());
    for (const QString& relative : made) {
        if (!now.contains(relative))
            QFile::remove(QDir(out).filePath(relative));
    }
    WriteSiteFile(list, SiteList(files));
}

} // namespace

QString HtmlEscaped(const QString& text) {
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;"));
}

QByteArray SitePage(const QString& title) {
    return QString::fromUtf8(Resource(QStringLiteral("index.html")))
        .replace(QStringLiteral("@TITLE@"), HtmlEscaped(title))
        .toUtf8();
}

QByteArray SiteFilmsScript(const TCatalogue& catalogue, const QString& title,
                           const QHash<int, QString>& posters) {
    QJsonArray films;
    for (int n = 1; n <= UsedFilms(catalogue); ++n)
        films.append(FilmObject(n, ReadFilm(catalogue, unsigned(n)), posters.value(n)));
    const QJsonObject site{{QStringLiteral("title"), title}, {QStringLiteral("films"), films}};
    return "\"use strict\";\nwindow.ZarvestaSite = " +
           QJsonDocument(site).toJson(QJsonDocument::Compact) + ";\n";
}

QString SiteHelp() {
    return QStringLiteral(
        "Usage: zarvesta-catalogue site FOLDER OUT [--title TEXT]\n"
        "\n"
        "Writes the catalogue in FOLDER/base as a web page into the folder OUT (made\n"
        "when missing): index.html, its script and style, films.js with every film,\n"
        "and the posters under posters/. Open OUT/index.html in a browser, from the\n"
        "disk or from any web server: the poster wall, a film's details and its\n"
        "magnet link, find, the filter and the order, all by keyboard too; the page\n"
        "asks for nothing outside OUT. OUT/index.html#film-12 opens film 12.\n"
        "  --title TEXT    the page's title (the catalogue folder's name by default)\n"
        "\n"
        "The catalogue is only read. OUT keeps the list of the files the command made\n"
        "(zarvesta-site.txt): a later run replaces those, removes the posters no film\n"
        "names any more and leaves every other file in OUT alone; a file of another's\n"
        "at a name the page needs is refused before anything is written. A poster\n"
        "file that is a link, no plain file or no JPEG is reported and the film shows\n"
        "the black cell.\n"
        "\n"
        "Exit codes: 0 done, 1 the catalogue could not be read or OUT not written,\n"
        "2 bad usage.\n");
}

int RunSite(const QStringList& args, TToolIo& io, TCatalogue& catalogue) {
    const TToolArguments parsed =
        ParseToolArguments(QStringLiteral("site"), args, {{"--title", true}}, {"FOLDER", "OUT"});
    const QString folder = parsed.Positional[0];
    const QString out = parsed.Positional[1];
    const QString title = parsed.Value(QStringLiteral("--title")).isEmpty()
                              ? DefaultTitle(folder)
                              : parsed.Value(QStringLiteral("--title"));
    LoadForReading(catalogue, folder);
    RefuseOutInTheCatalogue(folder, out);
    if (QFileInfo(out).exists() && !QFileInfo(out).isDir())
        throw Exception(QStringLiteral("%1 is no folder").arg(Shown(out)));
    const QSet<QString> made = MadeBefore(out);

    TSitePlan plan;
    plan.Posters = SitePosters(catalogue, folder, io);
    QHash<int, QString> withPoster;
    for (const TSitePoster& poster : plan.Posters)
        withPoster.insert(poster.Film, poster.Name.chopped(4));
    plan.PageFiles[QStringLiteral("index.html")] = SitePage(title);
    plan.PageFiles[QStringLiteral("site.js")] = Resource(QStringLiteral("site.js"));
    plan.PageFiles[QStringLiteral("site.css")] = Resource(QStringLiteral("site.css"));
    plan.PageFiles[QStringLiteral("icon.png")] =
        Resource(QStringLiteral("io.github.zarvesta.Zarvesta-32.png"));
    plan.PageFiles[QStringLiteral("films.js")] = SiteFilmsScript(catalogue, title, withPoster);
    WriteSite(out, plan, made);
    io.Out << QStringLiteral("%1 films, %2 posters in %3\n")
                  .arg(UsedFilms(catalogue))
                  .arg(withPoster.size())
                  .arg(Shown(QDir(out).filePath(QStringLiteral("index.html"))));
    return ToolDone;
}
