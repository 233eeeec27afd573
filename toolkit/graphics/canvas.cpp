// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas.h"

#include "toolkit/graphics/bitmap.h"
#include "toolkit/graphics/jpegimage.h"
#include "toolkit/graphics/stretchmap.h"

#include <QColor>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

// A picture in the surface's format. The copy is shallow, and it keeps a
// picture that shares the surface's pixels intact while the surface changes.
QImage AsRGB32(const QImage& picture) {
    return picture.format() == QImage::Format_RGB32 ? picture
                                                    : picture.convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Called by the figures before they touch pixels, because the surface is held by reference: its
// owner may have resized, emptied or replaced it since the last figure.
bool TCanvas::Prepare() {
    if (surface_.isNull())
        return false;
    if (surface_.format() != QImage::Format_RGB32)
        surface_.convertTo(QImage::Format_RGB32);
    return true;
}

TRect TCanvas::ClipRect() const {
    return {0, 0, surface_.width(), surface_.height()};
}

void TCanvas::Rectangle(const TRect& r) {
    Rectangle(r.Left, r.Top, r.Right, r.Bottom);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
    // Prepare comes last, so a rectangle without area does not even convert the surface.
    if (left >= right || top >= bottom || !Prepare())
        return;
    // In 64 bits the one-pixel steps at the edges below cannot overflow, even for corners at the
    // limits of int.
    const qint64 width = surface_.width();
    const qint64 height = surface_.height();
    QPainter painter(&surface_);
    // Fills the part of [l, r) x [t, b) that lies on the surface.
    const auto fill = [&](qint64 l, qint64 t, qint64 r, qint64 b, TColor color) {
        l = std::max<qint64>(l, 0);
        t = std::max<qint64>(t, 0);
        r = std::min(r, width);
        b = std::min(b, height);
        if (l < r && t < b)
            painter.fillRect(QRect(int(l), int(t), int(r - l), int(b - t)), QColor::fromRgb(color));
    };
    // The brush goes first and the pen over it. Edges are taken from the uncut corners, so a side
    // beyond the surface is dropped and not drawn along the border: with left -5, the left edge
    // spans -5 to -4, is cut to 0 to -4 and vanishes.
    fill(left, top, right, bottom, Brush.Color);
    fill(left, top, right, qint64(top) + 1, Pen.Color);
    fill(left, qint64(bottom) - 1, right, bottom, Pen.Color);
    fill(left, top, qint64(left) + 1, bottom, Pen.Color);
    fill(qint64(right) - 1, top, right, bottom, Pen.Color);
}

std::optional<TRect> TCanvas::LandingPart(int x, int y, int width, int height) const {
    // The surface's borders are moved into the picture's coordinates. A picture 10 wide at x = -3
    // on a surface 5 wide gives left 3 and right min(10, 5 + 3) = 8, so its columns 3 to 7 land on
    // surface columns 0 to 4.
    const qint64 left = std::max<qint64>(0, -qint64(x));
    const qint64 top = std::max<qint64>(0, -qint64(y));
    const qint64 right = std::min<qint64>(width, qint64(surface_.width()) - x);
    const qint64 bottom = std::min<qint64>(height, qint64(surface_.height()) - y);
    if (left >= right || top >= bottom)
        return std::nullopt;
    return TRect{int(left), int(top), int(right), int(bottom)};
}

void TCanvas::Draw(int x, int y, const QImage& picture) {
    if (picture.isNull() || !Prepare())
        return;
    const std::optional<TRect> part = LandingPart(x, y, picture.width(), picture.height());
    if (!part)
        return;
    // Both are RGB32: a plain copy of rows, far cheaper than a painter on a
    // surface as large as the wall.
    const QImage source = AsRGB32(picture);
    const std::size_t rowBytes = std::size_t(part->Width()) * sizeof(QRgb);
    // The rows are reached from the first one: scanLine would check for a
    // shared image on every row.
    const uchar* const from = source.constBits();
    const qsizetype fromStride = source.bytesPerLine();
    // bits() first gives the surface its own pixels if it shares them, also with source. Drawing a
    // surface onto itself therefore reads the old pixels, and memcpy never meets overlapping rows.
    // The stride is read afterwards because the new copy may have another one.
    uchar* const to = surface_.bits();
    const qsizetype toStride = surface_.bytesPerLine();
    // Rows and columns count within the picture; adding x and y gives surface positions, which
    // LandingPart has kept inside the surface.
    for (int row = part->Top; row < part->Bottom; ++row)
        std::memcpy(to + qsizetype(y + row) * toStride + qsizetype(x + part->Left) * 4,
                    from + qsizetype(row) * fromStride + qsizetype(part->Left) * 4, rowBytes);
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
    Draw(x, y, bitmap.Image());
}

void TCanvas::Draw(int x, int y, const TJPEGImage& picture) {
    if (picture.Empty() || !Prepare())
        return;
    const std::optional<TRect> part = LandingPart(x, y, picture.Width(), picture.Height());
    if (!part)
        return;
    // The decoded image starts at the part's corner, so the position shifts by the same amount: at
    // x = -30 the part begins at column 30 and is drawn at 0. Decoding finishes before the first
    // pixel is written.
    Draw(x + part->Left, y + part->Top, picture.DecodeRect(*part));
}

void TCanvas::StretchDraw(const TRect& r, const QImage& picture) {
    if (picture.isNull() || !Prepare())
        return;
    const TStretchMap map(r, picture.width(), picture.height(), surface_.width(),
                          surface_.height());
    if (map.Empty())
        return;
    // Converted only once something is known to be visible, since a conversion goes through the
    // whole picture.
    const QImage source = AsRGB32(picture);
    StretchPixels(map, source, surface_, map.Visible().Left, map.Visible().Top);
}

void TCanvas::StretchDraw(const TRect& r, const TBitmap& bitmap) {
    StretchDraw(r, bitmap.Image());
}

void TCanvas::StretchDraw(const TRect& r, const TJPEGImage& picture) {
    if (picture.Empty() || !Prepare())
        return;
    const TStretchMap map(r, picture.Width(), picture.Height(), surface_.width(),
                          surface_.height());
    if (map.Empty())
        return;
    // The part comes back already scaled and cut to the visible area, so a plain Draw at that
    // area's corner completes it.
    const QImage part = picture.DecodeStretched(map);
    Draw(map.Visible().Left, map.Visible().Top, part);
}
