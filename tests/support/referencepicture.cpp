// SPDX-License-Identifier: GPL-3.0-or-later
#include "referencepicture.h"

#include <QDir>
#include <QRect>
#include <QtGlobal>

#include <cstdlib>

namespace {

// A channel may be a few levels off (a decoder's rounding) and a few pixels may
// differ; a control one pixel out of its place, a box of another colour or a
// text in another font differs in more.
constexpr int kLevels = 6;
// The greatest number of differing pixels that still matches: 8 pass, 9 fail.
constexpr int kPixels = 8;

// Each channel is judged by itself and alpha is ignored: a red of 100 against 106 is the same,
// against 107 it differs.
bool Differs(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) > kLevels || std::abs(qGreen(a) - qGreen(b)) > kLevels ||
           std::abs(qBlue(a) - qBlue(b)) > kLevels;
}

QString ReferencePath(const QString& name) {
    return QStringLiteral(ZARVESTA_REFERENCE_PICTURES "/") + name + QStringLiteral(".png");
}

// Makes the folder first, because QImage::save does not create one and would fail.
QString DrawnPath(const QString& name, const char* kind) {
    QDir().mkpath(QStringLiteral(ZARVESTA_DRAWN_PICTURES));
    return QStringLiteral(ZARVESTA_DRAWN_PICTURES "/") + name + QLatin1String(kind) +
           QStringLiteral(".png");
}

} // namespace

::testing::AssertionResult MatchesReferencePicture(const QImage& picture, const QString& name) {
    // Both pictures are brought to one format, so that the pixels compare alike whatever format
    // the test drew in or the file was stored in.
    const QImage drawn = picture.convertToFormat(QImage::Format_RGB32);
    // Comes before the reference is read, so that a picture with no reference yet can be written
    // too.
    if (qEnvironmentVariable("ZARVESTA_UPDATE_PICTURES") == QLatin1String("1")) {
        if (!drawn.save(ReferencePath(name)))
            return ::testing::AssertionFailure()
                   << "cannot write " << ReferencePath(name).toStdString();
        return ::testing::AssertionSuccess();
    }
    // Converting a null image gives a null image, so the check below still catches a file that is
    // missing or cannot be decoded.
    const QImage reference = QImage(ReferencePath(name)).convertToFormat(QImage::Format_RGB32);
    if (reference.isNull())
        return ::testing::AssertionFailure()
               << "no reference picture " << ReferencePath(name).toStdString();
    // The loop reads both pictures at the same coordinates, so the sizes must be equal before it
    // starts. No map of differences is made for this failure.
    if (reference.size() != drawn.size()) {
        drawn.save(DrawnPath(name, ""));
        return ::testing::AssertionFailure()
               << "drawn " << drawn.width() << " x " << drawn.height() << ", the reference is "
               << reference.width() << " x " << reference.height() << "; drawn in "
               << DrawnPath(name, "").toStdString();
    }
    QImage map(drawn.size(), QImage::Format_RGB32);
    map.fill(Qt::white);
    int count = 0;
    QRect box;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (!Differs(drawn.pixel(x, y), reference.pixel(x, y)))
                continue;
            ++count;
            // The box starts null, and uniting a null rectangle with another gives the other.
            // Differences at (3, 4) and (10, 6) end as a box of 8 x 3 at 3, 4.
            box |= QRect(x, y, 1, 1);
            map.setPixel(x, y, qRgb(255, 0, 0));
        }
    }
    if (count <= kPixels)
        return ::testing::AssertionSuccess();
    // Files are written only once the pictures are known to differ, so a match leaves none behind.
    drawn.save(DrawnPath(name, ""));
    map.save(DrawnPath(name, "-differences"));
    return ::testing::AssertionFailure()
           << count << " pixels differ from " << ReferencePath(name).toStdString() << ", within "
           << box.width() << " x " << box.height() << " at " << box.left() << ", " << box.top()
           << "; drawn in " << DrawnPath(name, "").toStdString() << ", the differences in "
           << DrawnPath(name, "-differences").toStdString();
}
