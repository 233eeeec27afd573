// SPDX-License-Identifier: GPL-3.0-or-later
#include "formtestsupport.h"

#include "mainwindow/posterdecoding.h"
#include "mainwindow/walllayout.h"
#include "tests/toolkit/graphics/graphics_fixtures.h"
#include "tests/toolkit/graphics/handmadejpeg.h"
#include "toolkit/graphics/bitmap.h"
#include "toolkit/graphics/canvas.h"
#include "toolkit/graphics/jpegimage.h"

#include "store/tables.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/panel.h"
#include "toolkit/controls/scrollbar.h"
#include "toolkit/core/exception.h"

#include <QFile>

namespace {

using PosterWall = FormTest;

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kGreen = 0xFF008000;

QRgb Colour(int k) {
    return qRgb((k * 53) % 200 + 40, (k * 97) % 200 + 40, (k * 31) % 200 + 40);
}

// The middle of the poster of cell (c, r) in 5 rows on the design panel (125 x 167 cells).
QRgb CellMiddle(const TForm1& form, int c, int r) {
    return PixelAt(form.Image1, c * 125 + 64, r * 167 + 85);
}

TEST_F(PosterWall, PostersGoDownEachColumnInSlotOrder) {
    for (int k = 1; k <= 10; ++k) {
        PutFilm(k, {.Title = QString("Фильм %1").arg(k), .Poster = QString("p%1").arg(k)});
        WritePoster(QString("p%1").arg(k), 180, 250, Colour(k));
    }
    const auto form = OpenForm();
    EXPECT_TRUE(Boxes.isEmpty());
    for (int k = 1; k <= 10; ++k)
        EXPECT_TRUE(NearColour(CellMiddle(*form, (k - 1) / 5, (k - 1) % 5), Colour(k))) << k;
    // The margins left of and above a poster are black; the picture's edge is green.
    EXPECT_EQ(PixelAt(form->Image1, 125 + 2, 167 + 50), kBlack);
    EXPECT_EQ(PixelAt(form->Image1, 125 + 50, 167 + 2), kBlack);
    EXPECT_EQ(PixelAt(form->Image1, 0, 0), kGreen);
    EXPECT_EQ(PixelAt(form->Image1, 7999, 1023), kGreen);
    EXPECT_EQ(PixelAt(form->Image1, 7998, 1022), kBlack);
    // A third column would start at 250: nothing there.
    EXPECT_EQ(CellMiddle(*form, 2, 0), kBlack);
    // The range is the wall's width, the page the panel's.
    EXPECT_EQ(form->ScrollBar1->Max(), (11 / 5 + 1) * 125);
    EXPECT_EQ(form->ScrollBar1->PageSize(), 850);
    EXPECT_EQ(form->MaxScroll, 375 - 850);
}

TEST_F(PosterWall, FirstFilmWithoutPosterNameEndsThePosters) {
    for (int k = 1; k <= 10; ++k) {
        PutFilm(k, {.Title = "Фильм", .Poster = k == 3 ? "" : QString("p%1").arg(k)});
        WritePoster(QString("p%1").arg(k), 180, 250, Colour(k));
    }
    const auto form = OpenForm();
    EXPECT_TRUE(NearColour(CellMiddle(*form, 0, 1), Colour(2)));
    for (int k = 3; k <= 10; ++k)
        EXPECT_EQ(CellMiddle(*form, (k - 1) / 5, (k - 1) % 5), kBlack) << k;
}

TEST_F(PosterWall, MissingFileLeavesItsCellBlackAndUsesItsSlot) {
    for (int k = 1; k <= 3; ++k) {
        PutFilm(k, {.Title = "Фильм", .Poster = QString("p%1").arg(k)});
        if (k != 2)
            WritePoster(QString("p%1").arg(k), 180, 250, Colour(k));
    }
    const auto form = OpenForm();
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_EQ(CellMiddle(*form, 0, 1), kBlack);
    EXPECT_TRUE(NearColour(CellMiddle(*form, 0, 2), Colour(3)));
}

TEST_F(PosterWall, SmallPosterShowsThePreviousPostersRestOrWhite) {
    PutFilm(1, {.Title = "Фильм", .Poster = "small"});
    PutFilm(2, {.Title = "Фильм", .Poster = "big"});
    PutFilm(3, {.Title = "Фильм", .Poster = "small"});
    WritePoster("small", 100, 100, qRgb(0, 0, 255));
    WritePoster("big", 180, 240, qRgb(255, 0, 0));
    const auto form = OpenForm();
    // Cell 1: blue top-left, the fresh work bitmap's white elsewhere.
    EXPECT_TRUE(NearColour(PixelAt(form->Image1, 4 + 10, 4 + 10), qRgb(0, 0, 255)));
    EXPECT_EQ(PixelAt(form->Image1, 124, 166), 0xFFFFFFFF);
    // Cell 3: blue top-left, film 2's red in the rest.
    EXPECT_TRUE(NearColour(PixelAt(form->Image1, 4 + 10, 2 * 167 + 4 + 10), qRgb(0, 0, 255)));
    EXPECT_TRUE(NearColour(PixelAt(form->Image1, 124, 2 * 167 + 166), qRgb(255, 0, 0)));
}

TEST_F(PosterWall, OnlyTheTopLeft180x240OfAPosterIsShown) {
    PutFilm(1, {.Title = "Фильм", .Poster = "large"});
    // Top-left quarter green, the rest red: the cell shows green alone.
    {
        QImage image(360, 480, QImage::Format_RGB32);
        image.fill(qRgb(255, 0, 0));
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 180; ++x)
                image.setPixel(x, y, qRgb(0, 200, 0));
        WritePosterImage("large", image);
    }
    const auto form = OpenForm();
    EXPECT_TRUE(NearColour(PixelAt(form->Image1, 6, 6), qRgb(0, 200, 0)));
    EXPECT_TRUE(NearColour(PixelAt(form->Image1, 122, 164), qRgb(0, 200, 0)));
}

