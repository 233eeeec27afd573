#include "toolkit/controls/scrollbar.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <climits>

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

void TScrollBar::initStyleOption(QStyleOptionSlider* option) const {
    QScrollBar::initStyleOption(option);
    if (ThumbCoversBar() && maximum() > minimum()) {
        // The style sizes the thumb as page / (range + page) of the groove; a
        // page many times the bar's length in pixels fills it.
        const qint64 length = std::max(option->rect.width(), option->rect.height()) + 1;
        const qint64 range = qint64(maximum()) - minimum();
        option->pageStep = int(std::min<qint64>(range * length * 2 + pageSize_, INT_MAX / 2));
    }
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
    if (ThumbCoversBar()) {
        // A thumb over the whole bar has nowhere to go; dragging it would map
        // every pixel to position 0.
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QStyle::SubControl hit = style()->hitTestComplexControl(
            QStyle::CC_ScrollBar, &option, event->position().toPoint(), this);
        if (hit == QStyle::SC_ScrollBarSlider) {
            event->accept();
            return;
        }
    }
    QScrollBar::mousePressEvent(event);
}

void TScrollBar::StepByOne(int action) {
    if (action == SliderPageStepAdd)
        setSliderPosition(value() < maximum() ? value() + 1 : value());
    else if (action == SliderPageStepSub)
        setSliderPosition(value() > minimum() ? value() - 1 : value());
}
