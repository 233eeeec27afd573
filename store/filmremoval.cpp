// SPDX-License-Identifier: GPL-3.0-or-later
#include "filmremoval.h"

#include "store/descriptionrefs.h"
#include "store/tables.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace {

// Whether a film other than `film` names row `row`.
bool RowNamedByAnother(unsigned row, unsigned film) {
    // Film slots count from 1, so index 0 of Films is passed over. Film `film` is left out because
    // it is the one about to go.
    for (int n = 1; n <= UsedFilms(); ++n) {
        if (unsigned(n) != film && DescriptionOf(Films[n]).Row == row)
            return true;
    }
    return false;
}

// The lines of row `row` that no other used row lists, in increasing order.
std::vector<std::uint16_t> LinesOnlyIn(unsigned row, const std::vector<std::uint16_t>& lines) {
    // Indexed by line number, hence one element more than there are used lines; index 0 stays
    // unused.
    std::vector<bool> elsewhere(std::size_t(UsedDescriptionLines()) + 1, false);
    for (int r = 1; r <= UsedDescriptionRows(); ++r) {
        if (unsigned(r) == row)
            continue;
        for (const std::uint16_t line : DescriptionRows[r].Lines) {
            if (line == 0)
                break;
            // A number past the used lines would index outside the vector, so it is passed over
            // here and again when `own` is gathered.
            if (line < elsewhere.size())
                elsewhere[line] = true;
        }
    }
    std::vector<std::uint16_t> own;
    for (const std::uint16_t line : lines) {
        if (line < elsewhere.size() && !elsewhere[line])
            own.push_back(line);
    }
    // RemoveLines walks the list with one index and needs it increasing without repeats. With 5, 5
    // the second 5 would never match a later line, and every removal after it would be missed.
    std::sort(own.begin(), own.end());
    own.erase(std::unique(own.begin(), own.end()), own.end());
    return own;
}

void RemoveFilmSlot(unsigned n) {
    const int used = UsedFilms();
    // Slots n + 1 .. used move to n .. used - 1. Copying forwards is right for this overlap, since
    // the target starts before the source; for the last film the range is empty.
    std::copy(Films + n + 1, Films + used + 1, Films + n);
    for (int k = int(n); k < used; ++k)
        Films[k].Number = k;
    Films[used] = TFilmRecord{};
    NextFilm = std::uint16_t(used);
}

void RemoveRow(unsigned row) {
    const int used = UsedDescriptionRows();
    std::copy(DescriptionRows + row + 1, DescriptionRows + used + 1, DescriptionRows + row);
    DescriptionRows[used] = TDescriptionRow{};
    NextDescriptionRow = std::uint16_t(used);
    // Of 6 used rows with row 3 removed, a film naming 5 now names 4, one naming 2 keeps it, and a
    // number above 6 is left alone.
    for (int n = 1; n <= UsedFilms(); ++n) {
        std::uint16_t& named = Films[n].DescriptionRow;
        if (named > row && named <= used)
            --named;
    }
}

// Removes the lines (increasing, all used) and gives every row's numbers the
// lines' new places.
void RemoveLines(const std::vector<std::uint16_t>& gone) {
    const int used = UsedDescriptionLines();
    std::vector<std::uint16_t> place(std::size_t(used) + 1, 0);
    int kept = 0;
    for (int line = 1, g = 0; line <= used; ++line) {
        if (g < int(gone.size()) && gone[std::size_t(g)] == line) {
            ++g;
            continue;
        }
        place[std::size_t(line)] = std::uint16_t(++kept);
        DescriptionLines[kept] = DescriptionLines[line];
    }
    std::fill(DescriptionLines + kept + 1, DescriptionLines + used + 1, TDescriptionLine{});
    NextDescriptionLine = std::uint16_t(kept + 1);
    for (int r = 1; r <= UsedDescriptionRows(); ++r) {
        for (std::uint16_t& line : DescriptionRows[r].Lines) {
            if (line == 0)
                break;
            if (line <= used)
                line = place[line];
        }
    }
}

} // namespace

bool DeleteFilm(unsigned n) {
    if (n < 1 || n > unsigned(UsedFilms()))
        return false;
    // The row and its own lines are worked out before anything moves, as their numbers hold only
    // for the tables as they stand now.
    const TFilmDescription description = DescriptionOf(Films[n]);
    const bool ownRow = description.Row != 0 &&
                        description.Row <= unsigned(UsedDescriptionRows()) &&
                        !RowNamedByAnother(description.Row, n);
    const std::vector<std::uint16_t> ownLines =
        ownRow ? LinesOnlyIn(description.Row, description.Lines) : std::vector<std::uint16_t>{};
    RemoveFilmSlot(n);
    // The row goes before its lines: RemoveLines gives a removed line place 0, which would cut
    // short the list of a row still naming it.
    if (ownRow)
        RemoveRow(description.Row);
    if (!ownLines.empty())
        RemoveLines(ownLines);
    return true;
}

bool DeleteFilms(std::vector<unsigned> numbers) {
    // Deleting film 5 moves only the films above it, so film 3 is still number 3 when its turn
    // comes. The sort also puts equal numbers side by side for the duplicate test.
    std::sort(numbers.begin(), numbers.end(), std::greater<>());
    if (std::adjacent_find(numbers.begin(), numbers.end()) != numbers.end())
        return false;
    for (const unsigned n : numbers) {
        if (n < 1 || n > unsigned(UsedFilms()))
            return false;
    }
    for (const unsigned n : numbers)
        DeleteFilm(n);
    return true;
}
