// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolexport.h"

#include "csv.h"
#include "filmformat.h"
#include "toolargs.h"
#include "toolcatalogue.h"
#include "toolfiles.h"

#include "store/descriptionrefs.h"
#include "store/filmstore.h"
#include "toolkit/core/exception.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

TExportFormat FormatOf(const TToolArguments& parsed) {
    const QString format = parsed.Value(QStringLiteral("--format"));
    if (!parsed.Has(QStringLiteral("--format")) || format == QStringLiteral("json"))
        return TExportFormat::Json;
    if (format == QStringLiteral("csv"))
        return TExportFormat::Csv;
    throw TArgumentError{QStringLiteral("--format must be json or csv, not \"%1\"").arg(format)};
}

} // namespace

QByteArray ExportFilms(TExportFormat format) {
    if (format == TExportFormat::Json) {
        QJsonArray films;
        for (int n = 1; n <= UsedFilms(); ++n)
            films.append(FilmToJson(n, ReadFilm(unsigned(n))));
        return QJsonDocument(QJsonObject{{QStringLiteral("Films"), films}})
            .toJson(QJsonDocument::Indented);
    }
    QList<QStringList> records{FilmColumns()};
    for (int n = 1; n <= UsedFilms(); ++n)
        records.append(FilmToCsv(n, ReadFilm(unsigned(n))));
    return CsvText(records).toUtf8();
}

QString ExportHelp() {
    return QStringLiteral(
        "Usage: zarvesta-catalogue export FOLDER [--format json|csv] [-o FILE]\n"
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
        "\n"
        "The files are only read. \"zarvesta-catalogue import\" reads both formats back.\n"
        "\n"
        "Exit codes: 0 done, 1 the catalogue could not be read or FILE not written,\n"
        "2 bad usage.\n");
}

int RunExport(const QStringList& args, TToolIo& io) {
    const TToolArguments parsed = ParseToolArguments(
        QStringLiteral("export"), args, {{"--format", true}, {"-o", true}}, {"FOLDER"});
    const TExportFormat format = FormatOf(parsed);
    if (parsed.Has(QStringLiteral("-o")) && parsed.Value(QStringLiteral("-o")).isEmpty())
        throw TArgumentError{QStringLiteral("the file name of -o is empty")};
    LoadForReading(parsed.Positional[0]);
    const QByteArray text = ExportFilms(format);
    WriteOutputFile(parsed.Has(QStringLiteral("-o")) ? parsed.Value(QStringLiteral("-o"))
                                                     : QStringLiteral("-"),
                    text, io.Out);
    return ToolDone;
}
