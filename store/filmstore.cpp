// SPDX-License-Identifier: GPL-3.0-or-later
#include "filmstore.h"

#include "store/catalogue.h"
#include "store/compaction.h"
#include "store/records.h"
#include "toolkit/core/codepage.h"
#include "toolkit/core/exception.h"

namespace {

// Stores films, given as plain texts, in the catalogue's fixed-size tables and reads them back. A
// store picks a slot, checks that film, row and lines fit, compacts the description tables only if
// their free ends are too short, and then writes the record followed by a fresh row with its
// lines. The Next counters are the shared state: each names the first free entry, serves as the
// write position and advances after the entry is written. The refusals are thrown by the checks,
// which therefore have to run before any write.
[[noreturn]] void RefuseFilm() {
    throw Exception(QStringLiteral("Каталог заполнен: нет места для нового фильма"));
}
[[noreturn]] void RefuseRow() {
    throw Exception(QStringLiteral("Каталог заполнен: нет места для описания"));
}
[[noreturn]] void RefuseLines() {
    throw Exception(QStringLiteral("Каталог заполнен: нет места для строк описания"));
}

// True when `rows` new rows and `lines` new lines fit after the used parts.
bool RoomLeft(const TCatalogue& catalogue, qsizetype rows, qsizetype lines) {
    // The counters name the first free entry, so the last one written is counter + count - 1. With
    // the row counter at MaxDescriptionRows one more row fits and two do not. A count of 0 lines
    // passes even when the line table is full.
    return catalogue.NextDescriptionRow + rows - 1 <= MaxDescriptionRows &&
           catalogue.NextDescriptionLine + lines - 1 <= MaxDescriptionLines;
}

// The film whose row a store into `slot` leaves to no film: the film it
// replaces, none for a new film.
unsigned ReplacedFilm(const TCatalogue& catalogue, std::uint16_t slot) {
    // 0 can stand for no film because films are numbered from 1.
    return slot < catalogue.NextFilm ? slot : 0;
}

// Counts what a store would write, not what the films hold: lines after a film's first empty one
// are left out.
qsizetype StoredLineCount(const std::vector<TFilmFields>& films) {
    qsizetype lines = 0;
    for (const TFilmFields& film : films)
        lines += StoredLineCount(film.Description);
    return lines;
}

// The refusals when even the rows and lines that the films use, once the
// others are freed, leave too little room.
void CheckRoomAfterFreeing(const TCompactCounts& kept, qsizetype rows, qsizetype lines) {
    // RowsAfter is a number of used rows, not a position, hence no - 1 as in RoomLeft. When rows
    // and lines both run short, the row refusal is the one raised.
    if (kept.RowsAfter + rows > MaxDescriptionRows)
        RefuseRow();
    if (kept.LinesAfter + lines > MaxDescriptionLines)
        RefuseLines();
}

// Assigns field by field into the existing record instead of clearing it first, since some fields
// must survive a store. The description row is left to WriteDescription.
void WriteRecord(TFilmRecord& record, std::uint16_t slot, const TFilmFields& film) {
    record.Number = slot;
    AssignString(record.Title, film.Title);
    AssignString(record.Category, film.Category);
    AssignString(record.Year, film.Year);
    AssignString(record.Duration, film.Duration);
    AssignString(record.Premiere, film.Premiere);
    AssignString(record.Director, film.Director);
    AssignString(record.MagnetHash, film.MagnetHash);
    record.IsFilm = film.IsFilm ? 1 : 0;
    record.IsCartoon = film.IsCartoon ? 1 : 0;
    record.IsSoviet = film.IsSoviet ? 1 : 0;
    record.IsRussian = film.IsRussian ? 1 : 0;
    // An empty cast line keeps what the field held: the editor's cast box may
    // show fewer lines than the film has.
    TShortString<80>* castFields[] = {&record.Cast1, &record.Cast2, &record.Cast3, &record.Cast4};
    // Cast and castFields both have four entries in the same order. {"A", "", "C", ""} writes
    // Cast1 and Cast3 and leaves Cast2 and Cast4 alone.
    for (std::size_t k = 0; k < film.Cast.size(); ++k) {
        if (!film.Cast[k].isEmpty())
            AssignString(*castFields[k], film.Cast[k]);
    }
    AssignString(record.PosterName, film.PosterName);
}

// The film's new row and its lines; every store takes a row of its own.
void WriteDescription(TCatalogue& catalogue, TFilmRecord& record, const QStringList& description) {
    const int lineCount = StoredLineCount(description);
    // Overwrites the number of the film's former row, which is why compaction has to be told of
    // the replaced film before this point.
    record.DescriptionRow = catalogue.NextDescriptionRow;
    TDescriptionRow& row = catalogue.DescriptionRows[catalogue.NextDescriptionRow];
    // Clearing the row puts the ending 0 after the last stored line, whatever the entry held
    // before.
    row = TDescriptionRow{};
    for (int j = 0; j < lineCount; ++j) {
        PutDescriptionLine(catalogue, catalogue.NextDescriptionLine, StringToAnsi(description[j]));
        // With NextDescriptionLine at 41, two lines give the row 41, 42, 0 and leave the counter
        // at 43.
        row.Lines[j] = catalogue.NextDescriptionLine;
        ++catalogue.NextDescriptionLine;
    }
    ++catalogue.NextDescriptionRow;
}

} // namespace

