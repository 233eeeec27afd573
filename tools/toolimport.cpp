// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolimport.h"

#include "duplicates.h"
#include "filmcolumns.h"
#include "posterfiles.h"
#include "spreadsheet.h"
#include "toolargs.h"
#include "toolcatalogue.h"
#include "toolfiles.h"
#include "toolmessages.h"

#include "store/cataloguefiles.h"
#include "store/cataloguesnapshot.h"
#include "store/poster.h"
#include "toolkit/core/codepage.h"
#include "toolkit/core/exception.h"
#include "toolkit/core/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// What keeps a text out of a field of that many characters, or an empty text.
QString TextProblem(const QString& text, qsizetype capacity) {
    // The text goes to windows-1251 and back, and passes only if it returns unchanged. A character
    // the code page lacks does not survive the trip, so the comparison catches it without a table
    // of allowed characters.
    const QByteArray bytes = StringToAnsi(text);
    if (AnsiToString(bytes) != text) {
        QString lost;
        // Each character makes the same trip alone to find which ones are to blame. One that
        // occurs several times is named once, in the order of first appearance.
        for (const QChar c : text) {
            if (AnsiToString(StringToAnsi(QString(c))) != QString(c) && !lost.contains(c))
                lost += c;
        }
        return QStringLiteral("\"%1\" cannot be written in windows-1251").arg(lost);
    }
    // The length is that of the converted bytes, which is what the field has to hold. A text of
    // exactly the capacity passes.
    if (bytes.size() > capacity)
        return QStringLiteral("the text has %1 characters, more than the %2 of the field")
            .arg(bytes.size())
            .arg(capacity);
    return {};
}

// A NUL is refused even with --truncate: the window would show a stored text
// only up to it.
QString NulProblem(const QString& text) {
    // The index counts from 0 and the message from 1, so a NUL at the very start is reported as
    // character 1.
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0)
        return QStringLiteral("character %1 is a NUL, which no text may hold").arg(nul + 1);
    return {};
}

// Runs in two passes: NULs are looked for whatever the options say, while the limits on count,
// emptiness and length apply only without Truncate. Each problem carries the line of the
// Description field and names the description's own line, counted from 1, in its message.
void CheckDescription(const TFilmEntry& entry, const TImportOptions& options,
                      std::vector<TEntryError>& errors) {
    const QString field = QStringLiteral("Description");
    // A field the file does not hold has no line of its own, so the problem is then reported at
    // the line of the film.
    const int line = entry.FieldLines.value(field, entry.Line);
    const QStringList& lines = entry.Film.Description;
    for (qsizetype j = 0; j < lines.size(); ++j) {
        if (const QString problem = NulProblem(lines[j]); !problem.isEmpty())
            errors.push_back({line, field, QStringLiteral("line %1: %2").arg(j + 1).arg(problem)});
    }
    if (options.Truncate)
        return;
    if (lines.size() > LinesPerDescription)
        errors.push_back({line, field,
                          QStringLiteral("%1 lines, more than the %2 of a description")
                              .arg(lines.size())
                              .arg(LinesPerDescription)});
    // Empty lines are refused even at the end of the list. A line with a NUL was already reported
    // by the pass above, so its other problems are passed over here and it is not told twice.
    for (qsizetype j = 0; j < lines.size(); ++j) {
        if (lines[j].isEmpty())
            errors.push_back({line, field,
                              QStringLiteral("line %1 is empty: a description ends "
                                             "at its first empty line")
                                  .arg(j + 1)});
        else if (const QString problem = TextProblem(lines[j], DescriptionLineCapacity);
                 !problem.isEmpty() && NulProblem(lines[j]).isEmpty())
            errors.push_back({line, field, QStringLiteral("line %1: %2").arg(j + 1).arg(problem)});
    }
}

