// SPDX-License-Identifier: GPL-3.0-or-later
#include "cataloguefolder.h"

#include "toolkit/core/codepage.h"
#include "toolkit/core/filenames.h"

#include <QFileInfo>

#include <algorithm>

// Paths are joined as text in PathOf, which the encoded and poster forms build on, while Key asks
// the file system instead.
QString TCatalogueFolder::PathOf(const char* relative) const {
    const QString name = QString::fromLatin1(relative);
    if (folder_.isEmpty())
        return name;
    return folder_.endsWith(QLatin1Char('/')) ? folder_ + name : folder_ + u'/' + name;
}

std::string TCatalogueFolder::FileOf(const char* relative) const {
    return EncodedFileName(PathOf(relative));
}

std::optional<QString> TCatalogueFolder::PosterPath(QByteArrayView posterName) const {
    // Cut before the checks, so "abcdefghij/x" passes as "abcdefghij"; the min keeps first()
    // within a shorter name.
    const QByteArrayView name = posterName.first(std::min(posterName.size(), PosterNameLength));
    if (name.isEmpty() || name == "." || name == "..")
        return std::nullopt;
    for (const char byte : name) {
        if (byte == '/' || byte == '\\' || byte == '\0')
            return std::nullopt;
    }
    return PosterFolder() + u'/' + AnsiToString(name) + QStringLiteral(".jpg");
}

QString TCatalogueFolder::Key() const {
    // A missing "base" gives an empty key, which HoldsCatalogueLock counts as not held.
    return QFileInfo(Base()).canonicalFilePath();
}
