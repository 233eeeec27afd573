// SPDX-License-Identifier: GPL-3.0-or-later
#include "democatalogue.h"

#include "demoposter.h"
#include "demorandom.h"

#include "store/catalogue.h"
#include "store/cataloguefiles.h"
#include "store/cataloguefolder.h"
#include "store/filmstore.h"
#include "store/poster.h"
#include "toolkit/core/exception.h"
#include "toolkit/graphics/bitmap.h"
#include "toolkit/graphics/jpegimage.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <utility>

namespace {

// Builds a demo catalogue in a folder: it checks the request, invents the films in memory, writes
// a poster for each, then fills the tables and saves the data files. The checks run before any
// folder or file is made. The tables are filled after the posters because writing a poster may
// change the name the film holds for it, and the list of films carries that change on to the
// store. MakeDemoFilms draws from one random sequence, the replacement poster names from another.
QString NativePath(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// Writes the film's poster into the catalogue folder under its name, or, where
// a file of that name is already there, under a new name drawn from `spare`,
// so no file is replaced.
void WriteNewPoster(TCatalogue& catalogue, TDemoFilm& film, TDemoRandom& spare,
                    QSet<QString>& names, const QString& folder) {
    TBitmap bitmap;
    DrawDemoPoster(film, bitmap);
    bool first = true;
    const auto drawName = [&] {
        // The film's own name is offered first. It is in `names` already, so it skips the search
        // below; only a further call draws from `spare`.
        if (std::exchange(first, false))
            return film.Fields.PosterName;
        QString name;
        do
            name = DrawDemoPosterName(spare);
        while (names.contains(name));
        names.insert(name);
        return name;
    };
    film.Fields.PosterName = SaveNewPoster(catalogue, EncodePoster(bitmap), drawName, folder);
}

} // namespace

QString ExistingCatalogueFile(const QString& folder) {
    for (const char* name : CatalogueDataFileNames) {
        const QString path = TCatalogueFolder(folder).PathOf(name);
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

void StoreDemoFilms(TCatalogue& catalogue, const std::vector<TDemoFilm>& films) {
    std::vector<TFilmFields> fields;
    fields.reserve(films.size());
    for (const TDemoFilm& film : films)
        fields.push_back(film.Fields);
    PutNewFilms(catalogue, fields);
}

void WriteDemoCatalogue(TCatalogue& catalogue, const QString& folder, int films, std::uint64_t seed,
                        TLinksOut links) {
    // MakeDemoFilms clamps its count without a word, so a count of 0 has to be refused here.
    if (films < 1 || films > MaxFilms)
        throw Exception(QStringLiteral("The number of films must be 1 to %1").arg(MaxFilms));
    const QString existing = ExistingCatalogueFile(folder);
    if (!existing.isEmpty())
        throw Exception(QStringLiteral("\"%1\" already exists; a catalogue is never overwritten")
                            .arg(NativePath(existing)));
    std::vector<TDemoFilm> demo = MakeDemoFilms(films, seed);
    RequireLinksInCatalogue(folder, FollowLinksOut(links));

    const QString posters = PosterFolder(folder);
    if (!QDir().mkpath(posters))
        throw Exception(QStringLiteral("Cannot create folder \"%1\"").arg(NativePath(posters)));

    QSet<QString> names;
    // Every film's name goes in before the first poster is written; otherwise a spare name could
    // equal one that a later film still holds.
    for (const TDemoFilm& film : demo)
        names.insert(film.Fields.PosterName);
    // Its own sequence, so that the films of a seed are the same whatever the
    // folder held before.
    TDemoRandom spare(seed ^ 0x5A52564553544131ULL);
    for (TDemoFilm& film : demo)
        WriteNewPoster(catalogue, film, spare, names, folder);

    // PutNewFilms adds to what the tables hold, so they are emptied first.
    catalogue.ResetTables();
    StoreDemoFilms(catalogue, demo);
    SaveCatalogue(catalogue, folder, {}, {}, FollowLinksOut(links));
}
