#pragma once

#include "toolkit/controls/control.h"

#include <QSize>
#include <QWidget>

#include <functional>

class QEventLoop;

using TNotifyEvent = std::function<void(QObject* Sender)>;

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

    TNotifyEvent OnResize;
    TNotifyEvent OnShow;

protected:
    // Raises OnResize for the current size unless it was raised for it already.
    void DispatchResize();
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QSize lastResize_{-1, -1};
    QEventLoop* modalLoop_ = nullptr;
};
