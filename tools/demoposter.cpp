// SPDX-License-Identifier: GPL-3.0-or-later
#include "demoposter.h"

#include "store/poster.h"
#include "toolkit/graphics/bitmap.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace {

// The title's area keeps this many pixels from the left and right edges, and 4 more from the top
// to clear the frame: on a poster of 180 x 250 it is 160 x 160, from row 14.
constexpr int kMargin = 10;
constexpr int kBandHeight = 62;   // the darker band at the foot that carries the year
constexpr int kLargestTitle = 26; // pixel sizes of the title's font
constexpr int kSmallestTitle = 11;

// The size is in pixels, so the screen's resolution does not change the layout.
QFont PosterFont(int pixelSize, bool bold) {
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Dark letters on a light field, light ones on a dark field.
QColor InkFor(const QColor& field) {
    return field.lightness() > 150 ? QColor(20, 20, 20) : QColor(250, 246, 232);
}

} // namespace

void DrawDemoPoster(const TDemoFilm& film, TBitmap& bitmap) {
    bitmap.SetSize(PosterWidth, PosterHeight);
    const QColor field = QColor::fromRgb(film.PosterColor);
    const QColor band = field.darker(160);

    QPainter painter(&bitmap.Image());
    painter.fillRect(0, 0, PosterWidth, PosterHeight, field);
    painter.fillRect(0, PosterHeight - kBandHeight, PosterWidth, kBandHeight, band);
    painter.setPen(QPen(field.lighter(150), 2));
    // drawRect draws its far sides at x + width and y + height, hence 11 and not 10: the line lies
    // on columns 5 and 174 of 0 to 179.
    painter.drawRect(5, 5, PosterWidth - 11, PosterHeight - kBandHeight - 11);

    // The title takes the largest font in which it fits the upper field.
    const QRect titleArea(kMargin, kMargin + 4, PosterWidth - 2 * kMargin,
                          PosterHeight - kBandHeight - 2 * kMargin - 8);
    constexpr int titleFlags = Qt::AlignCenter | Qt::TextWordWrap;
    int size = kLargestTitle;
    // Size 11 is not measured: a title that fits at none of the sizes 26 to 12 is drawn at 11
    // whether it fits or not. The width is tested too, because word wrap does not break a long
    // word.
    for (; size > kSmallestTitle; --size) {
        const QFontMetrics metrics(PosterFont(size, true));
        const QRect needed = metrics.boundingRect(titleArea, titleFlags, film.Fields.Title);
        if (needed.width() <= titleArea.width() && needed.height() <= titleArea.height())
            break;
    }
    painter.setFont(PosterFont(size, true));
    painter.setPen(InkFor(field));
    painter.drawText(titleArea, titleFlags, film.Fields.Title);

    // The band needs its own ink: a grey field of 200 takes dark letters, but its band, 200 / 1.6
    // = 125, takes light ones.
    const QColor bandInk = InkFor(band);
    painter.setPen(bandInk);
    painter.setFont(PosterFont(12, false));
    painter.drawText(
        QRect(0, PosterHeight - kBandHeight + 4, PosterWidth, 16), Qt::AlignHCenter | Qt::AlignTop,
        film.Fields.IsCartoon ? QStringLiteral("мультфильм") : QStringLiteral("кинофильм"));
    painter.setFont(PosterFont(28, true));
    painter.drawText(QRect(0, PosterHeight - kBandHeight + 18, PosterWidth, 40), Qt::AlignCenter,
                     film.Fields.Year);
}
