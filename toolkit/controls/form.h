// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/controls/control.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>

class QEventLoop;

using TNotifyEvent = std::function<void(QObject* Sender)>;
// A turn of the mouse wheel or a touchpad swipe over a control: the held keys
// and the turn in eighths of a degree on each axis (a notch is 120; y is
// positive away from the user, x to the left). The control does its own
// scrolling only when the handler leaves Handled false.
using TMouseWheelEvent =
    std::function<void(QObject* Sender, Qt::KeyboardModifiers Shift, QPoint Delta, bool& Handled)>;
// Asked before a window closes: the handler sets CanClose false to keep it open.
using TCloseQueryEvent = std::function<void(QObject* Sender, bool& CanClose)>;

// A top-level window that places its aligned children over its whole client area.
class TForm : public QWidget, public TAlignHost {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    void SetClientSize(int width, int height);
    QRect ClientRect() const override { return rect(); }

    // Shows the window modally: the application's other windows take no input
    // until it is closed. Returns when it is hidden again.
    void ShowModal();
    // Hides the window; a modal showing ends.
    void Close();

    // Centres the window's frame (its title bar and borders) over `area`; with
    // `clampToZero` a coordinate that would be negative becomes 0. The frame's
    // size is only known once the window manager has framed the window: until
    // the window is shown, normal (not maximised or minimised), the window is
    // placed by what is known, and it is placed again with its frame then. A
    // window shown maximised so takes its centred place when first restored.
    void CentreFrameOver(const QRect& area, bool clampToZero = false);

    // Whether the window may close now: true unless OnCloseQuery says no. A
    // close from the window manager or close() asks it first.
    bool CloseQuery();

    TNotifyEvent OnResize;
    TNotifyEvent OnShow;
    TCloseQueryEvent OnCloseQuery;

protected:
    // Raises OnResize for the current size unless it was raised for it already.
    void DispatchResize();
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TFramePlacement {
        QRect Area;
        bool ClampToZero = false;
        // Found maximised or minimised: the place waits for the normal size,
        // which comes with the first resize after the window is restored.
        bool AwaitingRestore = false;
    };
    // Places the frame over the area asked for; once the window is on the
    // screen in its normal state, that place is final.
    void PlaceFrame();
    void WatchWindow();

    QSize lastResize_{-1, -1};
    QEventLoop* modalLoop_ = nullptr;
    std::optional<TFramePlacement> placement_;
};
