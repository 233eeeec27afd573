// SPDX-License-Identifier: GPL-3.0-or-later
#include "compaction.h"

#include "store/catalogue.h"
#include "store/descriptionrefs.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// The new tables, built beside the old ones.
struct TCompacted {
    // Index 0 is unused; 0 as a value means the film ends up without a description.
    std::vector<std::uint16_t> FilmRows; // the new DescriptionRow of film n at [n]
    std::vector<TDescriptionRow> Rows;   // new row k at [k - 1]
    std::vector<TDescriptionLine> Lines; // new line k at [k - 1]
};

std::uint16_t NewLine(const TCatalogue& catalogue, std::uint16_t old, TCompacted& made,
                      std::unordered_map<std::uint16_t, std::uint16_t>& lines) {
    const auto [place, fresh] = lines.try_emplace(old, std::uint16_t(made.Lines.size() + 1));
    if (fresh)
        made.Lines.push_back(catalogue.DescriptionLineEntry(old));
    return place->second;
}

// Numbers rows and lines in the order the films first name them, leaving the catalogue untouched.
// Films with rows 5, 2, 5 get 1, 2, 1, and two rows are made.
TCompacted Compact(const TCatalogue& catalogue, unsigned replacedFilm) {
    TCompacted made;
    made.FilmRows.assign(std::size_t(UsedFilms(catalogue)) + 1, 0);
    std::unordered_map<std::uint16_t, std::uint16_t> rows;
    std::unordered_map<std::uint16_t, std::uint16_t> lines;
    for (int n = 1; n <= UsedFilms(catalogue); ++n) {
        const TFilmDescription description = DescriptionOf(catalogue, catalogue.Films[n]);
        // The film keeps the 0 from assign. A replaced film's row still survives if another film
        // names it.
        if (description.Row == 0 || unsigned(n) == replacedFilm)
            continue;
        const auto [place, fresh] =
            rows.try_emplace(std::uint16_t(description.Row), std::uint16_t(made.Rows.size() + 1));
        made.FilmRows[n] = place->second;
        // An earlier film has already built this shared row.
        if (!fresh)
            continue;
        // Starts all zero, so whatever the old row held after its first 0 is dropped.
        TDescriptionRow row{};
        for (std::size_t j = 0; j < description.Lines.size(); ++j)
            row.Lines[j] = NewLine(catalogue, description.Lines[j], made, lines);
        // Must follow before the next film is handled, as the next new number is taken from the
        // size of Rows.
        made.Rows.push_back(row);
    }
    return made;
}

bool SameBytes(const void* a, const void* b, std::size_t size) {
    return std::memcmp(a, b, size) == 0;
}

bool Differs(const TCatalogue& catalogue, const TCompacted& made) {
    // Equal counts are settled first because the byte comparisons below take their lengths from
    // the new tables.
    if (int(made.Rows.size()) != UsedDescriptionRows(catalogue) ||
        int(made.Lines.size()) != UsedDescriptionLines(catalogue))
        return true;
    for (int n = 1; n <= UsedFilms(catalogue); ++n) {
        // Compares the stored number, so a row above the table counts as a change to 0.
        if (made.FilmRows[n] != catalogue.Films[n].DescriptionRow)
            return true;
    }
    return !SameBytes(made.Rows.data(), &catalogue.DescriptionRows[1],
                      made.Rows.size() * sizeof(TDescriptionRow)) ||
           !SameBytes(made.Lines.data(), &catalogue.DescriptionLines[1],
                      made.Lines.size() * sizeof(TDescriptionLine));
}

// NextFilm is not touched, so the film loop covers the same films as Compact did. Entry 0 of both
// description tables is left alone.
void Apply(TCatalogue& catalogue, const TCompacted& made) {
    for (int n = 1; n <= UsedFilms(catalogue); ++n)
        catalogue.Films[n].DescriptionRow = made.FilmRows[n];
    // The entries after the new ends are cleared, as in tables never used.
    std::fill(std::begin(catalogue.DescriptionRows) + 1, std::end(catalogue.DescriptionRows),
              TDescriptionRow{});
    std::fill(std::begin(catalogue.DescriptionLines) + 1, std::end(catalogue.DescriptionLines),
              TDescriptionLine{});
    std::copy(made.Rows.begin(), made.Rows.end(), &catalogue.DescriptionRows[1]);
    std::copy(made.Lines.begin(), made.Lines.end(), &catalogue.DescriptionLines[1]);
    // The counters name the next free entry: three rows give 4, none gives 1.
    catalogue.NextDescriptionRow = std::uint16_t(made.Rows.size() + 1);
    catalogue.NextDescriptionLine = std::uint16_t(made.Lines.size() + 1);
}

} // namespace

// The new tables are complete before anything is written, so a dry run reports the same counts as
// a real one. The counts must be taken before Apply, which overwrites the old counters and row
// numbers.
TCompactCounts CompactDescriptions(TCatalogue& catalogue, bool dryRun, unsigned replacedFilm) {
    const TCompacted made = Compact(catalogue, replacedFilm);
    TCompactCounts counts;
    counts.RowsBefore = UsedDescriptionRows(catalogue);
    counts.LinesBefore = UsedDescriptionLines(catalogue);
    counts.RowsAfter = int(made.Rows.size());
    counts.LinesAfter = int(made.Lines.size());
    for (int n = 1; n <= UsedFilms(catalogue); ++n)
        counts.FilmsRenumbered += made.FilmRows[n] != catalogue.Films[n].DescriptionRow ? 1 : 0;
    counts.Changes = Differs(catalogue, made);
    if (!dryRun && counts.Changes)
        Apply(catalogue, made);
    return counts;
}
