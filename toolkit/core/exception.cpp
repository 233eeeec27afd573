// SPDX-License-Identifier: GPL-3.0-or-later
#include "exception.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

// Builds the messages and error details that the exception classes carry. Each constructor hands a
// finished text to the base, which keeps it as a QString and as UTF-8 bytes, so that what() can
// return a pointer without converting anything.
Exception::Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

EInOutError::EInOutError(int errorCode, QString message, QString path, int systemError,
                         bool writing)
    : Exception(std::move(message)), errorCode_(errorCode), path_(std::move(path)),
      systemError_(systemError), writing_(writing) {}

EJPEG::EJPEG(int messageCode)
    : Exception(QStringLiteral("JPEG error #%1").arg(messageCode)), messageCode_(messageCode) {}

QString SystemErrorText(int systemError) {
    return QString::fromLocal8Bit(std::strerror(systemError));
}

namespace {
QString FileErrorMessage(const char* verb, const QString& path, int systemError) {
    // A relative path is resolved against the current directory at this moment, while Path() keeps
    // it as given.
    const QString full = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // One arg call fills all three places in a single pass, so a path containing "%3" stays as it
    // is.
    return QStringLiteral("Cannot %1 file \"%2\". %3")
        .arg(QLatin1String(verb), full, SystemErrorText(systemError));
}
} // namespace

EFOpenError::EFOpenError(const QString& path, int systemError)
    : Exception(FileErrorMessage("open", path, systemError)), path_(path),
      systemError_(systemError) {}

EFCreateError::EFCreateError(const QString& path, int systemError)
    : Exception(FileErrorMessage("create", path, systemError)), path_(path),
      systemError_(systemError) {}