std::uint16_t FilmSlotFor(const TCatalogue& catalogue, int selected) {
    // Zero, negative numbers and numbers past the used films all lead to the first free slot. In a
    // full table that slot lies above MaxFilms, which CheckFilmRoom refuses.
    if (selected >= 1 && selected < catalogue.NextFilm)
        return static_cast<std::uint16_t>(selected);
    return catalogue.NextFilm;
}

// The room checks and WriteDescription both rely on this count, so they agree on the lines needed.
// {"a", "", "b"} gives 1.
int StoredLineCount(const QStringList& description) {
    int count = 0;
    while (count < LinesPerDescription && count < description.size() &&
           !description[count].isEmpty())
        ++count;
    return count;
}

void CheckFilmRoom(TCatalogue& catalogue, std::uint16_t slot, const TFilmFields& film) {
    if (slot > MaxFilms)
        RefuseFilm();
    const int lines = StoredLineCount(film.Description);
    // The counting pass runs only when the free ends are too short. Passing true asks for the
    // counts alone, leaving the tables unchanged.
    if (!RoomLeft(catalogue, 1, lines))
        CheckRoomAfterFreeing(CompactDescriptions(catalogue, true, ReplacedFilm(catalogue, slot)),
                              1, lines);
}

void CheckNewFilmsRoom(TCatalogue& catalogue, const std::vector<TFilmFields>& films) {
    if (films.empty())
        return;
    const qsizetype count = static_cast<qsizetype>(films.size());
    const qsizetype lines = StoredLineCount(films);
    if (catalogue.NextFilm + count - 1 > MaxFilms)
        RefuseFilm();
    // New films replace none, so no film's row is given up here.
    if (!RoomLeft(catalogue, count, lines))
        CheckRoomAfterFreeing(CompactDescriptions(catalogue, true), count, lines);
}

std::uint16_t PutFilm(TCatalogue& catalogue, int slot, const TFilmFields& film) {
    const std::uint16_t target = FilmSlotFor(catalogue, slot);
    CheckFilmRoom(catalogue, target, film);
    // The check above has already established that compaction frees enough. It must come before
    // the writes, while the replaced film still names its old row.
    if (!RoomLeft(catalogue, 1, StoredLineCount(film.Description)))
        CompactDescriptions(catalogue, false, ReplacedFilm(catalogue, target));
    TFilmRecord& record = catalogue.Films[target];
    WriteRecord(record, target, film);
    WriteDescription(catalogue, record, film.Description);
    // Only a new film moves the counter, and only once its record and description are complete.
    if (target == catalogue.NextFilm)
        ++catalogue.NextFilm;
    return target;
}

void PutNewFilms(TCatalogue& catalogue, const std::vector<TFilmFields>& films) {
    // Checking the whole batch here keeps a refusal from striking halfway, with some of the films
    // already stored.
    CheckNewFilmsRoom(catalogue, films);
    if (!RoomLeft(catalogue, qsizetype(films.size()), StoredLineCount(films)))
        CompactDescriptions(catalogue, false);
    // NextFilm is read anew on every pass; FilmSlotFor returns it unchanged, so each film is
    // appended.
    for (const TFilmFields& film : films)
        PutFilm(catalogue, catalogue.NextFilm, film);
}

void PutDescriptionLine(TCatalogue& catalogue, std::uint16_t line, QByteArrayView text) {
    AssignText(catalogue.DescriptionLines[line], text);
}

TFilmFields ReadFilm(const TCatalogue& catalogue, unsigned n) {
    const TFilmRecord& F = catalogue.FilmEntry(n);
    TFilmFields film;
    film.Title = StringOf(F.Title);
    film.Category = StringOf(F.Category);
    film.Year = StringOf(F.Year);
    film.Duration = StringOf(F.Duration);
    film.Premiere = StringOf(F.Premiere);
    film.Director = StringOf(F.Director);
    film.Cast = {StringOf(F.Cast1), StringOf(F.Cast2), StringOf(F.Cast3), StringOf(F.Cast4)};
    film.IsFilm = F.IsFilm != 0;
    film.IsCartoon = F.IsCartoon != 0;
    film.IsSoviet = F.IsSoviet != 0;
    film.IsRussian = F.IsRussian != 0;
    film.PosterName = StringOf(F.PosterName);
    film.MagnetHash = StringOf(F.MagnetHash);
    if (F.DescriptionRow == 0)
        return film;
    const TDescriptionRow& R = catalogue.DescriptionRowEntry(F.DescriptionRow);
    // The bound matters for a full row, which has no 0 to end it.
    for (int j = 0; j < LinesPerDescription; ++j) {
        const std::uint16_t L = R.Lines[j];
        if (L == 0)
            break;
        film.Description.append(StringOf(catalogue.DescriptionLineEntry(L)));
    }
    return film;
}
