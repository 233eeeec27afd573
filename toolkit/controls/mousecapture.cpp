// SPDX-License-Identifier: GPL-3.0-or-later
#include "mousecapture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace {
bool IsMouseButtonEvent(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
           type == QEvent::MouseButtonRelease;
}
} // namespace

TMouseCapture::TMouseCapture(QWidget* control) : QObject(control), control_(control) {
    // Moves and releases of a press elsewhere go to the widget pressed, so
    // only the whole application's events show the ones meant for the control.
    qApp->installEventFilter(this);
}

bool TMouseCapture::eventFilter(QObject* watched, QEvent* event) {
    // Only the user's input, where it first arrives: the copies that climb to
    // the parents of a widget that ignored it, and the ones forwarded here,
    // come as events of the program's own.
    const QEvent::Type type = event->type();
    if (!event->spontaneous() || (type != QEvent::MouseMove && !IsMouseButtonEvent(type)))
        return false;
    auto* receiver = qobject_cast<QWidget*>(watched);
    // Popup menus and explicit grabs keep Qt's own delivery.
    if (!receiver || receiver->window() != control_->window() ||
        QApplication::activePopupWidget() ||
        (QWidget::mouseGrabber() && QWidget::mouseGrabber() != control_))
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // A left release that never came (outside every window of the program).
    if (!(mouse->buttons() & Qt::LeftButton) && type != QEvent::MouseButtonRelease)
        capture_ = TLeftCapture::None;
    const bool toControl = capture_ == TLeftCapture::Control ||
                           (capture_ == TLeftCapture::None && PointerOver(mouse->globalPosition()));
    const bool taken = Route(receiver, mouse, toControl);
    FollowLeftCapture(mouse, toControl);
    return taken;
}

bool TMouseCapture::PointerOver(const QPointF& global) const {
    QWidget* window = control_->window();
    if (!window->isVisible())
        return false;
    const QPoint local = window->mapFromGlobal(global.toPoint());
    return window->rect().contains(local) && window->childAt(local) == control_;
}

// Whether the event is taken from its receiver: an event for the control that
// another widget received goes to the control instead, and one that the
// control received with the pointer elsewhere goes nowhere.
bool TMouseCapture::Route(QWidget* receiver, QMouseEvent* event, bool toControl) {
    if (receiver == control_)
        return !toControl;
    if (!toControl)
        return false;
    Forward(event);
    return true;
}

void TMouseCapture::Forward(const QMouseEvent* event) {
    const QPointF global = event->globalPosition();
    QMouseEvent copy(event->type(), control_->mapFromGlobal(global), event->scenePosition(), global,
                     event->button(), event->buttons(), event->modifiers(),
                     event->pointingDevice());
    copy.setTimestamp(event->timestamp());
    QCoreApplication::sendEvent(control_, &copy);
}

void TMouseCapture::FollowLeftCapture(const QMouseEvent* event, bool toControl) {
    if (event->button() != Qt::LeftButton)
        return;
    if (event->type() == QEvent::MouseButtonRelease)
        capture_ = TLeftCapture::None;
    else if (capture_ == TLeftCapture::None)
        capture_ = toControl ? TLeftCapture::Control : TLeftCapture::Other;
}
