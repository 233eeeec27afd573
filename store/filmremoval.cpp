// SPDX-License-Identifier: GPL-3.0-or-later
#include "filmremoval.h"

#include "store/catalogue.h"
#include "store/descriptionrefs.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace {

// Whether a film other than `film` names row `row`.
bool RowNamedByAnother(const TCatalogue& catalogue, unsigned row, unsigned film) {
    // Films count from 1. The film being deleted is left out, because its own reference to the row
    // must not keep the row alive.
    for (int n = 1; n <= UsedFilms(catalogue); ++n) {
        if (unsigned(n) != film && DescriptionOf(catalogue, catalogue.Films[n]).Row == row)
            return true;
    }
    return false;
}

// The lines of row `row` that no other used row lists, in increasing order.
std::vector<std::uint16_t> LinesOnlyIn(const TCatalogue& catalogue, unsigned row,
                                       const std::vector<std::uint16_t>& lines) {
    // The extra element lets a line number serve directly as the index; index 0 stands for no
    // line.
    std::vector<bool> elsewhere(std::size_t(UsedDescriptionLines(catalogue)) + 1, false);
    for (int r = 1; r <= UsedDescriptionRows(catalogue); ++r) {
        if (unsigned(r) == row)
            continue;
        for (const std::uint16_t line : catalogue.DescriptionRows[r].Lines) {
            // A 0 ends a row's list, so whatever follows it does not count as listed.
            if (line == 0)
                break;
            if (line < elsewhere.size())
                elsewhere[line] = true;
        }
    }
    std::vector<std::uint16_t> own;
    for (const std::uint16_t line : lines) {
        // Numbers beyond the used lines are dropped, since RemoveLines accepts used lines only.
        if (line < elsewhere.size() && !elsewhere[line])
            own.push_back(line);
    }
    std::sort(own.begin(), own.end());
    own.erase(std::unique(own.begin(), own.end()), own.end());
    return own;
}

void RemoveFilmSlot(TCatalogue& catalogue, unsigned n) {
    const int used = UsedFilms(catalogue);
    // The ranges overlap, which std::copy allows because the target starts before the source.
    // Deleting film 2 of 5 moves 3..5 to 2..4, clears slot 5 and sets NextFilm to 5.
    std::copy(catalogue.Films + n + 1, catalogue.Films + used + 1, catalogue.Films + n);
    for (int k = int(n); k < used; ++k)
        catalogue.Films[k].Number = k;
    catalogue.Films[used] = TFilmRecord{};
    catalogue.NextFilm = std::uint16_t(used);
}

// Expects that no remaining film names the row: such a film would end up naming the row that moves
// into its place.
void RemoveRow(TCatalogue& catalogue, unsigned row) {
    const int used = UsedDescriptionRows(catalogue);
    std::copy(catalogue.DescriptionRows + row + 1, catalogue.DescriptionRows + used + 1,
              catalogue.DescriptionRows + row);
    catalogue.DescriptionRows[used] = TDescriptionRow{};
    catalogue.NextDescriptionRow = std::uint16_t(used);
    for (int n = 1; n <= UsedFilms(catalogue); ++n) {
        // With row 3 of 5 removed, a film naming row 5 now names 4. A number above the old used
        // count names no row and keeps its value.
        std::uint16_t& named = catalogue.Films[n].DescriptionRow;
        if (named > row && named <= used)
            --named;
    }
}

// Removes the lines (increasing, all used) and gives every row's numbers the
// lines' new places.
void RemoveLines(TCatalogue& catalogue, const std::vector<std::uint16_t>& gone) {
    const int used = UsedDescriptionLines(catalogue);
    std::vector<std::uint16_t> place(std::size_t(used) + 1, 0);
    int kept = 0;
    for (int line = 1, g = 0; line <= used; ++line) {
        if (g < int(gone.size()) && gone[std::size_t(g)] == line) {
            ++g;
            continue;
        }
        place[std::size_t(line)] = std::uint16_t(++kept);
        // kept never exceeds line, so the move downwards overwrites no line still to be read.
        catalogue.DescriptionLines[kept] = catalogue.DescriptionLines[line];
    }
    std::fill(catalogue.DescriptionLines + kept + 1, catalogue.DescriptionLines + used + 1,
              TDescriptionLine{});
    catalogue.NextDescriptionLine = std::uint16_t(kept + 1);
    for (int r = 1; r <= UsedDescriptionRows(catalogue); ++r) {
        for (std::uint16_t& line : catalogue.DescriptionRows[r].Lines) {
            if (line == 0)
                break;
            // The test also keeps the index inside place, which ends at the old used count.
            if (line <= used)
                line = place[line];
        }
    }
}

} // namespace

bool DeleteFilm(TCatalogue& catalogue, unsigned n) {
    if (n < 1 || n > unsigned(UsedFilms(catalogue)))
        return false;
    // Row and lines are gathered before anything moves, because each removal below renumbers what
    // the tables hold.
    const TFilmDescription description = DescriptionOf(catalogue, catalogue.Films[n]);
    const bool ownRow = description.Row != 0 &&
                        description.Row <= unsigned(UsedDescriptionRows(catalogue)) &&
                        !RowNamedByAnother(catalogue, description.Row, n);
    const std::vector<std::uint16_t> ownLines =
        ownRow ? LinesOnlyIn(catalogue, description.Row, description.Lines)
               : std::vector<std::uint16_t>{};
    RemoveFilmSlot(catalogue, n);
    // The row goes before its lines, so that RemoveLines meets no row that still lists a removed
    // line; such a number would turn into 0 and cut the row short.
    if (ownRow)
        RemoveRow(catalogue, description.Row);
    if (!ownLines.empty())
        RemoveLines(catalogue, ownLines);
    return true;
}

bool DeleteFilms(TCatalogue& catalogue, std::vector<unsigned> numbers) {
    // Highest first: for {2, 5}, deleting 5 leaves film 2 in its slot, whereas deleting 2 first
    // would make 5 name the former film 6.
    std::sort(numbers.begin(), numbers.end(), std::greater<>());
    if (std::adjacent_find(numbers.begin(), numbers.end()) != numbers.end())
        return false;
    // All numbers are tested before the first deletion, so a bad one leaves the tables as they
    // were. An empty list passes and returns true.
    for (const unsigned n : numbers) {
        if (n < 1 || n > unsigned(UsedFilms(catalogue)))
            return false;
    }
    for (const unsigned n : numbers)
        DeleteFilm(catalogue, n);
    return true;
}
