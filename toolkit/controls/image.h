#pragma once

#include "toolkit/controls/form.h"

#include <QWidget>

#include <functional>
#include <memory>

class TBitmap;
class TCanvas;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
using TShiftState = Qt::KeyboardModifiers;
using TMouseEvent =
    std::function<void(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(QObject* Sender, TShiftState Shift, int X, int Y)>;

// A picture control. Its drawing surface is a bitmap of the control's size,
// created white the first time anything draws on it; until then the control
// shows nothing. Mouse positions are relative to the control's own top-left
// corner, wherever it has been moved.
class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent);
    ~TImage() override;

    TCanvas& Canvas();
    // The surface, or null before anything was drawn.
    const TBitmap* Picture() const { return picture_.get(); }

    int Left() const { return x(); }
    void SetLeft(int left) { move(left, y()); }

    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<TBitmap> picture_;
};
