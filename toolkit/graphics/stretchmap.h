// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/graphics/rect.h"

#include <QImage>
#include <QtGlobal>

#include <vector>

// Nearest-neighbour scaling by whole pixels, the one mapping that every
// stretched drawing uses: destination pixel d of a span of destinationSize
// pixels shows source pixel d * sourceSize div destinationSize (d counted from
// the start of the span, 0 <= d < destinationSize). Shrinking drops pixels,
// enlarging repeats them; the first source pixel always lands on the first
// destination pixel. Computed in 64 bits, so no span can overflow it.
int StretchSource(qint64 destination, qint64 sourceSize, qint64 destinationSize);

// Where a sourceWidth x sourceHeight picture stretched into `target` lands on a
// surface of surfaceWidth x surfaceHeight pixels: the visible destination pixels
// and the source pixel each of them shows. Only the visible part is ever
// tabled, so a target far larger than the surface costs nothing.
class TStretchMap {
public:
    TStretchMap(const TRect& target, int sourceWidth, int sourceHeight, int surfaceWidth,
                int surfaceHeight);

    // True when nothing lands on the surface (an empty target, an empty
    // picture, or a target wholly off the surface).
    bool Empty() const { return columns_.empty() || visible_.Top >= visible_.Bottom; }
    // The destination pixels on the surface.
    const TRect& Visible() const { return visible_; }
    // The source column of each visible column, from Visible().Left on.
    const std::vector<int>& Columns() const { return columns_; }
    // The source row shown on surface row y, Visible().Top <= y < Visible().Bottom.
    int SourceRow(int y) const;

private:
    TRect visible_;
    std::vector<int> columns_;
    qint64 targetTop_ = 0;
    qint64 targetHeight_ = 0;
    int sourceHeight_ = 0;
};

// Writes the visible part of the stretched picture (RGB32) into `out` (RGB32)
// with Visible().TopLeft at (outX, outY); `out` must hold that whole part.
void StretchPixels(const TStretchMap& map, const QImage& picture, QImage& out, int outX, int outY);
