// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolinfo.h"

#include "posterfiles.h"
#include "toolargs.h"
#include "toolcatalogue.h"

#include "store/catalogue.h"
#include "store/cataloguefiles.h"
#include "store/descriptionrefs.h"
#include "store/poster.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Films 1, 2, ... up to the first whose field is empty.
template <typename Field> int FilmsBeforeEmpty(const TCatalogue& catalogue, Field field) {
    // Films are numbered from 1, so `n` counts the films already passed and `n + 1` is the one
    // being tested. The comparison with `UsedFilms` comes first and keeps the test within the used
    // films. With five films of which the third has an empty field, `n` is 2 when film 3 is
    // tested, and 2 is returned. A result equal to `UsedFilms` means that no film has a gap, which
    // is what `LastFilmLine` goes by.
    int n = 0;
    while (n < UsedFilms(catalogue) && (catalogue.Films[n + 1].*field).Length != 0)
        ++n;
    return n;
}

// The room is counted from the used entries, so entries no film references take up room too. With
// 10 used, 7 referenced and a capacity of 100, the line tells of 3 unreferenced and room for 90
// more.
QString TableLine(const char* name, int used, int referenced, int capacity) {
    return QStringLiteral(
               "%1: %2 used, %3 referenced by films, %4 unreferenced; room for %5 more\n")
        .arg(QLatin1String(name))
        .arg(used)
        .arg(referenced)
        .arg(used - referenced)
        .arg(capacity - used);
}

// With 10 films, `Listed` 10 and `OnWall` 7, the line says that the list shows films 1 to 10, the
// wall films 1 to 7, and that film 8 has no poster name.
QString LastFilmLine(const TCatalogueInfo& info) {
    if (info.Films == 0)
        return QStringLiteral("Last film: none\n");
    // The count equals `Films` only when no film at all lacks a title, so a gap at an earlier film
    // makes this false even if the last film has one.
    const bool titled = info.Listed == info.Films;
    const bool postered = info.OnWall == info.Films;
    QString line = QStringLiteral("Last film: %1, ").arg(info.Films);
    if (titled && postered)
        return line + QStringLiteral("with a title and a poster name\n");
    line += QStringLiteral("the list shows films 1 to %1 and the wall films 1 to %2 (");
    // The numbers go in before the next pieces are appended, because those pieces bring a `%1` of
    // their own.
    line = line.arg(info.Listed).arg(info.OnWall);
    if (!titled)
        line += QStringLiteral("film %1 has no title").arg(info.Listed + 1);
    if (!titled && !postered)
        line += QStringLiteral(", ");
    if (!postered)
        line += QStringLiteral("film %1 has no poster name").arg(info.OnWall + 1);
    return line + QStringLiteral(")\n");
}

} // namespace

// Only the poster files are looked up through `folder`. The other figures come from `catalogue`,
// which must have been loaded from the same folder for the report to agree with itself.
TCatalogueInfo GatherInfo(const TCatalogue& catalogue, const QString& folder) {
    TCatalogueInfo info;
    const TReferences refs = ReferencedEntries(catalogue);
    info.Films = UsedFilms(catalogue);
    info.Rows = UsedDescriptionRows(catalogue);
    info.RowsReferenced = refs.RowCount;
    info.Lines = UsedDescriptionLines(catalogue);
    info.LinesReferenced = refs.LineCount;
    info.PosterFiles = int(PosterFilesOnDisk(folder).size());
    // The pointer to member chooses the field whose first gap ends the count, so one loop serves
    // both the list and the wall.
    info.Listed = FilmsBeforeEmpty(catalogue, &TFilmRecord::Title);
    info.OnWall = FilmsBeforeEmpty(catalogue, &TFilmRecord::PosterName);
    info.Overfull = CatalogueOverfullFiles(catalogue);
    return info;
}

QString FormatInfo(const QString& folder, const TCatalogueInfo& info) {
    const QString base =
        QDir::toNativeSeparators(QFileInfo(BaseFolderOf(folder)).absoluteFilePath());
    QString text = QStringLiteral("Catalogue: %1\n").arg(base);
    text +=
        QStringLiteral("Films: %1; room for %2 more\n").arg(info.Films).arg(MaxFilms - info.Films);
    text += TableLine("Description rows", info.Rows, info.RowsReferenced, MaxDescriptionRows);
    text += TableLine("Description lines", info.Lines, info.LinesReferenced, MaxDescriptionLines);
    text += QStringLiteral("Poster files: %1 in %2\n")
                .arg(info.PosterFiles)
                .arg(QDir::toNativeSeparators(QFileInfo(PosterFolder(folder)).absoluteFilePath()));
    // One `arg` call fills both places of `%3`, so three values serve four markers. A load without
    // overfull files adds no line here.
    for (const TOverfullFile& file : info.Overfull)
        text += QStringLiteral("Overfull: %1 holds %2 entries, more than the %3 its table holds; "
                               "only the first %3 are read, and the catalogue cannot be saved\n")
                    .arg(QDir::toNativeSeparators(QFileInfo(file.Path).absoluteFilePath()))
                    .arg(file.Entries)
                    .arg(file.Capacity);
    return text + LastFilmLine(info);
}

QString InfoHelp() {
    return QStringLiteral(
        "Usage: zarvesta-catalogue info FOLDER\n"
        "\n"
        "Shows the catalogue in FOLDER/base: the number of films, for each table the\n"
        "entries used, those the films reference and the room left, the poster files\n"
        "in FOLDER/base/posters, and whether the last film has a title and a poster\n"
        "name (the film list stops at the first film without a title, the poster wall\n"
        "at the first without a poster name). The files are only read.\n"
        "\n"
        "Exit codes: 0 done, 1 the catalogue could not be read, 2 bad usage.\n");
}

int RunInfo(const QStringList& args, TToolIo& io, TCatalogue& catalogue) {
    const TToolArguments parsed = ParseToolArguments(QStringLiteral("info"), args, {}, {"FOLDER"});
    // This refers into `parsed`, which therefore has to live until the report is written.
    const QString& folder = parsed.Positional[0];
    LoadForReading(catalogue, folder);
    // The whole report is built before any of it reaches `Out`, so an exception while gathering
    // leaves no half report.
    io.Out << FormatInfo(folder, GatherInfo(catalogue, folder));
    return ToolDone;
}
