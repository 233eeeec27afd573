// SPDX-License-Identifier: GPL-3.0-or-later
#include "bitmap.h"

#include "toolkit/core/exception.h"
#include "toolkit/graphics/color.h"

#include <algorithm>

// Keeps a bitmap's pixels and sides in step; the canvas refers to image_ itself, so a resize needs
// no rebinding.
TBitmap::TBitmap() : canvas_(image_) {}

TBitmap::TBitmap(int width, int height) : canvas_(image_) {
    SetSize(width, height);
}

void TBitmap::SetSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == Width() && height == Height())
        return;
    // Built aside and moved in last, so that a failed allocation changes neither pixels nor sides.
    QImage image;
    if (width > 0 && height > 0) {
        image = QImage(width, height, QImage::Format_RGB32);
        if (image.isNull())
            throw Exception(QStringLiteral("Out of system resources"));
        image.fill(clWhite);
    }
    image_ = std::move(image);
    width_ = width;
    height_ = height;
}
