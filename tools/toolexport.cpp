// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolexport.h"

#include "csv.h"
#include "filmformat.h"
#include "posterfiles.h"
#include "toolargs.h"
#include "toolcatalogue.h"
#include "toolfiles.h"

#include "store/catalogue.h"
#include "store/descriptionrefs.h"
#include "store/filmstore.h"
#include "store/poster.h"
#include "toolkit/core/exception.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <optional>
#include <vector>

namespace {

// Exports the films of a catalogue as JSON or CSV, and their poster files on request. RunExport
// settles all option errors first, loads the tables, copies the posters, builds the whole text in
// memory and writes it last, so a failure in an earlier step leaves the output file untouched.
// Posters go through two passes: PosterCopies lists what to copy, and CopyPosters checks the full
// list before it makes the folder or copies a file. Film numbers run from 1 to UsedFilms inclusive
// throughout.
TExportFormat FormatOf(const TToolArguments& parsed) {
    const QString format = parsed.Value(QStringLiteral("--format"));
    // Leaving the option out means JSON, but an empty value given with it matches neither format
    // and ends in the error below.
    if (!parsed.Has(QStringLiteral("--format")) || format == QStringLiteral("json"))
        return TExportFormat::Json;
    if (format == QStringLiteral("csv"))
        return TExportFormat::Csv;
    throw TArgumentError{QStringLiteral("--format must be json or csv, not \"%1\"").arg(format)};
}

QString Shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// One planned copy. To is the full path of the new file, not the folder, and Film is kept so that
// a refusal can name the film.
struct TPosterCopy {
    int Film = 0;
    QString From;
    QString To;
};

// The poster file of each film, once each, and where it goes in DIR; a film
// whose file is missing is told on `io.Err` and passed over.
std::vector<TPosterCopy> PosterCopies(const TCatalogue& catalogue, const QString& folder,
                                      const QString& dir, TToolIo& io) {
    std::vector<TPosterCopy> copies;
    // Source paths already dealt with. When films 3 and 7 name the same file, there is one entry,
    // under film 3.
    QSet<QString> taken;
    for (int n = 1; n <= UsedFilms(catalogue); ++n) {
        const QByteArrayView name = TextOf(catalogue.Films[n].PosterName);
        const std::optional<QString> from = PosterPath(name, folder);
        // The test of from must come before taken.contains, which dereferences it. A film without
        // a poster name, or with one that gives no path, is skipped without a message.
        if (name.isEmpty() || !from || taken.contains(*from))
            continue;
        // Recorded before the file is looked for, so a missing file shared by several films is
        // reported once, for the first of them.
        taken.insert(*from);
        // A dangling link is missing too; a folder or a FIFO is refused later.
        if (!QFileInfo::exists(*from)) {
            ToolFailure(io,
                        QStringLiteral("film %1: the poster file %2 is missing; it is not copied")
                            .arg(n)
                            .arg(Shown(*from)));
            continue;
        }
        // Only the last part of the source path is kept: "base/posters/a.jpg" with the folder
        // "out" goes to "out/a.jpg".
        copies.push_back({n, *from, QDir(dir).filePath(QFileInfo(*from).fileName())});
    }
    return copies;
}

// Copies the posters into DIR, which is made when missing. Every poster is
// looked at first, so that one that cannot be copied (a FIFO, a file too large
// for a picture, a link out of the catalogue folder) or a file of another content in DIR, which is
// never replaced, is refused before any copy.
void CopyPosters(const std::vector<TPosterCopy>& copies, const QString& folder,
                 const QString& dir) {
    // Points into copies, which stays unchanged for the whole call, so the pointers remain valid
    // until the second loop.
    std::vector<const TPosterCopy*> missing;
    for (const TPosterCopy& copy : copies) {
        // Filled in by PosterCopyProblem and reset for each poster; a poster reported as present
        // is left out of the copying.
        bool present = false;
        QString problem = PosterLinkOutProblem(copy.From, folder);
        // Reached only when the link check found nothing, so a poster that is refused as a link
        // out of the folder is not examined further.
        if (problem.isEmpty())
            problem = PosterCopyProblem(copy.From, copy.To, present);
        // The first problem ends the whole call. As the folder is made only after this loop, a
        // refusal does not leave a new, empty DIR behind.
        if (!problem.isEmpty())
            throw Exception(
                QStringLiteral("film %1: %2; no poster is copied").arg(copy.Film).arg(problem));
        if (!present)
            missing.push_back(&copy);
    }
    // mkpath also makes missing parent folders and succeeds when the folder is already there, so
    // exporting twice into one DIR passes this step.
    if (!QDir().mkpath(dir))
        throw Exception(QStringLiteral("cannot make the folder %1").arg(Shown(dir)));
    for (const TPosterCopy* copy : missing)
        CopyPosterFile(copy->From, copy->To);
}

} // namespace

