// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/controls/form.h"

#include <QScrollBar>

#include <functional>

class QMouseEvent;
class QStyleOptionSlider;

// A horizontal scroll bar over 0 .. Max whose thumb shows PageSize. The arrows,
// the trough (with any button) and the page keys move the position by one unit,
// up to Max; the wheel moves it freely. The thumb is PageSize / (Max + 1) of the
// trough and stops where its end meets the trough's end, at Max - PageSize + 1
// (at Max without a page); beyond that the arrows move the position on while
// the thumb stays at the end. OnChange is raised after every change of the
// position: at once inside SetPosition, inside SetMax when a lower Max pulls
// the position down, and after each move by the user. A write that leaves the
// position as it was raises nothing. A new bar has Max 100, PageSize 0 and
// position 0.
class TScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit TScrollBar(QWidget* parent = nullptr);

    int Max() const { return maximum(); }
    // A negative Max is taken as 0.
    void SetMax(int max);
    int PageSize() const { return pageSize_; }
    // A negative page is taken as 0; a page larger than the range is kept and
    // shows a thumb over the whole bar.
    void SetPageSize(int pageSize);
    int Position() const { return value(); }
    // Clamped to 0 .. Max.
    void SetPosition(int position);

    std::function<void(QObject* Sender)> OnChange;
    // Without it, or when it leaves Handled false, the wheel moves the bar freely.
    TMouseWheelEvent OnMouseWheel;

protected:
    void initStyleOption(QStyleOptionSlider* option) const override;
    void sliderChange(SliderChange change) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // True when the page is larger than the range, so the thumb fills the bar.
    bool ThumbCoversBar() const { return pageSize_ > maximum(); }
    // The last position the thumb can show: Max - PageSize + 1, or Max without a page.
    int ThumbMax() const;
    void StepByOne(int action);
    void DragThumb(const QPoint& at);

    int pageSize_ = 0;
    int reported_ = 0;
    // Where in the thumb it was taken, and the position to go back to when the
    // pointer is dragged too far from the bar.
    int thumbGrip_ = 0;
    int dragStart_ = 0;
};