// Takes the text fields from the column table, so a text column added there is checked here
// without further work. The description is a list of lines with limits of its own and is checked
// apart.
void CheckTexts(const TFilmEntry& entry, const TImportOptions& options,
                std::vector<TEntryError>& errors) {
    for (const TFilmColumn& field : FilmColumnTable()) {
        if (field.Kind != TColumnKind::Text)
            continue;
        const QString column = QLatin1String(field.Name);
        const QString& text = field.Text(entry.Film);
        // A text gets at most one problem: the code page and the capacity are looked at only when
        // there is no NUL.
        QString problem = NulProblem(text);
        if (problem.isEmpty() && !options.Truncate)
            problem = TextProblem(text, qsizetype(field.Capacity));
        if (!problem.isEmpty())
            errors.push_back({entry.FieldLines.value(column, entry.Line), column, problem});
    }
    CheckDescription(entry, options, errors);
}

// As the check reads a hash: the window makes a link of any text, which no
// client finds.
void CheckHash(const TFilmEntry& entry, std::vector<TEntryError>& errors) {
    const QString field = QStringLiteral("MagnetHash");
    const QString& hash = entry.Film.MagnetHash;
    const bool hex = std::all_of(hash.begin(), hash.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
    if (hash.isEmpty() || (hash.size() == MagnetHashDigits && hex))
        return;
    errors.push_back({entry.FieldLines.value(field, entry.Line), field,
                      QStringLiteral("\"%1\" is not %2 hexadecimal characters")
                          .arg(hash)
                          .arg(MagnetHashDigits)});
}

// With Replace, a film goes to the slot its Number names: one that holds a film,
// or the next free one.
void CheckNumber(const TFilmEntry& entry, int& nextFilm, std::vector<TEntryError>& errors) {
    const QString field = QStringLiteral("Number");
    const int line = entry.FieldLines.value(field, entry.Line);
    // The errors may already hold a problem with this Number from the reading of the file. A
    // Number of 0 is then the result of that problem, and calling it missing would report the same
    // field twice.
    const bool refusedAlready =
        std::any_of(errors.begin(), errors.end(),
                    [&](const TEntryError& e) { return e.Line == line && e.Field == field; });
    if (entry.Number == 0 && refusedAlready) {
        return;
    } else if (entry.Number == 0) {
        errors.push_back({line, field, QStringLiteral("--replace needs the number of every film")});
    } else if (entry.Number > nextFilm) {
        // The next free slot moves on only through films accepted before this one, so order
        // counts. With slot 5 free, the numbers 5, 6, 7 pass in that order, while 6 before 5 is
        // refused. A refused number leaves nextFilm alone, so later films are measured against the
        // same slot.
        errors.push_back({line, field,
                          QStringLiteral("film %1 would leave a gap: the catalogue's next free "
                                         "slot is then %2")
                              .arg(entry.Number)
                              .arg(nextFilm)});
    } else if (entry.Number == nextFilm) {
        // The film will fill this slot, so the one after it becomes free for the films that
        // follow. A lower number names a slot already taken and changes nothing here.
        ++nextFilm;
    }
}

// A film's poster name wants its file in the catalogue, or in Pictures to be
// copied from; without either the wall shows no poster for the film.
void CheckPosterFile(TImportFilm& film, const TImportOptions& options,
                     std::vector<TEntryError>& errors, std::vector<TEntryError>* warnings) {
    const TFilmEntry& entry = film.Entry;
    const std::optional<QString> own =
        PosterPath(StringToAnsi(entry.Film.PosterName), options.Folder);
    if (!own || FileExists(*own))
        return;
    const QString file = QFileInfo(*own).fileName();
    const QString offered = QDir(options.Pictures).filePath(file);
    const QString pictures = QDir::toNativeSeparators(options.Pictures);
    QString why = QStringLiteral("the poster file %1 is neither in %2 nor in %3")
                      .arg(file, QDir::toNativeSeparators(PosterFolder(options.Folder)), pictures);
    // Only what is a poster is copied: a link, a special file, a file too large
    // or no JPEG picture is told, and the film keeps its name without the file.
    if (const QFileInfo there(offered); there.exists() || there.isSymLink()) {
        const QString refused = ReadOfferedPoster(offered).Problem;
        if (refused.isEmpty()) {
            film.PosterSource = offered;
            return;
        }
        why = QStringLiteral("the poster file %1 in %2 is not copied: %3")
                  .arg(file, pictures, refused);
    }
    const QString field = QStringLiteral("PosterName");
    const TEntryError problem{entry.FieldLines.value(field, entry.Line), field,
                              (options.Strict ? QString() : QStringLiteral("warning: ")) + why};
    if (options.Strict)
        errors.push_back(problem);
    else if (warnings)
        warnings->push_back(problem);
}

// A film may have a poster name, a picture or neither. The name is checked first, then one of two
// ways is taken: a name alone leads to the search for its file, a picture alone is made into a
// poster. In each refused case film.Poster stays empty.
void CheckPoster(TImportFilm& film, const TImportOptions& options, std::vector<TEntryError>& errors,
                 std::vector<TEntryError>* warnings) {
    const TFilmEntry& entry = film.Entry;
    const QString field = QLatin1String(PosterPictureColumn);
    const int line = entry.FieldLines.value(field, entry.Line);
    const QString& name = entry.Film.PosterName;
    // Only whether a path comes back matters here, not where it leads, so an empty folder will do.
    if (!name.isEmpty() && !PosterPath(StringToAnsi(name), QString()))
        errors.push_back({entry.FieldLines.value(QStringLiteral("PosterName"), entry.Line),
                          QStringLiteral("PosterName"),
                          QStringLiteral("\"%1\" is not a plain file name").arg(name)});
    if (entry.PosterPicture.isEmpty()) {
        if (!name.isEmpty())
            CheckPosterFile(film, options, errors, warnings);
        return;
    }
    if (const QString problem = NulProblem(entry.PosterPicture); !problem.isEmpty()) {
        errors.push_back({line, field, problem});
        return;
    }
    // This stands before the picture is opened, so no poster is made for a film that is refused
    // anyway.
    if (!name.isEmpty()) {
        errors.push_back({line, field,
                          QStringLiteral("a film has a PosterName or a PosterPicture, "
                                         "not both")});
        return;
    }
    // QDir::filePath returns an absolute path as it is, so only relative picture names are looked
    // up in Pictures.
    const QString picture = QDir(options.Pictures).filePath(entry.PosterPicture);
    try {
        // The poster is made during the check, so a picture that cannot be used is a problem with
        // a line and field like the others. It stays in memory until StoreImport writes it.
        film.Poster = PosterOfPicture(picture);
    } catch (const Exception& error) {
        errors.push_back({line, field, ToolMessageOf(error, picture)});
    }
}

// The poster file of a folder of posters, read again as the check read it (it
// may have changed since), written as the program writes a new poster: only
// ever created, noted first, flushed with its folder.
void CopyOfferedPoster(TCatalogue& catalogue, const QString& source, const QString& name,
                       const QString& target, const QString& folder) {
    const auto failed = [&](const QString& why) {
        return Exception(
            QStringLiteral("cannot copy %1 to %2: %3")
                .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target), why));
    };
    const TOfferedPoster offered = ReadOfferedPoster(source);
    if (!offered.Problem.isEmpty())
        throw failed(offered.Problem);
    TJPEGImage poster;
    poster.LoadFromBytes(offered.Bytes);
    bool drawn = false;
    try {
        // The name is the film's own: one taken meanwhile is not replaced.
        SaveNewPoster(
            catalogue, poster,
            [&] {
                if (drawn)
                    throw EFCreateError(target, EEXIST);
                drawn = true;
                return name;
            },
            folder);
    } catch (const EFCreateError& error) {
        throw failed(CauseInWords(error.SystemError()));
    }
}

