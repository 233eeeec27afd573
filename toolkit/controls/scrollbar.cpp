// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/controls/scrollbar.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <algorithm>

TScrollBar::TScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
    setRange(0, 100);
    setSingleStep(1);
    setPageStep(0);
    setValue(0);
    reported_ = value();
    // The trough and the page keys step by one unit, like the arrows; Qt would
    // step by the page. The action has set the slider position but not yet the
    // value, so the position can still be replaced here.
    connect(this, &QAbstractSlider::actionTriggered, this, &TScrollBar::StepByOne);
}

void TScrollBar::SetMax(int max) {
    // Lowering the range below the position pulls the position down inside
    // setRange, which raises OnChange through sliderChange.
    setRange(0, std::max(0, max));
}

void TScrollBar::SetPageSize(int pageSize) {
    pageSize_ = std::max(0, pageSize);
    setPageStep(pageSize_);
    update();
}

void TScrollBar::SetPosition(int position) {
    setValue(std::clamp(position, 0, maximum()));
}

int TScrollBar::ThumbMax() const {
    if (pageSize_ == 0)
        return maximum();
    return int(std::max<qint64>(0, qint64(maximum()) - pageSize_ + 1));
}

void TScrollBar::initStyleOption(QStyleOptionSlider* option) const {
    QScrollBar::initStyleOption(option);
    // The style sizes the thumb as page / (range + page) of the trough and
    // puts it at the end for the range's last value; over the thumb's own
    // range 0 .. Max - PageSize + 1 that is PageSize / (Max + 1), ending where
    // the trough ends. A page over the whole range leaves the thumb no room,
    // and the style then fills the trough with it.
    option->maximum = ThumbMax();
    option->sliderPosition = std::min(option->sliderPosition, option->maximum);
    option->sliderValue = std::min(option->sliderValue, option->maximum);
}

void TScrollBar::sliderChange(SliderChange change) {
    QScrollBar::sliderChange(change);
    if (change != SliderValueChange || value() == reported_)
        return;
    reported_ = value();
    if (OnChange)
        OnChange(this);
}

void TScrollBar::mousePressEvent(QMouseEvent* event) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QPoint at = event->position().toPoint();
    const QStyle::SubControl hit =
        style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option, at, this);
    const bool trough = hit == QStyle::SC_ScrollBarAddPage || hit == QStyle::SC_ScrollBarSubPage;
    const bool jumps =
        event->button() == Qt::MiddleButton ||
        style()->styleHint(QStyle::SH_ScrollBar_LeftClickAbsolutePosition, &option, this);
    if (trough && jumps && !(event->buttons() & ~event->button())) {
        // Some styles jump the thumb to the pointer for this click; here a
        // click in the trough steps by one like any other.
        triggerAction(hit == QStyle::SC_ScrollBarAddPage ? SliderPageStepAdd : SliderPageStepSub);
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton ||
        (hit == QStyle::SC_ScrollBarSlider && ThumbCoversBar())) {
        // The middle button does nothing elsewhere on the bar; a thumb over the
        // whole bar has nowhere to go, and dragging it would map every pixel
        // to position 0.
        event->accept();
        return;
    }
    if (hit == QStyle::SC_ScrollBarSlider) {
        const QRect thumb = style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                    QStyle::SC_ScrollBarSlider, this);
        thumbGrip_ = at.x() - thumb.x();
        dragStart_ = sliderPosition();
    }
    QScrollBar::mousePressEvent(event);
}

void TScrollBar::mouseMoveEvent(QMouseEvent* event) {
    // Qt maps the thumb's way to 0 .. Max; here it maps to the thumb's range.
    if (isSliderDown() && (event->buttons() & Qt::LeftButton)) {
        DragThumb(event->position().toPoint());
        event->accept();
        return;
    }
    QScrollBar::mouseMoveEvent(event);
}

void TScrollBar::DragThumb(const QPoint& at) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, this);
    const QRect thumb =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    int position = QStyle::sliderValueFromPosition(0, ThumbMax(), at.x() - thumbGrip_ - groove.x(),
                                                   groove.width() - thumb.width());
    // Dragged too far from the bar, the thumb goes back to where it was taken.
    const int reach = style()->pixelMetric(QStyle::PM_MaximumDragDistance, &option, this);
    if (reach >= 0 && !rect().adjusted(-reach, -reach, reach, reach).contains(at))
        position = dragStart_;
    setSliderPosition(position);
}

void TScrollBar::StepByOne(int action) {
    if (action == SliderPageStepAdd)
        setSliderPosition(value() < maximum() ? value() + 1 : value());
    else if (action == SliderPageStepSub)
        setSliderPosition(value() > minimum() ? value() - 1 : value());
}

void TScrollBar::wheelEvent(QWheelEvent* event) {
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, event->modifiers(), event->angleDelta(), handled);
    if (handled)
        event->accept();
    else
        QScrollBar::wheelEvent(event);
}
