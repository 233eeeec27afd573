// SPDX-License-Identifier: GPL-3.0-or-later
#include "stretchmap.h"

#include <algorithm>
#include <cstring>

// Turns destination pixels into source pixels by integer division, clips a stretched target to its
// surface and copies what stays visible. The TStretchMap constructor tables one source column for
// each visible column, while rows are worked out singly by SourceRow, so the inner loop of
// StretchPixels is a plain lookup. Both axes go through StretchSource, which divides by the
// destination size; the constructor returns early on an empty target, and the map then stays
// Empty.
int StretchSource(qint64 destination, qint64 sourceSize, qint64 destinationSize) {
    return static_cast<int>(destination * sourceSize / destinationSize);
}

TStretchMap::TStretchMap(const TRect& target, int sourceWidth, int sourceHeight, int surfaceWidth,
                         int surfaceHeight)
    : targetTop_(target.Top), targetHeight_(qint64(target.Bottom) - target.Top),
      sourceHeight_(sourceHeight) {
    const qint64 targetWidth = qint64(target.Right) - target.Left;
    if (targetWidth <= 0 || targetHeight_ <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return;
    const qint64 left = std::max<qint64>(target.Left, 0);
    const qint64 top = std::max<qint64>(target.Top, 0);
    const qint64 right = std::min<qint64>(target.Right, surfaceWidth);
    const qint64 bottom = std::min<qint64>(target.Bottom, surfaceHeight);
    if (left >= right || top >= bottom)
        return;
    visible_ = {int(left), int(top), int(right), int(bottom)};
    columns_.resize(size_t(right - left));
    // The mapping counts from the target's own left edge, not the surface's. With Left at -10, a
    // target width of 20 and 10 source columns, surface column 0 shows source column 10 * 10 / 20
    // = 5.
    for (qint64 x = left; x < right; ++x)
        columns_[size_t(x - left)] = StretchSource(x - target.Left, sourceWidth, targetWidth);
}

int TStretchMap::SourceRow(int y) const {
    return StretchSource(y - targetTop_, sourceHeight_, targetHeight_);
}

void StretchPixels(const TStretchMap& map, const QImage& picture, QImage& out, int outX, int outY) {
    if (map.Empty())
        return;
    const TRect& visible = map.Visible();
    const std::vector<int>& columns = map.Columns();
    const size_t rowBytes = columns.size() * sizeof(quint32);
    // No source row is -1, so the first pass takes the pixel loop and previousRow is set before
    // memcpy reads from it.
    int previousSource = -1;
    const quint32* previousRow = nullptr;
    // The rows are reached from the first one: scanLine would check for a
    // shared image on every row.
    uchar* const bits = out.bits();
    const qsizetype bytesPerLine = out.bytesPerLine();
    for (int y = visible.Top; y < visible.Bottom; ++y) {
        const int sourceRow = map.SourceRow(y);
        auto* row =
            reinterpret_cast<quint32*>(bits + qsizetype(outY + y - visible.Top) * bytesPerLine) +
            outX;
        if (sourceRow == previousSource) {
            // An enlarged picture repeats whole rows; copy the one just made.
            std::memcpy(row, previousRow, rowBytes);
        } else {
            const auto* source = reinterpret_cast<const quint32*>(picture.constScanLine(sourceRow));
            for (size_t i = 0; i < columns.size(); ++i)
                row[i] = source[columns[i]];
            previousSource = sourceRow;
        }
        previousRow = row;
    }
}
