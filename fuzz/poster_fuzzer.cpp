// SPDX-License-Identifier: GPL-3.0-or-later
// A poster file as it comes from the poster folder: loaded, drawn on the wall
// (its top-left 180 x 240 pixels, stretched into a cell) and in the preview
// (the whole picture stretched to 180 x 250). Every outcome is a picture or an
// EJPEG; anything else escaping, or a picture of the wrong size, is a fault.

#include "toolkit/core/exception.h"
#include "toolkit/graphics/bitmap.h"
#include "toolkit/graphics/canvas.h"
#include "toolkit/graphics/jpegimage.h"

#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kWorkWidth = 180;
constexpr int kWorkHeight = 240;
constexpr int kPreviewWidth = 180;
constexpr int kPreviewHeight = 250;

// The poster rectangles of the wall's row counts at the window's design height.
constexpr struct {
    int Width;
    int Height;
} kCells[] = {{153, 205}, {121, 163}, {85, 115}, {58, 79}};

[[noreturn]] void Fault(const char* what) {
    std::fprintf(stderr, "fault: %s\n", what);
    std::abort();
}

void ExpectSize(const QImage& image, int width, int height, const char* what) {
    if (image.width() != width || image.height() != height ||
        image.format() != QImage::Format_RGB32)
        Fault(what);
}

void DrawOnTheWall(const TJPEGImage& picture) {
    const QImage part = picture.DecodeTopLeft(kWorkWidth, kWorkHeight);
    ExpectSize(part, std::min(picture.Width(), kWorkWidth), std::min(picture.Height(), kWorkHeight),
               "top-left part of the wrong size");
    TBitmap work(kWorkWidth, kWorkHeight);
    work.Canvas().Draw(0, 0, part);
    QImage wall(2 * kCells[0].Width, 2 * kCells[0].Height, QImage::Format_RGB32);
    wall.fill(0);
    TCanvas canvas(wall);
    for (const auto& cell : kCells) {
        // A cell that starts inside and reaches past the surface, as the
        // bottom row of a tall wall does.
        canvas.StretchDraw(TRect{4, 4, 4 + cell.Width, 4 + cell.Height}, work);
        canvas.StretchDraw(TRect{cell.Width, cell.Height, 2 * cell.Width + 7, 2 * cell.Height + 9},
                           part);
    }
}

void DrawInThePreview(const TJPEGImage& picture) {
    const QImage scaled = picture.DecodeScaled(kPreviewWidth, kPreviewHeight);
    ExpectSize(scaled, kPreviewWidth, kPreviewHeight, "scaled picture of the wrong size");

    TBitmap preview(kPreviewWidth, kPreviewHeight);
    TCanvas& canvas = preview.Canvas();
    canvas.StretchDraw(canvas.ClipRect(), picture);
    // The preview's stretch and the scaled decoding sample the same pixels.
    if (preview.Image() != scaled)
        Fault("stretched drawing differs from the scaled decoding");
    // Drawn at its own size, partly off the surface on every side.
    canvas.Draw(-7, -5, picture);
    canvas.Draw(kPreviewWidth - 3, kPreviewHeight - 2, picture);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TJPEGImage picture;
    try {
        picture.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const EJPEG&) {
        if (!picture.Empty())
            Fault("a refused file left a picture");
        return 0;
    }
    if (picture.Width() <= 0 || picture.Height() <= 0)
        Fault("a loaded picture without pixels");
    try {
        DrawOnTheWall(picture);
    } catch (const EJPEG&) {
    }
    try {
        DrawInThePreview(picture);
    } catch (const EJPEG&) {
    }
    return 0;
}
