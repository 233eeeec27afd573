// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/form1.h"

#include "toolkit/controls/openpicturedialog.h"
#include "toolkit/controls/panel.h"

#include <optional>

namespace {
// The path of the one local file a drag carries; none for several files, a
// remote address or anything that is not a file.
std::optional<QString> OneLocalFile(const QList<QUrl>& files) {
    if (files.size() != 1 || !files.first().isLocalFile())
        return std::nullopt;
    const QString path = files.first().toLocalFile();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}
} // namespace

// Only the author imports posters, so the preview takes a file only while the
// editing panel is shown.
void TForm1::Image2DragOver(QObject*, const QList<QUrl>& Files, bool& Accept) {
    Accept = !Panel8->isHidden() && OneLocalFile(Files).has_value();
}

// The dropped file goes the way of a file confirmed in the picture dialog: the
// same import, its checks, its messages and its poster name in Edit8.
void TForm1::Image2DragDrop(QObject*, const QList<QUrl>& Files) {
    const std::optional<QString> file = OneLocalFile(Files);
    if (Panel8->isHidden() || !file)
        return;
    OpenPictureDialog1->SetFileName(*file);
    ImportPoster();
}
