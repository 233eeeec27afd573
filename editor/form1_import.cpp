// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/form1.h"

#include "store/poster.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/openpicturedialog.h"

void TForm1::BitBtn1Click(QObject*) {
    OpenPictureDialog1->Execute();
}

// The import runs while the dialog is still closing; if it throws, CanClose keeps the caller's
// value.
void TForm1::OpenPictureDialog1CanClose(QObject*, bool& CanClose) {
    ImportPoster();
    CanClose = true;
}

void TForm1::ImportPoster() {
    const QString name = ImportPosterPicture(OpenPictureDialog1->FileName(), CatalogueFolder);
    // Reached only when the import did not throw, so a failure leaves list and box alone.
    PostersSinceSave.append(name);
    Edit8->SetText(name);
}
