// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"

#include "toolkit/controls/messagebox.h"
#include "toolkit/core/codepage.h"
#include "toolkit/core/exception.h"

#include <QCoreApplication>
#include <QFileInfo>

// Derives the program's title and brings errors raised in handlers to an error box. RunHandler
// counts nested handlers in handlerDepth, lets an error travel up to the outermost one and shows
// it there through HandleException. TModalLoopScope zeroes that count while it lives and then
// restores it.
QString ApplicationTitleFor(const QString& programPath) {
    const QString name = QFileInfo(programPath).completeBaseName();
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

QString ApplicationTitle() {
    return ApplicationTitleFor(QCoreApplication::applicationFilePath());
}

QString ErrorBoxText(const QString& message) {
    if (message.isEmpty())
        return message;
    // A character outside the basic plane takes two UTF-16 units, so both are converted together.
    // "Failed" ends in d (100, above 46 for the full stop) and gains a stop; "Failed!" ends in 33
    // and stays as it is.
    const QByteArray last = StringToAnsi(message.right(message.back().isLowSurrogate() ? 2 : 1));
    if (!last.isEmpty() && static_cast<unsigned char>(last.back()) > '.')
        return message + QLatin1Char('.');
    return message;
}

void HandleException(const std::exception& error) {
    const auto* own = dynamic_cast<const Exception*>(&error);
    const QString message = own ? own->Message() : QString::fromLocal8Bit(error.what());
    ShowErrorBox(ApplicationTitle(), ErrorBoxText(message));
}

namespace {
int handlerDepth = 0;

struct DepthGuard {
    DepthGuard() { ++handlerDepth; }
    ~DepthGuard() { --handlerDepth; }
};
} // namespace

TModalLoopScope::TModalLoopScope() : savedDepth_(handlerDepth) {
    handlerDepth = 0;
}

TModalLoopScope::~TModalLoopScope() {
    handlerDepth = savedDepth_;
}

void RunHandler(const std::function<void()>& handler) {
    // Read before DepthGuard raises the count. The guard is unwound before a catch block runs, so
    // the count is already back when the error is shown.
    const bool outermost = handlerDepth == 0;
    try {
        DepthGuard depth;
        handler();
    } catch (const std::exception& error) {
        if (!outermost)
            throw;
        HandleException(error);
    } catch (...) {
        if (!outermost)
            throw;
        HandleException(Exception(QStringLiteral("Unknown error")));
    }
}
