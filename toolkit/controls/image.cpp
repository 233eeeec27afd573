// SPDX-License-Identifier: GPL-3.0-or-later
#include "image.h"

#include "toolkit/controls/mousecapture.h"
#include "toolkit/graphics/bitmap.h"
#include "toolkit/graphics/canvas.h"
#include "toolkit/graphics/color.h"
#include "toolkit/graphics/jpegimage.h"

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <optional>

namespace {
std::optional<TMouseButton> ButtonOf(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return TMouseButton::mbLeft;
    case Qt::RightButton:
        return TMouseButton::mbRight;
    case Qt::MiddleButton:
        return TMouseButton::mbMiddle;
    default:
        return std::nullopt;
    }
}
} // namespace

TImage::TImage(QWidget* parent) : QWidget(parent) {
    // Only a left press captures the mouse.
    new TMouseCapture(this);
    setMouseTracking(true);
    // Drags are offered to OnDragOver, which refuses them when it is not set.
    setAcceptDrops(true);
}

TImage::~TImage() = default;

TCanvas& TImage::Canvas() {
    if (!picture_)
        picture_ = std::make_unique<TBitmap>(width(), height());
    // Whatever is drawn shows once the running handler returns.
    update();
    return picture_->Canvas();
}

void TImage::ClearPicture() {
    picture_.reset();
    update();
}

void TImage::SetGraphic(const TJPEGImage& graphic) {
    graphic_ = graphic.Decode();
    update();
}

void TImage::SetFocusFrame(const QRect& frame) {
    if (frame == focusFrame_)
        return;
    update(focusFrame_);
    focusFrame_ = frame;
    update(focusFrame_);
}

void TImage::paintEvent(QPaintEvent* event) {
    const QImage& shown = picture_ ? picture_->Image() : graphic_;
    QPainter painter(this);
    if (!shown.isNull()) {
        const QRect area = event->rect() & shown.rect();
        painter.drawImage(area.topLeft(), shown, area);
    }
    if (focusFrame_.isEmpty())
        return;
    // Three pixels of the selection colour inside a dark line and a light one,
    // seen on any picture.
    QRect ring = focusFrame_;
    const auto line = [&](QRgb colour, int width) {
        for (int i = 0; i < width && ring.width() > 1 && ring.height() > 1; ++i) {
            painter.setPen(QColor::fromRgb(colour));
            painter.drawRect(ring.adjusted(0, 0, -1, -1));
            ring.adjust(1, 1, -1, -1);
        }
    };
    line(clWhite, 1);
    line(ColorToRGB(clHighlight), 3);
    line(clBlack, 1);
}

void TImage::mousePressEvent(QMouseEvent* event) {
    const auto button = ButtonOf(event->button());
    if (button && OnMouseDown) {
        const QPoint p = event->position().toPoint();
        OnMouseDown(this, *button, event->modifiers(), p.x(), p.y());
    }
}

// A double click is a second press.
void TImage::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void TImage::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove) {
        const QPoint p = event->position().toPoint();
        OnMouseMove(this, event->modifiers(), p.x(), p.y());
    }
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    const auto button = ButtonOf(event->button());
    if (button && OnMouseUp) {
        const QPoint p = event->position().toPoint();
        OnMouseUp(this, *button, event->modifiers(), p.x(), p.y());
    }
}

bool TImage::TakesDrag(QDropEvent* event) {
    bool accept = false;
    // Only ever a copy: a file manager deletes what a move took.
    if (OnDragOver && event->mimeData()->hasUrls() && (event->possibleActions() & Qt::CopyAction))
        OnDragOver(this, event->mimeData()->urls(), accept);
    if (accept) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
    return accept;
}

void TImage::dragEnterEvent(QDragEnterEvent* event) {
    TakesDrag(event);
}

void TImage::dragMoveEvent(QDragMoveEvent* event) {
    TakesDrag(event);
}

// The drop is asked again: what the control takes may have changed meanwhile.
void TImage::dropEvent(QDropEvent* event) {
    if (TakesDrag(event) && OnDragDrop)
        OnDragDrop(this, event->mimeData()->urls());
}

void TImage::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    if (OnKeyDown)
        OnKeyDown(this, key, event->modifiers());
    if (key == 0)
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void TImage::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (OnEnter)
        OnEnter(this);
}

void TImage::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (OnExit)
        OnExit(this);
}

void TImage::wheelEvent(QWheelEvent* event) {
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, event->modifiers(), event->angleDelta(), handled);
    // Not taken: the panel behind the picture may scroll.
    event->setAccepted(handled);
}
