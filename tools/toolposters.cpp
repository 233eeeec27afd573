// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolposters.h"

#include "toolkit/core/codepage.h"

#include <QDir>

#include <algorithm>

namespace {
constexpr qsizetype kPosterNameLength = 10;
} // namespace

QString PosterFolderOf(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("base/posters"));
}

std::optional<QString> PosterFileOf(const QString& folder, QByteArrayView posterName) {
    const QByteArrayView name = posterName.first(std::min(posterName.size(), kPosterNameLength));
    if (name.isEmpty() || name == "." || name == "..")
        return std::nullopt;
    for (const char byte : name) {
        if (byte == '/' || byte == '\\' || byte == '\0')
            return std::nullopt;
    }
    return QDir(PosterFolderOf(folder)).filePath(AnsiToString(name) + QStringLiteral(".jpg"));
}

QStringList PosterFilesOnDisk(const QString& folder) {
    QDir posters(PosterFolderOf(folder));
    posters.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    posters.setNameFilters({QStringLiteral("*.jpg")});
    posters.setSorting(QDir::Name);
    QStringList names = posters.entryList();
    // The name filter ignores case on some systems; the path rule does not.
    names.removeIf([](const QString& name) { return !name.endsWith(QStringLiteral(".jpg")); });
    return names;
}
