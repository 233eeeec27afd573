// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

using TCanCloseEvent = std::function<void(QObject* Sender, bool& CanClose)>;

// The open-picture dialog: Qt's own file dialog (the same everywhere), opening
// in InitialDir, accepting typed names of files that do not exist, with a
// preview of the picture under the cursor. OnCanClose runs when a name is
// confirmed, with FileName already set; the dialog closes if CanClose stays true.
class TOpenPictureDialog : public QObject {
    Q_OBJECT
public:
    explicit TOpenPictureDialog(QObject* parent);

    QString InitialDir;
    // The file types offered, as Qt's name filters ("Bitmaps (*.bmp)"); none
    // lists every file.
    QStringList Filter;
    // The preview pane beside the file list; the picture is scaled into it.
    QSize PreviewSize{150, 150};
    QString FileName() const { return fileName_; }
    // As after a confirmation of fileName, without showing the dialog.
    void SetFileName(const QString& fileName) { fileName_ = fileName; }

    // Shows the dialog modally; true when a file was confirmed and accepted.
    bool Execute();

    TCanCloseEvent OnCanClose;

    // Tests give the dialog its next answer instead of showing it: a file name
    // (confirmed as if typed) or no name (cancelled). Used up by one Execute.
    static void SetNextAnswer(std::optional<QString> answer);

private:
    bool Confirm(const QString& fileName);

    QString fileName_;
};