TEST_F(PosterWall, UndecodablePosterStopsTheDrawingAndIsShown) {
    for (int k = 1; k <= 3; ++k) {
        PutFilm(k, {.Title = "Фильм", .Poster = QString("p%1").arg(k)});
        WritePoster(QString("p%1").arg(k), 180, 250, Colour(k));
    }
    Folder.WriteFile("base/posters/p2.jpg", "BM this is a bitmap, not a JPEG");
    const auto form = OpenForm();
    ASSERT_FALSE(Boxes.isEmpty());
    EXPECT_EQ(Boxes.first(), "JPEG error #53.");
    EXPECT_TRUE(NearColour(CellMiddle(*form, 0, 0), Colour(1)));
    EXPECT_EQ(CellMiddle(*form, 0, 2), kBlack);
    // The wall's state is set all the same, so the window goes on working.
    EXPECT_EQ(form->WallRows, 5);
    EXPECT_EQ(form->CellWidth, 125);
}

TEST_F(PosterWall, PosterNamesThatLeaveThePosterFolderNameNoFile) {
    Folder.MakeFolder("base/posters/sub");
    Folder.WriteFile("base/secret.jpg", "not to be read");
    WritePoster("ok", 180, 250, Colour(3));
    PutFilm(1, {.Title = "Фильм", .Poster = "../secret"});
    PutFilm(2, {.Title = "Фильм", .Poster = ".."});
    PutFilm(3, {.Title = "Фильм", .Poster = "ok"});
    const auto form = OpenForm();
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_EQ(CellMiddle(*form, 0, 0), kBlack);
    EXPECT_EQ(CellMiddle(*form, 0, 1), kBlack);
    EXPECT_TRUE(NearColour(CellMiddle(*form, 0, 2), Colour(3)));
}

