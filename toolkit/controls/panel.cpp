// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel.h"

#include <QMouseEvent>
#include <QPainter>

// Auto-fill lays down the palette's background before paintEvent runs, so paintEvent draws nothing
// but the bevels and the caption.
TPanel::TPanel(QWidget* parent) : QWidget(parent), TAlignHost(this) {
    setAutoFillBackground(true);
}

void TPanel::SetCaption(const QString& caption) {
    caption_ = caption;
    setAccessibleDescription(DescriptionOf ? DescriptionOf(caption) : caption);
    update();
}

// ClientRect depends on both bevels, so the children are realigned before the repaint; going from
// bvNone to bvRaised moves them in by one pixel on each side.
void TPanel::SetBevelOuter(TBevelCut bevel) {
    bevelOuter_ = bevel;
    Realign();
    update();
}

void TPanel::SetBevelInner(TBevelCut bevel) {
    bevelInner_ = bevel;
    Realign();
    update();
}

// Must match paintEvent, which moves in one pixel for each bevel it draws.
int TPanel::BevelWidth() const {
    return (bevelOuter_ != TBevelCut::bvNone ? 1 : 0) + (bevelInner_ != TBevelCut::bvNone ? 1 : 0);
}

QRect TPanel::ClientRect() const {
    const int inset = BevelWidth();
    return rect().adjusted(inset, inset, -inset, -inset);
}

void TPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Realign();
}

void TPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect r = rect();
    auto bevel = [&](TBevelCut cut) {
        if (cut == TBevelCut::bvNone)
            return;
        const QColor light = palette().color(QPalette::Light);
        const QColor dark = palette().color(QPalette::Dark);
        const QColor topLeft = cut == TBevelCut::bvRaised ? light : dark;
        const QColor bottomRight = cut == TBevelCut::bvRaised ? dark : light;
        painter.setPen(topLeft);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(bottomRight);
        // Drawn after the top and left edges, so the two shared corners take this colour.
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
        // The inner bevel and then the caption use what is left of r; a bvNone bevel returns
        // earlier and takes no room.
        r.adjust(1, 1, -1, -1);
    };
    bevel(bevelOuter_);
    bevel(bevelInner_);
    if (!caption_.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, caption_);
    }
}

void TPanel::mousePressEvent(QMouseEvent* event) {
    // Pressing another button while the left one is held clears the flag, so the left release that
    // follows is no click.
    pressed_ = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void TPanel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    // Cleared before OnClick runs, so the handler finds the press already finished.
    pressed_ = false;
    if (click && OnClick)
        OnClick(this);
    else
        QWidget::mouseReleaseEvent(event);
}
