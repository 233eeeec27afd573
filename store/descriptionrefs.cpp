// SPDX-License-Identifier: GPL-3.0-or-later
#include "descriptionrefs.h"

#include "store/catalogue.h"

#include <algorithm>

namespace {

// A counter names the next free entry, so 5 means four used. Both 0 and 1 give 0, and a counter
// too large gives the capacity, which keeps loops over the entries inside the table.
int Used(std::uint16_t counter, int capacity) {
    return std::clamp(int(counter) - 1, 0, capacity);
}

} // namespace

TFilmDescription DescriptionOf(const TCatalogue& catalogue, const TFilmRecord& film) {
    TFilmDescription description;
    // The limit is the table's capacity, not the used count, so a row past the counter is still
    // read here.
    if (film.DescriptionRow == 0 || film.DescriptionRow > MaxDescriptionRows)
        return description;
    description.Row = film.DescriptionRow;
    const TDescriptionRow& row = catalogue.DescriptionRowEntry(film.DescriptionRow);
    for (const std::uint16_t line : row.Lines) {
        // A row holding 4, 9, 0, 7 yields only 4 and 9.
        if (line == 0)
            break;
        description.Lines.push_back(line);
    }
    return description;
}

TReferences ReferencedEntries(const TCatalogue& catalogue) {
    TReferences refs;
    // One extra element lets a row number serve directly as the index.
    refs.Rows.assign(std::size_t(UsedDescriptionRows(catalogue)) + 1, false);
    refs.Lines.assign(std::size_t(UsedDescriptionLines(catalogue)) + 1, false);
    for (int n = 1; n <= UsedFilms(catalogue); ++n) {
        const TFilmDescription description = DescriptionOf(catalogue, catalogue.Films[n]);
        // Drops rows at or past the counter, which DescriptionOf lets through.
        if (description.Row == 0 || description.Row >= refs.Rows.size())
            continue;
        if (!refs.Rows[description.Row]) {
            refs.Rows[description.Row] = true;
            ++refs.RowCount;
        }
        for (const std::uint16_t line : description.Lines) {
            // The flag makes a line shared by several films or rows count once; a line past the
            // used ones is skipped without ending the row.
            if (line < refs.Lines.size() && !refs.Lines[line]) {
                refs.Lines[line] = true;
                ++refs.LineCount;
            }
        }
    }
    return refs;
}

int UsedFilms(const TCatalogue& catalogue) {
    return Used(catalogue.NextFilm, MaxFilms);
}

int UsedDescriptionRows(const TCatalogue& catalogue) {
    return Used(catalogue.NextDescriptionRow, MaxDescriptionRows);
}

int UsedDescriptionLines(const TCatalogue& catalogue) {
    return Used(catalogue.NextDescriptionLine, MaxDescriptionLines);
}