// Every kind of poster the wall meets, in an order where the work bitmap's
// carry-over shows: small ones after runs of large ones, missing files, names
// that name no file, progressive and grayscale files.
QByteArray MixedPoster(int k) {
    switch (k % 7) {
    case 1:
        return MakeJpeg({.Width = 180 + k, .Height = 250, .Progressive = true});
    case 2:
        return MakeJpeg({.Width = 60 + k, .Height = 90, .Grayscale = true});
    case 3:
        return MakeJpeg({.Width = 400, .Height = 300});
    case 4:
        return MakeJpeg({.Width = 200, .Height = 260});
    case 5:
        return MakeJpeg({.Width = 180, .Height = 240 + k % 5});
    default:
        return MakeJpeg({.Width = 100 + 10 * (k % 9), .Height = 200 + k % 5});
    }
}

// The drawing's error message, or an empty text.
QString DrawnWithPool(TForm1& form, uint16_t rows, bool pool) {
    form.PosterDecoding.Pool = pool;
    QString message;
    try {
        form.DrawPosterWall(rows);
    } catch (const Exception& error) {
        message = error.Message();
    }
    form.PosterDecoding.Pool = true;
    return message;
}

// The pool and the one-by-one drawing give the same wall, pixel for pixel, in
// every row count, and stop at the same file with the same message; also when
// held-up workers leave the calling thread to decode posters a second time.
TEST_F(PosterWall, PoolDrawsExactlyWhatTheOneByOneDrawingDraws) {
    for (int k = 1; k <= 60; ++k) {
        const QString name = QString("m%1").arg(k);
        if (k % 7 != 0)
            Folder.WriteFile("base/posters/" + name + ".jpg", MixedPoster(k));
        PutFilm(uint16_t(k), {.Title = "Фильм", .Poster = k % 11 == 5 ? "../m1" : name});
    }
    const auto form = OpenForm();
    // No fault, then a file cut within its header, then one whose header
    // declares far more picture than its bytes hold.
    for (const int broken : {0, 1, 2}) {
        if (broken == 1)
            Folder.WriteFile("base/posters/m50.jpg", QByteArray("\xFF\xD8\xFF\xC0 cut"));
        if (broken == 2)
            Folder.WriteFile("base/posters/m40.jpg",
                             CutOffAfterHeader(MakeJpeg({.Progressive = true}), 9400, 9000));
        for (const bool heldUp : {false, true}) {
            form->PosterDecoding.Timings = {
                .StallTimeout = std::chrono::microseconds(heldUp ? 0 : 1000),
                .WorkerDelay = std::chrono::microseconds(heldUp ? 20000 : 0)};
            for (const uint16_t rows : {4, 5, 7, 10}) {
                const QString pooledMessage = DrawnWithPool(*form, rows, true);
                const QImage pooled = form->Image1->Picture()->Image().copy();
                EXPECT_EQ(DrawnWithPool(*form, rows, false), pooledMessage) << rows;
                EXPECT_TRUE(form->Image1->Picture()->Image() == pooled) << rows;
                EXPECT_EQ(pooledMessage.isEmpty(), broken == 0) << rows;
            }
        }
        form->PosterDecoding.Timings = TBatchTimings{};
    }
}

// The wall as the plain drawing makes it, over what `drawn` shows outside the
// cells: each poster's top-left 180 x 240 drawn on the one work bitmap that
// carries over, and the bitmap stretched to the poster's cell.
QImage PlainWall(const TForm1& form, const QImage& drawn, uint16_t rows) {
    const TWallLayout layout = ComputeWallLayout(rows, form.Panel7->width(), form.Panel7->height(),
                                                 NextFilm, form.Image1->width());
    const std::vector<TWallPoster> posters = WallPosters(
        layout, MaxFilms, [](uint16_t slot) { return TextOf(Films[slot].PosterName); },
        form.CatalogueFolder);
    TBitmap wall(drawn.width(), drawn.height());
    wall.Image() = drawn.copy();
    TBitmap work(180, 240);
    for (const TWallPoster& poster : posters) {
        if (!QFile::exists(poster.Path))
            continue;
        TJPEGImage picture;
        picture.LoadFromFile(poster.Path);
        work.Canvas().Draw(0, 0, picture.DecodeTopLeft(180, 240));
        wall.Canvas().StretchDraw(poster.Cell, work);
    }
    return wall.Image();
}

