// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/graphics/color.h"
#include "toolkit/graphics/rect.h"

#include <QImage>

#include <optional>

class TBitmap;
class TJPEGImage;

// Drawing on a surface of QImage::Format_RGB32 pixels (0xFFRRGGBB); a surface
// of another format is converted to that one before the first figure. Every
// figure is cut to the surface and leaves the rest of it unchanged.
class TCanvas {
public:
    explicit TCanvas(QImage& surface) : surface_(surface) {}

    struct {
        TColor Color = clWhite;
    } Brush;
    struct {
        TColor Color = clBlack;
    } Pen;

    // The whole surface: (0, 0) to (width, height).
    TRect ClipRect() const;

    // Fills the rectangle with the brush colour and outlines it with the pen
    // colour, one pixel wide on its outermost pixels (right and bottom ends
    // exclusive). A rectangle without area draws nothing.
    void Rectangle(const TRect& r);
    void Rectangle(int left, int top, int right, int bottom);

    // Draws the picture at its own size with its top-left corner at (x, y).
    void Draw(int x, int y, const QImage& picture);
    void Draw(int x, int y, const TBitmap& bitmap);
    // Decodes only the part of the picture that lands on the surface; on a
    // decoding error the surface is unchanged.
    void Draw(int x, int y, const TJPEGImage& picture);

    // Draws the whole picture scaled to the rectangle, proportions not kept,
    // by dropping or repeating whole pixels: destination pixel (x, y) shows
    // source pixel ((x - r.Left) * width div r.Width(), (y - r.Top) * height
    // div r.Height()) (StretchSource in toolkit/stretchmap.h). No smoothing.
    // A rectangle without area draws nothing.
    void StretchDraw(const TRect& r, const QImage& picture);
    void StretchDraw(const TRect& r, const TBitmap& bitmap);
    // Decodes only the rows and columns that the scaling samples; on a
    // decoding error the surface is unchanged.
    void StretchDraw(const TRect& r, const TJPEGImage& picture);

private:
    // The part of a picture of that size drawn at (x, y) that lands on the
    // surface, in the picture's coordinates; none when nothing does.
    std::optional<TRect> LandingPart(int x, int y, int width, int height) const;
    // The surface in RGB32, or false when it has no pixels.
    bool Prepare();

    QImage& surface_;
};
