// SPDX-License-Identifier: GPL-3.0-or-later
#include "duplicates.h"

#include "store/catalogue.h"
#include "store/descriptionrefs.h"
#include "store/records.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace {

// Finds films that are the same by magnet hash or by title and year, either among entries about to
// be imported or within the catalogue itself. Both searches turn the texts into folded keys, walk
// the films in order and look each key up in a TKeys that remembers the first film to hold it. A
// film is looked up before its own keys are added, so it cannot match itself.
QString HashKey(const QString& hash) {
    return hash.trimmed().toLower();
}

// Empty for a film without a title.
QString TitleKey(const QString& title, const QString& year) {
    // Lower case comes first, so that one replacement covers "Ё" as well as "ё". The line break
    // keeps the parts apart: without it "Лето19" of "30" would equal "Лето" of "1930".
    QString folded = title.trimmed().toLower();
    if (folded.isEmpty())
        return {};
    folded.replace(QChar(u'ё'), QChar(u'е'));
    return folded + QChar(u'\n') + year.trimmed();
}

// The film that first had a key, and its line in the input (0: the catalogue's).
struct TOwner {
    int Film = 0;
    int Line = 0;
};

struct TKeys {
    QHash<QString, TOwner> Hashes;
    QHash<QString, TOwner> Titles;

    // The first owner of a key stays, so later duplicates all point to the same film. Empty keys
    // are left out, or films lacking a hash would match each other.
    void Add(const QString& hash, const QString& title, TOwner owner) {
        if (!hash.isEmpty() && !Hashes.contains(hash))
            Hashes.insert(hash, owner);
        if (!title.isEmpty() && !Titles.contains(title))
            Titles.insert(title, owner);
    }
};

} // namespace

std::vector<TImportDuplicate> ImportDuplicates(const TCatalogue& catalogue,
                                               const std::vector<TFilmEntry>& entries,
                                               bool replace) {
    // Films about to be replaced are not compared with; otherwise an entry would be reported as a
    // duplicate of the version it replaces.
    QSet<int> replaced;
    if (replace)
        for (const TFilmEntry& entry : entries)
            if (entry.Number >= 1 && entry.Number <= UsedFilms(catalogue))
                replaced.insert(entry.Number);
    TKeys keys;
    for (int n = 1; n <= UsedFilms(catalogue); ++n)
        if (!replaced.contains(n))
            keys.Add(
                HashKey(StringOf(catalogue.Films[n].MagnetHash)),
                TitleKey(StringOf(catalogue.Films[n].Title), StringOf(catalogue.Films[n].Year)),
                {n, 0});
    std::vector<TImportDuplicate> duplicates;
    // The number the next accepted entry will get. Duplicates use none up: with 10 films in the
    // catalogue, a new entry, its copy and another new one give 11, a report naming 11, and 12.
    int next = UsedFilms(catalogue) + 1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TFilmFields& film = entries[i].Film;
        const QString hash = HashKey(film.MagnetHash);
        const QString title = TitleKey(film.Title, film.Year);
        const auto byHash = keys.Hashes.constFind(hash);
        const auto byTitle = keys.Titles.constFind(title);
        if (!hash.isEmpty() && byHash != keys.Hashes.cend()) {
            duplicates.push_back({i, byHash->Film, byHash->Line, TSameBy::Hash});
            continue;
        }
        // The title decides only for an entry without a hash, so two entries with different hashes
        // may share title and year.
        if (hash.isEmpty() && !title.isEmpty() && byTitle != keys.Titles.cend()) {
            duplicates.push_back({i, byTitle->Film, byTitle->Line, TSameBy::TitleAndYear});
            continue;
        }
        keys.Add(hash, title, {replace ? entries[i].Number : next++, entries[i].Line});
    }
    return duplicates;
}

std::vector<TFilmDuplicate> CatalogueDuplicates(const TCatalogue& catalogue) {
    TKeys keys;
    std::vector<TFilmDuplicate> duplicates;
    for (int n = 1; n <= UsedFilms(catalogue); ++n) {
        const QString hash = HashKey(StringOf(catalogue.Films[n].MagnetHash));
        const QString title =
            TitleKey(StringOf(catalogue.Films[n].Title), StringOf(catalogue.Films[n].Year));
        // Film numbers start at 1, so 0 equals no film and lets the title test below pass.
        int sameHash = 0;
        if (const auto first = keys.Hashes.constFind(hash);
            !hash.isEmpty() && first != keys.Hashes.cend()) {
            sameHash = first->Film;
            duplicates.push_back({n, sameHash, TSameBy::Hash});
        }
        // The same film by both ways is named once.
        if (const auto first = keys.Titles.constFind(title);
            !title.isEmpty() && first != keys.Titles.cend() && first->Film != sameHash)
            duplicates.push_back({n, first->Film, TSameBy::TitleAndYear});
        // Duplicates are added too, unlike in an import: a film that repeats a hash under a new
        // title becomes the owner of that title.
        keys.Add(hash, title, {n, 0});
    }
    return duplicates;
}