// Posters that cover the work bitmap come stretched from the decoder, without
// their part; a smaller poster after them, across a missing file too, still
// shows exactly what the plain drawing shows. The large file's part is decoded
// at once instead of kept as a file.
TEST_F(PosterWall, SmallPostersShowWhatThePlainDrawingShows) {
    QByteArray large = MakeJpeg({.Width = 400, .Height = 300});
    large.append(QByteArray(200 * 1024, '\0'));
    const QByteArray posters[] = {
        MakeJpeg({.Width = 180, .Height = 250}),
        MakeJpeg({.Width = 100, .Height = 120}),
        MakeJpeg({.Width = 190, .Height = 250, .Progressive = true}),
        QByteArray(), // no file
        MakeJpeg({.Width = 70, .Height = 90, .Grayscale = true}),
        large,
        MakeJpeg({.Width = 120, .Height = 200}),
        MakeJpeg({.Width = 180, .Height = 240}),
        MakeJpeg({.Width = 200, .Height = 260, .HSamp = 1, .VSamp = 1}),
        MakeJpeg({.Width = 90, .Height = 100}),
        MakeJpeg({.Width = 180, .Height = 250, .Progressive = true}),
        MakeJpeg({.Width = 179, .Height = 300}),
    };
    uint16_t slot = 0;
    for (const QByteArray& poster : posters) {
        const QString name = QString("s%1").arg(++slot);
        if (!poster.isEmpty())
            Folder.WriteFile("base/posters/" + name + ".jpg", poster);
        PutFilm(slot, {.Title = "Фильм", .Poster = name});
    }
    const auto form = OpenForm();
    for (const uint16_t rows : {4, 10})
        for (const bool pool : {true, false}) {
            EXPECT_EQ(DrawnWithPool(*form, rows, pool), "");
            const QImage drawn = form->Image1->Picture()->Image();
            EXPECT_TRUE(drawn == PlainWall(*form, drawn, rows)) << rows << " pool " << pool;
        }
}

TEST_F(PosterWall, RowButtonsRedrawInTheirRowCount) {
    const auto form = OpenForm();
    const std::pair<TSpeedButton*, int> buttons[] = {{form->SpeedButton2, 4},
                                                     {form->SpeedButton5, 7},
                                                     {form->SpeedButton8, 10},
                                                     {form->SpeedButton8, 10},
                                                     {form->SpeedButton3, 5}};
    for (const auto& [button, rows] : buttons) {
        button->click();
        EXPECT_EQ(form->WallRows, rows);
        EXPECT_TRUE(button->Down());
        EXPECT_EQ(form->CellHeight, form->Panel7->height() / rows);
    }
}

TEST_F(PosterWall, RedrawKeepsTheScrollPosition) {
    for (int k = 1; k <= 20; ++k)
        PutFilm(k, {.Title = "Фильм"});
    const auto form = OpenForm();
    form->ScrollBar1->SetPosition(300);
    EXPECT_EQ(form->Image1->Left(), -300);
    form->SpeedButton2->click();
    EXPECT_EQ(form->Image1->Left(), -300);
    // A range below the position pulls the position and the wall down with it.
    form->SpeedButton8->click();
    const int max = form->ScrollBar1->Max();
    ASSERT_LT(max, 300);
    EXPECT_EQ(form->ScrollBar1->Position(), max);
    EXPECT_EQ(form->Image1->Left(), -max);
}

} // namespace
