// SPDX-License-Identifier: GPL-3.0-or-later
#include "shownwall.h"

#include "store/poster.h"

#include <algorithm>

// Lays a filtered list of films out on the wall: the film at index i stands at place i + 1, which
// goes into the whole wall's arithmetic as if it were a slot number. Posters are placed by a
// layout computed beforehand for the same list, and the last two functions turn a place into a
// film number and back, using the same order.
TWallLayout ShownWallLayout(uint16_t rows, int panelWidth, int panelHeight, std::size_t shown,
                            int imageWidth) {
    // A filter shows at most the catalogue's films, whose count fits.
    const auto nextFilm = static_cast<uint16_t>(std::min<std::size_t>(shown, 65534) + 1);
    return ComputeWallLayout(rows, panelWidth, panelHeight, nextFilm, imageWidth);
}

std::vector<TWallPoster> ShownWallPosters(const TWallLayout& layout,
                                          std::span<const uint16_t> shown,
                                          const TPosterNameOf& posterName, const QString& folder) {
    std::vector<TWallPoster> posters;
    const std::size_t cells = std::size_t(layout.Columns) * layout.Rows;
    for (std::size_t i = 0; i < std::min(cells, shown.size()); ++i) {
        const QByteArrayView name = posterName(shown[i]);
        if (name.isEmpty())
            continue;
        if (std::optional<QString> path = PosterPath(name, folder)) {
            // The dereference holds: the slot is at least 1, and a layout without rows has no
            // cells to loop over. With 4 rows, i = 5 is slot 6, in column 1, row 1.
            const TWallCell cell = *SlotCell(static_cast<uint16_t>(i + 1), layout.Rows);
            posters.push_back(
                {shown[i], PosterRect(cell.Column, cell.Row, layout.CellWidth, layout.CellHeight),
                 std::move(*path)});
        }
    }
    return posters;
}

std::optional<uint16_t> ShownFilmAt(std::span<const uint16_t> shown, uint16_t place) {
    if (place == 0 || place > shown.size())
        return std::nullopt;
    return shown[place - 1];
}

std::optional<uint16_t> PlaceOfShownFilm(std::span<const uint16_t> shown, uint16_t film) {
    const auto at = std::find(shown.begin(), shown.end(), film);
    if (at == shown.end())
        return std::nullopt;
    return static_cast<uint16_t>(at - shown.begin() + 1);
}
