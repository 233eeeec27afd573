// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolcheck.h"

#include "duplicates.h"
#include "filmcolumns.h"
#include "posterfiles.h"
#include "toolargs.h"
#include "toolcatalogue.h"
#include "toolmessages.h"

#include "store/catalogue.h"
#include "store/cataloguefiles.h"
#include "store/descriptionrefs.h"
#include "store/poster.h"
#include "toolkit/core/codepage.h"
#include "toolkit/core/exception.h"
#include "toolkit/core/files.h"
#include "toolkit/graphics/jpegcodec.h"
#include "toolkit/graphics/jpegimage.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <system_error>
#include <thread>
#include <utility>

namespace {

// A NUL inside a text: the window shows the text only up to it.
QString NulProblem(QByteArrayView text) {
    // The index counts from 0 and the message from 1: in the four bytes "a", "b", NUL, "c" the
    // index is 2 and the message says character 3 of 4.
    const qsizetype nul = text.indexOf('\0');
    if (nul < 0)
        return {};
    return QStringLiteral("character %1 of %2 is a NUL byte: the window shows the text only up to "
                          "it")
        .arg(nul + 1)
        .arg(text.size());
}

// Looks at the stored form of each text column, where the length byte can claim more than the
// field holds. Such a field gets only the length problem; its text is searched for a NUL only when
// the length fits.
void CheckLengths(const TCatalogue& catalogue, int n, std::vector<TProblem>& problems) {
    for (const TFilmColumn& column : FilmColumnTable()) {
        if (column.Kind != TColumnKind::Text)
            continue;
        const TStoredText field = column.Stored(catalogue.Films[n]);
        if (field.Length > field.Capacity)
            problems.push_back(
                {n, QStringLiteral("%1 has a length byte of %2, above its %3 characters")
                        .arg(QLatin1String(column.Name))
                        .arg(field.Length)
                        .arg(field.Capacity)});
        else if (const QString nul = NulProblem(field.Text); !nul.isEmpty())
            problems.push_back({n, QLatin1String(column.Name) + QStringLiteral(": ") + nul});
    }
}

// Who used a description entry first: the film and the place in its row.
struct TFirstUse {
    int Film;
    // Counted from 1 within the film's description, as the messages show it.
    int Place;
};

// The first user of each description row and line, by its number. One object has to serve the
// whole run, with the films visited in rising order, so that "first" means the film with the
// lowest number and a later one gets the complaint.
struct TDescriptionUses {
    QHash<unsigned, int> Rows;
    QHash<unsigned, TFirstUse> Lines;
};

void CheckDescriptionLine(const TCatalogue& catalogue, int n, int place, std::uint16_t line,
                          TDescriptionUses& uses, std::vector<TProblem>& problems) {
    // Lines are numbered from 1, so a number equal to the count is still inside. The return is
    // needed because the code below indexes the table with this number.
    if (line > UsedDescriptionLines(catalogue)) {
        problems.push_back({n, QStringLiteral("description line %1 is line %2, outside the "
                                              "lines table (%3 lines): it reads as empty")
                                   .arg(place)
                                   .arg(line)
                                   .arg(UsedDescriptionLines(catalogue))});
        return;
    }
    // A length byte that is too large does not end the check: the line can still be shared, which
    // is looked at below. It only silences the NUL problem, so that one bad line is not told
    // twice.
    const bool tooLong = catalogue.DescriptionLines[line].Length > DescriptionLineCapacity;
    if (tooLong)
        problems.push_back({n, QStringLiteral("description line %1 (line %2) has a length byte "
                                              "of %3, above its %4 characters")
                                   .arg(place)
                                   .arg(line)
                                   .arg(catalogue.DescriptionLines[line].Length)
                                   .arg(DescriptionLineCapacity)});
    if (const QString nul = NulProblem(TextOf(catalogue.DescriptionLines[line]));
        !nul.isEmpty() && !tooLong)
        problems.push_back(
            {n, QStringLiteral("description line %1 (line %2): %3").arg(place).arg(line).arg(nul)});
    const auto first = uses.Lines.constFind(line);
    if (first == uses.Lines.cend()) {
        uses.Lines.insert(line, {n, place});
        return;
    }
    // One film may name the same line twice in its own row; the words then speak of its own line,
    // not of another film.
    const QString owner =
        first->Film == n
            ? QStringLiteral("its own description line %1").arg(first->Place)
            : QStringLiteral("description line %1 of film %2").arg(first->Place).arg(first->Film);
    problems.push_back({n, QStringLiteral("description line %1 (line %2) is shared with %3")
                               .arg(place)
                               .arg(line)
                               .arg(owner)});
}

void CheckDescription(const TCatalogue& catalogue, int n, TDescriptionUses& uses,
                      std::vector<TProblem>& problems) {
    const std::uint16_t rowNumber = catalogue.Films[n].DescriptionRow;
    // Row 0 stands for a film without a description, which is no problem.
    if (rowNumber == 0)
        return;
    // Comes before the lookup of shared rows, so a row outside the table is never recorded as
    // used, and two films with the same bad number each get this problem instead of a sharing one.
    if (rowNumber > UsedDescriptionRows(catalogue)) {
        problems.push_back({n, QStringLiteral("description row %1 is outside the rows table "
                                              "(%2 rows): the film shows no description")
                                   .arg(rowNumber)
                                   .arg(UsedDescriptionRows(catalogue))});
        return;
    }
    // The return also avoids a flood: going on to the lines of a shared row would report every one
    // of them as shared once more.
    if (const auto first = uses.Rows.constFind(rowNumber); first != uses.Rows.cend()) {
        problems.push_back({n, QStringLiteral("description row %1 is shared with film %2")
                                   .arg(rowNumber)
                                   .arg(*first)});
        return; // its lines were checked with the first film
    }
    uses.Rows.insert(rowNumber, n);
    // A row of 32 numbers without an ending 0 is a full description, which the
    // window's store writes itself: readers stop after the 32nd line.
    const TFilmDescription description = DescriptionOf(catalogue, catalogue.Films[n]);
    for (std::size_t j = 0; j < description.Lines.size(); ++j)
        CheckDescriptionLine(catalogue, n, int(j) + 1, description.Lines[j], uses, problems);
}

// The film list and the wall end at the first film without a title or a poster
// name; that film and every one after it is never shown there.
template <typename Field>
void CheckShownBy(const TCatalogue& catalogue, Field field, const char* fieldName, const char* view,
                  std::vector<TProblem>& problems) {
    // Films count from 1, so 0 can mean that no empty field was met yet. With five films and no
    // title in film 3, film 3 is told that the list ends before it, and films 4 and 5 that they
    // are never shown, whether they have a title or not.
    int firstEmpty = 0;
    for (int n = 1; n <= UsedFilms(catalogue); ++n) {
        if (firstEmpty == 0 && (catalogue.Films[n].*field).Length == 0) {
            firstEmpty = n;
            problems.push_back({n, QStringLiteral("no %1: the %2 ends before this film")
                                       .arg(QLatin1String(fieldName), QLatin1String(view))});
        } else if (firstEmpty != 0) {
            problems.push_back(
                {n, QStringLiteral("the %1 never shows this film (film %2 has no %3)")
                        .arg(QLatin1String(view))
                        .arg(firstEmpty)
                        .arg(QLatin1String(fieldName))});
        }
    }
}

void CheckHash(const TCatalogue& catalogue, int n, std::vector<TProblem>& problems) {
    const QByteArrayView hash = TextOf(catalogue.Films[n].MagnetHash);
    // The ranges are spelled out so that the test depends on neither the locale nor the sign of
    // char. An empty hash passes all_of, and it is the size comparison below that catches it.
    const bool hex = std::all_of(hash.begin(), hash.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
    if (hash.size() != MagnetHashDigits || !hex)
        problems.push_back({n, QStringLiteral("the hash \"%1\" is not %2 hexadecimal characters")
                                   .arg(AnsiToString(hash))
                                   .arg(MagnetHashDigits)});
}

} // namespace

namespace {

// Keeps no pixels: every row goes into one buffer that the next one overwrites.
class TDiscardedRows final : public TJPEGRowSink {
public:
    // At least one element is kept even for a width of zero or less, so the conversion to an
    // unsigned size never sees a negative number.
    explicit TDiscardedRows(int width) : row_(std::size_t(std::max(width, 1))) {}
    quint32* RowTarget(int, int firstColumn, int columns) noexcept override {
        // Hands out a place in the buffer only when the whole span fits: with a width of 180,
        // first column 100 and 80 columns fit exactly, and 81 give a null pointer.
        return firstColumn + columns <= int(row_.size()) ? row_.data() + firstColumn : nullptr;
    }
    void RowDecoded(int, const quint32*, int, int) noexcept override {}

private:
    std::vector<quint32> row_;
};

QString Shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// What is wrong with a poster file, or an empty text.
QString PosterFileProblem(const QString& path) {
    // Tested first so that a missing file gets words of its own instead of a decoding error. The
    // tests below return at the first failure, so a file has at most one verdict.
    if (!FileExists(path))
        return QStringLiteral("the poster file \"%1\" is missing").arg(Shown(path));
    TJPEGImage picture;
    try {
        picture.LoadFromFile(path);
    } catch (const Exception& error) {
        return QStringLiteral("the poster file \"%1\" does not decode: %2")
            .arg(Shown(path), ToolMessageOf(error));
    }
    const QByteArray bytes = picture.Bytes();
    // The picture is decoded in full only to find faults in its data, so the rows are thrown away
    // and the memory needed stays at one row.
    TDiscardedRows rows(picture.Width());
    int warnings = 0;
    const TJPEGWindow whole{0, picture.Width(), picture.Height()};
    if (const int code = DecodeJPEG(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(),
                                    whole, rows, &warnings);
        code != 0)
        return QStringLiteral("the poster file \"%1\" does not decode: %2")
            .arg(Shown(path), JPEGProblemInWords(code));
    // A return code of 0 with warnings means that decoding reached its end although the data has
    // faults, so it is told apart from a file that does not decode.
    if (warnings != 0)
        return QStringLiteral("the poster file \"%1\" is damaged: libjpeg stepped over %2 faults")
            .arg(Shown(path))
            .arg(warnings);
    if (picture.Width() != PosterWidth || picture.Height() != PosterHeight)
        return QStringLiteral("the poster file \"%1\" is %2 x %3 pixels, not %4 x %5")
            .arg(Shown(path))
            .arg(picture.Width())
            .arg(picture.Height())
            .arg(PosterWidth)
            .arg(PosterHeight);
    return {};
}

// PosterFileProblem, and a verdict too when that fails in an unforeseen way.
QString CheckedPosterFile(const QString& path) noexcept {
    // Helper threads call this, and an exception leaving a thread's function would end the whole
    // program, so whatever the check throws becomes a verdict here.
    try {
        return PosterFileProblem(path);
    } catch (...) {
        return QStringLiteral("the poster file \"%1\" could not be checked").arg(Shown(path));
    }
}

// The verdicts on the files, in their order, decoded on every core: each
// thread takes the next file not yet taken. The calling thread works too and
// shows the progress.
std::vector<QString> PosterVerdicts(const std::vector<QString>& paths, TProgress* progress) {
    // Given its full size before any thread starts, so that each thread writes to elements of its
    // own and the vector never moves; no lock is needed.
    std::vector<QString> verdicts(paths.size());
    std::atomic<std::size_t> next{0};
    std::atomic<int> done{0};
    const auto work = [&](TProgress* shown) {
        // The atomic increment gives each index to exactly one thread. The counter may run past
        // the size, which simply ends the loop.
        for (std::size_t i = next++; i < paths.size(); i = next++) {
            verdicts[i] = CheckedPosterFile(paths[i]);
            // Counts finished files, whereas `next` counts taken ones. Only the calling thread
            // gets a progress object, so helpers never touch the display.
            const int now = ++done;
            if (shown)
                shown->Reach(now);
        }
    };
    // hardware_concurrency may return 0 when the number is unknown, hence the 1. More threads than
    // files would be idle: 8 cores and 3 files make 3 threads, two helpers and the caller. With no
    // files no helper starts.
    const std::size_t threads =
        std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), paths.size());
    std::vector<std::thread> helpers;
    try {
        while (helpers.size() + 1 < threads)
            helpers.emplace_back(work, nullptr);
    } catch (const std::system_error&) {
        // With fewer threads than cores the ones there are do all the work.
    }
    work(progress);
    // The helpers use the local variables by reference, so they must all end before the verdicts
    // are returned. Destroying a thread that was not joined would also end the program.
    for (std::thread& helper : helpers)
        helper.join();
    // The calling thread can run out of files while helpers are still decoding, so the final count
    // is shown only after they have ended.
    if (progress)
        progress->Reach(done);
    return verdicts;
}