// Films may share a poster name: its file is copied once.
void CopyPosterFiles(TCatalogue& catalogue, const QString& folder,
                     const std::vector<TImportFilm>& films, QStringList& written) {
    for (const TImportFilm& film : films) {
        if (film.PosterSource.isEmpty())
            continue;
        const QString target = *PosterPath(StringToAnsi(film.Entry.Film.PosterName), folder);
        if (QFileInfo::exists(target))
            continue;
        const QByteArray name = StringToAnsi(film.Entry.Film.PosterName).left(PosterNameLength);
        CopyOfferedPoster(catalogue, film.PosterSource, AnsiToString(name), target, folder);
        written.append(target);
    }
}

void StoreFilms(TCatalogue& catalogue, const std::vector<TImportFilm>& films,
                const TImportOptions& options) {
    if (!options.Replace) {
        std::vector<TFilmFields> fields;
        for (const TImportFilm& film : films)
            fields.push_back(film.Entry.Film);
        PutNewFilms(catalogue, fields);
        return;
    }
    for (const TImportFilm& film : films)
        PutFilm(catalogue, film.Entry.Number, film.Entry.Film);
}

} // namespace

std::vector<TFilmEntry> ReadImportFile(const QByteArray& text, std::vector<TEntryError>& errors,
                                       TFilmRoom room) {
    // A UTF-8 byte order mark would hide the opening bracket from the test below, so it is cut off
    // first. The CSV branch decodes the uncut text, as QStringDecoder drops the mark by itself.
    const QByteArray bare = text.startsWith("\xEF\xBB\xBF") ? text.mid(3) : text;
    // Only the first 64 bytes are looked at. A JSON text with more white space than that before
    // its bracket is taken for CSV.
    const QByteArray start = bare.left(64).trimmed();
    if (start.startsWith('{') || start.startsWith('['))
        return FilmsFromJson(bare, errors, room);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8(text);
    if (utf8.hasError()) {
        // Spreadsheets often save CSV in the system's code page.
        const qsizetype bad = decoded.indexOf(QChar::ReplacementCharacter);
        errors.push_back({int(decoded.left(bad).count('\n')) + 1,
                          {},
                          QStringLiteral("the file is not UTF-8 text (save it as CSV in UTF-8)")});
        return {};
    }
    return FilmsFromCsv(decoded, errors, room);
}

