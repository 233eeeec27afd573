#include "democatalogue.h"

#include "demoposter.h"
#include "demorandom.h"

#include "store/cataloguefiles.h"
#include "store/tables.h"
#include "toolkit/core/exception.h"
#include "toolkit/graphics/bitmap.h"
#include "toolkit/graphics/jpegimage.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cerrno>

namespace {

constexpr int kPosterQuality = 70;
const QString kPosterFolder = QStringLiteral("base/posters");

QString NativePath(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

QString PosterPath(const QString& name) {
    return kPosterFolder + '/' + name + QStringLiteral(".jpg");
}

// Makes a folder the working folder for the life of the object; the store and
// the poster paths are relative to it.
class TWorkingFolder {
public:
    explicit TWorkingFolder(const QString& folder) : previous_(QDir::currentPath()) {
        if (!QDir::setCurrent(folder))
            throw Exception(QStringLiteral("Cannot enter folder \"%1\"").arg(NativePath(folder)));
    }
    ~TWorkingFolder() { QDir::setCurrent(previous_); }
    TWorkingFolder(const TWorkingFolder&) = delete;
    TWorkingFolder& operator=(const TWorkingFolder&) = delete;

private:
    QString previous_;
};

void WritePoster(const TDemoFilm& film) {
    TBitmap bitmap;
    DrawDemoPoster(film, bitmap);
    TJPEGImage poster;
    poster.Assign(bitmap);
    poster.CompressionQuality = kPosterQuality;
    poster.Compress();
    poster.SaveToFile(PosterPath(film.PosterName), true);
}

// Writes the film's poster under its name, or, where a file of that name is
// already there, under a new name drawn from `spare`, so no file is replaced.
void WriteNewPoster(TDemoFilm& film, TDemoRandom& spare, QSet<QString>& names) {
    for (;;) {
        try {
            WritePoster(film);
            return;
        } catch (const EFCreateError& error) {
            if (error.SystemError() != EEXIST)
                throw;
        }
        QString name;
        do
            name = DrawDemoPosterName(spare);
        while (names.contains(name));
        names.insert(name);
        film.PosterName = name;
    }
}

} // namespace

QString ExistingCatalogueFile(const QString& folder) {
    for (const char* name : {FilmsFileName, DescriptionRowsFileName, DescriptionLinesFileName}) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(name));
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

void StoreDemoFilms(const std::vector<TDemoFilm>& films) {
    qsizetype lines = 0;
    for (const TDemoFilm& film : films) {
        if (film.Description.size() > LinesPerDescription)
            throw Exception(QStringLiteral("A demo description has more than %1 lines")
                                .arg(LinesPerDescription));
        lines += film.Description.size();
    }
    if (static_cast<qsizetype>(films.size()) > MaxFilms + 1 - NextFilm ||
        static_cast<qsizetype>(films.size()) > MaxDescriptionRows + 1 - NextDescriptionRow ||
        lines > MaxDescriptionLines + 1 - NextDescriptionLine)
        throw Exception(QStringLiteral("The demo films do not fit the catalogue tables"));

    for (const TDemoFilm& film : films) {
        TFilmRecord& record = Films[NextFilm];
        record = TFilmRecord{};
        record.Number = NextFilm;
        AssignString(record.Title, film.Title);
        AssignString(record.Category, film.Category);
        AssignString(record.Year, film.Year);
        AssignString(record.Duration, film.Duration);
        AssignString(record.Premiere, film.Premiere);
        AssignString(record.Director, film.Director);
        TShortString<80>* cast[] = {&record.Cast1, &record.Cast2, &record.Cast3, &record.Cast4};
        for (int i = 0; i < 4; ++i)
            AssignString(*cast[i], i < film.Cast.size() ? film.Cast[i] : QString());
        record.IsFilm = film.IsFilm;
        record.IsCartoon = film.IsCartoon;
        record.IsSoviet = film.IsSoviet;
        record.IsRussian = film.IsRussian;
        AssignString(record.PosterName, film.PosterName);
        AssignString(record.MagnetHash, film.MagnetHash);

        TDescriptionRow& row = DescriptionRows[NextDescriptionRow];
        row = TDescriptionRow{};
        for (qsizetype i = 0; i < film.Description.size(); ++i) {
            AssignString(DescriptionLines[NextDescriptionLine], film.Description[i]);
            row.Lines[i] = NextDescriptionLine++;
        }
        record.DescriptionRow = film.Description.isEmpty() ? 0 : NextDescriptionRow++;
        ++NextFilm;
    }
}

void WriteDemoCatalogue(const QString& folder, int films, std::uint64_t seed) {
    if (films < 1 || films > MaxFilms)
        throw Exception(QStringLiteral("The number of films must be 1 to %1").arg(MaxFilms));
    const QString existing = ExistingCatalogueFile(folder);
    if (!existing.isEmpty())
        throw Exception(QStringLiteral("\"%1\" already exists; a catalogue is never overwritten")
                            .arg(NativePath(existing)));
    std::vector<TDemoFilm> demo = MakeDemoFilms(films, seed);

    const QString posters = QDir(folder).filePath(kPosterFolder);
    if (!QDir().mkpath(posters))
        throw Exception(QStringLiteral("Cannot create folder \"%1\"").arg(NativePath(posters)));
    TWorkingFolder working(folder);

    QSet<QString> names;
    for (const TDemoFilm& film : demo)
        names.insert(film.PosterName);
    // Its own sequence, so that the films of a seed are the same whatever the
    // folder held before.
    TDemoRandom spare(seed ^ 0x5A52564553544131ULL);
    for (TDemoFilm& film : demo)
        WriteNewPoster(film, spare, names);

    ResetCatalogue();
    StoreDemoFilms(demo);
    SaveCatalogue();
}
