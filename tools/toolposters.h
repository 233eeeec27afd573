// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/graphics/jpegimage.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

// The poster files of a catalogue folder, through the store's poster rules.

// FOLDER/base/posters.
QString PosterFolderOf(const QString& folder);

// The file a poster name stands for inside FOLDER, by the path rule of the wall;
// none for an empty name or one the wall refuses.
std::optional<QString> PosterFileOf(const QString& folder, QByteArrayView posterName);

// The names (with ".jpg") of the poster files in FOLDER/base/posters: the files
// whose names end in ".jpg", sorted; none when there is no such folder.
QStringList PosterFilesOnDisk(const QString& folder);

// The poster of a JPEG picture, encoded and ready to write, as the window's
// poster import makes it. EFOpenError or EJPEG.
TJPEGImage MakePoster(const QString& pictureFile);

// Writes the poster into FOLDER/base/posters under a new random name, never
// replacing a file, and returns the name. EFCreateError.
QString SaveNewPoster(const QString& folder, const TJPEGImage& poster);
