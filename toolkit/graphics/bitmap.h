// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/graphics/canvas.h"

#include <QImage>

// An off-screen bitmap with its own canvas. Its pixels are a
// QImage::Format_RGB32 image (0xFFRRGGBB); a bitmap of width or height 0 holds
// a null image but keeps its other side, so that setting the width and then
// the height of a new bitmap gives both.
class TBitmap {
public:
    TBitmap();
    TBitmap(int width, int height);
    // The canvas draws on this bitmap's own image, so a bitmap is not copied.
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // A new size makes the whole bitmap white; the same size keeps its pixels.
    // Negative sizes count as 0. Exception "Out of system resources" when the
    // pixels cannot be allocated (the bitmap keeps its old pixels then).
    void SetSize(int width, int height);
    void SetWidth(int width) { SetSize(width, Height()); }
    void SetHeight(int height) { SetSize(Width(), height); }

    TCanvas& Canvas() { return canvas_; }
    // Replacing the image through this reference leaves Width and Height as
    // they were; draw on it instead.
    QImage& Image() { return image_; }
    const QImage& Image() const { return image_; }

private:
    QImage image_;
    TCanvas canvas_;
    int width_ = 0;
    int height_ = 0;
};
