#include "messagebox.h"

#include <QMessageBox>

namespace {
TMessagePresenter& Presenter() {
    static TMessagePresenter presenter;
    return presenter;
}
} // namespace

void ShowErrorBox(const QString& caption, const QString& text) {
    if (Presenter()) {
        Presenter()(caption, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

TMessagePresenter SetMessagePresenter(TMessagePresenter presenter) {
    TMessagePresenter previous = std::move(Presenter());
    Presenter() = std::move(presenter);
    return previous;
}
