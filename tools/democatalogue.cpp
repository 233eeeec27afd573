#include "democatalogue.h"

#include "demoposter.h"
#include "demorandom.h"

#include "store/cataloguefiles.h"
#include "store/filmstore.h"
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

TFilmFields DemoFilmFields(const TDemoFilm& film) {
    TFilmFields fields;
    fields.Title = film.Title;
    fields.Category = film.Category;
    fields.Year = film.Year;
    fields.Duration = film.Duration;
    fields.Premiere = film.Premiere;
    fields.Director = film.Director;
    for (std::size_t k = 0; k < fields.Cast.size(); ++k)
        fields.Cast[k] = film.Cast.value(qsizetype(k));
    fields.IsFilm = film.IsFilm;
    fields.IsCartoon = film.IsCartoon;
    fields.IsSoviet = film.IsSoviet;
    fields.IsRussian = film.IsRussian;
    fields.PosterName = film.PosterName;
    fields.MagnetHash = film.MagnetHash;
    fields.Description = film.Description;
    return fields;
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
    std::vector<TFilmFields> fields;
    fields.reserve(films.size());
    for (const TDemoFilm& film : films)
        fields.push_back(DemoFilmFields(film));
    PutNewFilms(fields);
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
