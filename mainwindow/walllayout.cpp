// SPDX-License-Identifier: GPL-3.0-or-later
#include "walllayout.h"

#include "store/poster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Nearest integer, a half going to the even neighbour, whatever rounding mode
// the floating-point unit happens to be in.
int64_t Round(double value) {
    // Rounding down keeps the fraction from 0 to below 1 for negative values too: -2.5 gives -3
    // and 0.5, and the odd -3 steps up to -2.
    const double lower = std::floor(value);
    const double fraction = value - lower;
    int64_t result = static_cast<int64_t>(lower);
    if (fraction > 0.5 || (fraction == 0.5 && (result % 2 != 0)))
        ++result;
    return result;
}

} // namespace

int32_t ClampToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

uint16_t CellHeightFor(int panelHeight, uint16_t rows) {
    if (rows == 0)
        return 0;
    // The upper bound lets the quotient fit 16 bits even with one row. The remainder stays unused:
    // 1000 pixels in 6 rows give cells of 166 and leave 4.
    const int height = std::clamp(panelHeight, 0, int{std::numeric_limits<uint16_t>::max()});
    return static_cast<uint16_t>(height / rows);
}

uint16_t CellWidthFor(uint16_t cellHeight) {
    // Single precision as drawn: the product of a 16-bit value and 0.75 is exact.
    const float width = static_cast<float>(cellHeight) * 0.75f;
    return static_cast<uint16_t>(Round(width));
}

int32_t WallWidthFor(uint16_t nextFilm, uint16_t rows, uint16_t cellWidth) {
    if (rows == 0)
        return 0;
    // With 4 rows, nextFilm 19 gives 5 columns, as its 18 films need; nextFilm 20 already gives 6,
    // though 19 films still fit in 5.
    const int64_t columns = int64_t{nextFilm} / rows + 1;
    return ClampToInt32(columns * cellWidth);
}

int32_t MaxScrollFor(int32_t wallWidth, int panelWidth) {
    // Widened first, since the difference of two 32-bit values may not fit in 32 bits.
    return ClampToInt32(int64_t{wallWidth} - panelWidth);
}

int32_t PageSizeFor(int panelWidth, int32_t wallWidth) {
    // Dividing by 0 would yield an infinity or a NaN, which Round cannot convert to an integer.
    if (wallWidth == 0)
        return panelWidth;
    const double page = static_cast<double>(panelWidth) / wallWidth * wallWidth;
    return ClampToInt32(Round(page));
}

int ColumnCountFor(int imageWidth, uint16_t cellWidth) {
    if (cellWidth == 0 || imageWidth <= 0)
        return 0;
    // A column that fits only in part is dropped: 8000 / 124 gives 64, covering 7936 pixels.
    return imageWidth / cellWidth;
}

TRect PosterRect(int column, int row, uint16_t cellWidth, uint16_t cellHeight) {
    return TRect{column * cellWidth + 4, row * cellHeight + 4, (column + 1) * cellWidth,
                 (row + 1) * cellHeight};
}

std::optional<TWallCell> SlotCell(uint16_t slot, uint16_t rows) {
    if (slot == 0 || rows == 0)
        return std::nullopt;
    // Slots count from 1 and cells from 0: with 4 rows, slot 4 is column 0, row 3, and slot 5 is
    // column 1, row 0.
    return TWallCell{(slot - 1) / rows, (slot - 1) % rows};
}

TWallLayout ComputeWallLayout(uint16_t rows, int panelWidth, int panelHeight, uint16_t nextFilm,
                              int imageWidth) {
    // The order matters: each step reads fields set before it, from cell height to cell width to
    // wall width, and then the scroll values.
    TWallLayout layout;
    layout.Rows = rows;
    layout.CellHeight = CellHeightFor(panelHeight, rows);
    layout.CellWidth = CellWidthFor(layout.CellHeight);
    layout.WallWidth = WallWidthFor(nextFilm, rows, layout.CellWidth);
    layout.MaxScroll = MaxScrollFor(layout.WallWidth, panelWidth);
    layout.PageSize = PageSizeFor(panelWidth, layout.WallWidth);
    layout.Columns = ColumnCountFor(imageWidth, layout.CellWidth);
    return layout;
}

std::vector<TWallPoster> WallPosters(const TWallLayout& layout, uint16_t lastSlot,
                                     const TPosterNameOf& posterName, const QString& folder) {
    std::vector<TWallPoster> posters;
    const int cells = layout.Columns * int{layout.Rows};
    // An int counter, because a 16-bit one would wrap to 0 after slot 65535 and the loop might
    // never end.
    for (int k = 1; k <= std::min(cells, int{lastSlot}); ++k) {
        const auto slot = static_cast<uint16_t>(k);
        const QByteArrayView name = posterName(slot);
        if (name.isEmpty())
            break;
        if (std::optional<QString> path = PosterPath(name, folder)) {
            const TWallCell cell = *SlotCell(slot, layout.Rows);
            posters.push_back(
                {slot, PosterRect(cell.Column, cell.Row, layout.CellWidth, layout.CellHeight),
                 std::move(*path)});
        }
    }
    return posters;
}
