// SPDX-License-Identifier: GPL-3.0-or-later
#include "openpicturedialog.h"

#include "toolkit/controls/application.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPixmap>

namespace {
bool hasNextAnswer = false;
std::optional<QString> nextAnswer;

// Qt's file dialog that asks its owner before it closes on a confirmed name.
class ConfirmingFileDialog : public QFileDialog {
public:
    ConfirmingFileDialog(std::function<bool(const QString&)> confirm)
        : confirm_(std::move(confirm)) {}

    void accept() override {
        const QStringList files = selectedFiles();
        // A confirmed folder (typed, chosen in the list or "..") is entered by
        // Qt's own accept, without closing the dialog: it only changes the
        // folder and is no confirmation of a file.
        if (files.isEmpty() || ConfirmsFolder(files.first()) || confirm_(files.first()))
            QFileDialog::accept();
    }

private:
    bool ConfirmsFolder(const QString& selected) const {
        const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        return (edit && edit->text() == QLatin1String("..")) || QFileInfo(selected).isDir();
    }

    std::function<bool(const QString&)> confirm_;
};
} // namespace

TOpenPictureDialog::TOpenPictureDialog(QObject* parent) : QObject(parent) {}

void TOpenPictureDialog::SetNextAnswer(std::optional<QString> answer) {
    hasNextAnswer = true;
    nextAnswer = std::move(answer);
}

bool TOpenPictureDialog::Confirm(const QString& fileName) {
    fileName_ = fileName;
    bool canClose = true;
    if (OnCanClose)
        OnCanClose(this, canClose);
    return canClose;
}

bool TOpenPictureDialog::Execute() {
    // The confirmation runs inside the dialog's own loop, so its errors are
    // shown there and the dialog still closes.
    TModalLoopScope scope;
    if (hasNextAnswer) {
        hasNextAnswer = false;
        const std::optional<QString> answer = std::move(nextAnswer);
        nextAnswer.reset();
        return answer && Confirm(*answer);
    }
    ConfirmingFileDialog dialog([this](const QString& name) { return Confirm(name); });
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDirectory(InitialDir);
    if (!Filter.isEmpty())
        dialog.setNameFilters(Filter);

    // A preview of the picture under the cursor, beside the file list.
    auto* preview = new QLabel(&dialog);
    preview->setFixedSize(PreviewSize);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
    QObject::connect(
        &dialog, &QFileDialog::currentChanged, preview, [preview](const QString& path) {
            QImageReader reader(path);
            reader.setScaledSize(reader.size().scaled(preview->size(), Qt::KeepAspectRatio));
            const QImage image = reader.read();
            preview->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
        });

    return dialog.exec() == QDialog::Accepted;
}
