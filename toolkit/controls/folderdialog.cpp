// SPDX-License-Identifier: GPL-3.0-or-later
#include "folderdialog.h"

#include "toolkit/controls/application.h"

#include <QFileDialog>

namespace {
std::optional<std::optional<QString>>& NextAnswer() {
    static std::optional<std::optional<QString>> answer;
    return answer;
}
} // namespace

QString SelectFolder(QWidget* parent, const QString& caption, const QString& start) {
    if (NextAnswer()) {
        const std::optional<QString> answer = *NextAnswer();
        NextAnswer().reset();
        return answer.value_or(QString());
    }
    // The chooser runs a message loop of its own inside the handler.
    TModalLoopScope modal;
    return QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
}

void SetNextFolderAnswer(std::optional<QString> answer) {
    NextAnswer() = std::move(answer);
}
