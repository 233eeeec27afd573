// SPDX-License-Identifier: GPL-3.0-or-later
#include "groupbox.h"

#include <QFontMetrics>

TGroupBox::TGroupBox(QWidget* parent) : QGroupBox(parent), TAlignHost(this) {}

void TGroupBox::SetCaption(const QString& caption) {
    setTitle(caption);
    Realign();
}

QRect TGroupBox::ClientRect() const {
    // Inside the frame: below the caption's line, two pixels in from each edge.
    const int captionHeight = QFontMetrics(font()).height();
    return rect().adjusted(2, captionHeight + 2, -2, -2);
}

void TGroupBox::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    Realign();
}
