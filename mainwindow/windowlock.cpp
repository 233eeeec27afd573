// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowlock.h"

#include "store/catalogue.h"
#include "store/cataloguefiles.h"
#include "store/ioerror.h"
#include "store/lockpolicy.h"
#include "toolkit/core/exception.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QStringList>

#include <cerrno>

namespace {
// Takes the writer's lock for the window, loads the catalogue and words the messages shown when
// something stands in the way. Both lock functions share one helper that shows the wait cursor,
// differing only in the purpose they pass on. LoadForWindow tries a read-write load under the
// opening lock and falls back to a read-only one when access is denied. The message functions only
// build text, from a load's results or a caught ECatalogueBusy.
std::unique_ptr<TCatalogueLock> TakeWithCursor(const QString& folder, TLockFor purpose) {
    bool waiting = false;
    TLockWait wait;
    wait.Waiting = [&waiting](const QString&) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        // The lock's wait sleeps between tries: the cursor must reach the
        // display now, not at the next turn of the event loop.
        QGuiApplication::sync();
        waiting = true;
    };
    // Runs on every way out, also when TakeWriterLock raises. Override cursors are stacked, so
    // restoring without having set one would take away a cursor that other code had put there.
    const auto restore = qScopeGuard([&waiting] {
        if (waiting)
            QGuiApplication::restoreOverrideCursor();
    });
    return TakeWriterLock(folder, purpose, wait);
}
} // namespace

std::unique_ptr<TCatalogueLock> TakeWindowLock(const QString& folder) {
    return TakeWithCursor(folder, TLockFor::Saving);
}

std::unique_ptr<TCatalogueLock> TakeWindowLoadLock(const QString& folder) {
    return TakeWithCursor(folder, TLockFor::Opening);
}

namespace {
// A read-only medium is named first, even if the error has a path, since it explains the refusal
// for the whole folder. An empty folder means the working folder.
QString ReadOnlyReasonOf(const QString& folder, const EInOutError& denied) {
    const QString shown = QDir::toNativeSeparators(
        QFileInfo(folder.isEmpty() ? QDir::currentPath() : folder).absoluteFilePath());
    QString why;
    if (denied.SystemError() == EROFS)
        why = QStringLiteral("он лежит на носителе только для чтения");
    else if (!denied.Path().isEmpty())
        why = QStringLiteral("изменять файл %1 вам не разрешено")
                  .arg(QDir::toNativeSeparators(QFileInfo(denied.Path()).absoluteFilePath()));
    else
        why = QStringLiteral("изменять его файлы вам не разрешено");
    return QStringLiteral("Каталог в папке %1 открыт только для просмотра: %2").arg(shown, why);
}
} // namespace

TWindowLoad LoadForWindow(TCatalogue& catalogue, const QString& folder) {
    TWindowLoad load;
    try {
        // The lock lives until the try block ends, so it is already released when the handler and
        // the read-only load run.
        const std::unique_ptr<TCatalogueLock> lock = TakeWindowLoadLock(folder);
        LoadCatalogue(catalogue, folder, TCatalogueAccess::ReadWrite, TCatalogueUse::Opening);
        return load;
    } catch (const EInOutError& error) {
        // Only a denied access leads to viewing; other errors go on to the caller unchanged.
        if (error.ErrorCode() != ioAccessDenied)
            throw;
        load.ReadOnlyReason = ReadOnlyReasonOf(folder, error);
        load.Denied = error.Message();
    }
    // Reading needs no writer's lock: a writer that comes meanwhile renames
    // nothing while these files are read.
    LoadCatalogue(catalogue, folder, TCatalogueAccess::ReadOnly);
    return load;
}

QString OverfullAtOpeningMessage(const std::vector<TOverfullFile>& files) {
    QStringList said;
    // The single arg for Capacity fills both places marked %3.
    for (const TOverfullFile& file : files)
        said << QStringLiteral("В файле %1 больше записей, чем вмещает каталог: их %2, а "
                               "вмещается не больше %3. Загружены первые %3; Сохранить не "
                               "запишет каталог, чтобы не потерять остальные записи")
                    .arg(QDir::toNativeSeparators(QFileInfo(file.Path).absoluteFilePath()))
                    .arg(file.Entries)
                    .arg(file.Capacity);
    return said.join(QStringLiteral(". "));
}

QString BusyAtStartUpMessage(const ECatalogueBusy& busy) {
    // The leading space belongs to the holder's text, so an unknown holder leaves no gap or empty
    // brackets.
    const QString holder =
        busy.Holder().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(busy.Holder());
    QString what;
    switch (busy.Busy()) {
    case ECatalogueBusy::TBusy::Writing:
        what = QStringLiteral("изменяет другая программа%1").arg(holder);
        break;
    case ECatalogueBusy::TBusy::Renaming:
        what = QStringLiteral("изменяет другая программа%1, и она не закончила замену его "
                              "файлов (возможно, она остановлена)")
                   .arg(holder);
        break;
    case ECatalogueBusy::TBusy::Reading:
        what = QStringLiteral("читает другая программа, и она не закончила чтение (возможно, "
                              "она остановлена)");
        break;
    }
    // Both values go in with one arg call, so a percent sign in the folder's name is not taken for
    // a marker.
    return QStringLiteral("Каталог в папке %1 сейчас %2, поэтому он не загружен. Когда она "
                          "закончит, откройте его снова (Ctrl+O)")
        .arg(busy.Base(), what);
}