void CheckPosters(const TCatalogue& catalogue, const QString& folder, TProgress* progress,
                  std::vector<TProblem>& problems) {
    // Each file is decoded once, however many films name it.
    std::vector<QString> paths;
    std::map<QString, std::size_t> index;
    std::vector<std::pair<int, std::size_t>> uses;
    QSet<QString> named;
    for (int n = 1; n <= UsedFilms(catalogue); ++n) {
        const QByteArrayView name = TextOf(catalogue.Films[n].PosterName);
        // A film without a poster name has no file to check; CheckShownBy deals with it.
        if (name.isEmpty())
            continue;
        const std::optional<QString> path = PosterPath(name, folder);
        if (!path) {
            problems.push_back(
                {n, QStringLiteral("the poster name \"%1\" is not a plain file name; "
                                   "the wall shows no poster for it")
                        .arg(AnsiToString(name))});
            continue;
        }
        named.insert(QFileInfo(*path).fileName());
        // The size before the push_back is the position the new path will get, and emplace ignores
        // it for a known path. If films 1 and 4 name A and film 2 names B, `paths` is A, B and
        // `uses` is (1,0), (2,1), (4,0).
        const auto [at, added] = index.emplace(*path, paths.size());
        if (added)
            paths.push_back(*path);
        uses.emplace_back(n, at->second);
    }
    const std::vector<QString> verdicts = PosterVerdicts(paths, progress);
    // Goes through the uses and not the files, so that a bad file is reported for every film that
    // names it.
    for (const auto& [n, i] : uses) {
        if (!verdicts[i].isEmpty())
            problems.push_back({n, verdicts[i]});
    }
    for (const QString& file : PosterFilesOnDisk(folder)) {
        // Film 0 marks a problem that belongs to no film; FormatProblem then leaves out the film
        // number and CheckCatalogue sorts it last.
        if (!named.contains(file))
            problems.push_back({0, QStringLiteral("the poster file \"%1\" is named by no film")
                                       .arg(Shown(QDir(PosterFolder(folder)).filePath(file)))});
    }
}

