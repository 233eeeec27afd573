// SPDX-License-Identifier: GPL-3.0-or-later
#include "savequestion.h"

#include "toolkit/controls/messagebox.h"

#include <QMessageBox>
#include <QPushButton>

namespace {
// A function-local static is built on first use, so a question can be installed even during static
// initialization.
TSaveQuestion& SaveQuestion() {
    static TSaveQuestion question;
    return question;
}
} // namespace

// The old question is handed back, so a caller can reinstall it afterwards.
TSaveQuestion SetSaveQuestion(TSaveQuestion question) {
    TSaveQuestion previous = std::move(SaveQuestion());
    SaveQuestion() = std::move(question);
    return previous;
}

TSaveAnswer AskSaveQuestion(const QString& caption, const QString& text) {
    if (SaveQuestion())
        return SaveQuestion()(caption, text);
    QMessageBox box(QMessageBox::Question, caption, text);
    QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    // Escape or closing the box counts as a click on cancel, so it ends in the last return and
    // never as a No.
    box.setEscapeButton(cancel);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    if (box.clickedButton() == yes)
        return TSaveAnswer::Yes;
    if (box.clickedButton() == no)
        return TSaveAnswer::No;
    return TSaveAnswer::Cancel;
}

// An installed question has three answers but only two outcomes here: No and Cancel both give
// false, which means no replacing.
bool AskReplaceQuestion(const QString& caption, const QString& text) {
    if (SaveQuestion())
        return SaveQuestion()(caption, text) == TSaveAnswer::Yes;
    return AskYesNo(caption, text);
}
