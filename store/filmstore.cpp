// SPDX-License-Identifier: GPL-3.0-or-later
#include "filmstore.h"

#include "store/compaction.h"
#include "store/records.h"
#include "store/tables.h"
#include "toolkit/core/codepage.h"
#include "toolkit/core/exception.h"

namespace {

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
bool RoomLeft(qsizetype rows, qsizetype lines) {
    // The counters name the first free entry, so the last one taken is counter + count - 1: from
    // row 5, two rows take 5 and 6. A film without lines still fits when the line table is full.
    return NextDescriptionRow + rows - 1 <= MaxDescriptionRows &&
           NextDescriptionLine + lines - 1 <= MaxDescriptionLines;
}

// The film whose row a store into `slot` leaves to no film: the film it
// replaces, none for a new film.
unsigned ReplacedFilm(std::uint16_t slot) {
    // CompactDescriptions gets this number so that the replaced film's old row and lines can count
    // as free.
    return slot < NextFilm ? slot : 0;
}

qsizetype StoredLineCount(const std::vector<TFilmFields>& films) {
    qsizetype lines = 0;
    for (const TFilmFields& film : films)
        lines += StoredLineCount(film.Description);
    return lines;
}

// The refusals when even the rows and lines that the films use, once the
// others are freed, leave too little room.
void CheckRoomAfterFreeing(const TCompactCounts& kept, qsizetype rows, qsizetype lines) {
    // RowsAfter and LinesAfter are counts of used entries, not first free numbers, so there is no
    // - 1 as in RoomLeft. When both tables are short, the row refusal wins.
    if (kept.RowsAfter + rows > MaxDescriptionRows)
        RefuseRow();
    if (kept.LinesAfter + lines > MaxDescriptionLines)
        RefuseLines();
}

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
    // Cast has exactly four entries, one for each pointer in castFields, in the same order.
    for (std::size_t k = 0; k < film.Cast.size(); ++k) {
        if (!film.Cast[k].isEmpty())
            AssignString(*castFields[k], film.Cast[k]);
    }
    AssignString(record.PosterName, film.PosterName);
}

// The film's new row and its lines; every store takes a row of its own.
void WriteDescription(TFilmRecord& record, const QStringList& description) {
    const int lineCount = StoredLineCount(description);
    record.DescriptionRow = NextDescriptionRow;
    TDescriptionRow& row = DescriptionRows[NextDescriptionRow];
    // Clearing the whole row puts a 0 after the last stored number, which is where ReadFilm stops.
    row = TDescriptionRow{};
    // From NextDescriptionLine 40, three lines fill entries 40, 41 and 42, the row lists 40, 41,
    // 42, 0, and the counter ends at 43.
    for (int j = 0; j < lineCount; ++j) {
        PutDescriptionLine(NextDescriptionLine, StringToAnsi(description[j]));
        row.Lines[j] = NextDescriptionLine;
        ++NextDescriptionLine;
    }
    // Counted up last, since the film's number and the row reference above were both taken from
    // the old value.
    ++NextDescriptionRow;
}

} // namespace

std::uint16_t FilmSlotFor(int selected) {
    if (selected >= 1 && selected < NextFilm)
        return static_cast<std::uint16_t>(selected);
    return NextFilm;
}

int StoredLineCount(const QStringList& description) {
    int count = 0;
    // The size is tested before the element is read. The texts "a", "", "b" give 1: what follows
    // an empty line is not stored.
    while (count < LinesPerDescription && count < description.size() &&
           !description[count].isEmpty())
        ++count;
    return count;
}

void CheckFilmRoom(std::uint16_t slot, const TFilmFields& film) {
    if (slot > MaxFilms)
        RefuseFilm();
    const int lines = StoredLineCount(film.Description);
    // With `true` the compaction only counts what would remain, so this check leaves the tables as
    // they are; PutFilm makes the real run with `false`.
    if (!RoomLeft(1, lines))
        CheckRoomAfterFreeing(CompactDescriptions(true, ReplacedFilm(slot)), 1, lines);
}

void CheckNewFilmsRoom(const std::vector<TFilmFields>& films) {
    if (films.empty())
        return;
    const qsizetype count = static_cast<qsizetype>(films.size());
    // The lines are summed over the whole batch, because films that fit one by one may not fit
    // together.
    const qsizetype lines = StoredLineCount(films);
    if (NextFilm + count - 1 > MaxFilms)
        RefuseFilm();
    // New films replace none, so no film's row is given up here.
    if (!RoomLeft(count, lines))
        CheckRoomAfterFreeing(CompactDescriptions(true), count, lines);
}

std::uint16_t PutFilm(int slot, const TFilmFields& film) {
    const std::uint16_t target = FilmSlotFor(slot);
    // This throws before the compaction and the writes below, so a refused store leaves both the
    // film and the tables unchanged.
    CheckFilmRoom(target, film);
    // Reached only when the check passed, so if room is lacking now, freeing unused entries is
    // known to make enough.
    if (!RoomLeft(1, StoredLineCount(film.Description)))
        CompactDescriptions(false, ReplacedFilm(target));
    TFilmRecord& record = Films[target];
    WriteRecord(record, target, film);
    WriteDescription(record, film.Description);
    // NextFilm moves only after the record and its description are written. Replacing an existing
    // film leaves it alone.
    if (target == NextFilm)
        ++NextFilm;
    return target;
}

void PutNewFilms(const std::vector<TFilmFields>& films) {
    CheckNewFilmsRoom(films);
    // One compaction serves the whole batch. As the room was checked for the sum, no PutFilm below
    // should refuse halfway and leave part of the films stored.
    if (!RoomLeft(qsizetype(films.size()), StoredLineCount(films)))
        CompactDescriptions(false);
    // NextFilm is read anew for each film and PutFilm raises it by 1, so the films land in
    // consecutive slots in the order given.
    for (const TFilmFields& film : films)
        PutFilm(NextFilm, film);
}

void PutDescriptionLine(std::uint16_t line, QByteArrayView text) {
    AssignText(DescriptionLines[line], text);
}

TFilmFields ReadFilm(unsigned n) {
    const TFilmRecord& F = FilmEntry(n);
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
    // Row 0 means the film has no description, so the row table is not consulted.
    if (F.DescriptionRow == 0)
        return film;
    const TDescriptionRow& R = DescriptionRowEntry(F.DescriptionRow);
    // The bound matters for a full row: with all 32 numbers used there is no 0 to stop at.
    for (int j = 0; j < LinesPerDescription; ++j) {
        const std::uint16_t L = R.Lines[j];
        if (L == 0)
            break;
        film.Description.append(StringOf(DescriptionLineEntry(L)));
    }
    return film;
}
