// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/form1.h"

#include "editor/savequestion.h"
#include "mainwindow/windowlock.h"
#include "store/cataloguefiles.h"
#include "store/cataloguelock.h"
#include "store/poster.h"
#include "toolkit/controls/application.h"
#include "toolkit/controls/buttons.h"

#include <exception>
#include <memory>

void TForm1::Button3Click(QObject*) {
    // The question is asked under the writer's lock, so that no other writer
    // saves between the check and this save.
    const std::unique_ptr<TCatalogueLock> lock = TakeWindowLock(CatalogueFolder);
    const auto replace = [] {
        return AskReplaceQuestion(ApplicationTitle(),
                                  QStringLiteral("Каталог изменён другой программой после "
                                                 "загрузки. Заменить его?"));
    };
    bool saved = false;
    try {
        saved = SaveCatalogue(CatalogueFolder, replace,
                              PostersToNote(PostersSinceSave, CatalogueFolder));
    } catch (...) {
        // The edits that name the posters stay in the window: the next save
        // notes them again, and no other writer may take them away meanwhile.
        ForgetPendingPosters(CatalogueFolder);
        throw;
    }
    if (saved) {
        StoredSinceSave = false;
        PostersSinceSave.clear();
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
