// SPDX-License-Identifier: GPL-3.0-or-later
#include "messagebox.h"

#include <QMessageBox>
#include <QPushButton>

namespace {
// Shows modal error and yes/no boxes unless an installed function stands in for them. Each
// function sits in a static created on first use and empty at first, and while it is empty the
// real box appears. The setters swap the function and hand back the old one, so a caller can
// reinstall it afterwards.
TMessagePresenter& Presenter() {
    static TMessagePresenter presenter;
    return presenter;
}
TQuestionAsker& Asker() {
    static TQuestionAsker asker;
    return asker;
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

bool AskYesNo(const QString& caption, const QString& text) {
    if (Asker())
        return Asker()(caption, text);
    QMessageBox box(QMessageBox::Question, caption, text);
    QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    // Escape counts as a click on the no button, so it gives false.
    return box.clickedButton() == yes;
}

TQuestionAsker SetQuestionAsker(TQuestionAsker asker) {
    TQuestionAsker previous = std::move(Asker());
    Asker() = std::move(asker);
    return previous;
}
