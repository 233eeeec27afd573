// SPDX-License-Identifier: GPL-3.0-or-later
#include "filenames.h"

#include <QByteArray>
#include <QFile>

// Converts names between QString and bytes; both directions pick the same encoding per platform,
// so they must change together.
std::string EncodedFileName(const QString& name) {
#ifdef _WIN32
    return name.toStdString();
#else
    return QFile::encodeName(name).toStdString();
#endif
}

QString DecodedFileName(std::string_view name) {
    // Takes the length explicitly because a string_view need not end in a null.
    const QByteArray bytes(name.data(), qsizetype(name.size()));
#ifdef _WIN32
    return QString::fromUtf8(bytes);
#else
    return QFile::decodeName(bytes);
#endif
}

#ifdef _WIN32
std::wstring WideFileName(const char* name) {
    return QString::fromUtf8(name).toStdWString();
}
#endif
