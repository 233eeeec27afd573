// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/form1.h"

#include "editor/savequestion.h"
#include "store/cataloguefiles.h"
#include "store/poster.h"
#include "toolkit/controls/application.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/openpicturedialog.h"
#include "toolkit/core/exception.h"

#include <QDir>
#include <QFileInfo>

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

// The import runs while the dialog is still closing; if it throws, CanClose keeps the caller's
// value.
void TForm1::OpenPictureDialog1CanClose(QObject*, bool& CanClose) {
    ImportPoster();
    CanClose = true;
}

void TForm1::ImportPoster() {
    RefuseIfReadOnly(ReadOnlyReason);
    // A "base" that links out of the catalogue folder gets a poster file only
    // where the author says so, asked naming the folder, as a save asks.
    if (const QString target = BaseLinkOutOfCatalogue(CatalogueFolder); !target.isEmpty()) {
        const QString base = QFileInfo(TCatalogueFolder(CatalogueFolder).Base()).absoluteFilePath();
        if (!AskReplaceQuestion(
                ApplicationTitle(),
                QStringLiteral("Папка %1 — символическая ссылка на папку %2 вне папки каталога. "
                               "Записать постер в папку %2 по этой ссылке?")
                    .arg(QDir::toNativeSeparators(base), QDir::toNativeSeparators(target))))
            return;
    }
    // A poster folder that links out of the catalogue folder likewise.
    if (const QString target = PosterFolderLinkOutOfCatalogue(CatalogueFolder); !target.isEmpty()) {
        const QString posters = QFileInfo(PosterFolder(CatalogueFolder)).absoluteFilePath();
        if (!AskReplaceQuestion(
                ApplicationTitle(),
                QStringLiteral("Папка %1 — символическая ссылка на папку %2 вне папки каталога. "
                               "Записать постер в папку %2 по этой ссылке?")
                    .arg(QDir::toNativeSeparators(posters), QDir::toNativeSeparators(target))))
            return;
    }
    const QString name = ImportPosterPicture(OpenPictureDialog1->FileName(), CatalogueFolder);
    PostersSinceSave.append(name);
    Edit8->SetText(name);
}
