// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/form1.h"

#include "editor/savequestion.h"
#include "mainwindow/windowlock.h"
#include "store/cataloguefiles.h"
#include "store/cataloguelock.h"
#include "store/poster.h"
#include "toolkit/controls/application.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/core/exception.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>

namespace {
QString LinkOutQuestion(const QString& link, const QString& target) {
    if (QFileInfo(target).isDir())
        return QStringLiteral("Папка %1 — символическая ссылка на папку %2 вне папки каталога. "
                              "Записать каталог в папку %2 по этой ссылке?")
            .arg(QDir::toNativeSeparators(QFileInfo(link).absoluteFilePath()),
                 QDir::toNativeSeparators(target));
    return QStringLiteral("Файл %1 — символическая ссылка на файл %2 вне папки каталога. "
                          "Записать каталог в файл %2 по этой ссылке?")
        .arg(QDir::toNativeSeparators(QFileInfo(link).absoluteFilePath()),
             QDir::toNativeSeparators(target));
}
} // namespace

void TForm1::Button3Click(QObject*) {
    // A catalogue loaded for viewing only is never written.
    if (!ReadOnlyReason.isEmpty())
        throw Exception(ReadOnlyReason +
                        QStringLiteral(". Сохранение отменено, ничего не записано"));
    // A catalogue file that links out of the catalogue folder is written
    // through only where the author says so, asked before the lock, naming
    // the file it leads to; Нет writes nothing.
    QStringList followedTargets;
    bool refused = false;
    try {
        RequireLinksInCatalogue(CatalogueFolder, [&](const QString& link, const QString& target) {
            if (!AskReplaceQuestion(ApplicationTitle(), LinkOutQuestion(link, target))) {
                refused = true;
                return false;
            }
            followedTargets << target;
            return true;
        });
    } catch (const ELinkOutOfCatalogue&) {
        if (refused)
            return;
        throw;
    }
    // A link that leads elsewhere by the time of the save is refused by it.
    const auto followLinkOut = [&followedTargets](const QString&, const QString& target) {
        return followedTargets.contains(target);
    };
    // The question about files another program changed is asked without the
    // writer's lock, so that no writer waits on a person. Once the author says
    // Да, the save goes on only over the very files they were asked about: if
    // another save came in between, they are asked again.
    std::optional<TCatalogueFingerprint> agreed;
    QString question = QStringLiteral("Каталог изменён другой программой после загрузки. "
                                      "Заменить его?");
    for (;;) {
        std::optional<TCatalogueFingerprint> changed;
        {
            const std::unique_ptr<TCatalogueLock> lock = TakeWindowLock(CatalogueFolder);
            // Asked by the save under the lock, after its recovery: the files
            // are compared, nobody is asked.
            const auto replace = [&] {
                TCatalogueFingerprint now = CatalogueFingerprint(CatalogueFolder);
                if (agreed && now == *agreed)
                    return true;
                changed = now;
                return false;
            };
            bool saved = false;
            try {
                saved =
                    SaveCatalogue(CatalogueFolder, replace,
                                  PostersToNote(PostersSinceSave, CatalogueFolder), followLinkOut);
            } catch (...) {
                // The edits that name the posters stay in the window: the next
                // save notes them again, and no other writer may take them
                // away meanwhile.
                ForgetPendingPosters(CatalogueFolder);
                throw;
            }
            if (saved) {
                StoredSinceSave = false;
                PostersSinceSave.clear();
                return;
            }
        }
        if (!changed || !AskReplaceQuestion(ApplicationTitle(), question))
            return;
        agreed = changed;
        question = QStringLiteral("Каталог снова изменён другой программой, пока был открыт "
                                  "вопрос. Заменить его?");
    }
}

void TForm1::FormCloseQuery(QObject*, bool& CanClose) {
    // Decided before the question, so that nothing unsaved is dropped unasked.
    CanClose = !StoredSinceSave;
    if (CanClose)
        return;
    switch (
        AskSaveQuestion(ApplicationTitle(), QStringLiteral("Сохранить изменения в каталоге?"))) {
    case TSaveAnswer::Yes:
        // A failed save shows its message and keeps the catalogue, stores and all.
        try {
            Button3Click(Button3);
        } catch (const std::exception& error) {
            HandleException(error);
        }
        CanClose = !StoredSinceSave;
        return;
    case TSaveAnswer::No:
        CanClose = true;
        return;
    case TSaveAnswer::Cancel:
        break;
    }
}
