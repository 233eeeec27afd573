// SPDX-License-Identifier: GPL-3.0-or-later
#include "posterfiles.h"

#include "store/poster.h"

#include <QDir>

QStringList PosterFilesOnDisk(const QString& folder) {
    QDir posters(PosterFolder(folder));
    posters.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    posters.setNameFilters({QStringLiteral("*.jpg")});
    posters.setSorting(QDir::Name);
    QStringList names = posters.entryList();
    // The name filter ignores case on some systems; the path rule does not.
    names.removeIf([](const QString& name) { return !name.endsWith(QStringLiteral(".jpg")); });
    return names;
}
