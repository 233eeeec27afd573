// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/form1.h"

#include "mainwindow/posterdecoding.h"
#include "mainwindow/shownwall.h"
#include "mainwindow/walllayout.h"
#include "store/catalogue.h"
#include "toolkit/controls/panel.h"
#include "toolkit/controls/scrollbar.h"
#include "toolkit/graphics/bitmap.h"
#include "toolkit/graphics/canvas.h"
#include "toolkit/graphics/color.h"

#include <optional>
#include <vector>

namespace {
// Every cell shows this much of its poster, scaled to the cell.
constexpr int kWorkWidth = 180;
constexpr int kWorkHeight = 240;
} // namespace

void TForm1::DrawPosterWall(uint16_t rows) {
    // A resize after a start-up that never drew the wall has no row count.
    if (rows == 0)
        return;
    WallRows = rows;
    // This drawing serves a refilled list that waits for one.
    FilterRefillPending = false;
    TBitmap work(kWorkWidth, kWorkHeight);
    const TWallLayout layout = WallLayoutFor(rows);
    const std::vector<TWallPoster> posters = WallPostersFor(layout);
    DrawnPosters = posters;
    std::vector<TPosterJob> jobs;
    jobs.reserve(posters.size());
    for (const TWallPoster& poster : posters)
        jobs.push_back({poster.Path, poster.Cell.Width(), poster.Cell.Height()});
    // The posters are decoded ahead on a pool, which starts on them while this
    // thread paints the background, and are composed here in slot order through
    // the one work bitmap that carries over from poster to poster. A poster
    // that covers the whole work bitmap replaces it outright and comes already
    // stretched to its cell; a smaller one is drawn over what the previous
    // poster left and stretched here. The work bitmap is filled only when such
    // a smaller poster comes: until then the covering poster that it would
    // hold is kept as it came.
    TCanvas& wall = Image1->Canvas();
    const auto background = [&] {
        wall.Brush.Color = clBlack;
        wall.Pen.Color = clGreen;
        wall.Rectangle(wall.ClipRect());
        CellHeight = layout.CellHeight;
        CellWidth = layout.CellWidth;
        MaxScroll = layout.MaxScroll;
        ScrollBar1->SetMax(layout.WallWidth);
        ScrollBar1->SetPageSize(layout.PageSize);
        PlaceWallFocusFrame();
    };
    std::optional<TDecodedPoster> covering;
    const auto compose = [&](std::size_t i, TDecodedPoster& poster) {
        if (poster.Missing)
            return;
        const TRect& cell = posters[i].Cell;
        if (!poster.Cell.isNull()) {
            wall.Draw(cell.Left, cell.Top, poster.Cell);
            poster.Cell = QImage();
            covering = std::move(poster);
            return;
        }
        // Without a part or its file when the next poster covers the work bitmap.
        if (covering) {
            const QImage part = PartOf(*covering, kWorkWidth, kWorkHeight);
            if (!part.isNull())
                work.Image() = part;
            covering.reset();
        }
        work.Canvas().Draw(0, 0, poster.Part);
        wall.StretchDraw(cell, work);
    };
    DecodePostersInOrder(jobs, kWorkWidth, kWorkHeight, background, compose, PosterDecoding);
}

TWallLayout TForm1::WallLayoutFor(uint16_t rows) const {
    if (WallFiltered)
        return ShownWallLayout(rows, Panel7->width(), Panel7->height(), ShownFilms.size(),
                               Image1->width());
    return ComputeWallLayout(rows, Panel7->width(), Panel7->height(), Catalogue.NextFilm,
                             Image1->width());
}

std::vector<TWallPoster> TForm1::WallPostersFor(const TWallLayout& layout) const {
    const auto posterName = [this](uint16_t slot) {
        return TextOf(Catalogue.Films[slot].PosterName);
    };
    if (WallFiltered)
        return ShownWallPosters(layout, ShownFilms, posterName, CatalogueFolder);
    return WallPosters(layout, MaxFilms, posterName, CatalogueFolder);
}

void TForm1::SpeedButton2Click(QObject*) {
    DrawPosterWall(4);
}
void TForm1::SpeedButton3Click(QObject*) {
    DrawPosterWall(5);
}
void TForm1::SpeedButton5Click(QObject*) {
    DrawPosterWall(7);
}
void TForm1::SpeedButton8Click(QObject*) {
    DrawPosterWall(10);
}
