// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QMouseEvent;
class QPointF;
class QWidget;

// Mouse capture for one control as the platform of the forms gives it: a left
// press on the control captures the mouse, so that every move and the release
// reach it wherever the pointer is, until the left button is released. Right
// and middle presses capture nothing: while no left capture holds, the
// control's presses, moves and releases are the ones with the pointer over it,
// including those of a button pressed elsewhere. Qt hands every button's moves
// and release to the widget that was pressed; this corrects that for the
// control. A control makes one as its child.
class TMouseCapture : public QObject {
    Q_OBJECT
public:
    explicit TMouseCapture(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class TLeftCapture { None, Control, Other };

    bool PointerOver(const QPointF& global) const;
    bool Route(QWidget* receiver, QMouseEvent* event, bool toControl);
    void Forward(const QMouseEvent* event);
    void FollowLeftCapture(const QMouseEvent* event, bool toControl);

    QWidget* control_;
    TLeftCapture capture_ = TLeftCapture::None;
};