// The number of distinct poster files the films name, for the progress.
int NamedPosterFiles(const TCatalogue& catalogue, const QString& folder) {
    // Distinct paths are counted, not films, because the progress in PosterVerdicts moves on by
    // one for each file.
    QSet<QString> paths;
    for (int n = 1; n <= UsedFilms(catalogue); ++n) {
        if (const auto path = PosterPath(TextOf(catalogue.Films[n].PosterName), folder))
            paths.insert(*path);
    }
    return int(paths.size());
}

} // namespace

std::vector<TProblem> CheckCatalogue(const TCatalogue& catalogue, const QString& folder,
                                     TProgress* progress) {
    std::vector<TProblem> problems;
    // The entries beyond a table were never read, and no save may drop them.
    for (const TOverfullFile& file : CatalogueOverfullFiles(catalogue))
        problems.push_back({0, QStringLiteral("%1 holds %2 entries, more than the %3 its table "
                                              "holds: only the first %3 are read, and the "
                                              "catalogue cannot be saved")
                                   .arg(Shown(QFileInfo(file.Path).absoluteFilePath()))
                                   .arg(file.Entries)
                                   .arg(file.Capacity)});
    // Declared outside the loop, as sharing between films shows only when all of them use the same
    // record.
    TDescriptionUses uses;
    for (int n = 1; n <= UsedFilms(catalogue); ++n) {
        CheckLengths(catalogue, n, problems);
        CheckDescription(catalogue, n, uses, problems);
        CheckHash(catalogue, n, problems);
    }
    for (const TFilmDuplicate& d : CatalogueDuplicates(catalogue))
        problems.push_back(
            {d.Film, QStringLiteral("the same %1 as film %2")
                         .arg(d.By == TSameBy::Hash ? QStringLiteral("magnet hash")
                                                    : QStringLiteral("title and year"))
                         .arg(d.Earlier)});
    CheckShownBy(catalogue, &TFilmRecord::Title, "title", "film list", problems);
    CheckShownBy(catalogue, &TFilmRecord::PosterName, "poster name", "poster wall", problems);
    CheckPosters(catalogue, folder, progress, problems);
    // By film; a film's problems keep the order in which they were found.
    std::stable_sort(problems.begin(), problems.end(), [](const TProblem& a, const TProblem& b) {
        // Film 0 becomes the largest unsigned number, so problems of no film come last: films 0,
        // 3, 1 are printed as 1, 3, 0.
        const unsigned left = a.Film == 0 ? ~0u : unsigned(a.Film);
        const unsigned right = b.Film == 0 ? ~0u : unsigned(b.Film);
        return left < right;
    });
    return problems;
}

