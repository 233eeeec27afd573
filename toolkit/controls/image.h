// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/controls/form.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class TBitmap;
class TCanvas;
class TJPEGImage;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
using TShiftState = Qt::KeyboardModifiers;
using TMouseEvent =
    std::function<void(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(QObject* Sender, TShiftState Shift, int X, int Y)>;
// Files dragged from another program: whether the control takes them (Accept,
// false on entry), and the drop of the files it took.
using TDragFilesEvent =
    std::function<void(QObject* Sender, const QList<QUrl>& Files, bool& Accept)>;
using TDropFilesEvent = std::function<void(QObject* Sender, const QList<QUrl>& Files)>;
// A key pressed while the control has the focus; the handler sets Key to 0
// when it took the key.
using TKeyEvent = std::function<void(QObject* Sender, int& Key, TShiftState Shift)>;

// A part of what a picture shows, for assistive technology: a key that names
// it while it is shown, its name and description, its place in the control
// and whether it is the chosen one, and the one the keyboard is on.
struct TImagePart {
    int Key = 0;
    QString Name;
    QString Description;
    QRect Place;
    bool Selected = false;
    bool Focused = false;
};

// A picture control. Its drawing surface is a bitmap of the control's size,
// created white the first time anything draws on it; until then the control
// shows its graphic, if it was given one, or nothing. Where it shows nothing
// the parent's colour shows through. Mouse positions are relative to the
// control's own top-left corner, wherever it has been moved.
class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent);
    ~TImage() override;

    TCanvas& Canvas();
    // The surface, or null before anything was drawn.
    const TBitmap* Picture() const { return picture_.get(); }
    // Drops the surface: the control shows its graphic or nothing again, as
    // before anything was drawn.
    void ClearPicture();

    // Shows the picture at its own size from the control's top-left corner,
    // as a picture loaded at design does: a picture smaller than the control
    // leaves the rest to the parent's colour. The drawing surface, once made,
    // covers it. EJPEG when the picture cannot be decoded.
    void SetGraphic(const TJPEGImage& graphic);
    // The graphic as decoded, or a null image.
    const QImage& Graphic() const { return graphic_; }

    // A frame drawn over what the control shows, never into its surface: the
    // place the keyboard is on. An empty rectangle draws none.
    void SetFocusFrame(const QRect& frame);
    const QRect& FocusFrame() const { return focusFrame_; }

    int Left() const { return x(); }
    void SetLeft(int left) { move(left, y()); }

    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    // Without OnDragOver every drag is refused.
    TDragFilesEvent OnDragOver;
    TDropFilesEvent OnDragDrop;
    TMouseWheelEvent OnMouseWheel;
    // The keys while the control has the focus, and the focus coming and going.
    TKeyEvent OnKeyDown;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    // The parts on view that assistive technology offers, and its press of
    // one of them, by key; without them the picture has no parts.
    std::function<QList<TImagePart>()> AccessibleParts;
    std::function<void(QObject* Sender, int Key)> OnPartPress;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool TakesDrag(QDropEvent* event);

    std::unique_ptr<TBitmap> picture_;
    QImage graphic_;
    QRect focusFrame_;
};
