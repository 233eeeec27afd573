// SPDX-License-Identifier: GPL-3.0-or-later
#include "form.h"

#include "toolkit/controls/application.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QResizeEvent>
#include <QTimer>
#include <QWindow>

// Keeps a top-level window's children aligned, runs it modally and centres its frame. A centring
// request lives in placement_, and PlaceFrame works on it at once and again from zero timers after
// expose, state and resize events, until it succeeds on an exposed window or the program hides the
// window. Such a hide also reaches the loop that ShowModal runs, through hideEvent, and ends it.
TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window), TAlignHost(this) {}

TForm::~TForm() {
    if (modalLoop_)
        modalLoop_->quit();
}

void TForm::SetClientSize(int width, int height) {
    resize(width, height);
    // A hidden widget gets its resize event only when it is shown, so the children are placed here
    // as well.
    Realign();
}

void TForm::DispatchResize() {
    if (size() == lastResize_)
        return;
    // Stored before the handler runs, so a nested call for the same size stops at the check above.
    lastResize_ = size();
    if (OnResize)
        OnResize(this);
}

void TForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Realign();
    DispatchResize();
    if (placement_ && placement_->AwaitingRestore &&
        !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
        placement_->AwaitingRestore = false;
        QTimer::singleShot(0, this, [this] { PlaceFrame(); });
    }
}

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous() && OnShow)
        OnShow(this);
    WatchWindow();
}

void TForm::CentreFrameOver(const QRect& area, bool clampToZero) {
    placement_ = TFramePlacement{area, clampToZero};
    WatchWindow();
    PlaceFrame();
}

// Before the native window exists there is no handle, so showEvent calls this again; installing
// the same filter twice leaves one.
void TForm::WatchWindow() {
    // The window's exposure tells when the window manager has framed it.
    if (placement_ && windowHandle())
        windowHandle()->installEventFilter(this);
}

void TForm::PlaceFrame() {
    if (!placement_)
        return;
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) {
        placement_->AwaitingRestore = true;
        return;
    }
    // A restored window is told its state before its normal size.
    if (placement_->AwaitingRestore)
        return;
    const QWindow* window = windowHandle();
    // A window manager frames a window before it shows it, so an exposed
    // window's margins are those of its frame (none without a window manager).
    const bool onScreen = window && window->isExposed();
    const QMargins frame = window ? window->frameMargins() : QMargins();
    const QSize outer = size().grownBy(frame);
    const QRect& area = placement_->Area;
    // A 780x590 client with margins 5, 30, 5, 5 (left, top, right, bottom) is 790x625 outside;
    // over 800x600 at 0, 0 that gives 5, -12, clamped to 5, 0, and the client goes to 10, 30.
    int left = area.left() + (area.width() - outer.width()) / 2;
    int top = area.top() + (area.height() - outer.height()) / 2;
    if (placement_->ClampToZero) {
        left = qMax(0, left);
        top = qMax(0, top);
    }
    const QPoint client(left + frame.left(), top + frame.top());
    if (client != geometry().topLeft())
        setGeometry(QRect(client, size()));
    // Before exposure the margins may still be unknown, so the request stays for the next expose
    // event.
    if (onScreen)
        placement_.reset();
}

void TForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && placement_)
        QTimer::singleShot(0, this, [this] { PlaceFrame(); });
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose && placement_)
        QTimer::singleShot(0, this, [this] { PlaceFrame(); });
    return QWidget::eventFilter(watched, event);
}

void TForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A window hidden before it was framed keeps the place it had.
    if (!event->spontaneous())
        placement_.reset();
    if (!event->spontaneous() && modalLoop_)
        modalLoop_->quit();
}

void TForm::ShowModal() {
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    modalLoop_ = &loop;
    show();
    {
        TModalLoopScope scope;
        // An OnShow handler may already have hidden the window; that quit came before exec and
        // would not end it.
        if (isVisible())
            loop.exec(QEventLoop::DialogExec);
    }
    modalLoop_ = nullptr;
    setWindowModality(Qt::NonModal);
}

void TForm::Close() {
    hide();
}

bool TForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::closeEvent(QCloseEvent* event) {
    event->setAccepted(CloseQuery());
}
