// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolposter.h"

#include "toolargs.h"
#include "toolcatalogue.h"
#include "toolmessages.h"

#include "store/catalogue.h"
#include "store/cataloguefiles.h"
#include "store/descriptionrefs.h"
#include "store/poster.h"
#include "toolkit/core/codepage.h"
#include "toolkit/core/exception.h"
#include "toolkit/graphics/jpegimage.h"

#include <QDir>
#include <QFile>

// Gives one film a new poster made from a picture and saves the catalogue, or takes its own steps
// back when that fails. `RunPoster` checks the arguments, locks the folder, loads the tables and
// hands them to `GivePoster`. That makes the poster in memory first, then writes its file, puts
// the new name in the film's record and saves. The tables must be loaded beforehand, since the
// film number is checked against them and the save works from them. A failed save that is still
// unsettled keeps its poster file for the recovery.
QString GivePoster(TCatalogue& catalogue, const QString& folder, int film, const QString& image,
                   TLinksOut links) {
    if (film < 1 || film > UsedFilms(catalogue))
        throw Exception(QStringLiteral("there is no film %1: the catalogue holds films 1 to %2")
                            .arg(film)
                            .arg(UsedFilms(catalogue)));
    TJPEGImage poster;
    // The picture is decoded before any folder, file or record is touched, so a bad picture leaves
    // nothing to undo. The error is raised again as a plain `Exception` because only this place
    // knows which file it came from.
    try {
        poster = PosterOfPicture(image);
    } catch (const Exception& error) {
        throw Exception(ToolMessageOf(error, image));
    }
    TMadeFolders made;
    // Stays empty until `SaveNewPoster` has returned, which is how the handler knows whether there
    // is a poster file to remove.
    QString name;
    // A copy and not a reference, as the record is overwritten below and the handler needs the
    // earlier name.
    const TShortString<10> old = catalogue.Films[film].PosterName;
    try {
        made.Make(PosterFolder(folder));
        // The file is written before the record names it and before the save, so the saved
        // catalogue does not name a poster still to be written.
        name = SaveNewPoster(catalogue, poster, RandomPosterName, folder);
        AssignString(catalogue.Films[film].PosterName, name);
        SaveCatalogueTo(catalogue, folder, links);
    } catch (const Exception&) {
        catalogue.Films[film].PosterName = old;
        // A save whose commit may stand leaves its poster and the note to the
        // next writer's recovery, which keeps the poster if the catalogue names it.
        if (SaveLeftUnsettled(folder))
            throw;
        if (!name.isEmpty())
            QFile::remove(*PosterPath(StringToAnsi(name), folder));
        ForgetPendingPosters(catalogue, folder);
        // Comes after the removal of the poster, which lay in the folder given to `made.Make`.
        made.Undo();
        throw;
    }
    return name;
}

QString PosterHelp() {
    return QStringLiteral(
               "Usage: zarvesta-catalogue poster FOLDER FILM IMAGE [--follow-links]\n"
               "\n"
               "Gives film number FILM of the catalogue in FOLDER/base a poster made from the\n"
               "JPEG picture IMAGE, as the window's poster import makes it: 180 x 250 pixels,\n"
               "quality 70, under a new random name in FOLDER/base/posters (no file there is\n"
               "ever replaced). Only the film's PosterName changes; its old poster file stays.\n") +
           FollowLinksHelp() +
           QStringLiteral(
               "\n"
               "Exit codes: 0 done, 1 the picture or the catalogue failed (nothing is then\n"
               "changed), 2 bad usage.\n");
}

int RunPoster(const QStringList& args, TToolIo& io, TCatalogue& catalogue) {
    const TToolArguments parsed = ParseToolArguments(
        QStringLiteral("poster"), args, {FollowLinksOption}, {"FOLDER", "FILM", "IMAGE"});
    bool ok = false;
    const int film = parsed.Positional[1].toInt(&ok);
    // Text such as "12a" fails to convert, while "0" converts but is below the first film. The
    // upper limit depends on the loaded catalogue, so `GivePoster` checks it.
    if (!ok || film < 1)
        throw TArgumentError{
            QStringLiteral("FILM must be a film's number, not \"%1\"").arg(parsed.Positional[1])};
    const QString& folder = parsed.Positional[0];
    const TLinksOut links = LinksOutOf(parsed);
    // The lock is held until the function returns and is taken before the load, so reading,
    // changing and saving all happen under it.
    const TToolLock lock(folder, io, links);
    LoadForWriting(catalogue, folder, false, links);
    const QString name = GivePoster(catalogue, folder, film, parsed.Positional[2], links);
    io.Out << QStringLiteral("Film %1 has the poster \"%2\": %3\n")
                  .arg(film)
                  .arg(name, QDir::toNativeSeparators(*PosterPath(StringToAnsi(name), folder)));
    return ToolDone;
}