TFilmRoom ImportRoom(const TCatalogue& catalogue, const TImportOptions& options) {
    if (options.Replace)
        return {MaxFilms, -1};
    const int present = catalogue.NextFilm - 1;
    return {std::max(0, MaxFilms - present), present};
}

std::vector<TImportFilm> CheckImport(const TCatalogue& catalogue, std::vector<TFilmEntry> entries,
                                     const TImportOptions& options,
                                     std::vector<TEntryError>& errors, TProgress* progress,
                                     std::vector<TEntryError>* warnings) {
    std::vector<TImportFilm> films;
    int nextFilm = catalogue.NextFilm;
    for (TFilmEntry& entry : entries) {
        TImportFilm film{std::move(entry), {}, {}};
        CheckTexts(film.Entry, options, errors);
        CheckHash(film.Entry, errors);
        if (options.Replace)
            CheckNumber(film.Entry, nextFilm, errors);
        CheckPoster(film, options, errors, warnings);
        std::vector<TEntryError> told;
        TellSpreadsheetShapes(film.Entry, errors, warnings ? *warnings : told);
        if (progress && !film.Entry.PosterPicture.isEmpty())
            progress->Step();
        films.push_back(std::move(film));
    }
    return films;
}

QStringList StoreImport(TCatalogue& catalogue, const QString& folder,
                        std::vector<TImportFilm>& films, const TImportOptions& options) {
    // The tables as they were, to put back when a store of the import fails.
    const TCatalogueSnapshot snapshot(catalogue);
    QStringList written;
    try {
        for (TImportFilm& film : films) {
            if (film.Poster.Empty())
                continue;
            const QString name = SaveNewPoster(catalogue, film.Poster, RandomPosterName, folder);
            written.append(*PosterPath(StringToAnsi(name), folder));
            film.Entry.Film.PosterName = name;
        }
        CopyPosterFiles(catalogue, folder, films, written);
        StoreFilms(catalogue, films, options);
        return written;
    } catch (...) {
        for (const QString& path : written)
            QFile::remove(path);
        ForgetPendingPosters(catalogue, folder);
        snapshot.Restore();
        throw;
    }
}