QString FormatProblem(const TProblem& problem) {
    if (problem.Film == 0)
        return problem.Text;
    return QStringLiteral("film %1: %2").arg(problem.Film).arg(problem.Text);
}

QString CheckHelp() {
    // The picture size and the hash length are written out in this text, while the checks take
    // them from PosterWidth, PosterHeight and MagnetHashDigits; a change to those has to be made
    // here too.
    return QStringLiteral(
        "Usage: zarvesta-catalogue check FOLDER\n"
        "\n"
        "Checks the catalogue in FOLDER/base and prints every problem an author or a\n"
        "reader would meet, one line each with the film's number: a length byte above\n"
        "its field; description rows or lines outside their tables or shared by two\n"
        "films; films the film list never shows (from the first film without a title)\n"
        "or the poster wall never shows (from the first film without a poster name);\n"
        "poster names the wall refuses; missing poster files, poster files that do not\n"
        "decode or are not 180 x 250 pixels, poster files no film names; hashes that\n"
        "are not 40 hexadecimal characters; films that repeat an earlier film, with its\n"
        "number: the same magnet hash, or the same title and year (compared without\n"
        "regard to case and \"ё\"). The files are only read.\n"
        "\n"
        "Exit codes: 0 no problem, 1 problems found (or the catalogue could not be read),\n"
        "2 bad usage.\n");
}

int RunCheck(const QStringList& args, TToolIo& io, TCatalogue& catalogue) {
    const TToolArguments parsed = ParseToolArguments(QStringLiteral("check"), args, {}, {"FOLDER"});
    // The parser raises TArgumentError unless exactly one FOLDER is given, so the first element is
    // there.
    const QString& folder = parsed.Positional[0];
    LoadForReading(catalogue, folder);
    std::vector<TProblem> problems;
    {
        // The inner block ends the life of the progress object before the first problem is
        // printed.
        TProgress progress(io, QStringLiteral("Checking poster files"),
                           NamedPosterFiles(catalogue, folder));
        problems = CheckCatalogue(catalogue, folder, &progress);
    }
    for (const TProblem& problem : problems)
        io.Out << FormatProblem(problem) << '\n';
    // The problem lines are flushed before ToolFailure reports the count, so that they are out
    // ahead of it.
    io.Out.flush();
    if (problems.empty())
        return ToolDone;
    return ToolFailure(io, QStringLiteral("%1 %2 found")
                               .arg(problems.size())
                               .arg(problems.size() == 1 ? "problem" : "problems"));
}
