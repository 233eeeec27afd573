#include "form.h"

#include "toolkit/controls/application.h"

#include <QEventLoop>
#include <QResizeEvent>

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window), TAlignHost(this) {}

TForm::~TForm() {
    if (modalLoop_)
        modalLoop_->quit();
}

void TForm::SetClientSize(int width, int height) {
    resize(width, height);
    Realign();
}

void TForm::DispatchResize() {
    if (size() == lastResize_)
        return;
    lastResize_ = size();
    if (OnResize)
        OnResize(this);
}

void TForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Realign();
    DispatchResize();
}

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous() && OnShow)
        OnShow(this);
}

void TForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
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
        if (isVisible())
            loop.exec(QEventLoop::DialogExec);
    }
    modalLoop_ = nullptr;
    setWindowModality(Qt::NonModal);
}

void TForm::Close() {
    hide();
}
