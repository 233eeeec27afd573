// SPDX-License-Identifier: GPL-3.0-or-later
#include "tooldemo.h"

#include "democatalogue.h"
#include "demofilms.h"
#include "toolargs.h"
#include "toolcatalogue.h"

#include "store/catalogue.h"
#include "store/cataloguefolder.h"

#include <QDir>
#include <QFileInfo>

#include <cstdint>
#include <limits>

namespace {

// Writes a made-up catalogue into a folder that holds none yet. RunDemo turns the arguments into a
// film count and a seed, takes the folder's lock, looks for an existing catalogue file and only
// then lets WriteDemoCatalogue write. Bad numbers leave as a TArgumentError before the folder is
// locked, while an existing catalogue is reported and answered with ToolRefused.
int FilmCount(const TToolArguments& parsed) {
    if (!parsed.Has(QStringLiteral("--films")))
        return DemoDefaultFilms;
    const QString films = parsed.Value(QStringLiteral("--films"));
    bool ok = false;
    const int n = films.toInt(&ok);
    // toInt clears ok for text that is no number and for one too large for an int. The user's text
    // goes into the message last, so a "%1" typed in it is not taken for a marker.
    if (!ok || n < 1 || n > MaxFilms)
        throw TArgumentError{QStringLiteral("the number of films must be 1 to %1, not \"%2\"")
                                 .arg(MaxFilms)
                                 .arg(films)};
    return n;
}

std::uint64_t Seed(const TToolArguments& parsed) {
    if (!parsed.Has(QStringLiteral("--seed")))
        return DemoDefaultSeed;
    const QString seed = parsed.Value(QStringLiteral("--seed"));
    bool ok = false;
    const std::uint64_t value = seed.toULongLong(&ok);
    // A failed conversion returns 0, which is also a valid seed, so only ok tells them apart; it
    // is cleared above 18446744073709551615 too. The sign test refuses "+5" and "-5" whatever the
    // conversion makes of them.
    if (!ok || seed.startsWith('+') || seed.startsWith('-'))
        throw TArgumentError{
            QStringLiteral("the seed must be a whole number from 0 to %1, not \"%2\"")
                .arg(std::numeric_limits<std::uint64_t>::max())
                .arg(seed)};
    return value;
}

} // namespace

QString DemoHelp() {
    // The limits and defaults come from the constants that FilmCount and Seed use, so the help
    // follows when they change. The five arg() calls fill %1 to %5 in that order.
    return QStringLiteral(
               "Usage: zarvesta-catalogue demo FOLDER [--films N] [--seed S] [--follow-links]\n"
               "\n"
               "Writes a catalogue of made-up films to FOLDER/base and a poster for each film\n"
               "to FOLDER/base/posters, creating the folders that are missing.\n"
               "  --films N   the number of films, 1 to %1 (default %2)\n"
               "  --seed S    the seed of the made-up contents, a whole number from 0 to\n"
               "              %3 (default %4); the same seed writes\n"
               "              the same files\n"
               "%5"
               "\n"
               "A FOLDER that already holds a catalogue (base/records.dat, base/recinds.dat\n"
               "or base/memos.dat) is refused: the tool never overwrites a catalogue, and it\n"
               "never replaces a poster file that is already there.\n"
               "\n"
               "Exit codes: 0 done, 1 an error while writing, 2 bad arguments or a refused\n"
               "FOLDER.\n")
        .arg(MaxFilms)
        .arg(DemoDefaultFilms)
        .arg(std::numeric_limits<std::uint64_t>::max())
        .arg(DemoDefaultSeed)
        .arg(FollowLinksHelp());
}

int RunDemo(const QStringList& args, TToolIo& io, TCatalogue& catalogue) {
    const TToolArguments parsed =
        ParseToolArguments(QStringLiteral("demo"), args,
                           {{"--films", true}, {"--seed", true}, FollowLinksOption}, {"FOLDER"});
    const QString& folder = parsed.Positional[0];
    const int films = FilmCount(parsed);
    const std::uint64_t seed = Seed(parsed);
    // Into an existing "base", no writer may save between the check and the demo's save.
    const TToolLock lock(folder, io, LinksOutOf(parsed));
    // The lock is held until RunDemo returns, so this check and the write below are covered by one
    // hold of it. Moving the check above the lock would let another writer save in between.
    const QString existing = ExistingCatalogueFile(folder);
    if (!existing.isEmpty()) {
        ToolFailure(io, QStringLiteral("\"%1\" already exists; a catalogue is never overwritten")
                            .arg(QDir::toNativeSeparators(QFileInfo(existing).absoluteFilePath())));
        return ToolRefused;
    }
    WriteDemoCatalogue(catalogue, folder, films, seed, LinksOutOf(parsed));
    // Built from the absolute path so that the report names full locations even when FOLDER was
    // given relative to the current folder.
    const TCatalogueFolder written(QFileInfo(folder).absoluteFilePath());
    // The seed is printed even when it is the default, so the same contents can be asked for again
    // with --seed.
    io.Out << "Wrote a demo catalogue of " << films << (films == 1 ? " film" : " films")
           << " (seed " << seed << ") to " << QDir::toNativeSeparators(written.Base()) << '\n'
           << "Posters are in " << QDir::toNativeSeparators(written.PosterFolder()) << '\n';
    return ToolDone;
}
