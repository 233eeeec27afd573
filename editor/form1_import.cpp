// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/form1.h"

#include "store/poster.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/openpicturedialog.h"
#include "toolkit/core/exception.h"

namespace {
// A catalogue loaded for viewing only gets no poster file that no save of it
// could ever name.
void RefuseIfReadOnly(const QString& reason) {
    if (!reason.isEmpty())
        throw Exception(reason + QStringLiteral(". Постер не добавлен"));
}
} // namespace

void TForm1::BitBtn1Click(QObject*) {
    RefuseIfReadOnly(ReadOnlyReason);
    OpenPictureDialog1->Execute();
}

void TForm1::OpenPictureDialog1CanClose(QObject*, bool& CanClose) {
    ImportPoster();
    CanClose = true;
}

void TForm1::ImportPoster() {
    RefuseIfReadOnly(ReadOnlyReason);
    const QString name = ImportPosterPicture(OpenPictureDialog1->FileName(), CatalogueFolder);
    PostersSinceSave.append(name);
    Edit8->SetText(name);
}