namespace {

// A save that fails takes the posters made for it away again, with their
// note, while the writer's lock is still held; one whose commit may stand
// leaves them to the next writer's recovery, which keeps those it names.
void SaveOrTakeBack(TCatalogue& catalogue, const QString& folder, const QStringList& written,
                    TLinksOut links) {
    try {
        SaveCatalogueTo(catalogue, folder, links);
    } catch (const Exception&) {
        if (!SaveLeftUnsettled(folder)) {
            for (const QString& path : written)
                QFile::remove(path);
            ForgetPendingPosters(catalogue, folder);
        }
        throw;
    }
}

// Gives, for example, "films.csv:3: field Title: ..." for a film's field, and leaves the field
// part out for a problem of the whole file.
QString ErrorText(const QString& file, const TEntryError& error) {
    QString text = QStringLiteral("%1:%2: ").arg(ShownInput(file)).arg(error.Line);
    if (!error.Field.isEmpty())
        text += QStringLiteral("field %1: ").arg(error.Field);
    return text + error.Message;
}

QString Counted(qsizetype n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

QString Summary(const std::vector<TImportFilm>& films, bool replace, int nextFilmBefore,
                int written, qsizetype skipped) {
    qsizetype added = 0;
    int made = 0;
    for (const TImportFilm& film : films) {
        added += !replace || film.Entry.Number >= nextFilmBefore ? 1 : 0;
        made += film.Poster.Empty() ? 0 : 1;
    }
    const QString copied =
        written > made ? QStringLiteral(", %1 copied").arg(written - made) : QString();
    const QString duplicates =
        skipped > 0
            ? QStringLiteral("; %1 skipped").arg(Counted(skipped, "duplicate", "duplicates"))
            : QString();
    return QStringLiteral("Imported %1: %2 new, %3 replaced; %4 made%5%6\n")
        .arg(Counted(qsizetype(films.size()), "film", "films"))
        .arg(added)
        .arg(qsizetype(films.size()) - added)
        .arg(Counted(made, "poster", "posters"), copied, duplicates);
}

} // namespace

QString ImportHelp() {
    return QStringLiteral(
        "Usage: zarvesta-catalogue import FOLDER FILE [--posters DIR] [--replace]\n"
        "                                 [--truncate] [--strict] [--duplicates]\n"
        "                                 [--follow-links]\n"
        "\n"
        "Stores the films of FILE, an export in JSON or CSV (see \"export --help\"), into\n"
        "the catalogue in FOLDER/base as the window's store does, and saves it. A FOLDER\n"
        "without a catalogue gets a new one. New films go to the free slots from the\n"
        "first one on, in the order of FILE. FILE is a plain file of at most 32 MiB, or\n"
        "\"-\" for standard input; a file with more films than the catalogue has room\n"
        "for is refused at the first that does not fit. A CSV file must be UTF-8. Keys\n"
        "and columns left out are empty texts and false flags; one that is no field is\n"
        "refused.\n"
        "Number places a film only with --replace, which needs it.\n"
        "  --replace      each film goes to the slot its Number names, replacing the\n"
        "                 film there (or taking the next free slot)\n"
        "  --truncate     texts too long for their field, or with characters windows-1251\n"
        "                 cannot hold, are cut and changed as the window's store does\n"
        "                 instead of refused\n"
        "  --posters DIR  the folder the PosterPicture files are named in, and where the\n"
        "                 poster files NAME.jpg of the films' PosterName are found (as\n"
        "                 \"export --posters DIR\" writes them); by default the folder\n"
        "                 of FILE. An absolute PosterPicture path stands as it is. A\n"
        "                 poster file the catalogue lacks is copied into it, one it\n"
        "                 has is never replaced. Only a poster file itself is copied:\n"
        "                 a regular file, no link, of at most 256 MiB, whose JPEG\n"
        "                 header decodes. A film whose poster file is in neither\n"
        "                 place, or is no such file in DIR, is reported (one line a\n"
        "                 film, with the reason) and imported without the file\n"
        "  --strict       refuses such a film instead\n"
        "  --duplicates   imports films the catalogue has already, or FILE has earlier\n"
        "  --follow-links writes through a catalogue file that is a symbolic link to a\n"
        "                 file outside FOLDER (refused without it, as a catalogue from\n"
        "                 elsewhere may link to any file of yours)\n"
        "\n"
        "A film that is already in the catalogue (the same MagnetHash, or without a\n"
        "hash the same Title and Year, compared without regard to case and \"ё\") or\n"
        "earlier in FILE is skipped, one line each with the number of the film it\n"
        "repeats; with --replace the films in the slots FILE names are not there to be\n"
        "repeated. A MagnetHash is empty or 40 hexadecimal characters.\n"
        "\n"
        "A spreadsheet that opens a CSV with its automatic column types changes values\n"
        "when it saves it again: a hash of digits in exponent form, a Duration with AM\n"
        "or PM, a Premiere as a date in digits, a Year or PosterName without its\n"
        "leading zeros. Where a value has such a shape the line says so; open the CSV\n"
        "in the spreadsheet with every column as text to keep the values as they are.\n"
        "\n"
        "A film may name a JPEG picture in PosterPicture instead of a PosterName: it is\n"
        "made into a poster as the window's poster import does (180 x 250, quality 70,\n"
        "a new random name; no poster file is ever replaced).\n"
        "\n"
        "All or nothing: the whole of FILE is checked first, and every problem is\n"
        "reported with its line and field; then nothing is written.\n"
        "\n"
        "Exit codes: 0 done, 1 problems in FILE or the work failed (the catalogue is then\n"
        "as it was), 2 bad usage.\n");
}

namespace {

// Takes the films out that repeat one of the catalogue or of the file, each
// told with the film it repeats.
qsizetype SkipDuplicates(const TCatalogue& catalogue, std::vector<TFilmEntry>& entries,
                         bool replace, std::vector<TEntryError>& told) {
    const std::vector<TImportDuplicate> duplicates = ImportDuplicates(catalogue, entries, replace);
    std::vector<bool> skipped(entries.size());
    for (const TImportDuplicate& d : duplicates) {
        skipped[d.Entry] = true;
        // An earlier film of the file without a number (--replace refuses it)
        // is named by its line alone.
        QStringList names;
        if (d.Film > 0)
            names << QStringLiteral("film %1").arg(d.Film);
        if (d.EarlierLine > 0)
            names << QStringLiteral("line %1").arg(d.EarlierLine);
        told.push_back({entries[d.Entry].Line,
                        {},
                        QStringLiteral("skipped, a duplicate of %1 (the same %2)")
                            .arg(names.join(QStringLiteral(", ")),
                                 d.By == TSameBy::Hash ? QStringLiteral("magnet hash")
                                                       : QStringLiteral("title and year"))});
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!skipped[i])
            entries[kept++] = std::move(entries[i]);
    entries.resize(kept);
    return qsizetype(duplicates.size());
}

// Checks the whole of the file's bytes; on problems reports them and returns false.
bool ReadAndCheck(const TCatalogue& catalogue, const QString& file, const QByteArray& input,
                  const TImportOptions& options, TToolIo& io, std::vector<TImportFilm>& films,
                  qsizetype& skipped) {
    std::vector<TEntryError> errors;
    std::vector<TEntryError> warnings;
    std::vector<TFilmEntry> entries = ReadImportFile(input, errors, ImportRoom(catalogue, options));
    std::vector<TEntryError> notes;
    skipped = options.Duplicates ? 0 : SkipDuplicates(catalogue, entries, options.Replace, notes);
    const auto pictures = std::count_if(entries.begin(), entries.end(), [](const TFilmEntry& e) {
        return !e.PosterPicture.isEmpty();
    });
    {
        TProgress progress(io, QStringLiteral("Making posters"), int(pictures));
        films = CheckImport(catalogue, std::move(entries), options, errors, &progress, &warnings);
    }
    // The problems and warnings in the order of the file.
    std::vector<TEntryError> told = errors;
    told.insert(told.end(), warnings.begin(), warnings.end());
    told.insert(told.end(), notes.begin(), notes.end());
    std::stable_sort(told.begin(), told.end(),
                     [](const TEntryError& a, const TEntryError& b) { return a.Line < b.Line; });
    for (const TEntryError& error : told)
        io.Err << ErrorText(file, error) << '\n';
    if (!errors.empty())
        ToolFailure(io, QStringLiteral("nothing imported: %1 in %2")
                            .arg(Counted(qsizetype(errors.size()), "problem", "problems"))
                            .arg(ShownInput(file)));
    return errors.empty();
}

int Import(TCatalogue& catalogue, const QString& folder, const QString& file,
           const TImportOptions& options, TToolIo& io) {
    TMadeFolders made;
    try {
        RequireInputFile(file);
        // Read whole before the lock: a slow standard input keeps no other
        // writer waiting.
        const QByteArray input = ReadInputFile(file);
        // "base" first, so that the lock in it is held from the load on.
        made.Make(BaseFolderOf(folder));
        std::optional<TToolLock> lock(std::in_place, folder, io, options.Links);
        // Windows removes no open file: there the lock is let go before the
        // folders made for it, its lock file with them, are taken away.
        const auto undo = [&] {
#ifdef _WIN32
            lock.reset();
#endif
            made.Undo();
        };
        LoadForWriting(catalogue, folder, /*mayBeEmpty*/ true, options.Links);
        const int nextFilm = catalogue.NextFilm;
        std::vector<TImportFilm> films;
        qsizetype skipped = 0;
        if (!ReadAndCheck(catalogue, file, input, options, io, films, skipped)) {
            undo();
            return ToolFailed;
        }
        if (films.empty()) {
            // Nothing to store (every film a duplicate, or none in FILE): the
            // catalogue is not written, so this works on a read-only medium too.
            undo();
            io.Out << Summary(films, options.Replace, nextFilm, 0, skipped);
            return ToolDone;
        }
        if (std::any_of(films.begin(), films.end(), [](const TImportFilm& film) {
                return !film.Poster.Empty() || !film.PosterSource.isEmpty();
            }))
            made.Make(PosterFolder(folder));
        // Each step takes its own posters back where it fails.
        const QStringList written = StoreImport(catalogue, folder, films, options);
        SaveOrTakeBack(catalogue, folder, written, options.Links);
        io.Out << Summary(films, options.Replace, nextFilm, int(written.size()), skipped);
    } catch (const Exception& error) {
        made.Undo();
        return ToolFailure(io, ToolMessageOf(error));
    }
    return ToolDone;
}

} // namespace

int RunImport(const QStringList& args, TToolIo& io, TCatalogue& catalogue) {
    const TToolArguments parsed = ParseToolArguments(QStringLiteral("import"), args,
                                                     {{"--posters", true},
                                                      {"--replace", false},
                                                      {"--truncate", false},
                                                      {"--strict", false},
                                                      {"--duplicates", false},
                                                      FollowLinksOption},
                                                     {"FOLDER", "FILE"});
    const QString& file = parsed.Positional[1];
    TImportOptions options;
    options.Replace = parsed.Has(QStringLiteral("--replace"));
    options.Truncate = parsed.Has(QStringLiteral("--truncate"));
    options.Strict = parsed.Has(QStringLiteral("--strict"));
    options.Links = LinksOutOf(parsed);
    options.Duplicates = parsed.Has(QStringLiteral("--duplicates"));
    options.Folder = parsed.Positional[0];
    options.Pictures = parsed.Has(QStringLiteral("--posters"))
                           ? parsed.Value(QStringLiteral("--posters"))
                           : QFileInfo(file).absolutePath();
    return Import(catalogue, parsed.Positional[0], file, options, io);
}
