// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowlock.h"

#include "toolkit/core/exception.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>

// Both lock functions give the caller ownership of the lock, the load variant going through the
// plain one; the message function words the ECatalogueBusy that either may raise.
std::unique_ptr<TCatalogueLock> TakeWindowLock(const QString& folder) {
    bool waiting = false;
    TLockWait wait;
    wait.Waiting = [&waiting](const QString&) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        // The lock's wait sleeps between tries: the cursor must reach the
        // display now, not at the next turn of the event loop.
        QGuiApplication::sync();
        waiting = true;
    };
    // Runs on a throw as well as on return. TCatalogueLock calls Waiting at most once, so one
    // restore balances the one cursor set.
    const auto restore = qScopeGuard([&waiting] {
        if (waiting)
            QGuiApplication::restoreOverrideCursor();
    });
    return std::make_unique<TCatalogueLock>(folder, wait);
}

std::unique_ptr<TCatalogueLock> TakeWindowLoadLock(const QString& folder) {
    const QString base = folder.isEmpty() ? QStringLiteral("base") : QDir(folder).filePath("base");
    if (!QFileInfo(base).isDir())
        return nullptr;
    try {
        return TakeWindowLock(folder);
    } catch (const EInOutError&) {
        // ECatalogueBusy derives from Exception directly, so it passes this catch: null never
        // means busy.
        return nullptr;
    }
}

QString BusyAtStartUpMessage(const ECatalogueBusy& busy) {
    const QString holder =
        busy.Holder().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(busy.Holder());
    // Both values go in with one arg call, so a "%2" inside the folder's path stays literal.
    return QStringLiteral("Каталог в папке %1 сейчас изменяет другая программа%2, поэтому он не "
                          "загружен. Когда она закончит, откройте его снова (Ctrl+O)")
        .arg(busy.Base(), holder);
}