QByteArray ExportFilms(const TCatalogue& catalogue, TExportFormat format) {
    if (format == TExportFormat::Json) {
        // With no films the array stays empty and the result is still a complete document with an
        // empty "Films" list.
        QJsonArray films;
        for (int n = 1; n <= UsedFilms(catalogue); ++n)
            films.append(FilmToJson(n, ReadFilm(catalogue, unsigned(n))));
        return QJsonDocument(QJsonObject{{QStringLiteral("Films"), films}})
            .toJson(QJsonDocument::Indented);
    }
    // The header is the first record, so an empty catalogue gives the header row alone. Rows match
    // it by position only: FilmColumns and FilmToCsv must keep the same order.
    QList<QStringList> records{FilmColumns()};
    for (int n = 1; n <= UsedFilms(catalogue); ++n)
        records.append(FilmToCsv(n, ReadFilm(catalogue, unsigned(n))));
    return CsvText(records).toUtf8();
}

QString ExportHelp() {
    // Option names, formats and the 256 MiB limit are written out in this text, not taken from
    // constants, so a change to the options or to the poster limit has to be repeated here.
    return QStringLiteral(
        "Usage: zarvesta-catalogue export FOLDER [--format json|csv] [-o FILE] [--bom]\n"
        "                                 [--posters DIR]\n"
        "\n"
        "Writes every film of the catalogue in FOLDER/base with every field and its\n"
        "description lines, the texts in UTF-8, to standard output or to FILE.\n"
        "  --format json   (the default) {\"Films\": [...]}, one object a film with the\n"
        "                  fields Number, Title, Category, Year, Duration, Premiere,\n"
        "                  Director, Cast1 to Cast4, the check-box pairs IsFilm,\n"
        "                  IsCartoon, IsSoviet and IsRussian (true or false),\n"
        "                  PosterName, MagnetHash and Description (a list of lines)\n"
        "  --format csv    for spreadsheets (RFC 4180): a header row naming the same\n"
        "                  columns, then one row a film; the flags are 1 or 0, the\n"
        "                  description is one field with a line break between lines\n"
        "  -o FILE         writes FILE instead of standard output (\"-\" is standard\n"
        "                  output); it is replaced only once the whole export is\n"
        "                  written, a device or FIFO is written directly\n"
        "  --bom           starts a CSV export with a byte order mark, for spreadsheets\n"
        "                  that want one\n"
        "  --posters DIR   also copies each film's poster file into DIR under its name\n"
        "                  (DIR is made when missing), for \"import --posters DIR\"; a\n"
        "                  missing poster file is reported and passed over, a file of\n"
        "                  another content in DIR is never replaced; a poster file that\n"
        "                  cannot be copied (a FIFO or other special file, more than\n"
        "                  256 MiB) is refused before any poster is copied\n"
        "\n"
        "The files are only read. \"zarvesta-catalogue import\" reads both formats back.\n"
        "\n"
        "Exit codes: 0 done, 1 the catalogue could not be read or FILE not written,\n"
        "2 bad usage.\n");
}

int RunExport(const QStringList& args, TToolIo& io, TCatalogue& catalogue) {
    // The flag beside each name tells whether the option takes a value; --bom is the one that
    // stands alone.
    const TToolArguments parsed = ParseToolArguments(
        QStringLiteral("export"), args,
        {{"--format", true}, {"-o", true}, {"--posters", true}, {"--bom", false}}, {"FOLDER"});
    const TExportFormat format = FormatOf(parsed);
    // Tests the format that was settled on, so --bom without --format is refused as well, JSON
    // being the default.
    if (parsed.Has(QStringLiteral("--bom")) && format != TExportFormat::Csv)
        throw TArgumentError{QStringLiteral("--bom goes with --format csv")};
    // QDir takes an empty path for the current folder, so an empty name is stopped here as a usage
    // error.
    if (parsed.Has(QStringLiteral("--posters")) &&
        parsed.Value(QStringLiteral("--posters")).isEmpty())
        throw TArgumentError{QStringLiteral("the folder name of --posters is empty")};
    if (parsed.Has(QStringLiteral("-o")) && parsed.Value(QStringLiteral("-o")).isEmpty())
        throw TArgumentError{QStringLiteral("the file name of -o is empty")};
    LoadForReading(catalogue, parsed.Positional[0]);
    // The posters first: an export that says it is done has them all.
    if (parsed.Has(QStringLiteral("--posters"))) {
        const QString dir = parsed.Value(QStringLiteral("--posters"));
        // Missing files are reported while the list is built, before CopyPosters can refuse
        // anything. They do not change the exit code, which is still ToolDone.
        CopyPosters(PosterCopies(catalogue, parsed.Positional[0], dir, io), parsed.Positional[0],
                    dir);
    }
    QByteArray text = ExportFilms(catalogue, format);
    // Added here and not in ExportFilms, so that function returns plain UTF-8 for both formats.
    // These three bytes are the byte order mark in UTF-8, and WriteOutputFile keeps them on
    // standard output too.
    if (parsed.Has(QStringLiteral("--bom")))
        text.prepend("\xEF\xBB\xBF");
    // Leaving out -o and giving "-" lead to the same path, standard output.
    WriteOutputFile(parsed.Has(QStringLiteral("-o")) ? parsed.Value(QStringLiteral("-o"))
                                                     : QStringLiteral("-"),
                    text, io.Out);
    return ToolDone;
}
