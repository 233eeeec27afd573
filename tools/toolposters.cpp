// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolposters.h"

#include "store/poster.h"
#include "toolkit/graphics/bitmap.h"

#include <QDir>

QString PosterFolderOf(const QString& folder) {
    return PosterFolder(folder);
}

std::optional<QString> PosterFileOf(const QString& folder, QByteArrayView posterName) {
    return PosterPath(posterName, folder);
}

QStringList PosterFilesOnDisk(const QString& folder) {
    QDir posters(PosterFolder(folder));
    // QDir leaves out hidden and system files unless asked, and a poster with such an attribute
    // would be missing from the list.
    posters.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    posters.setNameFilters({QStringLiteral("*.jpg")});
    posters.setSorting(QDir::Name);
    // A folder that does not exist gives an empty list, not an error.
    QStringList names = posters.entryList();
    // The name filter ignores case on some systems; the path rule does not.
    names.removeIf([](const QString& name) { return !name.endsWith(QStringLiteral(".jpg")); });
    return names;
}

TJPEGImage MakePoster(const QString& pictureFile) {
    TJPEGImage picture;
    picture.LoadFromFile(pictureFile);
    // The bitmap has the poster's size from the start; the picture is drawn into it, and only that
    // result is encoded.
    TBitmap bitmap(PosterWidth, PosterHeight);
    DrawPosterOf(picture, bitmap);
    return EncodePoster(bitmap);
}

QString SaveNewPoster(const QString& folder, const TJPEGImage& poster) {
    // The three arguments pick the store's overload, so this does not call itself.
    return ::SaveNewPoster(poster, RandomPosterName, folder);
}
