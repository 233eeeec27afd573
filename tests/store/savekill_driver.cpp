// SPDX-License-Identifier: GPL-3.0-or-later
//
// Loads the catalogue of a folder, stores one new film and edits another, and
// saves, ending itself with SIGKILL just before or just after the k-th system
// call of the save. With k = 0 the save runs through and the driver prints how
// many system calls it made, and with a poster the first and the last call of
// its making ("poster FIRST LAST") on a second line.
//
//   savekill_driver FOLDER link|nolink K before|after [LOG]
//
// "nolink" makes every link of the save fail, so that it takes the path of
// file systems without links. With LOG the new film gets a new poster file,
// made by the poster unit within the counted calls, and every flush of the
// process is logged there (see flushlog.h); the driver then holds the writer's
// lock from its load on, as the catalogue tool does.

#include "store/cataloguefiles.h"
#include "store/cataloguelock.h"
#include "store/poster.h"
#include "store/tables.h"
#include "tests/store/failingsave.h"
#include "tests/store/flushlog.h"
#include "tests/store/killatcall.h"
#include "toolkit/core/exception.h"
#include "toolkit/graphics/bitmap.h"
#include "toolkit/graphics/jpegimage.h"

#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// A fresh description row for the film in `slot`, with `lines` new lines.
void StoreDescription(std::uint16_t slot, int lines, const char* text) {
    Films[slot].DescriptionRow = NextDescriptionRow;
    TDescriptionRow& row = DescriptionRows[NextDescriptionRow];
    for (int i = 0; i < lines; ++i) {
        row.Lines[i] = NextDescriptionLine;
        AssignText(DescriptionLines[NextDescriptionLine],
                   QByteArray(text) + " " + QByteArray::number(i + 1));
        ++NextDescriptionLine;
    }
    ++NextDescriptionRow;
}

void StoreFilms() {
    // An edit of film 5: a new title and a description of its own.
    AssignText(Films[5].Title, "edited title");
    StoreDescription(5, 3, "edited line");
    // A new film after the last one.
    const std::uint16_t slot = NextFilm;
    Films[slot].Number = slot;
    AssignText(Films[slot].Title, "new film");
    AssignText(Films[slot].PosterName, "newposter");
    StoreDescription(slot, 2, "new line");
    ++NextFilm;
}

// The new film's poster, written as the picture dialog writes one.
void MakePoster(const QString& folder) {
    TBitmap bitmap(PosterWidth, PosterHeight);
    bitmap.Image().fill(qRgb(200, 120, 40));
    SaveNewPoster(
        EncodePoster(bitmap), [] { return QStringLiteral("newposter"); }, folder);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s FOLDER link|nolink K before|after [LOG]\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const bool noLink = std::strcmp(argv[2], "nolink") == 0;
    const int call = std::atoi(argv[3]);
    const bool after = std::strcmp(argv[4], "after") == 0;
    const bool poster = argc == 6;
    if (poster)
        StartFlushLog(argv[5]);
    try {
        std::optional<TCatalogueLock> lock;
        if (poster)
            lock.emplace(folder);
        // A writer the user started, on a catalogue whose files may link out of it.
        LoadCatalogue(folder, TCatalogueAccess::ReadWrite, TCatalogueUse::Writing);
        StoreFilms();
        // The failing links over the counting: a link that fails makes no call.
        TKillAtCall killing(call, after);
        std::optional<TFailingSave> failing;
        if (noLink) {
            failing.emplace();
            for (int link = 1; link <= 3; ++link)
                failing->Fail(TSaveStep::Link, link, EPERM);
        }
        const int posterFirst = killing.CallsMade() + 1;
        if (poster)
            MakePoster(folder);
        const int posterLast = killing.CallsMade();
        SaveCatalogue(folder, {}, {}, [](const QString&, const QString&) { return true; });
        std::printf("%d\n", killing.CallsMade());
        if (poster)
            std::printf("poster %d %d\n", posterFirst, posterLast);
    } catch (const Exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
