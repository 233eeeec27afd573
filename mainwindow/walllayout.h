// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/graphics/rect.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The poster wall's arithmetic: cell size, wall width, scroll range and where
// each poster goes. Plain values in, plain values out, so that the drawing, the
// picking, the tests and the benchmarks share one set of rules.

// The width of the wall picture, `Image1`.
inline constexpr int WallImageWidth = 8000;

// A wall cell: column and row, both counted from 0.
struct TWallCell {
    int Column = 0;
    int Row = 0;
};

struct TWallLayout {
    uint16_t Rows = 0;
    uint16_t CellHeight = 0;
    uint16_t CellWidth = 0;
    int32_t WallWidth = 0; // the scroll bar's Max
    int32_t MaxScroll = 0; // negative when the wall is narrower than the panel
    int32_t PageSize = 0;  // the scroll bar's PageSize
    int Columns = 0;       // whole columns that fit on the wall picture
};

// The value held to the 32-bit range: the wall's widths and offsets saturate
// instead of wrapping.
int32_t ClampToInt32(int64_t value);

// Panel height div rows. A row count of 0 gives 0 (a layout without cells), and
// the height is held to 0 .. 65535 before it is divided.
uint16_t CellHeightFor(int panelHeight, uint16_t rows);

// Round(cellHeight x 0.75) with a half going to the even neighbour: 166 gives
// 124, 162 gives 122.
uint16_t CellWidthFor(uint16_t cellHeight);

// (nextFilm div rows + 1) x cellWidth: room for films 1 .. nextFilm - 1 and at
// most one empty column more. Rows 0 gives 0; a width beyond 32 bits is held at
// the largest 32-bit value.
int32_t WallWidthFor(uint16_t nextFilm, uint16_t rows, uint16_t cellWidth);

// wallWidth - panelWidth, held to the 32-bit range.
int32_t MaxScrollFor(int32_t wallWidth, int panelWidth);

// Round(panelWidth / wallWidth x wallWidth) in double precision, which comes
// to the panel width. A wall of width 0 gives the panel width unchanged.
int32_t PageSizeFor(int panelWidth, int32_t wallWidth);

// imageWidth div cellWidth; 0 when the cell has no width or the image none.
int ColumnCountFor(int imageWidth, uint16_t cellWidth);

// Where the poster of cell (column, row) goes: a black margin of 4 pixels on
// the left and at the top of the cell, none on the right or at the bottom. For
// cells of 4 pixels or less the rectangle is empty or inverted: nothing to draw.
TRect PosterRect(int column, int row, uint16_t cellWidth, uint16_t cellHeight);

// The cell of film slot k (from 1): down the first column, then down the next.
// No cell for slot 0 or for a wall without rows.
std::optional<TWallCell> SlotCell(uint16_t slot, uint16_t rows);

// The whole layout of one drawing. With rows 0, or a panel lower than the row
// count, the cells have no size and Columns is 0: such a layout draws no poster,
// and its wall has width 0 (MaxScroll = -panelWidth, PageSize = panelWidth).
TWallLayout ComputeWallLayout(uint16_t rows, int panelWidth, int panelHeight, uint16_t nextFilm,
                              int imageWidth = WallImageWidth);

// One poster of a drawing: the film slot, its poster rectangle and its file.
struct TWallPoster {
    uint16_t Slot = 0;
    TRect Cell;
    QString Path;
};

// The film's poster name for a slot, 1 .. lastSlot.
using TPosterNameOf = std::function<QByteArrayView(uint16_t slot)>;

// The walk of the slots of one drawing, in drawing order: slot 1 in cell (0, 0),
// down each whole column of the layout, then the next column. The walk ends
// after lastSlot or at the first slot whose poster name is empty. A name that
// names no file (PosterPath, in the catalogue folder) leaves its cell out but
// uses up its slot, as a missing file does when it is drawn.
std::vector<TWallPoster> WallPosters(const TWallLayout& layout, uint16_t lastSlot,
                                     const TPosterNameOf& posterName,
                                     const QString& folder = QString());
